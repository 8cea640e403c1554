// The JSON fragment and the XML element of a view.

#include "framework/views/TTView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

class ViewTextTest : public ::testing::Test {
protected:
    ViewTextTest() : m_view("lgView_Results", 1, true, 1, false, CParameters()) { m_observer.AttachView(&m_view); }

    void Show(const std::vector<SColumnDef>& columns, const InfoTexts& info, const std::vector<SRowDef>& rows)
    {
        const CViewWriter writer(columns);
        writer.ApplyLayout(m_view);
        writer.ApplyWhole(m_view, info, rows);
    }

    CTTView m_view;
    CRecordingObserver m_observer;
};

const std::vector<SColumnDef> kPosName{{"lgHeader_Pos", kCellInteger, "Pos"}, {"lgHeader_Name", kCellString, "Name"}};

TEST_F(ViewTextTest, ColumnsAndOrderedRows)
{
    Show(kPosName, {}, {{1, 0, {"1", "Ann"}}, {2, 0, {"2", "Bob"}}});
    EXPECT_EQ(m_view.ToJson(), R"("columns":["_Pos","_Name"],"rows":[["1","Ann"],["2","Bob"]])");
    EXPECT_EQ(m_view.ToXml(),
              "<table><columns lgHeader_Pos=\"Pos\" lgHeader_Name=\"Name\" />"
              "<row lgHeader_Pos=\"1\" lgHeader_Name=\"Ann\" />"
              "<row lgHeader_Pos=\"2\" lgHeader_Name=\"Bob\" /></table>");
    // The reused text gives the same again, and follows the table.
    EXPECT_EQ(m_view.ToJson(), R"("columns":["_Pos","_Name"],"rows":[["1","Ann"],["2","Bob"]])");
    m_view.SetSortColumn("lgHeader_Pos", false);
    EXPECT_EQ(m_view.ToJson(), R"("columns":["_Pos","_Name"],"rows":[["2","Bob"],["1","Ann"]])");
}

TEST_F(ViewTextTest, EmptyTables)
{
    Show(kPosName, {}, {});
    EXPECT_EQ(m_view.ToJson(), R"("columns":["_Pos","_Name"],"rows":[])");
    EXPECT_EQ(m_view.ToXml(), "<table><columns lgHeader_Pos=\"Pos\" lgHeader_Name=\"Name\" /></table>");
    Show({}, {}, {{1, 0, {}}, {2, 0, {}}});
    EXPECT_EQ(m_view.ToJson(), R"("columns":[],"rows":[[],[]])");
    EXPECT_EQ(m_view.ToXml(), "<table><columns /><row /><row /></table>");

    CTTView fresh("v", 2, false, 0, false, CParameters());
    EXPECT_EQ(fresh.ToJson(), R"("columns":[],"rows":[])");
    EXPECT_EQ(fresh.ToXml(), "<table><columns /></table>");
}

TEST_F(ViewTextTest, TextsAreEscaped)
{
    // Texts stored in an older code page are repaired to UTF-8 in both forms; in XML, line breaks and
    // TABs are references and other control characters are left out.
    Show({{"k", kCellString, "A & <B>"}}, {},
         {{1, 0, {"say \"hi\" C:\\x"}}, {2, 0, {"tab\there\r\nline"}}, {3, 0, {"a<b & 'c'"}}, {4, 0, {"Gro\xDF\x1A"}}});
    EXPECT_EQ(m_view.ToJson(), R"("columns":["k"],"rows":[["say \"hi\" C:\\x"],["tab\u0009here\u000D\u000Aline"],)"
                               R"(["a<b & 'c'"],["Gro)"
                               "\xEF\xBF\xBD"
                               R"(\u001A"]])");
    EXPECT_EQ(m_view.ToXml(),
              "<table><columns k=\"A &amp; &lt;B&gt;\" />"
              "<row k=\"say &quot;hi&quot; C:\\x\" /><row k=\"tab&#9;here&#13;&#10;line\" />"
              "<row k=\"a&lt;b &amp; &apos;c&apos;\" /><row k=\"Gro\xEF\xBF\xBD\" /></table>");
}

