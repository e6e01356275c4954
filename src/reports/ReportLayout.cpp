/*
 * Page set-ups and layout helpers shared by tabular reports: A4 formats with 10 mm margins, a
 * title band under the school header, column placement and grey column heads. The usual sequence
 * is placer, to compute x positions and widths from a Colonne list, then entetes with those same
 * lists. Because of that, cols, x and largeurs must hold one entry per column, in the same order.
 */
#include "reports/ReportLayout.h"

#include "reports/Report.h"
#include "reports/ReportHeader.h"

#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <algorithm>

namespace rapport {

void pageA4(TReport &report)
{
    report.setPageSize(QPageSize::A4);
    report.setOrientation(QPageLayout::Portrait);
    report.setMargins(QMarginsF(10, 10, 10, 10));
}

void pageA4Paysage(TReport &report)
{
    report.setPageSize(QPageSize::A4);
    report.setOrientation(QPageLayout::Landscape);
    report.setMargins(QMarginsF(10, 10, 10, 10));
}

TReportBand *bandeTitre(TReport &report, const QString &titre, double w)
{
    TReportBand *title = report.addBand(TBandKind::Title, 0, QStringLiteral("TitleBand"));
    const double bottom = addStandardHeader(title, w);
    QString t = titre;
    // CRLF is turned into LF first, so each line break is measured and printed once.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QFont f = reportFont(12, true);
    // The title is as tall as its wrapped text plus 2 mm, and never under 8 mm. The band then ends
    // 3 mm below it.
    const double h = std::max(8.0, reportTextHeightMm(t, f, w, true) + 2);
    title->addLabel(QStringLiteral("QRLabelTitre"), t, QRectF(0, bottom + 3, w, h), f, Qt::AlignCenter)
        ->setWordWrap(true);
    title->setHeight(bottom + 3 + h + 3);
    return title;
}

void placer(const QList<Colonne> &cols, double w, QList<double> &x, QList<double> &largeurs)
{
    double fixe = 0;
    for (const Colonne &c : cols)
        fixe += c.largeur;
    double pos = 0;
    for (const Colonne &c : cols) {
        // A zero-width column takes w minus the fixed widths, at least 10 mm. For example, w 277
        // with fixed columns of 40 and 60 gives 177 mm. Each zero-width column gets that whole
        // remainder.
        const double l = c.largeur > 0 ? c.largeur : std::max(10.0, w - fixe);
        x << pos;
        largeurs << l;
        pos += l;
    }
}

TReportBand *entetes(TReport &report, const QList<Colonne> &cols, const QList<double> &x,
                     const QList<double> &largeurs, TReportBand *band, double y)
{
    if (!band)
        band = report.addBand(TBandKind::ColumnHeader, 7, QStringLiteral("ColumnHeaderBand"));
    const QFont bold = reportFont(9, true);
    for (int i = 0; i < cols.size(); ++i)
        band->addLabel(QStringLiteral("QRLabel") + cols.at(i).nom, cols.at(i).titre,
                       QRectF(x.at(i), y, largeurs.at(i), 7), bold, Qt::AlignCenter)
            ->setBorders(TReportElement::AllBorders)
            .setBackground(QColor(225, 225, 225));
    return band;
}

} // namespace rapport
