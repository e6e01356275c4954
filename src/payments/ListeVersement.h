#pragma once
// Consultation of the year's receipts: the filtered list, its total, the
// cancellation of a student's latest valid receipt and the correction of a
// receipt's bank fields. The list and its total share one filter text, so the
// total always covers exactly the receipts listed.
#include "core/Session.h"
#include "fees/UniteCFrais.h"
#include "fees/UniteCTranche.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace listeversement {

enum class Critere { Nom, Matricule, NumeroRecu, ReferenceBanque };
// "Versement valide": checked, unchecked, undetermined.
enum class EtatFiltre { Valides, Annules, Tous };
// Grid columns, in display order.
enum Colonne {
    ColDate,
    ColHeure,
    ColNumero,
    ColMatricule,
    ColNom,
    ColMontant,
    ColEtat,
    ColBanque,
    ColReferenceBanque,
    NbColonnes
};

struct TFiltre {
    QString codeClasse;        // empty: every class
    EtatFiltre etat = EtatFiltre::Tous;
    int idFrais = 0;           // 0: every fee
    int idTranche = 0;         // 0: every instalment (only with a fee)
    Critere critere = Critere::Nom;
    QString texte;             // searched anywhere in the criterion's column
    bool periode = false;
    QDate debut;
    QDate fin;
    Colonne tri = ColDate;
    bool descendant = true;
};

// A title click: that column becomes the sort column and the direction flips.
void trierPar(TFiltre &f, Colonne colonne);

struct TLigne {
    QDate date;
    QString heure;             // "hh:mm"
    QString numero;
    QString matricule;
    QString nom;               // name + " " + first name
    double montant = 0;
    QString etat;              // 'V' or 'A'
    QString banque;
    QString referenceBanque;
    QString codeClasse;
    QString login;
    bool valide() const { return etat == QLatin1String("V"); }
};

// SQL pieces built from a filter (bound values only).
struct TRequete {
    QString sql;
    QVariantMap binds;
};
// The receipts query and the total query, both from the same conditions.
TRequete requeteListe(const TFiltre &f);
TRequete requeteTotal(const TFiltre &f);

// One row per receipt matching the filter, in the filter's order.
QList<TLigne> charger(const TFiltre &f);
// Σ of the payment lines of the listed receipts; with a fee (instalment)
// filter, only the lines on that fee (instalment).
double total(const TFiltre &f);

// Fees actively attached to a level (to the class's level when a class code
// is given), by label.
QList<TCFrais> fraisAttaches(const QString &codeClasse);
// Instalments of the fee in order; none for an id of 0 or less.
QList<TCTranche> tranchesDuFrais(int idFrais);

// ---- cancellation

struct TRecuInfo {
    QString numero;
    QString matricule;
    QString nom;               // name + " " + first name
    QString codeClasse;
    QString libClasse;
    double montant = 0;
    QString etat;
    QString referenceBanque;
    int idBanque = 0;
    QString banque;
};
// Throws TAppException "Numéro de reçu invalide." for an unknown number.
TRecuInfo lireRecu(const QString &numero);

// The student's latest valid receipt (newest date, time, then the higher
// receipt number), empty when he has none.
QString dernierRecuValide(const QString &matricule);

// Refuses (TRefusal) a receipt that is not its student's latest valid one.
void verifierAnnulable(const QString &numero);

// Whether the school asks for the double authentication before a cancellation.
bool doubleAuthentificationRequise();

// Cancels the receipt: state 'A', the student's running total lowered by its
// amount, his standing recomputed, a journal entry; all in one transaction.
// The student, his instalment rows and his receipts are locked first (the
// order of payments), so of two desks cancelling at once only one changes
// anything, and the standing counts what other desks committed meanwhile.
// Refuses (TRefusal) a receipt that is not (or no longer) its student's latest
// valid one, a year that is not the active one, a user without
// VERSEMENT_ANNULE, and, when the school requires the double authentication,
// passwords that are not those of the two designated users (checked here).
TRecuInfo annulerVersement(const QString &numero, const QString &motDePasse1 = {}, const QString &motDePasse2 = {});

// Number of banks and cash desks configured (any state).
int nombreBanques();
// Payments go to several banks ("1").
bool plusieursBanques();

// Sets the receipt's bank and reference in one transaction with its journal
// entry. Refuses an empty reference, one that is not only digits, an unknown
// bank, a user without VERSEMENT_AJOUT.
void modifierReferenceBanque(const QString &numero, const QString &reference, int idBanque);

} // namespace listeversement
