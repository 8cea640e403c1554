// Routing by computer, process and module: delivery, synchronous requests and
// what happens to messages whose destination does not exist.

#include <gtest/gtest.h>

#include "framework/kernel/Computer.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Process.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

// Runs a kernel with three started modules and one that is only registered, posts messages with
// varying module, kernel and computer numbers, and reads the outcome from a journal of text
// entries. In the request tests Alpha asks another place synchronously and its journal entry
// carries the answer. Broadcast and drop tests first wait for entries that must appear and only
// then look for those that must not, since an absence means nothing before the messages were
// handled. The registry tests need no running kernel: they feed byte buffers to computer objects
// and compare what these hold or write back.
class KernelRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both are reached through free functions and outlive a single test. An entry left by an
        // earlier test could satisfy a wait at once, so they are emptied before the kernel starts.
        TheJournal().Clear();
        LateModules().clear();
        ASSERT_TRUE(host.StartReady());
        // Alpha, Beta and Main are started; Gamma is registered only.
        for (const auto& d : {Descriptor(1, "Alpha", 0), Descriptor(4, "Beta", 0), Descriptor(5, "Gamma", 0),
                              Descriptor(0x38, "Main", 1)})
            host.Kernel().AddModule(d);
        for (uint16_t id : {1, 4, 0x38})
            host.Kernel().StartModule(id, true);
        // Starting a module is not finished when StartModule returns. Without this wait a test
        // could post to a module that does not take messages yet.
        ASSERT_TRUE(host.RunUntil([&] { return host.initialized.size() == 3; }));
    }
    void TearDown() override { host.ShutDown(); }

    // Alpha sends a synchronous ping with value 41 to the address.
    void AskFromAlpha(uint16_t module, uint32_t kernel, int64_t computer)
    {
        // Sent to module 1 with kernel and computer 0, the short form of a local address. The
        // place to be asked travels in the payload instead.
        auto* ask = new CMessage(kAsk, 1, 0, 0);
        // Target module, kernel and computer, then the number to send. An answered request comes
        // back as 42, one more than the 41 sent here.
        ask->Write(module).Write(kernel).Write(computer).Write(static_cast<uint32_t>(41));
        PostFromTest(host.Kernel(), ask);
    }

    // Keeps the host running while it searches the journal, for at most ten seconds. If no entry
    // turns up the result stays empty and the caller's comparison fails.
    std::string AskResult()
    {
        std::string result;
        host.RunUntil(
            [&] {
                // Searching backwards from position 0 can match only at the very start, so this is
                // a prefix test.
                for (const auto& e : TheJournal().Entries())
                    if (e.rfind("asked:1:", 0) == 0) {
                        // The prefix "asked:1:" has eight characters, so "asked:1:42:prompt"
                        // leaves "42:prompt".
                        result = e.substr(8);
                        return true;
                    }
                return false;
            },
            10s);
        return result;
    }

    // Declared before the host, hence constructed first and destroyed last: the kernel never
    // outlives its environment.
    TestEnvironment env;
    TestHost host;
};

// Kernel and computer are kept as choices, not numbers, because the real process id comes from the
// environment, which does not exist yet when the table is built.
struct RequestCase {
    const char* name;
    uint16_t module;
    enum { kRealKernel, kZeroKernel, kOtherKernel } kernel;
    enum { kRealComputer, kZeroComputer, kOtherComputer } computer;
    const char* expected;
};

// Uses WithParamInterface because the fixture already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class KernelRequestTest : public KernelRoutingTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(KernelRequestTest, EveryRequestIsAnsweredPromptly)
{
    const RequestCase& c = GetParam();
    uint32_t kernel = c.kernel == RequestCase::kRealKernel   ? env.Pid()
                      : c.kernel == RequestCase::kZeroKernel ? 0
                                                             : 0x7FFF0001u;
    int64_t computer = c.computer == RequestCase::kRealComputer   ? kTestComputer
                       : c.computer == RequestCase::kZeroComputer ? 0
                                                                  : 0x0000AABBCCDDEEFFll;
    // Both numbers go into the payload of the question. The zero choices must give the same answer
    // as the real ones, as the first two cases show.
    AskFromAlpha(c.module, kernel, computer);
    EXPECT_EQ(AskResult(), c.expected);
}

