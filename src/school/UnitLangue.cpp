/*
 * Implements the language list screen and its edit dialog on top of the shared list and edit base
 * classes. The list loads its rows from schoollists::Langues() into a grid of Id, Code and
 * Libellé. It opens a TFrmDlgLangue for new or changed entries and asks for a refresh after save.
 * Deletion passes the row's numeric Id to langueops::Supprimer. The dialog saves through
 * langueops::Enregistrer; for a change, afficher fills it and locks the code before the editor
 * opens.
 */
#include "school/UnitLangue.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/ReferenceLists.h"
#include "school/SchoolOps.h"

#include <QFormLayout>
#include <QLineEdit>

TFormLangue::TFormLangue(QWidget *parent) : TListScreenBase(parent, QStringLiteral("TFormLangue"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des Langues"));
    setupGrid(QStringLiteral("DBGridLangue"), {QStringLiteral("Id"), QStringLiteral("Code"), QStringLiteral("Libellé")});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("Fermer")});
    // The source is stored as a callable and set before refresh() below, so the first load already
    // has a query to run.
    setQuerySource([] { return schoollists::Langues(); });
    resize(520, 400);
    refresh();
}

// Returns the session's AnneeActive flag unchanged; the base class calls this override to decide
// whether writing is allowed.
bool TFormLangue::writeAllowed() const { return session().AnneeActive; }

void TFormLangue::newEntry()
{
    auto *d = new TFrmDlgLangue(false, this);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" - Nouvelle Langue"));
    openEditor(d, RefreshAfterSave);
}

void TFormLangue::modifyEntry()
{
    // A negative row means nothing is selected, and the method stops without opening a dialog.
    const int row = requireSelection();
    if (row < 0)
        return;
    auto *d = new TFrmDlgLangue(true, this);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des langues - Modification"));
    // Columns 1 and 2 are Code and Libellé in the setupGrid order; the Id in column 0 is not given
    // to the dialog.
    d->afficher(cell(row, 1).toString(), cell(row, 2).toString());
    openEditor(d, RefreshAfterSave);
}

void TFormLangue::deleteEntry()
{
    TDeletion d;
    d.noSelection = QStringLiteral("Vous devez sélectionner une langue.");
    // The confirmation quotes the label from column 2, while the operation below deletes by the Id
    // in column 0.
    d.confirmation = [this](int row) {
        return QStringLiteral("Êtes-vous sûr de vouloir supprimer la langue \"") + cell(row, 2).toString() +
               QStringLiteral("\" ?");
    };
    d.operation = [this](int row) { langueops::Supprimer(cell(row, 0).toInt()); };
    deleteSelected(d);
}

TFrmDlgLangue::TFrmDlgLangue(bool edit, QWidget *parent)
    : TEditDialogBase(edit ? Mode::Edit : Mode::New, parent, QStringLiteral("TFrmDlgLangue"))
{
    EditCode = screenui::makeEdit(this, QStringLiteral("EditCode"), 10, true);
    EditLibelle = screenui::makeEdit(this, QStringLiteral("EditLibelle"), 60);
    form()->addRow(QStringLiteral("Code :"), EditCode);
    form()->addRow(QStringLiteral("Libellé :"), EditLibelle);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                 {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")});
    // The trailing \r\n puts the error detail that follows the prefix on its own line.
    setFailurePrefix(edit ? QStringLiteral("Une erreur est survenue lors de la modification d'une langue.\r\n")
                          : QStringLiteral("Une erreur est survenue lors de l'enregistrement d'une langue.\r\n"));
    // A failed change closes the dialog; a failed creation keeps the input.
    options().closeEditOnFailure = true;
}

void TFrmDlgLangue::afficher(const QString &code, const QString &libelle)
{
    EditCode->setText(code);
    // The code is shown but cannot be edited, so writeEntry sends back the same code it was given.
    EditCode->setEnabled(false);
    EditLibelle->setText(libelle);
}

// !isNew() tells Enregistrer whether this is a change (true) or a creation (false).
void TFrmDlgLangue::writeEntry() { langueops::Enregistrer(!isNew(), EditCode->text(), EditLibelle->text()); }

void TFrmDlgLangue::clearForm()
{
    EditCode->clear();
    EditLibelle->clear();
    // Focus goes back to the code field so the next entry can be typed at once.
    EditCode->setFocus();
}
