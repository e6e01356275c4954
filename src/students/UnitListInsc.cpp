/*
 * Lists students for a picker and runs a per-mode action on the chosen one. `reload` copies the
 * search text, criterion, class and in-good-standing flag into `m_filtre`, runs
 * `listinsc::charger` and refills the grid, counting each query in `m_loads`. Typing in the search
 * field only restarts a single-shot timer, so the query runs once the user pauses; every other
 * control reloads at once. A double click or Enter uses the action given by `setAction` when there
 * is one, and otherwise the opener registered for the dialog's mode in a map shared by every
 * instance.
 */
#include "students/UnitListInsc.h"

#include "core/Session.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Function-local static, so the map is created on first use and shared by every picker; it keys
// one opener per mode.
QMap<int, TListInsc::TOpener> &openers()
{
    static QMap<int, TListInsc::TOpener> map;
    return map;
}

// Enter on the grid acts as a double click.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    // Returning true consumes Return and Enter so the grid never handles them itself; every other
    // event passes through to the grid.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

// An empty function removes the mode's entry; a non-empty one replaces any opener already stored
// for that mode, since `QMap::insert` overwrites.
void TListInsc::setOpener(int mode, TOpener opener)
{
    if (opener)
        openers().insert(mode, std::move(opener));
    else
        openers().remove(mode);
}

bool TListInsc::hasOpener(int mode) { return openers().contains(mode); }

