/*
 * Qt Test cases for TParametre's static accessors on the parametres table of a school year. Each
 * test gets a fresh TestDatabase. The tests read values a new year already holds, write with both
 * Update overloads, and read back text, bool, blob and image values. Every call names its year
 * explicitly, and badYears checks that a blank or malformed year code makes both reads and Update
 * throw TAppException.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/UnitParametre.h"

#include <QBuffer>
#include <QtTest>
#include "TestMain.h"

namespace tst_parametre {

// Holds the test services and a database that init creates anew for every test.
class TestParametre : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;

    // Encodes a 4x3 image of one colour as PNG bytes, so the tests can compare blob round trips
    // byte for byte and read the colour back from pixel (0,0).
    static QByteArray png(QColor c)
    {
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(c);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return bytes;
    }

private slots:
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup() { db.reset(); }

    // The parameter names are used exactly as they are stored, including the spelling "TILTE".
    void defaultsOfANewYear_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("header 1") << "VELTOR_HEADER_TILTE_1_FR" << "REPUBLIQUE DU CAMEROUN";
        QTest::newRow("header 2 en") << "VELTOR_HEADER_TILTE_2_EN" << "Peace-Work-Fatherland";
        QTest::newRow("language") << "VELTOR_SCHOOL_DEFAULT_LANGUAGE" << "FR";
        QTest::newRow("logo switch") << "REPORT_DISPLAY_LOGO_ON_REPORT" << "1";
        QTest::newRow("details on receipt") << "TUITIONIX_DISPLAY_DETAILS_ON_RECEIPT" << "1";
        QTest::newRow("two receipts") << "TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER" << "0";
        QTest::newRow("several banks") << "TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK" << "0";
        // This parameter exists but holds empty text.
        QTest::newRow("empty text") << "VELTOR_SCHOOL_NAME_EN" << "";
    }
    void defaultsOfANewYear()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        const auto p = TParametre::GetByNom(db->yearCode(), name);
        QVERIFY2(p, qPrintable(name));
        QCOMPARE(p->GetValeurText(), value);
        // A row with an empty text gives the empty text, never the default.
        QCOMPARE(TParametre::GetParamValueText(db->yearCode(), name, QStringLiteral("<default>")), value);
    }

    // An absent parameter returns the caller's default for text and for blob, and GetByNom gives
    // an empty result.
    void missingRowGivesTheDefault()
    {
        QCOMPARE(TParametre::GetParamValueText(db->yearCode(), QStringLiteral("NO_SUCH_PARAM"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        QCOMPARE(TParametre::GetParamValueBlob(db->yearCode(), QStringLiteral("NO_SUCH_PARAM"), QByteArray("x")),
                 QByteArray("x"));
        QVERIFY(!TParametre::GetByNom(db->yearCode(), QStringLiteral("NO_SUCH_PARAM")));
    }

    void updateThenInsert()
    {
        const QString year = db->yearCode();
        // Updating an existing name changes its value, and the row count for that name stays at 1.
        TParametre::Update(year, QStringLiteral("VELTOR_SCHOOL_CITY"), QStringLiteral("Yaoundé"), {},
                           QStringLiteral("CH"), QStringLiteral("Ville"));
        QCOMPARE(TParametre::GetParamValueText(year, QStringLiteral("VELTOR_SCHOOL_CITY"), {}), QStringLiteral("Yaoundé"));
        QCOMPARE(db->count(QStringLiteral("parametres"), QStringLiteral("nom = 'VELTOR_SCHOOL_CITY'")), 1);

        const int before = db->count(QStringLiteral("parametres"));
        // Read back below as type "B", description "Nouveau" and value "1", which
        // GetParamValueBool reads as true.
        TParametre p(QStringLiteral("NEW_PARAM"), QStringLiteral("B"), QStringLiteral("Nouveau"), QStringLiteral("1"));
        // The overload taking a TParametre inserts a name that is not yet present, adding exactly
        // one row.
        TParametre::Update(year, p);
        QCOMPARE(db->count(QStringLiteral("parametres")), before + 1);
        const auto back = TParametre::GetByNom(year, QStringLiteral("NEW_PARAM"));
        QCOMPARE(back->GetTypeParam(), QStringLiteral("B"));
        QCOMPARE(back->GetDescription(), QStringLiteral("Nouveau"));
        QVERIFY(TParametre::GetParamValueBool(year, QStringLiteral("NEW_PARAM"), false));
    }

    void imageParameters()
    {
        const QString year = db->yearCode();
        const QByteArray logo = png(Qt::red);
        TParametre::Update(year, QStringLiteral("VELTOR_LOGO_ETABLISSEMENT"), {}, logo, QStringLiteral("IM"),
                           QStringLiteral("Logo"));
        const auto p = TParametre::GetByNom(year, QStringLiteral("VELTOR_LOGO_ETABLISSEMENT"));
        QVERIFY(p->IsImage());
        QCOMPARE(p->GetValeurBlob(), logo);
        QCOMPARE(p->GetValeurImage().pixelColor(0, 0), QColor(Qt::red));
        // A new image parameter is inserted with its picture.
        const QByteArray stamp = png(Qt::blue);
        // The object overload also inserts an image parameter together with its PNG bytes.
        TParametre::Update(year, TParametre(QStringLiteral("OTHER_STAMP"), stamp, QStringLiteral("IM"), QStringLiteral("Cachet")));
        QCOMPARE(TParametre::GetParamValueBlob(year, QStringLiteral("OTHER_STAMP")), stamp);
    }

    // A write to a second year leaves the test year's row unchanged. Its city stays empty text,
    // not the "?" fallback.
    void theYearIsAddressedExplicitly()
    {
        const QString other = db->addYear();
        TParametre::Update(other, QStringLiteral("VELTOR_SCHOOL_CITY"), QStringLiteral("Douala"), {},
                           QStringLiteral("CH"), QStringLiteral("Ville"));
        QCOMPARE(TParametre::GetParamValueText(other, QStringLiteral("VELTOR_SCHOOL_CITY"), {}), QStringLiteral("Douala"));
        QCOMPARE(TParametre::GetParamValueText(db->yearCode(), QStringLiteral("VELTOR_SCHOOL_CITY"), QStringLiteral("?")),
                 QString());
    }

    void badYears_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message");
        // A code of only spaces is treated as a missing year, and the message is compared with its
        // spelling as it stands.
        QTest::newRow("empty") << "  " << "Vous devez passer l'annéée scolaire.";
        // An empty message means the test checks only that TAppException is thrown.
        QTest::newRow("injection") << "2023/2024`.x; --" << "";
    }
    void badYears()
    {
        QFETCH(QString, year);
        QFETCH(QString, message);
        try {
            TParametre::GetParamValueText(year, QStringLiteral("VELTOR_SCHOOL_CITY"), {});
            QFAIL("no exception");
        } catch (const TAppException &e) {
            if (!message.isEmpty())
                QCOMPARE(e.message(), message);
        }
        // Update throws TAppException for the same year codes that the read refused.
        QVERIFY_THROWS_EXCEPTION(TAppException,
                                 TParametre::Update(year, QStringLiteral("X"), {}, {}, QStringLiteral("CH"), {}));
    }
};

TUITIONIX_TEST_MAIN(TestParametre)
} // namespace tst_parametre

#include "tst_parametre.moc"
