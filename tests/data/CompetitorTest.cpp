/*
 * Checks a competitor's transponder, driver and additional lists, its naming, its copy, and the
 * four forms it is saved in: binary buffer, parameter row, tab-separated line and XML attributes.
 * One fully filled competitor feeds the copy, buffer and row tests; the buffer test compares its
 * bytes with a stored record and then reads them back field by field. The XML fixture writes a
 * document to a temporary folder and has xmllint read it, so that the writer is not judged by its
 * own reader alone, while hand-written elements probe the reader separately. The XML tests that
 * write are skipped when xmllint is not installed. The naming test swaps the process-wide language
 * pointer and must put it back.
 */
#include "framework/data/BaseCompetitor.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/data/GoldenFile.h"
#include "tests/data/RowKeys.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// The competitor that make_golden.py writes.
CBaseCompetitor GoldenCompetitor()
{
    // A change to any value stored in the buffer form also requires a new competitor.bin, because
    // the buffer test compares byte for byte. The copy and row tests repeat some of these values
    // as literals, such as "42", "ABG" and "12.750000".
    CBaseCompetitor c;
    c.m_id = 0x309;
    c.m_registration = "AB-123";
    c.m_comment = "Comment \xC3\xB1";
    // The top three bits of a transponder hold its kind and the low 29 its number: 0x20000000 |
    // 1234 is kind 1, number 1234. The list also holds 0 and 0xFFFFFFFF, so that saving and
    // copying are tried on values that name no ordinary transponder.
    c.m_transponders = {0x20000000u | 1234u, 0xE0000000u | 0x6000010u, 0u, 0xFFFFFFFFu};
    // The name is split into two literals because a hex escape takes as many hex digits as follow
    // it. Joined, \x85 would swallow the "be" of "berg" and no longer fit a char. The empty second
    // driver checks that a gap in the list keeps its place.
    c.m_drivers = {
        "Anna \xC3\x85"
        "berg",
        "", "Bo"};
    c.m_additional = {"add1", "", "add \xC3\xA9 3"};
    c.m_flags = 0x81;
    c.m_number = "42";
    c.m_class = "Pro \xC3\xA6";
    c.m_startPosition = 0xFFFE;
    c.m_gridComment = "Grid c";
    c.m_status = 200;
    c.m_selectedMainTransponderIndex = 1;
    c.m_driverRegistration = "DR-9";
    c.m_firstName = "Anna";
    c.m_lastName =
        "\xC3\x85"
        "berg";
    c.m_points = 12.75;
    c.m_tla = "ABG";
    c.m_correctionTotalTime = -5'000'000;
    c.m_correctionLaps = -2;
    c.m_correctionBestLapTime = 123'456'789'012;
    c.m_correctionPoints = -1.5;
    c.m_correctionPosition = -3;
    c.m_minimumLapTime = 61'500'000;
    return c;
}

void ExpectSameBufferFields(const CBaseCompetitor& a, const CBaseCompetitor& b)
{
    EXPECT_EQ(a.m_id, b.m_id);
    EXPECT_EQ(a.m_registration, b.m_registration);
    EXPECT_EQ(a.m_comment, b.m_comment);
    EXPECT_EQ(a.m_transponders, b.m_transponders);
    EXPECT_EQ(a.m_drivers, b.m_drivers);
    EXPECT_EQ(a.m_additional, b.m_additional);
    EXPECT_EQ(a.m_flags, b.m_flags);
    EXPECT_EQ(a.m_number, b.m_number);
    EXPECT_EQ(a.m_class, b.m_class);
    EXPECT_EQ(a.m_startPosition, b.m_startPosition);
    EXPECT_EQ(a.m_gridComment, b.m_gridComment);
    EXPECT_EQ(a.m_status, b.m_status);
    EXPECT_EQ(a.m_selectedMainTransponderIndex, b.m_selectedMainTransponderIndex);
    EXPECT_EQ(a.m_driverRegistration, b.m_driverRegistration);
    EXPECT_EQ(a.m_firstName, b.m_firstName);
    EXPECT_EQ(a.m_lastName, b.m_lastName);
    EXPECT_EQ(a.m_points, b.m_points);
    EXPECT_EQ(a.m_tla, b.m_tla);
    EXPECT_EQ(a.m_correctionTotalTime, b.m_correctionTotalTime);
    EXPECT_EQ(a.m_correctionLaps, b.m_correctionLaps);
    EXPECT_EQ(a.m_correctionBestLapTime, b.m_correctionBestLapTime);
    EXPECT_EQ(a.m_correctionPoints, b.m_correctionPoints);
    EXPECT_EQ(a.m_correctionPosition, b.m_correctionPosition);
    EXPECT_EQ(a.m_minimumLapTime, b.m_minimumLapTime);
}

