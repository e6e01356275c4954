/*
 * Fills category comboboxes and runs the workbook exports with the user's choices. Each loader
 * reads the year's categories, empties the box, optionally adds an "all" item with id 0, and adds
 * one owned copy of each category. Each export builds its data in EtatsDepenses, asks where to
 * save it, writes the workbook and reports the path.
 */
#include "expenses/ExpensesUi.h"

#include "expenses/EtatsDepenses.h"
#include "expenses/UniteCCategorieCharge.h"
#include "expenses/UniteCOtherIncomes.h"
#include "reports/ExcelExportUi.h"
#include "ui/ComboLoader.h"
#include "ui/Prompts.h"

namespace choosers {

void LoadComboboxCategorieCharge(QComboBox *combobox, const QString &annee, bool withAllOption)
{
    combo::requireBox(combobox);
    // The categories are read before the box is emptied, so the box is cleared only once the new
    // list is in hand.
    const QList<TCCategorieCharge> categories = TCCategorieCharge::ListeCategories(annee);
    combo::freeAll(combobox);
    if (withAllOption)
        combo::addItem(combobox, QStringLiteral("Toute les catégories"),
                       std::make_unique<TCCategorieCharge>(0, 0, QStringLiteral("Toute les catégories")));
    for (const TCCategorieCharge &c : categories)
        combo::addItem(combobox, c.GetLib(), std::make_unique<TCCategorieCharge>(c));
    combo::endLoad(combobox, combo::Selection::First);
}

void LoadComboboxOtherIncomesCategory(QComboBox *combobox, const QString &annee, bool withAllOption)
{
    combo::requireBox(combobox);
    const QList<TCOtherIncomesCategory> categories = TCOtherIncomesCategory::ListeCategories(annee);
    combo::freeAll(combobox);
    if (withAllOption)
        combo::addItem(combobox, QStringLiteral("Toutes les catégories"),
                       std::make_unique<TCOtherIncomesCategory>(0, QString(), QStringLiteral("Toutes les catégories")));
    for (const TCOtherIncomesCategory &c : categories)
        combo::addItem(combobox, c.GetLib(), std::make_unique<TCOtherIncomesCategory>(c));
    combo::endLoad(combobox, combo::Selection::First);
}

} // namespace choosers

namespace etatsdepenses {

namespace {
QString exporterColonnes(const TExportColonnes &e)
{
    // The path offered is built from the export's file name.
    const QString written = exportColumnsToExcel(e, chooseExportPath(e.fileName));
    prompts().information(QStringLiteral("Données enregistrées dans le fichier : ") + written);
    return written;
}
} // namespace

QString exporterCategories() { return exporterColonnes(exportCategories()); }

QString exporterDepenses(const QDate &debut, const QDate &fin) { return exporterColonnes(exportDepenses(debut, fin)); }

} // namespace etatsdepenses
