/*
 * Holds three screens for expenses. Tcategoriechrg lists categories of charges with their ceiling,
 * total and consumption rate, and edits the label and ceiling in a panel. Tenregcat is a small
 * dialog that creates a category from a label alone. TCharge lists charges and edits their label,
 * category and regular flag. Both list screens use a TEditPanel given six hook lambdas: the first
 * writes through depenseops and the others clear or restore the fields, refresh the grid or close
 * the panel. m_id holds the row being edited, 0 for a new one, and newEntry and modifyEntry set it
 * before the panel opens. TCharge's "...." button opens Tenregcat and reloads its category combo
 * when a category is saved.
 */
#include "expenses/UnitCategorieCharge.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "expenses/DepenseOps.h"
#include "expenses/EtatsDepenses.h"
#include "expenses/ExpensesUi.h"
#include "expenses/UniteCCategorieCharge.h"
#include "fees/SaisieMontant.h"
#include "core/ReferenceRules.h"
#include "ui/MoneyEdit.h"
#include "security/UnitDroits.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {
// The two failure prefixes differ only by the trailing line feed; each screen picks one, and
// TCharge chooses at each save.
const QString kEchec = QStringLiteral("Une erreur est survenue. Opération annulée.\r");
const QString kEchecLigne = QStringLiteral("Une erreur est survenue. Opération annulée.\r\n");
} // namespace

// ---------------------------------------------------------------- categories

Tcategoriechrg::Tcategoriechrg(QWidget *parent) : TListScreenBase(parent, QStringLiteral("Tcategoriechrg"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Gestion des catégories de charges"));
    EditRecherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 200);
    filterRow()->addWidget(new QLabel(QStringLiteral("Rechercher"), this));
    filterRow()->addWidget(EditRecherche);
    lockWhileEditing(EditRecherche);
    // Column 4, the id, is the one named in the last argument; modifyEntry and deleteEntry read
    // the id from it.
    setupGrid(QStringLiteral("DBGridCategorie"),
              {QStringLiteral("Catégorie"), QStringLiteral("Plafond des dépenses"), QStringLiteral("Total des dépenses"),
               QStringLiteral("Taux de consommation (%)"), QStringLiteral("Id")},
              {4});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("&Nouvelle")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("&Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("&Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});
    BitBtnExporter = addButton({QStringLiteral("BitBtnExporter"), QStringLiteral("E&xporter")});
    // Writes from this screen need the GestionDepenses right.
    setWriteRight(droit::GestionDepenses);
    setFailurePrefix(kEchec);

    PanelEdition = new TEditPanel(this);
    EditCategorie = screenui::makeEdit(PanelEdition, QStringLiteral("EditCategorie"), 100);
    SpinEditPlafond = saisiemontant::creer(PanelEdition, QStringLiteral("SpinEditPlafond"));
    PanelEdition->form()->addRow(QStringLiteral("Catégorie :"), EditCategorie);
    PanelEdition->form()->addRow(QStringLiteral("Plafond des dépenses :"), SpinEditPlafond);
    PanelEdition->setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                               {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")},
                               {QStringLiteral("BitBtnFermerPanel"), QStringLiteral("Fe&rmer")});
    PanelEdition->setFailurePrefix(kEchec);
    PanelEdition->setHooks({
        [this] {
            double plafond = 0;
            // lire returns false for a ceiling it cannot read; the TRefusal is thrown before
            // EnregistrerCategorie runs, so nothing is saved.
            if (!saisiemontant::lire(SpinEditPlafond, plafond, true))
                throw TRefusal(QStringLiteral("Le plafond des dépenses pour cette categorie de charge n'est pas valide."));
            // m_id 0 creates a category; any other value modifies the category that modifyEntry
            // loaded.
            depenseops::EnregistrerCategorie(m_id, EditCategorie->text(), plafond);
        },
        [this] {
            EditCategorie->clear();
            SpinEditPlafond->setValue(0);
            EditCategorie->setFocus();
        },
        [this] { refresh(); },
        [this] {
            EditCategorie->clear();
            setPanelOpen(false);
            refresh();
        },
        [this] {
            // Restores only the label: it is cleared for a new entry, or reset to m_lib, the label
            // read from the row being modified. The ceiling is left as typed.
            if (m_id == 0)
                EditCategorie->clear();
            else
                EditCategorie->setText(m_lib);
        },
        [this] { setPanelOpen(false); },
    });
    setEditPanel(PanelEdition);

    // The query is rebuilt at every refresh from the current search text and sort direction.
    setQuerySource([this] { return depenseops::ListeCategories(EditRecherche->text(), m_ascendant); });
    connect(EditRecherche, &QLineEdit::textChanged, this, &TListScreenBase::refresh);
    // Any header click flips the direction; the clicked section is not used, so the sort key does
    // not change.
    connect(grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
        m_ascendant = !m_ascendant;
        refresh();
    });
    connect(BitBtnExporter, &QPushButton::clicked, this, &Tcategoriechrg::exporter);
    resize(760, 520);
    refresh();
}

