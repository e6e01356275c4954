/*
 * Tests the printing of student identity and access cards. It covers the pure text helpers
 * (parents line, head's title, list label), the QR image and its payload, and the filters for
 * students available for a card. It also covers the selection screen that moves students between
 * lists and the layouts built by `carte::construire`. Layouts are checked through the laid-out
 * items of each page, found by element name. Each test gets a fresh database with a school
 * configuration and an English school name. The fee lines used on access cards come from a
 * provider set once for the whole run, and the report output hook is reset after each test. One
 * test renders a PDF page and reads its QR codes back with the external tools `pdftoppm` and
 * `zbarimg`.
 */
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "FeesFixture.h"
#include "StudentFixture.h"

#include "core/Session.h"
#include "core/UnitParametre.h"
#include "fees/FraisParEleve.h"
#include "reports/ProductLogo.h"
#include "reports/QrCode.h"
#include "reports/ReportOutput.h"
#include "students/CarteEleve.h"
#include "students/SelectEleveForm.h"
#include "school/UniteCNiveau.h"
#include "ui/ComboLoader.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>
#include "TestMain.h"

namespace tst_carte {

using testsupport::child;

namespace {

// Encodes a solid-colour image as JPEG bytes, 300×400 unless a size is given, to store as a photo.
QByteArray jpeg(QColor c, QSize size = QSize(300, 400))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return bytes;
}

// Every text an element prints, in page order.
QStringList allTexts(const TReportDocument &doc, const QString &element)
{
    // Only text items count, so images and shapes with the same element name are skipped.
    QStringList out;
    for (const TLaidPage &p : doc.pages())
        for (const TLaidItem &i : p.items)
            if (i.element == element && i.kind == TLaidItem::Text)
                out << i.text;
    return out;
}

QList<TLaidItem> allItems(const TReportDocument &doc, const QString &element)
{
    // Keeps items of every kind, so the tests can check images, rects and how many items were
    // laid.
    QList<TLaidItem> out;
    for (const TLaidPage &p : doc.pages())
        for (const TLaidItem &i : p.items)
            if (i.element == element)
                out << i;
    return out;
}

// Runs a program; its standard output, or a failure note in `error`.
QByteArray runTool(const QString &program, const QStringList &args, QString &error)
{
    // An empty result with `error` set when the program is not on the PATH.
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        error = program + QStringLiteral(" is not installed (scripts/setup installs it)");
        return {};
    }
    QProcess p;
    p.start(program, args);
    // Waits up to 120000 ms, two minutes, and treats a crash like a timeout.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        error = program + QStringLiteral(" did not finish");
        return {};
    }
    // A non-zero exit sets `error` but still returns whatever the tool printed. Callers check
    // `error` after each call.
    if (p.exitCode() != 0)
        error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return p.readAllStandardOutput();
}

} // namespace

class TestCarte : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;

    // `bytes` may be a null byte-array `QVariant`, which stores a NULL photo while the row still
    // exists.
    void photo(const QString &mat, const QVariant &bytes)
    {
        db->exec(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES (:m, :p)"),
                 {{QStringLiteral("m"), mat}, {QStringLiteral("p"), bytes}});
    }
    void setParam(const QString &nom, const QString &v)
    {
        // The value goes in the text argument with no byte value. `logoFallsBackToTheDefault`
        // stores bytes instead.
        TParametre::Update(db->yearCode(), nom, v, {}, QStringLiteral("CH"), nom);
    }
    QStringList available(const carte::TFiltre &f)
    {
        QStringList out;
        // Matricules in the order `elevesDisponibles` returns them, so the tests check the order
        // too.
        for (const auto &e : carte::elevesDisponibles(f))
            out << e.matricule;
        return out;
    }

