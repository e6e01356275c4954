/*
 * Drives the expense category, charge, expense entry, expense list and other-income screens
 * through clicks and keystrokes, then checks grid texts, prompts, sounds and stored rows. Each
 * slot gets a new database from init, with the shared prompt and sound recorders reset and
 * xfix::econome run first; cleanup removes the report hook, restores the server clock and drops
 * the database. Replies to confirmations are queued in services.prompts.answers before the click
 * that asks for them. A ModalCatcher created at the start of a slot lets modals.last<T>() return
 * the dialog that a click opened, so the slot can fill it in and close it.
 */
#include "ExpenseFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "expenses/DepenseOps.h"
#include "expenses/UnitCategorieCharge.h"
#include "expenses/UnitDepense.h"
#include "expenses/UnitEnregDepense.h"
#include "expenses/UnitOtherIncomes.h"
#include "fees/SaisieMontant.h"
#include "reports/ReportOutput.h"
#include "security/UnitDroits.h"
#include "ui/MoneyEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QTableWidget>
#include <QtTest>
#include "TestMain.h"

namespace tst_depensescreens {

using testsupport::child;
using testsupport::ModalCatcher;
using testsupport::rowWith;

// The expense and income screens driven as a bursar would.
class TestDepenseScreens : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated by every init and destroyed by every cleanup, so no rows carry over from one slot
    // to the next.
    std::unique_ptr<TestDatabase> db;

