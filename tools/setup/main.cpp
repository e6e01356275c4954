// tuitionix-setup: creates the global database and a school year's database
// on a MariaDB/MySQL server, writes the enciphered configuration file, and
// brings the databases of a server up to this build's schema (--upgrade).
#include "core/AppException.h"
#include "core/Cipher.h"
#include "core/ConfigFile.h"
#include "core/DatabaseSetup.h"
#include "core/Fonctions.h"
#include "core/SchemaUpgrade.h"
#include "core/Session.h"
#include "core/ALDataModuleU.h"
#include "demo/DemoSchool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

// Exit status of an upgrade that left data for the school to correct: the
// databases are at this build's version and usable, a later run finishes it.
constexpr int UnfinishedUpgrade = 3;

// Checks every option first and returns 2 on any bad value before connecting. Then, in one try
// block, it creates the databases, runs the upgrade, writes the configuration file and builds the
// demo school, in that order. A TAppException ends the run with status 1; otherwise the status is
// 0, or UnfinishedUpgrade when the upgrade left data to correct.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tuitionix-setup"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUITIONIX_VERSION));
    QTextStream out(stdout), err(stderr);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Crée la base globale et la base d'une année scolaire, et écrit config_veltor.ini.\n"
        "Avec --upgrade, met à niveau la base globale et toutes les bases d'années scolaires du serveur ; "
        "état de sortie 1 quand une mise à niveau a échoué, 3 quand des données restent à corriger pour la finir.\n"
        "Le mot de passe peut aussi être donné par la variable TUITIONIX_DB_PASSWORD."));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption host({QStringLiteral("H"), QStringLiteral("host")}, QStringLiteral("Serveur, ou les nœuds d'une grappe séparés par des virgules (hôte[:port])."), QStringLiteral("hôte"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port({QStringLiteral("P"), QStringLiteral("port")}, QStringLiteral("Port TCP."), QStringLiteral("port"), QStringLiteral("3306"));
    const QCommandLineOption user({QStringLiteral("u"), QStringLiteral("user")}, QStringLiteral("Compte MySQL."), QStringLiteral("compte"));
    const QCommandLineOption password({QStringLiteral("p"), QStringLiteral("password")}, QStringLiteral("Mot de passe du compte."), QStringLiteral("mot de passe"));
    const QCommandLineOption globalDb(QStringLiteral("global-db"), QStringLiteral("Base globale (veltor)."), QStringLiteral("nom"), QStringLiteral("veltor"));
    const QCommandLineOption year({QStringLiteral("y"), QStringLiteral("year")}, QStringLiteral("Année scolaire AAAA/AAAA dont la base est créée."), QStringLiteral("année"));
    const QCommandLineOption config({QStringLiteral("c"), QStringLiteral("config")}, QStringLiteral("Fichier de configuration à écrire."), QStringLiteral("fichier"));
    const QCommandLineOption upgradeOpt(QStringLiteral("upgrade"), QStringLiteral(
        "Met à niveau la base globale et toutes les bases d'années scolaires du serveur (à lancer quand aucun poste "
        "n'utilise l'application)."));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral(
        "Construit une école de démonstration dans la base de l'année (neuve) et crée son administrateur."));
    const QCommandLineOption students(QStringLiteral("students"), QStringLiteral("Démonstration : nombre d'élèves."), QStringLiteral("n"), QStringLiteral("400"));
    const QCommandLineOption classes(QStringLiteral("classes"), QStringLiteral("Démonstration : nombre de classes."), QStringLiteral("n"), QStringLiteral("12"));
    const QCommandLineOption fees(QStringLiteral("fees"), QStringLiteral("Démonstration : nombre de frais."), QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption instalments(QStringLiteral("instalments"), QStringLiteral("Démonstration : tranches par frais au plus (1 à 3)."), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption fixedInstalments(QStringLiteral("fixed-instalments"), QStringLiteral("Démonstration : chaque frais a exactement le nombre maximal de tranches."));
    const QCommandLineOption payments(QStringLiteral("payments"), QStringLiteral("Démonstration : nombre de versements."), QStringLiteral("n"), QStringLiteral("1500"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Démonstration : graine (même graine, même école)."), QStringLiteral("n"), QStringLiteral("20260901"));
    const QCommandLineOption until(QStringLiteral("until"), QStringLiteral("Démonstration : dernier jour des versements (AAAA-MM-JJ)."), QStringLiteral("date"));
    const QCommandLineOption adminLogin(QStringLiteral("admin-login"), QStringLiteral("Démonstration : login de l'administrateur."), QStringLiteral("login"), QStringLiteral("admin"));
    const QCommandLineOption adminPassword(QStringLiteral("admin-password"), QStringLiteral("Démonstration : mot de passe de l'administrateur (sinon tiré de la graine)."), QStringLiteral("mot de passe"));
    p.addOptions({host, port, user, password, globalDb, year, config, upgradeOpt, demoOpt, students, classes, fees, instalments, fixedInstalments,
                  payments, seed, until, adminLogin, adminPassword});
    p.process(app);

    TDatabaseSetup setup;
    setup.host = p.value(host);
    setup.port = p.value(port);
    setup.user = p.value(user);
    // An explicit --password, even an empty one, wins over TUITIONIX_DB_PASSWORD.
    setup.password = p.isSet(password) ? p.value(password) : qEnvironmentVariable("TUITIONIX_DB_PASSWORD");
    // The port is kept as text, so any string given to --port is checked here, including the
    // default "3306".
    if (!TDatabaseSetup::isValidPort(setup.port)) {
        err << TDatabaseSetup::invalidPortText(setup.port) << "\n";
        return 2;
    }
    if (setup.user.isEmpty()) {
        err << "Le compte MySQL (--user) est obligatoire.\n";
        return 2;
    }
    // Both names are trimmed before validation, so the checked names and the names used later
    // carry no surrounding spaces.
    const QString globalName = p.value(globalDb).trimmed();
    const QString yearCode = p.value(year).trimmed();
    if (!TDatabaseSetup::isValidDatabaseName(globalName)) {
        err << "Nom de base globale invalide : " << globalName << "\n";
        return 2;
    }
    // The year code is checked only when --year was given. Without it the empty code is never
    // used, because a year database is created only with --year or --demo.
    if (p.isSet(year) && !isValidSchoolYearCode(yearCode)) {
        err << "Année scolaire invalide : \"" << yearCode << "\". Le format attendu est AAAA/AAAA (par exemple 2026/2027).\n";
        return 2;
    }

    demo::TDemoOptions demoOptions;
    const bool buildDemo = p.isSet(demoOpt);
    if (buildDemo) {
        // Parses an option as an int and checks it against min and max inclusive. The message
        // names the option by its last name, so --instalments 4 is rejected with a range of 1 to
        // 3. Returning false lets the || chain below stop at the first bad value.
        auto number = [&](const QCommandLineOption &o, int min, int max, int &target) {
            bool ok = false;
            const int v = p.value(o).toInt(&ok);
            if (!ok || v < min || v > max) {
                err << "Valeur invalide pour --" << o.names().constLast() << " : " << p.value(o) << " (attendu de " << min
                    << " à " << max << ").\n";
                return false;
            }
            target = v;
            return true;
        };
        // The seed is parsed as an int limited to 0..2147483647 and then cast to quint32, so only
        // the lower half of the quint32 range can be chosen.
        int graine = 0;
        if (!number(students, 0, 100000, demoOptions.eleves) || !number(classes, 2, 200, demoOptions.classes)
            || !number(fees, 1, 50, demoOptions.frais) || !number(instalments, 1, 3, demoOptions.tranchesMax)
            || !number(payments, 0, 1000000, demoOptions.versements) || !number(seed, 0, 2147483647, graine))
            return 2;
        demoOptions.graine = quint32(graine);
        demoOptions.tranchesFixes = p.isSet(fixedInstalments);
        if (p.isSet(until)) {
            // Qt::ISODate expects year-month-day. A malformed value gives an invalid QDate, which
            // is rejected with status 2.
            demoOptions.finVersements = QDate::fromString(p.value(until), Qt::ISODate);
            if (!demoOptions.finVersements.isValid()) {
                err << "Date invalide pour --until : " << p.value(until) << " (attendu AAAA-MM-JJ).\n";
                return 2;
            }
        }
        demoOptions.login = p.value(adminLogin).trimmed();
        demoOptions.motDePasse = p.value(adminPassword);
        // Without --year, demo::anneeDe derives the demo's year from today's date, and that year
        // is checked like a given one.
        demoOptions.annee = p.isSet(year) ? yearCode : demo::anneeDe(QDate::currentDate());
        if (!isValidSchoolYearCode(demoOptions.annee)) {
            err << "Année scolaire invalide : " << demoOptions.annee << "\n";
            return 2;
        }
        // Each progress line is flushed at once, so a long build shows its progress as it goes.
        // The lambda holds out by reference, which stays valid because construire runs inside
        // main.
        demoOptions.progres = [&out](const QString &line) { out << line << "\n" << Qt::flush; };
    }
    // When --demo is set its year is used; it equals yearCode whenever --year was also given.
    const QString yearToCreate = buildDemo ? demoOptions.annee : yearCode;
    const bool upgrade = p.isSet(upgradeOpt);
    // --upgrade alone never creates a database: a mistyped --global-db must not
    // leave an empty one behind.
    const bool createDatabases = !upgrade || p.isSet(year) || buildDemo;
    // Set by the upgrade's report lambda. It turns into exit status 3 at the end, unless a failure
    // or an exception returned earlier.
    bool unfinished = false;

    try {
        // Connection errors arrive as TAppException and end the run with status 1 in the catch
        // below.
        setup.connect();
        // A false return from createDatabase is taken to mean the database already exists. It is
        // never overwritten, and without --upgrade a version below the latest for its kind only
        // prints a hint and does not fail the run.
        auto create = [&](const QString &name, const QString &script, schema::Kind kind) {
            if (setup.createDatabase(name, script)) {
                out << "Base " << name << " créée.\n";
                return;
            }
            out << "La base " << name << " existe déjà : elle est laissée telle quelle.\n";
            // With --upgrade the hint is skipped, because the upgrade below handles every database
            // on the server.
            if (!upgrade && setup.databaseVersion(name) < schema::latestVersion(kind))
                out << "Elle doit être mise à niveau avant d'être utilisée : relancez avec --upgrade.\n";
        };
        if (createDatabases) {
            // The global database is always created before the year database.
            create(globalName, QStringLiteral("global.sql"), schema::Kind::Global);
            if (p.isSet(year) || buildDemo)
                create(yearDatabaseName(yearToCreate), QStringLiteral("year.sql"), schema::Kind::Year);
        }
        if (upgrade) {
            // The global database first, then every year; a failure on one
            // leaves the others to be done and is told with its database.
            bool failed = false;
            // Data a step left for the school to correct keep the upgrade
            // unfinished until a later run completes it; the databases are
            // usable meanwhile.
            auto report = [&](const schema::TUpgradeResult &r) {
                (r.complete() ? out : err) << schema::describe(r) << "\n" << Qt::flush;
                // A failed result sets failed, and a successful but incomplete one sets
                // unfinished. Because failed is checked first, one failed year and one incomplete
                // year together still end with status 1.
                failed = failed || !r.ok();
                unfinished = unfinished || (r.ok() && !r.complete());
            };
            // A missing global database counts as a failure, but the year databases are still
            // listed and upgraded.
            if (setup.databaseExists(globalName)) {
                report(setup.upgradeDatabase(globalName, schema::Kind::Global));
            } else {
                err << "La base globale " << globalName << " est introuvable sur le serveur (voir --global-db).\n";
                failed = true;
            }
            QStringList remarks;
            // The year databases are found by setup.yearDatabases from the global name. Its
            // remarks are printed before any year is upgraded.
            const QStringList years = setup.yearDatabases(globalName, &remarks);
            for (const QString &remark : remarks)
                out << "Remarque : " << remark << "\n";
            // An empty list is only reported; it is neither a failure nor unfinished.
            if (years.isEmpty())
                out << "Aucune base d'année scolaire sur le serveur.\n";
            for (const QString &name : years)
                report(setup.upgradeDatabase(name, schema::Kind::Year));
            // Flushing stdout before the closing messages on stderr keeps the two in order when
            // both go to the same terminal.
            out.flush();
            if (failed) {
                err << "La mise à niveau n'est pas complète : corrigez ce qui est signalé puis relancez "
                       "tuitionix-setup --upgrade.\n";
                // Returns before --config and --demo are handled, so a failed upgrade writes no
                // configuration file and builds no demo.
                return 1;
            }
            // The databases are already usable here. The message goes to stderr, and status 3 is
            // returned only after the config and demo steps also succeed.
            if (unfinished)
                err << "Les bases sont utilisables, mais la mise à niveau n'est pas finie : corrigez les données "
                       "signalées puis relancez tuitionix-setup --upgrade.\n";
            else
                out << "Mise à niveau terminée.\n";
        }
        // The file stores the connection values used in this run, password included, written
        // through writeConfigFile with cipherPassphrase(). The install date is today's date in
        // dd/MM/yyyy.
        if (p.isSet(config)) {
            TConfigFile cfg;
            cfg.name = globalName;
            cfg.server = setup.host;
            cfg.port = setup.port;
            cfg.user = setup.user;
            cfg.password = setup.password;
            cfg.hasInstall = true;
            cfg.install = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
            writeConfigFile(p.value(config), cfg, cipherPassphrase());
            out << "Fichier de configuration écrit : " << p.value(config) << "\n";
        }
        if (buildDemo) {
            // The shared session gets the same server values as setup. The data module's global
            // and year connections are configured before construire is called.
            TALDataModule dm;
            TSession &s = session();
            s.Serveur = setup.host;
            s.Port = setup.port;
            s.Utilisateur = setup.user;
            s.MotDePasse = setup.password;
            s.BaseDeDonneesAL = globalName;
            dm.configureGlobalConnection(s, globalName);
            // The year database is named from demoOptions.annee, the same year that was created
            // above.
            dm.configureYearConnection(s, yearDatabaseName(demoOptions.annee));
            const demo::TDemoResult r = demo::construire(demoOptions);
            out << "École de démonstration " << r.annee << " : " << r.classes << " classes, " << r.eleves << " élèves, "
                << r.frais << " frais, " << r.reductions << " réductions, " << r.versements << " versements, "
                << r.annulations << " reçus annulés, " << r.depenses << " dépenses, " << r.autresRecettes
                << " autres recettes.\n";
            for (const QString &remarque : r.remarques)
                out << "Remarque : " << remarque << "\n";
            // Without --admin-password this prints the password that the option text says is drawn
            // from the seed.
            out << "Administrateur : login " << r.login << ", mot de passe " << r.motDePasse << "\n";
        }
    } catch (const TAppException &e) {
        // stdout is flushed first, so everything reported before the exception appears before the
        // error message.
        out.flush();
        // CRLF line ends in the message become plain newlines before it is printed.
        err << QString(e.message()).replace(QLatin1String("\r\n"), QLatin1String("\n")) << "\n";
        return 1;
    }
    // Without --upgrade, unfinished stays false, so a run that only creates, configures or builds
    // a demo ends with status 0 here.
    return unfinished ? UnfinishedUpgrade : 0;
}
