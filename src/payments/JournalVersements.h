#pragma once
// Payment journals, without widgets: titles and selection labels, the rows
// of each journal (one statement each, every value bound), the printed
// documents and the two workbook exports. Every printed total is the sum of
// the lines printed above it, and every journal counts the same lines of the
// same receipts: what each receipt paid, whatever became since of the
// instalment rows its lines went to. A document whose amounts carry centimes
// prints all of them with two decimals.
#include "payments/BilanVersement.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class TReportData;

namespace journalvers {

// ---- Titles and labels -------------------------------------------------------
// `langue` is the school's default language; a value other than exactly "FR"
// or "EN" gives an empty title, and every other word (scope prefixes, the
// cancelled word, totals in words) is English unless it is exactly "FR".
// Dates print as dd/MM/yyyy.

QString titreJournalVersements(const QString &langue, const QString &portee, const QString &libelleFrais,
                               const QDate &fin, const QDate &debut, const QString &motAnnule);
// Names its bank, so the listings of several banks tell apart.
QString titreListingBanque(const QString &langue, const QString &portee, const QString &motAnnule, const QDate &fin,
                           const QDate &debut, const QString &banque);
QString titreJournalResume(const QString &langue, const QString &motAnnule, const QString &libelleFrais,
                           const QDate &fin, const QDate &debut, const QString &libelleSections);
QString titreVersementsEleve(const QString &langue, const QString &nomEleve, const QString &classe);

enum class Critere { ParClasse, ParNiveau, ParSection };

// "Classes :", "Niveaux :" or "Sections :" ("Levels :" unless French) followed,
// without a space, by the all-word when every item is ticked ("Tous/Toutes",
// "ALL" in English, "All" in the workbook exports), else by the ticked items
// joined by ",".
QString libellePortee(const QString &langue, Critere critere, const QStringList &coches, bool tousCoches,
                      bool pourExport = false);
// "Annulé" ("Canceled" unless French) for cancelled receipts, else nothing.
QString motAnnule(const QString &langue, bool annules);
// The ticked labels joined by ", ", nothing when every one is ticked.
QString libelleFrais(const QStringList &coches, bool tousCoches);

// The text of a total in words: English unless the language is French.
QString totalEnLettres(const QString &langue, double montant);

// ---- Choices offered by the screens ---------------------------------------------

// The whole school year in one period: September of the year code's first
// year to August of its second, widened to the first and last receipt,
// expense or other income the year's database holds (registrations taken in
// the summer before, late payments after).
std::pair<QDate, QDate> periodeAnneeScolaire();

struct TElementPortee {
    QString code;    // class or level code; the section id as text
    QString libelle; // what the list shows
    QString etiquette; // what the scope label names: the code, or the section's label
};
// Classes by level order then code, levels by order, sections by label.
QList<TElementPortee> elementsPortee(Critere critere);

// Fees attached to levels of the ticked items (every attached fee for
// classes), by label. No item: no fee.
QList<bilan::TFraisChoix> fraisDeLaPortee(Critere critere, const QStringList &codes);
// Fees attached to levels of the sections, by label.
QList<bilan::TFraisChoix> fraisDesSectionsParLibelle(const QList<int> &idsSections);

// ---- Journal by fee, listing by bank, journal by category ---------------------

enum class Ordre { Alphabetique, NumeroRecu };

struct TJournalOptions {
    QDate debut, fin;               // both included
    bool annules = false;           // cancelled receipts ('A') instead of valid ones
    Ordre ordre = Ordre::Alphabetique;
    QString login;                  // empty or "Tout": every user
    Critere critere = Critere::ParClasse;
    QStringList codes;              // class or level codes, or section ids as text
    bool ignorerExclus = false;     // leave out suspended and excluded students
    QList<int> idsFrais;            // journal by fee and by category
    int idBanque = 0;               // listing by bank
};

// One line per receipt with the part of it that went to the ticked fees:
// numero, login_utilisateur, mat, nom, pnom, classe, montant, date.
// Throws TRefusal without a scope item or a fee.
TReportData donneesJournalParFrais(const TJournalOptions &o);
// One row per fee line of those receipts (the workbook form), the fee's
// label last (frais).
TReportData donneesExportJournal(const TJournalOptions &o);
// One line per receipt of the bank: numero, numero_quitancier, mat, nom,
// pnom, classe, montant, date.
TReportData donneesListingBanque(const TJournalOptions &o);

// Sum of a money column of the rows, in centimes, as printed under them.
double totalDesLignes(const TReportData &rows, const QString &colonne = QStringLiteral("montant"));

enum class DerniereColonne { Utilisateur, RefBanque };
// The report Timp_listvers_date on those rows.
TReportDocument documentJournal(const TReportData &rows, const QString &titre, DerniereColonne derniere,
                                const QString &langue);

// "JOURNAL_VERSEMENTS" or "JOURNAL_VERSEMENTS_" + the trimmed suffix.
// Throws TRefusal when the suffix holds a character a file name may not.
QString nomFichierJournal(const QString &base, const QString &suffixe);
// A journal's workbook before its folder is chosen: its rows, its file (and
// sheet) name, the columns left out.
struct TClasseurJournal {
    TReportData rows;
    QString nom;
    QStringList exclus;
};
// The rows of donneesExportJournal named after the suffix. Refuses an empty
// scope ("Aucun élement sélectionné"), a bad suffix and an empty journal, so
// the screen asks for no folder then.
TClasseurJournal classeurJournal(const TJournalOptions &o, const QString &suffixe);
// Writes the workbook at path (folder/nom.xlsx, never an existing file: the
// screen's folder choice sees to it), amounts as numbers and dates as dates,
// the title in A1, field names in row 4. Returns the path written.
QString ecrireClasseurJournal(const TClasseurJournal &c, const QString &titre, const QString &path);

// Journal by category: payment rows (one per receipt and fee category) then,
// with `autresRecettes`, the other incomes of the period: row_type,
// sort_section, sort_category, group_label, mat, nom, pnom, classe, montant,
// op_date, numero, utilisateur, comment. Without a fee, no payment row.
TReportData donneesJournalParCategorie(const TJournalOptions &o, bool autresRecettes);
struct TTotauxCategorie {
    double versements = 0;
    double autres = 0;
    double entrees = 0;
};
// Totals of those rows (payments, other incomes, both).
TTotauxCategorie totauxCategorie(const TReportData &rows);
// The report TFormImpVersementsParCategorie. `avecVersements`: some fee was
// ticked (otherwise the payments total reads "0F CFA" with no words).
TReportDocument documentJournalParCategorie(const TReportData &rows, const QString &titre, bool avecVersements,
                                            bool autresRecettes, const QString &langue);
// The workbook form: one row per receipt fee line, then the other incomes;
// sort_order left out, "Sans catégorie" after the named categories as in the
// printed journal. Its workbook, with the same refusals as classeurJournal,
// leaves sort_order out.
TReportData donneesExportJournalParCategorie(const TJournalOptions &o, bool autresRecettes);
TClasseurJournal classeurJournalParCategorie(const TJournalOptions &o, bool autresRecettes, const QString &suffixe);

// ---- Summarized journal ----------------------------------------------------------

struct TJournalResumeOptions {
    QDate debut, fin;
    bool annules = false;
    QString login;
    bool ignorerExclus = false;
    bool positifsSeulement = false;
    QList<int> idsSections;
    QList<int> idsFrais;
};
// One row per class of the sections: code_section, Libelle_section,
// code_niveau, nom_niveau, ordre, code_classe, nom_classe, effectif,
// TOTAL_VERSE. Throws TRefusal without a section or a fee.
TReportData donneesJournalResume(const TJournalResumeOptions &o);
TReportDocument documentJournalResume(const TReportData &rows, const QString &titre);

// ---- Payment statement of one student ------------------------------------------

struct TEleveJournal {
    QString mat;
    QString nom;    // family name + " " + first names
    QString classe; // code + " -- " + label
};
// Throws TAppException for an unknown student.
TEleveJournal eleveDuJournal(const QString &matricule);
// Valid receipts of the student by date: numero, login_utilisateur, montant, date.
TReportData donneesVersementsEleve(const QString &matricule);
TReportDocument documentVersementsEleve(const TReportData &rows, const QString &titre);

} // namespace journalvers
