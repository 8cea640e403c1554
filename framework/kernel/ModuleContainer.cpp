/*
 * Runs one module: queues its messages, handles them on a worker thread or on the host's thread,
 * and passes what the module sends to the kernel. Post takes messages in, HandleMessage separates
 * kernel commands from module traffic, and PostToKernel sends out, batching while a handler runs
 * on the worker. MODULE_START marks the container active, and MODULE_INITIALIZE then creates the
 * module object; messages arriving in between wait in m_early. KernelSendRequest blocks its caller
 * until Post recognises the answer, with m_replyLock guarding that handover. Settings have a lock
 * of their own.
 */
#include "framework/kernel/ModuleContainer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ErrorReport.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/ZTLSettings.h"
#include "platform/Folders.h"
#include "platform/ThreadName.h"

namespace ravelo {

namespace {

// Priority of the log line that reports a handler that threw.
constexpr uint8_t kFailurePriority = 50;

// Stored in m_awaited while no request waits. Resolve replaces kernel 0 with this program's id, so
// with a nonzero id of its own no resolved address can equal this value.
constexpr SMessageAddress kNoAddress{0xFFFF, 0, std::numeric_limits<int64_t>::max()};

// A module as the kernel's messages describe it.
struct ModuleRecord {
    uint16_t moduleId = 0;
    std::string name;
    // 0 gives the module a worker thread of its own; any other value leaves its messages to the
    // host's thread.
    uint32_t threadFlag = 0;
    uint32_t active = 0;
};

// The reads follow the order of the fields in the payload and must stay in step with the sender. A
// short payload shows only in the buffer's failed flag, which callers test before they use the
// record.
ModuleRecord ReadModuleRecord(CTTBuffer& buffer)
{
    ModuleRecord record;
    buffer.Read(record.moduleId).ReadText(record.name).Read(record.threadFlag).Read(record.active);
    return record;
}

std::string Hex4(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

CModuleContainer::CModuleContainer(uint16_t moduleId, uint32_t kernelId, int64_t computerId, CZTLMessageThread* kernel,
                                   CKernelObserver* hostQueue)
    : CZTLModule(moduleId, kernelId, computerId),
      m_kernel(kernel),
      m_hostQueue(hostQueue),
      m_settingsName("Module" + Hex4(moduleId)),
      m_settings(std::make_unique<CZTLSettings>()),
      m_awaited(kNoAddress),
      m_replySemaphore(0, kMaximumCount)
{
}

CModuleContainer::~CModuleContainer()
{
    // The worker must be gone before the members it uses; its OnStop deletes
    // the module object of a started module.
    Stop();
    // Covers a module object that OnStop did not delete, such as one of a container that was not
    // active or is served by the host's thread.
    DeleteModule();
    // Saved after the module is deleted, so a setting it changes through its callback while being
    // destroyed is written too.
    SaveSettings();
    std::lock_guard<std::mutex> lock(m_replyLock);
    delete m_reply;
    m_reply = nullptr;
}

void CModuleContainer::Initialize(const ModuleDescriptor& descriptor)
{
    m_moduleId = descriptor.moduleId;
    // The name field may be filled to its last byte without a terminator, so the search for the
    // end stops at the size of the array.
    m_name.assign(descriptor.name, strnlen(descriptor.name, sizeof descriptor.name));
    m_threadFlag = descriptor.threadFlag;
    m_factory = descriptor.factory;
    m_settingsName = "Module" + Hex4(m_moduleId);
    // Started last, because the worker may read every field set above as soon as it runs.
    if (m_threadFlag == 0)
        Start();
}

// The waiting request is released first: a worker blocked in KernelSendRequest would otherwise
// hold up the stop until its time-out. m_stopping refuses new requests meanwhile and is cleared at
// the end, so a later start can send requests again.
uint32_t CModuleContainer::Stop()
{
    ReleaseWaitingRequest(true);
    const uint32_t result = CZTLMessageThread::Stop();
    std::lock_guard<std::mutex> lock(m_replyLock);
    m_stopping = false;
    return result;
}

// ---------------------------------------------------------------------------
// Delivery

void CModuleContainer::Post(CMessage* msg)
{
    // Post owns the message from here on: each path queues it, keeps it as the awaited reply or
    // deletes it.
    if (msg == nullptr)
        return;

    // At most one timer event normally waits in the queue. The first raises the counter to 1 and
    // is queued, the second raises it to 2 and is deleted, and so on up to kTimerSkipLimit. The
    // next one after that is logged, queued, and sets the counter back to 1. Handling a timer
    // event resets it to 0.
    if (msg->GetSourceModule() == 0 && msg->GetType() == TIMER_EVENT) {
        const uint32_t pending = ++m_pendingTimerEvents;
        if (pending > 1) {
            if (pending <= kTimerSkipLimit) {
                delete msg;
                return;
            }
            WriteLog("timerenable", "Lot of timer messages were skipped for Module " + m_name + ". Re-enabling timer.");
            m_pendingTimerEvents.store(1);
        }
    }

    if (m_threadFlag != 0 && m_hostQueue != nullptr) {
        // The message is queued before the host is notified, so it is already there when the host
        // reads the note. Replies are not matched on this path, since KernelSendRequest refuses
        // containers served by the host.
        CZTLMessageQueue::Push(msg);
        auto* note = new CMessage(CKernelObserver::kModuleMessages, 0, 0, 0);
        note->Write(m_moduleId);
        m_hostQueue->Post(note);
        return;
    }

    // Without a running worker nobody would take the message from the queue.
    if (!IsRunning()) {
        delete msg;
        return;
    }

    // Answers carry the request flag too. One is recognised by that flag and its source address;
    // its type is not compared.
    if (msg->IsRequest()) {
        std::lock_guard<std::mutex> lock(m_replyLock);
        if (!(m_awaited == kNoAddress) && IsAwaitedSource(msg->GetSource())) {
            delete m_reply;
            m_reply = nullptr;
            // An empty reply leaves m_reply null, so the waiting caller returns null at once
            // instead of sitting out the time-out.
            if (msg->IsNoAnswer()) {
                delete msg;
            } else {
                msg->Rewind();
                m_reply = msg;
            }
            // A second answer from the same source is an ordinary message.
            m_awaited = kNoAddress;
            // Set under the lock together with the release, so a waiter whose time-out ran out at
            // the same moment can tell that a semaphore count is still to be taken.
            m_replyReleased = true;
            m_replySemaphore.Release();
            return;
        }
    }

    CZTLMessageQueue::Push(msg);
}

SMessageAddress CModuleContainer::Resolve(const SMessageAddress& address) const
{
    // 0 names this program or this PC; the answer carries the real ids.
    SMessageAddress resolved = address;
    if (resolved.kernel == 0)
        resolved.kernel = m_kernelId;
    if (resolved.computer == 0)
        resolved.computer = m_computerId;
    return resolved;
}

// m_awaited is stored resolved, so both sides compare with real ids. A request sent to kernel 0 on
// computer 0 matches an answer whose source has zeros there as well as one with this program's
// ids.
bool CModuleContainer::IsAwaitedSource(const SMessageAddress& source) const { return Resolve(source) == m_awaited; }

// ---------------------------------------------------------------------------
// Handling

namespace {

// The container whose handler runs on this thread and holds its outgoing messages, or null.
thread_local CModuleContainer* t_holding = nullptr;

}  // namespace

// Marks the span in which a handler's outgoing messages are collected. The destructor also runs
// when the handler throws, so what was sent before the exception still leaves. The previous holder
// is restored, which lets scopes nest.
struct CModuleContainer::SHandlerScope {
    SHandlerScope(CModuleContainer& container, bool hold) : m_container(container), m_outer(t_holding)
    {
        if (hold)
            t_holding = &container;
    }
    ~SHandlerScope()
    {
        if (t_holding == &m_container)
            m_container.FlushOutgoing();
        t_holding = m_outer;
    }
    SHandlerScope(const SHandlerScope&) = delete;
    SHandlerScope& operator=(const SHandlerScope&) = delete;

    CModuleContainer& m_container;
    CModuleContainer* m_outer;
};

void CModuleContainer::FlushOutgoing()
{
    m_outgoingBytes = 0;
    if (m_outgoing.empty())
        return;
    // With no kernel to pass them to, the held messages still belong to this container and are
    // deleted here.
    if (m_kernel == nullptr) {
        for (CMessage* msg : m_outgoing)
            delete msg;
        m_outgoing.clear();
        return;
    }
    // PostAll has to leave m_outgoing empty: it is not cleared here, and PostToKernel takes an
    // empty list as the start of a new batch.
    m_kernel->PostAll(m_outgoing);
}

void CModuleContainer::Run()
{
    platform::SetCurrentThreadName("module " + std::to_string(GetModuleId()));
    while (IsRunning())
        ProcessMessages(true);
}

void CModuleContainer::ProcessMessages(bool wait)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    if (wait) {
        // Pop may return because the thread is being stopped, so the running state is tested again
        // and a message that arrives with the stop is dropped. A null result is harmless on both
        // paths: HandleMessage ignores it, and so does delete.
        CMessage* msg = Pop(true);
        if (IsRunning())
            HandleGuarded(msg);
        else
            delete msg;
        return;
    }
    // A deferred stop is taken up before anything in the queue, so messages behind it are not
    // handled ahead of it. If the host still defers it, it is put back and the call ends.
    while (CMessage* msg = m_deferredStop ? m_deferredStop.release() : Pop(false)) {
        if (msg->GetSourceModule() == 0 && msg->GetType() == MODULE_STOP && m_hostQueue != nullptr &&
            m_hostQueue->DefersModuleStop(m_moduleId)) {
            m_deferredStop.reset(msg);
            return;
        }
        // A failed handler ends this pass; the remaining messages stay queued for the next call.
        if (!HandleGuarded(msg))
            return;
    }
}

bool CModuleContainer::HandleGuarded(CMessage* msg)
{
    // C++ exceptions only: a fault signal means memory can no longer be
    // trusted, and the process-wide error report ends the program.
    try {
        // Ends before a failure is reported: what the handler sent goes first.
        SHandlerScope scope(*this, m_threadFlag == 0);
        // HandleMessage adopts the message at once, so it is freed during unwinding and must not
        // be touched in the catch blocks.
        HandleMessage(msg);
        return true;
    } catch (const std::exception& e) {
        WriteExceptionReport(std::current_exception(), m_kernel, true);
        ReportHandlerFailure(e.what());
    } catch (...) {
        WriteExceptionReport(std::current_exception(), m_kernel, true);
        ReportHandlerFailure("unknown exception");
    }
    return false;
}

void CModuleContainer::ReportHandlerFailure(const char* what)
{
    DebugPrint("Exception in module (0x%04X): %s\r\n", static_cast<unsigned>(m_moduleId), what);
    PostLogItem("moduleexception", "The '" + m_name + "' module [" + std::to_string(m_moduleId) + "] failed: " + what,
                kFailurePriority);
}

void CModuleContainer::HandleMessage(CMessage* msg)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    std::unique_ptr<CMessage> owned(msg);
    if (!owned)
        return;

