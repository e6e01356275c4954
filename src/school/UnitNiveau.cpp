/*
 * Manages school levels. A list screen offers code and label filters and an in-place edit panel,
 * and a small dialog creates one level and reports it to a callback. Each level has an order
 * within its section, and both the panel and the dialog show the level that would precede it,
 * computed by niveauops from the chosen section. The panel's hooks carry creation state from write
 * to clear, so the next creation continues right after the level just made. Sorting uses kChamps,
 * with the direction in Trisens.
 */
#include "school/UnitNiveau.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/ReferenceLists.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "school/UniteCNiveau.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {
// Sortable grid columns and the fields they sort by.
const QStringList kChamps{QStringLiteral("code"), QStringLiteral("nom"), QStringLiteral("ordre"), QString(),
                          QStringLiteral("libelle_section")};

// Selects by section id; the last match wins, and nothing is chosen when the id is absent.
void selectSection(QComboBox *box, int idSection)
{
    box->setCurrentIndex(-1);
    for (int i = 0; i < box->count(); ++i)
        if (auto *s = combo::objectAt<TCSection>(box, i); s && s->GetId() == idSection)
            box->setCurrentIndex(i);
}
} // namespace

TFormManageNiveau::TFormManageNiveau(QWidget *parent) : TListScreenBase(parent, QStringLiteral("TFormManageNiveau"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des niveaux"));
    // The edit buttons need GESTION_NIVEAUX.
    setWriteRight(QStringLiteral("GESTION_NIVEAUX"));
    EditRechercheCode = screenui::makeEdit(this, QStringLiteral("EditRechercheCode"), 10, true);
    EditRechercheLibelle = screenui::makeEdit(this, QStringLiteral("EditRechercheLibelle"), 60, true);
    filterRow()->addWidget(new QLabel(QStringLiteral("Code :"), this));
    filterRow()->addWidget(EditRechercheCode);
    filterRow()->addWidget(new QLabel(QStringLiteral("Libellé :"), this));
    filterRow()->addWidget(EditRechercheLibelle);
    lockWhileEditing(EditRechercheCode);
    lockWhileEditing(EditRechercheLibelle);
    setupGrid(QStringLiteral("DBGridNiveau"),
              {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Ordre"), QStringLiteral("Id section"),
               QStringLiteral("Section")},
              {3});
    setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("&Nouveau")},
                 {QStringLiteral("BitBtnModifier"), QStringLiteral("&Modifier")},
                 {QStringLiteral("BitBtnSupprimer"), QStringLiteral("&Supprimer")},
                 {QStringLiteral("BitBtnFermer"), QStringLiteral("&Fermer")});

    PanelEdition = new TEditPanel(this);
    EditCode = screenui::makeEdit(PanelEdition, QStringLiteral("EditCode"), 10);
    EditLibelle = screenui::makeEdit(PanelEdition, QStringLiteral("EditLibelle"), 40);
    EditNiveauPrecedent = screenui::makeEdit(PanelEdition, QStringLiteral("EditNiveauPrecedent"));
    EditNiveauPrecedent->setReadOnly(true);
    ComboBoxSection = new QComboBox(PanelEdition);
    ComboBoxSection->setObjectName(QStringLiteral("ComboBoxSection"));
    PanelEdition->form()->addRow(QStringLiteral("Code :"), EditCode);
    PanelEdition->form()->addRow(QStringLiteral("Libellé :"), EditLibelle);
    PanelEdition->form()->addRow(QStringLiteral("Niveau précédent :"), EditNiveauPrecedent);
    PanelEdition->form()->addRow(QStringLiteral("Section :"), ComboBoxSection);
    PanelEdition->setupButtons({QStringLiteral("BitBtnValider"), QStringLiteral("&Valider")},
                               {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")},
                               {QStringLiteral("BitBtnFermerPanel"), QStringLiteral("Fe&rmer")});
    TEditPanel::THooks hooks;
    // A creation keeps the returned order and the name for the clear hook. A change uses the
    // stored Code, since the code field is read-only in edit mode.
    hooks.write = [this] {
        const QString code = EditCode->text().trimmed();
        const QString nom = EditLibelle->text().trimmed();
        if (PanelEdition->isNew()) {
            m_ordreCree = niveauops::Creer(code, nom, sectionChoisie());
            m_nomCree = nom;
        } else {
            niveauops::Modifier(Code, nom, sectionChoisie());
        }
    };
    // The level just created is the previous one of the next.
    hooks.clear = [this] {
        refresh();
        EditNiveauPrecedent->setText(m_nomCree);
        // Example: if Creer returned order 3, the next level defaults to order 4, with the new
        // level shown as its predecessor.
        ordreCourant = m_ordreCree + 1;
        EditCode->clear();
        EditLibelle->clear();
        EditCode->setFocus();
    };
    hooks.finish = [this] {
        setPanelOpen(false);
        refresh();
    };
    hooks.cancel = [this] {
        // Only code and label are restored; the section stays as chosen.
        EditCode->setText(Code);
        EditLibelle->setText(name);
    };
    hooks.close = [this] {
        EditCode->clear();
        EditLibelle->clear();
        setPanelOpen(false);
        refresh();
    };
    PanelEdition->setHooks(std::move(hooks));
    setEditPanel(PanelEdition);

    setQuerySource([this] {
        return schoollists::Niveaux(EditRechercheCode->text(), EditRechercheLibelle->text(), Trich, Trisens);
    });
    connect(EditRechercheCode, &QLineEdit::textChanged, this, &TFormManageNiveau::refresh);
    connect(EditRechercheLibelle, &QLineEdit::textChanged, this, &TFormManageNiveau::refresh);
    connect(grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFormManageNiveau::TitreColonneClick);
    // A section change recomputes the predecessor only while the panel is open.
    connect(ComboBoxSection, &QComboBox::currentIndexChanged, this, [this] {
        if (panelOpen())
            AfficherNiveauPrecedent();
    });

    // Sections are loaded once here and are not reloaded for each edit.
    screenui::attempt([&] { choosers::LoadComboboxSection(ComboBoxSection, session().Annee, false); });
    resize(680, 520);
    refresh();
}

