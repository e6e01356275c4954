#include "TestDatabase.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ServerList.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "CutProxy.h"

#include <QTcpServer>
#include <QtTest>
#include "TestMain.h"

namespace tst_serveurs {

// The configuration's server may list several servers (a cluster's nodes):
// the first that answers is used, and a connection lost outside a
// transaction comes back on the next one. A change refused for a conflict
// (a deadlock, a cluster's certification) is run again from the start, a
// bounded number of times.
namespace {
// A port on which nothing listens.
int deadPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int p = s.serverPort();
    s.close();
    return p;
}
} // namespace

class TestServeurs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

    void reconnect(const QString &servers)
    {
        TSession &s = session();
        s.Serveur = servers;
        dataModule().configureGlobalConnection(s, s.BaseDeDonneesAL);
        dataModule().configureYearConnection(s, s.BaseDeDonnees);
    }

    // The test server alone, or followed by an address that does not answer:
    // lists that name no cluster node.
    static void listesSansGrappe()
    {
        QTest::addColumn<bool>("secondeAdresse");
        QTest::newRow("one server") << false;
        QTest::newRow("and an address that does not answer") << true;
    }
    QString serveursSansGrappe(bool secondeAdresse)
    {
        QString servers = TestDatabase::host() + QLatin1Char(':') + TestDatabase::port();
        if (secondeAdresse)
            servers += QStringLiteral(",127.0.0.1:%1").arg(deadPort());
        return servers;
    }

