/*
 * Exercises student transfers between classes against a live test database. Each test slot starts
 * from the school that init builds. It calls transfert::transfererEleves directly or through the
 * TFormTransfertEleve screen, then reads the tables back to check classes, fee rows, grades,
 * stored head counts and the journal. The slots share the TestDatabase and the fee ids kept as
 * members, plus the session rights set in init, so every slot depends on init having run first and
 * on cleanup dropping the database after it. The concurrency slots add a second connection: a
 * PaymentDesk thread, a raw connection in a thread, or a child process of this same binary served
 * by runDesk when kDeskVariable is set.
 */
#include "FeesFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "fees/Standing.h"
#include "fees/TransfertEleve.h"
#include "fees/UnitTransfertEleve.h"
#include "students/Effectif.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSet>
#include <QSqlError>
#include <QSqlDatabase>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <atomic>
#include "SecondDesk.h"
#include "TestMain.h"

namespace tst_transfert {

using namespace feesfixture;
using testsupport::child;
using testsupport::refusal;

namespace {

// Another desk in its own thread: takes the student's row as a payment does,
// signals, writes a valid receipt, waits, then commits.
class PaymentDesk : public QThread {
public:
    // Connection settings and the student whose row gets locked; run reads them from its own
    // thread, so the test must fill them in before start().
    QString host, port, user, password, database, matricule;
    // Released on the open-failure path, on the exception path and right after the lock and
    // insert, so the test's acquire() does not hang whichever way run goes.
    QSemaphore locked;
    // Empty while all goes well; otherwise it holds the driver error or the TAppException message,
    // which the test prints through QVERIFY2.
    QString error;
    // The connection is added inside run because a QSqlDatabase connection must be used from the
    // thread that created it; the name is distinct from the main test connection.
    void run() override
    {
        const QString name = QStringLiteral("payment_desk");
        {
            // The inner scope destroys this handle before removeDatabase is called, since Qt
            // complains about removing a connection that is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(host);
            db.setPort(port.toInt());
            db.setUserName(user);
            db.setPassword(password);
            db.setDatabaseName(database);
            if (!db.open()) {
                error = db.lastError().text();
                locked.release();
                return;
            }
            try {
                // An explicit transaction keeps the FOR UPDATE lock until the COMMIT below instead
                // of releasing it at the end of the statement.
                TALDataModule::exec(db, QStringLiteral("START TRANSACTION"));
                // Locks the student's eleve row the way a payment does; a transfer that reaches
                // this row has to wait here.
                TALDataModule::exec(db, QStringLiteral("SELECT mat FROM eleve WHERE mat = :m FOR UPDATE"),
                                    {{QStringLiteral("m"), matricule}});
                // The receipt has state 'V', the same state as A1's receipt in init, which is the
                // kind the fees test shows keeping a student from changing level.
                TALDataModule::exec(db, QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat, montant_du_versement, date) "
                                                       "VALUES ('R-DESK', :m, 'V', 1000, CURDATE())"),
                                    {{QStringLiteral("m"), matricule}});
                // Signals only once both the lock and the uncommitted receipt exist, so the
                // transfer the test starts next runs into the lock.
                locked.release();
                // Holds the lock for 1.5 s; paymentAtAnotherDesk checks that the transfer was held
                // up at least 1000 ms by it.
                QThread::msleep(1500);
                TALDataModule::exec(db, QStringLiteral("COMMIT"));
            } catch (const TAppException &e) {
                error = e.message();
                locked.release();
            }
            db.close();
        }
        // Called after the scope closes, once no QSqlDatabase handle for this name is alive.
        QSqlDatabase::removeDatabase(name);
    }
};

// Environment variable that carries the second desk's work as "from:to:matricule"; it is passed to
// seconddesk::start in oppositeTransfers and to the test main macro together with runDesk.
const char *const kDeskVariable = "TUITIONIX_TRANSFER_DESK";

// The second desk: "<from>:<to>:<matricule>", one transfer inside a
// transaction of its own (run once, whatever the server does to it).
int runDesk(int argc, char **argv)
{
    // Runs in a child process, so it builds its own application and data module; the parent learns
    // the outcome only from the lines written to stdout.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TALDataModule dm;
    try {
        // The second desk connects with the ELEVE_TRANSFERT right so the transfer's permission
        // check passes there too.
        seconddesk::connect(dm, QStringLiteral("bureau"), {QStringLiteral("ELEVE_TRANSFERT")});
        // Written once connected, before any work starts.
        out << "ready" << Qt::endl;
        // For example "6EA:6EB:A3" gives section 0 = "6EA" (from), 1 = "6EB" (to) and 2 = "A3"
        // (the one student moved).
        const QString op = qEnvironmentVariable(kDeskVariable);
        standing::lecturesValidees();
        // The transfer runs inside this guard's transaction and is committed only if
        // transfererEleves returns without throwing.
        TTransactionGuard guard;
        transfert::transfererEleves({op.section(QLatin1Char(':'), 2, 2)}, op.section(QLatin1Char(':'), 0, 0),
                                    op.section(QLatin1Char(':'), 1, 1));
        guard.commit();
        // oppositeTransfers expects "done" as the desk's trimmed output.
        out << "done" << Qt::endl;
    } catch (const TAppException &e) {
        // The refusal or server message is written after "failed " so the parent can show it when
        // the comparison fails.
        out << "failed " << e.message() << Qt::endl;
    }
    // Returns 0 even after a failure; the parent judges by the text, not the exit code.
    return 0;
}


} // namespace

