/*
 * Tests importing classes from spreadsheet workbooks and printing the class and level lists, each
 * test running against a freshly seeded database. initTestCase runs a Python script once to write
 * the workbooks into a temporary directory. init then builds a database holding language FR,
 * section FRA, level TLE (rank 2) and class TA, and resets recorded prompts and sounds. Most tests
 * take a state() snapshot, call importclasse::importer, verifier or ecrire (or click through the
 * dialogs), and compare the counts or refusal message; comparing the snapshot again shows that a
 * refusal wrote nothing. The report tests read dumped report lines through texts() to check the
 * computed headcounts.
 */
#include "SchoolFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "reports/ReportOutput.h"
#include "school/SchoolUi.h"
#include "school/UnitImportClasse.h"
#include "school/UnitListeClasses.h"
#include "school/UnitManageClasse.h"
#include "core/ReferenceRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

// Registers the list type as a metatype so checkingPass_data can put lists of rows in a QTest data
// column and QFETCH can read them back.
Q_DECLARE_METATYPE(QList<importclasse::Ligne>)

namespace tst_classeimport {

using importclasse::Ligne;
using importclasse::Options;

using testsupport::refusal;

// Import of classes from workbooks and the printed lists of classes and levels.
class TestClasseImport : public QObject {
    Q_OBJECT
    TestServices services;
    // Holds the workbooks written by initTestCase for the whole test case, so every test function
    // and data row reaches them through book().
    QTemporaryDir fixtures;
    // Rebuilt in init and dropped in cleanup, so each test function and each data row starts from
    // the same seeded database.
    std::unique_ptr<TestDatabase> db;
    // Ids of the FR language and FRA section created in init; used to build expected state strings
    // and to attach new levels to the section.
    int fr = 0, secFr = 0;

