// The merge views in process: "lgView_MergeResults" over the stored rows of a practice, race and
// points merge, as the data manager hands them to module 5 and changes them, and
// "lgView_MergeInfo" over the merge's sources; a client's copy follows every message.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMergeCell.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Merge.h"
#include "framework/kernel/TimeTexts.h"
#include "server/views/MergeResultsView.h"
#include "tests/resultviews/ResultViewFixture.h"

namespace ravelo::test {
namespace {

// Builds merges from short row specs, opens views on them and compares keys, captions, texts and
// message types with expected values. Row() and Rows() turn specs into stored rows. The fixture
// constructor adds the event, two runs and a sub-merge, AddMerge() then puts the merge under test
// over them, and OpenMerge() asks for its view. Checks read the client's copy, so after a later
// row change a test has to call Follow() before it looks at that copy. The merge itself is not
// part of the constructor, which lets a test open a view before it exists.
constexpr uint32_t kEvent = 0x80000051;
constexpr uint32_t kRun1 = 0x40000051;  // short name "H1"
// With an empty short name the results view falls back to a letter and the source's place in the
// list, so this run as second source is captioned "R2. ".
constexpr uint32_t kRun2 = 0x40000052;  // no short name
constexpr uint32_t kSub = 0x20000051;   // a merge as source
// Never added as a run, so a merge can name a source that the data does not hold. The id just
// below it does become a run in the merge info test.
constexpr uint32_t kGoneRun = 0x40000059;
constexpr uint32_t kMerge = 0x20000052;
constexpr int64_t kNone = CBaseMergeCell::kNoTime;
constexpr int64_t kSec = 1000000;
constexpr const char* kView = "lgView_MergeResults";

// Expected headers and labels go through the same translation as the view's, so the tests do not
// depend on the wording of a language.
std::string T(const char* key) { return TranslateDataText(key); }

// The text the source columns give a time.
std::string Time(int64_t t)
{
    // Expected times are built with this formatter too. That includes kNone, whose text a race
    // column shows for a source without a cell.
    char text[32] = {};
    FormatTime(text, sizeof text, t, true, 1, false);
    return text;
}

// The defaults describe a cell without times, laps, points or text, so a test names just the
// values that matter to it. The same type describes the row's total, where source has no effect
// because Row() overwrites it.
struct SCellSpec {
    uint32_t source = kRun1;
    int64_t best = kNone;
    int64_t second = kNone;
    uint16_t laps = 0;
    int64_t total = kNone;
    double points = 0;
    std::string text{};
};

// An empty spec is a usable row: id 1, class A, position 1, no gaps and no source cells. Tests
// with several rows must set id themselves, since the views' rows are looked up by it.
struct SRowSpec {
    uint32_t id = 1;
    std::string cls = "A";
    uint16_t position = 1;
    uint8_t status = 0;
    // 1 is a qualified row and 0 one that is not; ungrouped, this becomes the row value that the
    // client sees.
    uint8_t rowByte = 1;
    int64_t gapFirst = CBaseMergeRow::kNoGap;
    int64_t gapPrevious = CBaseMergeRow::kNoGap;
    SCellSpec total{};
    std::vector<SCellSpec> cells{};
    // Separate from total.points: the points test stores 12 here and 27.5 in the total, and
    // expects them in two different columns.
    double points = 0;
};

// Turns a spec into a stored row. Both ids come from spec.id, and the number is ten times the id,
// so row 4 gets the number "40".
std::shared_ptr<CBaseMergeRow> Row(const SRowSpec& spec)
{
    // One filler serves the total and the source cells, so a new field in SCellSpec has to be
    // copied in this one place.
    const auto fill = [](CBaseMergeCell& cell, const SCellSpec& c) {
        cell.m_runId = c.source;
        cell.m_bestLapTime = c.best;
        cell.m_secondBestLapTime = c.second;
        cell.m_laps = c.laps;
        cell.m_totalTime = c.total;
        cell.m_points = c.points;
        cell.m_text = c.text;
    };
    auto row = std::make_shared<CBaseMergeRow>();
    row->m_rowId = spec.id;
    row->m_id = spec.id;
    row->m_number = std::to_string(spec.id * 10);
    row->m_class = spec.cls;
    row->m_position = spec.position;
    row->m_status = spec.status;
    row->m_rowByte = spec.rowByte;
    row->m_gapToLeader = spec.gapFirst;
    row->m_gapToPrevious = spec.gapPrevious;
    row->m_points = spec.points;
    fill(*row->GetTotal(), spec.total);
    // Must come after fill(), which has just copied the spec's source, kRun1 by default. Without
    // this line the total would carry the id of a run as if it were that run's cell.
    row->GetTotal()->m_runId = CBaseMergeCell::kNoId;
    for (const SCellSpec& c : spec.cells) {
        auto* cell = new CBaseMergeCell();
        fill(*cell, c);
        row->AddCell(cell);
    }
    return row;
}

// Keeps the order of the specs. Tests make use of that by passing rows out of position order, to
// see that the view sorts them itself.
ResultViewFixture::MergeRowList Rows(const std::vector<SRowSpec>& specs)
{
    ResultViewFixture::MergeRowList rows;
    for (const SRowSpec& spec : specs)
        rows.push_back(Row(spec));
    return rows;
}

class MergeViewsTest : public ResultViewFixture {
protected:
    MergeViewsTest()
    {
        // The event goes in first because the runs and the sub-merge refer to it by id.
        CBaseEvent event;
        event.m_id = kEvent;
        event.m_name = "Cup";
        AddObject(EVENT_ADD, event);
        AddRun(kRun1, "Heat 1", "H1");
        AddRun(kRun2, "Heat 2", "");
        CBaseMerge sub;
        sub.m_id = kSub;
        sub.m_eventId = kEvent;
        sub.m_name = "Qualifying";
        AddObject(MERGE_ADD, sub);
        Clear();
    }
    void AddRun(uint32_t id, const std::string& name, const std::string& shortName)
    {
        CBaseRun run;
        run.m_id = id;
        run.m_eventId = kEvent;
        run.m_name = name;
        run.SetShortName(shortName);
        AddObject(RUN_ADD, run);
    }
    // The merge over the three sources with its stored rows, as the data manager adds it.
    void AddMerge(uint8_t kind, const MergeRowList& rows, const std::string& description = {},
                  std::vector<uint32_t> sources = {kRun1, kRun2, kSub})
    {
        CBaseMerge merge;
        merge.m_id = kMerge;
        merge.m_eventId = kEvent;
        merge.m_name = "Overall";
        merge.m_kind = kind;
        merge.m_runIds = std::move(sources);
        // A merge without a description gets no parameter at all, not an empty one. As the merge
        // object is new on each call, a description from an earlier call is not carried over.
        if (!description.empty())
            merge.m_parameters.SetString("NotQualifiedDescription", description);
        // The rows are put in place before the merge message goes out. The recalculation test also
        // reads them back from here as the rows to delete.
        mergeRows[kMerge] = rows;
        // Tests that loop over merge types call this repeatedly for the same id: the first call
        // adds the merge, later ones modify it, replacing its kind, sources and parameters.
        AddObject(Data().GetMerge(kMerge) != nullptr ? MERGE_MODIFY : MERGE_ADD, merge);
        Clear();
    }
    std::unique_ptr<SViewCopy> OpenMerge(std::initializer_list<std::pair<const char*, std::string>> extra = {})
    {
        CParameters parameters = Params(extra);
        parameters.SetString("UniqueID", IdText(kMerge));
        return Open(kView, parameters);
    }
    // Column keys from the first column with the key on.
    static std::vector<std::string> KeysFrom(const SViewCopy& view, const std::string& first)
    {
        std::vector<std::string> keys;
        // A missing first column gives a negative index, so the loop does not run and the empty
        // list fails the comparison. The list runs to the last column, so an unexpected extra
        // column at the end fails as well.
        for (int i = view.copy.view.FindColumnIndex(first); i >= 0 && i < view.copy.view.GetColumnCount(); ++i)
            keys.push_back(view.copy.view.GetColumn(i)->GetKey());
        return keys;
    }
    static std::string Caption(const SViewCopy& view, const std::string& key)
    {
        const CTTColumn* column = view.copy.view.FindColumn(key);
        // The marker keeps a missing column apart from one whose caption is empty.
        return column != nullptr ? column->GetCaption() : "<none>";
    }
    static std::map<uint32_t, uint32_t> Values(const SViewCopy& view)
    {
        // Maps row id to row value for the rows the copy holds, so comparing the map also checks
        // which rows are shown. Only ids 1 to 9 are looked up; a test row with a higher id would
        // go unnoticed.
        std::map<uint32_t, uint32_t> values;
        for (uint32_t id = 1; id <= 9; ++id)
            if (const CTTViewRow* row = view.copy.view.FindRow(id))
                values[id] = row->GetGroup();
        return values;
    }
    static std::map<int32_t, std::string> Infos(const SViewCopy& view) { return view.copy.view.GetInfoTexts(); }
};

struct SLayoutCase {
    uint8_t kind;
    std::vector<std::string> keys;  // from "lgHeader_Car_Transponders" on
    std::map<std::string, std::string> captions;
    // Checked for presence alone. It is not in keys, and since keys covers everything from the
    // transponder column to the end, the points column has to stand before that.
    const char* pointsKey;
};

// The digit at the end of a source column's key is the one-based place of the source. The caption
// starts with the short name if there is one ("H1 "), otherwise with R for a run or M for a merge
// plus that place: the sub-merge in third place gives "M3. ".
TEST_F(MergeViewsTest, ColumnsFollowTheMergeTypeWithTwoColumnsPerSourceAndTheirCaptions)
{
    const std::string best = T("lgHeader_BestTm");
    const std::string second = T("lgHeader_2nd_Best");
    const std::string total = T("lgHeader_TotalTm");
    // clang-format off
    const SLayoutCase cases[] = {
        {CBaseMerge::kKindPractice,
         {"lgHeader_Car_Transponders", "lgHeader_OverallBestTime", "lgHeader_InSession", "lgHeader_Diff", "lgHeader_Gap",
          "lgHeader_2ndOverallBestTime", "lgHeader_2ndInSession", "lgHeader_RunNameBest1", "lgHeader_RunNameBest2",
          "lgHeader_RunNameBest3", "lgHeader_RunName2nd1", "lgHeader_RunName2nd2", "lgHeader_RunName2nd3"},
         {{"lgHeader_RunNameBest1", "H1 " + best}, {"lgHeader_RunNameBest2", "R2. " + best},
          {"lgHeader_RunNameBest3", "M3. " + best}, {"lgHeader_RunName2nd2", "R2. " + second}},
         "lgHeader_Points"},
        {CBaseMerge::kKindRace,
         {"lgHeader_Car_Transponders", "lgHeader_Laps", "lgHeader_TotalTm", "lgHeader_InSession", "lgHeader_Diff",
          "lgHeader_Gap", "lgHeader_RunName1", "lgHeader_RunName2", "lgHeader_RunName3", "lgHeader_RunNameTT1",
          "lgHeader_RunNameTT2", "lgHeader_RunNameTT3"},
         {{"lgHeader_RunName1", "H1 "}, {"lgHeader_RunName2", "R2. "}, {"lgHeader_RunName3", "M3. "},
          {"lgHeader_RunNameTT1", "H1 " + total}, {"lgHeader_RunNameTT3", "M3. " + total}},
         "lgHeader_Points"},
        {CBaseMerge::kKindPoints,
         {"lgHeader_Car_Transponders", "lgHeader_TotalPoints", "lgHeader_Diff", "lgHeader_Gap", "lgHeader_Laps",
          "lgHeader_TotalTm", "lgHeader_OverallBestTime", "lgHeader_RunName1", "lgHeader_RunName2",
          "lgHeader_RunName3", "lgHeader_RunNameTT1", "lgHeader_RunNameTT2", "lgHeader_RunNameTT3"},
         {{"lgHeader_RunName2", "R2. "}, {"lgHeader_RunNameTT2", "R2. " + total}},
         "lgHeader_ChampionshipPoints"},
    };
    // clang-format on
    for (const SLayoutCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // One row made of defaults is enough, as this test is about columns; it is the single row
        // counted below.
        AddMerge(c.kind, Rows({{}}));
        std::unique_ptr<SViewCopy> view = OpenMerge();
        EXPECT_EQ(view->copy.view.GetColumn(0)->GetKey(), "lgHeader_Pos");
        EXPECT_EQ(KeysFrom(*view, "lgHeader_Car_Transponders"), c.keys);
        for (const auto& [key, caption] : c.captions)
            EXPECT_EQ(Caption(*view, key), caption) << key;
        EXPECT_NE(view->copy.view.FindColumn(c.pointsKey), nullptr);
        EXPECT_EQ(view->Rows(), 1);
        // The next pass modifies the same merge, so this pass's view is closed first and each
        // layout is checked on a newly opened one.
        Generator().DeleteAllViews();
    }
}

// Two different gaps: an unknown merge leaves the view with neither columns nor rows, while an
// unknown source still gets its columns. The source's id is enough for the "R1. " caption.
TEST_F(MergeViewsTest, AnUnknownMergeGivesAViewWithoutColumnsAndAnUnknownSourceTheRunCaption)
{
    // Has to run before AddMerge(), while kMerge does not exist yet.
    std::unique_ptr<SViewCopy> none = OpenMerge();
    EXPECT_EQ(none->copy.view.GetColumnCount(), 0);
    EXPECT_EQ(none->Rows(), 0);
    AddMerge(CBaseMerge::kKindRace, Rows({{}}), {}, {kGoneRun});
    // The first view is still open here; the additional parameter makes this request differ from
    // that one.
    std::unique_ptr<SViewCopy> view = OpenMerge({{"Other", "1"}});
    EXPECT_EQ(Caption(*view, "lgHeader_RunName1"), "R1. ");
    EXPECT_EQ(view->Text(1, "lgHeader_InSession"), "-");
}

struct SCellCase {
    uint8_t kind;
    uint32_t row;
    const char* column;
    std::string text{};
};

// The session columns name the source whose cell equals the total. In practice row 1 the best of
// 60 s is Heat 1's, and the second best of 61 s equals Heat 2's best, not a second best of either
// run. Row 2 has a total of 65 s but a cell of 64 s, so nothing matches and "-" is shown. In the
// race, 10 laps in 600 s match no single cell, while row 2's 5 laps in 290 s match Heat 1.
TEST_F(MergeViewsTest, CellsOfEachMergeType)
{
    // Expected as the position of race row 2, which has status 4. Its laps column for source 1
    // shows "-" although the cell has 5 laps, while the total time column still shows the 290 s.
    const std::string dnf = T("lgLabel_DNF");
    // Points row 1 covers three cells: text "X" with 0 points shows "X", "X" with 2.5 points shows
    // "2.5", and 0 points without text shows "0". Row 2 has no cells and shows "--". Row 3 has a
    // gap of 7 to the first but none to the previous row, and then both gap columns show "-".
    const std::map<uint8_t, MergeRowList> rows = {
        {CBaseMerge::kKindPractice, Rows({{.id = 1,
                                           .position = 1,
                                           .gapFirst = 0,
                                           .gapPrevious = 0,
                                           .total = {.best = 60 * kSec, .second = 61 * kSec},
                                           .cells = {{.source = kRun1, .best = 60 * kSec, .second = 62 * kSec},
                                                     {.source = kRun2, .best = 61 * kSec, .second = 63 * kSec}}},
                                          {.id = 2,
                                           .position = 2,
                                           .total = {.best = 65 * kSec, .second = 66 * kSec},
                                           .cells = {{.source = kSub, .best = 64 * kSec, .second = 67 * kSec}}}})},
        {CBaseMerge::kKindRace, Rows({{.id = 1,
                                       .total = {.laps = 10, .total = 600 * kSec},
                                       .cells = {{.source = kRun1, .laps = 5, .total = 300 * kSec},
                                                 {.source = kRun2, .laps = 5, .total = 301 * kSec}}},
                                      {.id = 2,
                                       .position = 2,
                                       .status = 4,
                                       .total = {.laps = 5, .total = 290 * kSec},
                                       .cells = {{.source = kRun1, .laps = 5, .total = 290 * kSec}}}})},
        {CBaseMerge::kKindPoints,
         Rows({{.id = 1,
                .gapFirst = 0,
                .gapPrevious = 0,
                .total = {.points = 27.5},
                .cells = {{.source = kRun1, .points = 0, .text = "X"},
                          {.source = kRun2, .points = 2.5, .text = "X"},
                          {.source = kSub, .points = 0}},
                .points = 12},
               {.id = 2, .position = 2, .gapFirst = 5, .gapPrevious = 5, .total = {.points = 22.5}},
               {.id = 3, .position = 3, .gapFirst = 7, .total = {.points = 20}}})},
    };
    // clang-format off
    const SCellCase cases[] = {
        {CBaseMerge::kKindPractice, 1, "lgHeader_Pos", "1"},
        {CBaseMerge::kKindPractice, 1, "lgHeader_Appeared", "2"},
        {CBaseMerge::kKindPractice, 1, "lgHeader_InSession", "Heat 1"},
        {CBaseMerge::kKindPractice, 1, "lgHeader_2ndInSession", "Heat 2"},
        {CBaseMerge::kKindPractice, 1, "lgHeader_RunNameBest1", Time(60 * kSec)},
        {CBaseMerge::kKindPractice, 1, "lgHeader_RunName2nd2", Time(63 * kSec)},
        {CBaseMerge::kKindPractice, 1, "lgHeader_RunNameBest3", ""},
        {CBaseMerge::kKindPractice, 2, "lgHeader_InSession", "-"},
        {CBaseMerge::kKindPractice, 2, "lgHeader_2ndInSession", ""},
        {CBaseMerge::kKindPractice, 2, "lgHeader_RunName2nd3", Time(67 * kSec)},
        {CBaseMerge::kKindRace, 1, "lgHeader_Laps", "10"},
        {CBaseMerge::kKindRace, 1, "lgHeader_InSession", "-"},
        {CBaseMerge::kKindRace, 1, "lgHeader_RunName1", "5  [" + Time(300 * kSec) + "]"},
        {CBaseMerge::kKindRace, 1, "lgHeader_RunName3", "-"},
        {CBaseMerge::kKindRace, 1, "lgHeader_RunNameTT2", Time(301 * kSec)},
        {CBaseMerge::kKindRace, 1, "lgHeader_RunNameTT3", Time(kNone)},
        {CBaseMerge::kKindRace, 2, "lgHeader_Pos", dnf},
        {CBaseMerge::kKindRace, 2, "lgHeader_InSession", "Heat 1"},
        {CBaseMerge::kKindRace, 2, "lgHeader_RunName1", "-"},
        {CBaseMerge::kKindRace, 2, "lgHeader_RunNameTT1", Time(290 * kSec)},
        {CBaseMerge::kKindPoints, 1, "lgHeader_TotalPoints", "27.5"},
        {CBaseMerge::kKindPoints, 1, "lgHeader_ChampionshipPoints", "12"},
        {CBaseMerge::kKindPoints, 1, "lgHeader_RunName1", "X"},
        {CBaseMerge::kKindPoints, 1, "lgHeader_RunName2", "2.5"},
        {CBaseMerge::kKindPoints, 1, "lgHeader_RunName3", "0"},
        {CBaseMerge::kKindPoints, 1, "lgHeader_Diff", "0"},
        {CBaseMerge::kKindPoints, 2, "lgHeader_RunName2", "--"},
        {CBaseMerge::kKindPoints, 2, "lgHeader_Diff", "5"},
        {CBaseMerge::kKindPoints, 2, "lgHeader_Gap", "5"},
        {CBaseMerge::kKindPoints, 3, "lgHeader_Diff", "-"},
        {CBaseMerge::kKindPoints, 3, "lgHeader_Gap", "-"},
    };
    // clang-format on
    uint8_t open = 0;
    std::unique_ptr<SViewCopy> view;
    for (const SCellCase& c : cases) {
        // Cases of one type stand together so that they share one view; a change of type closes
        // it, replaces the merge and opens the next. The start value of open has to differ from
        // the first case's type, or view would still be null when its text is read.
        if (c.kind != open) {
            Generator().DeleteAllViews();
            AddMerge(c.kind, rows.at(c.kind));
            view = OpenMerge();
            open = c.kind;
        }
        EXPECT_EQ(view->Text(c.row, c.column), c.text) << int(c.kind) << " row " << c.row << " " << c.column;
    }
}

struct SGroupCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> parameters;
    std::map<uint32_t, uint32_t> values;  // row id -> row value; only these rows are shown
    // Keyed by row value: the text belongs to the group of rows with that value.
    std::map<int32_t, std::string> infos;
    std::map<uint32_t, std::string> positions;  // "lgHeader_Pos" texts
};

// Ungrouped, the row value is 1 for qualified rows and 0 for the others, and the description is
// the text of group 0. Grouped, classes get 1, 3, 5 in the order of their best placed row, and
// positions restart: row 3, third overall, is second in GT3. Class names are compared with case,
// so "gt3" is a class of its own. Passing "SortByClass" as "0" still groups, and so does a class
// filter.
TEST_F(MergeViewsTest, ClassGroupingAndTheExactClassFilter)
{
    // Positions 1 to 4: GT3, GT4 (not qualified), GT3, gt3.
    const MergeRowList rows = Rows({{.id = 1, .cls = "GT3", .position = 1},
                                    {.id = 2, .cls = "GT4", .position = 2, .rowByte = 0},
                                    {.id = 3, .cls = "GT3", .position = 3},
                                    {.id = 4, .cls = "gt3", .position = 4}});
    // clang-format off
    const SGroupCase cases[] = {
        {"ungrouped", {}, {{1, 1}, {2, 0}, {3, 1}, {4, 1}}, {{0, "Top 3"}},
         {{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}}},
        {"SortByClass 0", {{"SortByClass", "0"}}, {{1, 1}, {2, 3}, {3, 1}, {4, 5}}, {{1, "GT3"}, {3, "GT4"}, {5, "gt3"}},
         {{1, "1"}, {2, "1"}, {3, "2"}, {4, "1"}}},
        {"ClassFilter GT3", {{"ClassFilter", "GT3"}}, {{1, 1}, {3, 1}}, {{1, "GT3"}}, {{1, "1"}, {3, "2"}}},
        {"ClassFilter gt3", {{"ClassFilter", "gt3"}}, {{4, 1}}, {{1, "gt3"}}, {{4, "1"}}},
    };
    // clang-format on
    AddMerge(CBaseMerge::kKindRace, rows, "Top 3");
    for (const SGroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // OpenMerge() takes an initializer list, which cannot be made from the case's vector at
        // run time, so the parameters are put together here.
        CParameters parameters;
        for (const auto& [key, value] : c.parameters)
            parameters.SetString(key, value);
        parameters.SetString("UniqueID", IdText(kMerge));
        std::unique_ptr<SViewCopy> view = Open(kView, parameters);
        EXPECT_EQ(Values(*view), c.values);
        EXPECT_EQ(Infos(*view), c.infos);
        for (const auto& [id, text] : c.positions)
            EXPECT_EQ(view->Text(id, "lgHeader_Pos"), text) << id;
        Generator().DeleteAllViews();
    }
    // Without a filter text there is no info text.
    Generator().DeleteAllViews();
    // The same rows again, with row 2 still not qualified, so the missing info text comes from the
    // missing description and not from an empty group 0.
    AddMerge(CBaseMerge::kKindRace, rows);
    EXPECT_TRUE(Infos(*OpenMerge()).empty());
}

// The new rows have new ids, so an old row left in the copy would raise the count above 2. They
// arrive with position 2 ahead of position 1, and the class positions must still follow the stored
// positions.
TEST_F(MergeViewsTest, ARecalculationLeavesTheClientWithExactlyTheNewRows)
{
    AddMerge(CBaseMerge::kKindRace,
             Rows({{.id = 1, .position = 1}, {.id = 2, .position = 2}, {.id = 3, .position = 3}}));
    std::unique_ptr<SViewCopy> view = OpenMerge({{"SortByClass", "1"}});
    ASSERT_EQ(view->Rows(), 3);
    // The data manager drops the stored rows and stores the calculated ones.
    SendMergeRows(MERGE_ROWS_DELETE, kMerge, mergeRows[kMerge]);
    const MergeRowList calculated = Rows({{.id = 4, .position = 2}, {.id = 5, .position = 1}});
    SendMergeRows(MERGE_ROWS_ADD, kMerge, calculated);
    // Follow() brings the copy up to date and returns the message types in order; the removal has
    // to come before the addition.
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsRemoved, kViewRowsAdded}));
    EXPECT_EQ(view->Rows(), 2);
    EXPECT_TRUE(view->Has(4) && view->Has(5));
    EXPECT_EQ(view->Text(5, "lgHeader_PosInClass"), "1");
    EXPECT_EQ(view->Text(4, "lgHeader_PosInClass"), "2");
    // Row 5 moves to class B: row 4, not in the change, is now first of class A and is sent too.
    const MergeRowList moved = Rows({{.id = 5, .cls = "B", .position = 1}});
    SendMergeRows(MERGE_ROWS_MODIFY, kMerge, moved);
    // Row 5 comes first because it holds position 1, which makes B the first class with value 1
    // and moves A to value 3. Row 4 goes from second to first in class A, so its text changes
    // without a change to its own stored row.
    EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{5, 4}));
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsChanged}));
    EXPECT_EQ(view->Text(4, "lgHeader_PosInClass"), "1");
    EXPECT_EQ(view->Text(5, "lgHeader_Class"), "B");
    EXPECT_EQ(Infos(*view), (std::map<int32_t, std::string>{{1, "B"}, {3, "A"}}));
}

