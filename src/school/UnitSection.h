#pragma once
#include <QDialog>

class QTableWidget;
class QPushButton;
class QLineEdit;
class QComboBox;

// List of sections.
class TFormSection : public QDialog {
    Q_OBJECT
public:
    explicit TFormSection(QWidget *parent = nullptr);
    static void open(QWidget *parent);
    void applySessionPresets();

    void Rafraichir();
    void BitBtnNouveauClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();

    QTableWidget *DBGridSection = nullptr;
    QPushButton *BitBtnNouveau = nullptr;
    QPushButton *BitBtnModifier = nullptr;
    QPushButton *BitBtnSupprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

// Creation or change of one section.
class TFrmDlgSection : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDlgSection(bool edit, QWidget *parent = nullptr);
    ~TFrmDlgSection() override;
    bool Edit() const { return m_edit; }
    void BitBtnEnregistrerClick();

    QLineEdit *EditCode = nullptr;
    QLineEdit *EditLibelle = nullptr;
    QComboBox *ComboBoxLangue = nullptr;
    QPushButton *BitBtnEnregistrer = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;

signals:
    void saved();

private:
    bool m_edit;
};
