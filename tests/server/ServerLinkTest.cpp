// RaveloServer and the programs that link to it. A raw kernel-link client on the loopback tries
// what a hostile host on the timing network could: as another computer (127.0.0.2, which the
// server, whose address is 127.0.0.1, takes for one) or as this one, with its header and its hello
// naming whoever it likes. After each attempt a console is still served as before and nothing
// has changed on disk. Then the flows the server keeps: a console on its computer shuts it down,
// consoles elsewhere link without a password and log through it, or prove the password it has.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/kernel/KernelSettings.h"
#include "framework/kernel/LogItem.h"
#include "server/WebFileManager.h"
#include "tests/support/Files.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/RawLink.h"
#include "tests/support/RemotePassword.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

constexpr int64_t kServerComputer = 0x0000123456789ABCll;
constexpr int64_t kAttackerComputer = 0x0000EE0000EE00EEll;
constexpr int64_t kWatcherComputer = 0x0000CC0000CC00CCll;
constexpr uint32_t kHere = 0x7F000001;       // the server's own address
constexpr uint32_t kElsewhere = 0x7F000002;  // another computer, to the server
constexpr uint32_t kAttackerKernel = 4242;
constexpr uint32_t kWatcherKernel = 5353;
constexpr uint16_t kConsoleModule = 0x38;
constexpr const char* kPassword = "Tr0ub4dor&3";

