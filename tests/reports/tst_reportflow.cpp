#include "TestSupport.h"
#include "reports/Report.h"
#include "reports/ReportLayout.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include "TestMain.h"

namespace tst_reportflow {

// How records flow over pages: a limit of records per page, elements printed
// on the first page only, two columns per page, headings kept with their
// first row, landscape pages.
class TestReportFlow : public QObject {
    Q_OBJECT

    static TReportData rows(int n)
    {
        TReportData d(QStringList{QStringLiteral("n")});
        for (int i = 1; i <= n; ++i)
            d.addRow({{QStringLiteral("n"), i}});
        return d;
    }

    // Title, column header, a 6 mm detail, a summary and a page footer with a
    // signature meant for the first page only.
    static std::unique_ptr<TReport> report(int n, int columns = 1)
    {
        auto r = std::make_unique<TReport>(QStringLiteral("Flux"));
        r->setColumns(columns, 6);
        const double w = r->columnWidth();
        r->addBand(TBandKind::Title, 20)->addLabel(QStringLiteral("Titre"), QStringLiteral("TITRE"), QRectF(0, 0, 100, 10));
        r->addBand(TBandKind::ColumnHeader, 7)->addLabel(QStringLiteral("Entete"), QStringLiteral("N°"), QRectF(0, 0, w, 7));
        r->addBand(TBandKind::Detail, 6)->addField(QStringLiteral("N"), QStringLiteral("n"), QRectF(0, 0, w, 6));
        r->addBand(TBandKind::Summary, 8)->addExpression(
            QStringLiteral("Total"),
            [](const TReportContext &c) { return QVariant(QStringLiteral("%1 en colonne %2").arg(c.count()).arg(c.column)); },
            QRectF(0, 0, w, 8));
        auto *footer = r->addBand(TBandKind::PageFooter, 12);
        footer->addLabel(QStringLiteral("Page"), QStringLiteral("Page [PAGE]/[PAGES]"), QRectF(0, 0, 50, 5));
        footer->addLabel(QStringLiteral("Signature"), QStringLiteral("Signature du chef"), QRectF(60, 0, 80, 5))
            ->setFirstPageOnly(true);
        r->setData(rows(n));
        return r;
    }

    static QList<int> numbers(const TReportDocument &doc, int page)
    {
        QList<int> out;
        for (const TLaidItem &i : doc.items(page, QStringLiteral("N")))
            out << i.text.toInt();
        return out;
    }

