#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "tests/support/CountedMessage.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// Counts its own destruction so that tests see who deleted what.
CMessage* Numbered(uint32_t producer, uint32_t sequence)
{
    CMessage* msg = new CMessage(static_cast<uint16_t>(producer), 0, 0, 0);
    msg->Write(producer).Write(sequence);
    return msg;
}

TEST(MessageQueue, FirstInFirstOutAndNullWhenEmpty)
{
    CZTLMessageQueue queue;
    EXPECT_EQ(queue.Pop(false), nullptr);
    for (uint16_t type = 1; type <= 5; ++type) {
        queue.Push(new CMessage(type, 0, 0, 0));
    }
    EXPECT_EQ(queue.GetCount(), 5u);
    for (uint16_t type = 1; type <= 5; ++type) {
        std::unique_ptr<CMessage> msg(queue.Pop(type % 2 == 0));
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->GetType(), type);
    }
    EXPECT_EQ(queue.Pop(false), nullptr);
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST(MessageQueue, BlockingPopAfterNonBlockingPopMayReturnNull)
{
    CZTLMessageQueue queue;
    queue.Push(new CMessage(1, 0, 0, 0));
    std::unique_ptr<CMessage> taken(queue.Pop(false));
    ASSERT_NE(taken, nullptr);
    // The push's signal is still counted: the blocking pop returns at once, empty-handed.
    EXPECT_EQ(queue.Pop(true), nullptr);
}

TEST(MessageQueue, PoppedMessageIsRewound)
{
    CZTLMessageQueue queue;
    CMessage* msg = new CMessage(1, 0, 0, 0);
    msg->Write(uint32_t{0xCAFEBABE}).WriteText("tail");
    ASSERT_EQ(msg->GetPosition(), msg->GetLength());
    queue.Push(msg);
    std::unique_ptr<CMessage> popped(queue.Pop(true));
    ASSERT_EQ(popped.get(), msg);
    EXPECT_EQ(popped->GetPosition(), 0u);
    uint32_t value = 0;
    std::string text;
    popped->Read(value).ReadText(text);
    EXPECT_EQ(value, 0xCAFEBABEu);
    EXPECT_EQ(text, "tail");
}

TEST(MessageQueue, BlockingPopWaitsForAPushFromAnotherThread)
{
    CZTLMessageQueue queue;
    std::atomic<bool> popped{false};
    std::unique_ptr<CMessage> result;
    std::thread consumer([&] {
        result.reset(queue.Pop(true));
        popped = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(popped.load());
    queue.Push(new CMessage(9, 0, 0, 0));
    consumer.join();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetType(), 9);
}

// Pushes and the three ways of taking, interleaved: the consumer's batch
// never reorders, never loses a message and never makes up a signal.
struct SQueueStep {
    // kPopOdd: PopIf that wants odd types only.
    enum EOp { kPush, kPop, kWaitPop, kTryPop, kPopOdd } op;
    uint16_t type;  // pushed, or expected back (0: null)
    size_t countAfter;
};

struct SQueueCase {
    std::string name;
    std::vector<SQueueStep> steps;
};

class MessageQueueSteps : public ::testing::TestWithParam<SQueueCase> {};

TEST_P(MessageQueueSteps, EachTakeGivesTheOldestOrNull)
{
    CZTLMessageQueue queue;
    const std::vector<SQueueStep>& steps = GetParam().steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        const SQueueStep& step = steps[i];
        std::unique_ptr<CMessage> msg;
        switch (step.op) {
        case SQueueStep::kPush:
            queue.Push(new CMessage(step.type, 0, 0, 0));
            break;
        case SQueueStep::kPop:
            msg.reset(queue.Pop(false));
            break;
        case SQueueStep::kWaitPop:
            msg.reset(queue.Pop(true));
            break;
        case SQueueStep::kTryPop:
            msg.reset(queue.TryPop());
            break;
        case SQueueStep::kPopOdd:
            msg.reset(queue.PopIf([](const CMessage& m) { return m.GetType() % 2 == 1; }));
            break;
        }
        if (step.op != SQueueStep::kPush) {
            EXPECT_EQ(msg ? msg->GetType() : 0, step.type) << "step " << i;
        }
        EXPECT_EQ(queue.GetCount(), step.countAfter) << "step " << i;
    }
}

