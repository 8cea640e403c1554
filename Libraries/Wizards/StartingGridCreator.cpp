/*
 * Builds the starting grid of a target run from the target's own competitors, a source run, a
 * merge, or two sources interleaved. Create subscribes to the competitor lists and then either
 * calls Proceed, for the methods that work from lists alone, or opens a result view. Update and
 * OnViewUpdate bring the work back each time data arrives, and nothing is placed until the
 * attached lists have reported. Placements gather as modified copies, are committed together, and
 * Finish then marks the run. Init must come before Create, and once m_done or m_failed is set
 * later notifications place nothing.
 */
#include "Libraries/Wizards/StartingGridCreator.h"

#include <algorithm>
#include <random>
#include <utility>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyRun.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// The event bit wins over the run bit, so an id with both gives the event. A merge id gives null:
// it has no competitor list to subscribe to or wait for.
CCompetitorsSubject* SubjectOf(CRMComm* comm, uint32_t owner)
{
    if ((owner & CRMComm::kRunBit) != 0 && (owner & CRMComm::kEventBit) == 0)
        return comm->GetRun(owner);
    if ((owner & CRMComm::kEventBit) != 0)
        return comm->GetEvent(owner);
    return nullptr;
}

}  // namespace

CStartingGridCreator::~CStartingGridCreator()
{
    // The views can outlive the creator, so it stops observing them before it goes.
    DetachView(m_firstView);
    DetachView(m_secondView);
    m_classCounts.clear();
}

void CStartingGridCreator::Init(CRMComm* comm)
{
    m_comm = comm;
    // A parameter without a value reads as 0, which leaves sandbagging off and the time to
    // subtract at nothing.
    const auto read = [comm](const char* name) {
        const int64_t value = comm->GetInt64Parameter(name);
        return value == kNoValue ? 0 : value;
    };
    m_sandbaggingEnabled = static_cast<int32_t>(static_cast<uint32_t>(read("Enable Sandbagging")));
    m_sandbaggingTime = read("Sandbagging Time");
}

// Sorts the id by its kind: a merge can only be read from, so it becomes the source, and other ids
// become the target. kNone changes neither.
void CStartingGridCreator::SetTarget(uint32_t id)
{
    if (id == kNone)
        return;
    if (IsMerge(id))
        m_source = id;
    else
        m_target = id;
}

bool CStartingGridCreator::IsRun(uint32_t id) const
{
    return id != kNone && (id & CRMComm::kEventBit) == 0 && (id & CRMComm::kRunBit) != 0;
}

bool CStartingGridCreator::IsMerge(uint32_t id) const
{
    // The merge bit counts only while the event and run bits are both clear, so an id is never a
    // run and a merge at once.
    return id != kNone && (id & (CRMComm::kEventBit | CRMComm::kRunBit)) == 0 && (id & CRMComm::kMergeBit) != 0;
}

bool CStartingGridCreator::ListsHeld() const
{
    // A list counts once it has reported: its container is made before the subscription's answer.
    const auto held = [this](CCompetitorsSubject* subject) {
        return subject == nullptr || std::find(m_reported.begin(), m_reported.end(), subject) != m_reported.end();
    };
    // Only lists this creator is attached to are waited for. An owner without a list, such as a
    // merge, does not hold up the grid.
    for (const uint32_t owner : {m_target, m_source, m_secondSource})
        if (CCompetitorsSubject* subject = SubjectOf(m_comm, owner);
            subject != nullptr && CCompetitorsObserver::IsAttachedTo(subject))
            if (!held(subject))
                return false;
    return true;
}

// --- Creating ---------------------------------------------------------------------------------

