/*
 * Checks the schema upgrade on real databases of the test server. ScratchDb builds a throwaway
 * database, either from an old fixture script or from the current schema file, and drops it when
 * destroyed. fillSchool puts a small school into an old database. fingerprintColumns and
 * fingerprint record every row through the old columns, so the rows can be compared after the
 * upgrade, and shape and shapeDifference compare the structure with a fresh database. The tests
 * then run schema::upgrade or TDatabaseSetup::upgradeDatabase and check versions, applied and
 * pending steps, duplicate reports, reruns of the same steps and the final text for the
 * administrator.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/DatabaseSetup.h"
#include "core/Fonctions.h"
#include "core/SchemaUpgrade.h"
#include "core/SqlScript.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QtTest>
#include "TestMain.h"

namespace tst_upgrade {

namespace {

// Paths are taken from the source tree, not the build directory; a missing file stops the whole
// run through qFatal instead of feeding an empty script to a test.
QString fixture(const QString &file)
{
    QFile f(sourceDir() + QStringLiteral("/tests/tools/fixtures/") + file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("Missing fixture %s", qPrintable(file));
    return QString::fromUtf8(f.readAll());
}

// Returns a TDatabaseSetup already connected with the test server's credentials; ScratchDb and the
// tests that need no scratch database both use it.
std::unique_ptr<TDatabaseSetup> serverSetup()
{
    auto setup = std::make_unique<TDatabaseSetup>();
    setup->host = TestDatabase::host();
    setup->port = TestDatabase::port();
    setup->user = TestDatabase::user();
    setup->password = TestDatabase::password();
    setup->connect();
    return setup;
}

// A database of its own on the test server, built from an old schema script
// (as a school's server holds it) or from the current schema, dropped at the end.
class ScratchDb {
public:
    // Any database already carrying the name is dropped first, so a fixed name left over from an
    // earlier run does not get in the way. The database is created with utf8mb4 and
    // utf8mb4_unicode_ci, then opened, then the script runs on it.
    static std::unique_ptr<ScratchDb> fromScript(const QString &script, const QString &name = {})
    {
        auto s = std::unique_ptr<ScratchDb>(new ScratchDb(name));
        s->m_setup->dropDatabase(s->m_name);
        QSqlQuery q(QSqlDatabase::database(s->m_server));
        if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(s->m_name)))
            qFatal("%s", qPrintable(q.lastError().text()));
        s->open();
        runSqlScript(s->db(), script);
        return s;
    }
    // The name is always random here; createDatabase returning false is taken to mean that name is
    // already used on the server, and the run stops.
    static std::unique_ptr<ScratchDb> fromSchema(const QString &scriptFile)
    {
        auto s = std::unique_ptr<ScratchDb>(new ScratchDb({}));
        if (!s->m_setup->createDatabase(s->m_name, scriptFile))
            qFatal("Scratch database already there");
        s->open();
        return s;
    }
    // Both connections are closed and removed before the drop. The handles returned by database()
    // are temporaries, so none is still alive when removeDatabase runs. A failed drop is only
    // reported, so the destructor does not throw.
    ~ScratchDb()
    {
        QSqlDatabase::database(m_conn, false).close();
        QSqlDatabase::removeDatabase(m_conn);
        QSqlDatabase::database(m_server, false).close();
        QSqlDatabase::removeDatabase(m_server);
        try {
            m_setup->dropDatabase(m_name);
        } catch (const TAppException &e) {
            qWarning("Could not drop %s: %s", qPrintable(m_name), e.what());
        }
    }

    QString name() const { return m_name; }
    // Looks the connection up by name on each call; it only exists once open() has run.
    QSqlDatabase db() const { return QSqlDatabase::database(m_conn); }
    TDatabaseSetup &setup() { return *m_setup; }
    // Goes through TALDataModule::exec, which the tests expect to throw TAppException on a failing
    // statement (see the rejected inserts and updates below).
    QSqlQuery exec(const QString &sql, const QVariantMap &binds = {}) { return TALDataModule::exec(db(), sql, binds); }
    // First column of the first row, or a null QVariant when the query returns no row.
    QVariant scalar(const QString &sql, const QVariantMap &binds = {})
    {
        QSqlQuery q = exec(sql, binds);
        return q.next() ? q.value(0) : QVariant();
    }
    // One string per row, columns joined by '|', with NULL written as <null> so that it differs
    // from an empty string. For example, a receipt row with numero '1' and compteur 1 gives "1|1".
    QStringList lines(const QString &sql)
    {
        QSqlQuery q = exec(sql);
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

private:
    // Without a name, picks upg_t followed by a number from 0 to 99999999. The server connection
    // has no database name; it is used to create the database and as the template that open()
    // clones.
    explicit ScratchDb(const QString &name) : m_setup(serverSetup())
    {
        m_name = name.isEmpty() ? QStringLiteral("upg_t%1").arg(QRandomGenerator::global()->bounded(100000000)) : name;
        m_server = QStringLiteral("UPG_SERVER_") + m_name;
        m_conn = QStringLiteral("UPG_") + m_name;
        QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_server);
        server.setHostName(TestDatabase::host());
        server.setPort(TestDatabase::port().toInt());
        server.setUserName(TestDatabase::user());
        server.setPassword(TestDatabase::password());
        if (!server.open())
            qFatal("%s", qPrintable(server.lastError().text()));
    }
    // Must run after the database exists: the clone inherits host, port and credentials from the
    // server connection and only gains the database name.
    void open()
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(m_server), m_conn);
        db.setDatabaseName(m_name);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
    }

    // The setup's own connection is used for dropping, creating and upgrading. m_server and m_conn
    // are Qt connection names derived from m_name, so two scratch databases never share a
    // connection.
    std::unique_ptr<TDatabaseSetup> m_setup;
    QString m_name, m_server, m_conn;
};

// A small school as an old database holds it: levels of two sections, students,
// a fee in two instalments, receipts (one cancelled, one not numbered by the
// application), their lines, a reduction and a journal line.
void fillSchool(ScratchDb &s)
{
    // The rows cover NULL, empty and set national matricules, a decimal amount (10000.5), a
    // cancelled receipt ('A') and receipt numbers of three forms: plain, with a year suffix, and
    // 'R-7'. oldYearDatabaseUpgrades expects counters 1, 2, 3 and 0 for them.
    const QStringList statements{
        QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (1, 'FR', 'Français'), (2, 'EN', 'Anglais')"),
        QStringLiteral("INSERT INTO section (id, code, libelle, id_langue) VALUES (1, 'FRA', 'Francophone', 1), "
                       "(2, 'ANG', 'Anglophone', 2)"),
        QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) VALUES ('6E', 'Sixième', 1, 1), "
                       "('5E', 'Cinquième', 2, 1), ('F1', 'Form 1', 1, 2), ('F2', 'Form 2', 2, 2)"),
        QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue, effectif) VALUES ('6EA', '6e A', '6E', 1, 2), "
                       "('F1A', 'Form 1 A', 'F1', 2, 1)"),
        QStringLiteral("INSERT INTO personne (mat, nom, pnom) VALUES ('E001', 'Abena', 'Marie'), "
                       "('E002', 'Nkoulou', 'Paul'), ('E003', 'Smith', 'John')"),
        QStringLiteral("INSERT INTO eleve (mat, sexe, idclasse, montant_verse, mat_nationnal, en_regle) VALUES "
                       "('E001', 'F', '6EA', 75000, 'N1', '0'), ('E002', 'M', '6EA', 0, NULL, '0'), "
                       "('E003', 'M', 'F1A', 10000.5, '', '1')"),
        QStringLiteral("INSERT INTO frais (id, libelle, montant) VALUES (1, 'Scolarité', 100000)"),
        QStringLiteral("INSERT INTO tranche (id, id_frais, ordre, montant) VALUES (1, 1, 1, 50000), (2, 1, 2, 50000)"),
        QStringLiteral("INSERT INTO frais_niveau (id, id_frais, code_niveau) VALUES (1, 1, '6E'), (2, 1, 'F1')"),
        QStringLiteral("INSERT INTO tranche_eleve (id, id_tranche, mat_eleve, montant, etat) VALUES "
                       "(1, 1, 'E001', 50000, 'V'), (2, 2, 'E001', 50000, 'V'), (3, 1, 'E003', 50000, 'V'), "
                       "(4, 2, 'E003', 50000, 'A')"),
        QStringLiteral("INSERT INTO recu (numero, net_a_payer, montant_du_versement, mat_eleve, date, heure, "
                       "login_utilisateur, etat) VALUES "
                       "('1', 100000, 50000, 'E001', '2026-10-01', '09:00', 'admin', 'V'), "
                       "('2', 100000, 25000, 'E001', '2026-10-02', '10:00', 'admin', 'V'), "
                       "('3/2026', 100000, 10000.5, 'E003', '2026-10-03', '11:00', 'admin', 'A'), "
                       "('R-7', 0, 0, 'E002', '2026-10-04', '12:00', 'admin', 'V')"),
        QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES ('1', 50000, 1), "
                       "('2', 25000, 2), ('3/2026', 10000.5, 3)"),
        QStringLiteral("INSERT INTO recu_frais (numero_recu, id_frais_niveau, montant_du_versement) VALUES "
                       "('1', 1, 50000), ('2', 1, 25000)"),
        QStringLiteral("INSERT INTO reduction_frais (id_frais, mat_eleve, montant, motif) VALUES (1, 'E003', 5000, 'Fratrie')"),
        QStringLiteral("INSERT INTO journal (utilisateur, libelle, operation, date, heure) VALUES "
                       "('admin', 'Versement', 'AJOUT', '2026-10-01', '09:00:00')"),
    };
    // Each statement throws on failure; callers wrap fillSchool in QVERIFY_THROWS_NO_EXCEPTION so
    // the failure shows up as a test failure.
    for (const QString &sql : statements)
        s.exec(sql);
}

// Every row of every table, through the columns the table has now: a later
// call sees the same columns even after the upgrade added some.
QStringList fingerprintColumns(ScratchDb &s)
{
    // One line per table, such as "langue|`id`,`code`,`libelle`", with the columns backquoted in
    // ordinal order. Taken before the upgrade, the list keeps later fingerprints to the old
    // columns.
    return s.lines(QStringLiteral("SELECT table_name, GROUP_CONCAT(CONCAT('`', column_name, '`') ORDER BY ordinal_position) "
                                  "FROM information_schema.columns WHERE table_schema = DATABASE() GROUP BY table_name "
                                  "ORDER BY table_name"));
}

// Splits each line at its first '|': the table name comes before it and the column list after it,
// which contains commas but no '|'. Ordering by every selected column makes the row order
// repeatable, so two fingerprints of unchanged data compare equal. A table listed without columns
// would be read as SELECT 1. Each row is prefixed with its table, for example
// "langue:1|FR|Français".
QStringList fingerprint(ScratchDb &s, const QStringList &tableColumns)
{
    QStringList all;
    for (const QString &tc : tableColumns) {
        const QString table = tc.section(QLatin1Char('|'), 0, 0);
        const QString cols = tc.section(QLatin1Char('|'), 1);
        const QStringList rows =
            s.lines(QStringLiteral("SELECT %1 FROM `%2` ORDER BY %1").arg(cols.isEmpty() ? QStringLiteral("1") : cols, table));
        for (const QString &r : rows)
            all << table + QLatin1Char(':') + r;
    }
    return all;
}

// What a database is made of, line by line: tables, columns, keys, routines,
// triggers and checks, without positions (an added column comes last).
QStringList shape(ScratchDb &s)
{
    // The leading letter keeps lines from different catalogue tables apart. seq_in_index is kept
    // because it is an order inside a key, while ordinal_position is left out so that a column
    // added at the end compares equal to the same column placed elsewhere by the schema file.
    QStringList out;
    out << s.lines(QStringLiteral("SELECT 'T', table_name, table_type FROM information_schema.tables "
                                  "WHERE table_schema = DATABASE()"));
    out << s.lines(QStringLiteral("SELECT 'C', table_name, column_name, column_type, is_nullable, column_default, "
                                  "collation_name, extra, generation_expression FROM information_schema.columns "
                                  "WHERE table_schema = DATABASE()"));
    out << s.lines(QStringLiteral("SELECT 'I', table_name, index_name, non_unique, seq_in_index, column_name, sub_part "
                                  "FROM information_schema.statistics WHERE table_schema = DATABASE()"));
    out << s.lines(QStringLiteral("SELECT 'R', routine_type, routine_name, routine_definition "
                                  "FROM information_schema.routines WHERE routine_schema = DATABASE()"));
    out << s.lines(QStringLiteral("SELECT 'G', trigger_name, event_object_table, action_statement "
                                  "FROM information_schema.triggers WHERE trigger_schema = DATABASE()"));
    out << s.lines(QStringLiteral("SELECT 'K', table_name, constraint_name, check_clause "
                                  "FROM information_schema.check_constraints WHERE constraint_schema = DATABASE()"));
    // Sorting makes the result independent of the order the catalogue returns rows in, and lists
    // the differences in a stable order.
    out.sort();
    return out;
}

// Reports each line of one list that the other list lacks; counts are not compared, so a line
// present twice on one side and once on the other gives no output. Equal lists give an empty
// string.
QString shapeDifference(const QStringList &expected, const QStringList &actual)
{
    QStringList lines;
    for (const QString &l : expected)
        if (!actual.contains(l))
            lines << QStringLiteral("missing: ") + l;
    for (const QString &l : actual)
        if (!expected.contains(l))
            lines << QStringLiteral("extra:   ") + l;
    return lines.join(QLatin1Char('\n'));
}

schema::TStep step(int number, const QString &name, const QString &script)
{
    // The number is padded to three digits: step(5, "good") is named "005_good".
    return {number, QStringLiteral("%1_%2").arg(number, 3, 10, QLatin1Char('0')).arg(name), script};
}

// Keeps the list order; with after = 0 it keeps every step numbered from 1 on.
QStringList stepNames(const QList<schema::TStep> &steps, int after = 0)
{
    QStringList names;
    for (const schema::TStep &s : steps)
        if (s.number > after)
            names << s.name;
    return names;
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every test here needs the server, so a missing server stops the run instead of failing
        // each test.
        if (!TestDatabase::serverAvailable())
            qFatal("No test database server: run the tests through scripts/test.");
    }

    void stepsAreNumberedFromOneWithoutGaps_data()
    {
        QTest::addColumn<schema::Kind>("kind");
        QTest::newRow("year") << schema::Kind::Year;
        QTest::newRow("global") << schema::Kind::Global;
    }
    // Steps must run from 1 upward without gaps, so the latest version equals the number of steps
    // and the first step is the one that brings in version tracking. Each script must also split
    // into at least one statement.
    void stepsAreNumberedFromOneWithoutGaps()
    {
        QFETCH(schema::Kind, kind);
        const QStringList faults = schema::stepFaults(kind);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        const QList<schema::TStep> steps = schema::steps(kind);
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.first().name, QStringLiteral("001_version_schema"));
        QCOMPARE(schema::latestVersion(kind), steps.size());
        for (const schema::TStep &s : steps)
            QVERIFY2(!splitSqlScript(s.script).isEmpty(), qPrintable(s.name));
    }

    void faultyStepListsAreRefused()
    {
        const schema::TStep one = step(1, QStringLiteral("a"), QStringLiteral("DO 0;"));
        // Numbers 1 and 2 are accepted; a repeated 1, a gap from 1 to 3, and a list starting at 2
        // each give exactly one fault.
        QVERIFY(schema::stepFaults({one, step(2, QStringLiteral("b"), QStringLiteral("DO 0;"))}).isEmpty());
        QCOMPARE(schema::stepFaults({one, step(1, QStringLiteral("b"), QStringLiteral("DO 0;"))}).size(), 1);
        QCOMPARE(schema::stepFaults({one, step(3, QStringLiteral("c"), QStringLiteral("DO 0;"))}).size(), 1);
        QCOMPARE(schema::stepFaults({step(2, QStringLiteral("b"), QStringLiteral("DO 0;"))}).size(), 1);

        // Two helpers who took the same number: nothing runs.
        auto s = ScratchDb::fromScript(fixture(QStringLiteral("year_before_version.sql")));
        QList<schema::TStep> steps = schema::steps(schema::Kind::Year);
        // Numbered steps.size(), the extra step repeats the number of the last real step; after
        // sorting, the two twins sit side by side.
        steps << step(steps.size(), QStringLiteral("twin"), QStringLiteral("CREATE TABLE upg_twin (id INT);"));
        std::sort(steps.begin(), steps.end(), [](auto &a, auto &b) { return a.number < b.number; });
        // The list is refused before any statement runs: no step is applied, and neither upg_twin
        // nor schema_version is created, so readVersion still reads 0.
        const schema::TUpgradeResult r = schema::upgrade(s->db(), steps);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("Deux étapes portent le numéro")), qPrintable(r.error));
        QVERIFY(r.applied.isEmpty());
        QCOMPARE(schema::readVersion(s->db()), 0);
        QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                          "DATABASE() AND table_name IN ('upg_twin', 'schema_version')"))
                     .toInt(),
                 0);
    }

    void freshDatabasesAreAtTheLatestVersion()
    {
        TestDatabase db;
        TALDataModule &dm = dataModule();
        // A database built by TestDatabase is already at the latest version of its kind, and
        // versionProblem has nothing to say about it.
        QCOMPARE(schema::readVersion(dm.yearConnection()), schema::latestVersion(schema::Kind::Year));
        QCOMPARE(schema::readVersion(dm.globalConnection()), schema::latestVersion(schema::Kind::Global));
        QCOMPARE(schema::versionProblem(dm.yearConnection(), schema::Kind::Year), QString());
        QCOMPARE(schema::versionProblem(dm.globalConnection(), schema::Kind::Global), QString());
        // One row, id 1, and no other can be added.
        QCOMPARE(db.count(QStringLiteral("schema_version")), 1);
        // schema_version is limited to its single row: a second id is rejected.
        QVERIFY_THROWS_EXCEPTION(TAppException,
                                 db.exec(QStringLiteral("INSERT INTO schema_version (id, version) VALUES (2, 1)")));
    }

    void oldYearDatabaseUpgrades_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("schema before versions") << QStringLiteral("year_before_version.sql");
        QTest::newRow("first release, no receipt counter") << QStringLiteral("year_first_release.sql");
    }
    // Runs for each old fixture: the data must survive the upgrade unchanged, the result must
    // match a database built from year.sql, and the upgrade must be repeatable.
    void oldYearDatabaseUpgrades()
    {
        QFETCH(QString, script);
        auto old = ScratchDb::fromScript(fixture(script));
        auto fresh = ScratchDb::fromSchema(QStringLiteral("year.sql"));
        QVERIFY_THROWS_NO_EXCEPTION(fillSchool(*old));
        const QStringList columns = fingerprintColumns(*old);
        const QStringList rows = fingerprint(*old, columns);
        // More than 30 rows shows that fillSchool's data was actually captured, so the comparison
        // at the fingerprint check is not made on near-empty tables.
        QVERIFY(rows.size() > 30);

        QCOMPARE(schema::readVersion(old->db()), 0);
        const int latest = schema::latestVersion(schema::Kind::Year);
        // Before the upgrade, the text for the old database must point to the upgrade command.
        QVERIFY(schema::versionProblem(old->db(), schema::Kind::Year).contains(QStringLiteral("tuitionix-setup --upgrade")));

        schema::TUpgradeResult r = old->setup().upgradeDatabase(old->name(), schema::Kind::Year);
        QVERIFY2(r.ok(), qPrintable(schema::describe(r)));
        QCOMPARE(r.database, old->name());
        QCOMPARE(r.from, 0);
        QCOMPARE(r.to, latest);
        // Starting from version 0, every step is applied, in list order.
        QCOMPARE(r.applied, stepNames(schema::steps(schema::Kind::Year)));
        QVERIFY(schema::describe(r).contains(QStringLiteral("de la version 0 à la version %1").arg(latest)));
        QCOMPARE(schema::readVersion(old->db()), latest);
        QCOMPARE(schema::versionProblem(old->db(), schema::Kind::Year), QString());

        // Nothing recorded changed; the new column and keys are there and work.
        QCOMPARE(fingerprint(*old, columns), rows);
        // Counters are derived from the existing receipt numbers: '3/2026' gets 3 and 'R-7' gets
        // 0, and the highest counter is 3.
        QCOMPARE(old->lines(QStringLiteral("SELECT numero, compteur FROM recu ORDER BY numero")),
                 (QStringList{"1|1", "2|2", "3/2026|3", "R-7|0"}));
        QCOMPARE(old->scalar(QStringLiteral("SELECT MAX(compteur) FROM recu")).toInt(), 3);
        // 5E already has rank 2 in section 1, so the new unique key on section and rank rejects 4E
        // with the same rank.
        QVERIFY_THROWS_EXCEPTION(TAppException,
                                 old->exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) "
                                                          "VALUES ('4E', 'Quatrième', 2, 1)")));
        // Compared both ways: missing lines are parts of year.sql the upgrade did not create,
        // extra lines are leftovers the upgrade did not remove.
        const QString difference = shapeDifference(shape(*fresh), shape(*old));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // Again: nothing to do.
        r = old->setup().upgradeDatabase(old->name(), schema::Kind::Year);
        QVERIFY2(r.ok(), qPrintable(schema::describe(r)));
        QVERIFY(r.applied.isEmpty());
        QCOMPARE(r.from, latest);
        QVERIFY(schema::describe(r).contains(QStringLiteral("déjà à jour")));

        // Every step run once more on the upgraded database changes nothing:
        // a database stopped half-way through a step upgrades the same way.
        schema::writeVersion(old->db(), 0);
        r = old->setup().upgradeDatabase(old->name(), schema::Kind::Year);
        QVERIFY2(r.ok(), qPrintable(schema::describe(r)));
        QCOMPARE(r.to, latest);
        QCOMPARE(fingerprint(*old, columns), rows);
        const QString again = shapeDifference(shape(*fresh), shape(*old));
        QVERIFY2(again.isEmpty(), qPrintable(again));
    }

    void oldGlobalDatabaseUpgrades()
    {
        auto old = ScratchDb::fromScript(fixture(QStringLiteral("global_before_version.sql")));
        auto fresh = ScratchDb::fromSchema(QStringLiteral("global.sql"));
        old->exec(QStringLiteral("INSERT INTO annee_scolaire (code, active, date_debut, nom_etablissement) VALUES "
                                 "('2025/2026', '0', '2025-09-01', 'Lycée'), ('2026/2027', '1', '2026-09-01', 'Lycée')"));
        old->exec(QStringLiteral("INSERT INTO logger (remote_date_time, server_date_time, remote_name, is_ok) VALUES "
                                 "('2026-10-01', '2026-10-01', 'POSTE1', '1')"));
        const QStringList columns = fingerprintColumns(*old);
        const QStringList rows = fingerprint(*old, columns);
        const int latest = schema::latestVersion(schema::Kind::Global);

        // The first run applies the steps and the second finds nothing to do; both must end at the
        // latest version.
        for (int run = 0; run < 2; ++run) {
            const schema::TUpgradeResult r = old->setup().upgradeDatabase(old->name(), schema::Kind::Global);
            QVERIFY2(r.ok(), qPrintable(schema::describe(r)));
            QCOMPARE(r.to, latest);
            QCOMPARE(r.applied.isEmpty(), run == 1);
        }
        QCOMPARE(schema::readVersion(old->db()), latest);
        QCOMPARE(fingerprint(*old, columns), rows);
        const QString difference = shapeDifference(shape(*fresh), shape(*old));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // In the fixture, ranks can repeat within a section: 5E and 4E both have rank 2 in section 1,
    // while F1 has rank 2 in section 2 and does not collide.
    void duplicateRankIsReportedNotDeleted()
    {
        // Ranks were not unique in the first release: a level moved to another
        // section kept its rank.
        auto old = ScratchDb::fromScript(fixture(QStringLiteral("year_first_release.sql")));
        old->exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) VALUES ('6E', 'Sixième', 1, 1), "
                                 "('5E', 'Cinquième', 2, 1), ('4E', 'Quatrième', 2, 1), ('F1', 'Form 1', 2, 2)"));
        old->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve) VALUES ('1', 'E001')"));

        // The very first step fails on the duplicate, so nothing is applied. The report names the
        // step, the key, the table, the values and the codes of the colliding rows, but not F1.
        schema::TUpgradeResult r = old->setup().upgradeDatabase(old->name(), schema::Kind::Year);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("001_version_schema")), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("uk_niveau_section_ordre")), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("table niveau")), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("id_section = \"1\", ordre = \"2\" : 2 lignes (code : 4E, 5E)")),
                 qPrintable(r.error));
        QVERIFY2(!r.error.contains(QStringLiteral("F1")), qPrintable(r.error));
        QCOMPARE(r.to, 0);
        QVERIFY(r.applied.isEmpty());
        // Every step stays pending, and the administrator text reports the failure and the version
        // the database is still at.
        QCOMPARE(r.pending, stepNames(schema::steps(schema::Kind::Year)));
        const QString told = schema::describe(r);
        QVERIFY2(told.contains(QStringLiteral("ÉCHEC")) && told.contains(QStringLiteral("La base est en version 0")),
                 qPrintable(told));
        // The report does not delete anything: all four levels are still there.
        QCOMPARE(old->scalar(QStringLiteral("SELECT COUNT(*) FROM niveau")).toInt(), 4);
        QCOMPARE(schema::readVersion(old->db()), 0);
        QVERIFY(!schema::versionProblem(old->db(), schema::Kind::Year).isEmpty());

        // Once the school corrected the rank, the same command finishes the job.
        old->exec(QStringLiteral("UPDATE niveau SET ordre = 3 WHERE code = '4E'"));
        r = old->setup().upgradeDatabase(old->name(), schema::Kind::Year);
        QVERIFY2(r.ok(), qPrintable(schema::describe(r)));
        QCOMPARE(r.to, schema::latestVersion(schema::Kind::Year));
        QCOMPARE(old->scalar(QStringLiteral("SELECT compteur FROM recu")).toInt(), 1);
    }

    // The extra step, numbered latest + 1, adds a unique key on personne (nom, pnom). P1 and P2
    // differ only in case, and P5 and P6 share an empty pnom, so both pairs are reported. P3 and
    // P4 have a NULL pnom and P7 is different, so none of these three is reported.
    void duplicateReportOfALaterStep()
    {
        // Any step adding a unique key gets the same report: empty values
        // collide, NULLs do not, and every row stays.
        auto s = ScratchDb::fromSchema(QStringLiteral("year.sql"));
        s->exec(QStringLiteral("INSERT INTO personne (mat, nom, pnom) VALUES ('P1', 'Abena', 'Marie'), "
                               "('P2', 'ABENA', 'Marie'), ('P3', 'Abena', NULL), ('P4', 'Abena', NULL), "
                               "('P5', 'Ngo', ''), ('P6', 'Ngo', ''), ('P7', 'Ngo', 'Paul')"));
        QList<schema::TStep> steps = schema::steps(schema::Kind::Year);
        const int latest = steps.size();
        // The script starts with a comment line and backquotes pnom, and the report must still
        // read "(nom, pnom)".
        steps << step(latest + 1, QStringLiteral("unique_test"),
                      QStringLiteral("-- test\nALTER TABLE personne\n  ADD UNIQUE KEY IF NOT EXISTS uk_test_nom (nom, `pnom`);\n"));
        // The failing step leaves the version where it was (from = to = latest), and all seven
        // rows remain.
        const schema::TUpgradeResult r = schema::upgrade(s->db(), steps);
        QVERIFY(!r.ok());
        QCOMPARE(r.from, latest);
        QCOMPARE(r.to, latest);
        QVERIFY2(r.error.contains(QStringLiteral("uk_test_nom de la table personne (nom, pnom)")), qPrintable(r.error));
        // Compared as the key compares them: case aside.
        QVERIFY2(r.error.contains(QStringLiteral("pnom = \"Marie\" : 2 lignes (mat : P1, P2)")), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("nom = \"Ngo\", pnom = \"\" : 2 lignes (mat : P5, P6)")), qPrintable(r.error));
        QVERIFY2(!r.error.contains(QStringLiteral("P3")) && !r.error.contains(QStringLiteral("P7")), qPrintable(r.error));
        QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM personne")).toInt(), 7);
        QCOMPARE(schema::readVersion(s->db()), latest);
    }

    // Students sharing a national matricule keep their rows and the school
    // keeps working; the key comes with the first upgrade after the
    // correction. Blank matricules ('' or spaces) are no matricule at all.
    void nationalMatriculeKeyComesOnceDuplicatesAreCorrected()
    {
        // E001 has N1 from fillSchool and E004 has ' N1 ', which is N1 once the spaces are
        // trimmed. The matricules of E005 and E006 are blank, and E002's is NULL, so only E001 and
        // E004 collide.
        auto old = ScratchDb::fromScript(fixture(QStringLiteral("year_before_version.sql")));
        QVERIFY_THROWS_NO_EXCEPTION(fillSchool(*old));
        old->exec(QStringLiteral("INSERT INTO personne (mat, nom, pnom) VALUES ('E004', 'Essomba', 'Jean'), "
                                 "('E005', 'Ngono', 'Luc'), ('E006', 'Mbida', 'Rose')"));
        old->exec(QStringLiteral("INSERT INTO eleve (mat, sexe, idclasse, mat_nationnal) VALUES ('E004', 'M', '6EA', ' N1 '), "
                                 "('E005', 'M', '6EA', '   '), ('E006', 'F', 'F1A', '')"));
        // Counts the catalogue entries for the unique key of the national matricule on eleve: 0
        // while the key is absent.
        const auto key = [&old] {
            return old->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = "
                                              "DATABASE() AND table_name = 'eleve' AND index_name = 'uk_eleve_mat_nationnal'"))
                .toInt();
        };
        const int latest = schema::latestVersion(schema::Kind::Year);

        // E001 and E004 share N1: every row stays, the database opens, and
        // the upgrade is told unfinished (the tool ends with a failure status)
        // at every run until the rows are corrected.
        const QString step = QStringLiteral("004_eleve_matricule_nationnal_unique");
        // With the duplicate still present, the upgrade reaches the latest version and counts as
        // ok, so versionProblem is empty and the database opens. The result is not complete: step
        // 004 stays in remaining with the colliding values and students. The second run applies
        // nothing new but reports the same remark.
        for (int run = 0; run < 2; ++run) {
            const schema::TUpgradeResult r = old->setup().upgradeDatabase(old->name(), schema::Kind::Year);
            const QString told = schema::describe(r);
            QVERIFY2(r.ok(), qPrintable(told));
            QVERIFY2(!r.complete(), qPrintable(told));
            QCOMPARE(r.to, latest);
            QCOMPARE(r.applied.isEmpty(), run == 1);
            QCOMPARE(r.remaining.size(), 1);
            QVERIFY2(r.remaining.first().startsWith(step + QStringLiteral(" : ")), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("À corriger (étape %1) : ").arg(step)), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("N1 (E001, E004)")), qPrintable(told));
            QVERIFY2(!told.contains(QStringLiteral("déjà à jour")), qPrintable(told));
            QCOMPARE(schema::versionProblem(old->db(), schema::Kind::Year), QString());
            QCOMPARE(key(), 0);
        }
        QCOMPARE(old->scalar(QStringLiteral("SELECT COUNT(*) FROM eleve")).toInt(), 6);
        // After two runs, exactly one journal line carries the duplicate.
        QCOMPARE(old->scalar(QStringLiteral("SELECT COUNT(*) FROM journal WHERE libelle LIKE '%N1 (E001, E004)%'")).toInt(), 1);

        // Corrected: the next upgrade creates the key and says so.
        old->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = 'N4' WHERE mat = 'E004'"));
        // Once E004 has its own matricule, step 004 is run again: the key is created, the step is
        // listed as repeated, and its remark replaces the remaining entry.
        schema::TUpgradeResult r = old->setup().upgradeDatabase(old->name(), schema::Kind::Year);
        QVERIFY2(r.complete(), qPrintable(schema::describe(r)));
        QCOMPARE(key(), 1);
        QCOMPARE(r.repeated, QStringList{step});
        QCOMPARE(schema::describe(r), QStringLiteral("%1 : à jour (version %2) ; étapes reprises : %3.\n  Remarque de "
                                                     "l'étape %3 : La clé d'unicité du matricule national a été créée.")
                                          .arg(old->name())
                                          .arg(latest)
                                          .arg(step));
        QCOMPARE(schema::readVersion(old->db()), latest);
        // Then there is nothing left to do.
        r = old->setup().upgradeDatabase(old->name(), schema::Kind::Year);
        QVERIFY2(r.complete(), qPrintable(schema::describe(r)));
        QCOMPARE(schema::describe(r), QStringLiteral("%1 : déjà à jour (version %2).").arg(old->name()).arg(latest));
        QCOMPARE(key(), 1);
        // Under the key, 'N1 ' for E002 counts as E001's N1 and is rejected, while a second empty
        // matricule is accepted.
        QVERIFY_THROWS_EXCEPTION(TAppException,
                                 old->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = 'N1 ' WHERE mat = 'E002'")));
        QVERIFY_THROWS_NO_EXCEPTION(old->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = '' WHERE mat = 'E002'")));
    }

    // The double-submission guard of a payment reads the cashier's latest
    // receipt: on a database of the earlier shape it sorts every receipt of
    // the cashier; upgraded, it reads one index entry.
    void latestReceiptOfACashierIsOneIndexRead()
    {
        auto s = ScratchDb::fromSchema(QStringLiteral("year.sql"));
        // Puts back the three-column index of the earlier shape, then sets the version to 4 so
        // that every later step runs on it.
        s->exec(QStringLiteral("ALTER TABLE recu DROP INDEX idx_recu_login_date, "
                               "ADD INDEX idx_recu_login_date (login_utilisateur, date, heure)"));
        schema::writeVersion(s->db(), 4);
        // 3,000 receipts of two cashiers over a year, the older ones without
        // their moment to the second, several in the same minute.
        s->exec(QStringLiteral(
            "INSERT INTO recu (numero, mat_eleve, date, heure, horodatage, login_utilisateur, etat) "
            "SELECT CONCAT(LPAD(seq, 5, '0'), '/26'), CONCAT('E', seq % 300), "
            "DATE_ADD('2025-09-01', INTERVAL seq DIV 10 DAY), SEC_TO_TIME(28800 + (seq % 10) DIV 3 * 60), "
            "IF(seq > 1500, TIMESTAMP(DATE_ADD('2025-09-01', INTERVAL seq DIV 10 DAY), "
            "SEC_TO_TIME(28800 + (seq % 10) DIV 3 * 60 + seq % 3)), NULL), "
            "IF(seq % 4 = 0, 'caisse2', 'caisse1'), IF(seq % 50 = 0, 'A', 'V') FROM seq_1_to_3000"));
        // Refreshes the index statistics after the bulk insert so that the plan reflects the 3000
        // rows.
        s->exec(QStringLiteral("ANALYZE TABLE recu"));
        const QString guard = QStringLiteral("SELECT date, heure, horodatage, numero FROM recu WHERE login_utilisateur = "
                                             "'caisse1' ORDER BY date DESC, heure DESC, horodatage DESC, numero DESC LIMIT 1");
        // Rows read, whether a sort ran, and the row found.
        const auto plan = [&] {
            // ANALYZE FORMAT=JSON runs the query and reports the rows actually read. The largest
            // r_rows value is kept, "filesort" in the plan means a sort ran, and the row found is
            // returned for comparison.
            QSqlQuery q = s->exec(QStringLiteral("ANALYZE FORMAT=JSON ") + guard);
            const QString json = q.next() ? q.value(0).toString() : QString();
            const bool sorted = json.contains(QLatin1String("filesort"));
            static const QRegularExpression rows(QStringLiteral("\"r_rows\":\\s*([0-9.]+)"));
            double read = 0;
            auto it = rows.globalMatch(json);
            while (it.hasNext())
                read = std::max(read, it.next().captured(1).toDouble());
            return std::tuple<double, bool, QStringList>{read, sorted, s->lines(guard)};
        };
        const auto [readBefore, sortedBefore, foundBefore] = plan();
        QVERIFY(sortedBefore);
        // Before the upgrade, the index cannot give the order, so most of caisse1's 2250 receipts
        // are read and sorted.
        QVERIFY2(readBefore > 2000, qPrintable(QString::number(readBefore)));
        QCOMPARE(foundBefore.size(), 1);

        // The version goes back to 4 after each run, so the second run applies the steps again to
        // the index that is already extended, and the result must still be complete.
        for (int run = 0; run < 2; ++run) {
            const schema::TUpgradeResult r = s->setup().upgradeDatabase(s->name(), schema::Kind::Year);
            QVERIFY2(r.complete(), qPrintable(schema::describe(r)));
            QCOMPARE(schema::readVersion(s->db()), schema::latestVersion(schema::Kind::Year));
            schema::writeVersion(s->db(), 4);
        }
        // The upgraded index covers every ORDER BY column after login_utilisateur, in the same
        // order.
        QCOMPARE(s->scalar(QStringLiteral("SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM "
                                          "information_schema.statistics WHERE table_schema = DATABASE() AND "
                                          "table_name = 'recu' AND index_name = 'idx_recu_login_date'"))
                     .toString(),
                 QStringLiteral("login_utilisateur,date,heure,horodatage,numero"));
        s->exec(QStringLiteral("ANALYZE TABLE recu"));
        const auto [readAfter, sortedAfter, foundAfter] = plan();
        QVERIFY(!sortedAfter);
        // Reading at most two rows without a sort, the query must still find the same receipt as
        // before, and the same one as a read that ignores the index.
        QVERIFY2(readAfter <= 2, qPrintable(QString::number(readAfter)));
        QCOMPARE(foundAfter, foundBefore);
        QCOMPARE(foundAfter, s->lines(QString(guard).replace(QLatin1String("FROM recu"),
                                                            QLatin1String("FROM recu IGNORE INDEX (idx_recu_login_date)"))));
        QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM recu")).toInt(), 3000);
    }

    // Three extra steps follow the real ones, numbered latest + 1 to latest + 3. good succeeds,
    // bad alters a table that does not exist, and after must never run. Because the list is
    // indexed from 0, steps.at(latest) is good and steps.at(latest + 1) is bad.
    void failingStepLeavesTheLastGoodVersion()
    {
        auto s = ScratchDb::fromScript(fixture(QStringLiteral("year_before_version.sql")));
        QList<schema::TStep> steps = schema::steps(schema::Kind::Year);
        const int latest = steps.size();
        steps << step(latest + 1, QStringLiteral("good"),
                      QStringLiteral("CREATE TABLE IF NOT EXISTS upg_good (id INT PRIMARY KEY);\n"
                                     "SELECT 'Rien à signaler' FROM DUAL WHERE 1 = 0;\n"
                                     "SELECT CONCAT('Deux niveaux : ', 2) AS note;"))
              << step(latest + 2, QStringLiteral("bad"), QStringLiteral("ALTER TABLE upg_missing ADD COLUMN IF NOT EXISTS x INT;"))
              << step(latest + 3, QStringLiteral("after"), QStringLiteral("CREATE TABLE IF NOT EXISTS upg_after (id INT);"));

        schema::TUpgradeResult r = schema::upgrade(s->db(), steps);
        QVERIFY(!r.ok());
        QCOMPARE(r.from, 0);
        // Applied steps stay applied: the version stops at good's number, and bad and after stay
        // pending.
        QCOMPARE(r.to, latest + 1);
        QCOMPARE(r.applied.size(), latest + 1);
        QCOMPARE(r.pending, stepNames(steps, latest + 1));
        QVERIFY2(r.error.startsWith(QStringLiteral("L'étape %1 a échoué").arg(steps.at(latest + 1).name)), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("upg_missing")), qPrintable(r.error));
        QCOMPARE(schema::readVersion(s->db()), latest + 1);
        // What a step selects reaches the administrator, even when a later one fails.
        QCOMPARE(r.notes, QStringList{steps.at(latest).name + QStringLiteral(" : Deux niveaux : 2")});
        QVERIFY2(schema::describe(r).contains(QStringLiteral("Remarque de l'étape %1 : Deux niveaux : 2").arg(steps.at(latest).name)),
                 qPrintable(schema::describe(r)));
        QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                                          "AND table_name = 'upg_after'"))
                     .toInt(),
                 0);

        // Mended, the upgrade goes on from there.
        steps[latest + 1].script = QStringLiteral("CREATE TABLE IF NOT EXISTS upg_missing (id INT);");
        r = schema::upgrade(s->db(), steps);
        QVERIFY2(r.ok(), qPrintable(schema::describe(r)));
        QCOMPARE(r.from, latest + 1);
        QCOMPARE(r.applied, stepNames(steps, latest + 1));
        QCOMPARE(schema::readVersion(s->db()), latest + 3);
    }

    void newerDatabaseIsRefused()
    {
        auto s = ScratchDb::fromSchema(QStringLiteral("year.sql"));
        const int latest = schema::latestVersion(schema::Kind::Year);
        // A version above the latest, as a newer release of the program would leave it.
        schema::writeVersion(s->db(), latest + 1);
        const QString problem = schema::versionProblem(s->db(), schema::Kind::Year);
        QCOMPARE(problem, schema::newerText(s->name(), latest + 1, latest));
        QVERIFY(problem.contains(QStringLiteral("plus récente")));
        // The upgrade refuses to touch a newer database and leaves its version as it is.
        const schema::TUpgradeResult r = s->setup().upgradeDatabase(s->name(), schema::Kind::Year);
        QVERIFY(!r.ok());
        QVERIFY(r.applied.isEmpty());
        QCOMPARE(schema::readVersion(s->db()), latest + 1);
    }

    void upgradeOfAMissingDatabaseFailsClearly()
    {
        auto setup = serverSetup();
        // The name is not expected to exist on the test server; the result still carries the name,
        // and the error begins with the connection failure.
        const schema::TUpgradeResult r = setup->upgradeDatabase(QStringLiteral("upg_absent_7394"), schema::Kind::Year);
        QVERIFY(!r.ok());
        QCOMPARE(r.database, QStringLiteral("upg_absent_7394"));
        QVERIFY2(r.error.startsWith(QStringLiteral("Connexion à la base impossible")), qPrintable(r.error));
    }

    void yearDatabasesOfTheServer()
    {
        TestDatabase db;
        // A year database the wizard never opened, found by its name only.
        auto unlisted = ScratchDb::fromScript(fixture(QStringLiteral("year_before_version.sql")), QStringLiteral("bd_7392_7393"));
        // Besides the test's own active year, '7390/7391' names a year without a database and
        // '2024-2025' is written with a dash; each must produce one remark and no database name.
        db.execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:c, '1'), ('7390/7391', '0'), "
                                     "('2024-2025', '0')"),
                      {{QStringLiteral("c"), db.yearCode()}});
        auto setup = serverSetup();
        QStringList remarks;
        const QStringList names = setup->yearDatabases(db.globalDatabase(), &remarks);
        QVERIFY(names.contains(db.yearDatabase()));
        QVERIFY(names.contains(QStringLiteral("bd_7392_7393")));
        QVERIFY(!names.contains(QStringLiteral("bd_7390_7391")));
        QVERIFY(!names.contains(db.globalDatabase()));
        // Every name returned has the form bd_ followed by two four-digit years, so the global
        // database and the scratch upg_ databases are left out.
        for (const QString &n : names)
            QVERIFY2(QRegularExpression(QStringLiteral("^bd_[0-9]{4}_[0-9]{4}$")).match(n).hasMatch(), qPrintable(n));
        QCOMPARE(remarks.size(), 2);
        QVERIFY2(remarks.join(QLatin1Char('\n')).contains(QStringLiteral("bd_7390_7391")), qPrintable(remarks.join(QLatin1Char('\n'))));
        QVERIFY2(remarks.join(QLatin1Char('\n')).contains(QStringLiteral("2024-2025")), qPrintable(remarks.join(QLatin1Char('\n'))));
    }
};

TUITIONIX_TEST_MAIN(TestUpgrade)
} // namespace tst_upgrade

#include "tst_upgrade.moc"
