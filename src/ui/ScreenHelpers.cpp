/*
 * Shared screen helpers. run() executes an action and sends refusals to showRefusal and every
 * other thrown error to showFailure, returning an Outcome. Grids come in two forms. A QTableWidget
 * is filled item by item, with gridText formatting and the raw value kept in Qt::UserRole. A
 * QTableView is backed by TGridModel and read through it. Small factories build buttons, line
 * edits and date edits with common settings.
 */
#include "ui/ScreenHelpers.h"
#include "core/ALDataModuleU.h"
#include "core/Fonctions.h"
#include "core/Formats.h"
#include "core/Money.h"
#include "core/TransactionOutcome.h"
#include "ui/FonctionsUi.h"
#include "ui/GridModel.h"
#include "ui/Sounds.h"
#include "ui/Prompts.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTableWidget>

#include <cmath>

namespace screenui {

void showRefusal(const TRefusal &r)
{
    // The sound starts before the modal prompt, so it is heard while the box is open.
    playFailureSound();
    switch (r.kind()) {
    case TRefusal::Kind::Warning: prompts().warning(r.message()); break;
    case TRefusal::Kind::Information: prompts().information(r.message()); break;
    case TRefusal::Kind::Error: prompts().error(r.message()); break;
    }
}

void showFailure(const TAppException &e, const QString &prefix)
{
    // The guard of the failed change has already rolled it back.
    if (TALDataModule *dm = TALDataModule::instance())
        dm->CloseAllDataSet();
    playFailureSound();
    // An outcome that is not known was not "annulée": its text says what to check.
    if (dynamic_cast<const TUncertainOutcome *>(&e) || outcome::isUncertainText(e.message()))
        prompts().error(e.message());
    else if (prefix.isEmpty())
        showOperationError(e.message());
    else
        prompts().error(prefix + e.message());
}

void showFailure(const std::exception &e, const QString &prefix)
{
    // what() is decoded as local 8-bit text and wrapped, so it follows the same path as an
    // application exception.
    showFailure(TAppException(QString::fromLocal8Bit(e.what())), prefix);
}

Outcome run(const std::function<void()> &action, const QString &failurePrefix)
{
    try {
        action();
        return Outcome::Done;
    } catch (const TRefusal &r) {
        showRefusal(r);
        return Outcome::Refused;
    } catch (const TAppException &e) {
        showFailure(e, failurePrefix);
    } catch (const std::bad_alloc &) {
        showFailure(TAppException(QStringLiteral("Mémoire insuffisante.")), failurePrefix);
    } catch (const std::exception &e) {
        showFailure(e, failurePrefix);
    } catch (...) {
        showFailure(TAppException(QStringLiteral("Erreur inattendue.")), failurePrefix);
    }
    // Every failure handler falls through to here. Only a refusal returns Refused.
    return Outcome::Failed;
}

bool attempt(const std::function<void()> &action, const QString &failurePrefix)
{
    return run(action, failurePrefix) == Outcome::Done;
}

QTableWidget *makeGrid(QWidget *parent, const QString &name, const QStringList &headers)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(name);
    // The header count fixes the column count. setRow reads exactly that many values per row, so
    // extra query columns are never read.
    g->setColumnCount(int(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QString gridText(const QVariant &v)
{
    // SQL NULL and invalid values both show as empty text.
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return fmt::shortDate(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly 00:00 is shown as the date alone, even when it is a real time.
        if (dt.time() == QTime(0, 0))
            return fmt::shortDate(dt.date());
        return fmt::shortDate(dt.date()) + QLatin1Char(' ') + dt.time().toString(fmt::ShortTime);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // NaN and infinity bypass money::format and use QString::number's own text.
        if (!std::isfinite(d))
            return QString::number(d);
        // As many decimals as the value has (up to six), no trailing zeros.
        QString plain = QString::number(d, 'f', 6);
        // The chop stops at the dot, so zeros in the integer part survive. 12.5 gives "12.500000",
        // then "12.5": the dot is at 2 and the size is 4, so 1 decimal. 1500000.0 gives
        // "1500000.": 0 decimals. 0.1234567 is rounded to 6 decimals.
        while (plain.endsWith(QLatin1Char('0')))
            plain.chop(1);
        const qsizetype dot = plain.indexOf(QLatin1Char('.'));
        const int decimals = dot < 0 ? 0 : int(plain.size() - dot - 1);
        return money::format(d, decimals);
    }
    default:
        // Integers, strings and every other type show their QVariant::toString text unchanged.
        return v.toString();
    }
}

namespace {
void setRow(QTableWidget *grid, int row, const std::function<QVariant(int)> &value)
{
    // Callers pass rows in increasing order, so each insert appends a row.
    grid->insertRow(row);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QVariant v = value(c);
        auto *item = new QTableWidgetItem(gridText(v));
        // The raw value is kept beside the text so that cell() returns it unformatted.
        item->setData(Qt::UserRole, v);
        // Only floating values are right-aligned; integers keep the default alignment.
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, c, item);
    }
}
} // namespace

