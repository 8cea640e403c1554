#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/kernel/Message.h"

namespace ravelo {

// A message for a program behind a kernel link, counted toward that link's busy state
// (CSocketPair::GetBusyPeers) while it waits on its way: in the sending module's outgoing batch
// and in the kernel's queue, where the link's own count does not see it yet. The count ends once,
// when the link takes the message into its send queue (which counts it from then) or when the
// message is deleted on the way (no route, a link given up).
//
// Threads: a message belongs to one thread at a time, as every message; the counts are atomic
// and read by any thread.
class CRoutedMessage : public CMessage {
public:
    // The message as a counted one: the same type, address, flags, context and origin, holding its
    // payload (shared, not copied). A message for this program itself is returned as it is.
    static std::unique_ptr<CMessage> Count(std::unique_ptr<CMessage> message);
    // Bytes counted toward the peer now (a program's computer id and kernel id): what waits on
    // its way there, QueuedSize of each message.
    static uint64_t PendingFor(int64_t computerId, uint32_t kernelId);
    // Where those bytes are counted; the counter lives as long as the process. Any thread.
    static const std::atomic<int64_t>* CounterFor(int64_t computerId, uint32_t kernelId);

    ~CRoutedMessage() override { EndCount(); }
    // The count of this message ends; a second call does nothing.
    void EndCount();

private:
    CRoutedMessage(const CMessage& message, std::atomic<int64_t>& counter);

    std::atomic<int64_t>* m_counter;
    int64_t m_bytes;
};

}  // namespace ravelo
