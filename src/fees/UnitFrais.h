/*
 * Declares the fee-structure screens: two list screens built on TListScreenBase that supply the
 * new, modify and delete actions the base class calls, and dialogs that collect or edit a single
 * fee, instalment or category. The new-fee dialog keeps its instalments in its own amount-and-date
 * list beside a table widget. The instalment dialog is built from a number, a remaining amount and
 * a minimum date.
 */
#pragma once
// Screens of the fee structure: fee list with instalments, new fee with its
// instalments, fee modification, fee categories.
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;
class TMoneyEdit;

class TFormConsultFrais : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormConsultFrais(QWidget *parent = nullptr);
    static void open(QWidget *parent) { openScreen<TFormConsultFrais>(parent); }
    // Exposes the instalment grid so code outside the class can reach it.
    QTableWidget *gridTranches() const { return DBGridTranches; }

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    void refreshTranches();
    QLineEdit *EditRecherche = nullptr;
    QComboBox *ComboBoxCategorie = nullptr;
    QTableWidget *DBGridTranches = nullptr;
};

// One instalment of the fee being created.
class TFormInsereTranche : public QDialog {
    Q_OBJECT
public:
    TFormInsereTranche(int numero, double reste, const QDate &minimum, QWidget *parent = nullptr);
    // Returns the stored amount, not the edit field's text; it stays 0 until m_montant is
    // assigned.
    double montant() const { return m_montant; }
    QDate dateLimite() const;
    QString montantTexte() const;

private:
    void BitBtnAjouterClick();
    TMoneyEdit *EditMontant = nullptr;
    QDateEdit *DateTimePickerDelais = nullptr;
    double m_reste = 0;
    double m_montant = 0;
    QDate m_minimum;
};

class TFormFraisScolarite : public QDialog {
    Q_OBJECT
public:
    explicit TFormFraisScolarite(QWidget *parent = nullptr);
    static void open(QWidget *parent);

private:
    void CheckBoxPlusieursTranchesClick();
    void BitBtnAjouterClick();
    void BitBtnRetirerClick();
    void afficherTranches();
    void BitBtnEnregistrerClick();
    void viderChamps();
    double sommeTranches() const;

    QLineEdit *EditLibelle = nullptr;
    TMoneyEdit *EditMontant = nullptr;
    QLineEdit *EditPriorite = nullptr;
    QDateEdit *DateTimePickerDelais = nullptr;
    QComboBox *ComboBoxCategorie = nullptr;
    QCheckBox *CheckBoxPlusieursTranches = nullptr;
    QTableWidget *StringGridTranches = nullptr;
    // Instalments entered so far as (amount, deadline) pairs, held apart from the table widget;
    // sommeTranches is const, so summing never alters this list.
    QList<QPair<double, QDate>> m_tranches;
};

class TModifLibelleFrais : public TEditDialogBase {
    Q_OBJECT
public:
    TModifLibelleFrais(int idFrais, QWidget *parent = nullptr);

protected:
    void writeEntry() override;
    // Does nothing, so the fields keep their values whenever clearForm is invoked.
    void clearForm() override {}

private:
    // Defaults to 0 until assigned.
    int m_id = 0;
    QLineEdit *EditLibelle = nullptr;
    QLineEdit *EditPriorite = nullptr;
    TMoneyEdit *EditMontant = nullptr;
    QComboBox *ComboBoxCategorie = nullptr;
};

class TFormGestionFeesCategory : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormGestionFeesCategory(QWidget *parent = nullptr);
    static void open(QWidget *parent) { openScreen<TFormGestionFeesCategory>(parent); }

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    QLineEdit *EditRecherche = nullptr;
};

class TFormEditFeesCategory : public TEditDialogBase {
    Q_OBJECT
public:
    TFormEditFeesCategory(int id, const QString &label, QWidget *parent = nullptr);

protected:
    void writeEntry() override;
    void clearForm() override;

private:
    // Defaults to 0 until assigned.
    int m_id = 0;
    QLineEdit *EditLibelle = nullptr;
};
