#include "TestSupport.h"
#include "app/CommandsTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_helpfile {

// "Aide" > "Sommaire" finds the manual in the working directory (as the
// start-up script sets it) or beside the installed program.
class TestHelpFile : public QObject {
    Q_OBJECT
    TestServices services;
    QString before;
    QString besideProgram;

    static void put(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }

private slots:
    void init()
    {
        services.reset();
        before = QDir::currentPath();
        besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(HelpFileName);
        QFile::remove(besideProgram);
    }
    void cleanup()
    {
        QDir::setCurrent(before);
        QFile::remove(besideProgram);
        desktop::setUrlOpener({});
    }

    void lookup_data()
    {
        QTest::addColumn<bool>("inWorkingDir");
        QTest::addColumn<bool>("besideTheProgram");
        QTest::addColumn<QString>("opened"); // "cwd", "program" or empty
        QTest::newRow("working directory only") << true << false << "cwd";
        QTest::newRow("beside the program only") << false << true << "program";
        QTest::newRow("both: the working directory wins") << true << true << "cwd";
        QTest::newRow("nowhere") << false << false << "";
    }
    void lookup()
    {
        QFETCH(bool, inWorkingDir);
        QFETCH(bool, besideTheProgram);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        const QString inCwd = QDir(dir.path()).filePath(HelpFileName);
        if (inWorkingDir)
            put(inCwd);
        if (besideTheProgram)
            put(besideProgram);
        // A folder of that name is not the manual.
        if (!inWorkingDir)
            QVERIFY(QDir(dir.path()).mkdir(HelpFileName));

        QList<QUrl> urls;
        desktop::setUrlOpener([&](const QUrl &u) {
            urls << u;
            return true;
        });
        openHelpFile();
        if (opened.isEmpty()) {
            QVERIFY(urls.isEmpty());
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning),
                     QStringList{QStringLiteral("Le fichier d'aide  \"Tuitionix manual.pdf\" est introuvable.")});
            return;
        }
        QVERIFY(services.prompts.shown.isEmpty());
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().toLocalFile(), opened == QLatin1String("cwd") ? inCwd : besideProgram);
    }
};

TUITIONIX_TEST_MAIN(TestHelpFile)
} // namespace tst_helpfile

#include "tst_helpfile.moc"
