/*
 * Reads school sections joined with their language from a year's database. Each result owns its
 * own TCLangue. All queries share selectSections for the column list and join, and each finder
 * appends one WHERE clause. sectionOf reads the six columns by position. uniqueSection turns a
 * cursor into null, one object, or an exception when there is a second row. Each finder checks its
 * argument and throws before querying.
 */
#include "school/UniteCSection.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>

TCSection::TCSection(int id, QString code, QString libelle, std::unique_ptr<TCLangue> langue)
    : m_id(id), m_code(std::move(code)), m_libelle(std::move(libelle)), m_langue(std::move(langue))
{
}

TCSection::TCSection(QString code, QString libelle, std::unique_ptr<TCLangue> langue)
    : m_code(std::move(code)), m_libelle(std::move(libelle)), m_langue(std::move(langue))
{
}

// A null language stays null in the copy; otherwise the copy owns a separate TCLangue.
TCSection::TCSection(const TCSection &o)
    : m_id(o.m_id), m_code(o.m_code), m_libelle(o.m_libelle),
      m_langue(o.m_langue ? std::make_unique<TCLangue>(*o.m_langue) : nullptr)
{
}

TCSection &TCSection::operator=(const TCSection &o)
{
    if (this != &o) {
        m_id = o.m_id;
        m_code = o.m_code;
        m_libelle = o.m_libelle;
        m_langue = o.m_langue ? std::make_unique<TCLangue>(*o.m_langue) : nullptr;
    }
    return *this;
}

namespace {
// Every method here passes this same YearText to ref::yearDatabase, whereas the other units call
// it with the year alone.
const ref::YearText kYear = ref::YearText::Indiquer;

// Both tables are qualified with the same year database. Because of the inner join, a section
// whose id_langue has no langue row is never returned. where is appended after the join and must
// be a WHERE or ORDER BY clause.
QString selectSections(const QString &db, const QString &where)
{
    return QStringLiteral("SELECT `S`.`id`, `S`.`code`, `S`.`libelle`, `L`.`id` AS `id_langue`, "
                          "`L`.`code` AS `code_langue`, `L`.`libelle` AS `libelle_langue` "
                          "FROM `%1`.`section` `S` INNER JOIN `%1`.`langue` `L` ON `L`.`id` = `S`.`id_langue` ")
               .arg(db) +
           where;
}

// Columns 0 to 2 are the section and columns 3 to 5 its language, in the order of the aliases in
// selectSections.
std::unique_ptr<TCSection> sectionOf(const QSqlQuery &q)
{
    return std::make_unique<TCSection>(
        q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
        std::make_unique<TCLangue>(q.value(3).toInt(), q.value(4).toString(), q.value(5).toString()));
}

// Takes the query by reference to advance its cursor. No row gives null, and a second row throws
// ref::notUniqueText().
std::unique_ptr<TCSection> uniqueSection(QSqlQuery &q)
{
    if (!q.next())
        return nullptr;
    auto s = sectionOf(q);
    if (q.next())
        throw TAppException(ref::notUniqueText());
    return s;
}
} // namespace

std::vector<std::unique_ptr<TCSection>> TCSection::ListeSections(const QString &annee)
{
    const QString db = ref::yearDatabase(annee, kYear);
    QSqlQuery q = dataModule().execYear(selectSections(db, QStringLiteral("ORDER BY `S`.`code` ASC")));
    std::vector<std::unique_ptr<TCSection>> rows;
    while (q.next())
        rows.push_back(sectionOf(q));
    return rows;
}

std::unique_ptr<TCSection> TCSection::FindById(int id, const QString &annee)
{
    // Ids below 1 are rejected before any query, so 0 and negative ids throw instead of returning
    // null.
    if (id < 1)
        throw TAppException(QStringLiteral("Vous devez indiquer l'identifiant de la section."));
    const QString db = ref::yearDatabase(annee, kYear);
    QSqlQuery q = dataModule().execYear(selectSections(db, QStringLiteral("WHERE `S`.`id` = :id")),
                                        {{QStringLiteral("id"), id}});
    return uniqueSection(q);
}

std::unique_ptr<TCSection> TCSection::FindByCode(const QString &code, const QString &annee)
{
    if (code.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer le code de la section."));
    const QString db = ref::yearDatabase(annee, kYear);
    // Both sides are upper-cased, so "abc" finds a section coded "ABC"; the untrimmed code is what
    // gets bound.
    QSqlQuery q = dataModule().execYear(selectSections(db, QStringLiteral("WHERE UPPER(`S`.`code`) = UPPER(:code)")),
                                        {{QStringLiteral("code"), code}});
    return uniqueSection(q);
}

std::unique_ptr<TCSection> TCSection::FindByLibelle(const QString &libelle, const QString &annee)
{
    if (libelle.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer le libellé."));
    const QString db = ref::yearDatabase(annee, kYear);
    QSqlQuery q = dataModule().execYear(
        selectSections(db, QStringLiteral("WHERE UPPER(`S`.`libelle`) = UPPER(:libelle)")),
        {{QStringLiteral("libelle"), libelle}});
    return uniqueSection(q);
}

std::unique_ptr<TCSection> TCSection::FindByLangue(int idLangue, const QString &annee)
{
    // A language id below 1 throws; a language with no section returns null through uniqueSection.
    if (idLangue < 1)
        throw TAppException(QStringLiteral("Vous devez indiquer la langue."));
    const QString db = ref::yearDatabase(annee, kYear);
    QSqlQuery q = dataModule().execYear(selectSections(db, QStringLiteral("WHERE `S`.`id_langue` = :id_langue")),
                                        {{QStringLiteral("id_langue"), idLangue}});
    return uniqueSection(q);
}
