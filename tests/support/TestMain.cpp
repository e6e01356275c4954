#include "TestMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
std::map<std::string, testmain::RunFunction> &registry()
{
    static std::map<std::string, testmain::RunFunction> tests;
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
    for (const auto &[name, run] : registry())
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}
} // namespace

bool testmain::add(const char *file, RunFunction run)
{
    const std::string name = baseName(file);
    if (!registry().emplace(name, run).second) {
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
    return it->second(int(args.size()) - 1, args.data());
}
