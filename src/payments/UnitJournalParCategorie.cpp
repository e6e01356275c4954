/*
 * Period screen for the payment journal grouped by fee category, built on TSelectDate in its
 * journal-by-fee mode plus one box for other incomes. BitBtnValiderClick validates the choices,
 * builds the title in the school's language, then either exports to Excel or previews the report,
 * warning when it has no row.
 */
#include "payments/UnitJournalParCategorie.h"

#include "core/Fonctions.h"
#include "payments/PaymentsUi.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>

TFormSelectDateVersementsParCategorie::TFormSelectDateVersementsParCategorie(QWidget *parent)
    : TSelectDate(Mode::JournalParFrais, parent)
{
    setObjectName(QStringLiteral("TFormSelectDateVersementsParCategorie"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionner une période (versements par catégorie)"));
    CheckBoxInclureAutres = new QCheckBox(QStringLiteral("Inclure les autres recettes"), this);
    CheckBoxInclureAutres->setObjectName(QStringLiteral("CheckBoxInclureAutres"));
    // The box joins the fee group's layout only when that group has one.
    if (QLayout *l = GroupBoxFrais->layout())
        l->addWidget(CheckBoxInclureAutres);
    EditSuffixe->setPlaceholderText(
        QStringLiteral("Indiquer un suffixe à ajouter au nom du fichier JOURNAL_VERSEMENTS_PAR_CATEGORIE"));
    EditSuffixe->setToolTip(EditSuffixe->placeholderText());
}

void TFormSelectDateVersementsParCategorie::open(QWidget *parent)
{
    auto *f = new TFormSelectDateVersementsParCategorie(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TFormSelectDateVersementsParCategorie::BitBtnValiderClick()
{
    const bool autres = CheckBoxInclureAutres->isChecked();
    // Other incomes alone are a journal too.
    if (!choixValides(autres))
        return;
    // The options are read once, so title, export and data all use the same period and fees.
    const journalvers::TJournalOptions o = options();
    screenui::attempt([&] {
        const QString langue = bilan::langueEtablissement();
        const QString mot = journalvers::motAnnule(langue, o.annules);
        const QString titreJournal = journalvers::titreJournalVersements(
            langue, libellePortee(langue, CheckBoxExporter->isChecked()), libelleFrais(), o.fin, o.debut, mot);
        // Without a built title (a language other than "FR" or "EN"), the report's own.
        const QString titre = titreOu(titreJournal.isEmpty()
                                          ? QStringLiteral("Journal des versements par catégorie")
                                          : titreJournal + QStringLiteral(" - Regroupement par catégorie"));
        // The export runs without the empty-data check made for the preview.
        if (CheckBoxExporter->isChecked()) {
            journalui::exportTermine(
                journalvers::ExportJournalParCategorieToExcel(o, autres, EditSuffixe->text(), titre));
            return;
        }
        const TReportData rows = journalvers::donneesJournalParCategorie(o, autres);
        if (rows.rowCount() == 0) {
            prompts().warning(QStringLiteral("Aucun versement effectué pour ce(s) frais pendant cette période."));
            return;
        }
        // The third argument tells the layout whether particular fees were chosen.
        previewReport(journalvers::documentJournalParCategorie(rows, titre, !o.idsFrais.isEmpty(), autres, langue), titre);
    });
}
