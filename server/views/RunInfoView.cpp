/*
 * Sums up one run in a single row: track and event, leader, progress, best lap, flags, competitor
 * counts and best sections. Build links the view to the track, event, run and timer subjects,
 * declares the columns, and makes the row unless the result table is still building. Notifications
 * then end in Refresh, which may create the row, or in SendChanged, which needs it to exist; both
 * refill the whole row before sending it. Cells carry no column name: the Fill methods write them
 * in the order the columns were declared, so a column and its cell must be added, moved or removed
 * together.
 */
#include "server/views/RunInfoView.h"

#include <algorithm>
#include <cstdio>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Track.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/TTViewCell.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"

namespace ravelo {

namespace {

// Marks an absent time and is a value like any other to the compiler, so it has to be tested with
// IsTime before a time is added, divided or compared.
constexpr int64_t kNoTime = CResultTable::kNoTime;
constexpr int64_t kSecondMicros = 1000000;
constexpr int64_t kHourMicros = 3600 * kSecondMicros;
// Bits of the run's m_flags. Without 0x04 no leader or second row is taken from the order, 0x40
// picks the yes or no text of the staggered cell, and 0x80 blanks the completion percentage.
constexpr uint32_t kRunHasResults = 0x04;
constexpr uint32_t kRunStaggered = 0x40;
constexpr uint32_t kRunOneByOne = 0x80;
// A race distance of 0xFFFF laps means that none is set; the total laps cell then shows 0 and laps
// add nothing to the percentage.
constexpr uint16_t kNoDistance = 0xFFFF;
constexpr uint8_t kNoDriver = 255;

// One fixed column. Entries of the same group must stand next to each other, because a group is
// opened whenever the name differs from that of the entry before.
struct SRunInfoColumn {
    const char* group;  // null: no group (the columns before the first one)
    const char* key;
    uint8_t type;
    uint32_t width;
    uint8_t alignment;
};

// clang-format off
constexpr SRunInfoColumn kColumns[] = {
    {nullptr, "lgHeader_Track",          kCellString,      150, 0},
    {nullptr, "lgHeader_Length",         kCellMDouble,     150, 0},
    {nullptr, "lgHeader_UseMiles",       kCellInteger,     150, 0},
    {nullptr, "lgHeader_ParentEvent",    kCellString,      150, 0},
    {nullptr, "lgHeader_Event",          kCellString,      150, 0},
    {nullptr, "lgHeader_Run",            kCellString,      150, 0},
    {nullptr, "lgHeader_RunType",        kCellString,      150, 0},
    {nullptr, "lgHeader_RunID",          kCellDWord,       150, 0},
    {nullptr, "lgHeader_DateTime",       kCellDateTime,    100, 1},
    {nullptr, "lgHeader_IsRunning",      kCellInteger,     100, 1},
    {nullptr, "lgHeader_TimeOfDay",      kCellRunningTime, 150, 1},
    {nullptr, "lgHeader_ElapsedTime",    kCellRunningTime, 150, 1},
    {nullptr, "lgHeader_TrackTemperature", kCellMDouble,   60,  1},
    {"lgLabel_Leader", "lgHeader_LeadChangeCount", kCellDWord,   150, 0},
    {"lgLabel_Leader", "lgHeader_LeaderID",        kCellDWord,   150, 0},
    {"lgLabel_Leader", "lgHeader_LeaderNo",        kCellString,  150, 0},
    {"lgLabel_Leader", "lgHeader_Leader",          kCellString,  150, 0},
    {"lgLabel_Leader", "lgHeader_LeaderStartLap",  kCellInteger, 150, 0},
    {"lgLabel_Leader", "lgHeader_LeaderStartTime", kCellZTLTime, 150, 0},
    {"lgLabel_Leader", "lgHeader_Laps",            kCellInteger, 80,  1},
    {"lgLabel_Result_Columns", "lgHeader_AvgSpeed",              kCellMDouble,     80,  1},
    {"lgLabel_Result_Columns", "lgHeader_RaceDistance",          kCellMDouble,     80,  1},
    {"lgLabel_Result_Columns", "lgLabel_Margin_of_Victory",      kCellZTLDiff,     80,  1},
    {"lgLabel_Result_Columns", "lgHeader_LapsToGo",              kCellInteger,     50,  1},
    {"lgLabel_Result_Columns", "lgHeader_TotalLaps",             kCellInteger,     50,  1},
    {"lgLabel_Result_Columns", "lgHeader_Completion_Percentage", kCellInteger,     50,  1},
    {"lgLabel_Result_Columns", "lgHeader_TimeToGo",              kCellRunningTime, 80,  1},
    {"lgLabel_Result_Columns", "lgHeader_Best_Laptime",          kCellZTLTime,     80,  1},
    {"lgLabel_Result_Columns", "lgHeader_BestSpd",               kCellMDouble,     50,  1},
    {"lgLabel_Result_Columns", "lgHeader_BestLapBy",             kCellString,      150, 0},
    {"lgLabel_Result_Columns", "lgHeader_In_Lap",                kCellInteger,     50,  1},
    {"lgobsLabel_Flag_Columns", "lgHeader_Flag",        kCellDWord,   150, 0},
    {"lgobsLabel_Flag_Columns", "lgHeader_FlagSpecial", kCellDWord,   150, 0},
    {"lgobsLabel_Flag_Columns", "lgHeader_FlagLap",     kCellInteger, 150, 0},
    {"lgobsLabel_Flag_Columns", "lgHeader_FlagTime",    kCellZTLTime, 150, 0},
    {"lgobsLabel_Flag_Columns", "lgHeader_StartTime",   kCellZTLTime, 80,  1},
    {"lgobsLabel_Flag_Columns", "lgHeader_GreenTime",   kCellZTLTime, 80,  1},
    {"lgobsLabel_Flag_Columns", "lgHeader_YellowTime",  kCellZTLTime, 80,  1},
    {"lgobsLabel_Flag_Columns", "lgHeader_RedTime",     kCellZTLTime, 80,  1},
    {"lgobsLabel_Flag_Columns", "lgHeader_GreenLaps",   kCellInteger, 80,  1},
    {"lgobsLabel_Flag_Columns", "lgHeader_YellowLaps",  kCellInteger, 80,  1},
    {"lgobsLabel_Flag_Columns", "lgHeader_YellowCount", kCellInteger, 80,  1},
    {"lgobsLabel_Flag_Columns", "lgHeader_FlagCount",   kCellInteger, 80,  1},
    {"lgLabel_Competitor_Columns", "lgLabel_No_Competitors",           kCellInteger, 150, 1},
    {"lgLabel_Competitor_Columns", "lgHeader_Staggered",               kCellString,  150, 0},
    {"lgLabel_Competitor_Columns", "lgHeader_NotQualifiedDescription", kCellString,  150, 0},
    {"lgLabel_Competitor_Columns", "lgHeader_NotQualifiedTime",        kCellZTLTime, 150, 0},
    {"lgLabel_Competitor_Columns", "lgHeader_OnTrack",                 kCellInteger, 60,  1},
    {"lgLabel_Competitor_Columns", "lgHeader_InPits",                  kCellInteger, 60,  1},
    {"lgLabel_Competitor_Columns", "lgHeader_Stopped",                 kCellInteger, 60,  1},
    {"lgLabel_Competitor_Columns", "lgHeader_CurrentQualifierID",      kCellDWord,   60,  1},
};
// clang-format on

const char* kRunTypeLetters[] = {"P", "Q", "R", "N"};

// The i-th section of the track in track order, or null.
CBaseSection* SectionAt(CBaseTrack* track, int index)
{
    // The section count is fixed when the columns are made, while the track is asked again at each
    // fill. An index the track no longer covers gives null, and the caller writes blank cells for
    // it.
    if (track == nullptr || index < 0 || index >= track->m_sections.GetCount())
        return nullptr;
    return track->m_sections.GetAt(static_cast<unsigned>(index));
}

// Row at the given place of a ranking, 0 being the first. A missing list and one that is too short
// both give null, so a run with one competitor simply has no second row.
const CResultRow* First(const CResultTable::RowList* list, size_t index = 0)
{
    return list != nullptr && list->size() > index ? (*list)[index] : nullptr;
}

// "%s - %s" of the competitor's number and display name; empty without competitor.
std::string NumberAndName(const CResultRow* row)
{
    // A result row can be without a competitor, so both pointers are tested before the name is put
    // together.
    const CBaseCompetitor* c = row != nullptr ? row->GetCompetitor() : nullptr;
    return c != nullptr ? c->m_number + " - " + c->GetDriverDisplayName(kNoDriver) : std::string();
}

bool IsTime(int64_t time) { return time != kNoTime; }

}  // namespace

// --- View ------------------------------------------------------------------------------

bool CRunInfoView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    // Linked after the base class has built, so a failed build leaves none of these four links
    // behind. The casts pick the one subject meant among the several that m_data offers.
    LinkObserver(static_cast<CTracksObserver*>(this), static_cast<CTracksSubject*>(&m_data));
    LinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(&m_data));
    LinkObserver(static_cast<CRunsObserver*>(this), static_cast<CRunsSubject*>(&m_data));
    LinkObserver(static_cast<CTimerObserver*>(this), static_cast<CTimerSubject*>(&m_data));
    // The columns come before the first row, since they settle m_sectionCount, which the row takes
    // over when it is made.
    AddRunInfoColumns();
    // While the table is building no row is made here. SendChanged does nothing until a row
    // exists, so the first result notification that reaches Refresh creates it.
    if (!GetResultTable()->IsBuilding())
        Refresh(kRowsAll);
    return true;
}

