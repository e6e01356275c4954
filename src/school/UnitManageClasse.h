/*
 * Declares the class management dialog. Its widgets, handlers and state are public, except the
 * panel helpers, the edit-right flag and the Modify snapshot. Bouton, Trich and Trisens are shared
 * by the handlers: Bouton picks create or modify for Valider and Annuler, while Trich and Trisens
 * carry the sort sent with each search.
 */
#pragma once
#include <QDialog>
#include <QString>

class QTableWidget;
class QPushButton;
class QLineEdit;
class QComboBox;
class QGroupBox;


// Class management: search, grid, edit panel and import.
class TFormManageClasse : public QDialog {
    Q_OBJECT
public:
    explicit TFormManageClasse(QWidget *parent = nullptr);
    ~TFormManageClasse() override;
    // Write buttons (and the import) need write permission on the year and
    // "GESTION_CLASSES"; search "Libellé" empty, default order.
    static void open(QWidget *parent);
    void applySessionPresets();

    void Rafraichir();
    void ChargerNiveaux();
    void NiveauChange();
    void CritereChange();
    void TitreColonneClick(int column);
    void BitBtnNouvelleClick();
    void BitBtnModifierClick();
    void BitBtnSupprimerClick();
    void BitBtnImporterClick();
    void BitBtnNouveauNiveauClick();
    void BitBtnValiderClick();
    void BitBtnAnnulerClick();
    void BitBtnFermerPanelClick();

    QComboBox *ComboBoxCritere = nullptr;
    QLineEdit *EditRecherche = nullptr;
    QComboBox *ComboBoxRechercheNiveau = nullptr;
    QTableWidget *DBGridClasse = nullptr;
    QPushButton *BitBtnNouvelle = nullptr;
    QPushButton *BitBtnModifier = nullptr;
    QPushButton *BitBtnSupprimer = nullptr;
    QPushButton *BitBtnImporter = nullptr;
    QPushButton *BitBtnFermer = nullptr;
    QGroupBox *PanelEdition = nullptr;
    QLineEdit *EditCode = nullptr;
    QLineEdit *EditLibelle = nullptr;
    QComboBox *ComboBoxNiveau = nullptr;
    QPushButton *BitBtnNouveauNiveau = nullptr;
    QLineEdit *EditExamen = nullptr;
    QComboBox *ComboBoxSerie = nullptr;
    QComboBox *ComboBoxLangue = nullptr;
    QPushButton *BitBtnValider = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;
    QPushButton *BitBtnFermerPanel = nullptr;

    int Bouton = 0; // 0 creating, 1 modifying
    // Sort field set by title clicks; it stays empty until the first click.
    QString Trich;
    // Sort direction, compared case-insensitively with "asc" when flipped.
    QString Trisens = QStringLiteral("ASC");

    // Grid columns.
    enum Col { ColCode, ColLib, ColNiveau, ColLangue, ColTitulaire, ColSerie, ColExamen, ColSalle, ColNiv, ColCount };

private:
    void ouvrirPanel(bool open);
    void choisirParTexte(QComboBox *box, const QString &text);
    void choisirNiveau(const QString &code);
    // Computed by applySessionPresets; gates the four list buttons.
    bool m_editAllowed = true;
    // Values of the class opened by Modify, which Annuler restores.
    QString m_code, m_libelle, m_niveau, m_serie;
};
