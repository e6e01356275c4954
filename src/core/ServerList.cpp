/*
 * Turns a comma-separated server list into addresses and picks the one to connect to, preferring a
 * synced member of a wsrep cluster. TNodeChoice::open tries the addresses in turn from the current
 * index. If the first one that answers reports itself a cluster node, open probes the remaining
 * addresses on cloned connections and then connects to the node preferredNode ranks first.
 * describe and readStatus fill a TNodeReport from the server's wsrep variables. shouldMove is
 * meant to be called again and again on the open connection. It rereads the current node's status
 * at most once per interval, probes the other addresses again when needed with a doubling retry
 * delay, and tells whether another node now ranks first.
 */
#include "core/ServerList.h"
#include "core/AppException.h"

#include <QHash>
#include <algorithm>
#include <QSqlQuery>

namespace servers {

namespace {
int portFrom(const QString &text, const QString &whole)
{
    bool ok = false;
    const int p = text.trimmed().toInt(&ok);
    // Ports run from 1 to 65535; the message quotes the whole entry so the user can find it in the
    // list.
    if (!ok || p < 1 || p > 65535)
        throw TAppException(QStringLiteral("Port de serveur invalide dans \"%1\".").arg(whole));
    return p;
}

// An address that does not answer is asked again after this long at first,
// then twice as long each time, up to the ceiling.
constexpr qint64 FirstRetryMs = 5000;
constexpr qint64 LongestRetryMs = 30000;

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Name and value of each row of a SHOW statement, names in lower case.
bool readShow(QSqlDatabase &db, const QString &sql, QHash<QString, QString> &values)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return false;
    // Variable names are lowered so that lookups by lower-case name match however the server
    // spells them.
    while (q.next())
        values.insert(q.value(0).toString().toLower(), q.value(1).toString());
    return true;
}

// The node's state in its cluster: one statement. False when it failed.
bool readStatus(QSqlDatabase &db, TNodeReport &r)
{
    QHash<QString, QString> v;
    if (!readShow(db,
                  QStringLiteral("SHOW GLOBAL STATUS WHERE Variable_name IN ('wsrep_ready', 'wsrep_local_state', "
                                 "'wsrep_cluster_status', 'wsrep_gcomm_uuid', 'wsrep_cluster_conf_id', "
                                 "'wsrep_cluster_size')"),
                  v))
        return false;
    r.ready = v.value(QStringLiteral("wsrep_ready")).compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    // 4: Synced. A joiner (1, 3) or a donor (2) lags or may block its writes.
    r.synced = r.ready && v.value(QStringLiteral("wsrep_local_state")) == QLatin1String("4")
               && v.value(QStringLiteral("wsrep_cluster_status")).compare(QLatin1String("Primary"), Qt::CaseInsensitive) == 0;
    r.member = v.value(QStringLiteral("wsrep_gcomm_uuid"));
    bool ok = false;
    // A missing or unreadable view id becomes -1, and a missing size reads as 0.
    const qint64 view = v.value(QStringLiteral("wsrep_cluster_conf_id")).toLongLong(&ok);
    r.view = ok ? view : -1;
    r.size = v.value(QStringLiteral("wsrep_cluster_size")).toInt();
    return true;
}

// Orders by natural name order first, then by member uuid, so the choice depends on the nodes'
// identities and not on where their addresses stand in the list.
bool ranksBefore(const TNodeReport &a, const TNodeReport &b)
{
    if (nameBefore(a.name, b.name))
        return true;
    if (nameBefore(b.name, a.name))
        return false;
    return a.member < b.member;
}

bool openAt(QSqlDatabase &db, const TAddress &a)
{
    // The host and port take effect only when the connection opens again, so any previous
    // connection is closed first.
    db.close();
    db.setHostName(a.host);
    db.setPort(a.port);
    return db.open();
}
} // namespace

