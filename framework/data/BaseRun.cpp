/*
 * Holds the state of one run and moves it between the members and two outside forms, a keyed row
 * and a sequential buffer. Row writing emits just the keys chosen by the mask, while row reading
 * looks up every key it knows and ignores the mask. The buffer carries no field names, so each
 * Read part must take its fields in the order the matching Write part put them, and Serialize
 * calls the parts in one fixed sequence. The XML form, a method of the same class, shares the flag
 * bits, the no-value constants and the text lookups.
 */
#include "framework/data/BaseRun.h"

#include <algorithm>
#include <cstring>

#include "framework/data/DataLanguageTexts.h"
#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

namespace {

// The position of a text is its code, so the order must match the kFinish constants: "laps" stands
// at 2, which is kFinishLaps. An entry inserted in the middle would give the later codes another
// text. The other two tables are indexed the same way.
constexpr const char* kFinishMethodTexts[] = {
    "none", "time", "laps", "timeandlaps", "timeorlaps", "individualonlaps", "individualontime",
};

// clang-format off
constexpr const char* kQualificationTexts[] = {
    "none",
    "max-position",
    "max-best-laptime",
    "max-avg-best-laptime",
    "min-laptime",
    "min-leader-laps-up",
    "min-leader-laps-down",
    "min-laps",
    "diff-leader-laps",
};
// clang-format on

// clang-format off
constexpr const char* kResultStatusKeys[] = {
    "lgobsLabel_RunResultStatusNone",
    "lgobsLabel_RunResultStatusActive",
    "lgobsLabel_RunResultStatusProvisional",
    "lgobsLabel_RunResultStatusOfficial",
};
// clang-format on

template <size_t N>
uint8_t FindCode(const char* const (&texts)[N], const std::string& text)
{
    // The comparison is exact and case-sensitive. Text without a match yields 0, the code of
    // "none", so a caller cannot tell the two apart.
    for (size_t i = 0; i < N; ++i) {
        if (text == texts[i])
            return static_cast<uint8_t>(i);
    }
    return 0;
}

// Reads a 0-or-1 row key into a flag: 1 sets it, any other number clears it.
void ReadRowFlag(const CParameters& row, const char* key, uint32_t& flags, uint32_t flag)
{
    uint32_t value = 0;
    // An absent key leaves the bit as it was.
    if (!row.GetUInt(key, value))
        return;
    if (value == 1)
        flags |= flag;
    else
        flags &= ~flag;
}

void WriteRowFlag(CParameters& row, const char* key, uint32_t flags, uint32_t flag)
{
    // Writes 1 rather than the bit's own value: flag 0x400 must not go out as 1024, because
    // ReadRowFlag takes any number but 1 as clear.
    row.SetInt(key, (flags & flag) != 0 ? 1 : 0);
}

}  // namespace

const char* GetFinishMethodText(uint8_t code)
{
    // Code 6 is the last with a text; 7 gives null, which the caller has to replace before
    // building a string from it.
    return code < std::size(kFinishMethodTexts) ? kFinishMethodTexts[code] : nullptr;
}

const char* GetQualificationTypeText(uint8_t code)
{
    return code < std::size(kQualificationTexts) ? kQualificationTexts[code] : nullptr;
}

uint8_t GetFinishMethodCode(const std::string& text) { return FindCode(kFinishMethodTexts, text); }

uint8_t GetQualificationTypeCode(const std::string& text) { return FindCode(kQualificationTexts, text); }

CBaseRun::CBaseRun() : CTTObject("run") {}

CBaseRun::~CBaseRun()
{
    m_ranges.RemoveAll();
    m_namedBlocks.clear();
}

void CBaseRun::SetFlag(uint32_t flag, bool set)
{
    // Other bits stay untouched, including one that excludes the new one: setting
    // kFlagStartStaggered on a default run leaves kFlagStartFlag set too.
    if (set)
        m_flags |= flag;
    else
        m_flags &= ~flag;
}

bool CBaseRun::IsTimelineIgnored(unsigned timelineId) const
{
    return std::find(m_ignoredTimelines.begin(), m_ignoredTimelines.end(), timelineId) != m_ignoredTimelines.end();
}

