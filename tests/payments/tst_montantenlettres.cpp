/*
 * Checks three number-to-words functions with table-driven QtTest cases: nombreEnLettres turns a
 * qint64 into French words, montantEnLettres turns a double amount into French words with "Franc
 * CFA" and centimes, and amountInWords turns a double into English words, either as currency or as
 * a plain number. Each _data slot declares columns and adds named rows. QtTest then runs the slot
 * of the same name without _data once per row, which fetches the columns by name and compares the
 * result exactly, spaces and letter case included.
 */
#include "payments/UnitMontantEnLettres.h"

#include <QtTest>
#include "TestMain.h"

namespace tst_montantenlettres {

// Amounts written out in words, French and English.
class TestMontantEnLettres : public QObject {
    Q_OBJECT

private slots:
    // Rows cover French irregular forms: 17 is DIX plus SEPT, 71 and 91 use ONZE, and
    // QUATRE-VINGTS and DEUX CENTS keep their final S only when nothing follows, as 80 against 81
    // and 200 against 201 show.
    void nombre_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("words");
        // Non-negative results start with one space, while the negative row at the end starts
        // directly with "Moins".
        QTest::newRow("0") << qint64(0) << QStringLiteral(" Zéro");
        QTest::newRow("1") << qint64(1) << QStringLiteral(" UN");
        QTest::newRow("10") << qint64(10) << QStringLiteral(" DIX");
        QTest::newRow("16") << qint64(16) << QStringLiteral(" SEIZE");
        QTest::newRow("17") << qint64(17) << QStringLiteral(" DIX SEPT");
        // "et" appears for 21 and 61 but not for 81, which reads QUATRE-VINGT UN.
        QTest::newRow("21") << qint64(21) << QStringLiteral(" VINGT et UN");
        QTest::newRow("61") << qint64(61) << QStringLiteral(" SOIXANTE et UN");
        QTest::newRow("70") << qint64(70) << QStringLiteral(" SOIXANTE DIX");
        QTest::newRow("71") << qint64(71) << QStringLiteral(" SOIXANTE et ONZE");
        QTest::newRow("77") << qint64(77) << QStringLiteral(" SOIXANTE DIX SEPT");
        QTest::newRow("80") << qint64(80) << QStringLiteral(" QUATRE-VINGTS");
        QTest::newRow("81") << qint64(81) << QStringLiteral(" QUATRE-VINGT UN");
        QTest::newRow("90") << qint64(90) << QStringLiteral(" QUATRE-VINGT DIX");
        QTest::newRow("91") << qint64(91) << QStringLiteral(" QUATRE-VINGT ONZE");
        QTest::newRow("99") << qint64(99) << QStringLiteral(" QUATRE-VINGT DIX NEUF");
        QTest::newRow("100") << qint64(100) << QStringLiteral(" CENT");
        QTest::newRow("101") << qint64(101) << QStringLiteral(" CENT UN");
        QTest::newRow("180") << qint64(180) << QStringLiteral(" CENT QUATRE-VINGTS");
        QTest::newRow("200") << qint64(200) << QStringLiteral(" DEUX CENTS");
        QTest::newRow("201") << qint64(201) << QStringLiteral(" DEUX CENT UN");
        // MILLE never takes UN or a plural S, unlike MILLION and MILLIARD in the rows below.
        QTest::newRow("1 000") << qint64(1000) << QStringLiteral(" MILLE");
        QTest::newRow("1 500") << qint64(1500) << QStringLiteral(" MILLE CINQ CENTS");
        QTest::newRow("2 000") << qint64(2000) << QStringLiteral(" DEUX MILLE");
        QTest::newRow("21 000") << qint64(21000) << QStringLiteral(" VINGT et UN MILLE");
        QTest::newRow("58 000") << qint64(58000) << QStringLiteral(" CINQUANTE HUIT MILLE");
        // QUATRE-VINGT loses its S before MILLE and MILLIONS, while the final group of 80 000 080
        // keeps it.
        QTest::newRow("80 000") << qint64(80000) << QStringLiteral(" QUATRE-VINGT MILLE");
        QTest::newRow("200 000") << qint64(200000) << QStringLiteral(" DEUX CENT MILLE");
        QTest::newRow("1 000 000") << qint64(1000000) << QStringLiteral(" UN MILLION");
        QTest::newRow("1 001 000") << qint64(1001000) << QStringLiteral(" UN MILLION MILLE");
        QTest::newRow("1 500 000") << qint64(1500000) << QStringLiteral(" UN MILLION CINQ CENT MILLE");
        QTest::newRow("2 000 000") << qint64(2000000) << QStringLiteral(" DEUX MILLIONS");
        QTest::newRow("80 000 080") << qint64(80000080) << QStringLiteral(" QUATRE-VINGT MILLIONS QUATRE-VINGTS");
        QTest::newRow("1 000 000 000") << qint64(1000000000) << QStringLiteral(" UN MILLIARD");
        // 3 000 000 001 lies beyond the signed 32-bit range, so the full qint64 width must be
        // used.
        QTest::newRow("above 32 bits") << qint64(3000000001LL) << QStringLiteral(" TROIS MILLIARDS UN");
        QTest::newRow("-1 500") << qint64(-1500) << QStringLiteral("Moins MILLE CINQ CENTS");
    }
    void nombre()
    {
        // Column names here must match those added in nombre_data or the fetch fails.
        QFETCH(qint64, n);
        QFETCH(QString, words);
        QCOMPARE(nombreEnLettres(n), words);
    }

