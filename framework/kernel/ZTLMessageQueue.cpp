#include "framework/kernel/ZTLMessageQueue.h"

#include <utility>

#include "framework/kernel/Message.h"

namespace ravelo {

CZTLMessageQueue::CZTLMessageQueue() : m_count(0, kMaximumCount) {}

CZTLMessageQueue::~CZTLMessageQueue() { Clear(); }

void CZTLMessageQueue::Push(CMessage* msg) {
    if (msg == nullptr) {
        return;
    }
    std::shared_ptr<const Notifier> notifier;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_messages.push_back(msg);
        notifier = m_notifier;
    }
    if (!m_count.Release()) {
        m_missedSignals.fetch_add(1, std::memory_order_relaxed);
    }
    if (notifier && *notifier) {
        try {
            (*notifier)();
        } catch (...) {
            // A failed notification must not lose the message.
        }
    }
}

void CZTLMessageQueue::WakeConsumer() {
    if (!m_count.Release()) {
        m_missedSignals.fetch_add(1, std::memory_order_relaxed);
    }
}

CMessage* CZTLMessageQueue::Pop(bool wait) {
    if (wait) {
        m_count.Wait();
    }
    CMessage* msg = nullptr;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_messages.empty()) {
            msg = m_messages.front();
            m_messages.pop_front();
        }
        more = !m_messages.empty();
    }
    if (wait && more && m_missedSignals.load(std::memory_order_relaxed) > 0 && m_count.Release()) {
        m_missedSignals.fetch_sub(1, std::memory_order_relaxed);
    }
    if (msg != nullptr) {
        msg->Rewind();
    }
    return msg;
}

void CZTLMessageQueue::Clear() {
    std::deque<CMessage*> pending;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        pending.swap(m_messages);
    }
    for (CMessage* msg : pending) {
        delete msg;
    }
}

bool CZTLMessageQueue::Remove(CMessage* msg) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (*it == msg) {
            m_messages.erase(it);
            return true;
        }
    }
    return false;
}

size_t CZTLMessageQueue::GetCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_messages.size();
}

void CZTLMessageQueue::SetNotifier(std::function<void()> notifier) {
    std::shared_ptr<const Notifier> bound;
    if (notifier) {
        bound = std::make_shared<const Notifier>(std::move(notifier));
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_notifier = std::move(bound);
}

}  // namespace ravelo
