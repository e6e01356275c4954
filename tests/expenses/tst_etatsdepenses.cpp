/*
 * Checks the etatsdepenses builders: the grouped and summary statements for a period, percentage
 * formatting, the list of charges, the discharge slip and the two workbook exports. init rebuilds
 * the same small data set before each slot. Reports are compared as text taken from dumpLines,
 * whose tab-separated fields give band, element and text; corps keeps only the statement body. The
 * period is 1 Mar to 30 Apr 2024, so the February Eau line of 1 000 falls outside it, and the
 * period total is 10 000 + 2 500 + 5 000 + 250 000 = 267 500.
 */
#include "ExpenseFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "expenses/EtatsDepenses.h"
#include "expenses/ExpensesUi.h"
#include "payments/UnitMontantEnLettres.h"
#include "reports/Report.h"
#include "reports/WorkbookReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_etatsdepenses {

using namespace etatsdepenses;

// Expense statements, the list of charges, the discharge slip and the two
// workbook exports, on a small fixture:
//   Fonctionnement: Eau (04/03 10 000, 05/03 5 000, 01/02 1 000 outside), Craie (04/03 2 500)
//   Investissement: Ordinateur (02/04 250 000)
class TestEtatsDepenses : public QObject {
    Q_OBJECT
    TestServices services;
    // Rebuilt in init and dropped in cleanup; this file never pins the server clock past the end
    // of a slot, so cleanup has nothing else to restore.
    std::unique_ptr<TestDatabase> db;
    // Id of the Craie line of 2 500 in expense 2024.3.1, used by the discharge slip slot.
    int m_ligneCraie = 0;

    // Bounds of the period that every statement slot prints and filters on.
    const QDate debut{2024, 3, 1};
    const QDate fin{2024, 4, 30};

