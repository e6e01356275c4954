#include "core/ALDataModuleU.h"
#include "app/AccueilU.h"
#include "core/ConfigFile.h"
#include "core/Fonctions.h"
#include "ui/FonctionsUi.h"
#include "core/Formats.h"
#include "core/Session.h"
#include "app/Startup.h"
#include "security/PasswordU.h"
#include "settings/AssistantConfigU.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// --version and --help print and end: they must work without a display (a
// server, a package check), so they are answered before any window system
// is touched.
bool asksForTextOnly(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--version" || a == "-v" || a == "--help" || a == "-h" || a == "-?" || a == "--help-all")
            return true;
    }
    return false;
}

void describeApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tuitionix"));
    QCoreApplication::setOrganizationName(QStringLiteral("VELTOR"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUITIONIX_VERSION));
}

QCommandLineOption configFileOption()
{
    return QCommandLineOption(QStringList{QStringLiteral("c"), QStringLiteral("config")},
                              QStringLiteral("Fichier de configuration à utiliser."), QStringLiteral("fichier"));
}

void describeOptions(QCommandLineParser &parser, const QCommandLineOption &configOption)
{
    parser.setApplicationDescription(QStringLiteral("Gestion de la scolarité"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(configOption);
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        describeApplication();
        QCommandLineParser parser;
        const QCommandLineOption configOption = configFileOption();
        describeOptions(parser, configOption);
        parser.process(app); // prints and exits
        return 0;
    }
    QApplication app(argc, argv);
    describeApplication();
    // Windows are hidden and shown in turn (login, main window): only an
    // explicit quit ends the application.
    QApplication::setQuitOnLastWindowClosed(false);
    applyProcessFormats();

    // Standard buttons in French ("Oui", "Non", "Annuler").
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    QCommandLineParser parser;
    const QCommandLineOption configOption = configFileOption();
    describeOptions(parser, configOption);
    parser.process(app);
    if (parser.isSet(configOption))
        setConfigFilePathOverride(parser.value(configOption));

    TALDataModule dataModule;
    TAccueil accueil; // hidden until a login succeeds
    TPassword password;

    password.startupStep = [&dataModule] {
        TStartup startup;
        startup.runWizard = [](const QString &presetYear) {
            TAssistantConfig wizard(presetYear);
            wizard.exec();
            return wizard.OK;
        };
        if (startup.run(dataModule, session()) == TStartup::Outcome::Terminate)
            return false;
        selectUiLanguage();
        return true;
    };
    // Until the start-up step has run, the dialog only waits for its timer.
    password.terminate = [](int code) { QCoreApplication::exit(code); };
    accueil.setQuitHandler([] { QCoreApplication::exit(0); });
    QObject::connect(&password, &TPassword::loginSucceeded, &accueil, [&accueil] {
        accueil.applySession();
        accueil.show();
        accueil.raise();
    });
    QObject::connect(&accueil, &TAccueil::logoutRequested, &password, [&password] {
        password.Deconnexion = true;
        password.showAfterLogout();
    });

    return app.exec();
}