TListInsc::TListInsc(int mode, const QString &caption, QWidget *parent) : QDialog(parent)
{
    using namespace listinsc;
    setObjectName(QStringLiteral("TListInsc"));
    setWindowTitle(caption);
    m_filtre.mode = mode;
    m_filtre.tri = Tri::Nom;
    m_filtre.croissant = true;

    m_critere = new QComboBox(this);
    m_critere->setObjectName(QStringLiteral("ComboBoxCritere"));
    m_critere->addItems({QStringLiteral("Nom(s)"), QStringLiteral("Matricule")});
    m_recherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 40);
    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("ComboBoxClasse"));
    m_enRegle = new QCheckBox(QStringLiteral("Uniquement les élèves en règle"), this);
    m_enRegle->setObjectName(QStringLiteral("CheckBoxEnRegle"));
    // Hidden outside certificate mode, where the user cannot toggle it, but `reload` still reads
    // its state.
    m_enRegle->setVisible(mode == ModeCertificat);
    m_grid = screenui::makeGridView(this, QStringLiteral("DBGridEleves"),
                                    {QStringLiteral("Matricule"), QStringLiteral("Matricule national"),
                                     QStringLiteral("Nom(s)"), QStringLiteral("Prénom(s)"), QStringLiteral("Lieu de naissance"),
                                     QStringLiteral("Né(e) le"), QStringLiteral("Montant versé"), QStringLiteral("Classe"),
                                     QStringLiteral("Niveau"), QStringLiteral("Code classe")});
    // Parented to the grid, so the filter is destroyed with it.
    m_grid->installEventFilter(new EnterFilter(m_grid, [this] { DBGridDblClick(); }));
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Critère de recherche"), this));
    filters->addWidget(m_critere);
    filters->addWidget(m_recherche, 1);
    filters->addWidget(new QLabel(QStringLiteral("Classe"), this));
    filters->addWidget(m_classe);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_enRegle);
    layout->addWidget(m_grid);
    resize(900, 550);

    // Index 0 is selected whenever the chooser has items, and `reload` treats index 0 (or -1) as
    // no class filter.
    screenui::attempt([this] {
        const QSignalBlocker block(m_classe);
        choosers::LoadComboboxClasse(m_classe, session().Annee, QString(), true);
        m_classe->setCurrentIndex(m_classe->count() > 0 ? 0 : -1);
    });

    // Typing only restarts the timer: one query once the user pauses.
    connect(m_recherche, &QLineEdit::textChanged, this, [this] { m_searchTimer->start(); });
    // Fires once, `SearchDelayMs` after the last keystroke, because each keystroke restarts the
    // timer.
    connect(m_searchTimer, &QTimer::timeout, this, [this] { reload(); });
    connect(m_critere, &QComboBox::currentIndexChanged, this, [this] { ComboBoxCritereChange(); });
    connect(m_classe, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_enRegle, &QCheckBox::toggled, this, [this] { reload(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { titleClick(c); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { DBGridDblClick(); });

    // The opener's order is the family name, ascending, shown as the default order.
    m_filtre.tri = Tri::Defaut;
    // First query, run only after every connection is in place.
    reload();
}

void TListInsc::open(QWidget *parent, int mode, const QString &caption)
{
    auto *form = new TListInsc(mode, caption, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TListInsc::setAction(TOpener action, bool closeAfter)
{
    m_action = std::move(action);
    m_closeAfterAction = closeAfter;
}

void TListInsc::reload()
{
    // Stopping the timer drops a pending search-field reload, so an immediate reload is never
    // followed by a duplicate query.
    m_searchTimer->stop();
    m_filtre.texte = m_recherche->text();
    // Index 1 selects the matricule; anything else, including -1, searches by name.
    m_filtre.critere = m_critere->currentIndex() == 1 ? listinsc::Critere::Matricule : listinsc::Critere::Nom;
    // Only an index above 0 names a class; otherwise `codeClasse` is empty.
    const TCClasse *classe = m_classe->currentIndex() > 0 ? combo::current<TCClasse>(m_classe) : nullptr;
    m_filtre.codeClasse = classe ? classe->GetCode() : QString();
    m_filtre.enRegleSeulement = m_enRegle->isChecked();
    screenui::attempt([this] {
        // Counted before the query runs, so a query that throws is still counted.
        ++m_loads;
        const auto rows = listinsc::charger(m_filtre);
        // Repaints are suspended while the rows are filled, so the grid redraws once rather than
        // once per row.
        m_grid->setUpdatesEnabled(false);
        screenui::fillGrid(m_grid, rows);
        m_grid->setUpdatesEnabled(true);
    });
}

void TListInsc::ComboBoxCritereChange()
{
    // A new criterion starts from an empty field.
    const QSignalBlocker block(m_recherche);
    // The blocker keeps `clear()` from starting the search timer, so only the reload below
    // queries.
    m_recherche->clear();
    reload();
}

void TListInsc::titleClick(int column)
{
    using listinsc::Tri;
    // Every title click toggles the direction; the opener's is ascending.
    m_filtre.croissant = !m_filtre.croissant;
    switch (column) {
    case listinsc::ColMat: m_filtre.tri = Tri::Matricule; break;
    case listinsc::ColNom: m_filtre.tri = Tri::Nom; break;
    case listinsc::ColPrenom: m_filtre.tri = Tri::Prenom; break;
    // Columns without their own order fall back to the default order, but the direction still
    // flipped above.
    default: m_filtre.tri = Tri::Defaut; break;
    }
    reload();
}

void TListInsc::DBGridDblClick()
{
    const int row = screenui::selectedRow(m_grid);
    // No selected row: nothing runs and nothing reloads.
    if (row < 0)
        return;
    const QString matricule = screenui::cell(m_grid, row, listinsc::ColMat).toString();
    if (m_action) {
        if (matricule.isEmpty())
            return;
        // Copied before the call, so the action can call `setAction` on this dialog without
        // destroying the function that is running.
        const TOpener action = m_action;
        // When `attempt` reports success and the picker was told to close, it accepts without
        // reloading; otherwise the list reloads.
        if (screenui::attempt([&] { action(this, matricule); }) && m_closeAfterAction) {
            accept();
            return;
        }
        reload();
        return;
    }
    const auto it = openers().constFind(m_filtre.mode);
    // With no opener for this mode, or a row without a matricule, the double click does nothing.
    if (matricule.isEmpty() || it == openers().constEnd())
        return;
    // Copied for the same reason as the action: `setOpener` may run during the call.
    const TOpener opener = it.value();
    screenui::attempt([&] { opener(this, matricule); });
    // What the opened screen changed (fees, standing) may change the list.
    reload();
}
