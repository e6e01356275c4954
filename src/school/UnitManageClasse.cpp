/*
 * Runs the class management dialog. A search bar (code, label or level) feeds
 * classeops::Rechercher, and the query it returns fills the grid. Column-title clicks change the
 * sort column and direction kept in Trich and Trisens. New and Modify open an edit panel that
 * locks the list-side controls until it closes; Bouton records which of the two the panel serves,
 * and Valider passes the panel's values to classeops::Creer or classeops::Modifier. The level
 * combo drives the exam field and the series list, so a level is chosen before a series. Deletion
 * is checked, confirmed and then done through classeops; import and quick level creation reload
 * the level combos afterwards.
 */
#include "school/UnitManageClasse.h"
#include "school/ClasseOps.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/SchoolUi.h"
#include "ui/Sounds.h"
#include "ui/ScreenHelpers.h"
#include "school/UnitImportClasse.h"
#include "school/UnitNiveau.h"
#include "school/UniteCClasse.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Message passed to screenui::attempt around the save in BitBtnValiderClick; kErreurSupprimer is
// passed around the deletion in BitBtnSupprimerClick.
const QString kErreurValider = QStringLiteral("Une erreur est survenue. Opération annulée.\r\n");
const QString kErreurSupprimer = QStringLiteral("Une erreur est survenue. Opération annulée.\r");
// Used when Modify or Delete is pressed while no grid row is selected.
const QString kEnsembleVide = QStringLiteral("Impossible d'effectuer cette opération\r\nsur un ensemble de données vide.");

} // namespace


// ---------------------------------------------------------------- screen

