/*
 * A period-selection dialog that drives two payment reports: the journal of payments per fee
 * (previewed, or exported to an Excel file) and the listing of payments per bank. The journalui
 * helpers build checkable lists whose items carry a code and a label in item data roles, read back
 * the checked ones and set the default period. The constructor picks the widgets shown from the
 * mode. Choosing a criterion (class, level, section) reloads the scope list, and each change to
 * the checked scope reloads the fee list. Validate checks the period and the selections, gathers
 * the widgets into journalvers options, then builds the report document for preview or writes the
 * export file and shows its path.
 */
#include "payments/UnitSelectDate.h"

#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "payments/PaymentsUi.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"
#include "school/SchoolUi.h"
#include "school/UniteCBanque.h"
#include "security/SecurityUi.h"
#include "security/UnitUtilisateur.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace journalui {

namespace {
// Item data roles: the code (a scope code, or a fee id as text) is read back by codesCoches and
// idsCoches; the label alone is read by etiquettesCochees to build report titles.
constexpr int RoleCode = Qt::UserRole;
constexpr int RoleEtiquette = Qt::UserRole + 1;
} // namespace

// The list itself is plain; ajouter makes each item checkable.
QListWidget *listeACocher(QWidget *parent, const QString &nom)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(nom);
    return l;
}

// The item is inserted as soon as it is built with the list as parent, so the setData and
// setCheckState calls that follow emit itemChanged; chargerPortee blocks the list's signals while
// filling for that reason.
void ajouter(QListWidget *liste, const QString &texte, const QString &code, const QString &etiquette, bool coche)
{
    auto *item = new QListWidgetItem(texte, liste);
    item->setData(RoleCode, code);
    item->setData(RoleEtiquette, etiquette);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(coche ? Qt::Checked : Qt::Unchecked);
}

// Codes come in list order; an empty result means nothing is checked, which chargerFrais and
// choixValides treat as "no scope chosen".
QStringList codesCoches(const QListWidget *liste)
{
    QStringList out;
    for (int i = 0; i < liste->count(); ++i)
        if (liste->item(i)->checkState() == Qt::Checked)
            out << liste->item(i)->data(RoleCode).toString();
    return out;
}

QStringList etiquettesCochees(const QListWidget *liste)
{
    QStringList out;
    for (int i = 0; i < liste->count(); ++i)
        if (liste->item(i)->checkState() == Qt::Checked)
            out << liste->item(i)->data(RoleEtiquette).toString();
    return out;
}

// toInt gives 0 for a code that is not a number; fee items store QString::number(id), so their ids
// read back unchanged.
QList<int> idsCoches(const QListWidget *liste)
{
    QList<int> out;
    for (const QString &c : codesCoches(liste))
        out << c.toInt();
    return out;
}

// Also true for an empty list, since no unchecked item is found; libellePortee and libelleFrais
// use it to tell "everything" from a partial choice.
bool toutCoche(const QListWidget *liste)
{
    for (int i = 0; i < liste->count(); ++i)
        if (liste->item(i)->checkState() != Qt::Checked)
            return false;
    return true;
}

// Each setCheckState emits itemChanged unless the caller blocks the list's signals.
void toutCocher(QListWidget *liste, bool coche)
{
    for (int i = 0; i < liste->count(); ++i)
        liste->item(i)->setCheckState(coche ? Qt::Checked : Qt::Unchecked);
}

// Clearing first drops the previous check states: every new item takes the state passed in. The
// text is "label -- amount", while the code holds the fee id and the label is kept apart for
// titles.
void remplirFrais(QListWidget *liste, const QList<bilan::TFraisChoix> &frais, bool coche)
{
    liste->clear();
    for (const bilan::TFraisChoix &f : frais)
        ajouter(liste, f.libelle + QStringLiteral(" -- ") + money::format(f.montant), QString::number(f.id), f.libelle,
                coche);
}

// Equal dates are accepted, giving a one-day period; an invalid date or a start after the end
// shows the error and returns false.
bool periodeValide(const QDate &debut, const QDate &fin)
{
    if (debut.isValid() && fin.isValid() && debut <= fin)
        return true;
    prompts().error(QStringLiteral("La date de début de la période doit précéder sa date de fin."));
    return false;
}

// Default period is Monday of the current week to today, by the server's date. Qt numbers days 1
// (Monday) to 7 (Sunday): on a Thursday, addDays(1 - 4) goes back 3 days to Monday; on a Monday,
// addDays(0) leaves today, a one-day period.
void periodeParDefaut(QDateEdit *du, QDateEdit *au)
{
    screenui::attempt([&] {
        const QDate today = getServerDateTime().date();
        du->setDate(today.addDays(1 - today.dayOfWeek()));
        au->setDate(today);
    });
}

