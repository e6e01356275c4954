/*
 * Builds class objects from a year's database and answers class lists and code lists by level,
 * section, level ranks, head teacher, teacher or room. Every list query goes through one SELECT of
 * sixteen columns joining level, language, room and series. Filtre gathers optional conditions
 * with their bound values, classesLues runs the statement, and classeOf turns each row into a
 * TCClasse that owns its level, language, series and room. Code lists use a lighter query ordered
 * by level rank and then class code, and can be turned into a quoted, comma-separated text.
 */
#include "school/UniteCClasse.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "core/ReferenceRules.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {
// Deep copy of an owned object; a null pointer stays null.
template <class T>
std::unique_ptr<T> copyOf(const std::unique_ptr<T> &p)
{
    return p ? std::make_unique<T>(*p) : nullptr;
}
} // namespace

TCClasse::TCClasse(QString code, QString libelle) : m_code(std::move(code)), m_libelle(std::move(libelle)) {}

TCClasse::TCClasse(std::unique_ptr<TCNiveau> niveau, QString code, QString libelle)
    : m_niveau(std::move(niveau)), m_code(std::move(code)), m_libelle(std::move(libelle))
{
}

TCClasse::TCClasse(std::unique_ptr<TCNiveau> niveau, QString code, QString libelle, double minCoefficient)
    : m_niveau(std::move(niveau)), m_code(std::move(code)), m_libelle(std::move(libelle)),
      m_minCoefficient(minCoefficient)
{
}

TCClasse::TCClasse(int id, QString code, QString libelle, double minCoefficient)
    : m_id(id), m_code(std::move(code)), m_libelle(std::move(libelle)), m_minCoefficient(minCoefficient)
{
}

TCClasse::TCClasse(int id, std::unique_ptr<TCNiveau> niveau, QString code, QString libelle, double minCoefficient)
    : m_id(id), m_niveau(std::move(niveau)), m_code(std::move(code)), m_libelle(std::move(libelle)),
      m_minCoefficient(minCoefficient)
{
}

TCClasse::TCClasse(int id, std::unique_ptr<TCNiveau> niveau, QString code, QString libelle, double minCoefficient,
                   std::unique_ptr<TCEnseignant> titulaire, std::unique_ptr<TCSerie> serie, int effectif,
                   std::unique_ptr<TCLangue> langue)
    : m_id(id), m_niveau(std::move(niveau)), m_code(std::move(code)), m_libelle(std::move(libelle)),
      m_minCoefficient(minCoefficient), m_titulaire(std::move(titulaire)), m_serie(std::move(serie)),
      m_effectif(effectif), m_langue(std::move(langue))
{
}

// Delegates the first nine fields, then takes ownership of the room.
TCClasse::TCClasse(int id, std::unique_ptr<TCNiveau> niveau, QString code, QString libelle, double minCoefficient,
                   std::unique_ptr<TCEnseignant> titulaire, std::unique_ptr<TCSerie> serie, int effectif,
                   std::unique_ptr<TCLangue> langue, std::unique_ptr<TCSalle> salle)
    : TCClasse(id, std::move(niveau), std::move(code), std::move(libelle), minCoefficient, std::move(titulaire),
               std::move(serie), effectif, std::move(langue))
{
    m_salle = std::move(salle);
}

// Each owned part is copied, so the copy shares no object with the source.
TCClasse::TCClasse(const TCClasse &o)
    : m_id(o.m_id), m_niveau(copyOf(o.m_niveau)), m_code(o.m_code), m_libelle(o.m_libelle),
      m_minCoefficient(o.m_minCoefficient), m_titulaire(copyOf(o.m_titulaire)), m_serie(copyOf(o.m_serie)),
      m_effectif(o.m_effectif), m_langue(copyOf(o.m_langue)), m_salle(copyOf(o.m_salle))
{
}

TCClasse &TCClasse::operator=(const TCClasse &o)
{
    // Everything is first copied into a temporary; if that copy throws, this object is left
    // unchanged, and only afterwards are the copied parts moved in.
    if (this != &o) {
        TCClasse copy(o);
        m_id = copy.m_id;
        m_niveau = std::move(copy.m_niveau);
        m_code = copy.m_code;
        m_libelle = copy.m_libelle;
        m_minCoefficient = copy.m_minCoefficient;
        m_titulaire = std::move(copy.m_titulaire);
        m_serie = std::move(copy.m_serie);
        m_effectif = copy.m_effectif;
        m_langue = std::move(copy.m_langue);
        m_salle = std::move(copy.m_salle);
    }
    return *this;
}

