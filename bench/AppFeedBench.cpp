// The app feed's results builder: ResultPBView::Build over all rows of a 60-competitor results
// view (a new client's snapshot) and over one changed row (a live change), each beside the same
// ResultView filled and serialised straight from a plain array of the values. The view comes to a
// real result-manager client from a scripted module 5; counters give the message bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/ResultPBView.h"
#include "framework/data/Run.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewObserver.h"
#include "tests/feeds/ScriptedResultManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

constexpr uint32_t kTrackId = 3;
constexpr uint32_t kEventId = 0x80000001;
// The same id names the run in the data set, selects the view through its UniqueID parameter and
// goes into the plain message as its run id.
constexpr uint32_t kRunId = 0x40000001;
// Must stay at 8 or more, because the one-row measurements use the row at index 7.
constexpr uint32_t kCompetitors = 60;
constexpr int kSections = 4;

// The columns the builder reads, of the kinds the result manager gives them.
std::vector<SViewColumn> Columns()
{
    // A column's kind has to fit the value ViewRow puts under the same key: integers, times and
    // differences travel as int64_t, speeds, distances and points as double, the rest as text.
    // Columns that get no cell there, such as lgHeader_Pace, stay blank in the view.
    std::vector<SViewColumn> columns;
    for (const char* key :
         {"lgHeader_Marker", "lgHeader_Pos", "lgHeader_PosInClass", "lgHeader_Laps", "lgHeader_LastPassingTimeline",
          "lgHeader_LapsLed", "lgHeader_HasPassings", "lgHeader_HasManuals", "lgHeader_HasPenalties",
          "lgHeader_IsFinished", "lgHeader_Start_Pos", "lgHeader_IsHidden", "lgHeader_NoPitsStops",
          "lgobsHeader_LapsCorrection", "lgobsHeader_PositionCorrection"})
        columns.push_back({key, kCellDWord});
    for (const char* key : {"lgHeader_In_Lap", "lgHeader_2nd_Lap", "lgHeader_LastPitLap", "lgHeader_SincePit",
                            "lgHeader_Main_Transponder"})
        columns.push_back({key, kCellInteger});
    for (const char* key : {"lgHeader_LastSpd", "lgHeader_TotalDistance", "lgHeader_AvgSpeed", "lgHeader_Points",
                            "lgHeader_BestSpd", "lgHeader_2nd_Spd", "lgobsHeader_PointsCorrection"})
        columns.push_back({key, kCellMDouble});
    for (const char* key :
         {"lgHeader_LastTm", "lgHeader_2ndLastTm", "lgHeader_3thLastTm", "lgHeader_AvgTm", "lgHeader_Pace",
          "lgHeader_TotalTm", "lgHeader_TimeOfDay", "lgHeader_LastPassingTime", "lgHeader_LastTmDiff",
          "lgHeader_PersBestDiff", "lgHeader_Finish_Correction", "lgHeader_BestTm", "lgHeader_BestTOD",
          "lgHeader_2nd_Best", "lgHeader_StintTime", "lgHeader_TotalStintTime", "lgobsHeader_TotalTimeCorrection",
          "lgobsHeader_BestLapTimeCorrection"})
        columns.push_back({key, kCellZTLTime});
    // One 64-bit value holds a difference: whole laps in the upper 16 bits, time in the lower 48.
    // FillPlain takes it apart the same way.
    for (const char* key : {"lgHeader_Diff", "lgHeader_Gap", "lgHeader_GapBehind"})
        columns.push_back({key, kCellZTLDiff});
    for (const char* key : {"lgHeader_No", "lgHeader_First_Name", "lgHeader_Last_Name", "lgHeader_Name",
                            "lgHeader_Class", "lgHeader_Comment", "lgHeader_Starting_Grid_Comment", "lgHeader_Status",
                            "lgHeader_Car_RegNumber", "lgHeader_Driver_RegNumber", "lgHeader_Car_Transponders",
                            "lgHeader_Label", "lgHeader_NumberBehind", "lgHeader_CarAdditional0"})
        columns.push_back({key, kCellString});
    // The key ends in the section's order, counted from 0, while the section's name and unique id
    // count from 1: lgHeader_Sec_0 belongs to S1.
    for (int s = 0; s < kSections; ++s) {
        columns.push_back({"lgHeader_Sec_" + std::to_string(s), kCellZTLTime});
        columns.push_back({"lgHeader_SecBest_" + std::to_string(s), kCellZTLTime});
    }
    return columns;
}

// Every value of competitor row i, as the plain array of the baseline holds it.
struct SPlainRow {
    uint32_t id, position, laps, lapsLed;
    int32_t inLap;
    double lastSpeed, distance, averageSpeed, points, bestSpeed;
    int64_t last, second, third, average, total, timeOfDay, best, bestTod, gap, diff;
    std::string number, firstName, lastName, name, className, transponders, team;
    int64_t sections[kSections];
    int64_t bestSections[kSections];
};

