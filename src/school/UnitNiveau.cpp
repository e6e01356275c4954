#include "school/UnitNiveau.h"
#include "app/ALDataModuleU.h"
#include "app/Fonctions.h"
#include "app/Session.h"
#include "app/Sounds.h"
#include "app/SqlText.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "school/UniteCNiveau.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace schoolui;

namespace {
// Sortable grid columns and the fields they sort by.
const QStringList kChamps{QStringLiteral("code"), QStringLiteral("nom"), QStringLiteral("ordre"), QString(),
                          QStringLiteral("libelle_section")};

void selectSection(QComboBox *box, int idSection)
{
    box->setCurrentIndex(-1);
    for (int i = 0; i < box->count(); ++i)
        if (auto *s = combo::objectAt<TCSection>(box, i); s && s->GetId() == idSection)
            box->setCurrentIndex(i);
}
} // namespace

TFormManageNiveau::TFormManageNiveau(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormManageNiveau"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des niveaux"));
    DBGridNiveau = makeGrid(this, QStringLiteral("DBGridNiveau"),
                            {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Ordre"),
                             QStringLiteral("Id section"), QStringLiteral("Section")});
    DBGridNiveau->setColumnHidden(3, true);
    EditRechercheCode = makeEdit(this, QStringLiteral("EditRechercheCode"), 10, true);
    EditRechercheLibelle = makeEdit(this, QStringLiteral("EditRechercheLibelle"), 60, true);
    BitBtnNouveau = makeButton(this, QStringLiteral("&Nouveau"), QStringLiteral("BitBtnNouveau"));
    BitBtnModifier = makeButton(this, QStringLiteral("&Modifier"), QStringLiteral("BitBtnModifier"));
    BitBtnSupprimer = makeButton(this, QStringLiteral("&Supprimer"), QStringLiteral("BitBtnSupprimer"));
    BitBtnFermer = makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    PanelEdition = new QGroupBox(this);
    PanelEdition->setObjectName(QStringLiteral("PanelEdition"));
    EditCode = makeEdit(PanelEdition, QStringLiteral("EditCode"), 10);
    EditLibelle = makeEdit(PanelEdition, QStringLiteral("EditLibelle"), 40);
    EditNiveauPrecedent = makeEdit(PanelEdition, QStringLiteral("EditNiveauPrecedent"));
    EditNiveauPrecedent->setReadOnly(true);
    ComboBoxSection = new QComboBox(PanelEdition);
    ComboBoxSection->setObjectName(QStringLiteral("ComboBoxSection"));
    BitBtnValider = makeButton(PanelEdition, QStringLiteral("&Valider"), QStringLiteral("BitBtnValider"));
    BitBtnAnnuler = makeButton(PanelEdition, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    BitBtnFermerPanel = makeButton(PanelEdition, QStringLiteral("Fe&rmer"), QStringLiteral("BitBtnFermerPanel"));
    auto *pform = new QFormLayout;
    pform->addRow(QStringLiteral("Code :"), EditCode);
    pform->addRow(QStringLiteral("Libellé :"), EditLibelle);
    pform->addRow(QStringLiteral("Niveau précédent :"), EditNiveauPrecedent);
    pform->addRow(QStringLiteral("Section :"), ComboBoxSection);
    auto *pbuttons = new QHBoxLayout;
    pbuttons->addStretch();
    for (auto *b : {BitBtnValider, BitBtnAnnuler, BitBtnFermerPanel})
        pbuttons->addWidget(b);
    auto *play = new QVBoxLayout(PanelEdition);
    play->addLayout(pform);
    play->addLayout(pbuttons);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Code :"), this));
    search->addWidget(EditRechercheCode);
    search->addWidget(new QLabel(QStringLiteral("Libellé :"), this));
    search->addWidget(EditRechercheLibelle);
    auto *buttons = new QHBoxLayout;
    for (auto *b : {BitBtnNouveau, BitBtnModifier, BitBtnSupprimer})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addWidget(DBGridNiveau);
    lay->addLayout(buttons);
    lay->addWidget(PanelEdition);
    PanelEdition->setVisible(false);

    connect(EditRechercheCode, &QLineEdit::textChanged, this, &TFormManageNiveau::Rafraichirtab);
    connect(EditRechercheLibelle, &QLineEdit::textChanged, this, &TFormManageNiveau::Rafraichirtab);
    connect(DBGridNiveau->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFormManageNiveau::TitreColonneClick);
    connect(BitBtnNouveau, &QPushButton::clicked, this, &TFormManageNiveau::BitBtnNouveauClick);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFormManageNiveau::BitBtnModifierClick);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFormManageNiveau::BitBtnSupprimerClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtnValider, &QPushButton::clicked, this, &TFormManageNiveau::BitBtnValiderClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &TFormManageNiveau::BitBtnAnnulerClick);
    connect(BitBtnFermerPanel, &QPushButton::clicked, this, &TFormManageNiveau::BitBtnFermerPanelClick);
    connect(ComboBoxSection, &QComboBox::currentIndexChanged, this, [this] {
        if (PanelEdition->isVisibleTo(this))
            AfficherNiveauPrecedent();
    });

    attempt([&] { TCSection::LoadCombobox(ComboBoxSection, session().Annee, false); });
    resize(680, 520);
    Rafraichirtab();
}

