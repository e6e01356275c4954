/*
 * Builds the bulk student-deletion dialog, where the section, level and class combos cascade into
 * one another. The chosen class, the search text and the no-payment checkbox feed
 * doublons::elevesDeClasse, whose rows fill the grid. Each filter change calls reload, which
 * rebuilds m_rows and refills the grid from it, so grid row indices index m_rows. Deletion turns
 * the selected rows into matricules, hands them to supprimerElevesChoisis for the question and the
 * transaction, then reloads so the deleted students disappear.
 */
#include "students/UnitSupprimerListeEleves.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/CascadeCombos.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "school/UniteCNiveau.h"
#include "school/UniteCSection.h"
#include "students/Doublons.h"
#include "students/UnitRechercheDesDoublons.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

TFormSupprimerListeEleves::TFormSupprimerListeEleves(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormSupprimerListeEleves"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Suppression groupée des élèves"));

    m_section = new QComboBox(this);
    m_section->setObjectName(QStringLiteral("ComboBoxSection"));
    m_niveau = new QComboBox(this);
    m_niveau->setObjectName(QStringLiteral("ComboBoxNiveau"));
    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("ComboBoxClasse"));
    m_par = new QComboBox(this);
    m_par->setObjectName(QStringLiteral("ComboBoxRechercherPar"));
    m_par->addItems({QStringLiteral("Matricule"), QStringLiteral("Noms et prénoms")});
    // Defaults the search to names; reload reads index 0 as a search by matricule and anything
    // else as a search by name.
    m_par->setCurrentIndex(1);
    m_recherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 100);
    m_sansVersement =
        new QCheckBox(QStringLiteral("Afficher uniquement les élèves n'ayant pas effectuer de versement"), this);
    m_sansVersement->setObjectName(QStringLiteral("CheckBoxSansVersement"));
    m_grid = screenui::makeGridView(this, QStringLiteral("StringGridEleves"), doublons::entetes());
    // Several whole rows can be picked at once; selectedRows then returns one index per selected
    // row.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnWidth(doublons::ColNom, 280);
    m_supprimer = screenui::makeButton(this, QStringLiteral("&Supprimer"), QStringLiteral("BitBtnSupprimer"));
    // Enabled only when the session may edit the archive and holds the deletion right;
    // BitBtnSupprimerClick checks this state again, so a direct call does nothing while the button
    // is disabled.
    m_supprimer->setEnabled(session().CanEditArchive && session().hasRight(QStringLiteral("ELEVE_SUPPRESSION")));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Section :"), this), 0, 0);
    filters->addWidget(m_section, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Niveau :"), this), 0, 2);
    filters->addWidget(m_niveau, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Classe :"), this), 0, 4);
    filters->addWidget(m_classe, 0, 5);
    filters->addWidget(m_par, 1, 0, 1, 2);
    filters->addWidget(m_recherche, 1, 2, 1, 4);
    filters->addWidget(m_sansVersement, 2, 0, 1, 6);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_supprimer);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(980, 620);

    // The section combo is filled with its signals blocked and inside screenui::attempt, then its
    // first entry is selected if it has one.
    screenui::attempt([this] {
        const QSignalBlocker block(m_section);
        choosers::LoadComboboxSection(m_section, session().Annee, false);
        if (m_section->count() > 0)
            m_section->setCurrentIndex(0);
    });
    // Called by hand because no handler was connected while the section was loaded; it fills the
    // niveau and classe combos before the first reload.
    ComboBoxSectionChange();

    // The cascade runs before reload, so reload reads the class combo of the new section and not
    // the previous one.
    connect(m_section, &QComboBox::currentIndexChanged, this, [this] {
        ComboBoxSectionChange();
        reload();
    });
    connect(m_niveau, &QComboBox::currentIndexChanged, this, [this] {
        ComboBoxNiveauChange();
        reload();
    });
    connect(m_classe, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_par, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_recherche, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(m_sansVersement, &QCheckBox::toggled, this, [this] { reload(); });
    connect(m_supprimer, &QPushButton::clicked, this, [this] { BitBtnSupprimerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    reload();
}

void TFormSupprimerListeEleves::open(QWidget *parent)
{
    // With WA_DeleteOnClose the dialog is freed when it closes, so open keeps no pointer to it.
    auto *form = new TFormSupprimerListeEleves(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TFormSupprimerListeEleves::ComboBoxSectionChange()
{
    // Chains into the class refill, so a section change resets both lower combos.
    cascade::niveauxDeLaSection(m_section, m_niveau);
    ComboBoxNiveauChange();
}

void TFormSupprimerListeEleves::ComboBoxNiveauChange()
{
    cascade::classesDuNiveau(m_niveau, m_classe);
}

void TFormSupprimerListeEleves::reload()
{
    // An empty class combo yields no class: m_rows stays empty and the grid is cleared with no
    // query.
    const TCClasse *classe = combo::current<TCClasse>(m_classe);
    doublons::TRecherche r;
    r.parMatricule = m_par->currentIndex() == 0;
    r.texte = m_recherche->text();
    // Cleared before the query, so a failed load inside attempt leaves an empty grid rather than
    // the rows of the previous class.
    m_rows.clear();
    if (classe)
        screenui::attempt([&] { m_rows = doublons::elevesDeClasse(classe->GetCode(), r, m_sansVersement->isChecked()); });
    screenui::fillGrid(m_grid, m_rows);
}

QList<int> TFormSupprimerListeEleves::selectedRows() const
{
    QList<int> out;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        out << i.row();
    // The selection model does not list rows in grid order; sorting gives matriculesDesLignes the
    // rows top to bottom.
    std::sort(out.begin(), out.end());
    return out;
}

void TFormSupprimerListeEleves::BitBtnSupprimerClick()
{
    if (!m_supprimer->isEnabled())
        return;
    const QStringList mats = doublons::matriculesDesLignes(m_rows, selectedRows());
    // No row selected, or rows with no matricule: failure sound and an error message, and nothing
    // is asked.
    if (mats.isEmpty()) {
        playFailureSound();
        prompts().error(doublons::ligneVideText());
        return;
    }
    // False when the user answered No or there was nothing to delete; the grid is then left as it
    // is.
    if (!supprimerElevesChoisis(mats))
        return;
    reload();
}