void CRunInfoView::AddRunInfoColumns()
{
    const char* group = nullptr;
    for (const SRunInfoColumn& c : kColumns) {
        // Names are compared by content, not by address. The null test has to come first, as a
        // string_view must not be made from a null pointer. Columns without a group leave the
        // current one as it is, which is why they stand at the head of the table.
        if (c.group != nullptr && (group == nullptr || std::string_view(group) != c.group)) {
            group = c.group;
            AddColumnGroup(group);
        }
        AddColumn(c.type, c.key, c.width, c.alignment, false, false);
    }
    const std::vector<CBaseSection*> sections = GetTrackSections();
    // Kept for the row, which writes two cells for each section counted here, whatever the track
    // holds by then. The number of cells therefore goes on matching the columns.
    m_sectionCount = static_cast<int>(sections.size());
    if (m_sectionCount > 0) {
        AddColumnGroup("lgLabel_Best_Section_Columns");
        const std::string best = TranslateDataText("lgLabel_Best");
        const std::string tm = TranslateDataText("lgHeader_Tm");
        // Numbered from 1 in the keys but from 0 in the vector: n = 1 gives
        // lgHeader_Section1BestTLA and lgHeader_Section1BestTime from sections[0]. The visible
        // caption is the section's short name followed by the translated word. The joined string
        // is a temporary that lives until AddColumn returns.
        for (int n = 1; n <= m_sectionCount; ++n) {
            const std::string& shortName = sections[static_cast<size_t>(n - 1)]->m_shortName;
            char key[64];
            std::snprintf(key, sizeof key, "lgHeader_Section%dBestTLA", n);
            AddColumn(kCellString, key, 55, 1, false, false, (shortName + " " + best).c_str());
            std::snprintf(key, sizeof key, "lgHeader_Section%dBestTime", n);
            AddColumn(kCellZTLTime, key, 55, 1, false, false, (shortName + " " + tm).c_str());
        }
    }
    // Matches the last cell that FillSectionCells writes, so it has to stay behind the section
    // columns, and it is there even for a track without sections.
    AddColumnGroup("lgLabel_Laptime_Columns");
    AddColumn(kCellZTLTime, "lgHeader_BestPossibleLaptime", 80, 0, false, false);
}

