/*
 * Three dialogs around student groups. TFormGroupeEleve creates a group (id -1) or renames one.
 * TFormGestionGroupeEleve lists groups filtered by name together with the members of the selected
 * one, and enables actions from session rights and from whether the membership may change.
 * TFormListGroupeEleve lists groups that still owe payments and hands a double-clicked group to an
 * opener function. That opener and the rule producing the owing groups are process-wide function
 * objects set through static setters; data access goes through groupes:: calls wrapped in
 * screenui::attempt, whose false result stops an action.
 */
#include "students/UnitGroupeEleve.h"

#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "students/GroupeEleve.h"
#include "students/ListInsc.h"
#include "students/UnitListInsc.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Each keystroke restarts the single-shot timer, so only a pause of 300 ms after the last edit
// reloads the grid.
constexpr int SearchDelayMs = 300;

QTimer *searchTimer(QObject *parent)
{
    auto *t = new QTimer(parent);
    t->setSingleShot(true);
    t->setInterval(SearchDelayMs);
    return t;
}

// Function-local static, created on first use and empty until setOpener stores a function.
TFormListGroupeEleve::TOpener &groupPaymentOpener()
{
    static TFormListGroupeEleve::TOpener opener;
    return opener;
}

// Same pattern for the owing-groups rule; reload refuses to list anything while it is empty.
TFormListGroupeEleve::TGroupesDus &groupesDusRule()
{
    static TFormListGroupeEleve::TGroupesDus rule;
    return rule;
}

} // namespace

// ---- Group dialog ----

TFormGroupeEleve::TFormGroupeEleve(int idGroupe, const QString &nom, QWidget *parent) : QDialog(parent), m_id(idGroupe)
{
    // idGroupe -1 means a new group; it picks the title here and creation versus renaming on save.
    setObjectName(QStringLiteral("TFormGroupeEleve"));
    setWindowTitle(applicationTitle() + (idGroupe == -1 ? QStringLiteral(" -- Ajouter un nouveau groupe")
                                                        : QStringLiteral(" -- Modifier un groupe existant")));
    m_nom = screenui::makeEdit(this, QStringLiteral("EditGroupe"), 100);
    m_nom->setText(nom);
    auto *enregistrer = screenui::makeButton(this, QStringLiteral("Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    auto *annuler = screenui::makeButton(this, QStringLiteral("Annuler"), QStringLiteral("BitBtnAnnuler"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Groupe :"), this));
    row->addWidget(m_nom, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enregistrer);
    buttons->addWidget(annuler);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    resize(420, 110);
    connect(enregistrer, &QPushButton::clicked, this, [this] { BitBtnEnregistrerClick(); });
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormGroupeEleve::BitBtnEnregistrerClick()
{
    // A blank-only name is refused, but the untrimmed text is what gets saved.
    if (m_nom->text().trimmed().isEmpty()) {
        playFailureSound();
        prompts().warning(groupes::texteNomVide());
        return;
    }
    const QString nom = m_nom->text();
    // The void cast gives both ternary branches the same type; a failure ends the click without
    // the callback.
    if (!screenui::attempt([&] { m_id == -1 ? void(groupes::creerGroupe(nom)) : groupes::renommerGroupe(m_id, nom); }))
        return;
    playSuccessSound();
    // Runs after each successful save, so the management screen reloads while this dialog may
    // still be open.
    if (m_onSaved)
        m_onSaved();
    // After a creation the field is emptied for the next group; a rename closes the dialog.
    if (m_id == -1) {
        m_nom->clear();
        m_nom->setFocus();
    } else {
        accept();
    }
}

// ---- Management screen ----

