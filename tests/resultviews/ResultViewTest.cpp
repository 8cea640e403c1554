// The results view on a live run: list orders, filters and class grouping, what each table
// notification sends (every row in a rebuild, the rows a change moved with it), the title and the cells
// that carry status texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/DataMessages.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/views/ResultView.h"
#include "tests/resultviews/ResultRunFixture.h"

namespace ravelo::test {
namespace {

constexpr int64_t kMinute = 60 * kSecond;

class ResultViewTest : public ResultRunFixture {
public:
    // Three entrants in two classes and a hidden one. After the green flag at kStart everyone
    // crosses the line once, then 11 laps three times in 60 s, 22 twice in 58 s, 33 three times in
    // 62 s: race order 11, 33, 22; best-lap order 22, 11, 33.
    void ThreeRunners(uint8_t runType = CBaseRun::kTypeRace)
    {
        m_table->m_type = runType;
        Entrants({{1, "11", "GT"}, {2, "22", "GT"}, {3, "33", "Cup"}, {4, "44", "GT", true}});
        m_passings = {Flag(kStart, 1)};
        for (uint32_t id : {1u, 2u, 3u, 4u})
            m_passings.push_back(Make(id, kSF, kStart + id * kSecond));
        const std::map<uint32_t, std::pair<int64_t, int>> laps = {
            {1, {kMinute, 3}}, {2, {58 * kSecond, 2}}, {3, {62 * kSecond, 3}}, {4, {kMinute, 1}}};
        for (const auto& [id, lap] : laps)
            for (int i = 1; i <= lap.second; ++i)
                m_passings.push_back(Make(id, kSF, kStart + id * kSecond + i * lap.first));
        std::sort(m_passings.begin(), m_passings.end(),
                  [](const CBasePassing& a, const CBasePassing& b) { return a.m_timeOfDay < b.m_timeOfDay; });
    }
    CResultView& View() { return static_cast<CResultView&>(LastView()); }
    // The ids of the view's rows in sending order.
    std::vector<uint32_t> Order()
    {
        std::vector<uint32_t> ids;
        for (const CBaseViewRow* row : View().AllRows())
            ids.push_back(row->GetId());
        return ids;
    }
    // Row values of the client's copy, by id.
    static std::map<uint32_t, uint32_t> Values(const SViewCopy& copy)
    {
        std::map<uint32_t, uint32_t> values;
        for (uint32_t id = 1; id <= 4; ++id)
            if (const CTTViewRow* row = copy.copy.view.FindRow(id))
                values[id] = row->GetGroup();
        return values;
    }