// Keys that are no XML names (the debug lap view's, a quote) are written as names all the same,
// each once per element, and the file reads back in an XML reader.
TEST_F(ViewTextTest, EveryKeyBecomesAnXmlName)
{
    Show({{"Tx TOD", kCellString, "T"},
          {"Elap. Time", kCellString, "E"},
          {"SF     (257)", kCellString, "S"},
          {"say \"x\"", kCellString, "Q"},
          {"Tx_TOD", kCellString, "U"},
          {"1st", kCellString, "F"},
          {"lgHeader_Pos", kCellString, "P"}},
         {}, {{1, 0, {"a", "b", "c", "d", "e", "f", "g"}}});
    const std::string xml = m_view.ToXml();
    EXPECT_EQ(
        xml,
        "<table><columns Tx_TOD=\"T\" Elap._Time=\"E\" SF______257_=\"S\" say__x_=\"Q\" Tx_TOD_2=\"U\" _1st=\"F\" "
        "lgHeader_Pos=\"P\" />"
        "<row Tx_TOD=\"a\" Elap._Time=\"b\" SF______257_=\"c\" say__x_=\"d\" Tx_TOD_2=\"e\" _1st=\"f\" "
        "lgHeader_Pos=\"g\" /></table>");
    if (!HaveXmllint())
        GTEST_SKIP() << "no xmllint";
    TempFolder folder;
    const std::string path = folder.Path() + "/view.xml";
    std::ofstream(path) << xml;
    std::string messages;
    EXPECT_TRUE(XmllintAccepts(path, messages)) << messages;
}

// The words are taken out of keys and cell texts alike, exactly as taking them
// out of the whole fragment would.
TEST_F(ViewTextTest, PrefixWordsLeaveTheWholeFragment)
{
    const std::vector<std::string> texts = {
        "lgLabel_Laps",
        "3 lgLabel",
        "lgobsHeader_Gap",
        "lglgHeaderHeader",
        "lgobslgHeaderHeader",
        "x\"lgHeader\\",
        "\tlgLabel\n",
        "lg",
        "lgHeaderlgLabellgobsHeader",
        "no prefix",
    };
    std::vector<SRowDef> rows;
    std::string whole = R"("columns":["lgHeader_K","lgobsHeader_L"],"rows":[)";
    for (size_t i = 0; i < texts.size(); ++i) {
        rows.push_back({static_cast<uint32_t>(i + 1), 0, {texts[i], "lgLabel"}});
        whole += (i > 0 ? ",[\"" : "[\"") + EscapeJson(texts[i]) + "\",\"lgLabel\"]";
    }
    whole += "]";
    for (const char* word : {"lgHeader", "lgobsHeader", "lgLabel"})
        ReplaceAll(whole, word, "");
    Show({{"lgHeader_K", kCellString}, {"lgobsHeader_L", kCellString}}, {}, rows);
    EXPECT_EQ(m_view.ToJson(), whole);
    // The XML keeps keys and texts as they are.
    EXPECT_NE(m_view.ToXml().find("<row lgHeader_K=\"lgLabel_Laps\" lgobsHeader_L=\"lgLabel\" />"), std::string::npos);
}

TEST_F(ViewTextTest, FilteredRowsAreLeftOutAndSeparatorsAreEmptyRows)
{
    Show(kPosName, {{1, "Group A"}}, {{1, 1, {"1", "Ann"}}, {2, 1, {"2", "Bob"}}});
    m_view.SetFilter({"lgHeader_Name"}, {"Bob"}, 0, false);
    EXPECT_EQ(m_view.ToJson(), R"("columns":["_Pos","_Name"],"rows":[["",""],["",""],["2","Bob"]])");
    EXPECT_EQ(m_view.ToXml(),
              "<table><columns lgHeader_Pos=\"Pos\" lgHeader_Name=\"Name\" />"
              "<row lgHeader_Pos=\"\" lgHeader_Name=\"\" /><row lgHeader_Pos=\"\" lgHeader_Name=\"\" />"
              "<row lgHeader_Pos=\"2\" lgHeader_Name=\"Bob\" /></table>");
}

TEST_F(ViewTextTest, RawRowsShowEmptyCells)
{
    CTTView raw("v", 3, false, 0, true, CParameters());
    CRecordingObserver observer;
    observer.AttachView(&raw);
    const CViewWriter writer(kPosName);
    writer.ApplyLayout(raw);
    writer.ApplyWhole(raw, {}, {{1, 0, {"1", "Ann"}}});
    EXPECT_EQ(raw.ToJson(), R"("columns":["_Pos","_Name"],"rows":[["",""]])");
    EXPECT_EQ(raw.FindRow(1)->GetRawBytes().size(), raw.FindRow(1)->GetRawLength());
    raw.SetSortColumn("lgHeader_Name", true);  // sorting finds no cells and keeps the row
    EXPECT_EQ(OrderedLabels(raw), "1");
}

}  // namespace
}  // namespace ravelo::test
