#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ServerList.h"
#include "core/Session.h"
#include "core/TransactionOutcome.h"

#include <QHash>
#include <QRandomGenerator>

#include <QSqlError>
#include <QSqlRecord>

namespace {
TALDataModule *g_instance = nullptr;

// The servers each connection may use and the one it uses now.
QHash<QString, servers::TNodeChoice> &targets()
{
    static QHash<QString, servers::TNodeChoice> t;
    return t;
}

// Connections that reach a node of a synchronous cluster (decided at each
// opening). There, another node's change may end a transaction of ours
// between two statements, and the server can lose the error that should tell
// us (when the next command is one without an answer, such as closing a
// prepared statement): the statements after it would then commit one by one.
// So a cluster transaction runs with autocommit off and carries a marker row
// in a temporary table, checked just before COMMIT.
QHash<QString, bool> &clusterConnections()
{
    static QHash<QString, bool> c;
    return c;
}

bool isClusterNode(QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'")) && q.next()
           && q.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
}

QString serversText(const QList<servers::TAddress> &list)
{
    QStringList parts;
    for (const servers::TAddress &a : list)
        parts << (a.port > 0 ? QStringLiteral("%1:%2").arg(a.host).arg(a.port) : a.host);
    return parts.join(QStringLiteral(", "));
}

QString driverError(const QSqlError &e)
{
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("Erreur inconnue du serveur de base de données.") : t;
}

bool isConnectionLost(const QSqlError &e) { return TALDataModule::isConnectionLostCode(e.nativeErrorCode()); }

QString connectionLostText(const QSqlError &e)
{
    return outcome::uncertainLead() + QStringLiteral(" : l'opération n'a peut-être pas "
                                                     "été enregistrée. Vérifiez avant de la recommencer.\r\n") +
           driverError(e);
}
} // namespace

bool TALDataModule::isConnectionLostCode(const QString &code)
{
    // Gone away, lost during a query (plain and extended), killed, dropped
    // for inactivity, server shutting down.
    // 1047: a cluster node that lost its cluster refuses every statement.
    static const QStringList codes{QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                   QStringLiteral("1927"), QStringLiteral("4031"), QStringLiteral("1053"),
                                   QStringLiteral("1047")};
    return codes.contains(code);
}

bool TALDataModule::isReadOnlyStatement(const QString &sql)
{
    const QString t = sql.trimmed();
    int end = 0;
    while (end < t.size() && t.at(end).isLetter())
        ++end;
    const QString word = t.left(end).toUpper();
    if (word != QLatin1String("SELECT") && word != QLatin1String("SHOW") && word != QLatin1String("DESCRIBE")
        && word != QLatin1String("DESC") && word != QLatin1String("EXPLAIN"))
        return false;
    // A locking read belongs to a transaction; SELECT ... INTO writes.
    const QString u = t.toUpper();
    return !u.contains(QLatin1String(" FOR UPDATE")) && !u.contains(QLatin1String(" LOCK IN SHARE MODE"))
           && !u.contains(QLatin1String(" INTO "));
}

bool TALDataModule::mayReplay(const QString &sql, const QString &nativeErrorCode, bool inTransaction)
{
    // A lost connection may have run the statement before its answer was lost,
    // and an open transaction died with it: only a plain read outside any
    // transaction is run again, on a new connection.
    if (inTransaction)
        return false;
    if (!isConnectionLostCode(nativeErrorCode))
        return false;
    return isReadOnlyStatement(sql);
}

TALDataModule::TALDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ALDataModule"));
    if (!QSqlDatabase::contains(QLatin1String(YearConnectionName)))
        QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QLatin1String(YearConnectionName));
    if (!QSqlDatabase::contains(QLatin1String(GlobalConnectionName)))
        QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QLatin1String(GlobalConnectionName));
    g_instance = this;
}

TALDataModule::~TALDataModule()
{
    closeConnections();
    if (g_instance == this)
        g_instance = nullptr;
    QSqlDatabase::removeDatabase(QLatin1String(YearConnectionName));
    QSqlDatabase::removeDatabase(QLatin1String(GlobalConnectionName));
}

TALDataModule *TALDataModule::instance() { return g_instance; }

