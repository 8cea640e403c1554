/*
 * Keeps the result rows of one run and hands them to observers, lap-view clients and passing
 * clients. Rows are built on first demand and released when the last listener goes, so EnsureBuilt
 * has to run before a listener is registered. Passings arrive through Notify: a full list leads to
 * a rebuild with complete lists for everyone, while added and modified passings are handled one
 * batch at a time. While m_building is set, joining clients get no reply and are served by that
 * rebuild. The table shares raw row and lap pointers among many lists, and RemoveRow has to clear
 * them before a row is destroyed.
 */
#include "server/results/ResultTable.h"

#include <algorithm>
#include <cstring>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/PassingList.h"
#include "framework/data/PointsScheme.h"
#include "framework/data/Track.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMMessages.h"
#include "server/ClientList.h"
#include "server/results/LapRow.h"
#include "server/results/PassingQueue.h"
#include "server/results/ResultRow.h"
#include "server/results/SectionResult.h"

namespace ravelo {

namespace {

// Room for n more bytes at the position in one allocation; a list beyond what a message can
// hold is left to fail as it is written.
void ReserveMore(CTTBuffer& buffer, uint64_t n)
{
    // Added in 64 bits so that the sum cannot wrap: position 0xFFFFFFF0 plus 0x20 exceeds the
    // limit and reserves nothing, instead of appearing as 0x10.
    const uint64_t total = uint64_t{buffer.GetPosition()} + n;
    if (total <= 0xFFFFFFFFu)
        buffer.Reserve(static_cast<uint32_t>(total));
}

// A long list's records gathered a run at a time and written in one piece: one write per
// record was a tenth of a recalculation. Written out when full, on Flush and when gone.
template <uint32_t N>
class CRecordRun {
public:
    // Keeps a reference, so the buffer must outlive the run.
    explicit CRecordRun(CTTBuffer& buffer) : m_buffer(buffer) {}
    // Records still gathered reach the buffer here at the latest. Anything written directly to the
    // buffer before that lands in front of them, so such writers have to call Flush first.
    ~CRecordRun() { Flush(); }
    CRecordRun(const CRecordRun&) = delete;
    CRecordRun& operator=(const CRecordRun&) = delete;

