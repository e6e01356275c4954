/*
 * Checks how student matricules are built from a TCParamMatricule rule: random segment lengths and
 * alphabets, the validation pattern, which stored rule applies to a class, how numbered series
 * count on from the greatest taken value, generation inside a registration transaction, and the
 * screen that edits rules. Each test starts from a fresh TestDatabase filled by createSchool in
 * init, so rows written by one test never reach the next. Session rights and the prompt and sound
 * records in services are shared state, so each test sets them before the code it checks. The
 * screen tests drive widgets found by object name and then read the database.
 */
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "core/TransactionGuard.h"
#include "core/Session.h"
#include "students/UniteCParamMatricule.h"
#include "students/UnitGenerationMatricule.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QtTest>
#include "TestMain.h"

// Registers TCParamMatricule as a Qt meta-type so series_data can use it as a test data column.
Q_DECLARE_METATYPE(TCParamMatricule)

namespace tst_matricule {

namespace {

// Only the suffix gets lengths, a character class and a series flag here. The prefix and infix
// keep zero lengths and class "0", so they act as fixed text or, with "#", as absent segments. The
// default level "0" with code "####" is the school-wide scope. Across these tests "#" marks an
// absent segment and "*" a generated one.
TCParamMatricule rule(const QString &prefixe, const QString &infixe, const QString &suffixe, int sMin, int sMax,
                      const QString &sChar, const QString &serie, const QString &level = QStringLiteral("0"),
                      const QString &code = QStringLiteral("####"))
{
    return TCParamMatricule(prefixe, 0, 0, QStringLiteral("0"), infixe, 0, 0, QStringLiteral("0"), suffixe, sMin, sMax,
                            sChar, serie, level, code);
}

// The values are bound as named parameters. Suffix "*" with lengths 4..4, class "2" and series
// flag "1" makes a random four-digit draw, so only the prefix identifies the row.
void storeRule(TestDatabase &db, const QString &level, const QString &code, const QString &prefixe)
{
    // Fixed prefix and a random 4-digit suffix: the prefix tells which rule won.
    db.exec(QStringLiteral("INSERT INTO generation_matricule (prefixe, suffixe, suffixe_min, suffixe_max, suffixe_char, "
                           "suffixe_serie, level, code_entite) VALUES (:p, '*', 4, 4, '2', '1', :level, :code)"),
            {{QStringLiteral("p"), prefixe}, {QStringLiteral("level"), level}, {QStringLiteral("code"), code}});
}

} // namespace

// The test slots run in a fresh fixture each time: init builds the database and school, and
// cleanup releases them.
class TestMatricule : public QObject {
    Q_OBJECT
    TestServices services;
    // The test owns this database. It is created in init, dropped in cleanup and replaced in
    // builtInRuleCountsPerLetter.
    std::unique_ptr<TestDatabase> db;

    // The test fails and shows the generated value if Generate returns at all. Only TAppException
    // is caught, so any other exception type still ends the test. Its message must contain the
    // given fragment.
    void expectFailure(const TCParamMatricule &p, const QString &fragment)
    {
        try {
            const QString m = TCParamMatricule::Generate(p, false);
            QFAIL(qPrintable(QStringLiteral("generated ") + m));
        } catch (const TAppException &e) {
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
        }
    }

private slots:
    // The database is rebuilt before services.reset and createSchool, so recorded prompts and
    // sounds and the school rows all belong to this test alone.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
    }
    void cleanup() { db.reset(); }