void CStartingGridCreator::Create(Clock::time_point now)
{
    if (m_comm == nullptr || m_created)
        return;
    // One creator makes one grid: a second call returns above, and the timeout runs from this
    // first one.
    m_created = true;
    m_started = now;
    // The target's list and the sources' lists: copies are matched against the target by
    // registration and taken from the sources by id, so both must be held before anything is placed.
    if (CBaseRun* target = m_comm->GetRun(m_target))
        CCompetitorsObserver::AttachSubject(target);
    // The second source is subscribed to for the even/odd method alone; the other methods do not
    // read it.
    const bool twoSources = m_method == kEvenOdd;
    for (const uint32_t source : {m_source, twoSources ? m_secondSource : kNone})
        if (CCompetitorsSubject* subject = SubjectOf(m_comm, source))
            CCompetitorsObserver::AttachSubject(subject);
    switch (m_method) {
    case kRandom:
    case kManual:
        Proceed();
        return;
    case kInverse:
        // m_watchedRun doubles as the permission to build the inverse grid, as Proceed checks it
        // before CreateInverse.
        if (IsRun(m_source))
            m_watchedRun = m_comm->GetRun(m_source);
        Proceed();
        return;
    case kOnResult:
    case kEvenOdd:
    case k2ndBest:
        // These methods need the order of a result view, so placing starts from OnViewUpdate and
        // not from here.
        OpenFirstView();
        return;
    default:
        return;
    }
}

// May be called as often as data arrives: it returns until the lists are held, and again once the
// grid is done or has failed.
void CStartingGridCreator::Proceed()
{
    if (m_done != 0 || m_failed || !ListsHeld())
        return;
    switch (m_method) {
    case kRandom:
        if (m_byClass != 0)
            CreateRandomByClass();
        else
            CreateRandom();
        break;
    case kManual:
        CreateManual();
        break;
    case kInverse:
        if (m_watchedRun != nullptr)
            CreateInverse();
        break;
    default: {
        std::vector<CTTView*> pending;
        // Emptied before the loop because OnViewUpdate may park a view again, and adding to the
        // vector being walked would break the walk.
        pending.swap(m_pendingViews);
        for (CTTView* view : pending)
            OnViewUpdate(CTTView::kNotifyWholeRowSet, *view);
        break;
    }
    }
}

// Has to be called regularly, since the deadline is tested nowhere else. A finished grid cannot
// time out, and a failure is final: data arriving afterwards no longer places anything.
bool CStartingGridCreator::CheckTimeout(Clock::time_point now)
{
    if (m_created && m_done == 0 && !m_failed && now - m_started >= kAnswerTimeout)
        m_failed = true;
    return m_failed;
}

void CStartingGridCreator::Update(int action, CCompetitorsSubject* subject, int, int)
{
    // Noted before the filter below, so a list counts as reported whatever the action was, even
    // one that does not lead to Proceed.
    if (subject != nullptr && std::find(m_reported.begin(), m_reported.end(), subject) == m_reported.end())
        m_reported.push_back(subject);
    if (m_done != 0 || m_failed || (action != 0 && action != 1))
        return;
    Proceed();
}

// --- Views ------------------------------------------------------------------------------------

void CStartingGridCreator::OpenFirstView()
{
    // Stored before attaching, because OnViewUpdate ignores a view that is neither m_firstView nor
    // m_secondView.
    m_firstView = OpenSourceView(m_source);
    AttachView(m_firstView);
    TakeReadyView(m_firstView);
}

void CStartingGridCreator::TakeReadyView(CTTView* view)
{
    // A view that the console has open already (the timing page shows that heat) has its rows and
    // sends nothing new: it is read as it stands.
    if (view != nullptr && !view->IsWaiting() && view->GetColumnCount() > 0)
        OnViewUpdate(CTTView::kNotifyWholeRowSet, *view);
}

CTTView* CStartingGridCreator::OpenSourceView(uint32_t owner)
{
    CParameters parameters;
    if (IsRun(owner)) {
        CBaseRun* run = m_comm->GetRun(owner);
        if (run == nullptr)
            return nullptr;
        parameters.SetString("UniqueID", std::to_string(owner));
        // The type adds 1 for a run that is not a race and 2 for an order by class: a race overall
        // gives 0, a practice by class 1 + 2 = 3.
        parameters.SetString(
            "SortType", std::to_string((run->GetType() != CBaseRun::kTypeRace ? 1 : 0) + (m_byClass != 0 ? 2 : 0)));
        return m_comm->GetView("lgView_Results", false, parameters, 0);
    }
    if (IsMerge(owner)) {
        if (m_comm->GetMerge(owner) == nullptr)
            return nullptr;
        parameters.SetString("UniqueID", std::to_string(owner));
        return m_comm->GetView("lgView_MergeResults", false, parameters, 0);
    }
    return nullptr;
}

