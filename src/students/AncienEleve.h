#pragma once
// Former students: the students of an earlier school year's database who are
// not in the current one, read over a second connection, and their
// re-registration in a class of the current year.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ancien {

// Codes of the school years other than the session's, most recent first.
QStringList anneesAnterieures();
QString aucuneAnneeText();
QString serveurInjoignableText();
QString anneeInjoignableText(const QString &code);

// A connection to an earlier year's database with the session's server and
// account, kept open while the object lives. The year code is checked
// (YYYY/YYYY) before its name reaches anything. Throws TRefusal with
// serveurInjoignableText() when the server cannot be reached and
// anneeInjoignableText(code) when that year's database cannot be opened.
class TConnexionAnterieure {
public:
    explicit TConnexionAnterieure(const QString &code);
    ~TConnexionAnterieure();
    TConnexionAnterieure(const TConnexionAnterieure &) = delete;
    TConnexionAnterieure &operator=(const TConnexionAnterieure &) = delete;

    QString code() const { return m_code; }
    QString base() const { return m_base; }
    QSqlDatabase db() const;

private:
    QString m_code;
    QString m_base;
    QString m_name;
};

// Choices of the filters (id or code, text), from the earlier year.
using TChoix = QList<QPair<QVariant, QString>>;
TChoix sections(const TConnexionAnterieure &c);
TChoix niveaux(const TConnexionAnterieure &c, const QVariant &idSection);
TChoix classes(const TConnexionAnterieure &c, const QString &codeNiveau);

enum Colonne { ColMat, ColMatNational, ColNom, ColNomFamille, ColPrenom, ColDateNaissance, ColLieuNaissance, ColSexe,
               ColClasse, ColNiveau, ColOrdre, ColPere, ColMere, ColTuteur, ColMoyenne, ColDecision, NbColonnes };
QStringList entetes();

enum class Decision { Promu, Redouble, RedoubleSiEchec, Exclu, ExcluSiEchec, Aucune };
QStringList decisionLibelles();
QStringList operateurs(); // "=", "<", "<=", ">", ">="

struct TFiltre {
    QVariant idSection;   // null: every section
    QString codeNiveau;   // empty: every level
    QString codeClasse;   // empty: every class
    bool parMatricule = false;
    QString texte;        // at most 40 characters are used
    Decision decision = Decision::Aucune;
    QString operateur = QStringLiteral(">=");
    double moyenne = 0;
};

// Students of the earlier year not registered in the current one, by name
// then matricule, with their last decision and average when they have one.
QList<QVariantList> charger(const TConnexionAnterieure &c, const TFiltre &filtre);

// Questions before re-registering students whose earlier levels have these
// ranks in a level of rank ordreNouveau: a lower level, then levels that do
// not follow each other. Empty when nothing needs asking.
QStringList questionsNiveaux(int ordreNouveau, const QList<int> &ordresAnciens);
// Rank of the level of a class of the current year; -1 when unknown.
int ordreNiveauClasse(const QString &codeClasse);

struct TResultatAjout {
    QStringList ajoutes;
    // Matricule and why he was left out.
    QList<QPair<QString, QString>> ecartes;
    QString ecartesText() const;
};

// Re-registers the students in the class of the current year, in one
// transaction: person, photo and student rows with their earlier values, the
// same matricule, repeating when the new level has the rank of his own earlier
// level, not in good standing until the fees say so; the class's head count,
// the compulsory fees of its level (enrolment hook), grade placeholders and
// one journal entry each. A student whose matricule already has a person,
// student or photo row in the current year, or whose national matricule
// (blank counts as none) another student holds, is left out with the reason;
// the others go through.
// Needs "AJOUT_ANCIEN_ELEVE".
TResultatAjout ajouterAnciensEleves(const TConnexionAnterieure &c, const QStringList &matricules,
                                    const QString &codeClasse);

} // namespace ancien
