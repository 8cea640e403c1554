#pragma once

#include <cstdint>
#include <string>

namespace quelto {

class CLogItem;

// Log levels: a writer logs a line whose level is not above its maximum level.
enum ELogLevel : uint8_t { LOG_ERROR = 0, LOG_WARN = 1, LOG_INFO = 2, LOG_DBG1 = 3, LOG_DBG2 = 4, LOG_DBG3 = 5 };

// What every log-writing class is: a clock (the operations below) and a writer that stamps lines
// with the UTC time and hands them to its own output as log items. Threads: used by its owner's
// thread.
class CTTLogWriter {
public:
    virtual ~CTTLogWriter() = default;

    virtual bool IsSynced() = 0;
    virtual int64_t GetUTC() = 0;
    virtual int64_t MonotonicToUTC(int64_t monotonic) = 0;
    virtual int64_t GetGPS() = 0;
    virtual uint32_t GetUTCSyncSource() = 0;
    virtual int64_t GpsToUtc(int64_t applianceTime) = 0;
    virtual int64_t UtcToGps(int64_t utc) = 0;

    // Formats into 4096 bytes (a longer result gives the empty text), cuts the text at 255
    // characters and hands a log item to OutputLogItem, when the level is not above the maximum.
    virtual void WriteLog(const char* label, uint8_t level, int64_t userField, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // With a name: "PROFILE: %-20s [ELAP: %8.3f ms]" since the profile start; restart moves the start.
    virtual const std::string& Profile(const char* name, bool restart);
    // The item lives for the call only.
    virtual void OutputLogItem(CLogItem& item) = 0;

    uint8_t GetMaxLevel() const { return m_maxLevel; }
    void SetMaxLevel(uint8_t level) { m_maxLevel = level; }

protected:
    uint8_t m_maxLevel = LOG_INFO;

private:
    std::string m_profile;
    int64_t m_profileStart = 0;
};

}  // namespace quelto
