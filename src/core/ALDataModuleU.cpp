#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {
TALDataModule *g_instance = nullptr;

QString driverError(const QSqlError &e)
{
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("Erreur inconnue du serveur de base de données.") : t;
}

bool isConnectionLost(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("2006") || code == QLatin1String("2013");
}

QString connectionLostText(const QSqlError &e)
{
    return QStringLiteral("La connexion au serveur de base de données a été perdue : l'opération n'a peut-être pas "
                          "été enregistrée. Vérifiez avant de la recommencer.\r\n") +
           driverError(e);
}
} // namespace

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
    if (nativeErrorCode != QLatin1String("2006") && nativeErrorCode != QLatin1String("2013"))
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
    db.setHostName(s.Serveur);
    db.setDatabaseName(database);
    db.setUserName(s.Utilisateur);
    bool ok = false;
    const int port = s.Port.trimmed().toInt(&ok);
    db.setPort(ok ? port : -1);
    db.setPassword(s.MotDePasse);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
}

void TALDataModule::prove(QSqlDatabase &db)
{
    const bool ok = db.open();
    const QSqlError err = db.lastError();
    db.close();
    if (!ok)
        throw TAppException(driverError(err));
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
    if (!db.isOpen() && !db.open())
        throw TAppException(driverError(db.lastError()));
    return db;
}

QSqlDatabase TALDataModule::yearConnection() { return opened(QLatin1String(YearConnectionName)); }
QSqlDatabase TALDataModule::globalConnection() { return opened(QLatin1String(GlobalConnectionName)); }

void TALDataModule::StartTransaction()
{
    if (m_inTransaction)
        RollbackTransaction();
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
}

void TALDataModule::CommitTransaction()
{
    if (!m_inTransaction)
        return;
    QSqlDatabase db = yearConnection();
    m_inTransaction = false;
    if (!db.commit()) {
        const QSqlError err = db.lastError();
        db.rollback();
        throw TAppException(driverError(err));
    }
}

void TALDataModule::RollbackTransaction()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(YearConnectionName), false);
    if (db.isOpen())
        db.rollback();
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
    QSqlQuery q;
    QSqlError err;
    if (tryExec(yearConnection(), sql, binds, q, err))
        return q;
    if (!isConnectionLost(err))
        throw TAppException(driverError(err));
    if (!mayReplay(sql, err.nativeErrorCode(), m_inTransaction)) {
        // Outside a transaction the next statement gets a new connection; inside
        // one, the owner's rollback ends it and the next start reconnects.
        if (!m_inTransaction)
            QSqlDatabase::database(QLatin1String(YearConnectionName), false).close();
        throw TAppException(connectionLostText(err));
    }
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
        throw TAppException(connectionLostText(err));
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
