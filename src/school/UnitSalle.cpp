#include "school/UnitSalle.h"
#include "app/ALDataModuleU.h"
#include "app/Fonctions.h"
#include "app/Session.h"
#include "app/Sounds.h"
#include "app/SqlText.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace schoolui;

namespace {
const QString kCapaciteParDefaut = QStringLiteral("45");
}

TFormSalle::TFormSalle(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormSalle"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des salles de classe"));
    EditRecherche = makeEdit(this, QStringLiteral("EditRecherche"), 40, true);
    DBGridSalle = makeGrid(this, QStringLiteral("DBGridSalle"),
                           {QStringLiteral("Id"), QStringLiteral("Nom"), QStringLiteral("Capacité")});
    DBGridSalle->setColumnHidden(0, true);
    BitBtnNouveau = makeButton(this, QStringLiteral("&Nouveau"), QStringLiteral("BitBtnNouveau"));
    BitBtnModifier = makeButton(this, QStringLiteral("&Modifier"), QStringLiteral("BitBtnModifier"));
    BitBtnSupprimer = makeButton(this, QStringLiteral("&Supprimer"), QStringLiteral("BitBtnSupprimer"));
    BitBtnFermer = makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    PanelEdition = new QGroupBox(this);
    PanelEdition->setObjectName(QStringLiteral("PanelEdition"));
    EditNom = makeEdit(PanelEdition, QStringLiteral("EditNom"), 40);
    EditCapacite = makeEdit(PanelEdition, QStringLiteral("EditCapacite"), 6);
    BitBtnValider = makeButton(PanelEdition, QStringLiteral("&Valider"), QStringLiteral("BitBtnValider"));
    BitBtnAnnuler = makeButton(PanelEdition, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    BitBtnFermerPanel = makeButton(PanelEdition, QStringLiteral("Fe&rmer"), QStringLiteral("BitBtnFermerPanel"));
    auto *pform = new QFormLayout;
    pform->addRow(QStringLiteral("Nom :"), EditNom);
    pform->addRow(QStringLiteral("Capacité :"), EditCapacite);
    auto *pbuttons = new QHBoxLayout;
    pbuttons->addStretch();
    for (auto *b : {BitBtnValider, BitBtnAnnuler, BitBtnFermerPanel})
        pbuttons->addWidget(b);
    auto *play = new QVBoxLayout(PanelEdition);
    play->addLayout(pform);
    play->addLayout(pbuttons);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Recherche"), this));
    search->addWidget(EditRecherche);
    auto *buttons = new QHBoxLayout;
    for (auto *b : {BitBtnNouveau, BitBtnModifier, BitBtnSupprimer})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addWidget(DBGridSalle);
    lay->addLayout(buttons);
    lay->addWidget(PanelEdition);
    PanelEdition->setVisible(false);

    connect(EditRecherche, &QLineEdit::textChanged, this, &TFormSalle::Rafraichir);
    connect(BitBtnNouveau, &QPushButton::clicked, this, &TFormSalle::BitBtnNouveauClick);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFormSalle::BitBtnModifierClick);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFormSalle::BitBtnSupprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtnValider, &QPushButton::clicked, this, &TFormSalle::BitBtnValiderClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &TFormSalle::BitBtnAnnulerClick);
    connect(BitBtnFermerPanel, &QPushButton::clicked, this, &TFormSalle::BitBtnFermerPanelClick);
    resize(520, 460);
    Rafraichir();
}

void TFormSalle::applySessionPresets()
{
    m_editAllowed = session().CanEditArchive;
    ouvrirPanel(PanelEdition->isVisibleTo(this));
}

void TFormSalle::open(QWidget *parent)
{
    auto *f = new TFormSalle(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    modal::run(f);
}

void TFormSalle::Rafraichir()
{
    const QString texte = EditRecherche->text();
    attempt([&] {
        QString sql = QStringLiteral("SELECT id, nom, capacite FROM salle ");
        QVariantMap binds;
        if (!texte.isEmpty()) {
            sql += QStringLiteral("WHERE UPPER(nom) LIKE UPPER(:nom)") + sqltext::LikeEscape + QLatin1Char(' ');
            binds.insert(QStringLiteral("nom"), sqltext::likeContains(texte));
        }
        QSqlQuery q = dataModule().execYear(sql + QStringLiteral("ORDER BY nom ASC, id ASC"), binds);
        fillGrid(DBGridSalle, q);
    });
}

void TFormSalle::ouvrirPanel(bool open)
{
    PanelEdition->setVisible(open);
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtnNouveau, BitBtnModifier, BitBtnSupprimer})
        w->setEnabled(!open && m_editAllowed);
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtnFermer, EditRecherche, DBGridSalle})
        w->setEnabled(!open);
}

void TFormSalle::BitBtnNouveauClick()
{
    m_id = 0;
    EditNom->clear();
    EditCapacite->setText(kCapaciteParDefaut);
    ouvrirPanel(true);
    EditNom->setFocus();
}

void TFormSalle::BitBtnModifierClick()
{
    const int row = selectedRow(DBGridSalle);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    m_id = cell(DBGridSalle, row, 0).toInt();
    EditNom->setText(cell(DBGridSalle, row, 1).toString());
    EditCapacite->setText(cell(DBGridSalle, row, 2).toString());
    ouvrirPanel(true);
}

void TFormSalle::BitBtnAnnulerClick()
{
    const int row = selectedRow(DBGridSalle);
    if (row < 0)
        return;
    EditNom->setText(cell(DBGridSalle, row, 1).toString());
    EditCapacite->setText(cell(DBGridSalle, row, 2).toString());
}

void TFormSalle::BitBtnFermerPanelClick()
{
    EditNom->clear();
    ouvrirPanel(false);
    Rafraichir();
}

void TFormSalle::BitBtnValiderClick()
{
    if (!attempt([&] { salleops::Enregistrer(m_id, EditNom->text(), EditCapacite->text()); }))
        return;
    playSuccessSound();
    if (m_id == 0) {
        Rafraichir();
        EditNom->clear();
        EditNom->setFocus();
    } else {
        EditNom->clear();
        EditCapacite->setText(kCapaciteParDefaut);
        ouvrirPanel(false);
        Rafraichir();
    }
}

void TFormSalle::BitBtnSupprimerClick()
{
    const int row = selectedRow(DBGridSalle);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    const int id = cell(DBGridSalle, row, 0).toInt();
    if (!attempt([&] { salleops::VerifierSuppression(id); }))
        return;
    if (!prompts().question(QStringLiteral("Confirmez-vous cette suppression?")))
        return;
    if (attempt([&] { salleops::Supprimer(id); }))
        playSuccessSound();
    Rafraichir();
}
