// The table control offscreen on a result-manager client whose views the test feeds: its file
// element, the view it opens, paging on the package clock, and what it paints (header, even and
// odd rows, special colours, status pictures, information rows, rows from the bottom).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/ViewClient.h"
#include "tests/support/ManualClock.h"

namespace ravelo::test {
namespace {

// Tests make a table with MakeTable, which loads kTable with a few attributes edited and thereby
// opens a view, and Feed then sends that view its layout and rows. Cell texts, header texts and
// the page index are read from the table directly, and what it paints is probed by single pixels
// or counted by CountIn within a row's band. The clock that drives paging counts in steps of which
// kSecond make one second. The expected positions rest on the fixed heights and column widths in
// kTable, so a change there moves the probes.
constexpr int64_t kSecond = 1000000;
// These colours repeat the attribute texts in kTable and the special colours set in SetUp, for
// example #202020 as 32, 32, 32. Change both places together.
constexpr COLORREF kTableBg = RGB(0, 0, 64);
constexpr COLORREF kHeaderBg = RGB(128, 0, 0);
constexpr COLORREF kEvenBg = RGB(32, 32, 32);
constexpr COLORREF kOddBg = RGB(64, 64, 64);
constexpr COLORREF kBest = RGB(0, 255, 0);
constexpr COLORREF kOverall = RGB(0, 128, 255);
constexpr COLORREF kWorse = RGB(255, 0, 0);

// Supplies the translation for the caption of the second column in kTable. The header test expects
// "Position" for this key.
constexpr LanguageText kTestTexts[] = {{"lgHeader_Position", "Position"}};
// Registered before any test's client reads the languages.
const bool kTextsRegistered = RegisterLanguageTable(MakeLanguageTable("monitortest", kTestTexts));

// Row fills its cells in this order. The view has the same five columns as kTable, so a column
// index in GetCellText fits both.
const CViewWriter& Writer()
{
    static const CViewWriter writer({{"lgHeader_Marker", kCellDWord, "Marker"},
                                     {"lgHeader_Pos", kCellDWord, "Pos"},
                                     {"lgHeader_No", kCellString, "No"},
                                     {"lgHeader_Name", kCellString, "Name"},
                                     {"lgHeader_BestTm", kCellString, "Best"}});
    return writer;
}

// Row(3) gives marker 0, position 3, number 103, "Driver 3" and "1:03.5". The remainder keeps one
// digit in the time, so position 12 gets "1:02.5".
SRowDef Row(uint32_t pos, uint32_t marker = 0, uint32_t group = 0)
{
    return {pos,
            group,
            {std::to_string(marker), std::to_string(pos), std::to_string(100 + pos), "Driver " + std::to_string(pos),
             "1:0" + std::to_string(pos % 10) + ".5"}};
}

std::vector<SRowDef> Rows(int count)
{
    std::vector<SRowDef> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(Row(static_cast<uint32_t>(i)));
    return rows;
}

// The table of the tests: five columns (320 pixels) in a control of 360 x 230, header 30 and rows
// 20 pixels, fixed.
const char* const kTable =
    "<table xpos=\"0\" ypos=\"0\" width=\"360\" height=\"230\" view=\"lgView_RaceResults\" "
    "sort_column=\"lgHeader_Pos\" sort_ascending=\"1\" showgroups=\"0\" bg_color=\"rgb(0, 0, 64)\" "
    "even_bg_color=\"#202020\" odd_bg_color=\"#404040\" even_color=\"#e0e0e0\" odd_color=\"#e0e0e0\" "
    "header_bg_color=\"#800000\" header_color=\"#ffffff\" fixed_rowheight=\"20\" has_fixed_rowheight=\"1\" "
    "fixed_header_rowheight=\"30\" has_fixed_header_rowheight=\"1\" paging=\"0\">"
    "<column name=\"\" column=\"lgHeader_Marker\" width=\"30\"/>"
    "<column name=\"lgHeader_Position\" column=\"lgHeader_Pos\" alignment=\"right;top\" width=\"60\"/>"
    "<column name=\"Nr.\" column=\"lgHeader_No\" width=\"40\"/>"
    "<column name=\"\" column=\"lgHeader_Name\" width=\"110\"/>"
    "<column name=\"\" column=\"lgHeader_BestTm\" width=\"80\"/>"
    "</table>";

// Reads the element into the table; replace holds attribute edits ("paging=\"0\"" -> ...).
void Load(CResultListCtrl& table, std::string text, const std::vector<std::pair<std::string, std::string>>& edits = {})
{
    // Replaces the first place where the text occurs. The ASSERT catches an edit that no longer
    // matches kTable, which would otherwise test the unedited table.
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    CXmlDocument document;
    ASSERT_TRUE(document.SetDocumentUtf8(text));
    ASSERT_TRUE(document.FindElement(u"table"));
    table.Serialize(document, true);
}

class ResultListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kTextsRegistered);
        // The names belong to cell attributes: in the tests below 3 shows as personalbest, 4 as
        // overallbest and 6 as worse.
        m_theme.GetSpecialColorEntry("personalbest")->m_value = "#00ff00";
        m_theme.GetSpecialColorEntry("overallbest")->m_value = "rgb(0, 128, 255)";
        m_theme.GetSpecialColorEntry("worse")->m_value = "#ff0000";
    }
    std::unique_ptr<CResultListCtrl> MakeTable(const std::vector<std::pair<std::string, std::string>>& edits = {})
    {
        auto table = std::make_unique<CResultListCtrl>(nullptr, &m_theme, m_client.Comm());
        table->SetPaneSize(360, 230);
        // The run id is set before the element is read, so the view opened by reading already
        // belongs to this run.
        table->SetRunId(0x40000001);
        Load(*table, kTable, edits);
        return table;
    }
    // The layout goes first because the rows only carry texts, which get their columns from it.
    // Call it after the table has opened its view, and again for a new one.
    static void Feed(CResultListCtrl& table, const InfoTexts& info, const std::vector<SRowDef>& rows)
    {
        ASSERT_NE(table.GetOpenView(), nullptr);
        Writer().ApplyLayout(*table.GetOpenView());
        Writer().ApplyWhole(*table.GetOpenView(), info, rows);
    }
    // Pixels of the colour in the band of rows top .. top + height - 1.
    static int CountIn(const QImage& image, int top, int height, const std::function<bool(COLORREF)>& match,
                       int left = 0, int right = 360)
    {
        // Adds the match as 0 or 1. The right bound is exclusive, like the lower end of the band.
        int n = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < right; ++x)
                n += match(PixelAt(image, x, y));
        return n;
    }
    // Accepts a difference below 40 in each channel, so softened letter edges still count in part.
    // The three backgrounds are excluded by exact value. The colour is captured by value because
    // the returned function outlives the parameter.
    static std::function<bool(COLORREF)> Near(COLORREF colour)
    {
        return [colour](COLORREF c) {
            return std::abs(GetRValue(c) - GetRValue(colour)) < 40 && std::abs(GetGValue(c) - GetGValue(colour)) < 40 &&
                   std::abs(GetBValue(c) - GetBValue(colour)) < 40 && c != kTableBg && c != kEvenBg && c != kOddBg;
        };
    }

    ViewClient m_client;
    CResultTheme m_theme;
};

