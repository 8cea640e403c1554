/*
 * Keeps the client lists of tracks, events, runs, merges and transponder translations in step with
 * the store. Build links a view as observer, adds its columns and then rows for the stored objects
 * it lists. Later notifications take one of two paths: a reload goes through Relist, which
 * rebuilds the rows and sends them all, while a single object goes through PublishObject, which
 * sends just its row. Cells must be written in the order of the column table, with the field
 * values last. The track view also follows events, since they decide its active mark.
 */
#include "server/views/DataViews.h"

#include <functional>
#include <string>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/views/TTViewCell.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// These numbers select a set of extra fields. Build passes one to AddFieldColumns and FillCells
// passes one to WriteFieldValueCells; the two must be the same for the trailing cells to match
// their headers.
constexpr unsigned kTrackFields = 0;
constexpr unsigned kEventFields = 1;
constexpr unsigned kRunFields = 2;
// As a filter it means that nothing is filtered; a merge without a track also shows it as its
// track id.
constexpr uint32_t kAll = 0xFFFFFFFF;
// Tracks with this flag are never listed, like deleted ones.
constexpr uint8_t kTrackUnlisted = 0x04;
// Compared with the whole name when merges are listed, so a merge whose name merely contains this
// text is still shown.
constexpr const char* kMergeTemplate = "Def@ult Merge Properties";
// An event chain longer than this loops.
constexpr int kMaxAncestors = 64;

// clang-format off
constexpr SColumn kTrackColumns[] = {
    {"lgHeader_UniqueID",       kCellDWord,   50,  0, false},
    {"lgHeader_Name",           kCellString,  120, 0, false},
    {"lgHeader_Venue",          kCellString,  50,  0, false},
    {"lgHeader_Length",         kCellMDouble, 50,  1, false},
    {"lgHeader_UseMiles",       kCellInteger, 150, 0, false},
    {"lgHeader_No_Of_Decimals", kCellDWord,   30,  1, false},
    {"lgHeader_Photo_Sep",      kCellDWord,   40,  1, false},
    {"lgHeader_Photo_TimeOut",  kCellDWord,   40,  1, false},
    {"lgHeader_Has_Order",      kCellDWord,   40,  0, false},
    {"lgHeader_Is_Active",      kCellDWord,   40,  0, false},
};
constexpr SColumn kEventColumns[] = {
    {"lgHeader_UniqueID",      kCellDWord,  40,  1, false},
    {"lgHeader_TrackID",       kCellDWord,  40,  1, false},
    {"lgHeader_ParentEventID", kCellDWord,  40,  1, false},
    {"lgHeader_Name",          kCellString, 120, 0, true},
    {"lgHeader_ShortName",     kCellString, 50,  0, true},
    {"lgHeader_Date",          kCellDate,   80,  0, true},
    {"lgHeader_Sport",         kCellDWord,  40,  1, false},
};
// CRunViewRow::FillCells writes 20 cells in exactly this order before the field values. A column
// inserted or moved here needs the same change there, or the cells after it land under the wrong
// headers.
constexpr SColumn kRunColumns[] = {
    {"lgHeader_UniqueID",               kCellDWord,    40,  1, false},
    {"lgHeader_EventID",                kCellDWord,    40,  1, false},
    {"lgHeader_Name",                   kCellString,   100, 0, false},
    {"lgHeader_IsRunning",              kCellInteger,  40,  1, false},
    {"lgHeader_HasData",                kCellInteger,  40,  1, false},
    {"lgHeader_Type",                   kCellDWord,    40,  0, false},
    {"lgHeader_Count_First_Passing",    kCellInteger,  40,  1, false},
    {"lgHeader_Count_During_Yellow",    kCellInteger,  40,  1, false},
    {"lgHeader_Count_During_Red",       kCellInteger,  40,  1, false},
    {"lgHeader_Count_Time_During_Red",  kCellInteger,  40,  1, false},
    {"lgHeader_Ignore_Group_Competitor", kCellInteger, 40,  1, false},
    {"lgHeader_Count_All_Section_Times", kCellInteger, 40,  1, false},
    {"lgHeader_Staggered_Start",        kCellInteger,  40,  1, false},
    {"lgHeader_Start_On_Green",         kCellInteger,  40,  1, false},
    {"lgHeader_Minimum_Laptime",        kCellZTLTime,  40,  1, false},
    {"lgHeader_DateTime",               kCellDateTime, 100, 1, false},
    {"lgHeader_RaceDistance",           kCellDWord,    40,  1, false},
    {"lgHeader_RaceTime",               kCellZTLTime,  40,  1, false},
    {"lgHeader_Preamble",               kCellString,   40,  0, false},
    {"lgHeader_InEvents",               kCellString,   200, 0, false},
};
// The run's state bits behind its integer columns, in column order after the name.
constexpr uint32_t kRunLeadBits[] = {0x02, 0x04};
// The order is that of the columns, not of the bit values: the fifth entry, 0x2000, fills
// "lgHeader_Ignore_Group_Competitor", the fifth column after the type.
constexpr uint32_t kRunCountBits[] = {0x08, 0x10, 0x400, 0x100, 0x2000, 0x10000, 0x40, 0x20};
constexpr SColumn kMergeColumns[] = {
    {"lgHeader_UniqueID", kCellDWord,  40,  1, false},
    {"lgHeader_TrackID",  kCellDWord,  40,  1, false},
    {"lgHeader_Name",     kCellString, 120, 0, false},
};
constexpr SColumn kTxTranslationColumns[] = {
    {"lgHeader_ShortNr",                kCellString, 60,  1, false},
    {"lgHeader_TransponderNr",          kCellDWord,  110, 1, false},
    {"lgHeader_TransponderNrFormatted", kCellString, 110, 1, false},
};
// clang-format on

