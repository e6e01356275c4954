/*
 * Tests the finders and combo-box loaders of the school reference entities against a fresh test
 * database built before every test function. init inserts two languages, one section per language
 * and five levels, and keeps the language and section ids in fields that the checks compare
 * against. Errors are caught as TAppException and compared by message through failure. Combo
 * contents are read back as label lists through texts. Loaders attach an owned object to each
 * item, which the tests read with combo::objectAt and count with combo::ownedCount.
 */
#include "SchoolFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "school/SchoolUi.h"
#include "school/UniteCBanque.h"
#include "school/UniteCExamen.h"
#include "school/UniteCLangue.h"
#include "school/UniteCMotifReduction.h"
#include "school/UniteCNiveau.h"
#include "school/UniteCPersonnel.h"
#include "school/UniteCSalle.h"
#include "school/UniteCSection.h"
#include "school/UniteCSerie.h"
#include "ui/ComboLoader.h"

#include <QComboBox>
#include <QtTest>
#include <functional>
#include "TestMain.h"

namespace tst_referencedata {

// Finders and list loaders of the reference entities, on the real server.
class TestReferenceData : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and reset in cleanup, so each test function starts from the same fixture
    // rows; year() reads it and needs it to be set.
    std::unique_ptr<TestDatabase> db;
    // Ids returned by the fixture in init: fr and en are language ids, secFr and secEn are section
    // ids. Tests compare found objects with them and derive missing ids from them, such as en +
    // 100.
    int fr = 0, en = 0, secFr = 0, secEn = 0;

    QString year() const { return db->yearCode(); }

    // Runs f and returns the message of the TAppException it throws, or the marker text when
    // nothing is thrown, so a single QCOMPARE can expect either an error or a success. Other
    // exception types are not caught here and reach the test framework.
    static QString failure(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const TAppException &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    // Collects every item label in index order, so one comparison checks both the contents and the
    // sort order.
    static QStringList texts(const QComboBox &box)
    {
        QStringList out;
        for (int i = 0; i < box.count(); ++i)
            out << box.itemText(i);
        return out;
    }

private slots:
    // Runs before each test. It builds FR and EN, the FRA and ANG sections, three FRA levels at
    // ranks 1, 2, 3 and two ANG levels at ranks 1, 2.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        fr = fixture::langue(*db, QStringLiteral("FR"), QStringLiteral("Français"));
        en = fixture::langue(*db, QStringLiteral("EN"), QStringLiteral("Anglais"));
        secFr = fixture::section(*db, QStringLiteral("FRA"), QStringLiteral("Francophone"), fr);
        secEn = fixture::section(*db, QStringLiteral("ANG"), QStringLiteral("Anglophone"), en);
        // BEPC goes into examens through the generic name-table helper, and its id is given only
        // to level 3E.
        const int bepc = fixture::insertNom(*db, QStringLiteral("examens"), QStringLiteral("BEPC"));
        fixture::niveau(*db, QStringLiteral("6E"), QStringLiteral("Sixième"), 1, secFr);
        fixture::niveau(*db, QStringLiteral("5E"), QStringLiteral("Cinquième"), 2, secFr);
        // The only level tied to an exam. With bepc and the trailing "1", 3E is the level for
        // which ExamenRequisPourPrommotion is expected to be true further down.
        fixture::niveau(*db, QStringLiteral("3E"), QStringLiteral("Troisième"), 3, secFr, bepc, QStringLiteral("1"));
        fixture::niveau(*db, QStringLiteral("F1"), QStringLiteral("Form one"), 1, secEn);
        fixture::niveau(*db, QStringLiteral("F2"), QStringLiteral("Form two"), 2, secEn);
    }
    // Dropping the database after each test keeps rows added inside a test (extra sections, banks,
    // series, reasons) out of later tests.
    void cleanup() { db.reset(); }

    // ---- the loading contract shared by every loader

