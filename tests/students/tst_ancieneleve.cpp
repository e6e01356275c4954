/*
 * Tests the screen and functions that re-register former students from an earlier school year into
 * the current one. Each test gets a fresh current-year database with one student, C1, in 5EA and a
 * 5E fee of 40000 + 30000. It also gets an earlier-year database holding four students, one photo
 * and three decisions. Rows are written to the earlier year only through `old()`, which opens and
 * drops its own connection for each statement. The placement hook set in `init()` and cleared in
 * `cleanup()` gives each placed student the compulsory fees of his class and refreshes his
 * standing, so the copy tests can check the fee amounts. The tests check the grid and its filters,
 * the copy with its conflict refusals, the level-change question counts and the form driven
 * through its widgets.
 */
#include "FeesFixture.h"
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "fees/FraisParEleve.h"
#include "fees/Standing.h"
#include "school/UniteCClasse.h"
#include "students/AncienEleve.h"
#include "students/Effectif.h"
#include "students/EnrolmentHooks.h"
#include "students/UnitAjouterAncienEleve.h"
#include "ui/ComboLoader.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QtTest>
#include "TestMain.h"

namespace tst_ancieneleve {

using testsupport::child;
using testsupport::refusal;
using namespace ancien;

namespace {

// Matricule column of each grid row, kept in row order, so the tests also check the order
// `charger` returns.
QStringList mats(const screenui::TGridRows &rows) { return testsupport::columnTexts(rows, ColMat); }

// The length is given explicitly because the literal holds a zero byte, which would otherwise end
// the string early.
const QByteArray Photo("BM\x00\x01photo d'Alice", 18);

} // namespace

// Former students: the earlier year read over its own connection, and their
// re-registration with photo, fees, head count and journal.
class TestAncienEleve : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in every `init()` and destroyed in `cleanup()`, so no rows carry over between
    // tests.
    std::unique_ptr<TestDatabase> db;
    // Code of the earlier year, returned by `addYear()`; tests pass it to `TConnexionAnterieure`
    // to read that year.
    QString ancienne;
    // Id of the 5E tuition fee; `copy()` checks the amounts each added student gets under it.
    int scol5 = 0;