uint32_t ReadFilter(const CParameters& parameters, const char* key)
{
    // Set before the read, so a parameter that is not given leaves the filter off.
    uint32_t filter = kAll;
    parameters.GetUInt(key, filter);
    return filter;
}

void WriteFlagCell(CBaseViewRow& row, uint32_t flags, uint32_t bit)
{
    // The masked bit is reduced to 1 or 0: flags 0x408 tested with 0x400 give 1, not 1024.
    row.WriteIntegerCell((flags & bit) != 0 ? 1 : 0, 0);
}

// The row of an object that a notification names: an added object gets a new row, a present row
// is pointed at the object and refilled; the row goes alone in a message of the action's kind
// (an object added again refreshes its row as changed), and a removed row is deleted after it.
template <class TRow, class TObject>
void PublishObject(CBaseView& view, CBaseDataCommInterface& data, int action, TObject& object, uint32_t id,
                   const std::function<std::unique_ptr<TRow>()>& make)
{
    if (action < kRowsAdded || action > kRowsRemoved)
        return;
    // The id has to be the one the row's constructor hands to its base. Otherwise the row is not
    // found here, and an object added again would get a second row.
    auto* row = static_cast<TRow*>(view.FindRow(id));
    int kind = action;
    if (action == kRowsAdded && row != nullptr)
        kind = kRowsChanged;
    else if (action == kRowsAdded)
        row = static_cast<TRow*>(view.AddRow(make()));
    // A change or removal of an object without a row ends here, so objects that were kept off the
    // list cause no message.
    if (row == nullptr)
        return;
    // A removed object is read once more too, so it must still exist while its notification runs.
    row->SetObject(object);
    row->FillCells(data);
    // The message is made from the row, so the deletion has to wait until after the sending.
    view.SendRowsToClients(kind, {row});
    if (action == kRowsRemoved)
        view.DeleteRow(row);
}

// After a reload of the kind: the rows of the store's objects, all of them to every client.
template <class F>
void Relist(CBaseView& view, F addStoredRows)
{
    // The old rows point at objects the reload may have replaced, so they go before the store is
    // walked. If nothing is listed afterwards, connected clients still get the message, with no
    // rows in it.
    view.DeleteAllRows();
    addStoredRows();
    if (view.GetClientCount() > 0)
        view.SendToClients(view.CreateRowsMessage(kRowsAll, view.AllRows(), nullptr));
}

