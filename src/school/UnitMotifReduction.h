#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

class QLineEdit;
class QComboBox;
class QCheckBox;
class QDateEdit;
class QLabel;

// List of reduction reasons.
class TFormGestionMotifReduction : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormGestionMotifReduction(QWidget *parent = nullptr);
    // Edit buttons only in the active year; freed when closed.
    static void open(QWidget *parent) { openScreen<TFormGestionMotifReduction>(parent); }

protected:
    bool writeAllowed() const override;
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    QLineEdit *EditNom = nullptr;
};

// Creation (Id 0) or change of a reduction reason.
class TFormEditMotifReduction : public TEditDialogBase {
    Q_OBJECT
public:
    explicit TFormEditMotifReduction(QWidget *parent = nullptr);
    // Empty for a new reason, or filled from the stored one; the date limit
    // is usable only with "MOTIF_REDUCTION_DATE_LIMITE".
    void initialiser(int id);
    void majExplication();
    void majDate();

protected:
    void writeEntry() override;
    void clearForm() override;

private:
    int Id = 0;
    QString AncienMotif;
    QLineEdit *EditMotif = nullptr;
    QComboBox *ComboBoxType = nullptr;
    QLineEdit *EditValeur = nullptr;
    QLabel *LabelExplication = nullptr;
    QCheckBox *CheckBoxAucuneDateLimite = nullptr;
    QDateEdit *DateTimePickerDateLimite = nullptr;
    bool m_dateUtilisable = false;
};
