/*
 * Qt Test cases for the fee standing of students. They check whether valid receipts cover the
 * instalments owed, the situation query with its filters and totals, the groups that owe,
 * reductions laid on instalments, class changes, giving and taking fees, compulsory fee assignment
 * and a few card helpers. Before each test, init builds a new TestDatabase: a school, reduction
 * motive 1, a three-instalment "Scolarité" fee attached to level 6E, and student E1 holding its
 * rows. cleanup destroys that database after each test. The feesfixture helpers write and read the
 * tables directly, and each test checks both the values returned by the code under test and the
 * rows it leaves behind.
 */
#include "FeesFixture.h"
#include "TestDatabase.h"
#include "ScreenTest.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "fees/FraisParEleve.h"
#include "fees/Standing.h"
#include "fees/UniteCFrais.h"
#include "school/UniteCMotifReduction.h"

#include <QtTest>
#include "TestMain.h"

namespace tst_standing {

using namespace feesfixture;

// The standing of students, the fees of one student and his reductions.
using testsupport::refusal;

// The test class. Its private slots are run by Qt Test in declaration order, with init and cleanup
// around each one, so no test may rely on rows written by another.
class TestStanding : public QObject {
    Q_OBJECT
    TestServices services;
    // Held by pointer so that cleanup can destroy the database and the next init can build a new
    // one.
    std::unique_ptr<TestDatabase> db;
    int scol = 0;   // 50 000 / 30 000 / 20 000, compulsory in 6E
    // Id returned by attach for the link of the tuition fee to level 6E. Receipts for that fee are
    // filed under this id.
    int fnScol = 0;

