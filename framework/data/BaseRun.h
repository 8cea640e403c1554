#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/AnnouncementContainerCallback.h"
#include "framework/data/BaseRange.h"
#include "framework/data/CompetitorContainerCallback.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTObject.h"

namespace ravelo {

class CBaseAnnouncementContainer;
class CBaseCompetitorContainer;
class CBaseEvent;
class CBasePassing;
class CBaseTrack;
class CTTBuffer;
class CXmlDocument;

// One run of an event: a practice, a qualifying or a race with its timing
// rules. Its competitors, announcements, passings and ranges travel as lists
// and messages of their own; the forms here carry the run's own fields.
class CBaseRun : public CCompetitorContainerCallback,
                 public CTTObject,
                 public CAnnouncementContainerCallback,
                 public CRangesSubject,
                 public CCompetitorsSubject,
                 public CAnnouncementsSubject,
                 public CPassingsSubject,
                 public CResultsSubject {
public:
    static constexpr uint32_t kNoId = 0xFFFFFFFF;
    static constexpr uint32_t kRunIdBit = 0x40000000;
    static constexpr uint16_t kNoDistance = 0xFFFF;
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
    // A run of this name is the template of new runs, not real data.
    static constexpr const char* kTemplateName = "Def@ult Run Properties";
    static constexpr const char* kDefaultName = "New Run";

    // Flags.
    static constexpr uint32_t kFlagDeleted = 0x00000001;
    static constexpr uint32_t kFlagActive = 0x00000002;
    // Set by the data module when the run first becomes active and kept when
    // it stops: the run has been started and has results.
    static constexpr uint32_t kFlagHasResults = 0x00000004;
    static constexpr uint32_t kFlagCountFirstLap = 0x00000008;
    static constexpr uint32_t kFlagAlwaysSet = 0x00000010;
    static constexpr uint32_t kFlagStartFlag = 0x00000020;
    static constexpr uint32_t kFlagStartStaggered = 0x00000040;
    static constexpr uint32_t kFlagSingleCar = 0x00000080;  // single-car qualifying
    static constexpr uint32_t kFlagTimeDuringRed = 0x00000100;
    static constexpr uint32_t kFlagUtcPassings = 0x00000200;
    static constexpr uint32_t kFlagLapsDuringRed = 0x00000400;
    static constexpr uint32_t kFlagFirstLapFromGreen = 0x00001000;
    static constexpr uint32_t kFlagNoCopyFromGroup = 0x00002000;
    static constexpr uint32_t kFlagDeletePassingsDuringRed = 0x00008000;
    static constexpr uint32_t kFlagAllSectionTimes = 0x00010000;
    static constexpr uint32_t kFlagPitStopsDuringRed = 0x00020000;
    static constexpr uint32_t kFlagOnlyCountdown = 0x00040000;
    static constexpr uint32_t kDefaultFlags = kFlagAlwaysSet | kFlagStartFlag;

    // Types.
    static constexpr uint8_t kTypePractice = 0;
    static constexpr uint8_t kTypeQualifying = 1;
    static constexpr uint8_t kTypeRace = 2;

    // Finish methods.
    static constexpr uint8_t kFinishNone = 0;
    static constexpr uint8_t kFinishTime = 1;
    static constexpr uint8_t kFinishLaps = 2;
    static constexpr uint8_t kFinishTimeAndLaps = 3;
    static constexpr uint8_t kFinishTimeOrLaps = 4;
    static constexpr uint8_t kFinishIndividualOnLaps = 5;
    static constexpr uint8_t kFinishIndividualOnTime = 6;

    // Qualification criteria.
    static constexpr uint8_t kQualificationNone = 0;
    static constexpr uint8_t kQualificationMaxPosition = 1;
    static constexpr uint8_t kQualificationMaxBestLapTime = 2;
    static constexpr uint8_t kQualificationMaxAvgBestLapTime = 3;
    static constexpr uint8_t kQualificationMinLapTime = 4;
    static constexpr uint8_t kQualificationMinLeaderLapsUp = 5;
    static constexpr uint8_t kQualificationMinLeaderLapsDown = 6;
    static constexpr uint8_t kQualificationMinLaps = 7;
    static constexpr uint8_t kQualificationDiffLeaderLaps = 8;

    // Result status.
    static constexpr uint32_t kResultNone = 0;
    static constexpr uint32_t kResultActive = 1;
    static constexpr uint32_t kResultProvisional = 2;
    static constexpr uint32_t kResultOfficial = 3;

    // Row mask bits.
    static constexpr uint32_t kRowId = 0x1;
    static constexpr uint32_t kRowName = 0x2;
    static constexpr uint32_t kRowEventId = 0x4;
    static constexpr uint32_t kRowParentId = 0x8;
    static constexpr uint32_t kRowPreamble = 0x10;
    static constexpr uint32_t kRowDateTime = 0x20;
    static constexpr uint32_t kRowRaceDistance = 0x40;
    static constexpr uint32_t kRowRaceTime = 0x80;
    static constexpr uint32_t kRowStartMethod = 0x100;
    static constexpr uint32_t kRowFinishMethod = 0x200;
    static constexpr uint32_t kRowMinimumLapTime = 0x400;  // with "countfirst"
    static constexpr uint32_t kRowType = 0x800;
    static constexpr uint32_t kRowCountLapsRed = 0x2000;
    static constexpr uint32_t kRowCountTimeRed = 0x4000;
    static constexpr uint32_t kRowCopyFromGroup = 0x8000;
    static constexpr uint32_t kRowQualificationType = 0x10000;
    static constexpr uint32_t kRowQualificationValue = 0x20000;
    static constexpr uint32_t kRowDeletePassingsDuringRed = 0x40000;
    static constexpr uint32_t kRowCountAllSectionTimes = 0x80000;
    static constexpr uint32_t kRowCountPitStopsRed = 0x100000;
    static constexpr uint32_t kRowOnlyShowCountdown = 0x200000;

    CBaseRun();
    // Deletes the ranges and the named blocks and detaches the observers.
    // The containers belong to the concrete run, which deletes them.
    ~CBaseRun() override;
    // Ranges are owned: a run is copied only through its change copy or
    // CopySettingsFrom.
    CBaseRun(const CBaseRun&) = delete;
    CBaseRun& operator=(const CBaseRun&) = delete;

    // --- The run's own virtual operations -------------------------------
    // Attributes of the current element of the document.
    virtual void SerializeXml(CXmlDocument& document, bool read);
    // The concrete run answers these from its passing list.
    virtual CBasePassing* GetFirstPassing() { return nullptr; }
    virtual CBasePassing* GetNextPassing() { return nullptr; }
    virtual CBasePassing* GetPassing(unsigned id) { return nullptr; }
    virtual int GetPassingCount() { return 0; }

    // Row form: writes the keys selected by the mask, reads every key present.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form; reading starts after the id, which the caller has read,
    // and always leaves flag 0x10 set.
    void Serialize(CTTBuffer& buffer, bool read) override;

    // The buffer form in the parts the server's data module writes and reads
    // one after the other. Core: id (written only) or flags through the
    // uploaded byte; ReadCore ends by setting flag 0x10.
    void WriteCore(CTTBuffer& buffer) const;
    void ReadCore(CTTBuffer& buffer);
    void WriteFieldValues(CTTBuffer& buffer) const;
    void ReadFieldValues(CTTBuffer& buffer);
    void WriteParameters(CTTBuffer& buffer) const;
    void ReadParameters(CTTBuffer& buffer);
    void WriteNamedBlocks(CTTBuffer& buffer) const;
    void ReadNamedBlocks(CTTBuffer& buffer);
    void WriteIgnoredTimelines(CTTBuffer& buffer) const;
    void ReadIgnoredTimelines(CTTBuffer& buffer);

    // --- Copies -----------------------------------------------------------
    // The settings of a new run made from this one: flags (without 0x2 and
    // 0x4), event id, name, date and time, finish rules, type, short name,
    // qualification, the spare byte, the ignored timelines and the field
    // values. Id, uploaded, result status, parameters, ranges and named
    // blocks stay as they are.
    void CopySettingsFrom(const CBaseRun& source);
    // Each entry replaces (or adds) the block under its name.
    void SetNamedBlocks(std::map<std::string, std::vector<char>> blocks);

    // --- Queries ----------------------------------------------------------
    bool IsTimelineIgnored(unsigned timelineId) const;
    const std::vector<uint32_t>& GetIgnoredTimelines() const { return m_ignoredTimelines; }
    void SetIgnoredTimelines(const std::vector<uint32_t>& ids) { m_ignoredTimelines = ids; }
    // True when one of the ranges contains the value.
    bool IsInRanges(unsigned value) const;
    // The translated text of the result status 0 to 3; "Unknown" otherwise.
    std::string GetResultStatusText() const;

    bool GetParameter(std::string_view key, std::string& value) const { return m_parameters.GetString(key, value); }
    // Empty when absent.
    std::string GetParameterString(std::string_view key) const;
    // 0x7FFFFFFFFFFFFFFF when absent or not a number.
    int64_t GetParameterInt64(std::string_view key) const { return m_parameters.GetInt64OrMax(key); }
    const CParameters& GetParameters() const { return m_parameters; }
    CParameters& GetParameters() { return m_parameters; }

    // The named block, or null.
    const std::vector<char>* GetNamedBlock(const std::string& name) const;
    const std::map<std::string, std::vector<char>>& GetNamedBlocks() const { return m_namedBlocks; }

    // Ranges are owned; addressed by their position in the list.
    CObjectVector<CBaseRange>& GetRanges() { return m_ranges; }
    int GetRangeCount() const { return m_ranges.GetCount(); }
    CBaseRange* GetRange(int index);
    void AddRange(CBaseRange* range);
    void DeleteRanges();

    uint32_t GetId() const { return m_id; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetEventId() const { return m_eventId; }
    std::string GetName() const { return m_name; }
    std::string GetShortName() const { return m_shortName; }
    uint32_t GetDateTime() const { return m_dateTime; }
    uint8_t GetType() const { return m_type; }
    uint32_t GetResultStatus() const { return m_resultStatus; }
    bool IsDeleted() const { return (m_flags & kFlagDeleted) != 0; }
    bool IsActive() const { return (m_flags & kFlagActive) != 0; }
    bool IsTemplate() const { return m_name == kTemplateName; }
    CBaseTrack* GetTrack() const { return m_track; }
    CBaseEvent* GetEvent() const { return m_event; }
    CBaseCompetitorContainer* GetCompetitorContainer() const { return m_competitors; }
    CBaseAnnouncementContainer* GetAnnouncementContainer() const { return m_announcements; }

    void SetName(const std::string& name) { m_name = name; }
    void SetShortName(const std::string& name) { m_shortName = name; }
    void SetDateTime(uint32_t seconds) { m_dateTime = seconds; }
    void SetResultStatus(uint32_t status) { m_resultStatus = status; }
    void SetFlag(uint32_t flag, bool set);

    uint32_t m_id = kNoId;
    uint32_t m_flags = kDefaultFlags;
    uint32_t m_eventId = kNoId;
    std::string m_name = kDefaultName;
    uint32_t m_dateTime = 0;  // seconds since 1970 UTC
    uint8_t m_finishMethod = kFinishNone;
    uint16_t m_raceDistance = kNoDistance;  // laps
    int64_t m_raceTime = kNoTime;           // µs
    int64_t m_minimumLapTime = kNoTime;     // µs
    uint8_t m_type = kTypePractice;
    std::string m_shortName;
    uint8_t m_qualificationType = kQualificationNone;
    double m_qualificationValue = 0.0;
    uint8_t m_spare = 0;  // carried unchanged
    bool m_uploaded = false;
    uint32_t m_resultStatus = kResultNone;
    std::vector<std::string> m_fieldValues;
    CParameters m_parameters;

protected:
    CBaseTrack* m_track = nullptr;       // resolved by the concrete run, not owned
    CBaseEvent* m_event = nullptr;       // likewise
    CObjectVector<CBaseRange> m_ranges;  // owning
    std::map<std::string, std::vector<char>> m_namedBlocks;
    std::vector<uint32_t> m_ignoredTimelines;
    CBaseCompetitorContainer* m_competitors = nullptr;      // owned; deleted by the concrete run
    CBaseAnnouncementContainer* m_announcements = nullptr;  // likewise

    friend class CModifyRun;
};

// The texts of the XML form; null for a code without one.
const char* GetFinishMethodText(uint8_t code);
const char* GetQualificationTypeText(uint8_t code);
// The code of a text; 0 for an unknown text.
uint8_t GetFinishMethodCode(const std::string& text);
uint8_t GetQualificationTypeCode(const std::string& text);

}  // namespace ravelo