// A single notification for the whole row list must make the view compare itself with the merge
// again: row 1 disappears, row 3 is new, and row 2 stays with its position.
TEST_F(MergeViewsTest, AllRowsRebuildFromTheStoredRowsAndDropRowsWhoseMergeRowIsGone)
{
    AddMerge(CBaseMerge::kKindPoints, Rows({{.id = 1, .position = 1}, {.id = 2, .position = 2}}));
    std::unique_ptr<SViewCopy> view = OpenMerge();
    // The reference cast throws if the view opened last is of another type, so the test fails here
    // and does not go on with a wrong object.
    auto& results = dynamic_cast<CMergeResultsView&>(LastView());
    CMerge& merge = *results.GetMerge();
    // The stored rows replaced without a row notification, as a reload does.
    merge.ClearRows();
    CMessage reload(MERGE_SUBSCRIBE, 0, 0, 0);
    // The message is written and then rewound, because HandleMessage() reads from the current
    // place and would otherwise start behind the data.
    WriteMergeRows(reload, Rows({{.id = 2, .position = 2}, {.id = 3, .position = 1}}));
    reload.Write(static_cast<uint32_t>(0));
    reload.Rewind();
    merge.HandleMessage(reload);
    // Up to this call the view has not been told of the new rows. The qualified name selects the
    // Notify() of the rows subject among the merge's bases.
    merge.CMergeRowsSubject::Notify(0, 0, 0);
    // Sent in position order, not in the order stored: row 3 has position 1.
    EXPECT_EQ(RowIds(kViewAllRows), (std::vector<uint32_t>{3, 2}));
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewAllRows}));
    EXPECT_EQ(view->Rows(), 2);
    EXPECT_FALSE(view->Has(1));
    EXPECT_EQ(view->Text(3, "lgHeader_Pos"), "1");
    EXPECT_EQ(view->Text(2, "lgHeader_Pos"), "2");
}

