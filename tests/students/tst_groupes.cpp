/*
 * Qt Test cases for student groups, run against a MySQL test database that init rebuilds before
 * every test with four students and two groups. Each test calls the group functions, the group
 * screen, the member picker or the payment group picker. It then checks the database, the journal
 * table and the prompts and sounds that TestServices records. The helpers write fees, instalments,
 * receipts and memberships straight into the tables to set up each case. cleanup clears the static
 * hooks of TFormListGroupeEleve, which would otherwise carry over into the next test. Two tests
 * open a second connection that holds an uncommitted transaction, to check that group writes wait
 * for it.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "fees/Standing.h"
#include "students/GroupeEleve.h"
#include "students/ListInsc.h"
#include "students/StudentsUi.h"
#include "students/UnitGroupeEleve.h"
#include "students/UnitListInsc.h"
#include "ui/ComboLoader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>
#include "TestMain.h"

namespace tst_groupes {

using testsupport::child;
using testsupport::refusal;

namespace {

// Returns the text of column col for every row, top to bottom, so a test can compare a grid's
// content in one QCOMPARE; it reads item(r, col) for each row, so each of those cells must hold an
// item.
QStringList column(const QTableWidget *g, int col)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->item(r, col)->text();
    return out;
}

} // namespace

// Student groups: names, membership and its freezing, deletion, the picker's
// group mode and the group picker for payments.
class TestGroupes : public QObject {
    Q_OBJECT
    TestServices services;
    // Created fresh in init and released in cleanup, so no test sees rows left by another.
    std::unique_ptr<TestDatabase> db;
    int ngo = 0;   // "Famille Ngo": E2 and the suspended S1
    int mbida = 0; // "Famille Mbida": empty

    // Inserts through SQL and returns the highest group id, which is the row just written as long
    // as ids only grow and nothing else inserts in between.
    int addGroup(const QString &nom)
    {
        db->exec(QStringLiteral("INSERT INTO groupeeleve (nom_groupeeleve) VALUES (:n)"), {{QStringLiteral("n"), nom}});
        return db->scalar(QStringLiteral("SELECT MAX(id_groupeeleve) FROM groupeeleve")).toInt();
    }
    // Sets the membership column directly, so none of the group rules run; the names test shows
    // that these setup joins leave the journal empty.
    void join(const QString &mat, int groupe)
    {
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = :g WHERE mat = :m"),
                 {{QStringLiteral("g"), groupe}, {QStringLiteral("m"), mat}});
    }
    // Kept as a QVariant so that "no group" (SQL NULL) can be told apart from a group id through
    // isNull().
    QVariant groupOf(const QString &mat)
    {
        return db->scalar(QStringLiteral("SELECT id_groupeeleve FROM eleve WHERE mat = :m"), {{QStringLiteral("m"), mat}});
    }
    // Joins the newest journal row, by highest numero, as "libelle | domaine | operation" so one
    // string comparison checks all three fields.
    QString lastJournal()
    {
        return db->scalar(QStringLiteral("SELECT CONCAT(libelle, ' | ', domaine, ' | ', operation) FROM journal "
                                         "ORDER BY numero DESC LIMIT 1"))
            .toString();
    }
    // One fee of `montant` (one instalment) given to the student; returns his instalment row.
    int owe(const QString &mat, int frais, double montant)
    {
        // Creates one student row per instalment of the fee, with state 'V'. fee() makes exactly
        // one instalment, so this inserts one row and MAX(id) is that row.
        db->exec(QStringLiteral("INSERT INTO tranche_eleve (id_tranche, mat_eleve, montant, etat) "
                                "SELECT T.id, :m, :montant, 'V' FROM tranche T WHERE T.id_frais = :f"),
                 {{QStringLiteral("m"), mat}, {QStringLiteral("montant"), montant}, {QStringLiteral("f"), frais}});
        return db->scalar(QStringLiteral("SELECT MAX(id) FROM tranche_eleve")).toInt();
    }
    // Writes one receipt with the given state and one payment on that receipt against the
    // instalment. The tests use the default "V" for a valid receipt and "A" for a cancelled one.
    void pay(const QString &numero, const QString &mat, int trancheEleve, double montant,
             const QString &etat = QStringLiteral("V"))
    {
        db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES (:n, :m, :e)"),
                 {{QStringLiteral("n"), numero}, {QStringLiteral("m"), mat}, {QStringLiteral("e"), etat}});
        db->exec(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES (:n, :montant, :t)"),
                 {{QStringLiteral("n"), numero}, {QStringLiteral("montant"), montant}, {QStringLiteral("t"), trancheEleve}});
    }
    // Makes a fee of 50000 with a single instalment (ordre 1) of the same amount and returns the
    // fee id. The amount that a student owes is set separately by owe().
    int fee(const QString &libelle)
    {
        db->exec(QStringLiteral("INSERT INTO frais (libelle, montant) VALUES (:l, 50000)"), {{QStringLiteral("l"), libelle}});
        const int id = db->scalar(QStringLiteral("SELECT MAX(id) FROM frais")).toInt();
        db->exec(QStringLiteral("INSERT INTO tranche (id_frais, ordre, montant) VALUES (:f, 1, 50000)"),
                 {{QStringLiteral("f"), id}});
        return id;
    }

private slots:
    // Fixture: E1 and E3 belong to no group, E2 and the suspended S1 are in Famille Ngo, and
    // Famille Mbida has no members.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        // Wrapped so that a failure to build the school fails this test instead of aborting the
        // run.
        QVERIFY_THROWS_NO_EXCEPTION(createSchool(*db));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("ABENA"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("E2"), QStringLiteral("NGO"), QStringLiteral("Paul"), QStringLiteral("5EA"));
        insertEleve(*db, QStringLiteral("E3"), QStringLiteral("NGO"), QStringLiteral("Rose"), QStringLiteral("6EB"));
        // The extra "2" is what makes S1 the suspended student of the fixture.
        insertEleve(*db, QStringLiteral("S1"), QStringLiteral("NGO"), QStringLiteral("Luc"), QStringLiteral("6EA"),
                    QStringLiteral("2"));
        ngo = addGroup(QStringLiteral("Famille Ngo"));
        mbida = addGroup(QStringLiteral("Famille Mbida"));
        join(QStringLiteral("E2"), ngo);
        join(QStringLiteral("S1"), ngo);
        // The login "caisse" is the one that groupPickerForPayments grants a fee to in auth_frais;
        // the two rights are enough for every group change.
        session().Login = QStringLiteral("caisse");
        session().Droits = QStringList{QStringLiteral("ELEVE_AJOUT"), QStringLiteral("ELEVE_MODIFICATION")};
        // The rule the application installs.
        TFormListGroupeEleve::setGroupesDus(
            [](const QString &login) { return standing::getIrregularStudentGroupIds(login); });
    }
    // The opener and the rule are static, so they are reset here; otherwise a test that replaces
    // them would change the tests that follow.
    void cleanup()
    {
        TFormListGroupeEleve::setOpener({});
        TFormListGroupeEleve::setGroupesDus({});
        db.reset();
    }

    // Name clashes ignore case and all spaces: "famille  ngo" and " FAMILLENGO " both clash with
    // "Famille Ngo". A group may be renamed to its own name in another spelling, but not to
    // another group's name.
    void names_data()
    {
        QTest::addColumn<QString>("cible"); // "new", or the group renamed
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("attendu");
        const QString existe = QStringLiteral("Il existe un groupe portant ce Nom.");
        QTest::newRow("new name") << "new" << "Famille Nga" << "<accepted>";
        QTest::newRow("same name, two spaces and case") << "new" << "famille  ngo" << existe;
        QTest::newRow("same name without spaces") << "new" << " FAMILLENGO " << existe;
        QTest::newRow("blank") << "new" << "   " << "Veuillez saisir le nom du groupe";
        QTest::newRow("renamed to itself, spacing and case") << "ngo" << "famille   NGO" << "<accepted>";
        QTest::newRow("renamed to another group's name") << "mbida" << "Famille ngo" << existe;
        QTest::newRow("renamed to a free name") << "mbida" << "Famille Mbida-Essomba" << "<accepted>";
    }
    // refusal returns "<accepted>" when the call does not throw, otherwise the message it threw;
    // the test compares that against the expected answer.
    void names()
    {
        QFETCH(QString, cible);
        QFETCH(QString, nom);
        QFETCH(QString, attendu);
        const int before = db->count(QStringLiteral("groupeeleve"));
        QString answer;
        if (cible == QLatin1String("new"))
            answer = refusal([&] { groupes::creerGroupe(nom); });
        else
            answer = refusal([&] { groupes::renommerGroupe(cible == QLatin1String("ngo") ? ngo : mbida, nom); });
        QCOMPARE(answer, attendu);
        const bool accepted = attendu == QLatin1String("<accepted>");
        const QString noms = db->scalar(QStringLiteral("SELECT GROUP_CONCAT(nom_groupeeleve ORDER BY id_groupeeleve "
                                                       "SEPARATOR '|') FROM groupeeleve"))
                                 .toString();
        // An accepted name is stored trimmed at both ends. A refusal must leave the list of names
        // exactly as init made it.
        if (accepted)
            QVERIFY2(noms.split(QLatin1Char('|')).contains(nom.trimmed()), qPrintable(noms));
        else
            QCOMPARE(noms, QStringLiteral("Famille Ngo|Famille Mbida"));
        // Only an accepted creation adds a row, since a rename keeps the count. Each accepted
        // change writes exactly one journal row.
        QCOMPARE(db->count(QStringLiteral("groupeeleve")), before + (accepted && cible == QLatin1String("new") ? 1 : 0));
        QCOMPARE(db->count(QStringLiteral("journal")), accepted ? 1 : 0);
    }

    // Checks the exact journal wording, spacing included: the creation logs the trimmed name, and
    // the rename logs the old and the new name.
    void journalOfNames()
    {
        QVERIFY_THROWS_NO_EXCEPTION(groupes::creerGroupe(QStringLiteral(" Famille Nga ")));
        QCOMPARE(lastJournal(), QStringLiteral("Ajout du Groupe d'élève: Famille Nga | Gestion des eleves | Ajout"));
        QVERIFY_THROWS_NO_EXCEPTION(groupes::renommerGroupe(ngo, QStringLiteral("Fratrie Ngo")));
        QCOMPARE(lastJournal(), QStringLiteral("Modification du Groupe d'élève. Ancien Nom : Famille Ngo-- Nouveau "
                                               "nom :Fratrie Ngo | Gestion des eleves | Modification"));
    }

    // A suspended member is not listed but still keeps the group alive.
    void deletionWaitsForTheLastMember()
    {
        QList<QVariantList> membres;
        // groupes::membres leaves out the suspended S1, so E2 is the only member listed.
        QVERIFY_THROWS_NO_EXCEPTION(membres = groupes::membres(ngo));
        QCOMPARE(membres.size(), 1);
        QCOMPARE(membres.first().at(groupes::MembreMat).toString(), QStringLiteral("E2"));
        QVERIFY_THROWS_NO_EXCEPTION(groupes::retirerMembre(ngo, QStringLiteral("E2")));
        // After E2 leaves, S1 still points at the group, so deletion is refused with the "not
        // empty" text and the row stays.
        QCOMPARE(refusal([&] { groupes::supprimerGroupe(ngo); }), groupes::texteGroupeNonVide());
        QCOMPARE(db->count(QStringLiteral("groupeeleve"), QStringLiteral("id_groupeeleve = :g"),
                           {{QStringLiteral("g"), ngo}}),
                 1);
        // Clears S1 through SQL, with no rule and no journal row, so the next delete finds the
        // group empty.
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = NULL WHERE mat = 'S1'"));
        QCOMPARE(refusal([&] { groupes::supprimerGroupe(ngo); }), QStringLiteral("<accepted>"));
        QCOMPARE(lastJournal(), QStringLiteral("Suppression du groupe d'élève : Famille Ngo | Gestion des eleves | Suppression"));
    }

    // The join logs the name as stored ("ABENA Marie") and the removal logs "ABENA MARIE"; the
    // test fixes both spellings.
    void membershipJournal()
    {
        QVERIFY_THROWS_NO_EXCEPTION(groupes::ajouterMembre(mbida, QStringLiteral("E1")));
        QCOMPARE(groupOf(QStringLiteral("E1")).toInt(), mbida);
        QCOMPARE(lastJournal(), QStringLiteral("Ajout de l'élève ##E1 -- ABENA Marie## dans le groupe ##Famille Mbida## "
                                               "| Gestion des eleves | Modification"));
        QVERIFY_THROWS_NO_EXCEPTION(groupes::retirerMembre(mbida, QStringLiteral("E1")));
        QVERIFY(groupOf(QStringLiteral("E1")).isNull());
        QCOMPARE(lastJournal(), QStringLiteral("Retrait de l'élève ##E1 -- ABENA MARIE## du groupe ##Famille Mbida## "
                                               "| Gestion des eleves | Modification"));
    }

    // All cases act on Famille Ngo. ajout chooses between adding and removing, and cas chooses the
    // setup done before the call.
    void membershipRefusals_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<bool>("ajout");
        QTest::addColumn<QString>("mat");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("free student") << "" << true << "E1" << true;
        QTest::newRow("already in a group") << "" << true << "E2" << false;
        // "libre" first takes S1 out of the group, so the refusal comes from the suspension and
        // not from S1 already being a member.
        QTest::newRow("suspended student") << "libre" << true << "S1" << false;
        QTest::newRow("member paid: no one joins") << "paye" << true << "E1" << false;
        QTest::newRow("member paid: no one leaves") << "paye" << false << "E2" << false;
        // A payment made by the suspended S1 freezes the group as well, even though S1 is not
        // listed as a member.
        QTest::newRow("suspended member paid: frozen too") << "suspendu paye" << false << "E2" << false;
        // A cancelled receipt ('A') does not freeze the group, so E2 may still leave.
        QTest::newRow("cancelled receipt only") << "annule" << false << "E2" << true;
        QTest::newRow("not a member") << "" << false << "E1" << false;
        // "droit" keeps only ELEVE_AJOUT; without ELEVE_MODIFICATION the join is refused.
        QTest::newRow("without the right") << "droit" << true << "E1" << false;
    }
    void membershipRefusals()
    {
        QFETCH(QString, cas);
        QFETCH(bool, ajout);
        QFETCH(QString, mat);
        QFETCH(bool, accepted);
        // A fee is created in every row, including the ones that never use it, so a fee that
        // exists but has not been paid does not freeze anything.
        const int f = fee(QStringLiteral("Scolarité"));
        if (cas == QLatin1String("libre"))
            db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = NULL WHERE mat = 'S1'"));
        if (cas == QLatin1String("paye"))
            pay(QStringLiteral("R1"), QStringLiteral("E2"), owe(QStringLiteral("E2"), f, 50000), 1000);
        if (cas == QLatin1String("suspendu paye"))
            pay(QStringLiteral("R1"), QStringLiteral("S1"), owe(QStringLiteral("S1"), f, 50000), 1000);
        if (cas == QLatin1String("annule"))
            pay(QStringLiteral("R1"), QStringLiteral("E2"), owe(QStringLiteral("E2"), f, 50000), 1000, QStringLiteral("A"));
        if (cas == QLatin1String("droit"))
            session().Droits = QStringList{QStringLiteral("ELEVE_AJOUT")};
        const QVariant avant = groupOf(mat);
        const QString answer = refusal([&] {
            ajout ? groupes::ajouterMembre(ngo, mat) : groupes::retirerMembre(ngo, mat);
        });
        QVERIFY2((answer == QLatin1String("<accepted>")) == accepted, qPrintable(answer));
        // A refusal must be a plain message; "<failed>" marks an error, not a rule saying no.
        QVERIFY(!answer.startsWith(QLatin1String("<failed>")));
        // On a refusal, the membership and the journal must be untouched.
        if (!accepted) {
            QCOMPARE(groupOf(mat), avant);
            QCOMPARE(db->count(QStringLiteral("journal")), 0);
        }
        // The group stays modifiable except in the two cases whose name contains "paye"; "annule"
        // does not contain it, so a cancelled receipt keeps the group open.
        QCOMPARE(groupes::adhesionModifiable(ngo), !cas.contains(QLatin1String("paye")));
    }

    // While another desk writes a receipt for a member, the membership waits.
    void membershipWaitsForAReceiptBeingWritten()
    {
        // While the second connection holds an uncommitted receipt for member E2, a join to E2's
        // group must not go ahead.
        const int f = fee(QStringLiteral("Scolarité"));
        const int te = owe(QStringLiteral("E2"), f, 50000);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("second_desk"));
            other.setHostName(TestDatabase::host());
            other.setPort(TestDatabase::port().toInt());
            other.setUserName(TestDatabase::user());
            other.setPassword(TestDatabase::password());
            other.setDatabaseName(db->yearDatabase());
            QVERIFY(other.open());
            // The transaction is left open, so its rows stay locked until the commit below.
            QVERIFY(other.transaction());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES ('R9', 'E2', 'V')")));
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO versement (numero_recu, montant, id_tranche_eleve) "
                                             "VALUES ('R9', 5000, :te)")));
            q.bindValue(QStringLiteral(":te"), te);
            QVERIFY(q.exec());
            // innodb_lock_wait_timeout is in seconds, so the blocked join ends with an error after
            // about one second instead of hanging.
            db->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
            // The join must end in "<failed>" rather than be accepted or refused while the receipt
            // is uncommitted.
            QVERIFY(refusal([&] { groupes::ajouterMembre(ngo, QStringLiteral("E1")); })
                        .startsWith(QStringLiteral("<failed>")));
            QVERIFY(other.commit());
            // Once the receipt is committed, the member has paid and the group is frozen, so the
            // join is still not accepted.
            QVERIFY(refusal([&] { groupes::ajouterMembre(ngo, QStringLiteral("E1")); }) != QLatin1String("<accepted>"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("second_desk"));
        // Neither attempt gave E1 a group.
        QVERIFY(groupOf(QStringLiteral("E1")).isNull());
    }

    // Two desks typing the same name in two spellings: the second waits, then is refused.
    void sameNameFromTwoDesks()
    {
        {
            // Same two-connection setup as above: the second connection inserts "Famille Owona"
            // and does not commit yet.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("second_desk"));
            other.setHostName(TestDatabase::host());
            other.setPort(TestDatabase::port().toInt());
            other.setUserName(TestDatabase::user());
            other.setPassword(TestDatabase::password());
            other.setDatabaseName(db->yearDatabase());
            QVERIFY(other.open());
            QVERIFY(other.transaction());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO groupeeleve (nom_groupeeleve) VALUES ('Famille Owona')")));
            db->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
            // The clash check waits on the uncommitted row and times out, so the first attempt
            // fails instead of creating a duplicate.
            QVERIFY(refusal([] { groupes::creerGroupe(QStringLiteral("famille  OWONA")); })
                        .startsWith(QStringLiteral("<failed>")));
            QVERIFY(other.commit());
            // After the commit the name is visible, and the second spelling is refused as an
            // existing name.
            QCOMPARE(refusal([] { groupes::creerGroupe(QStringLiteral("famille  OWONA")); }),
                     groupes::texteNomExistant());
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("second_desk"));
        // Two groups from init plus the one committed by the second connection: the refused
        // attempts added nothing.
        QCOMPARE(db->count(QStringLiteral("groupeeleve")), 3);
    }

    void findAndLoad()
    {
        // An id of -1 and a blank year are refused with messages that are thrown.
        QCOMPARE(refusal([] { TCGroupeEleve::FindByID(-1, session().Annee); }),
                 QStringLiteral("<failed> Vous devez indiquer l'ID du groupe d'lélève."));
        QCOMPARE(refusal([&] { TCGroupeEleve::FindByID(ngo, QStringLiteral(" ")); }),
                 QStringLiteral("<failed> Vous devez passer l'annéée scolaire."));
        std::unique_ptr<TCGroupeEleve> g;
        QVERIFY_THROWS_NO_EXCEPTION(g = TCGroupeEleve::FindByID(ngo, session().Annee));
        QVERIFY(g);
        QCOMPARE(g->GetNom(), QStringLiteral("Famille Ngo"));
        QCOMPARE(g->GetID(), ngo);
        // An unknown id returns a null pointer and does not throw.
        QVERIFY_THROWS_NO_EXCEPTION(g = TCGroupeEleve::FindByID(9999, session().Annee));
        QVERIFY(!g);
        // A group built from a name alone has id -1, like the "Tous les groupes" entry.
        QCOMPARE(TCGroupeEleve(QStringLiteral("X")).GetID(), -1);

        QComboBox box;
        // With true, an extra "Tous les groupes" entry with id -1 comes first; Famille Ngo at
        // index 2 puts the groups in name order after it.
        QVERIFY_THROWS_NO_EXCEPTION(choosers::LoadComboboxGoupeEleve(&box, session().Annee, true));
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(0), QStringLiteral("Tous les groupes"));
        QCOMPARE(combo::objectAt<TCGroupeEleve>(&box, 0)->GetID(), -1);
        QCOMPARE(combo::objectAt<TCGroupeEleve>(&box, 2)->GetNom(), QStringLiteral("Famille Ngo"));
        // Reloading replaces the items instead of adding to them, and the box owns one object per
        // item; freeAll releases them all.
        QVERIFY_THROWS_NO_EXCEPTION(choosers::LoadComboboxGoupeEleve(&box, session().Annee, false));
        QCOMPARE(box.count(), 2);
        QCOMPARE(combo::ownedCount(&box), 2);
        combo::freeAll(&box);
        QCOMPARE(combo::ownedCount(&box), 0);
        // A null combo box is refused with a thrown message.
        QCOMPARE(refusal([] { choosers::LoadComboboxGoupeEleve(nullptr, session().Annee, false); }),
                 QStringLiteral("<failed> Impossible de charger un composant null."));
    }

    // "Ajouter un elève" opens the picker without students already in a
    // group; a double click adds the student and closes the picker.
    void addingThroughThePicker()
    {
        // ModalCatcher keeps the dialogs that the screen opens, so the test can drive them without
        // blocking.
        testsupport::ModalCatcher catcher;
        TFormGestionGroupeEleve w;
        auto *groupesGrid = child<QTableWidget>(&w, QStringLiteral("DBGridGroupes"));
        // The groups grid is in name order, so row 0 is Famille Mbida; column 1 holds the name.
        QCOMPARE(column(groupesGrid, 1), (QStringList{"Famille Mbida", "Famille Ngo"}));
        groupesGrid->setCurrentCell(0, 1);
        auto *ajouter = child<QPushButton>(&w, QStringLiteral("BitBtnAjouterEleve"));
        QVERIFY(ajouter->isEnabled());
        QTest::mouseClick(ajouter, Qt::LeftButton);
        auto *picker = catcher.last<TListInsc>();
        QVERIFY(picker);
        QCOMPARE(picker->mode(), int(listinsc::ModeGroupe));
        QVERIFY(picker->windowTitle().endsWith(QStringLiteral(" -- Ajouter un élève à ce groupe")));
        auto *eleves = child<QTableView>(picker, QStringLiteral("DBGridEleves"));
        // Group mode offers only students who have no group and are not suspended, so E2 and S1
        // are missing.
        QCOMPARE(testsupport::columnTexts(eleves, listinsc::ColMat), (QStringList{"E1", "E3"}));
        // Row 1 is E3; the double click adds it to the current group (Mbida), plays the success
        // sound and hides the picker.
        testsupport::setCurrentCell(eleves, 1, listinsc::ColMat);
        picker->DBGridDblClick();
        QCOMPARE(groupOf(QStringLiteral("E3")).toInt(), mbida);
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QVERIFY(!picker->isVisible());
        QCOMPARE(column(child<QTableWidget>(&w, QStringLiteral("DBGridMembres")), groupes::MembreMat), QStringList{"E3"});

        // Removing the selected member.
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnRetirerEleve")), Qt::LeftButton);
        QVERIFY(groupOf(QStringLiteral("E3")).isNull());
        QCOMPARE(child<QTableWidget>(&w, QStringLiteral("DBGridMembres"))->rowCount(), 0);
    }

    // Expected state of each button for rights, active or archived year, and paid members.
    void screenButtons_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("nouveau");
        QTest::addColumn<bool>("modifier");
        QTest::addColumn<bool>("membres");
        const QStringList all{"ELEVE_AJOUT", "ELEVE_MODIFICATION"};
        QTest::newRow("rights, active year") << all << true << false << true << true << true;
        QTest::newRow("archived year") << all << false << false << false << false << false;
        // Once a member has paid, only the two membership buttons are disabled.
        QTest::newRow("members paid") << all << true << true << true << true << false;
        // Without ELEVE_MODIFICATION, only "Nouveau" stays enabled.
        QTest::newRow("add right only") << QStringList{"ELEVE_AJOUT"} << true << false << true << false << false;
    }
    void screenButtons()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, active);
        QFETCH(bool, paid);
        QFETCH(bool, nouveau);
        QFETCH(bool, modifier);
        QFETCH(bool, membres);
        session().Droits = droits;
        session().AnneeActive = active;
        if (paid)
            pay(QStringLiteral("R1"), QStringLiteral("E2"), owe(QStringLiteral("E2"), fee(QStringLiteral("F")), 100), 100);
        TFormGestionGroupeEleve w;
        // Row 1 because the grid sorts Famille Mbida first.
        child<QTableWidget>(&w, QStringLiteral("DBGridGroupes"))->setCurrentCell(1, 1); // Famille Ngo
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnNouveau"))->isEnabled(), nouveau);
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnModifier"))->isEnabled(), modifier);
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnAjouterEleve"))->isEnabled(), membres);
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnRetirerEleve"))->isEnabled(), membres);
    }

    // The dialog stays open after a new group, closes after a rename.
    void groupDialog()
    {
        testsupport::ModalCatcher catcher;
        TFormGestionGroupeEleve w;
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnNouveau")), Qt::LeftButton);
        auto *dlg = catcher.last<TFormGroupeEleve>();
        QVERIFY(dlg);
        auto *nom = child<QLineEdit>(dlg, QStringLiteral("EditGroupe"));
        // A clash shows the prompt and keeps the typed text, so the user can correct it.
        nom->setText(QStringLiteral("famille  ngo"));
        QTest::mouseClick(child<QPushButton>(dlg, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Il existe un groupe portant ce Nom."));
        QCOMPARE(nom->text(), QStringLiteral("famille  ngo"));
        nom->setText(QStringLiteral("Famille Atangana"));
        QTest::mouseClick(child<QPushButton>(dlg, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        // A successful creation clears the field and keeps the dialog open for the next name; the
        // grid reloads in name order.
        QVERIFY(nom->text().isEmpty());
        QVERIFY(dlg->isVisible());
        QCOMPARE(column(child<QTableWidget>(&w, QStringLiteral("DBGridGroupes")), 1),
                 (QStringList{"Famille Atangana", "Famille Mbida", "Famille Ngo"}));

        // Row 2 is Famille Ngo, after Atangana and Mbida.
        child<QTableWidget>(&w, QStringLiteral("DBGridGroupes"))->setCurrentCell(2, 1);
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnModifier")), Qt::LeftButton);
        auto *edit = catcher.last<TFormGroupeEleve>();
        // Editing opens a new dialog, filled with the current name.
        QVERIFY(edit && edit != dlg);
        QCOMPARE(child<QLineEdit>(edit, QStringLiteral("EditGroupe"))->text(), QStringLiteral("Famille Ngo"));
        child<QLineEdit>(edit, QStringLiteral("EditGroupe"))->setText(QStringLiteral("FAMILLE NGO"));
        // A rename that only changes case is accepted, the dialog closes, and the name is stored
        // as typed.
        QTest::mouseClick(child<QPushButton>(edit, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QVERIFY(!edit->isVisible());
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom_groupeeleve FROM groupeeleve WHERE id_groupeeleve = :g"),
                            {{QStringLiteral("g"), ngo}})
                     .toString(),
                 QStringLiteral("FAMILLE NGO"));
    }

    void deleteFromTheScreen()
    {
        TFormGestionGroupeEleve w;
        auto *grid = child<QTableWidget>(&w, QStringLiteral("DBGridGroupes"));
        // A group with members gets only the refusal text, without any confirmation question.
        grid->setCurrentCell(1, 1); // Famille Ngo, not empty
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.texts(), QStringList{groupes::texteGroupeNonVide()});
        // Clears the recorded prompts and sounds so the next checks see only the second delete.
        services.reset();
        grid->setCurrentCell(0, 1); // Famille Mbida, empty
        // Queues the answer to the confirmation: false declines, plays the failure sound and
        // deletes nothing.
        services.prompts.answers << false;
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Êtes-vous sûr de vouloir supprimer le groupe d'élève \"Famille Mbida\" ?"));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QCOMPARE(db->count(QStringLiteral("groupeeleve")), 2);
        // A true answer deletes the group and reloads the grid.
        services.prompts.answers << true;
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnSupprimer")), Qt::LeftButton);
        QCOMPARE(db->count(QStringLiteral("groupeeleve")), 1);
        QCOMPARE(column(grid, 1), QStringList{"Famille Ngo"});
    }

    // Only groups whose active members still owe on the user's fees are offered.
    void groupPickerForPayments()
    {
        // Only "Scolarité" is granted to "caisse" in auth_frais; "Cantine" belongs to no one.
        const int autorise = fee(QStringLiteral("Scolarité"));
        const int autre = fee(QStringLiteral("Cantine"));
        db->exec(QStringLiteral("INSERT INTO auth_frais (id_frais, login_utilisateur) VALUES (:f, 'caisse')"),
                 {{QStringLiteral("f"), autorise}});
        const int solde = addGroup(QStringLiteral("Famille Solde"));
        const int horsDroit = addGroup(QStringLiteral("Famille Cantine"));
        const int suspendu = addGroup(QStringLiteral("Famille Suspendue"));
        const int frere = addGroup(QStringLiteral("Famille Frère suspendu"));
        insertEleve(*db, QStringLiteral("P1"), QStringLiteral("PAYE"), QStringLiteral("Tout"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("C1"), QStringLiteral("CANTINE"), QStringLiteral("Seule"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("X1"), QStringLiteral("ABSENT"), QStringLiteral("Luc"), QStringLiteral("6EA"),
                    QStringLiteral("2"));
        join(QStringLiteral("P1"), solde);
        join(QStringLiteral("C1"), horsDroit);
        join(QStringLiteral("X1"), suspendu);
        owe(QStringLiteral("E2"), autorise, 50000);                                        // Ngo owes
        // A shortfall of 0.001 on 50000 still counts as settled.
        pay(QStringLiteral("R1"), QStringLiteral("P1"), owe(QStringLiteral("P1"), autorise, 50000), 49999.999); // settled
        owe(QStringLiteral("C1"), autre, 30000);                                           // not the user's fee
        owe(QStringLiteral("X1"), autorise, 30000);                                        // only a suspended member owes
        // An active member who paid all, beside a suspended brother who owes:
        // a group payment would reach only the one who owes nothing.
        insertEleve(*db, QStringLiteral("F1"), QStringLiteral("FRERE"), QStringLiteral("Actif"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("F2"), QStringLiteral("FRERE"), QStringLiteral("Suspendu"), QStringLiteral("6EA"),
                    QStringLiteral("2"));
        join(QStringLiteral("F1"), frere);
        join(QStringLiteral("F2"), frere);
        pay(QStringLiteral("R2"), QStringLiteral("F1"), owe(QStringLiteral("F1"), autorise, 50000), 50000);
        owe(QStringLiteral("F2"), autorise, 50000);

        QList<int> ids;
        QVERIFY_THROWS_NO_EXCEPTION(ids = standing::getIrregularStudentGroupIds(QStringLiteral("caisse")));
        // Of all the groups set up, only Famille Ngo has an active member who owes on a fee
        // granted to "caisse".
        QCOMPARE(ids, QList<int>{ngo});
        // auth_frais has rows, none for this user: he may collect nothing.
        QCOMPARE(standing::getIrregularStudentGroupIds(QStringLiteral("personne")), QList<int>{});

        QList<int> opened;
        // Replaces the screen that opens a group with a recorder, so the double click can be
        // checked without a window.
        TFormListGroupeEleve::setOpener([&](QWidget *, int id) { opened << id; });
        TFormListGroupeEleve w;
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - Liste de élèves groupes d'élèves")));
        auto *grid = child<QTableWidget>(&w, QStringLiteral("DBGridGroupes"));
        QCOMPARE(column(grid, 1), QStringList{"Famille Ngo"});
        grid->setCurrentCell(0, 1);
        // The double click opens the selected group, through the opener, with its id.
        w.DBGridDblClick();
        QCOMPARE(opened, QList<int>{ngo});
        QList<QVariantList> membres;
        // The payment member list leaves out the suspended S1; column 4 holds "5E" for E2, whose
        // class is "5EA".
        QVERIFY_THROWS_NO_EXCEPTION(membres = groupes::membresPourVersement(ngo));
        QCOMPARE(membres.size(), 1);
        QCOMPARE(membres.first().at(0).toString(), QStringLiteral("E2"));
        QCOMPARE(membres.first().at(4).toString(), QStringLiteral("5E"));

        // A search text that matches nothing: nothing to open.
        child<QLineEdit>(&w, QStringLiteral("EditRecherche"))->setText(QStringLiteral("100%"));
        w.reload();
        QCOMPARE(grid->rowCount(), 0);
        w.DBGridDblClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun élève sélectionné"));
        QCOMPARE(opened.size(), 1);
    }

    // In the picker (group mode, as in every mode), a sort on the given names
    // breaks ties by matricule, not by family name.
    void pickerOrderOnGivenNames()
    {
        // ZOGO Marie shares a given name with ABENA Marie; ordering ties by family name would put
        // E1 first, ordering by matricule puts A0 first.
        insertEleve(*db, QStringLiteral("A0"), QStringLiteral("ZOGO"), QStringLiteral("Marie"), QStringLiteral("6EB"));
        listinsc::TFiltre f;
        f.mode = listinsc::ModeGroupe;
        f.tri = listinsc::Tri::Prenom;
        QList<QVariantList> rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = listinsc::charger(f));
        QStringList mats;
        for (const QVariantList &r : rows)
            mats << r.at(0).toString();
        // E2 (in a group) and the suspended S1 are not offered.
        QCOMPARE(mats, (QStringList{"A0", "E1", "E3"})); // Marie (A0, E1), Rose
        // Descending on the given name puts Rose first, while Marie's tie stays ascending by
        // matricule.
        f.croissant = false;
        QVERIFY_THROWS_NO_EXCEPTION(rows = listinsc::charger(f));
        mats.clear();
        for (const QVariantList &r : rows)
            mats << r.at(0).toString();
        QCOMPARE(mats, (QStringList{"E3", "A0", "E1"}));
        // Checks the ORDER BY clause that the query builds, word for word.
        QVERIFY(listinsc::requete(f).sql.endsWith(QStringLiteral(" ORDER BY P.pnom desc, P.pnom asc, E.mat asc")));
    }

    // A school that has not set up fee authorisations (empty auth_frais: every
    // fee open to every user) still sees the groups that owe, and the picker
    // follows the same rule.
    void groupPickerWithoutAuthorisations()
    {
        // auth_frais stays empty here, so every fee is open to every user.
        const int scolarite = fee(QStringLiteral("Scolarité"));
        const int solde = addGroup(QStringLiteral("Famille Solde"));
        insertEleve(*db, QStringLiteral("P1"), QStringLiteral("PAYE"), QStringLiteral("Tout"), QStringLiteral("6EA"));
        join(QStringLiteral("P1"), solde);
        // E3 joins the group with no instalment, so the group owes nothing: P1 paid in full and E3
        // owes nothing.
        join(QStringLiteral("E3"), solde);
        owe(QStringLiteral("E2"), scolarite, 50000);
        pay(QStringLiteral("R1"), QStringLiteral("P1"), owe(QStringLiteral("P1"), scolarite, 50000), 50000);
        // E3 overpaid nothing and owes nothing: the group is settled.
        QCOMPARE(db->count(QStringLiteral("auth_frais")), 0);
        QList<int> ids;
        QVERIFY_THROWS_NO_EXCEPTION(ids = standing::getIrregularStudentGroupIds(QStringLiteral("caisse")));
        QCOMPARE(ids, QList<int>{ngo});
        // The string form gives the same ids as text, for any login while auth_frais is empty.
        QCOMPARE(standing::getIrregularStudentGroups(QStringLiteral("n'importe qui")), QString::number(ngo));

        // The picker applies the same rule and lists only Famille Ngo.
        TFormListGroupeEleve w;
        auto *grid = child<QTableWidget>(&w, QStringLiteral("DBGridGroupes"));
        QCOMPARE(column(grid, 1), QStringList{"Famille Ngo"});

        // Once Ngo's debt is paid, no group is left.
        pay(QStringLiteral("R2"), QStringLiteral("E2"),
            db->scalar(QStringLiteral("SELECT id FROM tranche_eleve WHERE mat_eleve = 'E2'")).toInt(), 50000);
        w.reload();
        QCOMPARE(grid->rowCount(), 0);
    }

    // Without the fee side's rule installed the picker lists nothing and says so.
    void groupPickerWithoutRule()
    {
        // Removes the rule installed by init; the picker then shows an empty grid and an error
        // prompt instead of an unfiltered list.
        TFormListGroupeEleve::setGroupesDus({});
        TFormListGroupeEleve w;
        QCOMPARE(child<QTableWidget>(&w, QStringLiteral("DBGridGroupes"))->rowCount(), 0);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Une erreur est survenue. Opération annulée.\r\n"
                                                             "La liste des groupes qui doivent encore n'est pas "
                                                             "disponible."));
    }
};

TUITIONIX_TEST_MAIN(TestGroupes)
} // namespace tst_groupes

#include "tst_groupes.moc"
