/*
 * Compares, sums and takes minimums on whole centimes: both doubles go through toCentimes,
 * integers are compared or added, and the result comes back as a double. format, formatMask and
 * parse turn amounts into French-style text and back.
 */
#include "core/Money.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace money {

qint64 toCentimes(double amount)
{
    if (std::isnan(amount))
        return 0;
    // Clamping keeps the count within 1e14 centimes, inside qint64 and inside the range where
    // doubles hold integers exactly. 29 999,999999 gives 3 000 000 centimes, equal to 30 000.
    const double bounded = std::clamp(amount, -MaxAmount, MaxAmount);
    return qint64(std::llround(bounded * 100.0));
}

double fromCentimes(qint64 centimes) { return double(centimes) / 100.0; }

double round(double amount) { return fromCentimes(toCentimes(amount)); }

int compare(double a, double b)
{
    const qint64 ca = toCentimes(a), cb = toCentimes(b);
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

double add(double a, double b) { return fromCentimes(toCentimes(a) + toCentimes(b)); }
double sub(double a, double b) { return fromCentimes(toCentimes(a) - toCentimes(b)); }
double min(double a, double b) { return compare(a, b) <= 0 ? round(a) : round(b); }

static QString groupThousands(qint64 value)
{
    QString digits = QString::number(value);
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A space goes before each digit that starts a group of three counted from the right. For
        // the seven digits of 1500000 that is before the second and the fifth, giving 1 500 000.
        // Callers pass the absolute value and add the sign.
        if (i > 0 && (n - i) % 3 == 0)
            out.append(QLatin1Char(' '));
        out.append(digits[i]);
    }
    return out;
}

QString format(double amount, int decimals)
{
    if (decimals <= 0) {
        const qint64 units = qint64(std::llround(amount));
        return (units < 0 ? QStringLiteral("-") : QString()) + groupThousands(units < 0 ? -units : units);
    }
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    qint64 scaled = qint64(std::llround(amount * double(scale)));
    const bool negative = scaled < 0;
    if (negative)
        scaled = -scaled;
    // The fraction is zero-padded to the decimals asked for: 0.05 at 2 decimals scales to 5 and
    // gives 0,05.
    const QString frac = QStringLiteral("%1").arg(scaled % scale, decimals, 10, QLatin1Char('0'));
    return (negative ? QStringLiteral("-") : QString()) + groupThousands(scaled / scale) + QLatin1Char(',') + frac;
}

QString formatMask(double amount, const QString &mask)
{
    const QString m = mask.trimmed();
    const qsizetype dot = m.indexOf(QLatin1Char('.'));
    // The decimals are the characters after the dot, so "#,##0.00" gives 2. A mask with a comma is
    // grouped through format; one without a comma is not grouped.
    const int decimals = dot < 0 ? 0 : int(m.size() - dot - 1);
    if (!m.contains(QLatin1Char(','))) {
        // No grouping asked.
        if (decimals == 0)
            return QString::number(std::llround(amount));
        QString s = QString::number(amount, 'f', decimals);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return format(amount, decimals);
}

bool parse(const QString &text, double &amount)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Digits with an optional sign and one decimal part: no "nan", "inf" or exponent.
    static const QRegularExpression plain(QStringLiteral("^[-+]?([0-9]+([.][0-9]*)?|[.][0-9]+)$"));
    if (t.isEmpty() || !plain.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The pattern already refuses exponents and words; this check still refuses anything beyond
    // MaxAmount, so every accepted amount converts to exact centimes.
    if (!ok || !std::isfinite(v) || std::fabs(v) > MaxAmount)
        return false;
    amount = v;
    return true;
}

QString invalidAmountText()
{
    return QStringLiteral("Le montant saisi n'est pas valide : saisissez un nombre sans exposant, d'au plus ") +
           format(MaxAmount) + QStringLiteral(" en valeur absolue.");
}

} // namespace money