    // Kernel commands bypass both the active test and the early queue; otherwise the command that
    // creates the module object would itself wait for that object.
    if (owned->GetSourceModule() == 0) {
        HandleKernelMessage(*owned);
        return;
    }

    // An empty reply that no request waits for any more (it came too late):
    // nothing for the module, and never answered, or two modules would pass
    // empty replies back and forth.
    if (owned->IsNoAnswer())
        return;

    // Peers learn of the start as soon as the container is active, before the kernel's
    // answer makes the module object: what they send at once is not lost.
    if (m_awaitingInitialize && m_module == nullptr && IsActive()) {
        m_early.push_back(std::move(owned));
        return;
    }
    // Usually empty by now. If an earlier handler threw while the list was being worked off, the
    // rest goes before this newer message and the order of arrival is kept.
    HandleEarlyMessages();
    HandleModuleMessage(std::move(owned));
}

void CModuleContainer::HandleEarlyMessages()
{
    // Each is taken out before it is handled: a handler that throws abandons only its own.
    while (!m_early.empty()) {
        std::unique_ptr<CMessage> msg = std::move(m_early.front());
        m_early.pop_front();
        HandleModuleMessage(std::move(msg));
    }
}

void CModuleContainer::HandleModuleMessage(std::unique_ptr<CMessage> owned)
{
    if (!IsActive() || m_module == nullptr) {
        // A requester is told at once that no answer will come, rather than being left to wait for
        // its time-out.
        if (owned->IsRequest())
            SendEmptyReply(*owned);
        return;
    }

    CMessage* reply = nullptr;
    try {
        // The module only borrows the message; owned frees it on return or on a throw.
        reply = m_module->HandleMessage(owned.get());
    } catch (...) {
        // The requester is answered before the exception goes on to HandleGuarded, which reports
        // it.
        if (owned->IsRequest())
            SendEmptyReply(*owned);
        throw;
    }

    if (reply != nullptr) {
        StampSource(*reply);
        // The reply repeats the request flag, by which the other side's Post finds its waiting
        // caller. GetVersion() passes back the version that StampSource has just set.
        reply->SetFlags(owned->IsRequest(), false, 0, reply->GetVersion());
        PostToKernel(reply);
    } else if (owned->IsRequest()) {
        SendEmptyReply(*owned);
    }
}

// The first flag makes the waiting side recognise this as an answer; the second tells it that
// there is no content. Containers that were not waiting discard it in HandleMessage.
void CModuleContainer::SendEmptyReply(const CMessage& request)
{
    auto* reply = new CMessage(request.GetType(), request);
    StampSource(*reply);
    reply->SetFlags(true, true, 0, reply->GetVersion());
    PostToKernel(reply);
}

void CModuleContainer::HandleKernelMessage(CMessage& msg)
{
    switch (msg.GetType()) {
    case ALL_MODULES:
        ReadAllModules(msg);
        break;
    case MODIFY_MODULE:
        // Changes are ignored until the full list has been received, since that list brings the
        // state they would apply to.
        if (m_moduleListKnown.load())
            ReadModifyModule(msg);
        break;
    case MODULE_INITIALIZE:
        InitializeModule(msg);
        break;
    case SHUTDOWN_REQUESTED:
        AnswerShutdown();
        break;
    case TIMER_EVENT:
        // Reset before the handler runs: a tick arriving during a slow OnTimer is then queued, and
        // an exception cannot leave the counter raised.
        m_pendingTimerEvents.store(0);
        if (m_module != nullptr)
            m_module->OnTimer();
        break;
    case KEY_PRESSED: {
        int64_t time = 0;
        uint32_t key = 0;
        msg.Read(time).Read(key);
        if (m_module != nullptr && !msg.IsReadFailed())
            m_module->OnKey(key, time);
        break;
    }
    case AVAILABLE_KERNEL: {
        CKernelInfo info(0);
        msg >> info;
        if (m_module != nullptr && !msg.IsReadFailed())
            m_module->OnAvailableKernel(info);
        break;
    }
    case GET_LOG_HISTORY:
        ReadLogHistory(msg);
        break;
    case ADD_LOG:
        ReadLogItem(msg);
        break;
    case CONNECTION_OPENED:
    case CONNECTION_CLOSED: {
        uint8_t product = 0;
        int64_t computer = 0;
        uint32_t address = 0;
        uint32_t kernel = 0;
        // Both connection messages share this layout. All fields are read before the test, so a
        // payload cut short anywhere calls neither handler.
        msg.Read(product).Read(computer).Read(address).Read(kernel);
        if (m_module == nullptr || msg.IsReadFailed())
            break;
        if (msg.GetType() == CONNECTION_OPENED)
            m_module->OnConnectionOpened(product, computer, address, kernel);
        else
            m_module->OnConnectionClosed(product, computer, address, kernel);
        break;
    }
    case CONNECTION_FAILED: {
        uint32_t address = 0;
        uint32_t port = 0;
        msg.Read(address).Read(port);
        // The port travels as 32 bits and is narrowed to 16 for the module.
        if (m_module != nullptr && !msg.IsReadFailed())
            m_module->OnConnectionFailed(address, static_cast<uint16_t>(port));
        break;
    }
    case MODULE_START:
        StartModule();
        break;
    case MODULE_STOP:
        StopModule();
        break;
    default:
        break;
    }
}

// Three nested counts: computers, their processes and their modules. The loops also test the
// failed flag, so a count larger than the payload ends with the data instead of running on.
// Modules read before such an end have already been reported.
void CModuleContainer::ReadAllModules(CMessage& msg)
{
    m_moduleListKnown.store(true);
    uint32_t computers = 0;
    msg.Read(computers);
    for (uint32_t c = 0; c < computers && !msg.IsReadFailed(); ++c) {
        int64_t computerId = 0;
        uint32_t address = 0;
        uint32_t processes = 0;
        msg.Read(computerId).Read(address).Read(processes);
        for (uint32_t p = 0; p < processes && !msg.IsReadFailed(); ++p) {
            uint32_t kernelId = 0;
            uint8_t product = 0;
            uint32_t modules = 0;
            msg.Read(kernelId).Read(product).Read(modules);
            for (uint32_t m = 0; m < modules && !msg.IsReadFailed(); ++m) {
                const ModuleRecord module = ReadModuleRecord(msg);
                if (msg.IsReadFailed())
                    break;
                if (m_module != nullptr)
                    m_module->OnModuleChanged(module.moduleId, kernelId, computerId, module.active);
            }
        }
    }
}

void CModuleContainer::ReadModifyModule(CMessage& msg)
{
    int64_t computerId = 0;
    uint32_t address = 0;
    uint32_t kernelId = 0;
    msg.Read(computerId).Read(address).Read(kernelId);
    const ModuleRecord module = ReadModuleRecord(msg);
    if (m_module != nullptr && !msg.IsReadFailed())
        m_module->OnModuleChanged(module.moduleId, kernelId, computerId, module.active);
}

void CModuleContainer::ReadLogHistory(CMessage& msg)
{
    uint32_t count = 0;
    msg.Read(count);
    CObjectVector<CLogItem> items;
    for (uint32_t i = 0; i < count && !msg.IsReadFailed(); ++i) {
        uint32_t lead = 0;
        // The value in front of each item is not used, but it must be read so that the item starts
        // at the right position.
        msg.Read(lead);
        auto item = std::make_unique<CLogItem>();
        msg >> *item;
        if (msg.IsReadFailed())
            break;
        // An item joins the list only after it was read whole; a partly read one is still held by
        // its unique_ptr and freed at the break.
        items.Add(item.release());
    }
    try {
        if (m_module != nullptr)
            m_module->OnLogHistory(items);
    } catch (...) {
        // The list is emptied on this path as well as the normal one, so the items are at the
        // module's disposal only during OnLogHistory.
        items.RemoveAll();
        throw;
    }
    items.RemoveAll();
}

void CModuleContainer::ReadLogItem(CMessage& msg)
{
    uint32_t lead = 0;
    msg.Read(lead);
    CLogItem item;
    msg >> item;
    if (m_module != nullptr && !msg.IsReadFailed())
        m_module->OnLogItem(item);
}

// The order matters: identity first, since the settings file is named after it, then settings,
// module object and callbacks, and only then OnInitialize, which may already read settings and
// send. MODULE_INITIALIZED follows, and last come the messages that waited.
void CModuleContainer::InitializeModule(CMessage& msg)
{
    const ModuleRecord module = ReadModuleRecord(msg);
    if (msg.IsReadFailed())
        return;
    // The kernel thread reads the record while this runs: write only what changed.
    if (module.moduleId != m_moduleId)
        m_moduleId = module.moduleId;
    if (module.name != m_name)
        m_name = module.name;
    if (module.threadFlag != m_threadFlag)
        m_threadFlag = module.threadFlag;

    m_settingsName = "Module" + Hex4(m_moduleId);
    LoadSettings();

    // A repeated start makes a new module object.
    DeleteModule();
    // Without a factory, or if it returns null, the steps below skip the module, yet the kernel
    // still gets its MODULE_INITIALIZED.
    if (m_factory != nullptr)
        m_module = m_factory();
    if (m_module != nullptr) {
        m_module->SetContainer(this);
        m_module->SetModuleId(m_moduleId);
        BindCallbacks(*m_module);
    }

    // Cleared before the list is requested, so changes are ignored again until the new list
    // arrives.
    m_moduleListKnown.store(false);
    auto* request = new CMessage(ALL_MODULES, 0, 0, 0);
    StampSource(*request);
    PostToKernel(request);

    std::string maxPriority;
    // The text "100" applies when the setting is absent; the parsed number is narrowed to eight
    // bits.
    KernelGetSetting("maxpriority", maxPriority, "100");
    if (m_module != nullptr) {
        m_module->SetMaxLogPriority(static_cast<uint8_t>(ParseWholeNumber(maxPriority)));
        m_module->OnInitialize();
    }

    auto* initialized = new CMessage(MODULE_INITIALIZED, 0, 0, 0);
    StampSource(*initialized);
    PostToKernel(initialized);

    // Cleared before the waiting messages are handled: if one of them throws, later messages no
    // longer join the list, and the next one works off what remains.
    m_awaitingInitialize = false;
    HandleEarlyMessages();
}

// The callbacks hold a plain pointer to this container, so the module must not outlive it; the
// destructor therefore deletes the module before the members go.
void CModuleContainer::BindCallbacks(CBaseModule& module)
{
    module.KernelSendMessage = std::bind_front(&CModuleContainer::KernelSendMessage, this);
    module.ThreadSendMessage = std::bind_front(&CModuleContainer::ThreadSendMessage, this);
    module.ThreadTakeMessage = std::bind_front(&CModuleContainer::ThreadTakeMessage, this);
    module.KernelSendRequest = std::bind_front(&CModuleContainer::KernelSendRequest, this);
    module.KernelGetSetting = std::bind_front(&CModuleContainer::KernelGetSetting, this);
    module.KernelSetSetting = std::bind_front(&CModuleContainer::KernelSetSetting, this);
    module.KernelStartModule = std::bind_front(&CModuleContainer::KernelStartModule, this);
}

void CModuleContainer::StartModule()
{
    // Whatever was queued for the earlier run is dropped, so the new run begins without old
    // messages.
    Clear();
    m_early.clear();
    // The cleared queue holds no timer event any more.
    m_pendingTimerEvents.store(0);
    SetActive(1);
    // From here until InitializeModule, messages from other modules go to m_early as long as there
    // is no module object.
    m_awaitingInitialize = true;
    m_moduleListKnown.store(false);
    WriteLog("modulestart", "The '" + m_name + "' module [" + std::to_string(m_moduleId) + "] is started");
    auto* report = new CMessage(MODULE_MODIFY_LOCAL, 0, 0, 0);
    // The payload is the new active state: 1 here, 0 in StopModule.
    report->Write(static_cast<uint32_t>(1));
    StampSource(*report);
    PostToKernel(report);
}

void CModuleContainer::StopModule()
{
    if (!IsActive()) {
        DebugPrint("StopModule (0x%04X) called, but module is not active\r\n", static_cast<unsigned>(m_moduleId));
        return;
    }
    DebugPrint("Module (0x%04X) is stopping\r\n", static_cast<unsigned>(m_moduleId));
    // Inactive first: HandleEarlyMessages below then finds a stopped module and answers each
    // waiting request with an empty reply.
    SetActive(0);
    DeleteModule();
    // Stopped before it was made: what waited for the module is refused as for any stopped one.
    m_awaitingInitialize = false;
    HandleEarlyMessages();
    WriteLog("modulestop", "The '" + m_name + "' module [" + std::to_string(m_moduleId) + "] is stopped");
    auto* report = new CMessage(MODULE_MODIFY_LOCAL, 0, 0, 0);
    report->Write(static_cast<uint32_t>(0));
    StampSource(*report);
    PostToKernel(report);
}

void CModuleContainer::AnswerShutdown()
{
    // A module that refuses is not reported; the kernel simply gets no answer. A container without
    // a module object agrees.
    if (m_module != nullptr && !m_module->OnShutdownRequested())
        return;
    auto* answer = new CMessage(SHUTDOWN_REQUESTED, 0, 0, 0);
    StampSource(*answer);
    PostToKernel(answer);
}

void CModuleContainer::DeleteModule()
{
    // Deleting null does nothing, and the pointer is cleared afterwards, so the several callers
    // may repeat this.
    delete m_module;
    m_module = nullptr;
}

void CModuleContainer::OnStop()
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    ReleaseWaitingRequest(false);
    // Like the queue, what waited for the module goes with the thread.
    m_awaitingInitialize = false;
    // Unlike StopModule, this drops the waiting messages without sending empty replies.
    m_early.clear();
    if (IsActive()) {
        DebugPrint("Module (0x%04X) is stopping\r\n", static_cast<unsigned>(m_moduleId));
        SetActive(0);
        DeleteModule();
    } else {
        DebugPrint("StopModule (0x%04X) called, but module is not active\r\n", static_cast<unsigned>(m_moduleId));
    }
}

