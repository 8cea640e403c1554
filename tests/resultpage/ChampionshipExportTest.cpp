// The standings export: an entry's totals, drops and gaps, its events matched to the rounds by
// position (an empty event for a round it missed), the footer lines and the drops left out when
// every result counts; the declaration first and a text that xmllint takes.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/championship/Championship.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::Championship {
namespace {

// Three rounds of one result each; number 1 rides all three (20, 20 and 1.5 points), number 2
// misses round 2.
CChampionship Season(int validmethod)
{
    CChampionship c(nullptr, nullptr, 1, -1);
    c.id = "x1";
    c.footer2 = "two";
    c.validmethod = validmethod;
    c.validcount = 2;
    // One line per round, one column per competitor; -1 marks a missed round, for which the loop
    // below adds no record at all.
    const double points[3][2] = {{20, 4}, {20, -1}, {1.5, 3}};
    for (int r = 0; r < 3; ++r) {
        CRound* round = c.AddRound();
        round->name = "R" + std::to_string(r + 1);
        CResult* result = round->AddResult();
        // Result ids run from 0 here, and GetOrAddResultRow(r) uses the same number, so each row
        // belongs to the one result of its round.
        result->id = r;
        result->name = "Heat";
        result->shortname = "He";
        for (int n = 0; n < 2; ++n) {
            if (points[r][n] < 0)
                continue;
            CCompetitor* record = round->AddCompetitor();
            record->no = std::to_string(n + 1);
            record->position = std::to_string(n + 1);
            CResultRow* row = record->GetOrAddResultRow(r);
            row->points = points[r][n];
            row->position = std::to_string(n + 1);
        }
    }
    // The standings are worked out from the finished rounds, so this comes after the last record;
    // the tests export straight afterwards.
    c.Calculate();
    return c;
}

// The values stay text, so an attribute that is empty or absent can be told from one that says
// "0".
struct SEvent {
    std::string points;
    std::string position;
    std::string dropped;
    std::vector<std::string> results;  // "points/position/dropped"
};

struct SCompetitor {
    std::string no;
    std::string total;
    std::string dropped;
    std::string diff;
    std::string gap;
    bool hasDropped = false;
    std::vector<SEvent> events;
};

// Walks the exported text into plain structs. The footer is set as soon as the championship
// element is found, before the competitors are looked for, so it is filled even when the list
// comes back empty; without that element it keeps the caller's value.
std::vector<SCompetitor> Competitors(const std::string& text, std::string& footer)
{
    CXmlDocument document;
    document.SetDocumentUtf8(text);
    std::vector<SCompetitor> competitors;
    if (!document.FindElementUtf8("championship"))
        return competitors;
    footer = document.GetAttributeText("footer");
    if (!document.FindElementUtf8("competitors"))
        return competitors;
    // Finding looks among the elements of the current level. Each EnterElement in the loops has
    // its LeaveElement, so that the next find goes on after the competitor or event just read and
    // not inside it.
    document.EnterElement();
    while (document.FindElementUtf8("competitor")) {
        SCompetitor c{document.GetAttributeText("no"),
                      document.GetAttributeText("total"),
                      document.GetAttributeText("dropped"),
                      document.GetAttributeText("diff"),
                      document.GetAttributeText("gap"),
                      document.HasAttribute(u"dropped"),
                      {}};
        document.EnterElement();
        while (document.FindElementUtf8("event")) {
            SEvent e{document.GetAttributeText("points"),
                     document.GetAttributeText("position"),
                     document.GetAttributeText("dropped"),
                     {}};
            document.EnterElement();
            while (document.FindElementUtf8("result"))
                e.results.push_back(document.GetAttributeText("points") + "/" + document.GetAttributeText("position") +
                                    "/" + document.GetAttributeText("dropped"));
            document.LeaveElement();
            c.events.push_back(e);
        }
        document.LeaveElement();
        competitors.push_back(c);
    }
    return competitors;
}

TEST(ChampionshipExportTest, EntriesCarryTheirPointsPerRoundAndResultMatchedByPosition)
{
    CChampionship c = Season(CChampionship::kValidEvents);
    const std::string text = c.GetStandingsXml();
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><championship", 0), 0u);
    EXPECT_LT(text.find("<events"), text.find("<competitors"));
    std::string footer;
    const std::vector<SCompetitor> competitors = Competitors(text, footer);
    // Only footer2 is set; the empty first and third lines still leave their line breaks around
    // it.
    EXPECT_EQ(footer, "\ntwo\n");
    ASSERT_EQ(competitors.size(), 2u);
    const SCompetitor& leader = competitors[0];
    EXPECT_EQ(leader.no, "1");
    // With validcount 2 the best two of 20, 20 and 1.5 count, which gives 40.
    EXPECT_EQ(leader.total, "40") << "41.5 less the 1.5 dropped";
    EXPECT_EQ(leader.dropped, "1.5");
    EXPECT_EQ(leader.diff, "0");
    EXPECT_EQ(leader.gap, "0");
    ASSERT_EQ(leader.events.size(), 3u);
    EXPECT_EQ(leader.events[2].dropped, "true");
    // Under this method the drop is marked on the event; the result inside it has points and
    // position but an empty third part.
    EXPECT_EQ(leader.events[2].results, std::vector<std::string>{"1.5/1/"});
    EXPECT_EQ(leader.events[0].points, "20");
    const SCompetitor& second = competitors[1];
    // Number 2 has 4 + 3 = 7 points, and 40 - 7 = 33. With only two rounds ridden, both count.
    EXPECT_EQ(second.diff, "33");
    ASSERT_EQ(second.events.size(), 3u) << "one event per round, also for the one missed";
    // The three texts joined are empty only if each of them is, so one comparison checks all
    // three.
    EXPECT_EQ(second.events[1].points + second.events[1].position + second.events[1].dropped, "");
    EXPECT_EQ(second.events[1].results, std::vector<std::string>{"//"}) << "one empty result per result";
    EXPECT_EQ(second.events[0].results, std::vector<std::string>{"4/2/"});

    if (!test::HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    // Three top-level elements: xmllint judges them inside a wrapper.
    test::TempFolder folder;
    const std::string path = folder.Path() + "/export.xml";
    // XML allows one root element and a declaration only at the very start, so the declaration is
    // cut off after "?>" and the rest is wrapped. The temporary stream closes here, before xmllint
    // reads the file.
    std::ofstream(path, std::ios::binary) << "<export>" << text.substr(text.find("?>") + 2) << "</export>";
    std::string messages;
    EXPECT_TRUE(test::XmllintAccepts(path, messages)) << messages;
}

TEST(ChampionshipExportTest, WhenEveryResultCountsNothingSaysDropped)
{
    CChampionship all = Season(CChampionship::kValidAll);
    const std::string text = all.GetStandingsXml();
    // Searches the whole text, so neither an attribute name nor a value may contain the word, on
    // any level.
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    std::string footer;
    // validcount is still 2 here but has no effect: 20 + 20 + 1.5 = 41.5.
    EXPECT_EQ(Competitors(text, footer)[0].total, "41.5");

    CChampionship empty(nullptr, nullptr, 1, -1);
    empty.Calculate();
    const std::string none = empty.GetStandingsXml();
    // Starts with a value the export cannot produce here: if the championship element were
    // missing, "unset" would remain and the check below would fail.
    std::string emptyFooter = "unset";
    EXPECT_TRUE(Competitors(none, emptyFooter).empty());
    EXPECT_EQ(emptyFooter, "") << "no footer lines";
}

}  // namespace
}  // namespace ravelo::Championship