// A new row is always filled and sent as added: a row that stays without cells would reach a
// subscriber opening the view later as a row that does not match the layout.
void CRunInfoView::Refresh(int action)
{
    CResultTable& table = *GetResultTable();
    bool created = false;
    if (GetRows().empty()) {
        AddRow(std::make_unique<CRunInfoViewRow>(GetParameters(), table, m_sectionCount, GetClassFilter()));
        created = true;
    }
    // A rebuild or a new row is sent regardless. Any other change goes on only if it touches the
    // first row of list 0 or of list 1, which spares a send for each passing further down. What is
    // skipped here still reaches the clients when the timer enters a new second.
    if (action != kRowsAll && !created) {
        const CResultRow* leader = First(table.GetResultRows(0));
        const CResultRow* bestLap = First(table.GetResultRows(1));
        const auto& changed = table.GetChangedRows();
        const bool touchesTop = std::any_of(changed.begin(), changed.end(), [&](const auto& entry) {
            // The null test keeps an entry without a row from matching an empty list, whose first
            // row is null as well.
            return entry.second != nullptr && (entry.second == leader || entry.second == bestLap);
        });
        if (!touchesTop)
            return;
    }
    CBaseViewRow& row = *GetRows().front();
    row.FillCells(m_data);
    // A new row goes out as the full set on a rebuild and as added on other actions. A row that
    // was there already is sent as changed, even when the action is a rebuild.
    const int kind = created ? (action == kRowsAll ? kRowsAll : kRowsAdded) : kRowsChanged;
    SendRowsToClients(kind, {&row});
}

