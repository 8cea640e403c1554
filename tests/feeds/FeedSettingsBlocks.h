#pragma once
// The consoles' feed settings blocks as a test builds them from the module's settings replies
// (529, 545, 577): the output turned on or off on a port, the scoreboard's refresh values set,
// every other value as the reply had it.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "framework/kernel/TTBuffer.h"
#include "server/feeds/OutputStreamMLFeed.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/support/BufferBytes.h"

namespace ravelo::test {

// The stream block of a settings reply read from in, written to out with Enable, the port and,
// unless it is negative, the COM port.
inline bool CopyStreamBlock(CTTBuffer& in, uint32_t enable, uint16_t port, Bytes& out, int serialPort = -1)
{
    uint32_t ignored = 0, comPort = 0, baud = 0, tcpPort = 0;
    uint8_t parity = 0, dataBits = 0, stopBits = 0;
    std::string version;
    in.Read(ignored).Read(comPort).Read(baud).Read(parity).Read(dataBits).Read(stopBits).Read(tcpPort);
    in.ReadText(version);
    if (serialPort >= 0)
        comPort = static_cast<uint32_t>(serialPort);
    out.U32(enable).U32(comPort).U32(baud).U8(parity).U8(dataBits).U8(stopBits).U32(port).Text(version);
    return !in.IsReadFailed();
}

// 530 from a 529 reply: the Strevon output on or off on the port (and the COM port unless it is
// negative), with the auto-refresh mode and interval and the "EnableSR" switch (each kept when
// negative); the other Strevon values and the legacy mode kept.
inline std::string ScoreboardApplyHex(const std::string& settings, uint32_t enable, uint16_t port, int autoRefresh = -1,
                                      int64_t interval = -1, int serialPort = -1, int enableSR = -1)
{
    CTTBuffer in(static_cast<uint32_t>(settings.size()) + 1);
    in.WriteRaw(settings.data(), static_cast<uint32_t>(settings.size()));
    in.Rewind();
    Bytes out;
    EXPECT_TRUE(CopyStreamBlock(in, enable, port, out, serialPort));
    uint32_t cor = 0, sp = 0, sr = 0, count = 0, storedInterval = 0;
    uint8_t legacy = 0, storedMode = 0;
    in.Read(cor).Read(sp).Read(sr).Read(count).Read(legacy).Read(storedMode).Read(storedInterval);
    EXPECT_FALSE(in.IsReadFailed());
    const auto mode = autoRefresh < 0 ? storedMode : static_cast<uint8_t>(autoRefresh);
    const auto seconds = interval < 0 ? storedInterval : static_cast<uint32_t>(interval);
    if (enableSR >= 0)
        sr = static_cast<uint32_t>(enableSR);
    return Hex(out.U32(cor).U32(sp).U32(sr).U32(count).U8(legacy).U8(mode).U32(seconds).Get());
}

// 546 or 578 from a 545 or 577 reply: the output on or off on the port; the record settings and
// rates kept but for those given by record letter and the record separator when one is given (the
// reply's three built-in texts are not part of the apply block).
inline std::string MultiloopApplyHex(const std::string& settings, uint32_t enable, uint16_t port,
                                     const std::map<char, uint32_t>& rates = {},
                                     const std::optional<std::string>& recordSeparator = std::nullopt)
{
    CTTBuffer in(static_cast<uint32_t>(settings.size()) + 1);
    in.WriteRaw(settings.data(), static_cast<uint32_t>(settings.size()));
    in.Rewind();
    Bytes out;
    EXPECT_TRUE(CopyStreamBlock(in, enable, port, out));
    std::string startOfRecord, separator, builtIn;
    uint32_t useDefault = 0, milliseconds = 0, events = 0, driverId = 0;
    in.ReadText(startOfRecord).ReadText(separator).Read(useDefault).Read(milliseconds).Read(events).Read(driverId);
    if (recordSeparator) {
        separator = *recordSeparator;
        useDefault = 0;
    }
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

}  // namespace ravelo::test
