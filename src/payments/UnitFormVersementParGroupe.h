#pragma once
// Taking one payment for a whole group of students, spread over them.
#include "payments/SituationVersement.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TGroupBoxBanque;
class TMoneyEdit;

class TFormVersementParGroupe : public QDialog {
    Q_OBJECT
public:
    TFormVersementParGroupe(const TSituationGroupe &situation, QWidget *parent = nullptr);
    // Refuses (no screen) a group without active student.
    static void open(QWidget *parent, int idGroupe);

    const TSituationGroupe &situation() const { return m_s; }
    void BitBtnValiderClick();

private:
    void imprimerBilan();

    TSituationGroupe m_s;
    bool m_enregistre = false; // the group's payment is recorded: it only closes now
    QLineEdit *EditGroupe = nullptr;
    QLineEdit *EditAVerser = nullptr;
    QLineEdit *EditMontantReduction = nullptr;
    QLineEdit *EditDejaVerse = nullptr;
    QLineEdit *EditResteAVerser = nullptr;
    TMoneyEdit *EditMontantVersement = nullptr;
    QRadioButton *RadioButtonSolder = nullptr;
    QRadioButton *RadioButtonProportionnel = nullptr;
    QCheckBox *CheckBoxBilan = nullptr;
    QCheckBox *CheckBoxRecuIndividuel = nullptr;
    QCheckBox *CheckBoxApercu = nullptr;
    TGroupBoxBanque *GroupBoxBanque = nullptr;
    QPushButton *BitBtnValider = nullptr;
};
