#pragma once
// What the payment screens show and check before a payment is recorded: a
// student's (or a group's) balance on the fees the user may collect, the fees
// he still owes one by one, the bank and amount rules, the first-payment
// confirmation. Amounts are compared in whole centimes.
#include "payments/UnitVersement.h"

#include <QList>
#include <QString>

// One student's balance on the fees the user may collect.
struct TSituationEleve {
    QString matricule;
    QString nom;
    QString prenom;
    QString codeClasse;
    QString libClasse;
    QString niveau;
    QList<int> idsFrais; // fees he holds active rows of and the user may collect
    double aVerser = 0;
    double reduction = 0;
    double dejaVerse = 0;
    double reste = 0;    // aVerser - dejaVerse - reduction

    // "E1 -- MBIDA Paul"
    QString eleveTexte() const;
    // "6EA -- 6ème A"
    QString classeTexte() const;
};

// Throws TAppException for an unknown student.
TSituationEleve situationVersementEleve(const QString &matricule, const QString &login);

// A fee the student still owes something on (active rows above what valid
// receipts paid on them), actively attached to his level.
struct TFraisAPayer {
    int idFrais = 0;
    int idFraisNiveau = 0;
    QString libelle;
};
// Among the fees the user may collect, by priority then label.
QList<TFraisAPayer> fraisRestantsAPayer(const QString &matricule, const QString &login);

struct TSituationFrais {
    double montantFrais = 0;
    double dejaVerse = 0;
    double reduction = 0;
    double reste = 0; // montantFrais - reduction - dejaVerse
};
TSituationFrais situationFrais(const QString &matricule, int idFrais);

// Reductions may still be changed once a payment exists (school parameter).
bool reductionApresVersementAutorisee();
// The reduction box is offered: the user holds the reduction right and
// nothing was paid yet, or the school allows reductions after a payment.
bool reductionOfferte(double dejaVerse);
// The first payment closes reductions: the user confirms it.
bool premierVersementAConfirmer(double dejaVerse);

// Payments may go to several banks (school parameter).
bool banquesMultiples();

struct TChoixBanque {
    bool actif = false;  // the screen offers the bank choice
    int idBanque = 0;    // 0: none chosen
    QString nomBanque;
    QString reference;
    // What the payment records: no choice offered gives the default desk.
    TBanqueVersement versement() const;
};

// Checks of a payment of any amount, in order: above the balance, bank, zero.
// Throws TRefusal with the text to show.
void verifierVersementArbitraire(qint64 montant, qint64 reste, const TChoixBanque &banque);
// Checks of a payment of one fee, in order: no fee, above the balance, zero,
// a fee not offered.
void verifierVersementParFrais(bool fraisChoisi, qint64 montant, qint64 reste, bool fraisConnu);
// Amount checks of a group payment: above the balance, zero.
void verifierMontantGroupe(qint64 montant, qint64 reste);
// Bank check of a group payment: a bank and its reference are both needed.
void verifierBanqueGroupe(const TChoixBanque &banque);

// A group as the payment screen shows it.
struct TSituationGroupe {
    int id = 0;
    QString nom;
    QStringList elevesActifs;   // matricules of the active students, by name
    QList<TEleveGroupe> eleves; // those with fees the user may collect
    double aVerser = 0;
    double reduction = 0;
    double dejaVerse = 0;
    double reste = 0;
    QList<int> idsFrais() const; // union of the students' fees
};
// Throws TAppException for an unknown group.
TSituationGroupe situationVersementGroupe(int idGroupe, const QString &login);

// "Bilan des versements du groupe <nom> au <dd/MM/yyyy>" (server date).
QString titreBilanGroupe(const QString &nomGroupe);