    void Add(const CPackedRecord<N>& record)
    {
        // The array holds exactly 64 records, so the 65th writes the full run out before it is
        // stored.
        if (m_used + N > sizeof m_bytes)
            Flush();
        std::memcpy(m_bytes + m_used, record.Bytes(), N);
        m_used += N;
    }
    void Flush()
    {
        if (m_used != 0)
            m_buffer.WriteRaw(m_bytes, m_used);
        m_used = 0;
    }

private:
    static constexpr uint32_t kRecords = 64;
    CTTBuffer& m_buffer;
    uint8_t m_bytes[N * kRecords];
    uint32_t m_used = 0;
};

}  // namespace

CResultTable::CResultTable(CBaseModule* module, CData* data)
    : CRMRun(module, data),
      m_lapViewClients(std::make_unique<CClientList>(module)),
      m_passingClients(std::make_unique<CClientList>(module)),
      m_initialFlag(std::make_unique<CLapRow>())
{
    // Both flags start at a row owned by the table, so they point to a lap row even before the
    // first flag arrives.
    m_currentFlag = m_lastFlag = m_initialFlag.get();
}

CResultTable::~CResultTable()
{
    // Rows point into the table; they go before anything they may reach.
    Clear(false);
    // The run goes with its store: no unsubscription is sent.
    CObserverCore<CCompetitorsSubject, CCompetitorsObserver>::UnlinkAllSubjects(this);
}

CTrack* CResultTable::GetRunTrack() const
{
    // Asked several times per passing: the cast is made again only when the run's track moves.
    CBaseTrack* track = GetTrack();
    // Compares the base pointer, not the result of the cast: a track of another type is remembered
    // as null and is not cast again on each call.
    if (track != m_castFrom) {
        m_castFrom = track;
        m_runTrack = dynamic_cast<CTrack*>(track);
    }
    return m_runTrack;
}

CBaseDataCommInterface* CResultTable::GetDataStore() const { return m_data; }

// Without a data store the answer is kNoTime, so callers must be ready for that value.
int64_t CResultTable::StoreSetting(const char* name) const
{
    return m_data != nullptr ? m_data->GetParameterInt64(name) : kNoTime;
}

void CResultTable::Log(const char* category, const std::string& text)
{
    if (m_module != nullptr)
        m_module->WriteLog(category, text, 100, m_id);
}

bool CResultTable::HasLapViewClients() const { return m_lapViewClients->CountClients(0, 0, 0) > 0; }
bool CResultTable::HasPassingClients() const { return m_passingClients->CountClients(0, 0, 0) > 0; }

// Decides whether the rows are kept. Observers and both client lists count, so one of them is
// enough to keep the table built.
bool CResultTable::HasObserverOrClient() const
{
    return CResultsSubject::GetObserverCount() > 0 || HasLapViewClients() || HasPassingClients();
}

bool CResultTable::IsHidden(const CResultRow* row) const
{
    // Bit 0 of the competitor's flags hides the row; a row without a competitor counts as visible.
    return row->GetCompetitor() != nullptr && (row->GetCompetitor()->m_flags & 1u) != 0;
}

CResultRow* CResultTable::GetRow(uint32_t competitorId) const
{
    // When the direct table is in use it covers every known id, so an id past its end is unknown
    // and needs no search. The search is for sparse ids and relies on m_rowIndex being sorted by
    // id.
    if (competitorId < m_rowById.size())
        return m_rowById[competitorId];
    if (!m_rowById.empty())
        return nullptr;
    auto found = std::lower_bound(m_rowIndex.begin(), m_rowIndex.end(), competitorId,
                                  [](const std::pair<uint32_t, CResultRow*>& e, uint32_t id) { return e.first < id; });
    return found != m_rowIndex.end() && found->first == competitorId ? found->second : nullptr;
}

void CResultTable::IndexRows()
{
    // Every passing looks its row up: a direct look-up while ids run to at most four a row.
    m_rowById.clear();
    // With 10 rows the limit is 4 * 10 + 1024 = 1064: a highest id of 1063 still gets the direct
    // table, 1064 leaves it empty and GetRow searches.
    if (m_rowIndex.empty() || m_rowIndex.back().first >= 4 * m_rowIndex.size() + 1024)
        return;
    m_rowById.assign(size_t{m_rowIndex.back().first} + 1, nullptr);
    for (const auto& [id, row] : m_rowIndex)
        m_rowById[id] = row;
}

void CResultTable::IndexRow(uint32_t id, CResultRow* row)
{
    // A table is built a row at a time: a dense index grows by the new id, not rebuilt per row.
    if (m_rowById.empty() || id >= 4 * m_rowIndex.size() + 1024) {
        IndexRows();
        return;
    }
    if (id >= m_rowById.size())
        m_rowById.resize(size_t{id} + 1, nullptr);
    m_rowById[id] = row;
}

// For a change of the row's own data; NoteHanded alone just puts the row on the list for the next
// notification.
void CResultTable::NoteChanged(CResultRow* row)
{
    row->NoteDataChanged();
    NoteHanded(row);
}

void CResultTable::NoteHanded(CResultRow* row)
{
    // The flag on the row mirrors its place in m_changedRows and saves the map look-up for a row
    // noted many times.
    if (row->IsNotedChanged())
        return;
    row->SetNotedChanged(true);
    m_changedRows[row->GetCompetitorId()] = row;
}

void CResultTable::ClearChanged()
{
    // The flags must be reset together with the list, or NoteHanded would ignore these rows from
    // then on.
    for (auto& [id, row] : m_changedRows)
        row->SetNotedChanged(false);
    m_changedRows.clear();
}
void CResultTable::NotePending(CResultRow* row)
{
    // The list is a plain vector, so this flag is what keeps a row from being entered twice.
    if (row->IsPending())
        return;
    row->SetPending(true);
    m_pendingRows.push_back(row);
}

void CResultTable::ClearPending()
{
    for (CResultRow* row : m_pendingRows)
        row->SetPending(false);
    m_pendingRows.clear();
}

void CResultTable::NotifyRows(int action)
{
    // The changed rows are cleared after the call, so the list is still filled while observers are
    // being told. NotifyLaps and NotifyUnrelated follow the same order.
    NotifyResultsChanged(action, 0, 0);
    ClearChanged();
}

void CResultTable::NotifyLaps(int action)
{
    NotifyLapsChanged(action, 0, 0);
    m_newLapRows.clear();
}

void CResultTable::NotifyUnrelated(int action)
{
    NotifyUnrelatedChanged(action, 0, 0);
    m_changedUnrelated.clear();
}

// Every field of the competitor but "points", in a fixed form.
std::string CResultTable::CalculationSnapshot(const CBaseCompetitor& c)
{
    // Seventeen significant digits distinguish any two different doubles, so even the smallest
    // change of the points correction alters the snapshot.
    std::string s = FormatText("%u|%u|%u|%u|%d|%lld|%lld|%d|%.17g|%d|%lld|%u|", c.m_id, c.m_flags, c.m_startPosition,
                               c.m_status, c.m_hasCorrections, static_cast<long long>(c.m_correctionTotalTime),
                               static_cast<long long>(c.m_correctionBestLapTime), c.m_correctionLaps,
                               c.m_correctionPoints, c.m_correctionPosition, static_cast<long long>(c.m_minimumLapTime),
                               c.m_selectedMainTransponderIndex);
    // The separator keeps neighbouring texts apart: "1" and "23" must not look like "12" and "3".
    s += c.m_number + '\x1f' + c.m_class + '\x1f' + c.m_name + '\x1f';
    for (uint32_t t : c.m_transponders)
        s += FormatText("%u,", t);
    for (const std::string& d : c.m_drivers)
        s += d + '\x1f';
    return s;
}

// --- Lifecycle -----------------------------------------------------------------------

bool CResultTable::EnsureBuilt()
{
    // Without an event or a track there is nothing to calculate, and the caller must not register
    // its listener.
    if (GetEvent() == nullptr || GetRunTrack() == nullptr)
        return false;
    // An existing listener counts as proof that the table is built. A caller that registered first
    // would therefore get true here without any rows being created.
    if (m_built || HasObserverOrClient())
        return true;
    m_building = 1;
    // Set before the passings are requested, because Notify ignores passings for a table that is
    // not built.
    m_built = true;
    AttachSubject(static_cast<CCompetitorsSubject*>(this));
    // Rows come first, so they exist when the passings arrive.
    for (CBaseCompetitor* c : RunCompetitors())
        CreateRow(c);
    RequestPassings();
    m_finishState = m_finishMethod;
    m_lapsToFinish = m_raceDistance;
    m_recalculationCountdown = 0;
    // The full data set reads runs without telling them.
    LoadPointsSchemes();
    return true;
}

// Undoes EnsureBuilt once the last listener is gone. Callers remove their listener first;
// otherwise it would still be counted here.
void CResultTable::ReleaseIfUnused()
{
    if (HasObserverOrClient() || !m_built)
        return;
    DetachSubject(static_cast<CCompetitorsSubject*>(this));
    ReleasePassings();
    Clear(false);
    m_recalculationCountdown = 0;
    m_building = 0;
    m_built = false;
}

void CResultTable::FetchPassingsAgain()
{
    // The queue goes before the reset because it may hold lap rows. Setting m_building again makes
    // joining clients wait for the next rebuild. A table that is not built merely exchanges its
    // passings.
    if (m_built) {
        m_queue.reset();
        Reset(true);
        m_building = 1;
    }
    ReleasePassings();
    RequestPassings();
}

void CResultTable::AddObserver(CResultsObserver* observer)
{
    // Nothing is registered if the table cannot be built, so the observer gets no notifications
    // later either.
    if (!EnsureBuilt())
        return;
    CResultsSubject::AddObserver(observer);
}

void CResultTable::RemoveObserver(CResultsObserver* observer)
{
    CResultsSubject::RemoveObserver(observer);
    ReleaseIfUnused();
}

void CResultTable::RemoveLapViewClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    // Every entry of the address goes, whatever the keys; a vanished passing client too.
    const int removed = m_lapViewClients->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0) +
                        m_passingClients->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0);
    // The sum above runs both removals in every case; a short-circuit test would leave the passing
    // entry behind whenever a lap-view entry was found.
    if (removed > 0)
        ReleaseIfUnused();
}

