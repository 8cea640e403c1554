/*
 * Keeps a client-side copy of one run's lap rows and section results, fills it from the result
 * manager's messages and tells the attached observers what changed. The first observer triggers
 * the requests, OnMessage hands each answer to its reader, and the last observer to leave empties
 * the copy. m_rows owns the rows by key, while m_ordered holds bare pointers to the listed ones,
 * so a row must leave m_ordered before it is deleted. Observers may clear the view during a
 * notification; DropRows raises m_generation so that readers can notice. Edits go the other way,
 * through a change set that Commit sends.
 */
#include "framework/views/RMLapView.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Data.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Run.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMData.h"
#include "framework/views/RMMessages.h"

namespace ravelo {

namespace {

// The value a sort column compares; false for a column that compares nothing.
bool ColumnValue(const CRMLapViewRow& row, int column, int64_t& value)
{
    // On false the value stays untouched, so SortOrdered, which starts it at 0, sees a tie on
    // every row and falls back to the passing time. Columns 1 and 2 share the competitor id, 5 and
    // 6 the lap time.
    switch (column) {
    case 1:
    case 2:
        value = row.m_competitorId;
        return true;
    case 3:
        value = row.m_lapCount;
        return true;
    case 4:
        value = row.m_lead;
        return true;
    case 5:
    case 6:
        value = row.m_lapTime;
        return true;
    case 7:
        value = row.m_elapsedTime;
        return true;
    case 8:
        value = row.m_passingTime;
        return true;
    case 9:
        value = row.m_hits;
        return true;
    case 10:
        value = row.m_strength;
        return true;
    case 11:
        value = row.m_noise;
        return true;
    case 12:
        value = row.m_photocellTime;
        return true;
    case 13:
        value = row.GetTransponder();
        return true;
    default:
        return false;
    }
}

}  // namespace

// --- Observer side -------------------------------------------------------------

CRMLapViewObserver::~CRMLapViewObserver() { DetachAllSubjects(this); }

void CRMLapViewObserver::AttachLapView(CRMLapView* view)
{
    if (view != nullptr)
        view->AddObserver(this);
}

void CRMLapViewObserver::DetachLapView(CRMLapView* view, bool tellServer)
{
    // A view gone with the data (a lost link) has left its observers already: the pointer a
    // holder kept is not followed.
    if (view != nullptr && IsAttachedTo(view))
        view->Leave(this, tellServer);
}

// --- The view ----------------------------------------------------------------------

CRMLapView::CRMLapView(uint32_t runId, uint32_t kind, CRMData& data) : m_runId(runId), m_kind(kind), m_data(data) {}

// DetachRun looks the run up through m_data, so the data copy and its store must still exist when
// a view is destroyed.
CRMLapView::~CRMLapView()
{
    DetachAllObservers(this);
    DetachRun();
}

// Looked up by id on each call, so the view holds no run pointer that could go stale. Callers must
// expect null, which also comes back when the object found is not a CRun.
CRun* CRMLapView::GetRun() const { return dynamic_cast<CRun*>(m_data.GetData()->GetRun(m_runId)); }

CRMLapViewRow* CRMLapView::FindRow(uint32_t key) const
{
    const auto it = m_rows.find(key);
    return it == m_rows.end() ? nullptr : it->second.get();
}

void CRMLapView::AddObserver(CRMLapViewObserver* observer)
{
    if (observer == nullptr || HasObserver(observer))
        return;
    LinkBoth(this, observer);
    // Only the first observer causes requests; later ones share the copy. They hear
    // OnLapViewLoaded here once a full set of rows has been read, and before that together with
    // the others from ReadAllRows.
    if (GetObserverCount() == 1) {
        // A view whose run is gone has nobody to ask.
        if (GetRun() == nullptr)
            return;
        // Following the run is what brings the calls to Update, which keeps the rows' competitor
        // pointers from outliving the competitors.
        AttachRun();
        SendRunId(RM_LAPVIEW_ALL_ROWS);
        SendRunId(RM_LAPVIEW_SECTION_RESULTS);
    } else if (m_loaded) {
        observer->OnLapViewLoaded(*this);
    }
}

void CRMLapView::Leave(CRMLapViewObserver* observer, bool tellServer)
{
    if (observer == nullptr || !HasObserver(observer))
        return;
    UnlinkBoth(this, observer);
    if (GetObserverCount() != 0)
        return;
    // The server is told only when the last observer leaves, since all of them share one
    // subscription. The local rows go in either case, and the next first observer asks for them
    // afresh.
    if (tellServer) {
        DetachRun();
        std::unique_ptr<CMessage> message = m_data.CreateMessage(RM_LAPVIEW_CLOSE);
        message->Write(m_runId).Write(m_kind);
        m_data.Send(std::move(message));
    }
    m_sectionResults.clear();
    DropRows();
}

void CRMLapView::AttachRun()
{
    CRun* run = GetRun();
    if (run != nullptr && !IsAttachedTo(run))
        AttachSubject(run);
}

void CRMLapView::DetachRun()
{
    // A deleted run has already let go of this view.
    CRun* run = GetRun();
    if (run != nullptr && IsAttachedTo(run))
        DetachSubject(run);
}

void CRMLapView::SendRunId(uint16_t type)
{
    std::unique_ptr<CMessage> message = m_data.CreateMessage(type);
    message->Write(m_runId);
    m_data.Send(std::move(message));
}

void CRMLapView::Update(int action, CCompetitorsSubject*, int, int)
{
    if (action != 3)
        return;
    CRun* run = GetRun();
    CBaseCompetitorContainer* container = run != nullptr ? run->GetCompetitorContainer() : nullptr;
    if (container == nullptr)
        return;
    // The deleted competitors are collected in a set first, so each row costs one lookup instead
    // of a pass over the deleted list. The pointers are only compared here, not followed.
    std::unordered_set<const CBaseCompetitor*> removed;
    CObjectVector<CBaseCompetitor>& deleted = container->GetDeleted();
    for (int i = 0; i < deleted.GetCount(); ++i)
        removed.insert(deleted.GetAt(static_cast<unsigned>(i)));
    // Every row, shown or not: a row keeps no pointer to a deleted competitor.
    for (auto& [key, row] : m_rows) {
        if (removed.count(row->m_competitor) != 0)
            row->m_competitor = nullptr;
    }
}

// --- Labels and links -------------------------------------------------------------

void CRMLapView::SetFlagText(CRMLapViewRow& row) const
{
    if ((row.m_flags & CRMLapViewRow::kFlagNoFlagText) != 0)
        return;
    const uint32_t type = row.GetFlagType();
    // A type other than 0 wins over the colour and is shifted before the lookup: type 2 asks for
    // the key of 16. Type 0 asks with the colour as it is. When there is no key, the text becomes
    // empty.
    const char* key = type != 0 ? GetFlagLanguageKey(type << 3) : GetFlagLanguageKey(row.GetFlagColour());
    row.m_text = key != nullptr ? TranslateDataText(key) : std::string();
}

void CRMLapView::Link(CRMLapViewRow& row) const
{
    // 0xFFFFFFFF stands for no competitor. The label then depends on the row's kind: a formatted
    // transponder number or a translated fixed text; kinds not listed keep the text they have.
    if (row.m_competitorId == 0xFFFFFFFF) {
        row.m_competitor = nullptr;
        switch (row.GetKind()) {
        case CRMLapViewRow::kKindTransponder: {
            char text[32];
            row.m_text = FormatTransponderNumber(text, sizeof text, row.GetTransponder());
            break;
        }
        case CRMLapViewRow::kKindPhotocell1:
        case CRMLapViewRow::kKindPhotocell2:
            row.m_text = TranslateDataText("lgLabel_Unassigned_Photocell");
            break;
        case CRMLapViewRow::kKindManual:
            row.m_text = TranslateDataText("lgLabel_Unassigned_Manual");
            break;
        case CRMLapViewRow::kKindCamera:
            row.m_text = TranslateDataText("lgLabel_Camera_Photocell");
            break;
        default:
            break;
        }
        return;
    }
    const CRun* run = GetRun();
    const CBaseCompetitorContainer* container = run != nullptr ? run->GetCompetitorContainer() : nullptr;
    // Null also while the run or its competitor list is missing. The row keeps its competitor id
    // in that case, so a later Link can still find the competitor.
    row.m_competitor = container != nullptr ? container->GetCompetitor(row.m_competitorId) : nullptr;
    if (row.m_competitor == nullptr)
        row.m_text.clear();
}

std::unique_ptr<CRMLapViewRow> CRMLapView::ReadRow(uint32_t key, CMessage& message) const
{
    auto row = std::make_unique<CRMLapViewRow>();
    row->m_key = key;
    // The body is consumed before the kind is looked at, so the message stands at the next row
    // whichever branch follows. Null means that the message could not be read, and callers stop
    // reading on it.
    if (!row->ReadServerBody(message))
        return nullptr;
    const uint32_t kind = row->GetKind();
    if (kind == CRMLapViewRow::kKindFlag)
        SetFlagText(*row);
    else if (kind != CRMLapViewRow::kKindOther5 && kind != CRMLapViewRow::kKindOther7)
        Link(*row);
    return row;
}

// --- Ordered rows ------------------------------------------------------------------

bool CRMLapView::Precedes(const CRMLapViewRow& a, const CRMLapViewRow& b) const
{
    // With column 3 ascending, rows of 4 and 5 laps are settled by the lap count; two rows of 4
    // laps go by passing time and, if that is equal too, by key.
    int64_t va = 0;
    int64_t vb = 0;
    if (ColumnValue(a, m_sortColumn, va) && ColumnValue(b, m_sortColumn, vb) && va != vb)
        return m_ascending ? va < vb : va > vb;
    if (a.m_passingTime != b.m_passingTime)
        return m_ascending ? a.m_passingTime < b.m_passingTime : a.m_passingTime > b.m_passingTime;
    return m_ascending && a.m_key < b.m_key;
}

void CRMLapView::Sort(int column, bool ascending)
{
    // The choice is kept, because later messages sort again with the same column and direction.
    m_sortColumn = column;
    m_ascending = ascending;
    SortOrdered();
}

void CRMLapView::SortOrdered()
{
    // The compared values are taken once per row, not once per comparison;
    // the order is that of Precedes.
    struct SSortKey {
        int64_t value;
        int64_t time;
        uint32_t key;
        CRMLapViewRow* row;
    };
    std::vector<SSortKey> keys;
    keys.reserve(m_ordered.size());
    for (CRMLapViewRow* row : m_ordered) {
        int64_t value = 0;
        ColumnValue(*row, m_sortColumn, value);
        keys.push_back(SSortKey{value, row->m_passingTime, row->m_key, row});
    }
    const bool ascending = m_ascending;
    std::sort(keys.begin(), keys.end(), [ascending](const SSortKey& a, const SSortKey& b) {
        if (a.value != b.value)
            return ascending ? a.value < b.value : a.value > b.value;
        if (a.time != b.time)
            return ascending ? a.time < b.time : a.time > b.time;
        // The key breaks ties only in ascending order. Descending, two rows equal in value and
        // time count as equivalent, which std::sort accepts, but their order among themselves is
        // then not fixed.
        return ascending && a.key < b.key;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        m_ordered[i] = keys[i].row;
}

bool CRMLapView::IsOrdered(const CRMLapViewRow* row) const
{
    // A search by address through the whole list, since a row's place depends on the current sort
    // and cannot be derived from its key.
    return std::find(m_ordered.begin(), m_ordered.end(), row) != m_ordered.end();
}

bool CRMLapView::TakeOutOfOrdered(const CRMLapViewRow* row)
{
    const auto it = std::find(m_ordered.begin(), m_ordered.end(), row);
    if (it == m_ordered.end())
        return false;
    m_ordered.erase(it);
    return true;
}

void CRMLapView::DropRows()
{
    // The bare pointers go before the rows they point to. Raising the generation marks row
    // pointers taken earlier as dead, also for a reader further up the call stack.
    m_ordered.clear();
    m_rows.clear();
    ++m_generation;
}

// --- Messages ----------------------------------------------------------------------

void CRMLapView::OnMessage(uint16_t type, CMessage& message)
{
    switch (type) {
    case RM_LAPVIEW_ALL_ROWS:
        ReadAllRows(message);
        break;
    case RM_LAPVIEW_NEW_ROW:
        ReadNewRow(message);
        break;
    case RM_LAPVIEW_CHANGED_ROWS:
        ReadChangedRows(message);
        break;
    case RM_LAPVIEW_ROW_SYNC:
        ReadRowSync(message);
        break;
    case RM_LAPVIEW_TIMELINE_PASSING:
        ReadTimelinePassing(message);
        break;
    case RM_LAPVIEW_SECTION_RESULT:
        ReadSectionResult(message);
        break;
    case RM_LAPVIEW_SECTION_RESULTS:
        ReadSectionResults(message);
        break;
    default:
        break;
    }
}

void CRMLapView::ReadAllRows(CMessage& message)
{
    m_loaded = true;
    const auto start = std::chrono::steady_clock::now();
    DropRows();
    uint32_t count = 0;
    message.Read(count);
    // The count bounds the loop; only the bytes that are there size the list.
    const uint32_t room = message.GetRemaining() / (4 + CRMLapViewRow::kServerBodySize);
    // If the message claims 1000000 rows but has bytes for 20, space for 20 is reserved; the loop
    // then ends at the first row that cannot be read.
    m_ordered.reserve(std::min(count, room));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = 0;
        message.Read(key);
        // A message that ends early is not discarded: the rows read so far are kept, sorted and
        // reported as loaded.
        std::unique_ptr<CRMLapViewRow> row = message.IsReadFailed() ? nullptr : ReadRow(key, message);
        if (row == nullptr)
            break;
        CRMLapViewRow* held = row.get();
        // try_emplace leaves a row already held in its place, so its pointer can still be taken
        // out of m_ordered before the assignment below deletes it.
        auto [it, inserted] = m_rows.try_emplace(key);
        if (!inserted)
            TakeOutOfOrdered(it->second.get());  // the same key twice: the later row wins
        it->second = std::move(row);
        if (held->IsTimed()) {
            m_ordered.push_back(held);
            m_latestTime = std::max(m_latestTime, held->m_passingTime);
        }
    }
    m_ordered.shrink_to_fit();
    // Rows were appended in message order; one sort at the end replaces a search for the right
    // place per row.
    SortOrdered();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    DebugPrint("All passigns in RMComm took %d msec.\r\n", static_cast<int>(ms));
    NotifyAll([this](CRMLapViewObserver* o) { o->OnLapViewLoaded(*this); });
}

void CRMLapView::ReadNewRow(CMessage& message)
{
    uint32_t key = 0;
    message.Read(key);
    if (message.IsReadFailed())
        return;
    // A key already held is read over its row, as a changed row is.
    if (CRMLapViewRow* held = FindRow(key)) {
        SChanges changes;
        if (UpdateRow(*held, message, changes))
            ReportUpdates(changes, true);
        return;
    }
    std::unique_ptr<CRMLapViewRow> read = ReadRow(key, message);
    if (read == nullptr)
        return;
    // The address stays good after the move into m_rows: the unique_ptr hands over ownership, the
    // row itself does not move.
    CRMLapViewRow* row = read.get();
    m_rows.emplace(key, std::move(read));
    // A row without a time is kept under its key, so later changes find it, but it is neither
    // listed nor reported.
    if (!row->IsTimed())
        return;
    const std::vector<CRMLapViewRow*> added{row};
    // A row earlier than the latest one is placed by walking back from the end. With times 80, 90,
    // 100 listed in that order and a new 90, the walk passes 100 and the old 90 and inserts before
    // both; these two are then reported as changed. A time equal to the latest takes the append
    // path below.
    if (row->m_passingTime < m_latestTime) {
        std::vector<CRMLapViewRow*> later;
        size_t at = m_ordered.size();
        while (at > 0 && m_ordered[at - 1]->m_passingTime >= row->m_passingTime) {
            later.push_back(m_ordered[at - 1]);
            --at;
        }
        m_ordered.insert(m_ordered.begin() + static_cast<std::ptrdiff_t>(at), row);
        // An observer that clears the view in the first pass deletes the rows in later, so the
        // second pass runs only if the generation is unchanged.
        const uint32_t generation = m_generation;
        NotifyAll([&](CRMLapViewObserver* o) { o->OnRowsAdded(*this, added); });
        if (generation == m_generation)
            NotifyAll([&](CRMLapViewObserver* o) { o->OnRowsChanged(*this, later); });
        return;
    }
    m_ordered.push_back(row);
    m_latestTime = row->m_passingTime;
    NotifyAll([&](CRMLapViewObserver* o) { o->OnRowsAdded(*this, added); });
}

bool CRMLapView::UpdateRow(CRMLapViewRow& row, CMessage& message, SChanges& changes)
{
    // Taken before the body overwrites it, since a changed passing time is what asks for a new
    // sort.
    const int64_t before = row.m_passingTime;
    if (!row.ReadServerBody(message))
        return false;
    if (row.GetKind() != CRMLapViewRow::kKindFlag)
        Link(row);
    // A photocell row can lose its time. It then leaves m_ordered but stays in m_rows, where a
    // later message can find it by key. After the notification the row is not touched again,
    // because an observer may have dropped it.
    if (row.IsPhotocell() && !row.IsTimed()) {
        if (TakeOutOfOrdered(&row)) {
            const std::vector<CRMLapViewRow*> removed{&row};
            NotifyAll([&](CRMLapViewObserver* o) { o->OnRowsRemoved(*this, removed); });
        }
        return true;
    }
    // A photocell row that has its time back, or gets its first one, is appended and ends up in
    // both lists, so observers hear of it as added and then as changed.
    if (row.IsPhotocell() && !IsOrdered(&row)) {
        m_ordered.push_back(&row);
        changes.added.push_back(&row);
    }
    changes.changed.push_back(&row);
    if (row.m_passingTime != before)
        changes.reorder = true;
    return true;
}

void CRMLapView::ReportUpdates(SChanges& changes, bool sortAdded)
{
    const uint32_t generation = m_generation;
    if (!changes.added.empty()) {
        // Sorted before the observers are told, so that they find the added rows at their final
        // places.
        if (sortAdded)
            SortOrdered();
        NotifyAll([&](CRMLapViewObserver* o) { o->OnRowsAdded(*this, changes.added); });
    }
    // An observer that cleared the view took the rows with it.
    if (changes.changed.empty() || generation != m_generation)
        return;
    if (changes.reorder)
        SortOrdered();
    NotifyAll([&](CRMLapViewObserver* o) { o->OnRowsChanged(*this, changes.changed); });
}

void CRMLapView::ReadChangedRows(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    SChanges changes;
    const uint32_t generation = m_generation;
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t key = 0;
        message.Read(key);
        if (message.IsReadFailed())
            break;
        CRMLapViewRow* held = FindRow(key);
        if (held == nullptr) {
            // The body of an unknown key still has to be read, or the next key would be taken from
            // the middle of it. The scratch row is thrown away.
            CRMLapViewRow scratch;
            if (!scratch.ReadServerBody(message))
                break;
            continue;
        }
        if (!UpdateRow(*held, message, changes))
            break;
        // UpdateRow itself notifies when a row leaves the list, and an observer may clear the view
        // there. The pointers gathered in changes are dead then, so nothing more is reported.
        if (generation != m_generation)
            return;
    }
    ReportUpdates(changes, true);
}

void CRMLapView::ReadRowSync(CMessage& message)
{
    // Starts with all held keys and strikes out those the message names; what is left no longer
    // exists on the server. Holding 1, 2, 3 and receiving 2, 3, 4 updates 2 and 3, adds 4 and
    // removes 1.
    std::unordered_set<uint32_t> stale;
    stale.reserve(m_rows.size());
    for (const auto& entry : m_rows)
        stale.insert(entry.first);
    uint32_t count = 0;
    message.Read(count);
    SChanges changes;
    const uint32_t generation = m_generation;
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t key = 0;
        message.Read(key);
        if (message.IsReadFailed())
            break;
        if (CRMLapViewRow* held = FindRow(key)) {
            if (!UpdateRow(*held, message, changes))
                break;
            if (generation != m_generation)
                return;
            stale.erase(key);
            continue;
        }
        std::unique_ptr<CRMLapViewRow> read = ReadRow(key, message);
        if (read == nullptr)
            break;
        CRMLapViewRow* row = read.get();
        m_rows.emplace(key, std::move(read));
        if (row->IsTimed()) {
            m_ordered.push_back(row);
            changes.added.push_back(row);
        }
    }
    if (!changes.added.empty())
        NotifyAll([&](CRMLapViewObserver* o) { o->OnRowsAdded(*this, changes.added); });
    if (generation != m_generation)
        return;
    if (!stale.empty()) {
        // Keeps the removed rows alive until the end of this block, so observers can still read
        // them in OnRowsRemoved although m_rows has let go of them.
        std::vector<std::unique_ptr<CRMLapViewRow>> gone;
        std::vector<CRMLapViewRow*> removed;
        // In key order.
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            if (stale.count(it->first) == 0) {
                ++it;
                continue;
            }
            removed.push_back(it->second.get());
            gone.push_back(std::move(it->second));
            it = m_rows.erase(it);
        }
        const std::unordered_set<const CRMLapViewRow*> goneSet(removed.begin(), removed.end());
        // The list is freed of the removed rows before the notification, so an observer that walks
        // it meets only rows still held.
        std::erase_if(m_ordered, [&](const CRMLapViewRow* row) { return goneSet.count(row) != 0; });
        std::erase_if(changes.changed, [&](const CRMLapViewRow* row) { return goneSet.count(row) != 0; });
        NotifyAll([&](CRMLapViewObserver* o) { o->OnRowsRemoved(*this, removed); });
        if (generation != m_generation)
            return;
    }
    // Computed anew because the row with the latest time may be among those removed. With an empty
    // list it stays 0, and a next row with a time of 0 or more is simply appended.
    m_latestTime = 0;
    for (const CRMLapViewRow* row : m_ordered)
        m_latestTime = std::max(m_latestTime, row->m_passingTime);
    if (changes.changed.empty())
        return;
    SortOrdered();
    NotifyAll([&](CRMLapViewObserver* o) { o->OnRowsChanged(*this, changes.changed); });
}

