/*
 * Runs the dialog that re-registers students of an earlier school year into a class of the current
 * one. Choosing a year opens an ancien::TConnexionAnterieure to it, which feeds the cascading
 * section, level and class filters and the grid of former students. Filter changes call reload,
 * which m_chargement suppresses while the filter boxes are refilled. The target section, level and
 * class come from the current year through the cascade helpers. Saving checks the selection and
 * target class, asks the level-order and same-name questions, then hands the kept matricules to
 * ancien::ajouterAnciensEleves and reports those set aside.
 */
#include "students/UnitAjouterAncienEleve.h"

#include "core/CommandCatalogue.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/CascadeCombos.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "school/UniteCNiveau.h"
#include "school/UniteCSection.h"
#include "students/EleveRules.h"
#include "students/StudentsUi.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Refills a filter box with the "all" entry first, which has no data, then each choice's text with
// its key as data, and selects the "all" entry. The blocker keeps change handlers from firing
// during the refill.
void remplir(QComboBox *box, const QString &tous, const ancien::TChoix &choix)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(tous);
    for (const auto &c : choix)
        box->addItem(c.second, c.first);
    box->setCurrentIndex(0);
}

} // namespace

TFormAjouterAncienEleve::TFormAjouterAncienEleve(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormAjouterAncienEleve"));
    setWindowTitle(commandCaption(CommandId::EleveAncien));

    m_annee = new QComboBox(this);
    m_annee->setObjectName(QStringLiteral("ComboBoxAnnee"));
    m_section = new QComboBox(this);
    m_section->setObjectName(QStringLiteral("ComboBoxSection"));
    m_niveau = new QComboBox(this);
    m_niveau->setObjectName(QStringLiteral("ComboBoxNiveau"));
    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("ComboBoxClasse"));
    m_par = new QComboBox(this);
    m_par->setObjectName(QStringLiteral("ComboBoxRechercherPar"));
    m_par->addItems({QStringLiteral("Noms"), QStringLiteral("Matricule")});
    m_recherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 40);
    m_decision = new QComboBox(this);
    m_decision->setObjectName(QStringLiteral("ComboBoxDecision"));
    m_decision->addItems(ancien::decisionLibelles());
    // The index used is the enum value of Decision::Aucune, so the decision labels line up with
    // the enum order.
    m_decision->setCurrentIndex(int(ancien::Decision::Aucune));
    m_operateur = new QComboBox(this);
    m_operateur->setObjectName(QStringLiteral("ComboBoxOperateur"));
    m_operateur->addItems(ancien::operateurs());
    m_operateur->setCurrentText(QStringLiteral(">="));
    m_moyenne = new QDoubleSpinBox(this);
    m_moyenne->setObjectName(QStringLiteral("EditMoyenne"));
    // The average threshold ranges from 0 to 20 with two decimals.
    m_moyenne->setRange(0, 20);
    m_moyenne->setDecimals(2);
    m_grid = screenui::makeGridView(this, QStringLiteral("DBGridAnciensEleves"), ancien::entetes());
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // These hidden columns still hold data that saving reads: family name and first name for the
    // same-name question, and ordre for the level-order questions.
    for (int c : {ancien::ColMatNational, ancien::ColNomFamille, ancien::ColPrenom, ancien::ColOrdre, ancien::ColPere,
                  ancien::ColMere, ancien::ColTuteur})
        m_grid->setColumnHidden(c, true);
    m_grid->setColumnWidth(ancien::ColNom, 260);
    m_nouvelleSection = new QComboBox(this);
    m_nouvelleSection->setObjectName(QStringLiteral("ComboBoxNouvelleSection"));
    m_nouveauNiveau = new QComboBox(this);
    m_nouveauNiveau->setObjectName(QStringLiteral("ComboBoxNouveauNiveau"));
    m_nouvelleClasse = new QComboBox(this);
    m_nouvelleClasse->setObjectName(QStringLiteral("ComboBoxNouvelleClasse"));
    // Re-registered students start irregular: their fees decide the rest.
    m_enRegle = new QCheckBox(QStringLiteral("En règle ?"), this);
    m_enRegle->setObjectName(QStringLiteral("CheckBoxEnRegle"));
    m_enRegle->setChecked(false);
    m_enRegle->setEnabled(false);
    m_enregistrer = screenui::makeButton(this, QStringLiteral("&Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    // Saving needs both an editable archive and the AJOUT_ANCIEN_ELEVE right;
    // BitBtnEnregistrerClick checks the enabled state again.
    m_enregistrer->setEnabled(session().CanEditArchive && session().hasRight(QStringLiteral("AJOUT_ANCIEN_ELEVE")));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *filtres = new QGridLayout;
    filtres->addWidget(new QLabel(QStringLiteral("Année scolaire :"), this), 0, 0);
    filtres->addWidget(m_annee, 0, 1);
    filtres->addWidget(new QLabel(QStringLiteral("Section :"), this), 1, 0);
    filtres->addWidget(m_section, 1, 1);
    filtres->addWidget(new QLabel(QStringLiteral("Niveau :"), this), 1, 2);
    filtres->addWidget(m_niveau, 1, 3);
    filtres->addWidget(new QLabel(QStringLiteral("Classe :"), this), 1, 4);
    filtres->addWidget(m_classe, 1, 5);
    filtres->addWidget(m_par, 2, 0);
    filtres->addWidget(m_recherche, 2, 1, 1, 2);
    filtres->addWidget(new QLabel(QStringLiteral("Décision :"), this), 2, 3);
    auto *decision = new QHBoxLayout;
    decision->addWidget(m_decision);
    decision->addWidget(m_operateur);
    decision->addWidget(m_moyenne);
    filtres->addLayout(decision, 2, 4, 1, 2);

    auto *cible = new QGroupBox(QStringLiteral("Pour la nouvelle année, enregistrer cette élève en classe de :"), this);
    auto *cibleLayout = new QGridLayout(cible);
    cibleLayout->addWidget(new QLabel(QStringLiteral("Section :"), cible), 0, 0);
    cibleLayout->addWidget(m_nouvelleSection, 0, 1);
    cibleLayout->addWidget(new QLabel(QStringLiteral("Niveau :"), cible), 0, 2);
    cibleLayout->addWidget(m_nouveauNiveau, 0, 3);
    cibleLayout->addWidget(new QLabel(QStringLiteral("Classe :"), cible), 0, 4);
    cibleLayout->addWidget(m_nouvelleClasse, 0, 5);
    cibleLayout->addWidget(m_enRegle, 0, 6);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_enregistrer);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtres);
    layout->addWidget(m_grid, 1);
    layout->addWidget(cible);
    layout->addLayout(buttons);
    resize(1100, 680);

    // The years and the current year's sections are loaded before any signal is connected. The
    // explicit calls after this, here and at the end of the constructor, do the cascading loads.
    screenui::attempt([this] {
        const QSignalBlocker b1(m_annee), b2(m_nouvelleSection);
        m_annee->addItems(ancien::anneesAnterieures());
        choosers::LoadComboboxSection(m_nouvelleSection, session().Annee, false);
        if (m_nouvelleSection->count() > 0)
            m_nouvelleSection->setCurrentIndex(0);
    });
    // Fills the target levels and classes for the first section; it also runs when the fill above
    // failed.
    ComboBoxNouvelleSectionChange();

    connect(m_annee, &QComboBox::currentIndexChanged, this, [this] { ComboBoxAnneeChange(); });
    connect(m_section, &QComboBox::currentIndexChanged, this, [this] {
        ComboBoxSectionChange();
        reload();
    });
    connect(m_niveau, &QComboBox::currentIndexChanged, this, [this] {
        ComboBoxNiveauChange();
        reload();
    });
    connect(m_classe, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_par, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_recherche, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(m_decision, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_operateur, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_moyenne, &QDoubleSpinBox::valueChanged, this, [this] { reload(); });
    connect(m_nouvelleSection, &QComboBox::currentIndexChanged, this, [this] { ComboBoxNouvelleSectionChange(); });
    connect(m_nouveauNiveau, &QComboBox::currentIndexChanged, this, [this] { ComboBoxNouveauNiveauChange(); });
    connect(m_enregistrer, &QPushButton::clicked, this, [this] { BitBtnEnregistrerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    // The most recent earlier year is chosen.
    ComboBoxAnneeChange();
}

TFormAjouterAncienEleve::~TFormAjouterAncienEleve() = default;

void TFormAjouterAncienEleve::open(QWidget *parent)
{
    QStringList annees;
    // Years are loaded here only to refuse opening the form when there is no earlier year; the
    // constructor loads them again for its box.
    if (!screenui::attempt([&] { annees = ancien::anneesAnterieures(); }))
        return;
    if (annees.isEmpty()) {
        prompts().information(ancien::aucuneAnneeText());
        return;
    }
    auto *form = new TFormAjouterAncienEleve(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

// Empty while no earlier year is open.
QString TFormAjouterAncienEleve::anneeOuverte() const { return m_connexion ? m_connexion->code() : QString(); }

void TFormAjouterAncienEleve::ComboBoxAnneeChange()
{
    // The old connection and rows are dropped first, so a year that fails to open leaves no
    // connection and an empty grid, not the previous year's data.
    m_connexion.reset();
    m_rows.clear();
    const QString code = m_annee->currentText();
    if (!code.isEmpty())
        screenui::attempt([&] { m_connexion = std::make_unique<ancien::TConnexionAnterieure>(code); });
    chargerFiltres();
    reload();
}

void TFormAjouterAncienEleve::chargerFiltres()
{
    // While set, reload returns at once; ComboBoxAnneeChange calls reload once after this refill.
    m_chargement = true;
    // The box is first reset to the "all" entry, so a missing connection or a failing query leaves
    // it with just "Toutes les sections".
    remplir(m_section, QStringLiteral("Toutes les sections"), {});
    if (m_connexion)
        screenui::attempt([&] { remplir(m_section, QStringLiteral("Toutes les sections"), ancien::sections(*m_connexion)); });
    ComboBoxSectionChange();
    m_chargement = false;
}

void TFormAjouterAncienEleve::ComboBoxSectionChange()
{
    // The previous flag is restored rather than cleared, so when chargerFiltres calls this, reload
    // stays suppressed until chargerFiltres ends.
    const bool avant = m_chargement;
    m_chargement = true;
    remplir(m_niveau, QStringLiteral("Tous les niveaux"), {});
    if (m_connexion)
        screenui::attempt([&] {
            // The "all" section entry passes a null QVariant as the section.
            remplir(m_niveau, QStringLiteral("Tous les niveaux"), ancien::niveaux(*m_connexion, m_section->currentData()));
        });
    ComboBoxNiveauChange();
    m_chargement = avant;
}

void TFormAjouterAncienEleve::ComboBoxNiveauChange()
{
    const bool avant = m_chargement;
    m_chargement = true;
    remplir(m_classe, QStringLiteral("Toutes les classes"), {});
    if (m_connexion)
        screenui::attempt([&] {
            // The "all" level entry has no data, so an empty level code is passed.
            remplir(m_classe, QStringLiteral("Toutes les classes"),
                    ancien::classes(*m_connexion, m_niveau->currentData().toString()));
        });
    m_chargement = avant;
}

void TFormAjouterAncienEleve::ComboBoxNouvelleSectionChange()
{
    // Reloads the target levels for the chosen target section, then the classes for the chosen
    // level.
    cascade::niveauxDeLaSection(m_nouvelleSection, m_nouveauNiveau);
    ComboBoxNouveauNiveauChange();
}

void TFormAjouterAncienEleve::ComboBoxNouveauNiveauChange()
{
    cascade::classesDuNiveau(m_nouveauNiveau, m_nouvelleClasse);
}

void TFormAjouterAncienEleve::reload()
{
    if (m_chargement)
        return;
    m_rows.clear();
    if (m_connexion) {
        ancien::TFiltre f;
        f.idSection = m_section->currentData();
        f.codeNiveau = m_niveau->currentData().toString();
        f.codeClasse = m_classe->currentData().toString();
        // Index 1 of m_par is "Matricule"; any other index searches by name.
        f.parMatricule = m_par->currentIndex() == 1;
        f.texte = m_recherche->text();
        // qBound keeps the index inside the enum; for example, -1 from an empty box becomes 0.
        f.decision = ancien::Decision(qBound(0, m_decision->currentIndex(), int(ancien::Decision::Aucune)));
        f.operateur = m_operateur->currentText();
        f.moyenne = m_moyenne->value();
        // On failure, attempt reports it and m_rows stays empty because it was cleared above.
        screenui::attempt([&] { m_rows = ancien::charger(*m_connexion, f); });
    }
    // The grid is always refilled, so it empties when no year is open.
    screenui::fillGrid(m_grid, m_rows);
}

QList<int> TFormAjouterAncienEleve::selectedRows() const
{
    QList<int> out;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        out << i.row();
    // Sorting makes rows go in grid order whatever order they were selected in.
    std::sort(out.begin(), out.end());
    return out;
}

void TFormAjouterAncienEleve::BitBtnEnregistrerClick()
{
    // Repeats the enabled check for the rights; without a connection there are no rows to save.
    if (!m_enregistrer->isEnabled() || !m_connexion)
        return;
    const QList<int> lignes = selectedRows();
    auto refuse = [](const QString &text) {
        playFailureSound();
        prompts().error(text);
    };
    if (lignes.isEmpty())
        return refuse(QStringLiteral("Vous devez sélectionner au moins un élève."));
    const TCClasse *classe = combo::current<TCClasse>(m_nouvelleClasse);
    if (!classe)
        return refuse(lignes.size() == 1
                          ? QStringLiteral("Vous devez sélectionner la nouvelle classe pour l'élève sélectionné.")
                          : QStringLiteral("Vous devez sélectionner la nouvelle classe pour les élèves sélectionnés."));
    QList<int> ordres;
    for (int l : lignes) {
        // A null ordre becomes -1 before it is handed to questionsNiveaux.
        const QVariant o = m_rows.at(l).at(ancien::ColOrdre);
        ordres << (o.isNull() ? -1 : o.toInt());
    }
    int ordreNouveau = -1;
    // A failure fetching the target class's order stops the save.
    if (!screenui::attempt([&] { ordreNouveau = ancien::ordreNiveauClasse(classe->GetCode()); }))
        return;
    // Every question from questionsNiveaux must get Yes; the first No stops the save with nothing
    // written.
    for (const QString &question : ancien::questionsNiveaux(ordreNouveau, ordres))
        if (!prompts().question(question))
            return;
    QStringList mats;
    bool ok = true;
    // Each selected student gets his own same-name question, and a No drops only him. For example,
    // three selected with one No sends two matricules. A query error stops the whole save.
    for (int l : lignes) {
        const QVariantList &r = m_rows.at(l);
        bool garder = false;
        ok = screenui::attempt([&] {
            garder = confirmSameName(r.at(ancien::ColNomFamille).toString(), r.at(ancien::ColPrenom).toString());
        });
        if (!ok)
            return;
        if (garder)
            mats << r.at(ancien::ColMat).toString();
    }
    // Nothing is sent when every student was dropped.
    if (mats.isEmpty())
        return;
    ancien::TResultatAjout result;
    // Students set aside are listed in a warning with the failure sound; otherwise the success
    // sound plays.
    if (screenui::attempt([&] { result = ancien::ajouterAnciensEleves(*m_connexion, mats, classe->GetCode()); })) {
        if (result.ecartes.isEmpty()) {
            playSuccessSound();
        } else {
            playFailureSound();
            prompts().warning(result.ecartesText());
        }
    }
    // The grid is reloaded after every save attempt, including a failed one.
    reload();
}