TFormManageClasse::TFormManageClasse(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormManageClasse"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des classes"));

    auto *recherche = new QGroupBox(QStringLiteral("Recherche"), this);
    recherche->setObjectName(QStringLiteral("GroupBoxRecherche"));
    ComboBoxCritere = new QComboBox(recherche);
    ComboBoxCritere->setObjectName(QStringLiteral("ComboBoxCritere"));
    ComboBoxCritere->addItems({QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Niveau")});
    EditRecherche = screenui::makeEdit(recherche, QStringLiteral("EditRecherche"));
    ComboBoxRechercheNiveau = new QComboBox(recherche);
    ComboBoxRechercheNiveau->setObjectName(QStringLiteral("ComboBoxRechercheNiveau"));
    auto *rlay = new QHBoxLayout(recherche);
    rlay->addWidget(new QLabel(QStringLiteral("Critère de recherche"), recherche));
    rlay->addWidget(ComboBoxCritere);
    rlay->addWidget(EditRecherche, 1);
    rlay->addWidget(ComboBoxRechercheNiveau, 1);

    DBGridClasse = screenui::makeGrid(this, QStringLiteral("DBGridClasse"),
                                      {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Niveau"),
                                       QStringLiteral("Langue"), QStringLiteral("Professeur titulaire"),
                                       QStringLiteral("Série"), QStringLiteral("Examen"), QStringLiteral("Salle"),
                                       QStringLiteral("niv")});
    // The ninth column, ColNiv, stays in the grid but is never shown.
    DBGridClasse->setColumnHidden(ColNiv, true);
    BitBtnNouvelle = screenui::makeButton(this, QStringLiteral("&Nouvelle"), QStringLiteral("BitBtnNouvelle"));
    BitBtnModifier = screenui::makeButton(this, QStringLiteral("&Modifier"), QStringLiteral("BitBtnModifier"));
    BitBtnSupprimer = screenui::makeButton(this, QStringLiteral("&Supprimer"), QStringLiteral("BitBtnSupprimer"));
    BitBtnImporter = screenui::makeButton(this, QStringLiteral("&Importer"), QStringLiteral("BitBtnImporter"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    PanelEdition = new QGroupBox(this);
    PanelEdition->setObjectName(QStringLiteral("PanelEdition"));
    EditCode = screenui::makeEdit(PanelEdition, QStringLiteral("EditCode"), 15, true);
    EditLibelle = screenui::makeEdit(PanelEdition, QStringLiteral("EditLibelle"), 40);
    ComboBoxNiveau = new QComboBox(PanelEdition);
    ComboBoxNiveau->setObjectName(QStringLiteral("ComboBoxNiveau"));
    BitBtnNouveauNiveau =
        screenui::makeButton(PanelEdition, QStringLiteral("+"), QStringLiteral("BitBtnNouveauNiveau"));
    BitBtnNouveauNiveau->setToolTip(QStringLiteral("Nouveau niveau"));
    EditExamen = screenui::makeEdit(PanelEdition, QStringLiteral("EditExamen"));
    // The exam comes from the chosen level in NiveauChange and is never typed.
    EditExamen->setReadOnly(true);
    ComboBoxSerie = new QComboBox(PanelEdition);
    ComboBoxSerie->setObjectName(QStringLiteral("ComboBoxSerie"));
    ComboBoxLangue = new QComboBox(PanelEdition);
    ComboBoxLangue->setObjectName(QStringLiteral("ComboBoxLangue"));
    BitBtnValider = screenui::makeButton(PanelEdition, QStringLiteral("&Valider"), QStringLiteral("BitBtnValider"));
    BitBtnAnnuler = screenui::makeButton(PanelEdition, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    BitBtnFermerPanel =
        screenui::makeButton(PanelEdition, QStringLiteral("Fe&rmer"), QStringLiteral("BitBtnFermerPanel"));

    auto *niveauRow = new QHBoxLayout;
    niveauRow->addWidget(ComboBoxNiveau, 1);
    niveauRow->addWidget(BitBtnNouveauNiveau);
    auto *pform = new QFormLayout;
    pform->addRow(QStringLiteral("Code :"), EditCode);
    pform->addRow(QStringLiteral("Libellé :"), EditLibelle);
    pform->addRow(QStringLiteral("Niveau :"), niveauRow);
    pform->addRow(QStringLiteral("Examen :"), EditExamen);
    pform->addRow(QStringLiteral("Série :"), ComboBoxSerie);
    pform->addRow(QStringLiteral("Langue :"), ComboBoxLangue);
    auto *pbuttons = new QHBoxLayout;
    pbuttons->addStretch();
    for (auto *b : {BitBtnValider, BitBtnAnnuler, BitBtnFermerPanel})
        pbuttons->addWidget(b);
    auto *play = new QVBoxLayout(PanelEdition);
    play->addLayout(pform);
    play->addLayout(pbuttons);

    auto *buttons = new QHBoxLayout;
    for (auto *b : {BitBtnNouvelle, BitBtnModifier, BitBtnSupprimer, BitBtnImporter})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(recherche);
    lay->addWidget(DBGridClasse, 1);
    lay->addLayout(buttons);
    lay->addWidget(PanelEdition);
    // The panel starts hidden; ouvrirPanel shows or hides it together with the enabled state of
    // the list controls.
    PanelEdition->setVisible(false);

    // Index 1 is "Libellé". These lines run before the signals are connected, so CritereChange
    // does not fire, and the level search combo is hidden by hand to match.
    ComboBoxCritere->setCurrentIndex(1);
    ComboBoxRechercheNiveau->setVisible(false);
    // Loads both level combos, then resets the exam and series fields through NiveauChange.
    ChargerNiveaux();
    screenui::attempt([&] {
        choosers::LoadComboboxLangue(ComboBoxLangue, session().Annee);
        ComboBoxLangue->setCurrentIndex(-1);
    });

    connect(ComboBoxCritere, &QComboBox::currentIndexChanged, this, &TFormManageClasse::CritereChange);
    connect(EditRecherche, &QLineEdit::textChanged, this, &TFormManageClasse::Rafraichir);
    connect(ComboBoxRechercheNiveau, &QComboBox::currentIndexChanged, this, &TFormManageClasse::Rafraichir);
    connect(ComboBoxNiveau, &QComboBox::currentIndexChanged, this, &TFormManageClasse::NiveauChange);
    connect(DBGridClasse->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFormManageClasse::TitreColonneClick);
    connect(BitBtnNouvelle, &QPushButton::clicked, this, &TFormManageClasse::BitBtnNouvelleClick);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFormManageClasse::BitBtnModifierClick);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFormManageClasse::BitBtnSupprimerClick);
    connect(BitBtnImporter, &QPushButton::clicked, this, &TFormManageClasse::BitBtnImporterClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtnNouveauNiveau, &QPushButton::clicked, this, &TFormManageClasse::BitBtnNouveauNiveauClick);
    connect(BitBtnValider, &QPushButton::clicked, this, &TFormManageClasse::BitBtnValiderClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &TFormManageClasse::BitBtnAnnulerClick);
    connect(BitBtnFermerPanel, &QPushButton::clicked, this, &TFormManageClasse::BitBtnFermerPanelClick);
    resize(900, 600);
    // First fill of the grid, once every widget and connection exists.
    Rafraichir();
}

TFormManageClasse::~TFormManageClasse()
{
    // Each combo that holds objects per item (levels, series, languages) goes through
    // combo::freeAll when the dialog is destroyed.
    combo::freeAll(ComboBoxNiveau);
    combo::freeAll(ComboBoxRechercheNiveau);
    combo::freeAll(ComboBoxSerie);
    combo::freeAll(ComboBoxLangue);
}

void TFormManageClasse::applySessionPresets()
{
    // Write rights are recomputed on each call: the year must allow archive edits and the user
    // must hold GESTION_CLASSES. ouvrirPanel then uses this flag to gate the four list buttons.
    m_editAllowed = session().CanEditArchive && session().hasRight(QStringLiteral("GESTION_CLASSES"));
    // An empty Trich means no column has been clicked yet, so the next title click starts
    // ascending.
    Trich.clear();
    Trisens = QStringLiteral("ASC");
    ComboBoxCritere->setCurrentIndex(1);
    EditRecherche->clear();
    // Leaves the panel as it is but reapplies the enabled states with the new m_editAllowed.
    ouvrirPanel(PanelEdition->isVisibleTo(this));
    Rafraichir();
}

void TFormManageClasse::open(QWidget *parent)
{
    // The dialog is freed on close through WA_DeleteOnClose. Presets are applied before the modal
    // run so that rights and search defaults are in place when it shows.
    auto *f = new TFormManageClasse(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->applySessionPresets();
    modal::run(f);
}

void TFormManageClasse::ChargerNiveaux()
{
    // The blockers keep the reloads and the index reset from firing NiveauChange or Rafraichir on
    // each change; NiveauChange is then called once explicitly.
    const QSignalBlocker b1(ComboBoxNiveau);
    const QSignalBlocker b2(ComboBoxRechercheNiveau);
    screenui::attempt([&] {
        choosers::LoadComboboxNiveau(ComboBoxNiveau, session().Annee, -1, false);
        choosers::LoadComboboxNiveau(ComboBoxRechercheNiveau, session().Annee, -1, false);
    });
    ComboBoxNiveau->setCurrentIndex(-1);
    NiveauChange();
}

void TFormManageClasse::CritereChange()
{
    // Index 2 is "Niveau". Searching by level swaps the text field for the level combo; any other
    // criterion uses the text.
    const bool parNiveau = ComboBoxCritere->currentIndex() == 2;
    EditRecherche->setVisible(!parNiveau);
    ComboBoxRechercheNiveau->setVisible(parNiveau);
    Rafraichir();
}

void TFormManageClasse::Rafraichir()
{
    // The level code is sent only when a level is chosen, otherwise an empty string. Rechercher
    // receives the criterion, the text, the level, the sort field and the direction whatever the
    // criterion.
    const TCNiveau *n = combo::current<TCNiveau>(ComboBoxRechercheNiveau);
    screenui::attempt([&] {
        QSqlQuery q = classeops::Rechercher(ComboBoxCritere->currentIndex(), EditRecherche->text(),
                                            n ? n->GetCode() : QString(), Trich, Trisens);
        screenui::fillGrid(DBGridClasse, q);
    });
}

void TFormManageClasse::TitreColonneClick(int column)
{
    // One sort field per grid column, in the same order as the titles; the hidden ninth column
    // sorts by level like the third.
    static const QStringList kColonnes{QStringLiteral("code"), QStringLiteral("lib"), QStringLiteral("niv"),
                                       QStringLiteral("libelle_langue"), QStringLiteral("enseignant"),
                                       QStringLiteral("nom_serie"), QStringLiteral("nom_examen"), QStringLiteral("nom_salle"),
                                       QStringLiteral("niv")};
    if (column < 0 || column >= kColonnes.size())
        return;
    const QString col = kColonnes.at(column);
    // Every title click switches the direction, whichever column it is on;
    // only the very first click starts at "asc".
    if (Trich.isEmpty())
        Trisens = QStringLiteral("asc");
    else
        Trisens = Trisens.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("desc")
                                                                                  : QStringLiteral("asc");
    // Example: a first click on Libellé gives lib asc; a following click on Code gives code desc,
    // because the direction flips from the previous one.
    Trich = col;
    Rafraichir();
}

void TFormManageClasse::NiveauChange()
{
    // Without a level, the series combo goes through freeAll and the exam is cleared. With a
    // level, its exam name is shown and the series are loaded for its code. A level without an
    // exam shows "(Aucun)" and loads series by year with false. The series start unselected in
    // every case.
    const TCNiveau *n = combo::current<TCNiveau>(ComboBoxNiveau);
    screenui::attempt([&] {
        if (!n) {
            combo::freeAll(ComboBoxSerie);
            EditExamen->clear();
            return;
        }
        if (n->GetExamen()) {
            EditExamen->setText(n->GetExamen()->GetNom());
            choosers::LoadComboboxSerie(ComboBoxSerie, session().Annee, n->GetCode());
        } else {
            EditExamen->setText(QStringLiteral("(Aucun)"));
            choosers::LoadComboboxSerie(ComboBoxSerie, session().Annee, false);
        }
        ComboBoxSerie->setCurrentIndex(-1);
    });
}

void TFormManageClasse::ouvrirPanel(bool open)
{
    PanelEdition->setVisible(open);
    // While the panel is open, every list-side control is disabled, so the selected row and the
    // search cannot change during an edit. Once the panel closes, the four edit buttons also need
    // m_editAllowed.
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtnNouvelle, BitBtnModifier, BitBtnSupprimer, BitBtnImporter})
        w->setEnabled(!open && m_editAllowed);
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtnFermer, DBGridClasse, ComboBoxCritere, EditRecherche,
                                                       ComboBoxRechercheNiveau})
        w->setEnabled(!open);
}

