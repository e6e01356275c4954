/*
 * Exercises the workbook reader, the workbook writer and the dataset export built on them. Python
 * scripts generate the fixture workbooks once per run into a temporary directory shared by all
 * tests. Written workbooks are checked twice: read back through TWorkbookReader, and inspected by
 * a script whose fact lines cellFacts picks apart. Unreadable or oversized files must raise
 * TAppException with a French message naming the file. Saving must replace an old file by moving a
 * new one into place and leave the C locale as it was. The export asks for a folder through the
 * prompt service, which the tests feed with queued answers.
 */
#include "TestSupport.h"
#include "core/AppException.h"
#include "reports/ExcelExportUi.h"
#include "reports/Report.h"
#include "reports/WorkbookReader.h"
#include "reports/WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

#include <sys/inotify.h>
#include <unistd.h>
#include "TestMain.h"

namespace tst_workbook {

// Workbooks: reading files made by other tools, writing and reading back,
// refusing unreadable files, and the generic dataset export.
class TestWorkbook : public QObject {
    Q_OBJECT
    TestServices services;
    // Holds the generated fixtures for the whole run; tests that make broken files write them here
    // too, next to the fixtures they truncate.
    QTemporaryDir fixtures;

    // Path of a generator or checker script inside the source tree, not inside the temporary
    // fixture directory.
    static QString fixtureScript(const QString &name)
    {
        return sourceDir() + QStringLiteral("/tests/reports/fixtures/") + name;
    }

