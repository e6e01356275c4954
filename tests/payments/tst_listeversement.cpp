/*
 * Exercises the receipt list module and its screen against a fresh test database for every test:
 * cancelling a student's latest valid receipt, the filtered list and its total, sort orders, bank
 * reference correction, printing and button states. init builds one school with two fees, three
 * students and five receipts written straight to the tables, so each test starts from known
 * balances: E1 has paid 40 000, E2 30 000 and E3 1 000, and receipt 12 is cancelled. The
 * concurrency cases start a second process through runDesk, hold row locks here in an open
 * transaction, and read the other desk's one-line outcome from its standard output. Hooks
 * installed on the form classes are cleared in cleanup so they do not carry into the next test.
 */
#include "PaymentFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "fees/Standing.h"
#include "journal/JournalFilter.h"
#include "payments/ListeVersement.h"
#include "payments/UnitListeVersement.h"
#include "payments/UnitModifReferenceBanque.h"
#include "payments/UnitRecu.h"
#include "reports/ReportOutput.h"
#include "school/UniteCClasse.h"
#include "security/DoubleAuthenticationU.h"
#include "ui/ComboLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include "SecondDesk.h"
#include "TestMain.h"

namespace tst_listeversement {

using namespace listeversement;
using testsupport::refusal;

// Consultation of receipts: list, filters, total, cancellation, bank
// reference correction, and the screen over them.
namespace {

// Environment variable that marks a process as the second desk; deskBloque hands it to
// seconddesk::start with the value "1", and the entry point at the bottom pairs it with runDesk.
const char *const kDeskVariable = "TUITIONIX_CANCEL_DESK";

// A second desk: connects, cancels the receipt, prints what happened.
int runDesk(int argc, char **argv)
{
    // Runs in the child process, where a core application is enough because no widget is shown. It
    // connects as the guichet2 desk holding only the cancel right, prints ready, then cancels the
    // receipt named in DESK_RECEIPT using the passwords in DESK_PASSWORD1 and DESK_PASSWORD2. An
    // unset variable reads as an empty string.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TALDataModule dm;
    try {
        seconddesk::connect(dm, QStringLiteral("guichet2"), {QStringLiteral("VERSEMENT_ANNULE")});
        out << "ready" << Qt::endl;
        annulerVersement(qEnvironmentVariable("DESK_RECEIPT"), qEnvironmentVariable("DESK_PASSWORD1"),
                         qEnvironmentVariable("DESK_PASSWORD2"));
        out << "cancelled" << Qt::endl;
    } catch (const TRefusal &r) {
        // A refusal prints "refused " followed by its message, the exact text
        // cancellationWaitsForANewDesignation and twoDesksCancelOnce compare against.
        out << "refused " << r.message() << Qt::endl;
    } catch (const TAppException &e) {
        out << "failed " << e.message() << Qt::endl;
    }
    // Returns 0 whether the cancellation went through, was refused or failed; only the printed
    // line tells the parent which.
    return 0;
}

// Refusal text for a receipt that is not the student's latest valid one; the checks below also
// expect it for a receipt that is already cancelled.
const QString kPasLeDernier = QStringLiteral("Veuillez annulez les versements effectués avant celui sélectionné.");
// Refusal text when the school requires two passwords and they do not match the designated users;
// the \r\n is compared as it stands.
const QString kDoubleAuth = QStringLiteral("Impossible d'annuler ce versement.\r\nLa double authentification activée a échoué.");

} // namespace

// QtTest runs each private slot with init before it and cleanup after it, and each *_data slot
// feeds rows to the slot of the same name.
class TestListeVersement : public QObject {
    Q_OBJECT
    TestServices services;
    // Rebuilt in init and dropped in cleanup, so every test function sees the same fixture rows
    // and none sees another's writes.
    std::unique_ptr<TestDatabase> db;
    // Ids of the two fees created in init, used to pick instalment rows and to set fee filters.
    int fraisScolarite = 0;
    int fraisExamen = 0;

    // Formats a counter the way the module stores receipt numbers, for the session's year; the
    // filter cases show the shape, with 15 becoming a text that starts with 00015/.
    QString num(qint64 n) const { return formatReceiptNumber(n, session().Annee); }

    // Looks up the student's instalment row for a fee and the instalment's order within it; when
    // nothing matches, the null scalar becomes 0 through toInt.
    int trancheEleve(const QString &mat, int idFrais, int ordre)
    {
        return db->scalar(QStringLiteral("SELECT TE.id FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                         "WHERE TE.mat_eleve = :m AND T.id_frais = :f AND T.ordre = :o"),
                          {{QStringLiteral("m"), mat}, {QStringLiteral("f"), idFrais}, {QStringLiteral("o"), ordre}})
            .toInt();
    }

    // One payment line of a fixture receipt: the fee, which instalment of that fee by order, and
    // the amount.
    struct Ligne {
        int idFrais;
        int ordre;
        double montant;
    };

    // A receipt written straight to the tables, with its payment lines.
    void recu(qint64 n, const QString &mat, const QDate &date, const QString &heure, const QList<Ligne> &lignes,
              const QString &etat = QStringLiteral("V"), const QVariant &reference = {}, int banque = 1)
    {
        // The receipt amount is the sum of its lines; receipt 15 adds 10 000 + 5 000 + 5 000 to
        // get 20 000.
        double montant = 0;
        for (const Ligne &l : lignes)
            montant += l.montant;
        db->exec(QStringLiteral("INSERT INTO recu (numero, montant_du_versement, mat_eleve, date, heure, login_utilisateur, "
                                "etat, numero_quitancier, id_banque) VALUES (:n, :m, :e, :d, :h, 'caisse', :s, :r, :b)"),
                 {{QStringLiteral("n"), num(n)},
                  {QStringLiteral("m"), montant},
                  {QStringLiteral("e"), mat},
                  {QStringLiteral("d"), date},
                  {QStringLiteral("h"), heure},
                  {QStringLiteral("s"), etat},
                  {QStringLiteral("r"), reference},
                  {QStringLiteral("b"), banque}});
        // Lines are grouped per fee for recu_frais, so receipt 15 gives Scolarité 15 000 and
        // Examen 5 000. The INSERT ... SELECT writes one row for each frais_niveau row of that
        // fee, which means a fee with no level row gets none.
        QMap<int, double> parFrais;
        for (const Ligne &l : lignes)
            parFrais[l.idFrais] += l.montant;
        for (auto it = parFrais.cbegin(); it != parFrais.cend(); ++it)
            db->exec(QStringLiteral("INSERT INTO recu_frais (numero_recu, id_frais_niveau, montant_du_versement) "
                                    "SELECT :n, id, :m FROM frais_niveau WHERE id_frais = :f"),
                     {{QStringLiteral("n"), num(n)}, {QStringLiteral("m"), it.value()}, {QStringLiteral("f"), it.key()}});
        // Each line becomes its own versement row on the student's instalment, which gives receipt
        // 15 three rows.
        for (const Ligne &l : lignes)
            db->exec(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES (:n, :m, :t)"),
                     {{QStringLiteral("n"), num(n)},
                      {QStringLiteral("m"), l.montant},
                      {QStringLiteral("t"), trancheEleve(mat, l.idFrais, l.ordre)}});
        // Only a valid receipt raises the student's running total, the same amount a cancellation
        // takes off again. Receipt 12 is created already cancelled, so E2 stays at 30 000.
        if (etat == QLatin1String("V"))
            db->exec(QStringLiteral("UPDATE eleve SET montant_verse = montant_verse + :m WHERE mat = :e"),
                     {{QStringLiteral("m"), montant}, {QStringLiteral("e"), mat}});
    }

    // State letter of a receipt as the fixture writes it: V for valid, A for cancelled.
    QString etat(qint64 n)
    {
        return db->scalar(QStringLiteral("SELECT etat FROM recu WHERE numero = :n"), {{QStringLiteral("n"), num(n)}})
            .toString();
    }
    // The student's running total of valid payments, which recu raises and a cancellation lowers.
    double verse(const QString &mat)
    {
        return db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = :m"), {{QStringLiteral("m"), mat}})
            .toDouble();
    }
    // The stored standing flag as text, which the checks below compare with "1" or "0".
    QString enRegle(const QString &mat)
    {
        return db->scalar(QStringLiteral("SELECT en_regle FROM eleve WHERE mat = :m"), {{QStringLiteral("m"), mat}})
            .toString();
    }
    // Number of journal rows; a refused operation must leave this count unchanged.
    int journal() { return db->count(QStringLiteral("journal")); }

    // Receipt numbers of the loaded rows in their order, for comparison with nums.
    QStringList numeros(const QList<TLigne> &lignes)
    {
        QStringList out;
        for (const TLigne &l : lignes)
            out << l.numero;
        return out;
    }
    // Expected counters formatted the way the list shows them.
    QStringList nums(const QList<qint64> &ns)
    {
        QStringList out;
        for (qint64 n : ns)
            out << num(n);
        return out;
    }

    // Logs in the fixture cashier, marks the year active and grants the rights. The defaults cover
    // cancel, add, reprint and student printing; callers may pass a narrower list.
    void agent(const QStringList &droits = {QStringLiteral("VERSEMENT_ANNULE"), QStringLiteral("VERSEMENT_AJOUT"),
                                            QStringLiteral("VERSEMENT_REIMPRIMER"), QStringLiteral("ELEVE_IMPRESSION")})
    {
        payfix::caissier();
        session().AnneeActive = true;
        session().Droits = droits;
    }

    // The two users whose passwords a cancellation needs when the school asks for them.
    void concepteurs()
    {
        // Adds a second active user with its own password, alongside the fixture cashier. The two
        // parameters then name these two users as the pair whose passwords a cancellation checks
        // whenever the double-authentication parameter is on.
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES "
                                "('econome', SHA1('secret2'), '1', 'Paul Econome')"));
        payfix::parametre(*db, QString::fromLatin1(ParamCancelUser1), QStringLiteral("caisse"));
        payfix::parametre(*db, QString::fromLatin1(ParamCancelUser2), QStringLiteral("econome"));
    }

