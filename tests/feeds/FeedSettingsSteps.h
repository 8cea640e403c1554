#pragma once
// Module 32's outputs enabled from a client program of the real RaveloServer: the settings
// replies (529, 545, 577) read and the apply messages (530, 546, 578) that enable the Strevon,
// multiloop and RIS streams on free loopback ports, every other value kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/kernel/TTBuffer.h"
#include "server/feeds/DatafeedModule.h"
#include "server/feeds/OutputStreamMLFeed.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"

namespace ravelo::test {

// The stream block of a settings reply read, written back enabled on the port.
inline bool EnabledStreamBlock(CTTBuffer& in, uint16_t port, Bytes& out)
{
    uint32_t enable = 0, comPort = 0, baud = 0, tcpPort = 0;
    uint8_t parity = 0, dataBits = 0, stopBits = 0;
    std::string version;
    in.Read(enable).Read(comPort).Read(baud).Read(parity).Read(dataBits).Read(stopBits).Read(tcpPort);
    in.ReadText(version);
    out.U32(1).U32(0).U32(baud).U8(parity).U8(dataBits).U8(stopBits).U32(port).Text(version);
    return !in.IsReadFailed();
}

inline void FillBuffer(CTTBuffer& in, const std::string& payload)
{
    in.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    in.Rewind();
}

// 530 from a 529 reply: the Strevon output on the port, the scoreboard's own values kept.
inline std::string StrevonApply(const std::string& settings, uint16_t port)
{
    CTTBuffer in(static_cast<uint32_t>(settings.size()) + 1);
    FillBuffer(in, settings);
    Bytes out;
    EXPECT_TRUE(EnabledStreamBlock(in, port, out));
    uint32_t cor = 0, sp = 0, sr = 0, count = 0, interval = 0;
    uint8_t legacy = 0, autoRefresh = 0;
    in.Read(cor).Read(sp).Read(sr).Read(count).Read(legacy).Read(autoRefresh).Read(interval);
    EXPECT_FALSE(in.IsReadFailed());
    return Hex(out.U32(cor).U32(sp).U32(sr).U32(count).U8(legacy).U8(autoRefresh).U32(interval).Get());
}

// 546 or 578 from a 545 or 577 reply: the output on the port, the record settings and rates kept
// but for those given by record letter (the reply's three built-in texts are not part of the apply
// block).
inline std::string MLApply(const std::string& settings, uint16_t port, const std::map<char, uint32_t>& rates = {})
{
    CTTBuffer in(static_cast<uint32_t>(settings.size()) + 1);
    FillBuffer(in, settings);
    Bytes out;
    EXPECT_TRUE(EnabledStreamBlock(in, port, out));
    std::string startOfRecord, separator, builtIn;
    uint32_t useDefault = 0, milliseconds = 0, events = 0, driverId = 0;
    in.ReadText(startOfRecord).ReadText(separator).Read(useDefault).Read(milliseconds).Read(events).Read(driverId);
    out.Text(startOfRecord).Text(separator).U32(useDefault).U32(milliseconds).U32(events).U32(driverId);
    for (int i = 0; i < 3; ++i)
        in.ReadText(builtIn);
    for (size_t index : COutputStreamMLFeed::kRateOrder) {
        uint32_t rate = 0;
        in.Read(rate);
        const auto given = rates.find(COutputStreamMLFeed::RateKey(index)[0]);
        out.U32(given != rates.end() ? given->second : rate);
    }
    EXPECT_FALSE(in.IsReadFailed());
    return Hex(out.Get());
}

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
               StrevonApply(Payload(settingsLines, "B", CDatafeedModule::kScoreboardSettings, kFeeds), ports.strevon)),
        SendTo("B", kFeeds, CDatafeedModule::kMultiloopApply,
               MLApply(Payload(settingsLines, "B", CDatafeedModule::kMultiloopSettings, kFeeds), ports.multiloop,
                       multiloopRates)),
        SendTo("B", kFeeds, CDatafeedModule::kRISApply,
               MLApply(Payload(settingsLines, "B", CDatafeedModule::kRISSettings, kFeeds), ports.ris, risRates)),
        SendTo("B", kFeeds, CDatafeedModule::kScoreboardSettings),
        Wait("B", CDatafeedModule::kScoreboardSettings),
    };
}

}  // namespace ravelo::test
