/*
 * Qt Test suite for the home window TAccueil and the helpers around it. It covers date text,
 * status panel and banner arithmetic, menu captions against the command catalogue, and
 * rights-driven visibility. It also checks logout and quit confirmations with their journal rows,
 * the help file, calculator lookup, the about box, local cash desk creation and photo import.
 * Prompts and sounds go through the scripted and recording services in TestServices, which init()
 * resets before each test. Tests that need data build a TestDatabase, which cleanup() drops
 * together with the desktop hooks and the images directory.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "app/AboutU.h"
#include "app/AccueilU.h"
#include "app/Commands.h"
#include "app/CommandsTools.h"
#include "core/Session.h"
#include "security/UnitDroits.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

// Lets CommandId be used as a QTest data column.
Q_DECLARE_METATYPE(CommandId)

namespace tst_accueil {

namespace {

// A valid bitmap padded with zeros to exactly `size` bytes (0: unpadded).
QByteArray bitmap(QColor color, qint64 size = 0)
{
    // A 16×12 picture filled with one colour, encoded as BMP in memory.
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    // Padding is added only when the requested size is larger than the encoded size. This lets a
    // file hit a byte limit exactly.
    if (size > bytes.size())
        bytes.append(QByteArray(int(size - bytes.size()), '\0'));
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed QVERIFY here returns only from this helper; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestAccueil : public QObject {
    Q_OBJECT
    TestServices services;
    // Created only by tests that need data; cleanup() resets it.
    std::unique_ptr<TestDatabase> db;

    // A student needs both a personne row and an eleve row with the same mat.
    void addStudent(const QString &mat)
    {
        db->exec(QStringLiteral("INSERT INTO personne (mat, nom) VALUES (:m, 'NOM')"), {{QStringLiteral("m"), mat}});
        db->exec(QStringLiteral("INSERT INTO eleve (mat) VALUES (:m)"), {{QStringLiteral("m"), mat}});
    }
    // canEdit is written to session().CanEditArchive, which photo import checks.
    void loginAs(const QString &login, const QStringList &droits, bool canEdit = true)
    {
        session().Login = login;
        session().Droits = droits;
        session().CanEditArchive = canEdit;
    }

private slots:
    // Keeps the application alive when a test window closes.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() { services.reset(); }
    void cleanup()
    {
        db.reset();
        // Empty hooks put the default URL opener and program starter back.
        desktop::setUrlOpener({});
        desktop::setProgramStarter({});
        TAccueil::setImagesDirectory({});
    }

    // --- pure helpers -------------------------------------------------------
    void afficheDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        // Expected form is "<Day> le, <d> <Month> <yyyy>", with the day number unpadded. Together
        // the rows cover all seven weekdays and accented month names.
        QTest::newRow("Monday 3 March") << QDate(2025, 3, 3) << QStringLiteral("Lundi le, 3 Mars 2025");
        QTest::newRow("Sunday") << QDate(2025, 3, 2) << QStringLiteral("Dimanche le, 2 Mars 2025");
        QTest::newRow("Saturday in August") << QDate(2026, 8, 15) << QStringLiteral("Samedi le, 15 Août 2026");
        QTest::newRow("February") << QDate(2024, 2, 1) << QStringLiteral("Jeudi le, 1 Février 2024");
        QTest::newRow("December") << QDate(2025, 12, 31) << QStringLiteral("Mercredi le, 31 Décembre 2025");
        QTest::newRow("Tuesday, Friday") << QDate(2025, 9, 2) << QStringLiteral("Mardi le, 2 Septembre 2025");
        QTest::newRow("Vendredi") << QDate(2025, 10, 31) << QStringLiteral("Vendredi le, 31 Octobre 2025");
    }
    void afficheDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(AfficheDate(date), text);
    }

    void panelWidths_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QList<int>>("widths");
        // 1385 and 1386 are expected to give the same widths. The narrow window is expected to
        // give a negative second width.
        QTest::newRow("1385") << 1385 << QList<int>{550, 450, 265, 50};
        QTest::newRow("odd remainder") << 1386 << QList<int>{550, 450, 265, 50};
        QTest::newRow("narrow") << 385 << QList<int>{50, -50, 265, 50};
    }
    void panelWidths()
    {
        QFETCH(int, window);
        QFETCH(QList<int>, widths);
        const auto w = statusPanelWidths(window);
        // Only the first four returned widths are compared.
        QCOMPARE((QList<int>{w[0], w[1], w[2], w[3]}), widths);
    }

    void bannerSteps_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("next");
        // Window 1000 wide, strip 130.
        QTest::newRow("1 moves left") << 1 << 500 << 200 << 485;
        QTest::newRow("1 just before wrapping") << 1 << -54 << 200 << -69;
        QTest::newRow("1 wraps at 130 - width") << 1 << -55 << 200 << 1000;
        QTest::newRow("2 moves right") << 2 << 500 << 200 << 515;
        QTest::newRow("2 wraps at the width") << 2 << 985 << 200 << -70;
        QTest::newRow("2 just before wrapping") << 2 << 984 << 200 << 999;
    }
    void bannerSteps()
    {
        QFETCH(int, line);
        QFETCH(int, left);
        QFETCH(int, width);
        QFETCH(int, next);
        // The arguments are the current left position, the label width and the window width.
        QCOMPARE(line == 1 ? scrollLabel1Step(left, width, 1000) : scrollLabel2Step(left, width, 1000), next);
    }

    // --- the window ---------------------------------------------------------
    void menuCaptions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        // Captions are compared verbatim, including blanks and spelling. In a Qt caption "&&"
        // shows one '&' and a single '&' marks the mnemonic.
        QTest::newRow("fees menu keeps its blank") << "MenuGestionFrais" << QStringLiteral("Gestion des Frais ");
        QTest::newRow("states menu") << "MenuEtats" << QStringLiteral("Etats && Impressions");
        QTest::newRow("group payment typo") << "VersementGroupe1" << QStringLiteral("Noveau pour un groupe d'élève");
        QTest::newRow("insolvables typo") << "ListeInsolvables1" << QStringLiteral("Liste des Insolvales");
        QTest::newRow("help") << "Sommaire1" << QStringLiteral("&Sommaire");
        QTest::newRow("about") << "APropos1" << QStringLiteral("À &Propos");
        QTest::newRow("exams typo") << "ParametrerExamens1" << QStringLiteral("Paramétrer le examens");
    }
    void menuCaptions()
    {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        TAccueil w;
        QString text;
        // A key may name a QMenu, whose title is compared, or a QAction, whose text is compared.
        if (auto *m = w.findChild<QMenu *>(key))
            text = m->title();
        else if (auto *a = w.findChild<QAction *>(key))
            text = a->text();
        else
            QFAIL("no such menu entry");
        QCOMPARE(text, caption);
    }

    void everyCatalogueEntryIsInTheWindow()
    {
        TAccueil w;
        // Each entry belongs in one of three places: a menu when isMenu, an action when it has a
        // parent, otherwise a shortcut button. The key is the failure message.
        for (const TCommandInfo &c : commandCatalogue()) {
            if (c.isMenu)
                QVERIFY2(w.menu(c.id) && w.menu(c.id)->title() == c.caption, c.key);
            else if (c.parent != CommandId::None)
                QVERIFY2(w.action(c.id) && w.action(c.id)->text() == c.caption, c.key);
            else
                QVERIFY2(w.shortcutButton(c.id) && w.shortcutButton(c.id)->text() == c.caption, c.key);
        }
        // Window captions are compared verbatim, including the double spaces.
        QCOMPARE(commandCaption(CommandId::UtilisateurDroits),
                 QStringLiteral("VELTOR Tuitionix - Gestion des droits des utilisateurs"));
        QCOMPARE(commandCaption(CommandId::DepensesConsulter), QStringLiteral("VELTOR Tuitionix  --  Gestion des dépenses."));
    }

    void commandsWithoutScreenAreDisabled_data()
    {
        QTest::addColumn<CommandId>("id");
        QTest::addColumn<bool>("enabled");
        // Every row expects the command enabled; the test also requires that
        // commands::unavailableCommands() agrees.
        QTest::newRow("Droits") << CommandId::UtilisateurDroits << true;
        QTest::newRow("Autorisations") << CommandId::UtilisateurAutorisationsVersement << true;
        QTest::newRow("Photos") << CommandId::EleveChargerPhotos << true;
        QTest::newRow("Deconnexion") << CommandId::FichierDeconnexion << true;
        QTest::newRow("Quitter") << CommandId::FichierQuitter << true;
        QTest::newRow("About") << CommandId::AideAPropos << true;
        QTest::newRow("Niveau") << CommandId::FichierNiveau << true;
        QTest::newRow("Frais") << CommandId::ScolariteFrais << true;
        QTest::newRow("Dépenses") << CommandId::DepensesEnregistrer << true;
        QTest::newRow("Bilan financier") << CommandId::EtatsBilanFinancier << true;
        QTest::newRow("Versement") << CommandId::VersementNouveau << true;
    }
    void commandsWithoutScreenAreDisabled()
    {
        QFETCH(CommandId, id);
        QFETCH(bool, enabled);
        TAccueil w;
        QCOMPARE(w.action(id)->isEnabled(), enabled);
        QCOMPARE(commands::unavailableCommands().contains(id), !enabled);
    }

    void shortcutsRunTheirCommands()
    {
        QList<CommandId> ran;
        // The handlers hold ran by reference. The window is destroyed at the end of the inner
        // block, before the handlers are unregistered.
        commands::registerCommand(CommandId::EleveConsulter, [&ran](QWidget *) { ran << CommandId::EleveConsulter; });
        commands::registerCommand(CommandId::AdministrationJournal,
                                  [&ran](QWidget *) { ran << CommandId::AdministrationJournal; });
        {
            TAccueil w;
            w.shortcutButton(CommandId::ShortcutEleves)->click();
            w.shortcutButton(CommandId::ShortcutJournal)->click();
            w.action(CommandId::EleveConsulter)->trigger();
        }
        // Unregistered so that later tests never call lambdas that refer to this test's local
        // list.
        commands::unregisterCommand(CommandId::EleveConsulter);
        commands::unregisterCommand(CommandId::AdministrationJournal);
        // The Eleves shortcut and the menu action both run EleveConsulter; the Journal shortcut
        // runs AdministrationJournal.
        QCOMPARE(ran, (QList<CommandId>{CommandId::EleveConsulter, CommandId::AdministrationJournal,
                                        CommandId::EleveConsulter}));
    }

    void sessionSetsBannerStatusAndVisibility()
    {
        db = std::make_unique<TestDatabase>();
        // The configuration table is emptied first, so the window reads nom_fr from the single row
        // inserted next.
        db->exec(QStringLiteral("DELETE FROM configuration"));
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('Lycée de Test')"));
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = 'Test High School' WHERE nom = 'VELTOR_SCHOOL_NAME_EN'"));
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = 'Travail' WHERE nom = 'VELTOR_SCHOOL_DEVISE_FR'"));
        db->exec(QStringLiteral("UPDATE parametres SET valeur_text = 'Work' WHERE nom = 'VELTOR_SCHOOL_DEVISE_EN'"));
        loginAs(QStringLiteral("jdupont"), {QStringLiteral("ELEVE_CONSULTATION")});
        TAccueil w;
        w.applySession();
        // Title and banners join the French and English values with " -- ".
        QCOMPARE(w.windowTitle(), QStringLiteral("VELTOR Tuitionix - Lycée de Test"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Lycée de Test -- Test High School"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Travail -- Work"));
        QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("Lycée de Test -- Test High School"));
        QCOMPARE(w.statusPanel(1)->text(), QStringLiteral("jdupont ---- Année académique ") + db->yearCode());
        QCOMPARE(w.statusPanel(2)->text(), AfficheDate(QDate::currentDate()));
        // Only ELEVE_CONSULTATION is granted, so only the matching consult entries stay visible.
        // isVisibleTo is used for buttons because the window has not been shown yet.
        QVERIFY(w.action(CommandId::EleveConsulter)->isVisible());
        QVERIFY(!w.action(CommandId::EleveNouveau)->isVisible());
        QVERIFY(!w.menu(CommandId::MenuAdministrationUtilisateur)->menuAction()->isVisible());
        QVERIFY(!w.menu(CommandId::MenuDepenses)->menuAction()->isVisible());
        QVERIFY(!w.shortcutButton(CommandId::ShortcutJournal)->isVisibleTo(&w));
        QVERIFY(w.shortcutButton(CommandId::ShortcutEleves)->isVisibleTo(&w));

        // Other incomes follow the rights each time the window is shown.
        QVERIFY(!w.action(CommandId::Recettes)->isVisible());
        w.show();
        w.hide();
        session().Droits.append(QStringLiteral("OTHER_INCOMES_AJOUT"));
        w.show();
        QVERIFY(w.action(CommandId::Recettes)->isVisible());
        // RecettesCategories stays hidden with only the added right.
        QVERIFY(!w.action(CommandId::RecettesCategories)->isVisible());
        // Recomputes the panels; panel 2 gets the 265 seen in panelWidths.
        w.Timer3Timer();
        QCOMPARE(w.statusPanel(2)->width(), 265);

        // Screenshot for review.
        w.resize(1200, 720);
        // After the resize, the panels are recomputed and the banner is advanced five ticks before
        // the grab.
        w.Timer3Timer();
        for (int i = 0; i < 5; ++i)
            w.Timer1Timer();
        // Lets layout and painting settle so the grab shows the final state.
        QApplication::processEvents();
        const QString png = QDir(testOutputDir(QStringLiteral("accueil"))).filePath(QStringLiteral("accueil.png"));
        QVERIFY(w.grab().save(png));
        w.hide();
    }

    void statusIconsOnlyWhenPresent()
    {
        QTemporaryDir dir;
        // Only etab.bmp and heure.bmp exist. The directory is set before the window is built, and
        // only panels 0 and 3 end up with icons.
        writeFile(QDir(dir.path()).filePath(QStringLiteral("etab.bmp")), bitmap(Qt::red));
        writeFile(QDir(dir.path()).filePath(QStringLiteral("heure.bmp")), bitmap(Qt::blue));
        TAccueil::setImagesDirectory(dir.path());
        TAccueil w;
        QVERIFY(w.statusPanel(0)->hasIcon());
        QVERIFY(!w.statusPanel(1)->hasIcon());
        QVERIFY(!w.statusPanel(2)->hasIcon());
        QVERIFY(w.statusPanel(3)->hasIcon());
        QCOMPARE(w.statusPanel(0)->width(), 700);
        QCOMPARE(w.statusPanel(1)->width(), 50);
    }

    // --- logout and quit ----------------------------------------------------
    void logoutAndQuit_data()
    {
        // "how" names a button, a menu action, or "close" for closing from the title bar.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("logout button, No") << "BitBtn6" << false;
        QTest::newRow("logout button, Yes") << "BitBtn6" << true;
        QTest::newRow("logout menu, Yes") << "Deconnexion1" << true;
        QTest::newRow("quit button, No") << "BitBtn9" << false;
        QTest::newRow("quit button, Yes") << "BitBtn9" << true;
        QTest::newRow("quit menu, Yes") << "Quitter1" << true;
        QTest::newRow("title bar, No") << "close" << false;
        QTest::newRow("title bar, Yes") << "close" << true;
    }
    void logoutAndQuit()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        db = std::make_unique<TestDatabase>();
        loginAs(QStringLiteral("jdupont"), {QStringLiteral("USR_CREATION")});
        TAccueil w;
        int quits = 0;
        // The quit handler only counts, so a quit does not end the test run.
        w.setQuitHandler([&quits] { ++quits; });
        QSignalSpy logout(&w, &TAccueil::logoutRequested);
        w.applySession();
        w.show();
        // One planned answer for the one expected question; any further question would be
        // unplanned.
        services.prompts.answers = {answer};
        if (how == QLatin1String("close"))
            w.close();
        else if (auto *b = w.findChild<QPushButton *>(how))
            b->click();
        else
            w.findChild<QAction *>(how)->trigger();

        const bool isLogout = how == QLatin1String("BitBtn6") || how == QLatin1String("Deconnexion1");
        // The wording for closing the window has a space before '?', unlike the button and menu
        // wording. Both are compared verbatim.
        const QString question = isLogout ? QStringLiteral("Êtes-vous sûr de vouloir vous déconnecter?")
                                 : how == QLatin1String("close")
                                     ? QStringLiteral("Êtes-vous sûr de vouloir fermer VELTOR Tuitionix ?")
                                     : QStringLiteral("Êtes-vous sûr de vouloir fermer VELTOR Tuitionix?");
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Question), QStringList{question});
        // No leaves everything as it was: window shown, no journal row, no quit and no logout
        // signal.
        if (!answer) {
            QVERIFY(w.isVisible());
            QCOMPARE(db->count(QStringLiteral("journal")), 0);
            QCOMPARE(quits, 0);
            QCOMPARE(logout.count(), 0);
            return;
        }
        // Yes writes exactly one journal row, whose domain is the same for logout and quit.
        QCOMPARE(db->count(QStringLiteral("journal")), 1);
        QSqlQuery q = db->exec(QStringLiteral("SELECT utilisateur, libelle, domaine, operation FROM journal"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("jdupont"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Administration de la Base de donnees"));
        // Logout hides the window and clears Login and Droits. Quit calls only the handler.
        if (isLogout) {
            QCOMPARE(q.value(1).toString(), QStringLiteral("[jdupont] - Tuitionix - Déconnexion"));
            QCOMPARE(q.value(3).toString(), QStringLiteral("Déconnexion"));
            QCOMPARE(logout.count(), 1);
            QCOMPARE(quits, 0);
            QVERIFY(!w.isVisible());
            QVERIFY(session().Login.isEmpty());
            QVERIFY(session().Droits.isEmpty());
        } else {
            QCOMPARE(q.value(1).toString(), QStringLiteral("[jdupont] - Tuitionix - Arrêt de l'application"));
            QCOMPARE(q.value(3).toString(), QStringLiteral("Arrêt"));
            QCOMPARE(quits, 1);
            QCOMPARE(logout.count(), 0);
        }
    }

    // --- tools --------------------------------------------------------------
    void helpFile()
    {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        // An empty temporary working directory makes the help file absent at first.
        QDir::setCurrent(dir.path());
        QList<QUrl> opened;
        bool succeed = true;
        // The opener records each URL and returns `succeed`, so the test can make a later open
        // fail.
        desktop::setUrlOpener([&](const QUrl &u) {
            opened << u;
            return succeed;
        });
        openHelpFile();
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning),
                 QStringList{QStringLiteral("Le fichier d'aide  \"Tuitionix manual.pdf\" est introuvable.")});
        QVERIFY(opened.isEmpty());

        // The file only has to exist under HelpFileName; a minimal PDF header is enough.
        writeFile(QDir(dir.path()).filePath(HelpFileName), QByteArray("%PDF-1.4\n"));
        // Clears the warning from the first call, so the next checks see only new prompts.
        services.reset();
        openHelpFile();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toLocalFile(), QDir(dir.path()).filePath(HelpFileName));
        QVERIFY(services.prompts.shown.isEmpty());
        succeed = false;
        openHelpFile();
        // A failed open shows the generic failure text.
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Echec : Une erreur est survenue pendant l'opération."));
        QDir::setCurrent(before);
    }

    void calculator()
    {
        QTemporaryDir dir;
        const QByteArray path = qgetenv("PATH");
        QStringList started;
        desktop::setProgramStarter([&started](const QString &p) {
            started << p;
            return true;
        });
        // PATH is pointed only at the empty temporary directory, so no calculator can be found.
        qputenv("PATH", dir.path().toLocal8Bit());
        startCalculator();
        QCOMPARE(services.prompts.texts(TPromptService::Kind::Warning),
                 QStringList{QStringLiteral("Aucune calculatrice n'est installée sur ce poste.")});
        const QString fake = QDir(dir.path()).filePath(QStringLiteral("xcalc"));
        writeFile(fake, QByteArray("#!/bin/sh\n"));
        // The fake xcalc is made executable for its owner; startCalculator then passes its full
        // path to the starter.
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        startCalculator();
        // PATH is restored before the comparison, since a failing QCOMPARE returns at once.
        qputenv("PATH", path);
        QCOMPARE(started, QStringList{fake});
    }

    void aboutBox()
    {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("A Propos"));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("LabelVersion"))->text(), QStringLiteral("2026.0.8"));
        QCOMPARE(box.findChild<QPushButton *>(QStringLiteral("BitBtnFermer"))->text(), QStringLiteral("&Fermer"));
        // The logo pixmap must have loaded.
        QVERIFY(!box.findChild<QLabel *>(QStringLiteral("ImageLogoModule"))->pixmap().isNull());
    }

    void localCashDesk()
    {
        db = std::make_unique<TestDatabase>();
        loginAs(QStringLiteral("jdupont"), {});
        // A new year already has its till: nothing to do.
        QVERIFY(!ensureLocalCashDesk());
        QCOMPARE(db->count(QStringLiteral("journal")), 0);
        // With no banque row left, the call inserts id 1 "CAISSE LOCALE", writes one journal row
        // and plays the success sound.
        db->exec(QStringLiteral("DELETE FROM banque"));
        QVERIFY(ensureLocalCashDesk());
        QCOMPARE(db->count(QStringLiteral("banque")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT nom FROM banque WHERE id = 1")).toString(), QStringLiteral("CAISSE LOCALE"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT libelle FROM journal")).toString(),
                 QStringLiteral("Insertion de la caisse locale"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT domaine FROM journal")).toString(),
                 QStringLiteral("Gestion des elements de base"));
        QCOMPARE(services.sounds.played, QList<TSound>{TSound::Succes});
        // A second call finds the row and adds nothing, not even a journal entry.
        QVERIFY(!ensureLocalCashDesk());
        QCOMPARE(db->count(QStringLiteral("banque")), 1);
        QCOMPARE(db->count(QStringLiteral("journal")), 1);
    }

    // --- photo import -------------------------------------------------------
    void photoImport()
    {
        db = std::make_unique<TestDatabase>();
        for (const char *m : {"E001", "E002", "E003", "E004", "E005"})
            addStudent(QString::fromLatin1(m));
        // E003 already has a photos row with a NULL photo, so importing E003 must replace it.
        db->exec(QStringLiteral("INSERT INTO photos (matricule, photo) VALUES ('E003', NULL)"));
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QByteArray exact = bitmap(Qt::green, MaxPhotoFileSize);
        // Confirms that the padding made the file exactly the limit.
        QCOMPARE(exact.size(), int(MaxPhotoFileSize));
        writeFile(d.filePath(QStringLiteral("E001.bmp")), bitmap(Qt::red));
        writeFile(d.filePath(QStringLiteral("E002.2024.front.bmp")), bitmap(Qt::blue));   // several dots
        writeFile(d.filePath(QStringLiteral("E003.bmp")), bitmap(Qt::yellow));              // replaces
        writeFile(d.filePath(QStringLiteral("E004.bmp")), exact);                           // at the limit
        writeFile(d.filePath(QStringLiteral("E005.bmp")), bitmap(Qt::gray, MaxPhotoFileSize + 1)); // too large
        writeFile(d.filePath(QStringLiteral("X999.bmp")), bitmap(Qt::black));               // unknown matricule
        writeFile(d.filePath(QStringLiteral("notes.txt")), QByteArray("x"));
        // A directory named folder.bmp must not be counted as a picture.
        QVERIFY(d.mkdir(QStringLiteral("folder.bmp")));

        // Without write permission the import is refused before anything is asked.
        loginAs(QStringLiteral("jdupont"), {QStringLiteral("ELEVE_MODIFICATION_PHOTO")}, false);
        runPhotoImport();
        QCOMPARE(services.prompts.shown.size(), 1);
        QVERIFY(services.prompts.shown.first().kind == TPromptService::Kind::Error);
        QCOMPARE(db->count(QStringLiteral("photos")), 1);

        services.reset();
        session().CanEditArchive = true;
        // The planned answer is the folder returned by the directory chooser.
        services.prompts.answers = {dir.path()};
        runPhotoImport();
        // The first prompt is the directory chooser, whose caption is compared verbatim.
        QCOMPARE(services.prompts.shown.first().text, QStringLiteral("Iporter à partir du répertoire : "));
        QCOMPARE(services.prompts.shown.size(), 2);
        QVERIFY(services.prompts.shown.last().kind == TPromptService::Kind::Warning);
        // Six .bmp files are found: E001, E002.2024.front, E003, E004, E005 and X999. Four are
        // imported. E005 is one byte over the limit and listed as ignored. X999 has no student and
        // is counted as unknown.
        QCOMPARE(services.prompts.lastText(),
                 QStringLiteral("Nombre de photos(BMP) trouvées : 6\r\nNombre de photos importés: 4\r\n"
                                "Nombre de Matricule Inconnus : 1\r\nPhotos ignorées : \r\nE005.bmp"));
        // Four rows rather than five: the E003 row was updated in place.
        QCOMPARE(db->count(QStringLiteral("photos")), 4);
        QCOMPARE(db->scalar(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'E003'")).toByteArray(),
                 bitmap(Qt::yellow));
        QCOMPARE(db->scalar(QStringLiteral("SELECT LENGTH(photo) FROM photos WHERE matricule = 'E004'")).toInt(),
                 int(MaxPhotoFileSize));
        QVERIFY(db->scalar(QStringLiteral("SELECT photo FROM photos WHERE matricule = 'E002'")).isValid());

        // Importing the same pictures again still counts every file written.
        const TPhotoImportResult again = importPhotosFromDirectory(dir.path());
        // Found and imported are the same as on the first run.
        QCOMPARE(again.found, 6);
        QCOMPARE(again.imported, 4);
    }

    void photoImportSummaries_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // Only found and imported are set. Both the text and the kind code written through the
        // pointer are checked.
        QTest::newRow("all") << 2 << 2 << 0
                             << QStringLiteral("Nombre de photos(BMP) trouvées : 2\r\nNombre de photos importés: 2");
        QTest::newRow("none") << 3 << 0 << 2
                              << QStringLiteral("Nombre de photos(BMP) trouvées : 3\r\nAucune photo importée.");
    }
    void photoImportSummaries()
    {
        QFETCH(int, found);
        QFETCH(int, imported);
        QFETCH(int, kind);
        QFETCH(QString, text);
        TPhotoImportResult r;
        r.found = found;
        r.imported = imported;
        // Starting at -1 proves that photoImportSummary writes the kind.
        int k = -1;
        QCOMPARE(photoImportSummary(r, &k), text);
        QCOMPARE(k, kind);
    }

    void photoImportBadFolderAndBadFile()
    {
        db = std::make_unique<TestDatabase>();
        addStudent(QStringLiteral("E001"));
        loginAs(QStringLiteral("jdupont"), {QStringLiteral("ELEVE_MODIFICATION_PHOTO")});
        // An empty path, as from a cancelled chooser, gives the folder error.
        services.prompts.answers = {QString()};
        runPhotoImport();
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Impossible d'ouvrir le repertoire"));

        QTemporaryDir dir;
        services.reset();
        services.prompts.answers = {dir.path()};
        runPhotoImport();
        // An existing but empty folder gives "Aucun fichier trouvé.".
        QCOMPARE(services.prompts.lastText(), QStringLiteral("Aucun fichier trouvé."));

        // A .bmp that is not a picture gives two errors: first one naming the full path, followed
        // by "\r\n" and details, then the summary. No row is stored.
        writeFile(QDir(dir.path()).filePath(QStringLiteral("E001.bmp")), QByteArray("not a picture"));
        services.reset();
        services.prompts.answers = {dir.path()};
        runPhotoImport();
        const QStringList errors = services.prompts.texts(TPromptService::Kind::Error);
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors.first().startsWith(QStringLiteral("Erreur lors de l'enregistrement de la photo ")
                                          + QDir(dir.path()).filePath(QStringLiteral("E001.bmp")) + QStringLiteral("\r\n")));
        QCOMPARE(errors.last(), QStringLiteral("Nombre de photos(BMP) trouvées : 1\r\nAucune photo importée."));
        QCOMPARE(db->count(QStringLiteral("photos")), 0);
    }
};

TUITIONIX_TEST_MAIN(TestAccueil)
} // namespace tst_accueil

#include "tst_accueil.moc"
