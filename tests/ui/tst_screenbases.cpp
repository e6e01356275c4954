/*
 * Exercises the shared screen bases through two small subclasses: a list over in-memory rows whose
 * delete steps are scripted, and an edit dialog whose write succeeds, refuses or fails on demand.
 * terminer turns a Fin value into the matching exception, so both subclasses end their steps the
 * same way. TestServices records every prompt text, queued answer and played sound. init resets it
 * and gives the session an editable year and the DROIT_ESSAI right before each slot. Each test
 * then reads the outcome back from those records, from widgets found by object name, and from the
 * subclasses' counters.
 */
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"
#include "ui/ScreenHelpers.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <new>
#include <stdexcept>
#include "TestMain.h"

namespace tst_screenbases {

using testsupport::child;

namespace {

// How a scripted operation ends.
enum class Fin { Ok, Refus, Echec };
// Ok returns normally. Refus throws a warning-kind TRefusal and Echec throws a TAppException. The
// screen bases report these two cases differently: the refusal is shown without the common error
// prefix.
void terminer(Fin fin)
{
    if (fin == Fin::Refus)
        throw TRefusal(QStringLiteral("Refusé."), TRefusal::Kind::Warning);
    if (fin == Fin::Echec)
        throw TAppException(QStringLiteral("Panne."));
}

// A list over rows kept in memory, with a deletion flow whose steps the test scripts.
class TListeEssai : public TListScreenBase {
public:
    // The grid, buttons and row source are set up before refresh(), which loads the rows once.
    // chargements is therefore already 1 after construction, which is why deletionFlow measures
    // reloads as a difference from that value.
    explicit TListeEssai(QWidget *parent = nullptr) : TListScreenBase(parent, QStringLiteral("TListeEssai"))
    {
        setupGrid(QStringLiteral("DBGridEssai"), {QStringLiteral("Id"), QStringLiteral("Nom")}, {0});
        setupButtons({QStringLiteral("BitBtnNouveau"), QStringLiteral("Nouveau")},
                     {QStringLiteral("BitBtnModifier"), QStringLiteral("Modifier")},
                     {QStringLiteral("BitBtnSupprimer"), QStringLiteral("Supprimer")},
                     {QStringLiteral("BitBtnFermer"), QStringLiteral("Fermer")});
        // The source returns lignes by value and counts its calls, so a test sees both how often
        // the list was reloaded and what the reload produced.
        setRowSource([this] {
            ++chargements;
            return lignes;
        });
        // Ties Nouveau, Modifier and Supprimer to this right. writeButtonsFollowTheSession checks
        // that Fermer is not tied to it.
        setWriteRight(QStringLiteral("DROIT_ESSAI"));
        refresh();
    }
    using TListScreenBase::setEditPanel;
    using TListScreenBase::setPanelOpen;