TEST(CompetitorTest, NewCompetitorDefaults)
{
    CBaseCompetitor c;
    EXPECT_EQ(c.GetTypeName(), "competitor");
    // A new competitor's id is all ones, not 0. The getters below must also answer on empty lists:
    // 0 for the main transponder although the selected index is 0, and an empty text for an
    // additional field that is not there.
    EXPECT_EQ(c.m_id, 0xFFFFFFFFu);
    EXPECT_EQ(c.m_flags, 0);
    EXPECT_EQ(c.GetMainTransponder(), 0u);
    EXPECT_EQ(c.GetTransponderCount(), 0);
    EXPECT_EQ(c.GetAdditionalField(0), "");
}

// Transponder list operations, each case a sequence applied to a fresh
// competitor, then the list and the selected index.
TEST(CompetitorTest, TransponderListOperations)
{
    using Ops = std::function<void(CBaseCompetitor&)>;
    struct Case {
        const char* name;
        Ops ops;
        std::vector<uint32_t> list;
        uint8_t selected;
    };
    // clang-format off
    const Case cases[] = {
        {"set at 3 fills with zeros", [](auto& c) { c.SetTransponder(3, 77); }, {0, 0, 0, 77}, 0},
        {"set of a held value changes nothing",
         [](auto& c) {
             // SetTransponder refuses a value held anywhere in the list, not just at the given
             // index. 77 already sits at index 3, so the call for index 0 leaves the padding zero
             // there.
             c.SetTransponder(3, 77);
             c.SetTransponder(0, 77);
         },
         {0, 0, 0, 77}, 0},
        {"set of 0 changes nothing", [](auto& c) { c.SetTransponder(0, 0); }, {}, 0},
        {"put allows duplicates",
         [](auto& c) {
             // PutTransponder does not look for the value elsewhere: 5 goes to index 0 and again
             // to index 2, with index 1 filled by a zero. Putting 0 at index 1 then leaves {5, 0,
             // 5}.
             c.PutTransponder(0, 5);
             c.PutTransponder(2, 5);
             c.PutTransponder(1, 0);
         },
         {5, 0, 5}, 0},
        {"an absurd index is refused", [](auto& c) { c.SetTransponder(0xFFFFFFFF, 9); }, {}, 0},
        {"removing the main one selects index 0",
         [](auto& c) {
             c.m_transponders = {10, 20, 30};
             c.m_selectedMainTransponderIndex = 1;
             c.RemoveTransponder(20);
         },
         {10, 30}, 0},
        {"removing one ahead of the main keeps the main",
         [](auto& c) {
             // The selection is kept as an index, so removing an earlier entry has to lower it by
             // one. The main value 30 moves from index 2 to 1; an index left at 2 would point past
             // the end of {20, 30}.
             c.m_transponders = {10, 20, 30};
             c.m_selectedMainTransponderIndex = 2;
             c.RemoveTransponder(10);
         },
         {20, 30}, 1},
        {"removing one behind the main keeps the index",
         [](auto& c) {
             c.m_transponders = {10, 20, 30};
             c.m_selectedMainTransponderIndex = 1;
             c.RemoveTransponder(30);
         },
         {10, 20}, 1},
        {"removing an absent value changes nothing",
         [](auto& c) {
             c.m_transponders = {10, 20};
             c.m_selectedMainTransponderIndex = 1;
             c.RemoveTransponder(99);
         },
         {10, 20}, 1},
        {"set main to a held value",
         [](auto& c) {
             c.m_transponders = {10, 0x20000014, 30};
             EXPECT_TRUE(c.SetMainTransponder(0x20000014));
         },
         {10, 0x20000014, 30}, 1},
        {"set main to an absent value selects 0",
         [](auto& c) {
             // A failed SetMainTransponder is not without effect: besides returning false it moves
             // the selection from 1 to 0. A caller that wants to keep the old choice has to check
             // for the value first.
             c.m_transponders = {10, 20};
             c.m_selectedMainTransponderIndex = 1;
             EXPECT_FALSE(c.SetMainTransponder(99));
         },
         {10, 20}, 0},
        {"clear",
         [](auto& c) {
             c.m_transponders = {10, 20};
             c.m_selectedMainTransponderIndex = 1;
             c.ClearTransponders();
         },
         {}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The trace is set before the operations run, so that a failing EXPECT inside one of the
        // lambdas is reported with its case name as well.
        SCOPED_TRACE(c.name);
        CBaseCompetitor competitor;
        c.ops(competitor);
        EXPECT_EQ(competitor.m_transponders, c.list);
        EXPECT_EQ(competitor.m_selectedMainTransponderIndex, c.selected);
    }
}

TEST(CompetitorTest, TransponderQueries)
{
    CBaseCompetitor c;
    // 0x60000000 shifted down by 29 bits is 3, the kind expected below. GetTransponder splits a
    // value into number and kind, while GetMainTransponder and FindTransponder work with the whole
    // value, so a search for the bare 1234 misses this entry.
    c.m_transponders = {0x60000000u | 1234u, 0, 555};
    uint8_t kind = 9;
    EXPECT_EQ(c.GetTransponder(0, &kind), 1234u);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(c.GetTransponder(2, &kind), 555u);
    EXPECT_EQ(kind, 0);
    // kind is set to 9 again to prove that an index past the end writes 0 to it and does not leave
    // the old content. The kind argument can be omitted, as the call with -1 does.
    kind = 9;
    EXPECT_EQ(c.GetTransponder(3, &kind), 0u);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(c.GetTransponder(-1), 0u);
    EXPECT_EQ(c.GetMainTransponder(), 0x60000000u | 1234u);  // the whole value
    c.m_selectedMainTransponderIndex = 7;
    EXPECT_EQ(c.GetMainTransponder(), 0u);
    EXPECT_EQ(c.FindTransponder(555), 2);
    EXPECT_EQ(c.FindTransponder(1234), 255);  // whole values are compared
    EXPECT_EQ(c.MainIndexOf(1234), 0);
    EXPECT_EQ(c.MainIndexOf(555), 2);

    // Only indexes up to 254 can be answered.
    CBaseCompetitor many;
    // The 300 values run from 1000 to 1299, so value 1000 + i sits at index i. FindTransponder
    // answers 255 for "not found", which makes the entry at index 255 look the same as a missing
    // one. MainIndexOf falls back to 0 in that case, so its 0 may mean either the first entry or
    // no match.
    for (unsigned i = 0; i < 300; ++i)
        many.m_transponders.push_back(1000 + i);
    EXPECT_EQ(many.FindTransponder(1000 + 254), 254);
    EXPECT_EQ(many.FindTransponder(1000 + 255), 255);
    EXPECT_EQ(many.MainIndexOf(1000 + 255), 0);
}

TEST(CompetitorTest, NamesDriversAndAdditionalTexts)
{
    struct NameCase {
        const char* first;
        const char* last;
        const char* full;
    };
    // The space is put in only when both parts have text, so a missing first or last name leaves
    // no blank at either end. Index 255 asks for the competitor's full name and not for a driver.
    for (const NameCase& n : {NameCase{"Ann", "Lee", "Ann Lee"}, NameCase{"", "Lee", "Lee"}, NameCase{"Ann", "", "Ann"},
                              NameCase{"", "", ""}}) {
        CBaseCompetitor c;
        c.m_firstName = n.first;
        c.m_lastName = n.last;
        c.UpdateName();
        EXPECT_EQ(c.m_name, n.full);
        EXPECT_EQ(c.GetDriverDisplayName(255), n.full);
    }

    CBaseCompetitor c;
    c.m_firstName = "Team";
    c.m_lastName = "Blue";
    c.UpdateName();
    EXPECT_EQ(c.GetDriverDisplayName(0), "Team Blue");  // no drivers: the full name
    c.SetDriverName(0, "A");
    // An empty name does not even lengthen the list: after this call it is still {"A"}. Storing
    // "C" at the same index does lengthen it and pads index 1 with an empty name.
    c.SetDriverName(2, "");  // empty names are not stored
    EXPECT_EQ(c.m_drivers, (std::vector<std::string>{"A"}));
    c.SetDriverName(2, "C");
    EXPECT_EQ(c.m_drivers, (std::vector<std::string>{"A", "", "C"}));
    EXPECT_EQ(c.GetDriverDisplayName(0), "A");
    EXPECT_EQ(c.GetDriverDisplayName(2), "C");
    // Once there are drivers, an empty name and an index past the end both give a placeholder,
    // counted from 1: index 1 shows 2 and index 9 shows 10. GetDriverName gives the plain stored
    // text, which is empty for a missing driver.
    EXPECT_EQ(c.GetDriverDisplayName(1), "?? Driver 2 ??");
    EXPECT_EQ(c.GetDriverDisplayName(9), "?? Driver 10 ??");
    {
        // The word comes from the process's language texts when there are any.
        const LanguageText german[] = {{"lgLabel_Driver", "Fahrer"}};
        CLanguages languages;
        languages.Init(german, 1, "/nonexistent/");
        CLanguages* saved = g_pLanguages;
        // The global points to a local object here, so it has to be restored before the block ends
        // or later lookups would use a destroyed object. The check in between is an EXPECT, which
        // does not return from the test on failure and so cannot skip the restore.
        g_pLanguages = &languages;
        EXPECT_EQ(c.GetDriverDisplayName(1), "?? Fahrer 2 ??");
        g_pLanguages = saved;
    }
    EXPECT_EQ(c.GetDriverDisplayName(255), "Team Blue");
    EXPECT_EQ(c.GetDriverName(7), "");

    c.SetAdditional(2, "third");
    EXPECT_EQ(c.m_additional, (std::vector<std::string>{"", "", "third"}));
    EXPECT_EQ(c.GetAdditionalField(2), "third");
    EXPECT_EQ(c.GetAdditionalField(3), "");
    c.SetAdditional(-1, "x");
    // Like the absurd transponder index, an index of this size is ignored. Padding the list up to
    // it would take about a thousand million empty texts.
    c.SetAdditional(1 << 30, "x");
    EXPECT_EQ(c.m_additional.size(), 3u);
}

TEST(CompetitorTest, CopyFromTakesTheIdentity)
{
    CBaseCompetitor source = GoldenCompetitor();
    source.UpdateName();
    for (bool withTransponders : {false, true}) {
        SCOPED_TRACE(withTransponders);
        CBaseCompetitor target;
        // The target's values differ from the source's, so each check tells a kept field from a
        // copied one. Id, flags, points and lap correction stay with the target; number, names,
        // additional texts and the selected index come from the source in both runs.
        target.m_id = 77;
        target.m_flags = 0x02;
        target.m_points = 3;
        target.m_correctionLaps = 5;
        target.m_transponders = {1};
        target.m_drivers = {"x"};
        target.CopyFrom(source, withTransponders);
        EXPECT_EQ(target.m_id, 77u);
        EXPECT_EQ(target.m_flags, 0x02);
        EXPECT_EQ(target.m_points, 3);
        EXPECT_EQ(target.m_correctionLaps, 5);
        EXPECT_EQ(target.m_number, "42");
        EXPECT_EQ(target.m_name,
                  "Anna \xC3\x85"
                  "berg");
        EXPECT_EQ(target.m_tla, "ABG");
        EXPECT_EQ(target.m_additional, source.m_additional);
        EXPECT_EQ(target.m_selectedMainTransponderIndex, 1);
        if (withTransponders) {
            // Copied transponders lose their kind bits. 0xE0000000 | 0x6000010 becomes 0x6000010,
            // and 0xFFFFFFFF becomes 0x1FFFFFFF, so the copy no longer equals the "none given"
            // value.
            EXPECT_EQ(target.m_transponders, (std::vector<uint32_t>{1234, 0x6000010, 0, 0x1FFFFFFF}));
            EXPECT_EQ(target.m_drivers, source.m_drivers);
        } else {
            EXPECT_EQ(target.m_transponders, (std::vector<uint32_t>{1}));
            EXPECT_EQ(target.m_drivers, (std::vector<std::string>{"x"}));
        }
    }
}

TEST(CompetitorTest, BufferFormMatchesTheStoredRecord)
{
    const std::vector<uint8_t> golden = ReadGolden("competitor.bin");
    ASSERT_FALSE(golden.empty());
    const CBaseCompetitor expected = GoldenCompetitor();

    CBaseCompetitor written = expected;
    // Neither field may reach the buffer. Both are given values here so that writing either of
    // them would make the bytes differ from the stored record.
    written.m_name = "not stored";
    written.m_hasCorrections = 1;
    CTTBuffer out(64);
    out << written;
    EXPECT_EQ(BufferBytes(out), golden);

    CTTBuffer in(64);
    FillBuffer(in, golden);
    uint32_t id = 0;
    // Writing puts the id in front of the other fields, but reading a competitor does not consume
    // it. The caller has to take the id off first and assign it; otherwise the remaining fields
    // would be read four bytes out of step.
    in.Read(id);
    CBaseCompetitor read;
    read.m_id = id;
    read.m_transponders = {1, 2, 3, 4, 5, 6};  // emptied before reading
    read.m_additional = {"a", "b", "c", "d", "e"};
    in >> read;
    EXPECT_FALSE(in.IsReadFailed());
    EXPECT_EQ(in.GetPosition(), golden.size());
    ExpectSameBufferFields(read, expected);
    EXPECT_EQ(read.m_name,
              "Anna \xC3\x85"
              "berg");  // recomputed

    CTTBuffer again(64);
    again << read;
    EXPECT_EQ(BufferBytes(again), golden);
}

TEST(CompetitorTest, DamagedListCountFailsTheReadWithoutRunningAway)
{
    CTTBuffer in(64);
    // The transponder count claims 0x40000000 entries, 4 GiB of data, but just one value follows.
    // Reading has to stop at the first value that fails instead of trusting the count, and it
    // keeps what it got before that: the registration and the single 7.
    in.WriteText("reg").WriteText("c").Write(uint32_t{0x40000000}).Write(uint32_t{7});
    in.Rewind();
    CBaseCompetitor c;
    in >> c;
    EXPECT_TRUE(in.IsReadFailed());
    EXPECT_EQ(c.m_registration, "reg");
    EXPECT_EQ(c.m_transponders, (std::vector<uint32_t>{7}));
}

TEST(CompetitorTest, RowFormUnderEachMask)
{
    CBaseCompetitor c = GoldenCompetitor();
    c.m_hasCorrections = 1;
    // Nine texts are given, but a row has keys for eight, on mask bits 23 to 30, so text n belongs
    // to bit 22 + n. The ninth appears under no mask, which is why the full row below has 29
    // entries and not 30.
    c.m_additional = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};

    struct Case {
        uint32_t mask;
        std::set<std::string> keys;
    };
    // clang-format off
    const Case cases[] = {
        {0x1, {"id"}},
        {0x2 | 0x40 | 0x80000000, {}},  // unused bits
        {0x4 | 0x8, {"number", "class"}},
        {0x10 | 0x20 | 0x80 | 0x100, {"firstname", "lastname", "registration", "driverregistration"}},
        {0x200 | 0x400 | 0x800 | 0x1000, {"comment", "status", "selectedmaintransponderindex", "startposition"}},
        {0x2000 | 0x4000 | 0x8000, {"gridcomment", "points", "hascorrections"}},
        {0x10000 | 0x20000 | 0x40000,
         {"correctiontotaltime", "correctionbestlaptime", "correctionlaps"}},
        {0x80000 | 0x100000 | 0x200000, {"correctionpoints", "correctionposition", "minimumlaptime"}},
        {0x400000, {"transponder"}},
        {0x800000, {"additional1"}},
        {0x40000000, {"additional8"}},
        {0x7F800000, {"additional1", "additional2", "additional3", "additional4", "additional5", "additional6",
                      "additional7", "additional8"}},
    };
    // clang-format on
    for (const Case& k : cases) {
        CParameters row;
        c.SerializeRow(row, false, k.mask);
        EXPECT_EQ(Keys(row), k.keys) << std::hex << k.mask;
    }

    CParameters row;
    c.SerializeRow(row, false, 0xFFFFFFFF);
    EXPECT_EQ(row.GetTextCount(), 29);
    EXPECT_EQ(row.GetValue("transponder"), "536872146");  // whole first value
    EXPECT_EQ(row.GetValue("startposition"), "65534");
    EXPECT_EQ(row.GetValue("points"), "12.750000");
    EXPECT_EQ(row.GetValue("correctionlaps"), "-2");
    EXPECT_EQ(row.GetValue("correctionbestlaptime"), "123456789012");

    // Texts exist only as far as the competitor has them.
    CBaseCompetitor bare;
    CParameters bareRow;
    bare.m_additional = {"x", "y"};
    bare.SerializeRow(bareRow, false, 0xFFFFFFFF);
    EXPECT_FALSE(bareRow.HasValue("transponder"));
    EXPECT_TRUE(bareRow.HasValue("additional2"));
    EXPECT_FALSE(bareRow.HasValue("additional3"));

    // The mask limits writing only: with mask 0 the row is still read in full. Additional texts go
    // only into places that exist already, so the three prepared here receive a1 to a3 and the
    // other five in the row are dropped.
    CBaseCompetitor read;
    read.m_additional = {"", "", ""};
    read.SerializeRow(row, true, 0);
    EXPECT_EQ(read.m_id, c.m_id);
    EXPECT_EQ(read.m_number, c.m_number);
    EXPECT_EQ(read.m_status, 200);
    EXPECT_EQ(read.m_startPosition, 0xFFFE);
    EXPECT_EQ(read.m_points, 12.75);
    EXPECT_EQ(read.m_correctionLaps, -2);
    EXPECT_EQ(read.m_correctionPosition, -3);
    EXPECT_EQ(read.m_minimumLapTime, 61'500'000);
    EXPECT_EQ(read.m_hasCorrections, 0);  // written, never read
    EXPECT_EQ(read.m_transponders, (std::vector<uint32_t>{0x20000000u | 1234u}));
    EXPECT_EQ(read.m_additional, (std::vector<std::string>{"a1", "a2", "a3"}));  // never grows

    // A row without a transponder key gives "none given" as first value.
    CBaseCompetitor none;
    CParameters empty;
    none.SerializeRow(empty, true, 0);
    EXPECT_EQ(none.m_transponders, (std::vector<uint32_t>{0xFFFFFFFF}));
    // The text "(NULL)" counts as no transponder, just like a missing key. A row carries the first
    // transponder only, so reading replaces the 5 and leaves the 6 alone.
    none.m_transponders = {5, 6};
    empty.SetString("transponder", "(NULL)");
    none.SerializeRow(empty, true, 0);
    EXPECT_EQ(none.m_transponders, (std::vector<uint32_t>{0xFFFFFFFF, 6}));
}