TFormGestionGroupeEleve::TFormGestionGroupeEleve(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormGestionGroupeEleve"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des groupes d'élèves"));
    m_recherche = screenui::makeEdit(this, QStringLiteral("EditNom"), 100);
    m_groupes = screenui::makeGrid(this, QStringLiteral("DBGridGroupes"), {QStringLiteral("Id"), QStringLiteral("Groupe")});
    // Column 0 holds the group id, read back by selectedGroupe.
    m_groupes->setColumnHidden(0, true);
    m_membres = screenui::makeGrid(this, QStringLiteral("DBGridMembres"),
                                   {QStringLiteral("Matricule"), QStringLiteral("Nom(s)"), QStringLiteral("Prénom(s)"),
                                    QStringLiteral("Classe"), QStringLiteral("Nom et prénom(s)")});
    // The full-name column stays hidden but is still filled with the members.
    m_membres->setColumnHidden(groupes::MembreNomPrenom, true);
    m_nouveau = screenui::makeButton(this, QStringLiteral("Nouveau"), QStringLiteral("BitBtnNouveau"));
    m_modifier = screenui::makeButton(this, QStringLiteral("Modifier"), QStringLiteral("BitBtnModifier"));
    m_supprimer = screenui::makeButton(this, QStringLiteral("Supprimer"), QStringLiteral("BitBtnSupprimer"));
    m_ajouter = screenui::makeButton(this, QStringLiteral("Ajouter un elève"), QStringLiteral("BitBtnAjouterEleve"));
    m_retirer = screenui::makeButton(this, QStringLiteral("Retirer un elève"), QStringLiteral("BitBtnRetirerEleve"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    m_searchTimer = searchTimer(this);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Nom :"), this));
    filter->addWidget(m_recherche, 1);
    auto *groupButtons = new QHBoxLayout;
    for (QPushButton *b : {m_nouveau, m_modifier, m_supprimer})
        groupButtons->addWidget(b);
    groupButtons->addStretch();
    auto *memberButtons = new QHBoxLayout;
    memberButtons->addWidget(m_ajouter);
    memberButtons->addWidget(m_retirer);
    memberButtons->addStretch();
    memberButtons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_groupes, 1);
    layout->addLayout(groupButtons);
    layout->addWidget(new QLabel(QStringLiteral("Liste des élèves membres du groupe"), this));
    layout->addWidget(m_membres, 1);
    layout->addLayout(memberButtons);
    resize(700, 600);

    connect(m_recherche, &QLineEdit::textChanged, this, [this] { m_searchTimer->start(); });
    connect(m_searchTimer, &QTimer::timeout, this, [this] { reloadGroupes(); });
    // currentCellChanged also fires for a column change within a row; only a row change reloads
    // the members.
    connect(m_groupes, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (row != previous)
            reloadMembres();
    });
    connect(m_nouveau, &QPushButton::clicked, this, [this] { BitBtnNouveauClick(); });
    connect(m_modifier, &QPushButton::clicked, this, [this] { BitBtnModifierClick(); });
    connect(m_supprimer, &QPushButton::clicked, this, [this] { BitBtnSupprimerClick(); });
    connect(m_ajouter, &QPushButton::clicked, this, [this] { BitBtnAjouterEleveClick(); });
    connect(m_retirer, &QPushButton::clicked, this, [this] { BitBtnRetirerEleveClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    reloadGroupes();
}

void TFormGestionGroupeEleve::open(QWidget *parent)
{
    auto *form = new TFormGestionGroupeEleve(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

bool TFormGestionGroupeEleve::writeAllowed(const QString &droit) const
{
    const TSession &s = session();
    // Writing needs an active year, archive editing and the given right, all three.
    return s.AnneeActive && s.CanEditArchive && s.hasRight(droit);
}

int TFormGestionGroupeEleve::selectedGroupe(QString *nom) const
{
    // Returns -1 without a selection; the name is read from column 1 only when asked for.
    const int row = screenui::selectedRow(m_groupes);
    if (row < 0)
        return -1;
    if (nom)
        *nom = screenui::cell(m_groupes, row, 1).toString();
    return screenui::cell(m_groupes, row, 0).toInt();
}

void TFormGestionGroupeEleve::reloadGroupes()
{
    // Stopping the timer keeps a pending search from reloading a second time.
    m_searchTimer->stop();
    const int courant = selectedGroupe();
    screenui::attempt([&] {
        // Signals are blocked so refilling does not reload the members for each row change; they
        // are reloaded once at the end. The previously selected id is made current again when it
        // is still listed.
        const QSignalBlocker block(m_groupes);
        const auto rows = groupes::listeGroupes(m_recherche->text());
        screenui::fillGrid(m_groupes, rows);
        for (int r = 0; r < rows.size(); ++r)
            if (rows.at(r).at(0).toInt() == courant)
                m_groupes->setCurrentCell(r, 1);
    });
    reloadMembres();
}

void TFormGestionGroupeEleve::reloadMembres()
{
    const int id = selectedGroupe();
    // With no group selected the member grid is emptied, then the buttons follow the new state.
    screenui::attempt([&] { screenui::fillGrid(m_membres, id < 0 ? screenui::TGridRows{} : groupes::membres(id)); });
    updateButtons();
}

void TFormGestionGroupeEleve::updateButtons()
{
    const int id = selectedGroupe();
    m_nouveau->setEnabled(writeAllowed(QStringLiteral("ELEVE_AJOUT")));
    m_modifier->setEnabled(writeAllowed(QStringLiteral("ELEVE_MODIFICATION")));
    m_supprimer->setEnabled(writeAllowed(QStringLiteral("ELEVE_MODIFICATION")));
    // Adding and removing members also need a selected group and adhesionModifiable true; a
    // failing check leaves both buttons disabled.
    bool membres = writeAllowed(QStringLiteral("ELEVE_MODIFICATION")) && id >= 0;
    if (membres) {
        bool libre = false;
        screenui::attempt([&] { libre = groupes::adhesionModifiable(id); });
        membres = libre;
    }
    m_ajouter->setEnabled(membres);
    m_retirer->setEnabled(membres);
}

void TFormGestionGroupeEleve::BitBtnNouveauClick()
{
    // The button's enabled state is the gate here as well, so a direct call cannot bypass rights.
    if (!m_nouveau->isEnabled())
        return;
    auto *dlg = new TFormGroupeEleve(-1, QString(), this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setOnSaved([this] { reloadGroupes(); });
    modal::run(dlg);
}

void TFormGestionGroupeEleve::BitBtnModifierClick()
{
    if (!m_modifier->isEnabled())
        return;
    QString nom;
    const int id = selectedGroupe(&nom);
    if (id < 0) {
        playFailureSound();
        prompts().warning(QStringLiteral("Aucun Groupe d'élève sélectionné."));
        return;
    }
    auto *dlg = new TFormGroupeEleve(id, nom, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setOnSaved([this] { reloadGroupes(); });
    modal::run(dlg);
}

void TFormGestionGroupeEleve::BitBtnSupprimerClick()
{
    if (!m_supprimer->isEnabled())
        return;
    QString nom;
    const int id = selectedGroupe(&nom);
    if (id < 0) {
        playFailureSound();
        prompts().warning(QStringLiteral("Aucun Groupe d'élève sélectionné."));
        return;
    }
    bool occupe = false;
    // A group with members is refused before confirmation; a failing check ends the action.
    if (!screenui::attempt([&] { occupe = groupes::aDesMembres(id); }))
        return;
    if (occupe) {
        playFailureSound();
        prompts().warning(groupes::texteGroupeNonVide());
        return;
    }
    if (!prompts().question(QStringLiteral("Êtes-vous sûr de vouloir supprimer le groupe d'élève \"") + nom +
                            QStringLiteral("\" ?"))) {
        playFailureSound();
        return;
    }
    if (screenui::attempt([&] { groupes::supprimerGroupe(id); }))
        playSuccessSound();
    // The groups reload whether the deletion succeeded or not.
    reloadGroupes();
}

void TFormGestionGroupeEleve::BitBtnAjouterEleveClick()
{
    if (!m_ajouter->isEnabled())
        return;
    const int id = selectedGroupe();
    if (id < 0) {
        playFailureSound();
        prompts().warning(QStringLiteral("Aucun groupe sélectionné"));
        return;
    }
    auto *picker = new TListInsc(listinsc::ModeGroupe,
                                 applicationTitle() + QStringLiteral(" -- Ajouter un élève à ce groupe"), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The group id is captured by value, and each matricule the picker validates is added to that
    // group.
    picker->setAction(
        [id](QWidget *, const QString &matricule) {
            groupes::ajouterMembre(id, matricule);
            playSuccessSound();
        },
        true);
    // The picker may live on after this call (tests show it without a loop):
    // the members follow once it closes.
    connect(picker, &QDialog::finished, this, [this] { reloadMembres(); });
    modal::run(picker);
}

void TFormGestionGroupeEleve::BitBtnRetirerEleveClick()
{
    if (!m_retirer->isEnabled())
        return;
    const int id = selectedGroupe();
    const int row = screenui::selectedRow(m_membres);
    if (id < 0 || row < 0) {
        playFailureSound();
        prompts().warning(QStringLiteral("Aucun élève sélectionné."));
        return;
    }
    // The member is identified by its matricule column; the members reload whether the removal
    // succeeded or not.
    const QString mat = screenui::cell(m_membres, row, groupes::MembreMat).toString();
    if (screenui::attempt([&] { groupes::retirerMembre(id, mat); }))
        playSuccessSound();
    reloadMembres();
}

// ---- Group picker for payments ----

void TFormListGroupeEleve::setOpener(TOpener opener) { groupPaymentOpener() = std::move(opener); }

// True once a non-empty opener has been set.
bool TFormListGroupeEleve::hasOpener() { return bool(groupPaymentOpener()); }

void TFormListGroupeEleve::setGroupesDus(TGroupesDus rule) { groupesDusRule() = std::move(rule); }

TFormListGroupeEleve::TFormListGroupeEleve(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormListGroupeEleve"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Liste de élèves groupes d'élèves"));
    m_recherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 100);
    m_grid = screenui::makeGrid(this, QStringLiteral("DBGridGroupes"), {QStringLiteral("Id"), QStringLiteral("Groupe")});
    m_grid->setColumnHidden(0, true);
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    m_searchTimer = searchTimer(this);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Nom :"), this));
    filter->addWidget(m_recherche, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(500, 450);
    connect(m_recherche, &QLineEdit::textChanged, this, [this] { m_searchTimer->start(); });
    connect(m_searchTimer, &QTimer::timeout, this, [this] { reload(); });
    // A double click on any cell hands the current row's group to DBGridDblClick.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { DBGridDblClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    reload();
}

void TFormListGroupeEleve::open(QWidget *parent)
{
    auto *form = new TFormListGroupeEleve(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TFormListGroupeEleve::reload()
{
    m_searchTimer->stop();
    screenui::attempt([this] {
        // A missing rule is thrown inside attempt so it shows through the same error path as a
        // query failure. The rule is given the session login, and its result is filtered by the
        // search text.
        const TGroupesDus rule = groupesDusRule();
        if (!rule)
            throw TAppException(QStringLiteral("La liste des groupes qui doivent encore n'est pas disponible."));
        screenui::fillGrid(m_grid, groupes::listeGroupesAPayer(rule(session().Login), m_recherche->text()));
    });
}

void TFormListGroupeEleve::DBGridDblClick()
{
    const int row = screenui::selectedRow(m_grid);
    if (row < 0) {
        playFailureSound();
        prompts().warning(QStringLiteral("Aucun élève sélectionné"));
        return;
    }
    // The id comes from hidden column 0.
    const int id = screenui::cell(m_grid, row, 0).toInt();
    bool vide = true;
    // A group whose members for payment come back empty is refused; a failing query ends the
    // click.
    if (!screenui::attempt([&] { vide = groupes::membresPourVersement(id).isEmpty(); }))
        return;
    if (vide) {
        playFailureSound();
        prompts().warning(QStringLiteral("Aucun élève dans ce groupe"));
        return;
    }
    const TOpener opener = groupPaymentOpener();
    // Without an opener the double click does nothing and shows nothing.
    if (!opener)
        return;
    screenui::attempt([&] { opener(this, id); });
    // A payment may have settled the group.
    reload();
}
