/*
 * Builds the printed statement of one student's payments from the payment journal and opens it in
 * preview, titled in the school's language with the student's name and class.
 */
#include "payments/UnitListeVersementEleve.h"

#include "payments/BilanVersement.h"
#include "payments/JournalVersements.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

void TFormImprimeListeVersementEleve::open(QWidget *, const QString &matricule)
{
    screenui::attempt([&] {
        const journalvers::TEleveJournal eleve = journalvers::eleveDuJournal(matricule);
        // The rows are fetched with the matricule returned by the journal lookup, not with the
        // argument as passed in.
        const TReportData rows = journalvers::donneesVersementsEleve(eleve.mat);
        // With no rows the user gets a warning and nothing else is built: no title, no document,
        // no preview.
        if (rows.rowCount() == 0) {
            prompts().warning(QStringLiteral("Aucun versement effectué par cet élève."));
            return;
        }
        const QString titre = journalvers::titreVersementsEleve(bilan::langueEtablissement(), eleve.nom, eleve.classe);
        previewReport(journalvers::documentVersementsEleve(rows, titre), titre);
    });
}
