/*
 * Exercises the payment journals, the summary and detailed standings and the entries-and-outgoings
 * statements against one day of data. The fixture is built once by running the real payment
 * operations through a shared database and session. memesRecus then checks, for each filter
 * combination, that every report sums to the same amount in centimes. centimesImprimes renders the
 * documents and checks that their printed lines and totals agree, both in the element dump and in
 * the text extracted from the PDF. Report calls need the database, the ids of the two fees and the
 * printing right set in initTestCase.
 */
#include "PaymentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Money.h"
#include "core/Session.h"
#include "expenses/BilanFinancier.h"
#include "fees/FraisParEleve.h"
#include "fees/UniteCFrais.h"
#include "payments/BilanVersement.h"
#include "payments/JournalVersements.h"
#include "payments/ListeVersement.h"
#include "payments/UnitVersement.h"
#include "reports/Report.h"
#include "security/UnitDroits.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include "TestMain.h"

namespace tst_concordancejournaux {

using namespace journalvers;

// One day of receipts taken through the application's own operations, read
// by every journal and statement:
//   group "Fratrie" (ATEBA Jean 6EA, Luc 6EB, Marc 6EC, Scolarité 100 000
//   each): 100 000 shared in proportion, 33 333,34 + 33 333,33 + 33 333,33
//   (caisse);
//   BIYA Paul (6EB): 25 000 on Scolarité (admin); 10 000 on APEE (caisse),
//   cancelled, after which APEE was taken from him;
//   ATEBA Marc suspended afterwards; other incomes 50 000; an expense 8 000.
class TestConcordanceJournaux : public QObject {
    Q_OBJECT
    TestServices services;
    // Created in initTestCase and released in cleanupTestCase, so every test in the class sees the
    // same recorded day.
    std::unique_ptr<TestDatabase> db;
    // Database ids of the two fees, filled by initTestCase; the option builders read them, so they
    // must not be called before it runs.
    int scolarite = 0, apee = 0;
    // Fixture clock, starting at 08:00 on jour and advanced only through minuteSuivante.
    QDateTime maintenant;
    const QDate jour = QDate(2025, 1, 6);

    // Moves the clock one minute forward and passes the new time to payfix::horloge, so each
    // recording step below is stamped one minute after the one before it.
    void minuteSuivante()
    {
        maintenant = maintenant.addSecs(60);
        payfix::horloge(*db, maintenant);
    }

    // Journal filter for the single fixture day, grouped by class over all three classes and both
    // fees; only the cancelled, user and excluded-student switches vary between the data rows.
    TJournalOptions options(bool annules, const QString &login, bool exclure) const
    {
        TJournalOptions o;
        o.debut = jour;
        o.fin = jour;
        o.annules = annules;
        o.login = login;
        o.ignorerExclus = exclure;
        o.critere = Critere::ParClasse;
        o.codes = {"6EA", "6EB", "6EC"};
        o.idsFrais = {scolarite, apee};
        return o;
    }
    // Summary filter matching options(): the same day and fees, selected by section 1 instead of
    // class codes.
    TJournalResumeOptions resume(bool annules, const QString &login, bool exclure) const
    {
        TJournalResumeOptions o;
        o.debut = jour;
        o.fin = jour;
        o.annules = annules;
        o.login = login;
        o.ignorerExclus = exclure;
        o.idsSections = {1};
        o.idsFrais = {scolarite, apee};
        return o;
    }

    // Each row is converted to centimes before it is added, so rounding happens per line and not
    // on a floating total; for example 33 333,34 + 33 333,33 + 33 333,33 gives 3 333 334 + 3 333
    // 333 + 3 333 333 = 10 000 000.
    static qint64 somme(const TReportData &rows, const QString &colonne)
    {
        qint64 c = 0;
        for (const QVariantMap &r : rows.rows())
            c += money::toCentimes(r.value(colonne).toDouble());
        return c;
    }

