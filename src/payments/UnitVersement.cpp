/*
 * Records school-fee payments for one student, for one fee of a student, or for a whole group of
 * students, and reports what each receipt holds. Each recording entry point checks the right, the
 * amount and the bank, takes a server-wide desk turn, switches to committed reads, opens a
 * transaction, locks the students, and rebuilds what is still owed from the active instalment
 * rows. ecrire then writes the receipt and spreads the amount over the fees and their rows in
 * order. validerVersement commits and, if the answer is lost, checks the receipt to learn whether
 * the payment was recorded. Deadlock victims are run again from the start.
 */
#include "payments/UnitVersement.h"
#include "core/NamedLock.h"
#include "core/SqlLists.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "core/UnitJournal.h"
#include "fees/FraisParEleve.h"
#include "fees/Standing.h"
#include "fees/UniteCFrais.h"
#include "payments/UnitRecu.h"

#include <QSqlQuery>
#include <QVariantMap>

#include <algorithm>
#include <numeric>

namespace {

// Every recording entry point calls requireWriteRight with this before any check or write.
const QString kDroitVersement = QStringLiteral("VERSEMENT_AJOUT");


// Shared refusal text for a payment whose chosen fees leave nothing owed; the single, per-fee and
// group payments all throw it.
QString rienAVerserTexte() { return QStringLiteral("Aucun versement à enregistrer : ERORRRRRRRRRRRRRRRRRR."); }

// Goes through money::greater rather than a plain comparison. A zero or negative amount is refused
// before any turn, transaction or lock is taken.
void refuserMontantNul(double montant)
{
    if (!money::greater(montant, 0))
        throw TRefusal::warning(QStringLiteral("Le montant du versement doit être supérieur à 0."));
}

// A bank id above 1 needs a reference, and one made only of spaces counts as empty. Id 1, the cash
// desk, and lower ids need none.
void verifierBanque(const TBanqueVersement &banque)
{
    if (banque.idBanque > 1 && banque.reference.trimmed().isEmpty())
        throw TRefusal::warning(QStringLiteral("Veuillez saisir le numéro de référence du versement à la banque."));
}

// Payments read totals that another desk may just have committed: with
// committed reads every statement sees them, and without gap locks two desks
// writing the first receipts of the year meet on the key instead of
// deadlocking. Only for a transaction this operation opens itself.
void lecturesValidees()
{
    // SET TRANSACTION without SESSION affects only the next transaction, so callers run this after
    // taking the turn and before TTransactionGuard opens one.
    if (!dataModule().InTransaction())
        dataModule().execYear(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
}

// Desks recording payments take turns for the whole payment: two payments
// computing the next receipt number at once would meet on the key (and,
// while no receipt exists yet to lock, on each other's locks). The turn is a
// named lock of the server, per year database, taken before the transaction
// starts and given back once it has ended; inside someone else's transaction
// the numbering's own row locks and retry are what protect it.
class TTourDeCaisse {
public:
    // Taken on the stack before the transaction's guard, so it is destroyed after the guard and
    // the lock outlives the commit or rollback.
    TTourDeCaisse()
    {
        // In a transaction that is already open, no lock is taken and m_pris stays false, so the
        // destructor releases nothing.
        if (dataModule().InTransaction())
            return;
        // When the lock cannot be had, the constructor throws, nothing is held, and the caller
        // never reaches its transaction.
        if (!namedlock::acquire(dataModule().yearConnection(), QStringLiteral("recu"), 60))
            throw TRefusal::warning(QStringLiteral("Un autre poste enregistre un versement en ce moment. "
                                               "Veuillez réessayer dans un instant."));
        m_pris = true;
    }
    ~TTourDeCaisse()
    {
        // Only an instance that really acquired the lock gives it back.
        if (!m_pris)
            return;
        // Never reopen a connection here: the server may be gone, and a
        // destructor must not throw. A lost connection took the lock with it.
        namedlock::release(QSqlDatabase::database(QLatin1String(TALDataModule::YearConnectionName), false),
                           QStringLiteral("recu"));
    }
    // Not copyable, so the lock is released at most once.
    TTourDeCaisse(const TTourDeCaisse &) = delete;
    TTourDeCaisse &operator=(const TTourDeCaisse &) = delete;

private:
    // True only once acquire succeeded; read by the destructor.
    bool m_pris = false;
};

// Locks the students' rows and their instalment rows, in matricule order so
// two desks never wait on each other crosswise. Every total read afterwards in
// the transaction is then final for these students.
void verrouillerEleves(QStringList matricules)
{
    // The list is taken by value so it can be sorted here. With ["B2", "A1"] and ["A1", "B2"],
    // both desks lock A1 first and the second desk just waits.
    matricules.sort();
    for (const QString &mat : matricules) {
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT mat FROM eleve WHERE mat = :mat FOR UPDATE"),
                                    {{QStringLiteral("mat"), mat}});
        // A student missing from eleve stops the whole operation, including the group ones, before
        // anything is written.
        if (!q.next())
            throw TRefusal::warning(QStringLiteral("Elève introuvable : ") + mat);
        // The instalment rows are locked without checking how many exist, so a student with none
        // still passes.
        dataModule().execYear(QStringLiteral("SELECT id FROM tranche_eleve WHERE mat_eleve = :mat FOR UPDATE"),
                      {{QStringLiteral("mat"), mat}});
    }
}

// Name fields, the class code and label, and the class's level, which getTotalAVerser uses to
// price the fees.
struct TEleveInfo {
    QString nom, prenom, codeClasse, libClasse, niveau;
};

// The LEFT JOIN keeps a student who has no class; his class fields then come back empty instead of
// refusing him.
TEleveInfo infoEleve(const QString &mat)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT P.nom, P.pnom, C.code, C.lib, C.niv FROM eleve E "
                                               "INNER JOIN personne P ON P.mat = E.mat "
                                               "LEFT JOIN classe C ON C.code = E.idclasse WHERE E.mat = :mat"),
                                {{QStringLiteral("mat"), mat}});
    if (!q.next())
        throw TRefusal::warning(QStringLiteral("Elève introuvable : ") + mat);
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