// Doubles backslashes and single quotes, then wraps the text in single quotes; for example l'an
// gives 'l''an'.
QString quotedSqlText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

namespace {
// Columns 0..15 of every class query.
QString selectClasses(const QString &db, const QString &extraJoins)
{
    // classeOf reads these columns by position, so their order must not change. extraJoins goes
    // between the inner and left joins and must end with a space. The inner joins drop classes
    // with no matching level or language, while the left joins keep classes that have no room or
    // series.
    return QStringLiteral(
               "SELECT `C`.`code`, `C`.`lib`, `C`.`min_coefficient`, `C`.`effectif`, "
               "`N`.`code` AS `code_niveau`, `N`.`ordre` AS `ordre_niveau`, `N`.`nom` AS `nom_niveau`, "
               "`L`.`id` AS `id_langue`, `L`.`code` AS `code_langue`, `L`.`libelle` AS `libelle_langue`, "
               "`S`.`num` AS `num_serie`, `S`.`nom` AS `nom_serie`, "
               "`SS`.`id` AS `id_salle`, `SS`.`nom` AS `nom_salle`, `SS`.`description` AS `description_salle`, "
               "`SS`.`capacite` AS `capacite_salle` "
               "FROM `%1`.`classe` `C` INNER JOIN `%1`.`niveau` `N` ON `N`.`code` = `C`.`niv` "
               "INNER JOIN `%1`.`langue` `L` ON `L`.`id` = `C`.`id_langue` ")
               .arg(db) +
           extraJoins +
           QStringLiteral("LEFT JOIN `%1`.`salle` `SS` ON `SS`.`id` = `C`.`id_salle` "
                          "LEFT JOIN `%1`.`series` `S` ON `S`.`num` = `C`.`serie` ")
               .arg(db);
}

std::unique_ptr<TCClasse> classeOf(const QSqlQuery &q)
{
    auto niveau = std::make_unique<TCNiveau>(q.value(4).toString(), q.value(6).toString(), q.value(5).toInt());
    auto langue = std::make_unique<TCLangue>(q.value(7).toInt(), q.value(8).toString(), q.value(9).toString());
    std::unique_ptr<TCSerie> serie;
    // Series and room come from left joins, so a null key means the class has none and the pointer
    // stays empty.
    if (!q.value(10).isNull())
        serie = std::make_unique<TCSerie>(q.value(10).toInt(), q.value(11).toString());
    std::unique_ptr<TCSalle> salle;
    if (!q.value(12).isNull())
        salle = std::make_unique<TCSalle>(q.value(12).toInt(), q.value(13).toString(), q.value(14).toString(),
                                          q.value(15).toInt());
    // The query selects neither the class id nor the head teacher, so the id is 0 and the head
    // teacher null.
    return std::make_unique<TCClasse>(0, std::move(niveau), q.value(0).toString(), q.value(1).toString(),
                                      q.value(2).toDouble(), nullptr, std::move(serie), q.value(3).toInt(),
                                      std::move(langue), std::move(salle));
}

// Conditions joined by AND, with their bound values.
struct Filtre {
    QStringList conditions;
    QVariantMap binds;
    void add(const QString &condition, const QString &name, const QVariant &value)
    {
        conditions << condition;
        binds.insert(name, value);
    }
    // A blank level code adds no condition; otherwise the trimmed code is bound.
    void niveau(const QString &codeNiveau)
    {
        if (!codeNiveau.trimmed().isEmpty())
            add(QStringLiteral("`N`.`code` = :code_niveau"), QStringLiteral("code_niveau"), codeNiveau.trimmed());
    }
    void section(int idSection)
    {
        // -1 means any section.
        if (idSection != -1)
            add(QStringLiteral("`N`.`id_section` = :id_section"), QStringLiteral("id_section"), idSection);
    }
    QString where() const
    {
        // For example, a level and a section give "WHERE `N`.`code` = :code_niveau AND
        // `N`.`id_section` = :id_section " with its trailing space; no condition gives an empty
        // text.
        return conditions.isEmpty() ? QString() : QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    }
};

TCClasse::TListe classesLues(const QString &annee, const QString &extraJoins, const Filtre &f, const QString &order)
{
    const QString db = ref::yearDatabase(annee);
    // The order text follows the filter directly, so the WHERE clause's trailing space is what
    // separates them.
    QSqlQuery q = dataModule().execYear(selectClasses(db, extraJoins) + f.where() + order, f.binds);
    TCClasse::TListe rows;
    while (q.next())
        rows.push_back(classeOf(q));
    return rows;
}

const QString kOrdre = QStringLiteral("ORDER BY `N`.`ordre` ASC");

QStringList codes(const QString &annee, const QString &where, const QVariantMap &binds)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `C`.`code` FROM `%1`.`classe` `C` INNER JOIN `%1`.`niveau` `N` ON `N`.`code` = `C`.`niv` ")
                .arg(db) +
            where + QStringLiteral(" ORDER BY `N`.`ordre` ASC, `C`.`code` ASC"),
        binds);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString quotedList(const QStringList &l)
{
    QStringList q;
    for (const QString &c : l)
        q << quotedSqlText(c);
    return q.join(QLatin1Char(','));
}
} // namespace

