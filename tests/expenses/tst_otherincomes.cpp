/*
 * Tests the other-income operations against a new TestDatabase built for each test: saving and
 * deleting categories, and adding, re-commenting, deleting, listing and loading incomes. Each test
 * seeds rows with plain SQL through `categorie` and `recette`, then runs an operation inside
 * `refusal`. `refusal` returns "<accepted>" when the operation passes, otherwise the refusal text.
 * The test then checks row counts, stored values and the last journal line read by
 * `xfix::dernierJournal`. The rights test first removes one right from `session().Droits`, then
 * removes every right and turns off archive editing.
 */
#include "ExpenseFixture.h"
#include "TestDatabase.h"
#include "ScreenTest.h"
#include "TestSupport.h"
#include "core/ReferenceRules.h"
#include "expenses/ExpensesUi.h"
#include "expenses/OtherIncomesOps.h"
#include "expenses/UniteCOtherIncomes.h"
#include "ui/ComboLoader.h"

#include <QComboBox>
#include <QtTest>
#include "TestMain.h"

namespace tst_otherincomes {

using namespace recetteops;

// Other incomes and their categories.
using testsupport::refusal;

class TestOtherIncomes : public QObject {
    Q_OBJECT
    TestServices services;
    // Created in init and released in cleanup, so no rows are carried from one test to the next.
    std::unique_ptr<TestDatabase> db;

    // Inserts a category straight into the table instead of going through `EnregistrerCategorie`,
    // and returns the new row id taken from `lastInsertId`.
    int categorie(const QString &label, const QString &description = {})
    {
        return db->exec(QStringLiteral("INSERT INTO other_incomes_category (label, description) VALUES (:l, :d)"),
                        {{QStringLiteral("l"), label}, {QStringLiteral("d"), description}})
            .lastInsertId()
            .toInt();
    }
    // Inserts an income row directly and returns its id; the date is bound as a QDate, so no text
    // formatting happens here.
    int recette(int cat, const QDate &date, double amount, const QString &comment = {})
    {
        return db->exec(QStringLiteral("INSERT INTO other_incomes (category_id, income_date, amount, comment) "
                                       "VALUES (:c, :d, :a, :m)"),
                        {{QStringLiteral("c"), cat}, {QStringLiteral("d"), date}, {QStringLiteral("a"), amount},
                         {QStringLiteral("m"), comment}})
            .lastInsertId()
            .toInt();
    }

private slots:
    // The database is built before the services are reset and before `xfix::econome` runs, so each
    // of them sees the new database.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        xfix::econome();
    }
    void cleanup() { db.reset(); }

    // The existing categories are "Vente de tenues" and "Location". The rows show that duplicate
    // labels are found while ignoring case and all spaces: "ventedetenues" collides with "Vente de
    // tenues".
    void categoryLabels_data()
    {
        QTest::addColumn<bool>("modify"); // rename "Location" instead of creating
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        const QString dup = QStringLiteral("Il existe déjà une catégorie portant ce libellé.");
        QTest::newRow("new") << false << "Dons" << "<accepted>";
        QTest::newRow("spaces only differ") << false << "Vente de  tenues" << dup;
        QTest::newRow("case only differs") << false << "VENTE DE TENUES" << dup;
        // A label made only of spaces counts as empty, so it gets the "enter a label" refusal
        // rather than a duplicate check.
        QTest::newRow("empty") << false << "   " << "Veuillez saisir le libellé de la catégorie";
        // The only label that clashes is Location's own, so renaming it to another case is
        // accepted.
        QTest::newRow("renamed to own label in other case") << true << "LOCATION" << "<accepted>";
        QTest::newRow("renamed onto another") << true << "ventedetenues" << dup;
    }
    void categoryLabels()
    {
        QFETCH(bool, modify);
        QFETCH(QString, label);
        QFETCH(QString, message);
        categorie(QStringLiteral("Vente de tenues"));
        const int location = categorie(QStringLiteral("Location"), QStringLiteral("Salle des fêtes"));
        QCOMPARE(refusal([&] { EnregistrerCategorie(modify ? location : 0, label, QStringLiteral(" note ")); }), message);
        if (message != QLatin1String("<accepted>"))
            return;
        // The journal uses the trimmed label. For example, "Dons" gives "Ajout de la catégorie de
        // recette : Dons | Gestion des versements | Ajout".
        QCOMPARE(xfix::dernierJournal(*db),
                 (modify ? QStringLiteral("Modification de la catégorie de recette : ")
                         : QStringLiteral("Ajout de la catégorie de recette : ")) +
                     label.trimmed() + QStringLiteral(" | Gestion des versements | ") +
                     (modify ? QStringLiteral("Modification") : QStringLiteral("Ajout")));
        // Exactly one row has the trimmed label and the trimmed description, so a rename changes
        // the row in place and adds no second row.
        QVERIFY(db->count(QStringLiteral("other_incomes_category"), QStringLiteral("label = :l AND description = 'note'"),
                          {{QStringLiteral("l"), label.trimmed()}}) == 1);
    }