    // Runs one of the generator scripts with Debian's python.
    static QString runPython(const QString &script, const QStringList &args)
    {
        // A script that fails to finish within 60 seconds, crashes or exits non-zero aborts the
        // whole run through qFatal, with its standard error in the message, rather than failing
        // one test.
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{fixtureScript(script)} + args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            qFatal("%s failed: %s", qPrintable(script), p.readAllStandardError().constData());
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // What openpyxl sees in a workbook: "cell<TAB>ref<TAB>value<TAB>type<TAB>format<TAB>font<TAB>bold<TAB>size<TAB>align".
    static QStringList inspect(const QString &path) { return runPython(QStringLiteral("inspect_xlsx.py"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    // Returns the fields after "cell" and the reference on the first matching line: index 0 is the
    // value, 1 the type, 2 the number format, 3 the font, 4 bold, 5 the size and 6 the alignment.
    // An unreported cell gives an empty list, so value() then yields empty strings and the
    // comparison fails instead of crashing.
    static QStringList cellFacts(const QStringList &facts, const QString &ref)
    {
        for (const QString &f : facts) {
            const QStringList parts = f.split(QLatin1Char('\t'));
            if (parts.size() > 2 && parts.at(0) == QLatin1String("cell") && parts.at(1) == ref)
                return parts.mid(2);
        }
        return {};
    }

    // Path inside the fixture directory, whether or not that file exists yet.
    QString fixture(const QString &name) const { return fixtures.filePath(name); }

private slots:
    // Fails early if the temporary directory could not be made, then generates the .xlsx and .xls
    // fixtures once for all tests.
    void initTestCase()
    {
        QVERIFY(fixtures.isValid());
        runPython(QStringLiteral("make_xlsx.py"), {fixtures.path()});
        runPython(QStringLiteral("make_xls.py"), {fixtures.path()});
    }
    void init() { services.reset(); }

    // Cells are given as sheet, row and column, each counted from 1. Leading zeros survive in text
    // cells, dates come back as day/month/year with the time appended when present, and whole
    // numbers print without a decimal part. Booleans read as "1", and cells beyond the data read
    // as empty strings rather than raising.
    void readsFilesOfOtherTools_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        // .xlsx with shared strings, numbers and dates.
        QTest::newRow("xlsx heading") << "eleves.xlsx" << 1 << 1 << 1 << "Matricule";
        QTest::newRow("xlsx leading zeros") << "eleves.xlsx" << 1 << 2 << 1 << "00123";
        QTest::newRow("xlsx accents") << "eleves.xlsx" << 1 << 2 << 2 << "Éloïse Ngo Bâ";
        QTest::newRow("xlsx ligature") << "eleves.xlsx" << 1 << 3 << 2 << "Zoë Œuvre";
        QTest::newRow("xlsx date") << "eleves.xlsx" << 1 << 2 << 3 << "07/05/2010";
        QTest::newRow("xlsx date and time") << "eleves.xlsx" << 1 << 3 << 3 << "31/12/2011 08:30";
        QTest::newRow("xlsx whole number") << "eleves.xlsx" << 1 << 2 << 4 << "150000";
        QTest::newRow("xlsx decimal") << "eleves.xlsx" << 1 << 3 << 4 << "12.5";
        QTest::newRow("xlsx phone number") << "eleves.xlsx" << 1 << 3 << 5 << "699123456";
        QTest::newRow("xlsx spaces kept for the caller") << "eleves.xlsx" << 1 << 5 << 2 << "  espaces  ";
        QTest::newRow("xlsx empty cell") << "eleves.xlsx" << 1 << 4 << 1 << "";
        QTest::newRow("xlsx outside the data") << "eleves.xlsx" << 1 << 500 << 40 << "";
        QTest::newRow("xlsx second sheet") << "eleves.xlsx" << 2 << 1 << 1 << "x";
        // Inline strings, rich runs, formula results, booleans.
        QTest::newRow("inline string") << "inline.xlsx" << 1 << 1 << 1 << "Élève en ligne";
        QTest::newRow("inline rich runs") << "inline.xlsx" << 1 << 1 << 2 << "Jean Dupont";
        QTest::newRow("formula text") << "inline.xlsx" << 1 << 2 << 1 << "CALCULÉ";
        QTest::newRow("boolean") << "inline.xlsx" << 1 << 2 << 2 << "1";
        QTest::newRow("number loses its zeros") << "inline.xlsx" << 1 << 2 << 3 << "12";
        // Cells that carry no reference are expected to be placed one after another from the first
        // column of their row.
        QTest::newRow("cells without reference") << "inline.xlsx" << 1 << 4 << 1 << "007";
        QTest::newRow("cells without reference, next") << "inline.xlsx" << 1 << 4 << 2 << "sans référence";
        QTest::newRow("far column") << "inline.xlsx" << 1 << 30 << 28 << "loin";
        // Excel 97-2003.
        QTest::newRow("xls leading zeros") << "classe.xls" << 1 << 1 << 1 << "00123";
        QTest::newRow("xls accents") << "classe.xls" << 1 << 1 << 2 << "Émile Ébodé";
        QTest::newRow("xls date") << "classe.xls" << 1 << 1 << 3 << "07/05/2010";
        QTest::newRow("xls whole number") << "classe.xls" << 1 << 1 << 4 << "150000";
        QTest::newRow("xls decimal") << "classe.xls" << 1 << 2 << 4 << "12.5";
        QTest::newRow("xls lower cell") << "classe.xls" << 1 << 5 << 3 << "fin";
        QTest::newRow("xls empty") << "classe.xls" << 1 << 3 << 1 << "";
        QTest::newRow("xls second sheet") << "classe.xls" << 2 << 1 << 1 << "y";
    }
    void readsFilesOfOtherTools()
    {
        QFETCH(QString, file);
        QFETCH(int, sheet);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        const auto book = TWorkbookReader::open(fixture(file));
        QCOMPARE(book->cellText(row, column, sheet), text);
    }

    // sheetName is 1-based like cellText, so names.at(i) is compared with sheet i + 1, and the
    // count must match the list exactly.
    void sheetsAreCounted_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("xlsx") << "eleves.xlsx" << QStringList{QStringLiteral("6eA"), QStringLiteral("Autre feuille")};
        QTest::newRow("inline") << "inline.xlsx" << QStringList{QStringLiteral("Liste")};
        QTest::newRow("xls") << "classe.xls" << QStringList{QStringLiteral("Classe"), QStringLiteral("Deux")};
    }
    void sheetsAreCounted()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        const auto book = TWorkbookReader::open(fixture(file));
        QCOMPARE(book->sheetCount(), int(names.size()));
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(book->sheetName(i + 1), names.at(i));
    }

    // Each message is a fragment that must appear in the exception text, which must also name the
    // file. The two size refusals quote their limits, 64 MB for an inflated part and 100000 rows
    // for a sheet.
    void unreadableFilesAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // written first unless empty and the file is a fixture
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "absent.xlsx" << QByteArray() << "est introuvable ou ne peut pas être ouvert.";
        QTest::newRow("empty file") << "vide.xlsx" << QByteArray("") << "n'est pas un classeur Excel lisible.";
        QTest::newRow("text named xlsx") << "texte.xlsx" << QByteArray("Matricule;Nom\n001;Abena\n") << "n'est pas un classeur Excel lisible.";
        QTest::newRow("zip without workbook") << "not-a-workbook.xlsx" << QByteArray() << "Partie manquante : xl/workbook.xml";
        QTest::newRow("truncated xlsx") << "tronque.xlsx" << QByteArray("truncate:eleves.xlsx") << "n'est pas un classeur Excel lisible.";
        QTest::newRow("broken xls") << "casse.xls" << QByteArray("truncate:classe.xls") << "n'est pas un classeur Excel lisible.";
        QTest::newRow("part inflating past the limit") << "bombe.xlsx" << QByteArray() << "est trop volumineux pour être lu.\r\nLa partie xl/worksheets/sheet1.xml dépasse 64 Mo une fois décompressée.";
        QTest::newRow("too many rows") << "lignes.xlsx" << QByteArray() << "est trop volumineux pour être lu.\r\nUne feuille ne peut pas avoir plus de 100000 lignes.";
    }
    void unreadableFilesAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = fixture(file);
        // A "truncate:" content names a generated fixture whose first half is copied under the new
        // name, cutting the file mid-stream; mid(9) skips the nine-character prefix.
        if (content.startsWith("truncate:")) {
            QFile src(fixture(QString::fromLatin1(content.mid(9))));
            QVERIFY(src.open(QIODevice::ReadOnly));
            const QByteArray all = src.readAll();
            QFile dst(path);
            QVERIFY(dst.open(QIODevice::WriteOnly));
            dst.write(all.left(all.size() / 2));
        } else if (!content.isNull() || file.startsWith(QLatin1String("vide"))) {
            QFile dst(path);
            QVERIFY(dst.open(QIODevice::WriteOnly));
            dst.write(content);
        }
        // open must throw; reaching QFAIL means a broken file was accepted.
        try {
            const auto book = TWorkbookReader::open(path);
            QFAIL("an unreadable workbook was opened");
        } catch (const TAppException &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
        }
    }

