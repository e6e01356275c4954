#pragma once
#include "reports/Report.h"
#include "reports/ReportDocument.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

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

// A workbook of chosen fields: every row of data under column titles, in a
// sheet named fileName (also the file's name, .xlsx added) with the title in
// A1, the column titles in row 4 and the data from row 5, all as text.
struct TExportColonnes {
    TReportData data;
    QString fileName;
    QString title;
    QStringList columnTitles;
    QList<int> fieldPositions; // a position outside the data's columns leaves its column empty
};
// Writes it at path; returns the path written. Throws TAppException.
QString exportColumnsToExcel(const TExportColonnes &e, const QString &path);

// The two workbook exports, read now: categories with spending and rate, and
// the expenses of a period by charge and date.
TExportColonnes exportCategories();
TExportColonnes exportDepenses(const QDate &debut, const QDate &fin);

} // namespace etatsdepenses
