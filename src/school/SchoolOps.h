#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The writing rules of the reference screens, without widgets: each
// operation checks its input (throwing TRefusal with the screen's message and
// writing nothing), then writes in one transaction with its journal entry.
// Database failures pass on as TAppException after the rollback. All work on
// the session's year connection.

namespace langueops {
// Creation (edit false) or change of the label of the language with that code.
void Enregistrer(bool edit, const QString &code, const QString &libelle);
// Refused while a section or a class uses the language.
void Supprimer(int id);
} // namespace langueops

namespace sectionops {
void Enregistrer(bool edit, const QString &code, const QString &libelle, int idLangue);
// Refused while a level uses the section.
void Supprimer(int id);
} // namespace sectionops

namespace niveauops {
// Previous level of a new level of the section and the rank it will get:
// ("Aucun", 1) for an empty section, ("Aucun", 0) without section.
struct Precedent {
    QString nom;
    int ordre = 0;
};
Precedent PrecedentPourCreation(int idSection);
// Name of the level shown before the modified level in the chosen section.
QString PrecedentPourModification(const QString &code, int ordre, int idSectionActuelle, int idSectionChoisie);
// True when another level has this code or label (duplicate test).
bool ExisteDoublon(const QString &code, const QString &nom);
// Appends the level at the top of its section; returns its rank.
int Creer(const QString &code, const QString &nom, int idSection);
// Renames the level; moving it to another section is allowed for the top
// level of its old section only, and it becomes the top of the new one.
void Modifier(const QString &code, const QString &nom, int idSection);
// Only the top level of a section without classes.
void VerifierSuppression(const QString &code);
void Supprimer(const QString &code);
} // namespace niveauops

namespace salleops {
// id 0 creates.
void Enregistrer(int id, const QString &nom, const QString &capacite);
void VerifierSuppression(int id);
void Supprimer(int id);
} // namespace salleops

namespace serieops {
// num 0 creates.
void Enregistrer(int num, const QString &nom);
void Supprimer(int num);
} // namespace serieops

namespace examenops {
// num 0 creates; series by name, in list order. Returns the exam's num.
int Enregistrer(int num, const QString &nom, const QStringList &series);
QStringList SeriesDe(int num);
// Refused while a level or a candidacy uses the exam; its series links go
// with it.
void Supprimer(int num);
} // namespace examenops

namespace banqueops {
// Creates the local cash desk (id 1) when no active bank exists; true when
// it did.
bool CreerCaisseLocaleSiAbsente();
// id 0 creates.
void Enregistrer(int id, const QString &nom, const QString &numeroCompte);
// What deleting a bank does.
enum class Suppression { Refusee, Desactivation, Effacement };
// Checks before the confirmation (throws TRefusal) and says what will happen.
Suppression Verifier(int id, const QString &nom);
// Applies the decision in one transaction with its journal entry.
void Supprimer(int id, const QString &nom);
} // namespace banqueops

namespace motifops {
struct Saisie {
    int id = 0;                // 0 creates
    QString ancienMotif;       // for the journal of a change
    QString motif;
    QString type;              // "Montant variable" or "Pourcentage"
    QString valeur;            // as typed
    bool dateUtilisable = false;   // the user may set the date limit
    bool aucuneDateLimite = true;  // the box
    QDate dateLimite;
};
void Enregistrer(const Saisie &s);
void VerifierSuppression(int id);
void Supprimer(int id, const QString &motif);
} // namespace motifops
