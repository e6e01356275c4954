/*
 * Tests how openHelpFile finds the manual and what the user is told when it cannot be opened. init
 * resets the recorded prompts and deletes any manual beside the executable. cleanup restores the
 * working directory, deletes that copy again, clears the URL-opener hook and puts PATH back when a
 * test changed it. lookup swaps the opener for a lambda that records URLs, so nothing is launched.
 * noViewerForTheManual keeps the default opening path and puts a shell script named xdg-open first
 * on PATH, with its exit status chosen by the data row.
 */
#include "TestSupport.h"
#include "app/CommandsTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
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
    // Saved PATH. It stays null unless a test replaced PATH, which is how cleanup knows whether to
    // restore it.
    QByteArray path;

    static void put(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Writes just a PDF header line so that the file exists.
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
        if (!path.isNull())
            qputenv("PATH", path);
        path.clear();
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
        // Records each URL and reports success, so no viewer starts and the test sees exactly what
        // would have been opened.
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
        // A found manual opens without any prompt, exactly once, and from the working directory
        // when both copies exist.
        QVERIFY(services.prompts.shown.isEmpty());
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().toLocalFile(), opened == QLatin1String("cwd") ? inCwd : besideProgram);
    }

    // The desktop's opener (xdg-open) starts, then finds no program for PDF
    // files and says so only by its exit status: the user is told.
    void noViewerForTheManual_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("told");
        QTest::newRow("a viewer opened it") << 0 << false;
        QTest::newRow("no program for PDF files") << 3 << true;
        QTest::newRow("the viewer failed") << 4 << true;
    }
    void noViewerForTheManual()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, told);
        if (QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty())
            QSKIP("no POSIX shell for the stand-in opener");
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        const QString manuel = QDir(dir.path()).filePath(HelpFileName);
        put(manuel);
        // A stand-in for xdg-open, first on the PATH, that notes its argument.
        const QString opener = QDir(dir.path()).filePath(QStringLiteral("xdg-open"));
        const QString argument = QDir(dir.path()).filePath(QStringLiteral("argument"));
        {
            QFile f(opener);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script writes its first argument, with no newline, to the argument file and
            // exits with the row's code.
            f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(argument).arg(exitCode).toUtf8());
        }
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        path = qgetenv("PATH");
        // Prepending the temporary folder makes this script the first xdg-open found on PATH.
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);

        openHelpFile();
        // The opener runs as a separate process, so the test polls for up to ten seconds for its
        // note.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(argument), 10000);
        QFile noted(argument);
        QVERIFY(noted.open(QIODevice::ReadOnly));
        // The opener must receive the manual's plain local path.
        QCOMPARE(QString::fromLocal8Bit(noted.readAll()), manuel);
        // The expected warning names the file and gives its native path, with \r\n line breaks.
        const QString message =
            QStringLiteral("Le manuel \"Tuitionix manual.pdf\" n'a pas pu être ouvert : aucun lecteur de PDF n'est "
                           "installé sur ce poste, ou aucun n'est associé aux fichiers PDF.\r\nInstallez un lecteur de "
                           "PDF (Evince, Okular ou Atril par exemple), ou ouvrez ce fichier avec un autre programme :\r\n") +
            QDir::toNativeSeparators(manuel);
        if (told) {
            // The exit status is only known after the process ends, so the test polls for the
            // prompt too.
            QTRY_COMPARE_WITH_TIMEOUT(services.prompts.texts(), QStringList{message}, 10000);
        } else {
            // Time for the opener's end to be noticed.
            QTest::qWait(500);
            QCOMPARE(services.prompts.texts(), QStringList());
        }
    }
};

TUITIONIX_TEST_MAIN(TestHelpFile)
} // namespace tst_helpfile

#include "tst_helpfile.moc"