void CStartingGridCreator::OnViewOpened(CTTView& view)
{
    if (m_placing)
        return;
    // Sorting can notify this observer again; the flag makes OnViewUpdate ignore such a nested
    // call, so no rows are placed halfway through the sort.
    m_placing = true;
    view.SetSortColumn(m_byClass != 0 ? "lgHeader_PosInClass" : "lgHeader_Pos", true);
    m_placing = false;
}

void CStartingGridCreator::SetBestColumn(CTTView& view, uint32_t owner, const char* key)
{
    CBaseRun* run = m_comm->GetRun(owner);
    // A race has no best-time column to quote, so the empty key skips the lookup and m_bestColumn
    // keeps its value.
    if (run != nullptr && run->GetType() == CBaseRun::kTypeRace)
        key = "";
    const int index = *key != '\0' ? view.FindColumnIndex(key) : -1;
    if (index >= 0)
        m_bestColumn = index;
    // Sandbagging works on the best time, so its column follows the best column, and only for runs
    // that are not races.
    if (run != nullptr && run->GetType() != CBaseRun::kTypeRace)
        m_sandbaggingColumn = m_bestColumn;
}

void CStartingGridCreator::OnViewUpdate(int, CTTView& view)
{
    // m_placing keeps out updates set off by the sorting and placing below; without it the same
    // rows could be placed twice.
    if (m_done != 0 || m_failed || m_placing || view.IsWaiting() || view.GetColumnCount() == 0)
        return;
    if (&view != m_firstView && &view != m_secondView)
        return;
    // The rows are here before the competitors they refer to. The view is parked once, and Proceed
    // replays it when the lists have reported.
    if (!ListsHeld()) {
        if (std::find(m_pendingViews.begin(), m_pendingViews.end(), &view) == m_pendingViews.end())
            m_pendingViews.push_back(&view);
        return;
    }
    m_placing = true;
    if (m_method == kOnResult || m_method == k2ndBest) {
        if (IsRun(m_source)) {
            const char* key = "lgHeader_BestTm";
            if (m_method == k2ndBest) {
                // Replaces the order by position set at opening, so the rows are walked by second
                // best time.
                view.SetSortColumn("lgHeader_2nd_Best", true);
                key = "lgHeader_2nd_Best";
            }
            SetBestColumn(view, m_source, key);
        } else if (CBaseMerge* merge = m_comm->GetMerge(m_source)) {
            // A practice merge takes its comment text and sandbagging time from the overall best
            // time; race and points merges have no such column and leave the grid comment empty.
            if (merge->m_kind == CBaseMerge::kKindPractice)
                m_bestColumn = m_sandbaggingColumn = view.FindColumnIndex("lgHeader_OverallBestTime");
            else if (merge->m_kind == CBaseMerge::kKindRace || merge->m_kind == CBaseMerge::kKindPoints)
                m_bestColumn = -1;
        }
        if (&view == m_firstView)
            PlaceRows(view);
    } else if (m_method == kEvenOdd) {
        if (m_firstViewDone == 0 && &view == m_firstView) {
            SetBestColumn(view, m_source, "lgHeader_BestTm");
            // Set before placing, so each half is taken once even if its view goes on sending
            // updates.
            m_firstViewDone = 1;
            PlaceOddRows(view);
        } else if (m_secondViewDone == 0 && &view == m_secondView) {
            SetBestColumn(view, m_secondSource, "lgHeader_BestTm");
            m_secondViewDone = 1;
            PlaceEvenRows(view);
        }
    }
    m_placing = false;
    // Runs after m_placing is cleared, as both calls below return at once while it is set. A
    // second view that still waits is left to its own update.
    if (m_method == kEvenOdd && &view == m_firstView && m_firstViewDone != 0 && m_secondViewDone == 0 &&
        m_secondView != nullptr && !m_secondView->IsWaiting() && m_secondView->GetColumnCount() > 0) {
        // Attached while placing, when the sort of its opening was skipped.
        OnViewOpened(*m_secondView);
        TakeReadyView(m_secondView);
    }
}

