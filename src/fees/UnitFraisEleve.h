#pragma once
// Fees of one student (give / take a fee of his level), his reduction screen,
// and the reduction controls the payment screens embed.
#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TMoneyEdit;

// Fee, limit ("Montant"), reason and amount of one reduction. load() fills
// the fees the student holds (optionally only those the user may collect)
// and the reasons still applicable; appliquer() checks the amount and lays
// the reduction in one transaction, showing the per-instalment texts in one
// message.
class TReductionControls : public QWidget {
    Q_OBJECT
public:
    explicit TReductionControls(QWidget *parent = nullptr);
    void load(const QString &matricule, const QString &loginFilter = {});
    bool hasMotifs() const;
    // True when the reduction was laid.
    bool appliquer();
    QComboBox *comboFrais() const { return ComboBoxFrais; }
    QComboBox *comboMotif() const { return ComboBoxMotif; }
    TMoneyEdit *editReduction() const { return EditReduction; }
    double plafond() const { return m_plafond; }

signals:
    void applied();

private:
    void fraisChange();
    void motifChange();
    QString m_matricule;
    double m_plafond = 0;
    QComboBox *ComboBoxFrais = nullptr;
    QComboBox *ComboBoxMotif = nullptr;
    TMoneyEdit *EditReduction = nullptr;
    QLabel *LabelMontant = nullptr;
};

class TFormReduireFais : public QDialog {
    Q_OBJECT
public:
    TFormReduireFais(const QString &matricule, QWidget *parent = nullptr);
    // Entry checks (reasons exist, payments allowed by the parameter), then modal.
    static void open(QWidget *parent, const QString &matricule);
    TReductionControls *controls() const { return m_controls; }

private:
    TReductionControls *m_controls = nullptr;
};

class TFormParametrageFraisParEleve : public QDialog {
    Q_OBJECT
public:
    // beforePayment: opened before the payment screen (other title suffix).
    TFormParametrageFraisParEleve(const QString &matricule, bool beforePayment, QWidget *parent = nullptr);
    // From the menu: refuses with a message when no fee can be changed;
    // before a payment: silently skipped then.
    static void open(QWidget *parent, const QString &matricule, bool beforePayment = false);
    void reload();

private:
    void BitBtnAjouterClick();
    void BitBtnRetirerClick();
    QString m_matricule;
    QListWidget *ListBoxFraisNiveau = nullptr;
    QListWidget *ListBoxFraisEleve = nullptr;
};
