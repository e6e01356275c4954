#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Lists of values reaching SQL as bound placeholders, never as glued text.
namespace sqlbind {

// ":prefix0, :prefix1, …" for the values, added to `binds`; "NULL" for an
// empty list so "x IN (NULL)" selects nothing.
QString inList(const QString &prefix, const QVariantList &values, QVariantMap &binds);
QString inList(const QString &prefix, const QStringList &values, QVariantMap &binds);
QString inList(const QString &prefix, const QList<int> &ids, QVariantMap &binds);

// Multi-row insert: head is "INSERT INTO t (a, b) VALUES ", rows hold
// `columns` values each, in column order. Sent in statements of at most
// `batch` rows; returns the number of rows of each statement, in order.
QList<int> insertRows(const QString &head, int columns, const QList<QVariantList> &rows, int batch = 200);

} // namespace sqlbind