void TFormManageClasse::choisirParTexte(QComboBox *box, const QString &text)
{
    // An empty text clears the choice; a text absent from the list also gives -1 through findText.
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
}

void TFormManageClasse::choisirNiveau(const QString &code)
{
    // Matches by level code, not by text; the last match wins, and no match leaves nothing chosen.
    // NiveauChange runs even when the index is unchanged, so the series list is always reloaded,
    // and callers must pick a series only after this.
    int index = -1;
    for (int i = 0; i < ComboBoxNiveau->count(); ++i)
        if (auto *n = combo::objectAt<TCNiveau>(ComboBoxNiveau, i); n && n->GetCode() == code)
            index = i;
    ComboBoxNiveau->setCurrentIndex(index);
    NiveauChange();
}

void TFormManageClasse::BitBtnNouvelleClick()
{
    // Bouton 0 makes Valider create and Annuler clear; the code is editable only in this mode.
    Bouton = 0;
    EditCode->clear();
    EditLibelle->clear();
    ComboBoxLangue->setCurrentIndex(-1);
    EditCode->setReadOnly(false);
    ComboBoxNiveau->setCurrentIndex(-1);
    NiveauChange();
    ouvrirPanel(true);
    EditCode->setFocus();
}

void TFormManageClasse::BitBtnModifierClick()
{
    const int row = screenui::selectedRow(DBGridClasse);
    if (row < 0) {
        playFailureSound();
        prompts().error(kEnsembleVide);
        return;
    }
    // The class is read again from the store by its code, so the panel shows current data rather
    // than the grid row.
    const QString code = screenui::cell(DBGridClasse, row, ColCode).toString();
    screenui::attempt([&] {
        const auto c = TCClasse::FindByCode(code);
        if (!c)
            throw TRefusal(QStringLiteral("La classe ") + code + QStringLiteral(" n'existe plus."), TRefusal::Kind::Warning);
        // Bouton is set only once the class is found, so a class that has vanished leaves the
        // screen in its former mode.
        Bouton = 1;
        EditCode->setText(c->GetCode());
        EditCode->setReadOnly(true);
        EditLibelle->setText(c->GetLibelle());
        // Order: language, then level, then series. choisirNiveau reloads the series list, so the
        // series must be picked after it.
        choisirParTexte(ComboBoxLangue, c->GetLangue() ? c->GetLangue()->GetLibelle() : QString());
        choisirNiveau(c->GetCNiveau() ? c->GetCNiveau()->GetCode() : QString());
        choisirParTexte(ComboBoxSerie, c->GetSerie() ? c->GetSerie()->GetNom() : QString());
        // Snapshot that Annuler restores in modify mode; the language is not part of it.
        m_code = c->GetCode();
        m_libelle = c->GetLibelle();
        m_niveau = c->GetCNiveau() ? c->GetCNiveau()->GetCode() : QString();
        m_serie = c->GetSerie() ? c->GetSerie()->GetNom() : QString();
        ouvrirPanel(true);
        EditLibelle->setFocus();
    });
}

