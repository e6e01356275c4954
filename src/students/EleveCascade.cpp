/*
 * Deletes students with every row that refers to them, and fills in a newly placed student's
 * missing marks and averages. eleveDeletionRefusal is the shared check, run under lock.
 * deleteEleveCascade repeats that check inside its guard, then removes dependent rows children
 * first and recounts the class. deleteListEleves runs the cascade for each matricule in one outer
 * transaction, collecting refusals instead of stopping, and journals the students it deleted.
 * addEleveToNotes gives the student placeholder rows for the mark and average slots his class
 * already has.
 */
#include "students/EleveCascade.h"
#include "core/SqlLists.h"

#include "core/ALDataModuleU.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "core/UnitJournal.h"
#include "students/Effectif.h"

#include <QSqlQuery>

QString TDeleteElevesResult::refusText() const
{
    QStringList lines;
    for (const auto &r : refus)
        lines << r.second;
    // One refusal per line, in the order the matricules were checked.
    return lines.join(QStringLiteral("\r\n"));
}

QString eleveDeletionRefusal(const QString &matricule, bool verrou)
{
    TALDataModule &dm = dataModule();
    const QVariantMap mat{{QStringLiteral("mat"), matricule}};
    // Under lock, the student's row and his receipts' index range stay as read
    // until the deleting transaction ends: no desk can add a receipt meanwhile.
    const QString lock = verrou ? QStringLiteral(" FOR UPDATE") : QString();
    // Returns the first reason found, a missing student before valid receipts; an empty result
    // means the student may be deleted.
    if (!dm.execYear(QStringLiteral("SELECT mat FROM eleve WHERE mat = :mat") + lock, mat).next())
        return QStringLiteral("Aucun élève ne porte le matricule ") + matricule + QLatin1Char('.');
    // LIMIT 1: a single valid receipt is enough to refuse.
    if (dm.execYear(QStringLiteral("SELECT numero FROM recu WHERE mat_eleve = :mat AND etat = 'V' LIMIT 1") + lock, mat)
            .next())
        return QStringLiteral("L'élève ") + matricule +
               QStringLiteral(" ne peut pas être supprimé : il a des reçus de versement valides. "
                              "Annulez d'abord ses versements.");
    return {};
}

void deleteEleveCascade(const QString &matricule)
{
    // The check and the deletion belong to one transaction (the caller's when open).
    TTransactionGuard guard;
    // Repeated even when the caller has already checked, so the cascade never runs on a student
    // with valid receipts; here a refusal becomes a TAppException.
    const QString refusal = eleveDeletionRefusal(matricule, true);
    if (!refusal.isEmpty())
        throw TAppException(refusal);
    TALDataModule &dm = dataModule();
    const QVariantMap mat{{QStringLiteral("mat"), matricule}};
    // Read before the deletes remove the row that holds idclasse; the recount after them then no
    // longer counts this student.
    const QString classe =
        dm.scalarYear(QStringLiteral("SELECT idclasse FROM eleve WHERE mat = :mat"), mat).toString();

    // Children before parents; receipts left are cancelled ones (valid ones refuse).
    static const char *const statements[] = {
        "DELETE FROM sanction WHERE eleve = :mat",
        "DELETE FROM absenceelv WHERE eleve = :mat",
        "DELETE FROM moyenne_an WHERE eleve = :mat",
        "DELETE FROM moyenne_trim WHERE eleve = :mat",
        "DELETE FROM moyenne_seq WHERE eleve = :mat",
        "DELETE FROM moyenne_evaluation WHERE matricule_eleve = :mat",
        "DELETE FROM notes_sequentielles WHERE eleve = :mat",
        "DELETE FROM modifications_notes WHERE id_note IN (SELECT id FROM note WHERE eleve = :mat)",
        "DELETE FROM note WHERE eleve = :mat",
        "DELETE FROM decision WHERE mat = :mat",
        "DELETE FROM derogation WHERE eleve = :mat",
        "DELETE FROM eleve_examen WHERE mat_eleve = :mat",
        "DELETE FROM sms WHERE mat_eleve = :mat",
        "DELETE FROM photos WHERE matricule = :mat",
        "DELETE FROM recu_frais WHERE numero_recu IN (SELECT numero FROM recu WHERE mat_eleve = :mat AND etat <> 'V')",
        "DELETE FROM versement WHERE numero_recu IN (SELECT numero FROM recu WHERE mat_eleve = :mat AND etat <> 'V')",
        "DELETE FROM recu WHERE mat_eleve = :mat AND etat <> 'V'",
        "DELETE FROM reduction_frais WHERE mat_eleve = :mat",
        "DELETE FROM tranche_eleve WHERE mat_eleve = :mat",
        "DELETE FROM eleve WHERE mat = :mat",
        "DELETE FROM personne WHERE mat = :mat",
    };
    // Order matters: modifications_notes rows and the recu_frais and versement rows are found
    // through subqueries on note and recu, so they must go before those tables, and eleve must go
    // before personne. A failing statement throws, and the guard is then left without commit.
    for (const char *sql : statements)
        dm.execYear(QString::fromLatin1(sql), mat);
    effectif::recount(classe);
    guard.commit();
}

