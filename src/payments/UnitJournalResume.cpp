/*
 * Dialog for the summarized payment journal. Users and sections load at construction, all sections
 * ticked; the fee list is rebuilt from the ticked sections each time a section tick or the section
 * select-all changes. BitBtnImprimerClick checks the period and that at least one section and one
 * fee are ticked, gathers the options, uses the typed title or builds one in the school's
 * language, and previews the report.
 */
#include "payments/UnitJournalResume.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "payments/JournalVersements.h"
#include "payments/UnitSelectDate.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"
#include "security/SecurityUi.h"
#include "security/UnitUtilisateur.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TJournalResumeVersementsForm::TJournalResumeVersementsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TJournalResumeVersementsForm"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionnez les paramètres d'impression"));

    ComboBoxUtilisateur = new QComboBox(this);
    ComboBoxUtilisateur->setObjectName(QStringLiteral("ComboBoxUtilisateur"));
    DateEditDu = screenui::makeDateEdit(this, QStringLiteral("DateEditDu"));
    DateEditAu = screenui::makeDateEdit(this, QStringLiteral("DateEditAu"));
    QPushButton *annee = journalui::boutonAnneeScolaire(this, DateEditDu, DateEditAu);
    ComboBoxAnnules = new QComboBox(this);
    ComboBoxAnnules->setObjectName(QStringLiteral("ComboBoxAnnules"));
    ComboBoxAnnules->addItems({QStringLiteral("Oui"), QStringLiteral("Non")});
    // Index 0 ("Oui") means cancelled payments are included; "Non" is the default.
    ComboBoxAnnules->setCurrentIndex(1);
    CheckBoxIgnorerExclus = new QCheckBox(QStringLiteral("Ignorer élèves suspendus/exclus"), this);
    CheckBoxIgnorerExclus->setObjectName(QStringLiteral("CheckBoxIgnorerExclus"));
    CheckBoxPositifs = new QCheckBox(QStringLiteral("Ne retenir que des versements positifs"), this);
    CheckBoxPositifs->setObjectName(QStringLiteral("CheckBoxPositifs"));
    CheckListBoxSections = journalui::listeACocher(this, QStringLiteral("CheckListBoxSections"));
    CheckBoxToutSelectionnerSections = new QCheckBox(QStringLiteral("Tout Sélectionner"), this);
    CheckBoxToutSelectionnerSections->setObjectName(QStringLiteral("CheckBoxToutSelectionnerSections"));
    // Both select-all boxes start checked, matching the sections added ticked and the first fee
    // load.
    CheckBoxToutSelectionnerSections->setChecked(true);
    CheckListBoxFrais = journalui::listeACocher(this, QStringLiteral("CheckListBoxFrais"));
    CheckBoxToutSelectionnerFrais = new QCheckBox(QStringLiteral("Tout Sélectionner"), this);
    CheckBoxToutSelectionnerFrais->setObjectName(QStringLiteral("CheckBoxToutSelectionnerFrais"));
    CheckBoxToutSelectionnerFrais->setChecked(true);
    EditTitre = screenui::makeEdit(this, QStringLiteral("EditTitre"));
    BitBtnImprimer = screenui::makeButton(this, QStringLiteral("&Imprimer"), QStringLiteral("BitBtnImprimer"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Utilisateur :"), ComboBoxUtilisateur);
    form->addRow(QStringLiteral("Du :"), DateEditDu);
    form->addRow(QStringLiteral("Au :"), DateEditAu);
    form->addRow(QString(), annee);
    form->addRow(QStringLiteral("Annulés ?"), ComboBoxAnnules);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(CheckBoxIgnorerExclus);
    lay->addWidget(CheckBoxPositifs);
    lay->addWidget(new QLabel(QStringLiteral("Sélectionnez la section"), this));
    lay->addWidget(CheckListBoxSections);
    lay->addWidget(CheckBoxToutSelectionnerSections);
    lay->addWidget(new QLabel(QStringLiteral("Sélectionnez les frais"), this));
    lay->addWidget(CheckListBoxFrais);
    lay->addWidget(CheckBoxToutSelectionnerFrais);
    lay->addWidget(new QLabel(QStringLiteral("Titre du document :"), this));
    lay->addWidget(EditTitre);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnImprimer);
    boutons->addWidget(BitBtnFermer);
    lay->addLayout(boutons);

    journalui::periodeParDefaut(DateEditDu, DateEditAu);
    screenui::attempt([&] {
        choosers::LoadComboboxUtilisateur(ComboBoxUtilisateur, session().Annee, 0, true);
        // Each section is added ticked, with its id as data for idsCoches.
        for (const bilan::TSectionChoix &s : bilan::sectionsParLibelle())
            journalui::ajouter(CheckListBoxSections, s.libelle, QString::number(s.id), s.libelle, true);
    });
    // Run after the sections load, so the first fee list follows the ticked sections.
    chargerFrais();

    // Each single section tick refills the fee list, discarding the fee ticks made so far.
    connect(CheckListBoxSections, &QListWidget::itemChanged, this, [this] { chargerFrais(); });
    connect(CheckBoxToutSelectionnerSections, &QCheckBox::toggled, this, [this](bool on) {
        // Blocking the list keeps the mass tick from sending one itemChanged per item; the fees
        // reload once afterwards.
        const QSignalBlocker b(CheckListBoxSections);
        journalui::toutCocher(CheckListBoxSections, on);
        chargerFrais();
    });
    // Ticking all fees does not reload the fee list.
    connect(CheckBoxToutSelectionnerFrais, &QCheckBox::toggled, this,
            [this](bool on) { journalui::toutCocher(CheckListBoxFrais, on); });
    connect(BitBtnImprimer, &QPushButton::clicked, this, &TJournalResumeVersementsForm::BitBtnImprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(520, 680);
}

void TJournalResumeVersementsForm::open(QWidget *parent)
{
    auto *f = new TJournalResumeVersementsForm(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TJournalResumeVersementsForm::chargerFrais()
{
    // Cleared first: if loading fails the list stays empty and printing refuses with "Aucun frais
    // sélectionné.".
    CheckListBoxFrais->clear();
    const QList<int> sections = journalui::idsCoches(CheckListBoxSections);
    screenui::attempt([&] {
        // Reloaded fees are ticked or not according to the fee select-all box.
        journalui::remplirFrais(CheckListBoxFrais, journalvers::fraisDesSectionsParLibelle(sections),
                                CheckBoxToutSelectionnerFrais->isChecked());
    });
}

void TJournalResumeVersementsForm::BitBtnImprimerClick()
{
    // An invalid period stops here.
    if (!journalui::periodeValide(DateEditDu->date(), DateEditAu->date()))
        return;
    journalvers::TJournalResumeOptions o;
    o.idsSections = journalui::idsCoches(CheckListBoxSections);
    if (o.idsSections.isEmpty()) {
        prompts().error(QStringLiteral("Vous devez Sélectionner au moins une Section"));
        return;
    }
    o.idsFrais = journalui::idsCoches(CheckListBoxFrais);
    if (o.idsFrais.isEmpty()) {
        prompts().error(QStringLiteral("Aucun frais sélectionné."));
        return;
    }
    o.debut = DateEditDu->date();
    o.fin = DateEditAu->date();
    o.annules = ComboBoxAnnules->currentIndex() == 0;
    // Without a current user, the login keeps its default value.
    if (const TCUtilisateur *u = combo::current<TCUtilisateur>(ComboBoxUtilisateur))
        o.login = u->GetLogin();
    o.ignorerExclus = CheckBoxIgnorerExclus->isChecked();
    o.positifsSeulement = CheckBoxPositifs->isChecked();
    screenui::attempt([&] {
        const QString langue = bilan::langueEtablissement();
        // When every section is ticked, the title gets no section list.
        const QString sections = journalui::toutCoche(CheckListBoxSections)
                                     ? QString()
                                     : journalui::etiquettesCochees(CheckListBoxSections).join(QLatin1Char(','));
        // A title of spaces only counts as empty and yields the built title.
        const QString tape = EditTitre->text().trimmed();
        const QString titre =
            !tape.isEmpty() ? tape
                            : journalvers::titreJournalResume(
                                  langue, journalvers::motAnnule(langue, o.annules),
                                  journalvers::libelleFrais(journalui::etiquettesCochees(CheckListBoxFrais),
                                                            journalui::toutCoche(CheckListBoxFrais)),
                                  o.fin, o.debut, sections);
        previewReport(journalvers::documentJournalResume(journalvers::donneesJournalResume(o), titre), titre);
    });
}