private slots:
    void initTestCase()
    {
        // Set once for all tests and never cleared. Each fee prints as its label, then its
        // deadline in parentheses. `accessCardShowsFourFeesByPriority` expects four lines from
        // five fees.
        carte::setFraisProvider([](const QString &matricule) {
            QStringList lignes;
            for (const TCFrais &f : getListeFraisParEleve(matricule, 4))
                lignes << f.GetLibelle() + QStringLiteral(" (") + getDateLimiteFrais(f.GetId()) + QLatin1Char(')');
            return lignes;
        });
    }
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        createSchool(*db);
        TSession &s = session();
        s.Login = QStringLiteral("admin");
        s.CanEditArchive = true;
        s.AnneeActive = true;
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr, telephone, ville) VALUES ('Lycée d''Akwa', '233', 'Douala')"));
        setParam(QStringLiteral("VELTOR_SCHOOL_NAME_EN"), QStringLiteral("Akwa High School"));
    }
    void cleanup()
    {
        // Drops the hook so later tests do not write into a list that no longer exists.
        setReportOutputHook({});
        db.reset();
    }

    void parentsLine_data()
    {
        QTest::addColumn<QString>("pere");
        QTest::addColumn<QString>("mere");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("line");
        // Non-blank parts are joined by "/" in the order father, mother, phone.
        QTest::newRow("both, no phone") << "Ndongo Paul" << "Abena Rose" << "" << "Ndongo Paul/Abena Rose";
        // A mother made of one space counts as blank, leaving only the phone.
        QTest::newRow("phone only") << "" << " " << "699112233" << "699112233";
        QTest::newRow("mother and phone") << "" << "Abena Rose" << "699112233" << "Abena Rose/699112233";
        QTest::newRow("all") << "P" << "M" << "6" << "P/M/6";
        QTest::newRow("none") << "" << "" << "" << "";
    }
    void parentsLine()
    {
        QFETCH(QString, pere);
        QFETCH(QString, mere);
        QFETCH(QString, tel);
        QFETCH(QString, line);
        QCOMPARE(carte::ligneParents(pere, mere, tel), line);
    }

    void headsTitle_data()
    {
        QTest::addColumn<QString>("prefixe");
        QTest::addColumn<QString>("qualite");
        QTest::addColumn<QString>("titre");
        // The article "L'" is joined without a space. Other articles get one, and an empty article
        // leaves the quality alone.
        QTest::newRow("L' with no space after") << "L'" << "Econome" << "L'Econome";
        QTest::newRow("Le") << "Le" << "Proviseur" << "Le Proviseur";
        QTest::newRow("La Sœur") << "La Sœur" << "Directrice" << "La Sœur Directrice";
        QTest::newRow("no article") << "" << "Principal" << "Principal";
    }
    void headsTitle()
    {
        QFETCH(QString, prefixe);
        QFETCH(QString, qualite);
        QFETCH(QString, titre);
        QCOMPARE(carte::qualiteResponsable(prefixe, qualite), titre);
    }

    void qrSymbol()
    {
        const QImage img = qrcode::image(QStringLiteral("Zoé"));
        // Version 1 (21 modules) and four light modules on each side.
        QCOMPARE(img.size(), QSize(29, 29));
        QCOMPARE(img.format(), QImage::Format_Mono);
        for (int i = 0; i < 29; ++i)
            for (int k = 0; k < 4; ++k) {
                QCOMPARE(img.pixelColor(i, k), QColor(Qt::white));
                QCOMPARE(img.pixelColor(k, i), QColor(Qt::white));
            }
        // The corner of the first finder pattern.
        QCOMPARE(img.pixelColor(4, 4), QColor(Qt::black));
        // `payload` is the byte form encoded into the symbol.
        QCOMPARE(qrcode::payload(QStringLiteral("é")), QByteArray("\xEF\xBB\xBF\xC3\xA9"));
    }

    void availableStudents()
    {
        insertEleve(*db, QStringLiteral("A001"), QStringLiteral("N'Diaye"), QStringLiteral("Awa"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("A002"), QStringLiteral("Bella"), QStringLiteral("Jean"), QStringLiteral("6EB"),
                    QStringLiteral("0"), {}, QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("A003"), QStringLiteral("Sans Photo"), QStringLiteral("Luc"), QStringLiteral("6EA"));
        // Status "2" is the suspended case: A004 has a photo yet is never listed.
        insertEleve(*db, QStringLiteral("A004"), QStringLiteral("Suspendu"), QStringLiteral("Eric"), QStringLiteral("6EA"),
                    QStringLiteral("2"));
        insertEleve(*db, QStringLiteral("A005"), QStringLiteral("Photo Vide"), QStringLiteral("Zoé"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("B001"), QStringLiteral("Autre"), QStringLiteral("Niveau"), QStringLiteral("5EA"));
        photo(QStringLiteral("A001"), jpeg(Qt::red));
        photo(QStringLiteral("A002"), jpeg(Qt::blue));
        photo(QStringLiteral("A004"), jpeg(Qt::green));
        // A005 has a photo row holding NULL, so it is listed unless only students with photos are
        // asked for.
        photo(QStringLiteral("A005"), QVariant(QMetaType(QMetaType::QByteArray)));
        photo(QStringLiteral("B001"), jpeg(Qt::gray));

        carte::TFiltre f;
        f.codeNiveau = QStringLiteral("6E");
        // No photo row: never listed; suspended: never listed.
        QCOMPARE(available(f), (QStringList{QStringLiteral("A002"), QStringLiteral("A001"), QStringLiteral("A005")}));
        f.avecPhotoSeulement = true;
        QCOMPARE(available(f), (QStringList{QStringLiteral("A002"), QStringLiteral("A001")}));
        f.enRegleSeulement = true;
        QCOMPARE(available(f), QStringList{QStringLiteral("A002")});
        f = {};
        f.codeNiveau = QStringLiteral("6E");
        f.codeClasse = QStringLiteral("6EA");
        f.nom = QStringLiteral("N'D");
        QCOMPARE(available(f), QStringList{QStringLiteral("A001")});
        // "%" finds no one, so the percent sign is matched as written.
        f.nom = QStringLiteral("%");
        QCOMPARE(available(f), QStringList());
        f.nom.clear();
        // Lowercase "a00" in 6EA finds A001 and A005. A003 lacks a photo row and A004 is
        // suspended.
        f.matricule = QStringLiteral("a00");
        QCOMPARE(int(available(f).size()), 2);
        // "N'Diaye Awa" is 11 characters, so the name part is padded with 60 − 11 = 49 spaces.
        QCOMPARE(carte::libelleEntree({QStringLiteral("A001"), QStringLiteral("N'Diaye"), QStringLiteral("Awa")}),
                 QStringLiteral("A001    - N'Diaye Awa") + QString(60 - 11, QLatin1Char(' ')));
    }

    void selectionScreen()
    {
        insertEleve(*db, QStringLiteral("A001"), QStringLiteral("Atangana"), QStringLiteral("Awa"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("A002"), QStringLiteral("Bella"), QStringLiteral("Jean"), QStringLiteral("6EB"));
        insertEleve(*db, QStringLiteral("A003"), QStringLiteral("Sans Photo"), QStringLiteral("Luc"), QStringLiteral("6EA"));
        photo(QStringLiteral("A001"), jpeg(Qt::red));
        photo(QStringLiteral("A002"), jpeg(Qt::blue));
        // The year the screen reads from.
        session().Annee = db->yearCode();
        TSelectEleveForm form(carte::TTypeCarte::Identite);
        auto *niveau = child<QComboBox>(&form, QStringLiteral("ComboBoxNiveau"));
        // The level combo holds level objects, so 6E is found by its code, not by its text.
        for (int i = 0; i < niveau->count(); ++i)
            if (combo::objectAt<TCNiveau>(niveau, i)->GetCode() == QLatin1String("6E"))
                niveau->setCurrentIndex(i);
        auto *dispo = child<QListWidget>(&form, QStringLiteral("CheckListBoxDisponibles"));
        auto *sel = child<QListWidget>(&form, QStringLiteral("CheckListBoxSelection"));
        // A003 has no photo row, leaving two.
        QCOMPARE(dispo->count(), 2);
        QVERIFY(dispo->item(0)->text().startsWith(QStringLiteral("A001    - Atangana Awa")));
        // Generating with an empty selection only prompts.
        form.BitBtnGenererClick();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Vous devez sélectionner au moins un élève."));
        child<QCheckBox>(&form, QStringLiteral("CheckBoxToutDisponibles"))->setChecked(true);
        form.BitBtnDownClick();
        QCOMPARE(sel->count(), 2);
        QCOMPARE(dispo->count(), 0);
        QCOMPARE(child<QLabel>(&form, QStringLiteral("LabelSelection"))->text(), QStringLiteral("Sélection : 2"));
        // Students already chosen stay out of the available list.
        child<QLineEdit>(&form, QStringLiteral("EditMatricule"))->setText(QStringLiteral("A"));
        QCOMPARE(dispo->count(), 0);
        // Row 1 of the selection is A002, so moving it back leaves A001 selected and one
        // available.
        sel->item(1)->setCheckState(Qt::Checked);
        form.BitBtnUpClick();
        QCOMPARE(form.selection(), QStringList{QStringLiteral("A001")});
        QCOMPARE(dispo->count(), 1);

        form.grab().save(testOutputDir(QStringLiteral("students")) + QStringLiteral("/card_selection.png"));
        QList<TReportDocument> shown;
        // The hook receives each finished document instead of it being output, so the test can
        // inspect it.
        setReportOutputHook([&shown](const TReportDocument &doc, bool, const QString &) { shown << doc; });
        child<QRadioButton>(&form, QStringLiteral("RadioButtonPrimaire"))->setChecked(true);
        form.BitBtnGenererClick();
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(allTexts(shown.first(), QStringLiteral("QRDBText_nomcompletG")), QStringList{QStringLiteral("Atangana Awa")});
        // One student fills only the left card: his name and one QR image.
        QCOMPARE(int(allItems(shown.first(), QStringLiteral("QRImageQRG")).size()), 1);
    }

    void nationalMatriculeOnlyOnStandardNumber()
    {
        insertEleve(*db, QStringLiteral("A001"), QStringLiteral("Atangana"), QStringLiteral("Awa"), QStringLiteral("6EA"),
                    QStringLiteral("0"), QStringLiteral("NAT-77"));
        photo(QStringLiteral("A001"), jpeg(Qt::red));
        const auto eleves = carte::chargerEleves({QStringLiteral("A001")});
        QCOMPARE(int(eleves.size()), 1);
        const QString qrText = QStringLiteral("Atangana\r\nAwa\r\nA001\r\n6EA");
        // Surname, first name, matricule and class, separated by CR LF.
        QCOMPARE(carte::texteQr(*eleves.front()), qrText);
        for (bool national : {false, true}) {
            // Only the standard layout switches its number field to the national matricule. The
            // primary layout always prints the school matricule and the same QR text.
            const TReportDocument standard = carte::construire(carte::TTypeCarte::Identite, carte::TModele::Standard, eleves, national);
            QCOMPARE(allTexts(standard, QStringLiteral("QRDBText_numeroG")),
                     QStringList{national ? QStringLiteral("NAT-77") : QStringLiteral("A001")});
            const TReportDocument primaire = carte::construire(carte::TTypeCarte::Identite, carte::TModele::Primaire, eleves, national);
            QCOMPARE(allTexts(primaire, QStringLiteral("QRDBText_matG")), QStringList{QStringLiteral("A001")});
            const QList<TLaidItem> qr = allItems(primaire, QStringLiteral("QRImageQRG"));
            QCOMPARE(int(qr.size()), 1);
            QCOMPARE(qr.first().image, qrcode::image(qrText));
        }
    }

    void headerAndParentsOnTheCard()
    {
        setParam(QStringLiteral("VELTOR_CHIEF_QUALITY_PREFIX"), QStringLiteral("L'"));
        setParam(QStringLiteral("VELTOR_CHIEF_QUALITY"), QStringLiteral("Econome"));
        setParam(QStringLiteral("VELTOR_CHIEF_CIVILITY"), QStringLiteral("Mme"));
        setParam(QStringLiteral("VELTOR_CHIEF_NAME"), QStringLiteral("Ngo Bassa"));
        setParam(QStringLiteral("VELTOR_SCHOOL_POBOX"), QStringLiteral("1450"));
        setParam(QStringLiteral("VELTOR_SCHOOL_PHONE_NUMBER"), QStringLiteral("233 42 00 00"));
        insertEleve(*db, QStringLiteral("A001"), QStringLiteral("Atangana"), QStringLiteral("Awa"), QStringLiteral("6EA"));
        // An empty father is skipped. The parents line becomes the mother, then the phone
        // 699000000 stored for the student.
        db->exec(QStringLiteral("UPDATE eleve SET pere = '', mere = 'Abena Rose' WHERE mat = 'A001'"));
        // A photo row holding NULL loads as no photo.
        photo(QStringLiteral("A001"), QVariant(QMetaType(QMetaType::QByteArray)));
        const auto eleves = carte::chargerEleves({QStringLiteral("A001")});
        QVERIFY(!eleves.front()->GetPhoto());
        const TReportDocument doc = carte::construire(carte::TTypeCarte::Identite, carte::TModele::Standard, eleves, false);
        QCOMPARE(allTexts(doc, QStringLiteral("QRLabelQualiteResponsableG")), QStringList{QStringLiteral("L'Econome")});
        QCOMPARE(allTexts(doc, QStringLiteral("QRLabelResponsableG")), QStringList{QStringLiteral("Mme Ngo Bassa")});
        // The French configuration name and the English parameter, joined by "/".
        QCOMPARE(allTexts(doc, QStringLiteral("QRLabelNomEtablissementG")),
                 QStringList{QStringLiteral("Lycée d'Akwa/Akwa High School")});
        QCOMPARE(allTexts(doc, QStringLiteral("QRDBText_parentsG")), QStringList{QStringLiteral("Abena Rose/699000000")});
        QCOMPARE(allTexts(doc, QStringLiteral("QRDBText_sexeG")), QStringList{QStringLiteral("Féminin")});
        QCOMPARE(allTexts(doc, QStringLiteral("QRDBText_dnaisG")), QStringList{QStringLiteral("17/05/2012")});
        // One student: the right-hand card stays empty; no photo prints an empty frame.
        QVERIFY(allItems(doc, QStringLiteral("QRDBText_nomD")).isEmpty());
        QVERIFY(allItems(doc, QStringLiteral("QRImagePhotoG")).first().image.isNull());
        const TReportDocument primaire = carte::construire(carte::TTypeCarte::Identite, carte::TModele::Primaire, eleves, false);
        // P.O. box and phone parameters, formatted for the primary layout.
        QCOMPARE(allTexts(primaire, QStringLiteral("QRLabelAdresseG")), QStringList{QStringLiteral("BP 1450 / Tel : 233 42 00 00")});

        // A long parents line goes over two lines and the card keeps its size.
        const QString pere = QStringLiteral("Emmanuel Nkongho Agbor-Tabi"), mere = QStringLiteral("Precious Forbah Ndifor");
        db->exec(QStringLiteral("UPDATE eleve SET pere = :p, mere = :m WHERE mat = 'A001'"),
                 {{QStringLiteral("p"), pere}, {QStringLiteral("m"), mere}});
        const auto longs = carte::chargerEleves({QStringLiteral("A001")});
        for (carte::TModele m : {carte::TModele::Standard, carte::TModele::Primaire}) {
            const TReportDocument d = carte::construire(carte::TTypeCarte::Identite, m, longs, false);
            const QString l1 = allTexts(d, QStringLiteral("QRDBText_parentsG")).value(0);
            const QString l2 = allTexts(d, QStringLiteral("QRDBText_parents2G")).value(0);
            QVERIFY(!l1.isEmpty() && !l2.isEmpty());
            // Spaces may shift at the break between the two lines, so both sides are compared with
            // spaces removed.
            QCOMPARE(QString(l1 + l2).remove(QLatin1Char(' ')),
                     QString(pere + QLatin1Char('/') + mere + QStringLiteral("/699000000")).remove(QLatin1Char(' ')));
            // The card shape stays 54.0 high on both layouts, however long the parents line.
            QCOMPARE(allItems(d, QStringLiteral("QRShapeCarteG")).first().rect.height(), 54.0);
        }
    }

    // The school's logo, else the application's own one, on every kind of card.
    void logoFallsBackToTheDefault_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("modele");
        QTest::addColumn<bool>("parametre");
        for (bool p : {false, true}) {
            const char *suffix = p ? "school logo" : "no school logo";
            QTest::addRow("standard, %s", suffix) << int(carte::TTypeCarte::Identite) << int(carte::TModele::Standard) << p;
            QTest::addRow("primaire, %s", suffix) << int(carte::TTypeCarte::Identite) << int(carte::TModele::Primaire) << p;
            QTest::addRow("access, %s", suffix) << int(carte::TTypeCarte::Acces) << int(carte::TModele::Standard) << p;
        }
    }
    void logoFallsBackToTheDefault()
    {
        QFETCH(int, type);
        QFETCH(int, modele);
        QFETCH(bool, parametre);
        const QByteArray logo = jpeg(Qt::darkGreen, QSize(64, 64));
        if (parametre)
            TParametre::Update(db->yearCode(), QStringLiteral("VELTOR_LOGO_ETABLISSEMENT"), {}, logo, QStringLiteral("IM"),
                               QStringLiteral("Logo"));
        insertEleve(*db, QStringLiteral("A001"), QStringLiteral("Atangana"), QStringLiteral("Awa"), QStringLiteral("6EA"));
        photo(QStringLiteral("A001"), jpeg(Qt::red));
        std::vector<std::unique_ptr<TCEleve>> eleves;
        QVERIFY_THROWS_NO_EXCEPTION(eleves = carte::chargerEleves({QStringLiteral("A001")}));
        TReportDocument doc;
        QVERIFY_THROWS_NO_EXCEPTION(
            doc = carte::construire(carte::TTypeCarte(type), carte::TModele(modele), eleves, false));
        const QList<TLaidItem> items = allItems(doc, QStringLiteral("QRImageLogoG"));
        QCOMPARE(int(items.size()), 1);
        const QImage printed = items.first().image;
        QVERIFY(!printed.isNull());
        // A stored logo prints as its decoded image. Otherwise the application's logo prints at
        // the width laid out.
        if (parametre)
            QCOMPARE(printed, QImage::fromData(logo));
        else
            QCOMPARE(printed, productLogoImage(printed.width()));
    }

    // Captions as the cards print them; the school's two names always with
    // their slash on identity cards; a sex code other than F or M prints nothing.
    void captionsNamesAndSex_data()
    {
        QTest::addColumn<QString>("sexe");
        QTest::addColumn<QString>("printed");
        QTest::newRow("girl") << "F" << "Féminin";
        QTest::newRow("boy") << "M" << "Masculin";
        QTest::newRow("other code") << "X" << "";
        QTest::newRow("empty") << "" << "";
    }
    void captionsNamesAndSex()
    {
        QFETCH(QString, sexe);
        QFETCH(QString, printed);
        // With the English name emptied, identity cards print the French name followed by a bare
        // "/".
        setParam(QStringLiteral("VELTOR_SCHOOL_NAME_EN"), QString());
        insertEleve(*db, QStringLiteral("A001"), QStringLiteral("Atangana"), QStringLiteral("Awa"), QStringLiteral("6EA"));
        db->exec(QStringLiteral("UPDATE eleve SET sexe = :s WHERE mat = 'A001'"), {{QStringLiteral("s"), sexe}});
        photo(QStringLiteral("A001"), jpeg(Qt::red));
        std::vector<std::unique_ptr<TCEleve>> eleves;
        QVERIFY_THROWS_NO_EXCEPTION(eleves = carte::chargerEleves({QStringLiteral("A001")}));
        const struct {
            carte::TTypeCarte type;
            carte::TModele modele;
            QString caption;
            QString column;
        } cards[] = {{carte::TTypeCarte::Identite, carte::TModele::Standard, QStringLiteral("Mat./R. Number"),
                      QStringLiteral("numero")},
                     {carte::TTypeCarte::Identite, carte::TModele::Primaire, QStringLiteral("Nom/Name"),
                      QStringLiteral("nomcomplet")},
                     {carte::TTypeCarte::Acces, carte::TModele::Standard, QStringLiteral("Matricule/ID number"),
                      QStringLiteral("mat")}};
        for (const auto &c : cards) {
            TReportDocument doc;
            QVERIFY_THROWS_NO_EXCEPTION(doc = carte::construire(c.type, c.modele, eleves, false));
            QCOMPARE(allTexts(doc, QStringLiteral("QRLabelLib_") + c.column + QLatin1Char('G')), QStringList{c.caption});
            // No caption on the card ends with a colon.
            for (const TLaidPage &p : doc.pages())
                for (const TLaidItem &i : p.items)
                    if (i.element.startsWith(QLatin1String("QRLabelLib_")))
                        QVERIFY2(!i.text.endsWith(QLatin1Char(':')), qPrintable(i.text));
            QCOMPARE(allTexts(doc, QStringLiteral("QRLabelAnneeG")), QStringList{QStringLiteral("Année/Year")});
            QCOMPARE(allTexts(doc, QStringLiteral("QRLabelAnneeValeurG")), QStringList{db->yearCode()});
            // The standard identity card is also written as a PDF into the test output folder.
            if (c.modele == carte::TModele::Standard && c.type == carte::TTypeCarte::Identite)
                doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/identity_cards_standard.pdf"));
            if (c.type == carte::TTypeCarte::Identite) {
                QCOMPARE(allTexts(doc, QStringLiteral("QRLabelNomEtablissementG")), QStringList{QStringLiteral("Lycée d'Akwa/")});
                QCOMPARE(allTexts(doc, QStringLiteral("QRDBText_sexeG")), QStringList{printed});
            } else {
                // Access cards print the French name alone in their own element.
                QCOMPARE(allTexts(doc, QStringLiteral("QRLabelNomEtablissementFrG")), QStringList{QStringLiteral("Lycée d'Akwa")});
            }
        }
    }

    void accessCardShowsFourFeesByPriority()
    {
        insertEleve(*db, QStringLiteral("A001"), QStringLiteral("Atangana"), QStringLiteral("Awa"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("A002"), QStringLiteral("Bella"), QStringLiteral("Jean"), QStringLiteral("6EA"));
        photo(QStringLiteral("A001"), jpeg(Qt::red));
        photo(QStringLiteral("A002"), jpeg(Qt::blue));
        // Five compulsory fees, named against their priority.
        QStringList expected;
        for (int i = 0; i < 5; ++i) {
            // The labels run Frais E, D, C, B, A for priorities 1 to 5, so sorting by label would
            // reverse the priority order.
            const QString libelle = QStringLiteral("Frais %1").arg(QChar(QLatin1Char(char('E' - i))));
            const int id = feesfixture::fee(*db, libelle, {10000, 5000}, i + 1);
            feesfixture::attach(*db, id, QStringLiteral("6E"));
            feesfixture::give(*db, QStringLiteral("A001"), id);
            // Only A001 is given the fees. The first four by priority, E to B, are expected, each
            // with a deadline of today plus two months.
            if (i < 4)
                expected << libelle + QStringLiteral(" (") + QDate::currentDate().addMonths(2).toString(QStringLiteral("dd/MM/yyyy"))
                                + QLatin1Char(')');
        }
        const auto eleves = carte::chargerEleves({QStringLiteral("A001"), QStringLiteral("A002")});
        const TReportDocument doc = carte::construire(carte::TTypeCarte::Acces, carte::TModele::Standard, eleves, false);
        QStringList printed;
        for (int k = 1; k <= 4; ++k)
            printed << allTexts(doc, QStringLiteral("QRDBText_frais%1G").arg(k));
        QCOMPARE(printed, expected);
        // A student without fees prints blank fee lines.
        for (int k = 1; k <= 4; ++k)
            QCOMPARE(allTexts(doc, QStringLiteral("QRDBText_frais%1D").arg(k)), QStringList{QString()});
        QCOMPARE(allTexts(doc, QStringLiteral("QRLabelNomEtablissementEnG")), QStringList{QStringLiteral("Akwa High School")});
        QCOMPARE(allTexts(doc, QStringLiteral("QRDBText_telG")), QStringList{QStringLiteral("699000000")});
        doc.exportPdf(testOutputDir(QStringLiteral("students")) + QStringLiteral("/access_cards.pdf"));
    }

    // The QR codes of a printed page, read back by a real decoder.
    void qrCodesDecodeWithAccents()
    {
        const QList<std::tuple<QString, QString, QString, QString>> students{
            {QStringLiteral("C001"), QStringLiteral("Ébénézer"), QStringLiteral("Ngô Thị Hằng"), QStringLiteral("6EA")},
            {QStringLiteral("C002"), QStringLiteral("N'Guessan"), QStringLiteral("Françoise Maïté"), QStringLiteral("6EB")},
            {QStringLiteral("C003"), QStringLiteral("Mbarga"), QStringLiteral("Jean-Noël"), QStringLiteral("5EA")}};
        QStringList mats;
        for (const auto &s : students) {
            insertEleve(*db, std::get<0>(s), std::get<1>(s), std::get<2>(s), std::get<3>(s));
            // Photos of 600×800, larger than the card, must load reduced to within
            // `taillePhoto()`.
            photo(std::get<0>(s), jpeg(QColor(120, 90, 60), QSize(600, 800)));
            mats << std::get<0>(s);
        }
        const auto eleves = carte::chargerEleves(mats);
        // Photos are kept at card size only.
        for (const auto &e : eleves) {
            QVERIFY(e->GetPhoto());
            QVERIFY(e->GetPhoto()->width() <= carte::taillePhoto().width());
            QVERIFY(e->GetPhoto()->height() <= carte::taillePhoto().height());
        }
        // The national-number flag is on, but the primary layout's QR text stays the one from
        // `texteQr`.
        const TReportDocument doc = carte::construire(carte::TTypeCarte::Identite, carte::TModele::Primaire, eleves, true);
        const QString dir = testOutputDir(QStringLiteral("students"));
        const QString pdf = dir + QStringLiteral("/identity_cards_primaire.pdf");
        QVERIFY_THROWS_NO_EXCEPTION(doc.exportPdf(pdf));
        QString error;
        // Renders page 1 alone at 300 dpi into one PNG named after the PDF.
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                 dir + QStringLiteral("/identity_cards_primaire")},
                error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString png = dir + QStringLiteral("/identity_cards_primaire.png");
        QVERIFY(QFile::exists(png));
        // `-Sbinary` returns the raw bytes of each symbol, to check the exact payload.
        const QByteArray raw = runTool(QStringLiteral("zbarimg"),
                                       {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("--nodbus"), QStringLiteral("-Sbinary"), png}, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The second run without `-Sbinary` lets the decoder turn the bytes into text, checking
        // the accents are read.
        const QByteArray text =
            runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("--nodbus"), png}, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const auto &e : eleves) {
            const QString expected = carte::texteQr(*e);
            // The exact bytes: byte-order mark, then UTF-8.
            QVERIFY2(raw.contains(qrcode::payload(expected)), raw.toHex().constData());
            // And read as text by the decoder, accents included.
            QVERIFY2(QString::fromUtf8(text).contains(expected), text.constData());
        }
    }
};

TUITIONIX_TEST_MAIN(TestCarte)
} // namespace tst_carte

#include "tst_carte.moc"
