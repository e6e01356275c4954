/*
 * Produces the expense statements, the list of charges, the discharge slip of one expense line,
 * and the data for the two expense workbooks. Each statement layout is a Forme entry picked by its
 * Organisation: its SQL, the columns it groups on and shows, and its column titles. donnees runs
 * that SQL over the period and adds the period total to every row. construire then lays out the
 * bands, grouped for detailed layouts and a table with a rate column for summaries. Percentages
 * are computed inside the report by reading that total back from the first row.
 */
#include "expenses/EtatsDepenses.h"
#include "reports/ExcelExport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "expenses/DepenseOps.h"
#include "payments/UnitMontantEnLettres.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"
#include "reports/WorkbookWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace etatsdepenses {

namespace {
// Short name for the shared data module that runs every query in this file.
TALDataModule &dm() { return dataModule(); }

// What each organisation selects (period bound as :debut/:fin), how it
// groups and what it prints.
struct Forme {
    // Label of the organisation as listed by organisations(); position i in that list is
    // Organisation(i).
    QString libelle;
    // Start of the statement title; titre() appends the period as "dd/MM/yyyy au dd/MM/yyyy".
    QString titre;
    // Full SQL of the layout, kLignes followed by its GROUP BY and ORDER BY; donnees binds :debut
    // and :fin.
    QString select;
    QString groupe;       // detailed: column the groups break on
    QString groupeAffiche; // detailed: column shown in the group header; summary: key column
    QString detail;       // detailed: text of a detail line
    QStringList titres;   // column titles
    // Picks the grouped layout (true) or the summary table with a "Taux" column (false) in
    // construire.
    bool detaille = true;
    // When true, the summary band is 22 high instead of 10 and adds the period total written out
    // in words.
    bool lettres = false;
    // Column summed into the period total and printed as the amount: "mtant" for detailed layouts,
    // "mtant_total" for the summaries.
    QString montant = QStringLiteral("mtant");
};

// Shared FROM, joins and period filter of every layout. The inner joins drop lines whose charge or
// category row is missing. BETWEEN includes both dates. The trailing space lets each layout append
// its GROUP BY or ORDER BY directly.
const QString kLignes = QStringLiteral(" FROM lignedepense LD INNER JOIN depense D ON D.id = LD.id_depense "
                                       "INNER JOIN charge C ON C.id = LD.id_charge "
                                       "INNER JOIN catcharge CC ON CC.id = C.id_categorie "
                                       "WHERE D.date_depense BETWEEN :debut AND :fin ");

// The list is indexed by the enum's integer value, so its entries must stay in the same order as
// Organisation.
const Forme &forme(Organisation o)
{
    // Built on the first call only. Entries fill the Forme fields in declaration order, and
    // omitted trailing fields keep their defaults. For example, the first entry stops at titres,
    // so it is detailed, has no words line and sums "mtant". The summaries pass {} for groupe and
    // detail, which only the detailed layout reads.
    static const QList<Forme> formes{
        {QStringLiteral("Regrouper par charge, puis par date"),
         QStringLiteral("Dépenses régroupées par charge, puis par date période du "),
         QStringLiteral("SELECT CC.lib AS lib_categorie, C.lib, D.date_depense, D.numero_depense, LD.mtant, "
                        "D.id AS id_depense, C.id AS id_charge") +
             kLignes + QStringLiteral("ORDER BY id_charge ASC, C.lib ASC, D.date_depense ASC, LD.mtant ASC, LD.id ASC"),
         QStringLiteral("id_charge"), QStringLiteral("lib"), QStringLiteral("date_depense"),
         {QStringLiteral("Charge"), QStringLiteral("Date")}},
        {QStringLiteral("Regrouper par date, puis par charge"),
         QStringLiteral("Dépenses régroupées par date, puis par charge, période du "),
         QStringLiteral("SELECT D.id AS id_depense, D.date_depense, LD.mtant, C.lib, C.id AS id_charge") + kLignes +
             QStringLiteral("ORDER BY D.date_depense ASC, LD.mtant ASC, C.lib ASC, LD.id ASC"),
         QStringLiteral("date_depense"), QStringLiteral("date_depense"), QStringLiteral("lib"),
         {QStringLiteral("Date"), QStringLiteral("Charge")}, true, true},
        {QStringLiteral("Regrouper par catégorie de charge, puis par charge"),
         QStringLiteral("Dépenses régroupées par catégorie de charges, puis par charge, période du "),
         QStringLiteral("SELECT CC.id AS id_categorie, CC.lib AS lib_categorie, C.id AS id_charge, C.lib AS lib_charge, "
                        "SUM(LD.mtant) AS mtant") +
             kLignes + QStringLiteral("GROUP BY CC.id, CC.lib, C.id, C.lib ORDER BY CC.lib ASC, C.lib ASC"),
         QStringLiteral("id_categorie"), QStringLiteral("lib_categorie"), QStringLiteral("lib_charge"),
         {QStringLiteral("Catégorie"), QStringLiteral("Charge")}, true, true},
        {QStringLiteral("Regrouper par numéro de dépense, puis par charge"),
         QStringLiteral("Dépenses régroupées par Numéro de dépense, puis par charge. Période du "),
         QStringLiteral("SELECT CONCAT(D.numero_depense, ' -- ', DATE_FORMAT(D.date_depense, '%d/%m/%Y')) AS num_dep, "
                        "CC.lib AS lib_categorie, C.lib, D.date_depense, D.numero_depense, LD.mtant, "
                        "D.id AS id_depense, C.id AS id_charge") +
             kLignes + QStringLiteral("ORDER BY D.date_depense ASC, D.numero_depense ASC, D.id ASC, C.lib ASC, LD.id ASC"),
         QStringLiteral("id_depense"), QStringLiteral("num_dep"), QStringLiteral("lib"),
         {QStringLiteral("Numéro et Date"), QStringLiteral("Charge")}},
        {QStringLiteral("Résumé par date"), QStringLiteral("Dépenses résumées par date période du "),
         QStringLiteral("SELECT D.date_depense, SUM(LD.mtant) AS mtant_total") + kLignes +
             QStringLiteral("GROUP BY D.date_depense ORDER BY D.date_depense ASC"),
         {}, QStringLiteral("date_depense"), {}, {QStringLiteral("Date")}, false, false, QStringLiteral("mtant_total")},
        {QStringLiteral("Résumé par charge"), QStringLiteral("Dépenses résumées par charge, période du "),
         QStringLiteral("SELECT C.id AS id_charge, C.lib AS lib_charge, SUM(LD.mtant) AS mtant_total") + kLignes +
             QStringLiteral("GROUP BY C.id, C.lib ORDER BY C.lib ASC"),
         {}, QStringLiteral("lib_charge"), {}, {QStringLiteral("Charge")}, false, false, QStringLiteral("mtant_total")},
        {QStringLiteral("Résumé par catégorie de charge"),
         QStringLiteral("Dépenses résumées par Catégorie de charges, période du "),
         QStringLiteral("SELECT CC.id AS id_categorie, CC.lib AS lib_categorie, SUM(LD.mtant) AS mtant_total") + kLignes +
             QStringLiteral("GROUP BY CC.id, CC.lib ORDER BY CC.lib ASC"),
         {}, QStringLiteral("lib_categorie"), {}, {QStringLiteral("Catégorie de Charges")}, false, false,
         QStringLiteral("mtant_total")},
        {QStringLiteral("Résumé par mois"), QStringLiteral("Dépenses résumées par Mois, période du "),
         QStringLiteral("SELECT CONCAT(EXTRACT(MONTH FROM D.date_depense), '/', EXTRACT(YEAR FROM D.date_depense)) AS mois, "
                        "SUM(LD.mtant) AS mtant_total, EXTRACT(YEAR FROM D.date_depense) AS yr, "
                        "EXTRACT(MONTH FROM D.date_depense) AS mon") +
             kLignes + QStringLiteral("GROUP BY yr, mon, mois ORDER BY yr ASC, mon ASC"),
         {}, QStringLiteral("mois"), {}, {QStringLiteral("Mois")}, false, false, QStringLiteral("mtant_total")},
    };
    // Returns a reference into the static list, so it stays valid after the call.
    return formes.at(int(o));
}

// Whole francs, unless the document has an amount with centimes: then all
// its amounts show them, so its lines visibly add up to its totals.
QString francs(double v, int decimales) { return money::format(v, decimales) + QStringLiteral(" F cfa"); }

// Formats a cell for display. Dates and date-times become dd/MM/yyyy (the time part is dropped),
// and any other value uses QVariant::toString. It is used by the group headers, the detail lines
// and the workbook cells.
QString texte(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

// donnees writes the same period total into every row, so reading row 0 is enough. With no data it
// returns 0, which pourcentage prints as "-".
double totalDe(const TReportContext &c) { return c.data && c.data->rowCount() ? c.data->row(0).value(QStringLiteral("total")).toDouble() : 0.0; }

// Title band: the school header, the title, the column titles.
double entete(TReport &report, const QString &titreEtat, double w)
{
    // Starts at height 60 as a placeholder; it is reset below once the header's real bottom is
    // known.
    TReportBand *title = report.addBand(TBandKind::Title, 60, QStringLiteral("TitleBand"));
    // addStandardHeader returns the y where the school header ends; the title is placed below it.
    const double bottom = addStandardHeader(title, w);
    // The title sits 4 below the header, 14 high, and wraps when the period text makes it too long
    // for one line.
    title->addLabel(QStringLiteral("QRLabelTitre"), titreEtat, QRectF(0, bottom + 4, w, 14), reportFont(12, true),
                    Qt::AlignCenter)
        ->setWordWrap(true);
    // The band ends 2 below the title's box (4 gap + 14 label + 2). For example, a header ending
    // at 30 gives a band 50 high.
    title->setHeight(bottom + 20);
    return bottom;
}
} // namespace

// Loops from 0 up to ResumeParMois, so that value must stay the last enumerator or later layouts
// would not be listed.
QStringList organisations()
{
    QStringList out;
    for (int i = 0; i <= int(Organisation::ResumeParMois); ++i)
        out << forme(Organisation(i)).libelle;
    return out;
}

// Returns "-" when the total is zero, which avoids a division by zero on an empty period.
QString pourcentage(double part, double total)
{
    if (money::isZero(total))
        return QStringLiteral("-");
    // Part as a share of 100. For example, 2500 of 10000 gives 25.
    const double p = part * 100.0 / total;
    // Zero-padded to a width of 5 with 2 decimals, then the point becomes a comma: 3.456 gives
    // "03,46%", 25 gives "25,00%". Values of 100 or more exceed the width and print in full, as in
    // "100,00%".
    return QStringLiteral("%1").arg(p, 5, 'f', 2, QLatin1Char('0')).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QLatin1Char('%');
}

// Rebuilds the rows with an extra "total" column so report expressions can reach the period total
// from any row. An empty period yields no rows but still declares the column.
TReportData donnees(Organisation o, const QDate &debut, const QDate &fin)
{
    const Forme &f = forme(o);
    QSqlQuery q = dm().execYear(f.select, {{QStringLiteral("debut"), debut}, {QStringLiteral("fin"), fin}});
    TReportData rows = TReportData::fromQuery(q);
    // The period total, summed in centimes from the rows themselves.
    qint64 centimes = 0;
    // Summing integer centimes keeps float drift out of the total. For example, 1500.25 and 2000
    // give 150025 + 200000 = 350025, that is 3500.25.
    for (const QVariantMap &r : rows.rows())
        centimes += money::toCentimes(r.value(f.montant).toDouble());
    TReportData out(rows.columns() + QStringList{QStringLiteral("total")});
    // r is taken by value, so inserting "total" changes only the copy that goes into out.
    for (QVariantMap r : rows.rows()) {
        r.insert(QStringLiteral("total"), money::fromCentimes(centimes));
        out.addRow(r);
    }
    return out;
}

// The dates are formatted dd/MM/yyyy to match the rest of the printed statements.
QString titre(Organisation o, const QDate &debut, const QDate &fin)
{
    return forme(o).titre + debut.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" au ") +
           fin.toString(QStringLiteral("dd/MM/yyyy"));
}

