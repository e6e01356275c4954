/*
 * Tests the financial statements of bilanfin against one fixture of receipts and expenses in early
 * October 2024. initTestCase builds that fixture once in a TestDatabase kept for the whole run.
 * init installs a report output hook that collects each printed document and title into sorties
 * and titres, and cleanup removes it. The tests first check that the grouped per-period queries
 * match the per-day functions day by day, then compare the rows and summary texts of built
 * documents, parsed from dumpLines by lignes and textes, and finally drive both forms through
 * their named widgets.
 */
#include "PaymentFixture.h"
#include "ExpenseFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Money.h"
#include "core/Session.h"
#include "expenses/BilanFinancier.h"
#include "expenses/UnitBilanEntreesSorties.h"
#include "expenses/UnitBilanFinancier.h"
#include "reports/Report.h"
#include "reports/ReportOutput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include "TestMain.h"

namespace tst_bilanfinancier {

using namespace bilanfin;

// Money in and out in early October 2024:
//   30/09  (nothing)
//   01/10  A001 (active) pays Scolarité 30 000 + APEE 5 000, taken by caisse;
//          D004 (suspended) pays Scolarité 20 000, taken by admin
//   02/10  a receipt of A001 for 15 000 (caisse), cancelled; nothing else
//   03/10  an expense of 7 000 (Fonctionnement, recorded by admin), no payment
//   04/10  nothing
//   05/10  B002 (active) pays APEE 10 000 (caisse) - one of its lines sits on
//          an instalment row of another student: a line of his receipt all
//          the same, counted by every statement; expenses 3 000 (Entretien, caisse) and
//          2 000 + 500 (Fonctionnement, admin)
//   06/10  (nothing)
class TestBilanFinancier : public QObject {
    Q_OBJECT
    TestServices services;
    // Held by pointer so the database is created in initTestCase and dropped in cleanupTestCase,
    // shared by every test in between.
    std::unique_ptr<TestDatabase> db;
    // Ids handed back by the fixture helpers; periodiqueEgalParJour maps its positions 1 and 2
    // onto them.
    int scolarite = 0, apee = 0, fonctionnement = 0, entretien = 0;
    // Filled only by the output hook set in init and cleared before each test, so a size of 1
    // means exactly one print during that test.
    QList<TReportDocument> sorties;
    QStringList titres;

    // Picks the student's first instalment row (lowest T.ordre) for the given fee; receipts need
    // these ids, so donner must already have run for that student and fee.
    int trancheEleve(const QString &mat, int idFrais)
    {
        return db->scalar(QStringLiteral("SELECT TE.id FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                         "WHERE TE.mat_eleve = :m AND T.id_frais = :f ORDER BY T.ordre LIMIT 1"),
                          {{QStringLiteral("m"), mat}, {QStringLiteral("f"), idFrais}})
            .toInt();
    }
    // Writes one receipt whose montant_du_versement is the sum of its lines, e.g. 30 000 + 5 000 =
    // 35 000 for A001 on 01/10, then one versement per line on the given instalment row; the time
    // is always 09:00.
    void recu(const QString &numero, const QString &mat, const QString &etat, const QDate &date, const QString &login,
              const QList<std::pair<int, double>> &lignes)
    {
        double total = 0;
        for (const auto &l : lignes)
            total += l.second;
        db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat, date, heure, login_utilisateur, "
                                "montant_du_versement) VALUES (:n, :m, :e, :d, '09:00', :l, :t)"),
                 {{QStringLiteral("n"), numero}, {QStringLiteral("m"), mat}, {QStringLiteral("e"), etat},
                  {QStringLiteral("d"), date}, {QStringLiteral("l"), login}, {QStringLiteral("t"), total}});
        for (const auto &[tranche, montant] : lignes)
            db->exec(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES (:n, :x, :t)"),
                     {{QStringLiteral("n"), numero}, {QStringLiteral("x"), montant}, {QStringLiteral("t"), tranche}});
    }
    // Inserts the expense header, takes its lastInsertId as the expense id, then attaches each
    // (charge, amount) line to it through xfix::ligne.
    void depense(const QString &numero, const QDate &date, const QString &login, const QList<std::pair<int, double>> &lignes)
    {
        const int id = db->exec(QStringLiteral("INSERT INTO depense (numero_depense, date_depense, login_utilisateur) "
                                               "VALUES (:n, :d, :l)"),
                                {{QStringLiteral("n"), numero}, {QStringLiteral("d"), date}, {QStringLiteral("l"), login}})
                           .lastInsertId()
                           .toInt();
        for (const auto &[charge, montant] : lignes)
            xfix::ligne(*db, id, charge, montant);
    }

