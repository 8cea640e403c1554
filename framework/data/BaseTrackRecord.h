#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// The best lap time of a class on a track; the track owns its records.
class CBaseTrackRecord : public CTTObject {
public:
    static constexpr uint32_t kNoId = 0xFFFFFFFF;
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    // Row mask bits.
    static constexpr uint32_t kRowId = 0x1;
    static constexpr uint32_t kRowClass = 0x2;
    static constexpr uint32_t kRowLapTime = 0x4;
    static constexpr uint32_t kRowDate = 0x8;
    static constexpr uint32_t kRowComment = 0x10;

    CBaseTrackRecord();
    ~CBaseTrackRecord() override;
    CBaseTrackRecord(const CBaseTrackRecord&) = default;
    CBaseTrackRecord& operator=(const CBaseTrackRecord&) = default;

    std::string GetClass() const { return m_class; }
    int64_t GetLapTime() const { return m_lapTime; }

    // The flags have no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form; reading starts after the id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_id = kNoId;
    uint8_t m_flags = 0;  // carried unchanged
    std::string m_class;
    int64_t m_lapTime = kNoTime;
    int64_t m_date = kNoTime;  // the day the record was set
    std::string m_comment;
};

}  // namespace ravelo
