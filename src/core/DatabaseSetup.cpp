/*
 * Drives a MySQL server for setting databases up. connect registers one named Qt connection with
 * no database chosen, and databaseExists, createDatabase, dropDatabase and yearDatabases query
 * through it. Work inside one database goes through onDatabase: it clones that server connection
 * under a second name, selects the database, runs a callback and removes the clone, so the server
 * connection itself is never changed. The query methods expect connect to have succeeded first,
 * and a database name reaches SQL text only after isValidDatabaseName accepts it.
 */
#include "core/DatabaseSetup.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/ServerList.h"
#include "core/SqlScript.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// A random suffix keeps this connection name apart from those of other objects and of the
// application, since Qt keys connections by name across the whole process.
TDatabaseSetup::TDatabaseSetup()
    : m_connectionName(QStringLiteral("SETUP_%1").arg(QRandomGenerator::global()->generate()))
{
}

TDatabaseSetup::~TDatabaseSetup()
{
    // The connection exists only once connect has run; database(..., false) fetches it without
    // opening it, and closing it ends the server session along with this object.
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool TDatabaseSetup::isValidDatabaseName(const QString &name)
{
    // Only ASCII letters, digits and underscores, 1 to 64 characters, so the name can sit between
    // backquotes in CREATE and DROP text: bd_2024_2025 passes, while a name with a backquote,
    // space or dot fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(name).hasMatch();
}

void TDatabaseSetup::connect()
{
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
    // A second call reuses the registered connection, and closing it first makes the new account
    // and hosts apply to the next open.
    db.close();
    // A bad port is never replaced by the driver's default: that could reach another server.
    if (!isValidPort(port))
        throw TAppException(invalidPortText(port));
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    // The host may list the nodes of a cluster: the one every desk writes on.
    int current = 0;
    if (servers::openPreferred(db, servers::parse(host, port), &current))
        return;
    const QSqlError err = db.lastError();
    const QString code = err.nativeErrorCode();
    // The native code picks the message: 1045 gives the refused-account text, and 2002, 2003 or
    // 2005 the unreachable-server text. Any other code gets the generic text, and each message
    // carries the driver's own error.
    if (code == QLatin1String("1045"))
        throw TAppException(QStringLiteral("Le serveur refuse le compte \"%1\" : mot de passe incorrect ou compte "
                                           "inconnu.\r\n%2").arg(user, err.text()));
    if (code == QLatin1String("2002") || code == QLatin1String("2003") || code == QLatin1String("2005"))
        throw TAppException(QStringLiteral("Le serveur de base de données %1:%2 est injoignable.\r\n%3")
                                .arg(host, port, err.text()));
    throw TAppException(QStringLiteral("Connexion au serveur impossible.\r\n") + err.text());
}

bool TDatabaseSetup::databaseExists(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery q = TALDataModule::exec(db, QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                         "WHERE SCHEMA_NAME = :name"),
                                      {{QStringLiteral("name"), name}});
    return q.next();
}

bool TDatabaseSetup::createDatabase(const QString &name, const QString &scriptFile)
{
    if (!isValidDatabaseName(name))
        throw TAppException(QStringLiteral("Nom de base de données invalide : ") + name);
    // The script is read before anything is created, so whatever bundledSqlScript throws leaves
    // the server as it was.
    const QString script = bundledSqlScript(scriptFile);
    QSqlDatabase server = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery create(server);
    if (!create.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name))) {
        // This return comes before the try below, so the cleanup drop can only remove a database
        // this call created.
        if (create.lastError().nativeErrorCode() == QLatin1String("1007"))
            return false; // already there: left untouched
        throw TAppException(create.lastError().text());
    }
    try {
        onDatabase(name, [&](QSqlDatabase db) {
            runSqlScript(db, script);
            // Only these two scripts carry a schema kind; any other script is loaded without a
            // stamp.
            if (scriptFile == QLatin1String("year.sql"))
                schema::stamp(db, schema::Kind::Year);
            else if (scriptFile == QLatin1String("global.sql"))
                schema::stamp(db, schema::Kind::Global);
        });
    } catch (...) {
        dropDatabase(name);
        throw;
    }
    return true;
}

