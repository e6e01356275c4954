/*
 * Carries out the fee operations: creating, editing and deleting fees with their instalments,
 * attaching fees to school levels and withdrawing them, and maintaining fee categories, plus the
 * reads behind the fee screens. Each write first checks the session's rights with
 * feesql::requireWrite and validates its input, refusing through TRefusal. It then pre-checks
 * conflicts without locks and repeats the check with FOR UPDATE inside inTransaction. When what
 * students owe changes, the students are locked with standing::verrouillerEleves before their
 * instalment rows are touched, and standing::refresh recomputes their standing before the
 * transaction ends. Every change is recorded in the payments journal.
 */
#include "fees/FraisOps.h"
#include "core/SqlLists.h"
#include "core/ALDataModuleU.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "fees/FeesSql.h"
#include "fees/MontantTexte.h"
#include "fees/Standing.h"
#include "fees/UniteCFrais.h"

namespace {

// Never returns: it always throws, with the Error kind unless told otherwise.
void refuse(const QString &text, TRefusal::Kind kind = TRefusal::Kind::Error) { throw TRefusal(text, kind); }

// The day/month/year form that the refusal texts show.
QString dateText(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// An amount is accepted only when it parses, is finite and is strictly above zero. "0", "-5" and
// text that does not parse are all rejected. montant may be written even when false is returned.
bool montantValide(const QString &texte, double &montant)
{
    return saisiemontant::lireTexte(texte, montant) && std::isfinite(montant) && money::greater(montant, 0);
}

// Surrounding spaces are ignored. Any integer passes, negative ones included, while empty or
// non-numeric text fails.
bool prioriteValide(const QString &texte, int &priorite)
{
    bool ok = false;
    priorite = texte.trimmed().toInt(&ok);
    return ok;
}

// An id of 0 or less becomes a null int, so the bound category_id is stored as NULL. For example,
// 0 clears the fee's category.
QVariant categorieValue(int idCategorie)
{
    return idCategorie > 0 ? QVariant(idCategorie) : QVariant(QMetaType::fromType<int>());
}

// Records the entry under the session's login, in the payments domain.
void journalVersements(const QString &libelle, const QString &operation)
{
    UpdateJournal(session().Login, libelle, journal::DomaineVersements, operation);
}

// Returns the matricules of every student in a class of the level, ordered by matricule, as plain
// strings ready for locking.
QStringList elevesDuNiveau(const QString &codeNiveau)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT E.mat FROM eleve E INNER JOIN classe C ON E.idclasse = C.code "
                                               "AND C.niv = :niveau ORDER BY E.mat"),
                                {{QStringLiteral("niveau"), codeNiveau}});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Locks (students, then their instalment rows, the order payments take them
// in) every student holding an active row of the instalment, until a fresh
// read finds nobody new: one given the fee meanwhile is locked too.
QStringList verrouillerDebiteurs(int idTranche)
{
    // Example: the first read finds A and B, and both are locked. Another desk then gives the fee
    // to C, so the second read finds A, B and C and C is locked. The third read finds nobody new,
    // and A, B and C are returned.
    QStringList verrouilles;
    for (;;) {
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT DISTINCT mat_eleve FROM tranche_eleve "
                                                           "WHERE id_tranche = :id_tranche AND etat = 'V'"),
                                            {{QStringLiteral("id_tranche"), idTranche}});
        QStringList nouveaux;
        while (q.next())
            if (!verrouilles.contains(q.value(0).toString()))
                nouveaux << q.value(0).toString();
        if (nouveaux.isEmpty())
            return verrouilles;
        verrouilles << nouveaux;
        standing::verrouillerEleves(nouveaux);
    }
}

// The text is appended right after an IN keyword. Any query that uses it must bind "niveau".
const QString ElevesDuNiveauSql = QStringLiteral(
    "(SELECT E.mat FROM eleve E INNER JOIN classe C ON (E.idclasse = C.code AND C.niv = :niveau))");

} // namespace

