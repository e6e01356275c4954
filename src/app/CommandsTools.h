#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

// Largest picture file the photo import takes in.
inline constexpr qint64 MaxPhotoFileSize = 616448;

struct TPhotoImportResult {
    int found = 0;    // *.bmp files (folders excluded)
    int imported = 0; // photos written
    int unknown = 0;  // no student with that matricule
    QStringList ignored; // files too large
};

// Imports every *.bmp of the folder into photos, one transaction per file;
// shows the error of a file that fails and goes on. No permission check.
TPhotoImportResult importPhotosFromDirectory(const QString &directory);
// The summary text and its kind (0 information, 1 warning, 2 error).
QString photoImportSummary(const TPhotoImportResult &r, int *kind);
// The whole command: permission (photo right and write permission), folder
// prompt, import, summary.
void runPhotoImport();

// Makes sure the local cash desk (id 1) exists and is active when no bank is,
// with its journal entry, in one transaction (the bank screen's own rule).
// Returns whether a change was made; shows the common error message on failure.
bool ensureLocalCashDesk();

// Desktop services, replaceable by tests.
namespace desktop {
using UrlOpener = std::function<bool(const QUrl &)>;
using ProgramStarter = std::function<bool(const QString &program)>;
void setUrlOpener(UrlOpener opener);         // empty restores QDesktopServices
void setProgramStarter(ProgramStarter start); // empty restores QProcess::startDetached
bool openUrl(const QUrl &url);
bool startProgram(const QString &program);
// Opens a local file with the program the desktop associates with it; false
// when no opener could be started. Where the desktop's opener (xdg-open)
// learns only once started that no program takes the file, `failed` is called
// later, from the event loop.
bool openDocument(const QString &path, std::function<void()> failed);
} // namespace desktop

inline const QString HelpFileName = QStringLiteral("Tuitionix manual.pdf");
// Where the help file is looked for, in order: the working directory, then the
// application's own folder (where the package installs it).
QStringList helpFileCandidates();
// The first of them that exists, or empty.
QString findHelpFile();
// Opens the help file with the desktop's viewer; tells the user when it
// cannot be found or no viewer opens it.
void openHelpFile();
// What the user is told when no viewer opened the manual at path.
QString noViewerText(const QString &path);
// Desktop calculators tried in order.
QStringList calculatorPrograms();
// The first calculator found on the PATH, or empty.
QString findCalculator();
void startCalculator();
// Printer set-up (printer choice, then page set-up).
void showPrinterSetup(QWidget *parent);
