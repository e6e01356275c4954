/*
 * Tests the receipt form against an in-memory report dump: each test records payments through
 * enregistrerVersement, prints the resulting receipt number with TFormRecu, and checks the text
 * and geometry of named report elements. init rebuilds a fresh database for every test with one
 * school, a cashier, two fees and two students, one in a French class and one in an English class,
 * each with a 5 000 reduction on fee A. The helpers textes, texte and rect read that dump. The
 * payer helper moves a shared clock one minute forward before each payment, so payment times are
 * predictable. Some tests also write PDFs to the test output directory.
 */
#include "PaymentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "payments/UnitFormRecu.h"
#include "payments/UnitVersement.h"

#include <QtTest>
#include "TestMain.h"

namespace tst_recu {

// The printed receipt: both languages, every display parameter, duplicate
// marks, amounts as of printing time, two receipts per A4 sheet.
class TestRecu : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and released in cleanup, so no test sees another test's receipts or
    // parameters.
    std::unique_ptr<TestDatabase> db;
    // Shared clock for payments; init sets it and payer advances it, so the first payment of a
    // test prints one minute after the start time.
    QDateTime maintenant;
    // Fee ids returned by payfix::frais in init and reused when allocating fees and reductions to
    // students.
    int fraisA = 0, fraisB = 0;

    // Records a payment one minute after the previous one and returns its receipt number; E1
    // paying 50 000 in langue is stamped 08:01.
    QString payer(const QString &mat, double montant)
    {
        maintenant = maintenant.addSecs(60);
        payfix::horloge(*db, maintenant);
        TResultatVersement r;
        // QtTest verify macros return from the enclosing function, so they are wrapped in a void
        // lambda; on failure the test is already marked failed and the default receipt number is
        // returned.
        [&] { QVERIFY_THROWS_NO_EXCEPTION(r = enregistrerVersement(mat, montant)); }();
        return r.numeroRecu;
    }

    // Prints a receipt from a fresh form; motifs is the reduction reason text passed to the form,
    // because printing does not take it from the receipt number alone here.
    TReportDocument imprimer(const QString &numero, bool duplicata, const QString &motifs = {})
    {
        TFormRecu form;
        form.SetMotifsReduction(motifs);
        [&] { QVERIFY_THROWS_NO_EXCEPTION(form.ImprimeRecu(numero, duplicata)); }();
        return form.document();
    }

    // Every text the element prints, in order, over all pages.
    static QStringList textes(const TReportDocument &doc, const QString &element)
    {
        // Each dump line is tab-separated with the element name in field 2 and its text from field
        // 3 on; fields past 3 are rejoined with tabs so printed text containing a tab survives
        // intact.
        QStringList out;
        for (const QString &line : doc.dumpLines()) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // Lines with fewer than four fields carry no element text and are skipped.
            if (f.size() >= 4 && f.at(2) == element)
                out << f.mid(3).join(QLatin1Char('\t'));
        }
        return out;
    }
    // First printed text of an element, or the marker "<absent>" so a missing element is told
    // apart from one printed empty.
    static QString texte(const TReportDocument &doc, const QString &element)
    {
        const QStringList t = textes(doc, element);
        return t.isEmpty() ? QStringLiteral("<absent>") : t.first();
    }
    // Geometry of the element's first item on page 1 only; a null rectangle when the element is
    // not laid out there.
    static QRectF rect(const TReportDocument &doc, const QString &element)
    {
        const QList<TLaidItem> items = doc.items(1, element);
        return items.isEmpty() ? QRectF() : items.first().rect;
    }

    // Writes the document as a PDF under the payments test output folder, mainly for visual
    // checking; an export error fails the test.
    void exporter(const TReportDocument &doc, const QString &nom)
    {
        QVERIFY_THROWS_NO_EXCEPTION(doc.exportPdf(QDir(testOutputDir(QStringLiteral("payments"))).filePath(nom)));
    }

