#pragma once
// Printing the receipts of a payment just recorded: one or two copies by the
// school's setting, previewed or sent to the printer.
#include "reports/ReportDocument.h"

#include <QString>
#include <functional>

namespace impressionrecu {

// Modal preview of a document; true when the user printed from it.
bool apercu(const TReportDocument &doc, const QString &title);
// Tests replace the preview (and say whether the user printed from it);
// an empty function restores the real preview.
using TApercu = std::function<bool(const TReportDocument &doc, const QString &title)>;
void setApercu(TApercu apercu);

// "TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER" is "1": both copies on one A4 sheet,
// printed once; otherwise each copy on its own half sheet, printed twice.
bool deuxRecusParFeuille();

// The receipt of a single student's payment. Two receipts per sheet: the
// sheet is previewed or printed. Otherwise two copies are printed, or, with
// the preview, a second copy is printed once the user printed from the
// preview (nothing more when he closed it without printing), unless
// `secondeCopieApresApercu` is false: the payment per fee shows the preview
// only. Throws TAppException when loading or printing fails.
void imprimerApresVersement(const QString &numeroRecu, const QString &motifsReduction, bool avecApercu,
                            bool secondeCopieApresApercu = true);

// One copy of a receipt of a group payment, without reduction reason.
void imprimerUneFois(const QString &numeroRecu, bool avecApercu);

} // namespace impressionrecu