    // Reloads the tuition fee by id on each call and dereferences the result, so it needs init to
    // have created the fee.
    TCFrais scolarite() { return *TCFrais::FindById(scol); }
    // Variable-amount motive with id 1, matching the motif_reduction row that init inserts.
    static TCMotifReduction motif() { return TCMotifReduction(1, QStringLiteral("Enfant du personnel"), TCMotifReduction::MontantVariable, 0, {}, false); }
    // Collects column 0 of each remaining row, in the order the query returns them. The situation
    // tests compare these lists in order, so the row order of the query matters.
    QStringList rows(QSqlQuery &q)
    {
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    // Sets up the session before any fixture writes. The two rights are what the fee operations
    // check: fee_taken_without_receipt_is_deleted clears them and gets a refusal.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("REDUCTION_FRAIS_PAR_ELEVE"), QStringLiteral("PARAMETRE_FRAIS_PAR_ELEVE")};
        session().CanEditArchive = true;
        createSchool(*db);
        // Id 1 must match motif(), which names the same motive.
        db->exec(QStringLiteral("INSERT INTO motif_reduction (id, motif) VALUES (1, 'Enfant du personnel')"));
        // Total owed is 50 000 + 30 000 + 20 000 = 100 000, which most money checks below build
        // on.
        scol = fee(*db, QStringLiteral("Scolarité"), {50000, 30000, 20000});
        fnScol = attach(*db, scol, QStringLiteral("6E"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        // Creates E1's three instalment rows for the tuition fee, so E1 starts out owing 100 000
        // with nothing paid.
        give(*db, QStringLiteral("E1"), scol);
    }
    // Dropping the database here keeps one test's rows out of the next test.
    void cleanup() { db.reset(); }

    // paid (valid receipts) >= owed (active rows of actively attached fees).
    void standing_test_data()
    {
        QTest::addColumn<QList<double>>("paye");     // on instalments 1, 2, 3 (valid receipt)
        QTest::addColumn<QString>("apres");          // "", "rowA": row 1 set 'A' afterwards; "cancel": receipt cancelled
        QTest::addColumn<bool>("enRegle");
        // Paid 100 000 against 100 000 owed.
        QTest::newRow("exact") << QList<double>{50000, 30000, 20000} << "" << true;
        // 99 999.99 paid is below 100 000, so a shortfall of one centime still counts as owing.
        QTest::newRow("one centime short") << QList<double>{50000, 30000, 19999.99} << "" << false;
        QTest::newRow("overpaid") << QList<double>{50000, 30000, 25000} << "" << true;
        // Only the first instalment is paid. Later instalments are owed now, not only when they
        // fall due.
        QTest::newRow("future instalments count") << QList<double>{50000, 0, 0} << "" << false;
        // Row 1 set to 'A' drops what is owed to 50 000, while the three payment lines still add
        // up to 100 000.
        QTest::newRow("lines on rows later set A still count") << QList<double>{50000, 30000, 20000} << "rowA" << true;
        QTest::newRow("cancelled receipt counts nothing") << QList<double>{50000, 30000, 20000} << "cancel" << false;
        // A shortfall of 0.000001 is accepted, so the comparison is not an exact equality on
        // doubles.
        QTest::newRow("tiny rounding noise") << QList<double>{50000, 30000, 19999.999999} << "" << true;
    }
    // Pays the listed amounts on one receipt, optionally changes a row or the receipt afterwards,
    // then checks the computed standing and the stored one.
    void standing_test()
    {
        QFETCH(QList<double>, paye);
        QFETCH(QString, apres);
        QFETCH(bool, enRegle);
        const bool attendu = enRegle;
        QList<QPair<int, double>> lignes;
        // Zero amounts get no line. Instalment numbers passed to rowId start at 1.
        for (int i = 0; i < paye.size(); ++i)
            if (paye[i] > 0)
                lignes.append({rowId(*db, QStringLiteral("E1"), scol, i + 1), paye[i]});
        // The receipt is created valid ('V'), so only the later cancel step can make it count for
        // nothing.
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("V"), fnScol, lignes);
        if (apres == QLatin1String("rowA"))
            db->exec(QStringLiteral("UPDATE tranche_eleve SET etat = 'A' WHERE id = :id"),
                     {{QStringLiteral("id"), rowId(*db, QStringLiteral("E1"), scol, 1)}});
        if (apres == QLatin1String("cancel"))
            db->exec(QStringLiteral("UPDATE recu SET etat = 'A'"));
        // Starts from the opposite of the expected value, so the compare fails if the call throws
        // before assigning.
        bool got = !attendu;
        QVERIFY_THROWS_NO_EXCEPTION(got = standing::estEnRegle(QStringLiteral("E1")));
        QCOMPARE(got, attendu);
        // The list holds a blank matricule and an unknown one. refresh must skip both without
        // throwing and still store E1's standing.
        QVERIFY_THROWS_NO_EXCEPTION(standing::refresh(QStringList{QStringLiteral("E1"), QStringLiteral(" "), QStringLiteral("NOBODY")}));
        // Reads the stored en_regle column, which holds '1' or '0' as text.
        QCOMPARE(feesfixture::enRegle(*db, QStringLiteral("E1")), attendu ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // A student with no instalment rows, or whose rows belong to a fee no longer attached, owes
    // nothing and is in good standing.
    void owing_nothing_is_good_standing()
    {
        insertEleve(*db, QStringLiteral("T1"), QStringLiteral("Tchoua"), QStringLiteral("Paul"), QStringLiteral("1TA"));
        QVERIFY(standing::estEnRegle(QStringLiteral("T1")));
        // Rows of a fee no longer attached to his level do not count.
        db->exec(QStringLiteral("UPDATE frais_niveau SET etat = 'A'"));
        // E1 has paid nothing, but after the level link is cancelled none of his rows count.
        QVERIFY(standing::estEnRegle(QStringLiteral("E1")));
        // Registered in a level without compulsory fees: assigning gives nothing and sets him in order.
        QVERIFY_THROWS_NO_EXCEPTION(assignCompulsoryFees({QStringLiteral("T1")}, QStringLiteral("1TA")));
        // The stored flag is written even when no rows were created.
        QCOMPARE(enRegle(*db, QStringLiteral("T1")), QStringLiteral("1"));
    }

    void situation_query_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<QStringList>("matricules");
        QTest::addColumn<int>("options"); // 1 insolvent, 2 good standing, 4 reduced, 8 owing something
        QTest::addColumn<QStringList>("attendu");
        const QStringList all{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")};
        // The whole school includes X1 from 5EA, listed after the 6E students.
        QTest::newRow("whole school") << "" << "" << QStringList{} << 0 << (all + QStringList{QStringLiteral("X1")});
        // Class 6EB holds only E3 and E4.
        QTest::newRow("class") << "6EB" << "" << QStringList{} << 0 << QStringList{QStringLiteral("E3"), QStringLiteral("E4")};
        QTest::newRow("level") << "" << "6E" << QStringList{} << 0 << all;
        // Given matricules override both the class and the insolvent filter: X1 owes nothing and
        // is in 5EA, yet both students come back.
        QTest::newRow("matricules win, no condition") << "6EB" << "" << QStringList{QStringLiteral("E1"), QStringLiteral("X1")}
                                                      << 1 << QStringList{QStringLiteral("E1"), QStringLiteral("X1")};
        // E1 owes everything and E3 owes his reduced rows. E2 paid, and E4 has no rows.
        QTest::newRow("insolvent") << "" << "6E" << QStringList{} << 1 << QStringList{QStringLiteral("E1"), QStringLiteral("E3")};
        // With both bits set, the insolvent filter decides and the good-standing filter is
        // ignored.
        QTest::newRow("insolvent wins over good") << "" << "6E" << QStringList{} << 3
                                                  << QStringList{QStringLiteral("E1"), QStringLiteral("E3")};
        // E4 and X1 have no rows and still count as in good standing.
        QTest::newRow("good standing (no row counts as good)") << "" << "" << QStringList{} << 2
                                                               << QStringList{QStringLiteral("E2"), QStringLiteral("E4"), QStringLiteral("X1")};
        // E3 is the only student whose rows were lowered.
        QTest::newRow("reduced") << "" << "" << QStringList{} << 4 << QStringList{QStringLiteral("E3")};
        // E3 is both reduced and owing.
        QTest::newRow("insolvent and reduced") << "" << "" << QStringList{} << 5 << QStringList{QStringLiteral("E3")};
        // Options 10 is good standing plus owing something. E4 and X1 have nothing to pay, so only
        // E2, who paid in full, remains.
        QTest::newRow("good and owing something") << "" << "" << QStringList{} << 10 << QStringList{QStringLiteral("E2")};
    }
    // Builds the scene described below, turns the option bits into filter flags and checks the
    // matricules the generated query returns.
    void situation_query()
    {
        QFETCH(QString, classe);
        QFETCH(QString, niveau);
        QFETCH(QStringList, matricules);
        QFETCH(int, options);
        QFETCH(QStringList, attendu);
        // E1 owes all; E2 paid all; E3 reduced 10 000, paid nothing; E4 (6EB) has no row; X1 in 5E.
        insertEleve(*db, QStringLiteral("E2"), QStringLiteral("Bella"), QStringLiteral("A"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E2"), scol);
        receipt(*db, QStringLiteral("R2"), QStringLiteral("E2"), QStringLiteral("V"), fnScol,
                {{rowId(*db, QStringLiteral("E2"), scol, 1), 50000}, {rowId(*db, QStringLiteral("E2"), scol, 2), 30000},
                 {rowId(*db, QStringLiteral("E2"), scol, 3), 20000}});
        insertEleve(*db, QStringLiteral("E3"), QStringLiteral("Colo"), QStringLiteral("A"), QStringLiteral("6EB"));
        give(*db, QStringLiteral("E3"), scol);
        // Lowers E3's third instalment from 20 000 to 10 000 with no reduction_frais row. This is
        // the only change that sets E3 apart as reduced.
        db->exec(QStringLiteral("UPDATE tranche_eleve SET montant = 10000 WHERE mat_eleve = 'E3' AND montant = 20000"));
        insertEleve(*db, QStringLiteral("E4"), QStringLiteral("Dang"), QStringLiteral("A"), QStringLiteral("6EB"));
        insertEleve(*db, QStringLiteral("X1"), QStringLiteral("Zoa"), QStringLiteral("A"), QStringLiteral("5EA"));
        standing::TSituationOptions o;
        o.codeClasse = classe;
        o.codeNiveau = niveau;
        o.matricules = matricules;
        o.idsFrais = {scol};
        // Each flag is one bit of options: 1 insolvent, 2 good standing, 4 reduced, 8 owing
        // something.
        o.insolvablesSeulement = options & 1;
        o.enRegleSeulement = options & 2;
        o.reduitsSeulement = options & 4;
        o.doiventVerserSeulement = options & 8;
        const standing::TSqlText t = standing::getRequeteSituationEleves(o);
        // Matricules must reach the database as bound values, never pasted as quoted literals into
        // the SQL text.
        QVERIFY(!t.sql.contains(QStringLiteral("'E1'")));
        QSqlQuery q;
        // The query runs through the data module with the binds produced alongside the SQL.
        QVERIFY_THROWS_NO_EXCEPTION(q = dataModule().execYear(t.sql, t.binds));
        QCOMPARE(rows(q), attendu);
    }

    // Checks the total columns of the situation query for one student, and the refusal when no fee
    // is chosen.
    void situation_query_totals()
    {
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("V"), fnScol,
                {{rowId(*db, QStringLiteral("E1"), scol, 1), 50000}});
        // Lowers instalment 3 to 15 000. Owed becomes 50 000 + 30 000 + 15 000 = 95 000, while
        // TOTAL stays at the fee's standard 100 000.
        db->exec(QStringLiteral("UPDATE tranche_eleve SET montant = 15000 WHERE mat_eleve = 'E1' AND montant = 20000"));
        // Positional form: class, level, fee ids, matricules, then three filter flags all off.
        const standing::TSqlText t = standing::getRequeteSituationEleves({}, {}, {scol}, {QStringLiteral("E1")}, false, false, false);
        QSqlQuery q = dataModule().execYear(t.sql, t.binds);
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("TOTAL")).toDouble(), 100000.0);
        QCOMPARE(q.value(QStringLiteral("TOTAL_A_VERSE")).toDouble(), 95000.0);
        QCOMPARE(q.value(QStringLiteral("TOTAL_VERSE")).toDouble(), 50000.0);
        // The class name comes from E1's class 6EA.
        QCOMPARE(q.value(QStringLiteral("nom_classe")).toString(), QStringLiteral("6ème A"));
        // Unlike the standing test, a line on a row set 'A' is not counted here.
        db->exec(QStringLiteral("UPDATE tranche_eleve SET etat = 'A' WHERE id = :id"),
                 {{QStringLiteral("id"), rowId(*db, QStringLiteral("E1"), scol, 1)}});
        q = dataModule().execYear(t.sql, t.binds);
        QVERIFY(q.next());
        // Once row 1 is set to 'A', its 50 000 line no longer appears in TOTAL_VERSE.
        QCOMPARE(q.value(QStringLiteral("TOTAL_VERSE")).toDouble(), 0.0);
        // An empty fee list is refused before any SQL is built.
        QCOMPARE(refusal([] { standing::getRequeteSituationEleves({}, {}, {}, {}, false, false, false); }),
                 QStringLiteral("<failed> Aucun frais sélectionné."));
    }

    // Lists the ids of student groups holding someone who owes on fees the login may use.
    void groups_that_owe()
    {
        // Three groups, each given exactly one student below.
        db->exec(QStringLiteral("INSERT INTO groupeeleve (id_groupeeleve, nom_groupeeleve) VALUES (1, 'Fratrie A'), (2, 'Fratrie B'), (3, 'Fratrie C')"));
        insertEleve(*db, QStringLiteral("E2"), QStringLiteral("Bella"), QStringLiteral("A"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E2"), scol);
        receipt(*db, QStringLiteral("R2"), QStringLiteral("E2"), QStringLiteral("V"), fnScol,
                {{rowId(*db, QStringLiteral("E2"), scol, 1), 50000}, {rowId(*db, QStringLiteral("E2"), scol, 2), 30000},
                 {rowId(*db, QStringLiteral("E2"), scol, 3), 20000}});
        insertEleve(*db, QStringLiteral("E3"), QStringLiteral("Colo"), QStringLiteral("A"), QStringLiteral("6EB"));
        give(*db, QStringLiteral("E3"), scol);
        // Group 1: E1 owes; group 2: E2 paid all; group 3: E3 owes.
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = 1 WHERE mat = 'E1'"));
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = 2 WHERE mat = 'E2'"));
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = 3 WHERE mat = 'E3'"));
        // Gives login 'caisse' the tuition fee. A login with no such row sees no group at all.
        db->exec(QStringLiteral("INSERT INTO auth_frais (id_frais, login_utilisateur) VALUES (:f, 'caisse')"),
                 {{QStringLiteral("f"), scol}});
        QString groups;
        QVERIFY_THROWS_NO_EXCEPTION(groups = standing::getIrregularStudentGroups(QStringLiteral("caisse")));
        // Ids come back ascending and joined with ", ". Group 2 is left out because E2 paid
        // everything.
        QCOMPARE(groups, QStringLiteral("1, 3"));
        QCOMPARE(standing::getIrregularStudentGroups(QStringLiteral("nobody")), QString());
    }

    // A reduction is laid from the last instalment back, after restoring the standard amounts.
    void reductions_data()
    {
        QTest::addColumn<QList<double>>("successives");
        QTest::addColumn<QList<double>>("attendu");
        QTest::addColumn<double>("enregistre"); // reduction_frais.montant, -1: no row
        QTest::addColumn<int>("messages");      // instalments visited by the last one
        // 25 000 empties instalment 3 (20 000) and takes the remaining 5 000 from instalment 2, so
        // two instalments are visited.
        QTest::newRow("25 000") << QList<double>{25000} << QList<double>{50000, 25000, 0} << 25000.0 << 2;
        // The amounts are restored first, so 10 000 only lowers instalment 3 from 20 000 to 10 000
        // and touches one instalment.
        QTest::newRow("then 10 000") << QList<double>{25000, 10000} << QList<double>{50000, 30000, 10000} << 10000.0 << 1;
        QTest::newRow("exactly the last instalment") << QList<double>{20000} << QList<double>{50000, 30000, 0} << 20000.0 << 1;
        // A zero reduction restores the standard amounts and removes the stored reduction.
        QTest::newRow("0 restores and deletes the row") << QList<double>{25000, 0} << QList<double>{50000, 30000, 20000} << -1.0 << 0;
        QTest::newRow("0 with no reduction records nothing") << QList<double>{0} << QList<double>{50000, 30000, 20000} << -1.0 << 0;
        // 100 000 empties all three instalments.
        QTest::newRow("the whole fee") << QList<double>{100000} << QList<double>{0, 0, 0} << 100000.0 << 3;
        // A half-centime reduction is kept as is, without rounding.
        QTest::newRow("centimes") << QList<double>{0.5} << QList<double>{50000, 30000, 19999.5} << 0.5 << 1;
    }
    // Applies each reduction in turn and keeps the result of the last one, then checks the rows,
    // the stored reduction and both totals.
    void reductions()
    {
        QFETCH(QList<double>, successives);
        QFETCH(QList<double>, attendu);
        QFETCH(double, enregistre);
        QFETCH(int, messages);
        TReductionResult r;
        for (double m : successives)
            QVERIFY_THROWS_NO_EXCEPTION(r = applyReduction(scolarite(), QStringLiteral("E1"), motif(), m));
        QCOMPARE(amounts(*db, QStringLiteral("E1"), scol), attendu);
        QCOMPARE(r.messages.size(), messages);
        const QVariant v = db->scalar(QStringLiteral("SELECT montant FROM reduction_frais WHERE mat_eleve = 'E1'"));
        // -1 stands for "no reduction_frais row", matching the data column.
        QCOMPARE(v.isValid() ? v.toDouble() : -1.0, enregistre);
        double reduction = 0;
        // Recomputes the reduction from the rows. For {50000, 25000, 0} that is 0 + 5 000 + 20 000
        // = 25 000.
        for (int i = 0; i < attendu.size(); ++i)
            reduction += QList<double>{50000, 30000, 20000}[i] - attendu[i];
        QCOMPARE(getTotalReduction(QStringLiteral("E1")), reduction);
        QCOMPARE(getReductionForFee(QStringLiteral("E1"), scol).montant, reduction);
        // The motive is empty when no reduction is stored.
        QCOMPARE(getReductionForFee(QStringLiteral("E1"), scol).motif,
                 enregistre < 0 ? QString() : QStringLiteral("Enfant du personnel"));
    }

    // Checks the wording of the messages for a 25 000 reduction.
    void reduction_message_texts()
    {
        TReductionResult r;
        QVERIFY_THROWS_NO_EXCEPTION(r = applyReduction(scolarite(), QStringLiteral("E1"), motif(), 25000));
        // Amounts use a space as thousands separator and lines end with CRLF. The first message is
        // for instalment 3 and shows the full 25 000 requested. The second is for instalment 2 and
        // shows the 5 000 left over.
        QCOMPARE(r.messages,
                 (QStringList{QStringLiteral("FRAIS : Scolarité\r\nMONTANT : 20 000\r\nReduction : 25 000"),
                              QStringLiteral("FRAIS : Scolarité\r\nMONTANT : 30 000\r\nReduction : 5 000")}));
        QCOMPARE(r.montantApplique, 25000.0);
    }

    void reduction_refusals_data()
    {
        QTest::addColumn<double>("montant");
        QTest::addColumn<QString>("recu");
        QTest::addColumn<QString>("parametre");
        QTest::addColumn<QString>("attendu");
        // Refusal text when the student has a valid payment and the setting forbids reductions
        // after payment.
        const QString paye = QStringLiteral("Cet élève a déjà effectué un versement.\r\n Impossible de réduire les frais.\r\n"
                                            "Veuillez annuler tous les versements effectués par cet élève avant de réaliser cette opération.");
        QTest::newRow("negative") << -1.0 << "" << "0" << "Le montant de la réduction est incorrect.";
        // A valid receipt with the setting at '0' blocks any reduction.
        QTest::newRow("valid payment, not allowed") << 1000.0 << "V" << "0" << paye;
        // With the setting at '1', the same valid receipt no longer blocks.
        QTest::newRow("valid payment, allowed") << 1000.0 << "V" << "1" << "<accepted>";
        // A cancelled receipt never blocks a reduction.
        QTest::newRow("cancelled payment") << 1000.0 << "A" << "0" << "<accepted>";
        // Nothing is paid, so the ceiling is the whole 100 000 and 120 000 goes beyond it.
        QTest::newRow("above the fee") << 120000.0 << "" << "0"
                                       << "Le montant de la réduction ne peut pas dépasser ce qui reste à payer sur ce "
                                          "frais (100 000 F CFA) : ce qui a déjà été versé reste dû.";
    }
    // Sets the after-payment setting, optionally files a receipt on instalment 1, then checks the
    // refusal text and whether a reduction row was stored.
    void reduction_refusals()
    {
        QFETCH(double, montant);
        QFETCH(QString, recu);
        QFETCH(QString, parametre);
        QFETCH(QString, attendu);
        // Writes '0' or '1' into the setting that allows reductions after payment.
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = :v WHERE nom = "
                                "'TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT'"),
                 {{QStringLiteral("v"), parametre}});
        if (!recu.isEmpty())
            receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), recu, fnScol, {{rowId(*db, QStringLiteral("E1"), scol, 1), 5000}});
        // refusal returns "<accepted>" when the call throws nothing, otherwise the error text.
        QCOMPARE(refusal([&] { applyReduction(scolarite(), QStringLiteral("E1"), motif(), montant); }), attendu);
        // A refused reduction must leave no reduction_frais row.
        QCOMPARE(db->count(QStringLiteral("reduction_frais")), attendu == QLatin1String("<accepted>") ? 1 : 0);
    }