QList<TAddress> parse(const QString &servers, const QString &defaultPort)
{
    const QString dp = defaultPort.trimmed();
    // A blank default port leaves entries without a port at -1; a non-blank invalid one throws.
    const int fallback = dp.isEmpty() ? -1 : portFrom(dp, defaultPort);
    QList<TAddress> out;
    for (const QString &raw : servers.split(QLatin1Char(','))) {
        const QString e = raw.trimmed();
        if (e.isEmpty())
            continue;
        TAddress a;
        a.port = fallback;
        // "[::1]:3307" gives host "::1" and port 3307. Brackets followed by anything other than
        // ":port" are refused.
        if (e.startsWith(QLatin1Char('['))) {
            const int close = e.indexOf(QLatin1Char(']'));
            if (close < 0)
                throw TAppException(QStringLiteral("Adresse de serveur invalide : \"%1\".").arg(e));
            a.host = e.mid(1, close - 1);
            const QString rest = e.mid(close + 1);
            if (rest.startsWith(QLatin1Char(':')))
                a.port = portFrom(rest.mid(1), e);
            else if (!rest.isEmpty())
                throw TAppException(QStringLiteral("Adresse de serveur invalide : \"%1\".").arg(e));
        } else if (e.count(QLatin1Char(':')) == 1) {
            const int colon = e.indexOf(QLatin1Char(':'));
            a.host = e.left(colon).trimmed();
            a.port = portFrom(e.mid(colon + 1), e);
        } else {
            a.host = e; // a name, an IPv4 address or a bare IPv6 address
        }
        out.append(a);
    }
    // A blank list still yields one address with an empty host and the fallback port.
    if (out.isEmpty())
        out.append(TAddress{QString(), fallback});
    return out;
}

bool sameNode(const TNodeReport &a, const TNodeReport &b)
{
    if (!a.answered || !b.answered || !a.cluster || !b.cluster)
        return false;
    // If either report has a member uuid, both must have the same one. Names are compared only
    // when neither has a uuid, so two addresses reaching one node count once.
    if (!a.member.isEmpty() || !b.member.isEmpty())
        return a.member == b.member;
    return a.name == b.name;
}

// Natural order: "node2" comes before "node10" because the digit run "2" is shorter than "10".
// Leading zeros are skipped but at least one digit is kept, so "0" and "00" both compare as "0".
bool nameBefore(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a.at(i)) && isAsciiDigit(b.at(j))) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && isAsciiDigit(a.at(ie)))
                ++ie;
            while (je < b.size() && isAsciiDigit(b.at(je)))
                ++je;
            // The numbers without their leading zeros: the longer is the larger.
            qsizetype is = i, js = j;
            while (is + 1 < ie && a.at(is) == QLatin1Char('0'))
                ++is;
            while (js + 1 < je && b.at(js) == QLatin1Char('0'))
                ++js;
            if (ie - is != je - js)
                return ie - is < je - js;
            const int c = QStringView(a).sliced(is, ie - is).compare(QStringView(b).sliced(js, je - js));
            if (c != 0)
                return c < 0;
            i = ie;
            j = je;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Reached when the names differ only by leading zeros, as "node02" and "node2"; the plain
    // comparison puts "node02" first because '0' < '2'.
    return a < b; // equal but for leading zeros: plain order settles it
}

int preferredNode(const QList<TNodeReport> &reports, int current)
{
    const int n = int(reports.size());
    if (n == 0)
        return -1;
    const bool anyCluster = std::any_of(reports.cbegin(), reports.cend(),
                                        [](const TNodeReport &r) { return r.answered && r.cluster; });
    // Without any cluster node, the first ready server counting from the current index wins, so a
    // working connection is kept. Otherwise the lowest-ranked ready cluster node wins, a synced
    // one if any exists; no candidate gives -1.
    if (!anyCluster) {
        const int start = current >= 0 && current < n ? current : 0;
        for (int k = 0; k < n; ++k) {
            const int i = (start + k) % n;
            if (reports.at(i).answered && reports.at(i).ready)
                return i;
        }
        return -1;
    }
    const auto lowest = [&](bool needSynced) {
        int best = -1;
        for (int i = 0; i < n; ++i) {
            const TNodeReport &r = reports.at(i);
            if (!r.answered || !r.cluster || !r.ready || (needSynced && !r.synced))
                continue;
            if (best < 0 || ranksBefore(r, reports.at(best)))
                best = i;
        }
        return best;
    };
    const int synced = lowest(true);
    return synced >= 0 ? synced : lowest(false);
}