void CResultTable::Notify(int action, CObjectVector<CBasePassing>* passings, int value1, int value2)
{
    // Observers of the passings are told even when no results are built.
    CPassingsSubject::Notify(action, passings, value1, value2);
    if (!m_built)
        return;
    // Action 0 stands for a complete list, 1 for added and 2 for modified passings; the latter two
    // need the list, and other values change nothing here.
    if (action == 0)
        Rebuild();
    else if (action == 1 && passings != nullptr)
        ProcessPassings(*passings);
    else if (action == 2 && passings != nullptr)
        OnPassingsModified(*passings);
}

void CResultTable::Rebuild()
{
    // Cleared first, so from here on joining clients get their reply directly and competitor
    // changes are notified again.
    m_building = 0;
    RecalculateAll(false);
    bool corrected = false;
    for (auto& [id, row] : m_rows)
        corrected = corrected || row->GetBestLapCorrection() != 0;
    // The best lap corrections are read after the first calculation. A single row with a non-zero
    // one makes the whole table calculate again, and observers are told only after that.
    if (corrected)
        RecalculateAll(false);
    NotifyRows(0);
    NotifyLaps(0);
    NotifyUnrelated(0);
    SendFullLapList(RM_LAPVIEW_ALL_ROWS);
    if (HasPassingClients()) {
        CMessage passings(PASSINGS, 0, 0, 0);
        passings.Write(m_id);
        // Sends the first part only; a client asks for more with the id that the part ends with.
        WritePassingPart(passings, 0);
        SendToPassingClients(passings);
    }
}

