#pragma once
// The console module of the distribution tests, in the test's process and in the second console
// program: the set-up console's clients with the data-feed proxy of RaveloServer's module 32, as
// the console's main module makes it, and the language tables the page's dialogs read.

#include <cstdint>
#include <memory>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "Libraries/DistributionPage/Page/DistributionPage.h"
#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "Libraries/TimingPage/TimingLanguageTexts.h"
#include "tests/setuppage/SetupConsoleFixture.h"

namespace ravelo::test {

inline constexpr uint16_t kDataFeedModule = 32;

class DistributionConsoleModule : public SetupConsoleModule {
public:
    void OnInitialize() override
    {
        SetupConsoleModule::OnInitialize();
        m_datafeed = std::make_unique<CDatafeedComm>(this, kDataFeedModule);
    }
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetSourceModule() == kDataFeedModule && m_datafeed) {
            m_datafeed->OnMessage(msg);
            return nullptr;
        }
        return SetupConsoleModule::HandleMessage(msg);
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        SetupConsoleModule::OnModuleChanged(moduleId, kernelId, computerId, active);
        if (m_datafeed)
            m_datafeed->OnModuleChanged(moduleId, kernelId, static_cast<uint32_t>(computerId),
                                        static_cast<uint32_t>(static_cast<uint64_t>(computerId) >> 32), active != 0);
    }
    CDatafeedComm* Datafeed() const { return m_datafeed.get(); }
    CBaseRun* TheRace() { return Race(); }
    bool Green() { return GiveGreenFlag(); }

private:
    std::unique_ptr<CDatafeedComm> m_datafeed;
};

inline CBaseModule* MakeDistributionModule() { return new DistributionConsoleModule(); }

// The tables beyond the set-up console's that the page and its dialogs take texts from.
inline void RegisterDistributionConsoleTexts()
{
    RegisterSettingsTexts();
    static const bool tables =
        RegisterLanguageTable(OnlineLanguageTable()) && RegisterLanguageTable(RegistrationLanguageTable()) &&
        RegisterLanguageTable(DecoderDialogLanguageTable()) && RegisterLanguageTable(TimingLanguageTable());
    (void)tables;
    RegisterDistributionPage();
}

}  // namespace ravelo::test