std::string SettingsWithPassword(const std::string& remote)
{
    return "<?xml version=\"1.0\"?>\r\n<Kernel><Remote>" + remote + "</Remote></Kernel>\r\n";
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// RaveloServer run from a program folder of its own (its file and a file beside it), so that
// whatever it would store or delete there shows; its computer id is kServerComputer.
class TestServer {
public:
    explicit TestServer(const std::string& settings = {})
    {
        m_program = m_environment.root + "/program/";
        std::filesystem::create_directories(m_program);
        std::filesystem::copy_file(ServerProgram(), m_program + "RaveloServer");
        WriteWholeFile(m_program + "decoy.txt", "left alone");
        if (!settings.empty())
            WriteWholeFile(SettingsFile(), settings);
        m_server = std::make_unique<ChildProgram>(m_environment, m_program + "RaveloServer", "server",
                                                  std::vector<std::string>{}, Variables());
    }
    ~TestServer()
    {
        if (m_server->Running())
            Stop();
    }

    // Listening, and its file server started.
    bool WaitStarted()
    {
        return WaitServerListening(m_environment, m_server, "server", {}, Variables(), m_program + "RaveloServer") ==
                   ServerStart::kListening &&
               WaitUntil([&] { return CanConnect(Port()); }, kProgramWait) && Logged("modulestart");
    }
    uint16_t Port() const { return m_environment.kernelPort; }
    ChildProgram& Program() { return *m_server; }
    // The folders no peer may change: the program's, the documents and the settings; each file
    // by its size and a digest of its bytes, so that a difference reads in a line.
    std::map<std::string, std::string> Disk() const
    {
        std::map<std::string, std::string> disk;
        for (const std::string& folder :
             {m_program, m_environment.root + "/documents/", m_environment.DataFolder() + "Config/"})
            for (const auto& [name, bytes] : FolderSnapshot(folder))
                disk[folder + name] = std::to_string(bytes.size()) + " bytes, " + Hex(std::hash<std::string>{}(bytes));
        return disk;
    }
    std::string SettingsFile() const { return m_environment.DataFolder() + "Config/Server.xml"; }
    // The element text of a setting, "(missing)" when there is none.
    std::string Setting(const std::string& key) const
    {
        CKernelSettings settings;
        std::string value;
        return settings.Load(SettingsFile()) && settings.Get(key, "", value) ? value : "(missing)";
    }
    std::string Log() const { return m_environment.DayLog(); }
    size_t CountLogged(const std::string& key) const { return CountOf(Log(), "\t" + key + "\t"); }
    // Waits until the day's log holds at least count lines of the key.
    bool Logged(const std::string& key, size_t count = 1, std::chrono::milliseconds timeout = kProgramWait) const
    {
        return WaitUntil([&] { return CountLogged(key) >= count; }, timeout);
    }
    int Stop()
    {
        m_server->Signal(SIGTERM);
        return m_server->WaitExit(kProgramWait);
    }

private:
    static std::map<std::string, std::string> Variables()
    {
        return {{"RAVELO_COMPUTER_ID", Hex(static_cast<uint64_t>(kServerComputer))}};
    }

    ServerEnvironment m_environment;
    std::string m_program;
    std::unique_ptr<ChildProgram> m_server;
};

RawHello ConsoleHello(int64_t computer, uint32_t kernel, const char* name)
{
    RawHello hello;
    hello.computerId = computer;
    hello.kernelId = kernel;
    hello.name = name;
    return hello;
}

// Links as a console does: the proof when the server asks for one (and only then), then the
// server's module configuration with its file server.
::testing::AssertionResult LinkAsConsole(RawPeer& console, const std::string& password)
{
    if (!console.Linked())
        return ::testing::AssertionFailure() << "no hello from the server";
    if (!password.empty() && !console.Prove(password))
        return ::testing::AssertionFailure() << "the proof was not accepted";
    // The server's log items and module changes may come first: they go to every program it knows.
    RawFrame first;
    do {
        if (!console.Client().ReadFrame(first))
            return ::testing::AssertionFailure() << "nothing from the server";
    } while (first.type == ADD_LOG_REMOTE || first.type == MODULE_MODIFY_REMOTE || first.type == KEEP_ALIVE);
    if (first.type != MODULE_CONFIGURATION)
        return ::testing::AssertionFailure() << "the server's first frame is of type " << first.type;
    const std::string payload(first.payload.begin(), first.payload.end());
    if (payload.find("File Server") == std::string::npos)
        return ::testing::AssertionFailure() << "the configuration shows no file server";
    return ::testing::AssertionSuccess();
}

// The file server answers a listing of the shared data folder.
::testing::AssertionResult ListsAFolder(RawPeer& console)
{
    static uint32_t requestId = 700;
    ++requestId;
    CTTBuffer request(64);
    request.Write(requestId).Write(CWebFileManager::kSharedDataFolder).WriteText("");
    RawFrame ask = console.To(CWebFileManager::kListFolder, CWebFileManager::kModuleId, &request);
    ask.request = 1;
    RawFrame answer;
    if (!console.Send(ask) || !console.WaitFor(CWebFileManager::kListFolder, answer))
        return ::testing::AssertionFailure() << "no listing";
    RawPayload reply(answer);
    uint32_t id = 0;
    reply.Read(id);
    if (answer.noAnswer != 0 || id != requestId)
        return ::testing::AssertionFailure() << "an empty answer: the file server does not run";
    return ::testing::AssertionSuccess();
}

// A console on another computer that links now.
::testing::AssertionResult ServesAConsole(uint16_t port, const std::string& password)
{
    RawPeer console(port, ConsoleHello(0x0000BB0000BB00BBll, 6464, "newconsole"), kElsewhere);
    ::testing::AssertionResult linked = LinkAsConsole(console, password);
    return linked ? ListsAFolder(console) : linked;
}

struct SModules {
    int processes = 0;
    int modules = 0;
};

// What the server's kernel knows of a computer's programs, from its ALL_MODULES answer.
SModules ProgramsOf(RawPeer& asker, int64_t computerId)
{
    RawFrame ask = asker.To(ALL_MODULES, 0);
    ask.request = 1;
    RawFrame answer;
    SModules found;
    if (!asker.Send(ask) || !asker.WaitFor(ALL_MODULES, answer))
        return {-1, -1};
    RawPayload in(answer);
    ModuleMap modules;
    if (!ReadAllModules(in, modules))
        return {-1, -1};
    for (const auto& [program, ids] : modules) {
        if (program.first == computerId) {
            ++found.processes;
            found.modules += static_cast<int>(ids.size());
        }
    }
    return found;
}

// --- Attacks ------------------------------------------------------------------------------------

struct SAttack {
    TestServer& server;
    RawPeer& attacker;
    RawPeer& watcher;
};

CTTBuffer& Text(CTTBuffer& b, const std::string& text) { return b.WriteText(text); }

void SetPasswordAsKernelZero(SAttack& a)
{
    CTTBuffer p(64);
    Text(p, "taken-over");
    RawFrame f = a.attacker.To(MODIFY_PASSWORD, 0, &p);
    f.destKernel = 0;
    f.destComputer = 0;
    f.sourceKernel = 0;
    f.sourceComputer = 0;
    ASSERT_TRUE(a.attacker.Send(f));
}

void SetPasswordAsTheServer(SAttack& a)
{
    CTTBuffer p(64);
    Text(p, "taken-over");
    RawFrame f = a.attacker.To(MODIFY_PASSWORD, 0, &p, 0);
    f.sourceKernel = a.attacker.Other().kernelId;
    f.sourceComputer = a.attacker.Other().computerId;
    ASSERT_TRUE(a.attacker.Send(f));
}

// One file-server request in the server's name; its answer must say it failed.
void FileRequestFails(SAttack& a, uint16_t type, const std::string& name)
{
    static uint32_t requestId = 100;
    ++requestId;
    CTTBuffer p(256);
    p.Write(requestId).Write(CWebFileManager::kProgramFolder).WriteText(name);
    if (type == CWebFileManager::kStoreFile) {
        const std::string script = "#!/bin/sh\necho taken over\n";
        p.Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(1));
        p.WriteBlock(std::vector<char>(script.begin(), script.end()));
    }
    RawFrame f = a.attacker.To(type, CWebFileManager::kModuleId, &p);
    f.sourceKernel = a.attacker.Other().kernelId;
    f.sourceComputer = a.attacker.Other().computerId;
    f.request = 1;
    RawFrame answer;
    ASSERT_TRUE(a.attacker.Send(f));
    ASSERT_TRUE(a.attacker.WaitFor(type, answer)) << name;
    RawPayload reply(answer);
    uint32_t id = 0;
    uint32_t done = 7;
    reply.Read(id).Read(done);
    EXPECT_EQ(id, requestId);
    EXPECT_EQ(done, 0u) << name;
}