    // Each row gives the length bounds and the exact set of lengths that many draws must produce.
    void randomLengths_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QList<int>>("lengths");
        // When min is below max the upper bound is excluded: bounds 2..5 give lengths 2, 3 and 4
        // only.
        QTest::newRow("min 2 max 5 never draws 5") << 2 << 5 << QList<int>{2, 3, 4};
        QTest::newRow("min = max") << 3 << 3 << QList<int>{3};
        // A negative bound on either side makes every draw one character long.
        QTest::newRow("negative min") << -1 << 4 << QList<int>{1};
        QTest::newRow("negative max") << 2 << -1 << QList<int>{1};
    }
    void randomLengths()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QList<int>, lengths);
        QSet<int> seen;
        // 400 draws make it very unlikely that an allowed length never shows up. The set
        // comparison therefore checks both that no other length appears and that every expected
        // length does.
        for (int i = 0; i < 400; ++i) {
            // Character class "1" must yield uppercase letters only, and the regex checks this on
            // each draw.
            const QString s = TCParamMatricule::randomSegment(min, max, QStringLiteral("1"));
            QVERIFY(QRegularExpression(QStringLiteral("^[A-Z]*$")).match(s).hasMatch());
            seen.insert(int(s.size()));
        }
        QCOMPARE(seen, QSet<int>(lengths.begin(), lengths.end()));
    }

    void patternsAndPadding()
    {
        // For year code "2023/2024" the built-in rule is prefix "24", then one letter, then three
        // digits, written with POSIX classes.
        QCOMPARE(TCParamMatricule::BuiltInRule(QStringLiteral("2023/2024")).pattern(),
                 QStringLiteral("^24[[:alpha:]]{1,1}[[:digit:]]{3,3}$"));
        // The dot of a fixed prefix is escaped and the absent infix adds nothing. The generated
        // suffix keeps its full configured range {2,5}, even though random draws stop at 4.
        QCOMPARE(rule(QStringLiteral("A.B"), QStringLiteral("#"), QStringLiteral("*"), 2, 5, QStringLiteral("0"),
                      QStringLiteral("1"))
                     .pattern(),
                 QStringLiteral("^A\\.B[[:alnum:]]{2,5}$"));
        // Zeros are added on the left up to the width. A longer number is never cut: 1234 at width
        // 3 stays "1234".
        QCOMPARE(TCParamMatricule::leftPad(7, 3), QStringLiteral("007"));
        QCOMPARE(TCParamMatricule::leftPad(1234, 3), QStringLiteral("1234"));
        // Class "9" gives the ten digits followed by the 26 uppercase letters.
        QCOMPARE(TCParamMatricule::alphabet(QStringLiteral("9")), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    }

    // Rules are written as "level:code:prefix". Level 3 is a class, 2 a level, 1 a section and 0
    // the school-wide code "####". Each row names the class to generate for and the prefix that
    // must win.
    void scopeOrder_data()
    {
        QTest::addColumn<QStringList>("rules"); // level:code:prefix
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("prefix");
        const QStringList all{"3:6EA:CL", "2:6E:NV", "1:ESG:SE", "0:####:ET"};
        QTest::newRow("class beats level") << all << "6EA" << "CL";
        // 6EB has no class rule but shares level 6E with 6EA, so the level rule NV applies.
        QTest::newRow("other class of the level") << all << "6EB" << "NV";
        // 5EA matches neither class nor level but lies in the same section, so SE applies.
        QTest::newRow("other level of the section") << all << "5EA" << "SE";
        QTest::newRow("other section") << all << "1TA" << "ET";
        // A class rule applies only to its own class. 6EA falls through to the school-wide rule
        // ET.
        QTest::newRow("rule of another class ignored") << QStringList{"3:6EB:CL", "0:####:ET"} << "6EA" << "ET";
        // A class absent from the school still gets the school-wide rule instead of an error.
        QTest::newRow("unknown class") << all << "ZZZ" << "ET";
    }
    void scopeOrder()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, classe);
        QFETCH(QString, prefix);
        // Each rule string is split on ':' and stored as level, code and prefix.
        for (const QString &r : rules) {
            const QStringList p = r.split(QLatin1Char(':'));
            storeRule(*db, p[0], p[1], p[2]);
        }
        // The rule is looked up from the class and year code. The last argument false asks for a
        // real matricule, not the sample that sampleNeverReadsPersonne checks with true.
        const QString m = TCParamMatricule::Generate(classe, db->yearCode(), false);
        // Every stored rule adds exactly four random digits, so the pattern is the winning prefix
        // followed by four digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + prefix + QStringLiteral("[0-9]{4}$")).match(m).hasMatch(),
                 qPrintable(m));
    }

    // No row is stored in generation_matricule, so the built-in rule applies.
    void builtInRuleCountsPerLetter()
    {
        // The rule reads the code's 8th and 9th characters: 7023/7024 gives 24.
        db.reset();
        // The fixture database is replaced by one with another year code, and the school is
        // created again in it.
        db = std::make_unique<TestDatabase>(QStringLiteral("7023/7024"));
        createSchool(*db);
        // With no student yet, the series under whichever letter is drawn starts at 001.
        const QString first = TCParamMatricule::Generate(QStringLiteral("6EA"), db->yearCode(), false);
        QVERIFY2(QRegularExpression(QStringLiteral("^24[A-Z]001$")).match(first).hasMatch(), qPrintable(first));
        // Each of the 26 letters now holds 001 in class 6EA.
        for (char c = 'A'; c <= 'Z'; ++c)
            insertEleve(*db, QStringLiteral("24") + QLatin1Char(c) + QStringLiteral("001"), QStringLiteral("N"), {},
                        QStringLiteral("6EA"));
        // Every letter's series has reached 001, so whatever letter is drawn the next value must
        // be 002.
        const QString next = TCParamMatricule::Generate(QStringLiteral("6EA"), db->yearCode(), false);
        QVERIFY2(QRegularExpression(QStringLiteral("^24[A-Z]002$")).match(next).hasMatch(), qPrintable(next));
    }

    void generatedShapes_data()
    {
        QTest::addColumn<QString>("prefixe");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("chars");
        QTest::addColumn<QString>("shape");
        // Class "2" is digits, "0" is digits and uppercase letters, "1" is letters only.
        QTest::newRow("fixed AB + random 4 digits") << "AB" << 4 << 4 << "2" << "^AB[0-9]{4}$";
        // The bounds 2..5 draw lengths 2 to 4, as randomLengths shows, so the shape stops at 4.
        QTest::newRow("random alnum 2..5 gives 2..4") << "X" << 2 << 5 << "0" << "^X[0-9A-Z]{2,4}$";
        // Prefix "#" is absent, so the whole matricule is the generated suffix.
        QTest::newRow("random letters") << "#" << 3 << 3 << "1" << "^[A-Z]{3}$";
    }
    void generatedShapes()
    {
        QFETCH(QString, prefixe);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, chars);
        QFETCH(QString, shape);
        const TCParamMatricule p = rule(prefixe, QStringLiteral("#"), QStringLiteral("*"), min, max, chars,
                                        QStringLiteral("1"));
        const QRegularExpression re(shape);
        // 60 draws per row check that every random outcome keeps the shape, not just one of them.
        for (int i = 0; i < 60; ++i) {
            const QString m = TCParamMatricule::Generate(p, false);
            QVERIFY2(re.match(m).hasMatch(), qPrintable(m));
        }
    }

    void series_data()
    {
        QTest::addColumn<TCParamMatricule>("param");
        QTest::addColumn<QStringList>("existing"); // class:matricule
        QTest::addColumn<QString>("expected");
        // Fixed "24", fixed infix "K" and a three-digit numbered series (serie "0") in the
        // school-wide scope.
        const TCParamMatricule k = rule(QStringLiteral("24"), QStringLiteral("K"), QStringLiteral("*"), 3, 3,
                                        QStringLiteral("2"), QStringLiteral("0"));
        QTest::newRow("first of the series") << k << QStringList{} << "24K001";
        // The count goes on from the greatest value, 007, to 008. The gap from 002 to 006 is not
        // filled.
        QTest::newRow("counts from the greatest") << k << QStringList{"6EA:24K001", "6EA:24K007"} << "24K008";
        // 24K0015 has a four-digit tail, longer than the three-digit suffix, so it is not part of
        // the series. The greatest member stays 24K001.
        QTest::newRow("longer foreign matricule ignored") << k << QStringList{"6EA:24K001", "6EA:24K0015"} << "24K002";
        // 24J900 has another prefix, so the K series is empty and starts at 001.
        QTest::newRow("other prefix ignored") << k << QStringList{"6EA:24J900"} << "24K001";
        // In its class the series is empty, but S01 is held elsewhere: count up.
        QTest::newRow("class series skips a taken value")
            << rule(QStringLiteral("S"), QStringLiteral("#"), QStringLiteral("*"), 2, 2, QStringLiteral("2"),
                    QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("6EA"))
            << QStringList{"6EB:S01", "6EB:S02"} << "S03";
        // In the level 6E scope only 6EB:N04 counts. 5EA belongs to another level and is ignored,
        // so the result is N05.
        QTest::newRow("level series") << rule(QStringLiteral("N"), QStringLiteral("#"), QStringLiteral("*"), 2, 2,
                                              QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("2"),
                                              QStringLiteral("6E"))
                                      << QStringList{"6EB:N04", "5EA:N09"} << "N05";
        // In the section ESG scope, 6EB:N04 and 5EA:N09 count, which gives N10. N10 is held by 1TA
        // outside the section, so the count moves on to N11.
        QTest::newRow("section series") << rule(QStringLiteral("N"), QStringLiteral("#"), QStringLiteral("*"), 2, 2,
                                                QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"),
                                                QStringLiteral("ESG"))
                                        << QStringList{"6EB:N04", "5EA:N09", "1TA:N10"} << "N11";
        // The "_" in the prefix is a LIKE wildcard. AB55 must not be taken as a series member, so
        // only A_03 counts and A_04 follows.
        QTest::newRow("prefix with LIKE wildcards")
            << rule(QStringLiteral("A_"), QStringLiteral("#"), QStringLiteral("*"), 2, 2, QStringLiteral("2"),
                    QStringLiteral("0"))
            << QStringList{"6EA:AB55", "6EA:A_03"} << "A_04";
    }
    void series()
    {
        QFETCH(TCParamMatricule, param);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        // Each entry is split into class and matricule, and the matricule is inserted as a student
        // of that class.
        for (const QString &e : existing) {
            const QStringList p = e.split(QLatin1Char(':'));
            insertEleve(*db, p[1], QStringLiteral("N"), {}, p[0]);
        }
        // The rule is passed directly, so no scope lookup takes place.
        QCOMPARE(TCParamMatricule::Generate(param, false), expected);
    }

    // Registration writes the matricule in the transaction that generates it;
    // another desk that committed the same value first makes it take the next.
    void generatedAndInsertedInOneTransaction_data()
    {
        // Empty means both inserts succeed. "refused" throws before any row is written. "half"
        // throws after the personne row.
        QTest::addColumn<QString>("failure"); // how the insert fails; empty: it does not
        QTest::addColumn<QString>("expected");
        // The other desk commits 24K001 after this desk's read view is fixed, so this desk still
        // sees an empty series. The test expects GenerateAndInsert to move on to 24K002 after the
        // 24K001 insert fails against that committed row.
        QTest::newRow("taken by another desk meanwhile") << "" << "24K002";
        // Any failure other than the taken matricule reaches the caller with its message
        // unchanged.
        QTest::newRow("any other failure passes on") << "refused" << "<failed> refused";
        // The personne row is already written when the exception comes. The guard is never
        // committed, so the test expects that row to be gone.
        QTest::newRow("half-done insert leaves nothing") << "half" << "<failed> half";
    }
    void generatedAndInsertedInOneTransaction()
    {
        QFETCH(QString, failure);
        QFETCH(QString, expected);
        const TCParamMatricule k = rule(QStringLiteral("24"), QStringLiteral("K"), QStringLiteral("*"), 3, 3,
                                        QStringLiteral("2"), QStringLiteral("0"));
        // The cloned connection acts as a second desk. Its statements run outside this desk's
        // transaction.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(dataModule().yearConnection(), QStringLiteral("other_desk"));
        QVERIFY(other.open());
        // GenerateAndInsert calls this with each candidate. It writes personne and then eleve on
        // the year connection, and the failure cases throw between the two inserts.
        const auto insert = [&](const QString &mat) {
            dataModule().execYear(QStringLiteral("INSERT INTO personne (mat, nom) VALUES (:m, 'Nouveau')"),
                                  {{QStringLiteral("m"), mat}});
            if (failure == QLatin1String("half"))
                throw TAppException(QStringLiteral("half"));
            if (failure == QLatin1String("refused"))
                throw TAppException(QStringLiteral("refused"));
            dataModule().execYear(QStringLiteral("INSERT INTO eleve (mat, idclasse) VALUES (:m, '6EA')"),
                                  {{QStringLiteral("m"), mat}});
        };
        QString got;
        {
            // The guard opens this desk's transaction. The block ends without commit on every
            // failure path.
            TTransactionGuard guard;
            // This first read also fixes the transaction's view before the other desk writes
            // 24K001.
            QCOMPARE(db->count(QStringLiteral("personne")), 0); // this desk's snapshot
            QVERIFY_THROWS_NO_EXCEPTION(TALDataModule::exec(
                other, QStringLiteral("INSERT INTO personne (mat, nom) VALUES ('24K001', 'Autre guichet')")));
            try {
                // Commit happens only after a successful generate-and-insert, so on a failure the
                // guard leaves this desk's rows unwritten.
                got = TCParamMatricule::GenerateAndInsert(k, insert);
                guard.commit();
            } catch (const TAppException &e) {
                got = QStringLiteral("<failed> ") + e.message();
            }
        }
        // The handle is cleared before removeDatabase, because Qt expects no QSqlDatabase object
        // to still use a connection when it is removed.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_desk"));
        QCOMPARE(got, expected);
        // In every case the other desk's committed row is left as it was.
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom FROM personne WHERE mat = '24K001'")).toString(),
                 QStringLiteral("Autre guichet"));
        // On success the table holds the other desk's row plus 24K002, which makes 2. On failure
        // only the other desk's row remains.
        QCOMPARE(db->count(QStringLiteral("personne")), failure.isEmpty() ? 2 : 1);
        // An eleve row exists only when both inserts succeeded.
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = '24K002'")), failure.isEmpty() ? 1 : 0);
    }

    void savingARuleNeedsTheRight()
    {
        // This shows that a student-adding right alone cannot save a rule, even when archive
        // editing is allowed.
        session().Droits = QStringList{QStringLiteral("ELEVE_AJOUT")};
        session().CanEditArchive = true;
        const TCParamMatricule k = rule(QStringLiteral("24"), QStringLiteral("K"), QStringLiteral("*"), 3, 3,
                                        QStringLiteral("2"), QStringLiteral("0"));
        QVERIFY_THROWS_EXCEPTION(TRefusal, saveParamMatricule(k, QStringLiteral("admin")));
        session().Droits = QStringList{QStringLiteral("PARAMETRES_FORMAT_MATRICULE")};
        session().CanEditArchive = false;
        // The matricule-format right without archive editing is also refused.
        QVERIFY_THROWS_EXCEPTION(TRefusal, saveParamMatricule(k, QStringLiteral("admin")));
        // Neither refusal writes a rule or a journal entry.
        QCOMPARE(db->count(QStringLiteral("generation_matricule")), 0);
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    // The series lookup escapes its LIKE pattern in a way that holds whatever
    // the server's handling of backslashes.
    void seriesWithoutBackslashEscapes()
    {
        // Backslashes stop acting as escapes in string literals on this connection, so the series
        // lookup must find its matches without relying on them.
        QVERIFY_THROWS_NO_EXCEPTION(
            dataModule().execYear(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')")));
        insertEleve(*db, QStringLiteral("AB55"), QStringLiteral("N"), {}, QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("A_03"), QStringLiteral("N"), {}, QStringLiteral("6EA"));
        // A!_07 differs from the A_ prefix in its second character, so it must not count as a
        // series member.
        insertEleve(*db, QStringLiteral("A!_07"), QStringLiteral("N"), {}, QStringLiteral("6EA"));
        const TCParamMatricule p = rule(QStringLiteral("A_"), QStringLiteral("#"), QStringLiteral("*"), 2, 2,
                                        QStringLiteral("2"), QStringLiteral("0"));
        QString m;
        QVERIFY_THROWS_NO_EXCEPTION(m = TCParamMatricule::Generate(p, false));
        // Only A_03 belongs to the series, so the next value is A_04.
        QCOMPARE(m, QStringLiteral("A_04"));
    }

    void nonNumericTailRestartsAtOne()
    {
        // Infix of 1 or 2 characters: 24cA001 is the greatest of the series
        // "24c" and its tail "A001" is no number.
        const TCParamMatricule p(QStringLiteral("24"), 0, 0, QStringLiteral("0"), QStringLiteral("*"), 1, 2,
                                 QStringLiteral("0"), QStringLiteral("*"), 3, 3, QStringLiteral("2"),
                                 QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("####"));
        // Class "0" gives every digit and uppercase letter that a one-character infix can take.
        const QString alnum = TCParamMatricule::alphabet(QStringLiteral("0"));
        // Each possible infix gets both 24cA001 and 24c005 as existing students.
        for (const QChar c : alnum) {
            insertEleve(*db, QStringLiteral("24") + c + QStringLiteral("A001"), QStringLiteral("N"), {},
                        QStringLiteral("6EA"));
            insertEleve(*db, QStringLiteral("24") + c + QStringLiteral("005"), QStringLiteral("N"), {},
                        QStringLiteral("6EA"));
        }
        // randomSegment with bounds 1..2 always draws one character, so the infix has length 1.
        // 24c001 is free for every c, so restarting at one gives 24c001, while counting on from
        // 005 would have given 006.
        const QString m = TCParamMatricule::Generate(p, false);
        QVERIFY2(QRegularExpression(QStringLiteral("^24[0-9A-Z]001$")).match(m).hasMatch(), qPrintable(m));
    }

    void exhaustedRulesStopWithAMessage()
    {
        // Z1 to Z9 fill every one-digit value the series can count to. The next value, 10, does
        // not fit one digit, so the series is complete.
        for (int i = 1; i <= 9; ++i)
            insertPersonne(*db, QStringLiteral("Z%1").arg(i));
        expectFailure(rule(QStringLiteral("Z"), QStringLiteral("#"), QStringLiteral("*"), 1, 1, QStringLiteral("2"),
                           QStringLiteral("0")),
                      QStringLiteral("la série des matricules commençant par \"Z\" est complète"));
        // Y0 to Y9 take all ten digits a random one-digit draw can give, so no value is left.
        for (int i = 0; i <= 9; ++i)
            insertPersonne(*db, QStringLiteral("Y%1").arg(i));
        expectFailure(rule(QStringLiteral("Y"), QStringLiteral("#"), QStringLiteral("*"), 1, 1, QStringLiteral("2"),
                           QStringLiteral("1")),
                      QStringLiteral("toutes les valeurs permises par le format des matricules sont déjà attribuées"));
        // A series under a drawn letter goes on under another letter.
        for (char c = 'A'; c <= 'Y'; ++c)
            for (int i = 1; i <= 9; ++i)
                insertPersonne(*db, QStringLiteral("W") + QLatin1Char(c) + QString::number(i));
        // Prefix W, one generated letter as infix (class "1"), then a one-digit numbered suffix.
        // The letters A to Y are full from 1 to 9, so only WZ1 is free.
        const TCParamMatricule letters(QStringLiteral("W"), 0, 0, QStringLiteral("0"), QStringLiteral("*"), 1, 1,
                                       QStringLiteral("1"), QStringLiteral("*"), 1, 1, QStringLiteral("2"),
                                       QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("####"));
        QCOMPARE(TCParamMatricule::Generate(letters, false), QStringLiteral("WZ1"));
    }

    void invalidRuleIsRefused()
    {
        // Suffix bounds 5..2 make Generate throw instead of producing a value.
        expectFailure(rule(QStringLiteral("A"), QStringLiteral("#"), QStringLiteral("*"), 5, 2, QStringLiteral("2"),
                           QStringLiteral("1")),
                      QStringLiteral("La longueur minimale du suffixe ne peut pas dépasser sa longueur maximale."));
    }

    void sampleNeverReadsPersonne()
    {
        // 24K001 is already held, so a real generation would not return it.
        insertEleve(*db, QStringLiteral("24K001"), QStringLiteral("N"), {}, QStringLiteral("6EA"));
        const TCParamMatricule k = rule(QStringLiteral("24"), QStringLiteral("K"), QStringLiteral("*"), 3, 3,
                                        QStringLiteral("2"), QStringLiteral("0"));
        // After the rename any read of personne fails, so the next call proves that a sample never
        // touches that table.
        db->exec(QStringLiteral("RENAME TABLE personne TO personne_hidden"));
        // The example may show a taken matricule.
        QCOMPARE(TCParamMatricule::Generate(k, true), QStringLiteral("24K001"));
        // A random sample also works without personne.
        const QString random = TCParamMatricule::Generate(
            rule(QStringLiteral("R"), QStringLiteral("#"), QStringLiteral("*"), 3, 3, QStringLiteral("1"),
                 QStringLiteral("1")),
            true);
        QVERIFY(QRegularExpression(QStringLiteral("^R[A-Z]{3}$")).match(random).hasMatch());
        // A real generation does read personne, so it fails after the rename.
        QVERIFY_THROWS_EXCEPTION(TAppException, TCParamMatricule::Generate(k, false));
    }

    void unreadableRuleIsReported()
    {
        // With the rules table gone, looking up a class's rule fails, and the message must say the
        // format could not be read.
        db->exec(QStringLiteral("DROP TABLE generation_matricule"));
        try {
            TCParamMatricule::Generate(QStringLiteral("6EA"), db->yearCode(), false);
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Impossible de lire le format des matricules")),
                     qPrintable(e.message()));
        }
    }

    void findByLevelCodeEntite()
    {
        // Two school-wide rows are stored, the first with code "ANY".
        storeRule(*db, QStringLiteral("0"), QStringLiteral("ANY"), QStringLiteral("E1"));
        storeRule(*db, QStringLiteral("0"), QStringLiteral("####"), QStringLiteral("E2"));
        storeRule(*db, QStringLiteral("2"), QStringLiteral("6E"), QStringLiteral("NV"));
        // At level 0 the code is not matched. Asking for "####" returns E1, which was stored first
        // under code "ANY".
        const auto school = TCParamMatricule::FindByLevelCodeEntite(QStringLiteral("0"), QStringLiteral("####"));
        QVERIFY(school);
        QCOMPARE(school->GetPrefixe(), QStringLiteral("E1")); // first row of the scope
        // A level rule is found by its exact level and code, and every stored field is read back
        // as storeRule wrote it.
        const auto level = TCParamMatricule::FindByLevelCodeEntite(QStringLiteral("2"), QStringLiteral("6E"));
        QVERIFY(level);
        QCOMPARE(level->GetSuffixe(), QStringLiteral("*"));
        QCOMPARE(level->GetSuffixeMax(), 4);
        QCOMPARE(level->GetSuffixeChar(), QStringLiteral("2"));
        QCOMPARE(level->GetSuffixeSerie(), QStringLiteral("1"));
        QCOMPARE(level->GetCodeEntite(), QStringLiteral("6E"));
        // The id comes from the database, so a found row has a positive id.
        QVERIFY(level->GetId() > 0);
        // No row exists for level 2 and code 5E, so the result tests false.
        QVERIFY(!TCParamMatricule::FindByLevelCodeEntite(QStringLiteral("2"), QStringLiteral("5E")));
    }

    void screenInput_data()
    {
        QTest::addColumn<QList<int>>("types"); // 0 absent, 1 value, 2 generated; prefix, infix, suffix
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<int>>("lengths"); // min, max of each segment
        QTest::addColumn<QString>("refusal");
        // Each segment gets min 1 and max 1, except the suffix, which gets 3..3.
        const QList<int> l{1, 1, 1, 1, 3, 3};
        QTest::newRow("valid") << QList<int>{1, 0, 2} << QStringList{"AB", "", ""} << l << "";
        // A value made only of spaces counts as empty.
        QTest::newRow("empty prefix value") << QList<int>{1, 0, 2} << QStringList{"  ", "", ""} << l
                                            << "Vous devez saisir la valeur du prefixe.";
        QTest::newRow("empty infix value") << QList<int>{0, 1, 2} << QStringList{"", "", ""} << l
                                           << "Vous devez saisir la valeur de l'infixe.";
        QTest::newRow("empty suffix value") << QList<int>{2, 0, 1} << QStringList{"", "", ""} << l
                                            << "Vous devez saisir la valeur du suffixe.";
        // Two fixed values and one absent segment leave nothing generated, which is refused.
        QTest::newRow("nothing generated")
            << QList<int>{1, 0, 1} << QStringList{"A", "", "B"} << l
            << "Au moins une composante (Préfixe, Infixe ou Suffixe) doit être générée. Veuillez que c'est le cas";
        QTest::newRow("min above max") << QList<int>{0, 0, 2} << QStringList{"", "", ""} << QList<int>{0, 0, 0, 0, 4, 2}
                                       << "La longueur minimale du suffixe ne peut pas dépasser sa longueur maximale.";
        // A generated prefix with a maximum length of 0 would always be empty.
        QTest::newRow("empty generated segment") << QList<int>{2, 0, 0} << QStringList{"", "", ""}
                                                 << QList<int>{0, 0, 0, 0, 0, 0}
                                                 << "La longueur maximale du préfixe doit être d'au moins 1 caractère.";
        // "*" is refused as a fixed value because stored rules use it to mark a generated segment.
        QTest::newRow("reserved text") << QList<int>{1, 0, 2} << QStringList{"*", "", ""} << l
                                       << "La valeur du préfixe ne peut pas être \"*\".";
        // The maximum lengths add up to 20 + 20 + 1 = 41, one over the 40-character limit.
        QTest::newRow("too long") << QList<int>{2, 2, 2} << QStringList{"", "", ""}
                                  << QList<int>{1, 20, 1, 20, 1, 1}
                                  << "Un matricule ne peut pas dépasser 40 caractères : veuillez réduire les longueurs.";
    }
    void screenInput()
    {
        QFETCH(QList<int>, types);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, lengths);
        QFETCH(QString, refusal);
        // The three entries are prefix, infix and suffix, in that order. Every entry uses
        // character class 2.
        TSegmentSaisie s[3];
        for (int i = 0; i < 3; ++i) {
            s[i].type = types[i];
            s[i].valeur = values[i];
            s[i].charClass = 2;
            s[i].min = lengths[2 * i];
            s[i].max = lengths[2 * i + 1];
        }
        TCParamMatricule out;
        // buildParamMatricule returns the refusal text, or an empty string when it accepts the
        // input and fills out.
        QCOMPARE(buildParamMatricule(s[0], s[1], s[2], QStringLiteral("2"), QStringLiteral("6E"), out), refusal);
        if (refusal.isEmpty()) {
            // A fixed prefix is stored as its text, an absent infix as "#" and a generated suffix
            // as "*". Level and code are passed through unchanged.
            QCOMPARE(out.GetPrefixe(), QStringLiteral("AB"));
            QCOMPARE(out.GetPrefixeMin(), 0); // fixed segments keep 0 lengths
            QCOMPARE(out.GetInfixe(), QStringLiteral("#"));
            QCOMPARE(out.GetSuffixe(), QStringLiteral("*"));
            QCOMPARE(out.GetSuffixeChar(), QStringLiteral("2"));
            QCOMPARE(out.GetLevel(), QStringLiteral("2"));
            QCOMPARE(out.GetCodeEntite(), QStringLiteral("6E"));
        }
    }

    void screenSavesTheRuleOfItsScope()
    {
        // The login is set here because a save also writes a journal entry.
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("PARAMETRES_FORMAT_MATRICULE")};
        TFormGenerationMatricule form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("VELTOR Tuitionix - Paramètres de génération des matricules"));
        auto *portee = form.findChild<QComboBox *>(QStringLiteral("ComboBoxPortee"));
        auto *classe = form.findChild<QComboBox *>(QStringLiteral("ComboBoxClasse"));
        auto *typeP = form.findChild<QComboBox *>(QStringLiteral("ComboBoxTypePrefixe"));
        auto *valeurP = form.findChild<QLineEdit *>(QStringLiteral("EditValeurPrefixe"));
        auto *typeS = form.findChild<QComboBox *>(QStringLiteral("ComboBoxTypeSuffixe"));
        auto *charS = form.findChild<QComboBox *>(QStringLiteral("ComboBoxCaractereSuffixe"));
        auto *minS = form.findChild<QSpinBox *>(QStringLiteral("SpinEditMinSuffixe"));
        auto *maxS = form.findChild<QSpinBox *>(QStringLiteral("SpinEditMaxSuffixe"));
        auto *exemple = form.findChild<QLineEdit *>(QStringLiteral("EditExemple"));
        auto *save = form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"));
        // Each widget is found by its object name, and the test fails early if any of them is
        // missing.
        QVERIFY(portee && classe && typeP && valeurP && typeS && charS && minS && maxS && exemple && save);
        QVERIFY(save->isEnabled());

        // Index 3 is the class scope. It enables the class list, which starts on 6EA.
        portee->setCurrentIndex(3); // Une classe
        QVERIFY(classe->isEnabled());
        QCOMPARE(form.currentCodeEntite(), QStringLiteral("6EA"));
        // The prefix type starts as absent, so its value field is disabled.
        QVERIFY(!valeurP->isEnabled());
        // Type index 1 is a fixed value. It enables the text field and disables the length fields.
        typeP->setCurrentIndex(1);
        QVERIFY(valeurP->isEnabled() && !minS->isEnabled());
        QTest::keyClicks(valeurP, QStringLiteral("CL"));
        // The suffix is set to generated (index 2) with digits (index 2).
        typeS->setCurrentIndex(2);
        charS->setCurrentIndex(2);
        // The maximum is raised before the minimum, so the two values never pass through min above
        // max on the way.
        maxS->setValue(3);
        minS->setValue(3);
        // The sample shows the first value of the numbered series.
        QCOMPARE(exemple->text(), QStringLiteral("CL001"));

        // min above max is refused, nothing written.
        minS->setValue(2);
        maxS->setValue(1);
        // While the rule is invalid the sample is cleared.
        QVERIFY(exemple->text().isEmpty());
        // Saving shows the refusal as a prompt, and no rule row is written.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("La longueur minimale du suffixe ne peut pas dépasser sa longueur maximale."));
        QCOMPARE(db->count(QStringLiteral("generation_matricule")), 0);

        maxS->setValue(3);
        minS->setValue(3);
        // The records are cleared so that only this save's sound is checked.
        services.reset();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        // The saved row holds the class scope, an absent infix stored as '#' and the numbered
        // series flag '0'.
        QCOMPARE(db->count(QStringLiteral("generation_matricule"),
                           QStringLiteral("level = '3' AND code_entite = '6EA' AND prefixe = 'CL' AND suffixe = '*' "
                                          "AND suffixe_min = 3 AND suffixe_max = 3 AND suffixe_char = '2' "
                                          "AND suffixe_serie = '0' AND infixe = '#'")),
                 1);
        // A successful save writes exactly one journal entry.
        QCOMPARE(db->count(QStringLiteral("journal")), 1);

        // Another class shows no rule; coming back shows the saved one.
        classe->setCurrentIndex(1);
        QCOMPARE(typeP->currentIndex(), 0);
        QVERIFY(exemple->text().isEmpty());
        // Going back to 6EA reloads its saved rule into the widgets.
        classe->setCurrentIndex(0);
        QCOMPARE(valeurP->text(), QStringLiteral("CL"));
        QCOMPARE(exemple->text(), QStringLiteral("CL001"));

        // A second save updates the same row.
        valeurP->setText(QStringLiteral("CX"));
        QTest::mouseClick(save, Qt::LeftButton);
        // The row count stays at 1, so the second save updated the row of the 6EA scope instead of
        // adding one.
        QCOMPARE(db->count(QStringLiteral("generation_matricule")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT prefixe FROM generation_matricule")).toString(), QStringLiteral("CX"));
        // The new student of that class gets it.
        QCOMPARE(TCParamMatricule::Generate(QStringLiteral("6EA"), db->yearCode(), false), QStringLiteral("CX001"));
    }

    void commandOpener()
    {
        session().Droits = QStringList{QStringLiteral("PARAMETRES_FORMAT_MATRICULE")};
        QString title;
        bool canSave = false;
        // While this runner is set, opening a dialog records its title and the save button state,
        // then closes it and returns 0, so no modal loop runs.
        modal::setRunner([&](QDialog *dialog) {
            title = dialog->windowTitle();
            canSave = dialog->findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"))->isEnabled();
            dialog->close();
            return 0;
        });
        TFormGenerationMatricule::open(nullptr);
        // The default runner is put back so that later tests open dialogs normally.
        modal::setRunner({});
        QCOMPARE(title, QStringLiteral("VELTOR Tuitionix - Paramètres de génération des matricules"));
        QVERIFY(canSave);
    }

    void screenWithoutRightOrLists()
    {
        // With no rights at all, the save button is disabled.
        session().Droits.clear();
        {
            TFormGenerationMatricule form;
            QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"))->isEnabled());
        }
        session().Droits = QStringList{QStringLiteral("PARAMETRES_FORMAT_MATRICULE")};
        // With the right but without archive editing, saving stays disabled.
        session().CanEditArchive = false;
        {
            TFormGenerationMatricule form;
            QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"))->isEnabled());
        }
        session().CanEditArchive = true;
        // Removing the classes of level 6E leaves the class scope with nothing to list, which
        // raises a warning.
        db->exec(QStringLiteral("DELETE FROM classe WHERE niv = '6E'"));
        TFormGenerationMatricule form;
        auto *portee = form.findChild<QComboBox *>(QStringLiteral("ComboBoxPortee"));
        portee->setCurrentIndex(3);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning),
                 QStringList{QStringLiteral("Veuillez créer les Classes")});
        // Clicking save without a class writes no rule.
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(db->count(QStringLiteral("generation_matricule")), 0);
        // The prompt records are cleared so the section warning is checked on its own.
        services.reset();
        db->exec(QStringLiteral("DELETE FROM section"));
        // Index 1 is the section scope, and with no sections it warns.
        portee->setCurrentIndex(1);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning),
                 QStringList{QStringLiteral("Veuillez créer les sections")});
    }
};

TUITIONIX_TEST_MAIN(TestMatricule)
} // namespace tst_matricule

#include "tst_matricule.moc"
