#pragma once
// The Python reference reader and writer of print templates (pmt.py), run from the tests.

#include <cstdint>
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

// A record on one line, as pmt.py takes it on its command line.
inline std::string CompactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

// The base record of an object of the kind (pmt.py's names).
inline Json::Value ObjectRecord(int type, const char* kind, int x, int y, int width, int height, uint32_t owner = 0)
{
    Json::Value record;
    record["type"] = type;
    record["kind"] = kind;
    record["x"] = x;
    record["y"] = y;
    record["width"] = width;
    record["height"] = height;
    record["flag"] = 1;
    record["owner"] = owner;
    return record;
}

// A starting grid as the engine writes a new one: reserved words 0, pole left and top, rows 30
// apart, row numbers shown, no run and no pairs.
inline Json::Value GridRecord(int x, int y, int width, int height)
{
    Json::Value grid = ObjectRecord(9, "grid", x, y, width, height);
    for (const char* zero : {"reserved1", "reserved5", "reserved6", "reserved9", "reserved10", "setBack", "compact",
                             "rowsPerPage", "perPage"})
        grid[zero] = 0;
    grid["text1"] = "";
    grid["additionalInfo"] = "";
    grid["poleLeft"] = 1;
    grid["poleTop"] = 1;
    grid["reserved40"] = 40;
    grid["newRowDistance"] = 30;
    grid["showRowNumbers"] = 1;
    grid["runId"] = -1;
    grid["pairs"] = Json::arrayValue;
    return grid;
}

}  // namespace ravelo::test
