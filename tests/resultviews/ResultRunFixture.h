#pragma once
// A run with live results for the result views, in process: the result manager of
// ResultViewFixture with its own run on the result-row track (tests/results/layouts/resultrow.xml:
// start/finish, two splits, pit-in, pit lane, pit-out; sections "LP" best lap with a 90 s stop
// time-out, "S1" speed trap, "S2", "S3", pit sections "PS" and "PLS"), whose section flags a test
// may change, entrants with classes, hidden flags, statuses and drivers answered when the table
// loads them, the package clock under the test's hand, and passings fed either as the data
// manager's answer to the table's request (Load), as the data manager's new passings (Add), or as
// a client's 113 that goes to the data manager and comes back from it (ClientAdd).
//
// A result view opened on the run while the table builds gets its layout at once and its rows
// with the first Load (OpenRun).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/Track.h"
#include "framework/data/TrackDefinition.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "tests/results/ResultRowFixture.h"
#include "tests/resultviews/ResultViewFixture.h"
#include "tests/support/ManualClock.h"

namespace ravelo::test {

// One competitor of the run.
struct SEntrant {
    uint32_t id;
    std::string number;
    std::string className = {};
    bool hidden = false;
    uint8_t status = 0;
    std::vector<std::string> drivers = {};
    uint16_t startPosition = 0;
    std::string lastName = {};
    std::string gridComment = {};
};

// The transponder of an entrant: 1000 + its id.
constexpr uint32_t EntrantTransponder(uint32_t id) { return 1000 + id; }

class ResultRunFixture : public ResultViewFixture {
public:
    ResultRunFixture()
    {
        AddOwnObjects();
        LoadTrackLayout(std::string(RAVELO_SOURCE_DIR) + "/tests/results/layouts/resultrow.xml");
        m_table = Table(kOwnRun);
        RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
        Clear();
    }

    // --- The run and its track ---------------------------------------------------------

    CTrack& Track() { return *m_table->GetRunTrack(); }
    // The section of the short name, or null.
    CBaseSection* Section(const std::string& shortName)
    {
        CObjectVector<CBaseSection>& sections = Track().m_sections;
        for (int i = 0; i < sections.GetCount(); ++i)
            if (CBaseSection* s = sections.GetAt(static_cast<unsigned>(i)); s != nullptr && s->m_shortName == shortName)
                return s;
        return nullptr;
    }
    // The data manager's change of a section's flags (before the views are opened).
    void SetSectionFlags(const std::string& shortName, uint8_t flags)
    {
        CBaseSection* held = Section(shortName);
        ASSERT_NE(held, nullptr) << shortName;
        CBaseSection changed = *held;
        changed.m_flags = flags;
        Deliver(FromDataManager(SECTION_MODIFY, [&](CMessage& m) {
            m.Write(kOwnTrack);
            changed.Serialize(m, false);
        }));
    }

    // A setting of the data store as the data manager changes it.
    void Setting(const std::string& key, const std::string& value)
    {
        Deliver(FromDataManager(SETTING_MODIFY, [&](CMessage& m) { m.WriteText(key).WriteText(value); }));
    }

    // The run's type and flags as the table reads them; no ignored timelines.
    void RunSettings(uint8_t type, uint32_t flags)
    {
        m_table->m_type = type;
        m_table->m_flags = flags;
        m_table->SetIgnoredTimelines({});
    }

    // --- Entrants ----------------------------------------------------------------------

    static CBaseCompetitor Entrant(const SEntrant& e)
    {
        CBaseCompetitor c = Competitor(e.id, e.number, e.className, e.lastName.empty() ? "L" + e.number : e.lastName);
        if (e.hidden)
            c.m_flags |= CBaseCompetitor::kFlagHidden;
        c.m_status = e.status;
        c.m_startPosition = e.startPosition;
        c.m_transponders = {EntrantTransponder(e.id)};
        c.m_gridComment = e.gridComment;
        for (size_t i = 0; i < e.drivers.size(); ++i)
            c.SetDriverName(static_cast<uint8_t>(i), e.drivers[i]);
        return c;
    }
    // The run's competitors that the data manager answers when the table loads them.
    void Entrants(const std::vector<SEntrant>& entrants)
    {
        std::vector<CBaseCompetitor>& list = competitors[kOwnRun];
        list.clear();
        for (const SEntrant& e : entrants)
            list.push_back(Entrant(e));
    }
    CBaseCompetitor* HeldEntrant(uint32_t id)
    {
        for (CBaseCompetitor& c : competitors[kOwnRun])
            if (c.m_id == id)
                return &c;
        return nullptr;
    }
    // The data manager's change of these competitors of the run (99), as the test set them.
    void ModifyEntrants(const std::vector<uint32_t>& ids)
    {
        std::vector<CBaseCompetitor> changed;
        for (uint32_t id : ids)
            if (const CBaseCompetitor* c = HeldEntrant(id))
                changed.push_back(*c);
        SendCompetitors(COMPETITOR_MODIFY, kOwnRun, changed);
    }
    void SetHidden(uint32_t id, bool hidden)
    {
        CBaseCompetitor* c = HeldEntrant(id);
        ASSERT_NE(c, nullptr) << id;
        c->m_flags = hidden ? (c->m_flags | CBaseCompetitor::kFlagHidden)
                            : static_cast<uint8_t>(c->m_flags & ~CBaseCompetitor::kFlagHidden);
        ModifyEntrants({id});
    }

