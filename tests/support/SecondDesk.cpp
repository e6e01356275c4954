/*
 * Carries out both sides of the second-desk protocol. The test calls start, which relaunches this
 * same executable with the test's database names in DESK_* variables. The child desk calls
 * connect, which builds its session from those variables and configures both connections. The test
 * then follows the desk through nextLine on its standard output and through waitUntilBlocked on
 * the server's process list. RawConnection and OtherDesk add named Qt SQL connections in their
 * constructors and remove them in their destructors.
 */
#include "SecondDesk.h"

#include "TestDatabase.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace seconddesk {

void connect(TALDataModule &dm, const QString &login, const QStringList &rights)
{
    TSession &s = session();
    s.Serveur = TestDatabase::host();
    s.Port = TestDatabase::port();
    s.Utilisateur = TestDatabase::user();
    s.MotDePasse = TestDatabase::password();
    // These three variables are the ones start puts in the child's environment, so the desk
    // reaches the test's databases and not fresh ones of its own.
    s.BaseDeDonneesAL = qEnvironmentVariable("DESK_GLOBAL_DB");
    s.Annee = qEnvironmentVariable("DESK_YEAR");
    s.BaseDeDonnees = qEnvironmentVariable("DESK_YEAR_DB");
    s.CanEditArchive = true;
    s.AnneeActive = true;
    s.Login = login;
    s.Droits = rights;
    dm.configureGlobalConnection(s, s.BaseDeDonneesAL);
    dm.configureYearConnection(s, s.BaseDeDonnees);
    // Both connections are requested right after being configured and their results are dropped,
    // so a refusal by the server surfaces inside connect.
    dm.yearConnection();
    dm.globalConnection();
}

bool start(QProcess &desk, const TestDatabase &db, const char *variable, const QString &value,
           const QProcessEnvironment &extra, bool waitReady)
{
    // Starting from the parent's whole environment passes TUITIONIX_TEST_NAME and
    // TUITIONIX_TEST_DB_* to the child. main then picks the same test without arguments, and the
    // desk variable sends it into the desk function.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    env.insert(QStringLiteral("DESK_GLOBAL_DB"), db.globalDatabase());
    env.insert(QStringLiteral("DESK_YEAR"), db.yearCode());
    env.insert(QStringLiteral("DESK_YEAR_DB"), db.yearDatabase());
    // extra is inserted last, so it overrides any key set above, including the desk variable.
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    desk.setProcessEnvironment(env);
    // The child's standard error is forwarded to the test's own, while its standard output stays
    // readable through nextLine.
    desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    desk.start(QCoreApplication::applicationFilePath(), {});
    if (!desk.waitForStarted())
        return false;
    // Without waitReady, a started process is enough for true.
    return !waitReady || nextLine(desk) == QLatin1String("ready");
}

QString nextLine(QProcess &desk)
{
    // Waits in one-second slices until a whole line is buffered or the process stops; once it has
    // ended, readLine gives whatever is left, which may be empty.
    while (!desk.canReadLine() && desk.state() == QProcess::Running)
        desk.waitForReadyRead(1000);
    return QString::fromUtf8(desk.readLine()).trimmed();
}

bool waitUntilBlocked(TestDatabase &db, const QProcess &desk)
{
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms for at most 60000 ms. id <> CONNECTION_ID() leaves out the connection
    // running this very query, but any other connection on the year database counts.
    while (t.elapsed() < 60000 && desk.state() == QProcess::Running) {
        // A statement of the other desk's connection running for a while is
        // waiting on our locks, whatever kind of lock it is.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE db = :db "
                                     "AND id <> CONNECTION_ID() AND command IN ('Query', 'Execute') "
                                     "AND time_ms > 300"),
                      {{QStringLiteral("db"), db.yearDatabase()}})
                .toInt()
            > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

OtherDesk::OtherDesk()
{
    // Copies the data module's year connection settings under the fixed name other_desk, which the
    // destructor removes.
    m_db = QSqlDatabase::cloneDatabase(dataModule().yearConnection(), QStringLiteral("other_desk"));
    m_db.open();
}

OtherDesk::~OtherDesk()
{
    m_db.close();
    // The handle is emptied before removeDatabase, because Qt warns and keeps the connection when
    // a QSqlDatabase still refers to it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other_desk"));
}

void OtherDesk::exec(const QString &sql, const QVariantMap &binds) { TALDataModule::exec(m_db, sql, binds); }

RawConnection::RawConnection(const QString &database, const QString &name) : m_name(name)
{
    // Uses the QMYSQL driver with the same server and account as the fixture; the port variable is
    // a string, converted with toInt.
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    c.setHostName(TestDatabase::host());
    c.setPort(TestDatabase::port().toInt());
    c.setUserName(TestDatabase::user());
    c.setPassword(TestDatabase::password());
    c.setDatabaseName(database);
    c.open();
}

RawConnection::~RawConnection()
{
    // Passing false fetches the connection without opening it again.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QString RawConnection::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (q.exec(sql))
        return {};
    // An error without a native code becomes "?", so a failure never reads as the empty string
    // that means success.
    return q.lastError().nativeErrorCode().isEmpty() ? QStringLiteral("?") : q.lastError().nativeErrorCode();
}

QVariant RawConnection::scalar(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // Gives the first column of the first row; the value is invalid when the statement fails or
    // returns no rows.
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

} // namespace seconddesk
