#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// A circuit with its timing set-up and its children: timelines, sections
// and track records. The maps own the children; the ordered vectors only
// point into them and are rebuilt by the concrete track whenever a child
// changes.
class CBaseTrack : public CTTObject, public CTimelinesSubject, public CSectionsSubject, public CTrackRecordsSubject {
public:
    static constexpr uint8_t kFlagDeleted = 0x01;
    static constexpr uint8_t kFlagMiles = 0x02;
    static constexpr uint32_t kMinPhotocellSeparation = 20;
    static constexpr uint32_t kMinPhotocellTimeout = 400;
    static constexpr uint8_t kDecimals = 3;
    // A track of this name is the template of new tracks, not real data.
    static constexpr const char* kTemplateName = "Def@ult Track Properties";

    // Row mask bits.
    static constexpr uint32_t kRowId = 0x1;
    static constexpr uint32_t kRowName = 0x2;
    static constexpr uint32_t kRowVenue = 0x4;
    static constexpr uint32_t kRowLength = 0x8;
    static constexpr uint32_t kRowUnits = 0x10;
    static constexpr uint32_t kRowRemoteStartLength = 0x20;
    static constexpr uint32_t kRowPhotocellSeparation = 0x40;
    static constexpr uint32_t kRowPhotocellTimeout = 0x80;
    static constexpr uint32_t kRowDecimals = 0x100;

    CBaseTrack();
    // Deletes every timeline, section and track record.
    ~CBaseTrack() override;
    // The children are owned: a track is copied only field by field, through
    // its change copy.
    CBaseTrack(const CBaseTrack&) = delete;
    CBaseTrack& operator=(const CBaseTrack&) = delete;

    uint32_t GetId() const { return m_id; }
    std::string GetName() const { return m_name; }
    std::string GetVenue() const { return m_venue; }
    double GetLength() const { return m_length; }
    bool IsMiles() const { return (m_flags & kFlagMiles) != 0; }
    bool IsDeleted() const { return (m_flags & kFlagDeleted) != 0; }
    bool IsTemplate() const { return m_name == kTemplateName; }
    uint32_t GetPhotocellSeparation() const { return m_photocellSeparation; }
    uint32_t GetPhotocellTimeout() const { return m_photocellTimeout; }
    uint8_t GetDecimals() const { return m_decimals; }

    void SetName(const std::string& name) { m_name = name; }
    void SetVenue(const std::string& venue) { m_venue = venue; }
    void SetLength(double length) { m_length = length; }
    void SetMiles(bool miles);
    // At least 20 ms.
    void SetPhotocellSeparation(uint32_t value);
    // 0 stays 0 (no time-out); anything else is at least 400 ms and at least
    // the photocell separation.
    void SetPhotocellTimeout(uint32_t value);
    // Times are always shown with 3 decimals: whatever the value, 3 is stored.
    void SetDecimals(uint8_t value);

    // Walks in track order with the vectors' cursors, and lookups by id.
    CBaseTimeline* GetFirstTimeline() { return m_timelines.GetFirst(); }
    CBaseTimeline* GetNextTimeline() { return m_timelines.GetNext(); }
    CBaseTimeline* GetTimeline(uint32_t id) const { return m_timelinesById.Lookup(id); }
    int GetTimelineCount() const { return m_timelinesById.GetCount(); }
    CBaseSection* GetFirstSection() { return m_sections.GetFirst(); }
    CBaseSection* GetNextSection() { return m_sections.GetNext(); }
    CBaseSection* GetSection(uint32_t id) const { return m_sectionsById.Lookup(id); }
    int GetSectionCount() const { return m_sectionsById.GetCount(); }
    CBaseSection* GetFirstBestLapSection() { return m_bestLapSections.GetFirst(); }
    CBaseSection* GetNextBestLapSection() { return m_bestLapSections.GetNext(); }
    CBaseSection* GetFirstCourseSection() { return m_courseSections.GetFirst(); }
    CBaseSection* GetNextCourseSection() { return m_courseSections.GetNext(); }
    CBaseSection* GetFirstPitSection() { return m_pitSections.GetFirst(); }
    CBaseSection* GetNextPitSection() { return m_pitSections.GetNext(); }
    CBaseTrackRecord* GetFirstTrackRecord() { return m_trackRecords.GetFirst(); }
    CBaseTrackRecord* GetNextTrackRecord() { return m_trackRecords.GetNext(); }
    CBaseTrackRecord* GetTrackRecord(uint32_t id) const { return m_trackRecordsById.Lookup(id); }
    int GetTrackRecordCount() const { return m_trackRecordsById.GetCount(); }

    // The fastest record whose class is exactly the text, or null. Moves the
    // cursor of the track-record vector.
    CBaseTrackRecord* FindTrackRecord(const std::string& recordClass);

    // Reads every key but "id"; writes those selected by the mask.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form without the children; reading starts after the id, which
    // the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_id = 0;
    uint8_t m_flags = 0;
    std::string m_name;
    std::string m_venue;
    double m_length = 0.0;  // in the unit of kFlagMiles
    double m_remoteStartLength = 0.0;
    uint32_t m_photocellSeparation = kMinPhotocellSeparation;  // ms
    uint32_t m_photocellTimeout = 0;                           // ms
    uint8_t m_decimals = kDecimals;
    std::string m_layoutFile;   // relative to the data folder
    std::string m_pictureFile;  // relative to the data folder
    std::vector<std::string> m_fieldValues;
    uint32_t m_intermediatePositions = 0;  // used as a bool

    CObjectMap<uint32_t, CBaseTimeline> m_timelinesById;        // owning
    CObjectMap<uint32_t, CBaseSection> m_sectionsById;          // owning
    CObjectMap<uint32_t, CBaseTrackRecord> m_trackRecordsById;  // owning
    CObjectVector<CBaseTimeline> m_timelines;                   // by order byte
    CObjectVector<CBaseSection> m_sections;                     // by order byte
    CObjectVector<CBaseSection> m_bestLapSections;              // section flag 0x04
    CObjectVector<CBaseSection> m_courseSections;               // index = track index
    CObjectVector<CBaseSection> m_pitSections;                  // index = pit index
    CObjectVector<CBaseTrackRecord> m_trackRecords;             // fastest first
};

}  // namespace ravelo
