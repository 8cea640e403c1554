// A result sequence offscreen: the ".xseq" file read and written (every control kind, the flag and
// number attributes, panes before the theme), the panes and their renumbering, the observers,
// pane switching over disabled panes and timeouts, the redraw queue per mode, scrolling,
// full screen on a monitor and closing back to the parent or to design mode.

#include <gtest/gtest.h>

#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "console/controls/ZTLMenu.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// The timers a test drives itself: what was started, with which period.
class CRecordedTimers : public CSequenceTimers {
public:
    // The map belongs to the fixture and has to outlive the sequence that owns this object.
    explicit CRecordedTimers(std::map<ETimer, int>* running) : m_running(running) {}
    // Nothing ever fires by itself: a test calls OnTimer when it wants a tick. Starting a running
    // timer again just replaces its period.
    void Start(ETimer timer, int milliseconds, bool) override { (*m_running)[timer] = milliseconds; }
    // Erasing a key that is not there does nothing, so stopping an idle timer is allowed.
    void Stop(ETimer timer) override { m_running->erase(timer); }

private:
    std::map<ETimer, int>* m_running;
};

class CPaneList : public CSequenceObserver {
public:
    // The index is copied at the time of the call, because panes are renumbered or deleted later.
    // In the events checked below, action 1 is a pane added and 3 a pane removed.
    void Update(int action, CResultPane* pane) override { events.emplace_back(action, pane->m_nIndex); }
    void SubjectGone(CSequenceSubject*) override { gone = true; }
    std::vector<std::pair<int, int>> events;
    bool gone = false;
};

// The assertion returns from this helper alone; the calling test goes on.
void Write(const std::string& path, const std::string& text) { ASSERT_EQ(WriteFileAtomically(path, text, 0644), 0); }

// Three panes: timeouts 1, 1 and 0, the second disabled.
const char* const kThreePanes =
    "<sequence name=\"Finals\" width=\"640\" height=\"360\" filter=\"race\" adjusttoscreen=\"0\"><theme/>"
    "<pane name=\"one\" timeout=\"1\"><background><color begin_color=\"#A00000\"/></background></pane>"
    "<pane name=\"two\" timeout=\"1\" enabled=\"0\"><background><color begin_color=\"#00A000\"/></background></pane>"
    "<pane name=\"three\"><background><color begin_color=\"#0000A0\"/></background>"
    "<label xpos=\"20\" ypos=\"20\" width=\"300\" height=\"40\" color=\"#FFFFFF\" bg_color=\"#000000\">"
    "<static text=\"Heat 3\"/></label></pane></sequence>";

class ResultSequenceTest : public ::testing::Test {
protected:
    ResultSequenceTest()
    {
        m_languages.Init("/nonexistent/");
        m_parent.resize(800, 600);
    }
    ~ResultSequenceTest() override
    {
        // Deleted by hand while the catalog, the timer map and the parent still exist. A test that
        // deletes the sequence itself must set the pointer to null, or it would be deleted twice
        // here.
        delete m_sequence;
        ResultDesigner() = CResultDesigner();
    }

    CResultSequence& Make(bool returnToEdit = false)
    {
        // Overwrites the pointer without deleting what it held, so a test that makes a second
        // sequence has to delete the first one itself.
        m_sequence = CResultSequence::Create(&m_catalog, nullptr, &m_parent, returnToEdit,
                                             std::make_unique<CRecordedTimers>(&m_timers));
        return *m_sequence;
    }
    CResultSequence& Load(const std::string& text, bool returnToEdit = false)
    {
        // The name is the same at every call, so a later load replaces the file of an earlier one.
        const std::string path = m_folder.Path() + "/load.xseq";
        Write(path, text);
        // EXPECT is used because the function returns a value, and ASSERT needs a void function.
        EXPECT_TRUE(Make(returnToEdit).LoadFile(path));
        return *m_sequence;
    }
    std::vector<std::string> PaneNames() const
    {
        std::vector<std::string> names;
        for (const auto& pane : m_sequence->GetPanes())
            names.push_back(pane->m_name);
        return names;
    }
    std::string CurrentName() const
    {
        return m_sequence->GetCurrentPane() != nullptr ? m_sequence->GetCurrentPane()->m_name : "(none)";
    }