// ---------------------------------------------------------------------------
// Outgoing

void CModuleContainer::StampSource(CMessage& msg) const { msg.SetSource(m_moduleId, m_kernelId, m_computerId); }

// Takes the message over in every case; false means it was null or there was no kernel. Only the
// thread whose handler runs under this container's scope collects messages, so m_outgoing needs no
// lock; other threads post directly.
bool CModuleContainer::PostToKernel(CMessage* msg)
{
    if (msg == nullptr)
        return false;
    if (m_kernel == nullptr) {
        delete msg;
        return false;
    }
    if (t_holding != this) {
        m_kernel->Post(msg);
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (m_outgoing.empty())
        m_outgoingSince = now;
    // The length is read while the message is still this container's; after a flush it belongs to
    // the kernel.
    m_outgoingBytes += msg->GetLength();
    m_outgoing.push_back(msg);
    // Three limits end a batch: count, bytes and the age of its first message. Age is tested only
    // when another message is added; otherwise the batch leaves at the end of the handler.
    if (m_outgoing.size() >= kOutgoingCount || m_outgoingBytes >= kOutgoingBytes ||
        now - m_outgoingSince >= kOutgoingAge)
        FlushOutgoing();
    return true;
}

void CModuleContainer::PostLogItem(const std::string& label, const std::string& text, uint8_t priority)
{
    // The message is not stamped with a source, so the module id is given to the log item instead.
    CLogItem item(label, text, priority, m_moduleId);
    auto* msg = new CMessage(ADD_LOG, 0, 0, 0);
    *msg << item;
    PostToKernel(msg);
}

void CModuleContainer::WriteLog(const std::string& label, const std::string& text) { PostLogItem(label, text, 100); }

bool CModuleContainer::KernelSendMessage(CMessage* msg)
{
    if (msg == nullptr)
        return false;
    // Overwrites any source the module set itself, so a message leaves under this container's
    // address.
    StampSource(*msg);
    return PostToKernel(msg);
}

bool CModuleContainer::ThreadSendMessage(CMessage* msg)
{
    if (msg == nullptr)
        return false;
    StampSource(*msg);
    // Addressed to this container and put through Post like any other arrival. True means the
    // message was handed over; Post may still drop it if the worker is not running.
    msg->SetDestination(m_moduleId, m_kernelId, m_computerId);
    Post(msg);
    return true;
}

CMessage* CModuleContainer::ThreadTakeMessage(const std::function<bool(const CMessage&)>& wanted)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    // Messages kept from before the start come first; a request needs its reply from here.
    if (!m_early.empty() || m_module == nullptr || !IsActive())
        return nullptr;
    // Requests, kernel commands and empty replies stay queued for HandleMessage, whatever the
    // caller's test would say. The test runs only on messages that pass the other conditions.
    return PopIf([&](const CMessage& msg) {
        return msg.GetSourceModule() != 0 && !msg.IsRequest() && !msg.IsNoAnswer() && wanted(msg);
    });
}

