// The table, the label and the flag line on the live views of a real RaveloServer: a console module of this
// process (on the test thread, as the console's window thread runs it) sets a race up through
// module 5 and holds the controls; passings come from the module-3 stand-in. The table shows the
// server's rows in order, paints its header, rows and the best lap's special colour, and follows
// the merge before the run; the label follows the leader's laps and asks for repaints only when
// they change. A full-screen sequence loaded from its file hands the race to its pane's flag line
// and label.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultLine.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultPractice.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/DMMessages.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/MonitorServer.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/server/RecordHex.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleModule = 0x38;
// Passing times are handed to the decoder in microseconds, so 30 * kSec is 30 s and the literal
// 59960000 further down is 59.96 s.
constexpr int64_t kSec = 1000000;
// The first four colours repeat attributes of kTable (#a00000 is 160,0,0; #1e1e1e is 30 three
// times; #464646 is 70 three times), and kBestLap repeats the "personalbest" value that the
// console puts in the theme. A change on one side has to be made on the other, or the pixel checks
// fail.
constexpr COLORREF kTableBg = RGB(0, 0, 48);
constexpr COLORREF kHeaderBg = RGB(160, 0, 0);
constexpr COLORREF kEvenBg = RGB(30, 30, 30);
constexpr COLORREF kOddBg = RGB(70, 70, 70);
constexpr COLORREF kBestLap = RGB(255, 0, 255);

// The pixel checks rest on these sizes. The header takes y 0 to 29, and five slots of 24 fill the
// other 120 pixels, starting at 30, 54, 78, 102 and 126. The columns start at x 0, 50, 100, 160
// and 270 and end at 380, which leaves 40 pixels of the 420 without a column.
const char* const kTable =
    "<table xpos=\"0\" ypos=\"0\" width=\"420\" height=\"150\" view=\"lgView_RaceResults\" "
    "sort_column=\"lgHeader_Pos\" sort_ascending=\"1\" bg_color=\"rgb(0, 0, 48)\" even_bg_color=\"#1e1e1e\" "
    "odd_bg_color=\"#464646\" even_color=\"#e0e0e0\" odd_color=\"#e0e0e0\" header_bg_color=\"#a00000\" "
    "header_color=\"#ffffff\" fixed_rowheight=\"24\" has_fixed_rowheight=\"1\" fixed_header_rowheight=\"30\" "
    "has_fixed_header_rowheight=\"1\">"
    "<column name=\"Pos\" column=\"lgHeader_Pos\" alignment=\"right;vcenter\" width=\"50\"/>"
    "<column name=\"No\" column=\"lgHeader_No\" alignment=\"right;vcenter\" width=\"50\"/>"
    "<column name=\"Laps\" column=\"lgHeader_Laps\" alignment=\"right;vcenter\" width=\"60\"/>"
    "<column name=\"Last\" column=\"lgHeader_LastTm\" alignment=\"right;vcenter\" width=\"110\"/>"
    "<column name=\"Best\" column=\"lgHeader_BestTm\" alignment=\"right;vcenter\" width=\"110\"/>"
    "</table>";

// A full-screen board of one pane: the race's flag line over a label of the leader's laps.
const char* const kBoard =
    "<sequence name=\"Board\" width=\"640\" height=\"360\" adjusttoscreen=\"0\">"
    "<theme name=\"Board\"><colors/><specialcolors><flag_green>#00e000</flag_green></specialcolors></theme>"
    "<pane name=\"race\"><background><color begin_color=\"#000040\"/></background>"
    "<line xpos=\"0\" ypos=\"0\" width=\"640\" height=\"40\" line_width=\"20\" use_flag_color=\"1\"/>"
    "<label xpos=\"20\" ypos=\"60\" width=\"300\" height=\"40\" color=\"#ffffff\" bg_color=\"#000000\">"
    "<static text=\"Lap \"/><View name=\"lgView_RaceResults\" column=\"lgHeader_Laps\" row=\"0\"/></label>"
    "</pane></sequence>";

