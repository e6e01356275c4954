/*
 * Tests the class-list workbook that `backupexcel::remplir` fills. The workbook is saved as .xlsx
 * and read back with TWorkbookReader, and the page margins are read straight from the zipped sheet
 * XML. init creates a school and a configuration row with a generated PNG logo and French and
 * English names, addresses and mottos; the header cells are checked against these. Students are
 * seeded with zero-padded numbers so that sorting by name puts them in number order. Per the
 * assertions, headings sit in row 8 and names start in row 9: entries 1–58 fill columns 1–3 and
 * entries 59–116 fill columns 4–6.
 */
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "export/UnitBackupToExcel.h"
#include "reports/WorkbookReader.h"
#include "reports/WorkbookWriter.h"
#include "StudentFixture.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QXmlStreamReader>
#include <QtTest>
#include <minizip/unzip.h>
#include "TestMain.h"

namespace tst_backuptoexcel {

using testsupport::refusal;

// The class list workbook: bilingual header, 58 names per block, two blocks
// per page, read back with the project's reader.
class TestBackupToExcel : public QObject {
    Q_OBJECT
    TestServices services;
    // Rebuilt in init and released in cleanup for each test.
    std::unique_ptr<TestDatabase> db;

    // Students named so that the alphabetical order is their number.
    void eleves(const QString &classe, int count)
    {
        // The number is padded to three digits so text order equals numeric order. For example,
        // i=7 in 6EA gives matricule "6EA-007" and name "Nom007".
        for (int i = 1; i <= count; ++i)
            insertEleve(*db, QStringLiteral("%1-%2").arg(classe).arg(i, 3, 10, QLatin1Char('0')),
                        QStringLiteral("Nom%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Prénom"), classe);
    }
    // Fills a new workbook, saves it under the export test output folder and opens the path that
    // `save` returns.
    std::unique_ptr<TWorkbookReader> build(const QString &classe, const QString &name)
    {
        TWorkbookWriter book;
        backupexcel::remplir(book, classe);
        return TWorkbookReader::open(book.save(testOutputDir(QStringLiteral("export")) + QLatin1Char('/') + name));
    }

    // The attributes of the first sheet's page margins, read from the file.
    static QMap<QString, double> margesDeLaPage(const QString &path)
    {
        QMap<QString, double> out;
        // A file that cannot be opened gives an empty map, so each margin check then sees the
        // default of -1 and fails.
        unzFile zip = unzOpen64(QFile::encodeName(path).constData());
        if (!zip)
            return out;
        QByteArray xml;
        // Reads the whole sheet1.xml entry in 64 KiB chunks; if the entry is missing, the XML
        // stays empty and the map stays empty.
        if (unzLocateFile(zip, "xl/worksheets/sheet1.xml", 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[65536];
            int n = 0;
            while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
                xml.append(buffer, n);
            unzCloseCurrentFile(zip);
        }
        unzClose(zip);
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            // Only the first pageMargins element is read. Its attributes are parsed as numbers, in
            // inches as xlsx stores them.
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("pageMargins")) {
                for (const QXmlStreamAttribute &a : r.attributes())
                    out.insert(a.name().toString(), a.value().toDouble());
                break;
            }
        }
        return out;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
        session().Login = QStringLiteral("admin");
        QImage logo(32, 32, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QByteArray png;
        // The logo is encoded to PNG bytes in memory and bound as a blob, so no image file is
        // needed.
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        logo.save(&buf, "PNG");
        db->exec(QStringLiteral("INSERT INTO configuration (logo, nom_fr, nom_en, devise_fr, devise_en, boite_postale, "
                                "telephone, ville) VALUES (:logo, 'Lycée de Test', 'Test High School', 'Travail', 'Work', "
                                "'123', '222 00 00', 'Yaoundé')"),
                 {{QStringLiteral("logo"), png}});
    }
    void cleanup() { db.reset(); }

