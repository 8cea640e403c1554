// Module start through the kernel and the shutdown sequences, as a host with
// own-thread and host-thread modules sees them.

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "framework/kernel/DebugPrint.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

struct TraceLine {
    unsigned type;
    std::string source;
    std::string destination;
};

// "h:mm:ss.mmm | TTTT: SSSS -> DDDD ...": type and the two module names.
std::vector<TraceLine> ParseTrace(const std::vector<std::string>& texts)
{
    std::vector<TraceLine> lines;
    for (const std::string& t : texts) {
        size_t bar = t.find(" | ");
        if (bar == std::string::npos || t.size() < bar + 20 || t[bar + 7] != ':')
            continue;
        TraceLine line;
        line.type = static_cast<unsigned>(std::stoul(t.substr(bar + 3, 4), nullptr, 16));
        std::istringstream names(t.substr(bar + 8));
        std::string arrow;
        names >> line.source >> arrow >> line.destination;
        if (arrow != "->")
            continue;
        // Discovery reports come whenever the network answers: not part of any sequence here.
        if (line.type == AVAILABLE_KERNEL)
            continue;
        lines.push_back(line);
    }
    return lines;
}

// The kernel's own shutdown texts, in order; the stop reports of modules on
// different threads may come in either order, so each run of them is sorted.
std::vector<std::string> KernelLines(const DebugPrintCapture& capture)
{
    std::vector<std::string> lines;
    for (const std::string& t : capture.Texts())
        if (t.rfind("   ", 0) == 0)
            lines.push_back(t);
    auto isStopped = [](const std::string& s) { return s.rfind("     + Module stopped", 0) == 0; };
    for (auto it = lines.begin(); it != lines.end();) {
        if (!isStopped(*it)) {
            ++it;
            continue;
        }
        auto end = std::find_if_not(it, lines.end(), isStopped);
        std::sort(it, end);
        it = end;
    }
    return lines;
}

class KernelLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TheJournal().Clear();
        LateModules().clear();
        ASSERT_TRUE(host.StartReady());
    }
    void TearDown() override { host.DeleteKernel(); }

    void AddModules(const std::vector<ModuleDescriptor>& modules)
    {
        for (const auto& d : modules)
            host.Kernel().AddModule(d);
    }

    void StartAll(size_t count)
    {
        host.Kernel().StartAllModules();
        ASSERT_TRUE(host.RunUntil([&] { return host.initialized.size() == count; }));
    }

    TestEnvironment env;
    TestHost host;
};

TEST_F(KernelLifecycleTest, KernelReadyIsSentOnceWithTheComputerId)
{
    host.RunUntil([] { return false; }, 20ms);
    EXPECT_EQ(host.ready, 1);
    EXPECT_EQ(host.readyValue, kTestComputer);
}

TEST_F(KernelLifecycleTest, StartAllRunsEachModuleThroughItsLifeCycleInOrder)
{
    AddModules(
        {Descriptor(1, "Alpha", 0), Descriptor(4, "Beta", 0), Descriptor(5, "Gamma", 0), Descriptor(0x38, "Main", 1)});
    DebugPrintCapture capture;
    host.Kernel().SetMonitorMessages(true);
    StartAll(4);

    std::vector<uint16_t> initialized = host.initialized;
    std::sort(initialized.begin(), initialized.end());
    EXPECT_EQ(initialized, (std::vector<uint16_t>{1, 4, 5, 0x38}));

    // Every module knows every module as started, from the module list or
    // from the changes that followed it.
    const std::vector<uint16_t> ids{1, 4, 5, 0x38};
    ASSERT_TRUE(host.RunUntil([&] {
        for (uint16_t x : ids)
            for (uint16_t y : ids)
                if (!TheJournal().Has("changed:" + std::to_string(x) + ":" + std::to_string(y) + ":1"))
                    return false;
        return true;
    }));
    host.Kernel().SetMonitorMessages(false);

    std::vector<TraceLine> trace = ParseTrace(capture.Texts());
    ASSERT_GE(trace.size(), 5u);
    EXPECT_EQ(trace[0].type, MODULE_START_ALL);
    const std::vector<std::string> names{"FILE", "DatM", "ResM", "Main"};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(trace[1 + i].type, MODULE_START);
        EXPECT_EQ(trace[1 + i].destination, names[i]);
    }
    for (const std::string& name : names) {
        std::vector<std::string> seen;
        for (const TraceLine& line : trace) {
            if (line.source == name)
                seen.push_back(std::to_string(line.type) + " " + name + "->" + line.destination);
            else if (line.destination == name)
                seen.push_back(std::to_string(line.type) + " " + line.source + "->" + name);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{
                            std::to_string(MODULE_START) + " K->" + name,
                            std::to_string(MODULE_MODIFY_LOCAL) + " " + name + "->K",
                            std::to_string(ALL_MODULES) + " " + name + "->K",
                            std::to_string(MODULE_INITIALIZED) + " " + name + "->K",
                        }))
            << "module " << name;
    }
    for (uint16_t id : ids)
        EXPECT_TRUE(TheJournal().Has("init:" + std::to_string(id)));
}

