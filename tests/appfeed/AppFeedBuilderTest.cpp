// The builders on a result-manager client fed by a scripted module 5: the typed reads of the
// base by cell kind, with the unknown-column line; laps and time from one value; the custom
// competitor fields; an empty build; then the results builder's rows: markers, gaps,
// indicators from cell attributes, speed and time sections, driver entries, and texts that are
// not UTF-8.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "Libraries/DistributionPage/AppFeed/ResultPBView.h"
#include "framework/data/DataMessages.h"
#include "framework/data/Run.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewRow.h"
#include "tests/appfeed/BuildingObserver.h"
#include "tests/appfeed/ScriptedViewFixture.h"
#include "tests/feeds/ScriptedResultManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

// Feeds hand-made view rows to the app feed builders and compares the protobuf messages they
// produce with expected values. The constants and DataSet describe one track, event and run; Open
// shows rows on that run through the scripted result manager and attaches a builder, whose first
// build reaches the observer as a snapshot. Tests either read that snapshot with LastMessage or
// change cells or settings afterwards, call Build themselves and parse the returned bytes. A
// DebugPrintCapture has to exist before the call whose output it checks, and SetChangedRowsOnly
// has to be set before the Build it governs.
constexpr uint32_t kTrackId = 3;
constexpr uint32_t kEventId = 0x80000001;
constexpr uint32_t kRunId = 0x40000001;
// One lap in a packed value: the lap count sits in the upper 16 bits and the time in the lower 48.
// So 2 * kLap is two laps with time 0, and kLap | 500 is one lap with time 500.
constexpr int64_t kLap = int64_t{1} << 48;

// Builds the data-side twin of a view column. The second text must match the column key exactly,
// since the tests expect it as the internal name of the field; index 1 gives
// lgHeader_CarAdditional1, which kColumns leaves out on purpose of the missing-column check.
CBaseField CompetitorField(const char* name, int index)
{
    CBaseField f;
    f.m_firstText = name;
    f.m_secondText = "lgHeader_CarAdditional" + std::to_string(index);
    return f;
}

// A track with a time section (order 0), a speed trap (1) and a speed-and-time section (2);
// three custom competitor fields, of which the view shows the first and the third.
SDataSet DataSet()
{
    SDataSet set;
    set.additionalFields = {CompetitorField("Team", 0), CompetitorField("Car", 1), CompetitorField("Club", 2)};
    set.tracks.push_back({kTrackId,
                          "Ring",
                          "Venue",
                          2.5,
                          false,
                          {},
                          {MakeSection(0, "S1", CBaseSection::kFlagSendToFeed), MakeSection(1, "SPD", 0x02),
                           MakeSection(2, "ST", 0x10)}});
    // The event refers to the track by id and the run refers to the event, so the ids must agree
    // for the run to reach its track. The section names expected in the result rows stand nowhere
    // else in the test data.
    set.events.push_back({kEventId, "Meeting", "M", CBaseEvent::kNone, kTrackId});
    set.runs.push_back({kRunId, kEventId, "Final", "F", CBaseRun::kTypeRace});
    return set;
}