void TFormManageClasse::BitBtnAnnulerClick()
{
    if (Bouton == 0) {
        EditCode->clear();
        EditLibelle->clear();
        // After a cancelled creation, the first level is selected, or none if the list is empty,
        // whereas New leaves none selected.
        ComboBoxNiveau->setCurrentIndex(ComboBoxNiveau->count() > 0 ? 0 : -1);
        NiveauChange();
        EditCode->setFocus();
    } else {
        EditCode->setText(m_code);
        EditLibelle->setText(m_libelle);
        // The level is restored first because it reloads the series; an empty saved series selects
        // the first series, if there is one.
        choisirNiveau(m_niveau);
        if (m_serie.isEmpty())
            ComboBoxSerie->setCurrentIndex(ComboBoxSerie->count() > 0 ? 0 : -1);
        else
            choisirParTexte(ComboBoxSerie, m_serie);
    }
}

void TFormManageClasse::BitBtnFermerPanelClick()
{
    EditCode->clear();
    EditLibelle->clear();
    ouvrirPanel(false);
    Rafraichir();
}

void TFormManageClasse::BitBtnValiderClick()
{
    classeops::Saisie s;
    s.code = EditCode->text();
    s.libelle = EditLibelle->text();
    // Level, language and series are each optional here; a series whose number is 0 or less is
    // left out of the input.
    if (const TCNiveau *n = combo::current<TCNiveau>(ComboBoxNiveau))
        s.codeNiveau = n->GetCode();
    if (const TCLangue *l = combo::current<TCLangue>(ComboBoxLangue))
        s.idLangue = l->GetId();
    if (const TCSerie *se = combo::current<TCSerie>(ComboBoxSerie); se && se->GetNum() > 0)
        s.numSerie = se->GetNum();
    const bool creation = Bouton == 0;
    // If the save fails, the method returns here and the panel stays open with its values.
    const bool ok = screenui::attempt([&] { creation ? classeops::Creer(s) : classeops::Modifier(s); }, kErreurValider);
    if (!ok)
        return;
    playSuccessSound();
    // After a creation, the panel stays open for the next class and the grid is refreshed. After a
    // change, the panel closes through BitBtnFermerPanelClick, which also refreshes.
    if (creation) {
        Rafraichir();
        EditCode->clear();
        EditLibelle->clear();
        EditCode->setFocus();
    } else {
        BitBtnFermerPanelClick();
    }
}