// The race set-up of RaceSetupModule, "timelines", "competitors" (numbers 1 to 3), "green", and
// "monitor": the table and the label made for the race, noted "monitor <run id>".
class MonitorConsole : public CBoardConsole<MonitorConsole> {
public:
    ~MonitorConsole() override
    {
        // The controls hold raw pointers to the theme, the redraw recorders and m_comm, so they
        // have to go while those still exist.
        table.reset();
        label.reset();
        flagLine.reset();
    }

    // Theme and recorders are declared ahead of the controls that point to them. Members are
    // destroyed in reverse order, so this order keeps the pointers valid even without the resets
    // in the destructor.
    CResultTheme theme;
    CRedrawRecorder window;
    CRedrawRecorder labelWindow;
    CRedrawRecorder lineWindow;
    std::unique_ptr<CResultListCtrl> table;
    std::unique_ptr<CResultLabel> label;
    std::unique_ptr<CResultLine> flagLine;
    CResultSequence* board = nullptr;  // owned by the parent
    CResultSequence* defaultBoard = nullptr;

private:
    // Runs one command to its end on the test thread. A command whose helper returns true stops at
    // the first return and adds no note here. A helper that returns false, an unknown command, or
    // "monitor" while there is no race all fall through to the "done" note.
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(3)) || (line == "green" && GiveGreenFlag()))
            return;
        if (line == "monitor" && Race() != nullptr) {
            const auto race = static_cast<int32_t>(Race()->m_id);
            // The two best-lap entries get different colours, so a cell painted for the wrong
            // attribute can't pass as a personal best when the test counts pure magenta pixels.
            theme.GetSpecialColorEntry("personalbest")->m_value = "#ff00ff";
            theme.GetSpecialColorEntry("overallbest")->m_value = "#00c000";
            table = std::make_unique<CResultListCtrl>(&window, &theme, m_comm.get());
            table->SetPaneSize(420, 150);
            table->SetRunId(race);
            CXmlDocument document;
            document.SetDocumentUtf8(kTable);
            // Puts the document on the table element before Serialize takes the columns and
            // colours from it.
            document.FindElement(u"table");
            table->Serialize(document, true);
            label = std::make_unique<CResultLabel>(&theme, m_comm.get(), &labelWindow);
            label->SetPaneSize(420, 150);
            label->SetRunId(race);
            // The text is built from two parts in the order added: a fixed one, which names no
            // column and has row -1, then the laps cell of row 0, the leader. With the leader on
            // lap 2 the label reads "Lap 2".
            label->AddText(CResultLabel::kFixedText, "Lap ", "", -1);
            label->AddText(CResultLabel::kViewText, "lgView_RaceResults", "lgHeader_Laps", 0);
            theme.GetSpecialColorEntry("flag_green")->m_value = "#00e000";
            flagLine = std::make_unique<CResultLine>(&theme, m_comm.get(), &lineWindow);
            flagLine->SetPaneSize(420, 150);
            flagLine->SetGeometry(0, 0, 300, 40, 0);
            flagLine->SetRunId(race);
            flagLine->SetFlagOptions(true, false);
            // The second monitor starts at x 640, where the first one ends. The index given to
            // Show picks from this list, so the list must be set before either board is shown.
            SetMonitors({{"DP-1", "Board", QRect(0, 0, 640, 360), false, nullptr},
                         {"DP-2", "Wall", QRect(640, 0, 1920, 1080), false, nullptr}});
            // The race id goes to the sequence and not to its controls. That the flag line and
            // label inside it still follow the race is what the test checks on this board.
            board = Show(Write("board.xseq", kBoard), 0, race);
            // The sequence the build writes for a monitor left unset, on the wall.
            defaultBoard = Show(DEFAULT_SEQUENCE_PATH, 1, race);
            Note("monitor " + std::to_string(race));
            return;
        }
        Note("done " + line);
    }
};

