#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>


// A school fee of the year (table frais).
class TCFrais {
public:
    TCFrais() = default;
    TCFrais(int id, int priorite, double montant, QString libelle)
        : m_id(id), m_priorite(priorite), m_montant(montant), m_libelle(std::move(libelle)) {}
    static TCFrais Create(int id, int priorite, double montant, const QString &libelle)
    {
        return TCFrais(id, priorite, montant, libelle);
    }

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetLibelle() const { return m_libelle; }
    void SetLibelle(const QString &v) { m_libelle = v; }
    double GetMontant() const { return m_montant; }
    void SetMontant(double v) { m_montant = v; }
    int GetPriorite() const { return m_priorite; }
    void SetPriorite(int v) { m_priorite = v; }
    // Key of fees_category; 0 when the fee has no category.
    int GetCategoryId() const { return m_categoryId; }
    void SetCategoryId(int v) { m_categoryId = v; }

    // Same fee: same Id.
    bool Equals(const TCFrais &other) const { return m_id == other.m_id; }
    bool operator==(const TCFrais &other) const { return Equals(other); }

    // The pseudo-fee standing for all fees in choosers.
    static TCFrais Tout() { return TCFrais(-1, -1, 0, QStringLiteral("Tout")); }

    // Every fee of the year, by label. Throws TAppException.
    static QList<TCFrais> FindAll(const QString &annee);
    // The fees the user may collect in that year: every fee while auth_frais
    // has no row at all, otherwise only those listed for his login.
    // Throws TAppException (an unreadable table never means "every fee").
    static QList<TCFrais> FindFraisUtilisateur(const QString &loginUtilisateur, const QString &annee);
    // Whether the user may collect that fee, by the same rule.
    static bool MayCollect(const QString &loginUtilisateur, int idFrais, const QString &annee);

    // The collection rule as an SQL condition over a fee id column, for the
    // queries that list fees to pay. `feeIdColumn` must be a fixed column name
    // of the caller (such as "F.id"); the login is bound as `loginBind`.
    // `database` is empty for the session's connection or a checked year
    // database name.
    static QString authorisationCondition(const QString &feeIdColumn, const QString &loginBind,
                                          const QString &database = {});

    // Every fee by label.
    static QList<TCFrais> ListeFrais();
    // Fees actively attached to the level; only those the user may collect
    // when a login is given; only those of which the student holds active rows
    // when a matricule is given. By label.
    static QList<TCFrais> ListeFraisByNiveau(const QString &codeNiveau, const QString &annee,
                                             const QString &connectedUser = {}, const QString &matriculeEleve = {});
    // As above (student filter always on), leaving out the fees he already
    // paid on a valid receipt.
    static QList<TCFrais> ListeFraisByNiveauSansVersement(const QString &codeNiveau, const QString &annee,
                                                          const QString &connectedUser, const QString &matriculeEleve);

    static std::optional<TCFrais> FindById(int id);
    static QList<TCFrais> FindFraisNotInNiveau(const QString &codeNiveau, const QString &annee);
    // Fees of which the student holds active rows and that the user may collect.
    static QList<TCFrais> GetFraisToPay(const QString &loginUtilisateur, const QString &matriculeEleve);
    // Some valid receipt has a line on an active attachment of this fee.
    // Inside a transaction the lines read stay locked until it ends.
    static bool PaymentAlreadyRegistered(int idFrais, const QString &annee);

    static bool IsInList(const QList<TCFrais> &liste, const TCFrais &frais);
    // "3, 7, 12"; empty for an empty list.
    static QString ListeFraisToListeStringId(const QList<TCFrais> &liste);

private:
    int m_id = 0;
    int m_priorite = 0;
    double m_montant = 0;
    QString m_libelle;
    int m_categoryId = 0;
};
