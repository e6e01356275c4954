#pragma once
#include "ui/ScreenHelpers.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

// "Suppression groupée des élèves": the students of one class, narrowed by a
// search and optionally to those who paid nothing, deleted by selection.
class TFormSupprimerListeEleves : public QDialog {
    Q_OBJECT
public:
    explicit TFormSupprimerListeEleves(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void reload();
    const screenui::TGridRows &rows() const { return m_rows; }
    QList<int> selectedRows() const;
    void BitBtnSupprimerClick();

private:
    void ComboBoxSectionChange();
    void ComboBoxNiveauChange();

    screenui::TGridRows m_rows;
    QComboBox *m_section = nullptr;
    QComboBox *m_niveau = nullptr;
    QComboBox *m_classe = nullptr;
    QComboBox *m_par = nullptr;
    QLineEdit *m_recherche = nullptr;
    QCheckBox *m_sansVersement = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_supprimer = nullptr;
};
