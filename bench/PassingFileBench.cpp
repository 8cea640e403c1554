// The data manager's passing file, each figure beside a baseline measured in the same run:
//   - passings/s into the file for batches of 1, 10 and 100 (one 80 each, written and synced before
//     it counts); baseline: the same bytes by pwrite and fdatasync per batch into a plain file;
//   - message 112 with no run over a file of 1,000,000 passings (answers of 10,000 records);
//     baseline: pread of the same bytes;
//   - the start of the data manager with that file on disk; baseline: opening the file and reading
//     its version;
//   - passings/s out to 1 and 5 subscribers (batches of 10, each stored, synced, offered to the
//     current run and sent as 113 to every subscriber), medians of 5 rounds; baseline: pwrite and fdatasync of the
//     batch and one message of the same bytes made for every subscriber;
//   - the latency of a client's 113 with one passing (stored, synced, offered to the run and sent
//     on to one subscriber), p50 and p99; baseline: pwrite and fdatasync of 60 bytes and one
//     message of the same bytes;
//   - the start with a season on disk (100 events, 5,000 runs with a range each, 1,000,000
//     passings); baseline: reading every file of the data folder whole, of the passing file only
//     its version.
//   - a burst of 10,000 client 113s of one passing each, all queued at once (the module's queue
//     stood in for by the harness), handled as they come off the queue, so that appends queued
//     behind each other share one sync; beside the same messages handled one by one, a sync each,
//     and the baseline of 60-byte pwrites with one fdatasync per 1,000; medians of 3 rounds.
// Run: PassingFileBench [passings per batch size]; the folders lie in $TMPDIR.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ObjectVector.h"
#include "server/DMEventList.h"
#include "server/DMPassingList.h"
#include "server/DMRunList.h"
#include "server/DataManager.h"
#include "tests/support/BoundModule.h"

namespace {

using namespace ravelo;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kClient = 0x38;
constexpr uint32_t kLargeFile = 1000000;
constexpr uint32_t kAnswer = 10000;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Folder()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ravelo-passbench-" +
           std::to_string(::getpid()) + "/";
}

// A module-level subscriber at its own kernel (and computer).
void Subscribe(CDataManager& manager, uint32_t kernel)
{
    CMessage subscribe(DATA_SUBSCRIBE, CDataManager::kModuleId, 1, 1);
    subscribe.SetSource(kClient, kernel, kernel);
    subscribe.Write(static_cast<uint32_t>(1)).Write(CDataManager::kProtocol);
    subscribe.Rewind();
    delete manager.HandleMessage(&subscribe);
}

// The data manager on the folder, its subscriber at kernel 2.
struct SManager {
    explicit SManager(const std::string& shared) : manager(shared)
    {
        sent.Bind(manager, CDataManager::kModuleId, 1, 1);
        manager.SetMaxLogPriority(0);
        manager.OnInitialize();
        Subscribe(manager, 2);
        sent.Clear();
    }
    CDataManager manager;
    test::SentMessages sent;
};

CObjectVector<CBasePassing> Batch(uint32_t size, uint32_t first)
{
    CObjectVector<CBasePassing> batch;
    for (uint32_t i = 0; i < size; ++i) {
        auto* passing = new CBasePassing(0);
        passing->m_transponder = 1000 + (first + i) % 500;
        passing->m_rtcTime = 1000000ll * (first + i);
        passing->m_timelineId = 0x101;
        batch.Add(passing);
    }
    return batch;
}

// The same bytes by pwrite and fdatasync, then one message of them for every subscriber
// (none: the writes alone).
double BaselineFanOut(const std::string& path, uint32_t batchSize, uint32_t passings, int subscribers)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    std::vector<char> bytes(static_cast<size_t>(batchSize) * 60, 'p');
    const auto start = Clock::now();
    for (uint32_t done = 0; done < passings; done += batchSize) {
        if (::pwrite(fd, bytes.data(), bytes.size(), 4 + static_cast<off_t>(done) * 60) < 0)
            break;
        ::fdatasync(fd);
        for (int k = 0; k < subscribers; ++k) {
            CMessage copy(PASSINGS_ADDED, kClient, static_cast<uint32_t>(k), k);
            copy.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
    }
    const double seconds = Seconds(Clock::now() - start);
    ::close(fd);
    return passings / seconds;
}

// A module-level subscriber at its own kernel (113 goes to every one of them); the first one, the
// harness's own at kernel 2, also follows the run's passings (112), without which the run takes none.
void Follow(CDataManager& manager, uint32_t kernel, uint32_t run)
{
    if (kernel != 2) {
        Subscribe(manager, kernel);
        return;
    }
    CMessage passings(PASSINGS, CDataManager::kModuleId, 1, 1);
    passings.SetSource(kClient, kernel, kernel);
    passings.Write(run);
    passings.Rewind();
    delete manager.HandleMessage(&passings);
}

