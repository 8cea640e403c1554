#include "sdk/core/ZTLMessageThread.h"

#include <algorithm>
#include <system_error>

#include "platform/ThreadName.h"
#include "sdk/core/LogItem.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

CZTLMessageThread::CZTLMessageThread(CBaseMessageQueue* owner, std::string name)
    : m_owner(owner), m_name(std::move(name))
{
    m_maxLevel = LOG_DBG1;
}

CZTLMessageThread::~CZTLMessageThread()
{
    Stop();
    std::lock_guard<std::mutex> guard(m_listenerLock);
    m_listeners.clear();
}

int CZTLMessageThread::Start()
{
    m_running.store(true);
    try {
        m_thread = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error& e) {
        m_running.store(false);
        return e.code().value();
    }
    return 0;
}

void CZTLMessageThread::Stop()
{
    if (!m_running.exchange(false))
        return;
    // Push would delete it now that the flag is clear.
    Append(new CMessage());
    if (m_thread.joinable()) {
        try {
            m_thread.join();
        } catch (const std::system_error& e) {
            WriteSdkLog("Error: pthread_join() returned %d\n", e.code().value());
        }
    }
}

void CZTLMessageThread::ThreadProc()
{
    ravelo::platform::SetCurrentThreadName(m_name);
    OnStart();
    while (m_running.load()) {
        try {
            Run();
        } catch (...) {
            // One failed pass must not end the thread.
        }
    }
    OnStop();
}

void CZTLMessageThread::Push(CMessage* message)
{
    if (message == nullptr)
        return;
    if (!m_running.load()) {
        delete message;
        return;
    }
    CZTLMessageQueue::Push(message);
}

void CZTLMessageThread::AddListener(CBaseMessageQueue* queue)
{
    std::lock_guard<std::mutex> guard(m_listenerLock);
    if (std::find(m_listeners.begin(), m_listeners.end(), queue) == m_listeners.end())
        m_listeners.push_back(queue);
}

void CZTLMessageThread::RemoveListener(CBaseMessageQueue* queue)
{
    std::lock_guard<std::mutex> guard(m_listenerLock);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), queue), m_listeners.end());
}

void CZTLMessageThread::Broadcast(const CMessage& message)
{
    std::lock_guard<std::mutex> guard(m_listenerLock);
    for (CBaseMessageQueue* listener : m_listeners) {
        if (listener == nullptr)
            break;
        auto* copy = new CMessage(message.GetId());
        copy->SetSource(message.GetSourceModule(), message.GetSourceAddress());
        copy->SetWord16(44, static_cast<uint16_t>(message.GetFlags() & 6));
        copy->Assign(message);
        listener->Push(copy);
    }
}

void CZTLMessageThread::Forward(CMessage* message, CBaseMessageQueue* queue)
{
    if (queue == nullptr) {
        delete message;
        return;
    }
    queue->Push(message);
}

void CZTLMessageThread::NotifyOwner(CMessage* message) { Forward(message, m_owner); }

void CZTLMessageThread::RunQueued()
{
    while (CMessage* message = Pop(false, 0)) {
        if (CMessage* result = HandleMessage(message))
            NotifyOwner(result);
    }
}

void CZTLMessageThread::Run()
{
    RunQueued();
    if (m_running.load())
        OnIdle();
}

void CZTLMessageThread::OutputLogItem(CLogItem& item)
{
    auto* message = new CMessage(CLogItem::kMessageId);
    item.Serialize(*message, false);
    NotifyOwner(message);
}

}  // namespace quelto
