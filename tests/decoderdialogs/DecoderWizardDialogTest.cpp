// The device connect wizard offscreen on a client fed module 3's messages: the actions it offers,
// the address it takes, the port it opens per decoder type, and the attempt from an opened port to
// a found decoder (the wizard closing itself), or to an error after ten ticks without a reply.

#include <gtest/gtest.h>

#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "Libraries/DecoderPage/widgets/DecoderWizardDialog.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/decoderdialogs/DialogFixture.h"

namespace ravelo::test {
namespace {

class DecoderWizardDialogTest : public DialogFixture {
protected:
    void Open(CBaseTimeline* timeline)
    {
        m_wizard = std::make_unique<CDecoderWizardDialog>(&m_comm, 0, m_track.get(), timeline, nullptr);
        m_wizard->Create();
        m_wizard->show();
    }
    void ManagerValue(uint32_t value) { Send(DM_MANAGER_VALUE, std::string(reinterpret_cast<char*>(&value), 4)); }
    void Port(uint16_t type, const CDMPort& port)
    {
        CTTBuffer b(64);
        port.WriteFullForm(b);
        Send(type, std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength()));
    }
    std::vector<int> ActionIds() const
    {
        std::vector<int> ids;
        auto* actions = m_wizard->GetGeneralPage()->GetActions();
        for (int i = 0; i < actions->GetCount(); ++i)
            ids.push_back(actions->GetItem(i)->GetId());
        return ids;
    }
    std::string FinishTitle() const
    {
        auto* item = static_cast<CDMConnectItem*>(m_wizard->GetFinishPage()->GetList()->GetItem(0));
        return item != nullptr ? item->GetTitleText() : "none";
    }
    // Decoder `id` double-clicked on the general page, which goes on as Next does.
    void ChooseDecoder(uint32_t id)
    {
        CDMDecoderListBox* decoders = m_wizard->GetGeneralPage()->GetDecoders();
        for (int i = 0; i < decoders->GetCount(); ++i) {
            if (decoders->GetItem(i)->GetId() == static_cast<int>(id)) {
                // A double click arrives after the click that selected the decoder.
                const QPoint at = decoders->GetItemRect(i).center();
                QTest::mouseClick(decoders->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(decoders->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
        ADD_FAILURE() << "decoder " << id << " is not listed";
    }

    // The settings request that puts the decoder on the start/finish line (its pit lane on loop 3).
    std::string MovedToStartFinish(uint32_t decoderId)
    {
        CModifyDecoder copy(*m_comm.GetDecoder(decoderId));
        copy.m_timelineId = 257;
        copy.m_description = "Start/Finish";
        copy.m_secondTimelineId = 1025;
        CTTBuffer b(256);
        copy.WriteSettings(b);
        return "66 " + Hex(b.GetData(), b.GetLength());
    }
    std::unique_ptr<CBaseTimeline> StartFinish()
    {
        auto timeline = std::make_unique<CBaseTimeline>();
        timeline->m_id = 257;
        timeline->m_name = "Start/Finish";
        timeline->m_shortName = "SF";
        return timeline;
    }

    std::unique_ptr<CBaseTrack> m_track = MakeTrack({257, 2});
    std::unique_ptr<CDecoderWizardDialog> m_wizard;
};

TEST_F(DecoderWizardDialogTest, TheTcpPortOfEachDecoderTypeAndTheAddressesTaken)
{
    const std::pair<uint32_t, uint32_t> ports[] = {{240, 5502}, {34, 5406}, {23, 5409},
                                                   {60, 5411},  {12, 5403}, {7, 5400}};
    for (const auto& [type, port] : ports)
        EXPECT_EQ(WizardTcpPort(type), port) << type;
    const std::pair<const char*, bool> addresses[] = {
        {"10.0.0.7", true},    {"decoder-1.local", true}, {"abc", true},   {"10.0.0", false},
        {"10.0.0.300", false}, {"bad host", false},       {"-x.y", false}, {"a..b", false},
    };
    for (const auto& [text, valid] : addresses)
        EXPECT_EQ(IsValidDeviceAddress(text), valid) << text;
}

TEST_F(DecoderWizardDialogTest, TheApplianceActionsComeInIdOrderAndStayAndATypedAddressNeedsThreeCharacters)
{
    SendDecoders({MakeDecoder({.id = 1, .connected = false, .port = kDMNone, .timeline = 0, .name = "New"})});
    Open(m_track->GetTimeline(257));
    EXPECT_EQ(ActionIds(), (std::vector<int>{0, 1}));
    SaveScreenshot(*m_wizard, "decoder_wizard_general");
    ManagerValue(1);
    EXPECT_EQ(ActionIds(), (std::vector<int>{0, 1, 2, 3}));
    ManagerValue(0);
    EXPECT_EQ(ActionIds(), (std::vector<int>{0, 1, 2, 3}));

    CDecoderGeneralPage* page = m_wizard->GetGeneralPage();
    page->GetActions()->SelectItemById(3);
    page->ShowAction(3);
    ASSERT_NE(page->GetAddressEdit(), nullptr);
    QTest::keyClicks(page->GetAddressEdit(), "ab");
    EXPECT_FALSE(page->CanGoNext());
    QTest::keyClicks(page->GetAddressEdit(), "c");
    EXPECT_TRUE(page->CanGoNext());
    SaveScreenshot(*m_wizard, "decoder_wizard_address");
    Clear();
    m_wizard->Next(true);
    ASSERT_EQ(m_wizard->GetCurrentIndex(), 1);
    CTTBuffer b(64);
    b.Write(kDMNone).WriteText("abc").WriteText("T257").WriteText("Timeline 257");
    ASSERT_FALSE(Requests().empty());
    EXPECT_EQ(Requests()[0].substr(0, 3 + b.GetLength() * 2), "67 " + Hex(b.GetData(), b.GetLength()));
}

TEST_F(DecoderWizardDialogTest, AnOpenedPortAndTheDecoderOnItEndInFoundAndTheWizardClosesItself)
{
    SendDecoders({MakeDecoder({.id = 1,
                               .connected = false,
                               .port = kDMNone,
                               .timeline = 0,
                               .type = 240,
                               .name = "Fresh",
                               .ip = 0x0701A8C0})});
    Open(m_track->GetTimeline(2));
    Clear();
    ChooseDecoder(1);
    ASSERT_EQ(m_wizard->GetCurrentIndex(), 1);
    // The port to 192.168.1.7 on the type's TCP port, to be opened.
    CModifyPort expected(0);
    expected.m_type = CDMPort::kTypeTcp;
    expected.m_host = "192.168.1.7";
    expected.m_tcpPort = 5502;
    expected.m_active = 1;
    CTTBuffer form(64);
    expected.WriteFullForm(form);
    // The record takes the timeline first, then the port goes out.
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[0].substr(0, 19), "66 0100000002000000");
    EXPECT_EQ(Requests()[1], "33 " + Hex(form.GetData(), form.GetLength()));
    EXPECT_EQ(FinishTitle(), "Opening");
    EXPECT_FALSE(m_wizard->GetFinishPage()->CanGoBack());
    CDMPort port = MakePort(9, "192.168.1.7");
    Port(DM_PORT_ADD, port);
    EXPECT_EQ(FinishTitle(), "Searching");
    SaveScreenshot(*m_wizard, "decoder_wizard_searching");
    CDMDecoder found = MakeDecoder({.id = 1, .port = 9, .timeline = 0, .type = 240, .name = "Fresh", .ip = 0x0701A8C0});
    Clear();
    Send(DM_DECODER_MODIFY, DecoderPayload(found));
    EXPECT_EQ(FinishTitle(), "Fresh");
    // The timeline goes into the decoder record.
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].substr(0, 3), "66 ");
    SaveScreenshot(*m_wizard, "decoder_wizard_found");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_wizard->isVisible(); }, 2000));
    EXPECT_EQ(m_wizard->result(), IDOK);
}

