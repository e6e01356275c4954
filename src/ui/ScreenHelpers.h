#pragma once
#include "core/ReferenceRules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <exception>
#include <functional>

class QTableWidget;
class QTableView;
class QPushButton;
class QSqlQuery;
class QWidget;
class QLineEdit;
class QDateEdit;

// objectName and text of a button; an empty name means "no such button".
struct TButtonSpec {
    QString name;
    QString text;
};

// Small pieces shared by the screens.
namespace screenui {

// Rows built in memory for a grid: one QVariantList per row, one value per column.
using TGridRows = QList<QVariantList>;

// Shows a refusal (failure sound + its prompt).
void showRefusal(const TRefusal &r);
// After a failed write: plays the failure sound and shows
// prefix + the error text (prefix defaults to the common error message).
// An uncertain outcome (TUncertainOutcome) is shown without any prefix.
void showFailure(const TAppException &e, const QString &prefix = {});
// Any other exception (a library error, out of memory): same as a failure,
// with the exception's text.
void showFailure(const std::exception &e, const QString &prefix = {});

enum class Outcome { Done, Refused, Failed };
// Runs a screen action and says how it ended. A refusal is shown
// (showRefusal); a failure of any kind - TAppException, any std::exception,
// anything else thrown - is shown with the failure sound and prefix + text
// (prefix defaults to the common error message). Nothing escapes, so no
// action can abort the application.
Outcome run(const std::function<void()> &action, const QString &failurePrefix = {});
// run(...) == Outcome::Done.
bool attempt(const std::function<void()> &action, const QString &failurePrefix = {});

QTableWidget *makeGrid(QWidget *parent, const QString &name, const QStringList &headers);
// Fills the grid with the query's first columns (one per header); row 0 is
// made current when there are rows. Shown text follows the process formats:
// dates "dd/MM/yyyy" (a date-time with a time of day adds " hh:mm"),
// decimal numbers with a space between thousands and a decimal comma
// ("1 500 000", "12,5"); whole-number columns (ids, ranks, counts) as they
// are. The raw value stays in each item's Qt::UserRole data (see cell()).
void fillGrid(QTableWidget *grid, QSqlQuery &q);
void fillGrid(QTableWidget *grid, const TGridRows &rows);
// The text a grid shows for a value.
QString gridText(const QVariant &v);
// The current row, or -1 when the grid shows none.
int selectedRow(const QTableWidget *grid);
QVariant cell(const QTableWidget *grid, int row, int column);
// The same grid as a view on a TGridModel (src/ui/GridModel.h): rows are
// formatted only when shown, so long lists fill in one step. Same shown text,
// alignment and Qt::UserRole raw values as the QTableWidget grid.
QTableView *makeGridView(QWidget *parent, const QString &name, const QStringList &headers);
// Replaces the rows of a grid made by makeGridView; row 0 is made current
// when there are rows.
void fillGrid(QTableView *grid, const TGridRows &rows);
int selectedRow(const QTableView *grid);
QVariant cell(const QTableView *grid, int row, int column);
// Makes the row current (and selected); -1 or a row beyond the list clears it.
void setCurrentRow(QTableView *grid, int row, int column = 0);
int rowCount(const QTableView *grid);
QPushButton *makeButton(QWidget *parent, const QString &text, const QString &name);
QLineEdit *makeEdit(QWidget *parent, const QString &name, int maxLength = 0, bool upperCase = false);
// A date field with its calendar, shown dd/MM/yyyy.
QDateEdit *makeDateEdit(QWidget *parent, const QString &name);

} // namespace screenui
