#pragma once
// A second workstation for the tests where two desks meet on a lock: the test
// starts its own program again with a variable saying what that desk does; the
// desk connects to the test's databases, prints "ready", does it and prints
// the outcome on its standard output.
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QProcess;
class TALDataModule;
class TestDatabase;

namespace seconddesk {
// In the desk: the session and both connections of a desk on the databases the
// test passed down, as `login` holding `rights`. Throws TAppException when the
// server refuses.
void connect(TALDataModule &dm, const QString &login, const QStringList &rights);
// In the test: starts this program as a desk on `db` with `variable` set to
// `value`, plus `extra`. With `waitReady`, returns once the desk said "ready"
// (false when it ended or said something else).
bool start(QProcess &desk, const TestDatabase &db, const char *variable, const QString &value,
           const QProcessEnvironment &extra = {}, bool waitReady = true);
// In the test: reads the desk's next line ("ready" when it is connected).
QString nextLine(QProcess &desk);
// In the test: true once a statement of another connection on the year
// database has been running for 300 ms (it waits on a lock); false after a
// minute or when the desk has ended.
bool waitUntilBlocked(TestDatabase &db, const QProcess &desk);

// A connection of its own to `database` on the test server, named `name`;
// made and used on the thread that creates it. Statements go to the server as
// written: exec gives the server's error code (empty when it went through,
// "?" for an error without code), scalar the first value (invalid on error).
class RawConnection {
public:
    RawConnection(const QString &database, const QString &name);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;
    QString exec(const QString &sql);
    QVariant scalar(const QString &sql);

private:
    QString m_name;
};

// Another desk inside the test's own process: its own connection to the same
// year database, autocommitting.
class OtherDesk {
public:
    OtherDesk();
    ~OtherDesk();
    OtherDesk(const OtherDesk &) = delete;
    OtherDesk &operator=(const OtherDesk &) = delete;
    void exec(const QString &sql, const QVariantMap &binds = {});

private:
    QSqlDatabase m_db;
};
} // namespace seconddesk