    // Printed amount ("125 000,00", "33 333") in centimes; -1 when the text is none.
    static qint64 centimes(QString texte)
    {
        // Strips the currency and the group separators, then turns the decimal comma into a point:
        // "125 000,00F CFA" becomes "125000.00", which gives 12 500 000, and "33 333" gives 3 333
        // 300.
        texte.remove(QStringLiteral("F CFA"));
        texte.remove(QLatin1Char(' '));
        texte.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = texte.toDouble(&ok);
        return ok ? qRound64(v * 100) : -1;
    }
    // Texts of the named elements, in print order.
    static QStringList textes(const TReportDocument &doc, const QString &element)
    {
        QStringList out;
        // Each dump line is tab-separated; field 2 holds the element name and the fields from
        // index 3 on hold its text.
        for (const QString &l : doc.dumpLines()) {
            const QStringList f = l.split(QLatin1Char('\t'));
            // Lines with fewer than four fields carry no text and are skipped; the text fields are
            // joined back with tabs, so a text containing a tab comes back whole.
            if (f.size() >= 4 && f.at(2) == element)
                out << f.mid(3).join(QLatin1Char('\t'));
        }
        return out;
    }
    // An unparsable entry adds -1 to the total, so it makes the comparison fail instead of being
    // dropped.
    static qint64 sommeImprimee(const QStringList &montants)
    {
        qint64 c = 0;
        for (const QString &m : montants)
            c += centimes(m);
        return c;
    }
    // The PDF of the document as a reader's tool extracts its text.
    static QString textePdf(const TReportDocument &doc, const QString &nom)
    {
        // Each call writes its PDF to its own file under the payments output directory, named
        // after nom, so the documents can be inspected after a run.
        const QString path = testOutputDir(QStringLiteral("payments")) + QLatin1Char('/') + nom + QStringLiteral(".pdf");
        doc.exportPdf(path);
        QProcess p;
        // The -layout option keeps columns on one line, so a printed amount such as "33 333,34" is
        // found as one substring.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        // On a timeout or a nonzero exit, a marker text is returned, so the contains checks fail
        // and QVERIFY2 shows that marker.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("<pdftotext failed>");
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<TestDatabase>();
        // The admin user and class 6EC are added on top of payfix::ecole, so both logins and all
        // three class codes used by options() exist.
        payfix::ecole(*db);
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES ('admin', SHA1('x'), '1', 'Chef Admin')"));
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('6EC', '6ème C', '6E', 1)"));
        // Scolarité is due in two instalments, 60 000 + 40 000 = 100 000, which is the amount each
        // student's remaining balance is measured against in the detailed statement.
        scolarite = payfix::frais(*db, QStringLiteral("Scolarité"), 1, {60000, 40000});
        apee = payfix::frais(*db, QStringLiteral("APEE"), 2, {10000});
        const int academiques = db->exec(QStringLiteral("INSERT INTO fees_category (label) VALUES ('Frais académiques')"))
                                    .lastInsertId()
                                    .toInt();
        // Only Scolarité is given a category, so it is the fee reported under "Frais académiques"
        // in the journal by category.
        db->exec(QStringLiteral("UPDATE frais SET category_id = :c WHERE id = :f"),
                 {{QStringLiteral("c"), academiques}, {QStringLiteral("f"), scolarite}});
        const int g = payfix::groupe(*db, QStringLiteral("Fratrie"));
        payfix::eleve(*db, QStringLiteral("G1"), QStringLiteral("ATEBA"), QStringLiteral("Jean"), QStringLiteral("6EA"), g);
        payfix::eleve(*db, QStringLiteral("G2"), QStringLiteral("ATEBA"), QStringLiteral("Luc"), QStringLiteral("6EB"), g);
        payfix::eleve(*db, QStringLiteral("G3"), QStringLiteral("ATEBA"), QStringLiteral("Marc"), QStringLiteral("6EC"), g);
        payfix::eleve(*db, QStringLiteral("A001"), QStringLiteral("BIYA"), QStringLiteral("Paul"), QStringLiteral("6EB"));
        // Every student owes Scolarité, so the three siblings owe equal amounts and the
        // proportional split divides 10 000 000 centimes as 3 333 334 + 3 333 333 + 3 333 333.
        for (const QString &m : {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QStringLiteral("A001")})
            payfix::donner(*db, m, scolarite);
        payfix::donner(*db, QStringLiteral("A001"), apee);

        payfix::caissier();
        // Rights for recording payments, cancelling them and withdrawing a fee from a student;
        // they are replaced by the printing right at the end of setup.
        session().Droits = QStringList{droit::VersementAjout, droit::VersementAnnule, droit::FraisParEleve};
        maintenant = QDateTime(jour, QTime(8, 0));
        minuteSuivante();
        TResultatGroupe groupe;
        // Recorded before the login is switched to admin, so the three sibling receipts belong to
        // the caisse user: this gives the 100 000 of the one-user row.
        QVERIFY_THROWS_NO_EXCEPTION(groupe = enregistrerVersementGroupe(g, 100000, TModeRepartition::Proportionnelle));
        // One receipt per sibling.
        QCOMPARE(groupe.numerosRecus.size(), 3);
        minuteSuivante();
        session().Login = QStringLiteral("admin");
        QVERIFY_THROWS_NO_EXCEPTION(enregistrerVersementFrais(QStringLiteral("A001"), scolarite, 25000));
        minuteSuivante();
        session().Login = QStringLiteral("caisse");
        TResultatVersement annule;
        QVERIFY_THROWS_NO_EXCEPTION(annule = enregistrerVersementFrais(QStringLiteral("A001"), apee, 10000));
        // The fee is withdrawn only after the cancellation; the expected Desactive result leaves
        // the cancelled 10 000 still reported by the cancelled-receipts journals.
        QVERIFY_THROWS_NO_EXCEPTION(listeversement::annulerVersement(annule.numeroRecu));
        QCOMPARE(retirerFraisEleve(*TCFrais::FindById(apee), QStringLiteral("A001")), TRetraitFrais::Desactive);
        // Marc is marked excluded only after his share was recorded, so valid totals still include
        // his 33 333,33, and the totals that ignore excluded students drop it: 12 500 000 - 3 333
        // 333 = 9 166 667, the 91 666,67 row.
        db->exec(QStringLiteral("UPDATE eleve SET exclu = '1' WHERE mat = 'G3'"));

        const int location = db->exec(QStringLiteral("INSERT INTO other_incomes_category (label) VALUES ('Location')"))
                                 .lastInsertId()
                                 .toInt();
        // Other income on the same day, printed as the 50 000,00 line of the journal by category.
        db->exec(QStringLiteral("INSERT INTO other_incomes (category_id, income_date, amount, comment) "
                                "VALUES (:c, :d, 50000, 'Salle')"),
                 {{QStringLiteral("c"), location}, {QStringLiteral("d"), jour}});
        const int cat = db->exec(QStringLiteral("INSERT INTO catcharge (lib, plafond_depense) VALUES ('Fonctionnement', 0)"))
                            .lastInsertId()
                            .toInt();
        const int charge = db->exec(QStringLiteral("INSERT INTO charge (lib, id_categorie, reguliere) VALUES ('Eau', :c, 'O')"),
                                    {{QStringLiteral("c"), cat}})
                               .lastInsertId()
                               .toInt();
        // The expense is entered through its category, charge, header and line tables, dated jour
        // and recorded under caisse.
        const int dep = db->exec(QStringLiteral("INSERT INTO depense (numero_depense, date_depense, login_utilisateur) "
                                                "VALUES ('2025.1.1', :d, 'caisse')"),
                                 {{QStringLiteral("d"), jour}})
                            .lastInsertId()
                            .toInt();
        db->exec(QStringLiteral("INSERT INTO lignedepense (id_charge, id_depense, mtant) VALUES (:c, :d, 8000)"),
                 {{QStringLiteral("c"), charge}, {QStringLiteral("d"), dep}});
        // Every report test below runs with only the printing right.
        session().Droits = QStringList{droit::ImpressionListeVersements};
    }
    // Fresh services for each test function; the database and session set in initTestCase are
    // kept.
    void init() { services.reset(); }
    void cleanupTestCase() { db.reset(); }

