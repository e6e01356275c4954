/*
 * Checks the rule that picks the node every desk writes on. clusterOf turns a compact text of
 * nodes into node reports, reportsFor gives each name in a desk's list the report of that node,
 * and servers::preferredNode returns an index into that list; chosen maps the index back to a
 * name. Other slots check the name ordering the rule uses and the test for two reports from one
 * node, and one slot tries every ordering, subset and doubled name of a list against a single
 * expected choice.
 */
#include "core/ServerList.h"

#include <QtTest>
#include <algorithm>
#include "TestMain.h"

namespace tst_noeuds {

// The rule that makes every desk of a cluster write on the same node: it
// depends on what the nodes say of themselves, never on the order or the
// spelling of a desk's list.
namespace {

// One node as "name[#member]:state", state among synced, donor (takes
// statements, not caught up), joining (takes none), down, plain (a server
// that is no cluster node).
struct TNode {
    // The whole text before the colon, member id included; this is what a desk's list names.
    QString name;
    servers::TNodeReport report;
};

QList<TNode> clusterOf(const QString &text)
{
    QList<TNode> nodes;
    for (const QString &entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString head = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        const QString state = entry.section(QLatin1Char(':'), 1, 1).trimmed();
        TNode n;
        n.name = head;
        servers::TNodeReport &r = n.report;
        // A down entry keeps the default report, so it reads as a server that did not answer. Any
        // state other than plain and down, including joining, answers as a cluster node that is
        // ready only when synced or a donor.
        if (state == QLatin1String("plain")) {
            r.answered = true;
            r.ready = true;
        } else if (state != QLatin1String("down")) {
            r.answered = true;
            r.cluster = true;
            r.ready = state == QLatin1String("synced") || state == QLatin1String("donor");
            r.synced = state == QLatin1String("synced");
            // The report name drops the member id, so "db#b7" and "db#a3" both report "db" and
            // only their member ids tell them apart.
            r.name = head.section(QLatin1Char('#'), 0, 0);
            // Member ids differ from node to node; a restart changes them.
            r.member = head.contains(QLatin1Char('#')) ? head.section(QLatin1Char('#'), 1) : QStringLiteral("id-") + head;
        }
        nodes.append(n);
    }
    return nodes;
}

// What a desk whose list names these nodes (one address each, a node named
// twice being two spellings of its address) hears from them.
QList<servers::TNodeReport> reportsFor(const QList<TNode> &cluster, const QStringList &config)
{
    QList<servers::TNodeReport> out;
    for (const QString &name : config) {
        // The first node with exactly that name supplies the report, so a name listed twice yields
        // two identical reports.
        const auto it = std::find_if(cluster.cbegin(), cluster.cend(), [&](const TNode &n) { return n.name == name; });
        // An address of no node: nothing answers there.
        out.append(it == cluster.cend() ? servers::TNodeReport() : it->report);
    }
    return out;
}

QString chosen(const QList<TNode> &cluster, const QStringList &config, int current = 0)
{
    // preferredNode returns -1 when nothing can be chosen, and chosen then gives an empty string.
    const int i = servers::preferredNode(reportsFor(cluster, config), current);
    return i < 0 ? QString() : config.at(i);
}
} // namespace

class TestNoeuds : public QObject {
    Q_OBJECT

private slots:
    void regle_data()
    {
        QTest::addColumn<QString>("cluster");
        QTest::addColumn<QString>("config");   // the desk's list, by node
        QTest::addColumn<int>("current");      // the address used last
        QTest::addColumn<int>("expected");     // index in the desk's list, -1: none

        const QString all = QStringLiteral("node1:synced,node2:synced,node3:synced");
        // With all nodes synced the lowest name wins wherever it sits: "node3,node2,node1" gives
        // index 2 (node1), and the last-used index does not change that.
        QTest::newRow("listed in order") << all << "node1,node2,node3" << 0 << 0;
        QTest::newRow("listed backwards") << all << "node3,node2,node1" << 0 << 2;
        QTest::newRow("last used is not preferred") << all << "node2,node3,node1" << 1 << 2;
        // node1 appears at indices 1 and 3 with the same report, and the earlier index is
        // returned.
        QTest::newRow("two spellings of the preferred node: the first")
            << all << "node3,node1,node2,node1" << 0 << 1;
        QTest::newRow("subset without the preferred node") << all << "node3,node2" << 0 << 1;
        QTest::newRow("an address of no node") << all << "elsewhere,node2,node3" << 0 << 1;
        // A down, joining or donor node loses to a synced one: with node1 a donor,
        // "node1,node2,node3" gives index 1 (node2).
        QTest::newRow("preferred node down") << "node1:down,node2:synced,node3:synced" << "node1,node3,node2" << 0 << 2;
        QTest::newRow("preferred node joining") << "node1:joining,node2:synced,node3:synced" << "node3,node1,node2" << 0 << 2;
        QTest::newRow("preferred node a donor") << "node1:donor,node2:synced,node3:synced" << "node1,node2,node3" << 0 << 1;
        QTest::newRow("back and synced") << all << "node2,node3,node1" << 0 << 2;
        // Digits compare as numbers, so node2, at index 2, wins, although "node10" sorts first as
        // plain text.
        QTest::newRow("numbers in names compare as numbers")
            << "node10:synced,node9:synced,node2:synced" << "node10,node9,node2" << 0 << 2;
        QTest::newRow("equal names: the member id parts them")
            << "db#b7:synced,db#a3:synced,db#c1:synced" << "db#c1,db#b7,db#a3" << 0 << 2;
        // When no node is synced, the lowest name among ready nodes is taken. node1 is only
        // joining, so node2, a donor at index 2, is chosen.
        QTest::newRow("none synced: the lowest that takes statements")
            << "node1:joining,node2:donor,node3:donor" << "node3,node1,node2" << 0 << 2;
        QTest::newRow("only joining nodes") << "node1:joining,node2:joining" << "node1,node2" << 0 << -1;
        QTest::newRow("nothing answers") << "node1:down,node2:down" << "node2,node1" << 1 << -1;
        // Without cluster nodes the search starts at the last-used index and goes round the list.
        // From 1, b answers and is kept; when b is down, c at index 2 is taken.
        QTest::newRow("no cluster: the first that answers from the last used")
            << "a:plain,b:plain,c:plain" << "a,b,c" << 1 << 1;
        QTest::newRow("no cluster: going round past one down")
            << "a:plain,b:down,c:plain" << "a,b,c" << 1 << 2;
        QTest::newRow("no cluster, one server") << "a:plain" << "a" << 0 << 0;
    }
    void regle()
    {
        QFETCH(QString, cluster);
        QFETCH(QString, config);
        QFETCH(int, current);
        QFETCH(int, expected);
        const QStringList list = config.split(QLatin1Char(','));
        QCOMPARE(servers::preferredNode(reportsFor(clusterOf(cluster), list), current), expected);
    }

