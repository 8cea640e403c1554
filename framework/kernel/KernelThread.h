#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/Kernel.h"
#include "framework/kernel/LinkDelivery.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/ThreadCheck.h"

namespace ravelo {

class CComputer;
class CKernelHooks;
class CKernelObserver;
class CKernelSettings;
class CLoggingThread;
class CMessage;
class CSocketListener;
class CSocketPair;
struct SLinkDescription;
class CTimeServer;
class CTimerThread;
class CUDPServer;

// The message kernel of a program, one per process. Every message that a
// module, a service, a link or the host hands over passes through
// HandleMessage, which runs it as a kernel command or routes it to a module
// container of this process or to another kernel.
//
// Threads: everything here runs on the kernel thread, except the registry
// calls of the host thread (AddModule, FindModule, the cursor walk), Post
// (any thread), the message trace switch (any thread) and construction and
// destruction (host thread, while the kernel thread is not running).
//
// The module registry (the local process's module map) changes on the
// kernel thread only: AddModule hands the descriptor over and waits until
// the kernel thread has made the container. So the kernel's walks over the
// registry (SendToLocalModules, the module configuration for a new link,
// ALL_MODULES, the start and stop of every module) need no lock and never
// hold one while they deliver, and the host's reads never meet a change,
// because only the host registers and it waits meanwhile.
class CKernelThread : public CKernel {
public:
    static constexpr uint32_t kNoAddress = 0xFFFFFFFFu;
    static constexpr int64_t kNoComputer = 0x7FFFFFFFFFFFFFFFll;

    // Reads the settings, makes the local computer and process, starts the
    // thread (services start there) and tells the observer it is ready.
    explicit CKernelThread(CKernelObserver* observer);
    // Saves the settings, stops the thread and services, frees everything.
    ~CKernelThread() override;

    // Host thread (one host thread, never the kernel thread); returns once the
    // container exists, or the registration was refused.
    void AddModule(const ModuleDescriptor& descriptor) override;
    CModuleContainer* GetFirstModule(ModuleCursor& cursor) override;
    CModuleContainer* GetNextModule(ModuleCursor& cursor) override;
    CModuleContainer* FindModule(uint16_t moduleId) override;

    // Message trace: every handled message is printed with DebugPrint.
    void SetMonitorMessages(bool on) { m_monitorMessages.store(on); }
    bool GetMonitorMessages() const { return m_monitorMessages.load(); }

    // Open links to programs of this product, counted once their hello is exchanged and no
    // longer before notification 5 goes out: on this computer and on other computers. Any
    // thread.
    int GetLocalLinkCount() const { return m_localLinks.load(); }
    int GetRemoteLinkCount() const { return m_remoteLinks.load(); }

    // Kernel thread only.
    CComputer* FindComputer(int64_t id) const;
    CComputer* GetLocalComputer() const { return m_localComputer; }
    void SendToLocalModules(const CMessage& msg);
    void SendToRemoteKernels(const CMessage& msg);
    // Posted to the kernel's own queue as ADD_LOG, forwarded like any log item.
    void WriteKernelLog(const char* key, const char* text, uint8_t priority);
    // Found: value = the element text, true; else value = defaultValue, false.
    bool GetSetting(const std::string& key, const std::string& defaultValue, std::string& value);
    // Creates the element when missing.
    bool SetSetting(const std::string& key, const std::string& value);
    CParameters& GetParameters() { return m_parameters; }

    // Ends a message that cannot reach its destination. A request that waits
    // for an answer gets the no-answer reply so that its sender does not wait
    // for ever; anything else is deleted without a report.
    void Undeliverable(CMessage* msg);

    // The kernel that receives this kernel's log items; kNoAddress and
    // kNoComputer = none (the own logging service takes them).
    void SetLogServer(uint32_t kernelId, int64_t computerId);
    uint32_t GetLogServerKernel() const { return m_logServerKernel; }
    int64_t GetLogServerComputer() const { return m_logServerComputer; }

    // The listener; started only in a server or a second server.
    CSocketListener* GetSocketListener() const { return m_socketListener.get(); }
    // The link to that program, or null.
    CSocketPair* FindLink(int64_t computerId, uint32_t kernelId) const;
    // A link of this kernel is about to close: what its peer holds here
    // (timer registrations, hot keys) ends with it. Kernel thread, or the host thread
    // once the kernel thread has ended.
    void ForgetLink(const CSocketPair& link);
    // Queues msg on a link for the process it goes to; the link's send thread is woken once the
    // kernel has routed what it has queued (or kMaxHeldForLinks messages), not once per message.
    // A message alone in the kernel's queue, with nothing held, is written on the kernel thread
    // (CSocketPair::PushNow). Kernel thread.
    void DeliverToLink(CSocketPair& link, CMessage* msg);
    static constexpr uint32_t kMaxHeldForLinks = 64;

