/*
 * Declares the financial statement dialog, whose widgets are public members created by the
 * constructor; open shows a modal instance that deletes itself when closed, and
 * BitBtnImprimerClick builds and previews the report.
 */
#pragma once
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QPushButton;

// The periodic financial statement: a period, the categories of charges and
// the fees concerned.
class TFormBilanFinancier : public QDialog {
    Q_OBJECT
public:
    explicit TFormBilanFinancier(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void BitBtnImprimerClick();

    QGroupBox *GroupBoxPeriode = nullptr;
    QDateEdit *DateEditDu = nullptr;
    QDateEdit *DateEditAu = nullptr;
    QGroupBox *GroupBoxCategories = nullptr;
    // Its items are checkable and carry the category id in Qt::UserRole.
    QListWidget *CheckListBoxCategories = nullptr;
    QCheckBox *CheckBoxToutesCategories = nullptr;
    QGroupBox *GroupBoxFrais = nullptr;
    QListWidget *CheckListBoxFrais = nullptr;
    QCheckBox *CheckBoxTousFrais = nullptr;
    QCheckBox *CheckBoxIgnorerExclus = nullptr;
    QPushButton *BitBtnImprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};