    // Every fixture date is in October 2024, so tests name them by day of month.
    static QDate oct(int jour) { return QDate(2024, 10, jour); }

    // Each note is expected as the last SummaryBand text of its statement.
    static inline const QString NotePeriodique = QStringLiteral("Entrées : versements des élèves sur les frais choisis (reçus valides), sans les autres recettes. Sorties : dépenses des catégories choisies.");
    static inline const QString NoteEntreesSorties = QStringLiteral("Entrées : versements des élèves (reçus valides), sans les autres recettes. Sorties : dépenses enregistrées.");

    // Monday of this week to today, and the whole school year in one click
    // (September to August of the year's code, widened to the first and
    // last movement the year holds: here the receipts of 01/10/2024).
    void verifierPeriodes(QWidget *form)
    {
        // Today comes from the database's CURDATE rather than the local clock, so the expected
        // defaults use the same date the form sees.
        const QDate aujourdhui = db->scalar(QStringLiteral("SELECT CURDATE()")).toDate();
        auto *du = testsupport::child<QDateEdit>(form, QStringLiteral("DateEditDu"));
        auto *au = testsupport::child<QDateEdit>(form, QStringLiteral("DateEditAu"));
        // Going back dayOfWeek - 1 days lands on Monday: a Wednesday (3) goes back 2 days, a
        // Sunday (7) goes back 6.
        QCOMPARE(du->date(), aujourdhui.addDays(1 - aujourdhui.dayOfWeek()));
        QCOMPARE(au->date(), aujourdhui);
        auto *bouton = testsupport::child<QPushButton>(form, QStringLiteral("BitBtnAnneeScolaire"));
        QVERIFY(bouton);
        QTest::mouseClick(bouton, Qt::LeftButton);
        // The year's start is the first four characters of the session's year code; for a code
        // starting 2024 the range is 01/09/2024 to 31/08/2025, and min/max only widen it when the
        // fixture's 01/10 or 05/10 falls outside.
        const int an = session().Annee.left(4).toInt();
        QCOMPARE(du->date(), std::min(QDate(an, 9, 1), oct(1)));
        QCOMPARE(au->date(), std::max(QDate(an + 1, 8, 31), oct(5)));
    }

    // Each dump line is tab-separated: the band is field 1, the element kind field 2, the text
    // from field 3 on. Only DetailBand lines are kept, and each QRDBTextDate element starts a new
    // row, so date, in and out become "01/10/2024|55 000,00 F cfa|0,00 F cfa".
    static QStringList lignes(const TReportDocument &doc)
    {
        QStringList out, courante;
        for (const QString &l : doc.dumpLines()) {
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.size() < 4 || f.at(1) != QLatin1String("DetailBand"))
                continue;
            if (f.at(2) == QLatin1String("QRDBTextDate") && !courante.isEmpty()) {
                out << courante.join(QLatin1Char('|'));
                courante.clear();
            }
            // Fields from 3 on are joined back with tabs, so a text holding a tab is kept whole.
            courante << f.mid(3).join(QLatin1Char('\t'));
        }
        // The last row has no following date element to close it, so it is flushed here.
        if (!courante.isEmpty())
            out << courante.join(QLatin1Char('|'));
        return out;
    }
    // Returns every text of one band in dump order, e.g. the summary's label, totals and note.
    static QStringList textes(const TReportDocument &doc, const QString &bande)
    {
        QStringList out;
        for (const QString &l : doc.dumpLines()) {
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.size() >= 4 && f.at(1) == bande)
                out << f.mid(3).join(QLatin1Char('\t'));
        }
        return out;
    }
    // Exports under the expenses test output directory; callers only check that the export throws
    // nothing.
    static QString pdf(const TReportDocument &doc, const QString &nom)
    {
        const QString path = testOutputDir(QStringLiteral("expenses")) + QLatin1Char('/') + nom + QStringLiteral(".pdf");
        doc.exportPdf(path);
        return path;
    }

