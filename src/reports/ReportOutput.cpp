#include "reports/ReportOutput.h"

#include "core/AppException.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPainter>

static TReportOutputHook &outputHook()
{
    static TReportOutputHook hook;
    return hook;
}

void setReportOutputHook(TReportOutputHook hook)
{
    outputHook() = std::move(hook);
}

void showOrPrint(const TReportDocument &doc, bool apercu, const QString &title)
{
    if (apercu)
        previewReport(doc, title);
    else
        printReport(doc, title);
}

void previewReport(const TReportDocument &doc, const QString &title)
{
    if (outputHook()) {
        outputHook()(doc, true, title);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!title.isEmpty())
        printer.setDocName(title);
    if (doc.pageCount() > 0)
        printer.setPageLayout(doc.pages().first().layout);
    QPrintPreviewDialog dialog(&printer);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&doc](QPrinter *p) {
        QPainter painter;
        if (!painter.begin(p))
            return;
        doc.paint(painter, p);
        painter.end();
    });
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

void printReport(const TReportDocument &doc, const QString &title)
{
    if (outputHook()) {
        outputHook()(doc, false, title);
        return;
    }
    if (QPrinterInfo::defaultPrinter().isNull())
        throw TAppException(QStringLiteral("Aucune imprimante par défaut n'est installée."));
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    if (!title.isEmpty())
        printer.setDocName(title);
    if (!doc.paint(&printer))
        throw TAppException(QStringLiteral("L'impression du document a échoué."));
}