// Sends a request and waits for its answer, which then belongs to the caller. Null means the
// request was refused, answered empty, released by a stop or not answered in time. The argument is
// consumed in every case.
CMessage* CModuleContainer::KernelSendRequest(CMessage* msg)
{
    std::unique_ptr<CMessage> request(msg);
    // A module on the host thread would block the host; an answer to a
    // container without a running thread could never be delivered.
    if (!request || m_threadFlag != 0 || m_kernel == nullptr || !IsRunning())
        return nullptr;

    // One request at a time, because m_awaited and m_reply have room for a single exchange. This
    // lock is taken before m_replyLock and held during the whole wait.
    std::lock_guard<std::mutex> one(m_requestLock);
    StampSource(*request);
    request->SetFlags(true, false, 0, request->GetVersion());
    {
        std::lock_guard<std::mutex> lock(m_replyLock);
        if (m_stopping)
            return nullptr;
        // Set before the request is posted, so that even an immediate answer finds its waiter.
        m_awaited = Resolve(request->GetDestination());
        delete m_reply;
        m_reply = nullptr;
        m_replyReleased = false;
    }
    // The request goes after what its handler sent before it.
    if (t_holding == this)
        FlushOutgoing();
    // Posted without m_replyLock held: the answer arrives through Post, which needs that lock.
    m_kernel->Post(request.release());

    bool released = m_replySemaphore.WaitFor(std::chrono::milliseconds(s_requestTimeoutMs.load()));
    std::lock_guard<std::mutex> lock(m_replyLock);
    if (!released && m_replyReleased) {
        // The answer came between the time-out and the lock: take it, and
        // its count, so that the next request does not wake early.
        released = m_replySemaphore.TryWait();
    }
    CMessage* reply = m_reply;
    m_reply = nullptr;
    // An answer that comes after this is an ordinary message: one with content goes to the module,
    // an empty one is discarded.
    m_awaited = kNoAddress;
    m_replyReleased = false;
    return reply;
}

