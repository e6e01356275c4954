/*
 * Tests exam candidacies end to end: the entry list built by examens::listeSaisie and its filters,
 * and the stored codes of the optional tests and EPS. They also cover the candidacy form opened
 * from TParamCandidatExamenForm, writes that race with a second connection (OtherDesk), withdrawal
 * and rights. Last come the BEPC and BAC/Probatoire slips built by bordereau::construire and
 * printed from two screens. init gives each test a fresh database filled by ecole(), a secretary
 * holding SAISIS_FICHE_CANDIDATS_EXAMEN, and a report hook that collects documents in printed.
 * Helpers write candidacies and sex with plain SQL and read the journal table, so tests can
 * compare what the screens show with the rows stored.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "reports/ReportOutput.h"
#include "students/BordereauExamen.h"
#include "students/EleveExamen.h"
#include "students/UnitCandidatureExamen.h"
#include "students/UnitImpressionCandidats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QtTest>
#include "SecondDesk.h"
#include "TestMain.h"

namespace tst_examen {

using testsupport::child;
using testsupport::refusal;

namespace {

using seconddesk::OtherDesk;

// Turns a candidate list into matricules and marks each line holding a candidacy with '*', so one
// comparison checks both order and status, e.g. A1*, E1, F_1.
QStringList matricules(const TListeCandidats &l)
{
    QStringList out;
    for (const auto &c : l)
        out << c->GetEleve()->GetMatricule() + (c->estCandidat() ? QStringLiteral("*") : QString());
    return out;
}

} // namespace

// Exam candidacies: the entry list, the candidacy form and its writes under
// two desks, the withdrawal, and both slips.
class TestExamen : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and destroyed in cleanup, so the candidacies and journal rows a test
    // writes stay within that test.
    std::unique_ptr<TestDatabase> db;
    // Every document handed to the report output hook, paired with its preview flag; the print
    // tests read it in place of a printer.
    QList<std::pair<TReportDocument, bool>> printed;

    // Writes a candidacy row directly with SQL; optional tests left unset are stored as empty
    // strings, not NULL, as the form itself stores an absent test.
    void candidature(const QString &mat, int examen, int serie, const QString &eps = QStringLiteral("A"),
                     const QString &f1 = {}, const QString &f2 = {})
    {
        db->exec(QStringLiteral("INSERT INTO eleve_examen (mat_eleve, num_examen, num_serie, eps, epreuve_facultative1, "
                                "epreuve_facultative2) VALUES (:m, :e, :s, :eps, :f1, :f2)"),
                 {{QStringLiteral("m"), mat}, {QStringLiteral("e"), examen}, {QStringLiteral("s"), serie},
                  {QStringLiteral("eps"), eps}, {QStringLiteral("f1"), f1.isNull() ? QStringLiteral("") : f1},
                  {QStringLiteral("f2"), f2.isNull() ? QStringLiteral("") : f2}});
    }
    // Overrides a student's sex after insertEleve, for the girl and boy counts on the slips.
    void sexe(const QString &mat, const QString &s)
    {
        db->exec(QStringLiteral("UPDATE eleve SET sexe = :s WHERE mat = :m"), {{QStringLiteral("s"), s}, {QStringLiteral("m"), mat}});
    }
    // Journal row count, taken before a refused write to prove that nothing was logged.
    int journal() { return db->count(QStringLiteral("journal")); }
    // Text of the newest journal entry, the one with the highest numero.
    QString lastJournal()
    {
        return db->scalar(QStringLiteral("SELECT libelle FROM journal ORDER BY numero DESC LIMIT 1")).toString();
    }

    // BEPC (1) with series ESG (3); PROBATOIRE (2) with series A (1) and C (2).
    // Class 5EA (level 5E): Abena (BEPC candidate, in good standing), Bella
    // (PROBATOIRE A candidate), Chedjou (excluded BEPC candidate), Ebogo and
    // Fouda (no candidacy, Fouda in good standing); Dongmo in 6EA.
    void ecole()
    {
        createSchool(*db);
        db->exec(QStringLiteral("INSERT INTO examens (num, nom) VALUES (1, 'BEPC'), (2, 'PROBATOIRE')"));
        db->exec(QStringLiteral("INSERT INTO series (num, nom) VALUES (1, 'A'), (2, 'C'), (3, 'ESG')"));
        db->exec(QStringLiteral("INSERT INTO examens_series (num_examen, num_serie) VALUES (1, 3), (2, 1), (2, 2)"));
        // Following the description above, the fifth argument marks exclusion and the last one
        // good standing: Abena is in good standing, Chedjou is both excluded and in good standing.
        insertEleve(*db, QStringLiteral("A1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("5EA"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("B1"), QStringLiteral("Bella"), QStringLiteral("Rose"), QStringLiteral("5EA"));
        insertEleve(*db, QStringLiteral("C1"), QStringLiteral("Chedjou"), QStringLiteral("Paul"), QStringLiteral("5EA"),
                    QStringLiteral("1"), {}, QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("D1"), QStringLiteral("Dongmo"), QStringLiteral("Eric"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Ebogo"), QStringLiteral("Luc"), QStringLiteral("5EA"));
        insertEleve(*db, QStringLiteral("F_1"), QStringLiteral("Fouda"), QStringLiteral("Anne"), QStringLiteral("5EA"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        // Only Chedjou and Ebogo are set to M here; bepcSlip later makes Abena F.
        sexe(QStringLiteral("C1"), QStringLiteral("M"));
        sexe(QStringLiteral("E1"), QStringLiteral("M"));
        // Candidacy codes as the form stores them: Abena takes the BEPC's DES, Bella is 'I' with
        // tests M and P, Chedjou takes MUS.
        candidature(QStringLiteral("A1"), 1, 3, QStringLiteral("A"), QStringLiteral("DES"));
        candidature(QStringLiteral("B1"), 2, 1, QStringLiteral("I"), QStringLiteral("M"), QStringLiteral("P"));
        candidature(QStringLiteral("C1"), 1, 3, QStringLiteral("A"), QStringLiteral("MUS"));
    }

    // Every filter in these tests targets level 5E, where class 5EA sits; Dongmo, in 6EA, never
    // matches.
    static examens::TFiltreSaisie filtre(int examen, const QString &nomExamen, int serie, const QString &nomSerie)
    {
        examens::TFiltreSaisie f;
        f.numExamen = examen;
        f.nomExamen = nomExamen;
        f.numSerie = serie;
        f.nomSerie = nomSerie;
        f.codeNiveau = QStringLiteral("5E");
        return f;
    }
    // Exam 1 with series 3, the BEPC/ESG pair that ecole sets up.
    static examens::TFiltreSaisie bepc() { return filtre(1, QStringLiteral("BEPC"), 3, QStringLiteral("ESG")); }

    // The entry screen on level 5E of the first section.
    std::unique_ptr<TParamCandidatExamenForm> ecran(int examenIndex = 0)
    {
        auto f = std::make_unique<TParamCandidatExamenForm>();
        // Level index 1 selects 5E in the school that createSchool builds.
        child<QComboBox>(f.get(), QStringLiteral("ComboBoxExamen"))->setCurrentIndex(examenIndex);
        child<QComboBox>(f.get(), QStringLiteral("ComboBoxNiveau"))->setCurrentIndex(1);
        return f;
    }
    // Position of a matricule among the screen's lines, or -1 once the screen no longer lists it;
    // tests read -1 as the student having left the list.
    static int ligne(TParamCandidatExamenForm *f, const QString &mat)
    {
        for (int i = 0; i < int(f->lignes().size()); ++i)
            if (f->lignes().at(size_t(i))->GetEleve()->GetMatricule() == mat)
                return i;
        return -1;
    }
    // Selects the student by that position, which takes the list widget's rows to follow lignes()
    // order.
    static void choisir(TParamCandidatExamenForm *f, const QString &mat)
    {
        auto *liste = child<QListWidget>(f, QStringLiteral("CheckListBoxEleves"));
        liste->setCurrentRow(ligne(f, mat));
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        session().Login = QStringLiteral("secretaire");
        session().Droits = QStringList{QStringLiteral("SAISIS_FICHE_CANDIDATS_EXAMEN")};
        ecole();
        printed.clear();
        // The hook records each document and whether it went to preview; the third argument is
        // ignored.
        setReportOutputHook([this](const TReportDocument &d, bool preview, const QString &) { printed.append({d, preview}); });
    }
    void cleanup()
    {
        // Removed before the database is reset, since the lambda captures this test object.
        setReportOutputHook(nullptr);
        db.reset();
    }

    // Candidates of the chosen exam and series come first, then students with no candidacy at all;
    // Dongmo is absent because his class is not on level 5E.
    void entryListShowsCandidatesOfThisExamThenStudentsWithoutAny()
    {
        // A candidate of another exam (Bella) and an excluded candidate (Chedjou) are not listed.
        QCOMPARE(matricules(examens::listeSaisie(bepc())),
                 (QStringList{QStringLiteral("A1*"), QStringLiteral("E1"), QStringLiteral("F_1")}));
        QCOMPARE(matricules(examens::listeSaisie(filtre(2, QStringLiteral("PROBATOIRE"), 1, QStringLiteral("A")))),
                 (QStringList{QStringLiteral("B1*"), QStringLiteral("E1"), QStringLiteral("F_1")}));
        // Series C of PROBATOIRE has no candidate: Bella's candidacy is for series A, so she is
        // left out here as well.
        QCOMPARE(matricules(examens::listeSaisie(filtre(2, QStringLiteral("PROBATOIRE"), 2, QStringLiteral("C")))),
                 (QStringList{QStringLiteral("E1"), QStringLiteral("F_1")}));
        const auto l = examens::listeSaisie(bepc());
        // Candidate lines carry their stored EPS and first test; a line without candidacy has id
        // -1.
        QCOMPARE(l.front()->GetEPS(), QStringLiteral("A"));
        QCOMPARE(l.front()->GetEpreuveFacultative1(), QStringLiteral("DES"));
        QCOMPARE(l.at(1)->GetId(), -1);
        // Only A1 is a candidacy among the three lines; the count text keeps 'Candidat' singular
        // for 0 and 1 and adds an 's' from 2.
        QCOMPARE(examens::nombreCandidats(l), 1);
        QCOMPARE(examens::texteNombreCandidats(1), QStringLiteral("1 Candidat"));
        QCOMPARE(examens::texteNombreCandidats(0), QStringLiteral("0 Candidat"));
        QCOMPARE(examens::texteNombreCandidats(2), QStringLiteral("2 Candidats"));
        // Format("%-7s - %-50s - %-30s - %-1s - %-1s - %-1s").
        QCOMPARE(examens::texteLigneSaisie(*l.front()),
                 QStringLiteral("A1     ") + QStringLiteral(" - ") + QStringLiteral("Abena Marie").leftJustified(50) +
                     QStringLiteral(" - ") + QStringLiteral("Né(e) le 17/05/2012 à Douala").leftJustified(30) +
                     QStringLiteral(" - A - DES -  "));
    }

    void entryListFilters_data()
    {
        // Each row applies one filter on top of the BEPC list and gives the matricules expected.
        QTest::addColumn<QString>("classe");
        QTest::addColumn<bool>("enRegle");
        QTest::addColumn<QString>("matricule");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QStringList>("listed");
        // Class 6EA lies outside level 5E, so nothing is listed.
        QTest::newRow("class") << "6EA" << false << "" << "" << QStringList{};
        // Good standing keeps Abena and Fouda; Ebogo drops out, and Chedjou was never listed,
        // being an excluded candidate.
        QTest::newRow("good standing") << "" << true << "" << "" << QStringList{"A1*", "F_1"};
        QTest::newRow("matricule start") << "" << false << "E" << "" << QStringList{"E1"};
        // Every matricule ends in 1 but none starts with it, so the matricule filter matches only
        // a prefix.
        QTest::newRow("matricule is a start") << "" << false << "1" << "" << QStringList{};
        // '_' and '%' are taken literally, not as SQL LIKE wildcards: 'F_' matches only F_1 and
        // '%' matches nothing.
        QTest::newRow("underscore matches itself") << "" << false << "F_" << "" << QStringList{"F_1"};
        QTest::newRow("percent matches itself") << "" << false << "%" << "" << QStringList{};
        // The name filter searches the full name 'Ebogo Luc' anywhere and ignores case, so 'ogo l'
        // finds it.
        QTest::newRow("name anywhere, any case") << "" << false << "" << "ogo l" << QStringList{"E1"};
        // A quote in the typed name must simply give an empty list.
        QTest::newRow("quote in the name") << "" << false << "" << "d'" << QStringList{};
    }
    void entryListFilters()
    {
        QFETCH(QString, classe);
        QFETCH(bool, enRegle);
        QFETCH(QString, matricule);
        QFETCH(QString, nom);
        QFETCH(QStringList, listed);
        auto f = bepc();
        f.codeClasse = classe;
        f.enRegleSeulement = enRegle;
        f.matricule = matricule;
        f.nom = nom;
        QCOMPARE(matricules(examens::listeSaisie(f)), listed);
    }

    void codesOfTheChoices_data()
    {
        // Each row gives an index of the first optional test and the code it stores, for the BEPC
        // or for the other exams.
        QTest::addColumn<bool>("bepc");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        QTest::newRow("BEPC Dessin") << true << 0 << "DES";
        QTest::newRow("BEPC Musique") << true << 1 << "MUS";
        // On the BEPC, ESF (index 2) stores the same empty code as Aucune (index 3).
        QTest::newRow("BEPC ESF stores nothing") << true << 2 << "";
        QTest::newRow("BEPC Aucune") << true << 3 << "";
        QTest::newRow("other Dessin") << false << 0 << "D";
        QTest::newRow("other Musique") << false << 1 << "M";
        QTest::newRow("other ESF") << false << 2 << "E";
        QTest::newRow("other Aucune") << false << 3 << "";
    }
    void codesOfTheChoices()
    {
        QFETCH(bool, bepc);
        QFETCH(int, index);
        QFETCH(QString, code);
        QCOMPARE(examens::codeEpreuve1(index, bepc), code);
        // Reading a stored code back gives the choice (ESF of the BEPC is "Aucune").
        QCOMPARE(examens::indexEpreuve1(code, bepc), code.isEmpty() ? 3 : index);
        // A code from the other scheme is not recognised: 'D' on the BEPC, or 'DES' elsewhere,
        // reads back as Aucune, index 3.
        QCOMPARE(examens::indexEpreuve1(bepc ? QStringLiteral("D") : QStringLiteral("DES"), bepc), 3);
        // The second test round-trips 'S' through its index; an unknown code such as 'X' reads as
        // index 4.
        QCOMPARE(examens::codeEpreuve2(examens::indexEpreuve2(QStringLiteral("S"))), QStringLiteral("S"));
        QCOMPARE(examens::indexEpreuve2(QStringLiteral("X")), 4);
        // EPS 'I' is index 1, and a null code gives index 0, the first entry.
        QCOMPARE(examens::indexEPS(QStringLiteral("I")), 1);
        QCOMPARE(examens::indexEPS(QString()), 0);
    }

    void formSavesTwiceInsertingThenUpdating()
    {
        // Records the modal forms the screen opens; last() hands over the candidacy form so the
        // test can drive it.
        testsupport::ModalCatcher modals;
        auto ecr = ecran();
        // At opening, Abena is the only candidate.
        QCOMPARE(child<QLabel>(ecr.get(), QStringLiteral("LabelNombreCandidats"))->text(), QStringLiteral("1 Candidat"));
        choisir(ecr.get(), QStringLiteral("E1"));
        ecr->BitBtnEditerClick();
        auto *form = modals.last<TFormSaisiFicheCandidatureExamen>();
        QVERIFY(form);
        // A new candidate opens fit and without tests; the BEPC has no second test.
        QCOMPARE(child<QComboBox>(form, QStringLiteral("ComboBoxEPS"))->currentText(), QStringLiteral("Apte"));
        QCOMPARE(child<QComboBox>(form, QStringLiteral("ComboBoxEpreuveFacultative1"))->currentText(), QStringLiteral("Aucune"));
        QVERIFY(!child<QComboBox>(form, QStringLiteral("ComboBoxEpreuveFacultative2"))->isEnabled());
        // ESF is chosen; the value put in the disabled second-test box is not stored.
        child<QComboBox>(form, QStringLiteral("ComboBoxEpreuveFacultative1"))->setCurrentIndex(2); // ESF
        child<QComboBox>(form, QStringLiteral("ComboBoxEpreuveFacultative2"))->setCurrentIndex(0);
        // true answers the confirmation with Yes.
        services.prompts.answers << true;
        form->BitBtnValiderClick();
        // The confirmation text joins exam and series names with no space, giving 'BEPCESG' here.
        QCOMPARE(services.prompts.shown.first().text,
                 QStringLiteral("Confirmez-vous cette opération?\r\nFiche de candidature de l'élève E1 -- Ebogo Luc au "
                                "BEPCESG\r\nEPS :Apte\r\nEpreuve Facultative  : ESF"));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QCOMPARE(db->count(QStringLiteral("eleve_examen"), QStringLiteral("mat_eleve = 'E1'")), 1);
        // ESF of the BEPC stores no test, and no second test at all.
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(num_examen, '/', num_serie, '/', eps, '/', "
                                           "epreuve_facultative1, '/', epreuve_facultative2) FROM eleve_examen "
                                           "WHERE mat_eleve = 'E1'"))
                     .toString(),
                 QStringLiteral("1/3/A//"));
        // The journal records the candidacy with the exam, the series, the EPS and the chosen test
        // spelled out in full.
        QCOMPARE(lastJournal(), QStringLiteral("Edition de la fiche de candidature l'élève E1 -- Ebogo Luc\r\nA l'Examen "
                                               "BEPC\r\nSérie ESG\r\nEPS : Apte\r\nEpreuve Facultative 1 : ESF"));
        // The list followed when the form closed.
        QCOMPARE(ecr->lignes().at(size_t(ligne(ecr.get(), QStringLiteral("E1"))))->estCandidat(), true);
        QCOMPARE(child<QLabel>(ecr.get(), QStringLiteral("LabelNombreCandidats"))->text(), QStringLiteral("2 Candidats"));
        // The new row's id, kept to show that the second save updates the row instead of inserting
        // one.
        const int id = db->scalar(QStringLiteral("SELECT id FROM eleve_examen WHERE mat_eleve = 'E1'")).toInt();

        // Again: the same row is rewritten.
        services.reset();
        choisir(ecr.get(), QStringLiteral("E1"));
        ecr->BitBtnEditerClick();
        form = modals.last<TFormSaisiFicheCandidatureExamen>();
        // The reopened form holds the stored id, so its save takes the update path.
        QCOMPARE(form->fiche().GetId(), id);
        child<QComboBox>(form, QStringLiteral("ComboBoxEPS"))->setCurrentIndex(1);
        child<QComboBox>(form, QStringLiteral("ComboBoxEpreuveFacultative1"))->setCurrentIndex(1);
        services.prompts.answers << true;
        form->BitBtnValiderClick();
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QCOMPARE(db->count(QStringLiteral("eleve_examen"), QStringLiteral("mat_eleve = 'E1'")), 1);
        // Same id, still one row: EPS index 1 is stored as 'I' and first-test index 1 as 'MUS'.
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(id, '/', eps, '/', epreuve_facultative1) FROM eleve_examen "
                                           "WHERE mat_eleve = 'E1'"))
                     .toString(),
                 QStringLiteral("%1/I/MUS").arg(id));
    }

    void formOfAnotherExamAndItsQuestion()
    {
        testsupport::ModalCatcher modals;
        auto ecr = ecran(1); // PROBATOIRE, series A
        choisir(ecr.get(), QStringLiteral("B1"));
        ecr->BitBtnEditerClick();
        auto *form = modals.last<TFormSaisiFicheCandidatureExamen>();
        // The stored 'I', 'M' and 'P' load as Inapte, Musique and TP de Chimie.
        QCOMPARE(child<QComboBox>(form, QStringLiteral("ComboBoxEPS"))->currentText(), QStringLiteral("Inapte"));
        QCOMPARE(child<QComboBox>(form, QStringLiteral("ComboBoxEpreuveFacultative1"))->currentText(), QStringLiteral("Musique"));
        QCOMPARE(child<QComboBox>(form, QStringLiteral("ComboBoxEpreuveFacultative2"))->currentText(),
                 QStringLiteral("TP de Chimie"));
        // Index 3 of the second test is Informatique, which is stored as 'I'.
        child<QComboBox>(form, QStringLiteral("ComboBoxEpreuveFacultative2"))->setCurrentIndex(3);
        // "Non" changes nothing and keeps the form open.
        services.prompts.answers << false;
        const int avant = journal();
        // Answered No: the confirmation names both tests, the journal count is unchanged, the form
        // stays visible and the row keeps 'P'.
        form->BitBtnValiderClick();
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Confirmez-vous cette opération?\r\nFiche de candidature de l'élève B1 -- Bella Rose au "
                                "PROBATOIREA\r\nEPS :Inapte\r\nEpreuve Facultative 1 : Musique\r\nEpreuve Facultative 2 : "
                                "Informatique"));
        QCOMPARE(journal(), avant);
        QVERIFY(form->isVisible());
        QCOMPARE(db->scalar(QStringLiteral("SELECT epreuve_facultative2 FROM eleve_examen WHERE mat_eleve = 'B1'")).toString(),
                 QStringLiteral("P"));
        services.prompts.answers << true;
        // Answered Yes: the row now holds 'I', and the journal entry lists both tests.
        form->BitBtnValiderClick();
        QCOMPARE(db->scalar(QStringLiteral("SELECT epreuve_facultative2 FROM eleve_examen WHERE mat_eleve = 'B1'")).toString(),
                 QStringLiteral("I"));
        QVERIFY(lastJournal().endsWith(QStringLiteral("\r\nEpreuve Facultative 1 : Musique\r\nEpreuve Facultative 2 : Informatique")));
    }

    void studentRegisteredMeanwhileOnAnotherDesk()
    {
        testsupport::ModalCatcher modals;
        auto ecr = ecran();
        choisir(ecr.get(), QStringLiteral("E1"));
        ecr->BitBtnEditerClick();
        auto *form = modals.last<TFormSaisiFicheCandidatureExamen>();
        {
            // After the form opened, a second connection registers Ebogo for PROBATOIRE; the block
            // ends that desk before this one saves.
            OtherDesk other;
            other.exec(QStringLiteral("INSERT INTO eleve_examen (mat_eleve, num_examen, num_serie, eps) "
                                      "VALUES ('E1', 2, 1, 'I')"));
        }
        const int avant = journal();
        services.prompts.answers << true;
        // The save must find the candidacy already there, warn, play the failure sound and log
        // nothing.
        form->BitBtnValiderClick();
        QCOMPARE(services.prompts.lastText(), examens::texteInscritEntreTemps());
        QVERIFY(services.prompts.shown.last().kind == TPromptService::Kind::Warning);
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QCOMPARE(journal(), avant);
        // The other desk's candidacy stands; the list no longer offers him.
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(num_examen, eps) FROM eleve_examen WHERE mat_eleve = 'E1'")).toString(),
                 QStringLiteral("2I"));
        // After the refusal, Ebogo, now a PROBATOIRE candidate, is gone from the BEPC list.
        QCOMPARE(ligne(ecr.get(), QStringLiteral("E1")), -1);
    }

    void candidacyRemovedMeanwhileOnAnotherDesk()
    {
        testsupport::ModalCatcher modals;
        auto ecr = ecran();
        choisir(ecr.get(), QStringLiteral("A1"));
        ecr->BitBtnEditerClick();
        auto *form = modals.last<TFormSaisiFicheCandidatureExamen>();
        {
            OtherDesk other;
            // Here the other desk deletes the very candidacy the form is editing.
            other.exec(QStringLiteral("DELETE FROM eleve_examen WHERE mat_eleve = 'A1'"));
        }
        const int avant = journal();
        services.prompts.answers << true;
        // The save refuses rather than writing the row back: no journal entry is added and Abena
        // has no eleve_examen row.
        form->BitBtnValiderClick();
        QCOMPARE(services.prompts.lastText(), examens::texteRetireEntreTemps());
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QCOMPARE(journal(), avant);
        QCOMPARE(db->count(QStringLiteral("eleve_examen"), QStringLiteral("mat_eleve = 'A1'")), 0);
        // Listed again, as a student without candidacy.
        QCOMPARE(ecr->lignes().at(size_t(ligne(ecr.get(), QStringLiteral("A1"))))->GetId(), -1);
    }

    void withdrawal()
    {
        auto ecr = ecran();
        // A line that is not a candidacy.
        choisir(ecr.get(), QStringLiteral("E1"));
        // Withdrawing a line without candidacy, or with no row selected, is refused with the same
        // message.
        ecr->BitBtnRetirerClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun candidat sélectionné"));
        // No line at all.
        services.reset();
        child<QListWidget>(ecr.get(), QStringLiteral("CheckListBoxEleves"))->setCurrentRow(-1);
        ecr->BitBtnRetirerClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun candidat sélectionné"));

        // A dismissed (or "Non") confirmation withdraws nothing.
        services.reset();
        choisir(ecr.get(), QStringLiteral("A1"));
        // No answer is queued, so the confirmation gets no Yes; the candidacy stays and no sound
        // plays.
        ecr->BitBtnRetirerClick();
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Confirmez-vous le retrait de l'élève A1 -- Abena Marie\r\n De la liste des candidats au "
                                "BEPC Série ESG?"));
        QCOMPARE(db->count(QStringLiteral("eleve_examen"), QStringLiteral("mat_eleve = 'A1'")), 1);
        QVERIFY(services.sounds.played.isEmpty());

        services.reset();
        services.prompts.answers << true;
        // With Yes, the row is deleted, the success sound plays and the journal logs a
        // Modification in the student management domain.
        ecr->BitBtnRetirerClick();
        QCOMPARE(db->count(QStringLiteral("eleve_examen"), QStringLiteral("mat_eleve = 'A1'")), 0);
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QCOMPARE(lastJournal(), QStringLiteral("Retrait de l'élève A1 -- Abena Marie de la liste des candidats à l'examen "
                                               "BEPC Série ESG"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT CONCAT(operation, '/', domaine) FROM journal ORDER BY numero DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("Modification/Gestion des eleves"));
        // The candidate count label follows the withdrawal, down to '0 Candidat'.
        QCOMPARE(child<QLabel>(ecr.get(), QStringLiteral("LabelNombreCandidats"))->text(), QStringLiteral("0 Candidat"));
    }

    void withdrawalOfACandidacyAnotherDeskRemoved()
    {
        auto ecr = ecran();
        // Abena is selected while her candidacy still exists; the other desk then removes it
        // before the withdrawal.
        choisir(ecr.get(), QStringLiteral("A1"));
        {
            OtherDesk other;
            other.exec(QStringLiteral("DELETE FROM eleve_examen WHERE mat_eleve = 'A1'"));
        }
        const int avant = journal();
        services.prompts.answers << true;
        // The withdrawal reports the removal made in the meantime, logs nothing and reloads Abena
        // as a line with id -1.
        ecr->BitBtnRetirerClick();
        QCOMPARE(services.prompts.lastText(), examens::texteRetireEntreTemps());
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QCOMPARE(journal(), avant);
        QCOMPARE(ecr->lignes().at(size_t(ligne(ecr.get(), QStringLiteral("A1"))))->GetId(), -1);
    }

    void writesNeedTheRightAndAWritableYear()
    {
        // Index 1 of the BEPC list is Ebogo without candidacy; index 0 is Abena's candidacy.
        auto lignes = examens::listeSaisie(bepc());
        TCEleveExamen &e = *lignes.at(1);
        // Without the right, saving a candidacy is refused.
        session().Droits.clear();
        QVERIFY(refusal([&] { examens::enregistrerFiche(e, QStringLiteral("Apte"), QStringLiteral("Aucune"), {}); }) !=
                QStringLiteral("<accepted>"));
        session().Droits = QStringList{QStringLiteral("SAISIS_FICHE_CANDIDATS_EXAMEN")};
        // With the right back but a year that may not be edited, withdrawal is refused too, and
        // the three candidacies of ecole remain.
        session().CanEditArchive = false;
        QVERIFY(refusal([&] { examens::retirerCandidat(*lignes.front()); }) != QStringLiteral("<accepted>"));
        QCOMPARE(db->count(QStringLiteral("eleve_examen")), 3);
    }

    void screensRefuseToOpenWithoutExamsOrSeries()
    {
        // With exams present but no exam/series pairing, both entry screens refuse with the same
        // text.
        db->exec(QStringLiteral("DELETE FROM examens_series"));
        {
            TParamCandidatExamenForm f;
            QCOMPARE(f.refus(), QStringLiteral("Veuillez d'abord enregistrer les séries et faire le paramétrage des "
                                               "séries pour tous les examens"));
            TClasseSerie t;
            QCOMPARE(t.refus(), f.refus());
        }
        // With no exams at all the missing-exam text is given, although the pairings are empty as
        // well, so the exam check comes first.
        db->exec(QStringLiteral("DELETE FROM examens"));
        TParamCandidatExamenForm f;
        QCOMPARE(f.refus(),
                 QStringLiteral("Aucun examen enregistré\r\nveuillez d'abord enregistrer les examens ainsi que les séries"));
        TClasseSerie t;
        QCOMPARE(t.refus(), f.refus());
        // The print settings screen gives its own wording of the missing-exam text.
        TFormParamImprimeCandidatExamen p;
        QCOMPARE(p.refus(),
                 QStringLiteral("Aucun examen enregistré\r\nVeuillez d'abord enregistrer les examens ainsi que les séries"));
        // open() shows the refusal as a prompt instead of opening the screen.
        TParamCandidatExamenForm::open(nullptr);
        QCOMPARE(services.prompts.lastText(), f.refus());
    }

    // ---------------------------------------------------------------- slips

    void countsBySexEpsAndTest()
    {
        // Seven rows of sex and EPS; only 'F' and 'M' count as girl and boy.
        TReportData d(QStringList{QStringLiteral("sexe"), QStringLiteral("eps")});
        for (const auto &[s, e] : QList<std::pair<QString, QString>>{
                 {"F", "A"}, {"M", "A"}, {"X", "A"}, {"", "I"}, {"f", "I"}, {"F", "I"}, {"M", "?"}})
            d.addRow({{QStringLiteral("sexe"), s}, {QStringLiteral("eps"), e}});
        // EPS A: rows F, M and X give total 3, 1 girl and 1 boy; X counts only in the total.
        const auto apte = bordereau::compter(d, QStringLiteral("eps"), QStringLiteral("A"));
        QCOMPARE(apte.total, 3);
        QCOMPARE(apte.filles, 1);
        QCOMPARE(apte.garcons, 1);
        // EPS I: rows '', 'f' and 'F' give total 3 and 1 girl, since lowercase 'f' is not counted;
        // the '?' row matches neither value.
        const auto inapte = bordereau::compter(d, QStringLiteral("eps"), QStringLiteral("I"));
        QCOMPARE(inapte.total, 3);
        QCOMPARE(inapte.filles, 1);
        QCOMPARE(inapte.garcons, 0);
        // The session is the second year of the school-year code: '2023/2024' gives '2024'.
        QCOMPARE(bordereau::session(QStringLiteral("2023/2024")), QStringLiteral("2024"));
    }

    void lineLimitAsTyped_data()
    {
        // Typed text and the lines per page it yields, with -1 meaning refused.
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("lignes");
        QTest::newRow("whole") << "20" << 20;
        // Decimals are accepted with a comma or a point and truncated: '2,9' gives 2 and '1.5'
        // gives 1.
        QTest::newRow("decimal comma") << "2,9" << 2;
        QTest::newRow("decimal point") << "1.5" << 1;
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("zero") << "0" << -1;
        // Anything below 1 is refused, including '0,5', which truncates to 0, as are text and an
        // empty field.
        QTest::newRow("below one") << "0,5" << -1;
        QTest::newRow("negative") << "-3" << -1;
        QTest::newRow("text") << "vingt" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void lineLimitAsTyped()
    {
        QFETCH(QString, texte);
        QFETCH(int, lignes);
        QCOMPARE(bordereau::lignesParPage(texte), lignes);
    }

    void bacSlip()
    {
        // 45 candidates of PROBATOIRE A: 20 a page, the signatures on the first only.
        db->exec(QStringLiteral("DELETE FROM eleve_examen"));
        // Builds 45 candidates, P01 to P45, all in good standing, with P07 excluded. i%3 gives 15
        // girls, 15 boys and 15 with no sex. Every fifth is Inapte, every fourth takes D instead
        // of E, odd numbers take P and even numbers take I.
        for (int i = 1; i <= 45; ++i) {
            const QString mat = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
            insertEleve(*db, mat, QStringLiteral("Candidat"), QStringLiteral("N°%1").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("5EA"), i == 7 ? QStringLiteral("1") : QStringLiteral("0"), {}, QStringLiteral("1"));
            sexe(mat, i % 3 == 0 ? QStringLiteral("M") : i % 3 == 1 ? QStringLiteral("F") : QString());
            candidature(mat, 2, 1, i % 5 == 0 ? QStringLiteral("I") : QStringLiteral("A"),
                        i % 4 == 0 ? QStringLiteral("D") : QStringLiteral("E"), i % 2 ? QStringLiteral("P") : QStringLiteral("I"));
        }
        // The update covers an existing configuration row and the insert covers none, so the
        // school name is set either way.
        db->exec(QStringLiteral("UPDATE configuration SET nom_fr = 'Lycée de Test'"));
        if (db->count(QStringLiteral("configuration")) == 0)
            db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('Lycée de Test')"));
        const auto candidats = examens::candidatsAImprimer(2, QStringLiteral("PROBATOIRE"), 1, QStringLiteral("A"), true);
        // The excluded candidate (P07) is printed too.
        QCOMPARE(int(candidats.size()), 45);
        // At 20 lines a page, the 45 candidates fill three pages with 20, 20 and 5.
        bordereau::TOptions o;
        o.lignesParPage = 20;
        const TReportDocument doc =
            bordereau::construire(bordereau::Modele::BacProbatoire, bordereau::donnees(candidats), QStringLiteral("PROBATOIRE"),
                                  QStringLiteral("A"), o, bordereau::lireEtablissement(), db->yearCode());
        QCOMPARE(doc.pageCount(), 3);
        QCOMPARE(doc.items(1, QStringLiteral("QRExprNom")).size(), 20);
        QCOMPARE(doc.items(3, QStringLiteral("QRExprNom")).size(), 5);
        // Numbering runs on across pages and ends at 45.
        QCOMPARE(doc.items(3, QStringLiteral("QRExprNumero")).last().text, QStringLiteral("45"));
        // The head-of-school signature prints on page 1 only; the later pages hold empty text.
        QCOMPARE(doc.texts(QStringLiteral("QRLabelSignatureChef")),
                 (QStringList{QStringLiteral("Date, signature et cachet du Chef d'Etablissement"), QString(), QString()}));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelSignatureCentre")).first(),
                 QStringLiteral("Date, signature et cachet du Chef de Centre d'inscription"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelPage")),
                 (QStringList{QStringLiteral("Page :1/............"), QStringLiteral("Page :2/............"),
                              QStringLiteral("Page :3/............")}));
        // The session is characters 5 to 8 of the year code, the year after the slash.
        QCOMPARE(doc.texts(QStringLiteral("QRLabelSession")).first(),
                 QStringLiteral("SESSION : ") + db->yearCode().mid(5, 4));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelEtablissement")).first(), QStringLiteral("ETABLISSEMENT : Lycée de Test"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelExamen")).first(), QStringLiteral("EXAMEN : PROBATOIRE"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelSerie")).first(), QStringLiteral("SERIE/SPECIALITE : A"));
        QCOMPARE(doc.items(1, QStringLiteral("QRExprNaissance")).first().text, QStringLiteral("17/05/2012 à Douala"));
        // P01 is odd, so its second test is 'P'.
        QCOMPARE(doc.items(1, QStringLiteral("QRExprEpreuve2")).first().text, QStringLiteral("P"));
        // Totals: 15 girls, 15 boys, 15 of neither.
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNombreCandidats")).last(), QStringLiteral("Nombre de candidat(s) : 45"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelSoit")).last(), QStringLiteral("Soit 15 Fille(s) et 15 Garçon(s)"));
        // The Aptes are the 36 non-multiples of 5; the Inaptes are the 9 multiples, with girls 10,
        // 25, 40 and boys 15, 30, 45.
        QCOMPARE(doc.texts(QStringLiteral("QRLabelAptes")).last(),
                 QStringLiteral("36 Candidat(s) Apte(s), 12 Fille(s) et 12 Garçon(s)"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelInaptes")).last(),
                 QStringLiteral("9 Candidat(s) Inapte(s), 3 Fille(s) et 3 Garçon(s)"));
        // D goes to the 11 multiples of 4, with girls 4, 16, 28, 40 and boys 12, 24, 36; E goes to
        // the other 34, with 11 girls and 12 boys; no one takes M.
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNombreDessin")).last(), QStringLiteral("11 (4F et 3M)"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNombreESF")).last(), QStringLiteral("34 (11F et 12M)"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNombreMusique")).last(), QStringLiteral("0 (0F et 0M)"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNombreTPChimie")).last(), QStringLiteral("23 (8F et 8M)"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNombreInformatique")).last(), QStringLiteral("22 (7F et 7M)"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelAyantChoisi")).last(), QStringLiteral("Nombre de Candidat ayant choisi"));
        // Writes the slip to the test output directory for inspection.
        doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/bordereau-bac.pdf"));

        // Without the limit the signatures print on every page.
        o.lignesParPage = 0;
        const TReportDocument libre =
            bordereau::construire(bordereau::Modele::BacProbatoire, bordereau::donnees(candidats), QStringLiteral("PROBATOIRE"),
                                  QStringLiteral("A"), o, bordereau::lireEtablissement(), db->yearCode());
        // Every page then carries the signature, and the page is 297 mm wide, the long side of A4.
        QVERIFY(libre.pageCount() >= 2);
        for (const QString &t : libre.texts(QStringLiteral("QRLabelSignatureChef")))
            QCOMPARE(t, QStringLiteral("Date, signature et cachet du Chef d'Etablissement"));
        QCOMPARE(qRound(libre.pages().first().layout.fullRect(QPageLayout::Millimeter).width()), 297);

        // Nothing asked: the summary stays empty.
        o = bordereau::TOptions{false, false, false, 1};
        const TReportDocument vide =
            bordereau::construire(bordereau::Modele::BacProbatoire, bordereau::donnees(candidats), QStringLiteral("PROBATOIRE"),
                                  QStringLiteral("A"), o, bordereau::lireEtablissement(), db->yearCode());
        // At one line a page, the 45 candidates fill 45 pages, and no summary band is laid out.
        QCOMPARE(vide.pageCount(), 45);
        for (const QString &line : vide.dumpLines())
            QVERIFY2(!line.contains(QStringLiteral("\tSummaryBand\t")), qPrintable(line));
    }

    void bepcSlip()
    {
        // Abena becomes a girl so that the test counts split by sex.
        sexe(QStringLiteral("A1"), QStringLiteral("F"));
        // The configuration is replaced so that the BEPC header fields have known values.
        db->exec(QStringLiteral("DELETE FROM configuration"));
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, code_centre, code_etablissement, region, departement) "
                                "VALUES ('Lycée', 'SC12', 'ET345', 'Centre', 'Mfoundi')"));
        // Abena and the excluded Chedjou are both printed.
        const auto candidats = examens::candidatsAImprimer(1, QStringLiteral("BEPC"), 3, QStringLiteral("ESG"), false);
        QCOMPARE(matricules(candidats), (QStringList{QStringLiteral("A1*"), QStringLiteral("C1*")}));
        const TReportDocument doc =
            bordereau::construire(bordereau::Modele::BEPC, bordereau::donnees(candidats), QStringLiteral("BEPC"),
                                  QStringLiteral("ESG"), bordereau::TOptions{}, bordereau::lireEtablissement(),
                                  QStringLiteral("2023/2024"));
        // The BEPC header carries centre, school, region and department codes and English column
        // labels.
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(doc.texts(QStringLiteral("QRLabelSession")).first(), QStringLiteral("SESSION : 2024"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelSessionPied")).first(), QStringLiteral("Session 2024"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelCodeCentre")).first(), QStringLiteral("CODE S/CENTRE : SC12"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelCodeEtablissement")).first(),
                 QStringLiteral("CODE ETAB./SCHOOL CODE : ET345"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelRegion")).first(), QStringLiteral("REGION : Centre"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelDepartement")).first(), QStringLiteral("DEPARTEMENT : Mfoundi"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelPage")).first(), QStringLiteral("PAGE1/............"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNomEN")).first(), QStringLiteral("NAME"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelEpreuve1EN")).first(), QStringLiteral("Opt. Subj."));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelAyantChoisi")).first(), QStringLiteral("Nombre de Candidat(s) ayant choisi"));
        // Abena (F) took DES and Chedjou (M) took MUS; the ESF count stays empty and the slip has
        // no second-test column.
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNombreDessin")).first(), QStringLiteral("1 (1F et 0M)"));
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNombreMusique")).first(), QStringLiteral("1 (0F et 1M)"));
        QVERIFY(doc.texts(QStringLiteral("QRLabelNombreESF")).first().isEmpty());
        QVERIFY(doc.items(1, QStringLiteral("QRExprEpreuve2")).isEmpty());
        // Birth date and place are separate fields here, unlike the combined field on the BAC
        // slip.
        QCOMPARE(doc.items(1, QStringLiteral("QRExprNeLe")).first().text, QStringLiteral("17/05/2012"));
        QCOMPARE(doc.items(1, QStringLiteral("QRExprLieu")).first().text, QStringLiteral("Douala"));
        doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/bordereau-bepc.pdf"));
    }

    // The slip's layout is the user's choice: it opens on the first exam's
    // own layout, then stays as chosen whatever exam or series comes next,
    // and the print uses it.
    void slipLayoutIsTheUsersChoice()
    {
        TFormParamImprimeCandidatExamen f;
        // An empty refusal means the screen opened.
        QVERIFY(f.refus().isEmpty());
        auto *format = child<QComboBox>(&f, QStringLiteral("ComboBoxFormat"));
        auto *examen = child<QComboBox>(&f, QStringLiteral("ComboBoxExamen"));
        auto *serie = child<QComboBox>(&f, QStringLiteral("ComboBoxSerie"));
        QCOMPARE(examen->currentText(), QStringLiteral("BEPC"));
        // The layout starts on the first exam's own, BEPC.
        QCOMPARE(format->currentText(), QStringLiteral("BEPC"));
        // A chosen layout survives changing the exam away and back.
        format->setCurrentText(QStringLiteral("BAC/Probatoire"));
        examen->setCurrentIndex(examen->findText(QStringLiteral("PROBATOIRE")));
        examen->setCurrentIndex(examen->findText(QStringLiteral("BEPC")));
        QCOMPARE(format->currentText(), QStringLiteral("BAC/Probatoire"));

        examen->setCurrentIndex(examen->findText(QStringLiteral("PROBATOIRE")));
        format->setCurrentText(QStringLiteral("BEPC"));
        // It also survives changing the series away and back.
        serie->setCurrentIndex(serie->findText(QStringLiteral("C")));
        serie->setCurrentIndex(serie->findText(QStringLiteral("A")));
        QCOMPARE(format->currentText(), QStringLiteral("BEPC"));
        // Bella, the PROBATOIRE A candidate, printed on the BEPC slip.
        child<QCheckBox>(&f, QStringLiteral("CheckBoxEnRegle"))->setChecked(false);
        // The good-standing box applies only after refresh.
        f.refresh();
        auto *liste = child<QListWidget>(&f, QStringLiteral("CheckListBoxCandidats"));
        // Only Bella is listed.
        QCOMPARE(liste->count(), 1);
        liste->item(0)->setCheckState(Qt::Checked);
        // Bella is printed with the chosen BEPC layout, as the centre-code label of the printed
        // document shows.
        f.BitBtnImprimerClick();
        QCOMPARE(printed.size(), 1);
        QCOMPARE(format->currentText(), QStringLiteral("BEPC"));
        QVERIFY(!printed.first().first.texts(QStringLiteral("QRLabelCodeCentre")).isEmpty());
    }

    void printingTickedCandidates()
    {
        // Ebogo becomes a BEPC candidate, Inapte and taking MUS, while still not in good standing.
        candidature(QStringLiteral("E1"), 1, 3, QStringLiteral("I"), QStringLiteral("MUS"));
        TFormParamImprimeCandidatExamen f;
        QVERIFY(f.refus().isEmpty());
        auto *liste = child<QListWidget>(&f, QStringLiteral("CheckListBoxCandidats"));
        auto *tout = child<QCheckBox>(&f, QStringLiteral("CheckBoxToutSelectionner"));
        auto *selection = child<QLabel>(&f, QStringLiteral("LabelSelection"));
        // Good standing only (ticked at opening): Abena and the excluded Chedjou.
        QCOMPARE(liste->count(), 2);
        // Lines use the entry-list format: the matricule padded to 7, then ' - ' and the name.
        QVERIFY(liste->item(0)->text().startsWith(QStringLiteral("A1      - Abena Marie")));
        QCOMPARE(child<QComboBox>(&f, QStringLiteral("ComboBoxFormat"))->currentText(), QStringLiteral("BEPC"));
        // Nothing is ticked at opening, so printing is refused and nothing reaches the output.
        QCOMPARE(selection->text(), QStringLiteral("Sélection : 0"));
        f.BitBtnImprimerClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun candidat sélectionné.\r\nBV Sélectionner les candidats"));
        QVERIFY(printed.isEmpty());

        // Ticking one of two lines puts the select-all box in its partial state; clicking it ticks
        // every line, and clicking again unticks them all.
        liste->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(selection->text(), QStringLiteral("Sélection : 1"));
        QCOMPARE(tout->checkState(), Qt::PartiallyChecked);
        f.CheckBoxToutSelectionnerClick();
        QCOMPARE(tout->checkState(), Qt::Checked);
        QCOMPARE(selection->text(), QStringLiteral("Sélection : 2"));
        f.CheckBoxToutSelectionnerClick();
        QCOMPARE(tout->checkState(), Qt::Unchecked);
        QCOMPARE(selection->text(), QStringLiteral("Sélection : 0"));

        // The box applies at the next refresh.
        child<QCheckBox>(&f, QStringLiteral("CheckBoxEnRegle"))->setChecked(false);
        // Unticking the box changes nothing by itself; refresh then lists Ebogo as well.
        QCOMPARE(liste->count(), 2);
        f.refresh();
        QCOMPARE(liste->count(), 3);
        liste->item(2)->setCheckState(Qt::Checked); // Ebogo
        liste->item(0)->setCheckState(Qt::Checked); // Abena

        // A wrong line limit is refused.
        child<QCheckBox>(&f, QStringLiteral("CheckBoxLimiter"))->setChecked(true);
        auto *lignes = child<QLineEdit>(&f, QStringLiteral("EditLignesParPage"));
        QVERIFY(lignes->isEnabled());
        lignes->setText(QStringLiteral("0"));
        f.BitBtnImprimerClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Le nombre de ligne par page est incorrecte."));
        QVERIFY(services.prompts.shown.last().kind == TPromptService::Kind::Warning);
        QVERIFY(printed.isEmpty());
        // '1,7' truncates to one line a page: the two ticked candidates print on two pages in
        // preview, Abena before Ebogo, with EPS A and I.
        lignes->setText(QStringLiteral("1,7"));
        f.BitBtnImprimerClick();
        QCOMPARE(printed.size(), 1);
        QVERIFY(printed.first().second);
        const TReportDocument &doc = printed.first().first;
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(doc.texts(QStringLiteral("QRExprNom")),
                 (QStringList{QStringLiteral("Abena Marie"), QStringLiteral("Ebogo Luc")}));
        QCOMPARE(doc.texts(QStringLiteral("QRExprEPS")), (QStringList{QStringLiteral("A"), QStringLiteral("I")}));
    }

    void printingEveryCandidate()
    {
        // This screen prints every candidate of the chosen exam without any ticking.
        TClasseSerie f;
        QVERIFY(f.refus().isEmpty());
        // PROBATOIRE, series A: Bella is not in good standing.
        child<QComboBox>(&f, QStringLiteral("ComboBoxExamen"))->setCurrentIndex(1);
        f.BitBtnImprimerClick();
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Aucun élève candidat à cet examen.\r\nBV saisir les fiches si cela n'a pas encore été fait"));
        child<QCheckBox>(&f, QStringLiteral("CheckBoxEnRegle"))->setChecked(false);
        // With good standing and preview both off, Bella prints directly on the BAC slip.
        child<QCheckBox>(&f, QStringLiteral("CheckBoxApercu"))->setChecked(false);
        f.BitBtnImprimerClick();
        QCOMPARE(printed.size(), 1);
        QVERIFY(!printed.first().second);
        QCOMPARE(printed.first().first.texts(QStringLiteral("QRExprNom")), QStringList{QStringLiteral("Bella Rose")});
        QCOMPARE(printed.first().first.texts(QStringLiteral("QRLabelBordereau")).first(),
                 QStringLiteral("BORDEREAU NOMINATIF DES CANDIDATS"));
        // The BEPC's candidates go on the BEPC slip.
        child<QComboBox>(&f, QStringLiteral("ComboBoxExamen"))->setCurrentIndex(0);
        // Still without the good-standing filter, the BEPC slip lists Abena and Chedjou and
        // carries the candidate-code line.
        f.BitBtnImprimerClick();
        QCOMPARE(printed.size(), 2);
        QStringList noms;
        for (const TLaidItem &i : printed.last().first.items(1, QStringLiteral("QRExprNom")))
            noms << i.text;
        QCOMPARE(noms, (QStringList{QStringLiteral("Abena Marie"), QStringLiteral("Chedjou Paul")}));
        QCOMPARE(printed.last().first.texts(QStringLiteral("QRLabelCodeCandidat")).first(),
                 QStringLiteral("CODE CANDIDAT :______________"));
    }
};

TUITIONIX_TEST_MAIN(TestExamen)
} // namespace tst_examen

#include "tst_examen.moc"
