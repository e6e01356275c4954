#include "CutProxy.h"
#include "PaymentFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "core/TransactionOutcome.h"
#include "payments/UnitVersement.h"
#include "ui/ScreenHelpers.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QThread>
#include <QtTest>

#include <atomic>
#include "SecondDesk.h"
#include "TestMain.h"

namespace tst_outcomeversement {

// What a cashier is told when the server ends or loses a payment: a lost
// answer to COMMIT is checked on the receipt, never called "annulée"; a
// journal entry that ends the transaction fails the payment; a deadlock is
// taken again once, a lock wait is a French "try again"; an idle connection
// that was dropped does not fail the payments that follow.
namespace {

const QString kPrefixeEcran = QStringLiteral("Une erreur est survenue. Opération annulée.\r");

// Another desk, or the one that kills ours.
class Poste : public seconddesk::RawConnection {
public:
    Poste(const TestDatabase &db, const QString &name) : RawConnection(db.yearDatabase(), name) {}
    void kill(qint64 id) { exec(QStringLiteral("KILL CONNECTION ") + QString::number(id)); }
};

qint64 idConnexion(bool global)
{
    return (global ? dataModule().scalarGlobal(QStringLiteral("SELECT CONNECTION_ID()"))
                   : dataModule().scalarYear(QStringLiteral("SELECT CONNECTION_ID()")))
        .toLongLong();
}

} // namespace

class TestOutcomeVersement : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    TestServices services;
    int scolarite = 0;

    int nombre(const QString &table) { return db->count(table); }