void CModuleContainer::ReleaseWaitingRequest(bool stopping)
{
    std::lock_guard<std::mutex> lock(m_replyLock);
    if (stopping)
        m_stopping = true;
    // Without a waiter the semaphore must not be released: the extra count would wake the next
    // request before its answer came.
    if (m_awaited == kNoAddress)
        return;
    delete m_reply;
    m_reply = nullptr;
    m_awaited = kNoAddress;
    m_replyReleased = true;
    m_replySemaphore.Release();
}

void CModuleContainer::KernelStartModule(uint16_t moduleId, bool start)
{
    // This only asks the kernel; the target's state changes when its own container handles the
    // command.
    PostToKernel(new CMessage(start ? MODULE_START : MODULE_STOP, moduleId, 0, 0));
}

// ---------------------------------------------------------------------------
// Settings

bool CModuleContainer::KernelGetSetting(const std::string& key, std::string& value, const std::string& defaultValue)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return m_settings->Get(key, value, defaultValue);
}

bool CModuleContainer::KernelSetSetting(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return m_settings->Set(key, value);
}

std::string CModuleContainer::SettingsPath() const
{
    std::string folder = g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : "";
    if (folder.empty())
        return {};
    // For module id 0x0108 the file is Config/Module0108.xml in the shared data folder. With no
    // package or no folder the path is empty, and settings are neither loaded nor saved.
    return platform::JoinPath(folder, "Config/" + m_settingsName + ".xml");
}

