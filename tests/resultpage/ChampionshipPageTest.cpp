// The standings page as a browser reads it (Python's HTML parser, tests/resultpage/read_page.py):
// the round columns of each view mode, the cells of missed rounds, medals and drops, the tie marks
// and their links, the drop column, the footer rules, the container's width, a championship without
// rounds; xmllint's HTML parser takes the page, every class has its rule and every link is a
// console action. The page file is written whole, and a path that cannot be written says so.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "tests/resultpage/ChampionshipSeason.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::Championship {
namespace {

class ChampionshipPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterLanguageTable(ChampionshipLanguageTable());
        RegisterFrameworkLanguageTables();
    }

    // The lines read_page.py prints for the page.
    std::vector<std::string> Read(const std::string& page)
    {
        const std::string path = m_folder.Path() + "/page.html";
        std::ofstream(path, std::ios::binary) << page;
        std::string output;
        EXPECT_EQ(test::RunCommand(std::string(PYTHON_PATH) + " " + READER_PATH + " '" + path + "'", output), 0)
            << output;
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The lines that begin with prefix.
    std::vector<std::string> Lines(const std::string& page, const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : Read(page))
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    test::TempFolder m_folder;
};

// Names the rounds "R<n>" dated "D<n>", the results "H<k>", names the competitors, calculates.
void Finish(CChampionship& c)
{
    c.name = "Cup <A&B>";
    c.season = "2024";
    int n = 0;
    for (CRound* round = c.GetFirstRound(); round != nullptr; round = c.GetNextRound()) {
        ++n;
        round->name = "R" + std::to_string(n);
        round->date = "D" + std::to_string(n);
        for (int k = 0; k < round->GetResultCount(); ++k)
            round->GetResult(k)->shortname = "H" + std::to_string(k + 1);
        for (CCompetitor* record = round->GetFirstCompetitor(); record != nullptr;
             record = round->GetNextCompetitor()) {
            record->firstname = "First" + record->no;
            record->lastname = "Last";
        }
    }
    c.Calculate();
}

// Two rounds made from two races of one event carry the event's name: the standings' legend names
// each with its race, as the page's round list does; a round of a name of its own keeps it alone.
TEST_F(ChampionshipPageTest, TheLegendTellsTwoRoundsOfOneEventApart)
{
    CChampionship c = Season({{{"1", "1", {{10, "1"}}}}, {{"1", "1", {{10, "1"}}}}, {{"1", "1", {{10, "1"}}}}});
    Finish(c);
    const char* names[] = {"Cup", "Cup", "Spring"};
    int n = 0;
    for (CRound* round = c.GetFirstRound(); round != nullptr; round = c.GetNextRound(), ++n) {
        round->name = names[n];
        round->GetResult(0)->name = "Heat " + std::to_string(n + 1);
    }
    EXPECT_EQ(Lines(c.GetStandingsHtml(false, false), "row eventlegend"),
              (std::vector<std::string>{"row eventlegend -: td.footerdate:D1 | td.footername:Cup - Heat 1",
                                        "row eventlegend -: td.footerdate:D2 | td.footername:Cup - Heat 2",
                                        "row eventlegend -: td.footerdate:D3 | td.footername:Spring"}));
}

