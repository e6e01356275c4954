/*
 * Writes receipts and their detail rows in the year database and answers the payment screens'
 * questions about totals and balances. Receipt numbers come from a counter row locked with FOR
 * UPDATE until the transaction ends, compared with the highest counter already stored in recu.
 * saveRecu opens its own transaction guard and commits only after both the receipt insert and the
 * counter update. saveRecuFrais and saveVersements insert all their rows in one statement each and
 * open no transaction of their own. The totals sum versement rows of receipts in state 'V',
 * optionally narrowed to a list of fee ids.
 */
#include "payments/UnitRecu.h"
#include "core/SqlLists.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Formats.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "fees/UniteCFrais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

namespace {


// ":f0, :f1, …" for the ids, their values added to binds.
double sumOf(const QString &sql, const QVariantMap &binds)
{
    // A null result counts as 0, so callers always get a number.
    const QVariant v = dataModule().scalarYear(sql, binds);
    return v.isNull() ? 0.0 : v.toDouble();
}

// "12500", "12500,5": the plain conversion of the workstation (no grouping).
QString nombreSimple(double v)
{
    // The work is done in whole centimes to avoid binary noise. Example: 12500.5 is 1250050
    // centimes, giving "12500" and the two decimals "50", cut to "5", so "12500,5". 12500.05 keeps
    // "05".
    const qint64 c = money::toCentimes(v);
    const qint64 a = c < 0 ? -c : c;
    QString s = QString::number(a / 100);
    if (a % 100 != 0) {
        QString dec = QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
        if (dec.endsWith(QLatin1Char('0')))
            dec.chop(1);
        s += QLatin1Char(',') + dec;
    }
    // The sign is put back in front of the formatted magnitude.
    return c < 0 ? QLatin1Char('-') + s : s;
}

// The highest counter ever issued in this year is kept in its own row: a
// receipt deleted with its student must not give its number back. Locking that
// row makes desks numbering receipts take turns without touching any receipt.
const QString kLockCounter = QStringLiteral("SELECT dernier FROM compteur_recu WHERE id = 1 FOR UPDATE");
// Receipts written by other means (older versions, imports) count too. A plain
// read locks no receipt; a number it missed fails on the key and the next one
// is taken.
const QString kLastNumber = QStringLiteral("SELECT MAX(compteur) FROM recu");

} // namespace

QString formatReceiptNumber(qint64 counter, const QString &annee)
{
    // The counter is zero-padded to 5 digits, and longer counters are not cut: 42 gives "00042/"
    // followed by the characters at positions 7 and 8 of annee. A shorter annee gives fewer
    // characters, or none.
    return QStringLiteral("%1").arg(counter, 5, 10, QLatin1Char('0')) + QLatin1Char('/') + annee.mid(7, 2);
}

