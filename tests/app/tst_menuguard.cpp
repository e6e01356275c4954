#include "TestSupport.h"
#include "app/AccueilU.h"
#include "app/Commands.h"
#include "core/CommandCatalogue.h"

#include <QAction>
#include <QtTest>
#include "TestMain.h"

namespace tst_menuguard {

// Every entry of the main menu opens something: a registration lost from
// the command registry would leave its entry greyed out without a word.
class TestMenuGuard : public QObject {
    Q_OBJECT
    TestServices services;

private slots:
    void initTestCase() { commands::registerStandardCommands(); }

    void everyEntryHasItsOpener_data()
    {
        QTest::addColumn<int>("number");
        for (const TCommandInfo &c : commandCatalogue())
            if (!c.isMenu && c.parent != CommandId::None)
                QTest::newRow(c.key) << int(c.id);
    }
    void everyEntryHasItsOpener()
    {
        QFETCH(int, number);
        const auto id = CommandId(number);
        QVERIFY(commands::isAvailable(id));
        TAccueil w;
        QVERIFY(w.action(id));
        QVERIFY(w.action(id)->isEnabled());
    }

    void noEntryLeftUnavailable()
    {
        QStringList keys;
        for (CommandId id : commands::unavailableCommands())
            keys << QString::fromLatin1(commandInfo(id).key);
        QCOMPARE(keys, QStringList());
    }

};

TUITIONIX_TEST_MAIN(TestMenuGuard)
} // namespace tst_menuguard

#include "tst_menuguard.moc"
