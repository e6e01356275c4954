#include "school/UnitBanque.h"
#include "app/ALDataModuleU.h"
#include "app/Fonctions.h"
#include "app/Session.h"
#include "app/Sounds.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"
#include "reports/ReportOutput.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace schoolui;

TFBanque::TFBanque(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFBanque"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Banques/Caisses"));
    ComboBoxStatut = new QComboBox(this);
    ComboBoxStatut->setObjectName(QStringLiteral("ComboBoxStatut"));
    ComboBoxStatut->addItems({QStringLiteral("Actif"), QStringLiteral("Inactif"), QStringLiteral("Tout afficher")});
    ComboBoxStatut->setCurrentIndex(0);
    DBGridBanque = makeGrid(this, QStringLiteral("DBGridBanque"),
                            {QStringLiteral("Id"), QStringLiteral("Nom"), QStringLiteral("Numéro de compte"),
                             QStringLiteral("Etat")});
    DBGridBanque->setColumnHidden(0, true);
    BitBtnNouveau = makeButton(this, QStringLiteral("&Nouveau"), QStringLiteral("BitBtnNouveau"));
    BitBtnModifier = makeButton(this, QStringLiteral("&Modifier"), QStringLiteral("BitBtnModifier"));
    BitBtnSupprimer = makeButton(this, QStringLiteral("&Supprimer"), QStringLiteral("BitBtnSupprimer"));
    BitBtnFermer = makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    PanelEdition = new QGroupBox(this);
    PanelEdition->setObjectName(QStringLiteral("PanelEdition"));
    EditNom = makeEdit(PanelEdition, QStringLiteral("EditNom"), 40);
    EditNumeroCompte = makeEdit(PanelEdition, QStringLiteral("EditNumeroCompte"), 40);
    BitBtnValider = makeButton(PanelEdition, QStringLiteral("&Valider"), QStringLiteral("BitBtnValider"));
    BitBtnAnnuler = makeButton(PanelEdition, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    BitBtnFermerPanel = makeButton(PanelEdition, QStringLiteral("Fe&rmer"), QStringLiteral("BitBtnFermerPanel"));
    auto *pform = new QFormLayout;
    pform->addRow(QStringLiteral("Nom :"), EditNom);
    pform->addRow(QStringLiteral("Numéro de compte :"), EditNumeroCompte);
    auto *pbuttons = new QHBoxLayout;
    pbuttons->addStretch();
    for (auto *b : {BitBtnValider, BitBtnAnnuler, BitBtnFermerPanel})
        pbuttons->addWidget(b);
    auto *play = new QVBoxLayout(PanelEdition);
    play->addLayout(pform);
    play->addLayout(pbuttons);
    auto *statut = new QHBoxLayout;
    statut->addWidget(new QLabel(QStringLiteral("Statut"), this));
    statut->addWidget(ComboBoxStatut);
    statut->addStretch();
    auto *buttons = new QHBoxLayout;
    for (auto *b : {BitBtnNouveau, BitBtnModifier, BitBtnSupprimer})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(statut);
    lay->addWidget(DBGridBanque);
    lay->addLayout(buttons);
    lay->addWidget(PanelEdition);
    PanelEdition->setVisible(false);

    connect(ComboBoxStatut, &QComboBox::currentIndexChanged, this, &TFBanque::Rafraichir);
    connect(BitBtnNouveau, &QPushButton::clicked, this, &TFBanque::BitBtnNouveauClick);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFBanque::BitBtnModifierClick);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFBanque::BitBtnSupprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtnValider, &QPushButton::clicked, this, &TFBanque::BitBtnValiderClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &TFBanque::BitBtnAnnulerClick);
    connect(BitBtnFermerPanel, &QPushButton::clicked, this, &TFBanque::BitBtnFermerPanelClick);
    resize(620, 480);
    Rafraichir();
}

void TFBanque::applySessionPresets()
{
    m_editAllowed = session().CanEditArchive;
    ouvrirPanel(PanelEdition->isVisibleTo(this));
}

void TFBanque::CreerCaisseLocale()
{
    bool created = false;
    if (attempt([&] { created = banqueops::CreerCaisseLocaleSiAbsente(); }) && created) {
        playSuccessSound();
        Rafraichir();
    }
}

void TFBanque::open(QWidget *parent)
{
    auto *f = new TFBanque(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    f->CreerCaisseLocale();
    modal::run(f);
}

void TFBanque::Rafraichir()
{
    static const QStringList filtres{QStringLiteral("WHERE B.etat = 'V' "), QStringLiteral("WHERE B.etat = 'A' "),
                                     QString()};
    const int i = qBound(0, ComboBoxStatut->currentIndex(), 2);
    attempt([&] {
        QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT B.id, B.nom, B.numero_compte, B.etat FROM banque B ") +
                                            filtres.at(i) + QStringLiteral("ORDER BY B.nom ASC"));
        fillGrid(DBGridBanque, q);
    });
}

