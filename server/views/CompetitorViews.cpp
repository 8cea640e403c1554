/*
 * Builds the lists of competitors that clients see: by event or run, by class with head counts,
 * for the runs and groups below one event, and combined for a run and its event. Build reads
 * "UniqueID", attaches to the sources and adds columns, and the cells a row writes later must
 * follow those columns one for one. After that, the Update methods turn notifications into
 * refilled rows and messages. Owners are kept as ids and looked up again, so one that has gone
 * gives null. Some rows do hold competitor pointers, and these are set again before a refill.
 */
#include "server/views/CompetitorViews.h"

#include <algorithm>
#include <cstdlib>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Merge.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultRow.h"

namespace ravelo {

namespace {

// Means that no "UniqueID" was given. With every bit set it also has the event bit, so it is taken
// for an event id and the store lookup decides.
constexpr uint32_t kNone = 0xFFFFFFFF;
// This id has bit 31 and no other, so it takes the same path as an event id; comparing with it
// selects the short set of columns and cells.
constexpr uint32_t kCompetitorDatabase = 0x80000000;
constexpr uint8_t kFullName = 255;

bool IsPlaceholder(const CBaseCompetitor& competitor) { return competitor.m_lastName == kClassPlaceholder; }

uint32_t ReadUniqueId(const CParameters& parameters)
{
    // Set before the read, so the id has a defined value even if the parameter leaves it
    // untouched.
    uint32_t id = kNone;
    parameters.GetUInt("UniqueID", id);
    return id;
}

// Every competitor of the container in its order; nothing without one.
template <class F>
void ForEachCompetitor(CBaseCompetitorContainer* container, F call)
{
    if (container == nullptr)
        return;
    // The position of the walk lives in the container, so the callback must not start another walk
    // over the same one: GetNext would go on from the inner position.
    for (CBaseCompetitor* c = container->GetFirst(); c != nullptr; c = container->GetNext())
        call(*c);
}

// The competitors of the event or run the store holds under the id; null without one.
CBaseCompetitorContainer* OwnContainer(CBaseDataCommInterface& data, uint32_t ownerId)
{
    // The id's bits tell the kind of owner, the event bit first, so an id with both bits is looked
    // up as an event. An id with neither gives null, which ForEachCompetitor takes as an empty
    // list.
    if ((ownerId & CBaseEvent::kEventIdBit) != 0) {
        CBaseEvent* event = data.GetEvent(ownerId);
        return event != nullptr ? event->GetCompetitorContainer() : nullptr;
    }
    if ((ownerId & CBaseRun::kRunIdBit) != 0) {
        CBaseRun* run = data.GetRun(ownerId);
        return run != nullptr ? run->GetCompetitorContainer() : nullptr;
    }
    return nullptr;
}

}  // namespace

// --- Competitor view ------------------------------------------------------------------------

CCompetitorViewRow::CCompetitorViewRow(CBaseCompetitor& competitor, bool fullSet)
    : CObjectViewRow(competitor.m_id, competitor), m_fullSet(fullSet)
{
}

void CCompetitorViewRow::FillCells(CBaseDataCommInterface& data)
{
    // Cells are appended, so the old ones go first. m_fullSet has to agree with the flag given to
    // AddCompetitorColumns, or cells and headers no longer line up.
    Clear();
    WriteCompetitorCells(data, *m_object, m_fullSet, kFullName, 0, false,
                         CResultRow::GetStatusLabel(m_object->m_status, 0));
}

bool CCompetitorView::Build()
{
    m_uniqueId = ReadUniqueId(GetParameters());
    CCompetitorsSubject* owner = nullptr;
    if ((m_uniqueId & CBaseEvent::kEventIdBit) != 0)
        owner = m_data.GetEvent(m_uniqueId);
    else if ((m_uniqueId & CBaseRun::kRunIdBit) != 0)
        owner = m_data.GetRun(m_uniqueId);
    if (owner == nullptr)
        return false;
    // Attaching can notify at once. m_built is still false then, so those calls return early and
    // the listing below adds the rows once.
    AttachSubject(owner);
    m_idFilter = SCompetitorFilter::Read(GetParameters());
    GetParameters().GetString("FilterClass", m_classFilter);
    LinkObserver(static_cast<CTxTranslationsObserver*>(this), static_cast<CTxTranslationsSubject*>(&m_data));
    // MakeRow makes the same comparison for its rows, so the two must be changed together.
    AddCompetitorColumns(m_uniqueId != kCompetitorDatabase);
    AddListedRows();
    m_built = true;
    return true;
}

CBaseCompetitorContainer* CCompetitorView::Container() const { return OwnContainer(m_data, m_uniqueId); }

// The first listing and later changes share this test, so a row appears under the same rules
// either way. Both filters must pass: with ids "12,15" and class "A", competitor 12 of class "B"
// is not shown, nor is competitor 13 of class "A".
bool CCompetitorView::IsShown(const CBaseCompetitor& competitor) const
{
    if (!m_idFilter.Passes(competitor.m_id))
        return false;
    if (!m_classFilter.empty() && competitor.m_class != m_classFilter)
        return false;
    return !IsPlaceholder(competitor);
}

std::unique_ptr<CCompetitorViewRow> CCompetitorView::MakeRow(CBaseCompetitor& competitor) const
{
    return std::make_unique<CCompetitorViewRow>(competitor, m_uniqueId != kCompetitorDatabase);
}

void CCompetitorView::AddListedRows()
{
    ForEachCompetitor(Container(), [this](CBaseCompetitor& c) {
        if (IsShown(c))
            AddRow(MakeRow(c))->FillCells(m_data);
    });
}

void CCompetitorView::Update(int action, CCompetitorsSubject*, int, int)
{
    CBaseCompetitorContainer* container = Container();
    if (!m_built || container == nullptr)
        return;
    if (action == kRowsAll) {
        // A reload: the rows would point at competitors gone. Every row goes out, not only new ones,
        // since the client keeps only the rows a 0x8024 carries.
        DeleteAllRows();
        AddListedRows();
        if (GetClientCount() > 0)
            SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
        return;
    }
    // The test and the row factory of the first listing go in as callbacks, next to the
    // container's own lists of changed and deleted competitors. The outcome gathers in m_changes
    // until Send.
    m_changes.Collect<CCompetitorViewRow>(
        *this, m_data, action, container->GetChanged(), container->GetDeleted(),
        [this](const CBaseCompetitor& c) { return IsShown(c); }, [this](CBaseCompetitor& c) { return MakeRow(c); });
    m_changes.Send(*this);
}

// The action is not looked at: whatever happened to the translation, the rows are filled from the
// store's present state. One translation can touch several rows, since every competitor that
// carries the number is visited.
void CCompetitorView::Update(int, CBaseTxTranslation* translation, int, int)
{
    CBaseCompetitorContainer* container = Container();
    if (!m_built || container == nullptr || translation == nullptr)
        return;
    const uint32_t number = GetTransponderNumber(translation->m_id);
    ForEachCompetitor(container, [&](CBaseCompetitor& c) {
        // Both sides pass through GetTransponderNumber, so numbers are compared and not the raw
        // stored values. One matching transponder is enough; a competitor without transponders
        // never matches.
        const bool carries = std::any_of(c.m_transponders.begin(), c.m_transponders.end(),
                                         [&](uint32_t t) { return GetTransponderNumber(t) == number; });
        auto* row = carries ? static_cast<CCompetitorViewRow*>(FindRow(c.m_id)) : nullptr;
        // Null for a competitor without this transponder, and also for one that the filters keep
        // off the list.
        if (row == nullptr)
            return;
        row->SetObject(c);
        row->FillCells(m_data);
        m_changes.changed.push_back(row);
    });
    m_changes.Send(*this);
}

// --- Class view -----------------------------------------------------------------------------

void CCompetitorClassViewRow::FillCells(CBaseDataCommInterface&)
{
    Clear();
    WriteStringCell(m_class, 0);
    WriteIntegerCell(m_count, 0);
}

bool CCompetitorClassView::Build()
{
    m_ownerId = ReadUniqueId(GetParameters());
    if ((m_ownerId & CBaseEvent::kEventIdBit) != 0 || (m_ownerId & CBaseRun::kRunIdBit) != 0) {
        // The two getters return different pointer types, so both arms are cast to the shared base
        // to give the conditional a single type.
        CCompetitorsSubject* owner = (m_ownerId & CBaseEvent::kEventIdBit) != 0
                                         ? static_cast<CCompetitorsSubject*>(m_data.GetEvent(m_ownerId))
                                         : static_cast<CCompetitorsSubject*>(m_data.GetRun(m_ownerId));
        if (owner == nullptr)
            return false;
        CCompetitorsObserver::AttachSubject(owner);
    } else if (CBaseMerge* merge = (m_ownerId & CBaseMerge::kMergeIdBit) != 0 ? m_data.GetMerge(m_ownerId) : nullptr) {
        CMergeRowsObserver::AttachSubject(merge);
    } else {
        return false;
    }
    AddColumnGroup("lgLabel_Competitor_Columns");
    AddColumn(kCellString, "lgHeader_Class", 150, 0, true, false);
    AddColumn(kCellInteger, "lgHeader_Count", 50, 1, true, false);
    // The first refresh records every class as added. Those entries are cleared because the rows
    // already belong to the view being built; otherwise the next Send would announce them again.
    RefreshRows();
    m_changes.Clear();
    m_built = true;
    return true;
}

void CCompetitorClassView::Count(const std::string& className, bool counted)
{
    // The reference goes into the map itself: an unknown class gets a null entry, and assigning
    // row below stores the new row there.
    CCompetitorClassViewRow*& row = m_classes[className];
    if (row == nullptr) {
        row = static_cast<CCompetitorClassViewRow*>(
            AddRow(std::make_unique<CCompetitorClassViewRow>(m_nextRowId++, className)));
        m_changes.added.push_back(row);
    } else if (row->m_presence == 0) {
        // Presence 0 on a held row marks its first entry in this pass, so the row is recorded once
        // however many competitors follow. It is recorded even if its count ends up the same.
        m_changes.changed.push_back(row);
    }
    // A class with its placeholder and two competitors ends with presence 3 and count 2. With the
    // placeholder alone it has presence 1 and count 0, and stays listed.
    ++row->m_presence;
    if (counted)
        ++row->m_count;
    row->FillCells(m_data);
}

void CCompetitorClassView::RefreshRows()
{
    // The counts start again from zero but the rows stay, so a class that is still there keeps its
    // row id. A class with presence 0 after the recount is swept out at the end.
    for (auto& [name, row] : m_classes) {
        row->m_count = 0;
        row->m_presence = 0;
    }
    // An owner gone from the store counts nothing: every class goes.
    if ((m_ownerId & CBaseMerge::kMergeIdBit) != 0) {
        if (auto* merge = dynamic_cast<CMerge*>(m_data.GetMerge(m_ownerId)))
            for (CBaseMergeRow* r = merge->GetFirstRow(); r != nullptr; r = merge->GetNextRow())
                Count(r->m_class, false);
    } else {
        ForEachCompetitor(OwnContainer(m_data, m_ownerId), [this](CBaseCompetitor& c) {
            // Hidden competitors are skipped before Count and add no presence either, so a class
            // made up of hidden ones has no row.
            if (!c.IsHidden())
                Count(c.m_class, !IsPlaceholder(c));
        });
    }
    for (auto it = m_classes.begin(); it != m_classes.end();) {
        if (it->second->m_presence == 0) {
            // Out of the map at once: a class that comes back gets a new row and id.
            m_changes.Remove(*this, it->second);
            it = m_classes.erase(it);
        } else {
            ++it;
        }
    }
}

void CCompetitorClassView::Update(int action, CCompetitorsSubject*, int, int) { OnChanged(action); }

void CCompetitorClassView::Update(int action, CMergeRowsSubject*, int, int) { OnChanged(action); }

void CCompetitorClassView::OnChanged(int action)
{
    if (!m_built)
        return;
    // The recount runs for a reload too, because it brings up to date the rows that the full
    // message carries.
    RefreshRows();
    if (action == kRowsAll) {
        // All rows: a client drops every row that a 0x8024 does not carry.
        m_changes.Clear();
        if (GetClientCount() > 0)
            SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
        return;
    }
    m_changes.Send(*this);
}

// --- Event-competitor view ------------------------------------------------------------------

void CEventCompetitorViewRow::FillCells(CBaseDataCommInterface& data)
{
    Clear();
    const CBaseRun* run = m_runId != kNoRun ? data.GetRun(m_runId) : nullptr;
    const CBaseEvent* group = data.GetEvent(m_groupId);
    // A run's competitor is sought among the run's own, without falling back to the group: once
    // the run is gone the container is null and the row stays empty.
    CBaseCompetitorContainer* container = OwnContainer(data, m_runId != kNoRun ? m_runId : m_groupId);
    const CBaseCompetitor* competitor = container != nullptr ? container->GetCompetitor(m_competitorId) : nullptr;
    if (competitor == nullptr || group == nullptr)
        return;
    WriteCompetitorCells(data, *competitor, true, kFullName, 0, false,
                         CResultRow::GetStatusLabel(competitor->m_status, 0));
    WriteDWordCell(competitor->m_id, 0);
    WriteStringCell(group->m_name, 0);
    WriteDWordCell(group->m_id, 0);
    // A group's own competitor gets an empty run name and run id 0, so the row still has a cell
    // for each column.
    WriteStringCell(run != nullptr ? run->m_name : std::string(), 0);
    WriteDWordCell(run != nullptr ? run->m_id : 0, 0);
}

bool CEventCompetitorView::Build()
{
    m_eventId = ReadUniqueId(GetParameters());
    // FillCells writes the full set, so the columns are the full set too. The five columns after
    // it follow the order of that method's last five cells.
    AddCompetitorColumns(true);
    AddColumn(kCellDWord, "lgHeader_CompetitorID", 40, 1, false, false);
    AddColumnGroup("lgHeader_Group");
    AddColumn(kCellString, "lgHeader_Group", 40, 1, true, false);
    AddColumn(kCellDWord, "lgHeader_GroupID", 40, 1, false, false);
    AddColumnGroup("lgHeader_Run");
    AddColumn(kCellString, "lgHeader_Run", 40, 1, true, false);
    AddColumn(kCellDWord, "lgHeader_RunID", 40, 1, false, false);
    BuildRows();
    return true;
}

void CEventCompetitorView::BuildRows()
{
    // Attaching below can call Update at once. Without this flag that call would delete the rows
    // and start a second BuildRows inside this one.
    m_building = true;
    // Shared by all calls of add, so the ids run on: two runs with 3 and 2 competitors take 0 to
    // 4, and the first competitor of a group gets 5.
    uint32_t next = 0;
    const auto add = [&](CBaseCompetitorContainer* container, CBaseRun* run, CBaseEvent& group) {
        const uint32_t runId = run != nullptr ? run->m_id : CEventCompetitorViewRow::kNoRun;
        ForEachCompetitor(container, [&](CBaseCompetitor& c) {
            auto row = std::make_unique<CEventCompetitorViewRow>(next++, c.m_id, runId, group.m_id);
            row->FillCells(m_data);
            AddRow(std::move(row));
        });
    };
    // The store's cursors are shared: the runs and events are taken first, attached after.
    std::vector<CBaseRun*> runs;
    for (CBaseRun* r = m_data.GetFirstRun(); r != nullptr; r = m_data.GetNextRun())
        if (!r->IsTemplate() && r->GetEvent() != nullptr && r->GetEvent()->m_parentId == m_eventId)
            runs.push_back(r);
    std::vector<CBaseEvent*> groups;
    for (CBaseEvent* e = m_data.GetFirstEvent(); e != nullptr; e = m_data.GetNextEvent())
        if (e->m_parentId == m_eventId)
            groups.push_back(e);
    for (CBaseRun* run : runs) {
        // Attached before its container is read, because attaching is what loads the competitors.
        AttachSubject(run);
        add(run->GetCompetitorContainer(), run, *run->GetEvent());
    }
    for (CBaseEvent* group : groups) {
        AttachSubject(group);
        add(group->GetCompetitorContainer(), nullptr, *group);
    }
    m_building = false;
}

void CEventCompetitorView::Update(int action, CCompetitorsSubject*, int, int)
{
    // Additions and removals change the list as much as changes do.
    if (m_building || action < kRowsAdded || action > kRowsRemoved)
        return;
    // The old rows must go first, since BuildRows gives out ids from 0 again.
    DeleteAllRows();
    BuildRows();
    if (GetClientCount() > 0)
        SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
}

// --- Combined competitors view --------------------------------------------------------------

std::string CCombinedCompetitorViewRow::GetKey() const
{
    return m_competitor != nullptr ? m_competitor->m_registration : std::string();
}

void CCombinedCompetitorViewRow::FillCells(CBaseDataCommInterface& data)
{
    Clear();
    if (m_competitor == nullptr)
        return;
    WriteCompetitorCells(data, *m_competitor, m_fullSet, kFullName, 0, false,
                         CResultRow::GetStatusLabel(m_competitor->m_status, 0));
    std::string owner;
    if ((m_ownerId & CBaseEvent::kEventIdBit) != 0) {
        if (const CBaseEvent* event = data.GetEvent(m_ownerId))
            owner = event->m_name;
    } else if ((m_ownerId & CBaseRun::kRunIdBit) != 0) {
        if (const CBaseRun* run = data.GetRun(m_ownerId))
            owner = run->m_name;
    }
    // The cell's value is the owner's id and its text the owner's name, which is empty once the
    // store no longer holds the owner.
    WriteDWordCell(m_ownerId, 0, owner.c_str());
    WriteDWordCell(m_competitor->m_id, 0, std::to_string(m_competitor->m_id).c_str());
}

bool CCombinedCompetitorView::Build()
{
    m_runId = ReadUniqueId(GetParameters());
    CBaseRun* run = m_data.GetRun(m_runId);
    CBaseEvent* event = run != nullptr ? m_data.GetEvent(run->m_eventId) : nullptr;
    if (event == nullptr)
        return false;
    // This id and m_fullSet are set before the attachments: a notification from AttachSubject can
    // lead straight to UpdateRows, which reads both.
    m_eventId = event->m_id;
    // Rows and cells make the same choice of competitor set.
    m_fullSet = m_runId != kCompetitorDatabase;
    AttachSubject(run);
    AttachSubject(event);
    AddCompetitorColumns(m_fullSet);
    AddColumn(kCellDWord, "lgHeader_Run_or_Group", 100, 0, true, false);
    AddColumn(kCellDWord, "lgHeader_CompetitorID", 100, 0, false, false);
    return true;
}

CCombinedCompetitorViewRow* CCombinedCompetitorView::RowFor(const std::string& key,
                                                            std::map<std::string, CCombinedCompetitorViewRow*>& seen)
{
    CCombinedCompetitorViewRow*& row = m_byRegistration[key];
    if (row == nullptr) {
        row = static_cast<CCombinedCompetitorViewRow*>(
            AddRow(std::make_unique<CCombinedCompetitorViewRow>(m_nextRowId++, m_fullSet)));
        m_changes.added.push_back(row);
    }
    // The map passed in is the caller's copy from before the pass. Taking the key out marks the
    // registration as still in use, and what is left at the end has gone.
    seen.erase(key);
    return row;
}

void CCombinedCompetitorView::UpdateRows()
{
    std::map<std::string, CCombinedCompetitorViewRow*> before = m_byRegistration;
    // Each held row's cells as sent: only a row whose cells end up different goes out as changed.
    std::map<const CCombinedCompetitorViewRow*, std::string> sent;
    // The bytes are copied because FillCells writes the row's cells anew.
    for (const auto& [key, row] : m_byRegistration)
        sent[row].assign(reinterpret_cast<const char*>(row->GetData()), row->GetLength());
    const auto take = [&](CBaseCompetitorContainer* container, uint32_t ownerId) {
        ForEachCompetitor(container, [&](CBaseCompetitor& c) {
            // A competitor without a registration matches no other: a row of its own, keyed by
            // owner and id behind a byte no registration holds.
            const std::string key = c.m_registration.empty()
                                        ? std::string(1, '\0') + std::to_string(ownerId) + "/" + std::to_string(c.m_id)
                                        : c.m_registration;
            CCombinedCompetitorViewRow* row = RowFor(key, before);
            row->m_competitor = &c;
            row->m_ownerId = ownerId;
            row->FillCells(m_data);
        });
    };
    // The event comes first so that the run can overwrite it. If both have registration "AB1", the
    // row is filled from the event, then from the run, and ends with the run's competitor and
    // owner id.
    take(OwnContainer(m_data, m_eventId), m_eventId);
    take(OwnContainer(m_data, m_runId), m_runId);
    for (const auto& [key, row] : before) {
        m_byRegistration.erase(key);
        m_changes.Remove(*this, row);
    }
    for (const auto& [key, row] : m_byRegistration) {
        const auto held = sent.find(row);
        // A row made in this pass has no entry in sent, so it goes out as added and not as changed
        // too. A row filled twice is compared once, with its final cells.
        if (held != sent.end() &&
            held->second != std::string_view(reinterpret_cast<const char*>(row->GetData()), row->GetLength()))
            m_changes.changed.push_back(row);
    }
}

void CCombinedCompetitorView::Update(int, CCompetitorsSubject*, int, int)
{
    // Without its run the view has nothing to combine; an event gone takes its rows with it.
    if (m_data.GetRun(m_runId) == nullptr)
        return;
    UpdateRows();
    m_changes.Send(*this, {kRowsRemoved, kRowsAdded, kRowsChanged});
}

}  // namespace ravelo
