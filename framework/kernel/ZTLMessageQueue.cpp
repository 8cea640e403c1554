#include "framework/kernel/ZTLMessageQueue.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "framework/kernel/Message.h"

namespace ravelo {

namespace {

// A message popped is read next, most often on this processor while it was written on another:
// the start of its body is fetched while the message is dispatched.
void Rewind(CMessage& msg) { __builtin_prefetch(msg.Rewind()); }

}  // namespace

CZTLMessageQueue::CZTLMessageQueue() : m_count(0, kMaximumCount) {}

CZTLMessageQueue::~CZTLMessageQueue() { Clear(); }

void CZTLMessageQueue::Link(CMessage* first, CMessage* last, size_t n)
{
    // Counted before the messages can be taken, so that the consumer's subtraction never
    // passes what was added.
    m_pushedCount.fetch_add(static_cast<uint32_t>(n), std::memory_order_relaxed);
    CMessage* head = m_pushed.load(std::memory_order_relaxed);
    do {
        first->m_queueNext = head;
    } while (!m_pushed.compare_exchange_weak(head, last, std::memory_order_release, std::memory_order_relaxed));
}

std::shared_ptr<const CZTLMessageQueue::Notifier> CZTLMessageQueue::BoundNotifier() const
{
    if (!m_hasNotifier.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard<std::mutex> lock(m_notifierLock);
    return m_notifier;
}

void CZTLMessageQueue::Notify(const std::shared_ptr<const Notifier>& notifier)
{
    if (notifier && *notifier) {
        try {
            (*notifier)();
        } catch (...) {
            // A failed notification must not lose the message.
        }
    }
}

void CZTLMessageQueue::Push(CMessage* msg)
{
    if (msg == nullptr) {
        return;
    }
    PushQuiet(msg);
    if (!m_count.Release()) {
        m_missedSignals.fetch_add(1, std::memory_order_relaxed);
    }
    Notify(BoundNotifier());
}

void CZTLMessageQueue::PushAll(std::vector<CMessage*>& messages)
{
    std::erase(messages, nullptr);
    if (messages.empty()) {
        return;
    }
    const size_t total = messages.size();
    for (size_t i = 1; i < total; ++i) {
        messages[i]->m_queueNext = messages[i - 1];
    }
    Link(messages.front(), messages.back(), total);
    messages.clear();
    Signal(static_cast<uint32_t>(std::min<size_t>(total, UINT32_MAX)));
}

void CZTLMessageQueue::PushQuiet(CMessage* msg)
{
    if (msg == nullptr) {
        return;
    }
    Link(msg, msg, 1);
}

void CZTLMessageQueue::Signal(uint32_t n)
{
    if (n == 0) {
        return;
    }
    uint32_t given = std::min(n, kMaximumCount);
    if (!m_count.Release(given)) {
        // Refused as a whole near the maximum: the signals that fit one by one, the rest passed
        // on by the consumer as it drains, as for single pushes.
        given = 0;
        while (given < n && m_count.Release()) {
            ++given;
        }
    }
    if (given < n) {
        m_missedSignals.fetch_add(n - given, std::memory_order_relaxed);
    }
    Notify(BoundNotifier());
}

void CZTLMessageQueue::WakeConsumer()
{
    if (!m_count.Release()) {
        m_missedSignals.fetch_add(1, std::memory_order_relaxed);
    }
}

CMessage* CZTLMessageQueue::Pop(bool wait)
{
    if (!wait) {
        CMessage* msg = TakeFront();
        if (msg != nullptr) {
            Rewind(*msg);
        }
        return msg;
    }
    if (m_signalsHeld == 0) {
        m_count.Wait();
        m_signalsHeld = 1;
    }
    return TakeSignalled();
}

CMessage* CZTLMessageQueue::TryPop()
{
    if (m_signalsHeld == 0) {
        if (!m_count.TryWait()) {
            return nullptr;
        }
        m_signalsHeld = 1;
    }
    return TakeSignalled();
}

CMessage* CZTLMessageQueue::PopIf(const std::function<bool(const CMessage&)>& wanted)
{
    if (!HasPending()) {
        return nullptr;
    }
    if (m_batchNext == m_batch.size()) {
        // Refills the batch; the message stays first in it until it is wanted.
        CMessage* front = TakeFront();
        if (front == nullptr) {
            return nullptr;
        }
        --m_batchNext;
        m_batchLeft.store(m_batch.size() - m_batchNext, std::memory_order_relaxed);
    }
    if (!wanted(*m_batch[m_batchNext])) {
        return nullptr;
    }
    // As a pop without wait: the signal of the message stays for a later Pop, which then
    // finds nothing or the next message.
    return Pop(false);
}

CMessage* CZTLMessageQueue::TakeSignalled()
{
    --m_signalsHeld;
    CMessage* msg = TakeFront();
    // The signals of the rest of the batch that have come, in one step; a
    // push's signal follows its message, so some may come later.
    const size_t left = m_batch.size() - m_batchNext;
    if (left > m_signalsHeld) {
        const auto wanted = static_cast<uint32_t>(std::min<size_t>(left - m_signalsHeld, kMaximumCount));
        m_signalsHeld += m_count.TryWaitUpTo(wanted);
    }
    if (m_missedSignals.load(std::memory_order_relaxed) > 0 && HasPending() && m_count.Release()) {
        m_missedSignals.fetch_sub(1, std::memory_order_relaxed);
    }
    if (msg != nullptr) {
        Rewind(*msg);
    }
    return msg;
}

void CZTLMessageQueue::TakePushed()
{
    CMessage* newest = m_pushed.exchange(nullptr, std::memory_order_acquire);
    if (newest == nullptr) {
        return;
    }
    const size_t from = m_batch.size();
    for (CMessage* msg = newest; msg != nullptr; msg = msg->m_queueNext) {
        m_batch.push_back(msg);
    }
    std::reverse(m_batch.begin() + static_cast<std::ptrdiff_t>(from), m_batch.end());
    const size_t taken = m_batch.size() - from;
    // Shown in the batch before the pushed count drops, so that GetCount never misses them.
    m_batchLeft.store(m_batch.size() - m_batchNext, std::memory_order_relaxed);
    m_pushedCount.fetch_sub(static_cast<uint32_t>(taken), std::memory_order_relaxed);
}

CMessage* CZTLMessageQueue::TakeFront()
{
    if (m_batchNext == m_batch.size()) {
        m_batch.clear();
        m_batchNext = 0;
        // A burst leaves a big batch behind; it is not kept for ever.
        constexpr size_t kKeptCapacity = 4096;
        if (m_batch.capacity() > kKeptCapacity) {
            std::vector<CMessage*>().swap(m_batch);
        }
        TakePushed();
    }
    if (m_batchNext == m_batch.size()) {
        return nullptr;
    }
    CMessage* msg = m_batch[m_batchNext++];
    m_batchLeft.store(m_batch.size() - m_batchNext, std::memory_order_relaxed);
    return msg;
}

bool CZTLMessageQueue::HasPending()
{
    return m_batchNext < m_batch.size() || m_pushed.load(std::memory_order_relaxed) != nullptr;
}

void CZTLMessageQueue::Clear()
{
    TakePushed();
    std::vector<CMessage*> pending(m_batch.begin() + static_cast<std::ptrdiff_t>(m_batchNext), m_batch.end());
    m_batch.clear();
    m_batchNext = 0;
    m_batchLeft.store(0, std::memory_order_relaxed);
    for (CMessage* msg : pending) {
        delete msg;
    }
}

bool CZTLMessageQueue::Remove(CMessage* msg)
{
    TakePushed();
    for (size_t i = m_batchNext; i < m_batch.size(); ++i) {
        if (m_batch[i] == msg) {
            m_batch.erase(m_batch.begin() + static_cast<std::ptrdiff_t>(i));
            m_batchLeft.store(m_batch.size() - m_batchNext, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

size_t CZTLMessageQueue::GetCount() const
{
    return m_pushedCount.load(std::memory_order_relaxed) + m_batchLeft.load(std::memory_order_relaxed);
}

void CZTLMessageQueue::SetNotifier(std::function<void()> notifier)
{
    std::shared_ptr<const Notifier> bound;
    if (notifier) {
        bound = std::make_shared<const Notifier>(std::move(notifier));
    }
    std::lock_guard<std::mutex> lock(m_notifierLock);
    m_hasNotifier.store(bound != nullptr, std::memory_order_release);
    m_notifier = std::move(bound);
}

}  // namespace ravelo
