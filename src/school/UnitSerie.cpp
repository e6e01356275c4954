/*
 * Lists exam series and creates or renames them through a small dialog that passes the series
 * number and name to serieops, with 0 meaning a new series. The list reloads whenever that dialog
 * closes. When a target list has been set, a double click copies the series name into it once and
 * closes the screen.
 */
#include "school/UnitSerie.h"
#include "core/Fonctions.h"
#include "school/ReferenceLists.h"
#include "school/SchoolOps.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTableWidget>

namespace {
// Failure prefix shared by the list screen and the dialog.
const QString kErreur = QStringLiteral("Une erreur est survenue. Opération annulée.\r");
}

TFormSerie::TFormSerie(QWidget *parent) : TListScreenBase(parent, QStringLiteral("TFormSerie"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Serie d'examens"));
    setupGrid(QStringLiteral("DBGridSerie"), {QStringLiteral("Num"), QStringLiteral("Nom")}, {0});
    setupButtons({QStringLiteral("BitBtnCreer"), QStringLiteral("Créer")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("Fermer")});
    setFailurePrefix(kErreur);
    setQuerySource([] { return schoollists::Series(); });
    connect(grid(), &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBGridSerieDblClick(row); });
    resize(420, 380);
    refresh();
}

// Number 0 opens the dialog in creation mode with an empty name.
void TFormSerie::newEntry() { openEditor(new TEditSerieEditSerie(0, {}, this), RefreshOnClose); }

void TFormSerie::modifyEntry()
{
    const int row = requireSelection();
    if (row < 0)
        return;
    openEditor(new TEditSerieEditSerie(cell(row, 0).toInt(), cell(row, 1).toString(), this), RefreshOnClose);
}

void TFormSerie::deleteEntry()
{
    TDeletion d;
    // Only the operation and the sound are set here; column 0 gives the series number.
    d.operation = [this](int row) { serieops::Supprimer(cell(row, 0).toInt()); };
    d.successSound = false;
    deleteSelected(d);
}

void TFormSerie::DBGridSerieDblClick(int row)
{
    // Outside picking mode, or once the target list has been destroyed (the QPointer then reads
    // null), a double click does nothing.
    if (!ListeCible || row < 0)
        return;
    const QString nom = cell(row, 1).toString();
    // A name already in the list as an exact match is not added again, but the screen still
    // closes.
    if (ListeCible->findItems(nom, Qt::MatchExactly).isEmpty())
        ListeCible->addItem(nom);
    close();
}

TEditSerieEditSerie::TEditSerieEditSerie(int num, const QString &nom, QWidget *parent)
    : TEditDialogBase(num == 0 ? Mode::New : Mode::Edit, parent, QStringLiteral("TEditSerieEditSerie")), Num(num)
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Enregistrer des séries"));
    EditNom = screenui::makeEdit(this, QStringLiteral("EditNom"), 60, true);
    EditNom->setText(nom);
    form()->addRow(QStringLiteral("Nom :"), EditNom);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});
    setFailurePrefix(kErreur);
    options().successSound = false;
}

void TEditSerieEditSerie::writeEntry() { serieops::Enregistrer(Num, EditNom->text()); }

void TEditSerieEditSerie::clearForm()
{
    EditNom->clear();
    EditNom->setFocus();
}