    std::vector<CBasePassing> m_passings;
};

// The view's names, "SortType", "ClassFilter" and "ShowHidden" choose the rows, their order and
// the class headings (info texts 2k and 2k+1, row values 2k + classified).
TEST_F(ResultViewTest, OrderFilterAndClassGrouping)
{
    struct SCase {
        const char* name;
        const char* view;
        uint8_t runType;
        CParameters parameters;
        std::vector<uint32_t> order;  // sending order; rows of one position in either order are listed by id
        std::map<uint32_t, uint32_t> values;
        std::map<int32_t, std::string> infos;
        std::map<uint32_t, std::string> positions;  // "lgHeader_Pos" texts
    };
    // The title of a running race: the classification caption without detail.
    const std::string title = "lgLabel_NotClassified";
    const std::map<int32_t, std::string> none = {{0, title}};
    const std::map<int32_t, std::string> classes = {{2, title}, {3, "Cup"}, {4, title}, {5, "GT"}};
    const SCase cases[] = {
        {"race order by default",
         "lgView_Results",
         CBaseRun::kTypeRace,
         RunParams(),
         {1, 3, 2},
         {{1, 1}, {2, 1}, {3, 1}},
         none,
         {{1, "1"}, {3, "2"}, {2, "3"}}},
        {"best-lap order by SortType",
         "lgView_Results",
         CBaseRun::kTypeRace,
         RunParams({{"SortType", "1"}}),
         {2, 1, 3},
         {{1, 1}, {2, 1}, {3, 1}},
         none,
         {{2, "1"}, {1, "2"}, {3, "3"}}},
        {"the race name on a qualifying run still gives best-lap order",
         "lgView_RaceResults",
         CBaseRun::kTypeQualifying,
         RunParams(),
         {2, 1, 3},
         {{1, 1}, {2, 1}, {3, 1}},
         none,
         {{2, "1"}, {1, "2"}, {3, "3"}}},
        {"race order within class, grouped",
         "lgView_RaceResultsByClass",
         CBaseRun::kTypeRace,
         RunParams({{"SortType", "2"}}),
         {1, 3, 2},
         {{1, 5}, {2, 5}, {3, 3}},
         classes,
         {{1, "1"}, {3, "1"}, {2, "2"}}},
        {"best-lap order within class, grouped",
         "lgView_Results",
         CBaseRun::kTypeRace,
         RunParams({{"SortType", "3"}}),
         {2, 3, 1},
         {{1, 5}, {2, 5}, {3, 3}},
         classes,
         {{2, "1"}, {3, "1"}, {1, "2"}}},
        {"SortType 0 with a class filter: within class, not grouped",
         "lgView_Results",
         CBaseRun::kTypeRace,
         RunParams({{"SortType", "0"}, {"ClassFilter", "GT"}}),
         {1, 2},
         {{1, 1}, {2, 1}},
         none,
         {{1, "1"}, {2, "2"}}},
        {"the filter matches bytes: lower case",
         "lgView_Results",
         CBaseRun::kTypeRace,
         RunParams({{"ClassFilter", "gt"}}),
         {},
         {},
         none,
         {}},
        {"the filter matches bytes: a trailing blank",
         "lgView_Results",
         CBaseRun::kTypeRace,
         RunParams({{"ClassFilter", "GT "}}),
         {},
         {},
         none,
         {}},
        {"ShowHidden lists the hidden only",
         "lgView_Results",
         CBaseRun::kTypeRace,
         RunParams({{"ShowHidden", "1"}}),
         {4},
         {{4, 1}},
         none,
         {}},
    };
    uint32_t key = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeRunners(c.runType);
        std::unique_ptr<SViewCopy> copy = OpenRun(c.view, c.parameters, m_passings, key);
        std::vector<uint32_t> order = Order();
        // Rows of the same position come in either order.
        for (size_t i = 1; i < order.size(); ++i)
            if (View().FindRow(order[i])->GetPosition() == View().FindRow(order[i - 1])->GetPosition() &&
                order[i] < order[i - 1])
                std::swap(order[i], order[i - 1]);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(copy->Rows(), static_cast<int>(c.order.size()));
        EXPECT_EQ(Values(*copy), c.values);
        EXPECT_EQ(copy->copy.view.GetInfoTexts(), c.infos);
        for (const auto& [id, text] : c.positions)
            EXPECT_EQ(copy->Text(id, "lgHeader_Pos"), text) << id;
        // Closing lets the table go; the next case builds it again.
        Deliver(FromClient(kClientA, kViewClosed, [&](CMessage& m) { m.WriteText(c.view).Write(key); }));
        ASSERT_FALSE(m_table->IsBuilt());
        ++key;
    }
}

// A rebuild of the table (here: a signal-quality setting makes the run fetch its passings again)
// sends every row of the view as 0x8024, not only rows that are new to it: the client keeps all of
// them and goes on following their changes.
TEST_F(ResultViewTest, RebuildSendsEveryRowAndTheClientFollowsOn)
{
    ThreeRunners();
    std::unique_ptr<SViewCopy> copy = OpenRun("lgView_Results", RunParams(), m_passings);
    ASSERT_EQ(copy->Rows(), 3);
    Setting("strength_low", "40");
    EXPECT_EQ(Types(SentToDataManager()), (std::vector<uint16_t>{PASSINGS_RELEASE, PASSINGS}));
    for (int i = 0; i < 6; ++i)
        Step();  // timer steps while the passings are away
    Follow(*copy);
    Load(m_passings);
    EXPECT_EQ(RowIds(kViewAllRows), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(Follow(*copy), (std::vector<uint16_t>{kViewAllRows}));
    EXPECT_EQ(copy->Rows(), 3);

    Add({Make(2, kSF, kStart + 2 * kSecond + 3 * 58 * kSecond)});
    for (int i = 0; i < 6 && RowIds(kViewRowsChanged).empty(); ++i)
        Step();  // the table may recalculate first
    std::vector<uint16_t> types = Follow(*copy);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), kViewRowsChanged);
    EXPECT_EQ(copy->Text(2, "lgHeader_Laps"), "3");
    EXPECT_EQ(copy->Rows(), 3);
}

