#include "school/UnitLangue.h"
#include "app/ALDataModuleU.h"
#include "app/Fonctions.h"
#include "app/Session.h"
#include "app/Sounds.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace schoolui;

TFormLangue::TFormLangue(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormLangue"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des Langues"));
    DBGridLangue = makeGrid(this, QStringLiteral("DBGridLangue"),
                            {QStringLiteral("Id"), QStringLiteral("Code"), QStringLiteral("Libellé")});
    BitBtnNouveau = makeButton(this, QStringLiteral("Nouveau"), QStringLiteral("BitBtnNouveau"));
    BitBtnModifier = makeButton(this, QStringLiteral("Modifier"), QStringLiteral("BitBtnModifier"));
    BitBtnSupprimer = makeButton(this, QStringLiteral("Supprimer"), QStringLiteral("BitBtnSupprimer"));
    BitBtnFermer = makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    auto *buttons = new QHBoxLayout;
    for (auto *b : {BitBtnNouveau, BitBtnModifier, BitBtnSupprimer})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(DBGridLangue);
    lay->addLayout(buttons);
    connect(BitBtnNouveau, &QPushButton::clicked, this, &TFormLangue::BitBtnNouveauClick);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFormLangue::BitBtnModifierClick);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFormLangue::BitBtnSupprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(520, 400);
    Rafraichir();
}

void TFormLangue::applySessionPresets()
{
    const bool on = session().AnneeActive;
    BitBtnNouveau->setEnabled(on);
    BitBtnModifier->setEnabled(on);
    BitBtnSupprimer->setEnabled(on);
}

void TFormLangue::open(QWidget *parent)
{
    auto *f = new TFormLangue(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    modal::run(f);
}

void TFormLangue::Rafraichir()
{
    attempt([&] {
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT L.id, L.code, L.libelle FROM langue L ORDER BY L.libelle ASC"));
        fillGrid(DBGridLangue, q);
    });
}

void TFormLangue::BitBtnNouveauClick()
{
    auto *d = new TFrmDlgLangue(false, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" - Nouvelle Langue"));
    connect(d, &TFrmDlgLangue::saved, this, &TFormLangue::Rafraichir);
    modal::run(d);
}

void TFormLangue::BitBtnModifierClick()
{
    const int row = selectedRow(DBGridLangue);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    auto *d = new TFrmDlgLangue(true, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des langues - Modification"));
    d->EditCode->setText(cell(DBGridLangue, row, 1).toString());
    d->EditCode->setEnabled(false);
    d->EditLibelle->setText(cell(DBGridLangue, row, 2).toString());
    connect(d, &TFrmDlgLangue::saved, this, &TFormLangue::Rafraichir);
    modal::run(d);
}

void TFormLangue::BitBtnSupprimerClick()
{
    const int row = selectedRow(DBGridLangue);
    if (row < 0) {
        prompts().warning(QStringLiteral("Vous devez sélectionner une langue."));
        return;
    }
    const QString libelle = cell(DBGridLangue, row, 2).toString();
    if (!prompts().question(QStringLiteral("Êtes-vous sûr de vouloir supprimer la langue \"") + libelle +
                            QStringLiteral("\" ?")))
        return;
    if (attempt([&] { langueops::Supprimer(cell(DBGridLangue, row, 0).toInt()); }))
        playSuccessSound();
    Rafraichir();
}

TFrmDlgLangue::TFrmDlgLangue(bool edit, QWidget *parent) : QDialog(parent), m_edit(edit)
{
    setObjectName(QStringLiteral("TFrmDlgLangue"));
    EditCode = makeEdit(this, QStringLiteral("EditCode"), 10, true);
    EditLibelle = makeEdit(this, QStringLiteral("EditLibelle"), 60);
    BitBtnEnregistrer = makeButton(this, QStringLiteral("&Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    BitBtnAnnuler = makeButton(this, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Code :"), EditCode);
    form->addRow(QStringLiteral("Libellé :"), EditLibelle);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnEnregistrer);
    buttons->addWidget(BitBtnAnnuler);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(BitBtnEnregistrer, &QPushButton::clicked, this, &TFrmDlgLangue::BitBtnEnregistrerClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmDlgLangue::BitBtnEnregistrerClick()
{
    const QString prefix = m_edit ? QStringLiteral("Une erreur est survenue lors de la modification d'une langue.\r\n")
                                  : QStringLiteral("Une erreur est survenue lors de l'enregistrement d'une langue.\r\n");
    bool ok = false;
    try {
        langueops::Enregistrer(m_edit, EditCode->text(), EditLibelle->text());
        ok = true;
    } catch (const TRefusal &r) {
        showRefusal(r);
        return;
    } catch (const TAppException &e) {
        showFailure(e, prefix);
    }
    if (ok) {
        playSuccessSound();
        emit saved();
    }
    if (m_edit) {
        close();
    } else if (ok) {
        EditCode->clear();
        EditLibelle->clear();
        EditCode->setFocus();
    }
}
