#include "reports/ReportOutput.h"

#include "core/AppException.h"

#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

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

QString documentFileName(const QString &title)
{
    // Titles carry dates and "Tous/Toutes": every character a Linux or
    // Windows folder refuses becomes a dash, control characters a space.
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            name += QLatin1Char(' ');
        else if (QStringView(u"<>:\"/\\|?*").contains(c))
            name += QLatin1Char('-');
        else
            name += c;
    }
    name = name.simplified();
    // Windows drops trailing dots and spaces, and keeps a few device names.
    const auto trimEnd = [&name] {
        while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
            name.chop(1);
    };
    trimEnd();
    // File systems count bytes: room is left for the extension.
    while (name.toUtf8().size() > 200) {
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
        trimEnd();
    }
    if (std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
        return QStringLiteral("document");
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(?=\\.|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = device.match(name);
    if (m.hasMatch())
        name.insert(m.capturedEnd(), QLatin1Char('_'));
    return name;
}

bool previewReport(const TReportDocument &doc, const QString &title)
{
    if (outputHook()) {
        outputHook()(doc, true, title);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The print dialog proposes the document's name for a PDF file.
    printer.setDocName(documentFileName(title));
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
