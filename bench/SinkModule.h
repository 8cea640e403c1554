#pragma once
// An owner module for a data store in a benchmark: what it sends is dropped.

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"

namespace ravelo {

class SinkModule : public CBaseModule {
public:
    SinkModule()
    {
        KernelSendMessage = [](CMessage* m) {
            delete m;
            return true;
        };
    }
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage* m, bool) override { delete m; }
};

}  // namespace ravelo
