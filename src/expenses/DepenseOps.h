#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Writing rules of the chart of charges and of expenses, without widgets.
// Each write checks the expense right and the year's write permission,
// refuses bad input with TRefusal (nothing written) and runs in one
// transaction with its journal entry; database failures pass on as
// TAppException after the rollback. All work on the session's year.
namespace depenseops {

// ---- categories of charges

// Messages of the duplicate label: the management screen and the quick
// creation dialog word it with a different line break.
enum class Libelle { Gestion, Rapide };
QString categorieDoublonText(Libelle forme);

// Creates (id 0) or modifies a category; returns its id. A ceiling of 0 means
// none; otherwise it may not be below what the category has already spent.
int EnregistrerCategorie(int id, const QString &lib, double plafond, Libelle forme = Libelle::Gestion);
// Refused while a charge belongs to the category.
void VerifierSuppressionCategorie(int id);
void SupprimerCategorie(int id);

// ---- charges

// Creates (id 0) or modifies a charge; returns its id.
int EnregistrerCharge(int id, const QString &lib, int idCategorie, bool reguliere);
// Refused while an expense line uses the charge.
void VerifierSuppressionCharge(int id);
void SupprimerCharge(int id);

// ---- expense numbers

// year + "." + month + "." (no leading zero), the start every number of
// that month shares.
QString prefixeNumeroDepense(const QDate &jour);
// The number the entry screen proposes (no lock: only a proposal).
QString GetNextNumeroDepense();
QString GetNextNumeroDepense(const QDate &jour);

// Numbering on a given connection (the data module's, or a second desk's in
// tests). The lock serialises numbering between desks until released; take it
// inside the writing transaction and release it after the commit.
void verrouillerNumerotation(QSqlDatabase db);
void libererNumerotation(QSqlDatabase db);
// One more than the numbers already given this month (locking reads); when
// that number was typed by hand earlier, the next free one.
QString numeroLibre(QSqlDatabase db, const QDate &jour);

// ---- expenses

struct LigneSaisie {
    int idCharge = 0;
    QString montant; // as shown in the grid ("1 234,50")
};

struct DepenseEnregistree {
    int id = 0;
    QString numero;
};

// Records an expense dated `date` with its non-zero lines. With
// numeroAutomatique the number is taken under the lock when saving (the one
// the screen proposed may have gone to another desk meanwhile); otherwise the
// typed number is used when no expense has it.
DepenseEnregistree EnregistrerDepense(const QString &numeroSaisi, bool numeroAutomatique, const QDate &date,
                                      const QList<LigneSaisie> &lignes);
// New amount of one line (not 0).
void ModifierMontantLigne(int idLigne, const QString &montant);
// Deletes one line; the expense and its number stay.
void AnnulerLigne(int idLigne);

// ---- lists shown by the screens

// Categories with their spending and consumption rate (%):
// lib, plafond_depense, total_depense, consommation (2 decimals), id. A search text of
// 128 characters or more must match whole, a shorter one anywhere.
QSqlQuery ListeCategories(const QString &recherche, bool ascendant);
// id_charge, nom_charge, nom_categorie, id_categorie, reguliere.
enum class TriCharge { Charge, Categorie };
QSqlQuery ListeCharges(const QString &recherche, TriCharge tri, bool ascendant);
// id, lib of the charges of a category (regular ones only when asked).
QSqlQuery ChargesDeCategorie(int idCategorie, bool regulieresSeulement);

struct FiltreDepenses {
    QString nom;               // charges whose name begins with it
    bool periode = false;
    QDate debut, fin;
    int idCategorie = 0;       // 0: every category
    QString tri = QStringLiteral("mtant"); // nom_charge, nom_categorie, date_depense or mtant
    bool ascendant = true;
};
// id_lignedepense, mtant, nom_charge, nom_categorie, date_depense, id_charge,
// id_depense, numero_depense.
QSqlQuery ListeDepenses(const FiltreDepenses &f);

// Removes the thousands separators of an amount written "#,##0.00" (see the
// rule in the source); kept for callers that read such texts back.
QString remplace(const QString &text);

} // namespace depenseops