TNodeReport describe(QSqlDatabase &db)
{
    TNodeReport r;
    r.answered = db.isOpen();
    if (!r.answered)
        return r;
    QHash<QString, QString> v;
    // A server that is no cluster node (or knows nothing of clusters) is ready.
    if (!readShow(db, QStringLiteral("SHOW GLOBAL VARIABLES WHERE Variable_name IN ('wsrep_on', 'wsrep_node_name')"), v)
        || v.value(QStringLiteral("wsrep_on")).compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0) {
        r.ready = true;
        return r;
    }
    r.cluster = true;
    r.name = v.value(QStringLiteral("wsrep_node_name"));
    // Whether the status read succeeded is not checked here; the fields it would set keep their
    // values from before.
    readStatus(db, r);
    return r;
}

TNodeChoice::TNodeChoice(QList<TAddress> list, int current) : m_list(std::move(list)), m_current(current)
{
    // Probe times are kept as milliseconds on this clock.
    m_clock.start();
}

TNodeReport TNodeChoice::probe(const QSqlDatabase &model, int index)
{
    // A connection of its own, with the same account and options.
    const QString name = model.connectionName() + QStringLiteral("-sonde");
    TNodeReport r;
    {
        QSqlDatabase p = QSqlDatabase::cloneDatabase(model, name);
        if (openAt(p, m_list.at(index)))
            r = describe(p);
        p.close();
    }
    QSqlDatabase::removeDatabase(name);
    return r;
}

void TNodeChoice::schedule(int index, qint64 now)
{
    const TNodeReport &r = m_reports.at(index);
    if (r.answered) {
        // Synced: asked again when the membership changes. Joining or
        // serving as a donor: asked at every check until it is synced.
        m_delay[index] = 0;
        m_nextProbe[index] = now;
        return;
    }
    // An address that did not answer waits 5000, 10000, 20000 and then 30000 ms before each new
    // probe, and the delay returns to 0 once it answers.
    m_delay[index] = m_delay.at(index) == 0 ? FirstRetryMs : qMin(2 * m_delay.at(index), LongestRetryMs);
    m_nextProbe[index] = now + m_delay.at(index);
}

int TNodeChoice::distinctSynced() const
{
    QList<const TNodeReport *> seen;
    for (const TNodeReport &r : m_reports) {
        if (!r.answered || !r.synced)
            continue;
        // Several addresses may reach the same node, so reports that sameNode matches count once.
        if (std::none_of(seen.cbegin(), seen.cend(), [&r](const TNodeReport *s) { return sameNode(*s, r); }))
            seen.append(&r);
    }
    return int(seen.size());
}

