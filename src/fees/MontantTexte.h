#pragma once
#include <QString>

namespace saisiemontant {

// Reads an amount typed as text the way the money field accepts it: digits,
// spaces between thousands, one comma or dot and at most two decimals, not
// negative. "150.000" and "12,345" are refused rather than read as 150 and
// 12,35. The operations that take amounts as typed read them with it.
bool lireTexte(const QString &texte, double &montant);

} // namespace saisiemontant
