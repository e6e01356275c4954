/*
 * Checks that, while the double authentication for cancelling receipts is on, no single account
 * can reset or suspend either designated user, designate itself or flip the switch. It also checks
 * that switching on needs two active designated users, that the reset and user-list screens ask
 * for or refuse accordingly, and that a second process waits for an uncommitted switch. Each test
 * starts from init, which builds a fresh TestDatabase with five accounts, designates alice and
 * bruno, turns the switch on and logs the session in as admin with the account and privilege
 * rights. The helpers read and write the parametres and utilisateur tables directly, and state()
 * takes a snapshot that each refusal must leave untouched. The same executable also acts as the
 * second desk: the test main macro is handed kDeskVariable and runDesk, and deskWaitsForTheSwitch
 * starts it as a child process.
 */
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "security/DoubleAuthenticationU.h"
#include "security/ListeUtilisateursU.h"
#include "security/UnitUtilisateur.h"
#include "security/UserFormsU.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QSqlQuery>
#include <QtTest>
#include "SecondDesk.h"
#include "TestMain.h"

namespace tst_doubleauth {

// Who may cancel a receipt while the double authentication is on: no single
// account may change the two designated users, their passwords or the switch.
namespace {

// Name of the environment variable that carries the second desk's operation; the same constant
// goes to seconddesk::start, to the test main macro and to runDesk, so all three must agree on it.
const char *const kDeskVariable = "TUITIONIX_DOUBLE_AUTH_DESK";

// Parameter names turned into QStrings so they can be bound in the parametres queries and passed
// to the designation and switch calls.
const QString Switch = QString::fromLatin1(ParamCancelDoubleAuth);
const QString User1 = QString::fromLatin1(ParamCancelUser1);
const QString User2 = QString::fromLatin1(ParamCancelUser2);
// Right that, together with USR_CREATION, makes the session an account administrator in these
// tests; it is used exactly as spelled, because rights are compared as exact strings.
const QString Privileges = QStringLiteral("ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES");

// Expected refusal for a password reset; the login is inserted as given, so the "BRUNO" row
// expects "BRUNO" in the text, and the two lines are joined by \r\n.
QString resetRefusedText(const QString &login)
{
    return QStringLiteral("Impossible de réinitialiser le mot de passe de l'utilisateur ") + login
           + QStringLiteral(" : il est désigné pour autoriser l'annulation des versements.\r\n"
                            "La double authentification a échoué.");
}

// Expected refusal for a suspension; the user list screen and the second desk are both checked
// against this same text.
QString suspensionRefusedText(const QString &login)
{
    return QStringLiteral("Impossible de désactiver l'utilisateur ") + login
           + QStringLiteral(" : il est désigné pour autoriser l'annulation des versements et la double "
                            "authentification est activée.\r\n"
                            "Désignez d'abord un autre utilisateur à sa place, ou désactivez la double authentification.");
}

// The second desk: "reset:<login>" or "suspend:<login>", as the account
// administrator, without the designated users' passwords.
int runDesk(int argc, char **argv)
{
    // Core application only: the second desk runs no widgets and works from the environment and
    // the database connection.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TALDataModule dm;
    try {
        // Connects as admin with the same two rights the main test grants, so any refusal the desk
        // prints comes from the double authentication and not from a missing right.
        seconddesk::connect(dm, QStringLiteral("admin"), {QStringLiteral("USR_CREATION"), Privileges});
        out << "ready" << Qt::endl;
        const QString op = qEnvironmentVariable(kDeskVariable);
        // section(':', 1) keeps everything after the first colon, so "reset:bruno" gives "bruno"
        // and a login that itself holds a colon is kept whole.
        const QString login = op.section(QLatin1Char(':'), 1);
        // Any operation that does not start with "reset", an empty variable included, is treated
        // as a suspension.
        if (op.startsWith(QLatin1String("reset")))
            users::resetPassword(login, QStringLiteral("nouveau1"));
        else
            users::setUserActive(login, false);
        out << "done" << Qt::endl;
    } catch (const TAppException &e) {
        // A refusal is printed rather than rethrown, so the parent can compare the desk's last
        // output with "failed " followed by the expected text.
        out << "failed " << e.message() << Qt::endl;
    }
    // The exit code is 0 even on failure; the outcome is carried only by the printed lines.
    return 0;
}

} // namespace

class TestDoubleAuth : public QObject {
    Q_OBJECT
    TestServices services;
    // Created again in each init and destroyed in cleanup, so every test sees freshly seeded
    // tables.
    std::unique_ptr<TestDatabase> db;

