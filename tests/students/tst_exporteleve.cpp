/*
 * Tests the student-list export: the exporter that writes one xlsx workbook per class into a
 * chosen folder, the file-name builder, the filtered row filler, the class search and the
 * TExportEleve screen. Before each test, init builds a fresh test database and temporary folder,
 * sets the session login and inserts three students: two in 6EA and one in 6EB. cleanup drops
 * both. Workbooks are read back through TWorkbookReader. Cell types and number formats are checked
 * through an external Python script. Prompts and sounds go through the shared TestServices, whose
 * queued answers drive the folder choice and the overwrite questions.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "reports/WorkbookReader.h"
#include "reports/WorkbookWriter.h"
#include "students/ExportEleve.h"
#include "students/UnitExportEleve.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_exporteleve {

using testsupport::refusal;

// "Liste de sauvegarde": one workbook per class, read back with the
// project's own reader.
class TestExportEleve : public QObject {
    Q_OBJECT
    TestServices services;
    // Rebuilt in init and dropped in cleanup, so each test sees only the rows created for it.
    std::unique_ptr<TestDatabase> db;
    // Output folder for the exports; resetting it deletes the folder together with every workbook
    // written there.
    std::unique_ptr<QTemporaryDir> dir;

    // What a spreadsheet program sees in a cell: value, its type, its number format.
    static QMap<QString, QStringList> cellFacts(const QString &path)
    {
        // Runs the inspection script on the workbook. Only output lines with more than five
        // tab-separated fields whose first field is "cell" are kept. The second field becomes the
        // key and the next three become the value, so a line "cell, E2, 17/05/2012, str, @, …"
        // maps E2 to {"17/05/2012", "str", "@"}.
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {sourceDir() + QStringLiteral("/tests/reports/fixtures/inspect_xlsx.py"), path});
        QMap<QString, QStringList> out;
        // A timeout after 60 seconds or a nonzero exit gives an empty map; callers check for this
        // with QVERIFY(!facts.isEmpty()) before comparing cells.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning("inspect_xlsx.py failed: %s", p.readAllStandardError().constData());
            return out;
        }
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.size() > 5 && parts.at(0) == QLatin1String("cell"))
                out.insert(parts.at(1), parts.mid(2, 3));
        }
        return out;
    }

    // Reads columns 1 to 14 of row r as text, the full width of an exported student row, so an
    // extra or missing column shows up as a mismatch.
    static QStringList row(const TWorkbookReader &wb, int r)
    {
        QStringList out;
        for (int c = 1; c <= 14; ++c)
            out << wb.cellText(r, c);
        return out;
    }

private slots:
    // The database must exist before createSchool and insertEleve write to it. The temporary
    // folder is checked first, because every export test writes into it.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        services.reset();
        createSchool(*db);
        session().Login = QStringLiteral("secretaire");
        insertEleve(*db, QStringLiteral("00123"), QStringLiteral("Ngono"), QStringLiteral("Marie"), QStringLiteral("6EA"),
                    QStringLiteral("0"), QStringLiteral("NAT1"), QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("A_2"), QStringLiteral("Abena"), QVariant(), QStringLiteral("6EA"),
                    QStringLiteral("2"));
        // Gives A_2 a null birth date and a redoublant value of '1', so the class has one row with
        // no date next to a fully filled row.
        db->exec(QStringLiteral("UPDATE eleve SET redoublant = '1', dnais = NULL WHERE mat = 'A_2'"));
        // B3 is the only student of 6EB, so that workbook must hold exactly one row.
        insertEleve(*db, QStringLiteral("B3"), QStringLiteral("Zoa"), QStringLiteral("Paul"), QStringLiteral("6EB"));
    }
    void cleanup()
    {
        // Both members are released after each test, so no rows or files carry over into the next
        // one.
        db.reset();
        dir.reset();
    }

    // Two codes in, two paths back in r.ecrits. Rows come out sorted by surname: Abena before
    // Ngono, even though 00123 was inserted first.
    void exportsOneWorkbookPerClass()
    {
        exporteleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(
            r = exporteleve::exporter({QStringLiteral("6EA"), QStringLiteral("6EB")}, dir->path(), {}));
        QCOMPARE(r.ecrits.size(), 2);
        const auto wb = TWorkbookReader::open(dir->filePath(QStringLiteral("6EA.xlsx")));
        QCOMPARE(wb->sheetCount(), 1);
        QCOMPARE(wb->sheetName(1), QStringLiteral("6EA"));
        // No header row; by name; every state; O/N flags; the date as dd/mm/yyyy text.
        QCOMPARE(row(*wb, 1), (QStringList{"A_2", "Abena", "", "F", "", "Douala", "N", "O", "699000000", "Yaoundé",
                                           "Père", "Mère", "Tuteur", "Camerounaise"}));
        QCOMPARE(row(*wb, 2), (QStringList{"00123", "Ngono", "Marie", "F", "17/05/2012", "Douala", "O", "N", "699000000",
                                           "Yaoundé", "Père", "Mère", "Tuteur", "Camerounaise"}));
        // An empty third row shows there is neither a header row nor a trailing total: the two
        // students fill rows 1 and 2 exactly.
        QCOMPARE(wb->cellText(3, 1), QString());
        const auto b = TWorkbookReader::open(dir->filePath(QStringLiteral("6EB.xlsx")));
        QCOMPARE(b->cellText(1, 1), QStringLiteral("B3"));
        // The summary text starts with the number of workbooks written, followed by a space.
        QCOMPARE(exporteleve::texteResultat(r, dir->path()).left(2), QStringLiteral("2 "));
        // Copies for a reviewer.
        QFile::remove(testOutputDir(QStringLiteral("students")) + QStringLiteral("/liste_sauvegarde_6EA.xlsx"));
        QFile::copy(dir->filePath(QStringLiteral("6EA.xlsx")),
                    testOutputDir(QStringLiteral("students")) + QStringLiteral("/liste_sauvegarde_6EA.xlsx"));
    }

    // Each row pairs a class code with the file base name expected for it. The cases cover
    // slashes, a parent reference, a dots-only name, a backslash with a drive colon, a device name
    // and a blank code, which falls back to "classe".
    void fileNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "6EA" << "6EA";
        QTest::newRow("slash") << "6/A" << "6_A";
        QTest::newRow("parent") << "../x" << "_._x";
        QTest::newRow("dots only") << ".." << "_";
        QTest::newRow("backslash and colon") << "C:\\A" << "C__A";
        QTest::newRow("device name") << "con" << "_con";
        QTest::newRow("empty") << "  " << "classe";
    }
    void fileNamesStayInTheFolder()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        // Only the name is checked here; the next test checks where the file actually lands.
        QCOMPARE(exporteleve::nomDeFichier(code), name);
    }

    // A class whose code climbs out of the folder must still be written inside it, under a
    // sanitised name.
    void codeWithSeparatorsIsWrittenInsideTheFolder()
    {
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('../6/B', 'Classe piège', '6E', 1)"));
        insertEleve(*db, QStringLiteral("P1"), QStringLiteral("Piège"), QStringLiteral("Jean"), QStringLiteral("../6/B"));
        // A subfolder is used so that a file escaping one level up would show up in the parent,
        // which must stay free of files.
        QDir(dir->path()).mkdir(QStringLiteral("sous"));
        const QString folder = dir->filePath(QStringLiteral("sous"));
        exporteleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = exporteleve::exporter({QStringLiteral("../6/B")}, folder, {}));
        QCOMPARE(r.ecrits.size(), 1);
        // The written path's directory must equal the chosen folder itself.
        QCOMPARE(QFileInfo(r.ecrits.first()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("_._6_B.xlsx")});
        // entryList with QDir::Files leaves out the "sous" directory, so an empty list means no
        // workbook escaped into the parent folder.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
        QCOMPARE(TWorkbookReader::open(r.ecrits.first())->cellText(1, 1), QStringLiteral("P1"));
    }

    // Placing a file named like the export forces the overwrite question.
    void existingFileIsReplacedOnlyWhenTheUserSaysSo()
    {
        const QString path = dir->filePath(QStringLiteral("6EA.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
        f.close();
        // Answering no must leave the file untouched and report it in r.laisses rather than
        // r.ecrits.
        services.prompts.answers = {false};
        exporteleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = exporteleve::exporter({QStringLiteral("6EA")}, dir->path(), {}));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question).size(), 1);
        QCOMPARE(r.laisses.size(), 1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
        f.close();
        // Answering yes replaces the bytes with a real workbook, which the reader can then open;
        // its first row is A_2.
        services.prompts.answers = {true};
        QVERIFY_THROWS_NO_EXCEPTION(r = exporteleve::exporter({QStringLiteral("6EA")}, dir->path(), {}));
        QCOMPARE(r.ecrits.size(), 1);
        QCOMPARE(TWorkbookReader::open(path)->cellText(1, 1), QStringLiteral("A_2"));
    }

    // Search texts and filters reach the server bound, wildcards matching themselves.
    void filtersAndSearchesAreBound_data()
    {
        // position picks contains, starts-with or ends-with, and champ picks full names or
        // matricule. mats lists the matricules expected in the order they are written.
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("champ");
        QTest::addColumn<QStringList>("mats");
        QTest::newRow("contains name") << "GON" << int(exporteleve::Contient) << int(exporteleve::NomsPrenoms)
                                       << QStringList{"00123"};
        QTest::newRow("starts with full name") << "ngono mar" << int(exporteleve::CommencePar)
                                               << int(exporteleve::NomsPrenoms) << QStringList{"00123"};
        QTest::newRow("ends with") << "ena" << int(exporteleve::SeTerminePar) << int(exporteleve::NomsPrenoms)
                                   << QStringList{"A_2"};
        // AX2, added in the test, would match "A_" if the underscore acted as a single-character
        // wildcard; only A_2 must come back.
        QTest::newRow("underscore is no wildcard") << "A_" << int(exporteleve::CommencePar) << int(exporteleve::Matricule)
                                                   << QStringList{"A_2"};
        // No matricule contains a percent sign, so a literal match returns nothing where a
        // wildcard would return every row.
        QTest::newRow("percent matches itself") << "%" << int(exporteleve::Contient) << int(exporteleve::Matricule)
                                                << QStringList{};
        // The quote-laden text is treated as plain search text; it matches no name, so no rows are
        // written.
        QTest::newRow("quote") << "' OR '1'='1" << int(exporteleve::Contient) << int(exporteleve::NomsPrenoms)
                               << QStringList{};
    }
    void filtersAndSearchesAreBound()
    {
        QFETCH(QString, texte);
        QFETCH(int, position);
        QFETCH(int, champ);
        QFETCH(QStringList, mats);
        // Extra 6EA student used by the wildcard cases above.
        insertEleve(*db, QStringLiteral("AX2"), QStringLiteral("Xavier"), QStringLiteral("Luc"), QStringLiteral("6EA"));
        TWorkbookWriter book;
        exporteleve::Filtre f{texte, position, champ};
        // Fills the workbook for 6EA alone, with the filter applied, without going through the
        // folder and overwrite flow of exporter.
        QVERIFY_THROWS_NO_EXCEPTION(exporteleve::remplirClasseur(book, QStringLiteral("6EA"), f));
        const QString path = book.save(dir->filePath(QStringLiteral("f.xlsx")));
        const auto wb = TWorkbookReader::open(path);
        QStringList got;
        // Reading stops at the first empty cell in column A, which works because rows start at 1
        // with no header and have no gaps.
        for (int r = 1; !wb->cellText(r, 1).isEmpty(); ++r)
            got << wb->cellText(r, 1);
        QCOMPARE(got, mats);
    }

    void classSearch()
    {
        // The code 6_X contains an underscore, for testing that the class search matches it
        // literally.
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('6_X', '6ème_X', '6E', 1)"));
        const auto codes = [](const QList<exporteleve::Classe> &l) {
            QStringList out;
            for (const auto &c : l)
                out << c.code;
            return out;
        };
        // "6e" matches 6EA and 6EB regardless of case, but not 6_X.
        QCOMPARE(codes(exporteleve::chercherClasses(exporteleve::CritereCode, QStringLiteral("6e"))),
                 (QStringList{"6EA", "6EB"}));
        // "6_" matches only 6_X, so the underscore is not a wildcard here either.
        QCOMPARE(codes(exporteleve::chercherClasses(exporteleve::CritereCode, QStringLiteral("6_"))), QStringList{"6_X"});
        QCOMPARE(codes(exporteleve::chercherClasses(exporteleve::CritereLibelle, QStringLiteral("5ème"))),
                 QStringList{"5EA"});
        QCOMPARE(codes(exporteleve::chercherClasses(exporteleve::CritereNiveau, QStringLiteral("1T"))), QStringList{"1TA"});
        // An empty criterion lists every class: the four visible in the screen's grid plus 6_X,
        // giving 5.
        QCOMPARE(exporteleve::chercherClasses(exporteleve::CritereLibelle, QString()).size(), 5);
    }

    void screenExportsTheSelectedClasses()
    {
        TExportEleve screen;
        auto *grid = testsupport::child<QTableWidget>(&screen, QStringLiteral("DBGridClasses"));
        QVERIFY(grid);
        // Four classes are listed when the screen opens.
        QCOMPARE(grid->rowCount(), 4);
        auto *recherche = testsupport::child<QLineEdit>(&screen, QStringLiteral("EditRecherche"));
        // Setting the text filters the grid at once; "zzz" leaves zero rows.
        recherche->setText(QStringLiteral("zzz"));
        QCOMPARE(grid->rowCount(), 0);
        // With nothing selected and no rows, exporting only shows the selection message.
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnExporter")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Vous devez selectionner au moins une classe."));
        recherche->setText(QStringLiteral("6"));
        // "6" keeps 6EA and 6EB.
        QCOMPARE(grid->rowCount(), 2);
        grid->selectAll();
        screen.grab().save(testOutputDir(QStringLiteral("students")) + QStringLiteral("/liste_sauvegarde.png"));
        // The queued answer is taken as the chosen destination folder.
        services.prompts.answers = {dir->path()};
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnExporter")), Qt::LeftButton);
        QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("6EA.xlsx"))));
        QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("6EB.xlsx"))));
        // A finished export plays the success sound last.
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
    }

    // Columns E, G and H: the birth date's text and O/N for the chosen
    // classes; for the current class alone the stored values, a real date and
    // the flags 1/0 as numbers.
    void valuesOfColumnsEGH_data()
    {
        // stockees chooses Valeurs::Stockees over Valeurs::Texte. Each expected list is value,
        // cell type and number format, as reported by cellFacts.
        QTest::addColumn<bool>("stockees");
        QTest::addColumn<QStringList>("e2");
        QTest::addColumn<QStringList>("g2");
        QTest::addColumn<QStringList>("h1");
        QTest::newRow("chosen classes") << false << QStringList{"17/05/2012", "str", "@"} << QStringList{"O", "str", "@"}
                                        << QStringList{"O", "str", "@"};
        QTest::newRow("current class alone")
            << true << QStringList{"2012-05-17 00:00:00", "datetime", "dd/mm/yyyy"} << QStringList{"1", "int", "General"}
            << QStringList{"1", "int", "General"};
    }
    void valuesOfColumnsEGH()
    {
        QFETCH(bool, stockees);
        QFETCH(QStringList, e2);
        QFETCH(QStringList, g2);
        QFETCH(QStringList, h1);
        exporteleve::Resultat r;
        // The fourth argument chooses how columns E, G and H are written.
        QVERIFY_THROWS_NO_EXCEPTION(r = exporteleve::exporter({QStringLiteral("6EA")}, dir->path(), {},
                                                              stockees ? exporteleve::Valeurs::Stockees
                                                                       : exporteleve::Valeurs::Texte));
        QCOMPARE(r.ecrits.size(), 1);
        const QMap<QString, QStringList> facts = cellFacts(r.ecrits.first());
        // Guards against a script failure, which would otherwise surface as confusing mismatches
        // against empty lists.
        QVERIFY(!facts.isEmpty());
        QCOMPARE(facts.value(QStringLiteral("E2")), e2);
        QCOMPARE(facts.value(QStringLiteral("G2")), g2);
        QCOMPARE(facts.value(QStringLiteral("H1")), h1);
        // No date: the cell stays empty; a flag at 0.
        QCOMPARE(facts.value(QStringLiteral("E1")).value(0), QString());
        QCOMPARE(facts.value(QStringLiteral("H2")).value(0), stockees ? QStringLiteral("0") : QStringLiteral("N"));
        // The other columns stay text.
        QCOMPARE(facts.value(QStringLiteral("A2")), (QStringList{"00123", "str", "@"}));
        QCOMPARE(facts.value(QStringLiteral("I2")), (QStringList{"699000000", "str", "@"}));
    }

    // With no class selected in the grid the current one is saved with its
    // stored values; the level chooser lists level codes.
    void screenWithoutSelectionSavesTheCurrentClass()
    {
        // Without a selection the screen falls back to the current row, and the workbook then
        // carries the stored values.
        TExportEleve screen;
        auto *grid = testsupport::child<QTableWidget>(&screen, QStringLiteral("DBGridClasses"));
        QVERIFY(grid);
        auto *critere = testsupport::child<QComboBox>(&screen, QStringLiteral("ComboBoxCritere"));
        // The enum value is used directly as a combo index.
        critere->setCurrentIndex(exporteleve::CritereNiveau);
        auto *niveau = testsupport::child<QComboBox>(&screen, QStringLiteral("ComboBoxNiveau"));
        QStringList niveaux;
        for (int i = 0; i < niveau->count(); ++i)
            niveaux << niveau->itemText(i);
        // Sorted because the combo's order is not under test. Three levels come from four classes,
        // since 6EA and 6EB share 6E.
        niveaux.sort();
        QCOMPARE(niveaux, (QStringList{"1T", "5E", "6E"}));
        niveau->setCurrentIndex(niveau->findText(QStringLiteral("6E")));
        QCOMPARE(grid->rowCount(), 2);
        const int row6EA = testsupport::rowWith(grid, 0, QStringLiteral("6EA"));
        QVERIFY(row6EA >= 0);
        // Moving the current cell and then clearing the selection leaves a current class without a
        // selected one.
        grid->setCurrentCell(row6EA, 0);
        grid->clearSelection();
        QCOMPARE(screen.classesChoisies(), QStringList{QStringLiteral("6EA")});
        services.prompts.answers = {dir->path()};
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnExporter")), Qt::LeftButton);
        // No prompt went unanswered: the single queued answer was used for the folder, and no
        // overwrite question was asked because the folder held no workbook yet.
        QCOMPARE(services.prompts.unplanned, 0);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("6EA.xlsx")});
        const QMap<QString, QStringList> facts = cellFacts(dir->filePath(QStringLiteral("6EA.xlsx")));
        QCOMPARE(facts.value(QStringLiteral("G2")), (QStringList{"1", "int", "General"}));
        QCOMPARE(facts.value(QStringLiteral("E2")).value(1), QStringLiteral("datetime"));

        // A class selected: the readable values.
        grid->selectRow(row6EA);
        // This time 6EA.xlsx already exists, so a second answer, true, confirms the overwrite.
        services.prompts.answers = {dir->path(), true};
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnExporter")), Qt::LeftButton);
        QCOMPARE(services.prompts.unplanned, 0);
        QCOMPARE(cellFacts(dir->filePath(QStringLiteral("6EA.xlsx"))).value(QStringLiteral("G2")),
                 (QStringList{"O", "str", "@"}));
    }
};

TUITIONIX_TEST_MAIN(TestExportEleve)
} // namespace tst_exporteleve

#include "tst_exporteleve.moc"
