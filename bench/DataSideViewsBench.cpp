// "lgView_Competitors" of module 5 on the benchmark's thread, over an event of 2,000 competitors
// that module 4 answers when the view loads them:
// - open: the 0x8021 request to the layout and all rows handed to the kernel, the view's build
//   and the load of the competitors included, then the close that deletes the view;
// - change: one change set (99) of 100 modified competitors to the 0x8026 of their rows;
// beside the baselines of the same run: the answers made as plain copies of their bytes, and the
// change set read into plain competitor objects.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "SyntheticDataSet.h"
#include "bench/ResultBenchSupport.h"
#include "bench/ResultManagerMessages.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Parameters.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "server/views/ViewGenerator.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;
using ravelo::bench::Incoming;
using ravelo::bench::JoinDataManager;
using ravelo::bench::kClient;
using ravelo::bench::kDataComputer;
using ravelo::bench::kDataKernel;

constexpr uint32_t kEvent = 0x80000100;
constexpr int kCompetitors = 2000;
constexpr int kModified = 100;

// Ids start at 1, so i = 0 gives id 1, number "1", "Class 0" and transponder 100000. The suffix
// goes into the last name alone, so two lists made with different suffixes differ just there.
// UpdateName runs after both name parts are set.
CBaseCompetitor Competitor(int i, const std::string& suffix)
{
    CBaseCompetitor c;
    c.m_id = static_cast<uint32_t>(i + 1);
    c.m_number = std::to_string(i + 1);
    c.m_class = "Class " + std::to_string(i % 8);
    c.m_firstName = "First" + std::to_string(i);
    c.m_lastName = "Last" + std::to_string(i) + suffix;
    c.m_registration = "REG" + std::to_string(i);
    c.m_transponders = {static_cast<uint32_t>(100000 + i)};
    c.UpdateName();
    return c;
}

// Writes a count and then the competitors with ids 1 to count. Serialize writes the id itself
// here, while the readers below take the id off the buffer before they call Serialize with true; a
// change to one side has to be made on both.
void WriteCompetitors(CTTBuffer& buffer, int count, const std::string& suffix)
{
    buffer.Write(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        CBaseCompetitor c = Competitor(i, suffix);
        c.Serialize(buffer, false);
    }
}

// Module 5 with the event, answering its competitor load with the 2,000.
struct SServer {
    // The callbacks are installed before the first message is handled, so whatever the manager
    // sends or requests during the set-up already has a receiver.
    SServer()
    {
        manager.SetContainer(&container);
        manager.SetModuleId(CResultManager::kModuleId);
        // Takes ownership of the message and frees the one before it. sentBytes goes on adding up
        // until a benchmark sets it to zero.
        manager.KernelSendMessage = [this](CMessage* m) {
            ++sent;
            sentBytes += m->GetLength();
            last.reset(m);
            return true;
        };
        // Owns the request and frees it on return; the reply goes to the caller as a raw pointer.
        // The reply repeats the id that was asked for, followed by the list, and an id other than
        // kEvent gets a list with count 0.
        manager.KernelSendRequest = [](CMessage* request) -> CMessage* {
            std::unique_ptr<CMessage> owned(request);
            owned->Rewind();
            uint32_t id = 0;
            owned->Read(id);
            auto* reply = new CMessage(owned->GetType(), *owned);
            reply->Write(id);
            WriteCompetitors(*reply, id == kEvent ? kCompetitors : 0, "");
            return reply;
        };
        JoinDataManager(manager, kDataKernel, kDataComputer, 1, 1, 1);
        CBaseEvent event;
        event.m_id = kEvent;
        event.m_name = "Bench Meeting";
        CTTBuffer body(64);
        event.Serialize(body, false);
        // Incoming's message lives until the end of this statement and is freed by its unique_ptr;
        // the delete is for the message that HandleMessage returns.
        delete manager.HandleMessage(Incoming(EVENT_ADD, 4, kDataKernel, kDataComputer, &body).get());
    }
    // Open and close send the same view name, number and parameters, so that the close names the
    // view the open made. Just the message type differs.
    void View(uint16_t type)
    {
        CTTBuffer body(64);
        body.WriteText("lgView_Competitors").Write(uint32_t{1});
        CParameters parameters;
        parameters.SetUInt("UniqueID", kEvent);
        parameters.Write(body);
        delete manager.HandleMessage(Incoming(type, kClient, 9000, 0x1234, &body).get());
    }

