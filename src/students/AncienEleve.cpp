/*
 * Brings students of an earlier school year into the current year. A TConnexionAnterieure checks a
 * year code, probes the server, and registers a named connection to that year's database; the
 * chooser functions and charger read sections, levels, classes and candidate students through it.
 * charger lists the earlier year's students who are not yet in the current year's eleve table,
 * with their last decision when the decision table has the needed columns. ajouterAnciensEleves
 * reads the chosen students and their photos from the earlier year, then in one transaction on the
 * current year locks the class and the matching rows, inserts each student not set aside, logs
 * him, recounts the class and runs the enrolment hooks before committing. The connection object
 * must outlive every read made through it, since its destructor removes the named connection.
 */
#include "students/AncienEleve.h"

#include "core/ServerList.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "students/Effectif.h"
#include "students/EleveCascade.h"
#include "students/EleveRules.h"
#include "students/EnrolmentHooks.h"

#include <QAtomicInt>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace ancien {

namespace {

// Gives each connection a distinct name: fetchAndAddRelaxed returns the old value, so the first
// object gets ANCIENNE_ANNEE_0, the next ANCIENNE_ANNEE_1, even when built on different threads.
QAtomicInt g_connexions;

// The statements of this screen read the earlier year through its own
// connection; a failure carries the driver's text.
QSqlQuery lire(const TConnexionAnterieure &c, const QString &sql, const QVariantMap &binds = {})
{
    // c.db() reopens a closed connection or throws TAppException, so every read made through lire
    // can throw.
    return TALDataModule::exec(c.db(), sql, binds);
}

// The rows of a chooser: value first, text second.
TChoix lignesDeChoix(QSqlQuery q)
{
    // Column 0 keeps its QVariant type, so ids and codes reach the chooser unchanged. A query with
    // no rows gives an empty list.
    TChoix out;
    while (q.next())
        out.append({q.value(0), q.value(1).toString()});
    return out;
}

// Only registers and configures the connection under the given name with the session's account; it
// does not open it, and sets no host or port. ouvrirSurServeur does the opening, with a 5-second
// connect timeout per attempt.
QSqlDatabase ouvrir(const QString &name, const QString &base)
{
    const TSession &s = session();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setDatabaseName(base);
    db.setUserName(s.Utilisateur);
    db.setPassword(s.MotDePasse);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    return db;
}

// The configured server may list several (a cluster's nodes): the first that answers.
bool ouvrirSurServeur(QSqlDatabase &db)
{
    const TSession &s = session();
    bool ok = false;
    // The session's port is used only when it parses to 1..65535: " 3307 " becomes "3307", while
    // "0" or "abc" become an empty string.
    const int port = s.Port.trimmed().toInt(&ok);
    // A TAppException from openConfigured becomes false, so each caller raises the refusal text
    // that fits its own case.
    try {
        return servers::openConfigured(db, s.Serveur, ok && port > 0 && port <= 65535 ? QString::number(port) : QString());
    } catch (const TAppException &) {
        return false;
    }
}

// The earlier year's decisions, one row per student at most. The table is the
// grade-keeping application's: its rows may carry no id to date them (then the
// best average stands), or the table may be missing (then no decision).
QString jointureDecision(const TConnexionAnterieure &c)
{
    // Lowercased column names make the checks below ignore case. When the table is missing, no
    // rows come back and the set stays empty.
    QSqlQuery q = lire(c,
                       QStringLiteral("SELECT LOWER(COLUMN_NAME) FROM information_schema.COLUMNS "
                                      "WHERE TABLE_SCHEMA = :base AND TABLE_NAME = 'decision'"),
                       {{QStringLiteral("base"), c.base()}});
    QSet<QString> colonnes;
    while (q.next())
        colonnes.insert(q.value(0).toString());
    // If any of mat, moyenne or decision is absent (the missing-table case included), an empty
    // derived table is joined instead. Every student then gets NULL for D.moyenne and D.decision,
    // and charger's SELECT list stays valid.
    for (const char *requise : {"mat", "moyenne", "decision"})
        if (!colonnes.contains(QLatin1String(requise)))
            return QStringLiteral("LEFT JOIN (SELECT NULL AS mat, NULL AS moyenne, NULL AS decision FROM DUAL WHERE 1 = 0) D "
                                  "ON D.mat = E.mat ");
    // With an id column, the newest row per student wins (highest id). Without one, the highest
    // average wins, and ties go to the decision text that sorts last.
    const QString ordre = colonnes.contains(QStringLiteral("id")) ? QStringLiteral("D2.id DESC")
                                                                  : QStringLiteral("D2.moyenne DESC, D2.decision DESC");
    // ROW_NUMBER numbers each student's rows in that order, and rang = 1 keeps one, so a student
    // with three decision rows still yields a single line. The text ends with a space so that
    // charger can append WHERE directly.
    return QStringLiteral("LEFT JOIN (SELECT D2.mat, D2.moyenne, D2.decision, ROW_NUMBER() OVER (PARTITION BY D2.mat "
                          "ORDER BY ")
           + ordre + QStringLiteral(") AS rang FROM decision D2) D ON D.mat = E.mat AND D.rang = 1 ");
}

// One student's data in the earlier year, copied into the current year's rows. ordre stays -1 when
// his class or level was not found, which marks the rank as unknown.
struct TAncien {
    QString nom, prenom, nat, tel, adr, typ;
    QVariant matNational, sexe, pere, mere, tuteur, dnais, lnais;
    int ordre = -1;
};

} // namespace

