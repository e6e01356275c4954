#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Import of the students of one class from a workbook, without widgets:
// read every row, check them all and give the screen every question before
// anything is written, then write in one transaction.
namespace importeleve {

struct Options {
    bool avecMatricule = true;   // column A holds the matricules ("Oui")
    bool ignorerDoublons = true; // "Oui": no same-name question
    // The user agreed to import a sheet whose name is not the class's code.
    bool autreFeuilleAcceptee = false;
};

// One data row of the sheet, every cell trimmed.
struct Ligne {
    int row = 0;
    QString matricule; // empty without matricules: generated when written
    QString matriculeNationnal;
    QString nom;
    QString prenom;
    QString sexe;
    QString dateNaissance; // as read
    QString lieuNaissance;
    QString redoublant;
    QString telephone;
    QString adresse;
    QString pere;
    QString mere;
    QString tuteur;
    QString nationalite;

    // Set by the checking pass.
    QDate date;           // invalid when the cell is empty
    bool ignoree = false; // the user declined a same-name student
};

struct Resultat {
    int importes = 0;
    int ignores = 0;
    QStringList matricules; // written, in row order
};

// The one sheet of a workbook and its data rows.
struct Classeur {
    QString fichier;
    QString feuille; // the sheet's name
    QList<Ligne> lignes;
};

// Rows 1.. up to the first row whose key column (A with matricules, B
// without) is empty. Refuses (warning) a missing file and a workbook of more
// than one sheet.
Classeur lire(const QString &path, const Options &options);

// Everything before the rows are checked: refusals for no file, no class,
// the right, the sheets, no data row; then reading.
Classeur ouvrir(const QString &path, const QString &codeClasse, const Options &options);

// Empty when the sheet carries the class's code; otherwise the question the
// screen asks before importing it into that class.
QString questionFeuille(const Classeur &classeur, const QString &codeClasse);

// A same-name question for the row lignes[ligne]; the screen marks the rows
// whose question was declined as ignoree before they are written.
struct QuestionDoublon {
    int ligne = 0;
    QString texte;
};

// The checking pass over every row; throws TRefusal (warning) naming the
// class and row of the first fault, and TAppException naming the row (with
// the date's text when it came from the age check) and the server's own
// error when the database fails meanwhile. Fills each row's date, upper-cases sex
// and repeating, gives the default nationality. Then, unless doublons are
// ignored, returns the same-name question of each row, in row order, whose
// name is already held by a student or by an earlier row of the workbook.
// No transaction is open meanwhile.
QList<QuestionDoublon> verifier(QList<Ligne> &lignes, const QString &codeClasse, const Options &options);

// The writing pass in one transaction: person, photo and student rows
// (matricules generated under the retrying generator when the workbook has
// none), the fee side's work for each student, the class head count, the
// journal entry. Needs "ELEVE_AJOUT" and write permission. Throws TRefusal
// or TAppException; nothing is left written after a failure.
Resultat ecrire(const QList<Ligne> &lignes, const QString &codeClasse, const Options &options,
                const QString &nomFichier = {});

// The rows of a workbook checked for a class, with the questions to ask
// before they are written.
struct Verification {
    QList<Ligne> lignes;
    QList<QuestionDoublon> questions;
};
// A sheet named otherwise than the class is refused unless the user agreed
// to it; then verifier() over the workbook's rows.
Verification verifierClasseur(const Classeur &classeur, const QString &codeClasse, const Options &options);

QString texteResultat(const Resultat &r);

// "dd/mm/yyyy" with every space removed; an invalid date when malformed.
QDate parseDate(const QString &text);

} // namespace importeleve
