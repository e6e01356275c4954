#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The configuration's server may name several database servers (the nodes of
// a cluster): "host", "host:port", or such entries separated by commas. The
// first that answers is used; a connection lost outside a transaction moves
// to the next one on its reopening.
namespace servers {

struct TAddress {
    QString host;
    int port = -1;   // -1: the driver's default
};

// Entries without a port take defaultPort. An IPv6 address with a port is
// written in brackets ("[::1]:3306"). Empty entries are skipped; an empty
// text gives one entry with an empty host (the driver's local default).
// Throws TAppException for a port that is not a number from 1 to 65535.
QList<TAddress> parse(const QString &servers, const QString &defaultPort);

// Opens db on the first of `list` that answers, starting at *current and
// going round; a cluster node that answers but is not ready for work (still
// joining) is passed over. On success *current is the index used. On failure
// db is closed and the last server's error stays in db.lastError().
bool openFirstAnswering(QSqlDatabase &db, const QList<TAddress> &list, int *current);

// Points db at the configured server(s) and opens it, as above.
bool openConfigured(QSqlDatabase &db, const QString &servers, const QString &defaultPort);

} // namespace servers
