/*
 * Enforces the rule that cancelling a payment receipt needs the passwords of two designated,
 * distinct, active users. The rule rests on three year parameters: the switch and the two logins.
 * readPair reads them plainly for screens, or with FOR UPDATE inside the caller's transaction.
 * That lets designateCancelUser and saveDoubleAuthSwitch decide on values that no other desk can
 * change before they write. Passwords are checked by asking the server which stored account a
 * login and password open, and the two checks must land on two different accounts.
 */
#include "security/DoubleAuthRules.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "core/TransactionGuard.h"
#include "core/UnitJournal.h"
#include "core/UnitParametre.h"
#include "security/UnitDroits.h"

#include <QSqlQuery>

namespace doubleauth {

namespace {

// The login of the active account that the password opens, as stored; empty
// when none. The server compares logins with its collation (case and accents
// ignored), so only the stored value tells which account was matched.
QString openedAccount(const QString &login, const QString &password)
{
    // The password is hashed with sha1 by the server, and only accounts with etat '1' match. No
    // row gives an invalid variant, which becomes an empty string that callers read as "not
    // opened".
    const QVariant v = dataModule().scalarYear(
        QStringLiteral("SELECT U.login FROM utilisateur U WHERE U.login = :login AND U.pass = sha1(:pass) "
                       "AND U.etat = '1'"),
        {{QStringLiteral("login"), login}, {QStringLiteral("pass"), password}});
    return v.isValid() ? v.toString() : QString();
}

// The active account a designation names, as stored; empty when none.
QString activeAccount(const QString &login)
{
    // An empty login returns at once, so an unset designation never reaches the query.
    if (login.isEmpty())
        return {};
    return dataModule()
        .scalarYear(QStringLiteral("SELECT login FROM utilisateur WHERE login = :login AND etat = '1'"),
                    {{QStringLiteral("login"), login}})
        .toString();
}

TCancelPair readPair(bool lock)
{
    QVariantMap binds;
    // sqlbind::inList fills `binds` with the three names and returns the placeholder list placed
    // inside IN (...).
    const QString in = sqlbind::inList(
        QStringLiteral("n"),
        QStringList{QString::fromLatin1(ParamCancelDoubleAuth), QString::fromLatin1(ParamCancelUser1),
                    QString::fromLatin1(ParamCancelUser2)},
        binds);
    // With `lock`, FOR UPDATE holds the rows until the caller's transaction ends, so two desks
    // changing the pair are serialised.
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT nom, valeur_text FROM parametres WHERE nom IN (") + in
                                            + (lock ? QStringLiteral(") FOR UPDATE") : QStringLiteral(")")),
                                        binds);
    // A missing row keeps its default: switch off and empty login. Values are trimmed, and the
    // switch is on only for exactly "1".
    TCancelPair p;
    while (q.next()) {
        const QString nom = q.value(0).toString();
        const QString v = q.value(1).toString().trimmed();
        if (nom == QLatin1String(ParamCancelDoubleAuth))
            p.active = v == QLatin1String("1");
        else if (nom == QLatin1String(ParamCancelUser1))
            p.user1 = v;
        else if (nom == QLatin1String(ParamCancelUser2))
            p.user2 = v;
    }
    return p;
}

// The check itself, on designated logins already read.
bool loginsOpen(const QString &login1, const QString &login2, const QString &password1, const QString &password2)
{
    // Any empty login or password fails before any query is run.
    if (login1.isEmpty() || login2.isEmpty() || password1.isEmpty() || password2.isEmpty())
        return false;
    // Two different accounts must have been opened: designations that the
    // server takes for one account ("Élise", "elise") never pass.
    const QString opened1 = openedAccount(login1, password1);
    const QString opened2 = openedAccount(login2, password2);
    // An empty opened value means a wrong password, an inactive account or an unknown login.
    return !opened1.isEmpty() && !opened2.isEmpty() && opened1 != opened2;
}

} // namespace

TCancelPair lockCancelPair() { return readPair(true); }

TCancelPair readCancelPair() { return readPair(false); }

bool isDesignated(const TCancelPair &pair, const QString &login)
{
    // A blank login, or a pair with neither designation, is never designated, and the database is
    // not queried.
    if (login.trimmed().isEmpty() || (pair.user1.isEmpty() && pair.user2.isEmpty()))
        return false;
    // Compared by the server, with the collation of the logins.
    return dataModule()
               .scalarYear(QStringLiteral("SELECT COUNT(*) FROM utilisateur WHERE login = :login "
                                          "AND (login = :user1 OR login = :user2)"),
                           {{QStringLiteral("login"), login.trimmed()},
                            {QStringLiteral("user1"), pair.user1},
                            {QStringLiteral("user2"), pair.user2}})
               .toInt()
           > 0;
}

bool pairAgrees(const TCancelPair &pair, const std::optional<TDoubleAuthPasswords> &passwords)
{
    // No passwords at all means no agreement. Otherwise the check uses the designations in `pair`
    // as the caller read them, which is under the lock in the two save operations.
    return passwords && loginsOpen(pair.user1, pair.user2, passwords->password1, passwords->password2);
}

bool guardsAccount(const QString &login)
{
    const TCancelPair pair = readCancelPair();
    // Read without a lock, so the answer can change before the caller acts on it.
    return pair.active && isDesignated(pair, login);
}

QString designationRefusedText()
{
    return QStringLiteral("Impossible de changer un utilisateur responsable de l'annulation d'un versement : la double "
                          "authentification a échoué.");
}

QString resetRefusedText(const QString &login)
{
    return QStringLiteral("Impossible de réinitialiser le mot de passe de l'utilisateur ") + login
           + QStringLiteral(" : il est désigné pour autoriser l'annulation des versements.\r\n"
                            "La double authentification a échoué.");
}

QString suspensionRefusedText(const QString &login)
{
    return QStringLiteral("Impossible de désactiver l'utilisateur ") + login
           + QStringLiteral(" : il est désigné pour autoriser l'annulation des versements et la double "
                            "authentification est activée.\r\n"
                            "Désignez d'abord un autre utilisateur à sa place, ou désactivez la double authentification.");
}

} // namespace doubleauth