TDeleteElevesResult deleteListEleves(const QString &login, const QStringList &matricules)
{
    requireWriteRight(QStringLiteral("ELEVE_SUPPRESSION"));
    TDeleteElevesResult result;
    TALDataModule &dm = dataModule();
    try {
        TTransactionGuard guard(dm);
        for (const QString &matricule : matricules) {
            // Only a matricule already deleted is skipped; one refused earlier is checked again,
            // and its refusal is reported a second time.
            if (result.supprimes.contains(matricule))
                continue;
            const QString refusal = eleveDeletionRefusal(matricule, true);
            // A refused student is noted and the loop goes on, so the others are still deleted and
            // committed together.
            if (!refusal.isEmpty()) {
                result.refus.append({matricule, refusal});
                continue;
            }
            deleteEleveCascade(matricule);
            result.supprimes << matricule;
        }
        // One journal line names every deleted matricule, for example "Suppression des élèves :
        // [E01, E02]"; nothing is journaled when none was deleted.
        if (!result.supprimes.isEmpty())
            UpdateJournal(login,
                          QStringLiteral("Suppression des élèves : [") + result.supprimes.join(QStringLiteral(", ")) +
                              QLatin1Char(']'),
                          journal::DomaineEleves, journal::OperationSuppression);
        guard.commit();
    } catch (const TUncertainOutcome &) {
        // The deletion may be recorded: its own words, never "annulée".
        dm.CloseAllDataSet();
        throw;
    } catch (const TAppException &e) {
        // Any other failure is rethrown with the cancellation prefix in front of the original
        // message, and the refusals collected so far are lost along with the result.
        dm.CloseAllDataSet();
        throw TAppException(QStringLiteral("Une erreur est survenue. Opération annulée.") + e.message());
    }
    return result;
}

