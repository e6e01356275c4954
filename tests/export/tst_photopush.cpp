/*
 * Tests the client that posts the school's classes and students as JSON, the builder of that JSON,
 * its saving to files, and the screen that does either one. TestHttpServer listens on the
 * loopback, plain or TLS, and parses each request once the headers and the Content-Length body
 * have arrived. It records the request and then answers, stays silent or aborts, as its public
 * fields say. Each TestPhotoPush test gets a fresh TestDatabase with a school and two students
 * whose names hold quotes, a backslash, a newline, a tab and accents, so JSON escaping is
 * exercised. Prompt answers planned on services drive the questions the screen asks.
 */
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "export/PhotoData.h"
#include "export/UnitGenerateDataForVeltorPhoto.h"
#include "export/UnitHttpRequestUtils.h"
#include "StudentFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_photopush {

using testsupport::refusal;

// A small HTTP server on 127.0.0.1 that records each request and answers as
// told: a status and body, never, or by dropping the connection.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    // Answer writes status and reply, then closes. Silent records the request but never writes, to
    // provoke a client timeout. Drop aborts the socket once the request is read.
    enum class Mode { Answer, Silent, Drop };
    struct Request {
        QByteArray method, path, body;
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    Mode mode = Mode::Answer;
    // Defaults give a successful JSON answer; tests change status and reply before posting.
    int status = 201;
    QByteArray reply = "{\"ok\":true}";
    // Holds requests in arrival order; a request is appended only after its whole body has
    // arrived.
    QList<Request> requests;

    explicit TestHttpServer(bool tls)
    {
        // Certificate and key come from the test fixtures and are installed only when both files
        // open.
        if (tls) {
            auto *ssl = new QSslServer(this);
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            QFile crt(sourceDir() + QStringLiteral("/tests/export/fixtures/server.crt"));
            QFile key(sourceDir() + QStringLiteral("/tests/export/fixtures/server.key"));
            if (crt.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
                conf.setLocalCertificate(QSslCertificate(crt.readAll(), QSsl::Pem));
                conf.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
            }
            // VerifyNone: the server does not ask the client for a certificate.
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(conf);
            m_server = ssl;
        } else {
            m_server = new QTcpServer(this);
        }
        // Takes every queued connection, since one signal can stand for several.
        const auto drain = [this] {
            while (QTcpSocket *s = m_server->nextPendingConnection())
                accept(s);
        };
        // A plain server reports connections through newConnection.
        connect(m_server, &QTcpServer::newConnection, this, drain);
        // A TLS server hands a connection over once its handshake is done.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, drain);
        // Port 0 is implied, so the system picks a free port; port() reads it back.
        m_server->listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server->serverPort(); }
    // The scheme can be overridden so the TLS test reaches the same port with https.
    QString url(const QString &scheme = QStringLiteral("http")) const
    {
        return scheme + QStringLiteral("://127.0.0.1:") + QString::number(port()) +
               QStringLiteral("/api/vexpix/pushschooldata");
    }

private:
    void accept(QTcpSocket *s)
    {
        // Reparented so the socket is deleted with the server.
        s->setParent(this);
        // Shared by the lambda's copies and kept across readyRead calls, because a request can
        // arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
            *buffer += s->readAll();
            // Nothing is parsed until the blank line that ends the headers.
            const int end = int(buffer->indexOf("\r\n\r\n"));
            if (end < 0)
                return;
            Request r;
            // Splitting on \n and trimming each line also removes the \r of each CRLF.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = int(lines[i].indexOf(':'));
                // colon > 0 skips lines with no header name.
                if (colon > 0)
                    r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // Without a Content-Length header the value is 0 and the body is empty. Example:
            // headers ending at offset 100 with length 7 wait until the buffer holds 111 bytes.
            const int length = r.headers.value("content-length").toInt();
            if (buffer->size() < end + 4 + length)
                return;
            r.body = buffer->mid(end + 4, length);
            requests << r;
            // Cleared so a further request on the same socket would be parsed from its own start.
            buffer->clear();
            if (mode == Mode::Drop) {
                s->abort();
            } else if (mode == Mode::Answer) {
                // Content-Length is taken from reply, and Connection: close tells the client no
                // further request follows on this socket.
                s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                         "Content-Length: " + QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
                // disconnectFromHost lets the written answer flush before closing, unlike abort in
                // Drop mode.
                s->disconnectFromHost();
            }
        });
    }
    QTcpServer *m_server = nullptr;
};

