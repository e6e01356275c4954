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
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<QTemporaryDir> dir;

    static QStringList row(const TWorkbookReader &wb, int r)
    {
        QStringList out;
        for (int c = 1; c <= 14; ++c)
            out << wb.cellText(r, c);
        return out;
    }

private slots:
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
        db->exec(QStringLiteral("UPDATE eleve SET redoublant = '1', dnais = NULL WHERE mat = 'A_2'"));
        insertEleve(*db, QStringLiteral("B3"), QStringLiteral("Zoa"), QStringLiteral("Paul"), QStringLiteral("6EB"));
    }
    void cleanup()
    {
        db.reset();
        dir.reset();
    }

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
        QCOMPARE(wb->cellText(3, 1), QString());
        const auto b = TWorkbookReader::open(dir->filePath(QStringLiteral("6EB.xlsx")));
        QCOMPARE(b->cellText(1, 1), QStringLiteral("B3"));
        QCOMPARE(exporteleve::texteResultat(r, dir->path()).left(2), QStringLiteral("2 "));
        // Copies for a reviewer.
        QFile::remove(testOutputDir(QStringLiteral("students")) + QStringLiteral("/liste_sauvegarde_6EA.xlsx"));
        QFile::copy(dir->filePath(QStringLiteral("6EA.xlsx")),
                    testOutputDir(QStringLiteral("students")) + QStringLiteral("/liste_sauvegarde_6EA.xlsx"));
    }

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
        QCOMPARE(exporteleve::nomDeFichier(code), name);
    }

    void codeWithSeparatorsIsWrittenInsideTheFolder()
    {
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('../6/B', 'Classe piège', '6E', 1)"));
        insertEleve(*db, QStringLiteral("P1"), QStringLiteral("Piège"), QStringLiteral("Jean"), QStringLiteral("../6/B"));
        QDir(dir->path()).mkdir(QStringLiteral("sous"));
        const QString folder = dir->filePath(QStringLiteral("sous"));
        exporteleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = exporteleve::exporter({QStringLiteral("../6/B")}, folder, {}));
        QCOMPARE(r.ecrits.size(), 1);
        QCOMPARE(QFileInfo(r.ecrits.first()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("_._6_B.xlsx")});
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
        QCOMPARE(TWorkbookReader::open(r.ecrits.first())->cellText(1, 1), QStringLiteral("P1"));
    }

    void existingFileIsReplacedOnlyWhenTheUserSaysSo()
    {
        const QString path = dir->filePath(QStringLiteral("6EA.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
        f.close();
        services.prompts.answers = {false};
        exporteleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = exporteleve::exporter({QStringLiteral("6EA")}, dir->path(), {}));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question).size(), 1);
        QCOMPARE(r.laisses.size(), 1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
        f.close();
        services.prompts.answers = {true};
        QVERIFY_THROWS_NO_EXCEPTION(r = exporteleve::exporter({QStringLiteral("6EA")}, dir->path(), {}));
        QCOMPARE(r.ecrits.size(), 1);
        QCOMPARE(TWorkbookReader::open(path)->cellText(1, 1), QStringLiteral("A_2"));
    }

    // Search texts and filters reach the server bound, wildcards matching themselves.
    void filtersAndSearchesAreBound_data()
    {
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
        QTest::newRow("underscore is no wildcard") << "A_" << int(exporteleve::CommencePar) << int(exporteleve::Matricule)
                                                   << QStringList{"A_2"};
        QTest::newRow("percent matches itself") << "%" << int(exporteleve::Contient) << int(exporteleve::Matricule)
                                                << QStringList{};
        QTest::newRow("quote") << "' OR '1'='1" << int(exporteleve::Contient) << int(exporteleve::NomsPrenoms)
                               << QStringList{};
    }
    void filtersAndSearchesAreBound()
    {
        QFETCH(QString, texte);
        QFETCH(int, position);
        QFETCH(int, champ);
        QFETCH(QStringList, mats);
        insertEleve(*db, QStringLiteral("AX2"), QStringLiteral("Xavier"), QStringLiteral("Luc"), QStringLiteral("6EA"));
        TWorkbookWriter book;
        exporteleve::Filtre f{texte, position, champ};
        QVERIFY_THROWS_NO_EXCEPTION(exporteleve::remplirClasseur(book, QStringLiteral("6EA"), f));
        const QString path = book.save(dir->filePath(QStringLiteral("f.xlsx")));
        const auto wb = TWorkbookReader::open(path);
        QStringList got;
        for (int r = 1; !wb->cellText(r, 1).isEmpty(); ++r)
            got << wb->cellText(r, 1);
        QCOMPARE(got, mats);
    }

    void classSearch()
    {
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('6_X', '6ème_X', '6E', 1)"));
        const auto codes = [](const QList<exporteleve::Classe> &l) {
            QStringList out;
            for (const auto &c : l)
                out << c.code;
            return out;
        };
        QCOMPARE(codes(exporteleve::chercherClasses(exporteleve::CritereCode, QStringLiteral("6e"))),
                 (QStringList{"6EA", "6EB"}));
        QCOMPARE(codes(exporteleve::chercherClasses(exporteleve::CritereCode, QStringLiteral("6_"))), QStringList{"6_X"});
        QCOMPARE(codes(exporteleve::chercherClasses(exporteleve::CritereLibelle, QStringLiteral("5ème"))),
                 QStringList{"5EA"});
        QCOMPARE(codes(exporteleve::chercherClasses(exporteleve::CritereNiveau, QStringLiteral("1T"))), QStringList{"1TA"});
        QCOMPARE(exporteleve::chercherClasses(exporteleve::CritereLibelle, QString()).size(), 5);
    }

    void screenExportsTheSelectedClasses()
    {
        TExportEleve screen;
        auto *grid = testsupport::child<QTableWidget>(&screen, QStringLiteral("DBGridClasses"));
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 4);
        auto *recherche = testsupport::child<QLineEdit>(&screen, QStringLiteral("EditRecherche"));
        recherche->setText(QStringLiteral("zzz"));
        QCOMPARE(grid->rowCount(), 0);
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnExporter")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Vous devez selectionner au moins une classe."));
        recherche->setText(QStringLiteral("6"));
        QCOMPARE(grid->rowCount(), 2);
        grid->selectAll();
        screen.grab().save(testOutputDir(QStringLiteral("students")) + QStringLiteral("/liste_sauvegarde.png"));
        services.prompts.answers = {dir->path()};
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnExporter")), Qt::LeftButton);
        QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("6EA.xlsx"))));
        QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("6EB.xlsx"))));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
    }
};

TUITIONIX_TEST_MAIN(TestExportEleve)
} // namespace tst_exporteleve

#include "tst_exporteleve.moc"
