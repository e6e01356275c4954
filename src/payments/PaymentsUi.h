#pragma once
// Screen side of the payment statements and journals: where their documents
// and workbooks go (preview, printer, a folder the user picks).
#include "payments/BilanVersement.h"
#include "payments/JournalVersements.h"

namespace bilan {

// documentBilanDetailleEleves sent to the report output: preview when
// `apercu`, else the default printer (tests catch it through
// setReportOutputHook; PDF through the document's exportPdf).
void imprimerBilanDetailleEleves(const QStringList &matricules, const QList<int> &idsFrais, const QString &titre,
                                 bool apercu, bool masquerFinances = false);
// Writes the rows to a new workbook in a folder the user picks (the generic
// export, no title, named by nomFichierExportBilan); with `masquerFinances`
// the paid column is left out. Returns the path written; throws
// TAppException.
QString exporterBilanDetaille(const TReportData &rows, bool masquerFinances = false);

} // namespace bilan

namespace journalvers {

// classeurJournal, then the folder the user picks ("Exporter vers le
// répertoire"; never over an existing file), then ecrireClasseurJournal.
// Every refusal comes before the folder is asked. Returns the path written.
QString exporterJournal(const TJournalOptions &o, const QString &suffixe, const QString &titre);
// The same with classeurJournalParCategorie.
QString ExportJournalParCategorieToExcel(const TJournalOptions &o, bool autresRecettes, const QString &suffixe,
                                         const QString &titre);

} // namespace journalvers
