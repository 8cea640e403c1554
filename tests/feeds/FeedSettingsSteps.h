#pragma once
// Module 32's outputs enabled from a client program of the real RaveloServer: the steps that ask
// for the settings replies (529, 545, 577) and that enable the Strevon, multiloop and RIS streams
// on free loopback ports with the apply messages (530, 546, 578), every other value kept.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/feeds/DatafeedModule.h"
#include "tests/feeds/FeedSettingsBlocks.h"
#include "tests/server/ClientProgramSteps.h"

namespace ravelo::test {

// The TCP ports of the three outputs.
struct SFeedPorts {
    uint16_t strevon = 0;
    uint16_t multiloop = 0;
    uint16_t ris = 0;
};

// Three free ports in a row.
inline SFeedPorts FreeFeedPorts()
{
    const uint16_t first = FreeTcpPorts(3);
    return {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)};
}

// Module B of the client program subscribed to module 32 and asking for the three settings.
inline std::vector<std::string> FeedSettingsRequestSteps()
{
    constexpr uint16_t kFeeds = CDatafeedModule::kModuleId;
    return {
        SendTo("B", kFeeds, CDatafeedModule::kSubscribe),          Wait("B", CDatafeedModule::kSubscribe),
        SendTo("B", kFeeds, CDatafeedModule::kScoreboardSettings), Wait("B", CDatafeedModule::kScoreboardSettings),
        SendTo("B", kFeeds, CDatafeedModule::kMultiloopSettings),  Wait("B", CDatafeedModule::kMultiloopSettings),
        SendTo("B", kFeeds, CDatafeedModule::kRISSettings),        Wait("B", CDatafeedModule::kRISSettings),
    };
}

// From the lines of those steps: the three outputs enabled on the ports (with the repeat rates
// given by record letter for the multiloop and RIS feeds), then the scoreboard's settings asked for
// again, so that the steps end once module 32 has taken them.
inline std::vector<std::string> FeedEnableSteps(const std::vector<std::string>& settingsLines, const SFeedPorts& ports,
                                                const std::map<char, uint32_t>& multiloopRates = {},
                                                const std::map<char, uint32_t>& risRates = {})
{
    constexpr uint16_t kFeeds = CDatafeedModule::kModuleId;
    return {
        SendTo("B", kFeeds, CDatafeedModule::kSubscribe),
        Wait("B", CDatafeedModule::kSubscribe),
        SendTo("B", kFeeds, CDatafeedModule::kScoreboardApply,
               ScoreboardApplyHex(Payload(settingsLines, "B", CDatafeedModule::kScoreboardSettings, kFeeds), 1,
                                  ports.strevon, -1, -1, 0)),
        SendTo("B", kFeeds, CDatafeedModule::kMultiloopApply,
               MultiloopApplyHex(Payload(settingsLines, "B", CDatafeedModule::kMultiloopSettings, kFeeds), 1,
                                 ports.multiloop, multiloopRates)),
        SendTo("B", kFeeds, CDatafeedModule::kRISApply,
               MultiloopApplyHex(Payload(settingsLines, "B", CDatafeedModule::kRISSettings, kFeeds), 1, ports.ris,
                                 risRates)),
        SendTo("B", kFeeds, CDatafeedModule::kScoreboardSettings),
        Wait("B", CDatafeedModule::kScoreboardSettings),
    };
}

}  // namespace ravelo::test
