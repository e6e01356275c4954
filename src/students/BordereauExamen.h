#pragma once
#include "reports/Report.h"
#include "students/EleveExamen.h"

#include <QString>

// The exam slips: nominative lists of the candidates of one exam and series
// sent to the exam board, landscape, with their totals.
namespace bordereau {

enum class Modele { BacProbatoire, BEPC };

struct TOptions {
    bool effectif = true;       // "Afficher l'effectif total"
    bool statistiquesEPS = true;
    bool statistiquesEpreuves = true;
    int lignesParPage = 0;      // 0: no limit
};

// What the slips print about the school (table configuration).
struct TEtablissement {
    QString nom;
    QString codeCentre;
    QString codeEtablissement;
    QString region;
    QString departement;
};
TEtablissement lireEtablissement();

// The session printed: the year after the "/" ("2023/2024" gives "2024").
QString session(const QString &annee);

// One row per candidate, in the given order: nom (family and given names),
// dnais, lnais, sexe, eps, epreuve1, epreuve2.
TReportData donnees(const TListeCandidats &candidats);

// Candidates whose column holds the value, with the girls ("F") and boys
// ("M") among them; any other sex counts as neither.
struct TCompte {
    int total = 0;
    int filles = 0;
    int garcons = 0;
};
TCompte compter(const TReportData &data, const QString &colonne, const QString &valeur);

TReportDocument construire(Modele modele, const TReportData &data, const QString &nomExamen, const QString &nomSerie,
                           const TOptions &options, const TEtablissement &etablissement, const QString &annee);

// The line limit as typed: a number of at least 1 (decimals are cut to a
// whole number); -1 when it is not one.
int lignesParPage(const QString &texte);
QString texteLignesIncorrect();

} // namespace bordereau
