/*
 * Creates, for each fixture, a global database from global.sql and a year database from year.sql
 * on the server named by the TUITIONIX_TEST_DB_* variables, using TDatabaseSetup. Every created
 * name goes into m_created, and the destructor drops each one. After creating both databases, the
 * constructor resets the process session and configures the data module's global and year
 * connections on them, making a data module first if none exists. exec, execGlobal and scalar all
 * go through those data-module connections, so they see the same transactions as the code under
 * test.
 */
#include "TestDatabase.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Cipher.h"
#include "core/ConfigFile.h"
#include "core/DatabaseSetup.h"
#include "core/Fonctions.h"
#include "core/Session.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

bool TestDatabase::serverAvailable() { return !qEnvironmentVariable("TUITIONIX_TEST_DB_PORT").isEmpty(); }
QString TestDatabase::host()
{
    const QString h = qEnvironmentVariable("TUITIONIX_TEST_DB_HOST");
    return h.isEmpty() ? QStringLiteral("127.0.0.1") : h;
}
QString TestDatabase::port() { return qEnvironmentVariable("TUITIONIX_TEST_DB_PORT"); }
QString TestDatabase::user() { return qEnvironmentVariable("TUITIONIX_TEST_DB_USER"); }
QString TestDatabase::password() { return qEnvironmentVariable("TUITIONIX_TEST_DB_PASSWORD"); }

TestDatabase::TestDatabase(const QString &yearCode)
{
    // qFatal ends the whole test program here, not just the current test.
    if (!serverAvailable())
        qFatal("No test database server: run the tests through scripts/test "
               "(it starts one and sets TUITIONIX_TEST_DB_*).");
    m_setup = std::make_unique<TDatabaseSetup>();
    m_setup->host = host();
    m_setup->port = port();
    m_setup->user = user();
    m_setup->password = password();
    m_setup->connect();

    // Global database under a unique name.
    for (;;) {
        // Names run from veltor_t0 to veltor_t99999999. Whenever createDatabase returns false, a
        // new random name is tried.
        const QString name = QStringLiteral("veltor_t%1").arg(QRandomGenerator::global()->bounded(100000000));
        if (m_setup->createDatabase(name, QStringLiteral("global.sql"))) {
            m_globalDb = name;
            m_created << name;
            break;
        }
    }
    m_yearCode = createYear(yearCode);
    m_yearDb = yearDatabaseName(m_yearCode);

    // An existing data module is reused; only when there is none does the fixture own one, which
    // is destroyed with the fixture.
    if (!TALDataModule::instance())
        m_ownedModule = std::make_unique<TALDataModule>();
    TSession &s = session();
    // The session is reset to its defaults first, so nothing left by an earlier fixture carries
    // over.
    s = TSession();
    s.Serveur = host();
    s.Port = port();
    s.Utilisateur = user();
    s.MotDePasse = password();
    s.BaseDeDonneesAL = m_globalDb;
    s.Annee = m_yearCode;
    s.BaseDeDonnees = m_yearDb;
    s.AnneeActive = true;
    s.CanEditArchive = true;
    TALDataModule::instance()->configureGlobalConnection(s, m_globalDb);
    TALDataModule::instance()->configureYearConnection(s, m_yearDb);
}

QString TestDatabase::createYear(const QString &code)
{
    if (!code.isEmpty()) {
        const QString db = yearDatabaseName(code);
        // A fixed code may be left over from an interrupted run of the same test.
        m_setup->dropDatabase(db);
        if (!m_setup->createDatabase(db, QStringLiteral("year.sql")))
            qFatal("Could not create the year database");
        m_created << db;
        return code;
    }
    // Random years stay in 3000..6999: tests that need a fixed code use one
    // from 7000 upward (or a real past year), so the two never meet.
    for (;;) {
        // For example, a draw of 1123 gives y = 4123 and the code "4123/4124". A failed creation
        // draws again.
        const int y = 3000 + int(QRandomGenerator::global()->bounded(4000));
        const QString c = QString::number(y) + QLatin1Char('/') + QString::number(y + 1);
        if (m_setup->createDatabase(yearDatabaseName(c), QStringLiteral("year.sql"))) {
            m_created << yearDatabaseName(c);
            return c;
        }
    }
}

// An added year is recorded in m_created and dropped with the fixture, but the session and
// connections stay on the first year.
QString TestDatabase::addYear(const QString &yearCode) { return createYear(yearCode); }

TestDatabase::~TestDatabase()
{
    if (TALDataModule *dm = TALDataModule::instance()) {
        // Any open transaction is rolled back and the connections are closed before the drops, so
        // this process keeps nothing open on a database that is about to be dropped.
        dm->RollbackTransaction();
        dm->closeConnections();
    }
    for (const QString &db : m_created) {
        // A failed drop is only warned about, so the remaining databases are still dropped.
        try {
            m_setup->dropDatabase(db);
        } catch (const TAppException &e) {
            qWarning("Could not drop %s: %s", qPrintable(db), e.what());
        }
    }
    // The session is reset last, so the next fixture or test starts from defaults.
    session() = TSession();
}

QSqlQuery TestDatabase::exec(const QString &sql, const QVariantMap &binds)
{
    return dataModule().execYear(sql, binds);
}

QSqlQuery TestDatabase::execGlobal(const QString &sql, const QVariantMap &binds)
{
    return dataModule().execGlobal(sql, binds);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantMap &binds)
{
    return dataModule().scalarYear(sql, binds);
}

int TestDatabase::count(const QString &table, const QString &where, const QVariantMap &binds)
{
    // table and where are spliced as text, and only binds are bound. For example, count("eleve",
    // "exclu = :e", {{"e", "2"}}) runs SELECT COUNT(*) FROM eleve WHERE exclu = :e.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return scalar(sql, binds).toInt();
}

QString TestDatabase::writeConfigFile(const QString &dir) const
{
    // The file names the global database and the server account, but no year; it is written to
    // config_veltor.ini in dir with cipherPassphrase().
    TConfigFile cfg;
    cfg.name = m_globalDb;
    cfg.server = host();
    cfg.port = port();
    cfg.user = user();
    cfg.password = password();
    const QString path = QDir(dir).filePath(QStringLiteral("config_veltor.ini"));
    ::writeConfigFile(path, cfg, cipherPassphrase());
    return path;
}