template <class TRow>
void AddFilledRow(CBaseView& view, CBaseDataCommInterface& data, std::unique_ptr<TRow> row)
{
    // Filled before the move, because row is null after it.
    row->FillCells(data);
    view.AddRow(std::move(row));
}

}  // namespace

void WriteFieldValueCells(CBaseViewRow& row, CBaseDataCommInterface& data, unsigned kind,
                          const std::vector<std::string>& values)
{
    // The store's field count decides, not the number of values. With 3 fields and the values "a"
    // and "b" the cells are "a", "b" and an empty one; a fourth value would not be written. This
    // keeps the row level with its field columns.
    const int count = data.GetFieldCount(kind);
    for (int i = 0; i < count; ++i)
        row.WriteStringCell(static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : std::string(), 0);
}

// --- Rows ----------------------------------------------------------------------------------

CTrackViewRow::CTrackViewRow(CBaseTrack& track) : CObjectViewRow(track.m_id, track) {}

void CTrackViewRow::FillCells(CBaseDataCommInterface& data)
{
    const CBaseTrack& t = *m_object;
    Clear();
    WriteDWordCell(t.m_id, 0);
    WriteStringCell(t.m_name, 0);
    WriteStringCell(t.m_venue, 0);
    WriteDoubleCell(t.m_length, 0);
    WriteIntegerCell(t.IsMiles() ? 1 : 0, 0);
    WriteDWordCell(t.m_decimals, 0);
    WriteDWordCell(t.m_photocellSeparation, 0);
    WriteDWordCell(t.m_photocellTimeout, 0);
    WriteDWordCell(t.m_intermediatePositions, 0);
    // The mark does not come from the track: the view works it out from the events and has to set
    // m_active before the fill.
    WriteDWordCell(m_active ? 1 : 0, 0);
    WriteFieldValueCells(*this, data, kTrackFields, t.m_fieldValues);
}

CEventViewRow::CEventViewRow(CBaseEvent& event, const CParameters& viewParameters)
    : CObjectViewRow(event.m_id, event, viewParameters)
{
}

void CEventViewRow::FillCells(CBaseDataCommInterface& data)
{
    const CBaseEvent& e = *m_object;
    Clear();
    WriteDWordCell(e.m_id, 0);
    WriteDWordCell(e.m_trackId, 0);
    WriteDWordCell(e.m_parentId, 0);
    WriteStringCell(e.m_name, 0);
    WriteStringCell(e.m_shortName, 0);
    WriteDateCell(e.m_startDate, 0);
    WriteDWordCell(static_cast<uint32_t>(e.GetSport()), 0);
    // Events carry no field values: one empty cell per event field.
    WriteFieldValueCells(*this, data, kEventFields, {});
}

CRunViewRow::CRunViewRow(CBaseRun& run, const CParameters& viewParameters)
    : CObjectViewRow(run.m_id, run, viewParameters)
{
}

void CRunViewRow::FillCells(CBaseDataCommInterface& data)
{
    const CBaseRun& r = *m_object;
    Clear();
    WriteDWordCell(r.m_id, 0);
    WriteDWordCell(r.m_eventId, 0);
    WriteStringCell(r.m_name, 0);
    // Two flag cells stand before the type and eight after it, which is why the bits are kept in
    // two lists.
    for (uint32_t bit : kRunLeadBits)
        WriteFlagCell(*this, r.m_flags, bit);
    WriteDWordCell(r.m_type, 0);
    for (uint32_t bit : kRunCountBits)
        WriteFlagCell(*this, r.m_flags, bit);
    WriteTimeCell(r.m_minimumLapTime, 0, kDefaultDecimals);
    WriteDateTimeCell(r.m_dateTime, 0);
    WriteDWordCell(r.m_raceDistance, 0);
    WriteTimeCell(r.m_raceTime, 0, kDefaultDecimals);
    WriteStringCell(r.m_shortName, 0);  // the preamble
    std::string events;
    CBaseEvent* event = data.GetEvent(r.m_eventId);
    // Collects the run's event and its ancestors, nearest first: a run in "Heat" below "Cup" gives
    // "Heat, Cup". The walk ends at a root event, at a parent the store does not hold, or after 64
    // names, so events that are each other's parent cannot keep it going forever.
    for (int depth = 0; event != nullptr && depth < kMaxAncestors; ++depth) {
        if (!events.empty())
            events += ", ";
        events += event->m_name;
        event = event->m_parentId == CBaseEvent::kNone ? nullptr : data.GetEvent(event->m_parentId);
    }
    WriteStringCell(events, 0);
    WriteFieldValueCells(*this, data, kRunFields, r.m_fieldValues);
}

