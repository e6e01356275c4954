/*
 * Checks the rules for study levels and the two screens that edit them. The rules cover duplicate
 * detection, per-section rank assignment, a retry when the commit conflicts, refused input,
 * renaming, moving a level to another section and the guards on deletion. The screens are the
 * management form TFormManageNiveau and the quick-create dialog TFormCreateNewNiveau. Before each
 * test, init builds a fresh database with three sections and five ranked levels, logs in with the
 * GESTION_NIVEAUX right and clears the recorded prompts and sounds; cleanup drops the database.
 * The screen tests click and type through QtTest and then read back the widgets, the database
 * rows, the journal, and the prompts and sounds captured by the test services.
 */
#include "SchoolFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "core/ReferenceRules.h"
#include "school/SchoolOps.h"
#include "school/UniteCNiveau.h"
#include "school/UnitNiveau.h"
#include "ui/ComboLoader.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "TestMain.h"

namespace tst_niveau {

using testsupport::child;
using testsupport::refusal;
using testsupport::rowWith;

// Ranks, duplicates and deletion guards of levels, and their two screens.
class TestNiveau : public QObject {
    Q_OBJECT
    TestServices services;
    // Replaced in init and released in cleanup, so no rows carry over from one test function to
    // the next.
    std::unique_ptr<TestDatabase> db;
    // Section ids filled by init: secA holds A1 and A2 (ranks 1 and 2), secB holds B1 to B3 (ranks
    // 1 to 3), and vide holds no level.
    int secA = 0, secB = 0, vide = 0;

    // Counts journal rows whose libelle matches the LIKE pattern, so a trailing % matches any
    // suffix, as the quick-dialog test does with "A3%".
    int journalCount(const QString &like)
    {
        return db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE :l"), {{QStringLiteral("l"), like}});
    }
    // Selects the entry whose TCSection id matches, which fires the form's reaction to a section
    // change; the tests read the refreshed previous-level field right after. If no entry matches,
    // the current index stays as it was.
    static void chooseSection(QComboBox *box, int id)
    {
        for (int i = 0; i < box->count(); ++i)
            if (combo::objectAt<TCSection>(box, i)->GetId() == id)
                box->setCurrentIndex(i);
    }
    // Finds a level's grid row by the code in column 0 and returns -1 when no row shows it, which
    // lets a test prove a deleted level has left the grid.
    static int rowOf(QTableWidget *g, const QString &code)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0)->text() == code)
                return r;
        return -1;
    }

