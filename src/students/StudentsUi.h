#pragma once
#include <QString>

class QComboBox;
class QWidget;

// Screen-side pieces shared by the student screens.

// Asks through the prompt service when students of the same name exist
// (sameNameQuestion); true when the save may go on (no such student, or the
// user said Yes).
bool confirmSameName(const QString &nom, const QString &prenom, const QString &exceptMatricule = {});

namespace certificat {
// The picker's opener: previews the certificate, or shows why not.
void imprimer(QWidget *parent, const QString &matricule);
} // namespace certificat

namespace choosers {
// The groups of students by name (each item owns its TCGroupeEleve); with
// withAllOption an item "Tous les groupes" (id -1) comes first; first item
// selected.
void LoadComboboxGoupeEleve(QComboBox *combobox, const QString &annee, bool withAllOption);
} // namespace choosers
