/*
 * Three print dialogs for payment statements share one criterion widget. TCritereImpression holds
 * the Tout / Par classe / Par niveau radios and two combos, shows only the combo of the checked
 * radio, and emits changed when the chosen scope moves. The detailed statement dialog refills its
 * fee list from the criterion's level on each change. It checks the choice with choixManquant,
 * builds bilan options, and either exports the rows or prints them under a typed or built title.
 * The summary dialog drives its fee list from checked sections instead. The reductions dialog
 * reuses the criterion but prints only the detailed form. Each dialog is created on the heap by
 * its static open, deletes itself on close and runs through modal::run.
 */
#include "payments/UnitBilanVersement.h"

#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "payments/BilanVersement.h"
#include "payments/PaymentsUi.h"
#include "payments/UnitSelectDate.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "school/UniteCNiveau.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QCheckBox *caseACocher(QWidget *parent, const QString &texte, const QString &nom, bool coche = false)
{
    // Every check box of the three dialogs is made here, with its text, object name and starting
    // state; it is unchecked unless coche is passed.
    auto *c = new QCheckBox(texte, parent);
    c->setObjectName(nom);
    c->setChecked(coche);
    return c;
}

QPushButton *boutonImprimer(QWidget *parent)
{
    return screenui::makeButton(parent, QStringLiteral("&Imprimer"), QStringLiteral("BitBtnImprimer"));
}
QPushButton *boutonFermer(QWidget *parent)
{
    return screenui::makeButton(parent, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
}
QHBoxLayout *ligneBoutons(QPushButton *imprimer, QPushButton *fermer)
{
    // The stretch is added first, so Imprimer and Fermer sit at the right edge in that order.
    auto *l = new QHBoxLayout;
    l->addStretch();
    l->addWidget(imprimer);
    l->addWidget(fermer);
    return l;
}

// The refusal of a missing choice, before anything is read.
bool choixManquant(const TCritereImpression *c)
{
    // Only the class and level criteria can lack a choice; Tout always passes. The error is shown
    // here, and true tells the caller to stop, so callers only need to return.
    if (c->critere() == TCritereImpression::Critere::ParClasse && !c->classeChoisie()) {
        prompts().error(QStringLiteral("Aucune classe sélectionnée."));
        return true;
    }
    if (c->critere() == TCritereImpression::Critere::ParNiveau && !c->niveauChoisi()) {
        prompts().error(QStringLiteral("Aucun niveau sélectionné."));
        return true;
    }
    return false;
}

} // namespace

// ---- Criterion -----------------------------------------------------------------

TCritereImpression::TCritereImpression(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Critere"));
    // The radios sit inside GroupBoxCritere; the class and level label/combo pairs take one grid
    // row each below it, and montrer decides which pair is visible.
    GroupBoxCritere = new QGroupBox(QStringLiteral("Critère d'impression"), this);
    GroupBoxCritere->setObjectName(QStringLiteral("GroupBoxCritere"));
    RadioButtonTout = new QRadioButton(QStringLiteral("Tout"), GroupBoxCritere);
    RadioButtonTout->setObjectName(QStringLiteral("RadioButtonTout"));
    RadioButtonParClasse = new QRadioButton(QStringLiteral("Par classe"), GroupBoxCritere);
    RadioButtonParClasse->setObjectName(QStringLiteral("RadioButtonParClasse"));
    RadioButtonParNiveau = new QRadioButton(QStringLiteral("Par niveau"), GroupBoxCritere);
    RadioButtonParNiveau->setObjectName(QStringLiteral("RadioButtonParNiveau"));
    auto *radios = new QHBoxLayout(GroupBoxCritere);
    radios->addWidget(RadioButtonTout);
    radios->addWidget(RadioButtonParClasse);
    radios->addWidget(RadioButtonParNiveau);
    // Tout is checked before any toggled handler is connected, so building the widget emits no
    // changed.
    RadioButtonTout->setChecked(true);

    LabelClasse = new QLabel(QStringLiteral("Classe : "), this);
    LabelClasse->setObjectName(QStringLiteral("LabelClasse"));
    ComboBoxClasse = new QComboBox(this);
    ComboBoxClasse->setObjectName(QStringLiteral("ComboBoxClasse"));
    LabelNiveau = new QLabel(QStringLiteral("Niveau : "), this);
    LabelNiveau->setObjectName(QStringLiteral("LabelNiveau"));
    ComboBoxNiveau = new QComboBox(this);
    ComboBoxNiveau->setObjectName(QStringLiteral("ComboBoxNiveau"));

    auto *grille = new QGridLayout(this);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->addWidget(GroupBoxCritere, 0, 0, 1, 2);
    grille->addWidget(LabelClasse, 1, 0);
    grille->addWidget(ComboBoxClasse, 1, 1);
    grille->addWidget(LabelNiveau, 2, 0);
    grille->addWidget(ComboBoxNiveau, 2, 1);

    // The combos are filled before the connections below exist, so loading them fires none of the
    // currentIndexChanged handlers.
    screenui::attempt([&] {
        choosers::LoadComboboxClasse(ComboBoxClasse, session().Annee, QString(), false);
        choosers::LoadComboboxNiveau(ComboBoxNiveau, session().Annee, -1, false);
    });
    // montrer is called directly because the radio handler is not yet connected; with Tout checked
    // it hides both pairs.
    montrer();

    for (QRadioButton *r : {RadioButtonTout, RadioButtonParClasse, RadioButtonParNiveau})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the radio losing its check as well as for the one gaining it;
            // acting only on the checked one gives one montrer and one changed per switch.
            if (!on)
                return;
            montrer();
            emit changed();
        });
    connect(ComboBoxClasse, &QComboBox::currentIndexChanged, this, [this] {
        // A combo change matters only while its radio is checked; changing the class combo under
        // Tout or Par niveau emits nothing.
        if (critere() == Critere::ParClasse)
            emit changed();
    });
    connect(ComboBoxNiveau, &QComboBox::currentIndexChanged, this, [this] {
        if (critere() == Critere::ParNiveau)
            emit changed();
    });
}

