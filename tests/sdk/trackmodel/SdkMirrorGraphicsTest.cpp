// The mirror- and graphics-manager clients fed with their modules' messages: greeting, stop and
// restart with what their observers hear, the mirror manager's setup subscription and its records
// kept in place, chart images decoded for the call, and the observer tables.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/core/Parameters.h"
#include "sdk/core/SdkLog.h"
#include "sdk/trackmodel/GMComm.h"
#include "sdk/trackmodel/MMComm.h"

using namespace quelto;

namespace {

struct SSent : CMessageSink {
    std::vector<std::unique_ptr<CMessage>> messages;
    void SendMessage(CMessage* message) override { messages.emplace_back(message); }
};

struct SMirrorHeard : CMMCommObserver {
    std::vector<std::string> lines;
    void OnReady() override { lines.push_back("ready"); }
    void OnReset() override { lines.push_back("reset"); }
    void OnRestart() override { lines.push_back("restart"); }
    void OnSystemSetupSubscribed(uint32_t id) override { lines.push_back("setup " + std::to_string(id)); }
    void OnMirrorSettingsChanged(uint32_t kind, uint32_t request, CMirrorSettings& s) override
    {
        lines.push_back("settings " + std::to_string(kind) + " " + std::to_string(request) + " " + s.m_texts[0]);
    }
    void OnMirrorStatusChanged(uint32_t kind, uint32_t, CMirrorStatus& s) override
    {
        lines.push_back("status " + std::to_string(kind) + " " + std::to_string(s.m_state));
    }
};

CMessage* Message(uint32_t id, uint32_t sourceAddress = 0, uint32_t request = 0)
{
    auto* m = new CMessage(id, 0, 0, 0x1000008);
    m->SetSource(static_cast<uint16_t>(id >> 16), sourceAddress);
    m->SetRequestId(request);
    return m;
}

CMessage* Settings(uint32_t id, const std::string& first)
{
    CMirrorSettings settings;
    settings.m_on = true;
    settings.m_texts[0] = first;
    CMessage* m = Message(id, 0, 9);
    settings.Serialize(*m, false);
    m->Rewind();
    return m;
}

CMessage* Status(uint32_t id, uint8_t state)
{
    CMirrorStatus status;
    status.m_state = state;
    CMessage* m = Message(id);
    status.Serialize(*m, false);
    m->Rewind();
    return m;
}

TEST(SdkMirrorManager, FollowsItsModuleAndKeepsItsRecordsInPlace)
{
    SSent sent;
    CMMComm comm(&sent);
    SMirrorHeard heard;
    EXPECT_TRUE(comm.AddObserver(&heard));
    EXPECT_FALSE(comm.AddObserver(&heard));

    comm.OnMessage(Message(0x2B0001, 6));
    EXPECT_EQ(comm.GetConnectionId(), 6u);
    comm.SubscribeSystemSetup(4);
    comm.SubscribeSystemSetup(5);  // one request at a time
    ASSERT_EQ(sent.messages.size(), 1u);
    EXPECT_EQ(sent.messages[0]->GetId(), 0x2B0004u);
    EXPECT_EQ(sent.messages[0]->GetDestinationModule(), 0x2B);
    EXPECT_EQ(sent.messages[0]->GetDestinationAddress(), 6u);
    EXPECT_EQ(sent.messages[0]->GetVersion(), 0x1000008u);
    uint32_t asked = 0;
    sent.messages[0]->Rewind();
    sent.messages[0]->Read(asked);
    EXPECT_EQ(asked, 4u);
    CMessage* reply = Message(0x2B0004);
    reply->Write(uint32_t{4});
    reply->Rewind();
    comm.OnMessage(reply);
    comm.SubscribeSystemSetup(4);  // the subscribed one: nothing
    EXPECT_EQ(sent.messages.size(), 1u);

    // Changes before the full record make it; a second full record reads into the same one.
    comm.OnMessage(Settings(0x2B0007, "a"));
    const CMirrorSettings* held = comm.GetSettings();
    comm.OnMessage(Settings(0x2B0005, "b"));
    EXPECT_EQ(comm.GetSettings(), held);
    EXPECT_EQ(comm.GetSettings()->m_texts[0], "b");
    comm.OnMessage(Status(0x2B0009, 3));
    comm.OnMessage(Message(0x2B0077));  // no handler: dropped
    comm.OnMessage(Message(0x2B0003, 6));
    EXPECT_EQ(comm.GetConnectionId(), CMMComm::kNone);
    EXPECT_EQ(comm.GetSettings(), nullptr);
    EXPECT_EQ(comm.GetStatus(), nullptr);
    comm.OnMessage(Status(0x2B000B, 1));
    ASSERT_NE(comm.GetStatus(), nullptr);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"ready", "setup 4", "settings 2 9 a", "settings 0 9 b",
                                                     "status 0 3", "restart", "reset", "status 2 1"}));
    EXPECT_TRUE(comm.RemoveObserver(&heard));
    EXPECT_FALSE(comm.RemoveObserver(&heard));
}

