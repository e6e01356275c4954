/*
 * Carries out several commands that have no screen of their own: importing student photos from a
 * folder of BMP files and summarising the outcome, creating the local cash desk, opening the help
 * manual, starting a calculator and setting up the printer. Opening URLs, documents and programs
 * goes through the desktop functions. They call a replaceable opener or starter when one is set
 * and the system's own call otherwise. Both hooks are function-local statics shared by every
 * caller.
 */
#include "app/CommandsTools.h"
#include "school/SchoolOps.h"
#include "students/PhotoImport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "ui/FonctionsUi.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "core/UnitJournal.h"
#include "security/UnitDroits.h"
#include "ui/Prompts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

namespace {

// Default-constructed and empty; while empty, the desktop functions fall back to QDesktopServices
// and QProcess.
desktop::UrlOpener &urlOpener()
{
    static desktop::UrlOpener o;
    return o;
}
desktop::ProgramStarter &programStarter()
{
    static desktop::ProgramStarter s;
    return s;
}

} // namespace

// Walks the folder's *.bmp entries, sorted by name without regard to case, and does not descend
// into subfolders. Each non-folder match adds to found. Oversized files go to ignored, and an
// unreadable or non-BMP file shows an error and is skipped. The matricule is the file name up to
// its first dot: "A123.bmp" gives "A123", "A.1.bmp" gives "A".
TPhotoImportResult importPhotosFromDirectory(const QString &directory)
{
    TPhotoImportResult r;
    // The prefix appears only in error messages; a separator is added unless the path already ends
    // with one.
    QString prefix = directory;
    if (!prefix.endsWith(QLatin1Char('/')) && !prefix.endsWith(QDir::separator()))
        prefix += QDir::separator();
    // Folders are listed so a folder whose name matches the pattern is seen, then skipped by the
    // check below.
    const QFileInfoList files = QDir(directory).entryInfoList({QStringLiteral("*.bmp")},
                                                              QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                              QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : files) {
        if (fi.isDir())
            continue;
        ++r.found;
        // Ignored files were already counted in found, so after one of them imported can no longer
        // equal found.
        if (fi.size() > MaxPhotoFileSize) {
            r.ignored.append(fi.fileName());
            continue;
        }
        const QString matricule = fi.fileName().section(QLatin1Char('.'), 0, 0);
        try {
            QFile f(fi.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly))
                throw TAppException(QStringLiteral("Impossible de lire le fichier."));
            const QByteArray bytes = f.readAll();
            if (QImage::fromData(bytes, "BMP").isNull())
                throw TAppException(QStringLiteral("Le fichier n'est pas une image BMP valide."));
            // importStudentPhoto sets unknown; it is counted on its own, whether or not the file
            // was written.
            bool unknown = false;
            // Each file written counts once, even when its picture was already stored.
            if (importStudentPhoto(matricule, bytes, &unknown))
                ++r.imported;
            if (unknown)
                ++r.unknown;
        } catch (const TAppException &e) {
            prompts().error(QStringLiteral("Erreur lors de l'enregistrement de la photo ") + prefix + fi.fileName()
                            + QStringLiteral("\r\n") + e.message());
        }
    }
    return r;
}

// Sets kind to 0 when every file found was imported, and an empty folder counts here too (0 == 0).
// It is 2 when none was imported, and 1 otherwise. Only case 1 lists unknown matricules and
// ignored files. Example: found 5, imported 3, unknown 1, ignored "x.bmp" gives kind 1, with
// "x.bmp" on its own line at the end.
QString photoImportSummary(const TPhotoImportResult &r, int *kind)
{
    const QString found = QStringLiteral("Nombre de photos(BMP) trouvées : ") + QString::number(r.found);
    if (r.imported == r.found) {
        *kind = 0;
        return found + QStringLiteral("\r\n") + QStringLiteral("Nombre de photos importés: ")
               + QString::number(r.imported);
    }
    if (r.imported == 0) {
        *kind = 2;
        return found + QStringLiteral("\r\n") + QStringLiteral("Aucune photo importée.");
    }
    *kind = 1;
    QString text = found + QStringLiteral("\r\n") + QStringLiteral("Nombre de photos importés: ")
                   + QString::number(r.imported) + QStringLiteral("\r\n")
                   + QStringLiteral("Nombre de Matricule Inconnus : ") + QString::number(r.unknown)
                   + QStringLiteral("\r\n") + QStringLiteral("Photos ignorées : ");
    for (const QString &name : r.ignored)
        text += QStringLiteral("\r\n") + name;
    return text;
}

