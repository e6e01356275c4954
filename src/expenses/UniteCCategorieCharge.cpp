/*
 * Reads charge categories and their spending ceilings from a school year's database, and sums what
 * one category has spent. Both list loaders return the same rows in label order.
 */
#include "expenses/UniteCCategorieCharge.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>

QList<TCCategorieCharge> TCCategorieCharge::ListeCategories(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT `C`.`id`, `C`.`lib`, `C`.`plafond_depense` "
                                                       "FROM `%1`.`catcharge` `C` ORDER BY `C`.`lib` ASC")
                                            .arg(db));
    QList<TCCategorieCharge> out;
    while (q.next())
        out.append(TCCategorieCharge(q.value(0).toInt(), q.value(2).toDouble(), q.value(1).toString()));
    return out;
}

QList<TCCategorieCharge> TCCategorieCharge::FindAll(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QList<TCCategorieCharge> out;
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT id, lib, plafond_depense FROM `%1`.catcharge ORDER BY lib ASC").arg(db));
    while (q.next())
        out.append(TCCategorieCharge(q.value(0).toInt(), q.value(2).toDouble(), q.value(1).toString()));
    return out;
}

double getDepensePerCategorie(int idCategorie)
{
    const QVariant v = dataModule().scalarYear(
        QStringLiteral("SELECT SUM(LD.mtant) AS montant_total FROM lignedepense LD "
                       "INNER JOIN charge C ON LD.id_charge = C.id AND C.id_categorie = :id"),
        {{QStringLiteral("id"), idCategorie}});
    // SUM yields NULL when the category has no expense lines, and that case is returned as 0.
    return v.isNull() ? 0.0 : v.toDouble();
}
