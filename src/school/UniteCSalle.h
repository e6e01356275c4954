#pragma once
#include <QString>
#include <memory>

class QComboBox;

// A classroom (table salle); NombreDePlace is its capacite.
class TCSalle {
public:
    TCSalle() = default;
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

    // Rooms by name; optional first item "(Toute les Salles)" (id -1), which
    // is then selected.
    static void LoadComboboxSalle(QComboBox *combobox, const QString &annee, bool withAllOption);
    static void FreeComboboxSalle(QComboBox *combobox);

private:
    int m_id = 0;
    QString m_nom;
    QString m_description;
    int m_nombreDePlace = 0;
};
