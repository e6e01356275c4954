#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include "TestMain.h"

namespace tst_dbserver {

// The private-server script stops only its own server.
class TestDbServer : public QObject {
    Q_OBJECT

    // The process state letter from /proc ('Z' once it has ended).
    static QChar state(qint64 pid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return QLatin1Char('?');
        const QByteArray stat = f.readAll();
        const qsizetype close = stat.lastIndexOf(')');
        return close > 0 && close + 2 < stat.size() ? QLatin1Char(stat.at(close + 2)) : QLatin1Char('?');
    }

private slots:
    // A pid file left by a server that ended, whose number now belongs to an
    // unrelated process: "stop" leaves that process alone and drops the file.
    void stopIgnoresAStalePidFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess other;
        other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(other.waitForStarted());
        const qint64 pid = other.processId();
        {
            QFile f(dir.filePath(QStringLiteral("mariadbd.pid")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(pid) + '\n');
        }
        QProcess script;
        script.start(QStringLiteral("/bin/bash"),
                     {sourceDir() + QStringLiteral("/scripts/dbserver"), QStringLiteral("stop"), dir.path()});
        QVERIFY(script.waitForFinished(120000));
        const QString err = QString::fromUtf8(script.readAllStandardError());
        QCOMPARE(script.exitCode(), 0);
        const QChar s = state(pid);
        ::kill(pid_t(pid), SIGKILL);
        other.waitForFinished();
        QVERIFY2(s != QLatin1Char('Z') && s != QLatin1Char('?'), qPrintable(QStringLiteral("state ") + s));
        QVERIFY2(err.contains(QStringLiteral("Stale pid file")), qPrintable(err));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("mariadbd.pid"))));
    }
};

TUITIONIX_TEST_MAIN(TestDbServer)
} // namespace tst_dbserver

#include "tst_dbserver.moc"
