// The rows of the result views: the cell writers' bytes and default texts, the text helpers,
// the competitor cells against the competitor columns, and a row's own form.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/Parameters.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/support/BoundModule.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/ZoneGuard.h"

namespace ravelo::test {
namespace {

// Compares what the rows of a view write with bytes and texts spelled out by hand. The plain tests
// write cells into a CTestRow and compare its buffer through CellBytes, while the competitor tests
// go the whole way: CCompetitorView builds one row, its layout and rows are sent to a recorded
// client, and a CClientViewCopy made from these messages is read by column key. The locale and
// zone are fixed by ViewRowTest before any row is made, since the date texts depend on both. In
// the competitor tests Open must come before Text or any look at m_copy.
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
// A difference counted in laps holds their number from bit 48 upwards. The diff cell then shows "2
// " and the translated word for laps instead of a time.
constexpr int64_t kTwoLaps = int64_t{2} << 48;
// 2024-03-01 10:20:30 in the zone of the tests (CET, one hour east of UTC).
constexpr uint32_t kFirstOfMarch = 1709284830;
// A POSIX zone rule: one hour east of UTC, with summer time from the last Sunday of March to the
// last of October. The first of March is before the change, so 09:20:30 UTC reads 10:20:30.
constexpr const char* kCet = "CET-1CEST,M3.5.0,M10.5.0/3";

// Makes the abstract row usable by itself. FillCells does nothing, so the buffer holds just the
// cells a test writes.
class CTestRow : public CBaseViewRow {
public:
    using CBaseViewRow::CBaseViewRow;
    void FillCells(CBaseDataCommInterface&) override {}
};

// Takes the length explicitly because cells contain zero bytes; a string built from the pointer
// alone would end at the first of them.
std::string CellBytes(const CBaseViewRow& row)
{
    return std::string(reinterpret_cast<const char*>(row.GetData()), row.GetLength());
}

// Appends the double's bit pattern, so the comparison is exact and does not go through a decimal
// text.
Bytes& F64(Bytes& bytes, double value) { return bytes.U64(std::bit_cast<uint64_t>(value)); }

// The user's locale is the "C" one and the zone CET in every test here.
class ViewRowTest : public ::testing::Test {
protected:
    ViewRowTest()
    {
        // LC_ALL and LC_TIME take precedence over LANG, so setting LANG has an effect on dates
        // only once both are gone.
        m_env.Set("LANG", "C");
        m_env.Unset("LC_ALL");
        m_env.Unset("LC_TIME");
    }

