/*
 * Walks a decoder-manager client through its manager's arrival: the module appears, its
 * registration answer follows, then the connection settings with the wanted link state. Each
 * message goes straight to the client's handler.
 */
#pragma once
// Module 3 binds a decoder-manager client and reports the appliance link (288): up or down, with
// or without changes allowed.

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "tests/views/RMCommFixture.h"

namespace ravelo::test {

inline void ReportApplianceLink(CDMComm& dm, uint32_t connected, uint32_t changesAllowed)
{
    dm.OnModuleChanged(DECODER_MANAGER_MODULE, kManagerKernel, kManagerComputer, 1);
    auto from = [](uint16_t type, const std::function<void(CMessage&)>& fill) {
        auto m = std::make_unique<CMessage>(type, kOwner, 77, kTestComputer);
        m->SetSource(DECODER_MANAGER_MODULE, kManagerKernel, kManagerComputer);
        fill(*m);
        // Filling leaves the position at the end, so the client could not read the first field
        // without this.
        m->Rewind();
        return m;
    };
    dm.OnMessage(*from(DM_REGISTER, [](CMessage& m) { m.Write(uint32_t{9}); }));
    dm.OnMessage(*from(DM_CONNECTION_SETTINGS, [&](CMessage& m) {
        // The order of the fields is the message's layout.
        m.WriteText("n6").WriteText("127.0.0.1").Write(uint32_t{1}).WriteText("user").WriteText("");
        m.Write(connected).Write(uint32_t{0}).Write(changesAllowed);
    }));
}

}  // namespace ravelo::test
