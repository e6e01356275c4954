/*
 * Checks the duplicate-student search and its screen against a test database rebuilt before every
 * test. init logs in an admin holding both student rights and inserts students, a non-student
 * person, birth dates, receipts and stored class counts. chercherDoublons is tested directly for
 * grouping, filtering, column values and literal handling of quotes and percent signs.
 * TRechercheDesDoublons is then driven through its grid selection, its delete menu with scripted
 * yes/no answers, its rights, its search field and its print button. Prompts are captured by
 * TestServices and printed output by the report output hook.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "reports/ReportOutput.h"
#include "students/Doublons.h"
#include "students/Effectif.h"
#include "students/UnitModifEleve.h"
#include "students/UnitRechercheDesDoublons.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include "TestMain.h"

namespace tst_doublons {

using testsupport::child;
using namespace doublons;

// Matricule column of each row, in grid order, so a whole result can be compared in one QCOMPARE.
QStringList mats(const screenui::TGridRows &rows) { return testsupport::columnTexts(rows, ColMat); }

// The duplicate search, its deletion of exactly the selected rows, its
// printed list.
class TestDoublons : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and released in cleanup, so no test sees rows left by another.
    std::unique_ptr<TestDatabase> db;

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        session().Login = QStringLiteral("admin");
        // Both rights are granted by default so deletions reach the database; rights() replaces
        // this list before building its own form.
        session().Droits = QStringList{QStringLiteral("ELEVE_MODIFICATION"), QStringLiteral("ELEVE_SUPPRESSION")};
        createSchool(*db);
        // D1..D4 share one key (spaces, case and accents aside); J1 is a longer
        // given name; S1 and S2 another pair; P1 a person who is not a student.
        insertEleve(*db, QStringLiteral("D1"), QStringLiteral("MBALLA"), QStringLiteral("Jean"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("D2"), QStringLiteral("MBALLA  "), QStringLiteral("Jean"), QStringLiteral("6EB"));
        insertEleve(*db, QStringLiteral("D3"), QStringLiteral("Mballa"), QStringLiteral("jean"), QStringLiteral("5EA"));
        insertEleve(*db, QStringLiteral("D4"), QStringLiteral("MBALLA"), QStringLiteral("Jéan"), QStringLiteral("5EA"));
        insertEleve(*db, QStringLiteral("J1"), QStringLiteral("MBALLA"), QStringLiteral("Jeanne"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("S1"), QStringLiteral("ATANGANA"), QStringLiteral("Paul  Marie"), QStringLiteral("6EA"));
        // S1 and S2 split the same words differently between name and given name, so grouping must
        // join both fields before comparing.
        insertEleve(*db, QStringLiteral("S2"), QStringLiteral("ATANGANA Paul"), QStringLiteral("Marie"), QStringLiteral("6EB"));
        // U1 shares a name and a NULL given name with P1 below, yet appears in no expected list: a
        // match with a non-student forms no group.
        insertEleve(*db, QStringLiteral("U1"), QStringLiteral("UNIQUE"), {}, QStringLiteral("6EB"));
        db->exec(QStringLiteral("INSERT INTO personne (mat, nom, pnom, typ) VALUES ('P1', 'UNIQUE', NULL, 'personnel')"));
        // Each D row's birth date comes from its matricule digit: SUBSTRING('D1', 2, 1) is '1',
        // giving 2012-01-01, and D4 gets 2012-01-04.
        db->exec(QStringLiteral("UPDATE eleve SET dnais = CONCAT('2012-01-0', SUBSTRING(mat, 2, 1)) WHERE mat LIKE 'D%'"));
        // D1 gets valid receipts of 15000 and 500.5, summing to 15500.5, and a cancelled 99999;
        // these receipts are what keep D1 from being deleted.
        db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat, montant_du_versement) VALUES "
                                "('R1', 'D1', 'V', 15000), ('R2', 'D1', 'V', 500.5), ('R3', 'D1', 'A', 99999)"));
        // Stores 2 for 5EA (D3 and D4) so the deletion test can see it drop to 1.
        effectif::recount({QStringLiteral("6EA"), QStringLiteral("6EB"), QStringLiteral("5EA")});
    }
    void cleanup() { db.reset(); }

    void search_data()
    {
        QTest::addColumn<bool>("parMatricule");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QStringList>("listed");
        // J1 and U1 are absent because neither has a student partner.
        QTest::newRow("all groups, in key order") << false << "" << QStringList{"S1", "S2", "D1", "D2", "D3", "D4"};
        QTest::newRow("name prefix") << false << "mbal" << QStringList{"D1", "D2", "D3", "D4"};
        QTest::newRow("matricule prefix") << true << "S" << QStringList{"S1", "S2"};
        // The percent sign is matched literally, not as a LIKE wildcard, so nothing is found.
        QTest::newRow("percent is no wildcard") << false << "%" << QStringList{};
        // The quote must neither raise nor widen the result; nothing is found because the whole
        // string is taken as one value.
        QTest::newRow("quote") << true << "D1' OR '1'='1" << QStringList{};
    }
    void search()
    {
        QFETCH(bool, parMatricule);
        QFETCH(QString, texte);
        QFETCH(QStringList, listed);
        screenui::TGridRows rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = chercherDoublons({parMatricule, texte}));
        QCOMPARE(mats(rows), listed);
    }

    void columns()
    {
        const screenui::TGridRows rows = chercherDoublons({true, QStringLiteral("D1")});
        // An exact matricule returns only that row, not its whole group.
        QCOMPARE(rows.size(), 1);
        const QVariantList &r = rows.first();
        QCOMPARE(r.at(ColNom).toString(), QStringLiteral("MBALLA Jean"));
        QCOMPARE(r.at(ColDateNaissance).toDate(), QDate(2012, 1, 1));
        QCOMPARE(r.at(ColLieuNaissance).toString(), QStringLiteral("Douala"));
        QCOMPARE(r.at(ColClasse).toString(), QStringLiteral("6EA"));
        QCOMPARE(r.at(ColEnRegle).toString(), QStringLiteral("Non"));
        // Valid receipts only.
        QCOMPARE(r.at(ColMontantVerse).toString(), QStringLiteral("15 500,50"));
    }

    // Rows 0 and 2 of an extended selection are deleted, row 1 is kept.
    void deletesExactlyTheSelectedRows()
    {
        TRechercheDesDoublons form;
        auto *grid = child<QTableView>(&form, QStringLiteral("StringGridDoublons"));
        QVERIFY(grid);
        // Grid order follows the search, so rows 2 and 4 below are D1 and D3.
        QCOMPARE(mats(form.rows()), (QStringList{"S1", "S2", "D1", "D2", "D3", "D4"}));
        auto *sel = grid->selectionModel();
        sel->clearSelection();
        // Two separate row selections leave D2, row 3, unselected between them.
        sel->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(grid->model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(form.selectedRows(), (QList<int>{2, 4}));
        services.prompts.answers << true;
        form.MenuSupprimerClick();
        // D1 has valid receipts: kept and named; D3 deleted; D2 between them untouched.
        QCOMPARE(services.prompts.texts().first(), confirmationText());
        QVERIFY2(services.prompts.lastText().contains(QStringLiteral("D1")), qPrintable(services.prompts.lastText()));
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat IN ('D1', 'D2', 'D4')")), 3);
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'D3'")), 0);
        // The deletion recounts the class: 5EA falls from 2 to 1.
        QCOMPARE(effectif::stored(QStringLiteral("5EA")), 1);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = 'Suppression des élèves : [D3]'")), 1);
        // The grid reloads after deletion, dropping D3 and keeping D1.
        QCOMPARE(mats(form.rows()), (QStringList{"S1", "S2", "D1", "D2", "D4"}));

        // No row selected.
        services.prompts.clear();
        grid->selectionModel()->clearSelection();
        form.MenuSupprimerClick();
        // With nothing selected only the empty-selection message appears; no confirmation is
        // asked.
        QCOMPARE(services.prompts.texts(), QStringList{ligneVideText()});
        // "No" deletes nothing.
        services.prompts.clear();
        grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        services.prompts.answers << false;
        form.MenuSupprimerClick();
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'S1'")), 1);
    }

    void rights_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("modifier");
        QTest::addColumn<bool>("supprimer");
        QTest::newRow("both") << QStringList{"ELEVE_MODIFICATION", "ELEVE_SUPPRESSION"} << true << true;
        QTest::newRow("modification only") << QStringList{"ELEVE_MODIFICATION"} << true << false;
        QTest::newRow("none") << QStringList{} << false << false;
    }
    void rights()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, modifier);
        QFETCH(bool, supprimer);
        session().Droits = droits;
        TRechercheDesDoublons form;
        QCOMPARE(child<QAction>(&form, QStringLiteral("MenuModifier"))->isEnabled(), modifier);
        QCOMPARE(child<QAction>(&form, QStringLiteral("MenuSupprimer"))->isEnabled(), supprimer);
        auto *grid = child<QTableView>(&form, QStringLiteral("StringGridDoublons"));
        grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        services.prompts.answers << true;
        // Called directly, past any disabled action, so S1 goes only when supprimer is true,
        // showing that the handler checks the right itself.
        form.MenuSupprimerClick();
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'S1'")), supprimer ? 0 : 1);
    }

    void searchFieldRebuildsTheGrid()
    {
        TRechercheDesDoublons form;
        child<QComboBox>(&form, QStringLiteral("ComboBoxRechercherPar"))->setCurrentIndex(0);
        child<QLineEdit>(&form, QStringLiteral("EditRecherche"))->setText(QStringLiteral("d2"));
        // Setting the text alone rebuilt the grid, and lowercase d2 still found D2.
        QCOMPARE(mats(form.rows()), QStringList{"D2"});
    }

    void printedList()
    {
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(doc = TFormImprimeListeDoublons::build(chercherDoublons({}), session().Annee));
        const QString dump = doc.dump();
        QVERIFY2(dump.contains(QStringLiteral("Liste des doublons")), qPrintable(dump));
        // Six rows fit on page 1, which holds every item checked below.
        QCOMPARE(doc.pageCount(), 1);
        auto column = [&](const QString &element) {
            QStringList out;
            for (const TLaidItem &i : doc.items(1, element))
                out << i.text;
            return out;
        };
        // Numbering runs over all printed rows, not per duplicate group.
        QCOMPARE(column(QStringLiteral("QRExprNumero")), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(column(QStringLiteral("QRDBTextMatricule")), (QStringList{"S1", "S2", "D1", "D2", "D3", "D4"}));
        // Index 2 is D1, whose fixture birth date prints day first.
        QCOMPARE(column(QStringLiteral("QRDBTextDateNaissance")).at(2), QStringLiteral("01/01/2012"));
        QCOMPARE(column(QStringLiteral("QRLabelNom")), QStringList{QStringLiteral("Nom(s) et Prénom(s)")});
        // Written for inspection by hand; no assertion reads the file.
        doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/liste_doublons.pdf"));
        // The screen's button previews it.
        int previews = 0;
        // Counts preview calls: the bool adds 1 when true and 0 otherwise.
        setReportOutputHook([&](const TReportDocument &, bool preview, const QString &) { previews += preview; });
        TRechercheDesDoublons form;
        child<QPushButton>(&form, QStringLiteral("BitBtnImprimer"))->click();
        // Cleared before asserting so later report output does not reach a lambda bound to this
        // local counter.
        setReportOutputHook(nullptr);
        QCOMPARE(previews, 1);
    }
};

TUITIONIX_TEST_MAIN(TestDoublons)
} // namespace tst_doublons

#include "tst_doublons.moc"
