#pragma once
// A log writer of the SDK that keeps every line it is given, for tests of what a class reports.

#include <string>
#include <vector>

#include "sdk/core/LogItem.h"
#include "sdk/core/TTLogWriter.h"

namespace ravelo::test {

// The log lines, as "<label> <level> <user field> <text>"; its clock stands still at 0.
class CRecordingLog : public quelto::CTTLogWriter {
public:
    bool IsSynced() override { return true; }
    int64_t GetUTC() override { return 0; }
    int64_t MonotonicToUTC(int64_t t) override { return t; }
    int64_t GetGPS() override { return 0; }
    uint32_t GetUTCSyncSource() override { return 0; }
    int64_t GpsToUtc(int64_t t) override { return t; }
    int64_t UtcToGps(int64_t t) override { return t; }
    void OutputLogItem(quelto::CLogItem& item) override
    {
        lines.push_back(item.GetLabel() + " " + std::to_string(item.GetLevel()) + " " +
                        std::to_string(item.GetUserField()) + " " + item.GetMessage());
    }
    // The lines of one label.
    std::vector<std::string> With(const std::string& label) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.starts_with(label + " "))
                found.push_back(line);
        }
        return found;
    }
    std::vector<std::string> lines;
};

}  // namespace ravelo::test
