/*
 * Builds the expense list screen and two helpers: Tdepense lists expense lines filtered by charge
 * name, period and category and sorted by a clicked column, Tenregseps changes one line's amount,
 * and TFormFicheDechargeDepense previews a line's discharge slip. Every filter change calls
 * refresh(), which runs the row source set up in the constructor: it packs the widgets' state into
 * a FiltreDepenses, queries depenseops::ListeDepenses and turns each record into a grid row. The
 * Id and Montant columns carry the line's key and raw amount, which the modify, cancel and print
 * actions read back from the selected row. m_tri and m_ascendant keep the current sort between
 * refreshes.
 */
#include "expenses/UnitDepense.h"
#include "expenses/ExpensesUi.h"
#include "fees/SaisieMontant.h"
#include "ui/MoneyEdit.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "expenses/DepenseOps.h"
#include "expenses/EtatsDepenses.h"
#include "expenses/UniteCCategorieCharge.h"
#include "expenses/UnitEnregDepense.h"
#include "reports/ReportOutput.h"
#include "security/UnitDroits.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QAction>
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
// Column order must match both the header labels given to setupGrid and the order of values
// appended for each row in the row source; ColId and ColMontant are read back through cell() by
// the actions.
enum Colonne { ColDate, ColNumero, ColCategorie, ColCharge, ColDepense, ColId, ColMontant };
} // namespace

