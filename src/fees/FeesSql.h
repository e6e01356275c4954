#pragma once
// Small SQL pieces shared by the fee operations: multi-row inserts and IN
// lists with bound values, the write permission checks, and the wording of
// failures.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace feesql {

// Sends "head (…), (…)" statements of at most `batch` rows, every value bound
// (`columns` values per row, in column order). Returns the number of rows of
// each statement sent, in order.
QList<int> insertRows(const QString &head, int columns, const QList<QVariantList> &rows, int batch = 200);

// ":prefix0, :prefix1, …" for the values, added to `binds`; "NULL" for an
// empty list so "x IN (NULL)" selects nothing.
QString inList(const QString &prefix, const QVariantList &values, QVariantMap &binds);
QString inList(const QString &prefix, const QStringList &values, QVariantMap &binds);
QString inList(const QString &prefix, const QList<int> &ids, QVariantMap &binds);

// Refuses (TRefusal) unless the session may write in its year and holds the
// right (an empty right: the write permission only).
void requireWrite(const QString &right = {});

// Runs f; a database failure (not a refusal) is thrown again with the prefix
// in front of its text, unless the text already carries one.
void wrapFailure(const QString &prefix, const std::function<void()> &f);

// Plain number text for journal entries and messages ("50000", "12500.5").
QString plainAmount(double amount);

} // namespace feesql
