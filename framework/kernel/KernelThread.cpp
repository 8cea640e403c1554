#include "framework/kernel/KernelThread.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "framework/kernel/Computer.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ErrorReport.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/KernelHooks.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelSettings.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/LoggingThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/PasswordVerifier.h"
#include "framework/kernel/Process.h"
#include "framework/kernel/SocketListener.h"
#include "framework/kernel/SocketPair.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeServer.h"
#include "framework/kernel/TimerThread.h"
#include "framework/kernel/UDPServer.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/SystemClock.h"
#include "platform/UserLanguage.h"

namespace ravelo {

namespace {

constexpr size_t kMaxLogText = 127;
constexpr uint32_t kEnglish = 9;

// --- Timer and time service: start failure --------------------------------
// A service that does not start ends the program: logged, shown, and a
// forced shutdown posted to the kernel itself.
void ReportServiceFailure(CKernelThread& kernel, const std::string& text)
{
    kernel.WriteKernelLog("serviceserror", text.c_str(), 10);
    DebugPrint("%s\r\n", text.c_str());
    const uint32_t programType = g_pPackage ? g_pPackage->GetProgramType() : CPackage::kProgramConsole;
    const int port = g_pPackage ? g_pPackage->GetPort(programType, 255) : 0;
    const std::string application = g_pPackage ? g_pPackage->GetApplicationName() : "";
    const std::string version = g_pPackage ? g_pPackage->GetVersionText() : "";
    const std::string inUse =
        g_pLanguages ? g_pLanguages->TranslateFormat("lgobsLabel_CouldNotStartInternalServicePortInUse", port)
                     : std::string("lgobsLabel_CouldNotStartInternalServicePortInUse");
    platform::ShowMessageBox(nullptr, inUse, application + " Server " + version, MB_OK | MB_ICONERROR);
    kernel.WriteKernelLog("shutdown", "Shutdown forced", 10);
    const std::string shutdown =
        g_pLanguages ? g_pLanguages->Translate("lgLabel_ProgramShutdown") : std::string("lgLabel_ProgramShutdown");
    platform::ShowMessageBox(nullptr, shutdown, application, MB_OK | MB_ICONINFORMATION);
    auto* forced = new CMessage(REQUEST_SHUTDOWN, 0, 0, 0);
    forced->Write(static_cast<uint32_t>(1));
    kernel.Post(forced);
}
// --- end of timer and time service -----------------------------------------

// How long a console's end waits for its links to send what they hold.
constexpr auto kSendBeforeClose = std::chrono::seconds(3);

// A console's last change (an operator's commit just before quitting, or SIGTERM) may still wait
// in its link, or on its way there, whose close would drop it: the links send first, for a few
// seconds at most. The kernel still routes meanwhile.
void SendHeldBeforeClose()
{
    const auto until = std::chrono::steady_clock::now() + kSendBeforeClose;
    while (!CSocketPair::GetBusyPeers(0).empty()) {
        if (std::chrono::steady_clock::now() >= until) {
            DebugPrint("The links did not send all they held within %d s: what is left is dropped.\r\n",
                       static_cast<int>(kSendBeforeClose.count()));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

// --- Construction and destruction -------------------------------------------

// Here rather than with the observer: only a host that starts a kernel needs
// the kernel thread and everything it brings.
void CKernelObserver::StartKernel()
{
    if (m_kernel == nullptr)
        m_kernel = new CKernelThread(this);
}

CKernelThread::CKernelThread(CKernelObserver* observer)
    : m_observer(observer), m_parameters(""), m_linkDelivery(OwnKernelId(), OwnComputerId(), m_monitorMessages)
{
    m_ownKernelId = OwnKernelId();

    std::string configFolder =
        platform::JoinPath(g_pPackage ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : "", "Config");
    EnsureFolder(configFolder);

    switch (ProgramType()) {
    case CPackage::kProgramServer:
        m_settingsFileName = "Server.xml";
        break;
    case CPackage::kProgramSecondServer:
        m_settingsFileName = "SecondServer.xml";
        break;
    default:
        m_settingsFileName = "Console.xml";
        break;
    }
    m_settings = std::make_unique<CKernelSettings>();
    m_settings->Load(GetSettingsPath());
    ReadSettings();

    if (g_pPackage != nullptr) {
        int64_t offset = platform::UtcMicroseconds() - CPackage::GetSteadyMicroseconds();
        g_pPackage->SetTimeBase(offset, g_pPackage->GetTimeZoneBias());
    }

    uint32_t ip = g_pPackage ? g_pPackage->GetIpAddress() : 0x0100007Fu;
    m_localComputer = new CComputer(this, m_observer, OwnComputerId(), ip);
    m_localComputer->CreateLocalProcess();
    m_computers.SetAt(m_localComputer->GetId(), m_localComputer);

    m_socketListener = std::make_unique<CSocketListener>(this);
    // Every kernel has a time service for Synchronize; only the server runs it.
    m_timeService = std::make_unique<CTimeServer>();
    // Discovery: found kernels come back as AVAILABLE_KERNEL on this queue.
    m_discovery = std::make_unique<CUDPServer>(this);
    m_timerService = std::make_unique<CTimerThread>(this);
    // Every program has a logging service, only the server starts it: log
    // items that reach a stopped one are deleted.
    m_loggingService = std::make_unique<CLoggingThread>(this);
    // Only a console watches its windows' keys; a server has none.
    if (ProgramType() == CPackage::kProgramConsole)
        m_keyboardHook = std::make_unique<CKernelHooks>(this);

    m_logServerKernel = kNoAddress;
    m_logServerComputer = kNoComputer;

    // A fatal signal's report reaches the log through this kernel.
    SetErrorReportTarget(this);
    // OnStart tells the observer that the kernel is ready.
    Start();
}

CKernelThread::~CKernelThread()
{
    // A fatal signal from here on must not post into a kernel that goes.
    ReleaseErrorReportTarget(this);
    // The thread stops first: its commands change the settings and the
    // parameters that are written here.
    // A clock correction under way must not hold the thread's end.
    m_timeService->Interrupt();
    if (ProgramType() == CPackage::kProgramConsole)
        SendHeldBeforeClose();
    Stop();

    WriteSettings();
    int error = m_settings->Save(GetSettingsPath());
    if (error != 0)
        DebugPrint("Failed to save the kernel settings %s, error: %d\r\n", m_settingsFileName.c_str(), error);
    m_settings.reset();

    // Links still exchanging their hellos end before the registry goes,
    // the registry before the services.
    m_pendingLinks.clear();
    m_localComputer = nullptr;
    m_computers.RemoveAll();
    m_timeService.reset();
    m_discovery.reset();
    m_timerService.reset();
    m_socketListener.reset();
    m_loggingService.reset();
    m_keyboardHook.reset();
}

std::string CKernelThread::GetSettingsPath() const
{
    std::string folder = g_pPackage ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : "";
    return platform::JoinPath(platform::JoinPath(folder, "Config"), m_settingsFileName);
}

uint32_t CKernelThread::OwnVersion() const { return g_pPackage ? g_pPackage->GetProductVersion() : 0; }

uint32_t CKernelThread::ProgramType() const
{
    return g_pPackage ? g_pPackage->GetProgramType() : CPackage::kProgramConsole;
}

// --- Registry -----------------------------------------------------------------

void CKernelThread::AddModule(const ModuleDescriptor& descriptor)
{
    RAVELO_CHECK_THREAD(m_hostThread);
    // Without the kernel thread nobody else walks the registry.
    if (!IsRunning()) {
        m_localComputer->AddModule(descriptor);
        return;
    }
    std::lock_guard<std::mutex> one(m_registerLock);
    const uint32_t done = m_registrationsDone.load(std::memory_order_acquire);
    m_registration.store(&descriptor, std::memory_order_release);
    // The kernel thread takes it before its next message, or at this
    // wake-up when none is queued.
    WakeConsumer();
    while (m_registrationsDone.load(std::memory_order_acquire) == done)
        m_registrationsDone.wait(done, std::memory_order_acquire);
}

void CKernelThread::TakeRegistration()
{
    const ModuleDescriptor* descriptor = m_registration.exchange(nullptr, std::memory_order_acquire);
    if (descriptor == nullptr)
        return;
    m_localComputer->AddModule(*descriptor);
    PublishLocalModules();
    m_registrationsDone.fetch_add(1, std::memory_order_release);
    m_registrationsDone.notify_all();
}

void CKernelThread::PublishLocalModules()
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    std::vector<std::pair<uint16_t, CModuleContainer*>> workers;
    if (CProcess* local = m_localComputer->GetLocalProcess()) {
        ModuleCursor cursor;
        for (CModuleContainer* c = local->GetFirstModule(cursor); c != nullptr; c = local->GetNextModule(cursor)) {
            // A module on the host thread is reached through the host's loop, which may be nested.
            if (c->GetThreadFlag() == 0)
                workers.emplace_back(c->GetModuleId(), c);
        }
    }
    m_linkDelivery.SetContainers(std::move(workers));
}

CModuleContainer* CKernelThread::GetFirstModule(ModuleCursor& cursor)
{
    RAVELO_CHECK_THREAD(m_hostThread);
    return m_localComputer->GetFirstModule(cursor);
}

CModuleContainer* CKernelThread::GetNextModule(ModuleCursor& cursor)
{
    RAVELO_CHECK_THREAD(m_hostThread);
    return m_localComputer->GetNextModule(cursor);
}

CModuleContainer* CKernelThread::FindModule(uint16_t moduleId)
{
    RAVELO_CHECK_THREAD(m_hostThread);
    return m_localComputer->FindModule(0, moduleId);
}

CComputer* CKernelThread::FindComputer(int64_t id) const
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    return m_computers.Lookup(id);
}

void CKernelThread::SetLogServer(uint32_t kernelId, int64_t computerId)
{
    m_logServerKernel = kernelId;
    m_logServerComputer = computerId;
}

// --- Services -----------------------------------------------------------------

void CKernelThread::OnStart()
{
    DebugPrint("   Starting services...\r\n");
    DebugPrint("   --------------------\r\n");
    if (std::optional<std::string> failure = StartServices())
        ReportServiceFailure(*this, *failure);
    if (ProgramType() != CPackage::kProgramConsole && !HasRemotePassword())
        WriteKernelLog("remotenopassword", "Remote consoles link without a password", 50);

    // The registry has been in place since construction: the host may
    // register its modules now. Sent once, also when a service failed.
    PublishLocalModules();
    m_linkDelivery.SetOpen(true);
    if (!m_readySent && m_observer != nullptr) {
        m_readySent = true;
        auto* ready = new CMessage(CKernelObserver::kKernelReady, 0, 0, 0);
        ready->Write(OwnComputerId());
        m_observer->Post(ready);
    }
}

std::optional<std::string> CKernelThread::StartServices()
{
    const uint32_t programType = ProgramType();
    if (programType == CPackage::kProgramServer)
        m_loggingService->Start();
    m_timerService->Start();
    std::string failure;
    if (!m_discovery->Start(failure))
        return failure;
    if (programType == CPackage::kProgramConsole) {
        // A console never listens. It asks for a first search round right
        // away, and its own 60-second tick corrects the clock against the
        // time host.
        m_keyboardHook->Install();
        m_discovery->Resolve();
        auto* tick = new CMessage(TIMER_MESSAGES, 0, 0, 0);
        tick->SetSource(0, 0, 0);
        tick->Write(static_cast<int64_t>(reinterpret_cast<intptr_t>(this))).Write(static_cast<int32_t>(60000));
        m_timerService->Post(tick);
        return std::nullopt;
    }
    if (!m_socketListener->Start(failure))
        return failure;
    if (programType == CPackage::kProgramServer && !m_timeService->Start(failure))
        return failure;
    return std::nullopt;
}

void CKernelThread::OnStop()
{
    // No link posts to a module once this thread has ended and the containers may go.
    m_linkDelivery.SetOpen(false);
    WakeLinks();
    DebugPrint("\r\n\r\n   Stopping services...\r\n");
    DebugPrint("   --------------------\r\n");
    // Timer service, discovery, then the keyboard hook (console) or the
    // socket listener, time service and logging service stop here.
    if (m_timerService != nullptr)
        m_timerService->Stop();
    if (m_discovery != nullptr)
        m_discovery->Stop();
    if (ProgramType() == CPackage::kProgramConsole && m_keyboardHook != nullptr)
        m_keyboardHook->Remove();
    if (ProgramType() != CPackage::kProgramConsole)
        m_socketListener->Stop();
    // After the socket listener.
    if (ProgramType() == CPackage::kProgramServer && m_timeService != nullptr)
        m_timeService->Stop();
    // The logging service last: the others log until they stop.
    if (m_loggingService != nullptr)
        m_loggingService->Stop();
}

// --- Routing ------------------------------------------------------------------

void CKernelThread::PrintTrace(const CMessage& msg)
{
    // The trace is a quarter of a busy kernel's work: never formatted for nobody.
    if (!IsDebugPrintWritten())
        return;
    int64_t now = g_pPackage ? g_pPackage->GetCurrentTime() : 0;
    std::string line = msg.Describe(now);
    if (!line.empty())
        DebugPrint("%s", line.c_str());
}

void CKernelThread::HandleMessage(CMessage* message)
{
    {
        const CSocketPair::CKernelTurn turn(message);
        HandleOne(message);
    }
    if (!m_linksToWake.empty() && (m_heldForLinks >= kMaxHeldForLinks || !HasQueued()))
        WakeLinks();
}

void CKernelThread::DeliverToLink(CSocketPair& link, CMessage* msg)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    // Nothing else to route now and nothing held: there is no batch to gather it into, so it is
    // written at once rather than handed to the send thread.
    if (m_heldForLinks == 0 && !HasQueued()) {
        link.PushNow(msg);
        return;
    }
    if (link.PushHeld(msg))
        m_linksToWake.push_back(&link);
    ++m_heldForLinks;
}

void CKernelThread::WakeLinks()
{
    for (CSocketPair* link : m_linksToWake)
        link->WakeHeld();
    m_linksToWake.clear();
    m_heldForLinks = 0;
}

void CKernelThread::HandleOne(CMessage* message)
{
    std::unique_ptr<CMessage> msg(message);
    RAVELO_CHECK_THREAD(m_handlingThread);
    if (m_registration.load(std::memory_order_relaxed) != nullptr)
        TakeRegistration();
    if (msg == nullptr)
        return;
    if (m_monitorMessages.load())
        PrintTrace(*msg);
    if (msg->CameOverLink() && !AdmitFromLink(*msg))
        return;
    if (m_stopping) {
        StopPhaseHandler(std::move(msg));
        return;
    }
    int64_t target;
    if (msg->GetDestModule() != 0) {
        if (!m_forwardedHistory.empty())
            TakeForwardedAnswer(*msg);
        target = msg->GetDestComputer() != 0 ? msg->GetDestComputer() : OwnComputerId();
    } else if (msg->GetDestKernel() == 0 || msg->GetDestKernel() == m_ownKernelId) {
        HandleCommand(std::move(msg));
        return;
    } else {
        target = msg->GetDestComputer();
    }
    Route(msg.release(), target);
}

void CKernelThread::Route(CMessage* msg, int64_t targetComputer)
{
    // Most messages go to a module of this computer: no look-up for it.
    CComputer* computer = m_localComputer != nullptr && targetComputer == m_localComputer->GetId()
                              ? m_localComputer
                              : FindComputer(targetComputer);
    if (computer == nullptr) {
        Undeliverable(msg);
        return;
    }
    computer->Deliver(msg->GetDestKernel(), msg);
}

void CKernelThread::DeliverReply(CMessage* reply)
{
    int64_t target = reply->GetDestComputer() != 0 ? reply->GetDestComputer() : OwnComputerId();
    Route(reply, target);
}

void CKernelThread::Undeliverable(CMessage* msg)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    if (msg == nullptr)
        return;
    // A reply built for a request is addressed to the request's source,
    // which is also its origin: a lost reply is not answered again, or two
    // modules could bounce messages between them for ever.
    if (!(msg->GetOrigin() == msg->GetDestination()))
        AnswerNothing(*msg);
    delete msg;
}

bool CKernelThread::IsAwaitingRequest(const CMessage& msg)
{
    return msg.IsRequest() && !msg.IsNoAnswer() && msg.GetSourceModule() != 0;
}

void CKernelThread::AnswerNothing(const CMessage& msg)
{
    if (!IsAwaitingRequest(msg))
        return;
    // The answer's source is the request's destination as addressed: that is
    // what the waiting container compares with.
    auto* answer = new CMessage(msg.GetType(), msg);
    answer->SetFlags(true, true, 0, OwnVersion());
    DeliverReply(answer);
}

void CKernelThread::SendToLocalModules(const CMessage& msg)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    CProcess* local = m_localComputer->GetLocalProcess();
    if (local == nullptr)
        return;
    const int64_t computerId = OwnComputerId();
    ModuleCursor cursor;
    for (CModuleContainer* c = local->GetFirstModule(cursor); c != nullptr; c = local->GetNextModule(cursor)) {
        if (!c->IsActive())
            continue;
        auto* copy = new CMessage(msg.GetType(), c->GetModuleId(), m_ownKernelId, computerId);
        copy->ShareBody(msg);
        copy->SetSource(0, m_ownKernelId, computerId);
        m_localComputer->Deliver(m_ownKernelId, copy);
    }
}