    EnvironmentGuard m_env;
    ZoneGuard m_zone{kCet};
    CStubStore m_store;
};

// One row of the table: write puts a single cell into a new row, expected appends the bytes it
// should give, and name marks the case in a failure.
struct SCellCase {
    const char* name;
    std::function<void(CBaseViewRow&)> write;
    std::function<void(Bytes&)> expected;
};

// Most kinds write the value, the attribute byte and a text with a four-byte length: 42 with "42"
// takes 4 + 1 + 4 + 2 = 11 bytes. String and text cells put the text before the attribute. A
// running time writes its decimals before the attribute, though the call takes them the other way
// round, and a flag that is 1 if the text was given. Decimals 255 means the default, one digit
// here, and digits are cut, not rounded: 83456000 microseconds give "1:23.4".
TEST_F(ViewRowTest, EachWriterWritesItsKindsBytesAndDefaultText)
{
    // clang-format off
    const SCellCase cases[] = {
        {"dword none", [](CBaseViewRow& r) { r.WriteDWordCell(0xFFFFFFFF, 3); },
         [](Bytes& b) { b.U32(0xFFFFFFFF).U8(3).Text("-"); }},
        {"dword 42", [](CBaseViewRow& r) { r.WriteDWordCell(42, 0); }, [](Bytes& b) { b.U32(42).U8(0).Text("42"); }},
        {"dword text given", [](CBaseViewRow& r) { r.WriteDWordCell(42, 1, "x"); },
         [](Bytes& b) { b.U32(42).U8(1).Text("x"); }},
        {"integer", [](CBaseViewRow& r) { r.WriteIntegerCell(-5, 4); },
         [](Bytes& b) { b.U32(static_cast<uint32_t>(-5)).U8(4).Text("-5"); }},
        {"double zero", [](CBaseViewRow& r) { r.WriteDoubleCell(0.0, 0); },
         [](Bytes& b) { F64(b, 0.0).U8(0).Text("-"); }},
        {"double 2.5", [](CBaseViewRow& r) { r.WriteDoubleCell(2.5, 5); },
         [](Bytes& b) { F64(b, 2.5).U8(5).Text("2.500"); }},
        {"string", [](CBaseViewRow& r) { r.WriteStringCell("M\xC3\xBCller", 14); },
         [](Bytes& b) { b.Text("M\xC3\xBCller").U8(14); }},
        {"text null", [](CBaseViewRow& r) { r.WriteTextCell(nullptr, 2); }, [](Bytes& b) { b.Text("").U8(2); }},
        {"time default decimals", [](CBaseViewRow& r) { r.WriteTimeCell(83456000, 16, 255); },
         [](Bytes& b) { b.U64(83456000).U8(16).Text("1:23.4"); }},
        {"time three decimals", [](CBaseViewRow& r) { r.WriteTimeCell(83456000, 16, 3); },
         [](Bytes& b) { b.U64(83456000).U8(16).Text("1:23.456"); }},
        {"time none", [](CBaseViewRow& r) { r.WriteTimeCell(kNoTime, 0, 255); },
         [](Bytes& b) { b.U64(kNoTime).U8(0).Text(""); }},
        {"diff zero", [](CBaseViewRow& r) { r.WriteDiffCell(0, 0, 255); }, [](Bytes& b) { b.U64(0).U8(0).Text(""); }},
        {"diff none", [](CBaseViewRow& r) { r.WriteDiffCell(kNoTime, 0, 255); },
         [](Bytes& b) { b.U64(kNoTime).U8(0).Text(""); }},
        {"diff no plus sign", [](CBaseViewRow& r) { r.WriteDiffCell(1500000, 6, 255); },
         [](Bytes& b) { b.U64(1500000).U8(6).Text("1.5"); }},
        {"diff negative", [](CBaseViewRow& r) { r.WriteDiffCell(-1500000, 6, 2); },
         [](Bytes& b) { b.U64(static_cast<uint64_t>(-1500000)).U8(6).Text("-1.50"); }},
        {"diff laps", [](CBaseViewRow& r) { r.WriteDiffCell(kTwoLaps, 0, 255); },
         [](Bytes& b) { b.U64(kTwoLaps).U8(0).Text("2 " + TranslateDataText("lgLabel_Laps")); }},
        {"running default text", [](CBaseViewRow& r) { r.WriteRunningTimeCell(83456000, 7, 1, 9, 255); },
         [](Bytes& b) { b.U64(83456000).U64(7).U8(1).U8(0).U8(255).U8(9).Text("1:23.4"); }},
        {"running fixed text", [](CBaseViewRow& r) { r.WriteRunningTimeCell(5, 6, 0, 1, 0, "stop"); },
         [](Bytes& b) { b.U64(5).U64(6).U8(0).U8(1).U8(0).U8(1).Text("stop"); }},
        {"date locale", [](CBaseViewRow& r) { r.WriteDateCell(kFirstOfMarch, 2); },
         [](Bytes& b) { b.U32(kFirstOfMarch).U8(2).Text("03/01/24"); }},
        {"date-time locale", [](CBaseViewRow& r) { r.WriteDateTimeCell(kFirstOfMarch, 2); },
         [](Bytes& b) { b.U32(kFirstOfMarch).U8(2).Text("Fri Mar  1 10:20:30 2024"); }},
        {"date text given", [](CBaseViewRow& r) { r.WriteDateCell(1, 0, "d"); },
         [](Bytes& b) { b.U32(1).U8(0).Text("d"); }},
    };
    // clang-format on
    for (const SCellCase& c : cases) {
        // A new row for each case, so that the buffer holds that one cell and nothing from the
        // case before.
        CTestRow row(1);
        c.write(row);
        Bytes expected;
        c.expected(expected);
        EXPECT_EQ(CellBytes(row), expected.Get()) << c.name;
    }
}

// With the option on, the pattern only decides whether the time is shown: "%x" gives the date
// alone, the other two give date and time with seconds, even where the pattern has none. The value
// "(NULL)" counts as not set.
TEST_F(ViewRowTest, StandardisedDatesReplaceThePatternAndLocaleDatesFollowIt)
{
    CParameters standardised;
    standardised.SetString(CBaseViewRow::kStandardizedDates, "1");
    CParameters nulled;
    nulled.SetString(CBaseViewRow::kStandardizedDates, "(NULL)");
    struct {
        const CParameters* parameters;
        const char* pattern;
        const char* text;
    } const cases[] = {
        {&standardised, "%x", "01-03-2024"},
        {&standardised, "%c", "01-03-2024 10:20:30"},
        {&standardised, "%B %d, %H:%M", "01-03-2024 10:20:30"},
        {&nulled, "%x", "03/01/24"},
        {&nulled, "%B %d, %H:%M", "March 01, 10:20"},
    };
    for (const auto& c : cases) {
        // The row gets the option from the parameters it is constructed with; FormatDate itself
        // takes only the pattern and the time.
        const CTestRow row(1, *c.parameters);
        EXPECT_EQ(row.FormatDate(c.pattern, kFirstOfMarch), c.text) << c.pattern;
    }
}

TEST_F(ViewRowTest, TextHelpers)
{
    // Points drop needless decimals. An exact zero reads "0", but a value that is tiny without
    // being zero, such as 0.00005, reads "--".
    struct {
        double points;
        const char* text;
    } const points[] = {{12, "12"}, {2.5, "2.5"}, {-3, "-3"}, {0, "0"}, {0.00005, "--"}, {-0.00005, "--"}};
    for (const auto& c : points)
        EXPECT_EQ(CBaseViewRow::FormatPoints(c.points), c.text) << c.points;
    EXPECT_EQ(CBaseViewRow::FormatThreeDecimals(2.0), "2.000");
    // Only ASCII letters change; the two bytes of the accented letter pass through, so the UTF-8
    // text stays valid.
    EXPECT_EQ(CBaseViewRow::UpperCase("ab\xC3\xA9z"), "AB\xC3\xA9Z");

    // 0x104 gets the same name as 4, so the bit 0x100 plays no part in the choice. Types without a
    // name of their own, like 5 and 8, give the text for unknown.
    struct {
        uint32_t type;
        const char* key;
    } const flags[] = {{0, "lgLabel_Warmup_Flag"},   {1, "lgLabel_Green_Flag"}, {2, "lgLabel_Yellow_Flag"},
                       {3, "lgLabel_YellowNC_Flag"}, {4, "lgLabel_Red_Flag"},   {0x104, "lgLabel_Red_Flag"},
                       {5, "lgText_Unknown"},        {8, "lgText_Unknown"}};
    for (const auto& c : flags)
        EXPECT_EQ(CBaseViewRow::GetFlagName(c.type), TranslateDataText(c.key)) << c.type;

    // A translation replaces the number unless the last argument asks for the full number; a
    // transponder without one shows its number in any case.
    m_store.AddTranslation(4711, "Car 7");
    EXPECT_EQ(CBaseViewRow::GetTransponderText(m_store, 4711, false), "Car 7");
    EXPECT_EQ(CBaseViewRow::GetTransponderText(m_store, 4711, true), "4711");
    EXPECT_EQ(CBaseViewRow::GetTransponderText(m_store, 4712, false), "4712");
}

// The C library's printf is the yardstick, so FormatFixed must agree with it digit for digit. Two
// examples: 2.675 is stored slightly below its decimal value and gives "2.67" with two decimals,
// and 99.9996 carries over to "100.000" with three.
TEST(FormatFixedTest, MakesPrintfsDigitsForEveryKindOfValue)
{
    // Ties and near-ties in binary, carries across the point, signs, huge and tiny magnitudes,
    // values that are not numbers.
    const double values[] = {
        0.0,      -0.0,    0.0005, 0.0015, 1.0005,      2.675,        -2.675,        0.9995,
        9.9995,   99.9996, 1e-7,   -1e-7,  123.4565,    1e15 + 0.5,   1e22,          1.7976931348623157e308,
        -1e300,   4.35,    0.125,  0.375,  187.2499999, std::nan(""), -std::nan(""), INFINITY,
        -INFINITY};
    for (const double value : values) {
        for (const int decimals : {0, 1, 2, 3, 4}) {
            // The largest double has 309 digits before the point; with sign, point, four decimals
            // and the closing zero that stays well below 400.
            char expected[400];
            std::snprintf(expected, sizeof expected, "%0.*f", decimals, value);
            EXPECT_EQ(CBaseViewRow::FormatFixed(value, decimals), expected) << value << " " << decimals;
        }
    }
    // The three-decimal text of a huge value is cut to its limit, not overrun.
    EXPECT_EQ(CBaseViewRow::FormatThreeDecimals(1e300).size(), 15u);
}

TEST_F(ViewRowTest, ACompactedRowKeepsItsBytesAndTakesMoreCells)
{
    CTestRow row(7);
    row.WriteIntegerCell(12, 1);
    const std::string before = CellBytes(row);
    row.Compact();
    // Compacting leaves no spare room, so the write further down must make the buffer grow again
    // without losing the first cell.
    EXPECT_EQ(row.GetCapacity(), before.size());
    EXPECT_EQ(CellBytes(row), before);
    // A cell written after it follows the earlier ones.
    row.WriteStringCell("x", 0);
    // The string cell is its length, the character and the attribute 0. That last byte is built
    // with a count, as the literal "\0" would append nothing.
    EXPECT_EQ(CellBytes(row), before + Bytes().U32(1).Get() + "x" + std::string(1, '\0'));
}

TEST_F(ViewRowTest, ARowSerialisesItsHeaderAndCellBytes)
{
    CTestRow row(7);
    row.SetValue(1);
    row.SetPosition(3);
    row.WriteStringCell("abcdefghijklmno", 0);  // 4 + 15 + 1 = 20 bytes
    ASSERT_EQ(row.GetLength(), 20u);
    CTTBuffer out(64);
    row.WriteToBuffer(out);
    // The header is id, value, position and the length of the cells, 4 + 4 + 2 + 4 = 14 bytes, so
    // the whole row takes 34. The length lets a reader find the end of the cells.
    const std::string expected = Bytes().U32(7).U32(1).U16(3).U32(20).Get() + CellBytes(row);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetLength()), expected);

