// Network identity of the package: which interface gives the address and the computer id, and the
// overrides that let tests play several computers.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ProductPackage.h"
#include "platform/NetworkIdentity.h"
#include "tests/kernel/PackageTestEnvironment.h"

namespace ravelo::test {
namespace {

using platform::NetworkInterface;

uint32_t Ip(const char* dotted)
{
    in_addr a{};
    EXPECT_EQ(::inet_pton(AF_INET, dotted, &a), 1) << dotted;
    return a.s_addr;
}

NetworkInterface Itf(const char* name, const char* address, const char* mask, bool up, bool loopback,
                     std::initializer_list<uint8_t> hardware)
{
    NetworkInterface itf;
    itf.name = name;
    itf.address = Ip(address);
    itf.netmask = Ip(mask);
    itf.up = up;
    itf.loopback = loopback;
    itf.hardwareLength = hardware.size();
    std::copy(hardware.begin(), hardware.end(), itf.hardware.begin());
    return itf;
}

TEST(PackageNetworkChoice, InterfaceAndHardwareInterface)
{
    const auto lo = Itf("lo", "127.0.0.1", "255.0.0.0", true, true, {0, 0, 0, 0, 0, 0});
    const auto down = Itf("eth0", "10.1.0.5", "255.255.0.0", false, false, {0x02, 1, 1, 1, 1, 1});
    const auto eth1 = Itf("eth1", "192.168.1.20", "255.255.255.0", true, false, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    const auto wlan = Itf("wlan0", "172.16.4.2", "255.240.0.0", true, false, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
    const auto nohw = Itf("tun0", "10.8.0.2", "255.255.255.0", true, false, {});

    struct Case {
        const char* name;
        std::vector<NetworkInterface> list;
        std::optional<uint32_t> host;
        const char* chosen;    // interface name, or null
        const char* hardware;  // interface name, or null
    };
    // clang-format off
    const Case cases[] = {
        {"host address wins", {lo, eth1, wlan}, Ip("172.16.4.2"), "wlan0", "wlan0"},
        {"host address on a down interface", {lo, down, eth1}, Ip("10.1.0.5"), "eth0", "eth0"},
        {"no match: first up, not loopback", {lo, down, eth1, wlan}, Ip("192.168.9.9"), "eth1", "eth1"},
        {"unresolved host", {lo, eth1}, std::nullopt, "eth1", "eth1"},
        {"loopback host address counts as none", {lo, wlan, eth1}, Ip("127.0.1.1"), "wlan0", "wlan0"},
        {"127.0.0.1 as host address", {lo, eth1}, Ip("127.0.0.1"), "eth1", "eth1"},
        {"only loopback", {lo}, Ip("127.0.0.1"), "lo", nullptr},
        {"chosen has no hardware address", {lo, nohw, eth1}, std::nullopt, "tun0", "eth1"},
        {"only a down interface has one", {lo, nohw, down}, std::nullopt, "tun0", "eth0"},
        {"empty list", {}, std::nullopt, nullptr, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        const NetworkInterface* chosen = platform::ChooseInterface(c.list, c.host);
        const NetworkInterface* hardware = platform::ChooseHardwareInterface(c.list, chosen);
        EXPECT_EQ(chosen ? chosen->name : "-", c.chosen ? c.chosen : "-") << c.name;
        EXPECT_EQ(hardware ? hardware->name : "-", c.hardware ? c.hardware : "-") << c.name;
    }
}

TEST(PackageNetworkChoice, ComputerIdPutsTheFirstByteLowest)
{
    const uint8_t mac[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(platform::ComputerIdFromHardware(mac, 6), 0x0000554433221100u);
    const uint8_t eight[] = {1, 2, 3, 4, 5, 6, 7, 0x88};
    EXPECT_EQ(platform::ComputerIdFromHardware(eight, 8), 0x8807060504030201u);
    const uint8_t twenty[20] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE};  // only 8 bytes count
    EXPECT_EQ(platform::ComputerIdFromHardware(twenty, 20), 0xFFu);
}

TEST(PackageNetworkChoice, NetmaskOfAnAddressFromTheInterfaceThatHoldsIt)
{
    const std::vector<NetworkInterface> list = {
        Itf("lo", "127.0.0.1", "255.0.0.0", true, true, {}),
        Itf("eth1", "192.168.1.20", "255.255.255.0", true, false, {}),
    };
    EXPECT_EQ(platform::NetmaskForAddress(list, Ip("127.0.0.2")), Ip("255.0.0.0"));
    EXPECT_EQ(platform::NetmaskForAddress(list, Ip("192.168.1.77")), Ip("255.255.255.0"));
    EXPECT_EQ(platform::NetmaskForAddress(list, Ip("10.0.0.1")), Ip("255.255.255.255"));
}

class PackageNetworkTest : public PackageEnvironment {};

TEST_F(PackageNetworkTest, ReadsThisComputer)
{
    CProductPackage package;
    ASSERT_TRUE(package.InitNetwork());
    EXPECT_FALSE(package.GetHostName().empty());
    EXPECT_FALSE(package.GetFullHostName().empty());
    EXPECT_NE(package.GetComputerId(), 0u);
    EXPECT_NE(package.GetNetmask(), 0u);
    in_addr parsed{};
    ASSERT_EQ(::inet_pton(AF_INET, package.GetIpAddressText().c_str(), &parsed), 1);
    EXPECT_EQ(parsed.s_addr, package.GetIpAddress());
    ASSERT_EQ(::inet_pton(AF_INET, package.GetNetmaskText().c_str(), &parsed), 1);
    EXPECT_EQ(parsed.s_addr, package.GetNetmask());
}

TEST_F(PackageNetworkTest, OverridesPlayAnotherComputer)
{
    struct Case {
        const char* ipv4;
        const char* computerId;
        bool ok;
        const char* address;
        const char* netmask;
        uint64_t id;
    };
    // clang-format off
    const Case cases[] = {
        {"127.0.0.2", "0x0000554433221100", true, "127.0.0.2", "255.0.0.0", 0x0000554433221100u},
        {"127.0.0.3/16", "4660", true, "127.0.0.3", "255.255.0.0", 4660},
        {"10.77.0.1/0", "0X1", true, "10.77.0.1", "0.0.0.0", 1},
        {"203.0.113.9", "0xFFFFFFFFFFFFFFFF", true, "203.0.113.9", "255.255.255.255", UINT64_MAX},
        {"300.1.1.1", nullptr, false, nullptr, nullptr, 0},
        {"127.0.0.2/33", nullptr, false, nullptr, nullptr, 0},
        {"127.0.0.2/", nullptr, false, nullptr, nullptr, 0},
        {nullptr, "12ab", false, nullptr, nullptr, 0},
        {nullptr, "0x10000000000000000", false, nullptr, nullptr, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        EnvironmentGuard env;
        if (c.ipv4)
            env.Set(platform::kEnvIpv4, c.ipv4);
        if (c.computerId)
            env.Set(platform::kEnvComputerId, c.computerId);
        const std::string label = std::string(c.ipv4 ? c.ipv4 : "-") + " " + (c.computerId ? c.computerId : "-");
        DebugPrintCapture capture;
        CProductPackage package;
        ASSERT_EQ(package.InitNetwork(), c.ok) << label;
        if (!c.ok) {
            EXPECT_TRUE(capture.Contains("Invalid RAVELO_")) << label;
            continue;
        }
        EXPECT_EQ(package.GetIpAddressText(), c.address) << label;
        EXPECT_EQ(package.GetNetmaskText(), c.netmask) << label;
        EXPECT_EQ(package.GetComputerId(), c.id) << label;
    }
}

}  // namespace
}  // namespace ravelo::test
