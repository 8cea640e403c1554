// "lgView_MergeResults" of module 5 on the benchmark's thread, over a points merge of 20
// sources and 200 rows that module 4 answers when the view loads them:
// - open: the 0x8021 request to the layout and all rows handed to the kernel, the load of the
//   stored rows included, then the close that deletes the view;
// - recalculation: the data manager's replacement of the stored rows (85 with the 200 old row
//   ids, 83 with 200 new rows) to the removed and added rows the view sends;
// beside the baselines of the same run: the load read into plain merge rows with the answer
// copied as plain bytes, and the replacement read into plain merge rows with the view's two
// messages copied as plain bytes.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "SyntheticDataSet.h"
#include "bench/ResultBenchSupport.h"
#include "bench/ResultManagerMessages.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeCell.h"
#include "framework/data/BaseMergeRow.h"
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

constexpr uint32_t kMerge = 0x20000100;
constexpr uint32_t kFirstSource = 0x20000200;
constexpr int kSources = 20;
constexpr int kRows = 200;

// 200 rows of 20 cells; the rows of set 1 have other ids and one point more per cell.
void WriteRows(CTTBuffer& buffer, int set)
{
    buffer.Write(static_cast<uint32_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
        CBaseMergeRow row;
        row.m_rowId = static_cast<uint32_t>(1 + i + set * 1000);
        row.m_id = static_cast<uint32_t>(i + 1);
        row.m_number = std::to_string(i + 1);
        row.m_class = "Class " + std::to_string(i % 6);
        row.m_lastName = "Driver " + std::to_string(i);
        row.m_position = static_cast<uint16_t>(i + 1);
        row.m_gapToLeader = i * 3;
        row.m_gapToPrevious = i == 0 ? 0 : 3;
        row.GetTotal()->m_points = 1000.0 - 3 * i + set;
        for (int s = 0; s < kSources; ++s) {
            auto* cell = new CBaseMergeCell();
            cell->m_runId = kFirstSource + static_cast<uint32_t>(s);
            cell->m_points = (i + s) % 26 + set;
            cell->m_totalTime = 600000000LL + i * 1000000LL;
            cell->m_text = (i + s) % 17 == 0 ? "X" : "";
            row.AddCell(cell);
        }
        row.Serialize(buffer, false);
    }
}

std::unique_ptr<CMessage> Replacement(uint16_t type, int set)
{
    CTTBuffer body(1024);
    body.Write(kMerge);
    if (type == MERGE_ROWS_ADD) {
        WriteRows(body, set);
    } else {
        body.Write(static_cast<uint32_t>(kRows));
        for (int i = 0; i < kRows; ++i)
            body.Write(static_cast<uint32_t>(1 + i + set * 1000));
    }
    return Incoming(type, 4, kDataKernel, kDataComputer, &body);
}

// Module 5 with the merge, answering its row load with set 0.
struct SServer {
    SServer()
    {
        manager.SetContainer(&container);
        manager.SetModuleId(CResultManager::kModuleId);
        manager.KernelSendMessage = [this](CMessage* m) {
            sentBytes += m->GetLength();
            if (m->GetType() >= kViewLayout && m->GetType() <= kViewRowsRemoved)
                messages.emplace_back(m->GetData(), m->GetData() + m->GetLength());
            delete m;
            return true;
        };
        manager.KernelSendRequest = [](CMessage* request) -> CMessage* {
            std::unique_ptr<CMessage> owned(request);
            owned->Rewind();
            uint32_t id = 0;
            owned->Read(id);
            auto* reply = new CMessage(owned->GetType(), *owned);
            reply->Write(id);
            if (owned->GetType() == MERGE_SUBSCRIBE && id == kMerge)
                WriteRows(*reply, 0);
            else
                reply->Write(uint32_t{0});
            reply->Write(uint32_t{0});
            return reply;
        };
        JoinDataManager(manager, kDataKernel, kDataComputer, 1, 1, 1);
        CBaseMerge merge;
        merge.m_id = kMerge;
        merge.m_name = "Championship";
        merge.m_kind = CBaseMerge::kKindPoints;
        for (int s = 0; s < kSources; ++s)
            merge.m_runIds.push_back(kFirstSource + static_cast<uint32_t>(s));
        CTTBuffer body(64);
        merge.Serialize(body, false);
        delete manager.HandleMessage(Incoming(MERGE_ADD, 4, kDataKernel, kDataComputer, &body).get());
    }
    void View(uint16_t type)
    {
        CTTBuffer body(64);
        body.WriteText("lgView_MergeResults").Write(uint32_t{1});
        CParameters parameters;
        parameters.SetUInt("UniqueID", kMerge);
        parameters.Write(body);
        delete manager.HandleMessage(Incoming(type, kClient, 9000, 0x1234, &body).get());
    }
    void Reset()
    {
        sentBytes = 0;
        messages.clear();
    }