// The cell kinds decide which typed read returns a value, so changing one here changes
// expectations below. The number ending a section key is the order of that section in DataSet:
// lgHeader_Sec_1 belongs to SPD. Left out are lgHeader_Laps2, lgHeader_CarAdditional1 and the
// driver columns other than lgHeader_Driver_Laps_0; tests rely on their absence to get the
// unknown-column line.
const std::vector<SViewColumn> kColumns = {
    {"lgHeader_Marker", kCellDWord},
    {"lgHeader_Pos", kCellDWord},
    {"lgHeader_No", kCellString},
    {"lgHeader_Name", kCellString},
    {"lgHeader_Laps", kCellDWord},
    {"lgHeader_Points", kCellMDouble},
    {"lgHeader_Date", kCellDate},
    {"lgHeader_In_Lap", kCellInteger},
    {"lgHeader_LastTm", kCellZTLTime},
    {"lgHeader_StintTime", kCellRunningTime},
    {"lgHeader_Diff", kCellZTLDiff},
    {"lgHeader_Gap", kCellZTLDiff},
    {"lgHeader_GapBehind", kCellZTLDiff},
    {"lgHeader_BestTm", kCellZTLTime},
    {"lgHeader_CarAdditional0", kCellString},
    {"lgHeader_CarAdditional2", kCellString},
    {"lgHeader_Sec_0", kCellZTLTime},
    {"lgHeader_Sec_1", kCellMDouble},
    {"lgHeader_Sec_2", kCellMDouble},
    {"lgHeader_SecBest_0", kCellZTLTime},
    {"lgHeader_SecBest_1", kCellMDouble},
    {"lgHeader_SecBest_2", kCellMDouble},
    {"lgHeader_Driver_Laps_0", kCellInteger},
};

class AppFeedBuilders : public ScriptedViewFixture {
protected:
    // The results view opened on the run with these rows, followed by the builder.
    void Open(std::vector<SViewRow> rows, BasePBView& builder)
    {
        // A fatal assertion leaves just the function it is in, so the failure is passed on here
        // and the tests wrap Open in the same macro. Without that a test would go on with a view
        // that was not opened.
        ASSERT_NO_FATAL_FAILURE(
            OpenView("lgView_Results", kColumns, std::move(rows), builder, DataSet(), kRunId, kRunId));
        // Proves that the ids of run, event and track were resolved before a test looks at
        // sections.
        ASSERT_NE(m_run->GetTrack(), nullptr);
    }
    // The id must be one of the rows given to Open: the result of FindRow is dereferenced without
    // a test for null.
    const CTTViewRow& Row(uint32_t id) { return *m_view->FindRow(id); }
};

// Compared as a whole, line end included, so a changed wording, a second report or any other
// output fails the test.
const std::string kUnknownLaps = "Error: GetValue from unknown column lgHeader_Laps2 in view lgView_Results\r\n";