void CResultTable::OnAdded(int ctx1, int ctx2)
{
    CRMRun::OnAdded(ctx1, ctx2);
    LoadPointsSchemes();
}

void CResultTable::OnModified(int ctx1, int ctx2)
{
    CRMRun::OnModified(ctx1, ctx2);
    // The working copies of the finish settings restart from the run's settings, as in EnsureBuilt
    // and on a request for passings.
    m_finishState = m_finishMethod;
    m_lapsToFinish = m_raceDistance;
    NotifyResultsSettingsChanged(2, 0, 0);
    LoadPointsSchemes();
}

void CResultTable::LoadPointsSchemes()
{
    // Emptied before loading, so a scheme that the run no longer has disappears as well.
    m_pointsSchemes.clear();
    for (const auto& [key, block] : GetNamedBlocks()) {
        auto scheme = std::make_unique<CPointsScheme>();
        Expected<void> loaded = scheme->Load("", std::string(block.begin(), block.end()) + "\r");
        // A refused scheme serves with nothing of it, as on the console.
        if (!loaded) {
            if (m_module != nullptr)
                m_module->WriteLog("resultmanager",
                                   FormatText("Points scheme '%s' of run 0x%X not loaded: %s", key.c_str(), m_id,
                                              loaded.error().text.c_str()),
                                   10, m_id);
            // One refused block does not stop the others from loading.
            continue;
        }
        m_pointsSchemes[key] = std::move(scheme);
    }
}

void CResultTable::OnCompetitorsAdded(int ctx1, int ctx2)
{
    CRMRun::OnCompetitorsAdded(ctx1, ctx2);
    if (!m_built || !HasObserverOrClient())
        return;
    // Goes through all competitors of the run, not just the new ones, so CreateRow has to cope
    // with a competitor that already has a row.
    for (CBaseCompetitor* c : RunCompetitors())
        CreateRow(c);
    // While building, the rebuild reports all rows with action 0 anyway.
    if (m_building == 0)
        NotifyRows(1);
}

