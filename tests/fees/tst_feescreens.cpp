/*
 * Drives the fee screens the way a user would, through keys, clicks and the dialogs they open,
 * against a fresh TestDatabase per test. The feesfixture helpers (fee, attach, give, receipt,
 * amounts) set the database up directly, and the test then checks what each screen shows and
 * writes. ModalCatcher collects the dialogs opened by a click, so a test reaches them with
 * last<T>(). services.prompts answers questions in the order planned and records every text shown;
 * services.sounds records the success and failure sounds. The report output hook captures printed
 * documents so the two fee lists can be read and saved as PDFs.
 */
#include "FeesFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "fees/FraisOps.h"
#include "fees/FraisParEleve.h"
#include "fees/FeesUi.h"
#include "fees/FraisReports.h"
#include "fees/SaisieMontant.h"
#include "fees/UnitFrais.h"
#include "fees/UnitFraisEleve.h"
#include "fees/UnitFraisNiveau.h"
#include "reports/ReportOutput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "TestMain.h"

namespace tst_feescreens {

using namespace feesfixture;
using testsupport::child;
using testsupport::ModalCatcher;
using testsupport::rowWith;

// The fee screens driven as a bursar would, and the two printed fee lists.
class TestFeeScreens : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init so every test starts from the same school.
    std::unique_ptr<TestDatabase> db;

