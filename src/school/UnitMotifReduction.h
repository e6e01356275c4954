#pragma once
#include <QDialog>

class QTableWidget;
class QPushButton;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QDateEdit;
class QLabel;

// List of reduction reasons.
class TFormGestionMotifReduction : public QDialog {
    Q_OBJECT
public:
    explicit TFormGestionMotifReduction(QWidget *parent = nullptr);
    // Edit buttons only in the active year.
    static void open(QWidget *parent);
    void applySessionPresets();

    void Rafraichir();
    void BitBtnNouveauClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();

    QLineEdit *EditNom = nullptr;
    QTableWidget *DBGridMotif = nullptr;
    QPushButton *BitBtnNouveau = nullptr;
    QPushButton *BitBtnModifier = nullptr;
    QPushButton *BitBtnSupprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

// Creation (Id 0) or change of a reduction reason.
class TFormEditMotifReduction : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditMotifReduction(QWidget *parent = nullptr);
    // Empty for a new reason, or filled from the stored one; the date limit
    // is usable only with "MOTIF_REDUCTION_DATE_LIMITE".
    void initialiser(int id);
    void BitBtnEnregistrerClick();
    void majExplication();
    void majDate();

    int Id = 0;
    QString AncienMotif;
    QLineEdit *EditMotif = nullptr;
    QComboBox *ComboBoxType = nullptr;
    QLineEdit *EditValeur = nullptr;
    QLabel *LabelExplication = nullptr;
    QCheckBox *CheckBoxAucuneDateLimite = nullptr;
    QDateEdit *DateTimePickerDateLimite = nullptr;
    QPushButton *BitBtnEnregistrer = nullptr;
    QPushButton *BitBtnFermer = nullptr;

signals:
    void saved();

private:
    bool m_dateUtilisable = false;
};