// Moving students between classes: fees, grades, head counts, refusals, the
// screen, and a payment taken at another desk meanwhile.
class TestTransfert : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in every init and dropped in cleanup, so no slot sees another's rows.
    std::unique_ptr<TestDatabase> db;
    // scol6 and scol5 are the fee ids of the two levels; fn6 is what attach returned for 6E and is
    // passed to the receipts as their fee argument.
    int scol6 = 0, fn6 = 0, scol5 = 0;

    QString classeDe(const QString &mat)
    {
        return db->scalar(QStringLiteral("SELECT idclasse FROM eleve WHERE mat = :m"), {{QStringLiteral("m"), mat}})
            .toString();
    }
    int lignes(const QString &mat, const QString &etat = QStringLiteral("V"))
    {
        return db->count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve = :m AND etat = :e"),
                         {{QStringLiteral("m"), mat}, {QStringLiteral("e"), etat}});
    }
    // A homework component of a class: its config row and its id.
    int composante(const QString &classe, const QString &matiere, int sequence, const QString &intitule)
    {
        // The config row goes in first because the component row points to it through idconfig;
        // the returned id is what note.id_proportion refers to.
        const int cfg = db->exec(QStringLiteral("INSERT INTO config_nb_devoir_seq (classe, matiere, sequence) VALUES (:c, :m, :s)"),
                                 {{QStringLiteral("c"), classe}, {QStringLiteral("m"), matiere}, {QStringLiteral("s"), sequence}})
                            .lastInsertId()
                            .toInt();
        return db->exec(QStringLiteral("INSERT INTO proportion_devoirs (idconfig, intitule) VALUES (:c, :i)"),
                        {{QStringLiteral("c"), cfg}, {QStringLiteral("i"), intitule}})
            .lastInsertId()
            .toInt();
    }
    int note(const QString &mat, int proportion, double valeur)
    {
        // The proportion column is written as 0; the id returned lets tests look the mark up again
        // after the transfer.
        return db->exec(QStringLiteral("INSERT INTO note (eleve, note, id_proportion, proportion) VALUES (:e, :n, :p, 0)"),
                        {{QStringLiteral("e"), mat}, {QStringLiteral("n"), valeur}, {QStringLiteral("p"), proportion}})
            .lastInsertId()
            .toInt();
    }

