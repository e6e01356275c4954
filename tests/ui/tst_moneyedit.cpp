#include "TestSupport.h"
#include "ui/MoneyEdit.h"

#include <QtTest>

// The amount field as a bursar types in it.
class TestMoneyEdit : public QObject {
    Q_OBJECT

    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

private slots:
    void typing_data()
    {
        QTest::addColumn<double>("maximum"); // < 0: none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("centimes");
        QTest::newRow("plain whole amount") << -1.0 << "1500000" << "1500000" << qint64(150000000);
        QTest::newRow("spaces between thousands, comma decimals")
            << -1.0 << "1 500 000,50" << "1 500 000,50" << qint64(150000050);
        QTest::newRow("no-break space between thousands") << -1.0 << QStringLiteral("25\u00a0000") << QStringLiteral("25\u00a0000")
                                                          << qint64(2500000);
        QTest::newRow("one decimal") << -1.0 << "1500,5" << "1500,5" << qint64(150050);
        QTest::newRow("dot accepted as decimal separator") << -1.0 << "1500.25" << "1500.25" << qint64(150025);
        QTest::newRow("third decimal refused") << -1.0 << "12,345" << "12,34" << qint64(1234);
        QTest::newRow("second separator refused") << -1.0 << "1,2,3" << "1,23" << qint64(123);
        QTest::newRow("letters refused") << -1.0 << "12a3F" << "123" << qint64(12300);
        QTest::newRow("minus sign refused") << -1.0 << "-5" << "5" << qint64(500);
        QTest::newRow("exponent refused") << -1.0 << "1e5" << "15" << qint64(1500);
        QTest::newRow("space after the comma refused") << -1.0 << "10, 5" << "10,5" << qint64(1050);
        QTest::newRow("trailing comma reads as whole") << -1.0 << "10," << "10," << qint64(1000);
        QTest::newRow("up to the limit") << 85000.0 << "85000" << "85000" << qint64(8500000);
        QTest::newRow("one franc above the limit refused") << 85000.0 << "85001" << "8500" << qint64(850000);
        QTest::newRow("one centime above the limit refused") << 100.0 << "100,01" << "100,0" << qint64(10000);
        QTest::newRow("centimes of the limit") << 100.5 << "100,50" << "100,50" << qint64(10050);
        QTest::newRow("nothing typed reads 0") << 10.0 << "" << "" << qint64(0);
    }
    void typing()
    {
        QFETCH(double, maximum);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, centimes);
        TMoneyEdit e;
        if (maximum >= 0)
            e.setMaximum(maximum);
        e.show();
        e.setFocus();
        type(&e, typed);
        QCOMPARE(e.text(), shown);
        QCOMPARE(e.centimes(), centimes);
        QVERIFY(e.isValid());
    }

    // Leaving the field shows the amount the French way.
    void formattedWhenLeft()
    {
        TMoneyEdit e;
        e.show();
        e.setFocus();
        type(&e, QStringLiteral("1500000,5"));
        emit e.editingFinished();
        QCOMPARE(e.text(), QStringLiteral("1 500 000,50"));
        QCOMPARE(e.centimes(), qint64(150000050));
    }

    void valueAndLimit()
    {
        TMoneyEdit e;
        e.setMaximum(60000);
        e.setValue(60000);
        QCOMPARE(e.text(), QStringLiteral("60 000"));
        QCOMPARE(e.value(), 60000.0);
        e.setValue(60000.01); // kept within the limit
        QCOMPARE(e.centimes(), qint64(6000000));
        e.setMaximum(42857.14); // a lower limit lowers the amount shown
        QCOMPARE(e.text(), QStringLiteral("42 857,14"));
        QCOMPARE(e.maximum(), 42857.14);
        e.setValue(-5);
        QCOMPARE(e.centimes(), qint64(0));
        // Text set from outside the keyboard is judged, not trusted.
        e.setText(QStringLiteral("abc"));
        QVERIFY(!e.isValid());
        QCOMPARE(e.centimes(), qint64(0));
        // Above the limit it still reads, and says so.
        e.setText(QStringLiteral("42 857,15"));
        QVERIFY(e.isValid());
        QVERIFY(e.exceedsMaximum());
        QCOMPARE(e.centimes(), qint64(4285715));
        e.setText(QStringLiteral("12,345"));
        QVERIFY(!e.isValid());
    }
};

QTEST_MAIN(TestMoneyEdit)
#include "tst_moneyedit.moc"
