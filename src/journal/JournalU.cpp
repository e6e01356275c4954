/*
 * Implements the journal browser dialog: filter widgets, a grid of journal entries, a read-only
 * box for the selected entry's libelle, and print and close buttons. Every filter change goes
 * through one refresh lambda. That lambda rebuilds a TJournalFilter from the widgets, turns it
 * into SQL with buildJournalQuery and refills the grid. Initialiser sets the defaults while
 * refreshing is suppressed, then refreshes once. Clicking a column header sets the sort column and
 * flips the direction. Printing sends the same filter through buildJournalReport to a preview.
 */
#include "journal/JournalU.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Formats.h"
#include "core/Session.h"
#include "journal/JournalReport.h"
#include "reports/ReportOutput.h"
#include "security/SecurityUi.h"
#include "security/UnitUtilisateur.h"
#include "ui/ComboLoader.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Grid columns: caption and the query column shown.
const QStringList Captions{QStringLiteral("Utilisateur"), QStringLiteral("Date"),    QStringLiteral("Heure"),
                           QStringLiteral("Machine"),     QStringLiteral("Domaine"), QStringLiteral("Opération")};
// The positions of the SELECT's columns, numero through libelle. Every q.value read depends on
// this order matching the statement built by buildJournalQuery.
enum Col { CNumero, CPoste, CUtilisateur, CDate, CHeure, CDateHeure, COperation, CDomaine, CLibelle };
// Maps each grid column to a query column. For example, grid column 3, "Machine", shows CPoste,
// query column 1.
const int Shown[] = {CUtilisateur, CDate, CHeure, CPoste, CDomaine, COperation};
} // namespace

