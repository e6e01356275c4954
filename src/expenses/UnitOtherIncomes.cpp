/*
 * Four screens for other incomes: a searchable list of income categories, the dialog that creates
 * or edits one category, a filtered and sortable list of the incomes themselves, and the dialog
 * that enters one income. Each list screen gives TListScreenBase a query lambda that refresh()
 * runs again with the current filter values. Its new, modify and delete actions either open an
 * editor with RefreshOnClose or call recetteops directly. To modify, the screen reloads the record
 * by the id in hidden grid column 0, fills the editor's public widgets, then opens it.
 * suivreSelection runs after every reload or selection change so that Supprimer follows the
 * current row.
 */
#include "expenses/UnitOtherIncomes.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "expenses/ExpensesUi.h"
#include "expenses/OtherIncomesOps.h"
#include "expenses/UniteCOtherIncomes.h"
#include "fees/SaisieMontant.h"
#include "core/ReferenceRules.h"
#include "ui/MoneyEdit.h"
#include "security/UnitDroits.h"
#include "ui/ComboLoader.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

// ---------------------------------------------------------------- categories

TFormGestionOtherIncomesCategory::TFormGestionOtherIncomesCategory(QWidget *parent)
    : TListScreenBase(parent, QStringLiteral("TFormGestionOtherIncomesCategory"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- ") + QStringLiteral("Gestion des catégories de recettes"));
    EditRecherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 100);
    filterRow()->addWidget(new QLabel(QStringLiteral("Recherche :"), this));
    filterRow()->addWidget(EditRecherche);
    // Column 0 holds the Id that modifyEntry and deleteEntry read back with cell(row, 0).
    setupGrid(QStringLiteral("DBGridCategorie"),
              {QStringLiteral("Id"), QStringLiteral("Libellé"), QStringLiteral("Description")}, {0});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("&Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("&Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("&Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});
    // suivreSelection also asks writeAllowed() before enabling Supprimer, so both gates apply.
    setWriteRight(droit::OtherIncomesCategory);
    // The lambda reads the search text each time it runs, so every refresh() filters on what is
    // typed at that moment.
    setQuerySource([this] { return recetteops::ListeCategories(EditRecherche->text()); });
    // A reload can drop the current row, so the delete button is re-evaluated after each
    // keystroke's refresh.
    connect(EditRecherche, &QLineEdit::textChanged, this, [this] {
        refresh();
        suivreSelection();
    });
    connect(grid(), &QTableWidget::currentCellChanged, this, &TFormGestionOtherIncomesCategory::suivreSelection);
    resize(620, 440);
    // The grid is loaded before suivreSelection so that selectedRow() sees the loaded rows.
    refresh();
    suivreSelection();
}

// "Supprimer" only while a row is current.
void TFormGestionOtherIncomesCategory::suivreSelection()
{
    if (deleteButton())
        deleteButton()->setEnabled(writeAllowed() && screenui::selectedRow(grid()) >= 0);
}

void TFormGestionOtherIncomesCategory::newEntry()
{
    // An id of 0 puts the dialog in Mode::New and makes writeEntry create a category.
    auto *d = new TFormEditOtherIncomesCategory(0, this);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" -- Ajouter une catégorie de recette"));
    openEditor(d, RefreshOnClose);
    suivreSelection();
}

void TFormGestionOtherIncomesCategory::modifyEntry()
{
    // A negative row means nothing is selected, and the method stops there; the text is the
    // message for that case.
    const int row = requireSelection(QStringLiteral("Aucune catégorie sélectionnée."));
    if (row < 0)
        return;
    std::unique_ptr<TCOtherIncomesCategory> c;
    // A false from attempt or a null result, for example a category deleted since the grid was
    // loaded, ends the method without a dialog.
    if (!screenui::attempt([&] { c = TCOtherIncomesCategory::FindByID(cell(row, 0).toInt(), session().Annee); }) || !c)
        return;
    // The dialog is filled after construction, so its fields start from the stored label and
    // description.
    auto *d = new TFormEditOtherIncomesCategory(c->GetId(), this);
    d->setWindowTitle(applicationTitle() + QStringLiteral(" -- Modifier une catégorie de recette"));
    d->EditLibelle->setText(c->GetLib());
    d->EditDescription->setText(c->GetDescription());
    openEditor(d, RefreshOnClose);
    suivreSelection();
}

