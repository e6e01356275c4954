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

// True only when the two designated users are set, distinct and active, the
// first password is the current password of designated user 1 and the second
// that of designated user 2. Throws TAppException when the database fails.
bool checkDoubleAuthentication(const QString &password1, const QString &password2);

// The two passwords typed in the dialog, for an operation that checks them
// again itself.
struct TDoubleAuthPasswords {
    QString password1;
    QString password2;
};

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
