/*
 * Reads fee-reduction grounds from the motif_reduction table of the year's database. Both queries
 * select the same five columns in the same order, so motifOf can build an object from either one.
 * The list keeps only grounds whose date_limite is absent or not earlier than the date from
 * getServerDateTime(). The lookup by id applies no date filter.
 */
#include "school/UniteCMotifReduction.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>

namespace {
std::unique_ptr<TCMotifReduction> motifOf(const QSqlQuery &q)
{
    // A NULL date_limite yields an invalid QDateTime with hasDateLimite false. A stored date
    // becomes that day at 00:00 with hasDateLimite true, so the flag and the date always agree for
    // rows read here.
    const bool has = !q.value(4).isNull();
    return std::make_unique<TCMotifReduction>(q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                              q.value(3).toDouble(),
                                              has ? QDateTime(q.value(4).toDate(), QTime(0, 0)) : QDateTime(), has);
}
} // namespace

std::vector<std::unique_ptr<TCMotifReduction>> TCMotifReduction::ListeMotifs(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    // Only the date part is kept, so a ground whose date_limite is today still passes the >= test.
    const QDate today = getServerDateTime().date();
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `M`.`id`, `M`.`motif`, `M`.`typeReduction`, `M`.`valeurReduction`, `M`.`date_limite` "
                       "FROM `%1`.`motif_reduction` `M` "
                       "WHERE `M`.`date_limite` IS NULL OR `M`.`date_limite` >= :server_date "
                       "ORDER BY `M`.`motif` ASC")
            .arg(db),
        {{QStringLiteral("server_date"), today}});
    std::vector<std::unique_ptr<TCMotifReduction>> rows;
    while (q.next())
        rows.push_back(motifOf(q));
    return rows;
}

std::unique_ptr<TCMotifReduction> TCMotifReduction::FindByID(int id, const QString &annee)
{
    // Ids below 1 are refused before any query runs.
    if (id < 1)
        throw TAppException(QStringLiteral("Vous devez passer l'identifiant en paramètre."));
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `M`.`id`, `M`.`motif`, `M`.`typeReduction`, `M`.`valeurReduction`, `M`.`date_limite` "
                       "FROM `%1`.`motif_reduction` `M` WHERE `M`.`id` = :id")
            .arg(db),
        {{QStringLiteral("id"), id}});
    // Only the first row is read; unlike the language lookups, a second row with the same id is
    // not checked for.
    return q.next() ? motifOf(q) : nullptr;
}
