/*
 * Holds one reduction ground: its name, a reduction type string, a value and an optional limit
 * date. The limit is carried as two fields, a QDateTime and a hasDateLimite flag; when the flag is
 * false, rows from the database leave the date invalid. Equals compares ids only, so two objects
 * with different names but the same id count as the same ground. The static methods return owned
 * objects.
 */
#pragma once
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

// A ground on which a fee is lowered (table motif_reduction).
class TCMotifReduction {
public:
    // Text values for the reduction type; nothing in this class checks m_type against them.
    static inline const QString MontantVariable = QStringLiteral("Montant variable");
    static inline const QString Pourcentage = QStringLiteral("Pourcentage");

    TCMotifReduction() = default;
    // hasDateLimite is stored rather than derived from dateLimite.isValid(), so code building an
    // object by hand must keep the two consistent.
    TCMotifReduction(int id, QString motif, QString typeReduction, double valeurReduction, QDateTime dateLimite,
                     bool hasDateLimite)
        : m_id(id), m_motif(std::move(motif)), m_type(std::move(typeReduction)), m_valeur(valeurReduction),
          m_dateLimite(std::move(dateLimite)), m_hasDateLimite(hasDateLimite) {}

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetMotif() const { return m_motif; }
    void SetMotif(const QString &v) { m_motif = v; }
    QString GetTypeReduction() const { return m_type; }
    void SetTypeReduction(const QString &v) { m_type = v; }
    double GetValeurReduction() const { return m_valeur; }
    void SetValeurReduction(double v) { m_valeur = v; }
    QDateTime GetDateLimite() const { return m_dateLimite; }
    void SetDateLimite(const QDateTime &v) { m_dateLimite = v; }
    bool GetHasDateLimite() const { return m_hasDateLimite; }
    void SetHasDateLimite(bool v) { m_hasDateLimite = v; }
    // Same reason when the ids are equal.
    bool Equals(const TCMotifReduction *other) const { return other && other->m_id == m_id; }

    // Reasons still applicable at the server's date, by name.
    static std::vector<std::unique_ptr<TCMotifReduction>> ListeMotifs(const QString &annee);
    static std::unique_ptr<TCMotifReduction> FindByID(int id, const QString &annee);

private:
    int m_id = 0;
    QString m_motif;
    QString m_type;
    double m_valeur = 0;
    // Midnight of the limit day when set, else an invalid QDateTime.
    QDateTime m_dateLimite;
    bool m_hasDateLimite = false;
};