TALDataModule &dataModule()
{
    if (!g_instance)
        throw TAppException(QStringLiteral("Le module de données n'est pas initialisé."));
    return *g_instance;
}

QStringList TALDataModule::connectionParams(const TSession &s, const QString &database)
{
    return {QStringLiteral("HostName=") + s.Serveur, QStringLiteral("Database=") + database,
            QStringLiteral("User_Name=") + s.Utilisateur, QStringLiteral("Port=") + s.Port,
            QStringLiteral("Password=") + s.MotDePasse};
}

void TALDataModule::applyParams(QSqlDatabase &db, const TSession &s, const QString &database)
{
    db.close();
    bool ok = false;
    const int port = s.Port.trimmed().toInt(&ok);
    const bool portOk = ok && port > 0 && port <= 65535;
    const servers::TNodeChoice choice(servers::parse(s.Serveur, portOk ? QString::number(port) : QString()));
    targets().insert(db.connectionName(), choice);
    db.setHostName(choice.addresses().first().host);
    db.setPort(choice.addresses().first().port);
    db.setDatabaseName(database);
    db.setUserName(s.Utilisateur);
    db.setPassword(s.MotDePasse);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
}

namespace {
// Opens db on its server; with several, on the one the rule prefers (the
// first that answers, or a cluster's preferred node). Throws with the
// driver's text when none answers.
void openAnswering(QSqlDatabase &db)
{
    auto it = targets().find(db.connectionName());
    if (it == targets().end() || it->addresses().size() < 2) {
        if (!db.open())
            throw TAppException(driverError(db.lastError()));
        clusterConnections().insert(db.connectionName(), isClusterNode(db));
        return;
    }
    if (it->open(db)) {
        clusterConnections().insert(db.connectionName(), isClusterNode(db));
        return;
    }
    throw TAppException(QStringLiteral("Aucun des serveurs de base de données (%1) ne répond.\r\n")
                            .arg(serversText(it->addresses()))
                        + db.lastError().text().trimmed());
}
} // namespace

void TALDataModule::prove(QSqlDatabase &db)
{
    openAnswering(db);
    db.close();
}

void TALDataModule::configureGlobalConnection(const TSession &s, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(GlobalConnectionName), false);
    applyParams(db, s, database);
    prove(db);
}

void TALDataModule::configureYearConnection(const TSession &s, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(YearConnectionName), false);
    m_inTransaction = false;
    m_aborted = false;
    applyParams(db, s, database);
    prove(db);
}

void TALDataModule::closeConnections()
{
    m_inTransaction = false;
    for (const char *name : {YearConnectionName, GlobalConnectionName}) {
        if (QSqlDatabase::contains(QLatin1String(name))) {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(name), false);
            db.close();
        }
    }
}

QSqlDatabase TALDataModule::opened(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isOpen())
        openAnswering(db);
    return db;
}

QSqlDatabase TALDataModule::yearConnection() { return opened(QLatin1String(YearConnectionName)); }
QSqlDatabase TALDataModule::globalConnection() { return opened(QLatin1String(GlobalConnectionName)); }

void TALDataModule::preferNodeBetweenOperations()
{
    const QString year = QLatin1String(YearConnectionName);
    auto it = targets().find(year);
    if (it == targets().end())
        return;
    QSqlDatabase db = QSqlDatabase::database(year, false);
    if (!it->shouldMove(db, m_nodeCheckMs))
        return;
    qWarning("Moving to the node the cluster's desks write on");
    db.close(); // reopened on that node by the next statement
    // The global connection follows, unless a transaction of its own is open.
    QSqlDatabase global = QSqlDatabase::database(QLatin1String(GlobalConnectionName), false);
    if (global.isOpen() && targets().contains(global.connectionName())) {
        QSqlQuery q(global);
        if (q.exec(QStringLiteral("SELECT @@in_transaction")) && q.next() && q.value(0).toInt() == 0)
            global.close();
    }
}

