#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
class TParametre;

// Operations behind the parameter list and its value editors, the school's
// global settings and the report settings. No widgets here.
namespace paramops {

// One row of the parameter list.
struct TLigneParametre {
    QString nom;
    QString valeurText;
    QString typeParam;
    QString description;
    QString affichage; // what the "Valeur" column shows
};

// The type filter: labels in the order of the box, and their codes ("" = all).
const QStringList &libellesTypes();
const QStringList &codesTypes();

// Listed parameters whose name starts with the prefix or with "VELTOR_",
// optionally of one type and with the description containing the text.
QList<TLigneParametre> listeParametres(const QString &prefixe, const QString &codeType, const QString &description);

enum class TEditeur { Texte, OuiNon, Image, Liste, Inconnu };
TEditeur editeurDuType(const QString &typeParam);

// Allowed values of a "LOV" parameter, in their order of entry.
QStringList valeursListe(const QString &nom);

// Preset of the yes/no editor: 0 "Oui/Vrai" for "1", 1 "Non/Faux" for "0",
// -1 (no choice) for anything else.
int choixOuiNon(const QString &stored);

// The value a text editor saves for a type: the trimmed text; for "E" a whole
// number, for "R" a real number written with a decimal comma. Throws TRefusal
// (warning) otherwise.
QString valeurTexte(const QString &typeParam, const QString &text);

// Writes a parameter's value for the session's year (write permission needed).
// Refuses the switch and the designated users of the double authentication:
// their own operations write them.
void enregistrer(const TParametre &p, const QString &valeurText, const QByteArray &image);

// Pictures of the editors and the school's settings.
inline constexpr qint64 TailleMaxImage = 616448;
// The bytes of a chosen picture file; throws TRefusal with the screen's
// message when it is not a ".bmp" picture or is too large. formatSeparator
// is what stands between the two sentences of the format message.
QByteArray lireFichierImage(const QString &path, const QString &formatSeparator = QStringLiteral("\r\n"));


// ---- Global settings of the school (the `configuration` row) ----
struct TEtablissement {
    QString nomFr, nomEn, deviseFr, deviseEn, civilite, codeEtablissement, codeCentre;
    QString nomResponsable, prefixeQualite, qualite;
    QString boitePostale, telephone, fax, adresse, localisation, ville;
    QString prefixeRegion, region, regionEn, prefixeDepartement, departement, departementEn;
    QString prefixeArrondissement, arrondissement;
    QString ageMin, ageMax; // as typed
    QString session;        // the school-year code
    QByteArray logo;        // empty: none
    QByteArray signature;   // empty: none
};

// The row as stored; missing ages give 8 and 30, the session is the session's year.
TEtablissement chargerEtablissement();
// Every message of a failed rule, in the screen's order.
QStringList controlesEtablissement(const TEtablissement &e);
// Checks (TRefusal with all messages, one per line), then writes the row in
// one transaction. Needs the active year and right "PARAM_GLOBAUX".
void enregistrerEtablissement(const TEtablissement &e);

// ---- Report settings (`parametre_etat`) ----
struct TParametreEtat {
    QString titreRecu;
    QString formatBulletin; // empty: none
};
TParametreEtat chargerParametreEtat();
// Refuses an empty title; inserts the row or updates the one there is.
void enregistrerParametreEtat(const TParametreEtat &p);

} // namespace paramops
