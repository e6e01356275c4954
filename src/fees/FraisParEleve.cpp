/*
 * Manages the fees one student owes: compulsory fee rows for whole classes, moving those rows when
 * students change class, a reduction on one fee, adding or removing a single fee for a student,
 * and the reads behind those screens. Each write calls feesql::requireWrite, runs inside
 * feesql::wrapFailure with a TTransactionGuard, locks the student, changes tranche_eleve and
 * reduction_frais, writes the journal, recomputes standing through standing::refresh, and commits
 * last. A student's instalment rows in tranche_eleve are active with etat 'V' or set aside with
 * 'A', and only active rows count as owed. Money is compared in centimes through the money helpers
 * so that amounts compare exactly.
 */
#include "fees/FraisParEleve.h"
#include "core/SqlLists.h"
#include "core/ALDataModuleU.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "core/UnitParametre.h"
#include "fees/FeesSql.h"
#include "fees/Standing.h"
#include "school/UniteCMotifReduction.h"

#include <QDate>
#include <QMap>
#include <QSet>

namespace {

// Prefixes that feesql::wrapFailure puts before failure texts: the writes and the reduction reads
// use this one, the two list reads below use the "annulée" one.
const QString ErreurPrefix = QStringLiteral("Une erreur est survenue :\r\n");
const QString AnnulePrefix = QStringLiteral("Operation annuléé. Une erreur est survenue :\r\n");


// Bind map with the single :mat parameter shared by every query keyed on one student.
QVariantMap matBind(const QString &mat) { return {{QStringLiteral("mat"), mat}}; }

// Level code of a class; transferFeesOnClassChange compares two of these to decide whether a class
// change crosses levels.
QString niveauDeClasse(const QString &codeClasse)
{
    const QVariant v = dataModule().scalarYear(QStringLiteral("SELECT niv FROM classe WHERE code = :code"),
                                       {{QStringLiteral("code"), codeClasse}});
    // An invalid result means no class row matched, so the transfer stops before any row is
    // touched.
    if (!v.isValid())
        throw TAppException(QStringLiteral("La classe ") + codeClasse + QStringLiteral(" n'existe pas."));
    return v.toString();
}

// Locks the student's row, then his instalment rows, for the rest of the
// transaction (the order payments take them in); false when he does not exist.
bool lockEleve(const QString &mat) { return !standing::verrouillerEleves({mat}).isEmpty(); }

// Paid on lines of valid receipts, per standard instalment, on the student's
// active rows of the fee (centimes).
QMap<int, qint64> payeParTranche(const QString &mat, int idFrais)
{
    // Only active rows ('V') and valid receipts ('V') are summed, grouped per standard instalment
    // id; instalments with nothing paid are absent from the map, so callers read it with a default
    // of 0.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT TE.id_tranche, COALESCE(SUM(V.montant), 0) FROM tranche_eleve TE "
                                               "INNER JOIN tranche T ON T.id = TE.id_tranche AND T.id_frais = :frais "
                                               "INNER JOIN versement V ON V.id_tranche_eleve = TE.id "
                                               "INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
                                               "WHERE TE.mat_eleve = :mat AND TE.etat = 'V' GROUP BY TE.id_tranche"),
                                {{QStringLiteral("mat"), mat}, {QStringLiteral("frais"), idFrais}});
    QMap<int, qint64> out;
    while (q.next())
        out.insert(q.value(0).toInt(), money::toCentimes(q.value(1).toDouble()));
    return out;
}

// The standard amounts of the fee's instalments the student holds active rows
// of, minus what he paid on them; never below 0.
qint64 plafondReductionCentimes(const QString &mat, int idFrais)
{
    // Sums the standard amounts of only those instalments the student holds an active row of; e.g.
    // instalments of 50 000 and 30 000 with 20 000 paid give 80 000 − 20 000 = 60 000 F, i.e. 6
    // 000 000 centimes.
    const double standard =
        dataModule().scalarYear(QStringLiteral("SELECT COALESCE(SUM(T.montant), 0) FROM tranche T WHERE T.id_frais = :frais "
                                       "AND EXISTS (SELECT 1 FROM tranche_eleve TE WHERE TE.id_tranche = T.id "
                                       "AND TE.mat_eleve = :mat AND TE.etat = 'V')"),
                        {{QStringLiteral("mat"), mat}, {QStringLiteral("frais"), idFrais}})
            .toDouble();
    qint64 paye = 0;
    for (qint64 p : payeParTranche(mat, idFrais))
        paye += p;
    // Clamped at 0 when payments exceed the standard total, so the cap is never negative.
    return qMax<qint64>(0, money::toCentimes(standard) - paye);
}

