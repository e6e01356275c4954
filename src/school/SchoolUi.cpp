#include "school/SchoolUi.h"
#include "app/ALDataModuleU.h"
#include "app/Fonctions.h"
#include "app/Sounds.h"
#include "ui/Prompts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>

namespace schoolui {

void inTransaction(const std::function<void()> &f)
{
    TALDataModule &dm = dataModule();
    dm.StartTransaction();
    try {
        f();
        dm.CommitTransaction();
    } catch (...) {
        dm.RollbackTransaction();
        throw;
    }
}

void showRefusal(const TRefusal &r)
{
    playFailureSound();
    switch (r.kind()) {
    case TRefusal::Kind::Warning: prompts().warning(r.message()); break;
    case TRefusal::Kind::Information: prompts().information(r.message()); break;
    case TRefusal::Kind::Error: prompts().error(r.message()); break;
    }
}

void showFailure(const TAppException &e, const QString &prefix)
{
    if (TALDataModule *dm = TALDataModule::instance()) {
        dm->RollbackTransaction();
        dm->CloseAllDataSet();
    }
    playFailureSound();
    if (prefix.isEmpty())
        showOperationError(e.message());
    else
        prompts().error(prefix + e.message());
}

bool attempt(const std::function<void()> &action, const QString &failurePrefix)
{
    try {
        action();
        return true;
    } catch (const TRefusal &r) {
        showRefusal(r);
    } catch (const TAppException &e) {
        showFailure(e, failurePrefix);
    }
    return false;
}

QTableWidget *makeGrid(QWidget *parent, const QString &name, const QStringList &headers)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setColumnCount(int(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void fillGrid(QTableWidget *grid, QSqlQuery &q)
{
    grid->setRowCount(0);
    const int cols = grid->columnCount();
    int row = 0;
    while (q.next()) {
        grid->insertRow(row);
        for (int c = 0; c < cols; ++c) {
            const QVariant v = q.value(c);
            auto *item = new QTableWidgetItem(v.isNull() ? QString() : v.toString());
            item->setData(Qt::UserRole, v);
            grid->setItem(row, c, item);
        }
        ++row;
    }
    if (row > 0)
        grid->setCurrentCell(0, 0);
}

int selectedRow(const QTableWidget *grid)
{
    const int r = grid->currentRow();
    return (r >= 0 && r < grid->rowCount()) ? r : -1;
}

QVariant cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *it = grid->item(row, column);
    return it ? it->data(Qt::UserRole) : QVariant();
}

QPushButton *makeButton(QWidget *parent, const QString &text, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit *makeEdit(QWidget *parent, const QString &name, int maxLength, bool upperCase)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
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

} // namespace schoolui
