// Backup (message 4) and restore (message 5) of a season's data folder: a passing file of
// 1,000,000 passings beside the lists and the object store. Each figure has its baseline in the
// same run: the same files copied by std::filesystem::copy_file (the backup), and copied beside
// the data folder's files and renamed over them (the restore, without its reload).
// Run: BackupBench [--benchmark_filter=...]; the folders lie in $TMPDIR.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/data/BasePassing.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ObjectVector.h"
#include "server/DataManager.h"
#include "tests/support/BoundModule.h"

namespace {

using namespace ravelo;
namespace fs = std::filesystem;

constexpr uint16_t kClient = 0x38;
constexpr uint32_t kSeasonPassings = 1000000;

std::string Root()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ravelo-backupbench-" +
           std::to_string(::getpid()) + "/";
}

// A data manager on the season's shared folder with one subscriber, made once for the run.
struct SSeason {
    SSeason() : shared(Root() + "shared/"), backup(shared + "Staging/season/")
    {
        fs::create_directories(backup);
        manager = std::make_unique<CDataManager>(shared);
        sent.Bind(*manager, CDataManager::kModuleId, 1, 1);
        manager->SetMaxLogPriority(0);
        manager->OnInitialize();
        while (manager->GetPassingCount() < kSeasonPassings) {
            CObjectVector<CBasePassing> batch;
            for (uint32_t i = 0; i < 10000; ++i) {
                auto* passing = new CBasePassing(0);
                passing->m_transponder = 1000 + (manager->GetPassingCount() + i) % 500;
                passing->m_rtcTime = 1000000ll * (manager->GetPassingCount() + i);
                passing->m_timelineId = 0x101;
                batch.Add(passing);
            }
            manager->OnPassings(&batch);
            batch.RemoveAll();
        }
        Handle(DATA_BACKUP, backup);
    }
    ~SSeason()
    {
        manager.reset();
        std::error_code ignored;
        fs::remove_all(Root(), ignored);
    }
    void Subscribe()
    {
        CMessage subscribe(DATA_SUBSCRIBE, CDataManager::kModuleId, 1, 1);
        subscribe.SetSource(kClient, 2, 2);
        subscribe.Write(static_cast<uint32_t>(1)).Write(CDataManager::kProtocol);
        subscribe.Rewind();
        delete manager->HandleMessage(&subscribe);
    }
    void Handle(uint16_t type, const std::string& folder, bool restoreFields = false)
    {
        CMessage request(type, CDataManager::kModuleId, 1, 1);
        request.SetSource(kClient, 2, 2);
        request.WriteText(folder);
        if (restoreFields)
            request.Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(1252));
        request.Rewind();
        delete manager->HandleMessage(&request);
        sent.Clear();
    }
    uint64_t BackupBytes() const
    {
        uint64_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(backup))
            bytes += entry.file_size();
        return bytes;
    }

    std::string shared;
    std::string backup;
    std::unique_ptr<CDataManager> manager;
    test::SentMessages sent;
};

// With state.range(0) set, the copy reaches the disk before it counts, as the data manager's do.
void Copy(const fs::path& from, const std::string& to, bool sync)
{
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    if (!sync)
        return;
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

SSeason& Season()
{
    static SSeason season;
    return season;
}

void BM_Backup(benchmark::State& state)
{
    SSeason& season = Season();
    for (auto _ : state)
        season.Handle(DATA_BACKUP, season.backup);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * season.BackupBytes()));
}

// The same "*.data" files of the data folder copied one by one (synced or not).
void BM_BackupBaseline(benchmark::State& state)
{
    SSeason& season = Season();
    const std::string target = season.shared + "Staging/plain/";
    fs::create_directories(target);
    for (auto _ : state) {
        for (const auto& entry : fs::directory_iterator(season.shared + "Data/"))
            if (entry.is_regular_file() && entry.path().extension() == ".data")
                Copy(entry.path(), target + entry.path().filename().string(), state.range(0) != 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * season.BackupBytes()));
}

void BM_Restore(benchmark::State& state)
{
    SSeason& season = Season();
    for (auto _ : state) {
        season.Subscribe();
        season.Handle(DATA_RESTORE, season.backup, true);
    }
    if (season.manager->GetPassingCount() != kSeasonPassings)
        state.SkipWithError("the restored passing file is not the season's");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * season.BackupBytes()));
}

// Each file of the backup copied beside its namesake in a folder and renamed over it (synced or
// not).
void BM_RestoreBaseline(benchmark::State& state)
{
    SSeason& season = Season();
    const std::string target = season.shared + "Plain/";
    fs::create_directories(target);
    for (auto _ : state) {
        for (const auto& entry : fs::directory_iterator(season.backup)) {
            const std::string name = entry.path().filename().string();
            Copy(entry.path(), target + name + ".new", state.range(0) != 0);
            fs::rename(target + name + ".new", target + name);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * season.BackupBytes()));
}

}  // namespace

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BackupBaseline)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(0)->Arg(1);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RestoreBaseline)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
