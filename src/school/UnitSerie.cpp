#include "school/UnitSerie.h"
#include "app/ALDataModuleU.h"
#include "app/Fonctions.h"
#include "app/Session.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace schoolui;

namespace {
const QString kErreur = QStringLiteral("Une erreur est survenue. Opération annulée.\r");
}

TFormSerie::TFormSerie(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormSerie"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Serie d'examens"));
    DBGridSerie = makeGrid(this, QStringLiteral("DBGridSerie"), {QStringLiteral("Num"), QStringLiteral("Nom")});
    DBGridSerie->setColumnHidden(0, true);
    BitBtnCreer = makeButton(this, QStringLiteral("Créer"), QStringLiteral("BitBtnCreer"));
    BitBtnModifier = makeButton(this, QStringLiteral("Modifier"), QStringLiteral("BitBtnModifier"));
    BitBtnSupprimer = makeButton(this, QStringLiteral("Supprimer"), QStringLiteral("BitBtnSupprimer"));
    BitBtnFermer = makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    auto *buttons = new QHBoxLayout;
    for (auto *b : {BitBtnCreer, BitBtnModifier, BitBtnSupprimer})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(DBGridSerie);
    lay->addLayout(buttons);
    connect(BitBtnCreer, &QPushButton::clicked, this, &TFormSerie::BitBtnCreerClick);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFormSerie::BitBtnModifierClick);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFormSerie::BitBtnSupprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGridSerie, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBGridSerieDblClick(row); });
    resize(420, 380);
    Rafraichir();
}

void TFormSerie::applySessionPresets()
{
    const bool on = session().CanEditArchive;
    BitBtnCreer->setEnabled(on);
    BitBtnModifier->setEnabled(on);
    BitBtnSupprimer->setEnabled(on);
}

void TFormSerie::open(QWidget *parent)
{
    auto *f = new TFormSerie(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    modal::run(f);
}

void TFormSerie::Rafraichir()
{
    attempt([&] {
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT num, nom FROM series ORDER BY nom ASC"));
        fillGrid(DBGridSerie, q);
    }, kErreur);
}

void TFormSerie::BitBtnCreerClick()
{
    auto *d = new TEditSerieEditSerie(0, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    connect(d, &QDialog::finished, this, &TFormSerie::Rafraichir);
    modal::run(d);
}

void TFormSerie::BitBtnModifierClick()
{
    const int row = selectedRow(DBGridSerie);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    auto *d = new TEditSerieEditSerie(cell(DBGridSerie, row, 0).toInt(), this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->EditNom->setText(cell(DBGridSerie, row, 1).toString());
    connect(d, &QDialog::finished, this, &TFormSerie::Rafraichir);
    modal::run(d);
}

void TFormSerie::BitBtnSupprimerClick()
{
    const int row = selectedRow(DBGridSerie);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    attempt([&] { serieops::Supprimer(cell(DBGridSerie, row, 0).toInt()); }, kErreur);
    Rafraichir();
}

void TFormSerie::DBGridSerieDblClick(int row)
{
    if (!ListeCible || row < 0)
        return;
    const QString nom = cell(DBGridSerie, row, 1).toString();
    if (ListeCible->findItems(nom, Qt::MatchExactly).isEmpty())
        ListeCible->addItem(nom);
    close();
}

TEditSerieEditSerie::TEditSerieEditSerie(int num, QWidget *parent) : QDialog(parent), Num(num)
{
    setObjectName(QStringLiteral("TEditSerieEditSerie"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Enregistrer des séries"));
    EditNom = makeEdit(this, QStringLiteral("EditNom"), 60, true);
    BitBtnEnregistrer = makeButton(this, QStringLiteral("&Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    BitBtnFermer = makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nom :"), EditNom);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnEnregistrer);
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(BitBtnEnregistrer, &QPushButton::clicked, this, &TEditSerieEditSerie::BitBtnEnregistrerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
}

void TEditSerieEditSerie::BitBtnEnregistrerClick()
{
    if (!attempt([&] { serieops::Enregistrer(Num, EditNom->text()); }, kErreur))
        return;
    if (Num == 0) {
        EditNom->clear();
        EditNom->setFocus();
    } else {
        close();
    }
}
