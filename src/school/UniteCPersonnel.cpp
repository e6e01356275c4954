/*
 * Reads staff reference rows into objects the caller owns. Departments come from a given year's
 * database; functions and teachers come from unqualified tables on the execYear connection. Each
 * finder builds its SQL, binds user values as named parameters and walks the QSqlQuery cursor. The
 * department and function finders return null when there is no row and throw ref::notUniqueText()
 * when there is a second one. The helpers fonctionOf and enseignantOf read columns by position, so
 * their order must match kSelectFonction and kSelectEnseignant. Copying a TCEnseignant also copies
 * its grade, department and function.
 */
#include "school/UniteCPersonnel.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>

// ---- TCDepartement

std::vector<std::unique_ptr<TCDepartement>> TCDepartement::ListeDepartements(const QString &annee)
{
    // The year's database name is put into the SQL text with arg, because a schema name cannot be
    // a bound parameter.
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `D`.`num`, `D`.`nom` FROM `%1`.`departement` `D` ORDER BY `D`.`nom` ASC").arg(db));
    std::vector<std::unique_ptr<TCDepartement>> rows;
    while (q.next())
        rows.push_back(std::make_unique<TCDepartement>(q.value(0).toInt(), q.value(1).toString()));
    return rows;
}

std::unique_ptr<TCDepartement> TCDepartement::FindByNom(const QString &nom, const QString &annee)
{
    // A blank or whitespace-only name throws before any query runs, but the value that gets bound
    // is the untrimmed name.
    if (nom.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez passer le nom du département."));
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `D`.`num`, `D`.`nom` FROM `%1`.`departement` `D` WHERE `D`.`nom` = :nom").arg(db),
        {{QStringLiteral("nom"), nom}});
    if (!q.next())
        return nullptr;
    auto d = std::make_unique<TCDepartement>(q.value(0).toInt(), q.value(1).toString());
    // A second row means the name is not unique, so the method throws instead of picking one of
    // the rows.
    if (q.next())
        throw TAppException(ref::notUniqueText());
    return d;
}

// ---- TCFonctionPersonnel

namespace {
// The table name is unqualified and the text ends with a space, so a WHERE or ORDER BY clause can
// be appended directly.
const QString kSelectFonction = QStringLiteral("SELECT `F`.`id`, `F`.`code`, `F`.`nom`, `F`.`description` FROM `fonction` `F` ");

// Reads four consecutive columns starting at first as id, code, nom and description;
// findByMatricule passes 15, so columns 15 to 18 are read.
std::unique_ptr<TCFonctionPersonnel> fonctionOf(const QSqlQuery &q, int first = 0)
{
    return std::make_unique<TCFonctionPersonnel>(q.value(first).toInt(), q.value(first + 1).toString(),
                                                 q.value(first + 2).toString(), q.value(first + 3).toString());
}

// where must start with WHERE and use the placeholder names in binds. Zero rows give null, one row
// gives an object, and two or more rows throw.
std::unique_ptr<TCFonctionPersonnel> uniqueFonction(const QString &where, const QVariantMap &binds)
{
    QSqlQuery q = dataModule().execYear(kSelectFonction + where, binds);
    if (!q.next())
        return nullptr;
    auto f = fonctionOf(q);
    if (q.next())
        throw TAppException(ref::notUniqueText());
    return f;
}
} // namespace

std::vector<std::unique_ptr<TCFonctionPersonnel>> TCFonctionPersonnel::ListeFonctionsPersonnel()
{
    QSqlQuery q = dataModule().execYear(kSelectFonction + QStringLiteral("ORDER BY `F`.`nom` ASC, `F`.`code` ASC"));
    std::vector<std::unique_ptr<TCFonctionPersonnel>> rows;
    while (q.next())
        rows.push_back(fonctionOf(q));
    return rows;
}

std::unique_ptr<TCFonctionPersonnel> TCFonctionPersonnel::FindById(int id)
{
    return uniqueFonction(QStringLiteral("WHERE `F`.`id` = :v"), {{QStringLiteral("v"), id}});
}

std::unique_ptr<TCFonctionPersonnel> TCFonctionPersonnel::FindByCode(const QString &code)
{
    return uniqueFonction(QStringLiteral("WHERE `F`.`code` = :v"), {{QStringLiteral("v"), code}});
}

std::unique_ptr<TCFonctionPersonnel> TCFonctionPersonnel::FindByNom(const QString &nom)
{
    return uniqueFonction(QStringLiteral("WHERE `F`.`nom` = :v"), {{QStringLiteral("v"), nom}});
}

// ---- TCEnseignant

TCEnseignant::TCEnseignant(const TCEnseignant &o)
    : m_mat(o.m_mat), m_nom(o.m_nom), m_prenom(o.m_prenom), m_nat(o.m_nat), m_tel(o.m_tel), m_adr(o.m_adr),
      m_statut(o.m_statut), m_niveau(o.m_niveau), m_specialite(o.m_specialite), m_cni(o.m_cni),
      m_civilite(o.m_civilite), m_grade(o.m_grade ? std::make_unique<TCGrade>(*o.m_grade) : nullptr),
      m_departement(o.m_departement ? std::make_unique<TCDepartement>(*o.m_departement) : nullptr),
      m_fonction(o.m_fonction ? std::make_unique<TCFonctionPersonnel>(*o.m_fonction) : nullptr)
{
}

