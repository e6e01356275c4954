#pragma once
#include "core/SchemaUpgrade.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Creates the global and year databases of a server from the bundled schema.
// Used by the set-up tool and the test fixture.
class TDatabaseSetup {
public:
    QString host = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("3306");
    QString user;
    QString password;

    TDatabaseSetup();
    ~TDatabaseSetup();
    TDatabaseSetup(const TDatabaseSetup &) = delete;
    TDatabaseSetup &operator=(const TDatabaseSetup &) = delete;

    // Connects to the server without choosing a database. Throws
    // TAppException with a French message for an invalid port, an
    // unreachable server or a refused account.
    void connect();
    bool databaseExists(const QString &name);
    // Creates the database and loads the script (":/sql/<scriptFile>"); a
    // database made from year.sql or global.sql is stamped with the latest
    // schema version. Returns false, touching nothing, when the database
    // already exists. A failure drops what was created and throws.
    bool createDatabase(const QString &name, const QString &scriptFile);
    void dropDatabase(const QString &name);

    // Schema version of an existing database (0 when it has none). Throws.
    int databaseVersion(const QString &name);
    // Brings one database up to this build's schema; never throws.
    schema::TUpgradeResult upgradeDatabase(const QString &name, schema::Kind kind);
    // The year databases of the server: those the global database's school
    // years name and those named like one (bd_AAAA_AAAA), sorted. A school
    // year whose database is missing, or whose code is not a year code, is
    // told in remarks.
    QStringList yearDatabases(const QString &globalName, QStringList *remarks = nullptr);

    static bool isValidDatabaseName(const QString &name);
    // A TCP port: digits only, 1 to 65535.
    static bool isValidPort(const QString &port);
    static QString invalidPortText(const QString &port);

private:
    // Runs work on a connection of its own to the named database.
    void onDatabase(const QString &name, const std::function<void(QSqlDatabase)> &work);

    QString m_connectionName;
};
