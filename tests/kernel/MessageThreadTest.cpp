#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/ZTLMessageThread.h"
#include "tests/support/CountedMessage.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// Records what happens on the worker thread; a message of type kBlockType
// keeps the handler busy until Release() is called.
class CRecordingThread : public CZTLMessageThread {
public:
    static constexpr uint16_t kBlockType = 999;

    ~CRecordingThread() override { Stop(); }

    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    // Waits up to the deadline for the predicate over the event log.
    template <typename Predicate>
    bool WaitFor(Predicate predicate, std::chrono::milliseconds timeout = 5000ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return predicate(m_events); });
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    std::thread::id WorkerId()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_workerId;
    }

protected:
    void OnStart() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workerId = std::this_thread::get_id();
        Record("start");
    }

    void OnStop() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::this_thread::get_id() != m_workerId) {
            Record("stop on wrong thread");
        }
        Record("stop");
    }

    void HandleMessage(CMessage* msg) override
    {
        if (msg == nullptr) {
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        uint16_t type = msg->GetType();
        if (type == kBlockType) {
            Record("busy");
            m_changed.wait(lock, [this] { return m_released; });
            Record("done");
        } else {
            Record(std::to_string(type));
        }
        lock.unlock();
        delete msg;
    }

private:
    void Record(std::string event)
    {
        m_events.push_back(std::move(event));
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::thread::id m_workerId;
    bool m_released = false;
};

bool Contains(const std::vector<std::string>& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

TEST(MessageThread, HandlesPostedMessagesInOrderOnItsWorker)
{
    CRecordingThread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start()) << "a second Start must not start a second worker";
    for (uint16_t type = 1; type <= 50; ++type) {
        thread.Post(new CMessage(type, 0, 0, 0));
    }
    ASSERT_TRUE(thread.WaitFor([](const auto& e) { return Contains(e, "50"); }));
    EXPECT_EQ(thread.Stop(), 0u);
    EXPECT_FALSE(thread.IsRunning());

    std::vector<std::string> expected{"start"};
    for (int type = 1; type <= 50; ++type) {
        expected.push_back(std::to_string(type));
    }
    expected.push_back("stop");
    // The wake message of Stop is never handed to HandleMessage ("0" absent).
    EXPECT_EQ(thread.Events(), expected);
    EXPECT_NE(thread.WorkerId(), std::this_thread::get_id());
}

TEST(MessageThread, PostToThreadThatIsNotRunningDeletesTheMessage)
{
    std::atomic<int> destroyed{0};
    CRecordingThread thread;
    thread.Post(new CountedMessage(destroyed, 1));  // never started
    EXPECT_EQ(destroyed.load(), 1);
    thread.Post(nullptr);

    ASSERT_TRUE(thread.Start());
    thread.Post(new CountedMessage(destroyed, 2));
    ASSERT_TRUE(thread.WaitFor([](const auto& e) { return Contains(e, "2"); }));
    thread.Stop();
    EXPECT_EQ(destroyed.load(), 2);

    thread.Post(new CountedMessage(destroyed, 3));  // stopped
    EXPECT_EQ(destroyed.load(), 3);
    EXPECT_FALSE(Contains(thread.Events(), "1"));
    EXPECT_FALSE(Contains(thread.Events(), "3"));
}

TEST(MessageThread, StopWaitsForBusyHandlerAndOnStop)
{
    CRecordingThread thread;
    ASSERT_TRUE(thread.Start());
    thread.Post(new CMessage(CRecordingThread::kBlockType, 0, 0, 0));
    ASSERT_TRUE(thread.WaitFor([](const auto& e) { return Contains(e, "busy"); }));

    std::future<uint32_t> stopped = std::async(std::launch::async, [&] { return thread.Stop(); });
    // While the handler is busy, Stop must not return.
    EXPECT_EQ(stopped.wait_for(50ms), std::future_status::timeout);
    EXPECT_FALSE(Contains(thread.Events(), "stop"));

    thread.Release();
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(stopped.get(), 0u);
    // By the time Stop returned, the message was finished and OnStop had run.
    EXPECT_EQ(thread.Events(), (std::vector<std::string>{"start", "busy", "done", "stop"}));
}

TEST(MessageThread, MessagesLeftWhenStoppingAreFreedNotHandled)
{
    std::atomic<int> destroyed{0};
    {
        CRecordingThread thread;
        ASSERT_TRUE(thread.Start());
        thread.Post(new CMessage(CRecordingThread::kBlockType, 0, 0, 0));
        ASSERT_TRUE(thread.WaitFor([](const auto& e) { return Contains(e, "busy"); }));
        for (uint16_t type = 1; type <= 10; ++type) {
            thread.Post(new CountedMessage(destroyed, type));
        }
        std::future<uint32_t> stopped = std::async(std::launch::async, [&] { return thread.Stop(); });
        std::this_thread::sleep_for(10ms);
        thread.Release();
        stopped.get();
        // None of the queued messages ran after Stop cleared running.
        EXPECT_EQ(thread.Events(), (std::vector<std::string>{"start", "busy", "done", "stop"}));
    }
    EXPECT_EQ(destroyed.load(), 10);
}

TEST(MessageThread, StopWhenNotRunningAndRestart)
{
    CRecordingThread thread;
    EXPECT_EQ(thread.Stop(), 0u);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(thread.Start());
        thread.Post(new CMessage(static_cast<uint16_t>(100 + round), 0, 0, 0));
        std::string expected = std::to_string(100 + round);
        ASSERT_TRUE(thread.WaitFor([&](const auto& e) { return Contains(e, expected); }));
        EXPECT_EQ(thread.Stop(), 0u);
        EXPECT_EQ(thread.Stop(), 0u);
    }
    EXPECT_EQ(thread.Events(),
              (std::vector<std::string>{"start", "100", "stop", "start", "101", "stop", "start", "102", "stop"}));
}

