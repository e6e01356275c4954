#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class TWorkbookWriter;

// "Liste de sauvegarde": the students of chosen classes, one workbook per
// class, without widgets.
namespace exporteleve {

enum Critere { CritereCode = 0, CritereLibelle = 1, CritereNiveau = 2 };
enum Position { Contient = 0, CommencePar = 1, SeTerminePar = 2 };
enum Champ { NomsPrenoms = 0, Matricule = 1 };

struct Classe {
    QString code;
    QString libelle;
    QString niveau;
};

// Classes by label. Code and label match by prefix (whole value once the
// text reaches 15 / 40 characters), level by its code; empty text: all.
QList<Classe> chercherClasses(int critere, const QString &texte);

struct Filtre {
    QString texte; // empty: every student
    int position = Contient;
    int champ = NomsPrenoms;
};

// A file name made from a class code that stays inside the chosen folder
// and is valid on every desktop.
QString nomDeFichier(const QString &codeClasse);

// What columns E, G and H carry: the birth date's text and O/N for the
// flags, or the stored values (the date as a date, the flags as 1/0 numbers).
enum class Valeurs { Texte, Stockees };

// Fills the first sheet (named after the class) with the class's students,
// from row 1, as text but for what Valeurs::Stockees puts in E, G and H.
// Returns the number of students.
int remplirClasseur(TWorkbookWriter &book, const QString &codeClasse, const Filtre &filtre,
                    Valeurs valeurs = Valeurs::Texte);

struct Resultat {
    QStringList ecrits;  // paths written
    QStringList laisses; // existing files the user chose to keep
};

// Where the workbook of a class goes in the folder.
QString cheminClasseur(const QString &dossier, const QString &codeClasse);
// The question the screen asks before a file at that path is replaced;
// empty when there is no such file.
QString questionRemplacement(const QString &chemin);
// Writes the workbook of one class at that path, replacing what is there;
// returns the path written. Throws TAppException on a failure.
QString exporterClasse(const QString &codeClasse, const QString &chemin, const Filtre &filtre,
                       Valeurs valeurs = Valeurs::Texte);

QString texteResultat(const Resultat &r, const QString &dossier);

} // namespace exporteleve