void CRMLapView::ReadTimelinePassing(CMessage& message)
{
    CRMTimelinePassing passing;
    if (!passing.Read(message))
        return;
    NotifyAll([&](CRMLapViewObserver* o) { o->OnTimelinePassing(*this, passing); });
}

void CRMLapView::ReadSectionResult(CMessage& message)
{
    auto result = std::make_unique<CRMSectionResult>();
    if (!result->Read(message))
        return;
    // The reference outlives the move on the next line, since only the ownership goes to
    // m_sectionResults and the object stays where it is.
    const CRMSectionResult& held = *result;
    m_sectionResults.push_back(std::move(result));
    NotifyAll([&](CRMLapViewObserver* o) { o->OnSectionResultAdded(*this, held); });
}

void CRMLapView::ReadSectionResults(CMessage& message)
{
    m_sectionResults.clear();
    uint32_t groups = 0;
    message.Read(groups);
    // The groups are flattened into one list in message order, and the borders between them are
    // not kept. A failed read ends both loops; the results read until then stay and are reported.
    for (uint32_t g = 0; g < groups && !message.IsReadFailed(); ++g) {
        uint32_t count = 0;
        message.Read(count);
        for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
            auto result = std::make_unique<CRMSectionResult>();
            if (result->Read(message))
                m_sectionResults.push_back(std::move(result));
        }
    }
    NotifyAll([this](CRMLapViewObserver* o) { o->OnSectionResultsLoaded(*this); });
}

