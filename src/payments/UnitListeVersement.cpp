/*
 * Screen listing payment receipts under the filters: search criterion and text, optional period,
 * class, fee, tranche and a three-state validity box. filtre turns the widgets into a
 * listeversement::TFiltre, which reload passes to charger and total, then refills the grid while
 * keeping the current receipt selected. The buttons act on the selected row through courant:
 * cancel (with double authentication when required), print a duplicate or reprint, change the bank
 * reference. Nouveau runs a callback registered for the whole process with setNouveauVersement.
 * Some buttons are enabled once at construction, others by majBoutons on each row change.
 */
#include "payments/UnitListeVersement.h"

#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "fees/UniteCFrais.h"
#include "fees/UniteCTranche.h"
#include "payments/UnitFormRecu.h"
#include "payments/UnitModifReferenceBanque.h"
#include "reports/ReportOutput.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "security/DoubleAuthenticationU.h"
#include "security/UnitDroits.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

TFormListeVersement::TNouveau &nouveauVersement()
{
    static TFormListeVersement::TNouveau f;
    return f;
}

const QString kAucunVersement = QStringLiteral("Aucun versement sélectionné.");
// Used by imprimer; the other message by cancellation and bank reference change.
const QString kAucunVersementImpression = QStringLiteral("Aucun Versement sélectionné.");

} // namespace

void TFormListeVersement::setNouveauVersement(TNouveau nouveau) { nouveauVersement() = std::move(nouveau); }