    void rhythmOfThePages()
    {
        // 117 students fill both 58-row blocks and put one more name in the next block, which
        // starts at row 67.
        eleves(QStringLiteral("6EA"), 117);
        std::unique_ptr<TWorkbookReader> wb;
        QVERIFY_THROWS_NO_EXCEPTION(wb = build(QStringLiteral("6EA"), QStringLiteral("liste_formatee_117.xlsx")));
        QCOMPARE(wb->cellText(1, 1), QStringLiteral("Lycée de Test"));
        QCOMPARE(wb->cellText(1, 4), QStringLiteral("Test High School"));
        QCOMPARE(wb->cellText(2, 4), QStringLiteral("Work"));
        QCOMPARE(wb->cellText(3, 1), QStringLiteral("B.P. 123 Tél. 222 00 00 Yaoundé"));
        QCOMPARE(wb->cellText(3, 4), QStringLiteral("PO Box 123 Phone 222 00 00 Yaoundé"));
        QCOMPARE(wb->cellText(4, 1), QStringLiteral("Année scolaire: ") + session().Annee);
        QCOMPARE(wb->cellText(4, 4), QStringLiteral("Academic year: ") + session().Annee);
        // The class line shows the code followed by the class name.
        QCOMPARE(wb->cellText(6, 3), QStringLiteral("Classe : 6EA - 6ème A"));
        const QStringList heads{QStringLiteral("N°"), QStringLiteral("Mat"), QStringLiteral("Noms et Prénoms")};
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(wb->cellText(8, 1 + c), heads[c]);
            QCOMPARE(wb->cellText(8, 4 + c), heads[c]);
        }
        QCOMPARE(wb->cellText(9, 1), QStringLiteral("1"));
        QCOMPARE(wb->cellText(9, 2), QStringLiteral("6EA-001"));
        QCOMPARE(wb->cellText(9, 3), QStringLiteral("Nom001 Prénom"));
        // Row 66 is the last row of a block: 8 + 58.
        QCOMPARE(wb->cellText(66, 1), QStringLiteral("58"));
        QCOMPARE(wb->cellText(9, 4), QStringLiteral("59"));
        QCOMPARE(wb->cellText(9, 6), QStringLiteral("Nom059 Prénom"));
        QCOMPARE(wb->cellText(66, 4), QStringLiteral("116"));
        QCOMPARE(wb->cellText(67, 1), QStringLiteral("117"));
        QCOMPARE(wb->cellText(67, 2), QStringLiteral("6EA-117"));
        // Student 117 continues in column 1 right after row 66. The second column block and row 68
        // stay empty.
        QCOMPARE(wb->cellText(67, 4), QString());
        QCOMPARE(wb->cellText(68, 1), QString());
        // Headings stand in row 8 only.
        QCOMPARE(wb->cellText(66, 5), QStringLiteral("6EA-116"));
    }

    // Thin top and bottom margins, none at the sides, nor for the page
    // header and footer.
    void pageMargins()
    {
        eleves(QStringLiteral("6EA"), 2);
        QString path;
        QVERIFY_THROWS_NO_EXCEPTION([&] {
            TWorkbookWriter book;
            backupexcel::remplir(book, QStringLiteral("6EA"));
            path = book.save(testOutputDir(QStringLiteral("export")) + QStringLiteral("/liste_formatee_marges.xlsx"));
        }());
        const QMap<QString, double> marges = margesDeLaPage(path);
        QCOMPARE(marges.value(QStringLiteral("left"), -1), 0.0);
        QCOMPARE(marges.value(QStringLiteral("right"), -1), 0.0);
        // 0.5/72 inch is half a point, about 0.00694. The tolerance allows for rounding in the
        // written value.
        QVERIFY(qAbs(marges.value(QStringLiteral("top"), -1) - 0.5 / 72.0) < 1e-4);
        QVERIFY(qAbs(marges.value(QStringLiteral("bottom"), -1) - 0.5 / 72.0) < 1e-4);
        QCOMPARE(marges.value(QStringLiteral("header"), -1), 0.0);
        QCOMPARE(marges.value(QStringLiteral("footer"), -1), 0.0);
    }

