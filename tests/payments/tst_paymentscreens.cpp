/*
 * Drives the any-amount, per-fee and group payment screens through their widgets against a new
 * test database for each test, then checks the prompts, sounds, database rows and report outputs
 * they leave. init builds a school, a cashier and two students owing fees, and installs two hooks:
 * one records every report sent to preview or printer, or throws a set printer error, and the
 * other replaces the receipt preview, records it, runs an optional callback while it is open and
 * answers whether the user printed from it. Tests read those records through sorties and genres,
 * and steer the hooks through panneImpression, imprimeDepuisApercu and pendantApercu.
 * minuteSuivante moves the clock stored in the database a minute at a time, so consecutive
 * payments pass the guard against a second payment within 10 seconds, and cleanup removes both
 * hooks before dropping the database.
 */
#include "PaymentFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/TransactionOutcome.h"
#include "fees/UnitFraisEleve.h"
#include "payments/ImpressionRecu.h"
#include "payments/UnitFormVersementParGroupe.h"
#include "payments/UnitVersementPension.h"
#include "reports/ReportOutput.h"
#include "ui/MoneyEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include "TestMain.h"

namespace tst_paymentscreens {

using testsupport::child;
using testsupport::ModalCatcher;

// The three payment screens driven as a bursar would: what they show, what
// they refuse, what they record and what they print.
class TestPaymentScreens : public QObject {
    Q_OBJECT
    TestServices services;
    // A new database is built for every test in init and dropped in cleanup, so no row written by
    // one test reaches the next.
    std::unique_ptr<TestDatabase> db;
    // The time the screens see; it is held here and written to the database by payfix::horloge, so
    // both must move together, which minuteSuivante does.
    QDateTime maintenant;
    // Ids returned by payfix::frais for the two fees every student gets in init; tests pass them
    // back to the payment functions.
    int fraisA = 0, fraisB = 0;

    // One report that reached the preview or the printer, as caught by the two hooks installed in
    // init; tests compare these in the order they were produced.
    struct Sortie {
        QString genre; // "aperçu" or "impression"
        // Taken from doc.pageCount() when the output is caught; genres shows it next to the kind,
        // for example "impression:1".
        int pages = 0;
        QString titre;
        // The whole document is kept, so a test can read named texts from it, dump it, check its
        // page size or export it to PDF after the screen has closed.
        TReportDocument doc;
    };
    // Cleared in init and appended to by both hooks, so its order is the order in which the screen
    // produced its outputs.
    QList<Sortie> sorties;
    // Returned by the preview hook as the user's answer: true means the receipt was printed from
    // the preview, after which the any-amount screen prints the second copy when two copies are
    // set.
    bool imprimeDepuisApercu = false;
    QString panneImpression;            // printing fails with this text when set
    std::function<void()> pendantApercu; // runs while a receipt preview is open

