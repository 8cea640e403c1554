// The track and timeline records of data versions below 0x03020000.

#include <map>
#include <memory>

#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMFieldList.h"
#include "server/DMTextConversion.h"
#include "server/DMTrack.h"

namespace ravelo {

namespace {

// Track records below it hold no fields.
constexpr uint32_t kFirstTrackFieldsVersion = 0x02000000;
// Below it photocell times are stored in units of 0.1 ms.
constexpr uint32_t kFirstMillisecondPhotocellVersion = 0x03000000;
// From it on timelines are renamed and placed, and their skipped field is a u32.
constexpr uint32_t kFirstPlacedTimelineVersion = 0x03000000;

constexpr uint8_t kPitKind = 3;
constexpr uint32_t kStartFinishId = 0x0101;
constexpr uint32_t kPitStartFinishId = 0x0401;

constexpr const char* kDefaultLayoutFile = "Tracks\\defaultsetup.xml";
constexpr const char* kDefaultPictureFile = "Tracks\\defaulttrackpit.jpg";

}  // namespace

std::optional<uint8_t> CDMTimeline::ReadOldRecord(CTTBuffer& buffer, uint32_t version)
{
    const bool placed = version >= kFirstPlacedTimelineVersion;
    uint8_t oldIndex = 0;
    uint8_t kind = 0;
    buffer.Read(oldIndex).Read(m_flags).ReadText(m_name);
    if (placed) {
        uint32_t skipped = 0;
        buffer.Read(skipped);
    } else {
        uint8_t skipped = 0;
        buffer.Read(skipped);
    }
    buffer.Read(kind).Read(m_order);
    fieldio::ReadDouble(buffer, m_distanceFromSf);
    if (buffer.IsReadFailed())
        return std::nullopt;
    const bool pit = kind == kPitKind;
    m_id = pit ? kPitStartFinishId : kStartFinishId;
    if (placed) {
        m_name = pit ? "Start/Finish Pits" : "Start/Finish";
        m_shortName = pit ? "S/F Pit" : "S/F";
        m_xPos = 43.0;
        m_yPos = pit ? 54.0 : 74.0;
    }
    ConvertTextToUtf8(m_name);
    ConvertTextToUtf8(m_shortName);
    if ((m_flags & (kFlagPitIn | kFlagPitOut)) != 0)
        m_flags |= kFlagInPit;
    return oldIndex;
}

bool CDMTrack::ReadOldRecord(CTTBuffer& buffer, uint32_t version, const CDMFieldList* trackFields)
{
    // No track layout below it is known: a file of such a version is damaged, not a list of
    // empty tracks.
    if (version < kFirstTrackFieldsVersion)
        return false;
    uint32_t skipped32 = 0;
    uint16_t skipped16 = 0;
    buffer.Read(m_id).Read(skipped32).Read(m_flags).ReadText(m_name).ReadText(m_venue);
    fieldio::ReadDouble(buffer, m_length);
    fieldio::ReadDouble(buffer, m_remoteStartLength);
    buffer.Read(m_photocellSeparation)
        .Read(m_photocellTimeout)
        .Read(skipped16)
        .Read(skipped16)
        .Read(m_decimals)
        .Read(skipped32);
    std::vector<std::string> texts;
    listio::ReadTexts(buffer, texts);
    if (buffer.IsReadFailed())
        return false;
    // The first text is the unit; the rest are the custom-field values.
    if (!texts.empty()) {
        if (texts.front() == "Miles")
            m_flags |= kFlagMiles;
        texts.erase(texts.begin());
    }
    m_fieldValues = std::move(texts);
    if (trackFields != nullptr)
        FitValues(*trackFields);

    // Sections name their timelines by the old index.
    std::map<uint8_t, uint32_t> timelineIds;
    const auto readTimeline = [&](CDMTimeline& timeline) {
        const std::optional<uint8_t> oldIndex = timeline.ReadOldRecord(buffer, version);
        if (oldIndex)
            timelineIds[*oldIndex] = timeline.m_id;
        return oldIndex.has_value();
    };
    if (!ReadTrackChildren<CDMTimeline>(buffer, readTimeline,
                                        [this](CDMTimeline* timeline) { InsertTimeline(timeline); }))
        return false;
    RenumberTimelines(false);
    const auto readSection = [&](CDMSection& section) {
        if (!section.ReadRecord(buffer, version))
            return false;
        for (uint32_t* timelineId : {&section.m_entryTimelineId, &section.m_exitTimelineId}) {
            const auto found =
                *timelineId <= 0xFF ? timelineIds.find(static_cast<uint8_t>(*timelineId)) : timelineIds.end();
            if (found != timelineIds.end())
                *timelineId = found->second;
        }
        return true;
    };
    if (!ReadTrackChildren<CDMSection>(buffer, readSection, [this](CDMSection* section) { InsertSection(section); }) ||
        !ReadTrackRecords(buffer, version))
        return false;
    if (version < kFirstMillisecondPhotocellVersion) {
        m_photocellSeparation /= 10;
        m_photocellTimeout /= 10;
    }
    m_layoutFile = kDefaultLayoutFile;
    m_pictureFile = kDefaultPictureFile;
    RenumberTimelines(false);
    OrderLapSequence();
    RenumberSections(false);
    ++m_id;
    ConvertToUtf8(version);
    return true;
}

}  // namespace ravelo