void Tcategoriechrg::newEntry()
{
    // m_id goes back to 0 so that saving creates a category instead of modifying the one edited
    // last; m_lib is cleared because the restore hook reads it.
    m_id = 0;
    m_lib.clear();
    EditCategorie->clear();
    SpinEditPlafond->setValue(0);
    PanelEdition->setMode(TEditFlow::Mode::New);
    PanelEdition->saveButton()->setText(QStringLiteral("&Enregistrer"));
    setPanelOpen(true);
    EditCategorie->setFocus();
}

void Tcategoriechrg::modifyEntry()
{
    // A negative row means no selection; requireSelection is given the message shown in that case.
    const int row = requireSelection(QStringLiteral("Aucune catégorie de charge à modifier."));
    if (row < 0)
        return;
    m_id = cell(row, 4).toInt();
    m_lib = cell(row, 0).toString();
    EditCategorie->setText(m_lib);
    // The ceiling is read back from grid column 1 as a double.
    SpinEditPlafond->setValue(cell(row, 1).toDouble());
    PanelEdition->setMode(TEditFlow::Mode::Edit);
    PanelEdition->saveButton()->setText(QStringLiteral("&Valider"));
    setPanelOpen(true);
}

void Tcategoriechrg::deleteEntry()
{
    TDeletion d;
    d.noSelection = QStringLiteral("Aucune catégorie de charge à supprimer.");
    // check and operation both take the category id from column 4 of the chosen row.
    d.check = [this](int row) { depenseops::VerifierSuppressionCategorie(cell(row, 4).toInt()); };
    d.confirmation = [](int) { return QStringLiteral("Voulez-vous vraiment supprimer cette catégorie de charge?"); };
    d.operation = [this](int row) { depenseops::SupprimerCategorie(cell(row, 4).toInt()); };
    // The success message appears only when deleteSelected reports that the deletion took place.
    if (deleteSelected(d))
        prompts().information(QStringLiteral("Suppression réalisée avec succès."));
}

void Tcategoriechrg::exporter()
{
    screenui::attempt([] { etatsdepenses::exporterCategories(); });
}

// ---------------------------------------------------------------- quick category

