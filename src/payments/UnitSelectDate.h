#pragma once
#include "payments/JournalVersements.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// Pieces shared by the journal screens: check lists whose items carry a code
// and a label.
namespace journalui {
QListWidget *listeACocher(QWidget *parent, const QString &nom);
void ajouter(QListWidget *liste, const QString &texte, const QString &code, const QString &etiquette, bool coche);
QStringList codesCoches(const QListWidget *liste);
QStringList etiquettesCochees(const QListWidget *liste);
QList<int> idsCoches(const QListWidget *liste);
bool toutCoche(const QListWidget *liste);
void toutCocher(QListWidget *liste, bool coche);
// Fees as "label -- amount", the label kept as etiquette, the id as code.
void remplirFrais(QListWidget *liste, const QList<bilan::TFraisChoix> &frais, bool coche);
// Refuses a period whose start is after its end (error shown); true when fine.
bool periodeValide(const QDate &debut, const QDate &fin);
// The period every journal and statement screen opens on: Monday of the
// server's current week to today.
void periodeParDefaut(QDateEdit *du, QDateEdit *au);
// A button "Année scolaire" (BitBtnAnneeScolaire) that puts the whole school
// year in the two dates (journalvers::periodeAnneeScolaire).
QPushButton *boutonAnneeScolaire(QWidget *parent, QDateEdit *du, QDateEdit *au);
// What a successful workbook export tells the user.
void exportTermine(const QString &chemin);
} // namespace journalui

// Choice of a period and of the receipts for the journal by fee or the
// listing by bank.
class TSelectDate : public QDialog {
    Q_OBJECT
public:
    enum class Mode { JournalParFrais, ListingParBanque };
    explicit TSelectDate(Mode mode, QWidget *parent = nullptr);
    static void open(QWidget *parent, Mode mode);

    Mode mode() const { return m_mode; }
    journalvers::Critere critere() const;
    // What the screen's fields choose (fees and bank included).
    journalvers::TJournalOptions options() const;
    // The scope and fee labels of the title, as the fields stand.
    QString libellePortee(const QString &langue, bool pourExport = false) const;
    QString libelleFrais() const;

    void chargerPortee();
    void chargerFrais();
    virtual void BitBtnValiderClick();

    QDateEdit *DateEditDu = nullptr;
    QDateEdit *DateEditAu = nullptr;
    QPushButton *BitBtnAnneeScolaire = nullptr;
    QComboBox *ComboBoxAnnules = nullptr;
    QComboBox *ComboBoxClassePar = nullptr;
    QComboBox *ComboBoxUtilisateur = nullptr;
    QLabel *LabelBanque = nullptr;
    QComboBox *ComboBoxBanque = nullptr;
    QGroupBox *GroupBoxCritere = nullptr;
    QRadioButton *RadioButtonParClasse = nullptr;
    QRadioButton *RadioButtonParNiveau = nullptr;
    QRadioButton *RadioButtonParSection = nullptr;
    QCheckBox *CheckBoxIgnorerExclus = nullptr;
    QListWidget *CheckListBoxPortee = nullptr;
    QCheckBox *CheckBoxToutSelectionnerPortee = nullptr;
    QGroupBox *GroupBoxFrais = nullptr;
    QListWidget *CheckListBoxFrais = nullptr;
    QCheckBox *CheckBoxToutSelectionnerFrais = nullptr;
    QLabel *LabelAucunElement = nullptr;
    QLineEdit *EditTitre = nullptr;
    QCheckBox *CheckBoxExporter = nullptr;
    QLineEdit *EditSuffixe = nullptr;
    QPushButton *BitBtnValider = nullptr;
    QPushButton *BitBtnFermer = nullptr;

protected:
    // The typed title when there is one, else the built one.
    QString titreOu(const QString &construit) const;
    // Checks shared by every journal: period and scope (the workbook export
    // has its own word for an empty scope); fees unless allowed empty.
    bool choixValides(bool fraisFacultatifs);

private:
    void journalParFrais();
    void listingParBanque();

    Mode m_mode;
};