namespace fraisops {

// Returns the amount rounded by money::round. It refuses an amount of zero or less, one above
// reste, an invalid date, or a date before a valid minimum. An invalid minimum sets no lower bound
// on the date.
double verifierTranche(const QString &montantTexte, double reste, const QDate &date, const QDate &minimum)
{
    double montant = 0;
    if (!montantValide(montantTexte, montant) || money::greater(montant, reste))
        refuse(QStringLiteral("Le monatnt saisit est invalide.\r\nBien vouloir recommencer"));
    if (!date.isValid() || (minimum.isValid() && date < minimum))
        refuse(QStringLiteral("Le délais de payement doit être une date après le ") + dateText(minimum));
    return money::round(montant);
}

// Returns the id of the new fee. All validation happens before the transaction, so a refused input
// writes nothing.
int creerFrais(const TFraisSaisie &s, const QDate &aujourdhui)
{
    feesql::requireWrite(DroitFrais);
    const QString libelle = s.libelle.trimmed();
    if (libelle.isEmpty())
        refuse(QStringLiteral("Veuillez indiquer le libéllé de ce frais"));
    int priorite = 0;
    if (!prioriteValide(s.priorite, priorite))
        refuse(QStringLiteral("La priorité est Invalide"));
    double montant = 0;
    if (!montantValide(s.montant, montant))
        refuse(QStringLiteral("Montant Invalide"));
    montant = money::round(montant);

    QList<TTrancheSaisie> tranches;
    // With several instalments, their sum must equal the fee to the centime. Comparing integer
    // centimes keeps float error out of the check. For example, 20000 + 30000 gives 2000000 +
    // 3000000 = 5000000, which matches a fee of 50000.
    if (s.plusieursTranches) {
        qint64 somme = 0;
        for (const TTrancheSaisie &t : s.tranches)
            somme += money::toCentimes(t.montant);
        if (somme != money::toCentimes(montant))
            refuse(QStringLiteral("La somme des tranches est différentes de ") + money::format(montant, 0));
        // Each instalment falls due on or after the previous one, the first not before today.
        QDate minimum = aujourdhui;
        for (const TTrancheSaisie &t : s.tranches) {
            if (!money::greater(t.montant, 0))
                refuse(QStringLiteral("Le monatnt saisit est invalide.\r\nBien vouloir recommencer"));
            if (!t.dateLimite.isValid() || t.dateLimite < minimum)
                refuse(QStringLiteral("Le délais de payement doit être une date après le ") + dateText(minimum));
            // Each limit becomes the floor for the next. Since only an earlier date is refused,
            // two instalments may share the same due date.
            minimum = t.dateLimite;
            tranches.append({money::round(t.montant), t.dateLimite});
        }
    } else {
        // A single instalment carries the whole rounded amount. Its due date may not be before
        // today.
        if (!s.dateLimite.isValid() || s.dateLimite < aujourdhui)
            refuse(QStringLiteral("Le délais de payement doit être une date après le ") + dateText(aujourdhui));
        tranches.append({montant, s.dateLimite});
    }
    const QString doublon = QStringLiteral("Il existe déjà un frais avec ce libellé. \r\n"
                                           "Bien vouloir modifier le libellé saisie.");
    // This early check refuses a duplicate label before a transaction is opened. The same check is
    // repeated under lock inside, because another desk may insert the label in between.
    if (dataModule().execYear(QStringLiteral("SELECT id FROM frais WHERE libelle = :libelle"),
                      {{QStringLiteral("libelle"), libelle}})
            .next())
        refuse(doublon);

    int id = 0;
    inTransaction([&] {
        if (dataModule().execYear(QStringLiteral("SELECT id FROM frais WHERE libelle = :libelle FOR UPDATE"),
                          {{QStringLiteral("libelle"), libelle}})
                .next())
            refuse(doublon);
        QVariantMap binds{{QStringLiteral("libelle"), libelle},
                          {QStringLiteral("montant"), montant},
                          {QStringLiteral("priorite"), priorite}};
        QString sql;
        // category_id is written only for a positive id. Otherwise the column is left out of the
        // insert.
        if (s.idCategorie > 0) {
            sql = QStringLiteral("INSERT INTO frais (libelle, montant, priorite, category_id) "
                                 "VALUES (:libelle, :montant, :priorite, :category_id)");
            binds.insert(QStringLiteral("category_id"), s.idCategorie);
        } else {
            sql = QStringLiteral("INSERT INTO frais (libelle, montant, priorite) VALUES (:libelle, :montant, :priorite)");
        }
        // The key of this very insert: another desk may be creating a fee too.
        const QVariant key = dataModule().execYear(sql, binds).lastInsertId();
        // A missing or non-positive key raises TAppException, so no instalment is ever linked to
        // id 0.
        if (!key.isValid() || key.toInt() <= 0)
            throw TAppException(QStringLiteral("Il y a un problème : frais non enregistrés"));
        id = key.toInt();
        // Instalment order is 1-based and follows the entered order. For example, two instalments
        // give rows (1, m1, d1, id) and (2, m2, d2, id), which is 4 values per row, matching the
        // column count passed to insertRows.
        QList<QVariantList> rows;
        for (int i = 0; i < tranches.size(); ++i)
            rows.append({i + 1, tranches[i].montant, tranches[i].dateLimite, id});
        sqlbind::insertRows(QStringLiteral("INSERT INTO tranche (ordre, montant, date_limite_payement, id_frais) VALUES "),
                           4, rows);
        // For example, the entry reads "Création du frais 12 -- Cantine -- 50000".
        journalVersements(QStringLiteral("Création du frais ") + QString::number(id) + QStringLiteral(" -- ") + libelle
                              + QStringLiteral(" -- ") + feesql::plainAmount(montant),
                          journal::OperationAjout);
    });
    return id;
}

// Uses the same input rules as creation. The label must be unique among the other fees, so keeping
// the fee's own label is allowed.
void modifierFrais(int idFrais, const QString &libelleSaisi, const QString &prioriteTexte, const QString &montantTexte,
                   int idCategorie)
{
    feesql::requireWrite(DroitFrais);
    const QString libelle = libelleSaisi.trimmed();
    if (libelle.isEmpty())
        refuse(QStringLiteral("Veuillez indiquer le libéllé de ce frais"));
    int priorite = 0;
    if (!prioriteValide(prioriteTexte, priorite))
        refuse(QStringLiteral("La priorité est Invalide"));
    double montant = 0;
    if (!montantValide(montantTexte, montant))
        refuse(QStringLiteral("Montant Invalide"));
    montant = money::round(montant);
    const QVariantMap unique{{QStringLiteral("libelle"), libelle}, {QStringLiteral("id_frais"), idFrais}};
    const QString uniqueSql = QStringLiteral("SELECT id FROM frais WHERE libelle = :libelle AND id != :id_frais");
    const QString doublon = QStringLiteral("Il existe déjà un frais avec ce libellé. \r\n"
                                           "Bien vouloir modifier le libellé saisie.");
    if (dataModule().execYear(uniqueSql, unique).next())
        refuse(doublon);

    // Called before the transaction starts, like the other operations that lock students and
    // recompute their standing.
    standing::lecturesValidees();
    inTransaction([&] {
        // Locks the fee row, which supprimerFrais and addFraisToNiveau also lock. A fee deleted in
        // the meantime is refused as a warning.
        QSqlQuery cur = dataModule().execYear(QStringLiteral("SELECT montant FROM frais WHERE id = :id FOR UPDATE"),
                                      {{QStringLiteral("id"), idFrais}});
        if (!cur.next())
            refuse(QStringLiteral("Ce frais n'existe plus."), TRefusal::Kind::Warning);
        const double ancien = cur.value(0).toDouble();
        QSqlQuery tq = dataModule().execYear(QStringLiteral("SELECT id FROM tranche WHERE id_frais = :id FOR UPDATE"),
                                     {{QStringLiteral("id"), idFrais}});
        QList<int> tranches;
        while (tq.next())
            tranches << tq.value(0).toInt();
        // The amount of a fee with several instalments cannot be spread safely, so such a fee is
        // refused here, even for a label-only change.
        if (tranches.size() > 1)
            refuse(QStringLiteral("Impossible de moifier un frais ayant plusieurs tranches"));
        // Example: moving from 50000 to 52500 gives a difference of 250000 centimes.
        const qint64 difference = money::toCentimes(montant) - money::toCentimes(ancien);
        // The students who owe the instalment are locked before the receipts
        // are looked at: a payment on the fee that holds one of them is then
        // committed and seen, and none can start until this change ends.
        QStringList eleves;
        // The debtors are locked, and payments are looked for, only when the amount changes. A
        // change of label, priority or category alone still goes through on a fee that has already
        // been paid.
        if (difference != 0) {
            if (tranches.size() == 1)
                eleves = verrouillerDebiteurs(tranches.first());
            if (TCFrais::PaymentAlreadyRegistered(idFrais, session().Annee))
                refuse(QStringLiteral("Ce frais a déjà fait l'objet d'un versement valide : son montant ne peut plus "
                                      "être modifié."),
                       TRefusal::Kind::Warning);
        }
        // category_id is always rewritten. An id of 0 or less clears it.
        dataModule().execYear(QStringLiteral("UPDATE frais SET libelle = :libelle, priorite = :priorite, montant = :montant, "
                                     "category_id = :category_id WHERE id = :id"),
                      {{QStringLiteral("libelle"), libelle},
                       {QStringLiteral("priorite"), priorite},
                       {QStringLiteral("montant"), montant},
                       {QStringLiteral("category_id"), categorieValue(idCategorie)},
                       {QStringLiteral("id"), idFrais}});
        // Example with a fee moving from 50000 to 52500 (difference +2500): a student row at 45000
        // (a 5000 reduction) becomes 47500. With a drop to 40000 (difference -10000), the same row
        // becomes 35000, and a row at 3000 is clamped to 0 by GREATEST. Reductions above the new
        // fee are then capped by LEAST.
        if (tranches.size() == 1 && difference != 0) {
            const int idTranche = tranches.first();
            dataModule().execYear(QStringLiteral("UPDATE tranche SET montant = :montant WHERE id = :id_tranche"),
                          {{QStringLiteral("montant"), montant}, {QStringLiteral("id_tranche"), idTranche}});
            // Each student keeps his own reduction: his row moves by the same
            // difference.
            dataModule().execYear(QStringLiteral("UPDATE tranche_eleve SET montant = GREATEST(0, ROUND(montant + :difference, 2)) "
                                         "WHERE id_tranche = :id_tranche AND etat = 'V'"),
                          {{QStringLiteral("difference"), money::fromCentimes(difference)},
                           {QStringLiteral("id_tranche"), idTranche}});
            // A reduction can no longer exceed the fee.
            dataModule().execYear(QStringLiteral("UPDATE reduction_frais SET montant = LEAST(montant, :montant) "
                                         "WHERE id_frais = :id"),
                          {{QStringLiteral("montant"), montant}, {QStringLiteral("id"), idFrais}});
            // Recomputes the standing of the students locked above. The list is empty when the fee
            // had no instalment row.
            standing::refresh(eleves);
        }
        // The entry is written on every successful edit, whether or not the amount changed.
        journalVersements(QStringLiteral("Modification du frais ") + QString::number(idFrais) + QStringLiteral(" -- ")
                              + libelle + QStringLiteral(" -- ") + feesql::plainAmount(montant),
                          journal::OperationModification);
    });
}

// Refuses when any link to a level exists, active or deactivated. Deactivated links keep their
// cancelled receipts, so those links still block deletion.
void verifierSuppressionFrais(int idFrais)
{
    if (dataModule().execYear(QStringLiteral("SELECT id FROM frais_niveau WHERE id_frais = :id LIMIT 1"),
                      {{QStringLiteral("id"), idFrais}})
            .next())
        refuse(QStringLiteral("Ce frais est associé à un niveau.\r\n"
                              "Veuillez d'abord modifier le paramètrage des frais par niveau"),
               TRefusal::Kind::Warning);
}

void supprimerFrais(int idFrais)
{
    feesql::requireWrite(DroitFrais);
    // This early check refuses before any lock is taken. The same question is asked again inside
    // the transaction, under lock.
    verifierSuppressionFrais(idFrais);
    inTransaction([&] {
        QSqlQuery cur = dataModule().execYear(QStringLiteral("SELECT libelle FROM frais WHERE id = :id FOR UPDATE"),
                                      {{QStringLiteral("id"), idFrais}});
        if (!cur.next())
            refuse(QStringLiteral("Ce frais n'existe plus."), TRefusal::Kind::Warning);
        const QString libelle = cur.value(0).toString();
        // Another desk may have attached it meanwhile.
        if (dataModule().execYear(QStringLiteral("SELECT id FROM frais_niveau WHERE id_frais = :id LIMIT 1 FOR UPDATE"),
                          {{QStringLiteral("id"), idFrais}})
                .next())
            verifierSuppressionFrais(idFrais);
        const QVariantMap b{{QStringLiteral("id"), idFrais}};
        // Rows that point at the fee are removed first, and the fee row itself is removed last.
        dataModule().execYear(QStringLiteral("DELETE FROM auth_frais WHERE id_frais = :id"), b);
        dataModule().execYear(QStringLiteral("DELETE FROM tranche WHERE id_frais = :id"), b);
        dataModule().execYear(QStringLiteral("DELETE FROM frais WHERE id = :id"), b);
        journalVersements(QStringLiteral("Suppression du frais ") + QString::number(idFrais) + QStringLiteral(" -- ")
                              + libelle,
                          journal::OperationSuppression);
    });
}

// Does not check rights itself, since ajouterFraisAuNiveau does that first. Every failure except a
// refusal or an uncertain outcome gains the "Operation annuléé" prefix. The guard commits only
// when every step below has passed.
void addFraisToNiveau(int idFrais, const QString &codeNiveau, const QString &optionnel)
{
    feesql::wrapFailure(QStringLiteral("Operation annuléé. Une erreur est survenue :\r\n"), [&] {
        TTransactionGuard guard;
        const QString dejaAjoute = QStringLiteral("Impossible de valider cette opération. Un problème est survenu.\r\n"
                                                  "Le frais est déjà ajouté à ce niveau");
        // Locks the fee row so the fee cannot be deleted while it is being attached.
        if (!dataModule().execYear(QStringLiteral("SELECT id FROM frais WHERE id = :id FOR UPDATE"),
                           {{QStringLiteral("id"), idFrais}})
                 .next())
            throw TAppException(QStringLiteral("Ce frais n'existe plus."));
        if (!dataModule().execYear(QStringLiteral("SELECT code FROM niveau WHERE code = :niveau"),
                           {{QStringLiteral("niveau"), codeNiveau}})
                 .next())
            throw TAppException(QStringLiteral("Ce niveau n'existe plus."));
        const QVariantMap fn{{QStringLiteral("frais"), idFrais}, {QStringLiteral("niveau"), codeNiveau}};
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id, etat FROM frais_niveau WHERE code_niveau = :niveau "
                                                   "AND id_frais = :frais FOR UPDATE"),
                                    fn);
        QList<int> anciens;
        // Any existing link whose state is not 'A' means the fee is already attached. Two or more
        // inactive links are refused as well. This leaves exactly three cases: no link (insert),
        // or one inactive link (reactivate).
        while (q.next()) {
            if (q.value(1).toString() != QLatin1String("A"))
                throw TAppException(dejaAjoute);
            anciens << q.value(0).toInt();
        }
        if (anciens.size() > 1)
            throw TAppException(dejaAjoute);
        // The level's students, then their instalment rows, before any of
        // their rows is written: the order payments take them in.
        const QStringList eleves = standing::verrouillerEleves(elevesDuNiveau(codeNiveau));
        // Reactivation path. The link keeps its stored optionnel value; the argument is used only
        // by the later step that creates student rows.
        if (anciens.size() == 1) {
            // Only this level's students: the fee may be attached to other levels too.
            // A student owes each instalment once: a row comes back only while
            // he holds no active row of that instalment, and of several
            // inactive rows (an earlier stay in the level, kept for its
            // cancelled receipts) only the latest.
            QSqlQuery aq = dataModule().execYear(
                QStringLiteral("SELECT MAX(TE.id) FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                               "WHERE T.id_frais = :frais AND TE.etat = 'A' AND TE.mat_eleve IN ")
                    + ElevesDuNiveauSql
                    + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM tranche_eleve TV WHERE TV.mat_eleve = TE.mat_eleve "
                                     "AND TV.id_tranche = TE.id_tranche AND TV.etat = 'V') "
                                     "GROUP BY TE.mat_eleve, TE.id_tranche"),
                fn);
            // These are the ids of the latest inactive rows to bring back, one per student and
            // instalment, limited to the level's students who hold no active row of that
            // instalment.
            QList<int> reprises;
            while (aq.next())
                reprises << aq.value(0).toInt();
            if (!reprises.isEmpty()) {
                QVariantMap rb;
                // sqlbind::inList writes one placeholder per id, with the "te" prefix, into rb.
                dataModule().execYear(QStringLiteral("UPDATE tranche_eleve SET etat = 'V' WHERE id IN (")
                                  + sqlbind::inList(QStringLiteral("te"), reprises, rb) + QLatin1Char(')'),
                              rb);
            }
            dataModule().execYear(QStringLiteral("UPDATE frais_niveau SET etat = 'V' WHERE id = :id"),
                          {{QStringLiteral("id"), anciens.first()}});
        } else {
            // Any value other than "1" is stored as "0".
            dataModule().execYear(QStringLiteral("INSERT INTO frais_niveau (id_frais, code_niveau, optionnel) "
                                         "VALUES (:frais, :niveau, :optionnel)"),
                          {{QStringLiteral("frais"), idFrais},
                           {QStringLiteral("niveau"), codeNiveau},
                           {QStringLiteral("optionnel"), optionnel == QLatin1String("1") ? QStringLiteral("1")
                                                                                          : QStringLiteral("0")}});
        }
        // For a mandatory fee, each student of the level who holds no row of any of the fee's
        // instalments, active or not, gets one active row per instalment at its full amount.
        // Students with rows already were handled above or left as they are.
        if (optionnel != QLatin1String("1")) {
            QSqlQuery sq = dataModule().execYear(
                QStringLiteral("SELECT E.mat FROM eleve E INNER JOIN classe C ON (E.idclasse = C.code AND C.niv = :niveau) "
                               "WHERE NOT EXISTS (SELECT 1 FROM tranche_eleve TE INNER JOIN tranche T "
                               "ON T.id = TE.id_tranche WHERE T.id_frais = :frais AND TE.mat_eleve = E.mat) "
                               "ORDER BY E.mat"),
                fn);
            QStringList sans;
            while (sq.next())
                sans << sq.value(0).toString();
            QSqlQuery tq = dataModule().execYear(QStringLiteral("SELECT id, montant FROM tranche WHERE id_frais = :frais "
                                                        "ORDER BY ordre"),
                                         fn);
            QList<QVariantList> rows;
            // Rows are produced instalment by instalment, then student by student. For example, 2
            // instalments and 3 students without rows give 6 rows.
            while (tq.next())
                for (const QString &mat : sans)
                    rows.append({tq.value(0), mat, money::round(tq.value(1).toDouble()), QStringLiteral("V")});
            sqlbind::insertRows(QStringLiteral("INSERT INTO tranche_eleve (id_tranche, mat_eleve, montant, etat) VALUES "),
                               4, rows);
        }
        standing::refresh(eleves);
        guard.commit();
    });
}

