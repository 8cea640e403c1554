// Every decoder widget filled from a client, then the client's reset frees its decoder and port
// copies: every timer fires and every widget repaints without touching what was freed. Runs in
// the AddressSanitizer pass, where a read of a freed copy fails the test.

#include <gtest/gtest.h>

#include <memory>

#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"
#include "Libraries/DecoderPage/widgets/DMDecoderListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DMTrackOverview.h"
#include "platform/MessageBox.h"
#include "tests/decoderwidgets/WidgetFixture.h"

namespace ravelo::test {
namespace {

using DecoderWidgetsResetTest = WidgetFixture;

TEST_F(DecoderWidgetsResetTest, AResetClientLeavesNoWidgetReadingItsFreedCopies)
{
    auto track = MakeTrack({1, 2});
    Send(DM_PORT_LIST, PortListPayload({MakePort(11, "10.0.0.11"), MakePort(12, "10.0.0.12", 0)}));
    SendDecoders({MakeDecoder({.id = 1, .port = 11, .timeline = 1}),
                  MakeDecoder({.id = 2, .connected = false, .port = 12, .timeline = 2}),
                  MakeDecoder({.id = 3, .connected = false, .port = kDMNone, .timeline = 0})},
                 1);
    Send(DM_STATUS, StatusPayload(MakeStatus(1, 2, 2, 2, kProblemLoop)));
    CDMDecoderListCtrl list;
    list.Initialize(&m_comm, 4, false);
    list.SetTrack(track.get());
    CDMDecoderListBox box;
    box.Initialize(&m_comm, std::vector<uint8_t>{0}, 1, "");
    CDMTimelineListBox timelines;
    timelines.Initialize(&m_comm, nullptr);
    timelines.SetTrack(track.get(), nullptr);
    CDMTrackOverview overview(1);
    overview.SetTrack(nullptr, &m_comm, nullptr, false);
    overview.ShowTrack(track.get());
    list.SetSelectedRows({0, 1});
    box.SetCurSel(0);
    timelines.SetCurSel(0);
    for (QWidget* w : std::initializer_list<QWidget*>{&list, &box, &timelines, &overview}) {
        w->resize(500, 300);
        w->grab();
    }
    ASSERT_EQ(list.GetItemCount(), 2);
    ASSERT_EQ(box.GetCount(), 3);

    m_comm.Reset(false);
    list.OnTimer(CDMDecoderListCtrl::kTimerId);
    timelines.OnTimer(CDMTimelineListBox::kTimerId);
    overview.OnTimer(CDMTrackOverview::kTimerId);
    for (QWidget* w : std::initializer_list<QWidget*>{&list, &box, &timelines, &overview})
        w->grab();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_EQ(timelines.GetSelectedDecoderId(), -1);
    EXPECT_EQ(timelines.FindItem(1), nullptr);
    EXPECT_NE(timelines.FindTimelineItem(1), nullptr) << "the timelines stay, without decoders";
    EXPECT_TRUE(overview.FindItem(1)->GetDecoderIds().empty());
    // Commands on the emptied widgets send nothing.
    Clear();
    list.OnCommand(32011);
    list.OnCommand(32009);
    box.OnCommand(30003);
    timelines.OnCommand(31002);
    EXPECT_TRUE(Types().empty());

    // The manager back with its decoders: the widgets fill again.
    Register();
    SendDecoders({MakeDecoder({.id = 1, .port = 11, .timeline = 1})}, 1);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(box.GetCount(), 1);
    EXPECT_NE(timelines.FindItem(1), nullptr);
}

// The store frees the track the overview, the timeline box and the setup page's decoder list show
// (the data reset after a lost link, or the track deleted without a word to them), and then a run
// change shows another event's track or the page goes: each has let go of the freed track and never
// reads it again, in a repaint or a resort.
TEST_F(DecoderWidgetsResetTest, TrackWidgetsLetGoOfATrackTheStoreFrees)
{
    // Decoders on a timeline no track here has: the list reads the track for each row all the same.
    Send(DM_PORT_LIST, PortListPayload({MakePort(11, "10.0.0.11")}));
    SendDecoders({MakeDecoder({.id = 1, .port = 11, .timeline = 9}),
                  MakeDecoder({.id = 2, .connected = false, .port = kDMNone, .timeline = 9})},
                 1);
    for (const bool showAnother : {true, false}) {
        SCOPED_TRACE(showAnother ? "another track shown" : "the widgets destroyed");
        auto overview = std::make_unique<CDMTrackOverview>(1);
        overview->SetTrack(nullptr, &m_comm, nullptr, false);
        auto timelines = std::make_unique<CDMTimelineListBox>();
        timelines->Initialize(&m_comm, nullptr);
        auto decoders = std::make_unique<CDMDecoderListCtrl>();
        decoders->Initialize(&m_comm, 4, false);
        for (QWidget* w : std::initializer_list<QWidget*>{overview.get(), timelines.get(), decoders.get()})
            w->resize(500, 300);
        auto track = MakeTrack({1, 2});
        overview->ShowTrack(track.get());
        timelines->SetTrack(track.get(), nullptr);
        decoders->SetTrack(track.get());
        ASSERT_NE(overview->FindItem(1), nullptr);
        ASSERT_NE(timelines->FindTimelineItem(1), nullptr);
        ASSERT_EQ(decoders->GetTrack(), track.get());
        decoders->grab();
        track.reset();
        EXPECT_TRUE(overview->GetItems().empty());
        EXPECT_EQ(timelines->FindTimelineItem(1), nullptr);
        EXPECT_EQ(decoders->GetTrack(), nullptr);
        decoders->OnTimer(CDMDecoderListCtrl::kTimerId);
        for (QWidget* w : std::initializer_list<QWidget*>{overview.get(), timelines.get(), decoders.get()})
            w->grab();
        if (showAnother) {
            auto other = MakeTrack({1, 3});
            overview->ShowTrack(other.get());
            timelines->SetTrack(other.get(), nullptr);
            decoders->SetTrack(other.get());
            EXPECT_NE(overview->FindItem(3), nullptr);
            EXPECT_EQ(overview->FindItem(2), nullptr);
            EXPECT_NE(timelines->FindTimelineItem(3), nullptr);
            EXPECT_EQ(decoders->GetTrack(), other.get());
            for (QWidget* w : std::initializer_list<QWidget*>{overview.get(), timelines.get(), decoders.get()})
                w->grab();
        }
        overview.reset();
        timelines.reset();
        decoders.reset();
    }
}

// The client resets while a device command's question is open, and its decoder copies go: the
// Yes sends nothing and reads no freed copy, for the decoder list's and the timeline box's
// commands on a selected decoder.
TEST_F(DecoderWidgetsResetTest, ADecoderGoneWhileAskedEndsTheCommandWithoutSending)
{
    struct SCase {
        const char* name;
        bool timelineBox;
        unsigned command;
    };
    const SCase cases[] = {
        {"clear memory", false, 32008},  {"reset", false, 32009},     {"power off", false, 32010},
        {"power off all", false, 32011}, {"disconnect", true, 31002}, {"reset from the box", true, 32009},
    };
    auto track = MakeTrack({1});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Register();
        Send(DM_PORT_LIST, PortListPayload({MakePort(11, "10.0.0.11")}));
        SendDecoders({MakeDecoder({.id = 1, .port = 11, .timeline = 1})}, 1);
        CDMDecoderListCtrl list;
        list.Initialize(&m_comm, 4, false);
        list.SetTrack(track.get());
        CDMTimelineListBox timelines;
        timelines.Initialize(&m_comm, nullptr);
        timelines.SetTrack(track.get(), nullptr);
        list.SetSelectedRows({0});
        ASSERT_NE(timelines.FindItem(1), nullptr);
        for (int i = 0; i < timelines.GetCount(); ++i)
            if (timelines.GetItem(i) == timelines.FindItem(1))
                timelines.SetCurSel(i);
        ASSERT_EQ(timelines.GetSelectedDecoderId(), 1);
        int asked = 0;
        platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
            ++asked;
            m_comm.Reset(false);
            return IDYES;
        });
        Clear();
        if (c.timelineBox)
            timelines.OnCommand(c.command);
        else
            list.OnCommand(c.command);
        platform::SetMessageBoxHandler({});
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(Types().empty());
    }
}

}  // namespace
}  // namespace ravelo::test