// Reads both designations fresh from the year's parameters, trimmed, and does not consult the
// switch. The passwords are therefore checked whatever the switch's state.
bool checkDoubleAuthentication(const QString &password1, const QString &password2)
{
    const QString annee = session().Annee;
    const QString login1 = TParametre::GetParamValueText(annee, QString::fromLatin1(ParamCancelUser1), {}).trimmed();
    const QString login2 = TParametre::GetParamValueText(annee, QString::fromLatin1(ParamCancelUser2), {}).trimmed();
    return doubleauth::loginsOpen(login1, login2, password1, password2);
}

// ---------------------------------------------------------------- switch and designated users

namespace {

// Every write goes through TParametre::Update for the session's year. Callers pass "CH" as the
// type for logins and "B" for the switch.
void storeDoubleAuthParam(const char *nom, const QString &valeur, const QString &type, const QString &description)
{
    TParametre::Update(session().Annee, QString::fromLatin1(nom), valeur, {}, type, description);
}

// Said when a refused change wrote nothing, so the user does not take the
// message for a value emptied as when the switch is off.
const QString NothingWrittenLine = QStringLiteral("\r\nAucune modification n'a été enregistrée.");

// Whether the pair can take part in a double authentication; when not, the
// line that says why (empty when a designation is missing).
bool pairUsable(const doubleauth::TCancelPair &pair, QString *why)
{
    // A missing designation returns false without setting `why`, so the message ends with the
    // general request to define the users.
    if (pair.user1.isEmpty() || pair.user2.isEmpty())
        return false;
    const QString account1 = doubleauth::activeAccount(pair.user1);
    const QString account2 = doubleauth::activeAccount(pair.user2);
    // Checks user1 then user2, so only the first inactive designation is named.
    for (const auto &[login, account] : {std::pair{pair.user1, account1}, std::pair{pair.user2, account2}})
        if (account.isEmpty()) {
            *why = QStringLiteral("\r\nL'utilisateur désigné ") + login + QStringLiteral(" n'est pas un utilisateur actif.");
            return false;
        }
    // Compares stored spellings, so two designations that the server resolves to the same account
    // are caught here.
    if (account1 == account2) {
        *why = QStringLiteral("\r\nLes deux utilisateurs désignés doivent être différents.");
        return false;
    }
    return true;
}

} // namespace