    // The unit is "Franc" for 0 and 1 and "Francs" from 2. When centimes are present, "et" is
    // followed by two spaces because the centimes words keep their own leading space.
    void montant_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("0") << 0.0 << QStringLiteral(" Zéro Franc CFA");
        QTest::newRow("1") << 1.0 << QStringLiteral(" UN Franc CFA");
        QTest::newRow("2") << 2.0 << QStringLiteral(" DEUX Francs CFA");
        QTest::newRow("58 000") << 58000.0 << QStringLiteral(" CINQUANTE HUIT MILLE Francs CFA");
        QTest::newRow("1 500,50") << 1500.50 << QStringLiteral(" MILLE CINQ CENTS Francs CFA et  CINQUANTE Centimes");
        QTest::newRow("1 500,5 one decimal") << 1500.5 << QStringLiteral(" MILLE CINQ CENTS Francs CFA et  CINQUANTE Centimes");
        QTest::newRow("0,01") << 0.01 << QStringLiteral(" Zéro Franc CFA et  UN Centime");
        // 1.005 as a double sits just below 1.005, and the row expects no centimes part at all.
        QTest::newRow("1,005 keeps two decimals") << 1.005 << QStringLiteral(" UN Franc CFA");
        // 0.1 + 0.2 as a double is slightly above 0.3, and the row still expects exactly TRENTE
        // Centimes.
        QTest::newRow("sum noise") << (0.1 + 0.2) << QStringLiteral(" Zéro Franc CFA et  TRENTE Centimes");
        // 2 147 483 648 is one more than the largest signed 32-bit int, so the amount must not be
        // narrowed to int.
        QTest::newRow("2 147 483 648") << 2147483648.0
                                       << QStringLiteral(" DEUX MILLIARDS CENT QUARANTE SEPT MILLIONS QUATRE CENT QUATRE-VINGT "
                                                         "TROIS MILLE SIX CENT QUARANTE HUIT Francs CFA");
        QTest::newRow("5 000 000 000") << 5e9 << QStringLiteral(" CINQ MILLIARDS Francs CFA");
        QTest::newRow("-1 500") << -1500.0 << QStringLiteral("Moins MILLE CINQ CENTS Franc CFA");
    }
    void montant()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(montantEnLettres(amount), words);
    }

    // With currency true, words are upper case, groups are separated by a comma, HUNDRED links to
    // the rest with AND, and the text ends with "Franc CFA." or with lower-case centimes and
    // "paise.". With currency false, words are lower case, decimals are read digit by digit after
    // "decimal", a minus reads "negative", and a trailing space remains.
    void english_data()
    {
        QTest::addColumn<bool>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("58 000") << true << 58000.0 << QStringLiteral("FIFTY EIGHT THOUSAND Franc CFA.");
        QTest::newRow("1 500") << true << 1500.0 << QStringLiteral("ONE THOUSAND, FIVE HUNDRED Franc CFA.");
        QTest::newRow("160 000") << true << 160000.0 << QStringLiteral("ONE HUNDRED AND SIXTY THOUSAND Franc CFA.");
        QTest::newRow("1 000 000") << true << 1e6 << QStringLiteral("ONE MILLION Franc CFA.");
        QTest::newRow("1 500,50") << true << 1500.50 << QStringLiteral("ONE THOUSAND, FIVE HUNDRED Franc CFA and fifty paise.");
        QTest::newRow("0") << true << 0.0 << QStringLiteral("ZERO Franc CFA.");
        QTest::newRow("1") << true << 1.0 << QStringLiteral("ONE Franc CFA.");
        // Below one franc: no integer words before the centimes.
        QTest::newRow("0,05") << true << 0.05 << QStringLiteral("Franc CFA and five paise.");
        QTest::newRow("0,5") << true << 0.5 << QStringLiteral("Franc CFA and fifty paise.");
        // A negative amount below one franc still gets the "minus " prefix before "Franc CFA".
        QTest::newRow("-0,75") << true << -0.75 << QStringLiteral("minus Franc CFA and seventy five paise.");
        QTest::newRow("1 000 001") << true << 1000001.0 << QStringLiteral("ONE MILLION, ONE Franc CFA.");
        QTest::newRow("115") << true << 115.0 << QStringLiteral("ONE HUNDRED AND FIFTEEN Franc CFA.");
        QTest::newRow("2 147 483 648") << true << 2147483648.0
                                       << QStringLiteral("TWO BILLION, ONE HUNDRED AND FORTY SEVEN MILLION, FOUR HUNDRED AND "
                                                         "EIGHTY THREE THOUSAND, SIX HUNDRED AND FORTY EIGHT Franc CFA.");
        QTest::newRow("negative") << true << -20.0 << QStringLiteral("minus TWENTY Franc CFA.");
        QTest::newRow("no currency") << false << 1500.25 << QStringLiteral("one thousand, five hundred decimal two five ");
        QTest::newRow("no currency negative") << false << -3.0 << QStringLiteral("negative three ");
        // 1e21 and NaN both expect just "ERROR:" in place of words.
        QTest::newRow("too large") << true << 1e21 << QStringLiteral("ERROR:");
        QTest::newRow("not a number") << true << qQNaN() << QStringLiteral("ERROR:");
    }
    void english()
    {
        QFETCH(bool, currency);
        QFETCH(double, amount);
        QFETCH(QString, words);
        // The currency column picks which of the two English output styles is checked.
        QCOMPARE(amountInWords(currency, amount), words);
    }
};

// The test class is passed to this macro from TestMain.h.
TUITIONIX_TEST_GUILESS_MAIN(TestMontantEnLettres)
} // namespace tst_montantenlettres

#include "tst_montantenlettres.moc"
