/*
 * Opens the printed fee lists and fills combo boxes with fees or fee categories. Each opener asks
 * for confirmation first and runs the report build and preview inside screenui::attempt. Each
 * chooser checks the box with combo::requireBox, clears it, optionally adds an "all" entry, and
 * adds one item per entity, each owning its own copy. It then ends the load with the first item
 * selected.
 */
#include "fees/FeesUi.h"

#include "core/Session.h"
#include "fees/FraisReports.h"
#include "fees/UniteCFeesCategory.h"
#include "fees/UniteCFrais.h"
#include "reports/ReportOutput.h"
#include "ui/ComboLoader.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

void openListeFrais(QWidget *)
{
    // Declining the question returns at once, without building the report.
    if (!prompts().question(QStringLiteral("Confirmez-vous l'opération?")))
        return;
    screenui::attempt([] { previewReport(buildListeFrais(session().Annee), QStringLiteral("Liste des frais")); });
}

void openListeFraisNiveau(QWidget *, const QString &codeNiveau)
{
    if (!prompts().question(QStringLiteral("Confirmez-vous l'opération?")))
        return;
    // codeNiveau is captured by reference, so it must stay alive for as long as attempt runs the
    // lambda.
    screenui::attempt([&] {
        previewReport(buildListeFraisNiveau(session().Annee, codeNiveau),
                      QStringLiteral("Liste des frais à payer par niveau"));
    });
}

namespace choosers {

namespace {

// The fee list is passed in already read, so a failing read throws before freeAll and the box
// keeps its old items. The "all" entry is a TCFrais::Tout() copy whose label is replaced by
// allLabel. It is always inserted before the fees, so the First selection picks it whenever it is
// present.
void remplirFrais(QComboBox *combo, const QList<TCFrais> &fees, bool withAll, const QString &allLabel)
{
    combo::freeAll(combo);
    if (withAll) {
        TCFrais tout = TCFrais::Tout();
        tout.SetLibelle(allLabel);
        combo::addItem(combo, allLabel, std::make_unique<TCFrais>(tout));
    }
    for (const TCFrais &f : fees)
        combo::addItem(combo, f.GetLibelle(), std::make_unique<TCFrais>(f));
    combo::endLoad(combo, combo::Selection::First);
}

} // namespace

void LoadComboboxFrais(QComboBox *combo, bool withAllOption)
{
    combo::requireBox(combo);
    // With the option, the first entry is labelled "Tout".
    remplirFrais(combo, TCFrais::ListeFrais(), withAllOption, QStringLiteral("Tout"));
}

void LoadComboboxFraisByNiveau(QComboBox *combo, const QString &codeNiveau, const QString &annee, bool withAllOption,
                               const QString &connectedUser, const QString &matriculeEleve)
{
    combo::requireBox(combo);
    remplirFrais(combo, TCFrais::ListeFraisByNiveau(codeNiveau, annee, connectedUser, matriculeEleve), withAllOption,
                 QStringLiteral("Tout"));
}

void LoadComboboxFraisByNiveauSansVersement(QComboBox *combo, const QString &codeNiveau, const QString &annee,
                                            const QString &connectedUser, const QString &matriculeEleve)
{
    combo::requireBox(combo);
    // This chooser never offers an "all" entry, so the first fee is selected, or nothing when the
    // list is empty.
    remplirFrais(combo, TCFrais::ListeFraisByNiveauSansVersement(codeNiveau, annee, connectedUser, matriculeEleve),
                 false, QString());
}

void LoadComboboxFraisNotInNiveau(QComboBox *combo, const QString &codeNiveau, const QString &annee,
                                  bool withAllOption)
{
    combo::requireBox(combo);
    // With the option, the "all" entry gets an empty label, because no label is passed.
    remplirFrais(combo, TCFrais::FindFraisNotInNiveau(codeNiveau, annee), withAllOption, QString());
}

void LoadComboboxFeesCategory(QComboBox *combo, const QString &annee, bool withAllOption,
                              const QString &allOptionLabel)
{
    combo::requireBox(combo);
    // The categories are read before the box is cleared, so a read that throws leaves the previous
    // items in place.
    const QList<TCFeesCategory> all = TCFeesCategory::ListeCategories(annee);
    combo::freeAll(combo);
    if (withAllOption)
        combo::addItem(combo, allOptionLabel, std::make_unique<TCFeesCategory>(0, allOptionLabel));
    for (const TCFeesCategory &c : all)
        combo::addItem(combo, c.GetLib(), std::make_unique<TCFeesCategory>(c));
    combo::endLoad(combo, combo::Selection::First);
}

} // namespace choosers
