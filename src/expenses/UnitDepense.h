#pragma once
#include "ui/ListScreenBase.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TMoneyEdit;

// Expense lines with their filters: record new expenses, change a line's
// amount, cancel a line, print its discharge slip.
class Tdepense : public TListScreenBase {
    Q_OBJECT
public:
    explicit Tdepense(QWidget *parent = nullptr);
    static void open(QWidget *parent) { openScreen<Tdepense>(parent); }

    void imprimerFiche();

    QLineEdit *EditCharge = nullptr;
    QCheckBox *CheckBoxPeriode = nullptr;
    QDateEdit *DateEditDu = nullptr;
    QDateEdit *DateEditAu = nullptr;
    QCheckBox *CheckBoxCategorie = nullptr;
    QComboBox *ComboBoxCategorie = nullptr;
    QPushButton *BitBtnImprimerFiche = nullptr;

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    QString m_tri = QStringLiteral("mtant");
    bool m_ascendant = true;
};

// The new amount of one expense line.
class Tenregseps : public QDialog {
    Q_OBJECT
public:
    Tenregseps(int idLigne, double montant, QWidget *parent = nullptr);
    void BitBtnValiderClick();

    TMoneyEdit *EditMontant = nullptr;
    QPushButton *BitBtnValider = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;

private:
    int m_idLigne;
};

// The discharge slip of one expense line, in preview.
class TFormFicheDechargeDepense {
public:
    static void previsualiser(int idLigne);
};