    // d8 and d9 are the cells in column 4 at the heading row and at the first name row. The
    // heading for the second block appears once 58 names fill the first block, even if no name
    // follows.
    void smallAndFullFirstBlocks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("d8");
        QTest::addColumn<QString>("d9");
        QTest::newRow("fewer than 58") << 3 << "" << "";
        QTest::newRow("exactly 58") << 58 << "N°" << "";
        QTest::newRow("59") << 59 << "N°" << "59";
    }
    void smallAndFullFirstBlocks()
    {
        QFETCH(int, count);
        QFETCH(QString, d8);
        QFETCH(QString, d9);
        eleves(QStringLiteral("6EB"), count);
        std::unique_ptr<TWorkbookReader> wb;
        QVERIFY_THROWS_NO_EXCEPTION(wb = build(QStringLiteral("6EB"), QStringLiteral("liste_formatee_%1.xlsx").arg(count)));
        QCOMPARE(wb->cellText(8, 4), d8);
        QCOMPARE(wb->cellText(9, 4), d9);
        // The last filled row of the first block is 8 + min(count, 58). For example, count 3 puts
        // "3" in row 11, and count 59 puts "58" in row 66.
        QCOMPARE(wb->cellText(8 + std::min(count, 58), 1), QString::number(std::min(count, 58)));
    }

    void refusals()
    {
        TWorkbookWriter book;
        // An empty class code is refused before any lookup. 5EA has no students, so it gets the
        // no-student message.
        QCOMPARE(refusal([&] { backupexcel::remplir(book, QString()); }), QStringLiteral("Aucune classe sélectionnée."));
        QCOMPARE(refusal([&] { backupexcel::remplir(book, QStringLiteral("5EA")); }),
                 QStringLiteral("Aucun élève en règle dans cette classe."));
        // A quote in the class code is a value like any other.
        QCOMPARE(refusal([&] { backupexcel::remplir(book, QStringLiteral("5EA' OR '1'='1")); }),
                 QStringLiteral("Aucun élève en règle dans cette classe."));
    }

    void screenShowsTheWorkbook()
    {
        eleves(QStringLiteral("6EA"), 2);
        QString opened;
        // Stores the path instead of opening the file, and returns true so the screen treats the
        // opening as done.
        setWorkbookOpener([&opened](const QString &path) {
            opened = path;
            return true;
        });
        testsupport::ModalCatcher modals;
        TBackupToExcelForm::open(nullptr);
        auto *screen = modals.last<TBackupToExcelForm>();
        QVERIFY(screen);
        QVERIFY(screen->windowTitle().endsWith(QStringLiteral(" - Sauvegarde de la base de données.")));
        auto *classe = testsupport::child<QComboBox>(screen, QStringLiteral("ComboBoxClasse"));
        screen->grab().save(testOutputDir(QStringLiteral("export")) + QStringLiteral("/liste_formatee.png"));
        // 5ème A has no students. The export shows the refusal as a prompt and leaves the screen
        // open.
        classe->setCurrentIndex(classe->findText(QStringLiteral("5ème A"), Qt::MatchContains));
        QTest::mouseClick(testsupport::child<QPushButton>(screen, QStringLiteral("BitBtnExporter")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun élève en règle dans cette classe."));
        QVERIFY(screen->isVisible());
        classe->setCurrentIndex(classe->findText(QStringLiteral("6ème A"), Qt::MatchContains));
        QTest::mouseClick(testsupport::child<QPushButton>(screen, QStringLiteral("BitBtnExporter")), Qt::LeftButton);
        // The opener is reset to nullptr before the checks, so a failing check does not leave the
        // capture in place.
        setWorkbookOpener(nullptr);
        QVERIFY(!opened.isEmpty());
        // Row 10, column 2 holds the second student's matricule, which confirms that the chosen
        // class was the one exported.
        QCOMPARE(TWorkbookReader::open(opened)->cellText(10, 2), QStringLiteral("6EA-002"));
    }
};

TUITIONIX_TEST_MAIN(TestBackupToExcel)
} // namespace tst_backuptoexcel

#include "tst_backuptoexcel.moc"
