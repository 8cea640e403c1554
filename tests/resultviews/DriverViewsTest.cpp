// The driver views: the two orders of driver rows (the ranking over every status in both orders
// of comparison), the driver blocks under their cars, the ranking with its classification rules
// and titles, and what a rebuild keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataLanguageTexts.h"
#include "server/results/DriverResult.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/TheMatrix.h"
#include "server/views/DriverResultView.h"
#include "server/views/DriverView.h"
#include "tests/resultviews/ResultViewFixture.h"
#include "tests/support/GlobalGuards.h"

namespace ravelo::test {
namespace {

// Two layers are tested here. The first tests feed hand-built rows from CDriverCar straight to the
// two comparators, without a run. The later ones describe a race as crossings, which Race turns
// into time-ordered passings; OpenRun loads these and opens a view, and the returned SViewCopy is
// what a client would hold. Follow brings that copy up to date and returns the message codes it
// applied. Texts and Values take the row order from the server's newest view and look the contents
// up in the copy by row id.
constexpr int64_t kNone = CDriverResult::kNoTime;
// The two masks differ in kValidForBest alone, so a kTimedOnly lap can add to the time driven
// without becoming a best or second-best lap.
constexpr uint16_t kBestLap = CTheMatrix::kCountsLap | CTheMatrix::kValidForBest | CTheMatrix::kTimed;
constexpr uint16_t kTimedOnly = CTheMatrix::kCountsLap | CTheMatrix::kTimed;

// The laps of one driver, each a lap time and its lap number; those marked timed only are driven
// but never a best lap.
struct SLap {
    int64_t time;
    uint16_t number;
    uint16_t action = kBestLap;
};

// One car of one driver, alone with its laps: the comparators read nothing else.
class CDriverCar {
public:
    // The result row keeps working on m_competitor through a pointer, so status and start position
    // are filled in first, and m_competitor is declared before m_row so that it is destroyed after
    // it.
    CDriverCar(uint8_t status, uint16_t startPosition, const std::vector<SLap>& laps)
    {
        m_competitor.m_id = 1;
        m_competitor.m_status = status;
        m_competitor.m_startPosition = startPosition;
        m_row = std::make_unique<CResultRow>(nullptr, &m_competitor, nullptr, nullptr, nullptr);
        for (const SLap& lap : laps)
            AddLap(0, lap);
    }
    // The driver result is handed a raw pointer; m_laps owns the lap row and keeps it for as long
    // as the car exists.
    void AddLap(uint8_t driver, const SLap& lap)
    {
        auto row = std::make_unique<CLapRow>();
        row->m_lapTime = lap.time;
        row->m_lapCount = lap.number;
        row->m_action = lap.action;
        Driver(driver).AddLap(row.get(), false);
        m_laps.push_back(std::move(row));
    }
    // Also used for a driver who was given no laps, such as driver 3 in the row order test, so a
    // result must exist for him too.
    CDriverResult& Driver(uint8_t driver) { return *m_row->GetDriverResult(driver, false); }

private:
    CBaseCompetitor m_competitor;
    std::unique_ptr<CResultRow> m_row;
    std::vector<std::unique_ptr<CLapRow>> m_laps;
};

// True when a is to be listed ahead of b; the tests ask in both directions, because a comparator
// that says true both ways would pass a one-way check.
bool Before(const CDriverResultViewRow& a, const CDriverResultViewRow& b) { return CompareDriverResults(a, b); }

TEST(DriverRankingTest, EveryPairOfStatusesInBothOrdersIsOneConsistentOrderWithTheOutCarsLast)
{
    // The higher the status the faster the lap, so that only the status groups put 4, 6 and 7 last.
    std::vector<std::unique_ptr<CDriverCar>> cars;
    std::vector<std::unique_ptr<CDriverResultViewRow>> rows;
    for (int status = 0; status < 256; ++status) {
        // Lap times run from 400 s for status 0 down to 145 s for status 255, so they stay
        // positive and no two are equal. The cars sit behind unique_ptr because each row points
        // into its own car, which must not move when the vector grows.
        cars.push_back(std::make_unique<CDriverCar>(static_cast<uint8_t>(status), 1,
                                                    std::vector<SLap>{{(400 - status) * kSecond, 2}}));
        // The row id is the status plus one, which lets the checks below get the status back with
        // GetId() - 1.
        rows.push_back(
            std::make_unique<CDriverResultViewRow>(static_cast<uint32_t>(status + 1), 0, cars.back()->Driver(0)));
    }
    // The three statuses that rank behind the rest whatever their laps. Status 5 is not among them
    // and is ranked by its lap.
    auto isOut = [](int s) { return s == 4 || s == 6 || s == 7; };
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const bool ab = Before(*rows[static_cast<size_t>(a)], *rows[static_cast<size_t>(b)]);
            const bool ba = Before(*rows[static_cast<size_t>(b)], *rows[static_cast<size_t>(a)]);
            SCOPED_TRACE(testing::Message() << "statuses " << a << " and " << b);
            if (a == b) {
                EXPECT_FALSE(ab) << "irreflexive";
                continue;
            }
            // No two rows here may tie, since their lap times and row ids all differ.
            EXPECT_NE(ab, ba) << "exactly one of the two comes first";
            // Three cases: with one car out, ab must be true exactly when b is the out car; with
            // both out, the lower code leads although its lap is slower; otherwise the higher
            // status leads because its lap is faster. For 4 against 200 the 200 leads, for 4
            // against 6 the 4 does.
            if (isOut(a) != isOut(b))
                EXPECT_EQ(ab, isOut(b)) << "the out car goes last";
            else if (isOut(a))
                EXPECT_EQ(ab, a < b) << "out cars by status code";
            else
                EXPECT_EQ(ab, a > b) << "the others by their laps";
        }
    }
    // A consistent order: sorted, every earlier row comes before every later one.
    std::vector<const CDriverResultViewRow*> sorted;
    for (const auto& row : rows)
        sorted.push_back(row.get());
    // std::sort needs a strict weak ordering and has undefined behaviour without one; the pairwise
    // checks above record failures but do not stop the test before this point.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return Before(*a, *b); });
    // Comparing neighbours would miss a cycle such as a before b before c before a, so each of the
    // 32640 pairs is compared. ASSERT ends the test at the first bad pair.
    for (size_t i = 0; i < sorted.size(); ++i)
        for (size_t j = i + 1; j < sorted.size(); ++j)
            ASSERT_TRUE(Before(*sorted[i], *sorted[j]) && !Before(*sorted[j], *sorted[i])) << i << " " << j;
    std::vector<uint32_t> tail;
    // The last three places must hold the out cars in the order of their codes, although 7 has the
    // fastest lap of the three.
    for (size_t i = sorted.size() - 3; i < sorted.size(); ++i)
        tail.push_back(sorted[i]->GetId() - 1);
    EXPECT_EQ(tail, (std::vector<uint32_t>{4, 6, 7}));
    // Status 255 has the 145 s lap, the fastest of all.
    EXPECT_EQ(sorted.front()->GetId() - 1, 255u);
}

