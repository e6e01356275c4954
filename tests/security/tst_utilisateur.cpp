/*
 * Exercises the user-account layer against a test database that is rebuilt for every test: combo
 * loaders, lookup helpers, the create/rename dialog, the user list window with its search,
 * activation and reset actions, the users:: operations, and the own-password dialog. init seeds
 * one active "admin" account with password secret1 and a session holding USR_CREATION and
 * archive-edit permission, and cleanup drops the database, so no rows carry between tests. The
 * helpers write rows with sha1-hashed passwords and read state back. TestServices records prompts
 * and sounds, so tests can assert on the exact messages shown and feed answers to questions.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "security/ListeUtilisateursU.h"
#include "security/SecurityUi.h"
#include "security/UnitUtilisateur.h"
#include "security/UserFormsU.h"
#include "ui/ComboLoader.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include "TestMain.h"

namespace tst_utilisateur {

// Qt Test calls init before and cleanup after every slot and every data row, so each test body
// starts from the admin row alone.
class TestUtilisateur : public QObject {
    Q_OBJECT
    TestServices services;
    // Owned by the fixture and recreated in init, so db and every helper that queries it are only
    // usable between init and cleanup.
    std::unique_ptr<TestDatabase> db;

    // Inserts straight into the table, hashing with the database's own sha1 so passwordIs can
    // compare the same way. The defaults give an active (etat "1"), non-teacher account with
    // password secret1; etat "0" makes a suspended one.
    void addUser(const QString &login, const QString &nom, const QString &etat = QStringLiteral("1"),
                 const QString &pass = QStringLiteral("secret1"), const QString &enseignant = QStringLiteral("0"))
    {
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom, is_enseignant) "
                                "VALUES (:l, sha1(:p), :e, :n, :t)"),
                 {{"l", login}, {"p", pass}, {"e", etat}, {"n", nom}, {"t", enseignant}});
    }
    // True only when exactly one row has both the login and the hash of pass, so a wrong password
    // and an unknown login both give false.
    bool passwordIs(const QString &login, const QString &pass)
    {
        return db->count(QStringLiteral("utilisateur"), QStringLiteral("login = :l AND pass = sha1(:p)"),
                         {{"l", login}, {"p", pass}})
               == 1;
    }
    // Returns etat as text, which the tests compare against "1" (active) and "0" (suspended).
    QString etatOf(const QString &login)
    {
        return db->scalar(QStringLiteral("SELECT etat FROM utilisateur WHERE login = :l"), {{"l", login}}).toString();
    }
    // The QVERIFY2 checks fail the test, naming the button, when it is missing or disabled, so a
    // test cannot pass by clicking a greyed-out button. On failure they return from this helper
    // only; the caller keeps running, but the test stays failed.
    static void click(QWidget *w, const char *name)
    {
        auto *b = w->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b, name);
        QVERIFY2(b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // QLineEdit::setText emits textChanged but not textEdited, so only handlers bound to the
    // former react, unlike QTest::keyClicks.
    static void setText(QWidget *w, const char *name, const QString &text)
    {
        auto *e = w->findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY2(e, name);
        e->setText(text);
    }
    // Collects column 0 of every row in display order, which is the login column; it expects every
    // row to have an item there.
    static QStringList gridLogins(QTableWidget *g)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, 0)->text();
        return out;
    }
    // Makes current the last row whose column 0 equals login; with no match the current cell is
    // left unchanged.
    static void selectLogin(QTableWidget *g, const QString &login)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0)->text() == login)
                g->setCurrentCell(r, 0);
    }

private slots:
    void init()
    {
        services.reset();
        db = std::make_unique<TestDatabase>();
        // This seeded account is the one the session logs in as, so "own row" rules and the
        // journal's utilisateur column refer to it.
        addUser(QStringLiteral("admin"), QStringLiteral("Administrateur"));
        session().Login = QStringLiteral("admin");
        session().CanEditArchive = true;
        // Only USR_CREATION is granted here; accountOperationsNeedTheRight overwrites this list to
        // test refusals.
        session().Droits = QStringList{QStringLiteral("USR_CREATION")};
    }
    void cleanup() { db.reset(); }

    // Row 1 expects only etat "1" accounts behind a leading "Tout" entry; row 2 expects all four
    // accounts, including the suspended one, and no "Tout".
    void loadCombobox_data()
    {
        QTest::addColumn<int>("onlyActif");
        QTest::addColumn<bool>("withAll");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("active only, with all") << 1 << true << QStringList{"Tout", "Administrateur", "Bernard", "Zoé"};
        QTest::newRow("every account") << 0 << false << QStringList{"Administrateur", "Bernard", "Suspendu", "Zoé"};
    }
    void loadCombobox()
    {
        QFETCH(int, onlyActif);
        QFETCH(bool, withAll);
        QFETCH(QStringList, names);
        // Inserted out of the expected order, so the lists below show that the loader sorts rather
        // than keeping insertion order.
        addUser(QStringLiteral("zoe1"), QStringLiteral("Zoé"));
        addUser(QStringLiteral("bern"), QStringLiteral("Bernard"));
        addUser(QStringLiteral("susp"), QStringLiteral("Suspendu"), QStringLiteral("0"));
        QComboBox box;
        for (int round = 0; round < 2; ++round) { // reloading replaces the items
            // Both the texts and combo::ownedCount are compared on each round, so the second load
            // must drop the objects attached by the first.
            choosers::LoadComboboxUtilisateur(&box, db->yearCode(), onlyActif, withAll);
            QStringList shown;
            for (int i = 0; i < box.count(); ++i)
                shown << box.itemText(i);
            QCOMPARE(shown, names);
            QCOMPARE(combo::ownedCount(&box), names.size());
        }
        // Whichever mode is used, loading selects the first entry.
        QCOMPARE(box.currentIndex(), 0);
        if (withAll) {
            // The "Tout" entry carries its own TCUtilisateur with login "Tout" and etat "0". Index
            // 2 is Bernard (Tout, Administrateur, Bernard), so its object's login is bern.
            const auto *all = combo::objectAt<TCUtilisateur>(&box, 0);
            QCOMPARE(all->GetLogin(), QStringLiteral("Tout"));
            QCOMPARE(all->GetEtat(), QStringLiteral("0"));
            QCOMPARE(combo::objectAt<TCUtilisateur>(&box, 2)->GetLogin(), QStringLiteral("bern"));
        }
        // freeAll must remove both the items and the objects they own, leaving both counts at
        // zero.
        combo::freeAll(&box);
        QCOMPARE(box.count(), 0);
        QCOMPARE(combo::ownedCount(&box), 0);
        // A null combo box is expected to raise TAppException rather than be ignored.
        QVERIFY_THROWS_EXCEPTION(TAppException, choosers::LoadComboboxUtilisateur(nullptr, db->yearCode(), onlyActif, withAll));
    }

    // Of the five assignments, 6A has prof1 twice, prof2 once and suspended prof3 once. The
    // expected result is Alain (prof2) then Bella (prof1): the duplicate collapses, the inactive
    // teacher is dropped, the list is sorted by name, and the pre-existing "reste" item is
    // cleared.
    void teachersOfAClass()
    {
        // The fifth argument "1" sets is_enseignant; the password "x" is never used.
        addUser(QStringLiteral("prof1"), QStringLiteral("Bella"), QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("1"));
        addUser(QStringLiteral("prof2"), QStringLiteral("Alain"), QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("1"));
        addUser(QStringLiteral("prof3"), QStringLiteral("Absent"), QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("1"));
        for (const auto &[classe, prof] : {std::pair{"6A", "prof1"}, {"6A", "prof1"}, {"6A", "prof2"}, {"6A", "prof3"},
                                           {"5B", "prof2"}})
            db->exec(QStringLiteral("INSERT INTO classe_matiere (classe, matiere, enseignant) VALUES (:c, 'MATH', :e)"),
                     {{"c", QString::fromLatin1(classe)}, {"e", QString::fromLatin1(prof)}});
        QComboBox box;
        box.addItem(QStringLiteral("reste"));
        choosers::LoadComboboxEnseignantByClasse(&box, db->yearCode(), QStringLiteral("6A"));
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.itemText(0), QStringLiteral("Alain"));
        QCOMPARE(box.itemText(1), QStringLiteral("Bella"));
    }

    // The injection row must not match admin and the o'neil row must find its account, so the
    // login has to reach the query as a value, not as SQL text.
    void existsAndName_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("name");
        QTest::newRow("known") << "admin" << true << "Administrateur";
        QTest::newRow("unknown") << "inconnu" << false << "";
        QTest::newRow("injection") << "' OR '1'='1" << false << "";
        QTest::newRow("quote in a real login") << "o'neil" << true << "O'Neil";
    }
    void existsAndName()
    {
        QFETCH(QString, login);
        QFETCH(bool, exists);
        QFETCH(QString, name);
        // Added for every row, so the quote case has a real account and the other rows see one
        // extra, unrelated user.
        addUser(QStringLiteral("o'neil"), QStringLiteral("O'Neil"));
        QCOMPARE(TCUtilisateur::Exists(login, db->yearCode()), exists);
        // An unknown login is expected to give an empty name.
        QCOMPARE(TCUtilisateur::getUserName(login), name);
    }

    // A non-empty refusal means the save shows exactly that one message and stores nothing; stored
    // is the trimmed login expected in the table. The rows show that login length counts after
    // trimming ("  abc " is 3), that the login rule wins over a one-letter password, that the
    // confirmation compare is case-sensitive, and that the duplicate check ignores case (ADMIN
    // clashes with admin).
    void createUser_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        QTest::newRow("three characters") << "abc" << "p" << "p" << "Veuillez entrer un login d'au moins quatre caractères." << "";
        QTest::newRow("three after trimming") << "  abc " << "p" << "p" << "Veuillez entrer un login d'au moins quatre caractères." << "";
        QTest::newRow("four characters") << "abcd" << "secret9" << "secret9" << "" << "abcd";
        QTest::newRow("blanks trimmed") << "  caisse1 " << "secret9" << "secret9" << "" << "caisse1";
        QTest::newRow("confirmation differs in case") << "caisse1" << "Secret" << "secret" << "La confirmation du mot de passe est incorrecte." << "";
        QTest::newRow("login taken") << "admin" << "secret9" << "secret9" << "Il existe déjà un utilisateur ayant ce login. Veuillez le modifier." << "";
        QTest::newRow("login taken, other case") << "ADMIN" << "secret9" << "secret9" << "Il existe déjà un utilisateur ayant ce login. Veuillez le modifier." << "";
        QTest::newRow("empty password") << "caisse1" << "" << "" << "Le mot de passe doit contenir au moin six (06) caractères." << "";
        QTest::newRow("five characters") << "caisse1" << "abcde" << "abcde" << "Le mot de passe doit contenir au moin six (06) caractères." << "";
        // A quote in the login is stored verbatim.
        QTest::newRow("quote in login") << "d'arc" << "secret9" << "secret9" << "" << "d'arc";
    }
    void createUser()
    {
        QFETCH(QString, login);
        QFETCH(QString, pass);
        QFETCH(QString, confirm);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        TEnregUser d;
        d.show();
        setText(&d, "EditLogin", login);
        setText(&d, "EditMotDePasse", pass);
        setText(&d, "EditConfirmation", confirm);
        // The padded name must be stored trimmed, as checked on success.
        setText(&d, "EditNom", QStringLiteral("  Caissier principal "));
        click(&d, "BitBtnEnregistrer");
        // On refusal only the seeded admin row remains, no journal row is written and result()
        // stays 0 (QDialog::Rejected), so the dialog did not close as accepted.
        if (!refusal.isEmpty()) {
            QCOMPARE(services.prompts.texts(), QStringList{refusal});
            QCOMPARE(db->count(QStringLiteral("utilisateur")), 1);
            QCOMPARE(db->count(QStringLiteral("journal")), 0);
            QCOMPARE(d.result(), 0);
            return;
        }
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(passwordIs(stored, pass));
        QCOMPARE(etatOf(stored), QStringLiteral("1"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom FROM utilisateur WHERE login = :l"), {{"l", stored}}).toString(),
                 QStringLiteral("Caissier principal"));
        // Creation is journalled under the session user admin, with a label naming the new login,
        // domaine "0" and operation "2".
        QCOMPARE(db->count(QStringLiteral("journal"),
                           QStringLiteral("utilisateur = 'admin' AND libelle = :l AND domaine = '0' AND operation = '2'"),
                           {{"l", QStringLiteral("Ajout de l'utilisateur: ") + stored}}),
                 1);
        // Exactly one success sound; refused saves are not checked for sounds.
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
    }

    // Given an existing login and name, the dialog opens in edit mode: the login is read-only, the
    // password field is hidden and the name is prefilled. Saving changes only nom, so the hash of
    // secret1 must still match.
    void renameKeepsLoginAndPassword()
    {
        addUser(QStringLiteral("caisse1"), QStringLiteral("Ancien nom"));
        TEnregUser d(QStringLiteral("caisse1"), QStringLiteral("Ancien nom"));
        d.show();
        auto *login = d.findChild<QLineEdit *>(QStringLiteral("EditLogin"));
        QVERIFY(login->isReadOnly());
        QVERIFY(!d.findChild<QLineEdit *>(QStringLiteral("EditMotDePasse"))->isVisible());
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("EditNom"))->text(), QStringLiteral("Ancien nom"));
        setText(&d, "EditNom", QStringLiteral("Nouveau nom"));
        click(&d, "BitBtnEnregistrer");
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom FROM utilisateur WHERE login = 'caisse1'")).toString(),
                 QStringLiteral("Nouveau nom"));
        QVERIFY(passwordIs(QStringLiteral("caisse1"), QStringLiteral("secret1")));
        // The doubled quote is the SQL literal for the apostrophe in "l'utilisateur".
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = 'Modification de l''utilisateur: caisse1'")), 1);
    }

    // By default the grid lists active accounts ordered by login; the suspended susp is absent and
    // prof1's column 3 reads "Oui". Searches: "ber" gives bern and berthe, "b_" gives only b_x, so
    // "_" is not a wildcard, and "%" gives nothing.
    void listSearchAndSwitch()
    {
        addUser(QStringLiteral("bern"), QStringLiteral("Bernard"));
        addUser(QStringLiteral("berthe"), QStringLiteral("Aline"));
        addUser(QStringLiteral("b_x"), QStringLiteral("Underscore"));
        addUser(QStringLiteral("susp"), QStringLiteral("Suspendu"), QStringLiteral("0"));
        addUser(QStringLiteral("prof1"), QStringLiteral("Prof"), QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("1"));
        TListeUtilisateurs l;
        l.show();
        auto *grid = l.findChild<QTableWidget *>(QStringLiteral("DBGridUtilisateurs"));
        auto *search = l.findChild<QLineEdit *>(QStringLiteral("EditRecherche"));
        QCOMPARE(gridLogins(grid), (QStringList{"admin", "b_x", "bern", "berthe", "prof1"}));
        QCOMPARE(grid->item(4, 3)->text(), QStringLiteral("Oui"));
        // keyClicks types one character at a time; the setText calls below show that the grid also
        // follows text set without keystrokes.
        QTest::keyClicks(search, QStringLiteral("ber"));
        QCOMPARE(gridLogins(grid), (QStringList{"bern", "berthe"}));
        search->setText(QStringLiteral("b_"));  // the underscore is literal
        QCOMPARE(gridLogins(grid), QStringList{"b_x"});
        search->setText(QStringLiteral("%"));
        QCOMPARE(gridLogins(grid), QStringList{});
        // Choosing the name clears the text and searches names.
        l.findChild<QRadioButton *>(QStringLiteral("RadioButtonNom"))->setChecked(true);
        QVERIFY(search->text().isEmpty());
        // "al" must match only Aline's row (login berthe), so name mode no longer compares against
        // logins.
        QTest::keyClicks(search, QStringLiteral("al"));
        QCOMPARE(gridLogins(grid), QStringList{"berthe"});
        search->clear();
        // Unchecking "actif" switches the grid to suspended accounts only, not to all accounts, so
        // it shows susp alone with "Non" in column 2.
        l.findChild<QCheckBox *>(QStringLiteral("CheckBoxActif"))->setChecked(false);
        QCOMPARE(gridLogins(grid), QStringList{"susp"});
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Non"));
    }

    // The search escapes "_" and "%" in a way that holds with NO_BACKSLASH_ESCAPES too.
    void listSearchWithoutBackslashEscapes()
    {
        // bax would match "b_" if "_" acted as a wildcard, and "b!" must still find b!_y, so both
        // "_" and "!" have to be taken literally in this SQL mode.
        addUser(QStringLiteral("b_x"), QStringLiteral("Underscore"));
        addUser(QStringLiteral("bax"), QStringLiteral("Autre"));
        addUser(QStringLiteral("b!_y"), QStringLiteral("Point"));
        // CONCAT keeps the existing modes and adds NO_BACKSLASH_ESCAPES, under which MySQL treats
        // a backslash in a string literal as an ordinary character.
        QVERIFY_THROWS_NO_EXCEPTION(
            db->exec(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')")));
        TListeUtilisateurs l;
        l.show();
        auto *grid = l.findChild<QTableWidget *>(QStringLiteral("DBGridUtilisateurs"));
        auto *search = l.findChild<QLineEdit *>(QStringLiteral("EditRecherche"));
        search->setText(QStringLiteral("b_"));
        QCOMPARE(gridLogins(grid), QStringList{"b_x"});
        search->setText(QStringLiteral("b!"));
        QCOMPARE(gridLogins(grid), QStringList{"b!_y"});
    }

    // On your own row, neither activation nor password reset is enabled. On another user's row,
    // both are. In an archived year, nothing is enabled, including Nouveau and Modifier.
    void activationRules_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("activation");
        QTest::addColumn<bool>("reset");
        QTest::newRow("own row") << "admin" << true << false << false;
        QTest::newRow("another user") << "caisse1" << true << true << true;
        QTest::newRow("archived year") << "caisse1" << false << false << false;
    }
    void activationRules()
    {
        QFETCH(QString, login);
        QFETCH(bool, canEdit);
        QFETCH(bool, activation);
        QFETCH(bool, reset);
        addUser(QStringLiteral("caisse1"), QStringLiteral("Caisse"));
        session().CanEditArchive = canEdit;
        TListeUtilisateurs l;
        l.show();
        auto *grid = l.findChild<QTableWidget *>(QStringLiteral("DBGridUtilisateurs"));
        // In the own-row case this selects admin; otherwise caisse1.
        selectLogin(grid, login);
        QCOMPARE(l.findChild<QPushButton *>(QStringLiteral("BitBtnActiver"))->isEnabled(), activation);
        QCOMPARE(l.findChild<QAction *>(QStringLiteral("MenuReinitialiserMotDePasse"))->isEnabled(), reset);
        QCOMPARE(l.findChild<QPushButton *>(QStringLiteral("BitBtnNouveau"))->isEnabled(), canEdit);
        QCOMPARE(l.findChild<QPushButton *>(QStringLiteral("BitBtnModifier"))->isEnabled(), canEdit);
        // Nor can the operations themselves write in an archived year.
        if (!canEdit) {
            // Each direct call must throw and leave the data untouched: caisse1 stays active and
            // the table still holds exactly admin and caisse1.
            QVERIFY_THROWS_EXCEPTION(TAppException, users::setUserActive(QStringLiteral("caisse1"), false));
            QVERIFY_THROWS_EXCEPTION(TAppException, users::resetPassword(QStringLiteral("caisse1"), QStringLiteral("nouveau1")));
            QVERIFY_THROWS_EXCEPTION(TAppException, users::createUser(QStringLiteral("zzzz"), QStringLiteral("p"), QStringLiteral("n")));
            QCOMPARE(etatOf(QStringLiteral("caisse1")), QStringLiteral("1"));
            QCOMPARE(db->count(QStringLiteral("utilisateur")), 2);
        }
    }

    // The first click is answered No and changes nothing. The second is answered Yes, so caisse1
    // is suspended and leaves the default active view. Reactivation is then done from the
    // suspended view, where the button reads Activer.
    void deactivateAndReactivate()
    {
        addUser(QStringLiteral("caisse1"), QStringLiteral("Caisse"));
        TListeUtilisateurs l;
        l.show();
        auto *grid = l.findChild<QTableWidget *>(QStringLiteral("DBGridUtilisateurs"));
        auto *button = l.findChild<QPushButton *>(QStringLiteral("BitBtnActiver"));
        selectLogin(grid, QStringLiteral("caisse1"));
        QCOMPARE(button->text(), QStringLiteral("Désactiver"));
        // Queued answers to the next question prompts; false declines the confirmation.
        services.prompts.answers = {false};
        click(&l, "BitBtnActiver");
        QCOMPARE(etatOf(QStringLiteral("caisse1")), QStringLiteral("1"));
        services.prompts.answers = {true};
        click(&l, "BitBtnActiver");
        // The last question shown must name the login being deactivated.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question).last(),
                 QStringLiteral("Voulez-vous désactiver l'utilisateur caisse1 ?"));
        QCOMPARE(etatOf(QStringLiteral("caisse1")), QStringLiteral("0"));
        QCOMPARE(gridLogins(grid), QStringList{"admin"});
        // This journal row uses the operation text "Modification", under the acting user admin.
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = 'Désactivation de l''utilisateur caisse1' "
                                                                     "AND utilisateur = 'admin' AND operation = 'Modification'")),
                 1);
        l.findChild<QCheckBox *>(QStringLiteral("CheckBoxActif"))->setChecked(false);
        selectLogin(grid, QStringLiteral("caisse1"));
        QCOMPARE(button->text(), QStringLiteral("Activer"));
        // A suspended account's password cannot be reset.
        QVERIFY(!l.findChild<QAction *>(QStringLiteral("MenuReinitialiserMotDePasse"))->isEnabled());
        services.prompts.answers = {true};
        click(&l, "BitBtnActiver");
        QCOMPARE(etatOf(QStringLiteral("caisse1")), QStringLiteral("1"));
        // Exactly two sounds for three clicks, so the declined confirmation plays none.
        QCOMPARE(services.sounds.played, (QList<TSound>{TSound::Succes, TSound::Succes}));
    }

    // execDialog replaces the modal run with this script, which fills the form, clicks save and
    // hands back the result as exec would. The name is left empty, yet the account is created, and
    // the list reloads to show it.
    void newUserFromTheList()
    {
        TListeUtilisateurs l;
        l.execDialog = [](QDialog *d) {
            d->show();
            d->findChild<QLineEdit *>(QStringLiteral("EditLogin"))->setText(QStringLiteral("compta"));
            d->findChild<QLineEdit *>(QStringLiteral("EditMotDePasse"))->setText(QStringLiteral("compta1"));
            d->findChild<QLineEdit *>(QStringLiteral("EditConfirmation"))->setText(QStringLiteral("compta1"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
            // Returning result() lets the list see Accepted exactly as after a real exec.
            return d->result();
        };
        l.show();
        click(&l, "BitBtnNouveau");
        QCOMPARE(gridLogins(l.findChild<QTableWidget *>(QStringLiteral("DBGridUtilisateurs"))),
                 (QStringList{"admin", "compta"}));
    }

    // A five-character password fails the length rule; a confirmation differing only in case fails
    // the match; six matching characters are accepted.
    void resetFromTheMenu_data()
    {
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("five characters") << "abcde" << "abcde" << "Le mot de passe doit contenir au moin six (06) caractères.";
        QTest::newRow("confirmation differs") << "abcdef" << "abcdeF" << "La confirmation du mot de passe est incorrecte.";
        QTest::newRow("six characters") << "abcdef" << "abcdef" << "";
    }
    void resetFromTheMenu()
    {
        QFETCH(QString, pass);
        QFETCH(QString, confirm);
        QFETCH(QString, refusal);
        addUser(QStringLiteral("caisse1"), QStringLiteral("Caisse"));
        TListeUtilisateurs l;
        QString target;
        // Captures pass, confirm and target by reference; they outlive the dialog, since the
        // lambda only runs inside the trigger() call below.
        l.execDialog = [&](QDialog *d) {
            // The cast assumes the menu action opens a TFormResetPwd; targetLogin proves that the
            // selected row, not the session user, is being reset.
            target = static_cast<TFormResetPwd *>(d)->targetLogin();
            d->show();
            d->findChild<QLineEdit *>(QStringLiteral("EditMotDePasse"))->setText(pass);
            d->findChild<QLineEdit *>(QStringLiteral("EditConfirmation"))->setText(confirm);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("BitBtnValider")), Qt::LeftButton);
            return d->result();
        };
        l.show();
        selectLogin(l.findChild<QTableWidget *>(QStringLiteral("DBGridUtilisateurs")), QStringLiteral("caisse1"));
        // Triggering the QAction runs the same slot as choosing the menu entry.
        l.findChild<QAction *>(QStringLiteral("MenuReinitialiserMotDePasse"))->trigger();
        QCOMPARE(target, QStringLiteral("caisse1"));
        // A refused reset shows one message, keeps the hash of secret1 and writes no journal row.
        if (!refusal.isEmpty()) {
            QCOMPARE(services.prompts.texts(), QStringList{refusal});
            QVERIFY(passwordIs(QStringLiteral("caisse1"), QStringLiteral("secret1")));
            QCOMPARE(db->count(QStringLiteral("journal")), 0);
            return;
        }
        QVERIFY(passwordIs(QStringLiteral("caisse1"), pass));
        // Journalled under the administrator who reset it, naming the target.
        QCOMPARE(db->count(QStringLiteral("journal"),
                           QStringLiteral("utilisateur = 'admin' AND libelle = 'Modification du mot de passe de "
                                          "l''utilisateur: caisse1'")),
                 1);
        // No journal row is attributed to the reset account itself.
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("utilisateur = 'caisse1'")), 0);
    }

    // The account operations check the right of their command themselves.
    void accountOperationsNeedTheRight_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("message");
        const QString noRight = QStringLiteral("Vous n'avez pas le droit d'effectuer cette opération.");
        const QString archived = QStringLiteral("Cette année scolaire est archivée : aucune modification n'est permise.");
        // Each of the four operations gets two rows: lacking the right gives the no-right message,
        // and having the right in a read-only year gives the archive message.
        for (const char *op : {"create", "rename", "suspend", "reset"}) {
            QTest::addRow("%s without the right", op) << op << QStringList{QStringLiteral("USR_IMPRESSION")} << true << noRight;
            QTest::addRow("%s in a read-only year", op) << op << QStringList{QStringLiteral("USR_CREATION")} << false
                                                        << archived;
        }
        // With the right in an editable year, the password length rule still refuses, and refuses
        // before writing anything.
        QTest::newRow("reset to a short password") << "reset short" << QStringList{QStringLiteral("USR_CREATION")} << true
                                                   << "Le mot de passe doit contenir au moin six (06) caractères.";
        QTest::newRow("create with an empty password") << "create empty" << QStringList{QStringLiteral("USR_CREATION")}
                                                       << true << "Le mot de passe doit contenir au moin six (06) caractères.";
    }
    void accountOperationsNeedTheRight()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, droits);
        QFETCH(bool, canEdit);
        QFETCH(QString, message);
        addUser(QStringLiteral("caisse1"), QStringLiteral("Caisse"));
        session().Droits = droits;
        session().CanEditArchive = canEdit;
        // Snapshots every row as login|pass|etat|nom ordered by login, so any write, a changed
        // hash included, makes the snapshots differ.
        const auto state = [this] {
            QStringList out;
            QSqlQuery q = db->exec(QStringLiteral("SELECT login, pass, etat, nom FROM utilisateur ORDER BY login"));
            while (q.next())
                out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                   q.value(3).toString()}.join(QLatin1Char('|'));
            return out;
        };
        const QStringList before = state();
        const QHash<QString, std::function<void()>> ops{
            {QStringLiteral("create"), [] { users::createUser(QStringLiteral("compta"), QStringLiteral("secret9"), QStringLiteral("C")); }},
            {QStringLiteral("create empty"), [] { users::createUser(QStringLiteral("compta"), QString(), QStringLiteral("C")); }},
            {QStringLiteral("rename"), [] { users::renameUser(QStringLiteral("caisse1"), QStringLiteral("Autre")); }},
            {QStringLiteral("suspend"), [] { users::setUserActive(QStringLiteral("caisse1"), false); }},
            {QStringLiteral("reset"), [] { users::resetPassword(QStringLiteral("caisse1"), QStringLiteral("nouveau1")); }},
            {QStringLiteral("reset short"), [] { users::resetPassword(QStringLiteral("caisse1"), QStringLiteral("abc")); }},
        };
        QString got;
        try {
            // Every operation string in the data has an entry in ops; got stays empty when no
            // TAppException is thrown.
            ops.value(operation)();
        } catch (const TAppException &e) {
            got = e.message();
        }
        // Every row expects a refusal, so an operation that succeeds fails here, because got is
        // empty.
        QCOMPARE(got, message);
        // The refused operation must have left every row exactly as before and written no journal
        // row.
        QCOMPARE(state(), before);
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    // The old password is compared case-sensitively (Secret1 is refused against secret1). Length
    // and confirmation are checked as in the reset form, and each refusal shows a single warning.
    void ownPassword_data()
    {
        QTest::addColumn<QString>("ancien");
        QTest::addColumn<QString>("nouveau");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("too short") << "secret1" << "abcde" << "abcde" << "Le mot de passe doit contenir au moin six (06) caractères.";
        QTest::newRow("wrong old password") << "Secret1" << "abcdef" << "abcdef" << "L'ancien mot de passe est erronné.";
        QTest::newRow("confirmation differs") << "secret1" << "abcdef" << "abcdeg" << "La confirmation du mot de passe est incorrecte.";
        QTest::newRow("accepted") << "secret1" << "abcdef" << "abcdef" << "";
    }
    void ownPassword()
    {
        QFETCH(QString, ancien);
        QFETCH(QString, nouveau);
        QFETCH(QString, confirm);
        QFETCH(QString, refusal);
        // Built without a login, the dialog acts on the session user admin, whose password the
        // checks below read.
        TModifPassUser d;
        d.show();
        setText(&d, "EditAncien", ancien);
        setText(&d, "EditNouveau", nouveau);
        setText(&d, "EditConfirmation", confirm);
        // Enter in the confirmation field acts as the button, once.
        QTest::keyClick(d.findChild<QLineEdit *>(QStringLiteral("EditConfirmation")), Qt::Key_Return);
        if (!refusal.isEmpty()) {
            // Exactly one warning proves Enter triggered the check only once.
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning), QStringList{refusal});
            QVERIFY(passwordIs(QStringLiteral("admin"), QStringLiteral("secret1")));
            return;
        }
        // A successful change shows no prompt of any kind.
        QVERIFY(services.prompts.shown.isEmpty());
        QVERIFY(passwordIs(QStringLiteral("admin"), nouveau));
        // The change is journalled under admin and names admin as the target.
        QCOMPARE(db->count(QStringLiteral("journal"),
                           QStringLiteral("utilisateur = 'admin' AND libelle = 'Modification du mot de passe de "
                                          "l''utilisateur: admin'")),
                 1);
    }
};

TUITIONIX_TEST_MAIN(TestUtilisateur)
} // namespace tst_utilisateur

#include "tst_utilisateur.moc"