TEST_F(ResultListCtrlTest, TheElementReadsWritesAndNumbersItsColumnsOnward)
{
    CResultTheme themed;
    // The defaults have to stand before the table is built, since the constructor copies them into
    // its fields.
    themed.SetDefault("font", "big");
    themed.SetDefault("fontcolor", "white");
    CResultListCtrl table(nullptr, &themed, m_client.Comm());
    EXPECT_EQ(table.m_font, "big") << "a new table takes the theme's defaults";
    EXPECT_EQ(table.m_headerColor, "white");
    const char* const three =
        "<table view=\"lgView_RaceResults\" sort_col=\"lgHeader_Laps\" section_speed_decimals=\"2\">"
        "<column column=\"a\"/><column column=\"b\"/><column column=\"c\"/></table>";
    // Reading sets every field checked here except the decimals from the element, absent or not.
    // That is why the defaults just checked are gone afterwards, while the section decimals keep
    // their 3.
    Load(table, three);
    EXPECT_EQ(table.m_font, "") << "an absent attribute overwrites the default";
    EXPECT_EQ(table.m_headerColor, "");
    EXPECT_EQ(table.m_sortColumn, "lgHeader_Laps") << "the designer's spelling";
    EXPECT_EQ(table.m_nSectionDecimals, 3) << "kept when absent";
    EXPECT_EQ(table.m_nSpeedDecimals, 2);
    EXPECT_EQ(table.m_nFixedRowHeight, 0) << "absent integers read 0";
    std::vector<int> ids;
    for (const auto& column : table.GetColumns())
        ids.push_back(column->m_nId);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    // The second reading replaces the columns, there are still three, but the counter behind their
    // ids is not reset.
    Load(table, three);
    ids.clear();
    for (const auto& column : table.GetColumns())
        ids.push_back(column->m_nId);
    EXPECT_EQ(ids, (std::vector<int>{4, 5, 6})) << "read twice: the numbers go on";

    Load(table, kTable);
    ids.clear();
    for (const auto& column : table.GetColumns())
        ids.push_back(column->m_nId);
    EXPECT_EQ(ids, (std::vector<int>{7, 8, 9, 10, 11}));
    EXPECT_EQ(table.m_sortColumn, "lgHeader_Pos");
    // "top" adds nothing, as DT_TOP is 0.
    EXPECT_EQ(table.GetColumns()[1]->m_nAlignment, DT_RIGHT);

    CXmlDocument written;
    table.Serialize(written, false);
    const std::string text = written.GetDocumentText();
    EXPECT_NE(text.find("<table xpos=\"0\" ypos=\"0\" width=\"360\" height=\"230\" view=\"lgView_RaceResults\" "
                        "sort_column=\"lgHeader_Pos\" sort_ascending=\"1\" showgroups=\"0\" font=\"\""),
              std::string::npos)
        << text;
    // The speed decimals of the first reading stay: the second element has none.
    EXPECT_NE(text.find("fixed_header_rowheight=\"30\" has_fixed_header_rowheight=\"1\" section_time_decimals=\"3\" "
                        "section_speed_decimals=\"2\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<column name=\"lgHeader_Position\" column=\"lgHeader_Pos\" alignment=\"right;top\" "
                        "width=\"60\" margin=\"0\"/>"),
              std::string::npos)
        << text;
    // Reads the written text into a fresh table and writes it again. The column ids differ between
    // the two tables but are not part of the text, so both texts must be equal.
    CResultListCtrl back(nullptr, &m_theme, m_client.Comm());
    CXmlDocument again;
    ASSERT_TRUE(again.SetDocumentUtf8(text));
    ASSERT_TRUE(again.FindElement(u"table"));
    back.Serialize(again, true);
    CXmlDocument rewritten;
    back.Serialize(rewritten, false);
    EXPECT_EQ(rewritten.GetDocumentText(), text);
}