Tenregcat::Tenregcat(QWidget *parent) : TEditDialogBase(Mode::New, parent, QStringLiteral("Tenregcat"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- ") +
                   QStringLiteral("Enregistrerment d'une nouvelle catégorie de charge."));
    EditCategorie = screenui::makeEdit(this, QStringLiteral("EditCategorie"), 100);
    form()->addRow(QStringLiteral("Catégorie de charge :"), EditCategorie);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                 {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")});
    setFailurePrefix(kEchecLigne);
    // The dialog closes after a successful creation.
    options().closeAfterNew = true;
}

void Tenregcat::writeEntry()
{
    // Always creates a category (id 0) with a ceiling of 0 and the Rapide label rule; the new id
    // is kept in m_id.
    m_id = depenseops::EnregistrerCategorie(0, EditCategorie->text(), 0, depenseops::Libelle::Rapide);
}

// ---------------------------------------------------------------- charges

TCharge::TCharge(QWidget *parent) : TListScreenBase(parent, QStringLiteral("TCharge"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Gestion des charges"));
    EditRecherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 200);
    filterRow()->addWidget(new QLabel(QStringLiteral("Rechercher"), this));
    filterRow()->addWidget(EditRecherche);
    lockWhileEditing(EditRecherche);
    // The ids sit in columns 0 and 3 and the regular flag in column 4, all named in the last
    // argument; afficherLigne reads columns 1, 3 and 4.
    setupGrid(QStringLiteral("DBGridCharge"),
              {QStringLiteral("Id"), QStringLiteral("Charge"), QStringLiteral("Catégorie"), QStringLiteral("IdCategorie"),
               QStringLiteral("Régulière")},
              {0, 3, 4});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("&Nouvelle")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("&Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("&Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});
    setWriteRight(droit::GestionDepenses);
    setFailurePrefix(kEchecLigne);

    PanelEdition = new TEditPanel(this);
    EditCharge = screenui::makeEdit(PanelEdition, QStringLiteral("EditCharge"), 100);
    ComboBoxCategorie = new QComboBox(PanelEdition);
    ComboBoxCategorie->setObjectName(QStringLiteral("ComboBoxCategorie"));
    BitBtnNouvelleCategorie =
        screenui::makeButton(PanelEdition, QStringLiteral("...."), QStringLiteral("BitBtnNouvelleCategorie"));
    CheckBoxReguliere = new QCheckBox(QStringLiteral("Régulière"), PanelEdition);
    CheckBoxReguliere->setObjectName(QStringLiteral("CheckBoxReguliere"));
    auto *cat = new QHBoxLayout;
    cat->addWidget(ComboBoxCategorie, 1);
    cat->addWidget(BitBtnNouvelleCategorie);
    PanelEdition->form()->addRow(QStringLiteral("Charge :"), EditCharge);
    PanelEdition->form()->addRow(QStringLiteral("Catégorie :"), cat);
    PanelEdition->form()->addRow(QString(), CheckBoxReguliere);
    PanelEdition->setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                               {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")},
                               {QStringLiteral("BitBtnFermerPanel"), QStringLiteral("Fe&rmer")});
    // Gives 0 when the combo is empty or its current item is not a category; this 0 is passed on
    // to EnregistrerCharge as it is.
    auto categorieChoisie = [this] {
        const auto *c = combo::current<TCCategorieCharge>(ComboBoxCategorie);
        return c ? c->GetId() : 0;
    };
    PanelEdition->setHooks({
        [this, categorieChoisie] {
            // The prefix is chosen at each save: the one with a line feed for a creation, the
            // other for a modification.
            PanelEdition->setFailurePrefix(m_id == 0 ? kEchecLigne : kEchec);
            depenseops::EnregistrerCharge(m_id, EditCharge->text(), categorieChoisie(), CheckBoxReguliere->isChecked());
        },
        [this] {
            EditCharge->clear();
            // Goes back to the first category, or to no choice when the combo is empty.
            ComboBoxCategorie->setCurrentIndex(ComboBoxCategorie->count() ? 0 : -1);
            CheckBoxReguliere->setChecked(true);
            EditCharge->setFocus();
        },
        [this] { refresh(); },
        [this] {
            EditCharge->clear();
            ComboBoxCategorie->setCurrentIndex(ComboBoxCategorie->count() ? 0 : -1);
            setPanelOpen(false);
            refresh();
        },
        [this] {
            if (m_id == 0) {
                EditCharge->clear();
                ComboBoxCategorie->setCurrentIndex(ComboBoxCategorie->count() ? 0 : -1);
                CheckBoxReguliere->setChecked(true);
            } else if (const int row = screenui::selectedRow(grid()); row >= 0) {
                afficherLigne(row);
            }
        },
        [this] { setPanelOpen(false); },
    });
    setEditPanel(PanelEdition);

    setQuerySource([this] {
        return depenseops::ListeCharges(EditRecherche->text(),
                                        m_parCategorie ? depenseops::TriCharge::Categorie : depenseops::TriCharge::Charge,
                                        m_ascendant);
    });
    connect(EditRecherche, &QLineEdit::textChanged, this, &TListScreenBase::refresh);
    // A click on section 2, the category, sorts by category and a click on any other column sorts
    // by charge. Every click flips m_ascendant, including the first click on a different column.
    connect(grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        m_parCategorie = section == 2;
        m_ascendant = !m_ascendant;
        refresh();
    });
    connect(BitBtnNouvelleCategorie, &QPushButton::clicked, this, &TCharge::nouvelleCategorie);
    // Loaded before the first refresh, so newEntry can already fall back to the first category.
    chargerCategories();
    resize(700, 520);
    refresh();
}

