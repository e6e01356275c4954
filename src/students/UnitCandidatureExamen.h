#pragma once
#include "students/EleveExamen.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// Entry of exam candidacies: the students of a level with their candidacy
// for the chosen exam and series, or none yet.
class TParamCandidatExamenForm : public QDialog {
    Q_OBJECT
public:
    explicit TParamCandidatExamenForm(QWidget *parent = nullptr);
    // Shows why the screen cannot open (no exam, no series) or runs it.
    static void open(QWidget *parent);
    // Empty when the screen may open.
    const QString &refus() const { return m_refus; }

    void refresh();
    const TListeCandidats &lignes() const { return m_lignes; }
    void BitBtnEditerClick();
    void BitBtnRetirerClick();

private:
    void ComboBoxExamenChange();
    void ComboBoxSectionChange();
    void ComboBoxNiveauChange();
    // The candidacy of the selected line, or nullptr.
    TCEleveExamen *selection() const;

    QString m_refus;
    TListeCandidats m_lignes;
    QComboBox *m_examen = nullptr;
    QComboBox *m_serie = nullptr;
    QComboBox *m_section = nullptr;
    QComboBox *m_niveau = nullptr;
    QComboBox *m_classe = nullptr;
    QLineEdit *m_matricule = nullptr;
    QLineEdit *m_noms = nullptr;
    QCheckBox *m_enRegle = nullptr;
    QListWidget *m_liste = nullptr;
    QLabel *m_nombre = nullptr;
};

// The candidacy form of one student: physical education and optional tests.
class TFormSaisiFicheCandidatureExamen : public QDialog {
    Q_OBJECT
public:
    // The form works on its own copy of the line.
    TFormSaisiFicheCandidatureExamen(const TCEleveExamen &ligne, QWidget *parent = nullptr);
    const TCEleveExamen &fiche() const { return *m_fiche; }
    void BitBtnValiderClick();

private:
    std::unique_ptr<TCEleveExamen> m_fiche;
    bool m_bepc = false;
    QComboBox *m_eps = nullptr;
    QComboBox *m_epreuve1 = nullptr;
    QComboBox *m_epreuve2 = nullptr;
};
