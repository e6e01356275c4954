/*
 * Tests the bank and reduction-reason rules of the school module against a fresh TestDatabase
 * built for each test. Data-driven cases call banqueops and motifops directly and compare the text
 * that refusal returns. Screen tests drive TFBanque, TFormGestionMotifReduction and
 * TFormEditMotifReduction through their named child widgets. init rebuilds the database, logs in
 * as admin and resets services; cleanup removes the report hook and drops the database. Prompt
 * answers are queued in services before the click that asks, and the recorded prompt texts and
 * sounds are checked after it.
 */
#include "SchoolFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "core/ReferenceRules.h"
#include "reports/ReportDocument.h"
#include "reports/ReportOutput.h"
#include "school/SchoolOps.h"
#include "school/UnitBanque.h"
#include "school/UnitMotifReduction.h"
#include "school/UniteCMotifReduction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "TestMain.h"

namespace tst_banquemotif {

using testsupport::child;
using testsupport::refusal;
using testsupport::rowWith;

// Banks (deletion decision, screen, printed list) and reduction reasons.
class TestBanqueMotif : public QObject {
    Q_OBJECT
    TestServices services;
    // Built by init and reset by cleanup, so rows written in one test never reach the next one.
    std::unique_ptr<TestDatabase> db;

    // Sets only the name and account number and returns the new id from lastInsertId. The fresh
    // database already holds one bank, the local cash desk, which these tests address as id 1.
    int bank(const QString &nom, const QString &compte)
    {
        return db->exec(QStringLiteral("INSERT INTO banque (nom, numero_compte) VALUES (:n, :c)"),
                        {{QStringLiteral("n"), nom}, {QStringLiteral("c"), compte}})
            .lastInsertId()
            .toInt();
    }
    // Each receipt belongs to student M1 and is tied to idBanque; these tests use the state V for
    // a valid receipt and A for a cancelled one.
    void receipt(const QString &numero, int idBanque, const QString &etat)
    {
        db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat, id_banque) VALUES (:n, 'M1', :e, :b)"),
                 {{QStringLiteral("n"), numero}, {QStringLiteral("e"), etat}, {QStringLiteral("b"), idBanque}});
    }