void TFormListeVersement::open(QWidget *parent)
{
    auto *f = new TFormListeVersement(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

TFormListeVersement::TFormListeVersement(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormListeVersement"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des versements de pension"));

    ComboBoxCritere = new QComboBox(this);
    ComboBoxCritere->setObjectName(QStringLiteral("ComboBoxCritere"));
    // The item order is the order of listeversement::Critere, since filtre casts the index clamped
    // to 0..3.
    ComboBoxCritere->addItems({QStringLiteral("Nom(s)"), QStringLiteral("Matricule"), QStringLiteral("Numéro reçu"),
                               QStringLiteral("N° Ref. Banque")});
    EditRecherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 40);
    CheckBoxPeriode = new QCheckBox(QStringLiteral("Période"), this);
    CheckBoxPeriode->setObjectName(QStringLiteral("CheckBoxPeriode"));
    DateEditDu = screenui::makeDateEdit(this, QStringLiteral("DateEditDu"));
    DateEditAu = screenui::makeDateEdit(this, QStringLiteral("DateEditAu"));
    ComboBoxClasse = new QComboBox(this);
    ComboBoxClasse->setObjectName(QStringLiteral("ComboBoxClasse"));
    ComboBoxFrais = new QComboBox(this);
    ComboBoxFrais->setObjectName(QStringLiteral("ComboBoxFrais"));
    ComboBoxTranche = new QComboBox(this);
    ComboBoxTranche->setObjectName(QStringLiteral("ComboBoxTranche"));
    CheckBoxValide = new QCheckBox(QStringLiteral("Versement valide"), this);
    CheckBoxValide->setObjectName(QStringLiteral("CheckBoxValide"));
    // Partially checked lists all payments, checked only valid ones, unchecked only cancelled
    // ones.
    CheckBoxValide->setTristate(true);
    CheckBoxValide->setCheckState(Qt::PartiallyChecked);
    LabelTotal = new QLabel(this);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    QFont gras = LabelTotal->font();
    gras.setBold(true);
    LabelTotal->setFont(gras);
    DBGridVersements = screenui::makeGrid(
        this, QStringLiteral("DBGridVersements"),
        {QStringLiteral("Date"), QStringLiteral("Heure"), QStringLiteral("N° Reçu"), QStringLiteral("Matricule"),
         QStringLiteral("Nom(s) et Prénom(s)"), QStringLiteral("Mtant du Versement"), QStringLiteral("Etat"),
         QStringLiteral("Banque"), QStringLiteral("Recu Banque")});
    BitBtnNouveau = screenui::makeButton(this, QStringLiteral("&Nouveau"), QStringLiteral("BitBtnNouveau"));
    BitBtnAnnuler = screenui::makeButton(this, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    BitBtnDuplicata = screenui::makeButton(this, QStringLiteral("&Duplicata"), QStringLiteral("BitBtnDuplicata"));
    BitBtnReimprimer = screenui::makeButton(this, QStringLiteral("&Réimprimer"), QStringLiteral("BitBtnReimprimer"));
    BitBtnModifierRef =
        screenui::makeButton(this, QStringLiteral("&Modifier Ref. Reçu Banque"), QStringLiteral("BitBtnModifierRef"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    m_searchTimer = new QTimer(this);
    // Single shot with SearchDelayMs, so typing restarts the countdown and one query runs after a
    // pause.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);

    auto *critere = new QGroupBox(QStringLiteral("Critère de recherche"), this);
    auto *lc = new QHBoxLayout(critere);
    lc->addWidget(ComboBoxCritere);
    lc->addWidget(new QLabel(QStringLiteral("Recherche"), critere));
    lc->addWidget(EditRecherche, 1);
    auto *periode = new QGroupBox(QStringLiteral("Période"), this);
    auto *lp = new QHBoxLayout(periode);
    lp->addWidget(CheckBoxPeriode);
    lp->addWidget(new QLabel(QStringLiteral("Du :"), periode));
    lp->addWidget(DateEditDu);
    lp->addWidget(new QLabel(QStringLiteral("Au :"), periode));
    lp->addWidget(DateEditAu);
    auto *classe = new QGroupBox(QStringLiteral("Classe"), this);
    auto *lk = new QHBoxLayout(classe);
    lk->addWidget(ComboBoxClasse);
    auto *frais = new QGroupBox(QStringLiteral("Sélectionner un frais et une tranche"), this);
    auto *lf = new QHBoxLayout(frais);
    lf->addWidget(new QLabel(QStringLiteral("Frais :"), frais));
    lf->addWidget(ComboBoxFrais, 1);
    lf->addWidget(new QLabel(QStringLiteral("Tranche :"), frais));
    lf->addWidget(ComboBoxTranche);
    auto *filtres = new QGridLayout;
    filtres->addWidget(critere, 0, 0);
    filtres->addWidget(periode, 0, 1);
    filtres->addWidget(classe, 1, 0);
    filtres->addWidget(frais, 1, 1);
    auto *ligneEtat = new QHBoxLayout;
    ligneEtat->addWidget(CheckBoxValide);
    ligneEtat->addStretch();
    ligneEtat->addWidget(LabelTotal);
    auto *boutons = new QHBoxLayout;
    for (QPushButton *b : {BitBtnNouveau, BitBtnAnnuler, BitBtnDuplicata, BitBtnReimprimer, BitBtnModifierRef})
        boutons->addWidget(b);
    boutons->addStretch();
    boutons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(filtres);
    lay->addLayout(ligneEtat);
    lay->addWidget(DBGridVersements, 1);
    lay->addLayout(boutons);
    // Only the name column stretches with the window.
    DBGridVersements->horizontalHeader()->setSectionResizeMode(listeversement::ColNom, QHeaderView::Stretch);
    resize(1100, 620);

    screenui::attempt([this] {
        const QDate today = getServerDateTime().date();
        const QSignalBlocker b1(DateEditDu), b2(DateEditAu), b3(ComboBoxClasse);
        // Default period is Monday of the current week to today by server date: on a Thursday
        // dayOfWeek is 4, so addDays(-3) gives Monday.
        DateEditDu->setDate(today.addDays(1 - today.dayOfWeek()));
        DateEditAu->setDate(today);
        choosers::LoadComboboxClasse(ComboBoxClasse, session().Annee, QString(), true);
    });
    // The dates stay disabled until the period box is checked.
    DateEditDu->setEnabled(false);
    DateEditAu->setEnabled(false);
    // Fees load after the class combo, since they depend on the selected class.
    chargerFrais();

    // Commands that do not depend on the current receipt.
    bool nouveauVisible = false;
    bool multi = false;
    screenui::attempt([&] {
        nouveauVisible = sessionCommandVisibility().isVisible(CommandId::VersementNouveau);
        multi = listeversement::plusieursBanques();
    });
    // Nouveau needs the command to be visible and a registered callback at construction time.
    BitBtnNouveau->setEnabled(nouveauVisible && bool(nouveauVersement()));
    // Changing the bank reference needs the command visible and more than one bank.
    BitBtnModifierRef->setEnabled(nouveauVisible && multi);
    // Duplicates depend only on the print right, not on the row; imprimer still needs a selected
    // row.
    BitBtnDuplicata->setEnabled(session().hasRight(droit::EleveImpression));

    // Typing only restarts the timer: one query once the user pauses.
    connect(EditRecherche, &QLineEdit::textChanged, this, [this] { m_searchTimer->start(); });
    // Return reloads at once; reload stops the pending timer.
    connect(EditRecherche, &QLineEdit::returnPressed, this, &TFormListeVersement::reload);
    connect(m_searchTimer, &QTimer::timeout, this, &TFormListeVersement::reload);
    // The text is cleared with its signals blocked, so no timer starts and only one reload runs.
    connect(ComboBoxCritere, &QComboBox::currentIndexChanged, this, [this] {
        const QSignalBlocker block(EditRecherche);
        EditRecherche->clear();
        reload();
    });
    connect(CheckBoxPeriode, &QCheckBox::toggled, this, [this](bool on) {
        DateEditDu->setEnabled(on);
        DateEditAu->setEnabled(on);
        reload();
    });
    // Date changes reload only while the period filter is on.
    const auto dateChangee = [this] {
        if (CheckBoxPeriode->isChecked())
            reload();
    };
    connect(DateEditDu, &QDateEdit::dateChanged, this, dateChangee);
    connect(DateEditAu, &QDateEdit::dateChanged, this, dateChangee);
    // Fees, and through chargerFrais tranches, are refilled before reloading, so the filter reads
    // the new lists.
    connect(ComboBoxClasse, &QComboBox::currentIndexChanged, this, [this] {
        chargerFrais();
        reload();
    });
    connect(ComboBoxFrais, &QComboBox::currentIndexChanged, this, [this] {
        chargerTranches();
        reload();
    });
    connect(ComboBoxTranche, &QComboBox::currentIndexChanged, this, &TFormListeVersement::reload);
    connect(CheckBoxValide, &QCheckBox::stateChanged, this, &TFormListeVersement::reload);
    // trierPar computes the new sort column and direction from the current ones; they are kept in
    // members for filtre.
    connect(DBGridVersements->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        listeversement::TFiltre f;
        f.tri = m_tri;
        f.descendant = m_descendant;
        listeversement::trierPar(f, listeversement::Colonne(section));
        m_tri = f.tri;
        m_descendant = f.descendant;
        reload();
    });
    connect(DBGridVersements, &QTableWidget::currentCellChanged, this, [this] { majBoutons(); });
    connect(BitBtnNouveau, &QPushButton::clicked, this, &TFormListeVersement::BitBtnNouveauClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &TFormListeVersement::BitBtnAnnulerClick);
    connect(BitBtnDuplicata, &QPushButton::clicked, this, &TFormListeVersement::BitBtnDuplicataClick);
    connect(BitBtnReimprimer, &QPushButton::clicked, this, &TFormListeVersement::BitBtnReimprimerClick);
    connect(BitBtnModifierRef, &QPushButton::clicked, this, &TFormListeVersement::BitBtnModifierRefClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);

    reload();
}

listeversement::TFiltre TFormListeVersement::filtre() const
{
    listeversement::TFiltre f;
    // Index 0 is the all-classes entry and leaves codeClasse empty.
    if (ComboBoxClasse->currentIndex() > 0)
        if (const TCClasse *c = combo::current<TCClasse>(ComboBoxClasse))
            f.codeClasse = c->GetCode();
    switch (CheckBoxValide->checkState()) {
    case Qt::Checked: f.etat = listeversement::EtatFiltre::Valides; break;
    case Qt::Unchecked: f.etat = listeversement::EtatFiltre::Annules; break;
    default: f.etat = listeversement::EtatFiltre::Tous; break;
    }
    // The "(Tous les frais)" entry carries a TCFrais built with id 0, so choosing it gives idFrais
    // 0.
    if (const TCFrais *fr = combo::current<TCFrais>(ComboBoxFrais))
        f.idFrais = fr->GetId();
    if (const TCTranche *t = combo::current<TCTranche>(ComboBoxTranche))
        f.idTranche = t->GetId();
    // The clamp keeps an index of -1 (empty combo) inside the four criteria.
    f.critere = listeversement::Critere(qBound(0, ComboBoxCritere->currentIndex(), 3));
    f.texte = EditRecherche->text();
    f.periode = CheckBoxPeriode->isChecked();
    f.debut = DateEditDu->date();
    f.fin = DateEditAu->date();
    f.tri = m_tri;
    f.descendant = m_descendant;
    return f;
}

void TFormListeVersement::chargerFrais()
{
    // Blocked so the refill sends no currentIndexChanged; tranches are refilled here instead, and
    // the caller reloads.
    const QSignalBlocker block(ComboBoxFrais);
    QString classe;
    if (ComboBoxClasse->currentIndex() > 0)
        if (const TCClasse *c = combo::current<TCClasse>(ComboBoxClasse))
            classe = c->GetCode();
    screenui::attempt([&] { listeversement::LoadComboboxFrais(ComboBoxFrais, classe); });
    chargerTranches();
}

void TFormListeVersement::chargerTranches()
{
    const QSignalBlocker block(ComboBoxTranche);
    const TCFrais *fr = combo::current<TCFrais>(ComboBoxFrais);
    // With no current fee, tranches load for id 0.
    screenui::attempt([&] { listeversement::LoadComboboxTranche(ComboBoxTranche, fr ? fr->GetId() : 0); });
}

void TFormListeVersement::reload()
{
    // Stops a pending search so it does not run again right after this reload.
    m_searchTimer->stop();
    const listeversement::TFiltre f = filtre();
    const int ancien = screenui::selectedRow(DBGridVersements);
    // The receipt number, not the row index, is kept so the same receipt is reselected after a
    // resort or refilter.
    const QString numeroCourant = ancien >= 0 && ancien < m_lignes.size() ? m_lignes.at(ancien).numero : QString();
    const bool ok = screenui::attempt([&] {
        // m_loads counts every query attempt, failed ones included.
        ++m_loads;
        m_lignes = listeversement::charger(f);
        m_total = listeversement::total(f);
    });
    // A failed query shows an empty list and a zero total rather than stale rows.
    if (!ok) {
        m_lignes.clear();
        m_total = 0;
    }
    screenui::TGridRows rows;
    rows.reserve(m_lignes.size());
    for (const listeversement::TLigne &l : m_lignes)
        rows.append({l.date, l.heure, l.numero, l.matricule, l.nom, money::format(l.montant, 2), l.etat, l.banque,
                     l.referenceBanque});
    DBGridVersements->setUpdatesEnabled(false);
    // Blocked while filling so selection changes do not call majBoutons per row; it is called once
    // at the end.
    const QSignalBlocker block(DBGridVersements);
    screenui::fillGrid(DBGridVersements, rows);
    for (int r = 0; r < m_lignes.size(); ++r) {
        // Cancelled payments show in red on every column.
        const QColor couleur = m_lignes.at(r).valide() ? QColor(Qt::black) : QColor(Qt::red);
        for (int c = 0; c < listeversement::NbColonnes; ++c)
            if (QTableWidgetItem *it = DBGridVersements->item(r, c)) {
                it->setForeground(couleur);
                if (c == listeversement::ColMontant)
                    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        // Reselects the previous receipt when it is still listed; otherwise no row is made current
        // here.
        if (!numeroCourant.isEmpty() && m_lignes.at(r).numero == numeroCourant)
            DBGridVersements->setCurrentCell(r, 0);
    }
    DBGridVersements->setUpdatesEnabled(true);
    LabelTotal->setText(QStringLiteral("Total des versements : ") + money::format(m_total, 2) + QStringLiteral(" F CFA"));
    majBoutons();
}

void TFormListeVersement::majBoutons()
{
    const int row = screenui::selectedRow(DBGridVersements);
    // Cancel and reprint apply only to a valid payment on a real row.
    const bool valide = row >= 0 && row < m_lignes.size() && m_lignes.at(row).valide();
    const TSession &s = session();
    // Cancelling needs an active year and its right; reprinting needs CanEditArchive and its
    // right.
    BitBtnAnnuler->setEnabled(s.AnneeActive && s.hasRight(droit::VersementAnnule) && valide);
    BitBtnReimprimer->setEnabled(s.CanEditArchive && s.hasRight(droit::VersementReimprimer) && valide);
}

// The pointer goes into m_lignes and lasts only until the next reload, which is why callers copy
// the number at once.
const listeversement::TLigne *TFormListeVersement::courant(const QString &message)
{
    const int row = screenui::selectedRow(DBGridVersements);
    if (row < 0 || row >= m_lignes.size()) {
        playFailureSound();
        prompts().warning(message);
        return nullptr;
    }
    return &m_lignes.at(row);
}

void TFormListeVersement::BitBtnNouveauClick()
{
    // A copy, so the call uses the callback as registered when clicked; the list reloads whether
    // the call fails or not.
    const TNouveau nouveau = nouveauVersement();
    if (!nouveau)
        return;
    screenui::attempt([&] { nouveau(this); });
    reload();
}

void TFormListeVersement::BitBtnAnnulerClick()
{
    const listeversement::TLigne *l = courant(kAucunVersement);
    if (!l)
        return;
    const QString numero = l->numero;
    // Anything but Done, failure included, stops before the confirmation.
    if (screenui::run([&] { listeversement::verifierAnnulable(numero); }) != screenui::Outcome::Done)
        return;
    if (!prompts().question(QStringLiteral("Confirmez-vous l'annulation de ce versement?")))
        return;
    bool requise = false;
    if (!screenui::attempt([&] { requise = listeversement::doubleAuthentificationRequise(); }))
        return;
    // The dialog opens with both password fields empty; the cancellation
    // checks the passwords again itself.
    TDoubleAuthPasswords motsDePasse;
    if (requise) {
        const std::optional<TDoubleAuthPasswords> saisis = TFormDoubleAuthentication::askPasswords(this);
        if (saisis)
            motsDePasse = *saisis;
    }
    const bool fait = screenui::attempt(
        [&] { listeversement::annulerVersement(numero, motsDePasse.password1, motsDePasse.password2); });
    if (fait) {
        playSuccessSound();
        prompts().information(QStringLiteral("Versement annulé avec succès."));
    }
    // Reloads even after a failure, so the grid shows the payment's current state.
    reload();
}

void TFormListeVersement::imprimer(bool duplicata)
{
    const listeversement::TLigne *l = courant(kAucunVersementImpression);
    if (!l)
        return;
    const QString numero = l->numero;
    screenui::attempt(
        [&] {
            TFormRecu recu;
            recu.ImprimeRecu(numero, duplicata);
            // Two per sheet only when the school parameter is "1" after trimming; the default "0"
            // prints the half-A4 receipt alone. documentA4(2) puts two copies on one A4 sheet.
            const bool deuxParPage = TParametre::GetParamValueText(session().Annee,
                                                                   QStringLiteral("TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER"),
                                                                   QStringLiteral("0"))
                                         .trimmed()
                                     == QLatin1String("1");
            previewReport(deuxParPage ? recu.documentA4(2) : recu.document(), TFormRecu::caption());
        },
        QStringLiteral("Une erreur est survenue lors de l'impression du reçu.\r"));
}

// Duplicate prints with duplicata true and is marked "Duplicata" or "Annulé"; a reprint passes
// false.
void TFormListeVersement::BitBtnDuplicataClick() { imprimer(true); }

void TFormListeVersement::BitBtnReimprimerClick() { imprimer(false); }

void TFormListeVersement::BitBtnModifierRefClick()
{
    const listeversement::TLigne *l = courant(kAucunVersement);
    if (!l)
        return;
    const QString numero = l->numero;
    int banques = 0;
    if (!screenui::attempt([&] { banques = listeversement::nombreBanques(); }))
        return;
    // Without any configured bank the reference screen does not open.
    if (banques == 0) {
        playFailureSound();
        prompts().warning(
            QStringLiteral("Aucune banque configurée.\r\nAller dans le menu Scolarite/Gestion des banques/caisses."));
        return;
    }
    auto *d = new TFormModifReferenceBanque(numero, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // The list reloads only when the reference dialog is accepted.
    connect(d, &QDialog::accepted, this, &TFormListeVersement::reload);
    modal::run(d);
}

namespace listeversement {

void LoadComboboxFrais(QComboBox *combo, const QString &codeClasse)
{
    combo::requireBox(combo);
    combo::freeAll(combo);
    // The first entry is a TCFrais with id 0 meaning all fees; endLoad selects it.
    combo::addItem(combo, QStringLiteral("(Tous les frais)"), std::make_unique<TCFrais>(0, 0, 0, QString()));
    for (const TCFrais &f : fraisAttaches(codeClasse))
        combo::addItem(combo, f.GetLibelle(), std::make_unique<TCFrais>(f));
    combo::endLoad(combo, combo::Selection::First);
}

void LoadComboboxTranche(QComboBox *combo, int idFrais)
{
    combo::requireBox(combo);
    combo::freeAll(combo);
    // A default-built TCTranche stands for all tranches, listed first and selected.
    combo::addItem(combo, QStringLiteral("(Toutes les tranches)"), std::make_unique<TCTranche>());
    for (const TCTranche &t : tranchesDuFrais(idFrais))
        combo::addItem(combo, QStringLiteral("Tranche %1").arg(t.GetOrdre()), std::make_unique<TCTranche>(t));
    combo::endLoad(combo, combo::Selection::First);
}

} // namespace listeversement