    // Two starting rows. cell(row, 1) reads the Nom column, so deleting row 0 acts on 'Un'.
    screenui::TGridRows lignes{{1, QStringLiteral("Un")}, {2, QStringLiteral("Deux")}};
    int chargements = 0;
    // These switches are set by the test before it clicks Supprimer. deleteEntry reads them at
    // click time because it builds a fresh TDeletion on every call.
    bool avecVerification = false;
    bool avecConfirmation = true;
    Fin verification = Fin::Ok;
    Fin operation = Fin::Ok;
    QStringList supprimes;

protected:
    void deleteEntry() override
    {
        TDeletion d;
        d.noSelection = QStringLiteral("Choisissez une ligne.");
        // Without a check step the flow goes straight to the question. The check ignores the row
        // and simply ends as verification says.
        if (avecVerification)
            d.check = [this](int) { terminer(verification); };
        if (avecConfirmation)
            d.confirmation = [this](int row) { return QStringLiteral("Supprimer %1 ?").arg(cell(row, 1).toString()); };
        // terminer runs first, so a failing operation records nothing and leaves lignes intact. On
        // success the row is removed from the source, so the reload shows one row fewer.
        d.operation = [this](int row) {
            terminer(operation);
            supprimes << cell(row, 1).toString();
            lignes.removeAt(row);
        };
        deleteSelected(d);
    }
};

// An edit dialog whose write ends as the test says.
class TDialogueEssai : public TEditDialogBase {
public:
    // The field starts with 'saisie' so saveFlow can tell a cleared form (empty) from one kept as
    // typed.
    TDialogueEssai(Mode mode, Fin fin) : TEditDialogBase(mode, nullptr, QStringLiteral("TDialogueEssai")), m_fin(fin)
    {
        EditNom = screenui::makeEdit(this, QStringLiteral("EditNom"));
        EditNom->setText(QStringLiteral("saisie"));
        form()->addRow(QStringLiteral("Nom :"), EditNom);
        setupButtons({QStringLiteral("BitBtnEnregistrer"), QStringLiteral("&Enregistrer")},
                     {QStringLiteral("BitBtnAnnuler"), QStringLiteral("&Annuler")});
    }
    using TEditFlow::options;
    QLineEdit *EditNom;
    // Counts writeEntry calls. The counter is raised before terminer, so a refused or failed write
    // still counts.
    int ecritures = 0;

protected:
    void writeEntry() override
    {
        ++ecritures;
        terminer(m_fin);
    }
    // saveFlow expects the field to be empty only after a successful new entry; every other case
    // keeps 'saisie'.
    void clearForm() override { EditNom->clear(); }

private:
    Fin m_fin;
};

} // namespace

// The list-screen and edit-dialog bases, the grid text and the catch-all of screen actions.
class TestScreenBases : public QObject {
    Q_OBJECT
    TestServices services;

private slots:
    // services is a member shared by every slot, so it is reset here so that prompts and sounds
    // recorded by one slot do not carry into the next.
    void init()
    {
        services.reset();
        session().CanEditArchive = true;
        session().Droits = QStringList{QStringLiteral("DROIT_ESSAI")};
    }

