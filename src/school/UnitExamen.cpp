#include "school/UnitExamen.h"
#include "app/ALDataModuleU.h"
#include "app/Fonctions.h"
#include "app/Session.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "school/UnitSerie.h"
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

TFormExamen::TFormExamen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormExamen"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des examens"));
    DBGridExamen = makeGrid(this, QStringLiteral("DBGridExamen"), {QStringLiteral("Num"), QStringLiteral("Nom")});
    DBGridExamen->setColumnHidden(0, true);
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
    lay->addWidget(DBGridExamen);
    lay->addLayout(buttons);
    connect(BitBtnCreer, &QPushButton::clicked, this, &TFormExamen::BitBtnCreerClick);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFormExamen::BitBtnModifierClick);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFormExamen::BitBtnSupprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(420, 380);
    Rafraichir();
}

void TFormExamen::applySessionPresets()
{
    const bool on = session().CanEditArchive;
    BitBtnCreer->setEnabled(on);
    BitBtnModifier->setEnabled(on);
    BitBtnSupprimer->setEnabled(on);
}

void TFormExamen::open(QWidget *parent)
{
    auto *f = new TFormExamen(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    modal::run(f);
}

void TFormExamen::Rafraichir()
{
    attempt([&] {
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT num, nom FROM examens ORDER BY nom ASC"));
        fillGrid(DBGridExamen, q);
    }, kErreur);
}

void TFormExamen::BitBtnCreerClick()
{
    auto *d = new TFormEditExamen(0, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    connect(d, &QDialog::finished, this, &TFormExamen::Rafraichir);
    modal::run(d);
}

void TFormExamen::BitBtnModifierClick()
{
    const int row = selectedRow(DBGridExamen);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    const int num = cell(DBGridExamen, row, 0).toInt();
    auto *d = new TFormEditExamen(num, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->EditNom->setText(cell(DBGridExamen, row, 1).toString());
    attempt([&] { d->ListBoxSeries->addItems(examenops::SeriesDe(num)); }, kErreur);
    connect(d, &QDialog::finished, this, &TFormExamen::Rafraichir);
    modal::run(d);
}

void TFormExamen::BitBtnSupprimerClick()
{
    const int row = selectedRow(DBGridExamen);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    attempt([&] { examenops::Supprimer(cell(DBGridExamen, row, 0).toInt()); }, kErreur);
    Rafraichir();
}

TFormEditExamen::TFormEditExamen(int num, QWidget *parent) : QDialog(parent), Num(num)
{
    setObjectName(QStringLiteral("TFormEditExamen"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Enregistrer des examens"));
    EditNom = makeEdit(this, QStringLiteral("EditNom"), 60, true);
    ListBoxSeries = new QListWidget(this);
    ListBoxSeries->setObjectName(QStringLiteral("ListBoxSeries"));
    BitBtnInserer = makeButton(this, QStringLiteral("Insérer"), QStringLiteral("BitBtnInserer"));
    BitBtnRetirer = makeButton(this, QStringLiteral("Retirer"), QStringLiteral("BitBtnRetirer"));
    BitBtnEnregistrer = makeButton(this, QStringLiteral("&Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    BitBtnFermer = makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    auto *seriesButtons = new QVBoxLayout;
    seriesButtons->addWidget(BitBtnInserer);
    seriesButtons->addWidget(BitBtnRetirer);
    seriesButtons->addStretch();
    auto *series = new QHBoxLayout;
    series->addWidget(ListBoxSeries);
    series->addLayout(seriesButtons);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nom :"), EditNom);
    form->addRow(QStringLiteral("Séries :"), series);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnEnregistrer);
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(BitBtnInserer, &QPushButton::clicked, this, &TFormEditExamen::BitBtnInsererClick);
    connect(BitBtnRetirer, &QPushButton::clicked, this, &TFormEditExamen::BitBtnRetirerClick);
    connect(BitBtnEnregistrer, &QPushButton::clicked, this, &TFormEditExamen::BitBtnEnregistrerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
}

void TFormEditExamen::BitBtnInsererClick()
{
    auto *f = new TFormSerie(this);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    f->setListeCible(ListBoxSeries);
    modal::run(f);
}

void TFormEditExamen::BitBtnRetirerClick()
{
    delete ListBoxSeries->currentItem();
}

void TFormEditExamen::BitBtnEnregistrerClick()
{
    QStringList series;
    for (int i = 0; i < ListBoxSeries->count(); ++i)
        series << ListBoxSeries->item(i)->text();
    if (!attempt([&] { examenops::Enregistrer(Num, EditNom->text(), series); }, kErreur))
        return;
    if (Num == 0) {
        EditNom->clear();
        ListBoxSeries->clear();
        EditNom->setFocus();
    } else {
        close();
    }
}
