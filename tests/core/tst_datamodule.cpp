#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/DatabaseSetup.h"
#include "core/Fonctions.h"
#include "core/TransactionGuard.h"

#include <QSqlQuery>

#include <QtTest>
#include "TestMain.h"

namespace tst_datamodule {

class TestDataModule : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;

    // Runs through the module's year connection with named binds, the same path application code
    // uses.
    void addLanguage(const QString &name)
    {
        dataModule().execYear(QStringLiteral("INSERT INTO langue (code, libelle) VALUES (:c, :l)"),
                              {{QStringLiteral("c"), name}, {QStringLiteral("l"), name}});
    }

private slots:
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup() { db.reset(); }

    void startTransactionTwiceRollsBackTheFirst()
    {
        TALDataModule &dm = dataModule();
        // A second StartTransaction while one is open rolls back the first instead of nesting.
        // Traced: FR is lost, EN is committed, so the table holds one row, EN.
        dm.StartTransaction();
        addLanguage(QStringLiteral("FR"));
        dm.StartTransaction(); // forgotten first transaction is discarded
        QVERIFY(dm.InTransaction());
        addLanguage(QStringLiteral("EN"));
        dm.CommitTransaction();
        QVERIFY(!dm.InTransaction());
        QCOMPARE(db->count(QStringLiteral("langue")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT code FROM langue")).toString(), QStringLiteral("EN"));
    }

    void rollbackUndoesAndIsHarmlessWithoutTransaction()
    {
        TALDataModule &dm = dataModule();
        dm.RollbackTransaction(); // nothing open: nothing happens
        dm.StartTransaction();
        addLanguage(QStringLiteral("FR"));
        dm.RollbackTransaction();
        QCOMPARE(db->count(QStringLiteral("langue")), 0);
        dm.CommitTransaction(); // nothing open: nothing happens
    }

    void valuesAreBoundNotGlued()
    {
        // The value holds a quote, a statement end, a comment marker and a non-ASCII letter. Glued
        // into the SQL, it would break the statement or drop the table; bound, it is stored and
        // read back unchanged.
        const QString evil = QStringLiteral("x'); DROP TABLE langue; -- é");
        dataModule().execYear(QStringLiteral("INSERT INTO langue (code, libelle) VALUES ('EV', :l)"),
                              {{QStringLiteral("l"), evil}});
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM langue WHERE code = 'EV' AND libelle = :l"),
                            {{QStringLiteral("l"), evil}}).toString(), evil);
    }

    void driverErrorsBecomeExceptions()
    {
        try {
            // An unknown column must surface as TAppException whose message keeps the driver's
            // text naming the column.
            dataModule().execYear(QStringLiteral("SELECT nope FROM langue"));
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QVERIFY(e.message().contains(QStringLiteral("nope")));
        }
    }