    // For one period and one set of options, every journal and statement
    // counts the same receipt lines.
    void memesRecus_data()
    {
        QTest::addColumn<bool>("annules");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("exclure");
        QTest::addColumn<double>("attendu");
        // The group payment and BIYA's Scolarité payment: 100 000 + 25 000.
        QTest::newRow("valid receipts") << false << "" << false << 125000.0;
        QTest::newRow("valid, one user") << false << "caisse" << false << 100000.0;
        // Jean and Luc's shares plus BIYA's payment: 33 333,34 + 33 333,33 + 25 000 = 91 666,67.
        QTest::newRow("valid, active students") << false << "" << true << 91666.67;
        QTest::newRow("valid, other user, active students") << false << "admin" << true << 25000.0;
        // The fee was taken from the student after its receipt was cancelled.
        QTest::newRow("cancelled receipts") << true << "" << false << 10000.0;
        QTest::newRow("cancelled, other user") << true << "admin" << false << 0.0;
    }
    void memesRecus()
    {
        QFETCH(bool, annules);
        QFETCH(QString, login);
        QFETCH(bool, exclure);
        QFETCH(double, attendu);
        // Expected amounts are compared in centimes, so 91666.67 is checked exactly as 9 166 667
        // and not as a double.
        const qint64 voulu = money::toCentimes(attendu);
        // -1 is not an expected amount, so a report call that throws leaves a value that fails the
        // comparison.
        qint64 parFrais = -1, parCategorie = -1, resume = -1;
        QVERIFY_THROWS_NO_EXCEPTION(parFrais = somme(donneesJournalParFrais(options(annules, login, exclure)), "montant"));
        QVERIFY_THROWS_NO_EXCEPTION(
            parCategorie = money::toCentimes(totauxCategorie(donneesJournalParCategorie(options(annules, login, exclure), true))
                                                 .versements));
        QVERIFY_THROWS_NO_EXCEPTION(resume = somme(donneesJournalResume(this->resume(annules, login, exclure)), "TOTAL_VERSE"));
        QCOMPARE(parFrais, voulu);
        QCOMPARE(parCategorie, voulu);
        QCOMPARE(resume, voulu);
        // For cancelled rows, only the three journals are compared.
        if (annules)
            return; // the financial statements count valid receipts only
        qint64 entreesSorties = -1;
        QVERIFY_THROWS_NO_EXCEPTION(entreesSorties = somme(bilanfin::donneesBilanEntreesSorties(jour, jour, login, exclure),
                                                           "entrees"));
        QCOMPARE(entreesSorties, voulu);
        if (!login.isEmpty())
            return; // the periodic statement and the standing statements have no user choice
        qint64 periodique = -1, bilanResume = -1, bilanDetaille = -1;
        // The periodic statement and both standing statements run only for rows without a user
        // filter; the standing statements also take no date.
        QVERIFY_THROWS_NO_EXCEPTION(periodique = somme(bilanfin::donneesBilanFinancier(jour, jour, {}, {}, exclure), "entrees"));
        QVERIFY_THROWS_NO_EXCEPTION(bilanResume = somme(bilan::donneesBilanResume({1}, {scolarite, apee}, exclure),
                                                        "TOTAL_VERSE"));
        bilan::TBilanDetailleOptions d;
        d.idsFrais = {scolarite, apee};
        d.ignorerExclus = exclure;
        QVERIFY_THROWS_NO_EXCEPTION(bilanDetaille = somme(bilan::donneesBilanDetaille(d), "TOTAL_VERSE"));
        QCOMPARE(periodique, voulu);
        QCOMPARE(bilanResume, voulu);
        QCOMPARE(bilanDetaille, voulu);
    }

