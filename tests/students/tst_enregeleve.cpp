/*
 * Tests student registration through enregistrerEleve, with a fresh test database for every case.
 * init builds a school and logs in a user who holds the add right. It attaches a two-instalment
 * compulsory fee and a second fee to level 6E, seeds a classmate with a mark in 6EA, sets every
 * stored head count to 7 and installs the placement hook; cleanup clears the hook and drops the
 * database. The cases check that one call writes every row, that a commit-time deadlock is retried
 * without duplicates, that a failing or absent hook leaves nothing behind, that checks refuse in a
 * fixed order, and that rights, archive state and photo files are screened.
 */
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "ScreenTest.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "FeesFixture.h"
#include "fees/FraisParEleve.h"
#include "fees/Standing.h"
#include "students/EnregEleve.h"
#include "students/EnrolmentHooks.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_enregeleve {

namespace {

// The hook the application installs.
void installFeesHook()
{
    // The hook gets the new matricule and its class code. It assigns the compulsory fees of that
    // class first, then refreshes that student's standing.
    enrolment::setStudentPlacedHook([](const QString &mat, const QString &classe) {
        assignCompulsoryFees({mat}, classe);
        standing::refresh(mat);
    });
}

// nom, prenom and lieuNaissance carry stray spaces so the tests can check they are stored trimmed.
// The address keeps its embedded newline verbatim, and class 6EA falls under level 6E, which has
// the fees from init.
TNouvelEleve sample()
{
    TNouvelEleve e;
    e.nom = QStringLiteral("  Ngono ");
    e.prenom = QStringLiteral(" Marie Claire ");
    e.dateNaissance = QDate(2013, 3, 4);
    e.lieuNaissance = QStringLiteral("Yaoundé ");
    e.sexe = QStringLiteral("F");
    e.nationalite = QStringLiteral("Camerounaise");
    e.telephone = QStringLiteral("699112233");
    e.adresse = QStringLiteral("Bastos\nYaoundé");
    e.pere = QStringLiteral("Ngono Paul");
    e.mere = QStringLiteral("Atangana Rose");
    e.classe = QStringLiteral("6EA");
    return e;
}

} // namespace

class TestEnregEleve : public QObject {
    Q_OBJECT
    TestServices services;
    // Rebuilt in every init and released in cleanup, so no case sees rows written by another.
    std::unique_ptr<TestDatabase> db;
    // Id of the compulsory Scolarité fee, used to read back the newcomer's instalments from it.
    int fraisId = 0;

    // Rows a registration writes, all tables together.
    int writtenRows()
    {
        // The sum over the six tables a registration touches. Comparing it before and after shows
        // either that nothing was written or exactly how many rows were added.
        return db->count(QStringLiteral("personne")) + db->count(QStringLiteral("photos")) +
               db->count(QStringLiteral("eleve")) + db->count(QStringLiteral("tranche_eleve")) +
               db->count(QStringLiteral("note")) + db->count(QStringLiteral("journal"));
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
        // The login is what the registration records in eleve.enregistre_par and in
        // journal.utilisateur.
        session().Login = QStringLiteral("secretaire");
        // ELEVE_AJOUT is the right registration needs; rightsAndYear replaces it to see the
        // refusal.
        session().Droits = QStringList{QStringLiteral("ELEVE_AJOUT")};
        // A compulsory fee of two instalments on level 6E, an optional one that is not given.
        fraisId = feesfixture::fee(*db, QStringLiteral("Scolarité"), {30000, 20000});
        feesfixture::attach(*db, fraisId, QStringLiteral("6E"));
        // The fee attached with the extra argument is the one that must not reach the newcomer.
        // Only the 30000 and 20000 instalments of fraisId are expected on him.
        feesfixture::attach(*db, feesfixture::fee(*db, QStringLiteral("Cantine"), {5000}), QStringLiteral("6E"),
                            QStringLiteral("1"));
        // A classmate with a homework mark: the newcomer gets a placeholder mark.
        insertEleve(*db, QStringLiteral("OLD1"), QStringLiteral("Abena"), QStringLiteral("Luc"), QStringLiteral("6EA"));
        // A homework config for 6EA, its proportion 10 and OLD1's mark on it. The newcomer is
        // expected to get one note row on proportion 10.
        db->exec(QStringLiteral("INSERT INTO config_nb_devoir_seq (id, classe, matiere, sequence) VALUES (1, '6EA', 'MATH', 1)"));
        db->exec(QStringLiteral("INSERT INTO proportion_devoirs (id, idconfig) VALUES (10, 1)"));
        db->exec(QStringLiteral("INSERT INTO note (eleve, note, id_proportion, proportion) VALUES ('OLD1', 14, 10, 100)"));
        // A drifted stored head count.
        db->exec(QStringLiteral("UPDATE classe SET effectif = 7"));
        installFeesHook();
    }
    void cleanup()
    {
        // An empty hook is the "no hook" state. Clearing it keeps a case's throwing or capturing
        // hook from reaching the next case.
        enrolment::setStudentPlacedHook({});
        db.reset();
    }

