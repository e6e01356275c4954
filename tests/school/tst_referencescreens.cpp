/*
 * Tests the save and delete rules of languages, sections, rooms, series and exams, and drives
 * their screens with simulated clicks. Each test starts on a new database with admin as the
 * session login, and services are reset; services record prompt texts, queued answers to
 * confirmations and played sounds. Rule tests call the ops functions through refusal and compare
 * the refusal text, with <accepted> in rows where saving must succeed. Screen tests open forms,
 * find widgets by object name with child, and catch dialogs the forms open through ModalCatcher.
 */
#include "SchoolFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "core/ReferenceRules.h"
#include "school/SchoolOps.h"
#include "school/UnitExamen.h"
#include "school/UnitLangue.h"
#include "school/UnitSalle.h"
#include "school/UnitSection.h"
#include "school/UnitSerie.h"
#include "school/UniteCLangue.h"
#include "ui/ComboLoader.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "TestMain.h"

namespace tst_referencescreens {

using testsupport::child;
using testsupport::refusal;
using testsupport::rowWith;

// Languages, sections, rooms, series and exams: rules and screens.
class TestReferenceScreens : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and reset in cleanup, so rows from one test never reach another.
    std::unique_ptr<TestDatabase> db;


private slots:
    void init()
    {
        // A new database, the admin login and cleared prompts and sounds, so each check sees only
        // what its own test produced.
        db = std::make_unique<TestDatabase>();
        session().Login = QStringLiteral("admin");
        services.reset();
    }
    void cleanup() { db.reset(); }

    // ---- languages

