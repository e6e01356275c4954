#pragma once
// Several Qt Test classes share one program per test folder (compiled
// together, they cost a fraction of separate programs); ctest still runs each
// class in a process of its own, named on the command line:
//   payments_tests tst_versement [Qt Test options...]
// Each test file ends with TUITIONIX_TEST_MAIN(Class) (or the GUI-less form)
// where a standalone test would have QTEST_MAIN(Class), or
// TUITIONIX_TEST_MAIN_WITH_DESK when its program doubles as a second desk.
// The program's main (TestMain.cpp) makes the application and hands the test
// object to QTest::qExec.
#include <QtTest>

namespace testmain {
using RunFunction = int (*)(int argc, char **argv);

enum class Application { Widgets, Core };

struct Entry {
    Application application = Application::Widgets;
    // Called before the application exists, as Qt Test calls a class's
    // static initMain().
    void (*initMain)() = nullptr;
    // Makes the test object and runs it through QTest::qExec.
    RunFunction run = nullptr;
    // With this variable in the environment the program is a second desk
    // (support/SecondDesk.h) and runs `desk` instead of the tests.
    const char *deskVariable = nullptr;
    RunFunction desk = nullptr;
};

// Registers a test under its file's base name ("tst_versement").
bool add(const char *file, const Entry &entry);

template <typename TestObject>
int run(int argc, char **argv)
{
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

template <typename TestObject>
Entry entry(Application application, const char *deskVariable = nullptr, RunFunction desk = nullptr)
{
    Entry e;
    e.application = application;
    if constexpr (requires { TestObject::initMain(); })
        e.initMain = [] { TestObject::initMain(); };
    e.run = &run<TestObject>;
    e.deskVariable = deskVariable;
    e.desk = desk;
    return e;
}

// Name of the test this process runs; child processes started from a test
// (a second desk) inherit it, so they run the same test's code.
inline constexpr const char *kNameVariable = "TUITIONIX_TEST_NAME";
} // namespace testmain

#define TUITIONIX_TEST_REGISTER(TestObject, ...)                                                                \
    [[maybe_unused]] static const bool tuitionixRegistered##TestObject =                                       \
        testmain::add(__FILE__, testmain::entry<TestObject>(__VA_ARGS__));

#define TUITIONIX_TEST_MAIN(TestObject) TUITIONIX_TEST_REGISTER(TestObject, testmain::Application::Widgets)
#define TUITIONIX_TEST_GUILESS_MAIN(TestObject) TUITIONIX_TEST_REGISTER(TestObject, testmain::Application::Core)
// A test whose program also serves as its second desk (support/SecondDesk.h):
// with `variable` in the environment it runs `desk` instead of the tests.
#define TUITIONIX_TEST_MAIN_WITH_DESK(TestObject, variable, desk)                                              \
    TUITIONIX_TEST_REGISTER(TestObject, testmain::Application::Widgets, variable, &desk)
