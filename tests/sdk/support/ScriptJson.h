#pragma once
// JSON printed by the Python scripts of tests/sdk/appliance (records.py's goldens, tm.py's track).

#include <json/json.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/support/Command.h"

namespace ravelo::test {

// What python3 tests/sdk/appliance/SCRIPT ARGUMENTS printed, parsed; null when it failed.
inline Json::Value ScriptJson(const std::string& script, const std::string& arguments)
{
    std::string output;
    const std::string path = std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/" + script;
    Json::Value parsed;
    if (RunCommand("python3 " + path + " " + arguments, output) != 0)
        return parsed;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(output);
    if (!Json::parseFromStream(builder, in, &parsed, &errors))
        return Json::Value();
    return parsed;
}

// records.py's goldens of one command ("goldens", "events", "devices", "trackmodel", "os"), made
// once per test program.
inline const Json::Value& RecordGoldens(const std::string& command)
{
    static std::map<std::string, Json::Value> made;
    auto found = made.find(command);
    if (found == made.end())
        found = made.emplace(command, ScriptJson("records.py", command)).first;
    return found->second;
}

}  // namespace ravelo::test
