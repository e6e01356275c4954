#include "fees/SaisieMontant.h"
#include "core/Money.h"
#include "ui/MoneyEdit.h"

#include <QRegularExpression>

namespace saisiemontant {

QString texteSeparateurs() { return TMoneyEdit::separatorRefusalText(); }

TMoneyEdit *creer(QWidget *parent, const QString &objectName)
{
    auto *e = new TMoneyEdit(parent);
    e->setObjectName(objectName);
    return e;
}

bool lireTexte(const QString &texte, double &montant)
{
    QString t = texte.trimmed();
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    t.replace(QChar(0x202F), QLatin1Char(' '));
    // Spaces only between digits of the whole part.
    static const QRegularExpression forme(QStringLiteral("^[0-9]+( [0-9]+)*([.,][0-9]{1,2})?$"));
    if (!forme.match(t).hasMatch())
        return false;
    t.remove(QLatin1Char(' '));
    return money::parse(t, montant);
}

bool refusee(const TMoneyEdit *edit) { return edit->refused(); }

void oublierRefus(TMoneyEdit *edit) { edit->clearRefusal(); }

bool lire(const TMoneyEdit *edit, double &montant, bool videAccepte) { return edit->read(montant, videAccepte); }

} // namespace saisiemontant
