#pragma once
// Taking a payment from one student: any amount spread over the fees the
// user may collect, or one chosen fee.
#include "payments/SituationVersement.h"

#include <QDialog>
#include <QGroupBox>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TMoneyEdit;
class TReductionControls;

// "Banque": the bank list and the bank's reference, offered only when the
// school takes payments in several banks and a bank exists.
class TGroupBoxBanque : public QGroupBox {
    Q_OBJECT
public:
    explicit TGroupBoxBanque(QWidget *parent = nullptr);
    void charger();
    TChoixBanque choix() const;

private:
    QComboBox *ComboBoxBanque = nullptr;
    QLineEdit *EditRefBanque = nullptr;
};

// Disables a button while a payment is being recorded, so a double click or a
// held Enter key cannot record it twice.
class TBoutonOccupe {
public:
    explicit TBoutonOccupe(QPushButton *bouton);
    ~TBoutonOccupe();
    TBoutonOccupe(const TBoutonOccupe &) = delete;
    TBoutonOccupe &operator=(const TBoutonOccupe &) = delete;

private:
    QPushButton *m_bouton;
};

class TVersementPensionArbitraire : public QDialog {
    Q_OBJECT
public:
    TVersementPensionArbitraire(const TSituationEleve &situation, QWidget *parent = nullptr);
    // The fee screen first for users who set fees per student, then the
    // payment screen (modal) unless the user may collect none of his fees.
    static void open(QWidget *parent, const QString &matricule);

    const TSituationEleve &situation() const { return m_s; }
    void BitBtnValiderClick();

private:
    void afficher();
    void recharger();
    void CheckBoxReductionClick();
    void BitBtnAppliquerReductionClick();

    TSituationEleve m_s;
    bool m_enregistre = false; // the screen's payment is recorded: it only closes now
    QLineEdit *EditEleve = nullptr;
    QLineEdit *EditClasse = nullptr;
    QLineEdit *EditAVerser = nullptr;
    QLineEdit *EditMontantReduction = nullptr;
    QLineEdit *EditDejaVerse = nullptr;
    QLineEdit *EditResteAVerser = nullptr;
    TMoneyEdit *EditMontantVersement = nullptr;
    QCheckBox *CheckBoxApercu = nullptr;
    QCheckBox *CheckBoxReduction = nullptr;
    TReductionControls *m_reduction = nullptr;
    QPushButton *BitBtnAppliquerReduction = nullptr;
    TGroupBoxBanque *GroupBoxBanque = nullptr;
    QPushButton *BitBtnValider = nullptr;
};

class TVersementPensionParFrais : public QDialog {
    Q_OBJECT
public:
    TVersementPensionParFrais(const TSituationEleve &situation, const QList<TFraisAPayer> &frais,
                              QWidget *parent = nullptr);
    // Refuses (warning, no screen) a student with no fee the user may collect
    // or nothing left to pay on them.
    static void open(QWidget *parent, const QString &matricule);

    void BitBtnEnregistrerClick();

private:
    void ComboBoxFraisAPayerChange();
    void rechargerFrais();
    void CheckBoxReductionClick();
    void BitBtnAppliquerReductionClick();
    const TFraisAPayer *fraisChoisi() const;

    TSituationEleve m_s;
    bool m_enregistre = false;
    QList<TFraisAPayer> m_frais;
    TSituationFrais m_situationFrais;
    QComboBox *ComboBoxFraisAPayer = nullptr;
    QLineEdit *EditEleve = nullptr;
    QLineEdit *EditClasse = nullptr;
    QLineEdit *EditMontantFrais = nullptr;
    QLineEdit *EditDejaVerse = nullptr;
    QLineEdit *EditMontantReduction = nullptr;
    QLineEdit *EditResteAPayer = nullptr;
    TMoneyEdit *EditMontantVersement = nullptr;
    QCheckBox *CheckBoxApercu = nullptr;
    QCheckBox *CheckBoxReduction = nullptr;
    TReductionControls *m_reduction = nullptr;
    QPushButton *BitBtnAppliquerReduction = nullptr;
    QPushButton *BitBtnEnregistrer = nullptr;
};

// Shared by the payment screens.
namespace versementui {
// Read-only field showing an amount.
QLineEdit *champMontant(QWidget *parent, const QString &name);
void afficherMontant(QLineEdit *edit, double montant);
// The amount field refuses its text: failure sound and message; false then.
bool montantLisible(const TMoneyEdit *edit);
} // namespace versementui
