#pragma once
#include "payments/ListeVersement.h"

#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// Management of the year's payments: the receipts with their filters and
// total; new payment, cancellation of a student's latest receipt, duplicate,
// reprint and correction of the bank reference.
class TFormListeVersement : public QDialog {
    Q_OBJECT
public:
    explicit TFormListeVersement(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    // What "Nouveau" opens (the student picker leading to the payment
    // screen); installed by the application. Without it "Nouveau" stays off.
    using TNouveau = std::function<void(QWidget *parent)>;
    static void setNouveauVersement(TNouveau nouveau);

    // Reloads now (a pending reload of the search field is dropped).
    void reload();
    // Number of times the list was queried so far.
    int loads() const { return m_loads; }
    const QList<listeversement::TLigne> &lignes() const { return m_lignes; }
    double totalAffiche() const { return m_total; }

    void BitBtnNouveauClick();
    void BitBtnAnnulerClick();
    void BitBtnDuplicataClick();
    void BitBtnReimprimerClick();
    void BitBtnModifierRefClick();

    // Pause in typing before the list follows the search field.
    static constexpr int SearchDelayMs = 300;

    QComboBox *ComboBoxCritere = nullptr;
    QLineEdit *EditRecherche = nullptr;
    QCheckBox *CheckBoxPeriode = nullptr;
    QDateEdit *DateEditDu = nullptr;
    QDateEdit *DateEditAu = nullptr;
    QComboBox *ComboBoxClasse = nullptr;
    QComboBox *ComboBoxFrais = nullptr;
    QComboBox *ComboBoxTranche = nullptr;
    QCheckBox *CheckBoxValide = nullptr;
    QLabel *LabelTotal = nullptr;
    QTableWidget *DBGridVersements = nullptr;
    QPushButton *BitBtnNouveau = nullptr;
    QPushButton *BitBtnAnnuler = nullptr;
    QPushButton *BitBtnDuplicata = nullptr;
    QPushButton *BitBtnReimprimer = nullptr;
    QPushButton *BitBtnModifierRef = nullptr;
    QPushButton *BitBtnFermer = nullptr;

private:
    listeversement::TFiltre filtre() const;
    void chargerFrais();
    void chargerTranches();
    void majBoutons();
    // The current receipt, or nullptr after the failure sound and `message`.
    const listeversement::TLigne *courant(const QString &message);
    void imprimer(bool duplicata);

    QList<listeversement::TLigne> m_lignes;
    double m_total = 0;
    listeversement::Colonne m_tri = listeversement::ColDate;
    bool m_descendant = true;
    QTimer *m_searchTimer = nullptr;
    int m_loads = 0;
};

namespace listeversement {

// The filter's choosers. Fees (fraisAttaches) after "(Tous les frais)" (id
// 0), items owning TCFrais; instalments ("Tranche 1", ...) after "(Toutes
// les tranches)" (id 0), items owning TCTranche. First item selected.
void LoadComboboxFrais(QComboBox *combo, const QString &codeClasse);
void LoadComboboxTranche(QComboBox *combo, int idFrais);

} // namespace listeversement
