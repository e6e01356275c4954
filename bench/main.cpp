// tuitionix-bench: times operations of the application on a generated school
// and, in the same run, their floor: the very statements the operation sent,
// captured from the server's general log and replayed bare on the same
// connections in the same order (same transaction shape), with the rows read
// into a plain model where the operation fills one. Run by scripts/bench.
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "demo/DemoSchool.h"
#include "expenses/BilanFinancier.h"
#include "expenses/EtatsDepenses.h"
#include "fees/FraisReports.h"
#include "fees/UniteCFrais.h"
#include "payments/BilanVersement.h"
#include "payments/JournalVersements.h"
#include "payments/ListeVersement.h"
#include "payments/UnitVersement.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "security/UnitDroits.h"
#include "security/UnitUtilisateur.h"
#include "students/ListInsc.h"
#include "students/UnitListInsc.h"
#include "students/CarteEleve.h"
#include "students/PhotoImport.h"
#include "demo/DemoIdentite.h"
#include "ui/ScreenHelpers.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QTableWidget>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <functional>

namespace {

// Measures the application's operations on a school database, prints each result as soon as it is
// measured, and ends with a markdown table of every line gathered in g_lines. main parses the
// options, sets up the session's two connections and builds the single Recorder that every floor
// measurement reaches through g_recorder. It then calls the selected groups in a fixed order, and
// each group ends in ligne, either directly or through comparerAvec. comparerAvec times an
// operation, runs it again under capture, and replays the captured statements twice with rejouer.
// The concurrency group starts copies of this executable with --worker; each copy runs worker,
// pays from its own desk account and writes JSON that concurrence adds up.
QTextStream out(stdout);
QTextStream err(stderr);

// Connection settings shared by the main run and every worker: global is the global database name,
// year the school-year code, login the application account whose rights the session takes. The
// password comes from the environment and never from the command line.
struct Server {
    QString host, port, user, password, global, year, login;
};

// Fills the process-wide session from the settings and configures both data-module connections.
// The year database name is derived from the year code. The rights are read last, once both
// connections are configured and the login is set. Every measured operation and every worker calls
// this before any query.
void connect(const Server &sv)
{
    TSession &s = session();
    s.Serveur = sv.host;
    s.Port = sv.port;
    s.Utilisateur = sv.user;
    s.MotDePasse = sv.password;
    s.BaseDeDonneesAL = sv.global;
    s.Annee = sv.year;
    s.BaseDeDonnees = yearDatabaseName(sv.year);
    s.AnneeActive = true;
    s.CanEditArchive = true;
    dataModule().configureGlobalConnection(s, sv.global);
    dataModule().configureYearConnection(s, s.BaseDeDonnees);
    s.Login = sv.login;
    s.Droits = readUserRights(sv.login);
}

// The vector is taken by value, so sorting it leaves the caller's list of timings in its recorded
// order. An empty list gives 0. Three values {3, 1, 2} sort to 1, 2, 3 and give 2. Four values {4,
// 1, 3, 2} sort to 1, 2, 3, 4 and give (2 + 3) / 2 = 2.5.
double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// Wall-clock milliseconds with fractions, taken from the timer's nanoseconds: 2 500 000 ns gives
// 2.5. If f throws, the exception passes through and no time is returned, so a failing operation
// stops the whole measurement.
double mesurer(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// ---- Capture and bare replay ------------------------------------------------

struct Statement {
    int connection; // 0 year, 1 global
    // The text as the general log recorded it. For Execute entries the server logs the statement
    // with its values written in, which is what lets rejouer run it as plain text.
    QString text;
    bool prepared;  // sent as a prepared statement by the application
};

// Holds its own administrative connection to the mysql database, under the connection name
// bench_admin. That connection is separate from the data module's two connections, so its own
// statements carry other thread ids and are filtered out of what it reads back. The constructor
// turns the general log off and sends log output to tables, which capture and rowsRead then query.
// The account needs the right to change global server variables, and any refusal throws
// TAppException. Only one instance exists, built in main after connect.
class Recorder {
public:
    explicit Recorder(const Server &sv)
    {
        m_admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_admin"));
        m_admin.setHostName(sv.host);
        m_admin.setPort(sv.port.toInt());
        m_admin.setUserName(sv.user);
        m_admin.setPassword(sv.password);
        m_admin.setDatabaseName(QStringLiteral("mysql"));
        if (!m_admin.open())
            throw TAppException(m_admin.lastError().text());
        run(QStringLiteral("SET GLOBAL general_log = 0"));
        run(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
    }

    // Runs op with the general log on and returns what the two connections
    // of the data module sent, in order.
    QList<Statement> capture(const std::function<void()> &op)
    {
        // The two connection ids are read before the log is switched on, so these two SELECTs are
        // not captured themselves. They are what separates the application's traffic from the
        // admin connection and from any other client of the server.
        const qint64 year = dataModule().scalarYear(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        const qint64 global = dataModule().scalarGlobal(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        // Emptying the table first leaves only this operation's statements in it. A throwing op
        // still switches the log off before the exception goes on, so later work is not logged.
        run(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
        run(QStringLiteral("SET GLOBAL general_log = 1"));
        try {
            op();
        } catch (...) {
            run(QStringLiteral("SET GLOBAL general_log = 0"));
            throw;
        }
        run(QStringLiteral("SET GLOBAL general_log = 0"));
        QSqlQuery q(m_admin);
        q.setForwardOnly(true);
        // The argument column holds bytes; converting it on the server lets toString decode the
        // statement text.
        if (!q.exec(QStringLiteral("SELECT thread_id, command_type, CONVERT(argument USING utf8mb4) "
                                   "FROM mysql.general_log")))
            throw TAppException(q.lastError().text());
        QList<Statement> list;
        while (q.next()) {
            const qint64 thread = q.value(0).toLongLong();
            const QString type = q.value(1).toString();
            // Only plain queries and executions of prepared statements are kept. Prepare, Close
            // stmt, connection and other command types are dropped, so a prepared statement
            // appears once, as its Execute entry, with prepared set.
            if ((thread != year && thread != global)
                || (type != QLatin1String("Query") && type != QLatin1String("Execute")))
                continue;
            list.append({thread == year ? 0 : 1, q.value(2).toString(), type == QLatin1String("Execute")});
        }
        return list;
    }

    // One slow-log entry of the year connection. beyond() counts the rows the server examined in
    // excess of those it returned or changed: 5000 examined, 20 sent and 0 affected give 4980.
    struct Read {
        qint64 examined = 0, sent = 0, affected = 0;
        QString text;
        qint64 beyond() const { return examined - sent - affected; }
    };
    // Runs op with the server's slow log taking every statement of the year
    // connection (and of no other), and returns the rows each one examined
    // beside the rows it returned or changed.
    QList<Read> rowsRead(const std::function<void()> &op)
    {
        // Unlike capture, only the year connection is measured here; statements the operation
        // sends on the global connection are not in the result.
        const qint64 year = dataModule().scalarYear(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        run(QStringLiteral("TRUNCATE TABLE mysql.slow_log"));
        // The global switch and the session's own copy of it, taken when the
        // connection was opened; every statement, whatever it read.
        run(QStringLiteral("SET GLOBAL slow_query_log = 1"));
        // long_query_time 0 makes every statement slow enough to be logged, and the filter reset
        // keeps any kind of statement out of nothing. These settings apply to the year
        // connection's session only.
        dataModule().execYear(QStringLiteral("SET SESSION long_query_time = 0, log_slow_filter = DEFAULT, "
                                             "slow_query_log = 1"));
        // Returns the session settings to their defaults and turns the global switch off. It runs
        // on both the normal path and the exception path, so a failing op does not leave every
        // later statement logged.
        const auto off = [&] {
            dataModule().execYear(QStringLiteral("SET SESSION slow_query_log = DEFAULT, long_query_time = DEFAULT"));
            run(QStringLiteral("SET GLOBAL slow_query_log = 0"));
        };
        try {
            op();
        } catch (...) {
            off();
            throw;
        }
        off();
        QSqlQuery q(m_admin);
        q.setForwardOnly(true);
        // Thanks to the short-circuit of ||, the thread id is bound and the query run only when
        // prepare succeeded. The comma operator makes the bind happen before exec, and exec's
        // failure alone decides the second half.
        if (!q.prepare(QStringLiteral("SELECT rows_examined, rows_sent, rows_affected, CONVERT(sql_text USING utf8mb4) "
                                      "FROM mysql.slow_log WHERE thread_id = :t"))
            || (q.bindValue(QStringLiteral(":t"), year), !q.exec()))
            throw TAppException(q.lastError().text());
        QList<Read> list;
        while (q.next())
            list.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toString()});
        return list;
    }

private:
    // Runs one administrative statement on the admin connection and turns any server error into
    // TAppException carrying the server's message.
    void run(const QString &sql)
    {
        QSqlQuery q(m_admin);
        if (!q.exec(sql))
            throw TAppException(q.lastError().text());
    }
    QSqlDatabase m_admin;
};

// The plain model the floor fills: rows of values, nothing else.
class PlainModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    // The column count is taken from the first row; with no rows it is 0.
    int columnCount(const QModelIndex & = {}) const override { return m_rows.isEmpty() ? 0 : int(m_rows.first().size()); }
    QVariant data(const QModelIndex &i, int role) const override
    {
        // Only the display role returns a value, read straight from the stored row.
        return role == Qt::DisplayRole ? m_rows.at(i.row()).at(i.column()) : QVariant();
    }
    // The rows are moved in between begin and end of a reset, so a view attached to the model
    // would re-read everything once.
    void reset(QList<QVariantList> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    QList<QVariantList> m_rows;
};

// Replays the statements bare; the rows of each result are read (and, with a
// model, handed to it). With `protocole`, the statements the application sent
// prepared are prepared again (with their values in the text), so the
// difference to the plain floor is the cost of the prepare round trips alone.
double rejouer(const QList<Statement> &list, PlainModel *model = nullptr, bool protocole = false)
{
    // QSqlDatabase is a handle, so these copies reach the same two open connections the
    // application used, indexed by Statement::connection.
    QSqlDatabase dbs[2] = {dataModule().yearConnection(), dataModule().globalConnection()};
    return mesurer([&] {
        for (const Statement &s : list) {
            QSqlQuery q(dbs[s.connection]);
            q.setForwardOnly(true);
            bool ok;
            if (protocole && s.prepared) {
                // Prepared on the server, then executed: the two round trips
                // the application pays (QSqlQuery::prepare would read the
                // times' colons as placeholders, so SQL's own PREPARE is used).
                QSqlField f(QStringLiteral("q"), QMetaType(QMetaType::QString));
                f.setValue(s.text);
                QSqlQuery prep(dbs[s.connection]);
                // formatValue writes the text as a quoted string literal for this driver. PREPARE
                // under an existing name replaces the earlier statement, so one name serves every
                // statement.
                ok = prep.exec(QStringLiteral("PREPARE bench_stmt FROM ") + dbs[s.connection].driver()->formatValue(f))
                     && q.exec(QStringLiteral("EXECUTE bench_stmt"));
            } else {
                ok = q.exec(s.text);
            }
            if (!ok)
                throw TAppException(QStringLiteral("Rejeu : ") + q.lastError().text() + QStringLiteral("\n") + s.text);
            // Statements that return no result set, such as writes and transaction control, have
            // nothing to read.
            if (!q.isSelect())
                continue;
            const int n = q.record().count();
            QList<QVariantList> rows;
            // Each value is fetched even without a model, so both kinds of replay pay the same
            // fetch cost. Only the storing of rows depends on the model.
            while (q.next()) {
                QVariantList row;
                row.reserve(n);
                for (int i = 0; i < n; ++i)
                    row << q.value(i);
                if (model)
                    rows << row;
            }
            if (model)
                model->reset(std::move(rows));
        }
    });
}

// ---- The table ----------------------------------------------------------------

struct Line {
    // Label printed in the progress line and in the final table.
    QString operation;
    double app = 0;   // ms
    double floor = -1; // ms; < 0: none
    // Free text such as row counts, printed after the times.
    QString note;
    double prepared = -1; // ms: the floor sent with the application's prepare round trips
};
// Every measured line in the order measured; main prints them as the closing table.
QList<Line> g_lines;

// Records a line and prints it at once, flushing so progress shows during runs that can take
// minutes. A floor below zero prints no floor part, and a note is set off by two spaces. An app
// time of 0 is printed here as is, but the final table shows it as a dash.
void ligne(const QString &operation, double app, double floor, const QString &note = {}, double prepared = -1)
{
    g_lines.append({operation, app, floor, note, prepared});
    out << "  " << operation << ": " << QString::number(app, 'f', 2) << " ms"
        << (floor >= 0 ? QStringLiteral(" / floor %1 ms").arg(floor, 0, 'f', 2) : QString()) << (note.isEmpty() ? "" : "  ") << note
        << "\n"
        << Qt::flush;
}

// Set in main before any operation group runs; comparerAvec and paiement dereference it without
// checking.
Recorder *g_recorder = nullptr;

// Times op and its floor `n` times each; op runs once more under the recorder
// for each run, and its statements are replayed as the floor of that run.
void comparerAvec(const QString &operation, int n, const std::function<void(int)> &op, bool model,
                  const std::function<QString()> &note = {})
{
    QList<double> app, floor, prepared;
    op(0); // warm-up
    for (int i = 1; i <= n; ++i) {
        app << mesurer([&] { op(i); });
        // The capture follows the timed run with the same index. The replayed statements match the
        // measured ones only where op leaves the data as it found it, as the rolled-back payment
        // does.
        const QList<Statement> list = g_recorder->capture([&] { op(i); });
        PlainModel m;
        floor << rejouer(list, model ? &m : nullptr);
        prepared << rejouer(list, model ? &m : nullptr, true);
        if (i == 1 && qEnvironmentVariableIsSet("BENCH_SHOW_SQL")) {
            err << "-- " << operation << "\n";
            for (const Statement &s : list)
                err << (s.connection ? "[global] " : "[year] ") << s.text.left(400) << "\n";
        }
    }
    // The note is built after every run, so it describes the last result.
    ligne(operation, median(app), median(floor), note ? note() : QString(), median(prepared));
}

// Resident memory of this process in KB, read from the Linux /proc status file. The line "VmRSS:
// 123456 kB" loses its six-character label, is trimmed to "123456 kB" and split on spaces, which
// gives 123456. The function returns -1 if the file cannot be opened or has no such line.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Every fee id, ascending; the operations take this list as their fee scope so they cover all
// fees.
QList<int> tousLesFrais()
{
    QList<int> ids;
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id FROM frais ORDER BY id"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// ---- Eight desks at once ----------------------------------------------------------

int worker(const Server &sv, int desk, int count, qint64 startMs, const QString &outPath)
{
    TALDataModule dm;
    connect(sv);
    const QList<int> ids = tousLesFrais();
    QStringList eleves;
    // The students this desk may pay for: those with en_regle and exclu both '0', ordered by mat.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT mat FROM eleve WHERE en_regle = '0' AND exclu = '0' ORDER BY mat"));
    while (q.next())
        eleves << q.value(0).toString();
    // Each desk walks the students from its own place.
    const int depart = eleves.isEmpty() ? 0 : int((qint64(desk) * eleves.size()) / 8);
    int ok = 0, refuses = 0, erreurs = 0;
    qint64 centimes = 0;
    QJsonArray numeros;
    QString premiereErreur;
    // Payment times start tomorrow and go forward from there.
    const QDateTime base = QDateTime::currentDateTime().addDays(1);
    // Waits until the common start time set by the parent, so that all desks start paying together
    // however long each took to start and connect.
    while (QDateTime::currentMSecsSinceEpoch() < startMs)
        QThread::msleep(1);
    const qint64 debut = QDateTime::currentMSecsSinceEpoch();
    // With no students the loop does not run and the desk reports zero payments.
    for (int j = 0; j < count && !eleves.isEmpty(); ++j) {
        // One desk's payments a minute apart on its own clock, so the
        // double-submission guard (10 s per user) lets each one through.
        demo::reglerHorloge(base.addSecs(qint64(j) * 60));
        const QString mat = eleves.at((depart + j) % eleves.size());
        try {
            // Each payment is for 1000 over every fee. The amount actually recorded is read back
            // from the result and added in centimes.
            const TResultatVersement r = enregistrerVersement(mat, 1000, ids);
            ++ok;
            centimes += money::toCentimes(r.montant);
            numeros.append(r.numeroRecu);
        } catch (const TRefusal &) {
            ++refuses;
        } catch (const TAppException &e) {
            ++erreurs;
            if (premiereErreur.isEmpty())
                premiereErreur = e.message();
        }
    }
    const qint64 fin = QDateTime::currentMSecsSinceEpoch();
    // An empty value resets the demo clock once the payments are done.
    demo::reglerHorloge({});
    QJsonObject o{{QStringLiteral("ok"), ok},
                  {QStringLiteral("refused"), refuses},
                  {QStringLiteral("errors"), erreurs},
                  {QStringLiteral("centimes"), double(centimes)},
                  {QStringLiteral("start"), double(debut)},
                  {QStringLiteral("end"), double(fin)},
                  {QStringLiteral("firstError"), premiereErreur},
                  {QStringLiteral("numbers"), numeros}};
    QFile f(outPath);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    return 0;
}

// Runs the concurrent test from the parent. It prepares one desk account per desk, measures the
// desks' receipts before, starts one child per desk and waits for them all. It then adds up their
// JSON results and compares them with what the database shows after. The whole outcome becomes a
// single table line.
void concurrence(const Server &sv, const QStringList &baseArgs, int desks, int count)
{
    // A cashier account per desk, through the user operations.
    for (int k = 1; k <= desks; ++k) {
        const QString login = QStringLiteral("banc%1").arg(k);
        // Accounts already present from an earlier run are reused, but every desk's rights are
        // saved again. The right VERSEMENT_AJOUT is passed together with the account's current
        // rights joined by commas.
        if (!TCUtilisateur::Exists(login, sv.year))
            users::createUser(login, QStringLiteral("banc-%1-secret").arg(k), QStringLiteral("Poste de banc %1").arg(k));
        saveUserRights(login, {QStringLiteral("VERSEMENT_AJOUT")}, readUserRights(login).join(QStringLiteral(", ")));
    }
    // What earlier runs left, so that only this run's receipts are counted.
    TALDataModule &dm = dataModule();
    // Any login starting with banc counts as a desk.
    const QString desksOnly = QStringLiteral("R.login_utilisateur LIKE 'banc%'");
    // Returns three figures for the desks' receipts: their count, the sum of their receipt amounts
    // in centimes, and the sum of the payment lines attached to them in centimes. Taking them
    // before and after the run and subtracting leaves only this run's share.
    const auto mesures = [&] {
        return std::tuple<int, qint64, qint64>{
            dm.scalarYear(QStringLiteral("SELECT COUNT(*) FROM recu R WHERE ") + desksOnly).toInt(),
            money::toCentimes(dm.scalarYear(QStringLiteral("SELECT COALESCE(SUM(R.montant_du_versement), 0) FROM recu R "
                                                           "WHERE ") + desksOnly)
                                  .toDouble()),
            money::toCentimes(dm.scalarYear(QStringLiteral("SELECT COALESCE(SUM(V.montant), 0) FROM versement V "
                                                           "INNER JOIN recu R ON R.numero = V.numero_recu WHERE ")
                                            + desksOnly)
                                  .toDouble())};
    };
    const auto [recusAvant, absorbeAvant, lignesAvant] = mesures();
    QTemporaryDir dir;
    // A lead of four seconds gives the children time to start and connect before the common start
    // they wait for.
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch() + 4000;
    QList<QProcess *> procs;
    for (int k = 1; k <= desks; ++k) {
        auto *p = new QProcess;
        // The children's stderr is merged into this process's, so their messages appear in the
        // parent's output.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The children get the server settings and their own desk options. The password is not on
        // their command line; QProcess passes this process's environment on by default, so they
        // read it from the same variable.
        QStringList args = baseArgs;
        args << QStringLiteral("--login") << QStringLiteral("banc%1").arg(k) << QStringLiteral("--worker")
             << QString::number(k) << QStringLiteral("--count") << QString::number(count) << QStringLiteral("--start-ms")
             << QString::number(startMs) << QStringLiteral("--out") << dir.filePath(QStringLiteral("desk%1.json").arg(k));
        p->start(QCoreApplication::applicationFilePath(), args);
        procs << p;
    }
    for (QProcess *p : procs) {
        // Up to thirty minutes per child, waited for one after another.
        p->waitForFinished(30 * 60 * 1000);
        delete p;
    }
    int ok = 0, refuses = 0, erreurs = 0;
    qint64 centimes = 0, debut = LLONG_MAX, fin = 0;
    QStringList numeros;
    QString premiereErreur;
    for (int k = 1; k <= desks; ++k) {
        QFile f(dir.filePath(QStringLiteral("desk%1.json").arg(k)));
        // A desk that left no file counts as one error, and its message replaces any first error
        // kept so far.
        if (!f.open(QIODevice::ReadOnly)) {
            ++erreurs;
            premiereErreur = QStringLiteral("desk %1 wrote no result").arg(k);
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        ok += o.value(QStringLiteral("ok")).toInt();
        refuses += o.value(QStringLiteral("refused")).toInt();
        erreurs += o.value(QStringLiteral("errors")).toInt();
        centimes += qint64(o.value(QStringLiteral("centimes")).toDouble());
        // The run's wall time goes from the earliest desk start to the latest desk end.
        debut = std::min(debut, qint64(o.value(QStringLiteral("start")).toDouble()));
        fin = std::max(fin, qint64(o.value(QStringLiteral("end")).toDouble()));
        if (premiereErreur.isEmpty())
            premiereErreur = o.value(QStringLiteral("firstError")).toString();
        for (const QJsonValue &v : o.value(QStringLiteral("numbers")).toArray())
            numeros << v.toString();
    }
    const qsizetype distincts = QSet<QString>(numeros.begin(), numeros.end()).size();
    const auto [recusApres, absorbeApres, lignesApres] = mesures();
    const int recus = recusApres - recusAvant;
    const qint64 absorbe = absorbeApres - absorbeAvant;
    const qint64 lignes = lignesApres - lignesAvant;
    const double secondes = fin > debut ? double(fin - debut) / 1000.0 : 0;
    // Repeated receipt numbers among those the desks got back, plus any numbers beyond the
    // receipts found in the database. With 4000 numbers, 3998 of them distinct and 3999 new
    // receipts, this gives 2 + 1 = 3.
    const qint64 doublons = qint64(numeros.size() - distincts) + std::max<qint64>(0, qint64(numeros.size()) - recus);
    const QString note =
        QStringLiteral("%1 desks x %2: %3 paid, %4 refused, %5 errors, %6 payments/s, duplicate receipt numbers %7, "
                       "sum of payment lines %8 %9 sum absorbed by receipts %10 (desks paid %11)%12")
            .arg(desks)
            .arg(count)
            .arg(ok)
            .arg(refuses)
            .arg(erreurs)
            .arg(secondes > 0 ? ok / secondes : 0, 0, 'f', 1)
            .arg(doublons)
            .arg(money::format(money::fromCentimes(lignes)))
            .arg(lignes == absorbe ? QStringLiteral("=") : QStringLiteral("<>"))
            .arg(money::format(money::fromCentimes(absorbe)))
            .arg(money::format(money::fromCentimes(centimes)))
            .arg(premiereErreur.isEmpty() ? QString() : QStringLiteral(" (first error: ") + premiereErreur + QLatin1Char(')'));
    // Wall time divided by the payments made: 20 s for 4000 payments gives 5 ms. With all desks
    // running at once this is the inverse of throughput, not the time a single payment takes.
    ligne(QStringLiteral("Eight desks paying at once (per payment)"), ok > 0 ? secondes * 1000.0 / ok : 0, -1, note);
}

// ---- The measured operations ---------------------------------------------------------

void paiement(int n)
{
    const QList<int> ids = tousLesFrais();
    QList<std::pair<QString, double>> eleves;
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT mat FROM eleve WHERE en_regle = '0' AND exclu = '0' ORDER BY mat LIMIT 400"));
    QStringList mats;
    while (q.next())
        mats << q.value(0).toString();
    // Every seventh of the first 400 students who owe, until n + 1 are found. comparerAvec uses
    // indices 0 to runs, where index 0 is the warm-up, and the rows-read pass reuses student 0.
    for (int i = 0; i < mats.size() && eleves.size() < n + 1; i += 7) {
        const double reste = getResteAVerser(mats.at(i), ids);
        // An arbitrary amount that runs over several instalments.
        const double montant = std::floor(reste * 0.6 / 50) * 50;
        if (montant >= 50)
            eleves.append({mats.at(i), montant});
    }
    if (eleves.size() < 2) {
        ligne(QStringLiteral("One payment, end to end"), 0, -1, QStringLiteral("no student owes anything"));
        return;
    }
    // When fewer students qualify than n + 1, there are fewer runs than asked for.
    const int runs = int(eleves.size()) - 1;
    // Each run is rolled back, on both sides, so the same student serves again.
    comparerAvec(QStringLiteral("One payment, end to end (transaction rolled back on both sides)"), runs,
                 [&](int i) {
                     // The guard is dropped at the end of the lambda without a commit. The
                     // captured log then ends with the rollback too, so the replay has the same
                     // transaction shape and leaves the data unchanged.
                     TTransactionGuard g;
                     enregistrerVersement(eleves.at(i).first, eleves.at(i).second, ids);
                 },
                 false, [runs] { return QStringLiteral("%1 runs").arg(runs); });

    // A statement that reads far more rows than it returns or changes (a sort
    // of every receipt of the cashier, a scan) hides in the floor, which
    // replays it: the server says how many rows each statement examined.
    QList<Recorder::Read> lus = g_recorder->rowsRead([&] {
        TTransactionGuard g;
        enregistrerVersement(eleves.at(0).first, eleves.at(0).second, ids);
    });
    // Sorted by rows examined beyond those returned or changed, largest first; the first three go
    // into the note with their text cut to 110 characters.
    std::sort(lus.begin(), lus.end(), [](const Recorder::Read &a, const Recorder::Read &b) { return a.beyond() > b.beyond(); });
    QStringList pires;
    qint64 examines = 0;
    for (const Recorder::Read &r : lus) {
        examines += r.examined;
        if (pires.size() < 3)
            pires << QStringLiteral("%1 beyond %2 returned/changed: %3")
                         .arg(r.beyond())
                         .arg(r.sent + r.affected)
                         .arg(r.text.simplified().left(110));
    }
    ligne(QStringLiteral("One payment: rows examined beyond those returned or changed, worst statement"), 0, -1,
          QStringLiteral("%1 rows (%2 statements, %3 rows examined in all); worst: %4")
              .arg(lus.isEmpty() ? 0 : lus.first().beyond())
              .arg(lus.size())
              .arg(examines)
              .arg(pires.join(QStringLiteral(" | "))));
}

// Times the student picker's reload with every student, then splits that time into its query and
// its grid filling, then times one filter step.
void selecteur(int n)
{
    TListInsc picker(listinsc::ModeFraisParEleve, QStringLiteral("Banc"));
    // The first line edit and table view found among the picker's children are taken as its search
    // field and its grid.
    QLineEdit *recherche = picker.findChild<QLineEdit *>();
    const auto lignesGrille = [&picker] {
        const QTableView *grid = picker.findChild<QTableView *>();
        // The note gives the grid's row count after the last reload, or nothing if no grid or
        // model was found.
        return grid && grid->model() ? QStringLiteral("%1 rows").arg(grid->model()->rowCount()) : QString();
    };
    comparerAvec(QStringLiteral("Student picker filled (all students)"), n, [&](int) { picker.reload(); }, true,
                 lignesGrille);
    // Where the picker's time goes: the query alone, the shared grid filling
    // (one insertRow per row), and the same items put in a grid sized once.
    {
        listinsc::TFiltre tous;
        QList<QVariantList> rows;
        QList<double> requete, grille, grilleDimensionnee;
        QTableWidget g1, g2;
        g1.setColumnCount(listinsc::ColCount);
        g2.setColumnCount(listinsc::ColCount);
        // Each run times the same three steps: the query, the shared fillGrid into g1, and the
        // same items put into g2.
        for (int i = 0; i < n; ++i) {
            requete << mesurer([&] { rows = listinsc::charger(tous); });
            grille << mesurer([&] {
                // Updates are off during the fill, so painting is left out of the time.
                g1.setUpdatesEnabled(false);
                screenui::fillGrid(&g1, rows);
                g1.setUpdatesEnabled(true);
            });
            grilleDimensionnee << mesurer([&] {
                g2.setUpdatesEnabled(false);
                // Setting the count to 0 first drops the previous run's items, so each run builds
                // the grid from empty with a single resize.
                g2.setRowCount(0);
                g2.setRowCount(int(rows.size()));
                for (int r = 0; r < rows.size(); ++r)
                    for (int c = 0; c < listinsc::ColCount; ++c) {
                        const QVariant &v = rows.at(r).at(c);
                        auto *item = new QTableWidgetItem(screenui::gridText(v));
                        // The item shows the formatted text and keeps the raw value under the user
                        // role.
                        item->setData(Qt::UserRole, v);
                        g2.setItem(r, c, item);
                    }
                g2.setUpdatesEnabled(true);
            });
        }
        ligne(QStringLiteral("Student picker, parts: query / fillGrid / grid sized once"), median(requete), -1,
              QStringLiteral("fillGrid %1 ms, same items in a grid sized once %2 ms, %3 rows")
                  .arg(median(grille), 0, 'f', 2)
                  .arg(median(grilleDimensionnee), 0, 'f', 2)
                  .arg(rows.size()));
    }
    if (recherche) {
        // Blocking signals sets the filter text without notifying anyone; the picker then reloads
        // only when the measured op calls reload.
        recherche->blockSignals(true);
        recherche->setText(QStringLiteral("MB"));
        recherche->blockSignals(false);
        comparerAvec(QStringLiteral("Student picker, one filter step (\"MB\")"), n, [&](int) { picker.reload(); }, true,
                     lignesGrille);
        recherche->blockSignals(true);
        // The filter is cleared afterwards the same way, leaving the picker as it was found.
        recherche->clear();
        recherche->blockSignals(false);
    }
}

// Times the payment consultation's row loading together with its total, first with no filter and
// then with a name filter. In both cases the rows are handed to a model in the floor.
void consultation(int n)
{
    listeversement::TFiltre tout;
    QList<listeversement::TLigne> garde;
    comparerAvec(QStringLiteral("Payment consultation, unfiltered (rows + total)"), n,
                 [&](int) {
                     // Kept outside the lambda so the note can count the receipts of the last run.
                     garde = listeversement::charger(tout);
                     listeversement::total(tout);
                 },
                 true, [&] { return QStringLiteral("%1 receipts").arg(garde.size()); });
    listeversement::TFiltre nom;
    nom.critere = listeversement::Critere::Nom;
    nom.texte = QStringLiteral("MB");
    int lignes = 0;
    comparerAvec(QStringLiteral("Payment consultation, name filter \"MB\" (rows + total)"), n,
                 [&](int) {
                     lignes = int(listeversement::charger(nom).size());
                     listeversement::total(nom);
                 },
                 true, [&] { return QStringLiteral("%1 receipts").arg(lignes); });
}

// Times the detailed and the summary statements for the whole school: the query against its floor,
// then the layout and PDF export of the last query's rows on their own. main passes max(3, runs /
// 3) as n.
void bilans(int n, const QString &pdfDir)
{
    bilan::TBilanDetailleOptions o;
    o.idsFrais = tousLesFrais();
    TReportData rows;
    comparerAvec(QStringLiteral("Detailed statement, whole school: query"), n,
                 [&](int) { rows = bilan::donneesBilanDetaille(o); }, true);
    int pages = 0;
    QList<double> pdf;
    // Half as many runs as the query, at least one; each run overwrites the same PDF file.
    for (int i = 0; i < std::max(1, n / 2); ++i)
        pdf << mesurer([&] {
            const TReportDocument d = bilan::documentBilanDetaille(rows, QStringLiteral("Bilan détaillé"));
            d.exportPdf(pdfDir + QStringLiteral("/bilan-detaille.pdf"));
            pages = d.pageCount();
        });
    ligne(QStringLiteral("Detailed statement, whole school: layout + PDF"), median(pdf), -1,
          QStringLiteral("%1 pages, %2 pages/s").arg(pages).arg(pages * 1000.0 / std::max(0.001, median(pdf)), 0, 'f', 1));

    QList<int> sections;
    for (const bilan::TSectionChoix &s : bilan::sectionsParLibelle())
        sections << s.id;
    TReportData resume;
    comparerAvec(QStringLiteral("Summary statement, whole school: query"), n,
                 [&](int) { resume = bilan::donneesBilanResume(sections, o.idsFrais, false); }, true);
    pdf.clear();
    for (int i = 0; i < std::max(1, n / 2); ++i)
        pdf << mesurer([&] {
            const TReportDocument d = bilan::documentBilanResume(resume, QStringLiteral("Bilan résumé"));
            d.exportPdf(pdfDir + QStringLiteral("/bilan-resume.pdf"));
            pages = d.pageCount();
        });
    ligne(QStringLiteral("Summary statement, whole school: layout + PDF"), median(pdf), -1,
          QStringLiteral("%1 pages, %2 pages/s").arg(pages).arg(pages * 1000.0 / std::max(0.001, median(pdf)), 0, 'f', 1));
}

// The school year of the session, August to July.
std::pair<QDate, QDate> anneeEntiere()
{
    const int an = session().Annee.left(4).toInt();
    return {QDate(an, 8, 1), QDate(an + 1, 7, 31)};
}

// Layout + PDF of a document, timed; returns the line's note.
QString miseEnPage(int n, const std::function<TReportDocument()> &construire, const QString &chemin, QList<double> &temps)
{
    int pages = 0;
    temps.clear();
    for (int i = 0; i < std::max(1, n / 2); ++i)
        temps << mesurer([&] {
            const TReportDocument d = construire();
            d.exportPdf(chemin);
            pages = d.pageCount();
        });
    return QStringLiteral("%1 pages, %2 pages/s").arg(pages).arg(pages * 1000.0 / std::max(0.001, median(temps)), 0, 'f', 1);
}

// The journals' options over the whole year, every class and every fee.
journalvers::TJournalOptions optionsAnneeEntiere()
{
    // Taking every element of the per-class scope, with every fee, makes the journal cover the
    // whole school.
    journalvers::TJournalOptions o;
    o.debut = anneeEntiere().first;
    o.fin = anneeEntiere().second;
    o.critere = journalvers::Critere::ParClasse;
    for (const journalvers::TElementPortee &e : journalvers::elementsPortee(o.critere))
        o.codes << e.code;
    o.idsFrais = tousLesFrais();
    return o;
}

// Times the journal by fee and the summarized journal over the whole year. For each, the query is
// measured against its floor and the layout and PDF of its last result are measured after it.
void journaux(int n, const QString &pdfDir)
{
    const QDate debut = anneeEntiere().first, fin = anneeEntiere().second;
    const journalvers::TJournalOptions o = optionsAnneeEntiere();
    TReportData rows;
    comparerAvec(QStringLiteral("Journal by fee, whole year, every class and fee: query"), n,
                 [&](int) { rows = journalvers::donneesJournalParFrais(o); }, true,
                 [&] { return QStringLiteral("%1 receipts").arg(rows.rowCount()); });
    QList<double> temps;
    QString note = miseEnPage(
        n,
        [&] {
            // Utilisateur is chosen for the last column, and FR is passed as the last argument.
            return journalvers::documentJournal(rows, QStringLiteral("Journal des versements"),
                                                journalvers::DerniereColonne::Utilisateur, QStringLiteral("FR"));
        },
        pdfDir + QStringLiteral("/journal-par-frais.pdf"), temps);
    ligne(QStringLiteral("Journal by fee, whole year: layout + PDF"), median(temps), -1, note);

    journalvers::TJournalResumeOptions r;
    r.debut = debut;
    r.fin = fin;
    // Every section and every fee are included, as in the summary statement.
    for (const bilan::TSectionChoix &s : bilan::sectionsParLibelle())
        r.idsSections << s.id;
    r.idsFrais = o.idsFrais;
    TReportData resume;
    comparerAvec(QStringLiteral("Summarized journal, whole year: query"), n,
                 [&](int) { resume = journalvers::donneesJournalResume(r); }, true,
                 [&] { return QStringLiteral("%1 classes").arg(resume.rowCount()); });
    note = miseEnPage(
        n, [&] { return journalvers::documentJournalResume(resume, QStringLiteral("Journal résumé")); },
        pdfDir + QStringLiteral("/journal-resume.pdf"), temps);
    ligne(QStringLiteral("Summarized journal, whole year: layout + PDF"), median(temps), -1, note);
}

// Times the periodic financial statement's query against its floor, then its layout and PDF. After
// that comes the entries-and-outgoings query over the same year.
void financier(int n, const QString &pdfDir)
{
    const QDate debut = anneeEntiere().first, fin = anneeEntiere().second;
    TReportData rows;
    comparerAvec(QStringLiteral("Periodic financial statement, whole year: query (one per column)"), n,
                 [&](int) { rows = bilanfin::donneesBilanFinancier(debut, fin, {}, {}, false); }, true,
                 [&] {
                     // The expense count comes from a query of its own, run after the timed runs,
                     // so it stays out of both medians.
                     return QStringLiteral("%1 days, %2 expenses")
                         .arg(rows.rowCount())
                         .arg(dataModule().scalarYear(QStringLiteral("SELECT COUNT(*) FROM depense")).toInt());
                 });
    QList<double> temps;
    const QString note = miseEnPage(
        n, [&] { return bilanfin::documentBilanFinancier(rows, bilanfin::titreBilanFinancier(debut, fin)); },
        pdfDir + QStringLiteral("/bilan-financier.pdf"), temps);
    ligne(QStringLiteral("Periodic financial statement, whole year: layout + PDF"), median(temps), -1, note);
    TReportData es;
    comparerAvec(QStringLiteral("Statement of entries and outgoings, whole year: query"), n,
                 [&](int) { es = bilanfin::donneesBilanEntreesSorties(debut, fin, {}, false); }, true,
                 [&] { return QStringLiteral("%1 days with movement").arg(es.rowCount()); });
}

// ---- Grouped reports ---------------------------------------------------------------

// The first `count` rows of a report's rows.
TReportData premieres(const TReportData &rows, int count)
{
    // Returns a copy with the same columns; a count beyond the rows copies every row.
    TReportData out(rows.columns());
    for (int i = 0; i < count && i < rows.rowCount(); ++i)
        out.addRow(rows.row(i));
    return out;
}

// Layout + PDF of a grouped report on half of its rows and on all of them,
// timed. Work that grows with the rows takes about twice as long on all of
// them; a layout that grows with the square of a group, four times: the
// growth shows which one it is.
void courbe(int n, const QString &operation, const std::function<TReportDocument(bool moitie)> &construire,
            const QString &chemin, const QString &lignes)
{
    QList<double> moitie, tout;
    int pages = 0;
    for (int i = 0; i < std::max(1, n / 2); ++i) {
        moitie << mesurer([&] { construire(true).exportPdf(chemin); });
        tout << mesurer([&] {
            const TReportDocument d = construire(false);
            d.exportPdf(chemin);
            pages = d.pageCount();
        });
    }
    const double t = median(tout), h = median(moitie);
    ligne(operation, t, -1,
          QStringLiteral("%1, %2 pages, half of them %3 ms, growth for twice the rows x%4 (linear 2)")
              .arg(lignes)
              .arg(pages)
              .arg(h, 0, 'f', 2)
              .arg(h > 0 ? t / h : 0, 0, 'f', 2));
}

// Every report that prints groups, on the whole year.
void groupes(int n, const QString &pdfDir)
{
    // Times the layout and PDF of each grouped report on half and on all of its rows. The data is
    // mostly queried once beforehand; the first journal's query is also measured against its
    // floor.
    const QDate debut = anneeEntiere().first, fin = anneeEntiere().second;
    const journalvers::TJournalOptions o = optionsAnneeEntiere();

    // Journal by fee category: one group per category, the whole year's
    // receipts in the largest.
    TReportData categories;
    comparerAvec(QStringLiteral("Journal by category, whole year, every class and fee, other incomes: query"), n,
                 [&](int) { categories = journalvers::donneesJournalParCategorie(o, true); }, true,
                 [&] { return QStringLiteral("%1 rows").arg(categories.rowCount()); });
    courbe(n, QStringLiteral("Journal by category, whole year: layout + PDF"),
           [&](bool moitie) {
               return journalvers::documentJournalParCategorie(
                   moitie ? premieres(categories, categories.rowCount() / 2) : categories,
                   QStringLiteral("Journal des versements par catégorie"), true, true, QStringLiteral("FR"));
           },
           pdfDir + QStringLiteral("/journal-par-categorie.pdf"), QStringLiteral("%1 rows").arg(categories.rowCount()));

    journalvers::TJournalResumeOptions r;
    r.debut = debut;
    r.fin = fin;
    QList<int> sections;
    for (const bilan::TSectionChoix &s : bilan::sectionsParLibelle())
        sections << s.id;
    r.idsSections = sections;
    r.idsFrais = o.idsFrais;
    // Queried once outside any timing; only the layout and PDF are measured on these rows.
    const TReportData resume = journalvers::donneesJournalResume(r);
    courbe(n, QStringLiteral("Summarized journal (by section and level), whole year: layout + PDF"),
           [&](bool moitie) {
               return journalvers::documentJournalResume(moitie ? premieres(resume, resume.rowCount() / 2) : resume,
                                                         QStringLiteral("Journal résumé"));
           },
           pdfDir + QStringLiteral("/journal-resume-groupes.pdf"), QStringLiteral("%1 classes").arg(resume.rowCount()));

    const TReportData bilanResume = bilan::donneesBilanResume(sections, o.idsFrais, false);
    courbe(n, QStringLiteral("Summary statement (by section and level): layout + PDF"),
           [&](bool moitie) {
               return bilan::documentBilanResume(moitie ? premieres(bilanResume, bilanResume.rowCount() / 2) : bilanResume,
                                                 QStringLiteral("Bilan résumé"));
           },
           pdfDir + QStringLiteral("/bilan-resume-groupes.pdf"), QStringLiteral("%1 classes").arg(bilanResume.rowCount()));

    // Detailed expense statements: the query is part of the document, so the
    // half is the first half of the year.
    const QDate milieu = debut.addDays(debut.daysTo(fin) / 2);
    const QStringList noms = etatsdepenses::organisations();
    // One curve for each organisation value from 0 up to NumeroPuisCharge. value(i) gives an empty
    // name if the list is shorter.
    for (int i = 0; i <= int(etatsdepenses::Organisation::NumeroPuisCharge); ++i) {
        const auto org = etatsdepenses::Organisation(i);
        courbe(n, QStringLiteral("Expense statement \"%1\", whole year: query + layout + PDF").arg(noms.value(i)),
               [&](bool moitie) { return etatsdepenses::construire(org, debut, moitie ? milieu : fin, session().Annee); },
               pdfDir + QStringLiteral("/depenses-%1.pdf").arg(i),
               QStringLiteral("%1 expense lines").arg(etatsdepenses::donnees(org, debut, fin).rowCount()));
    }

    // Fees of a level, by fee: the size of the fee structure, not of the school.
    const QString niveau = dataModule()
                               .scalarYear(QStringLiteral("SELECT FN.code_niveau FROM frais_niveau FN WHERE FN.etat = 'V' "
                                                          "GROUP BY FN.code_niveau ORDER BY COUNT(*) DESC, "
                                                          "FN.code_niveau LIMIT 1"))
                               .toString();
    if (!niveau.isEmpty()) {
        QList<double> temps;
        const QString note = miseEnPage(
            n, [&] { return buildListeFraisNiveau(session().Annee, niveau); },
            pdfDir + QStringLiteral("/frais-niveau.pdf"), temps);
        ligne(QStringLiteral("Fees of level %1 (by fee): query + layout + PDF").arg(niveau), median(temps), -1, note);
    }
}

// Identity cards (model with QR codes) for 400 students, each holding a photo
// of scanner size: resident memory while the document is held. The photos
// are written inside a transaction rolled back afterwards.
void cartes()
{
    // The first 400 students who are not excluded, by mat.
    QStringList mats;
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT E.mat FROM eleve E WHERE E.exclu = '0' ORDER BY E.mat LIMIT 400"));
    while (q.next())
        mats << q.value(0).toString();
    // Kept until the function returns, so every imported photo stays inside one transaction that
    // is never committed.
    TTransactionGuard g;
    // Built at 1200 by 1500 pixels and saved as JPEG at quality 90. The same bytes are imported
    // for every student.
    QImage grande = QImage::fromData(demo::portrait(7, true)).scaled(1200, 1500, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation);
    QByteArray octets;
    {
        QBuffer buf(&octets);
        buf.open(QIODevice::WriteOnly);
        grande.save(&buf, "JPEG", 90);
    }
    // The large image is released before measuring, so it is not counted in the memory figures.
    grande = QImage();
    for (const QString &m : mats)
        importStudentPhoto(m, octets, nullptr);
    // The first memory reading is taken after the imports and before the cards are built. The
    // second is taken inside the timed work, while the document is still alive.
    const long avant = residentKb();
    long pendant = 0;
    int pages = 0;
    const double ms = mesurer([&] {
        const auto eleves = carte::chargerEleves(mats);
        const TReportDocument doc = carte::construire(carte::TTypeCarte::Identite, carte::TModele::Primaire, eleves, false);
        pages = doc.pageCount();
        pendant = residentKb();
    });
    ligne(QStringLiteral("Identity cards with QR codes, %1 students with %2 KB photos").arg(mats.size()).arg(octets.size() / 1024),
          ms, -1,
          QStringLiteral("%1 MB resident with the cards laid out (%2 MB before), %3 pages")
              .arg(pendant / 1024.0, 0, 'f', 1)
              .arg(avant / 1024.0, 0, 'f', 1)
              .arg(pages));
}

} // namespace

int main(int argc, char **argv)
{
    // Each run, including each worker, starts from this main. With --worker set, the process only
    // pays from its desk and exits.
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Benchmarks against the bare SQL floor. The password comes from "
                                               "TUITIONIX_DB_PASSWORD."));
    p.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Server."), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port."), QStringLiteral("port"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Account."), QStringLiteral("user"));
    const QCommandLineOption global(QStringLiteral("global-db"), QStringLiteral("Global database."), QStringLiteral("name"), QStringLiteral("veltor"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("School year code."), QStringLiteral("code"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("Account of the school."), QStringLiteral("login"), QStringLiteral("admin"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs per line."), QStringLiteral("n"), QStringLiteral("15"));
    const QCommandLineOption desks(QStringLiteral("desks"), QStringLiteral("Concurrent desks."), QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Payments per desk."), QStringLiteral("n"), QStringLiteral("500"));
    const QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Comma-separated lines: payment,picker,consultation,statements,journals,financial,grouped,concurrency,memory,cards."), QStringLiteral("list"));
    const QCommandLineOption workerOpt(QStringLiteral("worker"), QStringLiteral("(internal) desk number."), QStringLiteral("k"));
    const QCommandLineOption startMs(QStringLiteral("start-ms"), QStringLiteral("(internal)"), QStringLiteral("ms"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("(internal)"), QStringLiteral("file"));
    const QCommandLineOption pdfDir(QStringLiteral("pdf-dir"), QStringLiteral("Where the statements' PDFs go."), QStringLiteral("dir"), QStringLiteral("."));
    p.addOptions({host, port, user, global, year, login, runs, desks, count, only, workerOpt, startMs, outOpt, pdfDir});
    p.process(app);

    // The password is read only from TUITIONIX_DB_PASSWORD, so it never appears on any command
    // line, the workers' included.
    Server sv{p.value(host), p.value(port), p.value(user), qEnvironmentVariable("TUITIONIX_DB_PASSWORD"),
              p.value(global), p.value(year), p.value(login)};
    // Missing port, missing user or an invalid year code end the run with exit code 2 before any
    // connection is made.
    if (sv.port.isEmpty() || sv.user.isEmpty() || !isValidSchoolYearCode(sv.year)) {
        err << "--port, --user and --year are required.\n";
        return 2;
    }
    try {
        // Worker mode returns before a Recorder is built, so the children never touch the server's
        // logs.
        if (p.isSet(workerOpt))
            return worker(sv, p.value(workerOpt).toInt(), p.value(count).toInt(), p.value(startMs).toLongLong(),
                          p.value(outOpt));

        TALDataModule dm;
        connect(sv);
        // Names are split on commas with nothing trimmed, so spaces around them stop a match. The
        // groups always run in the fixed order of the checks below, whatever the order given.
        const QStringList lignesVoulues = p.isSet(only) ? p.value(only).split(QLatin1Char(','))
                                                        : QStringList{QStringLiteral("payment"), QStringLiteral("picker"),
                                                                      QStringLiteral("consultation"),
                                                                      QStringLiteral("statements"),
                                                                      QStringLiteral("journals"),
                                                                      QStringLiteral("financial"),
                                                                      QStringLiteral("grouped"),
                                                                      QStringLiteral("memory"),
                                                                      QStringLiteral("cards"),
                                                                      QStringLiteral("concurrency")};
        // At least three runs per line, so every median has a middle. The report groups get max(3,
        // n / 3).
        const int n = std::max(3, p.value(runs).toInt());
        // Built after connect and before any group, because comparerAvec and paiement go through
        // g_recorder.
        Recorder recorder(sv);
        g_recorder = &recorder;

        // Counted once before any operation and printed both first and last. A payment group with
        // rollbacks does not change these figures.
        const QString taille =
            QStringLiteral("%1 students, %2 classes, %3 fees, %4 instalments, %5 receipts")
                .arg(dm.scalarYear(QStringLiteral("SELECT COUNT(*) FROM eleve")).toInt())
                .arg(dm.scalarYear(QStringLiteral("SELECT COUNT(*) FROM classe")).toInt())
                .arg(dm.scalarYear(QStringLiteral("SELECT COUNT(*) FROM frais")).toInt())
                .arg(dm.scalarYear(QStringLiteral("SELECT COUNT(*) FROM tranche")).toInt())
                .arg(dm.scalarYear(QStringLiteral("SELECT COUNT(*) FROM recu")).toInt());
        out << "School: " << taille << "\n" << Qt::flush;

        // Declared outside the memory check so the picker and the consultation rows stay alive
        // until main returns, which is what the memory line measures.
        std::unique_ptr<TListInsc> picker;
        QList<listeversement::TLigne> consultationOuverte;
        if (lignesVoulues.contains(QStringLiteral("payment")))
            paiement(n);
        if (lignesVoulues.contains(QStringLiteral("picker")))
            selecteur(n);
        if (lignesVoulues.contains(QStringLiteral("consultation")))
            consultation(n);
        if (lignesVoulues.contains(QStringLiteral("statements")))
            bilans(std::max(3, n / 3), p.value(pdfDir));
        if (lignesVoulues.contains(QStringLiteral("journals")))
            journaux(std::max(3, n / 3), p.value(pdfDir));
        if (lignesVoulues.contains(QStringLiteral("financial")))
            financier(std::max(3, n / 3), p.value(pdfDir));
        if (lignesVoulues.contains(QStringLiteral("grouped")))
            groupes(std::max(3, n / 3), p.value(pdfDir));
        if (lignesVoulues.contains(QStringLiteral("cards")))
            cartes();
        if (lignesVoulues.contains(QStringLiteral("memory"))) {
            const long avant = residentKb();
            // Reading memory before these are created and after lets the note show what loading
            // them costs.
            picker = std::make_unique<TListInsc>(listinsc::ModeFraisParEleve, QStringLiteral("Banc"));
            consultationOuverte = listeversement::charger({});
            ligne(QStringLiteral("Resident memory, picker and consultation rows loaded"), 0, -1,
                  QStringLiteral("%1 MB resident (%2 MB before), %3 receipts held")
                      .arg(residentKb() / 1024.0, 0, 'f', 1)
                      .arg(avant / 1024.0, 0, 'f', 1)
                      .arg(consultationOuverte.size()));
        }
        if (lignesVoulues.contains(QStringLiteral("concurrency"))) {
            // The workers are given the server settings but not the account login; concurrence
            // adds a desk login and the worker options to these.
            QStringList base{QStringLiteral("--host"), sv.host, QStringLiteral("--port"), sv.port, QStringLiteral("--user"),
                             sv.user, QStringLiteral("--global-db"), sv.global, QStringLiteral("--year"), sv.year};
            concurrence(sv, base, p.value(desks).toInt(), p.value(count).toInt());
        }

        out << "\n| Operation | Application median | Floor median | Ratio | Floor with the prepare round trips | Notes |\n"
               "|---|---:|---:|---:|---:|---|\n";
        // An app time of 0 prints a dash. The ratio is printed only when there is a positive
        // floor: 12.00 ms against 4.00 ms gives 3.00.
        for (const Line &l : g_lines) {
            out << "| " << l.operation << " | " << (l.app > 0 ? QStringLiteral("%1 ms").arg(l.app, 0, 'f', 2) : QStringLiteral("-"))
                << " | " << (l.floor >= 0 ? QStringLiteral("%1 ms").arg(l.floor, 0, 'f', 2) : QStringLiteral("-")) << " | "
                << (l.floor > 0 ? QString::number(l.app / l.floor, 'f', 2) : QStringLiteral("-")) << " | "
                << (l.prepared >= 0 ? QStringLiteral("%1 ms").arg(l.prepared, 0, 'f', 2) : QStringLiteral("-")) << " | " << l.note
                << " |\n";
        }
        out << "\nSchool size: " << taille << "\n";
    } catch (const TAppException &e) {
        // Whatever was already printed is flushed before the error goes to stderr, and the exit
        // code is 1.
        out.flush();
        err << "Benchmark failed: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
