/*
 * Collects changes from four views and the lap view of the followed run and turns them into
 * competitor, announcement, entrant, lap row, section and passing records. Reported view rows are
 * only noted by id; OnTimer later reads their current values, drops bodies that equal the last one
 * sent, and sends the rest. Lap view events are sent at once. Sent bodies stay in maps by key for
 * SendRepeats and ResendAll, except passings, which go out once. OpenRun needs a run the client
 * holds, and DetachAll must run while the run id is still set.
 */
#include "server/feeds/MLResults.h"

#include <algorithm>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "server/feeds/OutputStreamMLFeed.h"

namespace ravelo {

namespace {

// clang-format off
constexpr const char* kResultKeys[] = {
    "lgHeader_Marker", "lgHeader_Pos", "lgHeader_No", "lgHeader_Laps", "lgHeader_TotalTm", "lgHeader_LastTm",
    "lgHeader_BestTm", "lgHeader_In_Lap", "lgHeader_Diff", "lgHeader_Gap", "lgHeader_RMFlags",
    "lgHeader_NoPitsStops", "lgHeader_LastPitLap", "lgHeader_Start_Pos", "lgHeader_LapsLed", "lgHeader_Name",
};
// OnViewOpened stores the column of each key at the key's position, and the body builders read it
// by enumerator, so both orders have to agree. The same holds for the other key tables.
constexpr const char* kAnnouncementKeys[] = {"lgHeader_UniqueID", "lgHeader_Time", "lgHeader_Text", "lgHeader_Priority"};
constexpr const char* kCompetitorKeys[] = {"lgHeader_No", "lgHeader_Name", "lgHeader_Start_Pos", "lgHeader_Class"};
// By marker value.
constexpr const char* kMarkerTexts[] = {
    "Unknown", "Active", "MissedOneLap", "MissedSeveralLaps", "Active", "Active", "Active", "In Pit", "DNS", "DNF",
    "DQ", "In Pit", "Active", "Garage",
};
// clang-format on

constexpr uint32_t kResultKind = 2;
constexpr uint32_t kRepeatKind = 3;
constexpr uint32_t kDataKind = 4;
constexpr uint32_t kCompetitorSubkind = 0;
constexpr uint32_t kSectionSubkind = 1;
constexpr uint32_t kLapRowSubkind = 3;
constexpr uint32_t kEntrantSubkind = 4;
constexpr uint32_t kAnnouncementSubkind = 7;
constexpr uint32_t kPassingSubkind = 10;
constexpr uint32_t kAdditionalFields = 3;
constexpr uint32_t kPitFlag = 0x800;
constexpr uint32_t kNoCompetitor = 0xFFFFFFFF;
constexpr size_t kNumberBytes = 4;
constexpr size_t kAnnouncementBytes = 200;
constexpr uint32_t kClassInvalid = 2;

// Difference and gap cells pack two values into 64 bits: the time in the low 48 bits and a lap
// count in the upper 16.
constexpr uint64_t kTimePart = 0x0000FFFFFFFFFFFFull;

// Key 5 with 12 laps gives 0x0005000C. Only the low 16 bits of either value survive.
uint32_t ReferenceOf(uint32_t key, uint32_t laps) { return (key << 16) + (laps & 0xFFFF); }

// The lap row's source letter: manual or photocell, nothing otherwise.
const char* LapRowSource(uint32_t kind)
{
    switch (kind) {
    case CRMLapViewRow::kKindManual:
        return "M";
    case CRMLapViewRow::kKindPhotocell1:
    case CRMLapViewRow::kKindPhotocell2:
    case CRMLapViewRow::kKindCamera:
        return "P";
    default:
        return "";
    }
}

const char* TimelinePassingSource(uint32_t kind)
{
    // Only timeline passings name the transponder, with "A"; for lap rows that kind has no letter.
    return kind == CRMLapViewRow::kKindTransponder ? "A" : LapRowSource(kind);
}

}  // namespace

CMLResults::CMLResults(CRMComm* client, COutputStreamMLFeed* stream) : CMLWriter(client, stream)
{
    // -1 marks every column as unresolved until OnViewOpened has seen the view.
    std::fill(std::begin(m_resultColumns), std::end(m_resultColumns), -1);
    std::fill(std::begin(m_announcementColumns), std::end(m_announcementColumns), -1);
    std::fill(std::begin(m_competitorColumns), std::end(m_competitorColumns), -1);
    Reset();
}

// The views and the lap view belong to the client, so the writer has to leave them before it goes.
CMLResults::~CMLResults() { DetachAll(); }

// --- Following a run ---------------------------------------------------------------

void CMLResults::OpenRun(uint32_t runId)
{
    if (runId == kNoRun)
        return;
    // The run is needed here already, since its type picks the sort order of the results view. An
    // unknown run leaves the current one followed.
    const CBaseRun* run = m_client->GetRun(runId);
    if (run == nullptr)
        return;
    // Has to come before the new run id is stored: the old lap view is found through the old id.
    DetachAll();
    m_start = true;
    m_runId = runId;
    CParameters results("UniqueID", runId);
    // Races ask for sort type 0, all other run types for 1.
    results.SetUInt("SortType", run->GetType() != CBaseRun::kTypeRace ? 1 : 0);
    const CParameters owner("UniqueID", runId);
    // The pointer is stored before the view is observed, here and for the views below, because the
    // notifications recognise a view by comparing its address with these members.
    m_resultsView = m_client->GetView("lgView_Results", false, results, 0);
    AttachView(m_resultsView);
    m_announcementsView = m_client->GetView("lgView_Announcements", false, owner, 0);
    AttachView(m_announcementsView);
    m_competitorsView = m_client->GetView("lgView_Competitors", false, owner, 0);
    AttachView(m_competitorsView);
    m_runInfoView = m_client->GetView("lgView_RunInfo", false, owner, 0);
    AttachView(m_runInfoView);
    // Without a lap view the run is still followed through the four views, but no lap row, section
    // or passing records arise.
    if (CRMLapView* lapView = m_client->GetLapView(runId)) {
        m_lapViewJoined = true;
        AttachLapView(lapView);
    }
}

void CMLResults::CloseRun()
{
    // Detaching comes first because it needs the run id to find the lap view.
    DetachAll();
    m_runId = kNoRun;
    Reset();
}

void CMLResults::DetachAll()
{
    for (CTTView** view : {&m_resultsView, &m_announcementsView, &m_competitorsView, &m_runInfoView}) {
        if (*view != nullptr)
            DetachView(*view);
        *view = nullptr;
    }
    // The lap view is looked up: one the client dropped is gone already.
    if (m_lapViewJoined && m_runId != kNoRun)
        DetachLapView(m_client->FindLapView(m_runId));
    // Cleared so that a second call, such as the destructor's after CloseRun, does not detach the
    // lap view again.
    m_lapViewJoined = false;
}

void CMLResults::Reset()
{
    // Drops what waits and what was sent, so the next report of a row counts as new and goes out
    // with "N". The attached views, the resolved columns and the start time stay.
    m_pendingResults.clear();
    m_pendingAnnouncements.clear();
    m_pendingCompetitors.clear();
    m_competitorResults.clear();
    m_announcements.clear();
    m_entrants.clear();
    m_lapRows.clear();
    m_sections.clear();
}

// --- Views -------------------------------------------------------------------------

void CMLResults::OnViewOpened(CTTView& view)
{
    if (&view == m_resultsView) {
        for (int i = 0; i < kResultColumnCount; ++i)
            m_resultColumns[i] = view.FindColumnIndex(kResultKeys[i]);
    } else if (&view == m_announcementsView) {
        for (int i = 0; i < kAnnouncementColumnCount; ++i)
            m_announcementColumns[i] = view.FindColumnIndex(kAnnouncementKeys[i]);
    } else if (&view == m_competitorsView) {
        for (int i = 0; i < kCompetitorColumnCount; ++i)
            m_competitorColumns[i] = view.FindColumnIndex(kCompetitorKeys[i]);
        // Rebuilt each time the view opens. A field the client does not return still takes a
        // place, with -1, so the number of columns always equals the field count that
        // BuildEntrantBody announces.
        m_extraColumns.clear();
        const int count = m_client->GetFieldCount(kAdditionalFields);
        for (int i = 0; i < count; ++i) {
            const CBaseField* field = m_client->GetField(kAdditionalFields, static_cast<uint32_t>(i));
            m_extraColumns.push_back(field != nullptr ? view.FindColumnIndex(field->m_secondText) : -1);
        }
    } else if (&view == m_runInfoView) {
        m_startTimeColumn = view.FindColumnIndex("lgHeader_StartTime");
    }
}

void CMLResults::OnViewUpdate(int code, CTTView& view)
{
    if (&view == m_resultsView) {
        OnResultsUpdate(code, view);
    } else if (&view == m_announcementsView) {
        OnAnnouncementsUpdate(code, view);
    } else if (&view == m_competitorsView) {
        OnCompetitorsUpdate(code, view);
    } else if (&view == m_runInfoView) {
        const auto& rows = view.GetOrderedRows();
        // An empty view leaves the earlier start time in place. The value is used by
        // BuildSectionBody alone.
        if (!rows.empty())
            m_startTime = MLCellTime(rows.front()->GetCell(m_startTimeColumn));
    } else {
        return;
    }
    // Waits until results, announcements and competitors have each reported once after OpenRun; a
    // report without rows counts too, and the run-information view is not awaited. ResendAll then
    // reads the kept bodies, not the pending ids, whose rows follow on the next timer call.
    if (m_start && m_resultsDelivered && m_announcementsDelivered && m_competitorsDelivered) {
        m_start = m_resultsDelivered = m_announcementsDelivered = m_competitorsDelivered = false;
        ResendAll();
    }
}

void CMLResults::OnViewDeleted(CTTView& view)
{
    // Clearing the pointer keeps DetachAll and the timer from using a view that is gone.
    for (CTTView** held : {&m_resultsView, &m_announcementsView, &m_competitorsView, &m_runInfoView})
        if (*held == &view)
            *held = nullptr;
}

void CMLResults::AddPending(PendingRows& pending, uint32_t id)
{
    // Each id waits once, in the order of its first report: 7, 9, 7 leaves 7, 9. Several changes
    // of a row between two timer calls thus give at most one record, with the latest values.
    if (std::find(pending.begin(), pending.end(), id) == pending.end())
        pending.push_back(id);
}

void CMLResults::RemovePending(PendingRows& pending, uint32_t id) { std::erase(pending, id); }

void CMLResults::OnResultsUpdate(int code, const CTTView& view)
{
    if (code == CTTView::kNotifyRowsRemoved) {
        // A removed result sends no record. It only leaves the pending list and the kept results,
        // so it is no longer repeated.
        for (const auto& row : view.GetRemovedRows()) {
            RemovePending(m_pendingResults, row->GetId());
            m_competitorResults.erase(row->GetId());
        }
        return;
    }
    m_resultsDelivered = true;
    for (const CTTViewRow* row : MLReportedRows(code, view))
        AddPending(m_pendingResults, row->GetId());
}

void CMLResults::OnAnnouncementsUpdate(int code, const CTTView& view)
{
    if (code == CTTView::kNotifyRowsRemoved) {
        for (const auto& row : view.GetRemovedRows()) {
            // Announcements are the one kind whose removal is sent. The body, with state "D", is
            // built from the removed row itself, as it can no longer be looked up in the view at
            // the timer.
            SendAnnouncementRecord(BuildAnnouncementBody(*row, 'D'), 'U', row->GetId());
            RemovePending(m_pendingAnnouncements, row->GetId());
            m_announcements.erase(row->GetId());
        }
        return;
    }
    m_announcementsDelivered = true;
    for (const CTTViewRow* row : MLReportedRows(code, view))
        AddPending(m_pendingAnnouncements, row->GetId());
}

void CMLResults::OnCompetitorsUpdate(int code, const CTTView& view)
{
    if (code == CTTView::kNotifyRowsRemoved) {
        // As with results, a removed entrant is forgotten without a record; if it comes back, it
        // goes out as new.
        for (const auto& row : view.GetRemovedRows()) {
            RemovePending(m_pendingCompetitors, row->GetId());
            m_entrants.erase(row->GetId());
        }
        return;
    }
    m_competitorsDelivered = true;
    for (const CTTViewRow* row : MLReportedRows(code, view))
        AddPending(m_pendingCompetitors, row->GetId());
}

// --- Timer -------------------------------------------------------------------------

void CMLResults::OnTimer(uint32_t interval)
{
    // Changes go out before the repeats, so a repeat on the same call already carries the new
    // body.
    SendPendingResults();
    SendPendingAnnouncements();
    SendPendingEntrants();
    SendRepeats(interval);
}

void CMLResults::SendPendingResults()
{
    PendingRows pending;
    // The list is taken over whole, so ids reported while sending wait for the next call. If the
    // view is gone, the ids taken over are dropped.
    pending.swap(m_pendingResults);
    if (m_resultsView == nullptr)
        return;
    for (uint32_t key : pending) {
        const CTTViewRow* row = m_resultsView->FindRow(key);
        // A row can leave the view between its report and this call; it is then skipped.
        if (row == nullptr)
            continue;
        const std::string body = BuildCompetitorBody(*row);
        const uint32_t laps = MLCellNumber(row->GetCell(m_resultColumns[kLaps]));
        const auto it = m_competitorResults.find(key);
        if (it != m_competitorResults.end() && !it->second.body.empty() && it->second.body == body)
            continue;
        // The same lap count means an update of a known lap; a new competitor or a changed count
        // means a new record. Key 5 going from 12 to 13 laps sends "N" and moves the reference
        // from 5000C to 5000D, while a mere position change at 12 laps sends "U".
        const char update = it != m_competitorResults.end() && it->second.laps == laps ? 'U' : 'N';
        m_competitorResults[key] = {body, key, laps};
        SendCompetitorRecord(body, update, ReferenceOf(key, laps), key);
    }
}

void CMLResults::SendPendingAnnouncements()
{
    PendingRows pending;
    pending.swap(m_pendingAnnouncements);
    if (m_announcementsView == nullptr)
        return;
    for (uint32_t key : pending) {
        const CTTViewRow* row = m_announcementsView->FindRow(key);
        if (row == nullptr)
            continue;
        const auto it = m_announcements.find(key);
        const bool sent = it != m_announcements.end();
        // The state letter, "A" for the first sending and "M" afterwards, is part of the body that
        // is compared and kept.
        const std::string body = BuildAnnouncementBody(*row, sent ? 'M' : 'A');
        if (sent && it->second == body)
            continue;
        m_announcements[key] = body;
        SendAnnouncementRecord(body, sent ? 'U' : 'N', key);
    }
}

void CMLResults::SendPendingEntrants()
{
    PendingRows pending;
    pending.swap(m_pendingCompetitors);
    if (m_competitorsView == nullptr)
        return;
    for (uint32_t key : pending) {
        const CTTViewRow* row = m_competitorsView->FindRow(key);
        if (row == nullptr)
            continue;
        const std::string body = BuildEntrantBody(*row);
        const auto it = m_entrants.find(key);
        const bool sent = it != m_entrants.end();
        // Only a body that differs is sent, so a report that changes none of the sent columns
        // stays silent.
        if (sent && it->second == body)
            continue;
        m_entrants[key] = body;
        SendEntrantRecord(body, sent ? 'U' : 'N', key);
    }
}

void CMLResults::SendRepeats(uint32_t interval)
{
    // Each letter has its own counter and its own test, so the repeats run independently and every
    // counter advances on every call.
    if (RepeatDue('C', m_repeats[0], interval))
        for (const auto& [key, result] : m_competitorResults)
            SendCompetitorRecord(result.body, 'R', ReferenceOf(result.key, result.laps), result.key);
    if (RepeatDue('A', m_repeats[1], interval))
        for (const auto& [key, body] : m_announcements)
            SendAnnouncementRecord(body, 'R', key);
    if (RepeatDue('E', m_repeats[2], interval))
        for (const auto& [key, body] : m_entrants)
            SendEntrantRecord(body, 'R', key);
    if (RepeatDue('I', m_repeats[3], interval))
        for (const auto& [key, body] : m_lapRows)
            SendLapRowRecord(body, 'R', key);
    // The upper half of a section key holds the low 16 bits of the owner, which serve here as the
    // record's id.
    if (RepeatDue('S', m_repeats[4], interval))
        for (const auto& [key, body] : m_sections)
            SendSectionRecord(body, 'R', key, key >> 16);
}

void CMLResults::ResendAll()
{
    // Sends every kept body at once and leaves the repeat counters as they are, so the regular
    // repeats keep their pace.
    for (const auto& [key, result] : m_competitorResults)
        SendCompetitorRecord(result.body, 'R', ReferenceOf(result.key, result.laps), result.key);
    for (const auto& [key, body] : m_announcements)
        SendAnnouncementRecord(body, 'R', key);
    for (const auto& [key, body] : m_entrants)
        SendEntrantRecord(body, 'R', key);
    for (const auto& [key, body] : m_lapRows)
        SendLapRowRecord(body, 'R', key);
    for (const auto& [key, body] : m_sections)
        SendSectionRecord(body, 'R', key, key >> 16);
}

// --- Lap view ------------------------------------------------------------------------

void CMLResults::OnLapViewLoaded(CRMLapView& /*view*/) {}

void CMLResults::OnRowsAdded(CRMLapView& /*view*/, const std::vector<CRMLapViewRow*>& rows) { SendLapRows(rows); }

void CMLResults::OnRowsChanged(CRMLapView& /*view*/, const std::vector<CRMLapViewRow*>& rows)
{
    SendLapRows(rows);
    // Every changed row: passings assigned together arrive as one change.
    for (const CRMLapViewRow* row : rows) {
        // Rows of these kinds get their passing record on a change, once a competitor is assigned;
        // OnRowsAdded sends only the lap row.
        const uint32_t kind = row->GetKind();
        const bool manualOrPhotocell = kind == CRMLapViewRow::kKindManual || row->IsPhotocell();
        // The marker value carries the row's time correction.
        if (manualOrPhotocell && row->m_marker == 0 && row->m_competitorId != kNoCompetitor)
            SendPassingRecord(BuildPassingBody(*row), 'N', row->m_key);
    }
}

void CMLResults::OnRowsRemoved(CRMLapView& /*view*/, const std::vector<CRMLapViewRow*>& rows)
{
    // The row is no longer repeated; no record reports its removal.
    for (const CRMLapViewRow* row : rows)
        m_lapRows.erase(row->m_key);
}

// Clears the kept results, announcements and entrants as well, not only the lap rows and sections.
void CMLResults::OnLapViewCleared(CRMLapView& /*view*/) { Reset(); }

void CMLResults::SendLapRows(const std::vector<CRMLapViewRow*>& rows)
{
    for (const CRMLapViewRow* row : rows) {
        // Only rows whose two lowest flag bits equal 2 are sent as lap rows. A row that leaves
        // this state loses its kept body, so it goes out with "N" if it returns.
        if ((row->m_flags & 3) != kClassInvalid) {
            m_lapRows.erase(row->m_key);
            continue;
        }
        const std::string body = BuildLapRowBody(*row);
        const auto it = m_lapRows.find(row->m_key);
        const char update = it == m_lapRows.end() ? 'N' : (it->second != body ? 'R' : 'U');
        SendLapRowRecord(body, update, row->m_key);
        m_lapRows[row->m_key] = body;
    }
}

uint32_t CMLResults::GetSectionOwner(const CRMSectionResult& result) const { return result.m_ids[0]; }

void CMLResults::OnSectionResultAdded(CRMLapView& /*view*/, const CRMSectionResult& result)
{
    const CBaseRun* run = GetRun();
    // The section is looked up in the track of the run as it is now. If the run, the track or the
    // section is missing, or the section is not marked for the feed, the result is ignored.
    const CBaseTrack* track = run != nullptr ? run->GetTrack() : nullptr;
    const CBaseSection* section = track != nullptr ? track->GetSection(result.m_ids[2]) : nullptr;
    if (section == nullptr || (section->m_flags & CBaseSection::kFlagSendToFeed) == 0)
        return;
    const uint32_t owner = GetSectionOwner(result);
    // Owner 7 and section 3 give 0x00070003, so a later result of the same owner in the same
    // section replaces the kept one.
    const uint32_t key = ((owner & 0xFFFF) << 16) + (result.m_ids[2] & 0xFFFF);
    const std::string body = BuildSectionBody(result, owner, section->GetShortName());
    // Bodies are not compared here: a repeated result goes out again, with "U".
    const char update = m_sections.count(key) == 0 ? 'N' : 'U';
    SendSectionRecord(body, update, key, owner);
    m_sections[key] = body;
}

void CMLResults::OnTimelinePassing(CRMLapView& /*view*/, const CRMTimelinePassing& passing)
{
    // m_values holds the record's reference at 0, the competitor at 1, the timeline at 2 and the
    // status word at 3. Only timelines of the run's track that are marked for the feed send a
    // passing.
    const CBaseTimeline* timeline = FindTimeline(passing.m_values[2]);
    if (timeline == nullptr || (timeline->m_flags & CBaseTimeline::kFlagSendToFeed) == 0)
        return;
    SendPassingRecord(BuildPassingBody(passing), 'N', passing.m_values[0]);
}

// --- Records ---------------------------------------------------------------------------

void CMLResults::SendCompetitorRecord(const std::string& body, char update, uint32_t reference, uint32_t id)
{
    // A repeat is handed to the stream under its own kind, apart from new and changed results. Lap
    // rows do the same, while sections, entrants and announcements keep one kind for all updates.
    SendRecord('C', update, MLNumber(reference), body, update == 'R' ? kRepeatKind : kResultKind, kCompetitorSubkind,
               id);
}

void CMLResults::SendSectionRecord(const std::string& body, char update, uint32_t reference, uint32_t id)
{
    SendRecord('S', update, MLNumber(reference), body, kResultKind, kSectionSubkind, id);
}

void CMLResults::SendLapRowRecord(const std::string& body, char update, uint32_t reference)
{
    SendRecord('I', update, MLNumber(reference), body, update == 'R' ? kRepeatKind : kResultKind, kLapRowSubkind,
               reference);
}

void CMLResults::SendPassingRecord(const std::string& body, char update, uint32_t reference)
{
    SendRecord('L', update, MLNumber(reference), body, kResultKind, kPassingSubkind, reference);
}

void CMLResults::SendEntrantRecord(const std::string& body, char update, uint32_t reference)
{
    SendRecord('E', update, MLNumber(reference), body, kDataKind, kEntrantSubkind, reference);
}

void CMLResults::SendAnnouncementRecord(const std::string& body, char update, uint32_t reference)
{
    SendRecord('A', update, MLNumber(reference), body, kDataKind, kAnnouncementSubkind, reference);
}

// --- Bodies ------------------------------------------------------------------------------

std::string CMLResults::BuildCompetitorBody(const CTTViewRow& row) const
{
    const auto cell = [&](EResultColumn column) { return row.GetCell(m_resultColumns[column]); };
    // The mask is applied to the unsigned value, so the lap count in the upper bits never reaches
    // the time. 0x000200000000C350 holds 50,000 microseconds, sent as "1F4", or as "32" with
    // milliseconds.
    const auto timePart = [&](EResultColumn column) {
        const CTTViewCell* c = cell(column);
        return c != nullptr ? Time(static_cast<int64_t>(static_cast<uint64_t>(MLCellTime(c)) & kTimePart))
                            : std::string();
    };
    // Shifted as unsigned, so a set top bit is not spread over the result. The same example value
    // gives 2 laps.
    const auto lapPart = [&](EResultColumn column) {
        const CTTViewCell* c = cell(column);
        return c != nullptr ? MLNumber(static_cast<uint32_t>(static_cast<uint64_t>(MLCellTime(c)) >> 48))
                            : std::string();
    };
    const CTTViewCell* flags = cell(kRMFlags);
    const CTTViewCell* marker = cell(kMarker);
    const CBaseRun* run = GetRun();
    CMLBody body(Separator());
    // The start number is cut to 4 bytes; the row id next to it is complete.
    body.Add(NumberField(cell(kPos))).Add(TextField(cell(kNo), kNumberBytes)).Add(MLNumber(row.GetId()));
    body.Add(NumberField(cell(kLaps))).Add(TimeField(cell(kTotalTm))).Add(TimeField(cell(kLastTm)));
    body.Add(flags == nullptr ? "" : (MLCellNumber(flags) & kPitFlag) != 0 ? "P" : "T");
    body.Add(TimeField(cell(kBestTm))).Add(NumberField(cell(kInLap)));
    body.Add(timePart(kDiff)).Add(lapPart(kDiff)).Add(timePart(kGap)).Add(lapPart(kGap));
    // Position and best time appear a second time. Fields are told apart by their place alone, so
    // leaving them out would shift all that follow.
    body.Add(NumberField(cell(kPos))).Add(TimeField(cell(kBestTm)));
    if (marker == nullptr) {
        body.Add("");
    } else {
        const uint32_t value = MLCellNumber(marker);
        // Values beyond the table use its first text: 7 gives "In Pit", 20 gives "Unknown".
        body.Add(value < std::size(kMarkerTexts) ? kMarkerTexts[value] : kMarkerTexts[0]);
    }
    body.Add(flags == nullptr ? std::string() : std::string(1, MLStatusFlagLetter(MLCellNumber(flags))));
    body.Add(NumberField(cell(kNoPitsStops))).Add(NumberField(cell(kLastPitLap))).Add(NumberField(cell(kStartPos)));
    const bool race = run != nullptr && run->GetType() == CBaseRun::kTypeRace;
    // Laps led are taken from the view only in a race; any other run type, or no run, gives "0".
    body.Add(race ? NumberField(cell(kLapsLed)) : std::string("0"));
    // The name is optional and therefore stands last, where its absence moves no other field.
    if (m_stream->GetSendDriverID() != 0)
        body.Add(TextField(cell(kName)));
    return body.Text();
}

std::string CMLResults::BuildAnnouncementBody(const CTTViewRow& row, char state) const
{
    const auto cell = [&](EAnnouncementColumn column) { return row.GetCell(m_announcementColumns[column]); };
    const CTTViewCell* priority = cell(kPriority);
    const CTTViewCell* time = cell(kTime);
    CMLBody body(Separator());
    body.Add(NumberField(cell(kUniqueID))).Add(state);
    // Priority 0 gives "H" and any other value "N"; without the column the field is empty.
    body.Add(priority == nullptr ? "" : MLCellNumber(priority) != 0 ? "N" : "H");
    // The time is brought to whole seconds first, because the time zone bias is in seconds too.
    body.Add(time == nullptr ? std::string()
                             : MLNumber(static_cast<uint32_t>(MLCellTime(time) / 1000000 - GetTimeZoneBiasSeconds())));
    // The text is cut to 200 bytes after conversion, and an empty last field closes the body.
    body.Add(TextField(cell(kText), kAnnouncementBytes)).Add("");
    return body.Text();
}

std::string CMLResults::BuildEntrantBody(const CTTViewRow& row) const
{
    const auto cell = [&](ECompetitorColumn column) { return row.GetCell(m_competitorColumns[column]); };
    CMLBody body(Separator());
    body.Add(TextField(cell(kCompNo))).Add(MLNumber(row.GetId())).Add(TextField(cell(kCompName)));
    // Announces how many fields follow before the closing row id: the class plus the additional
    // ones. Two additional fields give "3".
    body.Add(NumberField(cell(kCompStartPos))).Add(MLNumber(static_cast<uint32_t>(m_extraColumns.size() + 1)));
    body.Add(TextField(cell(kCompClass)));
    // A column the view lacks still writes an empty field, so the announced count holds.
    for (int column : m_extraColumns)
        body.Add(TextField(row.GetCell(column)));
    body.Add(MLNumber(row.GetId())).Add("");
    return body.Text();
}

std::string CMLResults::BuildLapRowBody(const CRMLapViewRow& row) const
{
    CMLBody body(Separator());
    body.Add(Text(row.GetCompetitorNumber())).Add(MLNumber(row.m_key)).Add(Time(row.m_elapsedTime)).Add("");
    return body.Text();
}

std::string CMLResults::BuildPassingBody(const CRMLapViewRow& row) const
{
    // The spare value carries the row's timeline.
    const CBaseTimeline* timeline = FindTimeline(row.m_spare);
    const bool inPit = timeline != nullptr && (timeline->m_flags & CBaseTimeline::kFlagInPit) != 0;
    CMLBody body(Separator());
    // The number is looked up through the client and is empty if the competitor is not found; the
    // id is written either way.
    body.Add(CompetitorNumber(row.m_competitorId)).Add(MLNumber(row.m_competitorId));
    body.Add(timeline != nullptr ? Text(timeline->GetShortName()) : std::string());
    // The row's flags hold the flag type and the special flag in the same bits as a status word.
    body.Add(LapRowSource(row.GetKind())).Add(Time(row.m_elapsedTime)).Add(MLStatusFlagLetter(row.m_flags));
    body.Add(inPit ? "P" : "T");
    return body.Text();
}

std::string CMLResults::BuildPassingBody(const CRMTimelinePassing& passing) const
{
    const CBaseTimeline* timeline = FindTimeline(passing.m_values[2]);
    const uint32_t status = passing.m_values[3];
    const bool inPit = timeline != nullptr && (timeline->m_flags & CBaseTimeline::kFlagInPit) != 0;
    CMLBody body(Separator());
    // A passing without a competitor has an empty number and the id "FFFFFFFF".
    body.Add(CompetitorNumber(passing.m_values[1])).Add(MLNumber(passing.m_values[1]));
    body.Add(timeline != nullptr ? Text(timeline->GetShortName()) : std::string());
    // Bits 2 to 4 of the status hold the kind of the passing and bits 16 to 21 its flag: 0x20004
    // is kind 1 under flag type 2, which gives "Y".
    body.Add(TimelinePassingSource((status >> 2) & 7)).Add(Time(passing.m_times[1])).Add(MLStatusFlagLetter(status));
    body.Add(inPit ? "P" : "T");
    return body.Text();
}

std::string CMLResults::BuildSectionBody(const CRMSectionResult& result, uint32_t owner, const std::string& name) const
{
    CMLBody body(Separator());
    body.Add(CompetitorNumber(result.m_ids[1])).Add(MLNumber(owner)).Add(Text(name));
    const int64_t end = result.m_times[0];
    // Sent as the sum of the result's end and the run's start time. "0" goes out while no start
    // time above 0 has been read or when the result has no end.
    body.Add(m_startTime > 0 && end != kMLNoTime ? Time(end + m_startTime) : std::string("0"));
    body.Add(Time(result.m_time)).Add(MLNumber(result.m_shorts[0]));
    return body.Text();
}

std::string CMLResults::CompetitorNumber(uint32_t competitorId) const
{
    // Competitors are looked up within the followed run, so both ids have to be set before the
    // client is asked.
    const CBaseCompetitor* competitor =
        m_runId != kNoRun && competitorId != kNoCompetitor ? m_client->GetCompetitor(m_runId, competitorId) : nullptr;
    return competitor != nullptr ? Text(competitor->GetNumber()) : std::string();
}

const CBaseTimeline* CMLResults::FindTimeline(uint32_t id) const
{
    // Looked up afresh at each use, as the run may be replaced. Null at any step gives null, which
    // the passing bodies write as an empty name and "T".
    const CBaseRun* run = GetRun();
    const CBaseTrack* track = run != nullptr ? run->GetTrack() : nullptr;
    return track != nullptr ? track->GetTimeline(id) : nullptr;
}

}  // namespace ravelo
