/*
 * Screen for banks and cash desks: a status filter, a grid and an inline edit panel, plus the
 * printed list of a year's banks. The constructor builds the grid and panel, and its query source
 * reads the filter's index on every refresh(). newEntry and modifyEntry set m_id and m_nom before
 * opening the panel. The panel's hooks read that state back: write saves under m_id, and cancel
 * restores m_nom. open() shows the screen only after CreerCaisseLocale has run. buildListeBanques
 * builds the report and imprimerListeBanques previews it after confirmation.
 */
#include "school/UnitBanque.h"
#include "core/ALDataModuleU.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"
#include "reports/ReportOutput.h"
#include "school/ReferenceLists.h"
#include "school/SchoolOps.h"
#include "ui/ScreenHelpers.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TFBanque::TFBanque(QWidget *parent) : TListScreenBase(parent, QStringLiteral("TFBanque"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" - Banques/Caisses"));
    ComboBoxStatut = new QComboBox(this);
    ComboBoxStatut->setObjectName(QStringLiteral("ComboBoxStatut"));
    // The item order must match the etats array in the query source: index 0 gives Actives, 1
    // Inactives and 2 Toutes.
    ComboBoxStatut->addItems({QStringLiteral("Actif"), QStringLiteral("Inactif"), QStringLiteral("Tout afficher")});
    ComboBoxStatut->setCurrentIndex(0);
    filterRow()->addWidget(new QLabel(QStringLiteral("Statut"), this));
    filterRow()->addWidget(ComboBoxStatut);
    filterRow()->addStretch();
    lockWhileEditing(ComboBoxStatut);
    // Column order fixes the indices read back by cell(): 0 is the id, 1 the name, and 2 the
    // account number.
    setupGrid(QStringLiteral("DBGridBanque"),
              {QStringLiteral("Id"), QStringLiteral("Nom"), QStringLiteral("Numéro de compte"), QStringLiteral("Etat")},
              {0});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("&Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("&Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("&Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});

    PanelEdition = new TEditPanel(this);
    EditNom = screenui::makeEdit(PanelEdition, QStringLiteral("EditNom"), 40);
    EditNumeroCompte = screenui::makeEdit(PanelEdition, QStringLiteral("EditNumeroCompte"), 40);
    PanelEdition->form()->addRow(QStringLiteral("Nom :"), EditNom);
    PanelEdition->form()->addRow(QStringLiteral("Numéro de compte :"), EditNumeroCompte);
    PanelEdition->setupButtons({QStringLiteral("BitBtnValider"), QStringLiteral("&Valider")},
                               {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")},
                               {QStringLiteral("BitBtnFermerPanel"), QStringLiteral("Fe&rmer")});
    TEditPanel::THooks hooks;
    // m_id is 0 after newEntry and the row's id after modifyEntry, so a single hook both creates
    // and updates.
    hooks.write = [this] { banqueops::Enregistrer(m_id, EditNom->text(), EditNumeroCompte->text()); };
    // After a save the grid is reloaded and the fields are emptied for the next entry, with the
    // panel left open.
    hooks.clear = [this] {
        refresh();
        EditNom->clear();
        EditNumeroCompte->clear();
        EditNom->setFocus();
    };
    // Closes the panel and reloads the grid.
    hooks.finish = [this] {
        setPanelOpen(false);
        refresh();
    };
    // Only the name is restored to m_nom; the account number field keeps whatever was typed.
    hooks.cancel = [this] { EditNom->setText(m_nom); };
    hooks.close = [this] {
        EditNom->clear();
        setPanelOpen(false);
        refresh();
    };
    PanelEdition->setHooks(std::move(hooks));
    setEditPanel(PanelEdition);

    setQuerySource([this] {
        // The array is indexed by the filter combo's position.
        static const schoollists::EtatBanque etats[] = {schoollists::EtatBanque::Actives,
                                                        schoollists::EtatBanque::Inactives,
                                                        schoollists::EtatBanque::Toutes};
        // qBound keeps the index within 0..2. An empty combo (index -1) reads as 0 and lists
        // active banks.
        return schoollists::Banques(etats[qBound(0, ComboBoxStatut->currentIndex(), 2)]);
    });
    // Each change of status reruns the query through refresh().
    connect(ComboBoxStatut, &QComboBox::currentIndexChanged, this, &TFBanque::refresh);
    resize(620, 480);
    refresh();
}

void TFBanque::CreerCaisseLocale()
{
    bool created = false;
    // The && short-circuits: the sound and reload happen only when attempt succeeded and a cash
    // desk was actually created. When an active bank already exists, nothing visible happens.
    if (screenui::attempt([&] { created = banqueops::CreerCaisseLocaleSiAbsente(); }) && created) {
        playSuccessSound();
        refresh();
    }
}

// The order matters: session presets first, then the cash-desk step with its own refresh, then the
// modal run. WA_DeleteOnClose frees the screen when it closes.
void TFBanque::open(QWidget *parent)
{
    auto *f = new TFBanque(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    f->CreerCaisseLocale();
    modal::run(f);
}

void TFBanque::newEntry()
{
    // 0 tells the write hook to create a new bank.
    m_id = 0;
    m_nom.clear();
    PanelEdition->setMode(TEditFlow::Mode::New);
    EditNom->clear();
    EditNumeroCompte->clear();
    setPanelOpen(true);
    EditNom->setFocus();
}

void TFBanque::modifyEntry()
{
    // A negative row means there is no selection, and nothing is changed.
    const int row = requireSelection();
    if (row < 0)
        return;
    m_id = cell(row, 0).toInt();
    // Kept so the cancel hook can restore the original name.
    m_nom = cell(row, 1).toString();
    PanelEdition->setMode(TEditFlow::Mode::Edit);
    EditNom->setText(m_nom);
    EditNumeroCompte->setText(cell(row, 2).toString());
    setPanelOpen(true);
}

void TFBanque::deleteEntry()
{
    TDeletion d;
    // Both the check and the operation take the id from column 0 and the name from column 1 of the
    // chosen row.
    d.check = [this](int row) { banqueops::Verifier(cell(row, 0).toInt(), cell(row, 1).toString()); };
    d.confirmation = [](int) { return QStringLiteral("Confirmez-vous cette suppression?"); };
    d.operation = [this](int row) { banqueops::Supprimer(cell(row, 0).toInt(), cell(row, 1).toString()); };
    deleteSelected(d);
}

// ---------------------------------------------------------------- printed list

TReportDocument buildListeBanques(const QString &annee)
{
    // The year's database name is spliced into the query with arg, and only rows with etat = 'V'
    // are listed, ordered by name.
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT B.nom, B.numero_compte, B.etat FROM `%1`.banque B "
                                                       "WHERE B.etat = 'V' ORDER BY B.nom ASC")
                                            .arg(db));
    TReport report(QStringLiteral("ListeBanques"));
    report.setPageSize(QPageSize::A4);
    report.setOrientation(QPageLayout::Portrait);
    const double w = report.contentWidth();

    TReportBand *title = report.addBand(TBandKind::Title, 60, QStringLiteral("TitleBand"));
    // The standard header returns its bottom edge. The title sits at bottom+4 with height 8,
    // ending at bottom+12, inside the band height of bottom+14.
    const double bottom = addStandardHeader(title, w);
    title->setHeight(bottom + 14);
    title->addLabel(QStringLiteral("QRLabelTitre"), QStringLiteral("Liste des banques"),
                    QRectF(0, bottom + 4, w, 8), reportFont(14, true), Qt::AlignCenter);

    const QFont bold = reportFont(10, true);
    TReportBand *head = report.addBand(TBandKind::ColumnHeader, 8, QStringLiteral("ColumnHeaderBand"));
    // The third column takes the remaining width: with w = 190 it is 190 - 15 - 95 = 80.
    const double cNum = 15, cNom = 95;
    head->addLabel(QStringLiteral("QRLabelNumero"), QStringLiteral("N°"), QRectF(0, 0, cNum, 8), bold, Qt::AlignCenter)
        ->setBorders(TReportElement::AllBorders);
    head->addLabel(QStringLiteral("QRLabelNom"), QStringLiteral("Non"), QRectF(cNum, 0, cNom, 8), bold)
        ->setBorders(TReportElement::AllBorders);
    head->addLabel(QStringLiteral("QRLabelNumeroCompte"), QStringLiteral("Numéro de compte"),
                   QRectF(cNum + cNom, 0, w - cNum - cNom, 8), bold)
        ->setBorders(TReportElement::AllBorders);

    const QFont normal = reportFont(10);
    TReportBand *detail = report.addBand(TBandKind::Detail, 7, QStringLiteral("DetailBand"));
    // The number column shows the running record number from the report context, not a database
    // field.
    detail->addExpression(QStringLiteral("QRExprNumero"), [](const TReportContext &c) { return QVariant(c.recordNo); },
                          QRectF(0, 0, cNum, 7), {}, normal, Qt::AlignCenter)
        ->setBorders(TReportElement::AllBorders);
    detail->addField(QStringLiteral("QRDBTextNom"), QStringLiteral("nom"), QRectF(cNum, 0, cNom, 7), {}, normal)
        ->setBorders(TReportElement::AllBorders);
    detail->addField(QStringLiteral("QRDBTextNumeroCompte"), QStringLiteral("numero_compte"),
                     QRectF(cNum + cNom, 0, w - cNum - cNom, 7), {}, normal)
        ->setBorders(TReportElement::AllBorders);

    addStandardPageFooter(report, w);

    // The data is attached after every band is defined, and the header is filled for the given
    // year before build().
    report.setData(q);
    initReportHeader(report, annee);
    return report.build();
}

// A declined confirmation does nothing. Only TAppException is caught and shown; any other
// exception leaves this function.
void imprimerListeBanques()
{
    if (!prompts().question(QStringLiteral("Confirmez-vous l'opération?")))
        return;
    try {
        previewReport(buildListeBanques(session().Annee), QStringLiteral("Liste des banques"));
    } catch (const TAppException &e) {
        screenui::showFailure(e);
    }
}
