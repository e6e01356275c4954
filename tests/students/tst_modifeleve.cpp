/*
 * Tests student modification, both through modifierEleve directly and through the TModifElv and
 * TDetailEleve screens. init creates students A1 (national NAT-1, stored photo 'OLD') and B1
 * (NAT-2), and only A1 gets a photo row. It then logs in as admin with all four modification
 * rights. saisie loads A1's record and overwrites it with typed values, which most cases use or
 * adjust. The cases cover per-field rights, the journal text, refusals that leave the database and
 * journal untouched, widget states per right, save and cancel on screen, full-width values, and
 * the photo buttons.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "students/ModifEleve.h"
#include "students/UnitDetailEleve.h"
#include "students/UnitModifEleve.h"

#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_modifeleve {

using testsupport::child;
using testsupport::refusal;

// Modifying a student: each group of fields follows its right, the photo is
// replaced only by a new one, the journal shows before and after; and the
// read-only detail screen.
class TestModifEleve : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in every init and dropped in cleanup, so no case sees another's changes.
    std::unique_ptr<TestDatabase> db;

    // Reads one value of a query as text; dates and photo bytes call scalar directly instead.
    QString valeur(const QString &sql) { return db->scalar(sql).toString(); }

    // What a user typed over A1's stored values.
    TFicheEleve saisie()
    {
        // If A1 cannot be loaded an empty record is returned, so the checks that follow fail
        // rather than dereference an empty optional.
        std::optional<TFicheEleve> e = chargerFicheEleve(QStringLiteral("A1"));
        if (!e)
            return {};
        // The family name has surrounding spaces, and rightsPerField expects "ABENA ESSOMBA"
        // stored, so names are trimmed on save.
        e->nom = QStringLiteral("  ABENA ESSOMBA ");
        e->prenom = QStringLiteral("Marie Claire");
        e->dateNaissance = QDate(2011, 2, 1);
        e->lieuNaissance = QStringLiteral("Kribi");
        e->sexe = QStringLiteral("M");
        e->pere = QStringLiteral("Nouveau père");
        e->redoublant = true;
        e->adresse = QStringLiteral("BP 12\nEdéa");
        e->classe = QStringLiteral("5EA"); // never changed here
        return *e;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        QVERIFY_THROWS_NO_EXCEPTION(createSchool(*db));
        QVERIFY_THROWS_NO_EXCEPTION(insertEleve(*db, QStringLiteral("A1"), QStringLiteral("ABENA"),
                                                QStringLiteral("Marie"), QStringLiteral("6EA"), QStringLiteral("0"),
                                                QStringLiteral("NAT-1")));
        QVERIFY_THROWS_NO_EXCEPTION(insertEleve(*db, QStringLiteral("B1"), QStringLiteral("BELLO"),
                                                QStringLiteral("Paul"), QStringLiteral("6EA"), QStringLiteral("0"),
                                                QStringLiteral("NAT-2")));
        db->exec(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES ('A1', 'OLD')"));
        session().Login = QStringLiteral("admin");
        // Holds every modification right; rightsPerField removes one of them per data row.
        session().Droits = QStringList{QStringLiteral("ELEVE_MODIFICATION"), QStringLiteral("ELEVE_MODIFICATION_NOM"),
                                       QStringLiteral("ELEVE_MODIFICATION_DATE_NAISSANCE"),
                                       QStringLiteral("ELEVE_MODIFICATION_PHOTO")};
    }
    void cleanup() { db.reset(); }

    // Each row names the right taken away (empty for none) and which field groups must then be
    // written.
    void rightsPerField_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("names");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("photo");
        QTest::newRow("every right") << QString() << true << true << true;
        QTest::newRow("without the birth-date right") << "ELEVE_MODIFICATION_DATE_NAISSANCE" << true << false << true;
        QTest::newRow("without the name right") << "ELEVE_MODIFICATION_NOM" << false << true << true;
        QTest::newRow("without the photo right") << "ELEVE_MODIFICATION_PHOTO" << true << true << false;
    }
    void rightsPerField()
    {
        QFETCH(QString, missing);
        QFETCH(bool, names);
        QFETCH(bool, date);
        QFETCH(bool, photo);
        // For the "every right" row, missing is empty and removeAll removes nothing.
        session().Droits.removeAll(missing);
        const TFicheEleve e = saisie();
        // Accepted in every row: a missing field right keeps that field's stored value instead of
        // refusing the whole save.
        QCOMPARE(refusal([&] { modifierEleve(e, QByteArray("NEW")); }), QStringLiteral("<accepted>"));
        QCOMPARE(valeur(QStringLiteral("SELECT nom FROM personne WHERE mat = 'A1'")),
                 names ? QStringLiteral("ABENA ESSOMBA") : QStringLiteral("ABENA"));
        QCOMPARE(valeur(QStringLiteral("SELECT pnom FROM personne WHERE mat = 'A1'")),
                 names ? QStringLiteral("Marie Claire") : QStringLiteral("Marie"));
        // 17/05/2012 is A1's stored birth date, which the row without the date right must keep.
        QCOMPARE(db->scalar(QStringLiteral("SELECT dnais FROM eleve WHERE mat = 'A1'")).toDate(),
                 date ? QDate(2011, 2, 1) : QDate(2012, 5, 17));
        QCOMPARE(valeur(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'A1'")),
                 photo ? QStringLiteral("NEW") : QStringLiteral("OLD"));
        // Fields without a right of their own always follow; the class never does.
        QCOMPARE(valeur(QStringLiteral("SELECT CONCAT(lnais, '|', sexe, '|', pere, '|', redoublant, '|', idclasse) "
                                       "FROM eleve WHERE mat = 'A1'")),
                 QStringLiteral("Kribi|M|Nouveau père|1|6EA"));
        QCOMPARE(valeur(QStringLiteral("SELECT adr FROM personne WHERE mat = 'A1'")), QStringLiteral("BP 12\nEdéa"));
        // Exactly one journal entry per save, even when some fields were held back.
        QCOMPARE(db->count(QStringLiteral("journal"),
                           QStringLiteral("domaine = 'Gestion des eleves' AND operation = 'Modification'")),
                 1);
    }

    void journalShowsBeforeAndAfter()
    {
        const TFicheEleve e = saisie();
        // Called without photo bytes, unlike rightsPerField.
        QVERIFY_THROWS_NO_EXCEPTION(modifierEleve(e));
        QCOMPARE(valeur(QStringLiteral("SELECT libelle FROM journal")),
                 QStringLiteral("Modification d'un élève: A1 ABENA Marie 17/05/2012 Douala 6EA - >> - A1 ABENA ESSOMBA "
                                "Marie Claire 01/02/2011 Kribi 6EA"));
        // Without a new photo the stored one stays.
        QCOMPARE(valeur(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'A1'")), QStringLiteral("OLD"));
    }

    // A student without a photo row (brought in by another way) keeps the new photo.
    void newPhotoWithoutPhotoRow()
    {
        std::optional<TFicheEleve> e;
        // B1 is saved unchanged except for photo "PIC"; with no photo row to update, one must be
        // created.
        QVERIFY_THROWS_NO_EXCEPTION(e = chargerFicheEleve(QStringLiteral("B1")));
        QVERIFY(e);
        QVERIFY_THROWS_NO_EXCEPTION(modifierEleve(*e, QByteArray("PIC")));
        QCOMPARE(valeur(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'B1'")), QStringLiteral("PIC"));
    }

    // Each row names a change made to saisie() and the expected answer. An empty message means any
    // refusal except a "<failed>" answer.
    void refusals_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty family name") << "nom" << "Opération annulée. Veuillez saisir le nom de l'élève";
        QTest::newRow("age") << "age" << "Opération annulée, Age incorrect.\r\nElève trop vieux";
        QTest::newRow("phone") << "tel"
                               << "Opération annulée. Veuillez saisir le numéro de téléphone du parent de cet élève";
        QTest::newRow("national matricule of another")
            << "nat" << "Opération annulée, Le matricule nationnal que vous avez saisi est déjà attribué à un autre élève.\r\n";
        QTest::newRow("his own national matricule") << "sien" << "<accepted>";
        QTest::newRow("without the modification right") << "droit" << QString();
        QTest::newRow("student gone") << "parti" << "L'élève ZZ n'existe plus.";
    }
    void refusals()
    {
        QFETCH(QString, cas);
        QFETCH(QString, message);
        // Ages are relative to the database's current year. Born on 1 January of year-12, the
        // student is 12 and fits the 5–20 range configured below. For the "age" row, year-21 gives
        // 21, which is refused as too old.
        const int year = db->scalar(QStringLiteral("SELECT YEAR(NOW())")).toInt();
        // Makes the parent's phone compulsory, so the blank phone of the "tel" row is refused.
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = '1' WHERE nom = 'TUITIONIX_PHONE_NUMBER_REQUIRED'"));
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, age_min, age_max) VALUES ('Lycée', 5, 20)"));
        TFicheEleve e = saisie();
        e.dateNaissance = QDate(year - 12, 1, 1);
        if (cas == QLatin1String("nom"))
            e.nom = QStringLiteral("  ");
        if (cas == QLatin1String("age"))
            e.dateNaissance = QDate(year - 21, 1, 1);
        if (cas == QLatin1String("tel"))
            e.telephone = QStringLiteral(" ");
        // NAT-2 belongs to B1 and is refused; the "sien" row keeps A1's own NAT-1 and is accepted.
        if (cas == QLatin1String("nat"))
            e.matriculeNationnal = QStringLiteral("NAT-2");
        // Only the name right, without ELEVE_MODIFICATION; the exact refusal text is left
        // unchecked.
        if (cas == QLatin1String("droit"))
            session().Droits = QStringList{QStringLiteral("ELEVE_MODIFICATION_NOM")};
        if (cas == QLatin1String("parti"))
            e.matricule = QStringLiteral("ZZ");
        const QString answer = refusal([&] { modifierEleve(e); });
        if (message.isEmpty())
            QVERIFY(answer != QLatin1String("<accepted>") && !answer.startsWith(QLatin1String("<failed>")));
        else
            QCOMPARE(answer, message);
        // Any refusal must leave A1's family name as stored and write no journal entry.
        if (answer != QLatin1String("<accepted>")) {
            QCOMPARE(valeur(QStringLiteral("SELECT nom FROM personne WHERE mat = 'A1'")), QStringLiteral("ABENA"));
            QCOMPARE(db->count(QStringLiteral("journal")), 0);
        }
    }

    // Rows give the rights held and whether the names, the date, the photo buttons and save should
    // be usable.
    void screenFieldsFollowRights_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("names");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<bool>("save");
        QTest::newRow("modification only") << QStringList{"ELEVE_MODIFICATION"} << false << false << false << true;
        QTest::newRow("every right") << QStringList{"ELEVE_MODIFICATION", "ELEVE_MODIFICATION_NOM",
                                                    "ELEVE_MODIFICATION_DATE_NAISSANCE", "ELEVE_MODIFICATION_PHOTO"}
                                     << true << true << true << true;
        // The name right alone makes both names editable, but saving stays disabled without
        // ELEVE_MODIFICATION.
        QTest::newRow("names without modification") << QStringList{"ELEVE_MODIFICATION_NOM"} << true << false << false
                                                    << false;
    }
    void screenFieldsFollowRights()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, names);
        QFETCH(bool, date);
        QFETCH(bool, photo);
        QFETCH(bool, save);
        session().Droits = droits;
        TModifElv w(QStringLiteral("A1"));
        QVERIFY(w.loaded());
        QCOMPARE(!child<QLineEdit>(&w, QStringLiteral("EditNom"))->isReadOnly(), names);
        QCOMPARE(!child<QLineEdit>(&w, QStringLiteral("EditPrenom"))->isReadOnly(), names);
        // Matricule and class stay read-only whatever the rights.
        QVERIFY(child<QLineEdit>(&w, QStringLiteral("EditMatricule"))->isReadOnly());
        QVERIFY(child<QLineEdit>(&w, QStringLiteral("EditClasse"))->isReadOnly());
        QCOMPARE(child<QDateEdit>(&w, QStringLiteral("DateTimePickerDateNaissance"))->isEnabled(), date);
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnChargerPhoto"))->isEnabled(), photo);
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnSupprimerPhoto"))->isEnabled(), photo);
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("BitBtnEnregistrer"))->isEnabled(), save);
    }

    void screenSavesAndCloses()
    {
        TModifElv w(QStringLiteral("A1"));
        QCOMPARE(w.windowTitle().endsWith(QStringLiteral(" - Modification d'un Elève")), true);
        auto *nom = child<QLineEdit>(&w, QStringLiteral("EditNom"));
        auto *lieu = child<QLineEdit>(&w, QStringLiteral("EditLieuNaissance"));
        QCOMPARE(nom->text(), QStringLiteral("ABENA"));
        // A refused save keeps everything as typed.
        nom->clear();
        lieu->setText(QStringLiteral("Kribi"));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        // The empty name is refused with a prompt and the Echec sound.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Opération annulée. Veuillez saisir le nom de l'élève"));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        QCOMPARE(nom->text(), QString());
        QCOMPARE(lieu->text(), QStringLiteral("Kribi"));
        // "Annuler" brings the stored values back.
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnAnnuler")), Qt::LeftButton);
        QCOMPARE(nom->text(), QStringLiteral("ABENA"));
        QCOMPARE(lieu->text(), QStringLiteral("Douala"));
        lieu->setText(QStringLiteral("Edéa"));
        // Clears recorded prompts and sounds so only the second save is checked.
        services.reset();
        // The window is shown so the test can see it hide after a successful save.
        w.show();
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QCOMPARE(valeur(QStringLiteral("SELECT lnais FROM eleve WHERE mat = 'A1'")), QStringLiteral("Edéa"));
        // A successful save closes the screen.
        QVERIFY(!w.isVisible());
    }

    // Values as wide as their columns (an import fills them so) come back
    // whole from the screen: a shorter field would cut them at the next save.
    void fullWidthValuesSurviveASave()
    {
        // The parent string is 150 characters and the national matricule 50. The same parent
        // string goes into all three parent columns.
        const QString parent = QString(150, QLatin1Char('P'));
        const QString national = QString(50, QLatin1Char('N'));
        db->exec(QStringLiteral("UPDATE eleve SET pere = '%1', mere = '%1', tuteur = '%1', mat_nationnal = '%2' "
                                "WHERE mat = 'A1'")
                     .arg(parent, national));
        TModifElv w(QStringLiteral("A1"));
        w.show();
        for (const char *name : {"EditPere", "EditMere", "EditTuteur"})
            QCOMPARE(child<QLineEdit>(&w, QString::fromLatin1(name))->text(), parent);
        QCOMPARE(child<QLineEdit>(&w, QStringLiteral("EditMatriculeNationnal"))->text(), national);
        // Saved without any edit, so whatever the fields held is written back.
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        QCOMPARE(valeur(QStringLiteral("SELECT CONCAT(pere, '|', mere, '|', tuteur, '|', mat_nationnal) FROM eleve "
                                       "WHERE mat = 'A1'")),
                 parent + QLatin1Char('|') + parent + QLatin1Char('|') + parent + QLatin1Char('|') + national);
    }

    // Resetting the photo changes only the screen; a new one replaces the stored one.
    void photoButtons()
    {
        // An 8×8 red image is written as both BMP and JPG in a temporary folder.
        QTemporaryDir dir;
        const QString bmp = dir.filePath(QStringLiteral("p.BMP"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(bmp, "BMP"));
        const QString jpg = dir.filePath(QStringLiteral("p.jpg"));
        QVERIFY(img.save(jpg, "JPG"));
        TModifElv w(QStringLiteral("A1"));
        // OK answers the deletion confirmation, which is shown together with the Echec sound.
        services.prompts.answers << int(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnSupprimerPhoto")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Confirmez la suppression de la photo?"));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Echec});
        // The JPG path is offered to the load button and refused with the format message.
        services.prompts.answers << jpg;
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnChargerPhoto")), Qt::LeftButton);
        QCOMPARE(services.prompts.lastText(), photoFormatTextModif());
        // After a screen-only reset and a refused load, saving keeps the stored 'OLD' photo.
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QCOMPARE(valeur(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'A1'")), QStringLiteral("OLD"));

        // A fresh window loads the BMP; the label shows it, and saving must store the file's exact
        // bytes.
        TModifElv w2(QStringLiteral("A1"));
        services.prompts.answers << bmp;
        QTest::mouseClick(child<QPushButton>(&w2, QStringLiteral("BitBtnChargerPhoto")), Qt::LeftButton);
        QVERIFY(!child<QLabel>(&w2, QStringLiteral("ImagePhoto"))->pixmap().isNull());
        QTest::mouseClick(child<QPushButton>(&w2, QStringLiteral("BitBtnEnregistrer")), Qt::LeftButton);
        QFile f(bmp);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(db->scalar(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'A1'")).toByteArray(), f.readAll());
    }

    void unknownStudent()
    {
        // An unknown matricule leaves both screens unloaded, and each shows the empty-data message
        // once, giving two identical prompts.
        TModifElv w(QStringLiteral("ZZ"));
        QVERIFY(!w.loaded());
        TDetailEleve d(QStringLiteral("ZZ"));
        QVERIFY(!d.loaded());
        QCOMPARE(services.prompts.texts(),
                 QStringList(2, QStringLiteral("Impossible d'effectuer cette opération\r\nsur un ensemble de données vide.")));
    }

    void detailShowsTheStudent()
    {
        TDetailEleve d(QStringLiteral("A1"));
        QVERIFY(d.loaded());
        QVERIFY(d.windowTitle().endsWith(QStringLiteral(" -- Détails concernant l'élève ABENA Marie A1")));
        // The birth label reads the date, then "A", then the place.
        QCOMPARE(child<QLabel>(&d, QStringLiteral("LabelNaissance"))->text(), QStringLiteral("17/05/2012 A Douala"));
        QCOMPARE(child<QLabel>(&d, QStringLiteral("LabelSexe"))->text(), QStringLiteral("Féminin"));
        QCOMPARE(child<QLabel>(&d, QStringLiteral("LabelClasse"))->text(), QStringLiteral("6EA"));
        // libelleSexe gives Masculin for M and Féminin for an empty code.
        QCOMPARE(libelleSexe(QStringLiteral("M")), QStringLiteral("Masculin"));
        QCOMPARE(libelleSexe(QString()), QStringLiteral("Féminin"));
    }
};

TUITIONIX_TEST_MAIN(TestModifEleve)
} // namespace tst_modifeleve

#include "tst_modifeleve.moc"