void TFormGestionOtherIncomesCategory::deleteEntry()
{
    const int row = requireSelection(QStringLiteral("Aucune catégorie sélectionnée."));
    if (row < 0)
        return;
    // The id is read once, so the link check and the delete act on the same category.
    const int id = cell(row, 0).toInt();
    bool liee = false;
    // If the link check throws, nothing is deleted and no question is asked.
    if (!screenui::attempt([&] { liee = TCOtherIncomesCategory::HasLinkedIncomes(id, session().Annee); }))
        return;
    // The check runs before the confirmation, so the user is never asked about a deletion that is
    // refused anyway.
    if (liee) {
        playFailureSound();
        prompts().error(QStringLiteral("Impossible de supprimer cette catégorie, elle a déjà des recettes enregistrées."));
        return;
    }
    // Column 1 gives the label shown in the question.
    if (!prompts().question(QStringLiteral("Êtes-vous sûr de vouloir supprimer la catégorie \"") + cell(row, 1).toString() +
                            QStringLiteral("\" ?"))) {
        playFailureSound();
        return;
    }
    // The success sound plays only when the delete does not throw, but the grid reloads in both
    // cases.
    if (screenui::attempt([&] { recetteops::SupprimerCategorie(id); }))
        playSuccessSound();
    refresh();
    suivreSelection();
}

