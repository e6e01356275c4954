#pragma once
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantMap>
#include <QStringList>

struct TSession;
class QSqlError;

// Why the server ended a transaction on its own (TTransactionAborted).
enum class TAbortCause { Deadlock, LockWait, ConnectionLost };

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
    // Starts on a new connection when the kept one was dropped meanwhile. On
    // a cluster, first checks (at most once per node check interval) that the
    // node is still the one every desk prefers, and reopens the connections
    // there when it is not (so a read's rows are never kept across the start
    // of a transaction).
    void StartTransaction();
    // How often StartTransaction may check a cluster's preferred node.
    void setNodeCheckInterval(int ms) { m_nodeCheckMs = qMax(0, ms); }
    static constexpr int DefaultNodeCheckMs = 3000;
    // Throws TUncertainOutcome when the connection is lost while COMMIT is on
    // its way (it may have been recorded), TTransactionAborted when the server
    // had already ended the transaction.
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return m_inTransaction; }
    // The server ended the current (or, once it is over, the last) transaction
    // for this cause. Once ended, every statement and the commit of that
    // transaction throw: nothing runs on in autocommit behind the caller.
    bool lastTransactionEndedBy(TAbortCause cause) const { return m_aborted && m_abortCause == cause; }
    // It ended because the connection to a cluster node was lost before its
    // COMMIT was sent: nothing of it was committed, and another node of the
    // configured list can take it from the start.
    bool lastTransactionLostItsNode() const { return lastTransactionEndedBy(TAbortCause::ConnectionLost) && m_lostNode; }
    // Commits that went through since the module was created.
    quint64 commitCount() const { return m_commits; }
    // Transactions started since the module was created: tells whether the
    // transaction lastTransactionEndedBy speaks of began after a given moment.
    quint64 transactionCount() const { return m_transactions; }

    // Kept for callers that tidy up after a failure: there are no shared
    // datasets left open between calls, so this only clears the flags of a
    // transaction the server already dropped.
    void CloseAllDataSet();

    // Run a statement with bound values (":name" placeholders) and return the
    // positioned-before-first query. Throws on any error.
    // A deadlock, a lock wait timeout or a lost connection throws
    // TTransactionAborted (TUncertainOutcome for a write lost outside a
    // transaction, core/TransactionOutcome.h), with a French message.
    QSqlQuery execYear(const QString &sql, const QVariantMap &binds = {});
    QSqlQuery execGlobal(const QString &sql, const QVariantMap &binds = {});
    static QSqlQuery exec(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {});

    // After a lost connection only a plain read outside any transaction is run
    // again (a write may have run before its answer was lost).
    static bool isReadOnlyStatement(const QString &sql);
    static bool mayReplay(const QString &sql, const QString &nativeErrorCode, bool inTransaction);
    // Error codes of a connection that is gone (2006, 2013, ...).
    static bool isConnectionLostCode(const QString &nativeErrorCode);

    // Turns an error of a statement on the year connection into the exception
    // execYear throws, recording a transaction the server ended. For code
    // that runs its own QSqlQuery on the year connection.
    [[noreturn]] void failYear(const QSqlError &err);

    // Closes the year connection (a transaction on it is lost); the next
    // statement opens a new one.
    void dropYearConnection();

    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalarYear(const QString &sql, const QVariantMap &binds = {});
    QVariant scalarGlobal(const QString &sql, const QVariantMap &binds = {});

private:
    static void applyParams(QSqlDatabase &db, const TSession &s, const QString &database);
    static void prove(QSqlDatabase &db);
    static QSqlDatabase opened(const QString &name);

    void markAborted(TAbortCause cause);
    void preferNodeBetweenOperations();

    bool m_inTransaction = false;
    bool m_aborted = false;
    TAbortCause m_abortCause = TAbortCause::Deadlock;
    bool m_lostNode = false;
    quint64 m_commits = 0;
    quint64 m_transactions = 0;
    int m_nodeCheckMs = DefaultNodeCheckMs;
};

// Shorthand for TALDataModule::instance(), throwing when none exists.
TALDataModule &dataModule();