TEST_F(ResultListCtrlTest, TheViewIsOpenedForTheMergeElseTheRunWithItsDecimals)
{
    struct SCase {
        int run, merge, section, speed;
        const char* id;
        const char* sectionSent;
        const char* speedSent;
    };
    // Here -1 stands for no run or no merge. Decimals of 3 are sent as 4, while 1 and 2 are sent
    // unchanged. With neither id the table still opens a view, with "-1" as its id, whereas a
    // label opens none.
    const SCase cases[] = {
        {0x40000001, -1, 3, 3, "1073741825", "4", "4"},
        {0x40000001, 0x20000002, 2, 1, "536870914", "2", "1"},
        {-1, -1, 3, 1, "-1", "4", "1"},
    };
    for (const SCase& c : cases) {
        CResultListCtrl table(nullptr, &m_theme, m_client.Comm());
        table.SetRunId(c.run);
        table.SetMergeId(c.merge);
        table.m_nSectionDecimals = c.section;
        table.m_nSpeedDecimals = c.speed;
        table.m_view = "lgView_RaceResults";
        // Called by hand because the fields above were assigned directly, without reading an
        // element.
        table.OpenView();
        ASSERT_NE(table.GetOpenView(), nullptr);
        const CParameters& p = table.GetOpenView()->GetParameters();
        std::string value;
        EXPECT_TRUE(p.GetString("UniqueID", value));
        EXPECT_EQ(value, c.id);
        EXPECT_TRUE(p.GetString("SectionDecimals", value));
        EXPECT_EQ(value, c.sectionSent);
        EXPECT_TRUE(p.GetString("SpeedDecimals", value));
        EXPECT_EQ(value, c.speedSent);
        EXPECT_TRUE(p.GetString("LiveSectionDecimals", value));
        EXPECT_EQ(value, "1");
        // Private, unlike the label's view: two tables on the same run do not share one.
        EXPECT_TRUE(table.GetOpenView()->IsPrivate());
    }

    auto table = MakeTable();
    CTTView* first = table->GetOpenView();
    table->SetViewSettings("lgView_RaceResults", "lgHeader_Pos", 1, 0);
    EXPECT_EQ(table->GetOpenView(), first) << "the same four settings change nothing";
    // Only the third setting changes, from ascending to descending.
    table->SetViewSettings("lgView_RaceResults", "lgHeader_Pos", 0, 0);
    EXPECT_NE(table->GetOpenView(), first) << "the sort direction alone reopens";
    EXPECT_FALSE(table->GetOpenView()->IsSortAscending());
    table->SetViewSettings("", "lgHeader_Pos", 0, 0);
    EXPECT_EQ(table->GetOpenView(), nullptr) << "no name, no view";
}

