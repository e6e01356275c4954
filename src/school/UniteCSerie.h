#pragma once
#include <QString>
#include <memory>

class QComboBox;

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
    static void LoadComboboxSerie(QComboBox *combobox, const QString &annee);
    // Series of the exam closing level codeNiveau, by name.
    static void LoadComboboxSerie(QComboBox *combobox, const QString &annee, const QString &codeNiveau);
    static void LoadComboboxSerie(QComboBox *combobox, const QString &annee, const char *codeNiveau)
    {
        LoadComboboxSerie(combobox, annee, QString::fromUtf8(codeNiveau));
    }
    // Series of exam idExamen, by name.
    static void LoadComboboxSerie(QComboBox *combobox, const QString &annee, int idExamen);
    // All series by name, optionally after "(Aucune)" (num -1).
    static void LoadComboboxSerie(QComboBox *combobox, const QString &annee, bool withNoOption);
    static void FreeComboboxSerie(QComboBox *combobox);

    static std::unique_ptr<TCSerie> FindByNom(const QString &nom, const QString &annee);
    // Empty when there is no such series.
    static QString FindNameByNum(int numSerie, const QString &annee);
    static std::unique_ptr<TCSerie> FindObjectByNum(int numSerie, const QString &annee);

private:
    int m_num = 0;
    QString m_nom;
};