CBaseModule* MakeConsole() { return new MonitorConsole(); }

// A practice board of five lines (rows 0 to 4 of the top ten), side by side, 210 pixels wide.
const char* const kPracticeBoard =
    "<sequence name=\"Practice\" width=\"640\" height=\"360\" adjusttoscreen=\"0\"><theme/>"
    "<pane name=\"practice\"><background><color begin_color=\"#000000\"/></background>"
    "<practice xpos=\"0\" ypos=\"0\" width=\"210\" height=\"40\" rownumber=\"0\" rowcount=\"10\" "
    "namebkcolor=\"#808080\" namefgcolor=\"#ffffff\" lapsbkcolor=\"#0000ff\" lapsfgcolor=\"#ffffff\" "
    "laptimebkcolor=\"#00a000\" laptimefgcolor=\"#ffffff\" type=\"1\"/>"
    "<practice xpos=\"0\" ypos=\"45\" width=\"210\" height=\"40\" rownumber=\"1\" rowcount=\"10\" "
    "namebkcolor=\"#e0c000\" lapsbkcolor=\"#0000ff\" lapsfgcolor=\"#ffffff\" laptimebkcolor=\"#00a000\" "
    "laptimefgcolor=\"#ffffff\" type=\"1\"/>"
    "<practice xpos=\"0\" ypos=\"90\" width=\"210\" height=\"40\" rownumber=\"2\" rowcount=\"10\" "
    "namebkcolor=\"#e0c000\" lapsbkcolor=\"#0000ff\" lapsfgcolor=\"#ffffff\" laptimebkcolor=\"#00a000\" "
    "laptimefgcolor=\"#ffffff\" type=\"1\"/>"
    "<practice xpos=\"0\" ypos=\"135\" width=\"210\" height=\"40\" rownumber=\"3\" rowcount=\"10\" "
    "namebkcolor=\"#e0c000\" lapsbkcolor=\"#0000ff\" lapsfgcolor=\"#ffffff\" laptimebkcolor=\"#00a000\" "
    "laptimefgcolor=\"#ffffff\" type=\"1\"/>"
    "<practice xpos=\"0\" ypos=\"180\" width=\"210\" height=\"40\" rownumber=\"4\" rowcount=\"250\" "
    "namebkcolor=\"#e0c000\" lapsbkcolor=\"#0000ff\" lapsfgcolor=\"#ffffff\" laptimebkcolor=\"#00a000\" "
    "laptimefgcolor=\"#ffffff\" type=\"1\"/></pane></sequence>";

// "practice": the practice board full screen on its monitor, noted "practice shown".
class PracticeConsole : public CBoardConsole<PracticeConsole> {
public:
    // Set before "practice shown" is noted, so the test may use it once it has seen that note.
    CResultSequence* board = nullptr;  // owned by the parent

private:
    void Run(const std::string& line) override
    {
        if (line != "practice") {
            Note("done " + line);
            return;
        }
        SetMonitors({{"DP-1", "Pit wall", QRect(0, 0, 640, 360), false, nullptr}});
        board = Show(Write("practice.xseq", kPracticeBoard), 0);
        Note("practice shown");
    }
};

CBaseModule* MakePracticeConsole() { return new PracticeConsole(); }

// Joins the journal's entries, one to a line, for the messages of failed checks.
std::string JournalText()
{
    std::string all;
    for (const std::string& entry : TheJournal().Entries())
        all += entry + "\n";
    return all;
}

// The column of the table's visible rows, as far as the view has rows.
std::vector<std::string> Shown(CResultListCtrl& table, int column)
{
    std::vector<std::string> texts;
    // With no open view the result is empty, so a wait that compares it with expected rows simply
    // goes on. A row whose cell has no text yet still counts, as an empty string.
    const int rows = table.GetOpenView() != nullptr ? table.GetOpenView()->GetRowCount() : 0;
    for (int i = 0; i < rows; ++i)
        texts.push_back(table.GetCellText(i, column));
    return texts;
}

