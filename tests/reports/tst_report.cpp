/*
 * Tests the banded report engine by building small reports in memory and checking where each
 * element lands on each page. `rows` and `listReport` make a shared A4 list fixture, and
 * `everyText` and `only` read laid-out items back by element name. The cases cover value masks,
 * detail growth, page breaks with repeated headers and footers, print hooks, nested groups with
 * sums, page set-up, composing A5 halves onto A4 sheets, PDF export and the output hook, and file
 * names proposed for saved PDFs. Each slot builds its own `TReport`, so no state is shared between
 * cases except the global output hook, which `pdfWithEmbeddedFontAndOutputHook` installs and
 * removes itself.
 */
#include "TestSupport.h"
#include "core/Money.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_report {

// The banded layout: growth, page breaks, repeated bands, hooks, groups,
// masks, composition and PDF output.
class TestReport : public QObject {
    Q_OBJECT

    static TReportData rows(int n, int longEvery = 0, int lines = 10)
    {
        // The three columns match the field names bound by `listReport`, so any row from here
        // prints in every detail cell.
        TReportData d(QStringList{QStringLiteral("n"), QStringLiteral("texte"), QStringLiteral("montant")});
        // Rows are numbered from 1, and the amount is 1000 times the number, so row 3 carries
        // 3000.
        for (int i = 1; i <= n; ++i) {
            QStringList text{QStringLiteral("Ligne %1").arg(i)};
            // When `longEvery` is positive, every `longEvery`-th row gets `lines` - 1 extra lines,
            // making its text `lines` lines tall. With the default of 0, no row grows.
            if (longEvery > 0 && i % longEvery == 0)
                for (int l = 2; l <= lines; ++l)
                    text << QStringLiteral("suite %1 de l'entrée %2").arg(l).arg(i);
            // The text is joined with newlines, so a wrapped field must grow vertically to show
            // all of it.
            d.addRow({{QStringLiteral("n"), i}, {QStringLiteral("texte"), text.join(QLatin1Char('\n'))},
                      {QStringLiteral("montant"), 1000.0 * i}});
        }
        return d;
    }

    // A4 portrait list: title, page header, column header, detail with a
    // wrapped text, page footer with page numbers.
    static std::unique_ptr<TReport> listReport(const TReportData &data)
    {
        // Band heights are 20 for the title, 6 for the page header, 7 for the column header, 6 for
        // the detail and 8 for the page footer. The page tests below derive their expected
        // positions from these numbers.
        auto r = std::make_unique<TReport>(QStringLiteral("Liste"));
        auto *title = r->addBand(TBandKind::Title, 20);
        title->addLabel(QStringLiteral("Titre"), QStringLiteral("LISTE DE TEST"), QRectF(0, 0, 190, 10), reportFont(12, true));
        auto *ph = r->addBand(TBandKind::PageHeader, 6);
        ph->addLabel(QStringLiteral("Entete"), QStringLiteral("En-tête de page"), QRectF(0, 0, 190, 6));
        auto *ch = r->addBand(TBandKind::ColumnHeader, 7);
        // The column header has no label for the amount column, so only `ColN` and `ColTexte` can
        // be looked up on each page.
        ch->addLabel(QStringLiteral("ColN"), QStringLiteral("No"), QRectF(0, 0, 15, 7))->setBorders(TReportElement::AllBorders);
        ch->addLabel(QStringLiteral("ColTexte"), QStringLiteral("Texte"), QRectF(15, 0, 120, 7))->setBorders(TReportElement::AllBorders);
        auto *d = r->addBand(TBandKind::Detail, 6);
        d->addField(QStringLiteral("N"), QStringLiteral("n"), QRectF(0, 0, 15, 6))->setBorders(TReportElement::AllBorders);
        // Only this field wraps, so it is the one whose height drives the growth of the whole
        // detail band.
        d->addField(QStringLiteral("Texte"), QStringLiteral("texte"), QRectF(15, 0, 120, 6))
            ->setBorders(TReportElement::AllBorders)
            .setWordWrap(true);
        // The `#,##0` mask prints amounts with space thousands separators, as the `masks` rows
        // show.
        d->addField(QStringLiteral("Montant"), QStringLiteral("montant"), QRectF(135, 0, 40, 6), QStringLiteral("#,##0"))
            ->setBorders(TReportElement::AllBorders);
        auto *pf = r->addBand(TBandKind::PageFooter, 8);
        // The label sits 1 mm into the 8 mm footer, so its top on A4 is 297 - 10 - 8 + 1 = 280.
        pf->addLabel(QStringLiteral("Page"), QStringLiteral("Page [PAGE] / [PAGES]"), QRectF(0, 1, 190, 6));
        r->setData(data);
        return r;
    }

