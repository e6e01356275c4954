/*
 * Checks three shared reference-data rules: when two names count as the same entry, how user text
 * is escaped for SQL LIKE patterns, and how a combo-box list load begins. The duplicate and
 * escaping rows are pure string checks. likeOnServer runs the escaped pattern against a
 * TestDatabase, so the server's own LIKE matching is what is judged. loaderStart works on a bare
 * QComboBox that holds owned item data, so it can see when that data is freed.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/SqlText.h"
#include "ui/ComboLoader.h"
#include "ui/ReferenceLoad.h"

#include <QComboBox>
#include <QtTest>
#include "TestMain.h"

namespace tst_referencerules {

// The duplicate test, the LIKE escaping and the start of every list loader.
class TestReferenceRules : public QObject {
    Q_OBJECT
    TestServices services;

private slots:
    // Each row says whether sameReference should treat a and b as one entry. Together the rows fix
    // the rule: letters a-z compare without case, and blanks of any kind are dropped wherever they
    // are (spaces, tabs, no-break spaces). Accents and punctuation still count. For example '  6E
    // ' and '6e' match, while 'T.C' and 'TC' do not.
    void duplicateTest_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << "Sixième" << "Sixième" << true;
        QTest::newRow("case of a-z") << "FORM ONE" << "form one" << true;
        QTest::newRow("inner spaces") << "Form one" << "FORMONE" << true;
        QTest::newRow("leading/trailing blanks") << "  6E " << "6e" << true;
        QTest::newRow("tab and no-break space") << "6\tE\u00a0A" << "6ea" << true;
        QTest::newRow("accents not folded") << "Première" << "Premiere" << false;
        QTest::newRow("accented capitals not folded") << "ÉCOLE" << "école" << false;
        QTest::newRow("different text") << "5E" << "6E" << false;
        QTest::newRow("punctuation kept") << "T.C" << "TC" << false;
        // Blank-only text reduces to nothing, so an empty name and a single space count as the
        // same entry.
        QTest::newRow("both empty") << "" << " " << true;
    }
    void duplicateTest()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Both orders are checked because the rule must be symmetric: the duplicate test has to
        // give the same answer whichever entry is compared first.
        QCOMPARE(ref::sameReference(a, b), same);
        QCOMPARE(ref::sameReference(b, a), same);
    }

    // '!' is the escape character. It goes before '%' and '_', and it is doubled when it appears
    // in the text, so 'WOW!' becomes 'WOW!!'. Quotes pass through unchanged because the pattern is
    // sent as a bound value, not spliced into the SQL.
    void likeEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "SALLE" << "SALLE";
        QTest::newRow("percent") << "100%" << "100!%";
        QTest::newRow("underscore") << "A_B" << "A!_B";
        QTest::newRow("escape char itself") << "WOW!" << "WOW!!";
        QTest::newRow("quote stays data") << "L'ECOLE" << "L'ECOLE";
    }
    void likeEscape()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(sqltext::escapeLike(text), escaped);
        // likeContains puts '%' on both sides of the escaped text, while likePrefix only appends
        // one. So 'A_B' gives '%A!_B%' and 'A!_B%'.
        QCOMPARE(sqltext::likeContains(text), QLatin1Char('%') + escaped + QLatin1Char('%'));
        QCOMPARE(sqltext::likePrefix(text), escaped + QLatin1Char('%'));
    }

    // The escaped pattern matches the text itself only, on the real server.
    void likeOnServer_data()
    {
        // A plain letter still matches anywhere: '%A%' finds A_B, AXB and L'A, but none of 100%,
        // 1000 or X!Y.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("underscore is not a wildcard") << "A_B" << QStringList{QStringLiteral("A_B")};
        QTest::newRow("percent is not a wildcard") << "100%" << QStringList{QStringLiteral("100%")};
        QTest::newRow("escape char") << "X!" << QStringList{QStringLiteral("X!Y")};
        QTest::newRow("quote") << "'" << QStringList{QStringLiteral("L'A")};
        QTest::newRow("plain") << "A" << QStringList{QStringLiteral("A_B"), QStringLiteral("AXB"), QStringLiteral("L'A")};
    }
    void likeOnServer()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        // Each data row builds its own TestDatabase, and the expected lists assume the six rows
        // inserted below are the only salle rows.
        TestDatabase db;
        db.exec(QStringLiteral("INSERT INTO salle (nom) VALUES ('A_B'), ('AXB'), ('100%'), ('1000'), ('X!Y'), ('L''A')"));
        // LikeEscape is appended straight after the bound pattern. Rows come back sorted by nom,
        // which is the order the expected lists use. For example, searching '100%' binds
        // '%100!%%', which matches '100%' but not '1000'.
        QSqlQuery q = db.exec(QStringLiteral("SELECT nom FROM salle WHERE nom LIKE :p") + sqltext::LikeEscape +
                                  QStringLiteral(" ORDER BY nom"),
                              {{QStringLiteral("p"), sqltext::likeContains(search)}});
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, found);
    }

    void loaderStart()
    {
        QComboBox box;
        // The box starts with one item whose data it owns, so the test can tell whether a failed
        // start freed it.
        combo::addItem(&box, QStringLiteral("old"), std::make_unique<QString>(QStringLiteral("x")));
        // Missing year: refused before anything is freed.
        try {
            ref::beginLoad(&box, QStringLiteral("  "), ref::YearText::Indiquer);
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QCOMPARE(e.message(), QStringLiteral("Vous devez indiquer l'année scolaire."));
        }
        QCOMPARE(combo::ownedCount(&box), 1);
        try {
            // With a null box and NullBoxTextNoStop the call still throws, carrying the
            // null-component message.
            ref::beginLoad(nullptr, QStringLiteral("2023/2024"), ref::YearText::Passer, combo::NullBoxTextNoStop);
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QCOMPARE(e.message(), QStringLiteral("Impossible de charger un composant null"));
        }
        // A bad year code never reaches SQL.
        QVERIFY_THROWS_EXCEPTION(TAppException, ref::beginLoad(&box, QStringLiteral("2023/2024`; DROP")));
        // A valid year returns the year's database name (2023/2024 gives bd_2023_2024) and leaves
        // the box empty, with no owned data left.
        QCOMPARE(ref::beginLoad(&box, QStringLiteral("2023/2024")), QStringLiteral("bd_2023_2024"));
        QCOMPARE(box.count(), 0);
        QCOMPARE(combo::ownedCount(&box), 0);
    }
};

TUITIONIX_TEST_MAIN(TestReferenceRules)
} // namespace tst_referencerules

#include "tst_referencerules.moc"
