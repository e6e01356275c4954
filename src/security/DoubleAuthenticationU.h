#pragma once
#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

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

// Designates the login of ParamCancelUser1 or ParamCancelUser2. One
// transaction locks the three parameters and re-reads the switch and the
// other designated user. A login that is no active account, or that is the
// other user's: while the switch is on, refused and nothing written (an
// empty designation would block cancellations and the switch for good);
// while it is off, the empty value is stored. A valid login is stored as the
// account spells it, with its journal entry in the same transaction.
// While the switch is on, a new designation also needs the passwords of the
// two users designated at that moment (as switching off does).
TDoubleAuthSave designateCancelUser(const QString &nom, const QString &texte, const QString &description,
                                    const std::optional<TDoubleAuthPasswords> &passwords = std::nullopt);

// Stores the switch. On: both designated users, re-read under the lock, must
// be set, else "0" is stored and the message says why. Off: when the stored
// value, re-read under the lock, is "1", the two passwords must open the two
// designated accounts of that moment, else nothing is written.
TDoubleAuthSave saveDoubleAuthSwitch(bool on, const std::optional<TDoubleAuthPasswords> &passwords,
                                     const QString &description);

// Makes the parameter editors save the switch and the two designated users
// through the two operations above (asking the passwords when switching off).
void installDoubleAuthParameterSavers();


// Dialog asking for the two passwords; read authenticated() after it closes.
class TFormDoubleAuthentication : public QDialog {
    Q_OBJECT
public:
    explicit TFormDoubleAuthentication(QWidget *parent = nullptr);
    bool authenticated() const { return m_authenticated; }
    void clearPasswords();

    // Shows the dialog modally and returns its result. Tests (and callers'
    // tests) replace it with setRunner.
    static bool run(QWidget *parent);
    using Runner = std::function<bool(QWidget *)>;
    static void setRunner(Runner runner);

    // Shows the dialog modally; the passwords when its check passed, nothing
    // otherwise. Tests replace it with setPasswordsRunner.
    static std::optional<TDoubleAuthPasswords> askPasswords(QWidget *parent);
    using PasswordsRunner = std::function<std::optional<TDoubleAuthPasswords>(QWidget *)>;
    static void setPasswordsRunner(PasswordsRunner runner);

private slots:
    void BitBtnValiderClick();

private:
    QLineEdit *m_pass1;
    QLineEdit *m_pass2;
    bool m_authenticated = false;
    TDoubleAuthPasswords m_checked; // kept only for askPasswords
};
