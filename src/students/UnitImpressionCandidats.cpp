/*
 * Print dialogs for exam candidates. A shared base builds the exam and series choosers, the slip
 * options and an optional lines-per-page limit, and decides while it is being built whether the
 * screen may open at all (refus). Subclasses add their own part above the options and implement
 * imprimer. The base's print button gathers the options and calls imprimer, which hands the chosen
 * candidates to sortie to build the report and show or print it. A change of exam reloads the
 * series; either change calls examenOuSerieChange, which the checklist screen uses to reload its
 * list.
 */
#include "students/UnitImpressionCandidats.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "reports/ReportOutput.h"
#include "school/SchoolUi.h"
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
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QCheckBox *boite(QWidget *parent, const QString &texte, const QString &nom, bool coche)
{
    auto *b = new QCheckBox(texte, parent);
    b->setObjectName(nom);
    b->setChecked(coche);
    return b;
}
} // namespace

TFormChoixExamenSerie::TFormChoixExamenSerie(const QString &nom, const QString &refusAucunExamen, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(nom);
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionner l'examen et la série"));
    m_examen = new QComboBox(this);
    m_examen->setObjectName(QStringLiteral("ComboBoxExamen"));
    m_serie = new QComboBox(this);
    m_serie->setObjectName(QStringLiteral("ComboBoxSerie"));
    m_apercu = boite(this, QStringLiteral("Apercu avant impression"), QStringLiteral("CheckBoxApercu"), true);
    m_enRegle = boite(this, QStringLiteral("Elèves en règle uniquement"), QStringLiteral("CheckBoxEnRegle"), true);
    m_effectif = boite(this, QStringLiteral("Afficher l'effectif total"), QStringLiteral("CheckBoxEffectif"), true);
    m_statEPS = boite(this, QStringLiteral("Afficher les statistiques sur l'épreuve dEPS"),
                      QStringLiteral("CheckBoxStatistiquesEPS"), true);
    m_statEpreuves = boite(this, QStringLiteral("Afficher les statistiques sur les épreuves facultatives"),
                           QStringLiteral("CheckBoxStatistiquesEpreuves"), true);
    m_limiter = boite(this, QStringLiteral("Limiter le nombre de ligne par page"), QStringLiteral("CheckBoxLimiter"), false);
    // The lines field starts at 20 but disabled; the toggled connection enables it only while the
    // limit box is checked.
    m_lignes = screenui::makeEdit(this, QStringLiteral("EditLignesParPage"), 10);
    m_lignes->setText(QStringLiteral("20"));
    m_lignes->setEnabled(false);
    auto *imprimer = screenui::makeButton(this, QStringLiteral("&Imprimer"), QStringLiteral("BitBtnImprimer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *choix = new QFormLayout;
    choix->addRow(QStringLiteral("Examen :"), m_examen);
    choix->addRow(QStringLiteral("Série :"), m_serie);
    m_partie = new QVBoxLayout;
    auto *limite = new QHBoxLayout;
    limite->addWidget(m_limiter);
    limite->addWidget(m_lignes);
    limite->addStretch(1);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(imprimer);
    boutons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choix);
    // The subclass part gets stretch 1, so a list placed there takes the extra height.
    layout->addLayout(m_partie, 1);
    for (QCheckBox *b : {m_apercu, m_enRegle, m_effectif, m_statEPS, m_statEpreuves})
        layout->addWidget(b);
    layout->addLayout(limite);
    layout->addLayout(boutons);

    // The first exam is selected and its series loaded. No exam gives the caller's refusal text,
    // and an exam without series gives the fixed series message.
    screenui::attempt([&] {
        const QSignalBlocker b1(m_examen), b2(m_serie);
        choosers::LoadComboboxExamen(m_examen, session().Annee);
        if (m_examen->count() == 0) {
            m_refus = refusAucunExamen;
            return;
        }
        m_examen->setCurrentIndex(0);
        choosers::LoadComboboxSerie(m_serie, session().Annee, combo::current<TCExamen>(m_examen)->GetId());
        if (m_serie->count() == 0) {
            m_refus = QStringLiteral("Veuillez d'abord enregistrer les séries et faire le paramétrage des séries pour "
                                     "tous les examens");
            return;
        }
        m_serie->setCurrentIndex(0);
    });
    // If loading stopped before setting a refusal, an empty exam or series combo still refuses
    // with the no-exam text.
    if (m_refus.isEmpty() && (m_examen->count() == 0 || m_serie->count() == 0))
        m_refus = refusAucunExamen;

    // The series are freed and reloaded for the new exam with their signals blocked. This way
    // examenOuSerieChange runs once, after the reload, and not also for the series reset. An empty
    // series list leaves index -1.
    connect(m_examen, &QComboBox::currentIndexChanged, this, [this] {
        screenui::attempt([this] {
            const QSignalBlocker b(m_serie);
            combo::freeAll(m_serie);
            if (const TCExamen *e = examen())
                choosers::LoadComboboxSerie(m_serie, session().Annee, e->GetId());
            m_serie->setCurrentIndex(m_serie->count() > 0 ? 0 : -1);
        });
        examenOuSerieChange();
    });
    connect(m_serie, &QComboBox::currentIndexChanged, this, [this] { examenOuSerieChange(); });
    connect(m_limiter, &QCheckBox::toggled, m_lignes, &QLineEdit::setEnabled);
    connect(imprimer, &QPushButton::clicked, this, [this] { BitBtnImprimerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormChoixExamenSerie::ajouterPartie(QWidget *partie) { m_partie->addWidget(partie); }

const TCExamen *TFormChoixExamenSerie::examen() const { return combo::current<TCExamen>(m_examen); }
const TCSerie *TFormChoixExamenSerie::serie() const { return combo::current<TCSerie>(m_serie); }
bool TFormChoixExamenSerie::enRegleSeulement() const { return m_enRegle->isChecked(); }
bool TFormChoixExamenSerie::apercu() const { return m_apercu->isChecked(); }

void TFormChoixExamenSerie::ouvrir(TFormChoixExamenSerie *form)
{
    if (!form->refus().isEmpty()) {
        playFailureSound();
        prompts().warning(form->refus());
        // The form was never shown and WA_DeleteOnClose is set only on the opening path, so it is
        // deleted here.
        delete form;
        return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TFormChoixExamenSerie::BitBtnImprimerClick()
{
    bordereau::TOptions o;
    o.effectif = m_effectif->isChecked();
    o.statistiquesEPS = m_statEPS->isChecked();
    o.statistiquesEpreuves = m_statEpreuves->isChecked();
    if (m_limiter->isChecked()) {
        // Any parsed value under 1 stops printing with a warning. When the limit box is unchecked,
        // lignesParPage keeps the TOptions default.
        o.lignesParPage = bordereau::lignesParPage(m_lignes->text());
        if (o.lignesParPage < 1) {
            playFailureSound();
            prompts().warning(bordereau::texteLignesIncorrect());
            return;
        }
    }
    imprimer(o);
}

void TFormChoixExamenSerie::sortie(bordereau::Modele modele, const TListeCandidats &candidats,
                                   const bordereau::TOptions &options)
{
    // Both examen() and serie() are dereferenced without a check, so callers must make sure both
    // are non-null.
    screenui::attempt([&] {
        const TReportDocument doc =
            bordereau::construire(modele, bordereau::donnees(candidats), examen()->GetNom(), serie()->GetNom(), options,
                                  bordereau::lireEtablissement(), session().Annee);
        showOrPrint(doc, apercu(), windowTitle());
    });
}

TClasseSerie::TClasseSerie(QWidget *parent)
    : TFormChoixExamenSerie(QStringLiteral("TClasseSerie"),
                            QStringLiteral("Aucun examen enregistré\r\nveuillez d'abord enregistrer les examens ainsi "
                                           "que les séries"),
                            parent)
{
    resize(520, 330);
}

void TClasseSerie::open(QWidget *parent) { ouvrir(new TClasseSerie(parent)); }

void TClasseSerie::imprimer(const bordereau::TOptions &options)
{
    // Either combo can be empty after an exam change that has no series.
    if (!examen() || !serie()) {
        prompts().warning(QStringLiteral("Veuillez sélectionner un examen et une série."));
        return;
    }
    TListeCandidats candidats;
    if (!screenui::attempt([&] {
            candidats = examens::candidatsAImprimer(examen()->GetId(), examen()->GetNom(), serie()->GetNum(),
                                                    serie()->GetNom(), enRegleSeulement(), false);
        }))
        return;
    if (candidats.empty()) {
        prompts().information(
            QStringLiteral("Aucun élève candidat à cet examen.\r\nBV saisir les fiches si cela n'a pas encore été fait"));
        return;
    }
    // BEPC candidates carry the BEPC's test codes: they go on its own slip.
    sortie(examens::estBEPC(examen()->GetNom()) ? bordereau::Modele::BEPC : bordereau::Modele::BacProbatoire, candidats,
           options);
}

TFormParamImprimeCandidatExamen::TFormParamImprimeCandidatExamen(QWidget *parent)
    : TFormChoixExamenSerie(QStringLiteral("TFormParamImprimeCandidatExamen"),
                            QStringLiteral("Aucun examen enregistré\r\nVeuillez d'abord enregistrer les examens ainsi "
                                           "que les séries"),
                            parent)
{
    auto *partie = new QWidget(this);
    m_liste = new QListWidget(partie);
    m_liste->setObjectName(QStringLiteral("CheckListBoxCandidats"));
    // A fixed-width font keeps the text of every line in the same character positions.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    m_liste->setFont(mono);
    m_tout = new QCheckBox(QStringLiteral("Tout sélectionner"), partie);
    m_tout->setObjectName(QStringLiteral("CheckBoxToutSelectionner"));
    // Tristate lets the box show "some ticked" as well as all or none.
    m_tout->setTristate(true);
    m_selection = new QLabel(partie);
    m_selection->setObjectName(QStringLiteral("LabelSelection"));
    // The minimum width fits a five-digit count, so the label does not resize as the count grows.
    m_selection->setMinimumWidth(m_selection->fontMetrics().horizontalAdvance(QStringLiteral("Sélection : 00000")));
    m_format = new QComboBox(partie);
    m_format->setObjectName(QStringLiteral("ComboBoxFormat"));
    m_format->addItems({QStringLiteral("BAC/Probatoire"), QStringLiteral("BEPC")});
    auto *haut = new QHBoxLayout;
    haut->addWidget(m_tout);
    haut->addWidget(m_selection);
    haut->addStretch(1);
    haut->addWidget(new QLabel(QStringLiteral("Format"), partie));
    haut->addWidget(m_format);
    auto *l = new QVBoxLayout(partie);
    l->setContentsMargins(0, 0, 0, 0);
    l->addLayout(haut);
    l->addWidget(m_liste, 1);
    ajouterPartie(partie);
    resize(900, 620);

    connect(m_tout, &QCheckBox::clicked, this, [this] { CheckBoxToutSelectionnerClick(); });
    connect(m_liste, &QListWidget::itemChanged, this, [this] { majSelection(); });
    // The list is filled only when the screen may open, since a refused form is deleted without
    // being shown.
    if (refus().isEmpty()) {
        // Opens on the first exam's own layout; from then on the user chooses.
        if (examen())
            m_format->setCurrentIndex(examens::estBEPC(examen()->GetNom()) ? 1 : 0);
        refresh();
    }
}

void TFormParamImprimeCandidatExamen::open(QWidget *parent) { ouvrir(new TFormParamImprimeCandidatExamen(parent)); }

void TFormParamImprimeCandidatExamen::refresh()
{
    {
        // itemChanged is blocked while rows are added, so majSelection runs once at the end rather
        // than once per row. Row i of the list always matches m_candidats[i].
        const QSignalBlocker b(m_liste);
        m_liste->clear();
        m_candidats.clear();
        // With no exam or series the list stays empty and the count reads 0.
        if (examen() && serie()) {
            screenui::attempt([&] {
                m_candidats = examens::candidatsAImprimer(examen()->GetId(), examen()->GetNom(), serie()->GetNum(),
                                                          serie()->GetNom(), enRegleSeulement(), true);
            });
        }
        for (const auto &c : m_candidats) {
            auto *item = new QListWidgetItem(examens::texteLigneImpression(*c), m_liste);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    majSelection();
}

void TFormParamImprimeCandidatExamen::majSelection()
{
    int n = 0;
    for (int i = 0; i < m_liste->count(); ++i)
        if (m_liste->item(i)->checkState() == Qt::Checked)
            ++n;
    m_selection->setText(QStringLiteral("Sélection : ") + QString::number(n));
    const QSignalBlocker b(m_tout);
    // For example, 3 of 5 rows ticked gives partial, 5 of 5 gives checked, and 0 gives unchecked;
    // an empty list also counts as 0 and gives unchecked.
    m_tout->setCheckState(n == 0 ? Qt::Unchecked : n == m_liste->count() ? Qt::Checked : Qt::PartiallyChecked);
}

void TFormParamImprimeCandidatExamen::CheckBoxToutSelectionnerClick()
{
    // From "all" the box clears every line; from "none" or "some" it ticks them all.
    bool tous = m_liste->count() > 0;
    for (int i = 0; i < m_liste->count(); ++i)
        tous = tous && m_liste->item(i)->checkState() == Qt::Checked;
    {
        const QSignalBlocker b(m_liste);
        // Blocking itemChanged avoids one majSelection call per row; the single call follows.
        for (int i = 0; i < m_liste->count(); ++i)
            m_liste->item(i)->setCheckState(tous ? Qt::Unchecked : Qt::Checked);
    }
    majSelection();
}

void TFormParamImprimeCandidatExamen::imprimer(const bordereau::TOptions &options)
{
    TListeCandidats coches;
    // The loop is bounded by both sizes, and each ticked row adds copie() of the candidate at the
    // same index.
    for (int i = 0; i < m_liste->count() && i < int(m_candidats.size()); ++i)
        if (m_liste->item(i)->checkState() == Qt::Checked)
            coches.push_back(m_candidats.at(size_t(i))->copie());
    if (coches.empty()) {
        playFailureSound();
        prompts().warning(QStringLiteral("Aucun candidat sélectionné.\r\nBV Sélectionner les candidats"));
        return;
    }
    // The format combo alone chooses the slip layout here, whatever exam is selected.
    sortie(m_format->currentIndex() == 1 ? bordereau::Modele::BEPC : bordereau::Modele::BacProbatoire, coches, options);
}
