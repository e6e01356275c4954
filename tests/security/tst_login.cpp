/*
 * Drives the login dialog end to end against a fresh test database for each test, simulating
 * typing and clicks, then checks error prompts, sounds, journal and logger rows, session fields
 * and the recorded exit code. Each test starts from init, which seeds an active school year and an
 * admin account. Helpers add further users, rights, year rows or a fixed server time before
 * openDialog builds the dialog. The dialog's terminate hook is replaced, so ending the application
 * only appends its code to terminated and the test can keep asserting afterwards. Prompts and
 * sounds are captured by TestServices, while session() and dataModule() are read as shared global
 * state.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/CommandCatalogue.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "security/PasswordU.h"
#include "security/UnitLogin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include "TestMain.h"

namespace tst_login {

namespace {
// Expected text of a plain refusal, compared character for character with the captured prompts.
const QString Wrong = QStringLiteral("Nom d'utilisateur ou mot de passe incorrect.");
// Shown on the third failed attempt only: with five attempts allowed, 5 - 3 leaves the 2 stated
// here.
const QString WrongThird = QStringLiteral("Nom d'utilisateur ou mot de passe incorrect.\r\nIl vous reste 2 tentatives.");
// This suspension text ends with a space after the final period, while the third-attempt variant
// below does not, so both must be kept exactly as they are for the comparisons.
const QString Suspended = QStringLiteral("Votre compte a été suspendu.\r\nVeuillez contacter votre administrateur. ");
const QString SuspendedThird = QStringLiteral("Votre compte a été suspendu.\r\nVeuillez contacter votre administrateur.");
} // namespace

// QtTest runs each private slot between init and cleanup, and a slot whose name ends in _data
// feeds the test of the same name one row at a time.
class TestLogin : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init for every test and released in cleanup, so no rows carry over from one
    // test to the next.
    std::unique_ptr<TestDatabase> db;
    // Built only by openDialog, so it stays null in tests that never open the dialog.
    std::unique_ptr<TPassword> dialog;
    // Exit codes passed to the dialog's terminate hook, in order; empty means the application
    // would still be running.
    QList<int> terminated;

    // The password is hashed by the server's sha1 at insert time. In the tests below, etat "0"
    // makes a suspended account and enseignant "1" makes a teacher account.
    void addUser(const QString &login, const QString &pass, const QString &etat = QStringLiteral("1"),
                 const QString &enseignant = QStringLiteral("0"), const QString &nom = QStringLiteral("Nom"))
    {
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom, is_enseignant) "
                                "VALUES (:l, sha1(:p), :e, :n, :t)"),
                 {{"l", login}, {"p", pass}, {"e", etat}, {"n", nom}, {"t", enseignant}});
    }
    // Inserts one droits row per right, so an empty list grants nothing, which is how the "no
    // archive right" row is set up.
    void grant(const QString &login, const QStringList &rights)
    {
        for (const QString &r : rights)
            db->exec(QStringLiteral("INSERT INTO droits (utilisateur, droit) VALUES (:u, :d)"), {{"u", login}, {"d", r}});
    }
    // Goes through execGlobal, so the row lands in the shared list of years rather than in one
    // year's database; active "1" marks the current year.
    void addYearRow(const QString &code, const QString &active)
    {
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:c, :a)"),
                       {{"c", code}, {"a", active}});
    }
    // SET TIMESTAMP fixes the clock of that MySQL session, so its time functions return the given
    // moment until the clock is set again.
    void setServerTime(const QString &when)
    {
        db->execGlobal(QStringLiteral("SET TIMESTAMP = UNIX_TIMESTAMP(:t)"), {{"t", when}});
    }
    // Counts journal rows, optionally filtered by a SQL condition with named binds; with no
    // condition it counts every row.
    int journalCount(const QString &where = {}, const QVariantMap &binds = {})
    {
        return db->count(QStringLiteral("journal"), where, binds);
    }
    // Ordered by numero, so index 2 is the third entry written.
    QStringList journalLabels()
    {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT libelle FROM journal ORDER BY numero"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // The login dialog as the start-up leaves it: years listed, shown.
    void openDialog()
    {
        // Assigning a new dialog destroys any previous one held here.
        dialog = std::make_unique<TPassword>();
        // The timer named Timer1 is stopped right after construction, so the dialog is driven only
        // by the test's own calls.
        dialog->findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
        // Instead of ending the process, terminate now records its code.
        dialog->terminate = [this](int code) { terminated << code; };
        // Fills ComboBoxAnnee from the year rows; the year tests read and change that box
        // afterwards.
        dialog->loadYears();
        dialog->show();
    }
    void typeAndValidate(const QString &login, const QString &pass)
    {
        // Widgets are looked up by object name, so renaming them in the form breaks these helpers.
        auto *box = dialog->findChild<QComboBox *>(QStringLiteral("ComboBoxLogin"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("EditMotDePasse"));
        box->setEditText(login);
        edit->setText(pass);
        // A real mouse click on the validate button, so the same slot runs as for a user.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BitBtnValider")), Qt::LeftButton);
    }
    QString passwordText() { return dialog->findChild<QLineEdit *>(QStringLiteral("EditMotDePasse"))->text(); }

private slots:
    void init()
    {
        // Clears the prompts, sounds and prepared answers captured by the previous test.
        services.reset();
        terminated.clear();
        db = std::make_unique<TestDatabase>();
        // Registers the test database's own year as the active one, which loadYears then
        // preselects.
        addYearRow(db->yearCode(), QStringLiteral("1"));
        addUser(QStringLiteral("admin"), QStringLiteral("secret1"), QStringLiteral("1"), QStringLiteral("0"),
                QStringLiteral("Administrateur"));
        // Reset to false, so a successful login has to set it again.
        session().CanEditArchive = false;
    }
    void cleanup()
    {
        // The dialog is released before the database it worked against.
        dialog.reset();
        db.reset();
    }

    void wrongCredentialsSequence_data()
    {
        // journalled is 1 only where the typed login matches an account, including in another
        // letter case; unknown logins and the injection attempts match none, so nothing is
        // journalled for them.
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("journalled");
        QTest::newRow("existing login, wrong password") << "admin" << 1;
        QTest::newRow("login in other case") << "ADMIN" << 1;
        QTest::newRow("unknown login") << "personne" << 0;
        QTest::newRow("injection always true") << "' OR 1=1 #" << 0;
        QTest::newRow("injection commenting the password") << "admin' #" << 0;
        QTest::newRow("injection with dash comment") << "admin' -- " << 0;
        QTest::newRow("injection union") << "x' UNION SELECT 'a','admin','1','0' #" << 0;
    }
    void wrongCredentialsSequence()
    {
        QFETCH(QString, login);
        QFETCH(int, journalled);
        openDialog();
        // Four refusals, each counting one attempt; the fifth is sent separately because it
        // behaves differently.
        for (int i = 1; i <= 4; ++i) {
            typeAndValidate(login, QStringLiteral("mauvais"));
            QVERIFY2(passwordText().isEmpty(), "the password is cleared after a refusal");
        }
        // Only the third refusal carries the remaining-attempts warning; the fourth goes back to
        // the plain text.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), (QStringList{Wrong, Wrong, WrongThird, Wrong}));
        QVERIFY(terminated.isEmpty());
        // Domaine '8' with operation '5' selects these failure entries: four per matched login,
        // none otherwise.
        QCOMPARE(journalCount(QStringLiteral("domaine = '8' AND operation = '5'")), 4 * journalled);
        // The third entry names the login as typed, so the "ADMIN" row expects the upper-case form
        // in the label.
        if (journalled)
            QCOMPARE(journalLabels().at(2), QStringLiteral("[") + login
                                                + QStringLiteral("] - Tuitionix - Tentative de connexion, Essai 3. "
                                                                 "Login ou mot de passe incorrect."));
        // The fifth ends the application without a word.
        services.prompts.clear();
        typeAndValidate(login, QStringLiteral("mauvais"));
        // A refused login ends with code 1, while the Quit button ends with 0.
        QCOMPARE(terminated, QList<int>{1});
        QVERIFY(services.prompts.shown.isEmpty());
        // All five refusals, the silent fifth included, play the failure sound.
        QCOMPARE(services.sounds.played.count(TSound::Echec), 5);
        QVERIFY(session().Login.isEmpty());
        QCOMPARE(journalCount(QStringLiteral("libelle LIKE '%réussie%'")), 0);
    }

    void injectedPasswordIsRefused()
    {
        openDialog();
        // A password shaped to close a quote and add an always-true condition must be refused like
        // any other wrong password.
        typeAndValidate(QStringLiteral("admin"), QStringLiteral("') OR ('1'='1"));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error), QStringList{Wrong});
        QVERIFY(session().Login.isEmpty());
    }

    void suspendedAccountCountsTowardsFive()
    {
        addUser(QStringLiteral("suspendu"), QStringLiteral("motdepasse"), QStringLiteral("0"));
        openDialog();
        // The right password on a suspended account is still refused, and it counts as an attempt.
        typeAndValidate(QStringLiteral("suspendu"), QStringLiteral("motdepasse"));
        typeAndValidate(QStringLiteral("suspendu"), QStringLiteral("faux"));
        typeAndValidate(QStringLiteral("suspendu"), QStringLiteral("motdepasse"));
        typeAndValidate(QStringLiteral("suspendu"), QStringLiteral("motdepasse"));
        // Attempts 1, 3 and 4 use the right password and attempt 2 a wrong one; the third refusal
        // uses the variant text whatever its cause.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 (QStringList{Suspended, Wrong, SuspendedThird, Suspended}));
        // This entry is matched by text domaine and operation values, unlike the numeric codes of
        // the wrong-password entries above.
        QCOMPARE(journalCount(QStringLiteral("libelle = :l AND domaine = :d AND operation = 'Connexion'"),
                              {{"l", "[suspendu] - Tuitionix - Tentative de connexion, Essai 3. Compte suspendu."},
                               {"d", "Administration de la Base de donnees"}}),
                 1);
        // Fifth attempt, right password again: the limit ends the application.
        typeAndValidate(QStringLiteral("suspendu"), QStringLiteral("motdepasse"));
        QCOMPARE(terminated, QList<int>{1});
        QVERIFY(session().Login.isEmpty());
    }

    void teacherAccountEndsTheApplication()
    {
        addUser(QStringLiteral("prof1"), QStringLiteral("craie123"), QStringLiteral("1"), QStringLiteral("1"));
        openDialog();
        typeAndValidate(QStringLiteral("prof1"), QStringLiteral("craie123"));
        // A teacher account is refused on its first attempt even with the right password, and the
        // application ends at once.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{QStringLiteral("Vous n'avez pas le droit de vous connecter à VELTOR Tuitionix avec un "
                                            "compte enseignant.")});
        QCOMPARE(terminated, QList<int>{1});
        QVERIFY(session().Login.isEmpty());
        QCOMPARE(db->execGlobal(QStringLiteral("SELECT COUNT(*) FROM logger WHERE is_ok = '1'")).next(), true);
    }

    void successFillsTheSession()
    {
        // The rights must come back in session Droits in this same order.
        grant(QStringLiteral("admin"), {QStringLiteral("JOURNAL_CONSULTATION"), QStringLiteral("ELEVE_AJOUT")});
        // The French name comes from configuration; the English name and both mottos come from
        // parametres rows updated in place, so those rows must already exist in the test schema.
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('LYCEE DE LA COLLINE')"));
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = 'HILL HIGH SCHOOL' WHERE nom = 'VELTOR_SCHOOL_NAME_EN'"));
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = 'Travail' WHERE nom = 'VELTOR_SCHOOL_DEVISE_FR'"));
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = 'Work' WHERE nom = 'VELTOR_SCHOOL_DEVISE_EN'"));
        openDialog();
        // Counts success signals; the failed first attempt must not emit one.
        QSignalSpy spy(dialog.get(), &TPassword::loginSucceeded);
        typeAndValidate(QStringLiteral("admin"), QStringLiteral("faux"));
        typeAndValidate(QStringLiteral("admin"), QStringLiteral("secret1"));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!dialog->isVisible());
        QVERIFY(terminated.isEmpty());
        QCOMPARE(session().Login, QStringLiteral("admin"));
        QCOMPARE(session().Name, QStringLiteral("Administrateur"));
        QCOMPARE(session().Droits, (QStringList{"JOURNAL_CONSULTATION", "ELEVE_AJOUT"}));
        // init left this false; a login on the active year sets it true without any archive right.
        QVERIFY(session().CanEditArchive);
        QVERIFY(!session().IsEnseignant);
        QCOMPARE(services.sounds.played.last(), TSound::Ouverture);
        // The success entry reports the number of tries: 2 here, after one wrong password.
        QCOMPARE(journalCount(QStringLiteral("libelle = :l"),
                              {{"l", "[admin] - Tuitionix - Tentative de connexion, Nombre d'essais: 2. Connexion réussie."}}),
                 1);
        const TSchoolIdentity &id = dialog->schoolIdentity();
        // The title is the fixed application name, " - " and the French school name.
        QCOMPARE(id.title, QStringLiteral("VELTOR Tuitionix - LYCEE DE LA COLLINE"));
        // banner1 joins the French and English names with " -- ", and banner2 joins the two mottos
        // the same way.
        QCOMPARE(id.banner1, QStringLiteral("LYCEE DE LA COLLINE -- HILL HIGH SCHOOL"));
        QCOMPARE(id.banner2, QStringLiteral("Travail -- Work"));
        // Shown again after a logout: counter back to zero, password empty.
        dialog->showAfterLogout();
        QVERIFY(dialog->Deconnexion);
        // showAfterLogout resets the attempt counter used by the five-attempt limit.
        QCOMPARE(dialog->attempts(), 0);
        QVERIFY(passwordText().isEmpty());
    }

    // After login every screen caption names the school, as the main window does.
    void captionsCarryTheSchoolName()
    {
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('LYCEE DE LA COLLINE')"));
        openDialog();
        // Before login a caption holds only the application name and the screen title.
        QCOMPARE(commandCaption(CommandId::FichierClasse), QStringLiteral("VELTOR Tuitionix - Gestion des classes"));
        typeAndValidate(QStringLiteral("admin"), QStringLiteral("secret1"));
        QCOMPARE(session().Login, QStringLiteral("admin"));
        QCOMPARE(applicationTitle(), QStringLiteral("VELTOR Tuitionix - LYCEE DE LA COLLINE"));
        // After login the school name is inserted between the two.
        QCOMPARE(commandCaption(CommandId::FichierClasse),
                 QStringLiteral("VELTOR Tuitionix - LYCEE DE LA COLLINE - Gestion des classes"));
        QCOMPARE(dialog->schoolIdentity().title, QStringLiteral("VELTOR Tuitionix - LYCEE DE LA COLLINE"));
        // Logged out, the captions no longer name it until the next login.
        dialog->showAfterLogout();
        QCOMPARE(applicationTitle(), QStringLiteral("VELTOR Tuitionix"));
    }

    void archivedYear_data()
    {
        // Admission needs CONSULTER_LES_ARCHIVES; MODIFIER_LES_ARCHIVES alone admits nobody and
        // only adds editing on top of consulting.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<bool>("canEdit");
        QTest::newRow("no archive right") << QStringList{} << false << false;
        QTest::newRow("modify without consult") << QStringList{"MODIFIER_LES_ARCHIVES"} << false << false;
        QTest::newRow("consult only") << QStringList{"CONSULTER_LES_ARCHIVES"} << true << false;
        QTest::newRow("consult and modify") << QStringList{"CONSULTER_LES_ARCHIVES", "MODIFIER_LES_ARCHIVES"} << true
                                            << true;
    }
    void archivedYear()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, admitted);
        QFETCH(bool, canEdit);
        const QString current = db->yearCode();
        // addYear creates another year database and returns its code; the row added next lists
        // that year as inactive.
        const QString old = db->addYear();
        addYearRow(old, QStringLiteral("0"));
        openDialog();
        auto *years = dialog->findChild<QComboBox *>(QStringLiteral("ComboBoxAnnee"));
        // The active year is preselected when the dialog opens.
        QCOMPARE(years->currentText(), current);
        // Choosing a year in the box switches the session year at once, before any login.
        years->setCurrentIndex(years->findText(old));
        QCOMPARE(session().Annee, old);
        QVERIFY(!session().AnneeActive);
        // The account and its rights live in the archived year's database.
        addUser(QStringLiteral("caisse"), QStringLiteral("caisse1"));
        grant(QStringLiteral("caisse"), rights);
        typeAndValidate(QStringLiteral("caisse"), QStringLiteral("caisse1"));
        // Admitted or not, the data module stays connected to the archived year's database.
        QCOMPARE(dataModule().scalarYear(QStringLiteral("SELECT DATABASE()")).toString(), yearDatabaseName(old));
        const int successes = journalCount(QStringLiteral("libelle LIKE '%Connexion réussie.'"));
        if (admitted) {
            QVERIFY(services.prompts.shown.isEmpty());
            QCOMPARE(session().Login, QStringLiteral("caisse"));
            QCOMPARE(session().CanEditArchive, canEdit);
            QCOMPARE(successes, 1);
        } else {
            // The message ends with the year code and keeps the double space between "pour" and
            // "l'année" exactly.
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                     QStringList{QStringLiteral("Vous n'êtes pas autorisé à vous connecter pour  l'année scolaire ")
                                 + old});
            // An archive refusal leaves the dialog open and the application running, unlike a
            // teacher refusal.
            QVERIFY(dialog->isVisible());
            QVERIFY(terminated.isEmpty());
            QVERIFY(session().Login.isEmpty());
            QVERIFY(!session().CanEditArchive);
            // The refusal is journalled as such, never as a success.
            QCOMPARE(successes, 0);
            QCOMPARE(journalCount(QStringLiteral("libelle LIKE '%refusé%' AND utilisateur = 'caisse'")), 1);
        }
    }

    // The fifth failed attempt of a showing ends the application, whatever
    // refused it, and hiding the dialog in between does not restart the count.
    void fiveAttemptsAtMost_data()
    {
        // "wrong" types a bad password, "archive" types the right password on an archived year the
        // account has no right to, and "minimise" minimises, hides and restores the dialog without
        // making an attempt.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("ends");
        const QString w = QStringLiteral("wrong"), a = QStringLiteral("archive"), m = QStringLiteral("minimise");
        QTest::newRow("archive refusal as fifth") << QStringList{w, w, w, w, a} << true;
        // Five archive refusals already reach the limit, so the loop stops before the final
        // "wrong" step.
        QTest::newRow("wrong after five refusals of the year") << QStringList{a, a, a, a, a, w} << true;
        QTest::newRow("minimised and restored") << QStringList{w, w, w, m, w, w} << true;
        // w, a, m, w, a holds only four attempts, because minimising counts none, so the
        // application keeps running.
        QTest::newRow("four attempts") << QStringList{w, a, m, w, a} << false;
    }
    void fiveAttemptsAtMost()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, ends);
        const QString old = db->addYear();
        addYearRow(old, QStringLiteral("0"));
        openDialog();
        auto *years = dialog->findChild<QComboBox *>(QStringLiteral("ComboBoxAnnee"));
        years->setCurrentIndex(years->findText(old));
        addUser(QStringLiteral("caisse"), QStringLiteral("caisse1")); // no right on archives
        for (const QString &step : std::as_const(steps)) {
            // Once the application has ended, no further step is sent.
            if (!terminated.isEmpty())
                break;
            if (step == QLatin1String("minimise")) {
                dialog->showMinimized();
                dialog->hide();
                dialog->showNormal();
            } else {
                typeAndValidate(QStringLiteral("caisse"),
                                step == QLatin1String("wrong") ? QStringLiteral("mauvais") : QStringLiteral("caisse1"));
            }
        }
        QCOMPARE(terminated, ends ? QList<int>{1} : QList<int>{});
        QVERIFY(session().Login.isEmpty());
        // A new showing after a logout starts a new count.
        dialog->showAfterLogout();
        QCOMPARE(dialog->attempts(), 0);
    }

    void yearListSelectsTheActiveYear()
    {
        // Two extra inactive rows, one coded before the test year and one after it.
        addYearRow(QStringLiteral("1999/2000"), QStringLiteral("0"));
        addYearRow(QStringLiteral("9999/10000"), QStringLiteral("0"));
        int selected = -1;
        // loadSchoolYears writes the index of the active year into selected.
        const auto years = loadSchoolYears(&selected);
        // Three rows in all: the one from init plus the two above; 1999/2000 comes first, and
        // selected points at the active year rather than at index 0.
        QCOMPARE(years.size(), 3);
        QCOMPARE(years.at(0).code, QStringLiteral("1999/2000"));
        QCOMPARE(years.at(selected).code, db->yearCode());
    }

    void unreachableYearKeepsTheSessionYear_data()
    {
        // Two codes that cannot lead to a connection: one has no database behind it, the other is
        // not made of digits.
        QTest::addColumn<QString>("code");
        QTest::newRow("no database") << "1000/1001";
        QTest::newRow("malformed code") << "20a4/2025";
    }
    void unreachableYearKeepsTheSessionYear()
    {
        QFETCH(QString, code);
        addYearRow(code, QStringLiteral("0"));
        openDialog();
        auto *years = dialog->findChild<QComboBox *>(QStringLiteral("ComboBoxAnnee"));
        years->setCurrentIndex(years->findText(code));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{QStringLiteral("Impossible de se connecter au serveur de base de données.\r\nL'année "
                                            "scolaire sélectionnée n'est pas valide.")});
        // After the failure, the session and the box both fall back to the active year.
        QCOMPARE(session().Annee, db->yearCode());
        QCOMPARE(session().BaseDeDonnees, db->yearDatabase());
        QVERIFY(session().AnneeActive);
        QCOMPARE(years->currentText(), db->yearCode());
        QCOMPARE(dataModule().scalarYear(QStringLiteral("SELECT DATABASE()")).toString(), db->yearDatabase());
        // Logging in still works on the kept year.
        typeAndValidate(QStringLiteral("admin"), QStringLiteral("secret1"));
        QCOMPARE(session().Login, QStringLiteral("admin"));
    }

    void serverClock_data()
    {
        // Each row gives two server times for two successive checks; ok tells whether the second
        // check is accepted.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("ok");
        QTest::newRow("a day back") << "2031-03-15 10:00:00" << "2031-03-14 10:00:00" << false;
        // The check works by calendar day: one minute back across midnight is refused, while ten
        // hours back within the same day passes.
        QTest::newRow("a minute into yesterday") << "2031-03-15 00:30:00" << "2031-03-14 23:59:00" << false;
        QTest::newRow("hours back, same day") << "2031-03-15 18:00:00" << "2031-03-15 08:00:00" << true;
        QTest::newRow("same time") << "2031-03-15 10:00:00" << "2031-03-15 10:00:00" << true;
        QTest::newRow("next day") << "2031-03-15 10:00:00" << "2031-03-16 09:00:00" << true;
    }
    void serverClock()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, ok);
        setServerTime(first);
        // With no accepted logger row yet, the first check passes and records its date.
        QVERIFY(checkServerClock()); // no accepted row yet
        setServerTime(second);
        QCOMPARE(checkServerClock(), ok);
        // Every check appends a logger row with its verdict and the server date; the newest row
        // belongs to the second check.
        QSqlQuery q = db->execGlobal(QStringLiteral("SELECT is_ok, server_date_time FROM logger ORDER BY id DESC LIMIT 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), ok ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(q.value(1).toDate(), QDate::fromString(second.left(10), Qt::ISODate));
        // A refused check does not move the reference: a second try on the
        // refused day is refused again, back on the right day it passes.
        if (!ok) {
            QVERIFY(!checkServerClock());
            QSqlQuery refus = db->execGlobal(QStringLiteral("SELECT COUNT(*) FROM logger WHERE is_ok = '0'"));
            QVERIFY(refus.next());
            // Two refused rows: one from the check at the earlier time, one from the retry.
            QCOMPARE(refus.value(0).toInt(), 2);
            setServerTime(first);
            QVERIFY(checkServerClock());
        }
    }

    void loginWithServerDayBehindEndsTheApplication()
    {
        setServerTime(QStringLiteral("2031-03-15 10:00:00"));
        openDialog();
        // This successful login runs the clock check and records the 15th as accepted.
        typeAndValidate(QStringLiteral("admin"), QStringLiteral("secret1"));
        QCOMPARE(session().Login, QStringLiteral("admin"));
        dialog->showAfterLogout();
        session().clearUser();
        // One day behind the accepted date.
        setServerTime(QStringLiteral("2031-03-14 10:00:00"));
        // Clears the prompts, so only the clock message is captured from here on.
        services.reset();
        typeAndValidate(QStringLiteral("admin"), QStringLiteral("secret1"));
        // The date check refuses even correct credentials and ends the application.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{QStringLiteral("Veuillez vouz assurer que la date du serveur est correcte.\r\n"
                                            "L'application va maintenant se terminer.")});
        QCOMPARE(terminated, QList<int>{1});
        QVERIFY(session().Login.isEmpty());
        QCOMPARE(db->execGlobal(QStringLiteral("SELECT is_ok FROM logger ORDER BY id DESC LIMIT 1")).next(), true);
        QSqlQuery q = db->execGlobal(QStringLiteral("SELECT is_ok FROM logger ORDER BY id DESC LIMIT 1"));
        q.next();
        // The latest logger row records this refusal.
        QCOMPARE(q.value(0).toString(), QStringLiteral("0"));
    }

    void otherButtons()
    {
        openDialog();
        auto *box = dialog->findChild<QComboBox *>(QStringLiteral("ComboBoxLogin"));
        box->setEditText(QStringLiteral("quelqu'un"));
        dialog->findChild<QLineEdit *>(QStringLiteral("EditMotDePasse"))->setText(QStringLiteral("abc"));
        // Cancel empties both fields without closing the dialog.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BitBtnAnnuler")), Qt::LeftButton);
        QVERIFY(box->currentText().isEmpty());
        QVERIFY(passwordText().isEmpty());

        // Closing by other means is refused while the dialog may not close.
        dialog->close();
        QVERIFY(dialog->isVisible());

        auto *quit = dialog->findChild<QPushButton *>(QStringLiteral("BitBtnQuitter"));
        // Queued answers to question prompts; false declines the confirmation.
        services.prompts.answers = {false};
        QTest::mouseClick(quit, Qt::LeftButton);
        QVERIFY(terminated.isEmpty());
        services.prompts.answers = {true};
        QTest::mouseClick(quit, Qt::LeftButton);
        // Confirmed quitting ends with code 0, unlike the code 1 of refused logins.
        QCOMPARE(terminated, QList<int>{0});
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question).last(),
                 QStringLiteral("Êtes-vous sûr de vouloir fermer le logiciel?"));
    }
};

TUITIONIX_TEST_MAIN(TestLogin)
} // namespace tst_login

#include "tst_login.moc"
