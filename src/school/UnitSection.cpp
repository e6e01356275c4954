#include "school/UnitSection.h"
#include "app/ALDataModuleU.h"
#include "app/Fonctions.h"
#include "app/Session.h"
#include "app/Sounds.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "school/UniteCLangue.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace schoolui;

TFormSection::TFormSection(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormSection"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des Sections"));
    DBGridSection = makeGrid(this, QStringLiteral("DBGridSection"),
                             {QStringLiteral("Id"), QStringLiteral("Code"), QStringLiteral("Libellé"),
                              QStringLiteral("Id langue"), QStringLiteral("Langue")});
    DBGridSection->setColumnHidden(0, true);
    DBGridSection->setColumnHidden(3, true);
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
    lay->addWidget(DBGridSection);
    lay->addLayout(buttons);
    connect(BitBtnNouveau, &QPushButton::clicked, this, &TFormSection::BitBtnNouveauClick);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFormSection::BitBtnModifierClick);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFormSection::BitBtnSupprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(600, 400);
    Rafraichir();
}

void TFormSection::applySessionPresets()
{
    const bool on = session().AnneeActive;
    BitBtnNouveau->setEnabled(on);
    BitBtnModifier->setEnabled(on);
    BitBtnSupprimer->setEnabled(on);
}

void TFormSection::open(QWidget *parent)
{
    auto *f = new TFormSection(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    modal::run(f);
}

void TFormSection::Rafraichir()
{
    attempt([&] {
        QSqlQuery q = dataModule().execYear(
            QStringLiteral("SELECT S.id, S.code, S.libelle, S.id_langue, L.libelle AS libelle_langue "
                           "FROM section S INNER JOIN langue L on L.id = S.id_langue "
                           "ORDER BY S.code ASC, S.libelle ASC, L.libelle ASC"));
        fillGrid(DBGridSection, q);
    });
}

void TFormSection::BitBtnNouveauClick()
{
    auto *d = new TFrmDlgSection(false, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" - Nouvelle Section"));
    attempt([&] { TCLangue::LoadComboboxLangue(d->ComboBoxLangue, session().Annee); });
    connect(d, &TFrmDlgSection::saved, this, &TFormSection::Rafraichir);
    modal::run(d);
}

void TFormSection::BitBtnModifierClick()
{
    const int row = selectedRow(DBGridSection);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    auto *d = new TFrmDlgSection(true, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des sections - Modification"));
    d->EditCode->setText(cell(DBGridSection, row, 1).toString());
    d->EditCode->setEnabled(false);
    d->EditLibelle->setText(cell(DBGridSection, row, 2).toString());
    attempt([&] {
        TCLangue::LoadComboboxLangue(d->ComboBoxLangue, session().Annee);
        const int idLangue = cell(DBGridSection, row, 3).toInt();
        for (int i = 0; i < d->ComboBoxLangue->count(); ++i)
            if (auto *l = combo::objectAt<TCLangue>(d->ComboBoxLangue, i); l && l->GetId() == idLangue)
                d->ComboBoxLangue->setCurrentIndex(i);
    });
    connect(d, &TFrmDlgSection::saved, this, &TFormSection::Rafraichir);
    modal::run(d);
}

void TFormSection::BitBtnSupprimerClick()
{
    const int row = selectedRow(DBGridSection);
    if (row < 0) {
        prompts().warning(QStringLiteral("Vous devez sélectionner une section."));
        return;
    }
    const QString libelle = cell(DBGridSection, row, 2).toString();
    if (!prompts().question(QStringLiteral("Êtes-vous sûr de vouloir supprimer la section \"") + libelle +
                            QStringLiteral("\" ?")))
        return;
    if (attempt([&] { sectionops::Supprimer(cell(DBGridSection, row, 0).toInt()); }))
        playSuccessSound();
    Rafraichir();
}

TFrmDlgSection::TFrmDlgSection(bool edit, QWidget *parent) : QDialog(parent), m_edit(edit)
{
    setObjectName(QStringLiteral("TFrmDlgSection"));
    EditCode = makeEdit(this, QStringLiteral("EditCode"), 10, true);
    EditLibelle = makeEdit(this, QStringLiteral("EditLibelle"), 100);
    ComboBoxLangue = new QComboBox(this);
    ComboBoxLangue->setObjectName(QStringLiteral("ComboBoxLangue"));
    BitBtnEnregistrer = makeButton(this, QStringLiteral("&Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    BitBtnAnnuler = makeButton(this, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Code :"), EditCode);
    form->addRow(QStringLiteral("Libellé :"), EditLibelle);
    form->addRow(QStringLiteral("Langue :"), ComboBoxLangue);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnEnregistrer);
    buttons->addWidget(BitBtnAnnuler);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(BitBtnEnregistrer, &QPushButton::clicked, this, &TFrmDlgSection::BitBtnEnregistrerClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &QDialog::close);
}

TFrmDlgSection::~TFrmDlgSection() { TCLangue::FreeComboboxLangue(ComboBoxLangue); }

void TFrmDlgSection::BitBtnEnregistrerClick()
{
    const QString prefix = m_edit ? QStringLiteral("Une erreur est survenue lors de la modification d'une section.\r\n")
                                  : QStringLiteral("Une erreur est survenue lors de l'enregistrement d'une section.\r\n");
    const TCLangue *langue = combo::current<TCLangue>(ComboBoxLangue);
    bool ok = false;
    try {
        sectionops::Enregistrer(m_edit, EditCode->text(), EditLibelle->text(), langue ? langue->GetId() : 0);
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
        ComboBoxLangue->setCurrentIndex(-1);
        EditCode->setFocus();
    }
}
