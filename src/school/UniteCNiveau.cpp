/*
 * Loads levels of study, each with its section, the section's language and optionally its exam,
 * from the niveau, section, langue and examens tables of the year's database. selectNiveaux builds
 * the one SELECT that the list and find methods share, and niveauOf turns a row into a level that
 * owns its section (which owns its language) and its exam. Both must be given the same withExam
 * flag, since that flag sets the column count. Field-name lookups go through checkedChamp, which
 * lets only names from ChampsNiveau into the SQL text.
 */
#include "school/UniteCNiveau.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>

TCNiveau::TCNiveau(QString code, QString nom, int ordre) : m_ordre(ordre), m_code(std::move(code)), m_nom(std::move(nom))
{
}

TCNiveau::TCNiveau(QString code, QString nom, int ordre, std::unique_ptr<TCSection> section)
    : m_ordre(ordre), m_code(std::move(code)), m_nom(std::move(nom)), m_section(std::move(section))
{
}

// Copies the section and exam into new objects through their copy constructors, so the two levels
// never share an owned object.
TCNiveau::TCNiveau(const TCNiveau &o)
    : m_ordre(o.m_ordre), m_code(o.m_code), m_nom(o.m_nom),
      m_section(o.m_section ? std::make_unique<TCSection>(*o.m_section) : nullptr),
      m_examen(o.m_examen ? std::make_unique<TCExamen>(*o.m_examen) : nullptr)
{
}

TCNiveau &TCNiveau::operator=(const TCNiveau &o)
{
    // Skips the copy on self-assignment.
    if (this != &o) {
        m_ordre = o.m_ordre;
        m_code = o.m_code;
        m_nom = o.m_nom;
        m_section = o.m_section ? std::make_unique<TCSection>(*o.m_section) : nullptr;
        m_examen = o.m_examen ? std::make_unique<TCExamen>(*o.m_examen) : nullptr;
    }
    return *this;
}