void CKernelThread::SendToRemoteKernels(const CMessage& msg)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    if (m_monitorMessages.load())
        PrintTrace(msg);
    CObjectMap<int64_t, CComputer>::Position position;
    for (CComputer* c = m_computers.GetFirst(position); c != nullptr; c = m_computers.GetNext(position))
        c->SendToRemoteProcesses(msg);
}

void CKernelThread::WriteKernelLog(const char* key, const char* text, uint8_t priority)
{
    std::string cut = text ? text : "";
    if (cut.size() > kMaxLogText)
        cut.resize(kMaxLogText);
    CLogItem item(key ? key : "", cut, priority, 0);
    auto* msg = new CMessage(ADD_LOG, 0, 0, 0);
    *msg << item;
    Post(msg);
}

// --- Settings -----------------------------------------------------------------

bool CKernelThread::GetSetting(const std::string& key, const std::string& defaultValue, std::string& value)
{
    return m_settings ? m_settings->Get(key, defaultValue, value) : (value = defaultValue, false);
}

bool CKernelThread::SetSetting(const std::string& key, const std::string& value)
{
    return m_settings ? m_settings->Set(key, value) : false;
}

void CKernelThread::ReadSettings()
{
    uint32_t defaultLanguage = platform::GetUserDefaultLanguageId() & 0xFF;
    if (defaultLanguage == 0)
        defaultLanguage = kEnglish;
    std::string text;
    GetSetting("Language", std::to_string(defaultLanguage), text);
    m_languageId = ParseUnsignedWholeNumber(text);
    // A language whose file is missing now keeps its setting for the next
    // start instead of being overwritten with the English shown meanwhile.
    m_languageFromTexts = g_pLanguages != nullptr &&
                          (g_pLanguages->SelectLanguage(m_languageId) || g_pLanguages->GetLanguageId() == m_languageId);

    if (ProgramType() != CPackage::kProgramConsole) {
        std::string remote;
        GetSetting("Remote", "", remote);
        m_parameters.SetString("root", RemoteVerifier(remote));
        std::string kor;
        GetSetting("KORConnection", "disabled", kor);
        if (kor == "enabled" && g_pPackage != nullptr)
            g_pPackage->SetKORConnectionEnabled(true);
    }
}