TEST_F(ChampionshipPageTest, RoundColumnsFollowTheViewModeAndMissedRoundsShowX)
{
    // Number 1 rides both rounds; number 2 misses the second.
    const std::vector<std::vector<SRecord>> rounds = {
        {{"1", "1", {{25, "1"}, {18, "2"}}}, {"2", "2", {{18, "2"}, {25, "1"}}}},
        {{"1", "4", {{10, "4"}, {12, "4"}}}},
    };
    const struct {
        int viewmode;
        const char* heading;  // the first header row
        const char* captions;
        const char* second;  // number 2's row
    } cases[] = {
        {CChampionship::kViewEvent, "row points header: thc6: | th.eventw25c1:D1 | th.eventw25c1:D2 | thc2:",
         "th.competitor:Pos | th.competitor:No | th.competitor:Name | th.competitor:Total | th.competitor:Diff | "
         "th.competitor:Gap | th.eventtotal:Total | th.eventtotal:Total",
         "row points odd: td.pos:2 | td.no:2 | td.name:First2 Last | td.total:43 | td.diff:22 | td.gap:22 | "
         "td.esilver:43 | td.eventtotal:x"},
        {CChampionship::kViewRun, "row points header: thc6: | th.eventw50c2:D1 | th.eventw50c2:D2 | thc2:",
         "th.competitor:Pos | th.competitor:No | th.competitor:Name | th.competitor:Total | th.competitor:Diff | "
         "th.competitor:Gap | th.result:H1 | th.result:H2 | th.result:H1 | th.result:H2",
         "row points odd: td.pos:2 | td.no:2 | td.name:First2 Last | td.total:43 | td.diff:22 | td.gap:22 | "
         "td.silver:18 | td.gold:25 | td.result:x | td.result:x"},
        {CChampionship::kViewRunEvent, "row points header: thc6: | th.eventw75c3:D1 | th.eventw75c3:D2 | thc2:",
         "th.competitor:Pos | th.competitor:No | th.competitor:Name | th.competitor:Total | th.competitor:Diff | "
         "th.competitor:Gap | th.result:H1 | th.result:H2 | th.eventtotal:Total | th.result:H1 | th.result:H2 | "
         "th.eventtotal:Total",
         "row points odd: td.pos:2 | td.no:2 | td.name:First2 Last | td.total:43 | td.diff:22 | td.gap:22 | "
         "td.silver:18 | td.gold:25 | td.esilver:43 | td.result:x | td.result:x | td.eventtotal:x"},
        {7, "row points header: thc6: | th.eventw0c0:D1 | th.eventw0c0:D2 | thc2:",
         "th.competitor:Pos | th.competitor:No | th.competitor:Name | th.competitor:Total | th.competitor:Diff | "
         "th.competitor:Gap",
         "row points odd: td.pos:2 | td.no:2 | td.name:First2 Last | td.total:43 | td.diff:22 | td.gap:22"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.viewmode);
        CChampionship c = Season(rounds);
        c.viewmode = k.viewmode;
        Finish(c);
        const std::vector<std::string> rows = Lines(c.GetStandingsHtml(false, false), "row points");
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0], k.heading);
        EXPECT_EQ(rows[1], std::string("row points -: ") + k.captions);
        EXPECT_EQ(rows[2].rfind("row points even: td.pos:1 | td.no:1 | td.name:First1 Last | td.total:65 |", 0), 0u)
            << rows[2];
        EXPECT_EQ(rows[3], k.second);
    }
}

