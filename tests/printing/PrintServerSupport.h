#pragma once
// What the print tests against a real RaveloServer share: a race set-up console module with a
// file client (its answers routed to it; "files ready" noted once the file module is there),
// the journal as text, and crossings of the numbered competitors for module 3.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/WFComm.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {

class FileRaceModule : public RaceSetupModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() != kCommand && msg->GetSourceModule() == CWFComm::kFileServerModule) {
            m_files.HandleMessage(*msg);
            return nullptr;
        }
        return RaceSetupModule::HandleMessage(msg);
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        RaceSetupModule::OnModuleChanged(moduleId, kernelId, computerId, active);
        m_files.OnModuleChanged(moduleId, kernelId, computerId, active != 0);
        if (moduleId == CWFComm::kFileServerModule && m_files.IsConnected())
            Note("files ready");
    }

protected:
    CWFComm m_files{this};
};

inline std::string JournalText()
{
    std::string all;
    for (const std::string& entry : TheJournal().Entries())
        all += entry + "\n";
    return all;
}

// Each of the count competitors' first crossing, 60 s after the green flag plus 0.1 s apart,
// in number order or in reverse (position 1 then the last number).
inline std::vector<std::pair<uint32_t, int64_t>> FirstCrossings(int count, bool reversed)
{
    std::vector<std::pair<uint32_t, int64_t>> crossings;
    for (int k = 1; k <= count; ++k)
        crossings.emplace_back(kFirstTransponder - 1 + static_cast<uint32_t>(reversed ? count + 1 - k : k),
                               kGreenFlagTime + 60'000'000 + k * 100'000);
    return crossings;
}

}  // namespace ravelo::test
