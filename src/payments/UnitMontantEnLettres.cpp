/*
 * Writes amounts in French and English words for printed documents. Both amount functions first
 * turn the double into integer and decimal digit strings with splitDigits, so the words follow the
 * digits a workstation would show. French reads the integer with nombreEnLettres by groups of
 * three, starting from the lowest, through groupeEnLettres. English reads it with integerInWords
 * by groups, starting from the highest, through hundredsInWords. Centimes are the first two
 * decimals, right-padded with a zero and read by the same routines.
 */
#include "payments/UnitMontantEnLettres.h"

#include <QStringList>

#include <cmath>

namespace {

// Digits of |amount| as the workstation shows it (15 significant digits),
// split at the decimal point, trailing zeros of the decimals dropped.
// Returns false for amounts that cannot be written in plain digits.
bool splitDigits(double amount, int maxDecimals, QString &integerDigits, QString &decimals)
{
    // NaN and infinities have no digits to print and are refused here.
    if (!std::isfinite(amount))
        return false;
    const double a = std::fabs(amount);
    // Below 1e18 the integer part has at most 18 digits, which fits both a qint64 and the six
    // English scale words.
    if (a >= 1e18)
        return false;
    const QString whole = QString::number(std::trunc(a), 'f', 0);
    // The decimals left after the integer digits take up 15 significant digits, capped by
    // maxDecimals. For 12345.678 the whole part "12345" has 5 digits, so 10 decimals are printed
    // ("12345.6780000000"), which the zero stripping below turns into "678". A 16-digit whole part
    // leaves 15 - 16 = -1, which is bounded to 0 decimals.
    const int decimalsShown = qBound(0, 15 - int(whole.size()), maxDecimals);
    const QString text = QString::number(a, 'f', decimalsShown);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    integerDigits = dot < 0 ? text : text.left(dot);
    decimals = dot < 0 ? QString() : text.mid(dot + 1);
    // Trailing zeros go so that 1500.50 leaves "5", not "50000…". Callers pad back to two digits
    // when they read centimes.
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    return true;
}

const char *const kUnitesFr[] = {"",      "UN",    "DEUX",   "TROIS",  "QUATRE",   "CINQ",
                                 "SIX",   "SEPT",  "HUIT",   "NEUF",   "DIX",      "ONZE",
                                 "DOUZE", "TREIZE", "QUATORZE", "QUINZE", "SEIZE"};
// Slots 1, 7 and 9 are never read, because groupeEnLettres folds those tens into the ten below
// plus a unit of 10 to 19 before indexing.
const char *const kDizainesFr[] = {"", "", "VINGT", "TRENTE", "QUARANTE", "CINQUANTE", "SOIXANTE", "", "QUATRE-VINGT"};
// Long scale, as French counts: 10^3, 10^6, 10^9, 10^12, 10^15, 10^18.
const char *const kEchellesFr[] = {"", "MILLE", "MILLION", "MILLIARD", "BILLION", "BILLIARD", "TRILLION"};

// Words of one group of three digits; `last` when no other word follows the
// group in the whole number (the lowest group), which gives the plural S of
// CENTS and QUATRE-VINGTS.
QString groupeEnLettres(int v, bool last)
{
    QString s;
    // The group is split into hundreds, tens and units. For tens 1, 7 and 9, French counts from
    // the ten below: 71 becomes dizaine 6 and unite 11 (SOIXANTE et ONZE), 95 becomes 8 and 15
    // (QUATRE-VINGT QUINZE), and 17 becomes 0 and 17.
    const int h = v / 100;
    const int t = (v / 10) % 10;
    const int u = v % 10;
    int dizaine = t;
    int unite = u;
    if (t == 1 || t == 7 || t == 9) {
        dizaine = t - 1;
        unite = u + 10;
    }
    if (h > 0) {
        // A single hundred is written CENT without UN.
        if (h > 1)
            s += QLatin1Char(' ') + QLatin1String(kUnitesFr[h]);
        s += QStringLiteral(" CENT");
        // CENTS takes the S only when the hundreds close the whole number: 200 gives DEUX CENTS,
        // but in 200000 the group is not the last and gives DEUX CENT MILLE.
        if (h > 1 && t == 0 && u == 0 && last)
            s += QLatin1Char('S');
    }
    if (dizaine >= 2) {
        s += QLatin1Char(' ') + QLatin1String(kDizainesFr[dizaine]);
        if (dizaine == 8 && unite == 0 && last)
            s += QLatin1Char('S');
        // The " et" goes in for 21, 31 up to 61 and 71 (unite 11 under SOIXANTE), never after
        // QUATRE-VINGT, so 81 and 91 get none.
        if (dizaine < 8 && (unite == 1 || unite == 11))
            s += QStringLiteral(" et");
    }
    // Units 17, 18 and 19 have no single word and are written DIX followed by the unit (79 becomes
    // SOIXANTE DIX NEUF).
    if (unite > 16)
        s += QStringLiteral(" DIX ") + QLatin1String(kUnitesFr[unite - 10]);
    else if (unite > 0)
        s += QLatin1Char(' ') + QLatin1String(kUnitesFr[unite]);
    return s;
}

const char *const kUnitsEn[] = {"zero ",    "one ",     "two ",       "three ",    "four ",
                                "five ",    "six ",     "seven ",     "eight ",    "nine ",
                                "ten ",     "eleven ",  "twelve ",    "thirteen ", "fourteen ",
                                "fifteen ", "sixteen ", "seventeen ", "eighteen ", "nineteen "};
const char *const kTensEn[] = {"", "", "twenty ", "thirty ", "forty ", "fifty ", "sixty ", "seventy ", "eighty ", "ninety "};
const char *const kScalesEn[] = {"", "thousand, ", "million, ", "billion, ", "trillion, ", "quadrillion, "};

QString integerInWords(const QString &digits)
{
    // The digits are regrouped by thousands from the lowest. Each group is kept as text, highest
    // first, so that its position from the end picks the scale word.
    const qulonglong value = digits.toULongLong();
    if (value == 0)
        return QString::fromLatin1(kUnitsEn[0]);
    QStringList groups; // highest first
    qulonglong rest = value;
    while (rest > 0) {
        groups.prepend(QString::number(int(rest % 1000)));
        rest /= 1000;
    }
    QString s;
    for (int i = 0; i < groups.size(); ++i) {
        const int g = groups[i].toInt();
        // Zero groups add neither words nor a scale: 1000500 reads "one million, five hundred ".
        if (g == 0)
            continue;
        s += hundredsInWords(g) + QLatin1String(kScalesEn[groups.size() - 1 - i]);
    }
    // Only the comma of a trailing ", " is removed, so 1000 ends as "one thousand " with its
    // space, like every other word.
    if (s.endsWith(QStringLiteral(", ")))
        s.remove(s.size() - 2, 1);
    return s;
}

} // namespace