    void addUser(const QString &login, const QString &pass, const QString &etat = QStringLiteral("1"))
    {
        // The password is hashed by the database's sha1 at insert time, and the display name is
        // set to the login itself.
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES (:l, sha1(:p), :e, :l)"),
                 {{QStringLiteral("l"), login}, {QStringLiteral("p"), pass}, {QStringLiteral("e"), etat}});
    }
    // Updates an existing parametres row only; a name with no row is silently left unset.
    void setParam(const QString &nom, const QString &v)
    {
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = :v WHERE nom = :n"),
                 {{QStringLiteral("v"), v}, {QStringLiteral("n"), nom}});
    }
    QString param(const QString &nom)
    {
        return db->scalar(QStringLiteral("SELECT valeur_text FROM parametres WHERE nom = :n"), {{QStringLiteral("n"), nom}})
            .toString();
    }
    // A match needs exactly one row with both the login and the hash of the given password, so it
    // is true only when the stored password equals pass.
    bool passwordIs(const QString &login, const QString &pass)
    {
        return db->count(QStringLiteral("utilisateur"), QStringLiteral("login = :l AND pass = sha1(:p)"),
                         {{QStringLiteral("l"), login}, {QStringLiteral("p"), pass}})
               == 1;
    }
    // Returns etat as text; these tests use "1" for an active account and "0" for a suspended one.
    QString etatOf(const QString &login)
    {
        return db->scalar(QStringLiteral("SELECT etat FROM utilisateur WHERE login = :l"), {{QStringLiteral("l"), login}})
            .toString();
    }
    // Everything that decides who may cancel, and the journal.
    QStringList state()
    {
        QStringList out;
        // Both queries are ordered, so two snapshots of an unchanged database compare equal list
        // for list.
        QSqlQuery p = db->exec(QStringLiteral("SELECT nom, valeur_text FROM parametres WHERE nom IN (:a, :b, :c) ORDER BY nom"),
                               {{QStringLiteral("a"), Switch}, {QStringLiteral("b"), User1}, {QStringLiteral("c"), User2}});
        while (p.next())
            out << p.value(0).toString() + QLatin1Char('=') + p.value(1).toString();
        // Password hashes and etat are both included, so any reset or suspension, even of an
        // account outside the pair, changes the snapshot.
        QSqlQuery u = db->exec(QStringLiteral("SELECT login, pass, etat FROM utilisateur ORDER BY login"));
        while (u.next())
            out << QStringList{u.value(0).toString(), u.value(1).toString(), u.value(2).toString()}.join(QLatin1Char('|'));
        // The journal count catches an operation that was logged even when no other column
        // changed.
        out << QStringLiteral("journal=") + QString::number(db->count(QStringLiteral("journal")));
        return out;
    }