void addEleveToNotes(const QString &matricule)
{
    TALDataModule &dm = dataModule();
    QSqlQuery q = dm.execYear(QStringLiteral("SELECT E.idclasse FROM eleve E WHERE E.mat = :matricule"),
                              {{QStringLiteral("matricule"), matricule}});
    QString classe;
    // Counts every row instead of stopping at the first, so both no row and several rows throw.
    int found = 0;
    while (q.next()) {
        classe = q.value(0).toString();
        ++found;
    }
    if (found != 1)
        throw TAppException(QStringLiteral("Impossible de trouver un élève avec ce matricule : ") + matricule);

    try {
        const QVariantMap binds{{QStringLiteral("classe"), classe}, {QStringLiteral("matricule"), matricule}};
        const QVariant zero(0.0);

        // Homework marks of the class's homework configuration.
        QList<QVariantList> rows;
        // Only homework proportions that already hold at least one mark (the join on note) and
        // none for this student; each one gets a mark of 0 with proportion 0.
        q = dm.execYear(QStringLiteral("SELECT DISTINCT P.id FROM config_nb_devoir_seq C "
                                       "INNER JOIN proportion_devoirs P ON C.id = P.idconfig "
                                       "INNER JOIN note N ON P.id = N.id_proportion "
                                       "WHERE C.classe = :classe AND NOT EXISTS (SELECT 1 FROM note X "
                                       "WHERE X.eleve = :matricule AND X.id_proportion = P.id) ORDER BY P.id"),
                        binds);
        while (q.next())
            rows.append({matricule, zero, q.value(0), zero});
        // Each kind of placeholder is completed on its own: a class without
        // homework marks (or a student who already has them) still gets his
        // sequence marks and averages.
        sqlbind::insertRows(QStringLiteral("INSERT INTO note (eleve, note, id_proportion, proportion) VALUES "), 4, rows);

        // Sequence marks the other students of the class have and he lacks.
        rows.clear();
        // One row for each subject and sequence that classmates have and he lacks; valide copies
        // the highest value among the classmates, note is 0 and dispense '1'.
        q = dm.execYear(QStringLiteral("SELECT NS.matiere, NS.sequence, MAX(NS.valide) FROM notes_sequentielles NS "
                                       "INNER JOIN eleve E ON E.mat = NS.eleve "
                                       "WHERE E.idclasse = :classe AND E.mat <> :matricule "
                                       "AND NOT EXISTS (SELECT 1 FROM notes_sequentielles X WHERE X.eleve = :matricule "
                                       "AND X.matiere = NS.matiere AND X.sequence = NS.sequence) "
                                       "GROUP BY NS.matiere, NS.sequence ORDER BY NS.matiere, NS.sequence"),
                        binds);
        while (q.next())
            rows.append({q.value(0), matricule, q.value(1), zero, QStringLiteral("1"), q.value(2)});
        sqlbind::insertRows(QStringLiteral("INSERT INTO notes_sequentielles (matiere, eleve, sequence, note, dispense, valide) "
                                  "VALUES "),
                   6, rows);

        // Sequence averages.
        rows.clear();
        // The student's own rows are not excluded from the join, but NOT EXISTS drops any sequence
        // he already has, so a second run adds nothing.
        q = dm.execYear(QStringLiteral("SELECT DISTINCT MS.sequence FROM moyenne_seq MS "
                                       "INNER JOIN eleve E ON E.mat = MS.eleve WHERE E.idclasse = :classe "
                                       "AND NOT EXISTS (SELECT 1 FROM moyenne_seq X WHERE X.eleve = :matricule "
                                       "AND X.sequence = MS.sequence) ORDER BY MS.sequence"),
                        binds);
        // Inserted with average -1 and classe '0', the same values used for the term and year
        // averages below.
        while (q.next())
            rows.append({matricule, -1, QStringLiteral("0"), q.value(0)});
        sqlbind::insertRows(QStringLiteral("INSERT INTO moyenne_seq (eleve, moyenne, classe, sequence) VALUES "), 4, rows);

        // Term averages.
        rows.clear();
        q = dm.execYear(QStringLiteral("SELECT DISTINCT MT.trimestre FROM moyenne_trim MT "
                                       "INNER JOIN eleve E ON E.mat = MT.eleve WHERE E.idclasse = :classe "
                                       "AND NOT EXISTS (SELECT 1 FROM moyenne_trim X WHERE X.eleve = :matricule "
                                       "AND X.trimestre = MT.trimestre) ORDER BY MT.trimestre"),
                        binds);
        while (q.next())
            rows.append({matricule, -1, QStringLiteral("0"), q.value(0)});
        sqlbind::insertRows(QStringLiteral("INSERT INTO moyenne_trim (eleve, moyenne, classe, trimestre) VALUES "), 4, rows);

        // Year average, once: the operation runs again after every payment.
        q = dm.execYear(QStringLiteral("SELECT MA.id FROM moyenne_an MA INNER JOIN eleve E ON E.mat = MA.eleve "
                                       "WHERE E.idclasse = :classe AND E.mat <> :matricule "
                                       "AND NOT EXISTS (SELECT 1 FROM moyenne_an X WHERE X.eleve = :matricule) LIMIT 1"),
                        binds);
        // Inserted only when a classmate has a year average and he has none, and then as a single
        // row.
        if (q.next())
            sqlbind::insertRows(QStringLiteral("INSERT INTO moyenne_an (eleve, moyenne, classe) VALUES "), 3,
                       {{matricule, -1, QStringLiteral("0")}});
    } catch (const TAppException &e) {
        // A database error in any of the inserts is rethrown with the cancellation prefix,
        // followed by the driver's text on the next line.
        throw TAppException(QStringLiteral("Une erreur est survenue. Opération annulée.\r\n") + e.message());
    }
}
