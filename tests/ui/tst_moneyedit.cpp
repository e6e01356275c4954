#include "TestSupport.h"
#include "core/Money.h"
#include "ui/MoneyEdit.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QtTest>
#include "TestMain.h"

namespace tst_moneyedit {

// The amount field as a bursar types in it.
class TestMoneyEdit : public QObject {
    Q_OBJECT
    TestServices services;

    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

private slots:
    void init() { services.reset(); }

    void typing_data()
    {
        QTest::addColumn<double>("maximum"); // < 0: none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("centimes");
        QTest::addColumn<QString>("warning"); // "separator", "limit" or none
        QTest::newRow("plain whole amount") << -1.0 << "1500000" << "1500000" << qint64(150000000) << QString();
        QTest::newRow("spaces between thousands, comma decimals")
            << -1.0 << "1 500 000,50" << "1 500 000,50" << qint64(150000050) << QString();
        QTest::newRow("no-break space between thousands") << -1.0 << QStringLiteral("25\u00a0000") << QStringLiteral("25\u00a0000")
                                                          << qint64(2500000) << QString();
        QTest::newRow("one decimal") << -1.0 << "1500,5" << "1500,5" << qint64(150050) << QString();
        QTest::newRow("dot accepted as decimal separator") << -1.0 << "1500.25" << "1500.25" << qint64(150025) << QString();
        QTest::newRow("third decimal refused") << -1.0 << "12,345" << "12,34" << qint64(1234) << QString("separator");
        QTest::newRow("thousands dot refused") << -1.0 << "150.000" << "150.00" << qint64(15000) << QString("separator");
        QTest::newRow("second separator refused") << -1.0 << "1,2,3" << "1,23" << qint64(123) << QString("separator");
        QTest::newRow("letters refused") << -1.0 << "12a3F" << "123" << qint64(12300) << QString();
        QTest::newRow("minus sign refused") << -1.0 << "-5" << "5" << qint64(500) << QString();
        QTest::newRow("exponent refused") << -1.0 << "1e5" << "15" << qint64(1500) << QString();
        QTest::newRow("space after the comma refused") << -1.0 << "10, 5" << "10,5" << qint64(1050) << QString();
        QTest::newRow("trailing comma reads as whole") << -1.0 << "10," << "10," << qint64(1000) << QString();
        QTest::newRow("up to the limit") << 85000.0 << "85000" << "85000" << qint64(8500000) << QString();
        QTest::newRow("one franc above the limit refused") << 85000.0 << "85001" << "8500" << qint64(850000) << QString("limit");
        QTest::newRow("one centime above the limit refused") << 100.0 << "100,01" << "100,0" << qint64(10000) << QString("limit");
        QTest::newRow("centimes of the limit") << 100.5 << "100,50" << "100,50" << qint64(10050) << QString();
        QTest::newRow("nothing typed reads 0") << 10.0 << "" << "" << qint64(0) << QString();
    }
    void typing()
    {
        QFETCH(double, maximum);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, centimes);
        QFETCH(QString, warning);
        TMoneyEdit e;
        if (maximum >= 0)
            e.setMaximum(maximum);
        e.show();
        e.setFocus();
        type(&e, typed);
        QCOMPARE(e.text(), shown);
        QCOMPARE(e.centimes(), centimes);
        QVERIFY(e.isValid());
        // A dropped letter or sign changes nothing the user meant; a dropped
        // digit or separator does, and is said once.
        QStringList expected;
        if (warning == QLatin1String("separator"))
            expected << TMoneyEdit::separatorRefusalText();
        else if (warning == QLatin1String("limit"))
            expected << e.limitRefusalText();
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning), expected);
        QCOMPARE(services.sounds.played, expected.isEmpty() ? QList<TSound>{} : QList<TSound>{TSound::Echec});
        if (expected.isEmpty()) {
            QVERIFY(!e.refused());
            double amount = -1;
            QVERIFY(e.read(amount, true));
            QCOMPARE(money::toCentimes(amount), centimes);
        }
    }

    // After a refusal the field reads as no amount until the user changes its
    // text: leaving it, typing more refused keys or the screen reading it do not
    // lift the refusal; an edit by the user or an amount put by the screen do.
    void refusalState()
    {
        TMoneyEdit e;
        e.show();
        e.setFocus();
        type(&e, QStringLiteral("150.000"));
        QVERIFY(e.refused());
        QCOMPARE(e.refusalText(), TMoneyEdit::separatorRefusalText());
        type(&e, QStringLiteral("0,")); // still refused: said once
        QCOMPARE(services.prompts.texts(), QStringList{TMoneyEdit::separatorRefusalText()});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        emit e.editingFinished();
        QCOMPARE(e.text(), QStringLiteral("150"));
        QVERIFY(e.refused());
        double amount = -1;
        QVERIFY(!e.read(amount));
        QCOMPARE(amount, -1.0);

        // Corrected by the user: read as typed.
        QTest::keyClick(&e, Qt::Key_Backspace);
        QVERIFY(!e.refused());
        QVERIFY(e.refusalText().isEmpty());
        type(&e, QStringLiteral("0000"));
        QVERIFY(e.read(amount));
        QCOMPARE(amount, 150000.0);

        // A paste that would make a third decimal keeps the field as it was, refused.
        services.reset();
        e.selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("12,345"));
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text(), QStringLiteral("150000"));
        QVERIFY(e.refused());
        QCOMPARE(services.prompts.texts(), QStringList{TMoneyEdit::separatorRefusalText()});
        QVERIFY(!e.read(amount));

        // An amount put by the screen lifts it; clearRefusal does for setText.
        e.setValue(12.5);
        QVERIFY(!e.refused());
        QVERIFY(e.read(amount));
        QCOMPARE(amount, 12.5);
        type(&e, QStringLiteral("55")); // after "12,50": a third decimal
        QVERIFY(e.refused());
        e.setText(QStringLiteral("7"));
        QVERIFY(e.refused());
        e.clearRefusal();
        QVERIFY(e.read(amount));
        QCOMPARE(amount, 7.0);

        // Empty reads as 0 only where the screen allows it.
        e.clear();
        QVERIFY(!e.read(amount));
        QVERIFY(e.read(amount, true));
        QCOMPARE(amount, 0.0);

        // Above the maximum: its own message, with the maximum.
        services.reset();
        e.setMaximum(85000);
        type(&e, QStringLiteral("90000"));
        QCOMPARE(e.text(), QStringLiteral("9000"));
        QVERIFY(e.refused());
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("Montant refusé : le montant ne peut dépasser 85 000. Corrigez le montant saisi.")});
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
        QVERIFY(!e.refused()); // put by the screen, not typed: no warning
        QVERIFY(services.prompts.shown.isEmpty());
        QCOMPARE(e.centimes(), qint64(4285715));
        e.setText(QStringLiteral("12,345"));
        QVERIFY(!e.isValid());
    }
};

TUITIONIX_TEST_MAIN(TestMoneyEdit)
} // namespace tst_moneyedit

#include "tst_moneyedit.moc"
