/*
 * Reads and changes the accounts in the utilisateur table of a year database, for the user screens
 * and for login. TCUtilisateur holds one row as text. Its static readers return owned rows built
 * by fromRow in the column order login, pass, etat, nom, is_enseignant. The users functions first
 * validate input without writing, then write through writeInTransaction. That helper checks the
 * session's edit permission, runs the statement with its journal entry and commits both together.
 * Account commands also need the USR_CREATION right, and changes to designated users of the double
 * authentication consult doubleauth inside the same transaction.
 */
#include "security/UnitUtilisateur.h"
#include "core/ALDataModuleU.h"
#include "core/TransactionGuard.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "core/SqlText.h"
#include "core/ReferenceRules.h"
#include "core/UnitJournal.h"

#include <QSqlQuery>

TCUtilisateur::TCUtilisateur(QString login, QString motDePasse, QString etat, QString nom, QString isEnseignant)
    : m_login(std::move(login)), m_motDePasse(std::move(motDePasse)), m_etat(std::move(etat)), m_nom(std::move(nom)),
      m_isEnseignant(std::move(isEnseignant))
{
}

namespace {
std::unique_ptr<TCUtilisateur> fromRow(const QSqlQuery &q)
{
    // The constructor takes its arguments in the SELECT column order, so every query fed here must
    // list login, pass, etat, nom, is_enseignant in that order.
    return std::make_unique<TCUtilisateur>(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                           q.value(3).toString(), q.value(4).toString());
}

std::vector<std::unique_ptr<TCUtilisateur>> utilisateursLus(QSqlQuery &q)
{
    std::vector<std::unique_ptr<TCUtilisateur>> rows;
    while (q.next())
        rows.push_back(fromRow(q));
    return rows;
}
} // namespace

std::vector<std::unique_ptr<TCUtilisateur>> TCUtilisateur::ListeUtilisateurs(const QString &annee, int onlyActif)
{
    // A database name cannot be bound as a parameter, so the name from checkedYearDatabaseName is
    // put into the text with arg and backquoted. Only values go through binds.
    const QString db = checkedYearDatabaseName(annee.trimmed());
    QString sql = QStringLiteral("SELECT login, pass, etat, nom, is_enseignant FROM `%1`.utilisateur").arg(db);
    QVariantMap binds;
    // Any onlyActif other than 1 lists every account, active or not.
    if (onlyActif == 1) {
        sql += QStringLiteral(" WHERE etat = :etat");
        binds.insert(QStringLiteral("etat"), QStringLiteral("1"));
    }
    sql += QStringLiteral(" ORDER BY nom ASC");
    QSqlQuery q = dataModule().execYear(sql, binds);
    return utilisateursLus(q);
}

std::vector<std::unique_ptr<TCUtilisateur>> TCUtilisateur::ListeEnseignantsByClasse(const QString &annee,
                                                                                    const QString &codeClasse)
{
    const QString db = checkedYearDatabaseName(annee.trimmed());
    // DISTINCT keeps one row per teacher even when classe_matiere links them to the class for
    // several subjects.
    const QString sql =
        QStringLiteral("SELECT DISTINCT U.login, U.pass, U.etat, U.nom, U.is_enseignant FROM `%1`.utilisateur U "
                       "INNER JOIN `%1`.classe_matiere CM ON CM.enseignant = U.login "
                       "WHERE CM.classe = :code_classe AND U.etat = :etat ORDER BY U.nom ASC")
            .arg(db);
    QSqlQuery q = dataModule().execYear(
        sql, {{QStringLiteral("code_classe"), codeClasse}, {QStringLiteral("etat"), QStringLiteral("1")}});
    return utilisateursLus(q);
}

bool TCUtilisateur::Exists(const QString &login, const QString &annee)
{
    const QString db = checkedYearDatabaseName(annee.trimmed());
    // The table is qualified with the named year's database, so the answer is for annee rather
    // than for the year the connection uses.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT login FROM `%1`.utilisateur WHERE `login` = :login").arg(db),
                                        {{QStringLiteral("login"), login}});
    return q.next();
}

QString TCUtilisateur::getUserName(const QString &login)
{
    // The unqualified table reads the year the connection points at. A login matching two rows
    // gives the empty text, the same as no row.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT nom FROM utilisateur WHERE login = :login"),
                                        {{QStringLiteral("login"), login}});
    if (!q.next())
        return {};
    const QString nom = q.value(0).toString();
    return q.next() ? QString() : nom;
}

