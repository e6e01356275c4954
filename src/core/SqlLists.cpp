/*
 * Turns lists of values into named placeholders with their bound values. inList gives the text for
 * an IN clause; the string and id overloads first convert to QVariantList. insertRows builds
 * multi-row VALUES statements batch by batch and runs each on the year connection.
 */
#include "core/SqlLists.h"
#include "core/ALDataModuleU.h"

#include <algorithm>

namespace sqlbind {

QString inList(const QString &prefix, const QVariantList &values, QVariantMap &binds)
{
    if (values.isEmpty())
        return QStringLiteral("NULL");
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        // Names are the prefix plus the index, so two lists in one statement need different
        // prefixes, or the second overwrites the first one's binds.
        const QString name = prefix + QString::number(i);
        names << QLatin1Char(':') + name;
        binds.insert(name, values[i]);
    }
    return names.join(QStringLiteral(", "));
}

QString inList(const QString &prefix, const QStringList &values, QVariantMap &binds)
{
    QVariantList v;
    for (const QString &s : values)
        v << s;
    return inList(prefix, v, binds);
}

QString inList(const QString &prefix, const QList<int> &ids, QVariantMap &binds)
{
    QVariantList v;
    for (int id : ids)
        v << id;
    return inList(prefix, v, binds);
}

QList<int> insertRows(const QString &head, int columns, const QList<QVariantList> &rows, int batch)
{
    QList<int> sent;
    if (batch <= 0)
        batch = 200;
    for (int start = 0; start < rows.size(); start += batch) {
        const int end = std::min<int>(start + batch, rows.size());
        QStringList tuples;
        QVariantMap binds;
        for (int r = start; r < end; ++r) {
            QStringList names;
            for (int c = 0; c < columns; ++c) {
                // Names restart at v0_0 in each batch, because each batch has its own binds. A row
                // shorter than columns binds an invalid QVariant.
                const QString name = QStringLiteral("v%1_%2").arg(r - start).arg(c);
                names << QLatin1Char(':') + name;
                binds.insert(name, rows[r].value(c));
            }
            tuples << QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        dataModule().execYear(head + tuples.join(QStringLiteral(", ")), binds);
        // For example, 450 rows in batches of 200 give 200, 200, 50.
        sent << end - start;
    }
    return sent;
}

} // namespace sqlbind
