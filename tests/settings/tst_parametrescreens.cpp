/*
 * Tests the parameter screens and the operations behind them: the filterable parameter list, the
 * yes/no, text, list-of-values and picture editors, the double-authentication switch with its two
 * designated users, the school settings form and the report settings form. Each test gets a fresh
 * TestDatabase and an admin session from init. It finds widgets by object name through child<>,
 * then calls the button handlers directly, as a click would. It then checks the parametres,
 * journal, configuration or parametre_etat tables, along with the prompts, answers and sounds
 * recorded by the scripted services. Password dialogs are replaced by runners passed to
 * setPasswordsRunner, and init and cleanup both clear the runner, so no runner outlives its test.
 */
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "security/DoubleAuthenticationU.h"
#include "settings/ParametresEtablissementU.h"
#include "settings/ParametresOps.h"
#include "settings/UnitParametres.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_parametrescreens {

using testsupport::child;

namespace {

// Names of the parameters behind double authentication of payment cancellations. In these tests
// the switch holds "1" when on and "0" when off, and each user parameter holds a login. Privileges
// is the right that init grants and that the double-authentication editors require.
const QString Switch = QStringLiteral("TUITIONIX_CANCEL_PAYEMENT_DOUBLE_AUTHENTICATION");
const QString User1 = QStringLiteral("TUITIONIX_CANCEL_PAYEMENT_USER1");
const QString User2 = QStringLiteral("TUITIONIX_CANCEL_PAYEMENT_USER2");
const QString Privileges = QStringLiteral("ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES");
// Expected refusal text for a login that has no active user, whether it is unknown, suspended
// (etat "0") or blank; rows append their own second line to it.
const QString NotActiveText = QStringLiteral("Cette utilisateur n'est pas un utilisateur actif reconnu par le systeme");

// A ".bmp" picture padded to exactly `size` bytes (readers ignore what
// follows the pixels).
QString bmpOfSize(const QTemporaryDir &dir, qint64 size, const QString &name = QStringLiteral("p.bmp"))
{
    // A small red picture saved as BMP into memory gives a file that picture readers accept; its
    // encoded length is then padded up to the requested size.
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    // The number of zero bytes appended is size minus the encoded length, so a 2000-byte request
    // ends up exactly 2000 bytes long on disk.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    // The file lives inside the caller's QTemporaryDir, so the returned path stays valid only
    // while that directory object exists; callers keep it alive for the whole test.
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

// One Qt Test case. Each private slot is a test function, and each *_data slot supplies rows to
// the function of the same name. Every function starts from the state that init sets up.
class TestParametreScreens : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and destroyed in cleanup, so no rows written by one test function reach
    // the next.
    std::unique_ptr<TestDatabase> db;

    // Reads the stored text value of a parameter straight from the table, bypassing the editors,
    // so assertions see what was really written.
    QString param(const QString &nom) { return db->scalar(QStringLiteral("SELECT valeur_text FROM parametres WHERE nom = :n"), {{QStringLiteral("n"), nom}}).toString(); }
    void setParam(const QString &nom, const QString &v)
    {
        // Writes a value with plain SQL to set up preconditions without the editors' checks,
        // journal lines or prompts. It only updates an existing row and never inserts one.
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = :v WHERE nom = :n"),
                 {{QStringLiteral("v"), v}, {QStringLiteral("n"), nom}});
    }
    void addUser(const QString &login, const QString &pass, const QString &etat = QStringLiteral("1"))
    {
        // The database computes the password hash with sha1. etat defaults to "1" (active), and
        // the login is also used as the user's name. Passing "0" gives a suspended user that
        // designations refuse.
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES (:l, sha1(:p), :e, :l)"),
                 {{QStringLiteral("l"), login}, {QStringLiteral("p"), pass}, {QStringLiteral("e"), etat}});
    }
    // Loads the parameter for the current year code. Callers dereference the result at once, so
    // the name must exist in the table.
    std::unique_ptr<TParametre> byName(const QString &nom) { return TParametre::GetByNom(db->yearCode(), nom); }
    int journalCount(const QString &like)
    {
        // Counts journal lines whose libelle matches a LIKE pattern. Callers start the pattern
        // with % because the logged text has a prefix before the bracketed name and value.
        return db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE :l"), {{QStringLiteral("l"), like}});
    }
    // Saves a value through the text editor of a parameter.
    void saveText(const QString &nom, const QString &text)
    {
        // Builds the editor from the parameter as stored at this moment, so any checks see the
        // current value. Calling BitBtnEnregistrerClick takes the same path as the Save button.
        TFormModifValeurParametreTexte ed(*byName(nom));
        child<QLineEdit>(&ed, QStringLiteral("EditValeur"))->setText(text);
        ed.BitBtnEnregistrerClick();
    }
    void saveSwitch(bool on)
    {
        // Checking one radio button unchecks the other, which selects the value the switch editor
        // will try to save.
        TFormModifValeurParametreBollean ed(*byName(Switch));
        child<QRadioButton>(&ed, on ? QStringLiteral("RadioButtonOui") : QStringLiteral("RadioButtonNon"))->setChecked(true);
        ed.BitBtnEnregistrerClick();
    }