TEST_F(ChampionshipPageTest, MedalsDropsAndPositionTextsColourTheCells)
{
    // The best result row counts: number 1's place-5 row and number 2's place-2 row are dropped;
    // number 3's rows hold a text place and an empty one.
    CChampionship runs = Season({{
        {"1", "1", {{20, "2"}, {5, "5"}}},
        {"2", "2", {{1, "2"}, {9, "6"}}},
        {"3", "3", {{0, "DNF"}, {0, ""}}},
    }});
    runs.validmethod = CChampionship::kValidRuns;
    runs.validcount = 1;
    runs.viewmode = CChampionship::kViewRun;
    Finish(runs);
    const std::string page = runs.GetStandingsHtml(false, false);
    const std::vector<std::string> rows = Lines(page, "row points");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "row points header: thc7: | th.eventw50c2:D1 | thc2:") << "the drop column";
    EXPECT_EQ(rows[2],
              "row points even: td.pos:1 | td.no:1 | td.name:First1 Last | td.total:20 | td.total:5 | "
              "td.diff:0 | td.gap:0 | td.silver:20 | td.result{color:red}:5");
    EXPECT_EQ(rows[3],
              "row points odd: td.pos:2 | td.no:2 | td.name:First2 Last | td.total:9 | td.total:1 | "
              "td.diff:11 | td.gap:11 | td.silver:1 | td.result:9")
        << "a dropped second place stays silver";
    EXPECT_EQ(rows[4].substr(rows[4].find("td.result")), "td.result:DNF | td.result{color:red}:")
        << "the empty place is kept whole, and its row dropped";
    EXPECT_NE(page.find("<td style=\"color:red\" class=\"result\">5</td>"), std::string::npos) << "style, then class";
    EXPECT_EQ(Lines(page, "row runlegend"),
              std::vector<std::string>{"row runlegend -: td.legend:Legend | td.footername:  | td.gold:1st place | "
                                       "td.footername:  | td.silver:2nd place | td.footername:  | "
                                       "td.bronze:3rd place | td.footername:  | td.dropped:Dropped"});
    EXPECT_EQ(Lines(page, "row eventlegend"),
              std::vector<std::string>{"row eventlegend -: td.footerdate:D1 | td.footername:R1"});

    // The better round counts: number 1's first round (place 1) is dropped and stays gold, in red.
    CChampionship events = Season({{{"1", "1", {{10, "1"}}}}, {{"1", "3", {{20, "3"}}}}});
    events.validmethod = CChampionship::kValidEvents;
    events.validcount = 1;
    Finish(events);
    const std::string eventPage = events.GetStandingsHtml(false, false);
    EXPECT_EQ(Lines(eventPage, "row points even"),
              std::vector<std::string>{"row points even: td.pos:1 | td.no:1 | td.name:First1 Last | td.total:20 | "
                                       "td.total:10 | td.diff:0 | td.gap:0 | td.egold{color:red}:10 | td.ebronze:20"});
    EXPECT_NE(eventPage.find("<td class=\"egold\" style=\"color:red\">10</td>"), std::string::npos)
        << "class, then style";
}