// Refusal text for a reduction over the cap; decimals are shown only when the cap has centimes,
// e.g. 6 000 000 centimes prints with 0 decimals, 6 000 050 with 2.
QString reductionTropForteTexte(qint64 plafond)
{
    return QStringLiteral("Le montant de la réduction ne peut pas dépasser ce qui reste à payer sur ce frais (")
           + money::format(money::fromCentimes(plafond), plafond % 100 ? 2 : 0)
           + QStringLiteral(" F CFA) : ce qui a déjà été versé reste dû.");
}

// Inside a transaction the receipts read are locked, so no desk can add a
// valid one for him before this transaction ends.
bool hasValidPaymentLocked(const QString &mat)
{
    // LIMIT 1: one valid receipt is enough to answer true; FOR UPDATE keeps the receipt read for
    // the rest of the transaction.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT R.numero FROM recu R "
                                               "WHERE R.etat = 'V' AND R.mat_eleve = :mat LIMIT 1 FOR UPDATE"),
                                matBind(mat));
    return q.next();
}

// Name and first name of a student, used only in journal texts.
struct TEleveNom {
    QString nom;
    QString prenom;
};
TEleveNom nomEleve(const QString &mat)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT P.nom, P.pnom FROM personne P WHERE P.mat = :mat"), matBind(mat));
    if (q.next())
        return {q.value(0).toString(), q.value(1).toString()};
    // No personne row gives two empty strings, so the journal line is still written.
    return {};
}

// Writes one journal entry for each standing change that standing::refresh reported.
void journalStatut(const QList<standing::TChange> &changes)
{
    for (const standing::TChange &c : changes) {
        const TEleveNom n = nomEleve(c.matricule);
        UpdateJournal(session().Login,
                      QStringLiteral("Changement de statut de l'élève ") + c.matricule + QStringLiteral(" -- ") + n.nom
                          + QStringLiteral(" -- ") + n.prenom + c.matricule + QStringLiteral("\r\n")
                          + QStringLiteral(" Nouveau Statut : ")
                          + (c.enRegle ? QStringLiteral("En Règle") : QStringLiteral("Non En Règle")),
                      journal::DomaineEleves, journal::OperationModification);
    }
}

// One standard instalment of a fee; montant is in currency units, not centimes.
struct TTrancheStd {
    int id = 0;
    int ordre = 0;
    double montant = 0;
};
// descendant is true for applyReduction, so the reduction is taken from the last instalments
// first, and false for ajouterFraisAEleve, which inserts rows in instalment order.
QList<TTrancheStd> tranchesDuFrais(int idFrais, bool descendant)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT T.id, T.ordre, T.montant FROM tranche T WHERE T.id_frais = :id "
                                               "ORDER BY T.ordre ")
                                    + (descendant ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                                {{QStringLiteral("id"), idFrais}});
    QList<TTrancheStd> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()});
    return out;
}

// Journal form of a fee: "id -- label -- amount".
QString fraisJournalText(const TCFrais &f)
{
    return QString::number(f.GetId()) + QStringLiteral(" -- ") + f.GetLibelle() + QStringLiteral(" -- ")
           + feesql::plainAmount(f.GetMontant());
}

// Expects the columns id, libelle, montant, priorite and passes them to TCFrais as (id, priorite,
// montant, libelle); a query with another column order would build wrong fees.
QList<TCFrais> readFrais(QSqlQuery &q)
{
    QList<TCFrais> out;
    while (q.next())
        out.append(TCFrais(q.value(0).toInt(), q.value(3).toInt(), q.value(2).toDouble(), q.value(1).toString()));
    return out;
}

} // namespace

void assignCompulsoryFees(const QStringList &matricules, const QString &codeClasse)
{
    feesql::requireWrite();
    feesql::wrapFailure(ErreurPrefix, [&] {
        // Trims, drops blanks and duplicates, e.g. {" A1", "A1", ""} becomes {"A1"}.
        QStringList mats;
        for (const QString &m : matricules)
            if (!m.trimmed().isEmpty() && !mats.contains(m.trimmed()))
                mats << m.trimmed();
        // Nothing to give: returns before opening a transaction.
        if (mats.isEmpty())
            return;
        TTransactionGuard guard;
        // A softly removed attachment gives inactive rows, reactivated with it.
        QSqlQuery q = dataModule().execYear(
            QStringLiteral("SELECT T.id, T.montant, FN.etat "
                           "FROM niveau N INNER JOIN frais_niveau FN ON N.code = FN.code_niveau "
                           "INNER JOIN frais F ON F.id = FN.id_frais "
                           "INNER JOIN tranche T ON T.id_frais = F.id INNER JOIN classe C ON C.niv = N.code "
                           "WHERE FN.optionnel = '0' AND C.code = :classe ORDER BY F.priorite, F.id, T.ordre"),
            {{QStringLiteral("classe"), codeClasse}});
        // One row per instalment per student, e.g. 2 students and 3 instalments give 6 rows; each
        // row copies the attachment's etat and the rounded standard amount.
        QList<QVariantList> rows;
        while (q.next())
            for (const QString &mat : mats)
                rows.append({mat, q.value(0), money::round(q.value(1).toDouble()), q.value(2)});
        // insertRows takes 4 values per row, in the column order written in this statement.
        sqlbind::insertRows(QStringLiteral("INSERT INTO tranche_eleve (mat_eleve, id_tranche, montant, etat) VALUES "), 4,
                           rows);
        // Standing is recomputed for every student who received rows, before the single commit.
        standing::refresh(mats);
        guard.commit();
    });
}