    // --- Passings ----------------------------------------------------------------------

    // A passing of the competitor as the data manager holds it; ids count up.
    CBasePassing Make(uint32_t competitor, uint32_t timeline, int64_t timeOfDay, uint8_t bits = 0,
                      uint32_t calculated = 0, uint8_t driver = 0)
    {
        CBasePassing p(m_nextPassingId++);
        p.m_competitorId = competitor;
        p.m_transponder = competitor == CResultTable::kNoCompetitor ? 4242 : EntrantTransponder(competitor);
        p.m_timelineId = timeline;
        p.SetTime(timeOfDay);
        p.m_bits = bits;
        p.m_calculatedBits = calculated;
        p.m_driver = driver;
        p.m_hits = 40;
        p.m_strength = 90;
        return p;
    }
    // A flag of the type (1 green, 2 yellow, 3 safety car, 4 red, 5 finish) and special value.
    CBasePassing Flag(int64_t timeOfDay, uint32_t type, uint32_t special = 0)
    {
        return Make(CResultTable::kNoCompetitor, 0, timeOfDay, CResultTable::kKindFlag, type | (special << 3));
    }
    // Start/finish crossings of a competitor from t0, one every lap time.
    std::vector<CBasePassing> Laps(uint32_t competitor, int64_t t0, int64_t lapTime, int count)
    {
        std::vector<CBasePassing> out;
        for (int i = 0; i < count; ++i)
            out.push_back(Make(competitor, kSF, t0 + i * lapTime));
        return out;
    }

    static std::function<void(CMessage&)> PassingList(const std::vector<CBasePassing>& passings)
    {
        return [passings](CMessage& m) {
            m.Write(kOwnRun).Write(static_cast<uint32_t>(passings.size()));
            for (CBasePassing p : passings)
                p.Serialize(m, false);
        };
    }
    // The data manager's answer to the table's passing request: the table's rebuild.
    void Load(const std::vector<CBasePassing>& passings = {})
    {
        Deliver(FromDataManager(PASSINGS, PassingList(passings)));
    }
    // New passings of the run from the data manager.
    void Add(const std::vector<CBasePassing>& passings)
    {
        Deliver(FromDataManager(PASSINGS_ADDED, PassingList(passings)));
    }
    // The passings from client A (113, without ids); the data manager gets them as the run's
    // change set and sends them back with their ids, as it does for every client.
    void ClientAdd(const std::vector<CBasePassing>& passings)
    {
        Deliver(FromClient(kClientA, PASSINGS_ADDED, [&](CMessage& m) {
            m.Write(kOwnRun).Write(static_cast<uint32_t>(passings.size()));
            for (const CBasePassing& p : passings) {
                CModifyPassing fromClient;
                fromClient = p;
                fromClient.m_id = 0;
                fromClient.Serialize(m, false);
            }
        }));
        bool forwarded = false;
        for (CMessage* m : SentToDataManager())
            forwarded = forwarded || m->GetType() == PASSINGS_ADDED;
        ASSERT_TRUE(forwarded) << "the client's passings did not reach the data manager";
        Add(passings);
    }

    // The table's timer step (every 200 ms in the module), with the clock moved on first.
    void Step(int64_t advance = 200000)
    {
        m_clock.Advance(advance);
        m_table->OnTimerStep();
    }

    // --- Views on the run --------------------------------------------------------------

    static CParameters RunParams(std::initializer_list<std::pair<const char*, std::string>> entries = {})
    {
        CParameters p = Params(entries);
        p.SetString("UniqueID", IdText(kOwnRun));
        return p;
    }
    // Opens the view for client A while the table builds: the layout comes at once, then the
    // passings load and the first rows come as 0x8024.
    std::unique_ptr<SViewCopy> OpenRun(const std::string& name, const CParameters& parameters,
                                       const std::vector<CBasePassing>& passings = {}, uint32_t key = 1)
    {
        Clear();
        Deliver(FromClient(kClientA, kViewLayout, ViewKey(name, key, parameters)));
        auto view = std::make_unique<SViewCopy>();
        view->key = key;
        EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewLayout})) << name;
        Load(passings);
        EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewAllRows})) << name;
        return view;
    }

    ManualClock m_clock{kStart};
    CResultTable* m_table = nullptr;
    uint32_t m_nextPassingId = 1;
};

}  // namespace ravelo::test
