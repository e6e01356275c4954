/*
 * Qt Test cases that drive the configuration wizard TAssistantConfig by clicking its named buttons
 * and typing into its named line edits. After each step they check the step counter Etape, the
 * prompts recorded by the test services, the rows in the global and year databases, and the
 * session. Before every test, init resets the services, builds a fresh TestDatabase and clears the
 * session's user and year fields; cleanup releases the database. The helpers toYearPage and
 * fillAdministrator hold the click sequences that most tests share. One further test runs TStartup
 * and then the login window against the same database.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "app/Startup.h"
#include "security/PasswordU.h"
#include "settings/AssistantConfigU.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include "TestMain.h"

namespace tst_assistant {

// Holds the test services and the database that every slot uses; init rebuilds both before each
// test.
class TestAssistant : public QObject {
    Q_OBJECT
    TestServices services;
    // Created in init and released in cleanup, so no rows carry over from one test to the next.
    std::unique_ptr<TestDatabase> db;

    // Fails with the button's object name when the button is absent or hidden. QVERIFY2 returns
    // only from this helper, so the calling test goes on after such a failure.
    static void click(QWidget *w, const char *name)
    {
        auto *b = w->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b && b->isVisible(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Sets the text directly, with no key events, on the line edit with this object name.
    static void set(QWidget *w, const char *name, const QString &text)
    {
        auto *e = w->findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY2(e, name);
        e->setText(text);
    }
    // Reads annee_scolaire through the global connection, where the tests expect the wizard to
    // record the year; the failure tests use it to check that a failed run adds no year.
    int countGlobal()
    {
        QSqlQuery q = db->execGlobal(QStringLiteral("SELECT COUNT(*) FROM annee_scolaire"));
        q.next();
        return q.value(0).toInt();
    }
    // Inserts an account with etat '1' into the year database, the state the tests treat as an
    // active user.
    void addActiveUser(const QString &login)
    {
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES (:l, sha1('x'), '1', 'Ancien')"),
                 {{"l", login}});
    }
    // Welcome page, then the year page with the code typed.
    void toYearPage(TAssistantConfig &w, const QString &code)
    {
        w.show();
        // The wizard opens on step 0, where the previous button is hidden.
        QCOMPARE(w.Etape, 0);
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("BitBtnPrecedent"))->isVisible());
        click(&w, "BitBtnSuivant");
        QCOMPARE(w.Etape, 1);
        set(&w, "EditAnnee", code);
        // The step reached by this click depends on the database. A new year goes to 2, and an
        // existing year with a school goes to 4. A refused code stays on 1.
        click(&w, "BitBtnSuivant");
    }
    // Types the same password into both fields so the confirmation check passes; a test that needs
    // a mismatch overwrites EditConfirmation afterwards.
    void fillAdministrator(TAssistantConfig &w, const QString &login, const QString &pass)
    {
        set(&w, "EditLogin", login);
        set(&w, "EditMotDePasse", pass);
        set(&w, "EditConfirmation", pass);
    }

private slots:
    // Resets the test services and builds a fresh database. It also blanks the session's year
    // fields, so each wizard starts with no chosen year or logged-in user.
    void init()
    {
        services.reset();
        db = std::make_unique<TestDatabase>();
        // The wizard runs before anybody logged in.
        session().clearUser();
        session().Annee.clear();
        session().BaseDeDonnees.clear();
        session().AnneeActive = false;
    }
    void cleanup() { db.reset(); }

    // Walks an empty server through every page. Before each valid input, it checks the refusal
    // message and that Etape has not moved.
    void freshServer()
    {
        TAssistantConfig w(db->yearCode());
        QCOMPARE(w.windowTitle(), QStringLiteral("AcademyLedger Version 1.0 -- Assistant de Configuration"));
        // The spaces around the code are accepted: the stored year code is checked below as
        // db->yearCode() without them.
        toYearPage(w, QStringLiteral("  ") + db->yearCode() + QStringLiteral(" "));
        QCOMPARE(w.Etape, 2);
        set(&w, "EditNom", QStringLiteral("   "));
        click(&w, "BitBtnSuivant");
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Veuillez entrer le nom de l'établissement scolaire."));
        QCOMPARE(w.Etape, 2);
        set(&w, "EditNom", QStringLiteral(" LYCEE DU LAC "));
        set(&w, "EditDevise", QStringLiteral("Savoir"));
        click(&w, "BitBtnSuivant");
        QCOMPARE(w.Etape, 3);
        // The three-character login "adm" is refused before the passwords are compared.
        fillAdministrator(w, QStringLiteral("adm"), QStringLiteral("pw1"));
        click(&w, "BitBtnSuivant");
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Veuillez entrer un login d'au moins quatre caractères."));
        set(&w, "EditLogin", QStringLiteral("chef"));
        set(&w, "EditConfirmation", QStringLiteral("PW1"));
        click(&w, "BitBtnSuivant");
        QCOMPARE(services.prompts.lastText(), QStringLiteral("La confirmation du mot de passe est incorrecte."));
        QCOMPARE(w.Etape, 3);
        set(&w, "EditConfirmation", QStringLiteral("pw1"));
        click(&w, "BitBtnSuivant");
        // Matching but too short, and empty: the administrator's password has six characters at least.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Le mot de passe doit contenir au moin six (06) caractères."));
        QCOMPARE(w.Etape, 3);
        // An empty password is refused with the same six-character message as "pw1".
        fillAdministrator(w, QStringLiteral("chef"), QString());
        click(&w, "BitBtnSuivant");
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Le mot de passe doit contenir au moin six (06) caractères."));
        QCOMPARE(w.Etape, 3);
        fillAdministrator(w, QStringLiteral("chef"), QStringLiteral("secret1"));
        click(&w, "BitBtnSuivant");
        QCOMPARE(w.Etape, 4);
        // On the last step the next button becomes the finish button, and the next click saves.
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("BitBtnSuivant"))->text(), QStringLiteral("&Terminer"));
        // Back and forth keeps the administrator page.
        click(&w, "BitBtnPrecedent");
        QCOMPARE(w.Etape, 3);
        click(&w, "BitBtnSuivant");
        // Fixes the MySQL session time, so date_debut can be compared with 2031-09-01 after the
        // save.
        db->execGlobal(QStringLiteral("SET TIMESTAMP = UNIX_TIMESTAMP('2031-09-01 10:00:00')"));
        // This click on step 4 performs the save.
        click(&w, "BitBtnSuivant");

        QVERIFY(w.OK);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("PARAMETRES ENREGISTRES AVEC SUCCES"));
        QSqlQuery y = db->execGlobal(QStringLiteral("SELECT code, active, date_debut, nom_etablissement FROM annee_scolaire"));
        QVERIFY(y.next());
        QCOMPARE(y.value(0).toString(), db->yearCode());
        QCOMPARE(y.value(1).toString(), QStringLiteral("1"));
        QCOMPARE(y.value(2).toDate(), QDate(2031, 9, 1));
        // The school name is stored trimmed: " LYCEE DU LAC " becomes "LYCEE DU LAC".
        QCOMPARE(y.value(3).toString(), QStringLiteral("LYCEE DU LAC"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom_fr FROM configuration")).toString(), QStringLiteral("LYCEE DU LAC"));
        QCOMPARE(db->count(QStringLiteral("utilisateur"), QStringLiteral("login = 'chef' AND pass = sha1('secret1') AND etat = '1'")), 1);
        // The administrator gets 8 rights, and exactly one of those rows is JOURNAL_CONSULTATION.
        QCOMPARE(db->count(QStringLiteral("droits"), QStringLiteral("utilisateur = 'chef'")), 8);
        QCOMPARE(db->count(QStringLiteral("droits"), QStringLiteral("droit = 'JOURNAL_CONSULTATION'")), 1);
        QCOMPARE(session().Annee, db->yearCode());
        QCOMPARE(session().BaseDeDonnees, db->yearDatabase());
        QVERIFY(session().AnneeActive);
        QCOMPARE(session().Login, QStringLiteral("chef"));
        // After the save the session is logged in as the new administrator under the name
        // "Administrateur".
        QCOMPARE(session().Name, QStringLiteral("Administrateur"));
    }

    // An older year still marked active must end with active '0' and a valid date_fin once the
    // wizard adds the new year.
    void previousActiveYearIsClosed()
    {
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES ('1999/2000', '1')"));
        TAssistantConfig w(db->yearCode());
        toYearPage(w, db->yearCode());
        click(&w, "BitBtnSuivant");
        fillAdministrator(w, QStringLiteral("admin"), QStringLiteral("secret9"));
        click(&w, "BitBtnSuivant");
        click(&w, "BitBtnSuivant");
        QVERIFY(w.OK);
        QSqlQuery q = db->execGlobal(QStringLiteral("SELECT active, date_fin FROM annee_scolaire WHERE code = '1999/2000'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0"));
        QVERIFY(q.value(1).toDate().isValid());
    }

    // With the year, a configuration row and an active user all present, the year page jumps
    // straight to step 4 with Num false. Finishing then adds no year, configuration or user.
    void yearAndSchoolPresent()
    {
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:c, '1')"), {{"c", db->yearCode()}});
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('EXISTANT')"));
        addActiveUser(QStringLiteral("directeur"));
        TAssistantConfig w(db->yearCode());
        toYearPage(w, db->yearCode());
        QCOMPARE(w.Etape, 4);
        QVERIFY(!w.Num);
        // From step 4, the previous button goes back to the year page and skips the school and
        // administrator pages.
        click(&w, "BitBtnPrecedent");
        QCOMPARE(w.Etape, 1);
        click(&w, "BitBtnSuivant");
        click(&w, "BitBtnSuivant");
        QVERIFY(w.OK);
        QCOMPARE(countGlobal(), 1);
        QCOMPARE(db->count(QStringLiteral("configuration")), 1);
        QCOMPARE(db->count(QStringLiteral("utilisateur")), 1);
        // The session login becomes admin, although no administrator page was shown in this run.
        QCOMPARE(session().Login, QStringLiteral("admin"));
    }

    // With a configuration row and an active user but no year, the school page is shown. The
    // stored name "EXISTANT" is kept, and the typed administrator is not inserted, yet it becomes
    // the session login.
    void schoolPresentYearMissing()
    {
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('EXISTANT')"));
        addActiveUser(QStringLiteral("directeur"));
        TAssistantConfig w(db->yearCode());
        toYearPage(w, db->yearCode());
        QCOMPARE(w.Etape, 2);
        set(&w, "EditNom", QStringLiteral("AUTRE"));
        click(&w, "BitBtnSuivant");
        fillAdministrator(w, QStringLiteral("nouveau"), QStringLiteral("secret9"));
        click(&w, "BitBtnSuivant");
        click(&w, "BitBtnSuivant");
        QVERIFY(w.OK);
        QCOMPARE(countGlobal(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT GROUP_CONCAT(nom_fr) FROM configuration")).toString(), QStringLiteral("EXISTANT"));
        QCOMPARE(db->count(QStringLiteral("utilisateur"), QStringLiteral("login = 'nouveau'")), 0);
        QCOMPARE(session().Login, QStringLiteral("nouveau"));
    }

    // A user with etat '0' does not count as active, so the wizard shows the administrator page
    // and inserts the administrator with 8 rights.
    void yearWithoutActiveUserGetsTheAdministrator()
    {
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:c, '1')"), {{"c", db->yearCode()}});
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('EXISTANT')"));
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES ('ancien', sha1('x'), '0', 'A')"));
        TAssistantConfig w(db->yearCode());
        toYearPage(w, db->yearCode());
        QCOMPARE(w.Etape, 2);
        click(&w, "BitBtnSuivant");
        // A suspended account keeps its login.
        fillAdministrator(w, QStringLiteral("ancien"), QStringLiteral("secret9"));
        click(&w, "BitBtnSuivant");
        // The login check covers suspended accounts too, so "ancien" must be changed before the
        // wizard moves on.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Il existe déjà un utilisateur ayant ce login. Veuillez le modifier."));
        set(&w, "EditLogin", QStringLiteral("admin"));
        click(&w, "BitBtnSuivant");
        click(&w, "BitBtnSuivant");
        QVERIFY(w.OK);
        QCOMPARE(countGlobal(), 1);
        QCOMPARE(db->count(QStringLiteral("configuration")), 1);
        QCOMPARE(db->count(QStringLiteral("utilisateur"), QStringLiteral("login = 'admin' AND etat = '1'")), 1);
        QCOMPARE(db->count(QStringLiteral("droits"), QStringLiteral("utilisateur = 'admin'")), 8);
    }

    // A droits row for admin already exists, so writing the administrator's rights fails after the
    // configuration and user rows have been written.
    void failedYearDatabaseWritesLeaveNothing()
    {
        // A leftover right makes the administrator's rights fail half-way.
        db->exec(QStringLiteral("INSERT INTO droits (utilisateur, droit) VALUES ('admin', 'JOURNAL_CONSULTATION')"));
        TAssistantConfig w(db->yearCode());
        toYearPage(w, db->yearCode());
        click(&w, "BitBtnSuivant");
        fillAdministrator(w, QStringLiteral("admin"), QStringLiteral("secret9"));
        click(&w, "BitBtnSuivant");
        click(&w, "BitBtnSuivant");
        QVERIFY(!w.OK);
        QCOMPARE(w.Etape, 4);
        // Only the start of the message is fixed; the text after the line break is not checked.
        QVERIFY(services.prompts.lastText().startsWith(QStringLiteral("Une erreur est survenue. \r\n")));
        // The configuration and user rows written before the failure are gone, and no year was
        // recorded globally. The wizard stays on step 4 with OK false.
        QCOMPARE(db->count(QStringLiteral("configuration")), 0);
        QCOMPARE(db->count(QStringLiteral("utilisateur")), 0);
        QCOMPARE(countGlobal(), 0);
        // Once the cause is gone, the same wizard finishes.
        db->exec(QStringLiteral("DELETE FROM droits"));
        // Clicking the finish button again on the same window retries the whole save.
        click(&w, "BitBtnSuivant");
        QVERIFY(w.OK);
        QCOMPARE(db->count(QStringLiteral("droits")), 8);
        QCOMPARE(countGlobal(), 1);
    }

    // A trigger refuses every insert into annee_scolaire, so only the global year write fails.
    void failedGlobalWriteIsRecoveredByRunningAgain()
    {
        db->execGlobal(QStringLiteral("CREATE TRIGGER refuse_year BEFORE INSERT ON annee_scolaire FOR EACH ROW "
                                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus'"));
        {
            TAssistantConfig w(db->yearCode());
            toYearPage(w, db->yearCode());
            click(&w, "BitBtnSuivant");
            fillAdministrator(w, QStringLiteral("admin"), QStringLiteral("secret9"));
            click(&w, "BitBtnSuivant");
            click(&w, "BitBtnSuivant");
            QVERIFY(!w.OK);
            QCOMPARE(countGlobal(), 0);
            // The administrator written to the year database stays after the global failure.
            QCOMPARE(db->count(QStringLiteral("utilisateur"), QStringLiteral("login = 'admin'")), 1);
        }
        db->execGlobal(QStringLiteral("DROP TRIGGER refuse_year"));
        TAssistantConfig again(db->yearCode());
        toYearPage(again, db->yearCode());
        // Because the first run left a configuration row and an active admin, the rerun follows
        // the same path as schoolPresentYearMissing. It adds the year and does not insert admin
        // twice or refuse its login.
        QCOMPARE(again.Etape, 2); // the year is still to create
        click(&again, "BitBtnSuivant");
        fillAdministrator(again, QStringLiteral("admin"), QStringLiteral("secret9"));
        click(&again, "BitBtnSuivant");
        click(&again, "BitBtnSuivant");
        QVERIFY(again.OK);
        QCOMPARE(countGlobal(), 1);
        QCOMPARE(db->count(QStringLiteral("configuration")), 1);
        QCOMPARE(db->count(QStringLiteral("utilisateur")), 1);
    }

    // An empty code means "use the test year", and a non-empty global names a database that the
    // test expects not to exist.
    void yearPageRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("global");
        QTest::addColumn<QString>("message");
        QTest::newRow("year database missing") << "1000/1001" << "" << "LA BASE DE DONNEE POUR L'ANNEE 1000/1001 N'EXISTE PAS";
        QTest::newRow("global database missing") << "" << "veltor_absente_x" << "LA BASE DE DONNEE N'EXISTE PAS";
        QTest::newRow("malformed code") << "2024-2025" << "" << "L'année scolaire doit être écrite sous la forme AAAA/AAAA (par exemple 2024/2025).";
        // A quote in the code is refused by the AAAA/AAAA format check, with the same message as
        // "2024-2025".
        QTest::newRow("injection") << "2024/2025' OR '1'='1" << "" << "L'année scolaire doit être écrite sous la forme AAAA/AAAA (par exemple 2024/2025).";
    }
    // Each refusal keeps the wizard on step 1, shows exactly one prompt and creates no year.
    void yearPageRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, global);
        QFETCH(QString, message);
        if (!global.isEmpty())
            session().BaseDeDonneesAL = global;
        TAssistantConfig w(db->yearCode());
        toYearPage(w, code.isEmpty() ? db->yearCode() : code);
        QCOMPARE(w.Etape, 1);
        QCOMPARE(services.prompts.texts(), QStringList{message});
        QCOMPARE(countGlobal(), 0);
    }

    // A newcomer's first start: empty server, wizard, then the login lists the new year.
    void startupThroughWizardToLogin()
    {
        // The directory and the configuration file written into it are removed when the test
        // returns.
        QTemporaryDir dir;
        const QString config = db->writeConfigFile(dir.path());
        // Replaces the whole session, so TStartup reads everything from the configuration file.
        session() = TSession();
        TStartup startup;
        startup.configPath = config;
        QString preset;
        // TStartup calls this in place of showing the wizard. The test records the preset it
        // passes and returns the wizard's OK flag.
        startup.runWizard = [&](const QString &p) {
            preset = p;
            TAssistantConfig w(p);
            toYearPage(w, db->yearCode());
            click(&w, "BitBtnSuivant");
            fillAdministrator(w, QStringLiteral("chef"), QStringLiteral("motdepasse"));
            click(&w, "BitBtnSuivant");
            click(&w, "BitBtnSuivant");
            return w.OK;
        };
        // A wizard that returns true leads run to the Login outcome.
        QCOMPARE(startup.run(dataModule(), session()), TStartup::Outcome::Login);
        QVERIFY(!preset.isEmpty());
        QCOMPARE(session().BaseDeDonneesAL, db->globalDatabase());

        TPassword login;
        QList<int> ended;
        // Collects any termination code instead of ending the process, so a rejected login shows
        // up as an entry in ended.
        login.terminate = [&](int code) { ended << code; };
        // Called directly rather than waiting for the timer, so the window fills its lists at
        // once.
        login.Timer1Timer();
        QVERIFY(login.isVisible());
        auto *years = login.findChild<QComboBox *>(QStringLiteral("ComboBoxAnnee"));
        QCOMPARE(years->currentText(), db->yearCode());
        auto *box = login.findChild<QComboBox *>(QStringLiteral("ComboBoxLogin"));
        // The administrator created by the wizard is offered on the login window.
        QCOMPARE(box->currentText(), QStringLiteral("chef")); // offered after the wizard
        login.findChild<QLineEdit *>(QStringLiteral("EditMotDePasse"))->setText(QStringLiteral("motdepasse"));
        click(&login, "BitBtnValider");
        // No termination was requested, so the login was accepted.
        QVERIFY(ended.isEmpty());
        QCOMPARE(session().Login, QStringLiteral("chef"));
        // The login loads the 8 rights the wizard granted, and the session's CanEditArchive flag
        // is set.
        QCOMPARE(session().Droits.size(), 8);
        QVERIFY(session().CanEditArchive);
        QCOMPARE(login.schoolIdentity().nomFr, QStringLiteral("ETABLISSEMENT DU SUCCES"));
    }

    // Prompt answers are consumed in order. The first question is declined, so the window stays
    // open; the second is accepted, so QuitterDemande is set and the window hides with OK false.
    void quit()
    {
        TAssistantConfig w(db->yearCode());
        w.show();
        services.prompts.answers = {false, true};
        click(&w, "BitBtnQuitter");
        QVERIFY(w.isVisible());
        QVERIFY(!w.QuitterDemande);
        click(&w, "BitBtnQuitter");
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question).last(),
                 QStringLiteral("Voulez-vous quitter le logiciel et le paramètrer plus tard?"));
        QVERIFY(w.QuitterDemande);
        QVERIFY(!w.OK);
        QVERIFY(!w.isVisible());
    }
};

TUITIONIX_TEST_MAIN(TestAssistant)
} // namespace tst_assistant

#include "tst_assistant.moc"