void transferFeesOnClassChange(const QStringList &matricules, const QString &ancienneClasse,
                               const QString &nouvelleClasse, QStringList &acceptes, QStringList &refuses)
{
    feesql::requireWrite();
    feesql::wrapFailure(ErreurPrefix, [&] {
        TTransactionGuard guard;
        // Both classes are read first; an unknown class throws before anything is locked or
        // changed.
        const bool memeNiveau = niveauDeClasse(ancienneClasse) == niveauDeClasse(nouvelleClasse);
        QStringList changent;
        // Every student first, in matricule order, then his receipts.
        standing::verrouillerEleves(matricules);
        for (const QString &raw : matricules) {
            // Blank matricules are skipped and appear in neither output list; the lists are
            // appended to, not cleared.
            const QString mat = raw.trimmed();
            if (mat.isEmpty())
                continue;
            // Within one level the fees stay the same, so nobody is refused and no row moves;
            // across levels a valid receipt refuses the student.
            if (!memeNiveau && hasValidPaymentLocked(mat)) {
                // A refused student keeps his rows and reductions untouched.
                refuses << mat;
                continue;
            }
            acceptes << mat;
            if (!memeNiveau)
                changent << mat;
        }
        // For each accepted student changing level, his old rows are set aside or deleted and his
        // reductions are dropped.
        for (const QString &mat : changent) {
            // Cancelled receipts are audit records: they, their lines and the
            // rows their lines point to stay; those rows no longer count.
            dataModule().execYear(QStringLiteral("UPDATE tranche_eleve SET etat = 'A' WHERE mat_eleve = :mat "
                                         "AND EXISTS (SELECT 1 FROM versement V WHERE V.id_tranche_eleve = tranche_eleve.id)"),
                          matBind(mat));
            // The complement of the update above: rows that no payment line points to are deleted
            // outright.
            dataModule().execYear(QStringLiteral("DELETE FROM tranche_eleve WHERE mat_eleve = :mat "
                                         "AND NOT EXISTS (SELECT 1 FROM versement V WHERE V.id_tranche_eleve = tranche_eleve.id)"),
                          matBind(mat));
            // The reductions were spread over the deleted rows, so they are dropped with them.
            dataModule().execYear(QStringLiteral("DELETE FROM reduction_frais WHERE mat_eleve = :mat"), matBind(mat));
        }
        // The new level's compulsory fees go only to students whose level changed;
        // assignCompulsoryFees runs its own right check and TTransactionGuard inside this one.
        if (!changent.isEmpty())
            assignCompulsoryFees(changent, nouvelleClasse);
        guard.commit();
    });
}

// Same question as hasValidPaymentLocked but without FOR UPDATE, so the answer can be outdated by
// the time the caller acts.
bool hasValidPayment(const QString &matricule)
{
    bool found = false;
    feesql::wrapFailure(ErreurPrefix, [&] {
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT mat_eleve FROM recu R "
                                                   "WHERE R.etat = 'V' AND R.mat_eleve = :mat LIMIT 1"),
                                    matBind(matricule));
        found = q.next();
    });
    return found;
}

