/*
 * Builds the per-student fee screens: a reusable reduction panel, a dialog that wraps it, and a
 * dialog that moves level fees onto or off one student. TReductionControls needs load first; it
 * fills the fee and reason combos for the student's level and the session year and stores the
 * reduction ceiling. fraisChange refreshes that ceiling, and motifChange and appliquer use it to
 * cap and check the amount. The static open functions run their checks before building a dialog
 * and return early when a check fails or there is nothing to do. Database calls run inside
 * screenui::attempt or a local catch-all wrapper, and several callers stop on their bool result.
 */
#include "fees/UnitFraisEleve.h"
#include "core/ALDataModuleU.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "core/TransactionOutcome.h"
#include "core/Money.h"
#include "core/Session.h"
#include "fees/FeesUi.h"
#include "fees/FraisParEleve.h"
#include "fees/SaisieMontant.h"
#include "fees/UniteCFrais.h"
#include "school/SchoolUi.h"
#include "school/UniteCMotifReduction.h"
#include "ui/ComboLoader.h"
#include "ui/MoneyEdit.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QComboBox>
#include <functional>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- reduction controls

TReductionControls::TReductionControls(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TReductionControls"));
    ComboBoxFrais = new QComboBox(this);
    ComboBoxFrais->setObjectName(QStringLiteral("ComboBoxFrais"));
    ComboBoxMotif = new QComboBox(this);
    ComboBoxMotif->setObjectName(QStringLiteral("ComboBoxMotif"));
    EditReduction = saisiemontant::creer(this, QStringLiteral("EditReduction"));
    LabelMontant = new QLabel(this);
    LabelMontant->setObjectName(QStringLiteral("LabelMontant"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Sélectionner un Frais :"), ComboBoxFrais);
    form->addRow(QStringLiteral("Montant :"), LabelMontant);
    form->addRow(QStringLiteral("Motif :"), ComboBoxMotif);
    form->addRow(QStringLiteral("Réduction :"), EditReduction);
    // activated fires only on a user choice, not on programmatic index changes, so filling the
    // combos in load does not trigger fraisChange or motifChange.
    connect(ComboBoxFrais, &QComboBox::activated, this, [this] { fraisChange(); });
    connect(ComboBoxMotif, &QComboBox::activated, this, [this] { motifChange(); });
}

void TReductionControls::load(const QString &matricule, const QString &loginFilter)
{
    // Stored before the attempt, so later handlers use this student even if loading throws.
    m_matricule = matricule;
    screenui::attempt([&] {
        const TEleveFrais e = eleveFraisInfo(matricule);
        choosers::LoadComboboxFraisByNiveau(ComboBoxFrais, e.niveau, session().Annee, false, loginFilter, matricule);
        choosers::LoadComboboxMotifReduction(ComboBoxMotif, session().Annee, false);
        // No reason is preselected, so motifChange proposes nothing until the user picks one.
        ComboBoxMotif->setCurrentIndex(-1);
        // The limit of the first fee shown is already net of what was paid on it.
        const TCFrais *f = combo::current<TCFrais>(ComboBoxFrais);
        // With no fee in the combo the ceiling is 0, and the label shows 0.
        m_plafond = f ? plafondReduction(matricule, f->GetId()) : 0;
        // Uses 2 decimals when toCentimes(m_plafond) is not a multiple of 100 and none otherwise,
        // e.g. 150050 leaves 50 and prints with 2; the same rule formats the proposal in
        // motifChange.
        LabelMontant->setText(money::format(m_plafond, money::toCentimes(m_plafond) % 100 ? 2 : 0));
    });
}

// open calls this after construction to refuse the dialog when no reduction reason exists.
bool TReductionControls::hasMotifs() const { return ComboBoxMotif->count() > 0; }

void TReductionControls::fraisChange()
{
    const TCFrais *f = combo::current<TCFrais>(ComboBoxFrais);
    // Without a selected fee, the ceiling and label are left untouched.
    if (!f)
        return;
    // If the lookup throws, m_plafond keeps the previous fee's value and the label below shows
    // that stale value.
    screenui::attempt([&] { m_plafond = plafondReduction(m_matricule, f->GetId()); });
    LabelMontant->setText(money::format(m_plafond, money::toCentimes(m_plafond) % 100 ? 2 : 0));
    // Recomputes the proposal, since a non-variable reason depends on the new fee's amount and
    // every proposal is capped by the new ceiling.
    motifChange();
}

void TReductionControls::motifChange()
{
    const TCMotifReduction *m = combo::current<TCMotifReduction>(ComboBoxMotif);
    const TCFrais *f = combo::current<TCFrais>(ComboBoxFrais);
    if (!m || !f)
        return;
    // A MontantVariable reason proposes its value as is; any other type multiplies the value by
    // the fee amount, e.g. 0.25 on a fee of 40000 proposes 10000.
    double propose = m->GetTypeReduction() == TCMotifReduction::MontantVariable
                         ? m->GetValeurReduction()
                         : m->GetValeurReduction() * f->GetMontant();
    // The rounded proposal never exceeds the ceiling: 10000 against a ceiling of 6000 becomes
    // 6000.
    propose = money::min(money::round(propose), m_plafond);
    saisiemontant::oublierRefus(EditReduction);
    EditReduction->setText(money::format(propose, money::toCentimes(propose) % 100 ? 2 : 0));
}

bool TReductionControls::appliquer()
{
    const TCMotifReduction *m = combo::current<TCMotifReduction>(ComboBoxMotif);
    const TCFrais *f = combo::current<TCFrais>(ComboBoxFrais);
    if (!m || !f)
        return false;
    double montant = 0;
    // Unparsable text and a negative amount get the same message; zero is accepted.
    if (!saisiemontant::lire(EditReduction, montant) || money::less(montant, 0)) {
        playFailureSound();
        prompts().error(QStringLiteral("Le montant de la réduction est incorrect."));
        return false;
    }
    // The upper bound is inclusive: an amount equal to m_plafond passes.
    if (money::greater(montant, m_plafond)) {
        playFailureSound();
        prompts().error(QStringLiteral("Le montant de la réduction doit être inférieur au montant du Frais."));
        return false;
    }
    TReductionResult r;
    // If attempt reports failure, appliquer returns false without emitting applied, so the
    // wrapping dialog stays open.
    if (!screenui::attempt([&] { r = applyReduction(*f, m_matricule, *m, montant); },
                           QStringLiteral("Une erreur est survenue. Opération annulée.\r")))
        return false;
    playSuccessSound();
    // One message for every instalment reached, not one dialog each.
    if (!r.messages.isEmpty())
        prompts().information(r.messages.join(QStringLiteral("\r\n\r\n")));
    // Emitted only after a successful apply and after any messages are shown.
    emit applied();
    return true;
}

// ---------------------------------------------------------------- reduction screen

TFormReduireFais::TFormReduireFais(const QString &matricule, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormReduireFais"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Appliquer une réduction à un frais pour un élève donné"));
    m_controls = new TReductionControls(this);
    auto *enregistrer = screenui::makeButton(this, QStringLiteral("Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    // Save needs both archive editing and the REDUCTION_FRAIS_PAR_ELEVE right; Close stays
    // enabled.
    enregistrer->setEnabled(session().CanEditArchive && session().hasRight(QStringLiteral("REDUCTION_FRAIS_PAR_ELEVE")));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enregistrer);
    buttons->addWidget(fermer);
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_controls);
    v->addLayout(buttons);
    // load runs here in the constructor, so open can query hasMotifs right after building the
    // dialog.
    m_controls->load(matricule);
    // The dialog closes only when appliquer returns true; a rejected amount leaves it open for
    // correction.
    connect(enregistrer, &QPushButton::clicked, this, [this] {
        if (m_controls->appliquer())
            close();
    });
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
}