void TFBanque::ouvrirPanel(bool open)
{
    PanelEdition->setVisible(open);
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtnNouveau, BitBtnModifier, BitBtnSupprimer})
        w->setEnabled(!open && m_editAllowed);
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtnFermer, ComboBoxStatut, DBGridBanque})
        w->setEnabled(!open);
}

void TFBanque::BitBtnNouveauClick()
{
    m_id = 0;
    m_nom.clear();
    EditNom->clear();
    EditNumeroCompte->clear();
    ouvrirPanel(true);
    EditNom->setFocus();
}

void TFBanque::BitBtnModifierClick()
{
    const int row = selectedRow(DBGridBanque);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    m_id = cell(DBGridBanque, row, 0).toInt();
    m_nom = cell(DBGridBanque, row, 1).toString();
    EditNom->setText(m_nom);
    EditNumeroCompte->setText(cell(DBGridBanque, row, 2).toString());
    ouvrirPanel(true);
}

void TFBanque::BitBtnAnnulerClick() { EditNom->setText(m_nom); }

void TFBanque::BitBtnFermerPanelClick()
{
    EditNom->clear();
    ouvrirPanel(false);
    Rafraichir();
}

void TFBanque::BitBtnValiderClick()
{
    if (!attempt([&] { banqueops::Enregistrer(m_id, EditNom->text(), EditNumeroCompte->text()); }))
        return;
    playSuccessSound();
    if (m_id == 0) {
        Rafraichir();
        EditNom->clear();
        EditNumeroCompte->clear();
        EditNom->setFocus();
    } else {
        ouvrirPanel(false);
        Rafraichir();
    }
}

void TFBanque::BitBtnSupprimerClick()
{
    const int row = selectedRow(DBGridBanque);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    const int id = cell(DBGridBanque, row, 0).toInt();
    const QString nom = cell(DBGridBanque, row, 1).toString();
    if (!attempt([&] { banqueops::Verifier(id, nom); }))
        return;
    if (!prompts().question(QStringLiteral("Confirmez-vous cette suppression?")))
        return;
    if (attempt([&] { banqueops::Supprimer(id, nom); }))
        playSuccessSound();
    Rafraichir();
}

// ---------------------------------------------------------------- printed list

TReportDocument buildListeBanques(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT B.nom, B.numero_compte, B.etat FROM `%1`.banque B "
                                                       "WHERE B.etat = 'V' ORDER BY B.nom ASC")
                                            .arg(db));
    TReport report(QStringLiteral("ListeBanques"));
    report.setPageSize(QPageSize::A4);
    report.setOrientation(QPageLayout::Portrait);
    const double w = report.contentWidth();

    TReportBand *title = report.addBand(TBandKind::Title, 60, QStringLiteral("TitleBand"));
    const double bottom = addStandardHeader(title, w);
    title->setHeight(bottom + 14);
    title->addLabel(QStringLiteral("QRLabelTitre"), QStringLiteral("Liste des banques"),
                    QRectF(0, bottom + 4, w, 8), reportFont(14, true), Qt::AlignCenter);

    const QFont bold = reportFont(10, true);
    TReportBand *head = report.addBand(TBandKind::ColumnHeader, 8, QStringLiteral("ColumnHeaderBand"));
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
    detail->addExpression(QStringLiteral("QRExprNumero"), [](const TReportContext &c) { return QVariant(c.recordNo); },
                          QRectF(0, 0, cNum, 7), {}, normal, Qt::AlignCenter)
        ->setBorders(TReportElement::AllBorders);
    detail->addField(QStringLiteral("QRDBTextNom"), QStringLiteral("nom"), QRectF(cNum, 0, cNom, 7), {}, normal)
        ->setBorders(TReportElement::AllBorders);
    detail->addField(QStringLiteral("QRDBTextNumeroCompte"), QStringLiteral("numero_compte"),
                     QRectF(cNum + cNom, 0, w - cNum - cNom, 7), {}, normal)
        ->setBorders(TReportElement::AllBorders);

    TReportBand *footer = report.addBand(TBandKind::PageFooter, 10, QStringLiteral("PageFooterBand"));
    footer->addLine(QStringLiteral("QRShapeLigne"), QPointF(0, 1), QPointF(w, 1));
    const QDateTime now = getServerDateTime();
    footer->addLabel(QStringLiteral("QRLabelImprimeLe"),
                     QStringLiteral("Imprimé le ") + now.toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                     QRectF(0, 2, w / 2, 6), reportFont(8));
    footer->addLabel(QStringLiteral("QRLabelPage"), QStringLiteral("Page [PAGE]/[PAGES]"), QRectF(w / 2, 2, w / 2, 6),
                     reportFont(8), Qt::AlignRight | Qt::AlignVCenter);

    report.setData(q);
    initReportHeader(report, annee);
    return report.build();
}

void imprimerListeBanques()
{
    if (!prompts().question(QStringLiteral("Confirmez-vous l'opération?")))
        return;
    try {
        previewReport(buildListeBanques(session().Annee), QStringLiteral("Liste des banques"));
    } catch (const TAppException &e) {
        showFailure(e);
    }
}
