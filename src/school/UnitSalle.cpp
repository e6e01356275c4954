/*
 * Lists classrooms filtered by a search text and edits one room at a time in an inline panel
 * rather than a separate dialog. The panel's hooks tie saving, clearing, cancelling and closing to
 * the grid. Each save goes through salleops with m_id, where 0 creates a room and any other value
 * changes that room. newEntry and modifyEntry set m_id and the panel mode before opening the
 * panel, so the write hook always sees the room chosen last.
 */
#include "school/UnitSalle.h"
#include "core/Fonctions.h"
#include "school/ReferenceLists.h"
#include "school/SchoolOps.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {
// Capacity prefilled for a new room, and put back when the panel finishes.
const QString kCapaciteParDefaut = QStringLiteral("45");
}

TFormSalle::TFormSalle(QWidget *parent) : TListScreenBase(parent, QStringLiteral("TFormSalle"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des salles de classe"));
    EditRecherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 40, true);
    filterRow()->addWidget(new QLabel(QStringLiteral("Recherche"), this));
    filterRow()->addWidget(EditRecherche);
    lockWhileEditing(EditRecherche);
    // Column 0 holds the room id that modifyEntry and deleteEntry read; columns 1 and 2 feed
    // afficherLigne.
    setupGrid(QStringLiteral("DBGridSalle"), {QStringLiteral("Id"), QStringLiteral("Nom"), QStringLiteral("Capacité")},
              {0});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("&Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("&Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("&Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});

    PanelEdition = new TEditPanel(this);
    EditNom = screenui::makeEdit(PanelEdition, QStringLiteral("EditNom"), 40);
    EditCapacite = screenui::makeEdit(PanelEdition, QStringLiteral("EditCapacite"), 6);
    PanelEdition->form()->addRow(QStringLiteral("Nom :"), EditNom);
    PanelEdition->form()->addRow(QStringLiteral("Capacité :"), EditCapacite);
    PanelEdition->setupButtons({QStringLiteral("BitBtnValider"), QStringLiteral("&Valider")},
                               {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")},
                               {QStringLiteral("BitBtnFermerPanel"), QStringLiteral("Fe&rmer")});
    TEditPanel::THooks hooks;
    hooks.write = [this] { salleops::Enregistrer(m_id, EditNom->text(), EditCapacite->text()); };
    // After a save the grid is reloaded and only the name is emptied, so the next room keeps the
    // capacity just typed.
    hooks.clear = [this] {
        refresh();
        EditNom->clear();
        EditNom->setFocus();
    };
    // Finishing resets the capacity to its default as well as the name, unlike the clear hook.
    hooks.finish = [this] {
        EditNom->clear();
        EditCapacite->setText(kCapaciteParDefaut);
        setPanelOpen(false);
        refresh();
    };
    // Cancel puts back the selected room's values.
    hooks.cancel = [this] {
        if (const int row = screenui::selectedRow(grid()); row >= 0)
            afficherLigne(row);
    };
    hooks.close = [this] {
        EditNom->clear();
        setPanelOpen(false);
        refresh();
    };
    PanelEdition->setHooks(std::move(hooks));
    setEditPanel(PanelEdition);

    // The query rereads the search text on each call, so every keystroke (connected below) reruns
    // the filtered room query.
    setQuerySource([this] { return schoollists::Salles(EditRecherche->text()); });
    connect(EditRecherche, &QLineEdit::textChanged, this, &TFormSalle::refresh);
    resize(520, 460);
    refresh();
}

void TFormSalle::afficherLigne(int row)
{
    EditNom->setText(cell(row, 1).toString());
    EditCapacite->setText(cell(row, 2).toString());
}

void TFormSalle::newEntry()
{
    m_id = 0;
    PanelEdition->setMode(TEditFlow::Mode::New);
    EditNom->clear();
    EditCapacite->setText(kCapaciteParDefaut);
    setPanelOpen(true);
    EditNom->setFocus();
}

void TFormSalle::modifyEntry()
{
    // A negative row means nothing is selected; m_id and the panel are then left untouched.
    const int row = requireSelection();
    if (row < 0)
        return;
    m_id = cell(row, 0).toInt();
    PanelEdition->setMode(TEditFlow::Mode::Edit);
    afficherLigne(row);
    setPanelOpen(true);
}

void TFormSalle::deleteEntry()
{
    TDeletion d;
    // Each step reads the room id from column 0 of the row being deleted.
    d.check = [this](int row) { salleops::VerifierSuppression(cell(row, 0).toInt()); };
    d.confirmation = [](int) { return QStringLiteral("Confirmez-vous cette suppression?"); };
    d.operation = [this](int row) { salleops::Supprimer(cell(row, 0).toInt()); };
    deleteSelected(d);
}