    // Clear keeps the identity and empties the cells; a new row has no position.
    row.Clear();
    EXPECT_EQ(row.GetLength(), 0u);
    EXPECT_EQ(row.GetId(), 7u);
    EXPECT_EQ(row.GetValue(), 1u);
    EXPECT_EQ(CTestRow(1).GetPosition(), CBaseViewRow::kNoPosition);
}

// A view of the competitor columns whose one row is the competitor's cells.
class CCompetitorView : public CBaseView {
public:
    // Keeps a reference to the competitor, not a copy, so the competitor must outlive the view.
    CCompetitorView(CBaseModule& module, CBaseDataCommInterface& data, const CBaseCompetitor& competitor, bool full)
        : CBaseView(module, data), m_competitor(competitor), m_full(full)
    {
    }
    // Columns and cells are both chosen by m_full and must agree: if one side had a column more, a
    // client would read the following cells with the wrong types.
    bool Build() override
    {
        AddCompetitorColumns(m_full);
        // The competitor's id becomes the row id, by which the client copy finds the row. The row
        // is given the view's parameters, because the options for names and transponders are read
        // from them.
        auto row = std::make_unique<CTestRow>(m_competitor.m_id, GetParameters());
        // The 9 comes back as the attribute of the lgTeam cell, while the class cell keeps 0.
        // Whether names are in capitals is asked of the row and passed in.
        row->WriteCompetitorCells(m_data, m_competitor, m_full, 255, 9, row->IsNamesInUppercase(), "Active");
        AddRow(std::move(row));
        return true;
    }

private:
    const CBaseCompetitor& m_competitor;
    bool m_full;
};