// One instalment row still owed; du is its amount less what valid receipts paid on it, always
// above 0 once stored.
struct TLigneDue {
    int idTrancheEleve = 0;
    qint64 du = 0; // centimes
};

// A fee with its owed rows in payment order. montant and idFraisNiveau go to the receipt line that
// ecrire writes.
struct TFraisDu {
    int idFrais = 0;
    QString libelle;
    int idFraisNiveau = 0;
    double montant = 0;
    QList<TLigneDue> lignes;
    // What is still owed on the fee, in centimes, summed over its rows; 0 for a fee kept without
    // rows.
    qint64 reste() const
    {
        return std::accumulate(lignes.cbegin(), lignes.cend(), qint64(0),
                               [](qint64 s, const TLigneDue &l) { return s + l.du; });
    }
};

// The student's outstanding active instalment rows of the listed fees that
// are actively attached to his level and that the user may collect, by fee
// priority, label, then instalment order. Rows reduced to 0 and rows paid in
// full are left out. A fee reduced to nothing and never paid stays in the
// list without rows: the payment visits it, so the receipt shows its line
// (share 0) and the reason of its reduction.
QList<TFraisDu> fraisDus(const QString &mat, const QList<int> &idsFrais, const QString &login)
{
    QList<TFraisDu> out;
    // No fee asked for gives an empty list, so resteTotal is 0 and callers refuse or skip the
    // payment.
    if (idsFrais.isEmpty())
        return out;
    QVariantMap binds{{QStringLiteral("mat"), mat}, {QStringLiteral("login"), login}};
    // Only receipts in state 'V' count as paid. Rows arrive grouped by fee, which lets the loop
    // below start a new TFraisDu whenever the fee id changes.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT F.id, F.libelle, FN.id AS id_frais_niveau, F.montant, TE.id AS id_tranche_eleve, "
                       "TE.montant AS montant_eleve, "
                       "(SELECT COALESCE(SUM(V.montant), 0) FROM versement V "
                       "  INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
                       "  WHERE V.id_tranche_eleve = TE.id) AS total_versement "
                       "FROM eleve E "
                       "INNER JOIN classe C ON C.code = E.idclasse "
                       "INNER JOIN frais_niveau FN ON FN.code_niveau = C.niv AND FN.etat = 'V' "
                       "INNER JOIN frais F ON F.id = FN.id_frais "
                       "INNER JOIN tranche T ON T.id_frais = F.id "
                       "INNER JOIN tranche_eleve TE ON TE.id_tranche = T.id AND TE.mat_eleve = E.mat AND TE.etat = 'V' "
                       "WHERE E.mat = :mat AND F.id IN (")
            + sqlbind::inList(QStringLiteral("f"), idsFrais, binds) + QStringLiteral(") AND ")
            + TCFrais::authorisationCondition(QStringLiteral("F.id"), QStringLiteral("login"))
            + QStringLiteral(" ORDER BY F.priorite ASC, F.libelle ASC, F.id ASC, T.ordre ASC, TE.id ASC"),
        binds);
    // Runs parallel to out, one entry per fee, summing what was paid on every row, including rows
    // now fully paid.
    QList<qint64> payes; // per fee of `out`, paid on its active rows
    while (q.next()) {
        const qint64 paye = money::toCentimes(q.value(6).toDouble());
        // Example: a row of 30000.00 with 12500.00 paid gives du 1750000 centimes. A row paid in
        // full or reduced to 0 gives 0 or less and is not stored.
        const qint64 du = money::toCentimes(q.value(5).toDouble()) - paye;
        const int idFrais = q.value(0).toInt();
        if (out.isEmpty() || out.last().idFrais != idFrais) {
            TFraisDu f;
            f.idFrais = idFrais;
            f.libelle = q.value(1).toString();
            f.idFraisNiveau = q.value(2).toInt();
            f.montant = q.value(3).toDouble();
            out << f;
            payes << 0;
        }
        // Added for every row, so payes records whether the fee was ever paid even when none of
        // its rows is still owed.
        payes.last() += paye;
        if (du > 0)
            out.last().lignes << TLigneDue{q.value(4).toInt(), du};
    }
    // Paid in full: nothing more to visit.
    for (int i = int(out.size()) - 1; i >= 0; --i)
        if (out.at(i).lignes.isEmpty() && payes.at(i) != 0)
            out.removeAt(i);
    return out;
}

