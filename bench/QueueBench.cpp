// Message throughput of one queue: producers push, the benchmark thread pops
// and deletes, as a module's worker does. Items per second = messages/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/ZTLMessageQueue.h"

namespace {

using ravelo::CMessage;
using ravelo::CZTLMessageQueue;

constexpr uint32_t kMessagesPerRound = 100000;

void QueueThroughput(benchmark::State& state)
{
    const uint32_t producers = static_cast<uint32_t>(state.range(0));
    const uint32_t perProducer = kMessagesPerRound / producers;
    const uint64_t total = uint64_t{perProducer} * producers;
    CZTLMessageQueue queue;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (uint32_t p = 0; p < producers; ++p) {
            threads.emplace_back([&queue, perProducer, p] {
                for (uint32_t i = 0; i < perProducer; ++i) {
                    CMessage* msg = new CMessage(1, 4, 0, 0);
                    msg->Write(p).Write(i);
                    queue.Push(msg);
                }
            });
        }
        uint64_t received = 0;
        while (received < total) {
            CMessage* msg = queue.Pop(true);
            if (msg != nullptr) {
                uint32_t value = 0;
                msg->Read(value);
                benchmark::DoNotOptimize(value);
                delete msg;
                ++received;
            }
        }
        for (std::thread& t : threads) {
            t.join();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * total));
}

// The queue alone: messages made before the round and reused, so the figure
// leaves out the heap traffic of creating and deleting them.
void QueueThroughputPreallocated(benchmark::State& state)
{
    const uint32_t producers = static_cast<uint32_t>(state.range(0));
    const uint32_t perProducer = kMessagesPerRound / producers;
    const uint64_t total = uint64_t{perProducer} * producers;
    std::vector<std::vector<CMessage*>> messages(producers);
    for (uint32_t p = 0; p < producers; ++p) {
        for (uint32_t i = 0; i < perProducer; ++i) {
            messages[p].push_back(new CMessage(1, 4, 0, 0));
        }
    }
    CZTLMessageQueue queue;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (uint32_t p = 0; p < producers; ++p) {
            threads.emplace_back([&queue, &mine = messages[p]] {
                for (CMessage* msg : mine) {
                    queue.Push(msg);
                }
            });
        }
        uint64_t received = 0;
        while (received < total) {
            if (queue.Pop(true) != nullptr) {
                ++received;
            }
        }
        for (std::thread& t : threads) {
            t.join();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * total));
    for (auto& mine : messages) {
        for (CMessage* msg : mine) {
            delete msg;
        }
    }
}

BENCHMARK(QueueThroughput)->Arg(1)->Arg(4)->ArgName("producers")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(QueueThroughputPreallocated)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("producers")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