    TestEnvironment environment{CPackage::kProgramServer};
    TempFolder shared{"bench-merge-view"};
    CResultManager manager{shared.Path()};
    CModuleContainer container{CResultManager::kModuleId, 77, kTestComputer, nullptr, nullptr};
    long sentBytes = 0;
    std::vector<std::vector<char>> messages;  // the view messages of the last step
};

SServer& Server()
{
    static SServer server;
    return server;
}

// Reads a counted list of merge rows into plain rows.
void ReadRows(CTTBuffer& buffer, std::vector<std::unique_ptr<CBaseMergeRow>>& rows)
{
    uint32_t count = 0;
    buffer.Read(count);
    rows.clear();
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto row = std::make_unique<CBaseMergeRow>();
        buffer.Read(row->m_rowId);
        row->Serialize(buffer, true);
        rows.push_back(std::move(row));
    }
}

void CopyMessages(const std::vector<std::vector<char>>& messages)
{
    for (const std::vector<char>& bytes : messages) {
        auto copy = std::make_unique<CMessage>(kViewRowsAdded, kClient, 9000, 0x1234);
        copy->WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        benchmark::DoNotOptimize(copy->GetData());
    }
}

void BM_MergeResultsOpen(benchmark::State& state)
{
    SServer& s = Server();
    long bytes = 0;
    for (auto _ : state) {
        s.Reset();
        s.View(kViewLayout);
        bytes = s.sentBytes;
        s.View(kViewClosed);
    }
    if (!s.manager.GetViewGenerator()->GetViews().empty())
        state.SkipWithError("a view is left after the close");
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MergeResultsOpen)->Unit(benchmark::kMillisecond);

// The baseline: the row load read into plain rows, the layout and rows copied as plain bytes.
void BM_MergeResultsOpenBaseline(benchmark::State& state)
{
    CTTBuffer load(1024);
    WriteRows(load, 0);
    SServer& s = Server();
    s.Reset();
    s.View(kViewLayout);
    const std::vector<std::vector<char>> answer = s.messages;
    s.View(kViewClosed);
    std::vector<std::unique_ptr<CBaseMergeRow>> rows;
    for (auto _ : state) {
        load.Rewind();
        ReadRows(load, rows);
        CopyMessages(answer);
    }
    state.counters["bytes"] = static_cast<double>(answer.empty() ? 0 : answer.back().size() + answer.front().size());
}
BENCHMARK(BM_MergeResultsOpenBaseline)->Unit(benchmark::kMillisecond);

void BM_MergeResultsRecalculation(benchmark::State& state)
{
    SServer& s = Server();
    s.View(kViewLayout);
    // Set 0 is held; each step replaces the held set by the other one.
    const std::unique_ptr<CMessage> steps[2][2] = {
        {Replacement(MERGE_ROWS_DELETE, 0), Replacement(MERGE_ROWS_ADD, 1)},
        {Replacement(MERGE_ROWS_DELETE, 1), Replacement(MERGE_ROWS_ADD, 0)},
    };
    int round = 0;
    long bytes = 0;
    size_t sent = 0;
    for (auto _ : state) {
        s.Reset();
        for (const auto& message : steps[round++ % 2]) {
            message->Rewind();
            delete s.manager.HandleMessage(message.get());
        }
        bytes = s.sentBytes;
        sent = s.messages.size();
    }
    if (sent != 2)
        state.SkipWithError("the replacement did not give one removed and one added message");
    s.View(kViewClosed);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MergeResultsRecalculation)->Unit(benchmark::kMillisecond);

// The baseline: the new rows read into plain rows, the view's two messages copied as plain bytes.
void BM_MergeResultsRecalculationBaseline(benchmark::State& state)
{
    SServer& s = Server();
    s.View(kViewLayout);
    s.Reset();
    const std::unique_ptr<CMessage> replacement[] = {Replacement(MERGE_ROWS_DELETE, 0), Replacement(MERGE_ROWS_ADD, 1)};
    for (const auto& message : replacement)
        delete s.manager.HandleMessage(message.get());
    const std::vector<std::vector<char>> update = s.messages;
    s.View(kViewClosed);
    const std::unique_ptr<CMessage> added = Replacement(MERGE_ROWS_ADD, 0);
    std::vector<std::unique_ptr<CBaseMergeRow>> rows;
    for (auto _ : state) {
        added->Rewind();
        uint32_t merge = 0;
        added->Read(merge);
        ReadRows(*added, rows);
        CopyMessages(update);
    }
}
BENCHMARK(BM_MergeResultsRecalculationBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
