/*
 * Splits a client-style SQL script into statements and runs them one by one on a connection,
 * stopping at the first that fails. bundledSqlScript reads such a script from the Qt resources.
 */
#include "core/SqlScript.h"
#include "core/AppException.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

QStringList splitSqlScript(const QString &script)
{
    QStringList statements;
    QString delimiter = QStringLiteral(";");
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        const QString trimmed = line.trimmed();
        // Blank and comment lines that come before a statement are dropped, so they never start
        // one.
        if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        // Honoured only between statements; mid(10) skips the ten characters of "DELIMITER ".
        if (current.isEmpty() && trimmed.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive)) {
            delimiter = trimmed.mid(10).trimmed();
            continue;
        }
        if (trimmed.startsWith(QLatin1String("--")))
            continue;
        // The delimiter must end the trimmed line. With "$$", the line "END$$" closes the
        // statement with "END"; a delimiter in the middle of a line does not split it.
        if (trimmed.endsWith(delimiter)) {
            current += trimmed.left(trimmed.size() - delimiter.size());
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        } else {
            current += line + QLatin1Char('\n');
        }
    }
    // A last statement without its delimiter is still kept.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void runSqlScript(QSqlDatabase db, const QString &script)
{
    const QStringList statements = splitSqlScript(script);
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw TAppException(q.lastError().text() + QStringLiteral("\r\n") + sql.left(300));
    }
}

QString bundledSqlScript(const QString &fileName)
{
    QFile f(QStringLiteral(":/sql/") + fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw TAppException(QStringLiteral("Script SQL introuvable : ") + fileName);
    return QString::fromUtf8(f.readAll());
}