CMergeViewRow::CMergeViewRow(CBaseMerge& merge) : CObjectViewRow(merge.m_id, merge) {}

void CMergeViewRow::FillCells(CBaseDataCommInterface&)
{
    const CBaseMerge& m = *m_object;
    Clear();
    WriteDWordCell(m.m_id, 0);
    // A merge without a track still writes this cell, so that the name stays under its own header.
    WriteDWordCell(m.GetTrack() != nullptr ? m.GetTrack()->m_id : kAll, 0);
    WriteStringCell(m.m_name, 0);
}

CTxTranslationViewRow::CTxTranslationViewRow(CBaseTxTranslation& translation)
    : CObjectViewRow(translation.m_id, translation)
{
}

void CTxTranslationViewRow::FillCells(CBaseDataCommInterface&)
{
    const CBaseTxTranslation& t = *m_object;
    Clear();
    WriteStringCell(t.m_text, 0);
    WriteDWordCell(t.m_id, 0);
    // The third cell is derived from the id, not stored with the translation. The buffer starts
    // zeroed and its size goes along to the formatter.
    char number[kNumberTextSize] = {};
    FormatTransponderNumber(number, sizeof number, t.m_id);
    WriteTextCell(number, 0);
}

// --- Track view ----------------------------------------------------------------------------

bool CTrackView::Build()
{
    m_filter = ReadFilter(GetParameters(), "TrackID");
    // This view is an observer of two kinds and the store a subject of several; the casts pick the
    // pair that belongs together.
    LinkObserver(static_cast<CTracksObserver*>(this), static_cast<CTracksSubject*>(&m_data));
    LinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(&m_data));
    AddColumns(*this, kTrackColumns);
    AddFieldColumns(kTrackFields);
    AddStoredRows();
    return true;
}

void CTrackView::AddStoredRows()
{
    uint32_t activeTrack = kAll;
    bool found = false;
    // The first active event in store order names the track to mark. The walk goes on to the end,
    // but found keeps the first result: with active events on track 7 and then on track 9, track 7
    // is marked.
    for (CBaseEvent* e = m_data.GetFirstEvent(); e != nullptr; e = m_data.GetNextEvent()) {
        if (!found && !e->IsDeleted() && !e->IsTemplate() && e->IsActive()) {
            activeTrack = e->m_trackId;
            found = true;
        }
    }
    for (CBaseTrack* t = m_data.GetFirstTrack(); t != nullptr; t = m_data.GetNextTrack()) {
        // Either flag is enough to leave the track out, even when the filter names it.
        if ((t->m_flags & (kTrackUnlisted | CBaseTrack::kFlagDeleted)) != 0 || t->IsTemplate())
            continue;
        if (m_filter != kAll && m_filter != t->m_id)
            continue;
        auto row = std::make_unique<CTrackViewRow>(*t);
        // found is tested as well, so that without an active event no track is marked, whatever
        // its id.
        row->m_active = found && t->m_id == activeTrack;
        row->FillCells(m_data);
        AddRow(std::move(row));
    }
}

