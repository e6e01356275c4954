#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The statement of entries and outgoings: a period, optionally one user.
class TFormParamImpressionBIlanEntreesSorties : public QDialog {
    Q_OBJECT
public:
    explicit TFormParamImpressionBIlanEntreesSorties(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    // Fills the title box for the chosen user and period: always with
    // `remplacer` (opening, change of user), otherwise only while the box
    // still holds the title proposed last (a typed title stays).
    void proposerTitre(bool remplacer);
    void BitBtnValiderClick();

    QDateEdit *DateEditDu = nullptr;
    QDateEdit *DateEditAu = nullptr;
    QComboBox *ComboBoxUtilisateur = nullptr;
    QCheckBox *CheckBoxIgnorerExclus = nullptr;
    QLineEdit *EditTitre = nullptr;
    QPushButton *BitBtnValider = nullptr;
    QPushButton *BitBtnFermer = nullptr;

private:
    QString m_titrePropose;
};
