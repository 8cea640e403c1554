#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// A timed text for the announcer and the displays, held by the announcement
// container of its run or merge.
class CBaseAnnouncement : public CTTObject {
public:
    // Row mask bits.
    static constexpr uint32_t kRowId = 0x1;
    static constexpr uint32_t kRowTimestamp = 0x2;
    static constexpr uint32_t kRowText = 0x4;

    CBaseAnnouncement();
    ~CBaseAnnouncement() override;
    CBaseAnnouncement(const CBaseAnnouncement&) = default;
    CBaseAnnouncement& operator=(const CBaseAnnouncement&) = default;

    std::string GetText() const { return m_text; }

    // The flags have no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form; reading starts after the id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_id = 0;
    int64_t m_timestamp = 0;
    uint8_t m_flags = 0;  // carried unchanged
    std::string m_text;
};

}  // namespace ravelo