// A destination that cannot answer must yield null promptly, not leave the asking module waiting.
// Module 77 is not registered at all, module 5 is registered but not started, and the last two
// cases address module 0.
INSTANTIATE_TEST_SUITE_P(
    Destinations, KernelRequestTest,
    ::testing::Values(
        RequestCase{"OwnThreadModule", 4, RequestCase::kRealKernel, RequestCase::kRealComputer, "42:prompt"},
        RequestCase{"ShortAddress", 4, RequestCase::kZeroKernel, RequestCase::kZeroComputer, "42:prompt"},
        RequestCase{"HostThreadModule", 0x38, RequestCase::kRealKernel, RequestCase::kRealComputer, "42:prompt"},
        RequestCase{"MissingModule", 77, RequestCase::kRealKernel, RequestCase::kRealComputer, "null:prompt"},
        RequestCase{"ModuleNotStarted", 5, RequestCase::kRealKernel, RequestCase::kRealComputer, "null:prompt"},
        RequestCase{"UnknownProcess", 4, RequestCase::kOtherKernel, RequestCase::kRealComputer, "null:prompt"},
        RequestCase{"UnknownComputer", 4, RequestCase::kRealKernel, RequestCase::kOtherComputer, "null:prompt"},
        RequestCase{"OtherKernelOfUnknownComputer", 0, RequestCase::kOtherKernel, RequestCase::kOtherComputer,
                    "null:prompt"},
        RequestCase{"KernelCommandWithoutAnswer", 0, RequestCase::kZeroKernel, RequestCase::kZeroComputer,
                    "null:prompt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KernelRoutingTest, RequestToAModuleThatStoppedIsAnswered)
{
    host.Kernel().StartModule(4, false);
    // The stop takes effect later than the call. Asking earlier could still reach the running
    // module and get 42 instead of null.
    ASSERT_TRUE(host.RunUntil([&] { return !host.Kernel().FindModule(4)->IsActive(); }));
    AskFromAlpha(4, env.Pid(), kTestComputer);
    EXPECT_EQ(AskResult(), "null:prompt");
}

struct DeliveryCase {
    const char* name;
    bool realKernel;
    bool realComputer;
};

class KernelDeliveryTest : public KernelRoutingTest, public ::testing::WithParamInterface<DeliveryCase> {};

// The four cases combine zero and real numbers for kernel and computer. Zero means the local one,
// so each combination must arrive at module 4.
TEST_P(KernelDeliveryTest, ShortAndFullAddressesReachTheLocalModule)
{
    const DeliveryCase& c = GetParam();
    PostFromTest(host.Kernel(),
                 new CMessage(kSilent, 4, c.realKernel ? env.Pid() : 0, c.realComputer ? kTestComputer : 0));
    EXPECT_TRUE(TheJournal().WaitFor("silent:4"));
}

INSTANTIATE_TEST_SUITE_P(Addresses, KernelDeliveryTest,
                         ::testing::Values(DeliveryCase{"Zero", false, false}, DeliveryCase{"RealKernel", true, false},
                                           DeliveryCase{"RealComputer", false, true}, DeliveryCase{"Real", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KernelRoutingTest, CommandForKernelZeroRunsWhateverComputerItNames)
{
    // A local broadcast addressed to kernel 0 of another PC is still this
    // kernel's command; it reaches the started modules only, as the type
    // its context names.
    auto* broadcast = new CMessage(BROADCAST_LOCAL_MESSAGE, 0, 0, 0x0000AABBCCDDEEFFll);
    broadcast->SetContext(ADD_LOG);
    CLogItem item("broadcast", "to everybody", 100, 0);
    *broadcast << item;
    PostFromTest(host.Kernel(), broadcast);
    // Module ids appear in decimal in the journal, so 0x38 is found under "log:56:".
    ASSERT_TRUE(host.RunUntil([&] {
        return TheJournal().Has("log:1:broadcast") && TheJournal().Has("log:4:broadcast") &&
               TheJournal().Has("log:56:broadcast");
    }));
    // The condition is never true, so this simply runs the host for 30 ms. It gives a wrong
    // delivery to module 5 the time to show before its absence is checked.
    host.RunUntil([] { return false; }, 30ms);
    EXPECT_FALSE(TheJournal().Has("log:5:broadcast"));
}

TEST_F(KernelRoutingTest, AKernelCommandIsNeverBroadcast)
{
    // The modules would stop: only the kernel itself tells them to.
    for (const uint16_t type : {BROADCAST_LOCAL_MESSAGE, BROADCAST_REMOTE_MESSAGE}) {
        auto* broadcast = new CMessage(type, 0, 0, 0);
        // The context names the type that the modules would receive, so a broadcast that went
        // through would reach them as a stop.
        broadcast->SetContext(MODULE_STOP);
        PostFromTest(host.Kernel(), broadcast);
    }
    // Posted last as a marker. Its arrival also shows that module 4 still takes messages after
    // both broadcasts.
    PostFromTest(host.Kernel(), new CMessage(kSilent, 4, 0, 0));
    ASSERT_TRUE(TheJournal().WaitFor("silent:4"));
    // Leaves time for a wrongly delivered stop to take effect before the modules are examined.
    host.RunUntil([] { return false; }, 30ms);
    for (const uint16_t id : {1, 4, 0x38})
        EXPECT_TRUE(host.Kernel().FindModule(id)->IsActive()) << id;
}

TEST_F(KernelRoutingTest, RemoteLogItemsReachEveryStartedModuleAsLogItems)
{
    // No context is set here, unlike in a local broadcast: the type alone makes the kernel hand
    // the item on, and the modules record it just like a local log item.
    auto* remote = new CMessage(ADD_LOG_REMOTE, 0, 0, 0);
    CLogItem item("fromserver", "a server line", 100, 0);
    *remote << item;
    PostFromTest(host.Kernel(), remote);
    ASSERT_TRUE(host.RunUntil([&] {
        return TheJournal().Has("log:1:fromserver") && TheJournal().Has("log:4:fromserver") &&
               TheJournal().Has("log:56:fromserver");
    }));
    EXPECT_FALSE(TheJournal().Has("log:5:fromserver"));
}

TEST_F(KernelRoutingTest, MessagesForUnknownPlacesAreDroppedSilently)
{
    // Begins before the first message is posted, because dropping one must not print anything
    // either.
    DebugPrintCapture capture;
    PostFromTest(host.Kernel(), new CMessage(kSilent, 77, 0, 0));
    PostFromTest(host.Kernel(), new CMessage(kSilent, 4, 0, 0x0000AABBCCDDEEFFll));
    PostFromTest(host.Kernel(), new CMessage(kSilent, 0, 0x7FFF0001u, 0x0000AABBCCDDEEFFll));
    PostFromTest(host.Kernel(), new CMessage(kSilent, 5, 0, 0));  // registered, not started
    PostFromTest(host.Kernel(), new CMessage(kSilent, 1, 0, 0));  // marks the end
    ASSERT_TRUE(TheJournal().WaitFor("silent:1"));
    host.RunUntil([] { return false; }, 20ms);
    // The journal was emptied before the kernel started, not after, so the entries of the start
    // are still in it and have to be allowed.
    for (const auto& e : TheJournal().Entries())
        EXPECT_TRUE(e == "silent:1" || e.rfind("changed:", 0) == 0 || e.rfind("init:", 0) == 0) << e;
    EXPECT_TRUE(capture.Texts().empty()) << capture.Joined();
}

// --- The registry below the kernel -------------------------------------------

class RegistryTest : public ::testing::Test {
protected:
    TestEnvironment env;
};

// Copies exactly the written length, so that comparing two results checks size as well as content.
std::vector<uint8_t> Bytes(CTTBuffer& b) { return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength()); }

// A computer description as a linked kernel writes it, after its id.
void WriteRemoteDescription(CTTBuffer& b)
{
    b.Write(static_cast<uint32_t>(0x0A00000A));  // address
    b.Write(static_cast<uint32_t>(2));           // processes
    // A process is its id, a product byte and the number of its modules. Each module follows as a
    // two-byte id, its name and two four-byte numbers, the second of which GetActive returns.
    b.Write(static_cast<uint32_t>(300)).Write(static_cast<uint8_t>(22)).Write(static_cast<uint32_t>(1));
    b.Write(static_cast<uint16_t>(5))
        .WriteText("Result Manager")
        .Write(static_cast<uint32_t>(0))
        .Write(static_cast<uint32_t>(1));
    // This process has a module 5 too, so a search that names no kernel has to choose between two.
    b.Write(static_cast<uint32_t>(700)).Write(static_cast<uint8_t>(22)).Write(static_cast<uint32_t>(2));
    b.Write(static_cast<uint16_t>(5))
        .WriteText("Other Five")
        .Write(static_cast<uint32_t>(1))
        .Write(static_cast<uint32_t>(0));
    b.Write(static_cast<uint16_t>(0x38))
        .WriteText("Main Module")
        .Write(static_cast<uint32_t>(1))
        .Write(static_cast<uint32_t>(1));
}

TEST_F(RegistryTest, ConfigurationReadsBackAsItWasWritten)
{
    // The id is given here because the description starts after it. The address is 0 and is filled
    // in by reading.
    CComputer computer(nullptr, nullptr, 0x1234, 0);
    CTTBuffer in(1024);
    WriteRemoteDescription(in);
    // Writing leaves the position at the end; reading has to begin at the first byte.
    in.Rewind();
    computer.ReadConfiguration(in, CComputer::kAnyKernel);
    ASSERT_FALSE(in.IsReadFailed());

    ASSERT_EQ(computer.GetProcessCount(), 2);
    CProcess* p300 = computer.FindProcess(300);
    ASSERT_NE(p300, nullptr);
    EXPECT_EQ(p300->GetProductId(), 22);
    EXPECT_EQ(p300->GetLink(), nullptr);
    CModuleContainer* rm = computer.FindModule(300, 5);
    ASSERT_NE(rm, nullptr);
    EXPECT_EQ(rm->GetName(), "Result Manager");
    EXPECT_EQ(rm->GetActive(), 1u);
    EXPECT_EQ(rm->GetComputerId(), 0x1234);
    EXPECT_EQ(rm->GetKernelId(), 300u);
    // The active number was merely read from the description. It does not make the entry a running
    // module of this program.
    EXPECT_FALSE(rm->IsRunning());

    // Any kernel: the lower kernel id wins; a named kernel looks only there.
    EXPECT_EQ(computer.FindModule(CComputer::kAnyKernel, 5), rm);
    EXPECT_EQ(computer.FindModule(700, 5)->GetName(), "Other Five");
    EXPECT_EQ(computer.FindModule(CComputer::kAnyKernel, 0x38)->GetName(), "Main Module");
    EXPECT_EQ(computer.FindModule(0, 5), nullptr);  // no local process here
    EXPECT_EQ(computer.FindModule(301, 5), nullptr);

    // Write puts the computer id in front and then uses the layout that was read, so the expected
    // bytes are the id followed by the same description.
    CTTBuffer out(1024);
    computer.Write(out, false);
    CTTBuffer expected(1024);
    expected.Write(static_cast<int64_t>(0x1234));
    WriteRemoteDescription(expected);
    EXPECT_EQ(Bytes(out), Bytes(expected));
}

TEST_F(RegistryTest, FromASenderOnlyItsOwnProcessIsTaken)
{
    // The sender's own process, another one it names, one it does not name.
    for (const uint32_t sender : {700u, 300u, 999u}) {
        SCOPED_TRACE(sender);
        CComputer computer(nullptr, nullptr, 0x1234, 0);
        CTTBuffer in(1024);
        WriteRemoteDescription(in);
        // Lies directly behind the description. If a skipped process were not read to its end, the
        // next read would return something else.
        in.Write(static_cast<uint32_t>(0xC0FFEE));  // what follows the description
        in.Rewind();
        computer.ReadConfiguration(in, sender);
        uint32_t after = 0;
        in.Read(after);
        EXPECT_EQ(after, 0xC0FFEEu) << "the processes read past are read whole";
        EXPECT_EQ(computer.GetProcessCount(), sender == 999u ? 0 : 1);
        EXPECT_EQ(computer.FindProcess(300) != nullptr, sender == 300u);
        EXPECT_EQ(computer.FindProcess(700) != nullptr, sender == 700u);
        // The address is taken whichever sender is named, even for 999, where no process is kept.
        EXPECT_EQ(computer.GetIpAddress(), 0x0A00000Au);
    }
}

TEST_F(RegistryTest, UnknownProcessStartsWithUnknownProduct)
{
    CComputer computer(nullptr, nullptr, 0x1234, 0x0A00000A);
    CProcess* p = computer.GetOrCreateProcess(42);
    EXPECT_EQ(p->GetProductId(), CProcess::kUnknownProduct);
    EXPECT_EQ(computer.GetOrCreateProcess(42), p);
    // An entry needs an existing process: 42 was created above, whereas 43 is unknown and gives
    // null.
    EXPECT_NE(computer.CreateModuleEntry(42, 9), nullptr);
    EXPECT_EQ(computer.CreateModuleEntry(43, 9), nullptr);
}

TEST_F(RegistryTest, DescriptionsOfMissingProcesses)
{
    CComputer computer(nullptr, nullptr, 0x1234, 0x0A00000A);
    CTTBuffer single(64);
    // Process 99 does not exist, yet the description stays well formed: a leading 1, the
    // computer's id and address, and a process count of 0. Write, used further down, has no such
    // leading number.
    computer.WriteProcess(single, 99, false);
    CTTBuffer expected(64);
    expected.Write(static_cast<uint32_t>(1))
        .Write(static_cast<int64_t>(0x1234))
        .Write(static_cast<uint32_t>(0x0A00000A))
        .Write(static_cast<uint32_t>(0));
    EXPECT_EQ(Bytes(single), Bytes(expected));

    CTTBuffer localOnly(64);
    computer.Write(localOnly, true);
    CTTBuffer expectedLocal(64);
    expectedLocal.Write(static_cast<int64_t>(0x1234))
        .Write(static_cast<uint32_t>(0x0A00000A))
        .Write(static_cast<uint32_t>(0));
    EXPECT_EQ(Bytes(localOnly), Bytes(expectedLocal));
}

TEST_F(RegistryTest, MarkInactiveClearsTheEntriesForGood)
{
    CComputer computer(nullptr, nullptr, 0x1234, 0);
    CTTBuffer in(1024);
    WriteRemoteDescription(in);
    in.Rewind();
    computer.ReadConfiguration(in, CComputer::kAnyKernel);

    CTTBuffer out(1024);
    // Passing true writes the modules of process 300 as inactive and also changes the stored
    // entries.
    computer.WriteProcess(out, 300, true);
    // Skips to the active number of the first module: 20 bytes for the leading number, computer
    // id, address and process count, 9 for process id, product and module count, 2 for the module
    // id, 4 and 14 for the length and letters of "Result Manager", and 4 for the number before it,
    // together 53.
    out.SetPosition(4 + 8 + 4 + 4 + 4 + 1 + 4 + 2 + 4 + 14 + 4);
    // Starts at a value other than 0, so a read that delivers nothing cannot pass as inactive.
    uint32_t active = 7;
    out.Read(active);
    EXPECT_EQ(active, 0u);
    EXPECT_EQ(computer.FindModule(300, 5)->GetActive(), 0u);
}

TEST_F(RegistryTest, AnotherKernelsPictureNeverReplacesLocalContainers)
{
    CComputer computer(nullptr, nullptr, kTestComputer, 0);
    CProcess* local = computer.CreateLocalProcess();
    ModuleDescriptor d = Descriptor(5, "Local Five", 1);
    local->AddModule(d);
    // Kept to compare identity later: the container itself must survive, not just one with an
    // equal name.
    CModuleContainer* mine = local->FindModule(5);

    CTTBuffer in(256);
    // Describes a process with this program's own id, holding a module 5 under another name.
    // Taking it over would replace a container that the local kernel uses.
    in.Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(1)).Write(env.Pid()).Write(static_cast<uint8_t>(22));
    in.Write(static_cast<uint32_t>(1))
        .Write(static_cast<uint16_t>(5))
        .WriteText("Impostor")
        .Write(static_cast<uint32_t>(0))
        .Write(static_cast<uint32_t>(1));
    in.Rewind();
    computer.ReadConfiguration(in, CComputer::kAnyKernel);
    EXPECT_EQ(local->FindModule(5), mine);
    EXPECT_EQ(mine->GetName(), "Local Five");
    EXPECT_EQ(computer.CreateModuleEntry(env.Pid(), 5), nullptr);
    // Kernel 0 stands for the local process, so both searches must end at the same container.
    EXPECT_EQ(computer.FindModule(0, 5), mine);
    EXPECT_EQ(computer.FindModule(env.Pid(), 5), mine);
}

}  // namespace
}  // namespace ravelo::test
