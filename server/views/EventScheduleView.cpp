/*
 * Builds two one-time lists for an event: its runs in time order with day headings, and its
 * classes with the number of cars in each. Both find the event from "UniqueID" and collect from
 * the data store into a vector before doing further work. The schedule then sorts and groups its
 * rows, while the class view lets Update do the counting as it attaches to each event, and makes
 * its rows from the totals.
 */
#include "server/views/EventScheduleView.h"

#include <algorithm>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"
#include "platform/UserClock.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// clang-format off
constexpr SColumn kScheduleColumns[] = {
    {"lgHeader_DateTime",            kCellString,   140, 0, true},
    {"lgHeader_Group",               kCellString,   120, 0, true},
    {"lgHeader_Name",                kCellString,   120, 0, true},
    {"lgHeader_Type",                kCellString,   80,  0, true},
    {"lgHeader_Start_Method",        kCellString,   120, 0, false},
    {"lgHeader_Count_First_Passing", kCellString,   80,  1, false},
    {"lgHeader_RaceDistance",        kCellString,   80,  1, false},
    {"lgHeader_RaceTime",            kCellString,   80,  1, false},
    {"lgHeader_Date",                kCellDateTime, 100, 1, false},
    {"lgHeader_Minimum_Laptime",     kCellString,   70,  1, false},
    {"lgHeader_Results",             kCellString,   60,  0, false},
    {"lgHeader_UniqueID",            kCellDWord,    60,  0, false},
};
// clang-format on

std::string YesNo(bool yes) { return TranslateDataText(yes ? "lgLabel_Yes" : "lgLabel_No"); }

// FormatTime, compact, no decimals.
std::string CompactTime(int64_t time)
{
    char text[CBaseViewRow::kNumberTextSize] = {};
    FormatTime(text, sizeof text, time, true, 0, false);
    return text;
}

std::string LocalDate(const char* format, uint32_t seconds)
{
    char text[CBaseViewRow::kDateTextSize] = {};
    FormatUserDateTime(text, sizeof text, format, seconds, false);
    return text;
}

}  // namespace

// --- Schedule ------------------------------------------------------------------------------

CEventScheduleViewRow::CEventScheduleViewRow(const CBaseRun& run, const CParameters& viewParameters)
    : CBaseViewRow(run.m_id, viewParameters), m_dateTime(run.m_dateTime)
{
}

void CEventScheduleViewRow::FillCells(CBaseDataCommInterface& data)
{
    // Cleared before the lookup, so a row whose run is no longer in the store ends up without
    // cells. Otherwise twelve cells follow in the order of kScheduleColumns, and a change to one
    // needs the same change to the other.
    Clear();
    const CBaseRun* run = data.GetRun(GetId());
    if (run == nullptr)
        return;
    const CBaseRun& r = *run;
    WriteStringCell(LocalDate(platform::UserUsesTwelveHourClock() ? "%I:%M %p" : "%H:%M", r.m_dateTime), 0);
    const CBaseEvent* event = data.GetEvent(r.m_eventId);
    // An empty text stands in for an absent event, because leaving the cell out would shift the
    // later ones under the wrong headers.
    WriteStringCell(event != nullptr ? event->m_name : std::string(), 0);
    WriteStringCell(r.m_name, 0);
    // Practice is the fallback for every type other than qualifying and race.
    const char* type = r.m_type == CBaseRun::kTypeQualifying ? "lgLabel_Qualify"
                       : r.m_type == CBaseRun::kTypeRace     ? "lgLabel_Race"
                                                             : "lgLabel_Practice";
    WriteStringCell(TranslateDataText(type), 0);
    WriteStringCell(
        TranslateDataText((r.m_flags & CBaseRun::kFlagStartFlag) != 0 ? "lgLabel_First_Flag" : "lgLabel_First_Passing"),
        0);
    WriteStringCell(YesNo((r.m_flags & CBaseRun::kFlagCountFirstLap) != 0), 0);
    // A run without a set distance shows "-". Otherwise the unit follows the number: 1 takes
    // "lgHeader_Lap", 2 takes "lgHeader_Laps".
    std::string distance = "-";
    if (r.m_raceDistance != CBaseRun::kNoDistance)
        distance = std::to_string(r.m_raceDistance) + " " +
                   TranslateDataText(r.m_raceDistance < 2 ? "lgHeader_Lap" : "lgHeader_Laps");
    WriteStringCell(distance, 0);
    WriteStringCell(CompactTime(r.m_raceTime), 0);
    WriteDateTimeCell(r.m_dateTime, 0);
    WriteStringCell(CompactTime(r.m_minimumLapTime), 0);
    WriteStringCell(YesNo((r.m_flags & CBaseRun::kFlagHasResults) != 0), 0);
    WriteDWordCell(r.m_id, 0);
}