// A competitor hidden after the view was built leaves it with 0x8027 on the next change; the
// view of hidden competitors gets it as a new row, and then its laps.
TEST_F(ResultViewTest, CompetitorHiddenLaterLeavesWithRemovedRows)
{
    struct SCase {
        const char* name;
        CParameters parameters;
        uint16_t type;  // the message that carries row 2
        bool listed;    // row 2 in the copy afterwards
    };
    const SCase cases[] = {
        {"the view of visible competitors", RunParams(), kViewRowsRemoved, false},
        {"the view of hidden competitors", RunParams({{"ShowHidden", "1"}}), kViewRowsAdded, true},
    };
    uint32_t key = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeRunners();
        std::unique_ptr<SViewCopy> copy = OpenRun("lgView_Results", c.parameters, m_passings, key);
        SetHidden(2, true);
        for (int i = 0; i < 6 && RowIds(c.type).empty(); ++i)
            Step();
        EXPECT_EQ(RowIds(c.type), (std::vector<uint32_t>{2}));
        Follow(*copy);
        EXPECT_EQ(copy->Has(2), c.listed);
        EXPECT_EQ(View().FindRow(2) != nullptr, c.listed);
        // A lap of the hidden competitor, after every other passing, moves no row; yet the view
        // that lists it shows it at once.
        Add({Make(2, kSF, kStart + 200 * kSecond)});
        Step();
        Follow(*copy);
        EXPECT_EQ(copy->Has(2), c.listed);
        EXPECT_EQ(copy->Text(2, "lgHeader_Laps"), c.listed ? "3" : "<none>");
        Deliver(FromClient(kClientA, kViewClosed, [&](CMessage& m) { m.WriteText("lgView_Results").Write(key); }));
        SetHidden(2, false);
        ++key;
    }
}

// A client never holds two rows on one position, held ("DoNotShowDoublePositions") or not: the row
// that was passed goes with the one that passed it.
TEST_F(ResultViewTest, ARowPassedGoesWithTheRowThatPassedIt)
{
    const std::vector<std::pair<const char*, CParameters>> cases = {
        {"held", RunParams({{"DoNotShowDoublePositions", "1"}})},
        {"not held", RunParams()},
    };
    uint32_t key = 1;
    for (const auto& [name, parameters] : cases) {
        SCOPED_TRACE(name);
        Entrants({{1, "11"}, {2, "22"}, {3, "33"}});
        m_passings = {Flag(kStart, 1),
                      Make(1, kSF, kStart + kSecond),
                      Make(2, kSF, kStart + 2 * kSecond),
                      Make(3, kSF, kStart + 3 * kSecond),
                      Make(1, kSF, kStart + 50 * kSecond),
                      Make(2, kSF, kStart + 62 * kSecond),
                      Make(3, kSF, kStart + 63 * kSecond),
                      Make(1, kSF, kStart + 100 * kSecond)};
        std::unique_ptr<SViewCopy> copy = OpenRun("lgView_Results", parameters, m_passings, key);
        EXPECT_EQ(Order(), (std::vector<uint32_t>{1, 2, 3}));
        auto positions = [&] {
            return std::vector<std::string>{copy->Text(1, "lgHeader_Pos"), copy->Text(2, "lgHeader_Pos"),
                                            copy->Text(3, "lgHeader_Pos")};
        };
        // 33 completes its second lap before 22 and moves up to 2; the table refreshes 22 only at
        // its next timer step, yet 22 is on 3 already and goes in the same message.
        Add({Make(3, kSF, kStart + 110 * kSecond)});
        EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{1, 3, 2}));
        EXPECT_EQ(Follow(*copy), std::vector<uint16_t>{kViewRowsChanged});
        EXPECT_EQ(positions(), (std::vector<std::string>{"1", "3", "2"}));
        Step();
        EXPECT_EQ(Follow(*copy), std::vector<uint16_t>{kViewRowsChanged});
        EXPECT_EQ(Order(), (std::vector<uint32_t>{1, 3, 2}));
        EXPECT_EQ(positions(), (std::vector<std::string>{"1", "3", "2"}));
        Deliver(FromClient(kClientA, kViewClosed, [&](CMessage& m) { m.WriteText("lgView_Results").Write(key); }));
        ++key;
    }
}