private slots:
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup()
    {
        if (TALDataModule *dm = TALDataModule::instance())
            dm->setNodeCheckInterval(TALDataModule::DefaultNodeCheckMs);
        db.reset();
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "host|port;..." or "!" when refused
        QTest::newRow("one host") << "db.lycee" << "db.lycee|3306";
        QTest::newRow("host and port") << "10.0.0.5:3307" << "10.0.0.5|3307";
        QTest::newRow("three nodes, spaces") << " n1:4001 , n2 ,n3:4003" << "n1|4001;n2|3306;n3|4003";
        QTest::newRow("empty entries skipped") << ", n1,," << "n1|3306";
        QTest::newRow("empty: local default") << "" << "|3306";
        QTest::newRow("bare IPv6") << "::1" << "::1|3306";
        QTest::newRow("IPv6 with port") << "[::1]:3310" << "::1|3310";
        QTest::newRow("port 0") << "n1:0" << "!";
        QTest::newRow("port not a number") << "n1:abc" << "!";
        QTest::newRow("port too large") << "n1:65536" << "!";
        QTest::newRow("unclosed bracket") << "[::1:3310" << "!";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString got;
        try {
            QStringList parts;
            for (const servers::TAddress &a : servers::parse(text, QStringLiteral("3306")))
                parts << a.host + QLatin1Char('|') + QString::number(a.port);
            got = parts.join(QLatin1Char(';'));
        } catch (const TAppException &e) {
            got = QStringLiteral("!");
            QVERIFY(e.message().contains(QStringLiteral("invalide")));
        }
        QCOMPARE(got, expected);
    }

    void premierQuiRepond()
    {
        const QString real = TestDatabase::host() + QLatin1Char(':') + TestDatabase::port();
        QVERIFY_THROWS_NO_EXCEPTION(reconnect(QStringLiteral("127.0.0.1:%1, %2").arg(deadPort()).arg(real)));
        QCOMPARE(dataModule().scalarYear(QStringLiteral("SELECT 1")).toInt(), 1);
        QCOMPARE(dataModule().scalarGlobal(QStringLiteral("SELECT 1")).toInt(), 1);
    }

    void aucunNeRepond()
    {
        try {
            reconnect(QStringLiteral("127.0.0.1:%1,127.0.0.1:%2").arg(deadPort()).arg(deadPort()));
            QFAIL("connected to a dead server");
        } catch (const TAppException &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Aucun des serveurs de base de données")),
                     qPrintable(e.message()));
        }
    }

    void connexionPerdueHorsTransaction()
    {
        const QString real = TestDatabase::host() + QLatin1Char(':') + TestDatabase::port();
        auto proxy = std::make_unique<CutProxy>(TestDatabase::port().toInt());
        QVERIFY_THROWS_NO_EXCEPTION(reconnect(QStringLiteral("127.0.0.1:%1,%2").arg(proxy->port()).arg(real)));
        const qint64 avant = dataModule().scalarYear(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        // The first server dies: a read goes on on the second one.
        proxy.reset();
        qint64 apres = 0;
        QVERIFY_THROWS_NO_EXCEPTION(
            apres = dataModule().scalarYear(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong());
        QVERIFY(apres != 0 && apres != avant);
        // Writes go on there too, in transactions of their own.
        QVERIFY_THROWS_NO_EXCEPTION(inTransaction([] {
            dataModule().execYear(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (9, 'DE', 'Allemand')"));
        }));
        QCOMPARE(db->count(QStringLiteral("langue"), QStringLiteral("id = 9")), 1);
    }

    // A server that is no cluster node: the check made before each
    // transaction on a cluster sends nothing and never reconnects, however
    // often it is allowed to run.
    void serveurSeulInchange_data() { listesSansGrappe(); }
    void serveurSeulInchange()
    {
        QFETCH(bool, secondeAdresse);
        QVERIFY_THROWS_NO_EXCEPTION(reconnect(serveursSansGrappe(secondeAdresse)));
        TALDataModule &dm = dataModule();
        const auto statements = [&dm] {
            QSqlQuery q = dm.execYear(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
            return q.next() ? q.value(1).toLongLong() : -1;
        };
        const auto operations = [&](int intervalMs) {
            dm.setNodeCheckInterval(intervalMs);
            const qint64 before = statements();
            for (int i = 0; i < 3; ++i)
                inTransaction([&dm] { dm.execYear(QStringLiteral("SELECT COUNT(*) FROM langue")); });
            return statements() - before;
        };
        qint64 connection = 0, rarely = 0, always = 0, after = -1;
        QVERIFY_THROWS_NO_EXCEPTION(connection = dm.scalarYear(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong());
        QVERIFY_THROWS_NO_EXCEPTION(rarely = operations(3600 * 1000));
        QVERIFY_THROWS_NO_EXCEPTION(always = operations(0));
        QVERIFY_THROWS_NO_EXCEPTION(after = dm.scalarYear(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong());
        QVERIFY(rarely > 0);
        QCOMPARE(always, rarely);
        QCOMPARE(after, connection);

        // What the server says of itself: no cluster, ready for work.
        QSqlDatabase year = dm.yearConnection();
        const servers::TNodeReport r = servers::describe(year);
        QVERIFY(r.answered && r.ready && !r.cluster);
    }

    // A change cut by a lost connection is run again only on a cluster
    // (another node takes it); without one the caller is told, as always.
    void coupureSansRejeuHorsGrappe_data() { listesSansGrappe(); }
    void coupureSansRejeuHorsGrappe()
    {
        QFETCH(bool, secondeAdresse);
        QVERIFY_THROWS_NO_EXCEPTION(reconnect(serveursSansGrappe(secondeAdresse)));
        TALDataModule &dm = dataModule();
        int essais = 0;
        QString erreur;
        try {
            retryOnDeadlock([&] {
                ++essais;
                inTransaction([&dm] {
                    dm.execYear(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (9, 'DE', 'Allemand')"));
                    QSqlQuery(dm.yearConnection()).exec(QStringLiteral("KILL CONNECTION_ID()"));
                    dm.execYear(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (10, 'IT', 'Italien')"));
                });
            });
        } catch (const TAppException &e) {
            erreur = e.message();
        }
        QCOMPARE(essais, 1);
        QCOMPARE(erreur, outcome::abortedText(TTransactionAborted::Cause::ConnectionLost));
        QVERIFY(dm.lastTransactionEndedBy(TTransactionAborted::Cause::ConnectionLost));
        QVERIFY(!dm.lastTransactionLostItsNode());
        QCOMPARE(db->count(QStringLiteral("langue"), QStringLiteral("id IN (9, 10)")), 0);
    }

    void conflitsRejoues_data()
    {
        QTest::addColumn<int>("refus");     // how many times the server refuses the change
        QTest::addColumn<bool>("enregistre");
        QTest::newRow("once") << 1 << true;
        QTest::newRow("three times") << 3 << true;
        QTest::newRow("every time") << 1000 << false;
    }
    void conflitsRejoues()
    {
        QFETCH(int, refus);
        QFETCH(bool, enregistre);
        // The count of attempts is a variable of the connection, which the
        // rollback of each refused attempt leaves alone.
        db->exec(QStringLiteral("SET @essais = 0"));
        db->exec(QStringLiteral("CREATE TRIGGER conflit BEFORE INSERT ON langue FOR EACH ROW BEGIN "
                                "SET @essais = @essais + 1; "
                                "IF @essais <= %1 THEN "
                                "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'; "
                                "END IF; END")
                     .arg(refus));
        const auto change = [] {
            inTransaction([] {
                dataModule().execYear(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (9, 'DE', 'Allemand')"));
            });
        };
        QString erreur;
        try {
            retryOnDeadlock(change);
        } catch (const TAppException &e) {
            erreur = e.message();
        }
        if (enregistre) {
            QCOMPARE(erreur, QString());
            QCOMPARE(db->scalar(QStringLiteral("SELECT @essais")).toInt(), refus + 1);
            QCOMPARE(db->count(QStringLiteral("langue"), QStringLiteral("id = 9")), 1);
        } else {
            QCOMPARE(erreur, outcome::repeatedConflictText(outcome::MaxConflictAttempts));
            QCOMPARE(db->scalar(QStringLiteral("SELECT @essais")).toInt(), outcome::MaxConflictAttempts);
            QCOMPARE(db->count(QStringLiteral("langue"), QStringLiteral("id = 9")), 0);
        }
    }

    // A deadlock that ended an earlier change is no reason to run a later one
    // again: only a conflict of this very attempt's transaction is.
    void ancienConflitSansRejeu_data()
    {
        QTest::addColumn<int>("refus"); // 0: refused before any statement, 1: by a read outside a transaction
        QTest::newRow("refused before any statement") << 0;
        QTest::newRow("refused by a statement outside a transaction") << 1;
    }
    void ancienConflitSansRejeu()
    {
        QFETCH(int, refus);
        db->exec(QStringLiteral("CREATE TRIGGER conflit BEFORE INSERT ON langue FOR EACH ROW "
                                "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'"));
        bool termine = false;
        try {
            inTransaction([] {
                dataModule().execYear(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (9, 'DE', 'Allemand')"));
            });
        } catch (const TTransactionAborted &e) {
            termine = e.cause() == TTransactionAborted::Cause::Deadlock;
        }
        QVERIFY(termine);

        int essais = 0;
        QString erreur;
        try {
            retryOnDeadlock([&] {
                ++essais;
                if (refus == 0)
                    throw TAppException(QStringLiteral("Refusé avant toute transaction"));
                dataModule().execYear(QStringLiteral("SELECT * FROM table_absente"));
            });
        } catch (const TAppException &e) {
            erreur = e.message();
        }
        QCOMPARE(essais, 1);
        QVERIFY(!erreur.isEmpty());
        QVERIFY2(erreur != outcome::repeatedConflictText(outcome::MaxConflictAttempts), qPrintable(erreur));
    }

    // A change made of two transactions: once the first has committed, a
    // conflict in the second is told to the caller; running the whole change
    // again would record its first part twice.
    void conflitApresUnePartieValidee()
    {
        db->exec(QStringLiteral("SET @essais = 0"));
        db->exec(QStringLiteral("CREATE TRIGGER conflit BEFORE INSERT ON langue FOR EACH ROW BEGIN "
                                "SET @essais = @essais + 1; "
                                "IF @essais = 1 THEN "
                                "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'; "
                                "END IF; END"));
        int essais = 0;
        const auto change = [&] {
            ++essais;
            inTransaction([] {
                dataModule().execYear(QStringLiteral("INSERT INTO journal (utilisateur, libelle, operation, date, heure) "
                                                     "VALUES ('caisse', 'Première partie', 'Ajout', CURRENT_DATE, "
                                                     "CURRENT_TIME)"));
            });
            inTransaction([] {
                dataModule().execYear(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (9, 'DE', 'Allemand')"));
            });
        };
        bool conflit = false;
        try {
            retryOnDeadlock(change);
        } catch (const TTransactionAborted &e) {
            conflit = e.cause() == TTransactionAborted::Cause::Deadlock;
        } catch (const TAppException &e) {
            QFAIL(qPrintable(QStringLiteral("unexpected error: ") + e.message()));
        }
        QVERIFY(conflit);
        QCOMPARE(essais, 1);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = 'Première partie'")), 1);
        QCOMPARE(db->count(QStringLiteral("langue"), QStringLiteral("id = 9")), 0);
    }
};

TUITIONIX_TEST_GUILESS_MAIN(TestServeurs)
} // namespace tst_serveurs

#include "tst_serveurs.moc"