// Every year code except the session's, newest first. The list is empty when the current year is
// the only one.
QStringList anneesAnterieures()
{
    QSqlQuery q = dataModule().execGlobal(
        QStringLiteral("SELECT code, active FROM annee_scolaire WHERE code != :code ORDER BY code desc"),
        {{QStringLiteral("code"), session().Annee}});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString aucuneAnneeText()
{
    return QStringLiteral("Aucune ancienne année scolaire.\r\nVous êtes à votre première année avec le projet VELTOR");
}

QString serveurInjoignableText()
{
    return QStringLiteral("Impossible de se connecter au serveur de base de données.\r\n"
                          "Veuillez vérifier les paramètres de connexion.");
}

QString anneeInjoignableText(const QString &code)
{
    return QStringLiteral("Impossible de se connecter au serveur de base de données pouir l'année scolaire ") + code
           + QStringLiteral(".") + QStringLiteral("\r\n") + QStringLiteral("Veuillez vérifier les paramètres de connexion.");
}

// The code is trimmed and validated before it becomes a database name. Invalid codes, an
// unreachable server and an unreachable year all throw TRefusal, so no half-built object exists.
TConnexionAnterieure::TConnexionAnterieure(const QString &code) : m_code(code.trimmed())
{
    if (!isValidSchoolYearCode(m_code))
        throw TRefusal(anneeInjoignableText(m_code));
    m_base = checkedYearDatabaseName(m_code);
    const TSession &s = session();
    // A second probe on the main database tells the two failures apart: if it succeeds, only that
    // year's database is at fault.
    if (!testDatabaseConnection(m_base, s.Utilisateur, s.MotDePasse, s.Port, s.Serveur)) {
        // Which one failed: the server (or the account), or that year's database.
        const bool serveur = testDatabaseConnection(s.BaseDeDonneesAL, s.Utilisateur, s.MotDePasse, s.Port, s.Serveur);
        throw TRefusal(serveur ? anneeInjoignableText(m_code) : serveurInjoignableText());
    }
    m_name = QStringLiteral("ANCIENNE_ANNEE_%1").arg(g_connexions.fetchAndAddRelaxed(1));
    QSqlDatabase db = ouvrir(m_name, m_base);
    // The local handle is released before removeDatabase, because Qt treats a connection as still
    // in use while a QSqlDatabase copy of it exists.
    if (!ouvrirSurServeur(db)) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw TRefusal(anneeInjoignableText(m_code));
    }
}

