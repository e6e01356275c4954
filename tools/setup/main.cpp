// tuitionix-setup: creates the global database and a school year's database
// on a MariaDB/MySQL server, and writes the enciphered configuration file.
#include "core/AppException.h"
#include "core/Cipher.h"
#include "core/ConfigFile.h"
#include "core/DatabaseSetup.h"
#include "core/Fonctions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tuitionix-setup"));
    QTextStream out(stdout), err(stderr);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Crée la base globale et la base d'une année scolaire, et écrit config_veltor.ini.\n"
        "Le mot de passe peut aussi être donné par la variable TUITIONIX_DB_PASSWORD."));
    p.addHelpOption();
    const QCommandLineOption host({QStringLiteral("H"), QStringLiteral("host")}, QStringLiteral("Serveur."), QStringLiteral("hôte"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port({QStringLiteral("P"), QStringLiteral("port")}, QStringLiteral("Port TCP."), QStringLiteral("port"), QStringLiteral("3306"));
    const QCommandLineOption user({QStringLiteral("u"), QStringLiteral("user")}, QStringLiteral("Compte MySQL."), QStringLiteral("compte"));
    const QCommandLineOption password({QStringLiteral("p"), QStringLiteral("password")}, QStringLiteral("Mot de passe du compte."), QStringLiteral("mot de passe"));
    const QCommandLineOption globalDb(QStringLiteral("global-db"), QStringLiteral("Base globale (veltor)."), QStringLiteral("nom"), QStringLiteral("veltor"));
    const QCommandLineOption year({QStringLiteral("y"), QStringLiteral("year")}, QStringLiteral("Année scolaire AAAA/AAAA dont la base est créée."), QStringLiteral("année"));
    const QCommandLineOption config({QStringLiteral("c"), QStringLiteral("config")}, QStringLiteral("Fichier de configuration à écrire."), QStringLiteral("fichier"));
    p.addOptions({host, port, user, password, globalDb, year, config});
    p.process(app);

    TDatabaseSetup setup;
    setup.host = p.value(host);
    setup.port = p.value(port);
    setup.user = p.value(user);
    setup.password = p.isSet(password) ? p.value(password) : qEnvironmentVariable("TUITIONIX_DB_PASSWORD");
    if (!TDatabaseSetup::isValidPort(setup.port)) {
        err << TDatabaseSetup::invalidPortText(setup.port) << "\n";
        return 2;
    }
    if (setup.user.isEmpty()) {
        err << "Le compte MySQL (--user) est obligatoire.\n";
        return 2;
    }
    const QString globalName = p.value(globalDb).trimmed();
    const QString yearCode = p.value(year).trimmed();
    if (!TDatabaseSetup::isValidDatabaseName(globalName)) {
        err << "Nom de base globale invalide : " << globalName << "\n";
        return 2;
    }
    if (p.isSet(year) && !isValidSchoolYearCode(yearCode)) {
        err << "Année scolaire invalide : \"" << yearCode << "\". Le format attendu est AAAA/AAAA (par exemple 2026/2027).\n";
        return 2;
    }

    try {
        setup.connect();
        auto create = [&](const QString &name, const QString &script) {
            if (setup.createDatabase(name, script))
                out << "Base " << name << " créée.\n";
            else
                out << "La base " << name << " existe déjà : elle est laissée telle quelle.\n";
        };
        create(globalName, QStringLiteral("global.sql"));
        if (p.isSet(year))
            create(yearDatabaseName(yearCode), QStringLiteral("year.sql"));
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
    } catch (const TAppException &e) {
        out.flush();
        err << QString(e.message()).replace(QLatin1String("\r\n"), QLatin1String("\n")) << "\n";
        return 1;
    }
    return 0;
}
