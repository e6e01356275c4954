// One cashier's desk taking payments in a loop, for the trials where servers
// die under the desks (scripts/cluster-test, the server-kill test). Each
// payment goes through the application's own payment operation; its outcome
// is written as one JSON line, flushed at once, so a desk that is killed
// leaves what it saw, with the server its year connection was on afterwards
// and the moment (ms since the epoch):
//   {"j":3,"outcome":"ok","receipt":"…","mat":"…","centimes":10000,"node":"127.0.0.1:3307","ms":…}
//   {"j":4,"outcome":"uncertain","receipt":"…","mat":"…","centimes":10000,"message":"…"}
//   {"j":5,"outcome":"refused"|"error","mat":"…","message":"…"}
// The password comes from TUITIONIX_DB_PASSWORD, never from the command line.
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionOutcome.h"
#include "payments/UnitVersement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

namespace {

// Values from the command line, except the password which comes from the environment. desk is
// 1-based and desks is the stride used to share out the students; startMs 0 means start at once.
struct TOptions {
    QString servers, port, user, password, global, year, login, out;
    int desk = 1, desks = 1, count = 1;
    qint64 centimes = 10000;
    qint64 startMs = 0;
    int pauseMs = 0;
};

// Fills the process-wide session and points the data module's global and year connections at the
// server list, the global database and the year database named from the year code. The login and
// the single right VERSEMENT_AJOUT are set after both connections are configured.
void connectDesk(const TOptions &o)
{
    TSession &s = session();
    s.Serveur = o.servers;
    s.Port = o.port;
    s.Utilisateur = o.user;
    s.MotDePasse = o.password;
    s.BaseDeDonneesAL = o.global;
    s.Annee = o.year;
    s.BaseDeDonnees = yearDatabaseName(o.year);
    s.AnneeActive = true;
    s.CanEditArchive = true;
    dataModule().configureGlobalConnection(s, s.BaseDeDonneesAL);
    dataModule().configureYearConnection(s, s.BaseDeDonnees);
    s.Login = o.login;
    s.Droits = QStringList{QStringLiteral("VERSEMENT_AJOUT")};
}

// Each payment of a desk on its own clock, a minute after the previous one,
// so the double-submission guard (10 s per user) lets every one through. The
// clock is a setting of the connection: set again before each payment, since
// a lost connection comes back without it.
bool setClock(const QDateTime &moment)
{
    // Both connections get the same moment, as seconds since the epoch bound to :t.
    const QVariantMap b{{QStringLiteral("t"), moment.toSecsSinceEpoch()}};
    // Up to 200 attempts 100 ms apart, about 20 s in all. On false the caller writes an error line
    // and moves on to the next payment without trying it.
    for (int attempt = 0; attempt < 200; ++attempt) {
        try {
            // If the global statement fails after the year one succeeded, the retry sets both
            // again; the value is the same, so repeating it does no harm.
            dataModule().execYear(QStringLiteral("SET TIMESTAMP = :t"), b);
            dataModule().execGlobal(QStringLiteral("SET TIMESTAMP = :t"), b);
            return true;
        } catch (const TAppException &) {
            QThread::msleep(100); // every server may be down for a moment
        }
    }
    return false;
}

// Unpaid, non-excluded students sorted by mat, so every desk sees the same order. Desk k takes
// indices k-1, k-1+n, k-1+2n and so on: with desks=3, desk 2 takes 1, 4, 7. The shares never
// overlap. After 100 failed attempts (about 10 s) it returns an empty list.
QStringList loadStudents(const TOptions &o)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        try {
            // Rebuilt inside each attempt, so rows read before a failure are not counted twice.
            QStringList all;
            QSqlQuery q = dataModule().execYear(
                QStringLiteral("SELECT mat FROM eleve WHERE en_regle = '0' AND exclu = '0' ORDER BY mat"));
            while (q.next())
                all << q.value(0).toString();
            QStringList mine;
            for (int i = o.desk - 1; i < all.size(); i += o.desks)
                mine << all.at(i);
            return mine;
        } catch (const TAppException &) {
            QThread::msleep(100);
        }
    }
    return {};
}

// The server the year connection is on now ("" when it is closed).
QString serverNow()
{
    // false: only looks up the existing connection and never opens it.
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(TALDataModule::YearConnectionName), false);
    if (!db.isOpen())
        return QString();
    return db.hostName() + QLatin1Char(':') + QString::number(db.port());
}