TEST(CompetitorTest, TextLine)
{
    CBaseCompetitor c;
    c.m_registration = "R";
    c.m_driverRegistration = "D";
    c.m_number = "7";
    c.m_class = "K";
    c.m_firstName = "F";
    c.m_lastName = "L";
    // The line always has three transponder columns, filled with 0 where the list is shorter, so
    // the names stay in fixed columns. The tab after the last name is there even when no
    // additional text follows.
    EXPECT_EQ(c.ToTextLine(), "R\tD\t7\tK\t0\t0\t0\tF\tL\t");
    c.m_transponders = {0x20000001, 2, 3};
    c.m_selectedMainTransponderIndex = 2;
    c.m_additional = {"a", "", "c"};
    // Transponders appear as whole decimal values, kind bits included: 0x20000001 is 536870913.
    // They keep list order, so the selected index 2 does not bring the 3 forward. The empty
    // additional text still takes its column.
    EXPECT_EQ(c.ToTextLine(), "R\tD\t7\tK\t536870913\t2\t3\tF\tL\ta\t\tc");
}

// XML: the attributes written, checked by an independent XML reader, and
// read back.
class CompetitorXmlTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the helpers below can rely on
    // m_file being set and xmllint being there.
    void SetUp() override
    {
        if (!HaveXmllint())
            GTEST_SKIP() << "xmllint is not installed";
        m_file = m_folder.File("competitor.xml");
    }

    // Writes the competitor into <competitor/> and returns the document text.
    std::string Write(CBaseCompetitor& c)
    {
        CXmlDocument doc;
        // The element has to exist and be found before SerializeXml is called, since the
        // attributes go to the current element of the document.
        doc.SetDocumentUtf8("<competitor/>");
        EXPECT_TRUE(doc.FindElementUtf8("competitor"));
        c.SerializeXml(doc, false);
        const std::string text = doc.GetDocumentText();
        // The stream is a temporary, closed at the end of this statement, so the text is complete
        // on disk before xmllint opens the file. Binary mode keeps the bytes as they are.
        std::ofstream(m_file, std::ios::binary) << text;
        return text;
    }

    // The value of an attribute as xmllint reads the written file; nullopt-like
    // "<absent>" when the attribute is not there.
    std::string Attribute(const std::string& name)
    {
        std::string out;
        // XPath turns a missing attribute into an empty text, so the count is put in front to tell
        // the two apart: "0:" means absent, "1:" present but empty. The expression stands in
        // double quotes for the shell because it contains single quotes itself.
        RunXmllint(
            "--xpath \"concat(count(/competitor/@" + name + "), ':', /competitor/@" + name + ")\" '" + m_file + "'",
            out);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        if (out.rfind("0:", 0) == 0)
            return "<absent>";
        if (out.rfind("1:", 0) == 0)
            return out.substr(2);
        ADD_FAILURE() << "xmllint: " << out;
        return "<error>";
    }

    static void Read(const std::string& text, CBaseCompetitor& c)
    {
        // The ASSERT macros need a function that returns void, so the result goes into the
        // caller's object. A failed one leaves only this helper; the test goes on with c
        // unchanged.
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetDocumentUtf8(text));
        ASSERT_TRUE(doc.FindElementUtf8("competitor"));
        c.SerializeXml(doc, true);
    }

    TempFolder m_folder{"competitor"};
    std::string m_file;
};

