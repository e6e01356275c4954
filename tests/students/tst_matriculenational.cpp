/*
 * Checks that a national matricule can belong to only one student, even when two desks register at
 * the same moment. runDesk is passed to the test main macro together with kDeskVariable, and
 * seconddesk::start uses that variable to give the national matricule to a second process. That
 * process registers one student and prints one status line, while the test case holds an
 * uncommitted insert of the same value. The other cases check that blank values never clash and
 * that a value differing only by spaces is refused, both by registration and by a direct UPDATE.
 * They also check that the photo import refuses by right and by year. init builds a fresh database
 * and session for each case, and cleanup drops the database.
 */
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "ScreenTest.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "fees/FraisParEleve.h"
#include "students/EnregEleve.h"
#include "students/EnrolmentHooks.h"
#include "students/PhotoImport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include "SecondDesk.h"
#include "TestMain.h"

namespace tst_matriculenational {

// The national matricule belongs to one student even when two desks register
// at once, students without one stay allowed, and the photo import checks its
// right itself.
namespace {

// Name of the variable passed to seconddesk::start with the national matricule to use. runDesk
// reads it back as the value it registers.
const char *const kDeskVariable = "TUITIONIX_NATIONAL_DESK";
// Full refusal text, including its trailing CRLF. keyAndEmptyValues compares it whole, but runDesk
// trims the message before printing, so the concurrent case compares against the trimmed form.
const QString kPris = QStringLiteral("Opération annulée, Le matricule nationnal que vous avez saisi est déjà attribué "
                                     "à un autre élève.\r\n");

// Placing a student in a class assigns that class's compulsory fees through the enrolment hook.
// Both init and runDesk install it because each process keeps its own hook.
void installFeesHook()
{
    enrolment::setStudentPlacedHook([](const QString &mat, const QString &classe) { assignCompulsoryFees({mat}, classe); });
}

// Only the family name, national matricule and proposed matricule vary between calls. First name,
// birth date, place and class 6EA are fixed.
TNouvelEleve nouvel(const QString &nom, const QString &national, const QString &matricule)
{
    TNouvelEleve e;
    e.nom = nom;
    e.prenom = QStringLiteral("Marie");
    e.dateNaissance = QDate(2013, 3, 4);
    e.lieuNaissance = QStringLiteral("Yaoundé");
    e.classe = QStringLiteral("6EA");
    e.matriculeNationnal = national;
    e.matriculePropose = matricule;
    return e;
}

// The second desk registers a student with the national matricule given.
int runDesk(int argc, char **argv)
{
    // The second process needs its own application object and data module. It connects as
    // secretaire2 holding only the add right.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TALDataModule dm;
    installFeesHook();
    try {
        seconddesk::connect(dm, QStringLiteral("secretaire2"), {QStringLiteral("ELEVE_AJOUT")});
        // Each outcome becomes one line on stdout, which the parent reads once the process has
        // ended. The refusal text is trimmed so its CRLF does not split that line.
        out << "ready" << Qt::endl;
        enregistrerEleve(nouvel(QStringLiteral("Ndzie"), qEnvironmentVariable(kDeskVariable), QStringLiteral("D2-001")));
        out << "registered" << Qt::endl;
    } catch (const TRefusal &r) {
        out << "refused " << r.message().trimmed() << Qt::endl;
    } catch (const TAppException &e) {
        out << "failed " << e.message() << Qt::endl;
    }
    // Returns 0 in every case, so the printed line is the only report of the outcome.
    return 0;
}

} // namespace

class TestMatriculeNational : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
        installFeesHook();
        // Each case starts as secretaire with only ELEVE_AJOUT.
        session().Login = QStringLiteral("secretaire");
        session().Droits = QStringList{QStringLiteral("ELEVE_AJOUT")};
    }
    void cleanup() { db.reset(); }

    // Another desk writes the same national matricule and has not committed
    // yet: this registration waits for it, then is refused.
    void secondDeskRefusedUnderLock()
    {
        QString ligne;
        {
            // The guard keeps the NAT-7 insert uncommitted while the second desk tries " NAT-7 "
            // with spaces around it. The second desk therefore has to wait on the lock instead of
            // finding a committed row.
            TTransactionGuard guard;
            insertEleve(*db, QStringLiteral("D1-001"), QStringLiteral("Abena"), QStringLiteral("Luc"),
                        QStringLiteral("6EA"), QStringLiteral("0"), QStringLiteral("NAT-7"));
            QProcess desk;
            QVERIFY(seconddesk::start(desk, *db, kDeskVariable, QStringLiteral(" NAT-7 ")));
            const bool bloque = seconddesk::waitUntilBlocked(*db, desk);
            // If the desk never blocked, waiting up to 5 s lets its output appear in the failure
            // message.
            if (!bloque)
                desk.waitForFinished(5000);
            QVERIFY2(bloque, qPrintable(QStringLiteral("the second desk never waited: ") + QString::fromUtf8(desk.readAll())));
            // Committing releases the lock. The second desk then finds NAT-7 committed and must
            // end within 60 s with a refusal.
            QVERIFY_THROWS_NO_EXCEPTION(guard.commit());
            QVERIFY(desk.waitForFinished(60000));
            ligne = QString::fromUtf8(desk.readAll()).trimmed();
        }
        // Exactly one trimmed NAT-7 row remains, and no personne row for D2-001, so the refused
        // registration left nothing behind.
        QCOMPARE(ligne, QStringLiteral("refused ") + kPris.trimmed());
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("TRIM(mat_nationnal) = 'NAT-7'")), 1);
        QCOMPARE(db->count(QStringLiteral("personne"), QStringLiteral("mat = 'D2-001'")), 0);
    }

    // The key stops a duplicate written by any path; students without a
    // national matricule are as many as the school has.
    void keyAndEmptyValues()
    {
        // A null national matricule, an all-space one and an insert without one all pass alongside
        // NAT-1, giving 4 students: empty values never collide with each other.
        QVERIFY_THROWS_NO_EXCEPTION(enregistrerEleve(nouvel(QStringLiteral("Atangana"), QString(), QStringLiteral("A-1"))));
        QVERIFY_THROWS_NO_EXCEPTION(enregistrerEleve(nouvel(QStringLiteral("Bella"), QStringLiteral("  "), QStringLiteral("A-2"))));
        insertEleve(*db, QStringLiteral("A-3"), QStringLiteral("Essomba"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        QVERIFY_THROWS_NO_EXCEPTION(enregistrerEleve(nouvel(QStringLiteral("Fouda"), QStringLiteral("NAT-1"), QStringLiteral("A-4"))));
        QCOMPARE(db->count(QStringLiteral("eleve")), 4);
        // " NAT-1" with a leading space is refused as a duplicate of NAT-1, so surrounding spaces
        // are ignored in the comparison.
        QCOMPARE(testsupport::refusal([&] {
                     enregistrerEleve(nouvel(QStringLiteral("Manga"), QStringLiteral(" NAT-1"), QStringLiteral("A-5")));
                 }),
                 kPris);
        bool refuse = false;
        // A direct UPDATE to 'NAT-1 ' bypasses the registration code and must still be rejected by
        // the database itself.
        try {
            db->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = 'NAT-1 ' WHERE mat = 'A-3'"));
        } catch (const TAppException &) {
            refuse = true;
        }
        QVERIFY(refuse);
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat_nationnal LIKE 'NAT-1%'")), 1);
    }

    // The photo import writes only for a user holding the photo right in a
    // writable year.
    void photoImportChecksTheRight_data()
    {
        // Each row gives the rights held, whether the year may be edited, and the expected text.
        // testsupport::refusal returns "<accepted>" when no refusal occurs.
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("ecriture");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("without the right") << QStringList{QStringLiteral("ELEVE_MODIFICATION")} << true << missingRightText();
        QTest::newRow("read-only year") << QStringList{QStringLiteral("ELEVE_MODIFICATION_PHOTO")} << false
                                        << readOnlyYearText();
        QTest::newRow("with the right") << QStringList{QStringLiteral("ELEVE_MODIFICATION_PHOTO")} << true
                                        << QStringLiteral("<accepted>");
    }
    void photoImportChecksTheRight()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, ecriture);
        QFETCH(QString, attendu);
        insertEleve(*db, QStringLiteral("P-1"), QStringLiteral("Photo"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        session().Droits = droits;
        session().CanEditArchive = ecriture;
        bool inconnu = false;
        QCOMPARE(testsupport::refusal([&] { importStudentPhoto(QStringLiteral("P-1"), QByteArray("BM-bytes"), &inconnu); }),
                 attendu);
        // A stored photo must exist only in the row where the import was accepted.
        QCOMPARE(db->count(QStringLiteral("photos"), QStringLiteral("matricule = 'P-1' AND photo IS NOT NULL")),
                 attendu == QLatin1String("<accepted>") ? 1 : 0);
    }
};

// Registers the test class together with the desk variable and runDesk, the second process's entry
// point.
TUITIONIX_TEST_MAIN_WITH_DESK(TestMatriculeNational, kDeskVariable, runDesk)

} // namespace tst_matriculenational

#include "tst_matriculenational.moc"
