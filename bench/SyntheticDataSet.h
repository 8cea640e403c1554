#pragma once
// A full data set as the data module sends it, for the benchmarks: tracks with 4 timelines, 3
// sections and 2 track records each, events ten (or `family`) to a family, runs with 2 ranges each; no merges,
// translations, championships or notifications.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRange.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

// Message 3 from module 4 of kernel 1 on the source computer, written with the entities' buffer
// forms.
inline std::unique_ptr<CMessage> SyntheticFullDataSet(int tracks, int events, int runs, int64_t source, int family = 10)
{
    auto m = std::make_unique<CMessage>(DATA_FULL_SET, 0x38, 0, 0);
    m->SetSource(4, 1, source);
    for (int type = 0; type < 4; ++type)
        m->Write(uint32_t{0});
    m->Write(static_cast<uint32_t>(tracks));
    for (int t = 0; t < tracks; ++t) {
        CBaseTrack track;
        track.m_id = static_cast<uint32_t>(t + 1);
        track.m_name = "Track " + std::to_string(t);
        track.Serialize(*m, false);
        m->Write(uint32_t{4});
        for (uint32_t k = 0; k < 4; ++k) {
            CBaseTimeline timeline;
            timeline.m_id = 0x0100 + k;
            timeline.m_name = "Loop " + std::to_string(k);
            timeline.Serialize(*m, false);
        }
        m->Write(uint32_t{3});
        for (uint8_t k = 0; k < 3; ++k) {
            CBaseSection section;
            section.m_uniqueId = k;
            section.m_name = "Sector";
            section.Serialize(*m, false);
        }
        m->Write(uint32_t{2});
        for (uint32_t k = 0; k < 2; ++k) {
            CBaseTrackRecord record;
            record.m_id = k;
            record.m_class = "Pro";
            record.Serialize(*m, false);
        }
    }
    m->Write(static_cast<uint32_t>(events));
    for (int e = 0; e < events; ++e) {
        CBaseEvent event;
        event.m_id = CBaseEvent::kEventIdBit | static_cast<uint32_t>(e);
        // A family: a root and its groups below it.
        const uint32_t root = CBaseEvent::kEventIdBit | static_cast<uint32_t>(e - e % family);
        event.m_parentId = e % family == 0 ? CBaseEvent::kNone : root;
        event.m_trackId = static_cast<uint32_t>(e % tracks + 1);
        event.m_name = "Event " + std::to_string(e);
        event.Serialize(*m, false);
    }
    m->Write(static_cast<uint32_t>(runs));
    for (int r = 0; r < runs; ++r) {
        CBaseRun run;
        run.m_id = CBaseRun::kRunIdBit | static_cast<uint32_t>(r);
        run.m_eventId = CBaseEvent::kEventIdBit | static_cast<uint32_t>(r % events);
        run.m_name = "Heat " + std::to_string(r);
        run.m_parameters.SetString("maxpos", "10");
        run.Serialize(*m, false);
        m->Write(uint32_t{2});
        for (uint32_t k = 0; k < 2; ++k) {
            CBaseRange range;
            range.m_begin = 100 * k;
            range.m_end = static_cast<int32_t>(100 * k + 99);
            range.Serialize(*m, false);
        }
    }
    for (int list = 0; list < 4; ++list)  // merges, translations, championships, notifications
        m->Write(uint32_t{0});
    CParameters settings;
    settings.SetString("units", "metric");
    settings.Write(*m);
    return m;
}

}  // namespace ravelo
