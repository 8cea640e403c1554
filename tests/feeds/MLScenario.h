/*
 * Holds the fixed test data for the feed writer tests as plain builder functions and constants,
 * plus a small struct that runs the three writers together. A test hands the column layouts and
 * built rows to the scripted result manager view by view, connects it with the data set, then
 * opens the run on the writers and ticks them. Cells are matched to columns by their "lgHeader_"
 * names, so a name has to be spelled the same in layout and row. The ids tie the pieces together:
 * timelines to sections, the run to its competitors, and competitor ids to the leader cell.
 */
#pragma once
// The race that the multiloop writer tests drive through a scripted module 5:
// its data set (a 4.5 km track with three "sendtofeed" sections and a pit
// timeline, competitors 7 and 9), the column layouts of the four views as
// the result manager builds them, row builders, and the three writers of one
// feed driven as the feed drives them.

#include <memory>
#include <string>
#include <vector>

#include "ScriptedResultManager.h"
#include "server/feeds/MLData.h"
#include "server/feeds/MLInformation.h"
#include "server/feeds/MLResultsRIS.h"

namespace ravelo::test {

// Times are in microseconds, so a 90 second lap is 90 * kSecond = 90000000. The 64-bit type keeps
// larger products, such as a time of day, from overflowing.
inline constexpr int64_t kSecond = 1000000;
inline constexpr uint32_t kRootEvent = 0x80000001;
inline constexpr uint32_t kGroup = 0x80000002;
inline constexpr uint32_t kRace = 0x40000001;
inline constexpr uint32_t kTrack = 3;
inline constexpr uint32_t kTimelineSF = 0x0101;
inline constexpr uint32_t kTimelinePit = 0x0401;
inline constexpr uint32_t kTimelineI1 = 0x0A01;
inline constexpr uint32_t kTimelineI2 = 0x0A02;
// Eight bytes of UTF-8 for five characters. A hex escape runs on over following hex digits, so a
// letter from a to f placed directly after one would change the byte.
inline const std::string kAccented = "\xC3\x86r\xC3\xB8 \xD0\xA6";  // "Ærø Ц"

// The three writers of one feed, driven as the feed drives them.
struct SFeedWriters {
    // Both arguments are passed on by address and stay the caller's. The ris switch picks the
    // derived results writer, held through the base pointer, so Open and Tick need no case for it.
    SFeedWriters(CRMComm& comm, COutputStreamMLFeed& stream, bool ris)
        : info(&comm, &stream),
          data(&comm, &stream),
          results(ris ? std::make_unique<CMLResultsRIS>(&comm, &stream) : std::make_unique<CMLResults>(&comm, &stream))
    {
    }
    void Open(uint32_t run)
    {
        info.OpenRun(run);
        data.OpenRun(run);
        results->OpenRun(run);
    }
    void Tick(uint32_t interval)
    {
        // The heartbeat age grows before info's own timer runs, so that the timer call already
        // counts the current interval.
        info.AddHeartbeatAge(interval);
        info.OnTimer(interval);
        data.OnTimer(interval);
        results->OnTimer(interval);
    }
    CMLInformation info;
    CMLData data;
    std::unique_ptr<CMLResults> results;
};

inline CBaseTimeline Timeline(uint32_t id, const char* shortName, uint8_t order, uint8_t flags)
{
    CBaseTimeline t;
    t.m_id = id;
    t.m_name = shortName;
    t.m_shortName = shortName;
    t.m_order = order;
    t.m_flags = flags;
    return t;
}

// The id also serves as the section's order, so the numbering of the sections decides their
// sequence.
inline CBaseSection Section(uint8_t id, const char* shortName, double length, uint32_t entry, uint32_t exit,
                            uint8_t flags)
{
    CBaseSection s;
    s.m_uniqueId = id;
    s.m_name = shortName;
    s.m_shortName = shortName;
    s.m_length = length;
    s.m_entryTimelineId = entry;
    s.m_exitTimelineId = exit;
    s.m_order = id;
    s.m_flags = flags;
    return s;
}

inline CBaseCompetitor Competitor(uint32_t id, const char* number, const std::string& lastName)
{
    CBaseCompetitor c;
    c.m_id = id;
    c.m_number = number;
    c.m_lastName = lastName;
    // The std::string wrapper is needed because two char pointers cannot be added; number "99"
    // gives "REG99".
    c.m_registration = std::string("REG") + number;
    return c;
}

inline constexpr uint8_t kFeed = CBaseTimeline::kFlagSendToFeed;
inline constexpr uint8_t kPit = CBaseTimeline::kFlagInPit;

// A race on a 4.5 km track with three "sendtofeed" sections and a pit
// timeline; competitors 7 and 9.
inline SDataSet RaceDataSet()
{
    SDataSet set;
    CBaseField extra;
    // The second text equals the column name in kCompetitorColumns and the cell name in
    // CompetitorRow. That links the "Team" label to the "Team X" value, so change all three
    // together.
    extra.m_firstText = "Team";
    extra.m_secondText = "lgHeader_CarAdditional0";
    set.additionalFields.push_back(extra);
    // S1 to S3 close the loop SF, I1, I2, SF, and their lengths 0.5 + 1.5 + 2.5 add up to the
    // track's 4.5. I2 carries no feed flag although S2 ends and S3 starts there. PL is unflagged
    // too, and its exit id 0x0999 matches no timeline in the list.
    set.tracks.push_back({kTrack,
                          "Ring",
                          "Venue",
                          4.5,
                          false,
                          {Timeline(kTimelineSF, "SF", 0, kFeed), Timeline(kTimelinePit, "PIT", 1, kFeed | kPit),
                           Timeline(kTimelineI1, "I1", 2, kFeed), Timeline(kTimelineI2, "I2", 3, 0)},
                          {Section(1, "S1", 0.5, kTimelineSF, kTimelineI1, CBaseSection::kFlagSendToFeed),
                           Section(2, "S2", 1.5, kTimelineI1, kTimelineI2, CBaseSection::kFlagSendToFeed),
                           Section(3, "S3", 2.5, kTimelineI2, kTimelineSF, CBaseSection::kFlagSendToFeed),
                           Section(4, "PL", 0.3, kTimelinePit, 0x0999, 0)}});
    set.events.push_back({kRootEvent, "Meeting", "MTG", CBaseEvent::kNone, kTrack});
    // The group hangs under the root event and names no track itself; only the root event refers
    // to kTrack.
    set.events.push_back({kGroup, "Group A", "GA", kRootEvent, CBaseEvent::kNone});
    set.runs.push_back({kRace, kGroup, "Final", "R1", CBaseRun::kTypeRace,
                        CBaseRun::kFlagAlwaysSet | CBaseRun::kFlagActive, 0x5F000000});
    // Competitors are filed under the run id. Competitor 9 has number "99", so a mix-up of id and
    // number shows there, while for competitor 7 both read the same.
    set.competitors[kRace] = {Competitor(7, "7", kAccented), Competitor(9, "99", "Bee")};
    return set;
}

// Column layouts as the result manager's views build them.
// clang-format off
inline const std::vector<SViewColumn> kResultColumns = {
    {"lgHeader_Pos", kCellDWord}, {"lgHeader_Marker", kCellDWord}, {"lgHeader_No", kCellString},
    {"lgHeader_Name", kCellString}, {"lgHeader_Laps", kCellInteger}, {"lgHeader_LastTm", kCellZTLTime},
    {"lgHeader_TotalTm", kCellZTLTime}, {"lgHeader_BestTm", kCellZTLTime}, {"lgHeader_In_Lap", kCellInteger},
    {"lgHeader_Diff", kCellZTLDiff}, {"lgHeader_Gap", kCellZTLDiff}, {"lgHeader_RMFlags", kCellDWord},
    {"lgHeader_LapsLed", kCellDWord}, {"lgHeader_NoPitsStops", kCellInteger}, {"lgHeader_LastPitLap", kCellInteger},
    {"lgHeader_Start_Pos", kCellInteger},
};
// RunInfoRow fills only part of these columns; lgHeader_Run and lgHeader_GreenTime, for example,
// get no cell.
inline const std::vector<SViewColumn> kRunInfoColumns = {
    {"lgHeader_Run", kCellString}, {"lgHeader_TimeOfDay", kCellRunningTime}, {"lgHeader_ElapsedTime", kCellRunningTime},
    {"lgHeader_LeadChangeCount", kCellDWord}, {"lgHeader_LeaderID", kCellDWord}, {"lgHeader_LeaderNo", kCellString},
    {"lgHeader_LeaderStartLap", kCellInteger}, {"lgHeader_LeaderStartTime", kCellZTLTime},
    {"lgHeader_AvgSpeed", kCellMDouble}, {"lgHeader_LapsToGo", kCellInteger}, {"lgHeader_TimeToGo", kCellRunningTime},
    {"lgHeader_Flag", kCellDWord}, {"lgHeader_FlagSpecial", kCellDWord}, {"lgHeader_FlagLap", kCellInteger},
    {"lgHeader_StartTime", kCellZTLTime}, {"lgHeader_GreenTime", kCellZTLTime}, {"lgHeader_YellowTime", kCellZTLTime},
    {"lgHeader_RedTime", kCellZTLTime}, {"lgHeader_GreenLaps", kCellInteger}, {"lgHeader_YellowLaps", kCellInteger},
    {"lgHeader_YellowCount", kCellInteger}, {"lgHeader_FlagCount", kCellInteger},
};
inline const std::vector<SViewColumn> kAnnouncementColumns = {
    {"lgHeader_UniqueID", kCellDWord}, {"lgHeader_Time", kCellZTLTime}, {"lgHeader_Type", kCellString},
    {"lgHeader_Text", kCellString}, {"lgHeader_Priority", kCellDWord},
};
inline const std::vector<SViewColumn> kCompetitorColumns = {
    {"lgHeader_No", kCellString}, {"lgHeader_Name", kCellString}, {"lgHeader_Class", kCellString},
    {"lgHeader_Start_Pos", kCellInteger}, {"lgHeader_CarAdditional0", kCellString},
};
// clang-format on

inline SViewRow ResultRow(uint32_t id, const char* number, int64_t position, int64_t laps, int64_t lastLap)
{
    // The total follows from the lap count, not from lastLap: 5 laps give 5 * 90 s = 450000000.
    // Best lap stays 88 s whatever lastLap is. The difference cell sets bit 48 above a low part of
    // 2000000, which fits in 21 bits, so the two do not overlap. The pit stop columns get no cell.
    return {id,
            {{"lgHeader_Pos", position},
             {"lgHeader_Marker", int64_t{1}},
             {"lgHeader_No", std::string(number)},
             {"lgHeader_Name", "Driver " + std::string(number)},
             {"lgHeader_Laps", laps},
             {"lgHeader_LastTm", lastLap},
             {"lgHeader_TotalTm", laps * 90 * kSecond},
             {"lgHeader_BestTm", int64_t{88 * kSecond}},
             {"lgHeader_In_Lap", int64_t{2}},
             {"lgHeader_Diff", (int64_t{1} << 48) | (2 * kSecond)},
             {"lgHeader_Gap", int64_t{kSecond / 2}},
             {"lgHeader_RMFlags", int64_t{(2 << 16) | 0x800}},
             {"lgHeader_LapsLed", int64_t{3}},
             {"lgHeader_Start_Pos", int64_t{4}}}};
}

inline SViewRow RunInfoRow(int64_t flag, int64_t leadChanges, int64_t lapsToGo)
{
    // The fixed id 0 makes successive calls describe the same row. The clock values agree with
    // each other: start 35400 s plus 600 s elapsed is the time of day, 36000 s.
    return {0,
            {{"lgHeader_TimeOfDay", int64_t{36000 * kSecond}},
             {"lgHeader_ElapsedTime", int64_t{600 * kSecond}},
             {"lgHeader_LeadChangeCount", leadChanges},
             {"lgHeader_LeaderID", int64_t{7}},
             {"lgHeader_LeaderNo", std::string("7")},
             {"lgHeader_AvgSpeed", 151.25},
             {"lgHeader_LapsToGo", lapsToGo},
             {"lgHeader_TimeToGo", kMLNoTime},
             {"lgHeader_Flag", flag},
             {"lgHeader_StartTime", int64_t{35400 * kSecond}},
             {"lgHeader_FlagCount", int64_t{2}}}};
}

inline SViewRow AnnouncementRow(uint32_t id, const std::string& text, int64_t priority)
{
    // The id is both the row's key and its lgHeader_UniqueID cell, so the two cannot drift apart.
    // No lgHeader_Type cell is given.
    return {id,
            {{"lgHeader_UniqueID", int64_t{id}},
             {"lgHeader_Time", int64_t{1700000000} * kSecond},
             {"lgHeader_Text", text},
             {"lgHeader_Priority", priority}}};
}

inline SViewRow CompetitorRow(uint32_t id, const char* number, const std::string& name)
{
    return {id,
            {{"lgHeader_No", std::string(number)},
             {"lgHeader_Name", name},
             {"lgHeader_Class", std::string("GT")},
             {"lgHeader_Start_Pos", int64_t{2}},
             {"lgHeader_CarAdditional0", std::string("Team X")}}};
}

// A lap row: class bits, kind, competitor, timeline.
inline SRMLapRowFields LapRow(uint32_t key, uint32_t classBits, uint32_t kind, uint32_t competitor, uint32_t timeline,
                              int64_t elapsed)
{
    SRMLapRowFields row;
    row.m_key = key;
    // The kind starts at bit 2 and bit 16 is always set: class bits 1 with kind 2 give 1 | 8 |
    // 0x10000 = 0x10009. Class bits that overlap the kind would merge with it.
    row.m_flags = classBits | (kind << 2) | (1u << 16);
    row.m_competitorId = competitor;
    // The timeline id travels in m_spare.
    row.m_spare = timeline;
    // Elapsed time counts from 36000 s here, so an elapsed 90 s passes at 36090 s. Fields not set
    // in this function keep the struct's defaults.
    row.m_passingTime = 36000 * kSecond + elapsed;
    row.m_elapsedTime = elapsed;
    row.m_marker = 0;
    return row;
}

}  // namespace ravelo::test
