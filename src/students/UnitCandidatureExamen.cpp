/*
 * Two dialogs for exam candidacies. The list screen shows each student of a level with their
 * candidacy for the chosen exam and series, filtered by class, registration number, name and
 * paid-up status. The second dialog edits one candidacy's physical education choice and optional
 * tests. The list constructor fills the exam, series and section boxes; when there is no exam or
 * no series it stores a reason in m_refus and stops, and open() then warns and discards the
 * dialog. The boxes cascade (exam to series, section to level to class), and each change ends in
 * one refresh(), which rebuilds m_lignes and the list rows in the same order.
 */
#include "students/UnitCandidatureExamen.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Passed to screenui::run by both the withdraw and the save actions as the prefix of their error
// text.
const QString PrefixeErreur = QStringLiteral("Une erreur est survenue : \r\n");

// Parenting the box to the dialog lets Qt delete it with the dialog.
QComboBox *choix(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// Fixed-width font, so every character of the line texts takes the same width in the list.
QFont policeListe()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(9);
    return f;
}
} // namespace

TParamCandidatExamenForm::TParamCandidatExamenForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TParamCandidatExamenForm"));
    setWindowTitle(applicationTitle() + QStringLiteral(" Candidats aux examens"));
    m_examen = choix(this, QStringLiteral("ComboBoxExamen"));
    m_serie = choix(this, QStringLiteral("ComboBoxSerie"));
    m_section = choix(this, QStringLiteral("ComboBoxSection"));
    m_niveau = choix(this, QStringLiteral("ComboBoxNiveau"));
    m_classe = choix(this, QStringLiteral("ComboBoxClasse"));
    m_matricule = screenui::makeEdit(this, QStringLiteral("EditMatricule"), 40);
    m_noms = screenui::makeEdit(this, QStringLiteral("EditNoms"), 100);
    m_enRegle = new QCheckBox(QStringLiteral("Elèves en règle uniquement"), this);
    m_enRegle->setObjectName(QStringLiteral("CheckBoxEnRegle"));
    m_liste = new QListWidget(this);
    m_liste->setObjectName(QStringLiteral("CheckListBoxEleves"));
    m_liste->setFont(policeListe());
    m_nombre = new QLabel(this);
    m_nombre->setObjectName(QStringLiteral("LabelNombreCandidats"));
    auto *editer = screenui::makeButton(this, QStringLiteral("&Editer la fiche"), QStringLiteral("BitBtnEditer"));
    auto *retirer = screenui::makeButton(this, QStringLiteral("Retirer des candidats"), QStringLiteral("BitBtnRetirer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *criteres = new QFormLayout;
    criteres->addRow(QStringLiteral("Examen :"), m_examen);
    criteres->addRow(QStringLiteral("Série :"), m_serie);
    criteres->addRow(QStringLiteral("Section :"), m_section);
    criteres->addRow(QStringLiteral("Niveau :"), m_niveau);
    criteres->addRow(QStringLiteral("Classe :"), m_classe);
    auto *recherche = new QHBoxLayout;
    recherche->addWidget(new QLabel(QStringLiteral("Matricule :"), this));
    recherche->addWidget(m_matricule);
    recherche->addWidget(new QLabel(QStringLiteral("Noms : "), this));
    recherche->addWidget(m_noms, 1);
    recherche->addWidget(m_enRegle);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(m_nombre);
    boutons->addStretch(1);
    boutons->addWidget(editer);
    boutons->addWidget(retirer);
    boutons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteres);
    layout->addLayout(recherche);
    layout->addWidget(m_liste, 1);
    layout->addLayout(boutons);
    resize(1000, 620);

    // The dialog has no signal connections yet, so the box loads inside this block call no
    // handler. An empty exam or series box sets m_refus and returns early, because each later load
    // needs the item chosen before it.
    const bool ok = screenui::attempt([this] {
        const QSignalBlocker b1(m_examen), b2(m_serie), b3(m_section);
        choosers::LoadComboboxExamen(m_examen, session().Annee);
        if (m_examen->count() == 0) {
            m_refus = QStringLiteral("Aucun examen enregistré\r\nveuillez d'abord enregistrer les examens ainsi que les séries");
            return;
        }
        m_examen->setCurrentIndex(0);
        const TCExamen *examen = combo::current<TCExamen>(m_examen);
        choosers::LoadComboboxSerie(m_serie, session().Annee, examen->GetId());
        if (m_serie->count() == 0) {
            m_refus = QStringLiteral("Veuillez d'abord enregistrer les séries et faire le paramétrage des séries pour "
                                     "tous les examens");
            return;
        }
        m_serie->setCurrentIndex(0);
        choosers::LoadComboboxSection(m_section, session().Annee, false);
        m_section->setCurrentIndex(m_section->count() > 0 ? 0 : -1);
    });
    // A load that failed without setting its own reason still gets one, so open() never shows a
    // half-filled screen.
    if (!ok && m_refus.isEmpty())
        m_refus = QStringLiteral("Impossible de charger les examens.");
    // With a reason set, the dialog is left unwired and unfilled; open() deletes it without
    // showing it.
    if (!m_refus.isEmpty())
        return;
    {
        // Fills the level box for the first section, then the class box; refresh() runs once
        // afterwards by hand because nothing is connected yet.
        const QSignalBlocker b1(m_niveau), b2(m_classe);
        ComboBoxSectionChange();
    }
    refresh();

    connect(m_examen, &QComboBox::currentIndexChanged, this, [this] { ComboBoxExamenChange(); });
    connect(m_serie, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    // Niveau and classe are blocked while the section cascade refills them, so their own handlers
    // do not each call refresh(); one refresh follows the whole change.
    connect(m_section, &QComboBox::currentIndexChanged, this, [this] {
        {
            const QSignalBlocker b1(m_niveau), b2(m_classe);
            ComboBoxSectionChange();
        }
        refresh();
    });
    // Same pattern one step down: the class refill stays silent and the list refreshes once.
    connect(m_niveau, &QComboBox::currentIndexChanged, this, [this] {
        {
            const QSignalBlocker b(m_classe);
            ComboBoxNiveauChange();
        }
        refresh();
    });
    connect(m_classe, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_matricule, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_noms, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_enRegle, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(editer, &QPushButton::clicked, this, [this] { BitBtnEditerClick(); });
    connect(retirer, &QPushButton::clicked, this, [this] { BitBtnRetirerClick(); });
    connect(m_liste, &QListWidget::itemDoubleClicked, this, [this] { BitBtnEditerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
}

// A refused form is never shown; it is deleted here right away. A form that opens deletes itself
// on close through WA_DeleteOnClose.
void TParamCandidatExamenForm::open(QWidget *parent)
{
    auto *form = new TParamCandidatExamenForm(parent);
    if (!form->refus().isEmpty()) {
        playFailureSound();
        prompts().warning(form->refus());
        delete form;
        return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

// Series signals are blocked during the refill, so only the refresh() at the end rebuilds the
// list. With no current exam the series box stays empty at index -1, and refresh() then lists
// nothing.
void TParamCandidatExamenForm::ComboBoxExamenChange()
{
    screenui::attempt([this] {
        const QSignalBlocker b(m_serie);
        const TCExamen *examen = combo::current<TCExamen>(m_examen);
        combo::freeAll(m_serie);
        if (examen)
            choosers::LoadComboboxSerie(m_serie, session().Annee, examen->GetId());
        m_serie->setCurrentIndex(m_serie->count() > 0 ? 0 : -1);
    });
    refresh();
}

// ComboBoxNiveauChange runs even when the level load fails, so the class box always follows
// whatever the level box now holds.
void TParamCandidatExamenForm::ComboBoxSectionChange()
{
    screenui::attempt([this] {
        const TCSection *section = combo::current<TCSection>(m_section);
        combo::freeAll(m_niveau);
        if (section)
            choosers::LoadComboNiveauBySection(m_niveau, session().Annee, section->GetId());
        m_niveau->setCurrentIndex(m_niveau->count() > 0 ? 0 : -1);
    });
    ComboBoxNiveauChange();
}

// When no level is current, the class box is left empty at index -1.
void TParamCandidatExamenForm::ComboBoxNiveauChange()
{
    screenui::attempt([this] {
        const TCNiveau *niveau = combo::current<TCNiveau>(m_niveau);
        combo::freeAll(m_classe);
        if (niveau)
            choosers::LoadComboboxClasse(m_classe, session().Annee, niveau->GetCode(), true);
        m_classe->setCurrentIndex(m_classe->count() > 0 ? 0 : -1);
    });
}

// The list and m_lignes are cleared first. If exam, series or level is missing, or if listeSaisie
// throws before the assignment, the screen shows zero lines and a count of zero.
void TParamCandidatExamenForm::refresh()
{
    m_liste->clear();
    m_lignes.clear();
    const TCExamen *examen = combo::current<TCExamen>(m_examen);
    const TCSerie *serie = combo::current<TCSerie>(m_serie);
    const TCNiveau *niveau = combo::current<TCNiveau>(m_niveau);
    if (examen && serie && niveau) {
        examens::TFiltreSaisie f;
        f.numExamen = examen->GetId();
        f.nomExamen = examen->GetNom();
        f.numSerie = serie->GetNum();
        f.nomSerie = serie->GetNom();
        f.codeNiveau = niveau->GetCode();
        // Class entry 0 is never used as a filter. For example, index 0 gives an empty codeClasse,
        // so the whole level is listed; index 2 gives that class's code.
        const TCClasse *classe = m_classe->currentIndex() > 0 ? combo::current<TCClasse>(m_classe) : nullptr;
        f.codeClasse = classe ? classe->GetCode() : QString();
        f.enRegleSeulement = m_enRegle->isChecked();
        f.matricule = m_matricule->text();
        f.nom = m_noms->text();
        screenui::attempt([&] { m_lignes = examens::listeSaisie(f); });
    }
    for (const auto &l : m_lignes) {
        auto *item = new QListWidgetItem(examens::texteLigneSaisie(*l), m_liste);
        // The boxes show who is a candidate; they are not edited here.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(l->estCandidat() ? Qt::Checked : Qt::Unchecked);
    }
    // The count comes from the loaded lines, so it reflects the current filters.
    m_nombre->setText(examens::texteNombreCandidats(examens::nombreCandidats(m_lignes)));
}

// A list row maps to the same index in m_lignes because refresh() appends items in that order. A
// current row whose item is not selected counts as no selection.
TCEleveExamen *TParamCandidatExamenForm::selection() const
{
    const int row = m_liste->currentRow();
    if (row < 0 || row >= int(m_lignes.size()) || !m_liste->item(row)->isSelected())
        return nullptr;
    return m_lignes.at(size_t(row)).get();
}

// Opens the candidacy form for the selected line, or warns when none is selected.
void TParamCandidatExamenForm::BitBtnEditerClick()
{
    const TCEleveExamen *ligne = selection();
    if (!ligne) {
        prompts().warning(QStringLiteral("Veuillez sélectionner un élève afin de saisir sa fiche de candidature"));
        return;
    }
    auto *form = new TFormSaisiFicheCandidatureExamen(*ligne, this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The list follows what the form did (or found changed) once it closes.
    QPointer<TParamCandidatExamenForm> self(this);
    // QDialog::finished is emitted on both accept and reject, so the list reloads after a save, a
    // refused save or a plain close.
    connect(form, &QDialog::finished, this, [self] {
        if (self)
            self->refresh();
    });
    modal::run(form);
}

// Only a line that is already a candidacy can be withdrawn; an empty selection or a non-candidate
// gets the same error.
void TParamCandidatExamenForm::BitBtnRetirerClick()
{
    const TCEleveExamen *ligne = selection();
    if (!ligne || !ligne->estCandidat()) {
        playFailureSound();
        prompts().error(QStringLiteral("Aucun candidat sélectionné"));
        return;
    }
    const TCEleve *e = ligne->GetEleve();
    // Only a plain "Oui" withdraws; a dismissed box counts as "Non".
    if (!prompts().question(QStringLiteral("Confirmez-vous le retrait de l'élève ") + e->GetMatricule() +
                            QStringLiteral(" -- ") + e->GetNom() + QLatin1Char(' ') + e->GetPrenom() +
                            QStringLiteral("\r\n") + QStringLiteral(" De la liste des candidats au ") +
                            ligne->GetExamen()->GetNom() + QStringLiteral(" Série ") + ligne->GetSerie()->GetNom() +
                            QLatin1Char('?')))
        return;
    // ligne points into m_lignes, which refresh() clears. The withdrawal works on its own copy of
    // the line.
    const auto copie = ligne->copie();
    switch (screenui::run([&] { examens::retirerCandidat(*copie); }, PrefixeErreur)) {
    case screenui::Outcome::Done:
        playSuccessSound();
        refresh();
        break;
    case screenui::Outcome::Refused:
        // Removed meanwhile: show the list as it is now.
        refresh();
        break;
    // On failure the list is left as it was.
    case screenui::Outcome::Failed:
        break;
    }
}

// m_fiche is the form's own copy, so changes reach the list only through refresh() after the form
// closes.
TFormSaisiFicheCandidatureExamen::TFormSaisiFicheCandidatureExamen(const TCEleveExamen &ligne, QWidget *parent)
    : QDialog(parent), m_fiche(ligne.copie())
{
    setObjectName(QStringLiteral("TFormSaisiFicheCandidatureExamen"));
    setWindowTitle(applicationTitle() + QStringLiteral("Edition de la fiche de candidature à un examen"));
    // For the BEPC, only one optional test is offered: the second box is disabled, and the first
    // box's index and code are computed with m_bepc.
    m_bepc = examens::estBEPC(m_fiche->GetExamen()->GetNom());
    m_eps = choix(this, QStringLiteral("ComboBoxEPS"));
    m_eps->addItems(examens::choixEPS());
    m_epreuve1 = choix(this, QStringLiteral("ComboBoxEpreuveFacultative1"));
    m_epreuve1->addItems(examens::choixEpreuve1());
    m_epreuve2 = choix(this, QStringLiteral("ComboBoxEpreuveFacultative2"));
    m_epreuve2->addItems(examens::choixEpreuve2());
    m_epreuve2->setEnabled(!m_bepc);
    // The boxes open on the choices already stored in the candidacy, mapped from stored codes to
    // box indexes.
    m_eps->setCurrentIndex(examens::indexEPS(m_fiche->GetEPS()));
    m_epreuve1->setCurrentIndex(examens::indexEpreuve1(m_fiche->GetEpreuveFacultative1(), m_bepc));
    m_epreuve2->setCurrentIndex(examens::indexEpreuve2(m_fiche->GetEpreuveFacultative2()));

    const TCEleve *e = m_fiche->GetEleve();
    auto *eleve = new QLabel(e->GetMatricule() + QStringLiteral(" -- ") + e->GetNom() + QLatin1Char(' ') + e->GetPrenom() +
                                 QStringLiteral("\n") + m_fiche->GetExamen()->GetNom() + QStringLiteral(" - Série ") +
                                 m_fiche->GetSerie()->GetNom(),
                             this);
    eleve->setObjectName(QStringLiteral("LabelEleve"));
    auto *valider = screenui::makeButton(this, QStringLiteral("&Valider"), QStringLiteral("BitBtnValider"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("EPS"), m_eps);
    form->addRow(QStringLiteral("Epreuve Facultative 1"), m_epreuve1);
    form->addRow(QStringLiteral("Epreuve Facultative 2"), m_epreuve2);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(valider);
    boutons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(eleve);
    layout->addLayout(form);
    layout->addLayout(boutons);
    connect(valider, &QPushButton::clicked, this, [this] { BitBtnValiderClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
}

// The codes are read from the box indexes before the question is asked. For the BEPC the second
// test code is always empty, whatever its disabled box shows.
void TFormSaisiFicheCandidatureExamen::BitBtnValiderClick()
{
    const QString eps = examens::codeEPS(m_eps->currentIndex());
    const QString epreuve1 = examens::codeEpreuve1(m_epreuve1->currentIndex(), m_bepc);
    const QString epreuve2 = m_bepc ? QString() : examens::codeEpreuve2(m_epreuve2->currentIndex());
    const TCEleve *e = m_fiche->GetEleve();
    QString question = QStringLiteral("Confirmez-vous cette opération?\r\nFiche de candidature de l'élève ") +
                       e->GetMatricule() + QStringLiteral(" -- ") + e->GetNom() + QLatin1Char(' ') + e->GetPrenom() +
                       QStringLiteral(" au ") + m_fiche->GetExamen()->GetNom() + m_fiche->GetSerie()->GetNom() +
                       QStringLiteral("\r\n") + QStringLiteral("EPS :") + m_eps->currentText() + QStringLiteral("\r\n");
    if (m_bepc)
        question += QStringLiteral("Epreuve Facultative  : ") + m_epreuve1->currentText();
    else
        question += QStringLiteral("Epreuve Facultative 1 : ") + m_epreuve1->currentText() + QStringLiteral("\r\n") +
                    QStringLiteral("Epreuve Facultative 2 : ") + m_epreuve2->currentText();
    // Answering no returns before any setter runs, so the copy keeps its stored values.
    if (!prompts().question(question))
        return;
    m_fiche->SetEPS(eps);
    m_fiche->SetEpreuveFacultative1(epreuve1);
    m_fiche->SetEpreuveFacultative2(epreuve2);
    const QString l1 = m_epreuve1->currentText();
    const QString l2 = m_epreuve2->currentText();
    // The displayed labels are sent along with the codes already set on the copy.
    switch (screenui::run([&] { examens::enregistrerFiche(*m_fiche, m_eps->currentText(), l1, l2); }, PrefixeErreur)) {
    case screenui::Outcome::Done:
        playSuccessSound();
        accept();
        break;
    case screenui::Outcome::Refused:
        // Changed meanwhile on another desk: close so the list shows it.
        reject();
        break;
    // A failed save keeps the form open with the user's choices, so the user can try again.
    case screenui::Outcome::Failed:
        break;
    }
}
