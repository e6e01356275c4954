/*
 * Reads national exams from the examens table of the year's database, making one TCExamen from
 * each (num, nom) row. The list returns every row ordered by num. The two lookups bind their key
 * as a parameter and accept a single match only, but treat a duplicate differently: by id it gives
 * nullptr, by name it throws.
 */
#include "school/UniteCExamen.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>

std::vector<std::unique_ptr<TCExamen>> TCExamen::ListeExamens(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `E`.`num`, `E`.`nom` FROM `%1`.`examens` `E` ORDER BY `E`.`num` ASC").arg(db));
    std::vector<std::unique_ptr<TCExamen>> rows;
    while (q.next())
        rows.push_back(std::make_unique<TCExamen>(q.value(0).toInt(), q.value(1).toString()));
    return rows;
}

std::unique_ptr<TCExamen> TCExamen::FindByID(int id, const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `E`.`num`, `E`.`nom` FROM `%1`.`examens` `E` WHERE `E`.`num` = :num").arg(db),
        {{QStringLiteral("num"), id}});
    if (!q.next())
        return nullptr;
    auto e = std::make_unique<TCExamen>(q.value(0).toInt(), q.value(1).toString());
    // A second row with the same num also gives nullptr, so the caller cannot tell a duplicate
    // from a missing exam.
    if (q.next())
        return nullptr;
    return e;
}

std::unique_ptr<TCExamen> TCExamen::FindByNom(const QString &nom, const QString &annee)
{
    // A name made only of spaces is refused before any query runs; the untrimmed name is what gets
    // bound.
    if (nom.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez passer le nom de l'examen en paramètre."));
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `E`.`num`, `E`.`nom` FROM `%1`.`examens` `E` WHERE `E`.`nom` = :nom").arg(db),
        {{QStringLiteral("nom"), nom}});
    if (!q.next())
        return nullptr;
    auto e = std::make_unique<TCExamen>(q.value(0).toInt(), q.value(1).toString());
    // A duplicate name throws with ref::notUniqueText() instead of returning one of the rows.
    if (q.next())
        throw TAppException(ref::notUniqueText());
    return e;
}
