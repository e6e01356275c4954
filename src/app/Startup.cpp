/*
 * Runs start-up as a fixed chain of checks, each ending in Terminate after a prompt when it fails.
 * First, read the configuration file into the session. Next, open the global connection and check
 * its schema. Then find the single active year, or run the wizard on an empty server. Last, open
 * the year connection and check its schema. Only when every step passes does run return Login.
 */
#include "app/Startup.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Cipher.h"
#include "core/ConfigFile.h"
#include "core/Fonctions.h"
#include "core/SchemaUpgrade.h"
#include "core/Session.h"
#include "ui/Prompts.h"

#include <QFileInfo>

namespace {
// False, after telling the user, when the database's schema is not the one
// this build knows: an older one lacks what the code relies on (keys,
// columns), a newer one may hold data this build would write wrongly.
bool schemaIsCurrent(QSqlDatabase db, schema::Kind kind)
{
    // An empty text means the schema version matches; any other text is shown to the user as the
    // error.
    const QString problem = schema::versionProblem(db, kind);
    if (problem.isEmpty())
        return true;
    prompts().error(problem);
    return false;
}
} // namespace

QString TStartup::connectionFailedText(const QString &error)
{
    // The driver's message goes after a blank line so the server's own reason appears below the
    // fixed explanation.
    return QStringLiteral("Impossible de se connecter au serveur de base de données.\r\nParamètres de connexion "
                          "incorrectes.\r\n\r\n")
           + error;
}

TStartup::Outcome TStartup::run(TALDataModule &dm, TSession &s)
{
    // A non-empty configPath or passphrase overrides the default, which lets a caller point run at
    // another file or key.
    const QString path = configPath.isEmpty() ? configFilePath() : configPath;
    const QString pass = passphrase.isEmpty() ? cipherPassphrase() : passphrase;

    // 1. No configuration file: the database server was never installed.
    if (!QFileInfo::exists(path)) {
        prompts().warning(QStringLiteral("Vous devez untilier VELTOR BnR pour installer le serveur de base de "
                                         "données avant de poursuivre."));
        return Outcome::Terminate;
    }

    try {
        // 2. Server and account.
        const TConfigFile cfg = readConfigFile(path, pass);
        s.BaseDeDonneesAL = cfg.name;
        s.Serveur = cfg.server;
        s.Port = cfg.port;
        s.Utilisateur = cfg.user;
        s.MotDePasse = cfg.password;

        // 3. Prove the global connection.
        try {
            // Caught here rather than by the outer handler so a failed connection shows
            // connectionFailedText, not the generic error.
            dm.configureGlobalConnection(s, s.BaseDeDonneesAL);
        } catch (const TAppException &e) {
            prompts().error(connectionFailedText(e.message()));
            return Outcome::Terminate;
        }
        if (!schemaIsCurrent(dm.globalConnection(), schema::Kind::Global))
            return Outcome::Terminate;

        // 4. Empty server: the configuration wizard sets up the first year.
        const int years = dm.scalarGlobal(QStringLiteral("SELECT COUNT(*) AS annees FROM annee_scolaire")).toInt();
        if (years == 0) {
            prompts().information(
                QStringLiteral("Aucune année scolaire active\r\nL'asistant de configuration va démarrer"));
            // Without a wizard no year can be created, so start-up stops here.
            if (!runWizard) {
                prompts().error(QStringLiteral("L'assistant de configuration n'est pas disponible dans cette "
                                               "version. Aucune année scolaire ne peut être ouverte."));
                return Outcome::Terminate;
            }
            // The wizard is preset with the current year code; a false return ends start-up.
            if (!runWizard(currentSchoolYearCode()))
                return Outcome::Terminate;
        } else {
            // 5. Exactly one active year.
            const int actives = dm.scalarGlobal(QStringLiteral(
                                                    "SELECT COUNT(*) AS actives FROM annee_scolaire WHERE active = '1' "))
                                    .toInt();
            // Zero or several active years are both refused, since the code below reads just one
            // row.
            if (actives != 1) {
                prompts().error(QStringLiteral(
                    "Il y'a des incohérences au niveau de la base de données. Pour assurer un bon fonctionnement "
                    "de votre application, vous devez contacter votre fournisseur"));
                return Outcome::Terminate;
            }
            QSqlQuery q = dm.execGlobal(
                QStringLiteral("SELECT code, active FROM annee_scolaire WHERE active = '1'"));
            // The count of exactly one makes this row present.
            q.next();
            // The query already filters on active = '1', so this comes out true in this branch.
            s.AnneeActive = q.value(1).toString() == QLatin1String("1");
            s.Annee = q.value(0).toString().trimmed();
            s.BaseDeDonnees = checkedYearDatabaseName(s.Annee);
        }

        // 6. The installation date must be readable when the file carries one.
        if (cfg.hasInstall)
            parseDateAnyLocale(cfg.install);
    } catch (const TAppException &e) {
        prompts().error(QStringLiteral("Une erreur est survenue : \r\n") + e.message());
        return Outcome::Terminate;
    }

    // 7. Prove the year connection.
    try {
        dm.configureYearConnection(s, s.BaseDeDonnees);
    } catch (const TAppException &e) {
        prompts().error(connectionFailedText(e.message()));
        return Outcome::Terminate;
    }
    // This has its own try because yearConnection() reopens the connection that prove closed, and
    // that reopening can throw.
    try {
        if (!schemaIsCurrent(dm.yearConnection(), schema::Kind::Year))
            return Outcome::Terminate;
    } catch (const TAppException &e) {
        prompts().error(QStringLiteral("Une erreur est survenue : \r\n") + e.message());
        return Outcome::Terminate;
    }
    // Both connections were proven and both schemas match, so the caller goes on to the login.
    return Outcome::Login;
}

