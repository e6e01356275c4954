/*
 * Tests the payment and reduction statements on a small school described in the class comment:
 * title builders, row selection by the filter options, amounts and totals in the laid-out
 * detailed, summary and reduction documents, the workbook export, and the three criteria forms
 * driven as a user would. ecole builds the school once; init rebuilds it only when modifiee is
 * set, so any test that changes data must set that flag. init also installs an output hook that
 * stores every printed document in sorties and its preview flag in apercus, and cleanup removes
 * it. The lignes and textes helpers turn a document's dump into comparable strings.
 */
#include "PaymentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "payments/BilanVersement.h"
#include "payments/PaymentsUi.h"
#include "payments/UnitBilanVersement.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"
#include "reports/WorkbookReader.h"
#include "school/UniteCClasse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_bilans {

using namespace bilan;

// Payment and reduction statements on a small school:
//   ESG / 6E:  6EA "6ème A": ABENA (A001), BELLA (B002, no fee row), GWET (G007)
//              6EB "Form 1 B": CHOUPO (C003), DIKA (D004, excluded)
//   ESG / 5E:  5EA: EKANI (E005)          TEC / 1T: 1TA: FOUDA (F006)
// Fees of 6E: Scolarité 60 000 + 40 000, Inscription 10 000.
//   A001: Scolarité reduced by 10 000 (rows 50 000 + 40 000), Inscription;
//         paid 60 000 on Scolarité, 10 000 on Inscription by a cancelled receipt.
//   C003: Scolarité, Inscription fully reduced (row 0); paid 25 000.
//   D004: Scolarité reduced by 5 000 (no reason label); nothing paid.
//   G007: Inscription, paid in full.
class TestBilans : public QObject {
    Q_OBJECT
    TestServices services;
    // Created by ecole and kept across tests; only cleanupTestCase releases it.
    std::unique_ptr<TestDatabase> db;
    // Fee ids returned by payfix::frais in ecole; data-driven tests pick fees by these ids.
    int scolarite = 0, inscription = 0;
    // Filled by the output hook set in init; a refused print leaves it unchanged, which several
    // tests check by its size.
    QList<TReportDocument> sorties;
    QList<bool> apercus;
    // The statements only read: the school is built once and rebuilt after a
    // test that changed it.
    bool modifiee = true;