    // Clicks the named child button after checking that it exists and is enabled; a click on a
    // disabled button would do nothing, and the failure would show up later with a less useful
    // message. A failed QVERIFY returns only from this helper, but QtTest still records the slot
    // as failed.
    static void click(QWidget *parent, const QString &button)
    {
        auto *b = child<QPushButton>(parent, button);
        QVERIFY(b);
        QVERIFY2(b->isEnabled(), qPrintable(button));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Replaces the editor's text the way a user would: select all, delete, then one key event per
    // character carrying that character as text. This raises the per-keystroke handling that the
    // amount checks depend on, which a plain setText would skip.
    static void retype(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Returns the texts of column c, one per row, with an empty string where a cell has no item;
    // the blank last row of the expense line grid therefore appears as "".
    static QStringList column(QTableWidget *g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return out;
    }

private slots:
    // The database is created before services.reset and xfix::econome, since both may act on the
    // session that runs against it.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        xfix::econome();
    }
    // The hook is removed first because a slot's hook lambda captures locals by reference, and the
    // timestamp goes back to DEFAULT so a pinned server clock cannot leak into the next slot.
    void cleanup()
    {
        setReportOutputHook(nullptr);
        db->execGlobal(QStringLiteral("SET TIMESTAMP = DEFAULT"));
        db.reset();
    }

    // While the edit panel is open the grid is disabled; a save keeps the panel open and empties
    // the label for the next entry. "frais de  BUREAU" differs from a stored label only in case
    // and spacing, yet it is refused with the failure sound and left as typed. Closing the panel
    // enables the grid again.
    void categoryScreen()
    {
        xfix::categorie(*db, QStringLiteral("Entretien"), 1000);
        Tcategoriechrg f;
        f.applySessionPresets();
        f.show();
        auto *grid = child<QTableWidget>(&f, QStringLiteral("DBGridCategorie"));
        QVERIFY(grid);
        click(&f, QStringLiteral("BitBtnNouveau"));
        QVERIFY(f.PanelEdition->isVisible());
        QVERIFY(!grid->isEnabled());
        QTest::keyClicks(f.EditCategorie, QStringLiteral("Frais de bureau"));
        f.SpinEditPlafond->setValue(50000);
        click(f.PanelEdition, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(column(grid, 0), (QStringList{"Entretien", "Frais de bureau"}));
        QCOMPARE(column(grid, 1), (QStringList{"1 000", "50 000"}));
        QVERIFY(f.PanelEdition->isVisible()); // ready for the next one
        QCOMPARE(f.EditCategorie->text(), QString());
        QTest::keyClicks(f.EditCategorie, QStringLiteral("frais de  BUREAU"));
        click(f.PanelEdition, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Opération annulée.\rIl existe déjà une catégorie de charge avec ce libellé."));
        QCOMPARE(f.EditCategorie->text(), QStringLiteral("frais de  BUREAU")); // left as typed
        QCOMPARE(services.sounds.played.last(), TSound::Echec);
        click(f.PanelEdition, QStringLiteral("BitBtnFermerPanel"));
        QVERIFY(grid->isEnabled());

        // Search, then deletion with confirmation.
        QTest::keyClicks(f.EditRecherche, QStringLiteral("bureau"));
        QCOMPARE(column(grid, 0), (QStringList{"Frais de bureau"}));
        // One true is queued for the delete confirmation. prompts.texts() collects every message
        // since reset, which is why the earlier duplicate warning is still at the head of the list
        // below.
        services.prompts.answers = {true};
        click(&f, QStringLiteral("BitBtnSupprimer"));
        QCOMPARE(services.prompts.texts(), (QStringList{
                     "Opération annulée.\rIl existe déjà une catégorie de charge avec ce libellé.",
                     "Voulez-vous vraiment supprimer cette catégorie de charge?", "Suppression réalisée avec succès."}));
        // Only "Entretien" is left, because the search narrowed the grid to the row that was
        // deleted.
        QCOMPARE(db->count(QStringLiteral("catcharge")), 1);
    }

    // With every right removed, the category screen's three write buttons and the expense list's
    // Nouveau button are disabled, while printing a slip stays enabled because it writes nothing.
    void writeButtonsFollowTheRight()
    {
        session().Droits.clear();
        Tcategoriechrg f;
        f.applySessionPresets();
        for (const char *name : {"BitBtnNouveau", "BitBtnModifier", "BitBtnSupprimer"})
            QVERIFY(!child<QPushButton>(&f, QString::fromLatin1(name))->isEnabled());
        Tdepense d;
        d.applySessionPresets();
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("BitBtnNouveau"))->isEnabled());
        QVERIFY(child<QPushButton>(&d, QStringLiteral("BitBtnImprimerFiche"))->isEnabled());
    }

    // The quick category dialog opens from the charge edit panel. Once saved, the new category
    // becomes the selected entry of the charge combo.
    void chargeScreenQuickCategory()
    {
        ModalCatcher modals;
        xfix::categorie(*db, QStringLiteral("Entretien"));
        TCharge f;
        f.applySessionPresets();
        f.show();
        click(&f, QStringLiteral("BitBtnNouveau"));
        click(f.PanelEdition, QStringLiteral("BitBtnNouvelleCategorie"));
        QPointer<Tenregcat> quick = modals.last<Tenregcat>();
        QVERIFY(quick);
        QTest::keyClicks(quick->EditCategorie, QStringLiteral("Energie"));
        click(quick, QStringLiteral("BitBtnEnregistrer"));
        QVERIFY(!quick || !quick->isVisible());
        QCOMPARE(f.ComboBoxCategorie->count(), 2);
        QCOMPARE(f.ComboBoxCategorie->currentText(), QStringLiteral("Energie")); // first entry kept
        QTest::keyClicks(f.EditCharge, QStringLiteral("Gaz"));
        f.CheckBoxReguliere->setChecked(false);
        // The record is saved with reguliere 'N', and afterwards the box is ticked again, ready
        // for the next charge.
        click(f.PanelEdition, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(C.lib, '/', T.lib, '/', C.reguliere) FROM charge C "
                                           "JOIN catcharge T ON T.id = C.id_categorie"))
                     .toString(),
                 QStringLiteral("Gaz/Energie/N"));
        QVERIFY(f.CheckBoxReguliere->isChecked());
    }

    // The clock is pinned to 3 Oct 2024, so the first number is 2024.10.1 (year, month, sequence)
    // and the next is 2024.10.2. Réparations is created with 'N', so it shows only after the
    // regular filter is unticked. Adding Eau twice is refused.
    void expenseEntry()
    {
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        xfix::charge(*db, QStringLiteral("Eau"), cat);
        xfix::charge(*db, QStringLiteral("Réparations"), cat, QStringLiteral("N"));
        xfix::horloge(*db, QDate(2024, 10, 3));
        Tenregdepense f;
        f.show();
        QCOMPARE(f.EditNumero->text(), QStringLiteral("2024.10.1"));
        QCOMPARE(f.ListBoxCharges->count(), 1); // regular charges only
        f.CheckBoxRegulieres->setChecked(false);
        QCOMPARE(f.ListBoxCharges->count(), 2);
        f.ListBoxCharges->setCurrentRow(0); // Eau
        click(&f, QStringLiteral("BitBtnAjouter"));
        click(&f, QStringLiteral("BitBtnAjouter"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Charge déjà présente dans la liste"));
        f.ListBoxCharges->setCurrentRow(1);
        click(&f, QStringLiteral("BitBtnAjouter"));
        QCOMPARE(f.StringGridLignes->rowCount(), 3); // two lines and the empty row
        QCOMPARE(column(f.StringGridLignes, 2), (QStringList{"0,00", "0,00", ""}));
        // The user types amounts; leaving the cell rewrites them.
        f.StringGridLignes->item(0, 2)->setText(QStringLiteral("1234,5"));
        QCOMPARE(f.StringGridLignes->item(0, 2)->text(), QStringLiteral("1 234,50"));
        f.StringGridLignes->item(1, 2)->setText(QString());
        QCOMPARE(f.StringGridLignes->item(1, 2)->text(), QStringLiteral("0,00"));
        click(&f, QStringLiteral("BitBtnEnregistrer"));
        // Only one row comes back: the Réparations line at 0,00 was not stored, and the amount
        // reads 1234.5 in SQL notation.
        QCOMPARE(db->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(D.numero_depense, ' ', LD.mtant)) FROM depense D "
                                           "JOIN lignedepense LD ON LD.id_depense = D.id"))
                     .toString(),
                 QStringLiteral("2024.10.1 1234.5"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        QCOMPARE(f.StringGridLignes->rowCount(), 1);
        QCOMPARE(f.EditNumero->text(), QStringLiteral("2024.10.2"));

        // Only zeros: refused, lines kept.
        f.ListBoxCharges->setCurrentRow(0);
        click(&f, QStringLiteral("BitBtnAjouter"));
        click(&f, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucune dépense saisie"));
        QCOMPARE(f.StringGridLignes->rowCount(), 2);
        // Retirer does not remove the empty last row.
        f.StringGridLignes->setCurrentCell(1, 0);
        click(&f, QStringLiteral("BitBtnRetirer"));
        QCOMPARE(f.StringGridLignes->rowCount(), 2);
        f.StringGridLignes->setCurrentCell(0, 0);
        click(&f, QStringLiteral("BitBtnRetirer"));
        QCOMPARE(f.StringGridLignes->rowCount(), 1);
    }

    // Data: expense 2024.10.1 dated 2 Oct with Eau 15 000 and Gaz 3 000, plus 2024.9.1 with Eau 1.
    // With the clock on 20 Oct, the period box keeps October. Unticking it shows all three lines,
    // and searching "Ea" matches the Eau line of each month.
    void expenseListChangeAndCancel()
    {
        ModalCatcher modals;
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), cat);
        const int gaz = xfix::charge(*db, QStringLiteral("Gaz"), cat);
        const int d = xfix::depense(*db, QStringLiteral("2024.10.1"), QDate(2024, 10, 2));
        xfix::ligne(*db, d, eau, 15000);
        xfix::ligne(*db, d, gaz, 3000);
        xfix::ligne(*db, xfix::depense(*db, QStringLiteral("2024.9.1"), QDate(2024, 9, 30)), eau, 1);
        xfix::horloge(*db, QDate(2024, 10, 20));
        Tdepense f;
        f.applySessionPresets();
        f.show();
        auto *grid = f.grid();
        // The current month only, by amount.
        QCOMPARE(column(grid, 4), (QStringList{"3 000 F CFA", "15 000 F CFA"}));
        QCOMPARE(column(grid, 1), (QStringList{"2024.10.1", "2024.10.1"}));
        f.CheckBoxPeriode->setChecked(false);
        QCOMPARE(grid->rowCount(), 3);
        QTest::keyClicks(f.EditCharge, QStringLiteral("Ea"));
        QCOMPARE(column(grid, 3), (QStringList{"Eau", "Eau"}));
        f.EditCharge->clear();
        f.CheckBoxPeriode->setChecked(true);

        // Change the amount of the water line.
        grid->setCurrentCell(rowWith(grid, 3, QStringLiteral("Eau")), 0);
        click(&f, QStringLiteral("BitBtnModifier"));
        QPointer<Tenregseps> seps = modals.last<Tenregseps>();
        QVERIFY(seps);
        QCOMPARE(seps->EditMontant->text(), QStringLiteral("15 000"));
        // An amount of 0 is refused. The accepted 12 000 then needs a confirmation before the
        // dialog closes and the grid reflects it.
        seps->EditMontant->setText(QStringLiteral("0"));
        click(seps, QStringLiteral("BitBtnValider"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("La valeur saisie est incorrecte."));
        seps->EditMontant->setText(QStringLiteral("12 000"));
        services.prompts.answers = {true};
        click(seps, QStringLiteral("BitBtnValider"));
        QVERIFY(!seps || !seps->isVisible());
        QCOMPARE(column(grid, 4), (QStringList{"3 000 F CFA", "12 000 F CFA"}));

        // Cancel the gas line after confirming.
        grid->setCurrentCell(rowWith(grid, 3, QStringLiteral("Gaz")), 0);
        // The first confirmation is answered false and nothing changes; the second is answered
        // true, the Gaz line disappears and a journal entry naming the expense, charge and amount
        // is written.
        services.prompts.answers = {false};
        click(&f, QStringLiteral("BitBtnAnnuler"));
        QCOMPARE(grid->rowCount(), 2);
        services.prompts.answers = {true};
        click(&f, QStringLiteral("BitBtnAnnuler"));
        QCOMPARE(column(grid, 3), (QStringList{"Eau"}));
        QCOMPARE(xfix::dernierJournal(*db),
                 QStringLiteral("Annulation d'une ligne de la dépense N° 2024.10.1 (charge : Gaz, montant : 3 000 F CFA) "
                                "| Gestion des versements | Suppression"));

        // The discharge slip of the selected line goes to the preview.
        QStringList previewed;
        // Every report sent to output adds its QRLabelMontantValeur texts to previewed. cleanup
        // removes the hook before this local goes out of scope.
        setReportOutputHook([&](const TReportDocument &doc, bool, const QString &) {
            previewed << doc.texts(QStringLiteral("QRLabelMontantValeur"));
        });
        grid->setCurrentCell(0, 0);
        click(&f, QStringLiteral("BitBtnImprimerFiche"));
        // Row 0 is now the Eau line edited to 12 000. The slip puts two spaces before "F CFA".
        QCOMPARE(previewed, (QStringList{"12 000  F CFA"}));
    }

    // Amounts typed with a thousands dot or a third decimal are refused with a
    // French message on the expense screens: in a line of a new expense, in
    // the change of a line's amount, in an income and in a ceiling.
    void ambiguousAmountsRefused_data()
    {
        QTest::addColumn<QString>("tape");
        QTest::newRow("thousands dot") << "150.000";
        QTest::newRow("third decimal") << "12,345";
    }
    // Each data row is typed in four places: an expense line cell, the amount-change dialog, the
    // expense operation called directly, and an income. Every screen shows the avertissement text
    // once during typing and refuses again on save, and no row is written.
    void ambiguousAmountsRefused()
    {
        QFETCH(QString, tape);
        const QString avertissement = saisiemontant::texteSeparateurs();
        ModalCatcher modals;
        const int cat = xfix::categorie(*db, QStringLiteral("Fonctionnement"));
        const int eau = xfix::charge(*db, QStringLiteral("Eau"), cat);
        xfix::horloge(*db, QDate(2024, 10, 3));

        // A line of a new expense, typed in its cell.
        {
            Tenregdepense f;
            f.show();
            f.ListBoxCharges->setCurrentRow(0);
            click(&f, QStringLiteral("BitBtnAjouter"));
            QTableWidget *g = f.StringGridLignes;
            g->setCurrentCell(0, 2);
            g->editItem(g->item(0, 2));
            // The cell editor exists only after editItem opens it, and it is looked up by object
            // name.
            auto *cellule = g->findChild<TMoneyEdit *>(QStringLiteral("EditMontantLigne"));
            QVERIFY(cellule);
            retype(cellule, tape);
            QCOMPARE(services.prompts.texts(), QStringList{avertissement});
            // Sending the delegate's commitData and closeEditor does what leaving the cell would:
            // the typed text goes into the item and the editor closes.
            emit g->itemDelegateForColumn(2)->commitData(cellule); // the cell is left
            emit g->itemDelegateForColumn(2)->closeEditor(cellule);
            // Cleared so that the only warning expected after the save is the one the save itself
            // raises.
            services.prompts.clear();
            click(&f, QStringLiteral("BitBtnEnregistrer"));
            QCOMPARE(services.prompts.texts(), QStringList{avertissement});
            QCOMPARE(db->count(QStringLiteral("depense")), 0);
        }

        // The operations refuse such a text too.
        QCOMPARE(testsupport::refusal([&] {
                     depenseops::EnregistrerDepense(QStringLiteral("2024.10.9"), false, QDate(2024, 10, 3),
                                                    {{eau, tape}});
                 }).startsWith(QStringLiteral("<accepted>")),
                 false);

        // The new amount of a recorded line.
        services.prompts.clear();
        const int ligne = xfix::ligne(*db, xfix::depense(*db, QStringLiteral("2024.10.1"), QDate(2024, 10, 3)), eau, 150000);
        // The dialog receives the line id and its current amount. After the refused validation the
        // stored amount is still 150000.
        Tenregseps seps(ligne, 150000);
        seps.show();
        retype(seps.EditMontant, tape);
        QCOMPARE(services.prompts.texts(), QStringList{avertissement});
        click(&seps, QStringLiteral("BitBtnValider"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("La valeur saisie est incorrecte."));
        QCOMPARE(db->scalar(QStringLiteral("SELECT mtant FROM lignedepense")).toDouble(), 150000.0);

        // An income.
        services.prompts.clear();
        db->exec(QStringLiteral("INSERT INTO other_incomes_category (label) VALUES ('Dons')"));
        // Giving the add right before opening the income form keeps a missing right from being the
        // reason the save fails.
        session().Droits << droit::OtherIncomesAjout;
        TFormEditOtherIncomes recette(0);
        recette.show();
        retype(recette.EditMontant, tape);
        QCOMPARE(services.prompts.texts(), QStringList{avertissement});
        click(&recette, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Le montant saisi n'est pas correct."));
        QCOMPARE(db->count(QStringLiteral("other_incomes")), 0);
    }

    // The rights include consult, add and modify but not delete, so Supprimer is hidden. The clock
    // is on Wednesday 8 May 2024, and the start date defaults to 6 May, the Monday of that week.
    void incomeScreens()
    {
        ModalCatcher modals;
        db->exec(QStringLiteral("INSERT INTO other_incomes_category (label) VALUES ('Dons'), ('Location')"));
        xfix::horloge(*db, QDate(2024, 5, 8));
        session().Droits = QStringList{droit::OtherIncomesConsultation, droit::OtherIncomesAjout,
                                       droit::OtherIncomesModification};
        TFormListeOtherIncomes f;
        f.applySessionPresets();
        f.show();
        QVERIFY(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau"))->isVisible());
        QVERIFY(!child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer"))->isVisible());
        QCOMPARE(f.ComboBoxCategorie->currentText(), QStringLiteral("Toutes les catégories"));
        QCOMPARE(f.DateEditDu->date(), QDate(2024, 5, 6)); // Monday

        click(&f, QStringLiteral("BitBtnNouveau"));
        QPointer<TFormEditOtherIncomes> add = modals.last<TFormEditOtherIncomes>();
        QVERIFY(add);
        // Saving with no amount is refused. With 75000 and a comment the dialog closes and the
        // list shows the new row.
        click(add, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Le montant saisi n'est pas correct."));
        add->EditMontant->setValue(75000);
        QTest::keyClicks(add->EditCommentaire, QStringLiteral("APE"));
        click(add, QStringLiteral("BitBtnEnregistrer"));
        QVERIFY(!add || !add->isVisible());
        QCOMPARE(f.grid()->rowCount(), 1);

        f.grid()->setCurrentCell(0, 1);
        click(&f, QStringLiteral("BitBtnModifier"));
        QPointer<TFormEditOtherIncomes> edit = modals.last<TFormEditOtherIncomes>();
        QVERIFY(edit && edit->Edit());
        // In edit mode only the comment is editable, so the stored row pairs the original 75000
        // with the new comment.
        QVERIFY(!edit->EditMontant->isEnabled() && !edit->DateEditDate->isEnabled() && !edit->ComboBoxCategorie->isEnabled());
        QCOMPARE(edit->EditMontant->value(), 75000.0);
        QCOMPARE(edit->ComboBoxCategorie->currentText(), QStringLiteral("Dons"));
        edit->EditMontant->setValue(1); // ignored: only the comment is saved
        edit->EditCommentaire->setText(QStringLiteral("APE mai"));
        click(edit, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(amount, ' ', comment) FROM other_incomes")).toString(),
                 QStringLiteral("75000 APE mai"));
    }
};

// Builds the test executable's main for this class.
TUITIONIX_TEST_MAIN(TestDepenseScreens)
} // namespace tst_depensescreens

#include "tst_depensescreens.moc"
