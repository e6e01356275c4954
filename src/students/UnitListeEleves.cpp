/*
 * Collects the criteria for a printed student list, then produces it. Section, level and class
 * choosers cascade: a section change reloads the levels, and a level change reloads the classes
 * filtered by both. Index 0 of each chooser means all. On Imprimer the selections, title, layout,
 * matricule kind and photo flag go into a `listeseleves::TCritere`. The data is read with `lire`;
 * the result is a message when it has no rows, a workbook when Excel is ticked, and otherwise a
 * built report previewed or printed.
 */
#include "students/UnitListeEleves.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "reports/ExcelExportUi.h"
#include "reports/ReportOutput.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "students/ListeEleves.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// `document` is kept only to be copied into each `TCritere`.
TFormCriteImpressionListeDesELeves::TFormCriteImpressionListeDesELeves(int document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("TFormCriteImpressionListeDesELeves"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionner une classe"));

    const auto makeCombo = [this](const QString &name) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        return c;
    };
    m_section = makeCombo(QStringLiteral("ComboBoxSection"));
    m_niveau = makeCombo(QStringLiteral("ComboBoxNiveau"));
    m_classe = makeCombo(QStringLiteral("ComboBoxClasse"));
    m_titre = screenui::makeEdit(this, QStringLiteral("EditTitre"), 150);
    m_titre->setText(QStringLiteral("Liste des élèves"));
    m_format = makeCombo(QStringLiteral("ComboBoxFormat"));
    // Index 1 gives the one-column layout and anything else the two-column one.
    m_format->addItems({QStringLiteral("Deux colonnes par page"), QStringLiteral("Une colonne par age")});
    m_matricule = makeCombo(QStringLiteral("ComboBoxMatricule"));
    m_matricule->addItems({QStringLiteral("Matricule de l'Etablissement"), QStringLiteral("Matricule Unique")});
    m_apercu = new QCheckBox(QStringLiteral("Prévisualiser"), this);
    m_apercu->setObjectName(QStringLiteral("CheckBoxPrevisualiser"));
    m_apercu->setChecked(true);
    m_excel = new QCheckBox(QStringLiteral("Exporter vers Excel"), this);
    m_excel->setObjectName(QStringLiteral("CheckBoxExporterExcel"));
    m_sansPhoto = new QCheckBox(QStringLiteral("Eleves sans photo"), this);
    m_sansPhoto->setObjectName(QStringLiteral("CheckBoxSansPhoto"));
    auto *imprimer = screenui::makeButton(this, QStringLiteral("&Imprimer"), QStringLiteral("BitBtnImprimer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Section :"), m_section);
    form->addRow(QStringLiteral("Niveau :"), m_niveau);
    form->addRow(QStringLiteral("Classe :"), m_classe);
    form->addRow(QStringLiteral("Titre"), m_titre);
    form->addRow(QStringLiteral("Format du document"), m_format);
    form->addRow(QStringLiteral("Quelle Matricule considérer"), m_matricule);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(m_apercu);
    boxes->addWidget(m_excel);
    boxes->addWidget(m_sansPhoto);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(imprimer);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    resize(560, 300);

    // The section chooser is filled with signals blocked and index 0 (all) selected.
    screenui::attempt([this] {
        const QSignalBlocker block(m_section);
        choosers::LoadComboboxSection(m_section, session().Annee, true);
        m_section->setCurrentIndex(m_section->count() > 0 ? 0 : -1);
    });
    // Called explicitly because the signal connections are made only below; this fills levels and
    // classes once.
    ComboBoxSectionChange();

    connect(m_section, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSectionChange(); });
    connect(m_niveau, &QComboBox::currentIndexChanged, this, [this] { ComboBoxNiveauChange(); });
    connect(imprimer, &QPushButton::clicked, this, [this] { BitBtnImprimerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormCriteImpressionListeDesELeves::open(QWidget *parent, int document)
{
    auto *form = new TFormCriteImpressionListeDesELeves(document, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

// The first item of each chooser stands for all.
void TFormCriteImpressionListeDesELeves::ComboBoxSectionChange()
{
    // The blocker keeps the level reload from calling `ComboBoxNiveauChange` a second time, since
    // it is called once explicitly below.
    screenui::attempt([this] {
        const QSignalBlocker block(m_niveau);
        const TCSection *section = m_section->currentIndex() > 0 ? combo::current<TCSection>(m_section) : nullptr;
        // Id -1 stands for no section filter when "all" is chosen.
        choosers::LoadComboboxNiveau(m_niveau, session().Annee, section ? section->GetId() : -1, true);
        m_niveau->setCurrentIndex(m_niveau->count() > 0 ? 0 : -1);
    });
    ComboBoxNiveauChange();
}

void TFormCriteImpressionListeDesELeves::ComboBoxNiveauChange()
{
    screenui::attempt([this] {
        const QSignalBlocker block(m_classe);
        const TCSection *section = m_section->currentIndex() > 0 ? combo::current<TCSection>(m_section) : nullptr;
        const TCNiveau *niveau = m_niveau->currentIndex() > 0 ? combo::current<TCNiveau>(m_niveau) : nullptr;
        // Classes are narrowed by the level code (empty for all) and the section id (-1 for all).
        choosers::LoadComboboxClasse(m_classe, session().Annee, niveau ? niveau->GetCode() : QString(),
                                     section ? section->GetId() : -1, true);
        m_classe->setCurrentIndex(m_classe->count() > 0 ? 0 : -1);
    });
}

// Each chooser adds its id or code and label only when an index above 0 is chosen; otherwise those
// criterion fields keep their defaults.
void TFormCriteImpressionListeDesELeves::BitBtnImprimerClick()
{
    using namespace listeseleves;
    TCritere c;
    c.document = m_document;
    if (const TCSection *s = m_section->currentIndex() > 0 ? combo::current<TCSection>(m_section) : nullptr) {
        c.idSection = s->GetId();
        c.libelleSection = s->GetLibelle();
    }
    if (const TCNiveau *n = m_niveau->currentIndex() > 0 ? combo::current<TCNiveau>(m_niveau) : nullptr) {
        c.codeNiveau = n->GetCode();
        c.nomNiveau = n->GetNom();
    }
    if (const TCClasse *k = m_classe->currentIndex() > 0 ? combo::current<TCClasse>(m_classe) : nullptr) {
        c.codeClasse = k->GetCode();
        c.libelleClasse = k->GetLibelle();
    }
    c.titre = m_titre->text();
    c.format = m_format->currentIndex() == 1 ? Format::UneColonne : Format::DeuxColonnes;
    // Index 1 selects the unique matricule instead of the school's.
    c.matriculeUnique = m_matricule->currentIndex() == 1;
    c.sansPhoto = m_sansPhoto->isChecked();
    const bool excel = m_excel->isChecked();
    const bool apercu = m_apercu->isChecked();
    // `excel` and `apercu` are read before this point, so the lambda uses the states as they were
    // at the click.
    screenui::attempt([&] {
        const TReportData data = lire(c);
        // No rows: only a message, with no export and no report.
        if (data.rowCount() == 0) {
            prompts().information(texteAucunEleve());
            return;
        }
        // Excel takes precedence: a ticked export never builds the report, whatever the preview
        // box says.
        if (excel) {
            exportDataSetToExcel(data, nomFichierExport(), titre(c), false, QString());
            return;
        }
        // `apercu` is passed to `showOrPrint`, which chooses between preview and printing.
        showOrPrint(construire(c, data, lireSignature()), apercu, windowTitle());
    });
}
