#pragma once
#include "students/AncienEleve.h"
#include "ui/ScreenHelpers.h"

#include <QDialog>
#include <QList>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableView;

// "Ajout d'anciens élèves": students of an earlier year, filtered, registered
// again in a class of the current year.
class TFormAjouterAncienEleve : public QDialog {
    Q_OBJECT
public:
    explicit TFormAjouterAncienEleve(QWidget *parent = nullptr);
    ~TFormAjouterAncienEleve() override;
    // Tells the user and opens nothing when there is no earlier year.
    static void open(QWidget *parent);

    void reload();
    const screenui::TGridRows &rows() const { return m_rows; }
    QList<int> selectedRows() const;
    // The earlier year in use, empty when none could be reached.
    QString anneeOuverte() const;

    void ComboBoxAnneeChange();
    void BitBtnEnregistrerClick();

private:
    void chargerFiltres();
    void ComboBoxSectionChange();
    void ComboBoxNiveauChange();
    void ComboBoxNouvelleSectionChange();
    void ComboBoxNouveauNiveauChange();

    std::unique_ptr<ancien::TConnexionAnterieure> m_connexion;
    screenui::TGridRows m_rows;
    bool m_chargement = false;
    QComboBox *m_annee = nullptr;
    QComboBox *m_section = nullptr;
    QComboBox *m_niveau = nullptr;
    QComboBox *m_classe = nullptr;
    QComboBox *m_par = nullptr;
    QLineEdit *m_recherche = nullptr;
    QComboBox *m_decision = nullptr;
    QComboBox *m_operateur = nullptr;
    QDoubleSpinBox *m_moyenne = nullptr;
    QTableView *m_grid = nullptr;
    QComboBox *m_nouvelleSection = nullptr;
    QComboBox *m_nouveauNiveau = nullptr;
    QComboBox *m_nouvelleClasse = nullptr;
    QCheckBox *m_enRegle = nullptr;
    QPushButton *m_enregistrer = nullptr;
};
