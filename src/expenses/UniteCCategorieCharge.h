#pragma once
#include <QList>
#include <QString>
#include <memory>

// A category of charges (table catcharge) with its spending ceiling; a
// ceiling of 0 means none.
class TCCategorieCharge {
public:
    TCCategorieCharge() = default;
    TCCategorieCharge(int id, double plafondDepense, QString lib)
        : m_id(id), m_lib(std::move(lib)), m_plafondDepense(plafondDepense)
    {
    }

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetLib() const { return m_lib; }
    void SetLib(const QString &v) { m_lib = v; }
    double GetPlafonddepense() const { return m_plafondDepense; }
    void SetPlafonddepense(double v) { m_plafondDepense = v; }

    // Categories by label, for a chooser.
    static QList<TCCategorieCharge> ListeCategories(const QString &annee);
    static QList<TCCategorieCharge> FindAll(const QString &annee);

private:
    int m_id = 0;
    QString m_lib;
    double m_plafondDepense = 0;
};

// What the category has spent so far (sum of its expense lines), 0 when nothing.
double getDepensePerCategorie(int idCategorie);
