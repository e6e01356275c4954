#pragma once
#include "security/DoubleAuthRules.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Makes the parameter editors save the switch and the two designated users
// through their operations: the right to change users' privileges first, then
// the two designated users' passwords where the change needs them. A value
// stored with a message (the switch left off, a designation left empty) is
// reported with the value stored and closes the editor.
void installDoubleAuthParameterSavers();


// Dialog asking for the two passwords; read authenticated() after it closes.
class TFormDoubleAuthentication : public QDialog {
    Q_OBJECT
public:
    explicit TFormDoubleAuthentication(QWidget *parent = nullptr);
    bool authenticated() const { return m_authenticated; }
    void clearPasswords();
    void setReason(const QString &reason);

    // Shows the dialog modally and returns its result. Tests (and callers'
    // tests) replace it with setRunner.
    static bool run(QWidget *parent);
    using Runner = std::function<bool(QWidget *)>;
    static void setRunner(Runner runner);

    // Shows the dialog modally; the passwords when its check passed, nothing
    // otherwise. Tests replace it with setPasswordsRunner.
    // `reason`, when given, tells the user above the fields why they are asked.
    static std::optional<TDoubleAuthPasswords> askPasswords(QWidget *parent, const QString &reason = {});
    using PasswordsRunner = std::function<std::optional<TDoubleAuthPasswords>(QWidget *)>;
    static void setPasswordsRunner(PasswordsRunner runner);

private slots:
    void BitBtnValiderClick();

private:
    QLabel *m_reason;
    QLineEdit *m_pass1;
    QLineEdit *m_pass2;
    bool m_authenticated = false;
    TDoubleAuthPasswords m_checked; // kept only for askPasswords
};
