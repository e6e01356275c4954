/*
 * Runs the fee operations in fraisops, and a few helpers around them, against a fresh test
 * database for each test. It covers creating, editing and deleting fees with their instalments,
 * attaching fees to levels and removing them, fee categories, the category chooser, list filters
 * and batched inserts. init builds a new TestDatabase, logs in as admin with both fee rights and
 * archive editing, and creates the school; cleanup releases the database, so no test sees another
 * test's rows. Most checks wrap a call in refusal and compare its string with "<accepted>", with
 * the expected refusal message, or with a "<failed>" prefix for a database error. They then read
 * the tables back to confirm that a refused call wrote nothing and an accepted one wrote exactly
 * what it should.
 */
#include "FeesFixture.h"
#include "core/SqlLists.h"
#include "TestDatabase.h"
#include "ScreenTest.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "fees/FeesSql.h"
#include "fees/FeesUi.h"
#include "fees/FraisOps.h"
#include "fees/FraisParEleve.h"
#include "fees/UniteCFeesCategory.h"
#include "fees/UniteCFrais.h"

#include <QComboBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QtTest>
#include "TestMain.h"

namespace tst_fraisstructure {

using namespace feesfixture;

// Fees with their instalments, categories, and their attachment to levels.
using testsupport::refusal;

// Data-driven tests pair a _data method, which declares columns and rows, with the method of the
// same name that fetches them; QtTest runs init before and cleanup after every row.
class TestFraisStructure : public QObject {
    Q_OBJECT
    TestServices services;
    // Owned here so cleanup can release it with reset before the next init builds a new one; every
    // fixture helper takes *db, so it must not be used outside init/cleanup.
    std::unique_ptr<TestDatabase> db;

    // Counts rows of table through the test database, optionally limited by a where clause whose
    // named placeholders are bound from b; tests that want the whole table pass no clause.
    int count(const QString &table, const QString &where = {}, const QVariantMap &b = {})
    {
        return db->count(table, where, b);
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        // Admin with both fee rights and archive editing is the permissive baseline;
        // rights_and_archive_are_checked withdraws the level right, then archive editing, to see
        // each refusal.
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES"),
                                       QStringLiteral("PARAMETRE_FRAIS_PAR_NIVEAU")};
        session().CanEditArchive = true;
        // Every test starts from this school, which supplies the levels and classes (6E with 6EA
        // and 6EB, 5E with 5EA) that the tests attach fees to.
        createSchool(*db);
    }
    void cleanup() { db.reset(); }

    // Each row is one filled-in creation form plus the expected refusal text, or "<accepted>" when
    // creerFrais must store the fee.
    void creation_checks_data()
    {
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("priorite");
        QTest::addColumn<QString>("montant");
        QTest::addColumn<bool>("plusieurs");
        QTest::addColumn<QList<double>>("tranches");
        QTest::addColumn<QList<int>>("jours"); // due dates, days after today
        QTest::addColumn<QString>("attendu");
        // Prefix of the due-date refusal; the date appended is the earliest date allowed. For
        // offsets {10, 5} that is today+10, the first instalment's date; for a past first date it
        // is today. Two instalments on the same day (row "same due dates", {3, 3}) are accepted.
        const QString avant = QStringLiteral("Le délais de payement doit être une date après le ");
        const QDate today = QDate::currentDate();
        QTest::newRow("label blank") << "  " << "1" << "50000" << false << QList<double>{} << QList<int>{0}
                                     << "Veuillez indiquer le libéllé de ce frais";
        QTest::newRow("priority not a number") << "Scolarité" << "un" << "50000" << false << QList<double>{}
                                               << QList<int>{0} << "La priorité est Invalide";
        QTest::newRow("amount not a number") << "Scolarité" << "1" << "cinquante" << false << QList<double>{}
                                             << QList<int>{0} << "Montant Invalide";
        QTest::newRow("amount zero") << "Scolarité" << "1" << "0" << false << QList<double>{} << QList<int>{0}
                                     << "Montant Invalide";
        // 30000 + 19999 = 49999, which differs from the amount typed as "50 000". The next row,
        // with the same text and 30000 + 20000, is accepted, so the space in the amount is read as
        // a thousands separator.
        QTest::newRow("sum one franc short") << "Scolarité" << "1" << "50 000" << true << QList<double>{30000, 19999}
                                             << QList<int>{1, 2} << "La somme des tranches est différentes de 50 000";
        QTest::newRow("exact sum") << "Scolarité" << "1" << "50 000" << true << QList<double>{30000, 20000}
                                   << QList<int>{1, 2} << "<accepted>";
        QTest::newRow("same due dates") << "Scolarité" << "1" << "50000" << true << QList<double>{30000, 20000}
                                        << QList<int>{3, 3} << "<accepted>";
        QTest::newRow("second due before first")
            << "Scolarité" << "1" << "50000" << true << QList<double>{30000, 20000} << QList<int>{10, 5}
            << avant + today.addDays(10).toString(QStringLiteral("dd/MM/yyyy"));
        QTest::newRow("first due yesterday") << "Scolarité" << "1" << "50000" << true << QList<double>{30000, 20000}
                                             << QList<int>{-1, 5} << avant + today.toString(QStringLiteral("dd/MM/yyyy"));
        // A single-instalment fee keeps its date in dateLimite, and that date is held to the same
        // rule: yesterday is refused and today (next row) is accepted.
        QTest::newRow("one instalment due yesterday") << "Scolarité" << "1" << "50000" << false << QList<double>{}
                                                      << QList<int>{-1}
                                                      << avant + today.toString(QStringLiteral("dd/MM/yyyy"));
        QTest::newRow("one instalment due today") << "Scolarité" << "1" << "50000" << false << QList<double>{}
                                                  << QList<int>{0} << "<accepted>";
        // "Inscription" already exists because creation_checks seeds it before calling creerFrais.
        QTest::newRow("duplicate label") << "Inscription" << "1" << "50000" << false << QList<double>{} << QList<int>{0}
                                         << "Il existe déjà un frais avec ce libellé. \r\nBien vouloir modifier le libellé saisie.";
        // An empty instalment list sums to 0, so it fails the sum check. The message shows "50
        // 000" although the amount was typed "50000", so the amount is reformatted rather than
        // echoed.
        QTest::newRow("no instalment typed") << "Scolarité" << "1" << "50000" << true << QList<double>{} << QList<int>{}
                                             << "La somme des tranches est différentes de 50 000";
    }
    void creation_checks()
    {
        QFETCH(QString, libelle);
        QFETCH(QString, priorite);
        QFETCH(QString, montant);
        QFETCH(bool, plusieurs);
        QFETCH(QList<double>, tranches);
        QFETCH(QList<int>, jours);
        QFETCH(QString, attendu);
        // The seeded fee gives the duplicate-label row something to collide with and sets the
        // baseline of one frais row for the count check below.
        fee(*db, QStringLiteral("Inscription"), {10000});
        const QDate today = QDate::currentDate();
        fraisops::TFraisSaisie s;
        s.libelle = libelle;
        s.priorite = priorite;
        s.montant = montant;
        s.plusieursTranches = plusieurs;
        // Only a single-instalment form carries dateLimite; a multi-instalment form carries its
        // dates in tranches. QList::value returns 0 past the end, so an empty jours list still
        // yields today.
        if (!plusieurs)
            s.dateLimite = today.addDays(jours.value(0));
        for (int i = 0; i < tranches.size(); ++i)
            s.tranches.append({tranches[i], today.addDays(jours.value(i))});
        // creerFrais gets the same today the expected messages were built from, so a test running
        // across midnight still compares like with like.
        QCOMPARE(refusal([&] { fraisops::creerFrais(s, today); }), attendu);
        // An accepted creation adds exactly one frais row on top of the seeded one (1 + 1 = 2); a
        // refused one leaves only the seed.
        QCOMPARE(count(QStringLiteral("frais")), attendu == QLatin1String("<accepted>") ? 2 : 1);
    }

