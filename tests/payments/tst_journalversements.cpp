/*
 * Checks the payment journals end to end against one seeded school database. It covers the title
 * and label builders, the row queries (by fee, by bank, by category, the summary and the
 * per-student list), the printed documents, the workbook exports and the selection screens driven
 * by simulated clicks. ecole() builds the data once for the whole run and every test reads it, so
 * the few tests that change a row or a setting put it back before they end. init() installs a
 * report output hook that appends each document and title to sorties and titresSortis, and
 * cleanup() removes it. Printed documents are read through dumpLines(), whose tab-separated fields
 * give the page, band, element name and text.
 */
#include "PaymentFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "payments/JournalVersements.h"
#include "payments/PaymentsUi.h"
#include "payments/UnitJournalParCategorie.h"
#include "payments/UnitJournalResume.h"
#include "payments/UnitListeVersementEleve.h"
#include "payments/UnitMontantEnLettres.h"
#include "payments/UnitSelectDate.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"
#include "reports/WorkbookReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_journalversements {

using namespace journalvers;

// Payment journals on a small school:
//   ESG "Général" / 6E: 6EA ABENA (A001); 6EB CHOUPO (C003), DIKA (D004, excluded)
//   ESG / 5E: 5EA EKANI (E005, never paid)      TEC "Technique" / 1T: 1TA FOUDA (F006)
// Fees: Scolarité 30 000 + 20 000 and Inscription 10 000 ("Frais académiques"),
// APEE 5 000 (no category) on 6E; Tenue 12 000 ("Fournitures") on 1T.
// Receipts (October 2024):
//   00001/24 01/10 caisse A001: Scolarité 30 000, Inscription 10 000, APEE 5 000
//            (the Inscription row was later taken back by a class change)
//   00002/24 01/10 admin  C003: Scolarité 20 000, bank 2 "BV123"
//   00003/24 02/10 caisse A001: Scolarité 15 000, cancelled
//   00004/24 03/10 caisse D004: Scolarité 25 000, bank 2 "BV456"
//   00005/24 03/10 admin  F006: Tenue 12 000
//   00006/24 12/11 caisse C003: Scolarité 10 000 (outside the period)
// Other incomes: "Location" 50 000 on 02/10 ("Salle des fêtes"), 7 000 on 20/11.
class TestJournalVersements : public QObject {
    Q_OBJECT
    TestServices services;
    // Owned database: ecole() replaces it and cleanupTestCase() releases it, so one instance
    // serves every test of the class.
    std::unique_ptr<TestDatabase> db;
    // Ids of the four fees as returned by payfix::frais in ecole(). Journal options take them in
    // idsFrais, and recu() turns each into a frais_niveau row and a student instalment row. They
    // stay 0 until ecole() has run.
    int scolarite = 0, inscription = 0, apee = 0, tenue = 0;
    // Documents handed to the report output hook, in the order they were produced. init() empties
    // the list so each test counts only its own outputs, e.g. sorties.size() tells how many prints
    // a click produced.
    QList<TReportDocument> sorties;
    // Titles handed along with each document, kept index for index with sorties, so
    // titresSortis.last() is the title of sorties.last().
    QStringList titresSortis;

    // The October period used throughout. Receipts 00001 to 00005 fall inside it, while receipt
    // 00006 (12/11) and the 7 000 income (20/11) fall after it.
    const QDate d1 = QDate(2024, 10, 1);
    const QDate d31 = QDate(2024, 10, 31);

    // Looks up the frais_niveau row of a fee. The query has no other filter, so it is unambiguous
    // only while each fee here has a single frais_niveau row. recu() calls it once for each
    // receipt line.
    int fraisNiveau(int idFrais)
    {
        return db->scalar(QStringLiteral("SELECT id FROM frais_niveau WHERE id_frais = :f"), {{QStringLiteral("f"), idFrais}})
            .toInt();
    }
    // Finds the student's instalment row for a fee by taking the tranche with the lowest ordre.
    // Every payment line is therefore booked on the first instalment: both Scolarité receipts of
    // C003 (20 000 and 10 000) land on the same row. ecole() finds the taken-back Inscription row
    // of A001 the same way.
    int trancheEleve(const QString &mat, int idFrais)
    {
        return db->scalar(QStringLiteral("SELECT TE.id FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                         "WHERE TE.mat_eleve = :m AND T.id_frais = :f ORDER BY T.ordre LIMIT 1"),
                          {{QStringLiteral("m"), mat}, {QStringLiteral("f"), idFrais}})
            .toInt();
    }
    // Writes one receipt in the shape the journals read. A recu row gets montant_du_versement as
    // the sum of the lines, then each (fee, amount) pair adds a recu_frais row on the fee's level
    // row and a versement row on the student's instalment row. The default banque is a null int,
    // so cash receipts store NULL in id_banque, and an empty reference stores NULL in
    // numero_quitancier. Example: 00001/24 with 30 000, 10 000 and 5 000 gets a total of 45 000
    // and three pairs of line rows.
    void recu(const QString &numero, const QString &mat, const QString &etat, const QDate &date, const QString &login,
              const QList<std::pair<int, double>> &lignes, const QVariant &banque = QVariant(QMetaType::fromType<int>()),
              const QString &reference = {})
    {
        double total = 0;
        for (const auto &l : lignes)
            total += l.second;
        db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat, date, heure, login_utilisateur, "
                                "montant_du_versement, id_banque, numero_quitancier) "
                                "VALUES (:n, :m, :e, :d, '10:00', :l, :t, :b, :q)"),
                 {{QStringLiteral("n"), numero}, {QStringLiteral("m"), mat}, {QStringLiteral("e"), etat},
                  {QStringLiteral("d"), date}, {QStringLiteral("l"), login}, {QStringLiteral("t"), total},
                  {QStringLiteral("b"), banque}, {QStringLiteral("q"), reference.isEmpty() ? QVariant() : QVariant(reference)}});
        // Each line gives two rows carrying the same amount, one in recu_frais and one in
        // versement. The per-line amounts are what the journals by fee add up, rather than the
        // receipt total.
        for (const auto &[idFrais, montant] : lignes) {
            db->exec(QStringLiteral("INSERT INTO recu_frais (numero_recu, id_frais_niveau, montant_du_versement) "
                                    "VALUES (:n, :fn, :x)"),
                     {{QStringLiteral("n"), numero}, {QStringLiteral("fn"), fraisNiveau(idFrais)}, {QStringLiteral("x"), montant}});
            db->exec(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES (:n, :x, :t)"),
                     {{QStringLiteral("n"), numero}, {QStringLiteral("x"), montant},
                      {QStringLiteral("t"), trancheEleve(mat, idFrais)}});
        }
    }
    // Adds a fees category and returns its new id through lastInsertId(). ecole() uses it to file
    // Scolarité and Inscription under one category and Tenue under another.
    int categorie(const QString &label)
    {
        return db->exec(QStringLiteral("INSERT INTO fees_category (label) VALUES (:l)"), {{QStringLiteral("l"), label}})
            .lastInsertId()
            .toInt();
    }

    // Builds the school described above the class in a fresh database, then points the session at
    // it. The steps must run in this order. Fees come before categories are set on them. Students
    // come before donner attaches fees to them and before recu looks up their instalment rows. The
    // take-back of A001's Inscription row comes after the receipt that paid it.
    void ecole()
    {
        // The previous database is destroyed before the new one is created, so the two never exist
        // at the same time.
        db.reset();
        db = std::make_unique<TestDatabase>();
        payfix::ecole(*db);
        // An 'admin' user besides the session's 'caisse' login. Receipts 00002 and 00005 are
        // booked under it, so the filter by user has rows to leave out.
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES ('admin', SHA1('x'), '1', 'Chef Admin')"));
        // Section id 2 is written explicitly because the tests name sections by id: octobre() with
        // ParSection uses codes "1" and "2", and the summary options use idsSections {1, 2}.
        db->exec(QStringLiteral("INSERT INTO section (id, code, libelle, id_langue) VALUES (2, 'TEC', 'Technique', 1)"));
        // 5E ranks second in section 1 and 1T first in section 2. The screen's level list is
        // expected in rank order, with 1T as its second item.
        db->exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) VALUES "
                                "('5E', 'Cinquième', 2, 1), ('1T', 'Première année', 1, 2)"));
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES "
                                "('5EA', '5ème A', '5E', 1), ('1TA', '1ère TA', '1T', 1)"));
        // Scolarité gets two instalments of 30 000 and 20 000. Through trancheEleve, every
        // Scolarité payment booked here lands on the first of them.
        scolarite = payfix::frais(*db, QStringLiteral("Scolarité"), 2, {30000, 20000});
        inscription = payfix::frais(*db, QStringLiteral("Inscription"), 1, {10000});
        apee = payfix::frais(*db, QStringLiteral("APEE"), 3, {5000});
        // Tenue is the only fee given an explicit level, "1T". So choosing level 1T or section 2
        // offers Tenue alone, and level 5E offers no fee at all.
        tenue = payfix::frais(*db, QStringLiteral("Tenue"), 4, {12000}, QStringLiteral("1T"));
        const int academiques = categorie(QStringLiteral("Frais académiques"));
        const int fournitures = categorie(QStringLiteral("Fournitures"));
        // Scolarité and Inscription share "Frais académiques", so the printed journal by category
        // shows receipt 00001 as one 40 000 line under it. APEE keeps no category and prints under
        // "Sans catégorie".
        db->exec(QStringLiteral("UPDATE frais SET category_id = :c WHERE id IN (:a, :b)"),
                 {{QStringLiteral("c"), academiques}, {QStringLiteral("a"), scolarite}, {QStringLiteral("b"), inscription}});
        db->exec(QStringLiteral("UPDATE frais SET category_id = :c WHERE id = :a"),
                 {{QStringLiteral("c"), fournitures}, {QStringLiteral("a"), tenue}});

        payfix::eleve(*db, QStringLiteral("A001"), QStringLiteral("ABENA"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        payfix::eleve(*db, QStringLiteral("C003"), QStringLiteral("CHOUPO"), QStringLiteral("Eric"), QStringLiteral("6EB"));
        payfix::eleve(*db, QStringLiteral("D004"), QStringLiteral("DIKA"), QStringLiteral("Anne"), QStringLiteral("6EB"));
        payfix::eleve(*db, QStringLiteral("E005"), QStringLiteral("EKANI"), QStringLiteral("Luc"), QStringLiteral("5EA"));
        payfix::eleve(*db, QStringLiteral("F006"), QStringLiteral("FOUDA"), QStringLiteral("Jean"), QStringLiteral("1TA"));
        // D004 is marked excluded. The ignorerExclus cases drop its 25 000 receipt 00004, e.g. the
        // journal by fee falls from 85 000 to 60 000.
        db->exec(QStringLiteral("UPDATE eleve SET exclu = '1' WHERE mat = 'D004'"));
        // The three 6E students get all three 6E fees and F006 gets Tenue. E005 gets none, which
        // gives class 5EA its row of 0 paid and 0 headcount in the summary.
        for (const QString &m : {QStringLiteral("A001"), QStringLiteral("C003"), QStringLiteral("D004")}) {
            payfix::donner(*db, m, scolarite);
            payfix::donner(*db, m, inscription);
            payfix::donner(*db, m, apee);
        }
        payfix::donner(*db, QStringLiteral("F006"), tenue);

        const QString caisse = QStringLiteral("caisse"), admin = QStringLiteral("admin");
        // Receipts carry state 'V' or 'A'. The cancelled 'A' receipt 00003 appears only when
        // options.annules is set, as in the "siA" case with its 15 000.
        recu(QStringLiteral("00001/24"), QStringLiteral("A001"), QStringLiteral("V"), d1, caisse,
             {{scolarite, 30000}, {inscription, 10000}, {apee, 5000}});
        // Receipts with bank 2 and a reference. These two make up the whole listing for bank 2: 20
        // 000 + 25 000 = 45 000, with BV123 and BV456 in its last column.
        recu(QStringLiteral("00002/24"), QStringLiteral("C003"), QStringLiteral("V"), d1, admin, {{scolarite, 20000}}, 2,
             QStringLiteral("BV123"));
        recu(QStringLiteral("00003/24"), QStringLiteral("A001"), QStringLiteral("A"), QDate(2024, 10, 2), caisse,
             {{scolarite, 15000}});
        recu(QStringLiteral("00004/24"), QStringLiteral("D004"), QStringLiteral("V"), QDate(2024, 10, 3), caisse,
             {{scolarite, 25000}}, 2, QStringLiteral("BV456"));
        recu(QStringLiteral("00005/24"), QStringLiteral("F006"), QStringLiteral("V"), QDate(2024, 10, 3), admin, {{tenue, 12000}});
        // Dated 12/11, outside October, so it shows only where no October bound applies. That is
        // the per-student list of C003 and the journal once its end moves to 30/11.
        recu(QStringLiteral("00006/24"), QStringLiteral("C003"), QStringLiteral("V"), QDate(2024, 11, 12), caisse,
             {{scolarite, 10000}});
        // A class change took back A001's Inscription row after it was paid.
        db->exec(QStringLiteral("UPDATE tranche_eleve SET etat = 'A' WHERE id = :id"),
                 {{QStringLiteral("id"), trancheEleve(QStringLiteral("A001"), inscription)}});

        // Other incomes are filed under a single "Location" category. The October income of 50 000
        // is the only other-income row of the October journal by category. The 20/11 income is the
        // latest movement that periodes() expects to stretch the school-year end.
        const int location = db->exec(QStringLiteral("INSERT INTO other_incomes_category (label) VALUES ('Location')"))
                                 .lastInsertId()
                                 .toInt();
        db->exec(QStringLiteral("INSERT INTO other_incomes (category_id, income_date, amount, comment) VALUES "
                                "(:c, '2024-10-02', 50000, 'Salle des fêtes'), (:c2, '2024-11-20', 7000, 'Préau')"),
                 {{QStringLiteral("c"), location}, {QStringLiteral("c2"), location}});
        // The session logs in as 'caisse' with the right to print the payment list. Every screen
        // test here is driven under this login and right.
        session().Login = QStringLiteral("caisse");
        session().Droits = QStringList{QStringLiteral("IMPRESSION_LISTE_DES_VERSEMENTS")};
    }

    // Options for October in the given scope, with every class, level or section of the seeded
    // school ticked and all four fees, as a base the tests then narrow. Sections are given by id
    // as strings ("1", "2"); classes and levels are given by code.
    TJournalOptions octobre(Critere critere = Critere::ParClasse) const
    {
        TJournalOptions o;
        o.debut = d1;
        o.fin = d31;
        o.critere = critere;
        o.codes = critere == Critere::ParClasse   ? QStringList{"6EA", "6EB", "5EA", "1TA"}
                  : critere == Critere::ParNiveau ? QStringList{"6E", "5E", "1T"}
                                                  : QStringList{"1", "2"};
        o.idsFrais = {scolarite, inscription, apee, tenue};
        return o;
    }

    // Detail rows: texts of the detail band, one line per row, "|"-joined.
    static QStringList lignes(const TReportDocument &doc, const QString &premier)
    {
        QStringList out, courante;
        // Only DetailBand lines enter a row, so column heads, group headers and totals never mix
        // into the result.
        for (const QString &l : doc.dumpLines()) {
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.size() < 4 || f.at(1) != QLatin1String("DetailBand"))
                continue;
            // A new row starts each time the element named premier appears, so premier must be the
            // first text of a row. Example: with QRDBTextNumero, the texts 1, 00001/24, A001 and
            // so on join into "1|00001/24|A001|...".
            if (f.at(2) == premier && !courante.isEmpty()) {
                out << courante.join(QLatin1Char('|'));
                courante.clear();
            }
            // Fields after the element name are joined back with tabs, so a text that itself holds
            // a tab keeps it.
            courante << f.mid(3).join(QLatin1Char('\t'));
        }
        // The last row has no following first element to close it, so it is flushed here. A
        // document with no detail band gives an empty list.
        if (!courante.isEmpty())
            out << courante.join(QLatin1Char('|'));
        return out;
    }
    // Picks the texts of the named elements from any band, in document order, as "name=text". An
    // element met several times is listed each time, as the per-level totals of the summary are in
    // documentResume.
    static QStringList textes(const TReportDocument &doc, const QStringList &elements)
    {
        QStringList out;
        for (const QString &l : doc.dumpLines()) {
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.size() >= 4 && elements.contains(f.at(2)))
                out << f.at(2) + QLatin1Char('=') + f.mid(3).join(QLatin1Char('\t'));
        }
        return out;
    }
    // Every text of the document below its column heads, in print order (bands and texts).
    static QStringList corps(const TReportDocument &doc)
    {
        QStringList out;
        for (const QString &l : doc.dumpLines()) {
            const QStringList f = l.split(QLatin1Char('\t'));
            // Keeps every band except the title and the page footer. The result therefore holds
            // column heads, group headers, rows, sub-totals and totals in print order, which lets
            // a test compare a whole body at once.
            if (f.size() >= 4 && f.at(1) != QLatin1String("TitleBand") && f.at(1) != QLatin1String("PageFooterBand"))
                out << f.at(2) + QLatin1Char('=') + f.mid(3).join(QLatin1Char('\t'));
        }
        return out;
    }
    // Reads one column of the query rows as text through QVariant::toString, so an amount compares
    // as, e.g., "12000".
    static QStringList colonne(const TReportData &rows, const QString &c)
    {
        QStringList out;
        for (const QVariantMap &r : rows.rows())
            out << r.value(c).toString();
        return out;
    }
    // How the cells of a written workbook are stored: "ref" -> "kind<TAB>format".
    static QMap<QString, QString> stockage(const QString &chemin)
    {
        // Runs the python3 fixture script on a workbook and reads lines of the form ref, tab,
        // kind, tab, format. Only the first tab splits the key from the rest, so "G5", tab,
        // "number", tab, "#,##0.00" maps G5 to "number\t#,##0.00".
        QProcess p;
        p.start(QStringLiteral("python3"),
                {sourceDir() + QStringLiteral("/tests/payments/fixtures/types_xlsx.py"), chemin});
        QMap<QString, QString> out;
        // A wait longer than 60 s or a non-zero exit returns a map holding only "<error>" with the
        // script's stderr. Every cell lookup then returns an empty string and the comparisons on
        // it fail.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            out.insert(QStringLiteral("<error>"), QString::fromUtf8(p.readAllStandardError()));
            return out;
        }
        for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype tab = l.indexOf(QLatin1Char('\t'));
            out.insert(l.left(tab), l.mid(tab + 1));
        }
        return out;
    }
    static QString pdf(const TReportDocument &doc, const QString &nom)
    {
        // Writes the document as a PDF under the "payments" test output folder with the given name
        // and returns the path. The tests only check that this export does not throw.
        const QString path = testOutputDir(QStringLiteral("payments")) + QLatin1Char('/') + nom + QStringLiteral(".pdf");
        doc.exportPdf(path);
        return path;
    }

