/*
 * Checks three upgrade scripts for a year database, read from sql/upgrade/year under the source
 * folder. Each test first undoes part of the schema the fixture built, so the database looks
 * older. It then runs the step twice through runSqlScript on the year connection and checks the
 * schema and rows. A further run after changing the data shows how the step reacts to the new
 * state.
 */
#include "PaymentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "core/SqlScript.h"
#include "payments/UnitRecu.h"

#include <QFile>
#include <QtTest>
#include "TestMain.h"

namespace tst_etapesschema {

// The upgrade steps that bring a school's year database to the receipt
// counter, the payment's moment to the second and the unique national
// matricule: each runs twice without harm and keeps every row.
class TestEtapesSchema : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

    // Loads a step's SQL text. A missing file stops the whole run with qFatal rather than failing
    // a single test.
    static QString etape(const QString &nom)
    {
        QFile f(sourceDir() + QStringLiteral("/sql/upgrade/year/") + nom);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("missing upgrade step %s", qPrintable(nom));
        return QString::fromUtf8(f.readAll());
    }
    void appliquer(const QString &nom)
    {
        const QString script = etape(nom);
        // The step must run without throwing each time it is applied, including a second time on
        // an already upgraded database.
        QVERIFY_THROWS_NO_EXCEPTION(runSqlScript(dataModule().yearConnection(), script));
    }
    // Number of rows for the unique key on eleve in information_schema.statistics: 0 when the key
    // is absent, and 1 is expected once the step creates it.
    int cle()
    {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() "
                                         "AND table_name = 'eleve' AND index_name = 'uk_eleve_mat_nationnal'"))
            .toInt();
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        payfix::ecole(*db);
        payfix::caissier();
    }
    void cleanup() { db.reset(); }

    // An old database has no counter: it starts above the highest receipt.
    void compteurDepuisLesRecus()
    {
        // Without compteur_recu, the database looks like one from before the counter.
        db->exec(QStringLiteral("DROP TABLE compteur_recu"));
        payfix::eleve(*db, QStringLiteral("E1"), QStringLiteral("Mbida"), QStringLiteral("Paul"));
        // The expected 1:12 below shows that the counter starts from the highest of these numbers,
        // 12, and that R-3 does not raise it.
        for (const QString &n : {QStringLiteral("00007/25"), QStringLiteral("00012/25"), QStringLiteral("R-3")})
            db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES (:n, 'E1', 'A')"),
                     {{QStringLiteral("n"), n}});
        appliquer(QStringLiteral("002_compteur_recu.sql"));
        // The second run must leave a single row, id 1, still at 12.
        appliquer(QStringLiteral("002_compteur_recu.sql"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(id, ':', dernier)) FROM compteur_recu")).toString(),
                 QStringLiteral("1:12"));
        // The receipts go; the counter stays.
        db->exec(QStringLiteral("DELETE FROM recu"));
        // With no receipts left, rerunning the step keeps the counter at 12 instead of lowering
        // it, so the next number is 13.
        appliquer(QStringLiteral("002_compteur_recu.sql"));
        QCOMPARE(receiptCounter(nextReceiptNumber()), qint64(13));
    }

    void horodatageAjoute()
    {
        db->exec(QStringLiteral("ALTER TABLE recu DROP COLUMN horodatage"));
        appliquer(QStringLiteral("003_recu_horodatage.sql"));
        // A second run must not fail on the existing column, and exactly one horodatage column
        // remains.
        appliquer(QStringLiteral("003_recu_horodatage.sql"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = DATABASE() "
                                           "AND table_name = 'recu' AND column_name = 'horodatage'"))
                     .toInt(),
                 1);
    }

    // Students already sharing a national matricule keep it: the key waits,
    // the duplicates are reported once in the journal, and the step does not fail.
    void matriculeNationalEnDouble()
    {
        // Both the key and mat_nationnal_unique are removed, giving the schema as it was before
        // step 004.
        db->exec(QStringLiteral("ALTER TABLE eleve DROP INDEX uk_eleve_mat_nationnal, DROP COLUMN mat_nationnal_unique"));
        payfix::eleve(*db, QStringLiteral("E1"), QStringLiteral("Mbida"), QStringLiteral("Paul"));
        payfix::eleve(*db, QStringLiteral("E2"), QStringLiteral("Abena"), QStringLiteral("Rose"));
        payfix::eleve(*db, QStringLiteral("E3"), QStringLiteral("Ngono"), QStringLiteral("Luc"));
        payfix::eleve(*db, QStringLiteral("E4"), QStringLiteral("Essomba"), QStringLiteral("Jean"));
        // E1 and E2 differ only by a trailing space and are expected to be reported as the same
        // matricule. E3 is empty and E4 is NULL, values the key must still allow.
        db->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = CASE mat WHEN 'E1' THEN 'NAT-1' WHEN 'E2' THEN 'NAT-1 ' "
                                "WHEN 'E3' THEN '' ELSE NULL END"));
        appliquer(QStringLiteral("004_eleve_matricule_nationnal_unique.sql"));
        appliquer(QStringLiteral("004_eleve_matricule_nationnal_unique.sql"));
        // Two runs over the duplicate leave no key, keep all four students and write only one
        // journal entry.
        QCOMPARE(cle(), 0);
        QCOMPARE(db->count(QStringLiteral("eleve")), 4);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE '%matricule national%NAT-1 (E1, E2)%'")),
                 1);
        // Once corrected, the same step creates the key; empty values stay allowed.
        db->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = 'NAT-2' WHERE mat = 'E2'"));
        appliquer(QStringLiteral("004_eleve_matricule_nationnal_unique.sql"));
        QCOMPARE(cle(), 1);
        // The run that creates the key adds no further journal entry.
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE '%matricule national%'")), 1);
        bool refuse = false;
        // With the key in place, giving E4 the matricule E1 already holds is refused with a
        // TAppException from exec.
        try {
            db->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = 'NAT-1' WHERE mat = 'E4'"));
        } catch (const TAppException &) {
            refuse = true;
        }
        QVERIFY(refuse);
        // An empty value is still accepted, although E3 already has one.
        QVERIFY_THROWS_NO_EXCEPTION(db->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = '' WHERE mat = 'E4'")));
    }
};

TUITIONIX_TEST_MAIN(TestEtapesSchema)
} // namespace tst_etapesschema

#include "tst_etapesschema.moc"