Tdepense::Tdepense(QWidget *parent) : TListScreenBase(parent, QStringLiteral("Tdepense"))
{
    setWindowTitle(applicationTitle() + QStringLiteral("  --  Gestion des dépenses."));
    EditCharge = screenui::makeEdit(this, QStringLiteral("EditCharge"), 200);
    CheckBoxPeriode = new QCheckBox(QStringLiteral("Période"), this);
    CheckBoxPeriode->setObjectName(QStringLiteral("CheckBoxPeriode"));
    DateEditDu = screenui::makeDateEdit(this, QStringLiteral("DateEditDu"));
    DateEditAu = screenui::makeDateEdit(this, QStringLiteral("DateEditAu"));
    CheckBoxCategorie = new QCheckBox(QStringLiteral("Catégorie"), this);
    CheckBoxCategorie->setObjectName(QStringLiteral("CheckBoxCategorie"));
    ComboBoxCategorie = new QComboBox(this);
    ComboBoxCategorie->setObjectName(QStringLiteral("ComboBoxCategorie"));
    filterRow()->addWidget(new QLabel(QStringLiteral("Charges"), this));
    filterRow()->addWidget(EditCharge);
    filterRow()->addWidget(CheckBoxPeriode);
    filterRow()->addWidget(new QLabel(QStringLiteral("Du :"), this));
    filterRow()->addWidget(DateEditDu);
    filterRow()->addWidget(new QLabel(QStringLiteral("Au :"), this));
    filterRow()->addWidget(DateEditAu);
    filterRow()->addWidget(CheckBoxCategorie);
    filterRow()->addWidget(ComboBoxCategorie);

    // The third list names ColId and ColMontant, the two columns that keep the line key and the
    // unformatted amount for the actions.
    setupGrid(QStringLiteral("DBGridDepense"),
              {QStringLiteral("Date"), QStringLiteral("Numéro"), QStringLiteral("Catégorie"), QStringLiteral("Charge"),
               QStringLiteral("Dépense"), QStringLiteral("Id"), QStringLiteral("Montant")},
              {ColId, ColMontant});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("&Nouvelles Dépenses")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("&Modifier")},
                 {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});
    BitBtnImprimerFiche =
        addButton({QStringLiteral("BitBtnImprimerFiche"), QStringLiteral("&Imprimer la Fiche de Décharge")});
    setWriteRight(droit::GestionDepenses);
    setFailurePrefix(QStringLiteral("Une erreur est survenue. Opération annulée.\r"));

    // Context menu of the grid.
    auto *aModifier = new QAction(QStringLiteral("Modifier"), grid());
    auto *aAnnuler = new QAction(QStringLiteral("Annueler"), grid());
    auto *aNouvelles = new QAction(QStringLiteral("Nouvelles Dépenses"), grid());
    aModifier->setObjectName(QStringLiteral("MenuItemModifier"));
    aAnnuler->setObjectName(QStringLiteral("MenuItemAnnuler"));
    aNouvelles->setObjectName(QStringLiteral("MenuItemNouvelles"));
    grid()->addActions({aModifier, aAnnuler, aNouvelles});
    grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each menu entry acts only when its matching button is enabled, so the context menu never
    // does what the button could not do at that moment.
    connect(aModifier, &QAction::triggered, this, [this] { if (modifyButton()->isEnabled()) modifyEntry(); });
    connect(aAnnuler, &QAction::triggered, this, [this] { if (deleteButton()->isEnabled()) deleteEntry(); });
    connect(aNouvelles, &QAction::triggered, this, [this] { if (newButton()->isEnabled()) newEntry(); });

    // Defaults the period to the current month by server date, e.g. a server date of 17 March
    // gives Du = 1 March and Au = 17 March; the category chooser is loaded for the session year.
    // The result of attempt is ignored, so construction goes on either way.
    screenui::attempt([&] {
        const QDate today = getServerDateTime().date();
        DateEditDu->setDate(QDate(today.year(), today.month(), 1));
        DateEditAu->setDate(today);
        choosers::LoadComboboxCategorieCharge(ComboBoxCategorie, session().Annee, true);
    });
    // These states are set before the toggled handlers are connected, so no refresh fires yet and
    // the combo's disabled state must be set by hand here.
    CheckBoxPeriode->setChecked(true);
    CheckBoxCategorie->setChecked(false);
    ComboBoxCategorie->setEnabled(false);

    // Called on each refresh with the current widget values. The category filter is set only when
    // its box is checked and the combo has a current category; otherwise idCategorie keeps its
    // default. The Dépense column shows the amount formatted with " F CFA", while ColMontant keeps
    // the raw value for the amount editor.
    setRowSource([this] {
        depenseops::FiltreDepenses f;
        f.nom = EditCharge->text();
        f.periode = CheckBoxPeriode->isChecked();
        f.debut = DateEditDu->date();
        f.fin = DateEditAu->date();
        if (CheckBoxCategorie->isChecked())
            if (const auto *c = combo::current<TCCategorieCharge>(ComboBoxCategorie))
                f.idCategorie = c->GetId();
        f.tri = m_tri;
        f.ascendant = m_ascendant;
        QSqlQuery q = depenseops::ListeDepenses(f);
        screenui::TGridRows rows;
        while (q.next())
            rows.append({q.value(QStringLiteral("date_depense")).toDate(), q.value(QStringLiteral("numero_depense")),
                         q.value(QStringLiteral("nom_categorie")), q.value(QStringLiteral("nom_charge")),
                         money::format(q.value(QStringLiteral("mtant")).toDouble()) + QStringLiteral(" F CFA"),
                         q.value(QStringLiteral("id_lignedepense")), q.value(QStringLiteral("mtant"))});
        return rows;
    });
    connect(EditCharge, &QLineEdit::textChanged, this, &TListScreenBase::refresh);
    connect(CheckBoxPeriode, &QCheckBox::toggled, this, [this](bool on) {
        DateEditDu->setEnabled(on);
        DateEditAu->setEnabled(on);
        refresh();
    });
    connect(DateEditDu, &QDateEdit::dateChanged, this, &TListScreenBase::refresh);
    connect(DateEditAu, &QDateEdit::dateChanged, this, &TListScreenBase::refresh);
    connect(CheckBoxCategorie, &QCheckBox::toggled, this, [this](bool on) {
        ComboBoxCategorie->setEnabled(on);
        refresh();
    });
    connect(ComboBoxCategorie, &QComboBox::currentIndexChanged, this, &TListScreenBase::refresh);
    // Date, Catégorie and Charge sort by their own field; any other column, Numéro included, sorts
    // by amount. Every click flips the direction, even when moving to a new column: starting from
    // ascending, a first click on Date sorts descending.
    connect(grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        m_tri = section == ColDate        ? QStringLiteral("date_depense")
                : section == ColCategorie ? QStringLiteral("nom_categorie")
                : section == ColCharge    ? QStringLiteral("nom_charge")
                                          : QStringLiteral("mtant");
        m_ascendant = !m_ascendant;
        refresh();
    });
    connect(BitBtnImprimerFiche, &QPushButton::clicked, this, &Tdepense::imprimerFiche);
    grid()->horizontalHeader()->setSectionResizeMode(ColCharge, QHeaderView::Stretch);
    resize(980, 560);
    // First load, once every filter holds its default.
    refresh();
}