    // The manager is built from shared.Path(), so the folder has to be declared before it. Members
    // are destroyed in reverse, which also keeps the folder in place until the manager is gone.
    TestEnvironment environment{CPackage::kProgramServer};
    TempFolder shared{"bench-data-views"};
    CResultManager manager{shared.Path()};
    CModuleContainer container{CResultManager::kModuleId, 77, kTestComputer, nullptr, nullptr};
    long sent = 0;
    long sentBytes = 0;
    // Null until the first send. It keeps just the latest message, so a caller that wants its
    // bytes has to copy them before the next send.
    std::unique_ptr<CMessage> last;
};

// Built on the first call and shared by the benchmarks that use it, so each of them has to close
// the view it opens. Calls made before the timed loop keep the set-up out of the times.
SServer& Server()
{
    static SServer server;
    return server;
}

void BM_CompetitorsOpen(benchmark::State& state)
{
    SServer& s = Server();
    long bytes = 0;
    for (auto _ : state) {
        // Zeroed before the open and read before the close, so the byte counter covers the open
        // alone while the time covers both.
        s.sentBytes = 0;
        s.View(kViewLayout);
        bytes = s.sentBytes;
        s.View(kViewClosed);
    }
    if (s.manager.GetViewGenerator()->GetViews().empty() == false)
        state.SkipWithError("a view is left after the close");
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CompetitorsOpen)->Unit(benchmark::kMillisecond);

// The baseline: the competitor load and the layout and rows as plain copies of their bytes.
void BM_CompetitorsOpenBaseline(benchmark::State& state)
{
    CTTBuffer load(1024);
    WriteCompetitors(load, kCompetitors, "");
    SServer& s = Server();
    s.View(kViewLayout);
    // Copies the last message of the open, because the close or a later send may replace it. The
    // counter of this baseline is therefore the size of that one message.
    const std::vector<char> rows(s.last->GetData(), s.last->GetData() + s.last->GetLength());
    s.View(kViewClosed);
    for (auto _ : state) {
        // The 2,000 objects are built within the timed loop, so their construction is part of the
        // baseline. The count is read just to move past it.
        std::vector<CBaseCompetitor> read(kCompetitors);
        load.Rewind();
        uint32_t count = 0;
        load.Read(count);
        for (CBaseCompetitor& c : read) {
            load.Read(c.m_id);
            c.Serialize(load, true);
        }
        auto copy = std::make_unique<CMessage>(kViewAllRows, kClient, 9000, 0x1234);
        copy->WriteRaw(rows.data(), static_cast<uint32_t>(rows.size()));
        benchmark::DoNotOptimize(copy->GetData());
    }
    state.counters["bytes"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_CompetitorsOpenBaseline)->Unit(benchmark::kMillisecond);

// The body is the event id followed by the list, ids 1 to 100. An even round names the first
// competitor "Last0a", an odd one "Last0b".
std::unique_ptr<CMessage> ChangeSet(int round)
{
    CTTBuffer body(1024);
    body.Write(kEvent);
    WriteCompetitors(body, kModified, round % 2 == 0 ? "a" : "b");
    return Incoming(COMPETITOR_MODIFY, 4, kDataKernel, kDataComputer, &body);
}

void BM_CompetitorsChange(benchmark::State& state)
{
    SServer& s = Server();
    s.View(kViewLayout);
    // Both sets are built before the timing and used in turn, so each pass brings last names that
    // differ from those of the pass before. A single repeated set would bring nothing new after
    // the first pass.
    const std::unique_ptr<CMessage> sets[2] = {ChangeSet(0), ChangeSet(1)};
    int round = 0;
    long bytes = 0;
    for (auto _ : state) {
        CMessage& set = *sets[round++ % 2];
        // The sets are used again and again, so each has to be read from its first byte. They stay
        // owned by the array; the delete below is for the returned message.
        set.Rewind();
        s.sentBytes = 0;
        delete s.manager.HandleMessage(&set);
        bytes = s.sentBytes;
    }
    // Looks at the last message sent, so it also catches a change set that was answered with
    // nothing after the layout.
    if (s.last == nullptr || s.last->GetType() != kViewRowsChanged)
        state.SkipWithError("no 0x8026 for the change set");
    s.View(kViewClosed);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CompetitorsChange)->Unit(benchmark::kMicrosecond);

// The baseline: the change set read into plain competitors.
void BM_CompetitorsChangeBaseline(benchmark::State& state)
{
    const std::unique_ptr<CMessage> set = ChangeSet(0);
    for (auto _ : state) {
        std::vector<CBaseCompetitor> read(kModified);
        set->Rewind();
        uint32_t owner = 0;
        uint32_t count = 0;
        // The event id comes before the count, as ChangeSet writes them.
        set->Read(owner).Read(count);
        for (CBaseCompetitor& c : read) {
            set->Read(c.m_id);
            c.Serialize(*set, true);
        }
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(BM_CompetitorsChangeBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
