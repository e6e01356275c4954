#pragma once
#include <QString>
#include <QtGlobal>

// Money amounts are stored as DOUBLE (Franc CFA) but compared, summed and
// allocated in whole centimes so rounding noise never changes a decision
// (29 999,999999 is not less than 30 000).
namespace money {

// Largest amount accepted from the user (in absolute value): far above any
// school's sums, small enough for every centime count to be exact.
inline constexpr double MaxAmount = 1e12;

// Defined for every double: NaN gives 0, values beyond MaxAmount saturate.
qint64 toCentimes(double amount);
double fromCentimes(qint64 centimes);

// Rounded to the centime.
double round(double amount);
int compare(double a, double b); // -1, 0, 1
inline bool equal(double a, double b) { return compare(a, b) == 0; }
inline bool less(double a, double b) { return compare(a, b) < 0; }
inline bool lessOrEqual(double a, double b) { return compare(a, b) <= 0; }
inline bool greater(double a, double b) { return compare(a, b) > 0; }
inline bool isZero(double a) { return toCentimes(a) == 0; }
double add(double a, double b);
double sub(double a, double b);
double min(double a, double b);

// "#,##0": 1500000 -> "1 500 000"; "#,##0.00": 1500000.5 -> "1 500 000,50".
QString format(double amount, int decimals = 0);
// Applies a display mask: "#,##0", "#,##0.00", "0", "0.00"; any other mask
// falls back to "#,##0".
QString formatMask(double amount, const QString &mask);

// Parses "1 500 000,50", "1500000.5", "1 500 000" (spaces, no-break spaces,
// comma or dot decimal). Returns false when not a plain decimal number within
// MaxAmount: "nan", "inf", exponents and huge values are refused.
bool parse(const QString &text, double &amount);
// What to tell the user about a refused amount.
QString invalidAmountText();

} // namespace money
