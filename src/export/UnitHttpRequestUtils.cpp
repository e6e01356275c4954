/*
 * Blocking HTTP client for a JSON service. Each instance builds its Authorization header once:
 * Basic from a user and password, or Token from a token. Post and Get both go through send, which
 * checks the address and sends the request with manual redirects, optional extra CA certificates
 * and a transfer timeout. It then runs a local event loop until the reply finishes. While waiting,
 * the body is read into a buffer capped at MaxReplyBytes, and a deadline timer, the progress
 * callback or abort() can each abort the reply. Cancellation, timeout and transport errors throw
 * TAppException; any HTTP status gives a response.
 */
#include "export/UnitHttpRequestUtils.h"

#include "core/AppException.h"
#include "core/ReferenceRules.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace {

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

} // namespace

// The header value is "Basic " followed by the base64 of "user:password" encoded in UTF-8.
TVeltorClient::TVeltorClient(const QString &userName, const QString &password)
    : m_userName(userName), m_password(password),
      m_authorization(QByteArrayLiteral("Basic ") + (userName + QLatin1Char(':') + password).toUtf8().toBase64()),
      m_http(std::make_unique<QNetworkAccessManager>())
{
}

std::unique_ptr<TVeltorClient> TVeltorClient::CreateWithToken(const QString &token)
{
    // Made through the default constructor, the user name and password stay empty; only the token
    // header is used.
    std::unique_ptr<TVeltorClient> c(new TVeltorClient());
    c->m_authorization = QByteArrayLiteral("Token ") + token.toUtf8();
    c->m_http = std::make_unique<QNetworkAccessManager>();
    return c;
}

TVeltorClient::~TVeltorClient() = default;

QString TVeltorClient::checkAddress(const QString &urlpath)
{
    // Parsed in StrictMode. The scheme must be http or https and the host must not be empty.
    const QUrl url(urlpath.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return QStringLiteral("L'adresse du service est incorrecte : ") + urlpath.trimmed();
    // The Authorization header carries the password: never in the clear over a network.
    if (url.scheme() == QLatin1String("http") && !isLoopback(url.host()))
        return QStringLiteral("L'adresse du service doit commencer par https:// : le mot de passe ne peut pas être "
                              "envoyé sans chiffrement.");
    return {};
}

// m_abort is set only while send waits, so a call at any other time does nothing.
void TVeltorClient::abort()
{
    if (m_abort)
        m_abort();
}

TVeltorClientResponse TVeltorClient::Post(const QString &urlpath, const QByteArray &body)
{
    return send(QByteArrayLiteral("POST"), urlpath, &body);
}

TVeltorClientResponse TVeltorClient::Get(const QString &urlpath) { return send(QByteArrayLiteral("GET"), urlpath, nullptr); }

TVeltorClientResponse TVeltorClient::send(const QByteArray &verb, const QString &urlpath, const QByteArray *body)
{
    // A refused address throws a warning refusal before any request is built.
    if (const QString refus = checkAddress(urlpath); !refus.isEmpty())
        throw TRefusal(refus, TRefusal::Kind::Warning);
    QNetworkRequest request(QUrl(urlpath.trimmed()));
    const QByteArray json = QByteArrayLiteral("application/json; charset=utf-8");
    request.setRawHeader(QByteArrayLiteral("Accept"), json);
    request.setRawHeader(QByteArrayLiteral("Content-Type"), json);
    request.setRawHeader(QByteArrayLiteral("Authorization"), m_authorization);
    // A redirection would take the credentials elsewhere: it is shown as an answer instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_timeoutMs);
    // Extra certificates are added to the system defaults only when the list is not empty;
    // otherwise the request keeps its default SSL setup.
    if (!m_caCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_caCertificates);
        request.setSslConfiguration(ssl);
    }

    QNetworkReply *reply =
        verb == "POST" ? m_http->post(request, *body) : m_http->sendCustomRequest(request, verb);
    QByteArray data;
    bool truncated = false, timedOut = false, cancelled = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (truncated)
            return;
        // Reads at most one byte past the cap, to detect overflow. With an empty buffer it asks
        // for MaxReplyBytes+1 bytes; if all arrive, the buffer is cut to the cap, marked truncated
        // and the reply aborted. Later chunks are then ignored.
        const QByteArray chunk = reply->read(MaxReplyBytes - data.size() + 1);
        data += chunk;
        if (data.size() > MaxReplyBytes) {
            data.truncate(MaxReplyBytes);
            truncated = true;
            reply->abort();
        }
    });
    // Captures locals by reference, so it is cleared right after the loop, before they go out of
    // scope.
    m_abort = [&] {
        cancelled = true;
        reply->abort();
    };
    // When the callback returns false, the reply is cancelled and aborted only once, because
    // cancelled blocks further calls.
    const auto progress = [&](qint64 done, qint64 total) {
        if (m_progress && !cancelled && !m_progress(done, total)) {
            cancelled = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, progress);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, progress);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_timeoutMs);
    // The loop runs only if the reply has not already finished, since a finished signal sent
    // before the connection would never end it.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    m_abort = nullptr;
    // Bytes left after finishing are read with the same one-byte-past-the-cap rule.
    if (!truncated && reply->bytesAvailable() > 0) {
        data += reply->read(MaxReplyBytes - data.size() + 1);
        if (data.size() > MaxReplyBytes) {
            data.truncate(MaxReplyBytes);
            truncated = true;
        }
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    // Status, error and text are read first, because the reply is deleted later by the event loop.
    reply->deleteLater();

    // Cancellation is checked first, ahead of the timeout test, because aborting also sets an
    // error on the reply.
    if (cancelled)
        throw TAppException(QStringLiteral("Envoi interrompu à votre demande : le serveur a peut-être reçu les données."));
    // An abort caused by truncation also reports a cancel error, so truncated replies fall through
    // with their partial body. A 60000 ms timeout shows (60000+999)/1000 = 60 seconds, and 1500 ms
    // shows 2.
    if ((timedOut || error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError) &&
        !truncated)
        throw TAppException(QStringLiteral("Le serveur n'a pas répondu dans le délai de ") +
                            QString::number((m_timeoutMs + 999) / 1000) + QStringLiteral(" secondes."));
    // No HTTP status means no answer came back, so Qt's error text is thrown.
    if (!status.isValid())
        throw TAppException(errorText);
    TVeltorClientResponse r;
    r.StatusCode = status.toInt();
    // Redirects are not followed, so a 3xx answer comes back here as an unsuccessful response.
    r.Success = r.StatusCode >= 200 && r.StatusCode <= 299;
    r.ResponseData = QString::fromUtf8(data);
    r.Truncated = truncated;
    return r;
}