void Tdepense::newEntry()
{
    auto *d = new Tenregdepense(this);
    // RefreshOnClose makes the list reload when the entry dialog closes.
    openEditor(d, RefreshOnClose);
}

void Tdepense::modifyEntry()
{
    // requireSelection gives a negative row when nothing is selected, using this message for that
    // case.
    const int row = requireSelection(QStringLiteral("Aucune dépense à modifier."));
    if (row < 0)
        return;
    // The dialog starts from the line key and the raw amount stored in the selected row, not from
    // the formatted Dépense text.
    auto *d = new Tenregseps(cell(row, ColId).toInt(), cell(row, ColMontant).toDouble(), this);
    openEditor(d, RefreshOnClose);
}

void Tdepense::deleteEntry()
{
    // deleteSelected gets the message for no selection, the confirmation text and the operation
    // that cancels the chosen row's line by its id.
    TDeletion d;
    d.noSelection = QStringLiteral("Aucune dépense à annuler.");
    d.confirmation = [](int) { return QStringLiteral("Voulez-vous vraiment annuler cette dépense ?"); };
    d.operation = [this](int row) { depenseops::AnnulerLigne(cell(row, ColId).toInt()); };
    deleteSelected(d);
}

void Tdepense::imprimerFiche()
{
    const int row = requireSelection(QStringLiteral("Aucune dépense sélectionnée."));
    if (row < 0)
        return;
    // Previews the slip for the line id kept in the selected row.
    TFormFicheDechargeDepense::previsualiser(cell(row, ColId).toInt());
}

// ---------------------------------------------------------------- amount of a line

Tenregseps::Tenregseps(int idLigne, double montant, QWidget *parent) : QDialog(parent), m_idLigne(idLigne)
{
    setObjectName(QStringLiteral("Tenregseps"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Saisissez le nouveau montant."));
    EditMontant = saisiemontant::creer(this, QStringLiteral("EditMontant"));
    // Whole amounts show no decimals and others show two: 1500 is 150000 centimes, and 150000 %
    // 100 == 0 gives 0 decimals, while 1500.5 gives 2.
    EditMontant->setText(money::format(montant, money::toCentimes(montant) % 100 == 0 ? 0 : 2));
    BitBtnValider = screenui::makeButton(this, QStringLiteral("&Valider"), QStringLiteral("BitBtnValider"));
    BitBtnAnnuler = screenui::makeButton(this, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Saisissez le montant de la dépense "), this));
    form->addRow(QStringLiteral("Montant :"), EditMontant);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnValider);
    boutons->addWidget(BitBtnAnnuler);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(boutons);
    connect(BitBtnValider, &QPushButton::clicked, this, &Tenregseps::BitBtnValiderClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

void Tenregseps::BitBtnValiderClick()
{
    double v = 0;
    // An amount that cannot be read, or is zero or negative, is refused before any question is
    // asked.
    if (!saisiemontant::lire(EditMontant, v) || money::lessOrEqual(v, 0)) {
        playFailureSound();
        prompts().error(QStringLiteral("La valeur saisie est incorrecte."));
        return;
    }
    if (!prompts().question(QStringLiteral("Confirmez-vous cette modification ?")))
        return;
    // The amount goes to ModifierMontantLigne as text with two decimals, e.g. 1234.5 becomes
    // "1234.50"; if the call fails the dialog stays open.
    if (!screenui::attempt([&] { depenseops::ModifierMontantLigne(m_idLigne, QString::number(v, 'f', 2)); }))
        return;
    playSuccessSound();
    accept();
}

// ---------------------------------------------------------------- discharge slip

void TFormFicheDechargeDepense::previsualiser(int idLigne)
{
    // Only TAppException is caught here; it is shown with a fixed prefix and nothing is previewed.
    try {
        previewReport(etatsdepenses::ficheDecharge(idLigne, session().Annee), QStringLiteral("Fiche de décharge"));
    } catch (const TAppException &e) {
        screenui::showFailure(e, QStringLiteral("Une erreur est survenue.\r"));
    }
}