TConnexionAnterieure::~TConnexionAnterieure()
{
    {
        // The inner scope destroys this copy before removeDatabase runs, for the same reason as in
        // the constructor.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase TConnexionAnterieure::db() const
{
    // Passing false fetches the handle without opening it. A connection that is not open is
    // reopened on the configured servers, and failure throws TAppException rather than TRefusal.
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen() && !ouvrirSurServeur(db))
        throw TAppException(anneeInjoignableText(m_code));
    return db;
}

TChoix sections(const TConnexionAnterieure &c)
{
    // Sections are sorted by label for the chooser.
    return lignesDeChoix(lire(c, QStringLiteral("SELECT id, libelle FROM section ORDER BY libelle")));
}

// A null section gives every level, ordered by section and then by the level's rank.
TChoix niveaux(const TConnexionAnterieure &c, const QVariant &idSection)
{
    QVariantMap b;
    QString sql = QStringLiteral("SELECT code, nom FROM niveau");
    if (!idSection.isNull()) {
        sql += QStringLiteral(" WHERE id_section = :section");
        b.insert(QStringLiteral("section"), idSection);
    }
    return lignesDeChoix(lire(c, sql + QStringLiteral(" ORDER BY id_section, ordre"), b));
}

// An empty level code gives every class.
TChoix classes(const TConnexionAnterieure &c, const QString &codeNiveau)
{
    QVariantMap b;
    QString sql = QStringLiteral("SELECT code, lib FROM classe");
    if (!codeNiveau.isEmpty()) {
        sql += QStringLiteral(" WHERE niv = :niveau");
        b.insert(QStringLiteral("niveau"), codeNiveau);
    }
    return lignesDeChoix(lire(c, sql + QStringLiteral(" ORDER BY code"), b));
}

// Sixteen headers, in the order of the columns charger selects; the rows carry no names of their
// own, so both must change together.
QStringList entetes()
{
    return {QStringLiteral("Matricule"), QStringLiteral("Matricule national"), QStringLiteral("Noms et prénoms"),
            QStringLiteral("Nom"),       QStringLiteral("Prénom"),             QStringLiteral("Né(e) le"),
            QStringLiteral("A"),         QStringLiteral("Sexe"),               QStringLiteral("Classe"),
            QStringLiteral("Niveau"),    QStringLiteral("Ordre"),              QStringLiteral("Père"),
            QStringLiteral("Mère"),      QStringLiteral("Tuteur"),             QStringLiteral("Moyenne"),
            QStringLiteral("Décision")};
}

// The first five labels match, in order, the five tests in charger's table; the sixth is the
// choice for no decision filter.
QStringList decisionLibelles()
{
    return {QStringLiteral("Promu(e)"),  QStringLiteral("Redouble"),          QStringLiteral("Redouble si échec"),
            QStringLiteral("Exclue(e)"), QStringLiteral("Exclu(e) si échec"), QStringLiteral("Aucune décision")};
}

// The only comparison operators charger will paste into SQL text; any other value is replaced
// there.
QStringList operateurs()
{
    return {QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
}

QList<QVariantList> charger(const TConnexionAnterieure &c, const TFiltre &f)
{
    // The current year's name is checked: it reaches the text as an identifier only.
    const QString courante = checkedYearDatabaseName(session().Annee);
    QVariantMap b;
    // NOT EXISTS drops students whose matricule is already in the current year's eleve table. The
    // inner joins drop students whose class, level or section is missing. A NULL first name
    // becomes '', so nomp is the bare surname instead of NULL.
    QString sql = QStringLiteral(
        "SELECT E.mat, E.mat_nationnal, TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom))) AS nomp, P.nom, P.pnom, "
        "E.dnais, E.lnais, E.sexe, E.idclasse AS classe, C.niv AS niveau, N.ordre, E.pere, E.mere, E.tuteur, "
        "D.moyenne, D.decision "
        "FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
        "INNER JOIN classe C ON C.code = E.idclasse "
        "INNER JOIN niveau N ON N.code = C.niv "
        "INNER JOIN section S ON S.id = N.id_section ")
                  + jointureDecision(c) + QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM `") + courante
                  + QStringLiteral("`.eleve EE WHERE EE.mat = E.mat)");
    // Each filter is ANDed on and bound as a parameter; null or empty filters add nothing.
    if (!f.idSection.isNull()) {
        sql += QStringLiteral(" AND S.id = :idSection");
        b.insert(QStringLiteral("idSection"), f.idSection);
    }
    if (!f.codeNiveau.isEmpty()) {
        sql += QStringLiteral(" AND N.code = :CodeNiveau");
        b.insert(QStringLiteral("CodeNiveau"), f.codeNiveau);
    }
    if (!f.codeClasse.isEmpty()) {
        sql += QStringLiteral(" AND C.code = :CodeClasse");
        b.insert(QStringLiteral("CodeClasse"), f.codeClasse);
    }
    // The search text is trimmed, cut to 40 characters and uppercased to match the UPPER(...)
    // side. For example, "  dup " becomes "DUP", matched as a prefix of the matricule or anywhere
    // in the full name, through patterns built by the sqltext helpers with the LikeEscape clause
    // after each LIKE.
    const QString texte = f.texte.trimmed().left(40).toUpper();
    if (!texte.isEmpty()) {
        if (f.parMatricule) {
            sql += QStringLiteral(" AND UPPER(E.mat) LIKE :texte") + sqltext::LikeEscape;
            b.insert(QStringLiteral("texte"), sqltext::likePrefix(texte));
        } else {
            sql += QStringLiteral(" AND UPPER(TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom)))) LIKE :texte")
                   + sqltext::LikeEscape;
            b.insert(QStringLiteral("texte"), sqltext::likeContains(texte));
        }
    }
    // With a decision filter, an unknown operator falls back to ">=" (for example "<>" becomes
    // ">="). A NULL average, meaning no decision, never satisfies the comparison.
    if (f.decision != Decision::Aucune) {
        const QString op = operateurs().contains(f.operateur) ? f.operateur : QStringLiteral(">=");
        sql += QStringLiteral(" AND D.moyenne ") + op + QStringLiteral(" :Moyenne");
        b.insert(QStringLiteral("Moyenne"), f.moyenne);
        static const char *const tests[] = {
            " AND D.decision LIKE '%Promu%' AND D.decision NOT LIKE '%Exclu%' ",
            " AND D.decision LIKE '%Redouble%' AND D.decision NOT LIKE '%échec%' ",
            " AND D.decision LIKE '%Redouble%' AND D.decision LIKE '%échec%' ",
            " AND D.decision LIKE '%Exclu%' AND D.decision NOT LIKE '%échec%' ",
            " AND D.decision LIKE '%Exclu%' AND D.decision LIKE '%échec%' ",
        };
        // int(f.decision) selects the pattern. For example, "Redouble si échec" needs both
        // "Redouble" and "échec" in the text, so any value other than Aucune must map to 0..4.
        sql += QString::fromUtf8(tests[int(f.decision)]);
    }
    // The matricule breaks ties between identical names, so the order stays fixed between loads.
    QSqlQuery q = lire(c, sql + QStringLiteral(" ORDER BY nomp ASC, E.mat ASC"), b);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        // Each row holds exactly NbColonnes values, read by position.
        for (int i = 0; i < NbColonnes; ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

// Ranks below zero (unknown) are skipped. For example, new rank 3 against old ranks {4, 1, -1}: 3
// < 4 raises the lower-level question, and |3-1| = 2 raises the gap question. Old ranks {3} raise
// neither. Each question appears at most once.
QStringList questionsNiveaux(int ordreNouveau, const QList<int> &ordresAnciens)
{
    bool inferieur = false, ecart = false;
    for (int o : ordresAnciens) {
        if (o < 0)
            continue;
        inferieur = inferieur || ordreNouveau < o;
        ecart = ecart || qAbs(ordreNouveau - o) >= 2;
    }
    QStringList out;
    if (inferieur)
        out << QStringLiteral("Vous avez sélectionné un classe qui est d'un niveau inférieure à celui de l'ancienne "
                              "classe.\r\nVoulez-vous continuer?");
    if (ecart)
        out << QStringLiteral("L'ancienne classe et la nouvelle classe se trouvent à des niveaux d'études  qui ne se "
                              "suivent pas.\r\nVoulez-vous continuer?");
    return out;
}

// Returns -1 when the class does not exist in the current year, which is the same unknown-rank
// mark that questionsNiveaux skips.
int ordreNiveauClasse(const QString &codeClasse)
{
    const QVariant v = dataModule().scalarYear(
        QStringLiteral("SELECT N.ordre FROM classe C INNER JOIN niveau N ON N.code = C.niv WHERE C.code = :code"),
        {{QStringLiteral("code"), codeClasse}});
    return v.isValid() ? v.toInt() : -1;
}

// One line per set-aside student, giving the reason only, joined with CRLF; empty when none was
// set aside.
QString TResultatAjout::ecartesText() const
{
    QStringList lines;
    for (const auto &e : ecartes)
        lines << e.second;
    return lines.join(QStringLiteral("\r\n"));
}

TResultatAjout ajouterAnciensEleves(const TConnexionAnterieure &c, const QStringList &matricules,
                                    const QString &codeClasse)
{
    // The right is checked before any read, so a refusal leaves both years untouched.
    requireWriteRight(QStringLiteral("AJOUT_ANCIEN_ELEVE"));
    // Trimmed and de-duplicated in first-seen order: {" A1", "A1 ", ""} becomes {"A1"}.
    QStringList mats;
    for (const QString &m : matricules)
        if (!m.trimmed().isEmpty() && !mats.contains(m.trimmed()))
            mats << m.trimmed();
    if (mats.isEmpty())
        throw TRefusal(QStringLiteral("Vous devez sélectionner au moins un élève."));
    if (codeClasse.trimmed().isEmpty())
        throw TRefusal(mats.size() == 1
                           ? QStringLiteral("Vous devez sélectionner la nouvelle classe pour l'élève sélectionné.")
                           : QStringLiteral("Vous devez sélectionner la nouvelle classe pour les élèves sélectionnés."));

    // What the earlier year holds for them (read before the writing transaction:
    // an archived year does not change under us).
    QHash<QString, TAncien> anciens;
    QHash<QString, QByteArray> photos;
    {
        // LEFT JOINs keep a student whose class or level has vanished, with ordre -1. Matricules
        // not found here are set aside later, not refused.
        QVariantMap b;
        QSqlQuery q = lire(c,
                           QStringLiteral("SELECT E.mat, P.nom, P.pnom, P.nat, P.tel, P.adr, P.typ, E.mat_nationnal, "
                                          "E.sexe, E.pere, E.mere, E.tuteur, E.dnais, E.lnais, N.ordre "
                                          "FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
                                          "LEFT JOIN classe C ON C.code = E.idclasse "
                                          "LEFT JOIN niveau N ON N.code = C.niv WHERE E.mat IN (")
                               + sqlbind::inList(QStringLiteral("m"), mats, b) + QLatin1Char(')'),
                           b);
        while (q.next()) {
            TAncien a;
            a.nom = q.value(1).toString();
            a.prenom = q.value(2).toString();
            a.nat = q.value(3).toString();
            a.tel = q.value(4).toString();
            a.adr = q.value(5).toString();
            a.typ = q.value(6).toString();
            // Stored trimmed, as the registration screens store it.
            a.matNational = q.value(7).isNull() ? q.value(7) : QVariant(q.value(7).toString().trimmed());
            a.sexe = q.value(8);
            a.pere = q.value(9);
            a.mere = q.value(10);
            a.tuteur = q.value(11);
            a.dnais = q.value(12);
            a.lnais = q.value(13);
            a.ordre = q.value(14).isNull() ? -1 : q.value(14).toInt();
            anciens.insert(q.value(0).toString(), a);
        }
        // A separate bind map is used because inList adds its own parameters to the map it is
        // given. Only non-null photos are taken.
        QVariantMap pb;
        QSqlQuery p = lire(c, QStringLiteral("SELECT matricule, photo FROM photos WHERE photo IS NOT NULL AND matricule IN (")
                                  + sqlbind::inList(QStringLiteral("m"), mats, pb) + QLatin1Char(')'),
                           pb);
        while (p.next())
            photos.insert(p.value(0).toString(), p.value(1).toByteArray());
    }

    TResultatAjout result;
    TALDataModule &dm = dataModule();
    // Every write below runs under this guard; commit is reached only after all students are
    // handled and the hooks have run.
    TTransactionGuard guard;
    // The class must still exist; its rank decides the repeating flag.
    QSqlQuery cl = dm.execYear(QStringLiteral("SELECT N.ordre FROM classe C INNER JOIN niveau N ON N.code = C.niv "
                                              "WHERE C.code = :code FOR UPDATE"),
                               {{QStringLiteral("code"), codeClasse}});
    if (!cl.next())
        throw TRefusal(QStringLiteral("La classe ") + codeClasse + QStringLiteral(" n'existe pas."));
    const int ordreNouveau = cl.value(0).toInt();

    // Matricules already used this year, under lock: another desk adding the
    // same student waits for this transaction and then finds him here.
    QSet<QString> personnes, eleves, photosPresentes;
    {
        QVariantMap b;
        const QString liste = sqlbind::inList(QStringLiteral("m"), mats, b);
        // The same list and bind map serve all three statements, because the matricules are
        // identical.
        QSqlQuery q = dm.execYear(QStringLiteral("SELECT mat FROM personne WHERE mat IN (") + liste
                                      + QStringLiteral(") FOR UPDATE"),
                                  b);
        while (q.next())
            personnes.insert(q.value(0).toString());
        q = dm.execYear(QStringLiteral("SELECT mat FROM eleve WHERE mat IN (") + liste + QStringLiteral(") FOR UPDATE"), b);
        while (q.next())
            eleves.insert(q.value(0).toString());
        q = dm.execYear(QStringLiteral("SELECT matricule FROM photos WHERE matricule IN (") + liste
                            + QStringLiteral(") FOR UPDATE"),
                        b);
        while (q.next())
            photosPresentes.insert(q.value(0).toString());
    }

    // Checks run in this order, and the first that fails sets the student aside with its reason
    // while the rest of the batch carries on: absent from the earlier year, already a student,
    // matricule held by another person, national matricule in use, photo present.
    for (const QString &mat : mats) {
        if (!anciens.contains(mat)) {
            result.ecartes.append({mat, QStringLiteral("L'élève ") + mat + QStringLiteral(" n'existe pas dans l'année ")
                                            + c.code() + QStringLiteral(".")});
            continue;
        }
        const TAncien &a = anciens.value(mat);
        const QString nom = (a.nom + QLatin1Char(' ') + a.prenom).trimmed();
        if (eleves.contains(mat)) {
            result.ecartes.append({mat, QStringLiteral("L'élève ") + mat + QStringLiteral(" - ") + nom
                                            + QStringLiteral(" est déjà inscrit cette année.")});
            continue;
        }
        if (personnes.contains(mat)) {
            result.ecartes.append({mat, QStringLiteral("L'élève ") + mat + QStringLiteral(" - ") + nom
                                            + QStringLiteral(" n'a pas été ajouté : le matricule ") + mat
                                            + QStringLiteral(" est déjà attribué à une autre personne cette année.")});
            continue;
        }
        // The national matricule is checked against the current year, so two earlier students
        // cannot bring the same number in.
        if (matriculeNationnalAlreadyUsed(mat, a.matNational.toString(), true)) {
            result.ecartes.append({mat, QStringLiteral("L'élève ") + mat + QStringLiteral(" - ") + nom
                                            + QStringLiteral(" n'a pas été ajouté : son matricule nationnal ")
                                            + a.matNational.toString().trimmed()
                                            + QStringLiteral(" est déjà attribué à un autre élève.")});
            continue;
        }
        if (photosPresentes.contains(mat)) {
            result.ecartes.append({mat, QStringLiteral("L'élève ") + mat + QStringLiteral(" - ") + nom
                                            + QStringLiteral(" n'a pas été ajouté : une photo porte déjà le matricule ")
                                            + mat + QStringLiteral(" cette année.")});
            continue;
        }
        dm.execYear(QStringLiteral("INSERT INTO personne (mat, nom, pnom, nat, tel, adr, typ) "
                                   "VALUES (:mat, :nom, :pnom, :nat, :tel, :adr, :typ)"),
                    {{QStringLiteral("mat"), mat},
                     {QStringLiteral("nom"), a.nom},
                     {QStringLiteral("pnom"), a.prenom},
                     {QStringLiteral("nat"), a.nat},
                     {QStringLiteral("tel"), a.tel},
                     {QStringLiteral("adr"), a.adr},
                     {QStringLiteral("typ"), a.typ}});
        if (photos.contains(mat))
            dm.execYear(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES (:mat, :photo)"),
                        {{QStringLiteral("mat"), mat}, {QStringLiteral("photo"), photos.value(mat)}});
        // The student repeats only when his earlier rank is known and equal to the new class's
        // rank: 4 to 4 gives "1", 4 to 5 gives "0", and an unknown -1 gives "0". He starts the
        // year not in order with nothing paid.
        const bool redoublant = a.ordre >= 0 && a.ordre == ordreNouveau;
        dm.execYear(QStringLiteral("INSERT INTO eleve (mat, mat_nationnal, sexe, pere, mere, tuteur, dnais, lnais, idclasse, "
                                   "enregistre_par, redoublant, en_regle, montant_verse) VALUES (:mat, :mat_nationnal, "
                                   ":sexe, :pere, :mere, :tuteur, :dnais, :lnais, :idclasse, :enregistre_par, "
                                   ":redoublant, :en_regle, :montant_verse)"),
                    {{QStringLiteral("mat"), mat},
                     {QStringLiteral("mat_nationnal"), a.matNational},
                     {QStringLiteral("sexe"), a.sexe},
                     {QStringLiteral("pere"), a.pere},
                     {QStringLiteral("mere"), a.mere},
                     {QStringLiteral("tuteur"), a.tuteur},
                     {QStringLiteral("dnais"), a.dnais},
                     {QStringLiteral("lnais"), a.lnais},
                     {QStringLiteral("idclasse"), codeClasse},
                     {QStringLiteral("enregistre_par"), session().Login},
                     {QStringLiteral("redoublant"), redoublant ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("en_regle"), QStringLiteral("0")},
                     {QStringLiteral("montant_verse"), 0.0}});
        // One journal entry per added student, naming him and his new class.
        UpdateJournal(session().Login,
                      QStringLiteral("Ajout de l'élève (Ancien Elève) : ") + mat + QStringLiteral(" - ") + a.nom
                          + QStringLiteral(" ") + a.prenom + QStringLiteral("\r\n") + QStringLiteral(" en classe de ")
                          + codeClasse,
                      journal::DomaineEleves, journal::OperationAjout);
        result.ajoutes << mat;
    }
    // The class is recounted once per call, and only when someone was added; the hooks then run
    // per student inside the same transaction.
    if (!result.ajoutes.isEmpty()) {
        effectif::recount(codeClasse);
        for (const QString &mat : result.ajoutes) {
            enrolment::studentPlaced(mat, codeClasse);
            addEleveToNotes(mat);
        }
    }
    // Commits even when every student was set aside; the caller reads ajoutes and ecartes from the
    // result.
    guard.commit();
    return result;
}

} // namespace ancien
