#include "server/Server.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ErrorReport.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/SocketListener.h"
#include "framework/kernel/UDPServer.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "platform/Overrides.h"
#include "platform/ProgramSemaphore.h"
#include "platform/TerminationSignals.h"
#include "server/DataManager.h"
#include "server/DataManagerTexts.h"
#include "server/DefaultPrintTemplates.h"
#include "server/TrayIcon.h"
#include "server/WebFileManager.h"
#include "server/connectors/N6DataManager.h"
#include "server/connectors/N6LinkManager.h"
#include "server/connectors/VirtualDecoderManager.h"
#include "server/feeds/DatafeedModule.h"
#include "server/results/ResultManager.h"

namespace ravelo {

namespace {

// How long the main loop waits at most before it looks again on its own.
constexpr int kIdleWaitMs = 100;

constexpr const char* kAlreadyRunning = "There's already a server running.\nPress OK to close this one.";

// When a module of the table is registered.
// kWithKorUnlessStandIn: with the KOR connection, unless a test program plays that module.
enum class EKorChoice { kAlways, kWithKor, kWithKorUnlessStandIn, kWithoutKor };

struct SServerModule {
    ModuleDescriptor (*describe)();
    EKorChoice when;
};

// Registration order. The KOR connection's modules 3 and 19 and the data feed (32) take their
// places beside the N6 link manager, in this order, as they are built.
constexpr SServerModule kServerModules[] = {
    {&GetFileServerModule, EKorChoice::kAlways},
    {&GetDataManagerModule, EKorChoice::kAlways},
    {&GetResultManagerModule, EKorChoice::kAlways},
    {&GetN6LinkManagerModule, EKorChoice::kWithoutKor},
    {&GetVirtualDecoderManagerModule, EKorChoice::kWithKorUnlessStandIn},
    // Beside the appliance's decoder manager.
    {&GetN6DataManagerModule, EKorChoice::kWithKor},
    // Registered last: it follows the result manager like a console.
    {&GetDataFeedModule, EKorChoice::kAlways},
};

// The kernel's side of the notices: the server's kernel counts, the server's stop.
class CServerTrayKernel : public ITrayKernel {
public:
    explicit CServerTrayKernel(CServer& server) : m_server(server) {}
    int GetLocalLinkCount() const override
    {
        const CKernelThread* kernel = m_server.GetKernelThread();
        return kernel != nullptr ? kernel->GetLocalLinkCount() : 0;
    }
    int GetRemoteLinkCount() const override
    {
        const CKernelThread* kernel = m_server.GetKernelThread();
        return kernel != nullptr ? kernel->GetRemoteLinkCount() : 0;
    }
    void RequestForcedShutdown() override { m_server.RequestStop(); }

private:
    CServer& m_server;
};

}  // namespace

CServer::CServer(platform::CTerminationSignals* signals, INoticeSink* notices, IServerDesktop* desktop)
    : m_signals(signals), m_noticeSink(desktop != nullptr ? &desktop->GetNotices() : notices), m_desktop(desktop)
{
}

CServer::~CServer()
{
    m_tray.reset();
    // The kernel posts into this queue: it goes first.
    delete m_kernel;
    m_kernel = nullptr;
}

CKernelThread* CServer::GetKernelThread() const { return static_cast<CKernelThread*>(m_kernel); }

std::vector<ModuleDescriptor> CServer::GetServerModules(bool korConnection)
{
    std::vector<ModuleDescriptor> modules;
    const bool standIn = platform::EnvironmentValue(platform::kEnvDecoderStandIn) == "1";
    for (const SServerModule& m : kServerModules) {
        if ((m.when == EKorChoice::kWithKor || m.when == EKorChoice::kWithKorUnlessStandIn) && !korConnection)
            continue;
        if (m.when == EKorChoice::kWithKorUnlessStandIn && standIn)
            continue;
        if (m.when == EKorChoice::kWithoutKor && korConnection)
            continue;
        modules.push_back(m.describe());
    }
    return modules;
}

void CServer::Run()
{
    StartKernel();
    GetKernelThread()->SetMonitorMessages(true);
    CreateTrayIcon();
    MainLoop();
    if (m_desktop != nullptr)
        m_desktop->Detach();
    m_tray.reset();
    m_notices.reset();
    delete m_kernel;
    m_kernel = nullptr;
}

void CServer::CreateTrayIcon()
{
    CTrayIcon::SIdentity identity;
    if (g_pPackage != nullptr) {
        identity.displayName = g_pPackage->GetProductName();
        identity.shortName = g_pPackage->GetProductName();
        identity.versionText = g_pPackage->GetVersionText();
        identity.hostName = g_pPackage->GetHostName();
        identity.programFolder = g_pPackage->GetFolder(CPackage::kFolderProgram);
        identity.productId = g_pPackage->GetProductId();
    }
    identity.computerId = OwnComputerId();
    m_trayKernel = std::make_unique<CServerTrayKernel>(*this);
    if (m_noticeSink == nullptr)
        m_notices = std::make_unique<CLogNotices>(GetKernelThread());
    INoticeSink& sink = m_noticeSink != nullptr ? *m_noticeSink : *m_notices;
    m_tray = std::make_unique<CTrayIcon>(*m_trayKernel, sink, std::move(identity));
    if (m_desktop != nullptr)
        m_desktop->Attach(*m_tray, *GetKernelThread());
    m_tray->ShowStartBalloon(true);
}

void CServer::OnLinkOpened(uint8_t productId, uint32_t, std::string name, int64_t computerId, uint32_t, uint32_t)
{
    if (m_tray != nullptr)
        m_tray->OnKernelConnected(productId, computerId, name);
}

void CServer::OnLinkClosed(uint8_t productId, uint32_t, std::string, int64_t computerId, uint32_t, uint32_t)
{
    if (m_tray != nullptr)
        m_tray->OnKernelDisconnected(productId, computerId);
}

void CServer::Wake() { m_wake.Signal(); }

void CServer::WaitForWork()
{
    // Without signals only the wake event and the idle time end the wait.
    const int signals = m_signals ? m_signals->GetDescriptor() : -1;
    if (m_desktop != nullptr) {
        m_desktop->WaitForWork(signals, m_wake.Handle(), kIdleWaitMs);
        m_wake.Reset();
        return;
    }
    const Expected<platform::WaitResult> woken = platform::WaitReadable(signals, kIdleWaitMs, &m_wake);
    if (woken && *woken == platform::WaitResult::kWoken)
        m_wake.Reset();
}

void CServer::TakeSignals()
{
    if (m_signals == nullptr)
        return;
    while (const int signal = m_signals->Take()) {
        DebugPrint("Signal %d received: shutting down.\r\n", signal);
        RequestStop();
    }
}

void CServer::RequestStop()
{
    if (m_stopRequested || m_kernel == nullptr)
        return;
    m_stopRequested = true;
    // Also a question on the screen: the server is going.
    if (m_tray != nullptr)
        m_tray->CloseQuestion();
    m_kernel->RequestShutdown(1);
}

void CServer::MainLoop()
{
    m_running = true;
    while (m_running) {
        try {
            TakeSignals();
            if (m_tray != nullptr)
                m_tray->OnTick();
            if (CMessage* note = Pop(false)) {
                std::unique_ptr<CMessage> owned(note);
                Dispatch(note);
            } else {
                WaitForWork();
            }
        } catch (...) {
            WriteExceptionReport(std::current_exception(), m_kernel, true);
        }
    }
}

void CServer::OnKernelReady(int64_t value)
{
    PrintStartInfo();
    // A signal that came during start-up has asked for the end already.
    if (!m_stopRequested)
        RegisterModules();
}

void CServer::RegisterModules()
{
    CKernelThread* kernel = GetKernelThread();
    if (kernel == nullptr)
        return;
    const bool kor = g_pPackage != nullptr && g_pPackage->IsKORConnectionEnabled();
    for (const ModuleDescriptor& descriptor : GetServerModules(kor))
        kernel->AddModule(descriptor);
    if (g_pPackage != nullptr)
        g_pPackage->ApplyTimePrecision();
    kernel->StartAllModules();
}

void CServer::OnAllModulesStopped() { m_running = false; }

void CServer::PrintStartInfo() const
{
    if (g_pPackage == nullptr)
        return;
    const CSocketListener* listener = GetKernelThread() ? GetKernelThread()->GetSocketListener() : nullptr;
    const bool listening = listener != nullptr && listener->IsListening();
    const unsigned kernelPort = listening ? listener->GetPort() : g_pPackage->GetPort(CPackage::kProgramServer);
    uint16_t discoveryPort = CUDPServer::kPort;
    if (const auto text = platform::EnvironmentValue(platform::kEnvDiscoveryPort)) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (error == std::errc() && end == text->data() + text->size() && value >= 1 && value <= 65535)
            discoveryPort = static_cast<uint16_t>(value);
    }
    std::printf("%sServer %s\n", g_pPackage->GetProductName().c_str(), g_pPackage->GetVersionText().c_str());
    std::printf("Data folder: %s\n", g_pPackage->GetFolder(CPackage::kFolderSharedData).c_str());
    std::printf("Kernel port: %u (TCP%s)\n", kernelPort, listening ? "" : ", not listening");
    std::printf("Time service port: %u (TCP)\n", static_cast<unsigned>(g_pPackage->GetTimeServerPort()));
    std::printf("Discovery port: %u (UDP)\n", static_cast<unsigned>(discoveryPort));
    std::fflush(stdout);
}