namespace {
// Columns 0..8: level, section, language; 9..10 the exam when joined.
QString selectNiveaux(const QString &db, bool withExam, const QString &where)
{
    // %2 adds the two exam columns or nothing, so without the exam there are only columns 0 to 8.
    // The INNER JOINs drop any level whose section or language row is missing.
    QString sql = QStringLiteral(
                      "SELECT `N`.`code`, `N`.`nom`, `N`.`ordre`, `S`.`id` AS `id_section`, `S`.`code` AS `code_section`, "
                      "`S`.`libelle` AS `libelle_section`, `L`.`id` AS `id_langue`, `L`.`code` AS `code_langue`, "
                      "`L`.`libelle` AS `libelle_langue`%2 "
                      "FROM `%1`.`niveau` `N` INNER JOIN `%1`.`section` `S` ON `S`.`id` = `N`.`id_section` "
                      "INNER JOIN `%1`.`langue` `L` ON `L`.`id` = `S`.`id_langue` ")
                      .arg(db, withExam ? QStringLiteral(", `E`.`num` AS `id_examen`, `E`.`nom` AS `nom_examen`")
                                        : QString());
    // The LEFT JOIN keeps levels with no exam; their exam columns come back NULL.
    if (withExam)
        sql += QStringLiteral("LEFT JOIN `%1`.`examens` `E` ON `E`.`num` = `N`.`examen` ").arg(db);
    // where must be empty or begin with WHERE, since it goes straight before ORDER BY; the rank
    // order is why a single-row read gets the lowest-ranked match.
    return sql + where + QStringLiteral(" ORDER BY `N`.`ordre` ASC");
}

std::unique_ptr<TCNiveau> niveauOf(const QSqlQuery &q, bool withExam)
{
    // Built from the inside out: the language is moved into the section, and the section into the
    // level.
    auto langue = std::make_unique<TCLangue>(q.value(6).toInt(), q.value(7).toString(), q.value(8).toString());
    auto section = std::make_unique<TCSection>(q.value(3).toInt(), q.value(4).toString(), q.value(5).toString(),
                                               std::move(langue));
    auto n = std::make_unique<TCNiveau>(q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                                        std::move(section));
    // A NULL num means no exam matched, so the exam pointer stays null.
    if (withExam && !q.value(9).isNull())
        n->SetExamen(std::make_unique<TCExamen>(q.value(9).toInt(), q.value(10).toString()));
    return n;
}

QString checkedChamp(const QString &nomChamp, const QString &valeurChamp)
{
    if (nomChamp.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer le nom du champ."));
    // The value is checked untrimmed, so a string of spaces passes here, unlike the field name.
    if (valeurChamp.isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer la valeur du champ."));
    // Trimmed and lower-cased before the lookup, so " Code " becomes "code".
    const QString champ = nomChamp.trimmed().toLower();
    // Column names reach the statement only from this fixed list.
    if (!TCNiveau::ChampsNiveau().contains(champ))
        throw TAppException(QStringLiteral("Le champ \"%1\" n'existe pas.").arg(nomChamp));
    return champ;
}
} // namespace

const QStringList &TCNiveau::ChampsNiveau()
{
    // Each of these six names is pasted into the SQL as a niveau column, so each must exist in
    // that table.
    static const QStringList c{QStringLiteral("code"),   QStringLiteral("nom"),    QStringLiteral("ordre"),
                               QStringLiteral("id_section"), QStringLiteral("examen"), QStringLiteral("ex_req_pro")};
    return c;
}

std::vector<std::unique_ptr<TCNiveau>> TCNiveau::ListeNiveaux(const QString &annee, int idSection)
{
    const QString db = ref::yearDatabase(annee);
    QVariantMap binds;
    QString where;
    // Only -1 means every section: it leaves where empty and binds nothing. Any other value, 0
    // included, filters.
    if (idSection != -1) {
        where = QStringLiteral("WHERE `N`.`id_section` = :id_section");
        binds.insert(QStringLiteral("id_section"), idSection);
    }
    QSqlQuery q = dataModule().execYear(selectNiveaux(db, true, where), binds);
    std::vector<std::unique_ptr<TCNiveau>> rows;
    while (q.next())
        rows.push_back(niveauOf(q, true));
    return rows;
}

std::vector<std::unique_ptr<TCNiveau>> TCNiveau::ListeNiveauxBySection(const QString &annee, int idSection)
{
    // Here 0 and negative ids throw, so -1 cannot stand for all sections.
    if (idSection <= 0)
        throw TAppException(QStringLiteral("Vous devez indisquer l'identifiant de la section."));
    const QString db = ref::yearDatabase(annee, ref::YearText::Indiquer);
    QSqlQuery q = dataModule().execYear(selectNiveaux(db, false, QStringLiteral("WHERE `N`.`id_section` = :id_section")),
                                        {{QStringLiteral("id_section"), idSection}});
    std::vector<std::unique_ptr<TCNiveau>> rows;
    while (q.next())
        rows.push_back(niveauOf(q, false));
    return rows;
}

std::unique_ptr<TCNiveau> TCNiveau::FindByCode(const QString &code, const QString &annee)
{
    if (code.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez indiquer le code du niveau."));
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(selectNiveaux(db, true, QStringLiteral("WHERE `N`.`code` = :code")),
                                        {{QStringLiteral("code"), code}});
    // Only the first row is read, which is the lowest-ranked level with that code.
    return q.next() ? niveauOf(q, true) : nullptr;
}

std::unique_ptr<TCNiveau> TCNiveau::FindNiveauSuperieur(const TCNiveau *courant, const QString &annee)
{
    if (!courant)
        throw TAppException(QStringLiteral("Vous devez indiquer le niveau courant."));
    const QString db = ref::yearDatabase(annee);
    // Takes the section id from the object when it has a section.
    int idSection = courant->GetSection() ? courant->GetSection()->GetId() : 0;
    if (!courant->GetSection()) {
        // A level made without its section object: read the section from the table.
        const QVariant v = dataModule().scalarYear(
            QStringLiteral("SELECT `id_section` FROM `%1`.`niveau` WHERE `code` = :code").arg(db),
            {{QStringLiteral("code"), courant->GetCode()}});
        // A code absent from niveau gives nullptr.
        if (!v.isValid())
            return nullptr;
        idSection = v.toInt();
    }
    QSqlQuery q = dataModule().execYear(
        selectNiveaux(db, true, QStringLiteral("WHERE `N`.`id_section` = :id_section AND `N`.`ordre` = :ordre")),
        {{QStringLiteral("id_section"), idSection}, {QStringLiteral("ordre"), courant->GetOrdre() + 1}});
    if (!q.next())
        return nullptr;
    auto n = niveauOf(q, true);
    if (q.next())
        throw TAppException(ref::notUniqueText());
    return n;
}

bool TCNiveau::ExamenRequisPourPrommotion(const QString &code, const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    const QVariant v = dataModule().scalarYear(
        QStringLiteral("SELECT `N`.`ex_req_pro` FROM `%1`.`niveau` `N` WHERE `N`.`code` = :code").arg(db),
        {{QStringLiteral("code"), code}});
    if (!v.isValid())
        return false;
    // Any stored text other than exactly "0" counts as required; a code with no row gives false.
    return v.toString() != QLatin1String("0");
}

std::unique_ptr<TCNiveau> TCNiveau::FindByChamp(const QString &nomChamp, const QString &valeurChamp,
                                                const QString &annee)
{
    const QString champ = checkedChamp(nomChamp, valeurChamp);
    const QString db = ref::yearDatabase(annee);
    // Only the checked column name enters the SQL text, while the value is bound. The exam is not
    // joined, so GetExamen is null on the result.
    QSqlQuery q = dataModule().execYear(
        selectNiveaux(db, false, QStringLiteral("WHERE `N`.`%1` = :valeur").arg(champ)),
        {{QStringLiteral("valeur"), valeurChamp}});
    return q.next() ? niveauOf(q, false) : nullptr;
}

int TCNiveau::CountByChamp(const QString &nomChamp, const QString &valeurChamp, const QString &annee)
{
    const QString champ = checkedChamp(nomChamp, valeurChamp);
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT COUNT(*) AS `row_count` FROM `%1`.`niveau` `N` WHERE `N`.`%2` = :valeur").arg(db, champ),
        {{QStringLiteral("valeur"), valeurChamp}});
    // The 0 covers the case where no row is read.
    return q.next() ? q.value(0).toInt() : 0;
}
