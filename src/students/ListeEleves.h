#pragma once
#include "reports/Report.h"

#include <QString>
#include <QVariantMap>

// Printed lists of students: provisional list, students in good standing,
// insolvent students and new students, for the whole school, a section, a
// level or a class.
namespace listeseleves {

enum Document { Provisoire = 0, EnRegle = 1, Insolvables = 2, Nouveaux = 3 };
enum class Format { DeuxColonnes, UneColonne };
enum class Portee { Ecole, Section, Niveau, Classe };

struct TCritere {
    int document = Provisoire;
    int idSection = 0;        // 0: every section
    QString libelleSection;
    QString codeNiveau;       // empty: every level
    QString nomNiveau;
    QString codeClasse;       // empty: every class
    QString libelleClasse;
    QString titre;            // as typed; empty gives the built-in title
    Format format = Format::DeuxColonnes;
    bool matriculeUnique = false; // national matricule instead of the school's
    bool sansPhoto = false;
};

// The heading of each document ("LISTE PROVISOIRE DES ELEVES", ...).
QString entete(int document);
// The narrowest chooser not on its all entry.
Portee portee(const TCritere &c);
// The printed title: the typed one or the built-in one, after the scope.
QString titre(const TCritere &c);

// "2023/2024" gives "2022/2023"; empty when the code does not start with a year.
QString anneePrecedente(const QString &annee);

struct TSql {
    QString sql;
    QVariantMap binds;
};
// The statement of the list for the session's year. For new students it
// reads the global list of years; a previous year that is listed but whose
// database is missing is refused (TRefusal). Throws TAppException.
TSql requete(const TCritere &c);
TReportData lire(const TCritere &c);

// Lines under the summary: "<localisation> le <date>" and the head's title.
struct TSignature {
    QString lieu;
    QString responsable;
};
// From `configuration` and the server's date.
TSignature lireSignature();

// The laid-out list (header filled for the session's year).
TReportDocument construire(const TCritere &c, const TReportData &data, const TSignature &signature);

// "LISTE_" + server date and time as yyyyMMddhhmmsszzz + "_" + three digits.
QString nomFichierExport();
QString texteAucunEleve();

} // namespace listeseleves