    // Groups written "key:rows" one after the other; "outer/key:rows" adds an
    // outer group. A "!" after the key makes the group's first row taller than
    // a page; a "-" has a hook hide the group's heading. Bands: title 20 mm,
    // column header 7, outer heading 8, heading 10, row 6, page footer 12.
    static std::unique_ptr<TReport> grouped(const QString &groups, int columns)
    {
        auto r = std::make_unique<TReport>(QStringLiteral("Groupes"));
        r->setColumns(columns, 6);
        const double w = r->columnWidth();
        r->addBand(TBandKind::Title, 20)->addLabel(QStringLiteral("Titre"), QStringLiteral("TITRE"), QRectF(0, 0, 100, 10));
        auto *columnHeader = r->addBand(TBandKind::ColumnHeader, 7);
        columnHeader->addLabel(QStringLiteral("Entete"), QStringLiteral("N°"), QRectF(0, 0, w, 7));
        // What moved into this page or column: the first element of that band.
        columnHeader->addExpression(
            QStringLiteral("Ouverture"),
            [](const TReportContext &c) {
                return QVariant(c.opening ? c.opening->elements().front()->name() : QString());
            },
            QRectF(w - 30, 0, 30, 7));
        TReportData d(QStringList{QStringLiteral("section"), QStringLiteral("groupe"), QStringLiteral("n"), QStringLiteral("texte")});
        QStringList tall;
        for (int l = 1; l <= 100; ++l)
            tall << QStringLiteral("ligne %1").arg(l);
        bool nested = false;
        int n = 0;
        for (const QString &g : groups.split(QLatin1Char(' '))) {
            const QStringList keyRows = g.split(QLatin1Char(':'));
            QString key = keyRows.at(0), section;
            if (key.contains(QLatin1Char('/'))) {
                nested = true;
                section = key.section(QLatin1Char('/'), 0, 0);
                key = key.section(QLatin1Char('/'), 1);
            }
            for (int i = 0; i < keyRows.at(1).toInt(); ++i)
                d.addRow({{QStringLiteral("section"), section},
                          {QStringLiteral("groupe"), key},
                          {QStringLiteral("n"), ++n},
                          {QStringLiteral("texte"), i == 0 && key.endsWith(QLatin1Char('!')) ? tall.join(QLatin1Char('\n'))
                                                                                              : QStringLiteral("court")}});
        }
        if (nested)
            r->addGroup(QStringLiteral("section"))
                ->header(8)
                ->addField(QStringLiteral("Section"), QStringLiteral("section"), QRectF(0, 0, w, 8));
        TReportBand *h = r->addGroup(QStringLiteral("groupe"))->header(10);
        h->addField(QStringLiteral("Groupe"), QStringLiteral("groupe"), QRectF(0, 0, w, 10));
        h->setBeforePrint([](TBandPrint &b) {
            if (b.ctx.value(QStringLiteral("groupe")).toString().endsWith(QLatin1Char('-')))
                b.hide();
        });
        auto *detail = r->addBand(TBandKind::Detail, 6, QStringLiteral("Ligne"));
        detail->addField(QStringLiteral("N"), QStringLiteral("n"), QRectF(0, 0, 20, 6));
        detail->addField(QStringLiteral("Texte"), QStringLiteral("texte"), QRectF(20, 0, w - 20, 6))->setWordWrap(true);
        r->addBand(TBandKind::PageFooter, 12)->addLabel(QStringLiteral("Page"), QStringLiteral("Page [PAGE]"), QRectF(0, 0, 50, 5));
        r->setData(d);
        return r;
    }

