/*
 * Runs eight payment desks as separate processes against one test database and checks that
 * concurrent payments neither repeat a receipt number nor overpay an instalment. The test process
 * starts each desk through seconddesk::start and reads "ready" from each. It then creates an empty
 * file whose appearance releases all the desks at once, and each desk pays 20000 and prints its
 * receipt number. The same executable plays both roles, since runDesk is handed to the main macro
 * together with kDeskVariable. A data row seeds an earlier receipt so numbering is checked both
 * from the year's start and across 99999.
 */
#include "PaymentFixture.h"
#include "TestDatabase.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "payments/UnitRecu.h"
#include "payments/UnitVersement.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include "SecondDesk.h"
#include "TestMain.h"

namespace tst_concurrence {

// Several desks paying at the same moment, each in its own process with its
// own connection, as on a school's network: every payment goes through, no
// receipt number repeats, no instalment is paid twice.
namespace {

// Name of the environment variable carrying the desk's login: the test passes it to
// seconddesk::start, and the child reads it back to connect.
const char *const kDeskVariable = "TUITIONIX_PAYMENT_DESK";

// One desk: connects, says it is ready, waits for the start signal (a file),
// pays, prints the receipt number.
int runDesk(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    try {
        TALDataModule dm;
        seconddesk::connect(dm, qEnvironmentVariable(kDeskVariable), {QStringLiteral("VERSEMENT_AJOUT")});
        out << "ready" << Qt::endl;
        const QString go = qEnvironmentVariable("DESK_GO");
        // Polls for the go file once per millisecond and gives up after 60000 tries, at least a
        // minute, after which the desk pays anyway.
        for (int i = 0; i < 60000 && !QFile::exists(go); ++i)
            QThread::msleep(1);
        const TResultatVersement r =
            enregistrerVersement(qEnvironmentVariable("DESK_STUDENT"), qEnvironmentVariable("DESK_AMOUNT").toDouble());
        // The parent strips the eight characters of "receipt " from this line to get the number.
        // The "failed" line below and exit code 1 make the parent's check fail, printing the
        // message.
        out << "receipt " << r.numeroRecu << Qt::endl;
        return 0;
    } catch (const TAppException &e) {
        out << "failed " << e.message() << Qt::endl;
        return 1;
    }
}

} // namespace

class TestConcurrence : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

private slots:
    void init()
    {
        // A fresh database per data row, so the seeded receipt of one row never reaches the other.
        db = std::make_unique<TestDatabase>();
        payfix::ecole(*db);
        payfix::caissier();
    }
    void cleanup() { db.reset(); }

    void huitGuichets_data()
    {
        QTest::addColumn<qint64>("dernierExistant"); // 0: no receipt yet
        QTest::newRow("first receipts of the year") << qint64(0);
        QTest::newRow("across 99999") << qint64(99998);
    }
    void huitGuichets()
    {
        QFETCH(qint64, dernierExistant);
        // Two instalments, 30000 and 20000. With each desk paying 20000, C1 receives 40000 in all.
        // The three payment rows checked below follow if that money fills the first instalment
        // before the second: 20000, then 10000 and 10000.
        const int frais = payfix::frais(*db, QStringLiteral("Scolarité"), 1, {30000, 20000});
        // Desks 1 and 2 serve the same student; the six others one each.
        const QStringList eleves{QStringLiteral("C1"), QStringLiteral("C1"), QStringLiteral("C3"), QStringLiteral("C4"),
                                 QStringLiteral("C5"), QStringLiteral("C6"), QStringLiteral("C7"), QStringLiteral("C8")};
        // C1 is set up once even though two desks serve it.
        for (const QString &m : QStringList{QStringLiteral("C1"), QStringLiteral("C3"), QStringLiteral("C4"),
                                            QStringLiteral("C5"), QStringLiteral("C6"), QStringLiteral("C7"),
                                            QStringLiteral("C8")}) {
            payfix::eleve(*db, m, QStringLiteral("Eleve"), m);
            payfix::donner(*db, m, frais);
        }
        // The seeded receipt has state 'A', so it takes a number without counting among the valid
        // receipts checked at the end. With 99998, the eight new receipts are expected to run from
        // 99999 to 100006.
        if (dernierExistant > 0)
            db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES (:n, 'C8', 'A')"),
                     {{QStringLiteral("n"), formatReceiptNumber(dernierExistant, session().Annee)}});

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString go = dir.filePath(QStringLiteral("go"));
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < eleves.size(); ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment extra;
            extra.insert(QStringLiteral("DESK_STUDENT"), eleves.at(i));
            extra.insert(QStringLiteral("DESK_AMOUNT"), QStringLiteral("20000"));
            extra.insert(QStringLiteral("DESK_GO"), go);
            QVERIFY(seconddesk::start(*p, *db, kDeskVariable, QStringLiteral("guichet%1").arg(i + 1), extra, false));
            desks.push_back(std::move(p));
        }
        // Every desk must be connected and waiting before the signal, so that all eight payments
        // contend at the same moment.
        for (auto &p : desks)
            QCOMPARE(seconddesk::nextLine(*p), QStringLiteral("ready"));
        QFile signal(go);
        QVERIFY(signal.open(QIODevice::WriteOnly));
        signal.close();

        QStringList numeros;
        for (auto &p : desks) {
            // Up to 120 seconds per desk. What is left of the output after "ready" is the single
            // result line.
            QVERIFY(p->waitForFinished(120000));
            const QString line = QString::fromUtf8(p->readAll()).trimmed();
            QVERIFY2(p->exitCode() == 0 && line.startsWith(QStringLiteral("receipt ")), qPrintable(line));
            numeros << line.mid(8);
        }
        // Both lists are sorted the same way, so the comparison ignores which desk got which
        // number.
        numeros.sort();
        QStringList attendus;
        for (int i = 1; i <= eleves.size(); ++i)
            attendus << formatReceiptNumber(dernierExistant + i, session().Annee);
        attendus.sort();
        QCOMPARE(numeros, attendus);

        // The two payments of C1 went to different money: 30 000 then 10 000 on
        // the first instalment... whichever came first, nothing is paid twice.
        QCOMPARE(db->count(QStringLiteral("versement V INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve"),
                           QStringLiteral("TE.mat_eleve = 'C1'")),
                 3);
        // Counts instalments whose payments add up to more than their amount; a nonzero count
        // would mean an instalment paid twice.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM tranche_eleve TE WHERE TE.montant < "
                                           "(SELECT COALESCE(SUM(V.montant), 0) FROM versement V WHERE V.id_tranche_eleve = TE.id)"))
                     .toInt(),
                 0);
        // Two desks at 20000 each.
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = 'C1'")).toDouble(), 40000.0);
        // Eight valid receipts, one per desk; the seeded 'A' receipt is not among them.
        QCOMPARE(db->count(QStringLiteral("recu"), QStringLiteral("etat = 'V'")), eleves.size());
    }
};

TUITIONIX_TEST_MAIN_WITH_DESK(TestConcurrence, kDeskVariable, runDesk)

} // namespace tst_concurrence

#include "tst_concurrence.moc"