void CResultTable::OnCompetitorsModified(int ctx1, int ctx2)
{
    CRMRun::OnCompetitorsModified(ctx1, ctx2);
    if (!m_built || !HasObserverOrClient())
        return;
    bool calculationChanged = false;
    for (auto& [id, row] : m_rows) {
        // Picks up a competitor that was hidden until now: its row exists but is not in the lists
        // yet, and that changes the results of others too.
        if (!IsHidden(row.get()) && std::find(m_list0.begin(), m_list0.end(), row.get()) == m_list0.end()) {
            AddRowToLists(row.get());
            calculationChanged = true;
        }
        NoteChanged(row.get());
        if (row->GetCompetitor() != nullptr) {
            std::string snapshot = CalculationSnapshot(*row->GetCompetitor());
            // A competitor seen for the first time gets an empty held snapshot here. A real
            // snapshot is never empty, so it counts as changed.
            std::string& held = m_competitorSnapshots[id];
            if (snapshot != held) {
                held = std::move(snapshot);
                calculationChanged = true;
            }
        }
    }
    // The recalculation reports the rows; a change the results do not depend on (a comment, the
    // points) shows at once, also in a run that gets no more passings.
    if (calculationChanged) {
        m_gapsExact = false;  // the competitor's data counts at once, before the recalculation
        ScheduleRecalculation();
    } else if (m_building == 0)
        NotifyRows(2);
}

void CResultTable::OnCompetitorsDeleted(int ctx1, int ctx2)
{
    CRMRun::OnCompetitorsDeleted(ctx1, ctx2);
    if (!m_built || !HasObserverOrClient())
        return;
    // Empties the list so that the notification below carries just the deleted rows.
    ClearChanged();
    std::vector<std::unique_ptr<CResultRow>> gone;
    if (CCompetitorContainer* competitors = GetCompetitors()) {
        CObjectVector<CBaseCompetitor>& deleted = competitors->GetDeleted();
        for (int i = 0; i < deleted.GetCount(); ++i) {
            CBaseCompetitor* c = deleted.GetAt(static_cast<unsigned>(i));
            // A null entry or a competitor without a row is skipped.
            auto found = c != nullptr ? m_rows.find(c->m_id) : m_rows.end();
            if (found == m_rows.end())
                continue;
            CResultRow* row = found->second.get();
            // RemoveRow takes the row off the changed list, so it is entered again afterwards for
            // the notification. Ownership moves to gone before the map entry is erased, which
            // keeps the row alive for the observers.
            RemoveRow(row);
            m_changedRows[row->GetCompetitorId()] = row;
            gone.push_back(std::move(found->second));
            m_rows.erase(found);
            std::erase_if(m_rowIndex, [row](const std::pair<uint32_t, CResultRow*>& e) { return e.second == row; });
            IndexRows();
        }
    }
    NotifyRows(3);
    // Destroyed only after NotifyRows, whose ClearChanged still sets a flag on each of these rows.
    gone.clear();
    ScheduleRecalculation();
}

// Takes the row out of everything that refers to it by pointer or id. It must run while the row
// and its lap rows still exist, because the lap lists are filtered by asking each lap for its row.
void CResultTable::RemoveRow(CResultRow* row)
{
    // Keeps the order of the remaining rows, so a ranked list stays ranked without the removed
    // one.
    auto drop = [row](RowList& list) { list.erase(std::remove(list.begin(), list.end(), row), list.end()); };
    m_gapsExact = false;
    for (RowList& kept : m_keptGaps)
        drop(kept);
    drop(m_list0);
    drop(m_list1);
    drop(m_uncorrected);
    auto lists = m_rowClassLists.find(row);
    if (lists != m_rowClassLists.end()) {
        drop(*lists->second.first);
        drop(*lists->second.second);
        m_rowClassLists.erase(lists);
    }
    m_changedRows.erase(row->GetCompetitorId());
    if (row->IsPending()) {
        std::erase(m_pendingRows, row);
        row->SetPending(false);
    }
    if (m_leader == row)
        m_leader = nullptr;
    if (m_lineLeader == row)
        m_lineLeader = nullptr;
    // Lap rows of the row vanish with it.
    auto owned = [row](CLapRow* lap) { return lap->GetResultRow() == row; };
    m_lapRows.erase(std::remove_if(m_lapRows.begin(), m_lapRows.end(), owned), m_lapRows.end());
    m_newLapRows.erase(std::remove_if(m_newLapRows.begin(), m_newLapRows.end(), owned), m_newLapRows.end());
    m_leaderLapRows.erase(std::remove_if(m_leaderLapRows.begin(), m_leaderLapRows.end(), owned), m_leaderLapRows.end());
    // A best section held by this competitor is emptied, not passed on to the next best; the
    // recalculation has to find a new holder.
    for (SBestSection& best : m_bestSections)
        if (best.holder == row->GetCompetitorId())
            best = SBestSection{};
    if (m_timeReference != nullptr && m_timeReference->GetResultRow() == row)
        m_timeReference = nullptr;
    if (m_startRow != nullptr && m_startRow->GetResultRow() == row)
        m_startRow = nullptr;
    // The entries stay in the list with a null row, so readers have to expect that.
    for (auto& leader : m_newLeaders)
        if (leader->m_row == row)
            leader->m_row = nullptr;
    // The passing queue may hold its lap rows: it is rebuilt by the recalculation that follows.
    m_queue.reset();
}

