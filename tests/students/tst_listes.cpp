/*
 * Tests the printed student lists: titre builds a title from a TCritere, lire selects and orders
 * the students, construire lays out the document, and the TFormCriteImpressionListeDesELeves
 * screen drives the same path when its print button is clicked. Each test starts from a fresh
 * TestDatabase for the year Annee, filled by ecole(). A report-output hook records every document
 * sent to print together with its preview flag, so tests inspect what would have been printed
 * without printing it. cleanup removes the hook and drops the database, so no test sees another's
 * data.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "reports/ReportOutput.h"
#include "students/ListeEleves.h"
#include "students/UnitListeEleves.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_listes {

using testsupport::child;
using namespace listeseleves;

// The printed lists of students: titles, who is listed for each document and
// scope, both layouts, the workbook, and the selection screen.
class TestListes : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init, so every test starts from the same six students and configuration row.
    std::unique_ptr<TestDatabase> db;
    // Documents captured by the output hook, each with its preview flag; cleared in init, and
    // screen tests count its entries to tell whether a click printed anything.
    QList<std::pair<TReportDocument, bool>> printed;

    // The year code the database is opened with; AnneePrecedente is the code anneePrecedente
    // derives from it, and the tests expect that year's database to be named bd_7290_7291.
    static constexpr const char *Annee = "7291/7292";
    static constexpr const char *AnneePrecedente = "7290/7291";

    // Only the matricule is bound; the SET clause is spliced into the SQL text as written, so
    // callers pass literal clauses.
    void update(const QString &mat, const QString &set)
    {
        db->exec(QStringLiteral("UPDATE eleve SET ") + set + QStringLiteral(" WHERE mat = :m"), {{QStringLiteral("m"), mat}});
    }

    // 6EA: Abena (F, in good standing, repeating, photo), Bella (M, no birth
    // date, no father), Chedjou (excluded); 6EB: Dongmo (M, national
    // matricule, in good standing); 5EA: Ebogo; 1TA: Fouda (in good standing).
    void ecole()
    {
        createSchool(*db);
        // The trailing arguments, as the fixture comment and the whoIsListed results bear out, are
        // the status ("0" active, "1" excluded), the national matricule and "1" for a student in
        // good standing.
        insertEleve(*db, QStringLiteral("A1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("B1"), QStringLiteral("Bella"), QStringLiteral("Paul"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("C1"), QStringLiteral("Chedjou"), QStringLiteral("Luc"), QStringLiteral("6EA"),
                    QStringLiteral("1"), {}, QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("D1"), QStringLiteral("Dongmo"), QStringLiteral("Eric"), QStringLiteral("6EB"),
                    QStringLiteral("0"), QStringLiteral("NAT-D1"), QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Ebogo"), QStringLiteral("Jean"), QStringLiteral("5EA"));
        insertEleve(*db, QStringLiteral("F1"), QStringLiteral("Fouda"), QStringLiteral("Anne"), QStringLiteral("1TA"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        update(QStringLiteral("A1"), QStringLiteral("redoublant = '1'"));
        // An empty father and a NULL one are both treated as absent: Bella falls through to her
        // mother, and Dongmo, with both parents NULL, to the guardian.
        update(QStringLiteral("B1"), QStringLiteral("sexe = 'M', dnais = NULL, pere = ''"));
        update(QStringLiteral("D1"), QStringLiteral("sexe = 'M', pere = NULL, mere = NULL"));
        // A1 has a photo, B1 has a row with a NULL photo and D1 has no row at all; the "without
        // photo" case lists both B1 and D1.
        db->exec(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES ('A1', 'BM...'), ('B1', NULL)"));
        // The signature lines come from this single row: "Yaoundé le …" and "Le Proviseur".
        db->exec(QStringLiteral("DELETE FROM configuration"));
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, localisation, prefixe_qualite_responsable, "
                                "qualite_responsable) VALUES ('Lycée de Test', 'Yaoundé', 'Le', 'Proviseur')"));
    }

    // Keeps the rows' order, so comparing against a list also checks how lire sorts.
    static QStringList mats(const TReportData &d)
    {
        QStringList out;
        for (const QVariantMap &r : d.rows())
            out << r.value(QStringLiteral("mat")).toString();
        return out;
    }

    // Every other field keeps its default; idSection 0 with no level or class gives the
    // whole-school scope used in whoIsListed.
    static TCritere critere(int document)
    {
        TCritere c;
        c.document = document;
        return c;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>(QString::fromLatin1(Annee));
        services.reset();
        ecole();
        printed.clear();
        // The lambda captures this, which is why cleanup removes the hook before the fixture
        // object can go away.
        setReportOutputHook([this](const TReportDocument &d, bool preview, const QString &) { printed.append({d, preview}); });
    }
    void cleanup()
    {
        // Cleared before the database is dropped, so no later output reaches a finished test.
        setReportOutputHook(nullptr);
        db.reset();
    }

    // Documents 0 to 3 give provisional, registered, insolvent and new-student titles. The
    // expected strings pin the exact spacing: " : " for document 0 and ":" after other documents
    // in class and level scope, and two spaces before "dans" for new students. A typed title
    // replaces only the default stem, and a whitespace-only one counts as none.
    void titles_data()
    {
        QTest::addColumn<int>("document");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::newRow("0 class") << 0 << "classe" << "" << "Liste provisoire des élèves en classe de : 6EA - 6ème A";
        QTest::newRow("1 class") << 1 << "classe" << "" << "Liste des élèves inscrits en classe de :6EA - 6ème A";
        QTest::newRow("2 level") << 2 << "niveau" << "" << "Liste des insolvables dans le niveau :6E - Sixième";
        QTest::newRow("3 level") << 3 << "niveau" << "" << "Liste des nouveaux élèves  dans le niveau :6E - Sixième";
        QTest::newRow("0 section") << 0 << "section" << "" << "Liste provisoire des élèves de la section : Enseignement général";
        QTest::newRow("1 section") << 1 << "section" << "" << "Liste des élèves inscrits dans la section : Enseignement général";
        QTest::newRow("2 school") << 2 << "ecole" << "" << "Liste des insolvables";
        QTest::newRow("3 school") << 3 << "ecole" << "" << "Liste des nouveaux élèves";
        QTest::newRow("typed 0 class") << 0 << "classe" << "Liste des élèves" << "Liste des élèves en classe de : 6EA - 6ème A";
        QTest::newRow("typed 1 class") << 1 << "classe" << "Liste des élèves" << "Liste des élèves en classe de :6EA - 6ème A";
        QTest::newRow("typed 0 level") << 0 << "niveau" << "Effectifs" << "Effectifs dans le niveau : 6E - Sixième";
        QTest::newRow("typed 2 level") << 2 << "niveau" << "Effectifs" << "Effectifs dans le niveau :6E - Sixième";
        QTest::newRow("typed 0 section") << 0 << "section" << "Effectifs" << "Effectifs de la section : Enseignement général";
        QTest::newRow("typed 3 section") << 3 << "section" << "Effectifs" << "Effectifs dans la section : Enseignement général";
        QTest::newRow("typed school") << 1 << "ecole" << "Effectifs" << "Effectifs";
        QTest::newRow("blank typed title") << 2 << "ecole" << "   " << "Liste des insolvables";
    }
    void titles()
    {
        QFETCH(int, document);
        QFETCH(QString, scope);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        TCritere c = critere(document);
        c.titre = typed;
        // The scope is chosen by which fields are filled: section alone, then level, then class;
        // for "ecole" idSection is reset to 0 so no section is named.
        c.idSection = 1;
        c.libelleSection = QStringLiteral("Enseignement général");
        if (scope == QLatin1String("niveau") || scope == QLatin1String("classe")) {
            c.codeNiveau = QStringLiteral("6E");
            c.nomNiveau = QStringLiteral("Sixième");
        }
        if (scope == QLatin1String("classe")) {
            c.codeClasse = QStringLiteral("6EA");
            c.libelleClasse = QStringLiteral("6ème A");
        }
        if (scope == QLatin1String("ecole"))
            c.idSection = 0;
        QCOMPARE(titre(c), title);
        // The no-photo suffix is appended to whichever title was built, typed or default.
        c.sansPhoto = true;
        QCOMPARE(titre(c), title + QStringLiteral(" : Elèves sans photo"));
        // Both halves step back by one: "2023/2024" gives "2022/2023".
        QCOMPARE(anneePrecedente(QStringLiteral("2023/2024")), QStringLiteral("2022/2023"));
    }

    void whoIsListed_data()
    {
        QTest::addColumn<int>("document");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<bool>("sansPhoto");
        QTest::addColumn<QStringList>("listed");
        // C1 is excluded and appears in no case. Section 2 holds only 1TA, so F1; class 6EA in
        // good standing gives only A1; no-photo in 6E gives B1 (NULL photo) and D1 (no photo row).
        QTest::newRow("provisional, school") << 0 << 0 << "" << "" << false << QStringList{"A1", "B1", "D1", "E1", "F1"};
        QTest::newRow("good standing") << 1 << 0 << "" << "" << false << QStringList{"A1", "D1", "F1"};
        QTest::newRow("insolvent") << 2 << 0 << "" << "" << false << QStringList{"B1", "E1"};
        QTest::newRow("section") << 0 << 2 << "" << "" << false << QStringList{"F1"};
        QTest::newRow("level") << 0 << 1 << "6E" << "" << false << QStringList{"A1", "B1", "D1"};
        QTest::newRow("class") << 1 << 1 << "6E" << "6EA" << false << QStringList{"A1"};
        QTest::newRow("without photo") << 0 << 1 << "6E" << "" << true << QStringList{"B1", "D1"};
        // With no previous year recorded every active student is new.
        QTest::newRow("new, no previous year") << 3 << 0 << "" << "" << false << QStringList{"A1", "B1", "D1", "E1", "F1"};
    }
    void whoIsListed()
    {
        QFETCH(int, document);
        QFETCH(int, section);
        QFETCH(QString, niveau);
        QFETCH(QString, classe);
        QFETCH(bool, sansPhoto);
        QFETCH(QStringList, listed);
        TCritere c = critere(document);
        c.idSection = section;
        c.codeNiveau = niveau;
        c.codeClasse = classe;
        c.sansPhoto = sansPhoto;
        // The order is checked too, not just who is listed.
        QCOMPARE(mats(lire(c)), listed);
    }

    void newStudentsAreThoseNotOnThePreviousRoll()
    {
        // The previous roll holds A1, E1 and ZZ; ZZ is not enrolled this year and C1 is excluded,
        // so the new students are B1, D1 and F1.
        db->addYear(QString::fromLatin1(AnneePrecedente));
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:p, '0'), (:a, '1')"),
                       {{QStringLiteral("p"), QString::fromLatin1(AnneePrecedente)}, {QStringLiteral("a"), QString::fromLatin1(Annee)}});
        db->exec(QStringLiteral("INSERT INTO bd_7290_7291.eleve (mat, idclasse) VALUES ('A1', '6EA'), ('E1', '6EA'), "
                                "('ZZ', '6EA')"));
        QCOMPARE(mats(lire(critere(Nouveaux))), (QStringList{QStringLiteral("B1"), QStringLiteral("D1"), QStringLiteral("F1")}));
        // The previous roll does not change the other documents.
        QCOMPARE(mats(lire(critere(Provisoire))).size(), 5);
    }

    void aListedPreviousYearWithoutItsDatabaseIsRefusedClearly()
    {
        // The year is registered, but addYear is not called, so its database does not exist.
        db->execGlobal(QStringLiteral("INSERT INTO annee_scolaire (code, active) VALUES (:p, '0')"),
                       {{QStringLiteral("p"), QString::fromLatin1(AnneePrecedente)}});
        TFormCriteImpressionListeDesELeves f(Nouveaux);
        // The click shows the message naming the missing database, plays the failure sound and
        // sends nothing to print.
        f.BitBtnImprimerClick();
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("La base de données de l'année scolaire 7290/7291 (bd_7290_7291) est introuvable sur le "
                                "serveur.\r\nImpossible de déterminer les nouveaux élèves."));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QVERIFY(printed.isEmpty());
    }

    void oneColumnLayout()
    {
        TCritere c = critere(Provisoire);
        c.format = Format::UneColonne;
        // With matriculeUnique set, the matricule column shows the national matricule, empty where
        // none is set; without it, the school matricule, as "A1" further down shows.
        c.matriculeUnique = true;
        const TReportData data = lire(c);
        const TReportDocument doc = construire(c, data, lireSignature());
        // Several classes: the class column is there.
        QCOMPARE(doc.texts(QStringLiteral("QRLabelClasse")).first(), QStringLiteral("Classe"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelEntete")).first(), QStringLiteral("LISTE PROVISOIRE DES ELEVES"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelTitre")).first(), QStringLiteral("Liste provisoire des élèves"));
        // Texts of every item with this name on page 1, in layout order.
        const auto cells = [&doc](const QString &e) {
            QStringList out;
            for (const TLaidItem &i : doc.items(1, e))
                out << i.text;
            return out;
        };
        QCOMPARE(cells(QStringLiteral("QRExprNom")),
                 (QStringList{"Abena Marie", "Bella Paul", "Dongmo Eric", "Ebogo Jean", "Fouda Anne"}));
        // The national matricule, empty where the student has none.
        QCOMPARE(cells(QStringLiteral("QRExprMatricule")), (QStringList{"", "", "NAT-D1", "", ""}));
        QCOMPARE(cells(QStringLiteral("QRExprRed")), (QStringList{"O", "", "", "", ""}));
        // Bella's NULL birth date shows as an empty cell rather than a placeholder.
        QCOMPARE(cells(QStringLiteral("QRExprNeLe")), (QStringList{"17/05/2012", "", "17/05/2012", "17/05/2012", "17/05/2012"}));
        // Father, else mother, else guardian.
        QCOMPARE(cells(QStringLiteral("QRExprParents")), (QStringList{"Père", "Mère", "Tuteur", "Père", "Père"}));
        QCOMPARE(cells(QStringLiteral("QRExprClasse")), (QStringList{"6EA", "6EA", "6EB", "5EA", "1TA"}));
        QCOMPARE(cells(QStringLiteral("QRExprContact")).first(), QStringLiteral("699000000"));
        // The totals are read with last(): 5 listed, 2 set to 'M' in ecole(), the other 3 counted
        // as girls, and A1 the only repeater.
        QCOMPARE(doc.texts(QStringLiteral("QRExprEffectif")).last(), QStringLiteral("5"));
        QCOMPARE(doc.texts(QStringLiteral("QRExprGarcons")).last(), QStringLiteral("2"));
        QCOMPARE(doc.texts(QStringLiteral("QRExprFilles")).last(), QStringLiteral("3"));
        QCOMPARE(doc.texts(QStringLiteral("QRExprRedoublants")).last(), QStringLiteral("1"));
        QVERIFY(doc.texts(QStringLiteral("QRLabelLieu")).last().startsWith(QStringLiteral("Yaoundé le ")));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelResponsable")).last(), QStringLiteral("Le Proviseur"));
        // Written under the students test output directory; the assertions do not read it back.
        doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/liste-une-colonne.pdf"));

        // One class: no class column, and the names take its room.
        c.idSection = 1;
        c.codeNiveau = QStringLiteral("6E");
        c.codeClasse = QStringLiteral("6EA");
        c.matriculeUnique = false;
        const TReportDocument une = construire(c, lire(c), lireSignature());
        QVERIFY(une.items(1, QStringLiteral("QRLabelClasse")).isEmpty());
        QVERIFY(une.items(1, QStringLiteral("QRExprClasse")).isEmpty());
        // The class column's width, 15, is given to the name column.
        QCOMPARE(une.items(1, QStringLiteral("QRExprNom")).first().rect.width(),
                 doc.items(1, QStringLiteral("QRExprNom")).first().rect.width() + 15);
        QCOMPARE(une.items(1, QStringLiteral("QRExprMatricule")).first().text, QStringLiteral("A1"));
    }

    void twoColumnLayout()
    {
        // 60 more students of 5EA fill the first column and flow into the second.
        for (int i = 1; i <= 60; ++i)
            insertEleve(*db, QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Mballa"),
                        QStringLiteral("N°%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("5EA"));
        TCritere c = critere(Provisoire);
        c.format = Format::DeuxColonnes;
        const TReportData data = lire(c);
        // 60 added plus the 5 active fixture students; C1 stays out.
        QCOMPARE(data.rowCount(), 65);
        const TReportDocument doc = construire(c, data, lireSignature());
        QCOMPARE(doc.pageCount(), 1);
        const auto noms = doc.items(1, QStringLiteral("QRExprNom"));
        QCOMPARE(noms.size(), 65);
        // The last name starts more than 80 units to the right of the first, so the list has
        // flowed into the second column on the same page.
        QVERIFY(noms.last().rect.left() > noms.first().rect.left() + 80);
        // The column headers are repeated once per column, and "Sexe" is shortened to "Sex" to
        // fit.
        QCOMPARE(doc.items(1, QStringLiteral("QRLabelNom")).size(), 2);
        QCOMPARE(doc.items(1, QStringLiteral("QRLabelSexe")).first().text, QStringLiteral("Sex"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelEffectif")).first(), QStringLiteral("Effectif : 65"));
        // In the second column the place and head's lines go under the count.
        QVERIFY(doc.items(1, QStringLiteral("QRLabelLieu")).isEmpty());
        const TLaidItem lieu = doc.items(1, QStringLiteral("QRLabelLieuDessous")).first();
        QVERIFY(lieu.rect.top() > doc.items(1, QStringLiteral("QRLabelEffectif")).first().rect.bottom());
        QCOMPARE(lieu.rect.left(), doc.items(1, QStringLiteral("QRLabelEffectif")).first().rect.left());
        QCOMPARE(doc.texts(QStringLiteral("QRLabelResponsableDessous")).first(), QStringLiteral("Le Proviseur"));
        doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/liste-deux-colonnes.pdf"));

        // A short list: the lines stand beside the count, in the second column.
        c.codeClasse = QStringLiteral("6EA");
        c.codeNiveau = QStringLiteral("6E");
        const TReportDocument court = construire(c, lire(c), lireSignature());
        QVERIFY(court.items(1, QStringLiteral("QRLabelLieuDessous")).isEmpty());
        const TLaidItem aCote = court.items(1, QStringLiteral("QRLabelLieu")).first();
        QCOMPARE(aCote.rect.top(), court.items(1, QStringLiteral("QRLabelEffectif")).first().rect.top());
        QVERIFY(aCote.rect.left() > 100);
    }

    void screenPrintsAndExports()
    {
        // EnRegle gives the entry title "ELEVES INSCRITS" asserted after printing.
        TFormCriteImpressionListeDesELeves f(EnRegle);
        QCOMPARE(f.windowTitle().endsWith(QStringLiteral(" - Sélectionner une classe")), true);
        auto *section = child<QComboBox>(&f, QStringLiteral("ComboBoxSection"));
        auto *niveau = child<QComboBox>(&f, QStringLiteral("ComboBoxNiveau"));
        auto *classe = child<QComboBox>(&f, QStringLiteral("ComboBoxClasse"));
        QCOMPARE(section->itemText(0), QStringLiteral("Toutes les sections"));
        // Unfiltered, the level and class combos hold 4 and 5 entries; choosing a section and then
        // a level narrows them to 3 each.
        QCOMPARE(niveau->count(), 4);
        QCOMPARE(classe->count(), 5);
        // Levels follow the section, classes the level.
        section->setCurrentIndex(section->findText(QStringLiteral("Enseignement général")));
        QCOMPARE(niveau->count(), 3);
        niveau->setCurrentIndex(niveau->findText(QStringLiteral("Sixième")));
        QCOMPARE(classe->count(), 3);
        // Index 2 in this class combo is 6EB, as the printed title shows.
        classe->setCurrentIndex(2);
        child<QComboBox>(&f, QStringLiteral("ComboBoxFormat"))->setCurrentIndex(1);
        f.BitBtnImprimerClick();
        QCOMPARE(printed.size(), 1);
        // The preview flag captured by the hook is set.
        QVERIFY(printed.first().second);
        QCOMPARE(printed.first().first.texts(QStringLiteral("QRLabelTitre")).first(),
                 QStringLiteral("Liste des élèves en classe de :6EB - 6ème B"));
        QCOMPARE(printed.first().first.texts(QStringLiteral("QRLabelEntete")).first(), QStringLiteral("ELEVES INSCRITS"));

        // Nobody: the message, nothing printed.
        child<QCheckBox>(&f, QStringLiteral("CheckBoxSansPhoto"))->setChecked(true);
        // In 6EA only A1 is in good standing and A1 has a photo, so no one matches.
        classe->setCurrentIndex(1);
        f.BitBtnImprimerClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun élève ne respecte ces critères."));
        QCOMPARE(printed.size(), 1);

        // The workbook instead of the print.
        child<QCheckBox>(&f, QStringLiteral("CheckBoxSansPhoto"))->setChecked(false);
        child<QCheckBox>(&f, QStringLiteral("CheckBoxExporterExcel"))->setChecked(true);
        QTemporaryDir dir;
        // The queued answer serves as the folder chosen for the export.
        services.prompts.answers << dir.path();
        f.BitBtnImprimerClick();
        // Still one entry: exporting to the workbook replaces printing instead of adding to it.
        QCOMPARE(printed.size(), 1);
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("LISTE_*.xlsx")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // The name is checked by shape: LISTE_, 17 digits, an underscore, 3 digits and .xlsx.
        static const QRegularExpression nom(QStringLiteral("^LISTE_\\d{17}_\\d{3}\\.xlsx$"));
        QVERIFY2(nom.match(files.first()).hasMatch(), qPrintable(files.first()));
        QVERIFY(services.prompts.lastText().startsWith(
            QStringLiteral("Vos données ont été exportées vers le fichier Excel ayant pour nom \r\n")));
    }
};

TUITIONIX_TEST_MAIN(TestListes)
} // namespace tst_listes

#include "tst_listes.moc"