// montant is the whole reduction on the fee, not an addition: every call rebuilds the rows from
// the standard amounts, and 0 removes an existing reduction.
TReductionResult applyReduction(const TCFrais &frais, const QString &matricule, const TCMotifReduction &motif,
                                double montant)
{
    feesql::requireWrite(QStringLiteral("REDUCTION_FRAIS_PAR_ELEVE"));
    // NaN, infinite or negative amounts are refused before any transaction opens; zero passes.
    if (!std::isfinite(montant) || money::less(montant, 0))
        throw TRefusal(QStringLiteral("Le montant de la réduction est incorrect."), TRefusal::Kind::Warning);
    TReductionResult result;
    feesql::wrapFailure(ErreurPrefix, [&] {
        TTransactionGuard guard;
        // The student row is locked first, as in the other writes of this file.
        if (!lockEleve(matricule))
            throw TRefusal(QStringLiteral("Impossible de trouver un élève avec ce matricule : ") + matricule);
        const QVariantMap fm{{QStringLiteral("mat"), matricule}, {QStringLiteral("frais"), frais.GetId()}};
        const int lignes =
            dataModule().scalarYear(QStringLiteral("SELECT COUNT(*) FROM tranche_eleve TE INNER JOIN tranche T "
                                           "ON T.id = TE.id_tranche WHERE TE.etat = 'V' AND TE.mat_eleve = :mat "
                                           "AND T.id_frais = :frais"),
                            fm)
                .toInt();
        // Refused when the student holds no active row of this fee.
        if (lignes == 0)
            throw TRefusal(QStringLiteral("Cet élève ne doit pas ce frais."), TRefusal::Kind::Warning);
        // Only the value "1" of this year's parameter allows reductions after payment; a missing
        // parameter reads as "0".
        const bool apresVersement = TParametre::GetParamValueText(
                                        session().Annee,
                                        QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                                        QStringLiteral("0"))
                                    == QLatin1String("1");
        if (!apresVersement) {
            // What has been paid on the fee must not be lowered under it.
            QSqlQuery paye = dataModule().execYear(
                QStringLiteral("SELECT V.id FROM versement V INNER JOIN recu R ON R.numero = V.numero_recu "
                               "AND R.etat = 'V' INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                               "INNER JOIN tranche T ON T.id = TE.id_tranche "
                               "WHERE R.mat_eleve = :mat AND T.id_frais = :frais LIMIT 1 FOR UPDATE"),
                fm);
            // Any valid payment on this fee blocks the reduction when the parameter does not allow
            // it; the lines read stay locked.
            if (paye.next())
                throw TRefusal(QStringLiteral("Cet élève a déjà effectué un versement.\r\n Impossible de réduire les "
                                              "frais.\r\nVeuillez annuler tous les versements effectués par cet élève "
                                              "avant de réaliser cette opération."),
                               TRefusal::Kind::Warning);
        }

        // Money already paid on the fee stays paid: the reduction takes at most
        // what is still owed on it, and no row falls under what was paid on it.
        const QList<TTrancheStd> tranches = tranchesDuFrais(frais.GetId(), true);
        const QMap<int, qint64> payes = payeParTranche(matricule, frais.GetId());
        const qint64 plafond = plafondReductionCentimes(matricule, frais.GetId());
        const qint64 demande = money::toCentimes(montant);
        // Checked against the cap before any row is written.
        if (demande > plafond)
            throw TRefusal(reductionTropForteTexte(plafond), TRefusal::Kind::Warning);
        // Every instalment starts at its standard amount, so an earlier reduction is replaced
        // rather than stacked.
        QMap<int, qint64> nouveaux, standards;
        qint64 reste = demande;
        for (const TTrancheStd &t : tranches) {
            const qint64 standard = money::toCentimes(t.montant);
            nouveaux.insert(t.id, standard);
            standards.insert(t.id, standard);
            // Once the request is used up, the remaining instalments keep their standard amounts
            // and get no message.
            if (reste <= 0)
                continue;
            // One message per instalment touched, showing the reduction still to place before this
            // instalment.
            result.messages << QStringLiteral("FRAIS : ") + frais.GetLibelle() + QStringLiteral("\r\n")
                                   + QStringLiteral("MONTANT : ") + money::format(t.montant, 0) + QStringLiteral("\r\n")
                                   + QStringLiteral("Reduction : ") + money::format(money::fromCentimes(reste), 0);
            if (standard >= reste) {
                nouveaux[t.id] = standard - reste;
                reste = 0;
            } else {
                nouveaux[t.id] = 0;
                reste -= standard;
            }
        }
        // No reduced row may fall under what was paid on it; e.g. with 30 000 paid on order 2, a
        // 20 000 request passes the cap (50 000) but would set order 2 to 10 000, so it is
        // refused.
        for (auto it = nouveaux.cbegin(); it != nouveaux.cend(); ++it)
            if (it.value() < standards.value(it.key()) && it.value() < payes.value(it.key(), 0))
                throw TRefusal(reductionTropForteTexte(plafond), TRefusal::Kind::Warning);
        // Every instalment is rewritten, so rows of an earlier, larger reduction return to their
        // standard amounts.
        for (const TTrancheStd &t : tranches)
            dataModule().execYear(QStringLiteral("UPDATE tranche_eleve SET montant = :montant WHERE etat = 'V' "
                                         "AND mat_eleve = :mat AND id_tranche = :id_tranche"),
                          {{QStringLiteral("montant"), money::fromCentimes(nouveaux.value(t.id))},
                           {QStringLiteral("mat"), matricule},
                           {QStringLiteral("id_tranche"), t.id}});
        // reste stays above 0 only when the request exceeds the sum of all the fee's standard
        // amounts.
        result.montantApplique = money::fromCentimes(demande - reste);

        const QString fraisTexte = fraisJournalText(frais);
        // Only the oldest reduction row of this student and fee is read and changed; FOR UPDATE
        // keeps it locked.
        QSqlQuery existant = dataModule().execYear(QStringLiteral("SELECT id FROM reduction_frais WHERE id_frais = :frais "
                                                          "AND mat_eleve = :mat ORDER BY id FOR UPDATE"),
                                           fm);
        const QString laid = feesql::plainAmount(result.montantApplique);
        if (existant.next()) {
            const int idReduction = existant.value(0).toInt();
            // A non-zero result rewrites the amount and the reason; a zero result deletes the row
            // and journals a cancellation.
            if (!money::isZero(result.montantApplique)) {
                dataModule().execYear(QStringLiteral("UPDATE reduction_frais SET montant = :montant, motif = :motif, "
                                             "id_motif = :id_motif WHERE id = :id_reduction"),
                              {{QStringLiteral("montant"), result.montantApplique},
                               {QStringLiteral("motif"), motif.GetMotif()},
                               {QStringLiteral("id_motif"), motif.GetId()},
                               {QStringLiteral("id_reduction"), idReduction}});
                UpdateJournal(session().Login,
                              QStringLiteral("Modification de la réduction sur le frais ") + fraisTexte
                                  + QStringLiteral(", pour l'élève de matricule ") + matricule + QStringLiteral("\r\n")
                                  + QStringLiteral("Nouvelle réduction : ") + laid,
                              journal::DomaineVersements, journal::OperationModification);
            } else {
                dataModule().execYear(QStringLiteral("DELETE FROM reduction_frais WHERE id = :id_reduction"),
                              {{QStringLiteral("id_reduction"), idReduction}});
                UpdateJournal(session().Login,
                              QStringLiteral("Annulation de la réduction sur le frais ") + fraisTexte
                                  + QStringLiteral(" pour l'élève de matricule ") + matricule,
                              journal::DomaineVersements, journal::OperationModification);
            }
        } else if (!money::isZero(result.montantApplique)) {
            // No reduction and no row before: nothing to record.
            dataModule().execYear(QStringLiteral("INSERT INTO reduction_frais (id_frais, mat_eleve, montant, motif, id_motif) "
                                         "VALUES (:id_frais, :mat_eleve, :montant, :motif, :id_motif)"),
                          {{QStringLiteral("id_frais"), frais.GetId()},
                           {QStringLiteral("mat_eleve"), matricule},
                           {QStringLiteral("montant"), result.montantApplique},
                           {QStringLiteral("motif"), motif.GetMotif()},
                           {QStringLiteral("id_motif"), motif.GetId()}});
            UpdateJournal(session().Login,
                          QStringLiteral("Réduction des frais ") + fraisTexte + QStringLiteral(" pour l'élève de matricule ")
                              + matricule + QStringLiteral("\r\n") + QStringLiteral(" Montant de la réduction = ") + laid,
                          journal::DomaineVersements, journal::OperationModification);
        }

        QList<standing::TChange> changes;
        // Standing is recomputed after the rows changed, and each change is journaled under the
        // matricule alone.
        standing::refresh(matricule, &changes);
        for (const standing::TChange &c : changes)
            UpdateJournal(session().Login,
                          QStringLiteral("Changement de statut de l'élève ayant pour matricule ") + c.matricule
                              + QStringLiteral("\r\n") + QStringLiteral(" Nouveau Statut : ")
                              + (c.enRegle ? QStringLiteral("En Règle") : QStringLiteral("Non En Règle")),
                          journal::DomaineEleves, journal::OperationModification);
        // Read inside the transaction, after refresh, so it reflects the new amounts.
        result.enRegle = standing::estEnRegle(matricule);
        guard.commit();
    });
    return result;
}