SPlainRow Plain(uint32_t i)
{
    const int64_t lap = 61000000 + i * 12345;
    // The values are matched to the members of SPlainRow by position. A member added or moved
    // there needs the same change here, or neighbours of like type silently swap values. The two
    // empty braces zero the section arrays until the loop below fills them.
    SPlainRow r{i + 1,
                i + 1,
                40 - i / 10,
                i == 0 ? 40u : 0u,
                static_cast<int32_t>(12 + i % 7),
                187.5 + i,
                120.25 * (i + 1),
                180.0 + i,
                25.0 - i * 0.25,
                190.0 + i,
                lap,
                lap + 1000,
                lap + 2000,
                lap + 500,
                lap * 40,
                50000000000 + i * 1000,
                lap - 2000,
                49000000000 + i,
                int64_t{i} * 1500000,
                1500000,
                std::to_string(i + 1),
                "First" + std::to_string(i),
                "Last" + std::to_string(i),
                "First" + std::to_string(i) + " Last" + std::to_string(i),
                "K" + std::to_string(i % 3),
                std::to_string(1000 + i),
                "Team " + std::to_string(i % 9),
                {},
                {}};
    for (int s = 0; s < kSections; ++s) {
        r.sections[s] = 15000000 + s * 1000 + i;
        r.bestSections[s] = 14900000 + s * 1000 + i;
    }
    return r;
}

// Turns a plain row into the cells the scripted result manager sends, so the builder and the
// baseline start from the same values. Each key must also be in Columns().
SViewRow ViewRow(const SPlainRow& r)
{
    // The braces widen the 32-bit members to int64_t, the integer type that the time cells already
    // have.
    SViewRow row{r.id,
                 {{"lgHeader_Pos", int64_t{r.position}},
                  {"lgHeader_Laps", int64_t{r.laps}},
                  {"lgHeader_LapsLed", int64_t{r.lapsLed}},
                  {"lgHeader_In_Lap", int64_t{r.inLap}},
                  {"lgHeader_LastSpd", r.lastSpeed},
                  {"lgHeader_TotalDistance", r.distance},
                  {"lgHeader_AvgSpeed", r.averageSpeed},
                  {"lgHeader_Points", r.points},
                  {"lgHeader_BestSpd", r.bestSpeed},
                  {"lgHeader_LastTm", r.last},
                  {"lgHeader_2ndLastTm", r.second},
                  {"lgHeader_3thLastTm", r.third},
                  {"lgHeader_AvgTm", r.average},
                  {"lgHeader_TotalTm", r.total},
                  {"lgHeader_TimeOfDay", r.timeOfDay},
                  {"lgHeader_BestTm", r.best},
                  {"lgHeader_BestTOD", r.bestTod},
                  {"lgHeader_Gap", r.gap},
                  {"lgHeader_Diff", r.diff},
                  {"lgHeader_No", r.number},
                  {"lgHeader_First_Name", r.firstName},
                  {"lgHeader_Last_Name", r.lastName},
                  {"lgHeader_Name", r.name},
                  {"lgHeader_Class", r.className},
                  {"lgHeader_Car_Transponders", r.transponders},
                  {"lgHeader_CarAdditional0", r.team}}};
    for (int s = 0; s < kSections; ++s) {
        row.cells["lgHeader_Sec_" + std::to_string(s)] = r.sections[s];
        row.cells["lgHeader_SecBest_" + std::to_string(s)] = r.bestSections[s];
    }
    return row;
}

// The name has to equal the one FillPlain writes, S1 for order 0, or the two messages differ in
// content.
CBaseSection Section(int order)
{
    CBaseSection s;
    s.m_uniqueId = static_cast<uint8_t>(order + 1);
    s.m_name = s.m_shortName = "S" + std::to_string(order + 1);
    s.m_order = static_cast<uint8_t>(order);
    return s;
}

SDataSet DataSet()
{
    SDataSet set;
    // The first text is the shown name and the second the column key; FillPlain writes the same
    // pair as name and internal_name beside the team's value.
    CBaseField team;
    team.m_firstText = "Team";
    team.m_secondText = "lgHeader_CarAdditional0";
    set.additionalFields.push_back(team);
    std::vector<CBaseSection> sections;
    for (int s = 0; s < kSections; ++s)
        sections.push_back(Section(s));
    // The ids form a chain: the run names its event and the event names its track, which carries
    // the sections.
    set.tracks.push_back({kTrackId, "Ring", "Venue", 2.5, false, {}, sections});
    set.events.push_back({kEventId, "Meeting", "M", CBaseEvent::kNone, kTrackId});
    set.runs.push_back({kRunId, kEventId, "Final", "F", CBaseRun::kTypeRace});
    return set;
}

