#pragma once
#include <QDialog>
#include <QString>

class QTableWidget;
class QPushButton;
class QLineEdit;
class QComboBox;
class QGroupBox;

// Writing rules of classes, without widgets: refusals throw TRefusal and
// write nothing; database failures pass on as TAppException after rollback.
namespace classeops {
struct Saisie {
    QString code;
    QString libelle;
    QString codeNiveau;  // empty: none chosen
    int idLangue = 0;    // 0: none chosen
    int numSerie = 0;    // 0: no series
};
// True when another class has this code or label (duplicate test).
bool ExisteDoublon(const QString &code, const QString &libelle);
void Creer(const Saisie &s);
// The level may change only while no student is placed in the class.
void Modifier(const Saisie &s);
// Refused (warning) while a student, excluded or not, is placed in the class.
void VerifierSuppression(const QString &code);
// Deletes the class and the rows keyed by its code.
void Supprimer(const QString &code);
} // namespace classeops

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
    QString Trich;
    QString Trisens = QStringLiteral("ASC");

    // Grid columns.
    enum Col { ColCode, ColLib, ColNiveau, ColLangue, ColTitulaire, ColSerie, ColExamen, ColSalle, ColNiv, ColCount };

private:
    void ouvrirPanel(bool open);
    void choisirParTexte(QComboBox *box, const QString &text);
    void choisirNiveau(const QString &code);
    bool m_editAllowed = true;
    QString m_code, m_libelle, m_niveau, m_serie;
};