// --- Placing ----------------------------------------------------------------------------------

template <class Place>
void CStartingGridCreator::WalkRows(CTTView& view, Place&& place)
{
    // The placements change the client's data, not the view: the row list stays as it is.
    for (CTTViewRow* row : view.GetOrderedRows()) {
        // Rows without an id stand for no competitor. With m_qualifiedOnly set, rows of group 0
        // are left out too.
        if (row->GetId() == CTTViewRow::kNoId)
            continue;
        if (m_qualifiedOnly != 0 && row->GetGroup() == 0)
            continue;
        const CTTViewCell* cell = m_bestColumn >= 0 ? row->GetCell(m_bestColumn) : nullptr;
        place(*row, cell != nullptr ? std::string(cell->GetText()) : std::string());
    }
}

void CStartingGridCreator::PlaceRows(CTTView& view)
{
    uint16_t position = 1;
    WalkRows(view, [&](const CTTViewRow& row, const std::string& text) {
        int64_t value = 0;
        if (m_sandbaggingEnabled != 0 && m_sandbaggingColumn != -1) {
            const CTTViewCell* cell = row.GetCell(m_sandbaggingColumn);
            value = cell != nullptr ? cell->GetInt64() : kNoValue;
            // A missing time stays missing; subtracting from the marker would turn it into a false
            // lap time. With a sandbagging time of 2000, a best time of 65000 becomes 63000.
            if (value != kNoValue)
                value -= m_sandbaggingTime;
        }
        // The position moves on only after a placement, so a refused row leaves no gap: if the
        // second of three rows is refused, the third starts from 2.
        if (PlaceCompetitor(m_source, row.GetId(), position, text, value))
            ++position;
    });
    m_comm->Commit(0, 0);
    Finish();
}

void CStartingGridCreator::PlaceOddRows(CTTView& view)
{
    // Kept by id and placed with the even half: a grid is written whole or not at all.
    m_oddRows.clear();
    WalkRows(view, [&](const CTTViewRow& row, const std::string& text) { m_oddRows.push_back({row.GetId(), text}); });
    m_secondView = OpenSourceView(m_secondSource);
    // Attached while m_placing is set, so the opening sort and any immediate update are skipped
    // here and made up for at the end of OnViewUpdate.
    AttachView(m_secondView);
}

void CStartingGridCreator::PlaceEvenRows(CTTView& view)
{
    uint16_t position = 1;
    // The first source takes 1, 3, 5 and the second 2, 4, 6. The kept text is used because
    // m_bestColumn now belongs to the second view.
    for (const SKeptRow& row : m_oddRows)
        if (PlaceCompetitor(m_source, row.id, position, row.text, 0))
            position = static_cast<uint16_t>(position + 2);
    m_oddRows.clear();
    position = 2;
    WalkRows(view, [&](const CTTViewRow& row, const std::string& text) {
        if (PlaceCompetitor(m_secondSource, row.GetId(), position, text, 0))
            position = static_cast<uint16_t>(position + 2);
    });
    m_comm->Commit(0, 0);
    Finish();
}

