/*
 * Tests the printed audit journal that buildJournalReport lays out from an SQL query, its bind
 * values and a TJournalReportOptions. init gives each test a fresh TestDatabase and cleanup drops
 * it, so rows added through addEntry or addMonth never reach another test. Results are read back
 * from the TReportDocument by element name (texts), by page with rectangles (items), or as
 * dumpLines, whose tab-separated fields are page, band, element and text. The preview path is
 * watched through setReportOutputHook, which must be set back to nullptr before the test ends.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "journal/JournalReport.h"
#include "journal/JournalU.h"
#include "reports/ReportHeader.h"
#include "reports/ReportOutput.h"
#include "core/UnitParametre.h"

#include <QtTest>
#include "TestMain.h"

namespace tst_journalreport {

// The printed audit journal: title variants, period, headings, growing rows,
// footer on every page, header from the parameters.
class TestJournalReport : public QObject {
    Q_OBJECT
    TestServices services;
    // Replaced in init and released in cleanup; every helper below writes through it, so it must
    // exist before any of them runs.
    std::unique_ptr<TestDatabase> db;

    // Keeps only rows inside the bound period and sorts newest date, then newest hour, first;
    // twoPageJournal's first and last date checks depend on this order, and date_heure joins the
    // two columns into the printed date cell.
    const QString sql = QStringLiteral(
        "SELECT numero, poste, utilisateur, date, heure, ADDTIME(`date`, `heure`) AS date_heure, operation, domaine, libelle "
        "FROM journal WHERE 1 AND (date BETWEEN :debut AND :fin) ORDER BY date DESC, heure DESC, utilisateur ASC");
    // Slash-separated dates, the same form addEntry stores; the period covers all of January, so
    // the February entry of addMonth must be filtered out.
    const QVariantMap binds{{QStringLiteral("debut"), QStringLiteral("2024/01/01")}, {QStringLiteral("fin"), QStringLiteral("2024/01/31")}};

    // Inserts one journal row with a fixed workstation, operation and domain, so a test varies
    // only the user, text, date and hour; numero is not given here and is left to the database.
    void addEntry(const QString &login, const QString &libelle, const QString &date, const QString &heure)
    {
        db->exec(QStringLiteral("INSERT INTO journal (utilisateur, libelle, poste, operation, domaine, date, heure) "
                                "VALUES (:u, :l, :p, :o, :d, :date, :heure)"),
                 {{QStringLiteral("u"), login},
                  {QStringLiteral("l"), libelle},
                  {QStringLiteral("p"), QStringLiteral("SECRETARIAT-192.168.1.20")},
                  {QStringLiteral("o"), QStringLiteral("Modification")},
                  {QStringLiteral("d"), QStringLiteral("Gestion des eleves")},
                  {QStringLiteral("date"), date},
                  {QStringLiteral("heure"), heure}});
    }

    // 30 entries of January, newest first in print; the 5th newest has ten lines.
    void addMonth()
    {
        // Entry i is dated the i-th of January at 08:i, so date and minute rise together: i = 30
        // gives 2024/01/30 08:30, the first printed row, and i = 1 gives 01/01 08:01, the last.
        for (int i = 1; i <= 30; ++i) {
            QString libelle = QStringLiteral("Modification de l'élève n° %1").arg(i);
            // Newest first puts i = 30, 29, 28, 27, 26 in print positions 1 to 5, so entry 26 is
            // the fifth row; its text gets nine more CRLF-separated lines, ten in all, with "Champ
            // 10" on the last, which twoPageJournal searches for.
            if (i == 26) {
                QStringList lines{libelle};
                for (int l = 2; l <= 10; ++l)
                    lines << QStringLiteral("Champ %1 : ancienne valeur → nouvelle valeur").arg(l);
                libelle = lines.join(QStringLiteral("\r\n"));
            }
            // Odd i goes to one user and even i to the other, so both logins appear among the
            // printed rows.
            addEntry(i % 2 ? QStringLiteral("amina") : QStringLiteral("paul"), libelle,
                     QStringLiteral("2024/01/%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("08:%1").arg(i, 2, 10, QLatin1Char('0')));
        }
        // Dated 1 February, just past the period; its text must never appear anywhere in the dump.
        addEntry(QStringLiteral("amina"), QStringLiteral("hors période"), QStringLiteral("2024/02/01"), QStringLiteral("09:00"));
    }

    // Fixes the period to January 2024 and the print time, so the footer reads "Imprimé le
    // 15/02/2024 10:30" whatever day the test runs; an empty login and name ask for the all-users
    // title.
    TJournalReportOptions options(const QString &login = {}, const QString &name = {}) const
    {
        TJournalReportOptions o;
        o.annee = db->yearCode();
        o.login = login;
        o.userName = name;
        o.debut = QDate(2024, 1, 1);
        o.fin = QDate(2024, 1, 31);
        o.printedAt = QDateTime(QDate(2024, 2, 15), QTime(10, 30));
        return o;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
    }
    void cleanup() { db.reset(); }

    void titleVariants_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // With a login, the title adds the user's name, then " - " and the login.
        QTest::newRow("all users") << "" << "" << "JOURNAL DES OPÉRATIONS";
        QTest::newRow("one user") << "amina" << "Amina Bello" << "JOURNAL DES OPÉRATIONS DE L'UTILISATEUR Amina Bello - amina";
    }
    void titleVariants()
    {
        QFETCH(QString, login);
        QFETCH(QString, name);
        QFETCH(QString, title);
        // No entries were added, so the journal is empty; it must still come out as one page.
        const TReportDocument doc = buildJournalReport(sql, binds, options(login, name));
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(doc.texts(QStringLiteral("QRLabelTitre")), QStringList{title});
        QCOMPARE(doc.texts(QStringLiteral("QRLabelPeriode")), QStringList{QStringLiteral("PÉRIODE DU 01/01/2024 AU 31/01/2024")});
        // An empty journal still prints its headings and footer.
        QCOMPARE(doc.texts(QStringLiteral("QRLabelEntete_libelle")), QStringList{QStringLiteral("Intitulé")});
        // Page numbering counts the pages actually laid out, giving "Page 1 / 1" for the empty
        // journal.
        QCOMPARE(doc.texts(QStringLiteral("QRSysDataPage")), QStringList{QStringLiteral("Page 1 / 1")});
    }

    void twoPageJournal()
    {
        addMonth();
        // City and post-office-box parameters feed the header's address line; no phone value is
        // set, so the expected line keeps two spaces where the phone would go.
        TParametre::Update(db->yearCode(), QStringLiteral("VELTOR_SCHOOL_CITY"), QStringLiteral("Douala"), {}, QStringLiteral("CH"), {});
        TParametre::Update(db->yearCode(), QStringLiteral("VELTOR_SCHOOL_POBOX"), QStringLiteral("12"), {}, QStringLiteral("CH"), {});
        const TReportDocument doc = buildJournalReport(sql, binds, options());
        QCOMPARE(doc.pageCount(), 2);
        const QString pdf = testOutputDir(QStringLiteral("journal")) + QStringLiteral("/journal-deux-pages.pdf");
        doc.exportPdf(pdf, QStringLiteral("Journal"));
        QVERIFY(QFile::exists(pdf));

        // Each dump line is "page<TAB>band<TAB>element<TAB>text"; exact-line checks below rely on
        // that layout.
        const QStringList dump = doc.dumpLines();
        const auto has = [&dump](const QString &line) { return dump.contains(line); };
        // Header (parameter form) and title on the first page only.
        QVERIFY(has(QStringLiteral("1\tTitle\tQRLabelAnneeScolaireFrancais\tAnnée scolaire: ") + db->yearCode()));
        QVERIFY(has(QStringLiteral("1\tTitle\tQRLabelBoitePostaleTelephoneVilleAnglais\tP.O. Box 12 Phone  Douala")));
        QVERIFY(has(QStringLiteral("1\tTitle\tQRLabelTitre1FR\tREPUBLIQUE DU CAMEROUN")));
        QVERIFY(has(QStringLiteral("1\tTitle\tLogoQRImage\t<no image>")));
        // The header and title bands print on page 1 only, so page 2 must hold no title item.
        QCOMPARE(doc.items(2, QStringLiteral("QRLabelTitre")).size(), 0);
        // Headings and footer on every page.
        const QStringList headings{QStringLiteral("No"), QStringLiteral("Intitulé"), QStringLiteral("Date & Heure"), QStringLiteral("Domaine"),
                                   QStringLiteral("Opération"), QStringLiteral("Utilisateur"), QStringLiteral("Poste")};
        // Column headings must repeat on each page in the same order; section(…, 3) keeps only the
        // text field of each ColumnHeader line.
        for (int p = 1; p <= 2; ++p) {
            QStringList printed;
            for (const QString &l : dump)
                if (l.startsWith(QStringLiteral("%1\tColumnHeader\t").arg(p)))
                    printed << l.section(QLatin1Char('\t'), 3);
            QCOMPARE(printed, headings);
            QVERIFY(has(QStringLiteral("%1\tPageFooter\tQRLabelImprimeLe\tImprimé le 15/02/2024 10:30").arg(p)));
            QVERIFY(has(QStringLiteral("%1\tPageFooter\tQRSysDataPage\tPage %1 / 2").arg(p)));
        }
        // Rows: running numbers 1..30, newest first, nothing out of the period.
        QStringList numbers, dates;
        // Collects the running number and date cells across both pages in print order, so a page
        // break that skipped or repeated a row would show here.
        for (const QString &l : dump) {
            if (l.contains(QStringLiteral("\tDetail\tQRExprNo\t")))
                numbers << l.section(QLatin1Char('\t'), 3);
            if (l.contains(QStringLiteral("\tDetail\tQRDBText_date_heure\t")))
                dates << l.section(QLatin1Char('\t'), 3);
        }
        QStringList expected;
        for (int i = 1; i <= 30; ++i)
            expected << QString::number(i);
        QCOMPARE(numbers, expected);
        // Newest-first order traced through addMonth: entry 30 prints first as 30/01/2024 08:30
        // and entry 1 last as 01/01/2024 08:01.
        QCOMPARE(dates.first(), QStringLiteral("30/01/2024 08:30"));
        QCOMPARE(dates.last(), QStringLiteral("01/01/2024 08:01"));
        QVERIFY(!doc.dump().contains(QStringLiteral("hors période")));
        QVERIFY(has(QStringLiteral("1\tDetail\tQRDBText_utilisateur\tpaul")));
        QVERIFY(has(QStringLiteral("1\tDetail\tQRDBText_poste\tSECRETARIAT-192.168.1.20")));

        // The ten-line entry grows its row; every cell takes its height.
        int page = 0, index = -1;
        // Finds the page and row index of the ten-line text; the outer loop stops once index is
        // set, so only the first page holding it is used.
        for (int p = 1; p <= 2 && index < 0; ++p) {
            const auto texts = doc.items(p, QStringLiteral("QRDBText_libelle"));
            for (int i = 0; i < texts.size(); ++i)
                if (texts.at(i).text.contains(QStringLiteral("Champ 10"))) {
                    page = p;
                    index = i;
                }
        }
        QVERIFY(index >= 0);
        const TLaidItem tall = doc.items(page, QStringLiteral("QRDBText_libelle")).at(index);
        // A single text line is well under 30 units high, so this proves the row grew; the failure
        // message shows the height found.
        QVERIFY2(tall.rect.height() > 30, qPrintable(QString::number(tall.rect.height())));
        // Each column yields one item per row in the same order, so the same index in another
        // column is the same row; each cell must share the tall text's top and height.
        for (const QString &cell : {QStringLiteral("QRExprNo"), QStringLiteral("QRDBText_date_heure"), QStringLiteral("QRDBText_domaine"),
                                    QStringLiteral("QRDBText_operation"), QStringLiteral("QRDBText_utilisateur"), QStringLiteral("QRDBText_poste")}) {
            const TLaidItem other = doc.items(page, cell).at(index);
            QCOMPARE(other.rect.top(), tall.rect.top());
            QCOMPARE(other.rect.height(), tall.rect.height());
        }
        // Rows never run into the footer.
        for (int p = 1; p <= 2; ++p)
            for (const TLaidItem &i : doc.items(p, QStringLiteral("QRDBText_libelle")))
                QVERIFY(i.rect.bottom() <= doc.items(p, QStringLiteral("QRLabelImprimeLe")).first().rect.top());
    }

    void logoFollowsTheSwitch()
    {
        // Setting the logo parameter to "0" must remove the logo element from page 1's header.
        TParametre::Update(db->yearCode(), QStringLiteral("REPORT_DISPLAY_LOGO_ON_REPORT"), QStringLiteral("0"), {}, QStringLiteral("B"), {});
        const TReportDocument doc = buildJournalReport(sql, binds, options());
        QVERIFY(doc.items(1, header::Logo).isEmpty());
    }

    void previewGoesToThePreview()
    {
        // One entry inside the period, so the previewed document holds exactly one detail text.
        addEntry(QStringLiteral("amina"), QStringLiteral("Connexion"), QStringLiteral("2024/01/10"), QStringLiteral("07:45"));
        QList<bool> previews;
        QStringList rows;
        // The hook receives each document about to be output together with its preview flag; the
        // third argument is not used here.
        setReportOutputHook([&](const TReportDocument &d, bool preview, const QString &) {
            previews << preview;
            rows = d.texts(QStringLiteral("QRDBText_libelle"));
        });
        previewJournalReport(sql, binds, options());
        // Put back before the checks, so a failed comparison cannot leave the hook capturing
        // output for later tests.
        setReportOutputHook(nullptr);
        QCOMPARE(previews, QList<bool>{true});
        QCOMPARE(rows, QStringList{QStringLiteral("Connexion")});
    }

    void queryErrorReachesTheCaller()
    {
        // A query on an absent table must reach the caller as TAppException instead of producing
        // an empty report.
        QVERIFY_THROWS_EXCEPTION(TAppException, buildJournalReport(QStringLiteral("SELECT nothing FROM journal_absent"), {}, options()));
    }
};

TUITIONIX_TEST_MAIN(TestJournalReport)
} // namespace tst_journalreport

#include "tst_journalreport.moc"
