/*
 * Tests who may collect which fee, the screen that edits that rule, and the two-password check,
 * each against a fresh test database. init resets the shared test services, builds a new
 * TestDatabase, logs the session in as an admin with two rights, and seeds two active users and
 * three fees whose ids go into the fee map. cleanup clears the dialog runner and drops the
 * database. Helpers write rows with bound SQL so each test sets its own starting rows. The tests
 * then check TCFrais queries, TFormAuthVersement, checkDoubleAuthentication and
 * TFormDoubleAuthentication through results, played sounds, prompts and journal rows.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "fees/UniteCFrais.h"
#include "security/AuthVersementU.h"
#include "security/DoubleAuthenticationU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include "TestMain.h"

namespace tst_authversement {

class TestAuthVersement : public QObject {
    Q_OBJECT
    TestServices services;
    // Created in init and reset in cleanup, so every test starts from the same seeded tables and
    // no rows carry over.
    std::unique_ptr<TestDatabase> db;
    // Maps a fee label to its frais id; addFee fills it and authorise reads it, and value() gives
    // 0 for a label that was never added.
    QMap<QString, int> fee;

    // The name column repeats the login and the password goes through the SQL sha1 function; etat
    // "1" is the active state, and doubleAuthentication sets '0' to suspend a user.
    void addUser(const QString &login, const QString &password, const QString &etat = QStringLiteral("1"))
    {
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES (:l, sha1(:p), :e, :l)"),
                 {{QStringLiteral("l"), login}, {QStringLiteral("p"), password}, {QStringLiteral("e"), etat}});
    }
    // Reads the new id back by label, so the map is only right while labels are unique among frais
    // rows.
    void addFee(const QString &libelle, double montant, int priorite)
    {
        db->exec(QStringLiteral("INSERT INTO frais (libelle, montant, priorite) VALUES (:l, :m, :p)"),
                 {{QStringLiteral("l"), libelle}, {QStringLiteral("m"), montant}, {QStringLiteral("p"), priorite}});
        fee[libelle] = db->scalar(QStringLiteral("SELECT id FROM frais WHERE libelle = :l"), {{QStringLiteral("l"), libelle}})
                           .toInt();
    }
    // Inserts one auth_frais row; a label missing from the map gives fee id 0.
    void authorise(const QString &login, const QString &libelle)
    {
        db->exec(QStringLiteral("INSERT INTO auth_frais (id_frais, login_utilisateur) VALUES (:f, :l)"),
                 {{QStringLiteral("f"), fee.value(libelle)}, {QStringLiteral("l"), login}});
    }
    // Only UPDATEs, so the parameter row must already exist; if the name is absent nothing changes
    // and no error is raised.
    void setParam(const char *name, const QString &value)
    {
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = :v WHERE nom = :n"),
                 {{QStringLiteral("v"), value}, {QStringLiteral("n"), QString::fromLatin1(name)}});
    }
    // Keeps the order of the list, so comparisons also check the order the queries return (by
    // label: APE, Inscription, Pension).
    static QStringList labels(const QList<TCFrais> &l)
    {
        QStringList out;
        for (const TCFrais &f : l)
            out.append(f.GetLibelle());
        return out;
    }
    // Returns the texts of checked items in list order, so comparisons against alphabetical label
    // lists depend on the list's order.
    QStringList checkedItems(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                out.append(list->item(i)->text());
        return out;
    }

private slots:
    void init()
    {
        services.reset();
        db = std::make_unique<TestDatabase>();
        fee.clear();
        // The second right is the one saving needs; saveNeedsPrivilege drops it to check the
        // refusal.
        session().Login = QStringLiteral("admin");
        session().CanEditArchive = true;
        session().Droits = {QStringLiteral("USR_CREATION"),
                            QStringLiteral("ADMINISTRATION_UTILISATEUR_MODIFICATION_PRIVILLEGES")};
        addUser(QStringLiteral("anne"), QStringLiteral("pw-anne"));
        addUser(QStringLiteral("bruno"), QStringLiteral("pw-bruno"));
        // Ids follow insertion order, but labels sort differently: APE is added last yet comes
        // first in every label-ordered result.
        addFee(QStringLiteral("Inscription"), 10000, 1);
        addFee(QStringLiteral("Pension"), 90000, 2);
        addFee(QStringLiteral("APE"), 5000, 3);
    }
    void cleanup()
    {
        // The runner is static and replaced in blankPasswordIsRefusedAndCloseFails; resetting it
        // here keeps the replacement out of later tests.
        TFormDoubleAuthentication::setRunner({});
        db.reset();
    }

    // --- the collection rule ----------------------------------------------
    void collectionRule_data()
    {
        QTest::addColumn<QStringList>("rows"); // "login:fee"
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"APE", "Inscription", "Pension"};
        // With no auth_frais rows at all, every login may collect every fee, even one with no
        // utilisateur row.
        QTest::newRow("empty table: everyone everything") << QStringList() << "anne" << all;
        QTest::newRow("empty table: unknown login too") << QStringList() << "nobody" << all;
        QTest::newRow("own rows") << QStringList{"anne:Pension", "bruno:APE"} << "anne" << QStringList{"Pension"};
        // Once the table holds any row, a user with no row of their own gets nothing, unlike the
        // empty-table case.
        QTest::newRow("user without rows gets nothing") << QStringList{"bruno:APE"} << "anne" << QStringList();
        // A login with quotes is matched as a plain value, so it finds no row and gets nothing.
        QTest::newRow("injection-looking login") << QStringList{"bruno:APE"} << "x' OR '1'='1" << QStringList();
    }
    void collectionRule()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, login);
        QFETCH(QStringList, expected);
        // section splits at the first colon: "anne:Pension" gives login "anne" and label
        // "Pension".
        for (const QString &r : rows)
            authorise(r.section(QLatin1Char(':'), 0, 0), r.section(QLatin1Char(':'), 1));
        // The rule is checked three ways that must agree: the list of fees, MayCollect for each
        // fee, and the SQL fragment counted inside a query.
        const QList<TCFrais> mine = TCFrais::FindFraisUtilisateur(login, db->yearCode());
        QCOMPARE(labels(mine), expected);
        for (const QString &name : fee.keys())
            QCOMPARE(TCFrais::MayCollect(login, fee.value(name), db->yearCode()), expected.contains(name));
        // The shared condition gives the same answer inside another query.
        const QVariant n = db->scalar(QStringLiteral("SELECT COUNT(*) FROM frais F WHERE ")
                                          + TCFrais::authorisationCondition(QStringLiteral("F.id"), QStringLiteral("u")),
                                      {{QStringLiteral("u"), login}});
        // One row per allowed fee, so the count equals the size of the expected label list.
        QCOMPARE(n.toInt(), expected.size());
    }

    void feeFieldsAndHelpers()
    {
        const QList<TCFrais> all = TCFrais::FindAll(db->yearCode());
        QCOMPARE(labels(all), (QStringList{"APE", "Inscription", "Pension"}));
        // FindAll sorts by label, so index 2 is Pension: amount 90000, priority 2 and category 0.
        QCOMPARE(all.at(2).GetMontant(), 90000.0);
        QCOMPARE(all.at(2).GetPriorite(), 2);
        QCOMPARE(all.at(2).GetCategoryId(), 0);
        // IsInList matches on id alone: a fee with APE's id but another label is still found.
        QVERIFY(TCFrais::IsInList(all, TCFrais(fee.value(QStringLiteral("APE")), 0, 0, QStringLiteral("other label"))));
        QVERIFY(!TCFrais::IsInList(all, TCFrais::Tout()));
        QCOMPARE(TCFrais::ListeFraisToListeStringId({}), QString());
        // Ids are joined with ", " and no trailing separator; an empty list gives an empty string.
        QCOMPARE(TCFrais::ListeFraisToListeStringId({TCFrais(3, 0, 0, {}), TCFrais(7, 0, 0, {}), TCFrais(12, 0, 0, {})}),
                 QStringLiteral("3, 7, 12"));
        // A column expression holding a semicolon is refused with a TAppException rather than
        // pasted into SQL; the same holds for a year code with a backtick.
        QVERIFY_THROWS_EXCEPTION(TAppException, TCFrais::authorisationCondition(QStringLiteral("F.id; DROP"),
                                                                                QStringLiteral("u")));
        QVERIFY_THROWS_EXCEPTION(TAppException, TCFrais::FindAll(QStringLiteral("2023/2024`")));
    }

    // --- the screen -------------------------------------------------------
    void emptyTableThenFirstSave()
    {
        // With the table empty the form opens on the first user, anne, and checks all three fees,
        // matching the empty-table rule.
        TFormAuthVersement form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("VELTOR Tuitionix -- Paramétrer les Frais pour chaque utilisateur"));
        auto *users = form.findChild<QComboBox *>(QStringLiteral("ComboBoxUtilisateur"));
        auto *list = form.findChild<QListWidget *>(QStringLiteral("CheckListBoxFrais"));
        QCOMPARE(users->currentText(), QStringLiteral("anne"));
        QCOMPARE(checkedItems(list), (QStringList{"APE", "Inscription", "Pension"}));
        QCOMPARE(form.ancienneFrais(), QStringLiteral("APE, Inscription, Pension"));

        // Item 0 is APE because the list is sorted by label.
        list->item(0)->setCheckState(Qt::Unchecked); // APE
        form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"))->click();
        // One save plays one success sound, leaves anne two rows, and writes a journal entry with
        // the old and new labels separated by CRLF.
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QCOMPARE(db->count(QStringLiteral("auth_frais"), QStringLiteral("login_utilisateur = 'anne'")), 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM journal")).toString(),
                 QStringLiteral("Modification des frais à encaisser par l'utilisateur :  anne\r\nAnciens Frais : APE, "
                                "Inscription, Pension\r\nNouveaux Frais : Inscription, Pension"));

        // From now on bruno, who has no row, may collect nothing.
        users->setCurrentIndex(1);
        // After that first save the table is no longer empty, so bruno, who has no rows, sees
        // nothing checked.
        QCOMPARE(checkedItems(list), QStringList());
        QCOMPARE(TCFrais::FindFraisUtilisateur(QStringLiteral("bruno"), db->yearCode()).size(), 0);

        // Saving without change writes no entry.
        users->setCurrentIndex(0);
        // Saving anne with unchanged fees leaves the journal at one entry.
        form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"))->click();
        QCOMPARE(db->count(QStringLiteral("journal")), 1);
    }

    void uncheckingAll_data()
    {
        QTest::addColumn<bool>("othersHaveRows");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<int>("rowsLeft");
        // If another user keeps rows, no question is asked and anne's two rows go, leaving bruno's
        // one; if the table would empty, No keeps both of anne's rows and Yes removes them, which
        // by the collection rule lets everyone collect everything.
        QTest::newRow("others keep rows: no question") << true << QVariantList() << 1;
        QTest::newRow("table would empty: No keeps rows") << false << QVariantList{false} << 2;
        QTest::newRow("table would empty: Yes empties it") << false << QVariantList{true} << 0;
    }
    void uncheckingAll()
    {
        QFETCH(bool, othersHaveRows);
        QFETCH(QVariantList, answers);
        QFETCH(int, rowsLeft);
        authorise(QStringLiteral("anne"), QStringLiteral("APE"));
        authorise(QStringLiteral("anne"), QStringLiteral("Pension"));
        if (othersHaveRows)
            authorise(QStringLiteral("bruno"), QStringLiteral("APE"));
        TFormAuthVersement form;
        form.show();
        auto *all = form.findChild<QCheckBox *>(QStringLiteral("CheckBoxToutSelectionner"));
        auto *list = form.findChild<QListWidget *>(QStringLiteral("CheckListBoxFrais"));
        // anne starts with APE and Pension checked; the first click checks all three and the
        // second clears them all.
        all->click(); // checks every fee
        QCOMPARE(checkedItems(list).size(), 3);
        all->click(); // unchecks every fee
        QCOMPARE(checkedItems(list), QStringList());
        // Answers are queued before the save so any question gets them in order.
        services.prompts.answers = answers;
        form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"))->click();
        // The number of questions asked must equal the answers queued: none when others keep rows,
        // one when the table would empty.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question).size(), answers.size());
        QCOMPARE(services.prompts.unplanned, 0);
        QCOMPARE(db->count(QStringLiteral("auth_frais")), rowsLeft);
        // A journal entry is written only when the rows were actually removed, and its new-fees
        // part is then empty.
        const bool saved = othersHaveRows || answers.value(0).toBool();
        QCOMPARE(db->count(QStringLiteral("journal")), saved ? 1 : 0);
        if (saved)
            QVERIFY(db->scalar(QStringLiteral("SELECT libelle FROM journal")).toString().endsWith(
                QStringLiteral("Nouveaux Frais : ")));
    }

    // Without the privilege the save button is disabled, and calling saveAuthFrais directly still
    // throws and writes no journal entry.
    void saveNeedsPrivilege()
    {
        session().Droits = {QStringLiteral("USR_CREATION")};
        TFormAuthVersement form;
        form.show();
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("BitBtnEnregistrer"))->isEnabled());
        QVERIFY_THROWS_EXCEPTION(TAppException, saveAuthFrais(QStringLiteral("anne"), {}, QString()));
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    // --- double authentication ---------------------------------------------
    void doubleAuthentication_data()
    {
        QTest::addColumn<QString>("user1");
        QTest::addColumn<QString>("user2");
        QTest::addColumn<QString>("pass1");
        QTest::addColumn<QString>("pass2");
        QTest::addColumn<bool>("suspendBruno");
        QTest::addColumn<bool>("expected");
        // The first password must belong to the first designated login and the second to the
        // second; swapping them or giving one user's password twice fails.
        QTest::newRow("right pair") << "anne" << "bruno" << "pw-anne" << "pw-bruno" << false << true;
        QTest::newRow("swapped pair") << "anne" << "bruno" << "pw-bruno" << "pw-anne" << false << false;
        QTest::newRow("user 1 twice") << "anne" << "bruno" << "pw-anne" << "pw-anne" << false << false;
        QTest::newRow("user 2 twice") << "anne" << "bruno" << "pw-bruno" << "pw-bruno" << false << false;
        QTest::newRow("wrong password") << "anne" << "bruno" << "pw-anne" << "nope" << false << false;
        QTest::newRow("suspended user") << "anne" << "bruno" << "pw-anne" << "pw-bruno" << true << false;
        QTest::newRow("empty designation") << "anne" << "" << "pw-anne" << "pw-bruno" << false << false;
        QTest::newRow("both empty") << "" << "" << "" << "" << false << false;
        QTest::newRow("shared designation") << "anne" << "anne" << "pw-anne" << "pw-anne" << false << false;
        // Designating the same account twice fails even when the two logins differ only by case,
        // as the rows below do by accent or a trailing blank.
        QTest::newRow("shared designation, other case") << "anne" << "ANNE" << "pw-anne" << "pw-anne" << false << false;
        QTest::newRow("unknown designated login") << "anne" << "ghost" << "pw-anne" << "pw-bruno" << false << false;
        // The server takes these designations for the same account.
        QTest::newRow("shared designation, accent") << "Änne" << "anne" << "pw-anne" << "pw-anne" << false << false;
        QTest::newRow("shared designation, accent and blank") << "bruno" << "Brunó " << "pw-bruno" << "pw-bruno" << false
                                                              << false;
        // An accented designation still pairs with anne's account, so with bruno it passes.
        QTest::newRow("accented designation of a real pair") << "Ànne" << "bruno" << "pw-anne" << "pw-bruno" << false
                                                             << true;
    }
    void doubleAuthentication()
    {
        QFETCH(QString, user1);
        QFETCH(QString, user2);
        QFETCH(QString, pass1);
        QFETCH(QString, pass2);
        QFETCH(bool, suspendBruno);
        QFETCH(bool, expected);
        setParam(ParamCancelUser1, user1);
        setParam(ParamCancelUser2, user2);
        // etat '0' suspends bruno, so even the right pair fails.
        if (suspendBruno)
            db->exec(QStringLiteral("UPDATE utilisateur SET etat = '0' WHERE login = 'bruno'"));
        // The plain function is checked first, then the dialog driven by typed keys must give the
        // same answer.
        QCOMPARE(checkDoubleAuthentication(pass1, pass2), expected);

        // The same through the dialog, typed as a user would.
        TFormDoubleAuthentication dlg;
        dlg.clearPasswords();
        dlg.show();
        QTest::keyClicks(dlg.findChild<QLineEdit *>(QStringLiteral("EditMotDePasse1")), pass1);
        QTest::keyClicks(dlg.findChild<QLineEdit *>(QStringLiteral("EditMotDePasse2")), pass2);
        dlg.findChild<QPushButton *>(QStringLiteral("BitBtnValider"))->click();
        // Only the "both empty" row has a blank first password: the dialog shows the error and
        // stays open instead of closing.
        if (pass1.trimmed().isEmpty()) {
            QCOMPARE(services.prompts.lastText(), QStringLiteral("Les deux mots de passe sont obligatoire"));
            QVERIFY(dlg.isVisible());
        } else {
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.authenticated(), expected);
            // Once closed, the dialog result is Accepted exactly when the check succeeded,
            // Rejected otherwise.
            QCOMPARE(dlg.result(), expected ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
        // Neither the check nor the dialog writes to the journal, whatever the outcome.
        QCOMPARE(db->count(QStringLiteral("journal")), 0); // the dialog never writes
    }

    void blankPasswordIsRefusedAndCloseFails()
    {
        setParam(ParamCancelUser1, QStringLiteral("anne"));
        setParam(ParamCancelUser2, QStringLiteral("bruno"));
        TFormDoubleAuthentication dlg;
        dlg.show();
        QTest::keyClicks(dlg.findChild<QLineEdit *>(QStringLiteral("EditMotDePasse1")), QStringLiteral("pw-anne"));
        // A second password of blanks counts as empty, so the dialog refuses it with one error
        // prompt and stays open.
        QTest::keyClicks(dlg.findChild<QLineEdit *>(QStringLiteral("EditMotDePasse2")), QStringLiteral("   "));
        dlg.findChild<QPushButton *>(QStringLiteral("BitBtnValider"))->click();
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Error),
                 QStringList{QStringLiteral("Les deux mots de passe sont obligatoire")});
        QVERIFY(dlg.isVisible());
        // Closing with the close button leaves the dialog unauthenticated.
        dlg.findChild<QPushButton *>(QStringLiteral("BitBtnFermer"))->click();
        QVERIFY(!dlg.authenticated());
        QVERIFY(!dlg.isVisible());

        // Callers can replace the modal run.
        TFormDoubleAuthentication::setRunner([](QWidget *) { return true; });
        QVERIFY(TFormDoubleAuthentication::run(nullptr));
    }
};

TUITIONIX_TEST_MAIN(TestAuthVersement)
} // namespace tst_authversement

#include "tst_authversement.moc"