TJournal::TJournal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Journal"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Journal des opérations sur la base de données."));

    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("ComboBoxUtilisateur"));
    m_operation = new QComboBox(this);
    m_operation->setObjectName(QStringLiteral("ComboBoxOperation"));
    m_domaine = new QComboBox(this);
    m_domaine->setObjectName(QStringLiteral("ComboBoxDomaine"));
    m_texte = new QLineEdit(this);
    m_texte->setObjectName(QStringLiteral("EditRecherche"));
    m_debut = new QDateEdit(this);
    m_debut->setObjectName(QStringLiteral("DateEditDebut"));
    m_fin = new QDateEdit(this);
    m_fin->setObjectName(QStringLiteral("DateEditFin"));
    for (QDateEdit *d : {m_debut, m_fin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(fmt::ShortDate);
    }
    m_heure = new QCheckBox(QStringLiteral("Filtrer par heure"), this);
    m_heure->setObjectName(QStringLiteral("CheckBoxHeure"));
    m_hdebut = new QTimeEdit(this);
    m_hdebut->setObjectName(QStringLiteral("TimeEditDebut"));
    m_hfin = new QTimeEdit(this);
    m_hfin->setObjectName(QStringLiteral("TimeEditFin"));
    for (QTimeEdit *t : {m_hdebut, m_hfin})
        t->setDisplayFormat(fmt::ShortTime);

    // The column count and headings come from Captions, and RafraichirTab indexes Shown by the
    // same count.
    m_grid = new QTableWidget(0, Captions.size(), this);
    m_grid->setObjectName(QStringLiteral("DBGridJournal"));
    m_grid->setHorizontalHeaderLabels(Captions);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_libelle = new QPlainTextEdit(this);
    m_libelle->setObjectName(QStringLiteral("MemoLibelle"));
    m_libelle->setReadOnly(true);
    m_libelle->setMaximumHeight(110);

    auto *imprimer = new QPushButton(QStringLiteral("&Imprimer"), this);
    imprimer->setObjectName(QStringLiteral("BitBtnImprimer"));
    auto *fermer = new QPushButton(QStringLiteral("&Fermer"), this);
    fermer->setObjectName(QStringLiteral("BitBtnFermer"));
    for (QPushButton *b : {imprimer, fermer})
        b->setAutoDefault(false);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Utilisateur :"), this), 0, 0);
    filters->addWidget(m_user, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Opération :"), this), 0, 2);
    filters->addWidget(m_operation, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Domaine :"), this), 0, 4);
    filters->addWidget(m_domaine, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("Du :"), this), 1, 0);
    filters->addWidget(m_debut, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Au :"), this), 1, 2);
    filters->addWidget(m_fin, 1, 3);
    filters->addWidget(m_heure, 2, 0);
    filters->addWidget(m_hdebut, 2, 1);
    filters->addWidget(new QLabel(QStringLiteral("à"), this), 2, 2);
    filters->addWidget(m_hfin, 2, 3);
    filters->addWidget(new QLabel(QStringLiteral("Rechercher :"), this), 3, 0);
    filters->addWidget(m_texte, 3, 1, 1, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(imprimer);
    buttons->addWidget(fermer);
    auto *v = new QVBoxLayout(this);
    v->addLayout(filters);
    v->addWidget(m_grid, 1);
    v->addWidget(m_libelle);
    v->addLayout(buttons);
    resize(900, 600);

    // Each setter in Initialiser fires a change signal. Without this guard, every one of them
    // would run the query; with it, a single refresh runs at the end.
    auto refresh = [this] {
        if (!m_initialising)
            RafraichirTab();
    };
    connect(m_user, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_operation, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_domaine, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_debut, &QDateEdit::dateChanged, this, refresh);
    connect(m_fin, &QDateEdit::dateChanged, this, refresh);
    connect(m_hdebut, &QTimeEdit::timeChanged, this, refresh);
    connect(m_hfin, &QTimeEdit::timeChanged, this, refresh);
    connect(m_heure, &QCheckBox::toggled, this, refresh);
    // The QSignalBlocker stops setText from running this handler again. The cursor is put back
    // because setText moves it to the end of the text.
    connect(m_texte, &QLineEdit::textChanged, this, [this, refresh](const QString &t) {
        // What is typed shows in capitals; the search ignores case anyway.
        const QString upper = t.toUpper();
        if (upper != t) {
            const int pos = m_texte->cursorPosition();
            const QSignalBlocker b(m_texte);
            m_texte->setText(upper);
            m_texte->setCursorPosition(pos);
        }
        refresh();
    });
    // A header click gives its section index, which headerClicked looks up in sortableColumns.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TJournal::headerClicked);
    // Keeps the libelle box in step with the selected row.
    connect(m_grid, &QTableWidget::currentCellChanged, this, &TJournal::rowChanged);
    connect(imprimer, &QPushButton::clicked, this, &TJournal::BitBtnImprimerClick);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
}

void TJournal::LoadDomaineAndOperation()
{
    m_operation->clear();
    m_operation->addItems(journal::operationChoices());
    m_operation->setCurrentIndex(0);
    m_domaine->clear();
    m_domaine->addItems(journal::domaineChoices());
    m_domaine->setCurrentIndex(0);
}

void TJournal::Initialiser()
{
    m_initialising = true;
    // numero is not a column buildJournalQuery accepts, so the first listing uses its default
    // order, newest first. The first header click then sorts ascending, because the stored
    // direction flips from DESC.
    m_sortColumn = QStringLiteral("numero");
    m_sortDirection = QStringLiteral("DESC");
    m_annee = session().Annee;
    choosers::LoadComboboxUtilisateur(m_user, m_annee, 1, true);
    m_user->setCurrentIndex(0);
    m_texte->clear();
    m_heure->setChecked(false);
    const QDate today = QDate::currentDate();
    // The default period runs from 1 January of the current year to today; the default hour window
    // covers the whole day.
    m_debut->setDate(QDate(today.year(), 1, 1));
    m_fin->setDate(today);
    m_hdebut->setTime(QTime(0, 0));
    m_hfin->setTime(QTime(23, 59));
    // Runs while m_initialising is still true, so clearing and refilling the combo boxes triggers
    // no refresh.
    LoadDomaineAndOperation();
    m_initialising = false;
    RafraichirTab();
}

int TJournal::Afficher()
{
    Initialiser();
    return exec();
}

TJournalFilter TJournal::currentFilter() const
{
    TJournalFilter f;
    const TCUtilisateur *u = combo::current<TCUtilisateur>(m_user);
    // No current user, or the users::AllLogin entry, leaves login empty, which means every user.
    if (u && u->GetLogin() != users::AllLogin)
        f.login = u->GetLogin();
    // Index 0 is the "all" placeholder of each choice list, so only later entries act as a filter.
    if (m_operation->currentIndex() > 0)
        f.operation = m_operation->currentText();
    if (m_domaine->currentIndex() > 0)
        f.domaine = m_domaine->currentText();
    f.debut = m_debut->date();
    f.fin = m_fin->date();
    f.filtreHeure = m_heure->isChecked();
    f.hdebut = m_hdebut->time();
    f.hfin = m_hfin->time();
    f.texte = m_texte->text();
    f.sortColumn = m_sortColumn;
    f.sortDirection = m_sortDirection;
    return f;
}

void TJournal::RafraichirTab()
{
    const TJournalQuery jq = buildJournalQuery(currentFilter());
    // Blocking the grid's signals keeps currentCellChanged from firing for each inserted row. That
    // is why rowChanged is called explicitly at the end.
    const QSignalBlocker b(m_grid);
    m_grid->setRowCount(0);
    try {
        // If execYear throws, no row has been added yet, so the grid stays empty after the error
        // message.
        QSqlQuery q = dataModule().execYear(jq.sql, jq.binds);
        while (q.next()) {
            const int r = m_grid->rowCount();
            m_grid->insertRow(r);
            for (int c = 0; c < Captions.size(); ++c) {
                // Date and time get the short display formats; every other column is shown as
                // plain text.
                const QVariant v = q.value(Shown[c]);
                QString text;
                if (Shown[c] == CDate)
                    text = fmt::shortDate(v.toDate());
                else if (Shown[c] == CHeure)
                    text = v.toTime().toString(fmt::ShortTime);
                else
                    text = v.toString();
                auto *item = new QTableWidgetItem(text);
                // numero and libelle are not shown columns, so they ride on column 0's item under
                // user roles; rowChanged reads libelle from UserRole + 1.
                if (c == 0) {
                    item->setData(Qt::UserRole, q.value(CNumero));
                    item->setData(Qt::UserRole + 1, q.value(CLibelle));
                }
                m_grid->setItem(r, c, item);
            }
        }
    } catch (const TAppException &e) {
        prompts().error(e.message());
    }
    // Under the blocked signals, this selection does not reach rowChanged, hence the direct call
    // after it.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, 0);
    rowChanged();
}

void TJournal::rowChanged()
{
    const int r = m_grid->currentRow();
    // With no current row, as after an empty result, the libelle box is cleared.
    if (r < 0 || !m_grid->item(r, 0)) {
        m_libelle->clear();
        return;
    }
    m_libelle->setPlainText(m_grid->item(r, 0)->data(Qt::UserRole + 1).toString());
}

void TJournal::headerClicked(int section)
{
    const QStringList columns = journal::sortableColumns();
    // A section beyond the list's range changes nothing and triggers no query.
    if (section < 0 || section >= columns.size())
        return;
    m_sortColumn = columns.at(section);
    // The direction flips on every click, whichever column is clicked. For example, Date sorts
    // ascending, and a following click on Heure sorts descending.
    m_sortDirection = m_sortDirection == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    RafraichirTab();
}

void previewJournalReport(const QString &sql, const QVariantMap &binds, const TJournalReportOptions &options)
{
    previewReport(buildJournalReport(sql, binds, options), QStringLiteral("Journal des opérations"));
}

void TJournal::BitBtnImprimerClick()
{
    // The printed journal uses the same filter and sort as the grid currently shows.
    const TJournalFilter f = currentFilter();
    const TJournalQuery jq = buildJournalQuery(f);
    TJournalReportOptions options;
    options.annee = m_annee;
    options.login = f.login;
    // The user name is set only when one user is filtered, which matches the titled form in
    // buildJournalReport.
    if (const TCUtilisateur *u = combo::current<TCUtilisateur>(m_user); u && !f.login.isEmpty())
        options.userName = u->GetNom();
    options.debut = f.debut;
    options.fin = f.fin;
    // A failing report query arrives here as TAppException and is shown instead of a preview.
    try {
        previewJournalReport(jq.sql, jq.binds, options);
    } catch (const TAppException &e) {
        prompts().error(e.message());
    }
}
