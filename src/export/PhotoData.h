#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

class QSqlField;
class QSqlQuery;
class QSqlRecord;

// The classes and students of the session's year as JSON for the photo
// application: proper JSON (every character escaped as the format needs),
// members in the order of the query's columns, UTF-8.
namespace photodata {

// A JSON string literal, quotes included.
QString jsonString(const QString &text);
// "name":value; signed integers, floating-point numbers and booleans bare,
// everything else as a string (a null text gives "", a null number null).
QString fieldToJsonMember(const QSqlField &field);
QString recordToJsonObject(const QSqlRecord &record);
// Every row from the first: "[" + objects joined by ", " + "]"; "[]" when none.
QString dataSetToJsonArray(QSqlQuery &dataset);
// The text of a saved file: "[", then one object per line (", " before each
// line break between two), then "]".
QByteArray dataSetToJsonFileText(QSqlQuery &dataset);

// The two exported lists, in their fixed order.
QSqlQuery classesQuery();
QSqlQuery studentsQuery();

// {"classes":[...], "students":[...]} in UTF-8.
QByteArray pushBody();

// The question asked once before classes.json or students.json of the folder
// is replaced; empty when neither exists. Throws TAppException ("Impossible
// d'ouvrir le repertoire") for a missing folder.
QString replaceQuestion(const QString &folder);
// Writes classes.json and students.json in the folder. When either exists,
// only with replace (false otherwise, nothing written). Each file is written
// whole or not at all. Throws TAppException on a failure.
bool writeToFolder(const QString &folder, bool replace, QStringList *written = nullptr);

// Path of the push on the photo application's server.
inline const QString ServicePath = QStringLiteral("/api/vexpix/pushschooldata");
// A year setting naming that server (scheme, host, port, and a folder where
// the service sits under one); nothing here writes it.
inline const QString AddressParameter = QStringLiteral("TUITIONIX_VELTOR_PHOTO_URL");

// The whole address of the push for a server: the service's path added,
// unless the text ends with it already. Empty for an empty text.
QString serviceAddressOfServer(const QString &server);
// The address the push goes to for what the user typed: a server without a
// path gets the service's path; a typed path is kept.
QString serviceAddress(const QString &typed);
// The address the screen proposes: the setting's server with the path, or
// empty when the setting is not filled in.
QString defaultAddress();

} // namespace photodata