TEST(MessageThread, DestructionStopsARunningThread)
{
    std::atomic<int> destroyed{0};
    {
        CRecordingThread thread;
        ASSERT_TRUE(thread.Start());
        for (int i = 0; i < 100; ++i) {
            thread.Post(new CountedMessage(destroyed, 1));
        }
    }
    EXPECT_EQ(destroyed.load(), 100);
}

// Stop finds the worker in every state it can be in: asleep on an empty
// queue, woken by a post a moment ago, or busy with a message. Stop returns;
// the message it raced with is handled at most once and freed exactly once;
// the wake message of Stop never reaches a later run; a post to the stopped
// thread is freed at once.
struct SStopCase {
    std::string name;
    bool letItSleep;  // the worker waits well past any spin first
    bool busy;        // the worker is in HandleMessage when Stop comes
    bool postFirst;   // a post right before Stop
};

class MessageThreadStop : public ::testing::TestWithParam<SStopCase> {};

TEST_P(MessageThreadStop, StopEndsTheWorkerAndLeavesNothingBehind)
{
    const SStopCase& c = GetParam();
    for (int round = 0; round < 30; ++round) {
        std::atomic<int> destroyed{0};
        int made = 0;
        {
            CRecordingThread thread;
            ASSERT_TRUE(thread.Start());
            if (c.letItSleep) {
                std::this_thread::sleep_for(2ms);
            }
            if (c.busy) {
                thread.Post(new CMessage(CRecordingThread::kBlockType, 0, 0, 0));
                ASSERT_TRUE(thread.WaitFor([](const auto& e) { return Contains(e, "busy"); }));
            }
            if (c.postFirst) {
                thread.Post(new CountedMessage(destroyed, 7));
                ++made;
            }
            std::future<uint32_t> stopped = std::async(std::launch::async, [&] { return thread.Stop(); });
            if (c.busy) {
                thread.Release();
            }
            ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready) << "round " << round;
            EXPECT_EQ(stopped.get(), 0u);
            EXPECT_FALSE(thread.IsRunning());
            const int before = destroyed.load();
            thread.Post(new CountedMessage(destroyed, 8));
            ++made;
            EXPECT_EQ(destroyed.load(), before + 1) << "a post to a stopped thread is freed at once";

            // A second run sees neither the wake message nor the post to the
            // stopped thread.
            ASSERT_TRUE(thread.Start());
            thread.Post(new CMessage(9, 0, 0, 0));
            ASSERT_TRUE(thread.WaitFor([](const auto& e) { return Contains(e, "9"); }));
            thread.Stop();
            const std::vector<std::string> events = thread.Events();
            EXPECT_FALSE(Contains(events, "0")) << "round " << round;
            EXPECT_FALSE(Contains(events, "8")) << "round " << round;
            EXPECT_LE(std::count(events.begin(), events.end(), "7"), 1) << "round " << round;
        }
        EXPECT_EQ(destroyed.load(), made) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageThreadStop,
                         ::testing::Values(SStopCase{"Asleep", true, false, false},
                                           SStopCase{"AsleepThenPosted", true, false, true},
                                           SStopCase{"JustStartedAndPosted", false, false, true},
                                           SStopCase{"Busy", false, true, false},
                                           SStopCase{"BusyWithOneQueued", false, true, true}),
                         [](const auto& info) { return info.param.name; });

// A thread whose own Run returns early: it still counts as running until
// Stop, and Stop must return at once and leave it ready for a new Start.
class CShortRunThread : public CZTLMessageThread {
public:
    ~CShortRunThread() override { Stop(); }
    std::atomic<int> runs{0};
    std::atomic<int> stops{0};

protected:
    void Run() override { ++runs; }
    void OnStop() override { ++stops; }
    void HandleMessage(CMessage* msg) override { delete msg; }
};

TEST(MessageThread, RunThatEndsByItselfIsStoppedAndRestarted)
{
    CShortRunThread thread;
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(thread.Start());
        WaitUntil([&] { return thread.stops.load() >= round; });
        ASSERT_EQ(thread.stops.load(), round);
        EXPECT_TRUE(thread.IsRunning());
        EXPECT_FALSE(thread.Start());
        EXPECT_EQ(thread.Stop(), 0u);
        EXPECT_FALSE(thread.IsRunning());
    }
    EXPECT_EQ(thread.runs.load(), 3);
}

}  // namespace
}  // namespace ravelo::test
