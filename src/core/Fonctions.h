#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>


// The database server's clock (global connection). Every date stamped on data
// comes from here. Throws TAppException.
QDateTime getServerDateTime();

// "Y/Y+1" for the year of the server date (or of the given date).
QString currentSchoolYearCode();
QString schoolYearCodeFor(const QDate &date);

// "bd_" + the code with every "/" replaced by "_".
QString yearDatabaseName(const QString &code);
// A school-year code of the form YYYY/YYYY (no blanks).
bool isValidSchoolYearCode(const QString &code);
// yearDatabaseName of a code checked with isValidSchoolYearCode; the only
// way a database name reaches SQL text. Throws TAppException otherwise.
QString checkedYearDatabaseName(const QString &code);

// Opens and closes a throw-away connection; true when both succeed.
bool testDatabaseConnection(const QString &database, const QString &user, const QString &password,
                            const QString &port, const QString &host);

// Parses a date written the French, British or US way. Throws TAppException.
QDate parseDateAnyLocale(const QString &text);


QString getLocalIPAddress();
QString getComputerName();
QString getSystemUserName();


// The common error message: "Une erreur est survenue. Opération annulée.\r\n" + text.
QString operationErrorText(const QString &errorText);

// The application's title used in window captions: after a login it carries
// the school's name ("VELTOR Tuitionix - " + name), so every screen caption
// built from it does too.
QString applicationTitle();
// The title without the school's name.
QString baseApplicationTitle();
// Set at login from the school's identity; an empty name goes back to the bare title.
void setTitleSchoolName(const QString &nomFr);
