#pragma once
#include <QString>
#include <QStringList>

namespace manual {

// One line of the screen table: a command of the main window (by the object
// name of its menu entry), the picture of the window it opens, then optional
// actions each followed by the picture of the window that action opens.
struct TShotLine {
    QString command;
    QString picture;
    struct Step {
        // "open-row[:N]" (double click on a row of the window's list),
        // "click:<objectName>" (a button), or several joined with "+",
        // "row:N" (choose a row without opening it), "days:<name>=<n>" (a
        // date field set n days from today), "payday:<name>" (a date field
        // set to the last day with a payment), "tick:<name>" and
        // "untick:<name>" (a check box), "choose:<combo>=<text>" (the first
        // item holding the text) and "press:<name>" (a button that opens no
        // window) among them. A step without "click:" or "open-row" opens
        // nothing: its picture is the same window again. A picture "-" is
        // not saved.
        QString action;
        QString picture;
    };
    QList<Step> steps;
    int lineNumber = 0;
};

// Reads the table (blank lines and lines starting with # ignored). Errors go
// to the list, one per bad line.
QList<TShotLine> readShotTable(const QString &path, QStringList *errors);

struct TShotOptions {
    QString configFile;
    QString login;
    QString password;
    QString tablePath;
    QString outputDir;
};

// Logs in on the school of the configuration file through the login dialog,
// then saves the login dialog, the wizard's pages, the main window, each menu
// and every screen of the table as PNG files. Returns the process status.
int takeScreenShots(const TShotOptions &options);

} // namespace manual