    // Returns the id of a student's instalment row for a fee and instalment order, joining through
    // tranche to match fee and order; with no matching row, toInt on the empty result gives 0.
    int trancheEleve(const QString &mat, int idFrais, int ordre)
    {
        return db->scalar(QStringLiteral("SELECT TE.id FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                         "WHERE TE.mat_eleve = :m AND T.id_frais = :f AND T.ordre = :o"),
                          {{QStringLiteral("m"), mat}, {QStringLiteral("f"), idFrais}, {QStringLiteral("o"), ordre}})
            .toInt();
    }

    // Writes a receipt and one versement per (instalment row id, amount) pair; the receipt amount
    // is the sum of the lines, so 50 000 + 10 000 gives 60 000. etat is stored as given; the class
    // comment counts A001's "A" receipt as cancelled.
    void recu(const QString &numero, const QString &mat, const QString &etat,
              const QList<std::pair<int, double>> &lignes)
    {
        double total = 0;
        for (const auto &l : lignes)
            total += l.second;
        db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat, date, heure, montant_du_versement) "
                                "VALUES (:n, :m, :e, '2024/10/01', '10:00', :t)"),
                 {{QStringLiteral("n"), numero}, {QStringLiteral("m"), mat}, {QStringLiteral("e"), etat},
                  {QStringLiteral("t"), total}});
        for (const auto &l : lignes)
            db->exec(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES (:n, :x, :t)"),
                     {{QStringLiteral("n"), numero}, {QStringLiteral("x"), l.second}, {QStringLiteral("t"), l.first}});
    }

    // idMotif may be a null int QVariant, which stores no reason label, as for D004's reduction.
    void reduction(const QString &mat, int idFrais, double montant, const QString &motif, const QVariant &idMotif)
    {
        db->exec(QStringLiteral("INSERT INTO reduction_frais (id_frais, mat_eleve, montant, motif, id_motif) "
                                "VALUES (:f, :m, :x, :t, :i)"),
                 {{QStringLiteral("f"), idFrais}, {QStringLiteral("m"), mat}, {QStringLiteral("x"), montant},
                  {QStringLiteral("t"), motif}, {QStringLiteral("i"), idMotif}});
    }

    // Drops any current database before opening a new one for the given year, so each rebuild
    // starts empty; an empty annee uses TestDatabase's default year.
    void ecole(const QString &annee = {})
    {
        db.reset();
        db = std::make_unique<TestDatabase>(annee);
        payfix::ecole(*db);
        // Section 2 and its level and class are added on top of payfix::ecole's school, so the
        // summary has two sections to group by.
        db->exec(QStringLiteral("INSERT INTO section (id, code, libelle, id_langue) VALUES (2, 'TEC', 'Technique', 1)"));
        db->exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) VALUES "
                                "('5E', 'Cinquième', 2, 1), ('1T', 'Première année', 1, 2)"));
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES "
                                "('5EA', '5ème A', '5E', 1), ('1TA', '1ère TA', '1T', 1)"));
        scolarite = payfix::frais(*db, QStringLiteral("Scolarité"), 2, {60000, 40000});
        inscription = payfix::frais(*db, QStringLiteral("Inscription"), 3, {10000});
        payfix::eleve(*db, QStringLiteral("A001"), QStringLiteral("ABENA"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        payfix::eleve(*db, QStringLiteral("B002"), QStringLiteral("BELLA"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        payfix::eleve(*db, QStringLiteral("C003"), QStringLiteral("CHOUPO"), QStringLiteral("Eric"), QStringLiteral("6EB"));
        payfix::eleve(*db, QStringLiteral("D004"), QStringLiteral("DIKA"), QStringLiteral("Anne"), QStringLiteral("6EB"));
        payfix::eleve(*db, QStringLiteral("E005"), QStringLiteral("EKANI"), QStringLiteral("Luc"), QStringLiteral("5EA"));
        payfix::eleve(*db, QStringLiteral("F006"), QStringLiteral("FOUDA"), QStringLiteral("Jean"), QStringLiteral("1TA"));
        payfix::eleve(*db, QStringLiteral("G007"), QStringLiteral("GWET"), QStringLiteral("Alice"), QStringLiteral("6EA"));
        // D004 is marked excluded here; only the ignorerExclus options and the exclus flag of the
        // summary drop it.
        db->exec(QStringLiteral("UPDATE eleve SET exclu = '1' WHERE mat = 'D004'"));

        // A001's Scolarité rows are 50 000 + 40 000, the 100 000 fee less its 10 000 reduction.
        payfix::donner(*db, QStringLiteral("A001"), scolarite, {50000, 40000});
        payfix::donner(*db, QStringLiteral("A001"), inscription);
        payfix::donner(*db, QStringLiteral("C003"), scolarite);
        // C003's Inscription row is 0, matching a reduction that covers the whole 10 000.
        payfix::donner(*db, QStringLiteral("C003"), inscription, {0});
        // D004's rows come to 95 000, the fee less its 5 000 reduction.
        payfix::donner(*db, QStringLiteral("D004"), scolarite, {55000, 40000});
        payfix::donner(*db, QStringLiteral("G007"), inscription);
        // An instalment row taken back: never counted.
        db->exec(QStringLiteral("INSERT INTO tranche_eleve (id_tranche, mat_eleve, montant, etat) "
                                "SELECT id, 'B002', montant, 'A' FROM tranche WHERE id_frais = :f"),
                 {{QStringLiteral("f"), scolarite}});

        // A001's valid receipt pays 50 000 on instalment 1 and 10 000 on instalment 2, 60 000 on
        // Scolarité in all.
        recu(QStringLiteral("00001/24"), QStringLiteral("A001"), QStringLiteral("V"),
             {{trancheEleve("A001", scolarite, 1), 50000}, {trancheEleve("A001", scolarite, 2), 10000}});
        // The 'A' receipt on A001's Inscription: the expected rows show none of it as paid.
        recu(QStringLiteral("00002/24"), QStringLiteral("A001"), QStringLiteral("A"),
             {{trancheEleve("A001", inscription, 1), 10000}});
        recu(QStringLiteral("00003/24"), QStringLiteral("C003"), QStringLiteral("V"),
             {{trancheEleve("C003", scolarite, 1), 25000}});
        recu(QStringLiteral("00004/24"), QStringLiteral("G007"), QStringLiteral("V"),
             {{trancheEleve("G007", inscription, 1), 10000}});

        // Two reason labels; their ids go into id_motif below, and motifsDesReductions shows them
        // instead of the typed reason from 2020/2021 on.
        const int personnel = db->exec(QStringLiteral("INSERT INTO motif_reduction (motif) VALUES ('Personnel')"))
                                  .lastInsertId()
                                  .toInt();
        const int excellence = db->exec(QStringLiteral("INSERT INTO motif_reduction (motif) VALUES ('Excellence')"))
                                   .lastInsertId()
                                   .toInt();
        reduction(QStringLiteral("A001"), scolarite, 10000, QStringLiteral("Enfant du personnel"), personnel);
        reduction(QStringLiteral("C003"), inscription, 10000, QStringLiteral("Bourse"), excellence);
        reduction(QStringLiteral("D004"), scolarite, 5000, QStringLiteral("Orphelin"), QVariant(QMetaType::fromType<int>()));
        // The print paths run under this login and need the statement right, so the forms' print
        // buttons can produce output.
        session().Login = QStringLiteral("caisse");
        session().Droits = QStringList{QStringLiteral("IMPRESSION_BILAN_DES_VERSEMENTS")};
    }

    // Titles embed the current date, so expected titles are built at run time in the same
    // dd/MM/yyyy form.
    static QString today() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

    // Detail rows: the texts of the detail band's elements, joined by "|".
    static QStringList lignes(const TReportDocument &doc, const QString &premier = QStringLiteral("QRDBTextNumero"))
    {
        // Groups the dump's DetailBand lines into rows: a new row starts at each occurrence of the
        // element named premier, and each cell keeps its text, rejoined on tabs in case it
        // contained any. Example: the eight cells of A001's row become "1|A001|…|40 000".
        QStringList out;
        QStringList courante;
        for (const QString &l : doc.dumpLines()) {
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.size() < 4 || f.at(1) != QLatin1String("DetailBand"))
                continue;
            // The first cell only opens a row; a non-empty current row is flushed before starting
            // the next.
            if (f.at(2) == premier && !courante.isEmpty()) {
                out << courante.join(QLatin1Char('|'));
                courante.clear();
            }
            courante << f.mid(3).join(QLatin1Char('\t'));
        }
        // The last row has no following first cell, so it is flushed after the loop; an empty
        // document gives an empty list.
        if (!courante.isEmpty())
            out << courante.join(QLatin1Char('|'));
        return out;
    }
    // The texts of the named elements, in print order, "element=text".
    static QStringList textes(const TReportDocument &doc, const QStringList &elements)
    {
        // Returns "element=text" for each dump line whose element is listed, in print order, so
        // repeated elements such as per-level summaries appear once per print.
        QStringList out;
        for (const QString &l : doc.dumpLines()) {
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.size() >= 4 && elements.contains(f.at(2)))
                out << f.at(2) + QLatin1Char('=') + f.mid(3).join(QLatin1Char('\t'));
        }
        return out;
    }
    // Reads the mat column of each data row, in the order the query returned them.
    static QStringList matricules(const TReportData &rows)
    {
        QStringList out;
        for (const QVariantMap &r : rows.rows())
            out << r.value(QStringLiteral("mat")).toString();
        return out;
    }
    static QString pdf(const TReportDocument &doc, const QString &nom)
    {
        // Writes into the shared test output folder under the given name and returns the path.
        const QString path = testOutputDir(QStringLiteral("payments")) + QLatin1Char('/') + nom + QStringLiteral(".pdf");
        doc.exportPdf(path);
        return path;
    }

private slots:
    // Runs before every test: the output hook and captured lists start empty, and the school is
    // rebuilt only if the previous test set modifiee.
    void init()
    {
        services.reset();
        sorties.clear();
        apercus.clear();
        setReportOutputHook([this](const TReportDocument &doc, bool preview, const QString &) {
            sorties << doc;
            apercus << preview;
        });
        if (modifiee)
            ecole();
        // Cleared after the rebuild; a test that changes data must set it again so the next test
        // starts from the fixture.
        modifiee = false;
    }
    void cleanup() { setReportOutputHook(nullptr); }
    void cleanupTestCase() { db.reset(); }

    // The detailed title names a class, else a level, else neither, then the date, then a CRLF and
    // the fee list; the reductions title follows the same choice.
    void titres_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<QString>("detaille");
        QTest::addColumn<QString>("reductions");
        const QString d = today();
        QTest::newRow("fr class") << "FR" << "6ème A" << ""
                                  << "Bilan détaillé des Versements  classe de  6ème A Au " + d + "\r\nScolarité, Inscription"
                                  << "Bilan des réductions classe 6ème A";
        QTest::newRow("fr level") << "FR" << "" << "Sixième"
                                  << "Bilan détaillé des Versements niveau  Sixième Au " + d + "\r\nScolarité, Inscription"
                                  << "Bilan des réductions niveau Sixième";
        QTest::newRow("fr all") << "FR" << "" << ""
                                << "Bilan détaillé des Versements Au " + d + "\r\nScolarité, Inscription"
                                << "Bilan des réductions";
        QTest::newRow("en class") << "EN" << "Form 1 B" << ""
                                  << "Detailed statement of payments, class Form 1 B At " + d + "\r\nScolarité, Inscription"
                                  << "Discount sommary class Form 1 B";
        QTest::newRow("en level") << "EN" << "" << "Sixième"
                                  << "Detailed statement of payments, level Sixième At " + d + "\r\nScolarité, Inscription"
                                  << "Discount sommary level Sixième";
        QTest::newRow("en all") << "EN" << "" << ""
                                << "Detailed statement of payments At the " + d + "\r\nScolarité, Inscription"
                                << "Discount sommary";
        // A language other than "FR" or "EN", or an empty one, gives empty titles in both
        // builders.
        QTest::newRow("other language") << "DE" << "6ème A" << "" << "" << "";
        QTest::newRow("empty language") << "" << "" << "" << "" << "";
    }
    void titres()
    {
        QFETCH(QString, langue);
        QFETCH(QString, classe);
        QFETCH(QString, niveau);
        QFETCH(QString, detaille);
        QFETCH(QString, reductions);
        QCOMPARE(titreBilanDetaille(langue, classe, niveau, QStringLiteral("Scolarité, Inscription")), detaille);
        QCOMPARE(titreBilanReductions(langue, classe, niveau), reductions);
    }

    // nombre is the count of fees the list offers and coches the ticked ones; a full list or an
    // empty list gives the all-payments line, ticking nothing from a non-empty list gives the
    // no-fee line, otherwise the ticked names.
    void titreResume_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QStringList>("coches");
        QTest::addColumn<int>("nombre");
        QTest::addColumn<QString>("attendu");
        const QString fr = "Bilan résumé des versements Au " + today() + "\r\n";
        const QString en = "Summary statement of payments At the " + today() + "\r\n";
        QTest::newRow("every fee ticked") << "FR" << QStringList{"Scolarité", "Inscription"} << 2 << fr + "Tous les versements";
        QTest::newRow("every fee, english") << "EN" << QStringList{"Scolarité", "Inscription"} << 2 << en + "All payments";
        QTest::newRow("no fee in the list") << "FR" << QStringList{} << 0 << fr + "Tous les versements";
        QTest::newRow("some fees") << "FR" << QStringList{"Scolarité"} << 2 << fr + "Scolarité";
        QTest::newRow("none ticked") << "FR" << QStringList{} << 2 << fr + "Aucun frais";
        QTest::newRow("none ticked, english") << "EN" << QStringList{} << 2 << en + "No fee";
        // An unknown language gives an empty title, date line included.
        QTest::newRow("other language") << "XX" << QStringList{"Scolarité"} << 2 << "";
    }
    void titreResume()
    {
        QFETCH(QString, langue);
        QFETCH(QStringList, coches);
        QFETCH(int, nombre);
        QFETCH(QString, attendu);
        QCOMPARE(titreBilanResumeSelon(langue, coches, nombre), attendu);
    }

    // options letters: i insolvent only, r in good standing only, d must pay something, p reduced
    // only, x leave excluded students out.
    void filtresDetailles_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("attendus");
        const QStringList tous{"A001", "B002", "C003", "D004", "E005", "F006", "G007"};
        QTest::newRow("whole school") << "" << "" << "" << tous;
        QTest::newRow("class") << "6EA" << "" << "" << QStringList{"A001", "B002", "G007"};
        QTest::newRow("level") << "" << "6E" << "" << QStringList{"A001", "B002", "C003", "D004", "G007"};
        // A class and a level together: only the class applies, so 6EB gives C003 and D004 even
        // though 6E holds five students.
        QTest::newRow("class wins over level") << "6EB" << "6E" << "" << QStringList{"C003", "D004"};
        // Students with something still to pay: A001 owes 40 000, C003 75 000 and D004 95 000.
        QTest::newRow("insolvent") << "" << "" << "i" << QStringList{"A001", "C003", "D004"};
        // Nothing left to pay, including B002, whose only rows are taken back, and students with
        // no fee rows at all.
        QTest::newRow("in good standing, no row counts")
            << "" << "" << "r" << QStringList{"B002", "E005", "F006", "G007"};
        // With both i and r set, the insolvent filter is the one applied.
        QTest::newRow("insolvent wins") << "" << "" << "ir" << QStringList{"A001", "C003", "D004"};
        // Students with a non-zero amount due: G007 is kept though fully paid; B002, E005 and F006
        // owe nothing.
        QTest::newRow("must pay something") << "" << "" << "d" << QStringList{"A001", "C003", "D004", "G007"};
        QTest::newRow("reduced") << "" << "" << "p" << QStringList{"A001", "C003", "D004"};
        QTest::newRow("excluded left out") << "6EB" << "" << "x" << QStringList{"C003"};
        // Every reduced student still owes money, so reduced and in good standing together match
        // no one.
        QTest::newRow("reduced and in good standing") << "" << "" << "pr" << QStringList{};
        QTest::newRow("unknown class") << "ZZZ" << "" << "" << QStringList{};
    }
    void filtresDetailles()
    {
        QFETCH(QString, classe);
        QFETCH(QString, niveau);
        QFETCH(QString, options);
        QFETCH(QStringList, attendus);
        TBilanDetailleOptions o;
        o.codeClasse = classe;
        o.codeNiveau = niveau;
        o.idsFrais = {scolarite, inscription};
        o.insolvablesSeulement = options.contains(QLatin1Char('i'));
        o.enRegleSeulement = options.contains(QLatin1Char('r'));
        o.doiventVerserSeulement = options.contains(QLatin1Char('d'));
        o.reduitsSeulement = options.contains(QLatin1Char('p'));
        o.ignorerExclus = options.contains(QLatin1Char('x'));
        TReportData rows;
        // Filtering must not throw even when nothing matches, as with the unknown class.
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesBilanDetaille(o));
        QCOMPARE(matricules(rows), attendus);
    }

    void montantsDetailles_data()
    {
        QTest::addColumn<QString>("frais");
        QTest::addColumn<QStringList>("attendues");
        QTest::addColumn<QStringList>("totaux");
        // N°|mat|names|class|due|reduction|paid|rest
        QTest::newRow("both fees")
            << "SI"
            << QStringList{"1|A001|ABENA Paul|6EA|110 000|10 000|60 000|40 000",
                           "2|B002|BELLA Marie|6EA|0|0|0|0",
                           "3|C003|CHOUPO Eric|6EB|110 000|10 000|25 000|75 000",
                           "4|D004|DIKA Anne|6EB|100 000|5 000|0|95 000",
                           "5|E005|EKANI Luc|5EA|0|0|0|0",
                           "6|F006|FOUDA Jean|1TA|0|0|0|0",
                           "7|G007|GWET Alice|6EA|10 000|0|10 000|0"}
            << QStringList{"330 000,00", "25 000,00", "95 000,00", "210 000,00"};
        // The whole fee remitted: due 10 000, reduction 10 000, rest 0; the
        // cancelled receipt of A001 counts for nothing.
        QTest::newRow("fee covered by a reduction")
            << "I"
            << QStringList{"1|A001|ABENA Paul|6EA|10 000|0|0|10 000",
                           "2|B002|BELLA Marie|6EA|0|0|0|0",
                           "3|C003|CHOUPO Eric|6EB|10 000|10 000|0|0",
                           "4|D004|DIKA Anne|6EB|0|0|0|0",
                           "5|E005|EKANI Luc|5EA|0|0|0|0",
                           "6|F006|FOUDA Jean|1TA|0|0|0|0",
                           "7|G007|GWET Alice|6EA|10 000|0|10 000|0"}
            << QStringList{"30 000,00", "10 000,00", "10 000,00", "10 000,00"};
    }
    void montantsDetailles()
    {
        QFETCH(QString, frais);
        QFETCH(QStringList, attendues);
        QFETCH(QStringList, totaux);
        TBilanDetailleOptions o;
        // Letters pick the fees in this order, Scolarité before Inscription.
        if (frais.contains(QLatin1Char('S')))
            o.idsFrais << scolarite;
        if (frais.contains(QLatin1Char('I')))
            o.idsFrais << inscription;
        TReportDocument doc;
        // Detail cells print whole amounts ("110 000") while totals carry two decimals ("330
        // 000,00").
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentBilanDetaille(donneesBilanDetaille(o), QStringLiteral("Titre")));
        QCOMPARE(lignes(doc), attendues);
        QCOMPARE(textes(doc, {"QRExprTotalTOTAL", "QRExprTotalREDUCTION", "QRExprTotalTOTAL_VERSE", "QRExprTotalRESTE"}),
                 (QStringList{"QRExprTotalTOTAL=" + totaux.at(0), "QRExprTotalREDUCTION=" + totaux.at(1),
                              "QRExprTotalTOTAL_VERSE=" + totaux.at(2), "QRExprTotalRESTE=" + totaux.at(3)}));
        QCOMPARE(textes(doc, {"QRLabelNumero", "QRLabelmat", "QRLabelNoms", "QRLabelcode_classe", "QRLabelTOTAL",
                              "QRLabelREDUCTION", "QRLabelTOTAL_VERSE", "QRLabelRESTE"}),
                 (QStringList{"QRLabelNumero=N°", "QRLabelmat=Matricule", "QRLabelNoms=Noms et Prénoms",
                              "QRLabelcode_classe=Classe", "QRLabelTOTAL=A verser", "QRLabelREDUCTION=Réduction",
                              "QRLabelTOTAL_VERSE=Versé", "QRLabelRESTE=Reste"}));
    }

    // Hidden financial information: every row and the due, reduction and rest
    // columns stay; paid amounts and the four totals are blank.
    void informationsFinancieresMasquees()
    {
        // Class 6EA keeps the fixture's three students, so the hidden paid cells show on every
        // row.
        TBilanDetailleOptions o;
        o.codeClasse = QStringLiteral("6EA");
        o.idsFrais = {scolarite, inscription};
        TReportDocument doc;
        // The third argument asks for hidden financial information; row cells keep their count,
        // with the paid cell empty.
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentBilanDetaille(donneesBilanDetaille(o), QStringLiteral("Titre"), true));
        QCOMPARE(lignes(doc), (QStringList{"1|A001|ABENA Paul|6EA|110 000|10 000||40 000",
                                           "2|B002|BELLA Marie|6EA|0|0||0",
                                           "3|G007|GWET Alice|6EA|10 000|0||0"}));
        QCOMPARE(textes(doc, {"QRLabelTotalTOTAL", "QRExprTotalTOTAL", "QRExprTotalREDUCTION", "QRExprTotalTOTAL_VERSE",
                              "QRExprTotalRESTE"}),
                 (QStringList{"QRLabelTotalTOTAL=Total A verser :", "QRExprTotalTOTAL=", "QRExprTotalREDUCTION=",
                              "QRExprTotalTOTAL_VERSE=", "QRExprTotalRESTE="}));
        // A001's paid amount must not leak anywhere in the dump, totals or headings included.
        QVERIFY(!doc.dump().contains(QStringLiteral("60 000")));
    }

    // The group statement: only the listed students, whatever their standing.
    void bilanDUnGroupe()
    {
        TReportDocument doc;
        // Matricules are trimmed and blank entries ignored; rows come in matricule order, so C003
        // prints before G007 though listed second.
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentBilanDetailleEleves({"G007", " C003 ", ""}, {scolarite, inscription},
                                                                      QStringLiteral("Bilan des versements du groupe X")));
        QCOMPARE(lignes(doc), (QStringList{"1|C003|CHOUPO Eric|6EB|110 000|10 000|25 000|75 000",
                                           "2|G007|GWET Alice|6EA|10 000|0|10 000|0"}));
        QCOMPARE(textes(doc, {"QRLabelTitre"}), QStringList{"QRLabelTitre=Bilan des versements du groupe X"});

        // The last argument sends the statement to preview, so the hook records one document with
        // a true preview flag.
        QVERIFY_THROWS_NO_EXCEPTION(imprimerBilanDetailleEleves({"A001"}, {inscription}, QStringLiteral("T"), true));
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(apercus, QList<bool>{true});
        QCOMPARE(lignes(sorties.first()), QStringList{"1|A001|ABENA Paul|6EA|10 000|0|0|10 000"});

        // An empty group never turns into the whole school.
        for (const QStringList &mats : {QStringList{}, QStringList{"  "}, QStringList{"INCONNU"}}) {
            QString message;
            try {
                documentBilanDetailleEleves(mats, {scolarite}, QStringLiteral("T"));
            } catch (const TAppException &e) {
                message = e.message();
            }
            QVERIFY2(!message.isEmpty(), qPrintable(mats.join(',')));
        }
        QString message;
        try {
            // Default options select no fee, which is refused with a message before anything is
            // read.
            donneesBilanDetaille(TBilanDetailleOptions{});
        } catch (const TAppException &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Aucun frais sélectionné."));
    }

    // The rate is (reduction + paid) / due: (10 000 + 60 000) / 100 000 = 70,00 %, and (15 000 +
    // 85 000) / 300 000 = 33,33 %.
    void tauxDeRecouvrement_data()
    {
        QTest::addColumn<double>("du");
        QTest::addColumn<double>("reduit");
        QTest::addColumn<double>("verse");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("owing nothing") << 0.0 << 0.0 << 0.0 << "-";
        // A due of 0.001 counts as nothing owed and prints "-", as zero does.
        QTest::newRow("rounding noise is nothing") << 0.001 << 0.0 << 0.0 << "-";
        QTest::newRow("paid and reduced") << 100000.0 << 10000.0 << 60000.0 << "70,00 %";
        QTest::newRow("a third") << 300000.0 << 15000.0 << 85000.0 << "33,33 %";
        // A reduction covering the whole amount is 100 % recovered with nothing paid.
        QTest::newRow("everything") << 10000.0 << 10000.0 << 0.0 << "100,00 %";
    }
    void tauxDeRecouvrement()
    {
        QFETCH(double, du);
        QFETCH(double, reduit);
        QFETCH(double, verse);
        QFETCH(QString, attendu);
        QCOMPARE(tauxRecouvrement(du, reduit, verse), attendu);
    }

    void bilanResume_data()
    {
        QTest::addColumn<QString>("frais");
        QTest::addColumn<bool>("exclus");
        QTest::addColumn<QStringList>("attendues");
        QTest::addColumn<QStringList>("syntheses");
        // class|due|reduction|paid|rest|rate|headcount
        QTest::newRow("scolarité")
            << "S" << false
            << QStringList{"6EA|100 000,00|10 000,00|60 000,00|30 000,00|70,00 %|3",
                           "6EB|200 000,00|5 000,00|25 000,00|170 000,00|15,00 %|2",
                           "5EA|0,00|0,00|0,00|0,00|-|1", "1TA|0,00|0,00|0,00|0,00|-|1"}
            << QStringList{"QRExprSection=ESG -- Général",
                           "QRExprNiveau=Synthèse Niveau Sixième", "QRExprNiveauTaux=33,33 %", "QRExprNiveaueffectif=5",
                           "QRExprNiveau=Synthèse Niveau Cinquième", "QRExprNiveauTaux=-", "QRExprNiveaueffectif=1",
                           "QRExprSectionTotal=Synthèse Section Général", "QRExprSectionTaux=33,33 %",
                           "QRExprSectioneffectif=6",
                           "QRExprSection=TEC -- Technique",
                           "QRExprNiveau=Synthèse Niveau Première année", "QRExprNiveauTaux=-", "QRExprNiveaueffectif=1",
                           "QRExprSectionTotal=Synthèse Section Technique", "QRExprSectionTaux=-",
                           "QRExprSectioneffectif=1",
                           "QRExprTotalTOTAL=300 000,00", "QRExprTotalREDUCTION=15 000,00",
                           "QRExprTotalTOTAL_VERSE=85 000,00", "QRExprTotalRESTE=200 000,00", "QRExprTotalTaux=33,33 %"};
        // Leaving D004 out removes 100 000 due and its 5 000 reduction: 6EB gives 25 000 / 100 000
        // = 25 %, Sixième (10 000 + 85 000) / 200 000 = 47,50 % over four students.
        QTest::newRow("excluded students left out")
            << "S" << true
            << QStringList{"6EA|100 000,00|10 000,00|60 000,00|30 000,00|70,00 %|3",
                           "6EB|100 000,00|0,00|25 000,00|75 000,00|25,00 %|1",
                           "5EA|0,00|0,00|0,00|0,00|-|1", "1TA|0,00|0,00|0,00|0,00|-|1"}
            << QStringList{"QRExprSection=ESG -- Général",
                           "QRExprNiveau=Synthèse Niveau Sixième", "QRExprNiveauTaux=47,50 %", "QRExprNiveaueffectif=4",
                           "QRExprNiveau=Synthèse Niveau Cinquième", "QRExprNiveauTaux=-", "QRExprNiveaueffectif=1",
                           "QRExprSectionTotal=Synthèse Section Général", "QRExprSectionTaux=47,50 %",
                           "QRExprSectioneffectif=5",
                           "QRExprSection=TEC -- Technique",
                           "QRExprNiveau=Synthèse Niveau Première année", "QRExprNiveauTaux=-", "QRExprNiveaueffectif=1",
                           "QRExprSectionTotal=Synthèse Section Technique", "QRExprSectionTaux=-",
                           "QRExprSectioneffectif=1",
                           "QRExprTotalTOTAL=200 000,00", "QRExprTotalREDUCTION=10 000,00",
                           "QRExprTotalTOTAL_VERSE=85 000,00", "QRExprTotalRESTE=105 000,00", "QRExprTotalTaux=47,50 %"};
        // No fee ticked: every class, all amounts zero.
        QTest::newRow("no fee")
            << "" << false
            << QStringList{"6EA|0,00|0,00|0,00|0,00|-|3", "6EB|0,00|0,00|0,00|0,00|-|2",
                           "5EA|0,00|0,00|0,00|0,00|-|1", "1TA|0,00|0,00|0,00|0,00|-|1"}
            << QStringList{"QRExprSection=ESG -- Général",
                           "QRExprNiveau=Synthèse Niveau Sixième", "QRExprNiveauTaux=-", "QRExprNiveaueffectif=5",
                           "QRExprNiveau=Synthèse Niveau Cinquième", "QRExprNiveauTaux=-", "QRExprNiveaueffectif=1",
                           "QRExprSectionTotal=Synthèse Section Général", "QRExprSectionTaux=-",
                           "QRExprSectioneffectif=6",
                           "QRExprSection=TEC -- Technique",
                           "QRExprNiveau=Synthèse Niveau Première année", "QRExprNiveauTaux=-", "QRExprNiveaueffectif=1",
                           "QRExprSectionTotal=Synthèse Section Technique", "QRExprSectionTaux=-",
                           "QRExprSectioneffectif=1",
                           "QRExprTotalTOTAL=0,00", "QRExprTotalREDUCTION=0,00",
                           "QRExprTotalTOTAL_VERSE=0,00", "QRExprTotalRESTE=0,00", "QRExprTotalTaux=-"};
    }
    void bilanResume()
    {
        QFETCH(QString, frais);
        QFETCH(bool, exclus);
        QFETCH(QStringList, attendues);
        QFETCH(QStringList, syntheses);
        QList<int> ids;
        // Only Scolarité can be chosen here; an empty string gives an empty fee list.
        if (frais.contains(QLatin1Char('S')))
            ids << scolarite;
        TReportDocument doc;
        // Sections 1 and 2 are both requested; the last argument drops excluded students when
        // true.
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentBilanResume(donneesBilanResume({1, 2}, ids, exclus), QStringLiteral("T")));
        // Summary rows start at the class code cell, not the row number.
        QCOMPARE(lignes(doc, QStringLiteral("QRDBTextcode_classe")), attendues);
        QCOMPARE(textes(doc, {"QRExprSection", "QRExprNiveau", "QRExprNiveauTaux", "QRExprNiveaueffectif",
                              "QRExprSectionTotal", "QRExprSectionTaux", "QRExprSectioneffectif", "QRExprTotalTOTAL",
                              "QRExprTotalREDUCTION", "QRExprTotalTOTAL_VERSE", "QRExprTotalRESTE", "QRExprTotalTaux"}),
                 syntheses);
    }

    void bilanResumeSansSection()
    {
        QString message;
        try {
            // An empty section list is refused with a message, even with a fee chosen.
            donneesBilanResume({}, {scolarite}, false);
        } catch (const TAppException &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Aucune section selectionnee."));
        TReportData rows;
        // Section 2 alone holds only class 1TA, which still gives a row though no fee of it is
        // chosen.
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesBilanResume({2}, {scolarite}, false));
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.row(0).value(QStringLiteral("code_classe")).toString(), QStringLiteral("1TA"));
    }

    // The year decides the reason shown: before 2020/2021 the typed reason, from then on the label
    // found through id_motif; D004 has no id_motif, so its typed reason shows in every year.
    void motifsDesReductions_data()
    {
        QTest::addColumn<QString>("annee");
        QTest::addColumn<QStringList>("motifs");
        QTest::newRow("typed reasons before 2020/2021")
            << "2019/2020" << QStringList{"Enfant du personnel", "Bourse", "Orphelin"};
        QTest::newRow("reason labels from 2020/2021") << "2020/2021" << QStringList{"Personnel", "Excellence", "Orphelin"};
        QTest::newRow("later year") << "" << QStringList{"Personnel", "Excellence", "Orphelin"};
    }
    void motifsDesReductions()
    {
        QFETCH(QString, annee);
        QFETCH(QStringList, motifs);
        if (!annee.isEmpty()) {
            // Rebuilds the school in the given year; modifiee makes the next init rebuild it in
            // the default year.
            ecole(annee);
            modifiee = true;
        }
        TReportData rows;
        // Default options: every class, excluded students kept.
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesBilanReductions({}));
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentBilanReductions(rows, titreBilanReductions("FR", {}, {})));
        // N°|mat|names|class|fee|reduction|reason
        QCOMPARE(lignes(doc), (QStringList{"1|A001|ABENA Paul|6EA|Scolarité|10 000,00|" + motifs.at(0),
                                           "2|C003|CHOUPO Eric|6EB|Inscription|10 000,00|" + motifs.at(1),
                                           "3|D004|DIKA Anne|6EB|Scolarité|5 000,00|" + motifs.at(2)}));
        // The total is 10 000 + 10 000 + 5 000 = 25 000,00.
        QCOMPARE(textes(doc, {"QRLabelTitre", "QRLabelTotalReduction", "QRExprTotalReduction"}),
                 (QStringList{"QRLabelTitre=Bilan des réductions", "QRLabelTotalReduction=Total Réduction :",
                              "QRExprTotalReduction=25 000,00"}));
    }

    void reductionsParCritere_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<bool>("exclus");
        QTest::addColumn<QStringList>("attendus");
        QTest::newRow("class") << "6EB" << "" << false << QStringList{"C003", "D004"};
        // D004 is excluded, so leaving excluded students out keeps only C003 in 6EB.
        QTest::newRow("class, excluded left out") << "6EB" << "" << true << QStringList{"C003"};
        QTest::newRow("level") << "" << "6E" << false << QStringList{"A001", "C003", "D004"};
        // No student of 5E has a reduction, so the data is empty but no error is raised.
        QTest::newRow("level without reduction") << "" << "5E" << false << QStringList{};
    }
    void reductionsParCritere()
    {
        QFETCH(QString, classe);
        QFETCH(QString, niveau);
        QFETCH(bool, exclus);
        QFETCH(QStringList, attendus);
        TBilanReductionsOptions o;
        o.codeClasse = classe;
        o.codeNiveau = niveau;
        o.ignorerExclus = exclus;
        TReportData rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesBilanReductions(o));
        QCOMPARE(matricules(rows), attendus);
    }

    void exportVersUnClasseur()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folder prompt is answered with the temporary folder, so the workbook is written
        // there.
        services.prompts.answers = {dir.path()};
        TBilanDetailleOptions o;
        o.codeClasse = QStringLiteral("6EA");
        o.idsFrais = {scolarite, inscription};
        QString chemin;
        QVERIFY_THROWS_NO_EXCEPTION(chemin = exporterBilanDetaille(donneesBilanDetaille(o)));
        // The file name has the fixed prefix, 17 digits, an underscore, three digits and the xlsx
        // extension; the failure message shows the full path.
        QVERIFY2(QRegularExpression(QStringLiteral("^BIL_VERS_\\d{17}_\\d{3}\\.xlsx$"))
                     .match(QFileInfo(chemin).fileName())
                     .hasMatch(),
                 qPrintable(chemin));
        std::unique_ptr<TWorkbookReader> book;
        QVERIFY_THROWS_NO_EXCEPTION(book = TWorkbookReader::open(chemin));
        auto ligne = [&](int r) {
            QStringList out;
            for (int c = 1; c <= book->columnCount(); ++c)
                out << book->cellText(r, c);
            return out;
        };
        // No title: field names in row 4, then one row per student.
        QCOMPARE(book->cellText(1, 1), QString());
        QCOMPARE(ligne(4), (QStringList{"mat", "nom", "pnom", "code_classe", "nom_classe", "TOTAL", "TOTAL_A_VERSE",
                                        "TOTAL_VERSE", "REDUCTION", "RESTE"}));
        // Raw numbers without grouping: TOTAL 110000 is the fee amount and TOTAL_A_VERSE 100000 is
        // it less the 10000 reduction.
        QCOMPARE(ligne(5), (QStringList{"A001", "ABENA", "Paul", "6EA", "6ème A", "110000", "100000", "60000", "10000",
                                        "40000"}));
        QCOMPARE(ligne(6), (QStringList{"B002", "BELLA", "Marie", "6EA", "6ème A", "0", "0", "0", "0", "0"}));
        QCOMPARE(ligne(7).first(), QStringLiteral("G007"));
        // Three students of 6EA after the field-name row give seven rows.
        QCOMPARE(book->rowCount(), 7);

        // Hidden financial information leaves the paid column out.
        services.prompts.answers = {dir.path()};
        QVERIFY_THROWS_NO_EXCEPTION(chemin = exporterBilanDetaille(donneesBilanDetaille(o), true));
        QVERIFY_THROWS_NO_EXCEPTION(book = TWorkbookReader::open(chemin));
        QVERIFY(!ligne(4).contains(QStringLiteral("TOTAL_VERSE")));
        // Hiding the financial information drops TOTAL_VERSE, leaving nine of the ten columns.
        QCOMPARE(ligne(5).size(), 9);
    }

    // Driven as a user: criteria, refusals, fee list, print and export.
    void ecranBilanDetaille()
    {
        TFormBilanVersement form;
        auto *frais = form.findChild<QListWidget *>(QStringLiteral("CheckListBoxFrais"));
        auto *imprimer = form.findChild<QPushButton *>(QStringLiteral("BitBtnImprimer"));
        QVERIFY(frais && imprimer);
        // The window title ends with the criteria suffix after whatever text precedes it.
        QCOMPARE(form.windowTitle().endsWith(QStringLiteral(" - Critère d'impression")), true);
        // "Tout": every attached fee, by priority then label, all ticked.
        QCOMPARE(frais->count(), 2);
        QCOMPARE(frais->item(0)->text(), QStringLiteral("Inscription -- 10 000"));
        QCOMPARE(frais->item(0)->checkState(), Qt::Checked);

        // A class of a level without fee: nothing to tick, refused.
        form.findChild<QRadioButton *>(QStringLiteral("RadioButtonParClasse"))->click();
        auto *classes = form.findChild<QComboBox *>(QStringLiteral("ComboBoxClasse"));
        QVERIFY(classes->isVisibleTo(&form));
        const int cinquieme = classes->findText(QStringLiteral("5ème A"), Qt::MatchContains);
        QVERIFY(cinquieme >= 0);
        // 5ème A belongs to a level with no fee, so the list empties and printing must be refused
        // with the no-fee message.
        classes->setCurrentIndex(cinquieme);
        QCOMPARE(frais->count(), 0);
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{"Aucun frais sélectionné."});
        QVERIFY(sorties.isEmpty());

        // Class 6EA, insolvent and in good standing exclude each other.
        services.reset();
        classes->setCurrentIndex(classes->findText(QStringLiteral("6ème A"), Qt::MatchContains));
        QCOMPARE(frais->count(), 2);
        auto *insolvables = form.findChild<QCheckBox *>(QStringLiteral("CheckBoxInsolvables"));
        auto *enRegle = form.findChild<QCheckBox *>(QStringLiteral("CheckBoxEnRegle"));
        // Ticking good standing after insolvent unticks insolvent, so only 6EA's students with
        // nothing left to pay print: B002 and G007.
        insolvables->click();
        enRegle->click();
        QVERIFY(!insolvables->isChecked());
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(apercus, QList<bool>{true});
        QCOMPARE(lignes(sorties.first()), (QStringList{"1|B002|BELLA Marie|6EA|0|0|0|0",
                                                       "2|G007|GWET Alice|6EA|10 000|0|10 000|0"}));
        // The printed title joins the fees in list order, Inscription first, unlike the
        // data-driven title tests.
        QCOMPARE(textes(sorties.first(), {"QRLabelTitre"}),
                 QStringList{"QRLabelTitre=Bilan détaillé des Versements  classe de  6ème A Au " + today()
                             + "\\nInscription, Scolarité"});

        // Typed title, financial information hidden.
        form.findChild<QCheckBox *>(QStringLiteral("CheckBoxSaisirTitre"))->click();
        auto *titre = form.findChild<QLineEdit *>(QStringLiteral("EditTitre"));
        QVERIFY(titre->isEnabled());
        QTest::keyClicks(titre, QStringLiteral("Mon bilan"));
        form.findChild<QCheckBox *>(QStringLiteral("CheckBoxMasquer"))->click();
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 2);
        QCOMPARE(textes(sorties.last(), {"QRLabelTitre"}), QStringList{"QRLabelTitre=Mon bilan"});
        // Financial information is hidden from this print on, so G007's paid cell is empty.
        QCOMPARE(lignes(sorties.last()).last(), QStringLiteral("2|G007|GWET Alice|6EA|10 000|0||0"));

        // No student left: failure sound and the message, nothing printed.
        enRegle->click();
        form.findChild<QCheckBox *>(QStringLiteral("CheckBoxReduits"))->click();
        frais->item(1)->setCheckState(Qt::Unchecked); // Scolarité
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 2);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{"Aucun élève enregistré dans cette classe ou respectant les critères spécifiés"});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});

        // Level criterion, exported to a workbook instead of printed.
        services.reset();
        // Unticks reduced again; switching to the level criterion hides the class list and shows
        // the level list.
        form.findChild<QCheckBox *>(QStringLiteral("CheckBoxReduits"))->click();
        form.findChild<QRadioButton *>(QStringLiteral("RadioButtonParNiveau"))->click();
        auto *niveaux = form.findChild<QComboBox *>(QStringLiteral("ComboBoxNiveau"));
        QVERIFY(niveaux->isVisibleTo(&form) && !classes->isVisibleTo(&form));
        // Cinquième has no fee; choosing Sixième brings both fees back.
        niveaux->setCurrentIndex(niveaux->findText(QStringLiteral("Cinquième"), Qt::MatchContains));
        QCOMPARE(frais->count(), 0);
        niveaux->setCurrentIndex(niveaux->findText(QStringLiteral("Sixième"), Qt::MatchContains));
        QCOMPARE(frais->count(), 2);
        // Exporting replaces printing: sorties stays at two and one file appears in the answered
        // folder.
        form.findChild<QCheckBox *>(QStringLiteral("CheckBoxExporter"))->click();
        QTemporaryDir dir;
        services.prompts.answers = {dir.path()};
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void ecranBilanResume()
    {
        TFormBilanVersementResume form;
        auto *sections = form.findChild<QListWidget *>(QStringLiteral("CheckListBoxSections"));
        auto *frais = form.findChild<QListWidget *>(QStringLiteral("CheckListBoxFrais"));
        auto *imprimer = form.findChild<QPushButton *>(QStringLiteral("BitBtnImprimer"));
        QVERIFY(sections && frais && imprimer);
        // Sections are listed by label, Général first; both start ticked, so both fees are
        // offered.
        QCOMPARE(sections->count(), 2);
        QCOMPARE(sections->item(0)->text(), QStringLiteral("Général"));
        QCOMPARE(frais->count(), 2);

        // All sections and all fees ticked give the all-payments title, sent to preview.
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(apercus, QList<bool>{true});
        QCOMPARE(textes(sorties.first(), {"QRLabelTitre"}),
                 QStringList{"QRLabelTitre=Bilan résumé des versements Au " + today() + "\\nTous les versements"});

        // Technique alone has no fee; the statement still prints its class.
        sections->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(frais->count(), 0);
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 2);
        QCOMPARE(lignes(sorties.last(), QStringLiteral("QRDBTextcode_classe")),
                 QStringList{"1TA|0,00|0,00|0,00|0,00|-|1"});

        // This click leaves no section ticked, so printing is refused with the no-section message
        // and nothing new is output.
        form.findChild<QCheckBox *>(QStringLiteral("CheckBoxToutSelectionnerSections"))->click();
        QCOMPARE(frais->count(), 0);
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 2);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{"Aucune section selectionnee."});
    }

    void ecranBilanReductions()
    {
        TFormBilanReduction form;
        auto *imprimer = form.findChild<QPushButton *>(QStringLiteral("BitBtnImprimer"));
        auto *critere = form.findChild<QGroupBox *>(QStringLiteral("GroupBoxCritere"));
        QVERIFY(imprimer && critere);

        // The summary mode disables the criteria box; printing only shows an information message
        // and outputs nothing.
        form.findChild<QRadioButton *>(QStringLiteral("RadioButtonParNiveau"))->click();
        form.findChild<QRadioButton *>(QStringLiteral("RadioButtonResume"))->click();
        QVERIFY(!critere->isEnabled());
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Information),
                 QStringList{"Cette fonctionalité n'est pas encore implémentée"});
        QVERIFY(sorties.isEmpty());

        // Back in detailed mode the criteria box is enabled again and the "Tout" criterion is
        // checked.
        form.findChild<QRadioButton *>(QStringLiteral("RadioButtonDetaille"))->click();
        QVERIFY(critere->isEnabled());
        QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("RadioButtonTout"))->isChecked());

        form.findChild<QRadioButton *>(QStringLiteral("RadioButtonParClasse"))->click();
        auto *classes = form.findChild<QComboBox *>(QStringLiteral("ComboBoxClasse"));
        classes->setCurrentIndex(classes->findText(QStringLiteral("Form 1 B"), Qt::MatchContains));
        // Clicking the preview box turns preview off, so the next output is recorded with a false
        // flag.
        form.findChild<QCheckBox *>(QStringLiteral("CheckBoxApercu"))->click();
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(apercus, QList<bool>{false});
        QCOMPARE(textes(sorties.first(), {"QRLabelTitre"}), QStringList{"QRLabelTitre=Bilan des réductions classe Form 1 B"});
        // 6EB holds the reductions of C003 and D004.
        QCOMPARE(lignes(sorties.first()).size(), 2);

        // No reduction in 5ème A: an error message and the failure sound, and sorties stays at
        // one.
        classes->setCurrentIndex(classes->findText(QStringLiteral("5ème A"), Qt::MatchContains));
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{"Aucune réduction respectant les critères spécifiés"});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
    }

    // A class or level criterion without a chosen class or level is refused
    // before anything is read or printed.
    void choixManquants_data()
    {
        QTest::addColumn<bool>("reductions");
        QTest::addColumn<QString>("critere");
        QTest::addColumn<QString>("message");
        QTest::newRow("payments, class") << false << "RadioButtonParClasse" << "Aucune classe sélectionnée.";
        QTest::newRow("payments, level") << false << "RadioButtonParNiveau" << "Aucun niveau sélectionné.";
        QTest::newRow("reductions, class") << true << "RadioButtonParClasse" << "Aucune classe sélectionnée.";
        QTest::newRow("reductions, level") << true << "RadioButtonParNiveau" << "Aucun niveau sélectionné.";
    }
    void choixManquants()
    {
        QFETCH(bool, reductions);
        QFETCH(QString, critere);
        QFETCH(QString, message);
        // Both forms are handled through the QDialog base, so one body serves the two rows.
        std::unique_ptr<QDialog> form;
        if (reductions)
            form = std::make_unique<TFormBilanReduction>();
        else
            form = std::make_unique<TFormBilanVersement>();
        form->findChild<QRadioButton *>(critere)->click();
        auto *choix = form->findChild<QComboBox *>(critere.endsWith(QLatin1String("Classe")) ? QStringLiteral("ComboBoxClasse")
                                                                                             : QStringLiteral("ComboBoxNiveau"));
        // The combo must have entries, so clearing it below tests a missing choice and not an
        // empty list.
        QVERIFY(choix && choix->count() > 0);
        // Index -1 leaves no item chosen, which the form must refuse before reading or printing.
        choix->setCurrentIndex(-1);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("BitBtnImprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{message});
        QVERIFY(sorties.isEmpty());
    }

    // The English title follows the school's language; the PDFs are kept for review.
    void documentsPdf()
    {
        // Set first because the language parameter below changes the school; the next init
        // rebuilds it.
        modifiee = true;
        payfix::parametre(*db, QStringLiteral("VELTOR_SCHOOL_DEFAULT_LANGUAGE"), QStringLiteral("EN"));
        // langueEtablissement reads the parameter just written, so the detailed title comes out in
        // English.
        QCOMPARE(langueEtablissement(), QStringLiteral("EN"));
        TBilanDetailleOptions o;
        o.idsFrais = {scolarite, inscription};
        const QString titre = titreBilanDetaille(langueEtablissement(), {}, {}, QStringLiteral("Scolarité, Inscription"));
        QVERIFY(titre.startsWith(QStringLiteral("Detailed statement of payments At the ")));
        // The three PDFs are written into the shared test output folder; only the absence of
        // exceptions is checked.
        QVERIFY_THROWS_NO_EXCEPTION(pdf(documentBilanDetaille(donneesBilanDetaille(o), titre), QStringLiteral("bilan_detaille")));
        QVERIFY_THROWS_NO_EXCEPTION(pdf(documentBilanResume(donneesBilanResume({1, 2}, {scolarite}, false),
                                                            titreBilanResume(QStringLiteral("FR"), QStringLiteral("Scolarité"))),
                                        QStringLiteral("bilan_resume")));
        QVERIFY_THROWS_NO_EXCEPTION(pdf(documentBilanReductions(donneesBilanReductions({}), titreBilanReductions("FR", {}, {})),
                                        QStringLiteral("bilan_reductions")));
    }
};

TUITIONIX_TEST_MAIN(TestBilans)
} // namespace tst_bilans

#include "tst_bilans.moc"