// Where a lap or the time driven should decide, the row expected second gets the better start
// position and the smaller id (5 against 1, 9 against 1). If the comparator skipped the criterion
// under test, a later one would turn the result round and the case would fail.
struct SRankCase {
    const char* name;
    std::vector<SLap> first;  // the driver expected first
    std::vector<SLap> second;
    uint16_t firstStart = 1;
    uint16_t secondStart = 1;
    uint32_t firstId = 1;
    uint32_t secondId = 2;
};

// Each case makes the earlier criteria equal and lets the next one decide. For the best lap
// number, laps 2 and 5 meet laps 3 and 4: the second-best number favours the other row, which
// proves that the best lap's number is compared first. For time driven, 61 s plus a timed-only 80
// s gives 141 s against 61 s.
TEST(DriverRankingTest, LapsDecideInTheirOrderThenTimeDrivenStartPositionAndRowId)
{
    // clang-format off
    const SRankCase cases[] = {
        {"the faster best lap", {{61 * kSecond, 3}}, {{62 * kSecond, 1}}, 5, 1, 9, 1},
        {"a best lap before none", {{90 * kSecond, 1}}, {}, 5, 1, 9, 1},
        {"equal best laps: the faster second-best", {{61 * kSecond, 3}, {63 * kSecond, 4}},
         {{61 * kSecond, 1}, {64 * kSecond, 2}}, 5, 1, 9, 1},
        {"a second-best before none", {{61 * kSecond, 3}, {70 * kSecond, 4}}, {{61 * kSecond, 3}}, 5, 1, 9, 1},
        {"equal laps: the earlier best lap number", {{61 * kSecond, 2}, {63 * kSecond, 5}},
         {{61 * kSecond, 3}, {63 * kSecond, 4}}, 5, 1, 9, 1},
        {"equal best lap numbers: the earlier second-best lap number", {{61 * kSecond, 2}, {63 * kSecond, 4}},
         {{61 * kSecond, 2}, {63 * kSecond, 5}}, 5, 1, 9, 1},
        {"equal laps: more time driven", {{61 * kSecond, 2}, {80 * kSecond, 1, kTimedOnly}}, {{61 * kSecond, 2}},
         5, 1, 9, 1},
        {"time driven before none driven", {{0, 0, kTimedOnly}, {5 * kSecond, 1, kTimedOnly}}, {}, 5, 1, 9, 1},
        {"nothing driven: the smaller start position", {}, {}, 2, 3, 9, 1},
        {"all equal: the smaller row id", {{61 * kSecond, 2}}, {{61 * kSecond, 2}}, 4, 4, 1, 2},
    };
    // clang-format on
    for (const SRankCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cars have status 0, so the status groups cannot decide a case.
        CDriverCar first(0, c.firstStart, c.first);
        CDriverCar second(0, c.secondStart, c.second);
        const CDriverResultViewRow a(c.firstId, 0, first.Driver(0));
        const CDriverResultViewRow b(c.secondId, 0, second.Driver(0));
        EXPECT_TRUE(Before(a, b));
        EXPECT_FALSE(Before(b, a));
    }
}