    void writesEveryRowTogether_data()
    {
        QTest::addColumn<QByteArray>("photo");
        QTest::newRow("without photo") << QByteArray();
        // Five bytes beginning with "BM". With the empty row the photos row must still exist, but
        // with a NULL photo.
        QTest::newRow("with photo") << QByteArray("BM\x01\x02\x03", 5);
    }
    void writesEveryRowTogether()
    {
        QFETCH(QByteArray, photo);
        TNouvelEleve e = sample();
        e.photo = photo;
        QString mat;
        QVERIFY_THROWS_NO_EXCEPTION(mat = enregistrerEleve(e));
        QVERIFY(!mat.isEmpty());
        const QVariantMap m{{QStringLiteral("m"), mat}};

        QSqlQuery p = db->exec(QStringLiteral("SELECT nom, pnom, nat, tel, adr, typ FROM personne WHERE mat = :m"), m);
        QVERIFY(p.next());
        QCOMPARE(p.value(0).toString(), QStringLiteral("Ngono"));
        QCOMPARE(p.value(1).toString(), QStringLiteral("Marie Claire"));
        QCOMPARE(p.value(4).toString(), QStringLiteral("Bastos\nYaoundé"));
        QCOMPARE(p.value(5).toString(), QStringLiteral("élève"));

        QSqlQuery ph = db->exec(QStringLiteral("SELECT photo FROM photos WHERE matricule = :m"), m);
        QVERIFY(ph.next());
        // A photos row is written in both rows; its column is NULL exactly when no photo bytes
        // were given.
        QCOMPARE(ph.value(0).isNull(), photo.isEmpty());
        if (!photo.isEmpty())
            QCOMPARE(ph.value(0).toByteArray(), photo);

        QSqlQuery el = db->exec(QStringLiteral("SELECT sexe, dnais, lnais, idclasse, enregistre_par, redoublant, en_regle, "
                                               "montant_verse, exclu FROM eleve WHERE mat = :m"),
                                m);
        QVERIFY(el.next());
        QCOMPARE(el.value(0).toString(), QStringLiteral("F"));
        QCOMPARE(el.value(1).toDate(), QDate(2013, 3, 4));
        QCOMPARE(el.value(2).toString(), QStringLiteral("Yaoundé"));
        QCOMPARE(el.value(3).toString(), QStringLiteral("6EA"));
        QCOMPARE(el.value(4).toString(), QStringLiteral("secretaire"));
        // A new student starts as not repeating, not in good standing, with nothing paid and not
        // excluded. He owes the two 6E instalments, unlike the fee-less class in
        // standingFollowsFees.
        QCOMPARE(el.value(5).toString(), QStringLiteral("0"));
        QCOMPARE(el.value(6).toString(), QStringLiteral("0"));
        QCOMPARE(el.value(7).toDouble(), 0.0);
        QCOMPARE(el.value(8).toString(), QStringLiteral("0"));

        // Head count recounted (the drifted 7 does not survive), the other class untouched.
        QCOMPARE(db->scalar(QStringLiteral("SELECT effectif FROM classe WHERE code = '6EA'")).toInt(), 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT effectif FROM classe WHERE code = '6EB'")).toInt(), 7);
        // Compulsory instalments only.
        QCOMPARE(feesfixture::amounts(*db, mat, fraisId), (QList<double>{30000, 20000}));
        // Two rows, one for each compulsory instalment; the other fee adds none.
        QCOMPARE(db->count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve = :m"), m), 2);
        // The placeholder mark copied from the class's existing homework proportion 10.
        QCOMPARE(db->count(QStringLiteral("note"), QStringLiteral("eleve = :m AND id_proportion = 10"), m), 1);

        QSqlQuery j = db->exec(QStringLiteral("SELECT utilisateur, libelle, domaine, operation FROM journal"));
        QVERIFY(j.next());
        QCOMPARE(j.value(0).toString(), QStringLiteral("secretaire"));
        QCOMPARE(j.value(1).toString(),
                 QStringLiteral("Ajout de l'élève : ") + mat + QStringLiteral(" - Ngono Marie Claire en classe de 6EA"));
        QCOMPARE(j.value(2).toString(), QStringLiteral("Gestion des eleves"));
        QCOMPARE(j.value(3).toString(), QStringLiteral("Ajout"));
        // Exactly one journal entry per registration.
        QVERIFY(!j.next());
    }

    // A cluster refusing the registration at commit (another desk took the
    // same matricule on another node): run again from the start, written once.
    void conflictAtCommitRunsAgain()
    {
        // A session user variable counts insert attempts on eleve. It lives outside the
        // transaction, so a rolled-back attempt still counts.
        db->exec(QStringLiteral("SET @essais = 0"));
        // The first insert raises SQLSTATE 40001 with error 1213, as a deadlock or cluster
        // conflict does. Later inserts pass, so @essais ends at 2 only if the whole registration
        // is run a second time.
        db->exec(QStringLiteral("CREATE TRIGGER conflit AFTER INSERT ON eleve FOR EACH ROW BEGIN "
                                "SET @essais = @essais + 1; "
                                "IF @essais = 1 THEN "
                                "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'; "
                                "END IF; END"));
        const int avant = writtenRows();
        QString mat;
        QVERIFY_THROWS_NO_EXCEPTION(mat = enregistrerEleve(sample()));
        QCOMPARE(db->scalar(QStringLiteral("SELECT @essais")).toInt(), 2);
        const QVariantMap m{{QStringLiteral("m"), mat}};
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = :m"), m), 1);
        QCOMPARE(db->count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve = :m"), m), 2);
        QCOMPARE(db->count(QStringLiteral("journal")), 1);
        // personne, photos, eleve, two instalments, one mark, one journal entry
        QCOMPARE(writtenRows() - avant, 7);
        // Still 2, the same as a single clean run: the failed attempt left no extra count behind.
        QCOMPARE(db->scalar(QStringLiteral("SELECT effectif FROM classe WHERE code = '6EA'")).toInt(), 2);
    }

    // A level without fees: nothing is owed, so the standing helper marks him in good standing.
    void standingFollowsFees()
    {
        TNouvelEleve e = sample();
        // No fee is attached to level 1T in init, so the hook assigns nothing, nothing is owed and
        // en_regle must come out "1".
        e.classe = QStringLiteral("1TA");
        QString mat;
        QVERIFY_THROWS_NO_EXCEPTION(mat = enregistrerEleve(e));
        QCOMPARE(db->scalar(QStringLiteral("SELECT en_regle FROM eleve WHERE mat = :m"), {{QStringLiteral("m"), mat}})
                     .toString(),
                 QStringLiteral("1"));
    }

    // A whole class in a row: each gets his own matricule from the class's rule.
    void classInARow()
    {
        QStringList mats;
        for (const QString &nom : {QStringLiteral("Abanda"), QStringLiteral("Bilong"), QStringLiteral("Mvondo")}) {
            TNouvelEleve e = sample();
            e.nom = nom;
            QString mat;
            QVERIFY_THROWS_NO_EXCEPTION(mat = enregistrerEleve(e));
            mats << mat;
        }
        // Turning the list into a set drops duplicates, so equal sizes mean three distinct
        // matricules.
        QCOMPARE(QSet<QString>(mats.begin(), mats.end()).size(), mats.size());
        // Characters 7 and 8 of the year code. Each matricule must be exactly those two
        // characters, one capital letter and three digits.
        const QString prefix = db->yearCode().mid(7, 2);
        for (const QString &m : mats)
            QVERIFY2(QRegularExpression(QStringLiteral("^") + prefix + QStringLiteral("[A-Z][0-9]{3}$")).match(m).hasMatch(),
                     qPrintable(m));
        // OLD1 plus the three new students gives 4, whatever the stored 7 said.
        QCOMPARE(db->scalar(QStringLiteral("SELECT effectif FROM classe WHERE code = '6EA'")).toInt(), 4);
    }

    void failureHalfWayLeavesNothing_data()
    {
        QTest::addColumn<bool>("afterFees");
        QTest::newRow("fee side fails before writing") << false;
        QTest::newRow("fails after the instalments are written") << true;
    }
    void failureHalfWayLeavesNothing()
    {
        QFETCH(bool, afterFees);
        // Throws inside the registration, either before any fee row or after the instalments are
        // inserted. Both cases must roll back to the state before the call.
        enrolment::setStudentPlacedHook([afterFees](const QString &mat, const QString &classe) {
            if (afterFees)
                assignCompulsoryFees({mat}, classe);
            throw TAppException(QStringLiteral("panne simulée"));
        });
        const int before = writtenRows();
        TNouvelEleve e = sample();
        e.photo = QByteArray("BM", 2);
        // refusal turns a thrown exception into "<failed> " followed by its text. A plain refusal
        // message would come back without that prefix.
        QCOMPARE(testsupport::refusal([&] { enregistrerEleve(e); }), QStringLiteral("<failed> panne simulée"));
        QCOMPARE(writtenRows(), before);
        // The head count also stays at the drifted 7, so the recount is rolled back with
        // everything else.
        QCOMPARE(db->scalar(QStringLiteral("SELECT effectif FROM classe WHERE code = '6EA'")).toInt(), 7);
        // The connection is usable and the next registration goes through.
        installFeesHook();
        // After a rollback the same connection still works: with the real hook back, OLD1 plus the
        // new student make 2 eleve rows.
        QVERIFY_THROWS_NO_EXCEPTION(enregistrerEleve(sample()));
        QCOMPARE(db->count(QStringLiteral("eleve")), 2);
    }

    void withoutHookNothingIsWritten()
    {
        enrolment::setStudentPlacedHook({});
        const int before = writtenRows();
        // With no hook to place him, registration fails as an exception rather than writing a
        // student without fees.
        QVERIFY(testsupport::refusal([] { enregistrerEleve(sample()); }).startsWith(QStringLiteral("<failed> ")));
        QCOMPARE(writtenRows(), before);
    }

    // Each case breaks every check from its own onwards, so only the first failing one may speak.
    void checksInOrder_data()
    {
        QTest::addColumn<int>("firstBroken");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sound");
        // The sound flag is expected true on every refusal except the duplicate national
        // matricule.
        QTest::newRow("family name") << 0 << "Opération annulée. Veuillez saisir le nom de l'élève" << true;
        QTest::newRow("class") << 1 << "Opération annulée. Veuillez sélctionner la classe de l'élève" << true;
        QTest::newRow("parent's phone")
            << 2 << "Opération annulée. Veuillez saisir le numéro de téléphone du parent de cet élève" << true;
        QTest::newRow("national matricule")
            << 3
            << "Opération annulée, Le matricule nationnal que vous avez saisi est déjà attribué à un autre élève.\r\n"
            << false;
        QTest::newRow("age") << 4 << "Opération annulée, Age incorrect.\r\nElève trop jeune" << true;
    }
    void checksInOrder()
    {
        QFETCH(int, firstBroken);
        QFETCH(QString, message);
        QFETCH(bool, sound);
        // Enables the phone check, sets ages 10 to 14 and gives OLD1 NAT-1, so every check can be
        // broken in turn.
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = '1' WHERE nom = 'TUITIONIX_PHONE_NUMBER_REQUIRED'"));
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, age_min, age_max) VALUES ('Lycée', 10, 14)"));
        db->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = 'NAT-1' WHERE mat = 'OLD1'"));
        TNouvelEleve e = sample();
        e.matriculeNationnal = QStringLiteral("NAT-2");
        // Born 1 January twelve years before the database's current year, giving age 12, inside 10
        // to 14. Breaking the age adds five years to the birth date, giving about 7, which is
        // refused as too young.
        e.dateNaissance = QDate(db->scalar(QStringLiteral("SELECT YEAR(NOW())")).toInt() - 12, 1, 1);
        if (firstBroken <= 0)
            e.nom = QStringLiteral("   ");
        if (firstBroken <= 1)
            e.classe = QStringLiteral(" ");
        if (firstBroken <= 2)
            e.telephone = QStringLiteral("  ");
        // Padded with spaces, so the duplicate test only fires if the national matricule is
        // compared trimmed.
        if (firstBroken <= 3)
            e.matriculeNationnal = QStringLiteral(" NAT-1 ");
        if (firstBroken <= 4)
            e.dateNaissance = e.dateNaissance.addYears(5);
        std::optional<TEnregRefus> refus;
        QVERIFY_THROWS_NO_EXCEPTION(refus = checkNouvelEleve(e));
        QVERIFY(refus.has_value());
        QCOMPARE(refus->message, message);
        QCOMPARE(refus->sound, sound);
        // The operation refuses the same way and writes nothing.
        const int before = writtenRows();
        // enregistrerEleve must give back the same message as checkNouvelEleve, without the
        // "<failed> " prefix, and write no rows.
        QCOMPARE(testsupport::refusal([&] { enregistrerEleve(e); }), message);
        QCOMPARE(writtenRows(), before);
    }

    void rightsAndYear_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("canEdit");
        // First row: archive editing is allowed but the add right is missing. Second row: the add
        // right is present but archive editing is off.
        QTest::newRow("no right") << QStringList{QStringLiteral("ELEVE_MODIFICATION")} << true;
        QTest::newRow("archived year") << QStringList{QStringLiteral("ELEVE_AJOUT")} << false;
    }
    void rightsAndYear()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, canEdit);
        session().Droits = droits;
        session().CanEditArchive = canEdit;
        const int before = writtenRows();
        const QString answer = testsupport::refusal([] { enregistrerEleve(sample()); });
        // Any answer not starting with "<" is a refusal message, not an exception; either way no
        // row may be written.
        QVERIFY2(!answer.startsWith(QStringLiteral("<")), qPrintable(answer));
        QCOMPARE(writtenRows(), before);
    }

    void photoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("refusal");
        // 616448 bytes is accepted and 616449 is refused, so the size bound is inclusive.
        QTest::newRow("bmp at the bound") << "a.bmp" << qint64(616448) << QString();
        QTest::newRow("bmp one byte over") << "b.bmp" << qint64(616449) << photoSizeText();
        // The upper-case extension is accepted, so the extension check ignores case.
        QTest::newRow("upper-case extension") << "c.BMP" << qint64(1000) << QString();
        QTest::newRow("small jpg") << "d.jpg" << qint64(100) << photoFormatTextEnreg();
        QTest::newRow("large jpg") << "e.jpg" << qint64(700000) << photoFormatTextEnreg();
        // A file named just "bmp" has no extension and gets the format refusal, as jpg files do
        // whatever their size.
        QTest::newRow("no extension") << "bmp" << qint64(100) << photoFormatTextEnreg();
    }
    void photoFile()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        f.close();
        QByteArray bytes;
        QCOMPARE(readStudentPhotoFile(path, &bytes, photoFormatTextEnreg()), refusal);
        // On refusal the output buffer stays empty; on acceptance it holds every byte of the file.
        QCOMPARE(bytes.size(), refusal.isEmpty() ? size : 0);
    }
};

// Expands to the test program's entry point, which runs the TestEnregEleve slots.
TUITIONIX_TEST_MAIN(TestEnregEleve)
} // namespace tst_enregeleve

#include "tst_enregeleve.moc"