private slots:
    void init()
    {
        // Order matters: the database must exist before the fixtures fill it, and fees must exist
        // before students are given them and their reductions.
        db = std::make_unique<TestDatabase>();
        services.reset();
        payfix::ecole(*db);
        payfix::caissier();
        // Start time of the shared clock; each payer call adds one minute.
        maintenant = QDateTime(QDate(2025, 1, 6), QTime(8, 0));
        // The French school name comes from the configuration table, while the English name, post
        // box, phone and city come from parameters; both feed the two header lines checked in
        // langue.
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('Collège Bilingue de la Cité')"));
        payfix::parametre(*db, QStringLiteral("VELTOR_SCHOOL_NAME_EN"), QStringLiteral("City Bilingual College"));
        payfix::parametre(*db, QStringLiteral("VELTOR_SCHOOL_POBOX"), QStringLiteral("1234"));
        payfix::parametre(*db, QStringLiteral("VELTOR_SCHOOL_PHONE_NUMBER"), QStringLiteral("222 33 44 55"));
        payfix::parametre(*db, QStringLiteral("VELTOR_SCHOOL_CITY"), QStringLiteral("Yaoundé"));
        // Fee A totals 50 000 from its two instalments and fee B 40 000; the second argument gives
        // their priority, which sets their order on the receipt.
        fraisA = payfix::frais(*db, QStringLiteral("A - Scolarité"), 1, {30000, 20000});
        fraisB = payfix::frais(*db, QStringLiteral("B - Examen"), 2, {40000});
        payfix::eleve(*db, QStringLiteral("E1"), QStringLiteral("Mbida"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        payfix::eleve(*db, QStringLiteral("E2"), QStringLiteral("Fon"), QStringLiteral("Grace"), QStringLiteral("6EB"));
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2")}) {
            // Each student owes 45 000 on fee A in two instalments of 30 000 and 15 000, all of
            // fee B, and gets a 5 000 reduction with reason Fratrie on fee A.
            payfix::donner(*db, m, fraisA, {30000, 15000});
            payfix::donner(*db, m, fraisB);
            payfix::motifReduction(*db, m, fraisA, 5000, QStringLiteral("Fratrie"));
        }
    }
    void cleanup() { db.reset(); }

    void langue_data()
    {
        QTest::addColumn<QString>("mat");
        // The same element names are checked in both rows; only the labels and student data that
        // change with the class language appear in the English row.
        QTest::addColumn<QStringList>("attendus"); // element=text; "#" stands for the receipt number
        QTest::newRow("French class")
            << QStringLiteral("E1")
            << QStringList{QStringLiteral("QRLabelTitreRecu=RECU DE VERSEMENT N° #"),
                           QStringLiteral("QRLabelNomEtablissementFrancais=Collège Bilingue de la Cité"),
                           QStringLiteral("QRLabelNomEtablissementAnglais=City Bilingual College"),
                           QStringLiteral("QRLabelBoitePostaleTelephoneVilleFrancais=B.P. 1234 Tél. 222 33 44 55 Yaoundé"),
                           QStringLiteral("QRLabelBoitePostaleTelephoneVilleAnglais=P.O. Box 1234 Phone 222 33 44 55 Yaoundé"),
                           QStringLiteral("QRLabelDuplicata="),
                           QStringLiteral("QRLabelNom=Nom(s) :"),
                           QStringLiteral("QRDBTextNom=MBIDA PAUL"),
                           QStringLiteral("QRLabelSexe=Sexe :"),
                           QStringLiteral("QRDBTextSexe=M"),
                           QStringLiteral("QRLabelClasse=Classe :"),
                           QStringLiteral("QRDBTextClasse=6EA -- 6ème A"),
                           QStringLiteral("QRLabelDateNaissance=Né(e) le :"),
                           QStringLiteral("QRDBTextDateNaissance=17/05/2012"),
                           QStringLiteral("QRLabelLieuNaissance=A :"),
                           QStringLiteral("QRDBTextLieuNaissance=Douala"),
                           QStringLiteral("QRLabelMatricule=Matricule :"),
                           QStringLiteral("QRDBTextMatricule=E1"),
                           QStringLiteral("QRLabelFrais=Frais"),
                           QStringLiteral("QRLabelMontant=Montant"),
                           QStringLiteral("QRLabelDejaVerse=Déjà versé"),
                           QStringLiteral("QRLabelVersement=Versement"),
                           QStringLiteral("QRLabelReduction=Réduction"),
                           QStringLiteral("QRLabelReste=Reste"),
                           QStringLiteral("QRDBTextFrais=A - Scolarité"),
                           QStringLiteral("QRDBTextMontant=50 000,00 F CFA"),
                           QStringLiteral("QRDBTextDejaVerse=0  F CFA"),
                           QStringLiteral("QRDBTextVersement=45 000  F CFA"),
                           QStringLiteral("QRDBTextReduction=5 000  F CFA"),
                           QStringLiteral("QRDBTextReste=0  F CFA"),
                           QStringLiteral("QRLabelNetAPayer=Net à payer :"),
                           QStringLiteral("QRDBTextNetAPayer=90 000  F CFA"),
                           QStringLiteral("QRLabelReductionTotale=Réduction :"),
                           QStringLiteral("QRDBTextReductionTotale=5 000  F CFA"),
                           QStringLiteral("QRLabelMotifsReduction=--> Fratrie"),
                           QStringLiteral("QRLabelDejaPaye=Déjà payé :"),
                           QStringLiteral("QRDBTextDejaPaye=0  F CFA"),
                           QStringLiteral("QRLabelMontantVersement=Montant du versement :"),
                           QStringLiteral("QRDBTextMontantVersement=50 000  F CFA"),
                           QStringLiteral("QRLabelMontantEnLettres= CINQUANTE MILLE Francs CFA"),
                           QStringLiteral("QRLabelSolde=Solde :"),
                           QStringLiteral("QRDBTextSolde=35 000  F CFA"),
                           QStringLiteral("QRLabelDateEncaissement=Date d'encaissement :"),
                           QStringLiteral("QRDBTextDateEncaissement=06/01/2025"),
                           QStringLiteral("QRLabelHeureEncaissement=Heure d'encaissement :"),
                           QStringLiteral("QRDBTextHeureEncaissement=08:01"),
                           QStringLiteral("QRLabelEffectuePar=Effectué par :"),
                           QStringLiteral("QRDBTextEffectuePar=caisse Awa Caissière")};
        // E2 is in an English class, so labels, the title and the amount in words switch to
        // English while the school header stays bilingual.
        QTest::newRow("English class")
            << QStringLiteral("E2")
            << QStringList{QStringLiteral("QRLabelTitreRecu=SCHOOL FEES RECEIPT N° #"),
                           QStringLiteral("QRLabelNom=Name :"),
                           QStringLiteral("QRDBTextNom=FON GRACE"),
                           QStringLiteral("QRLabelSexe=Gender :"),
                           QStringLiteral("QRLabelClasse=Class :"),
                           QStringLiteral("QRDBTextClasse=6EB -- Form 1 B"),
                           QStringLiteral("QRLabelDateNaissance=Born on :"),
                           QStringLiteral("QRLabelLieuNaissance=At :"),
                           QStringLiteral("QRLabelMatricule=Registration N° :"),
                           QStringLiteral("QRLabelFrais=Fees"),
                           QStringLiteral("QRLabelMontant=Amount"),
                           QStringLiteral("QRLabelDejaVerse=Advance"),
                           QStringLiteral("QRLabelVersement=Payment"),
                           QStringLiteral("QRLabelReduction=Discount"),
                           QStringLiteral("QRLabelReste=Balance"),
                           QStringLiteral("QRLabelNetAPayer=Net to pay :"),
                           QStringLiteral("QRLabelReductionTotale=Discount :"),
                           QStringLiteral("QRLabelDejaPaye=Advance :"),
                           QStringLiteral("QRLabelMontantVersement=Amount of payment :"),
                           QStringLiteral("QRLabelMontantEnLettres=FIFTY THOUSAND Franc CFA."),
                           QStringLiteral("QRLabelSolde=Balance :"),
                           QStringLiteral("QRLabelDateEncaissement=Date of payment :"),
                           QStringLiteral("QRLabelHeureEncaissement=Time of payment :"),
                           QStringLiteral("QRLabelEffectuePar=Done by :")};
    }
    // Checks every element of a 50 000 payment: fee A column shows 50 000 due, 45 000 paid after
    // the 5 000 reduction, nothing left; the solde is 90 000 net minus 5 000 reduction minus 50
    // 000 paid, giving 35 000.
    void langue()
    {
        QFETCH(QString, mat);
        QFETCH(QStringList, attendus);
        const QString numero = payer(mat, 50000);
        const TReportDocument doc = imprimer(numero, false, QStringLiteral("Fratrie"));
        QCOMPARE(doc.pageCount(), 1);
        for (const QString &a : attendus) {
            const QString element = a.section(QLatin1Char('='), 0, 0);
            // section splits on the first '=' only, so expected texts may themselves contain '=';
            // '#' becomes the real receipt number.
            const QString attendu = a.section(QLatin1Char('='), 1).replace(QLatin1Char('#'), numero);
            // Both sides are prefixed with the element name so a mismatch names the element in the
            // failure message.
            QCOMPARE(element + QLatin1Char('=') + texte(doc, element), element + QLatin1Char('=') + attendu);
        }
        // The print time varies, so only the language-dependent prefix is checked.
        const QString imprime = texte(doc, QStringLiteral("QRLabelImprimeLe"));
        QVERIFY2(imprime.startsWith(mat == QLatin1String("E1") ? QStringLiteral("Imprimé le ") : QStringLiteral("Print on ")),
                 qPrintable(imprime));
        // Both fee lines, in priority order.
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextFrais")),
                 (QStringList{QStringLiteral("A - Scolarité"), QStringLiteral("B - Examen")}));
        exporter(doc, QStringLiteral("recu_%1.pdf").arg(mat));
        // A second form prints the same receipt so documentA4(2) can lay two copies on one page,
        // checked by counting two titles.
        TFormRecu form;
        QVERIFY_THROWS_NO_EXCEPTION(form.ImprimeRecu(numero, false));
        const TReportDocument a4 = form.documentA4(2);
        QCOMPARE(a4.pageCount(), 1);
        QCOMPARE(textes(a4, QStringLiteral("QRLabelTitreRecu")).size(), 2);
        exporter(a4, QStringLiteral("recu_%1_deux_par_a4.pdf").arg(mat));
    }

    void titreDeLEcole()
    {
        // A title stored in parametre_etat replaces the default title for both the French and the
        // English class, still followed by " N° " and the number.
        db->exec(QStringLiteral("INSERT INTO parametre_etat (titre_recu) VALUES ('REÇU DE SCOLARITÉ')"));
        const QString n1 = payer(QStringLiteral("E1"), 1000);
        const QString n2 = payer(QStringLiteral("E2"), 1000);
        QCOMPARE(texte(imprimer(n1, false), QStringLiteral("QRLabelTitreRecu")), QStringLiteral("REÇU DE SCOLARITÉ N° ") + n1);
        QCOMPARE(texte(imprimer(n2, false), QStringLiteral("QRLabelTitreRecu")), QStringLiteral("REÇU DE SCOLARITÉ N° ") + n2);
    }

    // A fee wholly covered by its reduction and never paid still has its line
    // on the receipt, and its reason explains the reduction.
    void fraisExonere()
    {
        // A fee with priority 0 prints before fee A; it is given to E1 with a zero instalment and
        // a 10 000 reduction equal to its whole amount.
        const int inscription = payfix::frais(*db, QStringLiteral("0 - Inscription"), 0, {10000});
        payfix::donner(*db, QStringLiteral("E1"), inscription, {0});
        payfix::motifReduction(*db, QStringLiteral("E1"), inscription, 10000, QStringLiteral("Enfant du personnel"));
        maintenant = maintenant.addSecs(60);
        payfix::horloge(*db, maintenant);
        TResultatVersement r;
        // Called directly instead of through payer to read motifsReduction, which joins both
        // students' reasons with ", ".
        QVERIFY_THROWS_NO_EXCEPTION(r = enregistrerVersement(QStringLiteral("E1"), 20000));
        QCOMPARE(r.motifsReduction, QStringLiteral("Enfant du personnel, Fratrie"));
        const TReportDocument doc = imprimer(r.numeroRecu, false, r.motifsReduction);
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextFrais")),
                 (QStringList{QStringLiteral("0 - Inscription"), QStringLiteral("A - Scolarité")}));
        // The exempt fee's line shows nothing paid, its 10 000 reduction and nothing left; the
        // total reduction is 10 000 plus fee A's 5 000, giving 15 000.
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextVersement")).value(0), QStringLiteral("0  F CFA"));
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextReduction")).value(0), QStringLiteral("10 000  F CFA"));
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextReste")).value(0), QStringLiteral("0  F CFA"));
        QCOMPARE(texte(doc, QStringLiteral("QRDBTextReductionTotale")), QStringLiteral("15 000  F CFA"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelMotifsReduction")),
                 QStringLiteral("--> Enfant du personnel, Fratrie"));
        exporter(doc, QStringLiteral("recu_frais_exonere.pdf"));
    }

    // Details off: no heading and no fee line; the totals keep their labels
    // and the reduction its reasons, with their figures left blank; the
    // amount paid, its words, date, time and user stay.
    void sansDetails()
    {
        // Turning this parameter to "0" hides the fee table while keeping the payment block.
        payfix::parametre(*db, QStringLiteral("TUITIONIX_DISPLAY_DETAILS_ON_RECEIPT"), QStringLiteral("0"));
        const TReportDocument doc = imprimer(payer(QStringLiteral("E1"), 50000), false, QStringLiteral("Fratrie"));
        for (const QString &absent :
             {QStringLiteral("QRLabelFrais"), QStringLiteral("QRDBTextFrais"), QStringLiteral("QRDBTextReste"),
              QStringLiteral("QRLabelReste"), QStringLiteral("QRDBTextVersement")})
            QVERIFY2(textes(doc, absent).isEmpty(), qPrintable(absent));
        // A blank figure may be printed empty or not laid out at all; both pass.
        for (const QString &vide : {QStringLiteral("QRDBTextNetAPayer"), QStringLiteral("QRDBTextReductionTotale"),
                                    QStringLiteral("QRDBTextDejaPaye"), QStringLiteral("QRDBTextSolde")})
            QVERIFY2(texte(doc, vide).isEmpty() || texte(doc, vide) == QLatin1String("<absent>"), qPrintable(vide));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelNetAPayer")), QStringLiteral("Net à payer :"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelReductionTotale")), QStringLiteral("Réduction :"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelMotifsReduction")), QStringLiteral("--> Fratrie"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelDejaPaye")), QStringLiteral("Déjà payé :"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelSolde")), QStringLiteral("Solde :"));
        // The tab anchors the 5 000 search to the start of a field, so "45 000" or "15 000"
        // elsewhere in the dump cannot match it.
        for (const QString &chiffre : {QStringLiteral("90 000"), QStringLiteral("\t5 000  F CFA"), QStringLiteral("35 000")})
            QVERIFY2(!doc.dump().contains(chiffre), qPrintable(chiffre));
        QCOMPARE(texte(doc, QStringLiteral("QRDBTextMontantVersement")), QStringLiteral("50 000  F CFA"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelMontantEnLettres")), QStringLiteral(" CINQUANTE MILLE Francs CFA"));
        QCOMPARE(texte(doc, QStringLiteral("QRDBTextHeureEncaissement")), QStringLiteral("08:01"));
        QCOMPARE(texte(doc, QStringLiteral("QRDBTextEffectuePar")), QStringLiteral("caisse Awa Caissière"));
        exporter(doc, QStringLiteral("recu_sans_details.pdf"));
    }

    // Reduction off: no reduction figure anywhere; the lines below move up and
    // the reduction column's width goes to the fee label and the payment.
    void sansReduction()
    {
        // 45 000 settles fee A exactly; the same receipt is printed before and after the parameter
        // change so the two layouts can be compared.
        const QString numero = payer(QStringLiteral("E1"), 45000);
        const TReportDocument avec = imprimer(numero, false, QStringLiteral("Fratrie"));
        payfix::parametre(*db, QStringLiteral("TUITIONIX_DISPLAY_REDUCTION_ON_RECEIPT"), QStringLiteral("0"));
        const TReportDocument sans = imprimer(numero, false, QStringLiteral("Fratrie"));
        for (const QString &absent : {QStringLiteral("QRLabelReduction"), QStringLiteral("QRDBTextReduction"),
                                      QStringLiteral("QRLabelReductionTotale"), QStringLiteral("QRDBTextReductionTotale"),
                                      QStringLiteral("QRLabelMotifsReduction")})
            QVERIFY2(textes(sans, absent).isEmpty(), qPrintable(absent));
        QVERIFY(avec.dump().contains(QStringLiteral("\t5 000  F CFA")));
        QVERIFY2(!sans.dump().contains(QStringLiteral("\t5 000  F CFA")), qPrintable(sans.dump()));
        // With reductions hidden the reason text must vanish too, even though the form is still
        // given "Fratrie".
        QVERIFY(!sans.dump().contains(QStringLiteral("Fratrie")));
        // The gap between the net-to-pay and already-paid labels spans the reduction row as well;
        // the rows below move up by half of it.
        const double ligne = rect(avec, QStringLiteral("QRLabelDejaPaye")).y() - rect(avec, QStringLiteral("QRLabelNetAPayer")).y();
        for (const QString &e : {QStringLiteral("QRLabelDejaPaye"), QStringLiteral("QRLabelMontantVersement"),
                                 QStringLiteral("QRLabelSolde")})
            QCOMPARE(rect(sans, e).y(), rect(avec, e).y() - ligne / 2);
        // The words take the place of the reasons.
        QCOMPARE(rect(sans, QStringLiteral("QRLabelMontantEnLettres")).topLeft(),
                 rect(avec, QStringLiteral("QRLabelMotifsReduction")).topLeft());
        // The hidden reduction column's width is split equally between the fee label and payment
        // columns, while the balance column keeps its right edge.
        const double reductionW = rect(avec, QStringLiteral("QRLabelReduction")).width();
        QCOMPARE(rect(sans, QStringLiteral("QRLabelFrais")).width(),
                 rect(avec, QStringLiteral("QRLabelFrais")).width() + reductionW / 2);
        QCOMPARE(rect(sans, QStringLiteral("QRLabelVersement")).width(),
                 rect(avec, QStringLiteral("QRLabelVersement")).width() + reductionW / 2);
        QCOMPARE(rect(sans, QStringLiteral("QRLabelReste")).right(), rect(avec, QStringLiteral("QRLabelReste")).right());
        exporter(sans, QStringLiteral("recu_sans_reduction.pdf"));
    }

    // Expected lines: the French class gets "NB : " and "Détails solde : ", the English class
    // "Remark: " and "Balance details: "; the detail gives remaining over due per fee, so after 30
    // 000 on fee A it reads 15000/45000 and fee B stays 40000.
    void notes_data()
    {
        QTest::addColumn<QString>("mat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("French") << QStringLiteral("E1") << QStringLiteral("NB : Réunion des parents le 12 mars.")
                                << QStringLiteral("Détails solde : A - Scolarité: 15000/45000, B - Examen: 40000");
        QTest::newRow("English") << QStringLiteral("E2") << QStringLiteral("Remark: Parents meeting on March 12.")
                                 << QStringLiteral("Balance details: A - Scolarité: 15000/45000, B - Examen: 40000");
    }
    void notes()
    {
        QFETCH(QString, mat);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        const QString numero = payer(mat, 30000);
        // Both notes are off by default, so neither element is printed.
        const TReportDocument sansNotes = imprimer(numero, false);
        QVERIFY(textes(sansNotes, QStringLiteral("QRLabelMessageParents")).isEmpty());
        QVERIFY(textes(sansNotes, QStringLiteral("QRLabelDetailSolde")).isEmpty());

        payfix::parametre(*db, QStringLiteral("TUITIONIX_DISPLAY_MESSAGE_ON_RECEIPT"), QStringLiteral("1"));
        payfix::parametre(*db, QStringLiteral("TUITIONIX_DISPLAY_DETAIL_BALANCE_PAYEMENT_ON_RECEIPT"), QStringLiteral("1"));
        // A message left blank prints nothing.
        QVERIFY(textes(imprimer(numero, false), QStringLiteral("QRLabelMessageParents")).isEmpty());
        // The stored French message has leading and trailing spaces, and the expected line has
        // none, so the printed message is trimmed.
        payfix::parametre(*db, QStringLiteral("TUITIONIX_RECEIPT_PARENT_MESSAGE_FR"),
                          QStringLiteral("  Réunion des parents le 12 mars. "));
        payfix::parametre(*db, QStringLiteral("TUITIONIX_RECEIPT_PARENT_MESSAGE_EN"),
                          QStringLiteral("Parents meeting on March 12."));
        const TReportDocument doc = imprimer(numero, false);
        QCOMPARE(texte(doc, QStringLiteral("QRLabelMessageParents")), message);
        QCOMPARE(texte(doc, QStringLiteral("QRLabelDetailSolde")), detail);
        // The extra notes must still fit on a single page.
        QCOMPARE(doc.pageCount(), 1);
        exporter(doc, QStringLiteral("recu_notes_%1.pdf").arg(mat));
    }

    // A duplicate is marked by the receipt's state; a duplicate printed after
    // a later payment on the same fee counts it in "Déjà versé".
    void duplicata()
    {
        // 40 000 leaves 5 000 on fee A's 45 000; the original print carries no duplicate label or
        // frame.
        const QString premier = payer(QStringLiteral("E1"), 40000);
        TReportDocument doc = imprimer(premier, false);
        QCOMPARE(texte(doc, QStringLiteral("QRLabelDuplicata")), QString());
        QVERIFY(doc.items(1, QStringLiteral("QRShapeDuplicata")).isEmpty());
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextDejaVerse")).first(), QStringLiteral("0  F CFA"));
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextReste")).first(), QStringLiteral("5 000  F CFA"));

        // The later 10 000 covers the last 5 000 of fee A, so a duplicate of the first receipt
        // shows 5 000 already paid and nothing left.
        const QString second = payer(QStringLiteral("E1"), 10000);
        doc = imprimer(premier, true);
        QCOMPARE(texte(doc, QStringLiteral("QRLabelDuplicata")), QStringLiteral("Duplicata"));
        QCOMPARE(doc.items(1, QStringLiteral("QRShapeDuplicata")).size(), 1);
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextDejaVerse")).first(), QStringLiteral("5 000  F CFA"));
        QCOMPARE(textes(doc, QStringLiteral("QRDBTextReste")).first(), QStringLiteral("0  F CFA"));
        // The stored totals of the receipt do not move.
        QCOMPARE(texte(doc, QStringLiteral("QRDBTextDejaPaye")), QStringLiteral("0  F CFA"));

        // State 'A' on the second receipt makes its print read "Annulé" instead of "Duplicata",
        // and its payment stops counting on the first receipt's duplicate.
        db->exec(QStringLiteral("UPDATE recu SET etat = 'A' WHERE numero = :n"), {{QStringLiteral("n"), second}});
        doc = imprimer(second, true);
        QCOMPARE(texte(doc, QStringLiteral("QRLabelDuplicata")), QStringLiteral("Annulé"));
        // A cancelled receipt no longer counts on the first one.
        QCOMPARE(textes(imprimer(premier, true), QStringLiteral("QRDBTextDejaVerse")).first(), QStringLiteral("0  F CFA"));
        exporter(doc, QStringLiteral("recu_annule.pdf"));
    }

    // Fractional amounts print with a comma and two decimals and are spelled out with centimes;
    // the solde 42 142,86 is 90 000 minus 5 000 minus 42 857,14.
    void centimes()
    {
        const QString numero = payer(QStringLiteral("E1"), 42857.14);
        const TReportDocument doc = imprimer(numero, false);
        QCOMPARE(texte(doc, QStringLiteral("QRDBTextMontantVersement")), QStringLiteral("42 857,14  F CFA"));
        QCOMPARE(texte(doc, QStringLiteral("QRLabelMontantEnLettres")),
                 QStringLiteral(" QUARANTE DEUX MILLE HUIT CENT CINQUANTE SEPT Francs CFA et  QUATORZE Centimes"));
        QCOMPARE(texte(doc, QStringLiteral("QRDBTextSolde")), QStringLiteral("42 142,86  F CFA"));
    }

    // An unknown number, an empty number and one containing quotes are all rejected with the same
    // message.
    void numeroInvalide_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::newRow("unknown") << QStringLiteral("99999/99");
        QTest::newRow("empty") << QString();
        QTest::newRow("quote") << QStringLiteral("1' OR '1'='1");
    }
    void numeroInvalide()
    {
        QFETCH(QString, numero);
        // A real receipt exists, so each rejection comes from the given number alone, not from an
        // empty table.
        payer(QStringLiteral("E1"), 1000);
        TFormRecu form;
        QString message;
        try {
            form.ImprimeRecu(numero, false);
        } catch (const TAppException &e) {
            message = e.message();
        }
        // If no exception is thrown, message stays empty and this comparison fails.
        QCOMPARE(message, QStringLiteral("Une erreur est survenue : Numéro de reçu invalide."));
    }

    void plusieursRecusParA4()
    {
        QList<TReportDocument> recus;
        // Three receipts from separate forms, with E1 paying twice, each through its own payer
        // call.
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E1")}) {
            TFormRecu form;
            QVERIFY_THROWS_NO_EXCEPTION(form.ImprimeRecu(payer(m, 1000), false));
            recus << form.document();
        }
        // surA4 lays two receipts per A4 sheet, so three receipts need two pages.
        const TReportDocument a4 = TFormRecu::surA4(recus);
        QCOMPARE(a4.pageCount(), 2);
        QCOMPARE(a4.pages().first().layout.pageSize().id(), QPageSize::A4);
        const QList<TLaidItem> titres = a4.items(1, QStringLiteral("QRLabelTitreRecu"));
        QCOMPARE(titres.size(), 2);
        // 148.5 is half of 297, the A4 height in millimetres, so this puts one title in each half
        // of the first sheet.
        QVERIFY(titres.at(1).rect.top() >= 148.5);
        QVERIFY(titres.at(0).rect.bottom() < 148.5);
    }
};

TUITIONIX_TEST_MAIN(TestRecu)
} // namespace tst_recu

#include "tst_recu.moc"