    // The text of every occurrence of an element, page after page.
    static QStringList everyText(const TReportDocument &doc, const QString &element)
    {
        // Unlike `doc.texts`, this walks every item of every page, so a page with many occurrences
        // contributes them all.
        QStringList out;
        for (int p = 1; p <= doc.pageCount(); ++p)
            for (const TLaidItem &item : doc.items(p, element))
                out << item.text;
        return out;
    }

    // Returns a default-constructed item when the index is past the end, so a missing element
    // fails the comparison that follows instead of throwing from `at`.
    static TLaidItem only(const TReportDocument &doc, int page, const QString &element, int index = 0)
    {
        const auto items = doc.items(page, element);
        if (index >= items.size())
            return {};
        return items.at(index);
    }

private slots:
    // Each row pairs a raw value and a mask with the exact string `formatReportValue` must return.
    void masks_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        // Thousands are separated by spaces, and the double 1500000.0 prints with no decimals.
        QTest::newRow("one and a half million") << QVariant(1500000.0) << "#,##0" << "1 500 000";
        QTest::newRow("integer column") << QVariant(qlonglong(1234567)) << "#,##0" << "1 234 567";
        // 999.6 rounds up to 1000, which then gains a separator.
        QTest::newRow("rounded") << QVariant(999.6) << "#,##0" << "1 000";
        // Decimals use a comma, and the mask's two places pad 1234.5 to `,50`.
        QTest::newRow("two decimals") << QVariant(1234.5) << "#,##0.00" << "1 234,50";
        QTest::newRow("negative") << QVariant(-25000.0) << "#,##0" << "-25 000";
        // Text that parses as a number is formatted like a number.
        QTest::newRow("numeric text") << QVariant(QStringLiteral("75000")) << "#,##0" << "75 000";
        // A null double prints as an empty string, not as 0.
        QTest::newRow("null prints nothing") << QVariant(QMetaType(QMetaType::Double)) << "#,##0" << "";
        // An empty mask on a date falls back to day/month/year, written with slashes.
        QTest::newRow("date default") << QVariant(QDate(2024, 3, 9)) << "" << "09/03/2024";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 9), QTime(8, 5))) << "dd/MM/yyyy hh:mm"
                                       << "09/03/2024 08:05";
        // A double with no fraction and no mask prints with no decimals.
        QTest::newRow("whole double without mask") << QVariant(15.0) << "" << "15";
        // Text that is not masked keeps its leading zeros.
        QTest::newRow("text untouched") << QVariant(QStringLiteral("007")) << "" << "007";
    }
    void masks()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(formatReportValue(value, mask), expected);
    }

    // Row 2 of three carries ten lines, while rows 1 and 3 carry one, so only the middle detail
    // should grow.
    void detailGrowsAndEveryCellTakesTheTallestHeight()
    {
        const auto r = listReport(rows(3, 2, 10));
        const TReportDocument doc = r->build();
        // Even grown, three rows fit on one A4 page.
        QCOMPARE(doc.pageCount(), 1);
        const TLaidItem n1 = only(doc, 1, QStringLiteral("N"), 0);
        const TLaidItem n2 = only(doc, 1, QStringLiteral("N"), 1);
        const TLaidItem t2 = only(doc, 1, QStringLiteral("Texte"), 1);
        const TLaidItem m2 = only(doc, 1, QStringLiteral("Montant"), 1);
        const TLaidItem n3 = only(doc, 1, QStringLiteral("N"), 2);
        // A one-line row keeps the designed 6 mm band height.
        QCOMPARE(n1.rect.height(), 6.0);
        // Ten lines of 9-point text need far more than the 6 mm of the band.
        QVERIFY2(t2.rect.height() > 30, qPrintable(QString::number(t2.rect.height())));
        // Every cell of the grown row, bordered or not, takes the height of the tallest cell, so
        // borders line up across the row.
        QCOMPARE(n2.rect.height(), t2.rect.height());
        QCOMPARE(m2.rect.height(), t2.rect.height());
        QCOMPARE(n2.rect.top(), t2.rect.top());
        // The next row starts where the grown one ends.
        QCOMPARE(n3.rect.top(), t2.rect.bottom());
        QCOMPARE(n3.rect.height(), 6.0);
        // Checks that the last line of the long text is kept and not clipped.
        QVERIFY(t2.text.contains(QStringLiteral("suite 10 de l'entrée 2")));
    }

    void pagesRepeatHeadersAndFooters()
    {
        // 120 rows with a ten-line entry every seventh row overflow at least three A4 pages.
        const auto r = listReport(rows(120, 7, 10));
        const TReportDocument doc = r->build();
        QVERIFY2(doc.pageCount() >= 3, qPrintable(QString::number(doc.pageCount())));
        const int pages = doc.pageCount();
        // The 10 mm bottom margin and the 8 mm footer come from `listReport`. The same margin is
        // confirmed by `pageSetUp`.
        const double pageHeight = 297, bottomMargin = 10, footerHeight = 8;
        QList<int> seen;
        for (int p = 1; p <= pages; ++p) {
            QCOMPARE(doc.items(p, QStringLiteral("Page")).size(), 1);
            // `[PAGE]` and `[PAGES]` are resolved after the whole layout, since the total is only
            // known once every page exists.
            QCOMPARE(only(doc, p, QStringLiteral("Page")).text, QStringLiteral("Page %1 / %2").arg(p).arg(pages));
            QCOMPARE(only(doc, p, QStringLiteral("Page")).rect.top(), pageHeight - bottomMargin - footerHeight + 1);
            QCOMPARE(doc.items(p, QStringLiteral("Entete")).size(), 1);
            QCOMPARE(doc.items(p, QStringLiteral("ColTexte")).size(), 1);
            // The title prints on page 1 only, while the page and column headers repeat on every
            // page.
            QCOMPARE(doc.items(p, QStringLiteral("Titre")).size(), p == 1 ? 1 : 0);
            // No row runs into the footer.
            for (const TLaidItem &t : doc.items(p, QStringLiteral("Texte")))
                QVERIFY2(t.rect.bottom() <= pageHeight - bottomMargin - footerHeight + 1e-6,
                         qPrintable(QStringLiteral("page %1 bottom %2").arg(p).arg(t.rect.bottom())));
            // Collects row numbers across pages so the final check can prove that no row is lost,
            // split or repeated.
            for (const TLaidItem &t : doc.items(p, QStringLiteral("N")))
                seen << t.text.toInt();
            // The first row of a later page sits right under the column header.
            if (p > 1)
                QCOMPARE(only(doc, p, QStringLiteral("N")).rect.top(), 10.0 + 6 + 7);
        }
        // Every row printed once, in order.
        QList<int> expected;
        // The rows are expected as 1 to 120 in ascending order, matching what `rows(120, ...)`
        // generated.
        for (int i = 1; i <= 120; ++i)
            expected << i;
        QCOMPARE(seen, expected);
    }

    void aBandThatDoesNotFitMovesWhole()
    {
        // Fill page 1 with short rows, then a tall row that cannot fit.
        TReportData d(QStringList{QStringLiteral("n"), QStringLiteral("texte"), QStringLiteral("montant")});
        // Page 1 holds 297 - 10 - 10 - 8 = 269 mm of body, minus 20 + 6 + 7 = 33 mm of headers,
        // leaving 236 mm. 38 rows of 6 mm use 228 mm and leave 8 mm, which the ten-line row cannot
        // use.
        for (int i = 1; i <= 38; ++i)
            d.addRow({{QStringLiteral("n"), i}, {QStringLiteral("texte"), QStringLiteral("court")}, {QStringLiteral("montant"), 1.0}});
        QStringList tall;
        for (int l = 1; l <= 10; ++l)
            tall << QStringLiteral("ligne %1").arg(l);
        d.addRow({{QStringLiteral("n"), 39}, {QStringLiteral("texte"), tall.join(QLatin1Char('\n'))}, {QStringLiteral("montant"), 1.0}});
        const auto r = listReport(d);
        const TReportDocument doc = r->build();
        // The tall row goes to page 2 whole, so exactly two pages result.
        QCOMPARE(doc.pageCount(), 2);
        QStringList onPage2;
        for (const TLaidItem &t : doc.items(2, QStringLiteral("N")))
            onPage2 << t.text;
        // Only row 39 appears on page 2, and all three of its cells moved with it.
        QCOMPARE(onPage2, QStringList{QStringLiteral("39")});
        QCOMPARE(doc.items(2, QStringLiteral("Texte")).size(), 1);
        QCOMPARE(doc.items(2, QStringLiteral("Montant")).size(), 1);
        // Page 1 still gets its footer even though the band that overflowed was pushed to the next
        // page.
        QCOMPARE(doc.items(1, QStringLiteral("Page")).size(), 1);
    }

    void hooksHideAndChange()
    {
        // A report with only a detail band and no page header puts the first row at the 10 mm top
        // margin.
        TReport r;
        auto *d = r.addBand(TBandKind::Detail, 5);
        d->addField(QStringLiteral("Nom"), QStringLiteral("nom"), QRectF(0, 0, 50, 5));
        // Element hook: it runs per cell and can replace the printed text from the row's values in
        // `ctx`.
        d->addField(QStringLiteral("Note"), QStringLiteral("note"), QRectF(50, 0, 50, 5))->setBeforePrint([](TElementPrint &e) {
            if (e.ctx.value(QStringLiteral("note")).isNull())
                e.text = QStringLiteral("absent");
        });
        d->addLabel(QStringLiteral("Marque"), QStringLiteral("*"), QRectF(100, 0, 5, 5));
        // Band hook: it can hide the whole band, hide one element of it, or read and rewrite an
        // element's text before printing.
        d->setBeforePrint([](TBandPrint &b) {
            if (b.ctx.value(QStringLiteral("nom")).toString() == QStringLiteral("caché"))
                b.hide();
            // `recordNo` is 1 on the first row here, so the mark disappears from the first record
            // only.
            if (b.ctx.recordNo == 1)
                b.setElementVisible(QStringLiteral("Marque"), false);
            // `text` returns the value already resolved from the field, so the rewrite applies to
            // the row whose name is `b`.
            if (b.text(QStringLiteral("Nom")) == QLatin1String("b"))
                b.setText(QStringLiteral("Nom"), QStringLiteral("B!"));
        });
        TReportData data;
        data.addRow({{QStringLiteral("nom"), QStringLiteral("a")}, {QStringLiteral("note"), 12}});
        data.addRow({{QStringLiteral("nom"), QStringLiteral("caché")}, {QStringLiteral("note"), 3}});
        // A typed null int exercises the element hook's null check.
        data.addRow({{QStringLiteral("nom"), QStringLiteral("b")}, {QStringLiteral("note"), QVariant(QMetaType(QMetaType::Int))}});
        r.setData(data);
        const TReportDocument doc = r.build();
        // One entry means a single page.
        QCOMPARE(doc.texts(QStringLiteral("Nom")).size(), 1);
        QStringList noms, notes;
        for (const TLaidItem &i : doc.items(1, QStringLiteral("Nom")))
            noms << i.text;
        for (const TLaidItem &i : doc.items(1, QStringLiteral("Note")))
            notes << i.text;
        QCOMPARE(noms, (QStringList{QStringLiteral("a"), QStringLiteral("B!")}));
        // The element hook prints `absent` for the null note, and a real note of 12 passes through
        // unchanged.
        QCOMPARE(notes, (QStringList{QStringLiteral("12"), QStringLiteral("absent")}));
        // Hidden band: the third row sits right under the first.
        QCOMPARE(doc.items(1, QStringLiteral("Nom")).at(1).rect.top(), 10.0 + 5);
        // The mark is hidden on the first record only.
        const auto marks = doc.items(1, QStringLiteral("Marque"));
        // One mark remains. Record 1 lost it to the hook, and record 2 lost it along with its
        // hidden band.
        QCOMPARE(marks.size(), 1);
        // The surviving mark belongs to the third row, so it shares that row's top.
        QCOMPARE(marks.first().rect.top(), doc.items(1, QStringLiteral("Nom")).at(1).rect.top());
    }

    void groupsWithSumsAndNewPage()
    {
        TReport r;
        // The group breaks whenever the `classe` column changes between consecutive rows.
        TReportGroup *g = r.addGroup(QStringLiteral("classe"));
        g->header(7)->addField(QStringLiteral("Classe"), QStringLiteral("classe"), QRectF(0, 0, 60, 7));
        // A new page before the header puts each class on its own page, so two classes give two
        // pages.
        g->header()->setNewPageBefore(true);
        g->footer(6)->addSum(QStringLiteral("TotalClasse"), QStringLiteral("montant"), QRectF(0, 0, 60, 6));
        // `count()` is the number of rows in the current group, so the footer shows 2 for 6e A and
        // 1 for 6e B.
        g->footer()->addExpression(QStringLiteral("Effectif"), [](const TReportContext &c) { return QVariant(c.count()); },
                                   QRectF(60, 0, 20, 6));
        r.addBand(TBandKind::Detail, 5)->addField(QStringLiteral("Nom"), QStringLiteral("nom"), QRectF(0, 0, 60, 5));
        r.addBand(TBandKind::Summary, 6)->addSum(QStringLiteral("Total"), QStringLiteral("montant"), QRectF(0, 0, 60, 6));
        TReportData data;
        const QList<std::tuple<QString, QString, double>> rows = {
            {"6e A", "Abena", 50000}, {"6e A", "Bello", 75000.5}, {"6e B", "Chia", 1500000}};
        for (const auto &[classe, nom, montant] : rows)
            data.addRow({{QStringLiteral("classe"), classe}, {QStringLiteral("nom"), nom}, {QStringLiteral("montant"), montant}});
        r.setData(data);
        const TReportDocument doc = r.build();
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(doc.texts(QStringLiteral("Classe")), (QStringList{QStringLiteral("6e A"), QStringLiteral("6e B")}));
        // 50000 + 75000.5 = 125000.5, which prints rounded as `125 001`.
        QCOMPARE(doc.texts(QStringLiteral("TotalClasse")), (QStringList{QStringLiteral("125 001"), QStringLiteral("1 500 000")}));
        QCOMPARE(doc.texts(QStringLiteral("Effectif")), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
        // The expected list has one entry per page, and page 1 has no summary, hence the empty
        // string. 1625000.5 rounds to `1 625 001`.
        QCOMPARE(doc.texts(QStringLiteral("Total")), (QStringList{QString(), QStringLiteral("1 625 001")}));
    }

    // Every band of a group sees the rows of its own group: headers and
    // details count and sum them, footers close them, and an inner group
    // ends where its outer group ends even when the next row has the same
    // inner key. Large groups lay out the same.
    void nestedGroupsSeeTheirOwnRows_data()
    {
        // 6000 one-millimetre rows force the large case across many pages.
        QTest::addColumn<int>("size"); // rows of the large inner group
        QTest::newRow("small") << 3;
        QTest::newRow("large") << 6000;
    }
    void nestedGroupsSeeTheirOwnRows()
    {
        QFETCH(int, size);
        TReport r;
        // The outer group is keyed by column name. The inner group below is keyed by a lambda over
        // the row map.
        TReportGroup *section = r.addGroup(QStringLiteral("section"));
        section->header(5)->addExpression(QStringLiteral("Section"),
                                          [](const TReportContext &c) {
                                              // In a header, `count()` already covers the whole
                                              // group, so the section header can state its row
                                              // total before its rows print.
                                              return QVariant(QStringLiteral("%1 : %2 lignes")
                                                                  .arg(c.value(QStringLiteral("section")).toString())
                                                                  .arg(c.count()));
                                          },
                                          QRectF(0, 0, 60, 5));
        section->footer(5)->addSum(QStringLiteral("TotalSection"), QStringLiteral("montant"), QRectF(0, 0, 60, 5));
        TReportGroup *classe = r.addGroup([](const QVariantMap &row) { return row.value(QStringLiteral("classe")); });
        classe->header(5)->addExpression(QStringLiteral("Classe"),
                                         [](const TReportContext &c) {
                                             // `firstRow` and `lastRow` are 0-based row indexes
                                             // spanning the group.
                                             return QVariant(QStringLiteral("%1 %2-%3")
                                                                 .arg(c.value(QStringLiteral("classe")).toString())
                                                                 .arg(c.firstRow)
                                                                 .arg(c.lastRow));
                                         },
                                         QRectF(0, 0, 60, 5));
        classe->footer(5)->addSum(QStringLiteral("TotalClasse"), QStringLiteral("montant"), QRectF(0, 0, 60, 5));
        // The detail of the last row of each class tells the class's rows.
        auto *detail = r.addBand(TBandKind::Detail, 1);
        detail->addExpression(QStringLiteral("Rang"),
                              [](const TReportContext &c) {
                                  // On a detail, `rowIndex` runs within the innermost group's
                                  // range, so only its last row prints the rank, for example `2/2`
                                  // for 6e A.
                                  return c.rowIndex == c.lastRow
                                             ? QVariant(QStringLiteral("%1/%2").arg(c.rowIndex - c.firstRow + 1).arg(c.count()))
                                             : QVariant(QString());
                              },
                              QRectF(0, 0, 60, 1));

        TReportData data;
        const auto add = [&data](const QString &section, const QString &classe, int n, double montant) {
            for (int i = 0; i < n; ++i)
                data.addRow({{QStringLiteral("section"), section}, {QStringLiteral("classe"), classe},
                             {QStringLiteral("montant"), montant}});
        };
        // The 6e A rows are 0 and 1, the FR Terminale rows are 2 to size + 1, and the EN Terminale
        // row is size + 2.
        add(QStringLiteral("FR"), QStringLiteral("6e A"), 2, 1000);
        add(QStringLiteral("FR"), QStringLiteral("Terminale"), size, 10);
        // Same class key as the row before, but a new section. The inner group must still close
        // and reopen here.
        add(QStringLiteral("EN"), QStringLiteral("Terminale"), 1, 7);
        r.setData(data);
        TReportDocument doc;
        // The build is checked for throwing so a failure on the large layout is reported instead
        // of aborting the run.
        QVERIFY_THROWS_NO_EXCEPTION(doc = r.build());

        QCOMPARE(everyText(doc, QStringLiteral("Section")),
                 (QStringList{QStringLiteral("FR : %1 lignes").arg(size + 2), QStringLiteral("EN : 1 lignes")}));
        QCOMPARE(everyText(doc, QStringLiteral("Classe")),
                 (QStringList{QStringLiteral("6e A 0-1"), QStringLiteral("Terminale 2-%1").arg(size + 1),
                              QStringLiteral("Terminale %1-%1").arg(size + 2)}));
        QStringList rangs = everyText(doc, QStringLiteral("Rang"));
        // Every non-last row prints an empty rank, and those entries are dropped before comparing.
        rangs.removeAll(QString());
        QCOMPARE(rangs, (QStringList{QStringLiteral("2/2"), QStringLiteral("%1/%1").arg(size), QStringLiteral("1/1")}));
        QCOMPARE(everyText(doc, QStringLiteral("TotalClasse")),
                 (QStringList{QStringLiteral("2 000"), money::format(10.0 * size), QStringLiteral("7")}));
        QCOMPARE(everyText(doc, QStringLiteral("TotalSection")),
                 (QStringList{money::format(2000 + 10.0 * size), QStringLiteral("7")}));
    }

    void emptyDataStillPrintsTitleAndFooter()
    {
        // A data set with a column but no rows.
        const auto r = listReport(TReportData(QStringList{QStringLiteral("n")}));
        const TReportDocument doc = r->build();
        // With no rows, one page is still produced, carrying the title and a footer that resolves
        // to `Page 1 / 1`.
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(doc.texts(QStringLiteral("Titre")), QStringList{QStringLiteral("LISTE DE TEST")});
        QCOMPARE(doc.texts(QStringLiteral("Page")), QStringList{QStringLiteral("Page 1 / 1")});
        QVERIFY(doc.items(1, QStringLiteral("N")).isEmpty());
    }

    void pageSetUp_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // Page size and orientation are passed through the data table as ints, then cast back in
        // `pageSetUp`.
        QTest::newRow("A4 portrait") << int(QPageSize::A4) << int(QPageLayout::Portrait) << 210.0 << 297.0;
        QTest::newRow("A4 landscape") << int(QPageSize::A4) << int(QPageLayout::Landscape) << 297.0 << 210.0;
        // A landscape A5 is 210 × 148 mm, which is half of an A4 portrait sheet.
        QTest::newRow("A5 landscape") << int(QPageSize::A5) << int(QPageLayout::Landscape) << 210.0 << 148.0;
        QTest::newRow("A5 portrait") << int(QPageSize::A5) << int(QPageLayout::Portrait) << 148.0 << 210.0;
    }
    void pageSetUp()
    {
        QFETCH(int, size);
        QFETCH(int, orientation);
        QFETCH(double, width);
        QFETCH(double, height);
        TReport r;
        r.setPageSize(QPageSize::PageSizeId(size));
        r.setOrientation(QPageLayout::Orientation(orientation));
        r.addBand(TBandKind::PageFooter, 5)->addLabel(QStringLiteral("Pied"), QStringLiteral("x"), QRectF(0, 0, 10, 5));
        const TReportDocument doc = r.build();
        const QRectF full = doc.pages().first().layout.fullRect(QPageLayout::Millimeter);
        // Dimensions are compared rounded to whole millimetres, because the point-based page size
        // converts back with fractions.
        QCOMPARE(qRound(full.width()), qRound(width));
        QCOMPARE(qRound(full.height()), qRound(height));
        // The content width is the page width minus 10 mm margins on the left and the right.
        QCOMPARE(r.contentWidth(), width - 20);
        // The footer band is pinned to the page bottom, 10 mm margin plus its own 5 mm height
        // above the edge.
        QCOMPARE(only(doc, 1, QStringLiteral("Pied")).rect.top(), height - 10 - 5);
    }

    void twoHalfPagesPerA4AndComposition()
    {
        TReportDocument halves;
        // Each iteration builds a one-page A5 landscape receipt and appends it, so three halves
        // are collected in one document.
        for (int i = 1; i <= 3; ++i) {
            TReport r;
            r.setPageSize(QPageSize::A5);
            r.setOrientation(QPageLayout::Landscape);
            r.addBand(TBandKind::Title, 10)->addLabel(QStringLiteral("Recu"), QStringLiteral("Reçu %1").arg(i), QRectF(0, 0, 100, 10));
            halves.append(r.build());
        }
        QCOMPARE(halves.pageCount(), 3);
        // Pairs of halves are stacked on A4 portrait sheets, so three halves need two sheets, the
        // second half-empty.
        const TReportDocument sheets = TReportDocument::twoPerA4(halves);
        QCOMPARE(sheets.pageCount(), 2);
        QCOMPARE(qRound(sheets.pages().first().layout.fullRect(QPageLayout::Millimeter).height()), 297);
        const auto first = sheets.items(1, QStringLiteral("Recu"));
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0).text, QStringLiteral("Reçu 1"));
        QCOMPARE(first.at(1).text, QStringLiteral("Reçu 2"));
        // The lower half is offset by exactly 148.5 mm, half of the 297 mm sheet.
        QCOMPARE(first.at(1).rect.top() - first.at(0).rect.top(), 297.0 / 2);
        QCOMPARE(sheets.texts(QStringLiteral("Recu")).last(), QStringLiteral("Reçu 3"));
    }

    void pdfWithEmbeddedFontAndOutputHook()
    {
        // 80 rows with a long entry every fifth row give a multi-page document to export.
        const auto r = listReport(rows(80, 5, 10));
        const TReportDocument doc = r->build();
        const QString path = testOutputDir(QStringLiteral("reports")) + QStringLiteral("/liste-test.pdf");
        // Removing an earlier file first makes the checks below apply to this export only.
        QFile::remove(path);
        doc.exportPdf(path, QStringLiteral("Liste de test"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // `/FontFile2` is the PDF key for an embedded TrueType font program, so the DejaVu Sans
        // font is embedded and not merely referenced.
        QVERIFY(pdf.contains("DejaVuSans"));
        QVERIFY(pdf.contains("/FontFile2"));
        // The negative lookahead skips `/Type /Pages` tree nodes, so only leaf page objects are
        // counted against `pageCount`.
        static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?!s)"));
        QCOMPARE(int(QString::fromLatin1(pdf).count(pageObject)), doc.pageCount());

        // Screens hand documents to showOrPrint; the hook sees where they go.
        QList<std::pair<int, bool>> seen;
        // The hook receives each document and the preview flag in place of a real preview or
        // print.
        setReportOutputHook([&seen](const TReportDocument &d, bool preview, const QString &) { seen.append({d.pageCount(), preview}); });
        showOrPrint(doc, true);
        showOrPrint(doc, false);
        // The hook is cleared before comparing, because a failing `QCOMPARE` returns from the slot
        // and would otherwise leave a hook capturing this local list.
        setReportOutputHook(nullptr);
        QCOMPARE(seen, (QList<std::pair<int, bool>>{{doc.pageCount(), true}, {doc.pageCount(), false}}));
    }

    // The preview proposes the document's title as the file name of a saved
    // PDF: it must be a name a Linux or Windows folder accepts as it stands.
    void proposedPdfNameCanBeSaved_data()
    {
        // Each row gives a title and the exact name `documentFileName` must propose, without the
        // `.pdf` extension.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dates and Tous/Toutes")
            << "Journal des versements du 01/10/2026 au 31/10/2026 - Tous/Toutes"
            << "Journal des versements du 01-10-2026 au 31-10-2026 - Tous-Toutes";
        QTest::newRow("characters Windows refuses") << "Classe : 6e A <B> \"C\" | D? E* F\\G"
                                                    << "Classe - 6e A -B- -C- - D- E- F-G";
        // A CR LF pair collapses to one space, and a tab becomes a space.
        QTest::newRow("line break and tab") << "Bilan\r\nrésumé\tfinal" << "Bilan résumé final";
        // Trailing dots and spaces are trimmed until none is left at the end.
        QTest::newRow("trailing dots and spaces") << "Liste des frais. . " << "Liste des frais";
        QTest::newRow("only separators") << "//" << "document";
        // A title that leaves nothing usable, including an empty one, falls back to `document`.
        QTest::newRow("empty") << "" << "document";
        QTest::newRow("device name of Windows") << "Con" << "Con_";
        // A reserved device base name gets an underscore before its extension, so `lpt1.liste`
        // becomes `lpt1_.liste`.
        QTest::newRow("device name with an extension") << "lpt1.liste" << "lpt1_.liste";
        // Non-ASCII letters and the em dash pass through unchanged.
        QTest::newRow("accents kept") << "Reçus annulés — Élèves" << "Reçus annulés — Élèves";
    }
    void proposedPdfNameCanBeSaved()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const QString name = documentFileName(title);
        QCOMPARE(name, expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A three-row list is enough to write a real file under the proposed name.
        const TReportDocument doc = listReport(rows(3))->build();
        const QString path = dir.filePath(name + QStringLiteral(".pdf"));
        QVERIFY_THROWS_NO_EXCEPTION(doc.exportPdf(path, title));
        // The folder must hold exactly that one file, so the name was not altered or split into
        // subfolders by the file system.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name + QStringLiteral(".pdf")});
    }

    void proposedPdfNameStaysShort()
    {
        // 100 copies of `Élève ` make 600 characters. With two 2-byte letters in each copy, that
        // is 800 UTF-8 bytes.
        const QString title = QStringLiteral("Élève ").repeated(100);
        const QString name = documentFileName(title);
        // The name is cut to at most 200 UTF-8 bytes and must not end in the space left by the
        // cut.
        QVERIFY2(name.toUtf8().size() <= 200, qPrintable(name));
        QVERIFY(name.startsWith(QStringLiteral("Élève Élève")));
        QVERIFY(!name.endsWith(QLatin1Char(' ')));
        QTemporaryDir dir;
        QFile f(dir.filePath(name + QStringLiteral(".pdf")));
        // Opening for writing proves the shortened name plus `.pdf` is accepted by the file
        // system.
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
    }

    void dumpFormat()
    {
        TReport r;
        r.addBand(TBandKind::Title, 10)->addLabel(QStringLiteral("T"), QStringLiteral("a\nb"), QRectF(0, 0, 50, 10));
        // A null image is used so the dump shows its placeholder text.
        r.band(TBandKind::Title)->addImage(QStringLiteral("Logo"), QImage(), QRectF(60, 0, 10, 10));
        r.band(TBandKind::Title)->addFrame(QStringLiteral("Cadre"), QRectF(0, 0, 70, 10));
        // Dump lines are tab-separated page, band, element and text, with newlines escaped as
        // `\n`. The frame prints nothing and yields no line.
        QCOMPARE(r.build().dumpLines(), (QStringList{QStringLiteral("1\tTitle\tT\ta\\nb"), QStringLiteral("1\tTitle\tLogo\t<no image>")}));
    }
};

TUITIONIX_TEST_MAIN(TestReport)
} // namespace tst_report

#include "tst_report.moc"
