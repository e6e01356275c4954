#pragma once
#include <QString>
#include <memory>
#include <vector>

// A bank or cash desk (table banque); id 1 is the school's local cash desk.
class TCBanque {
public:
    TCBanque() = default;
    explicit TCBanque(QString nom) : m_nom(std::move(nom)) {}
    TCBanque(int id, QString nom) : m_id(id), m_nom(std::move(nom)) {}
    // Copy of nothing gives an empty bank.
    explicit TCBanque(const TCBanque *other) : m_id(other ? other->m_id : 0), m_nom(other ? other->m_nom : QString()) {}
    TCBanque(const TCBanque &) = default;
    TCBanque &operator=(const TCBanque &) = default;

    int GetID() const { return m_id; }
    void SetID(int v) { m_id = v; }
    QString GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }

    // Which banks a list offers: screens that record a payment must offer
    // active banks only; listings of past receipts offer all of them.
    enum class Etat { Tous, Actifs };

    // Banks by name (the valid ones only with Etat::Actifs).
    static std::vector<std::unique_ptr<TCBanque>> ListeBanques(const QString &annee, Etat etat = Etat::Tous);
    // First bank (by name) whose column nomChamp (id, nom, numero_compte, etat)
    // equals valeurChamp.
    static std::unique_ptr<TCBanque> FindByField(const QString &nomChamp, const QString &valeurChamp,
                                                 const QString &annee);

private:
    int m_id = 0;
    QString m_nom;
};