TEST_F(CompetitorXmlTest, AttributesAsAnotherReaderSeesThem)
{
    CBaseCompetitor c;
    c.m_number = "12";
    c.m_class = "Open & <Pro>";
    c.m_firstName = "J\xC3\xBCrgen";
    c.m_lastName = "O'Neil \"Jr\"";
    c.m_registration = "REG";
    c.m_points = 2.5;
    c.m_startPosition = 3;
    c.m_flags = 0x01;
    c.m_additional = {"one", "", "three"};
    // Numbers from 0x6000000 up are written as letters and five digits: the part above that base
    // is divided by 100000, where 16 gives "FF" and the remainder 42 gives "00042". The kind bit
    // set here does not show in the text, nor in the selected transponder, which is saved by value
    // and not by index.
    c.m_transponders = {1234567, 0x20000000u | (0x6000000u + 16u * 100000u + 42u)};
    c.m_selectedMainTransponderIndex = 1;
    c.m_drivers = {"A", "B"};
    Write(c);

    struct Expect {
        const char* attribute;
        const char* value;
    };
    // clang-format off
    const Expect expected[] = {
        {"no", "12"},
        {"class", "Open & <Pro>"},
        {"firstname", "J\xC3\xBCrgen"},
        {"lastname", "O'Neil \"Jr\""},
        {"registration", "REG"},
        {"driverregistration", ""},
        {"points", "2.5"},
        {"startpos", "3"},
        {"hidden", "yes"},
        {"additional1", "one"},
        {"additional2", "<absent>"},
        {"additional3", "three"},
        {"additional4", "<absent>"},
        {"transponders", "1234567, FF-00042"},
        {"drivers", "A, B"},
        {"selectedmaintransponder", "FF-00042"},
    };
    // clang-format on
    for (const Expect& e : expected)
        EXPECT_EQ(Attribute(e.attribute), e.value) << e.attribute;
}

