/*
 * Tests the grouped deletion of students. elevesDeClasse lists a class with filters,
 * matriculesDesLignes turns grid row numbers into matricules, and TFormSupprimerListeEleves
 * combines them with a confirmation and one transaction. init puts five students in 6EA with
 * different receipts and one in 6EB, then recounts the stored head counts that the deletion cases
 * check. The list cases call the functions directly, while the screen cases drive the combos, grid
 * selection and delete button.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "students/Doublons.h"
#include "students/Effectif.h"
#include "students/UnitSupprimerListeEleves.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include "TestMain.h"

namespace tst_suppressionliste {

using testsupport::child;
using namespace doublons;

// Reduces grid rows to their matricule column, in grid order.
QStringList mats(const screenui::TGridRows &rows) { return testsupport::columnTexts(rows, ColMat); }

// The grouped deletion: the list of a class, "no payment", and the deletion
// of exactly the selected students in one transaction.
class TestSuppressionListe : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;

    // Inserts one receipt with bound parameters; in init, state "V" is A's paid receipt and state
    // "A" marks B's cancelled ones.
    void receipt(const QString &numero, const QString &mat, const QString &etat, double montant)
    {
        db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat, montant_du_versement) VALUES (:n, :m, :e, :v)"),
                 {{QStringLiteral("n"), numero}, {QStringLiteral("m"), mat}, {QStringLiteral("e"), etat},
                  {QStringLiteral("v"), montant}});
    }

    // Picks the 6ème A class by setting section, level and class in that order, each matched by a
    // part of its visible text.
    static void choisirClasse(TFormSupprimerListeEleves &form)
    {
        for (const auto &[name, text] : {std::pair{"ComboBoxSection", "Enseignement général"}, std::pair{"ComboBoxNiveau", "Sixième"},
                                         std::pair{"ComboBoxClasse", "6ème A"}}) {
            auto *box = child<QComboBox>(&form, QString::fromLatin1(name));
            const int i = box->findText(QString::fromUtf8(text), Qt::MatchContains);
            QVERIFY2(i >= 0, name);
            box->setCurrentIndex(i);
        }
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("ELEVE_SUPPRESSION")};
        createSchool(*db);
        // In 6EA: A paid, B only cancelled receipts, C, D ("100%") and E nothing.
        insertEleve(*db, QStringLiteral("A"), QStringLiteral("ABENA"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("B"), QStringLiteral("BELLO"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("C"), QStringLiteral("CHEDJOU"), QStringLiteral("Luc"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("D"), QStringLiteral("DONGMO"), QStringLiteral("Rose 100%"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("E"), QStringLiteral("EBOGO"), QStringLiteral("Jean"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("X"), QStringLiteral("AUTRE"), QStringLiteral("Classe"), QStringLiteral("6EB"));
        receipt(QStringLiteral("R1"), QStringLiteral("A"), QStringLiteral("V"), 10000);
        receipt(QStringLiteral("R2"), QStringLiteral("B"), QStringLiteral("A"), 10000);
        receipt(QStringLiteral("R3"), QStringLiteral("B"), QStringLiteral("A"), 5000);
        // Stores head counts of 5 for 6EA and 1 for 6EB, the starting point for the deletion
        // checks.
        effectif::recount({QStringLiteral("6EA"), QStringLiteral("6EB")});
    }
    void cleanup() { db.reset(); }

    // Rows give the class, whether to search by matricule or by name, the search text, the
    // no-payment filter, and the expected matricules in order.
    void list_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<bool>("parMatricule");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("sansVersement");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("whole class") << "6EA" << false << "" << false << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("no payment: cancelled receipts only count as none")
            << "6EA" << false << "" << true << QStringList{"B", "C", "D", "E"};
        // "ong" matches only DONGMO.
        QTest::newRow("part of the name") << "6EA" << false << "ong" << false << QStringList{"D"};
        // "%" is matched as a literal character, so it finds only D, whose first name contains
        // "100%", instead of matching everyone.
        QTest::newRow("percent matches itself") << "6EA" << false << "%" << false << QStringList{"D"};
        // Lower-case "b" finds matricule B, and X is left out as it is in 6EB.
        QTest::newRow("matricule") << "6EA" << true << "b" << false << QStringList{"B"};
        // An empty class lists nothing rather than every student.
        QTest::newRow("no class") << "" << false << "" << false << QStringList{};
    }
    void list()
    {
        QFETCH(QString, classe);
        QFETCH(bool, parMatricule);
        QFETCH(QString, texte);
        QFETCH(bool, sansVersement);
        QFETCH(QStringList, listed);
        screenui::TGridRows rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = elevesDeClasse(classe, {parMatricule, texte}, sansVersement));
        QCOMPARE(mats(rows), listed);
    }

    void selectedLines_data()
    {
        QTest::addColumn<QList<int>>("lignes");
        QTest::addColumn<QStringList>("attendu");
        // Indices refer to the full 6EA list A–E. For {3, 1, 3, 9, -1}, 9 and -1 are dropped and
        // the repeated 3 counts once, giving B then D in list order.
        QTest::newRow("gap kept out") << QList<int>{0, 2, 4} << QStringList{"A", "C", "E"};
        QTest::newRow("unordered, repeated, out of range") << QList<int>{3, 1, 3, 9, -1} << QStringList{"B", "D"};
        QTest::newRow("none") << QList<int>{} << QStringList{};
    }
    void selectedLines()
    {
        QFETCH(QList<int>, lignes);
        QFETCH(QStringList, attendu);
        QCOMPARE(matriculesDesLignes(elevesDeClasse(QStringLiteral("6EA"), {}, false), lignes), attendu);
    }

    // Three students chosen with gaps: one transaction, one journal entry,
    // the head count recounted; the skipped rows stay.
    void screenDeletesThree()
    {
        TFormSupprimerListeEleves form;
        choisirClasse(form);
        auto *classe = child<QComboBox>(&form, QStringLiteral("ComboBoxClasse"));
        QVERIFY(classe);
        classe->setCurrentIndex(classe->findText(QStringLiteral("6ème A"), Qt::MatchContains));
        QCOMPARE(mats(form.rows()), (QStringList{"A", "B", "C", "D", "E"}));
        // Ticking no payment reloads the grid without A, so selected rows 0, 1 and 3 are B, C and
        // E.
        child<QCheckBox>(&form, QStringLiteral("CheckBoxSansVersement"))->setChecked(true);
        QCOMPARE(mats(form.rows()), (QStringList{"B", "C", "D", "E"}));
        auto *grid = child<QTableView>(&form, QStringLiteral("StringGridEleves"));
        auto *sel = grid->selectionModel();
        sel->clearSelection();
        for (int r : {0, 1, 3})
            sel->select(grid->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The deletion must add exactly one commit, showing all three students go in one
        // transaction.
        const quint64 commits = dataModule().commitCount();
        // true answers the confirmation prompt.
        services.prompts.answers << true;
        child<QPushButton>(&form, QStringLiteral("BitBtnSupprimer"))->click();
        QCOMPARE(services.prompts.texts(), QStringList{confirmationText()});
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        QCOMPARE(dataModule().commitCount(), commits + 1);
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat IN ('B', 'C', 'E')")), 0);
        QCOMPARE(db->count(QStringLiteral("personne"), QStringLiteral("mat IN ('B', 'C', 'E')")), 0);
        // B's cancelled receipts are deleted together with him.
        QCOMPARE(db->count(QStringLiteral("recu"), QStringLiteral("mat_eleve = 'B'")), 0);
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat IN ('A', 'D')")), 2);
        // 6EA is recounted from 5 to 2, and 6EB stays at 1.
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 2);
        QCOMPARE(effectif::stored(QStringLiteral("6EB")), 1);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = 'Suppression des élèves : [B, C, E]'")), 1);
        // The grid is reloaded: with the filter still on, A is hidden and only D is left.
        QCOMPARE(mats(form.rows()), QStringList{"D"});
    }

    // A statement failing on the third student leaves all three in place and
    // shows the error's own text once.
    void failureLeavesEveryone()
    {
        // The trigger makes deleting E fail. Without the filter, rows 1, 2 and 4 are B, C and E,
        // so the failure hits the third student.
        db->exec(QStringLiteral("CREATE TRIGGER panne_eleve BEFORE DELETE ON eleve FOR EACH ROW "
                                "BEGIN IF OLD.mat = 'E' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disque plein'; "
                                "END IF; END"));
        TFormSupprimerListeEleves form;
        choisirClasse(form);
        auto *grid = child<QTableView>(&form, QStringLiteral("StringGridEleves"));
        for (int r : {1, 2, 4})
            grid->selectionModel()->select(grid->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        services.prompts.answers << true;
        child<QPushButton>(&form, QStringLiteral("BitBtnSupprimer"))->click();
        const QString text = services.prompts.lastText();
        QVERIFY2(text.startsWith(QStringLiteral("Une erreur est survenue. Opération annulée.")) && text.contains(QStringLiteral("disque plein")),
                 qPrintable(text));
        // The error heading appears once, not repeated per student.
        QCOMPARE(text.count(QStringLiteral("Une erreur est survenue")), 1);
        QCOMPARE(services.sounds.played.last(), TSound::Echec);
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat IN ('B', 'C', 'E')")), 3);
        // The rollback leaves the stored head count at 5 and the grid still lists all five.
        QCOMPARE(effectif::stored(QStringLiteral("6EA")), 5);
        QCOMPARE(mats(form.rows()).size(), 5);
    }

    void needsTheRight()
    {
        // With no rights at all, the delete button is disabled.
        session().Droits.clear();
        TFormSupprimerListeEleves form;
        QVERIFY(!child<QPushButton>(&form, QStringLiteral("BitBtnSupprimer"))->isEnabled());
    }
};

TUITIONIX_TEST_MAIN(TestSuppressionListe)
} // namespace tst_suppressionliste

#include "tst_suppressionliste.moc"