    // First among the members, so that the application exists before the parent widget is built.
    struct SApp {
        SApp() { MonitorTestApp(); }
    } m_app;
    TestEnvironment m_environment;
    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    TempFolder m_folder{"sequence"};
    // Both folders are the temporary one, so themes written there by a test are the ones listed.
    // The device function stands in for real screens: monitor 0 is 1024 by 768 at the origin, and
    // monitor 1, to its right, has the 640 by 360 of the three-pane design.
    CResultMonitorCatalog m_catalog{m_folder.Path(), m_folder.Path(), [] {
                                        return std::vector<SDisplayDevice>{
                                            {"DP-1", "Main", QRect(0, 0, 1024, 768), false, nullptr},
                                            {"DP-2", "Board", QRect(1024, 0, 640, 360), false, nullptr}};
                                    }};
    std::map<CSequenceTimers::ETimer, int> m_timers;
    CSequenceParent m_parent;
    CResultSequence* m_sequence = nullptr;
};

TEST_F(ResultSequenceTest, FileOfEveryControlKindReadsBackByteForByte)
{
    CResultSequence& sequence = Load(
        "<sequence name=\"All kinds\" width=\"1920\" height=\"1080\" filter=\"practice\" adjusttoscreen=\"1\">"
        "<theme name=\"Dark\"><colors><gold>#C0A000</gold></colors></theme>"
        "<pane name=\"p1\" timeout=\"5\"><background><color begin_color=\"gold\"/></background>"
        "<table xpos=\"0\" ypos=\"0\" width=\"800\" height=\"600\"/><label caption=\"Top ten\"/>"
        "<picture/><practice row=\"3\"/><line/><weatherdata/>"
        "<web url=\"board.html\" code=\"&lt;h1&gt;Heat&lt;/h1&gt;\" mode=\"url\" localurl=\"yes\"/></pane>"
        "<pane name=\"p2\" enabled=\"0\"><background/></pane></sequence>");
    ASSERT_EQ(sequence.GetPanes().size(), 2u);
    EXPECT_EQ(sequence.m_name, "All kinds");
    EXPECT_EQ(sequence.m_filter, "practice");
    EXPECT_TRUE(sequence.m_bAdjustToScreen);
    EXPECT_EQ(sequence.GetTheme().m_name, "Dark");
    // Table, label, picture, practice, line, weatherdata and web: one of each.
    EXPECT_EQ(sequence.GetPanes()[0]->GetControls().size(), 7u);
    EXPECT_EQ(sequence.GetTheme().GetWebUrl("page.html"), "file://" + m_folder.Path() + "/page.html")
        << "relative web addresses lie beside the sequence file";

    const std::string first = m_folder.Path() + "/first.xseq";
    const std::string second = m_folder.Path() + "/second.xseq";
    ASSERT_TRUE(sequence.SaveFile(first));
    EXPECT_EQ(sequence.GetFileName(), first);
    // Created directly rather than through Make, so m_sequence keeps the first sequence and this
    // one is deleted below.
    CResultSequence* again =
        CResultSequence::Create(&m_catalog, nullptr, &m_parent, false, std::make_unique<CRecordedTimers>(&m_timers));
    ASSERT_TRUE(again->LoadFile(first));
    ASSERT_TRUE(again->SaveFile(second));
    delete again;
    const std::string written = ReadAll(first);
    // The two written files are compared, not the input, because the writer uses its own layout
    // and line ends. What was read from the first file must write the same bytes again.
    EXPECT_EQ(ReadAll(second), written);
    // Needs the xmllint tool on the machine; exit code 0 means the file is well-formed XML.
    EXPECT_EQ(std::system(("xmllint --noout '" + first + "'").c_str()), 0);
    // The theme has to come out ahead of the panes, since a pane standing before the theme is not
    // read back.
    EXPECT_NE(written.find("<sequence name=\"All kinds\" width=\"1920\" height=\"1080\" filter=\"practice\" "
                           "adjusttoscreen=\"1\">\r\n<theme name=\"Dark\""),
              std::string::npos)
        << written;
    for (const char* element :
         {"<table ", "<label ", "<picture ", "<practice ", "<line ", "<weatherdata ",
          "url=\"board.html\" code=\"&lt;h1&gt;Heat&lt;/h1&gt;\" mode=\"url\" localurl=\"yes\"/>"})
        EXPECT_NE(written.find(element), std::string::npos) << element;
    EXPECT_LT(written.find("name=\"p1\""), written.find("name=\"p2\""));
}