std::unique_ptr<CMessage> Request(uint16_t type)
{
    auto request = std::make_unique<CMessage>(type, CDataManager::kModuleId, 1, 1);
    request->SetSource(kClient, 2, 2);
    return request;
}

void AddEvent(CDataManager& manager, uint32_t parent)
{
    CBaseEvent event;
    event.m_name = "Meeting";
    event.m_parentId = parent;
    event.m_textLines.assign(5, "");
    std::unique_ptr<CMessage> request = Request(EVENT_ADD);
    event.Serialize(*request, false);
    request->Rewind();
    delete manager.HandleMessage(request.get());
}

// A started run of the event: the one before it stops and closes its range.
uint32_t StartRun(CDataManager& manager, uint32_t event)
{
    CBaseRun run;
    run.m_name = "Heat";
    run.m_eventId = event;
    run.m_flags = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive;
    std::unique_ptr<CMessage> request = Request(RUN_ADD);
    run.Serialize(*request, false);
    request->Rewind();
    std::unique_ptr<CMessage> reply(manager.HandleMessage(request.get()));
    uint32_t id = 0;
    if (reply != nullptr) {
        reply->Rewind();
        reply->Read(id);
    }
    return id;
}

// Five rounds, each the data manager's figure and then the baseline's, as medians: the machine's
// load shifts while they run.
void FanOut(const std::string& shared, uint32_t passings)
{
    constexpr uint32_t kBatch = 10;
    constexpr int kRounds = 5;
    for (int subscribers : {1, 5}) {
        std::filesystem::remove_all(shared);
        std::filesystem::create_directories(shared);
        auto dm = std::make_unique<SManager>(shared);
        const uint32_t run = StartRun(dm->manager, 0x80000000);
        for (int k = 0; k < subscribers; ++k)
            Follow(dm->manager, 2 + static_cast<uint32_t>(k), run);
        dm->sent.Clear();
        std::vector<double> rates;
        std::vector<double> baselines;
        size_t told = 0;
        for (int round = 0; round < kRounds; ++round) {
            Clock::duration spent{};
            for (uint32_t done = 0; done < passings; done += kBatch) {
                CObjectVector<CBasePassing> batch = Batch(kBatch, done);
                const auto start = Clock::now();
                dm->manager.OnPassings(&batch);
                spent += Clock::now() - start;
                batch.RemoveAll();
                for (CMessage* m : dm->sent.Messages())
                    told += m->GetType() == PASSINGS_ADDED ? 1 : 0;
                dm->sent.Clear();
            }
            rates.push_back(passings / Seconds(spent));
            baselines.push_back(BaselineFanOut(shared + "baseline.data", kBatch, passings, subscribers));
        }
        std::printf(
            "out to %d subscriber%s (batches of %u, %zu messages 113 in %d rounds): median %8.0f passings/s; "
            "baseline pwrite+fdatasync and %d copies %8.0f/s\n",
            subscribers, subscribers == 1 ? "" : "s", kBatch, told, kRounds, bench::Median(rates), subscribers,
            bench::Median(baselines));
    }
}

void Latency(const std::string& shared, int messages)
{
    std::filesystem::remove_all(shared);
    std::filesystem::create_directories(shared);
    auto dm = std::make_unique<SManager>(shared);
    const uint32_t run = StartRun(dm->manager, 0x80000000);
    Follow(dm->manager, 2, run);
    dm->sent.Clear();
    std::vector<double> taken;
    std::vector<double> direct;
    const int fd = ::open((shared + "baseline.data").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    std::vector<char> record(60, 'p');
    for (int i = 0; i < messages; ++i) {
        std::unique_ptr<CMessage> request = Request(PASSINGS_ADDED);
        request->Write(static_cast<uint32_t>(0xFFFFFFFF)).Write(static_cast<uint32_t>(1));
        CBasePassing passing;
        passing.m_transponder = 1000 + static_cast<uint32_t>(i) % 500;
        passing.m_timelineId = 0x101;
        passing.Serialize(*request, false);
        request->Rewind();
        auto start = Clock::now();
        delete dm->manager.HandleMessage(request.get());
        taken.push_back(1e6 * Seconds(Clock::now() - start));
        dm->sent.Clear();
        start = Clock::now();
        if (::pwrite(fd, record.data(), record.size(), 4 + static_cast<off_t>(i) * 60) < 0)
            break;
        ::fdatasync(fd);
        CMessage copy(PASSINGS_ADDED, kClient, 10, 10);
        copy.WriteRaw(record.data(), static_cast<uint32_t>(record.size()));
        direct.push_back(1e6 * Seconds(Clock::now() - start));
    }
    ::close(fd);
    std::printf(
        "113 of one passing to one subscriber (%d messages): p50 %.0f us, p99 %.0f us; baseline "
        "pwrite+fdatasync and a copy p50 %.0f us, p99 %.0f us\n",
        messages, bench::Percentile(taken, 0.5), bench::Percentile(taken, 0.99), bench::Percentile(direct, 0.5),
        bench::Percentile(direct, 0.99));
}

// 60-byte records by pwrite, one fdatasync per 1,000.
double BaselineGrouped(const std::string& path, uint32_t passings)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    std::vector<char> record(60, 'p');
    const auto start = Clock::now();
    for (uint32_t i = 0; i < passings; ++i) {
        if (::pwrite(fd, record.data(), record.size(), 4 + static_cast<off_t>(i) * 60) < 0)
            break;
        if (i % 1000 == 999 || i + 1 == passings)
            ::fdatasync(fd);
    }
    const double seconds = Seconds(Clock::now() - start);
    ::close(fd);
    return passings / seconds;
}