void CTrackView::Update(int action, CBaseTrack* track, int, int)
{
    // Handled before the null test below, because a reload concerns no single track and the
    // pointer is not needed for it.
    if (action == kRowsAll) {
        Relist(*this, [this] { AddStoredRows(); });
        return;
    }
    if (track == nullptr || (track->m_flags & kTrackUnlisted) != 0)
        return;
    // The filter is tested for additions alone: a changed or removed track that was filtered out
    // has no row, and PublishObject drops it.
    if (action == kRowsAdded && m_filter != kAll && m_filter != track->m_id)
        return;
    PublishObject<CTrackViewRow>(*this, m_data, action, *track, track->m_id,
                                 [track] { return std::make_unique<CTrackViewRow>(*track); });
}

void CTrackView::Update(int action, CBaseEvent* event, int, int)
{
    // An event below another event leaves the mark as it is; only root events are looked at here.
    if (event == nullptr || event->m_parentId != CBaseEvent::kNone || action < kRowsAdded || action > kRowsRemoved)
        return;
    auto* row = static_cast<CTrackViewRow*>(FindRow(event->m_trackId));
    // The row's track is looked up again: it may have been replaced since the row was filled.
    CBaseTrack* track = m_data.GetTrack(event->m_trackId);
    if (row == nullptr || track == nullptr)
        return;
    // From all the track's events, the changed one as told: renaming an inactive event must not
    // take the mark another event gives.
    bool active = action != kRowsRemoved && event->IsActive();
    // Not entered when the changed event itself makes the track active. Otherwise another active
    // event on the same track is sought, leaving out the changed one by id because the store may
    // still hold it. If event 1 on track 7 is removed while event 2 on track 7 is active, the
    // track keeps its mark.
    for (const CBaseEvent* e = m_data.GetFirstEvent(); e != nullptr && !active; e = m_data.GetNextEvent())
        active = e->m_id != event->m_id && e->m_trackId == event->m_trackId && !e->IsDeleted() && !e->IsTemplate() &&
                 e->IsActive();
    row->m_active = active;
    row->SetObject(*track);
    row->FillCells(m_data);
    // Sent as changed whatever happened to the event, since the track's own row stays.
    SendRowsToClients(kRowsChanged, {row});
}

// --- Event view ----------------------------------------------------------------------------

bool CEventView::Build()
{
    m_filter = ReadFilter(GetParameters(), "EventID");
    // Without the parameter this stays 0, and the children of the filtered event are listed too.
    m_onlyRoot = 0;
    GetParameters().GetInt("OnlyEventRoot", m_onlyRoot);
    LinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(&m_data));
    AddColumns(*this, kEventColumns);
    AddFieldColumns(kEventFields);
    AddStoredRows();
    return true;
}

bool CEventView::IsListed(const CBaseEvent& event) const
{
    // Filter 5 lists event 5 and the events whose parent is 5, but nothing deeper. A nonzero
    // "OnlyEventRoot" leaves event 5 alone. Without a filter every event passes and
    // "OnlyEventRoot" has no effect.
    return m_filter == kAll || m_filter == event.m_id || (m_filter == event.m_parentId && m_onlyRoot == 0);
}

void CEventView::AddStoredRows()
{
    for (CBaseEvent* e = m_data.GetFirstEvent(); e != nullptr; e = m_data.GetNextEvent())
        if (!e->IsDeleted() && !e->IsTemplate() && IsListed(*e))
            AddFilledRow(*this, m_data, std::make_unique<CEventViewRow>(*e, GetParameters()));
}

void CEventView::Update(int action, CBaseEvent* event, int, int)
{
    if (action == kRowsAll) {
        Relist(*this, [this] { AddStoredRows(); });
        return;
    }
    // IsListed is asked for additions alone; a change or removal of an event without a row is
    // dropped in PublishObject.
    if (event == nullptr || (action == kRowsAdded && !IsListed(*event)))
        return;
    PublishObject<CEventViewRow>(*this, m_data, action, *event, event->m_id,
                                 [this, event] { return std::make_unique<CEventViewRow>(*event, GetParameters()); });
}

// --- Run view ------------------------------------------------------------------------------