using Q = SQueueStep;
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageQueueSteps,
    ::testing::Values(SQueueCase{"TryPopOnEmptyIsNull",
                                 {{Q::kTryPop, 0, 0}, {Q::kPush, 1, 1}, {Q::kTryPop, 1, 0}, {Q::kTryPop, 0, 0}}},
                      // A pop without wait takes the message but leaves its signal: the
                      // signal later lets one take return empty-handed.
                      SQueueCase{"SignalsOutliveTakesWithoutWait",
                                 {{Q::kPush, 1, 1},
                                  {Q::kPush, 2, 2},
                                  {Q::kPush, 3, 3},
                                  {Q::kPop, 1, 2},
                                  {Q::kTryPop, 2, 1},
                                  {Q::kWaitPop, 3, 0},
                                  {Q::kTryPop, 0, 0},
                                  {Q::kTryPop, 0, 0},
                                  {Q::kPush, 4, 1},
                                  {Q::kWaitPop, 4, 0}}},
                      // Pushes that come while the consumer hands out a batch queue up
                      // behind it.
                      SQueueCase{"PushesDuringABatchComeAfterIt",
                                 {{Q::kPush, 1, 1},
                                  {Q::kPush, 2, 2},
                                  {Q::kWaitPop, 1, 1},
                                  {Q::kPush, 3, 2},
                                  {Q::kPush, 4, 3},
                                  {Q::kPop, 2, 2},
                                  {Q::kWaitPop, 3, 1},
                                  {Q::kPush, 5, 2},
                                  {Q::kTryPop, 4, 1},
                                  {Q::kTryPop, 5, 0},
                                  {Q::kPop, 0, 0}}},
                      // A conditional take leaves an unwanted front where it is, also when
                      // it had to refill the batch to see it; what it takes keeps its signal.
                      SQueueCase{"PopIfTakesOnlyAWantedFront",
                                 {{Q::kPopOdd, 0, 0},
                                  {Q::kPush, 1, 1},
                                  {Q::kPush, 3, 2},
                                  {Q::kPush, 4, 3},
                                  {Q::kPopOdd, 1, 2},
                                  {Q::kPopOdd, 3, 1},
                                  {Q::kPopOdd, 0, 1},
                                  {Q::kPush, 5, 2},
                                  {Q::kPopOdd, 0, 2},
                                  {Q::kWaitPop, 4, 1},
                                  {Q::kPopOdd, 5, 0},
                                  {Q::kTryPop, 0, 0},
                                  {Q::kTryPop, 0, 0},
                                  {Q::kTryPop, 0, 0},
                                  {Q::kPush, 6, 1},
                                  {Q::kWaitPop, 6, 0}}}),
    [](const auto& info) { return info.param.name; });

TEST(MessageQueue, CountFromAnotherThreadIncludesTheConsumersBatch)
{
    CZTLMessageQueue queue;
    for (uint16_t type = 1; type <= 10; ++type) {
        queue.Push(new CMessage(type, 0, 0, 0));
    }
    std::unique_ptr<CMessage> first(queue.Pop(true));
    ASSERT_NE(first, nullptr);
    size_t seen = 0;
    std::thread([&] { seen = queue.GetCount(); }).join();
    EXPECT_EQ(seen, 9u);
}

TEST(MessageQueue, ClearDeletesTheBatchAndTheQueue)
{
    std::atomic<int> destroyed{0};
    CZTLMessageQueue queue;
    for (int i = 0; i < 4; ++i) {
        queue.Push(new CountedMessage(destroyed, 1));
    }
    delete queue.Pop(true);  // the other three now wait in the consumer's batch
    queue.Push(new CountedMessage(destroyed, 2));
    queue.Clear();
    EXPECT_EQ(destroyed.load(), 5);
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(queue.Pop(false), nullptr);
}

TEST(MessageQueue, NullPushIsIgnored)
{
    CZTLMessageQueue queue;
    queue.Push(nullptr);
    EXPECT_EQ(queue.GetCount(), 0u);
    queue.Push(new CMessage(3, 0, 0, 0));
    // The null push left no signal behind, so the first blocking pop gets the real message.
    std::unique_ptr<CMessage> msg(queue.Pop(true));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetType(), 3);
}

TEST(MessageQueue, ClearAndDestructionDeletePendingMessages)
{
    std::atomic<int> destroyed{0};
    {
        CZTLMessageQueue queue;
        for (int i = 0; i < 3; ++i) {
            queue.Push(new CountedMessage(destroyed, 1));
        }
        queue.Clear();
        EXPECT_EQ(destroyed.load(), 3);
        EXPECT_EQ(queue.Pop(false), nullptr);
        for (int i = 0; i < 4; ++i) {
            queue.Push(new CountedMessage(destroyed, 1));
        }
    }
    EXPECT_EQ(destroyed.load(), 7);
}

TEST(MessageQueueNotifier, CalledOncePerPushUntilUnbound)
{
    CZTLMessageQueue queue;
    std::atomic<int> calls{0};
    std::atomic<size_t> countSeen{0};
    queue.SetNotifier([&] {
        ++calls;
        countSeen = queue.GetCount();  // the message is queued before the notice
    });
    queue.Push(new CMessage(1, 0, 0, 0));
    queue.Push(new CMessage(2, 0, 0, 0));
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(countSeen.load(), 2u);
    queue.SetNotifier(nullptr);
    queue.Push(new CMessage(3, 0, 0, 0));
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(queue.GetCount(), 3u);
}