// A non-zero id selects Mode::Edit. m_id keeps it for writeEntry.
TFormEditOtherIncomesCategory::TFormEditOtherIncomesCategory(int id, QWidget *parent)
    : TEditDialogBase(id ? Mode::Edit : Mode::New, parent, QStringLiteral("TFormEditOtherIncomesCategory")), m_id(id)
{
    EditLibelle = screenui::makeEdit(this, QStringLiteral("EditLibelle"), 100);
    EditDescription = screenui::makeEdit(this, QStringLiteral("EditDescription"), 255);
    form()->addRow(QStringLiteral("Libellé :"), EditLibelle);
    form()->addRow(QStringLiteral("Description :"), EditDescription);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                 {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")});
    options().closeAfterNew = true;
}

// Both modes use one call, with m_id equal to 0 for a new category.
void TFormEditOtherIncomesCategory::writeEntry()
{
    recetteops::EnregistrerCategorie(m_id, EditLibelle->text(), EditDescription->text());
}

// ---------------------------------------------------------------- incomes

TFormListeOtherIncomes::TFormListeOtherIncomes(QWidget *parent)
    : TListScreenBase(parent, QStringLiteral("TFormListeOtherIncomes"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- ") + QStringLiteral("Consultation des autres recettes"));
    ComboBoxCategorie = new QComboBox(this);
    ComboBoxCategorie->setObjectName(QStringLiteral("ComboBoxCategorie"));
    EditCommentaire = screenui::makeEdit(this, QStringLiteral("EditCommentaire"), 200);
    CheckBoxPeriode = new QCheckBox(QStringLiteral("Période"), this);
    CheckBoxPeriode->setObjectName(QStringLiteral("CheckBoxPeriode"));
    DateEditDu = new QDateEdit(this);
    DateEditDu->setObjectName(QStringLiteral("DateEditDu"));
    DateEditAu = new QDateEdit(this);
    DateEditAu->setObjectName(QStringLiteral("DateEditAu"));
    // Both period bounds get the same calendar popup and day/month/year display.
    for (QDateEdit *d : {DateEditDu, DateEditAu}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    filterRow()->addWidget(new QLabel(QStringLiteral("Catégorie"), this));
    filterRow()->addWidget(ComboBoxCategorie);
    filterRow()->addWidget(new QLabel(QStringLiteral("Commentaire"), this));
    filterRow()->addWidget(EditCommentaire);
    filterRow()->addWidget(CheckBoxPeriode);
    filterRow()->addWidget(new QLabel(QStringLiteral("Du :"), this));
    filterRow()->addWidget(DateEditDu);
    filterRow()->addWidget(new QLabel(QStringLiteral("Au :"), this));
    filterRow()->addWidget(DateEditAu);
    // Columns 0 and 4 are the two ids. The record id is read back by cell(row, 0), and the
    // category id sits next to its label.
    setupGrid(QStringLiteral("DBGridRecettes"),
              {QStringLiteral("Id"), QStringLiteral("Date"), QStringLiteral("Montant"), QStringLiteral("Commentaire"),
               QStringLiteral("IdCategorie"), QStringLiteral("Catégorie")},
              {0, 4});
    // Shown in the order Date, Catégorie, Montant, Commentaire.
    grid()->horizontalHeader()->moveSection(5, 2);
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("&Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("&Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("&Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});

    // Everything in this block is skipped once one step throws. DateEditDu starts on the Monday of
    // the server's current week: dayOfWeek() runs from 1 (Monday) to 7, so on a Thursday (4)
    // addDays(1 - 4) goes back 3 days.
    screenui::attempt([&] {
        choosers::LoadComboboxOtherIncomesCategory(ComboBoxCategorie, session().Annee, true);
        const QDate today = getServerDateTime().date();
        DateEditDu->setDate(today.addDays(1 - today.dayOfWeek()));
        DateEditAu->setDate(today);
    });
    // This runs before the toggled connection exists, so it triggers no refresh, and the date
    // fields stay enabled.
    CheckBoxPeriode->setChecked(true);

    setQuerySource([this] {
        recetteops::FiltreRecettes f;
        // The category filter is set only when the current combo item carries a category object.
        if (const auto *c = combo::current<TCOtherIncomesCategory>(ComboBoxCategorie))
            f.categoryId = c->GetId();
        f.commentaire = EditCommentaire->text();
        f.periode = CheckBoxPeriode->isChecked();
        f.debut = DateEditDu->date();
        f.fin = DateEditAu->date();
        f.tri = m_tri;
        // The order is forced to ascending while no column has been clicked, since m_tri starts
        // empty and m_ascendant starts false.
        f.ascendant = m_tri.isEmpty() || m_ascendant;
        return recetteops::ListeRecettes(f);
    });
    auto recharger = [this] {
        refresh();
        suivreSelection();
    };
    // The signals are connected only after the combo and the dates are loaded, so initial loading
    // fires no reloads.
    connect(ComboBoxCategorie, &QComboBox::currentIndexChanged, this, recharger);
    connect(EditCommentaire, &QLineEdit::textChanged, this, recharger);
    connect(CheckBoxPeriode, &QCheckBox::toggled, this, [this, recharger](bool on) {
        DateEditDu->setEnabled(on);
        DateEditAu->setEnabled(on);
        recharger();
    });
    connect(DateEditDu, &QDateEdit::dateChanged, this, recharger);
    connect(DateEditAu, &QDateEdit::dateChanged, this, recharger);
    // sectionClicked gives the logical index, so 5 stays the Catégorie column even though it is
    // displayed second. Column 2 sorts by amount, and any other column sorts by date.
    connect(grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, recharger](int section) {
        m_tri = section == 5 ? QStringLiteral("category_label")
                : section == 2 ? QStringLiteral("amount")
                               : QStringLiteral("income_date");
        // One flag serves every column: the first click sorts ascending, the next click on any
        // column descending, and so on.
        m_ascendant = !m_ascendant;
        recharger();
    });
    connect(grid(), &QTableWidget::currentCellChanged, this, &TFormListeOtherIncomes::suivreSelection);
    resize(900, 520);
    refresh();
}

// The base presets run first. Each write button is then shown according to its own right, and all
// three are enabled only when archives may be edited.
void TFormListeOtherIncomes::applySessionPresets()
{
    TListScreenBase::applySessionPresets();
    const TSession &s = session();
    newButton()->setVisible(s.hasRight(droit::OtherIncomesAjout));
    modifyButton()->setVisible(s.hasRight(droit::OtherIncomesModification));
    deleteButton()->setVisible(s.hasRight(droit::OtherIncomesSuppression));
    for (QPushButton *b : {newButton(), modifyButton(), deleteButton()})
        b->setEnabled(s.CanEditArchive);
    // The loop above enables Supprimer regardless of selection, so the selection rule is applied
    // again here.
    suivreSelection();
}

void TFormListeOtherIncomes::suivreSelection()
{
    // Unlike the category screen, deletion depends on CanEditArchive, not on writeAllowed().
    deleteButton()->setEnabled(session().CanEditArchive && screenui::selectedRow(grid()) >= 0);
}

void TFormListeOtherIncomes::newEntry()
{
    // The dialog sets its own "Ajouter" title from the zero id.
    auto *d = new TFormEditOtherIncomes(0, this);
    openEditor(d, RefreshOnClose);
    suivreSelection();
}

void TFormListeOtherIncomes::modifyEntry()
{
    const int row = requireSelection(QStringLiteral("Aucune recette sélectionnée."));
    if (row < 0)
        return;
    std::unique_ptr<TCOtherIncomes> r;
    if (!screenui::attempt([&] { r = TCOtherIncomes::FindByID(cell(row, 0).toInt(), session().Annee); }) || !r)
        return;
    auto *d = new TFormEditOtherIncomes(r->GetId(), this);
    // The category is picked by comparing ids item by item. If no item matches, the selection the
    // constructor left stays.
    for (int i = 0; i < d->ComboBoxCategorie->count(); ++i)
        if (const auto *c = combo::objectAt<TCOtherIncomesCategory>(d->ComboBoxCategorie, i);
            c && c->GetId() == r->GetCategoryId())
            d->ComboBoxCategorie->setCurrentIndex(i);
    // These values are shown even though the constructor disabled the three fields in Edit mode.
    d->DateEditDate->setDate(r->GetIncomeDate());
    d->EditMontant->setValue(r->GetAmount());
    d->EditCommentaire->setText(r->GetComment());
    openEditor(d, RefreshOnClose);
    suivreSelection();
}

void TFormListeOtherIncomes::deleteEntry()
{
    const int row = requireSelection(QStringLiteral("Aucune recette sélectionnée."));
    if (row < 0)
        return;
    // Incomes have no linked-record check, so confirmation is the only step before the delete.
    if (!prompts().question(QStringLiteral("êtes-vous sûr de vouloir supprimer cette recette ?"))) {
        playFailureSound();
        return;
    }
    const int id = cell(row, 0).toInt();
    if (screenui::attempt([&] { recetteops::SupprimerRecette(id); }))
        playSuccessSound();
    refresh();
    suivreSelection();
}

// The id chooses both the mode and the "Modifier" or "Ajouter" title.
TFormEditOtherIncomes::TFormEditOtherIncomes(int id, QWidget *parent)
    : TEditDialogBase(id ? Mode::Edit : Mode::New, parent, QStringLiteral("TFormEditOtherIncomes")), m_id(id)
{
    setWindowTitle(applicationTitle() +
                   (id ? QStringLiteral(" -- Modifier une recette") : QStringLiteral(" -- Ajouter une recette")));
    ComboBoxCategorie = new QComboBox(this);
    ComboBoxCategorie->setObjectName(QStringLiteral("ComboBoxCategorie"));
    DateEditDate = new QDateEdit(this);
    DateEditDate->setObjectName(QStringLiteral("DateEditDate"));
    DateEditDate->setCalendarPopup(true);
    DateEditDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EditMontant = saisiemontant::creer(this, QStringLiteral("EditMontant"));
    EditCommentaire = screenui::makeEdit(this, QStringLiteral("EditCommentaire"), 500);
    form()->addRow(QStringLiteral("Catégorie :"), ComboBoxCategorie);
    form()->addRow(QStringLiteral("Date :"), DateEditDate);
    form()->addRow(QStringLiteral("Montant :"), EditMontant);
    form()->addRow(QStringLiteral("Commentaire :"), EditCommentaire);
    setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                 {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")});
    options().closeAfterNew = true;
    // The combo here is loaded with false, unlike the list screen's true. If loading throws, the
    // date keeps the QDateEdit default instead of the server date.
    screenui::attempt([&] {
        choosers::LoadComboboxOtherIncomesCategory(ComboBoxCategorie, session().Annee, false);
        DateEditDate->setDate(getServerDateTime().date());
    });
    // A recorded income keeps its category, date and amount.
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBoxCategorie, DateEditDate, EditMontant})
        w->setEnabled(id == 0);
}

// For a recorded income only the comment is written, matching the fields left enabled in the
// constructor.
void TFormEditOtherIncomes::writeEntry()
{
    if (m_id) {
        recetteops::ModifierCommentaire(m_id, EditCommentaire->text());
        return;
    }
    const auto *c = combo::current<TCOtherIncomesCategory>(ComboBoxCategorie);
    double montant = 0;
    // An unreadable amount throws TRefusal, so nothing is added.
    if (!saisiemontant::lire(EditMontant, montant))
        throw TRefusal(QStringLiteral("Le montant saisi n'est pas correct."));
    // A category id of 0 is passed when the combo has no current category.
    recetteops::AjouterRecette(c ? c->GetId() : 0, DateEditDate->date(), montant, EditCommentaire->text());
}