// The burst handled as a module's thread would: each message off the queue; with grouped, the
// data manager may take those queued behind it. Passings per second into the file.
double QueuedBurst(const std::string& shared, uint32_t passings, bool grouped)
{
    std::filesystem::remove_all(shared);
    std::filesystem::create_directories(shared);
    auto dm = std::make_unique<SManager>(shared);
    const uint32_t run = StartRun(dm->manager, 0x80000000);
    Follow(dm->manager, 2, run);
    std::deque<std::unique_ptr<CMessage>> queue;
    for (uint32_t i = 0; i < passings; ++i) {
        std::unique_ptr<CMessage> request = Request(PASSINGS_ADDED);
        request->Write(static_cast<uint32_t>(0xFFFFFFFF)).Write(static_cast<uint32_t>(1));
        CBasePassing passing;
        passing.m_transponder = 1000 + i % 500;
        passing.m_timelineId = 0x101;
        passing.Serialize(*request, false);
        request->Rewind();
        queue.push_back(std::move(request));
    }
    dm->manager.ThreadTakeMessage = [&](const std::function<bool(const CMessage&)>& wanted) -> CMessage* {
        if (!grouped || queue.empty() || !wanted(*queue.front()))
            return nullptr;
        CMessage* next = queue.front().release();
        queue.pop_front();
        return next;
    };
    const uint32_t before = dm->manager.GetPassingCount();
    const auto start = Clock::now();
    while (!queue.empty()) {
        std::unique_ptr<CMessage> next = std::move(queue.front());
        queue.pop_front();
        delete dm->manager.HandleMessage(next.get());
        if (dm->sent.Messages().size() > 1000)
            dm->sent.Clear();
    }
    const double seconds = Seconds(Clock::now() - start);
    const uint32_t stored = dm->manager.GetPassingCount() - before;
    if (stored != passings)
        std::fprintf(stderr, "burst: %u of %u passings stored\n", stored, passings);
    return stored / seconds;
}

void Burst(const std::string& shared)
{
    constexpr uint32_t kPassings = 10000;
    std::vector<double> grouped;
    std::vector<double> single;
    std::vector<double> baseline;
    for (int round = 0; round < 3; ++round) {
        grouped.push_back(QueuedBurst(shared, kPassings, true));
        single.push_back(QueuedBurst(shared, kPassings, false));
        baseline.push_back(BaselineGrouped(shared + "baseline.data", kPassings));
    }
    const double base = bench::Median(baseline);
    std::printf(
        "burst of %u queued 113s of one passing (medians of 3): appends sharing their syncs %8.0f passings/s "
        "(%.2f x baseline); one sync a message %8.0f/s (%.2f x); baseline 60-byte pwrites, fdatasync per 1,000 "
        "%8.0f/s\n",
        kPassings, bench::Median(grouped), bench::Median(grouped) / base, bench::Median(single),
        bench::Median(single) / base, base);
}

