/*
 * Checks the free helpers around the core: school-year codes and their database names, reading
 * dates across locales, money formatting, parsing and centime arithmetic, choosing the interface
 * language, splitting SQL scripts, operation error texts and short system identifiers. Most checks
 * are data-driven: each _data slot fills a table of rows, and the slot of the same name fetches
 * each row and compares. Prompts and sounds go to the shared services object, which init empties
 * before every test so texts() holds only what the current test showed.
 */
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "ui/FonctionsUi.h"
#include "core/Money.h"
#include "core/SqlScript.h"

#include <QHostAddress>
#include <limits>
#include <QSettings>
#include <QUrl>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_helpers {

class TestHelpers : public QObject {
    Q_OBJECT
    TestServices services;

private slots:
    void init() { services.reset(); }

    void yearDatabaseNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        // yearDatabaseName always prefixes "bd_" and turns every slash into an underscore, even
        // for invalid codes ("2023/20/24" gives "bd_2023_20_24"); only validity decides whether
        // the checked variant returns that name or throws.
        QTest::newRow("usual") << "2023/2024" << "bd_2023_2024" << true;
        QTest::newRow("no slash") << "20232024" << "bd_20232024" << false;
        QTest::newRow("two slashes") << "2023/20/24" << "bd_2023_20_24" << false;
        QTest::newRow("blanks") << " 2023/2024" << "bd_ 2023_2024" << false;
        QTest::newRow("injection") << "2023/2024`; DROP" << "bd_2023_2024`; DROP" << false;
        QTest::newRow("empty") << "" << "bd_" << false;
    }
    void yearDatabaseNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(yearDatabaseName(code), name);
        QCOMPARE(isValidSchoolYearCode(code), valid);
        if (valid)
            QCOMPARE(checkedYearDatabaseName(code), name);
        else
            QVERIFY_THROWS_EXCEPTION(TAppException, checkedYearDatabaseName(code));
    }

    void schoolYearCodes_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("code");
        // The code is the date's calendar year followed by the next one, with no switch at a
        // school start: 31 December 2024 gives 2024/2025 and the next day gives 2025/2026.
        QTest::newRow("31 December") << QDate(2024, 12, 31) << "2024/2025";
        QTest::newRow("1 January") << QDate(2025, 1, 1) << "2025/2026";
        QTest::newRow("September") << QDate(2026, 9, 1) << "2026/2027";
    }
    void schoolYearCodes()
    {
        QFETCH(QDate, date);
        QFETCH(QString, code);
        QCOMPARE(schoolYearCodeFor(date), code);
    }

    void parseDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("french") << "13/12/2026" << QDate(2026, 12, 13);
        QTest::newRow("french short") << "3/2/2026" << QDate(2026, 2, 3);
        // Day-first reading fails because there is no month 31, so the month-first reading gives
        // 31 December; a date valid both ways, such as 3/2/2026, stays day-first.
        QTest::newRow("us when french fails") << "12/31/2026" << QDate(2026, 12, 31);
        QTest::newRow("iso") << "2026-12-13" << QDate(2026, 12, 13);
    }
    void parseDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(parseDateAnyLocale(text), date);
    }
    void unreadableDateRaisesTheLanguageMessage()
    {
        try {
            // Text that no reading accepts ends in a TAppException whose message blames the system
            // language; QFAIL runs only if the call returns normally.
            parseDateAnyLocale(QStringLiteral("le treize"));
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("La langue de votre système n'est pas reconnue")));
        }
    }

    void moneyFormats_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        // Thousands are grouped with spaces and decimals follow a comma: 1500000.5 with "#,##0.00"
        // gives "1 500 000,50".
        QTest::newRow("millions") << 1500000.0 << "#,##0" << "1 500 000";
        QTest::newRow("small") << 999.0 << "#,##0" << "999";
        QTest::newRow("thousand") << 1000.0 << "#,##0" << "1 000";
        QTest::newRow("zero") << 0.0 << "#,##0" << "0";
        QTest::newRow("negative") << -25000.0 << "#,##0" << "-25 000";
        QTest::newRow("decimals") << 1500000.5 << "#,##0.00" << "1 500 000,50";
        // The amount is rounded to the mask's precision before grouping, so 29999.999999 shows as
        // "30 000" and not "29 999".
        QTest::newRow("rounding noise") << 29999.999999 << "#,##0" << "30 000";
        QTest::newRow("no grouping") << 1234.5 << "0.00" << "1234,50";
    }
    void moneyFormats()
    {
        QFETCH(double, amount);
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QCOMPARE(money::formatMask(amount, mask), text);
    }
    void moneyComparesInCentimes()
    {
        // Amounts compare as whole centimes: 29999.999999 rounds to 3000000 centimes, equal to
        // 30000, so it is not less; 29999.99 is 2999999 centimes and is less.
        QVERIFY(!money::less(29999.999999, 30000));
        QVERIFY(money::equal(0.1 + 0.2, 0.3));
        QCOMPARE(money::add(0.1, 0.2), 0.3);
        QVERIFY(money::less(29999.99, 30000));
        double v = 0;
        // parse reads the grouped, comma-decimal form that formatMask writes, and returns false
        // for text that is no number.
        QVERIFY(money::parse(QStringLiteral("1 500 000,50"), v));
        QCOMPARE(v, 1500000.5);
        QVERIFY(!money::parse(QStringLiteral("abc"), v));
    }

    void moneyInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("centimes");
        QTest::newRow("grouped with comma") << "1 500 000,50" << true << qint64(150000050);
        QTest::newRow("no-break spaces") << QStringLiteral("25\u00A0000") << true << qint64(2500000);
        QTest::newRow("dot decimal") << "0.5" << true << qint64(50);
        QTest::newRow("negative") << "-1500" << true << qint64(-150000);
        // The accepted bound is one trillion, 100000000000000 centimes; one unit more is refused.
        QTest::newRow("at the bound") << "1000000000000" << true << qint64(100000000000000);
        QTest::newRow("nan") << "nan" << false << qint64(0);
        QTest::newRow("NaN") << "NaN" << false << qint64(0);
        QTest::newRow("inf") << "inf" << false << qint64(0);
        QTest::newRow("-infinity") << "-infinity" << false << qint64(0);
        // Any exponent form is refused, even one as small as 1e3, and so are nan, inf and
        // hexadecimal text.
        QTest::newRow("exponent") << "1e300" << false << qint64(0);
        QTest::newRow("small exponent") << "1e3" << false << qint64(0);
        QTest::newRow("beyond the bound") << "1000000000001" << false << qint64(0);
        QTest::newRow("many digits") << QString(400, QLatin1Char('9')) << false << qint64(0);
        QTest::newRow("two decimal marks") << "1,5,0" << false << qint64(0);
        QTest::newRow("hexadecimal") << "0x10" << false << qint64(0);
        QTest::newRow("blank") << "   " << false << qint64(0);
    }
    void moneyInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(qint64, centimes);
        // v starts at -7, so a refused parse can be seen to leave its output unchanged.
        double v = -7;
        QCOMPARE(money::parse(text, v), accepted);
        if (accepted)
            QCOMPARE(money::toCentimes(v), centimes);
        else
            QCOMPARE(v, -7.0); // left untouched
    }
    void centimesAreDefinedForEveryDouble()
    {
        // toCentimes gives a value for every double: NaN becomes 0, and infinities or huge
        // magnitudes clamp to plus or minus the 100000000000000-centime bound.
        QCOMPARE(money::toCentimes(std::numeric_limits<double>::quiet_NaN()), qint64(0));
        QCOMPARE(money::toCentimes(std::numeric_limits<double>::infinity()), qint64(100000000000000));
        QCOMPARE(money::toCentimes(-1e300), qint64(-100000000000000));
        QVERIFY(money::invalidAmountText().startsWith(QStringLiteral("Le montant saisi n'est pas valide")));
    }

    void uiLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("shown");
        const QString unsupported = QStringLiteral("La langue de votre système n'est pas prise en charge par VELTOR\r\nLa langue par défaut qui est le Français sera utilisée");
        const QString restartFr = QStringLiteral("Il est possible qu'un redémarrage de VELTOR soit nécessaire pour que la prise en compte du changement de la langue soit effectif");
        const QString restartEn = QStringLiteral("You MAY NEED to restart your application if you want to take into account this setting");
        // Columns: system locale, value already stored (empty for none), value expected
        // afterwards, and prompts expected in order. An unsupported locale stores French and shows
        // both notices, any French locale maps to fr-FR, any English one to ENG, and a locale
        // matching what is stored shows nothing.
        QTest::newRow("german") << "de_DE" << "" << "fr-FR" << QStringList{unsupported, restartFr};
        QTest::newRow("french first time") << "fr_FR" << "" << "fr-FR" << QStringList{restartFr};
        QTest::newRow("french again") << "fr_CM" << "fr-FR" << "fr-FR" << QStringList{};
        QTest::newRow("english") << "en_GB" << "fr-FR" << "ENG" << QStringList{restartEn};
        QTest::newRow("english again") << "en_US" << "ENG" << "ENG" << QStringList{};
    }
    void uiLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, before);
        QFETCH(QString, stored);
        QFETCH(QStringList, shown);
        // Each row uses an ini file in its own temporary directory, so stored values never carry
        // over between rows.
        QTemporaryDir dir;
        QSettings store(dir.filePath(QStringLiteral("lang.ini")), QSettings::IniFormat);
        const QString exe = QStringLiteral("/opt/tuitionix/tuitionix");
        // The key is the percent-encoded executable path, the key that selectUiLanguage is
        // expected to read and write.
        const QString key = QString::fromLatin1(QUrl::toPercentEncoding(exe));
        if (!before.isEmpty())
            store.setValue(key, before);
        selectUiLanguage(store, locale, exe);
        QCOMPARE(store.value(key).toString(), stored);
        QCOMPARE(services.prompts.texts(), shown);
    }

    void sqlScriptSplitting()
    {
        const QString script = QStringLiteral(
            "-- comment\n"
            "CREATE TABLE a (\n  id INT,\n  t VARCHAR(10) DEFAULT 'x;y'\n);\n"
            "\n"
            "DELIMITER $$\n"
            "CREATE FUNCTION f() RETURNS INT\nBEGIN\n  RETURN 1;\nEND$$\n"
            "DELIMITER ;\n"
            "INSERT INTO a VALUES (1, 'z');\n");
        // The comment line is dropped, the semicolon inside 'x;y' does not split, the DELIMITER $$
        // block stays one statement with its inner "RETURN 1;" and without the $$, and DELIMITER
        // lines and trailing delimiters are removed, which leaves three statements.
        const QStringList st = splitSqlScript(script);
        QCOMPARE(st.size(), 3);
        QVERIFY(st[0].startsWith(QStringLiteral("CREATE TABLE a")));
        QVERIFY(st[0].contains(QStringLiteral("'x;y'")));
        QVERIFY(st[1].contains(QStringLiteral("RETURN 1;")));
        QVERIFY(st[1].endsWith(QStringLiteral("END")));
        QCOMPARE(st[2], QStringLiteral("INSERT INTO a VALUES (1, 'z')"));
    }

    void operationErrorText()
    {
        // The detail follows the fixed French notice after a CR LF pair; showOperationError sends
        // that same text as an Error prompt.
        QCOMPARE(::operationErrorText(QStringLiteral("boom")),
                 QStringLiteral("Une erreur est survenue. Opération annulée.\r\nboom"));
        showOperationError(QStringLiteral("boom"));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{QStringLiteral("Une erreur est survenue. Opération annulée.\r\nboom")});
    }

    void sysInfoIsShort()
    {
        // Computer and user names must fit in 16 characters, and the local address must parse as
        // an IP address.
        QVERIFY(getComputerName().size() <= 16);
        QVERIFY(getSystemUserName().size() <= 16);
        QVERIFY(!QHostAddress(getLocalIPAddress()).isNull());
    }
};

TUITIONIX_TEST_MAIN(TestHelpers)
} // namespace tst_helpers

#include "tst_helpers.moc"
