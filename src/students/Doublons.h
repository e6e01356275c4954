#pragma once
// Lists behind the duplicate search and the grouped deletion of students:
// the same eight columns, read with bound values only.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace doublons {

// Columns of a row (and of the grids).
enum Colonne { ColMat, ColNom, ColDateNaissance, ColLieuNaissance, ColSexe, ColClasse, ColEnRegle, ColMontantVerse,
               NbColonnes };
QStringList entetes();

// The search field: a matricule prefix, or part of the full name.
struct TRecherche {
    bool parMatricule = false;
    QString texte;
};

// Students whose name key (family name then given names, every space
// removed, compared under the database's collation: case and accents
// ignored) is held by two or more students, group after group in key order,
// each group by name, birth date and place, standing. The search narrows the
// members listed.
QList<QVariantList> chercherDoublons(const TRecherche &recherche);

// Students of one class (all of them, suspended ones included), same order;
// with sansVersement only those with no amount on a valid receipt (students
// whose receipts are all cancelled included). An empty class lists nothing.
QList<QVariantList> elevesDeClasse(const QString &codeClasse, const TRecherche &recherche, bool sansVersement);

// The matricules of the chosen grid rows, exactly those rows (not the span
// from the first to the last), in grid order, without blanks or repeats.
QStringList matriculesDesLignes(const QList<QVariantList> &rows, QList<int> lignes);

// Texts of the screens.
QString ligneVideText();        // "Veuillez selectionner une ligne non vide"
QString confirmationText();     // the irreversible-deletion question

} // namespace doublons
