#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Deletion of students with everything that hangs on them, in this
// application's tables and in those of the companion applications (grades,
// discipline, text messages) sharing the year database.

struct TDeleteElevesResult {
    QStringList supprimes;                // deleted, in list order
    QList<QPair<QString, QString>> refus; // matricule and reason, in list order
    // One line per refused student ("\r\n" separated), empty when none.
    QString refusText() const;
};

// Why that student cannot be deleted, empty when he can: unknown matricule,
// or a valid receipt (collected money must stay in the journals). With verrou,
// locking reads for use inside the deleting transaction.
QString eleveDeletionRefusal(const QString &matricule, bool verrou = false);

// Deletes one student inside the caller's transaction: grades, averages,
// discipline, decisions, candidacy, text messages, photo, cancelled receipts
// and their lines, reductions, instalment rows, student and person rows; then
// recounts his class. Throws TAppException (the refusal text when refused,
// the driver's text on a failed statement).
void deleteEleveCascade(const QString &matricule);

// Deletes a list of students in one transaction with one journal entry under
// `login`; needs "ELEVE_SUPPRESSION" and write permission (TRefusal otherwise). Refused students are kept and reported; the others are deleted.
// On a failed statement nothing is deleted and TAppException
// "Une erreur est survenue. Opération annulée." + the error's text is thrown;
// when the answer to COMMIT is lost, TUncertainOutcome as it is (the deletion
// may have been recorded).
TDeleteElevesResult deleteListEleves(const QString &login, const QStringList &matricules);

// Gives a student just placed in a class a placeholder line in the grade
// tables of that class (homework marks, sequence marks, sequence, term and
// year averages). Runs inside the caller's transaction. Throws TAppException.
void addEleveToNotes(const QString &matricule);
