#pragma once
// A console's result-manager client fed the data module's messages by hand, for the console
// benches: the manager's full data set, then events' and runs' competitors.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bench/SyntheticDataSet.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::bench {

inline constexpr int64_t kFeedManager = 0x0000AA0000BB00CCll;

// One message of the result manager, as the link hands it to the client.
inline void Deliver(CRMComm& comm, uint16_t type, const std::function<void(CMessage&)>& fill)
{
    CMessage m(type, 0x38, 77, test::kTestComputer);
    m.SetSource(RESULT_MANAGER_MODULE, 5100, kFeedManager);
    fill(m);
    m.Rewind();
    comm.OnMessage(m);
}

// count competitors numbered from 1, registrations prefix + number, transponders from the first.
inline void WriteCompetitors(CMessage& m, int count, const std::string& prefix, uint32_t firstTransponder)
{
    m.Write(static_cast<uint32_t>(count));
    for (int k = 0; k < count; ++k) {
        CBaseCompetitor c;
        c.m_id = static_cast<uint32_t>(k);
        c.m_number = std::to_string(k + 1);
        c.m_registration = prefix + std::to_string(k + 1);
        c.m_firstName = "Driver";
        c.m_lastName = c.m_number;
        c.m_transponders = {firstTransponder + static_cast<uint32_t>(k)};
        c.Serialize(m, false);
    }
}

// The manager found, subscribed to, and its full data set of one track, the events (two unless
// asked, in families of ten unless asked) and the runs.
inline void LoadFullSet(CRMComm& comm, int runs, int events = 2, int family = 10)
{
    comm.OnModuleChanged(RESULT_MANAGER_MODULE, 5100, kFeedManager, 1);
    Deliver(comm, DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("rm-host"); });
    std::unique_ptr<CMessage> set = SyntheticFullDataSet(1, events, runs, kFeedManager, family);
    set->SetSource(RESULT_MANAGER_MODULE, 5100, kFeedManager);
    set->Rewind();
    comm.OnMessage(*set);
}

}  // namespace ravelo::bench