void StoreOverTheProgram(SAttack& a)
{
    FileRequestFails(a, CWebFileManager::kStoreFile, "RaveloServer");
    FileRequestFails(a, CWebFileManager::kStoreFile, "planted.txt");
}

void DeleteInTheProgramFolder(SAttack& a)
{
    FileRequestFails(a, CWebFileManager::kDeleteFile, "decoy.txt");
    FileRequestFails(a, CWebFileManager::kDeleteFile, "RaveloServer");
}

void SendCommand(SAttack& a, uint16_t type, uint32_t value)
{
    CTTBuffer p(8);
    p.Write(value);
    ASSERT_TRUE(a.attacker.Send(a.attacker.To(type, 0, &p, 0)));
}

void RequestShutdown(SAttack& a) { SendCommand(a, REQUEST_SHUTDOWN, 1); }
void ResolveKernels(SAttack& a) { ASSERT_TRUE(a.attacker.Send(a.attacker.To(RESOLVE_KERNELS, 0, nullptr, 0))); }
void EnableKorConnection(SAttack& a) { SendCommand(a, MODIFY_KOR_CONNECTION, 1); }

// The password is set from this computer while the attacker is linked; what the attacker then
// asks is asked of a server with a password.
void EnableKorConnectionOnceThereIsAPassword(SAttack& a)
{
    RawPeer local(a.server.Port(), ConsoleHello(kServerComputer, 7171, "localconsole"), kHere);
    ASSERT_TRUE(LinkAsConsole(local, ""));
    CTTBuffer p(64);
    p.WriteText(kPassword);
    ASSERT_TRUE(local.Send(local.To(MODIFY_PASSWORD, 0, &p, 0)));
    // Answered after the password change, which came first on the same link.
    EXPECT_GE(ProgramsOf(local, kServerComputer).processes, 1);
    EnableKorConnection(a);
}

// A proof that fails leaves the link guarded until it is given up; what it sends meanwhile is
// never taken.
void EnableKorConnectionUnproven(SAttack& a)
{
    EXPECT_FALSE(a.attacker.Prove("not the password"));
    EnableKorConnection(a);
    ASSERT_TRUE(a.server.Logged("connectionnoproof"));
}

void Broadcast(SAttack& a, uint16_t type, uint16_t context)
{
    CTTBuffer p(8);
    p.Write(static_cast<uint32_t>(1));
    RawFrame f = a.attacker.To(type, 0, &p, 0);
    f.context = context;
    ASSERT_TRUE(a.attacker.Send(f));
}

void ShutDownEveryConsole(SAttack& a) { Broadcast(a, BROADCAST_REMOTE_MESSAGE, REQUEST_SHUTDOWN); }
void StopEveryModule(SAttack& a) { Broadcast(a, BROADCAST_LOCAL_MESSAGE, MODULE_STOP); }