class CompetitorCellsTest : public ViewRowTest {
protected:
    CompetitorCellsTest()
    {
        // Bound before a view exists, so that what the view sends to its client is recorded from
        // the first message on.
        m_sent.Bind(m_module, 5, 1, 0);
        m_competitor.m_id = 12;
        m_competitor.m_number = "7b";
        m_competitor.m_firstName = "J\xC3\xBCrgen";
        m_competitor.m_lastName = "Rossi";
        // Called once first and last name are set; the name column then shows both joined by a
        // space.
        m_competitor.UpdateName();
        m_competitor.m_class = "Pro";
        // The points column shows the sum of points and correction, 10 + 2.5 = "12.5".
        m_competitor.m_points = 10;
        m_competitor.m_correctionPoints = 2.5;
        m_competitor.m_comment = "late";
        m_competitor.m_registration = "reg";
        m_competitor.m_tla = "JRO";
        // Additional value 0 belongs to the first field added below, Team. Sponsor is second and
        // has no value, so its cell is empty.
        m_competitor.SetAdditional(0, "Team A");
        m_store.AddField(3, "Team", "lgTeam", 70, 0);
        m_store.AddField(3, "Sponsor", "lgSponsor", 70, 0);
    }

    // The client's copy of the view after its layout and rows.
    void Open(const CParameters& parameters, bool full)
    {
        // Drops what an earlier Open in the same test sent; the check for exactly two messages
        // depends on it.
        m_sent.Clear();
        m_view = std::make_unique<CCompetitorView>(m_module, m_store, m_competitor, full);
        // The parameters have to be in place before the rows are built, since Build hands them to
        // the row.
        m_view->Initialize(parameters, "lgView_Test");
        auto request = std::make_unique<CMessage>(kViewLayout, 5, 1, 0);
        // The source set on the request stands for the client's address, and the 1 passed to
        // AddClient is its key.
        request->SetSource(0x38, 2, 3);
        const CClient& client = m_view->AddClient(*request, 1);
        m_view->SendLayout(client);
        m_view->SendRows(client);
        const std::vector<CMessage*> sent = m_sent.Messages();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(ExpectRowsWalkLayout(*sent[1], LayoutTypes(*sent[0])), 1u);
        // A new copy for every Open, so that no column or row of the previous view can satisfy a
        // check.
        m_copy = std::make_unique<CClientViewCopy>();
        EXPECT_TRUE(m_copy->Apply(*sent[0]));
        EXPECT_TRUE(m_copy->Apply(*sent[1]));
    }
    std::string Text(const char* key) const { return m_copy->Text(12, key); }