TEST_F(ResultSequenceTest, AttributesAndPanesAreReadAsTheFileHasThem)
{
    struct SCase {
        const char* attributes;
        bool adjust;
        int width;
    };
    // The flag is on for exactly "1": "true" and "01" both read as off. The width takes the
    // leading digits, so 12px gives 12, while x1 and an absent attribute give 0.
    const SCase cases[] = {
        {"adjusttoscreen=\"1\" width=\"800\"", true, 800},
        {"adjusttoscreen=\"true\" width=\"x1\"", false, 0},
        {"adjusttoscreen=\"01\" width=\"12px\"", false, 12},
        {"adjusttoscreen=\"\"", false, 0},
        {"", false, 0},
    };
    for (const SCase& c : cases) {
        CResultSequence& sequence = Load(std::string("<sequence ") + c.attributes + "><theme/></sequence>");
        EXPECT_EQ(sequence.m_bAdjustToScreen, c.adjust) << c.attributes;
        EXPECT_EQ(sequence.m_nWidth, c.width) << c.attributes;
        // Load makes a new sequence in every round, so the old one is deleted first. The pointer
        // is cleared because the fixture deletes whatever it still holds.
        delete m_sequence;
        m_sequence = nullptr;
    }

    CPaneList list;
    Make();
    // Linked before the load, so that the panes the file adds are reported.
    LinkObserver(&list, m_sequence);
    const std::string path = m_folder.Path() + "/order.xseq";
    Write(path,
          "<sequence><pane name=\"early\"/><theme name=\"T\"/><pane name=\"a\"/><other/><pane name=\"b\"/>"
          "</sequence>");
    ASSERT_TRUE(m_sequence->LoadFile(path));
    EXPECT_EQ(PaneNames(), (std::vector<std::string>{"a", "b"})) << "a pane before the theme is not read";
    // One event for each pane kept, with the index it got. The pane ahead of the theme and the
    // unknown element cause none.
    EXPECT_EQ(list.events, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}}));

    // The only pane stays; removing the current one leaves none current; renumbered.
    m_sequence->SelectPane(1, true, &m_parent);
    CResultPane* a = m_sequence->GetPanes()[0].get();
    // The current pane is b at index 1, so this removes it and leaves a as the only one.
    m_sequence->RemovePane(m_sequence->GetCurrentPane());
    EXPECT_EQ(m_sequence->GetCurrentIndex(), -1);
    EXPECT_EQ(a->m_nIndex, 0);
    m_sequence->RemovePane(a);
    EXPECT_EQ(PaneNames(), std::vector<std::string>{"a"});
    // The copy goes behind the original at index 1 and is reported like any added pane.
    CResultPane* copy = m_sequence->DuplicatePane(a);
    EXPECT_EQ(copy->m_name, "a");
    EXPECT_EQ(copy->m_nIndex, 1);
    EXPECT_EQ(list.events.back(), std::make_pair(1, 1));
    // The third event is the removal of b, reported with the index 1 it had until then.
    EXPECT_EQ(list.events[2], std::make_pair(3, 1));

    // A file that cannot be read: an error, no panes, the rest stays, the file name is taken.
    m_sequence->m_name = "Kept";
    // The panes go even though the load fails, so the pointers to a and its copy must not be used
    // after this line.
    EXPECT_FALSE(m_sequence->LoadFile(m_folder.Path() + "/missing.xseq"));
    EXPECT_TRUE(m_sequence->GetPanes().empty());
    EXPECT_EQ(m_sequence->m_name, "Kept");
    EXPECT_EQ(m_sequence->GetFileName(), m_folder.Path() + "/missing.xseq");
    // One past the cap is refused before it is read (a sparse file: nothing of it is written).
    const std::string huge = m_folder.Path() + "/huge.xseq";
    Write(huge, "<sequence name=\"Huge\"></sequence>");
    std::filesystem::resize_file(huge, kMaxResultMonitorFileBytes + 1);
    Expected<void> refused = m_sequence->LoadFile(huge);
    // Asserted because the error may be read only when the load has failed.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, std::strerror(EFBIG));

    // The list is local and would be gone before the fixture's destructor runs, so the sequence is
    // deleted here, while its observer still exists to be told.
    delete m_sequence;
    m_sequence = nullptr;
    EXPECT_TRUE(list.gone);
}