    // Starts a second desk cancelling the receipt and waits until it is
    // blocked on a row lock this connection holds.
    bool deskBloque(QProcess &desk, const QString &numero, QProcessEnvironment extra = {})
    {
        // extra is taken by value, so adding the receipt number leaves the caller's environment
        // unchanged.
        extra.insert(QStringLiteral("DESK_RECEIPT"), numero);
        // False if the child fails to start or never blocks on a lock this connection holds;
        // callers then give it a few seconds to finish so its output can explain the failure.
        return seconddesk::start(desk, *db, kDeskVariable, QStringLiteral("1"), extra)
               && seconddesk::waitUntilBlocked(*db, desk);
    }

private slots:
    // Order matters here: the session comes before the receipts because recu formats numbers with
    // the session's year, fees come before they are given to students, and the students'
    // instalment rows must exist before recu looks them up.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        payfix::ecole(*db);
        agent();
        // Scolarité has two instalments of 30 000 and 20 000, and Examen one of 10 000.
        fraisScolarite = payfix::frais(*db, QStringLiteral("Scolarité"), 1, {30000, 20000});
        fraisExamen = payfix::frais(*db, QStringLiteral("Examen"), 2, {10000});
        payfix::eleve(*db, QStringLiteral("E1"), QStringLiteral("MBALLA"), QStringLiteral("Jean"));
        payfix::eleve(*db, QStringLiteral("E2"), QStringLiteral("NGONO"), QStringLiteral("Marie"), QStringLiteral("6EB"));
        // E3's name contains % and _, so the search cases can check that these characters match
        // only themselves.
        payfix::eleve(*db, QStringLiteral("E3"), QStringLiteral("TABI_50%"), QStringLiteral("Paul"));
        // Every student owes both fees, 60 000 in all.
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}) {
            payfix::donner(*db, m, fraisScolarite);
            payfix::donner(*db, m, fraisExamen);
        }
        // The fixture dates are a Monday and the three days after it.
        const QDate lundi(2024, 3, 4);
        // E1 pays 20 000 and then 20 000 the next day, 40 000 in all. E2 pays 30 000 with a bank
        // reference on bank 2 and has a cancelled receipt of 10 000. E3 pays 1 000 on the second
        // instalment. All five receipts come to 81 000, and the four valid ones to 71 000.
        recu(10, QStringLiteral("E1"), lundi, QStringLiteral("08:00"), {{fraisScolarite, 1, 20000}});
        recu(15, QStringLiteral("E1"), lundi.addDays(1), QStringLiteral("09:30"),
             {{fraisScolarite, 1, 10000}, {fraisScolarite, 2, 5000}, {fraisExamen, 1, 5000}});
        recu(11, QStringLiteral("E2"), lundi, QStringLiteral("10:00"), {{fraisScolarite, 1, 30000}}, QStringLiteral("V"),
             QStringLiteral("778899"), 2);
        recu(12, QStringLiteral("E2"), lundi.addDays(2), QStringLiteral("11:00"), {{fraisExamen, 1, 10000}},
             QStringLiteral("A"));
        recu(13, QStringLiteral("E3"), lundi.addDays(3), QStringLiteral("07:45"), {{fraisScolarite, 2, 1000}});
        // The receipts bypassed the module, so the standing flags are computed once here; each
        // student still owes part of 60 000.
        QVERIFY_THROWS_NO_EXCEPTION(standing::refresh(QStringList{"E1", "E2", "E3"}));
    }
    // The hooks are static on the form classes and outlive any one form, so each is cleared here
    // before the database goes.
    void cleanup()
    {
        TFormDoubleAuthentication::setRunner({});
        TFormDoubleAuthentication::setPasswordsRunner({});
        TFormListeVersement::setNouveauVersement({});
        setReportOutputHook(nullptr);
        db.reset();
    }

    // ---- cancellation

    void onlyTheLatestValidReceiptIsCancelled()
    {
        // Receipt 15 is later than receipt 10 for E1, so cancelling 10 is refused and nothing
        // changes: E1 stays at 40 000.
        QCOMPARE(refusal([&] { annulerVersement(num(10)); }), kPasLeDernier);
        QCOMPARE(etat(10), QStringLiteral("V"));
        QCOMPARE(verse(QStringLiteral("E1")), 40000.0);

        // The expected <accepted> marks a call that went through; cancelling 15 takes its 20 000
        // off E1.
        QCOMPARE(refusal([&] { annulerVersement(num(15)); }), QStringLiteral("<accepted>"));
        QCOMPARE(etat(15), QStringLiteral("A"));
        QCOMPARE(verse(QStringLiteral("E1")), 20000.0);
        // Lines, payment lines and instalment rows stay as they were.
        QCOMPARE(db->count(QStringLiteral("versement"), QStringLiteral("numero_recu = :n"), {{QStringLiteral("n"), num(15)}}), 3);

        // With 15 cancelled, receipt 10 becomes E1's latest valid receipt and can be cancelled,
        // which brings E1 to 0.
        QCOMPARE(refusal([&] { annulerVersement(num(10)); }), QStringLiteral("<accepted>"));
        QCOMPARE(etat(10), QStringLiteral("A"));
        QCOMPARE(verse(QStringLiteral("E1")), 0.0);
        // The journal line names the receipt, the student by matricule and name, and the amount
        // with a space as thousands separator.
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM journal ORDER BY numero DESC LIMIT 1")).toString(),
                 QStringLiteral("Annulation du versement N° : ") + num(10)
                     + QStringLiteral(" de l'élève [E1->MBALLA Jean] -- Montant  20 000"));
    }

    // A cancelled receipt, forced, is refused and lowers nothing again; an
    // unknown number is refused too.
    void cancelledReceiptRefusedAgain()
    {
        // After this E1 stands at 20 000 and the journal has one more row, the count used as the
        // baseline below.
        QCOMPARE(refusal([&] { annulerVersement(num(15)); }), QStringLiteral("<accepted>"));
        const int entrees = journal();
        // Cancelling 15 again, and cancelling 12, which was created cancelled, both get the
        // not-latest refusal; neither lowers a total nor writes to the journal.
        QCOMPARE(refusal([&] { annulerVersement(num(15)); }), kPasLeDernier);
        QCOMPARE(refusal([&] { annulerVersement(num(12)); }), kPasLeDernier);
        QCOMPARE(verse(QStringLiteral("E1")), 20000.0);
        QCOMPARE(verse(QStringLiteral("E2")), 30000.0);
        QCOMPARE(journal(), entrees);
        // A number that matches no receipt is refused with a different message, in the failed
        // form.
        QCOMPARE(refusal([&] { annulerVersement(QStringLiteral("99999/99")); }),
                 QStringLiteral("<failed> Numéro de reçu invalide."));
    }

    // Two valid receipts of one student in the same minute: the higher
    // receipt number is the latest, also across 99999.
    void sameMinuteHigherNumberIsLatest_data()
    {
        // bas and haut are inserted in reverse order with the same date and time, so only the
        // number can decide. The second row crosses from five digits to six, where a text
        // comparison of the zero-padded numbers would rank 99999 above 100000.
        QTest::addColumn<qint64>("bas");
        QTest::addColumn<qint64>("haut");
        QTest::newRow("20 and 21") << qint64(20) << qint64(21);
        QTest::newRow("99999 and 100000") << qint64(99999) << qint64(100000);
    }
    void sameMinuteHigherNumberIsLatest()
    {
        QFETCH(qint64, bas);
        QFETCH(qint64, haut);
        const QDate jour(2024, 3, 8);
        // haut is inserted first, so insertion order cannot be what makes it the latest.
        recu(haut, QStringLiteral("E3"), jour, QStringLiteral("10:15"), {{fraisExamen, 1, 2000}});
        recu(bas, QStringLiteral("E3"), jour, QStringLiteral("10:15"), {{fraisExamen, 1, 3000}});
        QCOMPARE(dernierRecuValide(QStringLiteral("E3")), num(haut));
        // bas can only be cancelled once haut is gone.
        QCOMPARE(refusal([&] { annulerVersement(num(bas)); }), kPasLeDernier);
        QCOMPARE(refusal([&] { annulerVersement(num(haut)); }), QStringLiteral("<accepted>"));
        QCOMPARE(refusal([&] { annulerVersement(num(bas)); }), QStringLiteral("<accepted>"));
        // After 2 000 and 3 000 come off again, E3 is back to the 1 000 of receipt 13.
        QCOMPARE(verse(QStringLiteral("E3")), 1000.0);
    }

    // A higher-numbered receipt timed earlier on the same day is not the
    // latest: the time decides before the number.
    void earlierTimeHigherNumberIsNotLatest()
    {
        // Receipt 21 is at 09:00 and receipt 20 at 11:00 on the same day, so 20 is the latest
        // despite its lower number.
        const QDate jour(2024, 3, 8);
        recu(21, QStringLiteral("E3"), jour, QStringLiteral("09:00"), {{fraisExamen, 1, 2000}});
        recu(20, QStringLiteral("E3"), jour, QStringLiteral("11:00"), {{fraisExamen, 1, 3000}});
        QCOMPARE(dernierRecuValide(QStringLiteral("E3")), num(20));
        QCOMPARE(refusal([&] { annulerVersement(num(21)); }), kPasLeDernier);
        QCOMPARE(etat(21), QStringLiteral("V"));
        QCOMPARE(refusal([&] { annulerVersement(num(20)); }), QStringLiteral("<accepted>"));
        QCOMPARE(refusal([&] { annulerVersement(num(21)); }), QStringLiteral("<accepted>"));
    }

    // The operation checks the two passwords itself: nothing but the
    // designated users' current passwords lets a cancellation through.
    void operationChecksDoubleAuthentication_data()
    {
        // Each row passes two passwords straight to annulerVersement, without the dialog. Only the
        // first designated user's password followed by the second's passes; one user's password
        // given twice does not count for both.
        QTest::addColumn<QString>("motDePasse1");
        QTest::addColumn<QString>("motDePasse2");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("no password") << "" << "" << false;
        QTest::newRow("wrong second password") << "secret1" << "faux" << false;
        QTest::newRow("one user's password twice") << "secret1" << "secret1" << false;
        QTest::newRow("both passwords") << "secret1" << "secret2" << true;
    }
    void operationChecksDoubleAuthentication()
    {
        QFETCH(QString, motDePasse1);
        QFETCH(QString, motDePasse2);
        QFETCH(bool, accepte);
        // Names the cashier and the second user as the pair, then turns the requirement on.
        concepteurs();
        payfix::parametre(*db, QString::fromLatin1(ParamCancelDoubleAuth), QStringLiteral("1"));
        QCOMPARE(refusal([&] { annulerVersement(num(15), motDePasse1, motDePasse2); }),
                 accepte ? QStringLiteral("<accepted>") : kDoubleAuth);
        // A refusal leaves receipt 15 valid and E1 at 40 000.
        QCOMPARE(etat(15), accepte ? QStringLiteral("A") : QStringLiteral("V"));
        QCOMPARE(verse(QStringLiteral("E1")), accepte ? 20000.0 : 40000.0);
    }

    // A desk cancels with the two passwords of the designated users while
    // another change of who may cancel is under way: it waits for it, then
    // checks the passwords against the users designated by then.
    void cancellationWaitsForANewDesignation()
    {
        // The old pair is the cashier and econome; intendant is a third user who will replace
        // econome.
        concepteurs();
        payfix::parametre(*db, QString::fromLatin1(ParamCancelDoubleAuth), QStringLiteral("1"));
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES "
                                "('intendant', SHA1('secret3'), '1', 'Luc Intendant')"));
        QString ligne;
        {
            // Inside this uncommitted transaction, the designation lock is taken and the second
            // user is changed to intendant, so the desk has to wait for it.
            TTransactionGuard guard;
            QVERIFY_THROWS_NO_EXCEPTION(doubleauth::lockCancelPair());
            QVERIFY_THROWS_NO_EXCEPTION(dataModule().execYear(
                QStringLiteral("UPDATE parametres SET valeur_text = 'intendant' WHERE nom = :nom"),
                {{QStringLiteral("nom"), QString::fromLatin1(ParamCancelUser2)}}));
            QProcess desk;
            // The desk brings the old pair's passwords.
            QProcessEnvironment motsDePasse;
            motsDePasse.insert(QStringLiteral("DESK_PASSWORD1"), QStringLiteral("secret1"));
            motsDePasse.insert(QStringLiteral("DESK_PASSWORD2"), QStringLiteral("secret2"));
            const bool bloque = deskBloque(desk, num(15), motsDePasse);
            if (!bloque)
                desk.waitForFinished(5000);
            QVERIFY2(bloque, qPrintable(QStringLiteral("the second desk never waited: ")
                                        + QString::fromUtf8(desk.readAll())));
            // The commit releases the lock. The desk then checks against the cashier and
            // intendant, so its second password, econome's, no longer fits.
            QVERIFY_THROWS_NO_EXCEPTION(guard.commit());
            QVERIFY(desk.waitForFinished(60000));
            ligne = QString::fromUtf8(desk.readAll()).trimmed();
        }
        // The desk is refused for double authentication; receipt 15 stays valid and E1 keeps 40
        // 000.
        QCOMPARE(ligne, QStringLiteral("refused ") + kDoubleAuth);
        QCOMPARE(etat(15), QStringLiteral("V"));
        QCOMPARE(verse(QStringLiteral("E1")), 40000.0);
    }

    // Another desk lowers what the student owes while the cancellation waits
    // for his row: the stored standing counts it, as the standing test does.
    void standingCountsWhatAnotherDeskCommitted()
    {
        // E4 owes only the 10 000 exam fee and pays it as 6 000 and then 4 000, so he starts in
        // order.
        payfix::eleve(*db, QStringLiteral("E4"), QStringLiteral("ESSOMBA"), QStringLiteral("Luc"));
        payfix::donner(*db, QStringLiteral("E4"), fraisExamen);
        recu(40, QStringLiteral("E4"), QDate(2024, 3, 9), QStringLiteral("09:00"), {{fraisExamen, 1, 6000}});
        recu(41, QStringLiteral("E4"), QDate(2024, 3, 10), QStringLiteral("09:00"), {{fraisExamen, 1, 4000}});
        QVERIFY_THROWS_NO_EXCEPTION(standing::refresh(QStringLiteral("E4")));
        QCOMPARE(enRegle(QStringLiteral("E4")), QStringLiteral("1"));
        QString ligne;
        {
            TTransactionGuard guard;
            // Locking E4's row here makes the desk's cancellation of receipt 41 wait for it.
            db->exec(QStringLiteral("SELECT mat FROM eleve WHERE mat = 'E4' FOR UPDATE"));
            QProcess desk;
            const bool bloque = deskBloque(desk, num(41));
            if (!bloque)
                desk.waitForFinished(5000);
            QVERIFY2(bloque, qPrintable(QStringLiteral("the second desk never waited: ") + QString::fromUtf8(desk.readAll())));
            // A reduction of 4 000 on the exam fee, committed while the other desk waits.
            db->exec(QStringLiteral("UPDATE tranche_eleve SET montant = 6000 WHERE mat_eleve = 'E4'"));
            // After the commit the desk goes on. Paid drops from 10 000 to 6 000 while owed is now
            // 6 000, so E4 stays in order. A standing read from data older than this commit would
            // see 10 000 owed and flag him not in order.
            QVERIFY_THROWS_NO_EXCEPTION(guard.commit());
            QVERIFY(desk.waitForFinished(60000));
            ligne = QString::fromUtf8(desk.readAll()).trimmed();
        }
        QCOMPARE(ligne, QStringLiteral("cancelled"));
        QCOMPARE(etat(41), QStringLiteral("A"));
        bool attendu = false;
        // estEnRegle works out the standing from the data, and the stored flag must agree with it.
        QVERIFY_THROWS_NO_EXCEPTION(attendu = standing::estEnRegle(QStringLiteral("E4")));
        QVERIFY(attendu);
        QCOMPARE(enRegle(QStringLiteral("E4")), QStringLiteral("1"));
    }

    // The standing flag follows the student's balance after a cancellation,
    // instead of always becoming "not in order".
    void standingRefreshed_data()
    {
        // avant is the flag after a refresh of the fixture, and apres the flag after one
        // cancellation.
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QString>("avant");
        QTest::addColumn<QString>("apres");
        QTest::newRow("paid in full, the only receipt cancelled") << "solde" << "1" << "0";
        QTest::newRow("other receipts still cover what he owes") << "couvert" << "1" << "1";
        QTest::newRow("was owing, still owing") << "doit" << "0" << "0";
    }
    void standingRefreshed()
    {
        QFETCH(QString, cas);
        QFETCH(QString, avant);
        QFETCH(QString, apres);
        // E4 owes the exam fee only.
        payfix::eleve(*db, QStringLiteral("E4"), QStringLiteral("ESSOMBA"), QStringLiteral("Luc"));
        payfix::donner(*db, QStringLiteral("E4"), fraisExamen);
        // The default case, doit: E1 owes 60 000 and has paid 40 000, and cancelling 15 leaves 20
        // 000 paid, so he is not in order before or after.
        qint64 annule = 15;
        QString mat = QStringLiteral("E1");
        if (cas == QLatin1String("solde")) {
            // solde: a single 10 000 receipt pays the whole exam fee, and cancelling it leaves
            // nothing paid.
            recu(40, QStringLiteral("E4"), QDate(2024, 3, 9), QStringLiteral("09:00"), {{fraisExamen, 1, 10000}});
            annule = 40;
            mat = QStringLiteral("E4");
        } else if (cas == QLatin1String("couvert")) {
            // A later payment on the school fee, since detached from him.
            payfix::donner(*db, QStringLiteral("E4"), fraisScolarite);
            recu(40, QStringLiteral("E4"), QDate(2024, 3, 9), QStringLiteral("09:00"), {{fraisExamen, 1, 10000}});
            recu(41, QStringLiteral("E4"), QDate(2024, 3, 10), QStringLiteral("09:00"), {{fraisScolarite, 1, 5000}});
            // The school-fee instalments are marked A, so E4 owes only the exam's 10 000, already
            // paid by receipt 40; cancelling receipt 41's 5 000 leaves him in order.
            db->exec(QStringLiteral("UPDATE tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                    "SET TE.etat = 'A' WHERE TE.mat_eleve = 'E4' AND T.id_frais = :f"),
                     {{QStringLiteral("f"), fraisScolarite}});
            annule = 41;
            mat = QStringLiteral("E4");
        }
        // Refreshed first so that avant reflects the case's rows and not a flag from init.
        QVERIFY_THROWS_NO_EXCEPTION(standing::refresh(mat));
        QCOMPARE(enRegle(mat), avant);
        QCOMPARE(refusal([&] { annulerVersement(num(annule)); }), QStringLiteral("<accepted>"));
        QCOMPARE(enRegle(mat), apres);
    }

    // A desk cancelling while another desk's cancellation of the same
    // receipt is still open waits for it, then is refused: the running total
    // is lowered once.
    void twoDesksCancelOnce()
    {
        QString ligne;
        {
            // The cancellation runs inside this uncommitted transaction, so its locks stay held
            // while the desk tries the same receipt.
            TTransactionGuard guard;
            QCOMPARE(refusal([&] { annulerVersement(num(15)); }), QStringLiteral("<accepted>"));

            QProcess desk;
            // Wait until the second desk is blocked on our locks.
            const bool bloque = deskBloque(desk, num(15));
            if (!bloque)
                desk.waitForFinished(5000);
            QVERIFY2(bloque, qPrintable(QStringLiteral("the second desk never waited: ")
                                        + QString::fromUtf8(desk.readAll())));
            // Once this commits, the desk finds 15 already cancelled and gets the not-latest
            // refusal.
            QVERIFY_THROWS_NO_EXCEPTION(guard.commit());
            QVERIFY(desk.waitForFinished(60000));
            ligne = QString::fromUtf8(desk.readAll()).trimmed();
        }
        QCOMPARE(ligne, QStringLiteral("refused ") + kPasLeDernier);
        QCOMPARE(etat(15), QStringLiteral("A"));
        // E1 loses 20 000 only once, and the journal holds a single cancellation line.
        QCOMPARE(verse(QStringLiteral("E1")), 20000.0);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE 'Annulation%'")), 1);
    }

    // Refusals before anything is written.
    void refusedWithoutWriting_data()
    {
        // Four causes that must be refused before anything is written: no cancel right, a year the
        // session may not write, an inactive year, and a double authentication that is required
        // but fails.
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("anneeActive");
        QTest::addColumn<bool>("ecriture");
        QTest::addColumn<bool>("doubleAuth"); // required by the school, and failed
        QTest::addColumn<QString>("message");
        const QStringList annule{QStringLiteral("VERSEMENT_ANNULE")};
        QTest::newRow("no right") << QStringList{QStringLiteral("VERSEMENT_AJOUT")} << true << true << false
                                  << missingRightText();
        QTest::newRow("read-only year") << annule << true << false << false << readOnlyYearText();
        QTest::newRow("archived year") << annule << false << true << false
                                       << "Seuls les versements de l'année scolaire active peuvent être annulés.";
        QTest::newRow("double authentication failed") << annule << true << true << true << kDoubleAuth;
    }
    void refusedWithoutWriting()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, anneeActive);
        QFETCH(bool, ecriture);
        QFETCH(bool, doubleAuth);
        QFETCH(QString, message);
        // Each column sets one session field or the school parameter and leaves the rest of the
        // fixture alone.
        session().Droits = droits;
        session().AnneeActive = anneeActive;
        session().CanEditArchive = ecriture;
        // With the requirement on and no passwords passed, the check cannot pass.
        if (doubleAuth)
            payfix::parametre(*db, QString::fromLatin1(ParamCancelDoubleAuth), QStringLiteral("1"));
        // Nothing may be written: receipt 15 stays valid, E1 keeps 40 000 and the journal count is
        // unchanged.
        const int entrees = journal();
        QCOMPARE(refusal([&] { annulerVersement(num(15)); }), message);
        QCOMPARE(etat(15), QStringLiteral("V"));
        QCOMPARE(verse(QStringLiteral("E1")), 40000.0);
        QCOMPARE(journal(), entrees);
    }

    // ---- the list and its total

    void threeStates_data()
    {
        // The state travels as an int in the data table and is cast back to EtatFiltre.
        QTest::addColumn<int>("etat");
        QTest::addColumn<QList<qint64>>("attendus"); // by number
        QTest::newRow("valid only") << int(EtatFiltre::Valides) << QList<qint64>{10, 11, 13, 15};
        QTest::newRow("cancelled only") << int(EtatFiltre::Annules) << QList<qint64>{12};
        QTest::newRow("both") << int(EtatFiltre::Tous) << QList<qint64>{10, 11, 12, 13, 15};
    }
    void threeStates()
    {
        QFETCH(int, etat);
        QFETCH(QList<qint64>, attendus);
        TFiltre f;
        f.etat = EtatFiltre(etat);
        // Sorted by number, ascending, so the expected order is fixed.
        f.tri = ColNumero;
        f.descendant = false;
        QList<TLigne> lignes;
        QVERIFY_THROWS_NO_EXCEPTION(lignes = charger(f));
        QCOMPARE(numeros(lignes), nums(attendus));
    }

    // The total covers exactly the rows listed: the receipts' amounts, or
    // with a fee (instalment) chosen, what those receipts laid on it.
    void totalFollowsTheList_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<int>("etat");
        QTest::addColumn<QString>("frais"); // "", "S", "S2", "E"
        QTest::addColumn<int>("critere");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("periode");
        QTest::addColumn<QList<qint64>>("attendus");
        QTest::addColumn<double>("total");
        // Worked totals: Examen is receipt 12's 10 000 plus receipt 15's 5 000, which is 15 000.
        // Valid Scolarité is 20 000 + 30 000 + 1 000 + 15 000, which is 66 000. Instalment 2 is
        // receipt 13's 1 000 plus receipt 15's 5 000, which is 6 000.
        const int tous = int(EtatFiltre::Tous);
        const int valides = int(EtatFiltre::Valides);
        const int nom = int(Critere::Nom);
        QTest::newRow("everything") << "" << tous << "" << nom << "" << false << QList<qint64>{10, 11, 12, 13, 15} << 81000.0;
        QTest::newRow("valid only") << "" << valides << "" << nom << "" << false << QList<qint64>{10, 11, 13, 15} << 71000.0;
        QTest::newRow("class 6EB") << "6EB" << tous << "" << nom << "" << false << QList<qint64>{11, 12} << 40000.0;
        QTest::newRow("fee Examen") << "" << tous << "E" << nom << "" << false << QList<qint64>{12, 15} << 15000.0;
        QTest::newRow("fee Scolarité, valid") << "" << valides << "S" << nom << "" << false
                                              << QList<qint64>{10, 11, 13, 15} << 66000.0;
        QTest::newRow("instalment 2 of Scolarité") << "" << tous << "S2" << nom << "" << false << QList<qint64>{13, 15}
                                                   << 6000.0;
        // Spaces at either end are dropped, case is ignored, and the text may match inside the
        // student's name and first name.
        QTest::newRow("name inside, any case") << "" << tous << "" << nom << "  ballA j " << false
                                               << QList<qint64>{10, 15} << 40000.0;
        // Only E3's name holds % and _, so each matches just receipt 13; as SQL wildcards they
        // would match every row.
        QTest::newRow("percent matches itself") << "" << tous << "" << nom << "%" << false << QList<qint64>{13}
                                                << 1000.0;
        QTest::newRow("underscore matches itself") << "" << tous << "" << nom << "_" << false << QList<qint64>{13}
                                                   << 1000.0;
        // The matricule is matched inside as well, so 2 finds E2's two receipts.
        QTest::newRow("matricule") << "" << tous << "" << int(Critere::Matricule) << "2" << false
                                   << QList<qint64>{11, 12} << 40000.0;
        // Every fixture number contains 0001, but 00015/ with the separator matches only 15.
        QTest::newRow("receipt number") << "" << tous << "" << int(Critere::NumeroRecu) << "0001" << false
                                        << QList<qint64>{10, 11, 12, 13, 15} << 81000.0;
        QTest::newRow("receipt number, one") << "" << tous << "" << int(Critere::NumeroRecu) << "00015/" << false
                                             << QList<qint64>{15} << 20000.0;
        // Part of a bank reference is enough: 8899 finds 778899 on receipt 11.
        QTest::newRow("bank reference") << "" << tous << "" << int(Critere::ReferenceBanque) << "8899" << false
                                        << QList<qint64>{11} << 30000.0;
        // The period runs from the fixture Monday to the next day inclusive: receipts 10, 11 and
        // 15, 70 000.
        QTest::newRow("period 4-5 March") << "" << tous << "" << nom << "" << true << QList<qint64>{10, 11, 15}
                                          << 70000.0;
        // All the filters together keep only receipt 15's exam line of 5 000.
        QTest::newRow("period, class 6EA, fee Examen, name")
            << "6EA" << tous << "E" << nom << "mballa" << true << QList<qint64>{15} << 5000.0;
    }
    void totalFollowsTheList()
    {
        QFETCH(QString, classe);
        QFETCH(int, etat);
        QFETCH(QString, frais);
        QFETCH(int, critere);
        QFETCH(QString, texte);
        QFETCH(bool, periode);
        QFETCH(QList<qint64>, attendus);
        QFETCH(double, total);
        TFiltre f;
        f.codeClasse = classe;
        f.etat = EtatFiltre(etat);
        // S and S2 both choose the school fee; S2 also chooses its second instalment.
        if (frais.startsWith(QLatin1Char('S')))
            f.idFrais = fraisScolarite;
        else if (frais == QLatin1String("E"))
            f.idFrais = fraisExamen;
        if (frais == QLatin1String("S2"))
            f.idTranche = db->scalar(QStringLiteral("SELECT id FROM tranche WHERE id_frais = :f AND ordre = 2"),
                                     {{QStringLiteral("f"), fraisScolarite}})
                              .toInt();
        f.critere = Critere(critere);
        f.texte = texte;
        f.periode = periode;
        // The period bounds are set for every row but only take effect when periode is true.
        f.debut = QDate(2024, 3, 4);
        f.fin = QDate(2024, 3, 5);
        f.tri = ColNumero;
        f.descendant = false;
        QList<TLigne> lignes;
        // Starts at -1, so a total that was never assigned fails the comparison.
        double somme = -1;
        QVERIFY_THROWS_NO_EXCEPTION(lignes = charger(f));
        QVERIFY_THROWS_NO_EXCEPTION(somme = listeversement::total(f));
        QCOMPARE(numeros(lignes), nums(attendus));
        QCOMPARE(somme, total);
        // Without a fee the total must equal the sum of the listed receipt amounts, which keeps
        // the list and the total from drifting apart.
        if (f.idFrais == 0) {
            double montants = 0;
            for (const TLigne &l : lignes)
                montants += l.montant;
            QCOMPARE(somme, montants);
        }
    }

    void sortOrders_data()
    {
        // Each listed column goes to trierPar once, in order; a second click on the same column
        // flips it to descending.
        QTest::addColumn<QList<int>>("clics");
        QTest::addColumn<QList<qint64>>("attendus");
        // With no click, the newest day comes first: 13, 12, 15, then Monday's 10 and 11.
        QTest::newRow("opening: newest day first") << QList<int>{} << QList<qint64>{13, 12, 15, 10, 11};
        QTest::newRow("number ascending") << QList<int>{ColNumero} << QList<qint64>{10, 11, 12, 13, 15};
        QTest::newRow("number descending") << QList<int>{ColNumero, ColNumero} << QList<qint64>{15, 13, 12, 11, 10};
        // The times 07:45, 08:00, 09:30, 10:00 and 11:00 across the days give 13, 10, 15, 11, 12.
        QTest::newRow("time ascending") << QList<int>{ColHeure} << QList<qint64>{13, 10, 15, 11, 12};
        QTest::newRow("name ascending, then matricule") << QList<int>{ColNom} << QList<qint64>{10, 15, 11, 12, 13};
        // Receipt 11's 30 000 comes first, then the two 20 000 receipts, then receipt 12's 10 000
        // and receipt 13's 1 000.
        QTest::newRow("amount descending, then name") << QList<int>{ColMontant, ColMontant}
                                                      << QList<qint64>{11, 10, 15, 12, 13};
    }
    void sortOrders()
    {
        QFETCH(QList<int>, clics);
        QFETCH(QList<qint64>, attendus);
        TFiltre f;
        // trierPar sets the filter's sort column and direction the way a click on a column title
        // would.
        for (int c : clics)
            trierPar(f, Colonne(c));
        QList<TLigne> lignes;
        QVERIFY_THROWS_NO_EXCEPTION(lignes = charger(f));
        QCOMPARE(numeros(lignes), nums(attendus));
    }

    // Numbers sort by their counter, 100000 after 99999.
    void numberSortFollowsTheCounter()
    {
        recu(99999, QStringLiteral("E3"), QDate(2024, 3, 9), QStringLiteral("08:00"), {{fraisExamen, 1, 100}});
        recu(100000, QStringLiteral("E3"), QDate(2024, 3, 9), QStringLiteral("08:01"), {{fraisExamen, 1, 100}});
        TFiltre f;
        trierPar(f, ColNumero);
        // Two clicks sort by number descending, so 100000 has to come before 99999.
        trierPar(f, ColNumero);
        QList<TLigne> lignes;
        QVERIFY_THROWS_NO_EXCEPTION(lignes = charger(f));
        QCOMPARE(numeros(lignes).mid(0, 2), nums({100000, 99999}));
    }

    // ---- bank reference

    void bankReference_data()
    {
        // A reference of two spaces counts as empty, and bank 77 does not exist.
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("banque");
        QTest::addColumn<QString>("message");
        QTest::newRow("new reference and bank") << "123456" << 2 << "<accepted>";
        QTest::newRow("empty") << "  " << 2 << "Veuillez saisir le numéro de quitancier.";
        QTest::newRow("not only digits") << "12A4" << 2 << "Le numéro de quitancier ne doit contenir que des chiffres.";
        QTest::newRow("unknown bank") << "123456" << 77 << "Veuillez sélectionner une banque.";
    }
    void bankReference()
    {
        QFETCH(QString, reference);
        QFETCH(int, banque);
        QFETCH(QString, message);
        const int entrees = journal();
        // Receipt 11 starts with reference 778899 on bank 2.
        QCOMPARE(refusal([&] { modifierReferenceBanque(num(11), reference, banque); }), message);
        const QString ref = db->scalar(QStringLiteral("SELECT numero_quitancier FROM recu WHERE numero = :n"),
                                       {{QStringLiteral("n"), num(11)}})
                                .toString();
        if (message == QLatin1String("<accepted>")) {
            QCOMPARE(ref, reference);
            QCOMPARE(journal(), entrees + 1);
            QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM journal ORDER BY numero DESC LIMIT 1")).toString(),
                     QStringLiteral("Modification du numéro de quitancier du recu de versement N° : ") + num(11)
                         + QStringLiteral(", Ancien N° de quitancier : 778899, Nouveau N° de quitancier : 123456 de "
                                          "l'élève [E2->NGONO Marie] -- Montant  30 000"));
            // Written under the payments' domain and a named operation, so the
            // journal browser's domain and operation filters find it.
            TJournalFilter f;
            f.domaine = QStringLiteral("Gestion des versements");
            f.operation = QStringLiteral("Modification");
            f.texte = QStringLiteral("quitancier");
            f.debut = QDate(2000, 1, 1);
            f.fin = QDate(2100, 12, 31);
            // The domain and the operation must both be among the journal browser's choices, and
            // the query built from them must find exactly the one new line.
            QVERIFY(journal::domaineChoices().contains(f.domaine));
            QVERIFY(journal::operationChoices().contains(f.operation));
            const TJournalQuery jq = buildJournalQuery(f);
            QSqlQuery trouve = dataModule().execYear(jq.sql, jq.binds);
            int n = 0;
            while (trouve.next())
                ++n;
            QCOMPARE(n, 1);
        } else {
            // Any refusal leaves the old reference in place and writes nothing to the journal.
            QCOMPARE(ref, QStringLiteral("778899"));
            QCOMPARE(journal(), entrees);
        }
    }

    // ---- the screen

    void screenOpensAndFilters()
    {
        // Dialogs shown during the test are caught here and can be read back with last.
        testsupport::ModalCatcher modals;
        TFormListeVersement form;
        auto *valide = testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxValide"));
        auto *grid = testsupport::child<QTableWidget>(&form, QStringLiteral("DBGridVersements"));
        auto *recherche = testsupport::child<QLineEdit>(&form, QStringLiteral("EditRecherche"));
        auto *critere = testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxCritere"));
        auto *total = testsupport::child<QLabel>(&form, QStringLiteral("LabelTotal"));
        auto *fraisBox = testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxFrais"));
        auto *tranche = testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxTranche"));
        auto *classe = testsupport::child<QComboBox>(&form, QStringLiteral("ComboBoxClasse"));
        auto *periode = testsupport::child<QCheckBox>(&form, QStringLiteral("CheckBoxPeriode"));
        auto *du = testsupport::child<QDateEdit>(&form, QStringLiteral("DateEditDu"));
        // Every named child must exist before the checks below use it.
        QVERIFY(valide && grid && recherche && critere && total && fraisBox && tranche && classe && periode && du);

        // The valid checkbox is tri-state and opens undetermined, which lists both states.
        QCOMPARE(valide->checkState(), Qt::PartiallyChecked);
        QVERIFY(!periode->isChecked());
        QVERIFY(!du->isEnabled());
        // The start date opens on a Monday and stays disabled while the period box is off.
        QCOMPARE(du->date().dayOfWeek(), 1);
        QCOMPARE(fraisBox->itemText(0), QStringLiteral("(Tous les frais)"));
        // The two fees plus the all-fees entry.
        QCOMPARE(fraisBox->count(), 3);
        QCOMPARE(fraisBox->itemText(1), QStringLiteral("Examen"));
        QCOMPARE(tranche->itemText(0), QStringLiteral("(Toutes les tranches)"));
        // With no fee chosen, only the all-instalments entry is present.
        QCOMPARE(tranche->count(), 1);
        QCOMPARE(grid->rowCount(), 5);
        // Receipt 13, on the latest day, is on top; amounts show a space as thousands separator
        // and a comma before the decimals.
        QCOMPARE(grid->item(0, ColNumero)->text(), num(13));
        QCOMPARE(grid->item(0, ColMontant)->text(), QStringLiteral("1 000,00"));
        QCOMPARE(total->text(), QStringLiteral("Total des versements : 81 000,00 F CFA"));
        // Cancelled receipts in red, the others in black.
        const int rowAnnule = testsupport::rowWith(grid, ColNumero, num(12));
        QCOMPARE(grid->item(rowAnnule, ColNom)->foreground().color(), QColor(Qt::red));
        QCOMPARE(grid->item(0, ColNom)->foreground().color(), QColor(Qt::black));

        // Typing runs no query until the pause (or Enter).
        const int avant = form.loads();
        recherche->setFocus();
        QTest::keyClicks(recherche, QStringLiteral("ngono"));
        QCOMPARE(form.loads(), avant);
        QTest::keyClick(recherche, Qt::Key_Return);
        QCOMPARE(form.loads(), avant + 1);
        // NGONO matches E2's two receipts, 30 000 and 10 000.
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(total->text(), QStringLiteral("Total des versements : 40 000,00 F CFA"));
        // Another criterion starts from an empty field.
        critere->setCurrentIndex(2);
        QCOMPARE(recherche->text(), QString());
        QCOMPARE(grid->rowCount(), 5);

        // The box cycles: undetermined -> checked (valid) -> unchecked (cancelled).
        valide->click();
        QCOMPARE(valide->checkState(), Qt::Checked);
        // Checked lists the four valid receipts, unchecked lists only 12, and a third click
        // returns to all five.
        QCOMPARE(grid->rowCount(), 4);
        valide->click();
        QCOMPARE(valide->checkState(), Qt::Unchecked);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, ColNumero)->text(), num(12));
        valide->click();
        QCOMPARE(grid->rowCount(), 5);

        // A fee loads its instalments and filters the list and the total.
        fraisBox->setCurrentIndex(fraisBox->findText(QStringLiteral("Scolarité")));
        QCOMPARE(tranche->count(), 3);
        tranche->setCurrentIndex(2);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(total->text(), QStringLiteral("Total des versements : 6 000,00 F CFA"));
        // A class reloads the fee list (back to every fee).
        for (int i = 1; i < classe->count(); ++i)
            if (const TCClasse *c = combo::objectAt<TCClasse>(classe, i); c && c->GetCode() == QLatin1String("6EA"))
                classe->setCurrentIndex(i);
        QVERIFY(classe->currentIndex() > 0);
        // The class change resets the fee and the instalment, leaving only E1's and E3's three
        // receipts.
        QCOMPARE(fraisBox->currentIndex(), 0);
        QCOMPARE(tranche->count(), 1);
        QCOMPARE(grid->rowCount(), 3);

        // Title clicks sort.
        classe->setCurrentIndex(0);
        // Emitting the header signal directly acts as a title click; the first click on the number
        // column sorts ascending, which puts 10 first.
        grid->horizontalHeader()->sectionClicked(ColNumero);
        QCOMPARE(grid->item(0, ColNumero)->text(), num(10));
    }

    void screenButtonsFollowRightsAndRow_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("anneeActive");
        QTest::addColumn<bool>("multiBanques");
        QTest::addColumn<qint64>("ligne");
        // Nouveau, Annuler, Duplicata, Réimprimer, Modifier Ref.
        QTest::addColumn<QList<bool>>("actifs");
        const QStringList tout{QStringLiteral("VERSEMENT_ANNULE"), QStringLiteral("VERSEMENT_AJOUT"),
                               QStringLiteral("VERSEMENT_REIMPRIMER"), QStringLiteral("ELEVE_IMPRESSION")};
        // Per the rows: Annuler needs the cancel right, an active year and a valid row; Réimprimer
        // needs a valid row; Modifier Ref needs the multi-bank parameter; consultation alone
        // enables nothing.
        QTest::newRow("all rights, valid receipt") << tout << true << true << qint64(15)
                                                   << QList<bool>{true, true, true, true, true};
        QTest::newRow("all rights, cancelled receipt") << tout << true << true << qint64(12)
                                                       << QList<bool>{true, false, true, false, true};
        QTest::newRow("one bank only") << tout << true << false << qint64(15)
                                       << QList<bool>{true, true, true, true, false};
        QTest::newRow("archived year") << tout << false << true << qint64(15)
                                       << QList<bool>{true, false, true, true, true};
        QTest::newRow("consultation only") << QStringList{QStringLiteral("VERSEMENT_CONSULTATION")} << true << true
                                           << qint64(15) << QList<bool>{false, false, false, false, false};
    }
    void screenButtonsFollowRightsAndRow()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, anneeActive);
        QFETCH(bool, multiBanques);
        QFETCH(qint64, ligne);
        QFETCH(QList<bool>, actifs);
        session().Droits = droits;
        session().AnneeActive = anneeActive;
        // The multi-bank parameter decides whether bank reference correction is offered.
        payfix::parametre(*db, QStringLiteral("TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK"),
                          multiBanques ? QStringLiteral("1") : QStringLiteral("0"));
        // A no-op hook stands in for the new payment screen, so nothing opens if Nouveau is
        // triggered.
        TFormListeVersement::setNouveauVersement([](QWidget *) {});
        TFormListeVersement form;
        // Selecting through the current cell is what updates the button states.
        const int row = testsupport::rowWith(form.DBGridVersements, ColNumero, num(ligne));
        QVERIFY(row >= 0);
        form.DBGridVersements->setCurrentCell(row, ColNom);
        // Same order as the column list in the data table.
        const QList<bool> vus{form.BitBtnNouveau->isEnabled(), form.BitBtnAnnuler->isEnabled(),
                              form.BitBtnDuplicata->isEnabled(), form.BitBtnReimprimer->isEnabled(),
                              form.BitBtnModifierRef->isEnabled()};
        QCOMPARE(vus, actifs);
    }

    void screenCancels()
    {
        testsupport::ModalCatcher modals;
        TFormListeVersement form;
        QTableWidget *grid = form.DBGridVersements;
        // Not the latest receipt of the student.
        grid->setCurrentCell(testsupport::rowWith(grid, ColNumero, num(10)), ColNom);
        QVERIFY(form.BitBtnAnnuler->isEnabled());
        QTest::mouseClick(form.BitBtnAnnuler, Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), kPasLeDernier);
        // The refusal comes with one warning sound.
        QCOMPARE(services.sounds.played.size(), 1);
        QCOMPARE(etat(10), QStringLiteral("V"));

        // The latest one, answering No then Yes.
        services.reset();
        grid->setCurrentCell(testsupport::rowWith(grid, ColNumero, num(15)), ColNom);
        // Confirmation answers are queued: No leaves the receipt valid, and Yes then cancels it.
        services.prompts.answers = {false};
        QTest::mouseClick(form.BitBtnAnnuler, Qt::LeftButton);
        QCOMPARE(etat(15), QStringLiteral("V"));
        services.prompts.answers = {true};
        QTest::mouseClick(form.BitBtnAnnuler, Qt::LeftButton);
        QCOMPARE(etat(15), QStringLiteral("A"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Versement annulé avec succès."));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        // The list is reloaded: the row is now red and Annuler off on it.
        const int row = testsupport::rowWith(grid, ColNumero, num(15));
        QCOMPARE(grid->item(row, ColNom)->foreground().color(), QColor(Qt::red));
        grid->setCurrentCell(row, ColNom);
        // The selected row is now cancelled, so Annuler turns off.
        QVERIFY(!form.BitBtnAnnuler->isEnabled());
    }

    // With the double authentication required, a failed one cancels nothing.
    void screenDoubleAuthentication_data()
    {
        QTest::addColumn<bool>("reussie");
        QTest::newRow("failed") << false;
        QTest::newRow("succeeded") << true;
    }
    void screenDoubleAuthentication()
    {
        QFETCH(bool, reussie);
        payfix::parametre(*db, QString::fromLatin1(ParamCancelDoubleAuth), QStringLiteral("1"));
        concepteurs();
        int appels = 0;
        // The password dialog is replaced by a function that counts its calls and returns either
        // nothing, as for a dismissed dialog, or the designated users' passwords.
        TFormDoubleAuthentication::setPasswordsRunner([&](QWidget *) -> std::optional<TDoubleAuthPasswords> {
            ++appels;
            if (!reussie)
                return std::nullopt;
            return TDoubleAuthPasswords{QStringLiteral("secret1"), QStringLiteral("secret2")};
        });
        testsupport::ModalCatcher modals;
        TFormListeVersement form;
        form.DBGridVersements->setCurrentCell(testsupport::rowWith(form.DBGridVersements, ColNumero, num(15)), ColNom);
        // Yes to the confirmation, so only the password step can stop the cancellation.
        services.prompts.answers = {true};
        const int entrees = journal();
        QTest::mouseClick(form.BitBtnAnnuler, Qt::LeftButton);
        // The passwords are asked for exactly once per click.
        QCOMPARE(appels, 1);
        if (reussie) {
            QCOMPARE(etat(15), QStringLiteral("A"));
            QCOMPARE(verse(QStringLiteral("E1")), 20000.0);
        } else {
            QCOMPARE(services.prompts.lastText(), kDoubleAuth);
            QCOMPARE(etat(15), QStringLiteral("V"));
            QCOMPARE(verse(QStringLiteral("E1")), 40000.0);
            QCOMPARE(journal(), entrees);
        }
    }

    void screenPrintsReceipts_data()
    {
        // marque is the text expected on the duplicate label: Duplicata on a valid receipt, Annulé
        // on a cancelled one, and empty for a reprint.
        QTest::addColumn<bool>("duplicata");
        QTest::addColumn<QString>("deuxParPage");
        QTest::addColumn<qint64>("ligne");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("marque");
        QTest::newRow("duplicate, one per page") << true << "0" << qint64(15) << 1 << "Duplicata";
        QTest::newRow("duplicate of a cancelled receipt") << true << "0" << qint64(12) << 1 << "Annulé";
        QTest::newRow("reprint, two on one A4") << false << "1" << qint64(15) << 1 << "";
    }
    void screenPrintsReceipts()
    {
        QFETCH(bool, duplicata);
        QFETCH(QString, deuxParPage);
        QFETCH(qint64, ligne);
        QFETCH(int, pages);
        QFETCH(QString, marque);
        payfix::parametre(*db, QStringLiteral("TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER"), deuxParPage);
        QList<TReportDocument> docs;
        // The output hook collects each finished document; its other two arguments are ignored.
        setReportOutputHook([&](const TReportDocument &doc, bool, const QString &) { docs << doc; });
        TFormListeVersement form;
        form.DBGridVersements->setCurrentCell(testsupport::rowWith(form.DBGridVersements, ColNumero, num(ligne)), ColNom);
        QTest::mouseClick(duplicata ? form.BitBtnDuplicata : form.BitBtnReimprimer, Qt::LeftButton);
        // Printing must show no prompt.
        QCOMPARE(services.prompts.shown.size(), 0);
        QCOMPARE(docs.size(), 1);
        QCOMPARE(docs.first().pageCount(), pages);
        // Two copies on the sheet when the school prints two receipts per A4.
        const QList<TLaidItem> marques = docs.first().items(1, QStringLiteral("QRLabelDuplicata"));
        QCOMPARE(marques.size(), deuxParPage == QLatin1String("1") ? 2 : 1);
        for (const TLaidItem &m : marques)
            QCOMPARE(m.text, marque);
        // The document's dump must contain the receipt number.
        QVERIFY(docs.first().dump().contains(num(ligne)));
        // Exported to a PDF named after the data row, so the output can be inspected.
        QVERIFY_THROWS_NO_EXCEPTION(docs.first().exportPdf(
            testOutputDir(QStringLiteral("payments")) + QStringLiteral("/listeversement-") + QTest::currentDataTag()
            + QStringLiteral(".pdf")));
    }

    void screenWithoutSelectionWarns()
    {
        TFormListeVersement form;
        auto *recherche = form.EditRecherche;
        // No student has this name, so the list is empty; reload applies the search without
        // waiting for the typing pause.
        recherche->setText(QStringLiteral("personne"));
        form.reload();
        QCOMPARE(form.DBGridVersements->rowCount(), 0);
        QCOMPARE(form.LabelTotal->text(), QStringLiteral("Total des versements : 0,00 F CFA"));
        // The click handlers are called directly because no row can be selected; each warns with
        // its own message and a sound.
        form.BitBtnDuplicataClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun Versement sélectionné."));
        form.BitBtnAnnulerClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun versement sélectionné."));
        QCOMPARE(services.sounds.played.size(), 2);
    }

    void screenCorrectsBankReference()
    {
        // Multi-bank is on, so the correction button is offered.
        payfix::parametre(*db, QStringLiteral("TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK"), QStringLiteral("1"));
        testsupport::ModalCatcher modals;
        TFormListeVersement form;
        form.DBGridVersements->setCurrentCell(testsupport::rowWith(form.DBGridVersements, ColNumero, num(11)), ColNom);
        QVERIFY(form.BitBtnModifierRef->isEnabled());
        QTest::mouseClick(form.BitBtnModifierRef, Qt::LeftButton);
        // The dialog opened by the click is read back from the catcher.
        auto *d = modals.last<TFormModifReferenceBanque>();
        QVERIFY(d);
        QCOMPARE(d->LabelMatricule->text(), QStringLiteral("E2"));
        QCOMPARE(d->LabelNoms->text(), QStringLiteral("NGONO Marie"));
        QCOMPARE(d->EditReference->text(), QStringLiteral("778899"));
        // Receipt 11 was written on bank 2, which the combo shows by name.
        QCOMPARE(d->ComboBoxBanque->currentText(), QStringLiteral("Banque Centrale"));
        // Only digits can be typed.
        d->EditReference->clear();
        QTest::keyClicks(d->EditReference, QStringLiteral("12ab34"));
        QCOMPARE(d->EditReference->text(), QStringLiteral("1234"));
        d->EditReference->clear();
        // Saving an empty reference warns and keeps the dialog open.
        QTest::mouseClick(d->BitBtnEnregistrer, Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Veuillez saisir le numéro de quitancier."));
        QVERIFY(d->isVisible());
        QTest::keyClicks(d->EditReference, QStringLiteral("4455"));
        // Picks the bank whose name contains Caisse.
        d->ComboBoxBanque->setCurrentIndex(d->ComboBoxBanque->findText(QStringLiteral("Caisse"), Qt::MatchContains));
        QTest::mouseClick(d->BitBtnEnregistrer, Qt::LeftButton);
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        // The list is reloaded and shows the new reference.
        const int row = testsupport::rowWith(form.DBGridVersements, ColNumero, num(11));
        QCOMPARE(form.DBGridVersements->item(row, ColReferenceBanque)->text(), QStringLiteral("4455"));
    }

    void screenWithoutBankWarns()
    {
        // Receipts are detached from their banks before the banks are deleted, which leaves no
        // bank at all.
        db->exec(QStringLiteral("UPDATE recu SET id_banque = NULL"));
        db->exec(QStringLiteral("DELETE FROM banque"));
        payfix::parametre(*db, QStringLiteral("TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK"), QStringLiteral("1"));
        testsupport::ModalCatcher modals;
        TFormListeVersement form;
        // Called without a selection: with no bank configured, it gives the no-bank warning and
        // opens no dialog.
        form.BitBtnModifierRefClick();
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Aucune banque configurée.\r\nAller dans le menu Scolarite/Gestion des banques/caisses."));
        QVERIFY(!modals.last<TFormModifReferenceBanque>());
    }

    void screenNewPaymentReloads()
    {
        int ouvert = 0;
        // The new payment hook stands in for the payment screen and writes a sixth receipt, for
        // E3.
        TFormListeVersement::setNouveauVersement([&](QWidget *) {
            ++ouvert;
            recu(16, QStringLiteral("E3"), QDate(2024, 3, 11), QStringLiteral("08:00"), {{fraisExamen, 1, 500}});
        });
        TFormListeVersement form;
        QVERIFY(form.BitBtnNouveau->isEnabled());
        QTest::mouseClick(form.BitBtnNouveau, Qt::LeftButton);
        QCOMPARE(ouvert, 1);
        // The form reloads after the hook returns, so the grid now shows six rows.
        QCOMPARE(form.DBGridVersements->rowCount(), 6);
    }
};

// Pairs kDeskVariable with runDesk at the test entry point; deskBloque passes the same variable to
// seconddesk::start.
TUITIONIX_TEST_MAIN_WITH_DESK(TestListeVersement, kDeskVariable, runDesk)

} // namespace tst_listeversement

#include "tst_listeversement.moc"
