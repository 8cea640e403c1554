// A console-side program for the data manager tests: links to a server on the loopback and runs
// the steps of its command line, one after the other, through its modules A (0x38) and B (0x39)
// and a data store S (0x3A) that follows the data manager. Every message a module gets from the
// server is printed as one line as it arrives. Ends with "DONE", or "TIMEOUT <step>".
//
//   DataManagerClientProgram <kernel port> step...
//   steps: <A|B>:send:<type>:<hex payload>   a message to module 4
//          <A|B>:sendto:<module>:<type>:<hex payload>   a message to that module of the server
//          <A|B>:hold                        until the program is killed
//          <A|B>:wait:<type>                 until the module got one more message of the type
//          <A|B>:sync                        a folder listing of the file server, answered
//          <A|B>:renamefields:<n>:<prefix>   n renames one by one, the i-th giving general
//                                            field i mod 10 the caption "<prefix><i>"
//          <A|B>:passings:<n>:<transponder>  one 113 of n passings, transponders counting up
//          <A|B>:race:<run hex>:<timeline>:<transponder>:<cars>:<period ms>:<seconds>
//                                            a race driven through module 5: every period one
//                                            113 of one passing at the clock's time (whole
//                                            milliseconds), the cars' transponders in turn from
//                                            the first; prints "sent <transponder> <time>
//                                            <monotonic ns>" as each goes and "back <transponder>
//                                            <time> <monotonic ns>" for each passing module 5
//                                            passes on to the module meanwhile
//          S:loaded                          until the store has the full data set; prints it
//          <M|N>:open                        the console's data store of the module follows
//                                            module 4, until it has the full data set
//          <M|N>:observe:<event hex>         the store follows the event's competitors
//          <M|N>:observerun:<run hex>        the store follows the run's competitors and passings
//          <M|N>:wait:<type>                 as for A and B
//          <M|N>:dump                        prints the store's mirror
//
// M (0x3B) and N (0x3C) hold the console's data store (the concrete tracks, events and merges)
// and print their mirror as "<M|N> mirror [deleted ]<kind> <hex of the buffer form>" lines, each
// object in id order followed by its children: timelines, sections and track records of a track,
// competitors of an event; ranges, competitors and passings ("passing <id> <transponder>
// <competitor> <driver>") of a run.
//
// Lines: "<A|B> got <type> from <module> <hex>", "S fields <n0> <n1> <n2> <n3> [<captions of
// kind 3, '|' between>]", "S host <name>", "step <i> ok".

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/data/BaseRange.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/ClientDataComm.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/DataMessages.h"
#include "framework/data/Event.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ProductPackage.h"
#include "tests/data/DataProgram.h"
#include "tests/data/StoreTestObjects.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;
using namespace std::chrono_literals;

constexpr uint16_t kModuleA = 0x38;
constexpr uint16_t kModuleB = 0x39;
constexpr uint16_t kModuleS = 0x3A;
constexpr uint16_t kModuleM = 0x3B;
constexpr uint16_t kModuleN = 0x3C;
constexpr uint16_t kDataManager = 4;
constexpr uint16_t kResultManager = 5;
constexpr uint16_t kFileServer = 1;

std::mutex g_mutex;
std::condition_variable g_changed;
// (module, type) -> messages got
std::map<std::pair<uint16_t, uint16_t>, int> g_got;
// Messages by module, type and the payload's first u32 (a view's client key).
std::map<std::tuple<uint16_t, uint16_t, uint32_t>, int> g_gotKeyed;
std::map<uint16_t, bool> g_serverSeen;  // module -> seen active
uint32_t g_serverKernel = 0;
int64_t g_serverComputer = 0;
bool g_storeLoaded = false;
bool g_dumped = false;
std::map<uint16_t, bool> g_mirrorLoaded;
std::map<uint16_t, bool> g_mirrorDumped;
// While a race step runs: the passings module 5 passes on are printed with their receipt time.
std::atomic<bool> g_racing{false};

