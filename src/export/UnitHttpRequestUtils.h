#pragma once
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

// What the service answered.
struct TVeltorClientResponse {
    bool Success = false;    // HTTP status 200..299
    QString ResponseData;    // body as UTF-8, at most MaxReplyBytes of it
    int StatusCode = 0;      // HTTP status
    bool Truncated = false;  // the body was longer and was cut
};

// HTTP client of the photo-data service: JSON media types and an
// Authorization header (Basic login:password, or a token). The credentials
// travel only over HTTPS, or to the workstation itself (loopback); the
// server's certificate is always checked.
class TVeltorClient {
public:
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;
    static constexpr int DefaultTimeoutMs = 60000;

    TVeltorClient(const QString &userName, const QString &password);
    static std::unique_ptr<TVeltorClient> CreateWithToken(const QString &token);
    ~TVeltorClient();
    TVeltorClient(const TVeltorClient &) = delete;
    TVeltorClient &operator=(const TVeltorClient &) = delete;

    // POST of body to the full address. Throws TRefusal for an address that
    // is refused (see checkAddress), TAppException for a transport failure
    // (no network, unknown host, refused connection, certificate refused,
    // time-out, cancelled); an HTTP status outside 200..299 is no exception.
    TVeltorClientResponse Post(const QString &urlpath, const QByteArray &body);
    TVeltorClientResponse Get(const QString &urlpath);

    // The refusal text of an address, or empty when it may be used.
    static QString checkAddress(const QString &urlpath);

    // Longest wait for the whole exchange.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // Called while the request runs (bytes sent and total to send); return
    // false to stop it.
    void setProgress(std::function<bool(qint64 done, qint64 total)> progress) { m_progress = std::move(progress); }
    // Certificates trusted in addition to the system's (a school's own
    // service with its own authority).
    // Stops the request under way (from a progress dialog's cancel button).
    void abort();
    void addCaCertificates(const QList<QSslCertificate> &certificates) { m_caCertificates += certificates; }

    const QString &GetUserName() const { return m_userName; }
    QByteArray authorization() const { return m_authorization; }

private:
    TVeltorClient() = default;
    TVeltorClientResponse send(const QByteArray &verb, const QString &urlpath, const QByteArray *body);

    QString m_userName;
    QString m_password;
    QByteArray m_authorization;
    int m_timeoutMs = DefaultTimeoutMs;
    std::function<bool(qint64, qint64)> m_progress;
    QList<QSslCertificate> m_caCertificates;
    std::unique_ptr<QNetworkAccessManager> m_http;
    std::function<void()> m_abort;
};
