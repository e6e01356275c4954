/*
 * Reads every classroom in a year's database, ordered by name, and turns each row into a TCSalle
 * holding its id, name, description and capacity.
 */
#include "school/UniteCSalle.h"
#include "core/ALDataModuleU.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>

std::vector<std::unique_ptr<TCSalle>> TCSalle::ListeSalles(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `S`.`id`, `S`.`nom`, `S`.`description`, `S`.`capacite` FROM `%1`.`salle` `S` "
                       "ORDER BY `S`.`nom` ASC")
            .arg(db));
    std::vector<std::unique_ptr<TCSalle>> rows;
    while (q.next())
        rows.push_back(std::make_unique<TCSalle>(q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).toInt()));
    return rows;
}
