/*
 * Tests demo::construire, which fills an empty school year with a generated school. Each test
 * opens a fresh TestDatabase for Annee and builds from options made by petite and then adjusted.
 * It then checks the rows it expects through SQL, read back by the helpers lignes, empreinte and
 * centimes. cleanup resets the global session after each test. The tests cover that one seed gives
 * one school and that the data holds together at several sizes. They also cover exam candidacies,
 * the printed administrator account, refusal of a year already in use, and the school year of a
 * date.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Money.h"
#include "core/Session.h"
#include "demo/DemoSchool.h"
#include "fees/Standing.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include "TestMain.h"

namespace tst_demo {

namespace {

// Timestamps of the server stop in 2038 on some builds: the generator's clock
// needs a year code below that, kept for this program alone.
const QString Annee = QStringLiteral("2030/2031");

// Builds a small option set with a fixed seed, which callers adjust field by field. For example,
// petite() asks for 30 students, 4 classes, 3 fees, at most 3 instalments per fee and 60 payments,
// with seed 4242, the year Annee and payments up to 30 June 2031.
demo::TDemoOptions petite(int eleves = 30, int versements = 60)
{
    demo::TDemoOptions o;
    o.eleves = eleves;
    o.classes = 4;
    o.frais = 3;
    o.tranchesMax = 3;
    o.versements = versements;
    o.graine = 4242;
    o.annee = Annee;
    o.finVersements = QDate(2031, 6, 30);
    return o;
}

// Runs the query and flattens each result row into one string, its columns joined by '|' in select
// order, so whole result sets compare as string lists. A NULL column reads as an empty field.
QStringList lignes(TestDatabase &db, const QString &sql)
{
    QSqlQuery q = db.exec(sql);
    QStringList out;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

// What two builds of the same school must share, row for row.
QStringList empreinte(TestDatabase &db)
{
    // The selects are appended one after another with no marker between tables, so an extra row in
    // one table shifts every later line. Each select has an ORDER BY so the result does not depend
    // on the server's scan order. Child rows are joined to their parents so they show the student,
    // charge, category, exam or series they belong to.
    QStringList all;
    all << lignes(db, QStringLiteral("SELECT code, lib, niv, id_langue, effectif FROM classe ORDER BY code"));
    all << lignes(db, QStringLiteral("SELECT P.mat, P.nom, P.pnom, P.tel, P.adr, E.sexe, E.dnais, E.lnais, E.pere, "
                                     "E.mere, E.idclasse, E.en_regle, E.montant_verse FROM personne P "
                                     "INNER JOIN eleve E ON E.mat = P.mat ORDER BY P.mat"));
    all << lignes(db, QStringLiteral("SELECT id, libelle, montant, priorite, category_id FROM frais ORDER BY id"));
    all << lignes(db, QStringLiteral("SELECT id_tranche, mat_eleve, montant, etat FROM tranche_eleve "
                                     "ORDER BY mat_eleve, id_tranche"));
    all << lignes(db, QStringLiteral("SELECT id_frais, mat_eleve, montant, motif FROM reduction_frais "
                                     "ORDER BY mat_eleve, id_frais"));
    all << lignes(db, QStringLiteral("SELECT numero, mat_eleve, montant_du_versement, date, heure, id_banque, "
                                     "numero_quitancier, etat FROM recu ORDER BY numero"));
    all << lignes(db, QStringLiteral("SELECT V.numero_recu, V.montant, TE.mat_eleve, TE.id_tranche FROM versement V "
                                     "INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve ORDER BY V.id"));
    all << lignes(db, QStringLiteral("SELECT C.lib, T.lib, T.plafond_depense, C.reguliere FROM charge C "
                                     "INNER JOIN catcharge T ON T.id = C.id_categorie ORDER BY C.lib"));
    all << lignes(db, QStringLiteral("SELECT D.numero_depense, D.date_depense, D.login_utilisateur, C.lib, L.mtant "
                                     "FROM depense D INNER JOIN lignedepense L ON L.id_depense = D.id "
                                     "INNER JOIN charge C ON C.id = L.id_charge ORDER BY D.numero_depense, L.id"));
    all << lignes(db, QStringLiteral("SELECT OC.label, OI.income_date, OI.amount, OI.comment FROM other_incomes OI "
                                     "INNER JOIN other_incomes_category OC ON OC.id = OI.category_id ORDER BY OI.id"));
    all << lignes(db, QStringLiteral("SELECT EE.mat_eleve, X.nom, S.nom, EE.eps, EE.epreuve_facultative1, "
                                     "EE.epreuve_facultative2 FROM eleve_examen EE "
                                     "INNER JOIN examens X ON X.num = EE.num_examen "
                                     "INNER JOIN series S ON S.num = EE.num_serie ORDER BY EE.mat_eleve"));
    return all;
}

// Reads one SUM and turns it into whole centimes with money::toCentimes, so two totals compare as
// integers rather than as doubles.
qint64 centimes(TestDatabase &db, const QString &sql) { return money::toCentimes(db.scalar(sql).toDouble()); }

} // namespace

class TestDemo : public QObject {
    Q_OBJECT
    TestServices services;

private slots:
    // Puts back an empty TSession so a login or year left by one test does not carry into the
    // next.
    void cleanup() { session() = TSession(); }

    // Builds three schools, each on its own TestDatabase scoped so only one exists at a time. The
    // first two use the same options and must give identical fingerprints; the third changes only
    // the seed.
    void sameSeedSameSchool()
    {
        QStringList premiere, seconde, autre;
        {
            TestDatabase db(Annee);
            QVERIFY_THROWS_NO_EXCEPTION(demo::construire(petite()));
            premiere = empreinte(db);
        }
        {
            TestDatabase db(Annee);
            QVERIFY_THROWS_NO_EXCEPTION(demo::construire(petite()));
            seconde = empreinte(db);
        }
        {
            TestDatabase db(Annee);
            demo::TDemoOptions o = petite();
            o.graine = 4243;
            QVERIFY_THROWS_NO_EXCEPTION(demo::construire(o));
            autre = empreinte(db);
        }
        // The size floor keeps the comparison meaningful, since two empty fingerprints would also
        // compare equal.
        QVERIFY(premiere.size() > 100);
        QCOMPARE(seconde, premiere);
        // Seed 4243 must change at least one row, which shows the seed drives the generated data.
        QVERIFY(autre != premiere);
    }

    // Each row gives sizes to ask for. The rows cover a single instalment per fee, eleven fees,
    // and as many cancellations as payments. They also cover no payment at all, and no student
    // while 10 payments and 2 cancellations are still asked.
    void consistent_data()
    {
        QTest::addColumn<int>("eleves");
        QTest::addColumn<int>("classes");
        QTest::addColumn<int>("frais");
        QTest::addColumn<int>("tranches");
        QTest::addColumn<int>("versements");
        QTest::addColumn<int>("annulations");
        QTest::newRow("small school") << 30 << 4 << 3 << 3 << 60 << 3;
        QTest::newRow("every fee in one instalment") << 20 << 3 << 2 << 1 << 40 << 1;
        QTest::newRow("more fees than models") << 12 << 2 << 11 << 2 << 25 << 0;
        QTest::newRow("every payment cancelled") << 6 << 2 << 2 << 2 << 12 << 12;
        QTest::newRow("no payment") << 10 << 2 << 1 << 1 << 0 << 0;
        QTest::newRow("no student") << 0 << 2 << 1 << 2 << 10 << 2;
    }
    void consistent()
    {
        QFETCH(int, eleves);
        QFETCH(int, classes);
        QFETCH(int, frais);
        QFETCH(int, tranches);
        QFETCH(int, versements);
        QFETCH(int, annulations);
        TestDatabase db(Annee);
        demo::TDemoOptions o = petite(eleves, versements);
        o.classes = classes;
        o.frais = frais;
        o.tranchesMax = tranches;
        o.annulations = annulations;
        demo::TDemoResult r;
        // r reports what was actually generated; the counts below compare it with the tables
        // themselves.
        QVERIFY_THROWS_NO_EXCEPTION(r = demo::construire(o));

        // Sizes: what was asked is what is there.
        QCOMPARE(r.eleves, eleves);
        QCOMPARE(db.count(QStringLiteral("eleve")), eleves);
        QCOMPARE(db.count(QStringLiteral("classe")), classes);
        QCOMPARE(db.count(QStringLiteral("frais")), frais);
        QCOMPARE(db.count(QStringLiteral("recu")), r.versements);
        QCOMPARE(db.count(QStringLiteral("recu"), QStringLiteral("etat = 'A'")), r.annulations);
        // With no student no receipt can be made, so the requested cancellations must drop to 0.
        // r.versements is compared with the request only when there are students.
        QCOMPARE(r.annulations, eleves > 0 ? annulations : 0);
        if (eleves > 0)
            QCOMPARE(r.versements, versements);
        // Counts instalment rows per fee and takes the largest count, which must not exceed
        // tranchesMax. With no instalment at all MAX is NULL and toInt reads it as 0, so the check
        // passes.
        QVERIFY(db.scalar(QStringLiteral("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM tranche T "
                                         "GROUP BY T.id_frais) x"))
                    .toInt()
                <= tranches);
        // Both sections, each with a class in its first and its final year.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT C.id_langue) FROM classe C")).toInt(), 2);
        // Joins niveau because a class stores only its level code. At least two classes must sit
        // at ordres 1 or 7; larger schools may have more.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM classe C INNER JOIN niveau N ON N.code = C.niv "
                                          "WHERE N.ordre IN (1, 7)"))
                     .toInt()
                 >= 2,
                 true);

        // Groups: brothers and sisters (same family name and parents), at least two each.
        QCOMPARE(db.count(QStringLiteral("groupeeleve")), r.groupes);
        // Lists the groups that break the rule: fewer than two members, or more than one distinct
        // family name, father and mother triple. An empty list means every group holds siblings.
        // COUNT(DISTINCT a, b, c) is MySQL syntax.
        QCOMPARE(lignes(db, QStringLiteral("SELECT E.id_groupeeleve FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
                                           "WHERE E.id_groupeeleve IS NOT NULL GROUP BY E.id_groupeeleve "
                                           "HAVING COUNT(*) < 2 OR COUNT(DISTINCT P.nom, E.pere, E.mere) > 1")),
                 QStringList());

        // Head counts kept by the registrations.
        QCOMPARE(lignes(db, QStringLiteral("SELECT C.code FROM classe C WHERE C.effectif <> "
                                           "(SELECT COUNT(*) FROM eleve E WHERE E.idclasse = C.code)")),
                 QStringList());
        // Receipts: unique numbers, each with its lines, lines adding up to the receipt.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT numero) FROM recu")).toInt(),
                 db.count(QStringLiteral("recu")));
        // COALESCE turns the SUM of an empty table into 0 instead of NULL, so the no-payment row
        // compares 0 with 0.
        QCOMPARE(centimes(db, QStringLiteral("SELECT COALESCE(SUM(montant), 0) FROM versement")),
                 centimes(db, QStringLiteral("SELECT COALESCE(SUM(montant_du_versement), 0) FROM recu")));
        // Compares each receipt's amount, rounded to two decimals, with the sum of its versement
        // lines and with the sum of its recu_frais lines. A receipt with no lines sums to 0 and is
        // listed unless its own amount is 0.
        QCOMPARE(lignes(db, QStringLiteral("SELECT R.numero FROM recu R WHERE ROUND(R.montant_du_versement, 2) <> "
                                           "(SELECT ROUND(COALESCE(SUM(V.montant), 0), 2) FROM versement V "
                                           "WHERE V.numero_recu = R.numero) OR ROUND(R.montant_du_versement, 2) <> "
                                           "(SELECT ROUND(COALESCE(SUM(RF.montant_du_versement), 0), 2) "
                                           "FROM recu_frais RF WHERE RF.numero_recu = R.numero)")),
                 QStringList());
        // No instalment row paid beyond what it asks on valid receipts
        // (lines of cancelled ones stay, as the receipt does); running totals kept.
        QCOMPARE(lignes(db, QStringLiteral("SELECT TE.id FROM tranche_eleve TE WHERE ROUND(TE.montant, 2) < "
                                           "(SELECT ROUND(COALESCE(SUM(V.montant), 0), 2) FROM versement V "
                                           "INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' "
                                           "WHERE V.id_tranche_eleve = TE.id)")),
                 QStringList());
        // A student's montant_verse must equal the sum of their valid ('V') receipts only. For
        // example, a student with a valid receipt of 100 and a cancelled one of 50 must hold 100.
        QCOMPARE(lignes(db, QStringLiteral("SELECT E.mat FROM eleve E WHERE ROUND(E.montant_verse, 2) <> "
                                           "(SELECT ROUND(COALESCE(SUM(R.montant_du_versement), 0), 2) FROM recu R "
                                           "WHERE R.mat_eleve = E.mat AND R.etat = 'V')")),
                 QStringList());
        // The stored standing is the standing test's answer for every student.
        QSqlQuery q = db.exec(QStringLiteral("SELECT mat, en_regle FROM eleve ORDER BY mat"));
        // Collects the students whose stored en_regle, where '1' means in good standing, differs
        // from standing::estEnRegle. A failure then lists every mismatching student instead of
        // stopping at the first.
        QStringList faux;
        while (q.next()) {
            bool enRegle = false;
            QVERIFY_THROWS_NO_EXCEPTION(enRegle = standing::estEnRegle(q.value(0).toString()));
            if (enRegle != (q.value(1).toString() == QLatin1String("1")))
                faux << q.value(0).toString();
        }
        QCOMPARE(faux, QStringList());
        // Receipts dated within the school year, weekdays, one desk one minute.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM recu WHERE date < '2030-09-01' OR date > '2031-06-30' "
                                          "OR DAYOFWEEK(date) IN (1, 7)"))
                     .toInt(),
                 0);
        // Groups receipts by date and time and counts the groups that hold more than one receipt;
        // there must be none.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT date, heure FROM recu GROUP BY date, heure "
                                          "HAVING COUNT(*) > 1) x"))
                     .toInt(),
                 0);

        // Expenses and other incomes over the same year, every expense with
        // lines and numbered in the month of its date.
        QVERIFY(r.depenses > 10);
        // These counts are not scaled by the data rows: even the no-student and no-payment schools
        // must have more than 10 expenses and at least 10 other incomes.
        QVERIFY(r.autresRecettes >= 10);
        QCOMPARE(db.count(QStringLiteral("depense")), r.depenses);
        QCOMPARE(db.count(QStringLiteral("other_incomes")), r.autresRecettes);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM depense D WHERE NOT EXISTS "
                                          "(SELECT 1 FROM lignedepense L WHERE L.id_depense = D.id)"))
                     .toInt(),
                 0);
        // An expense number must begin with the year and month of its date. For example, a date of
        // 2031-03-14 needs a number matching '2031.3.%', since MONTH gives 3 with no leading zero.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM depense WHERE date_depense < '2030-09-01' "
                                          "OR date_depense > '2031-06-30' OR DAYOFWEEK(date_depense) IN (1, 7) "
                                          "OR numero_depense NOT LIKE CONCAT(YEAR(date_depense), '.', "
                                          "MONTH(date_depense), '.%')"))
                     .toInt(),
                 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM other_incomes WHERE income_date < '2030-09-01' "
                                          "OR income_date > '2031-06-30' OR amount <= 0"))
                     .toInt(),
                 0);
        // At least one charge must be marked regular ('O').
        QVERIFY(db.count(QStringLiteral("charge"), QStringLiteral("reguliere = 'O'")) > 0);
    }

    // The school of the demonstration's usual size (its twelve classes
    // include the years that sit exams) has a BEPC and a baccalaureate
    // session, with candidates entered as the candidacy form does.
    void examsAndCandidates()
    {
        TestDatabase db(Annee);
        // 150 students over 12 classes, so both exam years get students.
        demo::TDemoOptions o = petite(150, 40);
        o.classes = 12;
        demo::TDemoResult r;
        QVERIFY_THROWS_NO_EXCEPTION(r = demo::construire(o));

        QCOMPARE(r.examens, 2);
        // Lists each exam with its series in name order, joined through examens_series.
        QCOMPARE(lignes(db, QStringLiteral("SELECT X.nom, S.nom FROM examens X INNER JOIN examens_series XS "
                                           "ON XS.num_examen = X.num INNER JOIN series S ON S.num = XS.num_serie "
                                           "ORDER BY X.nom, S.nom")),
                 (QStringList{"BACCALAUREAT|A4", "BACCALAUREAT|C", "BACCALAUREAT|D", "BEPC|GENERALE"}));
        // Each exam sat by its year, with most of that year's students.
        QCOMPARE(db.count(QStringLiteral("eleve_examen")), r.candidats);
        // Both lambdas run a scalar query with a named parameter: candidates of one exam, and
        // students of one level.
        const auto candidats = [&](const QString &examen) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM eleve_examen EE INNER JOIN examens X "
                                            "ON X.num = EE.num_examen WHERE X.nom = :x"),
                             {{QStringLiteral("x"), examen}})
                .toInt();
        };
        const auto effectif = [&](const QString &niveau) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM eleve E INNER JOIN classe C ON C.code = E.idclasse "
                                            "WHERE C.niv = :n"),
                             {{QStringLiteral("n"), niveau}})
                .toInt();
        };
        QVERIFY(effectif(QStringLiteral("3E")) > 0);
        QVERIFY(effectif(QStringLiteral("TLE")) > 0);
        // Integer form of "at least 70%": candidates × 10 ≥ students × 7. For example, 20 students
        // in 3E need at least 14 BEPC candidates.
        QVERIFY(candidats(QStringLiteral("BEPC")) * 10 >= effectif(QStringLiteral("3E")) * 7);
        QVERIFY(candidats(QStringLiteral("BACCALAUREAT")) * 10 >= effectif(QStringLiteral("TLE")) * 7);
        // Lists candidates whose class level is not the exam's year; BEPC belongs to 3E and any
        // other exam to TLE.
        QCOMPARE(lignes(db, QStringLiteral("SELECT EE.mat_eleve FROM eleve_examen EE INNER JOIN examens X "
                                           "ON X.num = EE.num_examen INNER JOIN eleve E ON E.mat = EE.mat_eleve "
                                           "INNER JOIN classe C ON C.code = E.idclasse "
                                           "WHERE C.niv <> IF(X.nom = 'BEPC', '3E', 'TLE')")),
                 QStringList());
        // Every series of the baccalaureate has candidates; the codes are the form's.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT num_serie) FROM eleve_examen")).toInt(), 4);
        // Lists candidates holding a code outside the allowed sets, where '' means the option was
        // not taken. BEPC allows only the first optional test, and the baccalaureate allows both
        // with their own codes.
        QCOMPARE(lignes(db, QStringLiteral("SELECT EE.mat_eleve FROM eleve_examen EE INNER JOIN examens X "
                                           "ON X.num = EE.num_examen WHERE EE.eps NOT IN ('A', 'I') OR "
                                           "(X.nom = 'BEPC' AND (EE.epreuve_facultative1 NOT IN ('DES', 'MUS', '') "
                                           "OR EE.epreuve_facultative2 <> '')) OR (X.nom <> 'BEPC' AND "
                                           "(EE.epreuve_facultative1 NOT IN ('D', 'M', 'E', '') OR "
                                           "EE.epreuve_facultative2 NOT IN ('P', 'T', 'S', 'I', '')))")),
                 QStringList());
        // Not every candidate may have eps 'I'; at least one must be 'A'.
        QVERIFY(db.count(QStringLiteral("eleve_examen"), QStringLiteral("eps = 'I'")) < r.candidats);
        // One journal entry per candidacy form.
        QCOMPARE(db.count(QStringLiteral("journal"), QStringLiteral("libelle LIKE 'Edition de la fiche de candidature%'")),
                 r.candidats);
    }

    // The administrator printed is the one who can log in, holding every
    // right, in the year now active.
    void administrator()
    {
        TestDatabase db(Annee);
        demo::TDemoOptions o = petite(5, 5);
        // With no password given, construire must pick one itself, and it must be the default
        // derived from the seed.
        o.motDePasse.clear();
        demo::TDemoResult r;
        QVERIFY_THROWS_NO_EXCEPTION(r = demo::construire(o));
        QCOMPARE(r.motDePasse, demo::motDePasseParDefaut(o.graine));
        QVERIFY(r.motDePasse.size() >= MinPasswordLength);
        // Exactly one user has the returned login, a pass equal to SHA1 of the returned password,
        // and etat '1'.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM utilisateur WHERE login = :l AND pass = SHA1(:p) "
                                          "AND etat = '1'"),
                           {{QStringLiteral("l"), r.login}, {QStringLiteral("p"), r.motDePasse}})
                     .toInt(),
                 1);
        // Reads the rights stored for login 'admin'. QVERIFY2 prints the name of any right that is
        // missing.
        const QStringList droits = lignes(db, QStringLiteral("SELECT droit FROM droits WHERE utilisateur = 'admin'"));
        for (const char *d : {"VERSEMENT_AJOUT", "VERSEMENT_ANNULE", "ELEVE_AJOUT", "USR_CREATION",
                              "ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES"})
            QVERIFY2(droits.contains(QLatin1String(d)), d);
        // Passes when annee_scolaire, queried through execGlobal, holds a row for Annee.
        QCOMPARE(db.execGlobal(QStringLiteral("SELECT active FROM annee_scolaire WHERE code = :c"),
                               {{QStringLiteral("c"), Annee}})
                     .next(),
                 true);
        // The school configuration must carry a French name.
        QVERIFY(!db.scalar(QStringLiteral("SELECT nom_fr FROM configuration")).toString().isEmpty());
        // The clock is the server's own again.
        QVERIFY(qAbs(db.scalar(QStringLiteral("SELECT UNIX_TIMESTAMP(NOW())")).toLongLong()
                     - QDateTime::currentSecsSinceEpoch())
                < 120);
    }

    // A year that already holds a school is left alone.
    void refusesAYearInUse()
    {
        TestDatabase db(Annee);
        // The first build fills the year; its fingerprint is kept to prove that the refused second
        // build writes nothing.
        QVERIFY_THROWS_NO_EXCEPTION(demo::construire(petite(5, 5)));
        const QStringList avant = empreinte(db);
        // The second call starts with an empty login in the session.
        session().Login.clear();
        bool refuse = false;
        // The second build must throw TAppException with "n'est pas vide" in its message. Any
        // other exception fails the test, and no throw leaves refuse false.
        try {
            demo::construire(petite(5, 5));
        } catch (const TAppException &e) {
            refuse = e.message().contains(QStringLiteral("n'est pas vide"));
        }
        QVERIFY(refuse);
        QCOMPARE(empreinte(db), avant);
    }

    // The school year turns on 1 August: 31 July 2027 still belongs to 2026/2027, while 1 August
    // 2027 starts 2027/2028.
    void schoolYearOfADate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("annee");
        QTest::newRow("December") << QDate(2026, 12, 13) << QStringLiteral("2026/2027");
        QTest::newRow("March") << QDate(2027, 3, 1) << QStringLiteral("2026/2027");
        QTest::newRow("July") << QDate(2027, 7, 31) << QStringLiteral("2026/2027");
        QTest::newRow("August") << QDate(2027, 8, 1) << QStringLiteral("2027/2028");
    }
    void schoolYearOfADate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, annee);
        QCOMPARE(demo::anneeDe(date), annee);
    }
};

TUITIONIX_TEST_MAIN(TestDemo)
} // namespace tst_demo

#include "tst_demo.moc"
