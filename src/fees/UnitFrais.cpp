/*
 * Fee screens: a searchable fee list with the selected fee's instalments under it, a dialog that
 * creates a fee with one deadline or with several instalments, a dialog that edits a fee, and a
 * list and editor for fee categories. The list screens open the editors and reload after a save,
 * and fraisops does all checks and writes. In the new-fee dialog, m_tranches holds the instalments
 * typed so far. Each one is built in a TFormInsereTranche, shown from it and sent with the fee on
 * save. An instalment's amount is capped by what the earlier ones leave of the fee's amount, and
 * its date is never earlier than the previous instalment's date.
 */
#include "fees/UnitFrais.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "fees/FeesUi.h"
#include "fees/FraisOps.h"
#include "fees/SaisieMontant.h"
#include "fees/UniteCFeesCategory.h"
#include "fees/UniteCFrais.h"
#include "ui/ComboLoader.h"
#include "ui/MoneyEdit.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Failure prefix shared by every fee screen here (setFailurePrefix and screenui::run); the closing
// CRLF puts the error text on its own line.
const QString EchecFrais = QStringLiteral("Opération annulée, une erreur s'est produite\r\n");

int categorieCourante(QComboBox *box)
{
    // Gives 0 when the combo has no current category object; the listing and the save calls
    // receive that 0 as the category id.
    const TCFeesCategory *c = combo::current<TCFeesCategory>(box);
    return c ? c->GetId() : 0;
}

} // namespace

// ---------------------------------------------------------------- fee list

