#pragma once
#include "reports/ReportDocument.h"

#include <QString>
#include <functional>

// Where a finished document goes. Screens with an "Aperçu" box call
// showOrPrint(doc, box checked): checked opens the modal preview, maximised;
// unchecked prints straight to the default printer.
void showOrPrint(const TReportDocument &doc, bool apercu, const QString &title = {});
// Modal preview, maximised (without thumbnails or search: the preview only
// offers paging, zoom and printing). True when the user printed from it.
bool previewReport(const TReportDocument &doc, const QString &title = {});
// The file name (without extension) the preview proposes when the document is
// saved as PDF.
QString documentFileName(const QString &title);
// Prints on the default printer. Throws TAppException when there is none or
// printing fails.
void printReport(const TReportDocument &doc, const QString &title = {});

// Tests (and batch tools) replace the output with a hook receiving each
// document and whether it was meant for preview; nullptr restores the real
// output.
using TReportOutputHook = std::function<void(const TReportDocument &doc, bool preview, const QString &title)>;
void setReportOutputHook(TReportOutputHook hook);
