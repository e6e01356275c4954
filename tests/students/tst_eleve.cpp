/*
 * Checks student records and the rules applied when a student is saved, against a test database
 * rebuilt before each test. The TCPersonne and TCEleve value types are tested for field storage,
 * constructor flag order and photo copying, and TCEleve's static queries for lookup by matricule,
 * class lists, class counts per school year and fee standing built from owed rows, reductions and
 * receipts. The free rule functions are tested for age limits read from the configuration table,
 * the parent phone setting, reuse of a national matricule, and homonym detection with its
 * confirmation question. Fixture rows come from insertEleve and insertPersonne, and prompts are
 * captured by TestServices.
 */
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "students/EleveRules.h"
#include "students/StudentsUi.h"
#include "students/UniteCEleve.h"

#include <QBuffer>
#include <QtTest>
#include "TestMain.h"

namespace tst_eleve {

class TestEleve : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and released in cleanup, so each test starts from the school rows alone.
    std::unique_ptr<TestDatabase> db;

    // Encodes a 3x2 single-colour image as BMP bytes, the form in which a photo is handed to
    // TCEleve inside a QVariant.
    static QByteArray bmp(QColor c)
    {
        QImage img(3, 2, QImage::Format_RGB32);
        img.fill(c);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "BMP");
        return bytes;
    }

    // One fee of 30000 split into tranches of 20000 and 10000; the owed rows inserted in
    // standing() all point at tranche 1.
    void feesFixture()
    {
        db->exec(QStringLiteral("INSERT INTO frais (id, libelle, montant) VALUES (1, 'Scolarité', 30000)"));
        db->exec(QStringLiteral("INSERT INTO tranche (id, id_frais, ordre, montant) VALUES (1, 1, 1, 20000), "
                                "(2, 1, 2, 10000)"));
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
    }
    void cleanup() { db.reset(); }

    void recordsKeepTheirFieldsAndPhoto()
    {
        const TCPersonne p(QStringLiteral("24A001"), QStringLiteral("Mbarga"), QStringLiteral("Jean"),
                           QStringLiteral("Camerounaise"), QStringLiteral("699"), QStringLiteral("Rue 1"));
        // A copy keeps the address, the last constructor argument.
        const TCPersonne copy(p);
        QCOMPARE(copy.GetAdresse(), QStringLiteral("Rue 1"));

        const QDateTime birth(QDate(2012, 5, 17), QTime(0, 0));
        // In this full constructor the first flag ("1") is EnRegle and the second ("0")
        // Redoublant; the amount and birth date come last.
        TCEleve full(p, QStringLiteral("NAT1"), QStringLiteral("Père"), QStringLiteral("Mère"), QStringLiteral("Tuteur"),
                     QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("admin"), QStringLiteral("Douala"),
                     QStringLiteral("6EA"), QStringLiteral("M"), 15000.5, birth);
        QCOMPARE(full.GetNom(), QStringLiteral("Mbarga"));
        QCOMPARE(full.GetIdUnique(), QStringLiteral("NAT1"));
        QCOMPARE(full.GetEnRegle(), QStringLiteral("1"));
        QCOMPARE(full.GetRedoublant(), QStringLiteral("0"));
        QCOMPARE(full.GetEnregistrePar(), QStringLiteral("admin"));
        QCOMPARE(full.GetClasse(), QStringLiteral("6EA"));
        QCOMPARE(full.GetMontantVerse(), 15000.5);
        // This constructor sets neither photo nor orientation series, so both getters return null.
        QVERIFY(!full.GetPhoto());
        QVERIFY(!full.GetOrientationSerie());

        // This shorter constructor takes the two flags in the opposite order: the first "1"
        // becomes Redoublant and the second "0" EnRegle, as asserted below.
        const TCEleve court(QStringLiteral("24A002"), QStringLiteral("Fouda"), QString(), QStringLiteral("1"),
                            QStringLiteral("0"), QStringLiteral("F"), QStringLiteral("Bafoussam"), birth,
                            QStringLiteral("NAT2"));
        QCOMPARE(court.GetRedoublant(), QStringLiteral("1"));
        QCOMPARE(court.GetEnRegle(), QStringLiteral("0"));
        // Fields this constructor does not take stay empty.
        QVERIFY(court.GetNationalite().isEmpty() && court.GetTelephone().isEmpty() && court.GetAdresse().isEmpty());

        TCEleve withPhoto(p, QStringLiteral("NAT1"), QStringLiteral("Père"), QStringLiteral("Mère"),
                          QStringLiteral("Douala"), QStringLiteral("6EA"), QStringLiteral("M"), birth,
                          QVariant(bmp(Qt::green)));
        // The BMP bytes are decoded into an image on construction.
        QVERIFY(withPhoto.GetPhoto());
        QCOMPARE(withPhoto.GetPhoto()->pixelColor(1, 1), QColor(Qt::green));
        // The record keeps its own copy.
        QImage red(2, 2, QImage::Format_RGB32);
        red.fill(Qt::red);
        withPhoto.SetPhoto(&red);
        // Refilling the source blue after SetPhoto must leave the stored pixel red.
        red.fill(Qt::blue);
        QCOMPARE(withPhoto.GetPhoto()->pixelColor(0, 0), QColor(Qt::red));
        // The cast picks the pointer overload; a null pointer clears the photo.
        withPhoto.SetPhoto(static_cast<const QImage *>(nullptr));
        QVERIFY(!withPhoto.GetPhoto());
        // A valid photo is set first so the NULL value that follows is seen to clear it, not
        // merely leave it empty.
        withPhoto.SetPhoto(QVariant(bmp(Qt::green)));
        withPhoto.SetPhoto(QVariant()); // a NULL photo field
        QVERIFY(!withPhoto.GetPhoto());
    }

    void findByMatricule()
    {
        insertEleve(*db, QStringLiteral("A1"), QStringLiteral("Mbarga"), QStringLiteral("Jean"), QStringLiteral("6EA"),
                    QStringLiteral("0"), QStringLiteral("NAT-A1"));
        insertPersonne(*db, QStringLiteral("STAFF1"));
        const auto e = TCEleve::findByMatricule(QStringLiteral("A1"));
        QVERIFY(e);
        QCOMPARE(e->GetMatricule(), QStringLiteral("A1"));
        QCOMPARE(e->GetPrenom(), QStringLiteral("Jean"));
        // These expected values (nationality, father, tutor, birthplace, sex, birth date) are the
        // defaults insertEleve fills in.
        QCOMPARE(e->GetNationalite(), QStringLiteral("Camerounaise"));
        QCOMPARE(e->GetIdUnique(), QStringLiteral("NAT-A1"));
        QCOMPARE(e->GetPere(), QStringLiteral("Père"));
        QCOMPARE(e->GetTuteur(), QStringLiteral("Tuteur"));
        QCOMPARE(e->GetLieuNaissance(), QStringLiteral("Douala"));
        QCOMPARE(e->GetClasse(), QStringLiteral("6EA"));
        QCOMPARE(e->GetSexe(), QStringLiteral("F"));
        QCOMPARE(e->GetDateNaissance().date(), QDate(2012, 5, 17));
        // An unknown matricule yields a null result, not an exception.
        QVERIFY(!TCEleve::findByMatricule(QStringLiteral("NOPE")));
        // A person who is not a student of the year.
        QVERIFY(!TCEleve::findByMatricule(QStringLiteral("STAFF1")));
    }

    void matriculesOfAClass()
    {
        // C and B carry the seventh fixture value "1", which the true flag below keeps; A does not
        // carry it.
        insertEleve(*db, QStringLiteral("C"), QStringLiteral("Zang"), QStringLiteral("Paul"), QStringLiteral("6EA"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("A"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("B"), QStringLiteral("Abena"), QStringLiteral("Alice"), QStringLiteral("6EA"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        // S is inserted with fifth value "2" and is missing from both lists even though it carries
        // the "1".
        insertEleve(*db, QStringLiteral("S"), QStringLiteral("Abega"), QStringLiteral("Suspendu"), QStringLiteral("6EA"),
                    QStringLiteral("2"), {}, QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("O"), QStringLiteral("Autre"), QStringLiteral("Classe"), QStringLiteral("6EB"));
        const QString year = db->yearCode();
        // Not matricule order: Abena Alice (B), Abena Marie (A), Zang Paul (C); S and the 6EB
        // student O are excluded.
        QCOMPARE(TCEleve::getListMatriculeByCodeClasse(QStringLiteral("6EA"), false, year),
                 QStringList({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
        QCOMPARE(TCEleve::getListMatriculeByCodeClasse(QStringLiteral("6EA"), true, year),
                 QStringList({QStringLiteral("B"), QStringLiteral("C")}));
        QVERIFY(TCEleve::getListMatriculeByCodeClasse(QStringLiteral("5EA"), false, year).isEmpty());
        // The quote is taken as part of the class code, so nothing matches instead of every class.
        QVERIFY(TCEleve::getListMatriculeByCodeClasse(QStringLiteral("6EA' OR '1'='1"), false, year).isEmpty());

        try {
            // A code of only spaces counts as missing and raises TAppException.
            TCEleve::getListMatriculeByCodeClasse(QStringLiteral("  "), false, year);
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QCOMPARE(e.message(), QStringLiteral("Vous devez passer le code de la classe."));
        }
        try {
            // A blank year is rejected the same way, with its own message.
            TCEleve::getListMatriculeByCodeClasse(QStringLiteral("6EA"), false, QStringLiteral(" "));
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QCOMPARE(e.message(), QStringLiteral("Vous devez passer l'annéée scolaire."));
        }
    }

    void countByClasseCountsActiveStudentsOfThatYear()
    {
        insertEleve(*db, QStringLiteral("A"), QStringLiteral("A"), {}, QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("B"), QStringLiteral("B"), {}, QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("S"), QStringLiteral("S"), {}, QStringLiteral("6EA"), QStringLiteral("2"));
        insertEleve(*db, QStringLiteral("X"), QStringLiteral("X"), {}, QStringLiteral("6EA"), QStringLiteral("1"));
        // Only A and B count: the rows inserted with fifth value "2" or "1" are left out.
        QCOMPARE(TCEleve::CountByClasse(db->yearCode(), QStringLiteral("6EA")), 2);
        QCOMPARE(TCEleve::CountByClasse(db->yearCode(), QStringLiteral("5EA")), 0);

        const QString other = db->addYear();
        // The year database name passes through checkedYearDatabaseName before being joined into
        // the statement.
        db->exec(QStringLiteral("INSERT INTO ") + checkedYearDatabaseName(other) +
                 QStringLiteral(".eleve (mat, idclasse) VALUES ('Z', '6EA')"));
        // Z, inserted with only matricule and class, is counted in its own year's database.
        QCOMPARE(TCEleve::CountByClasse(other, QStringLiteral("6EA")), 1);
        // A year code carrying a backtick, a semicolon and a comment marker must raise instead of
        // reaching the query.
        QVERIFY_THROWS_EXCEPTION(TAppException, TCEleve::CountByClasse(QStringLiteral("2023/2024`; --"),
                                                                       QStringLiteral("6EA")));
    }

    void standing_data()
    {
        // Active rows owed, reduction rows, valid and cancelled payments.
        QTest::addColumn<double>("owedActive");
        QTest::addColumn<double>("owedInactive");
        QTest::addColumn<double>("reduction");
        QTest::addColumn<double>("paidValid");
        QTest::addColumn<double>("paidCancelled");
        QTest::addColumn<bool>("enRegle");
        QTest::newRow("owes nothing") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << true;
        QTest::newRow("paid nothing") << 30000.0 << 0.0 << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("paid exactly") << 30000.0 << 0.0 << 0.0 << 30000.0 << 0.0 << true;
        // Owed rows are already net of the reduction: paying the 25000 owed is en règle, so the
        // 5000 reduction is not subtracted again.
        QTest::newRow("reduction already in owed") << 25000.0 << 0.0 << 5000.0 << 25000.0 << 0.0 << true;
        QTest::newRow("reduction, one short") << 25000.0 << 0.0 << 5000.0 << 24999.0 << 0.0 << false;
        QTest::newRow("paid more") << 30000.0 << 0.0 << 0.0 << 35000.0 << 0.0 << true;
        // Only the valid 10000 counts toward the 30000 owed; the cancelled 20000 is ignored.
        QTest::newRow("cancelled receipt") << 30000.0 << 0.0 << 0.0 << 10000.0 << 20000.0 << false;
        // The owed row of 10000 in state A is left out, so 20000 paid covers the 20000 owed.
        QTest::newRow("inactive row") << 20000.0 << 10000.0 << 0.0 << 20000.0 << 0.0 << true;
        // 29999.999999 paid rounds to 30000.00, so the tiny shortfall does not count.
        QTest::newRow("rounding noise") << 30000.0 << 0.0 << 0.0 << 29999.999999 << 0.0 << true;
    }
    void standing()
    {
        QFETCH(double, owedActive);
        QFETCH(double, owedInactive);
        QFETCH(double, reduction);
        QFETCH(double, paidValid);
        QFETCH(double, paidCancelled);
        QFETCH(bool, enRegle);
        const QString mat = QStringLiteral("A1");
        insertEleve(*db, mat, QStringLiteral("Mbarga"), {}, QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("OTHER"), QStringLiteral("Autre"), {}, QStringLiteral("6EA"));
        feesFixture();
        auto row = [&](int id, const QString &who, double montant, const QString &etat) {
            db->exec(QStringLiteral("INSERT INTO tranche_eleve (id, id_tranche, mat_eleve, montant, etat) "
                                    "VALUES (:id, 1, :mat, :m, :etat)"),
                     {{QStringLiteral("id"), id}, {QStringLiteral("mat"), who}, {QStringLiteral("m"), montant},
                      {QStringLiteral("etat"), etat}});
        };
        row(1, mat, owedActive, QStringLiteral("V"));
        // The inactive owed row is inserted even when its amount is 0, always with state A.
        row(2, mat, owedInactive, QStringLiteral("A"));
        // OTHER owes 99999 on its own row, which must not leak into A1's totals.
        row(3, QStringLiteral("OTHER"), 99999, QStringLiteral("V"));
        if (reduction > 0)
            db->exec(QStringLiteral("INSERT INTO reduction_frais (id_frais, mat_eleve, montant) VALUES (1, :mat, :m)"),
                     {{QStringLiteral("mat"), mat}, {QStringLiteral("m"), reduction}});
        auto pay = [&](const QString &numero, double montant, const QString &etat) {
            db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES (:n, :mat, :etat)"),
                     {{QStringLiteral("n"), numero}, {QStringLiteral("mat"), mat}, {QStringLiteral("etat"), etat}});
            // Each payment is one receipt plus one versement against tranche_eleve row 1; the
            // receipt's state decides whether it counts.
            db->exec(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES (:n, :m, 1)"),
                     {{QStringLiteral("n"), numero}, {QStringLiteral("m"), montant}});
        };
        if (paidValid > 0)
            pay(QStringLiteral("R1"), paidValid, QStringLiteral("V"));
        if (paidCancelled > 0)
            pay(QStringLiteral("R2"), paidCancelled, QStringLiteral("A"));

        const QString year = db->yearCode();
        // Only the active owed row is expected, whatever the inactive one holds.
        QCOMPARE(TCEleve::GetMontantAVerser(mat, year), owedActive);
        // Total paid is expected rounded to cents: 29999.999999 × 100 rounds to 3000000, and
        // dividing by 100 gives 30000; cancelled payments never add.
        QCOMPARE(TCEleve::GetMontantTotalVerse(mat, year), paidValid > 0 ? std::round(paidValid * 100) / 100 : 0.0);
        // The reduction total is read as stored, and is 0 when none was inserted.
        QCOMPARE(TCEleve::GetMontantTotalReduction(mat, year), reduction);
        QCOMPARE(TCEleve::IsEnRegle(mat, year), enRegle);
    }

    void ageLimits_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        // Server date 15/03/2024, limits 10..14, calendar years only.
        QTest::newRow("exactly the minimum, born in December") << QDate(2014, 12, 31) << true << QString();
        QTest::newRow("one year too young") << QDate(2015, 1, 1) << false << QStringLiteral("Elève trop jeune");
        QTest::newRow("exactly the maximum") << QDate(2010, 1, 1) << true << QString();
        // 2024 − 2009 = 15 exceeds the maximum of 14.
        QTest::newRow("one year too old") << QDate(2009, 12, 31) << false << QStringLiteral("Elève trop vieux");
    }
    void ageLimits()
    {
        QFETCH(QDate, birth);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        setServerDate(*db, QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
        // Preset so the test sees that a passing check clears the message.
        QString out = QStringLiteral("stale");
        // No configuration row: every birth date passes.
        QVERIFY(checkAgeEleve(birth, out));
        QVERIFY(out.isEmpty());

        // With the limits inserted, the same call now applies them.
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, age_min, age_max) VALUES ('Lycée', 10, 14)"));
        QCOMPARE(checkAgeEleve(birth, out), ok);
        QCOMPARE(out, message);
        // The refusal text is a fixed first line, CRLF, then the message.
        if (!ok)
            QCOMPARE(ageRefusalText(out), QStringLiteral("Opération annulée, Age incorrect.\r\n") + message);
    }

    void ageCheckErrorIsReported()
    {
        // Dropping the table makes the check's query fail, which must surface as an exception with
        // a generic message rather than as a pass.
        db->exec(QStringLiteral("DROP TABLE configuration"));
        QString out;
        try {
            checkAgeEleve(QDate(2012, 1, 1), out);
            QFAIL("no exception");
        } catch (const TAppException &e) {
            QCOMPARE(e.message(), QStringLiteral("Une erreur est survenue. Opération annulée."));
        }
    }

    void parentPhone_data()
    {
        QTest::addColumn<QString>("required");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("refused");
        QTest::newRow("not required, empty") << "0" << "" << false;
        QTest::newRow("required, empty") << "1" << "" << true;
        // A phone of only spaces counts as missing.
        QTest::newRow("required, blanks") << "1" << "   " << true;
        QTest::newRow("required, given") << "1" << "699 00 00 00" << false;
        // Only the exact value "1" makes the phone required.
        QTest::newRow("other value is not 1") << "true" << "" << false;
    }
    void parentPhone()
    {
        QFETCH(QString, required);
        QFETCH(QString, phone);
        QFETCH(bool, refused);
        // Sets the parameter row that checkTelephoneParent reads; an empty return means the phone
        // is accepted.
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = :v WHERE nom = 'TUITIONIX_PHONE_NUMBER_REQUIRED'"),
                 {{QStringLiteral("v"), required}});
        const QString text = checkTelephoneParent(db->yearCode(), phone);
        QCOMPARE(text.isEmpty(), !refused);
        if (refused)
            QCOMPARE(text, QStringLiteral("Opération annulée. Veuillez saisir le numéro de téléphone du parent de cet "
                                          "élève"));
    }

    void nationalMatricule_data()
    {
        QTest::addColumn<QString>("matricule");
        QTest::addColumn<QString>("national");
        QTest::addColumn<bool>("used");
        // An empty matricule stands for a new student, so any holder of NAT-1 counts as a
        // conflict.
        QTest::newRow("new student, taken") << "" << "NAT-1" << true;
        QTest::newRow("new student, free") << "" << "NAT-9" << false;
        // A student's own national matricule is not a conflict.
        QTest::newRow("the holder himself") << "A1" << "NAT-1" << false;
        QTest::newRow("another student") << "B2" << "NAT-1" << true;
        // The quote is matched literally, so no student is found.
        QTest::newRow("quote in the text") << "B2" << "x' OR '1'='1" << false;
    }
    void nationalMatricule()
    {
        QFETCH(QString, matricule);
        QFETCH(QString, national);
        QFETCH(bool, used);
        insertEleve(*db, QStringLiteral("A1"), QStringLiteral("Mbarga"), {}, QStringLiteral("6EA"), QStringLiteral("0"),
                    QStringLiteral("NAT-1"));
        insertEleve(*db, QStringLiteral("B2"), QStringLiteral("Fouda"), {}, QStringLiteral("6EA"));
        QCOMPARE(matriculeNationnalAlreadyUsed(matricule, national), used);
        // Padding with spaces checks that the input is trimmed before the lookup.
        const QString text = checkMatriculeNationnal(matricule, QLatin1Char(' ') + national + QLatin1Char(' '));
        QCOMPARE(text.isEmpty(), !used);
        if (used)
            QCOMPARE(text, QStringLiteral("Opération annulée, Le matricule nationnal que vous avez saisi est déjà "
                                          "attribué à un autre élève.\r\n"));
        // An empty national matricule is never checked (B2 has an empty one).
        QVERIFY(checkMatriculeNationnal(QStringLiteral("A1"), QStringLiteral("  ")).isEmpty());
    }

    void sameName_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("prenom");
        QTest::addColumn<QString>("except");
        QTest::addColumn<QStringList>("found");
        // Keys drop every space and join name and given name, so JeanPaul plus Mbarga matches A1's
        // Jean Paul plus Mbarga.
        QTest::newRow("spaces removed") << "JeanPaul" << "Mbarga" << "" << QStringList{"A1"};
        QTest::newRow("extra spaces typed") << " Jean  Paul " << " Mbarga" << "" << QStringList{"A1"};
        // Moving a word between the fields gives the same key, JeanPaulMbarga.
        QTest::newRow("split elsewhere") << "Jean" << "Paul Mbarga" << "" << QStringList{"A1"};
        // B2's NULL given name matches an empty one.
        QTest::newRow("NULL given name") << "Fouda" << "" << "" << QStringList{"B2"};
        QTest::newRow("other given name") << "Fouda" << "Marie" << "" << QStringList{};
        QTest::newRow("edited student left out") << "Jean Paul" << "Mbarga" << "A1" << QStringList{};
        // Excluding the edited C3 still finds its homonym D4.
        QTest::newRow("two homonyms, one edited") << "Abena" << "Marie" << "C3" << QStringList{"D4"};
    }
    void sameName()
    {
        QFETCH(QString, nom);
        QFETCH(QString, prenom);
        QFETCH(QString, except);
        QFETCH(QStringList, found);
        insertEleve(*db, QStringLiteral("A1"), QStringLiteral("Jean Paul"), QStringLiteral("Mbarga"),
                    QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("B2"), QStringLiteral("Fouda"), QVariant(), QStringLiteral("6EB"));
        insertEleve(*db, QStringLiteral("C3"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("D4"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("5EA"));
        insertPersonne(*db, QStringLiteral("STAFF")); // not a student: never listed
        QCOMPARE(sameNameKey(QStringLiteral(" Jean  Paul "), QStringLiteral(" Mbarga")), QStringLiteral("JeanPaulMbarga"));
        QStringList mats;
        for (const TSameNameEleve &r : findElevesSameName(nom, prenom, except))
            mats << r.matricule;
        QCOMPARE(mats, found);
    }

    void sameNameQuestion()
    {
        insertEleve(*db, QStringLiteral("A1"), QStringLiteral("Jean Paul"), QStringLiteral("Mbarga"),
                    QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("B2"), QStringLiteral("JeanPaul"), QStringLiteral("Mbarga"),
                    QStringLiteral("5EA"));
        // One line per homonym (matricule, name and given name as stored, class), then the
        // question, all separated by CRLF.
        const QString expected = QStringLiteral("Il esiste un ou plusieurs élèves ayant le même nom:\r\n"
                                                "A1 - Jean Paul Mbarga classe de 6EA\r\n"
                                                "B2 - JeanPaul Mbarga classe de 5EA\r\n"
                                                "\r\nVoulez-vous quand même enregistrer cet élève?");
        services.prompts.answers << true;
        // With a yes answer the function returns true, and exactly one Question prompt holds the
        // expected text.
        QVERIFY(confirmSameName(QStringLiteral("Jean Paul"), QStringLiteral("Mbarga")));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question), QStringList{expected});
        // Reset between cases so each check sees only its own prompts.
        services.reset();
        services.prompts.answers << false;
        // A no answer makes the function return false.
        QVERIFY(!confirmSameName(QStringLiteral("Jean Paul"), QStringLiteral("Mbarga")));
        services.reset();
        // No homonym: no question at all.
        QVERIFY(confirmSameName(QStringLiteral("Nkolo"), QStringLiteral("Eric")));
        QVERIFY(services.prompts.shown.isEmpty());
    }
};

TUITIONIX_TEST_MAIN(TestEleve)
} // namespace tst_eleve

#include "tst_eleve.moc"