TFormConsultFrais::TFormConsultFrais(QWidget *parent) : TListScreenBase(parent, QStringLiteral("TFormConsultFrais"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" - Consultation des frais"));
    EditRecherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 100);
    ComboBoxCategorie = new QComboBox(this);
    ComboBoxCategorie->setObjectName(QStringLiteral("ComboBoxCategorie"));
    filterRow()->addWidget(new QLabel(QStringLiteral("Recherche :"), this));
    filterRow()->addWidget(EditRecherche);
    filterRow()->addWidget(new QLabel(QStringLiteral("Catégorie :"), this));
    filterRow()->addWidget(ComboBoxCategorie);
    // The category load goes through screenui::attempt, whose result is ignored here, so the rest
    // of the screen is built even if it fails.
    screenui::attempt([this] {
        choosers::LoadComboboxFeesCategory(ComboBoxCategorie, session().Annee, true, QStringLiteral("Toutes les catégories"));
    });
    setupGrid(QStringLiteral("DBGridFrais"),
              {QStringLiteral("Id"), QStringLiteral("Libellé"), QStringLiteral("Catégorie"), QStringLiteral("Montant"),
               QStringLiteral("Priorité")},
              {0});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("Fermer")});
    DBGridTranches =
        screenui::makeGrid(this, QStringLiteral("DBGridTranches"),
                           {QStringLiteral("Ordre"), QStringLiteral("Montant"), QStringLiteral("Délais de payement")});
    layout()->addWidget(DBGridTranches);
    setWriteRight(fraisops::DroitFrais);
    setFailurePrefix(EchecFrais);
    // Maps query columns to grid columns: query columns 0, 1, 5, 2, 3 fill Id, Libellé, Catégorie,
    // Montant, Priorité, in that order.
    setRowSource([this] {
        screenui::TGridRows rows;
        QSqlQuery q = fraisops::listeFrais(EditRecherche->text(), categorieCourante(ComboBoxCategorie));
        while (q.next())
            rows.append({q.value(0), q.value(1), q.value(5), q.value(2), q.value(3)});
        return rows;
    });
    // Every change to the search text or the category reloads the list. A change of current cell
    // reloads only the instalment grid.
    connect(EditRecherche, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(ComboBoxCategorie, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(grid(), &QTableWidget::currentCellChanged, this, [this] { refreshTranches(); });
    resize(700, 560);
    // The list is loaded before the instalment grid, so the instalment grid follows whatever row
    // is selected after the first load, or is emptied when there is none.
    refresh();
    refreshTranches();
}

void TFormConsultFrais::refreshTranches()
{
    const int row = screenui::selectedRow(grid());
    // With no selected fee the instalment grid is emptied rather than left showing the previous
    // fee.
    if (row < 0) {
        DBGridTranches->setRowCount(0);
        return;
    }
    screenui::attempt([&] {
        // Column 0 holds the fee id that the instalment query needs.
        QSqlQuery q = fraisops::tranchesDuFrais(cell(row, 0).toInt());
        screenui::fillGrid(DBGridTranches, q);
    });
}

void TFormConsultFrais::newEntry()
{
    TFormFraisScolarite::open(this);
    // Reloads the list after the new-fee dialog is run, so fees it saved appear.
    refresh();
}

void TFormConsultFrais::modifyEntry()
{
    const int row = requireSelection(QStringLiteral("Pas de frais sélectionné"));
    // A negative row means nothing is selected; requireSelection receives the message meant for
    // that case.
    if (row < 0)
        return;
    openEditor(new TModifLibelleFrais(cell(row, 0).toInt(), this), RefreshAfterSave);
}

void TFormConsultFrais::deleteEntry()
{
    TDeletion d;
    d.noSelection = QStringLiteral("Pas de frais sélectionné");
    // check throws to refuse the deletion, confirmation supplies the question, and operation
    // deletes by the id in column 0. deleteSelected decides how they are chained.
    d.check = [this](int row) { fraisops::verifierSuppressionFrais(cell(row, 0).toInt()); };
    d.confirmation = [](int) { return QStringLiteral("Etes-vous certain de vouloir supprimer ce frais?"); };
    d.operation = [this](int row) { fraisops::supprimerFrais(cell(row, 0).toInt()); };
    deleteSelected(d);
}

// ---------------------------------------------------------------- one instalment

TFormInsereTranche::TFormInsereTranche(int numero, double reste, const QDate &minimum, QWidget *parent)
    : QDialog(parent), m_reste(reste), m_minimum(minimum)
{
    setObjectName(QStringLiteral("TFormInsereTranche"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Ajouter une nouvelle tranche"));
    auto *form = new QFormLayout;
    auto *ordre = new QLabel(QStringLiteral("Tranche ") + QString::number(numero), this);
    ordre->setObjectName(QStringLiteral("LabelOrdre"));
    EditMontant = saisiemontant::creer(this, QStringLiteral("EditMontant"));
    // Prefills the remaining amount, with two decimals only when it has centimes. For example,
    // 12500.5 gives 1250050 centimes, and 1250050 % 100 = 50, so two decimals are shown; 12500
    // gives 0, so none are.
    EditMontant->setText(money::format(reste, money::toCentimes(reste) % 100 ? 2 : 0));
    DateTimePickerDelais = screenui::makeDateEdit(this, QStringLiteral("DateTimePickerDelais"));
    // The deadline cannot be set before `minimum`, which the caller passes as the previous
    // instalment's date or the server date, and it starts there.
    DateTimePickerDelais->setMinimumDate(minimum);
    DateTimePickerDelais->setDate(minimum);
    form->addRow(QStringLiteral("Ordre :"), ordre);
    form->addRow(QStringLiteral("Montant :"), EditMontant);
    form->addRow(QStringLiteral("Délais de payement :"), DateTimePickerDelais);
    auto *ajouter = screenui::makeButton(this, QStringLiteral("Ajouter"), QStringLiteral("BitBtnAjouter"));
    auto *annuler = screenui::makeButton(this, QStringLiteral("Annuler"), QStringLiteral("BitBtnAnnuler"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ajouter);
    buttons->addWidget(annuler);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(ajouter, &QPushButton::clicked, this, [this] { BitBtnAjouterClick(); });
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

QDate TFormInsereTranche::dateLimite() const { return DateTimePickerDelais->date(); }
QString TFormInsereTranche::montantTexte() const { return EditMontant->text(); }

void TFormInsereTranche::BitBtnAjouterClick()
{
    // Unreadable amount text is refused here, before fraisops sees it.
    if (saisiemontant::refusee(EditMontant)) {
        playFailureSound();
        prompts().error(QStringLiteral("Le monatnt saisit est invalide.\r\nBien vouloir recommencer"));
        return;
    }
    // verifierTranche checks the amount against what remains and the date against the minimum, and
    // returns the amount kept in m_montant. The dialog is accepted only when that call succeeds,
    // so a caller reading montant() after acceptance gets the checked value.
    if (screenui::attempt(
            [&] { m_montant = fraisops::verifierTranche(EditMontant->text(), m_reste, dateLimite(), m_minimum); }))
        accept();
}

// ---------------------------------------------------------------- new fee

TFormFraisScolarite::TFormFraisScolarite(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormFraisScolarite"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Enregistrer de nouveaux frais"));
    EditLibelle = screenui::makeEdit(this, QStringLiteral("EditLibelle"), 100);
    EditMontant = saisiemontant::creer(this, QStringLiteral("EditMontant"));
    EditPriorite = screenui::makeEdit(this, QStringLiteral("EditPriorite"), 5);
    DateTimePickerDelais = screenui::makeDateEdit(this, QStringLiteral("DateTimePickerDelais"));
    // The single deadline defaults to the server's date, not the local clock.
    DateTimePickerDelais->setDate(getServerDateTime().date());
    ComboBoxCategorie = new QComboBox(this);
    ComboBoxCategorie->setObjectName(QStringLiteral("ComboBoxCategorie"));
    screenui::attempt([this] {
        choosers::LoadComboboxFeesCategory(ComboBoxCategorie, session().Annee, true, QStringLiteral("Aucune catégorie"));
    });
    CheckBoxPlusieursTranches = new QCheckBox(QStringLiteral("Plusieurs tranches"), this);
    CheckBoxPlusieursTranches->setObjectName(QStringLiteral("CheckBoxPlusieursTranches"));
    StringGridTranches =
        screenui::makeGrid(this, QStringLiteral("StringGridTranches"),
                           {QStringLiteral("Tranche"), QStringLiteral("Montant"), QStringLiteral("Délais de payement")});
    auto *ajouter = screenui::makeButton(this, QStringLiteral("Ajouter"), QStringLiteral("BitBtnAjouter"));
    auto *retirer = screenui::makeButton(this, QStringLiteral("Retirer"), QStringLiteral("BitBtnRetirer"));
    auto *enregistrer = screenui::makeButton(this, QStringLiteral("Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Libellé :"), EditLibelle);
    form->addRow(QStringLiteral("Montant :"), EditMontant);
    form->addRow(QStringLiteral("Délais de payement :"), DateTimePickerDelais);
    form->addRow(QStringLiteral("Priorité :"), EditPriorite);
    form->addRow(QStringLiteral("Catégorie :"), ComboBoxCategorie);
    form->addRow(QString(), CheckBoxPlusieursTranches);
    auto *tr = new QHBoxLayout;
    tr->addWidget(ajouter);
    tr->addWidget(retirer);
    tr->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(enregistrer);
    bottom->addWidget(fermer);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(StringGridTranches);
    v->addLayout(tr);
    v->addLayout(bottom);
    // The instalment grid and its buttons stay hidden until "Plusieurs tranches" is checked.
    StringGridTranches->setVisible(false);
    ajouter->setVisible(false);
    retirer->setVisible(false);
    // Saving needs both the archive-edit flag of the session and the fee right.
    enregistrer->setEnabled(session().CanEditArchive && session().hasRight(fraisops::DroitFrais));
    connect(CheckBoxPlusieursTranches, &QCheckBox::clicked, this, [this] { CheckBoxPlusieursTranchesClick(); });
    connect(ajouter, &QPushButton::clicked, this, [this] { BitBtnAjouterClick(); });
    connect(retirer, &QPushButton::clicked, this, [this] { BitBtnRetirerClick(); });
    connect(enregistrer, &QPushButton::clicked, this, [this] { BitBtnEnregistrerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
    resize(560, 520);
}

void TFormFraisScolarite::open(QWidget *parent)
{
    auto *f = new TFormFraisScolarite(parent);
    // The dialog deletes itself when closed, so open() keeps no pointer to it.
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void TFormFraisScolarite::CheckBoxPlusieursTranchesClick()
{
    double montant = 0;
    // Instalments split the fee's amount, so checking the box needs a readable positive amount
    // first. Otherwise the box is unchecked again and an error is shown.
    if (CheckBoxPlusieursTranches->isChecked() && (!saisiemontant::lire(EditMontant, montant) || montant <= 0)) {
        CheckBoxPlusieursTranches->setChecked(false);
        playFailureSound();
        prompts().error(QStringLiteral("Montant Invalide"));
        return;
    }
    const bool on = CheckBoxPlusieursTranches->isChecked();
    // With several instalments each one carries its own date, so the single deadline is disabled.
    DateTimePickerDelais->setEnabled(!on);
    StringGridTranches->setVisible(on);
    // The buttons are found by object name because the dialog keeps no member for them.
    findChild<QPushButton *>(QStringLiteral("BitBtnAjouter"))->setVisible(on);
    findChild<QPushButton *>(QStringLiteral("BitBtnRetirer"))->setVisible(on);
}

double TFormFraisScolarite::sommeTranches() const
{
    double s = 0;
    // Sums with money::add rather than plain double addition.
    for (const auto &t : m_tranches)
        s = money::add(s, t.first);
    return s;
}

void TFormFraisScolarite::BitBtnAjouterClick()
{
    double montant = 0;
    if (!saisiemontant::lire(EditMontant, montant) || montant <= 0) {
        playFailureSound();
        prompts().error(QStringLiteral("Montant Invalide"));
        return;
    }
    // Prefill for the next instalment. For example, with a fee of 100000 and instalments of 40000
    // and 30000, the next dialog opens with 30000.
    const double reste = money::sub(montant, sommeTranches());
    // The first instalment may start at today's server date; each later one starts no earlier than
    // the last one's date (equal dates allowed).
    const QDate minimum = m_tranches.isEmpty() ? getServerDateTime().date() : m_tranches.last().second;
    const int numero = m_tranches.size() + 1;
    auto *dlg = new TFormInsereTranche(numero, reste, minimum, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // The instalment is appended only on acceptance, so a cancelled dialog leaves m_tranches
    // unchanged.
    connect(dlg, &QDialog::accepted, this, [this, dlg] {
        m_tranches.append({dlg->montant(), dlg->dateLimite()});
        afficherTranches();
    });
    modal::run(dlg);
}

void TFormFraisScolarite::afficherTranches()
{
    screenui::TGridRows rows;
    for (int i = 0; i < m_tranches.size(); ++i)
        rows.append({QStringLiteral("Tranche ") + QString::number(i + 1), m_tranches[i].first, m_tranches[i].second});
    screenui::fillGrid(StringGridTranches, rows);
}

void TFormFraisScolarite::BitBtnRetirerClick()
{
    const int row = screenui::selectedRow(StringGridTranches);
    // Nothing happens when no row is selected or the row is outside m_tranches.
    if (row < 0 || row >= m_tranches.size())
        return;
    m_tranches.removeAt(row);
    afficherTranches();
}

void TFormFraisScolarite::BitBtnEnregistrerClick()
{
    // Unreadable amount text is refused before anything is sent to fraisops.
    if (saisiemontant::refusee(EditMontant)) {
        playFailureSound();
        prompts().error(QStringLiteral("Montant Invalide"));
        return;
    }
    // The fields go as raw text together with the instalment list and the flag.
    // fraisops::creerFrais validates them and receives the server date as the reference day.
    fraisops::TFraisSaisie s;
    s.libelle = EditLibelle->text();
    s.priorite = EditPriorite->text();
    s.montant = EditMontant->text();
    s.idCategorie = categorieCourante(ComboBoxCategorie);
    s.plusieursTranches = CheckBoxPlusieursTranches->isChecked();
    s.dateLimite = DateTimePickerDelais->date();
    for (const auto &t : m_tranches)
        s.tranches.append({t.first, t.second});
    const screenui::Outcome o = screenui::run([&] { fraisops::creerFrais(s, getServerDateTime().date()); }, EchecFrais);
    // After a refusal, focus moves to the label field only when that field is not blank.
    if (o == screenui::Outcome::Refused && EditLibelle->text().trimmed().size() > 0)
        EditLibelle->setFocus();
    if (o != screenui::Outcome::Done)
        return;
    playSuccessSound();
    // After a successful save the form is emptied so another fee can be typed.
    viderChamps();
}

void TFormFraisScolarite::viderChamps()
{
    EditLibelle->clear();
    EditMontant->clear();
    EditPriorite->clear();
    DateTimePickerDelais->setDate(getServerDateTime().date());
    ComboBoxCategorie->setCurrentIndex(0);
    m_tranches.clear();
    StringGridTranches->setRowCount(0);
    // setChecked does not emit clicked, so the click handler is called directly to hide the
    // instalment widgets and re-enable the single deadline.
    CheckBoxPlusieursTranches->setChecked(false);
    CheckBoxPlusieursTranchesClick();
}

// ---------------------------------------------------------------- modify a fee

TModifLibelleFrais::TModifLibelleFrais(int idFrais, QWidget *parent)
    : TEditDialogBase(Mode::Edit, parent, QStringLiteral("TModifLibelleFrais")), m_id(idFrais)
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Modification du Frais"));
    EditLibelle = screenui::makeEdit(this, QStringLiteral("EditLibelle"), 100);
    EditPriorite = screenui::makeEdit(this, QStringLiteral("EditPriorite"), 5);
    EditMontant = saisiemontant::creer(this, QStringLiteral("EditMontant"));
    ComboBoxCategorie = new QComboBox(this);
    ComboBoxCategorie->setObjectName(QStringLiteral("ComboBoxCategorie"));
    form()->addRow(QStringLiteral("Libellé :"), EditLibelle);
    form()->addRow(QStringLiteral("Priorité :"), EditPriorite);
    form()->addRow(QStringLiteral("Montant :"), EditMontant);
    form()->addRow(QStringLiteral("Catégorie :"), ComboBoxCategorie);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                 {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")});
    setFailurePrefix(EchecFrais);
    screenui::attempt([this] {
        choosers::LoadComboboxFeesCategory(ComboBoxCategorie, session().Annee, true, QStringLiteral("Aucune catégorie"));
        // When the fee is not found, the fields stay empty.
        const auto f = TCFrais::FindById(m_id);
        if (!f)
            return;
        EditLibelle->setText(f->GetLibelle());
        EditPriorite->setText(QString::number(f->GetPriorite()));
        // Same display rule as in the instalment dialog: two decimals only when the amount has
        // centimes.
        EditMontant->setText(money::format(f->GetMontant(), money::toCentimes(f->GetMontant()) % 100 ? 2 : 0));
        // Selects the combo entry whose category id equals the fee's. When none matches, the
        // current entry is left as loaded.
        for (int i = 0; i < ComboBoxCategorie->count(); ++i)
            if (combo::objectAt<TCFeesCategory>(ComboBoxCategorie, i)->GetId() == f->GetCategoryId())
                ComboBoxCategorie->setCurrentIndex(i);
        // Once a payment is registered for this fee in the session year, its amount can no longer
        // be edited.
        EditMontant->setEnabled(!TCFrais::PaymentAlreadyRegistered(m_id, session().Annee));
    });
    // Saving needs the same archive-edit flag and fee right as creating a fee.
    saveButton()->setEnabled(session().CanEditArchive && session().hasRight(fraisops::DroitFrais));
}

void TModifLibelleFrais::writeEntry()
{
    // Thrown as TRefusal, so the base dialog reports it like any other refusal.
    if (saisiemontant::refusee(EditMontant))
        throw TRefusal(QStringLiteral("Montant Invalide"));
    fraisops::modifierFrais(m_id, EditLibelle->text(), EditPriorite->text(), EditMontant->text(),
                            categorieCourante(ComboBoxCategorie));
}

// ---------------------------------------------------------------- categories

TFormGestionFeesCategory::TFormGestionFeesCategory(QWidget *parent)
    : TListScreenBase(parent, QStringLiteral("TFormGestionFeesCategory"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Gestion des catégories de frais"));
    EditRecherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 100);
    filterRow()->addWidget(new QLabel(QStringLiteral("Recherche :"), this));
    filterRow()->addWidget(EditRecherche);
    setupGrid(QStringLiteral("DBGridCategories"), {QStringLiteral("Id"), QStringLiteral("Libellé")}, {0});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("Fermer")});
    setWriteRight(fraisops::DroitFrais);
    // The grid comes straight from the category query filtered by the search text, and it reloads
    // on each keystroke.
    setQuerySource([this] { return fraisops::listeCategories(EditRecherche->text()); });
    connect(EditRecherche, &QLineEdit::textChanged, this, [this] { refresh(); });
    resize(480, 420);
    refresh();
}

void TFormGestionFeesCategory::newEntry()
{
    // Id 0 with an empty label makes the editor open in New mode.
    openEditor(new TFormEditFeesCategory(0, {}, this), RefreshAfterSave);
}

void TFormGestionFeesCategory::modifyEntry()
{
    const int row = requireSelection(QStringLiteral("Aucune catégorie sélectionnée."));
    if (row < 0)
        return;
    // The editor gets the id and the current label from the selected grid row.
    openEditor(new TFormEditFeesCategory(cell(row, 0).toInt(), cell(row, 1).toString(), this), RefreshAfterSave);
}

void TFormGestionFeesCategory::deleteEntry()
{
    TDeletion d;
    d.noSelection = QStringLiteral("Aucune catégorie sélectionnée.");
    d.check = [this](int row) {
        // Refuses, as a warning, to delete a category that fees of the session year still use.
        if (TCFeesCategory::HasLinkedFrais(cell(row, 0).toInt(), session().Annee))
            throw TRefusal(QStringLiteral("Impossible de supprimer cette catégorie, elle est déjà utilisée par des frais."),
                           TRefusal::Kind::Warning);
    };
    d.confirmation = [this](int row) {
        return QStringLiteral("Êtes-vous sûr de vouloir supprimer la catégorie \"") + cell(row, 1).toString()
               + QStringLiteral("\" ?");
    };
    d.operation = [this](int row) { fraisops::supprimerCategorie(cell(row, 0).toInt()); };
    deleteSelected(d);
}

TFormEditFeesCategory::TFormEditFeesCategory(int id, const QString &label, QWidget *parent)
    : TEditDialogBase(id > 0 ? Mode::Edit : Mode::New, parent, QStringLiteral("TFormEditFeesCategory")), m_id(id)
{
    setWindowTitle(applicationTitle() + (id > 0 ? QStringLiteral(" -- Modifier une catégorie de frais")
                                                : QStringLiteral(" -- Ajouter une catégorie de frais")));
    EditLibelle = screenui::makeEdit(this, QStringLiteral("EditLibelle"), 100);
    EditLibelle->setText(label);
    form()->addRow(QStringLiteral("Libellé :"), EditLibelle);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                 {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")});
    // After a new category is saved, the dialog closes instead of staying open for another entry.
    options().closeAfterNew = true;
}

// m_id is passed as is, so 0 here goes with a new category and a positive id with an edit.
void TFormEditFeesCategory::writeEntry() { fraisops::enregistrerCategorie(m_id, EditLibelle->text()); }

void TFormEditFeesCategory::clearForm() { EditLibelle->clear(); }
