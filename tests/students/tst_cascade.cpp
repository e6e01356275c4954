/*
 * Tests the removal of students and all their dependent rows, plus the creation of empty mark rows
 * for a new student, against a fresh test database. Each test starts from init, which gives a new
 * database, reset services and a session holding the deletion right. It then seeds students with
 * fillCompanionRows, runs deleteListEleves, deleteEleveCascade or addEleveToNotes, and checks the
 * outcome by counting rows with rowsOf and allRows. The helpers share the db pointer and the
 * nextId counter, so they only work between init and cleanup. The cases cover refusals, rollback
 * of a whole list when one student fails, a commit lost in transit, a receipt written by another
 * connection, head-count recounts and placeholder rows that are not duplicated when the step runs
 * again.
 */
#include "CutProxy.h"
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "core/TransactionOutcome.h"
#include "students/Effectif.h"
#include "students/EleveCascade.h"
#include "students/UnitRechercheDesDoublons.h"

#include <QSqlDatabase>
#include <QtTest>
#include "TestMain.h"

namespace tst_cascade {

namespace {

// Every table holding rows of a student, with its student column.
const QList<QPair<QString, QString>> StudentTables = {
    {"sanction", "eleve"},           {"absenceelv", "eleve"},         {"moyenne_an", "eleve"},
    {"moyenne_trim", "eleve"},       {"moyenne_seq", "eleve"},        {"moyenne_evaluation", "matricule_eleve"},
    {"notes_sequentielles", "eleve"}, {"note", "eleve"},              {"decision", "mat"},
    {"derogation", "eleve"},         {"eleve_examen", "mat_eleve"},   {"sms", "mat_eleve"},
    {"photos", "matricule"},         {"recu", "mat_eleve"},           {"reduction_frais", "mat_eleve"},
    {"tranche_eleve", "mat_eleve"},  {"eleve", "mat"},                {"personne", "mat"},
};

} // namespace

class TestCascade : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated by init and destroyed by cleanup, so no rows leak from one test into the next.
    std::unique_ptr<TestDatabase> db;
    // Id of the next tranche_eleve row. It restarts at 1 in init, and each versement row points at
    // the id its own call took.
    int nextId = 1;

