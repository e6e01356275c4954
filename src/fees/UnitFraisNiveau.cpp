/*
 * Manages which fees are attached to each school level, through three dialogs. In the main screen,
 * the section combo fills the level combo, and the chosen level fills a grid of its fees; a change
 * in either combo reloads what depends on it. Ajouter opens TFormAddFraisToNiveau, which ticks
 * fees not yet in the level, confirms twice and attaches them; the grid refreshes only when that
 * dialog is accepted. Retirer takes the fee id from the grid's hidden first column. TSelectNiv
 * lists levels with their class counts, and a double click opens the fee list of the chosen level.
 */
#include "fees/UnitFraisNiveau.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "fees/FeesUi.h"
#include "fees/FraisOps.h"
#include "fees/FraisReports.h"
#include "fees/UniteCFrais.h"
#include "school/SchoolUi.h"
#include "school/UniteCNiveau.h"
#include "school/UniteCSection.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormParametrageFraisParNiveau::TFormParametrageFraisParNiveau(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormParametrageFraisParNiveau"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Paramètrage des frais par niveau"));
    ComboBoxSection = new QComboBox(this);
    ComboBoxSection->setObjectName(QStringLiteral("ComboBoxSection"));
    ComboBoxNiveau = new QComboBox(this);
    ComboBoxNiveau->setObjectName(QStringLiteral("ComboBoxNiveau"));
    DBGridFrais = screenui::makeGrid(this, QStringLiteral("DBGridFrais"),
                                     {QStringLiteral("Id"), QStringLiteral("Intitullé"), QStringLiteral("Montant"),
                                      QStringLiteral("Priorité"), QStringLiteral("Optionnel")});
    // Column 0 holds the fee id: it is hidden from the user, but BitBtnRetirerClick reads it to
    // know which fee to remove.
    DBGridFrais->setColumnHidden(0, true);
    auto *ajouter = screenui::makeButton(this, QStringLiteral("Ajouter"), QStringLiteral("BitBtnAjouter"));
    auto *retirer = screenui::makeButton(this, QStringLiteral("Retirer"), QStringLiteral("BitBtnRetirer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    // Adding and removing need both the archive-edit flag and the level-fee right; browsing and
    // closing stay open to everyone.
    const bool write = session().CanEditArchive && session().hasRight(fraisops::DroitNiveau);
    ajouter->setEnabled(write);
    retirer->setEnabled(write);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Section :"), ComboBoxSection);
    form->addRow(QStringLiteral("Niveau :"), ComboBoxNiveau);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ajouter);
    buttons->addWidget(retirer);
    buttons->addStretch();
    buttons->addWidget(fermer);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(DBGridFrais);
    v->addLayout(buttons);
    screenui::attempt([this] { choosers::LoadComboboxSection(ComboBoxSection, session().Annee, false); });
    // The section loader selects nothing: the first section is the screen's starting point.
    if (ComboBoxSection->count() > 0)
        ComboBoxSection->setCurrentIndex(0);
    // Called by hand because the combo connections below are made afterwards, so selecting the
    // first section above triggered nothing; this fills the levels and then the grid.
    loadNiveaux();
    connect(ComboBoxSection, &QComboBox::currentIndexChanged, this, [this] { loadNiveaux(); });
    connect(ComboBoxNiveau, &QComboBox::currentIndexChanged, this, [this] { loadGrid(); });
    connect(ajouter, &QPushButton::clicked, this, [this] { BitBtnAjouterClick(); });
    connect(retirer, &QPushButton::clicked, this, [this] { BitBtnRetirerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
    resize(620, 480);
}

void TFormParametrageFraisParNiveau::open(QWidget *parent)
{
    auto *f = new TFormParametrageFraisParNiveau(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The section count is known only once the constructor has loaded the combo. The dialog has
    // not been shown at this point, so it is deleted directly rather than relying on
    // WA_DeleteOnClose.
    if (f->ComboBoxSection->count() == 0) {
        prompts().warning(QStringLiteral("Opération annulée : Ancune section enregistrée."));
        delete f;
        return;
    }
    modal::run(f);
}

QString TFormParametrageFraisParNiveau::niveauCourant() const
{
    const TCNiveau *n = combo::current<TCNiveau>(ComboBoxNiveau);
    return n ? n->GetCode() : QString();
}

void TFormParametrageFraisParNiveau::loadNiveaux()
{
    const TCSection *s = combo::current<TCSection>(ComboBoxSection);
    screenui::attempt([&] {
        // The level combo is emptied before every reload. With no section selected it stays empty,
        // niveauCourant returns an empty code, and loadGrid clears the grid.
        combo::freeAll(ComboBoxNiveau);
        if (s)
            choosers::LoadComboboxNiveau(ComboBoxNiveau, session().Annee, s->GetId(), false);
    });
    loadGrid();
}

void TFormParametrageFraisParNiveau::loadGrid()
{
    const QString code = niveauCourant();
    // With no level there is nothing to query, so the grid is simply emptied.
    if (code.isEmpty()) {
        DBGridFrais->setRowCount(0);
        return;
    }
    screenui::attempt([&] {
        QSqlQuery q = fraisops::fraisDuNiveau(code);
        screenui::fillGrid(DBGridFrais, q);
    });
}

void TFormParametrageFraisParNiveau::BitBtnAjouterClick()
{
    const TCNiveau *n = combo::current<TCNiveau>(ComboBoxNiveau);
    if (!n) {
        playFailureSound();
        prompts().error(QStringLiteral("Aucun niveau sélectionné"));
        return;
    }
    // The dialog is built before it is shown because its constructor queries the fees not yet in
    // the level; isEmpty then tells whether there is anything to offer.
    auto *dlg = new TFormAddFraisToNiveau(n->GetCode(), n->GetNom(), this);
    if (dlg->isEmpty()) {
        delete dlg;
        prompts().warning(QStringLiteral("Pas de nouveau frais à ajouter a ce niveau."));
        return;
    }
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // The grid is reloaded only on accept, which BitBtnValiderClick calls only after the fees were
    // attached; closing with Fermer rejects and leaves the grid as it was.
    connect(dlg, &QDialog::accepted, this, [this] { loadGrid(); });
    modal::run(dlg);
}

void TFormParametrageFraisParNiveau::BitBtnRetirerClick()
{
    const int row = screenui::selectedRow(DBGridFrais);
    if (row < 0) {
        playFailureSound();
        prompts().error(QStringLiteral("Pas de frais sélectionné"));
        return;
    }
    // The id is paired with the current level's code, so the removal applies to that level only.
    const int id = screenui::cell(DBGridFrais, row, 0).toInt();
    if (screenui::attempt([&] { fraisops::retirerFraisDuNiveau(id, niveauCourant()); }))
        playSuccessSound();
    // Reloaded even when the removal failed, so the grid always shows what the database holds.
    loadGrid();
}

TFormAddFraisToNiveau::TFormAddFraisToNiveau(const QString &codeNiveau, const QString &nomNiveau, QWidget *parent)
    : QDialog(parent), m_code(codeNiveau), m_nom(nomNiveau)
{
    setObjectName(QStringLiteral("TFormAddFraisToNiveau"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Liste des frais"));
    auto *heading = new QLabel(QStringLiteral("Sélectionnez les frais à ajouter au niveau ") + nomNiveau
                                   + QStringLiteral(" puis cliquez sur le bouton Valider"),
                               this);
    heading->setObjectName(QStringLiteral("LabelTitre"));
    heading->setWordWrap(true);
    CheckListBoxFrais = new QListWidget(this);
    CheckListBoxFrais->setObjectName(QStringLiteral("CheckListBoxFrais"));
    CheckBoxOptionnel = new QCheckBox(QStringLiteral("Optionnel"), this);
    CheckBoxOptionnel->setObjectName(QStringLiteral("CheckBoxOptionnel"));
    auto *valider = screenui::makeButton(this, QStringLiteral("Valider"), QStringLiteral("BitBtnValider"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBoxOptionnel);
    buttons->addStretch();
    buttons->addWidget(valider);
    buttons->addWidget(fermer);
    auto *v = new QVBoxLayout(this);
    v->addWidget(heading);
    v->addWidget(CheckListBoxFrais);
    v->addLayout(buttons);
    screenui::attempt([&] {
        // Each fee adds one list item and one entry to m_ids and one to m_montants, in the same
        // order, so list row i matches index i in both lists. The chooser relies on this pairing.
        for (const TCFrais &f : TCFrais::FindFraisNotInNiveau(codeNiveau, session().Annee)) {
            auto *item = new QListWidgetItem(f.GetLibelle() + QStringLiteral("  ") + money::format(f.GetMontant()),
                                             CheckListBoxFrais);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            m_ids << f.GetId();
            m_montants << f.GetMontant();
        }
    });
    connect(valider, &QPushButton::clicked, this, [this] { BitBtnValiderClick(); });
    // A double click or Enter in the list validates too.
    connect(CheckListBoxFrais, &QListWidget::itemActivated, this, [this] { BitBtnValiderClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 420);
}

bool TFormAddFraisToNiveau::isEmpty() const { return m_ids.isEmpty(); }

void TFormAddFraisToNiveau::BitBtnValiderClick()
{
    QList<int> ids;
    QStringList lignes;
    double total = 0;
    // Only checked rows count. For example, with rows 0 and 2 checked at 1500 and 2500, ids
    // receives their two ids and total becomes 4000 through money::add.
    for (int i = 0; i < CheckListBoxFrais->count(); ++i) {
        if (CheckListBoxFrais->item(i)->checkState() != Qt::Checked)
            continue;
        ids << m_ids.at(i);
        // section() keeps the text before the first double space, which is the fee label without
        // the amount the list shows. The amount is then formatted again from m_montants.
        lignes << CheckListBoxFrais->item(i)->text().section(QStringLiteral("  "), 0, 0) + QStringLiteral(" -- ")
                      + money::format(m_montants.at(i));
        total = money::add(total, m_montants.at(i));
    }
    if (ids.isEmpty()) {
        playFailureSound();
        prompts().error(QStringLiteral("Aucune Frais sélectionnée"));
        return;
    }
    const bool optionnel = CheckBoxOptionnel->isChecked();
    const QString texte = (optionnel ? QStringLiteral("L'ajout de ce(s) frais  comme frais optionnel(s) dans le niveau ")
                                     : QStringLiteral("L'ajout de ce(s) frais  comme frais obligatoire(s) dans le niveau "))
                          + m_nom + QStringLiteral("?") + QStringLiteral("\r\n") + lignes.join(QStringLiteral("\r\n"))
                          + QStringLiteral("\r\n") + QStringLiteral("Montant Total : ") + money::format(total);
    // Two confirmations are asked in turn, each showing the whole summary; declining either one
    // stops the operation with nothing written.
    if (!prompts().question(QStringLiteral("Confirmez-vous ") + texte))
        return;
    if (!prompts().question(QStringLiteral("Confirmez-vous vraiment ") + texte))
        return;
    // On failure, attempt shows the error after the given prefix and the dialog stays open with
    // its ticks, so the user can retry or close.
    if (!screenui::attempt([&] { fraisops::ajouterFraisAuNiveau(ids, m_code, optionnel); },
                           QStringLiteral("Opération annulée, Une erreur est survenue : \r\n")))
        return;
    playSuccessSound();
    prompts().information(QStringLiteral("Frais àjouter avec succès à ce niveau"));
    // Accepting fires the parent's accepted connection, which reloads the level's fee grid.
    accept();
}

TSelectNiv::TSelectNiv(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSelectNiv"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionner un niveau"));
    DBGridNiveau = screenui::makeGrid(this, QStringLiteral("DBGridNiveau"),
                                      {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("NB. Classe"),
                                       QStringLiteral("Section")});
    CheckBoxApercu = new QCheckBox(QStringLiteral("Aperçu"), this);
    CheckBoxApercu->setObjectName(QStringLiteral("CheckBoxApercu"));
    CheckBoxApercu->setChecked(true);
    CheckBoxMontantTotal = new QCheckBox(QStringLiteral("Afficher le montant total des versements"), this);
    CheckBoxMontantTotal->setObjectName(QStringLiteral("CheckBoxMontantTotal"));
    CheckBoxMontantTotal->setVisible(false);
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBoxApercu);
    buttons->addWidget(CheckBoxMontantTotal);
    buttons->addStretch();
    buttons->addWidget(fermer);
    auto *v = new QVBoxLayout(this);
    v->addWidget(DBGridNiveau);
    v->addLayout(buttons);
    screenui::attempt([this] {
        screenui::TGridRows rows;
        QSqlQuery q = fraisops::niveauxAvecClasses();
        // The query's columns 1, 2, 5 and 4 go to the grid's Code, Libellé, NB. Classe and Section
        // columns, so grid column 0 holds the level code the double click reads.
        while (q.next())
            rows.append({q.value(1), q.value(2), q.value(5), q.value(4)});
        screenui::fillGrid(DBGridNiveau, rows);
    });
    connect(DBGridNiveau, &QTableWidget::cellDoubleClicked, this, [this] { DBGridNiveauDblClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
    resize(560, 420);
}

void TSelectNiv::open(QWidget *parent)
{
    auto *f = new TSelectNiv(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TSelectNiv::DBGridNiveauDblClick()
{
    // A double click with no selected row does nothing.
    const int row = screenui::selectedRow(DBGridNiveau);
    if (row < 0)
        return;
    // The fee list is always previewed, whatever "Aperçu" says.
    openListeFraisNiveau(this, screenui::cell(DBGridNiveau, row, 0).toString());
}
