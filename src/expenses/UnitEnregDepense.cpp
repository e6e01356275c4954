/*
 * Builds the dialog that records one expense made of several lines. The user picks a category,
 * optionally only its regular charges, then moves charges from the list into the grid, where each
 * row holds the charge name, an editable description, an amount edited through TMontantDelegate
 * and the hidden charge id. The grid keeps one empty row at its end, so nombreLignes() is
 * rowCount() - 1 and every loop over lines stops before it. m_formatage is raised while the code
 * itself writes cells, so formaterMontant, bound to cellChanged, ignores those writes. Saving
 * refuses flagged amounts, sends the lines to EnregistrerDepense, then resets the grid, the
 * charges and the proposed number.
 */
#include "expenses/UnitEnregDepense.h"
#include "expenses/ExpensesUi.h"
#include "fees/SaisieMontant.h"
#include "ui/MoneyEdit.h"

#include <QStyledItemDelegate>
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "expenses/DepenseOps.h"
#include "expenses/UniteCCategorieCharge.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Column order of the lines grid; the SaisieIdCharge item also stores the charge id under
// Qt::UserRole, which is what duplicate checks and saving read.
enum ColonneSaisie { SaisieCharge, SaisieDescription, SaisieMontant, SaisieIdCharge };

// A cell whose editor refused a keystroke after a separator keeps the mark
// until it is edited again: its amount is not what the user meant.
constexpr int RoleMontantRefuse = Qt::UserRole + 1;

// The amount cells are edited in the money field.
class TMontantDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Every amount cell opens the same money field made by saisiemontant::creer.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        Q_UNUSED(index);
        return saisiemontant::creer(parent, QStringLiteral("EditMontantLigne"));
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor starts from the cell's current text.
        static_cast<TMoneyEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *e = static_cast<TMoneyEdit *>(editor);
        // The refused flag is written before the text, so the cellChanged raised by the text write
        // finds the new flag in formaterMontant.
        model->setData(index, saisiemontant::refusee(e), RoleMontantRefuse);
        model->setData(index, e->text(), Qt::EditRole);
    }
};
} // namespace

Tenregdepense::Tenregdepense(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tenregdepense"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Enregistrement des Dépenses"));
    EditNumero = screenui::makeEdit(this, QStringLiteral("EditNumero"), 30);
    DateEditDepense = new QDateEdit(this);
    DateEditDepense->setObjectName(QStringLiteral("DateEditDepense"));
    DateEditDepense->setCalendarPopup(true);
    DateEditDepense->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ComboBoxCategorie = new QComboBox(this);
    ComboBoxCategorie->setObjectName(QStringLiteral("ComboBoxCategorie"));
    CheckBoxRegulieres = new QCheckBox(QStringLiteral("Afficher les Charges Regulières Uniquement"), this);
    CheckBoxRegulieres->setObjectName(QStringLiteral("CheckBoxRegulieres"));
    // Starts checked, so the charges list first shows only regular charges.
    CheckBoxRegulieres->setChecked(true);
    ListBoxCharges = new QListWidget(this);
    ListBoxCharges->setObjectName(QStringLiteral("ListBoxCharges"));
    BitBtnAjouter = screenui::makeButton(this, QStringLiteral("&Ajouter"), QStringLiteral("BitBtnAjouter"));
    BitBtnRetirer = screenui::makeButton(this, QStringLiteral("&Retirer"), QStringLiteral("BitBtnRetirer"));
    StringGridLignes = new QTableWidget(0, 4, this);
    StringGridLignes->setObjectName(QStringLiteral("StringGridLignes"));
    StringGridLignes->setHorizontalHeaderLabels(
        {QStringLiteral("Charge"), QStringLiteral("Description"), QStringLiteral("Montant"), QStringLiteral("Id")});
    StringGridLignes->setColumnHidden(SaisieIdCharge, true);
    StringGridLignes->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridLignes->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridLignes->horizontalHeader()->setSectionResizeMode(SaisieDescription, QHeaderView::Stretch);
    // The grid is the delegate's parent, so the delegate lives as long as the grid.
    StringGridLignes->setItemDelegateForColumn(SaisieMontant, new TMontantDelegate(StringGridLignes));
    BitBtnEnregistrer = screenui::makeButton(this, QStringLiteral("&Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Numéro de la dépense :"), EditNumero);
    form->addRow(QStringLiteral("Date de la dépense"), DateEditDepense);
    form->addRow(QStringLiteral("Catégorie :"), ComboBoxCategorie);
    form->addRow(QString(), CheckBoxRegulieres);
    auto *gauche = new QVBoxLayout;
    gauche->addLayout(form);
    gauche->addWidget(new QLabel(QStringLiteral("Charges"), this));
    gauche->addWidget(ListBoxCharges);
    auto *milieu = new QVBoxLayout;
    milieu->addStretch();
    milieu->addWidget(BitBtnAjouter);
    milieu->addWidget(BitBtnRetirer);
    milieu->addStretch();
    auto *haut = new QHBoxLayout;
    haut->addLayout(gauche, 1);
    haut->addLayout(milieu);
    haut->addWidget(StringGridLignes, 2);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnEnregistrer);
    boutons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(haut);
    lay->addLayout(boutons);

    // Changing the category or the regular-only box reloads the charges list.
    connect(ComboBoxCategorie, &QComboBox::currentIndexChanged, this, &Tenregdepense::ChargerCharges);
    connect(CheckBoxRegulieres, &QCheckBox::toggled, this, &Tenregdepense::ChargerCharges);
    connect(BitBtnAjouter, &QPushButton::clicked, this, &Tenregdepense::BitBtnAjouterClick);
    connect(BitBtnRetirer, &QPushButton::clicked, this, &Tenregdepense::BitBtnRetirerClick);
    connect(BitBtnEnregistrer, &QPushButton::clicked, this, &Tenregdepense::BitBtnEnregistrerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    // Any cell change, including those made by code, reaches formaterMontant, which filters them.
    connect(StringGridLignes, &QTableWidget::cellChanged, this, &Tenregdepense::formaterMontant);

    // The date defaults to the server date and the category combo is loaded for the session year.
    screenui::attempt([&] {
        DateEditDepense->setDate(getServerDateTime().date());
        choosers::LoadComboboxCategorieCharge(ComboBoxCategorie, session().Annee, false);
    });
    // Proposes a number, resets the grid to its single empty row, then lists the charges of the
    // combo's current category.
    proposerNumero();
    viderGrille();
    ChargerCharges();
    resize(900, 520);
}

