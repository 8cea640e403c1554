/*
 * Copies a track's timelines into plain entries, checks their roles and works out each one's place
 * in the lap sequence. A build fills trackEntries, pitEntries and sequence, Check judges the first
 * two, and Reorder places the pit entries among the track entries. Reorder leans on the counts
 * that Check has proved. The source timelines are only read; the results stay in the entries until
 * the caller takes them.
 */
#include "framework/data/TimelineOrder.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "framework/data/BaseTimeline.h"

namespace ravelo {

namespace {

using Entries = std::vector<TimelineOrderEntry>;
using Flag = uint8_t TimelineOrderEntry::*;

void SortByOrder(Entries& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TimelineOrderEntry& a, const TimelineOrderEntry& b) { return a.order < b.order; });
}

std::optional<size_t> FindFirst(const Entries& entries, Flag flag)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].*flag != 0)
            return i;
    return std::nullopt;
}

size_t CountOf(const Entries& entries, Flag flag)
{
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [flag](const TimelineOrderEntry& e) { return e.*flag != 0; }));
}

void AppendList(const std::vector<const CBaseTimeline*>& timelines, Entries& entries)
{
    for (const CBaseTimeline* timeline : timelines) {
        if (timeline == nullptr)
            break;
        entries.push_back(TimelineOrderEntry::FromTimeline(*timeline));
    }
}

}  // namespace

TimelineOrderEntry TimelineOrderEntry::FromTimeline(const CBaseTimeline& timeline)
{
    // Reduces a masked flag to 0 or 1, whichever bit it is, so RoleChanged can compare the fields
    // of two entries directly.
    const auto bit = [&timeline](uint8_t flag) { return static_cast<uint8_t>((timeline.m_flags & flag) != 0); };
    TimelineOrderEntry entry;
    entry.id = timeline.m_id;
    entry.lapCounter = bit(CBaseTimeline::kFlagLapCounter);
    entry.inPits = bit(CBaseTimeline::kFlagInPit);
    entry.pitIn = bit(CBaseTimeline::kFlagPitIn);
    entry.pitOut = bit(CBaseTimeline::kFlagPitOut);
    entry.firstAfterPitOut = bit(CBaseTimeline::kFlagFirstAfterPitOut);
    entry.lastBeforePitIn = bit(CBaseTimeline::kFlagLastBeforePitIn);
    entry.order = timeline.m_order;
    return entry;
}

void CTimelineOrder::BuildFromTimelines(const std::vector<const CBaseTimeline*>& timelines)
{
    // Each pointer is followed here, so this input must hold no null, unlike the lists of
    // BuildFromLists.
    std::vector<const CBaseTimeline*> onTrack;
    std::vector<const CBaseTimeline*> inPits;
    for (const CBaseTimeline* t : timelines)
        ((t->m_flags & CBaseTimeline::kFlagInPit) != 0 ? inPits : onTrack).push_back(t);
    const auto byOrder = [](const CBaseTimeline* a, const CBaseTimeline* b) { return a->m_order < b->m_order; };
    std::stable_sort(onTrack.begin(), onTrack.end(), byOrder);
    std::stable_sort(inPits.begin(), inPits.end(), byOrder);
    BuildFromLists(onTrack, inPits);
}

void CTimelineOrder::BuildFromLists(const std::vector<const CBaseTimeline*>& trackTimelines,
                                    const std::vector<const CBaseTimeline*>& pitTimelines)
{
    trackEntries.clear();
    pitEntries.clear();
    sequence.clear();
    AppendList(trackTimelines, trackEntries);
    AppendList(pitTimelines, pitEntries);
    // One counter runs through both lists: three track and two pit timelines get 0 to 2 and 3 to
    // 4. Sequence positions stay at kNoPosition until Reorder.
    uint8_t order = 0;
    for (TimelineOrderEntry& e : trackEntries)
        e.order = order++;
    for (TimelineOrderEntry& e : pitEntries)
        e.order = order++;
    sequence = trackEntries;
    sequence.insert(sequence.end(), pitEntries.begin(), pitEntries.end());
}

