#pragma once
#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The configuration's server may name several database servers (the nodes of
// a cluster): "host", "host:port", or such entries separated by commas.
//
// Servers that are no cluster nodes: the first that answers is used, and a
// connection lost outside a transaction moves to the next one on reopening.
//
// Nodes of a synchronous cluster: every desk writes on the same node, whatever
// order or spelling its list uses, so that desks meet in that node's locks
// instead of refusing each other at certification. Each configured address is
// asked who it is; among those that are synced members of the cluster's
// primary component, the one with the lowest node name (wsrep_node_name,
// digits compared as numbers, then the member id to part equal names) is
// taken. Node names are the cluster's own and stay when a node restarts, so
// desks that list the same nodes compute the same choice, move together to the
// next one when it dies, and come back to it once it is synced again. A node
// still joining, or serving as a donor, is passed over; when no node is
// synced, the lowest one that takes statements is used.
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

// What a configured address answered when asked who it is.
struct TNodeReport {
    bool answered = false;
    bool cluster = false;   // a node of a synchronous cluster (wsrep_on)
    bool ready = false;     // takes statements (wsrep_ready, or no cluster)
    bool synced = false;    // ready, in the primary component, caught up
    QString name;           // wsrep_node_name
    QString member;         // wsrep_gcomm_uuid (changes when the node restarts)
    qint64 view = -1;       // wsrep_cluster_conf_id: changes with the membership
    int size = 0;           // wsrep_cluster_size
};

// Whether two reports come from the same cluster node.
bool sameNode(const TNodeReport &a, const TNodeReport &b);

// Node names in the rule's order: digit runs compare as numbers ("node2"
// before "node10"), the rest character by character.
bool nameBefore(const QString &a, const QString &b);

// The rule: the index of the configured address to use, -1 when none may be.
// With no cluster node among the answers: the first that answered, going
// round from `current`. Otherwise the lowest synced node, else the lowest
// ready node; several addresses of one node give its first.
int preferredNode(const QList<TNodeReport> &reports, int current);

// Asks the server db is open on who it is (two statements).
TNodeReport describe(QSqlDatabase &db);

// The choice of server for one connection, kept between its openings.
class TNodeChoice {
public:
    explicit TNodeChoice(QList<TAddress> list = {}, int current = 0);

    const QList<TAddress> &addresses() const { return m_list; }
    int current() const { return m_current; }
    // The connection was last opened on a cluster node.
    bool onCluster() const { return m_onCluster; }

    // Opens db on the server the rule prefers, asking the other addresses
    // when the first that answers is a cluster node. On failure db is closed
    // and the last server's error stays in db.lastError().
    bool open(QSqlDatabase &db);

    // db is open on this choice's node, outside any transaction: whether the
    // rule now prefers another node (this one lost its sync, or a preferred
    // one is synced again). One statement on db; the other addresses are
    // asked only after the cluster's membership changed, or while a member
    // is not known to be synced (an address that does not answer is asked
    // again less and less often, until the membership changes).
    // Does nothing (and returns false) when the last opening or check is less
    // than minIntervalMs old.
    bool shouldMove(QSqlDatabase &db, qint64 minIntervalMs = 0);

private:
    TNodeReport probe(const QSqlDatabase &model, int index);
    void schedule(int index, qint64 now);
    int distinctSynced() const;

    QList<TAddress> m_list;
    int m_current = 0;
    bool m_onCluster = false;
    QList<TNodeReport> m_reports;
    QList<qint64> m_nextProbe;   // ms on m_clock
    QList<qint64> m_delay;
    QElapsedTimer m_clock;
    qint64 m_lastCheck = 0;   // ms on m_clock
};

// Opens db on the first of `list` that answers, starting at *current and
// going round; for cluster nodes, on the one the rule prefers (see above). On
// success *current is the index used. On failure db is closed and the last
// server's error stays in db.lastError().
bool openPreferred(QSqlDatabase &db, const QList<TAddress> &list, int *current);

// Points db at the configured server(s) and opens it, as above.
bool openConfigured(QSqlDatabase &db, const QString &servers, const QString &defaultPort);

} // namespace servers
