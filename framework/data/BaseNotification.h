#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// A notice of the system to the operators, with a seen mark; held by the
// data store.
class CBaseNotification : public CTTObject {
public:
    static constexpr uint8_t kFlagDeleted = 0x01;
    static constexpr uint8_t kFlagSeen = 0x02;

    // Row mask bits.
    static constexpr uint32_t kRowId = 0x1;
    static constexpr uint32_t kRowDateTime = 0x2;
    static constexpr uint32_t kRowText = 0x4;
    static constexpr uint32_t kRowSeen = 0x8;

    CBaseNotification();
    ~CBaseNotification() override;
    CBaseNotification(const CBaseNotification&) = default;
    CBaseNotification& operator=(const CBaseNotification&) = default;

    std::string GetText() const { return m_text; }
    bool IsDeleted() const { return (m_flags & kFlagDeleted) != 0; }
    bool IsSeen() const { return (m_flags & kFlagSeen) != 0; }
    void SetSeen(bool seen);

    // "seen" stands for flag 0x02: exactly "y" sets it, anything else and a
    // missing key clear it.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form; reading starts after the id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_id = 0;
    uint32_t m_dateTime = 0;  // seconds since 1970 UTC
    std::string m_text;
    uint8_t m_flags = 0;
};

}  // namespace ravelo
