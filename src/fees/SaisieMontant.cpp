/*
 * Forwards the saisiemontant names to TMoneyEdit; creer passes the parent to the constructor and
 * sets the object name, and the rest call the field's own methods.
 */
#include "fees/SaisieMontant.h"
#include "ui/MoneyEdit.h"

namespace saisiemontant {

QString texteSeparateurs() { return TMoneyEdit::separatorRefusalText(); }

TMoneyEdit *creer(QWidget *parent, const QString &objectName)
{
    auto *e = new TMoneyEdit(parent);
    e->setObjectName(objectName);
    return e;
}

bool refusee(const TMoneyEdit *edit) { return edit->refused(); }

void oublierRefus(TMoneyEdit *edit) { edit->clearRefusal(); }

bool lire(const TMoneyEdit *edit, double &montant, bool videAccepte) { return edit->read(montant, videAccepte); }

} // namespace saisiemontant
