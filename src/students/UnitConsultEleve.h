#pragma once
#include "students/ConsultEleve.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;

// The consultation of the year's students: filters, grid, figures, and the
// entry point to registration, modification, detail, suspension and deletion.
class TConsultElv : public QDialog {
    Q_OBJECT
public:
    explicit TConsultElv(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    // Reloads grid and figures now (a pending reload of the text fields is dropped).
    void reload();
    // Statements run so far (one list and one figures statement per reload).
    int loads() const { return m_loads; }
    const consultelv::TFiltre &filtre() const { return m_filtre; }

    void BitBtnNouveauClick();
    void BitBtnModifierClick();
    void BitBtnDetailsClick();
    void BitBtnSupprimerClick();
    void BitBtnSuspendreClick();

    static constexpr int SearchDelayMs = 300;

private:
    void ComboBoxNiveauChange();
    void titleClick(int column);
    void updateButtons();
    QString selectedMatricule() const;
    bool writeAllowed(const QString &droit) const;

    consultelv::TFiltre m_filtre;
    bool m_triChoisi = false;
    QComboBox *m_niveau = nullptr;
    QComboBox *m_classe = nullptr;
    QComboBox *m_etat = nullptr;
    QLineEdit *m_matricule = nullptr;
    QLineEdit *m_nom = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_effectif = nullptr;
    QLabel *m_enRegle = nullptr;
    QPushButton *m_nouveau = nullptr;
    QPushButton *m_modifier = nullptr;
    QPushButton *m_details = nullptr;
    QPushButton *m_supprimer = nullptr;
    QPushButton *m_suspendre = nullptr;
    QMenu *m_menu = nullptr;
    QTimer *m_searchTimer = nullptr;
    int m_loads = 0;
};