TFormManageNiveau::~TFormManageNiveau() { combo::freeAll(ComboBoxSection); }

void TFormManageNiveau::applySessionPresets()
{
    TListScreenBase::applySessionPresets();
    // Default order is by name, ascending.
    Trich = QStringLiteral("nom");
    Trisens = QStringLiteral("ASC");
    // Clearing a field that held text fires a refresh through textChanged; the final refresh
    // applies the new sort in every case.
    EditRechercheCode->clear();
    EditRechercheLibelle->clear();
    refresh();
}

void TFormManageNiveau::TitreColonneClick(int column)
{
    // Column 3 has an empty field and cannot be sorted.
    if (column < 0 || column >= kChamps.size() || kChamps.at(column).isEmpty())
        return;
    Trich = kChamps.at(column);
    // The direction flips on every click, including the first: from the ASC preset, the first
    // click sorts descending.
    Trisens = Trisens.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("desc")
                                                                               : QStringLiteral("asc");
    refresh();
}

int TFormManageNiveau::sectionChoisie() const
{
    const TCSection *s = combo::current<TCSection>(ComboBoxSection);
    // 0 stands for no section chosen.
    return s ? s->GetId() : 0;
}

void TFormManageNiveau::AfficherNiveauPrecedent()
{
    screenui::attempt([&] {
        // For a new level, the predecessor and the order come from the chosen section alone. For a
        // change, they depend on the level's original order and section, read from the grid,
        // compared against the section now chosen.
        if (PanelEdition->isNew()) {
            const niveauops::Precedent p = niveauops::PrecedentPourCreation(sectionChoisie());
            EditNiveauPrecedent->setText(p.nom);
            ordreCourant = p.ordre;
        } else {
            EditNiveauPrecedent->setText(
                niveauops::PrecedentPourModification(Code, m_ordreModifie, m_sectionModifiee, sectionChoisie()));
        }
    });
}

void TFormManageNiveau::newEntry()
{
    // The filters are cleared so the whole list is visible while creating.
    EditRechercheCode->clear();
    EditRechercheLibelle->clear();
    EditCode->clear();
    EditLibelle->clear();
    EditCode->setReadOnly(false);
    PanelEdition->setMode(TEditFlow::Mode::New);
    setPanelOpen(true);
    AfficherNiveauPrecedent();
    EditCode->setFocus();
}

void TFormManageNiveau::modifyEntry()
{
    const int row = requireSelection();
    if (row < 0)
        return;
    // Columns 0 to 3 hold code, label, order and section id; they seed the panel and the
    // predecessor lookup.
    Code = cell(row, 0).toString();
    name = cell(row, 1).toString();
    m_ordreModifie = cell(row, 2).toInt();
    m_sectionModifiee = cell(row, 3).toInt();
    PanelEdition->setMode(TEditFlow::Mode::Edit);
    {
        // Blocked so that the predecessor lookup runs only once, after the panel is open.
        const QSignalBlocker block(ComboBoxSection);
        selectSection(ComboBoxSection, m_sectionModifiee);
    }
    EditCode->setText(Code);
    EditLibelle->setText(name);
    EditCode->setReadOnly(true);
    setPanelOpen(true);
    AfficherNiveauPrecedent();
}