// A burst of passings in which the best laps turn over, so that a passing moves nearly every row
// of the best-lap order: each row a passing sends is byte for byte what a whole fill makes of it
// at that moment (a moved row has only the cells of its place made anew), and after the burst the
// client reads what a view opened afresh shows, in every order (the running cells' clock aside,
// which is the moment of each row's fill).
TEST_F(ResultViewTest, MovedRowsAreSentAsAWholeFillMakesThem)
{
    constexpr uint32_t kRunners = 24;
    const std::pair<const char*, const char*> cases[] = {
        {"race order", "0"}, {"best-lap order", "1"}, {"race order by class", "2"}, {"best-lap order by class", "3"}};
    uint32_t key = 1;
    for (const auto& [name, sortType] : cases) {
        SCOPED_TRACE(name);
        std::vector<SEntrant> entrants;
        for (uint32_t id = 1; id <= kRunners; ++id)
            entrants.push_back({id, std::to_string(10 + id), id % 3 == 0 ? "Cup" : "GT"});
        Entrants(entrants);
        // Crossings 10 ms apart; each lap half a second faster than the one before, and the later a
        // competitor crosses the faster: the best laps turn over, and from the third lap on the
        // race order too.
        auto at = [](uint32_t id, int64_t lap) {
            return kStart + id * 10000 + lap * kMinute - lap * (lap + 1) / 2 * kSecond / 2 - lap * id * 5000;
        };
        auto crossing = [&](uint32_t id, int64_t lap) { return Make(id, kSF, at(id, lap)); };
        std::vector<CBasePassing> before = {Flag(kStart, 1)};
        for (int64_t lap = 0; lap <= 1; ++lap)
            for (uint32_t id = 1; id <= kRunners; ++id)
                before.push_back(crossing(id, lap));
        const CParameters parameters = RunParams({{"SortType", sortType}});
        std::unique_ptr<SViewCopy> copy = OpenRun("lgView_Results", parameters, before, key++);
        auto& view = static_cast<CResultView&>(LastView());
        size_t mostSent = 0;
        // The burst in time order (a passing out of order would make the table recalculate).
        std::vector<std::pair<int64_t, uint32_t>> burst;
        for (int64_t lap = 2; lap <= 3; ++lap)
            for (uint32_t id = 1; id <= kRunners; ++id)
                burst.push_back({at(id, lap), id});
        std::sort(burst.begin(), burst.end());
        // The rows a passing sends, and those the timer step sends for what it made pending (the
        // rows passed and the gaps changed), every few passings; the clock stands, as kept running
        // cells carry the moment of their fill.
        auto checkSent = [&](const std::string& what) {
            const std::vector<uint32_t> sent = RowIds(kViewRowsChanged);
            mostSent = std::max(mostSent, sent.size());
            for (uint32_t rowId : sent) {
                const auto* row = static_cast<const CResultViewRow*>(view.FindRow(rowId));
                ASSERT_TRUE(row != nullptr && row->GetResultRow() != nullptr) << rowId;
                CResultViewRow whole(view, *row->GetResultRow());
                whole.FillCells(*m_manager.GetData());
                EXPECT_EQ(BodyOf(*row), BodyOf(whole)) << what << ", row " << rowId;
                EXPECT_EQ(row->GetPosition(), whole.GetPosition()) << rowId;
            }
            Follow(*copy);
        };
        int passings = 0;
        for (const auto& [time, id] : burst) {
            Add({Make(id, kSF, time)});
            checkSent("passing of " + std::to_string(id));
            if (++passings % 5 == 0) {
                Step(0);
                checkSent("timer step after the passing of " + std::to_string(id));
            }
        }
        // The best-lap orders move most rows on a passing, the race orders only the passed ones.
        if (sortType[0] == '1') {
            EXPECT_GT(mostSent, kRunners / 2);
        }
        Step();
        Step();
        Follow(*copy);
        CParameters again = parameters;
        again.SetString("Copy", "fresh");
        std::unique_ptr<SViewCopy> fresh = Open("lgView_Results", again, key++);
        ASSERT_EQ(copy->Rows(), fresh->Rows());
        for (uint32_t id = 1; id <= kRunners; ++id) {
            EXPECT_EQ(copy->copy.RowTexts(id), fresh->copy.RowTexts(id)) << id;
        }
        for (uint32_t open : {key - 2, key - 1})
            Deliver(FromClient(kClientA, kViewClosed, [&](CMessage& m) { m.WriteText("lgView_Results").Write(open); }));
        Clear();
    }
}

