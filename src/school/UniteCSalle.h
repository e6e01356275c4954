/*
 * Declares the classroom value type, which holds id, name, description and seat count, plus a
 * static reader that returns one caller-owned object per row of the year's salle table.
 */
#pragma once
#include <QString>
#include <memory>
#include <vector>

// A classroom (table salle); NombreDePlace is its capacite.
class TCSalle {
public:
    TCSalle() = default;
    // With this constructor m_id stays 0, since no id is given.
    TCSalle(QString nom, QString description, int nombreDePlace)
        : m_nom(std::move(nom)), m_description(std::move(description)), m_nombreDePlace(nombreDePlace) {}
    TCSalle(int id, QString nom, QString description, int nombreDePlace)
        : m_id(id), m_nom(std::move(nom)), m_description(std::move(description)), m_nombreDePlace(nombreDePlace) {}
    TCSalle(const TCSalle &) = default;
    TCSalle &operator=(const TCSalle &) = default;

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }
    QString GetDescription() const { return m_description; }
    void SetDescription(const QString &v) { m_description = v; }
    int GetNombreDePlace() const { return m_nombreDePlace; }
    void SetNombreDePlace(int v) { m_nombreDePlace = v; }

    // Rooms by name.
    static std::vector<std::unique_ptr<TCSalle>> ListeSalles(const QString &annee);

private:
    int m_id = 0;
    QString m_nom;
    QString m_description;
    int m_nombreDePlace = 0;
};