void ajouterFraisAuNiveau(const QList<int> &idsFrais, const QString &codeNiveau, bool optionnel)
{
    // Requires the level right rather than the fee right. An empty selection of levels or fees is
    // refused before anything is read.
    feesql::requireWrite(DroitNiveau);
    if (codeNiveau.trimmed().isEmpty())
        refuse(QStringLiteral("Aucun niveau sélectionné"));
    if (idsFrais.isEmpty())
        refuse(QStringLiteral("Aucune Frais sélectionnée"));
    standing::lecturesValidees();
    // All the fees share one outer transaction. A failure on any fee stops the loop, and the fees
    // before it are not committed on their own.
    inTransaction([&] {
        for (int id : idsFrais) {
            addFraisToNiveau(id, codeNiveau, optionnel ? QStringLiteral("1") : QStringLiteral("0"));
            journalVersements(QStringLiteral("Ajout du frais ") + QString::number(id) + QStringLiteral(" au niveau ")
                                  + codeNiveau + (optionnel ? QStringLiteral(" (optionnel)") : QString()),
                              journal::OperationAjout);
        }
    });
}

// Returns Supprime when the link and the student rows were deleted. Returns Desactive when they
// were only marked 'A' because cancelled receipts still refer to them.
TRetraitNiveau retirerFraisDuNiveau(int idFrais, const QString &codeNiveau)
{
    feesql::requireWrite(DroitNiveau);
    TRetraitNiveau result = TRetraitNiveau::Supprime;
    // Committed reads, and the students locked before their receipts are read:
    // the standing computed at the end counts what other desks committed.
    standing::lecturesValidees();
    inTransaction([&] {
        const QVariantMap fn{{QStringLiteral("frais"), idFrais}, {QStringLiteral("niveau"), codeNiveau}};
        // Only an active link can be withdrawn. An inactive or missing link is refused.
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id FROM frais_niveau WHERE code_niveau = :niveau "
                                                   "AND id_frais = :frais AND etat = 'V' FOR UPDATE"),
                                    fn);
        if (!q.next())
            refuse(QStringLiteral("Pas de frais sélectionné"));
        const int idFn = q.value(0).toInt();
        // The students are locked before the receipts are read, so a payment under way by another
        // desk is either committed and seen here, or waits for this change.
        const QStringList eleves = standing::verrouillerEleves(elevesDuNiveau(codeNiveau));
        QSqlQuery rq = dataModule().execYear(QStringLiteral("SELECT R.etat FROM recu_frais RF INNER JOIN recu R "
                                                    "ON R.numero = RF.numero_recu WHERE RF.id_frais_niveau = :fn "
                                                    "FOR UPDATE"),
                                     {{QStringLiteral("fn"), idFn}});
        bool recus = false;
        // A single valid receipt refuses the whole withdrawal. Cancelled receipts alone lead to
        // deactivation, so the link can later be reactivated by addFraisToNiveau.
        while (rq.next()) {
            recus = true;
            if (rq.value(0).toString() == QLatin1String("V"))
                refuse(QStringLiteral("Il y a des Versements VALIDES pour ce Frais dans ce niveau. "
                                      "Impossible de le retirer du niveau."),
                       TRefusal::Kind::Warning);
        }
        if (recus) {
            // Only rows of students currently in the level are touched, whether they are
            // deactivated here or deleted below. Rows of other levels' students for the same fee
            // stay as they are.
            dataModule().execYear(QStringLiteral("UPDATE tranche_eleve SET etat = 'A' WHERE id_tranche IN "
                                         "(SELECT T.id FROM tranche T WHERE T.id_frais = :frais) AND mat_eleve IN ")
                              + ElevesDuNiveauSql,
                          fn);
            dataModule().execYear(QStringLiteral("UPDATE frais_niveau SET etat = 'A' WHERE id = :id"),
                          {{QStringLiteral("id"), idFn}});
            result = TRetraitNiveau::Desactive;
        } else {
            dataModule().execYear(QStringLiteral("DELETE FROM tranche_eleve WHERE id_tranche IN "
                                         "(SELECT T.id FROM tranche T WHERE T.id_frais = :frais) AND mat_eleve IN ")
                              + ElevesDuNiveauSql,
                          fn);
            dataModule().execYear(QStringLiteral("DELETE FROM frais_niveau WHERE id = :id"), {{QStringLiteral("id"), idFn}});
        }
        // Recomputes the standing of every locked student, including those who had no row of this
        // fee.
        standing::refresh(eleves);
        journalVersements(QStringLiteral("Retrait du frais ") + QString::number(idFrais) + QStringLiteral(" du niveau ")
                              + codeNiveau,
                          journal::OperationSuppression);
    });
    return result;
}

