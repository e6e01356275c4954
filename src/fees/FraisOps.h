#pragma once
// Fee structure: creating, modifying and deleting fees with their
// instalments, attaching fees to levels and removing them, fee categories,
// and the rows the fee screens list. Refusals throw TRefusal and write
// nothing; database failures throw TAppException after rollback.
#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>

namespace fraisops {

// Rights that open the fee screens for writing.
inline const QString DroitFrais = QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES");
inline const QString DroitNiveau = QStringLiteral("PARAMETRE_FRAIS_PAR_NIVEAU");

// One instalment as typed in the fee form.
struct TTrancheSaisie {
    double montant = 0;
    QDate dateLimite;
};

struct TFraisSaisie {
    QString libelle;
    QString priorite;  // as typed
    QString montant;   // as typed ("150 000", "150000,5")
    int idCategorie = 0; // 0: no category
    bool plusieursTranches = false;
    QDate dateLimite;  // one instalment
    QList<TTrancheSaisie> tranches; // several instalments, in order
};

// Checks of the instalment dialog: the amount typed must be a number above 0
// and at most what remains of the fee; the due date not before `minimum`.
double verifierTranche(const QString &montantTexte, double reste, const QDate &date, const QDate &minimum);

// Checks in order (label, priority, amount, instalments or due date, unique
// label) then stores the fee and its instalments in one transaction, with the
// key of its own insert. Returns the new fee's id. `aujourdhui` is the
// server's date. Checks CREATION_DES_FRAIS_EXIGIBLES.
int creerFrais(const TFraisSaisie &s, const QDate &aujourdhui);

// Label, priority, category and (for a fee of one instalment with no valid
// receipt yet) amount. A new amount moves the instalment and each student's
// active row of it by the same difference (never below 0).
void modifierFrais(int idFrais, const QString &libelle, const QString &prioriteTexte, const QString &montantTexte,
                   int idCategorie);
// Refused while the fee is attached to a level (whatever the state).
void verifierSuppressionFrais(int idFrais);
void supprimerFrais(int idFrais);

// Attaches one fee to one level inside the caller's transaction (re-attaches
// a softly removed one); for a compulsory fee the level's students receive
// their instalment rows. Throws TAppException
// "Operation annuléé. Une erreur est survenue :\r\n" + text.
void addFraisToNiveau(int idFrais, const QString &codeNiveau, const QString &optionnel);
// Attaches the chosen fees in one transaction. Checks PARAMETRE_FRAIS_PAR_NIVEAU.
void ajouterFraisAuNiveau(const QList<int> &idsFrais, const QString &codeNiveau, bool optionnel);

enum class TRetraitNiveau { Supprime, Desactive };
// Refused (warning) while a valid receipt has a line on the attachment; soft
// removal (rows 'A') when only cancelled ones do; otherwise the level's
// students' rows and the attachment are deleted.
TRetraitNiveau retirerFraisDuNiveau(int idFrais, const QString &codeNiveau);

// Categories: label required, unique ignoring spaces and case.
void enregistrerCategorie(int id, const QString &label); // id 0: new
void supprimerCategorie(int id);

// Rows of the screens.
// id, libelle, montant, priorite, category_id, category_label
QSqlQuery listeFrais(const QString &recherche, int idCategorie);
// ordre, montant, date_limite_payement
QSqlQuery tranchesDuFrais(int idFrais);
// id, libelle, montant, priorite, Optionnel ('Oui'/'Non')
QSqlQuery fraisDuNiveau(const QString &codeNiveau);
// id, label
QSqlQuery listeCategories(const QString &recherche);
// ordre, code, nom, id section, LIBELLE_SECTION, classe (count)
QSqlQuery niveauxAvecClasses();
int nombreInstalments(int idFrais);

} // namespace fraisops
