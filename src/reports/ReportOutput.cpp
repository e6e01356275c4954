#include "reports/ReportOutput.h"

#include "core/AppException.h"

#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPainter>
#include <QScreen>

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

bool previewReport(const TReportDocument &doc, const QString &title)
{
    if (outputHook()) {
        outputHook()(doc, true, title);
        return false;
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
    // Without a window manager "maximised" is ignored and the dialog opens
    // at its tiny size hint with the page unreadable: give it a real size too.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.resize(screen->availableGeometry().size() * 0.9);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The dialog is accepted when the user printed from it.
    return dialog.exec() == QDialog::Accepted;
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