TEST(MessageQueueNotifier, FailingNotifierLosesNoMessage)
{
    CZTLMessageQueue queue;
    queue.SetNotifier([] { throw std::runtime_error("window gone"); });
    EXPECT_NO_THROW(queue.Push(new CMessage(1, 0, 0, 0)));
    std::unique_ptr<CMessage> msg(queue.Pop(true));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetType(), 1);
}

// Reads (producer, sequence) pairs until `total` messages arrived and checks
// that each producer's messages are complete and in the order it pushed them.
void ConsumeAndCheck(CZTLMessageQueue& queue, uint32_t producers, uint32_t perProducer)
{
    std::vector<uint32_t> next(producers, 0);
    uint64_t received = 0;
    uint64_t total = uint64_t{producers} * perProducer;
    while (received < total) {
        std::unique_ptr<CMessage> msg(queue.Pop(true));
        if (!msg) {
            continue;
        }
        uint32_t producer = 0, sequence = 0;
        msg->Read(producer).Read(sequence);
        ASSERT_FALSE(msg->IsReadFailed());
        ASSERT_LT(producer, producers);
        ASSERT_EQ(sequence, next[producer]) << "producer " << producer;
        ++next[producer];
        ++received;
    }
    for (uint32_t p = 0; p < producers; ++p) {
        EXPECT_EQ(next[p], perProducer);
    }
    EXPECT_EQ(queue.Pop(false), nullptr);
}

TEST(MessageQueueThreads, TwoProducersEachKeepTheirOrder)
{
    constexpr uint32_t kPerProducer = 100000;
    CZTLMessageQueue queue;
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < 2; ++p) {
        producers.emplace_back([&queue, p] {
            for (uint32_t i = 0; i < kPerProducer; ++i) {
                queue.Push(Numbered(p, i));
            }
        });
    }
    ConsumeAndCheck(queue, 2, kPerProducer);
    for (std::thread& t : producers) {
        t.join();
    }
}

// A consumer thread's blocking pops take the total messages of producer 0 in order; false when
// it is still stuck after 10 s (it is then unblocked, so that the test fails instead of hanging).
bool BlockingPopsReachAll(CZTLMessageQueue& queue, uint32_t total)
{
    std::atomic<bool> done{false};
    std::thread consumer([&] {
        ConsumeAndCheck(queue, 1, total);
        done = true;
    });
    const bool delivered = WaitUntil([&] { return done.load(); }, 10s);
    if (!delivered) {
        for (uint32_t i = 0; i < total; ++i) {
            queue.Push(Numbered(0, total));
        }
    }
    consumer.join();
    return delivered;
}

TEST(MessageQueueThreads, MoreThanMaximumCountPendingAreAllDelivered)
{
    // Pushes beyond the semaphore's maximum get no signal of their own; the
    // blocking consumer must still reach every one of them.
    constexpr uint32_t kTotal = CZTLMessageQueue::kMaximumCount + 50;
    CZTLMessageQueue queue;
    for (uint32_t i = 0; i < kTotal; ++i) {
        queue.Push(Numbered(0, i));
    }
    EXPECT_TRUE(BlockingPopsReachAll(queue, kTotal)) << "blocking pop starved with messages still queued";
}

// Batches pushed whole, also near and past the semaphore's maximum, a batch mixed with single
// pushes: the blocking consumer reaches every message in order.
TEST(MessageQueueThreads, BatchesArriveWholeAndInOrderAlsoPastTheMaximumCount)
{
    const struct {
        const char* name;
        uint32_t singlesBefore;
        uint32_t batch;
    } cases[] = {
        {"small batch", 0, 3},
        {"batch behind singles", 5, 40},
        {"batch that passes the maximum", CZTLMessageQueue::kMaximumCount - 10, 30},
        {"batch bigger than the maximum", 0, CZTLMessageQueue::kMaximumCount + 7},
    };
    for (const auto& c : cases) {
        CZTLMessageQueue queue;
        uint32_t i = 0;
        for (; i < c.singlesBefore; ++i)
            queue.Push(Numbered(0, i));
        std::vector<CMessage*> batch;
        for (uint32_t end = i + c.batch; i < end; ++i)
            batch.push_back(Numbered(0, i));
        batch.insert(batch.begin() + 1, nullptr);
        queue.PushAll(batch);
        EXPECT_TRUE(batch.empty()) << c.name;
        EXPECT_TRUE(BlockingPopsReachAll(queue, i)) << c.name;
    }
}