// --- Messages --------------------------------------------------------------------------

namespace {
// How far ahead a long list's records are fetched while it is written.
constexpr size_t kFetchAhead = 8;
}  // namespace

void CResultTable::SendToLapViewClients(const CMessage& message) { m_lapViewClients->SendToClients(message, 0, 0, 0); }

void CResultTable::SendToPassingClients(const CMessage& message) { m_passingClients->SendToClients(message, 0, 0, 0); }

void CResultTable::SendLapRows(uint16_t type, const std::vector<CLapRow*>& rows)
{
    if (!HasLapViewClients())
        return;
    CMessage message(type, 0, 0, 0);
    message.Write(m_id).Write(static_cast<uint32_t>(rows.size()));
    for (CLapRow* row : rows)
        row->Write(message);
    SendToLapViewClients(message);
}

void CResultTable::WriteAllLapRows(CMessage& message) const
{
    // Sized once: a long race's list would otherwise be copied at every doubling.
    ReserveMore(message, 4 + static_cast<uint64_t>(m_lapRows.size()) * CLapRow::kRecordSize);
    message.Write(static_cast<uint32_t>(m_lapRows.size()));
    // The rows lie in their competitors' stores, in the order of the passings: each is fetched
    // a few rows ahead of its writing.
    CRecordRun<CLapRow::kRecordSize> run(message);
    for (size_t i = 0; i < m_lapRows.size(); ++i) {
        // The test keeps the look-ahead inside the list for the last eight rows.
        if (i + kFetchAhead < m_lapRows.size())
            __builtin_prefetch(m_lapRows[i + kFetchAhead]);
        CPackedRecord<CLapRow::kRecordSize> record;
        m_lapRows[i]->Pack(record);
        // The last incomplete run is written when the local run object is destroyed, so the
        // message is complete when this method returns.
        run.Add(record);
    }
}

// Writes at most the given number of results and moves from to the place where the next part goes
// on; returns true once all rows are written. With a limit of 100 and rows of 70 and 50 results,
// the first part holds 70 and 30 and stops at row 1, result 30; the second holds the remaining 20.
bool CResultTable::WriteSectionResults(CMessage& message, SSectionPlace& from, uint32_t most)
{
    uint64_t room = 4;
    // An upper bound, since results without a time are counted here but not written. The limit for
    // this part caps it below.
    for (size_t r = from.row; r < m_list0.size(); ++r)
        room += 4 + static_cast<uint64_t>(m_list0[r]->GetSectionResultCount()) * BaseSectionResult::kRecordSize;
    ReserveMore(message, std::min(room, 4 + 4 * static_cast<uint64_t>(m_list0.size()) +
                                            static_cast<uint64_t>(most) * BaseSectionResult::kRecordSize));
    const uint32_t groupsAt = message.GetPosition();
    uint32_t groups = 0;
    // Holds the place of the group count, which is known only at the end. Each row's count is
    // handled the same way.
    message.Write(groups);
    uint32_t written = 0;
    CRecordRun<BaseSectionResult::kRecordSize> run(message);
    while (from.row < m_list0.size()) {
        CResultRow* row = m_list0[from.row];
        // One walk over the results: the count goes in front of them once they are written.
        const uint32_t countAt = message.GetPosition();
        uint32_t count = 0;
        message.Write(count);
        ++groups;
        const int results = row->GetSectionResultCount();
        for (; from.result < results && written < most; ++from.result) {
            const int i = from.result;
            if (i + static_cast<int>(kFetchAhead) < results) {
                const BaseSectionResult* ahead = row->GetSectionResult(i + static_cast<int>(kFetchAhead));
                ahead->Prefetch(row->GetLapRowOf(*ahead));
            }
            BaseSectionResult* result = row->GetSectionResult(i);
            // Results without a time are passed over: they use up none of the limit, but the
            // position still moves past them.
            if (result != nullptr && result->Time() != kNoTime) {
                CPackedRecord<BaseSectionResult::kRecordSize> record;
                result->Pack(record, row->GetCompetitorId(), row->GetLapRowOf(*result));
                run.Add(record);
                ++count;
                ++written;
            }
        }
        // The gathered records must be in the message before the position moves back to the count.
        // Otherwise the end would be taken too early and the records would be written in the wrong
        // place.
        run.Flush();
        const uint32_t end = message.SetPosition(countAt);
        message.Write(count);
        message.SetPosition(end);
        if (from.result < results)
            break;  // the part is full; the row goes on in the next
        // Reached when the row is complete. If the limit is hit exactly at its end, the next part
        // starts with the following row and not with an empty group for this one.
        ++from.row;
        from.result = 0;
        if (written >= most)
            break;
    }
    const uint32_t end = message.SetPosition(groupsAt);
    message.Write(groups);
    message.SetPosition(end);
    return from.row >= m_list0.size();
}

