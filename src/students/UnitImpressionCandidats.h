#pragma once
#include "students/BordereauExamen.h"
#include "students/EleveExamen.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

// Choice of an exam and series and of what the slip shows; shared by the two
// ways of printing candidates.
class TFormChoixExamenSerie : public QDialog {
    Q_OBJECT
public:
    // Empty when the screen may open (exams and series exist).
    const QString &refus() const { return m_refus; }
    void BitBtnImprimerClick();

protected:
    // refusAucunExamen: the text shown when no exam is recorded.
    TFormChoixExamenSerie(const QString &nom, const QString &refusAucunExamen, QWidget *parent);
    // Adds the screen's own part above the options.
    void ajouterPartie(QWidget *partie);
    virtual void examenOuSerieChange() {}
    virtual void imprimer(const bordereau::TOptions &options) = 0;

    const TCExamen *examen() const;
    const TCSerie *serie() const;
    bool enRegleSeulement() const;
    bool apercu() const;
    void sortie(bordereau::Modele modele, const TListeCandidats &candidats, const bordereau::TOptions &options);

    static void ouvrir(TFormChoixExamenSerie *form);

private:
    QString m_refus;
    QComboBox *m_examen = nullptr;
    QComboBox *m_serie = nullptr;
    QCheckBox *m_apercu = nullptr;
    QCheckBox *m_enRegle = nullptr;
    QCheckBox *m_effectif = nullptr;
    QCheckBox *m_statEPS = nullptr;
    QCheckBox *m_statEpreuves = nullptr;
    QCheckBox *m_limiter = nullptr;
    QLineEdit *m_lignes = nullptr;
    QVBoxLayout *m_partie = nullptr;
};

// Every candidate of the exam and series on the slip.
class TClasseSerie : public TFormChoixExamenSerie {
    Q_OBJECT
public:
    explicit TClasseSerie(QWidget *parent = nullptr);
    static void open(QWidget *parent);

protected:
    void imprimer(const bordereau::TOptions &options) override;
};

// The candidates ticked in a list, on the layout chosen.
class TFormParamImprimeCandidatExamen : public TFormChoixExamenSerie {
    Q_OBJECT
public:
    explicit TFormParamImprimeCandidatExamen(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void refresh();
    void CheckBoxToutSelectionnerClick();
    const TListeCandidats &candidats() const { return m_candidats; }

protected:
    void examenOuSerieChange() override { refresh(); }
    void imprimer(const bordereau::TOptions &options) override;

private:
    void majSelection();

    TListeCandidats m_candidats;
    QListWidget *m_liste = nullptr;
    QCheckBox *m_tout = nullptr;
    QLabel *m_selection = nullptr;
    QComboBox *m_format = nullptr;
};