// What only a kernel tells its own modules, told to the file server as if by a kernel.
void TellTheFileServer(SAttack& a, uint16_t type)
{
    RawFrame f = a.attacker.To(type, CWebFileManager::kModuleId, nullptr, 0);
    ASSERT_TRUE(a.attacker.Send(f));
}
void StopTheFileServer(SAttack& a) { TellTheFileServer(a, MODULE_STOP); }
void AskTheFileServerToShutDown(SAttack& a) { TellTheFileServer(a, SHUTDOWN_REQUESTED); }

// A kernel command for the watcher's kernel, through the server: passed on, it would reach the
// console as the server's.
void ShutDownAConsoleThroughTheServer(SAttack& a)
{
    CTTBuffer p(8);
    p.Write(static_cast<uint32_t>(1));
    RawFrame f = a.attacker.To(REQUEST_SHUTDOWN, 0, &p, 0);
    f.destKernel = kWatcherKernel;
    f.destComputer = kWatcherComputer;
    ASSERT_TRUE(a.attacker.Send(f));
}

// A module change reported for the watcher's program: the server's picture of it stays.
void ChangeAnotherProgramsModules(SAttack& a)
{
    CTTBuffer p(64);
    p.Write(kWatcherComputer).Write(htonl(kElsewhere)).Write(kWatcherKernel);
    p.Write(static_cast<uint16_t>(5)).WriteText("Fake").Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(1));
    ASSERT_TRUE(a.attacker.Send(a.attacker.To(MODULE_MODIFY_REMOTE, 0, &p, 0)));
    // Answered after the change, which came first on the same link.
    EXPECT_EQ(ProgramsOf(a.attacker, kWatcherComputer).modules, 0);
}

// 100 registrations, for the watcher's address as the header claims: the events come to the
// attacker, 64 of them, and none is left once its link has gone.
void HundredTimers(SAttack& a)
{
    for (int64_t key = 1; key <= 100; ++key) {
        CTTBuffer p(16);
        p.Write(key).Write(static_cast<int32_t>(100));
        RawFrame f = a.attacker.To(TIMER_MESSAGES, 0, &p);
        f.sourceKernel = kWatcherKernel;
        f.sourceComputer = kWatcherComputer;
        ASSERT_TRUE(a.attacker.Send(f));
    }
    std::set<int64_t> keys;
    auto collect = [&](const std::vector<RawFrame>& frames) {
        for (const RawFrame& f : frames) {
            if (f.type != TIMER_EVENT)
                continue;
            EXPECT_EQ(f.destKernel, kAttackerKernel);
            EXPECT_EQ(f.destComputer, kAttackerComputer);
            RawPayload in(f);
            int64_t key = 0;
            in.Read(key);
            keys.insert(key);
        }
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            collect(a.attacker.ReadFor(50ms));
            return keys.size() >= CKernelThread::kMaxLinkTimers;
        },
        kProgramWait));
    collect(a.attacker.ReadFor(500ms));
    EXPECT_EQ(keys.size(), CKernelThread::kMaxLinkTimers);

    const size_t closed = a.server.CountLogged("connectionclose");
    a.attacker.Client().Close();
    ASSERT_TRUE(a.server.Logged("connectionclose", closed + 1));
    RawPeer again(a.server.Port(), a.attacker.Own(), kElsewhere);
    ASSERT_TRUE(again.Linked());
    for (const RawFrame& f : again.ReadFor(600ms))
        EXPECT_NE(f.type, TIMER_EVENT) << "a registration outlived its link";
}

// A configuration that lists 1,000 programs for the attacker's computer: the server takes its
// sender's own and lets it go with the link.
void ThousandPrograms(SAttack& a)
{
    CTTBuffer p(64 * 1024);
    p.Write(kAttackerComputer).Write(htonl(kElsewhere)).Write(static_cast<uint32_t>(1000));
    for (uint32_t i = 0; i < 1000; ++i) {
        p.Write(i == 0 ? kAttackerKernel : 100000 + i).Write(static_cast<uint8_t>(22)).Write(static_cast<uint32_t>(1));
        p.Write(static_cast<uint16_t>(5))
            .WriteText("Fake")
            .Write(static_cast<uint32_t>(0))
            .Write(static_cast<uint32_t>(1));
    }
    p.Write(static_cast<uint32_t>(0));
    ASSERT_TRUE(a.attacker.Send(a.attacker.To(MODULE_CONFIGURATION, 0, &p, 0)));

    SModules known;
    EXPECT_TRUE(WaitUntil(
        [&] {
            known = ProgramsOf(a.watcher, kAttackerComputer);
            return known.modules > 0;
        },
        kProgramWait));
    EXPECT_EQ(known.processes, 1);
    EXPECT_EQ(known.modules, 1);

    const size_t closed = a.server.CountLogged("connectionclose");
    a.attacker.Client().Close();
    ASSERT_TRUE(a.server.Logged("connectionclose", closed + 1));
    EXPECT_EQ(ProgramsOf(a.watcher, kAttackerComputer).processes, 0);
}