// 230 pixels, header 30, rows 20: ten rows a page; 25 rows page at 0, 10, 20 and 0 again, a page
// turning after 10 s without a row update; every row update starts the 10 s again.
TEST_F(ResultListCtrlTest, PagesTurnOnThePackageClockAndEveryRowUpdateRestartsTheInterval)
{
    // The clock stands at 1000 s before the table is made and fed, so the times below count from
    // there.
    ManualClock clock(1000 * kSecond);
    auto table = MakeTable({{"paging=\"0\"", "paging=\"10\""}});
    Feed(*table, {}, Rows(25));
    // Row 0 is the top row of the page shown and column 1 the position, so "11" means that page 1
    // is up.
    const auto firstShown = [&] { return table->GetCellText(0, 1); };
    EXPECT_EQ(firstShown(), "1");
    // A page turns only when more than 10 s have passed. At exactly 10 s it stays, one step later
    // it turns. At 20 s the new page has stood for one step less than 10 s.
    const std::pair<int64_t, const char*> ticks[] = {
        {10 * kSecond, "1"},       // not later than the page time yet
        {10 * kSecond + 1, "11"},  // page 1
        {20 * kSecond, "11"},
    };
    for (const auto& [at, shown] : ticks) {
        clock.Set(1000 * kSecond + at);
        table->OnTick();
        EXPECT_EQ(firstShown(), shown) << at;
    }
    // A row update at 25 s: the next page comes 10 s after it, not at 30 s.
    clock.Set(1025 * kSecond);
    // Row 3 is not on the page shown, which holds 11 to 20, and its update still restarts the
    // interval.
    Writer().ApplyChanged(*table->GetOpenView(), {}, {Row(3)});
    // Without the update the page would have turned before 31 s. Counted from 25 s it turns one
    // step after 35 s, to the last page with rows 21 to 25. The interval from there ends at 45 s +
    // 1, so + 2 is the first tick that turns again, back to page 0.
    const std::pair<int64_t, const char*> later[] = {
        {31 * kSecond, "11"}, {35 * kSecond, "11"}, {35 * kSecond + 1, "21"}, {45 * kSecond + 2, "1"}};
    for (const auto& [at, shown] : later) {
        clock.Set(1000 * kSecond + at);
        table->OnTick();
        EXPECT_EQ(firstShown(), shown) << at;
    }
    EXPECT_EQ(table->GetPageIndex(), 0) << "after the last page the first";

    // A view that updates every second never turns its page.
    for (int s = 46; s < 80; ++s) {
        // One update per second from 46 s to 79 s, far longer than the 10 s. Each one comes before
        // its tick, so the time since the last update is 0 when the tick looks.
        clock.Set(1000 * kSecond + s * kSecond);
        Writer().ApplyChanged(*table->GetOpenView(), {}, {Row(4)});
        table->OnTick();
    }
    EXPECT_EQ(table->GetPageIndex(), 0);
}

