#pragma once
// Small pieces shared by the fee operations: the write permission checks and
// the wording of failures (bound lists and inserts: core/SqlLists.h).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace feesql {

// Refuses (TRefusal) unless the session may write in its year and holds the
// right (an empty right: the write permission only).
void requireWrite(const QString &right = {});

// Runs f; a database failure (not a refusal) is thrown again with the prefix
// in front of its text, unless the text already carries one. A change whose
// outcome is unknown (TUncertainOutcome) goes through untouched, and a
// transaction the server ended keeps its type.
void wrapFailure(const QString &prefix, const std::function<void()> &f);

// Plain number text for journal entries and messages ("50000", "12500.5").
QString plainAmount(double amount);

} // namespace feesql