// While the port opens, another console's port to another decoder is reported first, and the
// found decoder is reported again while searching: the attempt keeps to its own port and sends the
// timeline once.
TEST_F(DecoderWizardDialogTest, TheAttemptTakesOnlyItsOwnPortAndSendsTheTimelineOnce)
{
    SendDecoders({MakeDecoder({.id = 1,
                               .connected = false,
                               .port = kDMNone,
                               .timeline = 0,
                               .type = 240,
                               .name = "Fresh",
                               .ip = 0x0701A8C0}),
                  MakeDecoder({.id = 5, .port = 8, .timeline = 0, .type = 240, .name = "Other", .ip = 0x0801A8C0})});
    Open(m_track->GetTimeline(2));
    ChooseDecoder(1);
    Port(DM_PORT_ADD, MakePort(8, "192.168.1.8"));
    EXPECT_EQ(FinishTitle(), "Opening");
    Clear();
    Send(DM_DECODER_MODIFY, DecoderPayload(MakeDecoder(
                                {.id = 5, .port = 8, .timeline = 0, .type = 240, .name = "Other", .ip = 0x0801A8C0})));
    EXPECT_TRUE(Requests().empty());
    Port(DM_PORT_ADD, MakePort(9, "192.168.1.7"));
    EXPECT_EQ(FinishTitle(), "Searching");
    const CDMDecoder searching =
        MakeDecoder({.id = 1, .connected = false, .port = 9, .timeline = 0, .type = 240, .ip = 0x0701A8C0});
    for (int i = 0; i < 3; ++i)
        Send(DM_DECODER_MODIFY, DecoderPayload(searching));
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].substr(0, 11), "66 01000000");
}