// Reduction computed from the rows, not from reduction_frais: standard amounts minus the amounts
// on the student's active rows, only for fees attached with etat 'V' to the level of his current
// class; e.g. 80 000 standard and rows of 40 000 and 0 give 40 000. An empty idsFrais covers every
// fee.
double getTotalReduction(const QString &matricule, const QList<int> &idsFrais)
{
    double total = 0;
    feesql::wrapFailure(ErreurPrefix, [&] {
        QVariantMap binds = matBind(matricule);
        QString filtre;
        if (!idsFrais.isEmpty())
            filtre = QStringLiteral(" AND F.id IN (") + sqlbind::inList(QStringLiteral("frais"), idsFrais, binds)
                     + QLatin1Char(')');
        total = dataModule().scalarYear(QStringLiteral("SELECT COALESCE(SUM(T.montant), 0) - COALESCE(SUM(TE.montant), 0) "
                                               "FROM frais F INNER JOIN frais_niveau FN ON FN.id_frais = F.id "
                                               "AND FN.etat = 'V' "
                                               "INNER JOIN classe C ON C.niv = FN.code_niveau "
                                               "INNER JOIN eleve E ON E.idclasse = C.code AND E.mat = :mat "
                                               "INNER JOIN tranche T ON T.id_frais = F.id "
                                               "INNER JOIN tranche_eleve TE ON TE.id_tranche = T.id "
                                               "AND TE.mat_eleve = E.mat AND TE.etat = 'V' WHERE 1 = 1")
                                    + filtre,
                                binds)
                    .toDouble();
    });
    return money::round(total);
}