// A row's value carries its classified flag also when the rule changed it on a row the table did
// not hand over again: in a qualifying, a faster lap pushes another row out of the classified places.
TEST_F(ResultViewTest, RowValuesFollowTheClassificationOfRowsNotHandedAgain)
{
    Entrants({{1, "11"}, {2, "22"}, {3, "33"}});
    m_table->m_type = CBaseRun::kTypeQualifying;
    m_passings = {Flag(kStart, 1),
                  Make(1, kSF, kStart + kSecond),
                  Make(2, kSF, kStart + 2 * kSecond),
                  Make(3, kSF, kStart + 3 * kSecond),
                  Make(1, kSF, kStart + 61 * kSecond),
                  Make(2, kSF, kStart + 64 * kSecond),
                  Make(3, kSF, kStart + 70 * kSecond)};
    std::unique_ptr<SViewCopy> copy = OpenRun("lgView_Results", RunParams(), m_passings, 1);
    // Classified: the places above the third.
    m_table->m_qualificationType = CBaseRun::kQualificationMaxPosition;
    m_table->m_qualificationValue = 3.0;
    auto values = [&] {
        std::vector<uint32_t> got;
        for (uint32_t id = 1; id <= 3; ++id)
            got.push_back(View().FindRow(id)->GetValue() & 1u);
        return got;
    };
    auto classified = [&] {
        std::vector<uint32_t> got;
        for (uint32_t id = 1; id <= 3; ++id)
            got.push_back(static_cast<uint32_t>(m_table->GetRow(id)->IsClassified()));
        return got;
    };
    auto settle = [&] {
        for (int i = 0; i < 5; ++i)
            Step();
    };
    settle();
    ASSERT_EQ(classified(), (std::vector<uint32_t>{1, 1, 0}));
    // 33's 55 s lap puts it first and 22 third; then a slow lap of 11, which moves nobody.
    Add({Make(3, kSF, kStart + 125 * kSecond)});
    settle();
    Add({Make(1, kSF, kStart + 200 * kSecond)});
    EXPECT_EQ(classified(), (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(values(), classified());
}

// A row that a passing moves without the table handing it over keeps the value of its
// classification, in the view and in the rows sent: in a qualifying where only the leader is
// classified, faster laps of two others push unclassified rows down.
TEST_F(ResultViewTest, RowsMovedByOthersKeepTheValueOfTheirClassification)
{
    Entrants({{1, "11"}, {2, "22"}, {3, "33"}, {4, "44"}, {5, "55"}});
    m_table->m_type = CBaseRun::kTypeQualifying;
    // Best laps of 61, 62, 63, 64 and 65 s.
    m_passings = {Flag(kStart, 1)};
    for (uint32_t id = 1; id <= 5; ++id)
        m_passings.push_back(Make(id, kSF, kStart + id * kSecond));
    for (uint32_t id = 1; id <= 5; ++id)
        m_passings.push_back(Make(id, kSF, kStart + (60 + 2 * id) * kSecond));
    std::unique_ptr<SViewCopy> copy = OpenRun("lgView_Results", RunParams(), m_passings, 1);
    m_table->m_qualificationType = CBaseRun::kQualificationMaxPosition;
    m_table->m_qualificationValue = 2.0;
    for (int i = 0; i < 5; ++i)
        Step();
    const std::vector<uint32_t> classified = {1, 0, 0, 0, 0};
    // 44's 62.5 s lap moves 33 down, then 55's 61.5 s lap moves 22, 44 and 33.
    for (const auto& [id, time] : {std::pair{4u, 130500000}, std::pair{5u, 131500000}}) {
        SCOPED_TRACE(id);
        Add({Make(id, kSF, kStart + time)});
        const std::vector<uint32_t> sent = RowIds(kViewRowsChanged);
        EXPECT_GE(sent.size(), 2u);
        Follow(*copy);
        for (uint32_t row = 1; row <= 5; ++row) {
            ASSERT_EQ(static_cast<uint32_t>(m_table->GetRow(row)->IsClassified()), classified[row - 1]);
            EXPECT_EQ(View().FindRow(row)->GetValue() & 1u, classified[row - 1]) << row;
        }
        for (uint32_t row : sent) {
            EXPECT_EQ(copy->copy.view.FindRow(row)->GetGroup() & 1u, classified[row - 1]) << "sent " << row;
        }
    }
    EXPECT_EQ(View().FindRow(3)->GetPosition(), 5);
}

// The title is the classification caption with its detail in brackets, at most 511 bytes and cut
// on a character boundary.
TEST_F(ResultViewTest, TitleIsCutOnACharacterBoundary)
{
    const std::string twoByte = "\xC3\x9C";  // U+00DC
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += twoByte;
    struct SCase {
        const char* name;
        std::string caption;
        uint8_t qualification;
        std::string title;
    };
    const SCase cases[] = {
        {"caption only", "Results", CBaseRun::kQualificationNone, "Results"},
        {"caption and detail", "Results", CBaseRun::kQualificationMinLaps, "Results (2 lgHeader_Laps)"},
        {"600 ASCII bytes", std::string(600, 'A'), CBaseRun::kQualificationNone, std::string(511, 'A')},
        {"300 two-byte characters", umlauts, CBaseRun::kQualificationNone, umlauts.substr(0, 510)},
    };
    uint32_t key = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Setting("ClassifiedText", c.caption);
        m_table->m_qualificationType = c.qualification;
        m_table->m_qualificationValue = 2;
        ThreeRunners();
        std::unique_ptr<SViewCopy> copy = OpenRun("lgView_Results", RunParams(), m_passings, key);
        EXPECT_EQ(View().GetTitle(), c.title);
        EXPECT_EQ(copy->copy.view.GetInfoText(0), c.title);
        Deliver(FromClient(kClientA, kViewClosed, [&](CMessage& m) { m.WriteText("lgView_Results").Write(key); }));
        ++key;
    }
}

// Cells with status texts: statuses label the positions and differences, a retired row's last
// lap says so, a row without laps shows an empty laps text and, until the first flag, its
// starting-grid comment; an unclassified row without status keeps its position but shows no text.
TEST_F(ResultViewTest, StatusTextsInTheCells)
{
    struct SCell {
        uint32_t id;
        const char* column;
        std::string text;
        int attribute;  // -1: not checked
    };
    struct SCase {
        const char* name;
        bool greenFlag;
        std::vector<SCell> cells;
    };
    const SCase cases[] = {
        {"green flag",
         true,
         {{1, "lgHeader_Pos", "1", -1},
          {1, "lgHeader_Laps", "3", CResultRow::kMarkNew},
          {2, "lgHeader_Pos", "lgLabel_DNF", -1},
          {2, "lgHeader_PosInClass", "lgLabel_DNF", 0},
          {2, "lgHeader_Marker", "9", 0},
          {2, "lgHeader_LastTm", "lgLabel_Retired", CResultRow::kMarkNormal},
          {2, "lgHeader_Diff", "lgLabel_DNF", -1},
          {3, "lgHeader_Pos", "lgLabel_DNS", -1},
          {3, "lgHeader_Marker", "8", 0},
          {3, "lgHeader_Laps", "", CResultRow::kMarkNew},
          {3, "lgHeader_LastTm", "", -1},
          {3, "lgHeader_Diff", "lgLabel_DNS", -1},
          {4, "lgHeader_Pos", "", -1},  // fewer than the 3 laps that classify
          {4, "lgHeader_PosInClass", "", 0},
          {4, "lgHeader_LastTm", "", -1}}},
        {"before the first flag",
         false,
         {{3, "lgHeader_LastTm", "G3", -1}, {4, "lgHeader_LastTm", "G4", -1}, {4, "lgHeader_Laps", "", -1}}},
    };
    uint32_t key = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_table->m_qualificationType = CBaseRun::kQualificationMinLaps;
        m_table->m_qualificationValue = 3;
        Entrants({{1, "11"},
                  {2, "22", "", false, 2},
                  {3, "33", "", false, 6, {}, 0, "", "G3"},
                  {4, "44", "", false, 0, {}, 0, "", "G4"}});
        m_passings.clear();
        if (c.greenFlag)
            m_passings.push_back(Flag(kStart, 1));
        for (int lap = 0; lap <= 3; ++lap)
            m_passings.push_back(Make(1, kSF, kStart + kSecond + lap * kMinute));
        for (int lap = 0; lap <= 2; ++lap)
            m_passings.push_back(Make(2, kSF, kStart + 2 * kSecond + lap * kMinute));
        std::sort(m_passings.begin(), m_passings.end(),
                  [](const CBasePassing& a, const CBasePassing& b) { return a.m_timeOfDay < b.m_timeOfDay; });
        std::unique_ptr<SViewCopy> copy = OpenRun("lgView_Results", RunParams(), m_passings, key);
        for (const SCell& cell : c.cells) {
            SCOPED_TRACE(cell.column);
            EXPECT_EQ(copy->Text(cell.id, cell.column), cell.text) << cell.id;
            if (cell.attribute >= 0) {
                EXPECT_EQ(copy->Attribute(cell.id, cell.column), cell.attribute) << cell.id;
            }
        }
        if (c.greenFlag) {
            // The unclassified row keeps its numeric position for sorting.
            const auto* position = dynamic_cast<const CTTDWordCell*>(copy->copy.Cell(4, "lgHeader_Pos"));
            ASSERT_NE(position, nullptr);
            EXPECT_EQ(position->GetValue() & 0xFFFF, m_table->GetRow(4)->GetPosition(0));
            EXPECT_EQ(copy->copy.view.FindRow(4)->GetFlags(), m_table->GetRow(4)->GetPosition(0));
            EXPECT_EQ(copy->copy.view.FindRow(4)->GetGroup(), 0u);  // not classified
        }
        Deliver(FromClient(kClientA, kViewClosed, [&](CMessage& m) { m.WriteText("lgView_Results").Write(key); }));
        ++key;
    }
}

