#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ZTLMessageThread.h"
#include "framework/kernel/ZTLModule.h"
#include "platform/Semaphore.h"

namespace ravelo {

class CBaseModule;
class CKernelObserver;
class CZTLSettings;

// Hosts one kernel module: owns the module object, its queue and worker
// thread (or hands the module's messages to the host thread), and its
// settings. It is the module's only door to the kernel.
//
// The same class describes modules of other programs: such an entry has no
// kernel and no host queue, is never initialised and never runs.
//
// Threads: the module's thread (the worker for thread flag 0, else the host
// thread) handles every message and owns the module object (checked). Post
// runs on the delivering thread (the kernel thread, or the module's own for
// ThreadSendMessage); KernelSendRequest and the settings calls on any thread
// the module calls from; the record (name, thread flag, active flag) is read
// by the kernel thread. Made and initialised on the kernel thread, deleted on
// the host thread once the kernel thread has ended.
class CModuleContainer : public CZTLModule, public CZTLMessageThread {
public:
    // Writes the settings file when anything changed; 0 or the errno. Any
    // thread; the module's own calls come from its thread.
    int SaveSettings();
    // A synchronous request gives up after this long with a null result, so
    // that a request nobody can answer never blocks its module for good.
    static constexpr uint32_t kDefaultRequestTimeoutMs = 30000;
    static inline std::atomic<uint32_t> s_requestTimeoutMs{kDefaultRequestTimeoutMs};
    // Timer events that may arrive while one is still waiting, before the
    // container logs the skip and lets one more through.
    static constexpr uint32_t kTimerSkipLimit = 30;
    // What a handler on the worker thread sends to the kernel is held until the handler returns,
    // until it holds this many messages or kOutgoingBytes, until a send finds the first held for
    // kOutgoingAge, or before a synchronous request: one wake of the kernel thread per handler
    // rather than per message, in the same order. Messages sent from any other thread, or by a
    // module on the host thread (whose handlers may run a dialog's event loop), go at once.
    static constexpr size_t kOutgoingCount = 256;
    static constexpr size_t kOutgoingBytes = 256 * 1024;
    static constexpr std::chrono::microseconds kOutgoingAge{2000};

    // kernel: where outgoing messages are posted; hostQueue: told when a
    // module that runs on the host thread has messages. Neither is owned.
    CModuleContainer(uint16_t moduleId, uint32_t kernelId, int64_t computerId, CZTLMessageThread* kernel,
                     CKernelObserver* hostQueue);
    ~CModuleContainer() override;

    // Module id, name, thread flag and factory; a thread flag of 0 starts the
    // worker thread.
    void Initialize(const ModuleDescriptor& descriptor);
    // Delivery of a message to the module, on the delivering thread.
    void Post(CMessage* msg) override;
    // With wait: one message, on the worker thread. Without: every queued
    // message, on the host thread for a module that runs there.
    void ProcessMessages(bool wait) override;
    // The container's own log line (priority 100, the module id as user
    // field); the module's threshold does not apply.
    void WriteLog(const std::string& label, const std::string& text);
    // Lets a synchronous request that still waits return null before the
    // worker thread is stopped.
    uint32_t Stop();

    // The callbacks bound into the module object.
    bool KernelSendMessage(CMessage* msg);
    bool ThreadSendMessage(CMessage* msg);
    CMessage* ThreadTakeMessage(const std::function<bool(const CMessage&)>& wanted);
    CMessage* KernelSendRequest(CMessage* msg);
    bool KernelGetSetting(const std::string& key, std::string& value, const std::string& defaultValue);
    bool KernelSetSetting(const std::string& key, const std::string& value);
    void KernelStartModule(uint16_t moduleId, bool start);

