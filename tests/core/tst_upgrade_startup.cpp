/*
 * Checks that start-up lets through a database whose recorded schema version equals the latest and
 * stops on any other version with one error prompt. Each data row picks the global or the year
 * database and sets its version relative to schema::latestVersion, either by writing it or by
 * dropping the version table. TStartup then runs on a config file written to a temporary
 * directory, with a wizard callback that must never fire. The current row must reach Login with no
 * prompt, and every other row must reach Terminate with exactly the older or newer text.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "app/Startup.h"
#include "core/ALDataModuleU.h"
#include "core/SchemaUpgrade.h"
#include "core/Session.h"

#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_upgrade_startup {

// The start-up step refuses a database whose schema this build does not know.
class TestUpgradeStartup : public QObject {
    Q_OBJECT
    TestServices services;
    QTemporaryDir dir;

private slots:
    // Clears the recorded prompts before each data row, so each row counts only its own error.
    void init() { services.reset(); }

    void schemaVersionAtStartup_data()
    {
        QTest::addColumn<bool>("global");  // which database is touched
        QTest::addColumn<int>("offset");   // its version relative to the latest; -999: made before versions
        QTest::newRow("both current") << false << 0;
        QTest::newRow("year made before versions") << false << -999;
        QTest::newRow("year one step behind") << false << -1;
        QTest::newRow("year newer") << false << 1;
        QTest::newRow("global made before versions") << true << -999;
        QTest::newRow("global newer") << true << 1;
    }
    void schemaVersionAtStartup()
    {
        QFETCH(bool, global);
        QFETCH(int, offset);
        TestDatabase db;
        // Registers the test year's code as an active school year in the global database before
        // start-up reads it.
        db.execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:c, '1')"),
                      {{QStringLiteral("c"), db.yearCode()}});
        const schema::Kind kind = global ? schema::Kind::Global : schema::Kind::Year;
        const int latest = schema::latestVersion(kind);
        // -999 maps to version 0, which is below any latest, so it takes the older branch: with
        // latest 5, offset -1 gives 4 (older) and offset 1 gives 6 (newer).
        const int version = offset == -999 ? 0 : latest + offset;
        QSqlDatabase target = global ? dataModule().globalConnection() : dataModule().yearConnection();
        const QString name = global ? db.globalDatabase() : db.yearDatabase();
        // A database made before versions has no version table at all, so the row drops it rather
        // than writing 0.
        if (offset == -999)
            TALDataModule::exec(target, QStringLiteral("DROP TABLE schema_version"));
        else
            schema::writeVersion(target, version);
        const QString config = db.writeConfigFile(dir.path());

        // A fresh session keeps state from an earlier row out of this start-up.
        session() = TSession();
        TStartup st;
        st.configPath = config;
        bool wizard = false;
        // The lambda records the call and answers true; the later QVERIFY(!wizard) shows no row
        // reached the setup wizard.
        st.runWizard = [&](const QString &) { return wizard = true; };
        const TStartup::Outcome outcome = st.run(dataModule(), session());
        QVERIFY(!wizard);
        if (offset == 0) {
            QCOMPARE(outcome, TStartup::Outcome::Login);
            QVERIFY(services.prompts.shown.isEmpty());
            return;
        }
        QCOMPARE(outcome, TStartup::Outcome::Terminate);
        const QString expected = version < latest ? schema::olderText(name, version, latest)
                                                  : schema::newerText(name, version, latest);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{expected});
        // Only the older text must carry the upgrade command on its own CRLF-delimited line.
        if (version < latest)
            QVERIFY(expected.contains(QStringLiteral("\r\ntuitionix-setup --upgrade\r\n")));
        QVERIFY(expected.contains(QStringLiteral("\"") + name + QStringLiteral("\"")));
    }
};

TUITIONIX_TEST_MAIN(TestUpgradeStartup)
} // namespace tst_upgrade_startup

#include "tst_upgrade_startup.moc"
