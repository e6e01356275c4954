/*
 * Screen-side helpers for the student screens: the same-name confirmation, the school-certificate
 * preview, and the loader of the student-group combo box.
 */
#include "students/StudentsUi.h"

#include "core/Fonctions.h"
#include "reports/ReportOutput.h"
#include "students/Certificat.h"
#include "students/EleveRules.h"
#include "students/GroupeEleve.h"
#include "ui/ComboLoader.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

bool confirmSameName(const QString &nom, const QString &prenom, const QString &exceptMatricule)
{
    // An empty question means no other student has that name, so the save goes on without asking;
    // otherwise the user's answer decides.
    const QString question = sameNameQuestion(nom, prenom, exceptMatricule);
    return question.isEmpty() || prompts().question(question);
}

namespace certificat {

void imprimer(QWidget *parent, const QString &matricule)
{
    Q_UNUSED(parent);
    // Any failure while building or previewing the document is reported with this message, and
    // nothing is shown.
    screenui::attempt(
        [&] {
            const TReportDocument doc = construire(matricule);
            previewReport(doc, applicationTitle() + QStringLiteral(" - Imprimer un certificat de scolarité"));
        },
        QStringLiteral("Une erreur est survenue, Opération annulée.\r\n"));
}

} // namespace certificat

namespace choosers {

void LoadComboboxGoupeEleve(QComboBox *combobox, const QString &annee, bool withAllOption)
{
    combo::requireBox(combobox);
    // Groups are fetched before the box is emptied, so a failing query leaves the previous items
    // in place.
    auto groupes = TCGroupeEleve::ListeGroupesEleve(annee);
    combo::freeAll(combobox);
    if (withAllOption)
        combo::addItem(combobox, QStringLiteral("Tous les groupes"),
                       std::make_unique<TCGroupeEleve>(-1, QStringLiteral("Tous les groupes")));
    for (auto &g : groupes) {
        const QString text = g->GetNom();
        combo::addItem(combobox, text, std::move(g));
    }
    combo::endLoad(combobox, combo::Selection::First);
}

} // namespace choosers
