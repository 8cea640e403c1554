#pragma once
// The result views as client programs see them through the real RaveloServer: the steps that open
// a view on module 5 and that set a race up and feed it passings (113) through module 5, and the
// client's copy of a view made from the program's lines, each message checked against the layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/server/RecordHex.h"

namespace ravelo::test {

inline constexpr uint16_t kResultManager = CResultManager::kModuleId;

// The payload of a view request (0x8021 from a client, 0x8022 to close): name, key, parameters.
inline std::string ViewRequest(const std::string& name, uint32_t key, const CParameters& parameters = CParameters())
{
    CTTBuffer body(64);
    body.WriteText(name).Write(key);
    parameters.Write(body);
    return Hex(std::string(body.GetData(), body.GetData() + body.GetLength()));
}

// The steps that open a view on module 5 for the module and wait for its rows.
inline std::vector<std::string> OpenView(const char* module, const std::string& name, uint32_t key,
                                         const CParameters& parameters = CParameters())
{
    return {SendTo(module, CResultManager::kModuleId, kViewLayout, ViewRequest(name, key, parameters)),
            Wait(module, kViewAllRows)};
}

// The ids of the copy's rows, in ascending order.
inline std::vector<uint32_t> RowIds(const CClientViewCopy& copy)
{
    std::vector<uint32_t> ids;
    for (const CTTViewRow* row : copy.view.GetOrderedRows())
        ids.push_back(row->GetId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every view message "<module> got <type> from 5" with the client key, of the type (0: of every
// view type), in arrival order.
inline std::vector<std::unique_ptr<CMessage>> ViewMessages(const std::vector<std::string>& lines,
                                                           const std::string& module, uint32_t key, uint16_t only = 0)
{
    const std::string start = module + " got ";
    const std::string from = " from " + std::to_string(CResultManager::kModuleId) + " ";
    std::vector<std::unique_ptr<CMessage>> messages;
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) != 0)
            continue;
        const size_t typeEnd = line.find(from, start.size());
        if (typeEnd == std::string::npos)
            continue;
        const int type = std::stoi(line.substr(start.size(), typeEnd - start.size()));
        if (type < kViewLayout || type > kViewRowsRemoved || type == kViewClosed || (only != 0 && type != only))
            continue;
        const std::string payload = FromHex(line.substr(typeEnd + from.size()));
        auto m = std::make_unique<CMessage>(static_cast<uint16_t>(type), 0, 0, 0);
        m->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        m->Rewind();
        uint32_t read = 0;
        m->Read(read);
        m->Rewind();
        if (read == key)
            messages.push_back(std::move(m));
    }
    return messages;
}

// The view messages of the type with the client key, in arrival order.
inline std::vector<std::unique_ptr<CMessage>> Received(const std::vector<std::string>& lines, const std::string& module,
                                                       uint16_t type, uint32_t key)
{
    return ViewMessages(lines, module, key, type);
}

// The module's copy of the view with the key: its messages applied in order, each walked along
// the layout first, afterEach called after each; the types applied.
inline std::vector<uint16_t> FollowView(const std::vector<std::string>& lines, const std::string& module, uint32_t key,
                                        CClientViewCopy& copy, const std::function<void()>& afterEach = {})
{
    std::vector<uint16_t> applied;
    std::vector<uint8_t> types;
    for (const auto& m : ViewMessages(lines, module, key)) {
        if (m->GetType() == kViewLayout)
            types = LayoutTypes(*m);
        else
            ExpectRowsWalkLayout(*m, types);
        EXPECT_TRUE(copy.Apply(*m)) << m->GetType();
        applied.push_back(m->GetType());
        if (afterEach)
            afterEach();
    }
    return applied;
}

// The expected JSON of a view in tests/resultviews/golden, without its closing line feeds.
inline std::string ViewGolden(const std::string& name)
{
    std::ifstream in(std::string(RAVELO_SOURCE_DIR) + "/tests/resultviews/golden/" + name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// --- A race through module 5 ---------------------------------------------------------------

// Track "Ring" with lap counter 1, the root event "Cup" on it and its race "Race", the ids a fresh
// data folder gives them.
inline constexpr uint32_t kRaceTrack = 1;
inline constexpr uint32_t kRaceLapCounter = 1;  // the track's one timeline, "T1"
inline constexpr uint32_t kRaceEvent = 0x80000001;
inline constexpr uint32_t kRaceRun = 0x40000001;

// The server's clock of the day (it runs on UTC, TZ=UTC0), in whole seconds: the data manager
// cuts passing times to its resolution.
inline int64_t WholeSecondsNow()
{
    const int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return now / 1000000 * 1000000;
}

// 10:00:00 UTC yesterday: the times of day of passings from then read the same on every day, and
// rows whose last crossing lies that far back count as stopped (their stint clocks stand still).
inline int64_t YesterdayAtTen()
{
    constexpr int64_t kDay = 86400LL * 1000000;
    return (WholeSecondsNow() / kDay - 1) * kDay + 10LL * 3600 * 1000000;
}

// The payload of a client's subscription to module 5 (10): version 1 and the protocol.
inline std::string ResultsSubscription() { return Hex(Bytes().U32(1).U32(CResultManager::kProtocol).Get()); }

// The run made the race "Race" of "Cup" with the flags.
inline void MakeRaceRun(CBaseRun& run, uint32_t flags)
{
    run.m_id = kRaceRun;
    run.m_name = "Race";
    run.m_eventId = kRaceEvent;
    run.m_type = CBaseRun::kTypeRace;
    run.m_flags = flags;
}

inline std::string RaceRunHex(uint32_t flags, const CParameters& parameters = CParameters())
{
    CBaseRun run;
    MakeRaceRun(run, flags);
    run.GetParameters() = parameters;
    return records::FormHex(run);
}

// A list payload as module 5 passes it on (owner, count, then each item with its id first):
// readItem reads one item from the buffer, as long as the reads hold.
template <class TReadItem>
void ReadListPayload(const std::string& payload, TReadItem readItem)
{
    CTTBuffer buffer(static_cast<uint32_t>(payload.size() + 1));
    buffer.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    buffer.Rewind();
    uint32_t owner = 0;
    uint32_t count = 0;
    buffer.Read(owner).Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i)
        readItem(buffer);
}

// The competitors the data manager answered (98): owner, count, id and form of each.
inline std::vector<CBaseCompetitor> CompetitorsOf(const std::string& payload)
{
    std::vector<CBaseCompetitor> list;
    ReadListPayload(payload, [&](CTTBuffer& buffer) {
        CBaseCompetitor c;
        buffer.Read(c.m_id);
        c.Serialize(buffer, true);
        list.push_back(c);
    });
    return list;
}

// The client's steps through module 5: subscribed, the settings added, the track (with lap
// counters "T1" up to "T<lapCounters>"), event and race made, its competitors added and the race
// started (the run that takes new passings).
inline std::vector<std::string> RaceSetUp(const std::vector<std::pair<std::string, std::string>>& settings,
                                          std::vector<CBaseCompetitor> competitors,
                                          const CParameters& runParameters = CParameters(), uint32_t lapCounters = 1)
{
    using namespace records;
    const std::string subscribe = SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription());
    std::vector<std::string> steps = {subscribe, Wait("A", DATA_SUBSCRIBE)};
    for (const auto& [key, value] : settings) {
        steps.push_back(SendTo("A", kResultManager, SETTING_ADD, Hex(Bytes().Text(key).Text(value).Get())));
        steps.push_back(Wait("A", SETTING_ADD));
        // A change of the transponder usage mode resets module 5's clients.
        steps.push_back(subscribe);
        steps.push_back(Wait("A", DATA_SUBSCRIBE));
    }
    std::vector<std::string> race = {
        SendTo("A", kResultManager, TRACK_ADD, TrackHex("Ring")),
        Wait("A", TRACK_ADD),
        SendTo("A", kResultManager, TIMELINE_ADD, U32Hex(kRaceTrack) + TimelineHex(kRaceLapCounter, 0)),
        Wait("A", TIMELINE_ADD),
    };
    for (uint32_t id = kRaceLapCounter + 1; id <= lapCounters; ++id) {
        race.push_back(SendTo("A", kResultManager, TIMELINE_ADD,
                              U32Hex(kRaceTrack) + TimelineHex(id, static_cast<uint8_t>(id - 1))));
        race.push_back(Wait("A", TIMELINE_ADD));
    }
    const std::vector<std::string> rest = {
        SendTo("A", kResultManager, EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kRaceTrack)),
        Wait("A", EVENT_ADD),
        SendTo("A", kResultManager, RUN_ADD, RaceRunHex(CBaseRun::kDefaultFlags, runParameters)),
        Wait("A", RUN_ADD),
        SendTo("A", kResultManager, RUN_SUBSCRIBE, U32Hex(kRaceRun)),
        Wait("A", RUN_SUBSCRIBE),
        SendTo("A", kResultManager, COMPETITOR_ADD, CompetitorsHex(kRaceRun, std::move(competitors))),
        Wait("A", COMPETITOR_ADD),
        SendTo("A", kResultManager, RUN_MODIFY,
               RaceRunHex(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive, runParameters)),
        Wait("A", RUN_MODIFY),
        // Joined to the race's passings, to hear the new ones come back.
        SendTo("A", kResultManager, PASSINGS, U32Hex(kRaceRun)),
        Wait("A", PASSINGS),
    };
    steps.insert(steps.end(), race.begin(), race.end());
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// One passing of a client's 113: a transponder on the lap counter (or the timeline given), or
// the green flag.
struct SRacePassing {
    uint32_t transponder;  // 0: the green flag
    int64_t time;
    uint32_t timeline = kRaceLapCounter;
};

// A client's 113 for the race: the run id, the count, the passings.
inline std::string RacePassingsHex(const std::vector<SRacePassing>& passings)
{
    CTTBuffer buffer(64);
    buffer.Write(kRaceRun).Write(static_cast<uint32_t>(passings.size()));
    for (const SRacePassing& p : passings) {
        CBasePassing passing;
        passing.m_timelineId = p.timeline;
        passing.SetTime(p.time);
        if (p.transponder == 0) {
            passing.m_bits = CBasePassing::kKindFlag;
            passing.m_passingBits = 1;  // green
            passing.m_calculatedBits = 1;
        } else {
            passing.m_transponder = p.transponder;
        }
        passing.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

}  // namespace ravelo::test
