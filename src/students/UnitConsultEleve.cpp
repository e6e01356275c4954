/*
 * Student management screen. It shows a grid of students filtered by level, class, state,
 * registration number and name, with head-count labels. Clicking a column title sorts the grid.
 * Buttons and a context menu create, edit, view, delete, suspend or reactivate students. reload()
 * is the single refresh path: it copies the widgets into m_filtre, loads the rows and the
 * statistics, refills the grid, puts the cursor back on the same student and updates the buttons.
 * Each write action requires session().CanEditArchive plus a named right, and each action that may
 * change data ends with a reload().
 */
#include "students/UnitConsultEleve.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "school/UniteCNiveau.h"
#include "students/SuspensionEleve.h"
#include "students/UnitDetailEleve.h"
#include "students/UnitEnregEleve.h"
#include "students/UnitModifEleve.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Inserted at index 0 of both the level box and the class box with no attached object; reload()
// turns a null current object into an empty code.
const QString ToutesLesClasses = QStringLiteral("Toutes les classes");

// Shared message for edit and detail requests made while no row is selected.
QString ensembleVideText()
{
    return QStringLiteral("Impossible d'effectuer cette opération\r\nsur un ensemble de données vide.");
}

} // namespace

TConsultElv::TConsultElv(QWidget *parent) : QDialog(parent)
{
    using namespace consultelv;
    setObjectName(QStringLiteral("TConsultElv"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des élèves"));

    m_niveau = new QComboBox(this);
    m_niveau->setObjectName(QStringLiteral("ComboBoxNiveau"));
    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("ComboBoxClasse"));
    m_etat = new QComboBox(this);
    m_etat->setObjectName(QStringLiteral("ComboBoxEtat"));
    // reload() casts the box index straight to Etat, so the label order must match the enum
    // values; the screen opens on the active students.
    m_etat->addItems(etatLibelles());
    m_etat->setCurrentIndex(int(Etat::Actifs));
    m_matricule = screenui::makeEdit(this, QStringLiteral("EditMatricule"), 40);
    m_nom = screenui::makeEdit(this, QStringLiteral("EditNom"), 100);
    m_grid = screenui::makeGridView(this, QStringLiteral("DBGridEleves"),
                                    {QStringLiteral("Matricule"), QStringLiteral("Nom et prénom(s)"),
                                     QStringLiteral("Nom(s)"), QStringLiteral("Prénom(s)"), QStringLiteral("Né(e) le"),
                                     QStringLiteral("A"), QStringLiteral("Sexe"), QStringLiteral("Etat"),
                                     QStringLiteral("Classe"), QStringLiteral("Niveau"), QStringLiteral("En règle"),
                                     QStringLiteral("Redoublant")});
    // The full name and the raw state serve sorting and the buttons only.
    m_grid->setColumnHidden(ColNomPrenom, true);
    m_grid->setColumnHidden(ColExclu, true);
    // A right-click opens m_menu at the clicked point of the grid (see the
    // customContextMenuRequested connection).
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_effectif = new QLabel(this);
    m_effectif->setObjectName(QStringLiteral("LabelEffectif"));
    m_enRegle = new QLabel(this);
    m_enRegle->setObjectName(QStringLiteral("LabelEnRegle"));

    m_nouveau = screenui::makeButton(this, QStringLiteral("Nouveau"), QStringLiteral("BitBtnNouveau"));
    m_modifier = screenui::makeButton(this, QStringLiteral("Modifier"), QStringLiteral("BitBtnModifier"));
    m_details = screenui::makeButton(this, QStringLiteral("Voir les détails"), QStringLiteral("BitBtnDetails"));
    m_supprimer = screenui::makeButton(this, QStringLiteral("Supprimer"), QStringLiteral("BitBtnSupprimer"));
    m_suspendre = screenui::makeButton(this, QStringLiteral("Suspendre"), QStringLiteral("BitBtnSuspendre"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    // Without the add right, the button is hidden, and the menu's Nouveau entry follows it each
    // time the menu opens.
    m_nouveau->setVisible(writeAllowed(QStringLiteral("ELEVE_AJOUT")));

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenuEleves"));
    auto addAction = [this](const QString &text, const QString &name) {
        QAction *a = m_menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    QAction *aDetails = addAction(QStringLiteral("Voir les détails"), QStringLiteral("MenuDetails"));
    QAction *aNouveau = addAction(QStringLiteral("Nouveau"), QStringLiteral("MenuNouveau"));
    QAction *aModifier = addAction(QStringLiteral("Modifier"), QStringLiteral("MenuModifier"));
    QAction *aSupprimer = addAction(QStringLiteral("Supprimer"), QStringLiteral("MenuSupprimer"));
    QAction *aFermer = addAction(QStringLiteral("Fermer"), QStringLiteral("MenuFermer"));
    connect(aDetails, &QAction::triggered, this, [this] { BitBtnDetailsClick(); });
    connect(aNouveau, &QAction::triggered, this, [this] { BitBtnNouveauClick(); });
    connect(aModifier, &QAction::triggered, this, [this] { BitBtnModifierClick(); });
    connect(aSupprimer, &QAction::triggered, this, [this] { BitBtnSupprimerClick(); });
    connect(aFermer, &QAction::triggered, this, &QDialog::reject);
    // The menu copies the buttons' state at each opening, so it never offers an action that the
    // buttons refuse.
    connect(m_menu, &QMenu::aboutToShow, this, [this, aNouveau, aModifier, aSupprimer] {
        aNouveau->setVisible(m_nouveau->isVisible());
        aModifier->setEnabled(m_modifier->isEnabled());
        aSupprimer->setEnabled(m_supprimer->isEnabled());
    });

    // The delay for typed filters; reload() stops this timer, so a pending timeout cannot trigger
    // a second load.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Niveau :"), this), 0, 0);
    filters->addWidget(m_niveau, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Classe :"), this), 0, 2);
    filters->addWidget(m_classe, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Etat :"), this), 0, 4);
    filters->addWidget(m_etat, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("Matricule :"), this), 1, 0);
    filters->addWidget(m_matricule, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Nom :"), this), 1, 2);
    filters->addWidget(m_nom, 1, 3, 1, 3);
    auto *figures = new QVBoxLayout;
    figures->addWidget(m_effectif);
    figures->addWidget(m_enRegle);
    auto *buttons = new QHBoxLayout;
    buttons->addLayout(figures, 1);
    for (QPushButton *b : {m_nouveau, m_modifier, m_details, m_suspendre, m_supprimer, fermer})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1000, 620);

    // Signals are not connected yet, so only the explicit ComboBoxNiveauChange() and the final
    // reload() fill the screen.
    screenui::attempt([this] {
        const QSignalBlocker block(m_niveau);
        choosers::LoadComboboxNiveau(m_niveau, session().Annee, -1, false);
        m_niveau->insertItem(0, ToutesLesClasses);
        m_niveau->setCurrentIndex(0);
    });
    ComboBoxNiveauChange();

    // The class refill inside ComboBoxNiveauChange is blocked, so a level change causes one reload
    // rather than two.
    connect(m_niveau, &QComboBox::currentIndexChanged, this, [this] {
        ComboBoxNiveauChange();
        reload();
    });
    connect(m_classe, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_etat, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    // Typing only restarts the timer: one reload once the user pauses.
    connect(m_matricule, &QLineEdit::textChanged, this, [this] { m_searchTimer->start(); });
    connect(m_nom, &QLineEdit::textChanged, this, [this] { m_searchTimer->start(); });
    connect(m_searchTimer, &QTimer::timeout, this, [this] { reload(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { titleClick(c); });
    // Moving the cursor changes which student Suspendre acts on and what the button says.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { BitBtnDetailsClick(); });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    connect(m_nouveau, &QPushButton::clicked, this, [this] { BitBtnNouveauClick(); });
    connect(m_modifier, &QPushButton::clicked, this, [this] { BitBtnModifierClick(); });
    connect(m_details, &QPushButton::clicked, this, [this] { BitBtnDetailsClick(); });
    connect(m_supprimer, &QPushButton::clicked, this, [this] { BitBtnSupprimerClick(); });
    connect(m_suspendre, &QPushButton::clicked, this, [this] { BitBtnSuspendreClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    reload();
}

void TConsultElv::open(QWidget *parent)
{
    auto *form = new TConsultElv(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

// Both the archive edit flag and the named right are required; either one missing disables the
// action.
bool TConsultElv::writeAllowed(const QString &droit) const
{
    return session().CanEditArchive && session().hasRight(droit);
}

// With the level entry "Toutes les classes", no level object exists, and an empty level code is
// passed to the class load.
void TConsultElv::ComboBoxNiveauChange()
{
    screenui::attempt([this] {
        const QSignalBlocker block(m_classe);
        combo::freeAll(m_classe);
        const TCNiveau *niveau = combo::current<TCNiveau>(m_niveau);
        choosers::LoadComboboxClasse(m_classe, session().Annee, niveau ? niveau->GetCode() : QString(), false);
        m_classe->insertItem(0, ToutesLesClasses);
        m_classe->setCurrentIndex(0);
    });
}

// The filters are read from the widgets on every call, while the sort column and direction kept in
// m_filtre by titleClick() are left as they are.
void TConsultElv::reload()
{
    m_searchTimer->stop();
    const TCNiveau *niveau = combo::current<TCNiveau>(m_niveau);
    const TCClasse *classe = combo::current<TCClasse>(m_classe);
    m_filtre.codeNiveau = niveau ? niveau->GetCode() : QString();
    m_filtre.codeClasse = classe ? classe->GetCode() : QString();
    m_filtre.etat = consultelv::Etat(qMax(0, m_etat->currentIndex()));
    m_filtre.matricule = m_matricule->text();
    m_filtre.nom = m_nom->text();
    // The registration number is taken before the grid is refilled, because the refill drops the
    // old selection.
    const QString courant = selectedMatricule();
    screenui::attempt([&] {
        m_loads += 2;
        // Rows and statistics are loaded before the grid is touched; if either throws, the grid
        // keeps its previous content.
        const auto rows = consultelv::charger(m_filtre);
        const consultelv::TStatistiques stats = consultelv::statistiques(m_filtre);
        m_grid->setUpdatesEnabled(false);
        screenui::fillGrid(m_grid, rows);
        // Keep the student the user was on when he is still listed.
        for (int r = 0; !courant.isEmpty() && r < rows.size(); ++r)
            if (rows.at(r).at(consultelv::ColMat).toString() == courant) {
                screenui::setCurrentRow(m_grid, r, consultelv::ColMat);
                break;
            }
        m_grid->setUpdatesEnabled(true);
        m_effectif->setText(stats.ligneEffectif());
        m_enRegle->setText(stats.ligneEnRegle());
    });
    // Runs even after a failed load, so the buttons match whatever the grid now shows.
    updateButtons();
}

// Example: a first click on column 3 sorts it ascending, a second click sorts it descending, and a
// click on column 5 sorts that column ascending. m_triChoisi makes the very first click ascending
// even when column equals the default tri.
void TConsultElv::titleClick(int column)
{
    // The first click on a column sorts ascending, each further click toggles.
    if (m_triChoisi && m_filtre.tri == column) {
        m_filtre.croissant = !m_filtre.croissant;
    } else {
        m_filtre.tri = column;
        m_filtre.croissant = true;
    }
    m_triChoisi = true;
    reload();
}

// Empty when no row is selected; callers treat that as no student.
QString TConsultElv::selectedMatricule() const
{
    const int row = screenui::selectedRow(m_grid);
    return row < 0 ? QString() : screenui::cell(m_grid, row, consultelv::ColMat).toString();
}

// Modify and delete depend only on rights, so with an empty selection they stay enabled and their
// handlers report it. Suspend also needs a row. With no row, "0" (the value that
// BitBtnSuspendreClick reads as active) sets the label.
void TConsultElv::updateButtons()
{
    const int row = screenui::selectedRow(m_grid);
    const bool any = row >= 0;
    m_modifier->setEnabled(writeAllowed(QStringLiteral("ELEVE_MODIFICATION")));
    m_supprimer->setEnabled(writeAllowed(QStringLiteral("ELEVE_SUPPRESSION")));
    m_suspendre->setEnabled(any && writeAllowed(QStringLiteral("ELEVE_SUPPRESSION")));
    m_suspendre->setText(
        suspension::libelleBouton(any ? screenui::cell(m_grid, row, consultelv::ColExclu).toString() : QStringLiteral("0")));
}

// Guards the menu path too. The grid reloads once the creation screen returns.
void TConsultElv::BitBtnNouveauClick()
{
    if (!m_nouveau->isVisible())
        return;
    TEnregElv::open(this);
    reload();
}

// The rights check is repeated because the handler is also reached from the context menu.
void TConsultElv::BitBtnModifierClick()
{
    if (!writeAllowed(QStringLiteral("ELEVE_MODIFICATION")))
        return;
    const QString mat = selectedMatricule();
    if (mat.isEmpty()) {
        playFailureSound();
        prompts().error(ensembleVideText());
        return;
    }
    TModifElv::open(this, mat);
    reload();
}

void TConsultElv::BitBtnDetailsClick()
{
    const QString mat = selectedMatricule();
    if (mat.isEmpty()) {
        playFailureSound();
        prompts().error(ensembleVideText());
        return;
    }
    TDetailEleve::open(this, mat);
}

// Two confirmations are required before deletion, because deletion also removes the student's
// discipline records, marks and averages. The grid reloads whether the deletion succeeded or
// failed.
void TConsultElv::BitBtnSupprimerClick()
{
    if (!writeAllowed(QStringLiteral("ELEVE_SUPPRESSION")))
        return;
    const QString mat = selectedMatricule();
    if (mat.isEmpty()) {
        playFailureSound();
        prompts().error(QStringLiteral("Impossible d'effectuer cette opération :\r\nAucun élève sélectionné."));
        return;
    }
    if (!prompts().question(QStringLiteral("Confirmez-vous cette suppression?")))
        return;
    if (!prompts().question(QStringLiteral(
            "La suppression de cet élève entrainera la suppression :\r\n - De la conduite disciplinaire de "
            "l'élève(Absences et Sanctions)\r\n - Des notes ainsi que des différentes moyennes de l'élève\r\n\r\n"
            "Etes vous sûr de vouloir supprimer de la base de données \r\ncet élève ainsi que les informations "
            "le concernant?")))
        return;
    if (screenui::attempt([&] { consultelv::supprimerEleve(mat); }))
        playSuccessSound();
    reload();
}

// A ColExclu value of "0" means the student is active and gets suspended; any other value
// reactivates. The reload refreshes the state column and the button label.
void TConsultElv::BitBtnSuspendreClick()
{
    const int row = screenui::selectedRow(m_grid);
    if (row < 0 || !writeAllowed(QStringLiteral("ELEVE_SUPPRESSION")))
        return;
    const QString mat = screenui::cell(m_grid, row, consultelv::ColMat).toString();
    const bool actif = screenui::cell(m_grid, row, consultelv::ColExclu).toString() == QLatin1String("0");
    if (!prompts().question(actif ? QStringLiteral("Voulez-vous vraiment suspendre cet élève")
                                  : QStringLiteral("Voulez-vous vraiment réactiver cet élève")))
        return;
    if (screenui::attempt([&] { actif ? suspension::suspendreEleve(mat) : suspension::reactiverEleve(mat); }))
        playSuccessSound();
    reload();
}
