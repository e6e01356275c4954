/*
 * Checks that recorded payments survive the database server being killed mid-work. initTestCase
 * starts a private server with the scripts/dbserver script and copies its connection settings into
 * TUITIONIX_TEST_ variables. The test then launches four tuitionix-desk processes, each appending
 * one JSON line per payment to its own file. Once twelve lines exist in total and some desk is
 * still running, the server process is killed with signal 9 and started again on the same folder.
 * After the desks exit, the test reads what each desk was told and checks the database against it;
 * cleanupTestCase finally stops the server.
 */
#include "PaymentFixture.h"
#include "TestDatabase.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Money.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include "TestMain.h"

namespace tst_coupureserveur {

// The database server killed (kill -9) while four desks take payments, then
// started again on the same data: whatever a desk was told was recorded is
// there, every receipt has all its lines, every student's running total
// equals his valid receipts, and nothing half-written remains.
class TestCoupureServeur : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_server;   // the private server's folder
    // Folder holding the dbserver script, under TUITIONIX_SOURCE_DIR.
    QString m_scripts;
    // Set only after a successful start, so cleanupTestCase never stops a server it did not start.
    bool m_started = false;

    // Runs "bash <scripts>/dbserver <command> <server folder>" and waits up to 180 seconds. On
    // timeout or a nonzero exit it logs the merged output and returns false, so the caller's
    // QVERIFY fails.
    bool dbserver(const QString &command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBSERVER_FAST")); // durable: a kill must not lose a commit
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {m_scripts + QStringLiteral("/dbserver"), command, m_server});
        if (!p.waitForFinished(180000) || p.exitCode() != 0) {
            qWarning("dbserver %s: %s", qPrintable(command), p.readAll().constData());
            return false;
        }
        return true;
    }

    // Reads the server's process id from mariadbd.pid in its folder. An unreadable file gives an
    // empty string, which the test rejects before trying to kill.
    QString pidOfServer() const
    {
        QFile f(m_server + QStringLiteral("/mariadbd.pid"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    }

    // Counts newline characters over all the desks' files, which is one per completed JSON line. A
    // file a desk has not created yet counts as zero.
    static int linesIn(const QStringList &files)
    {
        int n = 0;
        for (const QString &path : files) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                n += int(f.readAll().count('\n'));
        }
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_scripts = qEnvironmentVariable("TUITIONIX_SOURCE_DIR") + QStringLiteral("/scripts");
        m_server = m_dir.filePath(QStringLiteral("server"));
        QVERIFY(dbserver(QStringLiteral("start")));
        m_started = true;
        QFile env(m_server + QStringLiteral("/env"));
        QVERIFY(env.open(QIODevice::ReadOnly));
        // The fixture and the desks use this server, not the shared one.
        for (const QByteArray &line : env.readAll().split('\n')) {
            // Lines without '=' or starting with it, such as the empty piece after the final
            // newline, are skipped. A line "DB_HOST=h" sets TUITIONIX_TEST_DB_HOST to h; keys
            // other than the four listed are ignored.
            const int eq = line.indexOf('=');
            if (eq <= 0)
                continue;
            const QByteArray key = line.left(eq), value = line.mid(eq + 1);
            if (key == "DB_HOST" || key == "DB_PORT" || key == "DB_USER" || key == "DB_PASSWORD")
                qputenv(QByteArray("TUITIONIX_TEST_" + key).constData(), value);
        }
    }

    void cleanupTestCase()
    {
        if (m_started)
            dbserver(QStringLiteral("stop"));
    }

    void serveurTueEnPleinVersement()
    {
        // The desk program is looked for in the folder next to the test output folder, and the
        // failure message names that path.
        const QString desk = QDir::cleanPath(qEnvironmentVariable("TUITIONIX_TEST_OUTPUT_DIR") + QStringLiteral("/../tuitionix-desk"));
        QVERIFY2(QFile::exists(desk), qPrintable(desk));
        auto db = std::make_unique<TestDatabase>();
        payfix::ecole(*db);
        const int frais = payfix::frais(*db, QStringLiteral("Scolarité"), 1, {60000, 60000});
        for (int i = 1; i <= 16; ++i) {
            // Two-digit zero-padded matricules: i = 3 gives K03, i = 16 gives K16.
            const QString mat = QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
            payfix::eleve(*db, mat, QStringLiteral("Eleve"), mat);
            payfix::donner(*db, mat, frais);
        }

        const int desks = 4;
        QStringList outs;
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int k = 1; k <= desks; ++k) {
            outs << m_dir.filePath(QStringLiteral("desk%1.jsonl").arg(k));
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The password goes through the environment, while the other connection settings go on
            // the command line.
            env.insert(QStringLiteral("TUITIONIX_DB_PASSWORD"), TestDatabase::password());
            p->setProcessEnvironment(env);
            // The desks' stderr reaches the test's own output. Their stdout stays unread, since
            // results are taken from the --out files.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Each desk gets its own login guichetK, its index K out of four, and its own output
            // file outs.last(); the remaining arguments are passed as given.
            p->start(desk, {QStringLiteral("--servers"), TestDatabase::host() + QLatin1Char(':') + TestDatabase::port(),
                            QStringLiteral("--user"), TestDatabase::user(), QStringLiteral("--global"),
                            db->globalDatabase(), QStringLiteral("--year"), db->yearCode(), QStringLiteral("--login"),
                            QStringLiteral("guichet%1").arg(k), QStringLiteral("--desk"), QString::number(k),
                            QStringLiteral("--desks"), QString::number(desks), QStringLiteral("--count"),
                            QStringLiteral("150"), QStringLiteral("--centimes"), QStringLiteral("150000"),
                            QStringLiteral("--out"), outs.last()});
            QVERIFY(p->waitForStarted());
            procs.push_back(std::move(p));
        }
        // Once payments flow, the server dies under them.
        for (int i = 0; i < 1200 && linesIn(outs) < 12; ++i)
            QThread::msleep(50);
        QVERIFY2(linesIn(outs) >= 12, "the desks took no payment before the kill");
        // At least one desk must still be running, or the kill would interrupt no payment.
        bool enCours = false;
        for (auto &p : procs)
            enCours = enCours || p->state() == QProcess::Running;
        QVERIFY2(enCours, "every desk had finished before the kill");
        const QString pid = pidOfServer();
        QVERIFY(!pid.isEmpty());
        QCOMPARE(QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-9"), pid}), 0);
        // Waits up to 5 seconds (100 × 50 ms) for the process entry under /proc to disappear, then
        // half a second more before restarting on the same folder.
        for (int i = 0; i < 100 && QFile::exists(QStringLiteral("/proc/") + pid); ++i)
            QThread::msleep(50);
        QThread::msleep(500);
        QVERIFY(dbserver(QStringLiteral("start")));
        // A desk never dies with the server: it reports and goes on.
        for (auto &p : procs) {
            // Up to 300 seconds per desk. A crash or a nonzero exit would mean that desk did not
            // survive the outage.
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }

        // What the desks were told.
        struct Told { QString outcome, receipt, mat; qint64 centimes; };
        QList<Told> told;
        for (int k = 0; k < desks; ++k) {
            QFile f(outs.at(k));
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const QByteArray &line : f.readAll().split('\n')) {
                if (line.trimmed().isEmpty())
                    continue;
                // A line that is not valid JSON yields an empty object, so all its fields come out
                // empty and its outcome counts among the others.
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                // Qt's JSON keeps numbers as double, hence the conversion back to qint64.
                told << Told{o.value(QStringLiteral("outcome")).toString(), o.value(QStringLiteral("receipt")).toString(),
                             o.value(QStringLiteral("mat")).toString(), qint64(o.value(QStringLiteral("centimes")).toDouble())};
            }
        }
        int ok = 0, autres = 0;
        for (const Told &t : told)
            (t.outcome == QLatin1String("ok") ? ok : autres)++;
        qInfo("%d payments recorded, %d met the dead server", ok, autres);
        QVERIFY(ok > 0);
        // Without at least one payment that met the dead server, the kill hit no work in progress
        // and the checks below would prove nothing.
        QVERIFY2(autres > 0, "no desk met the dead server");

        // The data module's connections are closed before checking, since the server they were
        // opened to was killed; the checks go through db.
        dataModule().closeConnections();
        // Every payment a desk was told was recorded is on the books, with its amount.
        for (const Told &t : told) {
            if (t.outcome != QLatin1String("ok"))
                continue;
            // Filters on the student and on state 'V' as well as on the number, so a receipt
            // recorded for another student, or no longer valid, counts as missing.
            const QVariant montant = db->scalar(
                QStringLiteral("SELECT montant_du_versement FROM recu WHERE numero = :n AND mat_eleve = :m AND etat = 'V'"),
                {{QStringLiteral("n"), t.receipt}, {QStringLiteral("m"), t.mat}});
            QVERIFY2(montant.isValid(), qPrintable(QStringLiteral("receipt %1 told recorded is missing").arg(t.receipt)));
            // Amounts are compared as whole centimes through money::toCentimes rather than as
            // doubles.
            QCOMPARE(money::toCentimes(montant.toDouble()), t.centimes);
        }
        // Every receipt has its lines, fee lines and payment lines alike.
        QCOMPARE(db->scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM recu R WHERE R.etat = 'V' AND (ROUND(R.montant_du_versement * 100) <> "
                     "ROUND(COALESCE((SELECT SUM(V.montant) FROM versement V WHERE V.numero_recu = R.numero), 0) * 100) "
                     "OR NOT EXISTS (SELECT 1 FROM recu_frais RF WHERE RF.numero_recu = R.numero))"))
                     .toInt(),
                 0);
        // Nothing half-written: no line without its receipt.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM versement V LEFT JOIN recu R ON R.numero = V.numero_recu "
                                           "WHERE R.numero IS NULL"))
                     .toInt(),
                 0);
        // The same check for fee lines: a fee line whose receipt is absent would be half of an
        // unfinished receipt.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM recu_frais RF LEFT JOIN recu R ON R.numero = RF.numero_recu "
                                           "WHERE R.numero IS NULL"))
                     .toInt(),
                 0);
        // Each student's running total is his valid receipts.
        QCOMPARE(db->scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM eleve E WHERE ROUND(E.montant_verse * 100) <> ROUND(COALESCE("
                     "(SELECT SUM(R.montant_du_versement) FROM recu R WHERE R.mat_eleve = E.mat AND R.etat = 'V'), 0) * 100)"))
                     .toInt(),
                 0);
        // The receipts on the books are those the desks were told of (recorded
        // or unknown), none other.
        QSet<QString> connus;
        // Uncertain receipts are allowed either way: the loop below only requires each valid
        // receipt to be one a desk reported, not that every uncertain one exists.
        for (const Told &t : told)
            if (t.outcome == QLatin1String("ok") || t.outcome == QLatin1String("uncertain"))
                connus.insert(t.receipt);
        // Every valid receipt on the books must be one a desk reported as ok or uncertain.
        QSqlQuery q = db->exec(QStringLiteral("SELECT numero FROM recu WHERE etat = 'V'"));
        while (q.next())
            QVERIFY2(connus.contains(q.value(0).toString()), qPrintable(q.value(0).toString()));
        // Released before cleanupTestCase stops the server.
        db.reset();
    }
};

TUITIONIX_TEST_GUILESS_MAIN(TestCoupureServeur)
} // namespace tst_coupureserveur

#include "tst_coupureserveur.moc"