// Within a car the best lap decides and then its lap number: row 2 goes before row 1 despite the
// larger id. Between cars the row id decides: row 4 without a lap still goes before row 5 with 50
// s, which keeps the drivers of a car together.
TEST(DriverRowOrderTest, CarsKeepTheirRowOrderAndTheFasterDriverOfACarGoesFirst)
{
    CDriverCar car(0, 1, {});
    car.AddLap(0, {62 * kSecond, 1});
    car.AddLap(1, {61 * kSecond, 2});
    car.AddLap(2, {61 * kSecond, 3});
    CDriverCar other(0, 1, {{50 * kSecond, 1}});
    const CDriverViewRow slow(1, 0, car.Driver(0));
    const CDriverViewRow fast(2, 0, car.Driver(1));
    const CDriverViewRow laterLap(3, 0, car.Driver(2));
    const CDriverViewRow nothing(4, 0, car.Driver(3));
    const CDriverViewRow otherCar(5, 0, other.Driver(0));
    struct {
        const char* name;
        const CDriverViewRow& first;
        const CDriverViewRow& second;
    } const cases[] = {
        {"the faster driver of the car", fast, slow},
        {"equal best laps: the earlier lap", fast, laterLap},
        {"a driver without laps last in his car", slow, nothing},
        {"another car by row id, not by its faster lap", nothing, otherCar},
        {"another car by row id, the first car's fastest too", fast, otherCar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(CompareDriverRows(c.first, c.second));
        EXPECT_FALSE(CompareDriverRows(c.second, c.first));
    }
}

// --- The views on a run with live results ---------------------------------------------------

// One crossing of the start/finish line: seconds after the start, and the driver byte.
struct SCrossing {
    double at;
    uint8_t driver = 0;
};

class DriverViewsTest : public ResultRunFixture {
public:
    // Delivered while the fixture is constructed, so the mode is already set when a test opens its
    // run.
    DriverViewsTest() { Setting(kTransponderUsageModeKey, "2"); }

    // Passes the setting in as a message from the data manager, the way Reload changes the
    // threshold during a run.
    void Setting(const std::string& key, const std::string& value)
    {
        Deliver(FromDataManager(SETTING_ADD, [&](CMessage& m) { m.WriteText(key).WriteText(value); }));
    }
    // The run template 0x40000000 that holds the label of the classification, as the data manager
    // adds it.
    void SetClassifiedText(const std::string& text)
    {
        CBaseRun run;
        run.m_id = CDriverResultView::kClassifiedTextRun;
        run.m_name = CBaseRun::kTemplateName;
        run.m_eventId = kOwnEvent;
        run.GetParameters().SetString("ClassifiedText", text);
        AddObject(RUN_ADD, run);
        // A fatal assertion leaves this helper, not the calling test; it shows that the template
        // run was really stored before a view looks for its label.
        ASSERT_NE(Data().GetRun(CDriverResultView::kClassifiedTextRun), nullptr);
    }
    // A signal threshold changed: the table fetches its passings again and reports every row anew.
    void Reload(const std::vector<CBasePassing>& passings)
    {
        // Counting up gives each call a value different from the one before, "11", "12" and so on,
        // so it is a real change. The setting goes first, then Load supplies the passings for the
        // new fetch.
        Setting("strength_low", std::to_string(++m_threshold));
        Load(passings);
    }
    // Adding 0.5 rounds to the nearest microsecond. A value such as 1.1 has no exact binary form,
    // and plain truncation could land one microsecond short. This holds for times from zero
    // upwards.
    static int64_t At(double seconds) { return kStart + static_cast<int64_t>(seconds * 1e6 + 0.5); }
    // The green flag at the start, then the crossings of each competitor.
    std::vector<CBasePassing> Race(const std::map<uint32_t, std::vector<SCrossing>>& crossings)
    {
        std::vector<CBasePassing> passings{Flag(kStart, 1)};
        for (const auto& [competitor, list] : crossings)
            for (const SCrossing& c : list)
                passings.push_back(Make(competitor, kSF, At(c.at), 0, 0, c.driver));
        // The lists are joined competitor by competitor and must be merged by time. The stable
        // sort keeps the flag ahead of a crossing at the same instant, and the smaller competitor
        // id ahead on a tie.
        std::stable_sort(passings.begin(), passings.end(),
                         [](const CBasePassing& a, const CBasePassing& b) { return a.m_timeOfDay < b.m_timeOfDay; });
        return passings;
    }
    // Crossings of one driver a lap time apart, the first one second after the start.
    static std::vector<SCrossing> Laps(int laps, double lapTime, double first = 1.0)
    {
        std::vector<SCrossing> out;
        // A lap needs a crossing at both ends, so n laps take n + 1 crossings: Laps(2, 65) gives
        // 1, 66 and 131 s. Laps(0, 0) leaves a single crossing and no completed lap.
        for (int i = 0; i <= laps; ++i)
            out.push_back({first + i * lapTime});
        return out;
    }
    // The view's rows in sending order.
    std::vector<uint32_t> Order() const
    {
        std::vector<uint32_t> ids;
        // Reads the view opened last. Values and Texts build on this order, so the copy passed to
        // them has to belong to that same view.
        for (const auto& row : m_manager.GetViewGenerator()->GetViews().back()->GetRows())
            ids.push_back(row->GetId());
        return ids;
    }
    // The row's group holds the car's block in lgView_DriverCompetitors and the classified mark, 1
    // or 0, in lgView_DriverResults. A row missing from the copy gives 0xFFFFFFFF, which matches
    // neither.
    static uint32_t Value(const SViewCopy& view, uint32_t id)
    {
        const CTTViewRow* row = view.copy.view.FindRow(id);
        return row != nullptr ? row->GetGroup() : 0xFFFFFFFF;
    }
    // The place travels in the row's flags. Places count from 1, so 0 can stand for a row the copy
    // does not have.
    static uint16_t Position(const SViewCopy& view, uint32_t id)
    {
        const CTTViewRow* row = view.copy.view.FindRow(id);
        return row != nullptr ? row->GetFlags() : 0;
    }
    // The rows' values in sending order.
    std::vector<uint32_t> Values(const SViewCopy& view) const
    {
        std::vector<uint32_t> values;
        for (uint32_t id : Order())
            values.push_back(Value(view, id));
        return values;
    }
    std::vector<std::string> Texts(const SViewCopy& view, const std::string& column) const
    {
        std::vector<std::string> texts;
        for (uint32_t id : Order())
            texts.push_back(view.Text(id, column));
        return texts;
    }
    static std::string Info(const SViewCopy& view, int32_t key)
    {
        const auto& texts = view.copy.view.GetInfoTexts();
        const auto it = texts.find(key);
        return it == texts.end() ? "<none>" : it->second;
    }

    int m_threshold = 10;
    // Lap times to the millisecond.
    TimeResolutionGuard m_resolution{1000};
};

// Car 22 has the fastest lap and still comes last, because the best lap orders drivers inside a
// car only. The shared value, 3 for car 11 and 5 for car 22, is also the key of the block's title
// in the info texts.
TEST_F(DriverViewsTest, DriversOfACarFormOneBlockUnderItsNameTheFasterDriverFirst)
{
    Entrants({{1, "11", "GT", false, 0, {"Ann", "Bob"}}, {2, "22", "GT", false, 0, {"Cy"}}});
    // Car 11: Ann's lap of 62 s, then Bob's of 61 s; car 22: one lap of 60 s.
    auto view = OpenRun("lgView_DriverCompetitors", RunParams(),
                        Race({{1, {{1, 0}, {63, 0}, {124, 1}}}, {2, {{2, 0}, {62, 0}}}}));
    // Rows 1 and 2 are car 11's drivers 0 and 1, row 3 car 22's driver.
    EXPECT_EQ(Order(), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(Values(*view), (std::vector<uint32_t>{3, 3, 5}));
    EXPECT_EQ(Texts(*view, "lgHeader_Name"), (std::vector<std::string>{"Bob", "Ann", "Cy"}));
    EXPECT_EQ(Texts(*view, "lgHeader_No"), (std::vector<std::string>{"11", "11", "22"}));
    EXPECT_EQ(Texts(*view, "lgHeader_BestTm"), (std::vector<std::string>{"1:01.0", "1:02.0", "1:00.0"}));
    EXPECT_EQ(Texts(*view, "lgHeader_In_Lap"), (std::vector<std::string>{"2", "1", "1"}));
    EXPECT_EQ(Texts(*view, "lgHeader_Laps"), (std::vector<std::string>{"1", "1", "1"}));
    // The time before a driver's first crossing counts: Ann's 62 s lap plus the second before it
    // makes 1:03.0, and Cy's 60 s plus 2 s makes 1:02.0. Bob took over at the line and has just
    // his lap of 61 s.
    EXPECT_EQ(Texts(*view, "lgHeader_TotalTm"), (std::vector<std::string>{"1:01.0", "1:03.0", "1:02.0"}));
    EXPECT_EQ(Info(*view, 3), "F11 L11");
    EXPECT_EQ(Info(*view, 5), "F22 L22");
    // One title for each car, not for each driver.
    EXPECT_EQ(view->copy.view.GetInfoTexts().size(), 2u);
    EXPECT_EQ(Position(*view, 1), CBaseViewRow::kNoPosition);
}

// Entrant 33 is hidden and must stay out of each list, even with ShowHidden. The other two are set
// against each other, 11 leading on laps and 22 on the best lap, so the order of the numbers tells
// which list kind was used.
TEST_F(DriverViewsTest, TheListKindComesFromSortTypeAloneAndFiltersOnlyFilter)
{
    Entrants(
        {{1, "11", "GT", false, 0, {"Ann"}}, {2, "22", "Cup", false, 0, {"Cy"}}, {3, "33", "GT", true, 0, {"Di"}}});
    // 11 has more laps, 22 the faster lap.
    const auto passings = Race({{1, Laps(2, 65)}, {2, Laps(1, 60, 2)}, {3, Laps(1, 70, 3)}});
    struct {
        const char* name;
        CParameters parameters;
        std::vector<std::string> numbers;  // in sending order
    } const cases[] = {
        {"race run, no sort type: race order", RunParams(), {"11", "22"}},
        {"sort type 1: best-lap order", RunParams({{"SortType", "1"}}), {"22", "11"}},
        {"a class filter keeps race order and filters", RunParams({{"ClassFilter", "GT"}}), {"11"}},
        {"a class filter with sort type 1", RunParams({{"ClassFilter", "Cup"}, {"SortType", "1"}}), {"22"}},
        {"the class filter is exact", RunParams({{"ClassFilter", "gt"}}), {}},
        {"show hidden: only hidden ones, which the table does not list", RunParams({{"ShowHidden", "1"}}), {}},
        {"sort type 2: the table lists no such kind", RunParams({{"SortType", "2"}}), {}},
    };
    bool first = true;
    uint32_t key = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SViewCopy> view;
        // The first case opens the run and loads the passings; the later ones open further views
        // on that run under keys from 2 on.
        if (first) {
            view = OpenRun("lgView_DriverCompetitors", c.parameters, passings);
            first = false;
        } else {
            view = Open("lgView_DriverCompetitors", c.parameters, ++key);
        }
        EXPECT_EQ(Texts(*view, "lgHeader_No"), c.numbers);
    }
}

// The class filter must outlive a change of the run: after the reload the view still lists car 11
// alone, now with its second lap.
TEST_F(DriverViewsTest, AChangeOfTheRunsSettingsKeepsAFilteredDriverViewInItsListKind)
{
    Entrants({{1, "11", "GT", false, 0, {"Ann"}}, {2, "22", "Cup", false, 0, {"Cy"}}});
    auto view = OpenRun("lgView_DriverCompetitors", RunParams({{"ClassFilter", "GT"}}),
                        Race({{1, Laps(1, 60)}, {2, Laps(1, 61, 2)}}));
    EXPECT_EQ(Texts(*view, "lgHeader_Laps"), (std::vector<std::string>{"1"}));
    CBaseRun run;
    OwnRun(run);
    run.m_type = CBaseRun::kTypeRace;
    run.m_flags = CBaseRun::kFlagActive | CBaseRun::kDefaultFlags;
    run.SetIgnoredTimelines({});
    AddObject(RUN_MODIFY, run);
    // Takes in whatever the run change itself sent, so that the next Follow reports the messages
    // of the reload alone.
    Follow(*view);
    Reload(Race({{1, Laps(2, 60)}, {2, Laps(1, 61, 2)}}));
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewAllRows}));
    EXPECT_EQ(Texts(*view, "lgHeader_Laps"), (std::vector<std::string>{"2"}));
}