    void langueRules_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("message");
        // Codes are trimmed and compared without case. For labels, FRAN ÇAIS is accepted, so inner
        // spaces count, while français is refused for matching Français by case. In edit mode the
        // code must exist, and the label may be the row's own but not another language's.
        QTest::newRow("empty code") << false << " " << "Allemand" << "Vous devez indiquer le code de la langue.";
        QTest::newRow("empty label") << false << "DE" << "  " << "Vous devez indiquer le libellé de la langue.";
        QTest::newRow("same code") << false << "fr" << "Autre" << "Il existe une langue avec ce code.";
        QTest::newRow("same label") << false << "XX" << "FRAN ÇAIS" << "<accepted>";
        QTest::newRow("same label by case") << false << "XX" << "français" << "Il existe une langue avec ce libellé.";
        QTest::newRow("unknown code") << true << "DE" << "Allemand" << "Il n'existe aucune langue avec pour code DE";
        QTest::newRow("other's label") << true << "FR" << "anglais" << "Il existe une autre langue avec ce libellé.";
        QTest::newRow("own label") << true << "FR" << "Français" << "<accepted>";
        QTest::newRow("new") << false << "DE" << "Allemand" << "<accepted>";
    }
    void langueRules()
    {
        QFETCH(bool, edit);
        QFETCH(QString, code);
        QFETCH(QString, libelle);
        QFETCH(QString, message);
        fixture::langue(*db, QStringLiteral("FR"), QStringLiteral("Français"));
        fixture::langue(*db, QStringLiteral("EN"), QStringLiteral("Anglais"));
        // FR and EN exist in every row; edit switches from the create rules to the update rules.
        QCOMPARE(refusal([&] { langueops::Enregistrer(edit, code, libelle); }), message);
    }

    // FR is used by a section and EN by a class, so both deletions are refused with the same
    // message. DE is unused and is deleted, which leaves 2 rows.
    void langueUsedBySectionOrClassIsKept()
    {
        const int fr = fixture::langue(*db, QStringLiteral("FR"), QStringLiteral("Français"));
        const int en = fixture::langue(*db, QStringLiteral("EN"), QStringLiteral("Anglais"));
        const int de = fixture::langue(*db, QStringLiteral("DE"), QStringLiteral("Allemand"));
        fixture::section(*db, QStringLiteral("FRA"), QStringLiteral("Francophone"), fr);
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('C1', 'C1', 'X', :l)"),
                 {{QStringLiteral("l"), en}});
        const QString msg = QStringLiteral("Impossible de supprimer cette langue.\r\nIl existe des sections ou des classes liées à cette langue.");
        QCOMPARE(refusal([&] { langueops::Supprimer(fr); }), msg);
        QCOMPARE(refusal([&] { langueops::Supprimer(en); }), msg);
        langueops::Supprimer(de);
        QCOMPARE(db->count(QStringLiteral("langue")), 2);
    }

    void langueScreenFlow()
    {
        // Records the dialogs the form opens, read back with last<T>.
        fixture::ModalCatcher modals;
        TFormLangue f;
        f.applySessionPresets();
        f.show();
        auto *grid = child<QTableWidget>(&f, QStringLiteral("DBGridLangue"));
        auto *modifier = child<QPushButton>(&f, QStringLiteral("BitBtnModifier"));
        QCOMPARE(f.windowTitle(), applicationTitle() + QStringLiteral(" - Gestion des Langues"));
        // Modifier with no selected row only shows a prompt.
        QTest::mouseClick(modifier, Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucune ligne sélectionnée."));

        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau")), Qt::LeftButton);
        auto *d = modals.last<TFrmDlgLangue>();
        QVERIFY(d && !d->Edit());
        auto *code = child<QLineEdit>(d, QStringLiteral("EditCode"));
        auto *libelle = child<QLineEdit>(d, QStringLiteral("EditLibelle"));
        auto *enregistrer = child<QPushButton>(d, QStringLiteral("BitBtnEnregistrer"));
        // The typed code is shown in upper case.
        QTest::keyClicks(code, QStringLiteral("fr"));
        QCOMPARE(code->text(), QStringLiteral("FR"));
        libelle->setText(QStringLiteral("Français"));
        // Creation keeps the dialog visible, clears it, and the grid already shows the new row.
        QTest::mouseClick(enregistrer, Qt::LeftButton);
        // Creation keeps the dialog open and empty for the next language.
        QVERIFY(d->isVisible());
        QVERIFY(code->text().isEmpty());
        QCOMPARE(grid->rowCount(), 1);
        code->setText(QStringLiteral("EN"));
        libelle->setText(QStringLiteral("Anglais"));
        QTest::mouseClick(enregistrer, Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 2);
        d->close();

        // Selects EN by the text in column 1, so grid order does not matter.
        grid->setCurrentCell(rowWith(grid, 1, QStringLiteral("EN")), 0);
        QTest::mouseClick(modifier, Qt::LeftButton);
        // QPointer because the dialog may be deleted when it closes after an edit save. The QTRY
        // below accepts either deletion or hiding.
        QPointer<TFrmDlgLangue> dm = modals.last<TFrmDlgLangue>();
        QVERIFY(dm->Edit());
        // In edit mode the code cannot be changed.
        QVERIFY(!child<QLineEdit>(dm, QStringLiteral("EditCode"))->isEnabled());
        child<QLineEdit>(dm, QStringLiteral("EditLibelle"))->setText(QStringLiteral("English"));
        QTest::mouseClick(child<QPushButton>(dm, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QTRY_VERIFY(!dm || !dm->isVisible());
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM langue WHERE code = 'EN'")).toString(), QStringLiteral("English"));

        // Clears the prompts so the delete confirmation is the first recorded text; the queued
        // true answers it.
        services.reset();
        grid->setCurrentCell(rowWith(grid, 1, QStringLiteral("EN")), 0);
        services.prompts.answers << true;
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        // The confirmation names the language by its edited label, English.
        QCOMPARE(services.prompts.texts().first(), QStringLiteral("Êtes-vous sûr de vouloir supprimer la langue \"English\" ?"));
        QCOMPARE(db->count(QStringLiteral("langue")), 1);
        QCOMPARE(grid->rowCount(), 1);
    }

    // With no active school year, applySessionPresets disables both creation and deletion.
    void languageButtonsFollowTheActiveYear()
    {
        session().AnneeActive = false;
        TFormLangue f;
        f.applySessionPresets();
        QVERIFY(!child<QPushButton>(&f, QStringLiteral("BitBtnNouveau"))->isEnabled());
        QVERIFY(!child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer"))->isEnabled());
    }

    // ---- sections

    void sectionScreenFlow()
    {
        // Only the language ids are needed; EN is checked against the saved row.
        fixture::langue(*db, QStringLiteral("FR"), QStringLiteral("Français"));
        const int en = fixture::langue(*db, QStringLiteral("EN"), QStringLiteral("Anglais"));
        fixture::ModalCatcher modals;
        TFormSection f;
        f.applySessionPresets();
        f.show();
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau")), Qt::LeftButton);
        auto *d = modals.last<TFrmDlgSection>();
        // The new-section dialog lists both languages with none selected.
        QCOMPARE(child<QComboBox>(d, QStringLiteral("ComboBoxLangue"))->count(), 2);
        QCOMPARE(child<QComboBox>(d, QStringLiteral("ComboBoxLangue"))->currentIndex(), -1);
        child<QLineEdit>(d, QStringLiteral("EditCode"))->setText(QStringLiteral("ANG"));
        child<QLineEdit>(d, QStringLiteral("EditLibelle"))->setText(QStringLiteral("Anglophone"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        // Saving without a language shows the prompt and plays only the failure sound.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Vous devez choisir la langue de la section."));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        child<QComboBox>(d, QStringLiteral("ComboBoxLangue"))->setCurrentIndex(0); // Anglais (sorted by label)
        // After a successful save, the section is stored with EN's id and the language choice is
        // cleared for the next entry.
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(db->scalar(QStringLiteral("SELECT id_langue FROM section WHERE code = 'ANG'")).toInt(), en);
        QCOMPARE(child<QComboBox>(d, QStringLiteral("ComboBoxLangue"))->currentIndex(), -1);
        d->close();

        // Modification shows the row's language.
        child<QTableWidget>(&f, QStringLiteral("DBGridSection"))->setCurrentCell(0, 1);
        // The edit dialog selects the row's language, Anglais.
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnModifier")), Qt::LeftButton);
        d = modals.last<TFrmDlgSection>();
        QCOMPARE(child<QComboBox>(d, QStringLiteral("ComboBoxLangue"))->currentText(), QStringLiteral("Anglais"));
        d->close();

        // A section with a level cannot be deleted.
        const int id = db->scalar(QStringLiteral("SELECT id FROM section WHERE code = 'ANG'")).toInt();
        // Adding a level to ANG makes the deletion refused even though the confirmation is
        // answered yes, so the section stays.
        fixture::niveau(*db, QStringLiteral("F1"), QStringLiteral("Form one"), 1, id);
        services.reset();
        services.prompts.answers << true;
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Impossible de supprimer cette section.\r\nIl existe des niveaux liés à cette section"));
        QCOMPARE(db->count(QStringLiteral("section")), 1);
    }

    void sectionRules_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("message");
        // Section duplicates ignore spaces and case: f ra matches FRA and Anglo phone matches
        // ANG's label, unlike language labels, where inner spaces count. An unknown code in edit
        // mode is quoted in the message.
        QTest::newRow("empty code") << false << "" << "X" << "Vous devez indiquer le code de la section.";
        QTest::newRow("empty label") << false << "X" << "" << "Vous devez indiquer le libellé de la section.";
        QTest::newRow("same code") << false << "f ra" << "X" << "Il existe une section avec ce code.";
        QTest::newRow("same label") << false << "X" << "FRANCOPHONE" << "Il existe une section avec ce libellé.";
        QTest::newRow("unknown code") << true << "ZZ" << "X" << "Il n'existe aucune section avec pour code \"ZZ\"";
        QTest::newRow("other's label") << true << "FRA" << "Anglo phone" << "Il existe une autre section avec ce libellé.";
    }
    void sectionRules()
    {
        QFETCH(bool, edit);
        QFETCH(QString, code);
        QFETCH(QString, libelle);
        QFETCH(QString, message);
        const int fr = fixture::langue(*db, QStringLiteral("FR"), QStringLiteral("Français"));
        fixture::section(*db, QStringLiteral("FRA"), QStringLiteral("Francophone"), fr);
        fixture::section(*db, QStringLiteral("ANG"), QStringLiteral("Anglophone"), fr);
        // Both sections use fr, so the language plays no part in these refusals.
        QCOMPARE(refusal([&] { sectionops::Enregistrer(edit, code, libelle, fr); }), message);
    }

    // ---- rooms

    void roomRules_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("capacite");
        QTest::addColumn<QString>("message");
        // 4x and -3 are both refused. Names are compared without spaces or case, so salle  a 1
        // matches SALLE A1.
        QTest::newRow("empty name") << "  " << "45" << "Veuillez saisir le nom de la salle.";
        QTest::newRow("bad capacity") << "S2" << "4x" << "Veuillez saisir une capcité de la classe correcte.";
        QTest::newRow("negative capacity") << "S2" << "-3" << "Veuillez saisir une capcité de la classe correcte.";
        QTest::newRow("same name by spaces and case") << "salle  a 1" << "30" << "Il existe une salle portant ce nom.";
        QTest::newRow("new") << "SALLE B1" << "30" << "<accepted>";
    }
    void roomRules()
    {
        QFETCH(QString, nom);
        QFETCH(QString, capacite);
        QFETCH(QString, message);
        db->exec(QStringLiteral("INSERT INTO salle (nom, capacite) VALUES ('SALLE A1', 40)"));
        // Id 0 is passed in every row, and the only existing room is SALLE A1.
        QCOMPARE(refusal([&] { salleops::Enregistrer(0, nom, capacite); }), message);
    }

    void roomScreenFlow()
    {
        // Room 1 hosts a class and room 2 a lesson, so each deletion is refused with its own
        // message; room 3 is free.
        db->exec(QStringLiteral("INSERT INTO salle (id, nom, capacite) VALUES (1, 'A_1', 40), (2, 'AX1', 30), (3, 'B1', 20)"));
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_salle) VALUES ('C1', 'C1', 'X', 1)"));
        db->exec(QStringLiteral("INSERT INTO classe_lecon (code_classe, id_salle) VALUES ('C9', 2)"));
        TFormSalle f;
        f.applySessionPresets();
        f.show();
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridSalle"))->rowCount(), 3);
        // Typing _ must leave only A_1. AX1 would also match if _ were taken as a LIKE wildcard.
        QTest::keyClicks(child<QLineEdit>(&f, QStringLiteral("EditRecherche")), QStringLiteral("_"));
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridSalle"))->rowCount(), 1); // "_" matches itself only
        child<QLineEdit>(&f, QStringLiteral("EditRecherche"))->clear();

        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau")), Qt::LeftButton);
        // New presets a capacity of 45, and saving with only the name C1 stores that value.
        QCOMPARE(child<QLineEdit>(&f, QStringLiteral("EditCapacite"))->text(), QStringLiteral("45"));
        child<QLineEdit>(&f, QStringLiteral("EditNom"))->setText(QStringLiteral("C1"));
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QCOMPARE(db->scalar(QStringLiteral("SELECT capacite FROM salle WHERE nom = 'C1'")).toInt(), 45);
        // The edit panel stays open after a save until BitBtnFermerPanel is clicked.
        QVERIFY(child<QGroupBox>(&f, QStringLiteral("PanelEdition"))->isVisible());
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnFermerPanel")), Qt::LeftButton);

        const QStringList expected{
            QStringLiteral("Impossible d'effectuer cette opération.\r\nIl existe des classes logées dans cette salle."),
            QStringLiteral("Impossible d'effectuer cette opération.\r\nIl existe des Lecons prévues pour être enseignées dans cette salle.")};
        // Row 0 of expected is for A_1, row 1 for AX1; prompts are cleared each time so lastText
        // is that attempt's refusal.
        for (int i = 0; i < 2; ++i) {
            services.reset();
            child<QTableWidget>(&f, QStringLiteral("DBGridSalle"))->setCurrentCell(rowWith(child<QTableWidget>(&f, QStringLiteral("DBGridSalle")), 1, i == 0 ? QStringLiteral("A_1") : QStringLiteral("AX1")), 1);
            QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
            QCOMPARE(services.prompts.lastText(), expected.at(i));
        }
        services.reset();
        child<QTableWidget>(&f, QStringLiteral("DBGridSalle"))->setCurrentCell(rowWith(child<QTableWidget>(&f, QStringLiteral("DBGridSalle")), 1, QStringLiteral("B1")), 1);
        services.prompts.answers << true;
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        // 3 rooms plus C1 make 4, and deleting B1 leaves 3, with the success sound.
        QCOMPARE(db->count(QStringLiteral("salle")), 3);
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
    }

    // ---- series and exams

    void seriesRules()
    {
        // A blank name is refused, and names are saved in upper case: c becomes C.
        QCOMPARE(refusal([&] { serieops::Enregistrer(0, QStringLiteral("  ")); }), QStringLiteral("Veuillez saisir le nom de la série."));
        serieops::Enregistrer(0, QStringLiteral("c"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom FROM series")).toString(), QStringLiteral("C"));
        // Duplicates are found after trimming and case folding. A non-zero id updates that series,
        // which may keep its own name, D, but not take C.
        QCOMPARE(refusal([&] { serieops::Enregistrer(0, QStringLiteral(" c ")); }), QStringLiteral("Il existe une série avec ce nom."));
        const int d = fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("D"));
        QCOMPARE(refusal([&] { serieops::Enregistrer(d, QStringLiteral("C")); }), QStringLiteral("Il existe une autre série avec ce nom."));
        serieops::Enregistrer(d, QStringLiteral("D"));
    }

    void examSavesItsSeriesInOneGo()
    {
        const int a = fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("A"));
        const int c = fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("C"));
        const int d = fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("D"));
        // An empty series list and a blank name are each refused. A successful save returns the
        // exam id and writes one link per series, 3 here.
        QCOMPARE(refusal([&] { examenops::Enregistrer(0, QStringLiteral("BAC"), {}); }), QStringLiteral("Aucune série sélectionnée."));
        QCOMPARE(refusal([&] { examenops::Enregistrer(0, QStringLiteral(" "), {QStringLiteral("A")}); }),
                 QStringLiteral("Veuillez saisir le nom de l'examen."));
        const int bac = examenops::Enregistrer(0, QStringLiteral("bac"), {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")});
        QCOMPARE(db->count(QStringLiteral("examens_series"), QStringLiteral("num_examen = :e"), {{QStringLiteral("e"), bac}}), 3);
        // B A C matches the stored BAC once spaces are ignored.
        QCOMPARE(refusal([&] { examenops::Enregistrer(0, QStringLiteral("B A C"), {QStringLiteral("A")}); }),
                 QStringLiteral("Il existe un examen avec ce nom."));
        // A change replaces the previous links.
        examenops::Enregistrer(bac, QStringLiteral("BAC"), {QStringLiteral("D")});
        // The save replaces the links, so only D remains.
        QCOMPARE(examenops::SeriesDe(bac), QStringList{QStringLiteral("D")});
        // The series exist so their names resolve; their ids are not used.
        Q_UNUSED(a);
        Q_UNUSED(c);
        Q_UNUSED(d);
    }

    void examDeletionGuardsAndLinks()
    {
        fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("A"));
        const int s = db->scalar(QStringLiteral("SELECT num FROM series")).toInt();
        // BEPC is tied to a level and CAP to a candidate, while BAC is free.
        const int bac = examenops::Enregistrer(0, QStringLiteral("BAC"), {QStringLiteral("A")});
        const int bepc = examenops::Enregistrer(0, QStringLiteral("BEPC"), {QStringLiteral("A")});
        const int cap = examenops::Enregistrer(0, QStringLiteral("CAP"), {QStringLiteral("A")});
        db->exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section, examen) VALUES ('3E', '3e', 1, 1, :e)"),
                 {{QStringLiteral("e"), bepc}});
        db->exec(QStringLiteral("INSERT INTO eleve_examen (mat_eleve, num_examen, num_serie) VALUES ('M1', :e, :s)"),
                 {{QStringLiteral("e"), cap}, {QStringLiteral("s"), s}});
        // The messages here are split by a lone \r.
        QCOMPARE(refusal([&] { examenops::Supprimer(bepc); }),
                 QStringLiteral("Impossible de supprimer cet examen.\rIl existe des niveaux liés à cet examen"));
        QCOMPARE(refusal([&] { examenops::Supprimer(cap); }),
                 QStringLiteral("Impossible de supprimer cet examen.\rIl existe des candidats inscrits à cet examen"));
        // Deleting BAC also deletes its links.
        examenops::Supprimer(bac);
        QCOMPARE(db->count(QStringLiteral("examens_series"), QStringLiteral("num_examen = :e"), {{QStringLiteral("e"), bac}}), 0);
        // The series is still used by BEPC and CAP.
        QCOMPARE(refusal([&] { serieops::Supprimer(s); }),
                 QStringLiteral("Impossible de supprimer cette série.\rIl existe des examens liés à cette série"));
        // Removing every exam link leaves only the candidate row, which still blocks deletion with
        // a different message.
        db->exec(QStringLiteral("DELETE FROM examens_series"));
        // ... and by a candidacy.
        QCOMPARE(refusal([&] { serieops::Supprimer(s); }),
                 QStringLiteral("Impossible de supprimer cette série.\rIl existe des classes ou des candidats liés à cette série"));
    }

    void examScreenPicksSeries()
    {
        fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("A"));
        fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("C"));
        fixture::ModalCatcher modals;
        TFormExamen f;
        f.applySessionPresets();
        f.show();
        // Saving with no series picked is refused with a prompt.
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnCreer")), Qt::LeftButton);
        auto *d = modals.last<TFormEditExamen>();
        QVERIFY(d);
        QTest::keyClicks(child<QLineEdit>(d, QStringLiteral("EditNom")), QStringLiteral("bac"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucune série sélectionnée."));
        // Each pick opens TFormSerie with Inserer and double-clicks a row, which closes the
        // picker.
        for (int pick = 0; pick < 3; ++pick) {
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnInserer")), Qt::LeftButton);
            QPointer<TFormSerie> s = modals.last<TFormSerie>();
            QVERIFY(s && s->isVisible());
            // Rows 0, 1, 0 pick A, C and A again.
            const int row = pick == 1 ? 1 : 0; // A, C, then A again
            child<QTableWidget>(s, QStringLiteral("DBGridSerie"))->setCurrentCell(row, 1);
            s->DBGridSerieDblClick(row);
            QTRY_VERIFY(!s || !s->isVisible());
        }
        QCOMPARE(child<QListWidget>(d, QStringLiteral("ListBoxSeries"))->count(), 2); // picking A twice adds it once
        // Saving writes the exam with 2 links and clears the list for the next exam.
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(db->count(QStringLiteral("examens")), 1);
        QCOMPARE(db->count(QStringLiteral("examens_series")), 2);
        QCOMPARE(child<QListWidget>(d, QStringLiteral("ListBoxSeries"))->count(), 0);
        d->close();
        // Waits until the grid shows the new exam after the dialog closes.
        QTRY_COMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridExamen"))->rowCount(), 1);

        // Modify: the exam's series are listed; remove one and save.
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnModifier")), Qt::LeftButton);
        // In edit mode the name reads BAC in upper case, and both series are listed.
        d = modals.last<TFormEditExamen>();
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("EditNom"))->text(), QStringLiteral("BAC"));
        QCOMPARE(child<QListWidget>(d, QStringLiteral("ListBoxSeries"))->count(), 2);
        child<QListWidget>(d, QStringLiteral("ListBoxSeries"))->setCurrentRow(0);
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnRetirer")), Qt::LeftButton);
        // Removing one series and saving leaves 1 link.
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(db->count(QStringLiteral("examens_series")), 1);

        // Delete: links go with the exam, so the series can then be deleted.
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        // The exam and its links are both gone after the delete.
        QCOMPARE(db->count(QStringLiteral("examens")), 0);
        QCOMPARE(db->count(QStringLiteral("examens_series")), 0);
        // Passes when no sound was played or when the success sound is absent.
        QVERIFY(services.sounds.played.isEmpty() || !services.sounds.played.contains(TSound::Succes));
    }

    void seriesScreenFlow()
    {
        fixture::ModalCatcher modals;
        TFormSerie f;
        f.applySessionPresets();
        f.show();
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnCreer")), Qt::LeftButton);
        auto *d = modals.last<TEditSerieEditSerie>();
        // Saving clears the name for the next entry, and the row shows A in upper case.
        child<QLineEdit>(d, QStringLiteral("EditNom"))->setText(QStringLiteral("a"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QVERIFY(child<QLineEdit>(d, QStringLiteral("EditNom"))->text().isEmpty());
        d->close();
        QTRY_COMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridSerie"))->rowCount(), 1);
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridSerie"))->item(0, 1)->text(), QStringLiteral("A"));
        // Deleting the only row removes it from the table.
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(db->count(QStringLiteral("series")), 0);
        // Without CanEditArchive, reapplying the presets disables creation.
        session().CanEditArchive = false;
        f.applySessionPresets();
        QVERIFY(!child<QPushButton>(&f, QStringLiteral("BitBtnCreer"))->isEnabled());
    }
};

TUITIONIX_TEST_MAIN(TestReferenceScreens)
} // namespace tst_referencescreens

#include "tst_referencescreens.moc"
