#pragma once
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The consultation list of the year's students: filters, order, the head
// count figures shown under the grid and the deletion of one student.
namespace consultelv {

// State chooser items, in the chooser's order.
enum class Etat { Tous, Reguliers, Irreguliers, Suspendus, Exclus, Actifs };
QStringList etatLibelles();

// Columns of a listed row, in the grid's order.
enum Colonne { ColMat, ColNomPrenom, ColNom, ColPrenom, ColDateNaissance, ColLieuNaissance, ColSexe, ColExclu,
               ColClasse, ColNiveau, ColEnRegle, ColRedoublant, ColCount };

struct TFiltre {
    QString codeNiveau; // empty: every level
    QString codeClasse; // empty: every class of the level (or of all levels)
    Etat etat = Etat::Actifs;
    QString matricule;  // part of the matricule, any case
    QString nom;        // part of "family name given names", any case
    int tri = ColNom;   // column the rows are ordered by
    bool croissant = true;
};

struct TSql {
    QString sql;
    QVariantMap binds;
};

TSql requete(const TFiltre &filtre);
// Runs the list statement once. Throws TAppException.
QList<QVariantList> charger(const TFiltre &filtre);

struct TStatistiques {
    int effectif = 0;
    int filles = 0;
    int garcons = 0;
    int enRegle = 0;
    int fillesEnRegle = 0;
    int garconsEnRegle = 0;
    QString ligneEffectif() const;
    QString ligneEnRegle() const;
};
// Figures over the state and class filters only (level, name and matricule
// narrow the grid, not the figures): one statement. Throws TAppException.
TStatistiques statistiques(const TFiltre &filtre);

// Deletes one student with everything hanging on him, recounts his class and
// journals it, in one transaction. Needs "ELEVE_SUPPRESSION" and write
// permission. TRefusal when he is gone or has valid receipts; TAppException
// with the driver's text when a statement fails (nothing deleted then).
void supprimerEleve(const QString &matricule);

} // namespace consultelv
