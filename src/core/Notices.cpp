#include "core/Notices.h"

#include <QtGlobal>

namespace notices {

namespace {
// A function-local static: handlers are installed while libraries load.
THandler &installed()
{
    static THandler h;
    return h;
}
} // namespace

void setHandler(THandler handler) { installed() = std::move(handler); }

void tell(Kind kind, const QString &text)
{
    if (const THandler &h = installed())
        h(kind, text);
    else
        qWarning("%s", qPrintable(text));
}

} // namespace notices
