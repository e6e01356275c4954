#pragma once
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The student picker's list: active students, narrowed by the picker's mode,
// a search text, a class, and ordered by the column the user chose.
namespace listinsc {

// What a double click on a student leads to; the numbers are the modes the
// openers pass.
enum Mode {
    ModeFraisParEleve = 1,
    ModeCertificat = 2,
    ModeVersement = 4,
    ModeReduction = 5,
    ModeJournalVersements = 6,
    ModeGroupe = 7,
    ModeVersementParFrais = 8,
};

enum class Critere { Nom, Matricule };
enum class Tri { Defaut, Matricule, Nom, Prenom };

struct TFiltre {
    int mode = ModeFraisParEleve;
    Critere critere = Critere::Nom;
    QString texte;             // search text, at most 40 characters are used
    QString codeClasse;        // empty: every class
    bool enRegleSeulement = false; // the box of mode 2
    Tri tri = Tri::Defaut;
    bool croissant = true;
};

struct TSql {
    QString sql;
    QVariantMap binds;
};

// The condition the mode adds (empty for the modes listing every active student).
TSql modeCondition(int mode, bool enRegleSeulement);
// The whole statement.
TSql requete(const TFiltre &filtre);

// Columns of a listed row, in the order of the list's columns.
enum Colonne { ColMat, ColMatNationnal, ColNom, ColPrenom, ColLieuNaissance, ColDateNaissance, ColMontantVerse,
               ColClasse, ColNiveau, ColCodeClasse, ColCount };

// Runs the statement once and returns its rows. Throws TAppException.
QList<QVariantList> charger(const TFiltre &filtre);

} // namespace listinsc