// --- The program ----------------------------------------------------------------

void RegisterServerLanguageTables()
{
    RegisterFrameworkLanguageTables();
    RegisterLanguageTable(DataManagerLanguageTable());
}

namespace {

// Everything the program made before its server, released in reverse order.
struct SProgramEnvironment {
    std::unique_ptr<CLanguages> languages;
    std::unique_ptr<CProductPackage> package;

    ~SProgramEnvironment()
    {
        g_pPackage = nullptr;
        package.reset();
        g_pLanguages = nullptr;
        languages.reset();
    }
};

constexpr const char* kServerUsage =
    "usage: RaveloServer [--help | --version] (without an argument it starts the server on its data folder)";

// The exit code when the command line ends the program before a server starts: a help or version
// request prints and succeeds; any other argument is refused, as none starts a server on a guess.
std::optional<int> CommandLineExit(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    const std::string_view argument = argv[1];
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
        std::printf("%s\n", kServerUsage);
        return 0;
    }
    if (argc == 2 && argument == "--version") {
        const CProductPackage package;
        std::printf("%sServer %s\n", package.GetProductName().c_str(), package.GetVersionText().c_str());
        return 0;
    }
    // "--help more" names its second word: the first alone would have been understood.
    const bool known = argument == "--help" || argument == "-h" || argument == "--version";
    std::fprintf(stderr, "Unknown argument \"%s\"; %s\n", argv[known ? 2 : 1], kServerUsage);
    return 2;
}

}  // namespace