// All checks and writes run in one transaction that starts by locking the three parameters. The
// switch and the other designation it sees therefore cannot change before its write.
TDoubleAuthSave designateCancelUser(const QString &nom, const QString &texte, const QString &description,
                                    const std::optional<TDoubleAuthPasswords> &passwords)
{
    // The right is required before any lock is taken.
    requireWriteRight(droit::ModificationPrivileges);
    const bool user1 = nom == QLatin1String(ParamCancelUser1);
    // Only the two designation parameters are accepted; any other name throws.
    if (!user1 && nom != QLatin1String(ParamCancelUser2))
        throw TAppException(QStringLiteral("Paramètre inconnu : ") + nom);
    const char *const param = user1 ? ParamCancelUser1 : ParamCancelUser2;
    const QString login = texte.trimmed();
    return inTransaction([&] {
        const doubleauth::TCancelPair st = doubleauth::lockCancelPair();
        // `other` is the designation that this call does not change, read under the lock.
        const QString other = user1 ? st.user2 : st.user1;
        TDoubleAuthSave r;
        // The account as stored: the server matches logins without case or accents.
        const QString account = doubleauth::activeAccount(login);
        if (account.isEmpty()) {
            r.message = QStringLiteral("Cette utilisateur n'est pas un utilisateur actif reconnu par le systeme");
            // Switch on: the current designation stays and the message says nothing was written.
            // Switch off: the empty value is stored and r.saved is set alongside the message, so
            // the editor closes and shows the empty value.
            if (st.active) {
                r.message += NothingWrittenLine;
                return r;
            }
            storeDoubleAuthParam(param, QString(), QStringLiteral("CH"), description);
            r.saved = true;
            return r;
        }
        // While the switch is on, the two users of the moment agree to hand
        // their place over: one person alone could otherwise name himself.
        const QString current = user1 ? st.user1 : st.user2;
        // Designating again the account already in place needs no passwords, because `account` is
        // the stored spelling that was written before.
        if (st.active && account != current && !doubleauth::pairAgrees(st, passwords)) {
            r.message = doubleauth::designationRefusedText();
            return r;
        }
        // Written inside the transaction, so it shares the outcome of the parameter write that
        // follows.
        UpdateJournal(session().Login,
                      QStringLiteral("Changement/définition d'un utilisateur responsable de l'annulation d'un versement : [")
                          + QString::fromLatin1(param) + QStringLiteral(" =  ") + account + QLatin1Char(']'),
                      journal::DomaineAdministration, journal::OperationModification);
        bool same = false;
        if (!other.isEmpty()) {
            // The other designation is resolved to its stored spelling without filtering on etat.
            // When it names no account, its own text is compared instead, ignoring case.
            const QString otherAccount =
                dataModule()
                    .scalarYear(QStringLiteral("SELECT login FROM utilisateur WHERE login = :login"),
                                {{QStringLiteral("login"), other}})
                    .toString();
            // For example, account "Elise" against another designation stored as "elise" counts as
            // the same.
            same = QString::compare(account, otherAccount.isEmpty() ? other : otherAccount, Qt::CaseInsensitive) == 0;
        }
        if (same) {
            r.message = QStringLiteral("Login déjà utilisé");
            if (st.active) {
                // Nothing is kept, the journal entry included.
                throw TRefusal(r.message + NothingWrittenLine);
            }
            storeDoubleAuthParam(param, QString(), QStringLiteral("CH"), description);
            r.saved = true;
            return r;
        }
        // The stored spelling, not the typed text, is written and returned in r.stored.
        storeDoubleAuthParam(param, account, QStringLiteral("CH"), description);
        r.saved = true;
        r.stored = account;
        return r;
    });
}

// Decides under the lock, in this order: switch already on, an unusable pair when switching on, an
// unauthorised switch off, and finally the write.
TDoubleAuthSave saveDoubleAuthSwitch(bool on, const std::optional<TDoubleAuthPasswords> &passwords,
                                     const QString &description)
{
    requireWriteRight(droit::ModificationPrivileges);
    return inTransaction([&] {
        const doubleauth::TCancelPair st = doubleauth::lockCancelPair();
        TDoubleAuthSave r;
        if (on && st.active) {
            // Already on: storing "0" for a pair that no longer qualifies
            // would switch it off without the two passwords.
            r.saved = true;
            r.stored = QStringLiteral("1");
            return r;
        }
        QString why;
        if (on && !pairUsable(st, &why)) {
            r.message = QStringLiteral("Impossible d'activer la double authentification pour l'anulation d'un reçu de "
                                       "versement\r\nVeuillez d'abord définir les utilisateurs")
                        + why;
            // st.active is false here, because the branch above returns when it is on. Storing "0"
            // therefore keeps the switch off, and no journal entry is due.
            storeDoubleAuthParam(ParamCancelDoubleAuth, QStringLiteral("0"), QStringLiteral("B"), description);
            r.saved = true;
            r.stored = QStringLiteral("0");
            return r;
        }
        // Switching off while the switch is on needs both passwords, checked against the
        // designations read under the lock. A failed check writes nothing.
        if (!on && st.active && !doubleauth::pairAgrees(st, passwords)) {
            r.message = QStringLiteral("Impossible de désactiver la double authentification.");
            return r;
        }
        r.stored = on ? QStringLiteral("1") : QStringLiteral("0");
        storeDoubleAuthParam(ParamCancelDoubleAuth, r.stored, QStringLiteral("B"), description);
        // Journalled only on a real change. For example, saving "0" over "0" rewrites the row
        // without an entry.
        if (st.active != on)
            UpdateJournal(session().Login,
                          on ? QStringLiteral("Activation de la double authentification pour l'annulation d'un versement")
                             : QStringLiteral("Désactivation de la double authentification pour l'annulation d'un versement"),
                          journal::DomaineAdministration, journal::OperationModification);
        r.saved = true;
        return r;
    });
}
