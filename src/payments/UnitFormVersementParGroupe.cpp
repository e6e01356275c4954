/*
 * Dialog that records one payment for a whole group of students and spreads it over them. open
 * reads the group's situation for the session login and refuses a group without active students.
 * The constructor shows the group's totals read-only and proposes the full remaining amount.
 * BitBtnValiderClick checks the amount and the bank, records the payment in the chosen split mode,
 * then may print the detailed balance and one receipt per returned receipt number before closing.
 * m_enregistre, set once recording succeeds, keeps a second click from recording the payment
 * again.
 */
#include "payments/UnitFormVersementParGroupe.h"

#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "payments/BilanVersement.h"
#include "payments/ImpressionRecu.h"
#include "payments/PaymentsUi.h"
#include "payments/UnitRecu.h"
#include "payments/UnitVersement.h"
#include "payments/UnitVersementPension.h"
#include "ui/ModalRunner.h"
#include "ui/MoneyEdit.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Shared by open, for a group without active student, and by imprimerBilan, when the refreshed
// group has no student or no fee.
const QString kAucunEleve = QStringLiteral("Aucun élève dans ce groupe");
}

TFormVersementParGroupe::TFormVersementParGroupe(const TSituationGroupe &situation, QWidget *parent)
    : QDialog(parent), m_s(situation)
{
    setObjectName(QStringLiteral("TFormVersementParGroupe"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Effectuer un versement pour un groupe d'elève"));
    EditGroupe = screenui::makeEdit(this, QStringLiteral("EditGroupe"));
    EditGroupe->setReadOnly(true);
    EditAVerser = versementui::champMontant(this, QStringLiteral("EditAVerser"));
    EditMontantReduction = versementui::champMontant(this, QStringLiteral("EditMontantReduction"));
    EditDejaVerse = versementui::champMontant(this, QStringLiteral("EditDejaVerse"));
    EditResteAVerser = versementui::champMontant(this, QStringLiteral("EditResteAVerser"));
    EditMontantVersement = new TMoneyEdit(this);
    EditMontantVersement->setObjectName(QStringLiteral("EditMontantVersement"));

    auto *repartition = new QGroupBox(QStringLiteral("Répartition du versement"), this);
    repartition->setObjectName(QStringLiteral("RadioGroupRepartition"));
    RadioButtonSolder = new QRadioButton(QStringLiteral("Solder le montant restant à payer par élève, par ordre "
                                                        "alphabétique des élèves du groupe"),
                                         repartition);
    RadioButtonSolder->setObjectName(QStringLiteral("RadioButtonSolder"));
    RadioButtonProportionnel = new QRadioButton(QStringLiteral("Répartir ce versement proportionnelement au montant "
                                                               "restant à payer pour chaque élève du groupe"),
                                                repartition);
    RadioButtonProportionnel->setObjectName(QStringLiteral("RadioButtonProportionnel"));
    // Alphabetical settling is the default; BitBtnValiderClick picks the proportional mode only
    // when its button is checked.
    RadioButtonSolder->setChecked(true);
    auto *vr = new QVBoxLayout(repartition);
    vr->addWidget(RadioButtonSolder);
    vr->addWidget(RadioButtonProportionnel);

    CheckBoxBilan = new QCheckBox(QStringLiteral("Imprimer le bilan détailé des versements pour les élèves de ce groupe"),
                                  this);
    CheckBoxBilan->setObjectName(QStringLiteral("CheckBoxBilan"));
    CheckBoxBilan->setChecked(true);
    CheckBoxRecuIndividuel = new QCheckBox(QStringLiteral("Imprimer un reçu individuel pour chaque élève du groupe"), this);
    CheckBoxRecuIndividuel->setObjectName(QStringLiteral("CheckBoxRecuIndividuel"));
    CheckBoxApercu = new QCheckBox(QStringLiteral("Apperçu avant Impression"), this);
    CheckBoxApercu->setObjectName(QStringLiteral("CheckBoxApercu"));
    CheckBoxApercu->setChecked(true);
    GroupBoxBanque = new TGroupBoxBanque(this);
    BitBtnValider = screenui::makeButton(this, QStringLiteral("Valider"), QStringLiteral("BitBtnValider"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    // Recording needs CanEditArchive; BitBtnValiderClick also returns while the button is
    // disabled, so a direct call does nothing either.
    BitBtnValider->setEnabled(session().CanEditArchive);
    BitBtnValider->setDefault(true);

    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Groupe"), EditGroupe);
    form->addRow(QStringLiteral("A verser"), EditAVerser);
    form->addRow(QStringLiteral("Réduction"), EditMontantReduction);
    form->addRow(QStringLiteral("Déjà Versé"), EditDejaVerse);
    form->addRow(QStringLiteral("Reste à verser"), EditResteAVerser);
    form->addRow(QStringLiteral("Montant du Versement"), EditMontantVersement);
    v->addLayout(form);
    v->addWidget(repartition);
    v->addWidget(CheckBoxBilan);
    v->addWidget(CheckBoxRecuIndividuel);
    v->addWidget(CheckBoxApercu);
    v->addWidget(GroupBoxBanque);
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(BitBtnValider);
    h->addWidget(fermer);
    v->addLayout(h);

    EditGroupe->setText(m_s.nom);
    versementui::afficherMontant(EditAVerser, m_s.aVerser);
    versementui::afficherMontant(EditMontantReduction, m_s.reduction);
    versementui::afficherMontant(EditDejaVerse, m_s.dejaVerse);
    versementui::afficherMontant(EditResteAVerser, m_s.reste);
    // The maximum is clamped at 0, so a negative remaining amount still gives a valid range; the
    // proposed value is the whole remaining amount.
    EditMontantVersement->setMaximum(qMax(0.0, m_s.reste));
    EditMontantVersement->setValue(m_s.reste);
    GroupBoxBanque->charger();

    connect(BitBtnValider, &QPushButton::clicked, this, [this] { BitBtnValiderClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
}

void TFormVersementParGroupe::open(QWidget *parent, int idGroupe)
{
    TSituationGroupe s;
    // If reading the situation fails, no dialog is built.
    if (!screenui::attempt([&] { s = situationVersementGroupe(idGroupe, session().Login); }))
        return;
    if (s.elevesActifs.isEmpty()) {
        prompts().warning(kAucunEleve);
        return;
    }
    // The dialog frees itself once closed.
    auto *f = new TFormVersementParGroupe(s, parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TFormVersementParGroupe::BitBtnValiderClick()
{
    // After a recorded payment, or while recording is not allowed, a click is ignored.
    if (m_enregistre || !BitBtnValider->isEnabled())
        return;
    TBoutonOccupe occupe(BitBtnValider);
    if (!versementui::montantLisible(EditMontantVersement))
        return;
    // The amount is compared in whole centimes, not as doubles: a remaining 12500.50 becomes
    // 1250050 before verifierMontantGroupe checks the typed amount against it.
    const qint64 montant = EditMontantVersement->centimes();
    if (!screenui::attempt([&] { verifierMontantGroupe(montant, money::toCentimes(m_s.reste)); }))
        return;
    // The confirmation is asked only while the group has paid nothing yet; answering no stops
    // before the bank is read.
    if (money::isZero(m_s.dejaVerse)
        && !prompts().question(QStringLiteral("Une fois ce versement validé, il ne sera plus possible de réduire les "
                                              "frais pour un elève de ce groupe\r\nConfirmez-vous ce versement?")))
        return;
    // The bank choice is read once, so the checked choice is the one whose versement() is
    // recorded.
    const TChoixBanque banque = GroupBoxBanque->choix();
    if (!screenui::attempt([&] { verifierBanqueGroupe(banque); }))
        return;
    const TModeRepartition mode = RadioButtonProportionnel->isChecked() ? TModeRepartition::Proportionnelle
                                                                        : TModeRepartition::SolderParOrdreAlphabetique;
    TResultatGroupe r;
    // A failure shows this prefix; an empty list of receipt numbers also ends here, leaving the
    // payment unmarked and nothing printed.
    if (!screenui::attempt(
            [&] { r = enregistrerVersementGroupe(m_s.id, money::fromCentimes(montant), mode, banque.versement()); },
            QStringLiteral("Opération annulée, Une erreur est survenue :\r\n"))
        || r.numerosRecus.isEmpty())
        return;
    // Marked before any printing, so a failed print cannot lead to the payment being recorded
    // twice.
    m_enregistre = true;
    playSuccessSound();
    if (CheckBoxBilan->isChecked())
        imprimerBilan();
    // Receipts print in the order returned; the first failed print skips the remaining ones, and
    // the dialog still closes.
    if (CheckBoxRecuIndividuel->isChecked())
        for (const QString &numero : r.numerosRecus)
            if (!screenui::attempt([&] { impressionrecu::imprimerUneFois(numero, CheckBoxApercu->isChecked()); },
                                   QStringLiteral("Une erreur est survenue lors de l'impression du reçu.\r")))
                break;
    close();
}

// The students are read again after the payment rather than taken from m_s, and the balance uses
// the group's fees.
void TFormVersementParGroupe::imprimerBilan()
{
    QStringList eleves;
    QList<int> frais;
    QString titre;
    if (!screenui::attempt([&] {
            eleves = situationVersementGroupe(m_s.id, session().Login).elevesActifs;
            frais = getFraisGroupeEleve(m_s.id);
            titre = titreBilanGroupe(m_s.nom);
        }))
        return;
    // With no student or no fee there is nothing to print, so only the warning is shown.
    if (eleves.isEmpty() || frais.isEmpty()) {
        playFailureSound();
        prompts().warning(kAucunEleve);
        return;
    }
    // The preview box applies to the balance as it does to the receipts.
    screenui::attempt([&] { bilan::imprimerBilanDetailleEleves(eleves, frais, titre, CheckBoxApercu->isChecked()); },
                      QStringLiteral("Une erreur est survenue lors de l'impression du bilan.\r"));
}