// What both driver views share: the rows of the base and its rebuilds.
class BothDriverViewsTest : public DriverViewsTest, public testing::WithParamInterface<const char*> {};

// Row ids follow list and driver order, not the sending order, so names are looked up by id. Car
// 11 completes four laps, the last two by driver 2, against three for car 22. Later drivers are
// faster, so ids taken from the sorted order would give other names.
TEST_P(BothDriverViewsTest, TwoCarsOfThreeDriversGiveSixRowsNumberedInListAndDriverOrder)
{
    Entrants({{1, "11", "GT", false, 0, {"A0", "A1", "A2"}}, {2, "22", "GT", false, 0, {"B0", "B1", "B2"}}});
    // Car 11 leads on laps; each driver does one lap.
    auto view = OpenRun(
        GetParam(), RunParams({{"SortType", "0"}}),
        Race({{1, {{1, 0}, {71, 0}, {140, 1}, {208, 2}, {270, 2}}}, {2, {{2, 0}, {82, 0}, {161, 1}, {239, 2}}}}));
    ASSERT_EQ(view->Rows(), 6);
    const char* const names[] = {"A0", "A1", "A2", "B0", "B1", "B2"};
    for (uint32_t id = 1; id <= 6; ++id)
        EXPECT_EQ(view->Text(id, "lgHeader_Name"), names[id - 1]) << id;
}

