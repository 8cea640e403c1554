// A console-side program for the server tests: links to a server on the loopback, waits for its
// file server and runs the requests given on the command line one after the other through
// CWFComm, printing each answer as one line. Ends with "DONE" (or "TIMEOUT").
//
//   FileClientProgram <kernel port> step...
//   steps: list <kind> <folder> | fetch <kind> <name> | delete <kind> <name>
//          | store <kind> <name> <content> <overwrite>
//
// Answer lines, with CR and LF written as \r and \n:
//   list <id> <count>: <folder>\<name>/d<depth>/<dir|size> ...
//   file <id> ok|failed <name or error> [<content>]
//   stored <id> ok|failed <name or error>
//   deleted <id> ok|failed <path or error>

#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/WFComm.h"

namespace {

using namespace ravelo;

// One request from the command line. Only "store" fills in content and overwrite; other operations
// leave them empty and 0.
struct SStep {
    std::string op;
    uint32_t kind = 0;
    std::string name;
    std::string content;
    uint32_t overwrite = 0;
};

// Filled by ParseSteps before the kernel starts and only read after that, by Next.
std::vector<SStep> g_steps;
std::atomic<bool> g_done{false};

// Escapes CR and LF so that an answer stays on one line whatever a file holds. The whole line goes
// out in a single write() past the stdio buffer, so a parent reading the pipe need not wait for a
// flush.
void Say(const std::string& line)
{
    std::string text;
    for (char c : line) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    text += "\n";
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
}

class ClientModule : public CBaseModule, public CFileObserver {
public:
    // Passes on just the messages that come from the file server module; others are ignored.
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetSourceModule() == CWFComm::kFileServerModule)
            m_comm.HandleMessage(*msg);
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        // m_comm must learn of the change first, since IsConnected is asked right after. m_next
        // leaves 0 with the first step, so a later change does not start the steps again.
        m_comm.OnModuleChanged(moduleId, kernelId, computerId, active != 0);
        if (moduleId == CWFComm::kFileServerModule && m_comm.IsConnected() && m_next == 0) {
            Say("server " + std::to_string(kernelId));
            Next();
        }
    }

    void OnFileList(uint32_t requestId, const std::vector<SFileEntry>& entries) override
    {
        // For request 3 with one file a.txt of 5 bytes in folder sub at depth 1, the line is "list
        // 3 1: sub\a.txt/d1/5". An entry with an empty folder gets no backslash.
        std::string line = "list " + std::to_string(requestId) + " " + std::to_string(entries.size()) + ":";
        for (const SFileEntry& e : entries)
            line += " " + e.folder + (e.folder.empty() ? "" : "\\") + e.name + "/d" + std::to_string(e.depth) + "/" +
                    (e.isFolder ? std::string("dir") : std::to_string(e.size));
        Say(line);
        Next();
    }
    void OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string& text) override
    {
        Say("file " + std::to_string(requestId) + (ok ? " ok " : " failed ") + text + " [" +
            std::string(content.begin(), content.end()) + "]");
        Next();
    }
    void OnFileStored(uint32_t requestId, bool ok, const std::string& text) override
    {
        Say("stored " + std::to_string(requestId) + (ok ? " ok " : " failed ") + text);
        Next();
    }
    void OnFileDeleted(uint32_t requestId, bool ok, const std::string& text) override
    {
        Say("deleted " + std::to_string(requestId) + (ok ? " ok " : " failed ") + text);
        Next();
    }

