#pragma once
// Financial statements, without widgets: money in (payment lines of valid
// receipts) against money out (expense lines), day by day over a period.
// Each column of a statement is one grouped query over the whole period; the
// per-day functions give the same figures for one day.
#include "reports/ReportDocument.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

class TReportData;

namespace bilanfin {

// ---- Entries and outgoings of the statement of entries and outgoings ---------
// `login` empty or "Tout": every user. Errors are raised as
// "Operation annuléé. Une erreur est survenue :\r\n" + the error text.

// Payment lines of valid receipts of the day (of the user who took them);
// with `exclure`, only lines of students neither suspended nor excluded.
double getTotalEntreesParDate(bool exclure, const QString &login, const QDate &jour);
// Expense lines of expenses of the day (recorded by the user).
double getTotalSortiesParDate(const QString &login, const QDate &jour);
// The same for every day of the period, in one query each; days without
// movement are absent.
QMap<QDate, double> entreesParJour(bool exclure, const QString &login, const QDate &debut, const QDate &fin);
QMap<QDate, double> sortiesParJour(const QString &login, const QDate &debut, const QDate &fin);

// ---- Periodic financial statement -----------------------------------------------
// An empty list of fees (categories) puts no restriction.

// Payment lines of valid receipts of the day on the fees (the fee of the
// instalment row each line went to, whatever its state since); with
// `exclure`, of receipts of active students only.
double entreesDuJour(const QDate &jour, const QList<int> &idsFrais, bool exclure);
// Expense lines of the day on charges of the categories.
double sortiesDuJour(const QDate &jour, const QList<int> &idsCategories);
QMap<QDate, double> entreesPeriodiques(const QDate &debut, const QDate &fin, const QList<int> &idsFrais, bool exclure);
QMap<QDate, double> sortiesPeriodiques(const QDate &debut, const QDate &fin, const QList<int> &idsCategories);

// Longest period of the periodic statement, in days: two years, room for a
// whole school year with the registrations taken before it and the late
// payments after it, about twenty pages of one line per day.
inline constexpr int JoursMaxBilanFinancier = 731;

// One row per calendar day of the period, both ends included: date,
// entrees, sorties (0 on days without movement). Throws TRefusal for a
// period longer than JoursMaxBilanFinancier days.
TReportData donneesBilanFinancier(const QDate &debut, const QDate &fin, const QList<int> &idsFrais,
                                  const QList<int> &idsCategories, bool exclure);
// "Bilan financier période allant du " + first day + " au " + last day.
QString titreBilanFinancier(const QDate &debut, const QDate &fin);
// The report TFormPrintBilanFinancier.
TReportDocument documentBilanFinancier(const TReportData &rows, const QString &titre);

// ---- Statement of entries and outgoings ---------------------------------------------

// The days with entries or outgoings: date, entrees, sorties, solde.
TReportData donneesBilanEntreesSorties(const QDate &debut, const QDate &fin, const QString &login, bool exclure);
// The title the screen proposes for a user (login, name) or for "Tout".
QString titreBilanEntreesSorties(const QString &login, const QString &nom, const QDate &debut, const QDate &fin);
// The report TFormBilanEntreesSorties.
TReportDocument documentBilanEntreesSorties(const TReportData &rows, const QString &titre);

} // namespace bilanfin
