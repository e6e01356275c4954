#pragma once
#include "school/UniteCExamen.h"
#include "school/UniteCSection.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A level of study (table niveau), ranked by ordre within its section.
class TCNiveau {
public:
    TCNiveau() = default;
    TCNiveau(QString code, QString nom, int ordre);
    TCNiveau(QString code, QString nom, int ordre, std::unique_ptr<TCSection> section);
    // Deep copy (section and exam copied when present).
    TCNiveau(const TCNiveau &other);
    TCNiveau &operator=(const TCNiveau &other);

    int GetOrdre() const { return m_ordre; }
    void SetOrdre(int v) { m_ordre = v; }
    QString GetCode() const { return m_code; }
    void SetCode(const QString &v) { m_code = v; }
    QString GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }
    TCSection *GetSection() const { return m_section.get(); }
    void SetSection(std::unique_ptr<TCSection> v) { m_section = std::move(v); }
    TCExamen *GetExamen() const { return m_examen.get(); }
    void SetExamen(std::unique_ptr<TCExamen> v) { m_examen = std::move(v); }

    // Levels of section idSection (-1: all) by rank, with their exam.
    static std::vector<std::unique_ptr<TCNiveau>> ListeNiveaux(const QString &annee, int idSection);
    // Levels of one section by rank, without exam.
    static std::vector<std::unique_ptr<TCNiveau>> ListeNiveauxBySection(const QString &annee, int idSection);

    // First level (by rank) with that code, with section, language and exam.
    static std::unique_ptr<TCNiveau> FindByCode(const QString &code, const QString &annee);
    // The level of the same section ranked just above; nullptr for the top level.
    static std::unique_ptr<TCNiveau> FindNiveauSuperieur(const TCNiveau *niveauCourant, const QString &annee);
    static bool ExamenRequisPourPrommotion(const QString &code, const QString &annee);
    // nomChamp must be one of ChampsNiveau().
    static std::unique_ptr<TCNiveau> FindByChamp(const QString &nomChamp, const QString &valeurChamp,
                                                 const QString &annee);
    static int CountByChamp(const QString &nomChamp, const QString &valeurChamp, const QString &annee);
    // Columns a level may be searched by.
    static const QStringList &ChampsNiveau();

private:
    int m_ordre = 0;
    QString m_code;
    QString m_nom;
    std::unique_ptr<TCSection> m_section;
    std::unique_ptr<TCExamen> m_examen;
};
