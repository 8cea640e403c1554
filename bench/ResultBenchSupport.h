#pragma once
// What the result benchmarks share: module 5 joined to its data manager, and a race track
// handed over as module 4 sends it (the bench layout: 3 timelines and 6 sections).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ResultManagerMessages.h"
#include "SyntheticDataSet.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataMessages.h"
#include "framework/data/TrackDefinition.h"
#include "framework/kernel/Message.h"
#include "server/results/ResultManager.h"

namespace ravelo::bench {

inline constexpr int64_t kSecond = 1000000;
// Module 4 as the benchmarks' data manager, and the client module that opens views.
inline constexpr uint32_t kDataKernel = 1;
inline constexpr int64_t kDataComputer = 0x0000AA0000BB00CCll;
inline constexpr uint16_t kClient = 0x40;
// The race's track, event and run.
inline constexpr uint32_t kRaceTrack = 0x31;
inline constexpr uint32_t kRaceEvent = 0x80000031;
inline constexpr uint32_t kRaceRun = 0x40000031;

// Module 5 started and subscribed to module 4 at kernel and computer, which answers with a
// synthetic full data set of the given size.
inline void JoinDataManager(CResultManager& manager, uint32_t kernel, int64_t computer, int tracks, int events,
                            int runs)
{
    manager.OnInitialize();
    manager.OnModuleChanged(4, kernel, computer, 1);
    CTTBuffer host(16);
    host.WriteText("dm-host");
    delete manager.HandleMessage(Incoming(DATA_SUBSCRIBE, 4, kernel, computer, &host).get());
    const std::unique_ptr<CMessage> dataset = SyntheticFullDataSet(tracks, events, runs, computer);
    delete manager.HandleMessage(Incoming(DATA_FULL_SET, 4, kernel, computer, dataset.get()).get());
}

// The run made an active race of the event.
inline void MakeActiveRace(CBaseRun& run, uint32_t id, uint32_t event)
{
    run.m_id = id;
    run.m_eventId = event;
    run.m_type = CBaseRun::kTypeRace;
    run.m_flags = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive;
}

// A 3000 m track, an event on it and the run, then the bench layout's timelines and sections
// in their order: each handed to send(type, fill), fill writing the body into the buffer given.
template <class TSend>
void SendRaceTrack(uint32_t trackId, uint32_t eventId, CBaseRun& run, TSend send)
{
    CBaseTrack track;
    track.m_id = trackId;
    track.SetLength(3000.0);
    CBaseEvent event;
    event.m_id = eventId;
    event.m_trackId = trackId;
    send(TRACK_ADD, [&](auto& b) { track.Serialize(b, false); });
    send(EVENT_ADD, [&](auto& b) { event.Serialize(b, false); });
    send(RUN_ADD, [&](auto& b) { run.Serialize(b, false); });
    CTrackDefinition layout("Tracks\\bench.xml");
    if (!layout.Load(std::string(RAVELO_SOURCE_DIR) + "/tests/results/layouts/bench.xml"))
        std::fprintf(stderr, "the layout did not load\n");
    int order = 0;
    for (CModifyTimeline* t = layout.GetFirstTimeline(); t != nullptr; t = layout.GetNextTimeline()) {
        t->m_order = static_cast<uint8_t>(order++);
        send(TIMELINE_ADD, [&](auto& b) {
            b.Write(trackId);
            t->Serialize(b, false);
        });
    }
    order = 0;
    for (CModifySection* s = layout.GetFirstSection(); s != nullptr; s = layout.GetNextSection()) {
        s->m_order = static_cast<uint8_t>(order++);
        send(SECTION_ADD, [&](auto& b) {
            b.Write(trackId);
            s->Serialize(b, false);
        });
    }
}

}  // namespace ravelo::bench
