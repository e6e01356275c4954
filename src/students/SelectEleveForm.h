/*
 * Declares the card-selection dialog: two check lists of students, available and selected, with
 * filters, move buttons and a generate button. The card type given at construction sets the title
 * and which options are shown. open() builds a self-deleting instance and runs it modally.
 */
#pragma once
#include "students/CarteEleve.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

// Choice of the students whose identity or access cards are printed.
class TSelectEleveForm : public QDialog {
    Q_OBJECT
public:
    TSelectEleveForm(carte::TTypeCarte type, QWidget *parent = nullptr);
    static void open(QWidget *parent, carte::TTypeCarte type);

    void refreshDisponibles();
    void BitBtnDownClick();
    void BitBtnUpClick();
    void BitBtnGenererClick();
    // Matricules of the selected list, in its order.
    QStringList selection() const;

private:
    void levelChanged();
    void updateCounts();
    static void moveTicked(QListWidget *from, QListWidget *to);

    carte::TTypeCarte m_type;
    QComboBox *m_niveau;
    QComboBox *m_classe;
    QLineEdit *m_matricule;
    QLineEdit *m_nom;
    QCheckBox *m_enRegle;
    QCheckBox *m_avecPhoto;
    QCheckBox *m_national;
    QRadioButton *m_standard;
    QRadioButton *m_primaire;
    QCheckBox *m_toutDisponibles;
    QCheckBox *m_toutSelection;
    // Each item holds the student's matricule in Qt::UserRole and his display line as text.
    QListWidget *m_disponibles;
    QListWidget *m_selection;
    QLabel *m_total;
    QLabel *m_nbSelection;
};
