/*
 * Tests the student consultation. charger lists rows for a TFiltre, statistiques computes the head
 * count and regular-student lines, and the TConsultElv screen combines both with sorting,
 * suspension and deletion; supprimerEleve deletes one student by itself. init builds six students
 * through school(), recounts the stored head counts, and grants the admin login three rights.
 * Screen tests reach widgets by object name through child. Answers to confirmation prompts are
 * queued in services.prompts before the click that asks them.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/SqlLists.h"
#include "students/ConsultEleve.h"
#include "students/Effectif.h"
#include "students/UnitConsultEleve.h"
#include "students/UnitDetailEleve.h"
#include "students/UnitModifEleve.h"
#include "ui/ScreenHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include "TestMain.h"

namespace tst_consultelv {

using testsupport::child;
using testsupport::refusal;
using namespace consultelv;

namespace {

// Takes the matricule column of each row in order, so comparisons check the order as well as the
// content.
QStringList matricules(const QList<QVariantList> &rows)
{
    QStringList out;
    for (const QVariantList &r : rows)
        out << r.at(ColMat).toString();
    return out;
}

// The grid counterpart of matricules: the displayed matricule texts, top to bottom.
QStringList gridMatricules(const QTableView *g)
{
    return testsupport::columnTexts(g, ColMat);
}

} // namespace

// The consultation: what each filter lists, the figures under the grid, the
// order, suspension and the deletion of one student.
class TestConsultElv : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;

    // A1 F regular, A2 M irregular (6EA); A3 M regular suspended (6EB);
    // B1 F irregular, B2 M regular excluded (5EA); C_1 F irregular (1TA).
    void school()
    {
        struct Row {
            const char *mat, *nom, *prenom, *classe, *exclu, *sexe, *enRegle;
        };
        // exclu "2" marks a suspended student (A3) and "1" an excluded one (B2); the suspension
        // test writes 2 and then 0. C_1 and the given name "Anne 100%" hold the _ and % characters
        // that the filter tests search for.
        const Row rows[] = {
            {"A1", "ABENA", "Marie", "6EA", "0", "F", "1"},   {"A2", "BELLO", "Paul", "6EA", "0", "M", "0"},
            {"A3", "CHEDJOU", "Luc", "6EB", "2", "M", "1"},   {"B1", "DONGMO", "Rose", "5EA", "0", "F", "0"},
            {"B2", "EBOGO", "Jean", "5EA", "1", "M", "1"},    {"C_1", "FOUDA", "Anne 100%", "1TA", "0", "F", "0"},
        };
        for (const Row &r : rows) {
            insertEleve(*db, QString::fromUtf8(r.mat), QString::fromUtf8(r.nom), QString::fromUtf8(r.prenom),
                        QString::fromUtf8(r.classe), QString::fromUtf8(r.exclu), {}, QString::fromUtf8(r.enRegle));
            // The sex is written after insertion, one statement per student.
            db->exec(QStringLiteral("UPDATE eleve SET sexe = :s WHERE mat = :m"),
                     {{QStringLiteral("s"), QString::fromUtf8(r.sexe)}, {QStringLiteral("m"), QString::fromUtf8(r.mat)}});
        }
        // Recomputes the stored counts from the rows just inserted: 6EA holds 2, and 6EB holds 0
        // because its only student A3 is suspended. The deletion and suspension tests start from
        // these values.
        effectif::recount({QStringLiteral("6EA"), QStringLiteral("6EB"), QStringLiteral("5EA"), QStringLiteral("1TA")});
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        // A throw from the fixture is reported as a test failure rather than ending the run.
        QVERIFY_THROWS_NO_EXCEPTION(createSchool(*db));
        QVERIFY_THROWS_NO_EXCEPTION(school());
        session().Login = QStringLiteral("admin");
        // The three rights unlock creation, modification and deletion; buttonsFollowRights and
        // deleteRefusals replace them.
        session().Droits = QStringList{QStringLiteral("ELEVE_AJOUT"), QStringLiteral("ELEVE_MODIFICATION"),
                                       QStringLiteral("ELEVE_SUPPRESSION")};
    }
    void cleanup() { db.reset(); }

    void filters_data()
    {
        QTest::addColumn<int>("etat");
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("matricule");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QStringList>("listed");
        const QString none;
        // Active leaves out suspended A3 and excluded B2.
        QTest::newRow("active, opening state") << int(Etat::Actifs) << none << none << none << none
                                               << QStringList{"A1", "A2", "B1", "C_1"};
        QTest::newRow("all") << int(Etat::Tous) << none << none << none << none
                             << QStringList{"A1", "A2", "A3", "B1", "B2", "C_1"};
        QTest::newRow("regular") << int(Etat::Reguliers) << none << none << none << none
                                 << QStringList{"A1", "A3", "B2"};
        QTest::newRow("irregular") << int(Etat::Irreguliers) << none << none << none << none
                                   << QStringList{"A2", "B1", "C_1"};
        QTest::newRow("suspended") << int(Etat::Suspendus) << none << none << none << none << QStringList{"A3"};
        QTest::newRow("excluded") << int(Etat::Exclus) << none << none << none << none << QStringList{"B2"};
        QTest::newRow("level") << int(Etat::Tous) << "6E" << none << none << none << QStringList{"A1", "A2", "A3"};
        // Level 6E together with class 6EB lists only A3: when both are set, the class decides.
        QTest::newRow("class wins over level") << int(Etat::Tous) << "6E" << "6EB" << none << none
                                               << QStringList{"A3"};
        QTest::newRow("part of the name, any case") << int(Etat::Tous) << none << none << none << "bel"
                                                    << QStringList{"A2"};
        // Surrounding spaces are dropped and the words can match across family and given name:
        // "abena mar" finds ABENA Marie.
        QTest::newRow("family and given names together") << int(Etat::Tous) << none << none << none
                                                         << " abena mar " << QStringList{"A1"};
        // % is searched as a plain character: only C_1's given name "Anne 100%" contains it. As a
        // wildcard it would match all six students. The underscore row works the same way on
        // matricules.
        QTest::newRow("percent matches itself") << int(Etat::Tous) << none << none << none << "%"
                                                << QStringList{"C_1"};
        QTest::newRow("underscore matches itself") << int(Etat::Tous) << none << none << "_" << none
                                                   << QStringList{"C_1"};
        QTest::newRow("matricule any case") << int(Etat::Tous) << none << none << "c_" << none
                                            << QStringList{"C_1"};
        // The quote is part of the searched text, so no matricule matches and charger does not
        // throw.
        QTest::newRow("quote in matricule") << int(Etat::Tous) << none << none << "A1' OR '1'='1" << none
                                            << QStringList{};
    }
    void filters()
    {
        QFETCH(int, etat);
        QFETCH(QString, niveau);
        QFETCH(QString, classe);
        QFETCH(QString, matricule);
        QFETCH(QString, nom);
        QFETCH(QStringList, listed);
        TFiltre f;
        f.etat = Etat(etat);
        f.codeNiveau = niveau;
        f.codeClasse = classe;
        f.matricule = matricule;
        f.nom = nom;
        QList<QVariantList> rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = charger(f));
        QCOMPARE(matricules(rows), listed);
    }

    void figures_data()
    {
        QTest::addColumn<int>("etat");
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("effectif");
        QTest::addColumn<QString>("enRegle");
        const QString none;
        // Active: A1, B1 and C_1 are girls and A2 a boy. Only A1 is regular, so 1 out of 4 gives
        // 25,00%.
        const QString actifs = QStringLiteral("Effectif : 4 Soit 3 Fille(s) et 1 Garçon(s)");
        const QString actifsEnRegle = QStringLiteral("En Règle(25,00%) : 1 Soit 1 Fille(s) et 0 Garçon(s)");
        QTest::newRow("active") << int(Etat::Actifs) << none << none << none << actifs << actifsEnRegle;
        // Level, name and matricule narrow the grid only.
        QTest::newRow("level, name and matricule ignored")
            << int(Etat::Actifs) << "6E" << none << "zz" << actifs << actifsEnRegle;
        // Active students of 6EA: A1 (F, regular) and A2 (M), so 2 students, 1 regular, 50,00%.
        QTest::newRow("class followed") << int(Etat::Actifs) << none << "6EA" << none
                                        << "Effectif : 2 Soit 1 Fille(s) et 1 Garçon(s)"
                                        << "En Règle(50,00%) : 1 Soit 1 Fille(s) et 0 Garçon(s)";
        // All six: 3 girls and 3 boys. A1, A3 and B2 are regular, which is 3 of 6, 50,00%, split
        // as 1 girl and 2 boys.
        QTest::newRow("state followed") << int(Etat::Tous) << none << none << none
                                        << "Effectif : 6 Soit 3 Fille(s) et 3 Garçon(s)"
                                        << "En Règle(50,00%) : 3 Soit 1 Fille(s) et 2 Garçon(s)";
        // With nobody listed, both lines drop the percentage and the girl and boy split.
        QTest::newRow("nobody") << int(Etat::Suspendus) << none << "5EA" << none << "Effectif : 0"
                                << "En Règle : 0";
    }
    void figures()
    {
        QFETCH(int, etat);
        QFETCH(QString, niveau);
        QFETCH(QString, classe);
        QFETCH(QString, texte);
        QFETCH(QString, effectif);
        QFETCH(QString, enRegle);
        TFiltre f;
        f.etat = Etat(etat);
        f.codeNiveau = niveau;
        f.codeClasse = classe;
        // The same text goes into matricule and name, to show that neither changes the figures.
        f.matricule = texte;
        f.nom = texte;
        TStatistiques s;
        QVERIFY_THROWS_NO_EXCEPTION(s = statistiques(f));
        QCOMPARE(s.ligneEffectif(), effectif);
        QCOMPARE(s.ligneEnRegle(), enRegle);
    }

    void percentageShape_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("regular");
        QTest::addColumn<QString>("shown");
        // The percentage has a two-digit whole part and two decimals, with a comma. 1 of 12 is
        // 8.333…, shown as 08,33; 0 of 3 gives 00,00; 2 of 2 gives 100,00. The girl and boy counts
        // stay 0 because only the totals are set.
        QTest::newRow("below ten") << 12 << 1 << "En Règle(08,33%) : 1 Soit 0 Fille(s) et 0 Garçon(s)";
        QTest::newRow("none regular") << 3 << 0 << "En Règle(00,00%) : 0 Soit 0 Fille(s) et 0 Garçon(s)";
        QTest::newRow("all regular") << 2 << 2 << "En Règle(100,00%) : 2 Soit 0 Fille(s) et 0 Garçon(s)";
    }
    void percentageShape()
    {
        QFETCH(int, total);
        QFETCH(int, regular);
        QFETCH(QString, shown);
        TStatistiques s;
        s.effectif = total;
        s.enRegle = regular;
        QCOMPARE(s.ligneEnRegle(), shown);
    }

    // First click on a title sorts ascending, the next one descending; the
    // family name and matricule follow.
    void titleClicksSort()
    {
        TConsultElv w;
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        QCOMPARE(gridMatricules(grid), (QStringList{"A1", "A2", "B1", "C_1"}));
        // Ascending class puts 1TA, 5EA, 6EA in that order, giving C_1, B1, A1, A2. Inside 6EA,
        // ABENA comes before BELLO.
        grid->horizontalHeader()->sectionClicked(ColClasse);
        QCOMPARE(gridMatricules(grid), (QStringList{"C_1", "B1", "A1", "A2"}));
        grid->horizontalHeader()->sectionClicked(ColClasse);
        // Descending class puts 6EA first, yet A1 still precedes A2: ties keep the name ascending
        // even when the class order is reversed.
        QCOMPARE(gridMatricules(grid), (QStringList{"A1", "A2", "B1", "C_1"}));
        grid->horizontalHeader()->sectionClicked(ColNom);
        QCOMPARE(gridMatricules(grid), (QStringList{"A1", "A2", "B1", "C_1"}));
        grid->horizontalHeader()->sectionClicked(ColNom);
        // Descending family name reverses ABENA, BELLO, DONGMO, FOUDA.
        QCOMPARE(gridMatricules(grid), (QStringList{"C_1", "B1", "A2", "A1"}));
    }

    // Typing runs nothing until the pause; then one list and one figures statement.
    void filtersAsTheUserTypes()
    {
        TConsultElv w;
        const int before = w.loads();
        QTest::keyClicks(child<QLineEdit>(&w, QStringLiteral("EditNom")), QStringLiteral("dong"));
        // No reload right after the keys. QTRY_COMPARE waits for the pause, after which exactly
        // two statements run.
        QCOMPARE(w.loads(), before);
        QTRY_COMPARE(w.loads(), before + 2);
        QCOMPARE(gridMatricules(child<QTableView>(&w, QStringLiteral("DBGridEleves"))), QStringList{"B1"});
        // The head count still shows all four active students, because the name narrows only the
        // grid.
        QCOMPARE(child<QLabel>(&w, QStringLiteral("LabelEffectif"))->text(),
                 QStringLiteral("Effectif : 4 Soit 3 Fille(s) et 1 Garçon(s)"));
        // Choosers reload at once; a level reloads the class chooser.
        auto *niveau = child<QComboBox>(&w, QStringLiteral("ComboBoxNiveau"));
        auto *classe = child<QComboBox>(&w, QStringLiteral("ComboBoxClasse"));
        QCOMPARE(niveau->itemText(0), QStringLiteral("Toutes les classes"));
        // Before a level is chosen, the class chooser holds 5 entries, including "Toutes les
        // classes"; after Cinquième it holds 2, that entry and one class.
        QCOMPARE(classe->count(), 5);
        niveau->setCurrentIndex(niveau->findText(QStringLiteral("Cinquième"), Qt::MatchContains));
        QCOMPARE(classe->count(), 2);
        QCOMPARE(classe->itemText(0), QStringLiteral("Toutes les classes"));
        // The name filter "dong" stays in force across the level change, and B1 belongs to 5EA, so
        // it remains listed.
        QCOMPARE(gridMatricules(child<QTableView>(&w, QStringLiteral("DBGridEleves"))), QStringList{"B1"});
    }

    void suspendAndReactivateFromTheGrid()
    {
        TConsultElv w;
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        auto *bouton = child<QPushButton>(&w, QStringLiteral("BitBtnSuspendre"));
        // Row 0 of the active list is A1.
        testsupport::setCurrentCell(grid, 0, ColMat);
        QCOMPARE(bouton->text(), QStringLiteral("Suspendre"));
        services.prompts.answers << true;
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Voulez-vous vraiment suspendre cet élève"));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        // Suspension stores exclu 2, drops 6EA's stored count from 2 to 1, and removes A1 from the
        // active list.
        QCOMPARE(db->scalar(QStringLiteral("SELECT exclu FROM eleve WHERE mat = 'A1'")).toString(), QStringLiteral("2"));
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 1);
        QCOMPARE(gridMatricules(grid), (QStringList{"A2", "B1", "C_1"}));

        child<QComboBox>(&w, QStringLiteral("ComboBoxEtat"))->setCurrentIndex(int(Etat::Suspendus));
        // The suspended list shows A1 and A3. The button relabels itself for the current row's
        // state.
        QCOMPARE(gridMatricules(grid), (QStringList{"A1", "A3"}));
        QCOMPARE(bouton->text(), QStringLiteral("Réactiver"));
        // No leaves him suspended.
        services.prompts.answers << false;
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(db->scalar(QStringLiteral("SELECT exclu FROM eleve WHERE mat = 'A1'")).toString(), QStringLiteral("2"));
        services.prompts.answers << true;
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Voulez-vous vraiment réactiver cet élève"));
        // Reactivation stores exclu 0, restores 6EA's count to 2, and drops A1 from the suspended
        // list.
        QCOMPARE(db->scalar(QStringLiteral("SELECT exclu FROM eleve WHERE mat = 'A1'")).toString(), QStringLiteral("0"));
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 2);
        QCOMPARE(gridMatricules(grid), QStringList{"A3"});

        // Nothing listed: nothing to suspend.
        child<QComboBox>(&w, QStringLiteral("ComboBoxClasse"))->setCurrentIndex(
            child<QComboBox>(&w, QStringLiteral("ComboBoxClasse"))->findText(QStringLiteral("5ème A")));
        // 5ème A has no suspended student, so the grid is empty and the button is disabled.
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(!bouton->isEnabled());
    }

    // A reload keeps the student the user was on when he is still listed, the
    // helper columns stay hidden and dates show in French.
    void reloadKeepsTheCurrentStudent()
    {
        TConsultElv w;
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        // The model shows the date as French text, while screenui::cell returns it as a QDate.
        QCOMPARE(grid->model()->index(0, ColDateNaissance).data().toString(), QStringLiteral("17/05/2012"));
        QCOMPARE(screenui::cell(grid, 0, ColDateNaissance).toDate(), QDate(2012, 5, 17));
        // B1 sits at row 2 of the active list. In the full list, A3 comes before it, moving it to
        // row 3.
        testsupport::setCurrentCell(grid, 2, ColMat); // B1
        child<QComboBox>(&w, QStringLiteral("ComboBoxEtat"))->setCurrentIndex(int(Etat::Tous));
        QCOMPARE(gridMatricules(grid), (QStringList{"A1", "A2", "A3", "B1", "B2", "C_1"}));
        QCOMPARE(screenui::selectedRow(grid), 3);
        QVERIFY(grid->isColumnHidden(ColNomPrenom));
        QVERIFY(grid->isColumnHidden(ColExclu));
        QVERIFY(!grid->isColumnHidden(ColNom));
        // Gone from the list: the first row becomes current.
        child<QComboBox>(&w, QStringLiteral("ComboBoxEtat"))->setCurrentIndex(int(Etat::Suspendus));
        QCOMPARE(gridMatricules(grid), QStringList{"A3"});
        QCOMPARE(screenui::selectedRow(grid), 0);
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnSuspendre"))->text(), QStringLiteral("Réactiver"));
    }

    // A double click on a row opens its detail.
    void doubleClickOpensTheDetail()
    {
        // The catcher is created before the screen opens, so the detail window opened by the
        // double click is recorded and last<TDetailEleve> can return it.
        testsupport::ModalCatcher catcher;
        TConsultElv w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        const QRect r = grid->visualRect(grid->model()->index(1, ColNom));
        // The press picks the row, the second click of the pair opens it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        auto *detail = catcher.last<TDetailEleve>();
        QVERIFY(detail);
        QCOMPARE(child<QLabel>(detail, QStringLiteral("LabelMatricule"))->text(), QStringLiteral("A2"));
        // The double click leaves the clicked row current.
        QCOMPARE(screenui::selectedRow(grid), 1);
    }

    void buttonsFollowRights_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("nouveau");
        QTest::addColumn<bool>("modifier");
        QTest::addColumn<bool>("supprimer");
        QTest::newRow("all rights") << QStringList{"ELEVE_AJOUT", "ELEVE_MODIFICATION", "ELEVE_SUPPRESSION"} << true
                                    << true << true << true;
        QTest::newRow("consultation only") << QStringList{"ELEVE_CONSULTATION"} << true << false << false << false;
        QTest::newRow("archived year") << QStringList{"ELEVE_AJOUT", "ELEVE_MODIFICATION", "ELEVE_SUPPRESSION"}
                                       << false << false << false << false;
        QTest::newRow("modification only") << QStringList{"ELEVE_MODIFICATION"} << true << false << true << false;
    }
    void buttonsFollowRights()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, canEdit);
        QFETCH(bool, nouveau);
        QFETCH(bool, modifier);
        QFETCH(bool, supprimer);
        session().Droits = droits;
        session().CanEditArchive = canEdit;
        TConsultElv w;
        // Nouveau is hidden rather than disabled, so its visibility is what gets compared.
        QCOMPARE(!child<QPushButton>(&w, QStringLiteral("BitBtnNouveau"))->isHidden(), nouveau);
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnModifier"))->isEnabled(), modifier);
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnSupprimer"))->isEnabled(), supprimer);
        // Suspension follows the deletion right.
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnSuspendre"))->isEnabled(), supprimer);
    }

    void contextMenuRepeatsTheButtons()
    {
        TConsultElv w;
        auto *menu = child<QMenu>(&w, QStringLiteral("PopupMenuEleves"));
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"Voir les détails", "Nouveau", "Modifier", "Supprimer", "Fermer"}));
        // "Modifier" from the menu opens the modification of the current row.
        testsupport::ModalCatcher catcher;
        // Row 1 is A2, the student whose modification the menu should open.
        testsupport::setCurrentCell(child<QTableView>(&w, QStringLiteral("DBGridEleves")), 1, ColMat);
        child<QAction>(menu, QStringLiteral("MenuModifier"))->trigger();
        auto *modif = catcher.last<TModifElv>();
        QVERIFY(modif);
        QCOMPARE(child<QLineEdit>(modif, QStringLiteral("EditMatricule"))->text(), QStringLiteral("A2"));
    }

    void deleteFromTheGrid_data()
    {
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("both questions answered yes") << QVariantList{true, true} << true;
        // After a no to the first question the warning is never asked, which is why a single
        // answer is queued.
        QTest::newRow("no to the first") << QVariantList{false} << false;
        QTest::newRow("no to the warning") << QVariantList{true, false} << false;
    }
    void deleteFromTheGrid()
    {
        QFETCH(QVariantList, answers);
        QFETCH(bool, deleted);
        TConsultElv w;
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        testsupport::setCurrentCell(grid, 1, ColMat); // A2
        services.prompts.answers = answers;
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.unplanned, 0);
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'A2'")), deleted ? 0 : 1);
        QCOMPARE(db->count(QStringLiteral("personne"), QStringLiteral("mat = 'A2'")), deleted ? 0 : 1);
        QCOMPARE(gridMatricules(grid).contains(QStringLiteral("A2")), !deleted);
        // 6EA's stored count falls from 2 to 1 only when the deletion goes through.
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), deleted ? 1 : 2);
        QCOMPARE(services.sounds.played, deleted ? QList<TSound>{TSound::Succes} : QList<TSound>{});
    }

    void deleteWithoutRow()
    {
        TConsultElv w;
        // "personne" matches no name. reload applies the filter at once instead of waiting for the
        // typing pause.
        child<QLineEdit>(&w, QStringLiteral("EditNom"))->setText(QStringLiteral("personne"));
        w.reload();
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral(
                                               "Impossible d'effectuer cette opération :\r\nAucun élève sélectionné.")});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
    }

    // The single deletion: journal, head count recounted (a suspended
    // student is not taken off twice), refusals leave everything in place.
    void deleteOneStudent()
    {
        // "<accepted>" means supprimerEleve raised no refusal. The journal line gives matricule,
        // family name, given name and class.
        QCOMPARE(refusal([] { supprimerEleve(QStringLiteral("A2")); }), QStringLiteral("<accepted>"));
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'A2'")), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM journal ORDER BY numero DESC LIMIT 1")).toString(),
                 QStringLiteral("Suppression de l'élève : A2 - BELLO Paul - 6EA"));
        QCOMPARE(db->count(QStringLiteral("journal"),
                           QStringLiteral("domaine = 'Gestion des eleves' AND operation = 'Suppression'")),
                 1);
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 1);
        // A3 is suspended: 6EB already counts nobody and stays at 0.
        QCOMPARE(effectif::stored(QStringLiteral("6EB")), 0);
        QCOMPARE(refusal([] { supprimerEleve(QStringLiteral("A3")); }), QStringLiteral("<accepted>"));
        QCOMPARE(effectif::stored(QStringLiteral("6EB")), 0);
    }

    // The four refusals: missing deletion right, archived year, unknown matricule, and a receipt
    // in state 'V' for A1.
    void deleteRefusals_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("matricule");
        QTest::addColumn<bool>("receipt");
        const QStringList ok{QStringLiteral("ELEVE_SUPPRESSION")};
        QTest::newRow("without the right") << QStringList{QStringLiteral("ELEVE_MODIFICATION")} << true << "A1" << false;
        QTest::newRow("archived year") << ok << false << "A1" << false;
        QTest::newRow("unknown") << ok << true << "ZZ" << false;
        QTest::newRow("valid receipt") << ok << true << "A1" << true;
    }
    void deleteRefusals()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, canEdit);
        QFETCH(QString, matricule);
        QFETCH(bool, receipt);
        if (receipt)
            db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES ('R1', 'A1', 'V')"));
        session().Droits = droits;
        session().CanEditArchive = canEdit;
        const QString answer = refusal([&] { supprimerEleve(matricule); });
        // The answer must be a refusal message: neither accepted nor a failed statement.
        QVERIFY2(answer != QLatin1String("<accepted>") && !answer.startsWith(QLatin1String("<failed>")),
                 qPrintable(answer));
        // After a refusal all six students remain and no journal line is written.
        QCOMPARE(db->count(QStringLiteral("eleve")), 6);
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    // A school of a few hundred students: each reload is one list and one
    // figures statement, whatever the number of rows. Leaves a picture.
    void largeSchool()
    {
        static const char *const noms[] = {"ABENA", "BELLO", "CHEDJOU", "DONGMO", "EBOGO", "FOUDA", "MBARGA", "NGO"};
        static const char *const prenoms[] = {"Marie", "Paul", "Luc", "Rose", "Jean", "Anne", "Eric"};
        static const char *const classes[] = {"6EA", "6EB", "5EA", "1TA"};
        QList<QVariantList> personnes, eleves;
        for (int i = 1; i <= 300; ++i) {
            // Matricules run from G0001 to G0300, padded to four digits.
            const QString mat = QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'));
            personnes << QVariantList{mat, QString::fromUtf8(noms[i % 8]), QString::fromUtf8(prenoms[i % 7]),
                                      QStringLiteral("Camerounaise"), QStringLiteral("élève")};
            // Odd i gives a girl: 150 girls and 150 boys. Added to the school's four active
            // students (3 girls, 1 boy), that makes 304, split 153 and 151. Each third student is
            // regular.
            eleves << QVariantList{mat, i % 2 ? QStringLiteral("F") : QStringLiteral("M"), QDate(2010 + i % 4, 1 + i % 12, 1 + i % 28),
                                   QStringLiteral("Yaoundé"), QString::fromUtf8(classes[i % 4]),
                                   i % 3 ? QStringLiteral("0") : QStringLiteral("1")};
        }
        // Rows go in as multi-row inserts of 5 and 6 columns. No exclu is given, and all 300
        // appear in the active list.
        QVERIFY_THROWS_NO_EXCEPTION(sqlbind::insertRows(
            QStringLiteral("INSERT INTO personne (mat, nom, pnom, nat, typ) VALUES "), 5, personnes));
        QVERIFY_THROWS_NO_EXCEPTION(sqlbind::insertRows(
            QStringLiteral("INSERT INTO eleve (mat, sexe, dnais, lnais, idclasse, en_regle) VALUES "), 6, eleves));
        TConsultElv w;
        // Opening the screen runs exactly two statements. The state change below adds exactly two
        // more, whatever the number of rows.
        QCOMPARE(w.loads(), 2);
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        QCOMPARE(grid->model()->rowCount(), 304);
        QCOMPARE(child<QLabel>(&w, QStringLiteral("LabelEffectif"))->text(),
                 QStringLiteral("Effectif : 304 Soit 153 Fille(s) et 151 Garçon(s)"));
        child<QComboBox>(&w, QStringLiteral("ComboBoxEtat"))->setCurrentIndex(int(Etat::Tous));
        QCOMPARE(w.loads(), 4);
        w.resize(1100, 650);
        w.show();
        QApplication::processEvents();
        // The grabbed screen is saved as a PNG into the test output directory.
        const QString png = QDir(testOutputDir(QStringLiteral("students"))).filePath(QStringLiteral("consultelv.png"));
        QVERIFY(w.grab().save(png));
    }

    // A statement failing half-way leaves the student whole.
    void failedStatementDeletesNothing()
    {
        // A1 gets a photo row, so the deletion has rows to remove from photos as well. Dropping
        // the sms table makes one of its statements fail.
        db->exec(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES ('A1', NULL)"));
        db->exec(QStringLiteral("DROP TABLE sms"));
        // The failure comes back as "<failed>", and A1's student, person and photo rows, the
        // journal and 6EA's count all stay as before.
        QVERIFY(refusal([] { supprimerEleve(QStringLiteral("A1")); }).startsWith(QLatin1String("<failed>")));
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'A1'")), 1);
        QCOMPARE(db->count(QStringLiteral("personne"), QStringLiteral("mat = 'A1'")), 1);
        QCOMPARE(db->count(QStringLiteral("photos"), QStringLiteral("matricule = 'A1'")), 1);
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 2);
    }
};

TUITIONIX_TEST_MAIN(TestConsultElv)
} // namespace tst_consultelv

#include "tst_consultelv.moc"
