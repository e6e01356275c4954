#pragma once
#include <QDate>
#include <QString>
#include <QTime>

// Process-wide display formats and the fixed formats of SQL text.
namespace fmt {
inline const QString ShortDate = QStringLiteral("dd/MM/yyyy");
inline const QString LongDate = QStringLiteral("dd MMMM yyyy");
inline const QString ShortTime = QStringLiteral("hh:mm");
inline const QString LongTime = QStringLiteral("hh:mm:ss");
inline const QString SqlDate = QStringLiteral("yyyy/MM/dd");
inline const QString SqlTime = QStringLiteral("hh:mm");

QString shortDate(const QDate &d);
QString longDate(const QDate &d); // French month names
QString sqlDate(const QDate &d);
QString sqlTime(const QTime &t);
} // namespace fmt

// Sets the French locale as the default (decimal comma) before any window
// exists.
void applyProcessFormats();
