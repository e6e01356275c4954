#pragma once
#include <QString>

#include <functional>

// What a piece below the screens (a document's header, the workbook writer)
// has to tell the user, without knowing how: the screens' base installs the
// handler that shows it. Without a handler the text goes to the log.
namespace notices {

enum class Kind {
    Information,   // a plain message box
    OperationError // the failure sound and the common error box
};

using THandler = std::function<void(Kind, const QString &)>;

void setHandler(THandler handler);
void tell(Kind kind, const QString &text);

} // namespace notices