bool CBaseRun::IsInRanges(unsigned value) const
{
    // A copy walks without moving the run's own cursor.
    CObjectVector<CBaseRange> ranges = m_ranges;
    // The first hit ends the walk, so overlapping ranges do no harm. A run without ranges contains
    // no value.
    for (CBaseRange* range = ranges.GetFirst(); range != nullptr; range = ranges.GetNext()) {
        if (range->Contains(value))
            return true;
    }
    return false;
}

std::string CBaseRun::GetResultStatusText() const
{
    // The status is a plain number that SetResultStatus and ReadCore store unchecked, so it is
    // bounded here before it indexes the table.
    if (m_resultStatus < std::size(kResultStatusKeys))
        return TranslateDataText(kResultStatusKeys[m_resultStatus]);
    return "Unknown";
}

std::string CBaseRun::GetParameterString(std::string_view key) const
{
    std::string value;
    m_parameters.GetString(key, value);
    return value;
}

const std::vector<char>* CBaseRun::GetNamedBlock(const std::string& name) const
{
    auto it = m_namedBlocks.find(name);
    // The pointer leads into the map. It stays valid until the entry is removed, which
    // ReadNamedBlocks does to all entries; SetNamedBlocks changes the bytes behind it.
    return it == m_namedBlocks.end() ? nullptr : &it->second;
}

// A negative index is turned away before the cast, which would make -1 into 4294967295.
CBaseRange* CBaseRun::GetRange(int index) { return index < 0 ? nullptr : m_ranges.GetAt(static_cast<unsigned>(index)); }

void CBaseRun::AddRange(CBaseRange* range)
{
    // The run owns the range from here on, so the caller must not delete it. Null is ignored.
    if (range != nullptr)
        m_ranges.Add(range);
}

void CBaseRun::DeleteRanges() { m_ranges.RemoveAll(); }

void CBaseRun::CopySettingsFrom(const CBaseRun& source)
{
    // Copying a run onto itself would otherwise clear its own active and results bits below.
    if (this == &source)
        return;
    // The new run has not been started, so these two bits are dropped: source flags 0x36 arrive as
    // 0x30.
    m_flags = source.m_flags & ~(kFlagActive | kFlagHasResults);
    m_eventId = source.m_eventId;
    m_name = source.m_name;
    m_dateTime = source.m_dateTime;
    m_finishMethod = source.m_finishMethod;
    m_raceDistance = source.m_raceDistance;
    m_raceTime = source.m_raceTime;
    m_minimumLapTime = source.m_minimumLapTime;
    m_type = source.m_type;
    m_shortName = source.m_shortName;
    m_qualificationType = source.m_qualificationType;
    m_qualificationValue = source.m_qualificationValue;
    m_spare = source.m_spare;
    m_ignoredTimelines = source.m_ignoredTimelines;
    m_fieldValues = source.m_fieldValues;
}

void CBaseRun::SetNamedBlocks(std::map<std::string, std::vector<char>> blocks)
{
    // Blocks whose names are not in the argument remain. The map is taken by value so that the
    // bytes can be moved out of it.
    for (auto& [name, bytes] : blocks)
        m_namedBlocks[name] = std::move(bytes);
}

// --- Row form ----------------------------------------------------------------