ReorderStatus CTimelineOrder::Check() const
{
    using E = TimelineOrderEntry;
    const Entries& t = trackEntries;
    if (CountOf(t, &E::lapCounter) != 1)
        return ReorderStatus::TrackLapCountersCount;
    const size_t nL = CountOf(t, &E::lastBeforePitIn);
    const size_t nF = CountOf(t, &E::firstAfterPitOut);
    // Without pit timelines the track markers have no partner, so even one of them is an error.
    if (pitEntries.empty()) {
        if (nL > 0)
            return ReorderStatus::LastBeforePitInCount;
        if (nF > 0)
            return ReorderStatus::FirstAfterPitOutCount;
        return ReorderStatus::Ok;
    }
    // Catches one track timeline that holds both markers. firstL is tested on its own because two
    // empty optionals compare equal.
    const std::optional<size_t> firstL = FindFirst(t, &E::lastBeforePitIn);
    if (firstL && firstL == FindFirst(t, &E::firstAfterPitOut))
        return ReorderStatus::DoubleAllocation;

    // The rules below judge by index, so the pit entries are sorted in a copy. After Reorder,
    // pitEntries need not stand in the sequence of their order fields.
    Entries p = pitEntries;
    SortByOrder(p);
    if (CountOf(p, &E::lapCounter) != 1)
        return ReorderStatus::PitsLapCountersCount;
    // The count of exactly one makes the dereference valid, and the list is not empty here, so
    // size() - 1 cannot wrap.
    const size_t plc = *FindFirst(p, &E::lapCounter);
    const size_t last = p.size() - 1;

    // A pit-in must open the lane and needs one marker on the track. Without a pit-in, the pit lap
    // counter opens the lane and the marker must be absent.
    if (const std::optional<size_t> pi = FindFirst(p, &E::pitIn)) {
        if (CountOf(p, &E::pitIn) > 1)
            return ReorderStatus::PitsPitInCount;
        if (nL == 0)
            return ReorderStatus::NoLastBeforePitIn;
        if (nL > 1)
            return ReorderStatus::LastBeforePitInCount;
        if (*pi != 0)
            return ReorderStatus::PitsFirst;
    } else {
        if (plc != 0)
            return ReorderStatus::PitsFirst;
        if (nL > 0)
            return ReorderStatus::LastBeforePitInCount;
    }
    // The same pairing for the far end of the lane: pit-in, lap counter and pit-out at 0, 1 and 2
    // pass, since last is 2.
    if (const std::optional<size_t> po = FindFirst(p, &E::pitOut)) {
        if (CountOf(p, &E::pitOut) > 1)
            return ReorderStatus::PitsPitOutCount;
        if (nF == 0)
            return ReorderStatus::NoFirstAfterPitOut;
        if (nF > 1)
            return ReorderStatus::FirstAfterPitOutCount;
        if (*po != last)
            return ReorderStatus::PitsLast;
    } else {
        if (plc != last)
            return ReorderStatus::PitsLast;
        if (nF > 0)
            return ReorderStatus::FirstAfterPitOutCount;
    }
    return ReorderStatus::Ok;
}

void CTimelineOrder::Reorder()
{
    using E = TimelineOrderEntry;
    Entries v = trackEntries;
    Entries p = pitEntries;
    SortByOrder(v);
    SortByOrder(p);
    if (!p.empty()) {
        const std::optional<size_t> pi = FindFirst(p, &E::pitIn);
        const std::optional<size_t> plc = FindFirst(p, &E::lapCounter);
        const std::optional<size_t> po = FindFirst(p, &E::pitOut);
        // The pit-out goes in first so that k below is the pit-in's final index. With A (lap
        // counter), B (first after pit-out) and C (last before pit-in), v becomes A, pit-out, B,
        // C, pit-in, and k is 4.
        if (po)
            if (const std::optional<size_t> f = FindFirst(v, &E::firstAfterPitOut))
                v.insert(v.begin() + static_cast<std::ptrdiff_t>(*f), p[*po]);
        if (pi)
            if (const std::optional<size_t> l = FindFirst(v, &E::lastBeforePitIn)) {
                const size_t k = *l + 1;
                v.insert(v.begin() + static_cast<std::ptrdiff_t>(k), p[*pi]);
                // Pit timelines between the pit-in and the pit lap counter share the pit-in's
                // position.
                for (size_t j = *pi + 1; j < plc.value_or(p.size()); ++j)
                    p[j].sequencePosition = static_cast<uint8_t>(k);
            }
        if (plc) {
            // Searched after both inserts, as they can shift the track's lap counter. The pit lap
            // counter and those behind it, up to the pit-out, share its position, 0 in the
            // example.
            const size_t s = FindFirst(v, &E::lapCounter).value_or(v.size());
            for (size_t j = *plc; j < po.value_or(p.size()); ++j)
                p[j].sequencePosition = static_cast<uint8_t>(s);
        }
    }
    for (size_t i = 0; i < v.size(); ++i)
        v[i].sequencePosition = static_cast<uint8_t>(i);
    sequence = std::move(v);
    // The pit-in and pit-out are already in v as copies. The other pit entries follow with their
    // shared positions, so a position can occur more than once in the sequence.
    for (const TimelineOrderEntry& e : p)
        if (e.pitIn == 0 && e.pitOut == 0)
            sequence.push_back(e);
    trackEntries.clear();
    pitEntries.clear();
    for (const TimelineOrderEntry& e : sequence)
        (e.inPits != 0 ? pitEntries : trackEntries).push_back(e);
}

bool CTimelineOrder::RoleChanged(const CBaseTimeline& timeline) const
{
    const auto it = std::find_if(sequence.begin(), sequence.end(),
                                 [&timeline](const TimelineOrderEntry& e) { return e.id == timeline.m_id; });
    if (it == sequence.end())
        return false;
    const TimelineOrderEntry now = TimelineOrderEntry::FromTimeline(timeline);
    // The order is not compared, so a timeline that merely moved gives false.
    return now.lapCounter != it->lapCounter || now.pitIn != it->pitIn || now.pitOut != it->pitOut ||
           now.firstAfterPitOut != it->firstAfterPitOut || now.lastBeforePitIn != it->lastBeforePitIn;
}

}  // namespace ravelo
