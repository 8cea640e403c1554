// The setup frame's panes in a console on the real RaveloServer, module 3 a scripted one: the
// system messages (which items, their icons and hardware addresses, following the end, the kept
// number) and the track sensors (loop triggers of message 313 with strength and timeline), with
// screenshots of every pane on the race set-up's track.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include "Libraries/DecoderPage/widgets/DMTrackOverview.h"
#include "Libraries/SetupPage/LogListCtrl.h"
#include "Libraries/SetupPage/LoopTriggerMessageDialog.h"
#include "Libraries/SetupPage/SetupFramePanes.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseTimeline.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMRecords.h"
#include "tests/setuppage/SetupConsoleFixture.h"

namespace ravelo::test {
namespace {

// Drives the set-up panes as real widgets and reads back what their controls hold. Input reaches a
// pane by two routes: log items and the bulk of the loop triggers are handed straight to a pane's
// method and can be checked at once, while SendTrigger sends a serialized trigger as a decoder
// manager message, so the test must wait with Pump until its row has arrived. The fixture starts
// the console with this factory before each test body runs. The panes use the module's DM and RM
// clients, and as locals of the test body they are gone before the fixture is torn down.
CBaseModule* MakeSetupModule() { return new SetupConsoleModule(); }

// The module id is no constructor argument and has to be set afterwards; the pane needs it, since
// module and priority together decide whether an item is shown.
CLogItem LogItem(uint16_t module, uint8_t priority, const std::string& label, uint32_t decoder,
                 const std::string& text = "message")
{
    CLogItem item(label, text, priority, decoder);
    item.SetModuleId(module);
    return item;
}

class SetupPanesServerTest : public SetupConsoleServerTest {
protected:
    void SetUp() override { StartConsole(&MakeSetupModule); }
    // Only number, strength and timeline vary, the three values the tests look up again in columns
    // 0, 3 and 7. True means the message was sent, not that a pane has its row yet.
    bool SendTrigger(uint32_t number, double strength, uint32_t timeline)
    {
        CDMLoopTrigger trigger;
        trigger.m_id = number;
        trigger.m_triggerId = 4711;
        trigger.m_strength = strength;
        trigger.m_temperature = 21.5;
        // Microseconds since 1970: 1,700,000,000 seconds is 2023-11-14 22:13:20 UTC, which gives
        // the date expected in column 6.
        trigger.m_secondTime = 1'700'000'000'000'000LL;
        trigger.m_utcTime = trigger.m_secondTime;
        trigger.m_timelineId = timeline;
        CTTBuffer buffer(128);
        trigger.Serialize(buffer, false);
        // The length is passed explicitly because the serialized bytes may contain zeros, which
        // would end a plain C string early.
        return SendFromDecoderManager(DM_LOOP_TRIGGER,
                                      std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()));
    }
};

// Items go directly into the pane, so the row count can be checked right after each call.
TEST_F(SetupPanesServerTest, SystemMessagesShowDecoderItemsAndErrorsWithTheirLevelAndAddress)
{
    CSystemMessageDialog pane(Module()->DM());
    ASSERT_TRUE(pane.Create());
    pane.resize(600, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    CLogListCtrl* list = pane.GetList();
    // Registered with module 3 already: the columns are there.
    EXPECT_EQ(list->GetColumnCount(), 4);
    // The rows sit on the limits. Priorities below 50 get icon 2, 50 to 99 icon 1, and 100 icon 0.
    // Module 5 is shown at 50 but not at 51, while module 3 is still shown at 100. The address is
    // 02-7A-3C followed by the decoder id's three low bytes, so 0x0A0B0C ends in 0A-0B-0C; it
    // stays empty for id 0 and for the label "syncat" even with an id.
    const struct {
        CLogItem item;
        bool shown;
        int icon;
        const char* mac;
    } cases[] = {
        {LogItem(3, 49, "decoder", 0x0A0B0C), true, 2, "02-7A-3C-0A-0B-0C"},
        {LogItem(3, 50, "decoder", 0x7A0001), true, 1, "02-7A-3C-7A-00-01"},
        {LogItem(3, 99, "syncat", 0x7A0001), true, 1, ""},
        {LogItem(3, 100, "decoder", 0), true, 0, ""},
        {LogItem(5, 50, "results", 0), true, 1, ""},
        {LogItem(5, 51, "results", 0), false, 0, ""},
        {LogItem(0x38, 100, "restoregui", 0), false, 0, ""},
    };
    // Counts the shown items only, so it is also the index of the next row; a hidden item must
    // leave it unchanged.
    int rows = 0;
    for (const auto& c : cases) {
        pane.AddLogItem(c.item);
        const std::string what = c.item.GetLabel() + " " + std::to_string(c.item.GetPriority());
        ASSERT_EQ(list->GetItemCount(), rows + (c.shown ? 1 : 0)) << what;
        if (!c.shown)
            continue;
        LVITEMW cell{};
        cell.iItem = rows;
        cell.iSubItem = 0;
        list->GetDispInfo(&cell);
        EXPECT_EQ(cell.iImage, c.icon) << what;
        cell.iSubItem = 3;
        // The cell is used for two queries, so text left by column 0 must not pass for an address
        // when column 3 is empty.
        cell.pszText.clear();
        list->GetDispInfo(&cell);
        EXPECT_EQ(cell.pszText.toStdString(), c.mac) << what;
        ++rows;
    }
    SaveScreenshot(pane, "setup_system_messages");

    // Scrolled up, the list stays where it is; at the end it follows new rows.
    for (int i = 0; i < 200; ++i)
        pane.AddLogItem(LogItem(3, 100, "decoder", 0, "row " + std::to_string(i)));
    QApplication::processEvents();
    // A pane 300 pixels high shows far fewer than 100 of the 205 rows, so a top index above 100
    // means the list has moved along with them.
    EXPECT_GT(list->GetTopIndex(), 100);
    list->EnsureVisible(0);
    QApplication::processEvents();
    pane.AddLogItem(LogItem(3, 100, "decoder", 0, "while scrolled up"));
    QApplication::processEvents();
    EXPECT_EQ(list->GetTopIndex(), 0);
    list->EnsureVisible(list->GetItemCount() - 1);
    QApplication::processEvents();
    pane.AddLogItem(LogItem(3, 100, "decoder", 0, "at the end"));
    QApplication::processEvents();
    // The last row in view (in part at least: the list scrolls by pixels).
    EXPECT_GE(list->GetTopIndex() + list->GetCountPerPage(), list->GetItemCount() - 1);

    // Over an event the list keeps the latest items only.
    for (size_t i = 0; i <= CLogListCtrl::kMaxItems; ++i)
        pane.AddLogItem(LogItem(3, 100, "decoder", 0, "bulk " + std::to_string(i)));
    // The loop adds kMaxItems + 1 items, "bulk 0" to "bulk kMaxItems". One more than fits pushes
    // out all earlier rows and "bulk 0", so the first kept item is "bulk 1".
    EXPECT_EQ(list->GetLogCount(), CLogListCtrl::kMaxItems);
    EXPECT_EQ(list->GetLogItem(0)->GetMessage(), "bulk 1");
    EXPECT_EQ(list->GetLogItem(static_cast<int>(CLogListCtrl::kMaxItems) - 1)->GetMessage(),
              "bulk " + std::to_string(CLogListCtrl::kMaxItems));
}

// Covers what is fixed when a trigger arrives: its row takes the timeline's name from the event
// set at that moment.
TEST_F(SetupPanesServerTest, TrackSensorsListTheLoopTriggersWithStrengthAndTheEventsTimeline)
{
    CLoopTriggerMessageDialog pane(Module()->DM(), Module()->RM());
    ASSERT_TRUE(pane.Create());
    pane.resize(820, 300);
    pane.show();
    auto* list = pane.GetDlgItem<CZTLListCtrl>(CLoopTriggerMessageDialog::kList);
    // Before an event: no timeline name.
    ASSERT_TRUE(SendTrigger(1, 0.0, kTimelineStartFinish));
    // The first row must be in the list before SetEvent, or the trigger might be handled with the
    // event already set and get a name.
    ASSERT_TRUE(Pump([&] { return list->GetItemCount() == 1; }));
    pane.SetEvent(Module()->SimEvent());
    // Strength is shown on another scale: 0 gives 289, 10 less gives 29 less, and 50.5 more gives
    // 144 more, about 2.9 a unit. Timeline 0x7777 gets an empty name although an event is set.
    const struct {
        uint32_t number;
        double strength;
        uint32_t timeline;
        const char* shown;
        const char* name;
    } cases[] = {
        {2, 0.0, kTimelineStartFinish, "289", "T257"},
        {3, -10.0, kTimelineStartFinish, "260", "T257"},
        {4, 50.5, 0x7777, "433", ""},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(SendTrigger(c.number, c.strength, c.timeline));
    ASSERT_TRUE(Pump([&] { return list->GetItemCount() == 4; }));
    EXPECT_EQ(list->GetItemTextUTF8(0, 3), "289");
    // Still empty after SetEvent: a new event does not fill in names for rows already listed.
    EXPECT_EQ(list->GetItemTextUTF8(0, 7), "");
    for (int row = 1; row < 4; ++row) {
        // Row 0 is the trigger sent before the event, so the cases start at row 1.
        const auto& c = cases[row - 1];
        EXPECT_EQ(list->GetItemTextUTF8(row, 0), std::to_string(c.number));
        EXPECT_EQ(list->GetItemTextUTF8(row, 3), c.shown) << c.strength;
        EXPECT_EQ(list->GetItemTextUTF8(row, 7), c.name) << c.timeline;
        EXPECT_EQ(list->GetItemTextUTF8(row, 6), "2023-11-14");
    }
    // A later change of event leaves the rows as they are.
    pane.SetEvent(nullptr);
    EXPECT_EQ(list->GetItemTextUTF8(1, 7), "T257");
    SaveScreenshot(pane, "setup_track_sensors");

    // The latest rows only.
    CDMLoopTrigger trigger;
    // Calls the handler directly, without the server, so no waiting is needed. With four rows
    // already listed, kMaxRows more push out exactly those four, and number 100 becomes row 0. One
    // trigger object is reused throughout, so a row has to keep its own text.
    for (int i = 0; i < CLoopTriggerMessageDialog::kMaxRows; ++i) {
        trigger.m_id = 100 + static_cast<uint32_t>(i);
        pane.OnLoopTrigger(&trigger);
    }
    EXPECT_EQ(list->GetItemCount(), CLoopTriggerMessageDialog::kMaxRows);
    EXPECT_EQ(list->GetItemTextUTF8(0, 0), "100");
}

// Checks titles and layout of the panes that draw the track or list its passings and timelines.
TEST_F(SetupPanesServerTest, TrackPanesShowTheEventsTrack)
{
    CTrackOverviewView overview;
    overview.Initialize(nullptr, Module()->DM(), Module()->RM());
    overview.resize(620, 420);
    overview.show();
    overview.SetEvent(Module()->SimEvent());
    EXPECT_EQ(overview.GetDlgItem<QLabel>(CTrackOverviewView::kTitle)->text(), "Graphical overview of Sim");
    // The overview is as large as its picture, frame and all, whatever the pane's size.
    CDMTrackOverview* picture = overview.GetOverview();
    ASSERT_FALSE(picture->GetPicture().isNull());
    EXPECT_EQ(picture->size(), picture->GetPicture().size());
    EXPECT_TRUE(overview.rect().contains(picture->geometry())) << picture->geometry().right();
    overview.resize(700, 500);
    EXPECT_EQ(picture->size(), picture->GetPicture().size());
    SaveScreenshot(overview, "setup_track_overview");
    overview.SetEvent(nullptr);
    // Without an event the title keeps its fixed part, trailing space included, and the old name
    // is gone.
    EXPECT_EQ(overview.GetDlgItem<QLabel>(CTrackOverviewView::kTitle)->text(), "Graphical overview of ");

    CTimelinePassingDialog passings(Module()->DM(), Module()->RM());
    ASSERT_TRUE(passings.Create());
    passings.resize(520, 300);
    passings.SetEvent(Module()->SimEvent());
    SaveScreenshot(passings, "setup_passings");
    CTimelineSequencerDialog sequencer(Module()->DM(), Module()->RM());
    ASSERT_TRUE(sequencer.Create());
    sequencer.resize(520, 300);
    sequencer.SetEvent(Module()->SimEvent());
    SaveScreenshot(sequencer, "setup_timeline_sequencer");
    // Both lists reach the right edge, with the left margin below.
    for (QWidget* list : {passings.GetDlgItem<QWidget>(CTimelinePassingDialog::kList),
                          sequencer.GetDlgItem<QWidget>(CTimelineSequencerDialog::kList)}) {
        // QRect's right() and bottom() are the last pixel inside, hence the + 1: a list reaching
        // the edge of a 520 pixel pane has right() 519. With a left margin of 10, for example, the
        // list would have to end at 290 of 300.
        EXPECT_EQ(list->geometry().right() + 1, 520);
        EXPECT_EQ(list->geometry().bottom() + 1, 300 - list->x());
    }
}

}  // namespace
}  // namespace ravelo::test
