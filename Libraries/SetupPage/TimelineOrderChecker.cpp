#include "Libraries/SetupPage/TimelineOrderChecker.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/Track.h"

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

std::string GetReorderStatusText(ReorderStatus status)
{
    static constexpr const char* kKeys[] = {
        nullptr,
        "lgobsLabel_ReorderStatus_Unknown",
        "lgobsLabel_ReorderStatus_TrackLapCountersCount",
        "lgobsLabel_ReorderStatus_NoFirstAfterPitOut",
        "lgobsLabel_ReorderStatus_FirstAfterPitOutCount",
        "lgobsLabel_ReorderStatus_NoLastBeforePitIn",
        "lgobsLabel_ReorderStatus_LastBeforePitInCount",
        "lgobsLabel_ReorderStatus_DoubleAllocation",
        "lgobsLabel_ReorderStatus_PitsLapCountersCount",
        "lgobsLabel_ReorderStatus_PitsPitInCount",
        "lgobsLabel_ReorderStatus_PitsFirst",
        "lgobsLabel_ReorderStatus_PitsPitOutCount",
        "lgobsLabel_ReorderStatus_PitsLast",
        "lgobsLabel_ReorderStatus_PitsOrder",
    };
    const auto code = static_cast<size_t>(status);
    if (code >= std::size(kKeys) || kKeys[code] == nullptr)
        return {};
    return SetupPageText(kKeys[code]);
}

TimelineOrderEntry TimelineOrderEntry::FromTimeline(const CBaseTimeline& timeline)
{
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

void CTimelineOrderChecker::Build(CTrack* track)
{
    if (track == nullptr) {
        trackEntries.clear();
        pitEntries.clear();
        sequence.clear();
        return;
    }
    std::vector<const CBaseTimeline*> onTrack;
    std::vector<const CBaseTimeline*> inPits;
    for (const CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
        ((t->m_flags & CBaseTimeline::kFlagInPit) != 0 ? inPits : onTrack).push_back(t);
    const auto byOrder = [](const CBaseTimeline* a, const CBaseTimeline* b) { return a->m_order < b->m_order; };
    std::stable_sort(onTrack.begin(), onTrack.end(), byOrder);
    std::stable_sort(inPits.begin(), inPits.end(), byOrder);
    BuildFromLists(onTrack, inPits);
}

void CTimelineOrderChecker::BuildFromLists(const std::vector<const CBaseTimeline*>& trackTimelines,
                                           const std::vector<const CBaseTimeline*>& pitTimelines)
{
    trackEntries.clear();
    pitEntries.clear();
    sequence.clear();
    AppendList(trackTimelines, trackEntries);
    AppendList(pitTimelines, pitEntries);
    uint8_t order = 0;
    for (TimelineOrderEntry& e : trackEntries)
        e.order = order++;
    for (TimelineOrderEntry& e : pitEntries)
        e.order = order++;
    sequence = trackEntries;
    sequence.insert(sequence.end(), pitEntries.begin(), pitEntries.end());
}

ReorderStatus CTimelineOrderChecker::Check() const
{
    using E = TimelineOrderEntry;
    const Entries& t = trackEntries;
    if (CountOf(t, &E::lapCounter) != 1)
        return ReorderStatus::TrackLapCountersCount;
    const size_t nL = CountOf(t, &E::lastBeforePitIn);
    const size_t nF = CountOf(t, &E::firstAfterPitOut);
    if (pitEntries.empty()) {
        if (nL > 0)
            return ReorderStatus::LastBeforePitInCount;
        if (nF > 0)
            return ReorderStatus::FirstAfterPitOutCount;
        return ReorderStatus::Ok;
    }
    const std::optional<size_t> firstL = FindFirst(t, &E::lastBeforePitIn);
    if (firstL && firstL == FindFirst(t, &E::firstAfterPitOut))
        return ReorderStatus::DoubleAllocation;

    Entries p = pitEntries;
    SortByOrder(p);
    if (CountOf(p, &E::lapCounter) != 1)
        return ReorderStatus::PitsLapCountersCount;
    const size_t plc = *FindFirst(p, &E::lapCounter);
    const size_t last = p.size() - 1;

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

void CTimelineOrderChecker::Reorder()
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
        if (po)
            if (const std::optional<size_t> f = FindFirst(v, &E::firstAfterPitOut))
                v.insert(v.begin() + static_cast<std::ptrdiff_t>(*f), p[*po]);
        if (pi)
            if (const std::optional<size_t> l = FindFirst(v, &E::lastBeforePitIn)) {
                const size_t k = *l + 1;
                v.insert(v.begin() + static_cast<std::ptrdiff_t>(k), p[*pi]);
                for (size_t j = *pi + 1; j < plc.value_or(p.size()); ++j)
                    p[j].sequencePosition = static_cast<uint8_t>(k);
            }
        if (plc) {
            const size_t s = FindFirst(v, &E::lapCounter).value_or(v.size());
            for (size_t j = *plc; j < po.value_or(p.size()); ++j)
                p[j].sequencePosition = static_cast<uint8_t>(s);
        }
    }
    for (size_t i = 0; i < v.size(); ++i)
        v[i].sequencePosition = static_cast<uint8_t>(i);
    sequence = std::move(v);
    for (const TimelineOrderEntry& e : p)
        if (e.pitIn == 0 && e.pitOut == 0)
            sequence.push_back(e);
    trackEntries.clear();
    pitEntries.clear();
    for (const TimelineOrderEntry& e : sequence)
        (e.inPits != 0 ? pitEntries : trackEntries).push_back(e);
}

void CTimelineOrderChecker::WriteBack(CData& data, CTrack& track, bool ordered) const
{
    for (const TimelineOrderEntry& e : sequence) {
        const CBaseTimeline* timeline = track.FindTimeline(e.id);
        if (timeline == nullptr)
            continue;
        CModifyTimeline* copy = track.ModifyTimeline(timeline);
        copy->m_order = e.order;
        copy->m_overallOrder = e.sequencePosition;
    }
    track.CommitTimelines(0, 0);
    if (CModifyTrack* copy = data.ModifyTrack(&track)) {
        copy->m_intermediatePositions = ordered ? 1 : 0;
        data.Commit(0, 0);
    }
}

bool CTimelineOrderChecker::RoleChanged(const CBaseTimeline& timeline) const
{
    const auto it = std::find_if(sequence.begin(), sequence.end(),
                                 [&timeline](const TimelineOrderEntry& e) { return e.id == timeline.m_id; });
    if (it == sequence.end())
        return false;
    const TimelineOrderEntry now = TimelineOrderEntry::FromTimeline(timeline);
    return now.lapCounter != it->lapCounter || now.pitIn != it->pitIn || now.pitOut != it->pitOut ||
           now.firstAfterPitOut != it->firstAfterPitOut || now.lastBeforePitIn != it->lastBeforePitIn;
}

}  // namespace ravelo