void CRMLapView::Reset()
{
    // Emptied before the observers are told, so that they see a view without rows or results. The
    // observers stay attached and the run is still followed.
    m_sectionResults.clear();
    DropRows();
    NotifyAll([this](CRMLapViewObserver* o) { o->OnLapViewCleared(*this); });
}

// --- Change set --------------------------------------------------------------------

CRMLapViewRow* CRMLapView::NewRow() { return m_changes.AddNew(std::make_unique<CRMModifyLapViewRow>()); }

// The change set owns the copy. Edits made to it leave the displayed row as it is.
CRMModifyLapViewRow* CRMLapView::ModifyRow(const CRMLapViewRow& row)
{
    return m_changes.AddModified(std::make_unique<CRMModifyLapViewRow>(row));
}

void CRMLapView::Commit(int ctx1, int ctx2)
{
    CObjectVector<CRMModifyLapViewRow>& added = m_changes.GetAddList();
    // Each new row travels in a message of its own, whereas the changed rows below share one that
    // starts with their count. All carry the same context.
    for (int i = 0; i < added.GetCount(); ++i) {
        std::unique_ptr<CMessage> message = m_data.CreateMessage(RM_LAPVIEW_NEW_ROW);
        message->SetContext(MakeContext(ctx1, ctx2));
        message->Write(m_runId);
        added.GetAt(static_cast<unsigned>(i))->WriteClientForm(*message);
        m_data.Send(std::move(message));
    }
    CObjectVector<CRMModifyLapViewRow>& modified = m_changes.GetModifyList();
    // With nothing modified no message is sent, so an empty commit stays silent.
    if (modified.GetCount() > 0) {
        std::unique_ptr<CMessage> message = m_data.CreateMessage(RM_LAPVIEW_CHANGED_ROWS);
        message->SetContext(MakeContext(ctx1, ctx2));
        message->Write(m_runId).Write(static_cast<uint32_t>(modified.GetCount()));
        for (int i = 0; i < modified.GetCount(); ++i)
            modified.GetAt(static_cast<unsigned>(i))->WriteClientForm(*message);
        m_data.Send(std::move(message));
    }
    // Cleared whether or not the messages could be sent, as the result of Send is not looked at.
    // The rows on display are not changed here; that happens when messages come in through
    // OnMessage.
    m_changes.Clear();
}

}  // namespace ravelo