void Tenregdepense::open(QWidget *parent)
{
    // Deleted on close and shown through modal::run.
    auto *f = new Tenregdepense(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

void Tenregdepense::proposerNumero()
{
    // If fetching fails, m_propose keeps its former value and the field shows that value.
    screenui::attempt([&] { m_propose = depenseops::GetNextNumeroDepense(); });
    EditNumero->setText(m_propose);
}

void Tenregdepense::ChargerCharges()
{
    // With no current category, one placeholder item is shown without UserRole data;
    // BitBtnAjouterClick refuses it because that data is invalid. Otherwise each record gives an
    // item with column 1 as text and column 0, the charge id, under UserRole.
    ListBoxCharges->clear();
    const auto *c = combo::current<TCCategorieCharge>(ComboBoxCategorie);
    if (!c) {
        ListBoxCharges->addItem(QStringLiteral("Aucune catégorie sélectionnée"));
        return;
    }
    screenui::attempt([&] {
        QSqlQuery q = depenseops::ChargesDeCategorie(c->GetId(), CheckBoxRegulieres->isChecked());
        while (q.next()) {
            auto *item = new QListWidgetItem(q.value(1).toString(), ListBoxCharges);
            item->setData(Qt::UserRole, q.value(0).toInt());
        }
    });
}

// Never negative, so an empty grid counts 0 lines.
int Tenregdepense::nombreLignes() const { return std::max(0, StringGridLignes->rowCount() - 1); }

void Tenregdepense::ajouterLigneVide()
{
    // The empty row's items are enabled and selectable but not editable, so nothing can be typed
    // into it; m_formatage mutes formaterMontant while they are placed.
    m_formatage = true;
    const int row = StringGridLignes->rowCount();
    StringGridLignes->insertRow(row);
    for (int c = 0; c < 4; ++c) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        StringGridLignes->setItem(row, c, item);
    }
    m_formatage = false;
}

void Tenregdepense::viderGrille()
{
    // Removes every row and restores the single empty row.
    StringGridLignes->setRowCount(0);
    ajouterLigneVide();
}

void Tenregdepense::BitBtnAjouterClick()
{
    QListWidgetItem *choisie = ListBoxCharges->currentItem();
    if (!choisie || !choisie->data(Qt::UserRole).isValid()) {
        playFailureSound();
        prompts().warning(QStringLiteral("Aucune charge sélectionnée"));
        return;
    }
    const int id = choisie->data(Qt::UserRole).toInt();
    // A charge already in the grid is refused by comparing ids in the SaisieIdCharge column.
    for (int r = 0; r < nombreLignes(); ++r)
        if (StringGridLignes->item(r, SaisieIdCharge)->data(Qt::UserRole).toInt() == id) {
            playFailureSound();
            prompts().warning(QStringLiteral("Charge déjà présente dans la liste"));
            return;
        }
    m_formatage = true;
    // Inserts at nombreLignes(), just above the empty row: with 2 lines (rowCount 3) the new row
    // becomes row 2 and the empty row moves to 3.
    const int row = nombreLignes();
    StringGridLignes->insertRow(row);
    // The charge name cell is read-only; the description, prefilled with the name, and the amount,
    // zero with two decimals, keep the default editable flags; the id cell holds the id as text
    // and under UserRole.
    auto *charge = new QTableWidgetItem(choisie->text());
    charge->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    auto *description = new QTableWidgetItem(choisie->text());
    auto *montant = new QTableWidgetItem(money::format(0, 2));
    montant->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *idItem = new QTableWidgetItem(QString::number(id));
    idItem->setData(Qt::UserRole, id);
    idItem->setFlags(Qt::ItemIsEnabled);
    StringGridLignes->setItem(row, SaisieCharge, charge);
    StringGridLignes->setItem(row, SaisieDescription, description);
    StringGridLignes->setItem(row, SaisieMontant, montant);
    StringGridLignes->setItem(row, SaisieIdCharge, idItem);
    m_formatage = false;
    // Puts the cursor on the new amount so it can be typed next.
    StringGridLignes->setCurrentCell(row, SaisieMontant);
}

void Tenregdepense::BitBtnRetirerClick()
{
    const int row = StringGridLignes->currentRow();
    // Only real lines can be removed; no current row, or the empty last row, is ignored.
    if (row < 0 || row >= nombreLignes())
        return;
    StringGridLignes->removeRow(row);
}

// The amount is rewritten "#,##0.00" once typed; an empty amount is 0.
void Tenregdepense::formaterMontant(int row, int column)
{
    // Skips writes made by the code, other columns and the empty row. A cell flagged by the
    // delegate keeps its text as typed; otherwise a blank or readable amount is rewritten rounded
    // with two decimals, e.g. blank becomes zero, and unreadable text is left as is.
    if (m_formatage || column != SaisieMontant || row >= nombreLignes())
        return;
    QTableWidgetItem *item = StringGridLignes->item(row, column);
    if (!item)
        return;
    double v = 0;
    const QString t = item->text();
    if (item->data(RoleMontantRefuse).toBool())
        return;
    if (t.trimmed().isEmpty() || saisiemontant::lireTexte(t, v)) {
        // m_formatage stops this setText from re-entering the method through cellChanged.
        m_formatage = true;
        item->setText(money::format(money::round(v), 2));
        m_formatage = false;
    }
}

void Tenregdepense::BitBtnEnregistrerClick()
{
    // Nothing is saved while the grid holds no line.
    if (nombreLignes() == 0)
        return;
    // The first flagged amount blocks saving, with the separator message, and the cursor goes to
    // that cell.
    for (int r = 0; r < nombreLignes(); ++r)
        if (StringGridLignes->item(r, SaisieMontant)->data(RoleMontantRefuse).toBool()) {
            playFailureSound();
            prompts().warning(saisiemontant::texteSeparateurs());
            StringGridLignes->setCurrentCell(r, SaisieMontant);
            return;
        }
    QList<depenseops::LigneSaisie> lignes;
    // Each line sends its charge id and its amount text as shown in the grid.
    for (int r = 0; r < nombreLignes(); ++r)
        lignes.append({StringGridLignes->item(r, SaisieIdCharge)->data(Qt::UserRole).toInt(),
                       StringGridLignes->item(r, SaisieMontant)->text()});
    const QString numero = EditNumero->text().trimmed();
    // automatique is true only when a number was proposed and the user left it unchanged; a typed
    // or changed number, or any number when none was proposed, is sent as not automatic.
    const bool automatique = !m_propose.isEmpty() && numero == m_propose;
    depenseops::DepenseEnregistree d;
    if (!screenui::attempt(
            [&] { d = depenseops::EnregistrerDepense(numero, automatique, DateEditDepense->date(), lignes); },
            QStringLiteral("Une erreur est survenue. Opération annulée.\r")))
        return;
    playSuccessSound();
    // The saved number can differ from the one entered; the user is then told which number was
    // kept.
    if (d.numero != numero)
        prompts().information(QStringLiteral("La dépense a été enregistrée sous le numéro ") + d.numero +
                              QStringLiteral("."));
    // After success the dialog stays open for the next expense: the grid, the charges list and the
    // proposed number are reset, while the date and the category stay.
    viderGrille();
    ChargerCharges();
    proposerNumero();
}