    // One row in every table of the cascade for that student; a receipt of
    // the given state with its fee and payment lines.
    void fillCompanionRows(const QString &mat, const QString &etatRecu)
    {
        // Binds :mat for every insert below that needs only the matricule.
        const QVariantMap m{{QStringLiteral("mat"), mat}};
        for (const auto &t : StudentTables) {
            // These six tables are skipped in the loop. eleve and personne already come from
            // insertEleve, and the other four need extra columns, so they are filled one by one
            // below.
            if (t.first == QLatin1String("eleve") || t.first == QLatin1String("personne") ||
                t.first == QLatin1String("recu") || t.first == QLatin1String("eleve_examen") ||
                t.first == QLatin1String("reduction_frais") || t.first == QLatin1String("tranche_eleve"))
                continue;
            // Only the value is bound; the table and column names are joined into the SQL text, so
            // they must stay fixed entries of StudentTables.
            db->exec(QStringLiteral("INSERT INTO ") + t.first + QLatin1String(" (") + t.second +
                         QStringLiteral(") VALUES (:mat)"),
                     m);
        }
        db->exec(QStringLiteral("INSERT INTO eleve_examen (mat_eleve, num_examen, num_serie) VALUES (:mat, 1, 1)"), m);
        db->exec(QStringLiteral("INSERT INTO reduction_frais (id_frais, mat_eleve, montant) VALUES (1, :mat, 500)"), m);
        // The id is taken before the insert so that the versement row below can reference this fee
        // line.
        const int te = nextId++;
        db->exec(QStringLiteral("INSERT INTO tranche_eleve (id, id_tranche, mat_eleve, montant) VALUES (:id, 1, :mat, 1000)"),
                 {{QStringLiteral("id"), te}, {QStringLiteral("mat"), mat}});
        // The receipt number is built from the matricule, e.g. "R-A1". rowsOf rebuilds the same
        // string to find recu_frais and versement rows, so both places must keep this format.
        const QString numero = QStringLiteral("R-") + mat;
        db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES (:n, :mat, :etat)"),
                 {{QStringLiteral("n"), numero}, {QStringLiteral("mat"), mat}, {QStringLiteral("etat"), etatRecu}});
        db->exec(QStringLiteral("INSERT INTO recu_frais (numero_recu, id_frais_niveau) VALUES (:n, 1)"),
                 {{QStringLiteral("n"), numero}});
        db->exec(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES (:n, 1000, :te)"),
                 {{QStringLiteral("n"), numero}, {QStringLiteral("te"), te}});
        // A grade change log line hangs on his mark.
        db->exec(QStringLiteral("INSERT INTO modifications_notes (id_note) SELECT id FROM note WHERE eleve = :mat"), m);
    }

    // Counts every row tied to one matricule: each StudentTables entry through its own student
    // column, receipt lines and payments through the "R-" number, and grade log lines through the
    // student's note ids.
    int rowsOf(const QString &mat)
    {
        int n = 0;
        for (const auto &t : StudentTables)
            n += db->count(t.first, t.second + QStringLiteral(" = :mat"), {{QStringLiteral("mat"), mat}});
        n += db->count(QStringLiteral("recu_frais"), QStringLiteral("numero_recu = :n"),
                       {{QStringLiteral("n"), QStringLiteral("R-") + mat}});
        n += db->count(QStringLiteral("versement"), QStringLiteral("numero_recu = :n"),
                       {{QStringLiteral("n"), QStringLiteral("R-") + mat}});
        n += db->count(QStringLiteral("modifications_notes"),
                       QStringLiteral("id_note IN (SELECT id FROM note WHERE eleve = :mat)"), {{QStringLiteral("mat"), mat}});
        return n;
    }

    // Total of rows in the tables of the cascade.
    int allRows()
    {
        // Unlike rowsOf, this counts whole tables regardless of student, so it also catches rows
        // deleted or added for the wrong student.
        int n = 0;
        for (const auto &t : StudentTables)
            n += db->count(t.first);
        return n + db->count(QStringLiteral("recu_frais")) + db->count(QStringLiteral("versement")) +
               db->count(QStringLiteral("modifications_notes"));
    }

    // Seeds the five students used by the deletion tests, each in a known class and state, with a
    // full set of companion rows.
    void school()
    {
        // A1, B2 (suspended), C3 of another class, K kept, V holds a valid receipt.
        insertEleve(*db, QStringLiteral("A1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("B2"), QStringLiteral("Bella"), QStringLiteral("Rose"), QStringLiteral("6EA"),
                    QStringLiteral("2"));
        insertEleve(*db, QStringLiteral("C3"), QStringLiteral("Chedjou"), QVariant(), QStringLiteral("6EB"));
        insertEleve(*db, QStringLiteral("K"), QStringLiteral("Kamga"), QStringLiteral("Luc"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("V"), QStringLiteral("Voundi"), QStringLiteral("Eve"), QStringLiteral("6EA"));
        fillCompanionRows(QStringLiteral("A1"), QStringLiteral("A"));
        fillCompanionRows(QStringLiteral("B2"), QStringLiteral("A"));
        fillCompanionRows(QStringLiteral("C3"), QStringLiteral("A"));
        // K also gets a valid receipt ('V'), but K is never in a deletion list. The 'A' receipts
        // of A1, B2 and C3 do not block deletion in these tests.
        fillCompanionRows(QStringLiteral("K"), QStringLiteral("V"));
        // The head counts are overwritten with 9 after all inserts, so any class whose value
        // changes shows that a recount ran, and 5EA staying at 9 shows that it did not.
        fillCompanionRows(QStringLiteral("V"), QStringLiteral("V"));
        // Stored head counts that drifted.
        db->exec(QStringLiteral("UPDATE classe SET effectif = 9"));
    }

private slots:
    // Each test gets its own database and only the deletion right. Tests that need other rights
    // overwrite the session afterwards.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        nextId = 1;
        createSchool(*db);
        session().Droits = QStringList{QStringLiteral("ELEVE_SUPPRESSION")};
    }
    // Releasing the database here gives the next init a clean start.
    void cleanup() { db.reset(); }

    // The list mixes deletable students, one with a valid receipt (V) and one unknown matricule
    // (NOPE). The results keep list order: supprimes holds A1, B2, C3 and refus holds V then NOPE.
    void deletesEverythingOfEachStudent()
    {
        school();
        const int keptK = rowsOf(QStringLiteral("K"));
        const int keptV = rowsOf(QStringLiteral("V"));
        // 21 rows are expected: 16 of the 18 StudentTables filled by fillCompanionRows, eleve and
        // personne from insertEleve, plus one recu_frais, one versement and one
        // modifications_notes row.
        QCOMPARE(rowsOf(QStringLiteral("A1")), 21); // one row in every table

        const TDeleteElevesResult r = deleteListEleves(
            QStringLiteral("admin"), {QStringLiteral("A1"), QStringLiteral("V"), QStringLiteral("B2"), QStringLiteral("C3"),
                                      QStringLiteral("NOPE")});
        QCOMPARE(r.supprimes, QStringList({QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}));
        QCOMPARE(r.refus.size(), 2);
        QCOMPARE(r.refus[0].first, QStringLiteral("V"));
        QVERIFY2(r.refus[0].second.contains(QStringLiteral("reçus de versement valides")), qPrintable(r.refus[0].second));
        QCOMPARE(r.refus[1].first, QStringLiteral("NOPE"));
        // With two refusals, refusText must put a CRLF between them.
        QVERIFY(r.refusText().contains(QStringLiteral("\r\n")));

        for (const QString &mat : {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")})
            QCOMPARE(rowsOf(mat), 0);
        QCOMPARE(rowsOf(QStringLiteral("K")), keptK);
        QCOMPARE(rowsOf(QStringLiteral("V")), keptV);

        // Head counts: active students left (K and V in 6EA, nobody in 6EB);
        // classes without deleted students are left alone.
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 2);
        // C3 was the only student of 6EB, so its recount gives 0. In 6EA, A1 and B2 are gone,
        // leaving the active K and V, hence 2.
        QCOMPARE(effectif::stored(QStringLiteral("6EB")), 0);
        QCOMPARE(effectif::stored(QStringLiteral("5EA")), 9);

        // A single journal line records the whole batch, and it lists only the matricules actually
        // deleted.
        QSqlQuery j = db->exec(QStringLiteral("SELECT utilisateur, libelle, domaine, operation FROM journal"));
        QVERIFY(j.next());
        QCOMPARE(j.value(0).toString(), QStringLiteral("admin"));
        QCOMPARE(j.value(1).toString(), QStringLiteral("Suppression des élèves : [A1, B2, C3]"));
        QCOMPARE(j.value(2).toString(), QStringLiteral("Gestion des eleves"));
        QCOMPARE(j.value(3).toString(), QStringLiteral("Suppression"));
        QVERIFY(!j.next());
    }

    // When every requested student is refused, no table changes and no journal line is written.
    void nothingDeletableWritesNothing()
    {
        school();
        const int before = allRows();
        const TDeleteElevesResult r = deleteListEleves(QStringLiteral("admin"), {QStringLiteral("V")});
        QVERIFY(r.supprimes.isEmpty());
        QCOMPARE(r.refus.size(), 1);
        QCOMPARE(allRows(), before);
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    // No school is seeded here: a personne row with no eleve row must stay in place.
    void aStaffPersonIsNeverDeleted()
    {
        insertPersonne(*db, QStringLiteral("STAFF"));
        const TDeleteElevesResult r = deleteListEleves(QStringLiteral("admin"), {QStringLiteral("STAFF")});
        QVERIFY(r.supprimes.isEmpty());
        QCOMPARE(db->count(QStringLiteral("personne")), 1);
    }

    // A trigger makes the deletion of C3's person row fail after A1 and B2 were already processed.
    // The test expects the whole list to roll back.
    void aFailureHalfWayLeavesEveryStudent()
    {
        school();
        // The third student of the list fails on his person row.
        db->exec(QStringLiteral("CREATE TRIGGER stop_c3 BEFORE DELETE ON personne FOR EACH ROW BEGIN "
                                "IF OLD.mat = 'C3' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus C3'; END IF; END"));
        // The count is taken after the trigger is created, so it reflects the seeded school
        // exactly.
        const int before = allRows();
        try {
            deleteListEleves(QStringLiteral("admin"),
                             {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3"), QStringLiteral("K")});
            QFAIL("no exception");
        } catch (const TAppException &e) {
            // The message starts with the cancellation text and carries the database error raised
            // by the trigger.
            QVERIFY2(e.message().startsWith(QStringLiteral("Une erreur est survenue. Opération annulée.")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("refus C3")), qPrintable(e.message()));
        }
        // After the failure the connection must not be left inside an open transaction.
        QVERIFY(!dataModule().InTransaction());
        QCOMPARE(allRows(), before);
        // 6EA still holds the drifted 9, so no recount survived the rollback.
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 9);
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    // The connection is cut as COMMIT leaves: the deletion may or may not be
    // recorded. The operation and the deleting screens say the outcome is
    // unknown, never that the deletion was cancelled.
    void lostCommitIsNotCalledCancelled_data()
    {
        QTest::addColumn<bool>("viaScreen");
        QTest::newRow("operation") << false;
        QTest::newRow("deleting screens") << true;
    }
    void lostCommitIsNotCalledCancelled()
    {
        // The same lost commit is checked in two ways: calling the operation directly, and going
        // through the screen routine.
        QFETCH(bool, viaScreen);
        school();
        // The proxy relays to the real test database port, and the year connection is pointed at
        // the proxy so the cut can be armed.
        CutProxy relais(TestDatabase::port().toInt());
        TSession parRelais = session();
        parRelais.Serveur = QStringLiteral("127.0.0.1");
        parRelais.Port = QString::number(relais.port());
        QVERIFY_THROWS_NO_EXCEPTION(dataModule().configureYearConnection(parRelais, db->yearDatabase()));
        // Armed only after the connection is configured, so the cut hits the deletion's COMMIT and
        // not the setup.
        relais.arm(CutProxy::Cut::BeforeCommit);

        QString message;
        if (viaScreen) {
            // The queued true answers the confirmation prompt, letting the screen routine go on to
            // the deletion.
            services.prompts.answers << true; // the irreversible-deletion question
            QVERIFY_THROWS_NO_EXCEPTION(supprimerElevesChoisis({QStringLiteral("A1")}));
            const QStringList errors = services.prompts.texts(TPromptService::Kind::Error);
            QCOMPARE(errors.size(), 1);
            message = errors.first();
            // The screen must report exactly one error message and play exactly one failure sound.
            QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        } else {
            try {
                deleteListEleves(QStringLiteral("admin"), {QStringLiteral("A1")});
                QFAIL("the lost commit was reported as done");
            } catch (const TUncertainOutcome &e) {
                message = e.message();
            } catch (const TAppException &e) {
                QFAIL(qPrintable(QStringLiteral("not an unknown outcome: ") + e.message()));
            }
        }
        QVERIFY(relais.cutDone());
        QVERIFY(!dataModule().InTransaction());
        QVERIFY2(!message.contains(QStringLiteral("annulée")), qPrintable(message));
        // Both ways must yield exactly the shared text from uncertainCommitText, which does not
        // say "annulée" (cancelled).
        QCOMPARE(message, outcome::uncertainCommitText());
    }

    void singleCascadeRefusesAValidReceipt()
    {
        school();
        // The caller owns the transaction: V's refusal throws, yet the same transaction still
        // deletes B2 and commits.
        dataModule().StartTransaction();
        QVERIFY_THROWS_EXCEPTION(TAppException, deleteEleveCascade(QStringLiteral("V")));
        deleteEleveCascade(QStringLiteral("B2"));
        dataModule().CommitTransaction();
        QCOMPARE(rowsOf(QStringLiteral("B2")), 0);
        QVERIFY(rowsOf(QStringLiteral("V")) > 0);
        // B2 was suspended: the active students of 6EA are still A1, K, V.
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 3);
    }

    // A receipt committed by another desk after this desk's transaction took
    // its snapshot: the check under lock still sees it, nothing is orphaned.
    void receiptOfAnotherDeskIsSeen()
    {
        school();
        // The clone gives a second, independent connection to the same year database, standing in
        // for another desk.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(dataModule().yearConnection(), QStringLiteral("other_desk"));
        QVERIFY(other.open());
        TDeleteElevesResult r;
        {
            TTransactionGuard guard;
            // This read inside the guard's transaction finds no valid receipt for A1; per the
            // test's comment, this is when the transaction's snapshot is taken.
            QCOMPARE(db->count(QStringLiteral("recu"), QStringLiteral("mat_eleve = 'A1' AND etat = 'V'")), 0);
            // The other connection inserts and commits outside the guard's transaction.
            QVERIFY_THROWS_NO_EXCEPTION(TALDataModule::exec(
                other, QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES ('R-NEW', 'A1', 'V')")));
            // The deletion must still see R-NEW and refuse A1, even though the earlier read in
            // this transaction did not see it.
            QVERIFY_THROWS_NO_EXCEPTION(r = deleteListEleves(QStringLiteral("admin"), {QStringLiteral("A1")}));
            QVERIFY_THROWS_NO_EXCEPTION(guard.commit());
        }
        // The connection is closed and the handle cleared before removeDatabase, because Qt warns
        // when a connection is removed while still in use.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_desk"));
        QVERIFY(r.supprimes.isEmpty());
        QCOMPARE(r.refus.size(), 1);
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'A1'")), 1);
    }

    void bulkDeletionNeedsTheRight_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("message");
        QTest::newRow("no deletion right") << QStringList{QStringLiteral("ELEVE_CONSULTATION")} << true
                                           << "Vous n'avez pas le droit d'effectuer cette opération.";
        QTest::newRow("read-only year") << QStringList{QStringLiteral("ELEVE_SUPPRESSION")} << false
                                        << "Vous ne pouvez pas modifier les données de cette année scolaire.";
    }
    // A refusal must surface as TRefusal with the exact message, leave every table unchanged and
    // write no journal line. Any other exception gets a "<failed>" prefix so that the comparison
    // fails and shows the message.
    void bulkDeletionNeedsTheRight()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, canEdit);
        QFETCH(QString, message);
        school();
        session().Droits = droits;
        session().CanEditArchive = canEdit;
        const int before = allRows();
        QString got;
        try {
            deleteListEleves(QStringLiteral("admin"), {QStringLiteral("A1")});
        } catch (const TRefusal &e) {
            got = e.message();
        } catch (const TAppException &e) {
            got = QStringLiteral("<failed> ") + e.message();
        }
        QCOMPARE(got, message);
        QCOMPARE(allRows(), before);
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    void headCount_data()
    {
        // Each entry is the exclu value of one 6EA student: "0" active, "1" excluded, "2"
        // suspended. Only "0" is counted, so "0","2","1","0" gives 2.
        QTest::addColumn<QStringList>("states"); // exclu of each student of 6EA
        QTest::addColumn<int>("expected");
        QTest::newRow("empty class") << QStringList{} << 0;
        QTest::newRow("active only") << QStringList{"0", "0", "0"} << 3;
        QTest::newRow("suspended and excluded left out") << QStringList{"0", "2", "1", "0"} << 2;
    }
    void headCount()
    {
        QFETCH(QStringList, states);
        QFETCH(int, expected);
        for (int i = 0; i < states.size(); ++i)
            insertEleve(*db, QStringLiteral("E%1").arg(i), QStringLiteral("Nom"), {}, QStringLiteral("6EA"), states[i]);
        // OTHER sits in 6EB, which is never passed to recount, so its drifted 7 must stay.
        insertEleve(*db, QStringLiteral("OTHER"), QStringLiteral("Nom"), {}, QStringLiteral("6EB"));
        db->exec(QStringLiteral("UPDATE classe SET effectif = 7"));
        // The list holds a duplicate 6EA, an empty name and an unknown class; none of them may
        // make recount fail.
        effectif::recount({QStringLiteral("6EA"), QString(), QStringLiteral("6EA"), QStringLiteral("NOPE")});
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), expected);
        QCOMPARE(effectif::stored(QStringLiteral("6EB")), 7);
        // stored returns -1 for a class that does not exist.
        QCOMPARE(effectif::stored(QStringLiteral("NOPE")), -1);
    }

    void placeholders_data()
    {
        QTest::addColumn<bool>("homework");
        QTest::addColumn<bool>("sequenceMarks");
        QTest::addColumn<bool>("sequenceAverages");
        // Counts of N's rows per table, in the order the counts lambda below reads them.
        QTest::addColumn<QList<int>>("expected"); // note, notes_sequentielles, moyenne_seq, moyenne_trim, moyenne_an
        // Full chain: 2 notes, for proportions 10 and 11 (12 has no mark and 20 belongs to 6EB); 3
        // rows from K's three subject-sequence marks; 2 sequence averages, 1 term and 1 year
        // average.
        QTest::newRow("full chain") << true << true << true << QList<int>{2, 3, 2, 1, 1};
        // Without sequence averages the term and year rows are not created either.
        QTest::newRow("no sequence averages") << true << true << false << QList<int>{2, 3, 0, 0, 0};
        // Each kind is completed on its own: an empty block never stops the next ones.
        QTest::newRow("no sequence marks") << true << false << true << QList<int>{2, 0, 2, 1, 1};
        // With no homework configuration, no note rows appear, while the other kinds are still
        // filled.
        QTest::newRow("no homework configuration") << false << true << true << QList<int>{0, 3, 2, 1, 1};
    }
    void placeholders()
    {
        QFETCH(bool, homework);
        QFETCH(bool, sequenceMarks);
        QFETCH(bool, sequenceAverages);
        QFETCH(QList<int>, expected);
        insertEleve(*db, QStringLiteral("K"), QStringLiteral("Kamga"), {}, QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("O"), QStringLiteral("Autre"), {}, QStringLiteral("6EB"));
        insertEleve(*db, QStringLiteral("N"), QStringLiteral("Nouveau"), {}, QStringLiteral("6EA"));
        // Grades of the other class are never copied.
        db->exec(QStringLiteral("INSERT INTO notes_sequentielles (matiere, eleve, sequence, note, dispense, valide) "
                                "VALUES ('HIST', 'O', 1, 12, '0', '1')"));
        db->exec(QStringLiteral("INSERT INTO moyenne_seq (eleve, moyenne, classe, sequence) VALUES ('O', 11, '6EB', 6)"));
        // K is the 6EA classmate whose existing rows serve as the pattern. O's rows in 6EB must
        // never be copied to N.
        if (homework) {
            db->exec(QStringLiteral("INSERT INTO config_nb_devoir_seq (id, classe, matiere, sequence) VALUES "
                                    "(1, '6EA', 'MATH', 1), (2, '6EB', 'MATH', 1)"));
            db->exec(QStringLiteral("INSERT INTO proportion_devoirs (id, idconfig) VALUES (10, 1), (11, 1), (12, 1), "
                                    "(20, 2)"));
            // Proportion 12 has no mark yet; 20 belongs to 6EB.
            db->exec(QStringLiteral("INSERT INTO note (eleve, note, id_proportion, proportion) VALUES "
                                    "('K', 14, 10, 50), ('K', 12, 11, 50), ('O', 9, 20, 100)"));
        }
        if (sequenceMarks)
            db->exec(QStringLiteral("INSERT INTO notes_sequentielles (matiere, eleve, sequence, note, dispense, valide) "
                                    "VALUES ('MATH', 'K', 1, 14, '0', '1'), ('MATH', 'K', 2, 13, '0', '0'), "
                                    "('FR', 'K', 1, 10, '0', '1')"));
        if (sequenceAverages) {
            db->exec(QStringLiteral("INSERT INTO moyenne_seq (eleve, moyenne, classe, sequence) VALUES "
                                    "('K', 12, '6EA', 1), ('K', 13, '6EA', 2)"));
            db->exec(QStringLiteral("INSERT INTO moyenne_trim (eleve, moyenne, classe, trimestre) VALUES ('K', 12, '6EA', 1)"));
            db->exec(QStringLiteral("INSERT INTO moyenne_an (eleve, moyenne, classe) VALUES ('K', 12, '6EA')"));
        }

        auto counts = [&]() {
            QList<int> c;
            for (const QString &t : {QStringLiteral("note"), QStringLiteral("notes_sequentielles"),
                                     QStringLiteral("moyenne_seq"), QStringLiteral("moyenne_trim"),
                                     QStringLiteral("moyenne_an")})
                c << db->count(t, QStringLiteral("eleve = 'N'"));
            return c;
        };
        // addEleveToNotes runs inside a transaction that the caller starts and commits.
        dataModule().StartTransaction();
        addEleveToNotes(QStringLiteral("N"));
        dataModule().CommitTransaction();
        QCOMPARE(counts(), expected);

        // The first copied note is for proportion 10, with note and proportion both set to 0.
        if (expected[0] > 0) {
            QSqlQuery q = db->exec(QStringLiteral("SELECT id_proportion, note, proportion FROM note WHERE eleve = 'N' "
                                                  "ORDER BY id_proportion"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 10);
            QCOMPARE(q.value(1).toDouble(), 0.0);
            QCOMPARE(q.value(2).toDouble(), 0.0);
        }
        // The placeholder for MATH sequence 2 keeps valide '0' and is stored with dispense '1' and
        // a mark of 0. O's HIST mark is never copied.
        if (expected[1] > 0) {
            QCOMPARE(db->count(QStringLiteral("notes_sequentielles"),
                               QStringLiteral("eleve = 'N' AND matiere = 'MATH' AND sequence = 2 AND valide = '0' "
                                              "AND dispense = '1' AND note = 0")),
                     1);
            QCOMPARE(db->count(QStringLiteral("notes_sequentielles"), QStringLiteral("eleve = 'N' AND matiere = 'HIST'")), 0);
        }
        // Sequence placeholders carry moyenne -1 and classe '0', one per sequence of K (1 and 2).
        if (expected[2] > 0)
            QCOMPARE(db->count(QStringLiteral("moyenne_seq"),
                               QStringLiteral("eleve = 'N' AND moyenne = -1 AND classe = '0' AND sequence IN (1, 2)")),
                     2);

        // Run again (as after each payment): nothing more is added.
        dataModule().StartTransaction();
        // The second run must leave every count as it was: existing placeholders are detected, not
        // duplicated.
        addEleveToNotes(QStringLiteral("N"));
        dataModule().CommitTransaction();
        QCOMPARE(counts(), expected);
    }

    void placeholderErrors()
    {
        // No transaction is started here: an unknown matricule raises an error naming it.
        try {
            addEleveToNotes(QStringLiteral("NOPE"));
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QCOMPARE(e.message(), QStringLiteral("Impossible de trouver un élève avec ce matricule : NOPE"));
        }
        insertEleve(*db, QStringLiteral("N"), QStringLiteral("Nouveau"), {}, QStringLiteral("6EA"));
        // Dropping a table the step reads makes its SQL fail, and that failure comes back with the
        // cancellation prefix and a CRLF.
        db->exec(QStringLiteral("DROP TABLE proportion_devoirs"));
        try {
            addEleveToNotes(QStringLiteral("N"));
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Une erreur est survenue. Opération annulée.\r\n")),
                     qPrintable(e.message()));
        }
    }
};

// TestMain.h's macro provides the entry point for this test class.
TUITIONIX_TEST_MAIN(TestCascade)
} // namespace tst_cascade

#include "tst_cascade.moc"