TFormManageNiveau::~TFormManageNiveau() { TCSection::FreeCombobox(ComboBoxSection); }

void TFormManageNiveau::applySessionPresets()
{
    m_editAllowed = session().CanEditArchive && session().hasRight(QStringLiteral("GESTION_NIVEAUX"));
    BitBtnNouveau->setEnabled(m_editAllowed);
    BitBtnModifier->setEnabled(m_editAllowed);
    BitBtnSupprimer->setEnabled(m_editAllowed);
    Trich = QStringLiteral("nom");
    Trisens = QStringLiteral("ASC");
    EditRechercheCode->clear();
    EditRechercheLibelle->clear();
    Rafraichirtab();
}

void TFormManageNiveau::open(QWidget *parent)
{
    auto *f = new TFormManageNiveau(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    modal::run(f);
}

void TFormManageNiveau::Rafraichirtab()
{
    QString order;
    if (Trich.isEmpty())
        order = QStringLiteral("ORDER BY N.ordre ASC");
    else if (kChamps.contains(Trich)) {
        const QString sens = Trisens.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                                              : QStringLiteral("ASC");
        order = QStringLiteral("ORDER BY %1 %2, N.ordre ASC").arg(Trich, sens);
        if (Trich == QLatin1String("nom"))
            order += QStringLiteral(", N.code ASC");
    } else {
        order = QStringLiteral("ORDER BY N.ordre ASC");
    }
    attempt([&] {
        QSqlQuery q = dataModule().execYear(
            QStringLiteral("SELECT N.code, N.nom, N.ordre, S.id AS id_section, S.libelle AS libelle_section "
                           "FROM niveau N INNER JOIN section S ON S.id = N.id_section "
                           "WHERE UPPER(N.code) LIKE UPPER(:code)") +
                sqltext::LikeEscape + QStringLiteral(" AND UPPER(N.nom) LIKE UPPER(:nom)") + sqltext::LikeEscape +
                QLatin1Char(' ') + order,
            {{QStringLiteral("code"), sqltext::likePrefix(EditRechercheCode->text().trimmed())},
             {QStringLiteral("nom"), sqltext::likePrefix(EditRechercheLibelle->text().trimmed())}});
        fillGrid(DBGridNiveau, q);
    });
}

void TFormManageNiveau::TitreColonneClick(int column)
{
    if (column < 0 || column >= kChamps.size() || kChamps.at(column).isEmpty())
        return;
    Trich = kChamps.at(column);
    Trisens = Trisens.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("desc")
                                                                               : QStringLiteral("asc");
    Rafraichirtab();
}

int TFormManageNiveau::sectionChoisie() const
{
    const TCSection *s = combo::current<TCSection>(ComboBoxSection);
    return s ? s->GetId() : 0;
}

void TFormManageNiveau::AfficherNiveauPrecedent()
{
    attempt([&] {
        if (Bouton == 0) {
            const niveauops::Precedent p = niveauops::PrecedentPourCreation(sectionChoisie());
            EditNiveauPrecedent->setText(p.nom);
            ordreCourant = p.ordre;
        } else {
            EditNiveauPrecedent->setText(
                niveauops::PrecedentPourModification(Code, m_ordreModifie, m_sectionModifiee, sectionChoisie()));
        }
    });
}

void TFormManageNiveau::ouvrirPanel(bool open)
{
    PanelEdition->setVisible(open);
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtnNouveau, BitBtnModifier, BitBtnSupprimer})
        w->setEnabled(!open && m_editAllowed);
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtnFermer, EditRechercheCode, EditRechercheLibelle, DBGridNiveau})
        w->setEnabled(!open);
}

void TFormManageNiveau::BitBtnNouveauClick()
{
    EditRechercheCode->clear();
    EditRechercheLibelle->clear();
    EditCode->clear();
    EditLibelle->clear();
    EditCode->setReadOnly(false);
    Bouton = 0;
    ouvrirPanel(true);
    AfficherNiveauPrecedent();
    EditCode->setFocus();
}

void TFormManageNiveau::BitBtnModifierClick()
{
    const int row = selectedRow(DBGridNiveau);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    Code = cell(DBGridNiveau, row, 0).toString();
    name = cell(DBGridNiveau, row, 1).toString();
    m_ordreModifie = cell(DBGridNiveau, row, 2).toInt();
    m_sectionModifiee = cell(DBGridNiveau, row, 3).toInt();
    Bouton = 1;
    {
        const QSignalBlocker block(ComboBoxSection);
        selectSection(ComboBoxSection, m_sectionModifiee);
    }
    EditCode->setText(Code);
    EditLibelle->setText(name);
    EditCode->setReadOnly(true);
    ouvrirPanel(true);
    AfficherNiveauPrecedent();
}

