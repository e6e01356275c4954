#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// Entry of one expense: its number, its date and its lines (one charge and
// an amount each); the lines grid always ends with one empty row.
class Tenregdepense : public QDialog {
    Q_OBJECT
public:
    explicit Tenregdepense(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void ChargerCharges();
    void BitBtnAjouterClick();
    void BitBtnRetirerClick();
    void BitBtnEnregistrerClick();
    // Lines with a charge (the empty last row excluded).
    int nombreLignes() const;

    QLineEdit *EditNumero = nullptr;
    QDateEdit *DateEditDepense = nullptr;
    QComboBox *ComboBoxCategorie = nullptr;
    QCheckBox *CheckBoxRegulieres = nullptr;
    QListWidget *ListBoxCharges = nullptr;
    QPushButton *BitBtnAjouter = nullptr;
    QPushButton *BitBtnRetirer = nullptr;
    QTableWidget *StringGridLignes = nullptr;
    QPushButton *BitBtnEnregistrer = nullptr;
    QPushButton *BitBtnFermer = nullptr;

private:
    void viderGrille();
    void ajouterLigneVide();
    void formaterMontant(int row, int column);
    void proposerNumero();
    QString m_propose;
    bool m_formatage = false;
};