qint64 receiptCounter(const QString &numero)
{
    bool ok = false;
    // Only the part before the first '/' is parsed, trimmed: "00042/…" gives 42. Text that is not
    // a number gives 0.
    const qint64 n = numero.section(QLatin1Char('/'), 0, 0).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

namespace {
// The counter row, locked for the rest of the transaction (created when a
// database lacks it).
qint64 compteurVerrouille()
{
    // FOR UPDATE keeps this row locked until the surrounding transaction ends, so a second desk
    // asking for a number waits here.
    QSqlQuery q = dataModule().execYear(kLockCounter);
    if (!q.next()) {
        // INSERT IGNORE lets two desks that both find the row missing create it without one of
        // them failing on the key. The row is then locked again.
        dataModule().execYear(QStringLiteral("INSERT IGNORE INTO compteur_recu (id, dernier) VALUES (1, 0)"));
        q = dataModule().execYear(kLockCounter);
        if (!q.next())
            throw TAppException(QStringLiteral("Le compteur des reçus est introuvable."));
    }
    const qint64 dernier = q.value(0).toLongLong();
    // The result is the last counter issued, whichever is higher of the row and the stored
    // receipts. MAX on an empty table is null, read as 0. Callers add 1 themselves.
    return qMax(dernier, dataModule().scalarYear(kLastNumber).toLongLong());
}

// The counter is read and locked but not advanced here. saveRecu computes its own number, so this
// is only the number the next receipt would get at this moment.
QString prochainNumero() { return formatReceiptNumber(compteurVerrouille() + 1, session().Annee); }
} // namespace

QString nextReceiptNumber()
{
    // The two rethrown types are caught before TAppException so that, if they derive from it, they
    // are passed on untouched instead of rewrapped.
    try {
        return prochainNumero();
    } catch (const TTransactionAborted &) {
        throw; // complete French text; the retry recognises its type
    } catch (const TUncertainOutcome &) {
        throw; // never after "Opération annulée"
    } catch (const TAppException &e) {
        throw TAppException(operationErrorText(e.message()));
    }
}

QString saveRecu(const QString &matricule, const QString &login, double montant, double dejaVerse, double reduction,
                 double netAPayer)
{
    // Failures go up as they are, with no lead of their own: the payment that
    // writes the receipt already leads its message with "Une erreur est survenue".
    TTransactionGuard guard;
    // The server time is taken once, so that date, heure and horodatage of the receipt all
    // describe the same moment.
    const QDateTime now = getServerDateTime();
    // The balance is what remains after the earlier payments, this payment and the reduction.
    // Example: 100000 - 40000 - 25000 - 5000 = 30000.
    const double solde = money::sub(money::sub(money::sub(netAPayer, dejaVerse), montant), reduction);
    QVariantMap binds{{QStringLiteral("NET_A_PAYER"), money::round(netAPayer)},
                      {QStringLiteral("MONTANT_DU_VERSEMENT"), money::round(montant)},
                      {QStringLiteral("MONTANT_DEJA_VERSE"), money::round(dejaVerse)},
                      {QStringLiteral("SOLDE"), solde},
                      {QStringLiteral("MAT_ELEVE"), matricule},
                      {QStringLiteral("DATE"), fmt::sqlDate(now.date())},
                      {QStringLiteral("HEURE"), fmt::sqlTime(now.time())},
                      {QStringLiteral("HORODATAGE"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                      {QStringLiteral("LOGIN_UTILISATEUR"), login},
                      {QStringLiteral("REDUCTION"), money::round(reduction)}};
    const QString sql = QStringLiteral(
        "INSERT INTO recu (numero, net_a_payer, montant_du_versement, montant_deja_verse, solde, mat_eleve, date, "
        "heure, horodatage, login_utilisateur, reduction) VALUES (:NUMERO, :NET_A_PAYER, :MONTANT_DU_VERSEMENT, "
        ":MONTANT_DEJA_VERSE, :SOLDE, :MAT_ELEVE, :DATE, :HEURE, :HORODATAGE, :LOGIN_UTILISATEUR, :REDUCTION)");
    // A number already present (written outside the counter) fails on the
    // key: the next one is tried.
    qint64 compteur = compteurVerrouille();
    for (int attempt = 0;; ++attempt) {
        const QString numero = formatReceiptNumber(++compteur, session().Annee);
        binds.insert(QStringLiteral("NUMERO"), numero);
        // Each attempt prepares a fresh query, and every bind, including the new NUMERO, is
        // applied again.
        QSqlQuery q(dataModule().yearConnection());
        bool ok = q.prepare(sql);
        if (ok) {
            for (auto it = binds.cbegin(); it != binds.cend(); ++it)
                q.bindValue(QLatin1Char(':') + it.key(), it.value());
            ok = q.exec();
        }
        // The counter row is set to the number actually used before the commit, so the receipt and
        // its number become visible together and later receipts start above it.
        if (ok) {
            dataModule().execYear(QStringLiteral("UPDATE compteur_recu SET dernier = :dernier WHERE id = 1"),
                          {{QStringLiteral("dernier"), compteur}});
            guard.commit();
            return numero;
        }
        const QSqlError err = q.lastError();
        // 1062 is MySQL's duplicate-key error. A duplicate key moves on to the next counter, up to
        // attempt 50. Any other error, or a duplicate on attempt 50, goes to failYear.
        if (err.nativeErrorCode() != QLatin1String("1062") || attempt >= 50)
            dataModule().failYear(err); // deadlocks and lock waits in French, the transaction marked ended
    }
}

void updateReferenceBanqueInRecu(const QString &numeroRecu, const QString &reference, int idBanque)
{
    // A blank reference (whitespace only), a bank id of 0 or less, or a blank receipt number is
    // refused before any write. A number that matches no receipt updates no row and raises nothing
    // here.
    if (reference.trimmed().isEmpty() || idBanque <= 0 || numeroRecu.trimmed().isEmpty())
        throw TAppException(
            QStringLiteral("Une erreur est survenue :Banque ou numéro de référence ou numéro de reçu non défini"));
    dataModule().execYear(QStringLiteral("UPDATE recu SET numero_quitancier = :ref, id_banque = :banque WHERE numero = :numero"),
                  {{QStringLiteral("ref"), reference},
                   {QStringLiteral("banque"), idBanque},
                   {QStringLiteral("numero"), numeroRecu}});
}

void saveRecuFrais(const QString &numeroRecu, const QString &matricule, const QList<TCRecu_Frais> &lignes)
{
    Q_UNUSED(matricule);
    // An empty list writes nothing, so the multi-row INSERT is never built without rows.
    if (lignes.isEmpty())
        return;
    QVariantMap binds;
    QStringList rows;
    for (int i = 0; i < lignes.size(); ++i) {
        const TCRecu_Frais &l = lignes.at(i);
        const QString k = QString::number(i);
        // Each line gets placeholders suffixed with its index. Two lines give "(:n0, :f0, :r0,
        // :d0, :v0, :s0), (:n1, …)", all inserted in one statement.
        rows << QStringLiteral("(:n%1, :f%1, :r%1, :d%1, :v%1, :s%1)").arg(k);
        // A line with no receipt number of its own takes the number passed in.
        binds.insert(QStringLiteral("n") + k, l.GetNumero_Recu().isEmpty() ? numeroRecu : l.GetNumero_Recu());
        binds.insert(QStringLiteral("f") + k, l.GetId_Frais_Niveau());
        binds.insert(QStringLiteral("r") + k, money::round(l.GetReduction()));
        binds.insert(QStringLiteral("d") + k, money::round(l.GetMontant_Deja_Verse()));
        binds.insert(QStringLiteral("v") + k, money::round(l.GetMontant_Du_Versement()));
        binds.insert(QStringLiteral("s") + k, money::round(l.GetSolde()));
    }
    dataModule().execYear(QStringLiteral("INSERT INTO recu_frais (numero_recu, id_frais_niveau, reduction, montant_deja_verse, "
                                 "montant_du_versement, solde) VALUES ")
                      + rows.join(QStringLiteral(", ")),
                  binds);
}

void saveVersements(const QList<TCVersement> &lignes)
{
    if (lignes.isEmpty())
        return;
    QVariantMap binds;
    QStringList rows;
    for (int i = 0; i < lignes.size(); ++i) {
        const TCVersement &l = lignes.at(i);
        const QString k = QString::number(i);
        // Unlike the fee lines, each payment line must carry its own receipt number: none is
        // supplied here.
        rows << QStringLiteral("(:n%1, :m%1, :t%1)").arg(k);
        binds.insert(QStringLiteral("n") + k, l.GetNumero_Recu());
        binds.insert(QStringLiteral("m") + k, money::round(l.GetMontant()));
        binds.insert(QStringLiteral("t") + k, l.GetId_Tranche_Eleve());
    }
    dataModule().execYear(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES ")
                      + rows.join(QStringLiteral(", ")),
                  binds);
}

QDateTime getDateTimeLastSavedPayment(const QString &login)
{
    // The receipt's own time stays "hh:mm" for the companion applications;
    // the moment to the second is kept beside it (absent on older receipts).
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT date, heure, horodatage FROM recu WHERE login_utilisateur = :login "
                                               "ORDER BY date DESC, heure DESC, horodatage DESC, numero DESC LIMIT 1"),
                                {{QStringLiteral("login"), login}});
    // The newest receipt of this login is ordered by date, then time, then exact timestamp, then
    // number, so receipts written in the same minute still sort.
    if (q.next() && !q.value(0).isNull()) {
        if (!q.value(2).isNull())
            return q.value(2).toDateTime();
        // Without a timestamp, the receipt's time is cut to hours and minutes.
        const QTime t = q.value(1).toTime();
        return QDateTime(q.value(0).toDate(), QTime(t.hour(), t.minute()));
    }
    // With no receipt for this login, the answer is 120 hours (432000 seconds, five days) before
    // the server time.
    return getServerDateTime().addSecs(-120 * 3600);
}

double getTotalAVerser(const QString &codeNiveau, const QList<int> &idsFrais)
{
    QVariantMap binds{{QStringLiteral("niveau"), codeNiveau}};
    QString sql = QStringLiteral("SELECT COALESCE(SUM(F.montant), 0) FROM frais F "
                                 "INNER JOIN frais_niveau FN ON FN.id_frais = F.id AND FN.etat = 'V' "
                                 "WHERE FN.code_niveau = :niveau");
    // With no fee ids, every fee attached to the level in state 'V' is summed.
    if (!idsFrais.isEmpty())
        sql += QStringLiteral(" AND F.id IN (") + sqlbind::inList(QStringLiteral("f"), idsFrais, binds) + QLatin1Char(')');
    return sumOf(sql, binds);
}

double getTotalDejaVerse(const QString &matricule, const QList<int> &idsFrais)
{
    QVariantMap binds{{QStringLiteral("mat"), matricule}};
    QString sql = QStringLiteral("SELECT COALESCE(SUM(V.montant), 0) FROM versement V "
                                 "INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' ");
    // The fee filter needs the joins from payment to student instalment to instalment. They are
    // appended before the WHERE clause, which is why it is added only afterwards.
    if (!idsFrais.isEmpty())
        sql += QStringLiteral("INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                              "INNER JOIN tranche T ON T.id = TE.id_tranche AND T.id_frais IN (")
               + sqlbind::inList(QStringLiteral("f"), idsFrais, binds) + QStringLiteral(") ");
    sql += QStringLiteral("WHERE R.mat_eleve = :mat");
    return sumOf(sql, binds);
}

double getTotalDejaVerseGroupe(int idGroupe, const QList<int> &idsFrais)
{
    QVariantMap binds{{QStringLiteral("groupe"), idGroupe}};
    QString sql = QStringLiteral("SELECT COALESCE(SUM(V.montant), 0) FROM versement V "
                                 "INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
                                 "INNER JOIN eleve E ON E.mat = R.mat_eleve AND E.id_groupeeleve = :groupe ");
    if (!idsFrais.isEmpty())
        sql += QStringLiteral("INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                              "INNER JOIN tranche T ON T.id = TE.id_tranche AND T.id_frais IN (")
               + sqlbind::inList(QStringLiteral("f"), idsFrais, binds) + QStringLiteral(") ");
    return sumOf(sql, binds);
}

double getTotalDejaVerseFrais(const QString &matricule, int idFrais, const QString &saufNumeroRecu)
{
    QVariantMap binds{{QStringLiteral("mat"), matricule}, {QStringLiteral("frais"), idFrais}};
    QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(V.montant), 0) FROM versement V "
        "INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
        "INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve AND TE.mat_eleve = R.mat_eleve AND TE.etat = 'V' "
        "INNER JOIN tranche T ON T.id = TE.id_tranche AND T.id_frais = :frais "
        "WHERE R.mat_eleve = :mat");
    // An empty number leaves out nothing. Otherwise the payments of that one receipt are excluded
    // from the sum.
    if (!saufNumeroRecu.isEmpty()) {
        sql += QStringLiteral(" AND R.numero <> :sauf");
        binds.insert(QStringLiteral("sauf"), saufNumeroRecu);
    }
    return sumOf(sql, binds);
}

QList<int> getFraisGroupeEleve(int idGroupe)
{
    // DISTINCT keeps each fee once, however many students of the group share a level. The ids come
    // back in ascending order.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT DISTINCT FN.id_frais FROM eleve E "
                                               "INNER JOIN classe C ON C.code = E.idclasse "
                                               "INNER JOIN frais_niveau FN ON FN.code_niveau = C.niv "
                                               "WHERE E.id_groupeeleve = :groupe ORDER BY FN.id_frais"),
                                {{QStringLiteral("groupe"), idGroupe}});
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

QList<int> getFraisAPayerEleve(const QString &matricule, const QString &login)
{
    QList<int> ids;
    // The ids keep the order returned by TCFrais::GetFraisToPay.
    for (const TCFrais &f : TCFrais::GetFraisToPay(login, matricule))
        ids << f.GetId();
    return ids;
}

QString getDetailSoldeEleve(const QString &matricule, const QString &login)
{
    try {
        // Grouped sub-selects: one pass over the student's rows and lines
        // instead of two function calls per fee.
        QSqlQuery q = dataModule().execYear(
            QStringLiteral(
                "SELECT F.id AS id_frais, F.libelle, F.montant, AP.a_paye, COALESCE(DP.deja_paye, 0) AS deja_paye "
                "FROM frais F "
                "INNER JOIN (SELECT T.id_frais, SUM(TE.montant) AS a_paye FROM tranche_eleve TE "
                "  INNER JOIN tranche T ON T.id = TE.id_tranche "
                "  WHERE TE.mat_eleve = :mat AND TE.etat = 'V' GROUP BY T.id_frais) AP ON AP.id_frais = F.id "
                "LEFT JOIN (SELECT T.id_frais, SUM(V.montant) AS deja_paye FROM versement V "
                "  INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
                "  INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve AND TE.mat_eleve = R.mat_eleve "
                "    AND TE.etat = 'V' "
                "  INNER JOIN tranche T ON T.id = TE.id_tranche "
                "  WHERE R.mat_eleve = :mat2 GROUP BY T.id_frais) DP ON DP.id_frais = F.id "
                "WHERE ")
                + TCFrais::authorisationCondition(QStringLiteral("F.id"), QStringLiteral("login"))
                + QStringLiteral(" ORDER BY F.libelle ASC"),
            {{QStringLiteral("mat"), matricule}, {QStringLiteral("mat2"), matricule}, {QStringLiteral("login"), login}});
        QStringList items;
        while (q.next()) {
            const double aPayer = q.value(3).toDouble();
            const double deja = q.value(4).toDouble();
            const double reste = money::sub(aPayer, deja);
            // Fees fully paid or overpaid are left out of the text.
            if (!money::greater(reste, 0))
                continue;
            QString item = q.value(1).toString() + QStringLiteral(": ") + nombreSimple(reste);
            // Once something is paid, the total due follows the remainder: due 50000, paid 20000
            // gives "label: 30000/50000". Unpaid fees show only "label: 50000".
            if (money::greater(deja, 0))
                item += QLatin1Char('/') + nombreSimple(aPayer);
            items << item;
        }
        return items.join(QStringLiteral(", "));
    } catch (const TAppException &e) {
        // Any failure is rethrown with a French lead and the original message on the next line.
        throw TAppException(QStringLiteral("Operation annuléé. Une erreur est survenue :\r\n") + e.message());
    }
}

QString montantTexte(double montant)
{
    // Decimals are shown only when the amount has centimes: 1500 is formatted with 0 decimals,
    // 1500.5 with 2. A negative amount with centimes has a non-zero remainder too.
    return money::format(montant, money::toCentimes(montant) % 100 != 0 ? 2 : 0);
}
