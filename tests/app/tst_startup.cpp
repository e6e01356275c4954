/*
 * Drives TStartup::run through each way start-up can end, against a fresh test database for each
 * test. runStartup resets the session, points start-up at a config file and replaces the set-up
 * wizard with a lambda. The lambda records that it ran and which year code it was offered, and on
 * success fills the session with the test year. Each test then checks the Outcome, the texts shown
 * through the scripted prompt service, and the session. addYear seeds annee_scolaire in the global
 * database to cover zero, one and two active years.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Cipher.h"
#include "core/ConfigFile.h"
#include "core/Session.h"
#include "app/Startup.h"

#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_startup {

class TestStartup : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir dir;

    TStartup::Outcome runStartup(const QString &configPath, bool *wizardCalled = nullptr,
                                 QString *preset = nullptr, bool wizardResult = false)
    {
        // The session is shared by the whole run; resetting it stops a year chosen in an earlier
        // test from counting here.
        session() = TSession();
        TStartup st;
        st.configPath = configPath;
        // The lambda captures the out-pointers by reference; it is only called inside st.run,
        // while they are still alive.
        st.runWizard = [&](const QString &p) {
            if (wizardCalled)
                *wizardCalled = true;
            if (preset)
                *preset = p;
            // Only a successful wizard fills the session, because the Login outcome depends on a
            // year having been set.
            if (wizardResult) {
                session().Annee = db->yearCode();
                session().BaseDeDonnees = db->yearDatabase();
                session().AnneeActive = true;
            }
            return wizardResult;
        };
        return st.run(dataModule(), session());
    }

    void addYear(const QString &code, const QString &active)
    {
        // The active flag is stored as the text "0" or "1", as the data rows pass it.
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:c, :a)"),
                       {{QStringLiteral("c"), code}, {QStringLiteral("a"), active}});
    }

private slots:
    void init()
    {
        services.reset();
        db = std::make_unique<TestDatabase>();
    }
    void cleanup() { db.reset(); }

    void missingConfigurationFileStops()
    {
        // A missing file ends start-up with exactly one warning and never reaches the database.
        QCOMPARE(runStartup(dir.filePath(QStringLiteral("absent.ini"))), TStartup::Outcome::Terminate);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning),
                 QStringList{QStringLiteral("Vous devez untilier VELTOR BnR pour installer le serveur de base de "
                                            "données avant de poursuivre.")});
    }

    void unreachableServerStops()
    {
        TConfigFile cfg;
        cfg.name = db->globalDatabase();
        cfg.server = QStringLiteral("127.0.0.1");
        // Nothing listens on port 1 of the loopback address, so the connection is refused at once
        // rather than timing out.
        cfg.port = QStringLiteral("1"); // nothing listens there
        cfg.user = TestDatabase::user();
        cfg.password = TestDatabase::password();
        const QString path = dir.filePath(QStringLiteral("unreachable.ini"));
        // The file is written with the passphrase start-up reads with, so the failure comes from
        // connecting, not from deciphering.
        writeConfigFile(path, cfg, cipherPassphrase());
        QCOMPARE(runStartup(path), TStartup::Outcome::Terminate);
        // Exactly one prompt: the connection error is reported once and start-up stops.
        QCOMPARE(services.prompts.shown.size(), 1);
        QVERIFY(services.prompts.lastText().startsWith(
            QStringLiteral("Impossible de se connecter au serveur de base de données.\r\nParamètres de connexion "
                           "incorrectes.\r\n\r\n")));
    }

    void emptyServerRunsTheWizard()
    {
        bool called = false;
        QString preset;
        // The test server's global database has no school year yet, so start-up announces the
        // wizard and passes it a year code to preset.
        QCOMPARE(runStartup(db->writeConfigFile(dir.path()), &called, &preset, true), TStartup::Outcome::Login);
        QVERIFY(called);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{4}/[0-9]{4}$")).match(preset).hasMatch());
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("Aucune année scolaire active\r\nL'asistant de configuration va démarrer")});
        QCOMPARE(session().Annee, db->yearCode());
    }

    void wizardLeftWithoutSuccessStops()
    {
        bool called = false;
        // When the wizard gives up, start-up ends even though the server was reachable.
        QCOMPARE(runStartup(db->writeConfigFile(dir.path()), &called, nullptr, false), TStartup::Outcome::Terminate);
        QVERIFY(called);
    }

    void activeYearCounts_data()
    {
        QTest::addColumn<QStringList>("actives");
        QTest::addColumn<bool>("ok");
        // Exactly one active year lets start-up go on; two or none are treated as an
        // inconsistency.
        QTest::newRow("one active") << QStringList{"0", "1"} << true;
        QTest::newRow("two active") << QStringList{"1", "1"} << false;
        QTest::newRow("none active") << QStringList{"0", "0"} << false;
    }
    void activeYearCounts()
    {
        QFETCH(QStringList, actives);
        QFETCH(bool, ok);
        // The first year is an unrelated old one; the second is the test database's own year,
        // whose database exists.
        addYear(QStringLiteral("1999/2000"), actives[0]);
        addYear(db->yearCode(), actives[1]);
        bool called = false;
        const auto outcome = runStartup(db->writeConfigFile(dir.path()), &called);
        // When years exist, the wizard is never offered, even if the active count is wrong.
        QVERIFY(!called);
        if (ok) {
            QCOMPARE(outcome, TStartup::Outcome::Login);
            QVERIFY(services.prompts.shown.isEmpty());
            QCOMPARE(session().Annee, db->yearCode());
            QCOMPARE(session().BaseDeDonnees, db->yearDatabase());
            QVERIFY(session().AnneeActive);
            // The year connection now works on that year.
            QCOMPARE(dataModule().scalarYear(QStringLiteral("SELECT DATABASE()")).toString(), db->yearDatabase());
        } else {
            QCOMPARE(outcome, TStartup::Outcome::Terminate);
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                     QStringList{QStringLiteral("Il y'a des incohérences au niveau de la base de données. Pour "
                                                "assurer un bon fonctionnement de votre application, vous devez "
                                                "contacter votre fournisseur")});
        }
    }

    void activeYearWithoutDatabaseStops()
    {
        // The only active year is one whose year database the test set-up did not create, so
        // opening it fails.
        addYear(QStringLiteral("1000/1001"), QStringLiteral("1"));
        QCOMPARE(runStartup(db->writeConfigFile(dir.path())), TStartup::Outcome::Terminate);
        QVERIFY(services.prompts.lastText().startsWith(QStringLiteral("Impossible de se connecter")));
    }

    void installDate_data()
    {
        QTest::addColumn<QString>("install");
        QTest::addColumn<bool>("ok");
        QTest::newRow("absent") << QString() << true;
        // An absent entry and a day/month/year date both pass; an unparsable text stops start-up
        // with the system language error.
        QTest::newRow("french") << "13/12/2026" << true;
        QTest::newRow("unreadable") << "hier" << false;
    }
    void installDate()
    {
        QFETCH(QString, install);
        QFETCH(bool, ok);
        addYear(db->yearCode(), QStringLiteral("1"));
        const QString path = db->writeConfigFile(dir.path());
        if (!install.isEmpty()) {
            TIniFile ini;
            QVERIFY(ini.load(path));
            // The install entry is stored enciphered like the other values, so it is written with
            // encryptText.
            ini.setValue(QStringLiteral("application"), QStringLiteral("install"), encryptText(install, cipherPassphrase()));
            QVERIFY(ini.save(path));
        }
        const auto outcome = runStartup(path);
        QCOMPARE(outcome, ok ? TStartup::Outcome::Login : TStartup::Outcome::Terminate);
        if (!ok)
            QVERIFY(services.prompts.lastText().startsWith(
                QStringLiteral("Une erreur est survenue : \r\nLa langue de votre système")));
    }
};

TUITIONIX_TEST_MAIN(TestStartup)
} // namespace tst_startup

#include "tst_startup.moc"