private slots:
    // A new database for every test keeps the one pre-existing bank as the only row at the start,
    // and services.reset empties the recorded prompts and sounds.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        session().Login = QStringLiteral("admin");
        services.reset();
    }
    void cleanup()
    {
        // printedListOfActiveBanks installs a hook whose lambda captures a local list by
        // reference, so it has to be removed before that list goes out of scope.
        setReportOutputHook(nullptr);
        db.reset();
    }

    // ---- deletion decision

    void bankDeletionDecision_data()
    {
        QTest::addColumn<QStringList>("receipts"); // states of the bank's receipts
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("outcome");     // refused message, "A" (inactive) or "deleted"
        // The local cash desk is refused whatever its receipts are, so this row needs none.
        QTest::newRow("local cash desk") << QStringList{} << true << "La Banque/Caisse <<CAISSE LOCALE>> ne peut être supprimée.";
        QTest::newRow("a valid receipt") << QStringList{QStringLiteral("V")} << false
                                         << "Impossible de supprimer cette banque.\r\nIl y a des reçus valides provenant de cette banque.";
        // One valid receipt is enough for a refusal, even when a cancelled receipt sits beside it.
        QTest::newRow("valid and cancelled") << QStringList{QStringLiteral("A"), QStringLiteral("V")} << false
                                             << "Impossible de supprimer cette banque.\r\nIl y a des reçus valides provenant de cette banque.";
        // When only cancelled receipts remain, the bank is not removed but set to etat A, so those
        // receipts still point at an existing row.
        QTest::newRow("only cancelled receipts") << QStringList{QStringLiteral("A"), QStringLiteral("A")} << false << "A";
        // With no receipt at all, the row is removed outright.
        QTest::newRow("no receipt") << QStringList{} << false << "deleted";
    }
    void bankDeletionDecision()
    {
        QFETCH(QStringList, receipts);
        QFETCH(bool, local);
        QFETCH(QString, outcome);
        // Every other row creates AFRILAND, so the receipts in the row attach to a bank that
        // exists only for this case.
        const int id = local ? 1 : bank(QStringLiteral("AFRILAND"), QStringLiteral("123"));
        const QString nom = local ? QStringLiteral("CAISSE LOCALE") : QStringLiteral("AFRILAND");
        for (int i = 0; i < receipts.size(); ++i)
            receipt(QStringLiteral("R%1").arg(i), id, receipts.at(i));
        // refusal runs the call and yields either the message that was shown or <accepted> when
        // the call went through.
        const QString r = refusal([&] { banqueops::Supprimer(id, nom); });
        // A single read of etat tells the three outcomes apart: A after deactivation, an invalid
        // QVariant (no row) after deletion, and V when the deletion was refused.
        const QVariant etat = db->scalar(QStringLiteral("SELECT etat FROM banque WHERE id = :i"), {{QStringLiteral("i"), id}});
        if (outcome == QLatin1String("A")) {
            QCOMPARE(r, QStringLiteral("<accepted>"));
            QCOMPARE(etat.toString(), QStringLiteral("A"));
            // The cancelled receipts still name it.
            QCOMPARE(db->count(QStringLiteral("recu"), QStringLiteral("id_banque = :i"), {{QStringLiteral("i"), id}}), 2);
        } else if (outcome == QLatin1String("deleted")) {
            QCOMPARE(r, QStringLiteral("<accepted>"));
            QVERIFY(!etat.isValid());
        } else {
            QCOMPARE(r, outcome);
            QCOMPARE(etat.toString(), QStringLiteral("V"));
        }
        // Deletion and deactivation each write exactly one journal line naming the bank, while a
        // refusal writes none.
        const int journal = db->count(QStringLiteral("journal"), QStringLiteral("libelle = :l"),
                                      {{QStringLiteral("l"), QStringLiteral("Suppression de la banque : ") + nom}});
        QCOMPARE(journal, r == QLatin1String("<accepted>") ? 1 : 0);
    }

    void bankDuplicates_data()
    {
        // With 1, the call passes AFRILAND's id, so the bank's own name and account must not count
        // as duplicates.
        QTest::addColumn<int>("which"); // 0 creates, 1 modifies AFRILAND
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("compte");
        QTest::addColumn<QString>("message");
        const QString creation = QStringLiteral("Il existe une banque portant ce Nom ou ayant ce numéro de compte.");
        QTest::newRow("empty name") << 0 << " " << "9" << "Veuillez saisir le nom de la banque";
        // The row name says the till has no account either, so an empty account collides with it.
        QTest::newRow("no account, like the till") << 0 << "SGBC" << "" << creation;
        // Names are compared ignoring case and spaces: afri land matches AFRILAND.
        QTest::newRow("same name by case and spaces") << 0 << "afri land" << "9" << creation;
        // Spaces are ignored in account numbers too, so 1 2 3 matches 123.
        QTest::newRow("same account with spaces") << 0 << "SGBC" << "1 2 3" << creation;
        QTest::newRow("new bank") << 0 << "SGBC" << "999" << "<accepted>";
        QTest::newRow("modify keeping own values") << 1 << "AFRILAND" << "123" << "<accepted>";
        // On modification the duplicate message uses a lowercase nom, unlike the creation message.
        QTest::newRow("modify to the till's name") << 1 << "caisse locale" << "123"
                                                   << "Il existe une banque portant ce nom ou ayant ce numéro de compte.";
    }
    void bankDuplicates()
    {
        QFETCH(int, which);
        QFETCH(QString, nom);
        QFETCH(QString, compte);
        QFETCH(QString, message);
        // AFRILAND with account 123 is the bank that the duplicate rows are compared against.
        const int afriland = bank(QStringLiteral("AFRILAND"), QStringLiteral("123"));
        QCOMPARE(refusal([&] { banqueops::Enregistrer(which ? afriland : 0, nom, compte); }), message);
    }

    void bankWritesNeedWritePermission()
    {
        // With the year read-only, both operations refuse. The count stays at the single
        // pre-existing bank, and after applySessionPresets the screen shows New and Delete
        // disabled.
        session().CanEditArchive = false;
        QVERIFY(refusal([&] { banqueops::Enregistrer(0, QStringLiteral("SGBC"), QStringLiteral("1")); }) != QLatin1String("<accepted>"));
        QVERIFY(refusal([&] { banqueops::Supprimer(1, QStringLiteral("X")); }) != QLatin1String("<accepted>"));
        QCOMPARE(db->count(QStringLiteral("banque")), 1);
        TFBanque f;
        f.applySessionPresets();
        QVERIFY(!child<QPushButton>(&f, QStringLiteral("BitBtnNouveau"))->isEnabled());
        QVERIFY(!child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer"))->isEnabled());
    }

    // ---- screen

    void openingCreatesTheLocalCashDeskOnce()
    {
        // The table is emptied first to show that building TFBanque does not create the till: the
        // grid stays empty until CreerCaisseLocale runs.
        db->exec(QStringLiteral("DELETE FROM banque"));
        TFBanque f;
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridBanque"))->rowCount(), 0);
        f.CreerCaisseLocale();
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridBanque"))->rowCount(), 1);
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridBanque"))->item(0, 1)->text(), QStringLiteral("CAISSE LOCALE"));
        // The till is stored with id 1, the id the deletion tests rely on, and its creation is
        // journaled once.
        QCOMPARE(db->scalar(QStringLiteral("SELECT id FROM banque")).toInt(), 1);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = 'Insertion de la caisse locale'")), 1);
        // A second call finds the till and inserts nothing, and only one success sound is recorded
        // across both calls.
        f.CreerCaisseLocale();
        QCOMPARE(db->count(QStringLiteral("banque")), 1);
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
    }

    void screenFlow()
    {
        // BICEC has only a cancelled receipt, so deleting it from the screen must deactivate it
        // rather than remove it.
        const int id = bank(QStringLiteral("BICEC"), QStringLiteral("777"));
        receipt(QStringLiteral("R1"), id, QStringLiteral("A"));
        TFBanque f;
        f.applySessionPresets();
        f.show();
        QCOMPARE(f.windowTitle(), applicationTitle() + QStringLiteral(" - Banques/Caisses"));
        // The two rows are the local cash desk and BICEC.
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridBanque"))->rowCount(), 2);

        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau")), Qt::LeftButton);
        QVERIFY(child<QGroupBox>(&f, QStringLiteral("PanelEdition"))->isVisible());
        // While a bank is being created, the status combo is disabled.
        QVERIFY(!child<QComboBox>(&f, QStringLiteral("ComboBoxStatut"))->isEnabled());
        child<QLineEdit>(&f, QStringLiteral("EditNom"))->setText(QStringLiteral("SGBC"));
        // Only the name was entered, so the empty account collides and the save is refused with
        // the creation duplicate message.
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Il existe une banque portant ce Nom ou ayant ce numéro de compte."));
        child<QLineEdit>(&f, QStringLiteral("EditNumeroCompte"))->setText(QStringLiteral("555"));
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        // With account 555 the save succeeds, and SGBC is the third bank.
        QCOMPARE(db->count(QStringLiteral("banque")), 3);
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnFermerPanel")), Qt::LeftButton);

        // Deleting BICEC (only a cancelled receipt) makes it inactive.
        services.reset();
        // rowWith finds the grid row whose column 1 holds BICEC, and that row becomes the
        // selection.
        child<QTableWidget>(&f, QStringLiteral("DBGridBanque"))->setCurrentCell(rowWith(child<QTableWidget>(&f, QStringLiteral("DBGridBanque")), 1, QStringLiteral("BICEC")), 1);
        // The queued true answers the deletion confirmation asked by the next click.
        services.prompts.answers << true;
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Confirmez-vous cette suppression?")});
        // With the status combo still on its first entry, the now inactive BICEC drops out of the
        // grid.
        QCOMPARE(rowWith(child<QTableWidget>(&f, QStringLiteral("DBGridBanque")), 1, QStringLiteral("BICEC")), -1);
        child<QComboBox>(&f, QStringLiteral("ComboBoxStatut"))->setCurrentIndex(1); // Inactif
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridBanque"))->rowCount(), 1);
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridBanque"))->item(0, 1)->text(), QStringLiteral("BICEC"));
        // The third status entry shows all three banks, whether active or inactive.
        child<QComboBox>(&f, QStringLiteral("ComboBoxStatut"))->setCurrentIndex(2);
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridBanque"))->rowCount(), 3);
    }

    void printedListOfActiveBanks()
    {
        bank(QStringLiteral("AFRILAND"), QStringLiteral("10001"));
        const int old = bank(QStringLiteral("ANCIENNE"), QStringLiteral("20002"));
        // ANCIENNE is made inactive, so the printed list must leave it out.
        db->exec(QStringLiteral("UPDATE banque SET etat = 'A' WHERE id = :i"), {{QStringLiteral("i"), old}});
        QList<TReportDocument> docs;
        // The hook captures each document instead of outputting it, and checks that it was sent as
        // a preview.
        setReportOutputHook([&](const TReportDocument &doc, bool preview, const QString &) {
            QVERIFY(preview);
            docs << doc;
        });
        // This answer goes to the confirmation asked before printing; true lets the report be
        // built.
        services.prompts.answers << true;
        imprimerListeBanques();
        QCOMPARE(services.prompts.texts().first(), QStringLiteral("Confirmez-vous l'opération?"));
        QCOMPARE(docs.size(), 1);
        const TReportDocument &doc = docs.first();
        QCOMPARE(doc.texts(QStringLiteral("QRLabelTitre")).first(), QStringLiteral("Liste des banques"));
        const QString dump = doc.dump();
        QVERIFY(dump.contains(QStringLiteral("\tQRLabelNom\tNon")));
        QVERIFY(dump.contains(QStringLiteral("\tQRLabelNumeroCompte\tNuméro de compte")));
        QVERIFY(dump.contains(QStringLiteral("\tQRDBTextNom\tAFRILAND")));
        QVERIFY(dump.contains(QStringLiteral("\tQRDBTextNumeroCompte\t10001")));
        QVERIFY(!dump.contains(QStringLiteral("ANCIENNE")));
        // For each QRExprNumero line, the text from the fourth tab-separated field on is the
        // running number.
        QStringList numbers;
        for (const QString &line : doc.dumpLines())
            if (line.contains(QStringLiteral("\tQRExprNumero\t")))
                numbers << line.section(QLatin1Char('\t'), 3);
        QCOMPARE(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2")})); // AFRILAND, CAISSE LOCALE
        QVERIFY(doc.texts(QStringLiteral("QRLabelImprimeLe")).first().startsWith(QStringLiteral("Imprimé le ")));
        // The PDF is written under the school test output directory, and nothing here checks its
        // content.
        doc.exportPdf(testOutputDir(QStringLiteral("school")) + QStringLiteral("/liste_banques.pdf"));

        // Declining prints nothing.
        services.prompts.answers << false;
        // The hook is still installed, so a docs size that stays at 1 shows that no document was
        // produced.
        imprimerListeBanques();
        QCOMPARE(docs.size(), 1);
    }

    // ---- reduction reasons

    void reasonRules_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<QString>("message");
        // One message serves zero, negative and non-numeric values of either type.
        const QString bad = QStringLiteral("La valeur de la réduction n'est pas correcte.");
        QTest::newRow("percentage 1") << "Pourcentage" << "1" << "<accepted>";
        // Percentages accept a comma as the decimal separator.
        QTest::newRow("percentage 0,25") << "Pourcentage" << "0,25" << "<accepted>";
        // 1.5 is numeric but above 1, so it gets the percentage range message rather than the
        // general one.
        QTest::newRow("percentage 1.5") << "Pourcentage" << "1.5"
                                        << "Réduction de type Pourcentage.\r\nLa valeur de la réduction doit être > 0 et <= 1";
        QTest::newRow("percentage 0") << "Pourcentage" << "0" << bad;
        QTest::newRow("amount 0") << "Montant variable" << "0" << bad;
        QTest::newRow("amount negative") << "Montant variable" << "-500" << bad;
        QTest::newRow("percentage negative") << "Pourcentage" << "-0.5" << bad;
        QTest::newRow("not a number") << "Montant variable" << "abc" << bad;
        // Spaces inside an amount, as in 15 000, are accepted.
        QTest::newRow("amount") << "Montant variable" << "15 000" << "<accepted>";
        // An empty type is refused before the value is looked at.
        QTest::newRow("no type") << "" << "5" << "Le typde de motif sélectionné n'est pas correct";
    }
    void reasonRules()
    {
        QFETCH(QString, type);
        QFETCH(QString, valeur);
        QFETCH(QString, message);
        // Only motif, type and valeur are filled in; the other members of Saisie keep their
        // defaults.
        motifops::Saisie s;
        s.motif = QStringLiteral("Bourse");
        s.type = type;
        s.valeur = valeur;
        QCOMPARE(refusal([&] { motifops::Enregistrer(s); }), message);
        // A row is stored only for accepted input, so each refusal leaves motif_reduction empty.
        QCOMPARE(db->count(QStringLiteral("motif_reduction")), message == QLatin1String("<accepted>") ? 1 : 0);
    }

    void reasonDateLimit_data()
    {
        // right grants MOTIF_REDUCTION_DATE_LIMITE, and aucune is the state the no-limit box is
        // given before saving.
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("aucune");
        QTest::addColumn<QString>("stored"); // date_limite after the change of a reason limited to 2031-06-30
        // With the right, a ticked box stores NULL, which the test reads back as an empty string.
        QTest::newRow("right, box ticked: no limit") << true << true << "";
        QTest::newRow("right, box unticked: picker date") << true << false << "2031-12-31";
        // Without the right, both widgets are disabled and the stored 2031-06-30 survives whatever
        // is set on them.
        QTest::newRow("no right: limit kept") << false << true << "2031-06-30";
        QTest::newRow("no right, box unticked: limit kept") << false << false << "2031-06-30";
    }
    void reasonDateLimit()
    {
        QFETCH(bool, right);
        QFETCH(bool, aucune);
        QFETCH(QString, stored);
        // The reason starts out limited to 2031-06-30, so each row can show whether the limit is
        // kept, replaced or cleared.
        const int id = db->exec(QStringLiteral("INSERT INTO motif_reduction (motif, typeReduction, valeurReduction, date_limite) "
                                               "VALUES ('Fratrie', 'Pourcentage', 0.1, '2031-06-30')"))
                           .lastInsertId()
                           .toInt();
        session().Droits = right ? QStringList{QStringLiteral("MOTIF_REDUCTION_DATE_LIMITE")} : QStringList{};
        TFormEditMotifReduction d;
        // Loading a reason that has a limit leaves the box unticked and the picker on that date.
        // Both widgets are enabled only with the right.
        d.initialiser(id);
        QCOMPARE(child<QCheckBox>(&d, QStringLiteral("CheckBoxAucuneDateLimite"))->isEnabled(), right);
        QVERIFY(!child<QCheckBox>(&d, QStringLiteral("CheckBoxAucuneDateLimite"))->isChecked());
        QCOMPARE(child<QDateEdit>(&d, QStringLiteral("DateTimePickerDateLimite"))->date(), QDate(2031, 6, 30));
        QCOMPARE(child<QDateEdit>(&d, QStringLiteral("DateTimePickerDateLimite"))->isEnabled(), right);
        // Qt lets code tick and set disabled widgets, so in the no-right rows the widgets do
        // change, and the stored limit must still stay the same.
        child<QCheckBox>(&d, QStringLiteral("CheckBoxAucuneDateLimite"))->setChecked(aucune);
        child<QDateEdit>(&d, QStringLiteral("DateTimePickerDateLimite"))->setDate(QDate(2031, 12, 31));
        // In every row, 0,2 typed with a comma is stored as 0.2.
        child<QLineEdit>(&d, QStringLiteral("EditValeur"))->setText(QStringLiteral("0,2"));
        QTest::mouseClick(child<QPushButton>(&d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        const QVariant v = db->scalar(QStringLiteral("SELECT date_limite FROM motif_reduction WHERE id = :i"), {{QStringLiteral("i"), id}});
        // A NULL date_limite maps to an empty string to match the no-limit row, and any other date
        // is compared in ISO form.
        QCOMPARE(v.isNull() ? QString() : v.toDate().toString(Qt::ISODate), stored);
        QCOMPARE(db->scalar(QStringLiteral("SELECT valeurReduction FROM motif_reduction")).toDouble(), 0.2);
        // One journal line records the old and the new reason names, both Fratrie here.
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = :l"),
                           {{QStringLiteral("l"), QStringLiteral("Modification du Motif de réduction. Ancien Motif : Fratrie-- Nouveau motif :Fratrie")}}),
                 1);
    }

    void reasonScreens()
    {
        session().Droits = QStringList{QStringLiteral("MOTIF_REDUCTION_DATE_LIMITE")};
        // modals.last then returns the TFormEditMotifReduction that the New button opens.
        fixture::ModalCatcher modals;
        TFormGestionMotifReduction f;
        f.applySessionPresets();
        f.show();
        // The list is empty, so Modify shows only a message.
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnModifier")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun motif sélectionné."));
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau")), Qt::LeftButton);
        auto *d = modals.last<TFormEditMotifReduction>();
        // A new reason starts at value 0, with the no-limit box ticked and the date picker
        // disabled.
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("EditValeur"))->text(), QStringLiteral("0"));
        QVERIFY(child<QCheckBox>(d, QStringLiteral("CheckBoxAucuneDateLimite"))->isChecked());
        QVERIFY(!child<QDateEdit>(d, QStringLiteral("DateTimePickerDateLimite"))->isEnabled());
        child<QLineEdit>(d, QStringLiteral("EditMotif"))->setText(QStringLiteral("Enfant du personnel"));
        // Type index 1 shows the percentage explanation with its range.
        child<QComboBox>(d, QStringLiteral("ComboBoxType"))->setCurrentIndex(1);
        QCOMPARE(child<QLabel>(d, QStringLiteral("LabelExplication"))->text(), QStringLiteral("Le pourcentage de réduction à appliquer au frais (> 0 et <=1)"));
        child<QLineEdit>(d, QStringLiteral("EditValeur"))->setText(QStringLiteral("0.5"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        // After a successful save the dialog stays open with the name cleared, and the list behind
        // it already shows the new reason.
        QVERIFY(d->isVisible());
        QVERIFY(child<QLineEdit>(d, QStringLiteral("EditMotif"))->text().isEmpty());
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridMotif"))->rowCount(), 1);
        // Upper case and a doubled space still match Enfant du personnel, so this save is refused
        // as a duplicate.
        child<QLineEdit>(d, QStringLiteral("EditMotif"))->setText(QStringLiteral("ENFANT DU  PERSONNEL"));
        child<QLineEdit>(d, QStringLiteral("EditValeur"))->setText(QStringLiteral("100"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Il existe un motif portant ce Nom."));
        d->close();

        // Search text is bound and escaped.
        child<QLineEdit>(&f, QStringLiteral("EditNom"))->setText(QStringLiteral("%"));
        // A literal percent sign matches nothing, while a lowercase word taken from the middle of
        // the name finds the row.
        f.refresh();
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridMotif"))->rowCount(), 0);
        child<QLineEdit>(&f, QStringLiteral("EditNom"))->setText(QStringLiteral("personnel"));
        f.refresh();
        QCOMPARE(child<QTableWidget>(&f, QStringLiteral("DBGridMotif"))->rowCount(), 1);

        // A reason applied to a fee is kept.
        const int id = db->scalar(QStringLiteral("SELECT id FROM motif_reduction")).toInt();
        // Linking the reason to a fee in reduction_frais makes the deletion refuse with a message.
        db->exec(QStringLiteral("INSERT INTO reduction_frais (id_frais, mat_eleve, id_motif) VALUES (1, 'M1', :i)"),
                 {{QStringLiteral("i"), id}});
        services.reset();
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Impossible de supprimer ce motif de réduction, il a déjé appliqué a certains frais."));
        // Once the link is gone, the queued true confirms the deletion, and the row is removed
        // with a journal line naming the reason.
        db->exec(QStringLiteral("DELETE FROM reduction_frais"));
        services.reset();
        services.prompts.answers << true;
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(db->count(QStringLiteral("motif_reduction")), 0);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = 'Suppression du motif de réduction : Enfant du personnel'")), 1);
    }
};

TUITIONIX_TEST_MAIN(TestBanqueMotif)
} // namespace tst_banquemotif

#include "tst_banquemotif.moc"