class TestPhotoPush : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init so every test starts from the same school and students.
    std::unique_ptr<TestDatabase> db;

    // The year's settings, to show a push leaves them alone.
    QStringList lignesParametres()
    {
        // Lines are name=value sorted by name, so two snapshots are equal only if no setting was
        // added, removed or changed.
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT nom, valeur_text FROM parametres ORDER BY nom"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        return out;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
        // A logged-in session with archive editing is set for the screens.
        session().Login = QStringLiteral("admin");
        session().CanEditArchive = true;
        // The quote and backslash in M1's names must come out escaped in the JSON text checked in
        // jsonIsValidAndOrdered.
        insertEleve(*db, QStringLiteral("M1"), QStringLiteral("Ngono \"la grande\""), QStringLiteral("Marie\\Claire"),
                    QStringLiteral("6EA"));
        // A newline, a tab and an accented capital, checked after parsing and as UTF-8 bytes.
        insertEleve(*db, QStringLiteral("M2"), QStringLiteral("Ébodé\nAnne"), QStringLiteral("tab\there"),
                    QStringLiteral("5EA"), QStringLiteral("2"), {}, QStringLiteral("1"));
    }
    void cleanup() { db.reset(); }

    // Only https anywhere, or plain http to the loopback address or localhost, may carry the
    // password. Any other host over http, a missing scheme or another scheme is refused.
    void addressesThatMayCarryThePassword_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://photo.example.org/api/vexpix/pushschooldata" << true;
        QTest::newRow("http on the loopback") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http localhost") << "http://localhost/x" << true;
        QTest::newRow("http elsewhere") << "http://photo.example.org/x" << false;
        QTest::newRow("http on the school network") << "http://192.168.1.10/x" << false;
        QTest::newRow("no scheme") << "photo.example.org/x" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
    }
    void addressesThatMayCarryThePassword()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        // checkAddress returns an empty text when the address is accepted and the refusal text
        // otherwise; failuresOfTheService compares Post's refusal with it.
        QCOMPARE(TVeltorClient::checkAddress(url).isEmpty(), accepted);
    }

    void headersBodyAndSuccess()
    {
        TestHttpServer server(false);
        // An accented login with an empty password checks the UTF-8 encoding of the Basic
        // credentials.
        TVeltorClient client(QStringLiteral("école"), QString());
        // The non-ASCII body checks that bytes reach the server unchanged.
        const QByteArray body = QStringLiteral("{\"é\":1}").toUtf8();
        TVeltorClientResponse r;
        QVERIFY_THROWS_NO_EXCEPTION(r = client.Post(server.url(), body));
        QVERIFY(r.Success);
        QCOMPARE(r.StatusCode, 201);
        QCOMPARE(r.ResponseData, QStringLiteral("{\"ok\":true}"));
        QCOMPARE(server.requests.size(), 1);
        const auto &req = server.requests.first();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.path, QByteArray("/api/vexpix/pushschooldata"));
        QCOMPARE(req.body, body);
        QCOMPARE(req.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(req.headers.value("accept"), QByteArray("application/json; charset=utf-8"));
        // An empty password: the login followed by ":", in UTF-8.
        QCOMPARE(req.headers.value("authorization"), "Basic " + QStringLiteral("école:").toUtf8().toBase64());
        // A token client uses the Token scheme instead of Basic; authorization() returns the
        // header value it sends.
        QCOMPARE(TVeltorClient::CreateWithToken(QStringLiteral("abc"))->authorization(), QByteArray("Token abc"));
    }

    void failuresOfTheService()
    {
        TestHttpServer server(false);
        server.status = 404;
        server.reply = "Introuvable";
        TVeltorClient client(QStringLiteral("u"), QStringLiteral("p"));
        // A 2000 ms timeout; the refusal below reports it as 2 secondes.
        client.setTimeout(2000);
        TVeltorClientResponse r;
        // An HTTP error status does not throw: Post returns with Success false and the body kept
        // as ResponseData.
        QVERIFY_THROWS_NO_EXCEPTION(r = client.Post(server.url(), "{}"));
        QVERIFY(!r.Success);
        QCOMPARE(r.StatusCode, 404);
        QCOMPARE(r.ResponseData, QStringLiteral("Introuvable"));

        // A huge answer is cut, not read whole.
        server.status = 500;
        // An answer 5000 bytes over MaxReplyBytes is cut to exactly MaxReplyBytes, and Truncated
        // is set.
        server.reply = QByteArray(TVeltorClient::MaxReplyBytes + 5000, 'x');
        QVERIFY_THROWS_NO_EXCEPTION(r = client.Post(server.url(), "{}"));
        QVERIFY(!r.Success);
        QCOMPARE(r.StatusCode, 500);
        QVERIFY(r.Truncated);
        QCOMPARE(r.ResponseData.size(), int(TVeltorClient::MaxReplyBytes));

        // Silent mode reads the request but never answers, so Post must give up after its timeout;
        // the 20 s bound shows it did not hang.
        server.mode = TestHttpServer::Mode::Silent;
        QElapsedTimer t;
        t.start();
        QCOMPARE(refusal([&] { client.Post(server.url(), "{}"); }),
                 QStringLiteral("<failed> Le serveur n'a pas répondu dans le délai de 2 secondes."));
        QVERIFY(t.elapsed() < 20000);

        // Drop mode aborts after the request; only the "<failed> " prefix is checked.
        server.mode = TestHttpServer::Mode::Drop;
        QVERIFY(refusal([&] { client.Post(server.url(), "{}"); }).startsWith(QStringLiteral("<failed> ")));

        // Listening and then closing yields a loopback port where the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QVERIFY(refusal([&] { client.Post(QStringLiteral("http://127.0.0.1:%1/x").arg(port), "{}"); })
                    .startsWith(QStringLiteral("<failed> ")));
        // A plain http address elsewhere is refused with the same text checkAddress gives.
        QCOMPARE(refusal([&] { client.Post(QStringLiteral("http://photo.example.org/x"), "{}"); }),
                 TVeltorClient::checkAddress(QStringLiteral("http://photo.example.org/x")));
    }

    // HTTPS with the service's own certificate; an unknown one is refused.
    void httpsChecksTheCertificate()
    {
        // Without a TLS backend neither the server nor the client can do https.
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        TestHttpServer server(true);
        {
            TVeltorClient client(QStringLiteral("u"), QStringLiteral("p"));
            client.setTimeout(5000);
            QVERIFY(refusal([&] { client.Post(server.url(QStringLiteral("https")), "{}"); })
                        .startsWith(QStringLiteral("<failed> ")));
            QCOMPARE(server.requests.size(), 0);
        }
        QFile crt(sourceDir() + QStringLiteral("/tests/export/fixtures/server.crt"));
        QVERIFY(crt.open(QIODevice::ReadOnly));
        TVeltorClient client(QStringLiteral("u"), QStringLiteral("p"));
        client.setTimeout(5000);
        // Adding the fixture certificate as a CA lets this client accept the server.
        client.addCaCertificates(QSslCertificate::fromData(crt.readAll(), QSsl::Pem));
        TVeltorClientResponse r;
        QVERIFY_THROWS_NO_EXCEPTION(r = client.Post(server.url(QStringLiteral("https")), "{\"a\":1}"));
        QVERIFY(r.Success);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().body, QByteArray("{\"a\":1}"));
    }

    void jsonIsValidAndOrdered()
    {
        QByteArray body;
        // pushBody builds the JSON from the classes and students in the database.
        QVERIFY_THROWS_NO_EXCEPTION(body = photodata::pushBody());
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
        QVERIFY2(err.error == QJsonParseError::NoError, qPrintable(err.errorString()));
        const QJsonArray classes = doc.object().value(QStringLiteral("classes")).toArray();
        // The school created in init has four classes.
        QCOMPARE(classes.size(), 4);
        // By level rank, then code.
        QCOMPARE(classes.at(0).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("1TA"));
        QCOMPARE(classes.at(1).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("6EA"));
        const QJsonArray students = doc.object().value(QStringLiteral("students")).toArray();
        QCOMPARE(students.size(), 2);
        const QJsonObject m1 = students.at(0).toObject();
        QCOMPARE(m1.value(QStringLiteral("matricule")).toString(), QStringLiteral("M1"));
        QCOMPARE(m1.value(QStringLiteral("nom")).toString(), QStringLiteral("Ngono \"la grande\""));
        QCOMPARE(m1.value(QStringLiteral("prenom")).toString(), QStringLiteral("Marie\\Claire"));
        // Birth dates are written as day/month/year.
        QCOMPARE(m1.value(QStringLiteral("date_naissance")).toString(), QStringLiteral("17/05/2012"));
        QCOMPARE(m1.value(QStringLiteral("en_regle")).toString(), QStringLiteral("0"));
        const QJsonObject m2 = students.at(1).toObject();
        QCOMPARE(m2.value(QStringLiteral("nom")).toString(), QStringLiteral("Ébodé\nAnne"));
        QCOMPARE(m2.value(QStringLiteral("prenom")).toString(), QStringLiteral("tab\there"));
        // en_regle is sent as the text "0" or "1", not as a number or boolean.
        QCOMPARE(m2.value(QStringLiteral("en_regle")).toString(), QStringLiteral("1"));
        // Members in the listed order, text in UTF-8.
        const QString text = QString::fromUtf8(body);
        // QJsonObject keeps its keys sorted, so only the raw text can show the builder's own
        // member order and its ", " separator.
        QVERIFY(text.startsWith(QStringLiteral("{\"classes\":[{\"code\":\"1TA\", \"nom\":")));
        // In the raw text, M1's quotes appear as \" and its backslash is doubled.
        QVERIFY(text.contains(QStringLiteral("{\"matricule\":\"M1\", \"nom\":\"Ngono \\\"la grande\\\"\", \"prenom\":"
                                             "\"Marie\\\\Claire\", \"date_naissance\":\"17/05/2012\", \"lieu_naissance\":"
                                             "\"Douala\", \"sexe\":\"F\", \"classe\":\"6EA\", \"en_regle\":\"0\"}")));
        QVERIFY(body.contains(QStringLiteral("Ébodé").toUtf8()));
    }

    void savedFiles()
    {
        QTemporaryDir dir;
        QStringList written;
        bool ok = false;
        // written receives the paths of the files written: classes.json and students.json.
        QVERIFY_THROWS_NO_EXCEPTION(ok = photodata::saveToFolder(dir.path(), &written));
        QVERIFY(ok);
        QCOMPARE(written.size(), 2);
        QFile students(dir.filePath(QStringLiteral("students.json")));
        QVERIFY(students.open(QIODevice::ReadOnly));
        const QByteArray text = students.readAll();
        students.close();
        // students.json holds "[" on its own line, then one object per line separated by "}, " and
        // a newline, and finally "]".
        QVERIFY(text.startsWith("[\n{\"matricule\":\"M1\""));
        QVERIFY(text.contains("}, \n{\"matricule\":\"M2\""));
        QVERIFY(text.endsWith("}\n]\n"));
        QCOMPARE(QJsonDocument::fromJson(text).array().size(), 2);

        // Existing files are replaced only when the user says so.
        db->exec(QStringLiteral("DELETE FROM eleve"));
        db->exec(QStringLiteral("DELETE FROM classe"));
        // Answering false to the replace question makes saveToFolder return false and leaves the
        // files untouched.
        services.prompts.answers = {false};
        QVERIFY_THROWS_NO_EXCEPTION(ok = photodata::saveToFolder(dir.path()));
        QVERIFY(!ok);
        QVERIFY(students.open(QIODevice::ReadOnly));
        QCOMPARE(students.readAll(), text);
        students.close();
        // Answering true rewrites both files from the now empty tables.
        services.prompts.answers = {true};
        QVERIFY_THROWS_NO_EXCEPTION(ok = photodata::saveToFolder(dir.path()));
        QFile classes(dir.filePath(QStringLiteral("classes.json")));
        QVERIFY(classes.open(QIODevice::ReadOnly));
        // No class: a line "[", an empty line and a line "]".
        QCOMPARE(classes.readAll(), QByteArray("[\n\n]\n"));
    }

    // The texts shown for each status: one success message for 201; for 404, the error with the
    // server's body and then the status line.
    void screenSendsAndReports_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("created") << 201
                                 << QStringList{"La liste des élèves et des classes à été transmise au serveur avec succès."};
        QTest::newRow("not found") << 404
                                   << QStringList{"Erreur de communication avec le serveur, les détails ci-dessous : \r\n"
                                                  "Introuvable",
                                                  "HTTP Status = 404"};
    }
    void screenSendsAndReports()
    {
        QFETCH(int, status);
        QFETCH(QStringList, shown);
        TestHttpServer server(false);
        server.status = status;
        server.reply = "Introuvable";
        const QStringList parametres = lignesParametres();
        TFormGenerateDataForVELTORPhotoFrame screen;
        // The screen opens in sending mode with the Envoyer button, and the address is empty
        // because no setting exists.
        QVERIFY(testsupport::child<QRadioButton>(&screen, QStringLiteral("RadioButtonEnvoyer"))->isChecked());
        auto *bouton = testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtn1"));
        QCOMPARE(bouton->text(), QStringLiteral("Envoyer"));
        QCOMPARE(testsupport::child<QLineEdit>(&screen, QStringLiteral("EditURL"))->text(), QString());
        // Login and address are required.
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Veuillez saisir le nom de l'utilisateur et l'adresse du servicess"));
        testsupport::child<QLineEdit>(&screen, QStringLiteral("EditURL"))->setText(server.url());
        // The blanks around the login are trimmed: the header below carries "ecole:".
        testsupport::child<QLineEdit>(&screen, QStringLiteral("EditLogin"))->setText(QStringLiteral(" ecole "));
        screen.grab().save(testOutputDir(QStringLiteral("export")) + QStringLiteral("/donnees_photo.png"));
        // Clears the recorded prompts so texts() holds only the messages of this send.
        services.reset();
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(), shown);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().headers.value("authorization"), "Basic " + QByteArray("ecole:").toBase64());
        QVERIFY(QJsonDocument::fromJson(server.requests.first().body).isObject());
        // A push, answered or not, changes nothing in the year's database.
        QCOMPARE(lignesParametres(), parametres);
    }

    // The field proposes the year's setting, which holds the server alone:
    // the service's path is added to it.
    void addressProposedFromTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("proposed");
        const QString chemin = QStringLiteral("/api/vexpix/pushschooldata");
        // No setting row is inserted for this row, and the field stays empty.
        QTest::newRow("no setting") << QString() << QString();
        QTest::newRow("server") << "https://photo.example.org" << "https://photo.example.org" + chemin;
        // A trailing slash is dropped before the path is added, so no "//" appears.
        QTest::newRow("server and slash") << "https://photo.example.org/" << "https://photo.example.org" + chemin;
        QTest::newRow("blanks around") << "  https://photo.example.org:8443 " << "https://photo.example.org:8443" + chemin;
        // An address already ending with the service's path is not extended again.
        QTest::newRow("whole address already")
            << "https://photo.example.org" + chemin << "https://photo.example.org" + chemin;
        QTest::newRow("server under a folder")
            << "https://example.org/ecole" << "https://example.org/ecole" + chemin;
    }
    void addressProposedFromTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QString, proposed);
        // A null setting means no row is inserted; AddressParameter is the setting's name.
        if (!setting.isNull())
            db->exec(QStringLiteral("INSERT INTO parametres (nom, valeur_text, type_param) VALUES (:n, :v, 'CH')"),
                     {{QStringLiteral("n"), photodata::AddressParameter}, {QStringLiteral("v"), setting}});
        TFormGenerateDataForVELTORPhotoFrame screen;
        QCOMPARE(testsupport::child<QLineEdit>(&screen, QStringLiteral("EditURL"))->text(), proposed);
    }

    // A typed server without a path is sent to the service's path; a typed
    // path is the user's own choice.
    void pathOfTheTypedAddress_data()
    {
        QTest::addColumn<QString>("typed"); // %1: the local server's port
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("server only") << "http://127.0.0.1:%1" << QByteArray("/api/vexpix/pushschooldata");
        QTest::newRow("server and slash") << "http://127.0.0.1:%1/" << QByteArray("/api/vexpix/pushschooldata");
        QTest::newRow("whole address") << "http://127.0.0.1:%1/api/vexpix/pushschooldata"
                                       << QByteArray("/api/vexpix/pushschooldata");
        QTest::newRow("another path") << "http://127.0.0.1:%1/autre/service" << QByteArray("/autre/service");
    }
    void pathOfTheTypedAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, path);
        TestHttpServer server(false);
        TFormGenerateDataForVELTORPhotoFrame screen;
        // Bounds the wait for this exchange.
        screen.timeoutMs = 5000;
        // The row's address with %1 replaced by the running server's port.
        testsupport::child<QLineEdit>(&screen, QStringLiteral("EditURL"))->setText(typed.arg(server.port()));
        testsupport::child<QLineEdit>(&screen, QStringLiteral("EditLogin"))->setText(QStringLiteral("ecole"));
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtn1")), Qt::LeftButton);
        QCOMPARE(server.requests.size(), 1);
        // The path the server received shows what the screen made of the typed address.
        QCOMPARE(server.requests.first().path, path);
        QCOMPARE(services.prompts.texts(),
                 QStringList{"La liste des élèves et des classes à été transmise au serveur avec succès."});
    }

    // A failure of the exchange itself: the fixed text, then at once the
    // reason.
    void transportFailureShown()
    {
        TestHttpServer server(false);
        server.mode = TestHttpServer::Mode::Silent;
        const QStringList parametres = lignesParametres();
        TFormGenerateDataForVELTORPhotoFrame screen;
        // 1000 ms; the message below reports it as 1 secondes.
        screen.timeoutMs = 1000;
        testsupport::child<QLineEdit>(&screen, QStringLiteral("EditURL"))->setText(server.url());
        testsupport::child<QLineEdit>(&screen, QStringLiteral("EditLogin"))->setText(QStringLiteral("ecole"));
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtn1")), Qt::LeftButton);
        // Only error-kind prompts are compared. The reason follows the fixed text directly, with
        // no separator.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{QStringLiteral("Une erreur est survenue.\r\nVeuillez vérifier votre connexion internet ou "
                                            "vos paramètres de connexion") +
                             QStringLiteral("Le serveur n'a pas répondu dans le délai de 1 secondes.")});
        QCOMPARE(lignesParametres(), parametres);
    }

    void screenSavesToAFolder()
    {
        QTemporaryDir dir;
        TFormGenerateDataForVELTORPhotoFrame screen;
        // Saving mode relabels the button and disables the address field.
        testsupport::child<QRadioButton>(&screen, QStringLiteral("RadioButtonEnregistrer"))->setChecked(true);
        auto *bouton = testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtn1"));
        QCOMPARE(bouton->text(), QStringLiteral("Enregistrer"));
        QVERIFY(!testsupport::child<QLineEdit>(&screen, QStringLiteral("EditURL"))->isEnabled());
        // Taken as the folder chosen for the files.
        services.prompts.answers = {dir.path()};
        QTest::mouseClick(bouton, Qt::LeftButton);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("classes.json"))));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("students.json"))));
        // Saving shows no information message.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Information), QStringList());
    }
};

TUITIONIX_TEST_MAIN(TestPhotoPush)
} // namespace tst_photopush

#include "tst_photopush.moc"