// A positive id renames that category; any other id inserts a new one. Labels are compared with
// ref::sameReference against every other category, not by plain equality.
void enregistrerCategorie(int id, const QString &labelSaisi)
{
    feesql::requireWrite(DroitFrais);
    const QString label = labelSaisi.trimmed();
    if (label.isEmpty())
        refuse(QStringLiteral("Veuillez saisir le libellé de la catégorie"));
    const QString doublon = QStringLiteral("Il existe déjà une catégorie portant ce libellé.");
    // With lock set, the scan locks the rows of every category it reads, so two desks cannot store
    // matching labels at the same time.
    auto verifier = [&](bool lock) {
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id, label FROM fees_category")
                                    + (lock ? QStringLiteral(" FOR UPDATE") : QString()));
        while (q.next())
            if (q.value(0).toInt() != id && ref::sameReference(q.value(1).toString(), label))
                refuse(doublon);
    };
    // Checked once without locks to refuse early, then again under lock inside the transaction.
    verifier(false);
    inTransaction([&] {
        verifier(true);
        if (id > 0) {
            dataModule().execYear(QStringLiteral("UPDATE fees_category SET label = :label WHERE id = :id"),
                          {{QStringLiteral("label"), label}, {QStringLiteral("id"), id}});
            journalVersements(QStringLiteral("Modification de la catégorie de frais : ") + label,
                              journal::OperationModification);
        } else {
            dataModule().execYear(QStringLiteral("INSERT INTO fees_category (label) VALUES (:label)"),
                          {{QStringLiteral("label"), label}});
            journalVersements(QStringLiteral("Ajout de la catégorie de frais : ") + label, journal::OperationAjout);
        }
    });
}

