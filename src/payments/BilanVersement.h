#pragma once
// Payment and reduction statements, without widgets: titles, the rows of
// each statement (one SQL statement per report, every value bound), the
// printed documents and the workbook export of the detailed statement.
#include "reports/ReportDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

class TReportData;

namespace bilan {

// ---- Titles -----------------------------------------------------------------
// `langue` is the school's default language ("FR" or "EN"); any other value
// gives an empty title. The date is today's (workstation) as dd/MM/yyyy.

// Class label wins over level name; with neither, the whole school.
QString titreBilanDetaille(const QString &langue, const QString &libelleClasse, const QString &nomNiveau,
                           const QString &libellesFrais);
// Empty `libellesFrais`: every fee ("Tous les versements" / "All payments").
QString titreBilanResume(const QString &langue, const QString &libellesFrais = {});
// The fee line of the summary title: every fee of the list ticked (or a list
// without fee) gives the "every fee" title, else the ticked labels joined by
// ", " ("Aucun frais" / "No fee" when none is ticked).
QString titreBilanResumeSelon(const QString &langue, const QStringList &libellesCoches, int nombreFrais);
QString titreBilanReductions(const QString &langue, const QString &libelleClasse, const QString &nomNiveau);

// The school's default language ("VELTOR_SCHOOL_DEFAULT_LANGUAGE", "FR" when unset).
QString langueEtablissement();

// ---- Choices offered by the statement screens ---------------------------------

struct TFraisChoix {
    int id = 0;
    QString libelle;
    double montant = 0;
    int priorite = 0;
};
// Fees attached to the level (every attached fee when the code is empty), by
// priority (highest first) then label.
QList<TFraisChoix> fraisDuNiveau(const QString &codeNiveau);
// Fees attached to levels of the sections (none without section).
QList<TFraisChoix> fraisDesSections(const QList<int> &idsSections);

struct TSectionChoix {
    int id = 0;
    QString code;
    QString libelle;
};
// Every section, by label.
QList<TSectionChoix> sectionsParLibelle();

// ---- Detailed statement ----------------------------------------------------------

// Scope: a non-empty matricule list wins (then the standing filters below do
// not apply); else a class code; else a level code; else the whole school.
struct TBilanDetailleOptions {
    QString codeClasse;
    QString codeNiveau;
    QStringList matricules;
    QList<int> idsFrais;             // must not be empty
    bool insolvablesSeulement = false; // wins over enRegleSeulement
    bool enRegleSeulement = false;
    bool doiventVerserSeulement = false; // owed total > 0
    bool reduitsSeulement = false;
    bool ignorerExclus = false;      // leave out suspended/excluded students
};

// One row per student: mat, nom, pnom, code_classe, nom_classe, TOTAL,
// TOTAL_A_VERSE, TOTAL_VERSE, REDUCTION, RESTE (a student holding no row of
// the fees has zeros), ordered by name, first name, matricule, class.
// Throws TAppException "Aucun frais sélectionné." without fee, or the
// driver's text.
TReportData donneesBilanDetaille(const TBilanDetailleOptions &options);

// The report Timp_bilvers_niv on those rows under the given title. With
// `masquerFinances` the paid column and the four totals are blank; every row
// and the other columns stay.
TReportDocument documentBilanDetaille(const TReportData &rows, const QString &titre, bool masquerFinances = false);

// The detailed statement of a given list of students on given fees (group
// statement): builds the rows and the document. Throws TAppException when
// the list or the fees are empty or no student remains.
TReportDocument documentBilanDetailleEleves(const QStringList &matricules, const QList<int> &idsFrais,
                                            const QString &titre, bool masquerFinances = false);

// File name of the workbook export: "BIL_VERS_" + server date and time as
// yyyyMMddhhmmsszzz + "_" + three random digits.
QString nomFichierExportBilan();
// The column a workbook of the statement leaves out: the paid amounts when
// the finances are hidden (the names the generic export takes, ";"-separated).
QString colonnesExclues(bool masquerFinances);

// ---- Summary statement ---------------------------------------------------------

// One row per class of the sections: code_section, Libelle_section,
// code_niveau, nom_niveau, ordre, code_classe, nom_classe, effectif, TOTAL,
// TOTAL_A_VERSE, TOTAL_VERSE, REDUCTION, RESTE; ordered by section, level
// rank, class label. Without fee every amount is 0. Throws TAppException
// "Aucune section selectionnee." without section.
TReportData donneesBilanResume(const QList<int> &idsSections, const QList<int> &idsFrais, bool ignorerExclus);

// Recovery rate: (paid + reduced) * 100 / due as "0,00 %" (decimal comma),
// "-" when due is 0.
QString tauxRecouvrement(double du, double reduit, double verse);

TReportDocument documentBilanResume(const TReportData &rows, const QString &titre);

// ---- Reductions statement ------------------------------------------------------

// One row per reduction: mat, nom, pnom, code_classe, nom_classe,
// montant_reduction, libelle_frais, motif_reduction (the typed reason for
// years before 2020/2021, the reason label from then on, by the year code).
struct TBilanReductionsOptions {
    QString codeClasse;
    QString codeNiveau;
    bool ignorerExclus = false;
    QString annee; // the session's year when empty
};
TReportData donneesBilanReductions(const TBilanReductionsOptions &options);
TReportDocument documentBilanReductions(const TReportData &rows, const QString &titre);

} // namespace bilan
