/*
 * Lists sections with their language and edits them through a modal dialog, one per creation or
 * change. The list allows writing only while the session's year is active. It passes the selected
 * row's code, label and language id to the dialog and reloads after a save. The dialog fills its
 * language combo from the session year and selects a given language by id. On save it sends the
 * code, label and chosen language id to sectionops, flagging a change when it was opened in edit
 * mode.
 */
#include "school/UnitSection.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/ReferenceLists.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "school/UniteCLangue.h"
#include "ui/ComboLoader.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

TFormSection::TFormSection(QWidget *parent) : TListScreenBase(parent, QStringLiteral("TFormSection"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des Sections"));
    // Columns 0 and 3 carry the section id and language id that the actions read by position.
    setupGrid(QStringLiteral("DBGridSection"),
              {QStringLiteral("Id"), QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Id langue"),
               QStringLiteral("Langue")},
              {0, 3});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("Fermer")});
    setQuerySource([] { return schoollists::Sections(); });
    resize(600, 400);
    refresh();
}

bool TFormSection::writeAllowed() const { return session().AnneeActive; }

void TFormSection::newEntry()
{
    // A new section starts with no language preselected, since chargerLangues gets its default id
    // 0.
    auto *d = new TFrmDlgSection(false, this);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" - Nouvelle Section"));
    d->chargerLangues();
    openEditor(d, RefreshAfterSave);
}

void TFormSection::modifyEntry()
{
    const int row = requireSelection();
    if (row < 0)
        return;
    auto *d = new TFrmDlgSection(true, this);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des sections - Modification"));
    // The code is filled and locked before the languages load; the language id from column 3 then
    // picks the section's language in the combo.
    d->afficher(cell(row, 1).toString(), cell(row, 2).toString());
    d->chargerLangues(cell(row, 3).toInt());
    openEditor(d, RefreshAfterSave);
}

void TFormSection::deleteEntry()
{
    TDeletion d;
    d.noSelection = QStringLiteral("Vous devez sélectionner une section.");
    // The confirmation quotes the section's label from column 2, not its code.
    d.confirmation = [this](int row) {
        return QStringLiteral("Êtes-vous sûr de vouloir supprimer la section \"") + cell(row, 2).toString() +
               QStringLiteral("\" ?");
    };
    d.operation = [this](int row) { sectionops::Supprimer(cell(row, 0).toInt()); };
    deleteSelected(d);
}

TFrmDlgSection::TFrmDlgSection(bool edit, QWidget *parent)
    : TEditDialogBase(edit ? Mode::Edit : Mode::New, parent, QStringLiteral("TFrmDlgSection"))
{
    EditCode = screenui::makeEdit(this, QStringLiteral("EditCode"), 10, true);
    EditLibelle = screenui::makeEdit(this, QStringLiteral("EditLibelle"), 100);
    ComboBoxLangue = new QComboBox(this);
    ComboBoxLangue->setObjectName(QStringLiteral("ComboBoxLangue"));
    form()->addRow(QStringLiteral("Code :"), EditCode);
    form()->addRow(QStringLiteral("Libellé :"), EditLibelle);
    form()->addRow(QStringLiteral("Langue :"), ComboBoxLangue);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                 {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")});
    // The prefix follows the mode, so a failed change and a failed creation report different
    // messages.
    setFailurePrefix(edit ? QStringLiteral("Une erreur est survenue lors de la modification d'une section.\r\n")
                          : QStringLiteral("Une erreur est survenue lors de l'enregistrement d'une section.\r\n"));
    // A failed change closes the dialog; a failed creation keeps the input.
    options().closeEditOnFailure = true;
}

// The combo's items carry objects that combo::objectAt reads back; freeAll releases them together
// with the dialog.
TFrmDlgSection::~TFrmDlgSection() { combo::freeAll(ComboBoxLangue); }

void TFrmDlgSection::chargerLangues(int idLangue)
{
    screenui::attempt([&] {
        choosers::LoadComboboxLangue(ComboBoxLangue, session().Annee);
        // With no id to pick, the selection is left as the loader set it.
        if (idLangue <= 0)
            return;
        // If no language has the id, the selection does not change; if several do, the last one
        // wins.
        for (int i = 0; i < ComboBoxLangue->count(); ++i)
            if (auto *l = combo::objectAt<TCLangue>(ComboBoxLangue, i); l && l->GetId() == idLangue)
                ComboBoxLangue->setCurrentIndex(i);
    });
}

void TFrmDlgSection::afficher(const QString &code, const QString &libelle)
{
    EditCode->setText(code);
    EditCode->setEnabled(false);
    EditLibelle->setText(libelle);
}

void TFrmDlgSection::writeEntry()
{
    const TCLangue *langue = combo::current<TCLangue>(ComboBoxLangue);
    // With no language chosen, the id sent is 0.
    sectionops::Enregistrer(!isNew(), EditCode->text(), EditLibelle->text(), langue ? langue->GetId() : 0);
}

void TFrmDlgSection::clearForm()
{
    EditCode->clear();
    EditLibelle->clear();
    // Index -1 leaves the combo with no language chosen before the next entry.
    ComboBoxLangue->setCurrentIndex(-1);
    EditCode->setFocus();
}
