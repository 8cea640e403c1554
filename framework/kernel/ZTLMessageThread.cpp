#include "framework/kernel/ZTLMessageThread.h"

#include "framework/kernel/Message.h"
#include "platform/CrashHandler.h"

namespace ravelo {

CZTLMessageThread::CZTLMessageThread() : m_stopSemaphore(0, kMaximumCount) {}

CZTLMessageThread::~CZTLMessageThread() { Stop(); }

void CZTLMessageThread::Post(CMessage* msg)
{
    if (msg == nullptr) {
        return;
    }
    if (m_running.load()) {
        Push(msg);
    } else {
        delete msg;
    }
}

void CZTLMessageThread::PostAll(std::vector<CMessage*>& messages)
{
    if (m_running.load()) {
        PushAll(messages);
        return;
    }
    for (CMessage* msg : messages) {
        delete msg;
    }
    messages.clear();
}

bool CZTLMessageThread::Start()
{
    std::lock_guard<std::mutex> control(m_controlLock);
    if (m_running.load()) {
        return false;
    }
    m_running.store(true);
    m_thread = std::thread(&CZTLMessageThread::ThreadMain, this);
    return true;
}

uint32_t CZTLMessageThread::Stop()
{
    std::lock_guard<std::mutex> control(m_controlLock);
    if (!m_running.exchange(false)) {
        return 0;
    }
    // Pushed directly: Post would delete it now that running is clear.
    auto* wake = new CMessage(0, 0, 0, 0);
    CZTLMessageQueue::Push(wake);
    m_stopSemaphore.Wait();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // A worker that saw running cleared before it blocked never popped the
    // wake message; left queued it would reach the handler after a restart.
    if (Remove(wake)) {
        delete wake;
    }
    return 0;
}

void CZTLMessageThread::Run()
{
    while (IsRunning()) {
        CMessage* msg = Pop(true);
        if (IsRunning()) {
            HandleMessage(msg);
        } else {
            delete msg;
        }
    }
}

void CZTLMessageThread::ThreadMain()
{
    // Threads do not inherit the alternate signal stack; without one a stack
    // overflow on this thread could not be reported.
    platform::EnableAlternateSignalStack();
    m_handlingThread.Bind();
    OnStart();
    Run();
    OnStop();
    m_stopSemaphore.Release();
}

}  // namespace ravelo
