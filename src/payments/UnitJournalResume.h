/*
 * Declares the summarized journal dialog, whose widgets are public; chargerFrais refills the fees
 * from the ticked sections and BitBtnImprimerClick validates the choices and previews the report.
 */
#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

// The summarized journal: what each class of the ticked sections paid on the
// ticked fees over a period.
class TJournalResumeVersementsForm : public QDialog {
    Q_OBJECT
public:
    explicit TJournalResumeVersementsForm(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    // Called at construction and on each section change; previous fee ticks are lost.
    void chargerFrais();
    void BitBtnImprimerClick();

    QComboBox *ComboBoxUtilisateur = nullptr;
    QDateEdit *DateEditDu = nullptr;
    QDateEdit *DateEditAu = nullptr;
    QComboBox *ComboBoxAnnules = nullptr;
    QCheckBox *CheckBoxIgnorerExclus = nullptr;
    QCheckBox *CheckBoxPositifs = nullptr;
    QListWidget *CheckListBoxSections = nullptr;
    QCheckBox *CheckBoxToutSelectionnerSections = nullptr;
    QListWidget *CheckListBoxFrais = nullptr;
    QCheckBox *CheckBoxToutSelectionnerFrais = nullptr;
    QLineEdit *EditTitre = nullptr;
    QPushButton *BitBtnImprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};
