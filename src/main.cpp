#include "app/ALDataModuleU.h"
#include "app/ConfigFile.h"
#include "app/Fonctions.h"
#include "app/Formats.h"
#include "app/Session.h"
#include "app/Startup.h"
#include "ui/Prompts.h"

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
    TStartup startup;
    if (startup.run(dataModule, session()) == TStartup::Outcome::Terminate)
        return 1;
    selectUiLanguage();

    prompts().information(QStringLiteral("Connexion établie avec l'année scolaire ") + session().Annee
                          + QStringLiteral(".\r\nL'écran de connexion des utilisateurs n'est pas encore disponible."));
    return 0;
}
