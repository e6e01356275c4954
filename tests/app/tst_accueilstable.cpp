/*
 * Checks that the home window's layout stays put while a menu opens and closes and while a modal
 * dialog runs. where() turns the geometry and visibility of a fixed set of child widgets, plus the
 * window's own, into one text snapshot. layoutKept takes a baseline once the window is shown and
 * has settled, then compares a fresh snapshot after each disturbance. The database's configuration
 * row and the session's login and rights are set before the window is built and applySession is
 * called, so the panels show real content.
 */
#include "TestDatabase.h"
#include "TestSupport.h"
#include "app/AccueilU.h"
#include "core/Session.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include "TestMain.h"

namespace tst_accueilstable {

// The home page keeps its layout while menus and screens come and go: the
// status panels (the school's name first), the product banner, the picture
// and the strip stay where they were drawn; the banner lines only scroll.
class TestAccueilStable : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;

    // Positions are mapped into the window's coordinates, so a move of any parent also counts.
    // Each widget gets its own line, so a failed QCOMPARE shows which one changed.
    static QString where(TAccueil &w)
    {
        QStringList out;
        for (const char *name : {"StatusPanel0", "StatusPanel1", "StatusPanel2", "StatusPanel3", "LabelNomLogiciel",
                                 "ImageSpashScreen", "PanelGauche", "PanelPrincipal", "StatusBar1"}) {
            auto *c = w.findChild<QWidget *>(QString::fromLatin1(name));
            const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
            out << QStringLiteral("%1 %2,%3 %4x%5 %6")
                       .arg(QString::fromLatin1(name))
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(c->isVisible());
        }
        // Only y and size are kept for the banner lines. x is left out so that their scrolling is
        // not taken for a layout change.
        for (const char *name : {"Label1", "Label2"}) {
            auto *c = w.findChild<QWidget *>(QString::fromLatin1(name));
            out << QStringLiteral("%1 y=%2 %3x%4").arg(QString::fromLatin1(name)).arg(c->y()).arg(c->width()).arg(c->height());
        }
        out << QStringLiteral("window %1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height());
        return out.join(QLatin1Char('\n'));
    }

private slots:
    // Keeps a closed last window from quitting the application while the test still runs the event
    // loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void layoutKept()
    {
        db = std::make_unique<TestDatabase>();
        db->exec(QStringLiteral("DELETE FROM configuration"));
        db->exec(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES ('Lycée de Test')"));
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("ELEVE_CONSULTATION")};
        TAccueil w;
        w.applySession();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Lets delayed layout and timers settle before the baseline is taken.
        QTest::qWait(500);
        const QString avant = where(w);
        QMenu *menu = w.menuBar()->actions().first()->menu();
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(w.menuBar()->actions().first()).center());
        QTest::qWait(300);
        QVERIFY(menu->isVisible());
        QCOMPARE(where(w), avant);
        QTest::mouseMove(menu, menu->actionGeometry(menu->actions().first()).center());
        QTest::qWait(300);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::qWait(300);
        QCOMPARE(where(w), avant);
        QDialog d(&w);
        // Accepts the dialog after 300 ms so that the blocking exec() returns and the test can go
        // on.
        QTimer::singleShot(300, &d, &QDialog::accept);
        d.exec();
        QTest::qWait(300);
        QCOMPARE(where(w), avant);
    }
};

TUITIONIX_TEST_MAIN(TestAccueilStable)
} // namespace tst_accueilstable

#include "tst_accueilstable.moc"
