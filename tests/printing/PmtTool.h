#pragma once
// The Python reference reader and writer of print templates (pmt.py), run from the tests.

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "RaveloBuildPaths.h"
#include "tests/support/Command.h"

namespace ravelo::test {

inline const std::string kPmtTool = std::string(RAVELO_SOURCE_DIR) + "/tests/printing/pmt.py";

// Runs pmt.py with the arguments; its output (stdout and stderr).
inline std::string Tool(const std::string& arguments, int expected = 0)
{
    std::string output;
    EXPECT_EQ(RunCommand("python3 '" + kPmtTool + "' " + arguments + " 2>&1", output), expected) << output;
    return output;
}

inline Json::Value ParseJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors << text;
    return value;
}

}  // namespace ravelo::test