    // Every desk that lists the node chosen with the whole list chooses it
    // too, whatever the order, the subset or the doubled spellings of its
    // list, and wherever it wrote last.
    void memeNoeudPourTous_data()
    {
        QTest::addColumn<QString>("cluster");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all synced") << "node1:synced,node2:synced,node3:synced" << "node1";
        QTest::newRow("first node dead") << "node1:down,node2:synced,node3:synced" << "node2";
        QTest::newRow("first node joining again") << "node1:joining,node2:synced,node3:synced" << "node2";
        QTest::newRow("second node a donor") << "node1:down,node2:donor,node3:synced" << "node3";
        QTest::newRow("names unlike their order") << "zeta:synced,alpha:synced,mid:synced" << "alpha";
    }
    void memeNoeudPourTous()
    {
        QFETCH(QString, cluster);
        QFETCH(QString, expected);
        const QList<TNode> nodes = clusterOf(cluster);
        QStringList names;
        for (const TNode &n : nodes)
            names << n.name;
        // Sorting fixes which name each bit of mask stands for.
        std::sort(names.begin(), names.end());
        int desks = 0;
        // Every ordering of every subset, each with one node named twice or not.
        for (int mask = 1; mask < (1 << names.size()); ++mask) {
            QStringList subset;
            for (int i = 0; i < names.size(); ++i)
                if (mask & (1 << i))
                    subset << names.at(i);
            if (!subset.contains(expected))
                continue;
            // Starting from ascending order lets next_permutation visit every ordering once before
            // it returns false. With three names, mask runs 1 to 7, and a two-name subset gets two
            // orderings, each tried with no doubled name or either name doubled, and from every
            // start index.
            std::sort(subset.begin(), subset.end());
            do {
                for (int twice = -1; twice < subset.size(); ++twice) {
                    QStringList config = subset;
                    if (twice >= 0)
                        config.append(subset.at(twice));
                    for (int current = 0; current < config.size(); ++current) {
                        ++desks;
                        // On failure the message shows the list, the start index and the name
                        // actually chosen.
                        QVERIFY2(chosen(nodes, config, current) == expected,
                                 qPrintable(config.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                            + QString::number(current) + QStringLiteral(" -> ")
                                            + chosen(nodes, config, current)));
                    }
                }
            } while (std::next_permutation(subset.begin(), subset.end()));
        }
        // Fails when no subset held the expected name, since the loop would then have checked
        // nothing.
        QVERIFY(desks > 0);
    }