// The text after "n° " up to a space or ")". A message ending "(reçu n° R-12)" gives "R-12"; a
// message without it gives an empty string.
QString receiptIn(const QString &message)
{
    static const QRegularExpression re(QStringLiteral("n° ([^ )]+)"));
    const QRegularExpressionMatch m = re.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

int run(const TOptions &o)
{
    QFile out(o.out);
    // Append keeps the lines of earlier runs. Exit code 2 matches the one main uses for bad
    // arguments.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    const auto write = [&out](const QJsonObject &line) {
        out.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        // Flushed after every line, so a killed desk loses at most the line it was writing.
        out.flush();
    };
    TALDataModule dm;
    connectDesk(o);
    const QStringList eleves = loadStudents(o);
    // An empty share, or a server that never answered, ends the run with one error line and exit
    // code 1.
    if (eleves.isEmpty()) {
        write({{QStringLiteral("outcome"), QStringLiteral("error")}, {QStringLiteral("message"), QStringLiteral("no student")}});
        return 1;
    }
    const double montant = money::fromCentimes(o.centimes);
    // Desk k's clock starts a day ahead plus 3k seconds, and payment j is at base + 60j s. For
    // desk 2, payment j=2 falls at now + 1 day + 6 s + 120 s.
    const QDateTime base = QDateTime::currentDateTime().addDays(1).addSecs(qint64(o.desk) * 3);
    // Polls every 2 ms until the shared start time, so desks given the same --start-ms begin
    // together. A start of 0 or one already past skips the wait.
    while (o.startMs > 0 && QDateTime::currentMSecsSinceEpoch() < o.startMs)
        QThread::msleep(2);
    for (int j = 0; j < o.count; ++j) {
        // Wraps around the share: with 3 students, payment j=3 pays the first one again.
        const QString mat = eleves.at(j % eleves.size());
        // Stored as double because JSON numbers are doubles.
        QJsonObject line{{QStringLiteral("j"), j}, {QStringLiteral("mat"), mat}, {QStringLiteral("centimes"), double(o.centimes)}};
        // A line for a payment that was never tried carries no node and no ms.
        if (!setClock(base.addSecs(qint64(j) * 60))) {
            line.insert(QStringLiteral("outcome"), QStringLiteral("error"));
            line.insert(QStringLiteral("message"), QStringLiteral("no server answered"));
            write(line);
            continue;
        }
        try {
            const TResultatVersement r = enregistrerVersement(mat, montant);
            line.insert(QStringLiteral("outcome"), QStringLiteral("ok"));
            line.insert(QStringLiteral("receipt"), r.numeroRecu);
        } catch (const TUncertainOutcome &e) {
            line.insert(QStringLiteral("outcome"), QStringLiteral("uncertain"));
            line.insert(QStringLiteral("receipt"), receiptIn(e.message()));
            line.insert(QStringLiteral("message"), e.message());
        } catch (const TRefusal &e) {
            line.insert(QStringLiteral("outcome"), QStringLiteral("refused"));
            line.insert(QStringLiteral("message"), e.message());
        } catch (const TAppException &e) {
            line.insert(QStringLiteral("outcome"), QStringLiteral("error"));
            line.insert(QStringLiteral("message"), e.message());
        }
        // Read after the outcome, so it shows the server the connection is on once any
        // reconnection is over.
        line.insert(QStringLiteral("node"), serverNow());
        line.insert(QStringLiteral("ms"), double(QDateTime::currentMSecsSinceEpoch()));
        write(line);
        if (o.pauseMs > 0)
            QThread::msleep(quint64(o.pauseMs));
    }
    return 0;
}

} // namespace

// Exit codes: 2 for missing required options or an outcome file that cannot be opened, 1 for no
// student or a TAppException escaping run, otherwise what run returns.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption servers(QStringLiteral("servers"), QStringLiteral("Server list (host:port,...)."), QStringLiteral("list"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Default port."), QStringLiteral("port"), QStringLiteral("3306"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Database account."), QStringLiteral("name"));
    const QCommandLineOption global(QStringLiteral("global"), QStringLiteral("Global database."), QStringLiteral("name"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("School year, e.g. 2025/2026."), QStringLiteral("year"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("Cashier's login."), QStringLiteral("login"));
    const QCommandLineOption desk(QStringLiteral("desk"), QStringLiteral("This desk's number, from 1."), QStringLiteral("k"), QStringLiteral("1"));
    const QCommandLineOption desks(QStringLiteral("desks"), QStringLiteral("Number of desks sharing the students."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Payments to take."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption amount(QStringLiteral("centimes"), QStringLiteral("Amount of each payment, in centimes."), QStringLiteral("c"), QStringLiteral("10000"));
    const QCommandLineOption start(QStringLiteral("start-ms"), QStringLiteral("Start at this time (ms since epoch)."), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption pause(QStringLiteral("pause-ms"), QStringLiteral("Pause after each payment."), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Outcome file (JSON lines, appended)."), QStringLiteral("file"));
    p.addOptions({servers, port, user, global, year, login, desk, desks, count, amount, start, pause, out});
    p.process(app);
    TOptions o;
    o.servers = p.value(servers);
    o.port = p.value(port);
    o.user = p.value(user);
    o.password = qEnvironmentVariable("TUITIONIX_DB_PASSWORD");
    o.global = p.value(global);
    o.year = p.value(year);
    o.login = p.value(login);
    o.out = p.value(out);
    // Non-numbers read as 0 and are then raised to the floors: desk and desks at least 1, count at
    // least 0, centimes at least 1, pause at least 0.
    o.desk = qMax(1, p.value(desk).toInt());
    o.desks = qMax(1, p.value(desks).toInt());
    o.count = qMax(0, p.value(count).toInt());
    o.centimes = qMax<qint64>(1, p.value(amount).toLongLong());
    // Not clamped: zero or negative means no wait.
    o.startMs = p.value(start).toLongLong();
    o.pauseMs = qMax(0, p.value(pause).toInt());
    if (o.servers.isEmpty() || o.global.isEmpty() || o.year.isEmpty() || o.login.isEmpty() || o.out.isEmpty()) {
        qCritical("tuitionix-desk: --servers, --global, --year, --login and --out are required");
        return 2;
    }
    try {
        return run(o);
    } catch (const TAppException &e) {
        qCritical("tuitionix-desk: %s", qPrintable(e.message()));
        return 1;
    }
}