private slots:
    // Runs once before all test functions rather than in init, so whatever it installs is in place
    // for every test of the switch and user editors.
    void initTestCase() { installDoubleAuthParameterSavers(); }
    void init()
    {
        // A new database per test function; the session set just after points at it through the
        // shared data module.
        db = std::make_unique<TestDatabase>();
        // Clears the recorded prompts, sounds and queued answers, so each assertion on lastText or
        // played only sees the current test.
        services.reset();
        TSession &s = session();
        s.Login = QStringLiteral("admin");
        // PARAM_GLOBAUX plus the privileges right lets every editor save. Tests that check
        // refusals later swap the login and rights or clear them.
        s.Droits = QStringList{QStringLiteral("PARAM_GLOBAUX"), Privileges};
        s.CanEditArchive = true;
        s.AnneeActive = true;
        // An empty runner removes any password runner left behind. Several runners capture local
        // counters by reference, and clearing them here and in cleanup stops a later call from
        // reaching a dead variable.
        TFormDoubleAuthentication::setPasswordsRunner({});
    }
    void cleanup()
    {
        TFormDoubleAuthentication::setPasswordsRunner({});
        db.reset();
    }

    // ---- list ----

    void listFiltersAreBound()
    {
        // The list loads every displayed parameter when built; more than 20 rows shows it read the
        // seeded table.
        TFormListeParametres form;
        auto *grid = child<QTableWidget>(&form, QStringLiteral("DBGridParametres"));
        QVERIFY(grid->rowCount() > 20);
        // Saves a picture of the list into the test output directory; nothing is asserted on it.
        form.grab().save(testOutputDir(QStringLiteral("settings")) + QStringLiteral("/parameter_list.png"));
        QVERIFY(testsupport::rowWith(grid, 0, QStringLiteral("Nom de l'établissement en anglais")) >= 0);
        // An apostrophe in the filter, then the LIKE wildcards matching themselves.
        child<QLineEdit>(&form, QStringLiteral("EditDescription"))->setText(QStringLiteral("l'établissement en"));
        // The apostrophe is kept as an ordinary character: exactly 3 descriptions contain
        // "l'établissement en".
        QCOMPARE(grid->rowCount(), 3);
        child<QLineEdit>(&form, QStringLiteral("EditDescription"))->setText(QStringLiteral("%"));
        // A lone % matches no description, so the filter treats LIKE wildcards as literal text
        // instead of "match everything".
        QCOMPARE(grid->rowCount(), 0);
        child<QLineEdit>(&form, QStringLiteral("EditDescription"))->clear();
        auto *type = child<QComboBox>(&form, QStringLiteral("ComboBoxType"));
        // The combo index is looked up from libellesTypes, so the filter is chosen by label and
        // not by a fixed position.
        type->setCurrentIndex(int(paramops::libellesTypes().indexOf(QStringLiteral("Oui/Non"))));
        QVERIFY(grid->rowCount() > 3);
        for (int r = 0; r < grid->rowCount(); ++r)
            QVERIFY(grid->item(r, 1)->text() == QLatin1String("Oui/Vrai") || grid->item(r, 1)->text() == QLatin1String("Non/Faux"));
        type->setCurrentIndex(int(paramops::libellesTypes().indexOf(QStringLiteral("Image"))));
        // Picture parameters show the placeholder "(IMAGE)" in the value column instead of their
        // bytes.
        QVERIFY(testsupport::rowWith(grid, 1, QStringLiteral("(IMAGE)")) >= 0);
    }

    void editorsRefuseWhatTheyCannotOpen()
    {
        // One LOV parameter with an empty value and one parameter of an unknown type 'XX'. The
        // "AAA" prefix makes the rows easy to find by description.
        db->exec(QStringLiteral("INSERT INTO parametres (nom, valeur_text, description, type_param, display) VALUES "
                                "('TUITIONIX_SANS_VALEURS', '', 'AAA liste vide', 'LOV', '1'), "
                                "('TUITIONIX_TYPE_BIZARRE', '', 'AAA type bizarre', 'XX', '1')"));
        // Records every modal dialog opened during the test without blocking, so the editor opened
        // by BitBtnModifierClick can be inspected.
        testsupport::ModalCatcher modals;
        TFormListeParametres form;
        auto *grid = child<QTableWidget>(&form, QStringLiteral("DBGridParametres"));
        grid->setCurrentCell(testsupport::rowWith(grid, 0, QStringLiteral("AAA liste vide")), 0);
        form.BitBtnModifierClick();
        // A list of values with no values is refused with a message before any editor opens.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucune valeur définie pour un paramètre de type : LISTE DE VALEURS"));
        grid->setCurrentCell(testsupport::rowWith(grid, 0, QStringLiteral("AAA type bizarre")), 0);
        form.BitBtnModifierClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Paramètre de type inconnu"));
        // Neither refused row opened a dialog; only the prompt was shown.
        QVERIFY(modals.opened.isEmpty());
        // A known row opens its editor.
        grid->setCurrentCell(testsupport::rowWith(grid, 0, QStringLiteral("Langue des états imprimés (FR ou EN)")), 0);
        form.BitBtnModifierClick();
        // The report-language parameter is a list of values and opens the LOV editor.
        QVERIFY(modals.last<TFormModifValeurParametreLOV>());
    }

    // ---- yes/no ----

    void yesNoPreset_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("oui");
        QTest::addColumn<bool>("non");
        // Only "1" preselects Oui and only "0" preselects Non. Any other stored text, including
        // empty, leaves both unchecked.
        QTest::newRow("1") << "1" << true << false;
        QTest::newRow("0") << "0" << false << true;
        QTest::newRow("2") << "2" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    // For the unchecked rows, saving without a choice is refused and the stored value stays as it
    // was.
    void yesNoPreset()
    {
        QFETCH(QString, stored);
        QFETCH(bool, oui);
        QFETCH(bool, non);
        setParam(QStringLiteral("TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER"), stored);
        TFormModifValeurParametreBollean ed(*byName(QStringLiteral("TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER")));
        QCOMPARE(child<QRadioButton>(&ed, QStringLiteral("RadioButtonOui"))->isChecked(), oui);
        QCOMPARE(child<QRadioButton>(&ed, QStringLiteral("RadioButtonNon"))->isChecked(), non);
        if (!oui && !non) {
            ed.BitBtnEnregistrerClick();
            QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun choix effectué"));
            QCOMPARE(param(QStringLiteral("TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER")), stored);
        }
    }

    void textValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        // Integers are trimmed before being stored, and a comma makes an integer invalid. Reals
        // need a comma as the decimal separator, so "12.5" is refused. Text is trimmed, and an
        // apostrophe is stored as typed.
        QTest::newRow("integer") << "E" << " 42 " << "42";
        QTest::newRow("integer refused") << "E" << "4,2" << "";
        QTest::newRow("real comma") << "R" << "12,5" << "12,5";
        QTest::newRow("real point refused") << "R" << "12.5" << "";
        QTest::newRow("text with quote") << "CH" << " Lycée d'Ebolowa " << "Lycée d'Ebolowa";
    }
    void textValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // A throwaway parameter whose type comes from the row, starting at 'avant', so a refusal
        // can be seen both in the field and in the table.
        db->exec(QStringLiteral("INSERT INTO parametres (nom, valeur_text, description, type_param) "
                                "VALUES ('TUITIONIX_ESSAI', 'avant', 'Essai', :t)"),
                 {{QStringLiteral("t"), type}});
        TFormModifValeurParametreTexte ed(*byName(QStringLiteral("TUITIONIX_ESSAI")));
        auto *edit = child<QLineEdit>(&ed, QStringLiteral("EditValeur"));
        edit->setText(typed);
        ed.BitBtnEnregistrerClick();
        // An empty expected value marks a refused row. The message starts with a fixed line, the
        // field is put back to the stored value, and the table keeps 'avant'.
        if (stored.isEmpty()) {
            QVERIFY(services.prompts.lastText().startsWith(QStringLiteral("Valeur saisie incorrecte\r\n")));
            QCOMPARE(edit->text(), QStringLiteral("avant"));
            QCOMPARE(param(QStringLiteral("TUITIONIX_ESSAI")), QStringLiteral("avant"));
        } else {
            QCOMPARE(param(QStringLiteral("TUITIONIX_ESSAI")), stored);
            // An accepted save plays the success sound.
            QVERIFY(services.sounds.played.contains(TSound::Succes));
        }
    }

    // ---- double authentication ----

    void switchOnNeedsBothUsers()
    {
        // Only the first user is designated, so switching on cannot succeed.
        addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
        setParam(User1, QStringLiteral("alice"));
        saveSwitch(true);
        // The switch is stored as "0" instead of being left untouched, and the message says so.
        QCOMPARE(param(Switch), QStringLiteral("0"));
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Impossible d'activer la double authentification pour l'anulation d'un reçu de versement\r\n"
                                "Veuillez d'abord définir les utilisateurs\r\nLa valeur enregistrée est « Non/Faux »."));
        addUser(QStringLiteral("bruno"), QStringLiteral("secret2"));
        // With the switch off, designating the second user needs no passwords. The surrounding
        // blanks are trimmed before storing, and the change gets one journal line.
        saveText(User2, QStringLiteral(" bruno "));
        QCOMPARE(param(User2), QStringLiteral("bruno"));
        QCOMPARE(journalCount(QStringLiteral("%[TUITIONIX_CANCEL_PAYEMENT_USER2 =  bruno]")), 1);
        // Clears the earlier prompts so the next check only sees the second switch save.
        services.reset();
        saveSwitch(true);
        // Both users are now designated, so switching on succeeds without any prompt.
        QCOMPARE(param(Switch), QStringLiteral("1"));
        QVERIFY(services.prompts.shown.isEmpty());
    }

    void sameLoginForBothUsers()
    {
        addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
        saveText(User1, QStringLiteral("alice"));
        QCOMPARE(param(User1), QStringLiteral("alice"));
        // Switch off: the second designation is emptied, its journal entry kept.
        setParam(User2, QStringLiteral("ancien"));
        // With the switch off, the first user's login in another case counts as the same login.
        // The second designation is stored empty, and the journal line naming the login in lower
        // case is still present.
        saveText(User2, QStringLiteral("ALICE"));
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Login déjà utilisé\r\nLa valeur enregistrée est vide."));
        QCOMPARE(param(User2), QString());
        QCOMPARE(journalCount(QStringLiteral("%[TUITIONIX_CANCEL_PAYEMENT_USER2 =  alice]")), 1);
    }

    void switchOnKeepsDesignatedUsers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Nothing is written, and the message says so.
        const QString nothing = QStringLiteral("\r\nAucune modification n'a été enregistrée.");
        // With the switch on, each of these designations is refused outright: unknown, suspended,
        // blank, or the first user's login. Nothing is written in any of these cases.
        QTest::newRow("unknown") << "personne" << NotActiveText + nothing;
        QTest::newRow("suspended") << "suspendu" << NotActiveText + nothing;
        QTest::newRow("empty") << "  " << NotActiveText + nothing;
        QTest::newRow("other user") << "alice" << QStringLiteral("Login déjà utilisé") + nothing;
    }
    void switchOnKeepsDesignatedUsers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
        addUser(QStringLiteral("bruno"), QStringLiteral("secret2"));
        // etat "0" makes this user exist but not be active.
        addUser(QStringLiteral("suspendu"), QStringLiteral("secret3"), QStringLiteral("0"));
        setParam(User1, QStringLiteral("alice"));
        setParam(User2, QStringLiteral("bruno"));
        setParam(Switch, QStringLiteral("1"));
        // The two users agree; the new designation itself is what is refused.
        TFormDoubleAuthentication::setPasswordsRunner([](QWidget *) -> std::optional<TDoubleAuthPasswords> {
            return TDoubleAuthPasswords{QStringLiteral("secret1"), QStringLiteral("secret2")};
        });
        const int journal = db->count(QStringLiteral("journal"));
        TFormModifValeurParametreTexte ed(*byName(User2));
        // The editor is shown so isVisible below can tell whether the refusal closed it.
        ed.show();
        child<QLineEdit>(&ed, QStringLiteral("EditValeur"))->setText(typed);
        ed.BitBtnEnregistrerClick();
        QCOMPARE(services.prompts.lastText(), message);
        QVERIFY(services.sounds.played.contains(TSound::Echec));
        // The second user, the journal size and the editor's visibility are all unchanged. A
        // refused designation keeps the dialog open for another try.
        QCOMPARE(param(User2), QStringLiteral("bruno"));
        QCOMPARE(db->count(QStringLiteral("journal")), journal);
        QVERIFY(ed.isVisible());
        // And cancellations still work with the users kept.
        QVERIFY(checkDoubleAuthentication(QStringLiteral("secret1"), QStringLiteral("secret2")));
    }

    void switchOnNewDesignationNeedsBothUsers()
    {
        addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
        addUser(QStringLiteral("bruno"), QStringLiteral("secret2"));
        addUser(QStringLiteral("carla"), QStringLiteral("secret3"));
        setParam(User1, QStringLiteral("alice"));
        setParam(User2, QStringLiteral("bruno"));
        setParam(Switch, QStringLiteral("1"));
        const int journal = db->count(QStringLiteral("journal"));
        int asked = 0;
        // Returning nothing stands for no passwords given; the counter shows how often the dialog
        // was asked for.
        TFormDoubleAuthentication::setPasswordsRunner([&asked](QWidget *) -> std::optional<TDoubleAuthPasswords> {
            ++asked;
            return std::nullopt;
        });
        saveText(User2, QStringLiteral("carla"));
        // With the switch on, changing a designated user asks for the passwords exactly once;
        // without them nothing changes.
        QCOMPARE(asked, 1);
        QVERIFY(services.prompts.lastText().startsWith(QStringLiteral("Impossible de changer un utilisateur responsable")));
        QCOMPARE(param(User2), QStringLiteral("bruno"));
        // The operation checks the passwords itself, against the users of the moment.
        const std::optional<TDoubleAuthPasswords> carla = TDoubleAuthPasswords{QStringLiteral("secret1"), QStringLiteral("secret3")};
        // Passwords of the first user and the would-be new user do not match the current pair
        // (first and second user), so the operation refuses even when called directly without the
        // editor.
        QVERIFY(!designateCancelUser(User2, QStringLiteral("carla"), {}, carla).saved);
        QCOMPARE(param(User2), QStringLiteral("bruno"));
        QCOMPARE(db->count(QStringLiteral("journal")), journal);
        // Saving the same user again asks nothing.
        saveText(User2, QStringLiteral("bruno"));
        QCOMPARE(asked, 1);
        TFormDoubleAuthentication::setPasswordsRunner([](QWidget *) -> std::optional<TDoubleAuthPasswords> {
            return TDoubleAuthPasswords{QStringLiteral("secret1"), QStringLiteral("secret2")};
        });
        // With the current users' passwords the change goes through and is journalled once.
        saveText(User2, QStringLiteral("carla"));
        QCOMPARE(param(User2), QStringLiteral("carla"));
        QCOMPARE(journalCount(QStringLiteral("%[TUITIONIX_CANCEL_PAYEMENT_USER2 =  carla]")), 1);
    }

    void switchOffChecksTheSwitchAsItIsNow()
    {
        addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
        addUser(QStringLiteral("bruno"), QStringLiteral("secret2"));
        setParam(User1, QStringLiteral("alice"));
        setParam(User2, QStringLiteral("bruno"));
        // The editor opens while the switch is off...
        TFormModifValeurParametreBollean ed(*byName(Switch));
        // ...and another desk switches it on meanwhile, on its own connection.
        {
            // A second connection cloned from the year connection under its own name acts as
            // another workstation. It updates the switch behind the open editor's back.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(dataModule().yearConnection(),
                                                             QStringLiteral("autre_poste"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("UPDATE parametres SET valeur_text = '1' WHERE nom = "
                                          "'TUITIONIX_CANCEL_PAYEMENT_DOUBLE_AUTHENTICATION'")));
            // The braces end the QSqlDatabase and QSqlQuery objects before removeDatabase, since
            // Qt expects no live handle to a connection when it is removed.
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("autre_poste"));
        int asked = 0;
        TFormDoubleAuthentication::setPasswordsRunner([&asked](QWidget *) -> std::optional<TDoubleAuthPasswords> {
            ++asked;
            return std::nullopt;
        });
        child<QRadioButton>(&ed, QStringLiteral("RadioButtonNon"))->setChecked(true);
        ed.BitBtnEnregistrerClick();
        // The editor was built while the switch was "0", yet it still asks for passwords. It
        // therefore reads the switch as stored now, not as it was when the editor opened.
        QCOMPARE(asked, 1);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Impossible de désactiver la double authentification."));
        QCOMPARE(param(Switch), QStringLiteral("1"));

        // Passwords that no longer match the users of the moment are refused
        // by the operation itself.
        const std::optional<TDoubleAuthPasswords> wrong = TDoubleAuthPasswords{QStringLiteral("secret1"), QStringLiteral("faux")};
        // The operation itself refuses wrong passwords as well as missing ones, whatever the
        // screen did.
        QCOMPARE(saveDoubleAuthSwitch(false, wrong, {}).saved, false);
        QCOMPARE(saveDoubleAuthSwitch(false, std::nullopt, {}).saved, false);
        QCOMPARE(param(Switch), QStringLiteral("1"));

        TFormDoubleAuthentication::setPasswordsRunner([](QWidget *) -> std::optional<TDoubleAuthPasswords> {
            return TDoubleAuthPasswords{QStringLiteral("secret1"), QStringLiteral("secret2")};
        });
        // Clears the earlier refusal prompts and sounds so the success sound and journal check
        // only cover this save.
        services.reset();
        // The same editor saves again; with the right passwords the switch becomes "0", plays
        // success and writes one deactivation journal line.
        ed.BitBtnEnregistrerClick();
        QCOMPARE(param(Switch), QStringLiteral("0"));
        QVERIFY(services.sounds.played.contains(TSound::Succes));
        QCOMPARE(journalCount(QStringLiteral("Désactivation de la double authentification%")), 1);
    }

    // A value stored although the editor refused what was asked: the user is
    // told what was stored and the editor closes, as after any save.
    void valueStoredWithAMessage_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("typed"); // "oui" for the switch
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        // Each row ends with a stored value other than the one asked for: "0" for the switch, or
        // empty for a login. The message names what was stored.
        QTest::newRow("switch on without a second user")
            << Switch << "oui" << "0"
            << "Impossible d'activer la double authentification pour l'anulation d'un reçu de versement\r\n"
               "Veuillez d'abord définir les utilisateurs\r\nLa valeur enregistrée est « Non/Faux ».";
        QTest::newRow("unknown login") << User2 << "personne" << ""
                                       << NotActiveText + QStringLiteral("\r\nLa valeur enregistrée est vide.");
        QTest::newRow("the other user's login") << User2 << "ALICE" << ""
                                                << "Login déjà utilisé\r\nLa valeur enregistrée est vide.";
    }
    void valueStoredWithAMessage()
    {
        QFETCH(QString, nom);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
        setParam(User1, QStringLiteral("alice"));
        setParam(User2, QStringLiteral("ancien"));
        // For the switch row the second user is emptied, so switching on lacks a designated user.
        if (nom == Switch)
            setParam(User2, QString());
        // Held through the base class, so both editors can be driven and checked by the same code
        // below.
        std::unique_ptr<TFormModifValeurParametre> ed;
        if (nom == Switch) {
            auto *yesNo = new TFormModifValeurParametreBollean(*byName(nom));
            child<QRadioButton>(yesNo, QStringLiteral("RadioButtonOui"))->setChecked(true);
            ed.reset(yesNo);
        } else {
            auto *text = new TFormModifValeurParametreTexte(*byName(nom));
            child<QLineEdit>(text, QStringLiteral("EditValeur"))->setText(typed);
            ed.reset(text);
        }
        ed->show();
        ed->BitBtnEnregistrerClick();
        QCOMPARE(param(nom), stored);
        // Exactly one prompt and only the failure sound: the value was stored, but not the one
        // asked for.
        QCOMPARE(services.prompts.texts(), QStringList{message});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QVERIFY(!ed->isVisible());
        // The editor closes with Accepted, as after a normal save, since something was written.
        QCOMPARE(ed->result(), int(QDialog::Accepted));
    }

    // Only their own operations write the switch and the designated users:
    // the generic save refuses them, whatever the spelling of the name.
    void genericSaveLeavesDoubleAuthentication_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("valeur");
        // Names spelled with a different case, a trailing blank or an accent are refused too, so
        // the generic save cannot write a near-copy of these parameters.
        QTest::newRow("switch") << Switch << "0";
        QTest::newRow("user 1") << User1 << "caisse";
        QTest::newRow("user 2") << User2 << "caisse";
        QTest::newRow("user 1 in lower case") << User1.toLower() << "caisse";
        QTest::newRow("user 2 with a trailing blank") << User2 + QLatin1Char(' ') << "caisse";
        QTest::newRow("user 1 with an accent") << QStringLiteral("TUITIONIX_CANCEL_PAYEMENT_USÉR1") << "caisse";
    }
    void genericSaveLeavesDoubleAuthentication()
    {
        QFETCH(QString, nom);
        QFETCH(QString, valeur);
        addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
        addUser(QStringLiteral("bruno"), QStringLiteral("secret2"));
        addUser(QStringLiteral("caisse"), QStringLiteral("secret4"));
        setParam(User1, QStringLiteral("alice"));
        setParam(User2, QStringLiteral("bruno"));
        setParam(Switch, QStringLiteral("1"));
        const int rows = db->count(QStringLiteral("parametres"));
        // refusal runs the call and returns the refusal text, or "<accepted>" when the call went
        // through; the check expects a refusal.
        const QString got = testsupport::refusal([&] {
            paramops::enregistrer(TParametre(nom, QStringLiteral("CH"), QStringLiteral("Essai"), valeur), valeur, {});
        });
        QVERIFY2(got != QLatin1String("<accepted>"), qPrintable(got));
        QCOMPARE(param(Switch), QStringLiteral("1"));
        QCOMPARE(param(User1), QStringLiteral("alice"));
        QCOMPARE(param(User2), QStringLiteral("bruno"));
        // The row count is unchanged, so no new parameter row was inserted under a variant name.
        QCOMPARE(db->count(QStringLiteral("parametres")), rows);
    }

    // The editors of the switch and of the designated users need the right
    // to change users' privileges; nothing is asked nor written without it.
    void doubleAuthEditorsNeedThePrivilegesRight_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("switchOn");
        // Both directions of the switch and a designation with the switch off and on. Each must
        // stop on the missing right before anything else happens.
        QTest::newRow("switch on") << Switch << false;
        QTest::newRow("switch off") << Switch << true;
        QTest::newRow("designation, switch off") << User1 << false;
        QTest::newRow("designation, switch on") << User2 << true;
    }
    void doubleAuthEditorsNeedThePrivilegesRight()
    {
        QFETCH(QString, nom);
        QFETCH(bool, switchOn);
        addUser(QStringLiteral("alice"), QStringLiteral("secret1"));
        addUser(QStringLiteral("bruno"), QStringLiteral("secret2"));
        addUser(QStringLiteral("caisse"), QStringLiteral("secret4"));
        setParam(User1, QStringLiteral("alice"));
        setParam(User2, QStringLiteral("bruno"));
        setParam(Switch, switchOn ? QStringLiteral("1") : QStringLiteral("0"));
        // The session becomes a user holding only payment rights, without PARAM_GLOBAUX or the
        // privileges right.
        session().Login = QStringLiteral("caisse");
        session().Droits = {QStringLiteral("VERSEMENT_AJOUT"), QStringLiteral("VERSEMENT_ANNULE")};
        int asked = 0;
        TFormDoubleAuthentication::setPasswordsRunner([&asked](QWidget *) -> std::optional<TDoubleAuthPasswords> {
            ++asked;
            return TDoubleAuthPasswords{QStringLiteral("secret1"), QStringLiteral("secret2")};
        });
        const int journal = db->count(QStringLiteral("journal"));
        std::unique_ptr<TFormModifValeurParametre> ed;
        if (nom == Switch) {
            auto *yesNo = new TFormModifValeurParametreBollean(*byName(nom));
            child<QRadioButton>(yesNo, switchOn ? QStringLiteral("RadioButtonNon") : QStringLiteral("RadioButtonOui"))
                ->setChecked(true);
            ed.reset(yesNo);
        } else {
            auto *text = new TFormModifValeurParametreTexte(*byName(nom));
            child<QLineEdit>(text, QStringLiteral("EditValeur"))->setText(QStringLiteral("caisse"));
            ed.reset(text);
        }
        ed->show();
        ed->BitBtnEnregistrerClick();
        // The runner would give correct passwords, but it is never reached: the rights check comes
        // before any password dialog.
        QCOMPARE(asked, 0);
        QCOMPARE(services.prompts.texts(), QStringList{missingRightText()});
        // A missing right leaves the editor open, unlike a stored-with-message save.
        QVERIFY(ed->isVisible());
        QCOMPARE(param(Switch), switchOn ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(param(User1), QStringLiteral("alice"));
        QCOMPARE(param(User2), QStringLiteral("bruno"));
        QCOMPARE(db->count(QStringLiteral("journal")), journal);
    }

    // ---- pictures ----

    void pictureSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("message");
        const QString format = QStringLiteral("Format de l'image incorrect.\r\nVeuillez entrer une image ayant l'extension .bmp");
        // 616448 bytes is accepted and one byte more is refused with the size message. The
        // extension check ignores case, and a .png is refused.
        QTest::newRow("exactly the limit") << qint64(616448) << "logo.bmp" << true << "";
        QTest::newRow("one byte more") << qint64(616449) << "logo.bmp" << true
                                       << "La taille de l'image ne doit pas dépasser 512 Ko.";
        QTest::newRow("upper-case extension") << qint64(1000) << "LOGO.BMP" << true << "";
        QTest::newRow("png") << qint64(1000) << "logo.png" << true << format;
        // Named .bmp but no picture: it would be stored as garbage.
        QTest::newRow("text named .bmp") << qint64(1000) << "lettre.bmp" << false << format;
    }
    void pictureSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(QString, name);
        QFETCH(bool, picture);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = bmpOfSize(dir, size, name);
        if (!picture) {
            QFile f(path);
            // Truncate replaces the picture written by bmpOfSize with plain bytes of the same
            // length.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(int(size), 'x'));
        }
        TFormModifValeurParametreImage ed(*byName(QStringLiteral("VELTOR_STAMP_SCHOOL")));
        // The queued answer is the path that the open-file prompt returns to BitBtnChargerClick.
        services.prompts.answers << path;
        ed.BitBtnChargerClick();
        if (message.isEmpty()) {
            // An accepted file is loaded byte for byte, and saving stores a blob of the same
            // length.
            QCOMPARE(qint64(ed.image().size()), size);
            QVERIFY(services.prompts.texts(TScriptedPromptService::Kind::Error).isEmpty());
            ed.BitBtnEnregistrerClick();
            QCOMPARE(qint64(TParametre::GetParamValueBlob(db->yearCode(), QStringLiteral("VELTOR_STAMP_SCHOOL")).size()), size);
        } else {
            QCOMPARE(services.prompts.lastText(), message);
            // A refused file leaves the editor without an image and plays the failure sound.
            QVERIFY(ed.image().isEmpty());
            QVERIFY(services.sounds.played.contains(TSound::Echec));
        }
    }

    // ---- school settings ----

    void schoolYearsChecked_data()
    {
        QTest::addColumn<QString>("annee");
        QTest::addColumn<bool>("ok");
        // Only the first row passes: two years, the second one greater than the first by one,
        // separated by a slash. A gap of two years, a dash or a five-digit second year is refused.
        QTest::newRow("2024/2025") << "2024/2025" << true;
        QTest::newRow("2024/2026") << "2024/2026" << false;
        QTest::newRow("2024-2025") << "2024-2025" << false;
        QTest::newRow("2024/20250") << "2024/20250" << false;
    }
    void schoolYearsChecked()
    {
        QFETCH(QString, annee);
        QFETCH(bool, ok);
        paramops::TEtablissement e;
        // Every other required field is filled with valid values, so the session message is the
        // only one possible.
        e.localisation = e.telephone = e.adresse = e.ville = QStringLiteral("x");
        e.ageMin = QStringLiteral("8");
        e.ageMax = QStringLiteral("30");
        e.session = annee;
        QCOMPARE(paramops::controlesEtablissement(e).isEmpty(), ok);
        if (!ok)
            QCOMPARE(paramops::controlesEtablissement(e),
                     QStringList{QStringLiteral("Session incorrecte. Entrer une valeure au format YYYY/YYYY.")});
    }

    void schoolMessagesGathered_data()
    {
        QTest::addColumn<QStringList>("empty");
        QTest::addColumn<QString>("ageMax");
        QTest::addColumn<QStringList>("messages");
        // Messages come in a fixed order, with the motto first, and all failures are reported
        // together, not just the first one found.
        QTest::newRow("address first") << QStringList{QStringLiteral("adresse")} << "30"
                                       << QStringList{QStringLiteral("L'adressee de l'établissement est obligatoire.")};
        QTest::newRow("all") << QStringList{QStringLiteral("localisation"), QStringLiteral("telephone"), QStringLiteral("adresse"),
                                            QStringLiteral("ville"), QStringLiteral("deviseEn")}
                             << "8"
                             << QStringList{QStringLiteral("La dévise de l'établissement est obligatoire."),
                                            QStringLiteral("La localisation de l'établissement est obligatoire."),
                                            QStringLiteral("Le numéro de téléphone de l'établissement est obligatoire."),
                                            QStringLiteral("L'adresse de l'établissement est obligatoire."),
                                            QStringLiteral("La Ville est obligatoire."),
                                            QStringLiteral("Age minimal et/ou maximal incorrect. L'âge doit être supérieur à 0 "
                                                           "et l'âge maximal doit être strictement supérieur à l'âge minimal.")};
    }
    void schoolMessagesGathered()
    {
        QFETCH(QStringList, empty);
        QFETCH(QString, ageMax);
        QFETCH(QStringList, messages);
        paramops::TEtablissement e;
        e.localisation = e.telephone = e.adresse = e.ville = QStringLiteral("x");
        e.deviseFr = QStringLiteral("Travail");
        e.deviseEn = QStringLiteral("Work");
        e.ageMin = QStringLiteral("8");
        // In the "all" row, ageMax equal to ageMin is refused: the maximum must be strictly
        // greater.
        e.ageMax = ageMax;
        e.session = QStringLiteral("2024/2025");
        for (const QString &f : empty) {
            if (f == QLatin1String("adresse")) e.adresse.clear();
            if (f == QLatin1String("localisation")) e.localisation.clear();
            if (f == QLatin1String("telephone")) e.telephone.clear();
            if (f == QLatin1String("ville")) e.ville.clear();
            // A motto of blanks counts as missing, so the check trims before testing for empty.
            if (f == QLatin1String("deviseEn")) e.deviseEn = QStringLiteral("  ");
        }
        QCOMPARE(paramops::controlesEtablissement(e), messages);
        // The screen shows them at once and writes nothing.
        QCOMPARE(testsupport::refusal([&] { paramops::enregistrerEtablissement(e); }), messages.join(QStringLiteral("\r\n")));
    }

    void schoolSavedWithQuotesAndNoBlankLogo()
    {
        // The SQL doubles the quote to store an apostrophe; the form must show it as a single
        // apostrophe.
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, telephone, localisation, adresse, ville) "
                                "VALUES ('Lycée d''Ebolowa', '222', 'Centre', 'BP 1', 'Ebolowa')"));
        // The form reads and writes the configuration for the session's year, so the session is
        // pointed at the test database's year code.
        session().Annee = db->yearCode();
        TParametresEtablissementF form;
        QCOMPARE(child<QLineEdit>(&form, QStringLiteral("EditNomFr"))->text(), QStringLiteral("Lycée d'Ebolowa"));
        // The French name is shown but cannot be edited on this form.
        QVERIFY(child<QLineEdit>(&form, QStringLiteral("EditNomFr"))->isReadOnly());
        // No age is set in the inserted row, yet the form shows 8.
        QCOMPARE(child<QLineEdit>(&form, QStringLiteral("EditAgeMin"))->text(), QStringLiteral("8"));
        child<QLineEdit>(&form, QStringLiteral("EditNomEn"))->setText(QStringLiteral("Ebolowa's High School"));
        child<QLineEdit>(&form, QStringLiteral("EditDeviseFr"))->setText(QStringLiteral("L'union fait la force"));
        child<QLineEdit>(&form, QStringLiteral("EditDeviseEn"))->setText(QStringLiteral("Unity's strength"));
        child<QLineEdit>(&form, QStringLiteral("EditArrondissement"))->setText(QStringLiteral("Ebolowa 1er"));
        child<QComboBox>(&form, QStringLiteral("ComboBoxPrefixeQualite"))->setCurrentText(QStringLiteral("L'"));
        // Left for a reviewer to look at.
        form.grab().save(testOutputDir(QStringLiteral("settings")) + QStringLiteral("/school_settings.png"));
        form.BitBtnEnregistrerClick();
        QVERIFY2(services.prompts.shown.isEmpty(), qPrintable(services.prompts.lastText()));
        // Values containing apostrophes come back unchanged, and the read-only French name stays
        // as it was.
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom_en FROM configuration")).toString(), QStringLiteral("Ebolowa's High School"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT devise_fr FROM configuration")).toString(), QStringLiteral("L'union fait la force"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT prefixe_qualite_responsable FROM configuration")).toString(), QStringLiteral("L'"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT arrondissement FROM configuration")).toString(), QStringLiteral("Ebolowa 1er"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom_fr FROM configuration")).toString(), QStringLiteral("Lycée d'Ebolowa"));
        // The blank picture shown for a missing logo is never stored.
        QCOMPARE(db->count(QStringLiteral("configuration"), QStringLiteral("logo IS NULL AND signature_responsable IS NULL")), 1);
        QVERIFY(services.sounds.played.contains(TSound::Succes));
    }

    void schoolLogoLoadedThenDeleted()
    {
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, telephone, localisation, adresse, ville) "
                                "VALUES ('Collège', '222', 'Centre', 'BP 1', 'Ville')"));
        QTemporaryDir dir;
        TParametresEtablissementF form;
        // Each queued path answers the next file prompt, in order.
        services.prompts.answers << bmpOfSize(dir, 2000);
        form.BitBtnChargerLogoClick();
        QCOMPARE(int(form.logo().size()), 2000);
        // A refused file leaves the loaded logo.
        services.prompts.answers << bmpOfSize(dir, 616449, QStringLiteral("gros.bmp"));
        // The oversize logo is refused and the earlier 2000-byte logo stays in the form.
        form.BitBtnChargerLogoClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("La taille de l'image ne doit pas dépasser 512 Ko."));
        QCOMPARE(int(form.logo().size()), 2000);
        services.prompts.answers << bmpOfSize(dir, 100, QStringLiteral("x.jpg"));
        form.BitBtnChargerSignatureClick();
        // A .jpg signature is refused with the format message.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Format de l'image incorrect.\rVeuillez entrer une image ayant l'extension .bmp"));
        child<QLineEdit>(&form, QStringLiteral("EditNomEn"))->setText(QStringLiteral("Hills College"));
        form.BitBtnEnregistrerClick();
        QCOMPARE(db->scalar(QStringLiteral("SELECT LENGTH(logo) FROM configuration")).toInt(), 2000);
        // The next printed document shows them.
        {
            // A report built after the save reads its header from the configuration, so it carries
            // the new English name and the logo picture.
            TReport report(QStringLiteral("essai"));
            addStandardHeader(report.addBand(TBandKind::Title, 40, QStringLiteral("TitleBand")), report.contentWidth());
            initReportHeader(report, db->yearCode());
            const TReportDocument doc = report.build();
            QCOMPARE(doc.texts(header::NomEn).value(0), QStringLiteral("Hills College"));
            QVERIFY(!doc.items(1, header::Logo).value(0).image.isNull());
        }

        // A new form reloads the stored logo; the queued true answers the confirmation asked
        // before deleting.
        TParametresEtablissementF again;
        services.prompts.answers << true;
        again.BitBtnSupprimerLogoClick();
        QVERIFY(again.logo().isEmpty());
        again.BitBtnEnregistrerClick();
        // Saving after deletion stores NULL rather than an empty picture.
        QCOMPARE(db->count(QStringLiteral("configuration"), QStringLiteral("logo IS NULL")), 1);
    }

    void schoolSettingsNeedActiveYearAndRight()
    {
        paramops::TEtablissement e;
        e.localisation = e.telephone = e.adresse = e.ville = QStringLiteral("x");
        e.session = QStringLiteral("2024/2025");
        e.ageMin = QStringLiteral("8");
        e.ageMax = QStringLiteral("30");
        // An inactive year refuses the save with the read-only-year text even though all rights
        // are present.
        session().AnneeActive = false;
        QCOMPARE(testsupport::refusal([&] { paramops::enregistrerEtablissement(e); }), readOnlyYearText());
        session().AnneeActive = true;
        // With the year active again but no rights, the refusal is the missing-right text. Neither
        // attempt creates a configuration row.
        session().Droits.clear();
        QCOMPARE(testsupport::refusal([&] { paramops::enregistrerEtablissement(e); }), missingRightText());
        QCOMPARE(db->count(QStringLiteral("configuration")), 0);
    }

    // ---- report settings ----

    void reportSettings()
    {
        {
            TFormParametreEtat form;
            // A title made only of blanks counts as missing, and nothing is inserted.
            child<QLineEdit>(&form, QStringLiteral("EditTitreRecu"))->setText(QStringLiteral("   "));
            form.BitBtnEnregistrerClick();
            QCOMPARE(services.prompts.lastText(), QStringLiteral("Veuillez saisir le titre des reçus"));
            QCOMPARE(db->count(QStringLiteral("parametre_etat")), 0);
            child<QLineEdit>(&form, QStringLiteral("EditTitreRecu"))->setText(QStringLiteral("Reçu d'écolage"));
            // The first valid save inserts the single row, leaving the bulletin format NULL
            // because it was never chosen.
            form.BitBtnEnregistrerClick();
        }
        QCOMPARE(db->count(QStringLiteral("parametre_etat"), QStringLiteral("format_bulletin IS NULL")), 1);
        {
            TFormParametreEtat form;
            // A new form reloads the saved title. Saving again updates that same row, so there is
            // still one row, now with A4.
            QCOMPARE(child<QLineEdit>(&form, QStringLiteral("EditTitreRecu"))->text(), QStringLiteral("Reçu d'écolage"));
            child<QComboBox>(&form, QStringLiteral("ComboBoxFormatBulletin"))->setCurrentText(QStringLiteral("A4"));
            form.BitBtnEnregistrerClick();
        }
        QCOMPARE(db->count(QStringLiteral("parametre_etat")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT format_bulletin FROM parametre_etat")).toString(), QStringLiteral("A4"));
    }
};

// Generates the test entry point for this test class.
TUITIONIX_TEST_MAIN(TestParametreScreens)
} // namespace tst_parametrescreens

#include "tst_parametrescreens.moc"
