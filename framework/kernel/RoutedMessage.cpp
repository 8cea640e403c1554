/*
 * Counts the bytes on their way to each peer program. Count wraps a message for another kernel in
 * a CRoutedMessage, whose constructor adds its size to the peer's counter; EndCount or the
 * destructor takes it off again. PendingFor and CounterFor read the same counters.
 */
#include "framework/kernel/RoutedMessage.h"

#include <map>
#include <mutex>
#include <utility>

#include "framework/kernel/Package.h"
#include "framework/kernel/SocketPair.h"

namespace ravelo {

namespace {

// One counter per peer ever sent to; never removed, so that a message may hold its counter's
// address for as long as it lives. A process meets few peers (one per console program).
std::mutex g_countersLock;
std::map<std::pair<int64_t, uint32_t>, std::atomic<int64_t>> g_counters;  // guarded by g_countersLock

std::atomic<int64_t>& Counter(int64_t computerId, uint32_t kernelId)
{
    std::lock_guard<std::mutex> lock(g_countersLock);
    // An existing counter keeps its value. The lock covers the map alone; the returned atomic is
    // used without it.
    return g_counters.try_emplace({computerId, kernelId}, 0).first->second;
}

}  // namespace

CRoutedMessage::CRoutedMessage(const CMessage& message, std::atomic<int64_t>& counter)
    : CMessage(message.GetType(), message.GetDestModule(), message.GetDestKernel(), message.GetDestComputer()),
      m_counter(&counter)
{
    const SMessageAddress& source = message.GetSource();
    SetSource(source.module, source.kernel, source.computer);
    SetFlags(message.IsRequest(), message.IsNoAnswer(), message.GetReserved(), message.GetVersion());
    ShareBody(message);
    SetPosition(message.GetPosition());
    // Measured once the body is attached and kept, so EndCount subtracts exactly what was added.
    m_bytes = static_cast<int64_t>(CSocketPair::QueuedSize(*this));
    m_counter->fetch_add(m_bytes);
}

std::unique_ptr<CMessage> CRoutedMessage::Count(std::unique_ptr<CMessage> message)
{
    if (message == nullptr || message->GetDestKernel() == 0 || message->GetDestKernel() == OwnKernelId())
        return message;
    std::atomic<int64_t>& counter = Counter(message->GetDestComputer(), message->GetDestKernel());
    // The original is deleted on return; the new message carries on with the shared payload.
    return std::unique_ptr<CMessage>(new CRoutedMessage(*message, counter));
}

uint64_t CRoutedMessage::PendingFor(int64_t computerId, uint32_t kernelId)
{
    // Asking about a peer not seen before creates its counter at zero.
    const int64_t bytes = CounterFor(computerId, kernelId)->load();
    return bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
}

const std::atomic<int64_t>* CRoutedMessage::CounterFor(int64_t computerId, uint32_t kernelId)
{
    return &Counter(computerId, kernelId);
}

void CRoutedMessage::EndCount()
{
    // Clearing the pointer first makes the destructor's call harmless after an explicit one.
    if (m_counter != nullptr)
        std::exchange(m_counter, nullptr)->fetch_sub(m_bytes);
}

}  // namespace ravelo