// Amount from getTotalReduction; reason from the oldest reduction_frais row, left empty when there
// is none.
TReductionFrais getReductionForFee(const QString &matricule, int idFrais)
{
    TReductionFrais r;
    feesql::wrapFailure(ErreurPrefix, [&] {
        r.montant = getTotalReduction(matricule, {idFrais});
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT motif FROM reduction_frais WHERE mat_eleve = :mat "
                                                   "AND id_frais = :frais ORDER BY id LIMIT 1"),
                                    {{QStringLiteral("mat"), matricule}, {QStringLiteral("frais"), idFrais}});
        if (q.next())
            r.motif = q.value(0).toString();
    });
    return r;
}

// Compulsory fees of his level he holds active rows of, for a student not marked excluded;
// DISTINCT because the joins give one row per instalment. A negative maximum means no limit.
QList<TCFrais> getListeFraisParEleve(const QString &matricule, int maximum)
{
    QList<TCFrais> out;
    feesql::wrapFailure(AnnulePrefix, [&] {
        QString sql = QStringLiteral(
            "SELECT DISTINCT F.id, F.libelle, F.montant, F.priorite FROM frais F "
            "INNER JOIN frais_niveau FN ON FN.id_frais = F.id AND FN.etat = 'V' AND FN.optionnel = '0' "
            "INNER JOIN classe C ON C.niv = FN.code_niveau "
            "INNER JOIN eleve E ON E.idclasse = C.code AND E.mat = :mat AND E.exclu = '0' "
            "INNER JOIN tranche T ON T.id_frais = F.id "
            "INNER JOIN tranche_eleve TE ON TE.id_tranche = T.id AND TE.mat_eleve = E.mat AND TE.etat = 'V' "
            "ORDER BY F.priorite ASC, F.libelle ASC");
        QVariantMap binds = matBind(matricule);
        if (maximum >= 0) {
            sql += QStringLiteral(" LIMIT :maximum");
            binds.insert(QStringLiteral("maximum"), maximum);
        }
        QSqlQuery q = dataModule().execYear(sql, binds);
        out = readFrais(q);
    });
    return out;
}

// Latest due date among the fee's instalments, as dd/MM/yyyy; a fee with no instalment gives NULL
// here and an empty string is returned.
QString getDateLimiteFrais(int idFrais)
{
    QString out;
    feesql::wrapFailure(AnnulePrefix, [&] {
        const QVariant v = dataModule().scalarYear(
            QStringLiteral("SELECT MAX(T.date_limite_payement) FROM tranche T WHERE T.id_frais = :id"),
            {{QStringLiteral("id"), idFrais}});
        if (v.isValid() && !v.isNull())
            out = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    });
    return out;
}

// ---------------------------------------------------------------- one student's fees

namespace {

// Fees of the student's level the user may collect and the student has not
// paid on a valid receipt through an active attachment.
QString modifiablesSql(QVariantMap &binds, const QString &mat, const QString &login)
{
    // Fills the binds the returned subquery needs; the caller must run it with the same map.
    binds.insert(QStringLiteral("mat"), mat);
    binds.insert(QStringLiteral("login"), login);
    return QStringLiteral(
               "SELECT F.id FROM frais F INNER JOIN frais_niveau FN ON FN.id_frais = F.id AND FN.etat = 'V' "
               "INNER JOIN classe C ON C.niv = FN.code_niveau "
               "INNER JOIN eleve E ON E.idclasse = C.code AND E.mat = :mat WHERE ")
           + TCFrais::authorisationCondition(QStringLiteral("F.id"), QStringLiteral("login"))
           + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM recu R INNER JOIN recu_frais RF ON RF.numero_recu = R.numero "
                            "INNER JOIN frais_niveau FX ON FX.id = RF.id_frais_niveau AND FX.etat = 'V' "
                            "WHERE R.etat = 'V' AND R.mat_eleve = E.mat AND FX.id_frais = F.id)");
}

// Relies on the :mat bind that modifiablesSql inserted.
const QString HoldsActiveRow = QStringLiteral(
    "EXISTS (SELECT 1 FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
    "WHERE T.id_frais = F.id AND TE.mat_eleve = :mat AND TE.etat = 'V')");