void supprimerCategorie(int id)
{
    feesql::requireWrite(DroitFrais);
    // An id of 0 or less is refused before any transaction opens. The same text is reused when the
    // row has since disappeared.
    if (id <= 0)
        refuse(QStringLiteral("Aucune catégorie sélectionnée."));
    inTransaction([&] {
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT label FROM fees_category WHERE id = :id FOR UPDATE"),
                                    {{QStringLiteral("id"), id}});
        if (!q.next())
            refuse(QStringLiteral("Aucune catégorie sélectionnée."));
        const QString label = q.value(0).toString();
        // Any fee still pointing at the category blocks deletion. The fee row is locked so it
        // cannot be attached to the category while it is being removed.
        if (dataModule().execYear(QStringLiteral("SELECT id FROM frais WHERE category_id = :id LIMIT 1 FOR UPDATE"),
                          {{QStringLiteral("id"), id}})
                .next())
            refuse(QStringLiteral("Impossible de supprimer cette catégorie, elle est déjà utilisée par des frais."),
                   TRefusal::Kind::Warning);
        dataModule().execYear(QStringLiteral("DELETE FROM fees_category WHERE id = :id"), {{QStringLiteral("id"), id}});
        journalVersements(QStringLiteral("Suppression de la catégorie de frais : ") + label,
                          journal::OperationSuppression);
    });
}