int ServerMain(int argc, char** argv, DesktopFactory desktopFactory)
{
    if (const std::optional<int> code = CommandLineExit(argc, argv))
        return *code;
    // Before any thread exists, so that every thread inherits the blocked signals.
    platform::CTerminationSignals signals;
    if (!signals.Block())
        std::fprintf(stderr, "SIGTERM and SIGINT cannot be taken over; they end the server at once.\n");
    // A peer that closes its link must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    SetDebugPrintConsole(false);

    RegisterServerLanguageTables();
    SProgramEnvironment environment;
    environment.languages = std::make_unique<CLanguages>();
    g_pLanguages = environment.languages.get();
    environment.package = std::make_unique<CProductPackage>();
    g_pPackage = environment.package.get();
    CProductPackage& package = *environment.package;
    package.SetProgramType(CPackage::kProgramServer);
    g_pLanguages->Init(package.GetFolder(CPackage::kFolderProgram));
    if (!package.Init()) {
        std::fprintf(stderr, "Failed to open the shared time base. Exiting.\n");
        return 0;
    }

    if (!package.InitNetwork()) {
        DebugPrint("Failed to initialize socket layer. Exiting.\r\n");
        std::fprintf(stderr, "Failed to initialize socket layer. Exiting.\n");
        return 0;
    }

    platform::CProgramSemaphore semaphore;
    bool existed = false;
    std::string error;
    if (!semaphore.Create(package.GetProgramSemaphoreName(CPackage::kProgramServer), existed, error)) {
        std::fprintf(stderr, "Cannot tell whether a server runs already (%s). Exiting.\n", error.c_str());
        return 0;
    }
    if (existed) {
        // No kernel runs in this process, and the running server's log is not ours to write:
        // the box's line on stderr and the debug output are all this instance leaves.
        DebugPrint("%s\r\n", kAlreadyRunning);
        platform::ShowMessageBox(nullptr, kAlreadyRunning, package.GetProductName() + " server warning",
                                 MB_OK | MB_ICONWARNING);
        return 0;
    }

    platform::CNamedMutex mutex;
    if (!mutex.Create(package.GetMutexName(), false, existed, error))
        DebugPrint("Failed to create the program mutex: %s\r\n", error.c_str());

    SeedDefaultPrintTemplates(package.GetFolder(CPackage::kFolderProgram),
                              package.GetFolder(CPackage::kFolderSharedData));
    // A new installation's track wizard offers at least the default layout.
    SeedDefaultTrackLayouts(package.GetFolder(CPackage::kFolderProgram),
                            package.GetFolder(CPackage::kFolderSharedData));
    // The consoles keep their competitor import templates here through the file module, which
    // makes no folders.
    EnsureFolder(package.GetFolder(CPackage::kFolderSharedData) + "Templates");

    // A fatal signal from here on leaves its report in the log folder and, once the kernel
    // runs, in the server's log.
    if (!InstallErrorReport())
        DebugPrint("Failed to install the error report for fatal signals.\r\n");

    {
        // A display and a tray host make the desktop; otherwise the notices are log items.
        std::unique_ptr<IServerDesktop> desktop = desktopFactory != nullptr ? desktopFactory(argc, argv) : nullptr;
        CServer server(&signals, nullptr, desktop.get());
        server.Run();
    }

    mutex.Close();
    semaphore.Close();
    return 0;
}

}  // namespace ravelo
