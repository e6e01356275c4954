/*
 * Tests drive the student registration form TEnregElv through its child widgets, found by object
 * name, against a fresh TestDatabase for each test. The `services` fixture records every prompt
 * and sound, so each test checks what the user was told and heard. init builds the school and logs
 * in a secretary holding ELEVE_AJOUT. It also installs a global placement hook that assigns
 * compulsory fees and refreshes standing; cleanup clears that hook before dropping the database.
 * The tests cover the defaults at opening, a section with no level, registering students one after
 * another, a matricule taken by another writer, the age refusal, the same-name question, loading
 * and removing a photo, and the right needed to save.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "fees/FraisParEleve.h"
#include "fees/Standing.h"
#include "students/EnregEleve.h"
#include "students/EnrolmentHooks.h"
#include "students/UnitEnregEleve.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_enregelv {

using testsupport::child;

// Each test builds its own TEnregElv on the stack, so the form's constructor runs after init has
// set up the database, session and hook.
class TestEnregElv : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated by init and destroyed by cleanup, so rows written by one test (students, photos,
    // class headcounts) never reach the next.
    std::unique_ptr<TestDatabase> db;

    // Looks up a line edit by object name; the name is converted from Latin-1, which suits the
    // plain ASCII widget names used here.
    QLineEdit *line(QWidget *w, const char *name) { return child<QLineEdit>(w, QString::fromLatin1(name)); }
    // Replaces a field's text through simulated key presses, so the edit gets the same input
    // events that a user's typing would produce.
    void type(QWidget *w, const char *name, const QString &text)
    {
        QLineEdit *e = line(w, name);
        // Clearing first matters after a save that keeps some fields: key clicks alone would
        // append to the text already there.
        e->clear();
        QTest::keyClicks(e, text);
    }
    // A real mouse click goes through QPushButton's normal handling, so a disabled button emits no
    // clicked signal and its action never runs.
    void click(QWidget *w, const char *name) { QTest::mouseClick(child<QPushButton>(w, QString::fromLatin1(name)), Qt::LeftButton); }
    // Fills the form as a secretary would for one student.
    void fill(QWidget *w, const QString &nom, const QString &prenom)
    {
        type(w, "EditNom", nom);
        type(w, "EditPrenom", prenom);
        type(w, "EditLieuNaissance", QStringLiteral("Douala"));
        type(w, "EditTelephone", QStringLiteral("677001122"));
        type(w, "EditPere", QStringLiteral("Pere"));
        // The date is set directly rather than typed; 1 June 2013 must survive a save, and the age
        // test replaces it with today.
        child<QDateEdit>(w, QStringLiteral("DateTimePickerDateNaissance"))->setDate(QDate(2013, 6, 1));
        child<QPlainTextEdit>(w, QStringLiteral("MemoAdresse"))->setPlainText(QStringLiteral("Akwa"));
    }

private slots:
    // The database exists before createSchool fills it and before any form is built; services are
    // reset so earlier prompts and sounds don't leak in.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
        session().Login = QStringLiteral("secretaire");
        // ELEVE_AJOUT is the only right granted; saveNeedsTheRight empties the list to see the
        // save button disabled.
        session().Droits = QStringList{QStringLiteral("ELEVE_AJOUT")};
        // The hook is global: when the form places a student, it receives the matricule and class
        // code, assigns that class's compulsory fees and refreshes that student's standing.
        enrolment::setStudentPlacedHook([](const QString &mat, const QString &classe) {
            assignCompulsoryFees({mat}, classe);
            standing::refresh(mat);
        });
    }
    void cleanup()
    {
        // The hook is emptied before the database goes away, so no registered callback can outlive
        // the database it writes to.
        enrolment::setStudentPlacedHook({});
        db.reset();
    }

    // Opening alone must pick the first section, level and class, propose a matricule and fill the
    // defaults, all without a single prompt.
    void opensOnFirstChoicesWithAMatricule()
    {
        TEnregElv w;
        QCOMPARE(child<QComboBox>(&w, QStringLiteral("ComboBoxSection"))->currentText().isEmpty(), false);
        auto *niveau = child<QComboBox>(&w, QStringLiteral("ComboBoxNiveau"));
        auto *classe = child<QComboBox>(&w, QStringLiteral("ComboBoxClasse"));
        QVERIFY(niveau->currentIndex() == 0);
        QVERIFY(classe->currentIndex() == 0);
        QVERIFY(!line(&w, "EditMatricule")->text().isEmpty());
        QCOMPARE(line(&w, "EditNationalite")->text(), QStringLiteral("Camerounaise"));
        QCOMPARE(child<QComboBox>(&w, QStringLiteral("ComboBoxSexe"))->currentText(), QStringLiteral("Masculin"));
        QCOMPARE(child<QDateEdit>(&w, QStringLiteral("DateTimePickerDateNaissance"))->date(), QDate::currentDate());
        QVERIFY(services.prompts.shown.isEmpty());
    }

    void sectionWithoutLevelSaysSo()
    {
        // Section 3 has no level at all; its code sorts after the two sections that createSchool
        // provides.
        db->exec(QStringLiteral("INSERT INTO section (id, code, libelle, id_langue) VALUES (3, 'ZZZ', 'Vide', 1)"));
        TEnregElv w;
        auto *section = child<QComboBox>(&w, QStringLiteral("ComboBoxSection"));
        // Resetting after construction keeps only what the section change below triggers.
        services.reset();
        // Sections come by code: the empty one is last.
        QCOMPARE(section->count(), 3);
        // Choosing the empty section must show the prompt, leave the class list empty and clear
        // the proposed matricule.
        section->setCurrentIndex(2);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun niveau dans la section sélectionnée"));
        QCOMPARE(child<QComboBox>(&w, QStringLiteral("ComboBoxClasse"))->count(), 0);
        QVERIFY(line(&w, "EditMatricule")->text().isEmpty());
        // Saving without a class is refused.
        fill(&w, QStringLiteral("Essomba"), QStringLiteral("Jean"));
        // With every other field filled, the missing class alone blocks the save, and no eleve row
        // is written.
        click(&w, "BitBtnEnregistrer");
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Opération annulée. Veuillez sélctionner la classe de l'élève"));
        QCOMPARE(db->count(QStringLiteral("eleve")), 0);
    }

    // A whole class in a row: kept fields stay, the others are emptied, a new matricule is proposed.
    void staysOpenForTheNextStudent()
    {
        TEnregElv w;
        auto *classe = child<QComboBox>(&w, QStringLiteral("ComboBoxClasse"));
        // Index 1 is class 6EB in the school built by createSchool, as the row check below
        // expects.
        classe->setCurrentIndex(1);
        const QString classText = classe->currentText();
        fill(&w, QStringLiteral("Essomba"), QStringLiteral("Jean"));
        // Sex index 1 is stored as 'F' and the ticked repeater box as '1', so the single matching
        // row proves both reached the database.
        child<QComboBox>(&w, QStringLiteral("ComboBoxSexe"))->setCurrentIndex(1);
        child<QCheckBox>(&w, QStringLiteral("CheckBoxRedoublant"))->setChecked(true);
        click(&w, "BitBtnEnregistrer");
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("idclasse = '6EB' AND sexe = 'F' AND redoublant = '1'")), 1);
        // Read while the table holds exactly one row, to compare with the next proposed matricule.
        const QString first = db->scalar(QStringLiteral("SELECT mat FROM eleve")).toString();

        // Name, first name, phone, father, sex and repeater box are reset for the next student;
        // birthplace, address, birth date and class stay as they were.
        QVERIFY(line(&w, "EditNom")->text().isEmpty());
        QVERIFY(line(&w, "EditPrenom")->text().isEmpty());
        QVERIFY(line(&w, "EditTelephone")->text().isEmpty());
        QVERIFY(line(&w, "EditPere")->text().isEmpty());
        QCOMPARE(child<QComboBox>(&w, QStringLiteral("ComboBoxSexe"))->currentIndex(), 0);
        QVERIFY(!child<QCheckBox>(&w, QStringLiteral("CheckBoxRedoublant"))->isChecked());
        QCOMPARE(line(&w, "EditLieuNaissance")->text(), QStringLiteral("Douala"));
        QCOMPARE(child<QPlainTextEdit>(&w, QStringLiteral("MemoAdresse"))->toPlainText(), QStringLiteral("Akwa"));
        QCOMPARE(child<QDateEdit>(&w, QStringLiteral("DateTimePickerDateNaissance"))->date(), QDate(2013, 6, 1));
        QCOMPARE(classe->currentText(), classText);
        // A fresh matricule is proposed, different from the one just used.
        QVERIFY(!line(&w, "EditMatricule")->text().isEmpty());
        QVERIFY(line(&w, "EditMatricule")->text() != first);

        // Only the name and phone are retyped on top of the kept fields, and the second save must
        // still succeed.
        type(&w, "EditNom", QStringLiteral("Fouda"));
        type(&w, "EditTelephone", QStringLiteral("677001122"));
        click(&w, "BitBtnEnregistrer");
        QCOMPARE(db->count(QStringLiteral("eleve"), QStringLiteral("idclasse = '6EB'")), 2);
        // The class headcount follows the saves: two students in 6EB give effectif 2.
        QCOMPARE(db->scalar(QStringLiteral("SELECT effectif FROM classe WHERE code = '6EB'")).toInt(), 2);
    }

    // Another desk registers first and takes the number the form showed: the
    // student is saved under the next one and the secretary is told which.
    void matriculeTakenMeanwhileIsAnnounced()
    {
        TEnregElv w;
        child<QComboBox>(&w, QStringLiteral("ComboBoxClasse"))->setCurrentIndex(1); // 6EB
        // The number the form proposes is captured before the other writer uses it.
        const QString propose = line(&w, "EditMatricule")->text();
        QVERIFY(!propose.isEmpty());
        // Calling enregistrerEleve directly plays the other desk; it must take exactly the
        // proposed number.
        TNouvelEleve autre;
        autre.nom = QStringLiteral("Atangana");
        autre.prenom = QStringLiteral("Paul");
        autre.dateNaissance = QDate(2013, 2, 1);
        autre.lieuNaissance = QStringLiteral("Yaounde");
        autre.telephone = QStringLiteral("677000000");
        autre.pere = QStringLiteral("Pere");
        autre.classe = QStringLiteral("6EB");
        autre.matriculePropose = propose;
        QString pris;
        QVERIFY_THROWS_NO_EXCEPTION(pris = enregistrerEleve(autre));
        QCOMPARE(pris, propose);

        fill(&w, QStringLiteral("Essomba"), QStringLiteral("Jean"));
        // Reset so that the last prompt is the one raised by this save.
        services.reset();
        click(&w, "BitBtnEnregistrer");
        QCOMPARE(db->count(QStringLiteral("eleve")), 2);
        // The form's student is the row whose matricule differs from the one the other
        // registration took.
        const QString garde =
            db->scalar(QStringLiteral("SELECT mat FROM eleve WHERE mat <> :m"), {{QStringLiteral("m"), pris}}).toString();
        QVERIFY(!garde.isEmpty());
        QVERIFY(garde != propose);
        // The message must name both the number shown and the number kept; the prompt text is
        // printed if the check fails.
        QVERIFY2(services.prompts.lastText().contains(garde) && services.prompts.lastText().contains(propose),
                 qPrintable(services.prompts.lastText()));
    }

    void refusalLeavesTheFormAsTyped()
    {
        // The age window is 10 to 14 years; a birth date of today makes the student 0, below the
        // minimum, so the save is refused as too young.
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, age_min, age_max) VALUES ('Lycée', 10, 14)"));
        TEnregElv w;
        fill(&w, QStringLiteral("Essomba"), QStringLiteral("Jean"));
        child<QDateEdit>(&w, QStringLiteral("DateTimePickerDateNaissance"))->setDate(QDate::currentDate());
        const QString matricule = line(&w, "EditMatricule")->text();
        // Reset so that the refusal's prompt and sound are the only ones recorded.
        services.reset();
        click(&w, "BitBtnEnregistrer");
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Opération annulée, Age incorrect.\r\nElève trop jeune"));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        // A refused save leaves the typed fields and the proposed matricule untouched and writes
        // no personne row.
        QCOMPARE(line(&w, "EditNom")->text(), QStringLiteral("Essomba"));
        QCOMPARE(line(&w, "EditPrenom")->text(), QStringLiteral("Jean"));
        QCOMPARE(line(&w, "EditMatricule")->text(), matricule);
        QCOMPARE(db->count(QStringLiteral("personne")), 0);
    }

    void sameNameQuestion_data()
    {
        // false answers the same-name question with No, true with Yes.
        QTest::addColumn<bool>("answer");
        QTest::newRow("No keeps the form") << false;
        QTest::newRow("Yes registers") << true;
    }
    void sameNameQuestion()
    {
        QFETCH(bool, answer);
        // The stored name 'Jean Paul' differs from the typed 'JeanPaul' only by a space, yet the
        // question must still be asked.
        insertEleve(*db, QStringLiteral("X1"), QStringLiteral("Jean Paul"), QStringLiteral("Mbarga"), QStringLiteral("5EA"));
        TEnregElv w;
        fill(&w, QStringLiteral("JeanPaul"), QStringLiteral("Mbarga"));
        // The answer is queued before the click because the question comes during the save.
        services.prompts.answers << answer;
        click(&w, "BitBtnEnregistrer");
        QCOMPARE(services.prompts.unplanned, 0);
        QVERIFY(services.prompts.lastText().endsWith(QStringLiteral("Voulez-vous quand même enregistrer cet élève?")));
        // Yes adds a second student and clears the form for the next one; No writes nothing and
        // keeps the typed name.
        QCOMPARE(db->count(QStringLiteral("eleve")), answer ? 2 : 1);
        QCOMPARE(line(&w, "EditNom")->text(), answer ? QString() : QStringLiteral("JeanPaul"));
    }

    void photo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("accepted");
        // Only the BMP file is expected to be taken; the JPEG is refused.
        QTest::newRow("bmp") << "p.bmp" << true;
        QTest::newRow("jpg") << "p.jpg" << false;
    }
    void photo()
    {
        QFETCH(QString, file);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        // An 8×8 red image is written under the row's file name, whose extension makes
        // QImage::save choose the format.
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(path));
        TEnregElv w;
        fill(&w, QStringLiteral("Essomba"), QStringLiteral("Jean"));
        // The path is queued as the prompts service's answer, which gives the load button its
        // file.
        services.prompts.answers << path;
        click(&w, "BitBtnChargerPhoto");
        // A refused file plays the failure sound and leaves the photo label without a pixmap.
        QCOMPARE(services.sounds.played.contains(TSound::Echec), !accepted);
        QCOMPARE(child<QLabel>(&w, QStringLiteral("ImagePhoto"))->pixmap().isNull(), !accepted);
        // Saving writes a photos row either way: NULL when the file was refused, otherwise the
        // file's exact bytes as read from disk.
        click(&w, "BitBtnEnregistrer");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QSqlQuery q = db->exec(QStringLiteral("SELECT photo FROM photos"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).isNull(), !accepted);
        if (accepted)
            QCOMPARE(q.value(0).toByteArray(), f.readAll());
    }

    void removingThePhoto()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.bmp"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(path));
        TEnregElv w;
        fill(&w, QStringLiteral("Essomba"), QStringLiteral("Jean"));
        // Two answers in order: the file path for the load, then OK for the removal confirmation.
        services.prompts.answers << path << int(QMessageBox::Ok);
        click(&w, "BitBtnChargerPhoto");
        click(&w, "BitBtnSupprimerPhoto");
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Confirmez-vous la suppression de la photo?"));
        // A confirmed removal clears the pixmap, and the later save stores a NULL photo.
        QVERIFY(child<QLabel>(&w, QStringLiteral("ImagePhoto"))->pixmap().isNull());
        click(&w, "BitBtnEnregistrer");
        QVERIFY(db->scalar(QStringLiteral("SELECT photo FROM photos")).isNull());
    }

    void saveNeedsTheRight()
    {
        // Rights are cleared before the form is built; the save button must then come up disabled.
        session().Droits.clear();
        TEnregElv w;
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("BitBtnEnregistrer"))->isEnabled());
    }
};

TUITIONIX_TEST_MAIN(TestEnregElv)
} // namespace tst_enregelv

#include "tst_enregelv.moc"