void CRunInfoView::SendChanged()
{
    // Notifications can arrive before the first row is made, for example while the table is still
    // building. The row is not created here; that is left to Refresh.
    if (GetRows().empty())
        return;
    CBaseViewRow& row = *GetRows().front();
    row.FillCells(m_data);
    SendRowsToClients(kRowsChanged, {&row});
}

void CRunInfoView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    // Rebuilt, added and changed rows are handled. A removal alone sends nothing from here, and
    // the counts follow with the next timer second.
    if (action >= kRowsAll && action <= kRowsChanged)
        Refresh(action);
}

// A change to any track refills the row, without a check that it is the track of this run.
void CRunInfoView::Update(int, CBaseTrack*, int, int) { SendChanged(); }

void CRunInfoView::Update(int, CBaseEvent* event, int, int)
{
    // Compares with the run's own event. If the root event shown beside it is a different one, a
    // change to that is passed over here and shows with the next timer second.
    if (event != nullptr && event->m_id == GetResultTable()->m_eventId)
        SendChanged();
}

void CRunInfoView::Update(int, CBaseRun* run, int, int)
{
    if (run != nullptr && run->m_id == GetResultTable()->m_id)
        SendChanged();
}

void CRunInfoView::Update(CTimerSubject*)
{
    // Whole seconds by integer division: 12000000 and 12999999 microseconds both give 12 and send
    // once, 13000000 gives 13 and sends again. A timer that fires more often than once a second
    // therefore costs no extra messages.
    const int64_t second = GetCurrentTimeMicros() / kSecondMicros;
    if (second == m_lastSecond)
        return;
    m_lastSecond = second;
    SendChanged();
}

// --- Row -------------------------------------------------------------------------------

CRunInfoViewRow::CRunInfoViewRow(const CParameters& viewParameters, CResultTable& table, int sectionCount,
                                 const std::string& classFilter)
    : CBaseViewRow(0, viewParameters), m_table(table), m_sectionCount(sectionCount), m_classFilter(classFilter)
{
}

void CRunInfoViewRow::FillCells(CBaseDataCommInterface& data)
{
    // The row is refilled in place, so the old cells must go first or the new ones would be
    // appended behind them.
    Clear();
    const bool byClass = !m_classFilter.empty();
    // Lists 0 and 1 rank the whole run and lists 2 and 3 one class. The even kind supplies the
    // leader, the odd kind the best lap.
    const CResultTable::RowList* order = byClass ? m_table.GetClassResults(2, m_classFilter) : m_table.GetResultRows(0);
    const CResultTable::RowList* bestOrder =
        byClass ? m_table.GetClassResults(3, m_classFilter) : m_table.GetResultRows(1);
    const bool hasResults = (m_table.m_flags & kRunHasResults) != 0;
    const CResultRow* leader = hasResults ? First(order) : nullptr;
    const CResultRow* second = hasResults ? First(order, 1) : nullptr;
    const CResultRow* bestLap = First(bestOrder);
    // The first row of the best-lap order may not have a lap time yet. It is then treated as no
    // best lap, so that no competitor is named beside an empty time.
    if (bestLap != nullptr && !IsTime(bestLap->GetBestLapTime()))
        bestLap = nullptr;

    // The clock is read once per fill, so that the time of day, the elapsed time and the flag
    // times all refer to the same moment. These three members have to be set before the Fill
    // methods below, which read them.
    m_now = GetCurrentTimeMicros();
    m_elapsedReference = kNoTime;
    m_elapsed = m_table.GetElapsedTime(&m_elapsedReference, m_now);
    FillRunCells(data);
    // The gap of the second row is asked for in the same list kind that the leader came from, 2
    // for a class and 0 for the run.
    FillLeaderCells(leader, second, byClass ? 2 : 0);
    // Takes the first row of the order even when the results flag is not set, unlike the leader
    // cells above, so the percentage can count laps before a leader is shown.
    FillProgressCells(First(order), bestLap);
    FillFlagCells();
    FillCompetitorCells();
    FillSectionCells();
}