    // A category with one income cannot go, whatever the income's date.
    void categoryDeletion()
    {
        const int dons = categorie(QStringLiteral("Dons"));
        const int vide = categorie(QStringLiteral("Vide"));
        recette(dons, QDate(2020, 1, 1), 1000);
        // The income is dated 2020, yet it still counts as linked under the session year.
        QVERIFY(TCOtherIncomesCategory::HasLinkedIncomes(dons, session().Annee));
        QVERIFY(!TCOtherIncomesCategory::HasLinkedIncomes(vide, session().Annee));
        QCOMPARE(refusal([&] { SupprimerCategorie(dons); }),
                 QStringLiteral("Impossible de supprimer cette catégorie, elle a déjà des recettes enregistrées."));
        QCOMPARE(refusal([&] { SupprimerCategorie(vide); }), QStringLiteral("<accepted>"));
        QCOMPARE(xfix::dernierJournal(*db),
                 QStringLiteral("Suppression de la catégorie de recette : Vide | Gestion des versements | Suppression"));
        // After the refused deletion and the accepted one, only "Dons" remains.
        QCOMPARE(db->count(QStringLiteral("other_incomes_category")), 1);
    }

    void addIncome_data()
    {
        // Category 99 becomes `dons + 99`, an id with no row, which is refused the same way as
        // having no category.
        QTest::addColumn<int>("category"); // 0 none, 1 Dons, 99 unknown
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << 1 << 150000.0 << "<accepted>";
        // The amount must be strictly positive and whole; 0, -5 and 10.5 all get the same message.
        QTest::newRow("zero") << 1 << 0.0 << "Le montant saisi n'est pas correct.";
        QTest::newRow("negative") << 1 << -5.0 << "Le montant saisi n'est pas correct.";
        QTest::newRow("not whole") << 1 << 10.5 << "Le montant saisi n'est pas correct.";
        QTest::newRow("no category") << 0 << 100.0 << "Veuillez sélectionner une catégorie de recette.";
        QTest::newRow("unknown category") << 99 << 100.0 << "Veuillez sélectionner une catégorie de recette.";
    }
    void addIncome()
    {
        QFETCH(int, category);
        QFETCH(double, amount);
        QFETCH(QString, message);
        const int dons = categorie(QStringLiteral("Dons"));
        const int id = category == 1 ? dons : category == 99 ? dons + 99 : 0;
        QCOMPARE(refusal([&] { AjouterRecette(id, QDate(2024, 5, 2), amount, QStringLiteral("  APE  ")); }), message);
        // A refused add leaves the table empty, and an accepted one writes exactly one row.
        QCOMPARE(db->count(QStringLiteral("other_incomes")), message == QLatin1String("<accepted>") ? 1 : 0);
        if (message == QLatin1String("<accepted>")) {
            // The amount 150000 is printed with space grouping as "150 000 F CFA".
            QCOMPARE(xfix::dernierJournal(*db),
                     QStringLiteral("Ajout d'une autre recette : 150 000 F CFA | Gestion des versements | Ajout"));
            auto r = TCOtherIncomes::FindByID(db->scalar(QStringLiteral("SELECT id FROM other_incomes")).toInt(),
                                              session().Annee);
            QVERIFY(r);
            // The comment "  APE  " is stored trimmed.
            QCOMPARE(r->GetComment(), QStringLiteral("APE"));
            QCOMPARE(r->GetIncomeDate(), QDate(2024, 5, 2));
        }
    }

