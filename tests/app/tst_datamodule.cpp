/*
 * Exercises the data module's transactions, parameter binding, error reporting, server clock and
 * connection probe against a fresh TestDatabase. init creates that database before each test and
 * cleanup drops it after. Statements on the year database go through execYear and session settings
 * through execGlobal; getServerDateTime and currentSchoolYearCode then read what the server
 * reports. addLanguage gives the transaction tests rows whose survival shows which work was kept.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "app/ALDataModuleU.h"
#include "app/AppException.h"
#include "app/Fonctions.h"

#include <QtTest>

class TestDataModule : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;

    // The same name fills both the code and the label, each bound by name.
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
        dm.StartTransaction();
        addLanguage(QStringLiteral("FR"));
        // Only the second transaction reaches the commit, so exactly one row, EN, is expected.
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
        // The test passes as long as rollback and commit with nothing open return without
        // throwing.
        dm.RollbackTransaction(); // nothing open: nothing happens
        dm.StartTransaction();
        addLanguage(QStringLiteral("FR"));
        dm.RollbackTransaction();
        QCOMPARE(db->count(QStringLiteral("langue")), 0);
        dm.CommitTransaction(); // nothing open: nothing happens
    }

    void valuesAreBoundNotGlued()
    {
        // Holds a quote, a statement end, a comment marker and an accented letter. Reading back
        // the identical text, itself bound in the query, shows it was neither spliced into the SQL
        // nor re-encoded.
        const QString evil = QStringLiteral("x'); DROP TABLE langue; -- é");
        dataModule().execYear(QStringLiteral("INSERT INTO langue (code, libelle) VALUES ('EV', :l)"),
                              {{QStringLiteral("l"), evil}});
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM langue WHERE code = 'EV' AND libelle = :l"),
                            {{QStringLiteral("l"), evil}}).toString(), evil);
    }

    void driverErrorsBecomeExceptions()
    {
        try {
            dataModule().execYear(QStringLiteral("SELECT nope FROM langue"));
            QFAIL("no exception");
        } catch (const TAppException &e) {
            // The driver's message must carry the unknown column's name.
            QVERIFY(e.message().contains(QStringLiteral("nope")));
        }
    }

    void serverClockFollowsTheSessionTimestamp()
    {
        // 31 December 2024 23:30 UTC-ish: the server's own clock decides.
        const QDateTime moved(QDate(2024, 12, 31), QTime(12, 0));
        // SET TIMESTAMP pins the server session's current time. The two moments lie on either side
        // of the new year and are expected to give school-year codes one year apart.
        dataModule().execGlobal(QStringLiteral("SET TIMESTAMP = :t"),
                                {{QStringLiteral("t"), moved.toSecsSinceEpoch()}});
        QCOMPARE(getServerDateTime().date(), QDate(2024, 12, 31));
        QCOMPARE(currentSchoolYearCode(), QStringLiteral("2024/2025"));
        dataModule().execGlobal(QStringLiteral("SET TIMESTAMP = :t"),
                                {{QStringLiteral("t"), QDateTime(QDate(2025, 1, 1), QTime(12, 0)).toSecsSinceEpoch()}});
        QCOMPARE(currentSchoolYearCode(), QStringLiteral("2025/2026"));
        // Returns the session to the real clock so that later statements on this connection are
        // not affected.
        dataModule().execGlobal(QStringLiteral("SET TIMESTAMP = DEFAULT"));
    }

    void testDatabaseConnectionTellsReachability()
    {
        QVERIFY(testDatabaseConnection(db->yearDatabase(), TestDatabase::user(), TestDatabase::password(),
                                       TestDatabase::port(), TestDatabase::host()));
        // A database name that the test setup does not create must be reported as unreachable, and
        // so must a wrong password.
        QVERIFY(!testDatabaseConnection(QStringLiteral("bd_1000_1001"), TestDatabase::user(),
                                        TestDatabase::password(), TestDatabase::port(), TestDatabase::host()));
        QVERIFY(!testDatabaseConnection(db->yearDatabase(), TestDatabase::user(), QStringLiteral("wrong"),
                                        TestDatabase::port(), TestDatabase::host()));
    }

    void schemaHasItsFunctionsAndParameters()
    {
        // A count of three means each named routine exists in the current schema.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES "
                                           "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME IN "
                                           "('a_payer', 'deja_payer', 'GET_DEPENSE_CATEGORIE')")).toInt(), 3);
        QVERIFY(db->count(QStringLiteral("parametres")) >= 30);
    }
};

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
