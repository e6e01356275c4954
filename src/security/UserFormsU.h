#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// New user or rename of an existing one.
class TEnregUser : public QDialog {
    Q_OBJECT
public:
    // Creation mode when login is empty; edit mode otherwise.
    explicit TEnregUser(const QString &login = {}, const QString &nom = {}, QWidget *parent = nullptr);
    bool isCreation() const { return m_creation; }

public slots:
    void BitBtnEnregistrerClick();

private:
    bool m_creation;
    QLineEdit *m_login;
    QLineEdit *m_pass;
    QLineEdit *m_confirm;
    QLineEdit *m_nom;
};

// Reset of another user's password, without the old one.
class TFormResetPwd : public QDialog {
    Q_OBJECT
public:
    explicit TFormResetPwd(const QString &targetLogin, QWidget *parent = nullptr);
    const QString &targetLogin() const { return m_target; }

public slots:
    void BitBtnValiderClick();

private:
    QString m_target;
    QLineEdit *m_pass;
    QLineEdit *m_confirm;
};

// Change of the session user's own password.
class TModifPassUser : public QDialog {
    Q_OBJECT
public:
    explicit TModifPassUser(QWidget *parent = nullptr);

public slots:
    void BitBtnModifierClick();

private:
    QLineEdit *m_ancien;
    QLineEdit *m_nouveau;
    QLineEdit *m_confirm;
};
