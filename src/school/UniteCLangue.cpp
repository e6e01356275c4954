/*
 * Loads teaching languages from the langue table of the year's database. Each lookup first checks
 * its key, then runs a parameterised SELECT of id, code and libelle. It hands the query to
 * uniqueLangue, which turns no row into nullptr and several rows into an exception. ListeLangues
 * builds one owned object per row, ordered by label.
 */
#include "school/UniteCLangue.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>

TCLangue::TCLangue(QString code, QString libelle) : m_code(std::move(code)), m_libelle(std::move(libelle)) {}

TCLangue::TCLangue(int id, QString code, QString libelle)
    : m_id(id), m_code(std::move(code)), m_libelle(std::move(libelle))
{
}

namespace {
// The columns must come in the order id, code, libelle, as every SELECT in this file gives them.
// After building the first row it advances once more: a second row means the key matched several
// languages, and it throws with ref::notUniqueText() instead of returning an arbitrary one.
std::unique_ptr<TCLangue> uniqueLangue(QSqlQuery &q)
{
    if (!q.next())
        return nullptr;
    auto l = std::make_unique<TCLangue>(q.value(0).toInt(), q.value(1).toString(), q.value(2).toString());
    if (q.next())
        throw TAppException(ref::notUniqueText());
    return l;
}
} // namespace

std::unique_ptr<TCLangue> TCLangue::FindByCode(const QString &code, const QString &annee)
{
    // A code of only spaces is refused. The comparison upper-cases both sides, so "fr" and "FR"
    // find the same row, and two rows differing only in case make the lookup throw.
    if (code.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez passer le code en paramètre."));
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `L`.`id`, `L`.`code`, `L`.`libelle` FROM `%1`.`langue` `L` "
                       "WHERE UPPER(`L`.`code`) = UPPER(:code)")
            .arg(db),
        {{QStringLiteral("code"), code}});
    return uniqueLangue(q);
}

std::unique_ptr<TCLangue> TCLangue::FindByLibelle(const QString &libelle, const QString &annee)
{
    // The label is matched ignoring case as well, with the same rule on duplicates as FindByCode.
    if (libelle.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer le libellé."));
    const QString db = ref::yearDatabase(annee, ref::YearText::Indiquer);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `L`.`id`, `L`.`code`, `L`.`libelle` FROM `%1`.`langue` `L` "
                       "WHERE UPPER(`L`.`libelle`) = UPPER(:libelle)")
            .arg(db),
        {{QStringLiteral("libelle"), libelle}});
    return uniqueLangue(q);
}

std::unique_ptr<TCLangue> TCLangue::FindById(const QString &annee, int id)
{
    // Ids below 1 are refused before querying, including the 0 left by the default and
    // two-argument constructors.
    if (id < 1)
        throw TAppException(QStringLiteral("Vous devez passer l'identifiant en paramètre."));
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `L`.`id`, `L`.`code`, `L`.`libelle` FROM `%1`.`langue` `L` WHERE `L`.`id` = :id").arg(db),
        {{QStringLiteral("id"), id}});
    return uniqueLangue(q);
}

std::vector<std::unique_ptr<TCLangue>> TCLangue::ListeLangues(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `L`.`id`, `L`.`code`, `L`.`libelle` FROM `%1`.`langue` `L` ORDER BY `L`.`libelle` ASC")
            .arg(db));
    std::vector<std::unique_ptr<TCLangue>> rows;
    // An empty table gives an empty vector, not an exception.
    while (q.next())
        rows.push_back(std::make_unique<TCLangue>(q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()));
    return rows;
}