// Runs the change's work while the view holds its latest change (during the update).
class Follower : public CTTViewObserver {
public:
    void OnViewUpdate(int code, CTTView&) override
    {
        // The work runs inside the notification, before control returns to the view. Outside
        // ChangeOneRow the function is empty, so changes then pass without effect.
        if (code == CTTView::kNotifyRowsChanged && onChange)
            onChange();
    }
    std::function<void()> onChange;
};

// A client holding the results view of kCompetitors rows, the builder connected to it.
struct SResults {
    SResults()
    {
        SetDebugPrintQuiet(true);
        sent.Bind(module, 0x38, 77, kTestComputer);
        for (uint32_t i = 0; i < kCompetitors; ++i)
            plain.push_back(Plain(i));
        std::vector<SViewRow> rows;
        for (const SPlainRow& r : plain)
            rows.push_back(ViewRow(r));
        // The view and its rows are defined before the client connects and asks for them by name.
        rm.DefineView(ResultPBView::kViewName, Columns(), rows);
        rm.Connect(DataSet());
        CParameters parameters;
        // The id goes in as decimal text: 0x40000001 becomes 1073741825.
        parameters.SetString("UniqueID", std::to_string(kRunId));
        view = comm.GetView(ResultPBView::kViewName, false, parameters, 0);
        follower.AttachView(view);
        // The follower is attached before the messages are pumped, and the builder is connected
        // after it, when the view has its rows and the run can be looked up.
        rm.Pump();
        builder.Connect(view, dynamic_cast<CRun*>(comm.GetRun(kRunId)));
    }
    // One row changes; the work runs while the view's latest change holds it.
    void ChangeOneRow(std::function<void()> work)
    {
        // The work often refers to locals of the caller, so it must be finished when ChangeRows
        // returns; clearing it afterwards keeps a later change from calling it again.
        follower.onChange = std::move(work);
        // Competitor 8 is sent with the values it already has. The message built from it can
        // therefore stand beside BuildPlain for index 7.
        rm.ChangeRows(ResultPBView::kViewName, {ViewRow(plain[7])});
        follower.onChange = nullptr;
    }
    // Detaches in the destructor's body, while the follower, the view and the client are all still
    // alive.
    ~SResults() { follower.DetachView(view); }

    // The order of these members matters: comm takes the module's address, rm refers to comm and
    // sent, and the builder points to comm. Destruction runs backwards, so each user goes before
    // what it uses.
    TestEnvironment env;
    OwnerModule module;
    SentMessages sent;
    CRMComm comm{&module, 1};
    CScriptedResultManager rm{comm, sent};
    Follower follower;
    CTTView* view = nullptr;
    ResultPBView builder{&comm};
    std::vector<SPlainRow> plain;
};

SResults& Results()
{
    // Built on the first call and shared by all the benchmarks. They call this before their timed
    // loop, which keeps the setup out of the figures, but settings made on the builder last from
    // one benchmark to the next.
    static SResults results;
    return results;
}

