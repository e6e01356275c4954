#pragma once
#include <QString>
#include <memory>
#include <vector>

// A national exam (table examens); Id is its num.
class TCExamen {
public:
    TCExamen() = default;
    TCExamen(int id, QString nom) : m_id(id), m_nom(std::move(nom)) {}
    TCExamen(const TCExamen &) = default;
    TCExamen &operator=(const TCExamen &) = default;

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }

    // All exams by num.
    static std::vector<std::unique_ptr<TCExamen>> ListeExamens(const QString &annee);
    // The exam when exactly one row has that num, else nullptr.
    static std::unique_ptr<TCExamen> FindByID(int id, const QString &annee);
    static std::unique_ptr<TCExamen> FindByNom(const QString &nom, const QString &annee);

private:
    int m_id = 0;
    QString m_nom;
};