TCritereImpression::Critere TCritereImpression::critere() const
{
    // Tout is the fallback, so a state with no radio checked reads as Tout.
    if (RadioButtonParClasse->isChecked())
        return Critere::ParClasse;
    if (RadioButtonParNiveau->isChecked())
        return Critere::ParNiveau;
    return Critere::Tout;
}

// Checking a radio runs its toggled handler, so montrer and changed follow as for a click, unless
// that radio was already checked.
void TCritereImpression::setCritere(Critere c)
{
    (c == Critere::ParClasse ? RadioButtonParClasse : c == Critere::ParNiveau ? RadioButtonParNiveau : RadioButtonTout)
        ->setChecked(true);
}

void TCritereImpression::montrer()
{
    // At most one label/combo pair is visible: the class pair for Par classe, the level pair for
    // Par niveau, and none for Tout.
    const Critere c = critere();
    LabelClasse->setVisible(c == Critere::ParClasse);
    ComboBoxClasse->setVisible(c == Critere::ParClasse);
    LabelNiveau->setVisible(c == Critere::ParNiveau);
    ComboBoxNiveau->setVisible(c == Critere::ParNiveau);
}

bool TCritereImpression::classeChoisie() const
{
    return combo::current<TCClasse>(ComboBoxClasse) != nullptr;
}
bool TCritereImpression::niveauChoisi() const
{
    return combo::current<TCNiveau>(ComboBoxNiveau) != nullptr;
}

QString TCritereImpression::codeClasse() const
{
    // Empty outside Par classe even when the class combo holds a class, so options built from it
    // narrow by class only under that criterion.
    const TCClasse *c = critere() == Critere::ParClasse ? combo::current<TCClasse>(ComboBoxClasse) : nullptr;
    return c ? c->GetCode() : QString();
}
QString TCritereImpression::libelleClasse() const
{
    const TCClasse *c = critere() == Critere::ParClasse ? combo::current<TCClasse>(ComboBoxClasse) : nullptr;
    return c ? c->GetLibelle() : QString();
}
QString TCritereImpression::codeNiveau() const
{
    // Under Par niveau the level combo gives the code directly.
    if (critere() == Critere::ParNiveau) {
        const TCNiveau *n = combo::current<TCNiveau>(ComboBoxNiveau);
        return n ? n->GetCode() : QString();
    }
    // Under Par classe the level comes from the class's level object when its code is non-empty;
    // otherwise TCClasse::FindCodeNiveau looks it up from the class code. chargerFrais relies on
    // this to offer the fees of the chosen class's level.
    if (critere() == Critere::ParClasse) {
        const TCClasse *c = combo::current<TCClasse>(ComboBoxClasse);
        if (!c)
            return {};
        if (c->GetCNiveau() && !c->GetCNiveau()->GetCode().isEmpty())
            return c->GetCNiveau()->GetCode();
        return TCClasse::FindCodeNiveau(c->GetCode());
    }
    return {};
}
QString TCritereImpression::nomNiveau() const
{
    // Filled only under Par niveau; under Par classe titles get the class label and an empty level
    // name.
    const TCNiveau *n = critere() == Critere::ParNiveau ? combo::current<TCNiveau>(ComboBoxNiveau) : nullptr;
    return n ? n->GetNom() : QString();
}

