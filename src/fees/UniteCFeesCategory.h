#pragma once
// A category of fees (table fees_category), used to group fees in lists and journals.
#include <QList>
#include <QString>
#include <memory>

class TCFeesCategory {
public:
    TCFeesCategory() = default;
    TCFeesCategory(int id, QString lib) : m_id(id), m_lib(std::move(lib)) {}

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetLib() const { return m_lib; }
    void SetLib(const QString &v) { m_lib = v; }

    // Categories by label for a chooser; a blank year is refused with "Vous
    // devez passer l'annee scolaire.".
    static QList<TCFeesCategory> ListeCategories(const QString &annee);
    static QList<TCFeesCategory> FindAll(const QString &annee);
    static std::unique_ptr<TCFeesCategory> FindByID(int id, const QString &annee);
    // Some fee names this category.
    static bool HasLinkedFrais(int id, const QString &annee);

private:
    int m_id = 0;
    QString m_lib;
};