void CBaseRun::SerializeRow(CParameters& row, bool read, uint32_t mask)
{
    if (read) {
        fieldio::ReadRow(row, "id", m_id);
        fieldio::ReadRow(row, "eventid", m_eventId);
        // Both keys fill the same member, and "parentid" is read last, so it wins when a row holds
        // both.
        fieldio::ReadRow(row, "parentid", m_eventId);
        fieldio::ReadRow(row, "name", m_name);
        fieldio::ReadRow(row, "preamble", m_shortName);
        fieldio::ReadRow(row, "datetime", m_dateTime);
        fieldio::ReadRow(row, "type", m_type);
        // A missing or unknown start method is the start flag.
        std::string start;
        row.GetString("startmethod", start);
        // Both bits are cleared first so that one letter leaves at most one of them set: "s" gives
        // staggered, "p" neither.
        m_flags &= ~(kFlagStartFlag | kFlagStartStaggered);
        if (start == "s")
            m_flags |= kFlagStartStaggered;
        else if (start != "p")
            m_flags |= kFlagStartFlag;
        fieldio::ReadRow(row, "finishmethod", m_finishMethod);
        fieldio::ReadRow(row, "racedistance", m_raceDistance);
        fieldio::ReadRow(row, "racetime", m_raceTime);
        fieldio::ReadRow(row, "minimumlaptime", m_minimumLapTime);
        uint32_t countFirst = 0;
        // Without the key both bits stay. With it, 2 and 3 choose a bit and any other number, such
        // as the 1 the writer uses for neither, clears both.
        if (row.GetUInt("countfirst", countFirst)) {
            m_flags &= ~(kFlagCountFirstLap | kFlagFirstLapFromGreen);
            if (countFirst == 2)
                m_flags |= kFlagCountFirstLap;
            else if (countFirst == 3)
                m_flags |= kFlagFirstLapFromGreen;
        }
        ReadRowFlag(row, "countlapsred", m_flags, kFlagLapsDuringRed);
        ReadRowFlag(row, "counttimered", m_flags, kFlagTimeDuringRed);
        ReadRowFlag(row, "countpitstopsred", m_flags, kFlagPitStopsDuringRed);
        ReadRowFlag(row, "deletepassingsduringred", m_flags, kFlagDeletePassingsDuringRed);
        ReadRowFlag(row, "countallsectiontimes", m_flags, kFlagAllSectionTimes);
        ReadRowFlag(row, "onlyshowcountdown", m_flags, kFlagOnlyCountdown);
        uint32_t copyFromGroup = 0;
        // The key has the opposite sense of the flag: 0 sets kFlagNoCopyFromGroup, any other
        // number clears it.
        if (row.GetUInt("copyfromgroup", copyFromGroup))
            SetFlag(kFlagNoCopyFromGroup, copyFromGroup == 0);
        fieldio::ReadRow(row, "qualificationtype", m_qualificationType);
        fieldio::ReadRow(row, "qualificationvalue", m_qualificationValue);
        return;
    }
    if (mask & kRowId)
        row.SetUInt("id", m_id);
    if (mask & kRowName)
        row.SetString("name", m_name);
    if (mask & kRowEventId)
        row.SetUInt("eventid", m_eventId);
    if (mask & kRowParentId)
        row.SetUInt("parentid", m_eventId);
    if (mask & kRowPreamble)
        row.SetString("preamble", m_shortName);
    if (mask & kRowDateTime)
        row.SetUInt("datetime", m_dateTime);
    // The no-value constants go into the row as plain numbers: a run without a distance writes
    // 65535.
    if (mask & kRowRaceDistance)
        row.SetUInt16("racedistance", m_raceDistance);
    if (mask & kRowRaceTime)
        row.SetInt64("racetime", m_raceTime);
    if (mask & kRowStartMethod) {
        // Staggered is tested first because SetFlag can leave both start bits set; in that case
        // the run counts as staggered.
        const char* letter = (m_flags & kFlagStartStaggered) ? "s" : (m_flags & kFlagStartFlag) ? "f" : "p";
        row.SetString("startmethod", letter);
    }
    if (mask & kRowFinishMethod)
        row.SetUInt8("finishmethod", m_finishMethod);
    if (mask & kRowMinimumLapTime) {
        row.SetInt64("minimumlaptime", m_minimumLapTime);
        // The green-flag bit goes first because XML reading sets both bits for that choice;
        // testing the other bit first would turn 3 into 2.
        const uint32_t countFirst = (m_flags & kFlagFirstLapFromGreen) ? 3u : (m_flags & kFlagCountFirstLap) ? 2u : 1u;
        row.SetUInt("countfirst", countFirst);
    }
    if (mask & kRowType)
        row.SetUInt8("type", m_type);
    if (mask & kRowCountLapsRed)
        WriteRowFlag(row, "countlapsred", m_flags, kFlagLapsDuringRed);
    if (mask & kRowCountTimeRed)
        WriteRowFlag(row, "counttimered", m_flags, kFlagTimeDuringRed);
    if (mask & kRowCopyFromGroup)
        row.SetInt("copyfromgroup", (m_flags & kFlagNoCopyFromGroup) ? 0 : 1);
    if (mask & kRowQualificationType)
        row.SetUInt8("qualificationtype", m_qualificationType);
    if (mask & kRowQualificationValue)
        row.SetDouble("qualificationvalue", m_qualificationValue);
    if (mask & kRowDeletePassingsDuringRed)
        WriteRowFlag(row, "deletepassingsduringred", m_flags, kFlagDeletePassingsDuringRed);
    if (mask & kRowCountAllSectionTimes)
        WriteRowFlag(row, "countallsectiontimes", m_flags, kFlagAllSectionTimes);
    if (mask & kRowCountPitStopsRed)
        WriteRowFlag(row, "countpitstopsred", m_flags, kFlagPitStopsDuringRed);
    if (mask & kRowOnlyShowCountdown)
        WriteRowFlag(row, "onlyshowcountdown", m_flags, kFlagOnlyCountdown);
}