// Separates two ways of getting nothing: a known column of a kind the reader does not take gives 0
// silently, while a column the view does not have gives 0, or null for texts, and one printed
// line.
TEST_F(AppFeedBuilders, TypedReadsAnswerByCellKindAndUnknownColumnsAreReported)
{
    BasePBView builder(m_comm.get(), "lgView_Results");
    ASSERT_NO_FATAL_FAILURE(Open({{5,
                                   {{"lgHeader_Pos", int64_t{7}},
                                    {"lgHeader_Name", std::string("Ann")},
                                    {"lgHeader_Points", 12.5},
                                    {"lgHeader_Date", int64_t{0x5F000000}},
                                    {"lgHeader_In_Lap", int64_t{-3}},
                                    {"lgHeader_LastTm", int64_t{61234567}},
                                    {"lgHeader_StintTime", int64_t{4000000}}}}},
                                 builder));
    const CTTViewRow& row = Row(5);
    // Unscoped, so that a value converts to the integer std::to_string needs for the trace text.
    enum EReader { kUInt, kInt, kDouble, kInt64, kAttribute };
    struct SCase {
        const char* key;
        EReader reader;
        // One type for the results of five readers. Doubles hold integers up to 2^53 exactly, so
        // the largest value here, uint32_t(-3) = 4294967293, still compares exactly.
        double expected;
        bool unknown;
    };
    const SCase cases[] = {
        {"lgHeader_Pos", kUInt, 7, false},
        {"lgHeader_Laps2", kUInt, 0, true},
        {"lgHeader_Points", kUInt, 0, false},  // a double read as a number
        {"lgHeader_Points", kDouble, 12.5, false},
        {"lgHeader_Date", kInt, 0x5F000000, false},  // a date read as a signed value
        {"lgHeader_Date", kUInt, 0, false},          // but not as a number
        {"lgHeader_In_Lap", kInt, -3, false},
        {"lgHeader_In_Lap", kUInt, static_cast<double>(uint32_t(-3)), false},
        {"lgHeader_LastTm", kInt64, 61234567, false},
        {"lgHeader_LastTm", kInt, 0, false},
        {"lgHeader_StintTime", kInt64, 4000000, false},  // a stopped running time
        {"lgHeader_Name", kInt64, 0, false},
        {"lgHeader_Laps2", kInt64, 0, true},
        {"lgHeader_Laps2", kDouble, 0, true},
        {"lgHeader_Laps2", kAttribute, 0, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " reader " + std::to_string(c.reader));
        // A fresh capture for each case ties the output to that single read; one capture around
        // the loop would mix the lines of earlier cases into later ones.
        DebugPrintCapture capture;
        double got = 0;
        switch (c.reader) {
        case kUInt:
            got = builder.GetValueUInt(row, c.key);
            break;
        case kInt:
            got = builder.GetValueInt(row, c.key);
            break;
        case kDouble:
            got = builder.GetValueDouble(row, c.key);
            break;
        case kInt64:
            got = static_cast<double>(builder.GetValueInt64(row, c.key));
            break;
        case kAttribute:
            got = builder.GetValueAttribute(row, c.key);
            break;
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(capture.Joined(), c.unknown ? kUnknownLaps : "");
    }
    DebugPrintCapture capture;
    EXPECT_STREQ(builder.GetValueText(row, "lgHeader_Name"), "Ann");
    EXPECT_EQ(*builder.GetValueString(row, "lgHeader_Name"), "Ann");
    EXPECT_EQ(builder.GetValueText(row, "lgHeader_Laps2"), nullptr);
    EXPECT_EQ(builder.GetValueString(row, "lgHeader_Laps2"), nullptr);
    // The two reads of the present column add nothing and the two of the missing one add a line
    // each, so a missing column is reported on every read, not just the first.
    EXPECT_EQ(capture.Joined(), kUnknownLaps + kUnknownLaps);
    // Unbound, the builder reads nothing and a new connection starts over.
    builder.Connect(nullptr, nullptr);
    EXPECT_FALSE(builder.IsConnected());
    EXPECT_EQ(builder.GetFirstRow(), nullptr);
}

// Needs no fixture, as the split is a static function of the value alone. The upper 16 bits are
// read as a signed number and the lower 48 as an unsigned one: 0xFFFEFFFFFFFFFFFF gives 0xFFFE =
// -2 laps and a time of 0xFFFFFFFFFFFF. The no-time value gets no special treatment and splits
// into 32767 laps and the same largest time.
TEST(AppFeedBase, LapsAndTimeComeFromOneValue)
{
    struct SCase {
        int64_t value;
        int32_t laps;
        int64_t time;
    };
    const SCase cases[] = {
        {kLap | 500, 1, 500},
        {static_cast<int64_t>(0xFFFF000000000000ull) | 500, -1, 500},
        {static_cast<int64_t>(0xFFFF000000000000ull), -1, 0},
        {2 * kLap, 2, 0},
        {1234567, 0, 1234567},
        {static_cast<int64_t>(0xFFFEFFFFFFFFFFFFull), -2, 0xFFFFFFFFFFFF},  // the time stays positive
        {CTTViewCell::kNoTime, 32767, 0xFFFFFFFFFFFF},
    };
    for (const SCase& c : cases) {
        const auto [laps, time] = BasePBView::SplitLapsAndTime(c.value);
        EXPECT_EQ(laps, c.laps) << std::hex << c.value;
        EXPECT_EQ(time, c.time) << std::hex << c.value;
    }
}

TEST_F(AppFeedBuilders, TheCompetitorBlockCarriesEveryCustomFieldAndAnEmptyBuildIsStillSent)
{
    ResultPBView builder(m_comm.get());
    ASSERT_NO_FATAL_FAILURE(Open({{4,
                                   {{"lgHeader_No", std::string("12")},
                                    {"lgHeader_CarAdditional0", std::string("Red")},
                                    {"lgHeader_CarAdditional2", std::string("ACR")}}}},
                                 builder));
    RaveloBaseMessages::CompetitorInformation info;
    // Created after Open, so the reports of the snapshot build are not in it and what it holds
    // comes from the direct fill below.
    DebugPrintCapture capture;
    builder.FillCompetitorInformation(Row(4), &info, false);
    EXPECT_EQ(info.competitor_id(), 4u);
    EXPECT_EQ(info.number(), "12");
    EXPECT_FALSE(info.has_extra_info());
    // The count follows the three fields of the data set, not the two columns of the view. The
    // field without a column keeps its place and name and is sent with an empty value.
    ASSERT_EQ(info.additional_field_size(), 3);
    const char* expected[][3] = {{"lgHeader_CarAdditional0", "Team", "Red"},
                                 {"lgHeader_CarAdditional1", "Car", ""},
                                 {"lgHeader_CarAdditional2", "Club", "ACR"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info.additional_field(i).internal_name(), expected[i][0]);
        EXPECT_EQ(info.additional_field(i).name(), expected[i][1]);
        EXPECT_EQ(info.additional_field(i).value(), expected[i][2]);
    }
    EXPECT_TRUE(
        capture.Contains("Error: GetValue from unknown column lgHeader_CarAdditional1 in view lgView_Results\r\n"))
        << capture.Joined();
    // The blank after the key matches the one before "in view" in the printed line, so the whole
    // key is compared and not just the start of a longer one.
    EXPECT_FALSE(capture.Contains("lgHeader_CarAdditional0 ")) << capture.Joined();
    // Extra information is a present message even when all of it is at its defaults.
    builder.FillCompetitorInformation(Row(4), &info, true);
    EXPECT_TRUE(info.has_extra_info());

    // The snapshot held the row; a build of a change without rows still carries the run id.
    ASSERT_EQ(m_observer->messages.size(), 1u);
    EXPECT_EQ(LastMessage().result_view().result_view_row_size(), 1);
    // Nothing has changed since the snapshot, so the next build finds no rows to send.
    builder.SetChangedRowsOnly(true);
    const std::vector<uint8_t> empty = builder.Build();
    RaveloViews::View view;
    ASSERT_TRUE(view.ParseFromArray(empty.data(), static_cast<int>(empty.size())));
    // Must be checked first: protobuf answers a read of an absent sub-message with defaults, so
    // the row count of 0 below would hold even if the result view were missing.
    ASSERT_TRUE(view.has_result_view());
    EXPECT_EQ(view.result_view().run_id(), kRunId);
    EXPECT_EQ(view.result_view().result_view_row_size(), 0);
    EXPECT_TRUE(builder.BuildDelete().empty());
}

// In this table a marker sets at most one of the three indicators: 4 and 5 the position, 7, 11 and
// 12 the pit, 1 to 3, 8 to 10 and 13 the state. Markers 0, 6 and 14 leave all three at none.
TEST_F(AppFeedBuilders, MarkersBecomePositionStateAndPitIndicators)
{
    using namespace RaveloBaseEnums;
    struct SCase {
        uint32_t marker;
        PositionIndicator position;
        StateIndicator state;
        PitIndicator pit;
    };
    const SCase cases[] = {
        {0, PNI_NONE, STI_NONE, PTI_NONE},
        {1, PNI_NONE, STI_IN_CURRENT_LAP, PTI_NONE},
        {2, PNI_NONE, STI_MISSED_ONE_LAP, PTI_NONE},
        {3, PNI_NONE, STI_MISSED_SEVERAL_LAPS, PTI_NONE},
        {4, PNI_BETTER_RANKING, STI_NONE, PTI_NONE},
        {5, PNI_WORSE_RANKING, STI_NONE, PTI_NONE},
        {6, PNI_NONE, STI_NONE, PTI_NONE},
        {7, PNI_NONE, STI_NONE, PTI_IN_PIT},
        {8, PNI_NONE, STI_DNS, PTI_NONE},
        {9, PNI_NONE, STI_DNF, PTI_NONE},
        {10, PNI_NONE, STI_DQ, PTI_NONE},
        {11, PNI_NONE, STI_NONE, PTI_ENTERED_PIT},
        {12, PNI_NONE, STI_NONE, PTI_EXITED_PIT},
        {13, PNI_NONE, STI_GARAGE, PTI_NONE},
        {14, PNI_NONE, STI_NONE, PTI_NONE},
    };
    std::vector<SViewRow> rows;
    // The row id is the marker plus one, so marker 0 gets row 1. The check below turns the id back
    // into the table index, which makes it independent of the order of rows in the message.
    for (const SCase& c : cases)
        rows.push_back({c.marker + 1, {{"lgHeader_Marker", int64_t{c.marker}}}});
    ResultPBView builder(m_comm.get());
    ASSERT_NO_FATAL_FAILURE(Open(rows, builder));
    const RaveloViews::View view = LastMessage();
    ASSERT_EQ(view.result_view().result_view_row_size(), static_cast<int>(std::size(cases)));
    for (const RaveloViewResults::ResultViewRow& row : view.result_view().result_view_row()) {
        const SCase& c = cases[row.row_id() - 1];
        EXPECT_EQ(row.position_indicator(), c.position) << c.marker;
        EXPECT_EQ(row.state_indicator(), c.state) << c.marker;
        EXPECT_EQ(row.pit_indicator(), c.pit) << c.marker;
        // The rows hold nothing but a marker, so this shows that the sub-messages are present even
        // with no cell to fill them.
        EXPECT_TRUE(row.has_competitor() && row.has_best_times() && row.has_pit_info());
    }
}

// A row of the results view with these attributes set on its cells.
SViewRow AttributedRow(uint32_t id, SViewCells cells) { return {id, std::move(cells)}; }

// Follows packed values, cell attributes and section columns of one row into the message. The best
// speed of section ST is left without a cell, and its entry is still expected, with speed 0.
TEST_F(AppFeedBuilders, GapsIndicatorsAndSectionsFollowTheCells)
{
    ResultPBView builder(m_comm.get());
    ASSERT_NO_FATAL_FAILURE(Open({AttributedRow(1, {{"lgHeader_Gap", 2 * kLap},
                                                    {"lgHeader_GapBehind", static_cast<int64_t>(0xFFFF000000000000ull)},
                                                    {"lgHeader_Diff", int64_t{1500000}},
                                                    {"lgHeader_LastTm", int64_t{61000000}},
                                                    {"lgHeader_Sec_0", int64_t{21000000}},
                                                    {"lgHeader_Sec_1", 187.5},
                                                    {"lgHeader_Sec_2", 201.25},
                                                    {"lgHeader_SecBest_0", int64_t{20500000}},
                                                    {"lgHeader_SecBest_1", 190.0}})},
                                 builder));
    // The attributes the result manager sets: personal best on the last lap and on the
    // difference, better on a section, worse on the gap.
    const struct {
        const char* key;
        uint8_t attribute;
    } attributes[] = {{"lgHeader_LastTm", 3},
                      {"lgHeader_Diff", 3},
                      {"lgHeader_Gap", 6},
                      {"lgHeader_Sec_1", 5},
                      {"lgHeader_SecBest_0", 4}};
    for (const auto& a : attributes)
        m_view->GetCell(Row(1), a.key)->SetAttribute(a.attribute);
    // Open has already sent a snapshot without these attributes, so the row must be built again.
    // With the changed-rows filter off it is included whether or not setting an attribute counts
    // as a change.
    builder.SetChangedRowsOnly(false);
    const std::vector<uint8_t> bytes = builder.Build();
    RaveloViews::View view;
    ASSERT_TRUE(view.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    ASSERT_EQ(view.result_view().result_view_row_size(), 1);
    const RaveloViewResults::ResultViewRow& row = view.result_view().result_view_row(0);
    // The cell holds 2 * kLap, which splits into 2 laps and time 0. The gap behind has 0xFFFF in
    // its upper bits and gives -1 lap, and the difference of 1500000 stays below one lap, so it is
    // all time.
    EXPECT_EQ(row.gap_laps(), 2);
    EXPECT_EQ(row.gap_time(), 0);
    EXPECT_EQ(row.gap_behind_laps(), -1);
    EXPECT_EQ(row.gap_behind_time(), 0);
    EXPECT_EQ(row.diff_laps(), 0);
    EXPECT_EQ(row.diff_time(), 1500000);
    EXPECT_EQ(row.last_lap_time(), 61000000);
    EXPECT_EQ(row.last_lap_time_indicator(), RaveloBaseEnums::TEI_PERSONAL_BEST);
    // The same attribute 3 that makes the last lap a personal best gives no indicator on a
    // difference: times and differences map attributes to separate enums.
    EXPECT_EQ(row.diff_indicator(), RaveloBaseEnums::DFI_NONE);
    EXPECT_EQ(row.gap_indicator(), RaveloBaseEnums::DFI_WORSE);
    EXPECT_EQ(row.gap_behind_indicator(), RaveloBaseEnums::DFI_NONE);
    // Speed traps and speed-and-time sections carry a speed, time sections a time.
    struct SSection {
        const char* name;
        int64_t time;
        double speed;
        RaveloBaseEnums::TimeIndicator indicator;
    };
    const SSection sections[] = {{"S1", 21000000, 0, RaveloBaseEnums::TEI_NONE},
                                 {"SPD", 0, 187.5, RaveloBaseEnums::TEI_BETTER},
                                 {"ST", 0, 201.25, RaveloBaseEnums::TEI_NONE}};
    const SSection best[] = {{"S1", 20500000, 0, RaveloBaseEnums::TEI_OVERALL_BEST},
                             {"SPD", 0, 190.0, RaveloBaseEnums::TEI_NONE},
                             {"ST", 0, 0, RaveloBaseEnums::TEI_NONE}};
    ASSERT_EQ(row.section_size(), 3);
    ASSERT_EQ(row.best_section_size(), 3);
    // The position in the message is the section order, so S1, SPD and ST are expected at 0, 1 and
    // 2 in both lists.
    for (int i = 0; i < 3; ++i) {
        // The current and best sections go through the same checks as pairs of pointers, which
        // avoids copying the messages. The braced list compiles because both pairs have the same
        // type.
        for (const auto& [got, want] :
             {std::pair{&row.section(i), &sections[i]}, std::pair{&row.best_section(i), &best[i]}}) {
            EXPECT_EQ(got->name(), want->name);
            EXPECT_EQ(got->time(), want->time) << want->name;
            EXPECT_EQ(got->speed(), want->speed) << want->name;
            EXPECT_EQ(got->section_indicator(), want->indicator) << want->name;
        }
    }
    // Without driver-id transponders there are no driver entries.
    EXPECT_EQ(row.driver_info_size(), 0);
}

TEST_F(AppFeedBuilders, DriverIdTransponderUsageGivesSixNamedDriverEntries)
{
    ResultPBView builder(m_comm.get());
    ASSERT_NO_FATAL_FAILURE(Open({{1, {{"lgHeader_Driver_Laps_0", int64_t{9}}}}}, builder));
    // The data manager's setting, as every console hears it.
    m_rm->Deliver(SETTING_ADD, [](CMessage& m) { m.WriteText("TransponderUsageModeKey").WriteText("2"); });
    // Confirms that the delivered setting has taken effect; otherwise a missing driver entry below
    // could not be told from a mode that was never switched on.
    ASSERT_TRUE(IsDriverIdMode(m_comm.get()));
    DebugPrintCapture capture;
    // Only a setting has changed since the snapshot, not the row, so a full build is asked for to
    // get the row again.
    builder.SetChangedRowsOnly(false);
    const std::vector<uint8_t> bytes = builder.Build();
    RaveloViews::View view;
    ASSERT_TRUE(view.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    const RaveloViewResults::ResultViewRow& row = view.result_view().result_view_row(0);
    // Six entries come whatever columns the view has; here just the laps of the first driver have
    // one.
    ASSERT_EQ(row.driver_info_size(), 6);
    for (int i = 0; i < 6; ++i) {
        // Names count from 1 and column keys from 0: lgHeader_Driver_Laps_0 with its 9 laps
        // belongs to "Driver 1", and the other five fall back to 0.
        EXPECT_EQ(row.driver_info(i).name(), "Driver " + std::to_string(i + 1));
        EXPECT_EQ(row.driver_info(i).laps(), i == 0 ? 9 : 0);
    }
    // The missing driver columns are reported, the present one not.
    EXPECT_TRUE(capture.Contains("unknown column lgHeader_Driver_Laps_5 in view")) << capture.Joined();
    EXPECT_TRUE(capture.Contains("unknown column lgHeader_Driver_BestTm_0 in view")) << capture.Joined();
    EXPECT_FALSE(capture.Contains("lgHeader_Driver_Laps_0 ")) << capture.Joined();
}

TEST_F(AppFeedBuilders, TextsThatAreNotUtf8ArriveRepairedAndTheFirstRepairIsLogged)
{
    struct SCase {
        std::string stored;
        std::string sent;
    };
    // A bad byte becomes one U+FFFD, the bytes EF BF BD. The lone FC gives one and so does the C3
    // whose second byte is cut off, while C0 AF gives two, as neither byte can stand in valid
    // UTF-8. Good characters around a bad byte are kept.
    const SCase cases[] = {
        {"M\xFCller", "M\xEF\xBF\xBDller"},            // Latin-1
        {"Ærø\xC3", "\xC3\x86r\xC3\xB8\xEF\xBF\xBD"},  // a cut character
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // an overlong form
        {"Ærø Ц", "Ærø Ц"},                            // valid: unchanged
    };
    std::vector<SViewRow> rows;
    for (uint32_t i = 0; i < std::size(cases); ++i)
        rows.push_back({i + 1, {{"lgHeader_Name", cases[i].stored}, {"lgHeader_No", std::to_string(i + 1)}}});
    ResultPBView builder(m_comm.get());
    // In place before Open, because the repairs already happen in the snapshot build that Open
    // causes.
    DebugPrintCapture capture;
    ASSERT_NO_FATAL_FAILURE(Open(rows, builder));
    const RaveloViews::View view = LastMessage();
    ASSERT_EQ(view.result_view().result_view_row_size(), static_cast<int>(std::size(cases)));
    for (const RaveloViewResults::ResultViewRow& row : view.result_view().result_view_row())
        EXPECT_EQ(row.competitor().name(), cases[row.row_id() - 1].sent) << row.row_id();
    // One log item for the view, at the first repair.
    std::vector<std::string> repairs;
    // The log items are the messages the console module sent, a separate path from the debug
    // output held by the capture.
    for (const CLogItem& item : m_sent.LogItems())
        repairs.push_back(item.GetLabel() + ": " + item.GetMessage());
    // Three of the four names need a repair but one item is expected, so the warning is given once
    // for the view and not per row or text. Comparing the whole list also rules out other log
    // items.
    EXPECT_EQ(repairs,
              (std::vector<std::string>{"protobuffeed: Warning: text of lgHeader_Name in view lgView_Results is "
                                        "not UTF-8; bad bytes sent as U+FFFD"}));
    // The warning goes to the log alone; the debug output must not carry it as well.
    EXPECT_FALSE(capture.Contains("UTF-8")) << capture.Joined();
}

}  // namespace
}  // namespace ravelo::test
