/*
 * Checks the shape of typed amount text, then strips its spaces and lets money::parse read the
 * number.
 */
#include "fees/MontantTexte.h"

#include "core/Money.h"

#include <QRegularExpression>

namespace saisiemontant {

bool lireTexte(const QString &texte, double &montant)
{
    QString t = texte.trimmed();
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    t.replace(QChar(0x202F), QLatin1Char(' '));
    // Spaces only between digits of the whole part.
    static const QRegularExpression forme(QStringLiteral("^[0-9]+( [0-9]+)*([.,][0-9]{1,2})?$"));
    // "1 500,5" passes; "150.000" fails on three decimals.
    if (!forme.match(t).hasMatch())
        return false;
    t.remove(QLatin1Char(' '));
    return money::parse(t, montant);
}

} // namespace saisiemontant