// Total owed over the fees in centimes; 0 for an empty list.
qint64 resteTotal(const QList<TFraisDu> &frais)
{
    return std::accumulate(frais.cbegin(), frais.cend(), qint64(0),
                           [](qint64 s, const TFraisDu &f) { return s + f.reste(); });
}

// The listed fees this student may pay with this user; all of them when the
// list is empty.
QList<int> fraisConcernes(const QString &mat, const QString &login, const QList<int> &idsFrais)
{
    // The result follows the order of getFraisAPayerEleve, not of idsFrais. Ids the student may
    // not pay are dropped without any error.
    const QList<int> possibles = getFraisAPayerEleve(mat, login);
    if (idsFrais.isEmpty())
        return possibles;
    // Example: possibles [4, 7, 9] with idsFrais [9, 2, 4] gives [4, 9].
    QList<int> out;
    for (int id : possibles)
        if (idsFrais.contains(id))
            out << id;
    return out;
}

// Compared in centimes, so an amount equal to what is owed is accepted and settles everything.
void refuserAuDela(qint64 montant, qint64 reste)
{
    if (montant > reste)
        throw TRefusal::warning(QStringLiteral("Le montant du versement (") + montantTexte(money::fromCentimes(montant))
                            + QStringLiteral(" F CFA) dépasse ce que l'élève doit encore sur les frais concernés (")
                            + montantTexte(money::fromCentimes(reste))
                            + QStringLiteral(" F CFA). Aucun versement n'a été enregistré."));
}

// Double submission: a payment by the same user less than 10 seconds after
// his last receipt, timed to the second.
void verifierDoublon(const QString &login)
{
    // Both times come from the server; the user's own machine clock plays no part in this check.
    const QDateTime last = getDateTimeLastSavedPayment(login);
    const QDateTime now = getServerDateTime();
    // qAbs also refuses a last receipt stamped up to 9 seconds ahead of the server's now.
    if (qAbs(last.secsTo(now)) < 10)
        throw TRefusal::warning(QStringLiteral(
            "Un versement a été enregistré il y a moins de 10 secondes depuis votre poste. Pour éviter un doublon, "
            "ce versement n'a pas été enregistré : vérifiez la liste des versements avant de recommencer."));
}

void appliquerBanque(const QString &numero, const TBanqueVersement &banque)
{
    // The bank row is read again inside the transaction, so a bank deleted after it was chosen
    // refuses the payment.
    if (banque.idBanque > 1) {
        const QVariant id = dataModule().scalarYear(QStringLiteral("SELECT id FROM banque WHERE id = :id"),
                                            {{QStringLiteral("id"), banque.idBanque}});
        if (!id.isValid())
            throw TRefusal::warning(QStringLiteral("La banque choisie n'existe plus."));
        updateReferenceBanqueInRecu(numero, banque.reference.trimmed(), banque.idBanque);
        return;
    }
    // The cash desk of id 1 needs no outside reference: the receipt is its own.
    const QVariant id = dataModule().scalarYear(QStringLiteral("SELECT id FROM banque WHERE id = 1"));
    // If no bank of id 1 exists, the receipt gets no bank data and no error is raised.
    if (id.isValid())
        updateReferenceBanqueInRecu(numero, numero, 1);
}