struct ShutdownCase {
    const char* name;
    uint32_t forced;
    std::vector<uint16_t> late;
    std::vector<std::string> asking;  // printed before the stop phase
};

class KernelShutdownTest : public KernelLifecycleTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(KernelShutdownTest, PrintsTheShutdownSequence)
{
    const ShutdownCase& c = GetParam();
    LateModules() = c.late;
    AddModules(
        {Descriptor(1, "Alpha", 0), Descriptor(4, "Beta", 0), Descriptor(0x38, "Main", 1), Descriptor(5, "Idle", 0)});
    for (uint16_t id : {1, 4, 0x38})
        host.Kernel().StartModule(id, true);
    ASSERT_TRUE(host.RunUntil([&] { return host.initialized.size() == 3; }));

    DebugPrintCapture capture;
    host.Kernel().RequestShutdown(c.forced);

    if (!c.late.empty()) {
        // Every module was asked; the late one keeps the kernel asking.
        ASSERT_TRUE(host.RunUntil([&] {
            return TheJournal().Has("shutdown?:1") && TheJournal().Has("shutdown?:4") &&
                   TheJournal().Has("shutdown?:56");
        }));
        host.RunUntil([] { return false; }, 50ms);
        EXPECT_FALSE(capture.Contains("   - Stopping modules:\r\n"));
        EXPECT_EQ(host.allStopped, 0);
        for (uint16_t id : c.late)
            PostFromTest(host.Kernel(), new CMessage(kAgreeNow, id, 0, 0));
    }
    ASSERT_TRUE(host.RunUntil([&] { return host.allStopped == 1; }));

    std::vector<std::string> expected = c.asking;
    for (const char* line : {"   - Stopping modules:\r\n", "     + Request for stop: 0x0001 (Alpha)\r\n",
                             "     + Request for stop: 0x0004 (Beta)\r\n", "     + Request for stop: 0x0038 (Main)\r\n",
                             "     + Module stopped : 0x0001\r\n", "     + Module stopped : 0x0004\r\n",
                             "     + Module stopped : 0x0038\r\n", "   - All modules have stopped, shutting down.\r\n"})
        expected.push_back(line);
    EXPECT_EQ(KernelLines(capture), expected);
    for (const char* line :
         {"Module (0x0001) is stopping\r\n", "Module (0x0004) is stopping\r\n", "Module (0x0038) is stopping\r\n"})
        EXPECT_TRUE(capture.Contains(line)) << line;
    EXPECT_FALSE(capture.Contains("0x0005"));

    // Nothing after the stop phase reaches a module or repeats the end.
    PostFromTest(host.Kernel(), new CMessage(kSilent, 1, 0, 0));
    host.Kernel().RequestShutdown(0);
    host.RunUntil([] { return false; }, 30ms);
    EXPECT_EQ(host.allStopped, 1);
    EXPECT_FALSE(TheJournal().Has("silent:1"));

    capture.Clear();
    host.DeleteKernel();
    // The services stop, then each worker thread ends with its module
    // already stopped; the host-thread module has no thread.
    EXPECT_EQ(capture.Texts(),
              (std::vector<std::string>{"\r\n\r\n   Stopping services...\r\n", "   --------------------\r\n",
                                        "   - Timer service stopped.\r\n",
                                        "   - Multicast server-resolving service stopped.\r\n",
                                        "StopModule (0x0001) called, but module is not active\r\n",
                                        "StopModule (0x0004) called, but module is not active\r\n",
                                        "StopModule (0x0005) called, but module is not active\r\n"}));
}

const std::vector<std::string> kAskAll{"     + Request for shutdown: 0x0001 (Alpha)\r\n",
                                       "     + Request for shutdown: 0x0004 (Beta)\r\n",
                                       "     + Request for shutdown: 0x0038 (Main)\r\n"};