    OwnerModule m_module;
    SentMessages m_sent;
    CBaseCompetitor m_competitor;
    // Declared after the module and the competitor it refers to, so it is destroyed before them.
    std::unique_ptr<CCompetitorView> m_view;
    std::unique_ptr<CClientViewCopy> m_copy;
};

TEST_F(CompetitorCellsTest, BothColumnSetsWalkTheirCellsAndShowTheCompetitor)
{
    for (const bool full : {false, true}) {
        Open(CParameters(), full);
        EXPECT_EQ(m_copy->view.GetColumnCount(), full ? 19 : 12) << full;
        EXPECT_EQ(Text("lgHeader_No"), "7b");
        EXPECT_EQ(Text("lgHeader_Name"), "J\xC3\xBCrgen Rossi");
        EXPECT_EQ(Text("lgTeam"), "Team A");
        EXPECT_EQ(Text("lgSponsor"), "");
        EXPECT_EQ(Text("lgHeader_Label"), "JRO");
        EXPECT_EQ(m_copy->Cell(12, "lgTeam")->GetAttribute(), 9);
        EXPECT_EQ(m_copy->Cell(12, "lgHeader_Class")->GetAttribute(), 0);
        // Without transponders: an empty list and no main transponder.
        EXPECT_EQ(Text("lgHeader_Car_Transponders"), "");
        EXPECT_EQ(m_copy->Cell(12, "lgHeader_Car_Transponders")->GetTransponders()->size(), 0u);
        EXPECT_EQ(Text("lgHeader_Main_Transponder"), "-");
        EXPECT_EQ(Text("lgHeader_Points"), full ? "12.5" : "<none>");
        EXPECT_EQ(Text("lgHeader_Status"), full ? "Active" : "<none>");
        EXPECT_EQ(Text("lgHeader_Start_Pos"), full ? "0" : "<none>");
    }
}

