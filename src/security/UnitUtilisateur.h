#pragma once
#include "security/DoubleAuthRules.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// One account of a school year (table utilisateur of the year database).
class TCUtilisateur {
public:
    TCUtilisateur() = default;
    TCUtilisateur(QString login, QString motDePasse, QString etat, QString nom, QString isEnseignant);

    const QString &GetLogin() const { return m_login; }
    void SetLogin(const QString &v) { m_login = v; }
    const QString &GetMotDePasse() const { return m_motDePasse; }
    void SetMotDePasse(const QString &v) { m_motDePasse = v; }
    const QString &GetEtat() const { return m_etat; }
    void SetEtat(const QString &v) { m_etat = v; }
    const QString &GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }
    const QString &GetIsEnseignant() const { return m_isEnseignant; }
    void SetIsEnseignant(const QString &v) { m_isEnseignant = v; }

    // The accounts of the year (only active ones when onlyActif is 1),
    // ordered by name.
    static std::vector<std::unique_ptr<TCUtilisateur>> ListeUtilisateurs(const QString &annee, int onlyActif);
    // Active teachers of a class (table classe_matiere), by name.
    static std::vector<std::unique_ptr<TCUtilisateur>> ListeEnseignantsByClasse(const QString &annee,
                                                                                 const QString &codeClasse);

    // True when the login has an account in the year.
    static bool Exists(const QString &login, const QString &annee);
    // Display name of a login of the session's year, or the empty text.
    static QString getUserName(const QString &login);

private:
    QString m_login;
    QString m_motDePasse;
    QString m_etat;
    QString m_nom;
    QString m_isEnseignant;
};

// Account changes of the user screens. Each runs in one transaction with its
// journal entry, refuses every write when the session may not edit its year,
// and throws TAppException on failure (after rolling back).
namespace users {

inline const QString AllLogin = QStringLiteral("Tout");
inline const QString ArchivedYearText =
    QStringLiteral("Cette année scolaire est archivée : aucune modification n'est permise.");

// What the user list allows on its current row.
struct TRowRules {
    bool activationEnabled = false;
    QString activationCaption;
    bool resetEnabled = false;
};
TRowRules rowRules(const QString &rowLogin, bool rowActive, const QString &sessionLogin, bool canEdit);

// LIKE pattern of a typed prefix (sqltext::likePrefix): the statement adds
// sqltext::LikeEscape after the placeholder.
QString likePrefix(const QString &typed);

// Validation of the new-user / rename screen; empty text when acceptable.
// Creation also checks the confirmation and that the login is free.
QString validateUser(bool creation, const QString &login, const QString &password, const QString &confirmation);
void createUser(const QString &login, const QString &password, const QString &nom);
void renameUser(const QString &login, const QString &nom);

// Suspending one of the two designated users while the double
// authentication is on is refused: a suspended account takes no part in it,
// so nobody could cancel a receipt or switch it off any more. Reactivating is
// always allowed.
void setUserActive(const QString &login, bool active);
// Why the screen may not suspend the account now (read without a lock, the
// operation checks again); empty when it may.
QString suspensionRefusal(const QString &login);

// Validation of a reset of another user's password; empty when acceptable.
QString validateReset(const QString &password, const QString &confirmation);
// While the double authentication is on, resetting a designated user's
// password needs the current passwords of both designated users, checked
// inside the transaction against the designations of that moment.
void resetPassword(const QString &targetLogin, const QString &password,
                   const std::optional<TDoubleAuthPasswords> &passwords = std::nullopt);
// True when resetting this account's password needs the two passwords (read
// without a lock, the operation checks again).
bool resetNeedsDoubleAuthentication(const QString &targetLogin);

// Validation of the change of one's own password; empty when acceptable.
QString validateOwnPasswordChange(const QString &login, const QString &ancien, const QString &nouveau,
                                  const QString &confirmation);
void changeOwnPassword(const QString &login, const QString &nouveau);

} // namespace users
