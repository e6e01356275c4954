#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <memory>

class TALDataModule;
class TDatabaseSetup;

// A fresh global database and a fresh year database created from sql/ on the
// server that scripts/test started (TUITIONIX_TEST_DB_* variables), dropped
// again when the fixture dies. Creating it also points the process's data
// module and session at both databases, as the start-up step would.
//
// Each fixture picks an unused school-year code in 3000..6999 (so parallel
// test programs never share a database) unless a code is given; fixed codes
// must be chosen outside that range and used by one test program only.
class TestDatabase {
public:
    explicit TestDatabase(const QString &yearCode = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString yearCode() const { return m_yearCode; }
    QString yearDatabase() const { return m_yearDb; }
    QString globalDatabase() const { return m_globalDb; }

    // Another year database on the same server (e.g. an archived year); dropped
    // with the fixture. Returns its code.
    QString addYear(const QString &yearCode = {});

    // Runs a statement on the year / global connection of the data module.
    QSqlQuery exec(const QString &sql, const QVariantMap &binds = {});
    QSqlQuery execGlobal(const QString &sql, const QVariantMap &binds = {});
    QVariant scalar(const QString &sql, const QVariantMap &binds = {});
    int count(const QString &table, const QString &where = {}, const QVariantMap &binds = {});

    // Writes a configuration file for this fixture's databases and returns its path.
    QString writeConfigFile(const QString &dir) const;

    static bool serverAvailable();
    static QString host();
    static QString port();
    static QString user();
    static QString password();

private:
    QString createYear(const QString &code);

    std::unique_ptr<TDatabaseSetup> m_setup;
    std::unique_ptr<TALDataModule> m_ownedModule;
    QString m_yearCode;
    QString m_yearDb;
    QString m_globalDb;
    QStringList m_created;
};