TEST_P(BothDriverViewsTest, EachReloadRenumbersFromOneAndAReloadWithoutRowsEmptiesTheView)
{
    Entrants({{1, "11", "GT", false, 0, {"Ann", "Bob"}}, {2, "22", "GT", false, 0, {"Cy"}}});
    const auto passings = Race({{1, {{1, 0}, {63, 0}, {124, 1}}}, {2, {{2, 0}, {62, 0}}}});
    auto view = OpenRun(GetParam(), RunParams(), passings);
    ASSERT_EQ(view->Rows(), 3);
    const std::vector<uint32_t> order = Order();
    // The same passings twice over: ids that went on counting after a rebuild would show as a
    // changed order, rows left behind as a count above 3.
    for (int reload = 0; reload < 2; ++reload) {
        SCOPED_TRACE(reload);
        Reload(passings);
        EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewAllRows}));
        EXPECT_EQ(Order(), order);
        EXPECT_EQ(view->Rows(), 3);
    }
    // New passings alone change nothing: the views follow whole reloads only.
    Add({Make(2, kSF, At(120))});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{}));

    // With its competitors gone the table lists nothing: the rebuild empties the view, whose rows
    // showed driver results the table dropped, and sends the empty whole set.
    DeleteCompetitors(kOwnRun, {1, 2});
    // Deleting the competitors sends nothing by itself; the old rows stay in the copy until the
    // next reload.
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{}));
    Reload(passings);
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewAllRows}));
    EXPECT_EQ(view->Rows(), 0);
    EXPECT_TRUE(view->copy.view.GetInfoTexts().empty());
}

