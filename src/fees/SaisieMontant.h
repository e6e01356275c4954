#pragma once
// Amounts typed on the fee and expense screens go through the money field of
// src/ui, which refuses "150.000" and "12,345" with a warning and stays refused
// until the user changes its text. These are the screens' short names for it,
// plus the reading of an amount given as text (fees/MontantTexte.h).
#include "fees/MontantTexte.h"

#include <QString>

class QWidget;
class TMoneyEdit;

namespace saisiemontant {

// A money field named for tests and reviewers.
TMoneyEdit *creer(QWidget *parent, const QString &objectName);
// A keystroke was refused since the user last changed the text.
bool refusee(const TMoneyEdit *edit);
// For a screen that puts a new amount in the field itself.
void oublierRefus(TMoneyEdit *edit);
// The amount shown, when the field reads as an amount and nothing was refused
// since; an empty field reads as 0 only when videAccepte.
bool lire(const TMoneyEdit *edit, double &montant, bool videAccepte = false);

// The warning shown when a third decimal or a second separator is refused.
QString texteSeparateurs();

} // namespace saisiemontant