TEST_F(ResultSequenceTest, SaveReplacesTheFileWholeMakingItsFoldersOrFails)
{
    CResultSequence& sequence = Load(kThreePanes);
    const std::string path = m_folder.Path() + "/finals.xseq";
    Write(path, "old design");
    ASSERT_TRUE(sequence.SaveFile(path));
    // Position 0 means the file begins with the new element, with nothing of the old text ahead of
    // it.
    EXPECT_EQ(ReadAll(path).find("<sequence name=\"Finals\""), 0u) << ReadAll(path);

    // The target is a folder that cannot be replaced: false, nothing left beside it.
    const std::string blocked = m_folder.Path() + "/blocked.xseq";
    // The inner folder makes the target a folder that is not empty, which a rename cannot replace.
    std::filesystem::create_directories(blocked + "/inside");
    // Counts the entries directly in the folder; the empty braces stand for the end iterator. A
    // temporary file left behind by the failed save would make the second count larger.
    const size_t before = std::distance(std::filesystem::directory_iterator(m_folder.Path()), {});
    EXPECT_FALSE(sequence.SaveFile(blocked));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
    EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {})), before);
    // A folder of its own that a fresh data folder lacks is made.
    const std::string fresh = m_folder.Path() + "/ResultMonitor/Sequences/finals.xseq";
    EXPECT_TRUE(sequence.SaveFile(fresh));
    // Neither folder in this path existed, so saving had to create two levels.
    EXPECT_EQ(ReadAll(fresh).find("<sequence name=\"Finals\""), 0u);
    // Under a file no folder can be made.
    EXPECT_FALSE(sequence.SaveFile(path + "/below.xseq"));
}

