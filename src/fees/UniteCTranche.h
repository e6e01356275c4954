#pragma once
// An instalment of a fee (table tranche): its order, standard amount and due date.
#include <QDateTime>
#include <QList>

class TCTranche {
public:
    TCTranche() = default;
    // An instalment already stored.
    TCTranche(int id, int idFrais, int ordre, double montant, QDateTime dateLimitePayement)
        : m_id(id), m_idFrais(idFrais), m_ordre(ordre), m_montant(montant), m_date(std::move(dateLimitePayement)) {}
    // An instalment not stored yet.
    TCTranche(int idFrais, int ordre, double montant, QDateTime dateLimitePayement)
        : m_idFrais(idFrais), m_ordre(ordre), m_montant(montant), m_date(std::move(dateLimitePayement)) {}

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    int GetIdFrais() const { return m_idFrais; }
    void SetIdFrais(int v) { m_idFrais = v; }
    int GetOrdre() const { return m_ordre; }
    void SetOrdre(int v) { m_ordre = v; }
    double GetMontant() const { return m_montant; }
    void SetMontant(double v) { m_montant = v; }
    QDateTime GetDateLimitePayement() const { return m_date; }
    void SetDateLimitePayement(const QDateTime &v) { m_date = v; }

    // The instalments of a fee in order. Throws TAppException.
    static QList<TCTranche> FindByFrais(int idFrais);

private:
    int m_id = 0;
    int m_idFrais = 0;
    int m_ordre = 0;
    double m_montant = 0;
    QDateTime m_date;
};
