// The N6 data client: where it sends, and when its export switch changes.

#include "framework/views/N6DataComm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/DebugPrint.h"
#include "tests/views/DMCommFixture.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

// Drives the client directly with module events and messages, with no server behind it, and checks
// the messages it sends through its module. Up events of module 19 set the address and bring out a
// 599 request; a 596 asks for a new switch, and the switch the client reports follows the 599
// answers from that address.
class N6DataCommTest : public ::testing::Test {
protected:
    N6DataCommTest() { m_sent.Bind(m_module, kOwner, 77, kTestComputer); }

    // Builds a message to the owner module that appears to come from module 19 at the given
    // address. A null value leaves the payload empty, as in a truncated answer.
    std::unique_ptr<CMessage> From19(uint16_t type, uint32_t kernel, int64_t computer, const uint32_t* value)
    {
        auto m = std::make_unique<CMessage>(type, kOwner, 77, kTestComputer);
        m->SetSource(N6_DATA_MANAGER_MODULE, kernel, computer);
        if (value != nullptr)
            m->Write(*value);
        m->Rewind();
        return m;
    }
    void Answer(uint32_t value, uint32_t kernel = 19000, int64_t computer = kElsewhere)
    {
        m_comm.OnMessage(*From19(N6_EXPORT_SWITCH, kernel, computer, &value));
    }
    // Each line reads type@module:kernel:computer and the payload in hex; an empty payload leaves
    // a trailing space.
    Lines Sent() const
    {
        Lines out;
        for (const CMessage* m : m_sent.Messages())
            out.push_back(Route(*m) + " " + Hex(m->GetData(), m->GetLength()));
        return out;
    }

    TestEnvironment m_env;
    DMOwnerModule m_module;
    SentMessages m_sent;
    CN6DataComm m_comm{&m_module};
};

TEST_F(N6DataCommTest, AsksOnEveryUpEventOfModule19)
{
    m_comm.OnModuleChanged(3, 19000, kElsewhere, 1);
    m_comm.OnModuleChanged(N6_DATA_MANAGER_MODULE, 19000, kElsewhere, 0);
    EXPECT_TRUE(Sent().empty());
    m_comm.OnModuleChanged(N6_DATA_MANAGER_MODULE, 19000, kElsewhere, 1);
    // Another computer re-addresses the client: this one is not preferred.
    m_comm.OnModuleChanged(N6_DATA_MANAGER_MODULE, 19001, 0x0000EE0000EE00EEll, 1);
    // Going down sends nothing and keeps the address, as the checks below show.
    m_comm.OnModuleChanged(N6_DATA_MANAGER_MODULE, 19001, 0x0000EE0000EE00EEll, 0);
    EXPECT_EQ(Sent(), (Lines{"599@19:19000:aa0000bb00cc ", "599@19:19001:ee0000ee00ee "}));
    EXPECT_EQ(m_comm.GetKernelId(), 19001u);
    EXPECT_EQ(m_comm.GetComputerId(), 0x0000EE0000EE00EEll);
}

TEST_F(N6DataCommTest, SwitchChangesOnlyWhen599Answers)
{
    EXPECT_EQ(m_comm.GetExportSwitch(), 0u);
    // Before module 19 was ever seen the request goes to the unset address.
    m_comm.SetExportSwitch(1);
    // The unset address is 0xFFFFFFFF for the kernel and the largest signed 64-bit value for the
    // computer. The payload is 1, low byte first.
    EXPECT_EQ(Sent(), Lines{"596@19:4294967295:7fffffffffffffff 01000000"});
    EXPECT_EQ(m_comm.GetExportSwitch(), 0u);

    m_comm.OnModuleChanged(N6_DATA_MANAGER_MODULE, 19000, kElsewhere, 1);
    // Drops the 599 request sent by the up event, so that just the 596 is compared.
    m_sent.Clear();
    m_comm.SetExportSwitch(1);
    EXPECT_EQ(Sent(), Lines{"596@19:19000:aa0000bb00cc 01000000"});
    EXPECT_EQ(m_comm.GetExportSwitch(), 0u);
    Answer(1);
    EXPECT_EQ(m_comm.GetExportSwitch(), 1u);
    Answer(0);
    EXPECT_EQ(m_comm.GetExportSwitch(), 0u);
}

TEST_F(N6DataCommTest, OtherMessagesAndOtherSendersChangeNothing)
{
    m_comm.OnModuleChanged(N6_DATA_MANAGER_MODULE, 19000, kElsewhere, 1);
    Answer(1, 19999);                                                         // an instance the client does not address
    m_comm.OnMessage(*From19(N6_EXPORT_SWITCH, 19000, kElsewhere, nullptr));  // cut short
    EXPECT_EQ(m_comm.GetExportSwitch(), 0u);
    DebugPrintCapture capture;
    const uint32_t one = 1;
    m_comm.OnMessage(*From19(N6_SET_EXPORT_SWITCH, 19000, kElsewhere, &one));
    // 0x254 is 596, a type the client sends but does not accept; 0x13 is module 19, the sender.
    EXPECT_TRUE(capture.Contains("Message 0x00000254 not implemented (0x0013 -> 0x0038)!\r\n")) << capture.Joined();
    EXPECT_EQ(m_comm.GetExportSwitch(), 0u);
}

}  // namespace
}  // namespace ravelo::test
