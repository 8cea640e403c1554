#pragma once
// The Python app client of the app feed tests (appfeed_live.py "live"): a program that connects to
// the feed, keeps what it receives and writes its state file after each burst of frames; the
// number of frames it has read so far leads the file.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/appfeed/ProgramText.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {

// The number after "<key> " in the text; -1 without one.
inline long long NumberAfter(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key + " ");
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + key.size() + 1);
}

inline std::string AppFeedScript() { return std::string(RAVELO_SOURCE_DIR) + "/tests/appfeed/appfeed_live.py"; }
inline std::string AppFeedProtoDir()
{
    return std::string(RAVELO_SOURCE_DIR) + "/Libraries/DistributionPage/AppFeed/proto";
}

// One Python app client; its state file is read whole.
class AppClient {
public:
    AppClient(const ServerEnvironment& environment, const std::string& name, uint16_t port)
        : m_state(environment.root + "/" + name + ".state"),
          m_program(environment, "/usr/bin/python3", name,
                    {AppFeedScript(), "live", AppFeedProtoDir(), std::to_string(port), m_state})
    {
    }
    std::string State() const { return ReadWholeFile(m_state); }
    long long Frames() const { return NumberAfter(State(), "frames"); }
    // The rows held, without the lines about timing.
    std::string Rows() const
    {
        std::string rows;
        for (const std::string& line : LinesStarting(State(), ""))
            if (!line.starts_with("frames ") && !line.starts_with("first_after_ms ") && !line.starts_with("members "))
                rows += line + "\n";
        return rows;
    }
    ChildProgram& Program() { return m_program; }

private:
    std::string m_state;
    ChildProgram m_program;
};

}  // namespace ravelo::test
