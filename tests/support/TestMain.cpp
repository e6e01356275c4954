#include "TestMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
std::map<std::string, testmain::Entry> &registry()
{
    static std::map<std::string, testmain::Entry> tests;
    return tests;
}

std::string baseName(const char *file)
{
    std::string name(file);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

int usage(const char *program, const std::string &name)
{
    if (!name.empty())
        std::fprintf(stderr, "No test named %s in %s\n", name.c_str(), program);
    std::fprintf(stderr, "usage: %s TEST [Qt Test options]\nTests in this program:\n", program);
    for (const auto &[name, entry] : registry())
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}
} // namespace

bool testmain::add(const char *file, const Entry &entry)
{
    const std::string name = baseName(file);
    if (!registry().emplace(name, entry).second) {
        std::fprintf(stderr, "Two tests named %s in one program\n", name.c_str());
        std::abort();
    }
    return true;
}

int main(int argc, char **argv)
{
    // The test's name comes first; a desk started by a test without arguments
    // finds it in the environment its parent left.
    std::string name;
    std::vector<char *> args{argv[0]};
    int first = 1;
    if (argc > 1 && argv[1][0] != '-') {
        name = argv[1];
        first = 2;
    } else if (const char *inherited = std::getenv(testmain::kNameVariable)) {
        name = inherited;
    }
    const auto it = registry().find(name);
    if (it == registry().end())
        return usage(argv[0], name);
    for (int i = first; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    setenv(testmain::kNameVariable, name.c_str(), 1);

    // What QTEST_MAIN does, with the test chosen at run time. The application
    // may take its own options out of the arguments before Qt Test reads them.
    // No source path is set for QFINDTESTDATA: the tests find their data
    // through the environment.
    const testmain::Entry &test = it->second;
    int count = int(args.size()) - 1;
    char **arguments = args.data();
    if (test.initMain)
        test.initMain();
    if (test.deskVariable && qEnvironmentVariableIsSet(test.deskVariable))
        return test.desk(count, arguments);
    if (test.application == testmain::Application::Core) {
        QCoreApplication app(count, arguments);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        return test.run(count, arguments);
    }
    QApplication app(count, arguments);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    return test.run(count, arguments);
}
