#pragma once
#include <QString>
#include <memory>
#include <vector>

// An exam series (table series).
class TCSerie {
public:
    TCSerie() = default;
    explicit TCSerie(QString nom) : m_nom(std::move(nom)) {}
    TCSerie(int num, QString nom) : m_num(num), m_nom(std::move(nom)) {}
    TCSerie(const TCSerie &) = default;
    TCSerie &operator=(const TCSerie &) = default;

    int GetNum() const { return m_num; }
    void SetNum(int v) { m_num = v; }
    QString GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }

    // All series by num.
    static std::vector<std::unique_ptr<TCSerie>> ListeSeries(const QString &annee);
    // Series of the exam closing level codeNiveau, by name.
    static std::vector<std::unique_ptr<TCSerie>> ListeSeriesDuNiveau(const QString &annee, const QString &codeNiveau);
    // Series of exam idExamen, by name.
    static std::vector<std::unique_ptr<TCSerie>> ListeSeriesDeLExamen(const QString &annee, int idExamen);
    // All series by name.
    static std::vector<std::unique_ptr<TCSerie>> ListeSeriesParNom(const QString &annee);

    static std::unique_ptr<TCSerie> FindByNom(const QString &nom, const QString &annee);
    // Empty when there is no such series.
    static QString FindNameByNum(int numSerie, const QString &annee);
    static std::unique_ptr<TCSerie> FindObjectByNum(int numSerie, const QString &annee);

private:
    int m_num = 0;
    QString m_nom;
};
