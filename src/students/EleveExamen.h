#pragma once
#include "school/UniteCExamen.h"
#include "school/UniteCSerie.h"
#include "students/UniteCEleve.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A student's candidacy for one exam and one of its series (table
// eleve_examen). Id -1 stands for a student who is not yet a candidate. The
// candidacy owns its student, exam and series.
class TCEleveExamen {
public:
    TCEleveExamen(int id, std::unique_ptr<TCEleve> eleve, std::unique_ptr<TCExamen> examen,
                  std::unique_ptr<TCSerie> serie, QString eps, QString epreuveFacultative1, QString epreuveFacultative2);

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    TCEleve *GetEleve() const { return m_eleve.get(); }
    void SetEleve(std::unique_ptr<TCEleve> v) { m_eleve = std::move(v); }
    TCExamen *GetExamen() const { return m_examen.get(); }
    void SetExamen(std::unique_ptr<TCExamen> v) { m_examen = std::move(v); }
    TCSerie *GetSerie() const { return m_serie.get(); }
    void SetSerie(std::unique_ptr<TCSerie> v) { m_serie = std::move(v); }
    const QString &GetEPS() const { return m_eps; }
    void SetEPS(const QString &v) { m_eps = v; }
    const QString &GetEpreuveFacultative1() const { return m_epreuveFacultative1; }
    void SetEpreuveFacultative1(const QString &v) { m_epreuveFacultative1 = v; }
    const QString &GetEpreuveFacultative2() const { return m_epreuveFacultative2; }
    void SetEpreuveFacultative2(const QString &v) { m_epreuveFacultative2 = v; }

    bool estCandidat() const { return m_id > 0; }
    // A copy owning copies of the student, exam and series.
    std::unique_ptr<TCEleveExamen> copie() const;

private:
    int m_id;
    std::unique_ptr<TCEleve> m_eleve;
    std::unique_ptr<TCExamen> m_examen;
    std::unique_ptr<TCSerie> m_serie;
    QString m_eps;
    QString m_epreuveFacultative1;
    QString m_epreuveFacultative2;
};

using TListeCandidats = std::vector<std::unique_ptr<TCEleveExamen>>;

// Entering and withdrawing candidacies, and reading the candidates to print.
namespace examens {

// The exam is the lower secondary certificate when its name is exactly this.
bool estBEPC(const QString &nomExamen);

// Choices of the candidacy form, in the order of their lists.
const QStringList &choixEPS();          // "Apte", "Inapte"
const QStringList &choixEpreuve1();     // "Dessin", "Musique", "ESF", "Aucune"
const QStringList &choixEpreuve2();     // the three practicals, "Informatique", "Aucune"
// Stored code -> index of the choice, and back.
int indexEPS(const QString &code);
int indexEpreuve1(const QString &code, bool bepc);
int indexEpreuve2(const QString &code);
QString codeEPS(int index);
QString codeEpreuve1(int index, bool bepc);
QString codeEpreuve2(int index);

// The entry list: candidates of the exam and series in the level (not
// excluded), then the level's students without any candidacy (Id -1),
// ordered by family then given name.
struct TFiltreSaisie {
    int numExamen = 0;
    QString nomExamen;
    int numSerie = 0;
    QString nomSerie;
    QString codeNiveau;
    QString codeClasse;       // empty: every class of the level
    bool enRegleSeulement = false;
    QString matricule;        // start of the matricule
    QString nom;              // part of "family given"
};
TListeCandidats listeSaisie(const TFiltreSaisie &f);
int nombreCandidats(const TListeCandidats &liste);
QString texteNombreCandidats(int n);
// Format("%-7s - %-50s - %-30s - %-1s - %-1s - %-1s").
QString texteLigneSaisie(const TCEleveExamen &c);
// Format("%-7s - %-50s - %-30s").
QString texteLigneImpression(const TCEleveExamen &c);

// Writes the candidacy of the form: a new row for a student who is not yet a
// candidate (his Id is set), else the row rewritten. Needs
// "SAISIS_FICHE_CANDIDATS_EXAMEN" and the year's write permission. Refused
// (TRefusal) when another desk registered the student meanwhile, or removed
// the candidacy being rewritten. Captions are those of the form's choices.
void enregistrerFiche(TCEleveExamen &c, const QString &libelleEPS, const QString &libelle1, const QString &libelle2);
// Removes a candidacy. Refused when it is not one, or another desk removed it.
void retirerCandidat(const TCEleveExamen &c);
QString texteInscritEntreTemps();
QString texteRetireEntreTemps();

// Every candidate of the exam and series, excluded students included, by
// family then given name (ordreNomComplet: by the trimmed "family given");
// only those in good standing when asked.
TListeCandidats candidatsAImprimer(int numExamen, const QString &nomExamen, int numSerie, const QString &nomSerie,
                                   bool enRegleSeulement, bool ordreNomComplet = false);

} // namespace examens
