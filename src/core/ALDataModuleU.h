#pragma once
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantMap>
#include <QStringList>

struct TSession;

// Owner of the two database connections: the year database of the session
// ("ALCONNECTION") and the global database. Every statement of the
// application goes through here with bound values; driver errors become
// TAppException carrying the driver's text.
class TALDataModule : public QObject {
    Q_OBJECT
public:
    static constexpr const char *YearConnectionName = "ALCONNECTION";
    static constexpr const char *GlobalConnectionName = "ALACADEMYLEDGER";

    explicit TALDataModule(QObject *parent = nullptr);
    ~TALDataModule() override;

    // The process-wide instance (created by main() or the test fixture).
    static TALDataModule *instance();

    // The five connection entries in their fixed order, as documented:
    // HostName, Database, User_Name, Port, Password.
    static QStringList connectionParams(const TSession &s, const QString &database);

    // Close, reconfigure and prove (open then close) a connection.
    // Throws TAppException with the driver's text when it cannot connect.
    void configureGlobalConnection(const TSession &s, const QString &database);
    void configureYearConnection(const TSession &s, const QString &database);
    void closeConnections();

    // Connections, opened on demand.
    QSqlDatabase yearConnection();
    QSqlDatabase globalConnection();

    // Transactions of the year connection; at most one is open.
    void StartTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return m_inTransaction; }

    // Kept for callers that tidy up after a failure: there are no shared
    // datasets left open between calls, so this only clears the flags of a
    // transaction the server already dropped.
    void CloseAllDataSet();

    // Run a statement with bound values (":name" placeholders) and return the
    // positioned-before-first query. Throws on any error.
    QSqlQuery execYear(const QString &sql, const QVariantMap &binds = {});
    QSqlQuery execGlobal(const QString &sql, const QVariantMap &binds = {});
    static QSqlQuery exec(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {});

    // After a lost connection only a plain read outside any transaction is run
    // again (a write may have run before its answer was lost).
    static bool isReadOnlyStatement(const QString &sql);
    static bool mayReplay(const QString &sql, const QString &nativeErrorCode, bool inTransaction);

    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalarYear(const QString &sql, const QVariantMap &binds = {});
    QVariant scalarGlobal(const QString &sql, const QVariantMap &binds = {});

private:
    static void applyParams(QSqlDatabase &db, const TSession &s, const QString &database);
    static void prove(QSqlDatabase &db);
    static QSqlDatabase opened(const QString &name);

    bool m_inTransaction = false;
};

// Shorthand for TALDataModule::instance(), throwing when none exists.
TALDataModule &dataModule();
