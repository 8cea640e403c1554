/*
 * Runs a CModuleContainer against a FakeKernel: a test posts messages into the container, the
 * container works through them on its own thread, and a scripted module records what it was called
 * with. What the container sends is read back from the fake kernel, what the module heard from the
 * script's journal. Because the work is asynchronous, tests wait for a message count, a journal
 * entry or a flush marker before they look at results. The script is looked up by module id and
 * outlives a single container, so it has to be reset between rounds. Containers must be detached
 * from the kernel before they are destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "tests/kernel/FakeKernel.h"
#include "tests/kernel/TestModule.h"
#include "tests/kernel/XmlTestSupport.h"
#include "tests/support/Gate.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kAlpha = 10;

// Reduces recorded messages to their types in arrival order, so that one comparison checks
// content, order and the absence of extra messages together.
std::vector<uint16_t> Types(const std::vector<SSeen>& seen)
{
    std::vector<uint16_t> types;
    for (const auto& s : seen)
        types.push_back(s.type);
    return types;
}

// Base fixture that owns the fake kernel and the containers a test makes. Derived fixtures add
// parameters or a settings folder but keep this set-up and tear-down.
class ModuleContainerTest : public ::testing::Test {
protected:
    void SetUp() override { Script().Reset(); }
    // Several tests also call this in mid-test to end one round before the next. That works
    // because the list is left empty, so the later call by the framework has nothing more to do.
    void TearDown() override
    {
        // The kernel was given a raw pointer in Make, so each container is detached while it still
        // exists; clearing the list first would leave the kernel with dangling pointers.
        for (auto& container : m_containers)
            m_kernel.Detach(container.get());
        m_containers.clear();
    }

    // Returns a reference into the shared script table, so counters such as created and destroyed
    // keep adding up over restarts until Reset is called.
    static SModuleScript& Script() { return Scripts()[kAlpha]; }

    // Builds a container that is initialised but has no module yet; the module object appears only
    // after MODULE_START has been posted and handled. The fixture keeps ownership.
    CModuleContainer& Make(uint32_t threadFlag, CKernelObserver* host = nullptr)
    {
        const ModuleDescriptor descriptor = TestDescriptor<kAlpha>("Alpha", threadFlag);
        auto container =
            std::make_unique<CModuleContainer>(descriptor.moduleId, kTestKernelId, kTestComputerId, &m_kernel, host);
        // Attached before Initialize, so the kernel already knows the container by the time it can
        // begin to work.
        m_kernel.Attach(container.get());
        container->Initialize(descriptor);
        m_containers.push_back(std::move(container));
        // The reference is to the heap object, not to the vector's element, so it stays valid when
        // later calls make the vector grow. It ends with the next TearDown.
        return *m_containers.back();
    }

    // Started and initialised: module messages reach the module.
    CModuleContainer& Started()
    {
        CModuleContainer& container = Make(0);
        container.Post(FromKernel(MODULE_START, kAlpha));
        // EXPECT is used rather than ASSERT because a fatal assertion returns without a value and
        // cannot stand in a function that returns a reference.
        EXPECT_TRUE(m_kernel.WaitForCount(MODULE_INITIALIZED, 1));
        // The module list arrives as a separate message, so the initialised report alone does not
        // show that start-up is over. Forgetting the traffic after both waits lets a test count
        // from zero.
        EXPECT_TRUE(WaitUntil([&] { return container.IsModuleListKnown(); }));
        m_kernel.Forget();
        return container;
    }

    // Declared before the containers, hence destroyed after them: the kernel pointer each
    // container holds stays valid for the container's whole life.
    FakeKernel m_kernel;
    std::vector<std::unique_ptr<CModuleContainer>> m_containers;
};

// Follows one container through a full life: idle, started, stopped, stopped again and started
// again, checking the messages sent and the module object at each stage.
TEST_F(ModuleContainerTest, StartInitialiseStopAndRestart)
{
    DebugPrintCapture debug;
    CModuleContainer& container = Make(0);
    // Running and active are separate states: after Initialize the container runs, but without a
    // started module it is not active and GetModule gives null.
    EXPECT_TRUE(container.IsRunning());
    EXPECT_FALSE(container.IsActive());
    EXPECT_EQ(container.GetModule(), nullptr);
    EXPECT_EQ(container.GetName(), "Alpha");
    // The settings name is made from the module id as four hexadecimal digits, so id 10 gives
    // Module000A.
    EXPECT_EQ(container.GetSettingsName(), "Module000A");

    container.Post(FromKernel(MODULE_START, kAlpha));
    ASSERT_TRUE(m_kernel.WaitForCount(MODULE_INITIALIZED, 1));
    ASSERT_TRUE(WaitUntil([&] { return container.IsModuleListKnown(); }));

    // Start report, module list request and the initialised report, each
    // from this module's own address; the log line comes first.
    const auto seen = m_kernel.Seen();
    EXPECT_EQ(Types(seen), (std::vector<uint16_t>{ADD_LOG, MODULE_MODIFY_LOCAL, ALL_MODULES, MODULE_INITIALIZED}));
    const SMessageAddress self{kAlpha, kTestKernelId, kTestComputerId};
    // Starts at 1 because entry 0 is the log line, whose source module is 0 and not the module's
    // own id.
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].source, self) << "message " << seen[i].type;
        EXPECT_EQ(seen[i].destination, (SMessageAddress{0, 0, 0}));
        EXPECT_FALSE(seen[i].request);
    }
    // The payload is the active flag as a 32-bit value, low byte first: 1 after a start, 0 after
    // the stop further down.
    EXPECT_EQ(seen[1].payload, (std::vector<uint8_t>{1, 0, 0, 0}));
    const CLogItem started = seen[0].LogItem();
    EXPECT_EQ(started.GetLabel(), "modulestart");
    EXPECT_EQ(started.GetMessage(), "The 'Alpha' module [10] is started");
    EXPECT_EQ(started.GetPriority(), 100);
    EXPECT_EQ(started.GetUserField(), kAlpha);
    EXPECT_EQ(seen[0].source.module, 0);

    EXPECT_TRUE(container.IsActive());
    ASSERT_NE(container.GetModule(), nullptr);
    EXPECT_EQ(container.GetModule()->GetModuleId(), kAlpha);
    EXPECT_EQ(container.GetModule()->GetContainer(), &container);
    EXPECT_EQ(Script().created, 1);
    EXPECT_EQ(Script().Journal(), (std::vector<std::string>{"OnInitialize"}));
    // Initialisation must happen on another thread than the one that posted the start message.
    EXPECT_NE(Script().Threads().at(0), std::this_thread::get_id());
    // No "maxpriority" setting: the threshold is 100.
    EXPECT_EQ(Script().maxPriorityAtInitialize, 100);

    // Drops the start report. Otherwise the wait below for one MODULE_MODIFY_LOCAL would be
    // satisfied by it before the stop had been handled.
    m_kernel.Forget();
    container.Post(FromKernel(MODULE_STOP, kAlpha));
    ASSERT_TRUE(m_kernel.WaitForCount(MODULE_MODIFY_LOCAL, 1));
    EXPECT_EQ(m_kernel.Seen(MODULE_MODIFY_LOCAL).at(0).payload, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(m_kernel.Seen(MODULE_MODIFY_LOCAL).at(0).source, self);
    const auto stopped = m_kernel.Logs("modulestop");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].GetMessage(), "The 'Alpha' module [10] is stopped");
    // No further wait is needed: by the time the stop report is seen, the module object is already
    // gone and the container inactive.
    EXPECT_FALSE(container.IsActive());
    EXPECT_EQ(container.GetModule(), nullptr);
    EXPECT_EQ(Script().destroyed, 1);
    EXPECT_TRUE(debug.Contains("Module (0x000A) is stopping\r\n"));

    // A second stop only prints.
    m_kernel.Forget();
    container.Post(FromKernel(MODULE_STOP, kAlpha));
    ASSERT_TRUE(WaitUntil([&] { return debug.Contains("StopModule (0x000A) called, but module is not active\r\n"); }));
    // The marker is the sole message left in the record, which shows that the second stop sent
    // nothing; without the flush, a late message could be missed.
    ASSERT_TRUE(m_kernel.Flush());
    EXPECT_EQ(Types(m_kernel.Seen()), (std::vector<uint16_t>{FakeKernel::kFlushMarker}));

    // A new start makes a new module object.
    container.Post(FromKernel(MODULE_START, kAlpha));
    ASSERT_TRUE(m_kernel.WaitForCount(MODULE_INITIALIZED, 1));
    // The script was not reset since the first start, so the counter covers both module objects.
    EXPECT_EQ(Script().created, 2);
    EXPECT_TRUE(container.IsActive());
}

// Checks an entry that only describes a module elsewhere: no kernel is given, Initialize is not
// called, and posted messages are not kept.
TEST_F(ModuleContainerTest, EntryOfAnotherProgramNeverRuns)
{
    CModuleContainer entry(7, 4242, 77, nullptr, nullptr);
    EXPECT_FALSE(entry.IsRunning());
    EXPECT_EQ(entry.GetName(), "Unknown");
    entry.Post(FromKernel(MODULE_START, 7));
    entry.Post(FromModule(100, 7, true));
    // Neither the start message nor the request is queued, so nothing piles up in an entry that
    // has no thread to work it off.
    EXPECT_EQ(entry.GetCount(), 0u);
    EXPECT_FALSE(entry.IsActive());

    // The module record: u16 id, name, thread flag, active flag; the reader
    // takes the id itself.
    CMessage buffer(0, 0, 0, 0);
    entry.SetName("Remote");
    entry.SetThreadFlag(1);
    entry.SetActive(1);
    buffer << static_cast<CZTLModule&>(entry);
    // The 20 bytes are 2 for the id, 4 for the length of the name, 6 for the characters of
    // "Remote", and 4 each for the thread flag and the active flag.
    EXPECT_EQ(buffer.GetLength(), 2u + 4 + 6 + 4 + 4);
    buffer.Rewind();
    uint16_t id = 0;
    buffer.Read(id);
    EXPECT_EQ(id, 7);
    CModuleContainer copy(id, 4242, 77, nullptr, nullptr);
    // The id has been read just before and went into the constructor, so extraction starts at the
    // name. Reading the record without taking the id first would shift every field by two bytes.
    buffer >> static_cast<CZTLModule&>(copy);
    EXPECT_EQ(copy.GetName(), "Remote");
    EXPECT_EQ(copy.GetThreadFlag(), 1u);
    EXPECT_EQ(copy.GetActive(), 1u);
}

// The container's thread is running here but MODULE_START has not been posted, so there is no
// module that could handle anything.
TEST_F(ModuleContainerTest, MessagesBeforeStartAreDroppedAndRequestsAnsweredEmpty)
{
    CModuleContainer& container = Make(0);
    container.Post(FromModule(100, kAlpha));
    // The third argument marks the message as a request. Its answer also serves as the signal that
    // the plain message posted ahead of it has been dealt with.
    container.Post(FromModule(101, kAlpha, true));
    ASSERT_TRUE(m_kernel.WaitForCount(101, 1));
    // An empty answer carries the type of the request itself, goes back to the sender and has both
    // the request and the no-answer flag set, so the requester can stop waiting.
    const SSeen answer = m_kernel.Seen(101).at(0);
    EXPECT_TRUE(answer.request);
    EXPECT_TRUE(answer.noAnswer);
    EXPECT_EQ(answer.destination.module, kSender);
    EXPECT_TRUE(m_kernel.Seen(100).empty());
    EXPECT_TRUE(Script().Journal().empty());
}

// A started module is reported active before the kernel's MODULE_INITIALIZE makes its object:
// what a peer sends it at once waits for the object, or is refused when the module stops first.
TEST_F(ModuleContainerTest, MessagesBetweenStartAndInitialisationWaitForTheModule)
{
    // The round that ends with continue leaves its traffic in the record; that does no harm as it
    // is the last one. The first round clears the record at its end.
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped before initialisation" : "initialised");
        // The old container is destroyed before the script is reset, so its thread can no longer
        // use the script while it is being changed.
        TearDown();
        Script().Reset();
        Script().onMessage = [](CBaseModule&, CMessage& msg) -> CMessage* {
            auto* reply = new CMessage(201, msg);
            // The reply carries the type of the message it answers, so the two replies of type 201
            // can be told apart by payload: 100 gives the bytes 100, 0, 0, 0.
            reply->Write(uint32_t{msg.GetType()});
            return reply;
        };
        m_kernel.Hold();  // its MODULE_INITIALIZE comes after the peers' messages
        CModuleContainer& container = Make(0);
        container.Post(FromKernel(MODULE_START, kAlpha));
        // Active is reported although the kernel is on hold and the module object has not been
        // made; the two peer messages are posted in exactly this interval.
        ASSERT_TRUE(WaitUntil([&] { return container.IsActive(); }));
        container.Post(FromModule(100, kAlpha));
        container.Post(FromModule(101, kAlpha, true));
        if (stopFirst)
            container.Post(FromKernel(MODULE_STOP, kAlpha));
        // Releases the held kernel. In the stopping round the stop is already queued behind both
        // messages, so they meet a module that ends before it could handle them.
        m_kernel.Resume();

        if (stopFirst) {
            ASSERT_TRUE(m_kernel.WaitForCount(101, 1));
            EXPECT_TRUE(m_kernel.Seen(101).at(0).noAnswer);
            EXPECT_FALSE(Script().Has("message 100"));
            EXPECT_FALSE(Script().Has("message 101"));
            continue;
        }
        // Both waiting messages are delivered after OnInitialize and in the order they were
        // posted, the plain one first.
        ASSERT_TRUE(m_kernel.WaitForCount(201, 2));
        const auto replies = m_kernel.Seen(201);
        EXPECT_EQ(replies[0].payload, (std::vector<uint8_t>{100, 0, 0, 0}));
        EXPECT_FALSE(replies[0].request);
        EXPECT_EQ(replies[1].payload, (std::vector<uint8_t>{101, 0, 0, 0}));
        EXPECT_TRUE(replies[1].request);
        EXPECT_FALSE(replies[1].noAnswer);
        EXPECT_TRUE(m_kernel.Seen(101).empty());
        EXPECT_EQ(Script().Journal(), (std::vector<std::string>{"OnInitialize", "message 100", "message 101"}));
        m_kernel.Forget();
    }
}

// One combination of request flag and handler behaviour, with what the container should send back.
// The two last fields have no meaning when expectSent is false, since the test returns before it
// uses them.
struct SReplyCase {
    const char* name;
    bool request;
    bool handlerReplies;
    bool expectSent;
    // Type 201 is the handler's own reply; type 100 is the incoming type, sent back by the
    // container as an empty answer.
    uint16_t expectType;
    bool expectNoAnswer;
};

// The test framework calls this to show a parameter in its output; without it the raw bytes of the
// struct would be printed.
void PrintTo(const SReplyCase& c, std::ostream* os) { *os << c.name; }

class ModuleReplyTest : public ModuleContainerTest, public ::testing::WithParamInterface<SReplyCase> {};

TEST_P(ModuleReplyTest, ReplyTakesModuleAddressAndRequestFlag)
{
    const SReplyCase c = GetParam();
    Script().onMessage = [&](CBaseModule&, CMessage& msg) -> CMessage* {
        if (!c.handlerReplies)
            return nullptr;
        auto* reply = new CMessage(201, msg);
        reply->Write(uint32_t{0xABCD});
        return reply;
    };
    Started();
    m_kernel.Forget();
    // Lets anything still on its way from start-up arrive before the message under test is posted.
    ASSERT_TRUE(m_kernel.Flush());
    m_containers[0]->Post(FromModule(100, kAlpha, c.request));
    ASSERT_TRUE(WaitUntil([&] { return Script().Has("message 100"); }));
    // The journal entry shows that the handler was called, not that its reply has arrived. After
    // this flush an empty list really means that nothing was sent.
    ASSERT_TRUE(m_kernel.Flush());

    std::vector<SSeen> sent;
    // The flushes put their own markers into the record, so they are filtered out before counting.
    for (const auto& s : m_kernel.Seen())
        if (s.type != FakeKernel::kFlushMarker)
            sent.push_back(s);
    if (!c.expectSent) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, c.expectType);
    EXPECT_EQ(sent[0].source, (SMessageAddress{kAlpha, kTestKernelId, kTestComputerId}));
    EXPECT_EQ(sent[0].destination, (SMessageAddress{kSender, kTestKernelId, kTestComputerId}));
    // A reply takes over the flag of the message it answers: an answer to a request is marked as a
    // request, an answer to a plain message is not.
    EXPECT_EQ(sent[0].request, c.request);
    EXPECT_EQ(sent[0].noAnswer, c.expectNoAnswer);
    // The handler's reply holds four bytes, the container's substitute none, so an empty payload
    // and the no-answer flag must agree.
    EXPECT_EQ(sent[0].payload.empty(), c.expectNoAnswer);
}

// Covers the four combinations of the two flags. Only a plain message without a reply sends
// nothing. The last argument makes the test names, which may not contain spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ModuleReplyTest,
                         ::testing::Values(SReplyCase{"RequestAnswered", true, true, true, 201, false},
                                           SReplyCase{"PlainAnswered", false, true, true, 201, false},
                                           SReplyCase{"RequestWithoutAnswer", true, false, true, 100, true},
                                           SReplyCase{"PlainWithoutAnswer", false, false, false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The number of kernel timer events posted while the module is busy, the log lines they cause, and
// how many of them reach the module.
struct STimerCase {
    int events;
    size_t logLines;
    int handled;
};

void PrintTo(const STimerCase& c, std::ostream* os) { *os << c.events << " events"; }

class TimerSkipTest : public ModuleContainerTest, public ::testing::WithParamInterface<STimerCase> {};

// Posts a burst of timer events while the module is stuck in a handler. All but a few are dropped,
// so a slow module does not find a long queue of them afterwards.
TEST_P(TimerSkipTest, BusyModuleGetsAtMostOneWaitingTimerEvent)
{
    const STimerCase c = GetParam();
    Gate gate;
    Script().onMessage = [&](CBaseModule&, CMessage&) -> CMessage* {
        gate.Pass();
        return nullptr;
    };
    CModuleContainer& container = Started();
    container.Post(FromModule(300, kAlpha));
    // The module must be inside the handler before the burst starts; otherwise it could handle
    // early events at once and the counts would depend on timing.
    ASSERT_TRUE(gate.WaitEntered());

    for (int i = 0; i < c.events; ++i)
        container.Post(FromKernel(TIMER_EVENT, kAlpha));
    gate.Open();
    // Waiting for the expected number and then flushing gives the log lines time to arrive before
    // they are counted.
    ASSERT_TRUE(WaitUntil([&] { return Script().timers == c.handled; }));
    ASSERT_TRUE(m_kernel.Flush());

    const auto lines = m_kernel.Logs("timerenable");
    ASSERT_EQ(lines.size(), c.logLines);
    for (const auto& line : lines) {
        EXPECT_EQ(line.GetMessage(), "Lot of timer messages were skipped for Module Alpha. Re-enabling timer.");
        EXPECT_EQ(line.GetPriority(), 100);
        EXPECT_EQ(line.GetUserField(), kAlpha);
    }
    // The count of waiting events must return to zero, or the next event would be taken for one
    // more in the same burst and dropped.
    EXPECT_EQ(container.GetPendingTimerEvents(), 0u);

    // Once handled, the next timer event is delivered without a log line.
    container.Post(FromKernel(TIMER_EVENT, kAlpha));
    ASSERT_TRUE(WaitUntil([&] { return Script().timers == c.handled + 1; }));
    ASSERT_TRUE(m_kernel.Flush());
    EXPECT_EQ(m_kernel.Logs("timerenable").size(), c.logLines);
}

// The cases sit on the edges: one event is queued and 29 more are skipped, so 30 still give one
// delivery. The 31st is let through with a log line, giving two deliveries, and the 61st does the
// same again, giving two lines and three deliveries.
INSTANTIATE_TEST_SUITE_P(Counts, TimerSkipTest,
                         ::testing::Values(STimerCase{1, 0, 1}, STimerCase{30, 0, 1}, STimerCase{31, 1, 2},
                                           STimerCase{61, 2, 3}),
                         [](const auto& info) { return std::to_string(info.param.events) + "Events"; });

// The same message type sent by another module is an ordinary message: it goes to the message
// handler, and the skipping applied to the kernel's timer does not touch it.
TEST_F(ModuleContainerTest, TimerEventFromAModuleIsNotThrottled)
{
    Gate gate;
    Script().onMessage = [&](CBaseModule&, CMessage& msg) -> CMessage* {
        // Only type 300 stops at the gate; the timer messages pass straight through once the
        // module is free.
        if (msg.GetType() == 300)
            gate.Pass();
        return nullptr;
    };
    CModuleContainer& container = Started();
    container.Post(FromModule(300, kAlpha));
    ASSERT_TRUE(gate.WaitEntered());
    // Forty is beyond the 30 at which a busy module's kernel events would already be skipped and
    // logged, so any throttling would show here.
    for (int i = 0; i < 40; ++i)
        container.Post(FromModule(TIMER_EVENT, kAlpha));
    gate.Open();
    // One entry for OnInitialize, one for message 300 and 40 for the timer messages. Started does
    // not clear the journal, so the first entry is still there.
    ASSERT_TRUE(WaitUntil([&] { return Script().Journal().size() == 1 + 1 + 40; }));
    EXPECT_EQ(Script().timers, 0);
    EXPECT_TRUE(m_kernel.Logs("timerenable").empty());
}

// Payloads of the kernel's notifications and what the module hears of them.
struct SNotificationCase {
    const char* name;
    uint16_t type;
    // Writes the payload into the message; null stands for a notification without one, and the
    // test checks for that before calling it.
    std::function<void(CMessage&)> fill;
    // An empty list means that the module must not be called at all for this notification.
    std::vector<std::string> journal;
};

void PrintTo(const SNotificationCase& c, std::ostream* os) { *os << c.name; }

// Priority and user field are fixed because the journal entries compared here show only label and
// text.
CLogItem Item(const std::string& label, const std::string& text) { return CLogItem(label, text, 100, 0); }

class KernelNotificationTest : public ModuleContainerTest, public ::testing::WithParamInterface<SNotificationCase> {};

TEST_P(KernelNotificationTest, ModuleHearsTheDecodedValues)
{
    const SNotificationCase& c = GetParam();
    CModuleContainer& container = Started();
    // Removes the OnInitialize entry left by the start, so the journal holds just what the
    // notification causes. The container is idle at this point.
    Script().Reset();
    CMessage* msg = FromKernel(c.type, kAlpha);
    if (c.fill)
        c.fill(*msg);
    container.Post(msg);
    // A module message behind it shows when the notification has been handled.
    container.Post(FromModule(100, kAlpha));
    ASSERT_TRUE(WaitUntil([&] { return Script().Has("message 100"); }));
    // Comparing the complete journal also catches extra calls, which matters for the cases that
    // expect none.
    std::vector<std::string> expected = c.journal;
    expected.push_back("message 100");
    EXPECT_EQ(Script().Journal(), expected);
}

// The expected strings are decimal and follow the order of the callback's arguments, not of the
// payload. For KeyPress the payload is 777 and then 0x41, while the journal reads 65 and then 777.
// ConnectionOpenedCutShort ends after its first byte, and the callback is then left out rather
// than called with partial values.
INSTANTIATE_TEST_SUITE_P(
    Types, KernelNotificationTest,
    ::testing::Values(
        SNotificationCase{"KeyPress",
                          KEY_PRESSED,
                          [](CMessage& m) { m.Write(int64_t{777}).Write(uint32_t{0x41}); },
                          {"OnKey 65 777"}},
        SNotificationCase{"ConnectionOpened",
                          CONNECTION_OPENED,
                          [](CMessage& m) {
                              // The fields are read in exactly this order and width: one byte,
                              // eight bytes, four and four. 0x0100007F shows up in the journal as
                              // 16777343.
                              m.Write(uint8_t{22}).Write(int64_t{85}).Write(uint32_t{0x0100007F}).Write(uint32_t{999});
                          },
                          {"OnConnectionOpened 22 85 16777343 999"}},
        SNotificationCase{"ConnectionFailed",
                          CONNECTION_FAILED,
                          [](CMessage& m) { m.Write(uint32_t{0x0100007F}).Write(uint32_t{51738}); },
                          {"OnConnectionFailed 16777343 51738"}},
        SNotificationCase{
            "ConnectionClosed",
            CONNECTION_CLOSED,
            [](CMessage& m) { m.Write(uint8_t{22}).Write(int64_t{-5}).Write(uint32_t{3}).Write(uint32_t{4}); },
            {"OnConnectionClosed 22 -5 3 4"}},
        SNotificationCase{"ConnectionOpenedCutShort", CONNECTION_OPENED, [](CMessage& m) { m.Write(uint8_t{22}); }, {}},
        SNotificationCase{"AddLog",
                          ADD_LOG,
                          [](CMessage& m) {
                              CLogItem item = Item("connectionopen", "Link up");
                              m << item;
                          },
                          {"OnLogItem connectionopen Link up"}},
        SNotificationCase{"LogHistory",
                          GET_LOG_HISTORY,
                          [](CMessage& m) {
                              CLogItem first = Item("first", "1");
                              CLogItem second = Item("second", "2");
                              m.Write(uint32_t{2});
                              m << first << second;
                          },
                          {"OnLogHistory 2 first second"}},
        SNotificationCase{"LogHistoryCountBeyondItems",
                          GET_LOG_HISTORY,
                          [](CMessage& m) {
                              CLogItem first = Item("first", "1");
                              // The count is far larger than the single item that follows. The
                              // module still hears of one item, so the container stops at the end
                              // of the payload and passes on the number it really read.
                              m.Write(uint32_t{1000000});
                              m << first;
                          },
                          {"OnLogHistory 1 first"}},
        SNotificationCase{"AvailableKernel",
                          AVAILABLE_KERNEL,
                          [](CMessage& m) {
                              // The id given here does not appear in the journal; the case checks
                              // name, port and program type.
                              CKernelInfo info(0x1234);
                              info.SetName("server-pc");
                              info.SetPort(51738);
                              info.SetProgramType(0);
                              m << info;
                          },
                          {"OnAvailableKernel server-pc 51738 0"}},
        SNotificationCase{"ShutdownRequested", SHUTDOWN_REQUESTED, nullptr, {"OnShutdownRequested"}},
        SNotificationCase{"UnknownType", 9999, [](CMessage& m) { m.Write(uint32_t{1}); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A module that agrees has the container send SHUTDOWN_REQUESTED back to the kernel; one that
// refuses has it send nothing.
TEST_F(ModuleContainerTest, ShutdownAnswerFollowsTheModule)
{
    for (bool agree : {true, false}) {
        SCOPED_TRACE(agree ? "agrees" : "refuses");
        TearDown();
        Script().Reset();
        Script().agreeToShutdown = agree;
        CModuleContainer& container = Started();
        container.Post(FromKernel(SHUTDOWN_REQUESTED, kAlpha));
        ASSERT_TRUE(WaitUntil([&] { return Script().Has("OnShutdownRequested"); }));
        // For the refusing round this is what makes the zero count meaningful: an answer that was
        // still on its way would have arrived with the marker.
        ASSERT_TRUE(m_kernel.Flush());
        const auto answers = m_kernel.Seen(SHUTDOWN_REQUESTED);
        ASSERT_EQ(answers.size(), agree ? 1u : 0u);
        if (agree) {
            EXPECT_EQ(answers[0].source, (SMessageAddress{kAlpha, kTestKernelId, kTestComputerId}));
            EXPECT_EQ(answers[0].destination.module, 0);
        }
    }
}

// Changes that come before the full list are ignored, because the list that follows already gives
// the state of each module; later ones are passed on.
TEST_F(ModuleContainerTest, ModuleChangesCountOnlyAfterTheModuleList)
{
    // With no answer set, the request for all modules sent at start stays open, and the test can
    // post the list itself at the moment it chooses.
    m_kernel.SetAllModulesAnswer(nullptr);  // the list is held back
    CModuleContainer& container = Make(0);
    container.Post(FromKernel(MODULE_START, kAlpha));
    ASSERT_TRUE(m_kernel.WaitForCount(MODULE_INITIALIZED, 1));
    EXPECT_FALSE(container.IsModuleListKnown());

    // Builds a change notice: computer id, address and kernel first, then a module record of id,
    // name, thread flag and active flag.
    auto modify = [&](uint16_t moduleId, uint32_t active) {
        CMessage* msg = FromKernel(MODIFY_MODULE, kAlpha);
        msg->Write(int64_t{0x77}).Write(uint32_t{0x0100007F}).Write(uint32_t{4321});
        msg->Write(moduleId).WriteText("Other").Write(uint32_t{0}).Write(active);
        container.Post(msg);
    };
    // Comes too early and must leave no trace in the journal. The identical call after the list
    // does count, so the order alone makes the difference.
    modify(5, 1);

    CMessage* list = FromKernel(ALL_MODULES, kAlpha);
    // The list is nested, with a count ahead of each level: computers, then processes, then
    // modules. A wrong count would make the reader take one level's fields for another's.
    list->Write(uint32_t{1});                                                   // computers
    list->Write(int64_t{0x77}).Write(uint32_t{0x0100007F}).Write(uint32_t{2});  // id, address, processes
    list->Write(uint32_t{4321}).Write(uint8_t{22}).Write(uint32_t{2});          // kernel, product, modules
    list->Write(uint16_t{4}).WriteText("Data Manager").Write(uint32_t{0}).Write(uint32_t{1});
    list->Write(uint16_t{5}).WriteText("Result Manager").Write(uint32_t{0}).Write(uint32_t{0});
    // With a module count of 0 this process produces no callback, yet the reader has to step over
    // it without error.
    list->Write(uint32_t{4322}).Write(uint8_t{22}).Write(uint32_t{0});  // a process without modules
    container.Post(list);
    modify(5, 1);
    container.Post(FromModule(100, kAlpha));
    ASSERT_TRUE(WaitUntil([&] { return Script().Has("message 100"); }));

    EXPECT_TRUE(container.IsModuleListKnown());
    // The numbers are module, kernel, computer and active flag, where 0x77 reads as 119. Module 5
    // appears twice: inactive from the list, then active from the later change.
    EXPECT_EQ(Script().Journal(),
              (std::vector<std::string>{"OnInitialize", "OnModuleChanged 4 4321 119 1", "OnModuleChanged 5 4321 119 0",
                                        "OnModuleChanged 5 4321 119 1", "message 100"}));
}

// An exception that leaves a handler must not end the container's thread: message 100, posted
// after both failures, is still handled.
TEST_F(ModuleContainerTest, HandlerExceptionIsReportedAndTheModuleGoesOn)
{
    DebugPrintCapture debug;
    Script().onMessage = [](CBaseModule&, CMessage& msg) -> CMessage* {
        if (msg.GetType() == 400)
            throw std::runtime_error("boom");
        // Throws something not derived from std::exception, so there is no text to report and the
        // container must use its general wording.
        if (msg.GetType() == 401)
            throw 7;
        return nullptr;
    };
    CModuleContainer& container = Started();
    container.Post(FromModule(400, kAlpha, true));
    container.Post(FromModule(401, kAlpha));
    container.Post(FromModule(100, kAlpha));
    ASSERT_TRUE(WaitUntil([&] { return Script().Has("message 100"); }));
    ASSERT_TRUE(m_kernel.Flush());

    EXPECT_TRUE(debug.Contains("Exception in module (0x000A): boom\r\n"));
    EXPECT_TRUE(debug.Contains("Exception in module (0x000A): unknown exception\r\n"));
    const auto reports = m_kernel.Logs("moduleexception");
    // One report for each failed message, whether or not it was a request.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].GetMessage(), "The 'Alpha' module [10] failed: boom");
    EXPECT_EQ(reports[0].GetPriority(), 50);
    // The requester of the failed request is not left waiting.
    const auto answers = m_kernel.Seen(400);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].noAnswer);
    EXPECT_EQ(answers[0].destination.module, kSender);
    EXPECT_TRUE(container.IsActive());
}

// A handler's messages to the kernel go together when it returns, in their order: before that the
// kernel has none of them, unless a big one, a synchronous request or one sent long after the
// first sends those before it on.
// What another thread of the module sends meanwhile is not held behind the handler.
TEST_F(ModuleContainerTest, AHandlersMessagesReachTheKernelTogetherInOrderWhenItReturns)
{
    // The timeout is static and so shared by all containers. The destructor restores it on every
    // way out of the test, including a failed ASSERT. The short value keeps the unanswered request
    // below from stalling the test.
    struct SShortRequests {
        SShortRequests() { CModuleContainer::s_requestTimeoutMs = 50; }
        ~SShortRequests() { CModuleContainer::s_requestTimeoutMs = CModuleContainer::kDefaultRequestTimeoutMs; }
    } shortRequests;
    // The payload alone is as large as the outgoing limit, so sending it releases the held
    // messages without any further ones.
    const std::string big(CModuleContainer::kOutgoingBytes, 'b');
    // The handler of t sends t+1 and t+2, then does the case's step (t+9), waits at the gate and
    // sends t+3.
    enum class EStep { kNone, kOtherThread, kBigSecond, kRequest, kAged };
    // Triggers lie ten apart, so the types t+1 to t+9 of one case do not collide with the next.
    // Both lists count from the start of the case, so returned repeats whatever whileWaiting had.
    // In the second case 619 comes first, because the other thread's message overtakes 611 and
    // 612, which are still held.
    const struct {
        const char* name;
        uint16_t trigger;
        EStep step;
        std::vector<uint16_t> whileWaiting;
        std::vector<uint16_t> returned;
    } cases[] = {
        {"plain", 600, EStep::kNone, {}, {601, 602, 603}},
        {"a message from another thread", 610, EStep::kOtherThread, {619}, {619, 611, 612, 613}},
        {"a big message", 620, EStep::kBigSecond, {621, 622}, {621, 622, 623}},
        {"a synchronous request", 630, EStep::kRequest, {631, 632, 639}, {631, 632, 639, 633}},
        {"a send after the first was held long", 640, EStep::kAged, {641, 642}, {641, 642, 643}},
    };
    // Makes a message for kSender with an optional payload; ownership passes on with the call it
    // is handed to.
    const auto send = [](CBaseModule& m, int type, const std::string& payload = {}) {
        auto* msg = new CMessage(static_cast<uint16_t>(type), kSender, kTestKernelId, kTestComputerId);
        if (!payload.empty())
            msg->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        return msg;
    };
    std::unique_ptr<Gate> gate;
    EStep step = EStep::kNone;
    Script().onMessage = [&](CBaseModule& m, CMessage& msg) -> CMessage* {
        const int t = msg.GetType();
        m.SendMessage(send(m, t + 1));
        // Sleeps just past the age limit, so that the next send finds the first message too old
        // and releases both together: 641 and 642 are seen while the handler still waits.
        if (step == EStep::kAged)
            std::this_thread::sleep_for(CModuleContainer::kOutgoingAge + std::chrono::milliseconds(1));
        m.SendMessage(send(m, t + 2, step == EStep::kBigSecond ? big : std::string()));
        // Joined before the gate, so the other thread's message has certainly been sent when the
        // test looks at the record.
        if (step == EStep::kOtherThread)
            std::thread([&] { m.SendMessage(send(m, t + 9)); }).join();
        // The request first releases t+1 and t+2 and then goes out itself, which keeps the order.
        // The result is deleted here because the caller owns it; deleting null is harmless if no
        // answer came.
        if (step == EStep::kRequest)
            delete m.SendRequest(send(m, t + 9));
        gate->Pass();
        m.SendMessage(send(m, t + 3));
        return nullptr;
    };
    CModuleContainer& container = Started();
    // Leaves out flush markers and log lines, which are not part of the order under test.
    const auto seen = [&] {
        std::vector<uint16_t> types;
        for (uint16_t type : Types(m_kernel.Seen()))
            if (type != FakeKernel::kFlushMarker && type != ADD_LOG)
                types.push_back(type);
        return types;
    };
    for (const auto& c : cases) {
        // The handler sees the gate and the step by reference, so both are replaced only between
        // cases. The handler has left the old gate by then, since t+3, awaited at the end of the
        // previous case, is sent after it.
        gate = std::make_unique<Gate>();
        step = c.step;
        m_kernel.Forget();
        container.Post(FromModule(c.trigger, kAlpha));
        ASSERT_TRUE(gate->WaitEntered()) << c.name;
        // Everything posted before the marker has reached the kernel once the marker has.
        ASSERT_TRUE(m_kernel.Flush());
        EXPECT_EQ(seen(), c.whileWaiting) << c.name;
        gate->Open();
        ASSERT_TRUE(m_kernel.WaitForCount(c.returned.back(), 1)) << c.name;
        EXPECT_EQ(seen(), c.returned) << c.name;
    }
}

// The highest priority that is still written comes from the module's settings file; a log item
// with a larger number is dropped.
TEST_F(ModuleContainerTest, LogThresholdFollowsMaxPriority)
{
    TestEnvironment env;
    std::filesystem::create_directories(env.DataFolder() + "/Config");
    const std::string file = env.ConfigFile("Module000A.xml");
    struct SCase {
        const char* what;
        std::string text;  // of the settings file; empty: no file
        uint8_t threshold;
    };
    // Writes the value as plain text without checking it, so that the same helper also makes the
    // case with a value that is not a number.
    const auto withSetting = [](const std::string& value) {
        return "<?xml version=\"1.0\"?>\r\n<settings>\r\n<maxpriority>" + value + "</maxpriority>\r\n</settings>\r\n";
    };
    // A missing file, a missing setting and a broken file all give 100. The value abc is read as
    // 0, which shuts out every priority tried here.
    for (const SCase& c :
         {SCase{"no file", "", 100}, SCase{"50", withSetting("50"), 50}, SCase{"200", withSetting("200"), 200},
          SCase{"abc", withSetting("abc"), 0}, SCase{"no such setting", "<settings><other>5</other></settings>", 100},
          SCase{"broken file", "<settings><maxpriority>50</settings", 100}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        Script().Reset();
        // The priorities lie on both sides of each threshold. With 50, p1 and p50 are written and
        // p51 is not, so the limit itself is included; with 200 only p201 is dropped.
        Script().onInitialize = [](CBaseModule& module) {
            for (int priority : {1, 50, 51, 100, 101, 200, 201})
                module.WriteLog("p" + std::to_string(priority), "text", static_cast<uint8_t>(priority), 3);
        };
        // Removes what the previous case wrote; otherwise the case without a file would read the
        // older settings.
        std::filesystem::remove(file);
        if (!c.text.empty())
            WriteWholeFile(file, c.text);
        CModuleContainer& container = Make(0);
        container.Post(FromKernel(MODULE_START, kAlpha));
        ASSERT_TRUE(m_kernel.WaitForCount(MODULE_INITIALIZED, 1));
        ASSERT_TRUE(m_kernel.Flush());

        EXPECT_EQ(Script().maxPriorityAtInitialize, c.threshold);
        std::vector<std::string> written;
        for (const auto& item : m_kernel.Logs()) {
            // The container's own lines, such as modulestart, share the record with the module's
            // items and are told apart by the first letter of the label.
            if (item.GetLabel()[0] != 'p')
                continue;
            written.push_back(item.GetLabel());
            EXPECT_EQ(item.GetUserField(), 3u);
        }
        std::vector<std::string> expected;
        for (int priority : {1, 50, 51, 100, 101, 200, 201})
            if (priority <= c.threshold)
                expected.push_back("p" + std::to_string(priority));
        EXPECT_EQ(written, expected);
        // The module's items travel with the module as their source.
        for (const auto& seen : m_kernel.Seen(ADD_LOG)) {
            if (seen.LogItem().GetLabel()[0] == 'p') {
                EXPECT_EQ(seen.source.module, kAlpha);
            }
        }
        m_kernel.Forget();
        // Reading changed nothing: the file stays as it was.
        TearDown();
        if (c.text.empty())
            EXPECT_FALSE(std::filesystem::exists(file));
        else
            EXPECT_EQ(ReadWholeFile(file), c.text);
    }
}

// The container on a package whose shared data folder is a fresh folder.
class ModuleSettingsTest : public ModuleContainerTest {
protected:
    std::string File() const { return m_env.ConfigFile("Module000A.xml"); }
    void Stop(CModuleContainer& container)
    {
        // Waits for one more report than is already there, so reports of earlier stops cannot end
        // the wait too soon.
        const size_t stops = m_kernel.Seen(MODULE_MODIFY_LOCAL).size() + 1;
        container.Post(FromKernel(MODULE_STOP, kAlpha));
        ASSERT_TRUE(m_kernel.WaitForCount(MODULE_MODIFY_LOCAL, stops));
    }
    void Restart(CModuleContainer& container)
    {
        const size_t initialised = m_kernel.Seen(MODULE_INITIALIZED).size() + 1;
        container.Post(FromKernel(MODULE_START, kAlpha));
        ASSERT_TRUE(m_kernel.WaitForCount(MODULE_INITIALIZED, initialised));
        // In a helper this ends only the helper and not the test that called it, though the
        // failure is still recorded.
        ASSERT_NE(container.GetModule(), nullptr);
    }

    // Made before SetUp and destroyed after TearDown, so the folder is still there when the
    // containers write their settings as they go.
    TestEnvironment m_env;
};

// Settings changed by the module are held in memory and reach the file when the container is
// destroyed.
TEST_F(ModuleSettingsTest, WhatTheModuleSetsIsInTheFileAfterTheContainer)
{
    std::filesystem::create_directories(m_env.DataFolder() + "/Config");
    WriteWholeFile(File(), "<?xml version=\"1.0\"?>\r\n<settings>\r\n<colour>green</colour>\r\n</settings>\r\n");
    CModuleContainer& container = Started();
    // Refers to the container's own module object, so it must not be used after the TearDown
    // below.
    CBaseModule& module = *container.GetModule();
    std::string value;
    EXPECT_TRUE(module.GetSetting("colour", value, "blue"));
    EXPECT_EQ(value, "green");
    EXPECT_TRUE(module.SetSetting("colour", "red"));
    EXPECT_TRUE(module.SetSetting("window/width", 640));
    EXPECT_TRUE(module.SetSetting("note", "a < b & c"));
    // Written when the container goes, not before.
    EXPECT_EQ(ReadWholeFile(File()).find("red"), std::string::npos);

    TearDown();
    // The existing colour is replaced where it stood, new settings follow in the order they were
    // set, and the path window/width becomes one element inside another. The characters < and &
    // are escaped in the file and come back unchanged when the next container reads them.
    EXPECT_EQ(ReadWholeFile(File()),
              "<?xml version=\"1.0\"?>\r\n<settings>\r\n<colour>red</colour>\r\n"
              "<window>\r\n<width>640</width>\r\n</window>\r\n"
              "<note>a &lt; b &amp; c</note>\r\n</settings>\r\n");
    // The outside check runs only where the tool is installed; the exact comparison above does not
    // depend on it.
    if (HaveXmllint()) {
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(File(), messages)) << messages;
    }

    // The next container of the module reads it.
    CModuleContainer& next = Started();
    EXPECT_TRUE(next.GetModule()->GetSetting("window/width", value, "0"));
    EXPECT_EQ(value, "640");
    EXPECT_TRUE(next.GetModule()->GetSetting("note", value, ""));
    EXPECT_EQ(value, "a < b & c");
}

// Stops and restarts the module inside one container, so the settings have to survive without the
// container being destroyed.
TEST_F(ModuleSettingsTest, ARestartedModuleKeepsWhatItsEarlierRunSet)
{
    CModuleContainer& container = Started();
    EXPECT_TRUE(container.GetModule()->SetSetting("colour", "red"));
    Stop(container);
    Restart(container);
    std::string value;
    EXPECT_TRUE(container.GetModule()->GetSetting("colour", value, "blue"));
    EXPECT_EQ(value, "red");
    // It was written before the file was read again; the Config folder is
    // made when it is missing.
    EXPECT_NE(ReadWholeFile(File()).find("<colour>red</colour>"), std::string::npos);
}

TEST_F(ModuleSettingsTest, SettingsThatCannotBeWrittenAreKeptAndReported)
{
    // Config is a regular file: nothing can be written below it.
    WriteWholeFile(m_env.DataFolder() + "/Config", "not a folder");
    // Must exist before the failure happens, since it records only what is printed during its
    // lifetime.
    DebugPrintCapture debug;
    CModuleContainer& container = Started();
    EXPECT_TRUE(container.GetModule()->SetSetting("colour", "red"));
    Stop(container);
    Restart(container);
    std::string value;
    EXPECT_TRUE(container.GetModule()->GetSetting("colour", value, "blue"));
    // The value is still there after the restart although the file could not be written, so a
    // failed save must not be followed by a reload that throws the change away.
    EXPECT_EQ(value, "red");
    const auto reported = m_kernel.Logs("settingssave");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(
        reported[0].GetMessage().find("The settings of the 'Alpha' module [10] could not be written to " + File()),
        std::string::npos)
        << reported[0].GetMessage();

    // Clears the output of the first failure, so the text found below must come from the second
    // attempt, made when the container ends.
    debug.Clear();
    TearDown();
    EXPECT_TRUE(debug.Contains("Failed to save the settings " + File())) << debug.Joined();
    EXPECT_EQ(ReadWholeFile(m_env.DataFolder() + "/Config"), "not a folder");
}

TEST_F(ModuleContainerTest, CallbacksAddressTheMessages)
{
    CModuleContainer& container = Started();
    CBaseModule& module = *container.GetModule();
    // Empties the record of calls and threads, so the first thread found further down is the one
    // that handled message 301.
    Script().Reset();

    // The message has no source; the container fills in the module's full address and leaves the
    // destination as it is.
    module.SendMessage(new CMessage(300, 4, 0, 0));
    // The flag chooses the message: true sends MODULE_START, false MODULE_STOP. Both are addressed
    // to module 5 and, unlike the message above, carry an empty source.
    module.KernelStartModule(5, true);
    module.KernelStartModule(5, false);
    ASSERT_TRUE(m_kernel.Flush());
    const auto sent = m_kernel.Seen(300);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].source, (SMessageAddress{kAlpha, kTestKernelId, kTestComputerId}));
    EXPECT_EQ(m_kernel.Seen(MODULE_START).at(0).destination, (SMessageAddress{5, 0, 0}));
    EXPECT_EQ(m_kernel.Seen(MODULE_START).at(0).source, SMessageAddress{});
    EXPECT_EQ(m_kernel.Seen(MODULE_STOP).at(0).destination, (SMessageAddress{5, 0, 0}));

    // Posted to itself: handled later on the module's own thread, never
    // through the kernel.
    module.PostToSelf(new CMessage(301, 0, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return Script().Has("message 301"); }));
    EXPECT_NE(Script().Threads().at(0), std::this_thread::get_id());
    ASSERT_TRUE(m_kernel.Flush());
    EXPECT_TRUE(m_kernel.Seen(301).empty());

    std::string value;
    // The result tells whether the setting exists, while the value is filled in either way: false
    // comes with the default blue, true with the stored red.
    EXPECT_FALSE(module.GetSetting("colour", value, "blue"));
    EXPECT_EQ(value, "blue");
    EXPECT_TRUE(module.SetSetting("colour", "red"));
    EXPECT_TRUE(module.GetSetting("colour", value, "blue"));
    EXPECT_EQ(value, "red");
    // Without a shared data folder the settings live in memory only.
    TearDown();
    EXPECT_FALSE(std::filesystem::exists("Config/Module000A.xml"));
}

}  // namespace
}  // namespace ravelo::test