// The click fills both editors with the period returned by journalvers::periodeAnneeScolaire; the
// editors are captured as pointers.
QPushButton *boutonAnneeScolaire(QWidget *parent, QDateEdit *du, QDateEdit *au)
{
    QPushButton *b =
        screenui::makeButton(parent, QStringLiteral("Année scolaire"), QStringLiteral("BitBtnAnneeScolaire"));
    b->setToolTip(QStringLiteral("Toute l'année scolaire, du premier au dernier mouvement enregistré"));
    QObject::connect(b, &QPushButton::clicked, parent, [du, au] {
        screenui::attempt([&] {
            const auto [debut, fin] = journalvers::periodeAnneeScolaire();
            du->setDate(debut);
            au->setDate(fin);
        });
    });
    return b;
}

// The path shown is the one returned by the export.
void exportTermine(const QString &chemin)
{
    prompts().information(QStringLiteral("Vos données ont été exportées vers le fichier Excel ayant pour nom \r\n") + chemin);
}

} // namespace journalui

// Widgets are built and laid out first, then hidden by mode, then filled; the signal connections
// are made only after the first fill, so that fill does not run the handlers.
TSelectDate::TSelectDate(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("TSelectDate"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionner une période"));

    DateEditDu = screenui::makeDateEdit(this, QStringLiteral("DateEditDu"));
    DateEditAu = screenui::makeDateEdit(this, QStringLiteral("DateEditAu"));
    BitBtnAnneeScolaire = journalui::boutonAnneeScolaire(this, DateEditDu, DateEditAu);
    ComboBoxAnnules = new QComboBox(this);
    ComboBoxAnnules->setObjectName(QStringLiteral("ComboBoxAnnules"));
    ComboBoxAnnules->addItems({QStringLiteral("Oui"), QStringLiteral("Non")});
    // "Non" is the default; options() reads index 0 ("Oui") as "include cancelled payments".
    ComboBoxAnnules->setCurrentIndex(1);
    ComboBoxClassePar = new QComboBox(this);
    ComboBoxClassePar->setObjectName(QStringLiteral("ComboBoxClassePar"));
    // The order of these items matters: options() maps index 1 to ordering by receipt number and
    // any other index to alphabetical order.
    ComboBoxClassePar->addItems({QStringLiteral("Alphabétique sur les noms"), QStringLiteral("Numéro de reçu croissant")});
    ComboBoxUtilisateur = new QComboBox(this);
    ComboBoxUtilisateur->setObjectName(QStringLiteral("ComboBoxUtilisateur"));
    LabelBanque = new QLabel(QStringLiteral("Banque"), this);
    LabelBanque->setObjectName(QStringLiteral("LabelBanque"));
    ComboBoxBanque = new QComboBox(this);
    ComboBoxBanque->setObjectName(QStringLiteral("ComboBoxBanque"));

    GroupBoxCritere = new QGroupBox(QStringLiteral("Critère d'impression"), this);
    GroupBoxCritere->setObjectName(QStringLiteral("GroupBoxCritere"));
    RadioButtonParClasse = new QRadioButton(QStringLiteral("Par Classe"), GroupBoxCritere);
    RadioButtonParClasse->setObjectName(QStringLiteral("RadioButtonParClasse"));
    RadioButtonParNiveau = new QRadioButton(QStringLiteral("Par Niveau"), GroupBoxCritere);
    RadioButtonParNiveau->setObjectName(QStringLiteral("RadioButtonParNiveau"));
    RadioButtonParSection = new QRadioButton(QStringLiteral("Par Section"), GroupBoxCritere);
    RadioButtonParSection->setObjectName(QStringLiteral("RadioButtonParSection"));
    // Checked before the toggled connections exist, so no reload happens here; chargerPortee below
    // fills the list for this criterion.
    RadioButtonParClasse->setChecked(true);
    auto *radios = new QHBoxLayout(GroupBoxCritere);
    radios->addWidget(RadioButtonParClasse);
    radios->addWidget(RadioButtonParNiveau);
    radios->addWidget(RadioButtonParSection);

    CheckBoxIgnorerExclus = new QCheckBox(QStringLiteral("Ignorer élèves suspendus/exclus"), this);
    CheckBoxIgnorerExclus->setObjectName(QStringLiteral("CheckBoxIgnorerExclus"));
    CheckListBoxPortee = journalui::listeACocher(this, QStringLiteral("CheckListBoxPortee"));
    CheckBoxToutSelectionnerPortee = new QCheckBox(QStringLiteral("Tout Sélectionner"), this);
    CheckBoxToutSelectionnerPortee->setObjectName(QStringLiteral("CheckBoxToutSelectionnerPortee"));
    // Both "Tout Sélectionner" boxes start checked, so the first scope and fee lists come fully
    // checked.
    CheckBoxToutSelectionnerPortee->setChecked(true);

    GroupBoxFrais = new QGroupBox(QStringLiteral("Sélectionner les Frais Concernés"), this);
    GroupBoxFrais->setObjectName(QStringLiteral("GroupBoxFrais"));
    CheckListBoxFrais = journalui::listeACocher(GroupBoxFrais, QStringLiteral("CheckListBoxFrais"));
    CheckBoxToutSelectionnerFrais = new QCheckBox(QStringLiteral("Tout Sélectionner"), GroupBoxFrais);
    CheckBoxToutSelectionnerFrais->setObjectName(QStringLiteral("CheckBoxToutSelectionnerFrais"));
    CheckBoxToutSelectionnerFrais->setChecked(true);
    LabelAucunElement = new QLabel(QStringLiteral("Aucun élements sélectionné"), GroupBoxFrais);
    LabelAucunElement->setObjectName(QStringLiteral("LabelAucunElement"));
    auto *fraisLay = new QVBoxLayout(GroupBoxFrais);
    fraisLay->addWidget(CheckListBoxFrais);
    fraisLay->addWidget(LabelAucunElement);
    fraisLay->addWidget(CheckBoxToutSelectionnerFrais);

    EditTitre = screenui::makeEdit(this, QStringLiteral("EditTitre"));
    CheckBoxExporter = new QCheckBox(QStringLiteral("Exporter vers Excel (Surfixe nom du fichier)"), this);
    CheckBoxExporter->setObjectName(QStringLiteral("CheckBoxExporter"));
    EditSuffixe = screenui::makeEdit(this, QStringLiteral("EditSuffixe"), 60);
    EditSuffixe->setPlaceholderText(QStringLiteral("Indiquer un suffixe à ajouter au nom du fichier JOURNAL_VERSEMENTS"));
    EditSuffixe->setToolTip(EditSuffixe->placeholderText());
    // Stays disabled until the export box is checked (connected below).
    EditSuffixe->setEnabled(false);
    BitBtnValider = screenui::makeButton(this, QStringLiteral("&Valider"), QStringLiteral("BitBtnValider"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Du :"), DateEditDu);
    form->addRow(QStringLiteral("Au :"), DateEditAu);
    form->addRow(QString(), BitBtnAnneeScolaire);
    form->addRow(QStringLiteral("Versements Annulés ?"), ComboBoxAnnules);
    form->addRow(QStringLiteral("Classé par"), ComboBoxClassePar);
    form->addRow(QStringLiteral("Utilisateur :"), ComboBoxUtilisateur);
    form->addRow(LabelBanque, ComboBoxBanque);
    auto *gauche = new QVBoxLayout;
    gauche->addLayout(form);
    gauche->addWidget(GroupBoxCritere);
    gauche->addWidget(CheckBoxIgnorerExclus);
    gauche->addWidget(CheckListBoxPortee);
    gauche->addWidget(CheckBoxToutSelectionnerPortee);
    auto *droite = new QVBoxLayout;
    droite->addWidget(GroupBoxFrais);
    droite->addWidget(new QLabel(QStringLiteral("Titre du document :"), this));
    droite->addWidget(EditTitre);
    droite->addWidget(CheckBoxExporter);
    droite->addWidget(EditSuffixe);
    auto *colonnes = new QHBoxLayout;
    colonnes->addLayout(gauche);
    colonnes->addLayout(droite);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnValider);
    boutons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(colonnes);
    lay->addLayout(boutons);

    // The bank listing shows the bank chooser and hides the fee group and the export controls; in
    // that mode chargerFrais also returns before filling the fee list.
    const bool banque = mode == Mode::ListingParBanque;
    LabelBanque->setVisible(banque);
    ComboBoxBanque->setVisible(banque);
    GroupBoxFrais->setVisible(!banque);
    CheckBoxExporter->setVisible(!banque);
    EditSuffixe->setVisible(!banque);

    journalui::periodeParDefaut(DateEditDu, DateEditAu);
    screenui::attempt([&] {
        choosers::LoadComboboxUtilisateur(ComboBoxUtilisateur, session().Annee, 0, true);
        if (banque)
            choosers::LoadComboboxBanque(ComboBoxBanque, session().Annee, false, TCBanque::Etat::Tous);
    });
    chargerPortee();

    // Switching radios emits toggled(false) on the one left and toggled(true) on the one chosen;
    // testing on reloads only once per change.
    for (QRadioButton *r : {RadioButtonParClasse, RadioButtonParNiveau, RadioButtonParSection})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                chargerPortee();
        });
    // Any scope item change (the user ticking a box) rebuilds the fee list, whose checks then
    // follow the fee "Tout Sélectionner" box again.
    connect(CheckListBoxPortee, &QListWidget::itemChanged, this, [this] { chargerFrais(); });
    // Signals are blocked while every item is set, otherwise each item would run chargerFrais; it
    // then runs once.
    connect(CheckBoxToutSelectionnerPortee, &QCheckBox::toggled, this, [this](bool on) {
        const QSignalBlocker b(CheckListBoxPortee);
        journalui::toutCocher(CheckListBoxPortee, on);
        chargerFrais();
    });
    // Only the checks change here: the fee list has no itemChanged handler.
    connect(CheckBoxToutSelectionnerFrais, &QCheckBox::toggled, this,
            [this](bool on) { journalui::toutCocher(CheckListBoxFrais, on); });
    connect(CheckBoxExporter, &QCheckBox::toggled, EditSuffixe, &QWidget::setEnabled);
    connect(BitBtnValider, &QPushButton::clicked, this, [this] { BitBtnValiderClick(); });
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(860, 600);
}