    // Creates another fee first so that tranche rows of a different id_frais exist. The new fee's
    // instalments must be found under the id creerFrais returns, numbered 1, 2, 3 in input order
    // with their amounts and dates.
    void creation_stores_instalments_under_its_own_key()
    {
        const int autre = fee(*db, QStringLiteral("Autre"), {1000});
        fraisops::TFraisSaisie s;
        s.libelle = QStringLiteral("Scolarité");
        s.priorite = QStringLiteral("2");
        // 30000 + 20000 + 10000 = 60000, so the sum check passes and the creation goes through.
        s.montant = QStringLiteral("60 000");
        s.plusieursTranches = true;
        const QDate d = QDate::currentDate();
        s.tranches = {{30000, d.addDays(1)}, {20000, d.addDays(30)}, {10000, d.addDays(60)}};
        int id = 0;
        QVERIFY_THROWS_NO_EXCEPTION(id = fraisops::creerFrais(s, d));
        QVERIFY(id > autre);
        QSqlQuery q = db->exec(QStringLiteral("SELECT ordre, montant, date_limite_payement FROM tranche WHERE id_frais = :f "
                                              "ORDER BY ordre"),
                               {{QStringLiteral("f"), id}});
        QList<QVariantList> got;
        while (q.next())
            got.append({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDate()});
        QCOMPARE(got, (QList<QVariantList>{{1, 30000.0, d.addDays(1)}, {2, 20000.0, d.addDays(30)},
                                           {3, 10000.0, d.addDays(60)}}));
        // Creating a fee attaches it to no level; attaching is a separate step done by
        // ajouterFraisAuNiveau.
        QCOMPARE(count(QStringLiteral("frais_niveau")), 0);
    }

    // verifierTranche is given a remaining amount of 20000 and a previous due date of today+4;
    // each row varies the typed amount or the due-date offset.
    void instalment_dialog_checks_data()
    {
        QTest::addColumn<QString>("montant");
        QTest::addColumn<int>("jours");
        QTest::addColumn<QString>("attendu");
        const QString invalide = QStringLiteral("Le monatnt saisit est invalide.\r\nBien vouloir recommencer");
        // An amount equal to the remainder is allowed; one franc more (next row) is refused, as is
        // text that does not parse as a number.
        QTest::newRow("within the remainder") << "20 000" << 5 << "<accepted>";
        QTest::newRow("above the remainder") << "20 001" << 5 << invalide;
        QTest::newRow("not a number") << "abc" << 5 << invalide;
        // Due today+3 comes before the previous date today+4, so the refusal names today+4 as the
        // limit.
        QTest::newRow("before the previous due date")
            << "10000" << 3
            << QStringLiteral("Le délais de payement doit être une date après le ")
                   + QDate::currentDate().addDays(4).toString(QStringLiteral("dd/MM/yyyy"));
    }
    void instalment_dialog_checks()
    {
        QFETCH(QString, montant);
        QFETCH(int, jours);
        QFETCH(QString, attendu);
        const QDate d = QDate::currentDate();
        QCOMPARE(refusal([&] { fraisops::verifierTranche(montant, 20000, d.addDays(jours), d.addDays(4)); }), attendu);
    }

