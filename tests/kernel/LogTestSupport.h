#pragma once
// Support for the logging tests: a package with its own time base, whose
// clock a test sets to any local time, and readers of the log folder.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/kernel/Package.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

constexpr int64_t kSecondMicros = 1000000;
constexpr int64_t kDayMicros = 86400 * kSecondMicros;
// 2024-03-09 00:00 local time, in days and in package microseconds.
constexpr int64_t kTestDay = 19791;
constexpr int64_t kTestMidnight = kTestDay * kDayMicros;

inline int64_t TimeOfDay(int hours, int minutes, int seconds, int millis)
{
    return ((static_cast<int64_t>(hours) * 60 + minutes) * 60 + seconds) * kSecondMicros + millis * 1000;
}

// Private data, runtime and home folders and object prefix (PackageEnvironment)
// plus a package whose shared time base is open, so SetClock moves the clock.
class LogEnvironment : public PackageEnvironment {
protected:
    void SetUp() override
    {
        PackageEnvironment::SetUp();
        // A server kernel listens: never on the real ports, never on another test's.
        m_env.Set(platform::kEnvKernelPortBase, std::to_string(FreeKernelPortBase()));
        m_env.Set(platform::kEnvTimePortBase, std::to_string(FreeTimePortBase()));
    }
    void TearDown() override
    {
        m_current.reset();
        m_package.reset();
        PackageEnvironment::TearDown();
    }

    void MakePackage(uint32_t programType)
    {
        m_package = std::make_unique<TestPackage>();
        m_package->SetComputerId(static_cast<uint64_t>(kTestComputer));
        m_package->SetProgramType(programType);
        RemoveLater(m_package->GetTimeBaseMemoryName());
        ASSERT_TRUE(m_package->Init());
        m_current.emplace(m_package.get());
    }

    // The package clock shows local time `local` now and runs on from there.
    void SetClock(int64_t local)
    {
        const int64_t bias = m_package->GetTimeZoneBias();
        m_package->SetTimeBase(local - CPackage::GetSteadyMicroseconds() + bias, bias);
        ASSERT_LT(std::llabs(m_package->GetCurrentTime() - local), 100000);
    }

    std::string LogFolder() const { return m_root + "/data/Log/"; }
    std::string DayFile(const char* date) const { return LogFolder() + date + ".log"; }

    std::unique_ptr<TestPackage> m_package;
    std::optional<PackageGuard> m_current;
};

// The lines of a file, each with its CR LF.
inline std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    const std::string text = ReadWholeFile(path);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

inline std::vector<std::string> SplitTabs(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

inline bool WaitForLineCount(const std::string& path, size_t count)
{
    return WaitUntil([&] { return FileLines(path).size() >= count; });
}

}  // namespace ravelo::test
