#include "core/ServerList.h"
#include "core/AppException.h"

#include <QSqlQuery>

namespace servers {

namespace {
int portFrom(const QString &text, const QString &whole)
{
    bool ok = false;
    const int p = text.trimmed().toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        throw TAppException(QStringLiteral("Port de serveur invalide dans \"%1\".").arg(whole));
    return p;
}

// A node of a synchronous cluster accepts connections before it has caught
// up with the others and refuses every statement until then.
bool readyForWork(QSqlDatabase &db)
{
    const auto status = [&db](const QString &sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(1).toString().toUpper() : QString();
    };
    // A server that is no cluster node (or knows nothing of clusters) is ready.
    if (status(QStringLiteral("SHOW GLOBAL VARIABLES LIKE 'wsrep_on'")) != QLatin1String("ON"))
        return true;
    return status(QStringLiteral("SHOW GLOBAL STATUS LIKE 'wsrep_ready'")) == QLatin1String("ON");
}
} // namespace

QList<TAddress> parse(const QString &servers, const QString &defaultPort)
{
    const QString dp = defaultPort.trimmed();
    const int fallback = dp.isEmpty() ? -1 : portFrom(dp, defaultPort);
    QList<TAddress> out;
    for (const QString &raw : servers.split(QLatin1Char(','))) {
        const QString e = raw.trimmed();
        if (e.isEmpty())
            continue;
        TAddress a;
        a.port = fallback;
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
    if (out.isEmpty())
        out.append(TAddress{QString(), fallback});
    return out;
}

bool openFirstAnswering(QSqlDatabase &db, const QList<TAddress> &list, int *current)
{
    if (list.isEmpty())
        return false;
    const int n = int(list.size());
    const int start = (current && *current >= 0 && *current < n) ? *current : 0;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        db.close();
        db.setHostName(list.at(i).host);
        db.setPort(list.at(i).port);
        if (!db.open())
            continue;
        if (n > 1 && !readyForWork(db)) {
            db.close();
            continue;
        }
        if (current)
            *current = i;
        return true;
    }
    return false;
}

bool openConfigured(QSqlDatabase &db, const QString &serverText, const QString &defaultPort)
{
    int current = 0;
    return openFirstAnswering(db, parse(serverText, defaultPort), &current);
}

} // namespace servers