// Splits the fees the user may change for the student: attribues true keeps those he holds an
// active row of, false those he does not; sorted by label.
QList<TCFrais> fraisDuJeu(const QString &mat, const QString &login, bool attribues)
{
    QVariantMap binds;
    const QString ids = modifiablesSql(binds, mat, login);
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT F.id, F.libelle, F.montant, F.priorite FROM frais F WHERE F.id IN (")
                                    + ids + QStringLiteral(") AND ") + (attribues ? QString() : QStringLiteral("NOT "))
                                    + HoldsActiveRow + QStringLiteral(" ORDER BY F.libelle ASC"),
                                binds);
    return readFrais(q);
}

} // namespace

// The gate ajouterFraisAEleve checks a fee against.
QList<int> fraisModifiablesPourEleve(const QString &matricule, const QString &login)
{
    QVariantMap binds;
    QSqlQuery q = dataModule().execYear(modifiablesSql(binds, matricule, login) + QStringLiteral(" ORDER BY F.libelle"), binds);
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

QList<TCFrais> fraisAttribuesAEleve(const QString &matricule, const QString &login)
{
    return fraisDuJeu(matricule, login, true);
}

QList<TCFrais> fraisNonAttribuesAEleve(const QString &matricule, const QString &login)
{
    return fraisDuJeu(matricule, login, false);
}

void ajouterFraisAEleve(const TCFrais &frais, const QString &matricule)
{
    feesql::requireWrite(QStringLiteral("PARAMETRE_FRAIS_PAR_ELEVE"));
    // An id of 0 or below means no fee was chosen; refused before the transaction.
    if (frais.GetId() <= 0)
        throw TRefusal(QStringLiteral("Aucun Frais sélectionné pour être ajouté à un élève"));
    feesql::wrapFailure(QStringLiteral("Une erreur est survenue : \r\n"), [&] {
        TTransactionGuard guard;
        if (!lockEleve(matricule))
            throw TRefusal(QStringLiteral("Impossible de trouver un élève avec ce matricule : ") + matricule);
        // Refused when the fee is not among those the user may change for this student.
        if (!fraisModifiablesPourEleve(matricule, session().Login).contains(frais.GetId()))
            throw TRefusal(QStringLiteral("Ce frais ne peut pas être attribué à cet élève."), TRefusal::Kind::Warning);
        // Only active rows count, so a fee whose rows were set aside 'A' can be given again: new
        // 'V' rows are added beside the old ones.
        const int actives =
            dataModule().scalarYear(QStringLiteral("SELECT COUNT(*) FROM tranche_eleve TE INNER JOIN tranche T "
                                           "ON T.id = TE.id_tranche WHERE T.id_frais = :frais AND TE.mat_eleve = :mat "
                                           "AND TE.etat = 'V'"),
                            {{QStringLiteral("frais"), frais.GetId()}, {QStringLiteral("mat"), matricule}})
                .toInt();
        if (actives > 0)
            throw TRefusal(QStringLiteral("Ce frais est déjà attribué à cet élève."), TRefusal::Kind::Warning);
        QList<QVariantList> rows;
        // Standard amounts, rounded, in instalment order; no reduction is applied to new rows.
        for (const TTrancheStd &t : tranchesDuFrais(frais.GetId(), false))
            rows.append({t.id, matricule, money::round(t.montant), QStringLiteral("V")});
        sqlbind::insertRows(QStringLiteral("INSERT INTO tranche_eleve (id_tranche, mat_eleve, montant, etat) VALUES "), 4,
                           rows);
        const TEleveNom n = nomEleve(matricule);
        UpdateJournal(session().Login,
                      QStringLiteral("Ajout du Frais ") + fraisJournalText(frais) + QStringLiteral(" à l'élève ")
                          + matricule + QStringLiteral(" -- ") + n.nom + QStringLiteral(" -- ") + n.prenom,
                      journal::DomaineEleves, journal::OperationModification);
        // Standing is recomputed and each change journaled before the commit.
        QList<standing::TChange> changes;
        standing::refresh(matricule, &changes);
        journalStatut(changes);
        guard.commit();
    });
}

TRetraitFrais retirerFraisEleve(const TCFrais &frais, const QString &matricule)
{
    feesql::requireWrite(QStringLiteral("PARAMETRE_FRAIS_PAR_ELEVE"));
    if (frais.GetId() <= 0)
        throw TRefusal(QStringLiteral("Aucun Frais sélectionné pour suppression"));
    TRetraitFrais result = TRetraitFrais::Supprime;
    feesql::wrapFailure(QStringLiteral("Une erreur est survenue : \r\n"), [&] {
        TTransactionGuard guard;
        if (!lockEleve(matricule))
            throw TRefusal(QStringLiteral("Impossible de trouver un élève avec ce matricule : ") + matricule);
        const QVariantMap fm{{QStringLiteral("frais"), frais.GetId()}, {QStringLiteral("mat"), matricule}};
        // Receipts with a line on any attachment of this fee, whatever the attachment's state,
        // locked for the transaction.
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT R.etat FROM recu R INNER JOIN recu_frais RF "
                                                   "ON RF.numero_recu = R.numero INNER JOIN frais_niveau FN "
                                                   "ON FN.id = RF.id_frais_niveau WHERE R.mat_eleve = :mat "
                                                   "AND FN.id_frais = :frais FOR UPDATE"),
                                    fm);
        // recus is true when receipts exist; any valid one refuses, so reaching the removal means
        // all of them are cancelled.
        bool recus = false;
        while (q.next()) {
            recus = true;
            if (q.value(0).toString() == QLatin1String("V"))
                throw TRefusal(QStringLiteral("Il y a des Versements VALIDES pour ce Frais effectués par cet élève\r\n"
                                              "Impossible de le retirer parmi les frais de l'élève."),
                               TRefusal::Kind::Warning);
        }
        // The commit is inside the lambda, so both paths commit only after the journal and
        // standing are written.
        const auto retirer = [&] {
            // Cancelled receipts only: rows are set aside 'A' and the reduction row is kept,
            // result Desactive.
            if (recus) {
                dataModule().execYear(QStringLiteral("UPDATE tranche_eleve SET etat = 'A' WHERE id_tranche IN "
                                             "(SELECT T.id FROM tranche T WHERE T.id_frais = :frais) AND mat_eleve = :mat"),
                              fm);
                result = TRetraitFrais::Desactive;
            } else {
                // No receipt at all: rows are deleted; result stays Supprime.
                dataModule().execYear(QStringLiteral("DELETE FROM tranche_eleve WHERE mat_eleve = :mat AND id_tranche IN "
                                             "(SELECT T.id FROM tranche T WHERE T.id_frais = :frais)"),
                              fm);
                // A reduction on a fee he no longer owes would be reported for nothing.
                dataModule().execYear(QStringLiteral("DELETE FROM reduction_frais WHERE mat_eleve = :mat AND id_frais = :frais"),
                              fm);
            }
            const TEleveNom n = nomEleve(matricule);
            UpdateJournal(session().Login,
                          QStringLiteral("Annulation du Frais ") + fraisJournalText(frais) + QStringLiteral(" pour l'élève ")
                              + matricule + QStringLiteral(" -- ") + n.nom + QStringLiteral(" -- ") + n.prenom,
                          journal::DomaineEleves, journal::OperationModification);
            QList<standing::TChange> changes;
            standing::refresh(matricule, &changes);
            journalStatut(changes);
            guard.commit();
        };
        // Setting the rows aside reports its failures in its own words.
        if (recus)
            feesql::wrapFailure(QStringLiteral("Une erreur est survenue. Opération annulée.\r\n"), retirer);
        else
            retirer();
    });
    return result;
}

