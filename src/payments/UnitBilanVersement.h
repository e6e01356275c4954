#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// "Tout", "Par classe" or "Par niveau" with the class or level chooser, shared
// by the detailed statements of payments and of reductions.
class TCritereImpression : public QWidget {
    Q_OBJECT
public:
    explicit TCritereImpression(QWidget *parent);
    enum class Critere { Tout, ParClasse, ParNiveau };
    Critere critere() const;
    void setCritere(Critere c);
    // Code and label of the chosen class or level ("" when none or not used).
    QString codeClasse() const;
    QString libelleClasse() const;
    QString codeNiveau() const;     // of the chosen level, or of the chosen class's level
    QString nomNiveau() const;
    bool classeChoisie() const;
    bool niveauChoisi() const;

    QGroupBox *GroupBoxCritere = nullptr;
    QRadioButton *RadioButtonTout = nullptr;
    QRadioButton *RadioButtonParClasse = nullptr;
    QRadioButton *RadioButtonParNiveau = nullptr;
    QLabel *LabelClasse = nullptr;
    QComboBox *ComboBoxClasse = nullptr;
    QLabel *LabelNiveau = nullptr;
    QComboBox *ComboBoxNiveau = nullptr;

signals:
    void changed();

private:
    void montrer();
};

// Detailed statement of payments: criteria, fees, filters, print or export.
class TFormBilanVersement : public QDialog {
    Q_OBJECT
public:
    explicit TFormBilanVersement(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void chargerFrais();
    void BitBtnImprimerClick();

    TCritereImpression *Critere = nullptr;
    QListWidget *CheckListBoxFrais = nullptr;
    QCheckBox *CheckBoxToutSelectionner = nullptr;
    QCheckBox *CheckBoxInsolvables = nullptr;
    QCheckBox *CheckBoxEnRegle = nullptr;
    QCheckBox *CheckBoxDoiventVerser = nullptr;
    QCheckBox *CheckBoxReduits = nullptr;
    QCheckBox *CheckBoxIgnorerExclus = nullptr;
    QCheckBox *CheckBoxMasquer = nullptr;
    QCheckBox *CheckBoxSaisirTitre = nullptr;
    QLineEdit *EditTitre = nullptr;
    QCheckBox *CheckBoxExporter = nullptr;
    QCheckBox *CheckBoxApercu = nullptr;
    QPushButton *BitBtnImprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

// Summary statement: one line per class of the ticked sections.
class TFormBilanVersementResume : public QDialog {
    Q_OBJECT
public:
    explicit TFormBilanVersementResume(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void chargerFrais();
    void BitBtnImprimerClick();

    QListWidget *CheckListBoxSections = nullptr;
    QCheckBox *CheckBoxToutSelectionnerSections = nullptr;
    QListWidget *CheckListBoxFrais = nullptr;
    QCheckBox *CheckBoxToutSelectionnerFrais = nullptr;
    QCheckBox *CheckBoxIgnorerExclus = nullptr;
    QPushButton *BitBtnImprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

// Statement of the reductions granted.
class TFormBilanReduction : public QDialog {
    Q_OBJECT
public:
    explicit TFormBilanReduction(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void BitBtnImprimerClick();

    QGroupBox *GroupBoxForme = nullptr;
    QRadioButton *RadioButtonDetaille = nullptr;
    QRadioButton *RadioButtonResume = nullptr;
    TCritereImpression *Critere = nullptr;
    QCheckBox *CheckBoxIgnorerExclus = nullptr;
    QCheckBox *CheckBoxApercu = nullptr;
    QPushButton *BitBtnImprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};