    // Timer registrations one linked program may hold in this kernel.
    static constexpr size_t kMaxLinkTimers = 64;

    // The console's hot keys; null in other programs.
    CKernelHooks* GetKeyboardHook() const { return m_keyboardHook.get(); }

    const std::string& GetSettingsFileName() const { return m_settingsFileName; }
    // Full path of the kernel settings file.
    std::string GetSettingsPath() const;

protected:
    void OnStart() override;
    void OnStop() override;
    void HandleMessage(CMessage* msg) override;

private:
    // The services of this program type in their order; the first that does
    // not start ends the start. Its failure text, or none when all run.
    std::optional<std::string> StartServices();

    // Kernel thread: makes the container of the registration handed over.
    void TakeRegistration();

    // Routing without the command check: by computer, kernel and module.
    // Takes msg, as every routing function here does.
    void Route(CMessage* msg, int64_t targetComputer);
    void DeliverReply(CMessage* reply);
    // A request whose sending module waits for an answer.
    static bool IsAwaitingRequest(const CMessage& msg);
    // The no-answer reply to a request that waits, when msg is one.
    void AnswerNothing(const CMessage& msg);
    void HandleCommand(std::unique_ptr<CMessage> msg);
    // Kernel commands of the connections (open, close, accept, module
    // configuration); false when msg is none of them.
    bool HandleConnectionCommand(CMessage& msg);

    // The connection commands (KernelConnections.cpp).
    void ConnectionOpen(CMessage& msg);
    void ConnectionAccept(CMessage& msg);
    void LinkOpened(CMessage& msg);
    void LinkFailed(CMessage& msg);
    void ConnectionOpened(CMessage& msg);
    void ConnectionClose(CMessage& msg);
    void ConnectionClosed(CMessage& msg);
    void ConnectionCloseAll();
    static void DropAcceptedSocket(CMessage& accept);
    void ModuleConfiguration(CMessage& msg);
    void LinkChallenge(CMessage& msg);
    void LinkProofCommand(CMessage& msg);
    void LinkVerdict(CMessage& msg);
    // Log server, module configuration, observer and modules: what follows
    // once a link may be trusted.
    void AnnounceLink(const SLinkDescription& peer);
    void SendModuleConfiguration(uint32_t kernelId, int64_t computerId, bool withParameters);
    // The remote password is asked of a peer that does not run here.
    bool NeedsProof(bool localPeer) const;
    bool IsLocalAddress(int64_t computerId, uint32_t address) const;
    CComputer* FindOrAddComputer(int64_t computerId, uint32_t address);
    // Takes the outgoing link of that reference out of the pending ones; null when none.
    std::unique_ptr<CSocketPair> TakePendingLink(uint32_t reference);
    // The link msg came in on; null for a message made in this process and
    // for one whose link has gone since.
    CSocketPair* ArrivalLink(const CMessage& msg) const;
    // Made in this process, or sent by a program on this computer.
    bool FromThisComputer(const CMessage& msg) const;
    bool HasRemotePassword() const;
    // A message that came in on a link: whether this kernel takes it (a
    // command it obeys, a message it routes); false when it was refused and
    // logged.
    bool AdmitFromLink(const CMessage& msg);
    // The peer's standing for a kernel command from a link.
    bool MayCommand(const CMessage& msg) const;
    void LogRefusal(const CMessage& msg);
    // A timer registration from a link: false when refused (the link is gone
    // or holds its most).
    bool AdmitLinkTimer(CMessage& msg);
    // A hot key (un)registration: refused when no keyboard hook runs here or its link is gone;
    // a refusal of the hook (budget, another's key) is logged once per link.
    void HotKeyCommand(CMessage& msg);
    void SendToLocalPeers(const CMessage& msg);
    // A message for module 0 of another kernel, handed to its computer at
    // once (never to this kernel, even when the two process ids are equal).
    void SendToKernel(CMessage* msg);