void CRunInfoViewRow::FillRunCells(CBaseDataCommInterface& data)
{
    const CBaseTrack* track = m_table.GetRunTrack();
    WriteStringCell(track != nullptr ? track->m_name : std::string(), 0);
    WriteDoubleCell(track != nullptr ? track->m_length : 0.0, 0);
    WriteIntegerCell(track != nullptr && track->IsMiles() ? 1 : 0, 0);
    CBaseEvent* event = m_table.GetEvent();
    // The root event is looked up from the run's event. If either is missing, the cell shows a
    // dash in place of a name.
    const CBaseEvent* root = event != nullptr ? data.GetRootEvent(event) : nullptr;
    WriteStringCell(root != nullptr ? root->m_name : std::string(" - "), 0);
    WriteStringCell(event != nullptr ? event->m_name : std::string(), 0);
    WriteStringCell(m_table.m_name, 0);
    // The test keeps a type beyond the four letters from reading past the array; type 2 gives "R",
    // type 4 an empty text.
    WriteTextCell(m_table.m_type < 4 ? kRunTypeLetters[m_table.m_type] : "", 0);
    WriteDWordCell(m_table.m_id, 0);
    WriteDateTimeCell(m_table.m_dateTime, 0);
    WriteIntegerCell(m_table.IsActive() ? 1 : 0, 0);
    WriteRunningTimeCell(m_now, m_now, 1, 0, 0);
    WriteRunningTimeCell(m_elapsed, m_elapsedReference, 1, 0, 0);
    const double temperature = m_table.GetStartFinishTrigger();
    char text[kNumberTextSize] = {};
    CConversionHelper::GetInstance()->FormatTemperature(text, sizeof text, temperature, true);
    WriteDoubleCell(temperature, 0, text);
}

void CRunInfoViewRow::FillLeaderCells(const CResultRow* leader, const CResultRow* second, int listKind)
{
    const auto& leaders = m_table.GetNewLeaders();
    // Written before the leader is tested, so the number of lead changes shows even when there is
    // no leader.
    WriteDWordCell(static_cast<uint32_t>(leaders.size()), 0);
    // Nine blank cells stand in for the nine written below, in the same order and of the same
    // types. A cell added to one branch has to be added to the other, or all later cells move
    // under the wrong column.
    if (leader == nullptr) {
        WriteDWordCell(0, 0);
        WriteStringCell(std::string(), 0);
        WriteStringCell(std::string(), 0);
        WriteIntegerCell(0, 0);
        WriteTimeCell(kNoTime, 0, kDefaultDecimals);
        WriteIntegerCell(0, 0);
        WriteDoubleCell(0.0, 0);
        WriteDoubleCell(0.0, 0);
        WriteDiffCell(kNoTime, 0, kDefaultDecimals);
        return;
    }
    const CBaseCompetitor* c = leader->GetCompetitor();
    WriteDWordCell(leader->GetCompetitorId(), 0);
    WriteStringCell(c != nullptr ? c->m_number : std::string(), 0);
    WriteStringCell(NumberAndName(leader), 0);
    // The latest entry tells since which lap and time the lead has been held. The list can be
    // empty although there is a leader; the cells then show lap 0 and no time.
    const CNewLeader* last = leaders.empty() ? nullptr : leaders.back().get();
    WriteIntegerCell(last != nullptr ? last->m_laps : 0, 0);
    WriteTimeCell(last != nullptr ? last->m_totalTime : kNoTime, 0, kDefaultDecimals);
    WriteIntegerCell(leader->GetLaps(), 0);
    const CBaseTrack* track = m_table.GetRunTrack();
    // Laps times track length, and 0 without a track. The speed is this distance per hour: 10 laps
    // of 5.0 give 50.0, and a total of 1800000000 microseconds is 0.5 hours, so the result is
    // 100.0. A missing or zero total time gives 0 instead of a division by zero.
    const double distance = leader->GetLaps() * (track != nullptr ? track->m_length : 0.0);
    const int64_t total = leader->GetTotalTime();
    const double speed =
        IsTime(total) && total != 0 ? distance / (static_cast<double>(total) / static_cast<double>(kHourMicros)) : 0.0;
    WriteDoubleCell(speed, 0);
    WriteDoubleCell(distance, 0);
    WriteDiffCell(second != nullptr ? second->GetGapToLeader(listKind) : kNoTime, 0, kDefaultDecimals);
}