    // Only the comment changes; amount, date and category stay as recorded.
    void modifyingChangesOnlyTheComment()
    {
        const int dons = categorie(QStringLiteral("Dons"));
        const int id = recette(dons, QDate(2024, 5, 2), 25000, QStringLiteral("avant"));
        QVERIFY_THROWS_NO_EXCEPTION(ModifierCommentaire(id, QStringLiteral(" après ")));
        auto r = TCOtherIncomes::FindByID(id, session().Annee);
        QVERIFY(r);
        QCOMPARE(r->GetComment(), QStringLiteral("après"));
        QCOMPARE(r->GetAmount(), 25000.0);
        QCOMPARE(r->GetIncomeDate(), QDate(2024, 5, 2));
        QCOMPARE(r->GetCategoryId(), dons);
        // The journal names the income only by its id, not by its amount.
        QCOMPARE(xfix::dernierJournal(*db), QStringLiteral("Modification du commentaire d'une autre recette (id %1) | "
                                                           "Gestion des versements | Modification")
                                                .arg(id));
    }

    // The journal tells what was deleted.
    void deletionNamesTheIncome()
    {
        const int dons = categorie(QStringLiteral("Dons"));
        const int id = recette(dons, QDate(2024, 5, 2), 1250000);
        QVERIFY_THROWS_NO_EXCEPTION(SupprimerRecette(id));
        QCOMPARE(db->count(QStringLiteral("other_incomes")), 0);
        // The deletion line is built from the row read before deleting: category label, date as
        // dd/MM/yyyy and the amount 1250000 grouped as "1 250 000".
        QCOMPARE(xfix::dernierJournal(*db),
                 QStringLiteral("Suppression d'une autre recette (id %1) : catégorie Dons, date 02/05/2024, montant "
                                "1 250 000 F CFA | Gestion des versements | Suppression")
                     .arg(id));
        // Deleting the same id a second time is refused with a message rather than passing
        // silently.
        QCOMPARE(refusal([&] { SupprimerRecette(id); }), QStringLiteral("Cette recette n'existe plus."));
    }