void TALDataModule::StartTransaction()
{
    if (m_inTransaction)
        RollbackTransaction();
    m_aborted = false;
    // Between operations: the only moment a desk changes node by choice.
    preferNodeBetweenOperations();
    QSqlDatabase db = yearConnection();
    if (!db.transaction()) {
        // The connection may have been dropped by the server: reopen once.
        const QSqlError err = db.lastError();
        if (!isConnectionLost(err))
            throw TAppException(driverError(err));
        db.close();
        db = yearConnection();
        if (!db.transaction())
            throw TAppException(driverError(db.lastError()));
    }
    m_inTransaction = true;
    ++m_transactions;
    if (clusterConnections().value(db.connectionName())) {
        try {
            // Autocommit off: should the server end this transaction without
            // a word, what follows waits in a new one instead of committing.
            exec(db, QStringLiteral("SET autocommit = 0"));
            exec(db, QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tx_marqueur (n BIGINT NOT NULL) ENGINE=InnoDB"));
            exec(db, QStringLiteral("DELETE FROM tx_marqueur"));
            exec(db, QStringLiteral("SET @tx_marqueur = :t"),
                 {{QStringLiteral("t"), qint64(QRandomGenerator::global()->generate64() >> 1)}});
            exec(db, QStringLiteral("INSERT INTO tx_marqueur (n) VALUES (@tx_marqueur)"));
        } catch (const TAppException &) {
            RollbackTransaction();
            throw;
        }
    }
}

namespace {
// The cluster transaction is still the one StartTransaction began: its marker
// row is there. Plain text statements only, so no prepared statement is
// closed between this check and the COMMIT.
bool markerPresent(QSqlDatabase &db, QSqlError &err)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM tx_marqueur WHERE n = @tx_marqueur"))) {
        err = q.lastError();
        return false;
    }
    return q.next() && q.value(0).toInt() == 1;
}

void autocommitBack(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET autocommit = 1"));
}
} // namespace

void TALDataModule::CommitTransaction()
{
    if (!m_inTransaction)
        return;
    if (m_aborted) {
        // Committing now would only commit what ran after the server's end.
        RollbackTransaction();
        throw TTransactionAborted(m_abortCause, outcome::abortedText(m_abortCause));
    }
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(YearConnectionName), false);
    m_inTransaction = false;
    if (!db.isOpen()) {
        // Closed under the transaction: its work went with the connection.
        markAborted(TAbortCause::ConnectionLost);
        throw TTransactionAborted(TAbortCause::ConnectionLost, outcome::abortedText(TAbortCause::ConnectionLost));
    }
    const bool cluster = clusterConnections().value(db.connectionName());
    if (cluster) {
        QSqlError err;
        if (!markerPresent(db, err)) {
            if (isConnectionLost(err)) {
                db.close();
                markAborted(TAbortCause::ConnectionLost);
                throw TTransactionAborted(TAbortCause::ConnectionLost,
                                          outcome::abortedText(TAbortCause::ConnectionLost));
            }
            // Ended by the cluster for a conflict, told or not: nothing of it
            // is kept, and what ran after it is thrown away with this rollback.
            qWarning("Cluster transaction ended by the server before COMMIT: %s", qPrintable(err.text()));
            db.rollback();
            autocommitBack(db);
            markAborted(TAbortCause::Deadlock);
            throw TTransactionAborted(TAbortCause::Deadlock, outcome::abortedText(TAbortCause::Deadlock));
        }
    }
    const bool committed = db.commit();
    if (cluster && db.isOpen())
        autocommitBack(db);
    if (!committed) {
        const QSqlError err = db.lastError();
        qWarning("COMMIT failed: %s", qPrintable(driverError(err)));
        if (isConnectionLost(err)) {
            // The server may have committed before the answer was lost.
            db.close();
            throw TUncertainOutcome(outcome::uncertainCommitText());
        }
        db.rollback();
        if (err.nativeErrorCode() == QLatin1String("1213")) {
            // A cluster refusing the transaction at certification: nothing was committed.
            markAborted(TAbortCause::Deadlock);
            throw TTransactionAborted(TAbortCause::Deadlock, outcome::abortedText(TAbortCause::Deadlock));
        }
        throw TAppException(driverError(err));
    }
    ++m_commits;
}

void TALDataModule::RollbackTransaction()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(YearConnectionName), false);
    if (db.isOpen()) {
        db.rollback();
        if (clusterConnections().value(db.connectionName()))
            autocommitBack(db);
    }
}

