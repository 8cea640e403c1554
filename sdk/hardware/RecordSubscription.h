#pragma once
// The requests of the event-data client's record stores (device information, interface and RF
// base-station diagnostics): where they go, the window they carry, and per record kind its
// request id, capped version and the wish and state of its subscription.
//
// Threads: the thread that pumps the SDK object.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "sdk/core/Message.h"
#include "sdk/core/Parameters.h"
#include "sdk/objects/MessageSink.h"
#include "sdk/objects/ZTLContainer.h"

namespace quelto {

struct SRequestRoute {
    CMessageSink* sink = nullptr;
    uint16_t module = 0;
    uint32_t connectionId = 0xFFFFFFFF;
    uint32_t contextId = 0;
    int64_t begin = kOpenTime;
    int64_t end = kOpenTime;
    CParameters parameters;

    // To the hardware manager.
    void Address(CMessageSink* to, uint32_t connection, uint32_t context)
    {
        sink = to;
        module = 3;
        connectionId = connection;
        contextId = context;
    }
    void SetWindow(int64_t windowBegin, int64_t windowEnd, const CParameters& windowParameters)
    {
        begin = windowBegin;
        end = windowEnd;
        parameters = windowParameters;
    }
};

class CRecordSubscription {
public:
    // The records' own requests ask for no limit.
    static constexpr uint32_t kNoLimit = 0xFFFFFFFF;

    CRecordSubscription(uint32_t messageId, uint32_t cap) : m_messageId(messageId), m_cap(cap) {}

    void SetVersion(uint32_t moduleVersion) { m_version = std::min(moduleVersion, m_cap); }

    // Records the wish; sends the request when the state changes and a setup and readiness are
    // there (and a sink, where needsSink). Without a sink nothing leaves, but the state follows.
    bool Switch(SRequestRoute& route, bool on, bool ready, uint32_t setupId, bool needsSink)
    {
        m_wanted = on;
        if (on == m_subscribed || !ready || setupId == kNoSetup || (needsSink && route.sink == nullptr))
            return false;
        m_subscribed = on;
        if (route.sink != nullptr) {
            auto message = std::make_unique<CMessage>(m_messageId, route.module, route.connectionId, m_version);
            message->SetRequestId(0);
            message->SetContextId(route.contextId);
            WriteDataRequest(*message, setupId, route.begin, route.end, kNoLimit, on, route.parameters);
            route.sink->SendMessage(message.release());
        }
        return true;
    }
    void Forget() { m_subscribed = false; }

    uint32_t GetMessageId() const { return m_messageId; }
    uint32_t GetVersion() const { return m_version; }
    bool IsWanted() const { return m_wanted; }
    bool IsSubscribed() const { return m_subscribed; }

private:
    uint32_t m_messageId;
    uint32_t m_cap;
    uint32_t m_version = 0xFFFFFFFF;
    bool m_wanted = false;
    bool m_subscribed = false;
};

}  // namespace quelto
