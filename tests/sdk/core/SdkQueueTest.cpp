/*
 * Checks a message queue and the worker thread built on it: order, byte count, timed waits, start
 * and stop, and broadcasts. The worker takes messages from its own queue, passes them to
 * HandleMessage and pushes whatever that returns, along with its log items, to the owner's queue.
 * Messages travel as raw pointers and belong to whoever popped them, so the tests wrap them in
 * unique_ptr at once. Deadlines are absolute times of the monotonic clock, not durations.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sdk/core/Clocks.h"
#include "sdk/core/LogItem.h"
#include "sdk/core/ZTLMessageThread.h"
#include "tests/support/WaitUntil.h"

namespace quelto {
namespace {

CMessage* WithBody(uint32_t id, size_t bytes)
{
    auto* message = new CMessage(id);
    const std::string body(bytes, 'b');
    message->WriteBlock(body.data(), body.size());
    return message;
}

TEST(SdkQueue, FifoCountsBodyBytes)
{
    CZTLMessageQueue queue;
    // Without waiting, an empty queue gives null at once, so the missing deadline is harmless
    // here.
    EXPECT_EQ(queue.Pop(false, kNoTime), nullptr);
    queue.Push(WithBody(1, 10));
    queue.Push(WithBody(2, 20));
    // Only body bytes count, 10 + 20 = 30, and popping the first message takes its 10 off again.
    EXPECT_EQ(queue.GetQueuedBytes(), 30u);
    std::unique_ptr<CMessage> first(queue.Pop(false, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 1u);
    // The message comes out with its cursor at 0, so the receiver can read the body without
    // rewinding.
    EXPECT_EQ(first->GetCursor(), 0u);
    EXPECT_EQ(queue.GetQueuedBytes(), 20u);
}

TEST(SdkQueue, TimedPopWaitsForADeadlineOrAPush)
{
    CZTLMessageQueue queue;
    const int64_t start = MonotonicMicroseconds();
    EXPECT_EQ(queue.Pop(true, start + 200000), nullptr);
    const int64_t waited = MonotonicMicroseconds() - start;
    // The lower bound is 10 ms short of the requested 200 ms to allow for timer granularity; the
    // upper one is wide enough for a loaded machine.
    EXPECT_GE(waited, 190000);
    EXPECT_LT(waited, 2000000);

    std::thread pusher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        queue.Push(WithBody(7, 1));
    });
    // The deadline is ten seconds off and the push comes after 50 ms, so a message here means that
    // the push woke the waiting thread.
    std::unique_ptr<CMessage> got(queue.Pop(true, MonotonicMicroseconds() + 10000000));
    pusher.join();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetId(), 7u);

    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        queue.Push(WithBody(8, 1));
    });
    // Waits without limit: only the push from the other thread ends this call.
    std::unique_ptr<CMessage> forever(queue.Pop(true, kNoTime));
    late.join();
    ASSERT_NE(forever, nullptr);
    EXPECT_EQ(forever->GetId(), 8u);
}

// A worker that echoes each message to its owner with id + 1000, and logs one line at level 3 and
// one at level 4 for message 5.
class EchoThread : public CZTLMessageThread {
public:
    explicit EchoThread(CBaseMessageQueue* owner) : CZTLMessageThread(owner, "sdk echo") {}
    // The worker has to end before the counters and overrides of this class are destroyed, so
    // stopping cannot be left to the base destructor.
    ~EchoThread() override { Stop(); }
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
    std::atomic<int> emptySeen{0};

    void OnStart() override { ++started; }
    void OnStop() override { ++stopped; }
    // Sleeps until a message comes or 100 ms pass; returning at once would make the idle worker
    // spin.
    void OnIdle() override { WaitNotEmpty(MonotonicMicroseconds() + 100000); }
    // Takes ownership of the message. What it returns goes on to the owner, and null sends
    // nothing, in which case `owned` deletes the message on leaving.
    CMessage* HandleMessage(CMessage* message) override
    {
        std::unique_ptr<CMessage> owned(message);
        if (owned->GetId() == 0) {
            ++emptySeen;
            return nullptr;
        }
        if (owned->GetId() == 5) {
            WriteLog("echo", LOG_DBG1, 42, "line %d", 3);
            WriteLog("echo", LOG_DBG2, 0, "dropped");
        }
        owned->SetId(owned->GetId() + 1000);
        return owned.release();
    }
};

TEST(SdkMessageThread, HandlesQueuedMessagesAndReportsToTheOwner)
{
    CZTLMessageQueue owner;
    EchoThread thread(&owner);
    thread.Push(new CMessage(1));  // not running: deleted
    ASSERT_EQ(thread.Start(), 0);
    thread.Push(nullptr);
    thread.Push(new CMessage(5));
    std::vector<uint32_t> ids;
    std::string logged;
    // The worker answers from its own thread, so the owner queue is polled until two messages have
    // come. The log item is first because it is written inside HandleMessage, before the echo is
    // returned.
    ASSERT_TRUE(ravelo::test::WaitUntil([&] {
        while (CMessage* m = owner.Pop(false, 0)) {
            std::unique_ptr<CMessage> owned(m);
            ids.push_back(m->GetId());
            if (m->GetId() == CLogItem::kMessageId) {
                uint32_t id = 0;
                // The item's id leads the body and must be read first, as the constructor needs
                // it; Serialize with true then reads the rest.
                m->Read(id);
                CLogItem item(id);
                item.Serialize(*m, true);
                logged = item.GetLabel() + ":" + item.GetMessage() + ":" + std::to_string(item.GetUserField());
            }
        }
        return ids.size() >= 2;
    }));
    EXPECT_EQ(ids, (std::vector<uint32_t>{CLogItem::kMessageId, 1005}));
    EXPECT_EQ(logged, "echo:line 3:42");
    // Stopping first ensures that OnStop has run before its counter is read.
    thread.Stop();
    EXPECT_EQ(thread.started.load(), 1);
    EXPECT_EQ(thread.stopped.load(), 1);
    EXPECT_FALSE(thread.IsRunning());
    // Both a push to the stopped thread and a second Stop must be harmless.
    thread.Push(new CMessage(9));
    thread.Stop();
}

TEST(SdkMessageThread, StopWithoutStartDoesNothing)
{
    EchoThread thread(nullptr);
    thread.Stop();
    EXPECT_EQ(thread.started.load(), 0);
    EXPECT_EQ(thread.stopped.load(), 0);
}

TEST(SdkMessageThread, BroadcastGivesEveryListenerItsOwnCopy)
{
    // The thread is not started: Broadcast does its work in the calling thread and needs no owner.
    EchoThread thread(nullptr);
    CZTLMessageQueue a;
    CZTLMessageQueue b;
    thread.AddListener(&a);
    // Adding a listener twice must not double its copies. One body takes 8 bytes, a 4-byte length
    // and "body", so `a` holds 16 after two broadcasts and `b`, removed in between, holds 8.
    thread.AddListener(&a);
    thread.AddListener(&b);
    CMessage message(0x250019, 0x25, 3, 0x0100000A);
    message.SetSource(0x11, 5);
    message.SetContextId(9);
    message.SetRequestId(4);
    message.SetWord16(44, 0x7);
    message.Write(std::string("body"));
    thread.Broadcast(message);
    thread.RemoveListener(&b);
    thread.Broadcast(message);
    EXPECT_EQ(b.GetQueuedBytes(), 8u);
    EXPECT_EQ(a.GetQueuedBytes(), 16u);
    std::unique_ptr<CMessage> first(a.Pop(false, 0));
    std::unique_ptr<CMessage> other(b.Pop(false, 0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(first.get(), other.get());
    for (CMessage* copy : {first.get(), other.get()}) {
        EXPECT_EQ(copy->GetId(), 0x250019u);
        // Destination and context number are cleared in the copies, while id, source, request
        // number and version are carried over.
        EXPECT_EQ(copy->GetDestinationModule(), 0);
        EXPECT_EQ(copy->GetSourceModule(), 0x11);
        EXPECT_EQ(copy->GetSourceAddress(), 5u);
        EXPECT_EQ(copy->GetContextId(), 0u);
        EXPECT_EQ(copy->GetRequestId(), 4u);
        EXPECT_EQ(copy->GetVersion(), 0x0100000Au);
        std::string body;
        copy->Read(body);
        EXPECT_EQ(body, "body");
    }
}

}  // namespace
}  // namespace quelto
