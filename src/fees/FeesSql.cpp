#include "fees/FeesSql.h"
#include "core/ALDataModuleU.h"
#include "core/Money.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"

namespace feesql {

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
                const QString name = QStringLiteral("v%1_%2").arg(r - start).arg(c);
                names << QLatin1Char(':') + name;
                binds.insert(name, rows[r].value(c));
            }
            tuples << QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        dataModule().execYear(head + tuples.join(QStringLiteral(", ")), binds);
        sent << end - start;
    }
    return sent;
}

QString inList(const QString &prefix, const QVariantList &values, QVariantMap &binds)
{
    if (values.isEmpty())
        return QStringLiteral("NULL");
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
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

void requireWrite(const QString &right)
{
    if (!session().CanEditArchive)
        throw TRefusal(QStringLiteral("Vous ne pouvez pas modifier les données de cette année scolaire."),
                       TRefusal::Kind::Warning);
    if (!right.isEmpty() && !session().hasRight(right))
        throw TRefusal(QStringLiteral("Vous n'avez pas le droit d'effectuer cette opération."),
                       TRefusal::Kind::Warning);
}

void wrapFailure(const QString &prefix, const std::function<void()> &f)
{
    try {
        f();
    } catch (const TRefusal &) {
        throw;
    } catch (const TAppException &e) {
        if (e.message().startsWith(QStringLiteral("Une erreur est survenue"))
            || e.message().startsWith(QStringLiteral("Operation annul")))
            throw;
        throw TAppException(prefix + e.message());
    }
}

QString plainAmount(double amount)
{
    const qint64 c = money::toCentimes(amount);
    if (c % 100 == 0)
        return QString::number(c / 100);
    return QString::number(money::fromCentimes(c), 'f', 2);
}

} // namespace feesql
