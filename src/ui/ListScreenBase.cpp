/*
 * Shared build and behaviour of list dialogs. A vertical layout holds the filter row and the
 * button row; setupGrid inserts the grid between them and setEditPanel appends a hidden panel
 * below. refresh() reads whichever of the query or row source was set last. updateButtons combines
 * the cached write permission with the panel's visibility, and both applySessionPresets and
 * setPanelOpen call it. deleteSelected and openEditor end by refreshing the grid.
 */
#include "ui/ListScreenBase.h"
#include "core/Session.h"
#include "ui/EditDialogBase.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TListScreenBase::TListScreenBase(QWidget *parent, const QString &objectName) : QDialog(parent)
{
    setObjectName(objectName);
    m_layout = new QVBoxLayout(this);
    m_filterRow = new QHBoxLayout;
    m_buttonRow = new QHBoxLayout;
    m_layout->addLayout(m_filterRow);
    m_layout->addLayout(m_buttonRow);
}

void TListScreenBase::runScreen(QDialog *d) { modal::run(d); }

QTableWidget *TListScreenBase::setupGrid(const QString &name, const QStringList &headers, const QList<int> &hiddenColumns)
{
    // One grid per screen; this is checked only in debug builds.
    Q_ASSERT(!m_grid);
    m_grid = screenui::makeGrid(this, name, headers);
    for (int c : hiddenColumns)
        m_grid->setColumnHidden(c, true);
    // Between the filter row and the button row.
    m_layout->insertWidget(m_layout->indexOf(m_buttonRow), m_grid);
    return m_grid;
}

void TListScreenBase::setupButtons(const TButtonSpec &nouveau, const TButtonSpec &modifier,
                                   const TButtonSpec &supprimer, const TButtonSpec &fermer)
{
    auto make = [this](const TButtonSpec &spec, void (TListScreenBase::*slot)()) -> QPushButton * {
        // An empty name means no button: the pointer stays null, and every later loop over the
        // buttons skips nulls.
        if (spec.name.isEmpty())
            return nullptr;
        QPushButton *b = screenui::makeButton(this, spec.text, spec.name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_new = make(nouveau, &TListScreenBase::newEntry);
    m_modify = make(modifier, &TListScreenBase::modifyEntry);
    m_delete = make(supprimer, &TListScreenBase::deleteEntry);
    for (QPushButton *b : {m_new, m_modify, m_delete})
        if (b)
            m_buttonRow->addWidget(b);
    // Extras go after the write buttons and before the stretch; with three write buttons this is
    // 3, and each addButton inserts at it and advances it, so extras keep their call order.
    m_extraIndex = m_buttonRow->count();
    m_buttonRow->addStretch();
    if (!fermer.name.isEmpty()) {
        m_close = screenui::makeButton(this, fermer.text, fermer.name);
        // With the WA_DeleteOnClose set by openScreen, closing also frees the screen.
        connect(m_close, &QPushButton::clicked, this, &QDialog::close);
        m_buttonRow->addWidget(m_close);
    }
}

QPushButton *TListScreenBase::addButton(const TButtonSpec &spec, bool writeButton)
{
    QPushButton *b = screenui::makeButton(this, spec.text, spec.name);
    m_buttonRow->insertWidget(m_extraIndex++, b);
    if (writeButton) {
        m_extraWrite << b;
        // The new write button takes the current enablement at once instead of waiting for the
        // next applySessionPresets.
        updateButtons();
    }
    return b;
}

void TListScreenBase::setEditPanel(TEditPanel *panel)
{
    m_panel = panel;
    m_layout->addWidget(panel);
    panel->setVisible(false);
}

void TListScreenBase::setQuerySource(std::function<QSqlQuery()> source)
{
    m_query = std::move(source);
    // Only one source is ever active; setting one clears the other.
    m_rows = nullptr;
}

void TListScreenBase::setRowSource(std::function<screenui::TGridRows()> source)
{
    m_rows = std::move(source);
    m_query = nullptr;
}

bool TListScreenBase::writeAllowed() const
{
    // An empty right leaves only CanEditArchive to decide.
    return session().CanEditArchive && (m_writeRight.isEmpty() || session().hasRight(m_writeRight));
}

void TListScreenBase::applySessionPresets()
{
    // Cached: rights are checked when presets are applied, not on each button update.
    m_writeAllowed = writeAllowed();
    updateButtons();
}

void TListScreenBase::updateButtons()
{
    const bool open = panelOpen();
    for (QPushButton *b : {m_new, m_modify, m_delete})
        if (b)
            b->setEnabled(!open && m_writeAllowed);
    for (QPushButton *b : std::as_const(m_extraWrite))
        b->setEnabled(!open && m_writeAllowed);
}

void TListScreenBase::refresh()
{
    // Before setupGrid there is nothing to fill.
    if (!m_grid)
        return;
    screenui::attempt([&] {
        if (m_query) {
            QSqlQuery q = m_query();
            screenui::fillGrid(m_grid, q);
        } else if (m_rows) {
            screenui::fillGrid(m_grid, m_rows());
        }
    }, m_failurePrefix);
}

int TListScreenBase::requireSelection(const QString &message) const
{
    // A screen without a grid counts as having no selection and still warns.
    const int row = m_grid ? screenui::selectedRow(m_grid) : -1;
    if (row < 0)
        prompts().warning(message);
    return row;
}

QVariant TListScreenBase::cell(int row, int column) const { return screenui::cell(m_grid, row, column); }

bool TListScreenBase::deleteSelected(const TDeletion &d)
{
    const int row = requireSelection(d.noSelection);
    if (row < 0)
        return false;
    // A failing check stops before the confirmation question is asked.
    if (d.check && !screenui::attempt([&] { d.check(row); }, m_failurePrefix))
        return false;
    if (d.confirmation && !prompts().question(d.confirmation(row)))
        return false;
    // attempt shows a failure with the prefix and returns false; the refresh below still runs.
    const bool ok = screenui::attempt([&] { d.operation(row); }, m_failurePrefix);
    if (ok && d.successSound)
        playSuccessSound();
    refresh();
    return ok;
}

void TListScreenBase::openEditor(QDialog *dialog, int refreshWhen)
{
    // Freed when closed, so the caller must not touch the dialog after openEditor returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (refreshWhen & RefreshAfterSave) {
        // The save refresh applies only to TEditDialogBase dialogs; any other dialog gets none.
        if (auto *e = qobject_cast<TEditDialogBase *>(dialog))
            connect(e, &TEditDialogBase::saved, this, &TListScreenBase::refresh);
    }
    if (refreshWhen & RefreshOnClose)
        connect(dialog, &QDialog::finished, this, &TListScreenBase::refresh);
    modal::run(dialog);
}

// isVisibleTo(this) keeps the panel counted as open even while the screen itself is hidden.
bool TListScreenBase::panelOpen() const { return m_panel && m_panel->isVisibleTo(this); }

void TListScreenBase::setPanelOpen(bool open)
{
    if (!m_panel)
        return;
    // Visibility changes first so updateButtons reads the new panelOpen().
    m_panel->setVisible(open);
    updateButtons();
    if (m_close)
        m_close->setEnabled(!open);
    if (m_grid)
        m_grid->setEnabled(!open);
    // QPointer skips locked widgets that were already destroyed.
    for (const QPointer<QWidget> &w : std::as_const(m_locked))
        if (w)
            w->setEnabled(!open);
}