    // Dates print as dd/MM/yyyy. A date-time adds hh:mm only when its time is not midnight, and
    // seconds are dropped. Doubles use a space for thousands and a comma for decimals, with no
    // decimals when the value is whole, so 29999.9999999 comes out as 30 000. Integers are not
    // grouped (2023 stays 2023), text is left alone, and a null double gives an empty cell.
    void gridText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "05/03/2024";
        QTest::newRow("date-time at midnight") << QVariant(QDateTime(QDate(2024, 12, 31), QTime(0, 0))) << "31/12/2024";
        QTest::newRow("date-time with a time") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(9, 7, 30))) << "02/01/2024 09:07";
        QTest::newRow("whole amount") << QVariant(1500000.0) << "1 500 000";
        QTest::newRow("amount with centimes") << QVariant(-1234.25) << "-1 234,25";
        QTest::newRow("rate") << QVariant(0.125) << "0,125";
        QTest::newRow("small decimal") << QVariant(12.5) << "12,5";
        QTest::newRow("rounding noise") << QVariant(29999.9999999) << "30 000";
        QTest::newRow("whole-number column kept") << QVariant(2023) << "2023";
        QTest::newRow("text kept") << QVariant(QStringLiteral("1.5 kg")) << "1.5 kg";
        QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << "";
    }
    void gridText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(screenui::gridText(value), text);
    }

    // The server's own column types reach the grid formatted, the raw value kept.
    void gridShowsServerValuesInFrenchFormats()
    {
        // The query returns typed columns from the server itself. The cells show formatted text,
        // while screenui::cell still gives back the typed value, e.g. 1234567.5 as a double.
        TestDatabase db;
        QTableWidget grid(0, 4);
        QSqlQuery q;
        QVERIFY_THROWS_NO_EXCEPTION(q = db.exec(QStringLiteral(
            "SELECT CAST('2024-03-05' AS DATE), CAST('2024-03-05 14:30:00' AS DATETIME), "
            "CAST(1234567.5 AS DOUBLE), 42")));
        screenui::fillGrid(&grid, q);
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.item(0, 0)->text(), QStringLiteral("05/03/2024"));
        QCOMPARE(grid.item(0, 1)->text(), QStringLiteral("05/03/2024 14:30"));
        QCOMPARE(grid.item(0, 2)->text(), QStringLiteral("1 234 567,5"));
        QCOMPARE(grid.item(0, 3)->text(), QStringLiteral("42"));
        QCOMPARE(screenui::cell(&grid, 0, 2).toDouble(), 1234567.5);
        QCOMPARE(screenui::cell(&grid, 0, 0).toDate(), QDate(2024, 3, 5));
    }

    // kind selects what the action throws, 0 meaning nothing. Only a TRefusal is shown with its
    // own text alone. Every other exception, whatever its type, gets the common prefix: std
    // exceptions add what(), while bad_alloc and unknown types add a fixed text.
    void attemptCatchesEverything_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("shown");
        const QString common = QStringLiteral("Une erreur est survenue. Opération annulée.\r\n");
        using O = screenui::Outcome;
        QTest::newRow("nothing thrown") << 0 << int(O::Done) << "";
        QTest::newRow("refusal") << 1 << int(O::Refused) << "Refusé.";
        QTest::newRow("application failure") << 2 << int(O::Failed) << common + "Panne.";
        QTest::newRow("library exception") << 3 << int(O::Failed) << common + "format invalide";
        QTest::newRow("out of memory") << 4 << int(O::Failed) << common + "Mémoire insuffisante.";
        QTest::newRow("anything else") << 5 << int(O::Failed) << common + "Erreur inattendue.";
    }
    void attemptCatchesEverything()
    {
        QFETCH(int, kind);
        QFETCH(int, outcome);
        QFETCH(QString, shown);
        auto action = [kind] {
            switch (kind) {
            case 1: throw TRefusal(QStringLiteral("Refusé."), TRefusal::Kind::Warning);
            case 2: throw TAppException(QStringLiteral("Panne."));
            case 3: throw std::runtime_error("format invalide");
            case 4: throw std::bad_alloc();
            case 5: throw 42;
            default: break;
            }
        };
        screenui::Outcome got = screenui::Outcome::Done;
        // run must swallow every exception, even a thrown int, and turn it into an Outcome.
        QVERIFY_THROWS_NO_EXCEPTION(got = screenui::run(action));
        QCOMPARE(int(got), outcome);
        QCOMPARE(services.prompts.lastText(), shown);
        // Any throw, refusal included, plays the Echec sound; a clean run plays nothing.
        QCOMPARE(services.sounds.played, kind == 0 ? QList<TSound>{} : QList<TSound>{TSound::Echec});
        // Reset so the second call starts from empty records. attempt then runs the same action
        // and must return true only when run would give Done.
        services.reset();
        QCOMPARE(screenui::attempt(action), outcome == int(screenui::Outcome::Done));
    }

    // Each row scripts one click on Supprimer, and together the rows fix the order of steps. With
    // no selection the flow stops on the noSelection text. The check runs before the question, so
    // a refusal never asks. A 'no' answer ends silently with no reload. Only an operation that
    // actually ran, whether it succeeded or failed, triggers a reload.
    void deletionFlow_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("check");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QList<TSound>>("sounds");
        QTest::addColumn<int>("loads");
        const QString common = QStringLiteral("Une erreur est survenue. Opération annulée.\r\n");
        QTest::newRow("no row") << false << true << int(Fin::Ok) << true << QVariantList{} << int(Fin::Ok)
                                << QStringList{"Choisissez une ligne."} << QStringList{} << QList<TSound>{} << 0;
        QTest::newRow("check refuses before asking") << true << true << int(Fin::Refus) << true << QVariantList{}
                                                     << int(Fin::Ok) << QStringList{"Refusé."} << QStringList{}
                                                     << QList<TSound>{TSound::Echec} << 0;
        QTest::newRow("answer no") << true << true << int(Fin::Ok) << true << QVariantList{false} << int(Fin::Ok)
                                   << QStringList{"Supprimer Un ?"} << QStringList{} << QList<TSound>{} << 0;
        QTest::newRow("answer yes") << true << true << int(Fin::Ok) << true << QVariantList{true} << int(Fin::Ok)
                                    << QStringList{"Supprimer Un ?"} << QStringList{"Un"}
                                    << QList<TSound>{TSound::Succes} << 1;
        QTest::newRow("without question") << true << false << int(Fin::Ok) << false << QVariantList{} << int(Fin::Ok)
                                          << QStringList{} << QStringList{"Un"} << QList<TSound>{TSound::Succes} << 1;
        // The failure is reported after the question, with the common prefix, and plays Echec. The
        // list is still reloaded, so the grid matches the untouched source.
        QTest::newRow("operation fails, list reloaded") << true << false << int(Fin::Ok) << true << QVariantList{true}
                                                        << int(Fin::Echec)
                                                        << QStringList{"Supprimer Un ?", common + "Panne."}
                                                        << QStringList{} << QList<TSound>{TSound::Echec} << 1;
    }
    void deletionFlow()
    {
        QFETCH(bool, selected);
        QFETCH(bool, checked);
        QFETCH(int, check);
        QFETCH(bool, confirmed);
        QFETCH(QVariantList, answers);
        QFETCH(int, operation);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, deleted);
        QFETCH(QList<TSound>, sounds);
        QFETCH(int, loads);
        TListeEssai f;
        f.show();
        auto *grid = child<QTableWidget>(&f, QStringLiteral("DBGridEssai"));
        // The base selects the first row when the list is shown, so row 0 ('Un') is the one
        // deleted unless the selection is cleared.
        QCOMPARE(grid->currentRow(), 0);
        if (!selected)
            grid->setCurrentCell(-1, -1);
        f.avecVerification = checked;
        f.verification = Fin(check);
        f.avecConfirmation = confirmed;
        f.operation = Fin(operation);
        services.prompts.answers = answers;
        const int before = f.chargements;
        QTest::mouseClick(child<QPushButton>(&f, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.texts(), shown);
        QCOMPARE(f.supprimes, deleted);
        QCOMPARE(services.sounds.played, sounds);
        QCOMPARE(f.chargements - before, loads);
        // After any reload the grid must hold exactly the rows left in lignes.
        QCOMPARE(grid->rowCount(), int(f.lignes.size()));
    }

    // The three write buttons need both an editable year and DROIT_ESSAI; losing either one
    // disables them. Fermer stays enabled in every case.
    void writeButtonsFollowTheSession_data()
    {
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("writable year with the right") << true << true << true;
        QTest::newRow("archived year") << false << true << false;
        QTest::newRow("without the right") << true << false << false;
    }
    void writeButtonsFollowTheSession()
    {
        QFETCH(bool, canEdit);
        QFETCH(bool, right);
        QFETCH(bool, enabled);
        session().CanEditArchive = canEdit;
        session().Droits = right ? QStringList{QStringLiteral("DROIT_ESSAI")} : QStringList{};
        TListeEssai f;
        // Presets are applied explicitly, after the session has been changed and the screen built.
        f.applySessionPresets();
        for (const char *name : {"BitBtnNouveau", "BitBtnModifier", "BitBtnSupprimer"})
            QCOMPARE(child<QPushButton>(&f, QLatin1String(name))->isEnabled(), enabled);
        QVERIFY(child<QPushButton>(&f, QStringLiteral("BitBtnFermer"))->isEnabled());
    }

    // While the inline panel is open, the list cannot be changed under it.
    void openPanelLocksTheList()
    {
        TListeEssai f;
        auto *panel = new TEditPanel(&f);
        panel->setupButtons({QStringLiteral("BitBtnValider"), QStringLiteral("&Valider")}, {}, {});
        f.setEditPanel(panel);
        f.applySessionPresets();
        f.show();
        // Opening disables the grid and every button, Fermer included, so the selected row cannot
        // change while it is being edited.
        f.setPanelOpen(true);
        QVERIFY(panel->isVisible());
        for (const char *name : {"BitBtnNouveau", "BitBtnModifier", "BitBtnSupprimer", "BitBtnFermer"})
            QVERIFY(!child<QPushButton>(&f, QLatin1String(name))->isEnabled());
        QVERIFY(!child<QTableWidget>(&f, QStringLiteral("DBGridEssai"))->isEnabled());
        // The session presets do not unlock an open panel.
        f.applySessionPresets();
        QVERIFY(!child<QPushButton>(&f, QStringLiteral("BitBtnNouveau"))->isEnabled());
        // Closing unlocks the list again. Nouveau comes back enabled because init gave the session
        // an editable year and the right.
        f.setPanelOpen(false);
        QVERIFY(!panel->isVisible());
        QVERIFY(child<QPushButton>(&f, QStringLiteral("BitBtnNouveau"))->isEnabled());
        QVERIFY(child<QTableWidget>(&f, QStringLiteral("DBGridEssai"))->isEnabled());
    }

    // A successful new entry clears the form and stays open unless closeAfterNew is set. A
    // successful edit closes and keeps the text. A refusal never closes, even with
    // closeEditOnFailure. A failure closes only an edit, and only with that option. saved fires
    // once on success and never otherwise, and the sound tells success from failure.
    void saveFlow_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("fin");
        QTest::addColumn<bool>("closeEditOnFailure");
        QTest::addColumn<bool>("closeAfterNew");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QList<TSound>>("sounds");
        QTest::newRow("new entry: cleared for the next") << false << int(Fin::Ok) << false << false << true << ""
                                                         << 1 << QList<TSound>{TSound::Succes};
        QTest::newRow("new entry, one per opening") << false << int(Fin::Ok) << false << true << false << "" << 1
                                                    << QList<TSound>{TSound::Succes};
        QTest::newRow("edit: closed") << true << int(Fin::Ok) << false << false << false << "saisie" << 1
                                      << QList<TSound>{TSound::Succes};
        QTest::newRow("new refused: input kept") << false << int(Fin::Refus) << false << false << true << "saisie"
                                                 << 0 << QList<TSound>{TSound::Echec};
        QTest::newRow("edit refused: stays open") << true << int(Fin::Refus) << true << false << true << "saisie" << 0
                                                  << QList<TSound>{TSound::Echec};
        QTest::newRow("edit failed: stays open") << true << int(Fin::Echec) << false << false << true << "saisie" << 0
                                                 << QList<TSound>{TSound::Echec};
        QTest::newRow("edit failed, closing kind") << true << int(Fin::Echec) << true << false << false << "saisie"
                                                   << 0 << QList<TSound>{TSound::Echec};
        QTest::newRow("new failed: input kept") << false << int(Fin::Echec) << true << false << true << "saisie" << 0
                                                << QList<TSound>{TSound::Echec};
    }
    void saveFlow()
    {
        QFETCH(bool, edit);
        QFETCH(int, fin);
        QFETCH(bool, closeEditOnFailure);
        QFETCH(bool, closeAfterNew);
        QFETCH(bool, open);
        QFETCH(QString, field);
        QFETCH(int, saved);
        QFETCH(QList<TSound>, sounds);
        TDialogueEssai d(edit ? TEditFlow::Mode::Edit : TEditFlow::Mode::New, Fin(fin));
        d.options().closeEditOnFailure = closeEditOnFailure;
        d.options().closeAfterNew = closeAfterNew;
        int savedCount = 0;
        connect(&d, &TEditDialogBase::saved, this, [&] { ++savedCount; });
        d.show();
        QTest::mouseClick(child<QPushButton>(&d, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        // Exactly one write per click, whatever the outcome.
        QCOMPARE(d.ecritures, 1);
        QCOMPARE(d.isVisible(), open);
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("EditNom"))->text(), field);
        QCOMPARE(savedCount, saved);
        QCOMPARE(services.sounds.played, sounds);
    }

    void cancelClosesWithoutWriting()
    {
        TDialogueEssai d(TEditFlow::Mode::New, Fin::Ok);
        d.show();
        // Annuler closes without calling writeEntry, even in New mode where the write would
        // succeed.
        QTest::mouseClick(child<QPushButton>(&d, QStringLiteral("BitBtnAnnuler")), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.ecritures, 0);
    }
};

TUITIONIX_TEST_MAIN(TestScreenBases)
} // namespace tst_screenbases

#include "tst_screenbases.moc"