TEST(SdkMirrorManager, AnObserverAndItsClientMayGoInEitherOrder)
{
    auto comm = std::make_unique<CMMComm>(nullptr);
    {
        SMirrorHeard early;
        comm->AddObserver(&early);
    }
    SMirrorHeard late;
    EXPECT_TRUE(comm->AddObserver(&late));
    comm.reset();  // late forgets its client and leaves nothing behind
}

struct SGraphicsHeard : CGMCommObserver {
    std::vector<std::string> lines;
    void OnReady() override { lines.push_back("ready"); }
    void OnReset() override { lines.push_back("reset"); }
    void OnRestart() override { lines.push_back("restart"); }
    void OnChartImage(uint32_t request, CGMChartImage& image) override
    {
        lines.push_back("image " + std::to_string(request) + " " + std::to_string(image.m_block.width) + "x" +
                        std::to_string(image.m_block.height) + " " + std::to_string(image.m_data.size()));
    }
};

CMessage* Image(uint32_t id, uint32_t length, uint32_t bytesThere)
{
    CMessage* m = Message(id, 0, 12);
    ZEV::SGFXChartImageBlock block{};
    block.width = 640;
    block.height = 480;
    m->WriteBlock(&block, sizeof block).Write(length);
    const std::vector<uint8_t> bytes(bytesThere, 0x5A);
    if (!bytes.empty())
        m->WriteBlock(bytes.data(), bytes.size());
    m->Rewind();
    return m;
}

TEST(SdkGraphicsManager, HandsChartImagesOverForTheCallOnly)
{
    CGMComm comm;
    SGraphicsHeard heard;
    ASSERT_TRUE(comm.AddObserver(&heard));
    comm.OnMessage(Message(0x2A0001, 3));
    EXPECT_EQ(comm.GetConnectionId(), 3u);
    comm.OnMessage(Image(0x2A0004, 5, 5));
    comm.OnMessage(Image(0x2A0006, 0, 0));
    // A length the body does not hold sizes nothing: the image stays empty.
    comm.OnMessage(Image(0x2A0004, 0x7FFFFFFF, 3));
    quelto::SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    comm.OnMessage(Message(0x2A0009));
    const std::string log = testing::internal::GetCapturedStderr();
    quelto::SetSdkLogToStderr(false);
    EXPECT_NE(log.find("Message 0x002A0009 not implemented (0x002A -> 0x0000)!\r\n"), std::string::npos) << log;
    comm.OnMessage(Message(0x2A0003, 3));
    EXPECT_EQ(comm.GetConnectionId(), CGMComm::kNone);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"ready", "image 12 640x480 5", "image 12 640x480 0",
                                                     "image 12 0x0 0", "restart", "reset"}));
}

TEST(SdkGraphicsManager, AChartImageReadsBackFromItsNamedForm)
{
    CGMChartImage image;
    image.m_block = {1234567, 8, 320, 200, 2, {}};
    image.m_data = {1, 2, 3};
    CParameters named;
    image.SerializeParameters(named, false);
    CGMChartImage copy;
    copy.SerializeParameters(named, true);
    EXPECT_EQ(copy.m_block.timecreatedutc, 1234567);
    EXPECT_EQ(copy.m_block.requestid, 8u);
    EXPECT_EQ(copy.m_block.width, 320);
    EXPECT_EQ(copy.m_block.height, 200);
    EXPECT_EQ(copy.m_block.type, 2);
    EXPECT_EQ(copy.m_data, image.m_data);
}

}  // namespace
