#pragma once
// Standing of students ("en règle"): the standing test of one student, the
// helper that keeps the stored flag eleve.en_regle equal to it, the standing
// query (one row per student with his totals on chosen fees) and the groups
// that still owe on the fees a user may collect.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace standing {

// The standing test: paid on lines of valid receipts (whatever the state of
// the instalment row) >= owed on the student's active instalment rows of the
// fees actively attached to the level of his class, compared in centimes.
// Due dates are ignored. Throws TAppException
// "Une erreur est survenue : \r\n" + the driver's text.
bool estEnRegle(const QString &matricule);

struct TChange {
    QString matricule;
    bool enRegle = false; // the new stored value
};

// Sets eleve.en_regle from estEnRegle for each student (blank, repeated and
// unknown matricules are skipped), locking his row, inside the caller's
// transaction (joins it; opens one when none is open). A student who becomes
// in good standing gets his grade placeholders completed (addEleveToNotes).
// The students whose flag changed are appended to `changes` when given.
void refresh(const QStringList &matricules, QList<TChange> *changes = nullptr);
inline void refresh(const QString &matricule, QList<TChange> *changes = nullptr)
{
    refresh(QStringList{matricule}, changes);
}

// Locks the students' rows, then their instalment rows, in matricule order
// (blank and repeated matricules skipped), inside the caller's transaction.
// This is the order payments take them in (student, his instalment rows, then
// receipts), so a change over many students never waits crosswise on a
// payment. Returns the matricules that exist, sorted.
QStringList verrouillerEleves(const QStringList &matricules);

// Committed reads for the transaction the connection opens next (nothing when
// one is open): what another desk committed while this one waited on a lock
// is then seen by every later read, the standing test included.
void lecturesValidees();

// SQL text with its bound values (":name" placeholders, never glued values).
struct TSqlText {
    QString sql;
    QVariantMap binds;
};

// Options of the standing query. Scope: a non-empty matricule list wins and
// then no condition on the totals applies; else a class code; else a level
// code; else the whole school.
struct TSituationOptions {
    QString codeClasse;
    QString codeNiveau;
    QList<int> idsFrais;     // must not be empty
    QStringList matricules;  // optional
    bool insolvablesSeulement = false; // owed - paid > 0 (wins over enRegleSeulement)
    bool enRegleSeulement = false;     // owed - paid <= 0
    bool reduitsSeulement = false;     // standard - owed > 0
    // Only students who owe something on the listed fees (owed total > 0).
    bool doiventVerserSeulement = false;
};

// One row per student: mat, nom, pnom, Telephone, code_classe, nom_classe,
// TOTAL (standard), TOTAL_A_VERSE (owed), TOTAL_VERSE (paid on valid
// receipts, active rows only), ordered by name, first name, matricule, class.
// Throws TAppException when no fee is given.
TSqlText getRequeteSituationEleves(const TSituationOptions &options);
TSqlText getRequeteSituationEleves(const QString &codeClasse, const QString &codeNiveau, const QList<int> &idsFrais,
                                   const QStringList &matricules, bool insolvablesSeulement, bool enRegleSeulement,
                                   bool reduitsSeulement);

// Ids of the student groups whose active students, together, owe more than
// they paid on the fees the user may collect (every fee while auth_frais is
// empty, as for every other fee list); ascending. Students in no group never
// form a group; suspended and excluded members count for nothing, since a
// group payment reaches only the active ones. Throws TAppException
// "Une erreur est survenue :\r\n" + the driver's text.
QList<int> getIrregularStudentGroupIds(const QString &login);
// The same ids joined by ", "; empty when none.
QString getIrregularStudentGroups(const QString &login);

} // namespace standing
