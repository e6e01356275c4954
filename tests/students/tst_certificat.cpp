/*
 * Tests that build and print the school certificate. init gives every test the same fresh
 * database: a school, an English class F1A, student A1 in 6EA, student B1 in F1A with national
 * matricule NAT-B1, a configuration with age bounds 8 to 30, and chief parameters for the current
 * year. certificat::construire returns the document, and the tests read it element by element
 * through texte. certificat::imprimer runs the student checks first, then either shows one error
 * prompt or hands the document to the output hook, which appends it to printed. cleanup removes
 * the hook and the picker opener before dropping the database, so no callback outlives the fixture
 * it captures.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "reports/ReportOutput.h"
#include "students/Certificat.h"
#include "students/ListInsc.h"
#include "students/StudentsUi.h"
#include "students/UnitListInsc.h"

#include <QBuffer>
#include <QDate>
#include <QTableView>
#include <QtTest>
#include "TestMain.h"

namespace tst_certificat {

using testsupport::refusal;

// The school certificate: language after the class, wording and title after
// the year, the parameters of the active year, and the checks before printing.
class TestCertificat : public QObject {
    Q_OBJECT
    TestServices services;
    // Created in init and reset in cleanup, so no test sees rows written by another.
    std::unique_ptr<TestDatabase> db;
    // Documents that reached the report output hook; an empty list means imprimer stopped before
    // printing.
    QList<TReportDocument> printed;

    // The database name is bd_ followed by this code with the slash turned into an underscore, as
    // the refusal message in activeYearWithoutItsDatabase shows; archiver relies on that when it
    // writes into bd_7281_7282.configuration.
    static constexpr const char *AnneeActive = "7281/7282";

    // Writes the five chief and location parameters for one year. The certificate builds its
    // signatory lines from them: chef "Mbarga Jean" with civility "M." gives "Je soussigné M.
    // Mbarga Jean", and prefix "Le" with quality "Proviseur" gives "Le Proviseur".
    void parametres(const QString &annee, const QString &chef)
    {
        const QList<std::pair<QString, QString>> p{
            {QStringLiteral("VELTOR_CHIEF_CIVILITY"), QStringLiteral("M.")},
            {QStringLiteral("VELTOR_CHIEF_NAME"), chef},
            {QStringLiteral("VELTOR_CHIEF_QUALITY"), QStringLiteral("Proviseur")},
            {QStringLiteral("VELTOR_CHIEF_QUALITY_PREFIX"), QStringLiteral("Le")},
            {QStringLiteral("VELTOR_SCHOOL_LOCATION"), QStringLiteral("Yaoundé")},
        };
        for (const auto &[nom, valeur] : p)
            TParametre::Update(annee, nom, valeur, {}, QStringLiteral("CH"), {});
    }
    // Overrides a single parameter in the session's current year after init has written the
    // defaults, so a test changes one wording and keeps the rest.
    void parametre(const QString &nom, const QString &valeur)
    {
        TParametre::Update(session().Annee, nom, valeur, {}, QStringLiteral("CH"), {});
    }
    // Returns the first text of the element, or an empty QString when the element has none,
    // because value(0) on an empty list yields a default value.
    QString texte(const TReportDocument &doc, const QString &element) { return doc.texts(element).value(0); }
    // An archived session whose active year is AnneeActive.
    void archiver()
    {
        // Adds the active year before its parameters and its configuration row are written to it.
        // That row names the school "Lycée Renommé", which archivedYear expects in the quality
        // line in place of "Lycée de Test".
        db->addYear(QString::fromLatin1(AnneeActive));
        parametres(QString::fromLatin1(AnneeActive), QStringLiteral("Nouveau Chef"));
        // The session's year is stored inactive and AnneeActive as the only active row, so exactly
        // one active year exists; activeYearNotExactlyOne covers zero and two.
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:s, '0'), (:a, '1')"),
                       {{QStringLiteral("s"), db->yearCode()}, {QStringLiteral("a"), QString::fromLatin1(AnneeActive)}});
        db->exec(QStringLiteral("INSERT INTO bd_7281_7282.configuration (nom_fr) VALUES ('Lycée Renommé')"));
        // Marks the session's year as archived, which switches construire to the attestation
        // wording and to the active year's chief and school.
        session().AnneeActive = false;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
        // An English class of level 6E.
        db->exec(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (2, 'EN', 'English')"));
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('F1A', 'Form One A', '6E', 2)"));
        // A1 goes into 6EA and gets the French certificate. B1 goes into the English class F1A and
        // also carries the national matricule NAT-B1.
        insertEleve(*db, QStringLiteral("A1"), QStringLiteral("Abena"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("B1"), QStringLiteral("Bella"), QStringLiteral("Rose"), QStringLiteral("F1A"),
                    QStringLiteral("0"), QStringLiteral("NAT-B1"));
        // Sex M gives A1 the bare "M" before the name: "M Abena Paul".
        db->exec(QStringLiteral("UPDATE eleve SET sexe = 'M' WHERE mat = 'A1'"));
        // The configuration is replaced by a single row. Its name feeds the quality line, and
        // age_min 8 and age_max 30 bound the age check in checksAreCollectedBeforeRefusing.
        db->exec(QStringLiteral("DELETE FROM configuration"));
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, age_min, age_max) VALUES ('Lycée de Test', 8, 30)"));
        parametres(db->yearCode(), QStringLiteral("Mbarga Jean"));
        printed.clear();
        // Each document imprimer prints is appended to printed, so tests can count and read what
        // was printed.
        setReportOutputHook([this](const TReportDocument &d, bool, const QString &) { printed.append(d); });
    }
    void cleanup()
    {
        setReportOutputHook(nullptr);
        // Clears the opener that thePickerPrintsTheCertificate installs, so later tests start
        // without it.
        TListInsc::setOpener(listinsc::ModeCertificat, {});
        db.reset();
    }

    void frenchCertificateOfTheActiveYear()
    {
        const TReportDocument doc = certificat::construire(QStringLiteral("A1"));
        // Today's date is formatted the same way as the "Fait à" line, so the comparison holds on
        // any day the test runs.
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelTitre")), QStringLiteral("CERTIFICAT DE SCOLARITE"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelJeSoussigne")), QStringLiteral("Je soussigné M. Mbarga Jean"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelQualite")), QStringLiteral("Proviseur du Lycée de Test"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelCertifie")), QStringLiteral("Certifie que :"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelNomEleve")), QStringLiteral("M Abena Paul"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelNaissance")), QStringLiteral("Né(e) le 17/05/2012  A Douala"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelMere")), QStringLiteral("Noms et Prénoms de la mère  : Mère"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelPere")), QStringLiteral("Noms et Prénoms du père : Père"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelEstEleve")),
                 QStringLiteral("Est élève, inscrit(e) dans mon établissement en classe de 6EA pour le compte de l'année "
                                "scolaire ") +
                     db->yearCode() + QStringLiteral(", sous le matricule A1"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelEnFoi")),
                 QStringLiteral("En foi de quoi le présent certificat de scolarité lui est délivré, pour servir et valoir "
                                "ce que de droit."));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelFaitA")), QStringLiteral("Fait à Yaoundé, le ") + today);
        QCOMPARE(texte(doc, QStringLiteral("QRLabelSignataire")), QStringLiteral("Le Proviseur"));
        // No photo: the placeholder picture.
        QVERIFY(texte(doc, QStringLiteral("QRImagePhoto")).isEmpty());
        // The photo element has no text, but its first item on page 1 still holds a non-null
        // image, even though A1 has no stored photo.
        QVERIFY(!doc.items(1, QStringLiteral("QRImagePhoto")).first().image.isNull());
        QCOMPARE(texte(doc, QStringLiteral("QRLabelAnneeScolaireFrancais")), QStringLiteral("Année scolaire: ") + db->yearCode());
        // A single page. The export writes the PDF into the test output directory for visual
        // checking.
        QCOMPARE(doc.pageCount(), 1);
        doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/certificat-fr.pdf"));
    }

    void englishCertificateForAGirl()
    {
        // The national matricule replaces the school's when the parameter says so.
        parametre(QStringLiteral("VELTOR_DISPLAY_NATIONAL_MATRICULE_ON_DOCUMENTS"), QStringLiteral("1"));
        // The default picture is scaled to 60x75 and stored as BMP bytes. The size check further
        // down then shows that B1's stored photo was used.
        const QImage photo = certificat::photoParDefaut().scaled(60, 75);
        db->exec(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES ('B1', :p)"),
                 {{QStringLiteral("p"), [&photo] {
                       QByteArray b;
                       QBuffer buf(&b);
                       buf.open(QIODevice::WriteOnly);
                       photo.save(&buf, "BMP");
                       return b;
                   }()}});
        const TReportDocument doc = certificat::construire(QStringLiteral("B1"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelTitre")), QStringLiteral("SCHOOL CERTIFICATE"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelJeSoussigne")), QStringLiteral("I, the undersigned, M. Mbarga Jean"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelQualite")), QStringLiteral("Proviseur of Lycée de Test"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelCertifie")), QStringLiteral("Certify that:"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelNomEleve")), QStringLiteral("Miss Bella Rose"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelNaissance")), QStringLiteral("Born on 17/05/2012  at Douala"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelMere")), QStringLiteral("Mother's Name  : Mère"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelPere")), QStringLiteral("Father's Name : Père"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelEstEleve")),
                 QStringLiteral("Is a student registered in my institution in class of F1A for the academic year ") +
                     db->yearCode() + QStringLiteral(", under registration number NAT-B1"));
        // Only the prefix is compared, because the rest is today's date.
        QVERIFY(texte(doc, QStringLiteral("QRLabelFaitA")).startsWith(QStringLiteral("Done at Yaoundé, on ")));
        QCOMPARE(doc.items(1, QStringLiteral("QRImagePhoto")).first().image.size(), QSize(60, 75));
        doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/certificat-en.pdf"));

        // A student without national matricule keeps the school's.
        QVERIFY(texte(certificat::construire(QStringLiteral("A1")), QStringLiteral("QRLabelEstEleve"))
                    .endsWith(QStringLiteral(", sous le matricule A1")));
    }

    void headTitleAfterAnApostrophe()
    {
        // With prefix "L'" the signatory line joins prefix and quality with no space
        // ("L'Intendant"), whereas init's "Le" gives "Le Proviseur" with a space.
        parametre(QStringLiteral("VELTOR_CHIEF_QUALITY_PREFIX"), QStringLiteral("L'"));
        parametre(QStringLiteral("VELTOR_CHIEF_QUALITY"), QStringLiteral("Intendant"));
        QCOMPARE(texte(certificat::construire(QStringLiteral("A1")), QStringLiteral("QRLabelSignataire")),
                 QStringLiteral("L'Intendant"));
    }

    void archivedYear()
    {
        archiver();
        // The class and the year code in the text still come from the student's own year
        // (db->yearCode()), while the chief and the school name come from the active year written
        // by archiver.
        TReportDocument doc = certificat::construire(QStringLiteral("A1"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelTitre")), QStringLiteral("ATTESTATION DE SCOLARITE"));
        QVERIFY(texte(doc, QStringLiteral("QRLabelEstEleve"))
                    .startsWith(QStringLiteral("A été élève, inscrit(e) dans mon établissement en classe de 6EA pour le "
                                               "compte de l'année scolaire ") +
                                db->yearCode()));
        // Parameters and school name of the active year.
        QCOMPARE(texte(doc, QStringLiteral("QRLabelJeSoussigne")), QStringLiteral("Je soussigné M. Nouveau Chef"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelQualite")), QStringLiteral("Proviseur du Lycée Renommé"));
        doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/attestation-fr.pdf"));

        // B1 in the archived session gets the English attestation wording.
        doc = certificat::construire(QStringLiteral("B1"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelTitre")), QStringLiteral("CERTIFICATE OF ATTENDANCE"));
        QVERIFY(texte(doc, QStringLiteral("QRLabelEstEleve"))
                    .startsWith(QStringLiteral("Was a student registered in my institution in class of F1A")));
    }

    void activeYearNotExactlyOne_data()
    {
        QTest::addColumn<QStringList>("actives");
        // No active year at all, or two of them: both cases must end in the same refusal.
        QTest::newRow("none") << QStringList{};
        QTest::newRow("two") << QStringList{QStringLiteral("7281/7282"), QStringLiteral("7282/7283")};
    }
    void activeYearNotExactlyOne()
    {
        QFETCH(QStringList, actives);
        // The session's year is stored inactive, then zero or two active rows are added.
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:s, '0')"),
                       {{QStringLiteral("s"), db->yearCode()}});
        for (const QString &a : actives)
            db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:a, '1')"),
                           {{QStringLiteral("a"), a}});
        session().AnneeActive = false;
        // Called with a null parent. The only visible outcome is one error prompt, and nothing
        // reaches printed.
        certificat::imprimer(nullptr, QStringLiteral("A1"));
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Aucune année acive n'a été trouvée.")});
        QVERIFY(services.prompts.shown.first().kind == TPromptService::Kind::Error);
        QVERIFY(printed.isEmpty());
    }

    void activeYearWithoutItsDatabase()
    {
        // The single active row names a year whose database was never created. construire refuses,
        // naming the database it looked for.
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:s, '0'), ('7283/7284', '1')"),
                       {{QStringLiteral("s"), db->yearCode()}});
        session().AnneeActive = false;
        // refusal runs the lambda and returns the message construire refused with.
        QCOMPARE(refusal([] { certificat::construire(QStringLiteral("A1")); }),
                 QStringLiteral("La base de données de l'année scolaire 7283/7284 (bd_7283_7284) est introuvable sur le "
                                "serveur."));
    }

    void checksAreCollectedBeforeRefusing_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("message");
        // Each line after the age check starts with its own line break.
        QTest::newRow("place and parents") << "lnais = '', mere = '  '"
                                           << "\r\n- Veuillez saisir le lieu de naissance de cet élève\r\n"
                                              "- Veuillez saisir les noms des parents de cet élève";
        QTest::newRow("parents only") << "mere = NULL" << "\r\n- Veuillez saisir les noms des parents de cet élève";
        // Three years old is under age_min 8, so the age line comes first; the place line follows
        // with its own line break.
        QTest::newRow("too young and no place") << "dnais = DATE_SUB(CURDATE(), INTERVAL 3 YEAR), lnais = NULL"
                                                << "- Age invalide - Elève trop jeune\r\n"
                                                   "- Veuillez saisir le lieu de naissance de cet élève";
        // A birth in 1950 gives an age above age_max 30.
        QTest::newRow("too old") << "dnais = '1950/01/01'" << "- Age invalide - Elève trop vieux";
        // No birth date: no age to check and nothing to certify; it stands
        // where the age check's line does.
        QTest::newRow("no birth date") << "dnais = NULL" << "- Veuillez saisir la date de naissance de cet élève";
        // A missing date takes the age line's place, so the place line follows it directly with a
        // break.
        QTest::newRow("no birth date nor place") << "dnais = NULL, lnais = ' '"
                                                 << "- Veuillez saisir la date de naissance de cet élève\r\n"
                                                    "- Veuillez saisir le lieu de naissance de cet élève";
    }
    void checksAreCollectedBeforeRefusing()
    {
        QFETCH(QString, set);
        QFETCH(QString, message);
        // The row's SQL fragment is spliced into the update of A1 before printing.
        db->exec(QStringLiteral("UPDATE eleve SET ") + set + QStringLiteral(" WHERE mat = 'A1'"));
        // All failed checks arrive in one prompt, together with a single Echec sound, and nothing
        // is printed.
        certificat::imprimer(nullptr, QStringLiteral("A1"));
        QCOMPARE(services.prompts.texts(), QStringList{message});
        QVERIFY(services.prompts.shown.first().kind == TPromptService::Kind::Error);
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QVERIFY(printed.isEmpty());
    }

    void thePickerPrintsTheCertificate()
    {
        // Registers imprimer as the action of the certificate mode. cleanup clears it again.
        TListInsc::setOpener(listinsc::ModeCertificat, certificat::imprimer);
        TListInsc picker(listinsc::ModeCertificat, QStringLiteral("Certificat"));
        auto *grid = testsupport::child<QTableView>(&picker, QStringLiteral("DBGridEleves"));
        // B1's row is located by its matricule, not by position, so the test does not depend on
        // the picker's order.
        testsupport::setCurrentCell(grid, testsupport::rowWith(grid, listinsc::ColMat, QStringLiteral("B1")), 0);
        // The double click passes B1 to the opener. One printed document and no prompt show that
        // B1 passed every check.
        picker.DBGridDblClick();
        QCOMPARE(printed.size(), 1);
        QCOMPARE(texte(printed.first(), QStringLiteral("QRLabelNomEleve")), QStringLiteral("Miss Bella Rose"));
        QVERIFY(services.prompts.shown.isEmpty());
    }
};

TUITIONIX_TEST_MAIN(TestCertificat)
} // namespace tst_certificat

#include "tst_certificat.moc"
