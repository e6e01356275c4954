#pragma once
#include <QDate>
#include <QSqlQuery>
#include <QString>

// Writing rules of other incomes and their categories, without widgets. Each
// write checks its right and the year's write permission, refuses bad input
// with TRefusal (nothing written) and runs in one transaction with its journal
// entry ("Gestion des versements").
namespace recetteops {

// Creates (id 0) or modifies a category; returns its id.
int EnregistrerCategorie(int id, const QString &label, const QString &description);
// Refused while an income of any date belongs to the category.
void SupprimerCategorie(int id);

// A new income: a category, a date, a whole amount above 0, a comment.
int AjouterRecette(int categoryId, const QDate &date, double amount, const QString &comment);
// Only the comment of a recorded income can change.
void ModifierCommentaire(int id, const QString &comment);
void SupprimerRecette(int id);

// id_category, label, description; the text is searched in both.
QSqlQuery ListeCategories(const QString &recherche);

struct FiltreRecettes {
    int categoryId = 0; // 0: every category
    QString commentaire;
    bool periode = false;
    QDate debut, fin;
    QString tri;        // category_label, amount, anything else: income_date
    bool ascendant = true;
};
// id_income, income_date, amount, comment, category_id, category_label.
QSqlQuery ListeRecettes(const FiltreRecettes &f);

} // namespace recetteops
