/*
 * Checks how TTransactionGuard nests on the year connection: an inner guard, or the inTransaction
 * helper, joins a transaction that is already open, so its commit ends nothing. Only the outermost
 * guard's commit writes the rows. Its rollback, or its destruction without a commit (including by
 * an exception), discards the work of every scope it contains. init and cleanup give each test a
 * new TestDatabase, so the row counts start from an empty langue table.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/TransactionGuard.h"

#include <QtTest>
#include "TestMain.h"

namespace tst_transactionguard {

// The guard: the outermost scope owns the transaction, inner scopes join it.
class TestTransactionGuard : public QObject {
    Q_OBJECT
    TestServices services;
    // Created in init and dropped in cleanup; languages() reads through it, while the inserts go
    // through dataModule().
    std::unique_ptr<TestDatabase> db;

    // The one bound value :c fills both code and libelle, so each call adds exactly one row that
    // languages() counts.
    void addLanguage(const QString &code)
    {
        dataModule().execYear(QStringLiteral("INSERT INTO langue (code, libelle) VALUES (:c, :c)"),
                              {{QStringLiteral("c"), code}});
    }
    int languages() { return db->count(QStringLiteral("langue")); }

private slots:
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup() { db.reset(); }

    void outermostCommitWritesEverything()
    {
        {
            TTransactionGuard outer;
            QVERIFY(outer.isOutermost());
            addLanguage(QStringLiteral("FR"));
            {
                TTransactionGuard inner;
                QVERIFY(!inner.isOutermost());
                addLanguage(QStringLiteral("EN"));
                // The outer guard is still open here, so this commit leaves the transaction
                // running; the checks at 41 and 43 show it survives both the commit and the inner
                // guard's destruction.
                inner.commit(); // joined: nothing committed yet
                QVERIFY(dataModule().InTransaction());
            }
            QVERIFY(dataModule().InTransaction());
            outer.commit();
        }
        QVERIFY(!dataModule().InTransaction());
        QCOMPARE(languages(), 2);
    }

    // The exception leaves the lambda, passes through inTransaction and then through outer's scope
    // before outer.commit runs, so outer's destructor discards FR as well as EN.
    void exceptionInInnerScopeRollsBackOuterWork()
    {
        bool thrown = false;
        try {
            TTransactionGuard outer;
            addLanguage(QStringLiteral("FR"));
            inTransaction([&] {
                addLanguage(QStringLiteral("EN"));
                throw TAppException(QStringLiteral("boom"));
            });
            outer.commit();
        } catch (const TAppException &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(!dataModule().InTransaction());
        QCOMPARE(languages(), 0);
    }

    void innerHelperDoesNotEndTheOuterTransaction()
    {
        // A helper with its own guard, called inside a change, must neither
        // commit early nor discard what came before it.
        TTransactionGuard outer;
        // The helper's guard below joins outer's transaction, so after it returns the transaction
        // is still open and both inserts are pending.
        addLanguage(QStringLiteral("FR"));
        inTransaction([&] { addLanguage(QStringLiteral("EN")); });
        QVERIFY(dataModule().InTransaction());
        // Rolling back the outermost guard discards EN too, although the helper finished normally.
        outer.rollback();
        QVERIFY(!dataModule().InTransaction());
        QCOMPARE(languages(), 0);
    }

    // No commit at all: leaving the scope must end the transaction and discard FR.
    void guardWithoutCommitRollsBack()
    {
        {
            TTransactionGuard g;
            addLanguage(QStringLiteral("FR"));
        }
        QVERIFY(!dataModule().InTransaction());
        QCOMPARE(languages(), 0);
    }

    // No guard is open, so inTransaction opens and commits its own transaction and passes on the
    // lambda's return value: v becomes 42 and the row is kept.
    void returnsTheValueOfTheChange()
    {
        int v = 0;
        QVERIFY_THROWS_NO_EXCEPTION(v = inTransaction([&] {
            addLanguage(QStringLiteral("FR"));
            return 42;
        }));
        QCOMPARE(v, 42);
        QCOMPARE(languages(), 1);
    }
};

TUITIONIX_TEST_MAIN(TestTransactionGuard)
} // namespace tst_transactionguard

#include "tst_transactionguard.moc"