void runPhotoImport()
{
    // Both the archive flag and the photo right are needed; either one missing stops before any
    // folder is asked for.
    if (!session().CanEditArchive || !session().hasRight(droit::EleveModificationPhoto)) {
        playFailureSound();
        prompts().error(QStringLiteral("Vous n'êtes pas autorisé à modifier les photos des élèves pour cette année "
                                       "scolaire."));
        return;
    }
    const QString dir = prompts().existingDirectory(QStringLiteral("Iporter à partir du répertoire : "));
    const QFileInfo info(dir);
    if (dir.isEmpty() || !info.isDir() || !info.isReadable()) {
        prompts().error(QStringLiteral("Impossible d'ouvrir le repertoire"));
        return;
    }
    // Stops with a warning when nothing matches the pattern, before the import loop runs.
    if (QDir(dir).entryList({QStringLiteral("*.bmp")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) {
        prompts().warning(QStringLiteral("Aucun fichier trouvé."));
        return;
    }
    const TPhotoImportResult r = importPhotosFromDirectory(dir);
    int kind = 0;
    const QString text = photoImportSummary(r, &kind);
    // The sound depends on the import count and the dialog on the kind, so a partial import plays
    // the success sound with a warning.
    if (r.imported > 0)
        playSuccessSound();
    else
        playFailureSound();
    if (kind == 0)
        prompts().information(text);
    else if (kind == 1)
        prompts().warning(text);
    else
        prompts().error(text);
}

// False with no sound when CreerCaisseLocaleSiAbsente returns false. An exception plays the
// failure sound, shows its message and also returns false.
bool ensureLocalCashDesk()
{
    // The rule itself (write permission, reactivating bank 1) lives with the banks.
    try {
        if (!banqueops::CreerCaisseLocaleSiAbsente())
            return false;
        playSuccessSound();
        return true;
    } catch (const TAppException &e) {
        playFailureSound();
        showOperationError(e.message());
        return false;
    }
}

namespace desktop {
void setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }
void setProgramStarter(ProgramStarter start) { programStarter() = std::move(start); }
// A set opener replaces the system call entirely, and its result is returned as is.
bool openUrl(const QUrl &url) { return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url); }
bool startProgram(const QString &program)
{
    return programStarter() ? programStarter()(program) : QProcess::startDetached(program, {});
}

// With xdg-open, this returns true once the start is requested. A failure is reported later
// through failed, from the event loop, not through the return value. With a set opener, failed is
// never called.
bool openDocument(const QString &path, std::function<void()> failed)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (urlOpener())
        return urlOpener()(url);
    // xdg-open returns at once when it hands the file to a program, or after
    // the program when it runs it itself; it fails (3: no tool, 4: the action
    // failed) when nothing takes the file, which detached it would keep to
    // itself. Elsewhere the system's own call says whether it worked.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // Not parented: a viewer still open when the application quits is not
    // stopped with it.
    auto *process = new QProcess;
    // Shared so the timer outlives this function inside the finished handler's copy.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // An end long after the start is the viewer closed by the user, whatever
    // status it gives.
    constexpr qint64 ViewerShownAfterMs = 15000;
    QObject::connect(process, &QProcess::finished, process,
                     [process, started, failed](int code, QProcess::ExitStatus status) {
                         // Example: xdg-open exits with 3 after 200 ms, so failed runs. Exiting
                         // non-zero after 20 s is taken as the user closing the viewer and
                         // ignored.
                         if ((status != QProcess::NormalExit || code != 0) && started->elapsed() < ViewerShownAfterMs &&
                             failed)
                             failed();
                         process->deleteLater();
                     });
    // Only a failed start is handled here, since finished is not emitted then. Other errors are
    // left to the finished handler.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        if (failed)
            failed();
        process->deleteLater();
    });
    process->setProgram(opener);
    process->setArguments({path});
    // The child's output goes to the application's own standard output and error.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    return true;
}
} // namespace desktop

// The current folder comes first, then the executable's folder; the second is skipped when both
// give the same path.
QStringList helpFileCandidates()
{
    QStringList paths{QDir::current().absoluteFilePath(HelpFileName)};
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(HelpFileName);
    if (!paths.contains(besideProgram))
        paths << besideProgram;
    return paths;
}

// Returns the first candidate that is an existing file, or an empty string when there is none.
QString findHelpFile()
{
    for (const QString &path : helpFileCandidates())
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

void openHelpFile()
{
    const QString path = findHelpFile();
    if (path.isEmpty()) {
        prompts().warning(QStringLiteral("Le fichier d'aide  \"Tuitionix manual.pdf\" est introuvable."));
        return;
    }
    // Two failure paths: a false return gives the generic error at once, and a later failure of
    // the viewer gives the no-viewer text for this path.
    if (!desktop::openDocument(path, [path] { prompts().error(noViewerText(path)); }))
        prompts().error(QStringLiteral("Echec : Une erreur est survenue pendant l'opération."));
}

QString noViewerText(const QString &path)
{
    // The path is shown with native separators so the user can copy it.
    return QStringLiteral("Le manuel \"Tuitionix manual.pdf\" n'a pas pu être ouvert : aucun lecteur de PDF n'est "
                          "installé sur ce poste, ou aucun n'est associé aux fichiers PDF.\r\nInstallez un lecteur de "
                          "PDF (Evince, Okular ou Atril par exemple), ou ouvrez ce fichier avec un autre programme :\r\n") +
           QDir::toNativeSeparators(path);
}

QStringList calculatorPrograms()
{
    // The order of this list is the search order; the first program found on PATH wins.
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),       QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),        QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

QString findCalculator()
{
    for (const QString &p : calculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(p);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void startCalculator()
{
    const QString program = findCalculator();
    if (program.isEmpty()) {
        prompts().warning(QStringLiteral("Aucune calculatrice n'est installée sur ce poste."));
        return;
    }
    if (!desktop::startProgram(program))
        prompts().error(QStringLiteral("Echec : Une erreur est survenue pendant l'opération."));
}

void showPrinterSetup(QWidget *parent)
{
    // Kept for the whole run (never destroyed after the application object).
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(QStringLiteral("Configuration de l'impression"));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // Page setup is shown only after the print dialog is accepted.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPageSetupDialog page(printer, parent);
    page.exec();
}
