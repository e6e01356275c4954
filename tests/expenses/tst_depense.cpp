/*
 * Exercises the expense operations against a live MySQL test database: proposing and reserving
 * expense numbers, recording expenses with their lines, changing and cancelling lines, managing
 * categories and charges with their ceilings and duplicate labels, and loading the category
 * chooser. Each slot gets a fresh TestDatabase from init and drops it in cleanup, so no rows carry
 * over between slots. Fixture helpers in xfix write rows directly and can fix the server clock.
 * The depenseops calls under test are wrapped in refusal, which turns their outcome into a
 * comparable string: the refusal message, "<accepted>" when nothing is thrown, or a
 * "<failed>"-prefixed text. Most slots end by checking both the returned values and the tables or
 * journal rows left behind.
 */
#include "ExpenseFixture.h"
#include "TestDatabase.h"
#include "ScreenTest.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/ReferenceRules.h"
#include "core/TransactionGuard.h"
#include "expenses/DepenseOps.h"
#include "expenses/ExpensesUi.h"
#include "expenses/UniteCCategorieCharge.h"
#include "ui/ComboLoader.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlError>
#include <QThread>
#include <QtTest>
#include <thread>
#include "TestMain.h"

namespace tst_depense {

using namespace depenseops;

// Chart of charges, expense numbers, expenses and their journal.
using testsupport::refusal;

// Qt Test class: each private slot is one test case, and each slot with a _data twin runs once per
// row added there.
class TestDepense : public QObject {
    Q_OBJECT
    TestServices services;
    // Owned here and rebuilt per test; every fixture call and direct query in the slots goes
    // through it, so it must be set by init before use.
    std::unique_ptr<TestDatabase> db;

    // Row count shorthand used to check that refused operations leave the tables untouched.
    int count(const QString &table) { return db->count(table); }

private slots:
    void init()
    {
        // A new database per test keeps earlier rows, triggers and session variables from leaking
        // into the next case.
        db = std::make_unique<TestDatabase>();
        // Services are reset after the new database exists so the session state the operations
        // read, such as rights and the archive flag changed by some tests, starts from its
        // defaults again.
        services.reset();
        xfix::econome();
    }
    void cleanup()
    {
        // Puts the session clock back to the real time, since xfix::horloge can pin the server
        // date used for automatic numbering; guarded because init may have failed before db was
        // set.
        if (db)
            db->execGlobal(QStringLiteral("SET TIMESTAMP = DEFAULT"));
        // Destroying the database here, rather than in the next init, releases it even after the
        // last test.
        db.reset();
    }

    // ---- numbers

    void nextNumber_data()
    {
        // Numbers already in the table, inserted before asking for the next one.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("expected");
        // Numbers follow year.month.sequence with no zero padding, and an empty table starts at
        // sequence 1.
        QTest::newRow("first of October") << QStringList{} << QDate(2024, 10, 1) << "2024.10.1";
        // Only March 2024 numbers count: 2024.3.1 and 2024.3.2 give 2024.3.3, while 2024.2.1 is
        // ignored.
        QTest::newRow("third of March") << QStringList{"2024.3.1", "2024.3.2", "2024.2.1"} << QDate(2024, 3, 20)
                                        << "2024.3.3";
        // Later months of the same year do not influence January: only 2024.1.1 matches, so the
        // result is 2024.1.2.
        QTest::newRow("January after October-December")
            << QStringList{"2024.10.1", "2024.11.1", "2024.12.1", "2024.12.2", "2024.1.1"} << QDate(2024, 1, 31)
            << "2024.1.2";
        // Neither 2023.3.1 nor 12024.3.1 matches the 2024.3 prefix as a whole, so the sequence
        // starts again at 1.
        QTest::newRow("same month of another year") << QStringList{"2023.3.1", "12024.3.1"} << QDate(2024, 3, 1)
                                                    << "2024.3.1";
        // Insertion order does not matter: the highest of 1, 3 and 2 is 3, giving 4.
        QTest::newRow("next one typed by hand earlier") << QStringList{"2024.3.1", "2024.3.3", "2024.3.2"}
                                                        << QDate(2024, 3, 5) << "2024.3.4";
        // The sequence follows the highest existing value, not the row count: with only 2024.3.2
        // present the answer is 2024.3.3, not 2024.3.2.
        QTest::newRow("gap left by a typed number") << QStringList{"2024.3.2"} << QDate(2024, 3, 5) << "2024.3.3";
        // Numbers that do not have the year.month.sequence shape are skipped entirely.
        QTest::newRow("hand numbers of other shapes") << QStringList{"A-12", "2024.3"} << QDate(2024, 3, 5)
                                                      << "2024.3.1";
    }
    void nextNumber()
    {
        QFETCH(QStringList, existing);
        QFETCH(QDate, day);
        QFETCH(QString, expected);
        // Each existing number becomes its own expense dated on the test day.
        for (const QString &n : existing)
            xfix::depense(*db, n, day);
        QString proposed;
        // First form: the date is passed explicitly.
        QVERIFY_THROWS_NO_EXCEPTION(proposed = GetNextNumeroDepense(day));
        QCOMPARE(proposed, expected);
        // The server's clock gives the same answer.
        xfix::horloge(*db, day);
        // Second form takes no date and must reach the same result, so the date has to come from
        // the server clock pinned just above.
        QVERIFY_THROWS_NO_EXCEPTION(proposed = GetNextNumeroDepense());
        QCOMPARE(proposed, expected);
    }

