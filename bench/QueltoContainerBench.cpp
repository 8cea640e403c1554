// QueltoSDK's event containers, each case in a child process of its own (time and peak RSS), beside
// a baseline doing the same work by the simplest direct means:
//   a full load of 200,000 passings, then 2,000 added batches of 100, through CPassingContainer with
//   caching on and off; beside reading the same blocks out of the same messages into a
//   std::map<uint32_t, block>;
//   100,000 device statuses of 100 devices (1,000 added batches of 100) through the device-status
//   container's current state (caching off); beside a std::map of the newest status per device.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "sdk/hardware/EventContainers.h"
#include "sdk/hardware/PassingContainer.h"

using namespace ravelo::bench;
using namespace quelto;

namespace {

// Measures containers that are fed batches of events, running each workload in a forked child so
// that its peak memory is not mixed with that of another. InChild builds the messages in the
// child, times only the work on them, sends the time back through a pipe and takes the peak from
// the child's resource usage. The baselines walk the raw bodies with ForEachBlock and keep the
// blocks in a std::map. The workers check their end state themselves and print to stderr, as
// nothing but time and memory gets back to main.
constexpr uint32_t kVersion = 0x1000045;
constexpr uint32_t kFullLoad = 200000;
constexpr uint32_t kBatches = 2000;
constexpr uint32_t kBatchSize = 100;
constexpr uint32_t kStatuses = 100000;
constexpr uint32_t kDevices = 100;

using Messages = std::vector<std::unique_ptr<CMessage>>;

std::unique_ptr<CMessage> PassingBatch(uint32_t id, uint32_t first, uint32_t count)
{
    auto message = std::make_unique<CMessage>(id, 3, 0, kVersion);
    message->Write(count);
    for (uint32_t i = 0; i < count; ++i) {
        CHMPassing passing(5, first + i);
        passing.m_block.utctime = int64_t{first + i} * 1000;
        passing.m_block.loopid = (first + i) % 8;
        passing.m_block.transponderid = (first + i) % 500;
        passing.Serialize(*message, false);
    }
    return message;
}

// Ids never repeat: the load covers 1 to 200,000 and the batches carry on from there, batch 2
// holding 200,201 to 200,300 and the last ending at 400,000. The count checks in the workers rely
// on this.
Messages Passings()
{
    Messages messages;
    messages.push_back(PassingBatch(0x30032, 1, kFullLoad));
    for (uint32_t b = 0; b < kBatches; ++b)
        messages.push_back(PassingBatch(0x30033, kFullLoad + 1 + b * kBatchSize, kBatchSize));
    return messages;
}

Messages Statuses()
{
    Messages messages;
    for (uint32_t b = 0; b < kStatuses / kBatchSize; ++b) {
        auto message = std::make_unique<CMessage>(0x30121, 3, 0, kVersion);
        message->Write(kBatchSize);
        for (uint32_t i = 0; i < kBatchSize; ++i) {
            // n runs on across batches, so each batch of 100 has every device once, and utctime
            // grows with n. The newest status of device 0 is therefore n = 99,900, the value
            // StatusesThrough looks for.
            const uint32_t n = b * kBatchSize + i;
            CHMDeviceStatus status(5, n + 1);
            status.m_block.deviceid = n % kDevices;
            status.m_block.utctime = n;
            status.Serialize(*message, false);
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

// Each item's id word and block out of a batch: u32 count, then key words, block, rest.
template <class Block>
void ForEachBlock(CMessage& message, size_t itemSize, const std::function<void(uint32_t, const Block&)>& take)
{
    const uint8_t* body = message.GetBody();
    uint32_t count;
    std::memcpy(&count, body, 4);
    for (uint32_t i = 0; i < count; ++i) {
        // itemSize is the full stride of an item, including what follows the block. With 68, item
        // 2 starts at 4 + 136 = 140, its id is at 144 and its block at 148. The copies by memcpy
        // avoid reading through pointers that may not be aligned.
        const uint8_t* item = body + 4 + i * itemSize;
        uint32_t id;
        std::memcpy(&id, item + 4, 4);
        Block block;
        std::memcpy(&block, item + 8, sizeof block);
        take(id, block);
    }
}

// Both values stay zero when the pipe cannot be created.
struct SResult {
    double ms = 0;
    double peakMb = 0;
};

// The work in a child of its own: its time (from the child) and its peak resident size.
SResult InChild(const std::function<Messages()>& make, const std::function<void(Messages&)>& work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Building the messages is outside the measured time but inside the child's peak memory,
        // for the containers and the baselines alike. The child leaves by _exit, so it neither
        // runs the parent's exit handlers nor flushes stdio buffers it inherited.
        Messages messages = make();
        const int64_t start = NowNs();
        work(messages);
        const double ms = static_cast<double>(NowNs() - start) / 1e6;
        (void)!::write(pipeFds[1], &ms, sizeof ms);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // The parent has closed its write end by now, so a child that dies before writing gives end of
    // file rather than a read that blocks for good, and ms stays 0.
    SResult result;
    (void)!::read(pipeFds[0], &result.ms, sizeof result.ms);
    ::close(pipeFds[0]);
    int status = 0;
    // wait4 reaps the child and returns the usage of that one process. Linux gives ru_maxrss in
    // kilobytes, hence the division by 1024 for MB.
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    result.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return result;
}

// Gives the containers an owner to report to while adding no handling of its own to the measured
// time.
struct SQuiet : CHMEventDataObserver {};

void PassingsThrough(Messages& messages, bool caching)
{
    SQuiet owner;
    CPassingContainer passings(&owner);
    // Options are set before the first batch, and the full load in messages[0] is handled ahead of
    // the added batches.
    passings.SetOptions(true, caching, 0xFFFFFFFF);
    passings.HandleBatch(*messages[0]);
    for (size_t i = 1; i < messages.size(); ++i)
        passings.HandleBatch(*messages[i]);
    // Checked only with caching on, when all 200,000 + 2,000 x 100 = 400,000 passings should be
    // held.
    if (caching && passings.GetCount() != kFullLoad + kBatches * kBatchSize)
        std::fprintf(stderr, "passings lost: %u\n", passings.GetCount());
}

void PassingsIntoMap(Messages& messages)
{
    std::map<uint32_t, kor_passing> map;
    for (auto& message : messages)
        ForEachBlock<kor_passing>(*message, 68, [&](uint32_t id, const kor_passing& b) { map[id] = b; });
    if (map.size() != kFullLoad + kBatches * kBatchSize)
        std::fprintf(stderr, "map lost passings\n");
}

void StatusesThrough(Messages& messages)
{
    SQuiet owner;
    CDeviceStatusContainer statuses(&owner);
    statuses.SetOptions(false, false, 0xFFFFFFFF);
    for (auto& message : messages)
        statuses.HandleBatch(*message);
    // The count is tested first, so FindCurrent is reached only when all 100 devices are present.
    // Device 0 must then show utctime 100,000 - 100 = 99,900.
    if (statuses.GetCurrentCount() != kDevices || statuses.FindCurrent(0)->m_block.utctime != kStatuses - kDevices)
        std::fprintf(stderr, "current state wrong\n");
}

void StatusesIntoMap(Messages& messages)
{
    std::map<int64_t, kor_devicestatus> newest;
    for (auto& message : messages)
        ForEachBlock<kor_devicestatus>(*message, CHMDeviceStatus::kWireSize, [&](uint32_t, const kor_devicestatus& b) {
            // try_emplace stores the block only for a device not yet seen; otherwise the held one
            // is replaced if it is not newer. Device 7 is inserted at time 7 and replaced at 107,
            // 207 and so on. On equal times the later arrival wins.
            auto [at, made] = newest.try_emplace(b.deviceid, b);
            if (!made && at->second.utctime <= b.utctime)
                at->second = b;
        });
    if (newest.size() != kDevices)
        std::fprintf(stderr, "map lost devices\n");
}

}  // namespace

int main(int argc, char** argv)
{
    quelto::SetSdkLogToStderr(false);
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK event containers");
    for (int round = 0; round < arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round + 1);
        if (arguments.Runs("passings")) {
            // The baseline runs once per round and serves both caching modes, for time as well as
            // for peak memory.
            const SResult base = InChild(Passings, PassingsIntoMap);
            for (const bool caching : {true, false}) {
                const SResult r = InChild(Passings, [&](Messages& m) { PassingsThrough(m, caching); });
                const std::string what = std::string("400,000 passings, caching ") + (caching ? "on" : "off");
                report.Add(what, "ms", EBetter::kLower, "blocks into std::map", r.ms, base.ms);
                report.Add(what + ", peak RSS", "MB", EBetter::kLower, "blocks into std::map, peak RSS", r.peakMb,
                           base.peakMb);
            }
        }
        if (arguments.Runs("statuses")) {
            const SResult base = InChild(Statuses, StatusesIntoMap);
            const SResult r = InChild(Statuses, StatusesThrough);
            report.Add("100,000 device statuses, current state", "ms", EBetter::kLower, "newest per device in a map",
                       r.ms, base.ms);
        }
    }
    report.Print();
    return 0;
}
