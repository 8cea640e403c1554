#pragma once

#include <cstdint>
#include <string>

#include "sdk/core/Clocks.h"
#include "sdk/core/TTObject.h"

namespace quelto {

// One structured log line. Binary form: u32 id, u16 module id, i64 UTC time, text label, text
// message, u8 level, i64 user field; reading starts after the id, which the reader has taken and
// passed to the constructor.
class CLogItem : public CTTObject {
public:
    // Message id of a log item that a message thread sends its owner.
    static constexpr uint32_t kMessageId = 11;

    explicit CLogItem(uint32_t id = 0);
    CLogItem(int64_t utcTime, const char* label, const char* message, uint8_t level, int64_t userField);

    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;

    uint32_t GetId() const { return m_id; }
    uint16_t GetModuleId() const { return m_moduleId; }
    int64_t GetUtcTime() const { return m_utcTime; }
    const std::string& GetLabel() const { return m_label; }
    std::string GetMessage() const { return m_message; }
    uint8_t GetLevel() const { return m_level; }
    int64_t GetUserField() const { return m_userField; }

private:
    uint32_t m_id = 0;
    uint16_t m_moduleId = 0;
    int64_t m_utcTime = kNoTime;
    std::string m_label;
    std::string m_message;
    uint8_t m_level = 5;
    int64_t m_userField = 0;
};

}  // namespace quelto