    // The expense header survives when its only line is cancelled, so its number stays taken.
    void cancelledLineKeepsItsNumber()
    {
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), cat);
        xfix::horloge(*db, QDate(2024, 10, 15));
        DepenseEnregistree d;
        // An empty number with the automatic flag set lets the operation pick 2024.10.1 on the
        // pinned date.
        QVERIFY_THROWS_NO_EXCEPTION(d = EnregistrerDepense(QString(), true, QDate(2024, 10, 15), {{eau, "5 000,00"}}));
        QCOMPARE(d.numero, QStringLiteral("2024.10.1"));
        // Only one line exists at this point, so the unfiltered query returns its id.
        const int idLigne = db->scalar(QStringLiteral("SELECT id FROM lignedepense")).toInt();
        QVERIFY_THROWS_NO_EXCEPTION(AnnulerLigne(idLigne));
        QCOMPARE(count(QStringLiteral("lignedepense")), 0);
        QCOMPARE(count(QStringLiteral("depense")), 1);
        // The header row still holds 2024.10.1, so the next proposal moves on to 2024.10.2.
        QCOMPARE(GetNextNumeroDepense(), QStringLiteral("2024.10.2"));
        // The typed 2024.10.1 is passed with the automatic flag set; the result shows the typed
        // value is not used in that mode.
        QVERIFY_THROWS_NO_EXCEPTION(d = EnregistrerDepense(QStringLiteral("2024.10.1"), true, QDate(2024, 10, 16),
                                                           {{eau, "100"}}));
        QCOMPARE(d.numero, QStringLiteral("2024.10.2"));
    }

    // Two desks save at once: the second waits for the first's numbering
    // lock, then counts the first's expense.
    // A cluster refusing the expense at commit (another desk took the same
    // number on another node): run again from the start, written once.
    void conflictAtCommitRunsAgain()
    {
        // User variable on the test session that counts line inserts across attempts.
        db->exec(QStringLiteral("SET @essais = 0"));
        // The trigger fails the first line insert with MySQL error 1213 and SQLSTATE 40001, as a
        // deadlock or cluster certification failure would. Every later insert goes through.
        db->exec(QStringLiteral("CREATE TRIGGER conflit AFTER INSERT ON lignedepense FOR EACH ROW BEGIN "
                                "SET @essais = @essais + 1; "
                                "IF @essais = 1 THEN "
                                "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'; "
                                "END IF; END"));
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), xfix::categorie(*db, QStringLiteral("Fonctionnement")));
        xfix::horloge(*db, QDate(2024, 10, 15));
        DepenseEnregistree d;
        QVERIFY_THROWS_NO_EXCEPTION(d = EnregistrerDepense(QString(), true, QDate(2024, 10, 15), {{eau, "5 000,00"}}));
        // Two inserts were attempted: the first was refused and the second succeeded. The table
        // counts below show that nothing from the refused attempt remained.
        QCOMPARE(db->scalar(QStringLiteral("SELECT @essais")).toInt(), 2);
        QCOMPARE(count(QStringLiteral("depense")), 1);
        QCOMPARE(count(QStringLiteral("lignedepense")), 1);
        // The stored number matches the returned one, so a number reserved during the failed
        // attempt was not left behind.
        QCOMPARE(db->scalar(QStringLiteral("SELECT numero_depense FROM depense")).toString(), d.numero);
    }

    // The first desk holds the numbering lock and has an uncommitted expense while a second
    // connection, on its own thread, asks for a number on the same day.
    void twoDesksGetTwoNumbers()
    {
        const QDate day(2024, 3, 12);
        // With 2024.3.1 already present, the first desk should get 2024.3.2 and the second
        // 2024.3.3.
        xfix::depense(*db, QStringLiteral("2024.3.1"), day);
        QString first, second, deskError;
        // Set by the second desk just before it asks for the lock, so the poll below only looks
        // for a lock wait after the thread has got that far.
        std::atomic<bool> waiting{false};
        // Set only after the second desk commits; if it is already true when the first desk
        // commits, the lock did not hold the second desk back.
        std::atomic<bool> deskDone{false};
        bool stillWaiting = false;
        {
            // Keeps the first desk's insert uncommitted until guard.commit below.
            TTransactionGuard guard;
            QSqlDatabase c1 = dataModule().yearConnection();
            QVERIFY_THROWS_NO_EXCEPTION(verrouillerNumerotation(c1));
            QVERIFY_THROWS_NO_EXCEPTION(first = numeroLibre(c1, day));
            db->exec(QStringLiteral("INSERT INTO depense (numero_depense, date_depense) VALUES (:n, :d)"),
                     {{QStringLiteral("n"), first}, {QStringLiteral("d"), day}});

            // Read on this thread, because the desk thread cannot use this thread's test
            // connection.
            const QString yearDb = db->yearDatabase();
            // Qt SQL connections belong to the thread that created them, so the second desk
            // builds, opens and removes its own named connection inside the thread.
            std::thread desk([&] {
                const QString name = QStringLiteral("second_desk");
                {
                    QSqlDatabase c2 = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
                    c2.setHostName(TestDatabase::host());
                    c2.setPort(TestDatabase::port().toInt());
                    c2.setUserName(TestDatabase::user());
                    c2.setPassword(TestDatabase::password());
                    c2.setDatabaseName(yearDb);
                    try {
                        if (!c2.open())
                            throw TAppException(c2.lastError().text());
                        c2.transaction();
                        waiting = true;
                        // Blocks here while the first desk holds the lock.
                        verrouillerNumerotation(c2);
                        // Runs only after the first desk has committed and released the lock, so
                        // its expense is visible and the answer moves past it.
                        second = numeroLibre(c2, day);
                        TALDataModule::exec(c2, QStringLiteral("INSERT INTO depense (numero_depense, date_depense) VALUES (:n, :d)"),
                                            {{QStringLiteral("n"), second}, {QStringLiteral("d"), day}});
                        c2.commit();
                        deskDone = true;
                        // Released after the commit, in the same order as the first desk, so a
                        // later desk cannot read the table before this row is visible.
                        libererNumerotation(c2);
                    } catch (const TAppException &e) {
                        // Any failure is recorded as text and checked once the thread has been
                        // joined, because QCOMPARE cannot report from a worker thread.
                        deskError = e.message();
                        c2.rollback();
                    }
                    c2.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
            // Let the second desk reach the lock before the first commits.
            QElapsedTimer t;
            t.start();
            // Polls for up to ten seconds, every 20 ms, for a session on the year database in the
            // MySQL "User lock" state, which means the second desk is blocked on the numbering
            // lock.
            while (t.elapsed() < 10000) {
                if (waiting && db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist "
                                                         "WHERE db = :db AND state = 'User lock'"),
                                          {{QStringLiteral("db"), yearDb}})
                                       .toInt() > 0)
                    break;
                QThread::msleep(20);
            }
            // Recorded before committing: the second desk must not have finished while the first
            // still held the lock.
            stillWaiting = !deskDone;
            // The commit comes before the release, so when the second desk gets the lock it sees
            // 2024.3.2 and does not propose it again.
            guard.commit();
            libererNumerotation(c1);
            // Joined inside the block, before the guard goes out of scope.
            desk.join();
        }
        QCOMPARE(deskError, QString());
        QVERIFY(stillWaiting);
        QCOMPARE(first, QStringLiteral("2024.3.2"));
        QCOMPARE(second, QStringLiteral("2024.3.3"));
        // The fixture row plus one expense from each desk.
        QCOMPARE(count(QStringLiteral("depense")), 3);
    }

    // ---- recording

    void recordExpense_data()
    {
        // A non-empty value is passed with the automatic flag off, so even blank text is treated
        // as a typed number.
        QTest::addColumn<QString>("numero"); // empty: automatic
        QTest::addColumn<QStringList>("amounts"); // one per charge: Eau, Electricité, Craie
        QTest::addColumn<QString>("message");
        // Amounts expected in lignedepense after the call, in insertion order; empty when the
        // expense is refused.
        QTest::addColumn<QList<double>>("stored");
        // Spaces are thousands separators and the comma is the decimal mark: "1 234,50" is stored
        // as 1234.5.
        QTest::newRow("French amount with spaces") << "" << QStringList{"1 234,50"} << "<accepted>" << QList<double>{1234.5};
        // No-break spaces are also removed and a dot is read as the decimal mark: 1500000.25.
        QTest::newRow("no-break spaces and dot") << "" << QStringList{"1\u00a0500\u00a0000.25"} << "<accepted>"
                                                 << QList<double>{1500000.25};
        // Zero and empty amounts create no line; only the 2000 for the second charge is stored.
        QTest::newRow("zero lines dropped") << "" << QStringList{"0,00", "2 000,00", ""} << "<accepted>"
                                            << QList<double>{2000};
        QTest::newRow("all zero refused") << "" << QStringList{"0,00", "0"} << "Aucune dépense saisie" << QList<double>{};
        QTest::newRow("no line refused") << "" << QStringList{} << "Aucune dépense saisie" << QList<double>{};
        // An unreadable or negative amount refuses the whole expense, and the message quotes the
        // text as typed.
        QTest::newRow("not a number") << "" << QStringList{"12a"} << "Le montant saisi (12a) n'est pas correct."
                                      << QList<double>{};
        QTest::newRow("negative") << "" << QStringList{"-500"} << "Le montant saisi (-500) n'est pas correct."
                                  << QList<double>{};
        // Typed numbers need not follow the year.month.sequence shape.
        QTest::newRow("typed number accepted when new") << "CAISSE-7" << QStringList{"300"} << "<accepted>"
                                                        << QList<double>{300};
        QTest::newRow("typed number already used") << "2024.3.1" << QStringList{"300"}
                                                   << "Il existe déjà une dépense portant ce même numéro"
                                                   << QList<double>{};
        // The number is checked before the lines.
        QTest::newRow("typed number already used, no amount") << "2024.3.1" << QStringList{"0"}
                                                              << "Il existe déjà une dépense portant ce même numéro"
                                                              << QList<double>{};
        // An unreadable amount loses to the duplicate number check, which supports the existing
        // comment that the number is checked first.
        QTest::newRow("typed number already used, amount unreadable")
            << "2024.3.1" << QStringList{"12a"} << "Il existe déjà une dépense portant ce même numéro"
            << QList<double>{};
        // A typed number that is only spaces is refused before the lines are read, even when there
        // is no amount.
        QTest::newRow("blank typed number, no amount") << "  " << QStringList{"0"}
                                                       << "Le numéro de la dépense est obligatoire et doit être unique"
                                                       << QList<double>{};
        QTest::newRow("blank typed number") << "  " << QStringList{"300"}
                                            << "Le numéro de la dépense est obligatoire et doit être unique"
                                            << QList<double>{};
    }
    void recordExpense()
    {
        QFETCH(QString, numero);
        QFETCH(QStringList, amounts);
        QFETCH(QString, message);
        QFETCH(QList<double>, stored);
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        // The three charges line up with the amounts column by index: the first amount goes to
        // Eau, the second to Electricité and the third to Craie.
        const QList<int> charges{xfix::charge(*db, QStringLiteral("Eau"), cat),
                                 xfix::charge(*db, QStringLiteral("Electricité"), cat),
                                 xfix::charge(*db, QStringLiteral("Craie"), cat)};
        // Occupies 2024.3.1, so the duplicate rows collide with it and an automatic number comes
        // out as 2024.3.2.
        xfix::depense(*db, QStringLiteral("2024.3.1"), QDate(2024, 3, 1));
        // The clock is pinned to 9 March while the expense is dated 8 March; the assertions show
        // that numbering and stored date both follow the 8 March expense date.
        xfix::horloge(*db, QDate(2024, 3, 9));
        QList<LigneSaisie> lignes;
        for (int i = 0; i < amounts.size(); ++i)
            lignes.append({charges.at(i), amounts.at(i)});
        const int before = count(QStringLiteral("journal"));
        const bool automatic = numero.isEmpty();
        DepenseEnregistree d;
        // d is only assigned when the call does not throw.
        QCOMPARE(refusal([&] { d = EnregistrerDepense(numero, automatic, QDate(2024, 3, 8), lignes); }), message);
        QList<double> got;
        QSqlQuery q = db->exec(QStringLiteral("SELECT mtant FROM lignedepense ORDER BY id"));
        while (q.next())
            got << q.value(0).toDouble();
        QCOMPARE(got, stored);
        if (message != QLatin1String("<accepted>")) {
            // On refusal, only the fixture expense remains and no journal entry was added, so the
            // header insert and the journal entry are undone together with the lines.
            QCOMPARE(count(QStringLiteral("depense")), 1);
            QCOMPARE(count(QStringLiteral("journal")), before);
            return;
        }
        // The id returned must be the one assigned to this insert, shown by looking the row up by
        // its number.
        QCOMPARE(d.numero, automatic ? QStringLiteral("2024.3.2") : numero);
        // The key is the insert's own.
        QCOMPARE(db->scalar(QStringLiteral("SELECT id FROM depense WHERE numero_depense = :n"), {{QStringLiteral("n"), d.numero}})
                     .toInt(),
                 d.id);
        // The stored date is the expense date given, not the pinned clock date, and the user
        // recorded is the session's login.
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(date_depense, ' ', login_utilisateur) FROM depense WHERE id = :i"),
                            {{QStringLiteral("i"), d.id}})
                     .toString(),
                 QStringLiteral("2024-03-08 admin"));
        // Every stored line belongs to the new expense.
        QCOMPARE(db->count(QStringLiteral("lignedepense"), QStringLiteral("id_depense <> :i"), {{QStringLiteral("i"), d.id}}), 0);
        // Exactly one journal entry for the whole expense, not one per line.
        QCOMPARE(count(QStringLiteral("journal")), before + 1);
    }

    void recordingIsJournalled()
    {
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), cat);
        const int craie = xfix::charge(*db, QStringLiteral("Craie"), cat);
        xfix::horloge(*db, QDate(2024, 11, 4));
        QVERIFY_THROWS_NO_EXCEPTION(
            EnregistrerDepense(QString(), true, QDate(2024, 11, 4), {{eau, "15 000,00"}, {craie, "2 500,50"}}));
        // Journal amounts drop a zero decimal part and keep a non-zero one: 15000 is shown as "15
        // 000" and 2500.5 as "2 500,50". The total is 17 500,50.
        QCOMPARE(xfix::dernierJournal(*db),
                 QStringLiteral("Enregistrement de la dépense N° 2024.11.1 du 04/11/2024 : Eau : 15 000 F CFA, "
                                "Craie : 2 500,50 F CFA ; total : 17 500,50 F CFA | Gestion des versements | Ajout"));
        const int idLigne = db->scalar(QStringLiteral("SELECT id FROM lignedepense WHERE id_charge = :c"),
                                       {{QStringLiteral("c"), eau}})
                                .toInt();
        // The new amount accepts the same spaced French format as recording.
        QVERIFY_THROWS_NO_EXCEPTION(ModifierMontantLigne(idLigne, QStringLiteral("12 000")));
        QCOMPARE(xfix::dernierJournal(*db),
                 QStringLiteral("Modification du montant de la dépense N° 2024.11.1 (charge : Eau) : 15 000 F CFA -> "
                                "12 000 F CFA | Gestion des versements | Modification"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT mtant FROM lignedepense WHERE id = :i"), {{QStringLiteral("i"), idLigne}})
                     .toDouble(),
                 12000.0);
        // The cancellation entry quotes the amount after the change, 12 000, not the original 15
        // 000.
        QVERIFY_THROWS_NO_EXCEPTION(AnnulerLigne(idLigne));
        QCOMPARE(xfix::dernierJournal(*db),
                 QStringLiteral("Annulation d'une ligne de la dépense N° 2024.11.1 (charge : Eau, montant : 12 000 F CFA) "
                                "| Gestion des versements | Suppression"));
        // Only the Craie line remains.
        QCOMPARE(count(QStringLiteral("lignedepense")), 1);
    }

    void lineAmountChange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // A change must be strictly positive and readable, and unlike recording an empty or zero
        // value is refused rather than skipped.
        QTest::newRow("zero") << "0" << "La valeur saisie est incorrecte.";
        QTest::newRow("empty") << "" << "La valeur saisie est incorrecte.";
        QTest::newRow("negative") << "-10" << "La valeur saisie est incorrecte.";
        QTest::newRow("letters") << "dix" << "La valeur saisie est incorrecte.";
        QTest::newRow("French format") << "7 250,75" << "<accepted>";
    }
    void lineAmountChange()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), cat);
        // A single line of 5000 is the starting value, so a refusal can be seen because it leaves
        // 5000 in place.
        const int l = xfix::ligne(*db, xfix::depense(*db, QStringLiteral("X1"), QDate(2024, 3, 1)), eau, 5000);
        QCOMPARE(refusal([&] { ModifierMontantLigne(l, text); }), message);
        QCOMPARE(db->scalar(QStringLiteral("SELECT mtant FROM lignedepense")).toDouble(),
                 message == QLatin1String("<accepted>") ? 7250.75 : 5000.0);
        // An id 100 past the only line does not exist, so AnnulerLigne reports the line as gone.
        QCOMPARE(refusal([&] { AnnulerLigne(l + 100); }), QStringLiteral("Cette ligne de dépense n'existe plus."));
    }

    void writesNeedRightAndWritableYear_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("message");
        QTest::newRow("both") << true << true << "<accepted>";
        QTest::newRow("no expense right") << false << true << "Vous n'avez pas le droit d'effectuer cette opération.";
        QTest::newRow("archived year") << true << false << "Vous ne pouvez pas modifier les données de cette année scolaire.";
    }
    void writesNeedRightAndWritableYear()
    {
        QFETCH(bool, right);
        QFETCH(bool, writable);
        QFETCH(QString, message);
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), cat);
        const int l = xfix::ligne(*db, xfix::depense(*db, QStringLiteral("X1"), QDate(2024, 3, 1)), eau, 5000);
        // Removing the expense right from the session is enough to block every write listed below.
        if (!right)
            session().Droits.removeAll(droit::GestionDepenses);
        // False stands for an archived year that may not be edited.
        session().CanEditArchive = writable;
        xfix::horloge(*db, QDate(2024, 3, 2));
        // All five kinds of write go through the same gate and must give the same message. In the
        // accepted case they run in list order, so the line is modified before it is cancelled.
        const QList<std::function<void()>> writes{
            [&] { EnregistrerCategorie(0, QStringLiteral("Nouvelle"), 0); },
            [&] { EnregistrerCharge(0, QStringLiteral("Gaz"), cat, true); },
            [&] { EnregistrerDepense(QString(), true, QDate(2024, 3, 2), {{eau, "10"}}); },
            [&] { ModifierMontantLigne(l, QStringLiteral("10")); },
            [&] { AnnulerLigne(l); },
        };
        for (const auto &w : writes)
            QCOMPARE(refusal(w), message);
    }

    // ---- categories

    void categoryCeiling_data()
    {
        QTest::addColumn<double>("spent");
        QTest::addColumn<double>("ceiling");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Le plafond des dépenses pour cette categorie de charge n'est pas valide.");
        // What was spent is the lower bound, even for 0 ("no ceiling").
        QTest::newRow("no ceiling once spent") << 50000.0 << 0.0 << invalid;
        QTest::newRow("no ceiling, nothing spent") << 0.0 << 0.0 << "<accepted>";
        QTest::newRow("ceiling equal to spending") << 50000.0 << 50000.0 << "<accepted>";
        QTest::newRow("ceiling above spending") << 50000.0 << 80000.0 << "<accepted>";
        QTest::newRow("ceiling below spending") << 50000.0 << 49999.0 << invalid;
        QTest::newRow("negative ceiling") << 0.0 << -1.0 << invalid;
    }
    void categoryCeiling()
    {
        QFETCH(double, spent);
        QFETCH(double, ceiling);
        QFETCH(QString, message);
        // The category starts with a 100000 ceiling, which stays in place whenever the change is
        // refused.
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"), 100000);
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), cat);
        // Skipped for zero spending, so that case has no expense or line at all.
        if (spent > 0)
            xfix::ligne(*db, xfix::depense(*db, QStringLiteral("X1"), QDate(2024, 3, 1)), eau, spent);
        // The category's spending is the sum of its lines, here the single fixture line.
        QCOMPARE(getDepensePerCategorie(cat), spent);
        QCOMPARE(refusal([&] { EnregistrerCategorie(cat, QStringLiteral("Fonctionnement"), ceiling); }), message);
        QCOMPARE(db->scalar(QStringLiteral("SELECT plafond_depense FROM catcharge")).toDouble(),
                 message == QLatin1String("<accepted>") ? ceiling : 100000.0);
    }

    // Consumption is spending over ceiling, 0 without ceiling, and may pass 100:
    // expenses are never refused because of a ceiling.
    void consumptionRate()
    {
        // A zero ceiling means the category has no ceiling.
        const int sans = xfix::categorie(*db, QStringLiteral("Sans plafond"), 0);
        const int depasse = xfix::categorie(*db, QStringLiteral("Dépassée"), 10000);
        xfix::categorie(*db, QStringLiteral("Vide"), 5000);
        const int a = xfix::charge(*db, QStringLiteral("A"), sans);
        const int b = xfix::charge(*db, QStringLiteral("B"), depasse);
        xfix::horloge(*db, QDate(2024, 3, 2));
        // B's 12500 goes past the 10000 ceiling and is still recorded.
        QVERIFY_THROWS_NO_EXCEPTION(EnregistrerDepense(QString(), true, QDate(2024, 3, 2), {{a, "7 000"}, {b, "12 500"}}));
        QStringList rows;
        QSqlQuery q;
        QVERIFY_THROWS_NO_EXCEPTION(q = ListeCategories(QString(), true));
        // Each row is label, ceiling, spending and consumption rate.
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble())
                        .arg(q.value(3).toDouble());
        // Rows come back sorted by label. Dépassée reaches 12500 / 10000 × 100 = 125, the category
        // without a ceiling reports 0 whatever it spent, and Vide has spent nothing.
        QCOMPARE(rows, (QStringList{"Dépassée 10000 12500 125", "Sans plafond 0 7000 0", "Vide 5000 0 0"}));
        // The filter "plaf" keeps only the label that contains it.
        QVERIFY_THROWS_NO_EXCEPTION(q = ListeCategories(QStringLiteral("plaf"), false));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Sans plafond"));
        QVERIFY(!q.next());
        // No category matches "100%", so the list is empty.
        QVERIFY_THROWS_NO_EXCEPTION(q = ListeCategories(QStringLiteral("100%"), true));
        QVERIFY(!q.next());
    }

    void duplicateLabels_data()
    {
        // "rapide" saves a category with Libelle::Rapide, "categorie" with Libelle::Gestion, and
        // "charge" goes through EnregistrerCharge.
        QTest::addColumn<QString>("what"); // categorie, rapide, charge
        QTest::addColumn<bool>("modify");  // modify the second row instead of creating
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        // Labels are compared ignoring case and extra spaces, so " frais  de BUREAU " collides
        // with "Frais de bureau".
        QTest::newRow("category, case and spaces") << "categorie" << false << " frais  de BUREAU "
                                                   << "Opération annulée.\rIl existe déjà une catégorie de charge avec ce libellé.";
        // In Rapide mode even a label with no spaces collides. The message then uses \r\n, where
        // Gestion mode uses \r alone.
        QTest::newRow("quick category") << "rapide" << false << "FraisdeBureau"
                                        << "Opération annulée.\r\nIl existe déjà une catégorie de charge avec ce libellé.";
        QTest::newRow("category renamed onto another") << "categorie" << true << "Frais de bureau"
                                                       << "Opération annulée.\rIl existe déjà une catégorie de charge avec ce libellé.";
        // A category may be renamed to a different case of its own label without colliding with
        // itself.
        QTest::newRow("category renamed to itself") << "categorie" << true << "ENTRETIEN" << "<accepted>";
        QTest::newRow("empty category") << "categorie" << false << "   "
                                        << "Veuillez saisir un libellé pour la catégorie de charge.";
        // The create and rename refusals for charges word the message differently: "nom" for a new
        // charge, "libellé" for a renamed one.
        QTest::newRow("charge created") << "charge" << false << "eau  courante" << "Il existe une charge portant ce nom.";
        QTest::newRow("charge renamed") << "charge" << true << "Eau courante" << "Il existe une charge portant ce libellé.";
        // "télé PHONE" is Téléphone's own label in another case and spacing, so the rename is
        // accepted.
        QTest::newRow("charge renamed to itself") << "charge" << true << "télé PHONE" << "<accepted>";
        QTest::newRow("empty charge") << "charge" << false << "" << "Veuillez saisir l'intitulé de la charge.";
    }
    void duplicateLabels()
    {
        QFETCH(QString, what);
        QFETCH(bool, modify);
        QFETCH(QString, label);
        QFETCH(QString, message);
        // Two categories and two charges under "Frais de bureau" give something to collide with
        // and something to rename.
        const int bureau = xfix::categorie(*db, QStringLiteral("Frais de bureau"));
        const int entretien = xfix::categorie(*db, QStringLiteral("Entretien"));
        xfix::charge(*db, QStringLiteral("Eau courante"), bureau);
        const int tel = xfix::charge(*db, QStringLiteral("Téléphone"), bureau);
        QString got;
        if (what == QLatin1String("charge"))
            got = refusal([&] { EnregistrerCharge(modify ? tel : 0, label, entretien, false); });
        else
            got = refusal([&] {
                // A zero id creates a category; otherwise Entretien is renamed, each time with a
                // zero ceiling.
                EnregistrerCategorie(modify ? entretien : 0, label, 0,
                                     what == QLatin1String("rapide") ? Libelle::Rapide : Libelle::Gestion);
            });
        QCOMPARE(got, message);
    }

    void chargeNeedsACategory()
    {
        // An id of 0 and an id with no category row behind it (999) give the same refusal.
        QCOMPARE(refusal([&] { EnregistrerCharge(0, QStringLiteral("Gaz"), 0, true); }),
                 QStringLiteral("Veuillez sélectionner la catégorie de la charge."));
        QCOMPARE(refusal([&] { EnregistrerCharge(0, QStringLiteral("Gaz"), 999, true); }),
                 QStringLiteral("Veuillez sélectionner la catégorie de la charge."));
        const int cat = xfix::categorie(*db, QStringLiteral("Energie"));
        int id = 0;
        // The label is trimmed before saving, and the last argument being false is stored as 'N'
        // in reguliere.
        QVERIFY_THROWS_NO_EXCEPTION(id = EnregistrerCharge(0, QStringLiteral(" Gaz "), cat, false));
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(lib, '/', id_categorie, '/', reguliere) FROM charge WHERE id = :i"),
                            {{QStringLiteral("i"), id}})
                     .toString(),
                 QStringLiteral("Gaz/%1/N").arg(cat));
        // The journal names the charge together with its category.
        QCOMPARE(xfix::dernierJournal(*db),
                 QStringLiteral("Ajout de la charge : Gaz (catégorie : Energie) | Gestion des versements | Ajout"));
    }

    // ---- deletions

    void deletionsRefusedWhileInUse()
    {
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), cat);
        // One line keeps both the charge and, through it, its category in use.
        const int l = xfix::ligne(*db, xfix::depense(*db, QStringLiteral("X1"), QDate(2024, 3, 1)), eau, 5000);
        const QString categoryUsed = QStringLiteral("Impossible d'éffectuer cette opération. Des informations archivées "
                                                    "concernent la catégorie de charge sélectionné.");
        const QString chargeUsed = QStringLiteral("Impossible d'éffectuer cette opération. Veuillez annuler toutes les "
                                                  "dépenses concernant cette charge.");
        // Each check function gives the same refusal as the matching delete, so deleting repeats
        // the check.
        QCOMPARE(refusal([&] { VerifierSuppressionCategorie(cat); }), categoryUsed);
        QCOMPARE(refusal([&] { SupprimerCategorie(cat); }), categoryUsed);
        QCOMPARE(refusal([&] { VerifierSuppressionCharge(eau); }), chargeUsed);
        QCOMPARE(refusal([&] { SupprimerCharge(eau); }), chargeUsed);
        // Cancelling the only line frees the charge.
        QVERIFY_THROWS_NO_EXCEPTION(AnnulerLigne(l));
        QCOMPARE(refusal([&] { SupprimerCharge(eau); }), QStringLiteral("<accepted>"));
        QCOMPARE(xfix::dernierJournal(*db), QStringLiteral("Suppression de la charge : Eau | Gestion des versements | Suppression"));
        // With its only charge gone, the category can be deleted.
        QCOMPARE(refusal([&] { SupprimerCategorie(cat); }), QStringLiteral("<accepted>"));
        QCOMPARE(count(QStringLiteral("catcharge")), 0);
        // A second delete of the same id reports the category as gone.
        QCOMPARE(refusal([&] { SupprimerCategorie(cat); }), QStringLiteral("Cette catégorie de charge n'existe plus."));
    }

    // ---- loaders and text helpers

    void categoryLoader()
    {
        // Inserted out of alphabetical order, so the loader's sort shows up as Alpha first.
        xfix::categorie(*db, QStringLiteral("Zeta"), 10);
        xfix::categorie(*db, QStringLiteral("Alpha"), 20);
        QComboBox box;
        // Bad arguments fail rather than being refused: refusal returns them with the "<failed>"
        // prefix.
        QCOMPARE(refusal([&] { choosers::LoadComboboxCategorieCharge(nullptr, session().Annee, true); }),
                 QStringLiteral("<failed> Impossible de charger un composant null."));
        // A year that is only a space counts as missing.
        QCOMPARE(refusal([&] { choosers::LoadComboboxCategorieCharge(&box, QStringLiteral(" "), true); }),
                 QStringLiteral("<failed> Vous devez passer l'annéée scolaire."));
        QVERIFY_THROWS_NO_EXCEPTION(choosers::LoadComboboxCategorieCharge(&box, session().Annee, true));
        // True adds a leading catch-all entry before the two categories, and that entry is
        // selected.
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(0), QStringLiteral("Toute les catégories"));
        QCOMPARE(box.currentIndex(), 0);
        // Reloading the same box with false leaves only the categories, sorted by label.
        QVERIFY_THROWS_NO_EXCEPTION(choosers::LoadComboboxCategorieCharge(&box, session().Annee, false));
        QCOMPARE(box.itemText(0), QStringLiteral("Alpha"));
        // Each item carries its category object, which gives the ceiling of the current item,
        // Alpha's 20.
        const TCCategorieCharge *c = combo::current<TCCategorieCharge>(&box);
        QVERIFY(c);
        QCOMPARE(c->GetPlafonddepense(), 20.0);
        QCOMPARE(TCCategorieCharge::FindAll(session().Annee).size(), 2);
    }

    void remplace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Short amounts come back unchanged.
        QTest::newRow("short") << "999,50" << "999,50";
        // Amounts without a thousands space come back unchanged too.
        QTest::newRow("seventh from end is a digit") << "1234,50" << "1234,50";
        // Every thousands space is removed and the decimal comma is kept: "12 345 678 901,99"
        // becomes "12345678901,99".
        QTest::newRow("thousands") << "1 234,50" << "1234,50";
        QTest::newRow("millions") << "1 234 567,50" << "1234567,50";
        QTest::newRow("hundreds of thousands") << "123 456,00" << "123456,00";
        QTest::newRow("billions") << "12 345 678 901,99" << "12345678901,99";
    }
    void remplace()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(depenseops::remplace(text), expected);
    }
};

// Supplies main() for this test class; the generated moc file included at the end is required
// because a Q_OBJECT class is declared in this .cpp file.
TUITIONIX_TEST_MAIN(TestDepense)
} // namespace tst_depense

#include "tst_depense.moc"
