// The module-3 messages of the N6 link against the forms that golden/make_golden_module3.py
// writes from the record tables, and the same bytes read by the decoder-manager client.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "framework/kernel/Message.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/KORConnector.h"
#include "server/connectors/N6LinkDecoder.h"
#include "server/connectors/N6LinkPassing.h"
#include "tests/connectors/BoundN6LinkManager.h"
#include "tests/connectors/RecordingKOROwner.h"
#include "tests/views/DMCommFixture.h"

namespace ravelo::test {
namespace {

// Checks both ends of the module-3 protocol against one set of byte files: the server tests
// compare what the manager, the connector and the record writers produce, and the client tests
// feed the same files to the decoder-manager client and check the fields and callbacks that come
// out. The files are the only link between the two halves, so a changed layout has to be changed
// in writer, reader and golden file together. The manager tests go through real message handling,
// while the appliance tests fill the SDK structures by hand.
std::vector<uint8_t> Module3Golden(const std::string& name)
{
    // A file that can't be opened gives an empty vector and no error of its own, so a wrong name
    // shows up as a payload that differs from nothing. Binary mode keeps the bytes unconverted.
    std::ifstream in(std::string(RAVELO_SOURCE_DIR) + "/tests/connectors/golden/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fixed values instead of the clock, so that the passing serializes to the same bytes in every
// run.
constexpr int64_t kTime = 1'766'138'400'123'456;
constexpr int64_t kOffset = 3'600'000'000;

class Module3GoldenTest : public BoundN6LinkManager {
protected:
    // Line 3 "Finish" configured, then put on timeline 2.
    void Scenario()
    {
        // Registering comes first because the tests look for broadcasts addressed to the console
        // module, and both the add and the modify are expected there.
        Subscribe();
        Configure({{3, "Finish"}});
        Assign(3, 2);
    }
};

TEST_F(Module3GoldenTest, TheManagerWritesTheTableForms)
{
    Scenario();
    // The count is asserted, not just expected, because the next line indexes element 0; it also
    // catches a broadcast sent twice.
    ASSERT_EQ(Broadcasts(DM_DECODER_ADD).size(), 1u);
    EXPECT_EQ(Payload(*Broadcasts(DM_DECODER_ADD)[0]), Module3Golden("n6_msg65.bin"));
    ASSERT_EQ(Broadcasts(DM_DECODER_MODIFY).size(), 1u);
    EXPECT_EQ(Payload(*Broadcasts(DM_DECODER_MODIFY)[0]), Module3Golden("n6_msg66.bin"));
    const std::unique_ptr<CMessage> list = Request(DM_DECODER_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Payload(*list), Module3Golden("n6_msg64.bin"));
    // Asked before any connection is reported from the link, so this reply and the broadcast below
    // have separate golden files.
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
    // The reply to the request above was returned by HandleMessage and not sent, so the one
    // message counted here comes from the link's handover.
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
    // A value other than 0 or 1 shows that the field travels as a whole number and isn't reduced
    // to a flag.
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

// Loop 1 "L1" ("Start") served by device 4097 (type 51, GPS, 10.0.0.10).
std::unique_ptr<CSDKDecoder> LoopDecoder(IDecoderOwner* owner)
{
    kor_device device{};
    device.id = 4097;
    device.loopid = 1;
    device.type = 51;
    device.statusflags = 3;
    device.syncmethod = 1;
    device.connectionip = 0x0A00000A;
    kor_loop loop{};
    loop.id = 1;
    loop.statusflags = 1;
    std::strcpy(loop.name, "L1");
    std::strcpy(loop.description, "Start");
    auto decoder = std::make_unique<CSDKDecoder>(owner);
    decoder->InitFromAppliance(device, &loop);
    return decoder;
}

TEST(ApplianceModule3GoldenTest, TheConnectorWritesTheTableForms)
{
    // Declared before the connector that holds its address, so it is destroyed after it.
    RecordingKOROwner owner;
    CKORConnector connector(&owner);
    connector.AddDecoderForTest(LoopDecoder(&owner));
    CTTBuffer list(256);
    connector.WriteDecoderList(list);
    EXPECT_EQ(BufferBytes(list), Module3Golden("kor_msg64.bin"));

    // A network port for the decoder's address: broadcast as 33, then listed in 32.
    CSDKPort asked(9);
    // The request is built with 9, yet the client test finds the port from kor_msg33.bin under
    // GetPort(0).
    asked.m_type = CDMPort::kTypeTcp;
    asked.m_host = "10.0.0.10";
    CTTBuffer request(64);
    asked.WriteFullForm(request);
    request.Rewind();
    connector.AddPort(request);
    EXPECT_EQ(owner.last[DM_PORT_ADD], Module3Golden("kor_msg33.bin"));
    CTTBuffer ports(64);
    connector.WritePortList(ports);
    EXPECT_EQ(BufferBytes(ports), Module3Golden("kor_msg32.bin"));

    kor_device device{};
    device.loopid = 1;
    device.statusflags = 2 | (1 << 11);
    device.syncmethod = 1;
    kor_loop loop{};
    loop.statusflags = 1 | (1 << 7);
    kor_devicestatus deviceStatus{};
    deviceStatus.temperature = 31;
    deviceStatus.gps = 9;
    deviceStatus.voltage = 121;
    kor_loopstatus loopStatus{};
    loopStatus.loopid = 1;
    // Four groups of three bits holding 2, 7, 7 and 7 from the lowest up, moved up by two: 2 + 56
    // + 448 + 3584 = 4090, and 4090 << 2 = 16360. The lowest two bits stay clear.
    loopStatus.flags = (2 | (7 << 3) | (7 << 6) | (7 << 9)) << 2;
    // Noise isn't passed on as it stands: the client test reads 231 from this golden form, while
    // the temperature of 31 arrives unchanged.
    loopStatus.noise[0] = 40;
    CTTBuffer status(32);
    BuildDecoderStatus(&device, &loop, &deviceStatus, &loopStatus).Write(status);
    EXPECT_EQ(BufferBytes(status), Module3Golden("kor_msg81.bin"));

    zev_available_appliance appliance{};
    appliance.key = 0x0000A1B2C3D4E5F6ULL;
    appliance.ipaddress = 0x0100007F;
    appliance.flags = 1;
    appliance.type = 1;
    std::strcpy(appliance.fullhostname, "appliance.example");
    std::strcpy(appliance.hostname, "appliance");
    CTTBuffer appliances(64);
    // The record writer adds a single appliance, so the count that leads the list is written here.
    appliances.Write(static_cast<uint32_t>(1));
    WriteApplianceRecord(appliances, appliance);
    EXPECT_EQ(BufferBytes(appliances), Module3Golden("kor_msg289.bin"));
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

    // The list may replace the client's decoders, so the checks below look decoder 3 up again and
    // leave the earlier pointer alone.
    Deliver(DM_DECODER_LIST, [](CMessage& m) { Bytes(m, Module3Golden("n6_msg64.bin")); });
    EXPECT_EQ(m_comm.GetDecoderCount(), 1);
    EXPECT_EQ(m_comm.GetDecoder(3)->m_sync.m_method, 0u);
    EXPECT_EQ(m_comm.GetTimeBase().m_label, "");

    Deliver(DM_PASSINGS, [](CMessage& m) { Bytes(m, Module3Golden("n6_msg80.bin")); });
    Deliver(DM_CONNECTION_SETTINGS, [](CMessage& m) { Bytes(m, Module3Golden("n6_msg288_broadcast.bin")); });
    // The whole log is compared, so an extra, lacking or reordered callback fails too. The single
    // modify message accounts for three entries; the 4294967295 in its timeline entry is
    // 0xFFFFFFFF, not the new timeline 2.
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

TEST_F(Module3ClientTest, TheClientReadsTheAppliancesForms)
{
    Register();
    Deliver(DM_PORT_ADD, [](CMessage& m) { Bytes(m, Module3Golden("kor_msg33.bin")); });
    ASSERT_NE(m_comm.GetPort(0), nullptr);
    EXPECT_EQ(m_comm.GetPort(0)->m_host, "10.0.0.10");
    EXPECT_EQ(m_comm.GetPort(0)->m_type, CDMPort::kTypeTcp);
    Deliver(DM_PORT_LIST, [](CMessage& m) { Bytes(m, Module3Golden("kor_msg32.bin")); });
    EXPECT_EQ(m_comm.GetPort(0)->m_active, 1u);

    Deliver(DM_DECODER_LIST, [](CMessage& m) { Bytes(m, Module3Golden("kor_msg64.bin")); });
    // The decoder is found by its loop's id, 1; the device's id, 4097, is kept apart in
    // m_deviceId.
    CDMDecoder* decoder = m_comm.GetDecoder(1);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->m_name, "L1");
    EXPECT_EQ(decoder->m_description, "Start");
    EXPECT_EQ(decoder->m_decoderType, 51u);
    EXPECT_EQ(decoder->m_deviceId, 4097u);
    EXPECT_EQ(decoder->GetIpAddressText(), "10.0.0.10");
    EXPECT_EQ(decoder->m_sync.m_method, 1u);

    // Sent after the decoder list, because the status is read back from the decoder that the list
    // created.
    Deliver(DM_STATUS, [](CMessage& m) { Bytes(m, Module3Golden("kor_msg81.bin")); });
    ASSERT_NE(decoder->GetLatestStatus(), nullptr);
    EXPECT_EQ(decoder->GetLatestStatus()->m_noise, 231);
    EXPECT_EQ(decoder->GetLatestStatus()->m_temperature, 31);
    EXPECT_EQ(decoder->GetLatestStatus()->m_flags, 10u);

    Deliver(DM_APPLIANCE_LIST, [](CMessage& m) { Bytes(m, Module3Golden("kor_msg289.bin")); });
    ASSERT_EQ(m_comm.GetAppliances().GetCount(), 1);
    const CKORAppliance* appliance = m_comm.GetAppliances().Lookup(0x0000A1B2C3D4E5F6ULL);
    ASSERT_NE(appliance, nullptr);
    // The name comes from fullhostname, not from the shorter hostname "appliance".
    EXPECT_EQ(appliance->m_name, "appliance.example");
    // The number arrives as it was put in, with 127 in the lowest byte and 1 in the highest for
    // 127.0.0.1.
    EXPECT_EQ(appliance->m_value, 0x0100007Fu);
    EXPECT_EQ(appliance->m_state, 1);
}

}  // namespace
}  // namespace ravelo::test
