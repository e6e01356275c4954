#pragma once
#include "students/EnregEleve.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

// Reading one student for the modification and detail screens, and the
// modification itself.

struct TFicheEleve {
    QString matricule;
    QString nom;
    QString prenom;
    QDate dateNaissance;
    QString lieuNaissance;
    QString sexe; // "M" or "F"
    QString nationalite;
    QString telephone;
    QString classe;
    QString tuteur;
    QString pere;
    QString mere;
    QString adresse;
    bool redoublant = false;
    QString matriculeNationnal;
    QByteArray photo; // stored bytes, empty when none
};

// The student of that matricule, or nothing. Throws TAppException.
std::optional<TFicheEleve> chargerFicheEleve(const QString &matricule);

// "Masculin" for "M", "Féminin" otherwise.
QString libelleSexe(const QString &sexe);

// Checks of a modification, in order: family name, age, parent's phone,
// national matricule (the student himself left out). The same-name question
// (confirmSameName with his matricule) is the screen's, asked after these.
// Throws TAppException on a database error.
std::optional<TEnregRefus> checkModificationEleve(const TFicheEleve &e);

// Journal text: the stored values, ">>", the new ones.
QString libelleModificationEleve(const TFicheEleve &ancien, const TFicheEleve &nouveau);

// Writes the modification with its journal entry in one transaction. Needs
// "ELEVE_MODIFICATION" and write permission. Fields the user may not change
// are kept as stored: names without "ELEVE_MODIFICATION_NOM", birth date
// without "ELEVE_MODIFICATION_DATE_NAISSANCE", photo without
// "ELEVE_MODIFICATION_PHOTO". The matricule and the class never change here.
// nouvellePhoto (bytes of an accepted .bmp) replaces the stored photo; empty
// keeps it. Throws TRefusal (student gone, a check refused) or TAppException.
void modifierEleve(const TFicheEleve &nouveau, const QByteArray &nouvellePhoto = {});

QString photoFormatTextModif();
