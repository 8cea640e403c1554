// The history views of module 5 opened on a 24-hour race: 60 competitors, 2,200 laps each on a
// track of 3 timelines and 6 sections (about 400,000 passings). For "lgView_LapTimes",
// "lgView_Lapchart" and "lgView_DebugLap" (when it is served):
// - the build time, from the 0x8021 request to the layout handed to the kernel;
// - the module-thread stall, the whole handling of the request (build, layout, 0x8024), and with
//   a view filled in slices every step of the module until the 0x8024 (a passing of the race
//   going on between the steps), the longest of them and their count; the same for a second
//   client opening the view once built;
// - the size of the 0x8024;
// beside the baseline of the same run: every lap row of the table written as its 94-byte lap-view
// record into one buffer, the table's own full lap list.
// A plain program: "RunHistoryViewsBench [--rounds N]" prints one line per figure.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ResultBenchSupport.h"
#include "SyntheticDataSet.h"
#include "bench/ResultManagerMessages.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/TrackDefinition.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMMessages.h"
#include "server/results/LapRow.h"
#include "server/results/ResultManager.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/views/BaseView.h"
#include "server/views/ViewGenerator.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;
using namespace ravelo::bench;

constexpr int64_t kStart = 10 * 3600 * kSecond;
constexpr int kCompetitors = 60;
constexpr int kLaps = 2200;
constexpr uint32_t kClientKernel = 9000;
constexpr int64_t kClientComputer = 0x1234;
constexpr uint8_t kFlagKind = 16;
constexpr uint32_t kGreen = 1;
constexpr const char* kViews[] = {"lgView_LapTimes", "lgView_Lapchart", "lgView_DebugLap"};

// What module 5 hands to the kernel during one request.
struct SSent {
    int64_t firstAt = 0;
    int64_t allRowsAt = 0;  // the last 0x8024 handed over
    size_t allRowsBytes = 0;
    int allRows = 0;
    // The module's steps from the request to the last 0x8024: the request, then each message it
    // posted to itself, each behind a passing of the race going on.
    int steps = 0;
    int64_t longestStepNs = 0;
};

class CRaceWorld {
public:
    CRaceWorld() : m_shared("bench-history"), m_manager(m_shared.Path())
    {
        m_manager.SetContainer(&m_container);
        m_manager.SetModuleId(CResultManager::kModuleId);
        m_manager.KernelSendMessage = [this](CMessage* m) {
            std::unique_ptr<CMessage> sent(m);
            if (m_sent.firstAt == 0)
                m_sent.firstAt = NowNs();
            if (sent->GetType() == kViewAllRows) {
                m_sent.allRowsBytes += sent->GetLength();
                ++m_sent.allRows;
                m_sent.allRowsAt = NowNs();
            }
            return true;
        };
        // The module's own queue: what it posts to itself waits for the next step.
        m_manager.ThreadSendMessage = [this](CMessage* m) {
            m_posted.emplace_back(m);
            return true;
        };
        m_manager.KernelSendRequest = [this](CMessage* m) { return Children(m); };
        JoinDataManager(m_manager, kDataKernel, kDataComputer, 0, 0, 0);
        AddTrackEventAndRun();
        for (int i = 0; i < kCompetitors; ++i) {
            CBaseCompetitor c;
            c.m_id = static_cast<uint32_t>(i + 1);
            c.m_number = std::to_string(i + 1);
            c.m_lastName = "Driver " + std::to_string(i + 1);
            c.m_transponders = {static_cast<uint32_t>(1000 + i + 1)};
            c.UpdateName();
            m_competitors.push_back(c);
        }
        m_table = dynamic_cast<CResultTable*>(m_manager.GetData()->GetRun(kRaceRun));
    }

    CResultTable* Table() const { return m_table; }
    CResultManager& Manager() { return m_manager; }

    // The table built by a lap-view client, then fed every passing of the race at once.
    void BuildRace()
    {
        CTTBuffer id(8);
        id.Write(kRaceRun);
        delete m_manager.HandleMessage(
            Incoming(RM_LAPVIEW_ALL_ROWS, kClient, kClientKernel, kClientComputer, &id).get());
        CTTBuffer passings(1 << 20);
        passings.Write(kRaceRun);
        const std::vector<CBasePassing> all = MakePassings();
        passings.Write(static_cast<uint32_t>(all.size()));
        for (CBasePassing p : all)
            p.Serialize(passings, false);
        m_passingCount = all.size();
        FromDataManager(PASSINGS, &passings);
    }
    size_t GetPassingCount() const { return m_passingCount; }