INSTANTIATE_TEST_SUITE_P(Sequences, KernelShutdownTest,
                         ::testing::Values(ShutdownCase{"Forced", 1, {}, {}}, ShutdownCase{"Unforced", 0, {}, kAskAll},
                                           ShutdownCase{"LateAnswer", 0, {4}, kAskAll},
                                           ShutdownCase{"LateHostModule", 0, {0x38}, kAskAll}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KernelLifecycleTest, ShutdownWithoutActiveModulesEndsAtOnce)
{
    AddModules({Descriptor(1, "Alpha", 0)});
    DebugPrintCapture capture;
    host.Kernel().RequestShutdown(0);
    ASSERT_TRUE(host.RunUntil([&] { return host.allStopped == 1; }));
    EXPECT_EQ(KernelLines(capture), (std::vector<std::string>{"   - Stopping modules:\r\n",
                                                              "   - All modules have stopped, shutting down.\r\n"}));
    EXPECT_FALSE(TheJournal().Has("shutdown?:1"));
}

TEST_F(KernelLifecycleTest, ShutdownAnswerWithoutRequestStartsTheStopPhase)
{
    AddModules({Descriptor(1, "Alpha", 0)});
    host.Kernel().StartModule(1, true);
    ASSERT_TRUE(host.RunUntil([&] { return host.initialized.size() == 1; }));
    DebugPrintCapture capture;
    PostFromTest(host.Kernel(), new CMessage(kAgreeNow, 1, 0, 0));
    ASSERT_TRUE(host.RunUntil([&] { return host.allStopped == 1; }));
    EXPECT_EQ(KernelLines(capture),
              (std::vector<std::string>{"   - Stopping modules:\r\n", "     + Request for stop: 0x0001 (Alpha)\r\n",
                                        "     + Module stopped : 0x0001\r\n",
                                        "   - All modules have stopped, shutting down.\r\n"}));
}

TEST_F(KernelLifecycleTest, RequestUnderWayDoesNotHoldUpAForcedShutdown)
{
    AddModules({Descriptor(1, "Alpha", 0), Descriptor(0x38, "Main", 1)});
    StartAll(2);
    // Alpha waits for Main, which answers only when the host drains.
    auto* ask = new CMessage(kAsk, 1, 0, 0);
    ask->Write(static_cast<uint16_t>(0x38)).Write(env.Pid()).Write(kTestComputer).Write(static_cast<uint32_t>(41));
    PostFromTest(host.Kernel(), ask);
    ASSERT_TRUE(WaitUntil([&] { return host.GetCount() > 0; }));

    DebugPrintCapture capture;
    host.Kernel().RequestShutdown(1);
    WaitUntil([&] { return capture.Contains("   - Stopping modules:\r\n"); });

    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(host.RunUntil([&] { return host.allStopped == 1; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // Main's answer or the stop's release, whichever comes first: either way the request ends at once.
    EXPECT_TRUE(TheJournal().Has("asked:1:42:prompt") || TheJournal().Has("asked:1:null:prompt"));
}

TEST_F(KernelLifecycleTest, StopAllAndRestartMakeANewModuleObject)
{
    AddModules({Descriptor(1, "Alpha", 0), Descriptor(0x38, "Main", 1)});
    StartAll(2);
    CModuleContainer* alpha = host.Kernel().FindModule(1);
    ASSERT_NE(alpha, nullptr);
    host.Kernel().StopAllModules();
    ASSERT_TRUE(host.RunUntil([&] { return !alpha->IsActive() && !host.Kernel().FindModule(0x38)->IsActive(); }));
    TheJournal().Clear();
    host.Kernel().StartModule(1, true);
    ASSERT_TRUE(host.RunUntil([&] { return host.initialized.size() == 3; }));
    EXPECT_TRUE(TheJournal().Has("init:1"));
    EXPECT_TRUE(alpha->IsActive());
}

TEST_F(KernelLifecycleTest, SecondRegistrationOfAnIdIsRefused)
{
    AddModules({Descriptor(1, "Alpha", 0)});
    CModuleContainer* first = host.Kernel().FindModule(1);
    DebugPrintCapture capture;
    AddModules({Descriptor(1, "Other", 1)});
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Error, module already exists [0x0001]\r\n"}));
    EXPECT_EQ(host.Kernel().FindModule(1), first);
    EXPECT_EQ(first->GetName(), "Alpha");

    std::vector<uint16_t> walked;
    AddModules({Descriptor(0x38, "Main", 1), Descriptor(4, "Beta", 0)});
    ModuleCursor cursor;
    for (CModuleContainer* c = host.Kernel().GetFirstModule(cursor); c; c = host.Kernel().GetNextModule(cursor))
        walked.push_back(c->GetModuleId());
    EXPECT_EQ(walked, (std::vector<uint16_t>{1, 4, 0x38}));
}

}  // namespace
}  // namespace ravelo::test