    // Where each heading and each group's first row print, read from the laid
    // out pages: "B p2 / p2" (page), "p1c1" (page 1, second column), "hidden".
    static QStringList placements(const TReport &r, const TReportDocument &doc)
    {
        const double step = r.columnWidth() + r.columnGap();
        QMap<QString, QString> heading;
        QMap<int, QString> row;
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const TLaidItem &i : doc.pages().at(p).items) {
                const int column = qRound((i.rect.left() - 10) / step);
                const QString where = QStringLiteral("p%1").arg(p + 1) + (column > 0 ? QStringLiteral("c%1").arg(column) : QString());
                if (i.element == QLatin1String("Section") || i.element == QLatin1String("Groupe"))
                    heading.insert(i.text, where);
                else if (i.element == QLatin1String("N"))
                    row.insert(i.text.toInt(), where);
            }
        QStringList out;
        const TReportData &d = r.data();
        for (int i = 0; i < d.rowCount(); ++i) {
            const QString section = d.row(i).value(QStringLiteral("section")).toString();
            const QString groupe = d.row(i).value(QStringLiteral("groupe")).toString();
            const QString where = row.value(d.row(i).value(QStringLiteral("n")).toInt(), QStringLiteral("missing"));
            if (!section.isEmpty() && (i == 0 || d.row(i - 1).value(QStringLiteral("section")).toString() != section))
                out << section + QLatin1Char(' ') + heading.value(section, QStringLiteral("hidden")) + QStringLiteral(" / ") + where;
            if (i == 0 || d.row(i - 1).value(QStringLiteral("groupe")).toString() != groupe)
                out << groupe + QLatin1Char(' ') + heading.value(groupe, QStringLiteral("hidden")) + QStringLiteral(" / ") + where;
        }
        return out;
    }

private slots:
    void recordsPerPage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("perPage");
        QTest::newRow("limit 1") << 3 << 1 << QList<int>{1, 1, 1};
        QTest::newRow("limit above the row count") << 4 << 10 << QList<int>{4};
        QTest::newRow("limit equal to the row count") << 4 << 4 << QList<int>{4};
        QTest::newRow("45 rows by 20") << 45 << 20 << QList<int>{20, 20, 5};
        // Without a limit the page height decides: 39 rows under the title, 43 after.
        QTest::newRow("no limit") << 45 << 0 << QList<int>{39, 6};
    }
    void recordsPerPage()
    {
        QFETCH(int, rows);
        QFETCH(int, limit);
        QFETCH(QList<int>, perPage);
        auto r = report(rows);
        r->setMaxDetailRowsPerPage(limit);
        const TReportDocument doc = r->build();
        QList<int> counts, all;
        for (int p = 1; p <= doc.pageCount(); ++p) {
            counts << int(doc.items(p, QStringLiteral("N")).size());
            all << numbers(doc, p);
            // Later pages start under the repeated column header.
            QCOMPARE(doc.items(p, QStringLiteral("Entete")).size(), 1);
        }
        QCOMPARE(counts, perPage);
        QCOMPARE(all.size(), rows);
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all.at(i), i + 1);
        // Page numbers run on; the summary follows the last row on its page.
        QCOMPARE(doc.texts(QStringLiteral("Page")).last(),
                 QStringLiteral("Page %1/%1").arg(doc.pageCount()));
        QCOMPARE(doc.texts(QStringLiteral("Total")).last(), QStringLiteral("%1 en colonne 0").arg(rows));
    }

    void elementOnFirstPageOnly()
    {
        auto r = report(3);
        r->setMaxDetailRowsPerPage(1);
        const TReportDocument doc = r->build();
        QCOMPARE(doc.pageCount(), 3);
        QCOMPARE(doc.texts(QStringLiteral("Signature")),
                 (QStringList{QStringLiteral("Signature du chef"), QString(), QString()}));
        QCOMPARE(doc.texts(QStringLiteral("Page")),
                 (QStringList{QStringLiteral("Page 1/3"), QStringLiteral("Page 2/3"), QStringLiteral("Page 3/3")}));
    }

    void twoColumnsPerPage()
    {
        // Column height: 297 - 10 - 10 - 12 (footer) - 20 (title) - 7 (header) = 238 mm: 39 rows.
        auto r = report(100, 2);
        const double colW = (190 - 6) / 2.0;
        QCOMPARE(r->columnWidth(), colW);
        const TReportDocument doc = r->build();
        QCOMPARE(doc.pageCount(), 2);
        const auto p1 = doc.items(1, QStringLiteral("N"));
        QCOMPARE(p1.size(), 78);
        // First column down, then the second from the same top.
        QCOMPARE(p1.at(0).rect.left(), 10.0);
        QCOMPARE(p1.at(38).rect.left(), 10.0);
        QCOMPARE(p1.at(39).rect.left(), 10.0 + colW + 6);
        QCOMPARE(p1.at(39).rect.top(), p1.at(0).rect.top());
        QCOMPARE(p1.at(39).text, QStringLiteral("40"));
        // Each column has its header; the title keeps its place.
        const auto heads = doc.items(1, QStringLiteral("Entete"));
        QCOMPARE(heads.size(), 2);
        QCOMPARE(heads.at(1).rect.top(), heads.at(0).rect.top());
        QCOMPARE(heads.at(1).rect.left(), 10.0 + colW + 6);
        QCOMPARE(doc.items(1, QStringLiteral("Titre")).first().rect.left(), 10.0);
        // Page 2: rows 79-100 in the first column, under the header; the
        // summary follows in that column.
        const auto p2 = doc.items(2, QStringLiteral("N"));
        QCOMPARE(p2.size(), 22);
        QCOMPARE(p2.first().text, QStringLiteral("79"));
        QCOMPARE(p2.first().rect.top(), 10.0 + 7);
        QCOMPARE(doc.items(2, QStringLiteral("Entete")).size(), 1);
        QCOMPARE(doc.texts(QStringLiteral("Total")).last(), QStringLiteral("100 en colonne 0"));
        // Footers keep the page's width and position.
        QCOMPARE(doc.items(2, QStringLiteral("Page")).first().rect.left(), 10.0);
    }

    void summaryTellsItsColumn()
    {
        // 45 rows: 39 in the first column, 6 and the summary in the second.
        auto r = report(45, 2);
        const TReportDocument doc = r->build();
        QCOMPARE(doc.pageCount(), 1);
        const TLaidItem total = doc.items(1, QStringLiteral("Total")).first();
        QCOMPARE(total.text, QStringLiteral("45 en colonne 1"));
        QVERIFY(total.rect.left() > 100);
        QCOMPARE(total.rect.top(), doc.items(1, QStringLiteral("N")).last().rect.bottom());
    }

    // A heading never sits alone at the foot of a page or column: when it
    // and its group's first row do not fit there but would in an empty one,
    // it moves on with the row. 238 mm under the title: 36 rows of 6 mm
    // after a 10 mm heading leave 10 mm, room for a heading but not its row.
    // Each column header tells which band opened its page or column.
    void headingKeepsItsFirstRow_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("openings");
        QTest::newRow("heading alone at the foot")
            << "A:36 B:2" << 1 << QStringList{"A p1 / p1", "B p2 / p2"} << QStringList{"", "Groupe"};
        QTest::newRow("heading and row fill the page")
            << "A:35 B:2" << 1 << QStringList{"A p1 / p1", "B p1 / p1"} << QStringList{"", "N"};
        QTest::newRow("next column rather than next page")
            << "A:36 B:2" << 2 << QStringList{"A p1 / p1", "B p1c1 / p1c1"} << QStringList{"", "Groupe"};
        QTest::newRow("outer and inner headings move together")
            << "S1/A:33 S2/B:3" << 1 << QStringList{"S1 p1 / p1", "A p1 / p1", "S2 p2 / p2", "B p2 / p2"}
            << QStringList{"", "Section"};
        QTest::newRow("inner heading moves, its outer one stays")
            << "S1/A:35 S1/B:2" << 1 << QStringList{"S1 p1 / p1", "A p1 / p1", "B p2 / p2"} << QStringList{"", "Groupe"};
        QTest::newRow("hidden heading holds nothing back")
            << "A:36 B-:2" << 1 << QStringList{"A p1 / p1", "B- hidden / p1"} << QStringList{""};
        // Heading and row fit on no page: the heading stays where it is.
        QTest::newRow("row taller than a page")
            << "A:36 B!:1 C:1" << 1 << QStringList{"A p1 / p1", "B! p1 / p2", "C p3 / p3"}
            << QStringList{"", "N", "Groupe"};
    }
    void headingKeepsItsFirstRow()
    {
        QFETCH(QString, groups);
        QFETCH(int, columns);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, openings);
        auto r = grouped(groups, columns);
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = r->build());
        QCOMPARE(placements(*r, doc), expected);
        QStringList opened;
        for (const TLaidPage &page : doc.pages())
            for (const TLaidItem &i : page.items)
                if (i.element == QLatin1String("Ouverture"))
                    opened << i.text;
        QCOMPARE(opened, openings);
        // Every row printed once, in order.
        QList<int> all;
        for (int p = 1; p <= doc.pageCount(); ++p)
            all << numbers(doc, p);
        QCOMPARE(all.size(), r->data().rowCount());
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all.at(i), i + 1);
    }

    void landscapePdf()
    {
        TReport r;
        rapport::pageA4Paysage(r);
        QCOMPARE(r.contentWidth(), 277.0);
        r.addBand(TBandKind::Title, 10)->addLabel(QStringLiteral("T"), QStringLiteral("Paysage"), QRectF(0, 0, 277, 10));
        const TReportDocument doc = r.build();
        const QString path = testOutputDir(QStringLiteral("reports")) + QStringLiteral("/paysage.pdf");
        QFile::remove(path);
        doc.exportPdf(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString pdf = QString::fromLatin1(f.readAll());
        // 297 x 210 mm is 842 x 595 points.
        static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"));
        const auto m = box.match(pdf);
        QVERIFY(m.hasMatch());
        QCOMPARE(qRound(m.captured(1).toDouble()), 842);
        QCOMPARE(qRound(m.captured(2).toDouble()), 595);
    }
};

TUITIONIX_TEST_MAIN(TestReportFlow)
} // namespace tst_reportflow

#include "tst_reportflow.moc"
