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
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tuitionix"));
    QApplication::setOrganizationName(QStringLiteral("VELTOR"));
    QApplication::setApplicationVersion(QStringLiteral(TUITIONIX_VERSION));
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
    parser.setApplicationDescription(QStringLiteral("Gestion de la scolarité"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption configOption(QStringList{QStringLiteral("c"), QStringLiteral("config")},
                                    QStringLiteral("Fichier de configuration à utiliser."), QStringLiteral("fichier"));
    parser.addOption(configOption);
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
