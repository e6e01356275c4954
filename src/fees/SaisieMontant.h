#pragma once
// Amounts typed on the fee and expense screens go through the money field of
// src/ui. That field drops a keystroke that would make a third decimal or a
// second separator, so "150.000" (a thousands dot) would stay "150.00" and
// read as 150, and "12,345" as 12,34. Here such a refusal is said at once and
// the field stays refused until its text changes again, so the screen never
// reads a number the user did not mean.
#include <QString>

class QWidget;
class TMoneyEdit;

namespace saisiemontant {

// A money field with the refusal watch below, named for tests and reviewers.
TMoneyEdit *creer(QWidget *parent, const QString &objectName);
// Watches a money field: a keystroke refused while the text holds a decimal
// separator shows texteSeparateurs() and marks the field until the user
// changes its text.
void surveiller(TMoneyEdit *edit);
// A keystroke was refused since the user last changed the text.
bool refusee(const TMoneyEdit *edit);
// For a screen that puts a new amount in the field itself.
void oublierRefus(TMoneyEdit *edit);
// The amount shown, when the field reads as an amount and nothing was refused
// since; an empty field reads as 0 only when videAccepte.
bool lire(const TMoneyEdit *edit, double &montant, bool videAccepte = false);
// Reads an amount typed as text the way the money field accepts it: digits,
// spaces between thousands, one comma or dot and at most two decimals, not
// negative. "150.000" and "12,345" are refused rather than read as 150 and
// 12,35. The operations that take amounts as typed read them with it.
bool lireTexte(const QString &texte, double &montant);

// The warning shown when such a keystroke is refused.
QString texteSeparateurs();

} // namespace saisiemontant