TEST_F(ResultSequenceTest, FullScreenSwitchesPanesOverDisabledOnesAndStopsAtTimeoutZero)
{
    CResultSequence& sequence = Load(kThreePanes);
    // Monitor numbers are places in the device list the fixture supplies, so 1 is the board at x
    // 1024 and 7 is past the end.
    m_catalog.EnumerateMonitors();
    sequence.ShowOnMonitor(7);
    EXPECT_FALSE(sequence.isVisible()) << "an unknown monitor does nothing";

    sequence.ShowOnMonitor(1);
    ASSERT_TRUE(sequence.isVisible());
    EXPECT_TRUE(sequence.isWindow());
    EXPECT_TRUE(sequence.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(sequence.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(sequence.geometry(), QRect(1024, 0, 640, 360));
    EXPECT_EQ(sequence.GetMode(), CResultControl::kModeFullScreen);
    EXPECT_FALSE(sequence.verticalScrollBar()->isVisible());

    std::vector<std::string> shown{CurrentName()};
    // The pane's timeout of 1 is in seconds and the timer's period in milliseconds. An absent
    // entry would read as 0 here and fail the check.
    EXPECT_EQ(m_timers[CSequenceTimers::kPaneSwitchTimer], 1000);
    // Called by hand, since the recorded timers never fire. Pane two is disabled, so the step goes
    // from one to three.
    sequence.OnTimer(CSequenceTimers::kPaneSwitchTimer);
    shown.push_back(CurrentName());
    EXPECT_EQ(m_timers.count(CSequenceTimers::kPaneSwitchTimer), 0u) << "timeout 0 stays";
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "three"}));
    // The label takes its text on the tick and asks for a repaint, which the redraw tick applies.
    sequence.OnTimer(CSequenceTimers::kTickTimer);
    // The repaint request is a posted event, and it reaches the queue when events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(sequence.GetQueuedRedraws(), 1u);
    sequence.OnTimer(CSequenceTimers::kRedrawTimer);
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(sequence.viewport()->grab().toImage(), "ResultSequence_FullScreenPaneThree").empty());
    // The label starts at 20, 20, so this pixel lies just inside its corner, while 600, 300 lies
    // outside it and shows the pane's own background.
    EXPECT_EQ(PixelAt(sequence.viewport()->grab().toImage(), 22, 22), RGB(0, 0, 0)) << "the label's background";
    EXPECT_EQ(PixelAt(sequence.viewport()->grab().toImage(), 600, 300), RGB(0, 0, 0xA0));

    // Every pane disabled: the next one still shows.
    for (const auto& pane : sequence.GetPanes())
        pane->m_bEnabled = 0;
    // The search starts at three and wraps round to the first pane, so it has to end even when no
    // pane is enabled.
    sequence.NextPane();
    EXPECT_EQ(CurrentName(), "one");

    // Closing hides it and tells the parent; the window is the parent's child again on demand.
    sequence.OnCommand(CResultSequence::kExitFullScreen);
    EXPECT_FALSE(sequence.isVisible());
    // No pane is current after closing, which is why a later SelectPane takes effect.
    EXPECT_EQ(sequence.GetCurrentIndex(), -1);
    EXPECT_EQ(m_timers.count(CSequenceTimers::kPaneSwitchTimer), 0u);
    // The parent is told through a posted event, so its count changes once that event is
    // delivered.
    QCoreApplication::sendPostedEvents(&m_parent);
    EXPECT_EQ(m_parent.closed, 1);
    sequence.SelectPane(5, false, &m_parent);
    EXPECT_FALSE(sequence.isWindow());
    EXPECT_EQ(CurrentName(), "one") << "an index past the end shows the first pane";
    // The flag differs from the last call, but index 0 is already current, so the mode stays
    // preview.
    sequence.SelectPane(0, true, &m_parent);
    EXPECT_EQ(sequence.GetMode(), CResultControl::kModePreview) << "the current index again does nothing";

    // Escape leaves the full screen as the menu does; shown in its parent it means nothing.
    sequence.ShowOnMonitor(1);
    ASSERT_TRUE(sequence.isVisible());
    QTest::keyClick(&sequence, Qt::Key_Escape);
    EXPECT_FALSE(sequence.isVisible());
    QCoreApplication::sendPostedEvents(&m_parent);
    EXPECT_EQ(m_parent.closed, 2);
    // Closing left no current pane, so index 0 counts as a change here and puts the sequence back
    // into its parent.
    sequence.SelectPane(0, false, &m_parent);
    sequence.show();
    QTest::keyClick(&sequence, Qt::Key_Escape);
    // The parent is not shown in this test, so isVisible would be false in any case; isHidden
    // tells whether the sequence itself was hidden.
    EXPECT_FALSE(sequence.isHidden());
    EXPECT_EQ(sequence.GetMode(), CResultControl::kModePreview);
}

TEST_F(ResultSequenceTest, DesignersFullScreenClosesBackIntoDesignMode)
{
    // The true is returnToEdit, which makes closing lead back to design mode instead of hiding the
    // sequence.
    CResultSequence& sequence = Load(kThreePanes, true);
    m_catalog.EnumerateMonitors();
    sequence.ShowOnMonitor(0);
    sequence.OnTimer(CSequenceTimers::kPaneSwitchTimer);
    EXPECT_EQ(CurrentName(), "three");
    sequence.close();
    EXPECT_FALSE(sequence.isHidden());
    EXPECT_FALSE(sequence.isWindow());
    EXPECT_EQ(sequence.parentWidget(), &m_parent);
    EXPECT_EQ(sequence.GetMode(), CResultControl::kModeDesign);
    // It was closed while showing three, and design mode starts at the first pane again.
    EXPECT_EQ(CurrentName(), "one");
    QCoreApplication::sendPostedEvents(&m_parent);
    EXPECT_EQ(m_parent.closed, 1);

    // Without panes a right click offers only the way out of full screen.
    CResultSequence& empty = Load("<sequence/>");
    empty.ShowOnMonitor(0);
    // Sent to the viewport below, because a scroll area receives its mouse events there.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(empty.viewport(), &release);
    ASSERT_NE(empty.GetContextMenu(), nullptr);
    ASSERT_EQ(empty.GetContextMenu()->GetMenuItemCount(), 1);
    EXPECT_EQ(empty.GetContextMenu()->GetItem(0)->m_nCommand, CResultSequence::kExitFullScreen);
    EXPECT_EQ(empty.GetContextMenu()->GetItem(0)->m_pszText, "Exit full screen");
    // The menu is still open after the checks and has to be closed before the sequence goes.
    empty.GetContextMenu()->GetMenu()->close();
    // The second Load put the empty sequence into m_sequence, so the fixture will delete that one
    // and not this.
    delete &sequence;
}

