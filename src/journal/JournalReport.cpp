/*
 * Lays out the printed journal as a landscape A4 report. A title band holds the school header, the
 * chosen user and the period. A column-heading band repeats on every page, each journal entry gets
 * one detail row, and a page footer shows the print time and page count. Column widths come from a
 * fixed table in which one zero-width column takes whatever width remains. The year's header
 * parameters are set up first; then the given query runs on the year database and its rows become
 * the report's data before the document is built.
 */
#include "journal/JournalReport.h"

#include "core/ALDataModuleU.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"

#include <QSqlQuery>

namespace {

// name is the query column a cell shows, or "No" for the running row counter. width is in page
// units, and 0 means the column takes the leftover width.
struct Column {
    const char *name;
    QString heading;
    double width;
};

// The date and time of an entry, whatever type the driver returns.
QVariant entryDateTime(const TReportContext &c)
{
    const QVariant v = c.value(QStringLiteral("date_heure"));
    // A value the driver already returns as QDateTime, or a null, passes through unchanged.
    // Otherwise the first 19 characters are parsed, and the raw value is kept if parsing fails, so
    // the cell shows the text unformatted.
    if (v.metaType().id() == QMetaType::QDateTime || v.isNull())
        return v;
    const QDateTime dt = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return dt.isValid() ? QVariant(dt) : v;
}

} // namespace

TReportDocument buildJournalReport(const QString &sql, const QVariantMap &binds, const TJournalReportOptions &options)
{
    TReport report(QStringLiteral("QRJournal"));
    report.setPageSize(QPageSize::A4);
    report.setOrientation(QPageLayout::Landscape);
    report.setMargins(QMarginsF(10, 10, 10, 10));
    const double width = report.contentWidth();

    // Title band: school header, title, period.
    TReportBand *title = report.addBand(TBandKind::Title, 0);
    // y starts 3 units below the header height returned by addStandardHeader. Each label then
    // moves y down by its height, or 8 after the 6-high period label, and the band's height is the
    // final y.
    double y = addStandardHeader(title, width) + 3;
    // With no login the title is generic; otherwise it names the user and login, which
    // BitBtnImprimerClick fills only when a single user is filtered.
    const QString titleText = options.login.trimmed().isEmpty()
                                  ? QStringLiteral("JOURNAL DES OPÉRATIONS")
                                  : QStringLiteral("JOURNAL DES OPÉRATIONS DE L'UTILISATEUR ") + options.userName +
                                        QStringLiteral(" - ") + options.login;
    title->addLabel(QStringLiteral("QRLabelTitre"), titleText, QRectF(0, y, width, 7), reportFont(12, true),
                    Qt::AlignCenter);
    y += 7;
    title->addLabel(QStringLiteral("QRLabelPeriode"),
                    QStringLiteral("PÉRIODE DU ") + options.debut.toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral(" AU ") + options.fin.toString(QStringLiteral("dd/MM/yyyy")),
                    QRectF(0, y, width, 6), reportFont(10, true), Qt::AlignCenter);
    y += 8;
    title->setHeight(y);

    const QList<Column> columns = {
        {"No", QStringLiteral("No"), 12},
        {"libelle", QStringLiteral("Intitulé"), 0}, // takes what is left
        {"date_heure", QStringLiteral("Date & Heure"), 30},
        {"domaine", QStringLiteral("Domaine"), 45},
        {"operation", QStringLiteral("Opération"), 25},
        {"utilisateur", QStringLiteral("Utilisateur"), 30},
        {"poste", QStringLiteral("Poste"), 42},
    };
    // fixed sums the given widths: 12+30+45+25+30+42 = 184. libelle, with width 0, therefore gets
    // contentWidth minus 184.
    double fixed = 0;
    for (const Column &c : columns)
        fixed += c.width;

    // Column headings repeat on every page.
    TReportBand *heads = report.addBand(TBandKind::ColumnHeader, 7);
    TReportBand *detail = report.addBand(TBandKind::Detail, 5.5);
    double x = 0;
    for (const Column &c : columns) {
        // Heading and detail cells share x and w, so each heading sits exactly above its column.
        const double w = c.width > 0 ? c.width : width - fixed;
        const QString field = QString::fromLatin1(c.name);
        heads->addLabel(QStringLiteral("QRLabelEntete_") + field, c.heading, QRectF(x, 0, w, 7), reportFont(9, true),
                        Qt::AlignCenter)
            ->setBorders(TReportElement::AllBorders)
            .setBackground(QColor(225, 225, 225));
        TReportElement *cell = nullptr;
        const QRectF r(x, 0, w, 5.5);
        // "No" is not a query column; the cell shows the report's record number for the row, not
        // the journal's numero.
        if (field == QLatin1String("No"))
            cell = detail->addExpression(QStringLiteral("QRExprNo"),
                                         [](const TReportContext &ctx) { return QVariant(ctx.recordNo); }, r, {},
                                         reportFont(8), Qt::AlignRight | Qt::AlignVCenter);
        else if (field == QLatin1String("date_heure"))
            cell = detail->addExpression(QStringLiteral("QRDBText_date_heure"), entryDateTime, r,
                                         QStringLiteral("dd/MM/yyyy hh:mm"), reportFont(8), Qt::AlignCenter);
        else
            cell = detail->addField(QStringLiteral("QRDBText_") + field, field, r, {}, reportFont(8));
        cell->setBorders(TReportElement::AllBorders).setWordWrap(true);
        x += w;
    }

    TReportBand *footer = report.addBand(TBandKind::PageFooter, 7);
    // A fixed printedAt gives a repeatable footer; without one, the footer shows the workstation's
    // clock when the report is built.
    const QDateTime printedAt = options.printedAt.isValid() ? options.printedAt : QDateTime::currentDateTime();
    footer->addLine(QStringLiteral("QRShapeFooter"), QPointF(0, 1), QPointF(width, 1), 0.2);
    footer->addLabel(QStringLiteral("QRLabelImprimeLe"),
                     QStringLiteral("Imprimé le ") + printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                     QRectF(0, 1.5, width / 2, 5), reportFont(8, false, true));
    footer->addLabel(QStringLiteral("QRSysDataPage"), QStringLiteral("Page [PAGE] / [PAGES]"),
                     QRectF(width / 2, 1.5, width / 2, 5), reportFont(8), Qt::AlignRight | Qt::AlignVCenter);

    // Both calls fill the year's header parameters into the report before any data is attached.
    initHeaderTitles(report, options.annee);
    initDocumentHeader(report, options.annee, true);

    // If execYear throws, the exception leaves this function before the report gets data or is
    // built.
    QSqlQuery q = dataModule().execYear(sql, binds);
    report.setData(q);
    return report.build();
}