void TSelectDate::open(QWidget *parent, Mode mode)
{
    auto *f = new TSelectDate(mode, parent);
    // The dialog deletes itself when closed, so the caller keeps no pointer to it.
    f->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(f);
}

// Falls back to ParClasse when neither other radio is checked.
journalvers::Critere TSelectDate::critere() const
{
    if (RadioButtonParNiveau->isChecked())
        return journalvers::Critere::ParNiveau;
    if (RadioButtonParSection->isChecked())
        return journalvers::Critere::ParSection;
    return journalvers::Critere::ParClasse;
}

// Rebuilt with the scope list's signals blocked so filling does not call chargerFrais per item;
// the blocker's scope ends before the single chargerFrais call. Each item is checked or not
// according to the scope "Tout Sélectionner" box.
void TSelectDate::chargerPortee()
{
    {
        const QSignalBlocker b(CheckListBoxPortee);
        CheckListBoxPortee->clear();
        screenui::attempt([&] {
            for (const journalvers::TElementPortee &e : journalvers::elementsPortee(critere()))
                journalui::ajouter(CheckListBoxPortee, e.libelle, e.code, e.etiquette,
                                   CheckBoxToutSelectionnerPortee->isChecked());
        });
    }
    chargerFrais();
}

// The fee list is cleared even in bank mode or with no scope checked, so it never shows fees of a
// scope no longer chosen; the "no element" label shows only when no scope item is checked.
void TSelectDate::chargerFrais()
{
    CheckListBoxFrais->clear();
    const QStringList codes = journalui::codesCoches(CheckListBoxPortee);
    LabelAucunElement->setVisible(codes.isEmpty());
    if (codes.isEmpty() || m_mode == Mode::ListingParBanque)
        return;
    screenui::attempt([&] {
        journalui::remplirFrais(CheckListBoxFrais, journalvers::fraisDeLaPortee(critere(), codes),
                                CheckBoxToutSelectionnerFrais->isChecked());
    });
}

