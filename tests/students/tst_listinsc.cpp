/*
 * Tests the searchable student list: listinsc::charger turns a TFiltre (mode, regular-only flag,
 * search criterion and text, class) into rows indexed by the listinsc column constants, and
 * TListInsc shows them in a grid. The window re-sorts on header clicks, reloads once typing
 * pauses, and hands the matricule of the chosen row to the opener registered for its mode. Each
 * test gets a fresh database holding the six students from school(). cleanup clears the opener set
 * for ModeFraisParEleve, so a lambda that captures a test's local list does not outlive that test.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "students/ListInsc.h"
#include "students/UnitListInsc.h"
#include "ui/ScreenHelpers.h"

#include <QComboBox>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include "TestMain.h"

namespace tst_listinsc {

using testsupport::child;

namespace {

// Reads the matricule column of each row, keeping charger's order.
QStringList matricules(const QList<QVariantList> &rows)
{
    QStringList out;
    for (const QVariantList &r : rows)
        out << r.at(listinsc::ColMat).toString();
    return out;
}

// What the grid shows after any sorting, top to bottom.
QStringList gridMatricules(const QTableView *g)
{
    return testsupport::columnTexts(g, listinsc::ColMat);
}

} // namespace

class TestListInsc : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;

    // A irregular, B regular, C suspended, D excluded, E irregular and F regular
    // in a group; names in that order.
    void school()
    {
        insertEleve(*db, QStringLiteral("A"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("B"), QStringLiteral("Bella"), QStringLiteral("Rose"), QStringLiteral("6EB"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        // Status "2" is suspended and "1" excluded; the final "1" marks a regular student, as the
        // fixture comment and the regular-only case bear out.
        insertEleve(*db, QStringLiteral("C"), QStringLiteral("Chedjou"), QStringLiteral("Paul"), QStringLiteral("6EA"),
                    QStringLiteral("2"));
        insertEleve(*db, QStringLiteral("D"), QStringLiteral("Dongmo"), QStringLiteral("Eric"), QStringLiteral("6EA"),
                    QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("E"), QStringLiteral("Ebogo"), QStringLiteral("Luc"), QStringLiteral("5EA"));
        insertEleve(*db, QStringLiteral("F"), QStringLiteral("Fouda"), QStringLiteral("Anne"), QStringLiteral("5EA"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        db->exec(QStringLiteral("INSERT INTO groupeeleve (id_groupeeleve, nom_groupeeleve) VALUES (1, 'Fratrie Ebogo')"));
        // E and F share group 1, which keeps them out of the group-membership mode.
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = 1 WHERE mat IN ('E', 'F')"));
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
        school();
    }
    void cleanup()
    {
        // An empty function removes the opener the double-click tests register.
        TListInsc::setOpener(listinsc::ModeFraisParEleve, {});
        db.reset();
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("listed");
        const QStringList active{"A", "B", "E", "F"};
        const QStringList irregular{"A", "E"};
        // C (suspended) and D (excluded) appear in no mode. Modes 4, 5 and 8 list only the
        // irregular A and E, and mode 7 only students without a group. The regular-only box
        // narrows mode 2 but has no effect in mode 4.
        QTest::newRow("1 fees per student") << 1 << false << active;
        QTest::newRow("2 certificate") << 2 << false << active;
        QTest::newRow("2 certificate, regular only") << 2 << true << QStringList{"B", "F"};
        QTest::newRow("4 payment") << 4 << false << irregular;
        QTest::newRow("4 payment, box ignored") << 4 << true << irregular;
        QTest::newRow("5 reduction") << 5 << false << irregular;
        QTest::newRow("6 payment statement") << 6 << false << active;
        QTest::newRow("7 group membership") << 7 << false << QStringList{"A", "B"};
        QTest::newRow("8 payment by fee") << 8 << false << irregular;
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, ticked);
        QFETCH(QStringList, listed);
        listinsc::TFiltre f;
        f.mode = mode;
        f.enRegleSeulement = ticked;
        QList<QVariantList> rows;
        // A mode whose query throws fails this row instead of aborting the run.
        QVERIFY_THROWS_NO_EXCEPTION(rows = listinsc::charger(f));
        QCOMPARE(matricules(rows), listed);
    }

    void search_data()
    {
        QTest::addColumn<int>("critere"); // 0 name, 1 matricule
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QStringList>("listed");
        // The search trims and ignores case. "_" and "%" are matched literally, so "o_u" finds
        // Mo_uto but not Moutou, and "%" reaches X%2 through the given name "100%". A quote in the
        // text finds nothing and raises no error. Only the first 40 characters are used: the
        // trailing "A" is dropped, and 40 Z's match no matricule.
        QTest::newRow("name, any case, inside") << 0 << " bell " << "" << QStringList{"B"};
        QTest::newRow("family then given name") << 0 << "abena mar" << "" << QStringList{"A"};
        QTest::newRow("underscore is a letter") << 0 << "o_u" << "" << QStringList{"X_1"};
        QTest::newRow("percent is a letter") << 0 << "%" << "" << QStringList{"X%2"};
        QTest::newRow("matricule inside") << 1 << "_" << "" << QStringList{"X_1"};
        QTest::newRow("quote bound") << 0 << "d'o" << "" << QStringList{};
        QTest::newRow("class") << 0 << "" << "5EA" << QStringList{"E", "F"};
        QTest::newRow("class and name") << 0 << "a" << "6EB" << QStringList{"B"};
        QTest::newRow("beyond 40 characters ignored") << 1 << QString(40, QLatin1Char('Z')) + "A" << "" << QStringList{};
    }
    void search()
    {
        QFETCH(int, critere);
        QFETCH(QString, texte);
        QFETCH(QString, classe);
        QFETCH(QStringList, listed);
        // Added for every data row, in 1TA, so they take part in each search.
        insertEleve(*db, QStringLiteral("X_1"), QStringLiteral("Mo_uto"), QStringLiteral("Jean"), QStringLiteral("1TA"));
        insertEleve(*db, QStringLiteral("X%2"), QStringLiteral("Moutou"), QStringLiteral("100%"), QStringLiteral("1TA"));
        listinsc::TFiltre f;
        f.critere = critere == 0 ? listinsc::Critere::Nom : listinsc::Critere::Matricule;
        f.texte = texte;
        f.codeClasse = classe;
        QList<QVariantList> rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = listinsc::charger(f));
        QCOMPARE(matricules(rows), listed);
    }

    // Title clicks: the first sorts Z to A; a title that is not a sort key gives the default order.
    void titleClicks()
    {
        TListInsc w(1, QStringLiteral("Liste"));
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        QCOMPARE(gridMatricules(grid), (QStringList{"A", "B", "E", "F"}));
        // The first click on a column sorts it Z to A and a second click returns to A to Z. The
        // given-name click lists Rose, Marie, Luc, Anne, and the class column gives back the
        // default order.
        grid->horizontalHeader()->sectionClicked(listinsc::ColNom);
        QCOMPARE(gridMatricules(grid), (QStringList{"F", "E", "B", "A"}));
        grid->horizontalHeader()->sectionClicked(listinsc::ColNom);
        QCOMPARE(gridMatricules(grid), (QStringList{"A", "B", "E", "F"}));
        grid->horizontalHeader()->sectionClicked(listinsc::ColPrenom);
        QCOMPARE(gridMatricules(grid), (QStringList{"B", "A", "E", "F"})); // Rose, Marie, Luc, Anne
        grid->horizontalHeader()->sectionClicked(listinsc::ColClasse);
        QCOMPARE(gridMatricules(grid), (QStringList{"A", "B", "E", "F"}));
    }

    // Typing runs no query until the pause; then exactly one.
    void onceTypingPauses()
    {
        TListInsc w(1, QStringLiteral("Liste"));
        // loads() counts queries, so the count shows whether typing ran one.
        const int before = w.loads();
        QTest::keyClicks(child<QLineEdit>(&w, QStringLiteral("EditRecherche")), QStringLiteral("fou"));
        QCOMPARE(w.loads(), before);
        // QTRY_COMPARE waits out the pause, and the count rises by exactly one for three
        // keystrokes.
        QTRY_COMPARE(w.loads(), before + 1);
        QCOMPARE(gridMatricules(child<QTableView>(&w, QStringLiteral("DBGridEleves"))), QStringList{"F"});
        // A new criterion empties the field and lists everyone again.
        child<QComboBox>(&w, QStringLiteral("ComboBoxCritere"))->setCurrentIndex(1);
        QVERIFY(child<QLineEdit>(&w, QStringLiteral("EditRecherche"))->text().isEmpty());
        QCOMPARE(gridMatricules(child<QTableView>(&w, QStringLiteral("DBGridEleves"))).size(), 4);
    }

    void doubleClickOpensTheModesScreen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("mode with a screen") << 1 << QStringList{"B"};
        QTest::newRow("mode without a screen yet") << 2 << QStringList{};
    }
    void doubleClickOpensTheModesScreen()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, opened);
        QStringList seen;
        // The opener is registered only for ModeFraisParEleve, so mode 2 finds none and a double
        // click opens nothing.
        TListInsc::setOpener(listinsc::ModeFraisParEleve, [&](QWidget *, const QString &mat) { seen << mat; });
        TListInsc w(mode, QStringLiteral("Liste"));
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        // Row 1 is B in the default order.
        grid->selectRow(1);
        w.DBGridDblClick();
        QCOMPARE(seen, opened);
        // An empty list: nothing happens.
        seen.clear();
        auto *recherche = child<QLineEdit>(&w, QStringLiteral("EditRecherche"));
        recherche->setText(QStringLiteral("personne de ce nom"));
        // The unmatched text leaves the grid with no rows, and a double click on an empty grid
        // does nothing.
        w.reload();
        QCOMPARE(grid->model()->rowCount(), 0);
        w.DBGridDblClick();
        QVERIFY(seen.isEmpty());
    }

    // Enter and a double click on the row both open the mode's screen for that row.
    void enterAndDoubleClickOpen_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("double click") << 0;
    }
    void enterAndDoubleClickOpen()
    {
        QFETCH(int, how);
        QStringList seen;
        TListInsc::setOpener(listinsc::ModeFraisParEleve, [&](QWidget *, const QString &mat) { seen << mat; });
        TListInsc w(1, QStringLiteral("Liste"));
        // The window is shown and exposed so the key and mouse events reach the grid.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        // Row 2 is E.
        testsupport::setCurrentCell(grid, 2, listinsc::ColNom); // E
        if (how) {
            grid->setFocus();
            // Enter and Return lead to the same opener call.
            QTest::keyClick(grid, Qt::Key(how));
        } else {
            const QRect r = grid->visualRect(grid->model()->index(2, listinsc::ColNom));
            // The press picks the row, the second click of the pair opens it.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        }
        QCOMPARE(seen, QStringList{"E"});
    }

    // Dates and amounts shown in French, the raw values kept for the screen.
    void shownTexts()
    {
        // 1 500 000 shows the thousands separated by spaces.
        db->exec(QStringLiteral("UPDATE eleve SET montant_verse = 1500000 WHERE mat = 'A'"));
        TListInsc w(1, QStringLiteral("Liste"));
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEleves"));
        const QModelIndex date = grid->model()->index(0, listinsc::ColDateNaissance);
        const QModelIndex montant = grid->model()->index(0, listinsc::ColMontantVerse);
        QCOMPARE(date.data().toString(), QStringLiteral("17/05/2012"));
        QCOMPARE(montant.data().toString(), QStringLiteral("1 500 000"));
        // Amounts are right-aligned.
        QVERIFY(montant.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        // screenui::cell returns the raw typed value, a QDate or a double, not the French display
        // text.
        QCOMPARE(screenui::cell(grid, 0, listinsc::ColDateNaissance).toDate(), QDate(2012, 5, 17));
        QCOMPARE(screenui::cell(grid, 0, listinsc::ColMontantVerse).toDouble(), 1500000.0);
        QCOMPARE(grid->model()->headerData(listinsc::ColDateNaissance, Qt::Horizontal).toString(), QStringLiteral("Né(e) le"));
        // After loading, the first row is selected.
        QCOMPARE(screenui::selectedRow(grid), 0);
    }

    void certificateBoxOnlyInItsMode()
    {
        TListInsc certificat(2, QStringLiteral("Liste"));
        TListInsc autre(1, QStringLiteral("Liste"));
        // The regular-only box is visible only in mode 2, and ticking it reloads the grid straight
        // away with only B and F.
        QVERIFY(!child<QCheckBox>(&certificat, QStringLiteral("CheckBoxEnRegle"))->isHidden());
        QVERIFY(child<QCheckBox>(&autre, QStringLiteral("CheckBoxEnRegle"))->isHidden());
        child<QCheckBox>(&certificat, QStringLiteral("CheckBoxEnRegle"))->setChecked(true);
        QCOMPARE(gridMatricules(child<QTableView>(&certificat, QStringLiteral("DBGridEleves"))), (QStringList{"B", "F"}));
    }
};

TUITIONIX_TEST_MAIN(TestListInsc)
} // namespace tst_listinsc

#include "tst_listinsc.moc"
