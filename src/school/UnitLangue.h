#pragma once
#include <QDialog>

class QTableWidget;
class QPushButton;
class QLineEdit;

// List of teaching languages.
class TFormLangue : public QDialog {
    Q_OBJECT
public:
    explicit TFormLangue(QWidget *parent = nullptr);
    // Creates the screen with the session's presets (edit buttons only in the
    // active year) and runs it; it is freed when closed.
    static void open(QWidget *parent);
    void applySessionPresets();

    void Rafraichir();
    void BitBtnNouveauClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();

    QTableWidget *DBGridLangue = nullptr;
    QPushButton *BitBtnNouveau = nullptr;
    QPushButton *BitBtnModifier = nullptr;
    QPushButton *BitBtnSupprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

// Creation or change of one language.
class TFrmDlgLangue : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDlgLangue(bool edit, QWidget *parent = nullptr);
    bool Edit() const { return m_edit; }
    void BitBtnEnregistrerClick();

    QLineEdit *EditCode = nullptr;
    QLineEdit *EditLibelle = nullptr;
    QPushButton *BitBtnEnregistrer = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;

signals:
    void saved();

private:
    bool m_edit;
};