// The link goes while the in-use question is open, and the decoders with it: Yes ends the attempt
// without a request.
TEST_F(DecoderWizardDialogTest, ADecoderGoneUnderTheInUseQuestionIsLeftAlone)
{
    Send(DM_PORT_LIST, PortListPayload({MakePort(11, "192.168.1.11")}));
    SendDecoders({MakeDecoder({.id = 1, .port = 11, .timeline = 2, .type = 6, .name = "Busy"})});
    std::unique_ptr<CBaseTimeline> startFinish = StartFinish();
    Clear();
    CDecoderConnection attempt(&m_comm, 0, startFinish.get());
    platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
        m_comm.Reset(false);
        return IDYES;
    });
    EXPECT_EQ(attempt.SelectDecoder(1), 0);
    EXPECT_FALSE(attempt.IsFound());
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DecoderWizardDialogTest, WithoutAReplyTheAttemptShowsOpeningForTenTicksThenError)
{
    SendDecoders({MakeDecoder({.id = 1, .connected = false, .port = kDMNone, .timeline = 0, .type = 7})});
    Open(m_track->GetTimeline(2));
    ChooseDecoder(1);
    CDecoderFinishPage* finish = m_wizard->GetFinishPage();
    for (int tick = 1; tick < 10; ++tick) {
        finish->OnTimer();
        EXPECT_EQ(FinishTitle(), "Opening") << tick;
    }
    finish->OnTimer();
    EXPECT_EQ(FinishTitle(), DecoderWidgetText("lgLabel_Error"));
    auto* item = static_cast<CDMConnectItem*>(finish->GetList()->GetItem(0));
    EXPECT_EQ(item->GetStatusText(), "Unable to open the port of the Decoder.");
    EXPECT_TRUE(finish->CanGoBack());
    EXPECT_FALSE(finish->CanGoNext());
    SaveScreenshot(*m_wizard, "decoder_wizard_error");
}

// The decoder list of the wizard offers decoders without a port; one chosen otherwise (from the
// timeline list) reaches the attempt with its port.
TEST_F(DecoderWizardDialogTest, ADecoderInUseElsewhereIsAskedForThenMovedAndADecoderAlreadyServingIsFoundAtOnce)
{
    Send(DM_PORT_LIST, PortListPayload({MakePort(11, "192.168.1.11")}));
    SendDecoders({MakeDecoder({.id = 1, .port = 11, .timeline = 2, .type = 6, .name = "Busy"})});
    std::unique_ptr<CBaseTimeline> startFinish = StartFinish();
    Clear();
    {
        CDecoderConnection attempt(&m_comm, 0, startFinish.get());
        m_answer = IDNO;
        EXPECT_EQ(attempt.SelectDecoder(1), 0);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].substr(0, 16), "Decoder in use: ");
        EXPECT_TRUE(Requests().empty());
        m_answer = IDYES;
        EXPECT_EQ(attempt.SelectDecoder(1), 1);
        EXPECT_TRUE(attempt.IsFound());
    }
    // The record takes the timeline at once; type 6 on the start/finish line serves the pit lane
    // on loop 3.
    EXPECT_EQ(Requests(), std::vector<std::string>{MovedToStartFinish(1)});

    // The decoder on its own timeline through its open port: found at once, nothing opened.
    Clear();
    CDecoderConnection again(&m_comm, 0, m_track->GetTimeline(2));
    EXPECT_EQ(again.SelectDecoder(1), 1);
    EXPECT_TRUE(again.IsFound());
    again.Open();
    EXPECT_TRUE(again.IsFound());
    EXPECT_TRUE(Requests().empty());
}

// The timeline the attempt is for goes while its question is open (the track's timelines read
// anew, the link lost): the decoder still takes the timeline as the wizard was opened for it.
TEST_F(DecoderWizardDialogTest, ATimelineGoneUnderTheInUseQuestionIsStillTheOneTaken)
{
    Send(DM_PORT_LIST, PortListPayload({MakePort(11, "192.168.1.11")}));
    SendDecoders({MakeDecoder({.id = 1, .port = 11, .timeline = 2, .type = 6, .name = "Busy"})});
    std::unique_ptr<CBaseTimeline> startFinish = StartFinish();
    Clear();
    CDecoderConnection attempt(&m_comm, 0, startFinish.get());
    platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
        startFinish.reset();
        return IDYES;
    });
    EXPECT_EQ(attempt.SelectDecoder(1), 1);
    EXPECT_EQ(startFinish, nullptr);
    EXPECT_TRUE(attempt.IsFound());
    EXPECT_EQ(Requests(), std::vector<std::string>{MovedToStartFinish(1)});
}

}  // namespace
}  // namespace ravelo::test
