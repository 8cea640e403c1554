// libQueltoSDK.so as its callers see it: only the C interface is exported, and a plain C11
// program builds against the header and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/support/Command.h"

namespace {

TEST(SdkLibrary, ExportsOnlyTheCInterface)
{
    std::string output;
    ASSERT_EQ(ravelo::test::RunCommand(std::string("nm -D --defined-only '") + QUELTO_LIBRARY + "'", output), 0);
    std::istringstream lines(output);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(line.rfind(' ') + 1);
        names.push_back(name);
        EXPECT_TRUE(name.rfind("zev_", 0) == 0 || name.rfind("kor_", 0) == 0) << name;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "zev_sdk_redirect_to_stderr"), names.end()) << output;
}

TEST(SdkLibrary, PlainCProgramRuns)
{
    std::string output;
    EXPECT_EQ(ravelo::test::RunCommand(std::string("'") + QUELTO_C_CLIENT + "'", output), 0);
    EXPECT_EQ(output, "QueltoSDK called from C\n");
}

}  // namespace
