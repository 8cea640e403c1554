#pragma once
// What the print tests against a real RaveloServer share: a race set-up console module with a
// file client (its answers routed to it; "files ready" noted once the file module is there),
// the journal as text, and crossings of the numbered competitors for module 3.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/WFComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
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

// "order <count> <numbers>": the numbers of the view's rows that have a place, by place, each
// followed by a comma.
inline std::string OrderNote(const CTTView& view)
{
    std::map<int, std::string> byPosition;
    for (const CTTViewRow* row : view.GetOrderedRows()) {
        const CTTViewCell* pos = view.GetCell(*row, "lgHeader_Pos");
        const CTTViewCell* number = view.GetCell(*row, "lgHeader_No");
        const int position = pos != nullptr ? std::atoi(pos->GetText()) : 0;
        if (position > 0 && number != nullptr)
            byPosition[position] = number->GetText();
    }
    std::string numbers;
    for (const auto& [position, number] : byPosition)
        numbers += number + ",";
    return "order " + std::to_string(byPosition.size()) + " " + numbers;
}

// The console's "order" note (OrderNote of its results view) once all count competitors have a
// place and the order stays the same for the pause; empty when it does not settle. pump runs the
// console (and the windows) until its condition holds.
inline std::string SettledOrder(SClientConsole& console, int count, std::chrono::milliseconds pause,
                                const std::function<bool(const std::function<bool()>&)>& pump)
{
    auto read = [&] {
        TheJournal().Clear();
        console.Command("order");
        console.kernel.WaitFor("done order", std::chrono::seconds(2));
        for (const std::string& entry : TheJournal().Entries())
            if (entry.rfind("order ", 0) == 0)
                return entry;
        return std::string();
    };
    std::string settled;
    const bool done = pump([&] {
        const std::string first = read();
        if (first.rfind("order " + std::to_string(count) + " ", 0) != 0)
            return false;
        const auto until = std::chrono::steady_clock::now() + pause;
        pump([&] { return std::chrono::steady_clock::now() >= until; });
        settled = read();
        return settled == first;
    });
    return done ? settled : std::string();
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
