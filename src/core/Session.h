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

// Gate of a write operation, checked by the operation itself so that a screen
// reached by another path than the menus cannot write without it. Throws
// TRefusal (error) when the year is read-only or the right is missing; an
// empty code checks the write permission only.
void requireWriteRight(const QString &droit);
QString missingRightText();
QString readOnlyYearText();

// Every password given to an account (wizard, creation, reset, own change)
// has at least this many characters.
inline constexpr int MinPasswordLength = 6;
QString passwordTooShortText();