void fillGrid(QTableWidget *grid, QSqlQuery &q)
{
    // Setting the row count to zero removes the previous rows and their items before refilling.
    grid->setRowCount(0);
    int row = 0;
    // Walks the query forward from its current position. A column index beyond the result gives an
    // invalid value, shown as an empty cell.
    while (q.next()) {
        setRow(grid, row, [&](int c) { return q.value(c); });
        ++row;
    }
    // With row selection, making cell (0, 0) current also selects the whole first row.
    if (row > 0)
        grid->setCurrentCell(0, 0);
}

void fillGrid(QTableWidget *grid, const TGridRows &rows)
{
    grid->setRowCount(0);
    int row = 0;
    for (const QVariantList &values : rows) {
        // A short row is padded with invalid values, shown as empty cells. Values beyond the
        // column count are ignored.
        setRow(grid, row, [&](int c) { return c < values.size() ? values.at(c) : QVariant(); });
        ++row;
    }
    if (row > 0)
        grid->setCurrentCell(0, 0);
}

int selectedRow(const QTableWidget *grid)
{
    const int r = grid->currentRow();
    // A current row outside the current row count is reported as -1.
    return (r >= 0 && r < grid->rowCount()) ? r : -1;
}

QVariant cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *it = grid->item(row, column);
    // Returns the raw UserRole value. A missing item gives an invalid QVariant.
    return it ? it->data(Qt::UserRole) : QVariant();
}

QTableView *makeGridView(QWidget *parent, const QString &name, const QStringList &headers)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    // The model is parented to the view, so it is deleted with the view. gridModel() only accepts
    // this model type.
    g->setModel(new TGridModel(headers, g));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

namespace {
TGridModel *gridModel(const QTableView *grid)
{
    // A null grid or a model of another type gives null. It asserts in debug builds; callers then
    // return early or return an empty value.
    auto *m = grid ? qobject_cast<TGridModel *>(grid->model()) : nullptr;
    Q_ASSERT_X(m, "screenui", "grid view not made by makeGridView");
    return m;
}
} // namespace

void fillGrid(QTableView *grid, const TGridRows &rows)
{
    TGridModel *m = gridModel(grid);
    if (!m)
        return;
    m->setRows(rows);
    if (!rows.isEmpty())
        setCurrentRow(grid, 0);
}

int selectedRow(const QTableView *grid)
{
    const QModelIndex current = grid->currentIndex();
    const int r = current.isValid() ? current.row() : -1;
    // The row of the current index is also checked against the model's row count.
    return (r >= 0 && r < rowCount(grid)) ? r : -1;
}

QVariant cell(const QTableView *grid, int row, int column)
{
    const TGridModel *m = gridModel(grid);
    return m ? m->value(row, column) : QVariant();
}

void setCurrentRow(QTableView *grid, int row, int column)
{
    // Row -1, or a row or column outside the model, gives an invalid index, and the current index
    // is cleared instead.
    const QModelIndex index = grid->model()->index(row, column);
    if (index.isValid())
        grid->setCurrentIndex(index);
    else
        grid->selectionModel()->clearCurrentIndex();
}

int rowCount(const QTableView *grid)
{
    // A view without a model counts as empty.
    return grid->model() ? grid->model()->rowCount() : 0;
}

QPushButton *makeButton(QWidget *parent, const QString &text, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Prevents the button from becoming a dialog's default when it has focus.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *makeEdit(QWidget *parent, const QString &name, int maxLength, bool upperCase)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // Zero or a negative value keeps QLineEdit's default maximum length.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (upperCase) {
        // Code fields force upper case as the user types.
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            const QString up = t.toUpper();
            if (up != t) {
                const int pos = e->cursorPosition();
                e->setText(up);
                e->setCursorPosition(pos);
            }
        });
    }
    return e;
}

QDateEdit *makeDateEdit(QWidget *parent, const QString &name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    // Fixed format, whatever the system locale.
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

} // namespace screenui
