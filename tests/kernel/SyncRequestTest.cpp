/*
 * Starts real module containers on a fake kernel and checks what a blocking SendRequest hands
 * back: the reply, or null when there is none. A trigger posted to the asking module makes its
 * handler send a question to m_target, wait, and store the result as text. The handlers run off
 * the test's thread, so a test posts, waits for the number of outcomes to grow, and then compares.
 * Time-out, target and answering handler are varied per test and are set before the trigger that
 * depends on them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "tests/kernel/FakeKernel.h"
#include "tests/kernel/TestModule.h"
#include "tests/support/Gate.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// The expected texts spell these numbers out: "201 1001" starts with kAnswer and the journal entry
// "message 200" contains kQuestion, so a change here has to be made there too.
constexpr uint16_t kAsker = 10;
constexpr uint16_t kAnswerer = 11;
constexpr uint16_t kNobody = 12;
constexpr uint16_t kTrigger = 100;
constexpr uint16_t kQuestion = 200;
constexpr uint16_t kAnswer = 201;

// Restores the request time-out after a test that shortens it.
class TimeoutGuard {
public:
    explicit TimeoutGuard(uint32_t ms) { CModuleContainer::s_requestTimeoutMs = ms; }
    // The setting is static and thus shared by all containers. The default is put back, not the
    // former value, so guards must not be nested.
    ~TimeoutGuard() { CModuleContainer::s_requestTimeoutMs = CModuleContainer::kDefaultRequestTimeoutMs; }
};

class SyncRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripts are reached by module id through static functions and are not part of the
        // fixture. Without the reset, a handler holding the this pointer of an earlier fixture
        // could still be in place.
        Asker().Reset();
        Answerer().Reset();
        // On the trigger the asking module sends its question and notes what
        // came back and how long it took.
        Asker().onMessage = [this](CBaseModule& module, CMessage& msg) -> CMessage* {
            // Other messages get no reply from here; the late-answer test counts the empty reply
            // that follows from this.
            if (msg.GetType() != kTrigger)
                return nullptr;
            auto* question = new CMessage(kQuestion, m_target.module, m_target.kernel, m_target.computer);
            // Numbers start at 1 and go up with every question, so 1001 answers the first and 1002
            // the second, even if the first was given up.
            question->Write(uint32_t{++m_questions});
            const auto begin = std::chrono::steady_clock::now();
            CMessage* reply = module.SendRequest(question);
            // Stored before the outcome is added, so a test that has seen the outcome reads the
            // time belonging to it.
            m_elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
            std::string outcome = "null";
            if (reply != nullptr) {
                uint32_t value = 0;
                reply->Read(value);
                outcome = std::to_string(reply->GetType()) + " " + std::to_string(value);
                // The reply belongs to the caller of SendRequest; the question was handed over and
                // is not touched again.
                delete reply;
            }
            std::lock_guard<std::mutex> lock(m_lock);
            m_outcomes.push_back(outcome);
            return nullptr;
        };
        // The answering module echoes the question's number plus 1000.
        Answerer().onMessage = [](CBaseModule&, CMessage& msg) -> CMessage* {
            uint32_t number = 0;
            msg.Read(number);
            auto* reply = new CMessage(kAnswer, msg);
            reply->Write(number + 1000);
            return reply;
        };
    }
    void TearDown() override
    {
        // An entry is null when a test has already destroyed that container itself.
        for (auto& container : m_containers)
            if (container)
                m_kernel.Detach(container.get());
        // Cleared here and not left to the destructor: m_lock and m_outcomes are declared after
        // m_containers and would be destroyed before it, while a handler might still use them.
        m_containers.clear();
    }

    static SModuleScript& Asker() { return Scripts()[kAsker]; }
    static SModuleScript& Answerer() { return Scripts()[kAnswerer]; }

    // Without start the container is attached and initialized but its module is not started. The
    // returned reference survives later calls, since the vector holds pointers and growing it does
    // not move the containers.
    template <uint16_t Id>
    CModuleContainer& Add(bool start)
    {
        const ModuleDescriptor descriptor = TestDescriptor<Id>(Id == kAsker ? "Asker" : "Answerer", 0);
        auto container = std::make_unique<CModuleContainer>(Id, kTestKernelId, kTestComputerId, &m_kernel, nullptr);
        m_kernel.Attach(container.get());
        container->Initialize(descriptor);
        CModuleContainer& result = *container;
        m_containers.push_back(std::move(container));
        if (start) {
            // Counted before the post, so the wait needs a new message and is not met by that of a
            // container started earlier.
            const size_t before = m_kernel.Seen(MODULE_INITIALIZED).size();
            result.Post(new CMessage(MODULE_START, Id, 0, 0));
            EXPECT_TRUE(m_kernel.WaitForCount(MODULE_INITIALIZED, before + 1));
            EXPECT_TRUE(WaitUntil([&] { return result.IsModuleListKnown(); }));
        }
        return result;
    }

    // Returns without waiting for the handler. The handler reads m_target without a lock, so it
    // must not be changed while a question is being asked.
    void Trigger(CModuleContainer& asker)
    {
        auto* trigger = new CMessage(kTrigger, kAsker, kTestKernelId, kTestComputerId);
        trigger->SetSource(99, kTestKernelId, kTestComputerId);
        asker.Post(trigger);
    }

    std::vector<std::string> Outcomes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_outcomes;
    }
    bool WaitOutcomes(size_t count)
    {
        // Ten seconds is less than the default request time-out of 30 s, so a request that runs
        // into that one fails the wait.
        return WaitUntil([&] { return Outcomes().size() >= count; }, 10s);
    }

    FakeKernel m_kernel;
    std::vector<std::unique_ptr<CModuleContainer>> m_containers;
    SMessageAddress m_target{kAnswerer, kTestKernelId, kTestComputerId};
    std::atomic<uint32_t> m_questions{0};
    std::atomic<std::chrono::milliseconds> m_elapsed{0ms};
    std::mutex m_lock;
    std::vector<std::string> m_outcomes;
};

struct SAnswerCase {
    const char* name;
    SMessageAddress target;
    bool answererStarted;
    bool answererReplies;
    const char* outcome;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of SAnswerCase.
void PrintTo(const SAnswerCase& c, std::ostream* os) { *os << c.name; }

class SyncAnswerTest : public SyncRequestTest, public ::testing::WithParamInterface<SAnswerCase> {};

TEST_P(SyncAnswerTest, RequesterGetsTheAnswerOrNull)
{
    const SAnswerCase& c = GetParam();
    if (!c.answererReplies)
        Answerer().onMessage = nullptr;
    m_target = c.target;
    CModuleContainer& asker = Add<kAsker>(true);
    Add<kAnswerer>(c.answererStarted);
    m_kernel.Forget();

    Trigger(asker);
    ASSERT_TRUE(WaitOutcomes(1));
    EXPECT_EQ(Outcomes().at(0), c.outcome);
    // Every outcome here comes from an answer, never from the time-out.
    EXPECT_LT(m_elapsed.load(), 5000ms);

    const auto questions = m_kernel.Seen(kQuestion);
    ASSERT_GE(questions.size(), 1u);
    EXPECT_TRUE(questions[0].request);
    EXPECT_FALSE(questions[0].noAnswer);
    EXPECT_EQ(questions[0].source, (SMessageAddress{kAsker, kTestKernelId, kTestComputerId}));
    // With the target not started, null comes back although the module has not seen the question.
    EXPECT_EQ(Answerer().Has("message 200"), c.answererStarted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncAnswerTest,
    ::testing::Values(
        SAnswerCase{"Answered", {kAnswerer, kTestKernelId, kTestComputerId}, true, true, "201 1001"},
        // 0 stands for this program and this PC; the answer still counts.
        SAnswerCase{"AddressedWithZeros", {kAnswerer, 0, 0}, true, true, "201 1001"},
        SAnswerCase{"HandlerAnswersNothing", {kAnswerer, kTestKernelId, kTestComputerId}, true, false, "null"},
        SAnswerCase{"TargetNotStarted", {kAnswerer, kTestKernelId, kTestComputerId}, false, true, "null"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncRequestTest, HandlerThatThrowsStillUnblocksTheRequester)
{
    // The null must come from the failed handler: the default time-out is in force and far above
    // the 5 s allowed below.
    Answerer().onMessage = [](CBaseModule&, CMessage&) -> CMessage* { throw std::runtime_error("no"); };
    CModuleContainer& asker = Add<kAsker>(true);
    Add<kAnswerer>(true);
    Trigger(asker);
    ASSERT_TRUE(WaitOutcomes(1));
    EXPECT_EQ(Outcomes().at(0), "null");
    EXPECT_LT(m_elapsed.load(), 5000ms);
}

TEST_F(SyncRequestTest, UndeliverableRequestGivesUpAfterTheTimeOut)
{
    TimeoutGuard timeout(150);
    m_target = {kNobody, kTestKernelId, kTestComputerId};
    CModuleContainer& asker = Add<kAsker>(true);
    Trigger(asker);
    ASSERT_TRUE(WaitOutcomes(1));
    EXPECT_EQ(Outcomes().at(0), "null");
    // Slightly under the 150 ms set, as the measured time is cut to whole milliseconds.
    EXPECT_GE(m_elapsed.load(), 140ms);
    EXPECT_LT(m_elapsed.load(), 5000ms);

    // The module goes on: the next request is answered.
    m_target = {kAnswerer, kTestKernelId, kTestComputerId};
    Add<kAnswerer>(true);
    Trigger(asker);
    ASSERT_TRUE(WaitOutcomes(2));
    EXPECT_EQ(Outcomes().at(1), "201 1002");
}

TEST_F(SyncRequestTest, StopOfTheOwnContainerEndsTheWait)
{
    m_target = {kNobody, kTestKernelId, kTestComputerId};
    CModuleContainer& asker = Add<kAsker>(true);
    Trigger(asker);
    // Once the kernel has seen the question, the stop below meets a request under way.
    ASSERT_TRUE(m_kernel.WaitForCount(kQuestion, 1));

    const auto begin = std::chrono::steady_clock::now();
    m_kernel.Detach(&asker);
    m_containers[0].reset();  // well before the 30 s time-out
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    // Read without waiting: the handler must have finished by the time the container is destroyed.
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"null"}));
    EXPECT_EQ(Asker().destroyed, 1);
}

TEST_F(SyncRequestTest, LateAnswerIsNeitherTakenForTheNextRequestNorBouncedBack)
{
    TimeoutGuard timeout(100);
    Gate firstAnswer;
    std::atomic<int> asked{0};
    Answerer().onMessage = [&](CBaseModule&, CMessage& msg) -> CMessage* {
        // Holds back only the first answer, until the asking side has timed out; the second
        // question passes straight through.
        if (++asked == 1)
            firstAnswer.Pass();
        uint32_t number = 0;
        msg.Read(number);
        auto* reply = new CMessage(kAnswer, msg);
        reply->Write(number + 1000);
        return reply;
    };
    CModuleContainer& asker = Add<kAsker>(true);
    Add<kAnswerer>(true);

    Trigger(asker);
    ASSERT_TRUE(WaitOutcomes(1));
    EXPECT_EQ(Outcomes().at(0), "null");

    // The answer comes too late and reaches the asking module as an ordinary
    // message; its empty reply to it is dropped by the answering container.
    firstAnswer.Open();
    ASSERT_TRUE(WaitUntil([] { return Asker().Has("message 201"); }));

    Trigger(asker);
    ASSERT_TRUE(WaitOutcomes(2));
    // A value of 1001 would mean that the late answer was taken for the second question.
    EXPECT_EQ(Outcomes().at(1), "201 1002");

    ASSERT_TRUE(m_kernel.Flush());
    std::this_thread::sleep_for(50ms);  // room for a bounce, if there were one
    ASSERT_TRUE(m_kernel.Flush());
    int emptyReplies = 0;
    for (const auto& seen : m_kernel.Seen())
        if (seen.noAnswer)
            ++emptyReplies;
    EXPECT_EQ(emptyReplies, 1);
    // The whole journal is compared, so a bounced reply reaching this module would show as an
    // extra entry.
    EXPECT_EQ(Answerer().Journal(), (std::vector<std::string>{"OnInitialize", "message 200", "message 200"}));
}

}  // namespace
}  // namespace ravelo::test
