// The data manager's passing file, each figure beside a baseline measured in the same run:
//   - passings/s into the file for batches of 1, 10 and 100 (one 80 each, written and synced before
//     it counts); baseline: the same bytes by pwrite and fdatasync per batch into a plain file;
//   - message 112 with no run over a file of 1,000,000 passings (answers of 10,000 records);
//     baseline: pread of the same bytes;
//   - the start of the data manager with that file on disk; baseline: opening the file and reading
//     its version.
// Run: PassingFileBench [passings per batch size]; the folder lies in $TMPDIR.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ObjectVector.h"
#include "server/DMPassingList.h"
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

struct SManager {
    explicit SManager(const std::string& shared) : manager(shared)
    {
        sent.Bind(manager, CDataManager::kModuleId, 1, 1);
        manager.SetMaxLogPriority(0);
        manager.OnInitialize();
        CMessage subscribe(DATA_SUBSCRIBE, CDataManager::kModuleId, 1, 1);
        subscribe.SetSource(kClient, 2, 2);
        subscribe.Write(static_cast<uint32_t>(1)).Write(CDataManager::kProtocol);
        subscribe.Rewind();
        delete manager.HandleMessage(&subscribe);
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

double BaselineWrites(const std::string& path, uint32_t batchSize, uint32_t passings)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    std::vector<char> bytes(static_cast<size_t>(batchSize) * 60, 'p');
    const auto start = Clock::now();
    for (uint32_t done = 0; done < passings; done += batchSize) {
        if (::pwrite(fd, bytes.data(), bytes.size(), 4 + static_cast<off_t>(done) * 60) < 0)
            break;
        ::fdatasync(fd);
    }
    const double seconds = Seconds(Clock::now() - start);
    ::close(fd);
    return passings / seconds;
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
            const double baseline = BaselineWrites(shared + "baseline.data", batchSize, passings);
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
    std::filesystem::remove_all(shared);
    return 0;
}