    // Only joins the name to the directory; "absent.xlsx" gives a path that the tests expect to be
    // refused as missing.
    QString book(const QString &name) const { return fixtures.filePath(name); }
    // Inserts a student directly. classe may be a null QVariant to get a student with no class,
    // and sexe takes any text, so values other than M and F can be counted.
    void eleve(const QString &mat, const QVariant &classe, const QVariant &sexe, const QString &enRegle,
               const QString &exclu = QStringLiteral("0"))
    {
        db->exec(QStringLiteral("INSERT INTO eleve (mat, sexe, idclasse, exclu, en_regle) VALUES (:m, :s, :c, :x, :r)"),
                 {{QStringLiteral("m"), mat}, {QStringLiteral("s"), sexe}, {QStringLiteral("c"), classe},
                  {QStringLiteral("x"), exclu}, {QStringLiteral("r"), enRegle}});
    }
    // Builds an in-memory import row whose fields mirror the spreadsheet columns. Language
    // defaults to "FR", which init creates, so a row without a language must pass an empty value
    // explicitly.
    static Ligne row(int r, const QString &code, const QString &lib, const QString &niv, const QString &nom = {},
                     const QString &ordre = {}, const QString &serie = {}, const QString &langue = QStringLiteral("FR"),
                     const QString &section = {})
    {
        Ligne l;
        l.row = r;
        l.code = code;
        l.libelle = lib;
        l.codeNiveau = niv;
        l.nomNiveau = nom;
        l.ordreNiveau = ordre;
        l.serie = serie;
        l.langue = langue;
        l.section = section;
        return l;
    }
    // Snapshot of classes, levels and series as sorted text lines, compared before and after a
    // call to show that nothing was written. IFNULL turns a class without a series into 0; for
    // example, the seeded class reads "TA|Terminale A|TLE|<FR id>|0".
    QStringList state()
    {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT code, lib, niv, id_langue, IFNULL(serie, 0) FROM classe ORDER BY code"));
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                        q.value(3).toString(), q.value(4).toString());
        q = db->exec(QStringLiteral("SELECT code, nom, ordre, id_section FROM niveau ORDER BY code"));
        while (q.next())
            out << QStringLiteral("N %1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                       q.value(3).toString());
        q = db->exec(QStringLiteral("SELECT nom FROM series ORDER BY nom"));
        while (q.next())
            out << QStringLiteral("S ") + q.value(0).toString();
        return out;
    }
    // Collects the texts of one report element in dump order: each dumped line is split on tabs,
    // field 2 names the element and field 3 holds its text, and lines with fewer than four fields
    // are skipped.
    static QStringList texts(const TReportDocument &doc, const QString &element)
    {
        QStringList out;
        for (const QString &line : doc.dumpLines()) {
            const QStringList p = line.split(QLatin1Char('\t'));
            if (p.size() > 3 && p.at(2) == element)
                out << p.at(3);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fixtures.isValid());
        QProcess p;
        // The test case stops if the generator does not finish within 60 seconds or exits
        // abnormally or with a nonzero code; its stderr becomes the failure message.
        p.start(QStringLiteral("/usr/bin/python3"),
                {sourceDir() + QStringLiteral("/tests/school/fixtures/make_classes.py"), fixtures.path()});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
    }
    void init()
    {
        db = std::make_unique<TestDatabase>();
        // An admin holding only GESTION_CLASSES with write access to the year;
        // importNeedsTheRightAndWritePermission overrides the last two to provoke refusals.
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("GESTION_CLASSES")};
        session().CanEditArchive = true;
        fr = fixture::langue(*db, QStringLiteral("FR"), QStringLiteral("Français"));
        secFr = fixture::section(*db, QStringLiteral("FRA"), QStringLiteral("Francophone"), fr);
        // Level TLE with rank 2 in FRA; "rank taken" collides with this rank and "level label in
        // use" matches its name in lower case.
        fixture::niveau(*db, QStringLiteral("TLE"), QStringLiteral("Terminale"), 2, secFr);
        // TA is the existing code that the update, ignore and cancel paths run into, and its label
        // is the one "label of another class" reuses in lower case.
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('TA', 'Terminale A', 'TLE', :l)"),
                 {{QStringLiteral("l"), fr}});
        // Clears prompts, queued answers and sounds left by a previous test.
        services.reset();
    }
    void cleanup() { db.reset(); }

    // ---- import from workbooks

    void importsBothFormats_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }
    void importsBothFormats()
    {
        QFETCH(QString, ext);
        // The workbook adds 101 on the existing level TLE, plus 6E1 and 6E2 on a new level 6E of
        // rank 5, with 6E2 in a new series; all three codes are new, so 3 are added.
        const auto r = importclasse::importer(book(QStringLiteral("classes.") + ext), Options{});
        QCOMPARE(r.lus, 3);
        QCOMPARE(r.ajoutees, 3);
        QCOMPARE(r.misesAJour, 0);
        const QString s = QString::number(secFr), l = QString::number(fr);
        // Series ids are assigned by the database, so the expected series of 6E2 is read back
        // instead of written as a number.
        const int z = db->scalar(QStringLiteral("SELECT num FROM series WHERE nom = 'Série Z'")).toInt();
        QCOMPARE(state(), (QStringList{"101|Terminale 1|TLE|" + l + "|0", "6E1|Sixième 1|6E|" + l + "|0",
                                       "6E2|Sixième 2|6E|" + l + "|" + QString::number(z), "TA|Terminale A|TLE|" + l + "|0",
                                       "N 6E|Sixième|5|" + s, "N TLE|Terminale|2|" + s, "S Série Z"}));
        // Exactly one journal line names the workbook and the added and updated counts.
        QCOMPARE(db->count(QStringLiteral("journal"),
                           QStringLiteral("libelle = :t"),
                           {{QStringLiteral("t"), QStringLiteral("Importation de classes depuis classes.") + ext +
                                                      QStringLiteral(": 3 ajoutée(s), 0 mise(s) à jour")}}),
                 1);
        // Again with "Ignorer": nothing added, every row ignored.
        const auto again = importclasse::importer(book(QStringLiteral("classes.") + ext), Options{});
        QCOMPARE(importclasse::texteResultat(again),
                 QStringLiteral("Importation terminée.\r\nTotal lu : 3\r\nAjoutée(s) : 0\r\nMise(s) à jour : 0\r\nIgnorée(s) : 3"));
        // And with "Mettre à jour": the bound update works.
        db->exec(QStringLiteral("UPDATE classe SET lib = 'Autre' WHERE code = '6E2'"));
        // CodeMettreAJour rewrites all three existing rows, so the label changed just above is
        // restored from the workbook.
        const auto maj = importclasse::importer(book(QStringLiteral("classes.") + ext), Options{importclasse::CodeMettreAJour});
        QCOMPARE(maj.misesAJour, 3);
        QCOMPARE(db->scalar(QStringLiteral("SELECT lib FROM classe WHERE code = '6E2'")).toString(), QStringLiteral("Sixième 2"));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // An empty name skips book() so the importer receives an empty path; only the two-sheets
        // message carries %1, which refusedFiles fills with the full path.
        QTest::newRow("no name") << "" << "Aucun fichier sélectionné.";
        QTest::newRow("missing") << "absent.xlsx" << "Le fichier sélectionné est introuvable.";
        QTest::newRow("empty A on row 2, xlsx") << "vide.xlsx" << "Aucune classe à importer n'a été trouvée dans le fichier.";
        QTest::newRow("empty A on row 2, xls") << "vide.xls" << "Aucune classe à importer n'a été trouvée dans le fichier.";
        QTest::newRow("two sheets") << "deux.xlsx" << "Le classeur %1 doit avoir une seule feuille.";
    }
    void refusedFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString path = file.isEmpty() ? QString() : book(file);
        const QStringList before = state();
        // The lambda discards the import result; only the refusal text is compared.
        QCOMPARE(refusal([&] { importclasse::importer(path, Options{}); }), message.arg(path));
        QCOMPARE(state(), before);
        // A refused file writes no journal line.
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    void existingCodeCancelsEverything_data() { importsBothFormats_data(); }
    // Both generated formats of existant hold the code TA, so CodeAnnuler aborts the whole import
    // and the snapshot must match the one taken before.
    void existingCodeCancelsEverything()
    {
        QFETCH(QString, ext);
        const QStringList before = state();
        QCOMPARE(refusal([&] {
                     importclasse::importer(book(QStringLiteral("existant.") + ext), Options{importclasse::CodeAnnuler});
                 }),
                 QStringLiteral("Le code TA existe déjà. Importation annulée."));
        // The level, series and class written before the abort are gone.
        QCOMPARE(state(), before);
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    void ignoredRowsCreateNothing()
    {
        // Row 2 would create level NV and row 3 the series "Série X".
        const QList<Ligne> lignes{row(2, "N1", "Neuve", "NV", "Neuf", "3", "", "FR", "FRA"),
                                  row(3, "N2", "Neuve 2", "TLE", "", "", "Série X")};
        // The options are, in order, the action for existing codes, for a missing level and for a
        // missing series; with both missing cases set to ignore the class, both rows are dropped,
        // so only TLE and TA remain and no series is created.
        const Options o{importclasse::CodeIgnorer, importclasse::AbsentIgnorerClasse, importclasse::AbsentIgnorerClasse};
        importclasse::verifier(lignes, o);
        const auto r = importclasse::ecrire(lignes, o, QStringLiteral("/tmp/f.xlsx"));
        QCOMPARE(r.ignorees, 2);
        QCOMPARE(db->count(QStringLiteral("niveau")), 1);
        QCOMPARE(db->count(QStringLiteral("series")), 0);
        QCOMPARE(db->count(QStringLiteral("classe")), 1);
    }

    void checkingPass_data()
    {
        QTest::addColumn<QList<Ligne>>("lignes");
        QTest::addColumn<int>("niveauAbsent");
        QTest::addColumn<int>("serieAbsente");
        QTest::addColumn<QString>("message");
        // 61 characters, one past the 60-character label limit in the expected message.
        const QString L40 = QString(61, QLatin1Char('x'));
        QTest::newRow("no label") << QList<Ligne>{row(2, "C1", "", "TLE")} << 0 << 0
                                  << "Ligne 2, colonne B, label de la classe de code C1 manquant.";
        // 16 characters against the 15-character code limit; the level code below has 11 against a
        // limit of 10.
        QTest::newRow("long code") << QList<Ligne>{row(2, "ABCDEFGHIJKLMNOP", "X", "TLE")} << 0 << 0
                                   << "Ligne 2, colonne A, le code ABCDEFGHIJKLMNOP dépasse 15 caractères.";
        QTest::newRow("long label") << QList<Ligne>{row(2, "C1", L40, "TLE")} << 0 << 0
                                    << "Ligne 2, colonne B, le label de la classe de code C1 dépasse 60 caractères.";
        QTest::newRow("no level") << QList<Ligne>{row(2, "C1", "X", "")} << 0 << 0
                                  << "Ligne 2, colonne C, niveau de la classe de code C1 manquant.";
        QTest::newRow("long level") << QList<Ligne>{row(2, "C1", "X", "ABCDEFGHIJK")} << 0 << 0
                                    << "Ligne 2, colonne C, le code de niveau ABCDEFGHIJK dépasse 10 caractères.";
        QTest::newRow("no language") << QList<Ligne>{row(2, "C1", "X", "TLE", {}, {}, {}, {})} << 0 << 0
                                     << "Ligne 2, colonne G, langue de la classe de code C1 manquante.";
        QTest::newRow("code twice") << QList<Ligne>{row(2, "C1", "X", "TLE"), row(3, "C1", "Y", "TLE")} << 0 << 0
                                    << "Le code C1 est présent en double dans le fichier\r\n(lignes 2 et 3).";
        // Labels are compared ignoring case; the message quotes the label of the later row and
        // names both rows.
        QTest::newRow("label twice by case") << QList<Ligne>{row(2, "C1", "Xa", "TLE"), row(4, "C2", "XA", "TLE")} << 0 << 0
                                             << "Le label XA est présent en double dans le fichier\r\n(lignes 2 et 4).";
        QTest::newRow("unknown language") << QList<Ligne>{row(2, "C1", "X", "TLE", {}, {}, {}, "DE")} << 0 << 0
                                          << "Ligne 2, colonne G, aucune langue avec le code DE (classe C1).";
        // The data rows pass 2 to cancel on a missing level and 1 to skip the class; 0 asks for
        // the level to be created, which is why the rows below check the section and rank.
        QTest::newRow("missing level, cancel") << QList<Ligne>{row(2, "C1", "X", "NV")} << 2 << 0
                                               << "Ligne 2, le niveau NV n'existe pas. Importation annulée.";
        QTest::newRow("missing level, ignore") << QList<Ligne>{row(2, "C1", "X", "NV")} << 1 << 0 << "<accepted>";
        // "terminale" matches the existing level Terminale despite the case.
        QTest::newRow("level label in use") << QList<Ligne>{row(2, "C1", "X", "NV", "terminale", "3", {}, "FR", "FRA")} << 0 << 0
                                            << "Ligne 2, colonne D, le nom de niveau terminale est déjà utilisé par un autre niveau.";
        QTest::newRow("no section") << QList<Ligne>{row(2, "C1", "X", "NV", "Neuf", "3")} << 0 << 0
                                    << "Ligne 2, colonne H, la section est obligatoire pour créer le niveau NV (classe C1).";
        QTest::newRow("unknown section") << QList<Ligne>{row(2, "C1", "X", "NV", "Neuf", "3", {}, "FR", "ZZ")} << 0 << 0
                                         << "Ligne 2, colonne H, aucune section avec le code ZZ (classe C1).";
        QTest::newRow("no rank") << QList<Ligne>{row(2, "C1", "X", "NV", "Neuf", "", {}, "FR", "FRA")} << 0 << 0
                                 << "Ligne 2, colonne E, l'ordre est obligatoire pour créer le niveau NV (classe C1).";
        // The rank must be a whole number of at least 1 and free in the section: 2.5 and 0 are
        // refused, and 2 is TLE's rank.
        QTest::newRow("rank not whole") << QList<Ligne>{row(2, "C1", "X", "NV", "Neuf", "2.5", {}, "FR", "FRA")} << 0 << 0
                                        << "Ligne 2, colonne E, l'ordre 2.5 du niveau NV doit être un nombre entier.";
        QTest::newRow("rank zero") << QList<Ligne>{row(2, "C1", "X", "NV", "Neuf", "0", {}, "FR", "FRA")} << 0 << 0
                                   << "Ligne 2, colonne E, l'ordre du niveau NV doit être supérieur ou égal à 1.";
        QTest::newRow("rank taken") << QList<Ligne>{row(2, "C1", "X", "NV", "Neuf", "2", {}, "FR", "FRA")} << 0 << 0
                                    << "Ligne 2, colonne E, l'ordre 2 est déjà utilisé par un niveau de la section FRA.";
        QTest::newRow("rank twice in the file")
            << QList<Ligne>{row(2, "C1", "X", "NV", "Neuf", "3", {}, "FR", "FRA"), row(3, "C2", "Y", "NW", "Autre", "3", {}, "FR", "FRA")}
            << 0 << 0 << "Ligne 3, colonne E, l'ordre 3 est utilisé deux fois pour la section FRA dans le fichier\r\n(lignes 2 et 3).";
        // The second row names the same new level NV with rank 2, which TLE holds, yet it is
        // accepted: only the row that creates NV has its rank checked, and NV keeps rank 3.
        QTest::newRow("same new level, other rank not checked")
            << QList<Ligne>{row(2, "C1", "X", "NV", "Neuf", "3", {}, "FR", "FRA"), row(3, "C2", "Y", "NV", "", "2")} << 0 << 0
            << "<accepted>";
        QTest::newRow("missing series, cancel") << QList<Ligne>{row(2, "C1", "X", "TLE", {}, {}, "Série Q")} << 0 << 2
                                                << "Ligne 2, la série Série Q n'existe pas. Importation annulée.";
        QTest::newRow("label of another class") << QList<Ligne>{row(2, "C1", "terminale a", "TLE")} << 0 << 0
                                                << "Ligne 2, le label terminale a est déjà utilisé par une autre classe.";
        // Updating TA with its own label is not a clash with another class.
        QTest::newRow("own label on update") << QList<Ligne>{row(2, "TA", "Terminale A", "TLE")} << 0 << 0 << "<accepted>";
        // A quote and a backslash must reach the stored label unchanged; checkingPass compares the
        // stored lib with libelle.
        QTest::newRow("quote in a label") << QList<Ligne>{row(2, "C1", "L'autre \\ classe", "TLE")} << 0 << 0 << "<accepted>";
    }
    void checkingPass()
    {
        QFETCH(QList<Ligne>, lignes);
        QFETCH(int, niveauAbsent);
        QFETCH(int, serieAbsente);
        QFETCH(QString, message);
        const QStringList before = state();
        // CodeMettreAJour makes a row with code TA update the class, so "own label on update" goes
        // through the update path.
        const Options o{importclasse::CodeMettreAJour, niveauAbsent, serieAbsente};
        QCOMPARE(refusal([&] { importclasse::verifier(lignes, o); }), message);
        // verifier only checks: the database is unchanged even when the rows are accepted.
        QCOMPARE(state(), before);
        if (message == QLatin1String("<accepted>")) {
            // Labels are compared only when niveauAbsent is 0, because with 1 a class whose level
            // is missing is skipped and has no stored label.
            importclasse::ecrire(lignes, o, QStringLiteral("f.xlsx"));
            for (const Ligne &l : lignes)
                if (niveauAbsent == 0)
                    QCOMPARE(db->scalar(QStringLiteral("SELECT lib FROM classe WHERE code = :c"), {{QStringLiteral("c"), l.code}})
                                 .toString(),
                             l.libelle);
            // A level created by two rows exists once, with the first row's rank.
            if (lignes.size() == 2)
                QCOMPARE(fixture::ordreDe(*db, QStringLiteral("NV")), 3);
        }
    }

    // "Mettre à jour" keeps the level of a class holding students, as the class screen does.
    void updateKeepsTheLevelOfAClassWithStudents_data()
    {
        QTest::addColumn<QString>("exclu"); // the placed student's flag; empty: no student
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<QString>("message");
        const QString refused = QStringLiteral("Ligne 2, classe TA : Impossible de changer le niveau de cette classe :\r\n"
                                               "des élèves y sont inscrits.");
        QTest::newRow("students, other level") << "0" << "1ERE" << refused;
        QTest::newRow("excluded student counts too") << "1" << "1ERE" << refused;
        QTest::newRow("students, same level") << "0" << "TLE" << "<accepted>";
        QTest::newRow("no student, other level") << "" << "1ERE" << "<accepted>";
    }
    void updateKeepsTheLevelOfAClassWithStudents()
    {
        QFETCH(QString, exclu);
        QFETCH(QString, niveau);
        QFETCH(QString, message);
        // Level 1ERE, rank 1, is the other level the rows move TA to.
        fixture::niveau(*db, QStringLiteral("1ERE"), QStringLiteral("Première"), 1, secFr);
        if (!exclu.isEmpty())
            eleve(QStringLiteral("E1"), QStringLiteral("TA"), QStringLiteral("M"), QStringLiteral("0"), exclu);
        const QList<Ligne> lignes{row(2, "TA", "Terminale A bis", niveau)};
        const Options o{importclasse::CodeMettreAJour};
        const QStringList before = state();
        QCOMPARE(refusal([&] { importclasse::verifier(lignes, o); }), message);
        QCOMPARE(state(), before);
        if (message != QLatin1String("<accepted>"))
            return;
        // For accepted rows the write must not throw and TA must end up on the requested level.
        QVERIFY_THROWS_NO_EXCEPTION(importclasse::ecrire(lignes, o, QStringLiteral("f.xlsx")));
        QCOMPARE(db->scalar(QStringLiteral("SELECT niv FROM classe WHERE code = 'TA'")).toString(), niveau);
    }

    // A student placed by another desk between the checking and the writing pass.
    void writingPassChecksAgain()
    {
        fixture::niveau(*db, QStringLiteral("1ERE"), QStringLiteral("Première"), 1, secFr);
        // Row 2 adds NEW and row 3 moves TA to 1ERE; TA has no student yet, so verifier accepts
        // both.
        const QList<Ligne> lignes{row(2, "NEW", "Nouvelle", "TLE"), row(3, "TA", "Terminale A bis", "1ERE")};
        const Options o{importclasse::CodeMettreAJour};
        QCOMPARE(refusal([&] { importclasse::verifier(lignes, o); }), QStringLiteral("<accepted>"));
        eleve(QStringLiteral("E1"), QStringLiteral("TA"), QStringLiteral("M"), QStringLiteral("0"));
        const QStringList before = state();
        // The writing pass refuses row 3 after it has handled row 2; the unchanged snapshot and
        // empty journal show that NEW was not kept either.
        QCOMPARE(refusal([&] { importclasse::ecrire(lignes, o, QStringLiteral("f.xlsx")); }),
                 QStringLiteral("Ligne 3, classe TA : Impossible de changer le niveau de cette classe :\r\n"
                                "des élèves y sont inscrits."));
        QCOMPARE(state(), before);
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    void importNeedsTheRightAndWritePermission_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("message");
        QTest::newRow("no class right") << QStringList{QStringLiteral("GESTION_NIVEAUX")} << true
                                        << "Vous n'avez pas le droit d'effectuer cette opération.";
        QTest::newRow("read-only year") << QStringList{QStringLiteral("GESTION_CLASSES")} << false
                                        << "Vous ne pouvez pas modifier les données de cette année scolaire.";
    }
    void importNeedsTheRightAndWritePermission()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, canEdit);
        QFETCH(QString, message);
        session().Droits = droits;
        session().CanEditArchive = canEdit;
        const QStringList before = state();
        QCOMPARE(refusal([&] { importclasse::importer(book(QStringLiteral("classes.xlsx")), Options{}); }), message);
        // ecrire is called directly as well, so the rights check must hold without going through
        // importer. The "no class right" row keeps write access, so only the rights message can
        // appear.
        QCOMPARE(refusal([&] { importclasse::ecrire({row(2, "C1", "X", "TLE")}, Options{}, QStringLiteral("f.xlsx")); }),
                 message);
        QCOMPARE(state(), before);
    }

    void dialogImportsAndReports()
    {
        TImportClasseFromExcel d;
        d.show();
        QVERIFY(d.windowTitle().endsWith(QStringLiteral(" - Importation des classes")));
        // The dialog opens set to ignore existing codes and create missing levels.
        QCOMPARE(d.ComboBoxCodeExiste->currentText(), QStringLiteral("Ignorer"));
        QCOMPARE(d.ComboBoxNiveauAbsent->currentText(), QStringLiteral("Créer"));
        // The queued answer is taken as the file chosen when Parcourir opens the file prompt.
        services.prompts.answers << book(QStringLiteral("classes.xlsx"));
        QTest::mouseClick(d.BitBtnParcourir, Qt::LeftButton);
        QCOMPARE(d.EditFichier->text(), book(QStringLiteral("classes.xlsx")));
        QTest::mouseClick(d.BitBtnImporter, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Information).value(0),
                 QStringLiteral("Importation terminée.\r\nTotal lu : 3\r\nAjoutée(s) : 3\r\nMise(s) à jour : 0\r\nIgnorée(s) : 0"));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        // The field is cleared after a successful import, so the next click finds no file, shows
        // "Aucun fichier sélectionné." and plays the failure sound.
        QVERIFY(d.EditFichier->text().isEmpty());
        services.reset();
        QTest::mouseClick(d.BitBtnImporter, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Aucun fichier sélectionné.")});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
    }

    void classScreenReloadsAfterImport()
    {
        // Catches the import dialog that the class screen opens modally so the test can fill it in
        // and click it.
        fixture::ModalCatcher modals;
        TFormManageClasse f;
        f.applySessionPresets();
        f.show();
        QTest::mouseClick(f.BitBtnImporter, Qt::LeftButton);
        auto *d = modals.last<TImportClasseFromExcel>();
        QVERIFY(d);
        d->EditFichier->setText(book(QStringLiteral("classes.xls")));
        QTest::mouseClick(d->BitBtnImporter, Qt::LeftButton);
        d->close();
        // TA plus the three imported classes gives 4 rows, and the level combo now lists the new
        // level Sixième.
        QCOMPARE(f.DBGridClasse->rowCount(), 4);
        QVERIFY(f.ComboBoxNiveau->findText(QStringLiteral("Sixième")) >= 0);
    }

    // ---- printed lists

    void classListCounts()
    {
        // TB has no students; the list must still show it with zero counts.
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('TB', 'Terminale B', 'TLE', :l)"),
                 {{QStringLiteral("l"), fr}});
        // E1 is a boy in good standing, E2 an excluded girl not in good standing, E3 has sex X and
        // is in good standing. TA's headcount 3 includes E2 and E3, while only M and F feed the
        // boy and girl counts.
        eleve(QStringLiteral("E1"), QStringLiteral("TA"), QStringLiteral("M"), QStringLiteral("1"));
        eleve(QStringLiteral("E2"), QStringLiteral("TA"), QStringLiteral("F"), QStringLiteral("0"), QStringLiteral("1"));
        eleve(QStringLiteral("E3"), QStringLiteral("TA"), QStringLiteral("X"), QStringLiteral("1"));
        // A student without class must not hide the empty class TB.
        eleve(QStringLiteral("E4"), QVariant(QMetaType::fromType<QString>()), QStringLiteral("M"), QStringLiteral("0"));
        const TReportData data = listeClassesData(db->yearCode());
        QCOMPARE(data.rowCount(), 2);
        QCOMPARE(data.row(0).value(QStringLiteral("code")).toString(), QStringLiteral("TA"));
        QCOMPARE(data.row(1).value(QStringLiteral("code")).toString(), QStringLiteral("TB"));

        QStringList pdfText;
        // The hook receives the document instead of the normal output, gathers the class columns,
        // totals and title in order, and exports a PDF to the test output directory.
        setReportOutputHook([&](const TReportDocument &doc, bool, const QString &) {
            pdfText = texts(doc, QStringLiteral("QRExprColonne4")) + texts(doc, QStringLiteral("QRExprColonne5")) +
                      texts(doc, QStringLiteral("QRExprTotalEffectif")) + texts(doc, QStringLiteral("QRExprTotalEnRegle")) +
                      texts(doc, QStringLiteral("QRLabelTitre"));
            doc.exportPdf(testOutputDir(QStringLiteral("school")) + QStringLiteral("/liste-classes.pdf"));
        });
        // openListeClasses asks a question first; after a "false" answer the test expects no
        // document, and after "true" the report is built.
        services.prompts.answers << false;
        openListeClasses(nullptr);
        QVERIFY(pdfText.isEmpty());
        services.prompts.answers << true;
        openListeClasses(nullptr);
        setReportOutputHook(nullptr);
        // Column 4 is the headcount and column 5 those in good standing, for TA then TB; E4, who
        // has no class, is not in the totals.
        QCOMPARE(pdfText, (QStringList{"3 Soit 1 G et 1 F", "0 Soit 0 G et 0 F", "2 Soit 1 G et 0 F", "0 Soit 0 G et 0 F",
                                       "Effectif : 3 soit 1 Garçon(s) et 1 Fille(s)",
                                       "Elèves en règle : 2 soit 1 Garçon(s) et 0 Fille(s)", "Liste des classes"}));
    }

    void levelListCounts()
    {
        // Ranks 1 for 6E, 2 for TLE and 3 for 5E give the report order 6E, TLE, 5E checked below.
        fixture::niveau(*db, QStringLiteral("6E"), QStringLiteral("Sixième"), 1, secFr);
        fixture::niveau(*db, QStringLiteral("5E"), QStringLiteral("Cinquième"), 3, secFr);
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('61', 'Six 1', '6E', :l), "
                                "('62', 'Six 2', '6E', :l)"),
                 {{QStringLiteral("l"), fr}});
        // Both students are in TA; E2 has an empty sex, so TLE counts 2 students but only one girl
        // and no boy.
        eleve(QStringLiteral("E1"), QStringLiteral("TA"), QStringLiteral("F"), QStringLiteral("1"));
        eleve(QStringLiteral("E2"), QStringLiteral("TA"), QStringLiteral(""), QStringLiteral("0"));
        const TReportDocument doc = buildListeNiveaux(db->yearCode());
        doc.exportPdf(testOutputDir(QStringLiteral("school")) + QStringLiteral("/liste-niveaux.pdf"));
        QCOMPARE(texts(doc, QStringLiteral("QRExprColonne1")), (QStringList{"6E", "TLE", "5E"}));
        // Column 3 counts classes per level: 61 and 62 under 6E, TA under TLE, none under 5E.
        QCOMPARE(texts(doc, QStringLiteral("QRExprColonne3")), (QStringList{"2", "1", "0"}));
        QCOMPARE(texts(doc, QStringLiteral("QRExprColonne4")),
                 (QStringList{"0 Soit 0 G et 0 F", "2 Soit 0 G et 1 F", "0 Soit 0 G et 0 F"}));
        QCOMPARE(texts(doc, QStringLiteral("QRExprTotalEffectif")),
                 QStringList{QStringLiteral("Effectif : 2 soit 0 Garçon(s) et 1 Fille(s)")});
        QCOMPARE(texts(doc, QStringLiteral("QRLabelColonne3")), QStringList{QStringLiteral("NB Classe")});
    }
};

TUITIONIX_TEST_MAIN(TestClasseImport)
} // namespace tst_classeimport

#include "tst_classeimport.moc"
