// The routes of the track model: sequence segments are edges from their entry to their exit loop;
// a sector's route runs from its entry to its exit loop over the sequence segments of its track
// solution, its length the sum of their segments' lengths.
#include <algorithm>
#include <set>
#include <tuple>

#include "sdk/trackmodel/TMComm.h"

namespace quelto {

// A strict order for one track solution's parts: those whose sequence is not found come first,
// then weight, sequence id and the part's own order decide. Parts of one known sequence therefore
// stand side by side, which the grouping in RebuildIndexes depends on.
bool CTMComm::SequenceOrderLess(const CTMSequenceSegment* a, const CTMSequenceSegment* b)
{
    const CTMSequence* sa = FindSequence(a->m_block.sequenceid);
    const CTMSequence* sb = FindSequence(b->m_block.sequenceid);
    if ((sa == nullptr) != (sb == nullptr))
        return sa == nullptr;
    if (sa != nullptr) {
        if (a->m_block.sequenceid == b->m_block.sequenceid && sa->m_block.weight == sb->m_block.weight) {
            if (a->m_block.order != b->m_block.order)
                return a->m_block.order < b->m_block.order;
        } else {
            // Signed, so an unset weight (0xFFFFFFFF) counts as -1 and comes before 0.
            const auto wa = static_cast<int32_t>(sa->m_block.weight);
            const auto wb = static_cast<int32_t>(sb->m_block.weight);
            if (wa != wb)
                return wa < wb;
            if (a->m_block.sequenceid != b->m_block.sequenceid)
                return a->m_block.sequenceid < b->m_block.sequenceid;
        }
    }
    // Equal parts fall back to their addresses, which keeps the order strict; among them it can
    // differ from run to run.
    return std::less<const CTMSequenceSegment*>()(a, b);
}

// Looks the sequence up once and keeps its weight, so the sorts during a search need no look-ups.
// Without a sequence, weight and order are 0 and the address decides.
CTMComm::SRoutePart CTMComm::MakeRoutePart(CTMSequenceSegment* part, size_t rank)
{
    const CTMSequence* sequence = FindSequence(part->m_block.sequenceid);
    if (sequence == nullptr)
        return {part, rank, false, 0, 0};
    return {part, rank, true, static_cast<int32_t>(sequence->m_block.weight), part->m_block.order};
}

// The preferred sequence first, then those without a sequence, then by weight and order.
static auto PreferredKey(const CTMComm::SRoutePart& p, uint32_t preferred)
{
    // false sorts before true: with sequence 7 preferred, a part of 7 with weight 9 still precedes
    // one of sequence 3 with weight 1.
    return std::tuple(p.part->m_block.sequenceid != preferred, p.hasSequence, p.weight, p.order,
                      reinterpret_cast<uintptr_t>(p.part));
}

bool CTMComm::PreferredSequenceLess(const CTMSequenceSegment* a, const CTMSequenceSegment* b, uint32_t preferred)
{
    auto* pa = const_cast<CTMSequenceSegment*>(a);
    auto* pb = const_cast<CTMSequenceSegment*>(b);
    return PreferredKey(MakeRoutePart(pa, 0), preferred) < PreferredKey(MakeRoutePart(pb, 0), preferred);
}

bool CTMComm::SectorOrderLess(const CTMSector* a, const CTMSector* b)
{
    const auto oa = static_cast<int32_t>(a->m_block.order);
    const auto ob = static_cast<int32_t>(b->m_block.order);
    if (oa != ob)
        return oa < ob;
    return std::less<const CTMSector*>()(a, b);
}

// The successor map and both indexes hold bare pointers to table objects, so they are dropped
// together. Resetting the selection makes the next SelectTrackSolution build the map again where
// it would otherwise return early.
void CTMComm::ClearRoutes()
{
    m_successors.clear();
    m_selectedSolution = kNoSetup;
    m_partsBySolution.clear();
    m_sectorsBySolution.clear();
}

void CTMComm::RebuildIndexes()
{
    ClearRoutes();
    if (m_trackSolutions.GetCount() == 0)
        return;
    for (CTMSequenceSegment* part : m_sequenceSegments.GetItems())
        m_partsBySolution[part->m_block.tracksolutionid].push_back(part);
    for (auto& [solution, parts] : m_partsBySolution)
        std::sort(parts.begin(), parts.end(),
                  [&](const CTMSequenceSegment* a, const CTMSequenceSegment* b) { return SequenceOrderLess(a, b); });
    for (CTMSector* sector : m_sectors.GetItems())
        m_sectorsBySolution[sector->m_block.tracksolutionid].push_back(sector);
    for (auto& [solution, sectors] : m_sectorsBySolution)
        std::sort(sectors.begin(), sectors.end(), SectorOrderLess);
    // Emptied first, because the loop below visits only sequences that have parts and would leave
    // the old ids in one that lost its last.
    for (CTMSequence* sequence : m_sequences.GetItems())
        sequence->SequenceSegments().Set({});
    for (auto& [solution, parts] : m_partsBySolution) {
        // The inner loop moves i past one run of equal sequence ids, at least one part a turn: ids
        // 5, 5, 8 give a list of two and a list of one.
        for (size_t i = 0; i < parts.size();) {
            const uint32_t sequenceId = parts[i]->m_block.sequenceid;
            std::vector<uint32_t> ids;
            for (; i < parts.size() && parts[i]->m_block.sequenceid == sequenceId; ++i)
                ids.push_back(parts[i]->m_block.id);
            if (CTMSequence* sequence = FindSequence(sequenceId))
                sequence->SequenceSegments().Set(std::move(ids));
        }
    }
}

void CTMComm::SelectTrackSolution(uint32_t trackSolutionId)
{
    if (trackSolutionId == m_selectedSolution)
        return;
    m_successors.clear();
    m_selectedSolution = trackSolutionId;
    const auto found = m_partsBySolution.find(trackSolutionId);
    if (found == m_partsBySolution.end())
        return;
    // The parts are in sequence order: their rank stands for SequenceOrderLess in the searches.
    for (size_t rank = 0; rank < found->second.size(); ++rank) {
        CTMSequenceSegment* part = found->second[rank];
        m_successors[part->m_block.entryloopid].push_back(MakeRoutePart(part, rank));
    }
}

// Gives null in place of an empty list, so callers may take front() of what they get. The pointer
// holds until the map is cleared.
const std::vector<CTMComm::SRoutePart>* CTMComm::SuccessorsOf(uint32_t loop) const
{
    const auto found = m_successors.find(loop);
    return found == m_successors.end() || found->second.empty() ? nullptr : &found->second;
}

// Follows parts from start while each exit loop leads to just one next part. It returns the last
// part at the target loop or at a fork, which the caller tells apart by the exit loop, and null at
// a dead end, a cycle, the avoided loop or a part already in out. With parts 1 to 2 and 2 to 3 and
// target 3, both ids are added and the second part is returned.
CTMSequenceSegment* CTMComm::WalkRoute(uint32_t avoidLoop, uint32_t targetLoop, bool allRoutes,
                                       CTMSequenceSegment* start, std::vector<uint32_t>& out)
{
    std::vector<uint32_t> visited;
    for (CTMSequenceSegment* current = start;;) {
        const uint32_t id = current->m_block.id;
        if (std::find(out.begin(), out.end(), id) != out.end()) {
            // With all routes wanted, the walk has rejoined a stretch already found: its own parts
            // are kept and nothing beyond is searched again.
            if (allRoutes)
                out.insert(out.end(), visited.begin(), visited.end());
            return nullptr;
        }
        if (std::find(visited.begin(), visited.end(), id) != visited.end())
            return nullptr;
        visited.push_back(id);
        const uint32_t exit = current->m_block.exitloopid;
        // Tested before avoidLoop, so a sector that starts and ends at the same loop can still be
        // completed.
        if (exit == targetLoop) {
            out.insert(out.end(), visited.begin(), visited.end());
            return current;
        }
        const std::vector<SRoutePart>* next = SuccessorsOf(exit);
        if (next == nullptr || exit == avoidLoop)
            return nullptr;
        if (next->size() >= 2) {
            out.insert(out.end(), visited.begin(), visited.end());
            return current;
        }
        current = next->front().part;
    }
}

// Works through a growing list of candidates: WalkRoute takes each to the target or the next fork,
// and the fork's ways out join the list. A single-route search ends at the first arrival at the
// exit loop, an all-routes search when the list is used up.
void CTMComm::FindRoute(uint32_t trackSolutionId, uint32_t entryLoop, uint32_t exitLoop, bool allRoutes,
                        std::vector<uint32_t>& out)
{
    SelectTrackSolution(trackSolutionId);
    const std::vector<SRoutePart>* first = SuccessorsOf(entryLoop);
    if (first == nullptr)
        return;
    std::vector<const SRoutePart*> candidates;
    for (const SRoutePart& part : *first)
        candidates.push_back(&part);
    auto byRank = [](const SRoutePart* a, const SRoutePart* b) { return a->rank < b->rank; };
    // Indexed, since pushing candidates can move the vector's storage. The pointers in it aim into
    // m_successors, which does not change during the search.
    for (size_t at = 0; at < candidates.size(); ++at) {
        CTMSequenceSegment* reached = WalkRoute(entryLoop, exitLoop, allRoutes, candidates[at]->part, out);
        if (reached == nullptr)
            continue;
        if (reached->m_block.exitloopid == exitLoop) {
            if (!allRoutes)
                return;
            continue;
        }
        // Not null here: short of the target, WalkRoute returns a part only at a fork.
        const std::vector<SRoutePart>* next = SuccessorsOf(reached->m_block.exitloopid);
        const auto waiting = static_cast<std::ptrdiff_t>(candidates.size());
        for (const SRoutePart& part : *next)
            candidates.push_back(&part);
        if (next->size() < 2)
            continue;
        // The waiting ones and the new ones are each in sequence order already: a merge sorts them.
        const auto begin = candidates.begin() + static_cast<std::ptrdiff_t>(at) + 1;
        if (allRoutes) {
            std::inplace_merge(begin, candidates.begin() + waiting, candidates.end(), byRank);
            continue;
        }
        // The rest of the list is sorted anew so that the search stays, where it can, on the
        // sequence that reached the fork.
        const uint32_t preferred = reached->m_block.sequenceid;
        std::sort(begin, candidates.end(), [&](const SRoutePart* a, const SRoutePart* b) {
            return PreferredKey(*a, preferred) < PreferredKey(*b, preferred);
        });
    }
}

void CTMComm::ComputeSectorRoutes(uint32_t trackSolutionId)
{
    if (!IsDataComplete())
        return;
    const auto found = m_sectorsBySolution.find(trackSolutionId);
    if (found == m_sectorsBySolution.end())
        return;
    CCursorVector<CTMSector> recomputed;
    for (CTMSector* sector : std::vector<CTMSector*>(found->second)) {
        std::vector<uint32_t> route;
        FindRoute(trackSolutionId, sector->m_block.entryloopid, sector->m_block.exitloopid, !sector->IsFlagSet3(),
                  route);
        int64_t length = 0;
        for (uint32_t id : route) {
            const CTMSequenceSegment* part = m_sequenceSegments.Find(id);
            if (part == nullptr)
                continue;
            // Two ways out of one loop both on the route: no single length.
            if (const std::vector<SRoutePart>* next = SuccessorsOf(part->m_block.exitloopid);
                next != nullptr && next->size() >= 2) {
                const auto onRoute = std::count_if(next->begin(), next->end(), [&](const SRoutePart& n) {
                    return std::find(route.begin(), route.end(), n.part->m_block.id) != route.end();
                });
                // The route itself is kept; only its length becomes 0, whatever had been added so
                // far.
                if (onRoute >= 2) {
                    length = 0;
                    break;
                }
            }
            if (const CTMSegment* segment = m_segments.Find(part->m_block.segmentid))
                length += segment->m_block.length;
        }
        sector->SetRoute(std::move(route), length);
        recomputed.Push(sector);
    }
    // Sent once, after the last sector has its route, so observers see the whole set renewed; no
    // table is read after the call.
    if (!recomputed.IsEmpty())
        Forward(&CTMCommObserver::OnSectorsChanged, 2, 0, recomputed);
}

void CTMComm::ComputeAllRoutes()
{
    if (!IsDataComplete())
        return;
    RebuildIndexes();
    // By id: a sector callback may stop the track solutions and so free them.
    std::vector<uint32_t> ids;
    ids.reserve(m_trackSolutions.GetCount());
    for (const CTMTrackSolution* solution : m_trackSolutions.GetItems())
        ids.push_back(solution->m_block.id);
    for (uint32_t id : ids)
        ComputeSectorRoutes(id);
}

bool CTMComm::IsDataComplete() const
{
    // At this connection id the tables are not asked and the data counts as complete.
    if (m_moduleConnectionId == 0xFFFFFFFF)
        return true;
    bool complete = true;
    // A table that is not wanted cannot hold the routes back.
    auto check = [&](const auto& table) { complete = complete && (!table.IsWanted() || table.IsAllDataReceived()); };
    check(m_sectors);
    check(m_segments);
    check(m_sequences);
    check(m_sequenceSegments);
    check(m_trackSolutions);
    check(m_groups);
    return complete;
}

void CTMComm::RecomputeFor(std::vector<uint32_t> trackSolutionIds)
{
    RebuildIndexes();
    // The set drops repeats and sorts: 7, 3, 7 computes 3 and then 7, each once.
    const std::set<uint32_t> ids(trackSolutionIds.begin(), trackSolutionIds.end());
    for (uint32_t id : ids)
        ComputeSectorRoutes(id);
}

}  // namespace quelto