// Runs each BothDriverViewsTest once per view name, so a rule checked there has to hold for both
// views.
INSTANTIATE_TEST_SUITE_P(Views, BothDriverViewsTest,
                         testing::Values("lgView_DriverCompetitors", "lgView_DriverResults"));

// --- The ranking and its classification -----------------------------------------------------

// One car of one driver: laps of one lap time, and the car's status.
struct SRankedCar {
    // With 0 laps the car crosses the line once and has no best lap.
    int laps;
    double lapTime;
    uint8_t status = 0;
};

struct SClassifyCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> runParameters;
    std::vector<SRankedCar> cars;  // entrants 1, 2, ...
    // Marks go by place, not by entrant. In the last case the status 5 car in place 1 keeps its
    // mark, while the one in place 3 stands directly before the trailing 4, 6 and 7 and loses it
    // with them.
    std::vector<uint32_t> marks;   // by place
    // Shows the limit the rule worked out. 61.234 s / 100 * 107 is 65.52038 s, so 65.520 is in,
    // 65.6 is out and the title says 1:05.5. 75% of 21 laps is 15.75 and becomes 16. For the top 3
    // at 104%, the two rows with a best lap average 61 s, which gives 63.44 s or 1:03.4.
    std::string detail;            // after the label; none: the title is the label
    // When empty, no template run is added and the title must start with the translated default
    // label.
    std::string classifiedText = {};
};