    void ordreDesNoms_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("before");
        QTest::newRow("letters") << "alpha" << "beta" << true;
        QTest::newRow("letters, reversed") << "beta" << "alpha" << false;
        QTest::newRow("numbers as numbers") << "node2" << "node10" << true;
        QTest::newRow("numbers as numbers, reversed") << "node10" << "node2" << false;
        QTest::newRow("equal") << "node1" << "node1" << false;
        // nameBefore is strict: equal names give false, and a name comes before any longer name
        // that begins with it.
        QTest::newRow("prefix first") << "node" << "node1" << true;
        QTest::newRow("empty first") << "" << "a" << true;
        // node01 and node1 hold the same number, so plain text order decides, and '0' before '1'
        // puts node01 first.
        QTest::newRow("leading zeros: same number, plain order")
            << "node01" << "node1" << true;
        QTest::newRow("leading zeros, reversed") << "node1" << "node01" << false;
        // The second number, 10^20, is too large for a 64-bit integer, yet it still sorts after
        // the eight-digit one.
        QTest::newRow("long numbers") << "db-20260901" << "db-100000000000000000000" << true;
        // Each run of digits compares as a number, so in the last part 9 comes before 11.
        QTest::newRow("address-like names") << "10.0.0.9" << "10.0.0.11" << true;
    }
    void ordreDesNoms()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, before);
        QCOMPARE(servers::nameBefore(a, b), before);
    }

    void memeNoeud_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Two reports count as one node only when both come from answering cluster nodes with the
        // same member id. The state does not matter, a restart's new id parts them, and two plain
        // servers with one name are never the same.
        QTest::newRow("same member") << "node1#u1:synced" << "node1#u1:joining" << true;
        QTest::newRow("same name, restarted (new member id)") << "node1#u1:synced" << "node1#u2:synced" << false;
        QTest::newRow("different nodes") << "node1:synced" << "node2:synced" << false;
        QTest::newRow("one down") << "node1#u1:synced" << "node1#u1:down" << false;
        QTest::newRow("no cluster") << "a:plain" << "a:plain" << false;
    }
    void memeNoeud()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        const QList<TNode> one = clusterOf(a), other = clusterOf(b);
        // A one-entry text gives a one-node list, so first() is its report.
        QCOMPARE(servers::sameNode(one.first().report, other.first().report), same);
    }
};

TUITIONIX_TEST_GUILESS_MAIN(TestNoeuds)
} // namespace tst_noeuds

#include "tst_noeuds.moc"