    // Each row names one right and the index, in `writes`, of the operation that right guards. No
    // row targets index 1, the category deletion.
    void rightsOfEachWrite_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<int>("write"); // index of the refused write
        QTest::newRow("categories") << droit::OtherIncomesCategory << 0;
        QTest::newRow("adding") << droit::OtherIncomesAjout << 2;
        QTest::newRow("modifying") << droit::OtherIncomesModification << 3;
        QTest::newRow("deleting") << droit::OtherIncomesSuppression << 4;
    }
    void rightsOfEachWrite()
    {
        QFETCH(QString, removed);
        QFETCH(int, write);
        const int dons = categorie(QStringLiteral("Dons"));
        const int vide = categorie(QStringLiteral("Vide"));
        const int id = recette(dons, QDate(2024, 5, 2), 100);
        // Only the chosen write is run while the right is missing, so the other writes in the list
        // do not change the seeded rows before the second phase.
        session().Droits.removeAll(removed);
        const QList<std::function<void()>> writes{
            [&] { EnregistrerCategorie(0, QStringLiteral("Autre"), QString()); },
            [&] { SupprimerCategorie(vide); },
            [&] { AjouterRecette(dons, QDate(2024, 5, 3), 10, QString()); },
            [&] { ModifierCommentaire(id, QStringLiteral("x")); },
            [&] { SupprimerRecette(id); },
        };
        QCOMPARE(refusal(writes.at(write)), QStringLiteral("Vous n'avez pas le droit d'effectuer cette opération."));
        // With no rights at all and archive editing off, every write gets the school-year message.
        // So that check is reported before the rights check.
        session().Droits = QStringList{};
        session().CanEditArchive = false;
        for (const auto &w : writes)
            QCOMPARE(refusal(w), QStringLiteral("Vous ne pouvez pas modifier les données de cette année scolaire."));
    }

    void listsAndLoaders()
    {
        const int dons = categorie(QStringLiteral("Dons"), QStringLiteral("parents 100%"));
        const int loc = categorie(QStringLiteral("Location"), QStringLiteral("salle"));
        recette(dons, QDate(2024, 5, 2), 300, QStringLiteral("APE mai"));
        recette(loc, QDate(2024, 5, 3), 100, QStringLiteral("mariage"));
        recette(dons, QDate(2024, 6, 1), 200, QStringLiteral("APE juin"));
        // Collects the amount column as text, in the order the rows come back, to identify
        // incomes.
        auto ids = [](QSqlQuery q) {
            QStringList out;
            while (q.next())
                out << q.value(QStringLiteral("amount")).toString();
            return out;
        };
        FiltreRecettes f;
        // With the default filter, the rows come back in date order, which here is also the order
        // of insertion.
        QCOMPARE(ids(ListeRecettes(f)), (QStringList{"300", "100", "200"}));
        f.tri = QStringLiteral("amount");
        f.ascendant = false;
        QCOMPARE(ids(ListeRecettes(f)), (QStringList{"300", "200", "100"}));
        f.categoryId = dons;
        f.commentaire = QStringLiteral(" juin ");
        // The category filter and the comment filter combine. The comment " juin " is trimmed and
        // matched as a substring of "APE juin".
        QCOMPARE(ids(ListeRecettes(f)), (QStringList{"200"}));
        f = FiltreRecettes();
        f.periode = true;
        f.debut = QDate(2024, 5, 3);
        f.fin = QDate(2024, 6, 1);
        f.tri = QStringLiteral("category_label");
        // Both ends of the period are inclusive: 3 May and 1 June are kept, 2 May is dropped.
        // Sorting by category label puts Dons (200) before Location (100).
        QCOMPARE(ids(ListeRecettes(f)), (QStringList{"200", "100"}));

        // The search text is matched against the description "parents 100%". Column 1 holds the
        // label.
        QSqlQuery q = ListeCategories(QStringLiteral("100%"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("Dons"));
        QVERIFY(!q.next());

        QComboBox box;
        // Failures that are not refusals come back with a "<failed>" prefix: an empty year here,
        // and a null box on the next call.
        QCOMPARE(refusal([&] { choosers::LoadComboboxOtherIncomesCategory(&box, QString(), true); }),
                 QStringLiteral("<failed> Vous devez passer l'année scolaire."));
        QCOMPARE(refusal([&] { choosers::LoadComboboxOtherIncomesCategory(nullptr, session().Annee, true); }),
                 QStringLiteral("<failed> Impossible de charger un composant null."));
        QVERIFY_THROWS_NO_EXCEPTION(choosers::LoadComboboxOtherIncomesCategory(&box, session().Annee, true));
        // With the third argument true, index 0 holds the "all categories" entry, so the
        // categories start at index 1 and Location is at index 2.
        QCOMPARE(box.itemText(0), QStringLiteral("Toutes les catégories"));
        QCOMPARE(box.itemText(1), QStringLiteral("Dons"));
        QCOMPARE(combo::objectAt<TCOtherIncomesCategory>(&box, 2)->GetDescription(), QStringLiteral("salle"));
        QCOMPARE(TCOtherIncomesCategory::FindAll(session().Annee).size(), 2);
        // An unknown year returns no categories, and an unknown id returns null.
        QCOMPARE(TCOtherIncomesCategory::FindAll(QStringLiteral("bad")).size(), 0);
        QVERIFY(!TCOtherIncomesCategory::FindByID(loc + 50, session().Annee));
        QCOMPARE(TCOtherIncomesCategory::FindByID(loc, session().Annee)->GetLib(), QStringLiteral("Location"));
    }
};

TUITIONIX_TEST_MAIN(TestOtherIncomes)
} // namespace tst_otherincomes

#include "tst_otherincomes.moc"