void TFormManageNiveau::deleteEntry()
{
    TDeletion d;
    // Deletes by code, once VerifierSuppression accepts it.
    d.check = [this](int row) { niveauops::VerifierSuppression(cell(row, 0).toString()); };
    d.confirmation = [](int) { return QStringLiteral("Confirmez-vous cette suppression?"); };
    d.operation = [this](int row) { niveauops::Supprimer(cell(row, 0).toString()); };
    deleteSelected(d);
}

// ---------------------------------------------------------------- quick dialog

TFormCreateNewNiveau::TFormCreateNewNiveau(QWidget *parent)
    : TEditDialogBase(Mode::New, parent, QStringLiteral("TFormCreateNewNiveau"))
{
    setWindowTitle(applicationTitle() + QStringLiteral(" - Nouveau niveau"));
    EditCode = screenui::makeEdit(this, QStringLiteral("EditCode"), 10);
    EditLibelle = screenui::makeEdit(this, QStringLiteral("EditLibelle"), 40);
    EditNiveauPrecedent = screenui::makeEdit(this, QStringLiteral("EditNiveauPrecedent"));
    EditNiveauPrecedent->setReadOnly(true);
    ComboBoxSection = new QComboBox(this);
    ComboBoxSection->setObjectName(QStringLiteral("ComboBoxSection"));
    form()->addRow(QStringLiteral("Code :"), EditCode);
    form()->addRow(QStringLiteral("Libellé :"), EditLibelle);
    form()->addRow(QStringLiteral("Section :"), ComboBoxSection);
    form()->addRow(QStringLiteral("Niveau précédent :"), EditNiveauPrecedent);
    setupButtons({QStringLiteral("BitBtnValider"), QStringLiteral("&Valider")},
                 {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")});
    // One level per opening: the dialog closes once it is created.
    options().closeAfterNew = true;
    screenui::attempt([&] {
        choosers::LoadComboboxSection(ComboBoxSection, session().Annee, false);
        // Sections are sorted by their text and left unselected, so the user picks one.
        ComboBoxSection->model()->sort(0);
        ComboBoxSection->setCurrentIndex(-1);
    });
    connect(ComboBoxSection, &QComboBox::currentIndexChanged, this, &TFormCreateNewNiveau::AfficherNiveauPrecedent);
    // Shows the predecessor for no section (id 0) until a section is chosen.
    AfficherNiveauPrecedent();
}

TFormCreateNewNiveau::~TFormCreateNewNiveau() { combo::freeAll(ComboBoxSection); }

void TFormCreateNewNiveau::open(QWidget *parent, std::function<void(const TCNiveau &)> onCree)
{
    auto *d = new TFormCreateNewNiveau(parent);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Called from entrySaved once the level exists.
    d->OnNiveauCree = std::move(onCree);
    modal::run(d);
}

void TFormCreateNewNiveau::AfficherNiveauPrecedent()
{
    // The rank follows the chosen section, not the highest rank of the school.
    const TCSection *s = combo::current<TCSection>(ComboBoxSection);
    screenui::attempt([&] {
        const niveauops::Precedent p = niveauops::PrecedentPourCreation(s ? s->GetId() : 0);
        EditNiveauPrecedent->setText(p.nom);
        OrdreCourant = p.ordre;
    });
}

void TFormCreateNewNiveau::writeEntry()
{
    const TCSection *s = combo::current<TCSection>(ComboBoxSection);
    m_code = EditCode->text().trimmed();
    m_nom = EditLibelle->text().trimmed();
    // Code, name and returned order are kept for entrySaved.
    m_ordre = niveauops::Creer(m_code, m_nom, s ? s->GetId() : 0);
}

void TFormCreateNewNiveau::entrySaved()
{
    // Base handling runs first. The callback is invoked only when a section is chosen, with a
    // level built from the saved fields and a copy of that section.
    TEditDialogBase::entrySaved();
    const TCSection *s = combo::current<TCSection>(ComboBoxSection);
    if (!s)
        return;
    const TCNiveau niveau(m_code, m_nom, m_ordre, std::make_unique<TCSection>(*s));
    if (OnNiveauCree)
        OnNiveauCree(niveau);
}

void TFormCreateNewNiveau::clearForm()
{
    // Section and predecessor are left as they are.
    EditCode->clear();
    EditLibelle->clear();
}
