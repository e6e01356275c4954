/*
 * Reads fee categories from the fees_category table of a school year's database. The year is
 * turned into a database name by ref::yearDatabase, and the category id and label are copied into
 * TCFeesCategory values.
 */
#include "fees/UniteCFeesCategory.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"

QList<TCFeesCategory> TCFeesCategory::ListeCategories(const QString &annee)
{
    // A blank or whitespace-only year is refused here, before any query is built.
    if (annee.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez passer l'annee scolaire."));
    return FindAll(annee);
}

QList<TCFeesCategory> TCFeesCategory::FindAll(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id, label FROM ") + db
                                        + QStringLiteral(".fees_category ORDER BY label ASC"));
    QList<TCFeesCategory> out;
    while (q.next())
        out.append(TCFeesCategory(q.value(0).toInt(), q.value(1).toString()));
    return out;
}

std::unique_ptr<TCFeesCategory> TCFeesCategory::FindByID(int id, const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id, label FROM ") + db
                                            + QStringLiteral(".fees_category WHERE id = :id"),
                                        {{QStringLiteral("id"), id}});
    // An unknown id gives a null pointer rather than an exception.
    if (!q.next())
        return nullptr;
    return std::make_unique<TCFeesCategory>(q.value(0).toInt(), q.value(1).toString());
}

bool TCFeesCategory::HasLinkedFrais(int id, const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    // Counts the fees whose category_id is this id; any count above zero means the category is in
    // use.
    return dataModule()
               .scalarYear(QStringLiteral("SELECT COUNT(*) FROM ") + db
                               + QStringLiteral(".frais WHERE category_id = :id"),
                           {{QStringLiteral("id"), id}})
               .toInt()
           > 0;
}
