// A championship's document: what the writer puts in (option words, "validcount" and "dqaszero"
// only where the valid method uses them, tie orders only when set, points in the short number
// form), what the reader takes from a document (absent values, unknown words, short names by
// characters, the elements it passes over) and a write, read and write that gives the same text,
// which xmllint accepts.

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/championship/Championship.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::Championship {
namespace {

// Serialises into a fresh document each time, so two calls can be compared as whole texts with
// nothing left over from an earlier write.
std::string Written(const CChampionship& championship)
{
    CXmlDocument document;
    championship.WriteXml(document);
    return document.GetDocumentText();
}

// The championship comes in by value and goes out as the result. The default starts empty; a test
// can pass a filled one instead to see which values a read replaces and which it leaves alone.
CChampionship Read(const std::string& text, CChampionship championship = CChampionship(nullptr, nullptr, 1, -1))
{
    CXmlDocument document;
    document.SetDocumentUtf8(text);
    championship.ReadXml(document);
    return championship;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A championship of two rounds, every field set.
CChampionship Season()
{
    CChampionship c(nullptr, nullptr, 1, -1);
    c.id = "2811126101234";
    // Quotes, angle brackets and the ampersand in footer3 must be escaped in XML, and "Zoë" needs
    // UTF-8, so the round trip covers both.
    c.name = "Club \"Cup\" <2026>";
    c.season = "2026";
    c.classname = "Open";
    c.sort = CChampionship::kLessPoints;
    c.tie = CChampionship::kPointsLastRun;
    c.duplicate = CChampionship::kDuplicateName;
    c.validmethod = CChampionship::kValidRuns;
    // validcount and dqaszero are both set here, so whether they show up in the text depends on
    // the valid method and not on their values.
    c.validcount = 3;
    c.dqaszero = true;
    c.footer1 = "Organised by the club";
    c.footer3 = "Zoë & co";
    for (int r = 1; r <= 2; ++r) {
        CRound* round = c.AddRound();
        round->name = "Round " + std::to_string(r);
        round->date = "28.12.2026";
        round->date_iso_8601 = "2026-12-28";
        round->description = "Après la pluie";
        CResult* result = round->AddResult();
        // The same number, 41 for round 1 and 42 for round 2, is given to GetOrAddResultRow below;
        // it ties a competitor's row to its result.
        result->id = 40 + r;
        result->name = "Heat";
        result->shortname = "H";
        CCompetitor* record = round->AddCompetitor();
        record->firstname = "Anna";
        record->lastname = "Berg";
        record->no = "7";
        record->classname = "Open";
        record->position = std::to_string(r);
        // Gives 0 in round 1 and 1 in round 2. 0 stands for no tie order, so only the second
        // record has one to write.
        record->tiesolver = r - 1;
        CResultRow* row = record->GetOrAddResultRow(40 + r);
        row->points = 12.5 * r;
        row->position = "1";
        row->comments = "fast, clean; \"good\"";
        // Round 2 gets 0 because the reader takes an absent value as 1: only a 0 that was really
        // written survives the round trip.
        row->qualified = r == 2 ? 0 : 1;
    }
    return c;
}

// Two rounds made from two races of one event carry the event's name: listed, each shows its
// results after it; a round whose name is its own shows the name alone.
TEST(ChampionshipDocumentTest, RoundsOfOneEventAreListedWithTheirResults)
{
    CChampionship championship(nullptr, nullptr, 1, -1);
    const auto add = [&](const char* name, std::vector<const char*> results) {
        CRound* round = championship.AddRound();
        round->name = name;
        for (const char* result : results)
            round->AddResult()->name = result;
    };
    add("Spring Cup", {"Race 1"});
    add("Spring Cup", {"Race 2", "Final"});
    add("Autumn Cup", {"Race"});
    add("Unnamed", {""});
    // The names are counted in a pass of their own, since the label of a round depends on later
    // rounds too: the first "Spring Cup" needs its results only because a second one follows.
    std::map<std::string, int> names;
    for (CRound* r = championship.GetFirstRound(); r != nullptr; r = championship.GetNextRound())
        ++names[r->name];
    std::vector<std::string> labels;
    for (CRound* r = championship.GetFirstRound(); r != nullptr; r = championship.GetNextRound())
        labels.push_back(RoundLabel(*r, names[r->name] > 1));
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Spring Cup - Race 1", "Spring Cup - Race 2, Final", "Autumn Cup", "Unnamed"}));
}

TEST(ChampionshipDocumentTest, TheWriterPutsInWhatTheValidMethodUsesAndPointsInShortForm)
{
    const struct {
        int validmethod;
        bool validcount;
        // Only the method changes between the cases. 1 writes both attributes, 2 only the count,
        // and 7 has no word, so validmethod itself is missing.
        bool dqaszero;
    } methods[] = {{0, false, false}, {1, true, true}, {2, true, false}, {7, false, false}};
    for (const auto& m : methods) {
        CChampionship c = Season();
        c.validmethod = m.validmethod;
        const std::string text = Written(c);
        EXPECT_EQ(Has(text, "validcount=\"3\""), m.validcount) << m.validmethod;
        EXPECT_EQ(Has(text, "dqaszero="), m.dqaszero) << m.validmethod;
        EXPECT_EQ(Has(text, "validmethod="), m.validmethod <= 2) << "a value without a word is left out";
    }
    const struct {
        double points;
        // The form keeps six significant digits, so 1234567 turns into 1.23457e+06. Plain
        // six-digit formatting would give 5e-05 for 0.00005; the expected "0" shows that so small
        // a value is written as zero.
        const char* text;
    } points[] = {{0.00005, "points=\"0\""},
                  {-3, "points=\"-3\""},
                  {1234567, "points=\"1.23457e+06\""},
                  {12.5, "points=\"12.5\""}};
    for (const auto& p : points) {
        CChampionship c = Season();
        c.GetRound(0)->Competitors().Get(0)->Rows().Get(0)->points = p.points;
        EXPECT_TRUE(Has(Written(c), p.text)) << p.text;
    }
    const std::string text = Written(Season());
    // The first and last match are at the same place when there is one match, but also when there
    // is none; the next check rules out none.
    EXPECT_EQ(text.find("tiesolver="), text.rfind("tiesolver=")) << "only the round whose tie order is set";
    EXPECT_TRUE(Has(text, "tiesolver=\"1\""));
    // footer2 is empty in Season, so the search text stops before the bracket and fits <footer2>
    // as well as <footer2/>.
    EXPECT_LT(text.find("<footer1>"), text.find("<footer2"));
    EXPECT_LT(text.find("<footer3>"), text.find("<round"));
}

TEST(ChampionshipDocumentTest, WrittenReadAndWrittenAgainItIsTheSameAndXmllintTakesIt)
{
    const std::string first = Written(Season());
    CChampionship read = Read(first);
    // Comparing the two texts covers every written field at once; the checks below look at single
    // values in the object, which would also catch an error that reading and writing share.
    EXPECT_EQ(Written(read), first);
    EXPECT_EQ(read.GetRoundCount(), 2);
    // GetRound counts from 0 while index counts from 1, so the second round has index 2.
    EXPECT_EQ(read.GetRound(1)->index, 2);
    EXPECT_EQ(read.name, "Club \"Cup\" <2026>");
    EXPECT_EQ(read.footer3, "Zoë & co");
    EXPECT_EQ(read.GetRound(1)->Competitors().Get(0)->Rows().Get(0)->comments, "fast, clean; \"good\"");
    EXPECT_EQ(read.GetRound(1)->Competitors().Get(0)->Rows().Get(0)->qualified, 0);
    // GTEST_SKIP leaves the test at once, so the checks that need no xmllint stand before it.
    if (!test::HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    test::TempFolder folder;
    const std::string path = folder.Path() + "/championship.xml";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before xmllint opens it. Binary mode keeps the bytes as written.
    std::ofstream(path, std::ios::binary) << first;
    std::string messages;
    EXPECT_TRUE(test::XmllintAccepts(path, messages)) << messages;
}

TEST(ChampionshipDocumentTest, TheReaderTakesAbsentValuesAndUnknownWordsAsTheRulesSay)
{
    // No result has a shortname, so each gets one from its name. The rows cover qualified absent,
    // negative and 0, and points with a letter after the number.
    const std::string round =
        "<round name=\"R\"><result name=\"Round\" id=\"5\"/><result name=\"R\" id=\"6\"/>"
        "<result name=\"ÄÖx\" id=\"7\"/><competitor no=\"1\"><resultrow id=\"5\"/>"
        "<resultrow id=\"6\" qualified=\"-1\"/><resultrow id=\"7\" qualified=\"0\" "
        "points=\"2.5e1x\"/></competitor></round>";
    CChampionship c = Read(
        "<championship sort=\"Mostpoints\" tie=\"lastround\" validmethod=\"validevents\" "
        "validcount=\"2\" dqaszero=\"1\"><footer2>two</footer2>" +
        round + "</championship>");
    EXPECT_EQ(c.sort, CChampionship::kMostPoints) << "a word in other letter case is not known";
    EXPECT_EQ(c.tie, CChampionship::kLastRound);
    EXPECT_EQ(c.validcount, 2);
    EXPECT_FALSE(c.dqaszero) << "read only for validruns";
    EXPECT_EQ(c.footer1, "");
    EXPECT_EQ(c.footer2, "two");
    ASSERT_EQ(c.GetRoundCount(), 1);
    CRound& r = *c.GetRound(0);
    // ASSERT stops the test here, because the lines below use the results by index without
    // checking for null.
    ASSERT_EQ(r.GetResultCount(), 3);
    // The first two characters of the name: "Round" gives "Ro", while "R" is shorter and stays
    // whole.
    EXPECT_EQ(r.GetResult(0)->shortname, "Ro");
    EXPECT_EQ(r.GetResult(1)->shortname, "R");
    // Each of these letters takes two bytes in UTF-8, so a cut after two bytes would leave only
    // "Ä".
    EXPECT_EQ(r.GetResult(2)->shortname, "ÄÖ") << "characters, not bytes";
    CCompetitor& record = *r.Competitors().Get(0);
    EXPECT_EQ(record.tiesolver, 0);
    const auto& rows = record.Rows();
    EXPECT_EQ(rows.Get(0)->qualified, 1);
    // A negative value reads as 1, like an absent one; only the row with 0 is not qualified.
    EXPECT_EQ(rows.Get(1)->qualified, 1);
    EXPECT_EQ(rows.Get(2)->qualified, 0);
    // The number is read up to the first character that does not fit: "2.5e1x" gives 2.5e1, which
    // is 25.
    EXPECT_DOUBLE_EQ(rows.Get(2)->points, 25);

    // Records before the last result and rounds before the last footer are passed over.
    CChampionship skipped = Read(
        "<championship><round name=\"early\"/><footer1>f</footer1>"
        "<round name=\"late\"><competitor no=\"1\"/><result id=\"1\"/>"
        "<competitor no=\"2\"/></round><other/></championship>");
    // Round "early" stands before footer1 and competitor 1 before the result, so one round and one
    // record are left. The order of the elements matters to the reader.
    ASSERT_EQ(skipped.GetRoundCount(), 1);
    EXPECT_EQ(skipped.GetRound(0)->name, "late");
    ASSERT_EQ(skipped.GetRound(0)->GetCompetitorCount(), 1);
    EXPECT_EQ(skipped.GetRound(0)->Competitors().Get(0)->no, "2");

    // Without a championship element the rounds go and the settings stay.
    CChampionship kept = Read("<season name=\"x\"/>", Season());
    EXPECT_EQ(kept.GetRoundCount(), 0);
    EXPECT_EQ(kept.name, "Club \"Cup\" <2026>");
    // kLessPoints is not what the reader falls back to for an unknown sort word (kMostPoints), so
    // it shows that the setting was kept and not reset.
    EXPECT_EQ(kept.sort, CChampionship::kLessPoints);
}

}  // namespace
}  // namespace ravelo::Championship