// Totals printed on the receipt: net to pay, already paid before this payment, and reductions, all
// over the fees concerned.
struct TTotaux {
    double net = 0, deja = 0, reduction = 0;
};

// Writes the receipt, spreads the amount over the fees in their order, writes
// the lines, the standing and the running total. The caller has locked the
// student and checked the amount against what he owes.
TResultatVersement ecrire(const QString &mat, const QString &login, qint64 montant, const QList<TFraisDu> &frais,
                          const TTotaux &totaux, const TBanqueVersement &banque)
{
    TResultatVersement r;
    r.matricule = mat;
    r.montant = money::fromCentimes(montant);
    r.netAPayer = money::round(totaux.net);
    r.dejaVerse = money::round(totaux.deja);
    r.reduction = money::round(totaux.reduction);
    r.numeroRecu = saveRecu(mat, login, r.montant, r.dejaVerse, r.reduction, r.netAPayer);
    // Example: net 100000, already paid 40000, this payment 25000, reduction 10000 give a balance
    // of 25000.
    r.solde = money::sub(money::sub(money::sub(r.netAPayer, r.dejaVerse), r.montant), r.reduction);
    // Runs right after the receipt is saved, so a refused bank throws before any line is written.
    appliquerBanque(r.numeroRecu, banque);

    QList<TCRecu_Frais> lignesRecu;
    QList<TCVersement> versements;
    QStringList motifs;
    // Centimes still to place. Fees and rows take it in the order fraisDus produced, so the fees
    // with the lowest priority value are settled first.
    qint64 restant = montant;
    for (const TFraisDu &f : frais) {
        // Once the amount is used up, the remaining fees get no receipt line at all, even the fees
        // kept with no rows.
        if (restant <= 0)
            break;
        // Read before this payment's versements are saved, so deja excludes the current amount.
        const double deja = getTotalDejaVerseFrais(mat, f.idFrais);
        const TReductionFrais red = getReductionForFee(mat, f.idFrais);
        // Fees without a reduction reason add nothing to the printed text.
        if (!red.motif.trimmed().isEmpty())
            motifs << red.motif.trimmed();
        qint64 part = 0;
        for (const TLigneDue &l : f.lignes) {
            if (restant <= 0)
                break;
            // Each row takes what it owes or what is left. Example: rows of 8000 and 5000 with
            // 10000 to place give 8000, then 2000.
            const qint64 pose = qMin(l.du, restant);
            versements << TCVersement(r.numeroRecu, l.idTrancheEleve, money::fromCentimes(pose));
            part += pose;
            restant -= pose;
        }
        const double verse = money::fromCentimes(part);
        // The line's balance is the fee's amount less reduction, previous payments and this share;
        // a fee without rows gets a share of 0.
        lignesRecu << TCRecu_Frais(r.numeroRecu, f.idFraisNiveau, red.montant, deja, verse,
                                   money::sub(money::sub(money::sub(f.montant, red.montant), deja), verse));
    }
    saveRecuFrais(r.numeroRecu, mat, lignesRecu);
    saveVersements(versements);
    r.motifsReduction = motifs.join(QStringLiteral(", "));

    // The standing is refreshed and the running total raised only after the lines and versements
    // are saved.
    standing::refresh(mat);
    dataModule().execYear(QStringLiteral("UPDATE eleve SET montant_verse = montant_verse + :montant_verse WHERE mat = :mat"),
                  {{QStringLiteral("montant_verse"), r.montant}, {QStringLiteral("mat"), mat}});
    // enRegle is true only when en_regle reads exactly "1" after the refresh.
    r.enRegle = dataModule().scalarYear(QStringLiteral("SELECT en_regle FROM eleve WHERE mat = :mat"),
                                {{QStringLiteral("mat"), mat}})
                    .toString()
                == QLatin1String("1");
    return r;
}

