#pragma once
#include <QDialog>

class QTableWidget;
class QPushButton;
class QLineEdit;
class QComboBox;
class QGroupBox;
class TReportDocument;

// Banks and cash desks: status filter, grid and an edit panel.
class TFBanque : public QDialog {
    Q_OBJECT
public:
    explicit TFBanque(QWidget *parent = nullptr);
    // Edit buttons only with write permission; creates the local cash desk
    // when no bank is active.
    static void open(QWidget *parent);
    void applySessionPresets();
    // The opening step: the local cash desk when the year has no active bank.
    void CreerCaisseLocale();

    void Rafraichir();
    void BitBtnNouveauClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();
    void BitBtnValiderClick();
    void BitBtnAnnulerClick();
    void BitBtnFermerPanelClick();

    QComboBox *ComboBoxStatut = nullptr;
    QTableWidget *DBGridBanque = nullptr;
    QPushButton *BitBtnNouveau = nullptr;
    QPushButton *BitBtnModifier = nullptr;
    QPushButton *BitBtnSupprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
    QGroupBox *PanelEdition = nullptr;
    QLineEdit *EditNom = nullptr;
    QLineEdit *EditNumeroCompte = nullptr;
    QPushButton *BitBtnValider = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;
    QPushButton *BitBtnFermerPanel = nullptr;

private:
    void ouvrirPanel(bool open);
    bool m_editAllowed = true;
    int m_id = 0; // bank being modified, 0 creating
    QString m_nom;
};

// The printed list of active banks of a year.
TReportDocument buildListeBanques(const QString &annee);
// Main-menu command "Liste des banques": confirmation, then preview.
void imprimerListeBanques();