TEST_F(ResultListCtrlTest, HeaderRowsAndSpecialColoursOnThePixels)
{
    auto table = MakeTable();
    Feed(*table, {}, Rows(4));
    // Competitor 2 drove a personal best.
    CTTView& view = *table->GetOpenView();
    // Index 1 in the view's order is competitor 2, painted in the band from 50 to 69. The
    // attribute is set after Feed, on a cell that the rows have created.
    view.GetCell(*view.GetOrderedRows()[1], "lgHeader_BestTm")->SetAttribute(3);
    const QImage image = PaintControl(*table, 360, 230);
    SaveImage(image, "ResultListCtrl_header_rows_best_lap");

    // The header text is chosen in steps: a name that is a language key is translated, another
    // name is used as it is, and an empty name gives way to the caption in the view. An index past
    // the five columns gives an empty text.
    EXPECT_EQ(table->GetColumnHeaderText(1), "Position") << "a language key, translated";
    EXPECT_EQ(table->GetColumnHeaderText(2), "Nr.") << "a plain text as written";
    EXPECT_EQ(table->GetColumnHeaderText(3), "Name") << "the view's caption";
    EXPECT_EQ(table->GetColumnHeaderText(9), "");
    // Rows start at 30 and are 20 high, so y 31, 51, 71 and 91 are the second pixel lines of the
    // four fed rows and 111 lies in the first empty slot. The columns end at 320.
    const std::pair<QPoint, COLORREF> probes[] = {
        {{1, 1}, kHeaderBg},
        {{355, 1}, kTableBg} /* the filler has no colours */,
        {{1, 25}, kTableBg} /* below the cells */,
        {{1, 31}, kEvenBg},
        {{1, 51}, kOddBg},
        {{1, 71}, kEvenBg},
        {{1, 91}, kOddBg},
        {{1, 111}, kEvenBg} /* empty slots keep their backgrounds */,
        {{340, 40}, kTableBg} /* past the columns */,
    };
    for (const auto& [point, colour] : probes)
        EXPECT_EQ(PixelAt(image, point.x(), point.y()), colour) << point.x() << "," << point.y();
    // The best lap's text in the special colour, the others' not.
    EXPECT_GT(CountIn(image, 50, 20, Near(kBest), 240, 320), 10);
    // The columns start at 0, 30, 90, 130 and 240, so 240 to 320 is the time column, and this band
    // is competitor 1's.
    EXPECT_EQ(CountIn(image, 30, 20, Near(kBest), 240, 320), 0);
    EXPECT_GT(CountIn(image, 30, 20, Near(RGB(224, 224, 224)), 240, 320), 10);
    EXPECT_GT(CountIn(image, 0, 20, Near(RGB(255, 255, 255)), 30, 110), 10) << "the header's text";
}

