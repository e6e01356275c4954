#pragma once
#include <QString>
#include <functional>

struct TSession;
class TALDataModule;

// The start-up step run once the login dialog exists: reads the
// configuration file, proves the global connection, finds the active school
// year (or runs the configuration wizard on an empty server) and proves the
// year connection. Every refusal is shown through the prompt service.
class TStartup {
public:
    enum class Outcome { Login, Terminate };

    // Runs the configuration wizard with its year field preset; true when it
    // finished successfully (it then filled Annee, BaseDeDonnees, Login, Name
    // and AnneeActive of the session). Not set: the wizard is unavailable.
    std::function<bool(const QString &presetYear)> runWizard;

    QString configPath;  // defaults to configFilePath()
    QString passphrase;  // defaults to cipherPassphrase()

    Outcome run(TALDataModule &dm, TSession &s);

    static QString connectionFailedText(const QString &error);
};
