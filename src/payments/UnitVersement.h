#pragma once
// Recording payments. A payment is spread over the student's outstanding fees
// by priority (then label) and, within a fee, over his outstanding instalment
// rows in instalment order. One payment is one transaction: the receipt, its
// lines, the payment lines, the standing flag and running total, the journal
// entry. The student's rows are locked first and what he owes is recomputed
// inside the transaction, so an amount above it is refused even when another
// desk took a payment meanwhile; the receipt's totals are the recomputed ones.
// Desks take turns for the length of a payment (a named lock of the server),
// so receipt numbers never collide.
#include <QList>
#include <QString>
#include <QStringList>

// What a recorded payment wrote (numeroRecu empty: nothing was recorded).
struct TResultatVersement {
    QString numeroRecu;
    QString matricule;
    double montant = 0;
    double netAPayer = 0;
    double dejaVerse = 0;
    double reduction = 0;
    double solde = 0;
    // Reduction reasons of the fees the allocation visited (fees without one
    // left out), joined by ", "; the receipt prints it beside the reduction.
    QString motifsReduction;
    bool enRegle = false;
};

// The bank fields of a payment: idBanque 0 when the screen offers no bank
// choice (the cash desk of id 1 is used when it exists), 1 for that cash
// desk, another id for a bank, with the slip's reference.
struct TBanqueVersement {
    int idBanque = 0;
    QString reference;
};

// What the student still owes on the fees a payment may reach: the sum over
// his outstanding active instalment rows of those fees (never negative).
double getResteAVerser(const QString &matricule, const QList<int> &idsFrais);

// Payment of any amount by one student over the listed fees (empty: every fee
// getFraisAPayerEleve gives for the session's user). Refuses (TRefusal) a
// payment within 10 seconds of the user's previous receipt, a student with
// nothing outstanding, an amount <= 0 or above what he owes, a bank without
// reference. Checks VERSEMENT_AJOUT and the year's write permission.
TResultatVersement enregistrerVersement(const QString &matricule, double montant, const QList<int> &idsFrais = {},
                                        const TBanqueVersement &banque = {});

// Payment of one fee by one student, always at the cash desk of id 1. Same
// refusals, against what he owes on that fee.
TResultatVersement enregistrerVersementFrais(const QString &matricule, int idFrais, double montant);

// One student's share of a group payment, inside the caller's transaction.
// Returns the receipt number, or an empty one (with `done` set) when the
// student has nothing to pay on the listed fees or the share is 0. Refuses a
// share above what he owes.
QString doPayment(const QString &matricule, const QString &login, const QList<int> &idsFrais, double montant,
                  const QString &referenceBanque, int idBanque, bool &done, TResultatVersement *resultat = nullptr);

// ---- Group payments ----

enum class TModeRepartition {
    // "Solder le montant restant à payer par élève, par ordre alphabétique des élèves du groupe"
    SolderParOrdreAlphabetique,
    // "Répartir ce versement proportionnelement au montant restant à payer pour chaque élève du groupe"
    Proportionnelle,
};

// Shares of `montant` over students owing `restes` (in their order; a rest <= 0
// gets 0). Alphabetical: each student's rest in turn until the amount runs
// out. Proportional: rest / total × amount rounded to the centime, the
// centimes left over going one by one to the largest shares, so the shares add
// up exactly to the amount. The amount must not exceed the total of the rests.
QList<double> repartirVersementGroupe(TModeRepartition mode, const QList<double> &restes, double montant);

struct TEleveGroupe {
    QString matricule;
    QString nom;
    QString prenom;
    QList<int> idsFrais; // fees this user may collect and the student holds
    double netAPayer = 0;
    double reduction = 0;
    double dejaVerse = 0;
    double reste = 0;    // what his outstanding rows can still absorb
};

// The group's students by name then first name (students with no fee to pay
// left out), with their totals on the fees the user may collect.
QList<TEleveGroupe> getSituationGroupe(int idGroupe, const QString &login);

struct TResultatGroupe {
    QList<TResultatVersement> versements; // one per receipt written, in order
    QStringList numerosRecus;
};

// One group payment, distributed by the mode, in one transaction. Refuses an
// amount <= 0, a group with nothing to pay and an amount above what its
// students owe. Checks VERSEMENT_AJOUT and the year's write permission.
TResultatGroupe enregistrerVersementGroupe(int idGroupe, double montant, TModeRepartition mode,
                                           const TBanqueVersement &banque = {});
