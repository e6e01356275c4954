/*
 * Holds one teaching language as id, code and label, with plain value copy. The static lookups
 * return an owned object or nullptr, and the list returns one owned object per row.
 */
#pragma once
#include <QString>
#include <memory>
#include <vector>

// A teaching language (table langue).
class TCLangue {
public:
    TCLangue() = default;
    // Leaves the id at 0, which FindById refuses, until SetId gives it a real one.
    TCLangue(QString code, QString libelle);
    TCLangue(int id, QString code, QString libelle);
    TCLangue(const TCLangue &) = default;
    TCLangue &operator=(const TCLangue &) = default;

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetCode() const { return m_code; }
    void SetCode(const QString &v) { m_code = v; }
    QString GetLibelle() const { return m_libelle; }
    void SetLibelle(const QString &v) { m_libelle = v; }

    // Throws on a blank code or when several codes match ignoring case; nullptr when none matches.
    static std::unique_ptr<TCLangue> FindByCode(const QString &code, const QString &annee);
    static std::unique_ptr<TCLangue> FindByLibelle(const QString &libelle, const QString &annee);
    static std::unique_ptr<TCLangue> FindById(const QString &annee, int id);
    // All languages by label.
    static std::vector<std::unique_ptr<TCLangue>> ListeLangues(const QString &annee);

private:
    int m_id = 0;
    QString m_code;
    QString m_libelle;
};