TEST_F(ResultSequenceTest, RedrawRequestsAreCoalescedPerTick)
{
    CResultSequence& sequence = Load(kThreePanes);
    m_catalog.EnumerateMonitors();
    // A preview is a child of this window and would never paint while the window is hidden.
    m_parent.show();
    // Full screen every tick, a preview every tenth: ticks until the 50 requests repaint.
    struct SCase {
        bool fullScreen;
        int ticks;
    };
    for (const SCase& c : {SCase{true, 1}, SCase{false, 10}}) {
        if (c.fullScreen) {
            sequence.ShowOnMonitor(1);
        } else {
            // SelectPane does nothing for the pane that is already current, so full screen is left
            // first. The false stands where closing would tell the parent.
            sequence.Hide(false);
            sequence.SelectPane(0, false, &m_parent);
        }
        QCoreApplication::processEvents();
        // Apply what is queued, which lines the ticks up with a repaint.
        QCoreApplication::postEvent(&sequence, new CRedrawRectEvent(QRect(0, 0, 5, 5)));
        QCoreApplication::processEvents();
        while (sequence.GetQueuedRedraws() != 0)
            sequence.OnTimer(CSequenceTimers::kRedrawTimer);
        // Lets the last repaint finish, so that it is not counted among those after the baseline.
        QCoreApplication::processEvents();
        const int before = sequence.GetPaintCount();
        // The rectangles overlap and run from 0, 0 to 69, 69. Qt takes ownership of a posted
        // event, so they are not deleted here.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::postEvent(&sequence, new CRedrawRectEvent(QRect(i, i, 20, 20)));
        QCoreApplication::processEvents();
        EXPECT_EQ(sequence.GetQueuedRedraws(), 50u);
        EXPECT_EQ(sequence.GetPaintCount(), before) << "nothing repaints before the tick";
        // Runs one tick fewer than needed: none in full screen and nine in a preview, where the
        // queue must still be waiting.
        for (int tick = 1; tick < c.ticks; ++tick)
            sequence.OnTimer(CSequenceTimers::kRedrawTimer);
        QCoreApplication::processEvents();
        EXPECT_EQ(sequence.GetQueuedRedraws(), c.fullScreen ? 50u : 50u);
        EXPECT_EQ(sequence.GetPaintCount(), before);
        sequence.OnTimer(CSequenceTimers::kRedrawTimer);
        QCoreApplication::processEvents();
        EXPECT_EQ(sequence.GetQueuedRedraws(), 0u);
        // Exactly one more paint, so the requests are merged and not painted one by one.
        EXPECT_EQ(sequence.GetPaintCount(), before + 1) << "one repaint for the 50 requests " << c.fullScreen;
    }
}