void TFormManageClasse::BitBtnSupprimerClick()
{
    const int row = screenui::selectedRow(DBGridClasse);
    if (row < 0) {
        playFailureSound();
        prompts().warning(kEnsembleVide);
        return;
    }
    const QString code = screenui::cell(DBGridClasse, row, ColCode).toString();
    // VerifierSuppression can refuse before the user is asked; only when it passes do the
    // confirmation and the deletion follow.
    if (!screenui::attempt([&] { classeops::VerifierSuppression(code); }))
        return;
    if (!prompts().question(QStringLiteral("Confirmez-vous cette suppression ?")))
        return;
    if (screenui::attempt([&] { classeops::Supprimer(code); }, kErreurSupprimer))
        playSuccessSound();
    // The grid is refreshed whether the deletion succeeded or not.
    Rafraichir();
}

void TFormManageClasse::BitBtnImporterClick()
{
    auto *d = new TImportClasseFromExcel(this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Connected before the modal run. Whatever the dialog's result, the level combos and the grid
    // are reloaded when it finishes.
    connect(d, &QDialog::finished, this, [this] {
        ChargerNiveaux();
        Rafraichir();
    });
    modal::run(d);
}

void TFormManageClasse::BitBtnNouveauNiveauClick()
{
    // The callback reloads both level combos and selects the new level by its code, which also
    // refreshes the series list; the code is copied before the reload.
    TFormCreateNewNiveau::open(this, [this](const TCNiveau &n) {
        const QString code = n.GetCode();
        ChargerNiveaux();
        choisirNiveau(code);
    });
}