    // A payment shared to the centime prints its centimes: every printed
    // total is the sum of the lines printed above it, on the page and in
    // the PDF.
    void centimesImprimes()
    {
        // All valid receipts, no user filter and excluded students kept; this is the 125 000 case.
        const TJournalOptions o = options(false, {}, false);
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournal(donneesJournalParFrais(o), QStringLiteral("Journal"),
                                                          DerniereColonne::Utilisateur, QStringLiteral("FR")));
        const QStringList lignes = textes(doc, QStringLiteral("QRDBTextmontant"));
        // Journal line order: the three group shares first, then BIYA's later payment.
        QCOMPARE(lignes, (QStringList{"33 333,34", "33 333,33", "33 333,33", "25 000,00"}));
        QCOMPARE(textes(doc, QStringLiteral("QRLabelMontantTotal")),
                 QStringList{"Montant total des versements : 125 000,00F CFA"});
        // 3 333 334 + 3 333 333 + 3 333 333 + 2 500 000 = 12 500 000, which matches the printed
        // total.
        QCOMPARE(sommeImprimee(lignes), qint64(12500000));
        // The PDF is checked too, so the centimes shown in the element dump must also reach the
        // exported page.
        const QString pdf = textePdf(doc, QStringLiteral("journal_centimes"));
        QVERIFY2(pdf.contains(QStringLiteral("33 333,34")) && pdf.contains(QStringLiteral("125 000,00F CFA")), qPrintable(pdf));