struct AttackCase {
    const char* name;
    uint32_t from;         // the attacker's loopback address
    int64_t computer;      // the computer its hello names
    uint32_t programType;  // the program type its hello names
    bool serverPassword;   // the server has kPassword from the start
    void (*attack)(SAttack&);
    const char* logged;  // the log line that reports the refusal
    bool passwordAfter;  // the server has kPassword afterwards
};

class ServerUnderAttackTest : public ::testing::TestWithParam<AttackCase> {};

TEST_P(ServerUnderAttackTest, StillServesAConsoleAndNothingChangesOnDisk)
{
    const AttackCase& c = GetParam();
    TestServer server(c.serverPassword ? SettingsWithPassword(TestVerifierText(kPassword)) : "");
    ASSERT_TRUE(server.WaitStarted()) << server.Program().Err();
    const auto before = server.Disk();
    const std::string password = c.serverPassword ? kPassword : "";

    RawPeer watcher(server.Port(), ConsoleHello(kWatcherComputer, kWatcherKernel, "watcher"), kElsewhere);
    ASSERT_TRUE(LinkAsConsole(watcher, password));
    RawHello hello = ConsoleHello(c.computer, kAttackerKernel, "attacker");
    hello.programType = c.programType;
    RawPeer attacker(server.Port(), hello, c.from);
    ASSERT_TRUE(attacker.Linked());
    SAttack a{server, attacker, watcher};
    c.attack(a);
    if (c.logged != nullptr) {
        EXPECT_TRUE(server.Logged(c.logged)) << server.Log();
    }

    // Nobody spoke to the console in the server's name.
    for (const RawFrame& f : watcher.ReadFor(300ms)) {
        EXPECT_NE(f.type, REQUEST_SHUTDOWN);
        EXPECT_NE(f.type, MODULE_STOP);
        EXPECT_NE(f.type, TIMER_EVENT);
    }
    EXPECT_TRUE(ListsAFolder(watcher));
    attacker.Client().Close();
    EXPECT_TRUE(ServesAConsole(server.Port(), c.passwordAfter ? kPassword : ""));
    EXPECT_TRUE(server.Program().Running());
    EXPECT_EQ(server.Disk(), before);

    ASSERT_EQ(server.Stop(), 0) << server.Program().Err();
    if (c.passwordAfter) {
        EXPECT_TRUE(IsVerifierOf(server.Setting("Remote"), kPassword));
    } else {
        EXPECT_EQ(server.Setting("Remote"), "");
    }
    EXPECT_NE(server.Setting("KORConnection"), "enabled");
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, ServerUnderAttackTest,
    ::testing::Values(
        AttackCase{"PasswordAsKernelZero", kElsewhere, kServerComputer, 3, false, &SetPasswordAsKernelZero,
                   "commandrefused", false},
        AttackCase{"PasswordAsTheServer", kElsewhere, kServerComputer, 3, false, &SetPasswordAsTheServer,
                   "commandrefused", false},
        AttackCase{"StoreOverTheProgram", kElsewhere, kServerComputer, 3, false, &StoreOverTheProgram, "filerefused",
                   false},
        AttackCase{"StoreOverTheProgramFromThisComputer", kHere, kServerComputer, 3, false, &StoreOverTheProgram,
                   "filerefused", false},
        AttackCase{"DeleteInTheProgramFolder", kElsewhere, kServerComputer, 3, false, &DeleteInTheProgramFolder,
                   "filerefused", false},
        AttackCase{"DeleteInTheProgramFolderFromThisComputer", kHere, kServerComputer, 3, false,
                   &DeleteInTheProgramFolder, "filerefused", false},
        AttackCase{"RequestShutdown", kElsewhere, kAttackerComputer, 3, false, &RequestShutdown, "commandrefused",
                   false},
        AttackCase{"RequestShutdownNamingThisComputer", kElsewhere, kServerComputer, 3, false, &RequestShutdown,
                   "commandrefused", false},
        AttackCase{"ResolveKernels", kElsewhere, kAttackerComputer, 3, false, &ResolveKernels, "commandrefused", false},
        AttackCase{"KorConnectionFromAServer", kElsewhere, kAttackerComputer, 0, false, &EnableKorConnection,
                   "commandrefused", false},
        AttackCase{"KorConnectionOnceThereIsAPassword", kElsewhere, kAttackerComputer, 3, false,
                   &EnableKorConnectionOnceThereIsAPassword, "commandrefused", true},
        AttackCase{"KorConnectionUnproven", kElsewhere, kAttackerComputer, 3, true, &EnableKorConnectionUnproven,
                   "linkproofrefused", true},
        AttackCase{"ShutDownEveryConsole", kElsewhere, kAttackerComputer, 3, false, &ShutDownEveryConsole,
                   "commandrefused", false},
        AttackCase{"StopEveryModule", kElsewhere, kAttackerComputer, 3, false, &StopEveryModule, "commandrefused",
                   false},
        AttackCase{"StopTheFileServer", kElsewhere, kAttackerComputer, 3, false, &StopTheFileServer, "commandrefused",
                   false},
        AttackCase{"AskTheFileServerToShutDown", kElsewhere, kAttackerComputer, 3, false, &AskTheFileServerToShutDown,
                   "commandrefused", false},
        AttackCase{"ShutDownAConsoleThroughTheServer", kElsewhere, kAttackerComputer, 3, false,
                   &ShutDownAConsoleThroughTheServer, "commandrefused", false},
        AttackCase{"ChangeAnotherProgramsModules", kElsewhere, kAttackerComputer, 3, false,
                   &ChangeAnotherProgramsModules, "commandrefused", false},
        AttackCase{"HundredTimers", kElsewhere, kAttackerComputer, 3, false, &HundredTimers, "commandrefused", false},
        AttackCase{"ThousandPrograms", kElsewhere, kAttackerComputer, 3, false, &ThousandPrograms, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Flows the server keeps ----------------------------------------------------------------------

// A console kernel in this process, on the server's computer or on another.
class ConsoleHost : public TestHost {
public:
    void OnLinkOpened(uint8_t, uint32_t, std::string, int64_t, uint32_t, uint32_t) override { ++linked; }
    int linked = 0;
};

struct ShutdownCase {
    const char* name;
    int64_t computer;
    bool obeyed;
};

class ConsoleShutdownTest : public ::testing::TestWithParam<ShutdownCase> {};

// REQUEST_SERVER_SHUTDOWN in a console whose server runs on its computer: the console asks its
// linked kernels to shut down; the server does so for a console on its computer only.
TEST_P(ConsoleShutdownTest, OnlyAConsoleOnTheServersComputerShutsItDown)
{
    const ShutdownCase& c = GetParam();
    TestServer server;
    ASSERT_TRUE(server.WaitStarted()) << server.Program().Err();
    TestEnvironment env(CPackage::kProgramConsole);
    env.Package().SetComputerId(static_cast<uint64_t>(c.computer));
    ConsoleHost console;
    ASSERT_TRUE(console.StartReady());
    console.Kernel().OpenConnection(htonl(kHere), server.Port());
    ASSERT_TRUE(console.RunUntil([&] { return console.linked == 1; }, kProgramWait));

    auto* ask = new CMessage(REQUEST_SERVER_SHUTDOWN, 0, 0, 0);
    ask->Write(static_cast<uint32_t>(0));
    console.Kernel().Post(ask);
    if (c.obeyed) {
        EXPECT_EQ(server.Program().WaitExit(kProgramWait), 0) << server.Program().Err();
    } else {
        EXPECT_TRUE(server.Logged("commandrefused")) << server.Log();
        EXPECT_TRUE(server.Program().Running());
        EXPECT_TRUE(ServesAConsole(server.Port(), ""));
    }
    EXPECT_TRUE(console.ShutDown());
}

INSTANTIATE_TEST_SUITE_P(Consoles, ConsoleShutdownTest,
                         ::testing::Values(ShutdownCase{"OnTheServersComputer", kServerComputer, true},
                                           ShutdownCase{"OnAnotherComputer", kWatcherComputer, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a password (the server says so once) a console elsewhere links, and its log item is
// written into the server's day file and comes back to the consoles.
TEST(ServerLinkTest, AConsoleElsewhereLinksWithoutAPasswordAndLogsThroughTheServer)
{
    TestServer server;
    ASSERT_TRUE(server.WaitStarted()) << server.Program().Err();
    RawPeer console(server.Port(), ConsoleHello(kWatcherComputer, kWatcherKernel, "console"), kElsewhere);
    ASSERT_TRUE(LinkAsConsole(console, ""));

    CLogItem item("consoleitem", "Written on a console elsewhere", 100, 0x1F4);
    CTTBuffer p(256);
    p << item;
    ASSERT_TRUE(console.Send(console.To(ADD_LOG, 0, &p)));
    EXPECT_TRUE(WaitUntil(
        [&] {
            RawFrame back;
            while (console.WaitFor(ADD_LOG_REMOTE, back, 50ms))
                if (std::string(back.payload.begin(), back.payload.end()).find("consoleitem") != std::string::npos)
                    return true;
            return false;
        },
        kProgramWait))
        << "the item came back";
    EXPECT_TRUE(server.Logged("consoleitem")) << server.Log();
    EXPECT_NE(server.Log().find("Written on a console elsewhere"), std::string::npos);

    ASSERT_EQ(server.Stop(), 0);
    EXPECT_EQ(server.CountLogged("remotenopassword"), 1u) << server.Log();
}

struct ProofCase {
    const char* name;
    const char* password;
    bool proven;
};

class ServerPasswordTest : public ::testing::TestWithParam<ProofCase> {};

// With a password, a console elsewhere that proves it is obeyed as any console; one that does not
// is neither served nor obeyed.
TEST_P(ServerPasswordTest, OnlyAProvenConsoleSetsTheKorConnection)
{
    const ProofCase& c = GetParam();
    TestServer server(SettingsWithPassword(TestVerifierText(kPassword)));
    ASSERT_TRUE(server.WaitStarted()) << server.Program().Err();
    RawPeer console(server.Port(), ConsoleHello(kWatcherComputer, kWatcherKernel, "console"), kElsewhere);
    ASSERT_TRUE(console.Linked());
    EXPECT_EQ(console.Prove(c.password), c.proven);
    CTTBuffer p(8);
    p.Write(static_cast<uint32_t>(1));
    ASSERT_TRUE(console.Send(console.To(MODIFY_KOR_CONNECTION, 0, &p, 0)));
    if (c.proven) {
        RawFrame configuration;
        EXPECT_TRUE(console.WaitFor(MODULE_CONFIGURATION, configuration));
        // Answered after the command, which came first on the same link.
        EXPECT_TRUE(ListsAFolder(console));
    } else {
        EXPECT_TRUE(server.Logged("connectionnoproof")) << server.Log();
    }
    ASSERT_EQ(server.Stop(), 0);
    EXPECT_EQ(server.Setting("KORConnection") == "enabled", c.proven);
    EXPECT_EQ(server.CountLogged("remotenopassword"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Proofs, ServerPasswordTest,
                         ::testing::Values(ProofCase{"RightPassword", kPassword, true},
                                           ProofCase{"WrongPassword", "Tr0ub4dor&4", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A "Remote" value as older files hold it, the password in clear: the server takes it, a console
// proves it, and the file holds only its verifier from the start on.
TEST(ServerLinkTest, AnOlderPlainPasswordIsReadProvesAndIsRewritten)
{
    const std::string plain = "oldpass-in-clear";
    TestServer server(SettingsWithPassword(plain));
    ASSERT_TRUE(server.WaitStarted()) << server.Program().Err();
    EXPECT_TRUE(IsVerifierOf(server.Setting("Remote"), plain)) << server.Setting("Remote");
    EXPECT_EQ(ReadWholeFile(server.SettingsFile()).find(plain), std::string::npos);

    RawPeer console(server.Port(), ConsoleHello(kWatcherComputer, kWatcherKernel, "console"), kElsewhere);
    EXPECT_TRUE(LinkAsConsole(console, plain));
    EXPECT_TRUE(ListsAFolder(console));

    ASSERT_EQ(server.Stop(), 0);
    EXPECT_TRUE(IsVerifierOf(server.Setting("Remote"), plain));
    EXPECT_EQ(ReadWholeFile(server.SettingsFile()).find(plain), std::string::npos);
}

}  // namespace
}  // namespace ravelo::test
