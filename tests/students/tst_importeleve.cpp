/*
 * Tests the spreadsheet import of a class list through importeleve::importer, ouvrir,
 * questionFeuille and texteResultat, and through the TImportEleveFromExcel screen; the last test
 * also covers later edits of an imported student. init() gives each test a fresh TestDatabase with
 * a school, a configuration row, a fee attached to level 6E, one registered student OLD1 in 6EA,
 * and a placement hook that assigns compulsory fees and refreshes standing. Workbooks are written
 * into a temporary directory by book(), and written() sums five table counts so refused imports
 * can be shown to leave no row behind. Questions and file choices are answered by a scripted
 * prompt service, swapped for TxPrompts where the transaction state at question time matters.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "FeesFixture.h"
#include "fees/FraisParEleve.h"
#include "fees/Standing.h"
#include "reports/WorkbookWriter.h"
#include "students/EnrolmentHooks.h"
#include "students/ImportEleve.h"
#include "students/ModifEleve.h"
#include "students/UnitImportEleve.h"
#include "students/UnitModifEleve.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include "TestMain.h"

// Registers QList<QStringList> (the Rows alias) with the meta-type system so it can be a QTest
// data column.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace tst_importeleve {

using testsupport::refusal;
using Rows = QList<QStringList>;

namespace {

// Records whether a transaction was open each time a question was asked, and
// lets another desk work while the user thinks.
class TxPrompts : public TScriptedPromptService {
public:
    // One entry per question asked, true when the data module reported an open transaction at that
    // moment; the tests expect only false, so every question comes before the writing starts.
    QList<bool> openWhenAsked;
    // Optional action run after the state is recorded and before the scripted answer is returned;
    // tests use it to write through a second connection between the import's check and its writes.
    std::function<void()> whileThinking;
    // Records first, then runs the hook, then lets the base class return the next scripted answer,
    // so the recorded state is the import's own and not affected by the hook's write.
    bool question(const QString &text, const QString &title = {}) override
    {
        openWhenAsked << dataModule().InTransaction();
        if (whileThinking)
            whileThinking();
        return TScriptedPromptService::question(text, title);
    }
};

QStringList rowWith(const QString &mat, const QString &nom, const QString &prenom, const QString &sexe = QStringLiteral("F"),
                    const QString &date = QStringLiteral("04/03/2013"), const QString &redoublant = QString())
{
    // Birthplace, phone, address and parent cells are always filled, so a test that changes one
    // cell leaves every other column valid.
    return {mat, QString(), nom, prenom, sexe, date, QStringLiteral("Yaoundé"), redoublant, QStringLiteral("699112233"),
            QStringLiteral("Bastos"), QStringLiteral("Père"), QStringLiteral("Mère"), QStringLiteral("Tuteur"), QString()};
}

// The layout without matricules: no column A matricule, everything one column left.
QStringList rowWithout(const QString &nom, const QString &prenom, const QString &sexe = QStringLiteral("M"),
                       const QString &date = QStringLiteral("04/03/2013"))
{
    return {QString(), nom, prenom, sexe, date, QStringLiteral("Douala"), QStringLiteral("N"), QStringLiteral("677000000"),
            QStringLiteral("Akwa"), QStringLiteral("Père"), QStringLiteral("Mère"), QStringLiteral("Tuteur"), QString()};
}

} // namespace

// Each slot runs between init() and cleanup(), so every test starts from the same database and
// prompt service whatever the previous one left.
class TestImportEleve : public QObject {
    Q_OBJECT
    TestServices services;
    // Installed only by the tests that check when questions are asked; cleanup() puts
    // services.prompts back.
    TxPrompts txPrompts;
    // Holds every workbook the tests write; its files are removed with the test object.
    QTemporaryDir dir;
    // Rebuilt in init() and released in cleanup(), so no row survives from one test to the next.
    std::unique_ptr<TestDatabase> db;
    // Id of the "Scolarité" fee built with the two amounts 30000 and 20000; each placed student
    // receives two tranche_eleve rows from it, so two imported students give 4.
    int fraisId = 0;
    // Optional callback the placement hook runs last for each placed student, after fees and
    // standing; reset to null in init().
    std::function<void(const QString &)> afterPlaced;

    // One sheet named after the class the rows are meant for.
    QString book(const QString &name, const Rows &rows, int sheets = 1, const QString &feuille = QStringLiteral("6EA"))
    {
        TWorkbookWriter w;
        w.sheet().setName(feuille);
        // Cells are 1-based, so rows[0][0] lands in A1; empty strings are not written, so the cell
        // is truly absent, which the empty-key test relies on.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    w.sheet().write(r + 1, c + 1, rows[r][c]);
        // Extra sheets get one cell each so they are real sheets and the one-sheet check has
        // something to refuse.
        for (int i = 1; i < sheets; ++i)
            w.addSheet(QStringLiteral("Autre")).write(1, 1, QStringLiteral("x"));
        return w.save(dir.filePath(name + QStringLiteral(".xlsx")));
    }
    // Row count over every table an import writes to; a test compares the value before and after a
    // refused import to show nothing was written in any of them.
    int written()
    {
        return db->count(QStringLiteral("personne")) + db->count(QStringLiteral("eleve")) +
               db->count(QStringLiteral("photos")) + db->count(QStringLiteral("tranche_eleve")) +
               db->count(QStringLiteral("journal"));
    }
    // ignorerDoublons defaults to true, so most tests need no scripted answer; tests that pass
    // false script the answers to the same-name questions.
    static importeleve::Options options(bool avecMatricule, bool ignorerDoublons = true)
    {
        importeleve::Options o;
        o.avecMatricule = avecMatricule;
        o.ignorerDoublons = ignorerDoublons;
        return o;
    }

private slots:
    // Every test writes its workbooks into this directory.
    void initTestCase() { QVERIFY(dir.isValid()); }
    // The order matters: the database must exist before the school, fee and student are created,
    // and the prompt service must be installed before any code can ask a question.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        setPromptService(&services.prompts);
        createSchool(*db);
        // The default age limits (8 to 30 years).
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('Lycée de Test')"));
        // The import records the login in enregistre_par, and ELEVE_AJOUT is the right it
        // requires; workbookChecksBeforeReading clears it to see the refusal.
        session().Login = QStringLiteral("secretaire");
        session().Droits = QStringList{QStringLiteral("ELEVE_AJOUT")};
        session().CanEditArchive = true;
        // The fee is attached to level 6E, so students placed in 6EA, 6EB or 6/C all receive it.
        fraisId = feesfixture::fee(*db, QStringLiteral("Scolarité"), {30000, 20000});
        feesfixture::attach(*db, fraisId, QStringLiteral("6E"));
        // OLD1 ("Abena Luc" in 6EA) is both a taken matricule and a registered name for the
        // same-name questions.
        insertEleve(*db, QStringLiteral("OLD1"), QStringLiteral("Abena"), QStringLiteral("Luc"), QStringLiteral("6EA"));
        // Every class starts with a head count of 7, which no import gives, so a test that reads 3
        // for 6EA (OLD1 plus two imported) shows the count is recomputed from the active students,
        // not raised by two from 7 to 9.
        db->exec(QStringLiteral("UPDATE classe SET effectif = 7"));
        afterPlaced = nullptr;
        // The import calls this hook for each student it places; it assigns the class's compulsory
        // fees, refreshes the standing, then runs afterPlaced if a test set one.
        enrolment::setStudentPlacedHook([this](const QString &mat, const QString &classe) {
            assignCompulsoryFees({mat}, classe);
            standing::refresh(mat);
            if (afterPlaced)
                afterPlaced(mat);
        });
    }
    // The hook captures this, so it is cleared before the fixture goes; the prompt service is
    // restored because some tests swap in txPrompts.
    void cleanup()
    {
        enrolment::setStudentPlacedHook({});
        setPromptService(&services.prompts);
        db.reset();
    }

    // The first row has a lower-case sex, spaces inside the date and "o" for repeating, all of
    // which must be accepted; the second has no first names and no birth date.
    void importsTheLayoutWithMatricules()
    {
        Rows rows{rowWith(QStringLiteral("00123"), QStringLiteral("Ngono"), QStringLiteral("Marie Claire"), QStringLiteral("f"),
                          QStringLiteral(" 04/03/ 2013"), QStringLiteral("o")),
                  rowWith(QStringLiteral("A-77"), QStringLiteral("Essomba"), QString(), QStringLiteral("M"), QString())};
        // Column N: an explicit nationality is stored as written.
        rows[1][13] = QStringLiteral("Gabonaise");
        importeleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(
            r = importeleve::importer(book(QStringLiteral("avec"), rows), QStringLiteral("6EA"), options(true)));
        // Matricules come back in workbook order.
        QCOMPARE(r.matricules, (QStringList{QStringLiteral("00123"), QStringLiteral("A-77")}));
        // The summary lines are joined with CR LF.
        QCOMPARE(importeleve::texteResultat(r), QStringLiteral("Total: 2\r\nImportés: 2\r\nIgnoré: 0"));

        QSqlQuery q = db->exec(QStringLiteral(
            "SELECT P.nom, P.pnom, P.nat, P.tel, P.adr, P.typ, E.sexe, E.dnais, E.lnais, E.redoublant, E.en_regle, "
            "E.montant_verse, E.idclasse, E.enregistre_par, E.pere, E.mere, E.tuteur FROM personne P JOIN eleve E "
            "ON E.mat = P.mat WHERE P.mat = '00123'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Ngono"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Marie Claire"));
        // An empty nationality cell is stored as CAMEROUNAISE in this layout.
        QCOMPARE(q.value(2).toString(), QStringLiteral("CAMEROUNAISE"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("699112233"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("élève"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("F"));
        QCOMPARE(q.value(7).toDate(), QDate(2013, 3, 4));
        QCOMPARE(q.value(8).toString(), QStringLiteral("Yaoundé"));
        // The repeating cell "o" is stored as 1, whatever its case.
        QCOMPARE(q.value(9).toString(), QStringLiteral("1"));
        // A newly imported student is stored as not in good standing (0).
        QCOMPARE(q.value(10).toString(), QStringLiteral("0"));
        QCOMPARE(q.value(12).toString(), QStringLiteral("6EA"));
        QCOMPARE(q.value(13).toString(), QStringLiteral("secretaire"));
        QCOMPARE(q.value(16).toString(), QStringLiteral("Tuteur"));
        // An empty birth date is not held against the age limits and stays empty.
        QVERIFY(db->scalar(QStringLiteral("SELECT dnais FROM eleve WHERE mat = 'A-77'")).isNull());
        QCOMPARE(db->scalar(QStringLiteral("SELECT nat FROM personne WHERE mat = 'A-77'")).toString(),
                 QStringLiteral("Gabonaise"));
        // One photos row per imported student, with no picture yet.
        QCOMPARE(db->count(QStringLiteral("photos"), QStringLiteral("photo IS NULL")), 2);
        // Compulsory fees, the head count of active students, one journal entry.
        QCOMPARE(db->count(QStringLiteral("tranche_eleve"), QStringLiteral("mat_eleve IN ('00123', 'A-77')")), 4);
        // 3 is OLD1 plus the two imported students, not the preset 7 raised by two.
        QCOMPARE(db->scalar(QStringLiteral("SELECT effectif FROM classe WHERE code = '6EA'")).toInt(), 3);
        QCOMPARE(db->count(QStringLiteral("journal")), 1);
    }

    // Without a matricule column the import takes matricules from the generation_matricule row
    // inserted here; with this row the first two are 24K001 and 24K002.
    void importsTheLayoutWithoutMatricules()
    {
        db->exec(QStringLiteral("INSERT INTO generation_matricule (prefixe, infixe, suffixe, suffixe_min, suffixe_max, "
                                "suffixe_char, suffixe_serie) VALUES ('24', 'K', '*', 3, 3, '2', '0')"));
        Rows rows{rowWithout(QStringLiteral("Mballa"), QStringLiteral("Paul"), QStringLiteral("m"), QString()),
                  rowWithout(QStringLiteral("Owona"), QStringLiteral("Jean"))};
        // Column A of this layout is the national matricule, stored in mat_nationnal.
        rows[0][0] = QStringLiteral("NAT-1");
        importeleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(
            r = importeleve::importer(book(QStringLiteral("sans"), rows, 1, QStringLiteral("6EB")), QStringLiteral("6EB"),
                                      options(false)));
        QCOMPARE(r.matricules, (QStringList{QStringLiteral("24K001"), QStringLiteral("24K002")}));
        QSqlQuery q = db->exec(QStringLiteral("SELECT P.nom, P.pnom, P.nat, E.sexe, E.dnais, E.mat_nationnal, E.redoublant, "
                                              "E.idclasse FROM personne P JOIN eleve E ON E.mat = P.mat WHERE P.mat = '24K001'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Mballa"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Paul"));
        // An empty nationality is stored as Camerounaise in this layout, unlike the capitals of
        // the layout with matricules.
        QCOMPARE(q.value(2).toString(), QStringLiteral("Camerounaise"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("M"));
        // The empty date of the first row stays NULL.
        QVERIFY(q.value(4).isNull());
        QCOMPARE(q.value(5).toString(), QStringLiteral("NAT-1"));
        // The repeating cell "N" is stored as 0.
        QCOMPARE(q.value(6).toString(), QStringLiteral("0"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("6EB"));
        // 6EB had no student before, so its head count is exactly the two imported.
        QCOMPARE(db->scalar(QStringLiteral("SELECT effectif FROM classe WHERE code = '6EB'")).toInt(), 2);
    }

    // The first fault of the checking pass stops everything before any write.
    void faultyRowsAreRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<bool>("avecMatricule");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("message");
        // The header row is read as data: its date cell "Date de naissance" fails first, and the
        // message names the student by the text in column A, "Matricule". The valid second row is
        // never written.
        const Rows header{{QStringLiteral("Matricule"), QStringLiteral("Mat. national"), QStringLiteral("Nom"),
                           QStringLiteral("Prénoms"), QStringLiteral("Sexe"), QStringLiteral("Date de naissance")},
                          rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie"))};
        QTest::newRow("header row") << true << header
                                    << "Classe de 6EA, Ligne 1,colonne F, date de naissance de l'élève de matricule "
                                       "Matricule incorrecte.";
        // Without matricules the message names the student by the name column, here the header
        // text "Nom", and the date sits in column E.
        QTest::newRow("header row without matricules")
            << false
            << Rows{{QStringLiteral("Mat. national"), QStringLiteral("Nom"), QStringLiteral("Prénoms"), QStringLiteral("Sexe"),
                     QStringLiteral("Né le")}}
            << "Classe de 6EA, Ligne 1,colonne E, date de naissance de l'élève de matricule Nom incorrecte.";
        // Row 1 is valid, yet nothing is written, because every row is checked before the first
        // write.
        QTest::newRow("name missing")
            << true << Rows{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie")),
                            rowWith(QStringLiteral("M2"), QString(), QStringLiteral("Sans nom"))}
            << "Classe de 6EA, Ligne 2, colonne C, nom de l'élève de matricule M2 manquant";
        // 31/02 is not a real date, so it is refused as incorrect rather than moved to another
        // day.
        QTest::newRow("impossible date")
            << true << Rows{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie"), QStringLiteral("F"),
                                    QStringLiteral("31/02/2013"))}
            << "Classe de 6EA, Ligne 1,colonne F, date de naissance de l'élève de matricule M1 incorrecte.";
        // A 1960 birth puts the student above the 30-year limit from the configuration, and the
        // message adds the age reason on a second CR LF line.
        QTest::newRow("too old")
            << true << Rows{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie"), QStringLiteral("F"),
                                    QStringLiteral("28/02/1960"))}
            << "Classe de 6EA, Ligne 1,colonne F, date de naissance de l'élève de matricule M1 incorrecte.\r\nElève trop vieux";
        // In this layout the sex is checked in column D and the student is named by his name, not
        // a matricule.
        QTest::newRow("sex without matricules")
            << false << Rows{rowWithout(QStringLiteral("Mballa"), QStringLiteral("Paul"), QStringLiteral("X"))}
            << "Classe de 6EA, Ligne 1,colonne D, sexe de l'élève Mballa incorrect\r\nM pour masculin et F pour féminin";
        // The messages are compared character for character, spacing after the commas included, so
        // every message text is pinned exactly.
        QTest::newRow("sex with matricules")
            << true << Rows{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie"), QStringLiteral("G"))}
            << "Classe de 6EA, Ligne 1, colonne E, sexe de l'élève de matricule M1 incorrect\r\nM pour masculin et F pour "
               "féminin";
        // Only O, N or an empty cell are accepted; the whole word "Oui" is refused.
        QTest::newRow("repeating")
            << true << Rows{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie"), QStringLiteral("F"),
                                    QStringLiteral("04/03/2013"), QStringLiteral("Oui"))}
            << "Classe de 6EA, Ligne 1, colonne H, valeur incorrecte (Elève en redoublant ou pas)\r\nO pour OUI et (N ou "
               "rien) pour NON";
        // Matricules within the workbook are compared without regard to case: "m1" on row 3
        // collides with "M1" on row 1.
        QTest::newRow("matricule twice in the workbook")
            << true << Rows{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie")),
                            rowWith(QStringLiteral("M2"), QStringLiteral("Atangana"), QStringLiteral("Luc")),
                            rowWith(QStringLiteral("m1"), QStringLiteral("Ebode"), QStringLiteral("Anne"))}
            << "Classe de 6EA, Ligne 3, colonne A, le matricule m1 figure déjà à la ligne 1 du classeur.";
        // OLD1 was registered by init(), so a workbook row cannot take it.
        QTest::newRow("matricule already held")
            << true << Rows{rowWith(QStringLiteral("OLD1"), QStringLiteral("Ngono"), QStringLiteral("Marie"))}
            << "Classe de 6EA, Ligne 1, colonne A, le matricule OLD1 est déjà attribué à une personne enregistrée.";
        // One character over the 100 allowed for a name.
        QTest::newRow("name too long")
            << true << Rows{rowWith(QStringLiteral("M1"), QString(101, QLatin1Char('N')), QStringLiteral("Marie"))}
            << "Classe de 6EA, Ligne 1, colonne C, le nom dépasse 100 caractères.";
    }
    // The refusal message is compared, then written() shows the refusal left every table as it
    // was.
    void faultyRowsAreRefusedAndNothingIsWritten()
    {
        QFETCH(bool, avecMatricule);
        QFETCH(Rows, rows);
        QFETCH(QString, message);
        const int before = written();
        QCOMPARE(refusal([&] {
                     importeleve::importer(book(QStringLiteral("faute"), rows), QStringLiteral("6EA"), options(avecMatricule));
                 }),
                 message);
        QCOMPARE(written(), before);
    }

    // Each refusal comes from an import that was given only one problem, so each message is tied
    // to its own check.
    void workbookChecksBeforeReading()
    {
        const Rows one{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie"))};
        // An empty path is refused before any file is opened.
        QCOMPARE(refusal([&] { importeleve::importer(QString(), QStringLiteral("6EA"), options(true)); }),
                 QStringLiteral("Aucun fichier sélectionné."));
        const QString path = book(QStringLiteral("une"), one);
        QCOMPARE(refusal([&] { importeleve::importer(path, QString(), options(true)); }),
                 QStringLiteral("Aucune classe sélectionnée."));
        // With two sheets, the message of the layout without matricules also says the sheet must
        // carry the class's name.
        const QString deux = book(QStringLiteral("deux"), one, 2);
        QCOMPARE(refusal([&] { importeleve::importer(deux, QStringLiteral("6EA"), options(true)); }),
                 QStringLiteral("Le classeur ") + deux + QStringLiteral(" doit avoir une seule feuille."));
        QCOMPARE(refusal([&] { importeleve::importer(deux, QStringLiteral("6EA"), options(false)); }),
                 QStringLiteral("Le classeur ") + deux +
                     QStringLiteral(" doit avoir une seule feuille qui porte le nom de la classe."));
        // With valid inputs and no rights the import is refused with the common missing-right
        // text.
        session().Droits.clear();
        QCOMPARE(refusal([&] { importeleve::importer(path, QStringLiteral("6EA"), options(true)); }), missingRightText());
        // Only OLD1 is in personne, so none of these refusals wrote a person.
        QCOMPARE(db->count(QStringLiteral("personne")), 1);
    }

    // The second row's matricule cell is absent, so reading stops there and the third row is never
    // imported.
    void emptyKeyCellEndsTheList()
    {
        Rows rows{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie")),
                  rowWith(QString(), QStringLiteral("Sans matricule"), QStringLiteral("Jamais lu")),
                  rowWith(QStringLiteral("M3"), QStringLiteral("Ebode"), QStringLiteral("Anne"))};
        importeleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(
            r = importeleve::importer(book(QStringLiteral("vide"), rows), QStringLiteral("6EA"), options(true)));
        QCOMPARE(r.matricules, QStringList{QStringLiteral("M1")});
        // 2 is OLD1 plus M1; M3 after the gap is not read.
        QCOMPARE(db->count(QStringLiteral("eleve")), 2);
    }

    // Text cells keep their zeros, and so do numbers shown with leading zeros.
    void leadingZerosAreKept()
    {
        TWorkbookWriter w;
        TWorksheetWriter &s = w.sheet();
        s.setName(QStringLiteral("6EA"));
        const QStringList a = rowWith(QStringLiteral("000451"), QStringLiteral("Ngono"), QStringLiteral("Marie"));
        for (int c = 0; c < a.size(); ++c)
            if (!a[c].isEmpty())
                s.write(1, c + 1, a[c]);
        // The number 452 shown through the format 000000 must come back as the text 000452.
        s.write(2, 1, 452);
        TCellStyle zeros;
        zeros.numberFormat = QStringLiteral("000000");
        s.setStyle(QStringLiteral("A2"), zeros);
        s.write(2, 3, QStringLiteral("Atangana"));
        s.write(2, 5, QStringLiteral("M"));
        // The phone 699001122 shown through a ten-digit format must be stored as 0699001122.
        s.write(2, 9, 699001122);
        TCellStyle phone;
        phone.numberFormat = QStringLiteral("0000000000");
        s.setStyle(QStringLiteral("I2"), phone);
        const QString path = w.save(dir.filePath(QStringLiteral("zeros.xlsx")));
        importeleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = importeleve::importer(path, QStringLiteral("6EA"), options(true)));
        QCOMPARE(r.matricules, (QStringList{QStringLiteral("000451"), QStringLiteral("000452")}));
        QCOMPARE(db->scalar(QStringLiteral("SELECT tel FROM personne WHERE mat = '000452'")).toString(),
                 QStringLiteral("0699001122"));
    }

    // An Excel 2003 workbook, its birth date typed as a date cell.
    void importsAnExcel2003Workbook()
    {
        // Writing a .xls needs python3 with the xlwt module; the test is skipped if that script
        // fails.
        const QString path = dir.filePath(QStringLiteral("classe2003.xls"));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import datetime, sys, xlwt\n"
                                "wb = xlwt.Workbook(encoding='utf-8')\n"
                                "ws = wb.add_sheet('6EA')\n"
                                "row = ['00777', '', 'Ébodé', 'Anne', 'F', None, 'Kribi', 'N', 699445566]\n"
                                "for c, v in enumerate(row):\n"
                                "    if v is not None: ws.write(0, c, v)\n"
                                "ws.write(0, 5, datetime.date(2013, 3, 4), xlwt.easyxf(num_format_str='DD/MM/YYYY'))\n"
                                "wb.save(sys.argv[1])\n"),
                 path});
        // Waits up to 60 seconds for the script.
        QVERIFY(p.waitForFinished(60000));
        if (p.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("python3 with xlwt is needed: ") + QString::fromUtf8(p.readAllStandardError())));
        importeleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = importeleve::importer(path, QStringLiteral("6EA"), options(true)));
        QCOMPARE(r.matricules, QStringList{QStringLiteral("00777")});
        QSqlQuery q = db->exec(QStringLiteral("SELECT P.nom, P.tel, E.dnais FROM personne P JOIN eleve E ON E.mat = P.mat "
                                              "WHERE P.mat = '00777'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Ébodé"));
        // The numeric phone 699445566 with no format is stored as its digits alone.
        QCOMPARE(q.value(1).toString(), QStringLiteral("699445566"));
        QCOMPARE(q.value(2).toDate(), QDate(2013, 3, 4));
    }

    // The question is asked for the second row of the same name, while no
    // transaction is open; "Non" leaves that row out.
    void sameNameTwiceAsksOnceBeforeWriting()
    {
        // txPrompts records whether a transaction was open when it was asked.
        setPromptService(&txPrompts);
        txPrompts.clear();
        txPrompts.openWhenAsked.clear();
        txPrompts.answers = {false};
        // The names differ only by a trailing space and the space in "Marie Claire"; the import
        // treats them as the same student.
        Rows rows{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie Claire")),
                  rowWith(QStringLiteral("M2"), QStringLiteral("Ngono "), QStringLiteral("MarieClaire"))};
        importeleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(
            r = importeleve::importer(book(QStringLiteral("doublons"), rows), QStringLiteral("6EA"), options(true, false)));
        // The question quotes the second row's name with its trailing space gone.
        QCOMPARE(txPrompts.texts(TPromptService::Kind::Question),
                 QStringList{QStringLiteral("L'élève ayant pour nom et prénom Ngono MarieClaire existe déjà, voulez-vous "
                                            "quand-même ajouter?")});
        QCOMPARE(txPrompts.openWhenAsked, QList<bool>{false});
        // The "Non" answer leaves M2 out, counted as ignored.
        QCOMPARE(importeleve::texteResultat(r), QStringLiteral("Total: 2\r\nImportés: 1\r\nIgnoré: 1"));
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'M2'")), 0);

        // A student already registered counts too; "Oui" imports him all the same.
        txPrompts.clear();
        txPrompts.answers = {true};
        QVERIFY_THROWS_NO_EXCEPTION(r = importeleve::importer(
                                        book(QStringLiteral("existant"),
                                             {rowWith(QStringLiteral("M9"), QStringLiteral("Abena"), QStringLiteral("Luc"))}, 1,
                                             QStringLiteral("6EB")),
                                        QStringLiteral("6EB"), options(true, false)));
        QCOMPARE(txPrompts.texts(TPromptService::Kind::Question).size(), 1);
        QCOMPARE(r.importes, 1);
        // No question came beyond the one scripted answer.
        QCOMPARE(txPrompts.unplanned, 0);
    }

    // Which rows are asked about never depends on the answers: a repeated name
    // is asked about on every repeat even after a "Non", the first row of a
    // name no student holds never is, and a name a student holds always is.
    void sameNameQuestionsDoNotDependOnTheAnswers_data()
    {
        QTest::addColumn<QList<QStringList>>("names");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("imported");
        // Rows 2 and 3 repeat row 1, so both are asked about; the first is declined and the second
        // accepted, giving M1 and M3.
        QTest::newRow("repeated new name, first repeat declined")
            << QList<QStringList>{{"Ngono", "Marie"}, {"Ngono", "Marie"}, {"Ngono", "Marie"}} << QList<bool>{false, true}
            << QStringList{"M1", "M3"};
        QTest::newRow("repeated new name, both repeats declined")
            << QList<QStringList>{{"Ngono", "Marie"}, {"Ngono", "Marie"}, {"Ngono", "Marie"}} << QList<bool>{false, false}
            << QStringList{"M1"};
        // Both rows carry OLD1's name, so both are asked about even after the first "Non".
        QTest::newRow("name of a registered student, first row declined")
            << QList<QStringList>{{"Abena", "Luc"}, {"Abena", "Luc"}} << QList<bool>{false, true} << QStringList{"M2"};
        QTest::newRow("registered name then a new one")
            << QList<QStringList>{{"Abena", "Luc"}, {"Fouda", "Paul"}} << QList<bool>{true} << QStringList{"M1", "M2"};
        // No name is shared, so no answer is scripted and none may be asked for.
        QTest::newRow("different names") << QList<QStringList>{{"Ngono", "Marie"}, {"Fouda", "Paul"}} << QList<bool>{}
                                         << QStringList{"M1", "M2"};
    }
    // Builds rows M1, M2, … from the names and scripts the answers; the number of questions must
    // equal the number of answers, so which rows are asked about is fixed before any answer is
    // given.
    void sameNameQuestionsDoNotDependOnTheAnswers()
    {
        QFETCH(QList<QStringList>, names);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, imported);
        Rows rows;
        for (int i = 0; i < names.size(); ++i)
            rows << rowWith(QStringLiteral("M%1").arg(i + 1), names.at(i).at(0), names.at(i).at(1));
        for (bool a : answers)
            services.prompts.answers << a;
        importeleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = importeleve::importer(book(QStringLiteral("questions"), rows), QStringLiteral("6EA"),
                                                              options(true, false)));
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question).size(), answers.size());
        QCOMPARE(services.prompts.unplanned, 0);
        QCOMPARE(r.matricules, imported);
        // Every row not imported is counted as ignored, so ignored plus imported is the row count.
        QCOMPARE(r.ignores, int(names.size() - imported.size()));
    }

    // Another desk registers a student while the import runs: the generated
    // matricule it took is skipped, nothing is rolled back.
    void twoDesksGenerateMatriculesAtOnce()
    {
        // The same generator as the layout without matricules: 24K001, 24K002, and so on.
        db->exec(QStringLiteral("INSERT INTO generation_matricule (prefixe, infixe, suffixe, suffixe_min, suffixe_max, "
                                "suffixe_char, suffixe_serie) VALUES ('24', 'K', '*', 3, 3, '2', '0')"));
        // A second connection to the same year database plays the other desk.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(dataModule().yearConnection(), QStringLiteral("other_desk"));
        QVERIFY(other.open());
        bool once = false;
        // Runs after the first student, 24K001, is placed; the flag keeps it to one insert, taking
        // 24K002 before the import reaches the second row.
        afterPlaced = [&](const QString &) {
            if (once)
                return;
            once = true;
            TALDataModule::exec(other, QStringLiteral("INSERT INTO personne (mat, nom, typ) VALUES ('24K002', 'Autre "
                                                      "guichet', 'élève')"));
        };
        importeleve::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = importeleve::importer(
                                        book(QStringLiteral("concurrent"),
                                             {rowWithout(QStringLiteral("Mballa"), QStringLiteral("Paul")),
                                              rowWithout(QStringLiteral("Owona"), QStringLiteral("Jean"))}),
                                        QStringLiteral("6EA"), options(false)));
        // The handle must be closed and released before removeDatabase, which Qt expects of a
        // connection no longer in use.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_desk"));
        // The second student skips the taken 24K002 and gets 24K003; the first keeps 24K001.
        QCOMPARE(r.matricules, (QStringList{QStringLiteral("24K001"), QStringLiteral("24K003")}));
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat IN ('24K001', '24K003')")), 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom FROM personne WHERE mat = '24K002'")).toString(),
                 QStringLiteral("Autre guichet"));
    }

    // A matricule of the workbook taken by another desk after the check
    // (while the user answered a question): a clear refusal, and nothing of
    // the import is left.
    void matriculeTakenMeanwhileRollsBackWithAClearMessage()
    {
        // Second connection for the other desk.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(dataModule().yearConnection(), QStringLiteral("other_desk"));
        QVERIFY(other.open());
        setPromptService(&txPrompts);
        txPrompts.clear();
        // Row 1 carries OLD1's name, so a question is asked; while it is answered the other desk
        // takes M2, after the import's own check of M2.
        txPrompts.answers = {true};
        txPrompts.whileThinking = [&] {
            TALDataModule::exec(other, QStringLiteral("INSERT INTO personne (mat, nom) VALUES ('M2', 'Autre guichet')"));
        };
        const int before = written();
        // The import must catch the taken M2 again when it writes, refuse with the same message as
        // the check, and undo its own rows.
        const QString got = refusal([&] {
            importeleve::importer(book(QStringLiteral("pris"), {rowWith(QStringLiteral("M1"), QStringLiteral("Abena"),
                                                                         QStringLiteral("Luc")),
                                                                 rowWith(QStringLiteral("M2"), QStringLiteral("Ebode"),
                                                                         QStringLiteral("Anne"))}),
                                  QStringLiteral("6EA"), options(true, false));
        });
        txPrompts.whileThinking = nullptr;
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_desk"));
        QCOMPARE(got, QStringLiteral("Classe de 6EA, Ligne 2, colonne A, le matricule M2 est déjà attribué à une personne "
                                     "enregistrée."));
        // The only new row is the other desk's person; M1, placed before M2, is rolled back.
        QCOMPARE(written(), before + 1); // the other desk's person only
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("mat = 'M1'")), 0);
    }

    void screenImportsAndShowsTheSummary()
    {
        // The screenshot is saved under the test output directory.
        TImportEleveFromExcel screen;
        screen.grab().save(testOutputDir(QStringLiteral("students")) + QStringLiteral("/import_eleves.png"));
        QCOMPARE(screen.windowTitle().endsWith(QStringLiteral(" - Importation de la liste des élèves")), true);
        auto *classe = testsupport::child<QComboBox>(&screen, QStringLiteral("ComboBoxClasse"));
        // The fixture's school offers four classes.
        QVERIFY(classe && classe->count() == 4);
        classe->setCurrentIndex(classe->findText(QStringLiteral("6ème B"), Qt::MatchContains));
        QVERIFY(classe->currentIndex() >= 0);
        // The first scripted answer is the file the browse button receives.
        services.prompts.answers = {book(QStringLiteral("ecran"),
                                         {rowWith(QStringLiteral("S1"), QStringLiteral("Ngono"), QStringLiteral("Marie"))}, 1,
                                         QStringLiteral("6EB"))};
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnParcourir")), Qt::LeftButton);
        QVERIFY(!testsupport::child<QLineEdit>(&screen, QStringLiteral("EditFichier"))->text().isEmpty());
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnImporter")), Qt::LeftButton);
        // The summary is shown through the prompt service, and the success sound is played.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Total: 1\r\nImportés: 1\r\nIgnoré: 0"));
        QCOMPARE(services.sounds.played.last(), TSound::Succes);
        QCOMPARE(db->scalar(QStringLiteral("SELECT idclasse FROM eleve WHERE mat = 'S1'")).toString(), QStringLiteral("6EB"));
    }

    // A sheet that does not carry the chosen class's code is imported only
    // once the user has agreed to put its students in that class.
    void sheetNamedOtherwiseThanTheClass_data()
    {
        QTest::addColumn<QString>("feuille");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<bool>("autre");
        QTest::newRow("the class's code") << "6EB" << "6EB" << false;
        QTest::newRow("the code in other letters") << "6eb" << "6EB" << false;
        QTest::newRow("the code as a sheet name can hold it") << "6_C" << "6/C" << false;
        QTest::newRow("another class") << "6EA" << "6EB" << true;
        QTest::newRow("the spreadsheet's own name") << "Feuil1" << "6EB" << true;
    }
    // Adds class 6/C of level 6E so a code holding "/" can be chosen.
    void sheetNamedOtherwiseThanTheClass()
    {
        QFETCH(QString, feuille);
        QFETCH(QString, classe);
        QFETCH(bool, autre);
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue) VALUES ('6/C', '6ème C', '6E', 1)"));
        const QString path =
            book(QStringLiteral("feuille"), {rowWith(QStringLiteral("F1"), QStringLiteral("Ngono"), QStringLiteral("Marie"))}, 1,
                 feuille);
        importeleve::Classeur c;
        // ouvrir reads the workbook's sheet name without importing anything.
        QVERIFY_THROWS_NO_EXCEPTION(c = importeleve::ouvrir(path, classe, options(true)));
        QCOMPARE(c.feuille, feuille);
        const QString debut = QStringLiteral("La feuille du classeur ") + path + QStringLiteral(" porte le nom ") + feuille +
                              QStringLiteral(" et non le code de la classe ") + classe;
        // questionFeuille returns the question text when the sheet name does not match the class,
        // and an empty string when it does.
        QCOMPARE(importeleve::questionFeuille(c, classe),
                 autre ? debut + QStringLiteral(".\r\nVoulez-vous quand même importer ses élèves en classe de ") + classe +
                             QStringLiteral(" ?")
                       : QString());
        const int before = written();
        if (autre) {
            // Without the user's word nothing is written.
            QCOMPARE(refusal([&] { importeleve::importer(path, classe, options(true)); }),
                     debut + QStringLiteral(" : aucun élève n'a été importé."));
            QCOMPARE(written(), before);
        }
        importeleve::Options o = options(true);
        o.autreFeuilleAcceptee = autre;
        // With the option set as the sheet needs, the import is accepted and places the student in
        // the chosen class, not the class of the sheet name.
        QCOMPARE(refusal([&] { importeleve::importer(path, classe, o); }), QStringLiteral("<accepted>"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT idclasse FROM eleve WHERE mat = 'F1'")).toString(), classe);
    }

    // The screen asks; "Oui" imports into the chosen class, "Non" writes nothing.
    void screenAsksBeforeImportingAnotherClassesSheet_data()
    {
        QTest::addColumn<bool>("oui");
        QTest::newRow("Oui") << true;
        QTest::newRow("Non") << false;
    }
    void screenAsksBeforeImportingAnotherClassesSheet()
    {
        QFETCH(bool, oui);
        TImportEleveFromExcel screen;
        auto *classe = testsupport::child<QComboBox>(&screen, QStringLiteral("ComboBoxClasse"));
        QVERIFY(classe);
        classe->setCurrentIndex(classe->findText(QStringLiteral("6ème B"), Qt::MatchContains));
        QVERIFY(classe->currentIndex() >= 0);
        const QString path =
            book(QStringLiteral("de6EA"), {rowWith(QStringLiteral("S2"), QStringLiteral("Ngono"), QStringLiteral("Marie"))});
        // Scripted answers in order: the file for the browse button, then the answer to the sheet
        // question.
        services.prompts.answers = {path, oui};
        const int before = written();
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnParcourir")), Qt::LeftButton);
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnImporter")), Qt::LeftButton);
        // The sheet question is asked exactly once by the screen.
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question),
                 QStringList{QStringLiteral("La feuille du classeur ") + path +
                             QStringLiteral(" porte le nom 6EA et non le code de la classe 6EB.\r\nVoulez-vous quand même "
                                            "importer ses élèves en classe de 6EB ?")});
        QCOMPARE(services.prompts.unplanned, 0);
        if (oui) {
            QCOMPARE(services.prompts.lastText(), QStringLiteral("Total: 1\r\nImportés: 1\r\nIgnoré: 0"));
            QCOMPARE(services.sounds.played.last(), TSound::Succes);
            QCOMPARE(db->scalar(QStringLiteral("SELECT idclasse FROM eleve WHERE mat = 'S2'")).toString(),
                     QStringLiteral("6EB"));
        } else {
            // After "Non" no summary is shown, no success sound is played, and nothing is written.
            QCOMPARE(services.prompts.texts(TPromptService::Kind::Information), QStringList());
            QVERIFY(!services.sounds.played.contains(TSound::Succes));
            QCOMPARE(written(), before);
        }
    }

    // The widths of the columns written: a cell as long as its column is
    // stored whole, one character more is refused before anything is written.
    void cellsUpToTheirColumnsWidth_data()
    {
        QTest::addColumn<QStringList>("row");
        // An empty message means the row must be imported and stored unchanged.
        QTest::addColumn<QString>("message"); // empty: imported
        // Starts from a valid row and replaces one cell.
        const auto with = [](int col, const QString &text) {
            QStringList r = rowWith(QStringLiteral("L1"), QStringLiteral("Ngono"), QStringLiteral("Marie"));
            r[col] = text;
            return r;
        };
        QTest::newRow("name as wide as its column") << with(2, QString(100, QLatin1Char('N'))) << QString();
        // 100 accented letters pass, so widths are counted in characters and not in UTF-8 bytes,
        // where each would take two.
        QTest::newRow("accented name as wide as its column") << with(2, QString(100, QChar(0xC9))) << QString();
        QTest::newRow("name one character too long")
            << with(2, QString(101, QLatin1Char('N'))) << "Classe de 6EA, Ligne 1, colonne C, le nom dépasse 100 caractères.";
        QTest::newRow("matricule as wide as its column") << with(0, QString(40, QLatin1Char('7'))) << QString();
        QTest::newRow("matricule one character too long")
            << with(0, QString(41, QLatin1Char('7')))
            << "Classe de 6EA, Ligne 1, colonne A, le matricule dépasse 40 caractères.";
        // Every other column written, each as wide as it may be.
        QStringList all = with(0, QString(40, QLatin1Char('M')));
        // Widths used: national matricule 50, first names and birthplace 100, phone 50, father,
        // mother and guardian 150, nationality 50.
        all[1] = QString(50, QLatin1Char('B'));
        all[2] = QString(100, QLatin1Char('C'));
        all[3] = QString(100, QLatin1Char('D'));
        all[6] = QString(100, QLatin1Char('G'));
        all[8] = QString(50, QLatin1Char('9'));
        all[10] = QString(150, QLatin1Char('K'));
        all[11] = QString(150, QLatin1Char('L'));
        all[12] = QString(150, QLatin1Char('M'));
        all[13] = QString(50, QLatin1Char('N'));
        QTest::newRow("every cell as wide as its column") << all << QString();
        QStringList tel = all;
        // 51 digits, one over the phone width.
        tel[8] += QLatin1Char('9');
        QTest::newRow("phone one character too long")
            << tel << "Classe de 6EA, Ligne 1, colonne I, le téléphone dépasse 50 caractères.";
        QStringList pere = all;
        pere[10] += QLatin1Char('K');
        QTest::newRow("father one character too long")
            << pere << "Classe de 6EA, Ligne 1, colonne K, le nom du père dépasse 150 caractères.";
    }
    // A refused row must leave written() unchanged; an accepted one must read back whole.
    void cellsUpToTheirColumnsWidth()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, message);
        const int before = written();
        const QString got = refusal([&] { importeleve::importer(book(QStringLiteral("largeur"), {row}), QStringLiteral("6EA"), options(true)); });
        if (!message.isEmpty()) {
            QCOMPARE(got, message);
            QCOMPARE(written(), before);
            return;
        }
        QCOMPARE(got, QStringLiteral("<accepted>"));
        QSqlQuery q = db->exec(QStringLiteral("SELECT P.mat, E.mat_nationnal, P.nom, P.pnom, E.lnais, P.tel, E.pere, E.mere, "
                                              "E.tuteur, P.nat FROM personne P JOIN eleve E ON E.mat = P.mat WHERE P.mat = :m"),
                               {{QStringLiteral("m"), row[0]}});
        QVERIFY(q.next());
        // Row cells in query order: matricule, national matricule, name, first names, birthplace,
        // phone, father, mother, guardian.
        const QList<int> cols{0, 1, 2, 3, 6, 8, 10, 11, 12};
        for (int i = 0; i < cols.size(); ++i)
            QCOMPARE(q.value(i).toString(), row[cols[i]]);
        // The nationality is compared only when the row gives one.
        if (!row[13].isEmpty())
            QCOMPARE(q.value(9).toString(), row[13]);
    }

    // A failure of the server while the rows are checked names the row with
    // its date text and gives the server's own error, behind the common
    // message once.
    void serverErrorWhileCheckingNamesTheRow()
    {
        // Renaming age_max makes the age-limit lookup fail on the server while row 1's birth date
        // is checked.
        db->exec(QStringLiteral("ALTER TABLE configuration CHANGE age_max age_plafond INT NULL"));
        const Rows rows{rowWith(QStringLiteral("M1"), QStringLiteral("Ngono"), QStringLiteral("Marie")),
                        rowWith(QStringLiteral("M2"), QStringLiteral("Ebode"), QStringLiteral("Anne"))};
        const QString got = refusal(
            [&] { importeleve::importer(book(QStringLiteral("panne"), rows), QStringLiteral("6EA"), options(true)); });
        const QString ligne =
            QStringLiteral("Classe de 6EA, Ligne 1,colonne F, date de naissance de l'élève de matricule M1 incorrecte.\r\n");
        // The import itself reports the failing row and the server's error mentioning age_max,
        // without the "Opération annulée" prefix.
        QVERIFY2(got.startsWith(QStringLiteral("<failed> ") + ligne), qPrintable(got));
        QVERIFY2(got.contains(QLatin1String("age_max")), qPrintable(got));
        QVERIFY2(!got.contains(QStringLiteral("Opération annulée")), qPrintable(got));

        TImportEleveFromExcel screen;
        auto *classe = testsupport::child<QComboBox>(&screen, QStringLiteral("ComboBoxClasse"));
        classe->setCurrentIndex(classe->findText(QStringLiteral("6ème A"), Qt::MatchContains));
        QVERIFY(classe->currentIndex() >= 0);
        services.prompts.answers = {book(QStringLiteral("panne"), rows)};
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnParcourir")), Qt::LeftButton);
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnImporter")), Qt::LeftButton);
        const QString shown = services.prompts.lastText();
        // The screen adds "Une erreur est survenue. Opération annulée." in front, once only.
        QVERIFY2(shown.startsWith(QStringLiteral("Une erreur est survenue. Opération annulée.\r\n") + ligne), qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("Opération annulée")), 1);
        QCOMPARE(services.sounds.played.last(), TSound::Echec);
        // Only OLD1 remains, so the failure wrote no student.
        QCOMPARE(db->count(QStringLiteral("eleve")), 1);
    }

    // A student imported without a birth date keeps none: his file can be
    // saved by a user who may not change the date, and the screen of one who
    // may does not make one up.
    void studentWithoutBirthDateCanBeModified()
    {
        // N1 is imported with no birth date.
        QVERIFY_THROWS_NO_EXCEPTION(importeleve::importer(
            book(QStringLiteral("sansdate"),
                 {rowWith(QStringLiteral("N1"), QStringLiteral("Essomba"), QStringLiteral("Paul"), QStringLiteral("M"), QString())}),
            QStringLiteral("6EA"), options(true)));
        const QString dnais = QStringLiteral("SELECT dnais FROM eleve WHERE mat = 'N1'");
        QVERIFY(db->scalar(dnais).isNull());

        // This user may modify a student but not his birth date.
        session().Droits = QStringList{QStringLiteral("ELEVE_MODIFICATION")};
        std::optional<TFicheEleve> e;
        QVERIFY_THROWS_NO_EXCEPTION(e = chargerFicheEleve(QStringLiteral("N1")));
        QVERIFY(e);
        e->telephone = QStringLiteral("677889900");
        // Saving a phone change is accepted and the birth date stays NULL.
        QCOMPARE(refusal([&] { modifierEleve(*e, {}); }), QStringLiteral("<accepted>"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT tel FROM personne WHERE mat = 'N1'")).toString(),
                 QStringLiteral("677889900"));
        QVERIFY(db->scalar(dnais).isNull());

        // Now the user may also change the birth date.
        session().Droits << QStringLiteral("ELEVE_MODIFICATION_DATE_NAISSANCE");
        session().CanEditArchive = true;
        {
            // The block destroys this screen before the next one is built.
            TModifElv screen(QStringLiteral("N1"));
            QVERIFY(screen.loaded());
            auto *date = testsupport::child<QDateEdit>(&screen, QStringLiteral("DateTimePickerDateNaissance"));
            QVERIFY(date);
            // The date field shows blank rather than a default date.
            QCOMPARE(date->text().trimmed(), QString());
            QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
            // Saving the untouched screen plays no failure sound and keeps the date NULL.
            QVERIFY2(!services.sounds.played.contains(TSound::Echec), qPrintable(services.prompts.lastText()));
            QVERIFY(db->scalar(dnais).isNull());
        }
        // A date typed there is stored.
        TModifElv screen(QStringLiteral("N1"));
        auto *date = testsupport::child<QDateEdit>(&screen, QStringLiteral("DateTimePickerDateNaissance"));
        // A date set in the field is stored by the save button.
        date->setDate(QDate(2012, 9, 3));
        QTest::mouseClick(testsupport::child<QPushButton>(&screen, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(db->scalar(dnais).toDate(), QDate(2012, 9, 3));
    }
};

TUITIONIX_TEST_MAIN(TestImportEleve)
} // namespace tst_importeleve

#include "tst_importeleve.moc"
