// libQueltoSDK.so as its callers see it: exactly the listed C functions are exported, and a plain
// C11 program builds against the header and runs its checks.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/Command.h"

namespace {

std::set<std::string> ReadLines(std::istream& in)
{
    std::set<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.insert(line);
    return lines;
}

TEST(SdkLibrary, ExportsExactlyTheListedFunctions)
{
    std::string output;
    ASSERT_EQ(ravelo::test::RunCommand(std::string("nm -D --defined-only '") + QUELTO_LIBRARY + "'", output), 0);
    std::istringstream lines(output);
    std::set<std::string> exported;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            exported.insert(line.substr(line.rfind(' ') + 1));
    std::ifstream listed(QUELTO_EXPORTS);
    ASSERT_TRUE(listed.is_open());
    EXPECT_EQ(exported, ReadLines(listed)) << output;
}

TEST(SdkLibrary, PlainCProgramPassesItsChecks)
{
    std::string output;
    EXPECT_EQ(ravelo::test::RunCommand(std::string("'") + QUELTO_C_CLIENT + "' </dev/null 2>/dev/null", output), 0)
        << output;
    EXPECT_EQ(output, "QueltoSDK called from C\n");
}

}  // namespace
