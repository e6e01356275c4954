#pragma once
#include "ui/ReferenceRules.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QTableWidget;
class QPushButton;
class QSqlQuery;
class QWidget;
class QLineEdit;

// Small pieces shared by the reference screens of this folder.
namespace schoolui {

// Runs f in one transaction of the data module; rolls back and rethrows on
// any failure.
void inTransaction(const std::function<void()> &f);

// Shows a refusal (failure sound + its prompt).
void showRefusal(const TRefusal &r);
// After a failed write: rolls back, plays the failure sound and shows
// prefix + the error text (prefix defaults to the common error message).
void showFailure(const TAppException &e, const QString &prefix = {});
// Runs a screen action: refusals and failures are shown; returns true when
// the action completed.
bool attempt(const std::function<void()> &action, const QString &failurePrefix = {});

QTableWidget *makeGrid(QWidget *parent, const QString &name, const QStringList &headers);
// Fills the grid with the query's first columns (one per header); row 0 is
// made current when there are rows.
void fillGrid(QTableWidget *grid, QSqlQuery &q);
// The current row, or -1 when the grid shows none.
int selectedRow(const QTableWidget *grid);
QVariant cell(const QTableWidget *grid, int row, int column);
QPushButton *makeButton(QWidget *parent, const QString &text, const QString &name);
QLineEdit *makeEdit(QWidget *parent, const QString &name, int maxLength = 0, bool upperCase = false);

} // namespace schoolui
