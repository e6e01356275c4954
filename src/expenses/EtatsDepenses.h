#pragma once
#include "reports/ReportDocument.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TReportData;

// Printed documents and workbooks of expenses, without widgets.
namespace etatsdepenses {

// The organisations of the expense statements, in the order the screen
// offers them: four detailed ones, then four summaries.
enum class Organisation {
    ChargePuisDate,
    DatePuisCharge,
    CategoriePuisCharge,
    NumeroPuisCharge,
    ResumeParDate,
    ResumeParCharge,
    ResumeParCategorie,
    ResumeParMois,
};
QStringList organisations();

// The rows of an organisation over a period (dates included); every row
// carries the period total as `total`.
TReportData donnees(Organisation o, const QDate &debut, const QDate &fin);
// Title of the statement: its wording + "dd/MM/yyyy au dd/MM/yyyy".
QString titre(Organisation o, const QDate &debut, const QDate &fin);
TReportDocument construire(Organisation o, const QDate &debut, const QDate &fin, const QString &annee);

// "Pourcentage"/"Taux" of a part of the total: "00.00" with a decimal comma
// followed by "%", or "-" when the total is 0.
QString pourcentage(double part, double total);

// The printed list of charges by category.
TReportDocument listeCharges(const QString &annee, const QDate &jour);

// The discharge slip of one expense line, signed by the current user.
TReportDocument ficheDecharge(int idLigne, const QString &annee);

// Writes the chosen fields of every row under column titles into a new
// workbook (see the source for the layout) in a folder the user picks;
// never overwrites. Shows the final message; throws TAppException. Returns
// the path written.
QString exportColumnsToExcel(const TReportData &dataset, const QString &fileName, const QString &title,
                             const QStringList &columnTitles, const QList<int> &fieldPositions);

// The two workbook exports: categories with spending and rate, and the
// expenses of a period by charge and date.
QString exporterCategories();
QString exporterDepenses(const QDate &debut, const QDate &fin);

} // namespace etatsdepenses