// These three are called while the case table below is initialised, before any fixture exists, so
// the translation has to work that early.
std::string LapsText() { return TranslateDataText("lgHeader_Laps"); }
std::string FromPos() { return TranslateDataText("lgLabel_From_Pos"); }
std::string TopX() { return TranslateDataText("lgLabel_Top_X"); }
// One lap each and every car a second slower than the one before, so the entrants are already in
// ranking order: Cars(3, 60) gives 60, 61 and 62 s.
std::vector<SRankedCar> Cars(int n, double first)
{
    std::vector<SRankedCar> cars;
    for (int i = 0; i < n; ++i)
        cars.push_back({1, first + i});
    return cars;
}

// clang-format off
const SClassifyCase kClassifyCases[] = {
    {"bestlaptime 107%: the limit is the leader's lap / 100 * 107", {{"type", "bestlaptime"}, {"percentage", "107"}},
     {{1, 61.234}, {1, 65.520}, {1, 65.6}}, {1, 1, 0}, " (107% = 1:05.5)"},
    {"the label from run 0x40000000", {{"type", "bestlaptime"}, {"percentage", "107"}},
     {{1, 61.234}, {1, 65.6}}, {1, 0}, " (107% = 1:05.5)", "Qualified"},
    {"laps 75% of 21: 16 laps", {{"type", "laps"}, {"percentage", "75"}},
     {{21, 60}, {16, 61}, {15, 62}}, {1, 1, 0}, " (75% = 16 " + LapsText() + ")"},
    {"laps 100% of 7: the leader's own 7 laps", {{"type", "laps"}, {"percentage", "100"}},
     {{7, 60}, {7, 61}, {6, 62}}, {1, 1, 0}, " (100% = 7 " + LapsText() + ")"},
    {"lapsdown 50% of 14: 7 laps", {{"type", "lapsdown"}, {"percentage", "50"}},
     {{14, 60}, {7, 61}, {6, 62}}, {1, 1, 0}, " (50% = 7 " + LapsText() + ")"},
    {"position, maxpos 10: places 1 to 9", {{"type", "position"}, {"maxpos", "10"}},
     Cars(10, 60), {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, " (" + FromPos() + " 10)"},
    {"position without maxpos: 65535", {{"type", "position"}},
     Cars(3, 60), {1, 1, 1}, " (" + FromPos() + " 65535)"},
    {"bestlaptime_topx without topx: the first row alone", {{"type", "bestlaptime_topx"}, {"percentage", "110"}},
     {{1, 60}, {1, 66}, {1, 66.1}}, {1, 1, 0}, " (110% " + TopX() + " 1 = 1:06.0)"},
    {"bestlaptime_topx 3: a row without a best lap is not counted", {{"type", "bestlaptime_topx"},
     {"percentage", "104"}, {"topx", "3"}}, {{1, 60}, {1, 62}, {0, 0}}, {1, 1, 0}, " (104% " + TopX() + " 2 = 1:03.4)"},
    {"bestlaptime without a best lap: nothing changes", {{"type", "bestlaptime"}, {"percentage", "107"}},
     {{0, 0}, {0, 0}}, {1, 1}, ""},
    {"no type: all classified", {}, Cars(3, 60), {1, 1, 1}, ""},
    {"another type: all classified", {{"type", "minlaps"}, {"percentage", "50"}}, Cars(2, 60), {1, 1}, ""},
    {"trailing DNF, DNS, DQ last and unclassified, a DNF(5) in the middle keeps its mark",
     {{"type", "bestlaptime"}, {"percentage", "1000"}},
     {{1, 60, 5}, {1, 61}, {1, 62, 5}, {1, 50, 7}, {1, 51, 6}, {1, 52, 4}}, {1, 1, 0, 0, 0, 0}, " (1000% = 10:00.0)"},
};
// clang-format on

void PrintTo(const SClassifyCase& c, std::ostream* os) { *os << c.name; }

class DriverClassificationTest : public DriverViewsTest, public testing::WithParamInterface<SClassifyCase> {};

TEST_P(DriverClassificationTest, RankedPlacedAndClassifiedByTheRunsRule)
{
    const SClassifyCase& c = GetParam();
    if (!c.classifiedText.empty())
        SetClassifiedText(c.classifiedText);
    // The rule is read from the table's parameters, not from those the view is opened with, and is
    // set before the view is built.
    for (const auto& [key, value] : c.runParameters)
        m_table->GetParameters().SetString(key, value);
    std::vector<SEntrant> entrants;
    std::map<uint32_t, std::vector<SCrossing>> crossings;
    for (size_t i = 0; i < c.cars.size(); ++i) {
        const auto id = static_cast<uint32_t>(i + 1);
        entrants.push_back({id, std::to_string(10 + id), "GT", false, c.cars[i].status, {"D" + std::to_string(id)}});
        // Starting the cars a tenth of a second apart gives their first crossings distinct times;
        // the lap times are not affected.
        crossings[id] = Laps(c.cars[i].laps, c.cars[i].lapTime, 1 + 0.1 * static_cast<double>(i));
    }
    Entrants(entrants);
    auto view = OpenRun("lgView_DriverResults", RunParams(), Race(crossings));

    EXPECT_EQ(Values(*view), c.marks);
    const std::vector<uint32_t> order = Order();
    // Places run from 1 without a gap, through the unclassified rows too, and the position column
    // must agree with the place in the row's flags.
    for (size_t place = 1; place <= order.size(); ++place) {
        EXPECT_EQ(Position(*view, order[place - 1]), place);
        EXPECT_EQ(view->Text(order[place - 1], "lgHeader_Pos"), std::to_string(place));
    }
    const std::string label = c.classifiedText.empty() ? TranslateDataText("lgLabel_NotClassified") : c.classifiedText;
    EXPECT_EQ(Info(*view, 0), label + c.detail);
    // The ranking sends its title under key 0 and no other text.
    EXPECT_EQ(view->copy.view.GetInfoTexts().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rules, DriverClassificationTest, testing::ValuesIn(kClassifyCases));

// The label of 64 two-byte characters is 128 bytes long. The title keeps 63 of them, 126 bytes,
// rather than half a character, and has no room left for the rule's detail. Car 11 has the best
// lap, 55 s, but its status 6 puts it last and unclassified, although the position rule without
// maxpos would admit place 3.
TEST_F(DriverViewsTest, TheRankingFollowsStatusesThenLapsAndCutsItsTitleOnACharacterBoundary)
{
    std::string text;
    for (int i = 0; i < 64; ++i)
        text += "\xC3\xA9";  // é, two bytes: the 64th straddles the title's last byte
    SetClassifiedText(text);
    m_table->GetParameters().SetString("type", "position");
    Entrants(
        {{1, "11", "GT", false, 6, {"Ann"}}, {2, "22", "GT", false, 0, {"Bob"}}, {3, "33", "GT", false, 0, {"Cy"}}});
    // The DNS car has the fastest lap; 33 the faster of the others.
    auto view =
        OpenRun("lgView_DriverResults", RunParams(), Race({{1, Laps(1, 55)}, {2, Laps(1, 62)}, {3, Laps(2, 61)}}));
    EXPECT_EQ(Texts(*view, "lgHeader_No"), (std::vector<std::string>{"33", "22", "11"}));
    EXPECT_EQ(Values(*view), (std::vector<uint32_t>{1, 1, 0}));
    EXPECT_EQ(Info(*view, 0), text.substr(0, 126));
    // The cast is unchecked and relies on the ranking being the view opened last. The server's own
    // text must be cut at the same byte as the one sent to the client.
    EXPECT_EQ(static_cast<CDriverResultView&>(LastView()).GetClassificationText(), text.substr(0, 126));
}

}  // namespace
}  // namespace ravelo::test