TEST_F(CompetitorXmlTest, EmptyListsWriteNothingAndReadBackEmpty)
{
    CBaseCompetitor c;
    // A list holding just one empty driver name counts as empty and gives no drivers attribute.
    // Plain fields such as the first name are written even when empty.
    c.m_drivers = {""};
    const std::string text = Write(c);
    for (const char* name : {"additional1", "additional8", "transponders", "drivers", "selectedmaintransponder"})
        EXPECT_EQ(Attribute(name), "<absent>") << name;
    EXPECT_EQ(Attribute("hidden"), "no");
    EXPECT_EQ(Attribute("points"), "0");
    EXPECT_EQ(Attribute("firstname"), "");

    CBaseCompetitor read;
    read.m_transponders = {9};
    read.m_flags = 0x03;
    Read(text, read);
    EXPECT_TRUE(read.m_additional.empty()) << "texts absent: the list stays as it was";
    EXPECT_EQ(read.m_transponders, (std::vector<uint32_t>{9}));  // attribute absent: kept
    EXPECT_EQ(read.m_flags, 0x02);                               // "no" clears bit 0 only
}

TEST_F(CompetitorXmlTest, WrittenAndReadBackGivesTheSameCompetitor)
{
    CBaseCompetitor c;
    c.m_number = "5";
    c.m_class = "K";
    c.m_firstName = "Ann";
    c.m_lastName = "Lee";
    c.m_registration = "R1";
    c.m_driverRegistration = "D1";
    c.m_points = -0.25;
    c.m_startPosition = 65535;
    // The empty texts are not written, yet they must come back: "h" returns from additional8 to
    // index 7, with the gap before it filled again. XML has no limit of eight texts as the row
    // form has.
    c.m_additional = {"x", "", "", "", "", "", "", "h", "beyond"};
    // No kind bits are set, as the text form would drop them and the comparison after reading
    // would fail. The values cover a plain number, a three-letter prefix and the lowest number
    // written with letters.
    c.m_transponders = {77, 0x6000000u + 226u * 100000u, 0x6000000u};
    c.m_selectedMainTransponderIndex = 1;
    c.m_drivers = {"A", "B"};
    const std::string text = Write(c);
    EXPECT_EQ(Attribute("transponders"), "77, FCF-00000, CC-00000");
    EXPECT_EQ(Attribute("additional8"), "h");
    EXPECT_EQ(Attribute("additional9"), "beyond");

    CBaseCompetitor read;
    Read(text, read);
    EXPECT_EQ(read.m_number, "5");
    EXPECT_EQ(read.m_firstName, "Ann");
    EXPECT_EQ(read.m_lastName, "Lee");
    EXPECT_EQ(read.m_registration, "R1");
    EXPECT_EQ(read.m_driverRegistration, "D1");
    EXPECT_EQ(read.m_points, -0.25);
    EXPECT_EQ(read.m_startPosition, 65535);
    EXPECT_EQ(read.m_flags, 0);
    EXPECT_EQ(read.m_additional, c.m_additional) << "one attribute per text, the ninth too";
    EXPECT_EQ(read.m_transponders, c.m_transponders);
    EXPECT_EQ(read.m_selectedMainTransponderIndex, 1);
    EXPECT_EQ(read.m_drivers, (std::vector<std::string>{"A", "B"}));
}