    // montantFinal is the fee amount expected in the database after modifierFrais, whether the
    // call was accepted or refused.
    void modification_data()
    {
        QTest::addColumn<QList<double>>("tranches");
        QTest::addColumn<QString>("recu");   // "", "V" or "A"
        QTest::addColumn<QString>("montant");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<double>("montantFinal");
        QTest::newRow("one instalment") << QList<double>{50000} << "" << "60000" << "<accepted>" << 60000.0;
        // A multi-instalment fee refuses any edit through modifierFrais, even one that keeps the
        // amount (the next row: 30000 + 20000 = 50000) and only changes the label.
        QTest::newRow("two instalments") << QList<double>{30000, 20000} << "" << "60000"
                                         << "Impossible de moifier un frais ayant plusieurs tranches" << 50000.0;
        QTest::newRow("two instalments, label only") << QList<double>{30000, 20000} << "" << "50000"
                                                     << "Impossible de moifier un frais ayant plusieurs tranches"
                                                     << 50000.0;
        // A valid receipt on the fee freezes its amount. Retyping the same amount as "50 000" is
        // still accepted, and a cancelled receipt ("A") does not freeze it.
        QTest::newRow("valid receipt locks the amount")
            << QList<double>{50000} << "V" << "60000"
            << "Ce frais a déjà fait l'objet d'un versement valide : son montant ne peut plus être modifié." << 50000.0;
        QTest::newRow("valid receipt, same amount") << QList<double>{50000} << "V" << "50 000" << "<accepted>" << 50000.0;
        QTest::newRow("cancelled receipt only") << QList<double>{50000} << "A" << "40000" << "<accepted>" << 40000.0;
    }
    void modification()
    {
        QFETCH(QList<double>, tranches);
        QFETCH(QString, recu);
        QFETCH(QString, montant);
        QFETCH(QString, attendu);
        QFETCH(double, montantFinal);
        const int f = fee(*db, QStringLiteral("Scolarité"), tranches);
        // A receipt needs the whole chain: the fee attached to 6E, a student in 6EA, his
        // instalment rows, then a receipt of 10000 on his first row in the requested state.
        if (!recu.isEmpty()) {
            const int fn = attach(*db, f, QStringLiteral("6E"));
            insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
            give(*db, QStringLiteral("E1"), f);
            receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), recu, fn, {{rowId(*db, QStringLiteral("E1"), f, 1), 10000}});
        }
        // The last argument is the category id; 0 leaves the fee without a category.
        QCOMPARE(refusal([&] { fraisops::modifierFrais(f, QStringLiteral("Scolarité 2"), QStringLiteral("3"), montant, 0); }),
                 attendu);
        const bool ok = attendu == QLatin1String("<accepted>");
        // A refused edit must leave both the amount and the label as they were, so each check
        // reads the row back rather than trusting the refusal alone.
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant FROM frais WHERE id = :f"), {{QStringLiteral("f"), f}}).toDouble(),
                 montantFinal);
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM frais WHERE id = :f"), {{QStringLiteral("f"), f}}).toString(),
                 ok ? QStringLiteral("Scolarité 2") : QStringLiteral("Scolarité"));
        // For a single-instalment fee, its one tranche row must follow the fee amount, so the two
        // never disagree.
        if (tranches.size() == 1)
            QCOMPARE(db->scalar(QStringLiteral("SELECT montant FROM tranche WHERE id_frais = :f"), {{QStringLiteral("f"), f}})
                         .toDouble(),
                     montantFinal);
    }

    // A new amount moves every student's row by the same difference, so no
    // student shows a reduction he was never given; the standing follows.
    void amount_change_keeps_each_students_reduction()
    {
        // Worked numbers: the fee moves from 50000 to 40000, a difference of -10000. E1 goes from
        // 50000 to 40000, E2 from 40000 to 30000, and E3 from 5000 to -5000, which is held at 0.
        const int f = fee(*db, QStringLiteral("Scolarité"), {50000});
        const int fn = attach(*db, f, QStringLiteral("6E"));
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}) {
            insertEleve(*db, m, QStringLiteral("Nom ") + m, QStringLiteral("P"), QStringLiteral("6EA"));
            give(*db, m, f);
        }
        // E2 holds a reduction of 10 000; E3 one of 45 000; E1 paid everything.
        db->exec(QStringLiteral("UPDATE tranche_eleve SET montant = 40000 WHERE mat_eleve = 'E2'"));
        db->exec(QStringLiteral("UPDATE tranche_eleve SET montant = 5000 WHERE mat_eleve = 'E3'"));
        // The receipt on E1's whole row is cancelled, so, as the "cancelled receipt only" row of
        // modification shows, it does not freeze the amount.
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("A"), fn,
                {{rowId(*db, QStringLiteral("E1"), f, 1), 50000}});
        db->exec(QStringLiteral("UPDATE eleve SET en_regle = '1' WHERE mat = 'E3'"));

        QVERIFY_THROWS_NO_EXCEPTION(fraisops::modifierFrais(f, QStringLiteral("Scolarité"), QStringLiteral("1"),
                                                            QStringLiteral("40000"), 0));
        QCOMPARE(amounts(*db, QStringLiteral("E1"), f), QList<double>{40000});
        QCOMPARE(amounts(*db, QStringLiteral("E2"), f), QList<double>{30000});
        QCOMPARE(amounts(*db, QStringLiteral("E3"), f), QList<double>{0}); // never below 0
        // The reduction is measured against the new fee amount: E1 has 40000 - 40000 = 0 and E2
        // has 40000 - 30000 = 10000.
        QCOMPARE(getTotalReduction(QStringLiteral("E1")), 0.0);
        QCOMPARE(getTotalReduction(QStringLiteral("E2")), 10000.0);
        // E3 owes nothing now: the stored standing says so.
        QCOMPARE(enRegle(*db, QStringLiteral("E3")), QStringLiteral("1"));
        // E2 still owes 30000 with no valid payment, so his standing must read "0".
        QCOMPARE(enRegle(*db, QStringLiteral("E2")), QStringLiteral("0"));
    }

    // Checks that deletion refuses a fee still attached to a level, and that deleting a free fee
    // also removes its instalments and its user authorisations.
    void deletion()
    {
        const int libre = fee(*db, QStringLiteral("Libre"), {1000, 2000});
        const int lie = fee(*db, QStringLiteral("Lié"), {1000});
        // The attachment is marked 'A', the state a soft removal leaves on frais_niveau (see
        // removal_from_level), yet it still counts as an association that blocks deletion.
        attach(*db, lie, QStringLiteral("5E"), QStringLiteral("0"), QStringLiteral("A"));
        db->exec(QStringLiteral("INSERT INTO auth_frais (id_frais, login_utilisateur) VALUES (:f, 'caisse')"),
                 {{QStringLiteral("f"), libre}});
        QCOMPARE(refusal([&] { fraisops::supprimerFrais(lie); }),
                 QStringLiteral("Ce frais est associé à un niveau.\r\nVeuillez d'abord modifier le paramètrage des frais par niveau"));
        // Only 'Lié' is left; the two instalment rows of 'Libre' and its auth_frais line are gone
        // with it.
        QCOMPARE(refusal([&] { fraisops::supprimerFrais(libre); }), QStringLiteral("<accepted>"));
        QCOMPARE(count(QStringLiteral("frais")), 1);
        QCOMPARE(count(QStringLiteral("tranche"), QStringLiteral("id_frais = :f"), {{QStringLiteral("f"), libre}}), 0);
        QCOMPARE(count(QStringLiteral("auth_frais")), 0);
    }

    void rights_and_archive_are_checked()
    {
        const int f = fee(*db, QStringLiteral("Scolarité"), {1000});
        // Withdrawing PARAMETRE_FRAIS_PAR_NIVEAU alone must block attaching a fee to a level while
        // leaving fee creation rights in place.
        session().Droits = QStringList{QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES")};
        QCOMPARE(refusal([&] { fraisops::ajouterFraisAuNiveau({f}, QStringLiteral("6E"), false); }),
                 QStringLiteral("Vous n'avez pas le droit d'effectuer cette opération."));
        session().CanEditArchive = false;
        // With archive editing off, even a deletion the remaining right would allow is refused
        // with the school-year message, and the fee stays.
        QCOMPARE(refusal([&] { fraisops::supprimerFrais(f); }),
                 QStringLiteral("Vous ne pouvez pas modifier les données de cette année scolaire."));
        QCOMPARE(count(QStringLiteral("frais")), 1);
    }

    // 3 students x 2 instalments = 6 rows, all set not in order; an optional fee gives none.
    void attach_compulsory_and_optional()
    {
        const int f = fee(*db, QStringLiteral("Scolarité"), {30000, 20000});
        const int opt = fee(*db, QStringLiteral("Cantine"), {5000, 5000});
        // E1 and E2 are in 6EA and E3 is in 6EB, so the 6E level spans both classes; X1 in 5EA
        // checks that other levels are left alone. The checks below show they read "1" before the
        // compulsory fee.
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")})
            insertEleve(*db, m, QStringLiteral("Nom ") + m, QStringLiteral("P"),
                        m == QLatin1String("E3") ? QStringLiteral("6EB") : QStringLiteral("6EA"), QStringLiteral("0"), {},
                        QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("X1"), QStringLiteral("Autre"), QStringLiteral("P"), QStringLiteral("5EA"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        // The third argument marks the attachment optional; no student row is created and the
        // standing stays "1".
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::ajouterFraisAuNiveau({opt}, QStringLiteral("6E"), true));
        QCOMPARE(count(QStringLiteral("tranche_eleve")), 0);
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("1"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT optionnel FROM frais_niveau WHERE id_frais = :f"), {{QStringLiteral("f"), opt}})
                     .toString(),
                 QStringLiteral("1"));

        // The compulsory fee gives each of the three 6E students one active row per instalment,
        // carrying the instalment's amount, and sets each of them to not in order.
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::ajouterFraisAuNiveau({f}, QStringLiteral("6E"), false));
        QCOMPARE(count(QStringLiteral("tranche_eleve"), QStringLiteral("etat = 'V'")), 6);
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}) {
            QCOMPARE(amounts(*db, m, f), (QList<double>{30000, 20000}));
            QCOMPARE(enRegle(*db, m), QStringLiteral("0"));
        }
        QCOMPARE(enRegle(*db, QStringLiteral("X1")), QStringLiteral("1"));
        // Attaching it again is refused and changes nothing.
        QVERIFY(refusal([&] { fraisops::ajouterFraisAuNiveau({f}, QStringLiteral("6E"), false); })
                    .contains(QStringLiteral("Le frais est déjà ajouté à ce niveau")));
        QCOMPARE(count(QStringLiteral("tranche_eleve")), 6);
    }

    // Removal: valid receipt refuses; cancelled receipts only keep the rows
    // as 'A'; no receipt deletes them. Students of other levels with the same
    // fee are never touched.
    void removal_from_level_data()
    {
        // rowsV and rowsA count the rows of E1 and E2 only (2 students x 2 instalments = 4); X1,
        // in 5E, is checked separately.
        QTest::addColumn<QString>("recu");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<int>("rowsV");
        QTest::addColumn<int>("rowsA");
        // An attachment row that was deleted yields no value, which reads back as an empty string.
        QTest::addColumn<QString>("etatFn"); // "" when deleted
        QTest::newRow("valid receipt") << "V"
                                       << "Il y a des Versements VALIDES pour ce Frais dans ce niveau. Impossible de le retirer du niveau."
                                       << 4 << 0 << "V";
        QTest::newRow("cancelled receipts only") << "A" << "<accepted>" << 0 << 4 << "A";
        QTest::newRow("no receipt") << "" << "<accepted>" << 0 << 0 << "";
    }
    void removal_from_level()
    {
        QFETCH(QString, recu);
        QFETCH(QString, attendu);
        QFETCH(int, rowsV);
        QFETCH(int, rowsA);
        QFETCH(QString, etatFn);
        const int f = fee(*db, QStringLiteral("Scolarité"), {30000, 20000});
        const int fn = attach(*db, f, QStringLiteral("6E"));
        // The same fee is also attached to 5E so that X1 can prove removal from 6E leaves another
        // level's rows intact.
        attach(*db, f, QStringLiteral("5E"));
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2")}) {
            insertEleve(*db, m, QStringLiteral("Nom ") + m, QStringLiteral("P"), QStringLiteral("6EA"));
            give(*db, m, f);
        }
        insertEleve(*db, QStringLiteral("X1"), QStringLiteral("Autre"), QStringLiteral("P"), QStringLiteral("5EA"));
        give(*db, QStringLiteral("X1"), f);
        // The receipt is recorded against the 6E attachment fn. The "cancelled" row expects all
        // four 6E rows kept as 'A', so one cancelled receipt on the attachment keeps the rows of
        // both students, not only E1's.
        if (!recu.isEmpty())
            receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), recu, fn,
                    {{rowId(*db, QStringLiteral("E1"), f, 1), 30000}});
        QCOMPARE(refusal([&] { fraisops::retirerFraisDuNiveau(f, QStringLiteral("6E")); }), attendu);
        QCOMPARE(count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve <> 'X1' AND etat = 'V'")), rowsV);
        QCOMPARE(count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve <> 'X1' AND etat = 'A'")), rowsA);
        QCOMPARE(amounts(*db, QStringLiteral("X1"), f), (QList<double>{30000, 20000}));
        QCOMPARE(db->scalar(QStringLiteral("SELECT etat FROM frais_niveau WHERE id = :id"), {{QStringLiteral("id"), fn}})
                     .toString(),
                 etatFn);
        // After an accepted removal, E2 owes nothing in 6E, so his standing is "1"; X1 still owes
        // his 5E rows and stays "0".
        if (attendu == QLatin1String("<accepted>")) {
            // Nothing left to owe in 6E: the stored standing says so.
            QCOMPARE(enRegle(*db, QStringLiteral("E2")), QStringLiteral("1"));
            QCOMPARE(enRegle(*db, QStringLiteral("X1")), QStringLiteral("0"));
        }
    }

    // Re-attaching a softly removed fee reactivates the old rows of this
    // level's students only and adds rows for those who had none.
    void reattachment()
    {
        // The 6E attachment starts in state 'A', as a soft removal leaves it, while 5E stays
        // active.
        const int f = fee(*db, QStringLiteral("Scolarité"), {30000, 20000});
        const int fn = attach(*db, f, QStringLiteral("6E"), QStringLiteral("0"), QStringLiteral("A"));
        attach(*db, f, QStringLiteral("5E"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Ancien"), QStringLiteral("P"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E1"), f, QStringLiteral("A"));
        // E1's second instalment was reduced to 15000 before the removal; reactivation must keep
        // that reduction rather than restore 20000.
        db->exec(QStringLiteral("UPDATE tranche_eleve SET montant = 15000 WHERE mat_eleve = 'E1' AND montant = 20000"));
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("A"), fn,
                {{rowId(*db, QStringLiteral("E1"), f, 1), 30000}});
        // E2 joins 6E after the removal and has no rows at all, so he must receive fresh ones.
        insertEleve(*db, QStringLiteral("E2"), QStringLiteral("Nouveau"), QStringLiteral("P"), QStringLiteral("6EB"));
        // A 5E student whose rows were deactivated for him alone.
        insertEleve(*db, QStringLiteral("X1"), QStringLiteral("Autre"), QStringLiteral("P"), QStringLiteral("5EA"));
        give(*db, QStringLiteral("X1"), f, QStringLiteral("A"));

        QVERIFY_THROWS_NO_EXCEPTION(fraisops::ajouterFraisAuNiveau({f}, QStringLiteral("6E"), false));
        QCOMPARE(amounts(*db, QStringLiteral("E1"), f), (QList<double>{30000, 15000}));
        QCOMPARE(amounts(*db, QStringLiteral("E1"), f, QStringLiteral("A")), QList<double>{});
        QCOMPARE(amounts(*db, QStringLiteral("E2"), f), (QList<double>{30000, 20000}));
        QCOMPARE(amounts(*db, QStringLiteral("X1"), f, QStringLiteral("A")), (QList<double>{30000, 20000}));
        // E1 2 + E2 2 + X1 2 = 6 rows: E1's old rows were reused, not duplicated, and X1's
        // inactive rows were not touched although the fee is active in his level.
        QCOMPARE(count(QStringLiteral("tranche_eleve")), 6);
        QCOMPARE(db->scalar(QStringLiteral("SELECT etat FROM frais_niveau WHERE id = :id"), {{QStringLiteral("id"), fn}})
                     .toString(),
                 QStringLiteral("V"));
        // E1 owes again once his rows are active, so his standing returns to "0".
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("0"));
    }

    // A student who left the level (his rows kept inactive for a cancelled
    // receipt) and came back holds new rows; the fee then softly removed and
    // re-attached must not give him each instalment twice.
    void reattachment_after_leaving_and_coming_back()
    {
        const int f = fee(*db, QStringLiteral("Scolarité"), {30000, 20000});
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Retour"), QStringLiteral("P"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("E2"), QStringLiteral("Reste"), QStringLiteral("P"), QStringLiteral("6EB"));
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::ajouterFraisAuNiveau({f}, QStringLiteral("6E"), false));
        // fn is the attachment created just above; the cancelled receipt is filed against it,
        // which is what keeps rows inactive rather than deleted later.
        const int fn = fraisNiveau(*db, f, QStringLiteral("6E"));
        // A payment on his first instalment, then cancelled.
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("A"), fn,
                {{rowId(*db, QStringLiteral("E1"), f, 1), 30000}});
        // Changes E1's class in eleve first, then lets transferFeesOnClassChange move his fees;
        // each call must list him among the accepted students.
        const auto move = [&](const QString &from, const QString &to) {
            db->exec(QStringLiteral("UPDATE eleve SET idclasse = :c WHERE mat = 'E1'"), {{QStringLiteral("c"), to}});
            QStringList acceptes, refuses;
            QVERIFY_THROWS_NO_EXCEPTION(
                transferFeesOnClassChange({QStringLiteral("E1")}, from, to, acceptes, refuses));
            QCOMPARE(acceptes, QStringList{QStringLiteral("E1")});
        };
        move(QStringLiteral("6EA"), QStringLiteral("5EA")); // leaves: the paid row stays, inactive
        // 5E has no attachment of this fee, so E1 keeps no active row. Only the first instalment,
        // the one carrying the cancelled receipt, survives as 'A'; the second is gone.
        QCOMPARE(amounts(*db, QStringLiteral("E1"), f), QList<double>{});
        QCOMPARE(amounts(*db, QStringLiteral("E1"), f, QStringLiteral("A")), QList<double>{30000});
        move(QStringLiteral("5EA"), QStringLiteral("6EA")); // comes back: new rows
        QCOMPARE(amounts(*db, QStringLiteral("E1"), f), (QList<double>{30000, 20000}));
        // Ids of the active rows created on his return, one per instalment order, so the test can
        // later tell them apart from the first-stay row.
        const QList<int> nouvelles{
            db->scalar(QStringLiteral("SELECT MAX(TE.id) FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                      "WHERE TE.mat_eleve = 'E1' AND T.ordre = 1 AND TE.etat = 'V'"))
                .toInt(),
            db->scalar(QStringLiteral("SELECT MAX(TE.id) FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                      "WHERE TE.mat_eleve = 'E1' AND T.ordre = 2 AND TE.etat = 'V'"))
                .toInt()};

        QCOMPARE(refusal([&] { fraisops::retirerFraisDuNiveau(f, QStringLiteral("6E")); }), QStringLiteral("<accepted>"));
        // The cancelled receipt on the attachment keeps rows rather than deleting them, so every
        // row is now inactive, including the new ones.
        QCOMPARE(count(QStringLiteral("tranche_eleve"), QStringLiteral("etat = 'V'")), 0);
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::ajouterFraisAuNiveau({f}, QStringLiteral("6E"), false));

        // Each instalment once: the rows of his current stay come back, the
        // one of his first stay stays inactive beside its cancelled receipt.
        QCOMPARE(amounts(*db, QStringLiteral("E1"), f), (QList<double>{30000, 20000}));
        QCOMPARE(amounts(*db, QStringLiteral("E1"), f, QStringLiteral("A")), QList<double>{30000});
        // The active rows after re-attaching must be exactly the ids recorded on his return,
        // ordered by id, so the first-stay row was not the one reactivated.
        QCOMPARE(db->scalar(QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM tranche_eleve "
                                           "WHERE mat_eleve = 'E1' AND etat = 'V'"))
                     .toString(),
                 QString::number(nouvelles.at(0)) + QLatin1Char(',') + QString::number(nouvelles.at(1)));
        QCOMPARE(amounts(*db, QStringLiteral("E2"), f), (QList<double>{30000, 20000}));
        // What he owes is the fee once.
        QCOMPARE(db->scalar(QStringLiteral("SELECT SUM(montant) FROM tranche_eleve WHERE mat_eleve = 'E1' AND etat = 'V'"))
                     .toDouble(),
                 50000.0);
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("0"));
    }

    // The fee finders report a database error instead of an empty list: an
    // unreadable authorisation table must not read as "no fee to collect"
    // (nor, empty, as "every fee").
    void fee_finders_report_errors()
    {
        fee(*db, QStringLiteral("Scolarité"), {30000});
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("P"), QStringLiteral("6EA"));
        // Baseline: with the tables in place, admin finds the single fee, so the later failures
        // come from the hidden table and not from an empty school.
        QCOMPARE(TCFrais::FindFraisUtilisateur(QStringLiteral("admin"), db->yearCode()).size(), 1);
        // Renaming the table makes any query on it fail, which must surface as a "<failed>"
        // refusal and not as an empty list.
        db->exec(QStringLiteral("RENAME TABLE auth_frais TO auth_frais_cachee"));
        QVERIFY(refusal([&] { TCFrais::FindFraisUtilisateur(QStringLiteral("admin"), db->yearCode()); })
                    .startsWith(QStringLiteral("<failed>")));
        QVERIFY(refusal([&] { TCFrais::GetFraisToPay(QStringLiteral("admin"), QStringLiteral("E1")); })
                    .startsWith(QStringLiteral("<failed>")));
        // Each table is restored before the next is hidden, so each failure is caused by one
        // missing table only.
        db->exec(QStringLiteral("RENAME TABLE auth_frais_cachee TO auth_frais"));
        db->exec(QStringLiteral("RENAME TABLE frais TO frais_cache"));
        QVERIFY(refusal([&] { TCFrais::FindAll(db->yearCode()); }).startsWith(QStringLiteral("<failed>")));
        db->exec(QStringLiteral("RENAME TABLE frais_cache TO frais"));
    }

    // The soft removal reads the receipts under lock: while another desk
    // holds an uncommitted receipt on the attachment, it cannot go ahead.
    void removal_waits_for_a_receipt_being_written()
    {
        const int f = fee(*db, QStringLiteral("Scolarité"), {30000});
        const int fn = attach(*db, f, QStringLiteral("6E"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Nom"), QStringLiteral("P"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E1"), f);
        {
            // A second connection to the same year database acts as another desk writing a receipt
            // at the same time.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("second_desk"));
            other.setHostName(TestDatabase::host());
            other.setPort(TestDatabase::port().toInt());
            other.setUserName(TestDatabase::user());
            other.setPassword(TestDatabase::password());
            other.setDatabaseName(db->yearDatabase());
            QVERIFY(other.open());
            // The receipt R9 and its link to the attachment stay uncommitted, so their rows remain
            // locked by this transaction.
            QVERIFY(other.transaction());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES ('R9', 'E1', 'V')")));
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO recu_frais (numero_recu, id_frais_niveau) VALUES ('R9', :fn)")));
            q.bindValue(QStringLiteral(":fn"), fn);
            QVERIFY(q.exec());
            // Caps the main session's lock wait at one second, so the removal fails quickly while
            // the other desk holds its lock instead of waiting out the server default.
            db->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
            QVERIFY(refusal([&] { fraisops::retirerFraisDuNiveau(f, QStringLiteral("6E")); })
                        .startsWith(QStringLiteral("<failed>")));
            // Once committed, the valid receipt becomes visible, and the same removal is refused
            // for a valid payment rather than failing.
            QVERIFY(other.commit());
            QCOMPARE(refusal([&] { fraisops::retirerFraisDuNiveau(f, QStringLiteral("6E")); }),
                     QStringLiteral("Il y a des Versements VALIDES pour ce Frais dans ce niveau. Impossible de le retirer du niveau."));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("second_desk"));
        // Neither attempt removed anything: E1's single 30000 row is still active.
        QCOMPARE(amounts(*db, QStringLiteral("E1"), f), QList<double>{30000});
    }

    // Labels are checked against an existing "Frais exigibles"; a new label adds a second
    // category.
    void categories_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("new") << "Frais annexes" << "<accepted>";
        QTest::newRow("blank") << "   " << "Veuillez saisir le libellé de la catégorie";
        QTest::newRow("same label") << "Frais exigibles" << "Il existe déjà une catégorie portant ce libellé.";
        // Duplicate detection ignores surrounding spaces, repeated inner spaces and case.
        QTest::newRow("spaces and case differ") << " frais  EXIGIBLES" << "Il existe déjà une catégorie portant ce libellé.";
    }
    void categories()
    {
        QFETCH(QString, label);
        QFETCH(QString, attendu);
        // Saving with id 0 creates the reference category that the data rows are checked against.
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::enregistrerCategorie(0, QStringLiteral("Frais exigibles")));
        QCOMPARE(refusal([&] { fraisops::enregistrerCategorie(0, label); }), attendu);
        QCOMPARE(count(QStringLiteral("fees_category")), attendu == QLatin1String("<accepted>") ? 2 : 1);
    }

    // Covers renaming a category, blocking its deletion while a fee uses it, and the journal lines
    // written along the way.
    void category_in_use_is_kept()
    {
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::enregistrerCategorie(0, QStringLiteral("Exigibles")));
        const int cat = db->scalar(QStringLiteral("SELECT id FROM fees_category")).toInt();
        // Renaming itself with other spaces is no duplicate.
        QCOMPARE(refusal([&] { fraisops::enregistrerCategorie(cat, QStringLiteral("EXIGIBLES ")); }),
                 QStringLiteral("<accepted>"));
        const int f = fee(*db, QStringLiteral("Scolarité"), {1000});
        // The last argument of modifierFrais assigns the category to the fee, which is what blocks
        // the deletion below.
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::modifierFrais(f, QStringLiteral("Scolarité"), QStringLiteral("1"),
                                                            QStringLiteral("1000"), cat));
        QCOMPARE(refusal([&] { fraisops::supprimerCategorie(cat); }),
                 QStringLiteral("Impossible de supprimer cette catégorie, elle est déjà utilisée par des frais."));
        // Setting the fee's category back to 0 releases it, so the same deletion is then accepted.
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::modifierFrais(f, QStringLiteral("Scolarité"), QStringLiteral("1"),
                                                            QStringLiteral("1000"), 0));
        QCOMPARE(refusal([&] { fraisops::supprimerCategorie(cat); }), QStringLiteral("<accepted>"));
        // Three category operations were accepted (create, rename, delete) and one deletion was
        // refused; the test expects exactly three journal lines mentioning a category of fees.
        QCOMPARE(count(QStringLiteral("journal"), QStringLiteral("libelle LIKE '%catégorie de frais%'")), 3);
    }

    // The category chooser: "no category" entry first, refusals worded for the caller.
    void category_chooser()
    {
        QComboBox box;
        // A null combo box and a blank school year are each refused with a "<failed>" message
        // before anything is loaded.
        QCOMPARE(refusal([&] { choosers::LoadComboboxFeesCategory(nullptr, session().Annee, false); }),
                 QStringLiteral("<failed> Impossible de charger un composant null."));
        QCOMPARE(refusal([&] { choosers::LoadComboboxFeesCategory(&box, QStringLiteral("  "), false); }),
                 QStringLiteral("<failed> Vous devez passer l'annee scolaire."));
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::enregistrerCategorie(0, QStringLiteral("Exigibles")));
        QVERIFY_THROWS_NO_EXCEPTION(fraisops::enregistrerCategorie(0, QStringLiteral("Annexes")));
        // true asks for the leading entry whose text is the last argument, placed before the
        // stored categories.
        QVERIFY_THROWS_NO_EXCEPTION(
            choosers::LoadComboboxFeesCategory(&box, session().Annee, true, QStringLiteral("Aucune catégorie")));
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.itemText(i);
        // "Annexes" was created after "Exigibles" yet comes first, so the categories are listed by
        // label rather than by creation order.
        QCOMPARE(texts, (QStringList{QStringLiteral("Aucune catégorie"), QStringLiteral("Annexes"),
                                     QStringLiteral("Exigibles")}));
        QCOMPARE(box.currentIndex(), 0);
    }

    void fee_list_filters()
    {
        fee(*db, QStringLiteral("Scolarité"), {1000}, 2);
        fee(*db, QStringLiteral("100%_remise"), {1000}, 1);
        fee(*db, QStringLiteral("Inscription"), {1000}, 1);
        // Collects column 1 of every row, which holds the fee label in the query listeFrais
        // returns.
        auto labels = [](QSqlQuery q) {
            QStringList out;
            while (q.next())
                out << q.value(1).toString();
            return out;
        };
        QCOMPARE(labels(fraisops::listeFrais(QString(), 0)),
                 (QStringList{QStringLiteral("100%_remise"), QStringLiteral("Inscription"), QStringLiteral("Scolarité")}));
        // "%_" matches only the label that literally contains those characters, so they are not
        // treated as LIKE wildcards, which would match every fee.
        QCOMPARE(labels(fraisops::listeFrais(QStringLiteral("%_"), 0)), QStringList{QStringLiteral("100%_remise")});
        // The filter is trimmed and compared without regard to case, so " scol " finds
        // "Scolarité".
        QCOMPARE(labels(fraisops::listeFrais(QStringLiteral(" scol "), 0)), QStringList{QStringLiteral("Scolarité")});
    }

    void batches_of_200_rows()
    {
        // A temporary table exists only on the connection that created it, so the reads below
        // reaching 450 rows show insertRows writes through the same connection as db.
        db->exec(QStringLiteral("CREATE TEMPORARY TABLE lot (a INT, b VARCHAR(10))"));
        QList<QVariantList> rows;
        for (int i = 0; i < 450; ++i)
            rows.append({i, QStringLiteral("r'%1").arg(i)});
        QList<int> sent;
        // The second argument is the number of columns per row; insertRows returns how many rows
        // each statement sent.
        QVERIFY_THROWS_NO_EXCEPTION(sent = sqlbind::insertRows(QStringLiteral("INSERT INTO lot (a, b) VALUES "), 2, rows));
        // 450 rows in batches of at most 200 give 200 + 200 + 50.
        QCOMPARE(sent, (QList<int>{200, 200, 50}));
        // 450 distinct values of a show that no row was lost or sent twice across the batch
        // boundaries.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(DISTINCT a) FROM lot")).toInt(), 450);
        // The quote in the text value comes back unchanged, so values reach the table as data and
        // not as part of the SQL text.
        QCOMPARE(db->scalar(QStringLiteral("SELECT b FROM lot WHERE a = 449")).toString(), QStringLiteral("r'449"));
    }
};

TUITIONIX_TEST_MAIN(TestFraisStructure)
} // namespace tst_fraisstructure

#include "tst_fraisstructure.moc"