QString nombreEnLettres(qint64 n)
{
    if (n == 0)
        return QStringLiteral(" Zéro");
    // Magnitude in unsigned arithmetic so the most negative value reads too.
    quint64 rest = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    QString s;
    // Groups are read from the lowest and each one is prepended, so groupe is also the index into
    // kEchellesFr. Example: 1500000 skips groupe 0, gives " CINQ CENT MILLE" for groupe 1, then
    // prepends " UN MILLION".
    for (int groupe = 0; rest > 0; ++groupe) {
        const int v = int(rest % 1000);
        rest /= 1000;
        if (v == 0)
            continue;
        QString mots;
        // One thousand is MILLE alone, never UN MILLE.
        if (groupe == 1 && v == 1) {
            mots = QStringLiteral(" MILLE");
        } else {
            // Only the lowest group is passed as last, because any higher group is followed by its
            // scale word.
            mots = groupeEnLettres(v, groupe == 0);
            if (groupe > 0) {
                mots += QLatin1Char(' ') + QLatin1String(kEchellesFr[groupe]);
                // MILLION and the larger scales take an S above one (DEUX MILLIONS). MILLE never
                // does, since it is groupe 1.
                if (groupe > 1 && v > 1)
                    mots += QLatin1Char('S');
            }
        }
        s = mots + s;
    }
    return n < 0 ? QStringLiteral("Moins") + s : s;
}

