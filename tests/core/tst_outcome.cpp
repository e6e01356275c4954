#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "core/UnitJournal.h"
#include "ui/FonctionsUi.h"
#include "ui/ScreenHelpers.h"

#include <QSqlError>
#include <QtTest>
#include "TestMain.h"

namespace tst_outcome {

// How the data module reports what the server did to a change: a COMMIT
// whose answer was lost is "unknown", never "annulée"; a transaction the
// server ended refuses to go on in autocommit; lock waits are French.
namespace {

// A connection of another desk on the same year database.
class OtherDesk {
public:
    explicit OtherDesk(const TestDatabase &db)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("other_desk"));
        m_db.setHostName(TestDatabase::host());
        m_db.setPort(TestDatabase::port().toInt());
        m_db.setUserName(TestDatabase::user());
        m_db.setPassword(TestDatabase::password());
        m_db.setDatabaseName(db.yearDatabase());
        m_db.open();
    }
    ~OtherDesk()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_desk"));
    }
    bool exec(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            qWarning("other desk: %s", qPrintable(q.lastError().text()));
        return q.isActive();
    }
    void kill(const QVariant &connectionId) { exec(QStringLiteral("KILL CONNECTION ") + QString::number(connectionId.toLongLong())); }

private:
    QSqlDatabase m_db;
};

QVariant yearConnectionId() { return dataModule().scalarYear(QStringLiteral("SELECT CONNECTION_ID()")); }

} // namespace

class TestOutcome : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    TestServices services;

    void addLanguage(const QString &code)
    {
        dataModule().execYear(QStringLiteral("INSERT INTO langue (code, libelle) VALUES (:c, :c)"),
                              {{QStringLiteral("c"), code}});
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
    }
    void cleanup() { db.reset(); }

    // The connection dies with the change written and COMMIT still to send:
    // the commit says the outcome is unknown, the screens never "annulée".
    void commitOnAKilledConnection()
    {
        OtherDesk other(*db);
        const QVariant id = yearConnectionId();
        const auto change = [&] {
            TTransactionGuard guard;
            addLanguage(QStringLiteral("FR"));
            other.kill(id);
            guard.commit();
        };
        QString message;
        try {
            change();
            QFAIL("commit reported success");
        } catch (const TUncertainOutcome &e) {
            message = e.message();
        } catch (const TAppException &e) {
            QFAIL(qPrintable(QStringLiteral("not an unknown outcome: ") + e.message()));
        }
        QVERIFY2(outcome::isUncertainText(message), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("on ne sait pas")), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("annulée")));
        QVERIFY(!dataModule().InTransaction());
        // The next statement runs on a new connection; the server dropped the change.
        int rows = -1;
        QVERIFY_THROWS_NO_EXCEPTION(rows = db->count(QStringLiteral("langue")));
        QCOMPARE(rows, 0);
        QVERIFY(yearConnectionId() != id);

        // As the payment screens show it: no "Opération annulée" in front.
        other.exec(QStringLiteral("SELECT 1"));
        const QVariant id2 = yearConnectionId();
        const auto change2 = [&] {
            TTransactionGuard guard;
            addLanguage(QStringLiteral("EN"));
            other.kill(id2);
            guard.commit();
        };
        QCOMPARE(screenui::run(change2, QStringLiteral("Une erreur est survenue. Opération annulée.\r")),
                 screenui::Outcome::Failed);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{outcome::uncertainCommitText()});
        QCOMPARE(services.sounds.played.size(), 1);
        services.reset();
        showOperationError(outcome::uncertainCommitText());
        QCOMPARE(services.prompts.texts(), QStringList{outcome::uncertainCommitText()});
        services.reset();
        showOperationError(QStringLiteral("Refus du serveur"));
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("Une erreur est survenue. Opération annulée.\r\nRefus du serveur")});
    }

    // Another desk holds the row: the wait ends in a French message, the
    // transaction is over and nothing it wrote remains, even when the
    // caller swallows the error and goes on writing.
    void lockWaitEndsTheTransaction()
    {
        addLanguage(QStringLiteral("DE"));
        OtherDesk other(*db);
        QVERIFY(other.exec(QStringLiteral("START TRANSACTION")));
        QVERIFY(other.exec(QStringLiteral("SELECT id FROM langue WHERE code = 'DE' FOR UPDATE")));
        QVERIFY_THROWS_NO_EXCEPTION(db->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));

        QString message;
        QString afterwards;
        QString commit;
        try {
            TTransactionGuard guard;
            addLanguage(QStringLiteral("FR"));
            try {
                dataModule().execYear(QStringLiteral("UPDATE langue SET libelle = 'Allemand' WHERE code = 'DE'"));
            } catch (const TTransactionAborted &e) {
                QCOMPARE(e.cause(), TTransactionAborted::Cause::LockWait);
                message = e.message();
            }
            try {
                addLanguage(QStringLiteral("EN"));
            } catch (const TAppException &e) {
                afterwards = e.message();
            }
            guard.commit();
        } catch (const TAppException &e) {
            commit = e.message();
        }
        other.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(message, outcome::abortedText(TTransactionAborted::Cause::LockWait));
        QCOMPARE(afterwards, message);
        QCOMPARE(commit, message);
        QVERIFY(!dataModule().InTransaction());
        int rows = -1;
        QVERIFY_THROWS_NO_EXCEPTION(rows = db->count(QStringLiteral("langue")));
        QCOMPARE(rows, 1);
    }

    // A journal entry that cannot be written because the server ended the
    // transaction fails the change; any other journal failure does not, and
    // outside a transaction nothing is thrown.
    void journalFailureThatEndsTheTransaction()
    {
        session().Login = QStringLiteral("admin");
        OtherDesk other(*db);
        QVERIFY(other.exec(QStringLiteral("START TRANSACTION")));
        // Every id from here on, and the gap above the last one.
        QVERIFY(other.exec(QStringLiteral("SELECT numero FROM journal WHERE numero >= 0 FOR UPDATE")));
        QVERIFY_THROWS_NO_EXCEPTION(db->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));

        bool thrown = false;
        try {
            TTransactionGuard guard;
            addLanguage(QStringLiteral("FR"));
            UpdateJournal(QStringLiteral("admin"), QStringLiteral("Ajout FR"), journal::DomaineElementsDeBase,
                          journal::OperationAjout);
            guard.commit();
        } catch (const TTransactionAborted &e) {
            thrown = true;
            QCOMPARE(e.message(), outcome::abortedText(TTransactionAborted::Cause::LockWait));
        }
        QVERIFY(thrown);
        QCOMPARE(db->count(QStringLiteral("langue")), 0);
        // Outside a transaction the journal still never stops its caller.
        QVERIFY_THROWS_NO_EXCEPTION(UpdateJournal(QStringLiteral("admin"), QStringLiteral("Consultation"),
                                                  journal::DomaineElementsDeBase, journal::OperationConsultation));
        other.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }
};

TUITIONIX_TEST_MAIN(TestOutcome)
} // namespace tst_outcome

#include "tst_outcome.moc"