bool CEventScheduleView::Build()
{
    // Without the parameter all bits stay set, so the id is looked up as a run id.
    uint32_t id = 0xFFFFFFFF;
    GetParameters().GetUInt("UniqueID", id);
    CBaseEvent* chosen = nullptr;
    if ((id & CBaseRun::kRunIdBit) != 0) {
        const CBaseRun* run = m_data.GetRun(id);
        chosen = run != nullptr ? m_data.GetRootEvent(m_data.GetEvent(run->m_eventId)) : nullptr;
    } else {
        chosen = m_data.GetEvent(id);
    }
    if (chosen == nullptr)
        return false;
    AddColumns(*this, kScheduleColumns);
    // The walk keeps its position inside the store, as GetNextRun takes no argument. The runs are
    // therefore gathered first, and the lookups by FillCells and GetRootEvent happen after it has
    // ended.
    std::vector<CBaseRun*> runs;
    for (CBaseRun* r = m_data.GetFirstRun(); r != nullptr; r = m_data.GetNextRun())
        if (!r->IsDeleted() && !r->IsTemplate())
            runs.push_back(r);
    std::vector<std::unique_ptr<CEventScheduleViewRow>> rows;
    for (CBaseRun* run : runs) {
        // Runs of sub-events are matched through their root event, compared by pointer.
        if (m_data.GetRootEvent(m_data.GetEvent(run->m_eventId)) != chosen)
            continue;
        auto row = std::make_unique<CEventScheduleViewRow>(*run, GetParameters());
        row->FillCells(m_data);
        rows.push_back(std::move(row));
    }
    // Has to come before the grouping, which compares a date only with the one before it and would
    // open the same day twice in an unsorted list.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a->GetDateTime() != b->GetDateTime())
            return a->GetDateTime() < b->GetDateTime();
        return a->GetId() > b->GetId();
    });
    std::string lastDate;
    // Raised by 2 before use, so the first day gets 3. Two runs on one day and one on the next
    // give 3 to the first run, no value set here for the second, and 5 to the third.
    uint32_t key = 1;
    for (auto& row : rows) {
        // Days are compared as the formatted local date, so the break between two days is the one
        // the user sees.
        const std::string date = LocalDate("%x", row->GetDateTime());
        if (date != lastDate) {
            key += 2;
            SetInfoText(static_cast<int32_t>(key), date);
            row->SetValue(key);
            lastDate = date;
        }
        AddRow(std::move(row));
    }
    return true;
}

// --- Classes -------------------------------------------------------------------------------

void CEventClassViewRow::FillCells(CBaseDataCommInterface&)
{
    Clear();
    WriteStringCell(m_class, 0);
    WriteIntegerCell(m_count, 0);
}

bool CEventClassView::Build()
{
    // Unlike in the schedule, the id is looked up only as an event id.
    uint32_t id = 0xFFFFFFFF;
    GetParameters().GetUInt("UniqueID", id);
    CBaseEvent* chosen = m_data.GetEvent(id);
    if (chosen == nullptr)
        return false;
    AddColumn(kCellString, "lgHeader_Class", 140, 0, true, false);
    AddColumn(kCellInteger, "lgHeader_Competitor_Count", 120, 1, true, false);
    // Taken first: attaching asks the data manager and must not move the store's event cursor.
    std::vector<CBaseEvent*> events;
    for (CBaseEvent* e = m_data.GetFirstEvent(); e != nullptr; e = m_data.GetNextEvent())
        if (!e->IsDeleted() && m_data.GetRootEvent(e) == chosen)
            events.push_back(e);
    for (CBaseEvent* event : events) {
        // A loaded list comes to the observer at once; counted there.
        AttachSubject(event);
        // Detached straight after the count, so that later changes to the list do not reach Update
        // and add to the totals.
        DetachSubject(event);
    }
    // Ids are just the running number from 0 in the order of the map, which is sorted by class
    // name. The rows can be made only now, when every event has been counted.
    uint32_t rowId = 0;
    for (const auto& [className, count] : m_counts) {
        auto row = std::make_unique<CEventClassViewRow>(rowId++, className, count);
        row->FillCells(m_data);
        AddRow(std::move(row));
    }
    return true;
}

void CEventClassView::Update(int, CCompetitorsSubject* subject, int, int)
{
    // Subjects that are not events, and events without a competitor container, add nothing. The
    // action and values are ignored: each call goes through the whole container.
    auto* event = dynamic_cast<CBaseEvent*>(subject);
    CBaseCompetitorContainer* container = event != nullptr ? event->GetCompetitorContainer() : nullptr;
    if (container == nullptr)
        return;
    for (CBaseCompetitor* c = container->GetFirst(); c != nullptr; c = container->GetNext()) {
        // The insert comes last on purpose: hidden competitors and empty registrations are never
        // recorded, so a hidden entry does not block a visible one with the same registration. The
        // set spans all events, so a car entered in class A and later in class B counts only in A.
        if (c->IsHidden() || c->m_registration.empty() || !m_registrations.insert(c->m_registration).second)
            continue;
        ++m_counts[c->m_class];
    }
}

}  // namespace ravelo