// Commits a payment. When the answer to COMMIT is lost the payment may be on
// the books: after reconnecting, its receipt says whether it is. Recorded, the
// payment went through; otherwise the cashier is told what is known, never
// that it was cancelled.
void validerVersement(TTransactionGuard &guard, const QString &numero, const QString &mat, const QString &login,
                      qint64 centimes)
{
    try {
        // Any failure other than TUncertainOutcome passes through without being caught.
        guard.commit();
    } catch (const TUncertainOutcome &) {
        // Without a receipt number there is nothing to look up, so the outcome stays Unknown.
        // Otherwise the receipt must match the student, the user, the valid state and the exact
        // amount in centimes.
        const outcome::TCheck check = numero.isEmpty() ? outcome::TCheck::Unknown : outcome::checkAfterLostCommit([&] {
            // A locking read waits until the lost transaction has really ended.
            QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT montant_du_versement FROM recu WHERE numero = :numero "
                                                       "AND mat_eleve = :mat AND login_utilisateur = :login "
                                                       "AND etat = 'V' LOCK IN SHARE MODE"),
                                        {{QStringLiteral("numero"), numero},
                                         {QStringLiteral("mat"), mat},
                                         {QStringLiteral("login"), login}});
            return q.next() && money::toCentimes(q.value(0).toDouble()) == centimes;
        });
        const QString perdue = outcome::uncertainLead() + QStringLiteral(" pendant la validation du versement");
        switch (check) {
        // The receipt is there with the same amount, so the payment stands and no error reaches
        // the cashier.
        case outcome::TCheck::Recorded:
            return;
        case outcome::TCheck::NotRecorded:
            throw TUncertainOutcome(perdue + QStringLiteral(". Vérification faite après reconnexion : le versement n'a "
                                                            "pas été enregistré (aucun reçu n° ")
                                    + numero + QStringLiteral("). Vous pouvez le reprendre."));
        // Falls through to the message below, which names the receipt when one is known.
        case outcome::TCheck::Unknown:
            break;
        }
        const QString recu = numero.isEmpty() ? QString() : QStringLiteral(" (reçu n° ") + numero + QLatin1Char(')');
        throw TUncertainOutcome(perdue + QStringLiteral(" : on ne sait pas s'il a été enregistré") + recu
                                + QStringLiteral(". Vérifiez la liste des versements avant de le reprendre."));
    }
}

// Example: "E001 -- Nom Prénom"; only used in the journal text.
QString nomEleveTexte(const QString &mat, const TEleveInfo &e)
{
    return mat + QStringLiteral(" -- ") + e.nom + QLatin1Char(' ') + e.prenom;
}

} // namespace

// Reads outside any turn, transaction or lock, with the current session's login, so the figure can
// change before a payment is recorded.
double getResteAVerser(const QString &matricule, const QList<int> &idsFrais)
{
    return money::fromCentimes(resteTotal(fraisDus(matricule, idsFrais, session().Login)));
}