private:
    // Sends the next step, or ends the run after the last one. The answer callbacks call it, so
    // one request is under way at a time.
    void Next()
    {
        if (m_next >= g_steps.size()) {
            Say("DONE");
            g_done = true;
            return;
        }
        const SStep& s = g_steps[m_next++];
        // An operation that matches none of the names leaves -1 here and is reported like a
        // request that was not sent.
        int id = -1;
        if (s.op == "list")
            id = m_comm.RequestFileList(s.kind, s.name, this);
        else if (s.op == "fetch")
            id = m_comm.RequestFile(s.kind, s.name, this);
        else if (s.op == "delete")
            id = m_comm.DeleteFile(s.kind, s.name, this);
        else if (s.op == "store")
            id = m_comm.SendFile(s.kind, s.name, this, 0, s.overwrite,
                                 std::vector<char>(s.content.begin(), s.content.end()));
        // No answer follows a step that was not sent, so the run has to move on from here or it
        // would wait until the deadline.
        if (id < 0) {
            Say("not sent " + s.op + " " + s.name);
            Next();
        }
    }

    CWFComm m_comm{this};
    size_t m_next = 0;
};

CBaseModule* MakeClient() { return new ClientModule(); }

class ClientHost : public CKernelObserver {
public:
    // Nothing to wake: main polls Drain every one or two milliseconds.
    void Wake() override {}
    void OnKernelReady(int64_t) override { ready = true; }
    void OnAllModulesStopped() override { stopped = true; }
    // Dispatches what is queued on the calling thread and returns once the queue is empty. A
    // popped message belongs to this loop, which deletes it after the dispatch.
    void Drain()
    {
        while (CMessage* n = Pop(false)) {
            Dispatch(n);
            delete n;
        }
    }
    CKernel& Kernel() { return *m_kernel; }
    // Kernel() dereferences the pointer and must not be called after this.
    void DeleteKernel()
    {
        delete m_kernel;
        m_kernel = nullptr;
    }

    bool ready = false;
    bool stopped = false;
};

bool ParseSteps(int argc, char** argv)
{
    for (int i = 2; i < argc;) {
        SStep s;
        s.op = argv[i];
        const int needed = s.op == "store" ? 4 : 2;
        // With argc 5, "list 3 sub" starts at i = 2 and needs index 4, which exists. Without "sub"
        // argc is 4 and the command line is refused.
        if (i + needed >= argc)
            return false;
        // Base 0 accepts decimal, 0x hex and octal with a leading zero; text that is no number
        // gives 0.
        s.kind = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 0));
        s.name = argv[i + 2];
        if (s.op == "store") {
            s.content = argv[i + 3];
            s.overwrite = static_cast<uint32_t>(std::strtoul(argv[i + 4], nullptr, 0));
        }
        g_steps.push_back(s);
        i += needed + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !ParseSteps(argc, argv)) {
        std::fprintf(stderr, "usage: FileClientProgram <kernel port> step...\n");
        return 2;
    }
    // Writing to a connection or pipe the other side has closed then returns an error instead of
    // ending the process.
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

    ClientHost host;
    host.StartKernel();
    // One deadline covers both the wait for the kernel and the steps, so a slow start leaves less
    // time for the requests.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!host.ready && std::chrono::steady_clock::now() < deadline) {
        host.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ModuleDescriptor d;
    d.moduleId = 0x38;
    std::snprintf(d.name, sizeof d.name, "%s", "Main Module");
    d.factory = &MakeClient;
    host.Kernel().AddModule(d);
    host.Kernel().StartModule(0x38, true);
    host.Kernel().OpenConnection(htonl(0x7F000001u), port);

    while (!g_done && std::chrono::steady_clock::now() < deadline) {
        host.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!g_done)
        Say("TIMEOUT");
    host.Kernel().RequestShutdown(1);
    // The queue must keep draining during the shutdown. The wait is bounded, at 5000 rounds of at
    // least 1 ms, so a module that does not stop cannot hang the program.
    for (int i = 0; i < 5000 && !host.stopped; ++i) {
        host.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host.DeleteKernel();
    // The globals point at locals of main, so they are cleared before those go, and after the
    // kernel is deleted.
    g_pPackage = nullptr;
    g_pLanguages = nullptr;
    return g_done ? 0 : 1;
}