bool CRunView::Build()
{
    // "UniqueID" is compared with the run's own id here, not with the id of its event.
    m_filter = ReadFilter(GetParameters(), "UniqueID");
    LinkObserver(static_cast<CRunsObserver*>(this), static_cast<CRunsSubject*>(&m_data));
    AddColumns(*this, kRunColumns);
    AddFieldColumns(kRunFields);
    AddStoredRows();
    return true;
}

void CRunView::AddStoredRows()
{
    // Deleted runs and templates are skipped even if the filter names them.
    for (CBaseRun* r = m_data.GetFirstRun(); r != nullptr; r = m_data.GetNextRun())
        if (!r->IsDeleted() && !r->IsTemplate() && (m_filter == kAll || m_filter == r->m_id))
            AddFilledRow(*this, m_data, std::make_unique<CRunViewRow>(*r, GetParameters()));
}

void CRunView::Update(int action, CBaseRun* run, int, int)
{
    if (action == kRowsAll) {
        Relist(*this, [this] { AddStoredRows(); });
        return;
    }
    if (run == nullptr)
        return;
    // The factory is called inside PublishObject, and just for an added run that has no row yet,
    // so it can capture the plain pointer.
    PublishObject<CRunViewRow>(*this, m_data, action, *run, run->m_id,
                               [this, run] { return std::make_unique<CRunViewRow>(*run, GetParameters()); });
}

// --- Merge view ----------------------------------------------------------------------------

bool CMergeView::Build()
{
    m_filter = ReadFilter(GetParameters(), "UniqueID");
    LinkObserver(static_cast<CMergesObserver*>(this), static_cast<CMergesSubject*>(&m_data));
    AddColumns(*this, kMergeColumns);
    AddStoredRows();
    return true;
}

void CMergeView::AddStoredRows()
{
    // One of three reasons keeps a merge out: it is deleted, it bears the template name, or the
    // filter names another id. Runs and events are asked IsTemplate instead of being told by name.
    for (CBaseMerge* m = m_data.GetFirstMerge(); m != nullptr; m = m_data.GetNextMerge())
        if (!m->IsDeleted() && m->m_name != kMergeTemplate && (m_filter == kAll || m_filter == m->m_id))
            AddFilledRow(*this, m_data, std::make_unique<CMergeViewRow>(*m));
}

void CMergeView::Update(int action, CBaseMerge* merge, int, int)
{
    if (action == kRowsAll) {
        Relist(*this, [this] { AddStoredRows(); });
        return;
    }
    if (merge == nullptr)
        return;
    PublishObject<CMergeViewRow>(*this, m_data, action, *merge, merge->m_id,
                                 [merge] { return std::make_unique<CMergeViewRow>(*merge); });
}

// --- Translation view ----------------------------------------------------------------------

bool CTxTranslationView::Build()
{
    // Translations have no filter parameter, so AddStoredRows lists whatever the store holds.
    LinkObserver(static_cast<CTxTranslationsObserver*>(this), static_cast<CTxTranslationsSubject*>(&m_data));
    AddColumns(*this, kTxTranslationColumns);
    AddStoredRows();
    return true;
}

void CTxTranslationView::AddStoredRows()
{
    // The position of this walk is kept in the store, so nothing called from the loop may walk the
    // translations itself. The row's FillCells reads its own object and leaves the store alone.
    for (CBaseTxTranslation* t = m_data.GetFirstTxTranslation(); t != nullptr; t = m_data.GetNextTxTranslation())
        AddFilledRow(*this, m_data, std::make_unique<CTxTranslationViewRow>(*t));
}

void CTxTranslationView::Update(int action, CBaseTxTranslation* translation, int, int)
{
    if (action == kRowsAll) {
        Relist(*this, [this] { AddStoredRows(); });
        return;
    }
    if (translation == nullptr)
        return;
    // The id passed here is the one the row's constructor uses, so a later change or removal of
    // the same translation finds its row.
    PublishObject<CTxTranslationViewRow>(*this, m_data, action, *translation, translation->m_id, [translation] {
        return std::make_unique<CTxTranslationViewRow>(*translation);
    });
}

}  // namespace ravelo
