/*
 * Exercises the photo handling of the student registration and detail screens against a fresh test
 * database for each test. init builds the school, a logged-in session with the enrolment right,
 * and a hook that assigns compulsory fees and refreshes the standing when a student is placed.
 * cleanup clears that hook and the shared placeholder so neither leaks into the next test. The
 * main test creates the main window before the screens, because its default photo becomes the
 * placeholder they scale into their ImagePhoto label. It then answers the file prompt through the
 * scripted prompt service and checks both the label and the photos table.
 */
#include "ScreenTest.h"
#include "StudentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "app/AccueilU.h"
#include "core/Session.h"
#include "fees/FraisParEleve.h"
#include "fees/Standing.h"
#include "students/EnregEleve.h"
#include "students/EnrolmentHooks.h"
#include "students/PhotoEleveDefaut.h"
#include "students/UnitDetailEleve.h"
#include "students/UnitEnregEleve.h"
#include "ui/PictureFilter.h"

#include <QApplication>
#include <QBuffer>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_photoeleve {

using testsupport::child;

namespace {

// A real bitmap of `size` bytes: a picture saved as BMP, padded with zeros.
QByteArray bitmap(qint64 size)
{
    // The pixel data alone is 600 000 bytes, which leaves room below the 616 448-byte bound, so
    // the zero padding can reach any nearby size exactly.
    QImage img(100, 2000, QImage::Format_RGB888);
    img.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    // Padding only ever grows the array; a requested size below the encoded length returns the
    // plain BMP. The test later decodes the padded file and finds the fill colour, so the trailing
    // zeros do not stop it from being read as a picture.
    if (size > bytes.size())
        bytes.append(QByteArray(int(size - bytes.size()), '\0'));
    return bytes;
}

// Reads back what the label actually displays, so comparisons are made on pixels rather than on
// the file that was offered.
QImage shown(QWidget *w)
{
    return child<QLabel>(w, QStringLiteral("ImagePhoto"))->pixmap().toImage();
}

} // namespace