    // Fails the test, naming the button, if it is missing or disabled. QVERIFY only returns from
    // this helper.
    static void click(QWidget *parent, const QString &button)
    {
        auto *b = child<QPushButton>(parent, button);
        QVERIFY(b);
        QVERIFY2(b->isEnabled(), qPrintable(button));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types text key by key, accented letters included.
    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Select all plus Delete empties the field through key events, so the field's handlers see
    // what a user's editing would produce.
    static void retype(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        type(e, text);
    }
    // Missing cells count as empty strings, so the list always has rowCount entries.
    static QStringList column(const QTableWidget *g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return out;
    }
    // A press first, as a real double click starts with one: the view only
    // reports a double click on the item it saw pressed.
    static void doubleClick(QTableWidget *g, const QPoint &at)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }
    // Returns the text of each item of the list, from top to bottom.
    static QStringList items(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // Clicks the centre of the item's rectangle in the viewport, which selects it as a user click
    // would.
    static void clickItem(QListWidget *l, int row)
    {
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    }
    static void clickCell(QTableWidget *g, int row, int col)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(row, col)).center());
    }
    // Each row as {order, amount, due date} in instalment order, so a whole fee compares with a
    // single QCOMPARE.
    QList<QVariantList> tranches(int idFrais)
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT ordre, montant, date_limite_payement FROM tranche "
                                              "WHERE id_frais = :f ORDER BY ordre"),
                               {{QStringLiteral("f"), idFrais}});
        QList<QVariantList> out;
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDate()});
        return out;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        session().Login = QStringLiteral("admin");
        // Grants the four fee rights the screens in these tests check.
        session().Droits = QStringList{QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES"),
                                       QStringLiteral("PARAMETRE_FRAIS_PAR_NIVEAU"),
                                       QStringLiteral("PARAMETRE_FRAIS_PAR_ELEVE"),
                                       QStringLiteral("REDUCTION_FRAIS_PAR_ELEVE")};
        session().CanEditArchive = true;
        createSchool(*db);
    }
    void cleanup()
    {
        // Clears the hook first, because printedLists' hook captures a local list that is gone
        // after the test.
        setReportOutputHook(nullptr);
        db.reset();
    }

    // A fee of two instalments typed in the fee form and its instalment
    // dialog; a removed row moves the next one up; the form is ready for the
    // next fee after saving.
    void newFeeWithInstalments()
    {
        // Created before the form so every dialog opened by a later click is recorded.
        ModalCatcher modals;
        TFormFraisScolarite f;
        // Shown so isVisible checks on child widgets can be true.
        f.show();
        auto *libelle = child<QLineEdit>(&f, QStringLiteral("EditLibelle"));
        auto *montant = child<QLineEdit>(&f, QStringLiteral("EditMontant"));
        auto *priorite = child<QLineEdit>(&f, QStringLiteral("EditPriorite"));
        auto *plusieurs = child<QCheckBox>(&f, QStringLiteral("CheckBoxPlusieursTranches"));
        auto *grille = child<QTableWidget>(&f, QStringLiteral("StringGridTranches"));
        auto *delais = child<QDateEdit>(&f, QStringLiteral("DateTimePickerDelais"));
        QVERIFY(libelle && montant && priorite && plusieurs && grille && delais);
        QCOMPARE(f.windowTitle(), applicationTitle() + QStringLiteral(" - Enregistrer de nouveaux frais"));

        // Several instalments need a valid amount first.
        plusieurs->setFocus();
        QTest::keyClick(plusieurs, Qt::Key_Space);
        // With no amount typed, checking the box is refused and it stays unchecked.
        QVERIFY(!plusieurs->isChecked());
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Montant Invalide"));

        type(libelle, QStringLiteral("Scolarité"));
        type(montant, QStringLiteral("60000"));
        type(priorite, QStringLiteral("1"));
        plusieurs->setFocus();
        QTest::keyClick(plusieurs, Qt::Key_Space);
        QVERIFY(plusieurs->isChecked());
        // The instalment grid appears, and the single due date is disabled because each instalment
        // carries its own.
        QVERIFY(grille->isVisible());
        QVERIFY(!delais->isEnabled());

        // The server's date, not the local clock, bounds the earliest due date.
        const QDate today = getServerDateTime().date();
        click(&f, QStringLiteral("BitBtnAjouter"));
        auto *t1 = modals.last<TFormInsereTranche>();
        QVERIFY(t1);
        QCOMPARE(child<QLabel>(t1, QStringLiteral("LabelOrdre"))->text(), QStringLiteral("Tranche 1"));
        auto *m1 = child<QLineEdit>(t1, QStringLiteral("EditMontant"));
        QCOMPARE(m1->text(), QStringLiteral("60 000")); // the whole remainder is proposed
        QCOMPARE(child<QDateEdit>(t1, QStringLiteral("DateTimePickerDelais"))->minimumDate(), today);
        // Trace: 40000 out of 60000 leaves 20000 for the next instalment.
        retype(m1, QStringLiteral("40000"));
        child<QDateEdit>(t1, QStringLiteral("DateTimePickerDelais"))->setDate(today.addDays(30));
        click(t1, QStringLiteral("BitBtnAjouter"));
        QCOMPARE(column(grille, 0), QStringList{QStringLiteral("Tranche 1")});

        click(&f, QStringLiteral("BitBtnAjouter"));
        auto *t2 = modals.last<TFormInsereTranche>();
        QVERIFY(t2);
        QCOMPARE(child<QLabel>(t2, QStringLiteral("LabelOrdre"))->text(), QStringLiteral("Tranche 2"));
        // The second cannot fall due before the first.
        QCOMPARE(child<QDateEdit>(t2, QStringLiteral("DateTimePickerDelais"))->minimumDate(), today.addDays(30));
        auto *m2 = child<QLineEdit>(t2, QStringLiteral("EditMontant"));
        // The proposal is 60000 − 40000.
        QCOMPARE(m2->text(), QStringLiteral("20 000"));
        // 20001 is one more than the remainder: it is refused, the dialog stays open and the grid
        // keeps one row.
        retype(m2, QStringLiteral("20001"));
        click(t2, QStringLiteral("BitBtnAjouter"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Le monatnt saisit est invalide.\r\nBien vouloir recommencer"));
        QCOMPARE(services.sounds.played.last(), TSound::Echec);
        QVERIFY(t2->isVisible());
        QCOMPARE(grille->rowCount(), 1);
        retype(m2, QStringLiteral("20000"));
        child<QDateEdit>(t2, QStringLiteral("DateTimePickerDelais"))->setDate(today.addDays(60));
        click(t2, QStringLiteral("BitBtnAjouter"));
        QCOMPARE(column(grille, 0), (QStringList{QStringLiteral("Tranche 1"), QStringLiteral("Tranche 2")}));
        QCOMPARE(column(grille, 1), (QStringList{QStringLiteral("40 000"), QStringLiteral("20 000")}));

        // Removing the first moves the second up; the sum no longer matches.
        clickCell(grille, 0, 0);
        click(&f, QStringLiteral("BitBtnRetirer"));
        QCOMPARE(column(grille, 0), QStringList{QStringLiteral("Tranche 1")});
        // The former second instalment is renumbered Tranche 1 and keeps its 20000.
        QCOMPARE(column(grille, 1), QStringList{QStringLiteral("20 000")});
        click(&f, QStringLiteral("BitBtnEnregistrer"));
        // 20000 ≠ 60000, so nothing is saved.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("La somme des tranches est différentes de 60 000"));
        QCOMPARE(db->count(QStringLiteral("frais")), 0);

        click(&f, QStringLiteral("BitBtnAjouter"));
        auto *t3 = modals.last<TFormInsereTranche>();
        QVERIFY(t3);
        // The proposal is 60000 − 20000. The earliest date is the remaining instalment's date,
        // today + 60.
        QCOMPARE(child<QLineEdit>(t3, QStringLiteral("EditMontant"))->text(), QStringLiteral("40 000"));
        QCOMPARE(child<QDateEdit>(t3, QStringLiteral("DateTimePickerDelais"))->minimumDate(), today.addDays(60));
        // Accepted with the proposed amount and the date left at its minimum, today + 60.
        click(t3, QStringLiteral("BitBtnAjouter"));

        click(&f, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        const int id = db->scalar(QStringLiteral("SELECT id FROM frais WHERE libelle = 'Scolarité'")).toInt();
        QVERIFY(id > 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant FROM frais WHERE id = :f"), {{QStringLiteral("f"), id}})
                     .toDouble(),
                 60000.0);
        // Stored in grid order: the moved-up row becomes order 1, and both fall due at today + 60.
        QCOMPARE(tranches(id), (QList<QVariantList>{{1, 20000.0, today.addDays(60)}, {2, 40000.0, today.addDays(60)}}));
        // Ready for the next fee.
        QCOMPARE(libelle->text(), QString());
        QCOMPARE(montant->text(), QString());
        QVERIFY(!plusieurs->isChecked());
        QCOMPARE(grille->rowCount(), 0);
        QVERIFY(delais->isEnabled());

        // The same label again is refused before anything is written.
        type(libelle, QStringLiteral("Scolarité"));
        // A fresh amount and priority so only the label can cause the refusal.
        type(montant, QStringLiteral("1000"));
        type(priorite, QStringLiteral("2"));
        click(&f, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Il existe déjà un frais avec ce libellé. \r\nBien vouloir modifier le libellé saisie."));
        QCOMPARE(libelle->text(), QStringLiteral("Scolarité")); // left as typed
        // Still only the first fee.
        QCOMPARE(db->count(QStringLiteral("frais")), 1);
    }

    // The fee list: search, instalments of the current fee, modification of
    // a one-instalment fee, the amount locked once a valid receipt exists,
    // deletion refused while the fee is attached to a level.
    void feeListModifyAndDelete()
    {
        const int scol = fee(*db, QStringLiteral("Scolarité"), {50000}, 2);
        const int ape = fee(*db, QStringLiteral("APE"), {3000, 2000}, 1);
        ModalCatcher modals;
        TFormConsultFrais f;
        // Applies the current session's presets to the list before it is shown.
        f.applySessionPresets();
        f.show();
        auto *grid = child<QTableWidget>(&f, QStringLiteral("DBGridFrais"));
        QVERIFY(grid);
        QCOMPARE(column(grid, 1), (QStringList{QStringLiteral("APE"), QStringLiteral("Scolarité")}));
        // The first row is current on opening, so the instalment grid shows APE's two instalments.
        QCOMPARE(column(f.gridTranches(), 1), (QStringList{QStringLiteral("3 000"), QStringLiteral("2 000")}));
        clickCell(grid, 1, 1);
        // Selecting the other fee refreshes the instalment grid.
        QCOMPARE(column(f.gridTranches(), 1), QStringList{QStringLiteral("50 000")});

        type(child<QLineEdit>(&f, QStringLiteral("EditRecherche")), QStringLiteral("scol"));
        // The search is case-insensitive: "scol" keeps Scolarité.
        QCOMPARE(column(grid, 1), QStringList{QStringLiteral("Scolarité")});

        // Modify acts on the single row left by the search.
        click(&f, QStringLiteral("BitBtnModifier"));
        auto *m = modals.last<TModifLibelleFrais>();
        QVERIFY(m);
        auto *montant = child<QLineEdit>(m, QStringLiteral("EditMontant"));
        // A one-instalment fee without receipts may change its amount.
        QVERIFY(montant->isEnabled());
        QCOMPARE(montant->text(), QStringLiteral("50 000"));
        retype(montant, QStringLiteral("55000"));
        click(m, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        QCOMPARE(column(grid, 3), QStringList{QStringLiteral("55 000")});
        // The fee's single instalment follows the new amount.
        QCOMPARE(tranches(scol).value(0).value(1).toDouble(), 55000.0);

        // A valid receipt on the fee locks its amount.
        const int fn = attach(*db, scol, QStringLiteral("6E"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E1"), scol);
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("V"), fn,
                {{rowId(*db, QStringLiteral("E1"), scol, 1), 1000}});
        click(&f, QStringLiteral("BitBtnModifier"));
        auto *m2 = modals.last<TModifLibelleFrais>();
        QVERIFY(m2);
        // The amount is locked, and the dialog is closed without saving.
        QVERIFY(!child<QLineEdit>(m2, QStringLiteral("EditMontant"))->isEnabled());
        m2->close();

        // Attached to a level: kept, after the warning and without any question.
        services.prompts.clear();
        // No answer is planned: the warning is the only text, so no confirmation is asked.
        click(&f, QStringLiteral("BitBtnSupprimer"));
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("Ce frais est associé à un niveau.\r\nVeuillez d'abord modifier le "
                                            "paramètrage des frais par niveau")});
        QCOMPARE(db->count(QStringLiteral("frais")), 2);

        // A free fee goes after the confirmation.
        retype(child<QLineEdit>(&f, QStringLiteral("EditRecherche")), QStringLiteral("APE"));
        services.prompts.clear();
        services.prompts.answers = {true};
        click(&f, QStringLiteral("BitBtnSupprimer"));
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Etes-vous certain de vouloir supprimer ce frais?")});
        QCOMPARE(db->count(QStringLiteral("frais"), QStringLiteral("id = :f"), {{QStringLiteral("f"), ape}}), 0);
        // The deleted fee leaves no row matching the search.
        QCOMPARE(grid->rowCount(), 0);
    }

    // Attaching fees to a level through the chooser (both confirmations),
    // then removing one.
    void feesOfALevel()
    {
        // Two instalments, 50000 in all.
        const int scol = fee(*db, QStringLiteral("Scolarité"), {30000, 20000});
        fee(*db, QStringLiteral("Cantine"), {5000});
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("E2"), QStringLiteral("Bella"), QStringLiteral("Anne"), QStringLiteral("6EB"));
        ModalCatcher modals;
        TFormParametrageFraisParNiveau f;
        f.show();
        QCOMPARE(child<QComboBox>(&f, QStringLiteral("ComboBoxSection"))->currentText(),
                 QStringLiteral("Enseignement général"));
        QCOMPARE(child<QComboBox>(&f, QStringLiteral("ComboBoxNiveau"))->currentText(), QStringLiteral("Sixième"));
        auto *grid = child<QTableWidget>(&f, QStringLiteral("DBGridFrais"));
        // No fee is attached to Sixième yet.
        QCOMPARE(grid->rowCount(), 0);

        click(&f, QStringLiteral("BitBtnAjouter"));
        auto *c = modals.last<TFormAddFraisToNiveau>();
        QVERIFY(c);
        QCOMPARE(child<QLabel>(c, QStringLiteral("LabelTitre"))->text(),
                 QStringLiteral("Sélectionnez les frais à ajouter au niveau Sixième puis cliquez sur le bouton Valider"));
        auto *list = child<QListWidget>(c, QStringLiteral("CheckListBoxFrais"));
        // Each item shows the label, two spaces and the fee's total.
        QCOMPARE(items(list), (QStringList{QStringLiteral("Cantine  5 000"), QStringLiteral("Scolarité  50 000")}));

        click(c, QStringLiteral("BitBtnValider"));
        // Validating with nothing checked is refused.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucune Frais sélectionnée"));

        list->item(1)->setCheckState(Qt::Checked);
        const QString texte = QStringLiteral("L'ajout de ce(s) frais  comme frais obligatoire(s) dans le niveau Sixième?"
                                             "\r\nScolarité -- 50 000\r\nMontant Total : 50 000");
        // "No" to the second question stops.
        services.prompts.clear();
        // Answers are used in order: true to the first question, false to the second.
        services.prompts.answers = {true, false};
        click(c, QStringLiteral("BitBtnValider"));
        QCOMPARE(services.prompts.texts(), (QStringList{QStringLiteral("Confirmez-vous ") + texte,
                                                        QStringLiteral("Confirmez-vous vraiment ") + texte}));
        // Refusing the second question writes nothing.
        QCOMPARE(db->count(QStringLiteral("frais_niveau")), 0);

        services.prompts.clear();
        services.prompts.answers = {true, true};
        click(c, QStringLiteral("BitBtnValider"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Frais àjouter avec succès à ce niveau"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        // 4 = 2 students in Sixième × 2 instalments, each in state V.
        QCOMPARE(db->count(QStringLiteral("tranche_eleve"), QStringLiteral("etat = 'V'")), 4);
        QCOMPARE(column(grid, 1), QStringList{QStringLiteral("Scolarité")});
        // Column 4 shows whether the fee is optional: Non for a compulsory one.
        QCOMPARE(column(grid, 4), QStringList{QStringLiteral("Non")});

        // The optional box applies to every fee chosen.
        click(&f, QStringLiteral("BitBtnAjouter"));
        auto *c2 = modals.last<TFormAddFraisToNiveau>();
        QVERIFY(c2);
        auto *list2 = child<QListWidget>(c2, QStringLiteral("CheckListBoxFrais"));
        // A fee already attached to the level is not offered again.
        QCOMPARE(items(list2), QStringList{QStringLiteral("Cantine  5 000")});
        list2->item(0)->setCheckState(Qt::Checked);
        auto *optionnel = child<QCheckBox>(c2, QStringLiteral("CheckBoxOptionnel"));
        optionnel->setFocus();
        QTest::keyClick(optionnel, Qt::Key_Space);
        QVERIFY(optionnel->isChecked());
        services.prompts.clear();
        services.prompts.answers = {true, true};
        click(c2, QStringLiteral("BitBtnValider"));
        QVERIFY(services.prompts.texts().value(0).startsWith(
            QStringLiteral("Confirmez-vous L'ajout de ce(s) frais  comme frais optionnel(s) dans le niveau Sixième?")));
        // Cantine is listed first and is optional.
        QCOMPARE(column(grid, 4), (QStringList{QStringLiteral("Oui"), QStringLiteral("Non")}));
        // Still 4 rows: the optional fee creates no rows for the students.
        QCOMPARE(db->count(QStringLiteral("tranche_eleve")), 4);

        // Nothing left to add.
        services.prompts.clear();
        // Counting opened dialogs shows that no chooser opens when nothing is left to add.
        const int opened = int(modals.opened.size());
        click(&f, QStringLiteral("BitBtnAjouter"));
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Pas de nouveau frais à ajouter a ce niveau.")});
        QCOMPARE(int(modals.opened.size()), opened);

        // Removing the compulsory fee (no receipt) deletes the students' rows.
        clickCell(grid, rowWith(grid, 1, QStringLiteral("Scolarité")), 1);
        click(&f, QStringLiteral("BitBtnRetirer"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        QCOMPARE(column(grid, 1), QStringList{QStringLiteral("Cantine")});
        // Every student row of Scolarité's instalments is deleted.
        QCOMPARE(db->count(QStringLiteral("tranche_eleve"), QStringLiteral("id_tranche IN (SELECT id FROM tranche "
                                                                           "WHERE id_frais = :f)"),
                           {{QStringLiteral("f"), scol}}),
                 0);
        // With only the optional fee left, E1 owes nothing compulsory and is marked "1".
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("1"));
    }

    void levelScreenNeedsASection()
    {
        // Classes, then levels, then sections, so no deleted row is still referred to.
        db->exec(QStringLiteral("DELETE FROM classe"));
        db->exec(QStringLiteral("DELETE FROM niveau"));
        db->exec(QStringLiteral("DELETE FROM section"));
        ModalCatcher modals;
        TFormParametrageFraisParNiveau::open(nullptr);
        // open refuses before creating any dialog.
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Opération annulée : Ancune section enregistrée.")});
        QVERIFY(modals.opened.isEmpty());
    }

    // The reduction screen: reasons propose an amount capped at the limit,
    // wrong amounts are refused, the instalment texts come in one message.
    void reductionScreen()
    {
        // Three instalments, 100000 in all.
        const int scol = fee(*db, QStringLiteral("Scolarité"), {50000, 30000, 20000});
        const int fn = attach(*db, scol, QStringLiteral("6E"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E1"), scol);
        ModalCatcher modals;

        // With no reasons recorded, a message is shown and no dialog opens.
        TFormReduireFais::open(nullptr, QStringLiteral("E1"));
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Aucun motif de reduction enregistrer.\r\n Veuillez "
                                                                      "d'abord enregistrer les motifs de reduction.")});
        QVERIFY(modals.opened.isEmpty());

        // A variable amount above the fee, a 10 % reduction, and a reason whose limit date has
        // passed.
        db->exec(QStringLiteral("INSERT INTO motif_reduction (motif, typeReduction, valeurReduction, date_limite) VALUES "
                                "('Enfant du personnel', 'Montant variable', 150000, NULL), "
                                "('Excellence', 'Pourcentage', 0.1, NULL), "
                                "('Ancienne remise', 'Montant variable', 1000, '2000-01-01')"));
        services.prompts.clear();
        TFormReduireFais::open(nullptr, QStringLiteral("E1"));
        auto *r = modals.last<TFormReduireFais>();
        QVERIFY(r);
        // A guarded pointer, because the dialog may be deleted once it closes after saving.
        const QPointer<TFormReduireFais> rp(r);
        QCOMPARE(r->windowTitle(),
                 applicationTitle() + QStringLiteral(" -- Appliquer une réduction à un frais pour un élève donné"));
        auto *frais = child<QComboBox>(r, QStringLiteral("ComboBoxFrais"));
        auto *motif = child<QComboBox>(r, QStringLiteral("ComboBoxMotif"));
        auto *reduction = child<QLineEdit>(r, QStringLiteral("EditReduction"));
        QCOMPARE(frais->currentText(), QStringLiteral("Scolarité"));
        // Before any payment the label shows the fee's whole 100000.
        QCOMPARE(child<QLabel>(r, QStringLiteral("LabelMontant"))->text(), QStringLiteral("100 000"));
        QCOMPARE(motif->count(), 2); // the expired reason is not offered
        // No reason is preselected.
        QCOMPARE(motif->currentIndex(), -1);

        // No reason chosen: saving does nothing.
        const auto sons = services.sounds.played.size();
        click(r, QStringLiteral("BitBtnEnregistrer"));
        QVERIFY(services.prompts.shown.isEmpty());
        QCOMPARE(services.sounds.played.size(), sons);

        motif->setFocus();
        QTest::keyClick(motif, Qt::Key_Down);
        QCOMPARE(motif->currentText(), QStringLiteral("Enfant du personnel"));
        // 150000 becomes 100000.
        QCOMPARE(reduction->text(), QStringLiteral("100 000")); // capped at the limit
        QTest::keyClick(motif, Qt::Key_Down);
        QCOMPARE(motif->currentText(), QStringLiteral("Excellence"));
        // 0.1 × 100000 = 10000.
        QCOMPARE(reduction->text(), QStringLiteral("10 000")); // 10 % of the fee

        // One more than the fee.
        retype(reduction, QStringLiteral("100001"));
        click(r, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Le montant de la réduction doit être inférieur au montant du Frais."));
        // Text that does not read as an amount.
        retype(reduction, QStringLiteral("dix"));
        click(r, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Le montant de la réduction est incorrect."));
        QCOMPARE(db->count(QStringLiteral("reduction_frais")), 0);

        services.prompts.clear();
        retype(reduction, QStringLiteral("25000"));
        click(r, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        // The reduction is taken from the last instalment backwards. With 25000: the 20000
        // instalment is cleared, with 25000 still to take; then 5000 comes off the 30000 one. Each
        // block shows the instalment's amount and the reduction still to take on reaching it.
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("FRAIS : Scolarité\r\nMONTANT : 20 000\r\nReduction : 25 000\r\n\r\n"
                                            "FRAIS : Scolarité\r\nMONTANT : 30 000\r\nReduction : 5 000")});
        QVERIFY(!rp || !rp->isVisible());
        // {50000, 30000 − 5000, 20000 − 20000}.
        QCOMPARE(amounts(*db, QStringLiteral("E1"), scol), (QList<double>{50000, 25000, 0}));
        // The reason stored is the one selected, even though the amount was retyped.
        QCOMPARE(db->scalar(QStringLiteral("SELECT motif FROM reduction_frais")).toString(), QStringLiteral("Excellence"));

        // After a valid payment the screen no longer opens (parameter "0").
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("V"), fn,
                {{rowId(*db, QStringLiteral("E1"), scol, 1), 1000}});
        services.prompts.clear();
        const int opened = int(modals.opened.size());
        TFormReduireFais::open(nullptr, QStringLiteral("E1"));
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("Cet élève a déjà effectué un versement.\r\n Impossible de réduire les frais.\r\n"
                                            "Veuillez annuler tous les versements effectués par cet élève avant de "
                                            "réaliser cette opération.")});
        // No new dialog was opened.
        QCOMPARE(int(modals.opened.size()), opened);
    }

    // Amounts typed with a thousands dot or a third decimal are refused with a
    // French message on every amount field of the fee screens, never read as
    // 150 or 12,35.
    void ambiguousAmountsRefused_data()
    {
        QTest::addColumn<QString>("tape");
        // The field keeps the text without its last character: neither a third decimal nor a digit
        // after a dot-then-three pattern is accepted, and the warning is shown.
        QTest::addColumn<QString>("affiche"); // what the field keeps
        QTest::newRow("thousands dot") << "150.000" << "150.00";
        QTest::newRow("third decimal") << "12,345" << "12,34";
    }
    void ambiguousAmountsRefused()
    {
        QFETCH(QString, tape);
        QFETCH(QString, affiche);
        // The warning each amount field shows for such text.
        const QString avertissement = saisiemontant::texteSeparateurs();
        ModalCatcher modals;

        // The fee's amount.
        TFormFraisScolarite f;
        f.show();
        type(child<QLineEdit>(&f, QStringLiteral("EditLibelle")), QStringLiteral("Scolarité"));
        type(child<QLineEdit>(&f, QStringLiteral("EditPriorite")), QStringLiteral("1"));
        auto *montant = child<QLineEdit>(&f, QStringLiteral("EditMontant"));
        retype(montant, tape);
        QCOMPARE(montant->text(), affiche);
        // Exactly one warning appears, even though the text was typed key by key.
        QCOMPARE(services.prompts.texts(), QStringList{avertissement});
        // With a valid date, only the amount can make the save fail.
        child<QDateEdit>(&f, QStringLiteral("DateTimePickerDelais"))->setDate(getServerDateTime().date().addDays(10));
        click(&f, QStringLiteral("BitBtnEnregistrer"));
        // What the field kept is still refused on saving, so no fee is stored.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Montant Invalide"));
        QCOMPARE(db->count(QStringLiteral("frais")), 0);
        // Several instalments need an amount that reads as meant.
        auto *plusieurs = child<QCheckBox>(&f, QStringLiteral("CheckBoxPlusieursTranches"));
        plusieurs->setFocus();
        QTest::keyClick(plusieurs, Qt::Key_Space);
        QVERIFY(!plusieurs->isChecked());
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Montant Invalide"));
        // Corrected, it is saved as typed.
        retype(montant, QStringLiteral("150 000"));
        click(&f, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant FROM frais")).toDouble(), 150000.0);

        // An instalment's amount.
        services.prompts.clear();
        retype(child<QLineEdit>(&f, QStringLiteral("EditLibelle")), QStringLiteral("Examen"));
        retype(montant, QStringLiteral("200000"));
        plusieurs->setFocus();
        QTest::keyClick(plusieurs, Qt::Key_Space);
        QVERIFY(plusieurs->isChecked());
        click(&f, QStringLiteral("BitBtnAjouter"));
        auto *t1 = modals.last<TFormInsereTranche>();
        QVERIFY(t1);
        auto *m1 = child<QLineEdit>(t1, QStringLiteral("EditMontant"));
        retype(m1, tape);
        QCOMPARE(services.prompts.texts(), QStringList{avertissement});
        click(t1, QStringLiteral("BitBtnAjouter"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Le monatnt saisit est invalide.\r\nBien vouloir recommencer"));
        // The instalment dialog stays open after the refusal.
        QVERIFY(t1->isVisible());

        // The operation itself refuses such a text, whatever the screen.
        fraisops::TFraisSaisie s;
        s.libelle = QStringLiteral("Tenue");
        s.priorite = QStringLiteral("2");
        s.montant = tape;
        s.dateLimite = getServerDateTime().date().addDays(10);
        QCOMPARE(testsupport::refusal([&] { fraisops::creerFrais(s, getServerDateTime().date()); }),
                 QStringLiteral("Montant Invalide"));
    }

    // The reduction's amount, and the limit of the first fee already net of
    // what was paid on it.
    void reductionAmountAndFirstLimit()
    {
        // With this setting at '1', the reduction screen opens even though E1 has a valid receipt.
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = '1' WHERE nom = "
                                "'TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT'"));
        const int scol = fee(*db, QStringLiteral("Scolarité"), {50000, 50000});
        const int fn = attach(*db, scol, QStringLiteral("6E"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E1"), scol);
        // Pays 50000 on instalment 1 and 10000 on instalment 2.
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), QStringLiteral("V"), fn,
                {{rowId(*db, QStringLiteral("E1"), scol, 1), 50000}, {rowId(*db, QStringLiteral("E1"), scol, 2), 10000}});
        db->exec(QStringLiteral("INSERT INTO motif_reduction (motif, typeReduction, valeurReduction) "
                                "VALUES ('Enfant du personnel', 'Montant variable', 150000)"));
        // 100000 − 50000 − 10000 = 40000.
        QCOMPARE(plafondReduction(QStringLiteral("E1"), scol), 40000.0);
        ModalCatcher modals;
        TFormReduireFais::open(nullptr, QStringLiteral("E1"));
        auto *r = modals.last<TFormReduireFais>();
        QVERIFY(r);
        QCOMPARE(child<QComboBox>(r, QStringLiteral("ComboBoxFrais"))->currentText(), QStringLiteral("Scolarité"));
        QCOMPARE(child<QLabel>(r, QStringLiteral("LabelMontant"))->text(), QStringLiteral("40 000"));
        auto *motif = child<QComboBox>(r, QStringLiteral("ComboBoxMotif"));
        motif->setFocus();
        QTest::keyClick(motif, Qt::Key_Down);
        auto *reduction = child<QLineEdit>(r, QStringLiteral("EditReduction"));
        QCOMPARE(reduction->text(), QStringLiteral("40 000")); // capped at the limit from the start
        services.prompts.clear();
        retype(reduction, QStringLiteral("12,345"));
        // The third decimal gives the warning at once; the save below then refuses the amount.
        QCOMPARE(services.prompts.texts(), QStringList{saisiemontant::texteSeparateurs()});
        click(r, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Le montant de la réduction est incorrect."));
        // One cent above the 40000 limit.
        retype(reduction, QStringLiteral("40000,01"));
        click(r, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Le montant de la réduction doit être inférieur au montant du Frais."));
        QCOMPARE(db->count(QStringLiteral("reduction_frais")), 0);
        // Both instalments keep their amounts, so nothing was reduced.
        QCOMPARE(amounts(*db, QStringLiteral("E1"), scol), (QList<double>{50000, 50000}));
    }

    // Giving and taking one fee of the level for one student.
    void feesOfOneStudent()
    {
        const int scol = fee(*db, QStringLiteral("Scolarité"), {50000, 50000});
        attach(*db, scol, QStringLiteral("6E"));
        const int cantine = fee(*db, QStringLiteral("Cantine"), {5000, 5000});
        attach(*db, cantine, QStringLiteral("6E"), QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E1"), scol);
        // X1 is in 5EA, and no fee is attached to level 5E in this test.
        insertEleve(*db, QStringLiteral("X1"), QStringLiteral("Zoa"), QStringLiteral("Paul"), QStringLiteral("5EA"));
        ModalCatcher modals;

        // No fee of his level can be changed: the screen does not open.
        TFormParametrageFraisParEleve::open(nullptr, QStringLiteral("X1"));
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("Cet élève a déjà effectué des versements dans tous les frais paramétrés pour "
                                            "son niveau.\r\nImpossible de modifier les frais qu'il doit payer")});
        QVERIFY(modals.opened.isEmpty());
        // Before a payment it is skipped silently.
        services.prompts.clear();
        // With the third argument true, the screen neither opens nor shows a message.
        TFormParametrageFraisParEleve::open(nullptr, QStringLiteral("X1"), true);
        QVERIFY(services.prompts.shown.isEmpty());

        TFormParametrageFraisParEleve::open(nullptr, QStringLiteral("E1"));
        auto *s = modals.last<TFormParametrageFraisParEleve>();
        QVERIFY(s);
        QCOMPARE(s->windowTitle(), applicationTitle() + QStringLiteral(" -- Paramétrage des tranches par élève"));
        QCOMPARE(child<QLabel>(s, QStringLiteral("LabelFraisEleve"))->text(),
                 QStringLiteral("Frais attribués à l'élève Abena Marie -- E1 -- 6EA"));
        auto *niveau = child<QListWidget>(s, QStringLiteral("ListBoxFraisNiveau"));
        auto *eleve = child<QListWidget>(s, QStringLiteral("ListBoxFraisEleve"));
        // The left list holds level fees not yet given to the student; the right list, the fees he
        // has. Each item shows the label, " -- " and the total.
        QCOMPARE(items(niveau), QStringList{QStringLiteral("Cantine -- 10 000")});
        QCOMPARE(items(eleve), QStringList{QStringLiteral("Scolarité -- 100 000")});

        click(s, QStringLiteral("BitBtnAjouter"));
        // Adding with nothing selected fails and plays the failure sound.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun Frais sélectionné pour être ajouté à un élève"));
        QCOMPARE(services.sounds.played.last(), TSound::Echec);

        clickItem(niveau, 0);
        click(s, QStringLiteral("BitBtnAjouter"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        QCOMPARE(items(niveau), QStringList{});
        QCOMPARE(items(eleve), (QStringList{QStringLiteral("Cantine -- 10 000"), QStringLiteral("Scolarité -- 100 000")}));
        // Giving Cantine creates a row for each of its instalments.
        QCOMPARE(amounts(*db, QStringLiteral("E1"), cantine), (QList<double>{5000, 5000}));

        // Index 1 of the student's list is Scolarité, which returns to the level's list.
        clickItem(eleve, 1);
        click(s, QStringLiteral("BitBtnRetirer"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        QCOMPARE(items(niveau), QStringList{QStringLiteral("Scolarité -- 100 000")});
        // Without a receipt, Scolarité's rows are deleted.
        QCOMPARE(amounts(*db, QStringLiteral("E1"), scol), QList<double>{});
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), QStringLiteral("0")); // still owes the canteen
    }

    // Giving and taking a fee report a database failure once, in the words
    // of each operation: "Retirer" setting rows aside has its own.
    void feesOfOneStudentFailures_data()
    {
        // The button clicked. Ajouter selects in the level's list, Retirer in the student's.
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QString>("recu");    // a cancelled receipt on the fee: rows are set aside
        QTest::addColumn<QString>("trigger"); // the statement that fails
        QTest::addColumn<QString>("prefixe");
        const QString erreur = QStringLiteral("Une erreur est survenue : \r\n");
        // Giving inserts rows, and taking deletes them. A cancelled receipt ("A") makes Retirer
        // update the rows to set them aside, so each row makes the statement of its own path fail.
        QTest::newRow("Ajouter") << "BitBtnAjouter" << "" << "INSERT" << erreur;
        QTest::newRow("Retirer, rows deleted") << "BitBtnRetirer" << "" << "DELETE" << erreur;
        QTest::newRow("Retirer, rows set aside") << "BitBtnRetirer" << "A" << "UPDATE"
                                                 << QStringLiteral("Une erreur est survenue. Opération annulée.\r\n");
    }
    void feesOfOneStudentFailures()
    {
        QFETCH(QString, bouton);
        QFETCH(QString, recu);
        QFETCH(QString, trigger);
        QFETCH(QString, prefixe);
        const int scol = fee(*db, QStringLiteral("Scolarité"), {50000, 50000});
        const int fnScol = attach(*db, scol, QStringLiteral("6E"));
        attach(*db, fee(*db, QStringLiteral("Cantine"), {5000, 5000}), QStringLiteral("6E"), QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E1"), scol);
        // Only the set-aside row records a receipt.
        if (!recu.isEmpty())
            receipt(*db, QStringLiteral("R1"), QStringLiteral("E1"), recu, fnScol,
                    {{rowId(*db, QStringLiteral("E1"), scol, 1), 1000}});
        // A trigger that makes each statement of the given kind on tranche_eleve fail with the
        // text "disque plein", which the message must carry.
        db->exec(QStringLiteral("CREATE TRIGGER panne_te BEFORE ") + trigger
                 + QStringLiteral(" ON tranche_eleve FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disque plein'"));
        ModalCatcher modals;
        TFormParametrageFraisParEleve::open(nullptr, QStringLiteral("E1"));
        auto *s = modals.last<TFormParametrageFraisParEleve>();
        QVERIFY(s);
        // Selects the first item of the list that the clicked button acts on.
        clickItem(child<QListWidget>(s, bouton == QLatin1String("BitBtnAjouter") ? QStringLiteral("ListBoxFraisNiveau")
                                                                                   : QStringLiteral("ListBoxFraisEleve")),
                  0);
        services.prompts.clear();
        click(s, bouton);
        // Exactly one message, with "Une erreur est survenue" once, so the failure is not reported
        // twice or wrapped in a second error text.
        QCOMPARE(services.prompts.shown.size(), 1);
        const QString texte = services.prompts.lastText();
        QVERIFY2(texte.startsWith(prefixe) && texte.contains(QStringLiteral("disque plein")), qPrintable(texte));
        QCOMPARE(texte.count(QStringLiteral("Une erreur est survenue")), 1);
        QCOMPARE(services.sounds.played.last(), TSound::Echec);
        // The failure leaves Scolarité's rows as they were.
        QCOMPARE(amounts(*db, QStringLiteral("E1"), scol), (QList<double>{50000, 50000}));
    }

    void categoryScreens()
    {
        ModalCatcher modals;
        TFormGestionFeesCategory f;
        f.applySessionPresets();
        f.show();
        auto *grid = child<QTableWidget>(&f, QStringLiteral("DBGridCategories"));
        // Modify with no row selected is refused.
        click(&f, QStringLiteral("BitBtnModifier"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucune catégorie sélectionnée."));

        click(&f, QStringLiteral("BitBtnNouveau"));
        auto *e = modals.last<TFormEditFeesCategory>();
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), applicationTitle() + QStringLiteral(" -- Ajouter une catégorie de frais"));
        type(child<QLineEdit>(e, QStringLiteral("EditLibelle")), QStringLiteral("Frais exigibles"));
        click(e, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        QCOMPARE(column(grid, 1), QStringList{QStringLiteral("Frais exigibles")});

        click(&f, QStringLiteral("BitBtnNouveau"));
        auto *e2 = modals.last<TFormEditFeesCategory>();
        QVERIFY(e2);
        // A different case and a double space still count as a duplicate label.
        type(child<QLineEdit>(e2, QStringLiteral("EditLibelle")), QStringLiteral("FRAIS  exigibles"));
        click(e2, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Il existe déjà une catégorie portant ce libellé."));
        QCOMPARE(services.sounds.played.last(), TSound::Echec);
        QCOMPARE(db->count(QStringLiteral("fees_category")), 1);
        // The refused dialog is closed by hand.
        e2->close();

        services.prompts.clear();
        services.prompts.answers = {true};
        // Selects the category so the delete acts on it; the planned true confirms.
        clickCell(grid, 0, 1);
        click(&f, QStringLiteral("BitBtnSupprimer"));
        QCOMPARE(services.prompts.texts().value(0),
                 QStringLiteral("Êtes-vous sûr de vouloir supprimer la catégorie \"Frais exigibles\" ?"));
        QCOMPARE(db->count(QStringLiteral("fees_category")), 0);
    }

    // Both printed lists, looked at as PDFs.
    void printedLists()
    {
        const int scol = fee(*db, QStringLiteral("Scolarité"), {50000, 30000, 20000});
        const int cantine = fee(*db, QStringLiteral("Cantine"), {5000});
        const int ancien = fee(*db, QStringLiteral("Ancien frais"), {7000});
        attach(*db, scol, QStringLiteral("6E"));
        attach(*db, cantine, QStringLiteral("6E"), QStringLiteral("1"));
        // Ancien frais is attached in state "A" and must not appear in the level's list.
        attach(*db, ancien, QStringLiteral("6E"), QStringLiteral("0"), QStringLiteral("A"));
        QList<TReportDocument> docs;
        // Every report goes to this hook instead of an output; each must be a preview.
        setReportOutputHook([&](const TReportDocument &doc, bool preview, const QString &) {
            QVERIFY(preview);
            docs << doc;
        });

        services.prompts.answers = {true};
        openListeFrais(nullptr);
        // Printing asks one confirmation, answered true.
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Confirmez-vous l'opération?")});
        QCOMPARE(docs.size(), 1);
        const TReportDocument &liste = docs.first();
        QCOMPARE(liste.texts(QStringLiteral("QRLabelTitre")).value(0), QStringLiteral("Liste des frais"));
        QCOMPARE(liste.texts(QStringLiteral("QRLabelFrais")).value(0), QStringLiteral("Frais/Montant/Tranches"));
        QStringList lignes;
        // dumpLines are tab-separated; from field 3 on is the printed text, and only fee and
        // instalment lines are kept.
        for (const QString &l : liste.dumpLines())
            if (l.contains(QStringLiteral("\tQRExprFrais\t")) || l.contains(QStringLiteral("\tQRExprTranche\t")))
                lignes << l.section(QLatin1Char('\t'), 3);
        // The general list shows every fee with its instalments, whatever its state in a level.
        QCOMPARE(lignes, (QStringList{QStringLiteral("Ancien frais -- 7 000,00 F CFA"),
                                      QStringLiteral("Tranche 1: 7 000,00 F CFA"),
                                      QStringLiteral("Cantine -- 5 000,00 F CFA"),
                                      QStringLiteral("Tranche 1: 5 000,00 F CFA"),
                                      QStringLiteral("Scolarité -- 100 000,00 F CFA"),
                                      QStringLiteral("Tranche 1: 50 000,00 F CFA"),
                                      QStringLiteral("Tranche 2: 30 000,00 F CFA"),
                                      QStringLiteral("Tranche 3: 20 000,00 F CFA")}));
        // The PDF is kept for inspection and is not compared.
        liste.exportPdf(testOutputDir(QStringLiteral("fees")) + QStringLiteral("/liste_frais.pdf"));

        // The level picker: a double click prints the fees to pay in that level.
        ModalCatcher modals;
        TSelectNiv picker;
        picker.show();
        auto *grid = child<QTableWidget>(&picker, QStringLiteral("DBGridNiveau"));
        QCOMPARE(column(grid, 0), (QStringList{QStringLiteral("1T"), QStringLiteral("6E"), QStringLiteral("5E")}));
        QCOMPARE(column(grid, 2), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
        const int row = rowWith(grid, 0, QStringLiteral("6E"));
        // Computed once and reused by both double clicks.
        const QPoint at = grid->visualItemRect(grid->item(row, 1)).center();
        services.prompts.clear();
        // Refusing the confirmation prints nothing, so docs stays at 1.
        services.prompts.answers = {false};
        doubleClick(grid, at);
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Confirmez-vous l'opération?")});
        QCOMPARE(docs.size(), 1);
        services.prompts.answers = {true};
        doubleClick(grid, at);
        QCOMPARE(docs.size(), 2);
        const TReportDocument &niveau = docs.last();
        QCOMPARE(niveau.texts(QStringLiteral("QRLabelTitre")).value(0),
                 QStringLiteral("Liste des frais à payer par niveau"));
        QCOMPARE(niveau.texts(QStringLiteral("QRExprNiveau")).value(0), QStringLiteral("Sixième"));
        // The fee removed from the level is no longer listed.
        QVERIFY(!niveau.dump().contains(QStringLiteral("Ancien frais")));
        // 100000 + 5000: Scolarité and Cantine, without Ancien frais.
        QCOMPARE(niveau.texts(QStringLiteral("QRExprTotalNiveau")).value(0),
                 QStringLiteral("Soit un total de : 105 000,00 F CFA"));
        niveau.exportPdf(testOutputDir(QStringLiteral("fees")) + QStringLiteral("/liste_frais_niveau.pdf"));
    }
};

TUITIONIX_TEST_MAIN(TestFeeScreens)
} // namespace tst_feescreens

#include "tst_feescreens.moc"
