#pragma once
#include <QSqlDatabase>
#include <QString>

// A named lock of the database server, scoped to the connection's database
// ("<database>.<name>"). It belongs to the connection, not to a transaction, so
// it can cover a whole writing transaction and be given back after its commit
// or rollback; the server also frees it when the connection closes.
namespace namedlock {

// Waits up to waitSeconds; false when another connection still holds it.
// Throws TAppException on a database error.
bool acquire(QSqlDatabase db, const QString &name, int waitSeconds);
// Never throws: a lock that cannot be given back goes with the connection.
void release(QSqlDatabase db, const QString &name) noexcept;

} // namespace namedlock
