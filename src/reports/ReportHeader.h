#pragma once
#include <QString>

class TReport;
class TReportBand;
class TReportElement;

// The school header shared by printed documents. A report exposes the fields
// it wants under the standard names below; each filler sets only the fields
// the report has.
namespace header {
inline const QString Titre1FR = QStringLiteral("QRLabelTitre1FR");
inline const QString Titre2FR = QStringLiteral("QRLabelTitre2FR");
inline const QString Titre3FR = QStringLiteral("QRLabelTitre3FR");
inline const QString Titre1EN = QStringLiteral("QRLabelTitre1EN");
inline const QString Titre2EN = QStringLiteral("QRLabelTitre2EN");
inline const QString Titre3EN = QStringLiteral("QRLabelTitre3EN");
inline const QString NomFr = QStringLiteral("QRLabelNomEtablissementFrancais");
inline const QString NomEn = QStringLiteral("QRLabelNomEtablissementAnglais");
inline const QString DeviseFr = QStringLiteral("QRLabelDeviseFrancais");
inline const QString DeviseEn = QStringLiteral("QRLabelDeviseAnglais");
inline const QString AdresseFr = QStringLiteral("QRLabelBoitePostaleTelephoneVilleFrancais");
inline const QString AdresseEn = QStringLiteral("QRLabelBoitePostaleTelephoneVilleAnglais");
inline const QString AnneeFr = QStringLiteral("QRLabelAnneeScolaireFrancais");
inline const QString AnneeEn = QStringLiteral("QRLabelAnneeScolaireAnglais");
inline const QString Logo = QStringLiteral("LogoQRImage");
} // namespace header

// Adds every standard header field to a band, French on the left, logo in
// the middle, English on the right, over the given width from the given top
// (mm). Title lines start with their default texts. Returns the bottom (mm).
double addStandardHeader(TReportBand *band, double widthMm, double topMm = 0);

// Sets the caption of the named field; a missing field is ignored.
void setReportLabelCaption(TReport &report, const QString &fieldName, const QString &text);

// Table form: title lines from the parameters of the year, identity from the
// `configuration` row (emptied when there is none), school-year lines, logo
// from `configuration` (cleared when null). Never stops the report: a
// database failure plays the failure sound and shows the common error.
void initReportHeader(TReport &report, const QString &annee);

// Parameter form: every element may be null and is then skipped. The French
// name comes from `configuration`, the rest from the parameters of the year.
// With logoOption on and "REPORT_DISPLAY_LOGO_ON_REPORT" = "0" the logo is
// hidden; otherwise it shows "VELTOR_LOGO_ETABLISSEMENT" (or nothing).
void initDocumentHeader(bool logoOption, TReportElement *logo, TReportElement *nomFr, const QString &annee,
                        TReportElement *anneeEn, TReportElement *anneeFr, TReportElement *adresseEn,
                        TReportElement *adresseFr, TReportElement *deviseEn, TReportElement *deviseFr,
                        TReportElement *nomEn);
// The same on the report's standard field names.
void initDocumentHeader(TReport &report, const QString &annee, bool logoOption);

// The six title lines from their parameters of the year (with their
// defaults). Part of initReportHeader; documents using the parameter form
// call it too so their titles follow the school's settings.
void initHeaderTitles(TReport &report, const QString &annee);

// Gives the named field or expression the mask "#,##0" (1500000 prints
// "1 500 000"); a missing field is ignored.
void setNumberMask(TReport &report, const QString &fieldName);

// The page footer of the printed lists: a rule, "Imprimé le " + the server's
// date and time on the left, "Page n/m" on the right, over the width w (mm).
void addStandardPageFooter(TReport &report, double w);