namespace {

// Order matters: checks, then the turn, then committed reads, then the transaction, then the
// double-submission check, then the locks, and only after the locks the amounts owed.
TResultatVersement versementUneFois(const QString &matricule, double montant, const QList<int> &idsFrais,
                                    const TBanqueVersement &banque)
{
    requireWriteRight(kDroitVersement);
    refuserMontantNul(montant);
    verifierBanque(banque);
    const QString login = session().Login;

    // Taken before the guard: the turn is held across the whole transaction and released only
    // after it ends.
    TTourDeCaisse tour;
    lecturesValidees();
    TTransactionGuard guard;
    verifierDoublon(login);
    verrouillerEleves({matricule});
    const TEleveInfo eleve = infoEleve(matricule);
    // An empty idsFrais means every fee this user may collect from the student.
    const QList<int> concernes = fraisConcernes(matricule, login, idsFrais);
    const QList<TFraisDu> frais = fraisDus(matricule, concernes, login);
    const qint64 reste = resteTotal(frais);
    // Owing nothing (no payable fee, or all paid) refuses the payment.
    if (reste <= 0)
        throw TRefusal::warning(rienAVerserTexte());
    const qint64 centimes = money::toCentimes(montant);
    refuserAuDela(centimes, reste);

    TTotaux totaux;
    // The receipt totals cover every fee concerned, even those the amount does not reach.
    totaux.net = getTotalAVerser(eleve.niveau, concernes);
    totaux.deja = getTotalDejaVerse(matricule, concernes);
    totaux.reduction = getTotalReduction(matricule, concernes);
    TResultatVersement r = ecrire(matricule, login, centimes, frais, totaux, banque);

    // Journalled inside the transaction, so a rollback also removes the journal entry.
    UpdateJournal(login,
                  QStringLiteral("Enregistrement du versement de l'élève ") + matricule + QStringLiteral(" - ")
                      + nomEleveTexte(matricule, eleve) + QStringLiteral("\r\n") + QStringLiteral("De la classe de : ")
                      + eleve.codeClasse + QStringLiteral(" -- ") + eleve.libClasse + QStringLiteral("\r\n")
                      + QStringLiteral("Montant du versement : ") + montantTexte(r.montant) + QStringLiteral("\r\n")
                      + QStringLiteral("Numéro de reçcu : ") + r.numeroRecu,
                  journal::DomaineVersements, journal::OperationAjout);
    // Commit last, after the journal, through the check that covers a lost answer.
    validerVersement(guard, r.numeroRecu, matricule, login, centimes);
    return r;
}

// Same sequence as versementUneFois for a single fee, without a bank choice: an empty
// TBanqueVersement goes to ecrire.
TResultatVersement versementFraisUneFois(const QString &matricule, int idFrais, double montant)
{
    requireWriteRight(kDroitVersement);
    refuserMontantNul(montant);
    const QString login = session().Login;

    TTourDeCaisse tour;
    lecturesValidees();
    TTransactionGuard guard;
    verifierDoublon(login);
    verrouillerEleves({matricule});
    const TEleveInfo eleve = infoEleve(matricule);
    // A fee this user may not collect leaves fraisConcernes empty, so reste is 0 and the payment
    // is refused.
    const QList<TFraisDu> frais = fraisDus(matricule, fraisConcernes(matricule, login, {idFrais}), login);
    const qint64 reste = resteTotal(frais);
    if (reste <= 0)
        throw TRefusal::warning(rienAVerserTexte());
    const qint64 centimes = money::toCentimes(montant);
    refuserAuDela(centimes, reste);

    TTotaux totaux;
    // frais is not empty here because reste was above 0. The net shown is that fee's own amount,
    // not a level total.
    totaux.net = frais.first().montant;
    totaux.deja = getTotalDejaVerseFrais(matricule, idFrais);
    totaux.reduction = getReductionForFee(matricule, idFrais).montant;
    TResultatVersement r = ecrire(matricule, login, centimes, frais, totaux, {});

    UpdateJournal(login,
                  QStringLiteral("Enregistrement du versement par frais de l'élève ") + matricule + QStringLiteral(" - ")
                      + nomEleveTexte(matricule, eleve) + QStringLiteral("\r\n") + QStringLiteral("De la classe de : ")
                      + eleve.codeClasse + QStringLiteral(" -- ") + eleve.libClasse + QStringLiteral("\r\n")
                      + QStringLiteral("Frais : ") + frais.first().libelle + QStringLiteral("\r\n")
                      + QStringLiteral("Montant du versement : ") + montantTexte(r.montant) + QStringLiteral("\r\n")
                      + QStringLiteral("Numéro de reçu : ") + r.numeroRecu,
                  journal::DomaineVersements, journal::OperationAjout);
    validerVersement(guard, r.numeroRecu, matricule, login, centimes);
    return r;
}

} // namespace

// A payment chosen as a deadlock victim is taken once more from the start.
TResultatVersement enregistrerVersement(const QString &matricule, double montant, const QList<int> &idsFrais,
                                        const TBanqueVersement &banque)
{
    // Deadlock victims are retried: each attempt runs versementUneFois from the start, with new
    // locks and new amounts read.
    return retryOnDeadlock([&] { return versementUneFois(matricule, montant, idsFrais, banque); });
}

TResultatVersement enregistrerVersementFrais(const QString &matricule, int idFrais, double montant)
{
    // Same retry for the per-fee payment.
    return retryOnDeadlock([&] { return versementFraisUneFois(matricule, idFrais, montant); });
}

