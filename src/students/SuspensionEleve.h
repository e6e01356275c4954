#pragma once
#include <QString>

// Suspending and reactivating a student from the consultation. Each change
// locks the student's row, sets his state, recounts his class through the one
// head-count helper and writes its journal entry, in one transaction. Both need
// right "ELEVE_SUPPRESSION" and a year open to changes (TRefusal otherwise).
namespace suspension {

// "Suspendre" on an active student, "Réactiver" on any other.
QString libelleBouton(const QString &exclu);

// exclu '2'; refused when the student is already suspended.
void suspendreEleve(const QString &matricule);
// exclu '0'; refused when the student is already active.
void reactiverEleve(const QString &matricule);

} // namespace suspension