namespace users {

namespace {
// Built once during static initialisation and shared by every validation and write below.
const QString PasswordTooShort = passwordTooShortText();

bool tooShort(const QString &password) { return password.size() < MinPasswordLength; }

// The account commands are reached through Utilisateur > "Consulter".
void requireAccountRight()
{
    if (!session().hasRight(QStringLiteral("USR_CREATION")))
        throw TAppException(missingRightText());
}
const QString ConfirmationWrong = QStringLiteral("La confirmation du mot de passe est incorrecte.");

void requireWritable()
{
    // Thrown before any statement runs, so a session that may not edit its year changes nothing.
    if (!session().CanEditArchive)
        throw TAppException(ArchivedYearText);
}

// Runs the change and its journal entry in one transaction.
template <class F>
void writeInTransaction(F &&change)
{
    // If change throws, commit is never reached, so neither the statement nor its journal entry is
    // committed.
    requireWritable();
    TALDataModule &dm = dataModule();
    TTransactionGuard guard(dm);
    change(dm);
    guard.commit();
}
} // namespace

TRowRules rowRules(const QString &rowLogin, bool rowActive, const QString &sessionLogin, bool canEdit)
{
    TRowRules r;
    // Logins compare without case, as the server does.
    const bool other = !rowLogin.isEmpty() && rowLogin.compare(sessionLogin, Qt::CaseInsensitive) != 0;
    r.activationEnabled = canEdit && other;
    r.activationCaption = rowActive ? QStringLiteral("Désactiver") : QStringLiteral("Activer");
    // A reset also needs the row to be active.
    r.resetEnabled = canEdit && other && rowActive;
    return r;
}

QString likePrefix(const QString &typed) { return sqltext::likePrefix(typed); }

QString validateUser(bool creation, const QString &login, const QString &password, const QString &confirmation)
{
    const QString l = login.trimmed();
    // Only the trimmed login is measured and looked up. "  abc " has three characters and is
    // refused, while "abcd" passes.
    if (l.size() <= 3)
        return QStringLiteral("Veuillez entrer un login d'au moins quatre caractères.");
    // A rename keeps the login and password, so only the length check applies.
    if (!creation)
        return {};
    if (tooShort(password))
        return PasswordTooShort;
    if (password != confirmation)
        return ConfirmationWrong;
    // The check that the login is free hits the database and may throw, so it runs after the
    // cheaper checks.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT login FROM utilisateur WHERE login = :login"),
                                        {{QStringLiteral("login"), l}});
    if (q.next())
        return QStringLiteral("Il existe déjà un utilisateur ayant ce login. Veuillez le modifier.");
    return {};
}

void createUser(const QString &login, const QString &password, const QString &nom)
{
    // The writable and right checks come before the password length. The length is checked again
    // here because this function can be called without validateUser.
    requireWritable();
    requireAccountRight();
    if (tooShort(password))
        throw TAppException(PasswordTooShort);
    const QString l = login.trimmed();
    writeInTransaction([&](TALDataModule &dm) {
        // The server hashes the password with sha1. The new account starts active with etat 1, and
        // is_enseignant is not set by this statement.
        dm.execYear(QStringLiteral("INSERT INTO utilisateur(login, pass, etat, nom) "
                                   "VALUES(:login, sha1(:pass), :etat, :nom)"),
                    {{QStringLiteral("login"), l},
                     {QStringLiteral("pass"), password},
                     {QStringLiteral("etat"), QStringLiteral("1")},
                     {QStringLiteral("nom"), nom.trimmed()}});
        // Written under the session's login, in the same transaction as the insert.
        UpdateJournal(session().Login, QStringLiteral("Ajout de l'utilisateur: ") + l, QStringLiteral("0"),
                      QStringLiteral("2"));
    });
}

void renameUser(const QString &login, const QString &nom)
{
    requireWritable();
    requireAccountRight();
    const QString l = login.trimmed();
    writeInTransaction([&](TALDataModule &dm) {
        // Only nom changes; the trimmed login selects the row.
        dm.execYear(QStringLiteral("UPDATE utilisateur SET nom = :nom WHERE login = :login"),
                    {{QStringLiteral("nom"), nom.trimmed()}, {QStringLiteral("login"), l}});
        UpdateJournal(session().Login, QStringLiteral("Modification de l'utilisateur: ") + l, QStringLiteral("0"),
                      QStringLiteral("2"));
    });
}