    void replayOnlyPlainReadsOutsideTransactions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("replay");
        // Codes 2006 (server gone away) and 2013 (connection lost during a query) allow a replay
        // only for a plain read outside a transaction. Leading spaces and a lower-case keyword
        // still count as a plain read.
        QTest::newRow("read, gone away") << "SELECT 1" << "2006" << false << true;
        QTest::newRow("read, lost during query") << "  select code FROM langue" << "2013" << false << true;
        QTest::newRow("read inside a transaction") << "SELECT 1" << "2006" << true << false;
        QTest::newRow("insert") << "INSERT INTO journal (libelle) VALUES (:l)" << "2006" << false << false;
        QTest::newRow("update") << "UPDATE langue SET code = :c" << "2013" << false << false;
        QTest::newRow("locking read") << "SELECT id FROM section WHERE id = :i FOR UPDATE" << "2006" << false << false;
        QTest::newRow("select into") << "SELECT 1 INTO @x" << "2006" << false << false;
        QTest::newRow("call") << "CALL p()" << "2006" << false << false;
        // Writes, locking reads, reads into a variable, procedure calls, anything inside a
        // transaction, and other error codes are never replayed.
        QTest::newRow("other error") << "SELECT 1" << "1064" << false << false;
    }
    void replayOnlyPlainReadsOutsideTransactions()
    {
        QFETCH(QString, sql);
        QFETCH(QString, code);
        QFETCH(bool, inTransaction);
        QFETCH(bool, replay);
        // mayReplay is static and decides from the text, the error code and the transaction flag
        // alone, so no connection is needed.
        QCOMPARE(TALDataModule::mayReplay(sql, code, inTransaction), replay);
    }

    // The connection dies between two statements (as after a server restart):
    // a write is reported, never run again behind the user's back; a read is.
    void lostConnection_data()
    {
        QTest::addColumn<bool>("global");
        QTest::addColumn<bool>("write");
        QTest::newRow("year write") << false << true;
        QTest::newRow("year read") << false << false;
        QTest::newRow("global write") << true << true;
        QTest::newRow("global read") << true << false;
    }
    void lostConnection()
    {
        QFETCH(bool, global);
        QFETCH(bool, write);
        TALDataModule &dm = dataModule();
        QSqlDatabase conn = global ? dm.globalConnection() : dm.yearConnection();
        // The server drops this very connection, so the next statement on it meets a
        // lost-connection error.
        QSqlQuery(conn).exec(QStringLiteral("KILL CONNECTION_ID()"));
        // logger lives in the global database and langue in the year database, so each case writes
        // through its own connection.
        const QString table = global ? QStringLiteral("logger") : QStringLiteral("langue");
        const QString sql = !write ? QStringLiteral("SELECT COUNT(*) FROM ") + table
                            : global ? QStringLiteral("INSERT INTO logger (remote_name, is_ok) VALUES (:v, '1')")
                                     : QStringLiteral("INSERT INTO langue (code, libelle) VALUES (:v, :v)");
        // The year insert uses :v twice, so one bind fills both columns.
        const QVariantMap binds = write ? QVariantMap{{QStringLiteral("v"), QStringLiteral("XX")}} : QVariantMap{};
        QString failure;
        try {
            global ? dm.execGlobal(sql, binds) : dm.execYear(sql, binds);
        } catch (const TAppException &e) {
            failure = e.message();
        }
        // A write must be reported with the lost-connection message; a read must be retried
        // silently and succeed.
        if (write)
            QVERIFY2(failure.startsWith(QStringLiteral("La connexion au serveur de base de données a été perdue")),
                     qPrintable(failure));
        else
            QCOMPARE(failure, QString());
        // The next statement runs on a new connection; the write was not replayed.
        const QString count = global ? QStringLiteral("SELECT COUNT(*) FROM logger WHERE remote_name = 'XX'")
                                     : QStringLiteral("SELECT COUNT(*) FROM langue WHERE code = 'XX'");
        int rows = -1;
        // The count runs on a fresh connection; zero rows shows that the failed write was not run
        // again there.
        QVERIFY_THROWS_NO_EXCEPTION(rows = (global ? dm.scalarGlobal(count) : dm.scalarYear(count)).toInt());
        QCOMPARE(rows, 0);
    }

    // Inside a transaction nothing runs on a new connection: the change fails whole.
    void lostConnectionInsideATransaction()
    {
        try {
            // FR is inserted, the connection is then killed, and the EN insert fails. Because the
            // whole transaction died with the connection, FR is lost as well and nothing is
            // retried on a new connection.
            inTransaction([&] {
                addLanguage(QStringLiteral("FR"));
                QSqlQuery(dataModule().yearConnection()).exec(QStringLiteral("KILL CONNECTION_ID()"));
                addLanguage(QStringLiteral("EN"));
            });
            QFAIL("no exception");
        } catch (const TAppException &) {
        }
        // After the failure the module must no longer consider itself inside a transaction, or
        // later work would join a dead one.
        QVERIFY(!dataModule().InTransaction());
        int rows = -1;
        QVERIFY_THROWS_NO_EXCEPTION(rows = db->count(QStringLiteral("langue")));
        QCOMPARE(rows, 0);
    }

    // The set-up tool refuses a bad port instead of trying the default one.
    void setupRefusesABadPort_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("too large") << "70000" << false;
        QTest::newRow("trailing letters") << "3306x" << false;
        QTest::newRow("negative") << "-1" << false;
        // Both rows pass an empty text, but the valid row's port is replaced below by the test
        // server's real port.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("the test server's") << "" << true;
    }
    void setupRefusesABadPort()
    {
        QFETCH(QString, port);
        QFETCH(bool, valid);
        if (valid)
            port = TestDatabase::port();
        // The check is made alone and again through connect, which must refuse a bad port with a
        // message naming it instead of falling back to a default port.
        QCOMPARE(TDatabaseSetup::isValidPort(port), valid);
        TDatabaseSetup setup;
        setup.host = TestDatabase::host();
        setup.port = port;
        setup.user = TestDatabase::user();
        setup.password = TestDatabase::password();
        QString failure;
        try {
            setup.connect();
        } catch (const TAppException &e) {
            failure = e.message();
        }
        QCOMPARE(failure, valid ? QString() : QStringLiteral("Port invalide : \"") + port +
                                                  QStringLiteral("\". Le port doit être un nombre entre 1 et 65535."));
    }

    void serverClockFollowsTheSessionTimestamp()
    {
        // 31 December 2024 23:30 UTC-ish: the server's own clock decides.
        const QDateTime moved(QDate(2024, 12, 31), QTime(12, 0));
        // SET TIMESTAMP fixes the server session's notion of now to the given epoch seconds, so
        // getServerDateTime must follow the server and not the local clock.
        dataModule().execGlobal(QStringLiteral("SET TIMESTAMP = :t"),
                                {{QStringLiteral("t"), moved.toSecsSinceEpoch()}});
        QCOMPARE(getServerDateTime().date(), QDate(2024, 12, 31));
        // The assertions here show that noon on a year's last day gives the code starting that
        // year, while noon on the next day gives the code starting the following year.
        QCOMPARE(currentSchoolYearCode(), QStringLiteral("2024/2025"));
        dataModule().execGlobal(QStringLiteral("SET TIMESTAMP = :t"),
                                {{QStringLiteral("t"), QDateTime(QDate(2025, 1, 1), QTime(12, 0)).toSecsSinceEpoch()}});
        QCOMPARE(currentSchoolYearCode(), QStringLiteral("2025/2026"));
        // Restores the server's real clock, so later statements on this connection see the actual
        // time.
        dataModule().execGlobal(QStringLiteral("SET TIMESTAMP = DEFAULT"));
    }

    void testDatabaseConnectionTellsReachability()
    {
        // testDatabaseConnection reports reachability as a boolean. It is true for the existing
        // year database, and false for an absent database or a wrong password, without throwing.
        QVERIFY(testDatabaseConnection(db->yearDatabase(), TestDatabase::user(), TestDatabase::password(),
                                       TestDatabase::port(), TestDatabase::host()));
        QVERIFY(!testDatabaseConnection(QStringLiteral("bd_1000_1001"), TestDatabase::user(),
                                        TestDatabase::password(), TestDatabase::port(), TestDatabase::host()));
        QVERIFY(!testDatabaseConnection(db->yearDatabase(), TestDatabase::user(), QStringLiteral("wrong"),
                                        TestDatabase::port(), TestDatabase::host()));
    }

    void schemaHasItsFunctionsAndParameters()
    {
        // Exactly these three routines must exist in the year schema, no matter what others it
        // holds.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES "
                                           "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME IN "
                                           "('a_payer', 'deja_payer', 'GET_DEPENSE_CATEGORIE')")).toInt(), 3);
        // A lower bound only, so adding parameters never breaks this test.
        QVERIFY(db->count(QStringLiteral("parametres")) >= 30);
    }
};

TUITIONIX_TEST_MAIN(TestDataModule)
} // namespace tst_datamodule

#include "tst_datamodule.moc"
