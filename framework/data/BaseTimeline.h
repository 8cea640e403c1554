#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// Timeline ids are fixed codes: kind x 256 + number within the kind.
constexpr uint32_t MakeTimelineId(uint32_t kind, uint32_t number) { return kind * 256u + number; }
constexpr uint32_t GetTimelineKind(uint32_t id) { return (id >> 8) & 0xFFu; }
constexpr uint32_t GetTimelineNumber(uint32_t id) { return id & 0xFFu; }

constexpr uint32_t kTimelineStartFinish = 0x0101;
constexpr uint32_t kTimelineStartFinishSpeed = 0x0102;
constexpr uint32_t kTimelinePitStartFinish = 0x0401;
constexpr uint32_t kTimelinePitIn = 0x0501;
constexpr uint32_t kTimelinePitOut = 0x0601;
constexpr uint32_t kTimelineIntermediate1 = 0x0A01;
constexpr uint32_t kTimelineIntermediate2 = 0x0A02;
constexpr uint32_t kTimelineIntermediate3 = 0x0A03;
constexpr uint32_t kTimelineIntermediateSpeed1 = 0x0B01;
constexpr uint32_t kTimelineIntermediateSpeed2 = 0x0B02;
constexpr uint32_t kTimelineIntermediateSpeed3 = 0x0B03;

// One entry of the table of timeline codes.
struct TimelineCode {
    uint32_t id;
    int position;      // 1 to 11: the order in which lists offer the codes
    const char* name;  // display name
};

// The eleven codes in position order.
const TimelineCode* GetTimelineCodes(int& count);
// The entry of an id, or null for an id outside the table.
const TimelineCode* FindTimelineCode(uint32_t id);
// The id at a position 1 to 11; 0 for any other position.
uint32_t GetTimelineIdAtPosition(int position);
// The display name of an id; empty for an id outside the table.
std::string GetTimelineCodeName(uint32_t id);

// A detection line of a track (start/finish, pit lane, intermediate and
// speed-trap lines). A track owns its timelines.
class CBaseTimeline : public CTTObject {
public:
    static constexpr uint8_t kFlagSendToFeed = 0x01;
    static constexpr uint8_t kFlagLapCounter = 0x02;
    static constexpr uint8_t kFlagInPit = 0x04;
    static constexpr uint8_t kFlagPitIn = 0x08;
    static constexpr uint8_t kFlagPitOut = 0x10;
    static constexpr uint8_t kFlagFirstAfterPitOut = 0x20;
    static constexpr uint8_t kFlagLastBeforePitIn = 0x40;
    static constexpr uint8_t kFlagPitCounter = 0x80;
    static constexpr uint8_t kNoOverallOrder = 255;

    // Row mask bits.
    static constexpr uint32_t kRowId = 0x01;
    static constexpr uint32_t kRowName = 0x02;
    static constexpr uint32_t kRowShortName = 0x04;
    static constexpr uint32_t kRowOrder = 0x08;
    static constexpr uint32_t kRowDistance = 0x10;
    static constexpr uint32_t kRowXPos = 0x20;
    static constexpr uint32_t kRowYPos = 0x40;

    CBaseTimeline();
    ~CBaseTimeline() override;
    CBaseTimeline(const CBaseTimeline&) = default;
    CBaseTimeline& operator=(const CBaseTimeline&) = default;

    std::string GetName() const { return m_name; }
    std::string GetShortName() const { return m_shortName; }
    // The name; with withId followed by five blanks and "(id)".
    std::string GetDisplayName(bool withId) const;

    // Reads the keys present; writes those selected by the mask. Flags and
    // overallorder have no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form; reading starts after the id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_id = 0;
    uint8_t m_flags = kFlagSendToFeed;
    std::string m_name;
    std::string m_shortName;
    uint8_t m_order = 0;  // position along the track; lists show order + 1
    uint8_t m_overallOrder = kNoOverallOrder;
    double m_distanceFromSf = 0.0;
    double m_xPos = 0.0;
    double m_yPos = 0.0;
};

}  // namespace ravelo
