#pragma once
// What a hardware-manager client's tables send goes to its appliance context.
//
// Threads: the thread that pumps the SDK object.

#include "sdk/core/ZTLMessageQueue.h"
#include "sdk/objects/MessageSink.h"

namespace quelto {

class CContextSink final : public CMessageSink {
public:
    explicit CContextSink(CBaseMessageQueue& context) : m_context(context) {}
    void SendMessage(CMessage* message) override { m_context.Push(message); }

private:
    CBaseMessageQueue& m_context;
};

}  // namespace quelto