void CKernelThread::WriteSettings()
{
    const uint32_t language =
        g_pLanguages != nullptr && m_languageFromTexts ? g_pLanguages->GetLanguageId() : m_languageId;
    SetSetting("Language", std::to_string(static_cast<int32_t>(language)));
    std::string root;
    m_parameters.GetString("root", root);
    // A console keeps the password it proves with; its file gets the
    // verifier like a server's.
    if (ProgramType() == CPackage::kProgramConsole && !SPasswordVerifier::FromText(root))
        root = VerifierTextOf(root).value_or("");
    SetSetting("Remote", root);
}

std::string CKernelThread::RemoteVerifier(const std::string& remote)
{
    if (remote.empty() || SPasswordVerifier::FromText(remote))
        return remote;
    // A plain password of an older file: its verifier replaces it on disk at
    // once rather than when the kernel ends.
    const Expected<std::string> verifier = VerifierTextOf(remote);
    if (!verifier) {
        // Kept as it is: no challenge can be made from it, so remote peers
        // are refused rather than let in without a password.
        DebugPrint("The remote password cannot be stored as a verifier: %s\r\n", verifier.error().text.c_str());
        return remote;
    }
    SetSetting("Remote", *verifier);
    const int error = m_settings->Save(GetSettingsPath());
    if (error != 0)
        DebugPrint("Failed to save the kernel settings %s, error: %d\r\n", m_settingsFileName.c_str(), error);
    return *verifier;
}

}  // namespace ravelo
