#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// A stretch of a track between an entry and an exit timeline. A track owns
// its sections; their ids are unique within the track only.
class CBaseSection : public CTTObject {
public:
    static constexpr uint8_t kFlagSendToFeed = 0x01;
    static constexpr uint8_t kFlagSpeedTrap = 0x02;
    static constexpr uint8_t kFlagBestLap = 0x04;
    static constexpr uint8_t kFlagPitStop = 0x08;
    static constexpr uint8_t kFlagWithTrack = 0x10;
    static constexpr uint32_t kNoTimeline = 255;
    static constexpr uint8_t kNoIndex = 255;
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    // Row mask bits.
    static constexpr uint32_t kRowUniqueId = 0x1;
    static constexpr uint32_t kRowName = 0x2;
    static constexpr uint32_t kRowShortName = 0x4;
    static constexpr uint32_t kRowLength = 0x8;
    static constexpr uint32_t kRowOrder = 0x10;
    static constexpr uint32_t kRowEntryTimeline = 0x20;
    static constexpr uint32_t kRowExitTimeline = 0x40;
    static constexpr uint32_t kRowStopTimeout = 0x80;
    static constexpr uint32_t kRowTrackIndex = 0x100;
    static constexpr uint32_t kRowPitIndex = 0x200;

    CBaseSection();
    ~CBaseSection() override;
    CBaseSection(const CBaseSection&) = default;
    CBaseSection& operator=(const CBaseSection&) = default;

    uint8_t GetUniqueId() const { return m_uniqueId; }
    std::string GetName() const { return m_name; }
    std::string GetShortName() const { return m_shortName; }
    bool IsBestLap() const { return (m_flags & kFlagBestLap) != 0; }
    bool IsPitStop() const { return (m_flags & kFlagPitStop) != 0; }

    // The flags have no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form; reading starts after the one-byte id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint8_t m_uniqueId = 0;
    uint8_t m_flags = kFlagSendToFeed;
    std::string m_name;
    std::string m_shortName;
    double m_length = 0.0;
    uint32_t m_entryTimelineId = kNoTimeline;
    uint32_t m_exitTimelineId = kNoTimeline;
    int64_t m_stopTimeout = kNoTime;
    uint8_t m_order = 0;
    uint8_t m_trackIndex = kNoIndex;  // position among the course sections, set by the track
    uint8_t m_pitIndex = kNoIndex;    // position among the pit sections
};

}  // namespace ravelo