void TALDataModule::markAborted(TAbortCause cause)
{
    m_aborted = true;
    m_abortCause = cause;
    const QString year = QLatin1String(YearConnectionName);
    const auto it = targets().constFind(year);
    m_lostNode = cause == TAbortCause::ConnectionLost && clusterConnections().value(year) && it != targets().cend()
                 && it->addresses().size() > 1;
}

void TALDataModule::dropYearConnection()
{
    m_inTransaction = false;
    QSqlDatabase::database(QLatin1String(YearConnectionName), false).close();
}

void TALDataModule::failYear(const QSqlError &err)
{
    const QString code = err.nativeErrorCode();
    if (isConnectionLost(err)) {
        qWarning("Year connection lost: %s", qPrintable(driverError(err)));
        // Whatever happens next runs on a new connection; inside a
        // transaction the statements left are refused (m_aborted) until its
        // owner has ended it.
        QSqlDatabase::database(QLatin1String(YearConnectionName), false).close();
        if (!m_inTransaction)
            throw TUncertainOutcome(connectionLostText(err));
        markAborted(TAbortCause::ConnectionLost);
        throw TTransactionAborted(TAbortCause::ConnectionLost, outcome::abortedText(TAbortCause::ConnectionLost));
    }
    if (code == QLatin1String("1213") || code == QLatin1String("1205")) {
        qWarning("Year connection: %s", qPrintable(driverError(err)));
        const TAbortCause cause = code == QLatin1String("1213") ? TAbortCause::Deadlock : TAbortCause::LockWait;
        // A deadlock rolled the whole transaction back; a lock wait timeout at
        // least the statement (the whole transaction with
        // innodb_rollback_on_timeout): either way it cannot go on.
        if (m_inTransaction)
            markAborted(cause);
        throw TTransactionAborted(cause, outcome::abortedText(cause));
    }
    throw TAppException(driverError(err));
}

void TALDataModule::CloseAllDataSet()
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(YearConnectionName), false);
    if (!db.isOpen())
        m_inTransaction = false;
}

namespace {
bool tryExec(QSqlDatabase db, const QString &sql, const QVariantMap &binds, QSqlQuery &q, QSqlError &err)
{
    q = QSqlQuery(db);
    q.setForwardOnly(true);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (auto it = binds.cbegin(); it != binds.cend(); ++it) {
                const QString key = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
                q.bindValue(key, it.value());
            }
            ok = q.exec();
        }
    }
    if (!ok)
        err = q.lastError();
    return ok;
}
} // namespace

QSqlQuery TALDataModule::exec(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    QSqlQuery q;
    QSqlError err;
    if (!tryExec(db, sql, binds, q, err))
        throw TAppException(driverError(err));
    return q;
}

QSqlQuery TALDataModule::execYear(const QString &sql, const QVariantMap &binds)
{
    if (m_inTransaction && m_aborted)
        throw TTransactionAborted(m_abortCause, outcome::abortedText(m_abortCause));
    QSqlQuery q;
    QSqlError err;
    if (tryExec(yearConnection(), sql, binds, q, err))
        return q;
    if (!isConnectionLost(err) || !mayReplay(sql, err.nativeErrorCode(), m_inTransaction))
        failYear(err);
    QSqlDatabase::database(QLatin1String(YearConnectionName), false).close();
    return exec(yearConnection(), sql, binds);
}

QSqlQuery TALDataModule::execGlobal(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery q;
    QSqlError err;
    if (tryExec(globalConnection(), sql, binds, q, err))
        return q;
    if (!isConnectionLost(err))
        throw TAppException(driverError(err));
    // A transaction on the global connection (the wizard's) is only made of
    // writes, which are never run again.
    const bool replay = mayReplay(sql, err.nativeErrorCode(), false);
    QSqlDatabase::database(QLatin1String(GlobalConnectionName), false).close();
    if (!replay)
        throw TUncertainOutcome(connectionLostText(err));
    return exec(globalConnection(), sql, binds);
}

QVariant TALDataModule::scalarYear(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery q = execYear(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

QVariant TALDataModule::scalarGlobal(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery q = execGlobal(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}