TEST(CompetitorXmlReadTest, HandWrittenAttributes)
{
    struct Case {
        const char* xml;
        std::function<void(const CBaseCompetitor&)> check;
    };
    // clang-format off
    const Case cases[] = {
        {"<competitor transponders='ff12345,  123 ,0, AB-12345' selectedmaintransponder='FF-12345'/>",
         [](const CBaseCompetitor& c) {
             // Lower case, a missing hyphen and blanks around an entry are accepted: ff12345 is
             // 0x6000000 + 16 * 100000 + 12345 = 102275641. The 0 and the entry with the unknown
             // prefix AB are left out without a gap.
             EXPECT_EQ(c.m_transponders, (std::vector<uint32_t>{102'275'641, 123}));
             EXPECT_EQ(c.m_selectedMainTransponderIndex, 0);
         }},
        {"<competitor transponders='1,2,3' selectedmaintransponder='3'/>",
         [](const CBaseCompetitor& c) { EXPECT_EQ(c.m_selectedMainTransponderIndex, 2); }},
        {"<competitor transponders='1,2' selectedmaintransponder='9'/>",
         [](const CBaseCompetitor& c) { EXPECT_EQ(c.m_selectedMainTransponderIndex, 0); }},
        {"<competitor drivers='A, B,C, '/>",
         [](const CBaseCompetitor& c) {
             // Drivers are separated by a comma followed by a space, so "B,C" stays one name. The
             // separator at the end yields a last, empty driver.
             EXPECT_EQ(c.m_drivers, (std::vector<std::string>{"A", "B,C", ""}));
         }},
        {"<competitor drivers=''/>",
         [](const CBaseCompetitor& c) {
             // An attribute that is present but empty gives one unnamed driver, not an empty list,
             // so the display name is the placeholder and not the full name.
             EXPECT_EQ(c.m_drivers, (std::vector<std::string>{""}));
             EXPECT_EQ(c.GetDriverDisplayName(0), "?? Driver 1 ??");
         }},
        // Kept to the low 16 bits of the number, whatever its size and sign.
        {"<competitor startpos='-1'/>", [](const CBaseCompetitor& c) { EXPECT_EQ(c.m_startPosition, 0xFFFF); }},
        {"<competitor startpos='18446744073709551617'/>",
         [](const CBaseCompetitor& c) { EXPECT_EQ(c.m_startPosition, 1); }},
        {"<competitor startpos='70000' points='1.5e1' hidden='YES'/>",
         [](const CBaseCompetitor& c) {
             // 70000 is 65536 + 4464, so 4464 remains. In the case above, the number is 2 to the
             // power 64 plus 1, of which 1 remains.
             EXPECT_EQ(c.m_startPosition, 70000 & 0xFFFF);
             EXPECT_EQ(c.m_points, 15.0);
             EXPECT_EQ(c.m_flags & 1, 0);  // only "yes" sets it
         }},
        {"<competitor/>",
         [](const CBaseCompetitor& c) {
             EXPECT_EQ(c.m_number, "");
             EXPECT_EQ(c.m_firstName, "keep");  // read only when present
             EXPECT_EQ(c.m_points, 4.0);
             EXPECT_EQ(c.m_drivers, (std::vector<std::string>{"d"}));
         }},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.xml);
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetDocumentUtf8(k.xml));
        ASSERT_TRUE(doc.FindElementUtf8("competitor"));
        CBaseCompetitor c;
        // These values show what an absent attribute does: the number is emptied, while first
        // name, points and drivers keep what they held.
        c.m_number = "old";
        c.m_firstName = "keep";
        c.m_points = 4.0;
        c.m_drivers = {"d"};
        c.SerializeXml(doc, true);
        k.check(c);
    }
}

}  // namespace
}  // namespace ravelo::test