    void loaderArgumentErrors_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::addColumn<bool>("withBox");
        QTest::addColumn<QString>("annee");
        QTest::addColumn<QString>("message");
        // withBox false passes a null box. The other rows pass a real box with an empty or blank
        // year. Each loader has its own wording, so messages are compared exactly, including the
        // one without a final stop.
        QTest::newRow("langue null") << "langue" << false << "x" << "Impossible de charger un composant null.";
        QTest::newRow("section null (no stop)") << "section" << false << "x" << "Impossible de charger un composant null";
        QTest::newRow("niveau null") << "niveau" << false << "x" << "Impossible de charger un composant null.";
        QTest::newRow("banque null") << "banque" << false << "x" << "Impossible de charger un composant null.";
        QTest::newRow("langue year") << "langue" << true << "  " << "Vous devez passer l'annéée scolaire.";
        QTest::newRow("section year") << "section" << true << "" << "Vous devez indiquer l'année scolaire.";
        QTest::newRow("niveau year") << "niveau" << true << " " << "Vous devez passer l'annéée scolaire.";
        QTest::newRow("by section year") << "bysection" << true << "" << "Vous devez indiquer l'année scolaire.";
        QTest::newRow("serie year") << "serie" << true << "" << "Vous devez passer l'annéée scolaire.";
        QTest::newRow("motif year") << "motif" << true << "" << "Vous devez passer l'annéée scolaire.";
    }
    void loaderArgumentErrors()
    {
        QFETCH(QString, loader);
        QFETCH(bool, withBox);
        QFETCH(QString, annee);
        QFETCH(QString, message);
        QComboBox box;
        // The box starts with one item so that the final check can show that a refused call
        // removed nothing.
        box.addItem(QStringLiteral("kept"));
        // Null for the null-component rows and the real box for the year rows.
        QComboBox *b = withBox ? &box : nullptr;
        // Maps the row's loader name to a call with that row's box and year. The other arguments
        // (all-item flags, the -1 level filter, secFr) are fixed because only the argument checks
        // are under test.
        const QHash<QString, std::function<void()>> loaders{
            {QStringLiteral("langue"), [&] { choosers::LoadComboboxLangue(b, annee); }},
            {QStringLiteral("section"), [&] { choosers::LoadComboboxSection(b, annee, true); }},
            {QStringLiteral("niveau"), [&] { choosers::LoadComboboxNiveau(b, annee, -1, true); }},
            {QStringLiteral("bysection"), [&] { choosers::LoadComboNiveauBySection(b, annee, secFr); }},
            {QStringLiteral("banque"), [&] { choosers::LoadComboboxBanque(b, annee, true); }},
            {QStringLiteral("serie"), [&] { choosers::LoadComboboxSerie(b, annee, true); }},
            {QStringLiteral("motif"), [&] { choosers::LoadComboboxMotifReduction(b, annee, true); }},
        };
        // The named loader must throw exactly the expected text. A loader that accepted the call
        // would give the no-error marker and fail here.
        QCOMPARE(failure(loaders.value(loader)), message);
        // A refused load leaves the list as it was.
        QCOMPARE(texts(box), QStringList{QStringLiteral("kept")});
    }

    // Loading all levels with the all item gives 1 + 5 = 6 items, each owning one object.
    // Reloading the same box must free those six and own only the new ones.
    void reloadingFreesThePreviousObjects()
    {
        QComboBox box;
        choosers::LoadComboboxNiveau(&box, year(), -1, true);
        QCOMPARE(box.count(), 6);
        QCOMPARE(combo::ownedCount(&box), 6);
        // secEn keeps only the two ANG levels, and false leaves out the all-levels item, so 2
        // items and 2 owned objects remain.
        choosers::LoadComboboxNiveau(&box, year(), secEn, false);
        QCOMPARE(texts(box), (QStringList{QStringLiteral("Form one"), QStringLiteral("Form two")}));
        QCOMPARE(combo::ownedCount(&box), 2);
        // freeAll must empty both the items and the ownership record.
        combo::freeAll(&box);
        QCOMPARE(box.count(), 0);
        QCOMPARE(combo::ownedCount(&box), 0);
    }

    // ---- languages

    void langueFinders()
    {
        // The code lookup ignores case: "fr" finds the FR row from init.
        auto l = TCLangue::FindByCode(QStringLiteral("fr"), year());
        QVERIFY(l);
        QCOMPARE(l->GetId(), fr);
        QCOMPARE(l->GetLibelle(), QStringLiteral("Français"));
        // An unknown code gives a null result, not an error.
        QVERIFY(!TCLangue::FindByCode(QStringLiteral("DE"), year()));
        // The label lookup also ignores case.
        QCOMPARE(TCLangue::FindByLibelle(QStringLiteral("anglais"), year())->GetCode(), QStringLiteral("EN"));
        QCOMPARE(TCLangue::FindById(year(), en)->GetCode(), QStringLiteral("EN"));
        // An id with no row gives null. Only a zero id is an error, as checked below.
        QVERIFY(!TCLangue::FindById(year(), en + 100));
        // A blank code, a null year and a zero id are each refused with their own message.
        QCOMPARE(failure([&] { TCLangue::FindByCode(QStringLiteral(" "), year()); }),
                 QStringLiteral("Vous devez passer le code en paramètre."));
        QCOMPARE(failure([&] { TCLangue::FindByLibelle(QStringLiteral("x"), QString()); }),
                 QStringLiteral("Vous devez indiquer l'année scolaire."));
        QCOMPARE(failure([&] { TCLangue::FindById(year(), 0); }),
                 QStringLiteral("Vous devez passer l'identifiant en paramètre."));
    }

    // Languages are ordered by label (Anglais before Français) and no item is selected, so item 1
    // holds the FR object.
    void langueLoaderSortsByLabelWithoutSelection()
    {
        QComboBox box;
        choosers::LoadComboboxLangue(&box, year());
        QCOMPARE(texts(box), (QStringList{QStringLiteral("Anglais"), QStringLiteral("Français")}));
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(combo::objectAt<TCLangue>(&box, 1)->GetId(), fr);
    }

    // ---- sections

    void sectionLoaderAllItem()
    {
        QComboBox box;
        // true puts the all-sections item first, ahead of the sorted rows.
        choosers::LoadComboboxSection(&box, year(), true);
        // Sorted by code: ANG before FRA.
        QCOMPARE(texts(box), (QStringList{QStringLiteral("Toutes les sections"), QStringLiteral("Anglophone"),
                                          QStringLiteral("Francophone")}));
        QCOMPARE(box.currentIndex(), -1);
        // The all-sections item holds a placeholder with id 0, code Toutes and no language. Code
        // that reads item objects must therefore allow a null language.
        const TCSection *all = combo::objectAt<TCSection>(&box, 0);
        QCOMPARE(all->GetId(), 0);
        QCOMPARE(all->GetCode(), QStringLiteral("Toutes"));
        QVERIFY(!all->GetLangue());
        // Real items come with their language loaded: item 2 is FRA with Français.
        QCOMPARE(combo::objectAt<TCSection>(&box, 2)->GetLangue()->GetLibelle(), QStringLiteral("Français"));
    }

    void sectionFinders()
    {
        // Lookups by code and by label ignore case. FindByLangue returns the single section of a
        // language.
        QCOMPARE(TCSection::FindById(secEn, year())->GetLangue()->GetCode(), QStringLiteral("EN"));
        QCOMPARE(TCSection::FindByCode(QStringLiteral("fra"), year())->GetId(), secFr);
        QCOMPARE(TCSection::FindByLibelle(QStringLiteral("ANGLOPHONE"), year())->GetId(), secEn);
        QCOMPARE(TCSection::FindByLangue(fr, year())->GetId(), secFr);
        // An absent id gives null, not an error.
        QVERIFY(!TCSection::FindById(secEn + 50, year()));
        // A language taught in two sections has no unique section.
        fixture::section(*db, QStringLiteral("BIL"), QStringLiteral("Bilingue"), fr);
        // Once BIL is added, FR has two sections, and FindByLangue throws instead of picking one.
        QCOMPARE(failure([&] { TCSection::FindByLangue(fr, year()); }),
                 QStringLiteral("Impossible de renvoyer un résultat unique."));
        // Zero ids are refused with their own messages.
        QCOMPARE(failure([&] { TCSection::FindByLangue(0, year()); }), QStringLiteral("Vous devez indiquer la langue."));
        QCOMPARE(failure([&] { TCSection::FindById(0, year()); }),
                 QStringLiteral("Vous devez indiquer l'identifiant de la section."));
    }

    // Copying a section gives the copy its own language object. A change to the original's
    // language label does not reach the copy, and the two pointers differ.
    void sectionCopyOwnsItsLanguage()
    {
        auto s = TCSection::FindById(secFr, year());
        TCSection copy(*s);
        s->GetLangue()->SetLibelle(QStringLiteral("changé"));
        QCOMPARE(copy.GetLangue()->GetLibelle(), QStringLiteral("Français"));
        QVERIFY(copy.GetLangue() != s->GetLangue());
    }

    // ---- levels

    void niveauLoaderAllLevels()
    {
        // With section -1 and the all flag, item 0 is the all-levels placeholder (empty code, rank
        // 0, no section) and is selected. Levels from both sections follow.
        QComboBox box;
        choosers::LoadComboboxNiveau(&box, year(), -1, true);
        QCOMPARE(box.itemText(0), QStringLiteral("Tous les niveaux"));
        QCOMPARE(box.currentIndex(), 0);
        const TCNiveau *all = combo::objectAt<TCNiveau>(&box, 0);
        QCOMPARE(all->GetCode(), QString());
        QCOMPARE(all->GetOrdre(), 0);
        QVERIFY(!all->GetSection());
        // By rank; the exam comes with the level that has one.
        for (int i = 1; i < box.count(); ++i) {
            const TCNiveau *n = combo::objectAt<TCNiveau>(&box, i);
            QVERIFY(n->GetSection());
            QCOMPARE(bool(n->GetExamen()), n->GetCode() == QLatin1String("3E"));
            if (i > 1)
                QVERIFY(combo::objectAt<TCNiveau>(&box, i - 1)->GetOrdre() <= n->GetOrdre());
        }
    }

    // FRA levels are listed in rank order, and the first one is selected.
    void niveauBySection()
    {
        QComboBox box;
        choosers::LoadComboNiveauBySection(&box, year(), secFr);
        QCOMPARE(texts(box), (QStringList{QStringLiteral("Sixième"), QStringLiteral("Cinquième"), QStringLiteral("Troisième")}));
        QCOMPARE(box.currentIndex(), 0);
        // This loader is expected to leave the exam unset even for 3E, unlike LoadComboboxNiveau
        // above.
        QVERIFY(!combo::objectAt<TCNiveau>(&box, 2)->GetExamen());
        // Section id 0 is refused.
        QCOMPARE(failure([&] { choosers::LoadComboNiveauBySection(&box, year(), 0); }),
                 QStringLiteral("Vous devez indisquer l'identifiant de la section."));
        // An empty section leaves an empty list with nothing selected.
        const int vide = fixture::section(*db, QStringLiteral("VID"), QStringLiteral("Vide"), en);
        // Reusing the box for a section with no levels must clear the three previous items and
        // leave nothing selected.
        choosers::LoadComboNiveauBySection(&box, year(), vide);
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.currentIndex(), -1);
    }

    // Each row gives a level code and the expected next level, empty when there is none. The
    // search stays inside the level's section: F1 shares rank 1 with 6E yet leads to F2, and F2,
    // the top of ANG, gets nothing even though FRA has a rank 3.
    void niveauSuperieur_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("next");
        QTest::newRow("first of FRA") << "6E" << "5E";
        QTest::newRow("middle") << "5E" << "3E";
        QTest::newRow("top of FRA") << "3E" << "";
        QTest::newRow("other section, same rank as 6E") << "F1" << "F2";
        QTest::newRow("top of ANG, not FRA's rank 3") << "F2" << "";
    }
    void niveauSuperieur()
    {
        QFETCH(QString, code);
        QFETCH(QString, next);
        auto n = TCNiveau::FindByCode(code, year());
        QVERIFY(n);
        // The result is compared as code text, so a null result matches the empty expectation.
        auto s = TCNiveau::FindNiveauSuperieur(n.get(), year());
        QCOMPARE(s ? s->GetCode() : QString(), next);
        // A next level, when one exists, must belong to the same section as the current level.
        if (s)
            QCOMPARE(s->GetSection()->GetId(), n->GetSection()->GetId());
    }

    void niveauFinders()
    {
        // Loading a level by code also loads its exam, and its section together with that
        // section's language.
        auto n = TCNiveau::FindByCode(QStringLiteral("3E"), year());
        QCOMPARE(n->GetExamen()->GetNom(), QStringLiteral("BEPC"));
        QCOMPARE(n->GetSection()->GetLangue()->GetCode(), QStringLiteral("FR"));
        // A quote in a code is data, not SQL.
        QVERIFY(!TCNiveau::FindByCode(QStringLiteral("3E' OR '1'='1"), year()));
        QCOMPARE(failure([&] { TCNiveau::FindNiveauSuperieur(nullptr, year()); }),
                 QStringLiteral("Vous devez indiquer le niveau courant."));
        // True only for 3E, which has an exam. An unknown code gives false rather than an error.
        QVERIFY(TCNiveau::ExamenRequisPourPrommotion(QStringLiteral("3E"), year()));
        QVERIFY(!TCNiveau::ExamenRequisPourPrommotion(QStringLiteral("6E"), year()));
        QVERIFY(!TCNiveau::ExamenRequisPourPrommotion(QStringLiteral("NOPE"), year()));

        // Generic field lookups: rank 1 exists in both sections, so the count is 2, and FRA holds
        // 3 levels.
        QCOMPARE(TCNiveau::FindByChamp(QStringLiteral("ordre"), QStringLiteral("1"), year())->GetOrdre(), 1);
        QCOMPARE(TCNiveau::CountByChamp(QStringLiteral("ordre"), QStringLiteral("1"), year()), 2);
        QCOMPARE(TCNiveau::CountByChamp(QStringLiteral("id_section"), QString::number(secFr), year()), 3);
        // A value shaped like SQL is compared as plain text and counts nothing.
        QCOMPARE(TCNiveau::CountByChamp(QStringLiteral("nom"), QStringLiteral("x' OR 1=1 -- "), year()), 0);
        // An empty field name and an empty value are each refused.
        QCOMPARE(failure([&] { TCNiveau::CountByChamp(QString(), QStringLiteral("1"), year()); }),
                 QStringLiteral("Vous devez indiquer le nom du champ."));
        QCOMPARE(failure([&] { TCNiveau::FindByChamp(QStringLiteral("ordre"), QString(), year()); }),
                 QStringLiteral("Vous devez indiquer la valeur du champ."));
        // Column names never come from outside text.
        QVERIFY(failure([&] { TCNiveau::CountByChamp(QStringLiteral("ordre` OR 1=1 OR `code"), QStringLiteral("1"), year()); })
                    .startsWith(QStringLiteral("Le champ")));
    }

    // Copying a level gives it its own section object but the same exam id. A level built from
    // code, name and rank has no section, and its copy keeps that null.
    void niveauDeepCopy()
    {
        auto n = TCNiveau::FindByCode(QStringLiteral("3E"), year());
        TCNiveau copy(*n);
        QVERIFY(copy.GetSection() != n->GetSection());
        QCOMPARE(copy.GetExamen()->GetId(), n->GetExamen()->GetId());
        TCNiveau bare(QStringLiteral("X"), QStringLiteral("Y"), 4);
        TCNiveau bareCopy(bare);
        QVERIFY(!bareCopy.GetSection());
    }

    // ---- series and exams

    void seriesAndExams()
    {
        // C is inserted before A, so num order and name order differ, and the first two loads
        // below can tell them apart. BAC is linked to both series and tied to a new level, TLE.
        const int a = fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("C"));
        const int b = fixture::insertNom(*db, QStringLiteral("series"), QStringLiteral("A"));
        const int bac = fixture::insertNom(*db, QStringLiteral("examens"), QStringLiteral("BAC"));
        db->exec(QStringLiteral("INSERT INTO examens_series (num_examen, num_serie) VALUES (:e, :a), (:e, :b)"),
                 {{QStringLiteral("e"), bac}, {QStringLiteral("a"), a}, {QStringLiteral("b"), b}});
        fixture::niveau(*db, QStringLiteral("TLE"), QStringLiteral("Terminale"), 4, secFr, bac);

        QComboBox box;
        choosers::LoadComboboxSerie(&box, year());
        // Without the flag, series come in num order.
        QCOMPARE(texts(box), (QStringList{QStringLiteral("C"), QStringLiteral("A")})); // by num
        // With true, an (Aucune) item with num -1 comes first, the rest are sorted by name, and
        // nothing is selected.
        choosers::LoadComboboxSerie(&box, year(), true);
        QCOMPARE(texts(box), (QStringList{QStringLiteral("(Aucune)"), QStringLiteral("A"), QStringLiteral("C")}));
        QCOMPARE(combo::objectAt<TCSerie>(&box, 0)->GetNum(), -1);
        QCOMPARE(box.currentIndex(), -1);
        // The level-code overload lists the series of that level's exam. 6E has no exam, so its
        // list is empty. The exam-id overload then gives the same A, C list for BAC.
        choosers::LoadComboboxSerie(&box, year(), "TLE");
        QCOMPARE(texts(box), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        choosers::LoadComboboxSerie(&box, year(), QStringLiteral("6E"));
        QCOMPARE(box.count(), 0);
        choosers::LoadComboboxSerie(&box, year(), bac);
        QCOMPARE(texts(box), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        // Releases the box's objects before the exam loader reuses it.
        combo::freeAll(&box);

        QCOMPARE(TCSerie::FindByNom(QStringLiteral("C"), year())->GetNum(), a);
        QCOMPARE(TCSerie::FindNameByNum(b, year()), QStringLiteral("A"));
        // For an unknown num, the name finder returns an empty string, while the object finder
        // throws a message that includes the num.
        QCOMPARE(TCSerie::FindNameByNum(9999, year()), QString());
        QCOMPARE(failure([&] { TCSerie::FindObjectByNum(9999, year()); }),
                 QStringLiteral("Aucune série trouvée avec l'identifiant 9999"));
        // A negative num is refused with its own message, and so is an empty name.
        QCOMPARE(failure([&] { TCSerie::FindNameByNum(-2, year()); }),
                 QStringLiteral("Vous devez passer un numéro de série positif."));
        QCOMPARE(failure([&] { TCSerie::FindByNom(QString(), year()); }),
                 QStringLiteral("Vous devez passer le nom de la série en paramètre."));

        // Exam lookups by id and by name; an unknown id gives null.
        QCOMPARE(TCExamen::FindByID(bac, year())->GetNom(), QStringLiteral("BAC"));
        QVERIFY(!TCExamen::FindByID(9999, year()));
        QCOMPARE(TCExamen::FindByNom(QStringLiteral("BEPC"), year())->GetNom(), QStringLiteral("BEPC"));
        // Exams are not sorted by name: BEPC, inserted in init, comes before BAC.
        choosers::LoadComboboxExamen(&box, year());
        QCOMPARE(texts(box), (QStringList{QStringLiteral("BEPC"), QStringLiteral("BAC")}));
    }

    // ---- rooms, banks, staff

    void roomsAndBanks()
    {
        // Rooms are inserted out of name order to show that the loader sorts by name. A1 carries
        // 50 places.
        db->exec(QStringLiteral("INSERT INTO salle (nom, capacite) VALUES ('B2', 40), ('A1', 50)"));
        QComboBox box;
        choosers::LoadComboboxSalle(&box, year(), true);
        QCOMPARE(texts(box), (QStringList{QStringLiteral("(Toute les Salles)"), QStringLiteral("A1"), QStringLiteral("B2")}));
        QCOMPARE(combo::objectAt<TCSalle>(&box, 1)->GetNombreDePlace(), 50);

        db->exec(QStringLiteral("INSERT INTO banque (nom, numero_compte, etat) VALUES ('AFRILAND', '111', 'V'), "
                                "('BICEC', '222', 'A')"));
        // With the all flag, the list starts with Toutes les banques, which has id -1 and is
        // selected. CAISSE LOCALE is listed even though this test inserts only two banks.
        choosers::LoadComboboxBanque(&box, year(), true);
        QCOMPARE(texts(box), (QStringList{QStringLiteral("Toutes les banques"), QStringLiteral("AFRILAND"),
                                          QStringLiteral("BICEC"), QStringLiteral("CAISSE LOCALE")}));
        QCOMPARE(combo::objectAt<TCBanque>(&box, 0)->GetID(), -1);
        QCOMPARE(box.currentIndex(), 0);
        // Payment screens offer active banks only.
        choosers::LoadComboboxBanque(&box, year(), false, TCBanque::Etat::Actifs);
        // The Actifs filter drops BICEC and keeps AFRILAND and CAISSE LOCALE, with no all item
        // because of false.
        QCOMPARE(texts(box), (QStringList{QStringLiteral("AFRILAND"), QStringLiteral("CAISSE LOCALE")}));
        // The field lookup finds a bank by account number. A quoted value matches nothing, and a
        // field name with backquotes is refused just as with levels.
        QCOMPARE(TCBanque::FindByField(QStringLiteral("numero_compte"), QStringLiteral("222"), year())->GetNom(),
                 QStringLiteral("BICEC"));
        QVERIFY(!TCBanque::FindByField(QStringLiteral("nom"), QStringLiteral("x' OR '1'='1"), year()));
        QVERIFY(failure([&] { TCBanque::FindByField(QStringLiteral("nom`=`nom"), QStringLiteral("1"), year()); })
                    .startsWith(QStringLiteral("Le champ")));
        // Built from a null pointer, a bank has id 0 and an empty name.
        TCBanque empty(static_cast<const TCBanque *>(nullptr));
        QCOMPARE(empty.GetID(), 0);
        QVERIFY(empty.GetNom().isEmpty());
    }

    void staffReferences()
    {
        // P2 has a NULL dept, which the finder must turn into a null department object instead of
        // failing.
        db->exec(QStringLiteral("INSERT INTO personne (mat, nom, pnom) VALUES ('P1', 'NGONO', 'Marie'), ('P2', 'ABENA', 'Paul')"));
        db->exec(QStringLiteral("INSERT INTO grade (id, code, intitule, volume_horaire_hebdomadaire) VALUES (1, 'PCEG', 'Professeur', 18)"));
        db->exec(QStringLiteral("INSERT INTO fonction (id, code, nom) VALUES (1, 'ENS', 'Enseignant')"));
        db->exec(QStringLiteral("INSERT INTO departement (num, nom) VALUES (1, 'Sciences')"));
        db->exec(QStringLiteral("INSERT INTO personnel (mat, stat, id_grade, id_fonction, dept) VALUES "
                                "('P1', 'Titulaire', 1, 1, 1), ('P2', 'Vacataire', 1, 1, NULL)"));
        QComboBox box;
        // true adds the all-teachers item first. Teachers are shown as family name then first
        // name, sorted by family name.
        choosers::LoadComboboxEnseignant(&box, true);
        QCOMPARE(texts(box), (QStringList{QStringLiteral("Tous les enseignants"), QStringLiteral("ABENA Paul"),
                                          QStringLiteral("NGONO Marie")}));
        auto t = TCEnseignant::findByMatricule(QStringLiteral("P1"));
        QCOMPARE(t->GetGrade()->GetVolumeHoraireHebdomadaire(), 18);
        QCOMPARE(t->GetFonction()->GetCode(), QStringLiteral("ENS"));
        QCOMPARE(t->GetDepartement()->GetNom(), QStringLiteral("Sciences"));
        QVERIFY(!TCEnseignant::findByMatricule(QStringLiteral("P2"))->GetDepartement());
        // An unknown matricule gives null.
        QVERIFY(!TCEnseignant::findByMatricule(QStringLiteral("P9")));
        choosers::LoadComboboxDepartement(&box, year(), true);
        QCOMPARE(texts(box), (QStringList{QStringLiteral("Tout les départements"), QStringLiteral("Sciences")}));
        // With these flags, the list starts with an empty item before the functions.
        choosers::LoadComboboxFonctionPersonnel(&box, false, true);
        QCOMPARE(texts(box), (QStringList{QString(), QStringLiteral("Enseignant")}));
        QCOMPARE(TCFonctionPersonnel::FindByCode(QStringLiteral("ENS"))->GetNom(), QStringLiteral("Enseignant"));
    }

    // ---- reduction reasons by the server's date

    void reductionReasonsByServerDate()
    {
        // Noon of 10 March 2031 on the server clock.
        const QDateTime noon(QDate(2031, 3, 10), QTime(12, 0));
        // Sets the server's TIMESTAMP session value, so date_limite is compared with a known
        // server date rather than the client clock.
        db->execGlobal(QStringLiteral("SET TIMESTAMP = :t"), {{QStringLiteral("t"), noon.toSecsSinceEpoch()}});
        // Four reasons: limits on the day before, on the pinned day and on the day after, plus one
        // with no limit.
        db->exec(QStringLiteral("INSERT INTO motif_reduction (motif, typeReduction, valeurReduction, date_limite) VALUES "
                                "('Hier', 'Pourcentage', 0.5, '2031-03-09'), "
                                "('Aujourdhui', 'Pourcentage', 0.5, '2031-03-10'), "
                                "('Demain', 'Montant variable', 5000, '2031-03-11'), "
                                "('Sans limite', 'Montant variable', 1000, NULL)"));
        QComboBox box;
        // Loaded while the server clock is pinned.
        choosers::LoadComboboxMotifReduction(&box, year(), true);
        // Restored before any check runs, so a failing QCOMPARE, which returns early, cannot leave
        // the clock pinned.
        db->execGlobal(QStringLiteral("SET TIMESTAMP = DEFAULT"));
        // The reason whose limit is the day before is dropped. A limit equal to the server date is
        // still offered, and no limit means always offered. Tout comes first and is selected.
        QCOMPARE(texts(box), (QStringList{QStringLiteral("Tout"), QStringLiteral("Aujourdhui"), QStringLiteral("Demain"),
                                          QStringLiteral("Sans limite")}));
        QCOMPARE(box.currentIndex(), 0);
        // The placeholder has id -1, type Tout, value -1.0 and no limit.
        const TCMotifReduction *all = combo::objectAt<TCMotifReduction>(&box, 0);
        QCOMPARE(all->GetId(), -1);
        QCOMPARE(all->GetTypeReduction(), QStringLiteral("Tout"));
        QCOMPARE(all->GetValeurReduction(), -1.0);
        QVERIFY(!all->GetHasDateLimite());
        // Today's reason keeps its limit date, while Sans limite at index 3 reports no limit.
        const TCMotifReduction *today = combo::objectAt<TCMotifReduction>(&box, 1);
        QVERIFY(today->GetHasDateLimite());
        QCOMPARE(today->GetDateLimite().date(), QDate(2031, 3, 10));
        QVERIFY(!combo::objectAt<TCMotifReduction>(&box, 3)->GetHasDateLimite());
        // Equals compares the listed object with a fresh load by id.
        QVERIFY(today->Equals(TCMotifReduction::FindByID(today->GetId(), year()).get()));
        QVERIFY(!TCMotifReduction::FindByID(9999, year()));
        // A negative id must throw. Only the fact of an error is checked, not its wording.
        QVERIFY(failure([&] { TCMotifReduction::FindByID(-1, year()); }) != QLatin1String("<no error>"));
    }
};

TUITIONIX_TEST_MAIN(TestReferenceData)
} // namespace tst_referencedata

#include "tst_referencedata.moc"
