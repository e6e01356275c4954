/*
 * Tests the conversion of every JPEG picture in a source folder into a BMP in a destination
 * folder. Each test gets fresh temporary folders: the source holds two real JPEGs, one with an
 * upper-case extension, a subfolder named like a JPEG and a text file. convertir is called
 * directly and through its form. The checks cover output names and content, the result text, the
 * question asked about bitmaps already present, the stop on an unreadable picture and the refusals
 * of empty or blank inputs.
 */
#include "ScreenTest.h"
#include "TestSupport.h"
#include "export/UnitConvertisseurImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace tst_convertisseur {

using testsupport::refusal;

// JPEG pictures of a folder into bitmaps of another.
class TestConvertisseur : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and released in cleanup, so each test starts from empty folders and the
    // folders are deleted between tests.
    std::unique_ptr<QTemporaryDir> src, dst;

    // Writes a solid-colour picture in JPEG format under src. A failed save is recorded as a test
    // failure, but QVERIFY only returns from this helper.
    void jpeg(const QString &name, QColor color, QSize size = QSize(20, 30))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        QVERIFY(img.save(src->filePath(name), "JPEG"));
    }
    // Lists files only, sorted by name, so folders in dst are not counted and comparisons do not
    // depend on directory order.
    QStringList bitmaps() const { return QDir(dst->path()).entryList(QDir::Files, QDir::Name); }

private slots:
    void init()
    {
        // Resetting the services drops prompt answers and recorded prompts left by an earlier
        // test.
        services.reset();
        src = std::make_unique<QTemporaryDir>();
        dst = std::make_unique<QTemporaryDir>();
        jpeg(QStringLiteral("PHOTO.JPG"), Qt::red);
        // The 12x8 size lets convertsEveryJpegAndSkipsFolders check that dimensions survive
        // conversion.
        jpeg(QStringLiteral("x.jpg"), Qt::blue, QSize(12, 8));
        // A folder ending in .jpg must be skipped, and notes.txt is not a JPEG, so only two
        // pictures are found.
        QVERIFY(QDir(src->path()).mkdir(QStringLiteral("old.jpg")));
        QFile other(src->filePath(QStringLiteral("notes.txt")));
        // Opening for writing creates the empty file, which is closed when other leaves scope.
        QVERIFY(other.open(QIODevice::WriteOnly));
    }
    void cleanup()
    {
        src.reset();
        dst.reset();
    }

    void convertsEveryJpegAndSkipsFolders()
    {
        convertisseur::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = convertisseur::convertir(src->path(), dst->path()));
        // The base name is kept and the extension becomes lower-case: PHOTO.JPG gives PHOTO.bmp.
        QCOMPARE(bitmaps(), (QStringList{QStringLiteral("PHOTO.bmp"), QStringLiteral("x.bmp")}));
        QCOMPARE(convertisseur::texteResultat(r),
                 QStringLiteral("Nombre d'mages (JPG) trouvés: 2\rNombre d'images convertis: 2"));
        // QImageReader detects the format from the content, so this proves a real BMP was written
        // and not a renamed JPEG.
        QImageReader bmp(dst->filePath(QStringLiteral("x.bmp")));
        QCOMPARE(bmp.format(), QByteArray("bmp"));
        const QImage img = bmp.read();
        QCOMPARE(img.size(), QSize(12, 8));
        // (5,4) lies inside the 12x8 picture; the threshold of 200 rather than 255 allows for
        // JPEG's lossy colours.
        QVERIFY(qBlue(img.pixel(5, 4)) > 200);
    }

    void existingBitmapsAreKeptUnlessReplaced()
    {
        QFile old(dst->filePath(QStringLiteral("PHOTO.bmp")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier");
        old.close();
        // The single planned No answers the clash on PHOTO.bmp. x.bmp has no clash, which gives
        // convertis 1 and laisses 1.
        services.prompts.answers = {int(QMessageBox::No)};
        convertisseur::Resultat r;
        QVERIFY_THROWS_NO_EXCEPTION(r = convertisseur::convertir(src->path(), dst->path()));
        QCOMPARE(r.convertis, 1);
        QCOMPARE(r.laisses, 1);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier"));
        old.close();
        // By now x.bmp exists too, so both files clash. One YesToAll answer with no unplanned
        // prompt shows it covered both.
        services.prompts.answers = {int(QMessageBox::YesToAll)};
        QVERIFY_THROWS_NO_EXCEPTION(r = convertisseur::convertir(src->path(), dst->path()));
        QCOMPARE(r.convertis, 2);
        QCOMPARE(services.prompts.unplanned, 0);
        // The file now loads as an image, so the "earlier" bytes were replaced.
        QVERIFY(!QImage(dst->filePath(QStringLiteral("PHOTO.bmp"))).isNull());
    }

    // A picture that cannot be read stops the run; what was converted stays,
    // and no half-written bitmap is left.
    void unreadablePictureStopsTheRun()
    {
        QFile bad(src->filePath(QStringLiteral("y.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        const QString got = refusal([&] { convertisseur::convertir(src->path(), dst->path()); });
        QVERIFY2(got.startsWith(QStringLiteral("<failed> Impossible de lire l'image ")), qPrintable(got));
        // The bitmaps converted before the stop remain, and no y.bmp appears.
        QCOMPARE(bitmaps(), (QStringList{QStringLiteral("PHOTO.bmp"), QStringLiteral("x.bmp")}));
    }

    void refusals()
    {
        // An existing folder with no JPEG in it.
        QTemporaryDir empty;
        QCOMPARE(refusal([&] { convertisseur::convertir(QString(), dst->path()); }),
                 QStringLiteral("Veuillez indiquer le repertoire source."));
        // A destination made only of spaces counts as not given.
        QCOMPARE(refusal([&] { convertisseur::convertir(src->path(), QStringLiteral("  ")); }),
                 QStringLiteral("Veuillez indiquer le repertoire de destination."));
        QCOMPARE(refusal([&] { convertisseur::convertir(empty.path(), dst->path()); }), QStringLiteral("Aucun fichier trouvé"));
    }

    void screen()
    {
        TConvertisseurImageForm form;
        // Consumed in order by the two folder choosers: source first, then destination.
        services.prompts.answers = {src->path(), dst->path()};
        QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("DossierSourceButton")), Qt::LeftButton);
        QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("DossierDestinationButton")), Qt::LeftButton);
        QCOMPARE(services.prompts.shown.first().text, QStringLiteral("Importer à partir du répertoire : "));
        // The screenshot is kept for inspection and is not compared.
        form.grab().save(testOutputDir(QStringLiteral("export")) + QStringLiteral("/convertisseur.png"));
        QTest::mouseClick(testsupport::child<QPushButton>(&form, QStringLiteral("ConvertirButton")), Qt::LeftButton);
        // The result summary is the last text the form shows after converting.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Nombre d'mages (JPG) trouvés: 2\rNombre d'images convertis: 2"));
        QCOMPARE(bitmaps().size(), 2);
    }
};

TUITIONIX_TEST_MAIN(TestConvertisseur)
} // namespace tst_convertisseur

#include "tst_convertisseur.moc"
