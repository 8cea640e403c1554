#pragma once
// A live result table in process: ResultRowFixture's run, its competitors answered from the test
// when module 5 subscribes the run, passings made with counting ids and delivered as the data
// manager sends them, the run's settings set directly.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "ResultRowFixture.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/DataMessages.h"
#include "framework/views/RMMessages.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"

namespace ravelo::test {

constexpr int64_t kLap = int64_t{1} << 48;
constexpr uint8_t kFlagKind = 16;

struct SEntrant {
    uint32_t id;
    const char* number;
    uint8_t status = 0;
    uint16_t startPosition = 0;
    const char* className = "";
};

class ResultTableFixture : public ResultRowFixture {
public:
    ResultTableFixture()
    {
        answer = [this](CMessage& request) -> CMessage* {
            uint32_t id = 0;
            request.Read(id);
            auto* reply = new CMessage(request.GetType(), request);
            reply->Write(id);
            if (request.GetType() == RUN_SUBSCRIBE && m_entrantRuns.count(id) != 0) {
                reply->Write(static_cast<uint32_t>(m_entrants.size()));
                for (CBaseCompetitor& c : m_entrants)
                    c.Serialize(*reply, false);
            } else {
                reply->Write(static_cast<uint32_t>(0));
            }
            if (request.GetType() == RUN_SUBSCRIBE)
                reply->Write(static_cast<uint32_t>(0));
            return reply;
        };
    }

    void Entrants(const std::vector<SEntrant>& entrants)
    {
        m_entrants.clear();
        for (const SEntrant& e : entrants) {
            CBaseCompetitor c;
            c.m_id = e.id;
            c.m_number = e.number;
            c.m_status = e.status;
            c.m_startPosition = e.startPosition;
            c.m_class = e.className;
            c.m_transponders = {1000 + e.id};
            m_entrants.push_back(c);
        }
    }

    void RunSettings(uint8_t type, uint32_t flags, uint8_t finishMethod = 0, uint16_t distance = 0xFFFF,
                     int64_t raceTime = CResultTable::kNoTime)
    {
        m_table->m_type = type;
        m_table->m_flags = flags;
        m_table->m_finishMethod = finishMethod;
        m_table->m_raceDistance = distance;
        m_table->m_raceTime = raceTime;
        m_table->SetIgnoredTimelines({});
    }

    // A passing as the data manager sends it; ids count up.
    CBasePassing Make(uint32_t competitor, uint32_t timeline, int64_t timeOfDay, uint8_t bits = 0,
                      uint32_t calculated = 0)
    {
        CBasePassing p(m_nextId++);
        p.m_competitorId = competitor;
        p.m_transponder = competitor == CResultTable::kNoCompetitor ? 4242 : 1000 + competitor;
        p.m_timelineId = timeline;
        p.SetTime(timeOfDay);
        p.m_bits = bits;
        p.m_calculatedBits = calculated;
        return p;
    }
    CBasePassing Flag(int64_t timeOfDay, uint32_t type, uint32_t special = 0, uint8_t extraBits = 0)
    {
        return Make(CResultTable::kNoCompetitor, 0, timeOfDay, static_cast<uint8_t>(kFlagKind | extraBits),
                    type | (special << 3));
    }

    static std::function<void(CMessage&)> PassingList(const std::vector<CBasePassing>& passings,
                                                      uint32_t runId = kOwnRun)
    {
        return [passings, runId](CMessage& m) {
            m.Write(runId).Write(static_cast<uint32_t>(passings.size()));
            for (CBasePassing p : passings)
                p.Serialize(m, false);
        };
    }

    // Client A asks for the lap list; the data manager answers the passing request.
    void Build(const std::vector<CBasePassing>& passings = {})
    {
        m_lapViewReply = Deliver(FromClient(kClientA, RM_LAPVIEW_ALL_ROWS, Id(kOwnRun)));
        Deliver(FromDataManager(PASSINGS, PassingList(passings)));
    }
    void Add(const std::vector<CBasePassing>& passings)
    {
        Deliver(FromDataManager(PASSINGS_ADDED, PassingList(passings)));
    }

    // The competitor ids of a list in order.
    std::vector<uint32_t> Order(int kind)
    {
        std::vector<uint32_t> ids;
        for (CResultRow* row : *m_table->GetResultRows(kind))
            ids.push_back(row->GetCompetitorId());
        return ids;
    }

    // What the table committed to the data manager as new passings.
    std::vector<CBasePassing> Committed(uint16_t type = PASSINGS_ADDED)
    {
        std::vector<CBasePassing> out;
        for (CMessage* m : SentToDataManager()) {
            if (m->GetType() != type)
                continue;
            m->Rewind();
            uint32_t owner = 0, count = 0;
            m->Read(owner).Read(count);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t id = 0;
                m->Read(id);
                CBasePassing p(id);
                p.Serialize(*m, true);
                out.push_back(p);
            }
        }
        return out;
    }

    // Laps of a competitor starting at t0, one every lap time.
    std::vector<CBasePassing> Laps(uint32_t competitor, int64_t t0, int64_t lapTime, int count)
    {
        std::vector<CBasePassing> out;
        for (int i = 0; i < count; ++i)
            out.push_back(Make(competitor, kSF, t0 + i * lapTime));
        return out;
    }

    // A lap row in the lap view's client form: key, then the record's fields 3 to 20.
    static void ClientRow(CMessage& m, uint32_t key, uint32_t status, int64_t timeOfDay, uint32_t timeline = 0,
                          int64_t photocell = CResultTable::kNoTime, uint32_t transponder = 0)
    {
        const int64_t none = CResultTable::kNoTime;
        m.Write(key).Write(transponder).Write(uint8_t{0}).Write(uint32_t{0}).Write(timeline).Write(status);
        m.Write(uint16_t{0}).Write(uint16_t{0}).Write(none).Write(timeOfDay).Write(none).Write(none).Write(photocell);
        m.Write(none).Write(none).Write(uint32_t{0}).Write(uint16_t{0}).Write(uint16_t{0}).Write(uint8_t{0});
    }
    // A flag row from client A (0x8001).
    void LapViewFlag(uint32_t type, uint32_t special, int64_t timeOfDay)
    {
        Deliver(FromClient(kClientA, RM_LAPVIEW_NEW_ROW, [&](CMessage& m) {
            m.Write(kOwnRun);
            ClientRow(m, 0, kFlagKind | (type << 16) | (special << 19), timeOfDay);
        }));
    }
    // The data manager's change of the run's competitors.
    void ModifyEntrants()
    {
        Deliver(FromDataManager(COMPETITOR_MODIFY, [&](CMessage& m) {
            m.Write(kOwnRun).Write(static_cast<uint32_t>(m_entrants.size()));
            for (CBaseCompetitor& c : m_entrants)
                c.Serialize(m, false);
        }));
    }

    // The competitors of every run in m_entrantRuns, as the data manager answers their subscription.
    std::vector<CBaseCompetitor> m_entrants;
    std::set<uint32_t> m_entrantRuns{kOwnRun};
    std::unique_ptr<CMessage> m_lapViewReply;
    uint32_t m_nextId = 1;
};

}  // namespace ravelo::test
