/*
 * Builds the two payment dialogs for one student (any amount over the fees the user may collect,
 * or one chosen fee) and the widgets and helpers they share. Each static open() loads the
 * student's situation first and shows a warning instead of a screen when there is nothing the user
 * may collect, then runs the dialog modally and deletes it on close. The dialog shows the amounts,
 * caps the payment field at what remains, and lets a reduction be applied, which reloads the
 * figures. Validating goes through these steps in order: read the amount, check it, confirm a
 * first payment, record it, print the receipt, close. m_enregistre and TBoutonOccupe keep one
 * screen from recording twice.
 */
#include "payments/UnitVersementPension.h"

#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "fees/UnitFraisEleve.h"
#include "payments/ImpressionRecu.h"
#include "payments/UnitVersement.h"
#include "school/SchoolUi.h"
#include "school/UniteCBanque.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/MoneyEdit.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used by both open() functions when the student's situation lists no fee id this user may
// collect.
const QString kAucunFraisAutorise = QStringLiteral(
    "Vous n'êtes pas autorisé à percevoir les frais restants pour cet élève.\r\nContactez votre administrateur pour "
    "qu'il vérifie qu'il a paramétré les frais que vous avez le droit de percevoir avec votre compte");
// Passed to screenui::attempt as the message shown when recording fails; the screen then stays
// open with nothing recorded.
const QString kEchecEnregistrement = QStringLiteral("Une erreur est survenue. Opération annulée.\r");
const QString kEchecImpression = QStringLiteral("Une erreur est survenue lors de l'impression du reçu.\r");
const QString kAucunMotif = QStringLiteral(
    "Aucun motif de reduction enregistrer.\r\n Veuillez d'abord enregistrer les motifs de reduction.");

// The layout is created without a parent; the caller's addLayout takes ownership of it. The
// stretch pushes both buttons to the right.
QHBoxLayout *boutons(QPushButton *valider, QPushButton *fermer)
{
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(valider);
    h->addWidget(fermer);
    return h;
}

// Reduction part of a screen: the box, the embedded controls and the button.
void construireReduction(QWidget *parent, QCheckBox *&box, TReductionControls *&controls, QPushButton *&appliquer,
                         QVBoxLayout *dans)
{
    // The pointers are passed by reference so the dialog's own members are set. The controls and
    // the button start disabled; only basculerReduction and offrirReduction enable them.
    box = new QCheckBox(QStringLiteral("Appliquer une réduction"), parent);
    box->setObjectName(QStringLiteral("CheckBoxReduction"));
    controls = new TReductionControls(parent);
    appliquer = screenui::makeButton(parent, QStringLiteral("Appliquer la réduction"),
                                     QStringLiteral("BitBtnAppliquerReduction"));
    controls->setEnabled(false);
    appliquer->setEnabled(false);
    dans->addWidget(box);
    dans->addWidget(controls);
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(appliquer);
    dans->addLayout(h);
}

// Checking the box opens the controls when a reason exists.
void basculerReduction(QCheckBox *box, TReductionControls *controls, QPushButton *appliquer)
{
    // Checking the box while no reduction reason exists warns and unchecks it again, so the two
    // lines below leave the controls disabled.
    if (box->isChecked() && !controls->hasMotifs()) {
        playFailureSound();
        prompts().warning(kAucunMotif);
        box->setChecked(false);
    }
    // Enabling follows the box's final state, not the click, so a refused check enables nothing.
    controls->setEnabled(box->isChecked());
    appliquer->setEnabled(box->isChecked());
}

// When the reduction is not offered, the box is also unchecked, so a later offer starts with the
// controls closed. The controls need both the offer and a checked box.
void offrirReduction(QCheckBox *box, TReductionControls *controls, QPushButton *appliquer, bool offerte)
{
    box->setEnabled(offerte);
    if (!offerte)
        box->setChecked(false);
    controls->setEnabled(offerte && box->isChecked());
    appliquer->setEnabled(offerte && box->isChecked());
}

} // namespace