// Builds the statement of one organisation over a period, for the given school year.
TReportDocument construire(Organisation o, const QDate &debut, const QDate &fin, const QString &annee)
{
    // Called before any query of the statement runs.
    ref::yearDatabase(annee);
    const Forme &f = forme(o);
    const TReportData data = donnees(o, debut, fin);
    // The same centimes sum that donnees writes into each row, kept here for the printed grand
    // total and the words line.
    qint64 centimes = 0;
    for (const QVariantMap &r : data.rows())
        centimes += money::toCentimes(r.value(f.montant).toDouble());
    const double total = money::fromCentimes(centimes);
    // One amount with centimes anywhere in the period switches every amount to 2 decimals. For
    // example, 1500 and 2000.50 give 200050 % 100 = 50, so d = 2. A negative remainder also
    // counts.
    int d = 0;
    for (const QVariantMap &r : data.rows())
        if (money::toCentimes(r.value(f.montant).toDouble()) % 100 != 0)
            d = 2;

    TReport report(QStringLiteral("EtatDepenses"));
    report.setPageSize(QPageSize::A4);
    const double w = report.contentWidth();
    entete(report, titre(o, debut, fin), w);
    const QFont bold = reportFont(10, true);
    const QFont normal = reportFont(10);
    // The key column takes 55% of the width and the amount 30%. The summary table gives the
    // remaining 15% to the rate column.
    const double cCle = w * 0.55, cMontant = w * 0.30;

    TReportBand *head = report.addBand(TBandKind::ColumnHeader, 8, QStringLiteral("ColumnHeaderBand"));
    if (f.detaille) {
        head->addLabel(QStringLiteral("QRLabelColonne1"), f.titres.at(0), QRectF(0, 0, cCle, 8), bold)
            ->setBorders(TReportElement::Bottom);
        head->addLabel(QStringLiteral("QRLabelColonne2"), f.titres.at(1), QRectF(cCle, 0, w - cCle, 8), bold)
            ->setBorders(TReportElement::Bottom);

        // Groups break on f.groupe, so rows with the same value must come next to each other; each
        // select orders its rows with that aim.
        TReportGroup *g = report.addGroup(f.groupe);
        TReportBand *gh = g->header(8);
        // The header shows groupeAffiche, which may differ from the break column. For example,
        // ChargePuisDate breaks on id_charge but shows lib, so two charges with the same label
        // stay separate groups.
        const QString affiche = f.groupeAffiche;
        gh->addExpression(QStringLiteral("QRExprGroupe"), [affiche](const TReportContext &c) { return texte(c.value(affiche)); },
                          QRectF(0, 1, w, 7), {}, bold);
        TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
        const QString colonne = f.detail;
        // Detail text is indented 10 under its group header.
        detail->addExpression(QStringLiteral("QRExprDetail"), [colonne](const TReportContext &c) { return texte(c.value(colonne)); },
                              QRectF(10, 0, cCle - 10, 6), {}, normal);
        // Every detailed select exposes an "mtant" column; CategoriePuisCharge aliases its SUM to
        // that name, so this expression reads it in every detailed layout.
        detail->addExpression(QStringLiteral("QRExprMontant"),
                              [d](const TReportContext &c) { return francs(c.value(QStringLiteral("mtant")).toDouble(), d); },
                              QRectF(cCle, 0, cMontant, 6), {}, normal, Qt::AlignRight | Qt::AlignVCenter);
        // 14 high to hold two 7-high lines: the group total and its percentage.
        TReportBand *gf = g->footer(14);
        gf->addLabel(QStringLiteral("QRLabelTotalGroupe"), QStringLiteral("Total :"), QRectF(10, 0, cCle - 10, 7), bold);
        // The group's total is c.sum over "mtant", printed with the same d decimals as its lines
        // so they visibly add up.
        gf->addExpression(QStringLiteral("QRExprTotalGroupe"),
                          [d](const TReportContext &c) { return francs(c.sum(QStringLiteral("mtant")), d); },
                          QRectF(cCle, 0, cMontant, 7), {}, bold, Qt::AlignRight | Qt::AlignVCenter)
            ->setBorders(TReportElement::Top);
        gf->addLabel(QStringLiteral("QRLabelPourcentage"), QStringLiteral("Pourcentage :"), QRectF(10, 7, cCle - 10, 7), normal);
        // Group share of the period total. For example, a group of 2500 in a period of 10000 shows
        // "25,00%".
        gf->addExpression(QStringLiteral("QRExprPourcentage"),
                          [](const TReportContext &c) { return pourcentage(c.sum(QStringLiteral("mtant")), totalDe(c)); },
                          QRectF(cCle, 7, cMontant, 7), {}, normal, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        // The rate column takes whatever width the key and amount columns leave.
        const double cTaux = w - cCle - cMontant;
        head->addLabel(QStringLiteral("QRLabelColonne1"), f.titres.at(0), QRectF(0, 0, cCle, 8), bold)
            ->setBorders(TReportElement::AllBorders);
        head->addLabel(QStringLiteral("QRLabelColonne2"), QStringLiteral("Montant de la dépense"),
                       QRectF(cCle, 0, cMontant, 8), bold, Qt::AlignCenter)
            ->setBorders(TReportElement::AllBorders);
        head->addLabel(QStringLiteral("QRLabelColonne3"), QStringLiteral("Taux"), QRectF(cCle + cMontant, 0, cTaux, 8), bold,
                       Qt::AlignCenter)
            ->setBorders(TReportElement::AllBorders);
        // In a summary, each row is already one aggregated key, so there are no group bands.
        TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
        const QString cle = f.groupeAffiche;
        detail->addExpression(QStringLiteral("QRExprCle"), [cle](const TReportContext &c) { return texte(c.value(cle)); },
                              QRectF(0, 0, cCle, 6), {}, normal)
            ->setBorders(TReportElement::AllBorders);
        detail->addExpression(QStringLiteral("QRExprMontant"),
                              [d](const TReportContext &c) { return francs(c.value(QStringLiteral("mtant_total")).toDouble(), d); },
                              QRectF(cCle, 0, cMontant, 6), {}, normal, Qt::AlignRight | Qt::AlignVCenter)
            ->setBorders(TReportElement::AllBorders);
        // Rate of each row over the period total read from the data itself.
        detail->addExpression(QStringLiteral("QRExprTaux"),
                              [](const TReportContext &c) {
                                  return pourcentage(c.value(QStringLiteral("mtant_total")).toDouble(), totalDe(c));
                              },
                              QRectF(cCle + cMontant, 0, cTaux, 6), {}, normal, Qt::AlignRight | Qt::AlignVCenter)
            ->setBorders(TReportElement::AllBorders);
    }

    // The extra 12 of height holds the total in words, set at y 10.
    TReportBand *summary = report.addBand(TBandKind::Summary, f.lettres ? 22 : 10, QStringLiteral("SummaryBand"));
    summary->addLabel(QStringLiteral("QRLabelTotal"),
                      f.detaille ? QStringLiteral("Total dépenses :") : QStringLiteral("Total des dépenses :"),
                      QRectF(0, 2, cCle, 7), bold);
    // A fixed label computed from the centimes total here, not an expression evaluated over the
    // rows.
    summary->addLabel(QStringLiteral("QRLabelMontantTotal"), francs(total, d), QRectF(cCle, 2, cMontant, 7), bold,
                      Qt::AlignRight | Qt::AlignVCenter)
        ->setBorders(TReportElement::Top);
    // Only DatePuisCharge and CategoriePuisCharge set lettres.
    if (f.lettres)
        summary->addLabel(QStringLiteral("QRLabelMontantEnLettres"), montantEnLettres(total), QRectF(0, 10, w, 12),
                          reportFont(10, true, true))
            ->setWordWrap(true);
    addStandardPageFooter(report, w);

    // Bands are built first, then the data and the year's header are attached before the document
    // is built.
    report.setData(data);
    initReportHeader(report, annee);
    return report.build();
}

// ---------------------------------------------------------------- list of charges

TReportDocument listeCharges(const QString &annee, const QDate &jour)
{
    // Called before the charge query runs.
    ref::yearDatabase(annee);
    // The implicit join keeps only charges whose category exists. Rows are sorted by category and
    // then by charge, which gives the list its reading order.
    QSqlQuery q = dm().execYear(QStringLiteral("SELECT C.lib AS nom_charge, T.lib AS nom_categorie FROM charge C, catcharge T "
                                               "WHERE C.id_categorie = T.id ORDER BY T.lib ASC, C.lib ASC"));
    TReport report(QStringLiteral("ListeCharges"));
    report.setPageSize(QPageSize::A4);
    const double w = report.contentWidth();
    entete(report, QStringLiteral("Liste des charges au ") + jour.toString(QStringLiteral("dd/MM/yyyy")), w);
    const QFont bold = reportFont(10, true);
    const QFont normal = reportFont(10);
    // A fixed 15-wide number column; the rest of the width is split equally between category and
    // charge.
    const double cNum = 15, cCat = (w - cNum) / 2;
    TReportBand *head = report.addBand(TBandKind::ColumnHeader, 8, QStringLiteral("ColumnHeaderBand"));
    head->addLabel(QStringLiteral("QRLabelNumero"), QStringLiteral("N°"), QRectF(0, 0, cNum, 8), bold, Qt::AlignCenter)
        ->setBorders(TReportElement::AllBorders);
    head->addLabel(QStringLiteral("QRLabelCategorie"), QStringLiteral("Catégorie"), QRectF(cNum, 0, cCat, 8), bold)
        ->setBorders(TReportElement::AllBorders);
    head->addLabel(QStringLiteral("QRLabelCharge"), QStringLiteral("Charge"), QRectF(cNum + cCat, 0, w - cNum - cCat, 8), bold)
        ->setBorders(TReportElement::AllBorders);
    TReportBand *detail = report.addBand(TBandKind::Detail, 7, QStringLiteral("DetailBand"));
    // The N° column shows the report's record number rather than any database id.
    detail->addExpression(QStringLiteral("QRExprNumero"), [](const TReportContext &c) { return QVariant(c.recordNo); },
                          QRectF(0, 0, cNum, 7), {}, normal, Qt::AlignCenter)
        ->setBorders(TReportElement::AllBorders);
    // Unlike construire, these fields bind query columns directly by name.
    detail->addField(QStringLiteral("QRDBTextCategorie"), QStringLiteral("nom_categorie"), QRectF(cNum, 0, cCat, 7), {}, normal)
        ->setBorders(TReportElement::AllBorders);
    detail->addField(QStringLiteral("QRDBTextCharge"), QStringLiteral("nom_charge"), QRectF(cNum + cCat, 0, w - cNum - cCat, 7),
                     {}, normal)
        ->setBorders(TReportElement::AllBorders);
    addStandardPageFooter(report, w);
    // The query itself is handed to the report; there is no TReportData and no total.
    report.setData(q);
    initReportHeader(report, annee);
    return report.build();
}

// ---------------------------------------------------------------- discharge slip

TReportDocument ficheDecharge(int idLigne, const QString &annee)
{
    ref::yearDatabase(annee);
    // The LEFT JOIN keeps a line whose charge has no category row; its category then prints empty.
    QSqlQuery q = dm().execYear(QStringLiteral("SELECT D.numero_depense, C.lib, CC.lib, LD.mtant FROM lignedepense LD "
                                               "INNER JOIN depense D ON D.id = LD.id_depense "
                                               "INNER JOIN charge C ON C.id = LD.id_charge "
                                               "LEFT JOIN catcharge CC ON CC.id = C.id_categorie WHERE LD.id = :id"),
                                {{QStringLiteral("id"), idLigne}});
    // A missing line (for example, one deleted since the list was shown) raises TAppException
    // instead of printing an empty slip.
    if (!q.next())
        throw TAppException(QStringLiteral("Cette ligne de dépense n'existe plus."));
    // Columns are read by position because C.lib and CC.lib share the name "lib".
    const QString numero = q.value(0).toString();
    const QString charge = q.value(1).toString();
    const QString categorie = q.value(2).toString();
    const double montant = q.value(3).toDouble();
    // The slip's dates come from the server's clock, not the workstation's.
    const QDateTime now = getServerDateTime();
    // Falls back to an empty place name when the parameter is not set.
    const QString lieu = TParametre::GetParamValueText(annee, QStringLiteral("VELTOR_SCHOOL_LOCATION"), QString());

    TReport report(QStringLiteral("FicheDechargeDepense"));
    report.setPageSize(QPageSize::A4);
    const double w = report.contentWidth();
    // The whole slip lives in the title band; 150 is a starting height that is replaced once y is
    // known.
    TReportBand *title = report.addBand(TBandKind::Title, 150, QStringLiteral("TitleBand"));
    double y = addStandardHeader(title, w) + 6;
    const QFont bold = reportFont(11, true);
    const QFont normal = reportFont(11);
    title->addLabel(QStringLiteral("QRLabelTitre"), QStringLiteral("FICHE DE DECHARGE"), QRectF(0, y, w, 10),
                    reportFont(16, true), Qt::AlignCenter)
        ->setBorders(TReportElement::AllBorders);
    y += 16;
    // Each call prints a 60-wide caption and its value on the rest of the line. It captures y by
    // reference, so successive calls stack 10 apart.
    auto ligne = [&](const QString &name, const QString &caption, const QString &value) {
        title->addLabel(name, caption, QRectF(0, y, 60, 8), bold);
        title->addLabel(name + QStringLiteral("Valeur"), value, QRectF(60, y, w - 60, 8), normal);
        y += 10;
    };
    ligne(QStringLiteral("QRLabelDecaissement"), QStringLiteral("Décaissement N° :"), numero);
    ligne(QStringLiteral("QRLabelAnnee"), QStringLiteral("Année Scolaire : "), annee);
    ligne(QStringLiteral("QRLabelOrdonateur"), QStringLiteral("Ordonateur du Retrait :"),
          session().Login + QStringLiteral(" -- ") + session().Name);
    ligne(QStringLiteral("QRLabelMotif"), QStringLiteral("Motif du Retrait :"), categorie + QLatin1Char('/') + charge);
    // Whole amounts print without decimals. 2500.5 gives 250050 % 100 = 50, so it prints with 2.
    ligne(QStringLiteral("QRLabelMontant"), QStringLiteral("Montant du Retrait :"),
          money::format(montant, money::toCentimes(montant) % 100 == 0 ? 0 : 2) + QStringLiteral("  F CFA"));
    y += 4;
    title->addLabel(QStringLiteral("QRLabelLieuDate"), lieu + QStringLiteral(" Le ") + now.date().toString(QStringLiteral("dd/MM/yyyy")),
                    QRectF(w / 2, y, w / 2, 8), normal, Qt::AlignRight | Qt::AlignVCenter);
    y += 12;
    title->addLabel(QStringLiteral("QRLabelSignatureEconome"), QStringLiteral("Signature de l'économe"), QRectF(0, y, w / 2, 8),
                    bold);
    title->addLabel(QStringLiteral("QRLabelSignatureBeneficiaire"), QStringLiteral("Nom et signature du bénéficiaire"),
                    QRectF(w / 2, y, w / 2, 8), bold, Qt::AlignRight | Qt::AlignVCenter);
    // Leaves 40 of blank space under the two captions for the signatures.
    y += 40;
    title->addLabel(QStringLiteral("QRLabelImprimeLe"), QStringLiteral("Imprimé le ") + now.toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                    QRectF(0, y, w, 6), reportFont(8));
    // The band ends 8 below the "Imprimé le" line, just enough for its 6 height.
    title->setHeight(y + 8);
    // Uses these two header calls instead of initReportHeader, and sets no data: the slip is a
    // single record laid out by hand.
    initHeaderTitles(report, annee);
    initDocumentHeader(report, annee, true);
    return report.build();
}

// ---------------------------------------------------------------- workbooks

QString exportColumnsToExcel(const TExportColonnes &e, const QString &path)
{
    // Writes one sheet: the title, the column titles in row 4 and the data from row 5, with
    // columns counted from 1.
    TWorkbookWriter book;
    TWorksheetWriter &sheet = book.sheet();
    sheet.setName(e.fileName);
    // This range is formatted as text before anything is written.
    sheet.setTextFormat(QStringLiteral("A1:T8000"));
    writeExportTitle(sheet, e.title);
    for (int c = 0; c < e.columnTitles.size(); ++c)
        sheet.write(4, c + 1, e.columnTitles.at(c));
    // fieldPositions index into this list of data column names, so output column c shows data
    // column fieldPositions[c].
    const QStringList columns = e.data.columns();
    int row = 5;
    for (const QVariantMap &r : e.data.rows()) {
        for (int c = 0; c < e.fieldPositions.size(); ++c) {
            const int pos = e.fieldPositions.at(c);
            // A position outside the data's columns leaves that output column empty for every row.
            if (pos < 0 || pos >= columns.size())
                continue;
            const QVariant v = r.value(columns.at(pos));
            // Invalid or null values leave the cell empty instead of writing text for them.
            if (v.isValid() && !v.isNull())
                sheet.write(row, c + 1, texte(v));
        }
        // The row advances even when all its cells are empty, so the sheet keeps one row per data
        // row.
        ++row;
    }
    // Returns whatever path the writer reports as saved.
    return book.save(path);
}

// Data, sheet and file name, empty title, four column titles, and the first four query columns in
// their order.
TExportColonnes exportCategories()
{
    QSqlQuery q = depenseops::ListeCategories(QString(), true);
    return {TReportData::fromQuery(q), QStringLiteral("Categories_Charges"), QString(),
            {QStringLiteral("Catégorie"), QStringLiteral("Plafond des dépense"), QStringLiteral("Total des dépenses"),
             QStringLiteral("Taux de consommation (%)")},
            {0, 1, 2, 3}};
}

// Positions 0 to 4 take the first five columns of the ChargePuisDate select (category, charge,
// date, number, amount); the ids and the added total are left out.
TExportColonnes exportDepenses(const QDate &debut, const QDate &fin)
{
    return {donnees(Organisation::ChargePuisDate, debut, fin), QStringLiteral("Depenses_Charges_Dates"), QString(),
            {QStringLiteral("Catégorie"), QStringLiteral("Charge"), QStringLiteral("Date dépense"),
             QStringLiteral("Numéro dépense"), QStringLiteral("Montant")},
            {0, 1, 2, 3, 4}};
}

} // namespace etatsdepenses