QSqlQuery listeFrais(const QString &recherche, int idCategorie)
{
    // "WHERE 1" lets each optional filter be appended as an "AND" clause. Results are ordered by
    // priority, then by label.
    QString sql = QStringLiteral("SELECT F.id, F.libelle, F.montant, F.priorite, F.category_id, FC.label AS category_label "
                                 "FROM frais F LEFT JOIN fees_category FC ON FC.id = F.category_id WHERE 1 ");
    QVariantMap binds;
    if (!recherche.trimmed().isEmpty()) {
        // The search text is matched as a substring, using the escape clause from sqltext so that
        // wildcard characters typed by the user match literally.
        sql += QStringLiteral("AND F.libelle LIKE :recherche") + sqltext::LikeEscape + QLatin1Char(' ');
        binds.insert(QStringLiteral("recherche"), sqltext::likeContains(recherche.trimmed()));
    }
    // An id of 0 or less lists fees of all categories, including fees with no category.
    if (idCategorie > 0) {
        sql += QStringLiteral("AND F.category_id = :categorie ");
        binds.insert(QStringLiteral("categorie"), idCategorie);
    }
    sql += QStringLiteral("ORDER BY F.priorite ASC, F.libelle ASC");
    return dataModule().execYear(sql, binds);
}

QSqlQuery tranchesDuFrais(int idFrais)
{
    return dataModule().execYear(QStringLiteral("SELECT ordre, montant, date_limite_payement FROM tranche "
                                        "WHERE id_frais = :id ORDER BY ordre ASC"),
                         {{QStringLiteral("id"), idFrais}});
}

