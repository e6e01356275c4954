/*
 * Tests the class side of the school module against a fresh TestDatabase seeded by init with two
 * languages, two sections, three levels, an exam linked to one of two series, a room and four
 * classes. The choosers loaders fill a QComboBox with TCClasse objects that the box owns and that
 * combo::freeAll releases. classeops and niveauops carry the writing rules, and each checks the
 * user's right and whether the year can be edited before it writes. TFormManageClasse is driven
 * through its public widgets. Two tests write through a second connection, OtherDesk, while a
 * TTransactionGuard is open, to show that the student and rank checks see rows written after this
 * desk's snapshot.
 */
#include "SchoolFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "school/SchoolOps.h"
#include "school/SchoolUi.h"
#include "school/UnitManageClasse.h"
#include "school/ClasseOps.h"
#include "school/UnitNiveau.h"
#include "school/UniteCClasse.h"
#include "ui/ComboLoader.h"
#include "core/ReferenceRules.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QtTest>
#include "SecondDesk.h"
#include "TestMain.h"

namespace tst_classe {

using seconddesk::OtherDesk;

using testsupport::refusal;

// Class objects, their loaders, the writing rules and the management screen.
class TestClasse : public QObject {
    Q_OBJECT
    TestServices services;
    // Built by init and reset by cleanup, so every test starts from the same seed.
    std::unique_ptr<TestDatabase> db;
    // These are ids returned by the fixture helpers in init, kept so that rows and expected values
    // can refer to them; they are 0 until init runs.
    int fr = 0, en = 0, secFr = 0, secEn = 0, serieA = 0, examen = 0, salle = 0;

