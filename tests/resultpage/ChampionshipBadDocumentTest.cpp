// Documents that no console wrote: cut short anywhere, 50 MB large, with another root, with bytes
// that are no UTF-8, with absurd numbers. The reader takes what stands in them by its rules and
// nothing else; a calculation of what it read runs; nothing crashes.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/championship/Championship.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo::Championship {
namespace {

bool IsValidUtf8(const std::string& text)
{
    const auto* cursor = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = cursor + text.size();
    while (cursor < end)
        if (CXmlDocument::DecodeUtf8Char(cursor, end) < 0)
            return false;
    return true;
}

// Reads the text into the championship and calculates; the championship for a look.
CChampionship& ReadInto(CChampionship& c, const std::string& text)
{
    CXmlDocument document;
    document.SetDocumentUtf8(text);
    c.ReadXml(document);
    c.Calculate();
    return c;
}

std::string Document(int rounds)
{
    CChampionship c(nullptr, nullptr, 1, -1);
    c.name = "Cup";
    c.season = "2026";
    c.validmethod = CChampionship::kValidRuns;
    c.validcount = 2;
    for (int r = 0; r < rounds; ++r) {
        CRound* round = c.AddRound();
        round->name = "Round " + std::to_string(r);
        CResult* result = round->AddResult();
        result->id = r;
        result->name = "Final";
        for (int n = 1; n <= 3; ++n) {
            CCompetitor* record = round->AddCompetitor();
            record->no = std::to_string(n);
            record->position = std::to_string(n);
            CResultRow* row = record->GetOrAddResultRow(r);
            row->points = 10.0 / n;
            row->position = record->position;
        }
    }
    CXmlDocument document;
    c.WriteXml(document);
    return document.GetDocumentText();
}

TEST(ChampionshipBadDocumentTest, ADocumentCutShortAnywhereReadsWhatStandsBeforeTheCut)
{
    const std::string whole = Document(3);
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        CChampionship c(nullptr, nullptr, 1, -1);
        c.AddRound();
        ReadInto(c, whole.substr(0, length));
        EXPECT_LE(c.GetRoundCount(), 3);
        EXPECT_LE(c.GetStandingCount(), 3);
        if (c.name.empty()) {
            EXPECT_EQ(c.GetRoundCount(), 0) << "no championship read, no rounds kept";
        }
    }
}

TEST(ChampionshipBadDocumentTest, OtherRootsBadBytesAndAbsurdNumbersKeepToTheReadersRules)
{
    const struct {
        const char* what;
        std::string text;
        const char* name;  // after reading into a championship named "kept"
        int rounds;
    } cases[] = {
        {"another root", "<round name=\"R\"><result id=\"1\" name=\"Final\"/></round>", "kept", 0},
        {"a championship below another root", "<rounds><championship name=\"deep\"/></rounds>", "kept", 0},
        {"no XML", "championship name=\"Cup\"", "kept", 0},
        {"empty", "", "kept", 0},
        {"bytes that are no UTF-8",
         "<championship name=\"C\xC3\x28\xFF\xFE\"><round name=\"\xED\xA0\x80\"/></championship>", nullptr, -1},
        {"absurd numbers",
         "<championship name=\"Big\" validmethod=\"validruns\" validcount=\"99999999999999999999\">"
         "<round><result id=\"4294967296\" name=\"F\"/>"
         "<competitor no=\"1\" position=\"99999999999999999\" tiesolver=\"-99999999999999\">"
         "<resultrow id=\"4294967296\" points=\"1e999\" position=\"-5\" qualified=\"77777777777\"/>"
         "<resultrow id=\"4294967296\" points=\"nan\" position=\"x\"/></competitor>"
         "<competitor no=\"2\"><resultrow id=\"0\" points=\"-1e308\"/></competitor></round></championship>",
         "Big", 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CChampionship c(nullptr, nullptr, 1, -1);
        c.name = "kept";
        c.AddRound();
        ReadInto(c, k.text);
        if (k.name != nullptr) {
            EXPECT_EQ(c.name, k.name);
        } else {
            EXPECT_TRUE(IsValidUtf8(c.name)) << "whatever is read is UTF-8";
        }
        if (k.rounds >= 0) {
            EXPECT_EQ(c.GetRoundCount(), k.rounds);
        }
        // The standings page and the export of what was read are UTF-8 and complete.
        const std::string page = c.GetStandingsHtml(true, true);
        EXPECT_TRUE(IsValidUtf8(page));
        EXPECT_NE(page.find("</html>"), std::string::npos);
        EXPECT_TRUE(IsValidUtf8(c.GetStandingsXml()));
    }
}

TEST(ChampionshipBadDocumentTest, AFiftyMegabyteDocumentIsReadWholeAndAStartTagBeyondTheParsersLimitNotAtAll)
{
    // Over 50 MB: rounds of three records, and a name of 2 MB.
    std::string text = Document(200000);
    const std::string name(2u << 20, 'n');
    text.replace(text.find("name=\"Cup\""), 10, "name=\"" + name + "\"");
    ASSERT_GT(text.size(), 50u << 20);
    CChampionship c(nullptr, nullptr, 1, -1);
    const auto started = std::chrono::steady_clock::now();
    ReadInto(c, text);
    EXPECT_EQ(c.GetRoundCount(), 200000);
    EXPECT_EQ(c.GetStandingCount(), 3);
    EXPECT_EQ(c.name.size(), name.size());
    ASSERT_NE(c.GetFirstStanding(), nullptr);
    EXPECT_EQ(c.GetFirstStanding()->GetNetPoints(true), 20) << "the best two rows count";
    // Generous for sanitizer builds on a loaded machine; a quadratic reader would take hours.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(4));

    // A start tag of more than 4 M characters is more than the parser takes: the document is no
    // championship, so the rounds go and the settings stay.
    CChampionship kept(nullptr, nullptr, 1, -1);
    kept.name = "kept";
    kept.AddRound();
    ReadInto(kept, "<championship name=\"" + std::string(5u << 20, 'n') + "\"><round/></championship>");
    EXPECT_EQ(kept.name, "kept");
    EXPECT_EQ(kept.GetRoundCount(), 0);
}

}  // namespace
}  // namespace ravelo::Championship
