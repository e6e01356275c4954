/*
 * Builds and drives the dialog that picks students for identity or access cards. Every filter
 * change ends in refreshDisponibles, which queries carte::elevesDisponibles and rebuilds the
 * available list, leaving out matricules already in the selected list. The Down and Up buttons
 * move ticked items between the two lists. Générer loads the selected students and sends the
 * laid-out document to the report output. Both lists keep each student's matricule in
 * Qt::UserRole, and filtering, moving and selection() all rely on it.
 */
#include "students/SelectEleveForm.h"

#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "reports/ReportOutput.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "school/UniteCNiveau.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

TSelectEleveForm::TSelectEleveForm(carte::TTypeCarte type, QWidget *parent) : QDialog(parent), m_type(type)
{
    setObjectName(QStringLiteral("SelectEleveForm"));
    // Only TTypeCarte::Acces gets the access-card wording; any other type gets the identity-card
    // title.
    setWindowTitle(applicationTitle() + QStringLiteral(" - ")
                   + (type == carte::TTypeCarte::Acces ? QStringLiteral("Générer les cartes d'accès")
                                                       : QStringLiteral("Générer les cartes d'identités scolaires")));
    m_niveau = new QComboBox(this);
    m_niveau->setObjectName(QStringLiteral("ComboBoxNiveau"));
    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("ComboBoxClasse"));
    m_matricule = screenui::makeEdit(this, QStringLiteral("EditMatricule"), 40);
    m_nom = screenui::makeEdit(this, QStringLiteral("EditNoms"), 100);
    m_enRegle = new QCheckBox(QStringLiteral("Elèves en règle uniquement"), this);
    m_enRegle->setObjectName(QStringLiteral("CheckBoxEnRegle"));
    m_avecPhoto = new QCheckBox(QStringLiteral("Uniquement les élèves ayant une photo"), this);
    m_avecPhoto->setObjectName(QStringLiteral("CheckBoxAvecPhoto"));
    m_national = new QCheckBox(QStringLiteral("Utiliser le Matricule Nationnal"), this);
    m_national->setObjectName(QStringLiteral("CheckBoxMatriculeNational"));
    auto *modele = new QGroupBox(QStringLiteral("Modèle"), this);
    modele->setObjectName(QStringLiteral("RadioGroupModele"));
    m_standard = new QRadioButton(QStringLiteral("Standard"), modele);
    m_standard->setObjectName(QStringLiteral("RadioButtonStandard"));
    m_primaire = new QRadioButton(QStringLiteral("Primaire"), modele);
    m_primaire->setObjectName(QStringLiteral("RadioButtonPrimaire"));
    m_standard->setChecked(true);
    auto *ml = new QHBoxLayout(modele);
    ml->addWidget(m_standard);
    ml->addWidget(m_primaire);
    // The model and national-matricule choices are shown only for identity cards. Since m_standard
    // starts checked, a hidden model group yields Standard.
    modele->setVisible(type == carte::TTypeCarte::Identite);
    m_national->setVisible(type == carte::TTypeCarte::Identite);

    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_disponibles = new QListWidget(this);
    m_disponibles->setObjectName(QStringLiteral("CheckListBoxDisponibles"));
    m_selection = new QListWidget(this);
    m_selection->setObjectName(QStringLiteral("CheckListBoxSelection"));
    for (QListWidget *l : {m_disponibles, m_selection})
        l->setFont(mono);
    m_toutDisponibles = new QCheckBox(QStringLiteral("Tout sélectionner"), this);
    m_toutDisponibles->setObjectName(QStringLiteral("CheckBoxToutDisponibles"));
    m_toutSelection = new QCheckBox(QStringLiteral("Tout sélectionner"), this);
    m_toutSelection->setObjectName(QStringLiteral("CheckBoxToutSelection"));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("LabelTotal"));
    m_nbSelection = new QLabel(this);
    m_nbSelection->setObjectName(QStringLiteral("LabelSelection"));
    auto *down = screenui::makeButton(this, QStringLiteral("Down"), QStringLiteral("BitBtnDown"));
    auto *up = screenui::makeButton(this, QStringLiteral("Up"), QStringLiteral("BitBtnUp"));
    auto *generer = screenui::makeButton(this, QStringLiteral("&Générer"), QStringLiteral("BitBtnGenerer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Niveau : "), this), 0, 0);
    filters->addWidget(m_niveau, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Classe :"), this), 0, 2);
    filters->addWidget(m_classe, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Matricule :"), this), 1, 0);
    filters->addWidget(m_matricule, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Noms : "), this), 1, 2);
    filters->addWidget(m_nom, 1, 3);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_enRegle);
    checks->addWidget(m_avecPhoto);
    checks->addWidget(m_national);
    checks->addWidget(modele);
    checks->addStretch();
    auto *moves = new QHBoxLayout;
    moves->addStretch();
    moves->addWidget(down);
    moves->addWidget(up);
    moves->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(generer);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(checks);
    layout->addWidget(m_toutDisponibles);
    layout->addWidget(m_disponibles, 1);
    layout->addWidget(m_total);
    layout->addLayout(moves);
    layout->addWidget(m_toutSelection);
    layout->addWidget(m_selection, 1);
    layout->addWidget(m_nbSelection);
    layout->addLayout(buttons);
    resize(760, 680);

    // The level box is filled before the signals below are connected, and the explicit
    // levelChanged call then loads the classes and the available list once.
    screenui::attempt([&] {
        choosers::LoadComboboxNiveau(m_niveau, session().Annee, -1, false);
        levelChanged();
    });
    // Level changes go through attempt because reloading the class box can throw;
    // refreshDisponibles reports its own query failure.
    connect(m_niveau, &QComboBox::currentIndexChanged, this, [this] { screenui::attempt([&] { levelChanged(); }); });
    connect(m_classe, &QComboBox::currentIndexChanged, this, [this] { refreshDisponibles(); });
    connect(m_matricule, &QLineEdit::textChanged, this, [this] { refreshDisponibles(); });
    connect(m_nom, &QLineEdit::textChanged, this, [this] { refreshDisponibles(); });
    connect(m_enRegle, &QCheckBox::toggled, this, [this] { refreshDisponibles(); });
    connect(m_avecPhoto, &QCheckBox::toggled, this, [this] { refreshDisponibles(); });
    // Ticks or unticks every item of one list; it is bound to the matching "Tout sélectionner" box
    // of each list.
    const auto tickAll = [](QListWidget *l, bool on) {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(m_toutDisponibles, &QCheckBox::toggled, this, [this, tickAll](bool on) { tickAll(m_disponibles, on); });
    connect(m_toutSelection, &QCheckBox::toggled, this, [this, tickAll](bool on) { tickAll(m_selection, on); });
    connect(down, &QPushButton::clicked, this, [this] { BitBtnDownClick(); });
    connect(up, &QPushButton::clicked, this, [this] { BitBtnUpClick(); });
    connect(generer, &QPushButton::clicked, this, [this] { BitBtnGenererClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the labels and resets the "Tout sélectionner" boxes even when the initial load above
    // failed before refreshDisponibles ran.
    updateCounts();
}

void TSelectEleveForm::open(QWidget *parent, carte::TTypeCarte type)
{
    // WA_DeleteOnClose frees the dialog when it closes, so open() keeps no pointer to it.
    auto *form = new TSelectEleveForm(type, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TSelectEleveForm::levelChanged()
{
    const TCNiveau *n = combo::current<TCNiveau>(m_niveau);
    {
        // Blocking the class box keeps its reload from firing refreshDisponibles for each change;
        // a single refresh runs after the block ends. With no level chosen, classes are loaded for
        // code "-".
        const QSignalBlocker block(m_classe);
        choosers::LoadComboboxClasse(m_classe, session().Annee, n ? n->GetCode() : QStringLiteral("-"), true);
    }
    refreshDisponibles();
}

void TSelectEleveForm::refreshDisponibles()
{
    carte::TFiltre f;
    const TCNiveau *n = combo::current<TCNiveau>(m_niveau);
    // An empty level code is passed when no level is current.
    f.codeNiveau = n ? n->GetCode() : QString();
    // The first entry of the class box is "every class of the level".
    const TCClasse *c = m_classe->currentIndex() > 0 ? combo::current<TCClasse>(m_classe) : nullptr;
    f.codeClasse = c ? c->GetCode() : QString();
    f.matricule = m_matricule->text();
    f.nom = m_nom->text();
    f.enRegleSeulement = m_enRegle->isChecked();
    f.avecPhotoSeulement = m_avecPhoto->isChecked();
    QList<carte::TEleveDisponible> eleves;
    // On a query failure, attempt reports it and the available list is rebuilt empty rather than
    // left stale.
    if (!screenui::attempt([&] { eleves = carte::elevesDisponibles(f); }))
        eleves.clear();
    // Matricules already selected are collected so a student never shows in both lists. For
    // example, with A12 selected and query results A12 and B07, only B07 is listed.
    QSet<QString> choisis;
    for (int i = 0; i < m_selection->count(); ++i)
        choisis.insert(m_selection->item(i)->data(Qt::UserRole).toString());
    m_disponibles->clear();
    for (const auto &e : eleves) {
        if (choisis.contains(e.matricule))
            continue;
        auto *it = new QListWidgetItem(carte::libelleEntree(e), m_disponibles);
        it->setData(Qt::UserRole, e.matricule);
        // Items start unticked and checkable; a tick is what Down and Up use to pick them.
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    updateCounts();
}

void TSelectEleveForm::moveTicked(QListWidget *from, QListWidget *to)
{
    // i advances only when the item stays, because takeItem shifts the later items down by one.
    // For example, with items 0 and 1 ticked, both are taken at index 0.
    for (int i = 0; i < from->count();) {
        if (from->item(i)->checkState() == Qt::Checked) {
            QListWidgetItem *it = from->takeItem(i);
            // Moved items arrive unticked, so moving them back needs a fresh tick.
            it->setCheckState(Qt::Unchecked);
            to->addItem(it);
        } else {
            ++i;
        }
    }
}

void TSelectEleveForm::BitBtnDownClick()
{
    moveTicked(m_disponibles, m_selection);
    // Only the counts change here; the available list is not queried again.
    updateCounts();
}

void TSelectEleveForm::BitBtnUpClick()
{
    // The moved items land in m_disponibles and are then replaced by the rebuilt list, so a moved
    // student that no longer matches the filters ends up in neither list.
    moveTicked(m_selection, m_disponibles);
    // Back in the filtered list, in its order.
    refreshDisponibles();
}

void TSelectEleveForm::updateCounts()
{
    // "Tout sélectionner" speaks of the lists as they are now.
    for (QCheckBox *tout : {m_toutDisponibles, m_toutSelection}) {
        // Blocking the signal keeps the tickAll handler from unticking every item when the box is
        // reset.
        const QSignalBlocker block(tout);
        tout->setChecked(false);
    }
    m_total->setText(QStringLiteral("Total : ") + QString::number(m_disponibles->count()));
    m_nbSelection->setText(QStringLiteral("Sélection : ") + QString::number(m_selection->count()));
}

QStringList TSelectEleveForm::selection() const
{
    QStringList out;
    for (int i = 0; i < m_selection->count(); ++i)
        out << m_selection->item(i)->data(Qt::UserRole).toString();
    return out;
}

void TSelectEleveForm::BitBtnGenererClick()
{
    const QStringList mats = selection();
    // Nothing is loaded or built for an empty selection; the user only gets a warning.
    if (mats.isEmpty()) {
        prompts().warning(QStringLiteral("Vous devez sélectionner au moins un élève."));
        return;
    }
    // Primaire is used only when its radio is checked. For access cards the group is hidden, so
    // they stay on Standard.
    const carte::TModele modele = m_primaire->isChecked() ? carte::TModele::Primaire : carte::TModele::Standard;
    try {
        TReportDocument doc;
        {
            const auto eleves = carte::chargerEleves(mats);
            doc = carte::construire(m_type, modele, eleves, m_national->isChecked());
        } // the records go as soon as the cards are laid out
        showOrPrint(doc, true, carte::titre(m_type));
    } catch (const TAppException &e) {
        // A TAppException plays the failure sound and shows its message, wrapped by
        // operationErrorText unless it starts with "Operation annul"; any other std::exception
        // goes to showFailure.
        playFailureSound();
        // Fee errors already carry their own heading.
        prompts().error(e.message().startsWith(QStringLiteral("Operation annul")) ? e.message()
                                                                                  : operationErrorText(e.message()));
    } catch (const std::exception &e) {
        screenui::showFailure(e);
    }
}
