/*
 * Loads income categories and incomes from the database of a given school year. Each query names
 * that database through yearDb, which rejects a blank year. Lookups by id return null when no row
 * matches.
 */
#include "expenses/UniteCOtherIncomes.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"

#include <QSqlQuery>

namespace {
// These loaders word the missing year without the extra accent of the others.
QString yearDb(const QString &annee)
{
    // The year is trimmed before the emptiness check and before the name check, so surrounding
    // spaces never reach the query.
    if (annee.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez passer l'année scolaire."));
    return checkedYearDatabaseName(annee.trimmed());
}
} // namespace

QList<TCOtherIncomesCategory> TCOtherIncomesCategory::ListeCategories(const QString &annee)
{
    const QString db = yearDb(annee);
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT `C`.`id`, `C`.`label`, `C`.`description` "
                                                       "FROM `%1`.`other_incomes_category` `C` ORDER BY `C`.`label` ASC")
                                            .arg(db));
    QList<TCOtherIncomesCategory> out;
    while (q.next())
        out.append(TCOtherIncomesCategory(q.value(0).toInt(), q.value(2).toString(), q.value(1).toString()));
    return out;
}

QList<TCOtherIncomesCategory> TCOtherIncomesCategory::FindAll(const QString &annee)
{
    QList<TCOtherIncomesCategory> out;
    // Only TAppException is caught, which includes yearDb's throw for a blank year. Any other
    // exception type propagates.
    try {
        QSqlQuery q = dataModule().execYear(
            QStringLiteral("SELECT id, label, description FROM `%1`.other_incomes_category ORDER BY label ASC").arg(yearDb(annee)));
        while (q.next())
            out.append(TCOtherIncomesCategory(q.value(0).toInt(), q.value(2).toString(), q.value(1).toString()));
    } catch (const TAppException &) {
        // Rows appended before a failure are dropped, so the caller gets all rows or none.
        out.clear();
    }
    return out;
}

std::unique_ptr<TCOtherIncomesCategory> TCOtherIncomesCategory::FindByID(int id, const QString &annee)
{
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT id, label, description FROM `%1`.other_incomes_category WHERE id = :id").arg(yearDb(annee)),
        {{QStringLiteral("id"), id}});
    if (!q.next())
        return nullptr;
    return std::make_unique<TCOtherIncomesCategory>(q.value(0).toInt(), q.value(2).toString(), q.value(1).toString());
}

bool TCOtherIncomesCategory::HasLinkedIncomes(int id, const QString &annee)
{
    // LIMIT 1 is enough because only the existence of a row matters.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT id FROM `%1`.other_incomes WHERE category_id = :id LIMIT 1").arg(yearDb(annee)),
        {{QStringLiteral("id"), id}});
    return q.next();
}

std::unique_ptr<TCOtherIncomes> TCOtherIncomes::FindByID(int id, const QString &annee)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id, category_id, income_date, amount, comment "
                                                       "FROM `%1`.other_incomes WHERE id = :id")
                                            .arg(yearDb(annee)),
                                        {{QStringLiteral("id"), id}});
    if (!q.next())
        return nullptr;
    // The columns are passed in the constructor's order: id, category, date, amount, comment.
    return std::make_unique<TCOtherIncomes>(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDate(),
                                            q.value(3).toDouble(), q.value(4).toString());
}
