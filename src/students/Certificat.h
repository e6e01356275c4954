#pragma once
#include "reports/ReportDocument.h"

#include <QDate>
#include <QImage>
#include <QString>

// The school certificate of one student, in French or in English after the
// teaching language of his class.
namespace certificat {

// The session's year and the year whose parameters and school name the
// certificate uses: the session's own when it is the active one, else the
// active year of the global list (exactly one, or TRefusal "Aucune année
// acive n'a été trouvée."). A listed year without its database is refused.
struct TAnnees {
    QString annee;        // the session's year, printed on the certificate
    QString anneeActive;  // parameters, school name and header
    bool active = true;   // the session's year is the active one
};
TAnnees anneesDuCertificat();

// What the certificate prints about the student (session's year).
struct TEleve {
    QString matricule;
    QString idUnique;
    QString nom;
    QString prenom;
    QString sexe;
    QString pere;
    QString mere;
    QString lieuNaissance;
    QDate dateNaissance;
    QString classe;
    QString codeLangue;
    QImage photo;         // null when he has none
    bool anglais() const { return codeLangue == QLatin1String("EN"); }
};
// TRefusal when no student has that matricule.
TEleve lireEleve(const QString &matricule);
// Every failed check, empty when the certificate may print: the birth date
// (missing, or an age outside the limits) first, then each other check on a
// line of its own that starts with "\r\n" (so the text may start with one).
QString verifier(const TEleve &eleve);

// Reads, checks and lays the certificate out. TRefusal for a failed check or
// a missing year, TAppException for a database error.
TReportDocument construire(const QString &matricule);

// The picture printed for a student without photo.
QImage photoParDefaut();

} // namespace certificat