void CRunInfoViewRow::FillProgressCells(const CResultRow* leader, const CResultRow* bestLap)
{
    const int lapsToGo = m_table.GetLapsToGo();
    // With -1 the number itself is still written, but an empty text is shown in its place.
    WriteIntegerCell(lapsToGo, 0, lapsToGo == -1 ? "" : nullptr);
    const int totalLaps = m_table.m_raceDistance == kNoDistance ? 0 : m_table.m_raceDistance;
    WriteIntegerCell(totalLaps, 0);

    const int64_t elapsed = m_elapsed;
    // A local copy, so the reference that the elapsed cell was written with stays as it is,
    // whatever the call for the time to go does with its argument.
    int64_t reference = m_elapsedReference;
    const uint8_t method = m_table.m_finishMethod;
    const bool counted =
        method == CBaseRun::kFinishTime || method == CBaseRun::kFinishLaps || method == CBaseRun::kFinishTimeOrLaps;
    // Runs that go one by one, or that finish neither by time nor by laps, have no meaningful
    // progress. The cell is still written, with an empty text, to keep its place.
    if ((m_table.m_flags & kRunOneByOne) != 0 || !counted) {
        WriteIntegerCell(0, 0, "");
    } else {
        const int laps = leader != nullptr ? leader->GetLaps() : 0;
        // The larger of the lap share and the time share counts. With 7 of 30 laps the first is
        // 700 / 30 = 23; with 1500 of 3600 seconds the second is 41, so 41% is shown. Both are cut
        // down to whole numbers, and the cap below holds at 100 a race that runs past its distance
        // or time.
        int64_t percent = totalLaps != 0 ? laps * 100 / totalLaps : 0;
        // A race time of 0 has no fraction to show.
        if (IsTime(elapsed) && IsTime(m_table.m_raceTime) && m_table.m_raceTime > 0)
            percent = std::max(percent, elapsed * 100 / m_table.m_raceTime);
        percent = std::min<int64_t>(percent, 100);
        const std::string text = std::to_string(percent) + "%";
        WriteIntegerCell(static_cast<int32_t>(percent), 0, text.c_str());
    }
    const int64_t toGo = m_table.GetTimeToGo(elapsed, reference);
    WriteRunningTimeCell(toGo, reference, 0, 0, 0);

    // Four blank cells for the four written below, in the same order.
    if (bestLap == nullptr) {
        WriteTimeCell(kNoTime, 0, kDefaultDecimals);
        WriteDoubleCell(0.0, 0);
        WriteStringCell(std::string(), 0);
        WriteIntegerCell(0, 0);
        return;
    }
    WriteTimeCell(bestLap->GetBestLapTime(), 0, kDefaultDecimals);
    WriteDoubleCell(bestLap->GetBestLapSpeed(), 0);
    WriteStringCell(NumberAndName(bestLap), 0);
    WriteIntegerCell(bestLap->GetBestLapNumber(), 0);
}