QString montantEnLettres(double amount)
{
    QString integerDigits, decimals;
    // Amounts splitDigits refuses (non-finite, or 1e18 and more) give "ERREUR:" instead of words.
    if (!splitDigits(amount, 15, integerDigits, decimals) || integerDigits.size() > 18)
        return QStringLiteral("ERREUR:");
    // The magnitude comes from the printed digits, and the sign is put back from the amount
    // itself.
    const qint64 magnitude = integerDigits.toLongLong();
    const qint64 entier = amount < 0 ? -magnitude : magnitude;
    // The first two decimals are taken without rounding and padded on the right: "5" becomes 50
    // centimes, "05" becomes 5, and "678" becomes 67.
    const int centimes = decimals.isEmpty() ? 0 : decimals.left(2).leftJustified(2, QLatin1Char('0')).toInt();

    // Only integers above 1 take the plural, so 0, 1 and negative amounts read "Franc CFA".
    QString s = nombreEnLettres(entier) + (entier > 1 ? QStringLiteral(" Francs CFA") : QStringLiteral(" Franc CFA"));
    if (centimes > 0)
        s += QStringLiteral(" et ") + nombreEnLettres(centimes)
             + (centimes > 1 ? QStringLiteral(" Centimes") : QStringLiteral(" Centime"));
    return s;
}

QString hundredsInWords(int n)
{
    // Values outside 0 to 999 are clamped rather than refused.
    n = qBound(0, n, 999);
    QString s;
    const int h = n / 100;
    const int lastTwo = n % 100;
    // "and" links the hundreds to a non-zero rest only: 160 gives "one hundred and sixty ", while
    // 300 gives "three hundred ".
    if (h > 0) {
        s += QLatin1String(kUnitsEn[h]) + QStringLiteral("hundred ");
        if (lastTwo != 0)
            s += QStringLiteral("and ");
    }
    // 10 to 19 have their own words. Other values take a tens word (empty for 0 to 9) plus a unit
    // word unless the unit is 0, so 0 gives "" and 105 gives "one hundred and five ".
    if (lastTwo >= 10 && lastTwo <= 19) {
        s += QLatin1String(kUnitsEn[lastTwo]);
    } else {
        s += QLatin1String(kTensEn[lastTwo / 10]);
        if (lastTwo % 10 != 0)
            s += QLatin1String(kUnitsEn[lastTwo % 10]);
    }
    return s;
}

QString amountInWords(bool currency, double amount)
{
    QString integerDigits, decimals;
    // English keeps at most 9 decimals, so 2.05 prints "2.050000000" and leaves the decimals "05".
    if (!splitDigits(amount, 9, integerDigits, decimals))
        return QStringLiteral("ERROR:");
    // The sign is spoken only when something non-zero is printed, so an amount that shows as plain
    // zero gets no "minus".
    const bool negative = amount < 0 && (integerDigits.toULongLong() != 0 || !decimals.isEmpty());
    const QString words = integerInWords(integerDigits);

    QString s;
    if (currency) {
        const int cents = decimals.isEmpty() ? 0 : decimals.left(2).leftJustified(2, QLatin1Char('0')).toInt();
        // Below one franc there is no integer text: the centimes alone.
        const QString entier = integerDigits.toULongLong() == 0 ? QString() : words.toUpper();
        if (cents > 0)
            s = entier + QStringLiteral("Franc CFA and ") + hundredsInWords(cents) + QStringLiteral("paise.");
        else
            s = words.toUpper() + QStringLiteral("Franc CFA.");
        return negative ? QStringLiteral("minus ") + s : s;
    }
    s = words;
    if (!decimals.isEmpty()) {
        s += QStringLiteral("decimal ");
        // Each decimal digit is read on its own: 2.05 gives "two decimal zero five ".
        for (const QChar c : decimals)
            s += QLatin1String(kUnitsEn[c.digitValue()]);
    }
    return negative ? QStringLiteral("negative ") + s : s;
}
