// The module-3 messages of the N6 link against the forms that golden/make_golden_module3.py
// writes from the record tables, and the same bytes read by the decoder-manager client.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "server/connectors/DecoderRecords.h"
#include "server/connectors/N6LinkDecoder.h"
#include "server/connectors/N6LinkPassing.h"
#include "tests/connectors/BoundN6LinkManager.h"
#include "tests/views/DMCommFixture.h"

namespace ravelo::test {
namespace {

std::vector<uint8_t> Module3Golden(const std::string& name)
{
    std::ifstream in(std::string(RAVELO_SOURCE_DIR) + "/tests/connectors/golden/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int64_t kTime = 1'766'138'400'123'456;
constexpr int64_t kOffset = 3'600'000'000;

class Module3GoldenTest : public BoundN6LinkManager {
protected:
    // Line 3 "Finish" configured, then put on timeline 2.
    void Scenario()
    {
        Subscribe();
        Configure({{3, "Finish"}});
        Assign(3, 2);
    }
};

TEST_F(Module3GoldenTest, TheManagerWritesTheTableForms)
{
    Scenario();
    ASSERT_EQ(Broadcasts(DM_DECODER_ADD).size(), 1u);
    EXPECT_EQ(Payload(*Broadcasts(DM_DECODER_ADD)[0]), Module3Golden("n6_msg65.bin"));
    ASSERT_EQ(Broadcasts(DM_DECODER_MODIFY).size(), 1u);
    EXPECT_EQ(Payload(*Broadcasts(DM_DECODER_MODIFY)[0]), Module3Golden("n6_msg66.bin"));
    const std::unique_ptr<CMessage> list = Request(DM_DECODER_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Payload(*list), Module3Golden("n6_msg64.bin"));
    const std::unique_ptr<CMessage> record = Request(DM_CONNECTION_SETTINGS);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Payload(*record), Module3Golden("n6_msg288_reply.bin"));

    SConnectionRecord streaming;
    streaming.hostName = "n6.example";
    streaming.hostAddress = "127.0.0.5";
    streaming.userName = "timer";
    streaming.connected = 1;
    streaming.allowN6ServerChanges = 1;
    FromLink(N6_LINK_CONNECTION, [&](CMessage& m) { streaming.Write(m); });
    ASSERT_EQ(Broadcasts(DM_CONNECTION_SETTINGS).size(), 1u);
    EXPECT_EQ(Payload(*Broadcasts(DM_CONNECTION_SETTINGS)[0]), Module3Golden("n6_msg288_broadcast.bin"));
}

TEST_F(Module3GoldenTest, APassingHasTheTableForm)
{
    N6LinkDecoder decoder;
    decoder.SetLine(3, "Finish");
    decoder.m_timelineId = 2;
    N6LinkPassing passing(100, 4711, kTime, kOffset, decoder);
    CTTBuffer buffer(128);
    WriteSinglePassing(buffer, passing);
    EXPECT_EQ(BufferBytes(buffer), Module3Golden("n6_msg80.bin"));
}

TEST_F(Module3GoldenTest, TheServerRecordReadsBackWithoutItsPassword)
{
    SConnectRequest request;
    request.hostName = "n6.example";
    request.password = "s3cret";
    request.allowN6ServerChanges = 7;
    CTTBuffer buffer(64);
    request.Write(buffer);
    buffer.Rewind();
    SConnectRequest read;
    ASSERT_TRUE(read.Read(buffer));
    EXPECT_EQ(read.password, "s3cret");
    EXPECT_EQ(read.allowN6ServerChanges, 7u);

    SConnectionRecord record;
    record.userName = "timer";
    CTTBuffer out(64);
    record.Write(out);
    const std::vector<uint8_t> bytes = BufferBytes(out);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("s3cret"), std::string::npos);
}

// The decoder-manager client reads the golden forms.
class Module3ClientTest : public DMCommFixture {};

TEST_F(Module3ClientTest, TheClientReadsEveryGoldenForm)
{
    Register();
    Deliver(DM_DECODER_ADD, [](CMessage& m) { Bytes(m, Module3Golden("n6_msg65.bin")); });
    CDMDecoder* decoder = m_comm.GetDecoder(3);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->m_name, "Finish");
    EXPECT_EQ(decoder->m_decoderType, 39u);
    EXPECT_EQ(decoder->m_enabled, 1u);

    Deliver(DM_DECODER_MODIFY, [](CMessage& m) { Bytes(m, Module3Golden("n6_msg66.bin")); });
    EXPECT_EQ(decoder->m_timelineId, 2u);
    EXPECT_EQ(decoder->m_connected, 1u);
    EXPECT_EQ(decoder->m_portId, 1u);

    Deliver(DM_DECODER_LIST, [](CMessage& m) { Bytes(m, Module3Golden("n6_msg64.bin")); });
    EXPECT_EQ(m_comm.GetDecoderCount(), 1);
    EXPECT_EQ(m_comm.GetDecoder(3)->m_sync.m_method, 0u);
    EXPECT_EQ(m_comm.GetTimeBase().m_label, "");

    Deliver(DM_PASSINGS, [](CMessage& m) { Bytes(m, Module3Golden("n6_msg80.bin")); });
    Deliver(DM_CONNECTION_SETTINGS, [](CMessage& m) { Bytes(m, Module3Golden("n6_msg288_broadcast.bin")); });
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "DecoderAdded 3",
                         "DecoderChanged 3",
                         "DecoderTimelineChanged 3 4294967295",
                         "DecoderSecondTimelineChanged 3 4294967295",
                         "DecodersLoaded",
                         "Passings 100",
                         "ConnectionSettings n6.example 127.0.0.5 timer [] 1 0 1",
                     }));
}

}  // namespace
}  // namespace ravelo::test