    // Opens the view for the client; false when the name is not served (no view made and no rows
    // sent: a view of an earlier round may still serve the new request).
    bool Open(const char* name, uint32_t key, SSent& sent, int64_t& began)
    {
        CTTBuffer body(64);
        body.WriteText(name).Write(key);
        CParameters parameters;
        parameters.SetUInt("UniqueID", kRaceRun);
        parameters.Write(body);
        std::unique_ptr<CMessage> request = Incoming(kViewLayout, kClient, kClientKernel, kClientComputer, &body);
        m_sent = SSent();
        const size_t views = m_manager.GetViewGenerator()->GetViews().size();
        began = NowNs();
        Step([&] { delete m_manager.HandleMessage(request.get()); });
        while (!m_posted.empty()) {
            std::unique_ptr<CMessage> posted = std::move(m_posted.front());
            m_posted.pop_front();
            FeedOnePassing();
            Step([&] { delete m_manager.HandleMessage(posted.get()); });
        }
        sent = m_sent;
        return m_manager.GetViewGenerator()->GetViews().size() > views || sent.allRows > 0;
    }
    void Close(const char* name, uint32_t key)
    {
        CTTBuffer body(64);
        body.WriteText(name).Write(key);
        delete m_manager.HandleMessage(Incoming(kViewClosed, kClient, kClientKernel, kClientComputer, &body).get());
    }

private:
    template <class F>
    void Step(F handle)
    {
        const int64_t began = NowNs();
        handle();
        m_sent.longestStepNs = std::max(m_sent.longestStepNs, NowNs() - began);
        ++m_sent.steps;
    }

    // The next lap of one competitor after the race's last passing, as the data manager sends it.
    void FeedOnePassing()
    {
        const int c = m_fed % kCompetitors;
        CBasePassing p(static_cast<uint32_t>(m_passingCount + 1 + m_fed));
        p.m_competitorId = static_cast<uint32_t>(c + 1);
        p.m_transponder = static_cast<uint32_t>(1000 + c + 1);
        p.m_timelineId = kTimelineStartFinish;
        p.SetTime(kStart + 24 * 3600 * kSecond + m_fed * (kSecond / 10));
        ++m_fed;
        CTTBuffer passings(256);
        passings.Write(kRaceRun).Write(uint32_t{1});
        p.Serialize(passings, false);
        FromDataManager(PASSINGS, &passings);
    }

    void FromDataManager(uint16_t type, const CTTBuffer* body)
    {
        delete m_manager.HandleMessage(Incoming(type, 4, kDataKernel, kDataComputer, body).get());
    }

    void AddTrackEventAndRun()
    {
        CBaseRun race;
        MakeActiveRace(race, kRaceRun, kRaceEvent);
        SendRaceTrack(kRaceTrack, kRaceEvent, race, [this](uint16_t type, auto fill) { Add(type, fill); });
    }

    // A message of the data manager with the body fill writes.
    template <class F>
    void Add(uint16_t type, F fill)
    {
        CTTBuffer body(256);
        fill(body);
        FromDataManager(type, &body);
    }

    // The run's competitors for the children request; empty lists for anything else.
    CMessage* Children(CMessage* m)
    {
        std::unique_ptr<CMessage> request(m);
        request->Rewind();
        uint32_t id = 0;
        request->Read(id);
        auto* reply = new CMessage(request->GetType(), *request);
        reply->Write(id);
        const bool run = request->GetType() == RUN_SUBSCRIBE && id == kRaceRun;
        reply->Write(static_cast<uint32_t>(run ? m_competitors.size() : 0));
        if (run)
            for (CBaseCompetitor& c : m_competitors)
                c.Serialize(*reply, false);
        if (request->GetType() == RUN_SUBSCRIBE)
            reply->Write(static_cast<uint32_t>(0));
        return reply;
    }

    // The green flag, then every competitor's laps of about 39 s, 13 s a split, in time order.
    static std::vector<CBasePassing> MakePassings()
    {
        static constexpr uint32_t kTimelines[] = {kTimelineStartFinish, kTimelineIntermediate1, kTimelineIntermediate2};
        std::vector<CBasePassing> passings;
        uint32_t id = 1;
        CBasePassing flag(id++);
        flag.m_competitorId = CResultTable::kNoCompetitor;
        flag.m_timelineId = 0;
        flag.m_transponder = 4242;
        flag.SetTime(kStart - kSecond);
        flag.m_bits = kFlagKind;
        flag.m_calculatedBits = kGreen;
        passings.push_back(flag);
        for (int lap = 0; lap <= kLaps; ++lap) {
            for (int split = 0; split < 3; ++split) {
                for (int c = 0; c < kCompetitors; ++c) {
                    const int64_t pace = 13 * kSecond + c * 2000;
                    CBasePassing p(id++);
                    p.m_competitorId = static_cast<uint32_t>(c + 1);
                    p.m_transponder = static_cast<uint32_t>(1000 + c + 1);
                    p.m_timelineId = kTimelines[split];
                    p.m_driver = static_cast<uint8_t>((lap / 100) % 3);
                    p.SetTime(kStart + (3 * lap + split) * pace + (id % 7) * 1000);
                    passings.push_back(p);
                }
                if (lap == kLaps)
                    break;
            }
        }
        return passings;
    }