TEST_F(ChampionshipPageTest, TiesShownMarkTheirPositionsAndOfferMoveUpUnlessARuleDecided)
{
    const struct {
        const char* what;
        std::vector<std::vector<SRecord>> rounds;
        std::vector<std::string> rows;
    } cases[] = {
        {"three on equal points that no rule separates",
         {{{"1", "4", {{10, "4"}}}, {"2", "4", {{10, "4"}}}, {"3", "4", {{10, "4"}}}, {"4", "5", {{2, "5"}}}}},
         {"row points even: td: | td.tiepos:1 |", "row points odd: td:[?action=1&id=2] | td.tiepos:2 |",
          "row points even: td:[?action=1&id=3] | td.tiepos:3 |", "row points odd: td: | td.pos:4 |"}},
        {"a tie that the runs won decide",
         {{{"1", "1", {{10, "1"}}}, {"2", "2", {{10, "2"}}}}},
         {"row points even: td: | td.tiepossolved:1 |", "row points odd: td: | td.tiepossolved:2 |"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CChampionship c = Season(k.rounds);
        Finish(c);
        const std::string page = c.GetStandingsHtml(false, true);
        const std::vector<std::string> rows = Lines(page, "row points");
        ASSERT_EQ(rows.size(), k.rows.size() + 2);
        EXPECT_EQ(rows[0].rfind("row points header: thc7: |", 0), 0u) << rows[0];
        EXPECT_EQ(rows[1].rfind("row points -: th.edit:Tasks | th.competitor:Pos", 0), 0u) << rows[1];
        for (size_t i = 0; i < k.rows.size(); ++i)
            EXPECT_EQ(rows[i + 2].rfind(k.rows[i], 0), 0u) << rows[i + 2];
        // Without the tie display the same entries show plain positions and no tasks.
        const std::vector<std::string> plain = Lines(c.GetStandingsHtml(false, false), "row points even");
        EXPECT_EQ(plain[0].rfind("row points even: td.pos:1 |", 0), 0u) << plain[0];
    }
}

TEST_F(ChampionshipPageTest, HeaderFooterAndConsoleLinksAroundTheTable)
{
    CChampionship c = Season({{{"1", "1", {{10, "1"}}}}, {{"1", "1", {{10, "1"}}}}, {{"1", "1", {{10, "1"}}}}});
    c.footer2 = "two";
    Finish(c);
    const std::string page = c.GetStandingsHtml(true, false);
    EXPECT_EQ(page.rfind("<html>", 0), 0u) << "no declaration, no document type";
    EXPECT_NE(page.find("<title>Championship Standings of Cup &lt;A&amp;B&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("<div style=\"width: 800\">"), std::string::npos) << "three rounds";
    const std::vector<std::string> lines = Read(page);
    const auto divs = [&lines] {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind("div ", 0) == 0)
                found.push_back(line);
        return found;
    }();
    EXPECT_EQ(divs, (std::vector<std::string>{"div 1 info [?action=8]", "div 1 headerbig Cup <A&B>",
                                              "div 1 headerbottom", "div 1 headersmall Season: 2024",
                                              "div 1 info [?action=3]", "div 1 -", "div 0 -", "div 0 footer"}))
        << "the footer table in its div, then the footer bar after the container";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a ?action=8 - Click here to select another championship"), 1);
    std::vector<std::string> footer;
    for (const std::string& line : lines)
        if (line.rfind("row footer", 0) == 0)
            footer.push_back(line);
    EXPECT_EQ(footer, (std::vector<std::string>{"row footer -: td:", "row footer -: td:two", "row footer -: td:"}));
    for (const std::string& line : lines)
        EXPECT_TRUE(line.rfind("unstyled", 0) != 0 && line.rfind("badlink", 0) != 0) << line;

    // Without footers there is no footer table; without links no information blocks.
    c.footer2.clear();
    const std::string bare = c.GetStandingsHtml(false, false);
    EXPECT_EQ(Lines(bare, "row footer"), std::vector<std::string>{});
    EXPECT_EQ(Lines(bare, "div 1 info"), std::vector<std::string>{});

    if (!test::HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    const std::string path = m_folder.Path() + "/standings.html";
    ASSERT_TRUE(c.WriteStandingsHtml(path, true, true));
    EXPECT_EQ(test::ReadWholeFile(path), c.GetStandingsHtml(true, true));
    std::string messages;
    EXPECT_EQ(test::RunXmllint("--html --noout '" + path + "'", messages), 0) << messages;
    EXPECT_EQ(messages, "");
}

TEST_F(ChampionshipPageTest, WithoutRoundsOnlyTheHeaderAndWithoutEntriesAnEmptyTable)
{
    CChampionship empty(nullptr, nullptr, 1, -1);
    empty.name = "Empty";
    empty.season = "2025";
    EXPECT_EQ(Lines(empty.GetStandingsHtml(true, true), "div"),
              (std::vector<std::string>{"div 1 info [?action=8]", "div 1 headerbig Empty", "div 1 headerbottom",
                                        "div 1 headersmall Season: 2025",
                                        "div 1 info No event added to the championship yet. Click on 'Add event "
                                        "result' or click on the following link:",
                                        "div 1 info [?action=3]", "div 1 footer", "div 0 -"}));
    EXPECT_EQ(Lines(empty.GetStandingsHtml(false, false), "div"),
              (std::vector<std::string>{"div 1 headerbig Empty", "div 1 headerbottom", "div 1 headersmall Season: 2025",
                                        "div 1 footer", "div 0 -"}));
    EXPECT_NE(empty.GetStandingsHtml(false, false).find("<div style=\"width: 500\">"), std::string::npos)
        << "no rounds";

    CChampionship noEntries = Season({{}});
    Finish(noEntries);
    const std::string page = noEntries.GetStandingsHtml(false, false);
    EXPECT_EQ(Lines(page, "row points").size(), 2u) << "the two header rows";
    EXPECT_EQ(Lines(page, "row eventlegend").size(), 1u);

    // A long name and season stay whole; a file that cannot be opened is reported.
    empty.name = std::string(300, 'n');
    empty.season = std::string(200, 's');
    const std::string whole = empty.GetStandingsHtml(false, false);
    EXPECT_NE(whole.find("Championship Standings of " + empty.name + "</title>"), std::string::npos);
    EXPECT_NE(whole.find("  Season: " + empty.season + "</div>"), std::string::npos);
    const auto failed = empty.WriteStandingsHtml(m_folder.Path() + "/missing/page.html", false, false);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().text.find("missing/page.html"), std::string::npos) << failed.error().text;
}

}  // namespace
}  // namespace ravelo::Championship