    // Advances the clock by 60 seconds in both places; a minute is well past the 10-second window
    // in which a second payment is refused, so the next payment is not turned down by that guard.
    void minuteSuivante()
    {
        maintenant = maintenant.addSecs(60);
        payfix::horloge(*db, maintenant);
    }
    // Rows of a table as counted by the test database; used to prove that a refused or failed
    // payment wrote nothing.
    int nombre(const QString &table) { return db->count(table); }
    // Reduces the outputs to "kind:pages" strings, for example "aperçu:1" then "impression:1", so
    // a whole sequence can be checked in one comparison.
    QStringList genres() const
    {
        QStringList out;
        for (const Sortie &s : sorties)
            out << s.genre + QLatin1Char(':') + QString::number(s.pages);
        return out;
    }
    // Fails the test when the button is missing or disabled instead of clicking a widget that
    // would ignore the click; the button's name is printed so the failing step is easy to find.
    static void clic(QWidget *parent, const QString &bouton)
    {
        auto *b = child<QPushButton>(parent, bouton);
        QVERIFY(b);
        QVERIFY2(b->isEnabled(), qPrintable(bouton));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Clicks the box where its square is, as a user would.
    static void cocher(QAbstractButton *b)
    {
        QVERIFY(b);
        // QTest::mouseClick targets the widget's centre by default; this point is 6 pixels from
        // the left edge at half height instead.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Each character goes in as its own key event carrying that character as text, so the field's
    // key handling runs for every keystroke as it would for a user, which setText skips.
    static void taper(QWidget *w, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Select-all then Delete empties the field through the same key handling before the new text
    // is typed.
    static void retaper(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        taper(e, text);
    }
    // A missing field yields "<absent>", so a wrong name shows up as a failed comparison instead
    // of a null dereference.
    static QString texte(QWidget *w, const QString &nom)
    {
        auto *e = child<QLineEdit>(w, nom);
        return e ? e->text() : QStringLiteral("<absent>");
    }
    // The receipt with the highest numero for the student; tests call it right after a payment to
    // get the number just issued.
    QString recuDe(const QString &mat)
    {
        return db->scalar(QStringLiteral("SELECT numero FROM recu WHERE mat_eleve = :m ORDER BY numero DESC LIMIT 1"),
                          {{QStringLiteral("m"), mat}})
            .toString();
    }

    // Opens a screen through its entry point, as the student picker does.
    QDialog *ouvrir(ModalCatcher &m, const QString &ecran, const QString &mat)
    {
        // Any name other than "arbitraire" opens the per-fee screen; the result is the last dialog
        // of that type ModalCatcher saw, which tests expect to be null when the screen refused to
        // open.
        if (ecran == QLatin1String("arbitraire")) {
            TVersementPensionArbitraire::open(nullptr, mat);
            return m.last<TVersementPensionArbitraire>();
        }
        TVersementPensionParFrais::open(nullptr, mat);
        return m.last<TVersementPensionParFrais>();
    }
    // The two screens name their confirm button differently, so tests that run on both screens
    // pick it here.
    static QString boutonValider(const QString &ecran)
    {
        return ecran == QLatin1String("arbitraire") ? QStringLiteral("BitBtnValider") : QStringLiteral("BitBtnEnregistrer");
    }

    // Writes the document as a PDF into the payments test output folder and fails the test if the
    // export throws.
    void exporter(const TReportDocument &doc, const QString &nom)
    {
        QVERIFY_THROWS_NO_EXCEPTION(doc.exportPdf(QDir(testOutputDir(QStringLiteral("payments"))).filePath(nom)));
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        // Recorded prompts and sounds start empty, so each test sees only what its own screen
        // showed or played.
        services.reset();
        sorties.clear();
        imprimeDepuisApercu = false;
        panneImpression.clear();
        pendantApercu = nullptr;
        payfix::ecole(*db);
        payfix::caissier();
        // Granted to every test so the reduction box can be enabled; montant takes it away again.
        session().Droits << QStringLiteral("REDUCTION_FRAIS_PAR_ELEVE");
        // Fixed starting time; its day appears in the group balance title checked in
        // groupeFinAFin.
        maintenant = QDateTime(QDate(2025, 1, 6), QTime(8, 0));
        payfix::horloge(*db, maintenant);
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('Collège Bilingue de la Cité')"));
        // Fee A is 50 000 in two instalments and fee B is 40 000 in one, so a student given both
        // at full price owes 90 000.
        fraisA = payfix::frais(*db, QStringLiteral("A - Scolarité"), 1, {30000, 20000});
        fraisB = payfix::frais(*db, QStringLiteral("B - Examen"), 2, {40000});
        payfix::eleve(*db, QStringLiteral("E1"), QStringLiteral("Mbida"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        payfix::eleve(*db, QStringLiteral("E2"), QStringLiteral("Fon"), QStringLiteral("Grace"), QStringLiteral("6EB"));
        // E1 owes 85 000 after a reduction of 5 000 on fee A; E2 owes 90 000.
        payfix::donner(*db, QStringLiteral("E1"), fraisA, {30000, 15000});
        // The instalment amounts given to E1 for fee A just above, 30 000 + 15 000 = 45 000, equal
        // fee A's 50 000 less this 5 000; the screens show 50 000, 5 000 and 45 000 for that fee.
        payfix::motifReduction(*db, QStringLiteral("E1"), fraisA, 5000, QStringLiteral("Fratrie"));
        payfix::donner(*db, QStringLiteral("E1"), fraisB);
        // E2 gets both fees at full price, with no reduction and no payment, and is used where a
        // first payment is needed.
        payfix::donner(*db, QStringLiteral("E2"), fraisA);
        payfix::donner(*db, QStringLiteral("E2"), fraisB);
        // Every report output passes here; when panneImpression is set a print (not a preview)
        // throws that text as an application error and nothing is recorded for it, which is how
        // echecImpression makes the printer fail.
        setReportOutputHook([this](const TReportDocument &doc, bool preview, const QString &titre) {
            if (!preview && !panneImpression.isEmpty())
                throw TAppException(panneImpression);
            sorties << Sortie{preview ? QStringLiteral("aperçu") : QStringLiteral("impression"), doc.pageCount(), titre,
                              doc};
        });
        // Receipt previews come here instead of opening a window: the preview is recorded,
        // pendantApercu runs while the payment is still being handled, and the return value tells
        // the screen whether the user printed from the preview.
        impressionrecu::setApercu([this](const TReportDocument &doc, const QString &titre) {
            sorties << Sortie{QStringLiteral("aperçu"), doc.pageCount(), titre, doc};
            if (pendantApercu)
                pendantApercu();
            return imprimeDepuisApercu;
        });
    }
    void cleanup()
    {
        // Both hooks capture this test object, so they are removed before the next test can
        // trigger them.
        setReportOutputHook(nullptr);
        impressionrecu::setApercu({});
        db.reset();
    }

    // A user who may collect none of the student's fees, or (per fee) a
    // student with nothing left on them, gets a warning and no screen.
    void ouvertureRefusee_data()
    {
        QTest::addColumn<QString>("ecran");
        QTest::addColumn<bool>("toutPaye");
        QTest::addColumn<QString>("message");
        const QString nonAutorise = QStringLiteral(
            "Vous n'êtes pas autorisé à percevoir les frais restants pour cet élève.\r\nContactez votre administrateur "
            "pour qu'il vérifie qu'il a paramétré les frais que vous avez le droit de percevoir avec votre compte");
        QTest::newRow("any amount, no authorised fee") << "arbitraire" << false << nonAutorise;
        QTest::newRow("per fee, no authorised fee") << "parfrais" << false << nonAutorise;
        QTest::newRow("per fee, everything paid")
            << "parfrais" << true
            << QStringLiteral("Cet élève n'a plus aucun frais restant à payer parmi ceux que vous êtes autorisé à percevoir.");
    }
    void ouvertureRefusee()
    {
        QFETCH(QString, ecran);
        QFETCH(bool, toutPaye);
        QFETCH(QString, message);
        // Paying E1's full 85 000 leaves nothing owed on any fee the cashier may collect.
        if (toutPaye) {
            TResultatVersement r;
            QVERIFY_THROWS_NO_EXCEPTION(r = enregistrerVersement(QStringLiteral("E1"), 85000));
        } else {
            // Fees are authorised, but only to another cashier.
            db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES ('autre', SHA1('x'), '1', 'Autre')"));
            // Both fees are linked to another user only, so the current cashier has no authorised
            // fee for E1.
            db->exec(QStringLiteral("INSERT INTO auth_frais (id_frais, login_utilisateur) VALUES (:a, 'autre'), (:b, 'autre')"),
                     {{QStringLiteral("a"), fraisA}, {QStringLiteral("b"), fraisB}});
        }
        ModalCatcher m;
        // A refused opening returns no dialog and opens no modal window; the only prompt is the
        // warning.
        QVERIFY(!ouvrir(m, ecran, QStringLiteral("E1")));
        QVERIFY(m.opened.isEmpty());
        QCOMPARE(services.prompts.texts(), QStringList{message});
    }

    // The screen of any amount shows the student and his balance on the fees
    // the user may collect, the amount preset and limited to it.
    void champsArbitraire()
    {
        ModalCatcher m;
        QDialog *w = ouvrir(m, QStringLiteral("arbitraire"), QStringLiteral("E1"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), applicationTitle() + QStringLiteral(" -- Effectuer un versement arbitraire"));
        QCOMPARE(texte(w, QStringLiteral("EditEleve")), QStringLiteral("E1 -- Mbida Paul"));
        QCOMPARE(texte(w, QStringLiteral("EditClasse")), QStringLiteral("6EA -- 6ème A"));
        // 90 000 is fees A and B at full price; 5 000 of reduction leaves 85 000, which is also
        // the preset amount and its maximum below.
        QCOMPARE(texte(w, QStringLiteral("EditAVerser")), QStringLiteral("90 000"));
        QCOMPARE(texte(w, QStringLiteral("EditMontantReduction")), QStringLiteral("5 000"));
        QCOMPARE(texte(w, QStringLiteral("EditDejaVerse")), QStringLiteral("0"));
        QCOMPARE(texte(w, QStringLiteral("EditResteAVerser")), QStringLiteral("85 000"));
        auto *montant = child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"));
        QVERIFY(montant);
        QCOMPARE(montant->text(), QStringLiteral("85 000"));
        QCOMPARE(montant->maximum(), 85000.0);
        // Preview is on by default, so tests that want the printer untick it.
        QVERIFY(child<QCheckBox>(w, QStringLiteral("CheckBoxApercu"))->isChecked());
        auto *reduction = child<QCheckBox>(w, QStringLiteral("CheckBoxReduction"));
        QVERIFY(reduction->isEnabled() && !reduction->isChecked());
        QVERIFY(!child<QPushButton>(w, QStringLiteral("BitBtnAppliquerReduction"))->isEnabled());
        // One bank only by default: no choice.
        QVERIFY(!child<QWidget>(w, QStringLiteral("GroupBoxBanque"))->isEnabled());
        QCOMPARE(child<QComboBox>(w, QStringLiteral("ComboBoxBanque"))->count(), 0);
    }

    // Holders of the fees-per-student right see the student's fee screen first.
    void ecranDesFraisDAbord_data()
    {
        QTest::addColumn<bool>("droit");
        QTest::addColumn<QStringList>("ecrans");
        QTest::newRow("with the right") << true
                                        << QStringList{QStringLiteral("TFormParametrageFraisParEleve"),
                                                       QStringLiteral("TVersementPensionArbitraire")};
        QTest::newRow("without") << false << QStringList{QStringLiteral("TVersementPensionArbitraire")};
    }
    void ecranDesFraisDAbord()
    {
        QFETCH(bool, droit);
        QFETCH(QStringList, ecrans);
        if (droit)
            session().Droits << QStringLiteral("PARAMETRE_FRAIS_PAR_ELEVE");
        ModalCatcher m;
        TVersementPensionArbitraire::open(nullptr, QStringLiteral("E1"));
        QStringList ouverts;
        // m.opened holds every dialog opened during the call, in order; one already deleted is
        // listed as "<deleted>" so the comparison still shows it.
        for (const auto &d : m.opened)
            ouverts << (d ? d->objectName() : QStringLiteral("<deleted>"));
        QCOMPARE(ouverts, ecrans);
    }

    // The amount against the balance, in whole centimes, on both screens.
    void montant_data()
    {
        QTest::addColumn<QString>("ecran");
        QTest::addColumn<QString>("saisi");
        QTest::addColumn<QString>("message"); // empty: recorded
        QTest::addColumn<double>("enregistre");
        // The refusal text when the amount exceeds the balance; the group screen uses the same
        // words.
        const QString auDela = QStringLiteral("Le montant du versement doit être inférieur ou égale au reste à payer.");
        QTest::newRow("any amount: the whole balance") << "arbitraire" << "85 000" << QString() << 85000.0;
        // "12 500,50" uses a space between thousands and a comma before decimals, giving 12
        // 500.50.
        QTest::newRow("any amount: part, typed the French way") << "arbitraire" << "12 500,50" << QString() << 12500.5;
        QTest::newRow("any amount: one franc more") << "arbitraire" << "85 001" << auDela << 0.0;
        // 85 000.01 is one centime over the balance and is refused, so the comparison is not
        // rounded to whole francs.
        QTest::newRow("any amount: one centime more") << "arbitraire" << "85000,01" << auDela << 0.0;
        QTest::newRow("any amount: zero")
            << "arbitraire" << "0" << QStringLiteral("Operation annullée.\r\nImpossible d'enregistrer un versement nul.")
            << 0.0;
        QTest::newRow("any amount: empty")
            << "arbitraire" << "" << QStringLiteral("Operation annullée.\r\nImpossible d'enregistrer un versement nul.")
            << 0.0;
        // Non-numeric input is refused with the money module's own text rather than the
        // zero-amount message.
        QTest::newRow("any amount: letters") << "arbitraire" << "12x" << money::invalidAmountText() << 0.0;
        // Fee A: 50 000 less 5 000 of reduction.
        QTest::newRow("per fee: the whole balance") << "parfrais" << "45000" << QString() << 45000.0;
        // 45 001 is one franc above fee A's balance of 45 000.
        QTest::newRow("per fee: one franc more") << "parfrais" << "45001" << auDela << 0.0;
        QTest::newRow("per fee: zero")
            << "parfrais" << "0,00" << QStringLiteral("Opération annullée.\r\nImpossible d'enregistrer un versement nul.")
            << 0.0;
    }
    void montant()
    {
        QFETCH(QString, ecran);
        QFETCH(QString, saisi);
        QFETCH(QString, message);
        QFETCH(double, enregistre);
        // Without the reduction right and with reductions allowed after payment, validating asks
        // no question, so the only prompt is the refusal being tested.
        session().Droits.removeAll(QStringLiteral("REDUCTION_FRAIS_PAR_ELEVE"));
        payfix::parametre(*db, QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                          QStringLiteral("1"));
        ModalCatcher m;
        QPointer<QDialog> w = ouvrir(m, ecran, QStringLiteral("E1"));
        QVERIFY(w);
        auto *montant = child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"));
        // Amounts above the limit cannot be typed; they are set as a paste
        // past the field's checks would.
        montant->setText(saisi);
        clic(w, boutonValider(ecran));
        if (message.isEmpty()) {
            QVERIFY2(services.prompts.shown.isEmpty(), qPrintable(services.prompts.texts().join(QLatin1Char('|'))));
            QVERIFY(!w->isVisible());
            // Only one receipt can exist here, so the unfiltered query reads the amount just
            // recorded.
            QCOMPARE(db->scalar(QStringLiteral("SELECT montant_du_versement FROM recu")).toDouble(), enregistre);
            QCOMPARE(services.sounds.played.last(), TSound::Succes);
        } else {
            QCOMPARE(services.prompts.texts(), QStringList{message});
            QCOMPARE(nombre(QStringLiteral("recu")), 0);
            QVERIFY(w->isVisible());
            // A refused amount is neither reformatted nor cleared.
            QCOMPARE(montant->text(), saisi); // kept as typed
            QVERIFY(sorties.isEmpty());
        }
    }

    // With several banks: the cash desk of id 1 needs no reference and keeps
    // the receipt number as one; another bank needs the slip's reference.
    void banque_data()
    {
        QTest::addColumn<QString>("parametre");
        QTest::addColumn<QString>("banque"); // empty: no choice offered
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("idBanque");
        QTest::addColumn<QString>("quitancier"); // "#": the receipt number
        // Parameter "0" offers no bank choice and records the cash desk, id 1, with the receipt
        // number as slip number.
        QTest::newRow("one bank: the cash desk") << "0" << "" << "" << "" << 1 << "#";
        QTest::newRow("cash desk chosen, no reference") << "1" << "CAISSE LOCALE" << "" << "" << 1 << "#";
        QTest::newRow("cash desk chosen, reference typed") << "1" << "CAISSE LOCALE" << "R-1" << "" << 1 << "#";
        // Banque Centrale has id 2, and its typed reference is stored as the slip number.
        QTest::newRow("bank with its reference") << "1" << "Banque Centrale" << "BC-778" << "" << 2 << "BC-778";
        // A reference of two spaces counts as none and is refused; idBanque and quitancier are not
        // read on this row.
        QTest::newRow("bank without reference")
            << "1" << "Banque Centrale" << "  " << QStringLiteral("Pour un versement effectué dans la banque Banque Centrale,\r\n"
                                                                 "vous devez saisir le numéro de reférence du reçu fourni "
                                                                 "par la banque.")
            << 0 << "";
    }
    void banque()
    {
        QFETCH(QString, parametre);
        QFETCH(QString, banque);
        QFETCH(QString, reference);
        QFETCH(QString, message);
        QFETCH(int, idBanque);
        QFETCH(QString, quitancier);
        payfix::parametre(*db, QStringLiteral("TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK"), parametre);
        // Queued answer for the confirmation of a student's first payment, since reductions are
        // not set to stay open after payment here.
        services.prompts.answers << true; // first payment
        ModalCatcher m;
        QPointer<QDialog> w = ouvrir(m, QStringLiteral("arbitraire"), QStringLiteral("E1"));
        QVERIFY(w);
        auto *groupe = child<QWidget>(w, QStringLiteral("GroupBoxBanque"));
        auto *liste = child<QComboBox>(w, QStringLiteral("ComboBoxBanque"));
        auto *ref = child<QLineEdit>(w, QStringLiteral("EditRefBanque"));
        QCOMPARE(groupe->isEnabled(), !banque.isEmpty());
        if (!banque.isEmpty()) {
            // Banks are listed by name, so Banque Centrale comes before CAISSE LOCALE and is
            // preselected; the test then picks the row's bank.
            QCOMPARE(liste->currentText(), QStringLiteral("Banque Centrale")); // first by name
            QVERIFY(ref->text().isEmpty());
            liste->setCurrentIndex(liste->findText(banque));
            taper(ref, reference);
        }
        clic(w, QStringLiteral("BitBtnValider"));
        // On a refusal the chosen bank stays selected and nothing is written.
        if (!message.isEmpty()) {
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{message});
            QCOMPARE(nombre(QStringLiteral("recu")), 0);
            QVERIFY(w->isVisible());
            QCOMPARE(liste->currentText(), banque);
            return;
        }
        const QString numero = recuDe(QStringLiteral("E1"));
        QVERIFY(!numero.isEmpty());
        // Only one receipt exists, so the unfiltered reads give this payment's bank and slip
        // number.
        QCOMPARE(db->scalar(QStringLiteral("SELECT id_banque FROM recu")).toInt(), idBanque);
        QCOMPARE(db->scalar(QStringLiteral("SELECT numero_quitancier FROM recu")).toString(),
                 quitancier == QLatin1String("#") ? numero : quitancier);
    }

    // With reductions closed by a payment ("0"), the first payment asks for
    // confirmation ("No" keeps the screen as it was) and the reduction box is
    // disabled afterwards; at "1" nothing is asked and the box stays enabled.
    void premierVersement_data()
    {
        QTest::addColumn<QString>("ecran");
        QTest::addColumn<QString>("parametre");
        QTest::addColumn<QString>("question"); // empty: none asked
        const QString arbitraire = QStringLiteral("Une fois ce versement validé, il ne sera plus possible de réduire les "
                                                  "frais pour cet élève\r\nConfirmez-vous ce versement?");
        const QString parFrais = QStringLiteral("Une fois ce versement validé, il ne sera plus possible de réduire ce "
                                                "frais pour cet élève\r\nConfirmez-vous ce versement?");
        QTest::newRow("any amount, closed by a payment") << "arbitraire" << "0" << arbitraire;
        QTest::newRow("any amount, allowed after payment") << "arbitraire" << "1" << QString();
        QTest::newRow("per fee, closed by a payment") << "parfrais" << "0" << parFrais;
        QTest::newRow("per fee, allowed after payment") << "parfrais" << "1" << QString();
    }
    void premierVersement()
    {
        QFETCH(QString, ecran);
        QFETCH(QString, parametre);
        QFETCH(QString, question);
        // "0" closes reductions once a first payment is made, so the screen asks; "1" keeps them
        // open and asks nothing.
        payfix::parametre(*db, QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                          parametre);
        ModalCatcher m;
        // E2 has neither reduction nor payment, so this is his first payment.
        QPointer<QDialog> w = ouvrir(m, ecran, QStringLiteral("E2"));
        QVERIFY(w);
        QVERIFY(child<QCheckBox>(w, QStringLiteral("CheckBoxReduction"))->isEnabled());
        auto *montant = child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"));
        retaper(montant, QStringLiteral("10000"));
        if (!question.isEmpty()) {
            // Answering No records nothing and keeps the screen open with the amount as typed: 10
            // 000 francs is 1 000 000 centimes.
            services.prompts.answers << false;
            clic(w, boutonValider(ecran));
            QCOMPARE(services.prompts.texts(), QStringList{question});
            QCOMPARE(nombre(QStringLiteral("recu")), 0);
            QVERIFY(w->isVisible());
            QCOMPARE(montant->centimes(), qint64(1000000));
            // Prompts are cleared and Yes is queued, so the second click is confirmed and the
            // prompt list holds only this one question.
            services.prompts.clear();
            services.prompts.answers << true;
        }
        clic(w, boutonValider(ecran));
        QCOMPARE(services.prompts.texts(), question.isEmpty() ? QStringList{} : QStringList{question});
        QCOMPARE(nombre(QStringLiteral("recu")), 1);
        QVERIFY(!w->isVisible());
        // Reopened: the box follows the parameter.
        minuteSuivante();
        // Reopened a minute later so the 10-second guard plays no part; the amount already paid
        // now shows 10 000.
        QDialog *w2 = ouvrir(m, ecran, QStringLiteral("E2"));
        QVERIFY(w2);
        QCOMPARE(child<QCheckBox>(w2, QStringLiteral("CheckBoxReduction"))->isEnabled(), parametre == QLatin1String("1"));
        QCOMPARE(texte(w2, QStringLiteral("EditDejaVerse")), QStringLiteral("10 000"));
    }

    // A reduction applied from the payment screen lowers the balance and the
    // amount's limit at once.
    void reductionDepuisLEcran()
    {
        // A reason with a fixed value of 10 000, which the reduction controls propose once a fee
        // and this reason are picked.
        db->exec(QStringLiteral("INSERT INTO motif_reduction (motif, typeReduction, valeurReduction) "
                                "VALUES ('Enfant du personnel', 'Montant variable', 10000)"));
        ModalCatcher m;
        QDialog *w = ouvrir(m, QStringLiteral("arbitraire"), QStringLiteral("E2"));
        QVERIFY(w);
        auto *box = child<QCheckBox>(w, QStringLiteral("CheckBoxReduction"));
        cocher(box);
        QVERIFY(box->isChecked());
        auto *controls = w->findChild<TReductionControls *>();
        QVERIFY(controls && controls->isEnabled());
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the signal is emitted by hand to run the screen's handler.
        controls->comboFrais()->setCurrentIndex(controls->comboFrais()->findText(QStringLiteral("B - Examen")));
        emit controls->comboFrais()->activated(controls->comboFrais()->currentIndex());
        controls->comboMotif()->setCurrentIndex(0);
        emit controls->comboMotif()->activated(0);
        QCOMPARE(controls->editReduction()->text(), QStringLiteral("10 000"));
        clic(w, QStringLiteral("BitBtnAppliquerReduction"));
        QCOMPARE(texte(w, QStringLiteral("EditMontantReduction")), QStringLiteral("10 000"));
        // E2 owed 90 000; 10 000 off fee B gives 80 000, which becomes both the preset amount and
        // its maximum.
        QCOMPARE(texte(w, QStringLiteral("EditResteAVerser")), QStringLiteral("80 000"));
        auto *montant = child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"));
        QCOMPARE(montant->text(), QStringLiteral("80 000"));
        QCOMPARE(montant->maximum(), 80000.0);
        // The reduction is already stored on the student's instalments, before any payment is
        // made.
        QCOMPARE(db->scalar(QStringLiteral("SELECT SUM(montant) FROM tranche_eleve WHERE mat_eleve = 'E2'")).toDouble(),
                 80000.0);
    }

    // The per-fee screen lists what is still owed, by priority; the amounts
    // follow the fee chosen and the payment reaches that fee only.
    void parFrais()
    {
        payfix::parametre(*db, QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                          QStringLiteral("1"));
        // Fee C costs 15 000 and is paid in full just below, so the list that follows holds A and
        // B only.
        const int fraisC = payfix::frais(*db, QStringLiteral("C - Tenue"), 0, {15000});
        payfix::donner(*db, QStringLiteral("E1"), fraisC);
        TResultatVersement paye;
        QVERIFY_THROWS_NO_EXCEPTION(paye = enregistrerVersementFrais(QStringLiteral("E1"), fraisC, 15000));
        // A minute passes so the screen's payment is not refused as coming within 10 seconds of
        // C's payment.
        minuteSuivante();
        ModalCatcher m;
        QDialog *w = ouvrir(m, QStringLiteral("parfrais"), QStringLiteral("E1"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), applicationTitle() + QStringLiteral(" -- Effectuer un versement par frais"));
        auto *liste = child<QComboBox>(w, QStringLiteral("ComboBoxFraisAPayer"));
        QStringList libelles;
        for (int i = 0; i < liste->count(); ++i)
            libelles << liste->itemText(i);
        QCOMPARE(libelles, (QStringList{QStringLiteral("A - Scolarité"), QStringLiteral("B - Examen")}));
        // Fee A is first in the list: 50 000 less 5 000 of reduction leaves 45 000.
        QCOMPARE(texte(w, QStringLiteral("EditMontantFrais")), QStringLiteral("50 000"));
        QCOMPARE(texte(w, QStringLiteral("EditMontantReduction")), QStringLiteral("5 000"));
        QCOMPARE(texte(w, QStringLiteral("EditResteAPayer")), QStringLiteral("45 000"));
        liste->setCurrentIndex(1);
        // Fee B: 40 000 with nothing paid or reduced, so 40 000 is left and is the amount's
        // maximum.
        QCOMPARE(texte(w, QStringLiteral("EditMontantFrais")), QStringLiteral("40 000"));
        QCOMPARE(texte(w, QStringLiteral("EditDejaVerse")), QStringLiteral("0"));
        QCOMPARE(texte(w, QStringLiteral("EditMontantReduction")), QStringLiteral("0"));
        QCOMPARE(texte(w, QStringLiteral("EditResteAPayer")), QStringLiteral("40 000"));
        auto *montant = child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"));
        QCOMPARE(montant->maximum(), 40000.0);
        // No fee chosen: zeros, no reduction, and a refusal.
        liste->setCurrentIndex(-1);
        // With no fee chosen the balance shows 0 and the reduction box is disabled.
        QCOMPARE(texte(w, QStringLiteral("EditResteAPayer")), QStringLiteral("0"));
        QVERIFY(!child<QCheckBox>(w, QStringLiteral("CheckBoxReduction"))->isEnabled());
        clic(w, QStringLiteral("BitBtnEnregistrer"));
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Veuillez sélectionner un frais.")});
        services.prompts.clear();
        liste->setCurrentIndex(1);
        // 25 000 of fee B's 40 000.
        retaper(montant, QStringLiteral("25000"));
        clic(w, QStringLiteral("BitBtnEnregistrer"));
        QVERIFY(!w->isVisible());
        // One payment line, on fee B alone, for the 25 000 typed.
        QCOMPARE(payfix::lignesVersement(*db, recuDe(QStringLiteral("E1"))),
                 QStringList{QStringLiteral("B - Examen#1=25000.00")});
    }

    // After the payment the receipt is printed: one sheet of two receipts, or
    // two copies; previewed or printed; the second copy only once the user
    // printed from the preview.
    void impression_data()
    {
        QTest::addColumn<QString>("ecran");
        QTest::addColumn<QString>("deuxParFeuille");
        QTest::addColumn<bool>("apercu");
        QTest::addColumn<bool>("imprimeDepuisApercu");
        QTest::addColumn<QStringList>("attendu");
        for (const QString &ecran : {QStringLiteral("arbitraire"), QStringLiteral("parfrais")}) {
            // addRow takes a C string, so the screen name is converted to UTF-8 bytes that live
            // through the addRow calls below.
            const QByteArray e = ecran.toUtf8();
            QTest::addRow("%s: two per sheet, preview", e.constData())
                << ecran << "1" << true << true << QStringList{QStringLiteral("aperçu:1")};
            // Two per sheet to the printer: one sheet holds both receipts.
            QTest::addRow("%s: two per sheet, printer", e.constData())
                << ecran << "1" << false << false << QStringList{QStringLiteral("impression:1")};
            // Two copies to the printer: the receipt is printed twice.
            QTest::addRow("%s: two copies, printer", e.constData())
                << ecran << "0" << false << false
                << QStringList{QStringLiteral("impression:1"), QStringLiteral("impression:1")};
            // The payment per fee shows the preview only.
            QTest::addRow("%s: two copies, printed from the preview", e.constData())
                << ecran << "0" << true << true
                << (ecran == QLatin1String("arbitraire")
                        ? QStringList{QStringLiteral("aperçu:1"), QStringLiteral("impression:1")}
                        : QStringList{QStringLiteral("aperçu:1")});
            // Preview closed without printing: only the preview is produced and no copy follows.
            QTest::addRow("%s: two copies, preview closed", e.constData())
                << ecran << "0" << true << false << QStringList{QStringLiteral("aperçu:1")};
        }
    }
    void impression()
    {
        QFETCH(QString, ecran);
        QFETCH(QString, deuxParFeuille);
        QFETCH(bool, apercu);
        QFETCH(bool, imprimeDepuisApercu);
        QFETCH(QStringList, attendu);
        // "1" prints both receipts on one A4 sheet, "0" prints single receipts on A5, as checked
        // below.
        payfix::parametre(*db, QStringLiteral("TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER"), deuxParFeuille);
        payfix::parametre(*db, QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                          QStringLiteral("1"));
        // this-> is needed because the fetched local has the same name as the member the preview
        // hook reads.
        this->imprimeDepuisApercu = imprimeDepuisApercu;
        ModalCatcher m;
        QDialog *w = ouvrir(m, ecran, QStringLiteral("E1"));
        QVERIFY(w);
        auto *boite = child<QCheckBox>(w, QStringLiteral("CheckBoxApercu"));
        // The box starts checked, so it is clicked only when the row wants the printer.
        if (boite->isChecked() != apercu)
            cocher(boite);
        clic(w, boutonValider(ecran));
        QCOMPARE(genres(), attendu);
        const QString numero = recuDe(QStringLiteral("E1"));
        // Every output, preview or print, carries the receipt title, the student's matricule and
        // the new receipt number.
        for (const Sortie &s : sorties) {
            QCOMPARE(s.titre, QStringLiteral("Impression de reçu pour versement de la pension"));
            QCOMPARE(s.doc.texts(QStringLiteral("QRDBTextMatricule")).first(), QStringLiteral("E1"));
            QVERIFY2(s.doc.dump().contains(numero), qPrintable(numero));
        }
        const QPageSize::PageSizeId taille = sorties.first().doc.pages().first().layout.pageSize().id();
        // A4 when two receipts share a sheet, A5 otherwise.
        QCOMPARE(taille, deuxParFeuille == QLatin1String("1") ? QPageSize::A4 : QPageSize::A5);
        // Only one combination is exported, to keep a sample PDF of the any-amount receipt.
        if (deuxParFeuille == QLatin1String("1") && apercu && ecran == QLatin1String("arbitraire"))
            exporter(sorties.first().doc, QStringLiteral("versement_arbitraire_recu.pdf"));
    }

    // A printer failure is told as such; the payment stays recorded.
    void echecImpression()
    {
        // Makes the next print throw; previews still go through.
        panneImpression = QStringLiteral("Imprimante hors ligne");
        payfix::parametre(*db, QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                          QStringLiteral("1"));
        ModalCatcher m;
        QDialog *w = ouvrir(m, QStringLiteral("arbitraire"), QStringLiteral("E1"));
        QVERIFY(w);
        // Unticking the default preview sends the receipt to the printer, where the hook throws.
        cocher(child<QCheckBox>(w, QStringLiteral("CheckBoxApercu")));
        clic(w, QStringLiteral("BitBtnValider"));
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("Une erreur est survenue lors de l'impression du reçu.\rImprimante hors ligne")});
        // The payment is recorded before printing, so the failed print leaves the full 85 000
        // stored and the screen closed.
        QCOMPARE(nombre(QStringLiteral("recu")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_du_versement FROM recu")).toDouble(), 85000.0);
        QVERIFY(!w->isVisible());
    }

    // A failed recording or a refusal of the double-submission guard writes
    // nothing, prints nothing and leaves the screen as it was typed.
    void echecEnregistrement_data()
    {
        QTest::addColumn<bool>("panne");
        QTest::addColumn<QString>("debut");
        QTest::newRow("database failure") << true << QStringLiteral("Une erreur est survenue. Opération annulée.\r");
        QTest::newRow("payment a moment ago") << false << QStringLiteral("Un versement a été enregistré il y a moins de 10 secondes");
    }
    void echecEnregistrement()
    {
        QFETCH(bool, panne);
        QFETCH(QString, debut);
        // Several banks, so the test can check that the chosen bank and its reference survive the
        // failure.
        payfix::parametre(*db, QStringLiteral("TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK"), QStringLiteral("1"));
        payfix::parametre(*db, QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                          QStringLiteral("1"));
        int avant = 0;
        if (panne) {
            // A trigger raising an error on every insert into versement makes the recording fail
            // inside the server; its message must reach the cashier.
            db->exec(QStringLiteral("CREATE TRIGGER panne_versement BEFORE INSERT ON versement FOR EACH ROW "
                                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disque plein'"));
        } else {
            // E2's payment at the same clock time comes less than 10 seconds before E1's, which
            // the guard refuses; it leaves one receipt, hence avant = 1.
            QVERIFY_THROWS_NO_EXCEPTION(enregistrerVersement(QStringLiteral("E2"), 1000));
            avant = 1;
        }
        ModalCatcher m;
        QDialog *w = ouvrir(m, QStringLiteral("arbitraire"), QStringLiteral("E1"));
        QVERIFY(w);
        auto *montant = child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"));
        retaper(montant, QStringLiteral("12 345,50"));
        auto *banque = child<QComboBox>(w, QStringLiteral("ComboBoxBanque"));
        banque->setCurrentIndex(banque->findText(QStringLiteral("Banque Centrale")));
        taper(child<QLineEdit>(w, QStringLiteral("EditRefBanque")), QStringLiteral("BC-1"));
        clic(w, QStringLiteral("BitBtnValider"));
        // Exactly one prompt, the failure, then the failure sound.
        QCOMPARE(services.prompts.shown.size(), 1);
        QVERIFY2(services.prompts.lastText().startsWith(debut), qPrintable(services.prompts.lastText()));
        if (panne)
            QVERIFY(services.prompts.lastText().contains(QStringLiteral("disque plein")));
        QCOMPARE(services.sounds.played.last(), TSound::Echec);
        // No receipt beyond E2's earlier one and no output; every field keeps what was typed so
        // the cashier can try again.
        QCOMPARE(nombre(QStringLiteral("recu")), avant);
        QVERIFY(sorties.isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(montant->text(), QStringLiteral("12 345,50"));
        QCOMPARE(banque->currentText(), QStringLiteral("Banque Centrale"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditRefBanque"))->text(), QStringLiteral("BC-1"));
        // The confirm button is enabled again after the failure.
        QVERIFY(child<QPushButton>(w, QStringLiteral("BitBtnValider"))->isEnabled());
    }

    // An amount typed with a thousands dot or a third decimal is refused at
    // once with a French warning, and validating records nothing until the
    // user corrects it: never a payment of 150 or 12,34.
    void montantAmbigu_data()
    {
        QTest::addColumn<QString>("ecran");
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QString>("garde"); // what the field keeps
        for (const char *ecran : {"arbitraire", "parfrais"}) {
            // "150.000": the dot is not taken as a thousands separator; the field keeps "150.00"
            // and warns.
            QTest::addRow("%s, thousands dot", ecran) << ecran << "150.000" << "150.00";
            // "12,345": the third decimal is cut, leaving "12,34" in the field with the same
            // warning.
            QTest::addRow("%s, third decimal", ecran) << ecran << "12,345" << "12,34";
        }
    }
    void montantAmbigu()
    {
        QFETCH(QString, ecran);
        QFETCH(QString, tape);
        QFETCH(QString, garde);
        payfix::parametre(*db, QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                          QStringLiteral("1"));
        // The warning text comes from the money field itself; only its French lead is fixed here.
        const QString avertissement = TMoneyEdit::separatorRefusalText();
        QVERIFY(avertissement.startsWith(QStringLiteral("Montant refusé : ")));
        ModalCatcher m;
        QPointer<QDialog> w = ouvrir(m, ecran, QStringLiteral("E1"));
        QVERIFY(w);
        // Cleared after opening, so only the warning and sound caused by typing are counted.
        services.reset();
        auto *montant = child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"));
        retaper(montant, tape);
        QCOMPARE(montant->text(), garde);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning), QStringList{avertissement});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        // Leaving the field and validating repeats the same warning, so the list holds it twice,
        // and nothing is recorded.
        emit montant->editingFinished(); // the field is left
        clic(w, boutonValider(ecran));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning), (QStringList{avertissement, avertissement}));
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
        QCOMPARE(nombre(QStringLiteral("versement")), 0);
        QVERIFY(sorties.isEmpty());
        QVERIFY(w->isVisible());

        // Above what is owed: refused too, with the limit in the message.
        services.reset();
        // 150 000 is above E1's balance on either screen (85 000 or 45 000); the keystroke that
        // would pass the limit is refused, leaving "150 00", with a message naming the limit.
        retaper(montant, QStringLiteral("150 000"));
        QCOMPARE(montant->text(), QStringLiteral("150 00"));
        QCOMPARE(services.prompts.texts(), QStringList{montant->limitRefusalText()});
        clic(w, boutonValider(ecran));
        // Validating then shows that limit message again and records nothing.
        QCOMPARE(services.prompts.lastText(), montant->limitRefusalText());
        QCOMPARE(nombre(QStringLiteral("recu")), 0);

        // Corrected, the amount is recorded as typed.
        retaper(montant, QStringLiteral("1 500,5"));
        // "1 500,5" is 1 500.50, which is stored as typed.
        clic(w, boutonValider(ecran));
        QCOMPARE(nombre(QStringLiteral("recu")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_du_versement FROM recu")).toDouble(), 1500.5);
    }

    // A failure of the receipt's own statement: a deadlock or a lock wait is
    // told in French (after several more tries for the deadlock), anything else
    // with the driver's text under a single "Une erreur est survenue".
    void panneRecu_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("attendu"); // empty: the driver's text
        // Deadlock row: MySQL error 1213 raised on every receipt insert; every attempt meets the
        // trigger, so the expected text is the repeated-conflict text for
        // outcome::MaxConflictAttempts.
        QTest::newRow("deadlock") << "SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'"
                                  << outcome::repeatedConflictText(outcome::MaxConflictAttempts);
        // Error 1205 is the lock-wait time-out, told with the same text as a real lock wait.
        QTest::newRow("lock wait") << "SQLSTATE 'HY000' SET MYSQL_ERRNO = 1205, MESSAGE_TEXT = 'Lock wait timeout'"
                                   << outcome::abortedText(TTransactionAborted::Cause::LockWait);
        // Any other error: the driver's text follows the prefix.
        QTest::newRow("other error") << "SQLSTATE '45000' SET MESSAGE_TEXT = 'disque plein'" << QString();
    }
    void panneRecu()
    {
        QFETCH(QString, signal);
        QFETCH(QString, attendu);
        payfix::parametre(*db, QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                          QStringLiteral("1"));
        // The trigger raises the row's error on every insert into recu, so every attempt fails the
        // same way.
        db->exec(QStringLiteral("CREATE TRIGGER panne_recu BEFORE INSERT ON recu FOR EACH ROW SIGNAL ") + signal);
        ModalCatcher m;
        QDialog *w = ouvrir(m, QStringLiteral("arbitraire"), QStringLiteral("E1"));
        QVERIFY(w);
        services.reset();
        retaper(child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement")), QStringLiteral("1000"));
        clic(w, QStringLiteral("BitBtnValider"));
        const QString prefixe = QStringLiteral("Une erreur est survenue. Opération annulée.\r");
        QCOMPARE(services.prompts.shown.size(), 1);
        const QString texteMontre = services.prompts.lastText();
        if (attendu.isEmpty()) {
            QVERIFY2(texteMontre.startsWith(prefixe) && texteMontre.contains(QStringLiteral("disque plein")),
                     qPrintable(texteMontre));
            // The generic lead appears once: the driver's text is not wrapped in a second one.
            QCOMPARE(texteMontre.count(QStringLiteral("Une erreur est survenue")), 1);
        } else {
            QCOMPARE(texteMontre, prefixe + attendu);
        }
        // No receipt and no payment line remain after the failure, and the screen stays open.
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
        QCOMPARE(nombre(QStringLiteral("versement")), 0);
        QVERIFY(w->isVisible());
    }

    // While a payment is being recorded and printed the button is disabled:
    // a second click or Enter on it then records nothing.
    void doubleClic_data()
    {
        QTest::addColumn<QString>("ecran");
        QTest::newRow("any amount") << "arbitraire";
        QTest::newRow("per fee") << "parfrais";
    }
    void doubleClic()
    {
        QFETCH(QString, ecran);
        payfix::parametre(*db, QStringLiteral("TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT"),
                          QStringLiteral("1"));
        ModalCatcher m;
        QDialog *w = ouvrir(m, ecran, QStringLiteral("E1"));
        QVERIFY(w);
        retaper(child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement")), QStringLiteral("1000"));
        auto *bouton = child<QPushButton>(w, boutonValider(ecran));
        bool desactive = false;
        // Runs while the receipt preview is open, in the middle of the first click's handling: it
        // records whether the button is disabled, then tries a mouse click, a programmatic click
        // and Enter.
        pendantApercu = [&] {
            // Later than the guard's 10 seconds: only the button stands in the way.
            minuteSuivante();
            desactive = !bouton->isEnabled();
            QTest::mouseClick(bouton, Qt::LeftButton);
            bouton->click();
            QTest::keyClick(w, Qt::Key_Return);
        };
        // The two clicks of a double click: the first records and prints,
        // the second reaches a screen whose payment is done.
        QTest::mouseClick(bouton, Qt::LeftButton);
        // A minute passes between the two clicks so the 10-second guard cannot be what stops the
        // second.
        minuteSuivante();
        QTest::mouseClick(bouton, Qt::LeftButton);
        bouton->click();
        // No prompt, one preview only, and one receipt of 1 000: the extra clicks and Enter
        // recorded nothing.
        QVERIFY2(services.prompts.shown.isEmpty(), qPrintable(services.prompts.texts().join(QLatin1Char('|'))));
        QCOMPARE(genres(), QStringList{QStringLiteral("aperçu:1")});
        QVERIFY(desactive);
        QCOMPARE(nombre(QStringLiteral("recu")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_du_versement FROM recu")).toDouble(), 1000.0);
    }

    // ---- Group payments ----

    // A group of two owing 60 000 (Abena) and 80 000 (Biya), and one excluded
    // student left out.
    int groupe()
    {
        // Group "Car 1" with fee X of 60 000 and fee Y of 20 000.
        const int id = payfix::groupe(*db, QStringLiteral("Car 1"));
        const int fraisX = payfix::frais(*db, QStringLiteral("X - Transport"), 5, {60000});
        const int fraisY = payfix::frais(*db, QStringLiteral("Y - Cantine"), 6, {20000});
        // G2 is created before G1; Abena (G1) still comes first later, so ordering follows names,
        // not insertion.
        payfix::eleve(*db, QStringLiteral("G2"), QStringLiteral("Biya"), QStringLiteral("Anne"), QStringLiteral("6EB"), id);
        payfix::eleve(*db, QStringLiteral("G1"), QStringLiteral("Abena"), QStringLiteral("Luc"), QStringLiteral("6EA"), id);
        // Zang is given no fee and is excluded; neither the totals nor the balance report include
        // him.
        payfix::eleve(*db, QStringLiteral("G3"), QStringLiteral("Zang"), QStringLiteral("Eric"), QStringLiteral("6EA"), id);
        db->exec(QStringLiteral("UPDATE eleve SET exclu = '1' WHERE mat = 'G3'"));
        // G1 owes 60 000 (X); G2 owes 60 000 + 20 000 = 80 000; the group owes 140 000.
        payfix::donner(*db, QStringLiteral("G1"), fraisX);
        payfix::donner(*db, QStringLiteral("G2"), fraisX);
        payfix::donner(*db, QStringLiteral("G2"), fraisY);
        return id;
    }

    void groupeFinAFin_data()
    {
        QTest::addColumn<bool>("proportionnel");
        QTest::addColumn<double>("partAbena");
        QTest::addColumn<double>("partBiya");
        // Settle in name order: Abena's 60 000 is cleared first and the remaining 40 000 goes to
        // Biya.
        QTest::newRow("settle in name order") << false << 60000.0 << 40000.0;
        // In proportion: 100 000 × 60 000 / 140 000 = 42 857.142… gives 42 857.14, and 100 000 ×
        // 80 000 / 140 000 = 57 142.857… gives 57 142.86; the parts sum to 100 000.00.
        QTest::newRow("in proportion") << true << 42857.14 << 57142.86;
    }
    void groupeFinAFin()
    {
        QFETCH(bool, proportionnel);
        QFETCH(double, partAbena);
        QFETCH(double, partBiya);
        const int id = groupe();
        ModalCatcher m;
        TFormVersementParGroupe::open(nullptr, id);
        QPointer<TFormVersementParGroupe> w = m.last<TFormVersementParGroupe>();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), applicationTitle() + QStringLiteral(" -- Effectuer un versement pour un groupe d'elève"));
        QCOMPARE(texte(w, QStringLiteral("EditGroupe")), QStringLiteral("Car 1"));
        QCOMPARE(texte(w, QStringLiteral("EditAVerser")), QStringLiteral("140 000"));
        QCOMPARE(texte(w, QStringLiteral("EditResteAVerser")), QStringLiteral("140 000"));
        // Defaults are settle in order, balance report on, one receipt per student off and preview
        // on; the test turns receipts on and the preview off so everything goes to the printer.
        QVERIFY(child<QRadioButton>(w, QStringLiteral("RadioButtonSolder"))->isChecked());
        QVERIFY(child<QCheckBox>(w, QStringLiteral("CheckBoxBilan"))->isChecked());
        auto *recus = child<QCheckBox>(w, QStringLiteral("CheckBoxRecuIndividuel"));
        QVERIFY(!recus->isChecked());
        cocher(recus);
        cocher(child<QCheckBox>(w, QStringLiteral("CheckBoxApercu"))); // to the printer
        if (proportionnel)
            cocher(child<QRadioButton>(w, QStringLiteral("RadioButtonProportionnel")));
        retaper(child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement")), QStringLiteral("100 000"));
        // The group screen asks the first-payment confirmation once for the whole group, answered
        // Yes.
        services.prompts.answers << true;
        clic(w, QStringLiteral("BitBtnValider"));
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("Une fois ce versement validé, il ne sera plus possible de réduire les frais "
                                            "pour un elève de ce groupe\r\nConfirmez-vous ce versement?")});
        QVERIFY(!w->isVisible());
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_du_versement FROM recu WHERE mat_eleve = 'G1'")).toDouble(),
                 partAbena);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_du_versement FROM recu WHERE mat_eleve = 'G2'")).toDouble(),
                 partBiya);
        // The balance of the group, then one receipt per student.
        QCOMPARE(genres(), (QStringList{QStringLiteral("impression:1"), QStringLiteral("impression:1"),
                                        QStringLiteral("impression:1")}));
        // The balance report comes first, its title carrying the group name and the clock's day.
        QCOMPARE(sorties.at(0).titre, QStringLiteral("Bilan des versements du groupe Car 1 au 06/01/2025"));
        const QString bilan = sorties.at(0).doc.dump();
        QVERIFY2(bilan.contains(QStringLiteral("Bilan des versements du groupe Car 1 au 06/01/2025")), qPrintable(bilan));
        QVERIFY(bilan.contains(QStringLiteral("Abena")) && bilan.contains(QStringLiteral("Biya")));
        QVERIFY(!bilan.contains(QStringLiteral("Zang")));
        // Then the receipts in name order: G1 (Abena) before G2 (Biya).
        QCOMPARE(sorties.at(1).doc.texts(QStringLiteral("QRDBTextMatricule")).first(), QStringLiteral("G1"));
        QCOMPARE(sorties.at(2).doc.texts(QStringLiteral("QRDBTextMatricule")).first(), QStringLiteral("G2"));
        const QString suffixe = proportionnel ? QStringLiteral("proportionnel") : QStringLiteral("solder");
        // Exports sample PDFs of the balance and of the first receipt, named after the split mode.
        exporter(sorties.at(0).doc, QStringLiteral("versement_groupe_bilan_%1.pdf").arg(suffixe));
        exporter(sorties.at(1).doc, QStringLiteral("versement_groupe_recu_%1.pdf").arg(suffixe));
    }

    // The group screen's refusals, in their order, each leaving the screen open.
    void groupeRefus_data()
    {
        QTest::addColumn<QString>("montant");
        QTest::addColumn<bool>("banques");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("messages");
        const QString confirmation = QStringLiteral("Une fois ce versement validé, il ne sera plus possible de réduire "
                                                    "les frais pour un elève de ce groupe\r\nConfirmez-vous ce versement?");
        // Rows follow the order the screen checks: amount against the 140 000 balance, zero
        // amount, then the bank reference after the confirmation.
        QTest::newRow("one franc above the balance")
            << "140 001" << false << ""
            << QStringList{QStringLiteral("Le montant du versement doit être inférieur ou égale au reste à payer.")};
        QTest::newRow("zero") << "0" << false << ""
                              << QStringList{QStringLiteral("Operation annullée.\r\nImpossible d'enregistrer un versement nul.")};
        // The bank check comes after the confirmation, so both prompts are expected, in that
        // order.
        QTest::newRow("bank without reference")
            << "1000" << true << ""
            << QStringList{confirmation, QStringLiteral("Vous n'avez pas sélectionné une banque ou saisi le numéro de "
                                                        "référence du reçu de la banque.")};
    }
    void groupeRefus()
    {
        QFETCH(QString, montant);
        QFETCH(bool, banques);
        QFETCH(QString, reference);
        QFETCH(QStringList, messages);
        if (banques)
            payfix::parametre(*db, QStringLiteral("TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK"), QStringLiteral("1"));
        const int id = groupe();
        ModalCatcher m;
        TFormVersementParGroupe::open(nullptr, id);
        QPointer<TFormVersementParGroupe> w = m.last<TFormVersementParGroupe>();
        QVERIFY(w);
        // setText puts the amount past the field's typing limit, as in montant.
        child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"))->setText(montant);
        // A Yes is queued in every row; in the rows refused before the confirmation no question is
        // asked.
        services.prompts.answers << true;
        clic(w, QStringLiteral("BitBtnValider"));
        QCOMPARE(services.prompts.texts(), messages);
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
        QVERIFY(w->isVisible());
        QCOMPARE(child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"))->text(), montant);
    }

    // A failed group payment writes no receipt for anyone and says so in the
    // group screen's own words; the screen stays open as typed.
    void groupeEchec()
    {
        const int id = groupe();
        // The same failing trigger on versement as in echecEnregistrement; no student of the group
        // may get a receipt.
        db->exec(QStringLiteral("CREATE TRIGGER panne_versement BEFORE INSERT ON versement FOR EACH ROW "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disque plein'"));
        ModalCatcher m;
        TFormVersementParGroupe::open(nullptr, id);
        QPointer<TFormVersementParGroupe> w = m.last<TFormVersementParGroupe>();
        QVERIFY(w);
        retaper(child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement")), QStringLiteral("100 000"));
        services.prompts.answers << true;
        clic(w, QStringLiteral("BitBtnValider"));
        // The group screen's message begins differently from the single-student screens' prefix.
        QVERIFY2(services.prompts.lastText().startsWith(QStringLiteral("Opération annulée, Une erreur est survenue :\r\n")),
                 qPrintable(services.prompts.lastText()));
        QVERIFY(services.prompts.lastText().contains(QStringLiteral("disque plein")));
        QCOMPARE(services.sounds.played.last(), TSound::Echec);
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
        QVERIFY(sorties.isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(child<TMoneyEdit>(w, QStringLiteral("EditMontantVersement"))->text(), QStringLiteral("100 000"));
    }

    // A group whose students are all excluded (or none) opens no screen.
    void groupeSansEleve()
    {
        // A group with one student who is then excluded, so nobody is left to pay for.
        const int id = payfix::groupe(*db, QStringLiteral("Vide"));
        payfix::eleve(*db, QStringLiteral("G9"), QStringLiteral("Ndi"), QStringLiteral("Jo"), QStringLiteral("6EA"), id);
        db->exec(QStringLiteral("UPDATE eleve SET exclu = '1' WHERE mat = 'G9'"));
        ModalCatcher m;
        TFormVersementParGroupe::open(nullptr, id);
        // No dialog opens; the only prompt is the warning.
        QVERIFY(m.opened.isEmpty());
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Aucun élève dans ce groupe")});
    }
};

TUITIONIX_TEST_MAIN(TestPaymentScreens)
} // namespace tst_paymentscreens

#include "tst_paymentscreens.moc"
