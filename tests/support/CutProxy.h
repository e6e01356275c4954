#pragma once
// A TCP relay between the application and the test server that can cut the
// connection exactly when the client sends COMMIT: before passing it on (the
// server rolls back) or once the server has answered it (the server has
// committed, the client never hears so). Runs on a thread of its own since the
// client blocks while it waits for its answer. Test-only, plain sockets.
#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

class CutProxy {
public:
    enum class Cut { None, BeforeCommit, AfterCommit };

    explicit CutProxy(int serverPort) : m_serverPort(serverPort)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { loop(); });
    }
    ~CutProxy()
    {
        m_stop = true;
        m_thread.join();
        for (Pair &p : m_pairs)
            closePair(p);
        ::close(m_listen);
    }
    CutProxy(const CutProxy &) = delete;
    CutProxy &operator=(const CutProxy &) = delete;

    int port() const { return m_port; }
    // The next COMMIT any client sends is cut so; one cut only.
    void arm(Cut cut) { m_cut = cut; }
    // A cut took place.
    bool cutDone() const { return m_cutDone; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        QByteArray fromClient;  // bytes not yet forwarded, whole packets only
        bool dropAnswer = false; // the server's next bytes end the pair
    };

    static void closePair(Pair &p)
    {
        if (p.client >= 0)
            ::close(p.client);
        if (p.server >= 0)
            ::close(p.server);
        p.client = p.server = -1;
    }

    static bool sendAll(int fd, const char *data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }

    int connectServer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(m_serverPort));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Forwards the client's whole packets, watching for COM_QUERY "COMMIT".
    bool fromClient(Pair &p)
    {
        while (p.fromClient.size() >= 4) {
            const auto *b = reinterpret_cast<const unsigned char *>(p.fromClient.constData());
            const qsizetype len = b[0] | (b[1] << 8) | (b[2] << 16);
            if (p.fromClient.size() < 4 + len)
                break;
            const QByteArray packet = p.fromClient.left(4 + len);
            p.fromClient.remove(0, 4 + len);
            const bool commit = len >= 1 && b[4] == 0x03
                                && packet.mid(5).trimmed().compare(QByteArrayLiteral("COMMIT"), Qt::CaseInsensitive) == 0;
            const Cut cut = m_cut;
            if (commit && cut == Cut::BeforeCommit) {
                m_cut = Cut::None;
                m_cutDone = true;
                return false;
            }
            if (!sendAll(p.server, packet.constData(), packet.size()))
                return false;
            if (commit && cut == Cut::AfterCommit) {
                m_cut = Cut::None;
                p.dropAnswer = true;
            }
        }
        return true;
    }

    void loop()
    {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair &p : m_pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept(m_listen, nullptr, nullptr);
                const int s = c >= 0 ? connectServer() : -1;
                if (s >= 0)
                    m_pairs.push_back({c, s, {}, false});
                else if (c >= 0)
                    ::close(c);
            }
            char buf[65536];
            for (size_t i = 0; i < m_pairs.size() && 1 + 2 * i < fds.size(); ++i) {
                Pair &p = m_pairs[i];
                bool alive = true;
                if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
                    alive = n > 0;
                    if (alive) {
                        p.fromClient.append(buf, n);
                        alive = fromClient(p);
                    }
                }
                if (alive && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
                    alive = n > 0;
                    if (alive && p.dropAnswer) {
                        // The server has committed and answered: the answer is lost.
                        m_cutDone = true;
                        alive = false;
                    } else if (alive) {
                        alive = sendAll(p.client, buf, n);
                    }
                }
                if (!alive)
                    closePair(p);
            }
            std::erase_if(m_pairs, [](const Pair &p) { return p.client < 0; });
        }
    }

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::vector<Pair> m_pairs; // owned by the relay's thread while it runs
    std::atomic<bool> m_stop{false};
    std::atomic<Cut> m_cut{Cut::None};
    std::atomic<bool> m_cutDone{false};
};