// Labels combine a letter taken from the kind of id with the one-based place in the source list,
// so kRun1 is "R1." here despite its short name. The long name would need 6 + 247 + 2 = 255 bytes;
// the last character is left out whole, leaving 253 bytes and no half character.
TEST_F(MergeViewsTest, MergeInfoLabelsEverySourceByItsIndex)
{
    // 6 bytes of "Cup - ", 247 of the name, then a two-byte character that does not fit in 254.
    const std::string longName = std::string(247, 'n') + "\xc3\xa9";
    AddRun(kGoneRun - 1, longName, "");
    // The fourth id is neither a run nor a merge id. It gets a row with empty texts but still uses
    // up its place, so the next source is "R5." and not "R4.". That one is an unknown run: it has
    // a label but no name.
    AddMerge(CBaseMerge::kKindRace, {}, {}, {kRun1, kRun2, kSub, 0x00012345, kGoneRun, kGoneRun - 1});
    CParameters parameters = Params({{"UniqueID", IdText(kMerge)}});
    std::unique_ptr<SViewCopy> view = Open("lgView_MergeInfo", parameters);
    ASSERT_EQ(view->copy.view.GetColumnCount(), 2);
    EXPECT_EQ(view->copy.view.GetColumn(0)->GetKey(), "lgHeader_ShortName");
    EXPECT_EQ(view->copy.view.GetColumn(0)->GetWidth(), 5u);
    EXPECT_EQ(view->copy.view.GetColumn(1)->GetGroup(), 255);
    struct SLabel {
        uint32_t id;
        std::string label;
        std::string name;
    };
    const SLabel labels[] = {{kRun1, "R1.", "Cup - Heat 1"},
                             {kRun2, "R2.", "Cup - Heat 2"},
                             {kSub, "M3.", "Cup - Qualifying"},
                             {0x00012345, "", ""},
                             {kGoneRun, "R5.", ""},
                             {kGoneRun - 1, "R6.", "Cup - " + std::string(247, 'n')}};
    EXPECT_EQ(view->Rows(), 6);
    // Rows are looked up by source id, so the sources in this list have to differ from one
    // another.
    for (const SLabel& l : labels) {
        EXPECT_EQ(view->Text(l.id, "lgHeader_ShortName"), l.label) << l.id;
        EXPECT_EQ(view->Text(l.id, "lgHeader_Name"), l.name) << l.id;
    }
    Generator().DeleteAllViews();
    // The last argument is passed as an empty list on purpose, as leaving it out would give the
    // three default sources. A known merge without sources keeps its two columns and has no rows,
    // whereas the unknown merge below has no columns either.
    AddMerge(CBaseMerge::kKindRace, {}, {}, {});
    std::unique_ptr<SViewCopy> empty = Open("lgView_MergeInfo", parameters);
    EXPECT_EQ(empty->copy.view.GetColumnCount(), 2);
    EXPECT_EQ(empty->Rows(), 0);
    std::unique_ptr<SViewCopy> unknown = Open("lgView_MergeInfo", Params({{"UniqueID", IdText(kMerge + 7)}}), 2);
    EXPECT_EQ(unknown->copy.view.GetColumnCount(), 0);
}

}  // namespace
}  // namespace ravelo::test