    void RequestShutdownCommand(uint32_t forced);
    void ShutdownAnswer(uint16_t moduleId);
    void StartStopPhase();
    void AskActiveModules(uint16_t type, std::vector<uint16_t>& awaited, const char* line);
    // Null: no message, only the check whether all modules have stopped.
    void StopPhaseHandler(std::unique_ptr<CMessage> msg);
    void PostToAllLocalModules(uint16_t type);
    void ModifyLocal(CMessage* msg);
    void ModifyRemote(CMessage* msg);
    void ForwardLog(std::unique_ptr<CMessage> msg);
    // A log message that nobody takes: a waiting sender is let go.
    void DropLog(std::unique_ptr<CMessage> msg);
    // The log server's answer to a history request that a module of this
    // process waits for: made this kernel's answer, which the module awaits.
    void TakeForwardedAnswer(CMessage& msg);
    void ModifyLanguageCommand(uint32_t number);
    void ModifyPasswordCommand(const std::string& password);

    void ReadSettings();
    void WriteSettings();
    // What "root" holds for the value of "Remote": a verifier as it stands,
    // the verifier of an older plain password (written back at once), or
    // empty.
    std::string RemoteVerifier(const std::string& remote);
    void PrintTrace(const CMessage& msg);
    uint32_t OwnVersion() const;
    uint32_t ProgramType() const;

    CKernelObserver* m_observer;
    std::atomic<bool> m_monitorMessages{false};
    // Written by the kernel thread only; the links counted, by computer id and kernel id.
    std::atomic<int> m_localLinks{0};
    std::atomic<int> m_remoteLinks{0};
    std::set<std::pair<int64_t, uint32_t>> m_countedLinks;
    std::string m_settingsFileName;
    CParameters m_parameters;
    std::vector<uint16_t> m_shutdownAwaited;
    bool m_stopping = false;
    bool m_allStopped = false;
    CObjectMap<int64_t, CComputer> m_computers;
    CComputer* m_localComputer = nullptr;
    uint32_t m_timeHost = kNoAddress;
    // The services, made with the kernel and deleted with it; OnStart
    // decides which of them run.
    std::unique_ptr<CTimerThread> m_timerService;
    std::unique_ptr<CUDPServer> m_discovery;
    std::unique_ptr<CTimeServer> m_timeService;
    std::unique_ptr<CSocketListener> m_socketListener;
    std::unique_ptr<CLoggingThread> m_loggingService;
    std::unique_ptr<CKernelSettings> m_settings;
    uint32_t m_logServerKernel = kNoAddress;
    int64_t m_logServerComputer = kNoComputer;
    std::vector<uint16_t> m_stopAwaited;
    uint32_t m_ownKernelId = 0;
    // The language of the settings, or the last one the kernel selected;
    // written back at the end unless the language texts know better.
    uint32_t m_languageId = 9;
    // The language texts hold the kernel's language: their current id is
    // the one to keep.
    bool m_languageFromTexts = false;
    bool m_readySent = false;
    struct SLogServer {
        uint32_t kernelId;
        int64_t computerId;
    };
    // History requests sent on to the log server whose modules wait, by
    // module id: the log server that was asked.
    std::map<uint16_t, SLogServer> m_forwardedHistory;
    // Wakes the links DeliverToLink held messages for.
    void WakeLinks();
    // The links' road past this thread to the modules here that run on their own workers.
    CLinkDelivery m_linkDelivery;
    void PublishLocalModules();
    void HandleOne(CMessage* message);
    std::vector<CSocketPair*> m_linksToWake;
    uint32_t m_heldForLinks = 0;
    // Outgoing links whose hellos are not yet exchanged, by reference.
    std::map<uint32_t, std::unique_ptr<CSocketPair>> m_pendingLinks;
    // The timer registrations each link's peer holds, by link reference:
    // (module id, key). Kernel thread only.
    struct SLinkTimers {
        std::set<std::pair<uint16_t, int64_t>> keys;
        bool refusalLogged = false;
    };
    std::map<uint32_t, SLinkTimers> m_linkTimers;
    // The links whose hot-key refusal was logged, by reference. Kernel thread only.
    std::set<uint32_t> m_hotKeyRefusalsLogged;
    // The console's keyboard hook (Install at the start of the services, Remove at their end).
    std::unique_ptr<CKernelHooks> m_keyboardHook;

    // The registration under way: the host's descriptor, taken by the kernel
    // thread, which then counts it done. The kernel thread takes no lock for
    // it, so that nothing it needs is held by a host that waits here (a fatal
    // signal's report on the host thread still reaches the kernel).
    std::atomic<const ModuleDescriptor*> m_registration{nullptr};
    std::atomic<uint32_t> m_registrationsDone{0};
    // One registration at a time; taken by AddModule only.
    std::mutex m_registerLock;
    // The host thread: the one that registers and reads the registry.
    [[no_unique_address]] CThreadCheck m_hostThread;
};

}  // namespace ravelo
