#include "core/NamedLock.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"

namespace namedlock {

bool acquire(QSqlDatabase db, const QString &name, int waitSeconds)
{
    QSqlQuery q = TALDataModule::exec(db, QStringLiteral("SELECT GET_LOCK(CONCAT(DATABASE(), '.', :name), :attente)"),
                                      {{QStringLiteral("name"), name}, {QStringLiteral("attente"), waitSeconds}});
    return q.next() && q.value(0).toInt() == 1;
}

void release(QSqlDatabase db, const QString &name) noexcept
{
    try {
        TALDataModule::exec(db, QStringLiteral("SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.', :name))"),
                            {{QStringLiteral("name"), name}});
    } catch (...) {
        // The server gives the lock back with the connection anyway.
    }
}

} // namespace namedlock