// The student screens show the main window's default photo while a student
// has none, and take a real picture up to 616 448 bytes.
class TestPhotoEleve : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and dropped in cleanup, so each test starts from an empty school.
    std::unique_ptr<TestDatabase> db;

    // Clearing first stops text left by an earlier step from being joined to the new value.
    void type(QWidget *w, const QString &name, const QString &text)
    {
        auto *e = child<QLineEdit>(w, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void click(QWidget *w, const QString &name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

private slots:
    // Screens are created and destroyed throughout the tests; this keeps the closing of the last
    // one from ending the application.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
        session().Login = QStringLiteral("secretaire");
        session().Droits = QStringList{QStringLiteral("ELEVE_AJOUT")};
        session().CanEditArchive = true;
        // The hook outlives the test, so cleanup must reset it before the next test's database
        // exists.
        enrolment::setStudentPlacedHook([](const QString &mat, const QString &classe) {
            assignCompulsoryFees({mat}, classe);
            standing::refresh(mat);
        });
    }
    void cleanup()
    {
        enrolment::setStudentPlacedHook({});
        // Undoes the placeholder that TAccueil installed, so a later test that builds TEnregElv
        // first sees the "Photo" text again.
        studentphoto::setPlaceholder({});
        db.reset();
    }

    // The picture chooser offers every type at once, then each one.
    void pictureChooserFilter()
    {
        // The filter is compared as one string, so adding or reordering a type changes this
        // expectation.
        QCOMPARE(pictureFileFilter(),
                 QStringLiteral("Tous (*.gif *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.ico *.emf *.wmf);;GIF (*.gif);;"
                                "PNG (*.png);;JPG (*.jpg);;JPEG (*.jpeg);;BMP (*.bmp);;TIF (*.tif);;TIFF (*.tiff);;"
                                "ICO (*.ico);;EMF (*.emf);;WMF (*.wmf)"));
    }

    void placeholderAndRealPicture()
    {
        // Before the main window exists the screens say "Photo".
        {
            // The block destroys this screen before TAccueil exists, so it can only show the text
            // fallback.
            TEnregElv w;
            QCOMPARE(child<QLabel>(&w, QStringLiteral("ImagePhoto"))->text(), QStringLiteral("Photo"));
        }
        TAccueil accueil;
        const QImage defaut = accueil.studentPhoto().toImage();
        QVERIFY(!defaut.isNull());
        // Building the main window is what publishes its default photo as the placeholder the
        // student screens read.
        QCOMPARE(studentphoto::placeholder(), defaut);

        TEnregElv w;
        auto *label = child<QLabel>(&w, QStringLiteral("ImagePhoto"));
        // Scaled with the same aspect rule and smoothing as the label, so the later comparisons
        // can be exact.
        const QImage attendu = QPixmap::fromImage(defaut)
                                   .scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   .toImage();
        QCOMPARE(shown(&w), attendu);
        QVERIFY(label->text().isEmpty());

        QTemporaryDir dir;
        const QString bonne = dir.filePath(QStringLiteral("eleve.bmp"));
        const QString tropGrande = dir.filePath(QStringLiteral("grande.BMP"));
        // 616 449 is one byte past the bound. The upper-case suffix still reaches the size check,
        // because the refusal asserted below is the size message.
        for (const auto &[path, size] : {std::make_pair(bonne, qint64(616448)), std::make_pair(tropGrande, qint64(616449))}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bitmap(size));
        }
        QCOMPARE(QFileInfo(bonne).size(), qint64(616448));

        // One byte over the bound: refused, the default photo stays.
        services.prompts.answers << tropGrande;
        // The scripted prompt service returns the queued path as the file the chooser picked.
        click(&w, QStringLiteral("BitBtnChargerPhoto"));
        QCOMPARE(services.prompts.lastText(), photoSizeText());
        QCOMPARE(services.sounds.played.last(), TSound::Echec);
        QCOMPARE(shown(&w), attendu);

        // At the bound: shown, then stored byte for byte.
        services.prompts.answers << bonne;
        click(&w, QStringLiteral("BitBtnChargerPhoto"));
        // A picture exactly at the bound is accepted, and its centre pixel carries the fill colour
        // given by bitmap.
        QVERIFY(shown(&w) != attendu);
        QCOMPARE(shown(&w).pixelColor(shown(&w).width() / 2, shown(&w).height() / 2), QColor(20, 120, 200));
        type(&w, QStringLiteral("EditNom"), QStringLiteral("Essomba"));
        type(&w, QStringLiteral("EditPrenom"), QStringLiteral("Jean"));
        type(&w, QStringLiteral("EditLieuNaissance"), QStringLiteral("Douala"));
        type(&w, QStringLiteral("EditTelephone"), QStringLiteral("677001122"));
        type(&w, QStringLiteral("EditPere"), QStringLiteral("Pere"));
        child<QDateEdit>(&w, QStringLiteral("DateTimePickerDateNaissance"))->setDate(QDate(2013, 6, 1));
        // Saving must store the chosen file in photos; the required identity fields were filled
        // above so the record is accepted.
        click(&w, QStringLiteral("BitBtnEnregistrer"));
        QSqlQuery q = db->exec(QStringLiteral("SELECT matricule, photo FROM photos"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toByteArray().size(), 616448);
        // bitmap is deterministic, so equality proves that the stored bytes are the file as read
        // and were not re-encoded.
        QCOMPARE(q.value(1).toByteArray(), bitmap(616448));
        // Ready for the next student: the default photo again.
        QCOMPARE(shown(&w), attendu);

        // A student without photo: the detail screen shows the default one.
        insertEleve(*db, QStringLiteral("SANS"), QStringLiteral("Sans"), QStringLiteral("Photo"), QStringLiteral("6EA"));
        // insertEleve adds no photo row, so this screen has to fall back to the scaled default
        // picture.
        TDetailEleve detail(QStringLiteral("SANS"));
        QCOMPARE(shown(&detail), QPixmap::fromImage(defaut)
                                     .scaled(child<QLabel>(&detail, QStringLiteral("ImagePhoto"))->size(),
                                             Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                     .toImage());
    }
};

TUITIONIX_TEST_MAIN(TestPhotoEleve)
} // namespace tst_photoeleve

#include "tst_photoeleve.moc"