    CBaseModule* GetModule() const { return m_module; }
    bool IsModuleListKnown() const { return m_moduleListKnown.load(); }
    uint32_t GetPendingTimerEvents() const { return m_pendingTimerEvents.load(); }
    const std::string& GetSettingsName() const { return m_settingsName; }
    CZTLMessageThread* GetKernel() const { return m_kernel; }

protected:
    void OnStop() override;
    void Run() override;
    void HandleMessage(CMessage* msg) override;

private:
    void HandleKernelMessage(CMessage& msg);
    void ReadAllModules(CMessage& msg);
    void ReadModifyModule(CMessage& msg);
    void ReadLogHistory(CMessage& msg);
    void ReadLogItem(CMessage& msg);
    void InitializeModule(CMessage& msg);
    void StartModule();
    void StopModule();
    void AnswerShutdown();
    void BindCallbacks(CBaseModule& module);
    void DeleteModule();
    // A message for the module (not from the kernel): to the module object, or refused
    // while there is none.
    void HandleModuleMessage(std::unique_ptr<CMessage> msg);
    // The messages kept while the module was started but not yet made, in their order.
    void HandleEarlyMessages();

    // Holds the outgoing messages of one handler on the worker thread (see m_outgoing).
    struct SHandlerScope;

    // Handles msg under the guard; false when its handler threw.
    bool HandleGuarded(CMessage* msg);
    void ReportHandlerFailure(const char* what);
    // The empty no-answer reply that unblocks a requester.
    void SendEmptyReply(const CMessage& request);
    bool PostToKernel(CMessage* msg);
    void PostLogItem(const std::string& label, const std::string& text, uint8_t priority);
    void StampSource(CMessage& msg) const;
    // Posts what the handler under way has sent so far, in order, with one wake.
    void FlushOutgoing();
    // A waiting request returns null; with stopping, new ones do at once.
    void ReleaseWaitingRequest(bool stopping);
    bool IsAwaitedSource(const SMessageAddress& source) const;
    SMessageAddress Resolve(const SMessageAddress& address) const;

    // Reads the module's settings file; values set since the last write that
    // cannot be written first are kept instead.
    void LoadSettings();
    // <shared data>/Config/ModuleXXXX.xml; "" without a shared data folder,
    // and then the settings live in memory only.
    std::string SettingsPath() const;

    ModuleDescriptor::Factory m_factory = nullptr;
    CZTLMessageThread* m_kernel;
    CKernelObserver* m_hostQueue;
    CBaseModule* m_module = nullptr;
    std::atomic<bool> m_moduleListKnown{false};
    std::atomic<uint32_t> m_pendingTimerEvents{0};
    // From the start until the kernel's MODULE_INITIALIZE the module is reported active but
    // has no object yet: what peers send it meanwhile is kept for the new object, in order.
    // The module's thread only.
    bool m_awaitingInitialize = false;
    std::deque<std::unique_ptr<CMessage>> m_early;
    // A stop that the host deferred (CKernelObserver::DefersModuleStop): handled first when the
    // host has the messages processed again. The host thread only.
    std::unique_ptr<CMessage> m_deferredStop;
    std::string m_settingsName;
    // What a handler on the worker thread sends to the kernel (see kOutgoingCount). The worker
    // thread only.
    std::vector<CMessage*> m_outgoing;
    size_t m_outgoingBytes = 0;
    std::chrono::steady_clock::time_point m_outgoingSince;  // when the first of them was sent
    // Normally used by the module's thread only; the lock keeps a module
    // that calls from a helper thread from racing the initialisation.
    std::unique_ptr<CZTLSettings> m_settings;
    std::mutex m_settingsLock;

    // The synchronous request under way. The lock guards the awaited address,
    // the reply and the released mark; it is held only briefly and never
    // while a message is handled.
    std::mutex m_replyLock;
    SMessageAddress m_awaited;
    CMessage* m_reply = nullptr;
    bool m_replyReleased = false;
    bool m_stopping = false;
    platform::CSemaphore m_replySemaphore;
    // One request at a time, whatever thread the module calls from.
    std::mutex m_requestLock;
};

}  // namespace ravelo
