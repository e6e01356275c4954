#pragma once
#include <QString>

class QComboBox;
class QWidget;

// Screen side of the fees: the printed lists' openers and the choosers of
// fees and fee categories. Each item owns its entity (ui/ComboLoader.h); a
// missing box is refused with "Impossible de charger un composant null.".

// Main-window opener: confirmation, then preview.
void openListeFrais(QWidget *parent);
// Confirmation, then preview of the level's list.
void openListeFraisNiveau(QWidget *parent, const QString &codeNiveau);

namespace choosers {

// Fees by label (TCFrais::ListeFrais); "Tout" (id -1) first when asked; the
// first item is selected.
void LoadComboboxFrais(QComboBox *combo, bool withAllOption);
// TCFrais::ListeFraisByNiveau; "Tout" first when asked; first item selected.
void LoadComboboxFraisByNiveau(QComboBox *combo, const QString &codeNiveau, const QString &annee, bool withAllOption,
                               const QString &connectedUser = {}, const QString &matriculeEleve = {});
// TCFrais::ListeFraisByNiveauSansVersement; first item selected.
void LoadComboboxFraisByNiveauSansVersement(QComboBox *combo, const QString &codeNiveau, const QString &annee,
                                            const QString &connectedUser, const QString &matriculeEleve);
// TCFrais::FindFraisNotInNiveau; the "all" entry has an empty label here.
void LoadComboboxFraisNotInNiveau(QComboBox *combo, const QString &codeNiveau, const QString &annee,
                                  bool withAllOption);
// Categories by label; with the option, an entry of id 0 labelled
// allOptionLabel first. Selects the first item.
void LoadComboboxFeesCategory(QComboBox *combo, const QString &annee, bool withAllOption,
                              const QString &allOptionLabel = {});

} // namespace choosers
