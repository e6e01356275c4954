#pragma once
#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

// Choice of a period and an organisation for the expense statements.
class Tidepense : public QDialog {
    Q_OBJECT
public:
    explicit Tidepense(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void BitBtnImprimerClick();
    void BitBtnExporterClick();

    QDateEdit *DateEditDu = nullptr;
    QDateEdit *DateEditAu = nullptr;
    QComboBox *ComboBoxOrganisation = nullptr;
    QPushButton *BitBtnImprimer = nullptr;
    QPushButton *BitBtnExporter = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

// Menu "Imprimer" > "Charges": confirmation, then the list in preview.
void imprimerListeCharges();