        // By category: each sub-total is the sum of its printed lines.
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournalParCategorie(donneesJournalParCategorie(o, true),
                                                                      QStringLiteral("Par catégorie"), true, true, "FR"));
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextmontant")),
                 (QStringList{"33 333,34", "33 333,33", "33 333,33", "25 000,00"}));
        // Scolarité's four lines give one sub-total, and the cancelled APEE receipt adds nothing
        // to it.
        QCOMPARE(textes(doc, QStringLiteral("QRExprSousTotal")), QStringList{"125 000,00"});
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextAutreMontant")), QStringList{"50 000,00"});
        // 125 000 of receipts plus 50 000 of other income.
        QCOMPARE(textes(doc, QStringLiteral("QRLabelTotalEntrees")),
                 QStringList{"Total des entrées : 175 000,00F CFA"});
        QVERIFY(textePdf(doc, QStringLiteral("journal_categorie_centimes")).contains(QStringLiteral("33 333,34")));

        // Summary: class lines, level and section sums, report total.
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournalResume(donneesJournalResume(resume(false, {}, false)),
                                                                QStringLiteral("Résumé")));
        const QStringList classes = textes(doc, QStringLiteral("QRDBTextTOTAL_VERSE"));
        // Luc's 33 333,33 and BIYA's 25 000 share class 6EB, which gives 58 333,33; the three
        // class lines sum to 12 500 000 centimes.
        QCOMPARE(classes, (QStringList{"33 333,34", "33 333,33", "58 333,33"})); // by class label
        QCOMPARE(textes(doc, QStringLiteral("QRExprNiveauTOTAL_VERSE")), QStringList{"125 000,00"});
        QCOMPARE(textes(doc, QStringLiteral("QRExprSectionTOTAL_VERSE")), QStringList{"125 000,00"});
        QCOMPARE(textes(doc, QStringLiteral("QRExprTotalTOTAL_VERSE")), QStringList{"125 000,00"});
        QCOMPARE(sommeImprimee(classes), qint64(12500000));
        QVERIFY(textePdf(doc, QStringLiteral("journal_resume_centimes")).contains(QStringLiteral("58 333,33")));

        // The detailed statement of standing: its lines too.
        bilan::TBilanDetailleOptions d;
        d.idsFrais = {scolarite, apee};
        // Standing options with default exclusion, so Marc's line is included.
        QVERIFY_THROWS_NO_EXCEPTION(doc = bilan::documentBilanDetaille(bilan::donneesBilanDetaille(d), QStringLiteral("B")));
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextTOTAL_VERSE")),
                 (QStringList{"33 333,34", "33 333,33", "33 333,33", "25 000,00"}));
        // Each sibling's remaining balance is 100 000 minus the share paid; BIYA owes 100 000 - 25
        // 000 = 75 000, with no APEE, since that fee was withdrawn.
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextRESTE")),
                 (QStringList{"66 666,66", "66 666,67", "66 666,67", "75 000,00"}));
        QCOMPARE(textes(doc, QStringLiteral("QRExprTotalTOTAL_VERSE")), QStringList{"125 000,00"});
        // Four students owing 100 000 each, less the 125 000 paid: 400 000 - 125 000 = 275 000.
        QCOMPARE(textes(doc, QStringLiteral("QRExprTotalRESTE")), QStringList{"275 000,00"});

        // The statements of entries and outgoings already print centimes; their lines add up too.
        QVERIFY_THROWS_NO_EXCEPTION(doc = bilanfin::documentBilanFinancier(
                                        bilanfin::donneesBilanFinancier(jour, jour, {}, {}, true), QStringLiteral("Bilan")));
        // Built with excluded students ignored, so both the line and the total show the 91 666,67
        // of the active-students row.
        QCOMPARE(textes(doc, QStringLiteral("QRExprentrees")), QStringList{"91 666,67 F cfa"});
        QCOMPARE(textes(doc, QStringLiteral("QRExprTotalentrees")), QStringList{"91 666,67 F cfa"});
    }
};

// Builds the test executable's entry point around this class.
TUITIONIX_TEST_MAIN(TestConcordanceJournaux)
} // namespace tst_concordancejournaux

#include "tst_concordancejournaux.moc"
