/*
 * Screens for the national exam list and an editor for an exam's name and its series. TFormExamen
 * lists exams and opens a TFormEditExamen: with Num 0 to create, or with the row's num, after
 * which afficher fills the form. Both open with RefreshOnClose so the grid reloads. In the editor,
 * the series list starts from the stored series and grows through a TFormSerie picker aimed at it.
 * writeEntry saves the name with every listed series text. Both screens share one failure prefix
 * and turn off the success sound.
 */
#include "school/UnitExamen.h"
#include "core/Fonctions.h"
#include "school/ReferenceLists.h"
#include "school/SchoolOps.h"
#include "school/UnitSerie.h"
#include "ui/ModalRunner.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Failure prefix shared by the list screen and the edit dialog.
const QString kErreurExamen = QStringLiteral("Une erreur est survenue. Opération annulée.\r");
}

TFormExamen::TFormExamen(QWidget *parent) : TListScreenBase(parent, QStringLiteral("TFormExamen"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des examens"));
    setupGrid(QStringLiteral("DBGridExamen"), {QStringLiteral("Num"), QStringLiteral("Nom")}, {0});
    setupButtons({QStringLiteral("BitBtnCreer"), QStringLiteral("Créer")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("Fermer")});
    setFailurePrefix(kErreurExamen);
    setQuerySource([] { return schoollists::Examens(); });
    resize(420, 380);
    refresh();
}

// Num 0 puts the dialog in Mode::New.
void TFormExamen::newEntry() { openEditor(new TFormEditExamen(0, this), RefreshOnClose); }

void TFormExamen::modifyEntry()
{
    const int row = requireSelection();
    if (row < 0)
        return;
    auto *d = new TFormEditExamen(cell(row, 0).toInt(), this);
    // afficher runs after construction so that Num is already set when the stored series are
    // loaded.
    d->afficher(cell(row, 1).toString());
    openEditor(d, RefreshOnClose);
}

void TFormExamen::deleteEntry()
{
    TDeletion d;
    d.operation = [this](int row) { examenops::Supprimer(cell(row, 0).toInt()); };
    // Deletion gives no success sound, matching the edit dialog's options.
    d.successSound = false;
    deleteSelected(d);
}

// The mode follows num: 0 means New, and any other value means Edit.
TFormEditExamen::TFormEditExamen(int num, QWidget *parent)
    : TEditDialogBase(num == 0 ? Mode::New : Mode::Edit, parent, QStringLiteral("TFormEditExamen")), Num(num)
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Enregistrer des examens"));
    EditNom = screenui::makeEdit(this, QStringLiteral("EditNom"), 60, true);
    ListBoxSeries = new QListWidget(this);
    ListBoxSeries->setObjectName(QStringLiteral("ListBoxSeries"));
    QPushButton *inserer = screenui::makeButton(this, QStringLiteral("Insérer"), QStringLiteral("BitBtnInserer"));
    QPushButton *retirer = screenui::makeButton(this, QStringLiteral("Retirer"), QStringLiteral("BitBtnRetirer"));
    auto *seriesButtons = new QVBoxLayout;
    seriesButtons->addWidget(inserer);
    seriesButtons->addWidget(retirer);
    seriesButtons->addStretch();
    auto *series = new QHBoxLayout;
    series->addWidget(ListBoxSeries);
    series->addLayout(seriesButtons);
    form()->addRow(QStringLiteral("Nom :"), EditNom);
    form()->addRow(QStringLiteral("Séries :"), series);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});
    setFailurePrefix(kErreurExamen);
    options().successSound = false;
    connect(inserer, &QPushButton::clicked, this, &TFormEditExamen::BitBtnInsererClick);
    connect(retirer, &QPushButton::clicked, this, &TFormEditExamen::BitBtnRetirerClick);
}

void TFormEditExamen::afficher(const QString &nom)
{
    EditNom->setText(nom);
    // The name is set first, so a failure while loading series still leaves the name shown.
    screenui::attempt([&] { ListBoxSeries->addItems(examenops::SeriesDe(Num)); }, kErreurExamen);
}

void TFormEditExamen::BitBtnInsererClick()
{
    auto *f = new TFormSerie(this);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    // The picker gets ListBoxSeries as its target list.
    f->setListeCible(ListBoxSeries);
    modal::run(f);
}

// Deleting a QListWidgetItem removes it from its list. With no current item, this deletes a null
// pointer and does nothing.
void TFormEditExamen::BitBtnRetirerClick() { delete ListBoxSeries->currentItem(); }

void TFormEditExamen::writeEntry()
{
    QStringList series;
    // Series are saved as their displayed texts, in list order.
    for (int i = 0; i < ListBoxSeries->count(); ++i)
        series << ListBoxSeries->item(i)->text();
    examenops::Enregistrer(Num, EditNom->text(), series);
}

void TFormEditExamen::clearForm()
{
    EditNom->clear();
    ListBoxSeries->clear();
    EditNom->setFocus();
}
