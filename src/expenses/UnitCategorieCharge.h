#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

class QCheckBox;
class QComboBox;
class TMoneyEdit;
class QLineEdit;
class QPushButton;

// Categories of charges with their ceiling, spending and consumption rate;
// an inline panel creates and modifies them.
class Tcategoriechrg : public TListScreenBase {
    Q_OBJECT
public:
    explicit Tcategoriechrg(QWidget *parent = nullptr);
    static void open(QWidget *parent) { openScreen<Tcategoriechrg>(parent); }

    QLineEdit *EditRecherche = nullptr;
    TEditPanel *PanelEdition = nullptr;
    QLineEdit *EditCategorie = nullptr;
    TMoneyEdit *SpinEditPlafond = nullptr;
    QPushButton *BitBtnExporter = nullptr;

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    void exporter();
    int m_id = 0;
    QString m_lib;
    bool m_ascendant = true;
};

// Quick creation of a category from the charge screen.
class Tenregcat : public TEditDialogBase {
    Q_OBJECT
public:
    explicit Tenregcat(QWidget *parent = nullptr);
    int nouvelleCategorie() const { return m_id; }

    QLineEdit *EditCategorie = nullptr;

protected:
    void writeEntry() override;
    void clearForm() override {}

private:
    int m_id = 0;
};

// Charges by category, regular or occasional; an inline panel creates and
// modifies them.
class TCharge : public TListScreenBase {
    Q_OBJECT
public:
    explicit TCharge(QWidget *parent = nullptr);
    static void open(QWidget *parent) { openScreen<TCharge>(parent); }
    // Reloads the category chooser (first entry chosen).
    void chargerCategories();

    QLineEdit *EditRecherche = nullptr;
    TEditPanel *PanelEdition = nullptr;
    QLineEdit *EditCharge = nullptr;
    QComboBox *ComboBoxCategorie = nullptr;
    QPushButton *BitBtnNouvelleCategorie = nullptr;
    QCheckBox *CheckBoxReguliere = nullptr;

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    void afficherLigne(int row);
    void choisirCategorie(int id);
    void nouvelleCategorie();
    int m_id = 0;
    bool m_ascendant = true;
    bool m_parCategorie = false;
};