// A queue whose producer holds back the signals, as the kernel does for its links.
class CHeldQueue : public CZTLMessageQueue {
public:
    using CZTLMessageQueue::PushQuiet;
    using CZTLMessageQueue::Signal;
};

// Three producers at once, as a module's handler, a link and the kernel push into one queue:
// singles, batches of 1 to 17 with one wake each, and quiet pushes signalled in groups. The
// consumer, popping with wait as a module thread does (spinning between messages), gets each
// producer's messages once and in order, and every batch whole, never split by the others.
TEST(MessageQueueThreads, ProducersAtOnceKeepTheirOrderAndTheirBatchesWhole)
{
    constexpr uint32_t kPerProducer = 60000;
    constexpr uint32_t kSingles = 0;
    constexpr uint32_t kBatches = 1;
    constexpr uint32_t kQuiet = 2;
    CHeldQueue queue;
    std::thread singles([&] {
        for (uint32_t i = 0; i < kPerProducer; ++i)
            queue.Push(Numbered(kSingles, i));
    });
    std::thread batches([&] {
        std::vector<CMessage*> batch;
        for (uint32_t i = 0, size = 1; i < kPerProducer; size = size % 17 + 1) {
            // Each message carries how many of its batch follow it.
            for (uint32_t left = std::min(size, kPerProducer - i); left > 0; --left, ++i) {
                batch.push_back(Numbered(kBatches, i));
                batch.back()->Write(left - 1);
            }
            queue.PushAll(batch);
        }
    });
    std::thread quiet([&] {
        for (uint32_t i = 0; i < kPerProducer; ++i) {
            queue.PushQuiet(Numbered(kQuiet, i));
            if (i % 5 == 4 || i + 1 == kPerProducer)
                queue.Signal(i % 5 + 1);
        }
    });
    std::vector<uint32_t> next(3, 0);
    uint32_t batchLeft = 0;
    for (uint32_t received = 0; received < 3 * kPerProducer;) {
        std::unique_ptr<CMessage> msg(queue.Pop(true));
        if (!msg)
            continue;
        uint32_t producer = 0;
        uint32_t sequence = 0;
        msg->Read(producer).Read(sequence);
        ASSERT_LT(producer, 3u);
        ASSERT_EQ(sequence, next[producer]) << "producer " << producer;
        ASSERT_TRUE(batchLeft == 0 || producer == kBatches) << "a batch split at " << next[kBatches];
        if (producer == kBatches)
            msg->Read(batchLeft);
        ASSERT_FALSE(msg->IsReadFailed());
        ++next[producer];
        ++received;
    }
    singles.join();
    batches.join();
    quiet.join();
    EXPECT_EQ(next, (std::vector<uint32_t>(3, kPerProducer)));
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(queue.TryPop(), nullptr);
}

// Quiet pushes leave a blocked consumer asleep until their one signal, which then hands it all of
// them in order; a consumer that took them early (a pop without wait) gets nothing made up from
// the late signal.
TEST(MessageQueueThreads, QuietPushesWakeTheConsumerOnlyAtTheirSignal)
{
    CHeldQueue queue;
    std::atomic<bool> woken{false};
    std::vector<uint32_t> order;
    std::thread consumer([&] {
        std::unique_ptr<CMessage> first(queue.Pop(true));
        woken = true;
        for (std::unique_ptr<CMessage> msg = std::move(first); msg != nullptr; msg.reset(queue.TryPop())) {
            uint32_t producer = 0;
            uint32_t sequence = 0;
            msg->Read(producer).Read(sequence);
            order.push_back(sequence);
        }
    });
    for (uint32_t i = 0; i < 3; ++i)
        queue.PushQuiet(Numbered(0, i));
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(woken.load()) << "woken without a signal";
    queue.Signal(3);
    consumer.join();
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2}));

    queue.PushQuiet(Numbered(0, 3));
    queue.Push(Numbered(0, 4));
    std::unique_ptr<CMessage> a(queue.Pop(true));
    EXPECT_EQ(queue.TryPop(), nullptr) << "a quiet message handed out before its signal";
    std::unique_ptr<CMessage> b(queue.Pop(false));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    queue.Signal(1);
    EXPECT_EQ(queue.Pop(true), nullptr);
    EXPECT_EQ(queue.TryPop(), nullptr);
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST(MessageQueueThreads, OneSignalForMoreQuietPushesThanTheMaximumCountReachesThemAll)
{
    constexpr uint32_t kTotal = CZTLMessageQueue::kMaximumCount + 20;
    CHeldQueue queue;
    for (uint32_t i = 0; i < kTotal; ++i)
        queue.PushQuiet(Numbered(0, i));
    queue.Signal(kTotal);
    EXPECT_TRUE(BlockingPopsReachAll(queue, kTotal));
}

}  // namespace
}  // namespace ravelo::test
