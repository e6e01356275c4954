#pragma once
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// The dialog that names a new group or renames one.
class TFormGroupeEleve : public QDialog {
    Q_OBJECT
public:
    // idGroupe -1: a new group; the dialog then stays open for the next name.
    TFormGroupeEleve(int idGroupe, const QString &nom, QWidget *parent = nullptr);
    // Called after each successful save (the management grid reloads).
    void setOnSaved(std::function<void()> onSaved) { m_onSaved = std::move(onSaved); }
    void BitBtnEnregistrerClick();

private:
    int m_id;
    QLineEdit *m_nom = nullptr;
    std::function<void()> m_onSaved;
};

// Keeping the student groups and their members.
class TFormGestionGroupeEleve : public QDialog {
    Q_OBJECT
public:
    explicit TFormGestionGroupeEleve(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void reloadGroupes();
    void reloadMembres();

    void BitBtnNouveauClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();
    void BitBtnAjouterEleveClick();
    void BitBtnRetirerEleveClick();

private:
    int selectedGroupe(QString *nom = nullptr) const;
    void updateButtons();
    bool writeAllowed(const QString &droit) const;

    QLineEdit *m_recherche = nullptr;
    QTableWidget *m_groupes = nullptr;
    QTableWidget *m_membres = nullptr;
    QPushButton *m_nouveau = nullptr;
    QPushButton *m_modifier = nullptr;
    QPushButton *m_supprimer = nullptr;
    QPushButton *m_ajouter = nullptr;
    QPushButton *m_retirer = nullptr;
    QTimer *m_searchTimer = nullptr;
};

// Choosing a group to pay for: only groups that still owe are listed.
class TFormListGroupeEleve : public QDialog {
    Q_OBJECT
public:
    // The group payment screen lives in a higher folder; the application
    // installs what a double click opens.
    using TOpener = std::function<void(QWidget *parent, int idGroupe)>;
    static void setOpener(TOpener opener);
    static bool hasOpener();
    // Which groups still owe is the fee side's rule (one rule for the picker
    // and the payment screen); the application installs it. Without it the
    // picker shows an error rather than a list made by another rule.
    using TGroupesDus = std::function<QList<int>(const QString &login)>;
    static void setGroupesDus(TGroupesDus rule);

    explicit TFormListGroupeEleve(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void reload();
    void DBGridDblClick();

private:
    QLineEdit *m_recherche = nullptr;
    QTableWidget *m_grid = nullptr;
    QTimer *m_searchTimer = nullptr;
};