// ---- Detailed statement ----------------------------------------------------------

TFormBilanVersement::TFormBilanVersement(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormBilanVersement"));
    // Tout sélectioner and the preview box start checked, and the title edit stays disabled until
    // Saisir le titre is checked.
    setWindowTitle(applicationTitle() + QStringLiteral(" - Critère d'impression"));

    Critere = new TCritereImpression(this);
    auto *labelFrais = new QLabel(QStringLiteral("Sélectionner les frais :"), this);
    labelFrais->setObjectName(QStringLiteral("LabelFrais"));
    CheckListBoxFrais = journalui::listeACocher(this, QStringLiteral("CheckListBoxFrais"));
    CheckBoxToutSelectionner =
        caseACocher(this, QStringLiteral("Tout sélectioner"), QStringLiteral("CheckBoxToutSelectionner"), true);
    CheckBoxInsolvables =
        caseACocher(this, QStringLiteral("Insolvables uniquement"), QStringLiteral("CheckBoxInsolvables"));
    CheckBoxEnRegle =
        caseACocher(this, QStringLiteral("Uniquement les élèves en règle"), QStringLiteral("CheckBoxEnRegle"));
    CheckBoxDoiventVerser =
        caseACocher(this, QStringLiteral("Uniquement les élèves qui doivent effectuer un versement"),
                    QStringLiteral("CheckBoxDoiventVerser"));
    CheckBoxReduits = caseACocher(this, QStringLiteral("Uniquement les élèves qui ont eu droit à des réductions"),
                                  QStringLiteral("CheckBoxReduits"));
    CheckBoxIgnorerExclus = caseACocher(this, QStringLiteral("Ignorer élèves suspendus/exclus"),
                                        QStringLiteral("CheckBoxIgnorerExclus"));
    CheckBoxMasquer = caseACocher(this, QStringLiteral("Masquer les informations financières"),
                                  QStringLiteral("CheckBoxMasquer"));
    CheckBoxSaisirTitre =
        caseACocher(this, QStringLiteral("Saisir le titre du document"), QStringLiteral("CheckBoxSaisirTitre"));
    EditTitre = screenui::makeEdit(this, QStringLiteral("EditTitre"));
    EditTitre->setEnabled(false);
    CheckBoxExporter = caseACocher(this, QStringLiteral("Exporter vers Excel"), QStringLiteral("CheckBoxExporter"));
    CheckBoxApercu =
        caseACocher(this, QStringLiteral("Apercu avant impression"), QStringLiteral("CheckBoxApercu"), true);
    BitBtnImprimer = boutonImprimer(this);
    BitBtnFermer = boutonFermer(this);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Critere);
    lay->addWidget(labelFrais);
    lay->addWidget(CheckListBoxFrais);
    lay->addWidget(CheckBoxToutSelectionner);
    for (QCheckBox *c : {CheckBoxInsolvables, CheckBoxEnRegle, CheckBoxDoiventVerser, CheckBoxReduits,
                         CheckBoxIgnorerExclus, CheckBoxMasquer, CheckBoxSaisirTitre})
        lay->addWidget(c);
    lay->addWidget(EditTitre);
    lay->addWidget(CheckBoxExporter);
    lay->addWidget(CheckBoxApercu);
    lay->addLayout(ligneBoutons(BitBtnImprimer, BitBtnFermer));

    // Any change of scope from the criterion reloads the fee list; the Tout sélectioner handler
    // only checks or unchecks the items already listed.
    connect(Critere, &TCritereImpression::changed, this, &TFormBilanVersement::chargerFrais);
    connect(CheckBoxToutSelectionner, &QCheckBox::toggled, this,
            [this](bool on) { journalui::toutCocher(CheckListBoxFrais, on); });
    // Insolvent and in good standing exclude each other.
    connect(CheckBoxInsolvables, &QCheckBox::toggled, this, [this](bool on) {
        // Checking one box unchecks the other; that setChecked(false) fires the other handler with
        // false, which does nothing, so the two handlers never loop.
        if (on)
            CheckBoxEnRegle->setChecked(false);
    });
    connect(CheckBoxEnRegle, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBoxInsolvables->setChecked(false);
    });
    connect(CheckBoxSaisirTitre, &QCheckBox::toggled, EditTitre, &QWidget::setEnabled);
    connect(BitBtnImprimer, &QPushButton::clicked, this, &TFormBilanVersement::BitBtnImprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);

    // First load, after the connections: the criterion is at Tout, so the level passed is empty.
    chargerFrais();
    resize(560, 680);
}