// Records one student's part of a larger operation. It takes no desk turn and runs neither the
// double-submission nor the bank checks; the group payment does what it needs before calling. done
// is true whenever it returns normally.
QString doPayment(const QString &matricule, const QString &login, const QList<int> &idsFrais, double montant,
                  const QString &referenceBanque, int idBanque, bool &done, TResultatVersement *resultat)
{
    done = false;
    requireWriteRight(kDroitVersement);
    TTransactionGuard guard;
    const qint64 centimes = money::toCentimes(montant);
    // Unlike fraisConcernes, an empty idsFrais here means nothing to pay, not every fee.
    const QList<int> concernes = idsFrais.isEmpty() ? QList<int>() : fraisConcernes(matricule, login, idsFrais);
    // Nothing to do is no error: an empty receipt number comes back with done true and resultat
    // untouched.
    if (concernes.isEmpty() || centimes <= 0) {
        guard.commit();
        done = true;
        return {};
    }
    verrouillerEleves({matricule});
    const TEleveInfo eleve = infoEleve(matricule);
    const QList<TFraisDu> frais = fraisDus(matricule, concernes, login);
    const qint64 reste = resteTotal(frais);
    if (reste <= 0) {
        guard.commit();
        done = true;
        return {};
    }
    // An amount above what is owed still throws, and the caller's operation stops.
    refuserAuDela(centimes, reste);

    TTotaux totaux;
    totaux.net = getTotalAVerser(eleve.niveau, concernes);
    totaux.deja = getTotalDejaVerse(matricule, concernes);
    totaux.reduction = getTotalReduction(matricule, concernes);
    // The bank pair goes straight to ecrire; verifierBanque is not called here.
    const TResultatVersement r = ecrire(matricule, login, centimes, frais, totaux, {idBanque, referenceBanque});

    UpdateJournal(login,
                  QStringLiteral("Enregistrement du versement de l'élève ") + matricule + QStringLiteral(" - ")
                      + eleve.nom + QLatin1Char(' ') + eleve.prenom + QStringLiteral("\r\n")
                      + QStringLiteral("De la classe de : ") + eleve.codeClasse + QStringLiteral("\r\n")
                      + QStringLiteral("Montant du versement : ") + montantTexte(r.montant) + QStringLiteral("\r\n")
                      + QStringLiteral("Numéro de reçcu : ") + r.numeroRecu,
                  journal::DomaineVersements, journal::OperationAjout);
    guard.commit();
    done = true;
    // resultat may be null when the caller only wants the receipt number.
    if (resultat)
        *resultat = r;
    return r.numeroRecu;
}

// Splits a group amount in centimes, keeping the order of restes. Negative balances count as 0,
// and no share exceeds its student's balance.
QList<double> repartirVersementGroupe(TModeRepartition mode, const QList<double> &restes, double montant)
{
    QList<qint64> dus;
    for (double r : restes)
        dus << qMax<qint64>(0, money::toCentimes(r));
    QList<qint64> parts(dus.size(), 0);
    const qint64 a = qMax<qint64>(0, money::toCentimes(montant));
    const qint64 total = std::accumulate(dus.cbegin(), dus.cend(), qint64(0));

    // In alphabetical mode, or when nothing is owed (which also avoids dividing by 0), balances
    // are settled in list order. Example: balances 3000 and 1000 with 3500 give 3000 and 500.
    if (mode == TModeRepartition::SolderParOrdreAlphabetique || total <= 0) {
        qint64 restant = a;
        for (int i = 0; i < dus.size() && restant > 0; ++i) {
            parts[i] = qMin(dus.at(i), restant);
            restant -= parts.at(i);
        }
    } else {
        qint64 distribue = 0;
        for (int i = 0; i < dus.size(); ++i) {
            // A 128-bit product cannot overflow. Example: balances 3000 and 1000 with 1001 give
            // 750 and 250, so 1 centime is left to place.
            parts[i] = qint64((__int128(dus.at(i)) * a) / total);
            distribue += parts.at(i);
        }
        // The centimes lost to rounding down go to the largest shares.
        QList<int> ordre(dus.size());
        std::iota(ordre.begin(), ordre.end(), 0);
        // A stable sort keeps list order among equal shares. In the example, the leftover centime
        // goes to the 750 share, which becomes 751.
        std::stable_sort(ordre.begin(), ordre.end(), [&](int x, int y) { return parts.at(x) > parts.at(y); });
        for (int k = 0; distribue < a && k < ordre.size(); ++k) {
            // A share already equal to its balance gets no extra centime.
            if (dus.at(ordre.at(k)) <= parts.at(ordre.at(k)))
                continue;
            ++parts[ordre.at(k)];
            ++distribue;
        }
    }
    QList<double> out;
    for (qint64 p : parts)
        out << money::fromCentimes(p);
    return out;
}

