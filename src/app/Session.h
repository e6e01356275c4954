#pragma once
#include <QString>
#include <QStringList>

// What the application knows about the connected server, the school year and
// the logged-in user. One instance lives for the whole process (see session()).
struct TSession {
    // Server and account from the configuration file.
    QString Serveur;
    QString Port;
    QString Utilisateur;
    QString MotDePasse;
    QString BaseDeDonneesAL;   // global database

    // School year.
    QString Annee;             // e.g. 2023/2024
    QString BaseDeDonnees;     // yearDatabaseName(Annee)
    bool AnneeActive = false;
    bool CanEditArchive = false;

    // User.
    QString Login;
    QString Name;
    bool IsEnseignant = false;
    QStringList Droits;

    bool hasRight(const QString &code) const { return Droits.contains(code); }
    // Forgets the user but keeps server and year.
    void clearUser();
};

TSession &session();
