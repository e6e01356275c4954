#pragma once
#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The accounts of the session's year: search, active/suspended switch,
// creation, rename, activation and password reset.
class TListeUtilisateurs : public QDialog {
    Q_OBJECT
public:
    explicit TListeUtilisateurs(QWidget *parent = nullptr);

    // Runs a nested screen modally (replaced by tests, which show it instead).
    std::function<int(QDialog *)> execDialog;

    void Rafraichir();
    QString currentLogin() const;

public slots:
    void BitBtnNouveauClick();
    void BitBtnModifierClick();
    void BitBtnActiverClick();
    void ReinitialiserMotDePasseClick();

private:
    void rowChanged();

    QLineEdit *m_search;
    QRadioButton *m_byLogin;
    QRadioButton *m_byNom;
    QCheckBox *m_actifs;
    QTableWidget *m_grid;
    QPushButton *m_nouveau;
    QPushButton *m_modifier;
    QPushButton *m_activer;
    QMenu *m_menu;
    QAction *m_reset;
};