private slots:
    // The database is built once for the whole class, not before each test. A test that edits it
    // must restore what it changed.
    void initTestCase() { ecole(); }
    void init()
    {
        // Each test starts with fresh prompt records and empty captured outputs, so counts such as
        // sorties.size() begin at 0.
        services.reset();
        sorties.clear();
        titresSortis.clear();
        // The bool argument of the hook is ignored; only the document and the title are kept.
        setReportOutputHook([this](const TReportDocument &doc, bool, const QString &titre) {
            sorties << doc;
            titresSortis << titre;
        });
    }
    // Removing the hook after each test stops a later output from reaching the lambda, which
    // captured this test object's lists.
    void cleanup() { setReportOutputHook(nullptr); }
    void cleanupTestCase() { db.reset(); }

    // Data for titres: for each language, fee text and cancelled word, the expected titles of the
    // journal, the bank listing and the summary. The last three rows expect all three titles to be
    // empty.
    void titres_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QString>("frais");
        QTest::addColumn<QString>("annule");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("banque");
        QTest::addColumn<QString>("resume");
        // Comparisons are exact, spaces included. The French journal title has ", " before the
        // period when no fee is named and a bare "," when fees are named. The English titles put
        // two spaces there. The summary adds its section and fee lines after "\r\n".
        const QString p = "période du 01/10/2024 au 31/10/2024";
        QTest::newRow("fr, every fee, valid")
            << "FR" << "" << ""
            << "Liste des Versements , Classes :Tous/Toutes, " + p
            << "Listing des opérations   à la banque Banque Centrale, Classes :Tous/Toutes,  " + p
            << "Journal résumé des versements , " + p + "\r\nSection Général";
        QTest::newRow("fr, some fees, cancelled")
            << "FR" << "Scolarité, APEE" << "Annulé"
            << "Liste des Versements Annulé, Scolarité, APEE, Classes :Tous/Toutes," + p
            << "Listing des opérations  Annulé à la banque Banque Centrale, Classes :Tous/Toutes,  " + p
            << "Journal résumé des versements Annulé, " + p + "\r\nSection Général\r\nFrais : Scolarité, APEE";
        const QString e = "period from 01/10/2024 to 31/10/2024";
        QTest::newRow("en, every fee, cancelled")
            << "EN" << "" << "Canceled"
            << "Canceled Payements report , Classes :Tous/Toutes,  " + e
            << "Canceled Bank operations, Banque Centrale, Classes :Tous/Toutes,  " + e
            << "Canceled Summarized Payements report, " + e + "\r\nSection Général";
        QTest::newRow("en, some fees")
            << "EN" << "Tenue" << ""
            << " Tenue Payements report , Classes :Tous/Toutes,  " + e
            << " Bank operations, Banque Centrale, Classes :Tous/Toutes,  " + e
            << " Summarized Payements report, " + e + "\r\nSection Général\r\nFees : Tenue";
        // A language other than exactly FR or EN yields empty titles. The category screen then
        // falls back to the report's own title, as ecranParCategorie checks.
        QTest::newRow("other language") << "DE" << "Tenue" << "" << "" << "" << "";
        // Only the exact values name a language.
        QTest::newRow("lower case") << "fr" << "" << "" << "" << "" << "";
        QTest::newRow("padded") << "EN " << "" << "" << "" << "" << "";
    }
    void titres()
    {
        QFETCH(QString, langue);
        QFETCH(QString, frais);
        QFETCH(QString, annule);
        QFETCH(QString, journal);
        QFETCH(QString, banque);
        QFETCH(QString, resume);
        const QString s = QStringLiteral("Classes :Tous/Toutes");
        // Each builder takes the end of the period before its start, hence d31 then d1. The period
        // text still reads from 01/10 to 31/10.
        QCOMPARE(titreJournalVersements(langue, s, frais, d31, d1, annule), journal);
        QCOMPARE(titreListingBanque(langue, s, annule, d31, d1, QStringLiteral("Banque Centrale")), banque);
        QCOMPARE(titreJournalResume(langue, annule, frais, d31, d1, QStringLiteral("Général")), resume);
        // Without sections named, the summary title has no section line.
        QVERIFY(!titreJournalResume(langue, annule, {}, d31, d1, {}).contains(QStringLiteral("Section")));
    }

    // Data for the scope label. With tous set, it reads "Tous/Toutes" in French, "ALL" in other
    // languages and "All" for a workbook whatever the language. Otherwise it lists the ticked
    // items joined by commas. Only "FR" exactly gives French words, so "fr" and "DE" read
    // "Levels".
    void libelles_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<int>("critere");
        QTest::addColumn<QStringList>("coches");
        QTest::addColumn<bool>("tous");
        QTest::addColumn<bool>("pourExport");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("every class") << "FR" << int(Critere::ParClasse) << QStringList{"6EA", "6EB"} << true << false
                                     << "Classes :Tous/Toutes";
        QTest::newRow("two classes") << "FR" << int(Critere::ParClasse) << QStringList{"6EA", "6EB"} << false << false
                                     << "Classes :6EA,6EB";
        QTest::newRow("every level, english") << "EN" << int(Critere::ParNiveau) << QStringList{"6E"} << true << false
                                              << "Levels :ALL";
        QTest::newRow("one level") << "FR" << int(Critere::ParNiveau) << QStringList{"6E"} << false << false
                                   << "Niveaux :6E";
        QTest::newRow("every level, any language but FR") << "DE" << int(Critere::ParNiveau) << QStringList{"6E"} << true
                                                          << false << "Levels :ALL";
        QTest::newRow("one level, lower case") << "fr" << int(Critere::ParNiveau) << QStringList{"6E"} << false << false
                                               << "Levels :6E";
        QTest::newRow("sections by label") << "FR" << int(Critere::ParSection) << QStringList{"Général", "Technique"}
                                           << false << false << "Sections :Général,Technique";
        // Sections appear by label in the scope text. With tous set, the ticked list is not shown,
        // so an empty list is enough.
        QTest::newRow("every section, workbook") << "FR" << int(Critere::ParSection) << QStringList{} << true << true
                                                 << "Sections :All";
    }
    void libelles()
    {
        QFETCH(QString, langue);
        QFETCH(int, critere);
        QFETCH(QStringList, coches);
        QFETCH(bool, tous);
        QFETCH(bool, pourExport);
        QFETCH(QString, attendu);
        // Critere goes through int because the data columns are declared as ints.
        QCOMPARE(libellePortee(langue, Critere(critere), coches, tous, pourExport), attendu);
        // libelleFrais gives an empty text when every fee is ticked and the labels joined by ", "
        // otherwise. motAnnule is empty when nothing is cancelled, "Annulé" in French and
        // "Canceled" in any other language. totalEnLettres uses the French words only for "FR".
        // These checks do not use the data columns, so they repeat for each row.
        QCOMPARE(libelleFrais({"Scolarité", "APEE"}, true), QString());
        QCOMPARE(libelleFrais({"Scolarité", "APEE"}, false), QStringLiteral("Scolarité, APEE"));
        QCOMPARE(motAnnule(QStringLiteral("FR"), true), QStringLiteral("Annulé"));
        QCOMPARE(motAnnule(QStringLiteral("EN"), true), QStringLiteral("Canceled"));
        QCOMPARE(motAnnule(QStringLiteral("FR"), false), QString());
        QCOMPARE(motAnnule(QStringLiteral("DE"), true), QStringLiteral("Canceled"));
        QCOMPARE(totalEnLettres(QStringLiteral("DE"), 85000), amountInWords(true, 85000));
        QCOMPARE(totalEnLettres(QStringLiteral("FR"), 85000), montantEnLettres(85000));
    }

    // Data for the fees a scope offers. By class, the offer is every fee attached to any level,
    // even for 5EA whose level has none. By level or section, only that scope's fees are offered,
    // in label order. A level without fees or an empty scope gives nothing.
    void fraisOfferts_data()
    {
        QTest::addColumn<int>("critere");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("attendus");
        QTest::newRow("classes: every attached fee") << int(Critere::ParClasse) << QStringList{"5EA"}
                                                     << QStringList{"APEE", "Inscription", "Scolarité", "Tenue"};
        QTest::newRow("one level") << int(Critere::ParNiveau) << QStringList{"1T"} << QStringList{"Tenue"};
        QTest::newRow("a level without fee") << int(Critere::ParNiveau) << QStringList{"5E"} << QStringList{};
        QTest::newRow("one section") << int(Critere::ParSection) << QStringList{"1"}
                                     << QStringList{"APEE", "Inscription", "Scolarité"};
        QTest::newRow("nothing ticked") << int(Critere::ParClasse) << QStringList{} << QStringList{};
    }
    void fraisOfferts()
    {
        QFETCH(int, critere);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, attendus);
        QStringList libelles;
        // The lambda is called at once inside the macro, so an exception fails this test with a
        // message rather than ending the run.
        QVERIFY_THROWS_NO_EXCEPTION([&] {
            for (const bilan::TFraisChoix &f : fraisDeLaPortee(Critere(critere), codes))
                libelles << f.libelle;
        }());
        QCOMPARE(libelles, attendus);
    }

    // Which receipts a journal by fee lists, and with which part of them.
    void journalParFrais_data()
    {
        // Each cas is a set of letters read by journalParFrais. s, i, a and t add Scolarité,
        // Inscription, APEE and Tenue; # orders by receipt number; 1 ends the period on 01/10; A
        // asks for cancelled receipts; x leaves excluded students out; u keeps the 'caisse' login;
        // C narrows to classes 6EB and 1TA; S switches to section 2. Letters are case-sensitive,
        // so S never adds Scolarité. Receipt 00001 counts 40 000, its Scolarité 30 000 plus
        // Inscription 10 000 without APEE, and 40 000 + 20 000 + 25 000 = 85 000.
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QStringList>("attendues");
        QTest::addColumn<QString>("total");
        // numero|mat|classe|montant|login
        QTest::newRow("two of three fees ticked: their sum")
            << "si" << QStringList{"00001/24|A001|6EA|40000|caisse", "00002/24|C003|6EB|20000|admin",
                                   "00004/24|D004|6EB|25000|caisse"}
            << "85 000";
        // By name the order ABENA, CHOUPO, DIKA matches receipt order, so both orders give the
        // same list here. ordre() is the test that tells them apart.
        QTest::newRow("receipt order") << "si#" << QStringList{"00001/24|A001|6EA|40000|caisse", "00002/24|C003|6EB|20000|admin",
                                                              "00004/24|D004|6EB|25000|caisse"}
                                       << "85 000";
        // Ending on 01/10 drops 00004 of 03/10, leaving 40 000 + 20 000 = 60 000.
        QTest::newRow("one day") << "si1" << QStringList{"00001/24|A001|6EA|40000|caisse", "00002/24|C003|6EB|20000|admin"}
                                 << "60 000";
        // Only the cancelled receipt 00003 comes, with its Scolarité line of 15 000.
        QTest::newRow("cancelled receipts only") << "siA" << QStringList{"00003/24|A001|6EA|15000|caisse"} << "15 000";
        // The excluded D004 and its receipt 00004 drop out, leaving 40 000 + 20 000 = 60 000.
        QTest::newRow("excluded students left out")
            << "six" << QStringList{"00001/24|A001|6EA|40000|caisse", "00002/24|C003|6EB|20000|admin"} << "60 000";
        // Only 'caisse' receipts remain: 40 000 + 25 000 = 65 000. The admin receipt 00002 drops
        // out.
        QTest::newRow("one user") << "siu" << QStringList{"00001/24|A001|6EA|40000|caisse", "00004/24|D004|6EB|25000|caisse"}
                                  << "65 000";
        // Class 6EB gives 20 000 + 25 000 = 45 000. 1TA is in the scope but paid neither Scolarité
        // nor Inscription.
        QTest::newRow("two classes") << "siC" << QStringList{"00002/24|C003|6EB|20000|admin", "00004/24|D004|6EB|25000|caisse"}
                                     << "45 000";
        // Section 2 with Tenue gives the single receipt of F006.
        QTest::newRow("one section") << "tS" << QStringList{"00005/24|F006|1TA|12000|admin"} << "12 000";
        // Tenue on 01/10 alone finds no rows, and the printed total still reads "0".
        QTest::newRow("nothing") << "t1" << QStringList{} << "0";
    }
    void journalParFrais()
    {
        QFETCH(QString, cas);
        QFETCH(QStringList, attendues);
        QFETCH(QString, total);
        // The options start from every class and fee, then the fees are cleared so that only the
        // letters choose them.
        TJournalOptions o = octobre();
        o.idsFrais.clear();
        if (cas.contains(QLatin1Char('s')))
            o.idsFrais << scolarite;
        if (cas.contains(QLatin1Char('i')))
            o.idsFrais << inscription;
        if (cas.contains(QLatin1Char('a')))
            o.idsFrais << apee;
        if (cas.contains(QLatin1Char('t')))
            o.idsFrais << tenue;
        if (cas.contains(QLatin1Char('#')))
            o.ordre = Ordre::NumeroRecu;
        if (cas.contains(QLatin1Char('1')))
            o.fin = d1;
        o.annules = cas.contains(QLatin1Char('A'));
        o.ignorerExclus = cas.contains(QLatin1Char('x'));
        if (cas.contains(QLatin1Char('u')))
            o.login = QStringLiteral("caisse");
        if (cas.contains(QLatin1Char('C')))
            o.codes = {"6EB", "1TA"};
        // Section mode replaces the class codes with the section id "2", which is given as a
        // string.
        if (cas.contains(QLatin1Char('S'))) {
            o.critere = Critere::ParSection;
            o.codes = {"2"};
        }
        TReportData rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesJournalParFrais(o));
        QStringList vues;
        // Each row is reduced to receipt, matricule, class, amount and login. The amount goes
        // through QString::number, so 40000.0 reads "40000".
        for (const QVariantMap &r : rows.rows())
            vues << QStringList{r.value("numero").toString(), r.value("mat").toString(), r.value("classe").toString(),
                                QString::number(r.value("montant").toDouble()), r.value("login_utilisateur").toString()}
                        .join(QLatin1Char('|'));
        QCOMPARE(vues, attendues);
        TReportDocument doc;
        // The document is built for the empty case too, where the total label still prints with
        // "0".
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournal(rows, QStringLiteral("T"), DerniereColonne::Utilisateur, "FR"));
        QCOMPARE(textes(doc, {"QRLabelMontantTotal"}),
                 QStringList{"QRLabelMontantTotal=Montant total des versements : " + total + "F CFA"});
    }

    // The order chosen: by name, or by receipt number.
    void ordre()
    {
        // Scolarité alone, so the three October receipts of 30 000, 20 000 and 25 000 come without
        // the Inscription part of 00001.
        TJournalOptions o = octobre();
        o.idsFrais = {scolarite};
        // ABENA renamed ZOA: last by name, still first by number.
        db->exec(QStringLiteral("UPDATE personne SET nom = 'ZOA' WHERE mat = 'A001'"));
        TReportData parNom, parNumero;
        QVERIFY_THROWS_NO_EXCEPTION(parNom = donneesJournalParFrais(o));
        o.ordre = Ordre::NumeroRecu;
        QVERIFY_THROWS_NO_EXCEPTION(parNumero = donneesJournalParFrais(o));
        // The name is restored before the comparisons, so a failing comparison does not leave the
        // renamed student for later tests.
        db->exec(QStringLiteral("UPDATE personne SET nom = 'ABENA' WHERE mat = 'A001'"));
        // By name the order is CHOUPO 00002, DIKA 00004, ZOA 00001; by number it is 00001, 00002,
        // 00004.
        QCOMPARE(colonne(parNom, "numero"), (QStringList{"00002/24", "00004/24", "00001/24"}));
        QCOMPARE(colonne(parNumero, "numero"), (QStringList{"00001/24", "00002/24", "00004/24"}));
    }

    // The printed journal: columns, running number, total and its words; the
    // total is the sum of the lines even where the payment lines of a receipt
    // sit on instalment rows taken back since.
    void documentDuJournal()
    {
        // Scolarité and Inscription only. Receipt 00001 still prints 40 000, although its
        // Inscription line sits on an instalment row taken back in ecole().
        TJournalOptions o = octobre();
        o.idsFrais = {scolarite, inscription};
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournal(donneesJournalParFrais(o), QStringLiteral("Journal"),
                                                          DerniereColonne::Utilisateur, QStringLiteral("FR")));
        // Each row holds a running number from 1, receipt, matricule, "nom prénom", class, amount
        // with a space for each thousand, date as dd/MM/yyyy, then the column chosen by
        // DerniereColonne, here the user login.
        QCOMPARE(lignes(doc, QStringLiteral("QRDBTextNumero")),
                 (QStringList{"1|00001/24|A001|ABENA Paul|6EA|40 000|01/10/2024|caisse",
                              "2|00002/24|C003|CHOUPO Eric|6EB|20 000|01/10/2024|admin",
                              "3|00004/24|D004|DIKA Anne|6EB|25 000|03/10/2024|caisse"}));
        // QRLabelNumero heads the running number and QRLabelnumero the receipt number. The names
        // differ only by case and are matched exactly.
        QCOMPARE(textes(doc, {"QRLabelNumero", "QRLabelnumero", "QRLabelmat", "QRLabelNoms", "QRLabelclasse",
                              "QRLabelmontant", "QRLabeldate", "QRLabellogin_utilisateur"}),
                 (QStringList{"QRLabelNumero=N°", "QRLabelnumero=N° Reçu", "QRLabelmat=Mat.",
                              "QRLabelNoms=Nom(s) et Prénom(s)", "QRLabelclasse=Classe", "QRLabelmontant=Montant",
                              "QRLabeldate=Date", "QRLabellogin_utilisateur=Utilisateur"}));
        // The total is 40 000 + 20 000 + 25 000 = 85 000. Its words are checked against
        // montantEnLettres, and the content note says which receipt parts the total counts.
        QCOMPARE(textes(doc, {"QRLabelMontantTotal", "QRLabelMontantTotalEnLettres", "QRLabelContenuTotal"}),
                 (QStringList{"QRLabelMontantTotal=Montant total des versements : 85 000F CFA",
                              "QRLabelMontantTotalEnLettres=" + montantEnLettres(85000),
                              "QRLabelContenuTotal=Ce total compte la part de chaque reçu versée sur les frais choisis, "
                              "sans les autres recettes."}));
        // A check on the words themselves, so a change inside montantEnLettres shows here and not
        // only as agreement between two calls to it.
        QVERIFY(montantEnLettres(85000).contains(QStringLiteral("QUATRE-VINGT CINQ MILLE")));
        // English words when the school prints in English.
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournal(donneesJournalParFrais(o), QStringLiteral("Journal"),
                                                          DerniereColonne::Utilisateur, QStringLiteral("EN")));
        QCOMPARE(textes(doc, {"QRLabelMontantTotalEnLettres"}),
                 QStringList{"QRLabelMontantTotalEnLettres=" + amountInWords(true, 85000)});
        QVERIFY_THROWS_NO_EXCEPTION(pdf(doc, QStringLiteral("journal_par_frais")));
    }

    void listingParBanque()
    {
        // Fees are cleared and the listing still runs: it needs a bank, not fees, as refus shows.
        TJournalOptions o = octobre();
        o.idsFrais.clear();
        o.idBanque = 2;
        TReportData rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesListingBanque(o));
        QCOMPARE(colonne(rows, "numero"), (QStringList{"00002/24", "00004/24"}));
        TReportDocument doc;
        // With DerniereColonne::RefBanque, the last column prints numero_quitancier (BV123 and
        // BV456) under the head "Ref. Banque". The total is 45 000.
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournal(rows, QStringLiteral("Banque"), DerniereColonne::RefBanque, "FR"));
        QCOMPARE(lignes(doc, QStringLiteral("QRDBTextNumero")),
                 (QStringList{"1|00002/24|C003|CHOUPO Eric|6EB|20 000|01/10/2024|BV123",
                              "2|00004/24|D004|DIKA Anne|6EB|25 000|03/10/2024|BV456"}));
        QCOMPARE(textes(doc, {"QRLabelnumero_quitancier", "QRLabelMontantTotal", "QRLabelContenuTotal"}),
                 (QStringList{"QRLabelnumero_quitancier=Ref. Banque",
                              "QRLabelMontantTotal=Montant total des versements : 45 000F CFA",
                              "QRLabelContenuTotal=Ce total compte les reçus entiers versés à cette banque, sans les "
                              "autres recettes."}));
        QVERIFY_THROWS_NO_EXCEPTION(pdf(doc, QStringLiteral("listing_banque")));
        // Leaving excluded students out drops D004's 00004, so only 00002 remains.
        o.ignorerExclus = true;
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesListingBanque(o));
        QCOMPARE(colonne(rows, "numero"), QStringList{"00002/24"});
        o.idBanque = 1; // the cash desk took none of them
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesListingBanque(o));
        QCOMPARE(rows.rowCount(), 0);
    }

    // Missing choices are refused before anything is read.
    void refus()
    {
        // With the scope empty and fees set, the scope message comes first. Once the scope is
        // restored and the fees are cleared, the fee message comes instead.
        TJournalOptions o = octobre();
        o.codes.clear();
        QCOMPARE(testsupport::refusal([&] { donneesJournalParFrais(o); }),
                 QStringLiteral("Aucun élement (Classe/Niveau/Section) sélectionné"));
        o = octobre();
        o.idsFrais.clear();
        QCOMPARE(testsupport::refusal([&] { donneesJournalParFrais(o); }), QStringLiteral("Aucun frais sélectionné."));
        QCOMPARE(testsupport::refusal([&] { donneesJournalParCategorie(o, false); }),
                 QStringLiteral("Aucun frais sélectionné."));
        // The bank listing, given no fee and no bank, only asks for a bank.
        QCOMPARE(testsupport::refusal([&] { donneesListingBanque(o); }), QStringLiteral("Aucune banque sélectionnée."));
        // The summary checks sections before fees: with a fee set and no section, the section
        // message comes.
        TJournalResumeOptions r;
        r.idsFrais = {scolarite};
        QCOMPARE(testsupport::refusal([&] { donneesJournalResume(r); }),
                 QStringLiteral("Vous devez Sélectionner au moins une Section"));
        r.idsSections = {1};
        r.idsFrais.clear();
        QCOMPARE(testsupport::refusal([&] { donneesJournalResume(r); }), QStringLiteral("Aucun frais sélectionné."));
        // A suffix never names another folder.
        for (const QString &s : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("c:d"), QStringLiteral("a\\b")})
            QVERIFY2(testsupport::refusal([&] { nomFichierJournal(QStringLiteral("JOURNAL_VERSEMENTS"), s); })
                         .startsWith(QStringLiteral("Le suffixe")),
                     qPrintable(s));
        // The suffix is trimmed and joined to the base with "_". A blank suffix gives the bare
        // base name.
        QCOMPARE(nomFichierJournal(QStringLiteral("JOURNAL_VERSEMENTS"), QStringLiteral("  octobre ")),
                 QStringLiteral("JOURNAL_VERSEMENTS_octobre"));
        QCOMPARE(nomFichierJournal(QStringLiteral("JOURNAL_VERSEMENTS"), QStringLiteral("  ")),
                 QStringLiteral("JOURNAL_VERSEMENTS"));
        // The exports have their own word for an empty scope, said before any folder is asked.
        o = octobre();
        // The exports check an empty scope with their own, shorter message. The check at the end
        // shows that no folder question was asked and that no prompt came without a planned
        // answer.
        o.codes.clear();
        QCOMPARE(testsupport::refusal([&] { exporterJournal(o, {}, QStringLiteral("T")); }),
                 QStringLiteral("Aucun élement sélectionné"));
        QCOMPARE(testsupport::refusal([&] { ExportJournalParCategorieToExcel(o, true, {}, QStringLiteral("T")); }),
                 QStringLiteral("Aucun élement sélectionné"));
        QVERIFY(services.prompts.shown.isEmpty() && services.prompts.unplanned == 0);
    }

    // One row per fee line; the rows add up to the journal's total; an
    // existing workbook is never written over.
    void exportDuJournal()
    {
        // The export asks for a folder. Planning the temporary directory as the answer makes the
        // workbook land there, and it is removed together with dir.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TJournalOptions o = octobre();
        o.idsFrais = {scolarite, inscription};
        services.prompts.answers = {dir.path()};
        QString chemin;
        QVERIFY_THROWS_NO_EXCEPTION(chemin = exporterJournal(o, QStringLiteral("oct"), QStringLiteral("Titre du journal")));
        // The file name is the base, "_", the suffix and ".xlsx".
        QCOMPARE(QFileInfo(chemin).fileName(), QStringLiteral("JOURNAL_VERSEMENTS_oct.xlsx"));
        std::unique_ptr<TWorkbookReader> book;
        QVERIFY_THROWS_NO_EXCEPTION(book = TWorkbookReader::open(chemin));
        auto ligne = [&](int r) {
            QStringList out;
            for (int c = 1; c <= book->columnCount(); ++c)
                out << book->cellText(r, c);
            return out;
        };
        // Row 1 holds the title, row 4 the column names and the data starts at row 5.
        QCOMPARE(book->cellText(1, 1), QStringLiteral("Titre du journal"));
        QCOMPARE(ligne(4), (QStringList{"numero", "login_utilisateur", "mat", "nom", "pnom", "classe", "montant", "date",
                                        "frais"}));
        // Receipt 00001 splits into one row per fee line, 30 000 Scolarité and 10 000 Inscription,
        // unlike the single 40 000 line of the printed journal.
        QCOMPARE(ligne(5), (QStringList{"00001/24", "caisse", "A001", "ABENA", "Paul", "6EA", "30000", "01/10/2024",
                                        "Scolarité"}));
        QCOMPARE(ligne(6), (QStringList{"00001/24", "caisse", "A001", "ABENA", "Paul", "6EA", "10000", "01/10/2024",
                                        "Inscription"}));
        // Amounts are numbers and dates are dates a spreadsheet can add up and
        // sort; receipt numbers and matricules stay text.
        const QMap<QString, QString> cellules = stockage(chemin);
        // G is the amount column and H the date column. Their kinds and formats are what the
        // python script reports for row 5.
        QCOMPARE(cellules.value("G5"), QStringLiteral("number\t#,##0.00"));
        QCOMPARE(cellules.value("H5"), QStringLiteral("number\tdd/mm/yyyy"));
        QCOMPARE(cellules.value("A5").section(QLatin1Char('\t'), 0, 0), QStringLiteral("text"));
        QCOMPARE(cellules.value("C5").section(QLatin1Char('\t'), 0, 0), QStringLiteral("text"));
        QCOMPARE(cellules.value("I5").section(QLatin1Char('\t'), 0, 0), QStringLiteral("text"));
        // Rows 5 to 8 are two for 00001 and one each for 00002 and 00004. Their amounts add up to
        // 85 000, the same as totalDesLignes over the journal rows.
        QCOMPARE(book->rowCount(), 8);
        double somme = 0;
        for (int r = 5; r <= book->rowCount(); ++r)
            somme += book->cellText(r, 7).toDouble();
        QCOMPARE(somme, totalDesLignes(donneesJournalParFrais(o)));

        // Size and modification time are recorded to show that the refused second export leaves
        // the file untouched.
        const QDateTime avant = QFileInfo(chemin).lastModified();
        const qint64 taille = QFileInfo(chemin).size();
        services.prompts.answers = {dir.path()};
        o.idsFrais = {apee};
        // The same suffix with another fee yields the same file name. The export is refused with
        // the path in native separators, whatever fees were asked for.
        QCOMPARE(testsupport::refusal([&] { exporterJournal(o, QStringLiteral("oct"), QStringLiteral("Autre")); }),
                 QStringLiteral("<failed> Le fichier destination :") + QDir::toNativeSeparators(chemin)
                     + QStringLiteral("Existe déjà."));
        QCOMPARE(QFileInfo(chemin).size(), taille);
        QCOMPARE(QFileInfo(chemin).lastModified(), avant);

        // Tenue on 01/10 alone has no rows. The empty suffix names a file other than the first, so
        // the refusal met is the empty-period message, not the existing-file one.
        o.fin = d1;
        o.idsFrais = {tenue};
        services.prompts.answers = {dir.path()};
        QCOMPARE(testsupport::refusal([&] { exporterJournal(o, {}, QStringLiteral("T")); }),
                 QStringLiteral("Aucun versement effectué pour ce frais pendant cette période."));
    }

    // Categorised fees first (by label), "Sans catégorie" after them, then
    // the other incomes under their own heading; sub-totals and totals.
    void journalParCategorie()
    {
        // October rows are Fournitures 12 000 (00005), then Frais académiques 40 000 (00001's
        // Scolarité and Inscription together), 20 000 and 25 000, then Sans catégorie 5 000 (APEE
        // of 00001), then Location 50 000. The 7 000 of 20/11 is out of the period.
        TReportData rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesJournalParCategorie(octobre(), true));
        QCOMPARE(colonne(rows, "group_label"), (QStringList{"Fournitures", "Frais académiques", "Frais académiques",
                                                            "Frais académiques", "Sans catégorie", "Location"}));
        QCOMPARE(colonne(rows, "montant"), (QStringList{"12000", "40000", "20000", "25000", "5000", "50000"}));
        // versements is 12 000 + 40 000 + 20 000 + 25 000 + 5 000 = 102 000, autres is 50 000, and
        // entrees is their sum, 152 000.
        const TTotauxCategorie t = totauxCategorie(rows);
        QCOMPARE(t.versements, 102000.0);
        QCOMPARE(t.autres, 50000.0);
        QCOMPARE(t.entrees, 152000.0);

        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournalParCategorie(rows, QStringLiteral("Par catégorie"), true, true, "FR"));
        // The whole body is compared in print order: the payment column heads, then each group's
        // header, rows and sub-total, then the "Autres recettes" heading and its own column heads
        // before the other incomes, then the three totals with their words and the note on what
        // they count. Any added, removed or reordered text fails here.
        QCOMPARE(corps(doc),
                 (QStringList{
                     "QRLabelmat=Mat.", "QRLabelNoms=Nom(s) et Prénom(s)", "QRLabelclasse=Classe", "QRLabelmontant=Montant",
                     "QRLabelop_date=Date", "QRLabelnumero=N° Reçu", "QRLabelutilisateur=Utilisateur",
                     "QRDBTextGroupe=Fournitures",
                     "QRDBTextmat=F006", "QRDBTextNoms=FOUDA Jean", "QRDBTextclasse=1TA", "QRDBTextmontant=12 000",
                     "QRDBTextop_date=03/10/2024", "QRDBTextnumero=00005/24", "QRDBTextutilisateur=admin",
                     "QRLabelSousTotal=Sous-total :", "QRExprSousTotal=12 000",
                     "QRDBTextGroupe=Frais académiques",
                     "QRDBTextmat=A001", "QRDBTextNoms=ABENA Paul", "QRDBTextclasse=6EA", "QRDBTextmontant=40 000",
                     "QRDBTextop_date=01/10/2024", "QRDBTextnumero=00001/24", "QRDBTextutilisateur=caisse",
                     "QRDBTextmat=C003", "QRDBTextNoms=CHOUPO Eric", "QRDBTextclasse=6EB", "QRDBTextmontant=20 000",
                     "QRDBTextop_date=01/10/2024", "QRDBTextnumero=00002/24", "QRDBTextutilisateur=admin",
                     "QRDBTextmat=D004", "QRDBTextNoms=DIKA Anne", "QRDBTextclasse=6EB", "QRDBTextmontant=25 000",
                     "QRDBTextop_date=03/10/2024", "QRDBTextnumero=00004/24", "QRDBTextutilisateur=caisse",
                     "QRLabelSousTotal=Sous-total :", "QRExprSousTotal=85 000",
                     "QRDBTextGroupe=Sans catégorie",
                     "QRDBTextmat=A001", "QRDBTextNoms=ABENA Paul", "QRDBTextclasse=6EA", "QRDBTextmontant=5 000",
                     "QRDBTextop_date=01/10/2024", "QRDBTextnumero=00001/24", "QRDBTextutilisateur=caisse",
                     "QRLabelSousTotal=Sous-total :", "QRExprSousTotal=5 000",
                     "QRLabelAutresRecettes=Autres recettes", "QRLabelAutreDate=Date", "QRLabelAutreMontant=Montant",
                     "QRLabelAutreCommentaire=Commentaire",
                     "QRDBTextGroupe=Location",
                     "QRDBTextAutreDate=02/10/2024", "QRDBTextAutreMontant=50 000",
                     "QRDBTextAutreCommentaire=Salle des fêtes",
                     "QRLabelSousTotalAutre=Sous-total :", "QRExprSousTotalAutre=50 000",
                     "QRLabelTotalVersements=Total des versements des élèves : 102 000F CFA",
                     "QRLabelTotalVersementsEnLettres=" + montantEnLettres(102000),
                     "QRLabelTotalAutres=Total des autres entrées : 50 000F CFA",
                     "QRLabelTotalAutresEnLettres=" + montantEnLettres(50000),
                     "QRLabelTotalEntrees=Total des entrées : 152 000F CFA",
                     "QRLabelTotalEntreesEnLettres=" + montantEnLettres(152000),
                     "QRLabelContenuTotal=Le total des entrées compte les versements des élèves sur les frais choisis "
                     "et les autres recettes de la période."}));
        QVERIFY_THROWS_NO_EXCEPTION(pdf(doc, QStringLiteral("journal_par_categorie")));

        // Without other incomes: neither their rows nor their total.
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesJournalParCategorie(octobre(), false));
        // Without other incomes, only the five payment rows remain, and the entries total falls
        // back to the payments' 102 000.
        QCOMPARE(rows.rowCount(), 5);
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournalParCategorie(rows, QStringLiteral("T"), true, false, "FR"));
        QVERIFY(textes(doc, {"QRLabelTotalAutres", "QRLabelAutresRecettes"}).isEmpty());
        QCOMPARE(textes(doc, {"QRLabelTotalEntrees", "QRLabelContenuTotal"}),
                 (QStringList{"QRLabelTotalEntrees=Total des entrées : 102 000F CFA",
                              "QRLabelContenuTotal=Le total des entrées compte les versements des élèves sur les frais "
                              "choisis, sans les autres recettes."}));
    }

    // Only other incomes: no fee ticked, the payments total reads 0 with no words.
    void autresRecettesSeules()
    {
        // No fee is ticked but other incomes are asked for. The category journal accepts this,
        // while the journal by fee refuses an empty fee list.
        TJournalOptions o = octobre();
        o.idsFrais.clear();
        TReportData rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = donneesJournalParCategorie(o, true));
        QCOMPARE(colonne(rows, "group_label"), QStringList{"Location"});
        // The first four columns are the same even with no payment row. The hand-built rows of the
        // next tests use this layout.
        QCOMPARE(rows.columns().mid(0, 4), (QStringList{"row_type", "sort_section", "sort_category", "group_label"}));
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournalParCategorie(rows, QStringLiteral("T"), false, true, "FR"));
        // The payments total reads 0 and, as the expected list shows, no words element is printed
        // for it. The entries total equals the 50 000 of other incomes.
        QCOMPARE(textes(doc, {"QRLabelTotalVersements", "QRLabelTotalVersementsEnLettres", "QRLabelTotalEntrees"}),
                 (QStringList{"QRLabelTotalVersements=Total des versements des élèves : 0F CFA",
                              "QRLabelTotalEntrees=Total des entrées : 50 000F CFA"}));
        // The payment column heads do not head other incomes: theirs do, and
        // the heading "Autres recettes" waits for a second group.
        QVERIFY(textes(doc, {"QRLabelmat"}).isEmpty());
        // With other incomes as the only group, the page still carries their column heads.
        QVERIFY(textes(doc, {"QRLabelAutresRecettes"}).isEmpty());
        QCOMPARE(textes(doc, {"QRLabelAutreDate", "QRLabelAutreMontant", "QRLabelAutreCommentaire"}),
                 (QStringList{"QRLabelAutreDate=Date", "QRLabelAutreMontant=Montant",
                              "QRLabelAutreCommentaire=Commentaire"}));
    }

    // Other incomes running over several pages: a page that begins with
    // them carries their own column heads, not the payments' ones; the
    // heading "Autres recettes" opens them once.
    void autresRecettesEnHautDePage()
    {
        // Rows built by hand with the journal's columns. Rows of type 1 carry payment fields and
        // rows of type 2 other-income fields. One payment is followed by 120 incomes of 1 000,
        // enough for the incomes to run over at least two pages.
        TReportData rows(QStringList{"row_type", "sort_section", "sort_category", "group_label", "mat", "nom", "pnom",
                                     "classe", "montant", "op_date", "numero", "utilisateur", "comment"});
        rows.addRow({{"row_type", 1}, {"group_label", "Frais académiques"}, {"mat", "A001"}, {"nom", "ABENA"},
                     {"pnom", "Paul"}, {"classe", "6EA"}, {"montant", 40000.0}, {"op_date", d1}, {"numero", "00001/24"},
                     {"utilisateur", "caisse"}});
        for (int i = 0; i < 120; ++i)
            rows.addRow({{"row_type", 2}, {"group_label", "Location"}, {"montant", 1000.0}, {"op_date", d1},
                         {"comment", QStringLiteral("Salle %1").arg(i)}});
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournalParCategorie(rows, QStringLiteral("T"), true, true, "FR"));
        QVERIFY(doc.pageCount() >= 3);
        QCOMPARE(textes(doc, {"QRLabelAutresRecettes"}).size(), 1);
        int pagesAutres = 0;
        // For each page, the first detail element tells which kind of row opens it. Only the head
        // labels seen before that element count as the page's column heads.
        for (int page = 1; page <= doc.pageCount(); ++page) {
            QString premier;
            QStringList entetes;
            // The whole dump is scanned once per page, keeping the lines whose first field is that
            // page number.
            for (const QString &l : doc.dumpLines()) {
                const QStringList f = l.split(QLatin1Char('\t'));
                if (f.size() < 4 || f.at(0).toInt() != page)
                    continue;
                if (f.at(1) == QLatin1String("DetailBand") && premier.isEmpty())
                    premier = f.at(2);
                if (premier.isEmpty() && (f.at(2) == QLatin1String("QRLabelAutreDate") || f.at(2) == QLatin1String("QRLabelmat")))
                    entetes << f.at(2);
            }
            // A page opening with other incomes must show only their date head. Any other page
            // must open with a payment row under the payment heads alone, which page 1 does.
            if (premier == QLatin1String("QRDBTextAutreDate")) {
                ++pagesAutres;
                QVERIFY2(entetes == QStringList{"QRLabelAutreDate"}, qPrintable(QString::number(page) + entetes.join(',')));
            } else {
                QCOMPARE(premier, QStringLiteral("QRDBTextmat"));
                QCOMPARE(entetes, QStringList{"QRLabelmat"});
            }
        }
        // At least two pages must open with other incomes, so the repeated heads were checked more
        // than once.
        QVERIFY(pagesAutres >= 2);
        QVERIFY_THROWS_NO_EXCEPTION(pdf(doc, QStringLiteral("autres_recettes_pages")));
    }

    // However many payment rows come first, the heading "Autres recettes"
    // (with its column heads) prints on the page of its first row, and that
    // page carries one set of other incomes' column heads.
    void autresRecettesEnPiedDePage()
    {
        int ouvrePage = 0;
        // Every count from 1 to 60 payment rows is tried, so that the turn from payments to other
        // incomes falls at each position on a page, the foot included.
        for (int versements = 1; versements <= 60; ++versements) {
            TReportData rows(QStringList{"row_type", "sort_section", "sort_category", "group_label", "mat", "nom", "pnom",
                                         "classe", "montant", "op_date", "numero", "utilisateur", "comment"});
            for (int i = 0; i < versements; ++i)
                rows.addRow({{"row_type", 1}, {"group_label", "Frais académiques"}, {"mat", "A001"}, {"nom", "ABENA"},
                             {"pnom", "Paul"}, {"classe", "6EA"}, {"montant", 1000.0}, {"op_date", d1},
                             {"numero", QStringLiteral("%1/24").arg(i + 1, 5, 10, QLatin1Char('0'))},
                             {"utilisateur", "caisse"}});
            for (int i = 0; i < 3; ++i)
                rows.addRow({{"row_type", 2}, {"group_label", "Location"}, {"montant", 5000.0}, {"op_date", d1},
                             {"comment", QStringLiteral("Salle %1").arg(i)}});
            TReportDocument doc;
            QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournalParCategorie(rows, QStringLiteral("T"), true, true, "FR"));
            // Page of the heading, of its first row, the other incomes' column
            // heads on the heading's page, payment rows above it on that page.
            int pageTitre = 0, pageLigne = 0, paiementsAvant = 0, paiementsPage = 0, page = 0;
            // Counts the other incomes' date heads per page, so the heading's page can be required
            // to carry exactly one set.
            QMap<int, int> tetesAutres;
            for (const QString &l : doc.dumpLines()) {
                const QStringList f = l.split(QLatin1Char('\t'));
                // Payment rows are counted per page and reset when the page field changes.
                // paiementsAvant therefore holds the payments printed above the heading on its own
                // page.
                if (f.at(0).toInt() != page) {
                    page = f.at(0).toInt();
                    paiementsPage = 0;
                }
                if (f.at(2) == QLatin1String("QRLabelAutresRecettes")) {
                    pageTitre = page;
                    paiementsAvant = paiementsPage;
                } else if (f.at(2) == QLatin1String("QRDBTextAutreDate") && pageLigne == 0) {
                    pageLigne = page;
                } else if (f.at(2) == QLatin1String("QRDBTextmat")) {
                    ++paiementsPage;
                }
                if (f.at(2) == QLatin1String("QRLabelAutreDate"))
                    ++tetesAutres[page];
            }
            const QString cas = QStringLiteral("%1 versements").arg(versements);
            QVERIFY2(pageTitre > 0, qPrintable(cas));
            QVERIFY2(pageLigne == pageTitre, qPrintable(cas + QStringLiteral(": heading on page %1, its row on %2").arg(pageTitre).arg(pageLigne)));
            QVERIFY2(tetesAutres.value(pageTitre) == 1,
                     qPrintable(cas + QStringLiteral(": %1 sets of column heads").arg(tetesAutres.value(pageTitre))));
            // The first count whose heading opens a page after page 1, with no payment above it,
            // is kept and exported as a PDF. The final check needs at least one such count, so the
            // page-top case was really met.
            if (pageTitre > 1 && paiementsAvant == 0 && ouvrePage == 0) {
                ouvrePage = versements;
                QVERIFY_THROWS_NO_EXCEPTION(pdf(doc, QStringLiteral("autres_recettes_pied_de_page")));
            }
        }
        // Some count of payments brought the heading to the top of a page.
        QVERIFY(ouvrePage > 0);
    }

    void exportParCategorie()
    {
        // The folder answer is planned before each export, so both workbooks are written into the
        // temporary directory.
        QTemporaryDir dir;
        services.prompts.answers = {dir.path()};
        QString chemin;
        QVERIFY_THROWS_NO_EXCEPTION(chemin = ExportJournalParCategorieToExcel(octobre(), true, {}, QStringLiteral("T")));
        QCOMPARE(QFileInfo(chemin).fileName(), QStringLiteral("JOURNAL_VERSEMENTS_PAR_CATEGORIE.xlsx"));
        std::unique_ptr<TWorkbookReader> book;
        QVERIFY_THROWS_NO_EXCEPTION(book = TWorkbookReader::open(chemin));
        // The lambda reads book by reference, so once book is reassigned below it reads the second
        // workbook.
        auto ligne = [&](int r) {
            QStringList out;
            for (int c = 1; c <= book->columnCount(); ++c)
                out << book->cellText(r, c);
            return out;
        };
        // Eleven columns with names of their own, not the report's field names.
        QCOMPARE(ligne(4), (QStringList{"type_ligne", "categorie", "matricule", "nom", "prenom", "classe", "montant",
                                        "date_operation", "numero_recu", "utilisateur", "commentaire"}));
        QStringList categories, montants;
        for (int r = 5; r <= book->rowCount(); ++r) {
            categories << book->cellText(r, 2);
            montants << book->cellText(r, 7);
        }
        // A receipt paying three fees gives three rows.
        QCOMPARE(categories, (QStringList{"Fournitures", "Frais académiques", "Frais académiques", "Frais académiques",
                                          "Frais académiques", "Sans catégorie", "Location"}));
        // One row per fee line. 00001 gives 30 000 and 10 000 under Frais académiques and 5 000
        // under Sans catégorie; with 12 000, 20 000, 25 000 and the 50 000 income, that makes
        // seven rows.
        QCOMPARE(montants, (QStringList{"12000", "30000", "10000", "20000", "25000", "5000", "50000"}));
        // The other income comes last and is typed "Autre recette" in the first column.
        QCOMPARE(ligne(book->rowCount()).mid(0, 2), (QStringList{"Autre recette", "Location"}));
        const QMap<QString, QString> cellules = stockage(chemin);
        // The first data row (a payment) and the last (the other income) both store the amount and
        // the date as numbers with the same formats.
        for (const QString &r : {QStringLiteral("5"), QString::number(book->rowCount())}) {
            QCOMPARE(cellules.value("G" + r), QStringLiteral("number\t#,##0.00"));
            QCOMPARE(cellules.value("H" + r), QStringLiteral("number\tdd/mm/yyyy"));
        }

        // Other incomes alone keep the same columns.
        TJournalOptions o = octobre();
        // With no fee, only the other income is written, and the "autres" suffix gives a file of
        // its own.
        o.idsFrais.clear();
        services.prompts.answers = {dir.path()};
        QVERIFY_THROWS_NO_EXCEPTION(chemin = ExportJournalParCategorieToExcel(o, true, QStringLiteral("autres"), QStringLiteral("T")));
        QCOMPARE(QFileInfo(chemin).fileName(), QStringLiteral("JOURNAL_VERSEMENTS_PAR_CATEGORIE_autres.xlsx"));
        QVERIFY_THROWS_NO_EXCEPTION(book = TWorkbookReader::open(chemin));
        QCOMPARE(ligne(4).first(), QStringLiteral("type_ligne"));
        QCOMPARE(ligne(5).mid(0, 2), (QStringList{"Autre recette", "Location"}));
        QCOMPARE(ligne(5).at(6), QStringLiteral("50000"));
        // Rows 1 to 4 are laid out as before, followed by a single data row for the 50 000 income.
        QCOMPARE(book->rowCount(), 5);
    }

    // Lines read class|paid|headcount. 6EA has 00001's 45 000 (30 000 + 10 000 + 5 000) from one
    // student. 6EB has 20 000 + 25 000 = 45 000 from two students.
    void journalResume_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QStringList>("attendues");
        // class|paid|headcount; ABENA's 10 000 on the Inscription row taken
        // back since still counts, as in the journal by fee.
        QTest::newRow("every class, 0 where nothing was paid")
            << "" << QStringList{"6EA -- 6ème A|45 000|1", "6EB -- Form 1 B|45 000|2", "5EA -- 5ème A|0|0",
                                 "1TA -- 1ère TA|12 000|1"};
        // Positive payments only drops 5EA, whose paid amount is 0.
        QTest::newRow("positive payments only")
            << "p" << QStringList{"6EA -- 6ème A|45 000|1", "6EB -- Form 1 B|45 000|2", "1TA -- 1ère TA|12 000|1"};
        // Leaving D004 out leaves 6EB with 20 000 from one student.
        QTest::newRow("excluded left out")
            << "x" << QStringList{"6EA -- 6ème A|45 000|1", "6EB -- Form 1 B|20 000|1", "5EA -- 5ème A|0|0",
                                  "1TA -- 1ère TA|12 000|1"};
        // The 'caisse' login within section 1 gives 6EA 45 000 and, for 6EB, only D004's 25 000.
        // 5EA stays at 0 because positives-only is off, and 1TA lies outside section 1.
        QTest::newRow("one user, one section") << "uS" << QStringList{"6EA -- 6ème A|45 000|1", "6EB -- Form 1 B|25 000|1",
                                                                      "5EA -- 5ème A|0|0"};
        // Cancelled receipts with positives only leave A001's 00003 of 15 000.
        QTest::newRow("cancelled") << "Ap" << QStringList{"6EA -- 6ème A|15 000|1"};
    }
    void journalResume()
    {
        QFETCH(QString, cas);
        QFETCH(QStringList, attendues);
        TJournalResumeOptions o;
        o.debut = d1;
        o.fin = d31;
        // The letter S keeps section 1 alone; otherwise both sections are asked for.
        o.idsSections = cas.contains(QLatin1Char('S')) ? QList<int>{1} : QList<int>{1, 2};
        o.idsFrais = {scolarite, inscription, apee, tenue};
        o.positifsSeulement = cas.contains(QLatin1Char('p'));
        o.ignorerExclus = cas.contains(QLatin1Char('x'));
        o.annules = cas.contains(QLatin1Char('A'));
        if (cas.contains(QLatin1Char('u')))
            o.login = QStringLiteral("caisse");
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournalResume(donneesJournalResume(o), QStringLiteral("Résumé")));
        QCOMPARE(lignes(doc, QStringLiteral("QRDBTextcode_classe")), attendues);
    }

    // Totals are given per level, then per section, then overall. Sixième has 45 000 + 45 000 = 90
    // 000 from 3 students, Cinquième 0 from 0, Général 90 000 from 3, Technique 12 000 from 1, and
    // the grand total 102 000 from 4 students.
    void documentResume()
    {
        TJournalResumeOptions o;
        o.debut = d1;
        o.fin = d31;
        o.idsSections = {1, 2};
        o.idsFrais = {scolarite, inscription, apee, tenue};
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentJournalResume(donneesJournalResume(o), QStringLiteral("Résumé")));
        QCOMPARE(textes(doc, {"QRExprSection", "QRExprNiveau", "QRExprNiveauTOTAL_VERSE", "QRExprNiveaueffectif",
                              "QRExprSectionTotal", "QRExprSectionTOTAL_VERSE", "QRExprSectioneffectif", "QRLabelTotal",
                              "QRExprTotalTOTAL_VERSE", "QRExprTotaleffectif"}),
                 (QStringList{"QRExprSection=ESG -- Général",
                              "QRExprNiveau=Total des versements niveau Sixième", "QRExprNiveauTOTAL_VERSE=90 000",
                              "QRExprNiveaueffectif=3",
                              "QRExprNiveau=Total des versements niveau Cinquième", "QRExprNiveauTOTAL_VERSE=0",
                              "QRExprNiveaueffectif=0",
                              "QRExprSectionTotal=Total des versements section Général", "QRExprSectionTOTAL_VERSE=90 000",
                              "QRExprSectioneffectif=3",
                              "QRExprSection=TEC -- Technique",
                              "QRExprNiveau=Total des versements niveau Première année", "QRExprNiveauTOTAL_VERSE=12 000",
                              "QRExprNiveaueffectif=1",
                              "QRExprSectionTotal=Total des versements section Technique",
                              "QRExprSectionTOTAL_VERSE=12 000", "QRExprSectioneffectif=1",
                              "QRLabelTotal=Total des Versement :", "QRExprTotalTOTAL_VERSE=102 000",
                              "QRExprTotaleffectif=4"}));
        QCOMPARE(textes(doc, {"QRLabelContenuTotal"}),
                 QStringList{"QRLabelContenuTotal=Versé : part des reçus de la période versée sur les frais choisis, "
                             "sans les autres recettes."});
        // The same receipts as the journal by category of the same fees.
        QCOMPARE(totauxCategorie(donneesJournalParCategorie(octobre(), false)).versements, 102000.0);
        QVERIFY_THROWS_NO_EXCEPTION(pdf(doc, QStringLiteral("journal_resume")));
    }

    // The statements of standing count a receipt's lines as the journals do,
    // the line on the Inscription row taken back since included.
    void bilansCommeLesJournaux()
    {
        // The journal runs to 30/11 so that it also counts 00006. The statements below are read
        // without a period, and the test expects all three to agree.
        TJournalOptions o = octobre();
        o.fin = QDate(2024, 11, 30);
        const QList<int> frais = {scolarite, inscription, apee, tenue};
        double journal = 0, resume = 0, detaille = 0;
        QVERIFY_THROWS_NO_EXCEPTION(journal = totalDesLignes(donneesJournalParFrais(o)));
        // The summary statement for sections 1 and 2 and the four fees, adding up its TOTAL_VERSE
        // column.
        QVERIFY_THROWS_NO_EXCEPTION(resume = totalDesLignes(bilan::donneesBilanResume({1, 2}, frais, false), "TOTAL_VERSE"));
        bilan::TBilanDetailleOptions d;
        d.idsFrais = frais;
        TReportData rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = bilan::donneesBilanDetaille(d));
        detaille = totalDesLignes(rows, "TOTAL_VERSE");
        // 45 000 + 20 000 + 25 000 + 12 000 + 10 000 = 112 000. The cancelled 00003 is not
        // counted.
        QCOMPARE(journal, 112000.0);
        QCOMPARE(resume, journal);
        QCOMPARE(detaille, journal);
        // A001's line on the detailed statement shows 45 000, so the 10 000 paid on its taken-back
        // Inscription row is included.
        for (const QVariantMap &r : rows.rows())
            if (r.value("mat").toString() == QLatin1String("A001"))
                QCOMPARE(r.value("TOTAL_VERSE").toDouble(), 45000.0);
    }

    void versementsDUnEleve()
    {
        TEleveJournal e;
        // The class text combines code and label as "code -- label".
        QVERIFY_THROWS_NO_EXCEPTION(e = eleveDuJournal(QStringLiteral("A001")));
        QCOMPARE(e.nom, QStringLiteral("ABENA Paul"));
        QCOMPARE(e.classe, QStringLiteral("6EA -- 6ème A"));
        QCOMPARE(titreVersementsEleve(QStringLiteral("FR"), e.nom, e.classe),
                 QStringLiteral("Liste des versements effectués par l'élève ABENA Paul en classe de 6EA -- 6ème A"));
        QCOMPARE(titreVersementsEleve(QStringLiteral("EN"), e.nom, e.classe),
                 QStringLiteral("List of payments done by the student ABENA Paul of class 6EA -- 6ème A"));

        // From the picker's opener: only valid receipts, French words whatever the language.
        payfix::parametre(*db, QStringLiteral("VELTOR_SCHOOL_DEFAULT_LANGUAGE"), QStringLiteral("EN"));
        // The default language is EN only around this call and set back to FR right after, so the
        // following tests print in French.
        TFormImprimeListeVersementEleve::open(nullptr, QStringLiteral("C003"));
        payfix::parametre(*db, QStringLiteral("VELTOR_SCHOOL_DEFAULT_LANGUAGE"), QStringLiteral("FR"));
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(titresSortis.first(), QStringLiteral("List of payments done by the student CHOUPO Eric of class 6EB -- Form 1 B"));
        // No period applies to the per-student list. C003's October 00002 and November 00006 both
        // appear, 20 000 + 10 000 = 30 000. Each row holds a running number, receipt, amount, date
        // and login.
        QCOMPARE(lignes(sorties.first(), QStringLiteral("QRDBTextNumero")),
                 (QStringList{"1|00002/24|20 000|01/10/2024|admin", "2|00006/24|10 000|12/11/2024|caisse"}));
        QCOMPARE(textes(sorties.first(), {"QRLabelMontantTotal", "QRLabelMontantTotalEnLettres", "QRLabelContenuTotal"}),
                 (QStringList{"QRLabelMontantTotal=Montant total des versements : 30 000F CFA",
                              "QRLabelMontantTotalEnLettres=" + montantEnLettres(30000),
                              "QRLabelContenuTotal=Ce total compte les reçus valides de l'élève."}));
        QVERIFY_THROWS_NO_EXCEPTION(pdf(sorties.first(), QStringLiteral("versements_eleve")));

        // E005 has no receipts. A warning is shown and nothing is output, so sorties stays at one.
        TFormImprimeListeVersementEleve::open(nullptr, QStringLiteral("E005"));
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning),
                 QStringList{"Aucun versement effectué par cet élève."});
    }

    // Driven as a user: the journal by fee, its lists, refusals and export.
    void ecranJournalParFrais()
    {
        // The screen starts with the bank choice hidden, cancelled receipts set to "Non" and every
        // user. Its lists are filled from the seeded data.
        TSelectDate form(TSelectDate::Mode::JournalParFrais);
        QCOMPARE(form.windowTitle().endsWith(QStringLiteral(" - Sélectionner une période")), true);
        auto *portee = testsupport::child<QListWidget>(&form, QStringLiteral("CheckListBoxPortee"));
        auto *frais = testsupport::child<QListWidget>(&form, QStringLiteral("CheckListBoxFrais"));
        auto *valider = testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnValider"));
        QVERIFY(portee && frais && valider);
        QVERIFY(!testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxBanque"))->isVisibleTo(&form));
        QCOMPARE(testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxAnnules"))->currentText(), QStringLiteral("Non"));
        QCOMPARE(testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxUtilisateur"))->itemText(0),
                 QStringLiteral("Tout"));
        // Classes by level order, every one ticked; every fee attached somewhere.
        QCOMPARE(portee->count(), 4);
        // Four classes in level order, every one ticked, with 6EA first. The fee items read label
        // and amount, e.g. "APEE -- 5 000", in label order.
        QCOMPARE(portee->item(0)->text(), QStringLiteral("6EA -- 6ème A"));
        QCOMPARE(frais->count(), 4);
        QCOMPARE(frais->item(0)->text(), QStringLiteral("APEE -- 5 000"));

        // The dates are set directly on the date edits. Validating prints through the hook.
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"))->setDate(d1);
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditAu"))->setDate(d31);
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        // Every class ticked gives "Tous/Toutes" and every fee ticked names none. The total of 102
        // 000 equals that of the category journal.
        QCOMPARE(titresSortis.last(),
                 QStringLiteral("Liste des Versements , Classes :Tous/Toutes, période du 01/10/2024 au 31/10/2024"));
        QCOMPARE(textes(sorties.last(), {"QRLabelMontantTotal"}),
                 QStringList{"QRLabelMontantTotal=Montant total des versements : 102 000F CFA"});

        // Two classes and two fees ticked: both in the title.
        for (int i = 0; i < portee->count(); ++i)
            portee->item(i)->setCheckState(i < 2 ? Qt::Checked : Qt::Unchecked);
        // Fees are ticked by label prefix, because each item text carries the amount after " -- ".
        for (int i = 0; i < frais->count(); ++i)
            frais->item(i)->setCheckState(frais->item(i)->text().startsWith(QStringLiteral("Scolarité"))
                                                  || frais->item(i)->text().startsWith(QStringLiteral("Inscription"))
                                              ? Qt::Checked
                                              : Qt::Unchecked);
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(sorties.size(), 2);
        // Fees are named in list order, Inscription before Scolarité. The three rows are 00001,
        // 00002 and 00004.
        QCOMPARE(titresSortis.last(), QStringLiteral("Liste des Versements , Inscription, Scolarité, Classes :6EA,6EB,"
                                                     "période du 01/10/2024 au 31/10/2024"));
        QCOMPARE(lignes(sorties.last(), QStringLiteral("QRDBTextNumero")).size(), 3);

        // A typed title replaces the built one.
        QTest::keyClicks(testsupport::child<QLineEdit>(&form, QStringLiteral("EditTitre")), QStringLiteral("Caisse du mois"));
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(titresSortis.last(), QStringLiteral("Caisse du mois"));
        // The field is cleared again so the following prints use built titles.
        testsupport::child<QLineEdit>(&form, QStringLiteral("EditTitre"))->clear();

        // No fee ticked, then nothing in the scope.
        for (int i = 0; i < frais->count(); ++i)
            frais->item(i)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{"Aucun frais sélectionné."});
        // Reset so that the next error list holds only the next message.
        services.reset();
        // The select-all box toggles the scope. Here it leaves no class ticked, so the fee list
        // empties and the "no element" label shows.
        testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxToutSelectionnerPortee"))->click();
        QCOMPARE(frais->count(), 0);
        QVERIFY(testsupport::child<QLabel>(&form, QStringLiteral("LabelAucunElement"))->isVisibleTo(&form));
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{"Aucun élement (Classe/Niveau/Section) sélectionné"});
        // Neither refusal printed anything, so three outputs remain.
        QCOMPARE(sorties.size(), 3);

        // By level (levels by rank): the fees of the ticked level only.
        services.reset();
        // Switching to levels lists three levels in rank order with none ticked, so no fee is
        // offered until one is ticked.
        testsupport::child<QRadioButton>(&form, QStringLiteral("RadioButtonParNiveau"))->click();
        QCOMPARE(portee->count(), 3);
        QCOMPARE(frais->count(), 0);
        QCOMPARE(portee->item(1)->text(), QStringLiteral("1T -- Première année"));
        // Ticking 1T offers Tenue alone, and the print holds the single receipt of F006.
        portee->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(frais->count(), 1);
        QCOMPARE(frais->item(0)->text(), QStringLiteral("Tenue -- 12 000"));
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(sorties.size(), 4);
        QCOMPARE(titresSortis.last(),
                 QStringLiteral("Liste des Versements , Niveaux :1T, période du 01/10/2024 au 31/10/2024"));
        QCOMPARE(lignes(sorties.last(), QStringLiteral("QRDBTextNumero")),
                 QStringList{"1|00005/24|F006|FOUDA Jean|1TA|12 000|03/10/2024|admin"});
    }

    void ecranExportEtBanque()
    {
        // The directory outlives both forms, so both exports and their checks see the same folder.
        QTemporaryDir dir;
        {
            TSelectDate form(TSelectDate::Mode::JournalParFrais);
            testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"))->setDate(d1);
            testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditAu"))->setDate(d31);
            auto *exporter = testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxExporter"));
            auto *suffixe = testsupport::child<QLineEdit>(&form, QStringLiteral("EditSuffixe"));
            // The suffix field opens only once export is ticked.
            QVERIFY(!suffixe->isEnabled());
            exporter->click();
            QVERIFY(suffixe->isEnabled());
            QTest::keyClicks(suffixe, QStringLiteral("oct"));
            services.prompts.answers = {dir.path()};
            QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnValider")), Qt::LeftButton);
            // With export ticked, validating writes a workbook and prints nothing.
            QVERIFY(sorties.isEmpty());
            QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("JOURNAL_VERSEMENTS_oct.xlsx"))));
            std::unique_ptr<TWorkbookReader> book;
            QVERIFY_THROWS_NO_EXCEPTION(book = TWorkbookReader::open(dir.filePath(QStringLiteral("JOURNAL_VERSEMENTS_oct.xlsx"))));
            // The workbook title uses "Classes :All", the export wording for a fully ticked scope.
            QCOMPARE(book->cellText(1, 1),
                     QStringLiteral("Liste des Versements , Classes :All, période du 01/10/2024 au 31/10/2024"));
            // Exported again: refused, the first workbook stays.
            services.reset();
            // The same suffix and the same folder again, so the file name collides with the first
            // workbook.
            services.prompts.answers = {dir.path()};
            QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnValider")), Qt::LeftButton);
            // One error ending in "Existe déjà.": the second export found the first file and
            // stopped.
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Error).size(), 1);
            QVERIFY(services.prompts.texts(TPromptService::Kind::Error).first().endsWith(QStringLiteral("Existe déjà.")));
            // Nothing ticked in the scope list: the export's own message.
            services.reset();
            // Unticking the whole scope makes the export, not the print, refuse, with its own
            // message.
            testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxToutSelectionnerPortee"))->click();
            QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnValider")), Qt::LeftButton);
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{"Aucun élement sélectionné"});
        }
        {
            TSelectDate form(TSelectDate::Mode::ListingParBanque);
            // In bank mode the fee group is hidden and the bank choice is shown.
            QVERIFY(!testsupport::child<QGroupBox>(&form, QStringLiteral("GroupBoxFrais"))->isVisibleTo(&form));
            QVERIFY(testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxBanque"))->isVisibleTo(&form));
            auto *banques = testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxBanque"));
            banques->setCurrentIndex(banques->findText(QStringLiteral("Banque Centrale")));
            testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"))->setDate(d1);
            testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditAu"))->setDate(d31);
            services.reset();
            QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnValider")), Qt::LeftButton);
            QCOMPARE(sorties.size(), 1);
            QCOMPARE(titresSortis.last(), QStringLiteral("Listing des opérations   à la banque Banque Centrale, "
                                                         "Classes :Tous/Toutes,  période du 01/10/2024 au 31/10/2024"));
            // The listing holds the two bank 2 receipts, 00002 and 00004.
            QCOMPARE(lignes(sorties.last(), QStringLiteral("QRDBTextNumero")).size(), 2);
            // A period the wrong way round is refused.
            testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"))->setDate(d31.addDays(1));
            // A start of 01/11 after an end of 31/10 is refused, and nothing more is printed.
            QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnValider")), Qt::LeftButton);
            QCOMPARE(sorties.size(), 1);
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                     QStringList{"La date de début de la période doit précéder sa date de fin."});
        }
    }

    void ecranParCategorie()
    {
        // The box that includes other incomes starts unticked.
        TFormSelectDateVersementsParCategorie form;
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" - Sélectionner une période (versements par catégorie)")));
        auto *inclure = testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxInclureAutres"));
        auto *frais = testsupport::child<QListWidget>(&form, QStringLiteral("CheckListBoxFrais"));
        QVERIFY(inclure && !inclure->isChecked());
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"))->setDate(d1);
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditAu"))->setDate(d31);
        // The select-all box here unticks every fee, as the first item shows.
        testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxToutSelectionnerFrais"))->click();
        QCOMPARE(frais->item(0)->checkState(), Qt::Unchecked);
        auto *valider = testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnValider"));
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{"Aucun frais sélectionné."});
        // Other incomes alone are accepted.
        inclure->click();
        // With other incomes included and no fee, validation is accepted. The title gains " -
        // Regroupement par catégorie" and the payments total reads 0.
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(titresSortis.last(), QStringLiteral("Liste des Versements , Classes :Tous/Toutes, période du 01/10/2024 "
                                                     "au 31/10/2024 - Regroupement par catégorie"));
        QCOMPARE(textes(sorties.last(), {"QRLabelTotalVersements"}),
                 QStringList{"QRLabelTotalVersements=Total des versements des élèves : 0F CFA"});
        // A language without titles: the report's own title.
        payfix::parametre(*db, QStringLiteral("VELTOR_SCHOOL_DEFAULT_LANGUAGE"), QStringLiteral("DE"));
        // With DE the built title is empty, so the report's own title is used. FR is restored
        // right after.
        QTest::mouseClick(valider, Qt::LeftButton);
        payfix::parametre(*db, QStringLiteral("VELTOR_SCHOOL_DEFAULT_LANGUAGE"), QStringLiteral("FR"));
        QCOMPARE(sorties.size(), 2);
        QCOMPARE(titresSortis.last(), QStringLiteral("Journal des versements par catégorie"));
    }

    // Every period screen opens on Monday of this week to today, and one
    // click gives the whole school year: September to August of the year's
    // code, widened to the first and last movement the year holds.
    void periodes()
    {
        // Today is read from the database's CURDATE(); the default period is expected to be
        // computed from it.
        const QDate aujourdhui = db->scalar(QStringLiteral("SELECT CURDATE()")).toDate();
        // The first four characters of the school year code give the starting calendar year, e.g.
        // a code beginning "2024" gives 01/09/2024 to 31/08/2025.
        const int an = session().Annee.left(4).toInt();
        // The bounds widen and never narrow. For a year beginning 2024, the first receipt of
        // 01/10/2024 is later than 01/09/2024, so the start stays 01/09/2024.
        const QDate debutAnnee = std::min(QDate(an, 9, 1), d1);                     // first receipt: 01/10/2024
        const QDate finAnnee = std::max(QDate(an + 1, 8, 31), QDate(2024, 11, 20)); // last other income
        std::pair<QDate, QDate> annee;
        QVERIFY_THROWS_NO_EXCEPTION(annee = periodeAnneeScolaire());
        QCOMPARE(annee.first, debutAnnee);
        QCOMPARE(annee.second, finAnnee);
        TSelectDate parFrais(TSelectDate::Mode::JournalParFrais);
        TSelectDate banque(TSelectDate::Mode::ListingParBanque);
        TFormSelectDateVersementsParCategorie categorie;
        TJournalResumeVersementsForm resume;
        for (QWidget *form : QList<QWidget *>{&parFrais, &banque, &categorie, &resume}) {
            auto *du = testsupport::child<QDateEdit>(form, QStringLiteral("DateEditDu"));
            auto *au = testsupport::child<QDateEdit>(form, QStringLiteral("DateEditAu"));
            // Monday of the current week: dayOfWeek runs from 1 for Monday to 7 for Sunday, so a
            // Thursday (4) goes back 3 days and a Monday stays.
            QCOMPARE(du->date(), aujourdhui.addDays(1 - aujourdhui.dayOfWeek()));
            QCOMPARE(au->date(), aujourdhui);
            auto *bouton = testsupport::child<QPushButton>(form, QStringLiteral("BitBtnAnneeScolaire"));
            // Each of the four forms has the same named button. The form's objectName is printed
            // if the button is missing.
            QVERIFY2(bouton, qPrintable(form->objectName()));
            QTest::mouseClick(bouton, Qt::LeftButton);
            QCOMPARE(du->date(), debutAnnee);
            QCOMPARE(au->date(), finAnnee);
        }
    }

    void ecranJournalResume()
    {
        TJournalResumeVersementsForm form;
        auto *sections = testsupport::child<QListWidget>(&form, QStringLiteral("CheckListBoxSections"));
        auto *frais = testsupport::child<QListWidget>(&form, QStringLiteral("CheckListBoxFrais"));
        auto *imprimer = testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnImprimer"));
        // Two sections and four fees, all ticked, so the first print covers both sections.
        QCOMPARE(sections->count(), 2);
        QCOMPARE(frais->count(), 4);
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"))->setDate(d1);
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditAu"))->setDate(d31);
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(titresSortis.last(), QStringLiteral("Journal résumé des versements , période du 01/10/2024 au 31/10/2024"));

        // "Technique" alone: its fee only, named in the title with the section.
        sections->item(0)->setCheckState(Qt::Unchecked);
        // Unticking Général leaves only Technique's fee, Tenue.
        QCOMPARE(frais->count(), 1);
        // Positives only leaves 1TA as the single line of the print, with 12 000 from one student.
        testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxPositifs"))->click();
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(sorties.size(), 2);
        QCOMPARE(titresSortis.last(),
                 QStringLiteral("Journal résumé des versements , période du 01/10/2024 au 31/10/2024\r\nSection Technique"));
        QCOMPARE(lignes(sorties.last(), QStringLiteral("QRDBTextcode_classe")), QStringList{"1TA -- 1ère TA|12 000|1"});

        // Unticking the only fee gives the fee refusal. Unticking the last section then gives the
        // section refusal, and the count stays at two outputs.
        frais->item(0)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{"Aucun frais sélectionné."});
        services.reset();
        sections->item(1)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(imprimer, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{"Vous devez Sélectionner au moins une Section"});
        QCOMPARE(sorties.size(), 2);
    }
};

TUITIONIX_TEST_MAIN(TestJournalVersements)
} // namespace tst_journalversements

#include "tst_journalversements.moc"