TEST_F(CompetitorCellsTest, TransponderCellsFollowTheUsageModeTranslationsAndTheFullNumberOption)
{
    m_competitor.SetTransponder(0, 4711);
    // Has no translation, so it reads "CC-00001" in all the cases, with full numbers as well.
    m_competitor.SetTransponder(1, 0x6000001);
    m_store.AddTranslation(4711, "Car 7");
    // Usage mode 0 has no main transponder: the cell holds 0 with the text "-". In mode 1 the
    // first transponder is the main one, and its cell keeps the value 4711 whether the text is the
    // translation or the number.
    struct {
        int64_t usageMode;
        bool fullNumbers;
        const char* list;
        const char* main;
        uint32_t mainValue;
    } const cases[] = {
        {0, false, "Car 7, CC-00001", "-", 0},
        {1, false, "Car 7, CC-00001", "Car 7", 4711},
        {1, true, "4711, CC-00001", "4711", 4711},
    };
    for (const auto& c : cases) {
        // Set before Open, because the cells are written while the view is being opened and do not
        // change afterwards.
        m_store.settings["TransponderUsageModeKey"] = c.usageMode;
        CParameters parameters;
        if (c.fullNumbers)
            parameters.SetString(CBaseViewRow::kFullTransponderNumbers, "on");
        Open(parameters, false);
        EXPECT_EQ(Text("lgHeader_Car_Transponders"), c.list) << c.usageMode << c.fullNumbers;
        EXPECT_EQ(Text("lgHeader_Main_Transponder"), c.main) << c.usageMode << c.fullNumbers;
        EXPECT_EQ(m_copy->Cell(12, "lgHeader_Main_Transponder")->GetDWord(), c.mainValue);
    }
}

TEST_F(CompetitorCellsTest, UpperCaseNamesLeaveTheOtherTextsAlone)
{
    CParameters parameters;
    parameters.SetString(CBaseViewRow::kNamesInUppercase, "1");
    Open(parameters, true);
    // The bytes of the u with umlaut stay as they are while the ASCII letters around them turn to
    // capitals. The joined name follows the same rule as its two parts.
    EXPECT_EQ(Text("lgHeader_First_Name"), "J\xC3\xBCRGEN");
    EXPECT_EQ(Text("lgHeader_Last_Name"), "ROSSI");
    EXPECT_EQ(Text("lgHeader_Name"), "J\xC3\xBCRGEN ROSSI");
    EXPECT_EQ(Text("lgHeader_Class"), "Pro");
    EXPECT_EQ(Text("lgHeader_Comment"), "late");
    EXPECT_EQ(Text("lgHeader_Car_RegNumber"), "reg");
    EXPECT_EQ(Text("lgTeam"), "Team A");
}

}  // namespace
}  // namespace ravelo::test