// Only active links are listed. The flag is turned into the text "Oui" or "Non", and fees are
// sorted by amount, then by label.
QSqlQuery fraisDuNiveau(const QString &codeNiveau)
{
    return dataModule().execYear(QStringLiteral("SELECT F.id, F.libelle, F.montant, F.priorite, "
                                        "IF(FN.optionnel = '1', 'Oui', 'Non') AS Optionnel "
                                        "FROM frais F INNER JOIN frais_niveau FN ON FN.id_frais = F.id "
                                        "AND FN.etat = 'V' AND FN.code_niveau = :niveau "
                                        "ORDER BY F.montant ASC, F.libelle ASC"),
                         {{QStringLiteral("niveau"), codeNiveau}});
}

QSqlQuery listeCategories(const QString &recherche)
{
    // Works like listeFrais: "WHERE 1" takes an optional label filter, and results are ordered by
    // label.
    QString sql = QStringLiteral("SELECT C.id, C.label FROM fees_category C WHERE 1 ");
    QVariantMap binds;
    if (!recherche.trimmed().isEmpty()) {
        sql += QStringLiteral("AND C.label LIKE :recherche") + sqltext::LikeEscape + QLatin1Char(' ');
        binds.insert(QStringLiteral("recherche"), sqltext::likeContains(recherche.trimmed()));
    }
    sql += QStringLiteral("ORDER BY C.label ASC");
    return dataModule().execYear(sql, binds);
}

QSqlQuery niveauxAvecClasses()
{
    // Gives each level its class count. The inner join on section leaves out any level without a
    // matching section.
    return dataModule().execYear(QStringLiteral("SELECT N.ordre, N.code, N.nom, S.id, S.libelle AS LIBELLE_SECTION, "
                                        "(SELECT COUNT(*) FROM classe C WHERE C.niv = N.code) AS classe "
                                        "FROM niveau N INNER JOIN section S ON N.id_section = S.id "
                                        "ORDER BY N.ordre ASC, N.code ASC, S.libelle"));
}

int nombreInstalments(int idFrais)
{
    // Returns 0 for a fee with no instalments or an unknown id.
    return dataModule().scalarYear(QStringLiteral("SELECT COUNT(*) FROM tranche WHERE id_frais = :id"),
                           {{QStringLiteral("id"), idFrais}})
        .toInt();
}

} // namespace fraisops