TEST_F(ResultListCtrlTest, RowsStartAtTheBottomWhenAsked)
{
    // The edit also removes the paging attribute. An absent integer reads 0, so paging stays off.
    auto table = MakeTable({{"paging=\"0\"", "startatbottom=\"1\""}});
    Feed(*table, {}, Rows(3));
    CTTView& view = *table->GetOpenView();
    // Three different attributes make the rows recognisable by colour alone, without reading any
    // text from the image.
    const uint8_t attributes[] = {3, 4, 6};
    for (int i = 0; i < 3; ++i)
        view.GetCell(*view.GetOrderedRows()[static_cast<size_t>(i)], "lgHeader_Name")->SetAttribute(attributes[i]);
    const QImage image = PaintControl(*table, 360, 230);
    SaveImage(image, "ResultListCtrl_start_at_bottom");
    // Row 0 in the lowest slot (210), row 1 above it, row 2 two slots above.
    const std::pair<int, COLORREF> bands[] = {{210, kBest}, {190, kOverall}, {170, kWorse}};
    // Ten slots of 20 fit below the header, the lowest from 210 to 229. Every band must show its
    // own colour and neither of the other two, so swapped rows fail as well.
    for (const auto& [top, colour] : bands) {
        EXPECT_GT(CountIn(image, top, 20, Near(colour), 130, 240), 10) << top;
        for (const auto& [other, otherColour] : bands)
            if (other != top) {
                EXPECT_EQ(CountIn(image, top, 20, Near(otherColour), 130, 240), 0) << top << " " << other;
            }
    }
    // Even and odd count upwards from the lowest slot: 210 even, 190 odd, 170 even, 150 odd. The
    // empty slots go on with the same pattern.
    EXPECT_EQ(PixelAt(image, 1, 211), kEvenBg) << "the first row drawn is even";
    EXPECT_EQ(PixelAt(image, 1, 191), kOddBg);
    EXPECT_EQ(PixelAt(image, 1, 151), kOddBg) << "empty slots above";
}

TEST_F(ResultListCtrlTest, MarkerPicturesFollowTheRowHeight)
{
    struct SCase {
        int height;
        int size;  // 0: none
    };
    // The pairs stand on both sides of the two limits: up to 10 there is no picture, from 11 to 40
    // it has 16 pixels, from 41 on 48.
    const SCase cases[] = {{10, 0}, {11, 16}, {40, 16}, {41, 48}};
    for (const SCase& c : cases) {
        auto table = MakeTable({{"fixed_rowheight=\"20\"", "fixed_rowheight=\"" + std::to_string(c.height) + "\""}});
        // Three rows with markers 1, 8 and 3. The probes below look for the green of marker 1 in
        // the first row.
        Feed(*table, {}, {Row(1, 1), Row(2, 8), Row(3, 3)});
        ASSERT_EQ(table->GetRowHeight(), c.height);
        const QImage image = PaintControl(*table, 360, 230);
        SaveImage(image, "ResultListCtrl_marker_rows_" + std::to_string(c.height));
        // Status 1, a green disc, drawn at (2, 31) in its size.
        const auto green = [](COLORREF p) { return GetGValue(p) > 120 && GetRValue(p) < 100 && GetBValue(p) < 120; };
        // Covers the marker column, 30 wide, over 48 lines, enough for the large picture. With
        // rows of 10 it takes in the three fed rows, so none of them may show green.
        const int seen = CountIn(image, 31, 48, green, 0, 30);
        if (c.size == 0) {
            EXPECT_EQ(seen, 0) << c.height;
            continue;
        }
        // The middle of the picture: (10, 39) for 16 pixels and (26, 55) for 48.
        EXPECT_TRUE(green(PixelAt(image, 2 + c.size / 2, 31 + c.size / 2))) << c.height;
        // Two pixels past its right edge, which tells 16 from 48: at x 20 the large picture would
        // still be green.
        EXPECT_FALSE(green(PixelAt(image, 2 + c.size + 2, 31 + c.size / 2))) << c.height;
    }
}

