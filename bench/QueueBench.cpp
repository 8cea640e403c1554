// Message throughput of one queue: producers push, the benchmark thread pops
// and deletes, as a module's worker does; beside a bare many-producer queue
// of plain numbers with as many producers, in the same round.
//   - messages made by the producers and deleted by the consumer: the heap
//     traffic of a real message is part of the figure;
//   - messages made before the round and reused: the queue alone.
//
//   QueueBench [--rounds N]

#include <cstdint>
#include <thread>
#include <vector>

#include "bench/BareBaselines.h"
#include "bench/BenchSupport.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ZTLMessageQueue.h"

namespace ravelo {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

constexpr uint32_t kMessagesPerRound = 1000000;

// Where the consumers put what they read, so that the reads are not left out.
volatile uint64_t g_sink = 0;

double PerSecond(uint64_t items, int64_t startNs)
{
    return static_cast<double>(items) / (static_cast<double>(NowNs() - startNs) / 1e9);
}

double MadeAndDeleted(uint32_t producers)
{
    const uint32_t perProducer = kMessagesPerRound / producers;
    const uint64_t total = uint64_t{perProducer} * producers;
    CZTLMessageQueue queue;
    const int64_t start = NowNs();
    std::vector<std::thread> threads;
    for (uint32_t p = 0; p < producers; ++p) {
        threads.emplace_back([&queue, perProducer, p] {
            for (uint32_t i = 0; i < perProducer; ++i) {
                auto* msg = new CMessage(1, 4, 0, 0);
                msg->Write(p).Write(i);
                queue.Push(msg);
            }
        });
    }
    uint64_t received = 0;
    uint64_t sum = 0;
    while (received < total) {
        if (CMessage* msg = queue.Pop(true)) {
            uint32_t value = 0;
            msg->Read(value);
            sum += value;
            delete msg;
            ++received;
        }
    }
    for (std::thread& t : threads)
        t.join();
    g_sink = sum;
    return PerSecond(received, start);
}

double Preallocated(uint32_t producers)
{
    const uint32_t perProducer = kMessagesPerRound / producers;
    const uint64_t total = uint64_t{perProducer} * producers;
    std::vector<std::vector<CMessage*>> messages(producers);
    for (uint32_t p = 0; p < producers; ++p) {
        for (uint32_t i = 0; i < perProducer; ++i)
            messages[p].push_back(new CMessage(1, 4, 0, 0));
    }
    CZTLMessageQueue queue;
    const int64_t start = NowNs();
    std::vector<std::thread> threads;
    for (uint32_t p = 0; p < producers; ++p) {
        threads.emplace_back([&queue, &mine = messages[p]] {
            for (CMessage* msg : mine)
                queue.Push(msg);
        });
    }
    uint64_t received = 0;
    while (received < total) {
        if (queue.Pop(true) != nullptr)
            ++received;
    }
    for (std::thread& t : threads)
        t.join();
    const double rate = PerSecond(received, start);
    for (auto& mine : messages) {
        for (CMessage* msg : mine)
            delete msg;
    }
    return rate;
}

double Bare(uint32_t producers)
{
    const uint64_t each = kMessagesPerRound / producers;
    bench::CBareQueue queue;
    const int64_t start = NowNs();
    std::vector<std::thread> threads;
    for (uint32_t p = 0; p < producers; ++p) {
        threads.emplace_back([&] {
            for (uint64_t i = 0; i < each; ++i)
                queue.Push(i);
        });
    }
    std::vector<uint64_t> batch;
    uint64_t received = 0;
    while (received < each * producers) {
        queue.TakeAll(batch);
        received += batch.size();
    }
    for (std::thread& t : threads)
        t.join();
    return PerSecond(received, start);
}

int Main(int argc, char** argv)
{
    const bench::SArguments arguments(argc, argv);
    CReport report("Message queue throughput");
    for (int round = 0; round < arguments.rounds; ++round) {
        for (uint32_t producers : {1u, 4u}) {
            const std::string n = std::to_string(producers);
            const double bare = Bare(producers);
            const double made = MadeAndDeleted(producers);
            const double reused = Preallocated(producers);
            report.Add("queue, " + n + " producers, messages made", "items/s", EBetter::kHigher,
                       "bare queue, " + n + " producers", made, bare);
            report.Add("queue, " + n + " producers, messages reused", "items/s", EBetter::kHigher,
                       "bare queue, " + n + " producers", reused, bare);
        }
    }
    report.Print();
    return 0;
}

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv) { return ravelo::Main(argc, argv); }
