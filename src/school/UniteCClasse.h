#pragma once
#include "school/UniteCLangue.h"
#include "school/UniteCNiveau.h"
#include "school/UniteCPersonnel.h"
#include "school/UniteCSalle.h"
#include "school/UniteCSerie.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A class (table classe): one level, one language, optionally a series and a
// room. Objects built by a query own their level, language, series and room.
class TCClasse {
public:
    TCClasse() = default;
    TCClasse(QString code, QString libelle);
    TCClasse(std::unique_ptr<TCNiveau> niveau, QString code, QString libelle);
    TCClasse(std::unique_ptr<TCNiveau> niveau, QString code, QString libelle, double minCoefficient);
    TCClasse(int id, QString code, QString libelle, double minCoefficient);
    TCClasse(int id, std::unique_ptr<TCNiveau> niveau, QString code, QString libelle, double minCoefficient);
    TCClasse(int id, std::unique_ptr<TCNiveau> niveau, QString code, QString libelle, double minCoefficient,
             std::unique_ptr<TCEnseignant> titulaire, std::unique_ptr<TCSerie> serie, int effectif,
             std::unique_ptr<TCLangue> langue);
    TCClasse(int id, std::unique_ptr<TCNiveau> niveau, QString code, QString libelle, double minCoefficient,
             std::unique_ptr<TCEnseignant> titulaire, std::unique_ptr<TCSerie> serie, int effectif,
             std::unique_ptr<TCLangue> langue, std::unique_ptr<TCSalle> salle);
    // Deep copy (level, head teacher, series, language and room when present).
    TCClasse(const TCClasse &other);
    TCClasse &operator=(const TCClasse &other);

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    TCNiveau *GetCNiveau() const { return m_niveau.get(); }
    void SetCNiveau(std::unique_ptr<TCNiveau> v) { m_niveau = std::move(v); }
    QString GetCode() const { return m_code; }
    void SetCode(const QString &v) { m_code = v; }
    QString GetLibelle() const { return m_libelle; }
    void SetLibele(const QString &v) { m_libelle = v; }
    double GetMinCoefficient() const { return m_minCoefficient; }
    void SeMinCoefficient(double v) { m_minCoefficient = v; }
    TCEnseignant *GetTitulaire() const { return m_titulaire.get(); }
    TCSerie *GetSerie() const { return m_serie.get(); }
    void SetSerie(std::unique_ptr<TCSerie> v) { m_serie = std::move(v); }
    int GetEffectif() const { return m_effectif; }
    void SetEffectif(int v) { m_effectif = v; }
    TCLangue *GetLangue() const { return m_langue.get(); }
    void SetLangue(std::unique_ptr<TCLangue> v) { m_langue = std::move(v); }
    TCSalle *GetSalle() const { return m_salle.get(); }
    void SetSalle(std::unique_ptr<TCSalle> v) { m_salle = std::move(v); }

    // Lists: classes with a level and a language, by level rank. An empty
    // (trimmed) codeNiveau or an idSection of -1 filters nothing.
    using TListe = std::vector<std::unique_ptr<TCClasse>>;
    static TListe ListeClasses(const QString &annee, const QString &codeNiveau);
    static TListe ListeClasses(const QString &annee, const QString &codeNiveau, int idSection);
    // ordreDesNiveau: a parenthesised list of ranks such as "(1,2)" (empty:
    // every rank); anything but whole numbers is refused.
    static TListe ListeClassesByListeOrdreNiveauIdSection(const QString &annee, const QString &ordreDesNiveau,
                                                          int idSection);
    static TListe ListeClassesByProfTitutalire(const QString &annee, const QString &codeNiveau,
                                               const QString &matProfTitulaire);
    static TListe ListeClassesByEnseignant(const QString &annee, const QString &codeNiveau,
                                           const QString &matEnseignant);
    // By level rank, then code.
    static TListe ListeClassesByIdSalle(const QString &annee, const QString &codeNiveau, int idSalle);

    // Session year. nullptr when there is no such class.
    static std::unique_ptr<TCClasse> FindByCode(const QString &code);
    // Empty when there is no such class.
    static QString FindCodeNiveau(const QString &code);
    // Students of the class not excluded (in good standing only with enRegle).
    static int GetEffectifByClasse(const QString &code, bool enRegle);
    // Codes quoted and joined by "," for an IN list (values escaped).
    static QString GetListeClasseCodeByNiveauCode(const QString &annee, const QString &codeNiveau);
    static QString GetListeClasseCodeBySectionID(const QString &annee, int idSection);
    // The same codes unquoted, for callers that bind them.
    static QStringList ListeCodesByNiveauCode(const QString &annee, const QString &codeNiveau);
    static QStringList ListeCodesBySectionID(const QString &annee, int idSection);

private:
    int m_id = 0;
    std::unique_ptr<TCNiveau> m_niveau;
    QString m_code;
    QString m_libelle;
    double m_minCoefficient = 0;
    std::unique_ptr<TCEnseignant> m_titulaire;
    std::unique_ptr<TCSerie> m_serie;
    int m_effectif = 0;
    std::unique_ptr<TCLangue> m_langue;
    std::unique_ptr<TCSalle> m_salle;
};

// A value quoted as an SQL string literal (quotes and backslashes escaped).
QString quotedSqlText(const QString &text);