void TCharge::chargerCategories()
{
    screenui::attempt([&] { choosers::LoadComboboxCategorieCharge(ComboBoxCategorie, session().Annee, false); });
}

void TCharge::choisirCategorie(int id)
{
    // The loop does not stop at a match, so the last matching item wins; with no match the current
    // index stays where it was.
    for (int i = 0; i < ComboBoxCategorie->count(); ++i)
        if (const auto *c = combo::objectAt<TCCategorieCharge>(ComboBoxCategorie, i); c && c->GetId() == id)
            ComboBoxCategorie->setCurrentIndex(i);
}

void TCharge::nouvelleCategorie()
{
    auto *d = new Tenregcat(this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Each saved category triggers a reload, so the new category appears in the combo.
    connect(d, &TEditDialogBase::saved, this, &TCharge::chargerCategories);
    modal::run(d);
}

void TCharge::afficherLigne(int row)
{
    EditCharge->setText(cell(row, 1).toString());
    choisirCategorie(cell(row, 3).toInt());
    // "O" ticks the box; any other value leaves it unticked.
    CheckBoxReguliere->setChecked(cell(row, 4).toString() == QLatin1String("O"));
}

void TCharge::newEntry()
{
    // Resetting m_id makes the next save create a charge instead of modifying the one edited last.
    m_id = 0;
    EditCharge->clear();
    ComboBoxCategorie->setCurrentIndex(ComboBoxCategorie->count() ? 0 : -1);
    CheckBoxReguliere->setChecked(true);
    PanelEdition->setMode(TEditFlow::Mode::New);
    PanelEdition->saveButton()->setText(QStringLiteral("&Enregistrer"));
    setPanelOpen(true);
    EditCharge->setFocus();
}

void TCharge::modifyEntry()
{
    const int row = requireSelection(QStringLiteral("Aucune charge sélectionnée."));
    if (row < 0)
        return;
    // The charge id comes from column 0; the other fields are filled by afficherLigne.
    m_id = cell(row, 0).toInt();
    afficherLigne(row);
    PanelEdition->setMode(TEditFlow::Mode::Edit);
    PanelEdition->saveButton()->setText(QStringLiteral("&Valider"));
    setPanelOpen(true);
}

void TCharge::deleteEntry()
{
    TDeletion d;
    d.noSelection = QStringLiteral("Aucune charge à supprimer.");
    // check and operation both take the charge id from column 0 of the chosen row.
    d.check = [this](int row) { depenseops::VerifierSuppressionCharge(cell(row, 0).toInt()); };
    d.confirmation = [](int) { return QStringLiteral("Voulez-vous vraiment supprimer cette charge?"); };
    d.operation = [this](int row) { depenseops::SupprimerCharge(cell(row, 0).toInt()); };
    if (deleteSelected(d))
        prompts().information(QStringLiteral("Suppression réalisée avec succès."));
}
