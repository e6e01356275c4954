#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Schema versions of the year and global databases. Each database holds its
// version in `schema_version` (one row, id 1); a database without that table
// is at version 0. The upgrade steps are the scripts
// sql/upgrade/<year|global>/NNN_name.sql compiled into the binaries; the
// version a build expects is the highest step number it carries. Steps are
// idempotent, so a database of any earlier shape upgrades by running every
// step above its version, in order.
namespace schema {

enum class Kind { Year, Global };

struct TStep {
    int number = 0;
    QString name;   // file name without ".sql", e.g. "001_version_schema"
    QString script; // text of the step
    // Runs again at every later upgrade (the script carries the line
    // "-- @repeat"): a step that may have to leave part of its work until
    // the school has corrected some rows finishes it there.
    bool repeat = false;
};
// Whether a step's script asks to run at every upgrade.
bool isRepeated(const QString &script);

// The embedded steps of a kind, in order of number (well-formed names only).
QList<TStep> steps(Kind kind);
// Faults of the embedded steps: a badly named file, a number used twice or
// missing. Empty when the steps can be run.
QStringList stepFaults(Kind kind);
QStringList stepFaults(const QList<TStep> &steps);
// The version this build expects: the highest step number embedded.
int latestVersion(Kind kind);

// The version of the database the connection uses; 0 without the table or its row.
int readVersion(QSqlDatabase db);
// Creates the table when missing and records the version.
void writeVersion(QSqlDatabase db, int version);
// Marks a database just created from sql/year.sql or sql/global.sql as current.
void stamp(QSqlDatabase db, Kind kind);

// Why this build cannot work on the database (older or newer schema), as a
// French message naming the database and what to do; empty when it can.
QString versionProblem(QSqlDatabase db, Kind kind);
QString olderText(const QString &database, int version, int expected);
QString newerText(const QString &database, int version, int expected);

struct TUpgradeResult {
    QString database;
    int from = 0;         // version found
    int to = 0;           // version reached: the last step that succeeded
    QStringList applied;  // names of the steps run
    QStringList repeated; // steps already applied, run again (TStep::repeat)
    QStringList pending;  // steps left to run after a failure
    QStringList notes;    // what the steps chose to tell (a text they SELECT)
    // What the steps could not do until the school corrects its data (a
    // text they SELECT under the name "a_corriger"), prefixed by the step.
    QStringList remaining;
    QString error;        // French; empty on success
    bool ok() const { return error.isEmpty(); }
    // Nothing failed and nothing is left for the school to correct.
    bool complete() const { return ok() && remaining.isEmpty(); }
};

// Runs every step above the database's version, in order, recording the
// version after each one, and the repeated steps at or below it. Stops at the
// first failing step (the database stays at the last good version) and says
// why; a duplicate that blocks a new unique key is reported with its values,
// never deleted. Never throws.
TUpgradeResult upgrade(QSqlDatabase db, Kind kind);
TUpgradeResult upgrade(QSqlDatabase db, const QList<TStep> &steps);

// A few lines saying what the upgrade did, for the set-up tool.
QString describe(const TUpgradeResult &r);

} // namespace schema
