#pragma once
#include <QDate>
#include <QString>

class QComboBox;

// Screen side of expenses and other incomes: the choosers of categories and
// the workbook exports that ask for their folder.

namespace choosers {

// Charge categories by label, each item holding its TCCategorieCharge; with
// withAllOption first "Toute les catégories" (id 0). First item selected.
void LoadComboboxCategorieCharge(QComboBox *combobox, const QString &annee, bool withAllOption);
// Categories of other incomes by label, each item holding its
// TCOtherIncomesCategory; with withAllOption first "Toutes les catégories"
// (id 0). First item selected.
void LoadComboboxOtherIncomesCategory(QComboBox *combobox, const QString &annee, bool withAllOption);

} // namespace choosers

namespace etatsdepenses {

// The two workbook exports: read the rows, ask for the folder ("Exporter
// vers le répertoire"; an existing file is never overwritten), write, and
// show the path written. Throw TAppException; return the path written.
QString exporterCategories();
QString exporterDepenses(const QDate &debut, const QDate &fin);

} // namespace etatsdepenses
