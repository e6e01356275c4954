#pragma once
// Fees of one student: his instalment rows (tranche_eleve) created from the
// compulsory fees of his level, moved on a class change, given or taken one
// fee at a time; reductions spread over his instalments; the amounts and
// dates other screens read (reductions, compulsory fees, last due date).
// Every write runs inside the caller's transaction (joins it through the
// guard) and leaves eleve.en_regle equal to the standing test of the students
// it touched (standing::refresh).
#include "fees/UniteCFrais.h"

#include <QList>
#include <QString>
#include <QStringList>

class TCMotifReduction;

// Gives every listed student the instalment rows of the compulsory fees of the
// class's level (standard amounts; 'A' for a softly removed attachment), sent
// in statements of at most 200 rows. Throws TAppException
// "Une erreur est survenue :\r\n" + the driver's text.
void assignCompulsoryFees(const QStringList &matricules, const QString &codeClasse);

// Fee side of moving students from one class to another. A student with a
// valid receipt who changes level is refused and left untouched; the others
// are accepted. Accepted students who change level lose their instalment rows
// and reductions (rows that lines of cancelled receipts point to are kept as
// 'A'; receipts are never deleted) and receive the new level's compulsory
// rows. Students staying in the level keep everything. Call it once the
// students' class (eleve.idclasse) is the new one: their standing is then
// computed on the new level.
void transferFeesOnClassChange(const QStringList &matricules, const QString &ancienneClasse,
                               const QString &nouvelleClasse, QStringList &acceptes, QStringList &refuses);

// The student holds at least one valid receipt.
bool hasValidPayment(const QString &matricule);

struct TReductionResult {
    double montantApplique = 0; // what was actually laid on the fee's instalments
    // One text per instalment visited, from the last instalment back:
    // "FRAIS : …\r\nMONTANT : …\r\nReduction : …".
    QStringList messages;
    bool enRegle = false;       // standing test afterwards
};

// Sets the student's reduction on the fee to `montant` (0 removes it): the
// rows are restored to the standard amounts, then the amount is taken from the
// last instalment towards the first. The reason row records the amount laid.
// Refuses a negative amount, and one above plafondReduction or that would set
// a row under what was paid on it (nothing written). Checks
// REDUCTION_FRAIS_PAR_ELEVE.
TReductionResult applyReduction(const TCFrais &frais, const QString &matricule, const TCMotifReduction &motif,
                                double montant);

// Standard minus owed over the student's active rows of the fees actively
// attached to his class's level (only the listed fees when given); 0 when none.
double getTotalReduction(const QString &matricule, const QList<int> &idsFrais = {});

struct TReductionFrais {
    double montant = 0;
    QString motif; // reason text of the reduction row, empty when none
};
TReductionFrais getReductionForFee(const QString &matricule, int idFrais);

// The compulsory fees of the student's level of which he holds active rows,
// while he is not excluded, by priority then label; at most `maximum` (-1: all).
QList<TCFrais> getListeFraisParEleve(const QString &matricule, int maximum = -1);

// Latest due date of the fee's instalments as "dd/mm/yyyy", empty when none.
QString getDateLimiteFrais(int idFrais);

// ---- One student's fees (the per-student fee screen) ----

// Fees the current user may change for that student: attached to his level,
// collectable by the user, with no line of a valid receipt. Ids, by label.
QList<int> fraisModifiablesPourEleve(const QString &matricule, const QString &login);
// The fees of the set of which the student holds active rows ("given"), and
// those actively attached to the level of which he holds none ("not given").
QList<TCFrais> fraisAttribuesAEleve(const QString &matricule, const QString &login);
QList<TCFrais> fraisNonAttribuesAEleve(const QString &matricule, const QString &login);

// Gives the fee to the student (one active row per instalment, standard
// amounts). Checks PARAMETRE_FRAIS_PAR_ELEVE.
void ajouterFraisAEleve(const TCFrais &frais, const QString &matricule);

enum class TRetraitFrais { Supprime, Desactive };
// Takes the fee from the student: rows deleted when he never had a receipt
// for it, set 'A' when all his receipts for it are cancelled; refused
// (warning) while one is valid. Checks PARAMETRE_FRAIS_PAR_ELEVE. Failures
// carry their full text: "Une erreur est survenue : \r\n" + the driver's
// text, or "Une erreur est survenue. Opération annulée.\r\n" + it when the
// rows were being set 'A' (giving a fee: the first form).
TRetraitFrais retirerFraisEleve(const TCFrais &frais, const QString &matricule);

// ---- Reduction controls and per-student screens ----

// The largest reduction the student may get on the fee: the standard amounts
// of the instalments he holds active rows of, minus what he paid on them.
double plafondReduction(const QString &matricule, int idFrais);

// Paid on valid receipts for that fee by the student.
double montantVerseSurFrais(const QString &matricule, int idFrais);

struct TEleveFrais {
    QString matricule;
    QString nom;
    QString prenom;
    QString classe;
    QString niveau;
};
// The student with his class and level; an empty matricule when unknown.
TEleveFrais eleveFraisInfo(const QString &matricule);

// Whether the reduction parameter forbids reductions for this student (he
// has a valid payment and reductions after payment are not allowed).
bool reductionBloqueeParVersement(const QString &matricule);