void setUserActive(const QString &login, bool active)
{
    requireWritable();
    requireAccountRight();
    writeInTransaction([&](TALDataModule &dm) {
        // Only suspension consults the double authentication, and reactivation skips it. The pair
        // is read inside the transaction, so the refusal and the update rest on the same
        // designations.
        if (!active) {
            const doubleauth::TCancelPair pair = doubleauth::lockCancelPair();
            if (pair.active && doubleauth::isDesignated(pair, login))
                throw TRefusal(doubleauth::suspensionRefusedText(login));
        }
        dm.execYear(QStringLiteral("UPDATE utilisateur SET etat = :etat WHERE login = :login"),
                    {{QStringLiteral("etat"), active ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("login"), login}});
        UpdateJournal(session().Login,
                      (active ? QStringLiteral("Activation de l'utilisateur ")
                              : QStringLiteral("Désactivation de l'utilisateur "))
                          + login,
                      journal::DomaineAdministration, journal::OperationModification);
    });
}

QString validateReset(const QString &password, const QString &confirmation)
{
    if (tooShort(password))
        return PasswordTooShort;
    if (password != confirmation)
        return ConfirmationWrong;
    return {};
}

QString suspensionRefusal(const QString &login)
{
    return doubleauth::guardsAccount(login) ? doubleauth::suspensionRefusedText(login) : QString();
}

bool resetNeedsDoubleAuthentication(const QString &targetLogin) { return doubleauth::guardsAccount(targetLogin); }

void resetPassword(const QString &targetLogin, const QString &password,
                   const std::optional<TDoubleAuthPasswords> &passwords)
{
    requireWritable();
    requireAccountRight();
    if (tooShort(password))
        throw TAppException(PasswordTooShort);
    writeInTransaction([&](TALDataModule &dm) {
        // Knowing a designated user's new password, one person would hold
        // both: the two designated users of this moment agree first.
        const doubleauth::TCancelPair pair = doubleauth::lockCancelPair();
        // A designated target while the pair is active needs passwords the pair accepts. Any other
        // target, or an inactive pair, needs none.
        if (pair.active && doubleauth::isDesignated(pair, targetLogin) && !doubleauth::pairAgrees(pair, passwords))
            throw TRefusal(doubleauth::resetRefusedText(targetLogin));
        dm.execYear(QStringLiteral("UPDATE utilisateur SET pass = SHA1(:pas) WHERE login = :login"),
                    {{QStringLiteral("pas"), password}, {QStringLiteral("login"), targetLogin}});
        // Written under the administrator who did it, naming the target.
        UpdateJournal(session().Login, QStringLiteral("Modification du mot de passe de l'utilisateur: ") + targetLogin,
                      journal::DomaineAdministration, journal::OperationModification);
    });
}

QString validateOwnPasswordChange(const QString &login, const QString &ancien, const QString &nouveau,
                                  const QString &confirmation)
{
    // Checks run in order: new length, then old password, then confirmation. The first failure is
    // the one reported.
    if (tooShort(nouveau))
        return PasswordTooShort;
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT pass, sha1(:ancien) AS apass FROM utilisateur WHERE login = :login"),
        {{QStringLiteral("ancien"), ancien}, {QStringLiteral("login"), login}});
    // The server hashes the old password in the same query, and the two digests are compared
    // without case. An unknown login counts as a wrong old password.
    if (!q.next() || q.value(0).toString().compare(q.value(1).toString(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("L'ancien mot de passe est erronné.");
    if (nouveau != confirmation)
        return ConfirmationWrong;
    return {};
}

void changeOwnPassword(const QString &login, const QString &nouveau)
{
    // No USR_CREATION check applies: changing one's own password needs only a writable year, which
    // writeInTransaction enforces.
    if (tooShort(nouveau))
        throw TAppException(PasswordTooShort);
    writeInTransaction([&](TALDataModule &dm) {
        dm.execYear(QStringLiteral("UPDATE utilisateur SET pass = SHA1(:pas) WHERE login = :login"),
                    {{QStringLiteral("pas"), nouveau}, {QStringLiteral("login"), login}});
        // The journal entry is written under the changed login itself.
        UpdateJournal(login, QStringLiteral("Modification du mot de passe de l'utilisateur: ") + login,
                      journal::DomaineAdministration, journal::OperationModification);
    });
}

} // namespace users
