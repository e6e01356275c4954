#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Correction of the bank and bank reference of one receipt.
class TFormModifReferenceBanque : public QDialog {
    Q_OBJECT
public:
    // Loads the receipt and the banks; a failure is shown and leaves the
    // dialog without receipt (loaded() false).
    explicit TFormModifReferenceBanque(const QString &numeroRecu, QWidget *parent = nullptr);
    bool loaded() const { return m_loaded; }

    void BitBtnEnregistrerClick();

    QLabel *LabelMatricule = nullptr;
    QLabel *LabelNoms = nullptr;
    QLabel *LabelClasse = nullptr;
    QLabel *LabelNumeroRecu = nullptr;
    QLineEdit *EditReference = nullptr;
    QComboBox *ComboBoxBanque = nullptr;
    QPushButton *BitBtnEnregistrer = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;

private:
    QString m_numero;
    bool m_loaded = false;
};