// CLOCK_MONOTONIC, which every process on the machine shares.
int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "back" lines for the passings of a 113 from module 5: run, count, then each passing with its id.
void SayPassingsBack(CMessage& msg, int64_t received)
{
    uint32_t run = 0;
    uint32_t count = 0;
    msg.Read(run).Read(count);
    for (uint32_t i = 0; i < count && !msg.IsReadFailed(); ++i) {
        uint32_t id = 0;
        msg.Read(id);
        CBasePassing passing(id);
        passing.Serialize(msg, true);
        if (!msg.IsReadFailed())
            Say("back " + std::to_string(passing.GetTransponder()) + " " + std::to_string(passing.m_timeOfDay) + " " +
                std::to_string(received));
    }
    msg.Rewind();
}

std::string Name(uint16_t module)
{
    switch (module) {
    case kModuleA:
        return "A";
    case kModuleB:
        return "B";
    case kModuleM:
        return "M";
    case kModuleN:
        return "N";
    default:
        return "S";
    }
}

bool IsMirror(uint16_t module) { return module == kModuleM || module == kModuleN; }

template <class T>
std::string FormHex(T& object)
{
    CTTBuffer buffer(64);
    object.Serialize(buffer, false);
    return HexBytes(buffer.GetData(), buffer.GetLength());
}

template <class T>
void SayChildren(const std::string& head, const char* kind, CObjectMap<uint32_t, T>& map)
{
    typename CObjectMap<uint32_t, T>::Position at;
    for (T* child = map.GetFirst(at); child != nullptr; child = map.GetNext(at))
        Say(head + kind + " " + FormHex(*child));
}

// The mirror of a console's data store, object by object in id order.
void SayMirror(const std::string& name, CData& data)
{
    const std::string head = name + " mirror ";
    for (CBaseTrack* track = data.GetFirstTrack(); track != nullptr; track = data.GetNextTrack()) {
        const std::string mark = head + (track->IsDeleted() ? "deleted " : "");
        Say(mark + "track " + FormHex(*track));
        SayChildren(mark, "timeline", track->m_timelinesById);
        SayChildren(mark, "section", track->m_sectionsById);
        SayChildren(mark, "trackrecord", track->m_trackRecordsById);
    }
    for (CBaseEvent* event = data.GetFirstEvent(); event != nullptr; event = data.GetNextEvent()) {
        const std::string mark = head + (event->IsDeleted() ? "deleted " : "");
        Say(mark + "event " + FormHex(*event));
        auto* concrete = dynamic_cast<Cevent*>(event);
        if (CCompetitorContainer* competitors = concrete != nullptr ? concrete->GetCompetitors() : nullptr)
            SayChildren(mark, "competitor", competitors->GetCompetitors());
    }
    for (CBaseRun* run = data.GetFirstRun(); run != nullptr; run = data.GetNextRun()) {
        const std::string mark = head + (run->IsDeleted() ? "deleted " : "");
        Say(mark + "run " + FormHex(*run));
        for (int i = 0; i < run->GetRangeCount(); ++i)
            Say(mark + "range " + FormHex(*run->GetRanges().GetAt(static_cast<unsigned>(i))));
        auto* concrete = dynamic_cast<CRun*>(run);
        if (CCompetitorContainer* competitors = concrete != nullptr ? concrete->GetCompetitors() : nullptr)
            SayChildren(mark, "competitor", competitors->GetCompetitors());
        for (CBasePassing* passing = run->GetFirstPassing(); passing != nullptr; passing = run->GetNextPassing())
            Say(mark + "passing " + std::to_string(passing->m_id) + " " + std::to_string(passing->GetTransponder()) +
                " " + std::to_string(static_cast<int32_t>(passing->m_competitorId)) + " " +
                std::to_string(passing->m_driver));
    }
    for (CBaseMerge* merge = data.GetFirstMerge(); merge != nullptr; merge = data.GetNextMerge())
        Say(head + (merge->IsDeleted() ? "deleted " : "") + "merge " + FormHex(*merge));
}