void TFormReduireFais::open(QWidget *parent, const QString &matricule)
{
    bool bloque = false;
    // If the check itself throws, attempt returns false and no dialog is built.
    if (!screenui::attempt([&] { bloque = reductionBloqueeParVersement(matricule); }))
        return;
    if (bloque) {
        prompts().warning(QStringLiteral("Cet élève a déjà effectué un versement.\r\n Impossible de réduire les frais.\r\n"
                                         "Veuillez annuler tous les versements effectués par cet élève avant de "
                                         "réaliser cette opération."));
        return;
    }
    auto *f = new TFormReduireFais(matricule, parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    if (!f->m_controls->hasMotifs()) {
        prompts().warning(QStringLiteral("Aucun motif de reduction enregistrer.\r\n Veuillez d'abord enregistrer les "
                                         "motifs de reduction."));
        // The dialog is deleted directly because it is never closed here, so WA_DeleteOnClose does
        // not apply.
        delete f;
        return;
    }
    modal::run(f);
}

// ---------------------------------------------------------------- fees of one student

TFormParametrageFraisParEleve::TFormParametrageFraisParEleve(const QString &matricule, bool beforePayment,
                                                             QWidget *parent)
    : QDialog(parent), m_matricule(matricule)
{
    setObjectName(QStringLiteral("TFormParametrageFraisParEleve"));
    // beforePayment changes only the window title in this constructor; lists and buttons are the
    // same either way.
    setWindowTitle(applicationTitle() + (beforePayment ? QStringLiteral(" -- Paramétrage des frais par élève")
                                                       : QStringLiteral(" -- Paramétrage des tranches par élève")));
    ListBoxFraisNiveau = new QListWidget(this);
    ListBoxFraisNiveau->setObjectName(QStringLiteral("ListBoxFraisNiveau"));
    ListBoxFraisEleve = new QListWidget(this);
    ListBoxFraisEleve->setObjectName(QStringLiteral("ListBoxFraisEleve"));
    auto *gauche = new QLabel(QStringLiteral("Frais du niveau non attribués a l'élève"), this);
    gauche->setObjectName(QStringLiteral("LabelFraisNiveau"));
    auto *droite = new QLabel(QStringLiteral("Les frais de l'élève"), this);
    droite->setObjectName(QStringLiteral("LabelFraisEleve"));
    // If the student lookup fails, the right label keeps its generic text.
    screenui::attempt([&] {
        const TEleveFrais e = eleveFraisInfo(matricule);
        droite->setText(QStringLiteral("Frais attribués à l'élève ") + e.nom + QStringLiteral(" ") + e.prenom
                        + QStringLiteral(" -- ") + e.matricule + QStringLiteral(" -- ") + e.classe);
    });
    auto *ajouter = screenui::makeButton(this, QStringLiteral("Ajouter"), QStringLiteral("BitBtnAjouter"));
    auto *retirer = screenui::makeButton(this, QStringLiteral("Retirer"), QStringLiteral("BitBtnRetirer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    // Add and Remove share one flag: archive editing allowed and the PARAMETRE_FRAIS_PAR_ELEVE
    // right.
    const bool write = session().CanEditArchive && session().hasRight(QStringLiteral("PARAMETRE_FRAIS_PAR_ELEVE"));
    ajouter->setEnabled(write);
    retirer->setEnabled(write);
    auto *cols = new QHBoxLayout;
    auto *l = new QVBoxLayout;
    l->addWidget(gauche);
    l->addWidget(ListBoxFraisNiveau);
    auto *mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(ajouter);
    mid->addWidget(retirer);
    mid->addStretch();
    auto *r = new QVBoxLayout;
    r->addWidget(droite);
    r->addWidget(ListBoxFraisEleve);
    cols->addLayout(l);
    cols->addLayout(mid);
    cols->addLayout(r);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(fermer);
    auto *v = new QVBoxLayout(this);
    v->addLayout(cols);
    v->addLayout(bottom);
    connect(ajouter, &QPushButton::clicked, this, [this] { BitBtnAjouterClick(); });
    connect(retirer, &QPushButton::clicked, this, [this] { BitBtnRetirerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
    resize(720, 420);
    reload();
}

void TFormParametrageFraisParEleve::open(QWidget *parent, const QString &matricule, bool beforePayment)
{
    QList<int> ids;
    // Only whether the list is empty matters here; the ids are not passed to the dialog.
    if (!screenui::attempt([&] { ids = fraisModifiablesPourEleve(matricule, session().Login); }))
        return;
    if (ids.isEmpty()) {
        // When beforePayment is true, an empty list returns silently with no message.
        if (!beforePayment)
            prompts().information(QStringLiteral("Cet élève a déjà effectué des versements dans tous les frais paramétrés "
                                                 "pour son niveau.\r\nImpossible de modifier les frais qu'il doit payer"));
        return;
    }
    auto *f = new TFormParametrageFraisParEleve(matricule, beforePayment, parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

namespace {
// Each row keeps the fee id under Qt::UserRole so choisi can look the fee up again; the text shows
// label and formatted amount.
void remplir(QListWidget *list, const QList<TCFrais> &fees)
{
    list->clear();
    for (const TCFrais &f : fees) {
        auto *item = new QListWidgetItem(f.GetLibelle() + QStringLiteral(" -- ") + money::format(f.GetMontant()), list);
        item->setData(Qt::UserRole, f.GetId());
    }
}
std::optional<TCFrais> choisi(QListWidget *list)
{
    // Returns nullopt when no row is current; otherwise the fee is fetched anew by the id stored
    // in the row.
    QListWidgetItem *item = list->currentItem();
    if (!item)
        return std::nullopt;
    return TCFrais::FindById(item->data(Qt::UserRole).toInt());
}
} // namespace

void TFormParametrageFraisParEleve::reload()
{
    screenui::attempt([this] {
        // Each query runs before its list is cleared: if the first throws neither list changes,
        // and if the second throws only the left list is refreshed.
        remplir(ListBoxFraisNiveau, fraisNonAttribuesAEleve(m_matricule, session().Login));
        remplir(ListBoxFraisEleve, fraisAttribuesAEleve(m_matricule, session().Login));
    });
}

namespace {

// Giving and taking a fee report their failures in their own words (the
// operation's text carries them, per branch for "Retirer"): shown as they
// are, never behind a second prefix.
bool essayerTexteOperation(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const TRefusal &r) {
        screenui::showRefusal(r);
    } catch (const TUncertainOutcome &e) {
        screenui::showFailure(e);
    } catch (const TAppException &e) {
        // Closes every dataset of the data module, when an instance exists, before the failure
        // sound and the exception's own message.
        if (TALDataModule *dm = TALDataModule::instance())
            dm->CloseAllDataSet();
        playFailureSound();
        prompts().error(e.message());
    } catch (const std::exception &e) {
        screenui::showFailure(e);
    } catch (...) {
        // Anything not derived from std::exception is reported as an unexpected error.
        screenui::showFailure(TAppException(QStringLiteral("Erreur inattendue.")));
    }
    // Every catch branch falls through to false.
    return false;
}

} // namespace

void TFormParametrageFraisParEleve::BitBtnAjouterClick()
{
    std::optional<TCFrais> f;
    // A failed lookup leaves f empty, which then yields the same no-selection error.
    screenui::attempt([&] { f = choisi(ListBoxFraisNiveau); });
    if (!f) {
        playFailureSound();
        prompts().error(QStringLiteral("Aucun Frais sélectionné pour être ajouté à un élève"));
        return;
    }
    // The success sound plays only on success; reload runs either way so both lists reflect the
    // database after a refused or failed change.
    if (essayerTexteOperation([&] { ajouterFraisAEleve(*f, m_matricule); }))
        playSuccessSound();
    reload();
}

void TFormParametrageFraisParEleve::BitBtnRetirerClick()
{
    std::optional<TCFrais> f;
    screenui::attempt([&] { f = choisi(ListBoxFraisEleve); });
    if (!f) {
        playFailureSound();
        prompts().error(QStringLiteral("Aucun Frais sélectionné pour suppression"));
        return;
    }
    // Same pattern as Ajouter: success sound only on success, reload regardless.
    if (essayerTexteOperation([&] { retirerFraisEleve(*f, m_matricule); }))
        playSuccessSound();
    reload();
}
