#include "TestSupport.h"
#include "reports/Report.h"
#include "reports/ReportLayout.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include "TestMain.h"

namespace tst_reportflow {

// How records flow over pages: a limit of records per page, elements printed
// on the first page only, two columns per page, landscape pages.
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
