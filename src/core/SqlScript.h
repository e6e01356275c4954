#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Splits a script written for the mariadb client into statements: a statement
// ends on a line ending with the current delimiter; "DELIMITER x" lines change
// it; whole-line "--" comments are skipped.
QStringList splitSqlScript(const QString &script);
// Runs every statement on the connection. Throws TAppException naming the
// failing statement.
void runSqlScript(QSqlDatabase db, const QString &script);
// The schema files compiled into the application (":/sql/global.sql", ...).
QString bundledSqlScript(const QString &fileName);
