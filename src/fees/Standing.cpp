/*
 * Decides and stores whether students are in standing (eleve.en_regle), and builds the
 * fee-situation queries that list students by what they owe. estEnRegle compares what a student
 * paid on valid receipts with what his active rows of his level's valid fees require. refresh
 * recomputes that test under a row lock and writes only the flags that changed. verrouillerEleves
 * takes student and instalment-row locks in matricule order. getRequeteSituationEleves only
 * returns SQL text and binds for the caller to run. The group functions find student groups still
 * owing on the fees a login may collect.
 */
#include "fees/Standing.h"
#include "core/SqlLists.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Money.h"
#include "core/TransactionGuard.h"
#include "fees/FeesSql.h"
#include "fees/UniteCFrais.h"
#include "students/EleveCascade.h"

#include <QSet>

namespace standing {

namespace {
// Every failure of estEnRegle is reported with this prefix through feesql::wrapFailure.
const QString EstEnReglePrefix = QStringLiteral("Une erreur est survenue : \r\n");
} // namespace

bool estEnRegle(const QString &matricule)
{
    // Stays false until both sums have been read and compared.
    bool result = false;
    feesql::wrapFailure(EstEnReglePrefix, [&] {
        const QVariantMap binds{{QStringLiteral("mat"), matricule}};
        // Owed: active rows of the fees actively attached to the level of his class.
        const double owed =
            dataModule()
                .scalarYear(QStringLiteral(
                                "SELECT COALESCE(SUM(TE.montant), 0) AS total "
                                "FROM frais F INNER JOIN frais_niveau FN ON FN.id_frais = F.id AND FN.etat = 'V' "
                                "INNER JOIN niveau N ON N.code = FN.code_niveau "
                                "INNER JOIN classe C ON C.niv = N.code "
                                "INNER JOIN eleve E ON (E.idclasse = C.code AND E.mat = :mat) "
                                "INNER JOIN tranche T ON T.id_frais = F.id "
                                "INNER JOIN tranche_eleve TE ON TE.id_tranche = T.id AND TE.mat_eleve = E.mat "
                                "AND TE.etat = 'V'"),
                            binds)
                .toDouble();
        // Paid: every line of his valid receipts, whatever became of the row since.
        const double paid =
            dataModule()
                .scalarYear(QStringLiteral("SELECT COALESCE(SUM(V.montant), 0) AS total "
                                           "FROM versement V INNER JOIN recu R ON V.numero_recu = R.numero "
                                           "INNER JOIN tranche_eleve TE ON (TE.id = V.id_tranche_eleve "
                                           "AND TE.mat_eleve = R.mat_eleve) "
                                           "INNER JOIN tranche T ON T.id = TE.id_tranche "
                                           "WHERE R.etat = 'V' AND R.mat_eleve = :mat"),
                            binds)
                .toDouble();
        // Paid at least what is owed counts as in standing. A student with no active rows owes 0
        // and is therefore in standing. Owing 50000 with 49999 paid, he is not.
        result = money::compare(paid, owed) >= 0;
    });
    return result;
}

// Trims the matricules and drops empty and duplicate entries. Returns the ones that exist, sorted;
// empty input returns at once without opening a guard.
QStringList verrouillerEleves(const QStringList &matricules)
{
    QStringList mats;
    for (const QString &m : matricules)
        if (!m.trimmed().isEmpty() && !mats.contains(m.trimmed()))
            mats << m.trimmed();
    if (mats.isEmpty())
        return {};
    // Every caller then locks the same students in the same order, so two desks locking
    // overlapping sets wait on each other instead of deadlocking.
    mats.sort();
    TTransactionGuard guard;
    QStringList existants;
    // The primary key is read in ascending order, so the rows are taken in
    // matricule order, as a group payment takes them.
    QVariantMap binds;
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT mat FROM eleve WHERE mat IN (")
                                            + sqlbind::inList(QStringLiteral("m"), mats, binds)
                                            + QStringLiteral(") ORDER BY mat FOR UPDATE"),
                                        binds);
    while (q.next())
        existants << q.value(0).toString();
    if (!existants.isEmpty()) {
        QVariantMap tb;
        // The rows are not read; the query is run only for the FOR UPDATE locks on each student's
        // instalment rows.
        dataModule().execYear(QStringLiteral("SELECT id FROM tranche_eleve WHERE mat_eleve IN (")
                                  + sqlbind::inList(QStringLiteral("m"), existants, tb)
                                  + QStringLiteral(") ORDER BY mat_eleve, id FOR UPDATE"),
                              tb);
    }
    guard.commit();
    return existants;
}

// Sets READ COMMITTED for the next transaction the session starts. It is skipped while a
// transaction is open, since a running transaction's level cannot be changed.
void lecturesValidees()
{
    if (!dataModule().InTransaction())
        dataModule().execYear(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
}

// Trims the matricules and skips empty, repeated and unknown ones. The flag is written only when
// it differs from estEnRegle, and each change is appended to changes when the caller passed a
// list.
void refresh(const QStringList &matricules, QList<TChange> *changes)
{
    TTransactionGuard guard;
    QSet<QString> seen;
    for (const QString &raw : matricules) {
        const QString mat = raw.trimmed();
        if (mat.isEmpty() || seen.contains(mat))
            continue;
        seen.insert(mat);
        // The row lock orders this against payments and other desks changing his fees.
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT en_regle FROM eleve WHERE mat = :mat FOR UPDATE"),
                                            {{QStringLiteral("mat"), mat}});
        if (!q.next())
            continue;
        // Any stored value other than "1", NULL included, reads as not in standing.
        const bool stored = q.value(0).toString() == QLatin1String("1");
        const bool now = estEnRegle(mat);
        if (stored == now)
            continue;
        dataModule().execYear(QStringLiteral("UPDATE eleve SET en_regle = :v WHERE mat = :mat"),
                              {{QStringLiteral("v"), now ? QStringLiteral("1") : QStringLiteral("0")},
                               {QStringLiteral("mat"), mat}});
        // Only the change to in standing calls addEleveToNotes; a student falling out of standing
        // is not undone there.
        if (now)
            addEleveToNotes(mat);
        if (changes)
            changes->append({mat, now});
    }
    guard.commit();
}

// TOTAL sums the standard instalment amounts of the active rows, TOTAL_A_VERSE what those rows
// still require, and TOTAL_VERSE the valid receipt lines on them. Example: TOTAL 100000 and
// TOTAL_A_VERSE 80000 mean a reduction of 20000; TOTAL_VERSE 80000 then means in standing.
TSqlText getRequeteSituationEleves(const TSituationOptions &o)
{
    // An empty fee list would leave "IN ()", which is not valid SQL.
    if (o.idsFrais.isEmpty())
        throw TAppException(QStringLiteral("Aucun frais sélectionné."));
    TSqlText out;
    const QString ids = sqlbind::inList(QStringLiteral("frais"), o.idsFrais, out.binds);
    QString sql =
        QStringLiteral(" SELECT E.mat, P.nom, P.pnom, P.tel AS Telephone, C.code AS code_classe, C.lib AS nom_classe, ")
        + QStringLiteral(" (SELECT coalesce(SUM(T.montant), 0) FROM tranche_eleve TE INNER JOIN tranche T "
                         "ON T.id=TE.id_tranche AND TE.etat='V' WHERE TE.mat_eleve = E.mat AND T.id_frais IN (")
        + ids + QStringLiteral(")) AS TOTAL,")
        + QStringLiteral(" (SELECT coalesce(SUM(TE.montant), 0) FROM tranche_eleve TE INNER JOIN tranche T "
                         "ON T.id=TE.id_tranche AND TE.etat='V' WHERE TE.mat_eleve = E.mat AND T.id_frais IN (")
        + ids + QStringLiteral(")) AS TOTAL_A_VERSE,")
        + QStringLiteral(" (SELECT coalesce(SUM(V.montant), 0) FROM versement V INNER JOIN tranche_eleve TE "
                         "ON TE.id=V.id_tranche_eleve AND TE.etat='V'"
                         " INNER JOIN tranche T ON T.id=TE.id_tranche INNER JOIN recu R ON R.numero = V.numero_recu "
                         "AND R.mat_eleve = TE.mat_eleve AND R.etat='V'"
                         " WHERE TE.mat_eleve = E.mat AND T.id_frais IN (")
        + ids + QStringLiteral(")) AS TOTAL_VERSE")
        + QStringLiteral(" FROM eleve E INNER JOIN personne P ON E.mat = P.mat INNER JOIN classe C ON C.code = E.idclasse"
                         " INNER JOIN niveau N ON N.code = C.niv INNER JOIN `section` S ON S.id = N.id_section");

    QStringList mats;
    for (const QString &m : o.matricules)
        if (!m.trimmed().isEmpty())
            mats << m.trimmed();
    // Listed matricules take precedence over the class, and the class over the level; with none of
    // the three every student is listed. The HAVING filters apply only when no matricules are
    // given.
    if (!mats.isEmpty()) {
        sql += QStringLiteral(" WHERE E.mat IN (") + sqlbind::inList(QStringLiteral("mat"), mats, out.binds)
               + QLatin1Char(')');
    } else {
        if (!o.codeClasse.trimmed().isEmpty()) {
            sql += QStringLiteral(" WHERE C.code = :code_classe");
            out.binds.insert(QStringLiteral("code_classe"), o.codeClasse.trimmed());
        } else if (!o.codeNiveau.trimmed().isEmpty()) {
            sql += QStringLiteral(" WHERE N.code = :code_niveau");
            out.binds.insert(QStringLiteral("code_niveau"), o.codeNiveau.trimmed());
        }
        // Totals are coalesced, never NULL; differences are compared to the centime.
        QStringList having;
        // When both are set, insolvent-only wins and the in-standing filter is ignored.
        if (o.insolvablesSeulement)
            having << QStringLiteral("ROUND(TOTAL_A_VERSE - TOTAL_VERSE, 2) > 0");
        else if (o.enRegleSeulement)
            having << QStringLiteral("ROUND(TOTAL_A_VERSE - TOTAL_VERSE, 2) <= 0");
        if (o.reduitsSeulement)
            having << QStringLiteral("ROUND(TOTAL - TOTAL_A_VERSE, 2) > 0");
        if (o.doiventVerserSeulement)
            having << QStringLiteral("ROUND(TOTAL_A_VERSE, 2) > 0");
        if (!having.isEmpty())
            sql += QStringLiteral(" HAVING (") + having.join(QStringLiteral(") AND (")) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY P.nom ASC, P.pnom ASC, E.mat ASC, C.lib ASC");
    out.sql = sql;
    return out;
}

// Packs the flags into TSituationOptions; doiventVerserSeulement keeps its default.
TSqlText getRequeteSituationEleves(const QString &codeClasse, const QString &codeNiveau, const QList<int> &idsFrais,
                                   const QStringList &matricules, bool insolvablesSeulement, bool enRegleSeulement,
                                   bool reduitsSeulement)
{
    TSituationOptions o;
    o.codeClasse = codeClasse;
    o.codeNiveau = codeNiveau;
    o.idsFrais = idsFrais;
    o.matricules = matricules;
    o.insolvablesSeulement = insolvablesSeulement;
    o.enRegleSeulement = enRegleSeulement;
    o.reduitsSeulement = reduitsSeulement;
    return getRequeteSituationEleves(o);
}

// Returns the ids, ascending, of the groups whose active, non-excluded members together still owe
// more than 0 at the centime, counting only fees the login may collect.
QList<int> getIrregularStudentGroupIds(const QString &login)
{
    QList<int> groups;
    feesql::wrapFailure(QStringLiteral("Une erreur est survenue :\r\n"), [&] {
        // The collection rule of every other fee list: an empty auth_frais
        // opens every fee. Only active members count: a group payment reaches
        // no one else.
        QSqlQuery q = dataModule().execYear(
            QStringLiteral("SELECT E.id_groupeeleve, "
                           "COALESCE(SUM((SELECT COALESCE(SUM(TE.montant), 0) FROM tranche_eleve TE INNER JOIN "
                           "tranche T ON T.id = TE.id_tranche AND TE.etat = 'V' WHERE TE.mat_eleve = E.mat AND ")
                + TCFrais::authorisationCondition(QStringLiteral("T.id_frais"), QStringLiteral("login_du"))
                + QStringLiteral(")), 0) AS TOTAL_A_VERSE, "
                                 "COALESCE(SUM((SELECT COALESCE(SUM(V.montant), 0) FROM versement V INNER JOIN "
                                 "tranche_eleve TE ON TE.id = V.id_tranche_eleve AND TE.etat = 'V' "
                                 "INNER JOIN tranche T ON T.id = TE.id_tranche INNER JOIN recu R ON R.numero = "
                                 "V.numero_recu AND R.mat_eleve = TE.mat_eleve AND R.etat = 'V' WHERE TE.mat_eleve = "
                                 "E.mat AND ")
                + TCFrais::authorisationCondition(QStringLiteral("T.id_frais"), QStringLiteral("login_verse"))
                + QStringLiteral(")), 0) AS TOTAL_VERSE "
                                 "FROM eleve E "
                                 "WHERE E.id_groupeeleve IS NOT NULL AND E.exclu = '0' "
                                 "GROUP BY E.id_groupeeleve "
                                 "HAVING ROUND(TOTAL_A_VERSE - TOTAL_VERSE, 2) > 0 "
                                 "ORDER BY E.id_groupeeleve"),
            {{QStringLiteral("login_du"), login}, {QStringLiteral("login_verse"), login}});
        while (q.next())
            groups << q.value(0).toInt();
    });
    return groups;
}

// Comma-separated group ids such as "3, 7"; empty text when no group owes.
QString getIrregularStudentGroups(const QString &login)
{
    QStringList ids;
    for (int id : getIrregularStudentGroupIds(login))
        ids << QString::number(id);
    return ids.join(QStringLiteral(", "));
}

} // namespace standing
