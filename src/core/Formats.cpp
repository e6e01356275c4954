/*
 * Applies the fixed fmt patterns to dates and times and makes French (France) the process default
 * locale. longDate uses its own French locale, so its month names are French whatever the default.
 */
#include "core/Formats.h"

#include <QLocale>

namespace fmt {
QString shortDate(const QDate &d) { return d.toString(ShortDate); }
QString longDate(const QDate &d) { return QLocale(QLocale::French, QLocale::France).toString(d, LongDate); }
QString sqlDate(const QDate &d) { return d.toString(SqlDate); }
QString sqlTime(const QTime &t) { return t.toString(SqlTime); }
} // namespace fmt

void applyProcessFormats()
{
    QLocale fr(QLocale::French, QLocale::France);
    fr.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(fr);
}