bool TNodeChoice::open(QSqlDatabase &db)
{
    const int n = int(m_list.size());
    // Each call starts from empty reports and delays, so nothing learned by an earlier open
    // survives.
    m_onCluster = false;
    m_reports = QList<TNodeReport>(n);
    m_delay = QList<qint64>(n, 0);
    m_nextProbe = QList<qint64>(n, 0);
    if (n == 0)
        return false;
    const int start = m_current >= 0 && m_current < n ? m_current : 0;
    int openOn = -1;
    for (int k = 0; k < n && openOn < 0; ++k) {
        const int i = (start + k) % n;
        if (!openAt(db, m_list.at(i)))
            continue;
        // With a single address there is nothing to choose; m_onCluster stays false, so shouldMove
        // never asks for a move.
        if (n == 1) {
            m_current = i;
            return true;
        }
        m_reports[i] = describe(db);
        if (!m_reports.at(i).cluster) {
            // No cluster: the first that answers, as for a single server.
            m_current = i;
            return true;
        }
        openOn = i;
        // The addresses not tried yet; those before it did not answer.
        for (int l = k + 1; l < n; ++l) {
            // Only the addresses after the one that answered are probed; the earlier ones failed
            // to open just before, and their reports stay empty.
            const int j = (start + l) % n;
            m_reports[j] = probe(db, j);
        }
    }
    if (openOn < 0) {
        db.close();
        return false;
    }
    m_onCluster = true;
    const qint64 now = m_clock.elapsed();
    m_lastCheck = now;
    for (int i = 0; i < n; ++i)
        schedule(i, now);
    for (;;) {
        const int best = preferredNode(m_reports, m_current);
        if (best < 0)
            break;
        // If the best node is the one already open, the connection is kept as it is.
        if (openOn >= 0 && sameNode(m_reports.at(best), m_reports.at(openOn))) {
            m_current = openOn;
            return true;
        }
        // openAt closes db, so the first connection is gone and can no longer be kept without
        // opening it again.
        openOn = -1;
        if (openAt(db, m_list.at(best))) {
            const TNodeReport r = describe(db);
            if (r.cluster && r.ready) {
                m_reports[best] = r;
                m_current = best;
                return true;
            }
        }
        // Gone since it was asked.
        m_reports[best] = TNodeReport();
        schedule(best, now);
    }
    db.close();
    return false;
}

bool TNodeChoice::shouldMove(QSqlDatabase &db, qint64 minIntervalMs)
{
    const int n = int(m_list.size());
    if (!m_onCluster || n < 2 || m_current < 0 || m_current >= n || !db.isOpen())
        return false;
    // Checks closer together than minIntervalMs do nothing, so calling this before each statement
    // costs nothing most of the time.
    if (m_clock.elapsed() - m_lastCheck < minIntervalMs)
        return false;
    m_lastCheck = m_clock.elapsed();
    // The status is read into a copy, so the new view id can be compared with the stored one
    // before it is replaced.
    TNodeReport here = m_reports.at(m_current);
    if (!readStatus(db, here))
        return false; // the next statement tells what happened to the connection
    const bool viewChanged = here.view != m_reports.at(m_current).view;
    m_reports[m_current] = here;
    const qint64 now = m_clock.elapsed();
    // Fewer distinct synced nodes known than the cluster size means some members have not been
    // found yet, so addresses without a synced report are probed again when their delay has run
    // out.
    const bool membersUnknown = distinctSynced() < here.size;
    for (int j = 0; j < n; ++j) {
        if (j == m_current)
            continue;
        bool ask = false;
        // A changed membership view, or a current node no longer synced, makes every other address
        // be probed now, with its delay reset.
        if (viewChanged || !here.synced) {
            ask = true;
            m_delay[j] = 0;
        } else if (!m_reports.at(j).synced) {
            ask = membersUnknown && m_nextProbe.at(j) <= now;
        }
        if (!ask)
            continue;
        m_reports[j] = probe(db, j);
        schedule(j, now);
    }
    const int best = preferredNode(m_reports, m_current);
    // Only says whether another node now ranks first; the connection is left on the current node.
    return best >= 0 && !sameNode(m_reports.at(best), here);
}

bool openPreferred(QSqlDatabase &db, const QList<TAddress> &list, int *current)
{
    // current is read and written back; a null pointer starts from the first address. The choice
    // object is discarded afterwards, so no later shouldMove follows from this call.
    TNodeChoice choice(list, current ? *current : 0);
    if (!choice.open(db))
        return false;
    if (current)
        *current = choice.current();
    return true;
}

bool openConfigured(QSqlDatabase &db, const QString &serverText, const QString &defaultPort)
{
    int current = 0;
    // parse may throw TAppException on a malformed entry; the search always starts from the first
    // address.
    return openPreferred(db, parse(serverText, defaultPort), &current);
}

} // namespace servers
