#include "core/NamedLock.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"

namespace namedlock {

namespace {
bool isYearConnection(const QSqlDatabase &db)
{
    return TALDataModule::instance() && db.connectionName() == QLatin1String(TALDataModule::YearConnectionName);
}
} // namespace

bool acquire(QSqlDatabase db, const QString &name, int waitSeconds)
{
    const QString sql = QStringLiteral("SELECT GET_LOCK(CONCAT(DATABASE(), '.', :name), :attente)");
    const QVariantMap binds{{QStringLiteral("name"), name}, {QStringLiteral("attente"), waitSeconds}};
    // Through the data module on the year connection: taken before a
    // transaction starts, it is run again on a new connection when the idle
    // one was dropped (the lock, if it was taken, went with the old one).
    // Inside a transaction it is never run again.
    QSqlQuery q = isYearConnection(db) ? TALDataModule::instance()->execYear(sql, binds)
                                       : TALDataModule::exec(db, sql, binds);
    return q.next() && q.value(0).toInt() == 1;
}

void release(QSqlDatabase db, const QString &name) noexcept
{
    try {
        // On the connection open now: after a reconnection the lock is held there.
        if (isYearConnection(db))
            db = QSqlDatabase::database(db.connectionName(), false);
        if (!db.isOpen())
            return;
        TALDataModule::exec(db, QStringLiteral("SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.', :name))"),
                            {{QStringLiteral("name"), name}});
    } catch (...) {
        // The server gives the lock back with the connection anyway.
    }
}

} // namespace namedlock