// The steps build on each other: the lap count read after the first two rounds of passings is the
// base for the third round's checks, and the best-lap painting needs the times of all three. A
// step moved or dropped changes what the later ones see.
TEST(ResultMonitorServerTest, TheTableAndTheLabelFollowARaceOnTheServer)
{
    MonitorTestApp();
    CMonitorServer rig;
    ASSERT_TRUE(rig.Start()) << rig.server->Err();
    const ServerEnvironment& environment = rig.environment;
    std::unique_ptr<PeerProcess>& decoder = rig.decoder;

    // Thread flag 1: the module runs on this thread while the host waits.
    SClientConsole console(kConsoleModule, &MakeConsole, 1);
    ASSERT_TRUE(SetUpRace(console, environment.kernelPort)) << JournalText();
    console.Command("green");
    ASSERT_TRUE(console.kernel.WaitFor("done green")) << JournalText();
    console.Command("monitor");
    // Run finishes on this same thread before the condition is asked again, so once the label
    // exists the flag line and both boards, made after it in the same command, are there too.
    // Without a race the label is never made and the wait runs out.
    ASSERT_TRUE(console.kernel.Host().RunUntil(
        [] { return MonitorConsole::Current() && MonitorConsole::Current()->label; }, kProgramWait));
    MonitorConsole& monitor = *MonitorConsole::Current();
    CResultListCtrl& table = *monitor.table;
    CResultLabel& label = *monitor.label;
    // The module shares this thread, so the host has to be run while waiting. A plain sleep would
    // keep the module from handling what the server sends.
    const auto run = [&](const std::function<bool()>& done) { return console.kernel.Host().RunUntil(done, 30s); };
    // The three competitors have rows before any passing is sent, so the row count can't later
    // tell whether laps have arrived.
    ASSERT_TRUE(run([&] { return table.GetOpenView() != nullptr && table.GetOpenView()->GetRowCount() == 3; }))
        << JournalText();
    EXPECT_EQ(table.GetColumnHeaderText(3), "Last");
    // The race's green flag from the server's run information, in the theme's colour.
    CResultLine& line = *monitor.flagLine;
    // GetLineColor gives the name of the theme's entry, not a colour. The pixel check below shows
    // that the name leads to the value set for it, #00e000.
    ASSERT_TRUE(run([&] { return line.GetLineColor() == "flag_green"; })) << line.GetLineColor();
    const QImage bar = PaintControl(line, 420, 150);
    SaveImage(bar, "ResultMonitorServer_green_flag_line");
    EXPECT_EQ(PixelAt(bar, 150, 2), RGB(0, 0xe0, 0));
    // The same flag on the full-screen board, whose sequence handed the race to its controls.
    CResultSequence& board = *monitor.board;
    ASSERT_NE(board.GetCurrentPane(), nullptr);
    // The casts below go by position: kBoard lists the line first and the label second. The count
    // is asserted first, so that a board with fewer controls isn't indexed past its end.
    ASSERT_EQ(board.GetCurrentPane()->GetControls().size(), 2u);
    auto& boardLine = static_cast<CResultLine&>(*board.GetCurrentPane()->GetControls()[0]);
    auto& boardLabel = static_cast<CResultLabel&>(*board.GetCurrentPane()->GetControls()[1]);
    ASSERT_TRUE(run([&] { return boardLine.GetLineColor() == "flag_green"; })) << boardLine.GetLineColor();
    EXPECT_EQ(board.geometry(), QRect(0, 0, 640, 360));

    // First crossings, then laps of 56, 61 and 70 s for 2, 1 and 3.
    const auto send = [&](const std::vector<std::pair<uint32_t, int64_t>>& passings, uint32_t idsAfter) {
        return decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " +
                             records::DecoderPassingsHex(passings, idsAfter));
    };
    ASSERT_TRUE(send({{1003, 30 * kSec}, {1001, 31 * kSec}, {1002, 32 * kSec}}, 0));
    // The first crossings come in the order 3, 1, 2 and these in the order 2, 1, 3 (88, 92 and 100
    // s). The expected 2, 1, 3 is neither the first crossing order nor the order of the numbers,
    // so the rows must really have been rearranged.
    ASSERT_TRUE(send({{1002, 88 * kSec}, {1001, 92 * kSec}, {1003, 100 * kSec}}, 3));
    // Holds once there are three rows and each has a last lap time. The size has to be checked as
    // well, because none_of is true for an empty list.
    const auto allTimed = [&] {
        const std::vector<std::string> last = Shown(table, 3);
        return last.size() == 3 &&
               std::none_of(last.begin(), last.end(), [](const std::string& t) { return t.empty(); });
    };
    ASSERT_TRUE(run(allTimed)) << ::testing::PrintToString(Shown(table, 2)) << JournalText();
    EXPECT_EQ(Shown(table, 1), (std::vector<std::string>{"2", "1", "3"})) << "the server's order";
    EXPECT_EQ(Shown(table, 0), (std::vector<std::string>{"1", "2", "3"}));
    // The leader's laps are read from the table and not written here as a number, so the checks
    // that follow are relative to whatever count the server gives after two crossings.
    const std::string laps = Shown(table, 2)[0];
    ASSERT_FALSE(laps.empty());
    ASSERT_TRUE(run([&] { return label.GetText() == "Lap " + laps; })) << label.GetText();
    ASSERT_TRUE(run([&] {
        // The board's tick is given by hand on each pass of the wait, so the check doesn't depend
        // on when a real timer fires.
        board.OnTimer(CSequenceTimers::kTickTimer);
        return boardLabel.GetText() == "Lap " + laps;
    })) << boardLabel.GetText();
    const QImage shown = board.viewport()->grab().toImage();
    SaveImage(shown, "ResultMonitorServer_full_screen_board");
    EXPECT_EQ(PixelAt(shown, 300, 5), RGB(0, 0xe0, 0)) << "the green flag bar";
    EXPECT_EQ(PixelAt(shown, 300, 200), RGB(0, 0, 0x40)) << "the pane's background";
    // The default sequence follows the same race over the whole wall: flag line, run and laps,
    // the results in the server's order.
    CResultSequence& wall = *monitor.defaultBoard;
    EXPECT_EQ(wall.geometry(), QRect(640, 0, 1920, 1080));
    ASSERT_NE(wall.GetCurrentPane(), nullptr);
    const auto& wallControls = wall.GetCurrentPane()->GetControls();
    // As on the small board, the casts go by position: the label is the second control and the
    // table the third.
    ASSERT_EQ(wallControls.size(), 3u);
    auto& wallLabel = static_cast<CResultLabel&>(*wallControls[1]);
    auto& wallTable = static_cast<CResultListCtrl&>(*wallControls[2]);
    ASSERT_TRUE(run([&] {
        wall.OnTimer(CSequenceTimers::kTickTimer);
        return wallLabel.GetText() == "Race  -  Lap " + laps && Shown(wallTable, 1).size() == 3;
    })) << wallLabel.GetText();
    EXPECT_EQ(Shown(wallTable, 1), (std::vector<std::string>{"2", "1", "3"}));
    wall.OnTimer(CSequenceTimers::kRedrawTimer);
    const QImage wallShot = wall.viewport()->grab().toImage();
    SaveImage(wallShot, "ResultMonitorServer_default_sequence");
    // This point lies 20 pixels from the right edge of the 1920, so the bar has to reach across
    // the whole width. The next one, low on the left, shows the sequence's own background.
    EXPECT_EQ(PixelAt(wallShot, 1900, 10), RGB(0, 0xc0, 0)) << "the green flag along the top";
    EXPECT_EQ(PixelAt(wallShot, 5, 1000), RGB(0x10, 0x18, 0x28)) << "the board colour";

    label.OnTick();
    // The text has changed since the label was made, yet the first tick asks for one repaint only.
    // TakeCount also sets the count back, so the next check counts just the ten ticks that follow.
    EXPECT_EQ(monitor.labelWindow.TakeCount(), 1);
    for (int i = 0; i < 10; ++i)
        label.OnTick();
    EXPECT_EQ(monitor.labelWindow.TakeCount(), 0) << "ten ticks without a change";

    // 2 laps again in 57 s, the best lap of the race, and 1 follows.
    ASSERT_TRUE(send({{1002, 145 * kSec}, {1001, 152 * kSec}}, 6));
    const std::string more = std::to_string(std::stoi(laps) + 1);
    ASSERT_TRUE(run([&] { return label.GetText() == "Lap " + more; })) << label.GetText() << JournalText();
    label.OnTick();
    EXPECT_EQ(monitor.labelWindow.TakeCount(), 1) << "the leader's laps changed";
    // Colour, border and alignment are set here only for the saved picture; no pixel of it is
    // checked.
    label.m_color = "#ffffff";
    label.m_borderColor = "#a00000";
    label.m_nBorderWidth = 2;
    label.m_nBorderMargin = 2;
    label.m_nAlignment = DT_CENTER | DT_VCENTER;
    label.SetGeometry(0, 0, 160, 40, 0);
    SaveImage(PaintControl(label, 160, 40), "ResultMonitorServer_leader_laps_label");
    // The table is waited for on its own, although the label already shows the new count: number 1
    // crosses 7 s after the leader, and its row must have its lap too before the cells are looked
    // at.
    ASSERT_TRUE(run([&] {
        return Shown(table, 2) == std::vector<std::string>{more, more, laps};
    })) << ::testing::PrintToString(Shown(table, 2));
    EXPECT_EQ(Shown(table, 1), (std::vector<std::string>{"2", "1", "3"}));

    // 1's last lap is a personal best: that cell in the theme's colour of it, the leader's
    // slower last lap not.
    CTTView& view = *table.GetOpenView();
    // Row 1 in the shown order is number 1. Its 60 s beats its own 61 s but not the 56 s that 2
    // drove before, so the cell is marked "personalbest" and not "overallbest". The leader's 57 s
    // is slower than its own 56 s.
    const CTTViewCell* best = view.GetCell(*view.GetOrderedRows()[1], "lgHeader_LastTm");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(CResultTheme::AttributeName(best->GetAttribute()), "personalbest");
    const QImage image = PaintControl(table, 420, 150);
    SaveImage(image, "ResultMonitorServer_race_results");
    // The point at y 27 is still within the header's 30 pixels but shows the table's background,
    // so the header's fill ends above it. The slot at 102 has no row and still gets its
    // alternating colour, and x 415 lies right of the last column.
    const std::pair<QPoint, COLORREF> probes[] = {
        {{2, 2}, kHeaderBg},   {{2, 27}, kTableBg}, {{2, 31}, kEvenBg},
        {{2, 55}, kOddBg},     {{2, 79}, kEvenBg},  {{2, 103}, kOddBg} /* an empty slot */,
        {{415, 40}, kTableBg},
    };
    for (const auto& [point, colour] : probes)
        EXPECT_EQ(PixelAt(image, point.x(), point.y()), colour) << point.x() << "," << point.y();
    // Counts the pixels of exactly the best-lap colour in one slot of 24. Pixels at the edge of a
    // glyph may be blended with the background and don't count, which is why the check asks for
    // more than 5 and not for a fixed number.
    const auto magenta = [&](int top, int left, int right) {
        int n = 0;
        for (int y = top; y < top + 24; ++y)
            for (int x = left; x < right; ++x)
                n += PixelAt(image, x, y) == kBestLap;
        return n;
    };
    // 54 is the top of the second slot (30 + 24), and 160 to 269 is the "Last" column. The next
    // two checks show that the colour doesn't spread to the columns left of it or to the leader's
    // row.
    EXPECT_GT(magenta(54, 160, 270), 5) << "1's personal best";
    EXPECT_EQ(magenta(54, 0, 160), 0);
    EXPECT_EQ(magenta(30, 0, 420), 0) << "the leader's last lap was no best";

    // From the bottom: the leader in the lowest slot, the other two above.
    table.m_nStartAtBottom = 1;
    const QImage bottom = PaintControl(table, 420, 150);
    SaveImage(bottom, "ResultMonitorServer_race_results_from_bottom");
    const std::pair<QPoint, COLORREF> slots[] = {
        {{2, 127}, kEvenBg}, {{2, 103}, kOddBg}, {{2, 79}, kEvenBg}, {{2, 55}, kOddBg} /* empty */};
    for (const auto& [point, colour] : slots)
        EXPECT_EQ(PixelAt(bottom, point.x(), point.y()), colour) << point.y();
    int moved = 0;
    for (int y = 102; y < 126; ++y)
        for (int x = 160; x < 270; ++x)
            moved += PixelAt(bottom, x, y) == kBestLap;
    EXPECT_GT(moved, 5) << "1's personal best one slot above the bottom";
    table.m_nStartAtBottom = 0;

    // A merge id wins over the run id: the table asks for the merge's results.
    table.SetMergeId(0x20000001);
    std::string unique;
    ASSERT_NE(table.GetOpenView(), nullptr);
    EXPECT_TRUE(table.GetOpenView()->GetParameters().GetString("UniqueID", unique));
    EXPECT_EQ(unique, std::to_string(0x20000001));
    // -1 takes the merge away, and the table falls back on the run id the console gave it. The
    // rows have to come from the server again, so they are waited for.
    table.SetMergeId(-1);
    ASSERT_TRUE(run([&] { return Shown(table, 1) == std::vector<std::string>{"2", "1", "3"}; })) << "back on the run";

    decoder.reset();
    EXPECT_TRUE(rig.server->Running());
}