// Writes by hand the fields the builder would derive from the view's cells. It is the cost of
// filling the message alone, with no column lookup or cell conversion. A field the builder gains
// or loses has to be followed here for the byte counts to stay comparable.
void FillPlain(const SPlainRow& r, RaveloViewResults::ResultViewRow* out)
{
    out->set_row_id(r.id);
    out->set_position(r.position);
    RaveloBaseMessages::CompetitorInformation* c = out->mutable_competitor();
    c->set_competitor_id(r.id);
    c->set_number(r.number);
    c->set_first_name(r.firstName);
    c->set_last_name(r.lastName);
    c->set_name(r.name);
    c->set_class_(r.className);
    RaveloBaseMessages::CompetitorInformationExtra* extra = c->mutable_extra_info();
    extra->set_points(r.points);
    RaveloBaseMessages::CompetitorAdditionalField* team = c->add_additional_field();
    team->set_internal_name("lgHeader_CarAdditional0");
    team->set_name("Team");
    team->set_value(r.team);
    c->set_transponders(r.transponders);
    RaveloBaseMessages::BestTimes* best = out->mutable_best_times();
    best->set_best_lap_time(r.best);
    best->set_best_speed(r.bestSpeed);
    best->set_best_in_lap(r.inLap);
    best->set_best_time_of_day(r.bestTod);
    out->set_last_lap_time(r.last);
    out->set_second_last_lap_time(r.second);
    out->set_third_last_lap_time(r.third);
    out->set_average_lap_time(r.average);
    out->set_last_speed(r.lastSpeed);
    out->set_lap(static_cast<int32_t>(r.laps));
    out->set_elapsed_time(r.total);
    out->set_total_distance(r.distance);
    out->set_average_speed(r.averageSpeed);
    // The unsigned shift brings down the upper 16 bits, and the cast to int16_t gives them their
    // sign back: 0xFFFF reads as -1 lap. The differences made by Plain stay below 2^48, so 1500000
    // gives 0 laps and a time of 1500000.
    out->set_diff_laps(static_cast<int16_t>(static_cast<uint64_t>(r.diff) >> 48));
    out->set_diff_time(r.diff & 0xFFFFFFFFFFFF);
    out->set_gap_laps(static_cast<int16_t>(static_cast<uint64_t>(r.gap) >> 48));
    out->set_gap_time(r.gap & 0xFFFFFFFFFFFF);
    out->set_time_of_day(r.timeOfDay);
    out->set_laps_led(r.lapsLed);
    // The columns the view leaves blank: no time, and a gap of no value.
    constexpr int64_t kNoTime = CTTViewCell::kNoTime;
    best->set_second_best_time(kNoTime);
    out->set_pace(kNoTime);
    out->set_last_passing_time(kNoTime);
    out->set_diff_last_lap_time(kNoTime);
    out->set_diff_personal_best(kNoTime);
    out->set_finish_time_correction(kNoTime);
    out->set_total_time_correction(kNoTime);
    out->set_best_lap_time_correction(kNoTime);
    // The blank value is split like any other difference, so both halves are set in the message
    // even though they mean no gap.
    out->set_gap_behind_laps(static_cast<int16_t>(static_cast<uint64_t>(kNoTime) >> 48));
    out->set_gap_behind_time(kNoTime & 0xFFFFFFFFFFFF);
    RaveloBaseMessages::PitInfo* pit = out->mutable_pit_info();
    pit->set_stint_time(kNoTime);
    pit->set_total_stint_time(kNoTime);
    for (int s = 0; s < kSections; ++s) {
        RaveloBaseMessages::Section* section = out->add_section();
        section->set_name("S" + std::to_string(s + 1));
        section->set_time(r.sections[s]);
        RaveloBaseMessages::Section* bestSection = out->add_best_section();
        bestSection->set_name("S" + std::to_string(s + 1));
        bestSection->set_time(r.bestSections[s]);
    }
}

// Serialises rows first to first + count - 1; the range must lie within the array, as it is not
// checked. A new message is allocated on each call, so allocation is part of the baseline's time.
std::vector<uint8_t> BuildPlain(const std::vector<SPlainRow>& rows, size_t first, size_t count)
{
    RaveloViews::View envelope;
    auto* view = new RaveloViewResults::ResultView();
    // The envelope takes ownership of the view here and deletes it when it goes out of scope; the
    // raw pointer is only for filling it.
    envelope.set_allocated_result_view(view);
    view->set_run_id(kRunId);
    for (size_t i = first; i < first + count; ++i)
        FillPlain(rows[i], view->add_result_view_row());
    return BasePBView::Serialize(envelope);
}

// Shows size and row count beside the time, which makes it visible whether a builder and its
// baseline produced messages of like content.
void Report(benchmark::State& state, size_t bytes, size_t rows)
{
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["rows"] = static_cast<double>(rows);
}

void ResultPBViewBuildAllRows(benchmark::State& state)
{
    SResults& r = Results();
    // Set on each entry, because the shared builder may still have the other benchmark's setting.
    r.builder.SetChangedRowsOnly(false);
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = r.builder.Build());
    // Decoded outside the timing, so the row count reported is what the message really holds and
    // not what was expected.
    RaveloViews::View view;
    view.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    Report(state, bytes.size(), static_cast<size_t>(view.result_view().result_view_row_size()));
}

void PlainArrayAllRows(benchmark::State& state)
{
    SResults& r = Results();
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = BuildPlain(r.plain, 0, r.plain.size()));
    Report(state, bytes.size(), r.plain.size());
}

void ResultPBViewBuildOneChangedRow(benchmark::State& state)
{
    SResults& r = Results();
    r.builder.SetChangedRowsOnly(true);
    std::vector<uint8_t> bytes;
    // The whole timed loop runs within a single change notification, since the view holds its
    // changed rows only that long. Every iteration thus builds the same one-row message, and the
    // cost of delivering the change is not measured.
    r.ChangeOneRow([&] {
        for (auto _ : state)
            benchmark::DoNotOptimize(bytes = r.builder.Build());
    });
    RaveloViews::View view;
    view.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    Report(state, bytes.size(), static_cast<size_t>(view.result_view().result_view_row_size()));
}

void PlainArrayOneRow(benchmark::State& state)
{
    SResults& r = Results();
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = BuildPlain(r.plain, 7, 1));
    Report(state, bytes.size(), 1);
}

// Each builder benchmark is registered just before its baseline, in the same unit, so the two
// lines to compare stand together.
BENCHMARK(ResultPBViewBuildAllRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainArrayAllRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(ResultPBViewBuildOneChangedRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainArrayOneRow)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
