#pragma once
// The stream events an SDK owner queue receives, popped by the test thread and kept in order; and
// a socket whose sends and posts a test reads, for driving a stream client without a network.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <netinet/in.h>

#include "sdk/core/Clocks.h"
#include "sdk/core/StreamProtocol.h"
#include "sdk/core/ZTLMessageQueue.h"
#include "sdk/core/ZTLSocket.h"

namespace ravelo::test {

struct SStreamEvent {
    uint32_t n = 0;  // the event number (id less the base)
    std::shared_ptr<quelto::CMessage> message;
};

class StreamEvents {
public:
    explicit StreamEvents(quelto::CZTLMessageQueue& queue, uint32_t base = quelto::kStreamEventBase)
        : m_queue(queue), m_base(base)
    {
    }

    // The next event numbered n (after those taken before) that passes the test; null when none came
    // within the time. Timer ticks are not kept.
    const SStreamEvent* Wait(uint32_t n, const std::function<bool(quelto::CMessage&)>& test = {},
                             std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const int64_t deadline = quelto::MonotonicMicroseconds() + timeout.count() * 1000;
        for (;;) {
            while (m_next < m_seen.size()) {
                const SStreamEvent& e = m_seen[m_next++];
                e.message->Rewind();
                if (e.n == n && (!test || test(*e.message))) {
                    e.message->Rewind();
                    return &e;
                }
            }
            const int64_t now = quelto::MonotonicMicroseconds();
            if (now >= deadline)
                return nullptr;
            quelto::CMessage* popped = m_queue.Pop(true, std::min(deadline, now + 100000));
            if (popped == nullptr)
                continue;
            std::shared_ptr<quelto::CMessage> owned(popped);
            if (owned->GetId() == m_base + quelto::STREAM_EVENT_TIMER)
                continue;
            m_seen.push_back({owned->GetId() - m_base, owned});
        }
    }

    // Waits for the state event with this value.
    bool WaitState(uint32_t state, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return Wait(
                   quelto::STREAM_EVENT_STATE, [&](quelto::CMessage& m) { return StateOf(m) == state; }, timeout) !=
               nullptr;
    }

    // Pops what is queued for the time given, without waiting for anything in particular.
    void Drain(std::chrono::milliseconds time)
    {
        Wait(0xFFFFFFFF, {}, time);
        m_next = m_seen.size();
    }

    // Every state posted so far, in order (taken or not).
    std::vector<uint32_t> States() const
    {
        std::vector<uint32_t> states;
        for (const auto& e : m_seen)
            if (e.n == quelto::STREAM_EVENT_STATE)
                states.push_back(StateOf(*e.message));
        return states;
    }
    const std::vector<SStreamEvent>& Seen() const { return m_seen; }
    // Takes up after the last event seen.
    void Skip() { m_next = m_seen.size(); }

    // The error number and text the last state posted carries (0 and empty for none).
    std::pair<uint32_t, std::string> LastFailure() const
    {
        for (auto e = m_seen.rbegin(); e != m_seen.rend(); ++e) {
            if (e->n != quelto::STREAM_EVENT_STATE)
                continue;
            quelto::CMessage& m = *e->message;
            m.Rewind();
            uint32_t state = 0;
            uint32_t error = 0;
            std::string text;
            m.Read(state).Read(error).Read(text);
            m.Rewind();
            return {error, text};
        }
        return {};
    }

    static uint32_t StateOf(quelto::CMessage& m)
    {
        m.Rewind();
        uint32_t state = 0;
        m.Read(state);
        m.Rewind();
        return state;
    }

private:
    quelto::CZTLMessageQueue& m_queue;
    uint32_t m_base;
    std::vector<SStreamEvent> m_seen;
    size_t m_next = 0;
};

// A socket that keeps what a stream client sends and posts.
class FakeSocket : public quelto::CZTLSocketInterface {
public:
    explicit FakeSocket(uint32_t id = 3) : m_id(id)
    {
        auto& v4 = reinterpret_cast<sockaddr_in&>(m_address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(0x7F000001);
        v4.sin_port = htons(443);
    }
    uint32_t GetSocketId() const override { return m_id; }
    std::string GetAddressText() const override { return "127.0.0.1:443"; }
    int32_t GetLastError() const override { return 0; }
    const sockaddr_storage& GetAddress() const override { return m_address; }
    bool IsSecure() const override { return true; }
    void SetDelegate(quelto::CZTLSocketDelegate* delegate) override { m_delegate = delegate; }
    void PostToOwner(quelto::CMessage* message) override
    {
        message->SetId(message->GetId() + quelto::kStreamEventBase);
        posted.Push(message);
    }
    void Send(quelto::CMessage* message, bool withHeader) override
    {
        std::unique_ptr<quelto::CMessage> owned(message);
        sent.emplace_back(reinterpret_cast<const char*>(withHeader ? owned->GetData() : owned->GetBody()),
                          owned->GetBodyLength() + (withHeader ? quelto::CMessage::kHeaderLength : 0));
    }
    void Abort() override
    {
        ++aborts;
        if (m_delegate != nullptr)
            m_delegate->OnClosed(*this);
    }

    quelto::CZTLMessageQueue posted;
    std::vector<std::string> sent;
    int aborts = 0;

private:
    uint32_t m_id;
    sockaddr_storage m_address{};
    quelto::CZTLSocketDelegate* m_delegate = nullptr;
};

}  // namespace ravelo::test