    // Runs statements on the earlier year's database.
    void old(const QString &sql, const QVariantMap &binds = {})
    {
        // Copies the driver and connection settings of the current year's connection under a
        // private name, then points the copy at the earlier year's database. Current-year
        // connections are left untouched.
        QSqlDatabase c = QSqlDatabase::cloneDatabase(dataModule().yearConnection(), QStringLiteral("old_setup"));
        c.setDatabaseName(yearDatabaseName(ancienne));
        QVERIFY(c.open());
        // `QVERIFY` returns from this helper on failure, and the test then fails when the slot
        // returns.
        QVERIFY_THROWS_NO_EXCEPTION(TALDataModule::exec(c, sql, binds));
        c.close();
        // Drops the last handle before `removeDatabase`. Qt warns and keeps the connection if a
        // `QSqlDatabase` still refers to it.
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("old_setup"));
    }
    void oldEleve(const QString &mat, const QString &nom, const QString &prenom, const QString &classe,
                  const QString &nat = {})
    {
        // Only matricule, name and first name vary. Phone and address are fixed, so `copy()` can
        // compare them with "677000000" and "Mvog-Mbi".
        old(QStringLiteral("INSERT INTO personne (mat, nom, pnom, nat, tel, adr, typ) VALUES (:m, :n, :p, 'Camerounaise', "
                           "'677000000', 'Mvog-Mbi', 'élève')"),
            {{QStringLiteral("m"), mat}, {QStringLiteral("n"), nom}, {QStringLiteral("p"), prenom}});
        // Every earlier-year student is stored as paid (90000, in good standing) and not
        // repeating. `copy()` then shows that the new registration resets these values instead of
        // copying them.
        old(QStringLiteral("INSERT INTO eleve (mat, sexe, pere, mere, tuteur, dnais, lnais, idclasse, enregistre_par, "
                           "redoublant, en_regle, montant_verse, mat_nationnal) VALUES (:m, 'F', 'Père', 'Mère', 'Tuteur', "
                           "'2011-09-30', 'Kribi', :c, 'ancien', '0', '1', 90000, :nat)"),
            {{QStringLiteral("m"), mat}, {QStringLiteral("c"), classe}, {QStringLiteral("nat"), nat}});
    }
    QString eleveField(const QString &mat, const QString &field)
    {
        // A bind cannot name a column, so the column is put into the statement text. Callers pass
        // fixed column names only.
        return db->scalar(QStringLiteral("SELECT ") + field + QStringLiteral(" FROM eleve WHERE mat = :m"),
                          {{QStringLiteral("m"), mat}})
            .toString();
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("AJOUT_ANCIEN_ELEVE")};
        // Runs when a student is placed in a class: compulsory fees for that class, then his
        // standing.
        enrolment::setStudentPlacedHook([](const QString &mat, const QString &classe) {
            assignCompulsoryFees({mat}, classe);
            standing::refresh(mat);
        });
        // The fees and classes below rely on the school rows made here.
        createSchool(*db);
        scol5 = feesfixture::fee(*db, QStringLiteral("Scolarité 5E"), {40000, 30000});
        feesfixture::attach(*db, scol5, QStringLiteral("5E"));
        insertEleve(*db, QStringLiteral("C1"), QStringLiteral("DEJA"), QStringLiteral("Inscrit"), QStringLiteral("5EA"));
        // Stores the head count of 5EA with C1 alone, 1. After `copy()` adds O1 and O2 the stored
        // count must be 3.
        effectif::recount(QStringLiteral("5EA"));

        // Registers both years globally, the current one active ('1') and the earlier one inactive
        // ('0'). `years()` expects only the inactive one among the earlier years.
        ancienne = db->addYear();
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:c, '1'), (:a, '0')"),
                       {{QStringLiteral("c"), db->yearCode()}, {QStringLiteral("a"), ancienne}});
        old(QStringLiteral("INSERT INTO langue (id, code, libelle) VALUES (1, 'FR', 'Français')"));
        old(QStringLiteral("INSERT INTO section (id, code, libelle, id_langue) VALUES (1, 'ESG', 'Enseignement général', 1)"));
        // Ranks 6E = 1 and 5E = 2. These ranks decide who repeats and when the screen asks about a
        // lower level.
        old(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) VALUES ('6E', 'Sixième', 1, 1), "
                           "('5E', 'Cinquième', 2, 1)"));
        old(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('6EA', '6ème A', '6E', 1), "
                           "('6EB', '6ème B', '6E', 1), ('5EA', '5ème A', '5E', 1)"));
        // O1 carries national matricule NAT-1, which `conflicts()` gives to another current
        // student.
        oldEleve(QStringLiteral("O1"), QStringLiteral("NGONO"), QStringLiteral("Alice"), QStringLiteral("6EA"), QStringLiteral("NAT-1"));
        oldEleve(QStringLiteral("O2"), QStringLiteral("ESSOMBA"), QStringLiteral("Bruno"), QStringLiteral("5EA"));
        // A quote in the matricule and name, and a percent sign in the first name, exercise the
        // text filters.
        oldEleve(QStringLiteral("O'3"), QStringLiteral("O'NEIL"), QStringLiteral("Carl 100%"), QStringLiteral("6EB"));
        // C1 exists in both years. Because he is already registered this year, he is never listed
        // in the grid.
        oldEleve(QStringLiteral("C1"), QStringLiteral("DEJA"), QStringLiteral("Inscrit"), QStringLiteral("6EA"));
        old(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES ('O1', :p)"), {{QStringLiteral("p"), Photo}});
        // Quotes inside the SQL text are doubled, as in O''3. Averages 12.5, 8 and 9.5 sit on both
        // sides of the filter value 10.
        old(QStringLiteral("INSERT INTO decision (mat, moyenne, decision) VALUES ('O1', 12.5, 'Promu(e)'), "
                           "('O2', 8, 'Redouble'), ('O''3', 9.5, 'Exclu(e) si échec')"));
    }
    void cleanup()
    {
        // Clears the hook so no later test places students through fee code with a destroyed
        // database.
        enrolment::setStudentPlacedHook({});
        db.reset();
    }

    void years()
    {
        // Only the inactive year counts as earlier. Once its row is deleted the list is empty and
        // opening the form opens no modal window; it shows the no-year prompt only.
        QCOMPARE(anneesAnterieures(), QStringList{ancienne});
        db->execGlobal(QStringLiteral("DELETE FROM annee_scolaire WHERE code = :a"), {{QStringLiteral("a"), ancienne}});
        QCOMPARE(anneesAnterieures(), QStringList{});
        testsupport::ModalCatcher modals;
        TFormAjouterAncienEleve::open(nullptr);
        QVERIFY(modals.opened.isEmpty());
        QCOMPARE(services.prompts.texts(), QStringList{aucuneAnneeText()});
    }

    void unreachableYear_data()
    {
        QTest::addColumn<QString>("code");
        // The first code is registered but has no database behind it. The second is no year code
        // at all and must be refused with the same message.
        QTest::newRow("listed, no database") << "7998/7999";
        QTest::newRow("not a year code") << "bd_x`; DROP DATABASE y";
    }
    void unreachableYear()
    {
        QFETCH(QString, code);
        QCOMPARE(refusal([&] { TConnexionAnterieure c(code); }), anneeInjoignableText(code));
        // Through the screen: the message, an empty grid, no crash.
        db->execGlobal(QStringLiteral("UPDATE annee_scolaire SET code = '7998/7999' WHERE code = :a"),
                       {{QStringLiteral("a"), ancienne}});
        // With the registered code pointing at a year with no database, the form opens with no
        // year and an empty grid and only shows the message.
        TFormAjouterAncienEleve form;
        QCOMPARE(form.anneeOuverte(), QString());
        QVERIFY(form.rows().isEmpty());
        QVERIFY(services.prompts.lastText().contains(QStringLiteral("pouir l'année scolaire 7998/7999.")));
    }

    void grid_data()
    {
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<bool>("parMatricule");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("decision");
        QTest::addColumn<QString>("operateur");
        QTest::addColumn<double>("moyenne");
        QTest::addColumn<QStringList>("listed");
        // With no decision chosen, the operator and average values in these rows play no part, as
        // the first row lists all three students shows.
        const int aucune = int(Decision::Aucune);
        // C1 is left out because he is already in this year. The remaining order, O2, O1, O'3,
        // follows their class codes 5EA, 6EA, 6EB.
        QTest::newRow("not yet in this year") << "" << "" << false << "" << aucune << ">=" << 0.0
                                              << QStringList{"O2", "O1", "O'3"};
        QTest::newRow("level") << "6E" << "" << false << "" << aucune << ">=" << 0.0 << QStringList{"O1", "O'3"};
        QTest::newRow("class") << "" << "6EB" << false << "" << aucune << ">=" << 0.0 << QStringList{"O'3"};
        // Lowercase "alice" finds "Alice", so the name search ignores case.
        QTest::newRow("name, any case") << "" << "" << false << "alice" << aucune << ">=" << 0.0 << QStringList{"O1"};
        // The percent sign is matched as written, finding only "Carl 100%".
        QTest::newRow("percent matches itself") << "" << "" << false << "100%" << aucune << ">=" << 0.0
                                                << QStringList{"O'3"};
        // With `parMatricule` the text is compared with matricules, again ignoring case and
        // keeping the quote.
        QTest::newRow("matricule with a quote") << "" << "" << true << "o'" << aucune << ">=" << 0.0 << QStringList{"O'3"};
        QTest::newRow("promoted with 10 or more") << "" << "" << false << "" << int(Decision::Promu) << ">=" << 10.0
                                                  << QStringList{"O1"};
        QTest::newRow("repeating under 10") << "" << "" << false << "" << int(Decision::Redouble) << "<" << 10.0
                                            << QStringList{"O2"};
        QTest::newRow("excluded if failing") << "" << "" << false << "" << int(Decision::ExcluSiEchec) << "=" << 9.5
                                             << QStringList{"O'3"};
        // O1 is the only promoted student, so an operator outside the list neither fails nor drops
        // the decision filter.
        QTest::newRow("operator outside the list") << "" << "" << false << "" << int(Decision::Promu) << "; DROP"
                                                   << 10.0 << QStringList{"O1"};
    }
    void grid()
    {
        QFETCH(QString, niveau);
        QFETCH(QString, classe);
        QFETCH(bool, parMatricule);
        QFETCH(QString, texte);
        QFETCH(int, decision);
        QFETCH(QString, operateur);
        QFETCH(double, moyenne);
        QFETCH(QStringList, listed);
        TConnexionAnterieure c(ancienne);
        TFiltre f;
        f.codeNiveau = niveau;
        f.codeClasse = classe;
        f.parMatricule = parMatricule;
        f.texte = texte;
        f.decision = Decision(decision);
        f.operateur = operateur;
        f.moyenne = moyenne;
        screenui::TGridRows rows;
        // Any exception from building the filtered query fails the row instead of aborting the
        // run.
        QVERIFY_THROWS_NO_EXCEPTION(rows = charger(c, f));
        QCOMPARE(mats(rows), listed);
    }

    // Person, photo and student rows copied with the same matricule; the
    // repeating flag from each student's own earlier level; fees, head count
    // and journal in the same transaction.
    void copy()
    {
        TConnexionAnterieure c(ancienne);
        TResultatAjout r;
        QVERIFY_THROWS_NO_EXCEPTION(r = ajouterAnciensEleves(c, {"O1", "O2"}, QStringLiteral("5EA")));
        QCOMPARE(r.ajoutes, (QStringList{"O1", "O2"}));
        QVERIFY(r.ecartes.isEmpty());
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(nom, '|', pnom, '|', tel, '|', adr) FROM personne WHERE mat = 'O1'"))
                     .toString(),
                 QStringLiteral("NGONO|Alice|677000000|Mvog-Mbi"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'O1'")).toByteArray(), Photo);
        // O2 had no photo in the earlier year, so none is created for him.
        QCOMPARE(db->count(QStringLiteral("photos"), QStringLiteral("matricule = 'O2'")), 0);
        QCOMPARE(eleveField(QStringLiteral("O1"), QStringLiteral("idclasse")), QStringLiteral("5EA"));
        QCOMPARE(eleveField(QStringLiteral("O1"), QStringLiteral("dnais")), QStringLiteral("2011-09-30"));
        QCOMPARE(eleveField(QStringLiteral("O1"), QStringLiteral("mat_nationnal")), QStringLiteral("NAT-1"));
        // The registering user is the session login, not the "ancien" stored in the earlier year.
        QCOMPARE(eleveField(QStringLiteral("O1"), QStringLiteral("enregistre_par")), QStringLiteral("admin"));
        // Payment and good standing start from zero, unlike the earlier year's 90000 and '1'.
        QCOMPARE(eleveField(QStringLiteral("O1"), QStringLiteral("montant_verse")), QStringLiteral("0"));
        QCOMPARE(eleveField(QStringLiteral("O1"), QStringLiteral("en_regle")), QStringLiteral("0"));
        QCOMPARE(eleveField(QStringLiteral("O1"), QStringLiteral("redoublant")), QStringLiteral("0"));
        QCOMPARE(eleveField(QStringLiteral("O2"), QStringLiteral("redoublant")), QStringLiteral("1"));
        // Both students get the two amounts of the 5E fee attached in `init()`.
        QCOMPARE(feesfixture::amounts(*db, QStringLiteral("O1"), scol5), (QList<double>{40000, 30000}));
        QCOMPARE(feesfixture::amounts(*db, QStringLiteral("O2"), scol5), (QList<double>{40000, 30000}));
        QCOMPARE(effectif::stored(QStringLiteral("5EA")), 3);
        // The journal label holds a CR LF between the student and the class; `''` is the SQL form
        // of the apostrophe.
        QCOMPARE(db->count(QStringLiteral("journal"),
                           QStringLiteral("libelle = 'Ajout de l''élève (Ancien Elève) : O1 - NGONO Alice\r\n en classe de 5EA'")),
                 1);
        // After the copy, O1 and O2 are in this year and drop out of the default grid, leaving
        // O'3.
        QCOMPARE(mats(charger(c, {})), QStringList{"O'3"});
    }

    // A matricule already held this year by someone else leaves that student
    // out with the reason; the others go through; a photo stored this year stays.
    void conflicts()
    {
        // O'3 becomes a current-year person of type "personnel", so his matricule is taken.
        insertPersonne(*db, QStringLiteral("O'3"));
        db->exec(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES ('O1', 'nouvelle')"));
        // N9 takes NAT-1, O1's national matricule, so O1 must be refused.
        insertEleve(*db, QStringLiteral("N9"), QStringLiteral("AUTRE"), QStringLiteral("Eleve"), QStringLiteral("6EA"), QStringLiteral("0"),
                    QStringLiteral("NAT-1"));
        TConnexionAnterieure c(ancienne);
        TResultatAjout r;
        // Three asked into 6EA: O1 refused for his national matricule, O'3 for his matricule, and
        // only O2 added.
        QVERIFY_THROWS_NO_EXCEPTION(r = ajouterAnciensEleves(c, {"O1", "O2", "O'3"}, QStringLiteral("6EA")));
        QCOMPARE(r.ajoutes, QStringList{"O2"});
        QCOMPARE(r.ecartes.size(), 2);
        QVERIFY2(r.ecartesText().contains(QStringLiteral("matricule nationnal NAT-1")), qPrintable(r.ecartesText()));
        QVERIFY2(r.ecartesText().contains(QStringLiteral("le matricule O'3 est déjà attribué")), qPrintable(r.ecartesText()));
        // Neither refused student gets an `eleve` row, and O'3's existing person row keeps its
        // type.
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat IN ('O1', 'O''3')")), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT typ FROM personne WHERE mat = 'O''3'")).toString(), QStringLiteral("personnel"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'O1'")).toByteArray(), QByteArray("nouvelle"));
        // O2 repeats nothing: his earlier level (5E) is above 6E.
        QCOMPARE(eleveField(QStringLiteral("O2"), QStringLiteral("redoublant")), QStringLiteral("0"));
    }

    // A blank national matricule (NULL, '' as the registration screens store
    // it, or spaces) is no national matricule and never a conflict; a real one
    // is compared without its surrounding spaces.
    void blankNationalMatricule_data()
    {
        QTest::addColumn<QVariant>("ancien");  // O2's, in the earlier year
        QTest::addColumn<QVariant>("courant"); // C1's, this year
        QTest::addColumn<bool>("added");
        // A null `QVariant` of string type binds SQL NULL, not an empty string.
        const QVariant null{QMetaType::fromType<QString>()};
        QTest::newRow("'' on both sides") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral("")) << true;
        QTest::newRow("spaces, then ''") << QVariant(QStringLiteral("   ")) << QVariant(QStringLiteral("")) << true;
        QTest::newRow("'', then spaces") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral("  ")) << true;
        QTest::newRow("NULL, then ''") << null << QVariant(QStringLiteral("")) << true;
        QTest::newRow("'', then NULL") << QVariant(QStringLiteral("")) << null << true;
        QTest::newRow("the same one, spaces around") << QVariant(QStringLiteral(" NAT-5 ")) << QVariant(QStringLiteral("NAT-5"))
                                                     << false;
    }
    void blankNationalMatricule()
    {
        QFETCH(QVariant, ancien);
        QFETCH(QVariant, courant);
        QFETCH(bool, added);
        // Only O2's earlier value and C1's current value change, so C1 is the only possible clash.
        old(QStringLiteral("UPDATE eleve SET mat_nationnal = :n WHERE mat = 'O2'"), {{QStringLiteral("n"), ancien}});
        db->exec(QStringLiteral("UPDATE eleve SET mat_nationnal = :n WHERE mat = 'C1'"), {{QStringLiteral("n"), courant}});
        TConnexionAnterieure c(ancienne);
        TResultatAjout r;
        QVERIFY_THROWS_NO_EXCEPTION(r = ajouterAnciensEleves(c, {QStringLiteral("O2")}, QStringLiteral("5EA")));
        QCOMPARE(r.ajoutes, added ? QStringList{QStringLiteral("O2")} : QStringList{});
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'O2'")), added ? 1 : 0);
        // Only the non-blank row is refused. Its message shows the stored value with spaces
        // trimmed, NAT-5.
        if (!added)
            QCOMPARE(r.ecartesText(), QStringLiteral("L'élève O2 - ESSOMBA Bruno n'a pas été ajouté : son matricule "
                                                     "nationnal NAT-5 est déjà attribué à un autre élève."));
    }

    // A photo row stored this year under his matricule leaves the student out
    // with the reason, as the other rows of that matricule do; it stays as it is.
    void photoAlreadyStoredLeavesHimOut()
    {
        // A photo under O1 this year is enough to refuse O1, even though no person or student row
        // holds O1.
        db->exec(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES ('O1', 'nouvelle')"));
        TConnexionAnterieure c(ancienne);
        TResultatAjout r;
        QVERIFY_THROWS_NO_EXCEPTION(r = ajouterAnciensEleves(c, {QStringLiteral("O1"), QStringLiteral("O2")},
                                                             QStringLiteral("5EA")));
        QCOMPARE(r.ajoutes, QStringList{QStringLiteral("O2")});
        QCOMPARE(r.ecartesText(), QStringLiteral("L'élève O1 - NGONO Alice n'a pas été ajouté : une photo porte déjà le "
                                                 "matricule O1 cette année."));
        // Nothing is written for the refused student: no person, no student, no journal line.
        QCOMPARE(db->count(QStringLiteral("personne"), QStringLiteral("mat = 'O1'")), 0);
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'O1'")), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'O1'")).toByteArray(),
                 QByteArray("nouvelle"));
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE '%O1%'")), 0);
    }

    // The decision table belongs to the grade-keeping application and may have
    // no id column, or be missing: the grid and its decision filter still
    // work, one line per student (his latest decision when rows can be dated,
    // else his best average).
    void decisionTableOfTheGradeApplication_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("promoted");
        QTest::addColumn<QString>("decisionO2");
        // O2 was given 8 Redouble, then 11 Promu(e). With an id the later row wins; without it the
        // best average, 11, also gives Promu(e).
        QTest::newRow("with id") << "" << QStringList{"O2", "O1"} << "Promu(e)";
        QTest::newRow("without id") << "ALTER TABLE decision DROP COLUMN id" << QStringList{"O2", "O1"} << "Promu(e)";
        // With no decision table the grid still lists all three students, with empty decisions,
        // and filtering on a decision finds none.
        QTest::newRow("no decision table") << "DROP TABLE decision" << QStringList{} << "";
    }
    void decisionTableOfTheGradeApplication()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, promoted);
        QFETCH(QString, decisionO2);
        // O2 was given a second, later decision.
        old(QStringLiteral("INSERT INTO decision (mat, moyenne, decision) VALUES ('O2', 11, 'Promu(e)')"));
        // An empty change keeps the table with its id column.
        if (!change.isEmpty())
            old(change);
        TConnexionAnterieure c(ancienne);
        screenui::TGridRows rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = charger(c, {}));
        QCOMPARE(mats(rows), (QStringList{"O2", "O1", "O'3"}));
        // O2 is first in the grid, so the first row shows his chosen decision.
        QCOMPARE(rows.first().value(ColDecision).toString(), decisionO2);
        TFiltre f;
        f.decision = Decision::Promu;
        f.moyenne = 10;
        QVERIFY_THROWS_NO_EXCEPTION(rows = charger(c, f));
        // With one line per student O2 appears once, ahead of O1.
        QCOMPARE(mats(rows), promoted);
    }

    void levelQuestions_data()
    {
        QTest::addColumn<int>("nouveau");
        QTest::addColumn<QList<int>>("anciens");
        QTest::addColumn<int>("questions");
        // Ranks are level orders. Moving up by one or staying asks nothing.
        QTest::newRow("next level") << 2 << QList<int>{1} << 0;
        QTest::newRow("same level") << 2 << QList<int>{2} << 0;
        QTest::newRow("lower") << 1 << QList<int>{2} << 1;
        QTest::newRow("skips a level") << 3 << QList<int>{1} << 1;
        // Going down two ranks, 3 → 1, asks twice, while skipping up one level asks once.
        QTest::newRow("lower by two") << 1 << QList<int>{3} << 2;
        // Into rank 2, ranks 1 and 2 ask nothing and rank 4 asks twice, so the count is taken per
        // student and summed.
        QTest::newRow("each student's own rank") << 2 << QList<int>{1, 2, 4} << 2;
    }
    void levelQuestions()
    {
        QFETCH(int, nouveau);
        QFETCH(QList<int>, anciens);
        QFETCH(int, questions);
        QCOMPARE(questionsNiveaux(nouveau, anciens).size(), questions);
    }

    // The screen: target class, the lower-level question, the same-name question.
    void screen()
    {
        // C2 has the same name as O1 this year, which raises the same-name question for O1.
        insertEleve(*db, QStringLiteral("C2"), QStringLiteral("NGONO"), QStringLiteral("Alice"), QStringLiteral("6EB"));
        TFormAjouterAncienEleve form;
        QCOMPARE(form.anneeOuverte(), ancienne);
        QCOMPARE(mats(form.rows()), (QStringList{"O2", "O1", "O'3"}));
        auto *grid = child<QTableView>(&form, QStringLiteral("DBGridAnciensEleves"));
        auto *enregistrer = child<QPushButton>(&form, QStringLiteral("BitBtnEnregistrer"));
        QVERIFY(grid && enregistrer);
        services.prompts.clear();
        // Saving with no row selected only prompts and adds no one.
        grid->selectionModel()->clearSelection();
        enregistrer->click();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Vous devez sélectionner au moins un élève."));

        auto *niveau = child<QComboBox>(&form, QStringLiteral("ComboBoxNouveauNiveau"));
        auto *section = child<QComboBox>(&form, QStringLiteral("ComboBoxNouvelleSection"));
        section->setCurrentIndex(section->findText(QStringLiteral("Enseignement général"), Qt::MatchContains));
        niveau->setCurrentIndex(niveau->findText(QStringLiteral("Sixième"), Qt::MatchContains));
        auto *classe = child<QComboBox>(&form, QStringLiteral("ComboBoxNouvelleClasse"));
        classe->setCurrentIndex(classe->findText(QStringLiteral("6ème A"), Qt::MatchContains));
        QCOMPARE(combo::current<TCClasse>(classe)->GetCode(), QStringLiteral("6EA"));

        // O2 (5E) into 6E: asked, No stops everything.
        grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->select(grid->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        services.prompts.clear();
        // The single planned answer is No to the lower-level question, so nobody is added.
        services.prompts.answers << false;
        enregistrer->click();
        QVERIFY(services.prompts.lastText().startsWith(QStringLiteral("Vous avez sélectionné un classe qui est d'un niveau inférieure")));
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat IN ('O1', 'O2')")), 0);
        // Yes, then No to the same name of O1: only O2 is added.
        services.prompts.clear();
        // Yes to the lower level, then No to O1's same name. `unplanned` being 0 shows no third
        // question was asked.
        services.prompts.answers << true << false;
        enregistrer->click();
        QCOMPARE(services.prompts.unplanned, 0);
        QVERIFY(services.prompts.texts().at(1).startsWith(QStringLiteral("Il esiste un ou plusieurs élèves ayant le même nom")));
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'O2' AND idclasse = '6EA'")), 1);
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'O1'")), 0);
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        // O2, now in this year, drops out of the refreshed grid.
        QCOMPARE(mats(form.rows()), (QStringList{"O1", "O'3"}));
    }
};

TUITIONIX_TEST_MAIN(TestAncienEleve)
} // namespace tst_ancieneleve

#include "tst_ancieneleve.moc"