    // The payment of each screen, by name.
    static QString payer(const QString &operation, int idFrais, int idGroupe)
    {
        if (operation == QLatin1String("versement"))
            return enregistrerVersement(QStringLiteral("E1"), 20000).numeroRecu;
        if (operation == QLatin1String("par frais"))
            return enregistrerVersementFrais(QStringLiteral("E1"), idFrais, 20000).numeroRecu;
        return enregistrerVersementGroupe(idGroupe, 20000, TModeRepartition::SolderParOrdreAlphabetique)
            .numerosRecus.value(0);
    }
    static void operations()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("versement") << "versement";
        QTest::newRow("par frais") << "par frais";
        QTest::newRow("groupe") << "groupe";
    }

    // Nothing of a failed payment is left.
    void rienNeReste()
    {
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
        QCOMPARE(nombre(QStringLiteral("recu_frais")), 0);
        QCOMPARE(nombre(QStringLiteral("versement")), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = 'E1'")).toDouble(), 0.0);
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        payfix::ecole(*db);
        payfix::caissier();
        scolarite = payfix::frais(*db, QStringLiteral("Scolarité"), 1, {30000, 20000});
        const int g = payfix::groupe(*db, QStringLiteral("Famille"));
        payfix::eleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Paul"),
                      QStringLiteral("6EA"), g);
        payfix::donner(*db, QStringLiteral("E1"), scolarite);
        services.reset();
    }
    void cleanup() { db.reset(); }

    // The connection is cut when COMMIT leaves: before the server gets it
    // (not recorded) or after the server has committed (recorded). The
    // receipt is looked up after reconnecting and the cashier told which.
    void commitSansReponse_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("apresCommit");
        for (const char *op : {"versement", "par frais", "groupe"}) {
            QTest::addRow("%s, cut before the server commits", op) << QString::fromLatin1(op) << false;
            QTest::addRow("%s, answer lost after the commit", op) << QString::fromLatin1(op) << true;
        }
    }
    void commitSansReponse()
    {
        QFETCH(QString, operation);
        QFETCH(bool, apresCommit);
        CutProxy relais(TestDatabase::port().toInt());
        TSession parRelais = session();
        parRelais.Serveur = QStringLiteral("127.0.0.1");
        parRelais.Port = QString::number(relais.port());
        QVERIFY_THROWS_NO_EXCEPTION(dataModule().configureYearConnection(parRelais, db->yearDatabase()));
        const int idGroupe = db->scalar(QStringLiteral("SELECT id_groupeeleve FROM eleve WHERE mat = 'E1'")).toInt();

        relais.arm(apresCommit ? CutProxy::Cut::AfterCommit : CutProxy::Cut::BeforeCommit);
        QString numero;
        const screenui::Outcome fin =
            screenui::run([&] { numero = payer(operation, scolarite, idGroupe); }, kPrefixeEcran);
        QVERIFY(relais.cutDone());
        QVERIFY(!dataModule().InTransaction());
        if (apresCommit) {
            // Recorded: the payment went through, its receipt prints as usual.
            QVERIFY2(fin == screenui::Outcome::Done, qPrintable(services.prompts.texts().join(QLatin1Char('|'))));
            QVERIFY(!numero.isEmpty());
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM recu WHERE numero = :n AND etat = 'V'"),
                                {{QStringLiteral("n"), numero}})
                         .toInt(),
                     1);
            QCOMPARE(nombre(QStringLiteral("versement")), 1);
            QVERIFY(services.prompts.shown.isEmpty());
            return;
        }
        QCOMPARE(fin, screenui::Outcome::Failed);
        const QStringList erreurs = services.prompts.texts(TPromptService::Kind::Error);
        QCOMPARE(erreurs.size(), 1);
        const QString texte = erreurs.first();
        QVERIFY2(!texte.contains(QStringLiteral("annulée")), qPrintable(texte));
        QVERIFY2(texte.startsWith(outcome::uncertainLead()), qPrintable(texte));
        QVERIFY2(texte.contains(QStringLiteral("le versement n'a pas été enregistré")), qPrintable(texte));
        rienNeReste();
        // The cashier takes it again: it goes through.
        payfix::caissier(QStringLiteral("caisse2"));
        QVERIFY_THROWS_NO_EXCEPTION(numero = payer(operation, scolarite, idGroupe));
        QVERIFY(!numero.isEmpty());
    }

    // The journal entry is the last write of a payment: when it waits on
    // another desk's lock until the time-out, the payment fails whole.
    void journalQuiEchoue_data() { operations(); }
    void journalQuiEchoue()
    {
        QFETCH(QString, operation);
        const int idGroupe = db->scalar(QStringLiteral("SELECT id_groupeeleve FROM eleve WHERE mat = 'E1'")).toInt();
        Poste autre(*db, QStringLiteral("autre_poste"));
        QCOMPARE(autre.exec(QStringLiteral("START TRANSACTION")), QString());
        QCOMPARE(autre.exec(QStringLiteral("SELECT numero FROM journal WHERE numero >= 0 FOR UPDATE")), QString());
        QVERIFY_THROWS_NO_EXCEPTION(db->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));

        const QString reponse = testsupport::refusal([&] { payer(operation, scolarite, idGroupe); });
        autre.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(reponse, QStringLiteral("<failed> ") + outcome::abortedText(TTransactionAborted::Cause::LockWait));
        rienNeReste();
        QCOMPARE(nombre(QStringLiteral("journal")), 0);
    }

    // Another desk holds the student's row: after a short wait the cashier
    // reads a French "try again", not the server's text; nothing is written.
    void eleveVerrouille_data() { operations(); }
    void eleveVerrouille()
    {
        QFETCH(QString, operation);
        const int idGroupe = db->scalar(QStringLiteral("SELECT id_groupeeleve FROM eleve WHERE mat = 'E1'")).toInt();
        Poste autre(*db, QStringLiteral("autre_poste"));
        QCOMPARE(autre.exec(QStringLiteral("START TRANSACTION")), QString());
        QCOMPARE(autre.exec(QStringLiteral("SELECT mat FROM eleve WHERE mat = 'E1' FOR UPDATE")), QString());
        QVERIFY_THROWS_NO_EXCEPTION(db->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));

        screenui::run([&] { payer(operation, scolarite, idGroupe); }, kPrefixeEcran);
        autre.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{kPrefixeEcran + outcome::abortedText(TTransactionAborted::Cause::LockWait)});
        rienNeReste();
    }

    // Another desk locks the student's instalment rows, then his row while the
    // payment waits for them: the server picks the payment (it has written
    // less) as the deadlock victim. It is taken again and goes through once
    // the other desk is done.
    void interblocageRepris_data() { operations(); }
    void interblocageRepris()
    {
        QFETCH(QString, operation);
        const int idGroupe = db->scalar(QStringLiteral("SELECT id_groupeeleve FROM eleve WHERE mat = 'E1'")).toInt();
        const qint64 nous = idConnexion(false);
        std::atomic<int> etape{0}; // 1: rows held; 2: its student lock answered
        QString codeEleve = QStringLiteral("-");
        TestDatabase *base = db.get();
        std::unique_ptr<QThread> autre(QThread::create([&] {
            Poste p(*base, QStringLiteral("interbloqueur"));
            p.exec(QStringLiteral("START TRANSACTION"));
            // Heavier than the payment, so the payment is the victim.
            for (int i = 0; i < 50; ++i)
                p.exec(QStringLiteral("INSERT INTO journal (utilisateur, libelle) VALUES ('autre', 'lot')"));
            p.exec(QStringLiteral("SELECT id FROM tranche_eleve WHERE mat_eleve = 'E1' FOR UPDATE"));
            etape = 1;
            // Waits until the payment waits for those rows.
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 20000
                   && p.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ")
                               + QString::number(nous) + QStringLiteral(" AND INFO LIKE '%tranche_eleve%FOR UPDATE%'"))
                              .toInt()
                          == 0)
                QThread::msleep(20);
            codeEleve = p.exec(QStringLiteral("SELECT mat FROM eleve WHERE mat = 'E1' FOR UPDATE"));
            etape = 2;
            QThread::msleep(300);
            p.exec(QStringLiteral("ROLLBACK"));
        }));
        autre->start();
        while (etape < 1)
            QThread::msleep(5);
        const QString reponse = testsupport::refusal([&] { payer(operation, scolarite, idGroupe); });
        autre->wait();
        QCOMPARE(codeEleve, QString()); // the other desk was not the victim
        QVERIFY2(!reponse.startsWith(QLatin1String("<failed>")), qPrintable(reponse));
        QCOMPARE(nombre(QStringLiteral("recu")), 1);
        QCOMPARE(nombre(QStringLiteral("versement")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = 'E1'")).toDouble(), 20000.0);
    }

    // The server dropped the idle connections (year and global): the next
    // payments reconnect before their transaction and go through.
    void apresDeconnexionInactive_data() { operations(); }
    void apresDeconnexionInactive()
    {
        QFETCH(QString, operation);
        const int idGroupe = db->scalar(QStringLiteral("SELECT id_groupeeleve FROM eleve WHERE mat = 'E1'")).toInt();
        Poste tueur(*db, QStringLiteral("tueur"));
        for (const QString &caissier : {QStringLiteral("caisse"), QStringLiteral("caisse2")}) {
            payfix::caissier(caissier);
            const qint64 annee = idConnexion(false);
            const qint64 global = idConnexion(true);
            tueur.kill(annee);
            tueur.kill(global);
            QString numero;
            QVERIFY2(screenui::attempt([&] { numero = payer(operation, scolarite, idGroupe); }, kPrefixeEcran),
                     qPrintable(services.prompts.texts().join(QLatin1Char('|'))));
            QVERIFY(!numero.isEmpty());
        }
        QCOMPARE(nombre(QStringLiteral("recu")), 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = 'E1'")).toDouble(), 40000.0);
    }
};

TUITIONIX_TEST_MAIN(TestOutcomeVersement)
} // namespace tst_outcomeversement

#include "tst_outcomeversement.moc"