void CModuleContainer::LoadSettings()
{
    const std::string path = SettingsPath();
    if (path.empty())
        return;
    // A restarted module reads the file again; what its earlier run set is
    // written first, or kept when that fails, so that nothing set is lost.
    if (const int error = SaveSettings(); error != 0) {
        WriteLog("settingssave", "The settings of the '" + m_name + "' module [" + std::to_string(m_moduleId) +
                                     "] could not be written to " + path + ", error " + std::to_string(error));
        return;
    }
    // Locked only now, because SaveSettings takes the same mutex, which one thread cannot lock
    // twice.
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_settings->Load(path);
}

int CModuleContainer::SaveSettings()
{
    const std::string path = SettingsPath();
    std::lock_guard<std::mutex> lock(m_settingsLock);
    // Nothing to write counts as success, so LoadSettings goes on and reads the file.
    if (path.empty() || !m_settings->IsModified())
        return 0;
    // The kernel makes the folder at its start; a container may outlive a
    // folder removed meanwhile, or run without that kernel.
    EnsureFolder(path.substr(0, path.rfind('/')));
    // The lock is held while writing, so no setting can change halfway through the file.
    const int error = m_settings->Save(path);
    if (error != 0)
        DebugPrint("Failed to save the settings %s, error: %d\r\n", path.c_str(), error);
    return error;
}

}  // namespace ravelo
