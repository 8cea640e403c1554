#pragma once
// A result row's world with real entities: the result manager of ResultManagerFixture with its
// own run on a track whose timelines and sections come from tests/results/layouts/resultrow.xml
// (start/finish lap counter, two splits, pit-in, a pit-counter pit lane, pit-out; a best-lap
// "Lap" section with a 90 s stop time-out, three sectors, two pit sections), the package clock
// under the test's hand, and a lap-view client list with client A on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ResultManagerFixture.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Track.h"
#include "framework/data/TrackDefinition.h"
#include "server/ClientList.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "tests/support/ManualClock.h"

namespace ravelo::test {

constexpr int64_t kSecond = 1000000;
// A time of day well inside a day.
constexpr int64_t kStart = 10 * 3600 * kSecond;
constexpr uint32_t kGreen = 1u << 16;
constexpr uint32_t kYellow = 2u << 16;
constexpr uint32_t kRed = 4u << 16;
constexpr uint32_t kTransponder = 1001;
constexpr uint32_t kCompetitor = 7;

// The layout's timelines.
constexpr uint32_t kSF = kTimelineStartFinish;
constexpr uint32_t kI1 = kTimelineIntermediate1;
constexpr uint32_t kI2 = kTimelineIntermediate2;
constexpr uint32_t kPitIn = kTimelinePitIn;
constexpr uint32_t kPitLane = kTimelinePitStartFinish;
constexpr uint32_t kPitOut = kTimelinePitOut;
// Section orders.
constexpr int kLapSection = 0;
constexpr int kSector1 = 1;
constexpr int kSector2 = 2;
constexpr int kSector3 = 3;
constexpr int kPitStopSection = 4;

// The lap-view records that golden/make_golden_laps.py writes.
inline std::vector<uint8_t> LapGolden(const std::string& name)
{
    std::ifstream in(std::string(RAVELO_SOURCE_DIR) + "/tests/results/golden/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ResultRowFixture : public ResultManagerFixture {
public:
    ResultRowFixture()
    {
        AddOwnObjects();
        LoadTrackLayout(std::string(RAVELO_SOURCE_DIR) + "/tests/results/layouts/resultrow.xml");
        m_table = Table(kOwnRun);
        m_table->m_flags |= CBaseRun::kFlagActive;
        m_competitor.m_id = kCompetitor;
        m_competitor.m_number = "7";
        m_competitor.m_transponders = {kTransponder};
        m_lapView.AddClientByAddress(kClientA.module, kClientA.kernel, kClientA.computer, 0, 0, 0);
        Clear();
    }

    CTrack& Track() { return *m_table->GetRunTrack(); }
    CTimeline* Timeline(uint32_t id) { return dynamic_cast<CTimeline*>(Track().FindTimeline(id)); }

    void Setting(const std::string& key, const std::string& value)
    {
        Deliver(FromDataManager(SETTING_ADD, [&](CMessage& m) { m.WriteText(key).WriteText(value); }));
    }

    // A row for the competitor, reset as the table resets it.
    std::unique_ptr<CResultRow> MakeRow()
    {
        auto row = std::make_unique<CResultRow>(m_table, &m_competitor, m_table->GetMatrix(), &m_lapView, &Data());
        row->SetCompetitor(&m_competitor);
        row->Reset();
        return row;
    }

    // A passing the test keeps alive for the row.
    CBasePassing* Passing(uint32_t timeline, int64_t timeOfDay, uint32_t transponder = kTransponder, uint8_t bits = 0,
                          uint8_t driver = 0)
    {
        auto p = std::make_unique<CBasePassing>(m_nextPassingId++);
        p->m_timelineId = timeline;
        p->SetTime(timeOfDay);
        p->m_transponder = transponder;
        p->m_bits = bits;
        p->m_driver = driver;
        p->m_competitorId = kCompetitor;
        p->m_hits = 40;
        p->m_strength = 90;
        m_passings.push_back(std::move(p));
        return m_passings.back().get();
    }

    // One passing through the row; the lap row it completed (or merged into), else null.
    CLapRow* Pass(CResultRow& row, uint32_t timeline, int64_t timeOfDay, uint32_t word = kGreen,
                  uint32_t transponder = kTransponder, uint8_t bits = 0, int* merged = nullptr)
    {
        int ignored = 0;
        return row.AddPassing(Passing(timeline, timeOfDay, transponder, bits), Timeline(timeline), word,
                              merged != nullptr ? merged : &ignored, &m_newBest);
    }

    // Messages of a type sent to client A.
    std::vector<CMessage*> ToClient(uint16_t type) const
    {
        std::vector<CMessage*> out;
        for (CMessage* m : SentTo(kClientA))
            if (m->GetType() == type)
                out.push_back(m);
        return out;
    }

    ManualClock m_clock{kStart};
    CResultTable* m_table = nullptr;
    CBaseCompetitor m_competitor;
    CClientList m_lapView{&m_manager};
    CObjectVector<BaseSectionResult> m_newBest;
    std::vector<std::unique_ptr<CBasePassing>> m_passings;
    uint32_t m_nextPassingId = 500;
};

}  // namespace ravelo::test