void CResultTable::WriteSectionResults(CMessage& message)
{
    SSectionPlace from;
    (void)WriteSectionResults(message, from, 0xFFFFFFFFu);
}

std::vector<CBasePassing*> CResultTable::AllPassings() const
{
    std::vector<CBasePassing*> all;
    CollectPassings(0xFFFFFFFF, all);
    return all;
}

void CResultTable::WritePassings(CMessage& message, CObjectVector<CBasePassing>* passings)
{
    std::vector<CBasePassing*> list;
    // Null stands for all passings of the run, while an empty list writes a count of 0.
    if (passings == nullptr) {
        list = AllPassings();
    } else {
        for (int i = 0; i < passings->GetCount(); ++i)
            list.push_back(passings->GetAt(static_cast<unsigned>(i)));
    }
    message.Write(static_cast<uint32_t>(list.size()));
    for (CBasePassing* p : list)
        p->Serialize(message, false);
}

void CResultTable::WritePassingPart(CMessage& message, uint32_t from) const
{
    const std::vector<CBasePassing*> all = AllPassings();
    // Relies on the passings being in ascending order of id. The requested id need not exist any
    // more; the part then starts at the next higher one.
    auto first = std::lower_bound(all.begin(), all.end(), from,
                                  [](const CBasePassing* passing, uint32_t id) { return passing->m_id < id; });
    const size_t count = std::min<size_t>(static_cast<size_t>(all.end() - first), kPassingsPerPart);
    message.Write(static_cast<uint32_t>(count));
    for (auto it = first; it != first + static_cast<std::ptrdiff_t>(count); ++it)
        (*it)->Serialize(message, false);
    // The id after the records tells the client that more follow and where to continue; the last
    // part has none. If a part held two passings, ids 1 to 5 asked from 0 would give 1 and 2,
    // followed by 3.
    if (first + static_cast<std::ptrdiff_t>(count) != all.end())
        message.Write((*(first + static_cast<std::ptrdiff_t>(count)))->m_id);
}

CMessage* CResultTable::Join(CClientList& clients, CMessage& request)
{
    // Must come before AddClient, since EnsureBuilt skips building once a client is registered.
    if (!EnsureBuilt())
        return nullptr;
    clients.AddClient(request, 0, 0, 0);
    // While building, the rebuild sends the full lists to every client.
    if (m_building != 0)
        return nullptr;
    // Allocated for the caller, who takes over the reply and appends the content after the run id.
    auto* reply = new CMessage(request.GetType(), request);
    reply->Write(m_id);
    return reply;
}

void CResultTable::SendFullLapList(uint16_t type)
{
    if (!HasLapViewClients())
        return;
    {
        // Gone before the section results are written: a long race's two lists are large.
        CMessage all(type, 0, 0, 0);
        all.Write(m_id);
        WriteAllLapRows(all);
        SendToLapViewClients(all);
    }
    SSectionPlace from;
    for (uint32_t part = 1;; ++part) {
        CMessage sections(RM_LAPVIEW_SECTION_RESULTS, 0, 0, 0);
        sections.Write(m_id);
        // The place is carried from part to part, so a row cut off in one message goes on in the
        // next.
        const bool last = WriteSectionResults(sections, from, kSectionResultsPerPart);
        // A trailing part number means that more parts follow; the last message ends without one.
        if (!last)
            sections.Write(part);
        SendToLapViewClients(sections);
        if (last)
            break;
    }
}