// Students in the group who are not excluded, sorted by name, first name and matricule. That order
// is the one alphabetical settling follows.
QList<TEleveGroupe> getSituationGroupe(int idGroupe, const QString &login)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT E.mat, P.nom, P.pnom, C.niv FROM eleve E "
                                               "INNER JOIN personne P ON P.mat = E.mat "
                                               "LEFT JOIN classe C ON C.code = E.idclasse "
                                               "WHERE E.id_groupeeleve = :groupe AND E.exclu = '0' "
                                               "ORDER BY P.nom ASC, P.pnom ASC, E.mat ASC"),
                                {{QStringLiteral("groupe"), idGroupe}});
    QList<TEleveGroupe> eleves;
    QStringList niveaux;
    while (q.next()) {
        TEleveGroupe e;
        e.matricule = q.value(0).toString();
        e.nom = q.value(1).toString();
        e.prenom = q.value(2).toString();
        eleves << e;
        // niveaux runs parallel to eleves by index; the level prices the net total.
        niveaux << q.value(3).toString();
    }
    QList<TEleveGroupe> out;
    for (int i = 0; i < eleves.size(); ++i) {
        TEleveGroupe e = eleves.at(i);
        e.idsFrais = getFraisAPayerEleve(e.matricule, login);
        // Students with no fee payable by this user are left out, so the result can be shorter
        // than the group.
        if (e.idsFrais.isEmpty())
            continue;
        e.netAPayer = getTotalAVerser(niveaux.at(i), e.idsFrais);
        e.reduction = getTotalReduction(e.matricule, e.idsFrais);
        e.dejaVerse = getTotalDejaVerse(e.matricule, e.idsFrais);
        // The balance comes from the instalment rows, not from net minus paid minus reduction.
        e.reste = money::fromCentimes(resteTotal(fraisDus(e.matricule, e.idsFrais, login)));
        out << e;
    }
    return out;
}

namespace {

// Every student of the group is paid in one transaction under one desk turn. One receipt is made
// per student who gets a share, and any refusal stops the whole group.
TResultatGroupe versementGroupeUneFois(int idGroupe, double montant, TModeRepartition mode,
                                       const TBanqueVersement &banque)
{
    requireWriteRight(kDroitVersement);
    refuserMontantNul(montant);
    verifierBanque(banque);
    const QString login = session().Login;

    TTourDeCaisse tour;
    lecturesValidees();
    TTransactionGuard guard;
    QStringList matricules;
    {
        // This read is only used to lock the students; the situation below is read after the
        // locks, so its balances are final.
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT mat FROM eleve WHERE id_groupeeleve = :groupe AND exclu = '0' ORDER BY mat"),
                                    {{QStringLiteral("groupe"), idGroupe}});
        while (q.next())
            matricules << q.value(0).toString();
    }
    verrouillerEleves(matricules);
    const QList<TEleveGroupe> eleves = getSituationGroupe(idGroupe, login);
    QList<double> restes;
    for (const TEleveGroupe &e : eleves)
        restes << e.reste;
    // Negative balances count as 0, the same way repartirVersementGroupe counts them.
    const qint64 total = std::accumulate(restes.cbegin(), restes.cend(), qint64(0),
                                         [](qint64 s, double r) { return s + qMax<qint64>(0, money::toCentimes(r)); });
    if (total <= 0)
        throw TRefusal::warning(rienAVerserTexte());
    const qint64 centimes = money::toCentimes(montant);
    if (centimes > total)
        throw TRefusal::warning(QStringLiteral("Le montant du versement (") + montantTexte(montant)
                            + QStringLiteral(" F CFA) dépasse ce que les élèves du groupe doivent encore (")
                            + montantTexte(money::fromCentimes(total))
                            + QStringLiteral(" F CFA). Aucun versement n'a été enregistré."));

    // parts follows the order of eleves, because restes was built from it.
    const QList<double> parts = repartirVersementGroupe(mode, restes, montant);
    TResultatGroupe resultat;
    for (int i = 0; i < eleves.size(); ++i) {
        // Students whose share is 0 get no receipt.
        if (!money::greater(parts.at(i), 0))
            continue;
        bool done = false;
        TResultatVersement r;
        // A student left with nothing to pay returns an empty number and adds nothing to the
        // result. The commit below checks the first receipt; with none, its number is empty and
        // the outcome stays Unknown.
        const QString numero = doPayment(eleves.at(i).matricule, login, eleves.at(i).idsFrais, parts.at(i),
                                         banque.reference.trimmed(), banque.idBanque, done, &r);
        if (!numero.isEmpty()) {
            resultat.versements << r;
            resultat.numerosRecus << numero;
        }
    }
    // One transaction: its first receipt tells whether all of them were recorded.
    validerVersement(guard, resultat.numerosRecus.value(0), resultat.versements.value(0).matricule, login,
                     money::toCentimes(resultat.versements.value(0).montant));
    return resultat;
}

} // namespace

TResultatGroupe enregistrerVersementGroupe(int idGroupe, double montant, TModeRepartition mode,
                                           const TBanqueVersement &banque)
{
    // A deadlock retries the whole group from the start, so no part of an earlier attempt
    // survives.
    return retryOnDeadlock([&] { return versementGroupeUneFois(idGroupe, montant, mode, banque); });
}