void TFormManageNiveau::BitBtnAnnulerClick()
{
    EditCode->setText(Code);
    EditLibelle->setText(name);
}

void TFormManageNiveau::BitBtnFermerPanelClick()
{
    EditCode->clear();
    EditLibelle->clear();
    ouvrirPanel(false);
    Rafraichirtab();
}

void TFormManageNiveau::BitBtnValiderClick()
{
    const QString code = EditCode->text().trimmed();
    const QString nom = EditLibelle->text().trimmed();
    if (Bouton == 0) {
        int ordre = 0;
        if (!attempt([&] { ordre = niveauops::Creer(code, nom, sectionChoisie()); }))
            return;
        playSuccessSound();
        Rafraichirtab();
        EditNiveauPrecedent->setText(nom);
        ordreCourant = ordre + 1;
        EditCode->clear();
        EditLibelle->clear();
        EditCode->setFocus();
    } else {
        if (!attempt([&] { niveauops::Modifier(Code, nom, sectionChoisie()); }))
            return;
        playSuccessSound();
        ouvrirPanel(false);
        Rafraichirtab();
    }
}

void TFormManageNiveau::BitBtnSupprimerClick()
{
    const int row = selectedRow(DBGridNiveau);
    if (row < 0) {
        prompts().warning(QStringLiteral("Aucune ligne sélectionnée."));
        return;
    }
    const QString code = cell(DBGridNiveau, row, 0).toString();
    if (!attempt([&] { niveauops::VerifierSuppression(code); }))
        return;
    if (!prompts().question(QStringLiteral("Confirmez-vous cette suppression?")))
        return;
    if (attempt([&] { niveauops::Supprimer(code); }))
        playSuccessSound();
    Rafraichirtab();
}

// ---------------------------------------------------------------- quick dialog

TFormCreateNewNiveau::TFormCreateNewNiveau(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormCreateNewNiveau"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Nouveau niveau"));
    EditCode = makeEdit(this, QStringLiteral("EditCode"), 10);
    EditLibelle = makeEdit(this, QStringLiteral("EditLibelle"), 40);
    EditNiveauPrecedent = makeEdit(this, QStringLiteral("EditNiveauPrecedent"));
    EditNiveauPrecedent->setReadOnly(true);
    ComboBoxSection = new QComboBox(this);
    ComboBoxSection->setObjectName(QStringLiteral("ComboBoxSection"));
    BitBtnValider = makeButton(this, QStringLiteral("&Valider"), QStringLiteral("BitBtnValider"));
    BitBtnAnnuler = makeButton(this, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Code :"), EditCode);
    form->addRow(QStringLiteral("Libellé :"), EditLibelle);
    form->addRow(QStringLiteral("Section :"), ComboBoxSection);
    form->addRow(QStringLiteral("Niveau précédent :"), EditNiveauPrecedent);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnValider);
    buttons->addWidget(BitBtnAnnuler);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(BitBtnValider, &QPushButton::clicked, this, &TFormCreateNewNiveau::BitBtnValiderClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &QDialog::close);
    attempt([&] {
        TCSection::LoadCombobox(ComboBoxSection, session().Annee, false);
        ComboBoxSection->model()->sort(0);
        ComboBoxSection->setCurrentIndex(-1);
    });
    connect(ComboBoxSection, &QComboBox::currentIndexChanged, this, &TFormCreateNewNiveau::AfficherNiveauPrecedent);
    AfficherNiveauPrecedent();
}

TFormCreateNewNiveau::~TFormCreateNewNiveau() { TCSection::FreeCombobox(ComboBoxSection); }

void TFormCreateNewNiveau::open(QWidget *parent, std::function<void(const TCNiveau &)> onCree)
{
    auto *d = new TFormCreateNewNiveau(parent);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->OnNiveauCree = std::move(onCree);
    modal::run(d);
}

void TFormCreateNewNiveau::AfficherNiveauPrecedent()
{
    // The rank follows the chosen section, not the highest rank of the school.
    const TCSection *s = combo::current<TCSection>(ComboBoxSection);
    attempt([&] {
        const niveauops::Precedent p = niveauops::PrecedentPourCreation(s ? s->GetId() : 0);
        EditNiveauPrecedent->setText(p.nom);
        OrdreCourant = p.ordre;
    });
}

void TFormCreateNewNiveau::BitBtnValiderClick()
{
    const TCSection *s = combo::current<TCSection>(ComboBoxSection);
    const QString code = EditCode->text().trimmed();
    const QString nom = EditLibelle->text().trimmed();
    int ordre = 0;
    if (!attempt([&] { ordre = niveauops::Creer(code, nom, s ? s->GetId() : 0); }))
        return;
    playSuccessSound();
    const TCNiveau niveau(code, nom, ordre, std::make_unique<TCSection>(*s));
    if (OnNiveauCree)
        OnNiveauCree(niveau);
    EditCode->clear();
    EditLibelle->clear();
    close();
}
