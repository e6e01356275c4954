/*
 * Builds the two printed fee lists from year-database queries: listeFraisData returns every fee's
 * instalments, and listeFraisNiveauData returns those of the fees validly attached to one level.
 * construire lays out one A4 portrait report for either list. Its bands run in this order: a title
 * under the standard header, then either a single column header or a per-level group whose footer
 * totals the instalments, then a group per fee, then one detail line per instalment with its due
 * date. The build functions call ref::yearDatabase for the year before querying, then pass the
 * rows to construire.
 */
#include "fees/FraisReports.h"
#include "core/ALDataModuleU.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "reports/ReportHeader.h"

#include <QDate>
#include <QSqlQuery>

namespace {

// Two decimals through money::format, followed by the currency suffix; every amount on both lists
// is written this way.
QString fcfa(double v) { return money::format(v, 2) + QStringLiteral(" F CFA"); }

// parNiveau chooses the layout. False gives one column header for the whole list. True gives a
// "niveau" group whose header repeats the due-date heading and whose footer totals that level. The
// groups break on the niveau and id_frais fields, so the rows must come sorted by them, as both
// queries return them.
TReportDocument construire(const QString &annee, const QString &nom, const QString &titre, const TReportData &data,
                           bool parNiveau)
{
    TReport report(nom);
    report.setPageSize(QPageSize::A4);
    report.setOrientation(QPageLayout::Portrait);
    const double w = report.contentWidth();
    // Width of the due-date column at the right edge; the text columns take w - wDate so the two
    // never overlap.
    const double wDate = 50;

    TReportBand *title = report.addBand(TBandKind::Title, 60, QStringLiteral("TitleBand"));
    // The title band grows with the standard header: 4 units of gap, the 8-unit title, then 2
    // spare give bottom + 14.
    const double bottom = addStandardHeader(title, w);
    title->setHeight(bottom + 14);
    title->addLabel(QStringLiteral("QRLabelTitre"), titre, QRectF(0, bottom + 4, w, 8), reportFont(14, true),
                    Qt::AlignCenter);
    const QFont bold = reportFont(10, true);
    const QFont normal = reportFont(9);

    if (!parNiveau) {
        TReportBand *head = report.addBand(TBandKind::ColumnHeader, 8, QStringLiteral("ColumnHeaderBand"));
        head->addLabel(QStringLiteral("QRLabelFrais"), QStringLiteral("Frais/Montant/Tranches"), QRectF(0, 0, w - wDate, 8),
                       bold)->setBorders(TReportElement::AllBorders);
        head->addLabel(QStringLiteral("QRLabelDateLimite"), QStringLiteral("Date limite de payement"),
                       QRectF(w - wDate, 0, wDate, 8), bold, Qt::AlignCenter)
            ->setBorders(TReportElement::AllBorders);
    } else {
        TReportGroup *niveau = report.addGroup(QStringLiteral("niveau"));
        TReportBand *h = niveau->header(9);
        h->addExpression(QStringLiteral("QRExprNiveau"), [](const TReportContext &c) { return c.value(QStringLiteral("niveau")); },
                         QRectF(0, 1, w - wDate, 8), {}, bold)
            ->setBorders(TReportElement::AllBorders);
        h->addLabel(QStringLiteral("QRLabelDateLimite"), QStringLiteral("Date limite de payement"),
                    QRectF(w - wDate, 1, wDate, 8), bold, Qt::AlignCenter)
            ->setBorders(TReportElement::AllBorders);
        TReportBand *f = niveau->footer(9);
        f->addExpression(QStringLiteral("QRExprTotalNiveau"),
                         [](const TReportContext &c) {
                             // Sums the "tranche" field (each instalment's amount) over the rows
                             // of the current level, so the footer shows what the level's fees add
                             // up to.
                             return QVariant(QStringLiteral("Soit un total de : ") + fcfa(c.sum(QStringLiteral("tranche"))));
                         },
                         QRectF(0, 1, w, 7), {}, bold, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The fee header shows label and full fee amount once per fee, above the lines of its
    // instalments.
    TReportGroup *frais = report.addGroup(QStringLiteral("id_frais"));
    frais->header(7)->addExpression(
        QStringLiteral("QRExprFrais"),
        [](const TReportContext &c) {
            return QVariant(c.value(QStringLiteral("libelle")).toString() + QStringLiteral(" -- ")
                            + fcfa(c.value(QStringLiteral("montant")).toDouble()));
        },
        QRectF(0, 0, w, 7), {}, reportFont(9, true));
    TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
    // Indented by 8 under the fee header; the width is reduced by the same 8 so the line stops at
    // the date column.
    detail->addExpression(QStringLiteral("QRExprTranche"),
                          [](const TReportContext &c) {
                              return QVariant(QStringLiteral("Tranche ") + c.value(QStringLiteral("ordre")).toString()
                                              + QStringLiteral(": ") + fcfa(c.value(QStringLiteral("tranche")).toDouble()));
                          },
                          QRectF(8, 0, w - wDate - 8, 6), {}, normal);
    detail->addExpression(QStringLiteral("QRExprDateLimite"),
                          [](const TReportContext &c) {
                              // A missing due date converts to an invalid QDate, which prints as
                              // empty text rather than failing.
                              return QVariant(c.value(QStringLiteral("date_limite_payement")).toDate().toString(
                                  QStringLiteral("dd/MM/yyyy")));
                          },
                          QRectF(w - wDate, 0, wDate, 6), {}, normal, Qt::AlignCenter);

    addStandardPageFooter(report, w);

    // The data are attached before the year header is filled and the document built, so both see
    // the final rows.
    report.setData(data);
    initReportHeader(report, annee);
    return report.build();
}

} // namespace

TReportData listeFraisData()
{
    // Sorted by fee label, then instalment order, so each fee's instalments follow its header in
    // order 1, 2, 3….
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT F.libelle, F.montant, T.montant AS tranche, T.date_limite_payement, T.ordre, T.id_frais "
                       "FROM frais F INNER JOIN tranche T ON F.id = T.id_frais ORDER BY F.libelle ASC, T.ordre ASC"));
    return TReportData::fromQuery(q);
}

TReportData listeFraisNiveauData(const QString &codeNiveau)
{
    // Only attachments in state 'V' count; a fee detached from the level does not appear even
    // though its instalments still exist.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT N.ordre AS ordre_niveau, N.nom AS niveau, F.libelle, F.montant, T.montant AS tranche, "
                       "T.date_limite_payement, T.ordre, T.id_frais "
                       "FROM frais F INNER JOIN tranche T ON F.id = T.id_frais "
                       "INNER JOIN frais_niveau FN ON F.id = FN.id_frais AND FN.etat = 'V' "
                       "INNER JOIN niveau N ON N.code = FN.code_niveau "
                       "WHERE N.code = :niveau ORDER BY N.ordre ASC, F.libelle ASC, T.ordre ASC"),
        {{QStringLiteral("niveau"), codeNiveau}});
    return TReportData::fromQuery(q);
}

TReportDocument buildListeFrais(const QString &annee)
{
    ref::yearDatabase(annee);
    return construire(annee, QStringLiteral("ListeFrais"), QStringLiteral("Liste des frais"), listeFraisData(), false);
}

TReportDocument buildListeFraisNiveau(const QString &annee, const QString &codeNiveau)
{
    ref::yearDatabase(annee);
    return construire(annee, QStringLiteral("ListeFraisNiveau"), QStringLiteral("Liste des frais à payer par niveau"),
                      listeFraisNiveauData(codeNiveau), true);
}

