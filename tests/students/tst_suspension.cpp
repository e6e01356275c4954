/*
 * Checks that suspending and reactivating a student change three things together: the student's
 * exclu state, the stored head count of the class and the journal. It also checks that every
 * refused call changes none of them. Each test starts from a fresh database with class 6EA holding
 * students A1 and A2 and a head count of 2. The session holds ELEVE_SUPPRESSION and may edit the
 * year. The refusal helper turns a call into an answer text, "<accepted>" when the call goes
 * through, so accepted and refused cases are compared the same way.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "students/EleveCascade.h"
#include "students/Effectif.h"
#include "students/SuspensionEleve.h"

#include <QtTest>
#include "TestMain.h"

namespace tst_suspension {

using testsupport::refusal;

// Suspending and reactivating: state, head count and journal move together.
class TestSuspension : public QObject {
    Q_OBJECT
    TestServices services;
    // Rebuilt in init and dropped in cleanup, so no test sees rows written by another.
    std::unique_ptr<TestDatabase> db;

    // Reads the student's exclu column as text: the tests below expect "0" while the student is
    // active and "2" once suspended.
    QString etat(const QString &mat)
    {
        return db->scalar(QStringLiteral("SELECT exclu FROM eleve WHERE mat = :m"), {{QStringLiteral("m"), mat}})
            .toString();
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        QVERIFY_THROWS_NO_EXCEPTION(createSchool(*db));
        QVERIFY_THROWS_NO_EXCEPTION(insertEleve(*db, QStringLiteral("A1"), QStringLiteral("ABENA"),
                                                QStringLiteral("Marie"), QStringLiteral("6EA")));
        QVERIFY_THROWS_NO_EXCEPTION(insertEleve(*db, QStringLiteral("A2"), QStringLiteral("BELLO"),
                                                QStringLiteral("Paul"), QStringLiteral("6EA")));
        // Recounted once here so every test starts from a stored count of 2, which the first
        // comparison of the next test checks.
        QVERIFY_THROWS_NO_EXCEPTION(effectif::recount(QStringLiteral("6EA")));
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("ELEVE_SUPPRESSION")};
        session().CanEditArchive = true;
    }
    void cleanup() { db.reset(); }

    void suspendThenReactivateRecountsAndJournals()
    {
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 2);
        QCOMPARE(refusal([] { suspension::suspendreEleve(QStringLiteral("A1")); }), QStringLiteral("<accepted>"));
        QCOMPARE(etat(QStringLiteral("A1")), QStringLiteral("2"));
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 1);
        // The newest journal row, taken by highest numero, names the student, the class and the
        // new state.
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM journal ORDER BY numero DESC LIMIT 1")).toString(),
                 QStringLiteral("Suspension de l'élève : A1 - ABENA Marie (classe 6EA), nouvel état : suspendu"));
        // Exactly one row of this domain and operation, so the suspension is journalled once and
        // not per step.
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("domaine = 'Gestion des eleves' AND "
                                                                     "operation = 'Modification'")),
                 1);

        // Reactivation undoes all three effects: state back to "0", count back to 2, and a new
        // journal row on top.
        QCOMPARE(refusal([] { suspension::reactiverEleve(QStringLiteral("A1")); }), QStringLiteral("<accepted>"));
        QCOMPARE(etat(QStringLiteral("A1")), QStringLiteral("0"));
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM journal ORDER BY numero DESC LIMIT 1")).toString(),
                 QStringLiteral("Réactivation de l'élève : A1 - ABENA Marie (classe 6EA), nouvel état : actif"));
    }

    // A suspended student has already left the head count, so deleting them afterwards must leave
    // it at 1 rather than lower it to 0.
    void suspendingThenDeletingLowersTheHeadCountOnce()
    {
        QVERIFY_THROWS_NO_EXCEPTION(suspension::suspendreEleve(QStringLiteral("A1")));
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 1);
        TDeleteElevesResult r;
        QVERIFY_THROWS_NO_EXCEPTION(r = deleteListEleves(QStringLiteral("admin"), {QStringLiteral("A1")}));
        QCOMPARE(r.supprimes, QStringList{QStringLiteral("A1")});
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("suspendre");
        QTest::addColumn<QString>("matricule");
        QTest::addColumn<bool>("accepted");
        const QStringList ok{QStringLiteral("ELEVE_SUPPRESSION")};
        // Each refused row changes one condition from this accepted row: the right, the year's
        // write permission, the direction of the call or the matricule.
        QTest::newRow("right held") << ok << true << true << "A2" << true;
        QTest::newRow("without the right") << QStringList{QStringLiteral("ELEVE_MODIFICATION")} << true << true << "A2"
                                           << false;
        QTest::newRow("archived year") << ok << false << true << "A2" << false;
        // Reactivating A2, who is still active, is refused.
        QTest::newRow("already active") << ok << true << false << "A2" << false;
        QTest::newRow("unknown student") << ok << true << true << "ZZ9" << false;
        // A matricule holding quotes must match no student and be refused like an unknown one,
        // leaving A2 as it was.
        QTest::newRow("quote in matricule") << ok << true << true << "A2' OR '1'='1" << false;
    }
    void refusals()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, canEdit);
        QFETCH(bool, suspendre);
        QFETCH(QString, matricule);
        QFETCH(bool, accepted);
        session().Droits = droits;
        session().CanEditArchive = canEdit;
        // suspendre picks the call: suspend when true, reactivate when false.
        const QString answer = refusal([&] {
            suspendre ? suspension::suspendreEleve(matricule) : suspension::reactiverEleve(matricule);
        });
        QCOMPARE(answer == QLatin1String("<accepted>"), accepted);
        if (!accepted) {
            // A refusal must be a refused answer, not one marked as a failure, and must leave A2
            // active, the count at 2 and the journal empty.
            QVERIFY(!answer.startsWith(QLatin1String("<failed>")));
            QCOMPARE(etat(QStringLiteral("A2")), QStringLiteral("0"));
            QCOMPARE(effectif::stored(QStringLiteral("6EA")), 2);
            QCOMPARE(db->count(QStringLiteral("journal")), 0);
        }
    }

    void buttonText()
    {
        QCOMPARE(suspension::libelleBouton(QStringLiteral("0")), QStringLiteral("Suspendre"));
        QCOMPARE(suspension::libelleBouton(QStringLiteral("2")), QStringLiteral("Réactiver"));
        // Any state other than "0", here "1" as well as "2", offers reactivation.
        QCOMPARE(suspension::libelleBouton(QStringLiteral("1")), QStringLiteral("Réactiver"));
    }
};

TUITIONIX_TEST_MAIN(TestSuspension)
} // namespace tst_suspension

#include "tst_suspension.moc"