    // Sheets are numbered from 1 and this workbook has two, so 0 and 3 must both be refused when a
    // cell is read, although opening the file succeeds.
    void missingSheetIsRefused()
    {
        const auto book = TWorkbookReader::open(fixture(QStringLiteral("eleves.xlsx")));
        for (int sheet : {0, 3}) {
            try {
                book->cellText(1, 1, sheet);
                QFAIL("a missing sheet was read");
            } catch (const TAppException &e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("La feuille n° %1 n'existe pas").arg(sheet)), qPrintable(e.message()));
            }
        }
    }

    // Writes one sheet with a text block, mixed value types, a merge, a font, a picture and page
    // settings, then checks the result both through the reader and through the inspection script.
    void writeThenReadBack()
    {
        const QString path = testOutputDir(QStringLiteral("reports")) + QStringLiteral("/aller-retour.xlsx");
        QFile::remove(path);
        TWorkbookWriter book;
        TWorksheetWriter &s = book.sheet();
        // Each of / : [ ] in the name becomes an underscore, so this name reads back as "6e A_B_
        // _liste_".
        s.setName(QStringLiteral("6e A/B: [liste]"));
        // Cells of A1:B300 get the text format, so values written inside that block are stored as
        // text, numbers included.
        s.setTextFormat(QStringLiteral("A1:B300"));
        s.write(1, 1, QStringLiteral("LISTE DES ÉLÈVES"));
        s.merge(QStringLiteral("A1:D1"));
        s.setFont(QStringLiteral("A1"), QStringLiteral("Arial"), 14, true);
        s.setAlignment(QStringLiteral("A1"), Qt::AlignHCenter);
        s.write(3, 1, QStringLiteral("000789"));
        s.write(3, 2, 4567);          // a number in a text block stays text
        s.write(3, 3, 150000.5);      // a number outside it stays a number
        s.write(3, 4, QDate(2010, 5, 7));
        // Row 250 is still inside the text block, in column B, far below the other written rows.
        s.write(250, 2, QStringLiteral("Ngo Bâ Ève"));
        s.write(4, 1, QVariant());    // nulls leave the cell empty
        s.setBorders(QStringLiteral("A3:D3"));
        s.setColumnWidth(1, 1, 14);
        s.setRowHeight(1, 24);
        s.setLandscape(true);
        s.setPaperA4();
        s.setMarginsInches(0.3, 0.3, 0.5, 0.5);
        s.setFitToPages(1, 0);
        QImage logo(40, 30, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        s.insertPicture(1, 6, logo, QSize(80, 60));
        book.save(path);

        const auto back = TWorkbookReader::open(path);
        QCOMPARE(back->sheetCount(), 1);
        QCOMPARE(back->sheetName(1), QStringLiteral("6e A_B_ _liste_"));
        QCOMPARE(back->cellText(1, 1), QStringLiteral("LISTE DES ÉLÈVES"));
        QCOMPARE(back->cellText(3, 1), QStringLiteral("000789"));
        QCOMPARE(back->cellText(3, 2), QStringLiteral("4567"));
        QCOMPARE(back->cellText(3, 3), QStringLiteral("150000.5"));
        QCOMPARE(back->cellText(3, 4), QStringLiteral("07/05/2010"));
        QCOMPARE(back->cellText(250, 2), QStringLiteral("Ngo Bâ Ève"));
        QCOMPARE(back->cellText(4, 1), QString());

        // What another tool sees: formats, fonts, merge, picture, page set-up.
        const QStringList facts = inspect(path);
        // A3 and B3 are reported as strings with format "@", so the leading zeros and the number
        // 4567 are kept as text; C3 lies outside the block and stays a float.
        QCOMPARE(cellFacts(facts, QStringLiteral("A3")).mid(0, 3), (QStringList{QStringLiteral("000789"), QStringLiteral("str"), QStringLiteral("@")}));
        QCOMPARE(cellFacts(facts, QStringLiteral("B3")).mid(0, 3), (QStringList{QStringLiteral("4567"), QStringLiteral("str"), QStringLiteral("@")}));
        QCOMPARE(cellFacts(facts, QStringLiteral("C3")).value(1), QStringLiteral("float"));
        // Untouched cells of the text block are formatted for later typing.
        QCOMPARE(cellFacts(facts, QStringLiteral("A300")).value(2), QStringLiteral("@"));
        const QStringList a1 = cellFacts(facts, QStringLiteral("A1"));
        QCOMPARE(a1.value(3), QStringLiteral("Arial"));
        // Bold and size are printed as Python renders them, hence "True" and "14.0".
        QCOMPARE(a1.value(4), QStringLiteral("True"));
        QCOMPARE(a1.value(5), QStringLiteral("14.0"));
        QCOMPARE(a1.value(6), QStringLiteral("center"));
        QVERIFY(facts.contains(QStringLiteral("merge\tA1:D1")));
        QVERIFY(facts.contains(QStringLiteral("pictures\t1")));
        QVERIFY(facts.contains(QStringLiteral("orientation\tlandscape")));
    }

    void backupListUnderAnXlsNameReadsBack()
    {
        // One sheet named after the class, A1:T8000 as text, rows from 1.
        const QString asked = testOutputDir(QStringLiteral("reports")) + QStringLiteral("/6eA.xls");
        // The same path with an x appended is the name save is expected to choose and return.
        const QString path = asked + QLatin1Char('x');
        QFile::remove(asked);
        QFile::remove(path);
        TWorkbookWriter book;
        TWorksheetWriter &s = book.sheet();
        s.setName(QStringLiteral("6eA"));
        s.setTextFormat(QStringLiteral("A1:T8000"));
        s.write(1, 1, QStringLiteral("000123"));
        s.write(1, 5, QDate(2011, 2, 3));
        s.write(2, 9, 699000111);
        // Excel 2007 content takes the ".xlsx" name, and the user is told.
        QCOMPARE(book.save(asked), path);
        QVERIFY(!QFile::exists(asked));
        // The information text uses native separators and a CR LF line break, and it is shown
        // once.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Information),
                 QStringList{QStringLiteral("Le classeur est au format Excel 2007 et suivants : il a été enregistré sous "
                                            "le nom\r\n") +
                             QDir::toNativeSeparators(path)});
        const auto back = TWorkbookReader::open(path);
        QCOMPARE(back->sheetName(1), QStringLiteral("6eA"));
        QCOMPARE(back->cellText(1, 1), QStringLiteral("000123"));
        QCOMPARE(back->cellText(1, 5), QStringLiteral("03/02/2011"));
        QCOMPARE(back->cellText(2, 9), QStringLiteral("699000111"));
        // rowCount ends at the last written row, 2 here, not at the 8000 rows formatted as text.
        QCOMPARE(back->rowCount(), 2);
    }

    // The old file is replaced in one step, never deleted first: a failure at
    // the last moment would otherwise lose it.
    void saveReplacesTheOldFileInOneStep()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liste.xlsx"));
        TWorkbookWriter first;
        first.sheet().write(1, 1, QStringLiteral("ancien"));
        QVERIFY_THROWS_NO_EXCEPTION(first.save(path));
        // Non-blocking, so the read loop below stops once the queued events are drained instead of
        // waiting for more.
        const int fd = inotify_init1(IN_NONBLOCK);
        QVERIFY(fd >= 0);
        // A replacement by rename shows up as IN_MOVED_TO on liste.xlsx, and a delete-then-write
        // shows up as IN_DELETE.
        QVERIFY(inotify_add_watch(fd, QFile::encodeName(dir.path()).constData(), IN_DELETE | IN_MOVED_TO) >= 0);
        TWorkbookWriter second;
        second.sheet().write(1, 1, QStringLiteral("nouveau"));
        QVERIFY_THROWS_NO_EXCEPTION(second.save(path));
        QStringList events;
        // Aligned for inotify_event so that the casts below read whole headers; 4096 bytes hold
        // the events of one save.
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            for (char *p = buf; p < buf + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                // Events about other names in the directory, such as a temporary file, are
                // ignored; only the target file counts.
                if (e->len > 0 && QString::fromUtf8(e->name) == QLatin1String("liste.xlsx"))
                    events << ((e->mask & IN_DELETE) ? QStringLiteral("deleted") : QStringLiteral("replaced"));
                // Each event is a fixed header followed by len bytes of name and padding, so the
                // cursor must advance by both to reach the next header.
                p += sizeof(inotify_event) + e->len;
            }
        ::close(fd);
        // Exactly one event is expected: the file was moved into place and never deleted.
        QCOMPARE(events, QStringList{QStringLiteral("replaced")});
        QCOMPARE(TWorkbookReader::open(path)->cellText(1, 1), QStringLiteral("nouveau"));
    }

    // Users run the application under a French locale, whose decimal comma
    // the C library would put in every number of the sheets' XML.
    void writtenUnderAFrenchLocaleOpensInAStrictReader()
    {
        // The whole current locale is kept as a string, and Restore's destructor puts it back,
        // even when a QVERIFY below returns early.
        const QByteArray before = std::setlocale(LC_ALL, nullptr);
        struct Restore {
            QByteArray locale;
            ~Restore() { std::setlocale(LC_ALL, locale.constData()); }
        } restore{before};
        QVERIFY2(std::setlocale(LC_ALL, "fr_FR.UTF-8"), "The locale fr_FR.UTF-8 is missing: scripts/setup generates it.");
        // Confirms that the switch really gave the C library a comma as its decimal point, without
        // which the test would prove nothing.
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));

        const QString path = testOutputDir(QStringLiteral("reports")) + QStringLiteral("/locale-francaise.xlsx");
        QFile::remove(path);
        TWorkbookWriter book;
        TWorksheetWriter &s = book.sheet();
        s.write(1, 1, QStringLiteral("Montant"));
        // Numbers, font size, width, height and margins all carry a fraction, and each would be
        // written with a comma if the writer followed this locale.
        s.write(2, 1, 1234.5);
        s.write(3, 1, 0.25);
        s.write(4, 1, QDate(2026, 10, 1));
        s.setFont(QStringLiteral("A1"), QStringLiteral("Arial"), 10.5, true);
        s.setColumnWidth(1, 1, 14.25);
        s.setRowHeight(1, 22.5);
        s.setMarginsInches(0.7, 0.7, 0.75, 0.75);
        s.setFitToPages(1, 0);
        QVERIFY_THROWS_NO_EXCEPTION(book.save(path));
        // Whatever the workbook needed, the user's locale is left as it was.
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("fr_FR.UTF-8"));
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));

        QProcess p;
        // The checker prints a line starting with "fault\t" for each fault it finds, plus fact
        // lines. Standard output and standard error are joined, so any failure message shows both.
        p.start(QStringLiteral("/usr/bin/python3"), {fixtureScript(QStringLiteral("check_numbers_xlsx.py")), path});
        QVERIFY(p.waitForFinished(60000));
        const QString told = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(told));
        const QStringList facts = told.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList faults;
        for (const QString &f : facts)
            if (f.startsWith(QLatin1String("fault\t")))
                faults << f;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The margins fact names the sheet Feuil1, the default name of a sheet that was never
        // renamed.
        QVERIFY2(facts.contains(QStringLiteral("margins\tFeuil1\t0.7\t0.7\t0.75\t0.75")), qPrintable(told));
        QVERIFY2(facts.contains(QStringLiteral("number\tA2\t1234.5")), qPrintable(told));
        QVERIFY2(facts.contains(QStringLiteral("number\tA3\t0.25")), qPrintable(told));
        QVERIFY2(facts.contains(QStringLiteral("height\t1\t22.5")), qPrintable(told));
        QCOMPARE(TWorkbookReader::open(path)->cellText(2, 1), QStringLiteral("1234.5"));
    }

    // The added sheet clashes with the default first sheet, Feuil1. save must throw with its
    // generic error prefix and leave no file behind, not even a partial one.
    void saveRefusesBadInputWithoutLeavingAFile()
    {
        const QString path = testOutputDir(QStringLiteral("reports")) + QStringLiteral("/refus.xlsx");
        QFile::remove(path);
        TWorkbookWriter book;
        book.sheet().write(1, 1, QStringLiteral("a"));
        book.addSheet(QStringLiteral("Feuil1")); // same name twice
        try {
            book.save(path);
            QFAIL("two sheets of the same name were saved");
        } catch (const TAppException &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Une erreur est survenue :\r\n")), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(path));
        // A range with row 0 and a four-letter column must be rejected by parse with a
        // TAppException.
        QVERIFY_THROWS_EXCEPTION(TAppException, TCellRange::parse(QStringLiteral("A0:ZZZZ1")));
    }

    // show saves the workbook to a temporary file and hands its path to the opener. The hook here
    // records the path and reports success, and is cleared right after so later tests do not
    // inherit it.
    void showSavesATemporaryWorkbookAndOpensIt()
    {
        QStringList opened;
        setWorkbookOpener([&opened](const QString &p) { opened << p; return true; });
        TWorkbookWriter book;
        book.sheet().write(1, 1, QStringLiteral("visible"));
        const QString path = book.show(QStringLiteral("Liste 6e"));
        setWorkbookOpener(nullptr);
        QCOMPARE(opened, QStringList{path});
        QCOMPARE(TWorkbookReader::open(path)->cellText(1, 1), QStringLiteral("visible"));
        // The temporary file still exists after show, so the test removes it itself.
        QFile::remove(path);
    }

    // ------------------------------------------------------------ export

    static TReportData students(int count)
    {
        // Five columns. Row i has a zero-padded six-digit matricule (1 gives "000001") and a phone
        // of "699000" plus three digits (1 gives "699000001"). It also has an amount of 1000 × i
        // and a remark that is a null string on odd rows and "ok" on even ones.
        TReportData d(QStringList{QStringLiteral("matricule"), QStringLiteral("nom"), QStringLiteral("Telephone"),
                                  QStringLiteral("montant"), QStringLiteral("remarque")});
        for (int i = 1; i <= count; ++i)
            d.addRow({{QStringLiteral("matricule"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                      {QStringLiteral("nom"), QStringLiteral("Élève %1").arg(i)},
                      {QStringLiteral("Telephone"), QStringLiteral("699000%1").arg(i, 3, 10, QLatin1Char('0'))},
                      {QStringLiteral("montant"), 1000.0 * i},
                      {QStringLiteral("remarque"), i % 2 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("ok"))}});
        return d;
    }

    // Exclusions match column names whatever their case and are separated by semicolons, with
    // spaces allowed. With a title, row 1 holds it and row 4 the headings, so data start at row 5.
    // Data only starts at row 1 with no title or headings.
    void exportWritesTitleHeadingsAndTextData_data()
    {
        QTest::addColumn<bool>("dataOnly");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<int>("firstRow");
        QTest::newRow("with title") << false << "" << QStringList{"matricule", "nom", "Telephone", "montant", "remarque"} << 5;
        QTest::newRow("excluded in other case") << false << "TELEPHONE; Remarque" << QStringList{"matricule", "nom", "montant"} << 5;
        QTest::newRow("data only") << true << "telephone" << QStringList{"matricule", "nom", "montant", "remarque"} << 1;
    }
    void exportWritesTitleHeadingsAndTextData()
    {
        QFETCH(bool, dataOnly);
        QFETCH(QString, excluded);
        QFETCH(QStringList, headings);
        QFETCH(int, firstRow);
        QTemporaryDir dir;
        // The queued answer is taken as the folder chosen by the user; the sheet and file are
        // named after the data tag.
        services.prompts.answers << dir.path();
        const QString name = QStringLiteral("Export %1").arg(QTest::currentDataTag());
        const QString path = exportDataSetToExcel(students(240), name, QStringLiteral("LISTE DES ÉLÈVES"), dataOnly, excluded);
        QCOMPARE(path, QDir::toNativeSeparators(dir.filePath(name + QStringLiteral(".xlsx"))));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Information),
                 QStringList{QStringLiteral("Vos données ont été exportées vers le fichier Excel ayant pour nom \r\n") + path});
        // A copy is kept in the output folder because the original goes away with the temporary
        // directory.
        QFile::copy(path, testOutputDir(QStringLiteral("reports")) + QLatin1Char('/') + QFileInfo(path).fileName());

        const auto back = TWorkbookReader::open(path);
        QCOMPARE(back->sheetName(1), name);
        QCOMPARE(back->cellText(1, 1), dataOnly ? QStringLiteral("000001") : QStringLiteral("LISTE DES ÉLÈVES"));
        if (!dataOnly)
            for (int c = 0; c < headings.size(); ++c)
                QCOMPARE(back->cellText(4, c + 1), headings.at(c));
        QCOMPARE(back->columnCount(), int(headings.size()));
        // 240 students fill rows firstRow to firstRow + 239, so 5 to 244 with a title and 1 to 240
        // for data only; columnCount counts only the columns left after exclusions.
        QCOMPARE(back->rowCount(), firstRow + 239);
        const int montant = int(headings.indexOf(QStringLiteral("montant"))) + 1;
        QCOMPARE(back->cellText(firstRow, montant), QStringLiteral("1000"));
        QCOMPARE(back->cellText(firstRow + 239, 1), QStringLiteral("000240"));
        const int remarque = int(headings.indexOf(QStringLiteral("remarque"))) + 1;
        if (remarque > 0) {
            // The first data row is student 1, whose remark is null and so leaves the cell empty;
            // student 2 has "ok".
            QCOMPARE(back->cellText(firstRow, remarque), QString()); // null: empty cell
            QCOMPARE(back->cellText(firstRow + 1, remarque), QStringLiteral("ok"));
        }

        // Every written cell is text, also far beyond A1:C200.
        const QStringList facts = inspect(path);
        // The last cell of the last column, such as E244 for five columns with a title, must carry
        // the text format. The amount 240 × 1000 must be stored as the string "240000", not as a
        // number.
        const QString lastRef = workbookColumnLetters(int(headings.size())) + QString::number(firstRow + 239);
        QCOMPARE(cellFacts(facts, lastRef).value(2), QStringLiteral("@"));
        QCOMPARE(cellFacts(facts, workbookColumnLetters(montant) + QString::number(firstRow + 239)).mid(0, 3),
                 (QStringList{QStringLiteral("240000"), QStringLiteral("str"), QStringLiteral("@")}));
        if (!dataOnly) {
            const QStringList a1 = cellFacts(facts, QStringLiteral("A1"));
            QCOMPARE(a1.value(3), QStringLiteral("Arial"));
            QCOMPARE(a1.value(4), QStringLiteral("True"));
            // The title uses Arial 12, bold and centred, as the inspection reports.
            QCOMPARE(a1.value(5), QStringLiteral("12.0"));
            QCOMPARE(a1.value(6), QStringLiteral("center"));
        }
    }

    void exportRefusals()
    {
        QTemporaryDir dir;
        // Cancelled folder.
        services.prompts.answers << QString();
        try {
            exportDataSetToExcel(students(2), QStringLiteral("liste"), QStringLiteral("T"), false, {});
            QFAIL("exported without a folder");
        } catch (const TAppException &e) {
            // An empty answer stands for a cancelled folder choice, and the export must stop
            // before writing anything.
            QCOMPARE(e.message(), QStringLiteral("Impossible d'ouvrir le repertoire"));
        }
        // First export, then the same name again: refused, file untouched.
        services.prompts.answers << dir.path();
        const QString path = exportDataSetToExcel(students(3), QStringLiteral("liste"), QStringLiteral("T"), false, {});
        // Keeps the bytes of the first export, to prove later that the refused second export left
        // the file unchanged.
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // Clears the prompts recorded by the first export, so the check below sees only the
        // refused attempt, which must show no information message.
        services.reset();
        services.prompts.answers << dir.path();
        try {
            exportDataSetToExcel(students(9), QStringLiteral("liste"), QStringLiteral("T"), false, {});
            QFAIL("an existing workbook was overwritten");
        } catch (const TAppException &e) {
            QCOMPARE(e.message(), QStringLiteral("Le fichier destination :") + path + QStringLiteral("Existe déjà."));
        }
        QVERIFY(services.prompts.texts(TPromptService::Kind::Information).isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Same bytes as before the refused export: the existing workbook was neither rewritten nor
        // truncated.
        QCOMPARE(f.readAll(), before);
    }
};

TUITIONIX_TEST_MAIN(TestWorkbook)
} // namespace tst_workbook

#include "tst_workbook.moc"
