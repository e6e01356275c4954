#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class TMoneyEdit;
class QLineEdit;

// Categories of other incomes.
class TFormGestionOtherIncomesCategory : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormGestionOtherIncomesCategory(QWidget *parent = nullptr);
    static void open(QWidget *parent) { openScreen<TFormGestionOtherIncomesCategory>(parent); }

    QLineEdit *EditRecherche = nullptr;

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    void suivreSelection();
};

// Creation or change of one income category.
class TFormEditOtherIncomesCategory : public TEditDialogBase {
    Q_OBJECT
public:
    explicit TFormEditOtherIncomesCategory(int id, QWidget *parent = nullptr);

    QLineEdit *EditLibelle = nullptr;
    QLineEdit *EditDescription = nullptr;

protected:
    void writeEntry() override;
    void clearForm() override {}

private:
    int m_id;
};

// Other incomes with their filters.
class TFormListeOtherIncomes : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormListeOtherIncomes(QWidget *parent = nullptr);
    static void open(QWidget *parent) { openScreen<TFormListeOtherIncomes>(parent); }
    // Each write button is shown to the holders of its own right.
    void applySessionPresets() override;

    QComboBox *ComboBoxCategorie = nullptr;
    QLineEdit *EditCommentaire = nullptr;
    QCheckBox *CheckBoxPeriode = nullptr;
    QDateEdit *DateEditDu = nullptr;
    QDateEdit *DateEditAu = nullptr;

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    void suivreSelection();
    QString m_tri;
    bool m_ascendant = false;
};

// Entry of a new income, or change of the comment of a recorded one.
class TFormEditOtherIncomes : public TEditDialogBase {
    Q_OBJECT
public:
    explicit TFormEditOtherIncomes(int id, QWidget *parent = nullptr);

    QComboBox *ComboBoxCategorie = nullptr;
    QDateEdit *DateEditDate = nullptr;
    TMoneyEdit *EditMontant = nullptr;
    QLineEdit *EditCommentaire = nullptr;

protected:
    void writeEntry() override;
    void clearForm() override {}

private:
    int m_id;
};
