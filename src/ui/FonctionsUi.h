#pragma once
#include <QString>

class QWidget;
class QSettings;

// Places the window in the middle of its screen.
void centerForm(QWidget *form);

// Shows the common error message (operationErrorText) through the prompt service.
void showOperationError(const QString &errorText);

// Chooses the interface language from the system locale and remembers it in
// the per-user settings under the executable's path.
void selectUiLanguage();
void selectUiLanguage(QSettings &store, const QString &localeName, const QString &exePath);