    // After a payment, a reduction never takes back money already paid: at
    // most the fee minus what was paid on it, and no row under its payments.
    void reduction_after_payment_data()
    {
        QTest::addColumn<double>("montant");
        QTest::addColumn<bool>("accepte");
        QTest::addColumn<QList<double>>("lignes");
        // 50 000 + 10 000 paid out of 100 000 leaves a ceiling of 40 000. The reduction lowers
        // instalment 2 to the 10 000 already paid on it.
        QTest::newRow("what is still owed") << 40000.0 << true << QList<double>{50000, 10000};
        // One centime over the ceiling is refused and the rows keep their amounts.
        QTest::newRow("one centime more") << 40000.01 << false << QList<double>{50000, 50000};
        // 80 000 would reach into instalment 1, which is fully paid.
        QTest::newRow("into the first instalment") << 80000.0 << false << QList<double>{50000, 50000};
    }
    // Uses a separate two-instalment fee so that the ceiling is computed on that fee alone.
    void reduction_after_payment()
    {
        QFETCH(double, montant);
        QFETCH(bool, accepte);
        QFETCH(QList<double>, lignes);
        // Reductions after payment are allowed here, so only the ceiling can refuse.
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = '1' WHERE nom = "
                                "'TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT'"));
        const int cantine = fee(*db, QStringLiteral("Cantine"), {50000, 50000});
        const int fn = attach(*db, cantine, QStringLiteral("6E"));
        give(*db, QStringLiteral("E1"), cantine);
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("V"), fn,
                {{rowId(*db, QStringLiteral("E1"), cantine, 1), 50000}, {rowId(*db, QStringLiteral("E1"), cantine, 2), 10000}});
        const TCFrais frais = *TCFrais::FindById(cantine);
        // Ceiling = 100 000 owed − 60 000 paid on this fee = 40 000.
        QCOMPARE(plafondReduction(QStringLiteral("E1"), cantine), 40000.0);
        const QString texte = QStringLiteral("Le montant de la réduction ne peut pas dépasser ce qui reste à payer sur ce "
                                             "frais (40 000 F CFA) : ce qui a déjà été versé reste dû.");
        QCOMPARE(refusal([&] { applyReduction(frais, QStringLiteral("E1"), motif(), montant); }),
                 accepte ? QStringLiteral("<accepted>") : texte);
        QCOMPARE(amounts(*db, QStringLiteral("E1"), cantine), lignes);
        QCOMPARE(db->count(QStringLiteral("reduction_frais")), accepte ? 1 : 0);
        // Nothing paid disappears: the student owes nothing more, never less than 0.
        if (accepte)
            QCOMPARE(getTotalReduction(QStringLiteral("E1"), {cantine}), 40000.0);
    }

    // The stored standing follows the reduction both ways.
    void reduction_sets_standing()
    {
        // 80 000 paid out of 100 000, so E1 owes 20 000 before the reduction.
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("V"), fnScol,
                {{rowId(*db, QStringLiteral("E1"), scol, 1), 50000}, {rowId(*db, QStringLiteral("E1"), scol, 2), 30000}});
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = '1' WHERE nom = "
                                "'TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT'"));
        // A 20 000 reduction empties instalment 3, so the 80 000 owed is covered and E1 is in good
        // standing.
        QVERIFY_THROWS_NO_EXCEPTION(applyReduction(scolarite(), QStringLiteral("E1"), motif(), 20000));
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("1"));
        // The change of standing writes exactly one journal entry.
        QVERIFY(db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE '%Nouveau Statut : En Règle%'")) == 1);
        // A standing that does not change is not journalled again.
        QVERIFY_THROWS_NO_EXCEPTION(applyReduction(scolarite(), QStringLiteral("E1"), motif(), 20000));
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE 'Changement de statut%'")), 1);
        // A zero reduction restores instalment 3, so E1 owes 20 000 again.
        QVERIFY_THROWS_NO_EXCEPTION(applyReduction(scolarite(), QStringLiteral("E1"), motif(), 0));
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("0"));
    }

    // Same level keeps everything; another level with only cancelled receipts
    // keeps the receipts and gets the new level's rows; a valid receipt refuses.
    void class_change_data()
    {
        QTest::addColumn<QString>("vers");
        QTest::addColumn<QString>("recu");
        QTest::addColumn<bool>("accepte");
        QTest::addColumn<int>("lignesA");     // his rows left 'A'
        QTest::addColumn<int>("lignesV");     // his rows 'V' afterwards
        // Moving within level 6E keeps the three tuition rows active.
        QTest::newRow("same level") << "6EB" << "A" << true << 0 << 3;
        // The row carrying the cancelled line is kept as 'A' and the other two are removed. The
        // new level brings one active row.
        QTest::newRow("other level, cancelled receipt") << "5EA" << "A" << true << 1 << 1;
        // With no receipt all old rows go, leaving only the 5E fee's row.
        QTest::newRow("other level, no receipt") << "5EA" << "" << true << 0 << 1;
        // A valid receipt refuses the move and leaves the three rows untouched.
        QTest::newRow("other level, valid receipt") << "5EA" << "V" << false << 0 << 3;
    }
    // Moves E1 out of 6EA and checks the accepted and refused lists, the rows kept, and that
    // payments survive.
    void class_change()
    {
        QFETCH(QString, vers);
        QFETCH(QString, recu);
        QFETCH(bool, accepte);
        QFETCH(int, lignesA);
        QFETCH(int, lignesV);
        // A one-instalment fee of 70 000 for level 5E, received on a level change.
        const int cinq = fee(*db, QStringLiteral("Scolarité 5E"), {70000});
        attach(*db, cinq, QStringLiteral("5E"));
        // A stored tuition reduction, to check whether it survives the change.
        db->exec(QStringLiteral("INSERT INTO reduction_frais (id_frais, mat_eleve, montant, motif) VALUES (:f, 'E1', 1000, 'x')"),
                 {{QStringLiteral("f"), scol}});
        if (!recu.isEmpty())
            receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), recu, fnScol, {{rowId(*db, QStringLiteral("E1"), scol, 1), 5000}});
        QStringList acceptes, refuses;
        // The student's class is updated before the call only for the accepted cases.
        if (accepte)
            db->exec(QStringLiteral("UPDATE eleve SET idclasse = :c WHERE mat = 'E1'"), {{QStringLiteral("c"), vers}});
        // The function puts each matricule into either the accepted or the refused list.
        QVERIFY_THROWS_NO_EXCEPTION(transferFeesOnClassChange({QStringLiteral("E1")}, QStringLiteral("6EA"), vers, acceptes, refuses));
        QCOMPARE(acceptes, accepte ? QStringList{QStringLiteral("E1")} : QStringList{});
        QCOMPARE(refuses, accepte ? QStringList{} : QStringList{QStringLiteral("E1")});
        QCOMPARE(db->count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve = 'E1' AND etat = 'A'")), lignesA);
        QCOMPARE(db->count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve = 'E1' AND etat = 'V'")), lignesV);
        // Receipts, their lines and payment lines are never deleted.
        QCOMPARE(db->count(QStringLiteral("recu")), recu.isEmpty() ? 0 : 1);
        QCOMPARE(db->count(QStringLiteral("recu_frais")), recu.isEmpty() ? 0 : 1);
        QCOMPARE(db->count(QStringLiteral("versement")), recu.isEmpty() ? 0 : 1);
        // The reduction is dropped only when the level really changes.
        const bool changeNiveau = accepte && vers == QLatin1String("5EA");
        QCOMPARE(db->count(QStringLiteral("reduction_frais")), changeNiveau ? 0 : 1);
        if (changeNiveau)
            QCOMPARE(amounts(*db, QStringLiteral("E1"), cinq), QList<double>{70000});
    }

    // Giving and taking one fee; the stored standing follows.
    void fee_given_and_taken()
    {
        const int cantine = fee(*db, QStringLiteral("Cantine"), {5000, 5000});
        // The extra "1" marks the fee as optional at the level, so it is not given automatically.
        const int fnCantine = attach(*db, cantine, QStringLiteral("6E"), QStringLiteral("1"));
        const TCFrais c = *TCFrais::FindById(cantine);
        // E1 paid all his tuition: in order.
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("V"), fnScol,
                {{rowId(*db, QStringLiteral("E1"), scol, 1), 50000}, {rowId(*db, QStringLiteral("E1"), scol, 2), 30000},
                 {rowId(*db, QStringLiteral("E1"), scol, 3), 20000}});
        // Stores E1's standing after full payment so that the later changes can be seen.
        standing::refresh(QStringLiteral("E1"));
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("1"));
        // Turns a fee list into its ids for comparison.
        auto ids = [](const QList<TCFrais> &l) {
            QList<int> out;
            for (const TCFrais &f : l)
                out << f.GetId();
            return out;
        };
        // Scolarité has a valid receipt: out of reach.
        QCOMPARE(fraisModifiablesPourEleve(QStringLiteral("E1"), QStringLiteral("admin")), QList<int>{cantine});
        QCOMPARE(ids(fraisNonAttribuesAEleve(QStringLiteral("E1"), QStringLiteral("admin"))), QList<int>{cantine});

        // Giving Cantine creates its two 5 000 rows, so E1 owes 10 000 and loses good standing.
        QVERIFY_THROWS_NO_EXCEPTION(ajouterFraisAEleve(c, QStringLiteral("E1")));
        QCOMPARE(amounts(*db, QStringLiteral("E1"), cantine), (QList<double>{5000, 5000}));
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("0"));
        // The change of status is journalled in its own words, matricule after the first name included.
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(libelle, ' | ', domaine, ' | ', operation) FROM journal "
                                           "WHERE libelle LIKE 'Changement de statut%' ORDER BY numero DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("Changement de statut de l'élève E1 -- Abena -- MarieE1\r\n Nouveau Statut : Non En "
                                "Règle | Gestion des eleves | Modification"));
        QCOMPARE(ids(fraisAttribuesAEleve(QStringLiteral("E1"), QStringLiteral("admin"))), QList<int>{cantine});
        // Giving a fee twice is refused.
        QCOMPARE(refusal([&] { ajouterFraisAEleve(c, QStringLiteral("E1")); }),
                 QStringLiteral("Ce frais est déjà attribué à cet élève."));

        // Taken back with only a cancelled receipt: rows kept as 'A'.
        receipt(*db, QStringLiteral("R2"), QStringLiteral("E1"), QStringLiteral("A"), fnCantine,
                {{rowId(*db, QStringLiteral("E1"), cantine, 1), 5000}});
        // Starts from the other outcome, so the check below fails if the call does not assign.
        TRetraitFrais how = TRetraitFrais::Supprime;
        QVERIFY_THROWS_NO_EXCEPTION(how = retirerFraisEleve(c, QStringLiteral("E1")));
        QVERIFY(how == TRetraitFrais::Desactive);
        QCOMPARE(amounts(*db, QStringLiteral("E1"), cantine, QStringLiteral("A")), (QList<double>{5000, 5000}));
        // The rows kept as 'A' are not owed, so E1 is back in good standing.
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("1"));

        // Given again and paid on a valid receipt: cannot be taken.
        QVERIFY_THROWS_NO_EXCEPTION(ajouterFraisAEleve(c, QStringLiteral("E1")));
        // Takes the highest row id as a row created by the second giving.
        const int nouvelle = db->scalar(QStringLiteral("SELECT MAX(id) FROM tranche_eleve")).toInt();
        receipt(*db, QStringLiteral("R3"), QStringLiteral("E1"), QStringLiteral("V"), fnCantine, {{nouvelle, 5000}});
        QCOMPARE(refusal([&] { retirerFraisEleve(c, QStringLiteral("E1")); }),
                 QStringLiteral("Il y a des Versements VALIDES pour ce Frais effectués par cet élève\r\n"
                                "Impossible de le retirer parmi les frais de l'élève."));
    }

    // A fee taken back with no receipt loses its rows and its reduction, and giving it needs
    // rights.
    void fee_taken_without_receipt_is_deleted()
    {
        const TCFrais s = scolarite();
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("0"));
        // The reduction is stored first, so the removal must also clear it.
        QVERIFY_THROWS_NO_EXCEPTION(applyReduction(s, QStringLiteral("E1"), motif(), 10000));
        QVERIFY_THROWS_NO_EXCEPTION(retirerFraisEleve(s, QStringLiteral("E1")));
        QCOMPARE(db->count(QStringLiteral("tranche_eleve")), 0);
        // His reduction goes with the fee: given again at the standard
        // amounts, no statement may still report it.
        QCOMPARE(db->count(QStringLiteral("reduction_frais")), 0);
        // With no rows left, E1 owes nothing.
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("1"));
        // Without rights, giving the fee back is refused.
        session().Droits.clear();
        QCOMPARE(refusal([&] { ajouterFraisAEleve(s, QStringLiteral("E1")); }),
                 QStringLiteral("Vous n'avez pas le droit d'effectuer cette opération."));
    }

    // A level with two compulsory fees of three and two instalments (and an
    // optional one): a student placed there gets five rows.
    void compulsory_fees_of_a_level()
    {
        const int examen = fee(*db, QStringLiteral("Examen"), {1000, 2000});
        attach(*db, examen, QStringLiteral("6E"));
        // Optional fee on 6E, which must not be given.
        attach(*db, fee(*db, QStringLiteral("Option"), {500}), QStringLiteral("6E"), QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("E9"), QStringLiteral("Nouveau"), QStringLiteral("Venu"), QStringLiteral("6EB"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        // Class 6EB is in level 6E: 3 tuition rows + 2 exam rows = 5 rows, and the optional fee
        // gives none.
        QVERIFY_THROWS_NO_EXCEPTION(assignCompulsoryFees({QStringLiteral("E9")}, QStringLiteral("6EB")));
        QCOMPARE(db->count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve = 'E9' AND etat = 'V'")), 5);
        QCOMPARE(amounts(*db, QStringLiteral("E9"), scol), (QList<double>{50000, 30000, 20000}));
        QCOMPARE(amounts(*db, QStringLiteral("E9"), examen), (QList<double>{1000, 2000}));
        // The new rows are unpaid, so the stored standing is '0'.
        QCOMPARE(enRegle(*db, QStringLiteral("E9")), QStringLiteral("0"));
    }

    // Assigns the compulsory fees of level 1T to 225 students in one call.
    void compulsory_fees_in_batches()
    {
        const int deux = fee(*db, QStringLiteral("Examen"), {1000, 2000});
        attach(*db, deux, QStringLiteral("1T"));
        attach(*db, fee(*db, QStringLiteral("Option"), {500}), QStringLiteral("1T"), QStringLiteral("1"));
        QStringList mats;
        // Matricules T000 to T224, padded with zeros to three digits.
        for (int i = 0; i < 225; ++i) {
            const QString m = QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
            db->exec(QStringLiteral("INSERT INTO eleve (mat, idclasse) VALUES (:m, '1TA')"), {{QStringLiteral("m"), m}});
            mats << m;
        }
        QVERIFY_THROWS_NO_EXCEPTION(assignCompulsoryFees(mats, QStringLiteral("1TA")));
        // 225 students × 2 exam instalments = 450 rows. The optional fee gives none.
        QCOMPARE(db->count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve LIKE 'T%'")), 450);
        // The last student in the list gets the full amounts.
        QCOMPARE(amounts(*db, QStringLiteral("T224"), deux), (QList<double>{1000, 2000}));
        // Every student's stored standing is set to '0'.
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat LIKE 'T%' AND en_regle = '0'")), 225);
    }

    // Checks the per-student fee list, the deadline of a fee and the valid-payment check.
    void access_card_helpers()
    {
        const int opt = fee(*db, QStringLiteral("Cantine"), {5000});
        attach(*db, opt, QStringLiteral("6E"), QStringLiteral("1"));
        give(*db, QStringLiteral("E1"), opt);
        const int autre = fee(*db, QStringLiteral("APE"), {2000}, 0);
        attach(*db, autre, QStringLiteral("6E"));
        give(*db, QStringLiteral("E1"), autre);
        QList<TCFrais> l;
        // E1 holds three fees. Two come back with -1 and one with 1, with APE first in the list.
        QVERIFY_THROWS_NO_EXCEPTION(l = getListeFraisParEleve(QStringLiteral("E1"), -1));
        QCOMPARE(l.size(), 2);
        QCOMPARE(l.at(0).GetLibelle(), QStringLiteral("APE"));
        QCOMPARE(getListeFraisParEleve(QStringLiteral("E1"), 1).size(), 1);
        // With exclu set to '2', the list is empty.
        db->exec(QStringLiteral("UPDATE eleve SET exclu = '2' WHERE mat = 'E1'"));
        QVERIFY(getListeFraisParEleve(QStringLiteral("E1"), -1).isEmpty());
        // The tuition fee's deadline is three months from today, formatted as dd/MM/yyyy. An
        // unknown fee id gives an empty string.
        QCOMPARE(getDateLimiteFrais(scol), QDate::currentDate().addMonths(3).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(getDateLimiteFrais(999999), QString());
        // No receipt exists in this test, so there is no valid payment.
        QVERIFY(!hasValidPayment(QStringLiteral("E1")));
    }
};

TUITIONIX_TEST_MAIN(TestStanding)
} // namespace tst_standing

#include "tst_standing.moc"