// The timer step sends a row only when the clock changed what it shows: steps with nothing due
// send nothing, a passed stop time-out of the best-lap section (90 s) sends that row alone, so does
// the end of a new lap's highlight outside a race, and the row sent is byte for byte what a view
// opened at that moment holds.
TEST_F(ResultViewTest, TimerStepsSendOnlyTheRowsTheClockChanged)
{
    struct SPhase {
        const char* name;
        int64_t until;                   // the clock stepped a second at a time up to here
        std::vector<uint32_t> crossing;  // then these cross the line
        std::vector<uint32_t> sent;      // the rows the steps sent
    };
    struct SCase {
        const char* name;
        uint8_t runType;
        std::vector<SPhase> phases;
    };
    // 11 crossed last at +61 s, 22 and 33 at +62 s.
    const SCase cases[] = {
        {"race",
         CBaseRun::kTypeRace,
         {{"nothing due", 120 * kSecond, {2, 3}, {}},
          {"the stop time-out of 11 passes", 160 * kSecond, {}, {1}},
          {"nothing due after it", 200 * kSecond, {}, {}},
          {"the stop time-outs of 22 and 33 pass", 215 * kSecond, {}, {2, 3}}}},
        {"qualifying",
         CBaseRun::kTypeQualifying,
         {{"the highlights of the loaded laps end", 120 * kSecond, {2}, {1, 2, 3}},
          {"11, passed by 22, loses its mark", 140 * kSecond, {}, {1}},
          {"the highlights of 22's lap and of 11's loss end", 148 * kSecond, {}, {1, 2}},
          {"the stop time-outs of 11 and 33 pass", 200 * kSecond, {}, {1, 3}}}},
    };
    uint32_t key = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_clock.Set(kStart);
        RunSettings(c.runType, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
        Entrants({{1, "11"}, {2, "22"}, {3, "33"}});
        std::vector<CBasePassing> passings = {Flag(kStart, 1)};
        for (uint32_t id : {1u, 2u, 3u})
            for (int64_t t : {kSecond, kMinute + kSecond})
                passings.push_back(Make(id, kSF, kStart + t + (id > 1 ? kSecond : 0)));
        std::sort(passings.begin(), passings.end(),
                  [](const CBasePassing& a, const CBasePassing& b) { return a.m_timeOfDay < b.m_timeOfDay; });
        std::unique_ptr<SViewCopy> copy = OpenRun("lgView_Results", RunParams(), passings, key);
        const uint32_t viewKey = key++;
        CBaseView& view = LastView();
        Step(63 * kSecond);
        Follow(*copy);
        for (const SPhase& phase : c.phases) {
            SCOPED_TRACE(phase.name);
            std::vector<uint32_t> sent;
            while (m_clock.Get() < kStart + phase.until) {
                Step(kSecond);
                const std::vector<uint32_t> ids = RowIds(kViewRowsChanged);
                Follow(*copy);
                if (ids.empty())
                    continue;
                sent.insert(sent.end(), ids.begin(), ids.end());
                // What a full fill at the same moment gives: a second view of the run.
                Open("lgView_Results", RunParams(), key);
                CBaseView& full = LastView();
                for (uint32_t id : ids) {
                    const CBaseViewRow* stepped = view.FindRow(id);
                    const CBaseViewRow* filled = full.FindRow(id);
                    ASSERT_TRUE(stepped != nullptr && filled != nullptr) << id;
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stepped->GetData()), stepped->GetLength()),
                              std::string(reinterpret_cast<const char*>(filled->GetData()), filled->GetLength()))
                        << id;
                }
                Deliver(
                    FromClient(kClientA, kViewClosed, [&](CMessage& m) { m.WriteText("lgView_Results").Write(key); }));
                Clear();
                ++key;
            }
            std::sort(sent.begin(), sent.end());
            EXPECT_EQ(sent, phase.sent);
            if (!phase.crossing.empty()) {
                std::vector<CBasePassing> now;
                for (uint32_t id : phase.crossing)
                    now.push_back(Make(id, kSF, m_clock.Get()));
                Add(now);
                Step(kSecond);  // the gaps the crossing changed go on the step after
                Follow(*copy);
            }
        }
        Deliver(FromClient(kClientA, kViewClosed, [&](CMessage& m) { m.WriteText("lgView_Results").Write(viewKey); }));
        Clear();
    }
}

}  // namespace
}  // namespace ravelo::test
