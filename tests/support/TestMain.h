#pragma once
// Several Qt Test classes share one program per test folder (compiled
// together, they cost a fraction of separate programs); ctest still runs each
// class in a process of its own, named on the command line:
//   payments_tests tst_versement [Qt Test options...]
// Each test file ends with TUITIONIX_TEST_MAIN(Class) (or the GUI-less form)
// where a standalone test would have QTEST_MAIN(Class), or
// TUITIONIX_TEST_MAIN_WITH_DESK when its program doubles as a second desk.
#include <QtTest>

namespace testmain {
using RunFunction = int (*)(int argc, char **argv);
// Registers a test under its file's base name ("tst_versement").
bool add(const char *file, RunFunction run);
// Name of the test this process runs; child processes started from a test
// (a second desk) inherit it, so they run the same test's code.
inline constexpr const char *kNameVariable = "TUITIONIX_TEST_NAME";
} // namespace testmain

#define TUITIONIX_TEST_WRAPPER(TestObject, ...)                                                                \
    static int tuitionixRun##TestObject(int argc, char *argv[])                                                \
    {                                                                                                          \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                     \
        __VA_ARGS__                                                                                            \
        TestObject tc;                                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                                  \
    }                                                                                                          \
    [[maybe_unused]] static const bool tuitionixRegistered##TestObject =                                       \
        testmain::add(__FILE__, &tuitionixRun##TestObject);

#define TUITIONIX_TEST_MAIN(TestObject) TUITIONIX_TEST_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define TUITIONIX_TEST_GUILESS_MAIN(TestObject) TUITIONIX_TEST_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
// A test whose program also serves as its second desk (support/SecondDesk.h):
// with `variable` in the environment it runs `desk` instead of the tests.
#define TUITIONIX_TEST_MAIN_WITH_DESK(TestObject, variable, desk)                                              \
    TUITIONIX_TEST_WRAPPER(TestObject, if (qEnvironmentVariableIsSet(variable)) return desk(argc, argv);       \
                           QTEST_MAIN_SETUP())
