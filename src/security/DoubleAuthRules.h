#pragma once
#include <QString>
#include <optional>

// Operations of the double authentication that guards the cancellation of a
// receipt: the switch, the two designated users, and the changes of their
// accounts that would let one person take the cancellations over. No widgets.

// Logins of the two users whose passwords a cancellation needs.
inline const char *const ParamCancelUser1 = "TUITIONIX_CANCEL_PAYEMENT_USER1";
inline const char *const ParamCancelUser2 = "TUITIONIX_CANCEL_PAYEMENT_USER2";
inline const char *const ParamCancelDoubleAuth = "TUITIONIX_CANCEL_PAYEMENT_DOUBLE_AUTHENTICATION";

// The two passwords typed in the dialog, for an operation that checks them
// again itself.
struct TDoubleAuthPasswords {
    QString password1;
    QString password2;
};

// True only when the two designated users are set, distinct and active, the
// first password is the current password of designated user 1 and the second
// that of designated user 2. Throws TAppException when the database fails.
bool checkDoubleAuthentication(const QString &password1, const QString &password2);

// Outcome of a change of the double authentication from the parameter
// editors: whether something was written, the value stored and the message
// to show (empty when none).
struct TDoubleAuthSave {
    bool saved = false;
    QString stored;
    QString message;
};

// Designates the login of ParamCancelUser1 or ParamCancelUser2; needs the
// right to change users' privileges. One transaction locks the three
// parameters and re-reads the switch and the other designated user. A login
// that is no active account, or that is the other user's: while the switch is
// on, refused and nothing written (an empty designation would block
// cancellations and the switch for good); while it is off, the empty value is
// stored. A valid login is stored as the account spells it, with its journal
// entry in the same transaction. While the switch is on, a new designation
// also needs the passwords of the two users designated at that moment.
TDoubleAuthSave designateCancelUser(const QString &nom, const QString &texte, const QString &description,
                                    const std::optional<TDoubleAuthPasswords> &passwords = std::nullopt);

// Stores the switch; needs the right to change users' privileges. On: both
// designated users, re-read under the lock, must be distinct active accounts,
// else "0" is stored and the message says why (a switch already on is left
// on). Off: when the stored value, re-read under the lock, is "1", the two
// passwords must open the two designated accounts of that moment, else
// nothing is written.
TDoubleAuthSave saveDoubleAuthSwitch(bool on, const std::optional<TDoubleAuthPasswords> &passwords,
                                     const QString &description);

namespace doubleauth {

// The switch and the designated users as they are now.
struct TCancelPair {
    bool active = false;
    QString user1;
    QString user2;
};

// Inside the caller's transaction: locks the three parameter rows, so every
// change of who may cancel waits for the others, and reads them.
TCancelPair lockCancelPair();
// Without a lock, for a screen deciding what to ask.
TCancelPair readCancelPair();

// True when the account of `login` is one of the two designated users (logins
// compared as the server compares them).
bool isDesignated(const TCancelPair &pair, const QString &login);
// True when the passwords open the two designated accounts of the pair.
bool pairAgrees(const TCancelPair &pair, const std::optional<TDoubleAuthPasswords> &passwords);

// True while the switch is on and `login` is designated: resetting his
// password then needs both designated users' passwords. Read without a lock.
bool guardsAccount(const QString &login);

QString designationRefusedText();
QString resetRefusedText(const QString &login);
QString suspensionRefusedText(const QString &login);

} // namespace doubleauth
