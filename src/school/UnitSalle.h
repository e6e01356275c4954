#pragma once
#include <QDialog>

class QTableWidget;
class QPushButton;
class QLineEdit;
class QGroupBox;

// Classrooms: grid with search and an edit panel.
class TFormSalle : public QDialog {
    Q_OBJECT
public:
    explicit TFormSalle(QWidget *parent = nullptr);
    // Edit buttons only with write permission.
    static void open(QWidget *parent);
    void applySessionPresets();

    void Rafraichir();
    void BitBtnNouveauClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();
    void BitBtnValiderClick();
    void BitBtnAnnulerClick();
    void BitBtnFermerPanelClick();

    QLineEdit *EditRecherche = nullptr;
    QTableWidget *DBGridSalle = nullptr;
    QPushButton *BitBtnNouveau = nullptr;
    QPushButton *BitBtnModifier = nullptr;
    QPushButton *BitBtnSupprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
    QGroupBox *PanelEdition = nullptr;
    QLineEdit *EditNom = nullptr;
    QLineEdit *EditCapacite = nullptr;
    QPushButton *BitBtnValider = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;
    QPushButton *BitBtnFermerPanel = nullptr;

private:
    void ouvrirPanel(bool open);
    bool m_editAllowed = true;
    int m_id = 0; // room being modified, 0 creating
};