// --- Buffer form -------------------------------------------------------------

void CBaseRun::WriteCore(CTTBuffer& buffer) const
{
    // The id leads, so whoever reads a buffer must take it off before calling ReadCore, which
    // starts at the flags. A field added or moved here needs the same change there.
    buffer.Write(m_id)
        .Write(m_flags)
        .Write(m_eventId)
        .WriteText(m_name)
        .Write(m_dateTime)
        .Write(m_raceDistance)
        .Write(m_raceTime)
        .Write(m_finishMethod)
        .Write(m_minimumLapTime)
        .Write(m_type)
        .WriteText(m_shortName)
        .Write(m_qualificationType);
    fieldio::WriteDouble(buffer, m_qualificationValue);
    buffer.Write(m_spare).Write(m_resultStatus).Write(static_cast<uint8_t>(m_uploaded ? 1 : 0));
}

void CBaseRun::ReadCore(CTTBuffer& buffer)
{
    buffer.Read(m_flags)
        .Read(m_eventId)
        .ReadText(m_name)
        .Read(m_dateTime)
        .Read(m_raceDistance)
        .Read(m_raceTime)
        .Read(m_finishMethod)
        .Read(m_minimumLapTime)
        .Read(m_type)
        .ReadText(m_shortName)
        .Read(m_qualificationType);
    fieldio::ReadDouble(buffer, m_qualificationValue);
    buffer.Read(m_spare).Read(m_resultStatus).Read(m_uploaded);
    // The buffer has just replaced all flags, so the bit is put back in case the sender did not
    // have it set.
    m_flags |= kFlagAlwaysSet;
}

void CBaseRun::WriteFieldValues(CTTBuffer& buffer) const { listio::WriteTexts(buffer, m_fieldValues); }

void CBaseRun::ReadFieldValues(CTTBuffer& buffer) { listio::ReadTexts(buffer, m_fieldValues); }

void CBaseRun::WriteParameters(CTTBuffer& buffer) const { m_parameters.Write(buffer); }

void CBaseRun::ReadParameters(CTTBuffer& buffer) { m_parameters.Serialize(buffer, true); }

void CBaseRun::WriteNamedBlocks(CTTBuffer& buffer) const
{
    // The count goes first because the reader has no other sign of where the blocks end. An empty
    // map writes just a 0.
    buffer.Write(static_cast<uint32_t>(m_namedBlocks.size()));
    for (const auto& [name, bytes] : m_namedBlocks)
        buffer.WriteText(name).WriteBlock(bytes);
}

void CBaseRun::ReadNamedBlocks(CTTBuffer& buffer)
{
    // The buffer replaces the whole set, unlike SetNamedBlocks, which merges.
    m_namedBlocks.clear();
    uint32_t count = 0;
    buffer.Read(count);
    // The count comes from the buffer, so a failed read also ends the loop; otherwise a large
    // count would keep it turning on a buffer with nothing left.
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        std::string name;
        std::vector<char> bytes;
        buffer.ReadText(name).ReadBlock(bytes);
        // The failure is checked before storing, so a half-read block never enters the map. Blocks
        // read before it are kept.
        if (buffer.IsReadFailed())
            break;
        m_namedBlocks[std::move(name)] = std::move(bytes);
    }
}

void CBaseRun::WriteIgnoredTimelines(CTTBuffer& buffer) const { listio::WriteValues(buffer, m_ignoredTimelines); }

void CBaseRun::ReadIgnoredTimelines(CTTBuffer& buffer) { listio::ReadValues(buffer, m_ignoredTimelines); }

void CBaseRun::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        // Each part starts where the one before it stopped, so none can be skipped or swapped
        // without changing the writing half below.
        ReadCore(buffer);
        ReadFieldValues(buffer);
        ReadParameters(buffer);
        ReadNamedBlocks(buffer);
        ReadIgnoredTimelines(buffer);
        return;
    }
    WriteCore(buffer);
    WriteFieldValues(buffer);
    WriteParameters(buffer);
    WriteNamedBlocks(buffer);
    WriteIgnoredTimelines(buffer);
}

}  // namespace ravelo