private slots:
    void init()
    {
        services.reset();
        db = std::make_unique<TestDatabase>();
        // Accounts are inserted before the designations point at them, so alice and bruno exist
        // and are active when the switch goes on.
        addUser(QStringLiteral("admin"), QStringLiteral("adminpw"));
        addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
        addUser(QStringLiteral("bruno"), QStringLiteral("secret2"));
        addUser(QStringLiteral("carla"), QStringLiteral("secret3"));
        addUser(QStringLiteral("caisse"), QStringLiteral("secret4"));
        setParam(User1, QStringLiteral("alice"));
        setParam(User2, QStringLiteral("bruno"));
        setParam(Switch, QStringLiteral("1"));
        TSession &s = session();
        // The session is admin with write permission and an active year; tests that need another
        // person overwrite Login or Droits afterwards.
        s.Login = QStringLiteral("admin");
        s.CanEditArchive = true;
        s.AnneeActive = true;
        s.Droits = {QStringLiteral("USR_CREATION"), Privileges};
    }
    void cleanup()
    {
        // Clears the dialog replacement, because resetScreen's lambda captures that test's locals
        // by reference and must not outlive it.
        TFormDoubleAuthentication::setPasswordsRunner({});
        db.reset();
    }

    // One person alone, with the switch on or off as the row says, tries to
    // take the cancellations over; nothing changes.
    void takeoverRefused_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<QString>("message");
        const QStringList admin{QStringLiteral("USR_CREATION"), Privileges};
        const QStringList cashier{QStringLiteral("VERSEMENT_AJOUT"), QStringLiteral("VERSEMENT_ANNULE")};
        // Rows built from operation, initial switch, session rights and expected text; the cashier
        // rows check that even with both correct passwords a missing right still refuses.
        QTest::newRow("administrator resets a designated user's password")
            << "reset bruno" << true << admin << resetRefusedText(QStringLiteral("bruno"));
        // The login in capitals must still be recognised as designated, while the message repeats
        // it as typed.
        QTest::newRow("the same, login typed in capitals")
            << "reset BRUNO" << true << admin << resetRefusedText(QStringLiteral("BRUNO"));
        QTest::newRow("administrator suspends a designated user")
            << "suspend alice" << true << admin << suspensionRefusedText(QStringLiteral("alice"));
        QTest::newRow("cashier designates himself") << "designate caisse" << false << cashier << missingRightText();
        QTest::newRow("cashier turns the switch on") << "switch on" << false << cashier << missingRightText();
        QTest::newRow("cashier turns the switch off with both passwords")
            << "switch off" << true << cashier << missingRightText();
        QTest::newRow("cashier replaces a user with both passwords")
            << "designate carla" << true << cashier << missingRightText();
        // USR_CREATION without the privileges right is not enough to designate a user.
        QTest::newRow("account administrator without the privileges right designates")
            << "designate caisse" << false << QStringList{QStringLiteral("USR_CREATION")} << missingRightText();
    }
    void takeoverRefused()
    {
        QFETCH(QString, operation);
        QFETCH(bool, switchOn);
        QFETCH(QStringList, droits);
        QFETCH(QString, message);
        // Rows with the switch off also empty the second designation before the attempt.
        setParam(Switch, switchOn ? QStringLiteral("1") : QStringLiteral("0"));
        if (!switchOn)
            setParam(User2, QString());
        session().Droits = droits;
        const QStringList before = state();
        // The two designated users' correct passwords are offered, so a refusal can only come from
        // the missing right.
        const std::optional<TDoubleAuthPasswords> both =
            TDoubleAuthPasswords{QStringLiteral("secret1"), QStringLiteral("secret2")};
        // The second word is the argument: "designate caisse" gives "caisse" and "switch on" gives
        // "on".
        const QString arg = operation.section(QLatin1Char(' '), 1);
        QString got;
        if (operation.startsWith(QLatin1String("reset"))) {
            got = testsupport::refusal([&] { users::resetPassword(arg, QStringLiteral("nouveau1")); });
        } else if (operation.startsWith(QLatin1String("suspend"))) {
            got = testsupport::refusal([&] { users::setUserActive(arg, false); });
        } else if (operation.startsWith(QLatin1String("designate"))) {
            got = testsupport::refusal([&] {
                // Designation and switch calls report a refusal through the message field;
                // throwing it as TRefusal lets refusal() return the text in the same way for all
                // four branches.
                const TDoubleAuthSave r = designateCancelUser(User2, arg, {}, both);
                if (!r.message.isEmpty())
                    throw TRefusal(r.message);
            });
        } else {
            got = testsupport::refusal([&] {
                const TDoubleAuthSave r = saveDoubleAuthSwitch(arg == QLatin1String("on"), both, {});
                if (!r.message.isEmpty())
                    throw TRefusal(r.message);
            });
        }
        // Only the exact expected text passes, so a refusal for a different reason fails the row.
        QCOMPARE(got, message);
        // The snapshot proves that nothing changed: parameters, passwords, account states and
        // journal.
        QCOMPARE(state(), before);
    }

    // Switching on with a designated user who cannot take part would leave
    // nobody able to cancel a receipt or to switch it off again.
    void switchOnNeedsTwoActiveUsers_data()
    {
        QTest::addColumn<QString>("suspended");
        QTest::addColumn<QString>("user2");
        QTest::addColumn<bool>("on");
        // Rows: which account to suspend first (empty for none), the second designation, and
        // whether the switch must end up on; "fantome" has no account.
        QTest::newRow("both active") << "" << "bruno" << true;
        QTest::newRow("second user suspended") << "bruno" << "bruno" << false;
        QTest::newRow("second user no account") << "" << "fantome" << false;
    }
    void switchOnNeedsTwoActiveUsers()
    {
        QFETCH(QString, suspended);
        QFETCH(QString, user2);
        QFETCH(bool, on);
        // Starts from the switch off, so only a successful switch-on can leave it at "1".
        setParam(Switch, QStringLiteral("0"));
        setParam(User2, user2);
        if (!suspended.isEmpty())
            db->exec(QStringLiteral("UPDATE utilisateur SET etat = '0' WHERE login = :l"), {{QStringLiteral("l"), suspended}});
        TDoubleAuthSave r;
        // No passwords are offered; in the accepted row the switch-on goes through without them.
        QVERIFY_THROWS_NO_EXCEPTION(r = saveDoubleAuthSwitch(true, std::nullopt, {}));
        QCOMPARE(param(Switch), on ? QStringLiteral("1") : QStringLiteral("0"));
        // An empty message means accepted, so a non-empty message must go with the switch staying
        // off.
        QCOMPARE(r.message.isEmpty(), on);
        if (!on)
            QVERIFY(r.message.startsWith(QStringLiteral("Impossible d'activer la double authentification")));
    }

    // A designated user suspended before (an older version allowed it while
    // the switch was on): reactivating him is always possible and unblocks
    // the switch.
    void suspendedDesignatedUserCanBeReactivated()
    {
        // Suspends bruno behind the code's back, a state the public calls cannot produce while the
        // switch is on.
        db->exec(QStringLiteral("UPDATE utilisateur SET etat = '0' WHERE login = 'bruno'"));
        // With bruno suspended, the pair's correct passwords no longer pass the check.
        QVERIFY(!checkDoubleAuthentication(QStringLiteral("secret1"), QStringLiteral("secret2")));
        // Reactivation goes through even while the switch is on.
        QCOMPARE(testsupport::refusal([] { users::setUserActive(QStringLiteral("bruno"), true); }),
                 QStringLiteral("<accepted>"));
        QCOMPARE(etatOf(QStringLiteral("bruno")), QStringLiteral("1"));
        TDoubleAuthSave r;
        QVERIFY_THROWS_NO_EXCEPTION(
            r = saveDoubleAuthSwitch(false, TDoubleAuthPasswords{QStringLiteral("secret1"), QStringLiteral("secret2")}, {}));
        QVERIFY2(r.message.isEmpty(), qPrintable(r.message));
        QCOMPARE(param(Switch), QStringLiteral("0"));
    }

    // Accounts outside the pair are managed as before while the switch is on.
    void otherAccountsUnaffected()
    {
        // carla is not designated, so her reset needs no passwords while the switch is on.
        QCOMPARE(testsupport::refusal([] { users::resetPassword(QStringLiteral("carla"), QStringLiteral("nouveau3")); }),
                 QStringLiteral("<accepted>"));
        QVERIFY(passwordIs(QStringLiteral("carla"), QStringLiteral("nouveau3")));
        QCOMPARE(testsupport::refusal([] { users::setUserActive(QStringLiteral("caisse"), false); }),
                 QStringLiteral("<accepted>"));
        QCOMPARE(etatOf(QStringLiteral("caisse")), QStringLiteral("0"));
        // A designated user changes his own password: no second password.
        session().Login = QStringLiteral("bruno");
        session().Droits = {QStringLiteral("VERSEMENT_AJOUT")};
        // An empty string from the validation means the change is acceptable.
        QCOMPARE(users::validateOwnPasswordChange(QStringLiteral("bruno"), QStringLiteral("secret2"),
                                                  QStringLiteral("autre22"), QStringLiteral("autre22")),
                 QString());
        QCOMPARE(testsupport::refusal([] { users::changeOwnPassword(QStringLiteral("bruno"), QStringLiteral("autre22")); }),
                 QStringLiteral("<accepted>"));
        QVERIFY(passwordIs(QStringLiteral("bruno"), QStringLiteral("autre22")));
        // The pair check accepts bruno's new password, so changing his own password keeps the pair
        // usable.
        QVERIFY(checkDoubleAuthentication(QStringLiteral("secret1"), QStringLiteral("autre22")));
    }

    // While the switch is off the pair is an ordinary pair of accounts.
    void switchOffLeavesAccountsFree()
    {
        // Only the switch is turned off; both designations stay in place.
        setParam(Switch, QStringLiteral("0"));
        QCOMPARE(testsupport::refusal([] { users::resetPassword(QStringLiteral("bruno"), QStringLiteral("nouveau2")); }),
                 QStringLiteral("<accepted>"));
        QVERIFY(passwordIs(QStringLiteral("bruno"), QStringLiteral("nouveau2")));
        QCOMPARE(testsupport::refusal([] { users::setUserActive(QStringLiteral("alice"), false); }),
                 QStringLiteral("<accepted>"));
        QCOMPARE(etatOf(QStringLiteral("alice")), QStringLiteral("0"));
    }

    // Resetting a designated user's password while the switch is on: the
    // two designated users of the moment give their current passwords.
    void resetWithThePair_data()
    {
        QTest::addColumn<QString>("pass1");
        QTest::addColumn<QString>("pass2");
        QTest::addColumn<bool>("given");
        QTest::addColumn<bool>("reset");
        // Rows: the two passwords, whether they are offered at all, and whether the reset must go
        // through; "given" false means no passwords are passed.
        QTest::newRow("both passwords") << "secret1" << "secret2" << true << true;
        QTest::newRow("no passwords") << "" << "" << false << false;
        QTest::newRow("second password wrong") << "secret1" << "faux" << true << false;
        // Both correct passwords in the wrong order are refused, so the first must be alice's and
        // the second bruno's.
        QTest::newRow("swapped") << "secret2" << "secret1" << true << false;
        QTest::newRow("the target's password twice") << "secret2" << "secret2" << true << false;
        // A password from an account outside the pair is refused even when the other one is right.
        QTest::newRow("the administrator's password") << "adminpw" << "secret2" << true << false;
    }
    void resetWithThePair()
    {
        QFETCH(QString, pass1);
        QFETCH(QString, pass2);
        QFETCH(bool, given);
        QFETCH(bool, reset);
        const std::optional<TDoubleAuthPasswords> passwords =
            given ? std::optional<TDoubleAuthPasswords>(TDoubleAuthPasswords{pass1, pass2}) : std::nullopt;
        const QStringList before = state();
        const QString got = testsupport::refusal(
            [&] { users::resetPassword(QStringLiteral("bruno"), QStringLiteral("nouveau2"), passwords); });
        if (!reset) {
            QCOMPARE(got, resetRefusedText(QStringLiteral("bruno")));
            QCOMPARE(state(), before);
            return;
        }
        QCOMPARE(got, QStringLiteral("<accepted>"));
        QVERIFY(passwordIs(QStringLiteral("bruno"), QStringLiteral("nouveau2")));
        // Exactly one journal entry names admin as author and bruno as target; the doubled quote
        // escapes the apostrophe in SQL.
        QCOMPARE(db->count(QStringLiteral("journal"),
                           QStringLiteral("utilisateur = 'admin' AND libelle = 'Modification du mot de passe de "
                                          "l''utilisateur: bruno'")),
                 1);
        // The pair check now needs bruno's new password, so the reset hands the pair over to the
        // new one.
        QVERIFY(checkDoubleAuthentication(QStringLiteral("secret1"), QStringLiteral("nouveau2")));
    }

    // An older version let a designated user be suspended while the switch
    // was on; saving "Oui" again must not turn that into a switch-off
    // without the two passwords.
    void switchAlreadyOnStaysOn()
    {
        // bruno is suspended while the switch stays on, so the pair cannot log in.
        db->exec(QStringLiteral("UPDATE utilisateur SET etat = '0' WHERE login = 'bruno'"));
        const QStringList before = state();
        TDoubleAuthSave r;
        // Saving "on" again with no passwords must neither fail nor change anything.
        QVERIFY_THROWS_NO_EXCEPTION(r = saveDoubleAuthSwitch(true, std::nullopt, {}));
        QCOMPARE(param(Switch), QStringLiteral("1"));
        // Parameters, accounts and journal are all left exactly as they were.
        QCOMPARE(state(), before);
    }

    // The reset screen asks the two passwords only for a designated user
    // while the switch is on, and tells why nothing changed when they fail.
    void resetScreen_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("pass2"); // given in the dialog; "-" closes it
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("reset");
        // Rows: target, switch, the second password entered (or "-" to close the dialog), how many
        // times the dialog opens, and whether the password must change.
        QTest::newRow("designated, switch on, both passwords") << "bruno" << true << "secret2" << 1 << true;
        QTest::newRow("designated, switch on, dialog closed") << "bruno" << true << "-" << 1 << false;
        QTest::newRow("designated, switch on, wrong password") << "bruno" << true << "faux" << 1 << false;
        QTest::newRow("designated, switch off") << "bruno" << false << "-" << 0 << true;
        QTest::newRow("other account, switch on") << "carla" << true << "-" << 0 << true;
    }
    void resetScreen()
    {
        QFETCH(QString, target);
        QFETCH(bool, switchOn);
        QFETCH(QString, pass2);
        QFETCH(int, asked);
        QFETCH(bool, reset);
        setParam(Switch, switchOn ? QStringLiteral("1") : QStringLiteral("0"));
        // Counts how often the screen asks for the two passwords; it must stay at 0 when no second
        // password is required.
        int calls = 0;
        // The dialog checks the passwords itself before handing them over; a
        // wrong one reaches the operation only if another desk changed them.
        TFormDoubleAuthentication::setPasswordsRunner([&](QWidget *) -> std::optional<TDoubleAuthPasswords> {
            ++calls;
            // Returning no value stands for the user closing the dialog.
            if (pass2 == QLatin1String("-"))
                return std::nullopt;
            return TDoubleAuthPasswords{QStringLiteral("secret1"), pass2};
        });
        // The reset screen is driven through its widgets by object name: new password twice, then
        // the validate button.
        TFormResetPwd d(target);
        d.show();
        d.findChild<QLineEdit *>(QStringLiteral("EditMotDePasse"))->setText(QStringLiteral("nouveau9"));
        d.findChild<QLineEdit *>(QStringLiteral("EditConfirmation"))->setText(QStringLiteral("nouveau9"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QCOMPARE(calls, asked);
        QCOMPARE(passwordIs(target, QStringLiteral("nouveau9")), reset);
        // On success the screen closes; on refusal it stays open for another try.
        QCOMPARE(d.isVisible(), !reset);
        if (reset) {
            // Success plays only the success sound and shows no prompt.
            QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
            QVERIFY(services.prompts.shown.isEmpty());
        } else {
            QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
            // A refusal plays the failure sound and shows exactly one error: the reset refusal
            // text.
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{resetRefusedText(target)});
        }
    }

    // The user list says why a designated user cannot be suspended, before
    // asking anything.
    void suspensionScreen()
    {
        TListeUtilisateurs l;
        l.show();
        auto *grid = l.findChild<QTableWidget *>(QStringLiteral("DBGridUtilisateurs"));
        // Selects the row whose first column reads alice; if none does, the current row stays as
        // it was.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == QLatin1String("alice"))
                grid->setCurrentCell(r, 0);
        // With the switch on, the button refuses at once: only the explanation is shown and no
        // question is asked.
        QTest::mouseClick(l.findChild<QPushButton *>(QStringLiteral("BitBtnActiver")), Qt::LeftButton);
        QCOMPARE(services.prompts.texts(), QStringList{suspensionRefusedText(QStringLiteral("alice"))});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QCOMPARE(etatOf(QStringLiteral("alice")), QStringLiteral("1"));
        // Once the switch is off, she is suspended as any account.
        setParam(Switch, QStringLiteral("0"));
        // Clears the sounds and prompts recorded so far, so the second check sees only this
        // click's output.
        services.reset();
        // Queues a "yes" for the confirmation the screen asks before suspending.
        services.prompts.answers = {true};
        QTest::mouseClick(l.findChild<QPushButton *>(QStringLiteral("BitBtnActiver")), Qt::LeftButton);
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Voulez-vous désactiver l'utilisateur alice ?")});
        QCOMPARE(etatOf(QStringLiteral("alice")), QStringLiteral("0"));
    }

    // Another desk switches the double authentication on while this one
    // resets or suspends a designated user: the change waits for the switch
    // and then finds it on.
    void deskWaitsForTheSwitch_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        // The desk prints "failed " before the message, so the expected line carries that prefix.
        QTest::newRow("reset") << "reset:bruno" << QStringLiteral("failed ") + resetRefusedText(QStringLiteral("bruno"));
        QTest::newRow("suspend") << "suspend:bruno"
                                 << QStringLiteral("failed ") + suspensionRefusedText(QStringLiteral("bruno"));
    }
    void deskWaitsForTheSwitch()
    {
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        setParam(Switch, QStringLiteral("0"));
        QString line;
        {
            // The switch-on stays uncommitted inside this guard while the second desk runs against
            // the same database.
            TTransactionGuard guard;
            TDoubleAuthSave r;
            QVERIFY_THROWS_NO_EXCEPTION(r = saveDoubleAuthSwitch(true, std::nullopt, {}));
            QVERIFY2(r.message.isEmpty(), qPrintable(r.message));
            QProcess desk;
            // The test needs the desk to start and to be seen waiting on the switch; waiting
            // proves that it reads the switch after the commit and not before.
            const bool blocked = seconddesk::start(desk, *db, kDeskVariable, operation)
                                 && seconddesk::waitUntilBlocked(*db, desk);
            // If the desk never waited, give it up to five seconds to finish, so its output can
            // explain the failure.
            if (!blocked)
                desk.waitForFinished(5000);
            QVERIFY2(blocked, qPrintable(QStringLiteral("the other desk never waited: ")
                                         + QString::fromUtf8(desk.readAll())));
            // Committing releases the desk, which then finds the switch on and refuses.
            QVERIFY_THROWS_NO_EXCEPTION(guard.commit());
            // Up to ninety seconds for the released desk to finish and print its result.
            QVERIFY(desk.waitForFinished(90000));
            line = QString::fromUtf8(desk.readAll()).trimmed();
        }
        QCOMPARE(line, expected);
        // bruno's password, state and the committed switch are all unchanged by the desk.
        QVERIFY(passwordIs(QStringLiteral("bruno"), QStringLiteral("secret2")));
        QCOMPARE(etatOf(QStringLiteral("bruno")), QStringLiteral("1"));
        QCOMPARE(param(Switch), QStringLiteral("1"));
    }
};

// Runs the test class and hands over the desk variable and runDesk for the child process.
TUITIONIX_TEST_MAIN_WITH_DESK(TestDoubleAuth, kDeskVariable, runDesk)
} // namespace tst_doubleauth

#include "tst_doubleauth.moc"