TEST_F(ResultSequenceTest, ScrollingStaysWithinTheDesign)
{
    CResultSequence& sequence = Load(kThreePanes);
    m_parent.show();
    sequence.SelectPane(0, true, &m_parent);
    struct SCase {
        int width, height;  // of the window
        int range;          // 360 less the window height, never below 0
    };
    for (const SCase& c : {SCase{300, 200, 160}, SCase{300, 100, 260}, SCase{700, 500, 0}}) {
        // The first round ends at offset 152, yet the second expects 13 after a single step, so a
        // new window size starts again from the top.
        sequence.setGeometry(0, 0, c.width, c.height);
        QCoreApplication::processEvents();
        QScrollBar* bar = sequence.verticalScrollBar();
        EXPECT_EQ(bar->maximum(), c.range) << c.height;
        // A range of 160 gives a step of 8 and 260 gives 13. A range of 0 gives the minimum of 5,
        // which the expectation cuts back to 0.
        const int step = std::max(5, c.range / 20);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(sequence.GetScrollOffset().y(), std::min(step, c.range)) << c.height;
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // A page is a tenth of the range: 8 + 16 = 24 for 160, and 13 + 26 = 39 for 260.
        EXPECT_EQ(sequence.GetScrollOffset().y(), std::min(step + std::max(5, c.range / 10), c.range));
        for (int i = 0; i < 100; ++i) {
            // The delta is -1 instead of a full notch of 120. From 24 there are 136 pixels left to
            // 160, so 100 such events reach the end only if they move more than a pixel each.
            QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -1), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(sequence.viewport(), &down);
        }
        EXPECT_EQ(sequence.GetScrollOffset().y(), c.range) << "the wheel stops at the end";
        QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(sequence.viewport(), &up);
        // One notch up moves back by one step, for example from 160 to 152.
        EXPECT_EQ(sequence.GetScrollOffset().y(), std::max(0, c.range - step));
        EXPECT_GE(sequence.GetScrollOffset().y(), 0);
    }
    sequence.setGeometry(0, 0, 300, 200);
    QCoreApplication::processEvents();
    sequence.verticalScrollBar()->setValue(100);
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(m_parent.grab().toImage(), "ResultSequence_DesignScrolled").empty());
    // A control's rectangle is queued in window coordinates.
    QCoreApplication::postEvent(&sequence, new CRedrawRectEvent(QRect(10, 150, 20, 20)));
    QCoreApplication::processEvents();
    // With 100 scrolled away, the design's y 150 lies at 50 in the 200 high window, so the request
    // is inside the visible part and is kept.
    EXPECT_EQ(sequence.GetQueuedRedraws(), 1u);
}

TEST_F(ResultSequenceTest, NewSequenceAndThemeChoiceGoThroughTheDesigner)
{
    CResultSequence& sequence = Load(kThreePanes);
    EXPECT_FALSE(sequence.NewSequence()) << "no designer, no dialog";
    // The old panes are dropped before the designer is asked, so they are gone although no new
    // sequence came of it.
    EXPECT_TRUE(sequence.GetPanes().empty());
    // Returning true stands for the dialog being accepted; the name set here has to survive in the
    // new sequence.
    ResultDesigner().editSequence = [](CResultSequence& edited) {
        edited.m_name = "Heats";
        return true;
    };
    ASSERT_TRUE(sequence.NewSequence());
    EXPECT_EQ(sequence.m_name, "Heats");
    // An accepted new sequence starts with one pane, not with none.
    ASSERT_EQ(sequence.GetPanes().size(), 1u);

    // No theme listed: nothing; one: taken; two: the chooser's.
    sequence.GetTheme().m_name = "Own";
    sequence.ChooseTheme();
    EXPECT_EQ(sequence.GetTheme().m_name, "Own");
    Write(m_folder.Path() + "/a.xtheme", "<theme name=\"Alpha\"/>");
    // The catalog lists themes when it scans, so a file just written has to be scanned for before
    // it can be chosen.
    m_catalog.RescanThemes();
    sequence.ChooseTheme();
    EXPECT_EQ(sequence.GetTheme().m_name, "Alpha");
    Write(m_folder.Path() + "/b.xtheme", "<theme name=\"Beta\"/>");
    m_catalog.RescanThemes();
    int asked = 0;
    // Null is the chooser's answer for a cancelled dialog, and the theme then stays as it was.
    const CAvailableTheme* answer = nullptr;
    // The hook refers to two locals of this test. The fixture's destructor removes it afterwards,
    // and the chooser is not called in between.
    ResultDesigner().selectTheme = [&](QObject*, CResultMonitorCatalog& catalog) {
        ++asked;
        return answer;
    };
    sequence.ChooseTheme();
    EXPECT_EQ(sequence.GetTheme().m_name, "Alpha") << "cancelled";
    // The hook reads this variable by reference, so the next call returns Beta without being
    // installed again.
    answer = m_catalog.GetOrAddTheme(m_folder.Path() + "/b.xtheme");
    sequence.ChooseTheme();
    EXPECT_EQ(sequence.GetTheme().m_name, "Beta");
    EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace ravelo::test
