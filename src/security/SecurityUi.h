#pragma once
#include <QString>

class QComboBox;
class TCUtilisateur;

// Screen side of the accounts: the choosers of users. Each item owns its
// TCUtilisateur (ui/ComboLoader.h); a missing box is refused with "Impossible
// de charger un composant null."; the box's previous objects are freed once
// the list is read.

namespace choosers {

// The accounts of the year (only active ones when onlyActif is 1), ordered
// by name; with withAllOption a "Tout" entry (login "Tout") comes first.
// The first item is selected.
void LoadComboboxUtilisateur(QComboBox *box, const QString &annee, int onlyActif, bool withAllOption);
// Active teachers of a class (table classe_matiere); first item selected.
void LoadComboboxEnseignantByClasse(QComboBox *box, const QString &annee, const QString &codeClasse);

} // namespace choosers

// Fills the box with the active accounts of the session's year (by name, no
// "Tout" entry) and selects the first. Returns the number of users. Throws
// TAppException.
int loadActiveUsers(QComboBox *box);
const TCUtilisateur *currentActiveUser(const QComboBox *box);
