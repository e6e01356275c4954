#pragma once
#include <QString>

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
    // Creates the database and loads the script (":/sql/<scriptFile>").
    // Returns false, touching nothing, when the database already exists.
    // A failure drops what was created and throws.
    bool createDatabase(const QString &name, const QString &scriptFile);
    void dropDatabase(const QString &name);

    static bool isValidDatabaseName(const QString &name);
    // A TCP port: digits only, 1 to 65535.
    static bool isValidPort(const QString &port);
    static QString invalidPortText(const QString &port);

private:
    QString m_connectionName;
};