bool CStartingGridCreator::PlaceCompetitor(uint32_t owner, uint32_t competitorId, uint16_t position,
                                           const std::string& text, int64_t value)
{
    const CBaseCompetitor* source = nullptr;
    if (IsRun(owner)) {
        source = m_comm->GetCompetitor(owner, competitorId);
    } else if (IsMerge(owner)) {
        CBaseMerge* merge = m_comm->GetMerge(owner);
        source = merge != nullptr ? merge->FindRow(competitorId) : nullptr;
    } else {
        return true;
    }
    // Without a source competitor or a target run nothing is created, and the caller gives the
    // position to the next row.
    if (source == nullptr || source->m_id != competitorId || m_comm->GetRun(m_target) == nullptr)
        return false;
    CModifyCompetitor* copy = nullptr;
    // Registration decides who is already in the target: a match is updated in place, which avoids
    // a duplicate. Otherwise a new competitor is made, unless only those already in the run may be
    // used.
    if (CBaseCompetitor* found = m_comm->FindCompetitorByRegistration(m_target, source->GetRegistration()))
        copy = m_comm->ModifyCompetitor(m_target, found->m_id);
    else if (m_onlyUseCompetitorsInRun != 0)
        return false;
    else
        copy = m_comm->NewCompetitor(m_target);
    if (copy == nullptr)
        return false;
    copy->CopyFrom(*source, true);
    // Position and comment follow CopyFrom, so the source's own values cannot replace them.
    copy->m_startPosition = position;
    copy->SetGridComment(text);
    // No transponder is held by two competitors of the run.
    for (uint32_t& transponder : copy->m_transponders) {
        const CBaseCompetitor* holder =
            transponder != 0 ? m_comm->FindCompetitorByTransponder(m_target, transponder) : nullptr;
        // A holder with the same registration is the same competitor and keeps the transponder.
        // For another registration the copy's entry is cleared, and the holder is left alone.
        if (holder != nullptr && holder->GetRegistration() != copy->GetRegistration())
            transponder = 0;
    }
    // Only a source run sets the minimum lap time; a value worked out from a merge is not used.
    if (IsRun(owner))
        copy->m_minimumLapTime = value;
    return true;
}

// --- The methods that need no view ----------------------------------------------------------------

std::vector<CBaseCompetitor*> CStartingGridCreator::Competitors(uint32_t owner)
{
    // The list is gathered in full first, so callers can add or change competitors without
    // disturbing the walk. Hidden competitors are left out of it.
    std::vector<CBaseCompetitor*> out;
    for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(owner); c != nullptr; c = m_comm->GetNextCompetitor(owner))
        if (!c->IsHidden())
            out.push_back(c);
    return out;
}

void CStartingGridCreator::Number(const std::vector<CModifyCompetitor*>& grid)
{
    for (size_t i = 0; i < grid.size(); ++i) {
        // The order of the vector is the grid: index 0 starts from 1. Comments are cleared, as
        // these methods have no result to quote.
        grid[i]->m_startPosition = static_cast<uint16_t>(i + 1);
        grid[i]->SetGridComment(std::string());
    }
    m_comm->Commit(0, 0);
    Finish();
}

void CStartingGridCreator::Shuffle(std::vector<CModifyCompetitor*>& list)
{
    std::random_device device;
    std::mt19937 twister(static_cast<std::mt19937::result_type>(device()));
    for (size_t i = 1; i < list.size(); ++i) {
        // Each entry swaps with a random one at or before it, itself included, which makes all
        // orders equally likely. Lists of none or one skip the loop.
        std::uniform_int_distribution<size_t> pick(0, i);
        std::swap(list[i], list[pick(twister)]);
    }
}

// Copies of the source's competitors as new competitors of the target, in the given order.
void CStartingGridCreator::CreateManual()
{
    std::vector<CModifyCompetitor*> grid;
    if (m_source != kNone) {
        std::vector<CBaseCompetitor*> source = Competitors(m_source);
        // Stable, so competitors with equal start positions keep the order of the source list.
        std::stable_sort(source.begin(), source.end(), [](const CBaseCompetitor* a, const CBaseCompetitor* b) {
            return a->m_startPosition < b->m_startPosition;
        });
        for (const CBaseCompetitor* c : source)
            if (CModifyCompetitor* copy = m_comm->NewCompetitor(m_target)) {
                copy->CopyFrom(*c, true);
                grid.push_back(copy);
            }
        Number(grid);
        return;
    }
    m_comm->Commit(0, 0);
    Finish();
}