// 100 events, 5,000 started and stopped runs with a range of 200 passings each: 1,000,000
// passings; then the start on that folder.
void Season(const std::string& shared)
{
    constexpr int kEvents = 100;
    constexpr int kRuns = 5000;
    constexpr uint32_t kPerRun = 200;
    std::filesystem::remove_all(shared);
    std::filesystem::create_directories(shared);
    const auto built = Clock::now();
    {
        auto dm = std::make_unique<SManager>(shared);
        for (int e = 0; e < kEvents; ++e)
            AddEvent(dm->manager, CBaseEvent::kNone);
        for (int r = 0; r < kRuns; ++r) {
            (void)StartRun(dm->manager, 0x80000001 + static_cast<uint32_t>(r % kEvents));
            CObjectVector<CBasePassing> batch = Batch(kPerRun, dm->manager.GetPassingCount());
            dm->manager.OnPassings(&batch);
            batch.RemoveAll();
            dm->sent.Clear();
        }
        dm->manager.SaveAllModified();
    }
    const double building = Seconds(Clock::now() - built);

    const auto start = Clock::now();
    auto dm = std::make_unique<SManager>(shared);
    const double startup = Seconds(Clock::now() - start);
    const uint32_t count = dm->manager.GetPassingCount();
    const int runs = dm->manager.GetRuns().GetCount();
    const int events = dm->manager.GetEvents().GetCount();
    dm.reset();

    // The start reads the lists whole and of the passing file only its version word.
    const auto read = Clock::now();
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shared + "Data")) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (entry.path().filename() == "Passings.data") {
            char version[4];
            in.read(version, sizeof version);
            bytes += static_cast<uintmax_t>(in.gcount());
            continue;
        }
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes += whole.size();
    }
    const double reading = Seconds(Clock::now() - read);
    std::printf(
        "start with a season on disk (%d events, %d runs, %u passings made in %.1f s; %d events and %d runs "
        "loaded, templates included): %.1f ms (target below 2 s); baseline reading the %ju bytes of the "
        "data folder %.1f ms\n",
        kEvents, kRuns, count, building, events, runs, 1000 * startup, bytes, 1000 * reading);
}

}  // namespace

int main(int argc, char** argv)
{
    const uint32_t passings = argc > 1 ? static_cast<uint32_t>(std::max(100, std::atoi(argv[1]))) : 2000;
    const std::string shared = Folder();
    std::filesystem::create_directories(shared);
    {
        auto dm = std::make_unique<SManager>(shared);
        for (uint32_t batchSize : {1u, 10u, 100u}) {
            const auto start = Clock::now();
            for (uint32_t done = 0; done < passings; done += batchSize) {
                CObjectVector<CBasePassing> batch = Batch(batchSize, done);
                dm->manager.OnPassings(&batch);
                batch.RemoveAll();
            }
            const double rate = passings / Seconds(Clock::now() - start);
            const double baseline = BaselineFanOut(shared + "baseline.data", batchSize, passings, 0);
            std::printf("batches of %3u: %8.0f passings/s into the file; baseline pwrite+fdatasync %8.0f/s\n",
                        batchSize, rate, baseline);
        }

        // A season's file: a million passings in batches of 10,000.
        while (dm->manager.GetPassingCount() < kLargeFile) {
            CObjectVector<CBasePassing> batch = Batch(10000, dm->manager.GetPassingCount());
            dm->manager.OnPassings(&batch);
            batch.RemoveAll();
        }
        const uint32_t count = dm->manager.GetPassingCount();
        double answered = 0;
        double baseline = 0;
        const int requests = 50;
        const int fd = ::open((shared + "Data/Passings.data").c_str(), O_RDONLY);
        std::vector<char> bytes(static_cast<size_t>(kAnswer) * 60);
        for (int r = 0; r < requests; ++r) {
            const uint32_t first =
                static_cast<uint32_t>((static_cast<uint64_t>(r) * 7919 * kAnswer) % (count - kAnswer));
            CMessage request(PASSINGS, CDataManager::kModuleId, 1, 1);
            request.SetSource(kClient, 2, 2);
            request.Write(static_cast<int32_t>(-1)).Write(first).Write(first + kAnswer - 1);
            request.Rewind();
            auto start = Clock::now();
            std::unique_ptr<CMessage> reply(dm->manager.HandleMessage(&request));
            answered += Seconds(Clock::now() - start);
            start = Clock::now();
            if (::pread(fd, bytes.data(), bytes.size(), 4 + static_cast<off_t>(first) * 60) < 0)
                break;
            baseline += Seconds(Clock::now() - start);
        }
        ::close(fd);
        std::printf(
            "112 with no run over %u passings: %.2f ms per answer of %u; baseline pread of the same bytes "
            "%.2f ms\n",
            count, 1000 * answered / requests, kAnswer, 1000 * baseline / requests);
        dm.reset();

        const auto start = Clock::now();
        dm = std::make_unique<SManager>(shared);
        const double startup = Seconds(Clock::now() - start);
        const auto open = Clock::now();
        const int file = ::open((shared + "Data/Passings.data").c_str(), O_RDONLY);
        uint32_t version = 0;
        const bool read = ::pread(file, &version, sizeof version, 0) == sizeof version;
        ::close(file);
        std::printf("start with %u passings on disk: %.1f ms (%u passings); baseline open and version read %.3f ms%s\n",
                    count, 1000 * startup, dm->manager.GetPassingCount(), 1000 * Seconds(Clock::now() - open),
                    read ? "" : " (failed)");
    }
    Burst(shared + "burst/");
    FanOut(shared + "fanout/", passings);
    Latency(shared + "latency/", 1000);
    Season(shared + "season/");
    std::filesystem::remove_all(shared);
    return 0;
}
