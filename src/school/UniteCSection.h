#pragma once
#include "school/UniteCLangue.h"

#include <QString>
#include <memory>
#include <vector>

// A section of the school (table section), taught in one language.
class TCSection {
public:
    TCSection() = default;
    TCSection(int id, QString code, QString libelle, std::unique_ptr<TCLangue> langue);
    TCSection(QString code, QString libelle, std::unique_ptr<TCLangue> langue);
    // Deep copy: the copy owns its own language.
    TCSection(const TCSection &other);
    TCSection &operator=(const TCSection &other);

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetCode() const { return m_code; }
    void SetCode(const QString &v) { m_code = v; }
    QString GetLibelle() const { return m_libelle; }
    void SetLibelle(const QString &v) { m_libelle = v; }
    // nullptr for the item standing for all sections.
    TCLangue *GetLangue() const { return m_langue.get(); }
    void SetLangue(std::unique_ptr<TCLangue> v) { m_langue = std::move(v); }

    // All sections by code, with their language.
    static std::vector<std::unique_ptr<TCSection>> ListeSections(const QString &annee);
    static std::unique_ptr<TCSection> FindById(int id, const QString &annee);
    static std::unique_ptr<TCSection> FindByCode(const QString &code, const QString &annee);
    static std::unique_ptr<TCSection> FindByLibelle(const QString &libelle, const QString &annee);
    // The one section of a language; fails when the language has several.
    static std::unique_ptr<TCSection> FindByLangue(int idLangue, const QString &annee);

private:
    int m_id = 0;
    QString m_code;
    QString m_libelle;
    std::unique_ptr<TCLangue> m_langue;
};