class MirrorCallback : public CDataCallback {
public:
    explicit MirrorCallback(CBaseModule* module) : m_module(module) {}
    void OnDataLoaded() override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_mirrorLoaded[m_module->GetModuleId()] = true;
        g_changed.notify_all();
    }

private:
    CBaseModule* m_module;
};

class StoreCallback : public CDataCallback {
public:
    void OnDataLoaded() override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_storeLoaded = true;
        g_changed.notify_all();
    }
};

class ClientModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand && msg->GetSourceModule() == 0x7777) {
            RunCommand(*msg);
            return nullptr;
        }
        if (m_store != nullptr) {
            if (msg->GetSourceModule() == kDataManager)
                m_store->OnMessage(*msg);
            return nullptr;
        }
        if (IsMirror(GetModuleId())) {
            if (msg->GetSourceModule() == kDataManager && m_mirror != nullptr) {
                m_mirror->OnMessage(*msg);
                std::lock_guard<std::mutex> lock(g_mutex);
                ++g_got[{GetModuleId(), msg->GetType()}];
                g_changed.notify_all();
            }
            return nullptr;
        }
        if (g_racing.load() && msg->GetType() == PASSINGS_ADDED && msg->GetSourceModule() == kResultManager)
            SayPassingsBack(*msg, MonotonicNs());
        Say(Name(GetModuleId()) + " got " + std::to_string(msg->GetType()) + " from " +
            std::to_string(msg->GetSourceModule()) + " " + HexBytes(msg->GetData(), msg->GetLength()));
        std::lock_guard<std::mutex> lock(g_mutex);
        ++g_got[{GetModuleId(), msg->GetType()}];
        if (msg->GetLength() >= 4) {
            uint32_t key = 0;
            std::memcpy(&key, msg->GetData(), 4);
            ++g_gotKeyed[{GetModuleId(), msg->GetType(), key}];
        }
        g_changed.notify_all();
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override
    {
        if (GetModuleId() == kModuleS) {
            m_store = std::make_unique<TestDataComm>(this, &m_callback);
            m_store->GetData()->Open(kDataManager, CData::kDataManagerValue, 1);
        }
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        if (m_store != nullptr)
            m_store->GetData()->OnModuleChanged(moduleId, kernelId, computerId, static_cast<int>(active));
        if (m_mirror != nullptr)
            m_mirror->GetData()->OnModuleChanged(moduleId, kernelId, computerId, static_cast<int>(active));
        if (IsMirror(GetModuleId()) && active != 0 && moduleId == kDataManager && kernelId != GetOwnKernel()) {
            m_serverKernel = kernelId;
            m_serverComputer = computerId;
            m_serverSeen = true;
        }
        if (GetModuleId() != kModuleA || active == 0 || kernelId == GetOwnKernel())
            return;
        std::lock_guard<std::mutex> lock(g_mutex);
        g_serverSeen[moduleId] = true;
        g_serverKernel = kernelId;
        g_serverComputer = computerId;
        g_changed.notify_all();
    }