private slots:
    // The fixture order matters: fees before students, donner before any receipt, because
    // trancheEleve looks up the instalment rows donner creates.
    void initTestCase()
    {
        db = std::make_unique<TestDatabase>();
        payfix::ecole(*db);
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES ('admin', SHA1('x'), '1', 'Chef Admin')"));
        scolarite = payfix::frais(*db, QStringLiteral("Scolarité"), 1, {30000, 20000});
        apee = payfix::frais(*db, QStringLiteral("APEE"), 2, {5000, 5000});
        payfix::eleve(*db, QStringLiteral("A001"), QStringLiteral("ABENA"), QStringLiteral("Paul"));
        payfix::eleve(*db, QStringLiteral("B002"), QStringLiteral("BELLA"), QStringLiteral("Marie"));
        payfix::eleve(*db, QStringLiteral("D004"), QStringLiteral("DIKA"), QStringLiteral("Anne"));
        // Sets D004 apart as the suspended student of the fixture; its Scolarité 20 000 on 01/10
        // is what the active-students filter removes (55 000 becomes 35 000).
        db->exec(QStringLiteral("UPDATE eleve SET exclu = '2' WHERE mat = 'D004'"));
        for (const QString &m : {QStringLiteral("A001"), QStringLiteral("B002"), QStringLiteral("D004")}) {
            payfix::donner(*db, m, scolarite);
            payfix::donner(*db, m, apee);
        }
        recu(QStringLiteral("00001/24"), QStringLiteral("A001"), QStringLiteral("V"), oct(1), QStringLiteral("caisse"),
             {{trancheEleve("A001", scolarite), 30000}, {trancheEleve("A001", apee), 5000}});
        recu(QStringLiteral("00002/24"), QStringLiteral("D004"), QStringLiteral("V"), oct(1), QStringLiteral("admin"),
             {{trancheEleve("D004", scolarite), 20000}});
        // State "A" is the cancelled receipt; with no other movement on 02/10, every statement
        // gives zero that day.
        recu(QStringLiteral("00003/24"), QStringLiteral("A001"), QStringLiteral("A"), oct(2), QStringLiteral("caisse"),
             {{trancheEleve("A001", scolarite), 15000}});
        // 1 000 of this receipt sits on a row of D004 (suspended): still a
        // line of B002's receipt, in every statement and whatever the
        // suspension filter says of D004.
        recu(QStringLiteral("00004/24"), QStringLiteral("B002"), QStringLiteral("V"), oct(5), QStringLiteral("caisse"),
             {{trancheEleve("B002", apee), 9000}, {trancheEleve("D004", apee), 1000}});

        fonctionnement = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        entretien = xfix::categorie(*db, QStringLiteral("Entretien"));
        const int electricite = xfix::charge(*db, QStringLiteral("Électricité"), fonctionnement);
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), fonctionnement);
        const int peinture = xfix::charge(*db, QStringLiteral("Peinture"), entretien);
        // Outgoings per day follow from these three: 03/10 is 7 000; 05/10 is 3 000 + 2 000 + 500
        // = 5 500, of which admin's share is 2 500.
        depense(QStringLiteral("2024.10.1"), oct(3), QStringLiteral("admin"), {{electricite, 7000}});
        depense(QStringLiteral("2024.10.2"), oct(5), QStringLiteral("caisse"), {{peinture, 3000}});
        depense(QStringLiteral("2024.10.3"), oct(5), QStringLiteral("admin"), {{electricite, 2000}, {eau, 500}});
        session().Login = QStringLiteral("admin");
    }
    void init()
    {
        services.reset();
        sorties.clear();
        titres.clear();
        // The hook keeps each document and title instead of letting it be shown; the boolean
        // argument is ignored.
        setReportOutputHook([this](const TReportDocument &doc, bool, const QString &titre) {
            sorties << doc;
            titres << titre;
        });
    }
    // Removing the hook after each test leaves no callback that captures this test object.
    void cleanup() { setReportOutputHook(nullptr); }
    void cleanupTestCase() { db.reset(); }

    // One grouped query per column gives, day by day, exactly what the daily
    // definitions give (cancelled receipts, suspended students, several users,
    // days without movement).
    void groupeEgalParJour_data()
    {
        // An empty login and "Tout" both stand for everyone; "personne" is a login with no
        // receipts or expenses.
        QTest::addColumn<bool>("exclure");
        QTest::addColumn<QString>("login");
        QTest::newRow("everyone") << false << "";
        QTest::newRow("everyone, \"Tout\"") << false << "Tout";
        QTest::newRow("everyone, active students") << true << "";
        QTest::newRow("caisse") << false << "caisse";
        QTest::newRow("admin, active students") << true << "admin";
        QTest::newRow("unknown user") << false << "personne";
    }
    void groupeEgalParJour()
    {
        QFETCH(bool, exclure);
        QFETCH(QString, login);
        // 30/09 and 06/10 have no movement, so both ends of the range test empty days.
        const QDate debut = QDate(2024, 9, 30), fin = oct(6);
        QMap<QDate, double> in, out;
        QVERIFY_THROWS_NO_EXCEPTION(in = entreesParJour(exclure, login, debut, fin));
        QVERIFY_THROWS_NO_EXCEPTION(out = sortiesParJour(login, debut, fin));
        for (QDate d = debut; d <= fin; d = d.addDays(1)) {
            double e = -1, s = -1;
            QVERIFY_THROWS_NO_EXCEPTION(e = getTotalEntreesParDate(exclure, login, d));
            QVERIFY_THROWS_NO_EXCEPTION(s = getTotalSortiesParDate(login, d));
            // Amounts are compared in centimes through money::toCentimes, so sums of doubles
            // compare exactly.
            QCOMPARE(money::toCentimes(in.value(d, 0)), money::toCentimes(e));
            QCOMPARE(money::toCentimes(out.value(d, 0)), money::toCentimes(s));
        }
        // And what they give.
        QCOMPARE(getTotalEntreesParDate(false, {}, oct(1)), 55000.0);
        QCOMPARE(getTotalEntreesParDate(true, {}, oct(1)), 35000.0);
        QCOMPARE(getTotalEntreesParDate(false, {}, oct(2)), 0.0);
        QCOMPARE(getTotalEntreesParDate(true, QStringLiteral("caisse"), oct(5)), 10000.0);
        QCOMPARE(getTotalSortiesParDate(QStringLiteral("admin"), oct(5)), 2500.0);
        QCOMPARE(getTotalSortiesParDate({}, oct(5)), 5500.0);
    }

    void periodiqueEgalParJour_data()
    {
        // Data rows name fees and categories by position because their ids exist only after
        // initTestCase; an empty list means no restriction.
        QTest::addColumn<QList<int>>("frais");
        QTest::addColumn<QList<int>>("categories");
        QTest::addColumn<bool>("exclure");
        QTest::newRow("no restriction") << QList<int>{} << QList<int>{} << false;
        QTest::newRow("active students") << QList<int>{} << QList<int>{} << true;
        QTest::newRow("one fee, one category") << QList<int>{1} << QList<int>{1} << false;
        QTest::newRow("other fee and category, active") << QList<int>{2} << QList<int>{2} << true;
    }
    void periodiqueEgalParJour()
    {
        QFETCH(QList<int>, frais);
        QFETCH(QList<int>, categories);
        QFETCH(bool, exclure);
        // Fixture ids by position: 1 = Scolarité / Fonctionnement, 2 = APEE / Entretien.
        QList<int> f, c;
        for (int i : frais)
            f << (i == 1 ? scolarite : apee);
        for (int i : categories)
            c << (i == 1 ? fonctionnement : entretien);
        const QDate debut = QDate(2024, 9, 30), fin = oct(6);
        QMap<QDate, double> in, out;
        QVERIFY_THROWS_NO_EXCEPTION(in = entreesPeriodiques(debut, fin, f, exclure));
        QVERIFY_THROWS_NO_EXCEPTION(out = sortiesPeriodiques(debut, fin, c));
        for (QDate d = debut; d <= fin; d = d.addDays(1)) {
            QCOMPARE(money::toCentimes(in.value(d, 0)), money::toCentimes(entreesDuJour(d, f, exclure)));
            QCOMPARE(money::toCentimes(out.value(d, 0)), money::toCentimes(sortiesDuJour(d, c)));
        }
    }

    // Every calendar day, with zeros where nothing moved; a day with an
    // expense and no payment; cancelled receipts never count.
    void bilanPeriodique()
    {
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentBilanFinancier(donneesBilanFinancier(oct(1), oct(5), {}, {}, false),
                                                                 titreBilanFinancier(oct(1), oct(5))));
        // With no restriction, in totals 55 000 + 10 000 = 65 000 and out totals 7 000 + 5 500 =
        // 12 500, matching the summary.
        QCOMPARE(lignes(doc), (QStringList{"01/10/2024|55 000,00 F cfa|0,00 F cfa",
                                           "02/10/2024|0,00 F cfa|0,00 F cfa",
                                           "03/10/2024|0,00 F cfa|7 000,00 F cfa",
                                           "04/10/2024|0,00 F cfa|0,00 F cfa",
                                           "05/10/2024|10 000,00 F cfa|5 500,00 F cfa"}));
        // The statement says what its columns hold.
        QCOMPARE(textes(doc, QStringLiteral("SummaryBand")),
                 (QStringList{"Total", "65 000,00 F cfa", "12 500,00 F cfa", NotePeriodique}));
        QCOMPARE(textes(doc, QStringLiteral("ColumnHeaderBand")), (QStringList{"Date", "Entrées", "Sorties"}));
        QVERIFY(doc.dump().contains(QStringLiteral("Bilan financier période allant du 01/10/2024 au 05/10/2024")));
        QVERIFY_THROWS_NO_EXCEPTION(pdf(doc, QStringLiteral("bilan_financier")));

        // Restricted to a fee, a category and active students.
        QVERIFY_THROWS_NO_EXCEPTION(doc = documentBilanFinancier(
                                        donneesBilanFinancier(oct(1), oct(5), {scolarite}, {entretien}, true), QStringLiteral("T")));
        // Scolarité only with active students keeps A001's 30 000 and drops D004's; the APEE
        // receipt of 05/10 goes, and Entretien keeps only the 3 000 painting, so 03/10 is now
        // zero.
        QCOMPARE(lignes(doc), (QStringList{"01/10/2024|30 000,00 F cfa|0,00 F cfa",
                                           "02/10/2024|0,00 F cfa|0,00 F cfa",
                                           "03/10/2024|0,00 F cfa|0,00 F cfa",
                                           "04/10/2024|0,00 F cfa|0,00 F cfa",
                                           "05/10/2024|0,00 F cfa|3 000,00 F cfa"}));
        // One day: one line.
        QCOMPARE(donneesBilanFinancier(oct(4), oct(4), {}, {}, false).rowCount(), 1);
    }

    // One line per day: a period longer than two years is refused before
    // anything is read.
    void periodeBornee_data()
    {
        QTest::addColumn<QDate>("debut");
        QTest::addColumn<QDate>("fin");
        // The limit is 731 days counted inclusively: 2024 has 366 days and 2025 has 365, so
        // 01/01/2024 to 31/12/2025 is exactly 731 and one day more is 732.
        QTest::addColumn<int>("lignes"); // -1: refused
        QTest::newRow("one day") << oct(1) << oct(1) << 1;
        QTest::newRow("two years, a leap day among them") << QDate(2024, 1, 1) << QDate(2025, 12, 31) << 731;
        QTest::newRow("one day more") << QDate(2024, 1, 1) << QDate(2026, 1, 1) << -1;
        QTest::newRow("twenty years") << QDate(2000, 1, 1) << QDate(2019, 12, 31) << -1;
        // Even the widest range a date field holds must be refused with its day count, not read.
        QTest::newRow("every day a date field can hold") << QDate(1752, 9, 14) << QDate(9999, 12, 31) << -1;
    }
    void periodeBornee()
    {
        QFETCH(QDate, debut);
        QFETCH(QDate, fin);
        QFETCH(int, lignes);
        TReportData rows;
        // The helper yields "<accepted>" when the call goes through and the refusal text
        // otherwise.
        const QString issue = testsupport::refusal([&] { rows = donneesBilanFinancier(debut, fin, {}, {}, false); });
        if (lignes < 0) {
            QCOMPARE(issue, QStringLiteral("Un bilan financier périodique couvre au plus 731 jours (deux ans) ; la période "
                                           "choisie en compte %1. Veuillez choisir une période plus courte.")
                                .arg(debut.daysTo(fin) + 1));
            return;
        }
        QCOMPARE(issue, QStringLiteral("<accepted>"));
        QCOMPARE(rows.rowCount(), lignes);
    }

    void bilanEntreesSorties_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("exclure");
        QTest::addColumn<QStringList>("attendues");
        QTest::addColumn<QStringList>("total");
        // Only days with movement appear; the balance is in minus out per day (03/10: 0 - 7 000 =
        // -7 000) and in total 65 000 - 12 500 = 52 500.
        QTest::newRow("every user")
            << "Tout" << false
            << QStringList{"01/10/2024|55 000,00 F CFA|0,00 F CFA|55 000,00 F CFA",
                           "03/10/2024|0,00 F CFA|7 000,00 F CFA|-7 000,00 F CFA",
                           "05/10/2024|10 000,00 F CFA|5 500,00 F CFA|4 500,00 F CFA"}
            << QStringList{"TOTAL", "65 000,00 F CFA", "12 500,00 F CFA", "52 500,00 F CFA", NoteEntreesSorties};
        // Another user's expenses are not this user's outgoings.
        QTest::newRow("caisse")
            << "caisse" << false
            << QStringList{"01/10/2024|35 000,00 F CFA|0,00 F CFA|35 000,00 F CFA",
                           "05/10/2024|10 000,00 F CFA|3 000,00 F CFA|7 000,00 F CFA"}
            << QStringList{"TOTAL", "45 000,00 F CFA", "3 000,00 F CFA", "42 000,00 F CFA", NoteEntreesSorties};
        // Admin's only receipt is suspended D004's, so active students leave no income; outgoings
        // are 7 000 + 2 500 = 9 500.
        QTest::newRow("admin, active students")
            << "admin" << true
            << QStringList{"03/10/2024|0,00 F CFA|7 000,00 F CFA|-7 000,00 F CFA",
                           "05/10/2024|0,00 F CFA|2 500,00 F CFA|-2 500,00 F CFA"}
            << QStringList{"TOTAL", "0,00 F CFA", "9 500,00 F CFA", "-9 500,00 F CFA", NoteEntreesSorties};
    }
    void bilanEntreesSorties()
    {
        QFETCH(QString, login);
        QFETCH(bool, exclure);
        QFETCH(QStringList, attendues);
        QFETCH(QStringList, total);
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(
            doc = documentBilanEntreesSorties(donneesBilanEntreesSorties(QDate(2024, 9, 30), oct(6), login, exclure),
                                              QStringLiteral("Bilan")));
        QCOMPARE(lignes(doc), attendues);
        QCOMPARE(textes(doc, QStringLiteral("SummaryBand")), total);
        QCOMPARE(textes(doc, QStringLiteral("ColumnHeaderBand")),
                 (QStringList{"Date(s)", "Entrées", "Sorties", "Solde"}));
        // The PDF is exported for the everyone row only.
        if (login == QLatin1String("Tout"))
            QVERIFY_THROWS_NO_EXCEPTION(pdf(doc, QStringLiteral("bilan_entrees_sorties")));
    }

    void titreEntreesSorties()
    {
        // "Tout" as login gives the everyone wording; any other login appears in brackets followed
        // by the display name.
        QCOMPARE(titreBilanEntreesSorties(QStringLiteral("Tout"), QStringLiteral("Tout"), oct(1), oct(31)),
                 QStringLiteral("Bilan des Entrées/Sorties Financières de tous les utilisateurs pour la période allant "
                                "du 01/10/2024 Au 31/10/2024"));
        QCOMPARE(titreBilanEntreesSorties(QStringLiteral("caisse"), QStringLiteral("Awa Caissière"), oct(1), oct(31)),
                 QStringLiteral("Bilan des Entrées/Sorties Financières de l'utilisateur [caisse] -- Awa Caissière pour la "
                                "période allant du 01/10/2024 Au 31/10/2024"));
    }

    void ecranBilanFinancier()
    {
        TFormBilanFinancier form;
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" - Sélectionnez les frais et catégorie concernées")));
        verifierPeriodes(&form);
        auto *frais = testsupport::child<QListWidget>(&form, QStringLiteral("CheckListBoxFrais"));
        auto *categories = testsupport::child<QListWidget>(&form, QStringLiteral("CheckListBoxCategories"));
        // Both fixture fees and both categories are listed, and the form opens with them ticked.
        QCOMPARE(frais->count(), 2);
        QCOMPARE(categories->count(), 2);
        QCOMPARE(frais->item(0)->checkState(), Qt::Checked);
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"))->setDate(oct(1));
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditAu"))->setDate(oct(5));
        // Unticking every fee and category puts no restriction.
        testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxTousFrais"))->click();
        testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxToutesCategories"))->click();
        QCOMPARE(frais->item(1)->checkState(), Qt::Unchecked);
        QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnImprimer")), Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(titres.last(), QStringLiteral("Bilan financier période allant du 01/10/2024 au 05/10/2024"));
        QCOMPARE(textes(sorties.last(), QStringLiteral("SummaryBand")),
                 (QStringList{"Total", "65 000,00 F cfa", "12 500,00 F cfa", NotePeriodique}));
        // A period the wrong way round.
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"))->setDate(oct(6));
        QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnImprimer")), Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error).size(), 1);
        // Decades of days: refused with the reason, nothing printed.
        services.reset();
        // 01/01/2000 to 05/10/2024 is far past 731 days, so the form must show the periodic limit
        // message.
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"))->setDate(QDate(2000, 1, 1));
        testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditAu"))->setDate(oct(5));
        QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnImprimer")), Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error).size(), 1);
        QVERIFY(services.prompts.texts(TPromptService::Kind::Error)
                    .first()
                    .startsWith(QStringLiteral("Un bilan financier périodique couvre au plus 731 jours")));
    }

    void ecranEntreesSorties()
    {
        TFormParamImpressionBIlanEntreesSorties form;
        auto *utilisateurs = testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxUtilisateur"));
        auto *titre = testsupport::child<QLineEdit>(&form, QStringLiteral("EditTitre"));
        auto *du = testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"));
        auto *au = testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditAu"));
        // The first entry stands for every user.
        QCOMPARE(utilisateurs->itemText(0), QStringLiteral("Tout"));
        verifierPeriodes(&form);
        QVERIFY(titre->text().startsWith(QStringLiteral("Bilan des Entrées/Sorties Financières de tous les utilisateurs")));
        du->setDate(oct(1));
        au->setDate(oct(6));
        // The user is chosen by display name; the proposed title then shows the login in brackets
        // with that name.
        utilisateurs->setCurrentIndex(utilisateurs->findText(QStringLiteral("Awa Caissière")));
        QCOMPARE(titre->text(), QStringLiteral("Bilan des Entrées/Sorties Financières de l'utilisateur [caisse] -- "
                                               "Awa Caissière pour la période allant du 01/10/2024 Au 06/10/2024"));
        auto *valider = testsupport::child<QPushButton>(&form, QStringLiteral("BitBtnValider"));
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(titres.last(), titre->text());
        // Caisse moved money only on 01/10 and 05/10, hence two rows.
        QCOMPARE(lignes(sorties.last()).size(), 2);

        // Days without any movement: nothing to print.
        du->setDate(oct(2));
        au->setDate(oct(2));
        QTest::mouseClick(valider, Qt::LeftButton);
        QCOMPARE(sorties.size(), 1);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Information),
                 QStringList{"Aucune information à afficher dans cette période."});

        // A typed title stays when the dates change; a change of user
        // proposes the title again, which then follows the dates.
        titre->setText(QStringLiteral("Caisse d'octobre"));
        au->setDate(oct(5));
        QCOMPARE(titre->text(), QStringLiteral("Caisse d'octobre"));
        utilisateurs->setCurrentIndex(0);
        QCOMPARE(titre->text(), QStringLiteral("Bilan des Entrées/Sorties Financières de tous les utilisateurs pour la "
                                               "période allant du 02/10/2024 Au 05/10/2024"));
        au->setDate(oct(6));
        QCOMPARE(titre->text(), QStringLiteral("Bilan des Entrées/Sorties Financières de tous les utilisateurs pour la "
                                               "période allant du 02/10/2024 Au 06/10/2024"));
    }
};

TUITIONIX_TEST_MAIN(TestBilanFinancier)
} // namespace tst_bilanfinancier

#include "tst_bilanfinancier.moc"
