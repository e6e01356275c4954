/*
 * Shared helpers: the server clock and the school-year codes and year-database names derived from
 * it, a throw-away connection test, date parsing in three conventions, machine identity, and the
 * window title. The school name for the title lives in a function-local static that
 * setTitleSchoolName writes and applicationTitle reads. getLocalIPAddress likewise keeps its first
 * answer for the rest of the run.
 */
#include "core/Fonctions.h"
#include "core/ServerList.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Platform.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSysInfo>
#include <QUrl>

QDateTime getServerDateTime()
{
    QSqlQuery q = dataModule().execGlobal(QStringLiteral("SELECT NOW() AS date_time_now"));
    // Exactly one row is required: no row and more than one row each throw with their own message.
    if (!q.next())
        throw TAppException(QStringLiteral("Impossible de renvoyer l'heure du serveur."));
    const QDateTime value = q.value(0).toDateTime();
    if (q.next())
        throw TAppException(QStringLiteral("Impossible de renvoyer un résultat unique."));
    return value;
}

QString schoolYearCodeFor(const QDate &date)
{
    const int y = date.year();
    // Only the calendar year counts, whatever the month: 10 March 2024 and 1 October 2024 both
    // give 2024/2025.
    return QString::number(y) + QLatin1Char('/') + QString::number(y + 1);
}

QString currentSchoolYearCode() { return schoolYearCodeFor(getServerDateTime().date()); }

QString yearDatabaseName(const QString &code)
{
    // A copy is needed because QString::replace changes its object, so 2024/2025 becomes
    // bd_2024_2025. No format check is made here.
    QString c = code;
    return QStringLiteral("bd_") + c.replace(QLatin1Char('/'), QLatin1Char('_'));
}

bool isValidSchoolYearCode(const QString &code)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}/[0-9]{4}$"));
    return re.match(code).hasMatch();
}

QString checkedYearDatabaseName(const QString &code)
{
    if (!isValidSchoolYearCode(code))
        throw TAppException(QStringLiteral("Année scolaire invalide : \"") + code
                            + QStringLiteral("\". Le format attendu est AAAA/AAAA."));
    return yearDatabaseName(code);
}

bool testDatabaseConnection(const QString &database, const QString &user, const QString &password,
                            const QString &port, const QString &host)
{
    // The random name keeps this connection from replacing another registered one, and the inner
    // block destroys the handle before removeDatabase.
    const QString name = QStringLiteral("TEST_CONNECTION_%1").arg(QRandomGenerator::global()->generate());
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setDatabaseName(database);
        db.setUserName(user);
        bool portOk = false;
        const int p = port.trimmed().toInt(&portOk);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
        try {
            // A non-numeric or out-of-range port is passed as empty text instead of a number.
            ok = servers::openConfigured(db, host, portOk && p > 0 && p <= 65535 ? QString::number(p) : QString());
        } catch (const TAppException &) {
            ok = false; // a malformed server list answers nothing
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QDate parseDateAnyLocale(const QString &text)
{
    const QString t = text.trimmed();
    // French, then British, then US conventions.
    static const QList<QStringList> formats = {
        {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("dd/MM/yy"), QStringLiteral("dd.MM.yyyy")},
        {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("MM/dd/yyyy"), QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yy")},
    };
    for (const QStringList &list : formats)
        for (const QString &f : list) {
            QDate d = QDate::fromString(t, f);
            if (d.isValid()) {
                // The first format that parses wins, so 03/04/2024 reads as 3 April and never
                // reaches the US list. A two-digit year that Qt places before 1950 moves a century
                // later: 01/02/45 gives 2045, while 01/02/75 stays 1975.
                if (f.endsWith(QLatin1String("/yy")) && d.year() < 1950)
                    d = d.addYears(100);
                return d;
            }
        }
    throw TAppException(QStringLiteral(
        "La langue de votre système n'est pas reconnue par l'application\r\nBien vouloir aller dans les "
        "paramêtres régionaux modifier la langue\r\nLes Langues reconnues sont : \r\n- Francais (France)\r\n- "
        "Anglais (Etat unis)\r\n- Francais (Grande Bretagne)"));
}


QString getLocalIPAddress()
{
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            cached = a.toString();
            return cached;
        }
    }
    cached = QStringLiteral("127.0.0.1");
    return cached;
}

QString getComputerName() { return QSysInfo::machineHostName().left(16); }

QString getSystemUserName() { return platform::systemUserName().left(16); }


QString operationErrorText(const QString &errorText)
{
    return QStringLiteral("Une erreur est survenue. Opération annulée.\r\n") + errorText;
}


namespace {
QString &schoolNameOfTitle()
{
    static QString name;
    return name;
}
} // namespace

QString baseApplicationTitle() { return QStringLiteral("VELTOR Tuitionix"); }

void setTitleSchoolName(const QString &nomFr) { schoolNameOfTitle() = nomFr.trimmed(); }

QString applicationTitle()
{
    const QString &nom = schoolNameOfTitle();
    // An empty name, after trimming, gives the bare title; otherwise " - " and the name follow it.
    return nom.isEmpty() ? baseApplicationTitle() : baseApplicationTitle() + QStringLiteral(" - ") + nom;
}