private:
    uint32_t GetOwnKernel() const { return g_pPackage != nullptr ? g_pPackage->GetProcessId() : 0; }

    void RunCommand(CMessage& command)
    {
        std::string line;
        command.ReadText(line);
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        uint32_t kernel = 0;
        int64_t computer = 0;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            kernel = g_serverKernel;
            computer = g_serverComputer;
        }
        if (verb == "send" || verb == "sendto") {
            unsigned destination = kDataManager;
            if (verb == "sendto")
                in >> destination;
            unsigned type = 0;
            std::string hex;
            in >> type >> hex;
            auto* msg = new CMessage(static_cast<uint16_t>(type), static_cast<uint16_t>(destination), kernel, computer);
            const std::string payload = FromHex(hex);
            msg->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
            SendMessage(msg);
        } else if (verb == "passings") {
            uint32_t count = 0;
            uint32_t transponder = 0;
            in >> count >> transponder;
            auto* msg = new CMessage(PASSINGS_ADDED, kDataManager, kernel, computer);
            msg->Write(static_cast<uint32_t>(0xFFFFFFFF)).Write(count);
            for (uint32_t i = 0; i < count; ++i) {
                CBasePassing passing(i);
                passing.m_transponder = transponder + i;
                passing.m_timelineId = 1;
                passing.m_rtcTime = 1000ll * i;
                passing.Serialize(*msg, false);
            }
            SendMessage(msg);
        } else if (verb == "pass") {
            uint32_t run = 0;
            uint32_t timeline = 0;
            uint32_t transponder = 0;
            in >> std::hex >> run >> std::dec >> timeline >> transponder;
            const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count() *
                                1000;
            auto* msg = new CMessage(PASSINGS_ADDED, kResultManager, kernel, computer);
            msg->Write(run).Write(static_cast<uint32_t>(1));
            CBasePassing passing;
            passing.m_transponder = transponder;
            passing.m_timelineId = timeline;
            passing.SetTime(now);
            passing.Serialize(*msg, false);
            const int64_t sent = MonotonicNs();
            SendMessage(msg);
            Say("sent " + std::to_string(transponder) + " " + std::to_string(now) + " " + std::to_string(sent));
        } else if (verb == "sync") {
            auto* msg = new CMessage(16, kFileServer, kernel, computer);
            msg->Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(1)).WriteText("Nothing-There");
            SendMessage(msg);
        } else if (verb == "rename") {
            uint32_t index = 0;
            std::string caption;
            in >> index >> caption;
            auto* msg = new CMessage(FIELD_MODIFY, kDataManager, kernel, computer);
            msg->Write(static_cast<uint32_t>(3)).Write(index);
            CBaseField field;
            field.m_firstText = caption;
            field.m_secondText = "key-" + caption;
            field.Serialize(*msg, false);
            SendMessage(msg);
        } else if (verb == "open" && IsMirror(GetModuleId())) {
            m_mirror = std::make_unique<CClientDataComm>(this, &m_mirrorCallback);
            m_mirror->GetData()->Open(kDataManager, CData::kDataManagerValue, 1);
            // A data manager this module heard of already; one it hears of later reaches the store
            // through OnModuleChanged.
            if (m_serverSeen)
                m_mirror->GetData()->OnModuleChanged(kDataManager, m_serverKernel, m_serverComputer, 1);
        } else if (verb == "observe" && m_mirror != nullptr) {
            std::string hex;
            in >> hex;
            if (CBaseEvent* event = m_mirror->GetData()->GetEvent(static_cast<unsigned>(std::stoul(hex, nullptr, 16))))
                event->AddObserver(&m_competitorObserver);
        } else if (verb == "observerun" && m_mirror != nullptr) {
            std::string hex;
            in >> hex;
            if (auto* run = dynamic_cast<CRun*>(
                    m_mirror->GetData()->GetRun(static_cast<unsigned>(std::stoul(hex, nullptr, 16))))) {
                run->AddObserver(&m_runCompetitorObserver);
                run->RequestPassings();
            }
        } else if (verb == "dump" && m_mirror != nullptr) {
            SayMirror(Name(GetModuleId()), *m_mirror->GetData());
            std::lock_guard<std::mutex> lock(g_mutex);
            g_mirrorDumped[GetModuleId()] = true;
            g_changed.notify_all();
        } else if (verb == "dump" && m_store != nullptr) {
            CData& data = *m_store->GetData();
            std::string line = "S fields " + std::to_string(data.GetFieldCount(0)) + " " +
                               std::to_string(data.GetFieldCount(1)) + " " + std::to_string(data.GetFieldCount(2)) +
                               " " + std::to_string(data.GetFieldCount(3)) + " [";
            for (int i = 0; i < data.GetFieldCount(3); ++i)
                line += (i ? "|" : "") + data.GetField(3, i)->m_firstText;
            Say(line + "]");
            Say("S host " + data.GetServerHostName());
            std::lock_guard<std::mutex> lock(g_mutex);
            g_dumped = true;
            g_changed.notify_all();
        }
    }

    StoreCallback m_callback;
    std::unique_ptr<TestDataComm> m_store;
    MirrorCallback m_mirrorCallback{this};
    CCompetitorsObserver m_competitorObserver;
    CCompetitorsObserver m_runCompetitorObserver;
    uint32_t m_serverKernel = 0;
    int64_t m_serverComputer = 0;
    bool m_serverSeen = false;
    // Declared last: the store goes before the observer it may still hold.
    std::unique_ptr<CClientDataComm> m_mirror;
};