void CStartingGridCreator::CreateRandom()
{
    std::vector<CModifyCompetitor*> grid;
    // Without a source the target's own competitors are redrawn; with one, its competitors are
    // added to the target as new ones.
    if (m_source == kNone) {
        for (const CBaseCompetitor* c : Competitors(m_target))
            if (CModifyCompetitor* copy = m_comm->ModifyCompetitor(m_target, c->m_id))
                grid.push_back(copy);
    } else {
        for (const CBaseCompetitor* c : Competitors(m_source))
            if (CModifyCompetitor* copy = m_comm->NewCompetitor(m_target)) {
                copy->CopyFrom(*c, true);
                grid.push_back(copy);
            }
    }
    Shuffle(grid);
    Number(grid);
}

void CStartingGridCreator::CreateRandomByClass()
{
    const std::vector<CBaseCompetitor*> competitors = Competitors(m_target);
    m_classCounts.clear();
    for (const CBaseCompetitor* c : competitors)
        ++m_classCounts[c->GetClass()];
    std::vector<CModifyCompetitor*> grid;
    // Each class is shuffled by itself and the blocks are joined, so the numbering runs on: a
    // first class of 2 takes 1 and 2, a next class of 3 takes 3 to 5.
    for (const auto& [name, count] : m_classCounts) {
        std::vector<CModifyCompetitor*> block;
        for (const CBaseCompetitor* c : competitors)
            if (c->GetClass() == name)
                if (CModifyCompetitor* copy = m_comm->ModifyCompetitor(m_target, c->m_id))
                    block.push_back(copy);
        Shuffle(block);
        grid.insert(grid.end(), block.begin(), block.end());
    }
    Number(grid);
}

void CStartingGridCreator::CreateInverse()
{
    std::vector<CBaseCompetitor*> source = Competitors(m_source);
    // Descending by start position: of source positions 1, 2 and 3, the competitor from 3 now
    // starts first.
    std::stable_sort(source.begin(), source.end(), [](const CBaseCompetitor* a, const CBaseCompetitor* b) {
        return a->m_startPosition > b->m_startPosition;
    });
    std::vector<CBaseCompetitor*> target = Competitors(m_target);
    // Sorted by id so that, if a registration occurs twice in the target, the lowest id is the
    // match.
    std::sort(target.begin(), target.end(),
              [](const CBaseCompetitor* a, const CBaseCompetitor* b) { return a->m_id < b->m_id; });
    std::vector<CModifyCompetitor*> grid;
    for (const CBaseCompetitor* c : source) {
        const auto match = std::find_if(target.begin(), target.end(), [c](const CBaseCompetitor* t) {
            return t->GetRegistration() == c->GetRegistration();
        });
        CModifyCompetitor* copy = match != target.end() ? m_comm->ModifyCompetitor(m_target, (*match)->m_id)
                                                        : m_comm->NewCompetitor(m_target);
        if (copy == nullptr)
            continue;
        // A competitor already in the target keeps its own data and gets only a new place; the
        // source's data is copied to new ones alone.
        if (match == target.end())
            copy->CopyFrom(*c, true);
        grid.push_back(copy);
    }
    Number(grid);
}

void CStartingGridCreator::Finish()
{
    // Set first, so the work counts as done even if the run has gone, and notifications from the
    // commit below cannot start it again.
    m_done = 1;
    CBaseRun* run = m_comm->GetRun(m_target);
    if (run == nullptr)
        return;
    CModifyRun* change = m_comm->ModifyRun(run);
    if (change == nullptr)
        return;
    // The marks go out in a commit of their own, after the placements have been committed by the
    // caller.
    change->m_parameters.SetInt("StartingGridCreated", 1);
    change->m_parameters.SetInt("StartingGridByClass", m_byClass);
    m_comm->Commit(0, 0);
}

}  // namespace ravelo