namespace versementui {

QLineEdit *champMontant(QWidget *parent, const QString &name)
{
    QLineEdit *e = screenui::makeEdit(parent, name);
    e->setReadOnly(true);
    // Right alignment lines the amounts up with the editable payment field.
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

void afficherMontant(QLineEdit *edit, double montant)
{
    // Decimals are shown only when there are centimes. For example, 1250.50 gives 125050 centimes,
    // and 125050 % 100 is 50, so 2 decimals are shown; 1250 gives 125000 centimes and a remainder
    // of 0, so no decimals are shown.
    edit->setText(money::format(montant, money::toCentimes(montant) % 100 ? 2 : 0));
}

bool montantLisible(const TMoneyEdit *edit)
{
    // A refused keystroke left a text the user did not mean.
    if (edit->isValid() && !edit->refused())
        return true;
    // The warning shows the field's own refusal text when a keystroke was refused, otherwise the
    // generic invalid-amount text.
    playFailureSound();
    prompts().warning(edit->refused() ? edit->refusalText() : money::invalidAmountText());
    return false;
}

} // namespace versementui

// ---------------------------------------------------------------- bank group

TGroupBoxBanque::TGroupBoxBanque(QWidget *parent) : QGroupBox(QStringLiteral("Banque"), parent)
{
    setObjectName(QStringLiteral("GroupBoxBanque"));
    ComboBoxBanque = new QComboBox(this);
    ComboBoxBanque->setObjectName(QStringLiteral("ComboBoxBanque"));
    EditRefBanque = screenui::makeEdit(this, QStringLiteral("EditRefBanque"), 50);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Banque :"), ComboBoxBanque);
    form->addRow(QStringLiteral("N° Ref. :"), EditRefBanque);
}

void TGroupBoxBanque::charger()
{
    // The list and the reference are emptied first, so a reload never keeps a previous bank or
    // slip reference.
    combo::freeAll(ComboBoxBanque);
    EditRefBanque->clear();
    bool actif = false;
    // actif stays false when loading throws or when the school does not use several banks; attempt
    // reports the failure itself.
    screenui::attempt([&] {
        if (!banquesMultiples())
            return;
        choosers::LoadComboboxBanque(ComboBoxBanque, session().Annee, false, TCBanque::Etat::Actifs);
        actif = ComboBoxBanque->count() > 0;
    });
    // With no bank loaded, the list is emptied again and the whole group is disabled. choix() then
    // reports actif false through isEnabled().
    if (actif)
        ComboBoxBanque->setCurrentIndex(0);
    else
        combo::freeAll(ComboBoxBanque);
    setEnabled(actif);
}

TChoixBanque TGroupBoxBanque::choix() const
{
    TChoixBanque c;
    c.actif = isEnabled();
    // With no current item, idBanque and nomBanque keep the TChoixBanque defaults.
    if (const TCBanque *b = combo::current<TCBanque>(ComboBoxBanque)) {
        c.idBanque = b->GetID();
        c.nomBanque = b->GetNom();
    }
    // The reference is read even when the group is disabled; charger() has cleared it in that
    // case.
    c.reference = EditRefBanque->text();
    return c;
}

// Disables in the constructor and re-enables in the destructor, so every return path of a click
// handler, early returns included, gives the button back.
TBoutonOccupe::TBoutonOccupe(QPushButton *bouton) : m_bouton(bouton) { m_bouton->setEnabled(false); }

TBoutonOccupe::~TBoutonOccupe() { m_bouton->setEnabled(true); }

// ---------------------------------------------------------------- any amount

TVersementPensionArbitraire::TVersementPensionArbitraire(const TSituationEleve &situation, QWidget *parent)
    : QDialog(parent), m_s(situation)
{
    setObjectName(QStringLiteral("TVersementPensionArbitraire"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Effectuer un versement arbitraire"));
    EditEleve = screenui::makeEdit(this, QStringLiteral("EditEleve"));
    EditEleve->setReadOnly(true);
    EditClasse = screenui::makeEdit(this, QStringLiteral("EditClasse"));
    EditClasse->setReadOnly(true);
    EditAVerser = versementui::champMontant(this, QStringLiteral("EditAVerser"));
    EditMontantReduction = versementui::champMontant(this, QStringLiteral("EditMontantReduction"));
    EditDejaVerse = versementui::champMontant(this, QStringLiteral("EditDejaVerse"));
    EditResteAVerser = versementui::champMontant(this, QStringLiteral("EditResteAVerser"));
    EditMontantVersement = new TMoneyEdit(this);
    EditMontantVersement->setObjectName(QStringLiteral("EditMontantVersement"));
    CheckBoxApercu = new QCheckBox(QStringLiteral("Aperçu avant impression"), this);
    CheckBoxApercu->setObjectName(QStringLiteral("CheckBoxApercu"));
    CheckBoxApercu->setChecked(true);
    GroupBoxBanque = new TGroupBoxBanque(this);
    BitBtnValider = screenui::makeButton(this, QStringLiteral("Valider"), QStringLiteral("BitBtnValider"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    // Valider is enabled only when the session may edit the archive. BitBtnValiderClick checks
    // isEnabled(), so a direct call is refused as well.
    BitBtnValider->setEnabled(session().CanEditArchive);
    // As the default button, Enter triggers Valider.
    BitBtnValider->setDefault(true);

    auto *v = new QVBoxLayout(this);
    auto *eleve = new QGroupBox(QStringLiteral("Elève"), this);
    auto *fe = new QVBoxLayout(eleve);
    fe->addWidget(EditEleve);
    fe->addWidget(EditClasse);
    v->addWidget(eleve);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("A verser"), EditAVerser);
    form->addRow(QStringLiteral("Réduction"), EditMontantReduction);
    form->addRow(QStringLiteral("Déjà Versé"), EditDejaVerse);
    form->addRow(QStringLiteral("Reste à verser"), EditResteAVerser);
    form->addRow(QStringLiteral("Montant du Versement"), EditMontantVersement);
    v->addLayout(form);
    v->addWidget(CheckBoxApercu);
    // Sets CheckBoxReduction, m_reduction and BitBtnAppliquerReduction through its reference
    // parameters.
    construireReduction(this, CheckBoxReduction, m_reduction, BitBtnAppliquerReduction, v);
    v->addWidget(GroupBoxBanque);
    v->addLayout(boutons(BitBtnValider, fermer));

    // Reduction reasons are loaded for this student and user; basculerReduction later relies on
    // hasMotifs() reflecting them.
    m_reduction->load(m_s.matricule, session().Login);
    GroupBoxBanque->charger();
    // The amounts are filled before the signals are connected below.
    afficher();

    connect(CheckBoxReduction, &QCheckBox::clicked, this, [this] { CheckBoxReductionClick(); });
    connect(BitBtnAppliquerReduction, &QPushButton::clicked, this, [this] { BitBtnAppliquerReductionClick(); });
    connect(BitBtnValider, &QPushButton::clicked, this, [this] { BitBtnValiderClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
}

void TVersementPensionArbitraire::open(QWidget *parent, const QString &matricule)
{
    // The per-student fee screen comes first, so the situation loaded next reflects any change
    // made there.
    if (session().hasRight(QStringLiteral("PARAMETRE_FRAIS_PAR_ELEVE")))
        TFormParametrageFraisParEleve::open(parent, matricule, true);
    TSituationEleve s;
    // When loading fails, attempt returns false and no screen opens.
    if (!screenui::attempt([&] { s = situationVersementEleve(matricule, session().Login); }))
        return;
    if (s.idsFrais.isEmpty()) {
        prompts().warning(kAucunFraisAutorise);
        return;
    }
    // WA_DeleteOnClose frees the dialog once it is closed, including the close() after a recorded
    // payment.
    auto *f = new TVersementPensionArbitraire(s, parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TVersementPensionArbitraire::afficher()
{
    EditEleve->setText(m_s.eleveTexte());
    EditClasse->setText(m_s.classeTexte());
    versementui::afficherMontant(EditAVerser, m_s.aVerser);
    versementui::afficherMontant(EditMontantReduction, m_s.reduction);
    versementui::afficherMontant(EditDejaVerse, m_s.dejaVerse);
    versementui::afficherMontant(EditResteAVerser, m_s.reste);
    // The payment field is capped at, and prefilled with, what remains, so by default the payment
    // settles the balance. For example, with a rest of 45 000 the field shows 45 000.
    EditMontantVersement->setMaximum(m_s.reste);
    EditMontantVersement->setValue(m_s.reste);
    // Whether a reduction is offered depends on reductionOfferte of the amount already paid,
    // recomputed on every display.
    offrirReduction(CheckBoxReduction, m_reduction, BitBtnAppliquerReduction, reductionOfferte(m_s.dejaVerse));
}

// Called after a reduction is applied. If reloading fails, the previous situation and display are
// kept.
void TVersementPensionArbitraire::recharger()
{
    TSituationEleve s;
    if (screenui::attempt([&] { s = situationVersementEleve(m_s.matricule, session().Login); })) {
        m_s = s;
        afficher();
    }
}

void TVersementPensionArbitraire::CheckBoxReductionClick()
{
    basculerReduction(CheckBoxReduction, m_reduction, BitBtnAppliquerReduction);
}

void TVersementPensionArbitraire::BitBtnAppliquerReductionClick()
{
    // Reloads only when applying the reduction succeeded.
    if (m_reduction->appliquer())
        recharger();
}

void TVersementPensionArbitraire::BitBtnValiderClick()
{
    // Once a payment is recorded, further clicks do nothing. A disabled button (no archive right,
    // or already busy) is ignored, which also covers a direct call.
    if (m_enregistre || !BitBtnValider->isEnabled())
        return;
    // The button stays disabled until this handler returns, whichever way it returns.
    TBoutonOccupe occupe(BitBtnValider);
    if (!versementui::montantLisible(EditMontantVersement))
        return;
    // The amount is taken in centimes and compared with the rest converted by toCentimes, so the
    // check works on whole numbers.
    const qint64 montant = EditMontantVersement->centimes();
    const TChoixBanque banque = GroupBoxBanque->choix();
    // When the check fails, attempt returns false and nothing is written.
    if (!screenui::attempt([&] { verifierVersementArbitraire(montant, money::toCentimes(m_s.reste), banque); }))
        return;
    // The question warns that no reduction is possible after this payment. Answering no returns
    // with nothing recorded.
    if (premierVersementAConfirmer(m_s.dejaVerse)
        && !prompts().question(QStringLiteral("Une fois ce versement validé, il ne sera plus possible de réduire les "
                                              "frais pour cet élève\r\nConfirmez-vous ce versement?")))
        return;
    TResultatVersement r;
    // The payment is limited to m_s.idsFrais, the fees this user may collect. The amount is
    // converted back from the checked centimes.
    if (!screenui::attempt([&] { r = enregistrerVersement(m_s.matricule, money::fromCentimes(montant), m_s.idsFrais,
                                                 banque.versement()); },
                           kEchecEnregistrement)
        || r.numeroRecu.isEmpty())
        return;
    // Set before printing, so a printing failure cannot lead to a second recording; the screen
    // closes anyway.
    m_enregistre = true;
    playSuccessSound();
    // A printing failure only shows kEchecImpression; the payment stays recorded.
    screenui::attempt(
        [&] { impressionrecu::imprimerApresVersement(r.numeroRecu, r.motifsReduction, CheckBoxApercu->isChecked()); },
        kEchecImpression);
    close();
}

// ---------------------------------------------------------------- one fee

TVersementPensionParFrais::TVersementPensionParFrais(const TSituationEleve &situation,
                                                     const QList<TFraisAPayer> &frais, QWidget *parent)
    : QDialog(parent), m_s(situation), m_frais(frais)
{
    setObjectName(QStringLiteral("TVersementPensionParFrais"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Effectuer un versement par frais"));
    EditEleve = screenui::makeEdit(this, QStringLiteral("EditEleve"));
    EditEleve->setReadOnly(true);
    EditClasse = screenui::makeEdit(this, QStringLiteral("EditClasse"));
    EditClasse->setReadOnly(true);
    ComboBoxFraisAPayer = new QComboBox(this);
    ComboBoxFraisAPayer->setObjectName(QStringLiteral("ComboBoxFraisAPayer"));
    EditMontantFrais = versementui::champMontant(this, QStringLiteral("EditMontantFrais"));
    EditDejaVerse = versementui::champMontant(this, QStringLiteral("EditDejaVerse"));
    EditMontantReduction = versementui::champMontant(this, QStringLiteral("EditMontantReduction"));
    EditResteAPayer = versementui::champMontant(this, QStringLiteral("EditResteAPayer"));
    EditMontantVersement = new TMoneyEdit(this);
    EditMontantVersement->setObjectName(QStringLiteral("EditMontantVersement"));
    CheckBoxApercu = new QCheckBox(QStringLiteral("Aperçu avant impression"), this);
    CheckBoxApercu->setObjectName(QStringLiteral("CheckBoxApercu"));
    CheckBoxApercu->setChecked(true);
    BitBtnEnregistrer = screenui::makeButton(this, QStringLiteral("Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    // Same archive rule as Valider on the other screen; BitBtnEnregistrerClick checks isEnabled()
    // too.
    BitBtnEnregistrer->setEnabled(session().CanEditArchive);
    BitBtnEnregistrer->setDefault(true);

    auto *v = new QVBoxLayout(this);
    auto *eleve = new QGroupBox(QStringLiteral("Elève"), this);
    auto *fe = new QVBoxLayout(eleve);
    fe->addWidget(EditEleve);
    fe->addWidget(EditClasse);
    v->addWidget(eleve);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Frais à payer :"), ComboBoxFraisAPayer);
    form->addRow(QStringLiteral("Montant du frais"), EditMontantFrais);
    form->addRow(QStringLiteral("Déjà versé"), EditDejaVerse);
    form->addRow(QStringLiteral("Réduction"), EditMontantReduction);
    form->addRow(QStringLiteral("Reste à payer"), EditResteAPayer);
    form->addRow(QStringLiteral("Montant du Versement"), EditMontantVersement);
    v->addLayout(form);
    v->addWidget(CheckBoxApercu);
    construireReduction(this, CheckBoxReduction, m_reduction, BitBtnAppliquerReduction, v);
    v->addLayout(boutons(BitBtnEnregistrer, fermer));

    EditEleve->setText(m_s.eleveTexte());
    EditClasse->setText(m_s.classeTexte());
    // Each item carries its idFrais as data; fraisChoisi, ComboBoxFraisAPayerChange and
    // rechargerFrais look fees up by that id.
    for (const TFraisAPayer &f : m_frais)
        ComboBoxFraisAPayer->addItem(f.libelle, f.idFrais);
    // Index -1 means no fee is selected; every handler treats a negative index as that case.
    ComboBoxFraisAPayer->setCurrentIndex(m_frais.isEmpty() ? -1 : 0);
    m_reduction->load(m_s.matricule, session().Login);
    // Called directly because the signal is connected afterwards; setCurrentIndex above fires no
    // handler.
    ComboBoxFraisAPayerChange();

    connect(ComboBoxFraisAPayer, &QComboBox::currentIndexChanged, this, [this] { ComboBoxFraisAPayerChange(); });
    connect(CheckBoxReduction, &QCheckBox::clicked, this, [this] { CheckBoxReductionClick(); });
    connect(BitBtnAppliquerReduction, &QPushButton::clicked, this, [this] { BitBtnAppliquerReductionClick(); });
    connect(BitBtnEnregistrer, &QPushButton::clicked, this, [this] { BitBtnEnregistrerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
}

void TVersementPensionParFrais::open(QWidget *parent, const QString &matricule)
{
    TSituationEleve s;
    QList<TFraisAPayer> frais;
    // The remaining fees are loaded only when the user may collect at least one fee.
    if (!screenui::attempt([&] {
            s = situationVersementEleve(matricule, session().Login);
            if (!s.idsFrais.isEmpty())
                frais = fraisRestantsAPayer(matricule, session().Login);
        }))
        return;
    if (s.idsFrais.isEmpty()) {
        prompts().warning(kAucunFraisAutorise);
        return;
    }
    // Second refusal: the user may collect fees, but none of them still has something left to pay.
    if (frais.isEmpty()) {
        prompts().warning(QStringLiteral("Cet élève n'a plus aucun frais restant à payer parmi ceux que vous êtes "
                                         "autorisé à percevoir."));
        return;
    }
    auto *f = new TVersementPensionParFrais(s, frais, parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

// The result points into m_frais, so it is only valid until rechargerFrais replaces that list. It
// is null when nothing is selected or the id is no longer in m_frais.
const TFraisAPayer *TVersementPensionParFrais::fraisChoisi() const
{
    const int i = ComboBoxFraisAPayer->currentIndex();
    if (i < 0)
        return nullptr;
    const int id = ComboBoxFraisAPayer->itemData(i).toInt();
    for (const TFraisAPayer &f : m_frais)
        if (f.idFrais == id)
            return &f;
    return nullptr;
}

void TVersementPensionParFrais::ComboBoxFraisAPayerChange()
{
    // The situation is reset first, so with no selection or a failed load the fields show the
    // TSituationFrais defaults and not the previous fee.
    m_situationFrais = {};
    const int i = ComboBoxFraisAPayer->currentIndex();
    if (i >= 0) {
        const int id = ComboBoxFraisAPayer->itemData(i).toInt();
        TSituationFrais s;
        if (screenui::attempt([&] { s = situationFrais(m_s.matricule, id); }))
            m_situationFrais = s;
    }
    versementui::afficherMontant(EditMontantFrais, m_situationFrais.montantFrais);
    versementui::afficherMontant(EditDejaVerse, m_situationFrais.dejaVerse);
    versementui::afficherMontant(EditMontantReduction, m_situationFrais.reduction);
    versementui::afficherMontant(EditResteAPayer, m_situationFrais.reste);
    // qMax keeps the maximum from going below 0 when the rest is negative.
    EditMontantVersement->setMaximum(qMax(0.0, m_situationFrais.reste));
    EditMontantVersement->setValue(m_situationFrais.reste);
    // A reduction is offered only while a fee is selected.
    offrirReduction(CheckBoxReduction, m_reduction, BitBtnAppliquerReduction,
                    i >= 0 && reductionOfferte(m_situationFrais.dejaVerse));
}

void TVersementPensionParFrais::rechargerFrais()
{
    // The selected fee id is remembered (0 when none) so the same fee can be reselected after the
    // reload.
    const int avant = ComboBoxFraisAPayer->currentIndex() >= 0
                          ? ComboBoxFraisAPayer->itemData(ComboBoxFraisAPayer->currentIndex()).toInt()
                          : 0;
    QList<TFraisAPayer> frais;
    // If reloading fails, the old list and selection are kept untouched.
    if (!screenui::attempt([&] { frais = fraisRestantsAPayer(m_s.matricule, session().Login); }))
        return;
    m_frais = frais;
    {
        // The blocker keeps clear, addItem and setCurrentIndex from running
        // ComboBoxFraisAPayerChange on a half-filled list; it is called once after the block ends.
        const QSignalBlocker bloque(ComboBoxFraisAPayer);
        ComboBoxFraisAPayer->clear();
        for (const TFraisAPayer &f : m_frais)
            ComboBoxFraisAPayer->addItem(f.libelle, f.idFrais);
        const int i = ComboBoxFraisAPayer->findData(avant);
        // If the previous fee is gone from the list, the first fee is selected; with an empty
        // list, the index is -1.
        ComboBoxFraisAPayer->setCurrentIndex(i >= 0 ? i : (m_frais.isEmpty() ? -1 : 0));
    }
    ComboBoxFraisAPayerChange();
}

void TVersementPensionParFrais::CheckBoxReductionClick()
{
    basculerReduction(CheckBoxReduction, m_reduction, BitBtnAppliquerReduction);
}

void TVersementPensionParFrais::BitBtnAppliquerReductionClick()
{
    if (m_reduction->appliquer())
        rechargerFrais();
}

void TVersementPensionParFrais::BitBtnEnregistrerClick()
{
    if (m_enregistre || !BitBtnEnregistrer->isEnabled())
        return;
    TBoutonOccupe occupe(BitBtnEnregistrer);
    if (!versementui::montantLisible(EditMontantVersement))
        return;
    const qint64 montant = EditMontantVersement->centimes();
    const TFraisAPayer *frais = fraisChoisi();
    // Passed separately from frais, so the check can tell an empty selection from an id missing in
    // m_frais.
    const bool choisi = ComboBoxFraisAPayer->currentIndex() >= 0;
    if (!screenui::attempt([&] {
            verifierVersementParFrais(choisi, montant, money::toCentimes(m_situationFrais.reste), frais != nullptr);
        }))
        return;
    // Same confirmation as on the other screen, judged on the selected fee's already-paid amount.
    if (premierVersementAConfirmer(m_situationFrais.dejaVerse)
        && !prompts().question(QStringLiteral("Une fois ce versement validé, il ne sera plus possible de réduire ce "
                                              "frais pour cet élève\r\nConfirmez-vous ce versement?")))
        return;
    TResultatVersement r;
    if (!screenui::attempt(
            [&] { r = enregistrerVersementFrais(m_s.matricule, frais->idFrais, money::fromCentimes(montant)); },
            kEchecEnregistrement)
        || r.numeroRecu.isEmpty())
        return;
    // Set before printing, for the same reason as on the other screen.
    m_enregistre = true;
    playSuccessSound();
    // This screen shows the preview only: no second copy behind it.
    screenui::attempt(
        [&] {
            impressionrecu::imprimerApresVersement(r.numeroRecu, r.motifsReduction, CheckBoxApercu->isChecked(), false);
        },
        kEchecImpression);
    // The screen closes once the payment is recorded, whether printing succeeded or not.
    close();
}