private slots:
    // Builds the same starting school for every slot: three 6EA students with the 6E fee, no one
    // in 6EB or 5EA, and rights allowing transfers.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("ELEVE_TRANSFERT")};
        session().CanEditArchive = true;
        createSchool(*db);
        // The 6E fee has two instalments of 50000 and 30000; amounts() later reads back exactly
        // this list for a student still on it.
        scol6 = fee(*db, QStringLiteral("Scolarité 6E"), {50000, 30000});
        fn6 = attach(*db, scol6, QStringLiteral("6E"));
        // The 5E fee has a single instalment of 70000, the list expected for anyone moved up to
        // 5EA.
        scol5 = fee(*db, QStringLiteral("Scolarité 5E"), {70000});
        attach(*db, scol5, QStringLiteral("5E"));
        // A1 paid (valid receipt), A2 only a cancelled one, A3 nothing; all in 6EA.
        insertEleve(*db, QStringLiteral("A1"), QStringLiteral("ABENA"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("A2"), QStringLiteral("BELLO"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("A3"), QStringLiteral("CHEDJOU"), QStringLiteral("Luc"), QStringLiteral("6EA"));
        for (const char *m : {"A1", "A2", "A3"})
            give(*db, QString::fromLatin1(m), scol6);
        // A1's receipt is valid ('V') against the first 6E instalment, for 10000.
        receipt(*db, QStringLiteral("R1"), QStringLiteral("A1"), QStringLiteral("V"), fn6,
                {{rowId(*db, QStringLiteral("A1"), scol6, 1), 10000}});
        // A2's receipt has state 'A'; the fees test shows that such a receipt does not stop A2
        // from changing level.
        receipt(*db, QStringLiteral("R2"), QStringLiteral("A2"), QStringLiteral("A"), fn6,
                {{rowId(*db, QStringLiteral("A2"), scol6, 1), 10000}});
        // Stores the head counts before any move, so the slots start from 6EA = 3, 6EB = 0 and 5EA
        // = 0 and compare against these.
        effectif::recount({QStringLiteral("6EA"), QStringLiteral("6EB"), QStringLiteral("5EA")});
    }
    void cleanup() { db.reset(); }

    // Within the level everything stays; to another level the payer stays
    // behind, listed after "  +++ ", and the others get the new level's fees.
    void fees_data()
    {
        // vers is the destination class, transferes the students expected to move, rapport the
        // exact report text.
        QTest::addColumn<QString>("vers");
        QTest::addColumn<QStringList>("transferes");
        QTest::addColumn<QString>("rapport");
        // Within the 6E level even A1 with a valid receipt moves, since the fee stays the same.
        QTest::newRow("same level") << "6EB" << QStringList{"A1", "A2", "A3"}
                                    << "Nombre d'élèves à transférer : 3\r\nNombre d'élèves transférés : 3\r\n"
                                       "Nombre d'élèves non transférés : 0\r\n";
        // Up to 5E only A1 is held back by its valid receipt; A2, whose only receipt is cancelled,
        // moves with A3.
        QTest::newRow("other level") << "5EA" << QStringList{"A2", "A3"}
                                     << "Nombre d'élèves à transférer : 3\r\nNombre d'élèves transférés : 2\r\n"
                                        "Nombre d'élèves non transférés : 1\r\n  +++ A1 --- ABENA Marie\r\n"
                                        "  ---> Veuillez annuler tous les versements efectués par ces élèves avant de les "
                                        "transférer";
    }
    void fees()
    {
        QFETCH(QString, vers);
        QFETCH(QStringList, transferes);
        QFETCH(QString, rapport);
        transfert::TResultat r;
        // A student held back does not make the call throw; the report lists them instead.
        QVERIFY_THROWS_NO_EXCEPTION(r = transfert::transfererEleves({"A1", "A2", "A3"}, QStringLiteral("6EA"), vers));
        QCOMPARE(r.transferes, transferes);
        QCOMPARE(r.rapport(), rapport);
        for (const char *m : {"A1", "A2", "A3"}) {
            const QString mat = QString::fromLatin1(m);
            const bool parti = transferes.contains(mat);
            QCOMPARE(classeDe(mat), parti ? vers : QStringLiteral("6EA"));
            // A student who stays, or moves within the level, keeps both 6E instalments; one who
            // changes level has them replaced by the single 5E one.
            if (!parti || vers == QLatin1String("6EB")) {
                QCOMPARE(amounts(*db, mat, scol6), (QList<double>{50000, 30000}));
                QCOMPARE(amounts(*db, mat, scol5), QList<double>{});
            } else {
                QCOMPARE(amounts(*db, mat, scol6), QList<double>{});
                QCOMPARE(amounts(*db, mat, scol5), QList<double>{70000});
            }
        }
        // Receipts are never deleted.
        QCOMPARE(db->count(QStringLiteral("recu")), 2);
        // Both head counts follow, in the same transaction.
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 3 - int(transferes.size()));
        QCOMPARE(effectif::stored(vers), int(transferes.size()));
        // One journal line per call, however many students moved.
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE 'Transfert des élèves %'")), 1);
    }

    void nobodyCanMove()
    {
        // When every student given is a payer the whole call is refused with an exception instead
        // of a report.
        QCOMPARE(refusal([] { transfert::transfererEleves({"A1"}, QStringLiteral("6EA"), QStringLiteral("5EA")); }),
                 QStringLiteral("Veuillez annuler tous les versements effectués par ces élèves avant de les transférer"));
        QCOMPARE(classeDe(QStringLiteral("A1")), QStringLiteral("6EA"));
        // A refused call writes no journal line.
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
        // The refusal must leave the data module outside any transaction, or later work would run
        // inside a stale one.
        QVERIFY(!dataModule().InTransaction());
    }

    void checks_data()
    {
        // Each row holds the students given, the destination, the session rights and the refusal
        // message expected.
        QTest::addColumn<QStringList>("eleves");
        QTest::addColumn<QString>("vers");
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<QString>("message");
        const QStringList droit{QStringLiteral("ELEVE_TRANSFERT")};
        // An empty student list is refused before anything else is looked at.
        QTest::newRow("nobody") << QStringList{} << "6EB" << droit << "Vous devez sélectionner au moins un élève.";
        // An empty destination stands for no class being chosen.
        QTest::newRow("no destination") << QStringList{"A3"} << "" << droit
                                        << "Vous devez sélectionner la classe de destination.";
        QTest::newRow("same class") << QStringList{"A3"} << "6EA" << droit
                                    << "Vous devez sélectionner des classes différentes.";
        // An empty rights list takes away ELEVE_TRANSFERT, so a valid request is still refused.
        QTest::newRow("no right") << QStringList{"A3"} << "6EB" << QStringList{}
                                  << "Vous n'avez pas le droit d'effectuer cette opération.";
    }
    void checks()
    {
        QFETCH(QStringList, eleves);
        QFETCH(QString, vers);
        QFETCH(QStringList, droits);
        QFETCH(QString, message);
        // Overrides the rights set in init; the next init sets them back.
        session().Droits = droits;
        QCOMPARE(refusal([&] { transfert::transfererEleves(eleves, QStringLiteral("6EA"), vers); }), message);
        // Every refusal here leaves A3 in his class.
        QCOMPARE(classeDe(QStringLiteral("A3")), QStringLiteral("6EA"));
    }

    // A failure after the fee side leaves fees, classes and counts as they were.
    void allOrNothing()
    {
        // Any UPDATE on classe now fails with SQLSTATE 45000 and the message "disque plein"; the
        // trigger lives in this slot's database, which cleanup drops.
        db->exec(QStringLiteral("CREATE TRIGGER panne_classe BEFORE UPDATE ON classe FOR EACH ROW "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disque plein'"));
        const QString r = refusal([] { transfert::transfererEleves({"A2", "A3"}, QStringLiteral("6EA"), QStringLiteral("5EA")); });
        // The test expects a server failure to come back as "<failed> " followed by the text that
        // holds the server message, unlike the plain refusal texts.
        QVERIFY2(r.startsWith(QStringLiteral("<failed> ")) && r.contains(QStringLiteral("disque plein")), qPrintable(r));
        QVERIFY(!dataModule().InTransaction());
        // A2 and A3 would both have moved up to 5E, so their fee rows would have changed before
        // the failure; all of it must have been undone.
        for (const char *m : {"A2", "A3"}) {
            QCOMPARE(classeDe(QString::fromLatin1(m)), QStringLiteral("6EA"));
            QCOMPARE(amounts(*db, QString::fromLatin1(m), scol6), (QList<double>{50000, 30000}));
            QCOMPARE(amounts(*db, QString::fromLatin1(m), scol5), QList<double>{});
        }
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    // Homework marks follow the component of the same title; a component the
    // destination lacks (or a subject it does not teach) loses its marks.
    void grades()
    {
        // MATHS and FRANCAIS are taught in both 6E classes; the next line adds LATIN to 6EA only.
        for (const char *c : {"6EA", "6EB"})
            db->exec(QStringLiteral("INSERT INTO classe_matiere (classe, matiere) VALUES (:c, 'MATHS'), (:c2, 'FRANCAIS')"),
                     {{QStringLiteral("c"), QString::fromLatin1(c)}, {QStringLiteral("c2"), QString::fromLatin1(c)}});
        db->exec(QStringLiteral("INSERT INTO classe_matiere (classe, matiere) VALUES ('6EA', 'LATIN')"));
        // 6EA has two MATHS components in sequence 1 and one LATIN component in sequence 1.
        const int interroA = composante(QStringLiteral("6EA"), QStringLiteral("MATHS"), 1, QStringLiteral("Interrogation"));
        const int devoirA = composante(QStringLiteral("6EA"), QStringLiteral("MATHS"), 1, QStringLiteral("Devoir surveillé"));
        const int latinA = composante(QStringLiteral("6EA"), QStringLiteral("LATIN"), 1, QStringLiteral("Interrogation"));
        // 6EB has a sequence 1 Interrogation in MATHS; its "Devoir surveillé" is in sequence 2, so
        // it cannot take a sequence 1 mark of that title.
        const int interroB = composante(QStringLiteral("6EB"), QStringLiteral("MATHS"), 1, QStringLiteral("Interrogation"));
        composante(QStringLiteral("6EB"), QStringLiteral("MATHS"), 2, QStringLiteral("Devoir surveillé"));
        // A3's three marks: one with a matching component in 6EB, one without, and one in a
        // subject 6EB does not teach.
        const int garde = note(QStringLiteral("A3"), interroA, 14);
        const int perdue = note(QStringLiteral("A3"), devoirA, 12);
        note(QStringLiteral("A3"), latinA, 9);
        const int autre = note(QStringLiteral("A2"), devoirA, 11); // A2 stays in 6EA
        // The modification row hangs off the mark that gets lost; the count of 0 afterwards shows
        // it goes with the mark.
        db->exec(QStringLiteral("INSERT INTO modifications_notes (id_note) VALUES (:n)"), {{QStringLiteral("n"), perdue}});
        // Sequence marks in MATHS and LATIN; only the subject 6EB teaches keeps its row.
        db->exec(QStringLiteral("INSERT INTO notes_sequentielles (matiere, eleve, sequence, note) VALUES "
                                "('MATHS', 'A3', 1, 14), ('LATIN', 'A3', 1, 9)"));
        QVERIFY_THROWS_NO_EXCEPTION(transfert::transfererEleves({"A3"}, QStringLiteral("6EA"), QStringLiteral("6EB")));
        // The kept mark is moved onto 6EB's component of the same title rather than copied.
        QCOMPARE(db->scalar(QStringLiteral("SELECT id_proportion FROM note WHERE id = :n"), {{QStringLiteral("n"), garde}}).toInt(),
                 interroB);
        // Only one of A3's three marks remains.
        QCOMPARE(db->count(QStringLiteral("note"), QStringLiteral("eleve = 'A3'")), 1);
        QCOMPARE(db->count(QStringLiteral("modifications_notes")), 0);
        QCOMPARE(db->count(QStringLiteral("note"), QStringLiteral("id = :n"), {{QStringLiteral("n"), autre}}), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT GROUP_CONCAT(matiere) FROM notes_sequentielles WHERE eleve = 'A3'")).toString(),
                 QStringLiteral("MATHS"));
    }

    // The destination keeps the marks of every subject it teaches: sequence
    // marks stay, homework marks follow a component of the same title or,
    // while its components of that subject and sequence are not set up yet,
    // stay on their own. Only subjects it does not teach lose their marks,
    // and a class whose subjects are not set up at all loses nothing.
    void gradesOfTaughtSubjects_data()
    {
        QTest::addColumn<QStringList>("matieres");    // taught in 6EB
        QTest::addColumn<QStringList>("composantes"); // of 6EB: subject:sequence:title
        QTest::addColumn<QString>("sequentielles");   // A3's sequence marks afterwards
        QTest::addColumn<QStringList>("notes");       // subject@class of the component of each homework mark
        QTest::newRow("components not set up yet")
            << QStringList{"MATHS", "FRANCAIS"} << QStringList{} << "FRANCAIS,MATHS"
            << QStringList{"FRANCAIS@6EA", "MATHS@6EA"};
        QTest::newRow("components partly set up")
            << QStringList{"MATHS", "FRANCAIS"} << QStringList{"MATHS:1:Interrogation"} << "FRANCAIS,MATHS"
            << QStringList{"FRANCAIS@6EA", "MATHS@6EB"};
        QTest::newRow("no subject set up") << QStringList{} << QStringList{} << "FRANCAIS,LATIN,MATHS"
                                           << QStringList{"FRANCAIS@6EA", "LATIN@6EA", "MATHS@6EA"};
        QTest::newRow("everything set up")
            << QStringList{"MATHS", "FRANCAIS", "LATIN"}
            << QStringList{"MATHS:1:Interrogation", "FRANCAIS:1:Dictée", "LATIN:1:Version"} << "FRANCAIS,LATIN,MATHS"
            << QStringList{"FRANCAIS@6EB", "LATIN@6EB", "MATHS@6EB"};
    }
    void gradesOfTaughtSubjects()
    {
        QFETCH(QStringList, matieres);
        QFETCH(QStringList, composantes);
        QFETCH(QString, sequentielles);
        QFETCH(QStringList, notes);
        // Each subject taught in 6EA with the title of its sequence 1 component there.
        const QList<QPair<QString, QString>> depart{
            {"MATHS", "Interrogation"}, {"FRANCAIS", "Dictée"}, {"LATIN", "Version"}};
        for (const auto &m : depart) {
            db->exec(QStringLiteral("INSERT INTO classe_matiere (classe, matiere) VALUES ('6EA', :m)"),
                     {{QStringLiteral("m"), m.first}});
            // Per subject A3 gets one homework mark of 12 on the 6EA component and one sequence
            // mark of 12.
            note(QStringLiteral("A3"), composante(QStringLiteral("6EA"), m.first, 1, m.second), 12);
            db->exec(QStringLiteral("INSERT INTO notes_sequentielles (matiere, eleve, sequence, note) VALUES (:m, 'A3', 1, 12)"),
                     {{QStringLiteral("m"), m.first}});
        }
        // The subjects 6EB teaches, from the data row.
        for (const QString &m : matieres)
            db->exec(QStringLiteral("INSERT INTO classe_matiere (classe, matiere) VALUES ('6EB', :m)"),
                     {{QStringLiteral("m"), m}});
        // Each entry is split as "subject:sequence:title", for example "MATHS:1:Interrogation"
        // gives MATHS, 1 and Interrogation.
        for (const QString &c : composantes)
            composante(QStringLiteral("6EB"), c.section(QLatin1Char(':'), 0, 0), c.section(QLatin1Char(':'), 1, 1).toInt(),
                       c.section(QLatin1Char(':'), 2, 2));
        QVERIFY_THROWS_NO_EXCEPTION(transfert::transfererEleves({"A3"}, QStringLiteral("6EA"), QStringLiteral("6EB")));
        QCOMPARE(classeDe(QStringLiteral("A3")), QStringLiteral("6EB"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT GROUP_CONCAT(matiere ORDER BY matiere) FROM notes_sequentielles "
                                           "WHERE eleve = 'A3'"))
                     .toString(),
                 sequentielles);
        // Maps each mark A3 still has to the subject and class of its component, ordered by
        // subject, to compare with the expected list.
        QSqlQuery q = db->exec(QStringLiteral("SELECT CONCAT(CN.matiere, '@', CN.classe) FROM note N "
                                              "INNER JOIN proportion_devoirs PD ON PD.id = N.id_proportion "
                                              "INNER JOIN config_nb_devoir_seq CN ON CN.id = PD.idconfig "
                                              "WHERE N.eleve = 'A3' ORDER BY CN.matiere"));
        QStringList gardees;
        while (q.next())
            gardees << q.value(0).toString();
        QCOMPARE(gardees, notes);
        // The count guards against extra marks beyond those listed.
        QCOMPARE(db->count(QStringLiteral("note"), QStringLiteral("eleve = 'A3'")), int(notes.size()));
    }

    // texte is what was typed as the number to draw, taille the size of the list drawn from.
    void randomSelection_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("taille");
        QTest::addColumn<bool>("accepte");
        // Accepted only for a whole number from 1 up to the list size; with an empty list even 1
        // is refused.
        QTest::newRow("exactly the size") << "5" << 5 << true;
        QTest::newRow("one") << "1" << 5 << true;
        QTest::newRow("zero") << "0" << 5 << false;
        QTest::newRow("size + 1") << "6" << 5 << false;
        QTest::newRow("not a number") << "deux" << 5 << false;
        QTest::newRow("empty list") << "1" << 0 << false;
    }
    void randomSelection()
    {
        QFETCH(QString, texte);
        QFETCH(int, taille);
        QFETCH(bool, accepte);
        // A fixed seed keeps the draw the same on every run.
        QRandomGenerator gen(42);
        QList<int> tires;
        // The test expects "<accepted>" from refusal when tirageAuHasard returns normally.
        const QString r = refusal([&] { tires = transfert::tirageAuHasard(texte, taille, gen); });
        if (!accepte) {
            // The refusal text depends on the list size and is built by the same function the
            // screen uses.
            QCOMPARE(r, transfert::nombreIncorrectText(taille));
            return;
        }
        QCOMPARE(r, QStringLiteral("<accepted>"));
        QCOMPARE(tires.size(), texte.toInt());
        // Building a set shows no index was drawn twice.
        QCOMPARE(QSet<int>(tires.cbegin(), tires.cend()).size(), tires.size());
        for (int i : tires)
            QVERIFY(i >= 0 && i < taille);
    }

    // Every entry gets drawn about as often: no position is favoured.
    void randomSelectionIsUniform()
    {
        // 6000 draws of 2 out of 6 give 12000 picks, so about 2000 per index; the bounds allow 10
        // % either way.
        QRandomGenerator gen(7);
        QList<int> counts(6, 0);
        for (int i = 0; i < 6000; ++i)
            for (int k : transfert::tirageAuHasard(QStringLiteral("2"), 6, gen))
                ++counts[k];
        for (int c : counts)
            QVERIFY2(c > 1800 && c < 2200, qPrintable(QString::number(c)));
    }

    void screen()
    {
        // The screen loads its class lists on construction; the widgets are found by object name.
        TFormTransfertEleve form;
        auto *de = child<QComboBox>(&form, QStringLiteral("ComboBoxClasseDepart"));
        auto *vers = child<QComboBox>(&form, QStringLiteral("ComboBoxClasseDestination"));
        auto *liste = child<QListWidget>(&form, QStringLiteral("CheckListBoxEleves"));
        QVERIFY(de && vers && liste);
        // Choosing the departure class by its display text fills the student list from 6EA.
        de->setCurrentIndex(de->findText(QStringLiteral("6ème A"), Qt::MatchContains));
        QCOMPARE(liste->count(), 3);
        QCOMPARE(child<QLabel>(&form, QStringLiteral("LabelTotal"))->text(), QStringLiteral("Total : 3"));
        // The first item starts with A1's matricule, padded with spaces, then the name.
        QVERIFY(liste->item(0)->text().startsWith(QStringLiteral("A1      - ABENA Marie")));
        // Random selection of the whole list ticks everything.
        child<QLineEdit>(&form, QStringLiteral("EditNombre"))->setText(QStringLiteral("3"));
        child<QPushButton>(&form, QStringLiteral("BitBtnHasard"))->click();
        QCOMPARE(form.ticked().size(), 3);
        QCOMPARE(child<QCheckBox>(&form, QStringLiteral("CheckBoxToutSelectionner"))->checkState(), Qt::Checked);
        // 4 is more than the list holds, so the screen shows the same refusal text as
        // tirageAuHasard and leaves the ticks alone.
        child<QLineEdit>(&form, QStringLiteral("EditNombre"))->setText(QStringLiteral("4"));
        child<QPushButton>(&form, QStringLiteral("BitBtnHasard"))->click();
        QCOMPARE(services.prompts.lastText(), transfert::nombreIncorrectText(3));
        QCOMPARE(form.ticked().size(), 3);
        // Unticking A1 leaves 2 ticked and makes the select-all box partially checked.
        liste->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(child<QLabel>(&form, QStringLiteral("LabelSelection"))->text(), QStringLiteral("Sélection : 2"));
        QCOMPARE(child<QCheckBox>(&form, QStringLiteral("CheckBoxToutSelectionner"))->checkState(), Qt::PartiallyChecked);
        // With A1 unticked, only A2 and A3 go to 5EA, and neither has a valid receipt.
        vers->setCurrentIndex(vers->findText(QStringLiteral("5ème A"), Qt::MatchContains));
        services.prompts.clear();
        // The queued answer accepts the confirmation prompt.
        services.prompts.answers << true;
        child<QPushButton>(&form, QStringLiteral("BitBtnTransferer"))->click();
        // The screen asks for confirmation, then shows the transfer report.
        QCOMPARE(services.prompts.texts(),
                 (QStringList{QStringLiteral("Confirmez-vous ce tranfert?"),
                              QStringLiteral("Nombre d'élèves à transférer : 2\r\nNombre d'élèves transférés : 2\r\n"
                                             "Nombre d'élèves non transférés : 0\r\n")}));
        // After the transfer the list is reloaded and shows only A1.
        QCOMPARE(liste->count(), 1);
        QCOMPARE(classeDe(QStringLiteral("A2")), QStringLiteral("5EA"));
        // Nothing ticked.
        services.prompts.clear();
        // With nothing ticked the screen shows the refusal message for an empty selection.
        child<QPushButton>(&form, QStringLiteral("BitBtnTransferer"))->click();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Vous devez sélectionner au moins un élève."));
    }

    // The list on the screen still shows A3 after another desk moved him to
    // 6EB: he is refused with the reason that applies to him, and his class,
    // his fees and every head count stay as they were; the others ticked are
    // dealt with as usual.
    void movedMeanwhile_data()
    {
        QTest::addColumn<QStringList>("coches");
        QTest::addColumn<QStringList>("transferes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("effectifs"); // 6EA, 6EB, 5EA
        // The report's reason line for A3, found no longer in 6EA.
        const QString parti = QStringLiteral("  +++ A3 --- CHEDJOU Luc\r\n"
                                             "  ---> Ces élèves ne sont plus dans la classe de 6EA : ils ont été changés "
                                             "de classe ou supprimés entre-temps sur un autre poste.");
        // A3 alone: nothing moves, and the stored counts stay at the values left by the earlier
        // move (6EA 2, 6EB 1, 5EA 0).
        QTest::newRow("only him") << QStringList{"A3"} << QStringList{}
                                  << "Nombre d'élèves à transférer : 1\r\nNombre d'élèves transférés : 0\r\n"
                                     "Nombre d'élèves non transférés : 1\r\n" + parti
                                  << QList<int>{2, 1, 0};
        // A2 still moves to 5EA, so 6EA drops to 1 and 5EA rises to 1.
        QTest::newRow("with a classmate") << QStringList{"A2", "A3"} << QStringList{"A2"}
                                          << "Nombre d'élèves à transférer : 2\r\nNombre d'élèves transférés : 1\r\n"
                                             "Nombre d'élèves non transférés : 1\r\n" + parti
                                          << QList<int>{1, 1, 1};
        // A1 is held back for its receipt and A3 for having left; the reasons come in that order
        // and no count changes.
        QTest::newRow("with a payer") << QStringList{"A1", "A3"} << QStringList{}
                                      << "Nombre d'élèves à transférer : 2\r\nNombre d'élèves transférés : 0\r\n"
                                         "Nombre d'élèves non transférés : 2\r\n  +++ A1 --- ABENA Marie\r\n"
                                         "  ---> Veuillez annuler tous les versements efectués par ces élèves avant "
                                         "de les transférer\r\n" + parti
                                      << QList<int>{2, 1, 0};
    }
    void movedMeanwhile()
    {
        QFETCH(QStringList, coches);
        QFETCH(QStringList, transferes);
        QFETCH(QString, message);
        QFETCH(QList<int>, effectifs);
        TFormTransfertEleve form;
        auto *de = child<QComboBox>(&form, QStringLiteral("ComboBoxClasseDepart"));
        auto *vers = child<QComboBox>(&form, QStringLiteral("ComboBoxClasseDestination"));
        auto *liste = child<QListWidget>(&form, QStringLiteral("CheckListBoxEleves"));
        QVERIFY(de && vers && liste);
        de->setCurrentIndex(de->findText(QStringLiteral("6ème A"), Qt::MatchContains));
        vers->setCurrentIndex(vers->findText(QStringLiteral("5ème A"), Qt::MatchContains));
        QCOMPARE(liste->count(), 3);
        // Ticks items by the matricule stored under Qt::UserRole, so the rows' order on the screen
        // does not matter.
        for (int i = 0; i < liste->count(); ++i)
            if (coches.contains(liste->item(i)->data(Qt::UserRole).toString()))
                liste->item(i)->setCheckState(Qt::Checked);
        // Another desk moves A3 within the level while the list is shown.
        QVERIFY_THROWS_NO_EXCEPTION(transfert::transfererEleves({"A3"}, QStringLiteral("6EA"), QStringLiteral("6EB")));
        // Confirms the earlier move was counted before the screen acts on its list, which is now
        // out of date.
        QCOMPARE(effectif::stored(QStringLiteral("6EB")), 1);
        services.prompts.clear();
        services.prompts.answers << true;
        child<QPushButton>(&form, QStringLiteral("BitBtnTransferer"))->click();
        QCOMPARE(services.prompts.texts(), (QStringList{QStringLiteral("Confirmez-vous ce tranfert?"), message}));
        QCOMPARE(classeDe(QStringLiteral("A3")), QStringLiteral("6EB"));
        // A3's 6E instalments are untouched, although 5EA is another level and would otherwise
        // have replaced them.
        QCOMPARE(amounts(*db, QStringLiteral("A3"), scol6), (QList<double>{50000, 30000}));
        QCOMPARE(amounts(*db, QStringLiteral("A3"), scol5), QList<double>{});
        for (const char *m : {"A1", "A2"}) {
            const QString mat = QString::fromLatin1(m);
            QCOMPARE(classeDe(mat), transferes.contains(mat) ? QStringLiteral("5EA") : QStringLiteral("6EA"));
        }
        const QList<int> stockes{effectif::stored(QStringLiteral("6EA")), effectif::stored(QStringLiteral("6EB")),
                                 effectif::stored(QStringLiteral("5EA"))};
        QCOMPARE(stockes, effectifs);
    }

    // Two desks move students between the same two classes in opposite
    // directions at once: both take the classes in the one order, so the
    // second waits for the first instead of meeting it crosswise, and both
    // go through. This desk is caught just after taking the first class of
    // that order; the other desk runs either way round.
    void oppositeTransfers_data()
    {
        QTest::addColumn<QString>("autre"); // from:to:matricule, the other desk
        QTest::addColumn<QString>("nous");
        // The two rows swap roles, so whichever direction the other desk takes, this desk goes the
        // other way.
        QTest::newRow("the other desk from 6EA") << "6EA:6EB:A3" << "6EB:6EA:B1";
        QTest::newRow("the other desk from 6EB") << "6EB:6EA:B1" << "6EA:6EB:A3";
    }
    void oppositeTransfers()
    {
        QFETCH(QString, autre);
        QFETCH(QString, nous);
        // B1 gives 6EB a student to move back; after the recount 6EA = 3 and 6EB = 1, and one
        // student moving each way leaves both counts as they were.
        insertEleve(*db, QStringLiteral("B1"), QStringLiteral("DIBONGO"), QStringLiteral("Eric"), QStringLiteral("6EB"));
        effectif::recount({QStringLiteral("6EA"), QStringLiteral("6EB")});
        QString reponse = QStringLiteral("<accepted>");
        QString ligne;
        {
            // SET TRANSACTION applies only to the next transaction started on this connection,
            // here the guard's.
            db->exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
            TTransactionGuard guard;
            // Locks the 6EA class row first, as the first class of the shared order, so the other
            // desk has to wait on it whichever way it goes.
            db->exec(QStringLiteral("SELECT code FROM classe WHERE code = '6EA' FOR UPDATE"));
            QProcess desk;
            // Starts the child desk and checks that it is actually waiting on a lock.
            const bool bloque =
                seconddesk::start(desk, *db, kDeskVariable, autre) && seconddesk::waitUntilBlocked(*db, desk);
            // If it never blocked, waits for it to finish so its output can go into the failure
            // message.
            if (!bloque)
                desk.waitForFinished(5000);
            QVERIFY2(bloque, qPrintable(QStringLiteral("the other desk never waited: ") + QString::fromUtf8(desk.readAll())));
            // This desk's transfer runs inside the outer guard's transaction while the 6EA lock is
            // already held.
            reponse = refusal([&] {
                transfert::transfererEleves({nous.section(QLatin1Char(':'), 2, 2)}, nous.section(QLatin1Char(':'), 0, 0),
                                            nous.section(QLatin1Char(':'), 1, 1));
            });
            // Committing releases the 6EA lock, which lets the waiting desk go on; after a refusal
            // the guard rolls back.
            if (reponse == QLatin1String("<accepted>"))
                guard.commit();
            else
                guard.rollback();
            // The generous timeout leaves room for the other desk's lock wait and its own
            // transfer.
            QVERIFY(desk.waitForFinished(90000));
            ligne = QString::fromUtf8(desk.readAll()).trimmed();
        }
        QCOMPARE(reponse, QStringLiteral("<accepted>"));
        QCOMPARE(ligne, QStringLiteral("done"));
        QCOMPARE(classeDe(QStringLiteral("A3")), QStringLiteral("6EB"));
        QCOMPARE(classeDe(QStringLiteral("B1")), QStringLiteral("6EA"));
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 3);
        QCOMPARE(effectif::stored(QStringLiteral("6EB")), 1);
    }

    // Another desk, busier, holds A3's row and then asks for the departure
    // class the transfer has taken: the server ends the transfer as the
    // deadlock victim. It is taken again from the start and goes through
    // once the other desk is done.
    void deadlockVictimTakenAgain()
    {
        // This connection's id, so the blocking thread can see in the process list when the
        // transfer starts waiting.
        const int nous = dataModule().scalarYear(QStringLiteral("SELECT CONNECTION_ID()")).toInt();
        std::atomic<int> etape{0}; // 1: A3 held
        // Starts as "-" so an untouched value differs from what the locking exec returns; the test
        // expects an empty string once the other desk has the class.
        QString codeClasse = QStringLiteral("-");
        const QString base = db->yearDatabase();
        // The thread captures locals by reference; autre->wait() below keeps them alive until it
        // ends.
        std::unique_ptr<QThread> autre(QThread::create([&] {
            seconddesk::RawConnection c(base, QStringLiteral("bloqueur"));
            c.exec(QStringLiteral("START TRANSACTION"));
            // Heavier than the transfer, so the transfer is the victim.
            for (int i = 0; i < 50; ++i)
                c.exec(QStringLiteral("INSERT INTO journal (utilisateur, libelle) VALUES ('autre', 'lot')"));
            // A3's row is taken before etape is set, so the transfer cannot reach it first.
            c.exec(QStringLiteral("SELECT mat FROM eleve WHERE mat = 'A3' FOR UPDATE"));
            etape = 1;
            // Waits until the transfer waits for A3.
            QElapsedTimer t;
            t.start();
            // Polls for up to 20 s until this connection has been running a statement for over 300
            // ms, that is, waiting for A3's row.
            while (t.elapsed() < 20000
                   && c.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE id = ")
                               + QString::number(nous) + QStringLiteral(" AND time_ms > 300"))
                              .toInt()
                          == 0)
                QThread::msleep(20);
            // Asking for 6EA, which the transfer holds, closes the cycle; the server ends one
            // side.
            codeClasse = c.exec(QStringLiteral("SELECT code FROM classe WHERE code = '6EA' FOR UPDATE"));
            // Keeps both rows locked a little longer before giving them up.
            QThread::msleep(300);
            // Rolling back releases A3 and discards the 50 journal rows, so the final journal
            // count sees only the transfer's line.
            c.exec(QStringLiteral("ROLLBACK"));
        }));
        autre->start();
        // Spins until A3 is locked so the transfer starts while the row is held.
        while (etape < 1)
            QThread::msleep(5);
        transfert::TResultat r;
        const QString reponse =
            refusal([&] { r = transfert::transfererEleves({"A3"}, QStringLiteral("6EA"), QStringLiteral("6EB")); });
        // Waits for the thread before reading codeClasse.
        autre->wait();
        // The other desk got the class: the transfer was the one ended.
        QCOMPARE(codeClasse, QString());
        QCOMPARE(reponse, QStringLiteral("<accepted>"));
        QCOMPARE(r.transferes, QStringList{QStringLiteral("A3")});
        QCOMPARE(classeDe(QStringLiteral("A3")), QStringLiteral("6EB"));
        // 6EA = 3 - 1 and 6EB = 0 + 1: the transfer was counted once, not once per attempt.
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 2);
        QCOMPARE(effectif::stored(QStringLiteral("6EB")), 1);
        // Only the attempt that committed left a journal line.
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE 'Transfert des élèves %'")), 1);
    }

    // A payment another desk is committing while the transfer waits for the
    // student's row: once it commits, the transfer sees the receipt and
    // refuses the student instead of deleting the rows it was paid on.
    void paymentAtAnotherDesk()
    {
        PaymentDesk desk;
        // The desk opens its own connection to the same year database with the test's credentials.
        desk.host = TestDatabase::host();
        desk.port = TestDatabase::port();
        desk.user = TestDatabase::user();
        desk.password = TestDatabase::password();
        desk.database = db->yearDatabase();
        desk.matricule = QStringLiteral("A3");
        desk.start();
        // Blocks until the desk holds A3's row and has written its receipt, or has failed.
        desk.locked.acquire();
        QVERIFY2(desk.error.isEmpty(), qPrintable(desk.error));
        QElapsedTimer waited;
        waited.start();
        transfert::TResultat r;
        // A2 is not locked and moves; A3's row is held by the desk, so the transfer waits there
        // until the commit.
        QVERIFY_THROWS_NO_EXCEPTION(r = transfert::transfererEleves({"A2", "A3"}, QStringLiteral("6EA"), QStringLiteral("5EA")));
        QVERIFY(desk.wait(10000));
        QVERIFY2(desk.error.isEmpty(), qPrintable(desk.error));
        // The transfer cannot have finished before the desk's 1.5 s hold ran out.
        QVERIFY(waited.elapsed() >= 1000);
        QCOMPARE(r.transferes, QStringList{QStringLiteral("A2")});
        // A3 appears once among the refused, held back by the receipt the desk committed.
        QCOMPARE(r.refuses.size(), 1);
        QCOMPARE(classeDe(QStringLiteral("A3")), QStringLiteral("6EA"));
        // A3 keeps both 6E instalments, the rows the receipt was taken on.
        QCOMPARE(amounts(*db, QStringLiteral("A3"), scol6), (QList<double>{50000, 30000}));
    }
};

// Hands the desk variable and runDesk to the shared test main along with the test class.
TUITIONIX_TEST_MAIN_WITH_DESK(TestTransfert, kDeskVariable, runDesk)
} // namespace tst_transfert

#include "tst_transfert.moc"