std::vector<CBaseCompetitor*> CResultTable::RunCompetitors() const
{
    std::vector<CBaseCompetitor*> all;
    // The container steps through its competitors with a position of its own. Collecting them
    // first lets callers use the container again while they work through the list.
    if (CCompetitorContainer* competitors = GetCompetitors())
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            all.push_back(c);
    return all;
}

CMessage* CResultTable::OnLapViewMessage(CMessage& request)
{
    switch (request.GetType()) {
    case RM_LAPVIEW_ALL_ROWS: {
        // A null reply covers two cases: the table cannot be built, or it is still building and
        // the rebuild will send the list.
        CMessage* reply = Join(*m_lapViewClients, request);
        if (reply != nullptr)
            WriteAllLapRows(*reply);
        return reply;
    }
    case RM_LAPVIEW_NEW_ROW:
        // Changes from a client are ignored while there are no rows they could apply to.
        if (m_built)
            InsertLapViewRow(request);
        return nullptr;
    case RM_LAPVIEW_CHANGED_ROWS:
        if (m_built)
            ApplyLapViewChanges(request);
        return nullptr;
    case RM_LAPVIEW_CLOSE:
        // The u32 the console sends (its lap-view kind) is not needed.
        m_lapViewClients->RemoveClient(request, 0, 0, 0);
        // The closing client may have been the last listener.
        ReleaseIfUnused();
        return nullptr;
    default:
        return nullptr;
    }
}

CMessage* CResultTable::OnSectionResultsRequest(CMessage& request)
{
    CMessage* reply = Join(*m_lapViewClients, request);
    // The reply carries all section results in one message, unlike the parts that SendFullLapList
    // sends.
    if (reply != nullptr)
        WriteSectionResults(*reply);
    return reply;
}

CMessage* CResultTable::OnPassingMessage(CMessage& request)
{
    switch (request.GetType()) {
    case PASSINGS: {
        // A request for a further part names the first passing id it still needs; it comes only
        // from a client that follows the passings.
        uint32_t from = 0;
        // The id is optional: a request with fewer than four bytes left starts at 0, the first
        // part.
        if (request.GetRemaining() >= sizeof from) {
            request.Read(from);
            if (m_passingClients->FindClient(request, 0, 0, 0) == nullptr)
                return nullptr;
        }
        CMessage* reply = Join(*m_passingClients, request);
        if (reply == nullptr)
            return nullptr;
        WritePassingPart(*reply, from);
        m_finishState = m_finishMethod;
        m_lapsToFinish = m_raceDistance;
        return reply;
    }
    case PASSINGS_ADDED: {
        // Untrusted: the count bounds nothing, and a list that fails to read commits nothing.
        uint32_t count = 0;
        request.Read(count);
        std::vector<std::unique_ptr<CBasePassing>> read;
        // The failure test in the loop condition ends a list whose count is larger than its data,
        // instead of running up to the count.
        for (uint32_t i = 0; i < count && !request.IsReadFailed(); ++i) {
            uint32_t id = 0;
            request.Read(id);
            auto passing = std::make_unique<CBasePassing>(id);
            passing->Serialize(request, true);
            if (request.IsReadFailed())
                break;
            read.push_back(std::move(passing));
        }
        // A list that broke off is dropped as a whole, including the passings read before the
        // failure.
        if (request.IsReadFailed() || read.empty())
            return nullptr;
        // The received passings are copied into entries of the run's own list, and one commit then
        // covers the whole batch with the context of the request.
        for (auto& passing : read)
            *NewPassing() = *passing;
        GetPassingList().Commit(ContextLow(request), ContextHigh(request));
        return nullptr;
    }
    case PASSINGS_RELEASE:
        m_passingClients->RemoveClient(request, 0, 0, 0);
        // With this client gone, the rows may have no listener left.
        ReleaseIfUnused();
        return nullptr;
    default:
        return nullptr;
    }
}

}  // namespace ravelo
