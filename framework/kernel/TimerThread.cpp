#include "framework/kernel/TimerThread.h"

#include <chrono>
#include <memory>
#include <thread>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"

namespace ravelo {

CTimerThread::CTimerThread(CZTLMessageQueue* kernel) : m_kernel(kernel) {}

CTimerThread::~CTimerThread()
{
    Stop();
    m_clients.RemoveAll();
}

bool CTimerThread::Start()
{
    if (!CZTLMessageThread::Start())
        return false;
    m_started.Wait();
    return true;
}

void CTimerThread::OnStart()
{
    DebugPrint("   - Timer service started.\r\n");
    m_started.Release();
}

void CTimerThread::OnStop()
{
    DebugPrint("   - Timer service stopped.\r\n");
    m_clients.RemoveAll();
}

void CTimerThread::Run()
{
    while (IsRunning()) {
        // One registration per pass: a burst of them is spread over as many
        // passes, each still sending the events that are due.
        if (CMessage* msg = Pop(false)) {
            if (IsRunning())
                HandleMessage(msg);
            else
                delete msg;
        }
        if (!IsRunning())
            break;
        SendDueEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPassMilliseconds));
    }
}

CTimerClient* CTimerThread::FindClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int64_t key)
{
    for (CTimerClient* c = m_clients.GetFirst(); c != nullptr; c = m_clients.GetNext())
        if (c->Matches(moduleId, kernelId, computerId, key))
            return c;
    return nullptr;
}

void CTimerThread::RemoveClientsOf(uint32_t kernelId, int64_t computerId)
{
    auto* removal = new CMessage(kRemoveClients, 0, 0, 0);
    removal->Write(kernelId).Write(computerId);
    Post(removal);
}

void CTimerThread::RemoveClients(CMessage& msg)
{
    uint32_t kernelId = 0;
    int64_t computerId = 0;
    msg.Read(kernelId).Read(computerId);
    if (msg.IsReadFailed())
        return;
    // From the end: a removal moves only the slots behind it.
    for (int i = m_clients.GetCount() - 1; i >= 0; --i) {
        CTimerClient* c = m_clients.GetAt(static_cast<unsigned>(i));
        if (c->m_kernelId == kernelId && c->m_computerId == computerId) {
            m_clients.Remove(c);
            delete c;
        }
    }
}

void CTimerThread::HandleMessage(CMessage* message)
{
    std::unique_ptr<CMessage> msg(message);
    if (msg == nullptr)
        return;
    if (msg->GetType() == kRemoveClients) {
        RemoveClients(*msg);
        return;
    }
    if (msg->GetType() == TIMER_MESSAGES) {
        int64_t key = 0;
        int32_t period = 0;
        msg->Read(key).Read(period);
        if (!msg->IsReadFailed()) {
            const uint16_t module = msg->GetSourceModule();
            const uint32_t kernel = msg->GetSourceKernel();
            const int64_t computer = msg->GetSourceComputer();
            CTimerClient* client = FindClient(module, kernel, computer, key);
            if (period <= 0) {
                if (client != nullptr) {
                    m_clients.Remove(client);
                    delete client;
                }
            } else {
                if (client == nullptr) {
                    client = new CTimerClient(module, kernel, computer, key);
                    m_clients.Add(client);
                }
                client->m_period = period < kMinimumPeriod ? kMinimumPeriod : period;
            }
        }
    }
}

void CTimerThread::SendDueEvents()
{
    if (m_kernel == nullptr)
        return;
    const int64_t now = CPackage::GetSteadyMicroseconds();
    const uint32_t ownKernel = OwnKernelId();
    const int64_t ownComputer = OwnComputerId();
    for (CTimerClient* c = m_clients.GetFirst(); c != nullptr; c = m_clients.GetNext()) {
        // In 64 bits: a 32-bit product of long periods wraps, down to zero
        // for some of them.
        const int64_t tick = now / (static_cast<int64_t>(c->m_period) * 1000);
        if (tick == c->m_lastTick)
            continue;
        auto* event = new CMessage(TIMER_EVENT, c->m_moduleId, c->m_kernelId, c->m_computerId);
        event->Write(c->m_key);
        event->SetSource(0, ownKernel, ownComputer);
        c->m_lastTick = tick;
        m_kernel->Push(event);
    }
}

}  // namespace ravelo