void TFormBilanVersement::open(QWidget *parent)
{
    auto *f = new TFormBilanVersement(parent);
    // The dialog frees itself on close, and Fermer is wired to close, so each open builds a fresh
    // instance.
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TFormBilanVersement::chargerFrais()
{
    // The list is cleared first, so a class or level without a choice leaves it empty rather than
    // showing the previous level's fees.
    CheckListBoxFrais->clear();
    const QString niveau = Critere->codeNiveau();
    // A class or level criterion without a choice has no fee to offer.
    if (Critere->critere() != TCritereImpression::Critere::Tout && niveau.isEmpty())
        return;
    screenui::attempt([&] {
        // New items start checked or not according to Tout sélectioner as it is now.
        journalui::remplirFrais(CheckListBoxFrais, bilan::fraisDuNiveau(niveau), CheckBoxToutSelectionner->isChecked());
    });
}

void TFormBilanVersement::BitBtnImprimerClick()
{
    // Checks run in order: missing class or level, then no fee checked, and only then the data
    // read.
    if (choixManquant(Critere))
        return;
    const QList<int> frais = journalui::idsCoches(CheckListBoxFrais);
    if (frais.isEmpty()) {
        prompts().error(QStringLiteral("Aucun frais sélectionné."));
        return;
    }
    bilan::TBilanDetailleOptions o;
    o.codeClasse = Critere->codeClasse();
    // The level code is passed only under Par niveau; under Par classe codeNiveau() would give the
    // class's level, but only the class code narrows the query.
    o.codeNiveau = Critere->critere() == TCritereImpression::Critere::ParNiveau ? Critere->codeNiveau() : QString();
    o.idsFrais = frais;
    o.insolvablesSeulement = CheckBoxInsolvables->isChecked();
    // Insolvent wins over good standing even if both boxes are somehow checked, though the
    // handlers already keep them apart.
    o.enRegleSeulement = CheckBoxEnRegle->isChecked() && !o.insolvablesSeulement;
    o.doiventVerserSeulement = CheckBoxDoiventVerser->isChecked();
    o.reduitsSeulement = CheckBoxReduits->isChecked();
    o.ignorerExclus = CheckBoxIgnorerExclus->isChecked();
    const bool masquer = CheckBoxMasquer->isChecked();
    screenui::attempt([&] {
        const TReportData rows = bilan::donneesBilanDetaille(o);
        // An empty result plays the failure sound and shows the error; nothing is exported or
        // printed.
        if (rows.rowCount() == 0) {
            playFailureSound();
            prompts().error(QStringLiteral("Aucun élève enregistré dans cette classe ou respectant les critères spécifiés"));
            return;
        }
        // Export takes precedence: when it is checked, the title, the preview box and printing are
        // all skipped, and the returned path is not used.
        if (CheckBoxExporter->isChecked()) {
            bilan::exporterBilanDetaille(rows, masquer);
            return;
        }
        // A typed title is used as it is, even empty. Otherwise the title is built from the
        // school's language, the class label, the level name and the checked fee labels joined by
        // ", ". Example: class 6ème A with Inscription and Pension checked passes "6ème A", "",
        // and "Inscription, Pension".
        const QString titre =
            CheckBoxSaisirTitre->isChecked()
                ? EditTitre->text()
                : bilan::titreBilanDetaille(bilan::langueEtablissement(), Critere->libelleClasse(), Critere->nomNiveau(),
                                            journalui::etiquettesCochees(CheckListBoxFrais).join(QStringLiteral(", ")));
        // The preview box is passed to showOrPrint; the masking flag reaches the document as well
        // as the export.
        showOrPrint(bilan::documentBilanDetaille(rows, titre, masquer), CheckBoxApercu->isChecked(), titre);
    });
}

// ---- Summary statement ---------------------------------------------------------

TFormBilanVersementResume::TFormBilanVersementResume(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormBilanVersementResume"));
    // The sections are listed all checked and the fees loaded before any connection, so none of
    // the handlers below run during setup.
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionnez les paramètres d'impression"));

    auto *labelSections = new QLabel(QStringLiteral("Sélectionner les sections :"), this);
    labelSections->setObjectName(QStringLiteral("LabelSections"));
    CheckListBoxSections = journalui::listeACocher(this, QStringLiteral("CheckListBoxSections"));
    CheckBoxToutSelectionnerSections = caseACocher(this, QStringLiteral("Tout sélectionner"),
                                                   QStringLiteral("CheckBoxToutSelectionnerSections"), true);
    auto *labelFrais = new QLabel(QStringLiteral("Sélectionner les frais :"), this);
    labelFrais->setObjectName(QStringLiteral("LabelFrais"));
    CheckListBoxFrais = journalui::listeACocher(this, QStringLiteral("CheckListBoxFrais"));
    CheckBoxToutSelectionnerFrais = caseACocher(this, QStringLiteral("Tout sélectionner"),
                                                QStringLiteral("CheckBoxToutSelectionnerFrais"), true);
    CheckBoxIgnorerExclus = caseACocher(this, QStringLiteral("Ignorer élèves suspendus/exclus"),
                                        QStringLiteral("CheckBoxIgnorerExclus"));
    BitBtnImprimer = boutonImprimer(this);
    BitBtnFermer = boutonFermer(this);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(labelSections);
    lay->addWidget(CheckListBoxSections);
    lay->addWidget(CheckBoxToutSelectionnerSections);
    lay->addWidget(labelFrais);
    lay->addWidget(CheckListBoxFrais);
    lay->addWidget(CheckBoxToutSelectionnerFrais);
    lay->addWidget(CheckBoxIgnorerExclus);
    lay->addLayout(ligneBoutons(BitBtnImprimer, BitBtnFermer));

    screenui::attempt([&] {
        for (const bilan::TSectionChoix &s : bilan::sectionsParLibelle())
            journalui::ajouter(CheckListBoxSections, s.libelle, QString::number(s.id), s.libelle, true);
    });
    chargerFrais();

    // Checking or unchecking any section reloads the fee list from the sections now checked.
    connect(CheckListBoxSections, &QListWidget::itemChanged, this, [this] { chargerFrais(); });
    connect(CheckBoxToutSelectionnerSections, &QCheckBox::toggled, this, [this](bool on) {
        // The blocker holds back itemChanged from each section while all are toggled, so the fees
        // are reloaded once afterwards instead of once per section.
        const QSignalBlocker b(CheckListBoxSections);
        journalui::toutCocher(CheckListBoxSections, on);
        chargerFrais();
    });
    connect(CheckBoxToutSelectionnerFrais, &QCheckBox::toggled, this,
            [this](bool on) { journalui::toutCocher(CheckListBoxFrais, on); });
    connect(BitBtnImprimer, &QPushButton::clicked, this, &TFormBilanVersementResume::BitBtnImprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(520, 560);
}

void TFormBilanVersementResume::open(QWidget *parent)
{
    auto *f = new TFormBilanVersementResume(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TFormBilanVersementResume::chargerFrais()
{
    CheckListBoxFrais->clear();
    // With no section checked, the empty id list is still passed to fraisDesSections.
    const QList<int> sections = journalui::idsCoches(CheckListBoxSections);
    screenui::attempt([&] {
        journalui::remplirFrais(CheckListBoxFrais, bilan::fraisDesSections(sections),
                                CheckBoxToutSelectionnerFrais->isChecked());
    });
}

void TFormBilanVersementResume::BitBtnImprimerClick()
{
    const QList<int> sections = journalui::idsCoches(CheckListBoxSections);
    // At least one section is required; unlike the detailed statement, an empty fee selection is
    // not refused here.
    if (sections.isEmpty()) {
        prompts().error(QStringLiteral("Aucune section selectionnee."));
        return;
    }
    const QList<int> frais = journalui::idsCoches(CheckListBoxFrais);
    const QStringList libelles = journalui::etiquettesCochees(CheckListBoxFrais);
    // The count of all fee items, checked or not, goes to titreBilanResumeSelon together with the
    // checked labels.
    const int nombreFrais = CheckListBoxFrais->count();
    const bool exclus = CheckBoxIgnorerExclus->isChecked();
    screenui::attempt([&] {
        const TReportData rows = bilan::donneesBilanResume(sections, frais, exclus);
        const QString titre = bilan::titreBilanResumeSelon(bilan::langueEtablissement(), libelles, nombreFrais);
        // This dialog always opens a preview; it has neither a preview box nor an export box.
        previewReport(bilan::documentBilanResume(rows, titre), titre);
    });
}

// ---- Reductions statement ------------------------------------------------------

TFormBilanReduction::TFormBilanReduction(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormBilanReduction"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Critère d'impression"));

    GroupBoxForme = new QGroupBox(QStringLiteral("Détailé ou résumé?"), this);
    GroupBoxForme->setObjectName(QStringLiteral("GroupBoxForme"));
    RadioButtonDetaille = new QRadioButton(QStringLiteral("Détailé"), GroupBoxForme);
    RadioButtonDetaille->setObjectName(QStringLiteral("RadioButtonDetaille"));
    RadioButtonResume = new QRadioButton(QStringLiteral("Résumé"), GroupBoxForme);
    RadioButtonResume->setObjectName(QStringLiteral("RadioButtonResume"));
    // Détailé is checked before the toggle handler is connected, so the criterion group starts
    // enabled.
    RadioButtonDetaille->setChecked(true);
    auto *formes = new QHBoxLayout(GroupBoxForme);
    formes->addWidget(RadioButtonDetaille);
    formes->addWidget(RadioButtonResume);

    Critere = new TCritereImpression(this);
    CheckBoxIgnorerExclus = caseACocher(this, QStringLiteral("Ignorer élèves suspendus/exclus"),
                                        QStringLiteral("CheckBoxIgnorerExclus"));
    CheckBoxApercu =
        caseACocher(this, QStringLiteral("Apercu avant impression"), QStringLiteral("CheckBoxApercu"), true);
    BitBtnImprimer = boutonImprimer(this);
    BitBtnFermer = boutonFermer(this);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBoxForme);
    lay->addWidget(Critere);
    lay->addWidget(CheckBoxIgnorerExclus);
    lay->addWidget(CheckBoxApercu);
    lay->addLayout(ligneBoutons(BitBtnImprimer, BitBtnFermer));

    connect(RadioButtonResume, &QRadioButton::toggled, this, [this](bool resume) {
        // Résumé disables the criterion choice. Going back to Détailé re-enables it and resets it
        // to Tout, dropping any earlier class or level choice and emitting changed.
        Critere->GroupBoxCritere->setEnabled(!resume);
        if (!resume)
            Critere->setCritere(TCritereImpression::Critere::Tout);
    });
    connect(BitBtnImprimer, &QPushButton::clicked, this, &TFormBilanReduction::BitBtnImprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(480, 300);
}

void TFormBilanReduction::open(QWidget *parent)
{
    auto *f = new TFormBilanReduction(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TFormBilanReduction::BitBtnImprimerClick()
{
    // Résumé stops here with an information message, before any criterion check.
    if (RadioButtonResume->isChecked()) {
        prompts().information(QStringLiteral("Cette fonctionalité n'est pas encore implémentée"));
        return;
    }
    if (choixManquant(Critere))
        return;
    bilan::TBilanReductionsOptions o;
    o.codeClasse = Critere->codeClasse();
    // As in the detailed statement, the level code is passed only under Par niveau.
    o.codeNiveau = Critere->critere() == TCritereImpression::Critere::ParNiveau ? Critere->codeNiveau() : QString();
    o.ignorerExclus = CheckBoxIgnorerExclus->isChecked();
    screenui::attempt([&] {
        const TReportData rows = bilan::donneesBilanReductions(o);
        // No matching reduction plays the failure sound and shows the error instead of printing an
        // empty document.
        if (rows.rowCount() == 0) {
            playFailureSound();
            prompts().error(QStringLiteral("Aucune réduction respectant les critères spécifiés"));
            return;
        }
        // The title is built from the school's language, the class label and the level name, each
        // empty outside its own criterion.
        const QString titre =
            bilan::titreBilanReductions(bilan::langueEtablissement(), Critere->libelleClasse(), Critere->nomNiveau());
        showOrPrint(bilan::documentBilanReductions(rows, titre), CheckBoxApercu->isChecked(), titre);
    });
}