    // The default arguments are typed null QVariants, so they bind as SQL NULL. Series, head
    // teacher and room stay empty unless a caller passes them.
    void classe(const QString &code, const QString &lib, const QString &niv, const QVariant &langue,
                const QVariant &serie = QVariant(QMetaType::fromType<int>()),
                const QVariant &prof = QVariant(QMetaType::fromType<QString>()),
                const QVariant &idSalle = QVariant(QMetaType::fromType<int>()))
    {
        db->exec(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue, serie, prof_titulaire, id_salle) "
                                "VALUES (:c, :l, :n, :la, :s, :p, :sa)"),
                 {{QStringLiteral("c"), code}, {QStringLiteral("l"), lib}, {QStringLiteral("n"), niv},
                  {QStringLiteral("la"), langue}, {QStringLiteral("s"), serie}, {QStringLiteral("p"), prof},
                  {QStringLiteral("sa"), idSalle}});
    }
    // exclu and en_regle are passed as the strings 0 or 1; sexe defaults to M.
    void eleve(const QString &mat, const QVariant &classe, const QString &exclu = QStringLiteral("0"),
               const QString &enRegle = QStringLiteral("0"), const QVariant &sexe = QStringLiteral("M"))
    {
        db->exec(QStringLiteral("INSERT INTO eleve (mat, sexe, idclasse, exclu, en_regle) VALUES (:m, :s, :c, :x, :r)"),
                 {{QStringLiteral("m"), mat}, {QStringLiteral("s"), sexe}, {QStringLiteral("c"), classe},
                  {QStringLiteral("x"), exclu}, {QStringLiteral("r"), enRegle}});
    }
    // Reads the TCClasse attached to each item rather than the item text, so the all-classes item
    // shows up under its code.
    static QStringList codes(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << combo::objectAt<TCClasse>(box, i)->GetCode();
        return out;
    }
    // When the text is missing, QVERIFY2 records a failure naming it and returns from this helper
    // without touching the selection.
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    // The grid's column 0 holds the class code, and -1 is returned when the code is not shown.
    static int rowOf(QTableWidget *g, const QString &code)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0)->text() == code)
                return r;
        return -1;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        session().Login = QStringLiteral("admin");
        // The class right and an editable year are the baseline; tests that need something else
        // change the session after init.
        session().Droits = QStringList{QStringLiteral("GESTION_CLASSES")};
        session().CanEditArchive = true;
        fr = fixture::langue(*db, QStringLiteral("FR"), QStringLiteral("Français"));
        en = fixture::langue(*db, QStringLiteral("EN"), QStringLiteral("Anglais"));
        secFr = fixture::section(*db, QStringLiteral("FRA"), QStringLiteral("Francophone"), fr);
        secEn = fixture::section(*db, QStringLiteral("ANG"), QStringLiteral("Anglophone"), en);
        // The exam is linked only to Série A. Série C stays unlinked, which lets the screen test
        // tell exam-bound series apart from the full list.
        examen = fixture::insertNom(*db, QStringLiteral("examens"), QStringLiteral("Baccalauréat"));
        serieA = fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("Série A"));
        fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("Série C"));
        db->exec(QStringLiteral("INSERT INTO examens_series (num_examen, num_serie) VALUES (:e, :s)"),
                 {{QStringLiteral("e"), examen}, {QStringLiteral("s"), serieA}});
        salle = fixture::insertNom(*db, QStringLiteral("salle"), QStringLiteral("Salle 1"));
        // Ranks: 6E is 1 and TLE is 2 in the French section, and F1 is 1 in the English section.
        // Only TLE carries the exam.
        fixture::niveau(*db, QStringLiteral("6E"), QStringLiteral("Sixième"), 1, secFr);
        fixture::niveau(*db, QStringLiteral("TLE"), QStringLiteral("Terminale"), 2, secFr, examen);
        fixture::niveau(*db, QStringLiteral("F1"), QStringLiteral("Form one"), 1, secEn);
        classe(QStringLiteral("6E1"), QStringLiteral("Sixième 1"), QStringLiteral("6E"), fr);
        // Only TA has a series, head teacher P01 and the room; the other classes leave these NULL.
        classe(QStringLiteral("TA"), QStringLiteral("Terminale A"), QStringLiteral("TLE"), fr, serieA,
               QStringLiteral("P01"), salle);
        classe(QStringLiteral("F1A"), QStringLiteral("Form one A"), QStringLiteral("F1"), en);
        // Never given a language: in no list.
        classe(QStringLiteral("NOL"), QStringLiteral("Sans langue"), QStringLiteral("6E"), QVariant(QMetaType::fromType<int>()));
        // F1A gets teacher P02 for MATH and 6E1 a lesson in Salle 1; these rows feed the teacher
        // and room loaders.
        db->exec(QStringLiteral("INSERT INTO classe_matiere (classe, matiere, enseignant) VALUES ('F1A', 'MATH', 'P02')"));
        db->exec(QStringLiteral("INSERT INTO classe_lecon (code_classe, id_salle) VALUES ('6E1', :s)"), {{QStringLiteral("s"), salle}});
        services.reset();
    }
    void cleanup() { db.reset(); }

    // ---- loaders

    void loaders_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("firstText");
        // This is the code and the text of the item that loaders add when asked to.
        const QString all = QStringLiteral("Toute les classes");
        // A blank level together with the all item loads every class that has a language, so NOL
        // is left out.
        QTest::newRow("all classes with the all item") << 0 << QStringList{all, "6E1", "F1A", "TA"} << all;
        QTest::newRow("one level") << 1 << QStringList{"6E1"} << "Sixième 1";
        QTest::newRow("one section") << 2 << QStringList{"6E1", "TA"} << "Sixième 1";
        // 6E belongs to the French section, so asking for it in the English section loads nothing,
        // and currentIndex stays -1.
        QTest::newRow("level and section disagree") << 3 << QStringList{} << QString();
        // The ranks list (2) in the French section gives TA, displayed with its code in brackets.
        QTest::newRow("ranks list") << 4 << QStringList{"TA"} << "[TA] - Terminale A";
        // Ranks 1 and 3 in every section (-1) give 6E1 and F1A, since no level has rank 3.
        QTest::newRow("ranks list, all sections") << 5 << QStringList{all, "6E1", "F1A"} << all;
        QTest::newRow("head teacher") << 6 << QStringList{"TA"} << "Terminale A";
        QTest::newRow("teacher of a subject") << 7 << QStringList{"F1A"} << "Form one A";
        QTest::newRow("room of a lesson") << 8 << QStringList{"6E1"} << "Sixième 1";
    }
    void loaders()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, expected);
        QFETCH(QString, firstText);
        QComboBox box;
        const QString y = db->yearCode();
        switch (variant) {
        case 0: choosers::LoadComboboxClasse(&box, y, QStringLiteral(" "), true); break;
        case 1: choosers::LoadComboboxClasse(&box, y, QStringLiteral("6E"), false); break;
        case 2: choosers::LoadComboboxClasse(&box, y, QString(), secFr, false); break;
        case 3: choosers::LoadComboboxClasse(&box, y, QStringLiteral("6E"), secEn, false); break;
        case 4: choosers::LoadComboboxClasseByListeOrdreNiveauIdSection(&box, y, QStringLiteral("(2)"), secFr, false); break;
        case 5: choosers::LoadComboboxClasseByListeOrdreNiveauIdSection(&box, y, QStringLiteral("(1, 3)"), -1, true); break;
        case 6: choosers::LoadComboboxClasseByProfTitutalire(&box, y, QString(), QStringLiteral("P01"), false); break;
        case 7: choosers::LoadComboboxClasseByEnseignant(&box, y, QString(), QStringLiteral("P02"), false); break;
        case 8: choosers::LoadComboboxClasseByIdSalle(&box, y, QString(), salle, false); break;
        }
        // Items are read by their attached objects, so the all item appears as Toute les classes.
        QStringList got = codes(&box);
        // Same rank: the order among levels of equal rank is the server's.
        if (variant == 0 || variant == 5)
            std::sort(got.begin() + 1, got.end());
        QCOMPARE(got, expected);
        // A non-empty load selects its first item.
        QCOMPARE(box.currentIndex(), expected.isEmpty() ? -1 : 0);
        if (!expected.isEmpty())
            QCOMPARE(box.currentText(), firstText);
        // The box owns one TCClasse per item, the all item included. freeAll releases them and
        // also empties the box.
        QCOMPARE(combo::ownedCount(&box), int(expected.size()));
        combo::freeAll(&box);
        QCOMPARE(box.count(), 0);
        QCOMPARE(combo::ownedCount(&box), 0);
    }

    void allItemAndLoadedObjects()
    {
        QComboBox box;
        choosers::LoadComboboxClasse(&box, db->yearCode(), QStringLiteral("TLE"), true);
        // The all item is a placeholder: effectif and minimum coefficient are -1, and it has no
        // level, language, series or room.
        const TCClasse *tous = combo::objectAt<TCClasse>(&box, 0);
        QCOMPARE(tous->GetCode(), QStringLiteral("Toute les classes"));
        QCOMPARE(tous->GetEffectif(), -1);
        QCOMPARE(tous->GetMinCoefficient(), -1.0);
        QVERIFY(!tous->GetCNiveau() && !tous->GetLangue() && !tous->GetSerie() && !tous->GetSalle());
        // TA comes with its level, language, series and room filled in, but GetTitulaire is null
        // although P01 is stored for it.
        const TCClasse *ta = combo::objectAt<TCClasse>(&box, 1);
        QCOMPARE(ta->GetCNiveau()->GetCode(), QStringLiteral("TLE"));
        QCOMPARE(ta->GetCNiveau()->GetOrdre(), 2);
        QCOMPARE(ta->GetLangue()->GetId(), fr);
        QCOMPARE(ta->GetSerie()->GetNom(), QStringLiteral("Série A"));
        QCOMPARE(ta->GetSalle()->GetNom(), QStringLiteral("Salle 1"));
        QVERIFY(!ta->GetTitulaire());
        // A deep copy outlives the list.
        const TCClasse copie(*ta);
        // The copy's series and level must still read correctly after the box's objects are freed.
        combo::freeAll(&box);
        QCOMPARE(copie.GetSerie()->GetNum(), serieA);
        QCOMPARE(copie.GetCNiveau()->GetNom(), QStringLiteral("Terminale"));
    }

    void loaderRefusals_data()
    {
        QTest::addColumn<bool>("withBox");
        QTest::addColumn<QString>("annee");
        QTest::addColumn<QString>("ranks");
        QTest::addColumn<QString>("message");
        // The year is real here, so only the null combo is at fault.
        QTest::newRow("no box") << false << "x" << "" << "Impossible de charger un composant null.";
        // A blank year code is refused.
        QTest::newRow("no year") << true << " " << "" << "Vous devez passer l'annéée scolaire.";
        // The ranks must form a parenthesised list of numbers. Extra SQL text is refused and
        // repeated in the message.
        QTest::newRow("text in the ranks") << true << "*" << "(1) OR 1=1" << "Liste des ordres de niveau invalide : (1) OR 1=1";
    }
    void loaderRefusals()
    {
        QFETCH(bool, withBox);
        QFETCH(QString, annee);
        QFETCH(QString, ranks);
        QFETCH(QString, message);
        QComboBox box;
        // * and x both select the database's year code, and any other value is passed through
        // unchanged.
        const QString y = annee == QLatin1String("*") || annee == QLatin1String("x") ? db->yearCode() : annee;
        // Loader refusals come back as <failed> followed by the message, unlike the operation
        // refusals elsewhere.
        QCOMPARE(refusal([&] {
                     choosers::LoadComboboxClasseByListeOrdreNiveauIdSection(withBox ? &box : nullptr, y, ranks, -1, false);
                 }),
                 QStringLiteral("<failed> ") + message);
    }

    void lookups()
    {
        // E1 is en regle, E2 is not, and E3 is excluded. The headcount with false is 2, leaving E3
        // out, and with true it is 1, only E1.
        eleve(QStringLiteral("E1"), QStringLiteral("TA"), QStringLiteral("0"), QStringLiteral("1"));
        eleve(QStringLiteral("E2"), QStringLiteral("TA"), QStringLiteral("0"), QStringLiteral("0"));
        eleve(QStringLiteral("E3"), QStringLiteral("TA"), QStringLiteral("1"), QStringLiteral("1")); // excluded
        QCOMPARE(TCClasse::GetEffectifByClasse(QStringLiteral("TA"), false), 2);
        QCOMPARE(TCClasse::GetEffectifByClasse(QStringLiteral("TA"), true), 1);
        QCOMPARE(TCClasse::GetEffectifByClasse(QStringLiteral("6E1"), false), 0);
        QCOMPARE(TCClasse::FindCodeNiveau(QStringLiteral("TA")), QStringLiteral("TLE"));
        QCOMPARE(TCClasse::FindCodeNiveau(QStringLiteral("ZZ")), QString());
        // NOL exists but has no language, so FindByCode does not return it.
        QVERIFY(!TCClasse::FindByCode(QStringLiteral("ZZ")));
        QVERIFY(!TCClasse::FindByCode(QStringLiteral("NOL")));
        QCOMPARE(TCClasse::FindByCode(QStringLiteral("TA"))->GetSalle()->GetId(), salle);
        // A quote in a code stays inside its literal.
        classe(QStringLiteral("6E'2"), QStringLiteral("Sixième 2"), QStringLiteral("6E"), fr);
        // Each code is quoted and the quote in 6E'2 is doubled. NOL appears here although the
        // combo loaders leave it out.
        QCOMPARE(TCClasse::GetListeClasseCodeByNiveauCode(db->yearCode(), QStringLiteral("6E")),
                 QStringLiteral("'6E''2','6E1','NOL'"));
        QCOMPARE(TCClasse::ListeCodesBySectionID(db->yearCode(), secEn), QStringList{QStringLiteral("F1A")});
        // -1 selects every section, which gives all five codes, including NOL and 6E'2.
        QCOMPARE(TCClasse::ListeCodesBySectionID(db->yearCode(), -1).size(), 5);
        // The same codes as ListeCodesBySectionID, joined into one string of quoted literals.
        QCOMPARE(TCClasse::GetListeClasseCodeBySectionID(db->yearCode(), secEn), QStringLiteral("'F1A'"));
    }

    // ---- writing rules

    void saving_data()
    {
        QTest::addColumn<bool>("modification");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lib");
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<bool>("langue");
        QTest::addColumn<QString>("message");
        // This message is shared by creation duplicates on label or code.
        const QString doublon = QStringLiteral("Il existe une classe portant ce Nom ou ce Code.");
        QTest::newRow("no code") << false << " " << "X" << "6E" << true << "Veuillez saisir le code de la classe.";
        QTest::newRow("no label") << false << "X" << " " << "6E" << true << "Veuillez saisir le nom de la classe.";
        QTest::newRow("no language") << false << "X" << "Y" << "6E" << false << "Veuillez indiquer la langue.";
        QTest::newRow("no level") << false << "X" << "Y" << "" << true << "Veuillez indiquer le niveau de la classe.";
        // Labels are compared ignoring case and runs of spaces.
        QTest::newRow("label by spaces and case") << false << "X" << "terminale  a" << "6E" << true << doublon;
        // Codes are compared the same way, so t a matches TA.
        QTest::newRow("code by space and case") << false << "t a" << "Nouvelle" << "6E" << true << doublon;
        // NOL is missing from every list but still blocks its code.
        QTest::newRow("language-less class counts") << false << "nol" << "Nouvelle" << "6E" << true << doublon;
        // A label equal to another class's code is accepted, so labels are not compared with
        // codes.
        QTest::newRow("label equal to a code") << false << "6E2" << "TA" << "6E" << true << "<accepted>";
        // On modification a clash with another class's label gets its own message, and SIXIÈME 1
        // matches Sixième 1.
        QTest::newRow("rename to another label") << true << "TA" << "SIXIÈME 1" << "TLE" << true
                                                 << "Il existe une classe portant ce nom.";
        // A label that differs only by accents, Sixieme against Sixième, also counts as a
        // duplicate.
        QTest::newRow("label differing by accents") << false << "X" << "Sixieme 1" << "6E" << true << doublon;
        QTest::newRow("keep own label") << true << "TA" << "Terminale A" << "TLE" << true << "<accepted>";
        // TA holds E1, who is excluded but still placed, so its level cannot change.
        QTest::newRow("level change with students") << true << "TA" << "Terminale A" << "6E" << true
                                                    << "Impossible de changer le niveau de cette classe :\r\ndes élèves y sont inscrits.";
        // 6E1 has no students, so its level may move to TLE.
        QTest::newRow("level change without students") << true << "6E1" << "Sixième 1" << "TLE" << true << "<accepted>";
    }
    void saving()
    {
        QFETCH(bool, modification);
        QFETCH(QString, code);
        QFETCH(QString, lib);
        QFETCH(QString, niveau);
        QFETCH(bool, langue);
        QFETCH(QString, message);
        eleve(QStringLiteral("E1"), QStringLiteral("TA"), QStringLiteral("1")); // excluded, still placed
        // The fields are code, label, level, language id and series; 0 means no language or no
        // series.
        classeops::Saisie s{code, lib, niveau, langue ? fr : 0, 0};
        const int journal = db->count(QStringLiteral("journal"));
        // The label and level are captured before the call so a refusal can be shown to leave the
        // class untouched. The blank code trims to empty and matches no row.
        const QVariant avant = db->scalar(QStringLiteral("SELECT CONCAT(lib, niv) FROM classe WHERE code = :c"),
                                          {{QStringLiteral("c"), code.trimmed()}});
        QCOMPARE(refusal([&] { modification ? classeops::Modifier(s) : classeops::Creer(s); }), message);
        if (message != QLatin1String("<accepted>")) {
            // After any refusal the four seeded classes remain and no journal line has been added.
            QCOMPARE(db->count(QStringLiteral("classe")), 4);
            QCOMPARE(db->count(QStringLiteral("journal")), journal);
            QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(lib, niv) FROM classe WHERE code = :c"),
                                {{QStringLiteral("c"), code.trimmed()}}),
                     avant);
        } else {
            // On acceptance the stored level is the one that was requested, and exactly one
            // journal line was written.
            QCOMPARE(db->scalar(QStringLiteral("SELECT niv FROM classe WHERE code = :c"), {{QStringLiteral("c"), code}})
                         .toString(),
                     niveau);
            QCOMPARE(db->count(QStringLiteral("journal")), journal + 1);
        }
    }

    void seriesAreSetAndCleared()
    {
        // A series given at creation is stored, and the creation is journaled under the
        // base-elements domain.
        classeops::Creer({QStringLiteral("TC"), QStringLiteral("Terminale C"), QStringLiteral("TLE"), en, serieA});
        QCOMPARE(db->scalar(QStringLiteral("SELECT serie FROM classe WHERE code = 'TC'")).toInt(), serieA);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = 'Ajout de la classe TC' AND domaine = "
                                                                     "'Gestion des elements de base'")),
                 1);
        // Passing 0 for the series on modification stores NULL.
        classeops::Modifier({QStringLiteral("TC"), QStringLiteral("Terminale C"), QStringLiteral("TLE"), en, 0});
        QVERIFY(db->scalar(QStringLiteral("SELECT serie FROM classe WHERE code = 'TC'")).isNull());
    }

    void deletion()
    {
        eleve(QStringLiteral("E1"), QStringLiteral("TA"), QStringLiteral("1"));
        // An excluded student is still placed in the class.
        QCOMPARE(refusal([] { classeops::Supprimer(QStringLiteral("TA")); }),
                 QStringLiteral("Impossible d'effectuer cette opération\rDes élèves sont inscrits dans cette classe."));
        // The refused deletion leaves TA in place.
        QCOMPARE(db->count(QStringLiteral("classe"), QStringLiteral("code = 'TA'")), 1);

        // Rows in other tables name 6E1 and TA, so the test can check which ones go with the
        // class.
        db->exec(QStringLiteral("INSERT INTO config_nb_devoir_seq (classe) VALUES ('6E1'), ('TA')"));
        // Two generation_matricule rows name 6E1 with different level values, and one of them must
        // remain.
        db->exec(QStringLiteral("INSERT INTO generation_matricule (level, code_entite) VALUES ('3', '6E1'), ('2', '6E1')"));
        db->exec(QStringLiteral("INSERT INTO classe_matiere (classe) VALUES ('6E1')"));
        classeops::Supprimer(QStringLiteral("6E1"));
        QCOMPARE(db->count(QStringLiteral("classe"), QStringLiteral("code = '6E1'")), 0);
        // classe_lecon held only 6E1's lesson, so it ends up empty.
        QCOMPARE(db->count(QStringLiteral("classe_lecon")), 0);
        QCOMPARE(db->count(QStringLiteral("classe_matiere"), QStringLiteral("classe = '6E1'")), 0);
        // TA's config_nb_devoir_seq row stays and only 6E1's is removed.
        QCOMPARE(db->count(QStringLiteral("config_nb_devoir_seq")), 1);
        // Only the class-level matricule settings go.
        QCOMPARE(db->count(QStringLiteral("generation_matricule"), QStringLiteral("code_entite = '6E1'")), 1);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle = 'Suppression de la classe 6E1' AND "
                                                                     "operation = 'Suppression'")),
                 1);
    }

    // Another desk places a student after this desk's transaction took its
    // snapshot: the check must still see it.
    void studentCheckIsMadeUnderLock_data()
    {
        QTest::addColumn<bool>("suppression");
        QTest::addColumn<QString>("message");
        QTest::newRow("deletion") << true
                                  << "Impossible d'effectuer cette opération\rDes élèves sont inscrits dans cette classe.";
        QTest::newRow("level change") << false
                                      << "Impossible de changer le niveau de cette classe :\r\ndes élèves y sont inscrits.";
    }
    void studentCheckIsMadeUnderLock()
    {
        QFETCH(bool, suppression);
        QFETCH(QString, message);
        // OtherDesk is a second connection, so its writes happen outside this desk's transaction.
        OtherDesk other;
        QString result;
        {
            TTransactionGuard guard;
            QCOMPARE(db->count(QStringLiteral("eleve")), 0); // this desk's snapshot
            QVERIFY_THROWS_NO_EXCEPTION(
                other.exec(QStringLiteral("INSERT INTO eleve (mat, idclasse) VALUES ('E9', '6E1')")));
            // commit sits inside the refused lambda, so a refusal skips it and the guard leaves
            // scope without committing.
            result = refusal([&] {
                if (suppression)
                    classeops::Supprimer(QStringLiteral("6E1"));
                else
                    classeops::Modifier({QStringLiteral("6E1"), QStringLiteral("Sixième 1"), QStringLiteral("TLE"), fr, 0});
                guard.commit();
            });
        }
        QCOMPARE(result, message);
        // In both rows 6E1 keeps level 6E.
        QCOMPARE(db->scalar(QStringLiteral("SELECT niv FROM classe WHERE code = '6E1'")).toString(), QStringLiteral("6E"));
    }

    // Two desks creating a level in one section get distinct ranks.
    void levelRankIsTakenUnderLock()
    {
        // Creating a level needs only the level right.
        session().Droits = QStringList{QStringLiteral("GESTION_NIVEAUX")};
        OtherDesk other;
        int ordre = 0;
        {
            TTransactionGuard guard;
            QCOMPARE(db->count(QStringLiteral("niveau")), 3); // this desk's snapshot
            // The other desk takes rank 3 in the French section before this desk picks the next
            // rank.
            QVERIFY_THROWS_NO_EXCEPTION(other.exec(
                QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) VALUES ('3E', 'Troisième', 3, :s)"),
                {{QStringLiteral("s"), secFr}}));
            QVERIFY_THROWS_NO_EXCEPTION(ordre = niveauops::Creer(QStringLiteral("2ND"), QStringLiteral("Seconde"), secFr));
            QVERIFY_THROWS_NO_EXCEPTION(guard.commit());
        }
        // The result is 4 rather than 3: the rank is chosen past the other desk's row, after the
        // ranks 1, 2 and 3 already used.
        QCOMPARE(ordre, 4);
        QCOMPARE(fixture::ordreDe(*db, QStringLiteral("2ND")), 4);
        // And the database itself keeps ranks unique within a section.
        QVERIFY_THROWS_EXCEPTION(TAppException,
                                 db->exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) "
                                                         "VALUES ('X', 'Doublon', 4, :s)"),
                                          {{QStringLiteral("s"), secFr}}));
        // Rank 4 is still free in the English section, so uniqueness applies within each section
        // only.
        QVERIFY_THROWS_NO_EXCEPTION(db->exec(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) "
                                                            "VALUES ('F2', 'Form two', 4, :s)"),
                                             {{QStringLiteral("s"), secEn}}));
    }

    // Each write operation checks its gate itself, whatever screen called it.
    void operationsCheckTheirRight_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("message");
        const QString noRight = QStringLiteral("Vous n'avez pas le droit d'effectuer cette opération.");
        const QString readOnly = QStringLiteral("Vous ne pouvez pas modifier les données de cette année scolaire.");
        const QStringList classes{QStringLiteral("GESTION_CLASSES")};
        const QStringList niveaux{QStringLiteral("GESTION_NIVEAUX")};
        // Each class operation is tried with only the level right, and then with the class right
        // in a read-only year; level operations are tried the other way round.
        for (const char *op : {"classe creer", "classe modifier", "classe supprimer"}) {
            QTest::addRow("%s without the right", op) << op << niveaux << true << noRight;
            QTest::addRow("%s in a read-only year", op) << op << classes << false << readOnly;
        }
        for (const char *op : {"niveau creer", "niveau modifier", "niveau supprimer"}) {
            QTest::addRow("%s without the right", op) << op << classes << true << noRight;
            QTest::addRow("%s in a read-only year", op) << op << niveaux << false << readOnly;
        }
    }
    void operationsCheckTheirRight()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, droits);
        QFETCH(bool, canEdit);
        QFETCH(QString, message);
        session().Droits = droits;
        session().CanEditArchive = canEdit;
        // Codes, labels and levels or ranks of every class and level, sorted into one list, are
        // compared before and after the call to show that nothing changed.
        const auto snapshot = [this] {
            QStringList out;
            QSqlQuery q = db->exec(QStringLiteral("SELECT code, lib, niv FROM classe UNION ALL "
                                                  "SELECT code, nom, ordre FROM niveau ORDER BY 1"));
            while (q.next())
                out << q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
            return out;
        };
        const QStringList before = snapshot();
        // Each operation name maps to a call that would change data if it were allowed.
        const QHash<QString, std::function<void()>> ops{
            {QStringLiteral("classe creer"),
             [&] { classeops::Creer({QStringLiteral("6E2"), QStringLiteral("Sixième 2"), QStringLiteral("6E"), fr, 0}); }},
            {QStringLiteral("classe modifier"),
             [&] { classeops::Modifier({QStringLiteral("6E1"), QStringLiteral("Sixième Un"), QStringLiteral("6E"), fr, 0}); }},
            {QStringLiteral("classe supprimer"), [] { classeops::Supprimer(QStringLiteral("6E1")); }},
            {QStringLiteral("niveau creer"), [&] { niveauops::Creer(QStringLiteral("3E"), QStringLiteral("Troisième"), secFr); }},
            {QStringLiteral("niveau modifier"),
             [&] { niveauops::Modifier(QStringLiteral("TLE"), QStringLiteral("Terminales"), secFr); }},
            {QStringLiteral("niveau supprimer"), [] { niveauops::Supprimer(QStringLiteral("F1")); }},
        };
        // ops.value picks the lambda named by the row, and refusal returns the message it raised.
        QCOMPARE(refusal(ops.value(operation)), message);
        QCOMPARE(snapshot(), before);
        // No journal line is written on a refused operation.
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
    }

    // ---- the screen

    void buttonsFollowRightAndYear_data()
    {
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("right");
        QTest::newRow("both") << true << true;
        QTest::newRow("archived year") << false << true;
        QTest::newRow("no right") << true << false;
    }
    void buttonsFollowRightAndYear()
    {
        QFETCH(bool, canEdit);
        QFETCH(bool, right);
        session().CanEditArchive = canEdit;
        session().Droits = right ? QStringList{QStringLiteral("GESTION_CLASSES")} : QStringList{};
        TFormManageClasse f;
        f.applySessionPresets();
        f.show();
        // Each editing button needs both the right and an editable year, while Close stays enabled
        // in every case.
        for (QPushButton *b : {f.BitBtnNouvelle, f.BitBtnModifier, f.BitBtnSupprimer, f.BitBtnImporter})
            QCOMPARE(b->isEnabled(), canEdit && right);
        QVERIFY(f.BitBtnFermer->isEnabled());
        QVERIFY(f.windowTitle().endsWith(QStringLiteral(" - Gestion des classes")));
    }

    void gridAndSearch_data()
    {
        // critere indexes ComboBoxCritere: 0 searches by code, 1 by label and 2 by level.
        QTest::addColumn<int>("critere");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QStringList>("expected");
        // An empty label search lists 6E1 and F1A at rank 1 before TA at rank 2, ordered by code
        // within a rank, and NOL does not appear.
        QTest::newRow("everything, by rank then code") << 1 << "" << QStringList{"6E1", "F1A", "TA"};
        // Code and label searches match a case-insensitive prefix.
        QTest::newRow("code prefix") << 0 << "t" << QStringList{"TA"};
        QTest::newRow("label prefix") << 1 << "sixi" << QStringList{"6E1"};
        // A percent sign is matched literally, so nothing matches it.
        QTest::newRow("percent is literal") << 1 << "%" << QStringList{};
        // The level criterion uses the level chosen in its own combo.
        QTest::newRow("level") << 2 << "Terminale" << QStringList{"TA"};
    }
    void gridAndSearch()
    {
        QFETCH(int, critere);
        QFETCH(QString, texte);
        QFETCH(QStringList, expected);
        TFormManageClasse f;
        f.applySessionPresets();
        f.show();
        f.ComboBoxCritere->setCurrentIndex(critere);
        // The level criterion reads the level combo, and the other criteria read the search text.
        if (critere == 2)
            choose(f.ComboBoxRechercheNiveau, texte);
        else
            f.EditRecherche->setText(texte);
        QStringList got;
        for (int r = 0; r < f.DBGridClasse->rowCount(); ++r)
            got << f.DBGridClasse->item(r, 0)->text();
        QCOMPARE(got, expected);
    }

    void longLabelSearchIsExact()
    {
        // The class gets a 60-character label. Its 50-character prefix finds it, while the full
        // 140-character text can match only an identical label, so it finds nothing, and no prompt
        // appears.
        const QString longLib = QString(140, QLatin1Char('L'));
        classe(QStringLiteral("L1"), longLib.left(60), QStringLiteral("6E"), fr);
        TFormManageClasse f;
        f.applySessionPresets();
        f.EditRecherche->setText(longLib.left(50));
        QCOMPARE(f.DBGridClasse->rowCount(), 1); // a prefix
        f.EditRecherche->setText(longLib);
        QCOMPARE(f.DBGridClasse->rowCount(), 0); // 140 characters: the exact label only
        QCOMPARE(services.prompts.shown.size(), 0);
    }

    void titleClicksSwitchDirection()
    {
        TFormManageClasse f;
        f.applySessionPresets();
        // Sorting by label ascending puts Form one A first; a second click on the same column
        // turns to descending, with Terminale A first.
        f.TitreColonneClick(TFormManageClasse::ColLib);
        QCOMPARE(f.Trisens, QStringLiteral("asc"));
        QCOMPARE(f.DBGridClasse->item(0, 0)->text(), QStringLiteral("F1A"));
        f.TitreColonneClick(TFormManageClasse::ColLib);
        QCOMPARE(f.Trisens, QStringLiteral("desc"));
        QCOMPARE(f.DBGridClasse->item(0, 0)->text(), QStringLiteral("TA"));
        // Another column switches the direction as well.
        f.TitreColonneClick(TFormManageClasse::ColCode);
        // The code column sorts ascending, so 6E1 comes first.
        QCOMPARE(f.Trich, QStringLiteral("code"));
        QCOMPARE(f.Trisens, QStringLiteral("asc"));
        QCOMPARE(f.DBGridClasse->item(0, 0)->text(), QStringLiteral("6E1"));
        // Back on the label column, the direction switches again to descending rather than
        // starting over.
        f.TitreColonneClick(TFormManageClasse::ColLib);
        QCOMPARE(f.Trisens, QStringLiteral("desc"));
        QCOMPARE(f.DBGridClasse->item(0, 0)->text(), QStringLiteral("TA"));
    }

    void screenCreatesModifiesAndDeletes()
    {
        TFormManageClasse f;
        f.applySessionPresets();
        f.show();
        // Opening the edit panel disables the grid and the import button.
        QTest::mouseClick(f.BitBtnNouvelle, Qt::LeftButton);
        QVERIFY(f.PanelEdition->isVisible());
        QVERIFY(!f.DBGridClasse->isEnabled() && !f.BitBtnImporter->isEnabled());
        // No level chosen: a message, nothing written.
        QTest::keyClicks(f.EditCode, QStringLiteral("tb"));
        // The code field turns typed text into upper case.
        QCOMPARE(f.EditCode->text(), QStringLiteral("TB"));
        QTest::keyClicks(f.EditLibelle, QStringLiteral("Terminale B"));
        choose(f.ComboBoxLangue, QStringLiteral("Français"));
        // Without a level the save fails with an Echec sound and the level message.
        QTest::mouseClick(f.BitBtnValider, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(), QStringList{QStringLiteral("Veuillez indiquer le niveau de la classe.")});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        services.reset();
        // The level with an exam offers its series.
        choose(f.ComboBoxNiveau, QStringLiteral("Terminale"));
        // TLE's exam Baccalauréat is linked only to Série A, so the series combo offers just that
        // one.
        QCOMPARE(f.EditExamen->text(), QStringLiteral("Baccalauréat"));
        QCOMPARE(f.ComboBoxSerie->count(), 1);
        choose(f.ComboBoxSerie, QStringLiteral("Série A"));
        QTest::mouseClick(f.BitBtnValider, Qt::LeftButton);
        // A successful save shows no prompt and plays a success sound.
        QCOMPARE(services.prompts.texts(), QStringList{});
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QCOMPARE(db->scalar(QStringLiteral("SELECT serie FROM classe WHERE code = 'TB'")).toInt(), serieA);
        // Level, language and series stay for the next class.
        QVERIFY(f.EditCode->text().isEmpty());
        QCOMPARE(f.ComboBoxNiveau->currentText(), QStringLiteral("Terminale"));
        QCOMPARE(f.ComboBoxSerie->currentText(), QStringLiteral("Série A"));
        QTest::mouseClick(f.BitBtnFermerPanel, Qt::LeftButton);
        QVERIFY(!f.PanelEdition->isVisible());

        // A level without exam offers every series.
        f.DBGridClasse->setCurrentCell(rowOf(f.DBGridClasse, QStringLiteral("6E1")), 0);
        // The code is read-only while a class is being modified.
        QTest::mouseClick(f.BitBtnModifier, Qt::LeftButton);
        QVERIFY(f.EditCode->isReadOnly());
        QCOMPARE(f.EditExamen->text(), QStringLiteral("(Aucun)"));
        // 6E has no exam, so both series are offered and none is selected.
        QCOMPARE(f.ComboBoxSerie->count(), 2);
        QCOMPARE(f.ComboBoxSerie->currentIndex(), -1);
        f.EditLibelle->setText(QStringLiteral("Sixième un"));
        // Cancel restores the stored label in the field.
        QTest::mouseClick(f.BitBtnAnnuler, Qt::LeftButton);
        QCOMPARE(f.EditLibelle->text(), QStringLiteral("Sixième 1"));
        f.EditLibelle->setText(QStringLiteral("Sixième un"));
        QTest::mouseClick(f.BitBtnValider, Qt::LeftButton);
        QVERIFY(!f.PanelEdition->isVisible());
        QCOMPARE(db->scalar(QStringLiteral("SELECT lib FROM classe WHERE code = '6E1'")).toString(), QStringLiteral("Sixième un"));

        services.reset();
        f.DBGridClasse->setCurrentCell(rowOf(f.DBGridClasse, QStringLiteral("TB")), 0);
        // Answering false declines the confirmation, so TB stays.
        services.prompts.answers << false;
        QTest::mouseClick(f.BitBtnSupprimer, Qt::LeftButton);
        QCOMPARE(db->count(QStringLiteral("classe"), QStringLiteral("code = 'TB'")), 1);
        services.prompts.answers << true;
        QTest::mouseClick(f.BitBtnSupprimer, Qt::LeftButton);
        QCOMPARE(db->count(QStringLiteral("classe"), QStringLiteral("code = 'TB'")), 0);
        // The accepted deletion also drops TB from the grid.
        QCOMPARE(rowOf(f.DBGridClasse, QStringLiteral("TB")), -1);
        QCOMPARE(services.prompts.unplanned, 0);
    }

    void emptyGridRefusesModification()
    {
        TFormManageClasse f;
        f.applySessionPresets();
        // ZZZ matches no class, so Modify shows the empty-dataset message and the edit panel stays
        // hidden.
        f.EditRecherche->setText(QStringLiteral("ZZZ"));
        QTest::mouseClick(f.BitBtnModifier, Qt::LeftButton);
        QCOMPARE(services.prompts.texts(),
                 QStringList{QStringLiteral("Impossible d'effectuer cette opération\r\nsur un ensemble de données vide.")});
        QVERIFY(!f.PanelEdition->isVisibleTo(&f));
    }

    void quickLevelButtonSelectsTheNewLevel()
    {
        // Creating the level needs the level right as well.
        session().Droits = QStringList{QStringLiteral("GESTION_CLASSES"), QStringLiteral("GESTION_NIVEAUX")};
        fixture::ModalCatcher modals;
        TFormManageClasse f;
        f.applySessionPresets();
        f.show();
        QTest::mouseClick(f.BitBtnNouvelle, Qt::LeftButton);
        // The quick button opens TFormCreateNewNiveau as a modal dialog. After validation the new
        // level is selected in the level combo and also added to the search combo.
        QTest::mouseClick(f.BitBtnNouveauNiveau, Qt::LeftButton);
        auto *d = modals.last<TFormCreateNewNiveau>();
        QVERIFY(d);
        using testsupport::child;
        child<QLineEdit>(d, QStringLiteral("EditCode"))->setText(QStringLiteral("5E"));
        child<QLineEdit>(d, QStringLiteral("EditLibelle"))->setText(QStringLiteral("Cinquième"));
        auto *sections = child<QComboBox>(d, QStringLiteral("ComboBoxSection"));
        sections->setCurrentIndex(sections->findText(QStringLiteral("Francophone")));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("BitBtnValider")), Qt::LeftButton);
        QCOMPARE(f.ComboBoxNiveau->currentText(), QStringLiteral("Cinquième"));
        QVERIFY(f.ComboBoxRechercheNiveau->findText(QStringLiteral("Cinquième")) >= 0);
    }
};

TUITIONIX_TEST_MAIN(TestClasse)
} // namespace tst_classe

#include "tst_classe.moc"
