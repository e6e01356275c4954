#pragma once
#include <QDialog>
#include <functional>

class QTableWidget;
class QPushButton;
class QLineEdit;
class QComboBox;
class QGroupBox;
class TCNiveau;

// Level management: grid, search, and an edit panel for creation/change.
class TFormManageNiveau : public QDialog {
    Q_OBJECT
public:
    explicit TFormManageNiveau(QWidget *parent = nullptr);
    ~TFormManageNiveau() override;
    // Presets of the main-window command: edit buttons need write permission
    // and "GESTION_NIVEAUX"; sort by name ascending; search cleared.
    static void open(QWidget *parent);
    void applySessionPresets();

    void Rafraichirtab();
    void AfficherNiveauPrecedent();
    void BitBtnNouveauClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();
    void BitBtnValiderClick();
    void BitBtnAnnulerClick();
    void BitBtnFermerPanelClick();
    void TitreColonneClick(int column);

    QTableWidget *DBGridNiveau = nullptr;
    QLineEdit *EditRechercheCode = nullptr;
    QLineEdit *EditRechercheLibelle = nullptr;
    QPushButton *BitBtnNouveau = nullptr;
    QPushButton *BitBtnModifier = nullptr;
    QPushButton *BitBtnSupprimer = nullptr;
    QPushButton *BitBtnFermer = nullptr;
    QGroupBox *PanelEdition = nullptr;
    QLineEdit *EditCode = nullptr;
    QLineEdit *EditLibelle = nullptr;
    QLineEdit *EditNiveauPrecedent = nullptr;
    QComboBox *ComboBoxSection = nullptr;
    QPushButton *BitBtnValider = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;
    QPushButton *BitBtnFermerPanel = nullptr;

    int Bouton = 0;        // 0 creating, 1 modifying
    QString Code;          // level being modified
    QString name;
    int ordreCourant = 0;  // rank a new level gets
    QString Trich = QStringLiteral("nom");
    QString Trisens = QStringLiteral("ASC");

private:
    void ouvrirPanel(bool open);
    int sectionChoisie() const;
    bool m_editAllowed = true;
    int m_ordreModifie = 0;
    int m_sectionModifiee = 0;
};

// Quick level creation from the class screen.
class TFormCreateNewNiveau : public QDialog {
    Q_OBJECT
public:
    explicit TFormCreateNewNiveau(QWidget *parent = nullptr);
    ~TFormCreateNewNiveau() override;
    // Runs the dialog; onCree receives each level created.
    static void open(QWidget *parent, std::function<void(const TCNiveau &)> onCree);

    void AfficherNiveauPrecedent();
    void BitBtnValiderClick();

    QLineEdit *EditCode = nullptr;
    QLineEdit *EditLibelle = nullptr;
    QLineEdit *EditNiveauPrecedent = nullptr;
    QComboBox *ComboBoxSection = nullptr;
    QPushButton *BitBtnValider = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;
    int OrdreCourant = 0;
    std::function<void(const TCNiveau &)> OnNiveauCree;
};
