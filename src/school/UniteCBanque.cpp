/*
 * Reads banks from a year's database: either all banks or only the valid ones, ordered by name, or
 * the first bank whose chosen column equals a given value.
 */
#include "school/UniteCBanque.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>
#include <QStringList>

std::vector<std::unique_ptr<TCBanque>> TCBanque::ListeBanques(const QString &annee, Etat etat)
{
    const QString db = ref::yearDatabase(annee);
    // The condition ends with a space because it is glued straight before ORDER BY below.
    const QString where = etat == Etat::Actifs ? QStringLiteral("WHERE `B`.`etat` = 'V' ") : QString();
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `B`.`nom`, `B`.`id` FROM `%1`.`banque` `B` %2ORDER BY `B`.`nom` ASC").arg(db, where));
    std::vector<std::unique_ptr<TCBanque>> rows;
    while (q.next())
        rows.push_back(std::make_unique<TCBanque>(q.value(1).toInt(), q.value(0).toString()));
    return rows;
}

std::unique_ptr<TCBanque> TCBanque::FindByField(const QString &nomChamp, const QString &valeurChamp,
                                                const QString &annee)
{
    if (nomChamp.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer le nom du champ."));
    // Only a truly empty value is refused; a value made only of spaces passes and is bound as it
    // is.
    if (valeurChamp.isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer la valeur du champ."));
    // The column name is written into the statement text while the value is bound, so only these
    // four names pass, compared after trimming and lowering case.
    static const QStringList champs{QStringLiteral("id"), QStringLiteral("nom"), QStringLiteral("numero_compte"),
                                    QStringLiteral("etat")};
    const QString champ = nomChamp.trimmed().toLower();
    if (!champs.contains(champ))
        throw TAppException(QStringLiteral("Le champ \"%1\" n'existe pas.").arg(nomChamp));
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `B`.`id`, `B`.`nom` FROM `%1`.`banque` `B` WHERE `B`.`%2` = :valeur "
                       "ORDER BY `B`.`nom` ASC LIMIT 1")
            .arg(db, champ),
        {{QStringLiteral("valeur"), valeurChamp}});
    // No matching bank gives nullptr; when several match, the first by name is returned.
    return q.next() ? std::make_unique<TCBanque>(q.value(0).toInt(), q.value(1).toString()) : nullptr;
}
