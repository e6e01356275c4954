#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Import of the students of one class from a workbook, without widgets:
// read every row, check them all and ask every question before anything is
// written, then write in one transaction.
namespace importeleve {

struct Options {
    bool avecMatricule = true;   // column A holds the matricules ("Oui")
    bool ignorerDoublons = true; // "Oui": no same-name question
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

// Rows 1.. up to the first row whose key column (A with matricules, B
// without) is empty. Refuses (warning) a missing file and a workbook of more
// than one sheet.
QList<Ligne> lire(const QString &path, const Options &options);

// The checking pass over every row; throws TRefusal (warning) naming the
// class and row of the first fault. Fills each row's date, upper-cases sex
// and repeating, gives the default nationality. Then, unless doublons are
// ignored, asks the same-name question of each row whose name is already
// held by a student or by an earlier row of the workbook, and marks the
// rows the user declines. No transaction is open meanwhile.
void verifier(QList<Ligne> &lignes, const QString &codeClasse, const Options &options);

// The writing pass in one transaction: person, photo and student rows
// (matricules generated under the retrying generator when the workbook has
// none), the fee side's work for each student, the class head count, the
// journal entry. Needs "ELEVE_AJOUT" and write permission. Throws TRefusal
// or TAppException; nothing is left written after a failure.
Resultat ecrire(const QList<Ligne> &lignes, const QString &codeClasse, const Options &options,
                const QString &nomFichier = {});

// Everything from the file name on: refusals for no file or no class,
// reading, checking, questions, writing.
Resultat importer(const QString &path, const QString &codeClasse, const Options &options);

QString texteResultat(const Resultat &r);

// "dd/mm/yyyy" with every space removed; an invalid date when malformed.
QDate parseDate(const QString &text);

} // namespace importeleve