    // What the statement prints below the school header, one "element: text" a line.
    static QStringList corps(const TReportDocument &doc)
    {
        QStringList out;
        for (const QString &l : doc.dumpLines()) {
            const QStringList f = l.split(QLatin1Char('\t'));
            // Lines with fewer than four fields carry no element text; footer lines are dropped
            // too.
            if (f.size() < 4 || f.at(1) == QLatin1String("PageFooterBand"))
                continue;
            // In the title band only the title itself is kept, which drops the school header
            // elements.
            if (f.at(1) == QLatin1String("TitleBand") && f.at(2) != QLatin1String("QRLabelTitre"))
                continue;
            // Output looks like "QRLabelTitre: Liste des charges au 06/05/2024". The text fields
            // are joined again with tabs so text that contains a tab stays in one piece.
            out << f.at(2) + QStringLiteral(": ") + f.mid(3).join(QLatin1Char('\t'));
        }
        return out;
    }

private slots:
    // Fonctionnement has a ceiling of 20000 and Investissement 0; Ordinateur is created with 'N'.
    // Each expense gets its own number and date, and 2024.3.1 holds two lines.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        xfix::econome();
        const int fonct = xfix::categorie(*db, QStringLiteral("Fonctionnement"), 20000);
        const int invest = xfix::categorie(*db, QStringLiteral("Investissement"), 0);
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), fonct);
        const int craie = xfix::charge(*db, QStringLiteral("Craie"), fonct);
        const int ordi = xfix::charge(*db, QStringLiteral("Ordinateur"), invest, QStringLiteral("N"));
        const int d1 = xfix::depense(*db, QStringLiteral("2024.3.1"), QDate(2024, 3, 4));
        xfix::ligne(*db, d1, eau, 10000);
        m_ligneCraie = xfix::ligne(*db, d1, craie, 2500);
        xfix::ligne(*db, xfix::depense(*db, QStringLiteral("2024.3.2"), QDate(2024, 3, 5)), eau, 5000);
        xfix::ligne(*db, xfix::depense(*db, QStringLiteral("2024.4.1"), QDate(2024, 4, 2)), ordi, 250000);
        xfix::ligne(*db, xfix::depense(*db, QStringLiteral("2024.2.1"), QDate(2024, 2, 1)), eau, 1000);
    }
    void cleanup() { db.reset(); }

    // A zero total gives "-" and nothing is divided. 2500 / 267500 = 0.9346 % prints as "00,93%":
    // the integer part is padded to two digits, with a decimal comma and two decimals. Equal
    // values give "100,00%".
    void percentage_data()
    {
        QTest::addColumn<double>("part");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty period") << 0.0 << 0.0 << "-";
        QTest::newRow("small share") << 2500.0 << 267500.0 << "00,93%";
        QTest::newRow("whole") << 10.0 << 10.0 << "100,00%";
        QTest::newRow("half") << 1.0 << 2.0 << "50,00%";
    }
    void percentage()
    {
        QFETCH(double, part);
        QFETCH(double, total);
        QFETCH(QString, expected);
        QCOMPARE(pourcentage(part, total), expected);
    }

    // The int column is cast to Organisation, 0 to 7. Each group footer shows the group total and
    // its share of 267 500; for example Eau 15 000 / 267 500 = 5.607 % prints as "05,61%", and the
    // 2024.3.1 group 12 500 prints as "04,67%". Only organisations 1 and 2 end with the amount in
    // words.
    void statements_data()
    {
        QTest::addColumn<int>("organisation");
        QTest::addColumn<QStringList>("expected");
        const QString periode = QStringLiteral("période du 01/03/2024 au 30/04/2024");
        const QStringList total{"QRLabelTotal: Total dépenses :", "QRLabelMontantTotal: 267 500 F cfa"};
        const QStringList mots{"QRLabelMontantEnLettres: " + montantEnLettresFixture()};
        auto pied = [](const QString &somme, const QString &pct) {
            return QStringList{"QRLabelTotalGroupe: Total :", "QRExprTotalGroupe: " + somme + " F cfa",
                               "QRLabelPourcentage: Pourcentage :", "QRExprPourcentage: " + pct};
        };
        QTest::newRow("by charge, then date")
            << 0
            << (QStringList{"QRLabelTitre: Dépenses régroupées par charge, puis par date " + periode,
                            "QRLabelColonne1: Charge", "QRLabelColonne2: Date", "QRExprGroupe: Eau",
                            "QRExprDetail: 04/03/2024", "QRExprMontant: 10 000 F cfa", "QRExprDetail: 05/03/2024",
                            "QRExprMontant: 5 000 F cfa"}
                + pied("15 000", "05,61%")
                + QStringList{"QRExprGroupe: Craie", "QRExprDetail: 04/03/2024", "QRExprMontant: 2 500 F cfa"}
                + pied("2 500", "00,93%")
                + QStringList{"QRExprGroupe: Ordinateur", "QRExprDetail: 02/04/2024", "QRExprMontant: 250 000 F cfa"}
                + pied("250 000", "93,46%") + total);
        QTest::newRow("by date, then charge")
            << 1
            << (QStringList{"QRLabelTitre: Dépenses régroupées par date, puis par charge, " + periode,
                            "QRLabelColonne1: Date", "QRLabelColonne2: Charge", "QRExprGroupe: 04/03/2024",
                            "QRExprDetail: Craie", "QRExprMontant: 2 500 F cfa", "QRExprDetail: Eau",
                            "QRExprMontant: 10 000 F cfa"}
                + pied("12 500", "04,67%")
                + QStringList{"QRExprGroupe: 05/03/2024", "QRExprDetail: Eau", "QRExprMontant: 5 000 F cfa"}
                + pied("5 000", "01,87%")
                + QStringList{"QRExprGroupe: 02/04/2024", "QRExprDetail: Ordinateur", "QRExprMontant: 250 000 F cfa"}
                + pied("250 000", "93,46%") + total + mots);
        QTest::newRow("by category, then charge")
            << 2
            << (QStringList{"QRLabelTitre: Dépenses régroupées par catégorie de charges, puis par charge, " + periode,
                            "QRLabelColonne1: Catégorie", "QRLabelColonne2: Charge", "QRExprGroupe: Fonctionnement",
                            "QRExprDetail: Craie", "QRExprMontant: 2 500 F cfa", "QRExprDetail: Eau",
                            "QRExprMontant: 15 000 F cfa"}
                + pied("17 500", "06,54%")
                + QStringList{"QRExprGroupe: Investissement", "QRExprDetail: Ordinateur", "QRExprMontant: 250 000 F cfa"}
                + pied("250 000", "93,46%") + total + mots);
        QTest::newRow("by number, then charge")
            << 3
            << (QStringList{"QRLabelTitre: Dépenses régroupées par Numéro de dépense, puis par charge. Période du "
                            "01/03/2024 au 30/04/2024",
                            "QRLabelColonne1: Numéro et Date", "QRLabelColonne2: Charge",
                            "QRExprGroupe: 2024.3.1 -- 04/03/2024", "QRExprDetail: Craie", "QRExprMontant: 2 500 F cfa",
                            "QRExprDetail: Eau", "QRExprMontant: 10 000 F cfa"}
                + pied("12 500", "04,67%")
                + QStringList{"QRExprGroupe: 2024.3.2 -- 05/03/2024", "QRExprDetail: Eau", "QRExprMontant: 5 000 F cfa"}
                + pied("5 000", "01,87%")
                + QStringList{"QRExprGroupe: 2024.4.1 -- 02/04/2024", "QRExprDetail: Ordinateur",
                              "QRExprMontant: 250 000 F cfa"}
                + pied("250 000", "93,46%") + total);
        // Summary rows have a key, an amount and a rate. Months print unpadded, as "3/2024".
        const QStringList resume{"QRLabelTotal: Total des dépenses :", "QRLabelMontantTotal: 267 500 F cfa"};
        auto ligne = [](const QString &cle, const QString &montant, const QString &taux) {
            return QStringList{"QRExprCle: " + cle, "QRExprMontant: " + montant + " F cfa", "QRExprTaux: " + taux};
        };
        const QStringList tetes{"QRLabelColonne2: Montant de la dépense", "QRLabelColonne3: Taux"};
        QTest::newRow("summary by date")
            << 4
            << (QStringList{"QRLabelTitre: Dépenses résumées par date " + periode, "QRLabelColonne1: Date"} + tetes
                + ligne("04/03/2024", "12 500", "04,67%") + ligne("05/03/2024", "5 000", "01,87%")
                + ligne("02/04/2024", "250 000", "93,46%") + resume);
        QTest::newRow("summary by charge")
            << 5
            << (QStringList{"QRLabelTitre: Dépenses résumées par charge, " + periode, "QRLabelColonne1: Charge"} + tetes
                + ligne("Craie", "2 500", "00,93%") + ligne("Eau", "15 000", "05,61%")
                + ligne("Ordinateur", "250 000", "93,46%") + resume);
        QTest::newRow("summary by category")
            << 6
            << (QStringList{"QRLabelTitre: Dépenses résumées par Catégorie de charges, " + periode,
                            "QRLabelColonne1: Catégorie de Charges"}
                + tetes + ligne("Fonctionnement", "17 500", "06,54%") + ligne("Investissement", "250 000", "93,46%")
                + resume);
        QTest::newRow("summary by month")
            << 7
            << (QStringList{"QRLabelTitre: Dépenses résumées par Mois, " + periode, "QRLabelColonne1: Mois"} + tetes
                + ligne("3/2024", "17 500", "06,54%") + ligne("4/2024", "250 000", "93,46%") + resume);
    }
    void statements()
    {
        QFETCH(int, organisation);
        QFETCH(QStringList, expected);
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = construire(Organisation(organisation), debut, fin, session().Annee));
        const QStringList got = corps(doc);
        // On a mismatch the whole body is printed one line at a time, which is easier to read than
        // QCOMPARE's list diff.
        if (got != expected)
            qWarning().noquote() << got.join(QLatin1Char('\n'));
        QCOMPARE(got, expected);
        // Only the category statement is also written as a PDF under the test output directory,
        // and writing it must not throw.
        if (organisation == 2)
            QVERIFY_THROWS_NO_EXCEPTION(doc.exportPdf(testOutputDir(QStringLiteral("expenses")) +
                                                      QStringLiteral("/etat_categorie_charge.pdf")));
    }

    // Defined below as montantEnLettres(267500), so the expected words come from the converter
    // itself and not from a fixed string.
    static QString montantEnLettresFixture();

    // Amounts with centimes print them, so the lines still add up to the
    // totals; a discharge slip prints the very amount withdrawn.
    void centimes()
    {
        const int divers = xfix::categorie(*db, QStringLiteral("Divers"), 0);
        const int timbres = xfix::charge(*db, QStringLiteral("Timbres"), divers);
        const int d = xfix::depense(*db, QStringLiteral("2024.3.9"), QDate(2024, 3, 20));
        const int ligne = xfix::ligne(*db, d, timbres, 100.5);
        xfix::ligne(*db, d, timbres, 200.25);
        // Unlike corps, this keeps every band: field 2 is the element and fields 3 onward its
        // text.
        const auto textes = [](const TReportDocument &doc, const QString &element) {
            QStringList out;
            for (const QString &l : doc.dumpLines())
                if (l.section(QLatin1Char('\t'), 2, 2) == element)
                    out << l.section(QLatin1Char('\t'), 3);
            return out;
        };
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = construire(Organisation(0), debut, fin, session().Annee));
        QCOMPARE(textes(doc, QStringLiteral("QRExprMontant")),
                 (QStringList{"10 000,00 F cfa", "5 000,00 F cfa", "2 500,00 F cfa", "250 000,00 F cfa", "100,50 F cfa",
                              "200,25 F cfa"}));
        QCOMPARE(textes(doc, QStringLiteral("QRExprTotalGroupe")).last(), QStringLiteral("300,75 F cfa"));
        QCOMPARE(textes(doc, QStringLiteral("QRLabelMontantTotal")), QStringList{"267 800,75 F cfa"});
        QVERIFY_THROWS_NO_EXCEPTION(doc = construire(Organisation(5), debut, fin, session().Annee));
        QCOMPARE(textes(doc, QStringLiteral("QRExprMontant")),
                 (QStringList{"2 500,00 F cfa", "15 000,00 F cfa", "250 000,00 F cfa", "300,75 F cfa"}));
        QVERIFY_THROWS_NO_EXCEPTION(doc = ficheDecharge(ligne, session().Annee));
        QCOMPARE(textes(doc, QStringLiteral("QRLabelMontantValeur")), QStringList{"100,50  F CFA"});
    }

    // An empty period prints its header and a zero total, nothing divided by 0.
    void emptyPeriod()
    {
        // Every organisation from 0 up to ResumeParMois is built for January 2030, when no line
        // exists. The total is "0 F cfa", and no "nan" or "inf" appears although every rate would
        // be over a zero total.
        for (int o = 0; o <= int(Organisation::ResumeParMois); ++o) {
            TReportDocument doc;
            QVERIFY_THROWS_NO_EXCEPTION(doc = construire(Organisation(o), QDate(2030, 1, 1), QDate(2030, 1, 31), session().Annee));
            QCOMPARE(doc.texts(QStringLiteral("QRLabelMontantTotal")).join(QString()), QStringLiteral("0 F cfa"));
            QVERIFY(!doc.dump().contains(QStringLiteral("nan")) && !doc.dump().contains(QStringLiteral("inf")));
        }
    }

    void listOfCharges()
    {
        TReportDocument doc;
        // The date is used only in the title. Rows are numbered from 1 and run in the order
        // Fonctionnement/Craie, Fonctionnement/Eau, Investissement/Ordinateur.
        QVERIFY_THROWS_NO_EXCEPTION(doc = listeCharges(session().Annee, QDate(2024, 5, 6)));
        QCOMPARE(corps(doc), (QStringList{"QRLabelTitre: Liste des charges au 06/05/2024", "QRLabelNumero: N°",
                                          "QRLabelCategorie: Catégorie", "QRLabelCharge: Charge", "QRExprNumero: 1",
                                          "QRDBTextCategorie: Fonctionnement", "QRDBTextCharge: Craie", "QRExprNumero: 2",
                                          "QRDBTextCategorie: Fonctionnement", "QRDBTextCharge: Eau", "QRExprNumero: 3",
                                          "QRDBTextCategorie: Investissement", "QRDBTextCharge: Ordinateur"}));
    }

    void dischargeSlip()
    {
        // The school location and the SQL server's TIMESTAMP are set so that the place and both
        // printed dates come out fixed, as "Douala Le 06/03/2024" and "Imprimé le 06/03/2024
        // 09:30".
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = 'Douala' WHERE nom = 'VELTOR_SCHOOL_LOCATION'"));
        db->execGlobal(QStringLiteral("SET TIMESTAMP = UNIX_TIMESTAMP('2024-03-06 09:30:00')"));
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = ficheDecharge(m_ligneCraie, session().Annee));
        // The clock is restored right after the build because this file's cleanup does not reset
        // it.
        db->execGlobal(QStringLiteral("SET TIMESTAMP = DEFAULT"));
        QVERIFY_THROWS_NO_EXCEPTION(doc.exportPdf(testOutputDir(QStringLiteral("expenses")) +
                                                  QStringLiteral("/fiche_decharge.pdf")));
        const QString dump = doc.dump();
        for (const QString &expected :
             {QStringLiteral("QRLabelTitre\tFICHE DE DECHARGE"), QStringLiteral("QRLabelDecaissementValeur\t2024.3.1"),
              QStringLiteral("QRLabelAnneeValeur\t") + session().Annee,
              QStringLiteral("QRLabelOrdonateurValeur\tadmin -- Econome Principal"),
              QStringLiteral("QRLabelMotifValeur\tFonctionnement/Craie"),
              QStringLiteral("QRLabelMontantValeur\t2 500  F CFA"), QStringLiteral("QRLabelLieuDate\tDouala Le 06/03/2024"),
              QStringLiteral("QRLabelImprimeLe\tImprimé le 06/03/2024 09:30")})
            QVERIFY2(dump.contains(expected), qPrintable(expected));
        QString message;
        try {
            // An id 1000 above an existing line has no row, and the builder throws a TAppException
            // with a French message.
            ficheDecharge(m_ligneCraie + 1000, session().Annee);
        } catch (const TAppException &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Cette ligne de dépense n'existe plus."));
    }

    // The queued folder answers serve the two exports in order, and each export confirms its file
    // path in an Information prompt. The category workbook covers all lines, February included:
    // Fonctionnement 10 000 + 2 500 + 5 000 + 1 000 = 18500, and 18500 / 20000 × 100 = 92.5.
    // Investissement's ceiling of 0 gives a rate of 0.
    void workbookExports()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        services.prompts.answers = {dir.path(), dir.path()};
        QString categories, depenses;
        QVERIFY_THROWS_NO_EXCEPTION(categories = exporterCategories());
        QVERIFY_THROWS_NO_EXCEPTION(depenses = exporterDepenses(debut, fin));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Information),
                 (QStringList{"Données enregistrées dans le fichier : " + QDir::toNativeSeparators(dir.filePath("Categories_Charges.xlsx")),
                              "Données enregistrées dans le fichier : " + QDir::toNativeSeparators(dir.filePath("Depenses_Charges_Dates.xlsx"))}));

        std::unique_ptr<TWorkbookReader> book;
        QVERIFY_THROWS_NO_EXCEPTION(book = TWorkbookReader::open(categories));
        QCOMPARE(book->sheetName(1), QStringLiteral("Categories_Charges"));
        // Captures book by reference, so it reads whichever workbook is open when it runs.
        auto row = [&](int r, int columns) {
            QStringList out;
            for (int c = 1; c <= columns; ++c)
                out << book->cellText(r, c);
            return out;
        };
        QCOMPARE(row(4, 4), (QStringList{"Catégorie", "Plafond des dépense", "Total des dépenses", "Taux de consommation (%)"}));
        // Read over five columns to check that nothing follows the fourth.
        QCOMPARE(row(5, 5), (QStringList{"Fonctionnement", "20000", "18500", "92.5", ""}));
        QCOMPARE(row(6, 4), (QStringList{"Investissement", "0", "250000", "0"}));
        QCOMPARE(book->rowCount(), 6);

        QVERIFY_THROWS_NO_EXCEPTION(book = TWorkbookReader::open(depenses));
        QCOMPARE(book->sheetName(1), QStringLiteral("Depenses_Charges_Dates"));
        // Row 4 is the header and rows 5 to 8 are the four lines inside the period, so the
        // February line is absent and rowCount is 8.
        QCOMPARE(row(4, 5), (QStringList{"Catégorie", "Charge", "Date dépense", "Numéro dépense", "Montant"}));
        QCOMPARE(row(5, 5), (QStringList{"Fonctionnement", "Eau", "04/03/2024", "2024.3.1", "10000"}));
        QCOMPARE(row(8, 5), (QStringList{"Investissement", "Ordinateur", "02/04/2024", "2024.4.1", "250000"}));
        QCOMPARE(book->rowCount(), 8);

        // Never overwritten; a cancelled folder choice stops.
        for (const QString &answer : {dir.path(), QString()}) {
            services.prompts.answers = {answer};
            QString message;
            try {
                exporterCategories();
            } catch (const TAppException &e) {
                message = e.message();
            }
            QCOMPARE(message, answer.isEmpty() ? QStringLiteral("Impossible d'ouvrir le repertoire")
                                               : QStringLiteral("Le fichier destination :") + QDir::toNativeSeparators(categories) +
                                                     QStringLiteral("Existe déjà."));
        }
    }
};

// Computed by the converter so the expected words follow its current wording.
QString TestEtatsDepenses::montantEnLettresFixture()
{
    return montantEnLettres(267500);
}

// Builds the test executable's main for this class.
TUITIONIX_TEST_MAIN(TestEtatsDepenses)
} // namespace tst_etatsdepenses

#include "tst_etatsdepenses.moc"
