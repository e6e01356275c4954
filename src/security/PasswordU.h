#pragma once
#include "security/UnitLogin.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

// The login dialog: year choice, credentials, and the start-up step run by
// its one-shot timer.
class TPassword : public QDialog {
    Q_OBJECT
public:
    explicit TPassword(QWidget *parent = nullptr);

    // Start-up step run once by Timer1 (configuration file, connections,
    // wizard); false ends the application. Not set: the year list is simply
    // loaded.
    std::function<bool()> startupStep;
    // Ends the application (replaced by tests).
    std::function<void(int code)> terminate;

    bool PeutFermer = false;
    bool Deconnexion = false;
    int attempts() const { return m_attempts.counter(); }
    const TSchoolIdentity &schoolIdentity() const { return m_identity; }

    // Fills the year box from the global database.
    void loadYears();
    // Shows the dialog again after a logout: password cleared, counter reset.
    void showAfterLogout();

signals:
    void loginSucceeded();

public slots:
    void Timer1Timer();
    void BitBtnValiderClick();
    void BitBtnAnnulerClick();
    void BitBtnQuitterClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void ComboBoxAnneeChange(int index);
    void end(int code);

    QComboBox *m_annee;
    QComboBox *m_login;
    QLineEdit *m_password;
    QPushButton *m_valider;
    QTimer *m_timer;
    TLoginAttempts m_attempts;
    TSchoolIdentity m_identity;
    bool m_loadingYears = false;
};