// The cap of plafondReductionCentimes in currency units, for the reduction dialog.
double plafondReduction(const QString &matricule, int idFrais)
{
    return money::fromCentimes(plafondReductionCentimes(matricule, idFrais));
}

// Unlike payeParTranche, counts payments on valid receipts through any of the student's rows of
// the fee, active or set aside.
double montantVerseSurFrais(const QString &matricule, int idFrais)
{
    return money::round(dataModule().scalarYear(QStringLiteral("SELECT COALESCE(SUM(V.montant), 0) FROM versement V "
                                                       "INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
                                                       "AND R.mat_eleve = :mat "
                                                       "INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve "
                                                       "INNER JOIN tranche T ON T.id = TE.id_tranche "
                                                       "WHERE T.id_frais = :frais"),
                                          {{QStringLiteral("mat"), matricule}, {QStringLiteral("frais"), idFrais}})
                              .toDouble());
}

TEleveFrais eleveFraisInfo(const QString &matricule)
{
    // LEFT JOINs: a missing person or class leaves those fields empty instead of losing the
    // student.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT E.mat, P.nom, P.pnom, E.idclasse, C.niv FROM eleve E "
                                               "LEFT JOIN personne P ON P.mat = E.mat "
                                               "LEFT JOIN classe C ON C.code = E.idclasse WHERE E.mat = :mat"),
                                matBind(matricule));
    // An unknown matricule returns a default TEleveFrais.
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

bool reductionBloqueeParVersement(const QString &matricule)
{
    // Same parameter and default as applyReduction: only "1" allows reductions after payment.
    const bool apres = TParametre::GetParamValueText(
                           session().Annee,
                           QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                           QStringLiteral("0"))
                       == QLatin1String("1");
    // Looks at any valid receipt of the student, not only on one fee, and without locking;
    // applyReduction checks again per fee inside its transaction.
    return !apres && hasValidPayment(matricule);
}
