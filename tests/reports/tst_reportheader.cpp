/*
 * Checks how the school header of a report is filled from the database, in two forms. The table
 * form reads a configuration row. The parameter form lets parameters override that row. Each test
 * builds a title band of standard header elements through headerReport, seeds the configuration
 * table or the parameters, calls a header initialiser, and then inspects the built document's
 * texts, dump lines or items. The logo tests also cover a display switch parameter, and the last
 * test covers the thousands mask on fields and sums. Each test starts with a fresh TestDatabase
 * and reset services, so no row, parameter or recorded sound carries over.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "reports/Report.h"
#include "reports/ReportHeader.h"
#include "core/UnitParametre.h"

#include <QBuffer>
#include <QtTest>
#include "TestMain.h"

namespace tst_reportheader {

// The school header in its two forms, the logo switch and the amount mask.
class TestReportHeader : public QObject {
    Q_OBJECT
    TestServices services;
    // Recreated in init and dropped in cleanup, so each test works on a new database with no
    // configuration row and none of the parameters set by earlier tests.
    std::unique_ptr<TestDatabase> db;

    // Encodes a solid w by h picture as PNG bytes. The size lets a test tell which picture was
    // printed: for example, 6x4 from the configuration row against the 3x3 set on the element
    // beforehand.
    static QByteArray png(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return bytes;
    }

    // Builds a one-band report with the standard header sized to the content width, plus a picture
    // named Autre that the header code must leave alone. With withLogo false, a second report gets
    // a label copy of every non-logo element, keeping its name, text and rectangle, and that copy
    // is returned instead of the first report.
    static std::unique_ptr<TReport> headerReport(bool withLogo = true)
    {
        auto r = std::make_unique<TReport>();
        TReportBand *t = r->addBand(TBandKind::Title, 40);
        addStandardHeader(t, r->contentWidth());
        if (!withLogo) {
            // Same fields but no logo: a report built without it.
            auto plain = std::make_unique<TReport>();
            TReportBand *p = plain->addBand(TBandKind::Title, 40);
            for (const auto &e : t->elements())
                if (e->name() != header::Logo)
                    p->addLabel(e->name(), e->text(), e->rect());
            return plain;
        }
        t->addImage(QStringLiteral("Autre"), QImage(), QRectF(0, 30, 5, 5));
        return r;
    }

    // Inserts one configuration row for the table form; a typed null QVariant for logo stores the
    // row with no picture.
    void insertConfiguration(const QVariant &logo)
    {
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, nom_en, devise_fr, devise_en, boite_postale, ville, telephone, logo) "
                                "VALUES (:nf, :ne, :df, :de, :bp, :v, :t, :logo)"),
                 {{QStringLiteral("nf"), QStringLiteral("Lycée de Bonabéri")},
                  {QStringLiteral("ne"), QStringLiteral("Bonaberi High School")},
                  {QStringLiteral("df"), QStringLiteral("Travail - Discipline")},
                  {QStringLiteral("de"), QStringLiteral("Work - Discipline")},
                  {QStringLiteral("bp"), QStringLiteral("1234")},
                  {QStringLiteral("v"), QStringLiteral("Douala")},
                  {QStringLiteral("t"), QStringLiteral("233 39 00 00")},
                  {QStringLiteral("logo"), logo}});
    }

    // Stores a text parameter for the test year with kind CH and an empty blob, passing the name
    // again as the last argument.
    void setParam(const QString &name, const QString &value)
    {
        TParametre::Update(db->yearCode(), name, value, {}, QStringLiteral("CH"), name);
    }

    // First text printed for an element, or an empty string when the element printed nothing,
    // since value(0) falls back to a default QString.
    static QString text(const TReportDocument &doc, const QString &element) { return doc.texts(element).value(0); }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
    }
    void cleanup() { db.reset(); }

    // With no configuration row, the year lines are still built from the year code and the school
    // fields print empty, even though NomFr had a text. The fixed titles keep their default
    // values, and no sound is played.
    void tableFormWithoutConfigurationRow()
    {
        auto r = headerReport();
        r->findElement(header::Logo)->setImage(QImage::fromData(png(3, 3)));
        r->findElement(header::NomFr)->setText(QStringLiteral("ancien nom"));
        initReportHeader(*r, db->yearCode());
        const TReportDocument doc = r->build();
        const QString year = db->yearCode();
        QCOMPARE(text(doc, header::AnneeFr), QStringLiteral("Année scolaire: ") + year);
        QCOMPARE(text(doc, header::AnneeEn), QStringLiteral("Academic year: ") + year);
        for (const QString &f : {header::NomFr, header::NomEn, header::DeviseFr, header::DeviseEn, header::AdresseFr, header::AdresseEn})
            QVERIFY2(text(doc, f).isEmpty(), qPrintable(f));
        QCOMPARE(text(doc, header::Titre1FR), QStringLiteral("REPUBLIQUE DU CAMEROUN"));
        QCOMPARE(text(doc, header::Titre3EN), QStringLiteral("MINISTRY OF SECONDARY EDUCATION"));
        // The 3x3 picture set just before must not survive: the dump shows the logo of band 1 with
        // no image.
        QVERIFY(doc.dumpLines().contains(QStringLiteral("1\tTitle\tLogoQRImage\t<no image>")));
        QVERIFY(services.sounds.played.isEmpty());
    }

    // One row stores a logo that must replace the 3x3 picture; the other stores a null logo that
    // must clear it.
    void tableFormWithConfigurationRow_data()
    {
        QTest::addColumn<bool>("withLogo");
        QTest::newRow("logo") << true;
        QTest::newRow("null logo clears the picture") << false;
    }
    void tableFormWithConfigurationRow()
    {
        QFETCH(bool, withLogo);
        insertConfiguration(withLogo ? QVariant(png(6, 4)) : QVariant(QMetaType(QMetaType::QByteArray)));
        // Overrides the first French title only; the second French title is expected to keep its
        // default text.
        setParam(QStringLiteral("VELTOR_HEADER_TILTE_1_FR"), QStringLiteral("RÉPUBLIQUE DU CAMEROUN"));
        auto r = headerReport();
        r->findElement(header::Logo)->setImage(QImage::fromData(png(3, 3)));
        initReportHeader(*r, db->yearCode());
        const TReportDocument doc = r->build();
        QCOMPARE(text(doc, header::NomFr), QStringLiteral("Lycée de Bonabéri"));
        QCOMPARE(text(doc, header::NomEn), QStringLiteral("Bonaberi High School"));
        QCOMPARE(text(doc, header::DeviseFr), QStringLiteral("Travail - Discipline"));
        QCOMPARE(text(doc, header::DeviseEn), QStringLiteral("Work - Discipline"));
        // The French address joins post box, phone and city as "B.P. <box> Tél. <phone> <city>",
        // and the English one as "PO Box <box> Phone <phone> <city>".
        QCOMPARE(text(doc, header::AdresseFr), QStringLiteral("B.P. 1234 Tél. 233 39 00 00 Douala"));
        QCOMPARE(text(doc, header::AdresseEn), QStringLiteral("PO Box 1234 Phone 233 39 00 00 Douala"));
        QCOMPARE(text(doc, header::Titre1FR), QStringLiteral("RÉPUBLIQUE DU CAMEROUN"));
        QCOMPARE(text(doc, header::Titre2FR), QStringLiteral("Paix-Travail-Patrie"));
        QVERIFY(doc.dumpLines().contains(withLogo ? QStringLiteral("1\tTitle\tLogoQRImage\t<image 6x4>")
                                                  : QStringLiteral("1\tTitle\tLogoQRImage\t<no image>")));
        // The PDF is only written to the output folder for viewing; nothing reads it back.
        if (withLogo)
            doc.exportPdf(testOutputDir(QStringLiteral("reports")) + QStringLiteral("/entete-etablissement.pdf"));
        // Other pictures of the report are left alone.
        QVERIFY(doc.dumpLines().contains(QStringLiteral("1\tTitle\tAutre\t<no image>")));
    }

    // A report whose header lacks the logo element must still get its texts, and must raise no
    // sound and no prompt about the absent element.
    void reportWithoutLogoStillGetsItsTexts()
    {
        insertConfiguration(QVariant(png(6, 4)));
        auto r = headerReport(false);
        initReportHeader(*r, db->yearCode());
        const TReportDocument doc = r->build();
        QCOMPARE(text(doc, header::NomFr), QStringLiteral("Lycée de Bonabéri"));
        QCOMPARE(text(doc, header::AdresseEn), QStringLiteral("PO Box 1234 Phone 233 39 00 00 Douala"));
        QVERIFY(doc.items(1, header::Logo).isEmpty());
        QVERIFY(services.sounds.played.isEmpty());
        QVERIFY(services.prompts.shown.isEmpty());
    }

    // The parameter form takes each field from its parameter when one is set, and otherwise from
    // the configuration row. Only the French name has no parameter here, so it comes from the row.
    // Its English address prefix is "P.O. Box", unlike the "PO Box" of the table form.
    void parameterForm()
    {
        insertConfiguration(QVariant(png(6, 4)));
        setParam(QStringLiteral("VELTOR_SCHOOL_NAME_EN"), QStringLiteral("Bonaberi HS"));
        setParam(QStringLiteral("VELTOR_SCHOOL_DEVISE_FR"), QStringLiteral("Savoir"));
        setParam(QStringLiteral("VELTOR_SCHOOL_DEVISE_EN"), QStringLiteral("Knowledge"));
        setParam(QStringLiteral("VELTOR_SCHOOL_POBOX"), QStringLiteral("99"));
        setParam(QStringLiteral("VELTOR_SCHOOL_PHONE_NUMBER"), QStringLiteral("677"));
        setParam(QStringLiteral("VELTOR_SCHOOL_CITY"), QStringLiteral("Bafoussam"));
        auto r = headerReport();
        initDocumentHeader(*r, db->yearCode(), true);
        const TReportDocument doc = r->build();
        QCOMPARE(text(doc, header::NomFr), QStringLiteral("Lycée de Bonabéri"));
        QCOMPARE(text(doc, header::NomEn), QStringLiteral("Bonaberi HS"));
        QCOMPARE(text(doc, header::DeviseFr), QStringLiteral("Savoir"));
        QCOMPARE(text(doc, header::DeviseEn), QStringLiteral("Knowledge"));
        QCOMPARE(text(doc, header::AdresseFr), QStringLiteral("B.P. 99 Tél. 677 Bafoussam"));
        QCOMPARE(text(doc, header::AdresseEn), QStringLiteral("P.O. Box 99 Phone 677 Bafoussam"));
        QCOMPARE(text(doc, header::AnneeFr), QStringLiteral("Année scolaire: ") + db->yearCode());
        QCOMPARE(text(doc, header::AnneeEn), QStringLiteral("Academic year: ") + db->yearCode());
    }

    void parameterFormWithoutConfigurationAndAbsentFields()
    {
        // Only the French year line is given: it is set, nothing else breaks.
        TReport r;
        TReportElement *fr = r.addBand(TBandKind::Title, 10)->addLabel(header::AnneeFr, QString(), QRectF(0, 0, 80, 5));
        TReportElement *nomFr = r.band(TBandKind::Title)->addLabel(header::NomFr, QStringLiteral("gardé"), QRectF(0, 5, 80, 5));
        // The pointer overload takes one element per header field; null pointers stand for fields
        // the report does not have and must be passed over.
        initDocumentHeader(true, nullptr, nomFr, db->yearCode(), nullptr, fr, nullptr, nullptr, nullptr, nullptr, nullptr);
        QCOMPARE(fr->text(), QStringLiteral("Année scolaire: ") + db->yearCode());
        // No configuration row: the French name is left as it was.
        QCOMPARE(nomFr->text(), QStringLiteral("gardé"));
        QVERIFY(services.sounds.played.isEmpty());
    }

    // The switch hides the logo only when the logo option is on and the value is exactly "0"; an
    // empty value still shows it. With the option off the switch is ignored. Without a stored
    // picture the element still prints when shown, but with no image.
    void logoSwitch_data()
    {
        QTest::addColumn<bool>("logoOption");
        QTest::addColumn<QString>("switchValue");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("printed"); // "" when the logo is hidden
        QTest::newRow("switch off hides") << true << "0" << true << "";
        QTest::newRow("switch on shows") << true << "1" << true << "<image 5x5>";
        QTest::newRow("only 0 hides") << true << "" << true << "<image 5x5>";
        QTest::newRow("option off ignores the switch") << false << "0" << true << "<image 5x5>";
        QTest::newRow("no picture") << true << "1" << false << "<no image>";
    }
    void logoSwitch()
    {
        QFETCH(bool, logoOption);
        QFETCH(QString, switchValue);
        QFETCH(bool, picture);
        QFETCH(QString, printed);
        setParam(QStringLiteral("REPORT_DISPLAY_LOGO_ON_REPORT"), switchValue);
        // The picture is stored as a blob parameter of kind IM rather than in a configuration row,
        // and the parameter form is expected to print it at its 5x5 size.
        if (picture)
            TParametre::Update(db->yearCode(), QStringLiteral("VELTOR_LOGO_ETABLISSEMENT"), {}, png(5, 5), QStringLiteral("IM"),
                               QStringLiteral("Logo"));
        auto r = headerReport();
        initDocumentHeader(*r, db->yearCode(), logoOption);
        // Items of band 1 for the logo element: none when hidden, exactly one otherwise, described
        // below in the same form as the document dump.
        const auto items = r->build().items(1, header::Logo);
        if (printed.isEmpty()) {
            QVERIFY(items.isEmpty());
        } else {
            QCOMPARE(items.size(), 1);
            QCOMPARE(items.first().image.isNull() ? QStringLiteral("<no image>")
                                                   : QStringLiteral("<image %1x%2>").arg(items.first().image.width()).arg(items.first().image.height()),
                     printed);
        }
    }

    // The number mask groups thousands with spaces, so 1500000 prints as "1 500 000" both in the
    // data field and in a sum over it. A label keeps its text unchanged. Names absent from the
    // report are passed over without an exception, as the build after them shows.
    void numberMaskAndCaptions()
    {
        TReport r;
        TReportBand *d = r.addBand(TBandKind::Detail, 5);
        d->addField(QStringLiteral("QRDBTextMontant"), QStringLiteral("montant"), QRectF(0, 0, 40, 5));
        d->addSum(QStringLiteral("QRExprTotal"), QStringLiteral("montant"), QRectF(40, 0, 40, 5), QString());
        d->addLabel(QStringLiteral("QRLabelNote"), QStringLiteral("1500000"), QRectF(80, 0, 40, 5));
        TReportData data;
        data.addRow({{QStringLiteral("montant"), 1500000.0}});
        r.setData(data);
        setNumberMask(r, QStringLiteral("QRDBTextMontant"));
        setNumberMask(r, QStringLiteral("QRExprTotal"));
        setNumberMask(r, QStringLiteral("QRLabelNote"));     // a label has no mask
        setNumberMask(r, QStringLiteral("QRDBTextAbsent"));  // ignored
        setReportLabelCaption(r, QStringLiteral("QRLabelAbsent"), QStringLiteral("x")); // ignored
        const TReportDocument doc = r.build();
        QCOMPARE(doc.texts(QStringLiteral("QRDBTextMontant")), QStringList{QStringLiteral("1 500 000")});
        QCOMPARE(doc.texts(QStringLiteral("QRExprTotal")), QStringList{QStringLiteral("1 500 000")});
        QCOMPARE(doc.texts(QStringLiteral("QRLabelNote")), QStringList{QStringLiteral("1500000")});
    }
};

TUITIONIX_TEST_MAIN(TestReportHeader)
} // namespace tst_reportheader

#include "tst_reportheader.moc"