    TestEnvironment m_environment{CPackage::kProgramServer};
    // The race is over when the views open: no passing lies in the future.
    ManualClock m_clock{kStart + 25 * 3600 * kSecond};
    TempFolder m_shared;
    CResultManager m_manager;
    CModuleContainer m_container{CResultManager::kModuleId, 77, kTestComputer, nullptr, nullptr};
    CResultTable* m_table = nullptr;
    std::vector<CBaseCompetitor> m_competitors;
    SSent m_sent;
    size_t m_passingCount = 0;
    int m_fed = 0;
    std::deque<std::unique_ptr<CMessage>> m_posted;
};

// The baseline: every lap row of the table as its lap-view record in one buffer; its bytes.
size_t WriteLapRecords(CResultTable& table, int64_t& ns)
{
    const int64_t began = NowNs();
    CTTBuffer buffer(1 << 20);
    for (const auto& [id, row] : table.GetRows())
        for (int i = 0; i < row->GetLapRowCount(); ++i)
            row->GetLapRow(i)->Write(buffer);
    ns = NowNs() - began;
    return buffer.GetLength();
}

double Millis(int64_t ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    CRaceWorld world;
    const int64_t buildBegan = NowNs();
    world.BuildRace();
    std::fprintf(stderr, "race of %zu passings calculated in %.0f ms\n", world.GetPassingCount(),
                 Millis(NowNs() - buildBegan));
    CReport report("History views on a 24-hour race: " + std::to_string(world.GetPassingCount()) + " passings, " +
                   std::to_string(kCompetitors) + " competitors");
    // Every opening under a key of its own, over all rounds.
    uint32_t key = 1;
    bool served = true;
    for (int round = 0; round < arguments.rounds; ++round) {
        int64_t baselineNs = 0;
        const size_t baselineBytes = WriteLapRecords(*world.Table(), baselineNs);
        for (const char* name : kViews) {
            SSent sent;
            int64_t began = 0;
            if (!world.Open(name, key, sent, began)) {
                std::fprintf(stderr, "  %s: not served in round %d\n", name, round + 1);
                // The lap times and the lap chart are always served.
                served = served && std::string(name) == "lgView_DebugLap";
                continue;
            }
            const int64_t ended = NowNs();
            if (sent.allRows != 1)
                std::fprintf(stderr, "  %s: %d row messages\n", name, sent.allRows);
            const std::string figure = std::string(name) + " ";
            report.Add(figure + "build", "ms", EBetter::kLower, "lap records written", Millis(sent.firstAt - began),
                       Millis(baselineNs));
            report.Add(figure + "stall", "ms", EBetter::kLower, "lap records written", Millis(ended - began),
                       Millis(baselineNs));
            report.Add(figure + "all rows", "ms", EBetter::kLower, "lap records written",
                       Millis(sent.allRowsAt - began), Millis(baselineNs));
            report.Add(figure + "longest step", "ms", EBetter::kLower, "lap records written",
                       Millis(sent.longestStepNs), Millis(baselineNs));
            report.Add(figure + "steps", "", EBetter::kLower, "one", sent.steps, 1);
            // A second console opens the view already built: its rows only.
            SSent again;
            if (world.Open(name, key + 1, again, began)) {
                report.Add(figure + "opened again, all rows", "ms", EBetter::kLower, "lap records written",
                           Millis(again.allRowsAt - began), Millis(baselineNs));
                report.Add(figure + "opened again, longest step", "ms", EBetter::kLower, "lap records written",
                           Millis(again.longestStepNs), Millis(baselineNs));
            }
            world.Close(name, key + 1);
            report.Add(figure + "0x8024", "bytes", EBetter::kLower, "lap records",
                       static_cast<double>(sent.allRowsBytes), static_cast<double>(baselineBytes));
            world.Close(name, key);
            key += 2;
        }
    }
    report.Print();
    return served ? 0 : 1;
}