void CRunInfoViewRow::FillFlagCells()
{
    // Null when no flag is current; the four flag cells are then written as zeros and an absent
    // time.
    const CLapRow* flag = m_table.GetCurrentFlagRow();
    WriteDWordCell(flag != nullptr ? flag->GetFlagType() : 0, 0);
    WriteDWordCell(flag != nullptr ? flag->GetSpecial() : 0, 0);
    WriteIntegerCell(flag != nullptr ? flag->GetLapCount() : 0, 0);
    WriteTimeCell(flag != nullptr ? flag->GetRaceTime() : kNoTime, 0, kDefaultDecimals);
    const CLapRow* start = m_table.GetStartRow();
    WriteTimeCell(start != nullptr ? start->GetTimeOfDay() : kNoTime, 0, kDefaultDecimals);
    // The order of the types is that of the green, yellow and red time columns. The laps and count
    // cells below use the same numbers, 1 for green and 2 for yellow.
    for (uint32_t type : {1u, 2u, 4u})
        WriteTimeCell(m_table.GetFlagTime(type, m_now), 0, kDefaultDecimals);
    WriteIntegerCell(m_table.GetFlagLaps(1), 0);
    WriteIntegerCell(m_table.GetFlagLaps(2), 0);
    WriteIntegerCell(m_table.GetFlagCount(2), 0);
    const auto& flags = m_table.GetActiveFlags();
    // Deleted flags can still be in the list, so they are counted out one by one instead of taking
    // its size.
    const auto active = std::count_if(flags.begin(), flags.end(), [](const CLapRow* f) {
        return f != nullptr && (f->GetStatus() & CLapRow::kStatusDeleted) == 0;
    });
    WriteDWordCell(static_cast<uint32_t>(active), 0);
}

void CRunInfoViewRow::FillCompetitorCells()
{
    CBaseCompetitorContainer* competitors = m_table.GetCompetitorContainer();
    WriteIntegerCell(competitors != nullptr ? competitors->GetCount() : 0, 0);
    const bool staggered = (m_table.m_flags & kRunStaggered) != 0;
    WriteStringCell(TranslateDataText(staggered ? "lgLabel_Yes" : "lgLabel_No"), 0);
    WriteStringCell(m_table.GetClassificationDetail(), 0);
    WriteTimeCell(m_table.GetClassificationLimit(), 0, kDefaultDecimals);
    int onTrack = 0;
    int inPits = 0;
    int stopped = 0;
    for (const auto& [id, row] : m_table.GetRows()) {
        const CBaseCompetitor* c = row->GetCompetitor();
        // Hidden competitors and rows without one are in none of the three counts, so these can
        // add up to less than the number of competitors written above.
        if (c == nullptr || c->IsHidden())
            continue;
        // The pit test comes first, so a competitor standing still in the pits counts as in the
        // pits and not as stopped. Of 18 visible rows with 3 in the pits, one of them standing,
        // and 1 stopped elsewhere, the cells show 14, 3 and 1.
        if (row->IsInPitState(nullptr))
            ++inPits;
        else if (row->IsStopped())
            ++stopped;
        else
            ++onTrack;
    }
    WriteIntegerCell(onTrack, 0);
    WriteIntegerCell(inPits, 0);
    WriteIntegerCell(stopped, 0);
    WriteDWordCell(m_table.GetOneByOneCompetitor(), 0);
}

void CRunInfoViewRow::FillSectionCells()
{
    CBaseTrack* track = m_table.GetRunTrack();
    CBaseCompetitorContainer* competitors = m_table.GetCompetitorContainer();
    // Sum of the best section times, whoever drove them: 30 s, 28 s and 32 s give 90 s. Once a
    // section is without a best, the sum becomes kNoTime and stays so for the rest of the loop.
    int64_t possible = 0;
    for (int i = 0; i < m_sectionCount; ++i) {
        const CBaseSection* section = SectionAt(track, i);
        // Looked up by the section's own m_order, not by its index in the track. The holder below
        // is asked for with the same key, so that time and name belong together.
        const BaseSectionResult* best = section != nullptr ? m_table.GetBestSectionResult(section->m_order) : nullptr;
        const CBaseCompetitor* holder = best != nullptr && competitors != nullptr
                                            ? competitors->GetCompetitor(m_table.GetBestSectionHolder(section->m_order))
                                            : nullptr;
        // Both cells are written even when the section, its best or the holder is missing, since
        // the columns for it exist already.
        WriteStringCell(holder != nullptr ? holder->m_tla : std::string(), 0);
        const int64_t time = best != nullptr ? best->Time() : kNoTime;
        WriteTimeCell(time, 0, kDefaultDecimals);
        // One section without a best leaves the whole lap without one.
        possible = IsTime(possible) && IsTime(time) ? possible + time : kNoTime;
    }
    WriteTimeCell(possible, 0, kDefaultDecimals);
}

}  // namespace ravelo