TCClasse::TListe TCClasse::ListeClasses(const QString &annee, const QString &codeNiveau)
{
    Filtre f;
    f.niveau(codeNiveau);
    return classesLues(annee, {}, f, kOrdre);
}

TCClasse::TListe TCClasse::ListeClasses(const QString &annee, const QString &codeNiveau, int idSection)
{
    Filtre f;
    f.niveau(codeNiveau);
    f.section(idSection);
    return classesLues(annee, {}, f, kOrdre);
}

TCClasse::TListe TCClasse::ListeClassesByListeOrdreNiveauIdSection(const QString &annee, const QString &ordreDesNiveau,
                                                                   int idSection)
{
    Filtre f;
    QString liste = ordreDesNiveau.trimmed();
    // Both "(1, 3)" and "1, 3" are accepted; surrounding parentheses are removed.
    if (liste.startsWith(QLatin1Char('(')) && liste.endsWith(QLatin1Char(')')))
        liste = liste.mid(1, liste.size() - 2).trimmed();
    // An empty list or "()" adds no rank condition, so classes of every rank are returned.
    if (!liste.isEmpty()) {
        // The ranks reach the statement as bound numbers only.
        QStringList marques;
        const QStringList parts = liste.split(QLatin1Char(','));
        for (int i = 0; i < parts.size(); ++i) {
            bool ok = false;
            // Each part must be a whole number, so "1,,3" or "1,a" throws. With "(1, 3)" the
            // condition becomes `N`.`ordre` IN (:ordre0, :ordre1), with ordre0 = 1 and ordre1 = 3.
            const int ordre = parts.at(i).trimmed().toInt(&ok);
            if (!ok)
                throw TAppException(QStringLiteral("Liste des ordres de niveau invalide : ") + ordreDesNiveau);
            const QString name = QStringLiteral("ordre%1").arg(i);
            marques << QLatin1Char(':') + name;
            f.binds.insert(name, ordre);
        }
        f.conditions << QStringLiteral("`N`.`ordre` IN (") + marques.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    f.section(idSection);
    return classesLues(annee, {}, f, kOrdre);
}

TCClasse::TListe TCClasse::ListeClassesByProfTitutalire(const QString &annee, const QString &codeNiveau,
                                                        const QString &matProfTitulaire)
{
    Filtre f;
    f.niveau(codeNiveau);
    // Unlike the level, the head teacher condition is always added, even for an empty matricule.
    f.add(QStringLiteral("`C`.`prof_titulaire` = :prof_titulaire"), QStringLiteral("prof_titulaire"), matProfTitulaire);
    return classesLues(annee, {}, f, kOrdre);
}

TCClasse::TListe TCClasse::ListeClassesByEnseignant(const QString &annee, const QString &codeNiveau,
                                                    const QString &matEnseignant)
{
    const QString db = ref::yearDatabase(annee);
    Filtre f;
    f.niveau(codeNiveau);
    // Keeps classes that have at least one classe_matiere row with this teacher.
    f.add(QStringLiteral("`C`.`code` IN (SELECT `CM`.`classe` FROM `%1`.`classe_matiere` `CM` "
                         "WHERE `CM`.`enseignant` = :enseignant)")
              .arg(db),
          QStringLiteral("enseignant"), matEnseignant);
    return classesLues(annee, {}, f, kOrdre);
}

TCClasse::TListe TCClasse::ListeClassesByIdSalle(const QString &annee, const QString &codeNiveau, int idSalle)
{
    const QString db = ref::yearDatabase(annee);
    Filtre f;
    f.niveau(codeNiveau);
    // Keeps classes that have at least one classe_lecon row for this room, whatever their own
    // id_salle.
    f.add(QStringLiteral("`C`.`code` IN (SELECT `CL`.`code_classe` FROM `%1`.`classe_lecon` `CL` "
                         "WHERE `CL`.`id_salle` = :id_salle_lecon)")
              .arg(db),
          QStringLiteral("id_salle_lecon"), idSalle);
    // Here the class code breaks ties between classes of the same level rank.
    return classesLues(annee, {}, f, QStringLiteral("ORDER BY `N`.`ordre` ASC, `C`.`code` ASC"));
}

std::unique_ptr<TCClasse> TCClasse::FindByCode(const QString &code)
{
    // Always searches the session's current year; no match gives nullptr.
    const QString db = ref::yearDatabase(session().Annee);
    QSqlQuery q = dataModule().execYear(selectClasses(db, {}) + QStringLiteral("WHERE `C`.`code` = :code"),
                                        {{QStringLiteral("code"), code}});
    return q.next() ? classeOf(q) : nullptr;
}

QString TCClasse::FindCodeNiveau(const QString &code)
{
    const QVariant v = dataModule().scalarYear(QStringLiteral("SELECT C.niv FROM classe C WHERE C.code = :code"),
                                               {{QStringLiteral("code"), code}});
    // An invalid or null value, as when no class has the code, gives an empty string.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

int TCClasse::GetEffectifByClasse(const QString &code, bool enRegle)
{
    try {
        // Counts the class's students not excluded; with enRegle, only those with en_regle = '1'
        // are counted.
        QString sql = QStringLiteral("SELECT COUNT(*) AS effectif FROM eleve WHERE idclasse = :code AND exclu = '0'");
        if (enRegle)
            sql += QStringLiteral(" AND en_regle = '1' ");
        return dataModule().scalarYear(sql, {{QStringLiteral("code"), code}}).toInt();
    } catch (const TAppException &e) {
        // A failure is rethrown with a prefix added to its message.
        throw TAppException(QStringLiteral("Une erreur est survenue : \r\n") + e.message());
    }
}

QStringList TCClasse::ListeCodesByNiveauCode(const QString &annee, const QString &codeNiveau)
{
    // A blank level code lists every class code of the year.
    if (codeNiveau.trimmed().isEmpty())
        return codes(annee, {}, {});
    return codes(annee, QStringLiteral("WHERE `N`.`code` = :code_niveau"), {{QStringLiteral("code_niveau"), codeNiveau.trimmed()}});
}

QStringList TCClasse::ListeCodesBySectionID(const QString &annee, int idSection)
{
    // -1 lists every class code of the year.
    if (idSection == -1)
        return codes(annee, {}, {});
    // This text follows the ON clause of the inner join directly, so it extends that join
    // condition; for an inner join this keeps the same rows a WHERE clause would.
    return codes(annee, QStringLiteral("AND `N`.`id_section` = :id_section"), {{QStringLiteral("id_section"), idSection}});
}

QString TCClasse::GetListeClasseCodeByNiveauCode(const QString &annee, const QString &codeNiveau)
{
    // For example, codes A and B'C give 'A','B''C'; no class gives an empty string.
    return quotedList(ListeCodesByNiveauCode(annee, codeNiveau));
}

QString TCClasse::GetListeClasseCodeBySectionID(const QString &annee, int idSection)
{
    return quotedList(ListeCodesBySectionID(annee, idSection));
}