void TDatabaseSetup::onDatabase(const QString &name, const std::function<void(QSqlDatabase)> &work)
{
    if (!isValidDatabaseName(name))
        throw TAppException(QStringLiteral("Nom de base de données invalide : ") + name);
    const QString conn = m_connectionName + QStringLiteral("_") + name;
    try {
        {
            // The clone copies the driver, host, port, account and options of the server
            // connection. The inner block destroys the clone's handle before removeDatabase, as Qt
            // expects, and on a throw unwinding has already destroyed it when the catch runs.
            QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(m_connectionName, false), conn);
            db.setDatabaseName(name);
            if (!db.open())
                throw TAppException(db.lastError().text());
            work(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    } catch (...) {
        QSqlDatabase::removeDatabase(conn);
        throw;
    }
}

int TDatabaseSetup::databaseVersion(const QString &name)
{
    int version = 0;
    onDatabase(name, [&](QSqlDatabase db) { version = schema::readVersion(db); });
    return version;
}

schema::TUpgradeResult TDatabaseSetup::upgradeDatabase(const QString &name, schema::Kind kind)
{
    schema::TUpgradeResult r;
    r.database = name;
    try {
        // schema::upgrade returns a whole result that replaces r, so the name is set again
        // afterwards. A TAppException, such as a refused name or a failed open, becomes r.error.
        onDatabase(name, [&](QSqlDatabase db) { r = schema::upgrade(db, kind); });
    } catch (const TAppException &e) {
        r.error = QStringLiteral("Connexion à la base impossible : ") + e.message();
    }
    r.database = name;
    return r;
}

QStringList TDatabaseSetup::yearDatabases(const QString &globalName, QStringList *remarks)
{
    QSqlDatabase server = QSqlDatabase::database(m_connectionName, false);
    QStringList names;
    // In SQL the pattern reads bd\_%, so the underscore is literal. The expression then keeps only
    // bd_ followed by two four-digit groups: bd_2023_2024 is kept and bd_archive is not.
    QSqlQuery named = TALDataModule::exec(server, QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                                 "WHERE SCHEMA_NAME LIKE 'bd\\_%'"));
    static const QRegularExpression yearName(QStringLiteral("^bd_[0-9]{4}_[0-9]{4}$"));
    while (named.next())
        if (yearName.match(named.value(0).toString()).hasMatch())
            names << named.value(0).toString();
    // A year the school opened is upgraded even if its name were not found
    // above; one whose database is gone is only told.
    if (!globalName.isEmpty() && databaseExists(globalName)) {
        // Each school-year code maps through yearDatabaseName, so 2023/2024 gives bd_2023_2024.
        // The existence check runs on the server connection, not on the clone.
        onDatabase(globalName, [&](QSqlDatabase db) {
            QSqlQuery q = TALDataModule::exec(db, QStringLiteral("SELECT code FROM annee_scolaire ORDER BY code"));
            while (q.next()) {
                const QString code = q.value(0).toString().trimmed();
                if (!isValidSchoolYearCode(code)) {
                    if (remarks)
                        *remarks << QStringLiteral("L'année scolaire \"%1\" de %2 n'a pas un code AAAA/AAAA : "
                                                   "aucune base ne lui correspond.")
                                        .arg(code, globalName);
                    continue;
                }
                const QString db = yearDatabaseName(code);
                if (names.contains(db))
                    continue;
                if (databaseExists(db))
                    names << db;
                else if (remarks)
                    *remarks << QStringLiteral("La base %1 de l'année scolaire %2 est introuvable sur le serveur.")
                                    .arg(db, code);
            }
        });
    }
    // In name order, which for this naming is chronological: bd_2022_2023 comes before
    // bd_2023_2024.
    names.sort();
    names.removeDuplicates();
    return names;
}

void TDatabaseSetup::dropDatabase(const QString &name)
{
    if (!isValidDatabaseName(name))
        throw TAppException(QStringLiteral("Nom de base de données invalide : ") + name);
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name)))
        throw TAppException(q.lastError().text());
}

bool TDatabaseSetup::isValidPort(const QString &port)
{
    const QString t = port.trimmed();
    // The length test runs before toInt, and the digit loop refuses signs and inner blanks. " 3306
    // " passes, "0" and "70000" fail the range, and "+80" and "123456" fail earlier.
    if (t.isEmpty() || t.size() > 5)
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int p = t.toInt();
    return p >= 1 && p <= 65535;
}

QString TDatabaseSetup::invalidPortText(const QString &port)
{
    return QStringLiteral("Port invalide : \"") + port + QStringLiteral("\". Le port doit être un nombre entre 1 et 65535.");
}