private slots:
    // Each test starts from the same five levels, so counts such as 5 rows or ranks such as A3 = 3
    // can be written as literals below.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        // With the management right and the default session, the screen buttons start enabled;
        // screenRights overrides both settings per row.
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("GESTION_NIVEAUX")};
        const int fr = fixture::langue(*db, QStringLiteral("FR"), QStringLiteral("Français"));
        secA = fixture::section(*db, QStringLiteral("A"), QStringLiteral("Section A"), fr);
        secB = fixture::section(*db, QStringLiteral("B"), QStringLiteral("Section B"), fr);
        vide = fixture::section(*db, QStringLiteral("V"), QStringLiteral("Section vide"), fr);
        fixture::niveau(*db, QStringLiteral("A1"), QStringLiteral("Premier A"), 1, secA);
        fixture::niveau(*db, QStringLiteral("A2"), QStringLiteral("Second A"), 2, secA);
        fixture::niveau(*db, QStringLiteral("B1"), QStringLiteral("Premier B"), 1, secB);
        fixture::niveau(*db, QStringLiteral("B2"), QStringLiteral("Second B"), 2, secB);
        fixture::niveau(*db, QStringLiteral("B3"), QStringLiteral("Troisième B"), 3, secB);
        // Reset after the fixture is built so each test sees empty prompt, answer and sound
        // records.
        services.reset();
    }
    void cleanup() { db.reset(); }

    // Duplicates are detected per field, ignoring case and spaces: "premiera" matches A1's
    // "Premier A", "SECOND  A" matches "Second A" and "B 3" matches "B3". A label equal to another
    // level's code, or a code equal to another level's label, does not count. A level that differs
    // only by accents does not count either.
    void duplicateLevels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("label by case and spaces") << "NEW" << "premiera" << true;
        QTest::newRow("label with inner space") << "NEW" << "SECOND  A" << true;
        QTest::newRow("code by case") << "a1" << "Nouveau" << true;
        QTest::newRow("code with a space") << "B 3" << "Nouveau" << true;
        QTest::newRow("label equal to another level's code") << "NEW" << "A1" << false;
        QTest::newRow("code equal to another level's label") << "SecondB" << "Nouveau" << false;
        // Not a duplicate by the rule (the schema's accent-blind unique key still refuses it).
        QTest::newRow("accent differs") << "NEW" << "Troisieme B" << false;
        QTest::newRow("fresh") << "C1" << "Cours un" << false;
    }
    // For non-duplicate rows Creer may still fail for another reason, as the accent row does, so
    // the test only asserts that the duplicate message appears exactly when ExisteDoublon says so.
    void duplicateLevels()
    {
        QFETCH(QString, code);
        QFETCH(QString, nom);
        QFETCH(bool, duplicate);
        QCOMPARE(niveauops::ExisteDoublon(code, nom), duplicate);
        QCOMPARE(refusal([&] { niveauops::Creer(code, nom, secA); }) ==
                     QLatin1String("Il existe un niveau portant ce Nom ou ce Code."),
                 duplicate);
    }

    // For a section with no level, PrecedentPourCreation gives "Aucun" and rank 1, while section
    // id 0 gives rank 0. Creer returns the rank it assigned: V1 gets 1 and V2 gets 2, one past the
    // section's current top. The journal line joins code, label and rank with "--" and " Ordre :
    // ".
    void newLevelsAreAppendedToTheirSection()
    {
        QCOMPARE(niveauops::PrecedentPourCreation(vide).nom, QStringLiteral("Aucun"));
        QCOMPARE(niveauops::PrecedentPourCreation(vide).ordre, 1);
        QCOMPARE(niveauops::PrecedentPourCreation(0).ordre, 0);
        QCOMPARE(niveauops::Creer(QStringLiteral("V1"), QStringLiteral("Vide un"), vide), 1);
        QCOMPARE(niveauops::Creer(QStringLiteral("V2"), QStringLiteral("Vide deux"), vide), 2);
        // Section A's ranks are its own, not the school's highest.
        QCOMPARE(niveauops::Creer(QStringLiteral("A3"), QStringLiteral("Troisième A"), secA), 3);
        QCOMPARE(journalCount(QStringLiteral("Ajout du niveau d'étude: V2--Vide deux-- Ordre : 2")), 1);
    }

    // A cluster refusing the new level at commit (another desk took the same
    // rank on another node): run again from the start, written once.
    void conflictAtCommitRunsAgain()
    {
        // @essais counts trigger firings; the trigger raises deadlock error 1213 (SQLSTATE 40001)
        // on the first insert only. The first attempt fails, the second succeeds, and @essais ends
        // at 2.
        db->exec(QStringLiteral("SET @essais = 0"));
        db->exec(QStringLiteral("CREATE TRIGGER conflit AFTER INSERT ON niveau FOR EACH ROW BEGIN "
                                "SET @essais = @essais + 1; "
                                "IF @essais = 1 THEN "
                                "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'; "
                                "END IF; END"));
        // Counts taken before the call: exactly one more level and one more journal row afterwards
        // shows the failed attempt left nothing behind.
        const int niveaux = db->count(QStringLiteral("niveau"));
        const int journal = db->count(QStringLiteral("journal"));
        int rang = 0;
        // The retry is invisible to the caller: no exception escapes, and the rank is still 3
        // because the rolled-back first insert did not take one.
        QVERIFY_THROWS_NO_EXCEPTION(rang = niveauops::Creer(QStringLiteral("A3"), QStringLiteral("Troisième A"), secA));
        QCOMPARE(rang, 3);
        QCOMPARE(db->scalar(QStringLiteral("SELECT @essais")).toInt(), 2);
        QCOMPARE(db->count(QStringLiteral("niveau")), niveaux + 1);
        QCOMPARE(db->count(QStringLiteral("journal")), journal + 1);
    }

    // Each row leaves exactly one field missing. The code " " is refused like an empty one, so
    // blanks are not accepted as a code.
    void inputRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << " " << "X" << 1 << "Veuillez saisir le code du niveau";
        QTest::newRow("no label") << "X" << "" << 1 << "Veuillez saisir le libellé du niveau";
        QTest::newRow("no section") << "X" << "Y" << 0 << "Veuillez sélectionner une section";
    }
    void inputRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, nom);
        QFETCH(int, section);
        QFETCH(QString, message);
        const int before = db->count(QStringLiteral("niveau"));
        // The section column is a flag: a non-zero value sends secA, zero sends the id 0 that
        // Creer treats as no section. The level count must not move on any refusal.
        QCOMPARE(refusal([&] { niveauops::Creer(code, nom, section ? secA : 0); }), message);
        QCOMPARE(db->count(QStringLiteral("niveau")), before);
    }

    // Saving A2 with its own label is accepted, so the name check leaves out the level being
    // edited. "PREMIER A" collides with A1 regardless of case. This message names only the label,
    // since Modifier keys the level by its code.
    void renaming()
    {
        niveauops::Modifier(QStringLiteral("A2"), QStringLiteral("Second A"), secA); // unchanged: accepted
        QCOMPARE(refusal([&] { niveauops::Modifier(QStringLiteral("A2"), QStringLiteral("PREMIER A"), secA); }),
                 QStringLiteral("Il existe un niveau portant ce nom."));
        niveauops::Modifier(QStringLiteral("A2"), QStringLiteral("Deuxième A"), secA);
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom FROM niveau WHERE code = 'A2'")).toString(), QStringLiteral("Deuxième A"));
        QCOMPARE(fixture::ordreDe(*db, QStringLiteral("A2")), 2);
        QCOMPARE(journalCount(QStringLiteral("Modification du niveau d'étude: A2--Deuxième A")), 1);
    }

    // B2 is refused because B3 sits above it. Once B3 moves to A it takes rank 3, one past A2. B2
    // is then B's top and may move to the empty section, where it gets rank 1. A2's next level up
    // is now B3. The previous-level query for B1, with sections B then A, answers with A's new top
    // label.
    void changingSectionKeepsRanksInOrder()
    {
        // Not the top of its section: moving it would leave a gap.
        QCOMPARE(refusal([&] { niveauops::Modifier(QStringLiteral("B2"), QStringLiteral("Second B"), secA); }),
                 QStringLiteral("Impossible de changer la section de ce niveau.\r\nVous devez d'abord supprimer les niveaux supérieurs."));
        QCOMPARE(fixture::ordreDe(*db, QStringLiteral("B2")), 2);
        // The top level moves and becomes the top of the new section.
        niveauops::Modifier(QStringLiteral("B3"), QStringLiteral("Troisième B"), secA);
        QCOMPARE(fixture::ordreDe(*db, QStringLiteral("B3")), 3);
        QCOMPARE(db->scalar(QStringLiteral("SELECT id_section FROM niveau WHERE code = 'B3'")).toInt(), secA);
        niveauops::Modifier(QStringLiteral("B2"), QStringLiteral("Second B"), vide);
        QCOMPARE(fixture::ordreDe(*db, QStringLiteral("B2")), 1);
        auto a2 = TCNiveau::FindByCode(QStringLiteral("A2"), db->yearCode());
        QCOMPARE(TCNiveau::FindNiveauSuperieur(a2.get(), db->yearCode())->GetCode(), QStringLiteral("B3"));
        QCOMPARE(niveauops::PrecedentPourModification(QStringLiteral("B1"), 1, secB, secA), QStringLiteral("Troisième B"));
    }

    void deletionGuards()
    {
        // The class refers to A2 by code through niv. B1 is refused because B2 and B3 are above
        // it; A2 is A's top but is refused because the class uses it. Deleting B3 and then B2, top
        // down, leaves only B1 in section B.
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv) VALUES ('A2-1', 'Second A 1', 'A2')"));
        QCOMPARE(refusal([&] { niveauops::Supprimer(QStringLiteral("B1")); }),
                 QStringLiteral("Impossible de supprimer ce niveau.\r\nVous devez d'abord supprimer les niveaux supérieurs."));
        QCOMPARE(refusal([&] { niveauops::Supprimer(QStringLiteral("A2")); }),
                 QStringLiteral("Impossible d'effectuer cette opération\r\nIl y a des classes appartenant à ce niveau d'étude."));
        niveauops::Supprimer(QStringLiteral("B3"));
        niveauops::Supprimer(QStringLiteral("B2"));
        QCOMPARE(db->count(QStringLiteral("niveau"), QStringLiteral("id_section = :s"), {{QStringLiteral("s"), secB}}), 1);
        QCOMPARE(journalCount(QStringLiteral("Suppression du niveau d'étude: B3")), 1);
    }

    // ---- the management screen as a user drives it

    void screenCreatesTwoLevelsInARow()
    {
        // The grid first lists all five levels. Nouveau opens the edit panel and disables the grid
        // until the panel closes. After a successful Valider no prompt is shown and the panel
        // stays open. The code field is cleared and the previous-level field and ordreCourant move
        // on to the level just made, so V2 can be typed straight after V1. Each save plays one
        // success sound. Closing the panel refreshes the grid to 7 rows.
        TFormManageNiveau f;
        f.applySessionPresets();
        f.show();
        QVERIFY(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau"))->isEnabled());
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridNiveau"))->rowCount(), 5);
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau")), Qt::LeftButton);
        QVERIFY(child<QGroupBox>(&f, QStringLiteral("PanelEdition"))->isVisible());
        QVERIFY(!child<QTableWidget>(&f, QStringLiteral("DBGridNiveau"))->isEnabled());
        chooseSection(child<QComboBox>(&f, QStringLiteral("ComboBoxSection")), vide);
        QCOMPARE(child<QLineEdit>(&f, QStringLiteral("EditNiveauPrecedent"))->text(), QStringLiteral("Aucun"));
        QCOMPARE(f.ordreCourant, 1);
        QTest::keyClicks(child<QLineEdit>(&f, QStringLiteral("EditCode")), QStringLiteral("V1"));
        QTest::keyClicks(child<QLineEdit>(&f, QStringLiteral("EditLibelle")), QStringLiteral("Vide un"));
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QCOMPARE(services.prompts.shown.size(), 0);
        QCOMPARE(child<QLineEdit>(&f, QStringLiteral("EditNiveauPrecedent"))->text(), QStringLiteral("Vide un"));
        QCOMPARE(f.ordreCourant, 2);
        QVERIFY(child<QLineEdit>(&f, QStringLiteral("EditCode"))->text().isEmpty());
        QVERIFY(child<QGroupBox>(&f, QStringLiteral("PanelEdition"))->isVisible());
        QTest::keyClicks(child<QLineEdit>(&f, QStringLiteral("EditCode")), QStringLiteral("V2"));
        QTest::keyClicks(child<QLineEdit>(&f, QStringLiteral("EditLibelle")), QStringLiteral("Vide deux"));
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QCOMPARE(fixture::ordreDe(*db, QStringLiteral("V1")), 1);
        QCOMPARE(fixture::ordreDe(*db, QStringLiteral("V2")), 2);
        QCOMPARE(services.sounds.played, (QList<TSound>{TSound::Succes, TSound::Succes}));
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnFermerPanel")), Qt::LeftButton);
        QVERIFY(!child<QGroupBox>(&f, QStringLiteral("PanelEdition"))->isVisible());
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridNiveau"))->rowCount(), 7);
    }

    // The text is set directly rather than typed. A refused save shows the rule's message, plays
    // one failure sound, keeps what was entered so the user can correct it, and writes nothing:
    // the count stays at 5.
    void screenRefusesADuplicateAndKeepsTheFields()
    {
        TFormManageNiveau f;
        f.applySessionPresets();
        f.show();
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau")), Qt::LeftButton);
        chooseSection(child<QComboBox>(&f, QStringLiteral("ComboBoxSection")), secA);
        child<QLineEdit>(&f, QStringLiteral("EditCode"))->setText(QStringLiteral("NEW"));
        child<QLineEdit>(&f, QStringLiteral("EditLibelle"))->setText(QStringLiteral("premier a"));
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Il existe un niveau portant ce Nom ou ce Code."));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QCOMPARE(child<QLineEdit>(&f, QStringLiteral("EditLibelle"))->text(), QStringLiteral("premier a"));
        QCOMPARE(db->count(QStringLiteral("niveau")), 5);
    }

    // Deleting B2 is refused before any confirmation is asked, and services.reset clears that
    // prompt. Each queued answer feeds the next confirmation: false keeps all 5 levels, then true
    // deletes B3 and the grid no longer lists it.
    void screenDeletesOnlyTheTopLevel()
    {
        TFormManageNiveau f;
        f.applySessionPresets();
        f.show();
        child<QTableWidget>(&f, QStringLiteral("DBGridNiveau"))->setCurrentCell(rowOf(child<QTableWidget>(&f, QStringLiteral("DBGridNiveau")), QStringLiteral("B2")), 0);
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Impossible de supprimer ce niveau.\r\nVous devez d'abord supprimer les niveaux supérieurs."));
        services.reset();
        child<QTableWidget>(&f, QStringLiteral("DBGridNiveau"))->setCurrentCell(rowOf(child<QTableWidget>(&f, QStringLiteral("DBGridNiveau")), QStringLiteral("B3")), 0);
        services.prompts.answers << false;
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Confirmez-vous cette suppression?"));
        QCOMPARE(db->count(QStringLiteral("niveau")), 5);
        services.prompts.answers << true;
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(db->count(QStringLiteral("niveau")), 4);
        QCOMPARE(rowOf(child<QTableWidget>(&f, QStringLiteral("DBGridNiveau")), QStringLiteral("B3")), -1);
    }

    // The code is read-only while modifying, because the level is found by its code. The
    // previous-level field shows A1's label, the level just below A2. Annuler restores the stored
    // label but leaves the fields editable, so Valider then saves the new label and closes the
    // panel.
    void screenModifiesAndSearches()
    {
        TFormManageNiveau f;
        f.applySessionPresets();
        f.show();
        child<QTableWidget>(&f, QStringLiteral("DBGridNiveau"))->setCurrentCell(rowOf(child<QTableWidget>(&f, QStringLiteral("DBGridNiveau")), QStringLiteral("A2")), 0);
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnModifier")), Qt::LeftButton);
        QVERIFY(child<QLineEdit>(&f, QStringLiteral("EditCode"))->isReadOnly());
        QCOMPARE(child<QLineEdit>(&f, QStringLiteral("EditNiveauPrecedent"))->text(), QStringLiteral("Premier A"));
        child<QLineEdit>(&f, QStringLiteral("EditLibelle"))->setText(QStringLiteral("Autre"));
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnAnnuler")), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(&f, QStringLiteral("EditLibelle"))->text(), QStringLiteral("Second A"));
        child<QLineEdit>(&f, QStringLiteral("EditLibelle"))->setText(QStringLiteral("Deuxième A"));
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QVERIFY(!child<QGroupBox>(&f, QStringLiteral("PanelEdition"))->isVisible());
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom FROM niveau WHERE code = 'A2'")).toString(), QStringLiteral("Deuxième A"));

        // Search by code prefix; "_" is no wildcard.
        QTest::keyClicks(child<QLineEdit>(&f, QStringLiteral("EditRechercheCode")), QStringLiteral("B"));
        // Typing "B" keeps B1, B2 and B3. The literal "_" matches no code. After clearing the code
        // filter, "prem" matches "Premier A" and "Premier B" without regard to case, so 2 rows
        // remain.
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridNiveau"))->rowCount(), 3);
        child<QLineEdit>(&f, QStringLiteral("EditRechercheCode"))->setText(QStringLiteral("_"));
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridNiveau"))->rowCount(), 0);
        child<QLineEdit>(&f, QStringLiteral("EditRechercheCode"))->clear();
        QTest::keyClicks(child<QLineEdit>(&f, QStringLiteral("EditRechercheLibelle")), QStringLiteral("prem"));
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridNiveau"))->rowCount(), 2);
    }

    // The three edit buttons are enabled only when both the archive-edit flag and the
    // GESTION_NIVEAUX right hold; losing either disables them.
    void screenRights_data()
    {
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << true << true << true;
        QTest::newRow("archived year") << false << true << false;
        QTest::newRow("no right") << true << false << false;
    }
    void screenRights()
    {
        QFETCH(bool, canEdit);
        QFETCH(bool, right);
        QFETCH(bool, enabled);
        // Set before the form is built and applySessionPresets runs, since the buttons are checked
        // without showing the form. Fermer stays enabled in every row.
        session().CanEditArchive = canEdit;
        session().Droits = right ? QStringList{QStringLiteral("GESTION_NIVEAUX")} : QStringList{};
        TFormManageNiveau f;
        f.applySessionPresets();
        QCOMPARE(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau"))->isEnabled(), enabled);
        QCOMPARE(child<QPushButton>(&f, QStringLiteral("BitBtnModifier"))->isEnabled(), enabled);
        QCOMPARE(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer"))->isEnabled(), enabled);
        QVERIFY(child<QPushButton>(&f, QStringLiteral("BitBtnFermer"))->isEnabled());
        QCOMPARE(f.windowTitle(), applicationTitle() + QStringLiteral(" - Gestion des niveaux"));
    }

    // ---- quick dialog of the class screen

    void quickDialogUsesTheChosenSection()
    {
        // The ModalCatcher captures the dialog that open shows, so the test can drive it, and the
        // callback records each level the dialog hands back. The dialog opens with no section
        // chosen and "Aucun" as previous level. Choosing A shows A2's label and rank 3. Valider
        // writes A3 with a journal line and passes it to the callback once with rank 3 in section
        // A. QTRY_VERIFY waits for the dialog to be hidden or destroyed, since closing may happen
        // after the click returns.
        QList<TCNiveau> created;
        fixture::ModalCatcher modals;
        TFormCreateNewNiveau::open(nullptr, [&](const TCNiveau &n) { created.append(n); });
        auto *d = modals.last<TFormCreateNewNiveau>();
        QVERIFY(d);
        QCOMPARE(child<QComboBox>(d, QStringLiteral("ComboBoxSection"))->currentIndex(), -1);
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("EditNiveauPrecedent"))->text(), QStringLiteral("Aucun"));
        chooseSection(child<QComboBox>(d, QStringLiteral("ComboBoxSection")), secA);
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("EditNiveauPrecedent"))->text(), QStringLiteral("Second A"));
        QCOMPARE(d->OrdreCourant, 3);
        child<QLineEdit>(d, QStringLiteral("EditCode"))->setText(QStringLiteral("A3"));
        child<QLineEdit>(d, QStringLiteral("EditLibelle"))->setText(QStringLiteral("Troisième A"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().GetOrdre(), 3);
        QCOMPARE(created.first().GetSection()->GetId(), secA);
        QCOMPARE(fixture::ordreDe(*db, QStringLiteral("A3")), 3);
        QCOMPARE(journalCount(QStringLiteral("Ajout du niveau d'étude: A3%")), 1);
        QTRY_VERIFY(modals.opened.first().isNull() || !modals.opened.first()->isVisible());
    }

    void quickDialogRefusesWithoutSection()
    {
        // Without a section, Valider shows the section prompt, never calls the callback and leaves
        // the dialog open, so the user can pick a section and try again.
        fixture::ModalCatcher modals;
        bool called = false;
        TFormCreateNewNiveau::open(nullptr, [&](const TCNiveau &) { called = true; });
        auto *d = modals.last<TFormCreateNewNiveau>();
        child<QLineEdit>(d, QStringLiteral("EditCode"))->setText(QStringLiteral("Z1"));
        child<QLineEdit>(d, QStringLiteral("EditLibelle"))->setText(QStringLiteral("Zed"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Veuillez sélectionner une section"));
        QVERIFY(!called);
        QVERIFY(d->isVisible());
    }
};

TUITIONIX_TEST_MAIN(TestNiveau)
} // namespace tst_niveau

#include "tst_niveau.moc"
