/*
 * Thin screen-side wrappers around the statement and journal builders. The detailed student
 * statement is built by documentBilanDetailleEleves and handed to showOrPrint with the caller's
 * apercu flag. The statement rows go through the generic Excel export. Each journal workbook is
 * built first, and only then written to a path chosen from the workbook's own name.
 */
#include "payments/PaymentsUi.h"

#include "reports/ExcelExportUi.h"
#include "reports/ReportOutput.h"

namespace bilan {

void imprimerBilanDetailleEleves(const QStringList &matricules, const QList<int> &idsFrais, const QString &titre,
                                 bool apercu, bool masquerFinances)
{
    showOrPrint(documentBilanDetailleEleves(matricules, idsFrais, titre, masquerFinances), apercu, titre);
}

QString exporterBilanDetaille(const TReportData &rows, bool masquerFinances)
{
    // Only the excluded columns vary here, through colonnesExclues(masquerFinances); the empty
    // string and false are passed the same on every call.
    return exportDataSetToExcel(rows, nomFichierExportBilan(), QString(), false, colonnesExclues(masquerFinances));
}

} // namespace bilan

namespace journalvers {

QString exporterJournal(const TJournalOptions &o, const QString &suffixe, const QString &titre)
{
    // The workbook is built before chooseExportPath runs, so anything classeurJournal throws stops
    // the export before the folder is asked; c.nom is the name offered to the path chooser.
    const TClasseurJournal c = classeurJournal(o, suffixe);
    return ecrireClasseurJournal(c, titre, chooseExportPath(c.nom));
}

QString ExportJournalParCategorieToExcel(const TJournalOptions &o, bool autresRecettes, const QString &suffixe,
                                         const QString &titre)
{
    // Same order as exporterJournal: build the workbook by category, then ask the path from its
    // name, then write.
    const TClasseurJournal c = classeurJournalParCategorie(o, autresRecettes, suffixe);
    return ecrireClasseurJournal(c, titre, chooseExportPath(c.nom));
}

} // namespace journalvers
