#pragma once
#include "school/UniteCBanque.h"

#include <QString>

class QComboBox;
class QWidget;

// Screen side of the school's reference lists: choosers filled with the
// entities the operations list. Every loader starts by refusing a missing box
// ("Impossible de charger un composant null."), lets the list's own refusals
// through with the box untouched, then replaces the box's items; each item
// owns its entity (ui/ComboLoader.h), freed with combo::freeAll.
// Main-window openers of the printed overviews of classes and levels:
// confirmation, then preview for the session's year.
void openListeClasses(QWidget *parent);
void openListeNiveaux(QWidget *parent);

namespace choosers {

// All languages by label; no selection afterwards.
void LoadComboboxLangue(QComboBox *combobox, const QString &annee);
// All sections by code; optional first item "Toutes les sections" (id 0); no
// selection afterwards. A missing box is refused without the final stop.
void LoadComboboxSection(QComboBox *combobox, const QString &annee, bool withAllOption);
// All exams by num; no selection afterwards.
void LoadComboboxExamen(QComboBox *combobox, const QString &annee);
// Rooms by name; optional first item "(Toute les Salles)" (id -1), which is
// then selected.
void LoadComboboxSalle(QComboBox *combobox, const QString &annee, bool withAllOption);
// Banks by name; optional first item "Toutes les banques" (id -1); first item
// selected.
void LoadComboboxBanque(QComboBox *combobox, const QString &annee, bool withAllOption,
                        TCBanque::Etat etat = TCBanque::Etat::Tous);
// Reasons still applicable at the server's date, by name; optional first item
// "Tout" (id -1); first item selected.
void LoadComboboxMotifReduction(QComboBox *combobox, const QString &annee, bool withAllOption);

// Levels of section idSection (-1: all) by rank, with their exam; optional
// first item "Tous les niveaux"; the first item is selected.
void LoadComboboxNiveau(QComboBox *combobox, const QString &annee, int idSection, bool withAllOption);
// Levels of one section by rank, without exam; first item selected.
void LoadComboNiveauBySection(QComboBox *combobox, const QString &annee, int idSection);

// Classes (TCClasse lists) by level rank; optional first item "Toute les
// classes" (Effectif -1); first item selected. Items show the label.
void LoadComboboxClasse(QComboBox *combobox, const QString &annee, const QString &codeNiveau, bool withAllOption);
void LoadComboboxClasse(QComboBox *combobox, const QString &annee, const QString &codeNiveau, int idSection,
                        bool withAllOption);
// Items show "[code] - label".
void LoadComboboxClasseByListeOrdreNiveauIdSection(QComboBox *combobox, const QString &annee,
                                                   const QString &ordreDesNiveau, int idSection, bool withAllOption);
void LoadComboboxClasseByProfTitutalire(QComboBox *combobox, const QString &annee, const QString &codeNiveau,
                                        const QString &matProfTitulaire, bool withAllOption);
void LoadComboboxClasseByEnseignant(QComboBox *combobox, const QString &annee, const QString &codeNiveau,
                                    const QString &matEnseignant, bool withAllOption);
void LoadComboboxClasseByIdSalle(QComboBox *combobox, const QString &annee, const QString &codeNiveau, int idSalle,
                                 bool withAllOption);

// Series; no selection afterwards. All series by num.
void LoadComboboxSerie(QComboBox *combobox, const QString &annee);
// Series of the exam closing level codeNiveau, by name.
void LoadComboboxSerie(QComboBox *combobox, const QString &annee, const QString &codeNiveau);
inline void LoadComboboxSerie(QComboBox *combobox, const QString &annee, const char *codeNiveau)
{
    LoadComboboxSerie(combobox, annee, QString::fromUtf8(codeNiveau));
}
// Series of exam idExamen, by name.
void LoadComboboxSerie(QComboBox *combobox, const QString &annee, int idExamen);
// All series by name, optionally after "(Aucune)" (num -1).
void LoadComboboxSerie(QComboBox *combobox, const QString &annee, bool withNoOption);

// Departments by name; optional first item "Tout les départements" (num -1);
// first item selected.
void LoadComboboxDepartement(QComboBox *combobox, const QString &annee, bool withAllOption);
// Functions by name then code; optional first item "Tout" (id -1) or an empty
// item (no object); first item selected.
void LoadComboboxFonctionPersonnel(QComboBox *combobox, bool withAllOption, bool withEmptyOption);
// Teachers by family then given name, shown "family given"; optional first
// item "Tous les enseignants"; first item selected.
void LoadComboboxEnseignant(QComboBox *combobox, bool withAllOption);

} // namespace choosers