CBaseModule* MakeClient() { return new ClientModule(); }

// Drains the host until done() holds under the lock, or the deadline passes.
bool WaitFor(ProgramHost& host, const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        host.Drain();
        std::unique_lock<std::mutex> lock(g_mutex);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        g_changed.wait_for(lock, 2ms);
    }
}

void Command(ProgramHost& host, uint16_t module, const std::string& text)
{
    auto* command = new CMessage(kCommand, module, 0, 0);
    command->SetSource(0x7777, 0, 0);
    command->WriteText(text);
    host.Kernel().Post(command);
}

uint16_t ModuleOf(const std::string& name)
{
    for (uint16_t module : {kModuleA, kModuleB, kModuleM, kModuleN})
        if (Name(module) == name)
            return module;
    return kModuleS;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: DataManagerClientProgram <kernel port> step...\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const uint16_t port = static_cast<uint16_t>(std::strtoul(argv[1], nullptr, 0));

    CLanguages languages;
    g_pLanguages = &languages;
    CProductPackage package;
    g_pPackage = &package;
    package.SetProgramType(CPackage::kProgramConsole);
    languages.Init(package.GetFolder(CPackage::kFolderProgram));
    if (!package.Init() || !package.InitNetwork())
        return 3;

    ProgramHost host;
    host.StartKernel();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!host.ready && std::chrono::steady_clock::now() < deadline) {
        host.Drain();
        std::this_thread::sleep_for(1ms);
    }
    for (uint16_t id : {kModuleA, kModuleB, kModuleS, kModuleM, kModuleN}) {
        ModuleDescriptor d;
        d.moduleId = id;
        std::snprintf(d.name, sizeof d.name, "Client%u", static_cast<unsigned>(id));
        d.factory = &MakeClient;
        host.Kernel().AddModule(d);
        host.Kernel().StartModule(id, true);
    }
    host.Kernel().OpenConnection(htonl(0x7F000001u), port);

    // The steps begin once this program's own modules run too: a step's message to a module that
    // has not started yet would be dropped.
    bool ok = WaitFor(
        host,
        [&] {
            return host.initialized >= 5 && g_serverSeen[kDataManager] && g_serverSeen[kFileServer] &&
                   g_serverSeen[kResultManager];
        },
        deadline);
    // Each step has its own time: a long script on a loaded machine must not run out as a whole.
    const auto StepDeadline = [] { return std::chrono::steady_clock::now() + 30s; };
    std::map<std::pair<uint16_t, uint16_t>, int> waited;
    std::map<std::tuple<uint16_t, uint16_t, uint32_t>, int> waitedKeyed;
    for (int i = 2; ok && i < argc; ++i) {
        const std::vector<std::string> parts = Split(argv[i], ':');
        if (parts.size() < 2) {
            ok = false;
            break;
        }
        const uint16_t module = ModuleOf(parts[0]);
        const std::string& verb = parts[1];
        if (verb == "send" && parts.size() >= 3) {
            Command(host, module, "send " + parts[2] + " " + (parts.size() > 3 ? parts[3] : std::string()));
        } else if (verb == "sendto" && parts.size() >= 4) {
            Command(host, module,
                    "sendto " + parts[2] + " " + parts[3] + " " + (parts.size() > 4 ? parts[4] : std::string()));
        } else if (verb == "hold") {
            Say("holding");
            WaitFor(
                host, [] { return false; }, std::chrono::steady_clock::now() + 60s);
        } else if (verb == "wait" && parts.size() == 3) {
            const uint16_t type = static_cast<uint16_t>(std::stoul(parts[2]));
            const int want = ++waited[{module, type}];
            ok = WaitFor(
                host,
                [&] {
                    return g_got[{module, type}] >= want;
                },
                StepDeadline());
        } else if (verb == "waitkeyed" && parts.size() == 4) {
            const uint16_t type = static_cast<uint16_t>(std::stoul(parts[2]));
            const uint32_t key = static_cast<uint32_t>(std::stoul(parts[3]));
            const int want = ++waitedKeyed[{module, type, key}];
            ok = WaitFor(
                host,
                [&] {
                    return g_gotKeyed[{module, type, key}] >= want;
                },
                StepDeadline());
        } else if (verb == "sync") {
            const int want = ++waited[{module, 16}];
            Command(host, module, "sync");
            ok = WaitFor(
                host,
                [&] {
                    return g_got[{module, 16}] >= want;
                },
                StepDeadline());
        } else if (verb == "renamefields" && parts.size() == 4) {
            const int count = std::stoi(parts[2]);
            for (int n = 0; n < count; ++n) {
                Command(host, module, "rename " + std::to_string(n % 10) + " " + parts[3] + std::to_string(n));
                WaitFor(
                    host, [] { return false; }, std::chrono::steady_clock::now() + 3ms);
            }
        } else if (verb == "open") {
            Command(host, module, "open");
            ok = WaitFor(
                host, [&] { return g_mirrorLoaded[module]; }, StepDeadline());
        } else if (verb == "race" && parts.size() == 8) {
            const uint32_t first = static_cast<uint32_t>(std::stoul(parts[4]));
            const uint32_t cars = std::max(1u, static_cast<uint32_t>(std::stoul(parts[5])));
            const auto period = std::chrono::milliseconds(std::max(1, std::stoi(parts[6])));
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(parts[7]));
            g_racing = true;
            auto next = std::chrono::steady_clock::now();
            for (uint32_t n = 0; next < end; ++n, next += period) {
                WaitFor(
                    host, [] { return false; }, next);
                Command(host, module, "pass " + parts[2] + " " + parts[3] + " " + std::to_string(first + n % cars));
            }
            // The last passings' way back.
            WaitFor(
                host, [] { return false; }, std::chrono::steady_clock::now() + 1s);
            g_racing = false;
        } else if (verb == "passings" && parts.size() == 4) {
            Command(host, module, "passings " + parts[2] + " " + parts[3]);
        } else if ((verb == "observe" || verb == "observerun") && parts.size() == 3) {
            Command(host, module, verb + " " + parts[2]);
        } else if (verb == "dump") {
            Command(host, module, "dump");
            ok = WaitFor(
                host, [&] { return g_mirrorDumped[module]; }, StepDeadline());
            g_mirrorDumped[module] = false;
        } else if (verb == "loaded") {
            ok = WaitFor(
                host, [] { return g_storeLoaded; }, StepDeadline());
            if (ok) {
                Command(host, kModuleS, "dump");
                ok = WaitFor(
                    host, [] { return g_dumped; }, StepDeadline());
            }
        } else {
            ok = false;
        }
        Say(ok ? "step " + std::to_string(i - 2) + " ok" : "TIMEOUT " + std::to_string(i - 2));
    }
    host.Kernel().RequestShutdown(1);
    for (int i = 0; i < 5000 && !host.stopped; ++i) {
        host.Drain();
        std::this_thread::sleep_for(1ms);
    }
    host.DeleteKernel();
    // Last, once the modules are gone: a message that was still on its way prints before it.
    if (ok)
        Say("DONE");
    g_pPackage = nullptr;
    g_pLanguages = nullptr;
    return ok ? 0 : 1;
}
