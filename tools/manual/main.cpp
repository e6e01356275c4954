// tuitionix-manual: the user's manual, rebuilt from the application itself.
//   tuitionix-manual shots --config FILE --login L --password P --table FILE --out DIR
//   tuitionix-manual pdf --source DIR --pictures DIR --out FILE
#include "ManualPdf.h"
#include "ScreenShots.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

// Dispatches on the first positional argument. "shots" fills TShotOptions and passes it to
// takeScreenShots. "pdf" calls writeManualPdf. A missing or unknown mode, or a missing required
// option, returns status 2 before any window or file is touched.
int main(int argc, char *argv[])
{
    // A full QApplication and not a core one, because takeScreenShots saves the login dialog, the
    // wizard and the main window, which are real widgets.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tuitionix"));
    QApplication::setOrganizationName(QStringLiteral("VELTOR"));
    QApplication::setApplicationVersion(QStringLiteral(TUITIONIX_VERSION));
    // Keeps the application from quitting when its last visible window closes, since the shots
    // open and close the application's windows one after another.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Screenshots and PDF of the user's manual."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("shots or pdf"));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Configuration file of the school."),
                                    QStringLiteral("file"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("Login of the user."),
                                   QStringLiteral("login"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password (else TUITIONIX_MANUAL_PASSWORD)."),
                                      QStringLiteral("password"));
    const QCommandLineOption table(QStringLiteral("table"), QStringLiteral("Table of the screens to take."),
                                   QStringLiteral("file"));
    const QCommandLineOption source(QStringLiteral("source"), QStringLiteral("Folder of the chapters."),
                                    QStringLiteral("dir"));
    const QCommandLineOption pictures(QStringLiteral("pictures"), QStringLiteral("Folder of the pictures."),
                                      QStringLiteral("dir"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output folder or file."),
                                 QStringLiteral("path"));
    p.addOptions({config, login, password, table, source, pictures, out});
    p.process(app);

    QTextStream err(stderr);
    const QStringList args = p.positionalArguments();
    const QString mode = args.value(0);
    if (mode == QLatin1String("shots")) {
        manual::TShotOptions o;
        o.configFile = p.value(config);
        o.login = p.value(login);
        // An explicit --password wins even when it is empty; otherwise the environment variable is
        // read. The password is not checked below, so an empty one still reaches takeScreenShots.
        o.password = p.isSet(password) ? p.value(password) : qEnvironmentVariable("TUITIONIX_MANUAL_PASSWORD");
        o.tablePath = p.value(table);
        o.outputDir = p.value(out);
        if (o.configFile.isEmpty() || o.login.isEmpty() || o.tablePath.isEmpty() || o.outputDir.isEmpty()) {
            err << "shots needs --config, --login, --table and --out\n";
            return 2;
        }
        return manual::takeScreenShots(o);
    }
    if (mode == QLatin1String("pdf")) {
        // --pictures is optional: without it the pictures are looked for in the --source folder,
        // as the call below shows.
        if (!p.isSet(source) || !p.isSet(out)) {
            err << "pdf needs --source and --out\n";
            return 2;
        }
        return manual::writeManualPdf(p.value(source), p.isSet(pictures) ? p.value(pictures) : p.value(source),
                                      p.value(out), QStringLiteral(TUITIONIX_VERSION));
    }
    // Also reached with no positional argument at all, because value(0) on an empty list gives an
    // empty string.
    err << "mode: shots or pdf\n";
    return 2;
}