TEST_F(ResultListCtrlTest, AnInformationRowSpansTheTableInItsBackground)
{
    // The information text and the rows belong together by the group number 5. Without showgroups
    // the table would not be asked for these extra rows.
    auto table = MakeTable({{"showgroups=\"0\"", "showgroups=\"1\""}});
    Feed(*table, {{5, "Group A"}}, {Row(1, 0, 5), Row(2, 0, 5)});
    const QImage image = PaintControl(*table, 360, 230);
    SaveImage(image, "ResultListCtrl_information_row");
    // Row 0 is the blank separator, row 1 the group's text, rows 2 and 3 the competitors.
    EXPECT_EQ(PixelAt(image, 1, 31), kTableBg) << "the blank separator draws nothing";
    // x 300 lies in the last column, far from the text at the left, so it shows that no cell
    // background is painted across this row.
    EXPECT_EQ(PixelAt(image, 300, 52), kTableBg) << "the text row in the table's background";
    EXPECT_GT(CountIn(image, 50, 20, Near(RGB(224, 224, 224)), 0, 100), 10) << "Group A";
    // The extra rows take slots 0 and 1, so the first competitor stands in slot 2, which is even.
    EXPECT_EQ(PixelAt(image, 1, 71), kEvenBg);
    // GetCellText counts the information rows too: row 2 is the first competitor.
    EXPECT_EQ(table->GetCellText(2, 3), "Driver 1");
}

// In design mode a table without columns shows the placeholder; elsewhere it shows nothing. A
// view the client destroys is forgotten at once, also in the middle of a paint.
TEST_F(ResultListCtrlTest, NoColumnsShowThePlaceholderAndAViewThatGoesIsNeverTouched)
{
    CResultListCtrl empty(nullptr, &m_theme, m_client.Comm());
    empty.SetPaneSize(360, 230);
    // Size fields are texts and are filled by hand, as no element is read here.
    empty.m_width = "360";
    empty.m_height = "230";
    empty.SetMode(CResultControl::kModePreview);
    const COLORREF fill = RGB(40, 40, 40);
    // Not one pixel may differ from the fill, so in preview mode the table's background is left
    // out too.
    EXPECT_EQ(CountIn(PaintControl(empty, 360, 230, fill), 0, 230, [&](COLORREF c) { return c != fill; }), 0);
    empty.SetMode(CResultControl::kModeDesign);
    const QImage placeholder = PaintControl(empty, 360, 230, fill);
    SaveImage(placeholder, "ResultListCtrl_placeholder");
    // The band from 100 to 129 lies around the middle of the 230 pixels.
    EXPECT_GT(CountIn(placeholder, 100, 30, [&](COLORREF c) { return c != fill; }), 100);

    auto table = MakeTable();
    Feed(*table, {}, Rows(12));
    // The table has to drop its pointer during this call. After it, reading a cell gives an empty
    // text, and painting still draws the row backgrounds.
    m_client.Comm()->DeleteAllViews();
    EXPECT_EQ(table->GetOpenView(), nullptr);
    const QImage after = PaintControl(*table, 360, 230);
    EXPECT_EQ(table->GetCellText(0, 1), "");
    EXPECT_EQ(PixelAt(after, 1, 31), kEvenBg) << "empty rows";

    // A view destroyed while the table paints: the rows after it are drawn empty.
    auto painting = MakeTable();
    Feed(*painting, {}, Rows(12));
    // Deletes the views from inside a drawing call, a moment the test could not reach from
    // outside, because Paint runs through without returning in between.
    class CDestroyingDC : public CZTLBitmapDC {
    public:
        CDestroyingDC(CRMComm* comm) : CZTLBitmapDC(360, 230, nullptr, RGB(0, 0, 0)), m_comm(comm) {}
        int DrawText(const QString& text, QRect& rect, unsigned format) override
        {
            // With 12 rows on pages of ten this text is drawn once, in the third row, so rows
            // before it are painted with the view and rows after it without.
            if (text == QStringLiteral("Driver 3"))
                m_comm->DeleteAllViews();
            // The text is still drawn after the views are gone, so the string handed to DrawText
            // must not live in a view, and the painter must not keep a row or cell pointer across
            // this call.
            return CZTLBitmapDC::DrawText(text, rect, format);
        }
        CRMComm* m_comm;
    } dc(m_client.Comm());
    painting->Paint(&dc);
    EXPECT_EQ(painting->GetOpenView(), nullptr);
    SaveImage(dc.RestoreBitmap(), "ResultListCtrl_view_gone_in_paint");
}

}  // namespace
}  // namespace ravelo::test
