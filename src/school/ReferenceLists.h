#pragma once
#include <QSqlQuery>
#include <QString>

// The rows the reference list screens show, one function a screen, read on
// the session's year connection. Columns are in the order of the screen's
// grid; failures pass on as TAppException.
namespace schoollists {

// id, code, libelle; by label.
QSqlQuery Langues();
// id, code, libelle, id_langue, libelle_langue; by code, label, language.
QSqlQuery Sections();
// Sort field of the level list: one of NiveauxTriables (empty: by rank).
inline constexpr const char *NiveauxTriables[] = {"code", "nom", "ordre", "libelle_section"};
// code, nom, ordre, id_section, libelle_section of the levels whose code and
// name start with the given texts (case ignored), sorted by `tri` ("desc"
// or "asc", any case) then rank; an unknown field sorts by rank.
QSqlQuery Niveaux(const QString &code, const QString &nom, const QString &tri, const QString &sens);
// id, nom, capacite of the rooms whose name contains the text; by name.
QSqlQuery Salles(const QString &texte);
// num, nom; by name.
QSqlQuery Series();
// num, nom; by name.
QSqlQuery Examens();
// Which banks: the active ones, the inactive ones, all.
enum class EtatBanque { Actives, Inactives, Toutes };
// id, nom, numero_compte, etat; by name.
QSqlQuery Banques(EtatBanque etat);
// id, motif, typeReduction, valeurReduction, date_limite of the reasons
// containing the text; by type then reason.
QSqlQuery MotifsReduction(const QString &texte);

} // namespace schoollists