// Self-assignment skips all copying. Otherwise each owned pointer gets a fresh copy or null, and
// the reassignment frees the previous grade, department and function.
TCEnseignant &TCEnseignant::operator=(const TCEnseignant &o)
{
    if (this != &o) {
        m_mat = o.m_mat; m_nom = o.m_nom; m_prenom = o.m_prenom; m_nat = o.m_nat; m_tel = o.m_tel; m_adr = o.m_adr;
        m_statut = o.m_statut; m_niveau = o.m_niveau; m_specialite = o.m_specialite; m_cni = o.m_cni;
        m_civilite = o.m_civilite;
        m_grade = o.m_grade ? std::make_unique<TCGrade>(*o.m_grade) : nullptr;
        m_departement = o.m_departement ? std::make_unique<TCDepartement>(*o.m_departement) : nullptr;
        m_fonction = o.m_fonction ? std::make_unique<TCFonctionPersonnel>(*o.m_fonction) : nullptr;
    }
    return *this;
}

namespace {
// Columns 0 to 10 must follow the order of kSelectEnseignant; grade, department and function are
// left null here.
std::unique_ptr<TCEnseignant> enseignantOf(const QSqlQuery &q)
{
    auto e = std::make_unique<TCEnseignant>();
    e->SetMatricule(q.value(0).toString());
    e->SetNom(q.value(1).toString());
    e->SetPrenom(q.value(2).toString());
    e->SetNationalite(q.value(3).toString());
    e->SetTelephone(q.value(4).toString());
    e->SetAdresse(q.value(5).toString());
    e->SetStatut(q.value(6).toString());
    e->SetNiveau(q.value(7).toString());
    e->SetSpecialite(q.value(8).toString());
    e->SetCni(q.value(9).toString());
    e->SetCivilite(q.value(10).toString());
    return e;
}
// There is no FROM clause, so callers add their own joins and may add more columns after these
// eleven.
const QString kSelectEnseignant = QStringLiteral(
    "SELECT `P`.`mat`, `P`.`nom`, `P`.`pnom`, `P`.`nat`, `P`.`tel`, `P`.`adr`, `E`.`stat`, `E`.`niv`, `E`.`spec`, "
    "`E`.`cni`, `E`.`civilite`");
} // namespace

std::vector<std::unique_ptr<TCEnseignant>> TCEnseignant::ListeEnseignants()
{
    // The inner join keeps only persons that also have a personnel row.
    QSqlQuery q = dataModule().execYear(kSelectEnseignant +
                                        QStringLiteral(" FROM `personne` `P` INNER JOIN `personnel` `E` ON `P`.`mat` = `E`.`mat` "
                                                       "ORDER BY `P`.`nom`, `P`.`pnom`"));
    std::vector<std::unique_ptr<TCEnseignant>> rows;
    while (q.next())
        rows.push_back(enseignantOf(q));
    return rows;
}

std::unique_ptr<TCEnseignant> TCEnseignant::findByMatricule(const QString &matricule)
{
    // The inner joins on grade and fonction mean a teacher missing either match yields no row, so
    // the result is null. The left join keeps teachers who have no department.
    QSqlQuery q = dataModule().execYear(
        kSelectEnseignant +
            QStringLiteral(", `G`.`id`, `G`.`code`, `G`.`intitule`, `G`.`volume_horaire_hebdomadaire`, "
                           "`F`.`id`, `F`.`code`, `F`.`nom`, `F`.`description`, `D`.`num`, `D`.`nom` "
                           "FROM `personne` `P` INNER JOIN `personnel` `E` ON `P`.`mat` = `E`.`mat` "
                           "INNER JOIN `grade` `G` ON `G`.`id` = `E`.`id_grade` "
                           "INNER JOIN `fonction` `F` ON `F`.`id` = `E`.`id_fonction` "
                           "LEFT JOIN `departement` `D` ON `D`.`num` = `E`.`dept` "
                           "WHERE `P`.`mat` = :mat"),
        {{QStringLiteral("mat"), matricule}});
    if (!q.next())
        return nullptr;
    auto e = enseignantOf(q);
    // After the eleven teacher columns come the grade in columns 11 to 14, the function in 15 to
    // 18 and the department in 19 and 20.
    e->SetGrade(std::make_unique<TCGrade>(q.value(11).toInt(), q.value(12).toString(), q.value(13).toString(),
                                          q.value(14).toInt()));
    // Written directly, since the class has no setter for the function or the department.
    e->m_fonction = fonctionOf(q, 15);
    // A null D.num means the left join found no department, so m_departement stays null.
    if (!q.value(19).isNull())
        e->m_departement = std::make_unique<TCDepartement>(q.value(19).toInt(), q.value(20).toString());
    return e;
}