// Reads the widgets as they are when called. login is set only when the user combo has a current
// user, idBanque only in bank mode and idsFrais only otherwise; each field not set keeps its
// default.
journalvers::TJournalOptions TSelectDate::options() const
{
    journalvers::TJournalOptions o;
    o.debut = DateEditDu->date();
    o.fin = DateEditAu->date();
    o.annules = ComboBoxAnnules->currentIndex() == 0;
    o.ordre = ComboBoxClassePar->currentIndex() == 1 ? journalvers::Ordre::NumeroRecu : journalvers::Ordre::Alphabetique;
    if (const TCUtilisateur *u = combo::current<TCUtilisateur>(ComboBoxUtilisateur))
        o.login = u->GetLogin();
    o.critere = critere();
    o.codes = journalui::codesCoches(CheckListBoxPortee);
    o.ignorerExclus = CheckBoxIgnorerExclus->isChecked();
    if (m_mode == Mode::ListingParBanque) {
        if (const TCBanque *b = combo::current<TCBanque>(ComboBoxBanque))
            o.idBanque = b->GetID();
    } else {
        o.idsFrais = journalui::idsCoches(CheckListBoxFrais);
    }
    return o;
}

// pourExport is passed through so the export title can be built differently from the preview
// title.
QString TSelectDate::libellePortee(const QString &langue, bool pourExport) const
{
    return journalvers::libellePortee(langue, critere(), journalui::etiquettesCochees(CheckListBoxPortee),
                                      journalui::toutCoche(CheckListBoxPortee), pourExport);
}

