// The kernel commands (messages for module 0 of this kernel), the module
// life cycle and the shutdown sequence of CKernelThread.

#include <algorithm>
#include <memory>
#include <string>

#include "framework/kernel/Computer.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ErrorReport.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/LoggingThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/PasswordVerifier.h"
#include "framework/kernel/Process.h"
#include "framework/kernel/SocketListener.h"
#include "framework/kernel/TimeServer.h"
#include "framework/kernel/TimerThread.h"
#include "framework/kernel/UDPServer.h"

namespace ravelo {

namespace {

bool RemoveFirst(std::vector<uint16_t>& list, uint16_t id)
{
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

CMessage* MakeNotification(uint16_t type) { return new CMessage(type, 0, 0, 0); }

}  // namespace

void CKernelThread::HandleCommand(std::unique_ptr<CMessage> msg)
{
    if (HandleConnectionCommand(*msg)) {
        AnswerNothing(*msg);
        return;
    }

    CMessage& m = *msg;
    const bool console = ProgramType() == CPackage::kProgramConsole;
    bool answered = false;

    switch (m.GetType()) {
    case ALL_MODULES: {
        auto* reply = new CMessage(ALL_MODULES, m);
        reply->SetSource(0, 0, 0);
        reply->Write(static_cast<uint32_t>(m_computers.GetCount()));
        CObjectMap<int64_t, CComputer>::Position position;
        for (CComputer* c = m_computers.GetFirst(position); c != nullptr; c = m_computers.GetNext(position))
            c->Write(*reply, false);
        DeliverReply(reply);
        answered = true;
        break;
    }
    case MODULE_INITIALIZED:
        if (m_observer != nullptr) {
            CMessage* note = MakeNotification(CKernelObserver::kModuleInitialized);
            note->Write(m.GetSourceModule());
            m_observer->Post(note);
        }
        break;
    case SHUTDOWN_REQUESTED:
        ShutdownAnswer(m.GetSourceModule());
        break;
    case TIMER_MESSAGES:
        // The timer service owns it from here. A linked program registers
        // for itself (the link names it), a limited number of times, and
        // its registrations end with its link.
        if (m.CameOverLink() && !AdmitLinkTimer(m))
            break;
        if (m_timerService != nullptr) {
            AnswerNothing(m);
            m_timerService->Post(msg.release());
            return;
        }
        break;
    case TIMER_EVENT:
        // The kernel's own tick: the clock follows the time host.
        if (m_timeHost != kNoAddress && m_timeService != nullptr)
            m_timeService->Synchronize(m_timeHost);
        break;
    case REGISTER_HOT_KEY:
        HotKeyCommand(m);
        break;
    case RESOLVE_KERNELS:
        if (m_discovery != nullptr)
            m_discovery->Resolve();
        break;
    case AVAILABLE_KERNEL:
        SendToLocalModules(m);
        if (m_observer != nullptr) {
            CMessage* note = MakeNotification(CKernelObserver::kAvailableKernel);
            note->CopyBody(m);
            m_observer->Post(note);
        }
        break;
    case GET_LOG_HISTORY:
    case ADD_LOG:
    case ADD_LOG_ERROR:
        ForwardLog(std::move(msg));
        return;
    case ADD_LOG_REMOTE:
        m.SetType(ADD_LOG);
        SendToLocalModules(m);
        break;
    case STOP_LISTENING:
        if (!console) {
            m_socketListener->Stop();
            WriteKernelLog("connectionstoplisten", "Stop listening for incoming connections", 100);
        }
        break;
    case REQUEST_SHUTDOWN: {
        uint32_t forced = 0;
        m.Read(forced);
        RequestShutdownCommand(forced);
        break;
    }
    case MODULE_START_ALL:
        PostToAllLocalModules(MODULE_START);
        break;
    case MODULE_STOP_ALL:
        PostToAllLocalModules(MODULE_STOP);
        break;
    case MODULE_MODIFY_REMOTE:
        ModifyRemote(msg.get());
        break;
    case MODULE_MODIFY_LOCAL:
        ModifyLocal(msg.get());
        break;
    case MODIFY_LANGUAGE: {
        uint32_t number = 0;
        m.Read(number);
        ModifyLanguageCommand(number);
        break;
    }
    case MODIFY_PASSWORD: {
        // The password goes to programs on this computer only, and only
        // this computer changes it (links: AdmitFromLink): over the network
        // it would travel in clear, and any peer could take a server over.
        if (!FromThisComputer(m))
            break;
        if (console)
            SendToLocalPeers(m);
        std::string password;
        m.Rewind();
        m.ReadText(password);
        ModifyPasswordCommand(password);
        break;
    }
    case BROADCAST_LOCAL_MESSAGE:
    case BROADCAST_REMOTE_MESSAGE: {
        // Kernel commands and link notifications are never relayed: each
        // program's own kernel and links are the only ones that make them.
        const uint16_t relayed = static_cast<uint16_t>(m.GetContext() & 0xFFFF);
        if (relayed >= KEEP_ALIVE) {
            LogRefusal(m);
            break;
        }
        const bool local = m.GetType() == BROADCAST_LOCAL_MESSAGE;
        m.SetType(relayed);
        if (local)
            SendToLocalModules(m);
        else
            SendToRemoteKernels(m);
        break;
    }
    case REQUEST_SERVER_SHUTDOWN:
        if (console && g_pPackage != nullptr && g_pPackage->GetRemoteServer() == 0) {
            uint32_t forced = 0;
            m.Read(forced);
            CMessage request(REQUEST_SHUTDOWN, 0, 0, 0);
            request.Write(forced);
            SendToRemoteKernels(request);
        }
        break;
    case MODIFY_KOR_CONNECTION: {
        if (console)
            SendToRemoteKernels(m);
        uint32_t enabled = 0;
        m.Rewind();
        m.Read(enabled);
        SetSetting("KORConnection", enabled != 0 ? "enabled" : "disabled");
        break;
    }
    default:
        break;
    }

    // A module that asked the kernel synchronously for a command without an
    // answer would otherwise wait for ever.
    if (!answered)
        AnswerNothing(m);
}

void CKernelThread::PostToAllLocalModules(uint16_t type)
{
    CProcess* local = m_localComputer->GetLocalProcess();
    if (local == nullptr)
        return;
    ModuleCursor cursor;
    for (CModuleContainer* c = local->GetFirstModule(cursor); c != nullptr; c = local->GetNextModule(cursor))
        Post(new CMessage(type, c->GetModuleId(), 0, 0));
}

// --- Module life cycle --------------------------------------------------------

void CKernelThread::ModifyLocal(CMessage* msg)
{
    CProcess* local = m_localComputer->GetLocalProcess();
    CModuleContainer* container = local ? local->FindModule(msg->GetSourceModule()) : nullptr;
    if (container == nullptr)
        return;
    uint32_t started = 0;
    msg->Read(started);
    if (started != 0) {
        auto* reply = new CMessage(MODULE_INITIALIZE, *msg);
        *reply << *static_cast<CZTLModule*>(container);
        DeliverReply(reply);
    }
    CMessage change(MODIFY_MODULE, 0, 0, 0);
    change.Write(OwnComputerId()).Write(m_localComputer->GetIpAddress()).Write(m_ownKernelId);
    change << *static_cast<CZTLModule*>(container);
    SendToLocalModules(change);
    change.SetType(MODULE_MODIFY_REMOTE);
    SendToRemoteKernels(change);
}

void CKernelThread::ModifyRemote(CMessage* msg)
{
    int64_t computerId = 0;
    uint32_t ip = 0;
    uint32_t kernelId = 0;
    uint16_t moduleId = 0;
    msg->Read(computerId).Read(ip).Read(kernelId).Read(moduleId);
    if (msg->IsReadFailed())
        return;
    // A linked program reports changes of its own modules only.
    if (msg->CameOverLink() && (computerId != msg->GetSourceComputer() || kernelId != msg->GetSourceKernel())) {
        LogRefusal(*msg);
        return;
    }
    CComputer* computer = FindComputer(computerId);
    if (computer == nullptr || kernelId == 0)
        return;
    CProcess* process = computer->FindProcess(kernelId);
    if (process == nullptr || process->IsLocal())
        return;
    CModuleContainer* entry = process->FindModule(moduleId);
    if (entry == nullptr)
        entry = computer->CreateModuleEntry(kernelId, moduleId);
    if (entry == nullptr)
        return;
    entry->Serialize(*msg, true);
    CMessage change(MODIFY_MODULE, 0, 0, 0);
    change.Write(computerId).Write(ip).Write(kernelId);
    change << *static_cast<CZTLModule*>(entry);
    SendToLocalModules(change);
}

void CKernelThread::ForwardLog(std::unique_ptr<CMessage> msg)
{
    // The history is answered where it is read, by the logging service that
    // takes it (an empty answer included); items and reports have no answer,
    // so a sender that waits for one is let go here, and the log server is
    // not asked to answer it again.
    const bool answeredThere = msg->GetType() == GET_LOG_HISTORY;
    if (!answeredThere && IsAwaitingRequest(*msg)) {
        AnswerNothing(*msg);
        msg->SetFlags(false, false, 0, msg->GetVersion());
    }
    if (m_logServerKernel == kNoAddress) {
        // A console's logging service never runs: nobody takes the item there.
        if (m_loggingService != nullptr && m_loggingService->IsRunning()) {
            m_loggingService->Post(msg.release());
            return;
        }
        DropLog(std::move(msg));
        return;
    }
    CComputer* computer = FindComputer(m_logServerComputer);
    CProcess* server = computer ? computer->FindProcess(m_logServerKernel) : nullptr;
    if (server == nullptr || server->IsLocal()) {
        DropLog(std::move(msg));
        return;
    }
    if (IsAwaitingRequest(*msg))
        m_forwardedHistory[msg->GetSourceModule()] = {m_logServerKernel, m_logServerComputer};
    msg->SetDestination(0, m_logServerKernel, m_logServerComputer);
    server->Deliver(msg.release());
}

void CKernelThread::DropLog(std::unique_ptr<CMessage> msg)
{
    AnswerNothing(*msg);
    if (msg->GetType() == ADD_LOG_ERROR)
        NoteErrorReportPassedOn();
}

void CKernelThread::TakeForwardedAnswer(CMessage& msg)
{
    if (msg.GetType() != GET_LOG_HISTORY || !msg.IsRequest() || msg.GetSourceModule() != 0)
        return;
    if (msg.GetDestKernel() != 0 && msg.GetDestKernel() != m_ownKernelId)
        return;
    auto entry = m_forwardedHistory.find(msg.GetDestModule());
    if (entry == m_forwardedHistory.end() || entry->second.kernelId != msg.GetSourceKernel() ||
        entry->second.computerId != msg.GetSourceComputer())
        return;
    m_forwardedHistory.erase(entry);
    // The module asked its own kernel and waits for its answer: the log
    // server's answer is given as this kernel's.
    msg.SetSource(0, m_ownKernelId, OwnComputerId());
}

void CKernelThread::ModifyPasswordCommand(const std::string& password)
{
    // A console proves with the password itself; a server keeps only its
    // verifier.
    if (ProgramType() == CPackage::kProgramConsole) {
        m_parameters.SetString("root", password);
        return;
    }
    const Expected<std::string> verifier = VerifierTextOf(password);
    if (!verifier) {
        const std::string text = "The remote password is not changed: " + verifier.error().text;
        WriteKernelLog("passwordnotchanged", text.c_str(), 10);
        return;
    }
    m_parameters.SetString("root", *verifier);
}

void CKernelThread::ModifyLanguageCommand(uint32_t number)
{
    // The current language again, or one that is not listed, changes nothing.
    if (g_pLanguages == nullptr || !g_pLanguages->SelectLanguage(number))
        return;
    m_languageId = number;
    m_languageFromTexts = true;
    // A console whose server runs on this computer changes the server too.
    if (ProgramType() == CPackage::kProgramConsole && g_pPackage != nullptr && g_pPackage->GetRemoteServer() == 0) {
        CMessage change(MODIFY_LANGUAGE, 0, 0, 0);
        change.Write(number);
        SendToRemoteKernels(change);
    }
    if (m_observer != nullptr) {
        CMessage* note = MakeNotification(CKernelObserver::kLanguageChanged);
        note->Write(number);
        m_observer->Post(note);
    }
}

// --- Shutdown -----------------------------------------------------------------

void CKernelThread::RequestShutdownCommand(uint32_t forced)
{
    m_shutdownAwaited.clear();
    if (forced == 0)
        AskActiveModules(SHUTDOWN_REQUESTED, m_shutdownAwaited, "     + Request for shutdown: 0x%04X (%s)\r\n");
    if (m_shutdownAwaited.empty())
        StartStopPhase();
    Post(new CMessage(STOP_LISTENING, 0, 0, 0));
}

// Sends the message type to every active local module, notes each in the
// awaited list and prints its line.
void CKernelThread::AskActiveModules(uint16_t type, std::vector<uint16_t>& awaited, const char* line)
{
    CProcess* local = m_localComputer->GetLocalProcess();
    ModuleCursor cursor;
    for (CModuleContainer* c = local ? local->GetFirstModule(cursor) : nullptr; c != nullptr;
         c = local->GetNextModule(cursor)) {
        if (!c->IsActive())
            continue;
        awaited.push_back(c->GetModuleId());
        auto* ask = new CMessage(type, c->GetModuleId(), 0, 0);
        ask->SetFlags(false, false, 0, OwnVersion());
        m_localComputer->Deliver(0, ask);
        DebugPrint(line, static_cast<unsigned>(c->GetModuleId()), c->GetName().c_str());
    }
}

void CKernelThread::ShutdownAnswer(uint16_t moduleId)
{
    RemoveFirst(m_shutdownAwaited, moduleId);
    if (m_shutdownAwaited.empty())
        StartStopPhase();
}

void CKernelThread::StartStopPhase()
{
    if (m_stopping)
        return;
    m_stopping = true;
    // What links send modules from now on is the stop phase's to decide.
    m_linkDelivery.SetOpen(false);
    DebugPrint("   - Stopping modules:\r\n");
    AskActiveModules(MODULE_STOP, m_stopAwaited, "     + Request for stop: 0x%04X (%s)\r\n");
    StopPhaseHandler(nullptr);
}

void CKernelThread::StopPhaseHandler(std::unique_ptr<CMessage> msg)
{
    if (msg != nullptr) {
        if (msg->GetDestModule() != 0) {
            // Dropped, except for what a module that waits for an answer
            // needs to go on: a module blocked in a request could never
            // handle its own stop. An answer is delivered; a new request is
            // answered with nothing.
            const bool answer = msg->IsRequest() && (msg->IsNoAnswer() || msg->GetOrigin() == msg->GetDestination());
            if (answer)
                DeliverReply(msg.release());
            else
                Undeliverable(msg.release());
        } else if (msg->GetType() == ADD_LOG) {
            ForwardLog(std::move(msg));
        } else if (msg->GetType() == CONNECTION_ACCEPT) {
            // Nobody takes the accepted socket any more: closed, not leaked.
            DropAcceptedSocket(*msg);
        } else if (msg->GetType() == MODULE_MODIFY_LOCAL) {
            RemoveFirst(m_stopAwaited, msg->GetSourceModule());
            DebugPrint("     + Module stopped : 0x%04X\r\n", static_cast<unsigned>(msg->GetSourceModule()));
        } else {
            Undeliverable(msg.release());
        }
    }
    if (!m_allStopped && m_stopAwaited.empty()) {
        m_allStopped = true;
        DebugPrint("   - All modules have stopped, shutting down.\r\n");
        if (m_observer != nullptr)
            m_observer->Post(MakeNotification(CKernelObserver::kAllModulesStopped));
    }
}

}  // namespace ravelo