TEST(ResultMonitorServerTest, PracticeBoardShowsTheServersPracticeTopOfTheDecoderPassings)
{
    // Each pass makes its own server, decoder and console, so the second order starts without
    // passings left over from the first.
    for (const bool passingsFirst : {false, true}) {
        SCOPED_TRACE(passingsFirst ? "board opened after the passings" : "board opened before them");
        MonitorTestApp();
        CMonitorServer rig(&KeepPracticeRowsADay);
        ASSERT_TRUE(rig.Start()) << rig.server->Err();
        const ServerEnvironment& environment = rig.environment;
        std::unique_ptr<PeerProcess>& decoder = rig.decoder;
        SClientConsole console(kConsoleModule, &MakePracticeConsole, 1);
        console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        ASSERT_TRUE(console.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait)) << JournalText();
        // Five transponders a second apart, then their laps: 59.96 s, 60 s, 9:59, ten minutes, and 123
        // laps of 30 s for the fifth.
        const int64_t start = 10 * 3600 * kSec;
        std::vector<std::pair<uint32_t, int64_t>> passings;
        for (uint32_t n = 0; n < 5; ++n)
            passings.emplace_back(20000 + n, start + n * kSec);
        // Each lap is counted from the transponder's own first passing, n seconds after start: 61
        // - 1 = 60 s, 601 - 2 = 599 s or 9:59, and 603 - 3 = 600 s.
        passings.emplace_back(20000, start + 59960000);
        passings.emplace_back(20001, start + 61 * kSec);
        passings.emplace_back(20002, start + 601 * kSec);
        passings.emplace_back(20003, start + 603 * kSec);
        for (int64_t lap = 1; lap <= 123; ++lap)
            passings.emplace_back(20004, start + 4 * kSec + lap * 30 * kSec);
        // The list was filled one transponder after another, but the fifth's laps fall between the
        // others' (its first ends at 34 s, before 59.96 s). Sorting by time gives the order in
        // which a decoder would see them. No two times are equal, so the order is fully
        // determined.
        std::sort(passings.begin(), passings.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        const auto send = [&] {
            return decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(passings));
        };
        // The board opened before the passings or after them (a console that links mid-practice):
        // the server's kernel has handed them to module 5, ahead of the board's view.
        if (passingsFirst) {
            ASSERT_TRUE(send());
            // Send returning doesn't mean that the server has dealt with the passings, so its log
            // is watched for the hand-over. Opening the board sooner could turn this pass into the
            // other one.
            ASSERT_TRUE(WaitUntil(
                [&] {
                    return ReadWholeFile(environment.root + "/debug.log").find("0050: DecM -> ResM") !=
                           std::string::npos;
                },
                kProgramWait));
        }
        console.Command("practice");
        ASSERT_TRUE(console.kernel.WaitFor("practice shown")) << JournalText();
        CResultSequence& board = *PracticeConsole::Current()->board;
        ASSERT_NE(board.GetCurrentPane(), nullptr);
        const auto& lines = board.GetCurrentPane()->GetControls();
        ASSERT_EQ(lines.size(), 5u);
        const auto line = [&](size_t i) -> CResultPractice& { return static_cast<CResultPractice&>(*lines[i]); };
        EXPECT_EQ(line(4).m_nRowCount, 10) << "a stored count above 100 reads as ten";
        // The lines share a view although the fifth was stored with a count of 250: read as ten,
        // it asks for the same rows as the others.
        EXPECT_EQ(line(4).GetOpenView(), line(0).GetOpenView()) << "one top view for the board";

        if (!passingsFirst) {
            ASSERT_TRUE(send());
        }

        struct SLine {
            uint32_t transponder;
            const char* laps;
            const char* lapTime;
        };
        // 59.96 s shows as 59.9, so the tenths are cut and not rounded. From one minute on the
        // tenths are left out, and ten minutes no longer fits and shows as dashes. Of 123 laps
        // only the last two digits remain.
        const SLine expected[] = {
            {20000, "1", "59.9"}, {20001, "1", "1:00"}, {20002, "1", "9:59"}, {20003, "1", "--"}, {20004, "23", "30.0"},
        };
        const auto shown = [&] {
            for (size_t i = 0; i < 5; ++i)
                if (line(i).m_nameText != records::TransponderText(expected[i].transponder) ||
                    line(i).m_lapsText != expected[i].laps || line(i).m_lapTimeText != expected[i].lapTime)
                    return false;
            return true;
        };
        // The result is kept and asserted only after the loop, so that a failure first reports
        // each row that differs and not just that the wait ran out.
        const bool all = console.kernel.Host().RunUntil(shown, 30s);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(
                line(i).m_nameText + " " + line(i).m_lapsText + " " + line(i).m_lapTimeText,
                records::TransponderText(expected[i].transponder) + " " + expected[i].laps + " " + expected[i].lapTime)
                << "row " << i;
        ASSERT_TRUE(all) << JournalText();

        board.OnTimer(CSequenceTimers::kRedrawTimer);
        const QImage shot = board.viewport()->grab().toImage();
        SaveImage(shot, passingsFirst ? "ResultMonitorServer_practice_board_opened_after"
                                      : "ResultMonitorServer_practice_board");
        // The first line's 210 pixels: name 5..104, laps 110..144, lap time 150..204, in its colours.
        const std::pair<int, COLORREF> probes[] = {
            {20, RGB(0x80, 0x80, 0x80)}, {112, RGB(0, 0, 0xff)}, {152, RGB(0, 0xa0, 0)}, {300, RGB(0, 0, 0)}};
        for (const auto& [x, colour] : probes)
            EXPECT_EQ(PixelAt(shot, x, 36), colour) << x;
        EXPECT_EQ(PixelAt(shot, 20, 216), RGB(0xe0, 0xc0, 0)) << "the fifth line";

        decoder.reset();
        EXPECT_TRUE(rig.server->Running());
    }
}

}  // namespace
}  // namespace ravelo::test
