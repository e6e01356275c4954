/*
 * Tests TGridModel and the screenui grid helpers. It checks the display text, the raw value under
 * Qt::UserRole, alignment and read-only flags of single cells. It also checks that setRows refills
 * through one reset, that out-of-range reads come back empty, and how the view helpers fill,
 * select and keep hidden columns in a QTableView.
 */
#include "ScreenTest.h"
#include "ui/GridModel.h"
#include "ui/ScreenHelpers.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include "TestMain.h"

namespace tst_gridmodel {

// The row model behind the long lists: what a cell shows, what the screens
// read back, and how a refill replaces the rows.
class TestGridModel : public QObject {
    Q_OBJECT

    static QStringList headers() { return {QStringLiteral("Code"), QStringLiteral("Date"), QStringLiteral("Montant")}; }

private slots:
    // Each row gives a value, the text the grid must show and whether the cell is right-aligned.
    // Doubles are amounts, right-aligned with space-grouped thousands and comma decimals. An int
    // such as 2023 stays plain, left-aligned text.
    void cellsAsTheGridShowsThem_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("right");
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "05/03/2024" << false;
        QTest::newRow("date-time with a time") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(9, 7, 30)))
                                               << "02/01/2024 09:07" << false;
        // At midnight the time is dropped and only the date shows.
        QTest::newRow("date-time at midnight") << QVariant(QDateTime(QDate(2024, 12, 31), QTime(0, 0))) << "31/12/2024"
                                               << false;
        QTest::newRow("amount") << QVariant(1500000.0) << "1 500 000" << true;
        QTest::newRow("amount with centimes") << QVariant(-1234.25) << "-1 234,25" << true;
        QTest::newRow("whole number kept") << QVariant(2023) << "2023" << false;
        QTest::newRow("text kept") << QVariant(QStringLiteral("Né(e) 1.5")) << "Né(e) 1.5" << false;
        // A QVariant built from the double metatype is a null double: it shows empty text but is
        // still right-aligned as an amount.
        QTest::newRow("null amount") << QVariant(QMetaType::fromType<double>()) << "" << true;
        QTest::newRow("missing") << QVariant() << "" << false;
    }
    void cellsAsTheGridShowsThem()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(bool, right);
        TGridModel m({QStringLiteral("Valeur")});
        m.setRows({{value}});
        const QModelIndex i = m.index(0, 0);
        QCOMPARE(m.data(i).toString(), text);
        // The model's text must match screenui::gridText, so screens that format values themselves
        // agree with the grid.
        QCOMPARE(m.data(i).toString(), screenui::gridText(value));
        // The raw value, type included, for the screens.
        const QVariant raw = m.data(i, Qt::UserRole);
        // UserRole keeps the metatype even for the null double; equality is checked only for
        // non-null values.
        QCOMPARE(raw.metaType(), value.metaType());
        QCOMPARE(raw.isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(raw, value);
        const Qt::Alignment align = m.data(i, Qt::TextAlignmentRole).value<Qt::Alignment>();
        QCOMPARE(bool(align & Qt::AlignRight), right);
        // No cell may be editable.
        QVERIFY(!(m.flags(i) & Qt::ItemIsEditable));
    }

    // A refill is one reset: the old rows are gone, nothing is appended, a
    // short row shows empty cells and reads outside the rows give nothing.
    void resetReplacesTheRows()
    {
        TGridModel m(headers());
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&m, &QAbstractItemModel::rowsInserted);
        m.setRows({{QStringLiteral("A"), QDate(2024, 1, 1), 10.0}, {QStringLiteral("B"), QDate(2024, 1, 2), 20.5},
                   {QStringLiteral("C"), QDate(2024, 1, 3), 30.0}});
        QCOMPARE(m.rowCount(), 3);
        m.setRows({{QStringLiteral("Z")}});
        // Two setRows calls give two resets and no row inserts, so views see a whole replacement.
        QCOMPARE(resets.size(), 2);
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(m.rowCount(), 1);
        // The column count comes from the headers, not the rows, so a one-value row still has
        // three columns.
        QCOMPARE(m.columnCount(), 3);
        QCOMPARE(m.data(m.index(0, 0)).toString(), QStringLiteral("Z"));
        // The missing cells of a short row show empty text, and value() gives an invalid QVariant
        // for them.
        QCOMPARE(m.data(m.index(0, 2)).toString(), QString());
        QVERIFY(!m.value(0, 2).isValid());
        QVERIFY(!m.value(1, 0).isValid());
        // A negative row, a row past the end and a column past the end all read as invalid.
        QVERIFY(!m.value(-1, 0).isValid());
        QVERIFY(!m.value(0, 3).isValid());
        QVERIFY(!m.index(1, 0).isValid());
        // An empty refill clears the rows but keeps the headers.
        m.setRows({});
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));
    }

    // The view helpers: first row current after a fill, none on an empty
    // list, a hidden column stays hidden, and the model never reorders rows
    // by itself (sorting is the screens' query).
    void viewHelpers()
    {
        QWidget parent;
        QTableView *v = screenui::makeGridView(&parent, QStringLiteral("DBGridEssai"), headers());
        QCOMPARE(v->objectName(), QStringLiteral("DBGridEssai"));
        QCOMPARE(v->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Montant"));
        // Before any fill there is no selection, reported as -1.
        QCOMPARE(screenui::selectedRow(v), -1);
        v->setColumnHidden(1, true);
        const screenui::TGridRows rows{{QStringLiteral("B"), QDate(2024, 5, 1), 5.0},
                                       {QStringLiteral("A"), QDate(2024, 5, 2), 7.5}};
        screenui::fillGrid(v, rows);
        QCOMPARE(screenui::rowCount(v), 2);
        QCOMPARE(screenui::selectedRow(v), 0);
        QVERIFY(v->selectionModel()->isRowSelected(0, {}));
        QCOMPARE(screenui::cell(v, 1, 2).toDouble(), 7.5);
        QCOMPARE(screenui::cell(v, 1, 1).toDate(), QDate(2024, 5, 2));
        // rowWith searches column 2 by shown text: 7.5 shows as "7,5" and is found in row 1.
        QCOMPARE(testsupport::rowWith(v, 2, QStringLiteral("7,5")), 1);
        screenui::setCurrentRow(v, 1, 2);
        QCOMPARE(screenui::selectedRow(v), 1);
        // Both a direct sort call and a header click are tried; column 0 must still read B then A,
        // in fill order.
        v->model()->sort(0, Qt::AscendingOrder);
        v->horizontalHeader()->sectionClicked(0);
        QCOMPARE(testsupport::columnTexts(v, 0), (QStringList{"B", "A"}));
        // A row past the end leaves no row selected.
        screenui::setCurrentRow(v, 5);
        QCOMPARE(screenui::selectedRow(v), -1);

        // A refill selects the first row again and leaves the hidden column hidden.
        screenui::fillGrid(v, {{QStringLiteral("C"), QDate(2024, 6, 1), 1.0}});
        QCOMPARE(screenui::selectedRow(v), 0);
        QVERIFY(v->isColumnHidden(1));
        // An empty fill leaves no selection and no readable cell, and the column stays hidden.
        screenui::fillGrid(v, {});
        QCOMPARE(screenui::rowCount(v), 0);
        QCOMPARE(screenui::selectedRow(v), -1);
        QVERIFY(!screenui::cell(v, 0, 0).isValid());
        QVERIFY(v->isColumnHidden(1));
    }
};

TUITIONIX_TEST_MAIN(TestGridModel)
} // namespace tst_gridmodel

#include "tst_gridmodel.moc"
