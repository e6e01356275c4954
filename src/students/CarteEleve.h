#pragma once
#include "reports/ReportDocument.h"
#include "students/UniteCEleve.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Student identity cards (models "Standard" and "Primaire", the latter with a
// QR code) and access cards (with the student's compulsory fees), ten cards
// of 85.6 x 54 mm per A4 page.
namespace carte {

enum class TTypeCarte { Identite, Acces };
enum class TModele { Standard, Primaire };

// Filters of the selection screen.
struct TFiltre {
    QString codeNiveau;     // used when no particular class is chosen
    QString codeClasse;     // empty: every class of the level
    QString matricule;      // start of the matricule
    QString nom;            // start of the family or given names
    bool enRegleSeulement = false;
    bool avecPhotoSeulement = false;
};

struct TEleveDisponible {
    QString matricule;
    QString nom;
    QString prenom;
};

// Active students of the level or class who have a photo row, by name.
QList<TEleveDisponible> elevesDisponibles(const TFiltre &f);
// The entry of a list: "%-7s - %-60s" (matricule, family + given names).
QString libelleEntree(const TEleveDisponible &e);

// Father, mother and parent's phone, each present one joined by "/".
QString ligneParents(const QString &pere, const QString &mere, const QString &telephone);
// "VELTOR_CHIEF_QUALITY_PREFIX" + " " + "VELTOR_CHIEF_QUALITY", without the
// space after an article ending in an apostrophe ("L'Econome").
QString qualiteResponsable(const QString &prefixe, const QString &qualite);
// Family name, given names, matricule and class, one per line ("\r\n").
QString texteQr(const TCEleve &e);

// Photos are decoded straight to this size (about 200 dpi on the card), so a
// run over a whole school holds only small pictures.
QSize taillePhoto();

// The card records of the students, in the given order, each with his photo
// scaled to taillePhoto() as it is read (none when the bytes are missing).
std::vector<std::unique_ptr<TCEleve>> chargerEleves(const QStringList &matricules);

// Lines of the access card's fees for one student (at most four used):
// label + " (" + last due date + ")". The fee folder sits above this one, so
// the application installs it.
using TFraisProvider = std::function<QStringList(const QString &matricule)>;
void setFraisProvider(TFraisProvider provider);

// Builds the cards of the records. matriculeNational: the Standard card's
// number line shows the national matricule. Throws TAppException.
TReportDocument construire(TTypeCarte type, TModele modele, const std::vector<std::unique_ptr<TCEleve>> &eleves,
                           bool matriculeNational);

// Report title of a run.
QString titre(TTypeCarte type);

} // namespace carte