QString TSelectDate::libelleFrais() const
{
    return journalvers::libelleFrais(journalui::etiquettesCochees(CheckListBoxFrais),
                                     journalui::toutCoche(CheckListBoxFrais));
}

// A typed title, trimmed, replaces the built one; a blank or spaces-only field keeps construit.
QString TSelectDate::titreOu(const QString &construit) const
{
    const QString tape = EditTitre->text().trimmed();
    return tape.isEmpty() ? construit : tape;
}

// Checks run in order (period, scope, then fees) and stop at the first failure with one message.
// The fee check applies only to the per-fee journal and is skipped when fraisFacultatifs is true;
// the Validate click passes false.
bool TSelectDate::choixValides(bool fraisFacultatifs)
{
    if (!journalui::periodeValide(DateEditDu->date(), DateEditAu->date()))
        return false;
    if (journalui::codesCoches(CheckListBoxPortee).isEmpty()) {
        prompts().error(m_mode == Mode::JournalParFrais && CheckBoxExporter->isChecked()
                            ? QStringLiteral("Aucun élement sélectionné")
                            : QStringLiteral("Aucun élement (Classe/Niveau/Section) sélectionné"));
        return false;
    }
    if (!fraisFacultatifs && m_mode == Mode::JournalParFrais && journalui::idsCoches(CheckListBoxFrais).isEmpty()) {
        prompts().error(QStringLiteral("Aucun frais sélectionné."));
        return false;
    }
    return true;
}

void TSelectDate::BitBtnValiderClick()
{
    // Nothing is read or queried unless the period and selections pass.
    if (!choixValides(false))
        return;
    if (m_mode == Mode::ListingParBanque)
        listingParBanque();
    else
        journalParFrais();
}

// Options are read once, before any query. Export skips the empty-data check and the preview: the
// title is built with pourExport set and the suffix is passed as typed. Otherwise the rows are
// fetched first, so an empty period only warns and builds no title or document; the document's
// last column is the user.
void TSelectDate::journalParFrais()
{
    const journalvers::TJournalOptions o = options();
    screenui::attempt([&] {
        const QString langue = bilan::langueEtablissement();
        const QString mot = journalvers::motAnnule(langue, o.annules);
        if (CheckBoxExporter->isChecked()) {
            const QString titre = titreOu(journalvers::titreJournalVersements(langue, libellePortee(langue, true),
                                                                              libelleFrais(), o.fin, o.debut, mot));
            journalui::exportTermine(journalvers::exporterJournal(o, EditSuffixe->text(), titre));
            return;
        }
        const TReportData rows = journalvers::donneesJournalParFrais(o);
        if (rows.rowCount() == 0) {
            prompts().warning(QStringLiteral("Aucun versement effectué pour ce(s) frais pendant cette période."));
            return;
        }
        const QString titre = titreOu(
            journalvers::titreJournalVersements(langue, libellePortee(langue), libelleFrais(), o.fin, o.debut, mot));
        previewReport(journalvers::documentJournal(rows, titre, journalvers::DerniereColonne::Utilisateur, langue),
                      titre);
    });
}

// A bank id of 0 or less (no current bank in the combo) is refused before any query. The title
// takes the name of the bank current at print time, or an empty name when there is none, and the
// document's last column is the bank reference.
void TSelectDate::listingParBanque()
{
    const journalvers::TJournalOptions o = options();
    if (o.idBanque <= 0) {
        prompts().error(QStringLiteral("Aucune banque sélectionnée."));
        return;
    }
    screenui::attempt([&] {
        const QString langue = bilan::langueEtablissement();
        const TReportData rows = journalvers::donneesListingBanque(o);
        if (rows.rowCount() == 0) {
            prompts().warning(QStringLiteral("Aucun versement effectué pendant cette période."));
            return;
        }
        const TCBanque *b = combo::current<TCBanque>(ComboBoxBanque);
        const QString titre = titreOu(journalvers::titreListingBanque(langue, libellePortee(langue),
                                                                      journalvers::motAnnule(langue, o.annules), o.fin,
                                                                      o.debut, b ? b->GetNom() : QString()));
        previewReport(journalvers::documentJournal(rows, titre, journalvers::DerniereColonne::RefBanque, langue), titre);
    });
}
