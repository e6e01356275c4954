/*
 * Tests the journal of database operations: the filters and sort orders produced by
 * buildJournalQuery, that UpdateJournal writes nothing without a login, and the TJournal window.
 * init writes seven rows through entry, which maps a small label to the numero the database
 * assigns. run executes the built SQL with its binds on the year connection and turns the returned
 * numeros back into labels, so expected lists are written in labels whatever ids the database
 * gives. browser adds two users and two entries dated today, then drives the window's combos,
 * grid, header clicks, search box and time filter.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "journal/JournalFilter.h"
#include "journal/JournalU.h"
#include "core/UnitJournal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest>
#include "TestMain.h"

namespace tst_journal {

using IdList = QList<int>;

class TestJournal : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;
    // Filled by entry and cleared in init, so labels from one test never point to rows of another.
    QMap<int, int> idOf; // row label -> numero

    void entry(int label, const QString &user, const QString &date, const QString &heure, const QString &operation,
               const QString &domaine, const QString &libelle, const QString &poste = QStringLiteral("PC-1"))
    {
        db->exec(QStringLiteral("INSERT INTO journal (utilisateur, libelle, poste, operation, domaine, date, heure) "
                                "VALUES (:u, :l, :p, :o, :d, :dt, :h)"),
                 {{"u", user}, {"l", libelle}, {"p", poste}, {"o", operation}, {"d", domaine}, {"dt", date}, {"h", heure}});
        // LAST_INSERT_ID on the same connection gives the numero of the row just inserted.
        idOf[label] = db->scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }
    IdList run(const TJournalFilter &f)
    {
        const TJournalQuery q = buildJournalQuery(f);
        QSqlQuery rows = dataModule().execYear(q.sql, q.binds);
        IdList out;
        while (rows.next())
            out << idOf.key(rows.value(0).toInt(), -1);
        return out;
    }
    // Covers every init entry except 6, which is dated February.
    static TJournalFilter january()
    {
        TJournalFilter f;
        f.debut = QDate(2031, 1, 1);
        f.fin = QDate(2031, 1, 31);
        return f;
    }

private slots:
    void init()
    {
        services.reset();
        db = std::make_unique<TestDatabase>();
        idOf.clear();
        const QString admin = QStringLiteral("Administration de la Base de donnees");
        const QString eleves = QStringLiteral("Gestion des eleves");
        entry(1, "admin", "2031/01/10", "08:30", "Connexion", admin, "[admin] - Connexion réussie");
        entry(2, "caisse", "2031/01/10", "09:15", "Ajout", "Gestion des versements", "Versement Abc 500", "PC-2");
        entry(3, "caisse", "2031/01/11", "08:05", "Modification", eleves, "Modification de l'élève ABC");
        // Stores digit strings as operation and domain; the domain filter on the administration
        // name still returns only entry 1, not this one.
        entry(4, "admin", "2031/01/11", "10:00", "5", "8", "Tentative, Login ou mot de passe incorrect.");
        // The capital A lets the login rows check case-insensitive matching; the "100%" text
        // serves the literal-percent row.
        entry(5, "Admin", "2031/01/12", "08:59", "Suppression", eleves, "suppression de 100% des frais");
        entry(6, "zed", "2031/02/01", "08:30", "Ajout", eleves, "hors période");
        // Ties with entry 1 on date and time; every order that falls back on date and time puts 1
        // before 7.
        entry(7, "bob", "2031/01/10", "08:30", "Impression", eleves, "Impression liste");
    }
    void cleanup() { db.reset(); }

    void filters_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("domaine");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("heures");
        QTest::addColumn<QDate>("debut");
        QTest::addColumn<QDate>("fin");
        QTest::addColumn<IdList>("expected");
        const QDate d1(2031, 1, 1), d31(2031, 1, 31);
        // Newest first: 5 (01/12), 4 (01/11 10:00), 3 (01/11 08:05), 2 (01/10 09:15), then 1 and 7
        // tied at 01/10 08:30; 6 is out of range.
        QTest::newRow("no filter, newest first") << "" << "" << "" << "" << "" << d1 << d31 << IdList{5, 4, 3, 2, 1, 7};
        QTest::newRow("user in any case") << "admin" << "" << "" << "" << "" << d1 << d31 << IdList{5, 4, 1};
        // Surrounding spaces and capitals still match admin and Admin.
        QTest::newRow("user typed with capitals") << " ADMIN " << "" << "" << "" << "" << d1 << d31 << IdList{5, 4, 1};
        QTest::newRow("operation") << "" << "Ajout" << "" << "" << "" << d1 << d31 << IdList{2};
        QTest::newRow("domain") << "" << "" << "Gestion des eleves" << "" << "" << d1 << d31 << IdList{5, 3, 7};
        QTest::newRow("code domain hidden") << "" << "" << "Administration de la Base de donnees" << "" << "" << d1 << d31 << IdList{1};
        QTest::newRow("operation and domain") << "" << "Impression" << "Gestion des eleves" << "" << "" << d1 << d31 << IdList{7};
        // "ABC" matches "Versement Abc 500" and "élève ABC", listed newest first as 3 then 2.
        QTest::newRow("capitalised text, any case") << "" << "" << "" << "ABC" << "" << d1 << d31 << IdList{3, 2};
        QTest::newRow("accented capitals") << "" << "" << "" << "L'ÉLÈVE" << "" << d1 << d31 << IdList{3};
        QTest::newRow("percent is literal") << "" << "" << "" << "100%" << "" << d1 << d31 << IdList{5};
        // No text contains an underscore, so an empty result shows it is not treated as a
        // one-character wildcard.
        QTest::newRow("underscore is literal") << "" << "" << "" << "_" << "" << d1 << d31 << IdList{};
        QTest::newRow("quote in text") << "" << "" << "" << "L'" << "" << d1 << d31 << IdList{3};
        // Entries 5 (08:59), 3 (08:05), 1 and 7 (08:30) fall between 08:00 and 09:00 on different
        // days; 2 (09:15) and 4 (10:00) do not.
        QTest::newRow("time filter over several days") << "" << "" << "" << "" << "08:00-09:00" << d1 << d31 << IdList{5, 3, 1, 7};
        // 08:30 and 09:15 are kept at both ends, so 1, 7 and 2 come back along with 5 (08:59),
        // while 3 (08:05) is dropped.
        QTest::newRow("time filter bounds included") << "" << "" << "" << "" << "08:30-09:15" << d1 << d31 << IdList{5, 2, 1, 7};
        QTest::newRow("one day") << "" << "" << "" << "" << "" << QDate(2031, 1, 11) << QDate(2031, 1, 11) << IdList{4, 3};
        // The quoted text is taken as a login that matches nobody, so no row comes back.
        QTest::newRow("injection in user") << "admin' OR '1'='1" << "" << "" << "" << "" << d1 << d31 << IdList{};
    }
    void filters()
    {
        QFETCH(QString, login);
        QFETCH(QString, operation);
        QFETCH(QString, domaine);
        QFETCH(QString, texte);
        QFETCH(QString, heures);
        QFETCH(QDate, debut);
        QFETCH(QDate, fin);
        QFETCH(IdList, expected);
        TJournalFilter f;
        f.login = login;
        f.operation = operation;
        f.domaine = domaine;
        f.texte = texte;
        f.debut = debut;
        f.fin = fin;
        if (!heures.isEmpty()) {
            f.filtreHeure = true;
            // The string has the form "hh:mm-hh:mm": the first five characters are the start and
            // everything after the dash is the end.
            f.hdebut = QTime::fromString(heures.left(5), QStringLiteral("hh:mm"));
            f.hfin = QTime::fromString(heures.mid(6), QStringLiteral("hh:mm"));
        }
        QCOMPARE(run(f), expected);
    }

    void sortOrders_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<IdList>("expected");
        // admin and Admin rows 1, 4, 5 come first, then bob's 7, then caisse's 2 and 3, each group
        // by ascending date and time.
        QTest::newRow("user asc, then date and time") << "utilisateur" << "ASC" << IdList{1, 4, 5, 7, 2, 3};
        // The users are reversed (caisse, bob, admin), but within each user the rows stay in
        // ascending date and time.
        QTest::newRow("user desc, ties still ascending") << "utilisateur" << "DESC" << IdList{2, 3, 7, 1, 4, 5};
        QTest::newRow("date asc, then time and user") << "date" << "ASC" << IdList{1, 7, 2, 3, 4, 5};
        QTest::newRow("date desc") << "date" << "DESC" << IdList{5, 3, 4, 1, 7, 2};
        QTest::newRow("time asc, then date and user") << "heure" << "ASC" << IdList{3, 1, 7, 5, 2, 4};
        QTest::newRow("workstation, then date and user") << "poste" << "ASC" << IdList{1, 7, 4, 3, 5, 2};
        QTest::newRow("domain asc") << "domaine" << "ASC" << IdList{4, 1, 7, 3, 5, 2};
        QTest::newRow("operation desc") << "operation" << "DESC" << IdList{5, 3, 7, 1, 2, 4};
        QTest::newRow("initial numero") << "numero" << "DESC" << IdList{5, 4, 3, 2, 1, 7};
        // A column name outside the accepted set gives the same newest-first list as the
        // unfiltered row.
        QTest::newRow("unknown column gives the default") << "libelle; DROP TABLE journal" << "ASC" << IdList{5, 4, 3, 2, 1, 7};
        // An unrecognised direction yields the same list as "date desc".
        QTest::newRow("unknown direction") << "date" << "ASC; DELETE" << IdList{5, 3, 4, 1, 7, 2};
    }
    void sortOrders()
    {
        QFETCH(QString, column);
        QFETCH(QString, direction);
        QFETCH(IdList, expected);
        TJournalFilter f = january();
        f.sortColumn = column;
        f.sortDirection = direction;
        QCOMPARE(run(f), expected);
    }

    void emptyLoginWritesNothing()
    {
        const int before = db->count(QStringLiteral("journal"));
        // An empty login adds no row, while the admin call right after adds exactly one.
        UpdateJournal(QString(), QStringLiteral("rien"), QStringLiteral("d"), QStringLiteral("o"));
        QCOMPARE(db->count(QStringLiteral("journal")), before);
        UpdateJournal(QStringLiteral("admin"), QStringLiteral("quelque chose"), QStringLiteral("d"), QStringLiteral("o"));
        QCOMPARE(db->count(QStringLiteral("journal")), before + 1);
    }

    void browser()
    {
        // Two active users: the user combo then holds "Tout" plus their two names, three items in
        // all.
        db->exec(QStringLiteral("INSERT INTO utilisateur (login, pass, etat, nom) VALUES "
                                "('caisse', sha1('x'), '1', 'Caissier'), ('admin', sha1('x'), '1', 'Administrateur')"));
        // Dated today so they fall in the window's default period; the check below expects only
        // these two rows in the grid.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        entry(10, "caisse", today, "07:00", "Ajout", "Gestion des versements", "Premier versement\nligne deux");
        entry(11, "admin", today, "11:00", "Connexion", "Administration de la Base de donnees", "abc connexion");
        TJournal j;
        // Fills the combos and the grid before the window is shown and inspected.
        j.Initialiser();
        j.show();
        QCOMPARE(j.windowTitle(), QStringLiteral("VELTOR Tuitionix - Journal des opérations sur la base de données."));
        auto *users = j.findChild<QComboBox *>(QStringLiteral("ComboBoxUtilisateur"));
        QCOMPARE(users->currentText(), QStringLiteral("Tout"));
        QCOMPARE(users->count(), 3);
        auto *ops = j.findChild<QComboBox *>(QStringLiteral("ComboBoxOperation"));
        QCOMPARE(ops->count(), 7);
        QCOMPARE(ops->itemText(0), QStringLiteral("(Toutes les opérations)"));
        QCOMPARE(j.findChild<QComboBox *>(QStringLiteral("ComboBoxDomaine"))->count(), 11);
        auto *grid = j.findChild<QTableWidget *>(QStringLiteral("DBGridJournal"));
        auto *memo = j.findChild<QPlainTextEdit *>(QStringLiteral("MemoLibelle"));
        // This year's entries only, newest first; the detail shows the whole text.
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("admin"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("11:00"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("abc connexion"));
        // Selecting the second row replaces the detail with that entry's full text, line break
        // included.
        grid->setCurrentCell(1, 0);
        QCOMPARE(memo->toPlainText(), QStringLiteral("Premier versement\nligne deux"));

        // A column title sorts ascending first, then flips.
        grid->horizontalHeader()->sectionClicked(0);
        // The first click on the user column sets an ascending sort on utilisateur, so admin comes
        // first.
        QCOMPARE(j.currentFilter().sortColumn, QStringLiteral("utilisateur"));
        QCOMPARE(j.currentFilter().sortDirection, QStringLiteral("ASC"));
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("admin"));
        // A second click on the same column flips to descending, putting caisse first.
        grid->horizontalHeader()->sectionClicked(0);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("caisse"));

        auto *search = j.findChild<QLineEdit *>(QStringLiteral("EditRecherche"));
        QTest::keyClicks(search, QStringLiteral("abc"));
        // Typed text is shown in capitals and matches only "abc connexion", not the payment entry.
        QCOMPARE(search->text(), QStringLiteral("ABC"));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("admin"));
        // The search becomes "ABCZZZ", which matches nothing; with no row selected the detail is
        // emptied.
        QTest::keyClicks(search, QStringLiteral("zzz"));
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(memo->toPlainText().isEmpty());
        search->clear();

        // The combo shows the user's name, but the filter carries the login behind it.
        users->setCurrentIndex(users->findText(QStringLiteral("Caissier")));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(j.currentFilter().login, QStringLiteral("caisse"));
        users->setCurrentIndex(0);
        // Changing the start time alone does not filter; once the box is checked, only the 11:00
        // entry remains and the 07:00 one is dropped.
        j.findChild<QTimeEdit *>(QStringLiteral("TimeEditDebut"))->setTime(QTime(10, 0));
        QCOMPARE(grid->rowCount(), 2); // time filter still off
        j.findChild<QCheckBox *>(QStringLiteral("CheckBoxHeure"))->setChecked(true);
        QCOMPARE(grid->rowCount(), 1);
    }
};

TUITIONIX_TEST_MAIN(TestJournal)
} // namespace tst_journal

#include "tst_journal.moc"
