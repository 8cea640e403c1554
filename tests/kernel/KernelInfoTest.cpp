#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/kernel/PackageTestEnvironment.h"

namespace ravelo::test {
namespace {

void ExpectSame(const CKernelInfo& a, const CKernelInfo& b)
{
    EXPECT_EQ(a.GetKey(), b.GetKey());
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetAddress(), b.GetAddress());
    EXPECT_EQ(a.GetNetmask(), b.GetNetmask());
    EXPECT_EQ(a.GetPort(), b.GetPort());
    EXPECT_EQ(a.GetComputerId(), b.GetComputerId());
    EXPECT_EQ(a.GetProductId(), b.GetProductId());
    EXPECT_EQ(a.GetLanguageId(), b.GetLanguageId());
    EXPECT_EQ(a.GetProtocolVersion(), b.GetProtocolVersion());
    EXPECT_EQ(a.GetProductVersion(), b.GetProductVersion());
    EXPECT_EQ(a.GetProgramType(), b.GetProgramType());
    EXPECT_EQ(a.GetApplicationName(), b.GetApplicationName());
    EXPECT_EQ(a.GetVersionText(), b.GetVersionText());
    EXPECT_EQ(a.GetThirdText(), b.GetThirdText());
    EXPECT_EQ(a.GetFourthText(), b.GetFourthText());
    EXPECT_EQ(a.GetMissCount(), b.GetMissCount());
}

CKernelInfo Filled()
{
    const int64_t computer = static_cast<int64_t>(0x8000A1B2C3D4E5F6ull);
    CKernelInfo info((computer << 16) | 51738);
    info.SetName("Zeitnahme-PC \xC3\xBC");  // UTF-8, counted in bytes
    info.SetAddress(0x6401A8C0);            // 192.168.1.100
    info.SetNetmask(0x00FFFFFF);
    info.SetPort(51738);
    info.SetComputerId(computer);
    info.SetProductId(22);
    info.SetLanguageId(1031);
    info.SetProtocolVersion(0x04010000);
    info.SetProductVersion(0x05020001);
    info.SetProgramType(0);
    info.SetApplicationName("RaveloServer");
    info.SetVersionText("5.2.1 (build 77)");
    info.SetThirdText("third");
    info.SetFourthText("fourth");
    info.SetMissCount(6);
    return info;
}

TEST(KernelInfo, FreshDescriptionHasItsDefaults)
{
    ASSERT_EQ(g_pPackage, nullptr);
    CKernelInfo info(42);
    EXPECT_EQ(info.GetKey(), 42);
    EXPECT_EQ(info.GetPort(), 0);
    EXPECT_EQ(info.GetProgramType(), 3u);
    EXPECT_EQ(info.GetAddress(), 0x0100007Fu);  // 127.0.0.1 in network byte order
    EXPECT_EQ(info.GetNetmask(), 0xFFFFFF00u);
    EXPECT_EQ(info.GetProductId(), 0);
    EXPECT_EQ(info.GetMissCount(), 0u);
    EXPECT_TRUE(info.IsAvailable());
    EXPECT_EQ(info.GetName(), "");  // no package in this process
    EXPECT_EQ(CKernelInfo().GetKey(), 0);
}

class KernelInfoWithPackage : public PackageEnvironment {};

TEST_F(KernelInfoWithPackage, DefaultsToThisPcsNameAndComputerId)
{
    struct Package : CPackage {
        Package()
        {
            m_hostName = "racepc";
            m_computerId = 0x00155D0A0B0Cull;
        }
    } package;
    g_pPackage = &package;
    CKernelInfo info(1);
    g_pPackage = nullptr;
    EXPECT_EQ(info.GetName(), "racepc");
    EXPECT_EQ(info.GetComputerId(), 0x00155D0A0B0Cll);
}

TEST(KernelInfo, BufferFormRoundTripsEveryField)
{
    CKernelInfo original = Filled();
    CTTBuffer buffer(1024);
    buffer << original;
    buffer.Rewind();
    CKernelInfo copy(0);
    buffer >> copy;
    EXPECT_FALSE(buffer.IsReadFailed());
    EXPECT_EQ(buffer.GetPosition(), buffer.GetLength());
    ExpectSame(copy, original);
}

// Peers read this form field by field; its layout must not drift.
TEST(KernelInfo, BufferFormLayout)
{
    CKernelInfo info(0x0102030405060708);
    info.SetName("ab");
    info.SetAddress(0x11223344);
    info.SetNetmask(0x55667788);
    info.SetPort(0x99AA);
    info.SetComputerId(0x0B0C0D0E0F101112);
    info.SetProductId(0x13);
    info.SetLanguageId(0x14);
    info.SetProtocolVersion(0x15);
    info.SetProductVersion(0x16);
    info.SetProgramType(1);
    info.SetApplicationName("x");
    info.SetMissCount(0x17);
    CTTBuffer buffer(64);
    buffer << info;
    const std::vector<uint8_t> expected = {
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,                 // key
        2,    0,    0,    0,    'a',  'b',                              // name
        0x44, 0x33, 0x22, 0x11,                                         // address
        0x88, 0x77, 0x66, 0x55,                                         // netmask
        0xAA, 0x99,                                                     // port
        0x12, 0x11, 0x10, 0x0F, 0x0E, 0x0D, 0x0C, 0x0B,                 // computer id
        0x13,                                                           // product id
        0x14, 0,    0,    0,    0x15, 0,    0,    0,    0x16, 0, 0, 0,  // language, protocol, product version
        1,    0,    0,    0,                                            // program type
        1,    0,    0,    0,    'x',                                    // application name
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0,  // version, third and fourth text
        0x17, 0,    0,    0,                                            // miss count
    };
    EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength()), expected);
}

TEST(KernelInfo, TruncatedBufferIsReportedNotOverrun)
{
    CTTBuffer full(1024);
    CKernelInfo original = Filled();
    full << original;
    for (uint32_t cut : {0u, 7u, 20u, full.GetLength() - 1}) {
        SCOPED_TRACE(cut);
        CTTBuffer part(16);
        part.WriteRaw(full.GetData(), cut);
        part.Rewind();
        CKernelInfo info(0);
        part >> info;
        EXPECT_TRUE(part.IsReadFailed());
    }
}

TEST(KernelInfo, AvailableWhileFewerThanFourSearchesMissed)
{
    struct Case {
        uint32_t misses;
        bool available;
    } cases[] = {{0, true}, {1, true}, {3, true}, {4, false}, {5, false}, {0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        CKernelInfo info(0);
        info.SetMissCount(c.misses);
        EXPECT_EQ(info.IsAvailable(), c.available) << c.misses;
    }
}

}  // namespace
}  // namespace ravelo::test
