// The view and notification builders of the app feed on a result-manager client fed by a
// scripted module 5, and the notification builders on entities: the fields whose source is
// not a plain copy (inverted flags, bits of flag words, the run entity's values, custom
// fields, separator rows), the delete notices, and the rows left out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/AnnouncementPBView.h"
#include "Libraries/DistributionPage/AppFeed/CompetitorPBView.h"
#include "Libraries/DistributionPage/AppFeed/EventPBView.h"
#include "Libraries/DistributionPage/AppFeed/FlagInfoPBView.h"
#include "Libraries/DistributionPage/AppFeed/LaptimesPBView.h"
#include "Libraries/DistributionPage/AppFeed/PassingPBView.h"
#include "Libraries/DistributionPage/AppFeed/RunInfoPBView.h"
#include "Libraries/DistributionPage/AppFeed/RunPBView.h"
#include "Libraries/DistributionPage/AppFeed/SectionPBView.h"
#include "Libraries/DistributionPage/AppFeed/SectionTimePBView.h"
#include "Libraries/DistributionPage/AppFeed/TimelinePBView.h"
#include "Libraries/DistributionPage/AppFeed/TrackPBView.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Run.h"
#include "framework/data/Subjects.h"
#include "framework/data/Track.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTView.h"
#include "tests/appfeed/BuildingObserver.h"
#include "tests/appfeed/ScriptedViewFixture.h"
#include "tests/feeds/ScriptedResultManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

// Feeds builders with known rows or entities and compares the protobuf message parsed back from
// their bytes. In the view tests one data set is loaded into the scripted result manager, a view
// is opened with chosen columns and rows, and an observer hands the changes to the builder; the
// newest message is then read back. The notification tests skip the feed, fill entities by hand
// and call the Build methods directly. Order matters in the feed tests: observers are attached
// before the pump, and a builder must outlive the observer that refers to it.
constexpr uint32_t kTrackId = 3;
constexpr uint32_t kEventId = 0x80000001;
constexpr uint32_t kOtherEventId = 0x80000002;
constexpr uint32_t kRunId = 0x40000001;
// DataSet adds no run with this id, so a view row under it shows what the builder does when the
// lookup of the run fails.
constexpr uint32_t kMissingRunId = 0x40000077;

// The key is what ties a custom field to a view column: the column named run_weather belongs to
// the field whose second text is run_weather.
CBaseField Field(const char* name, const char* key)
{
    CBaseField f;
    f.m_firstText = name;
    f.m_secondText = key;
    return f;
}

// A track with two sections carrying the best-time mark around one without; three custom run
// fields, of which the view shows the first and the third; a staggered race that ignores two
// timelines and finishes by method 2.
SDataSet DataSet()
{
    SDataSet set;
    set.eventFields = {Field("Sponsor", "ev_sponsor")};
    set.runFields = {Field("Weather", "run_weather"), Field("Marshal", "run_marshal"), Field("Note", "run_note")};
    // The length of 1.5 is what the lap time test turns into a speed, so changing it here changes
    // the 90 expected there.
    set.tracks.push_back({kTrackId,
                          "Ring",
                          "Venue",
                          1.5,
                          false,
                          {},
                          {MakeSection(0, "Alpha", CBaseSection::kFlagBestLap), MakeSection(1, "Beta", 0),
                           MakeSection(2, "Gamma", CBaseSection::kFlagBestLap)}});
    set.events.push_back({kEventId, "Meeting", "M", CBaseEvent::kNone, kTrackId});
    set.events.push_back({kOtherEventId, "Other", "O", CBaseEvent::kNone, kTrackId});
    SRunSpec race{kRunId, kEventId, "Final", "F", CBaseRun::kTypeRace};
    // Or-ed in, so flags that the run spec already carries are kept.
    race.flags |= 0x40;  // staggered start
    race.finishMethod = 2;
    race.ignoredTimelines = {0x0A01, 0x0A03};
    set.runs.push_back(race);
    CBaseAnnouncement official;
    official.m_id = 1;
    official.m_text = "Official";
    // A copy of the first announcement, so the two differ just in id, flags and text.
    CBaseAnnouncement control = official;
    control.m_id = 2;
    // This flag decides the type: announcement 2 is expected as race control, while announcement 1
    // keeps its default flags and is expected as official.
    control.m_flags = 0x02;
    control.m_text = "Race control";
    set.announcements[kRunId] = {official, control};
    return set;
}

// Adds no reaction of its own; it exists to be subscribed to a run. Both bases are attached
// separately, so a caller has to name the base whose subscription it means.
class Silent : public CCompetitorsObserver, public CAnnouncementsObserver {};

class AppFeedViewBuilders : public ScriptedViewFixture {
protected:
    // The view of the name opened on the run (or on the owner id) with these columns and rows,
    // followed by the builder.
    void Open(const std::string& name, std::vector<SViewColumn> columns, std::vector<SViewRow> rows,
              BasePBView& builder, uint32_t owner = kRunId)
    {
        // The run stays the same whatever the owner is. A test that passes an event id thus
        // changes just the object the view is opened on.
        OpenView(name, std::move(columns), std::move(rows), builder, DataSet(), kRunId, owner);
    }
    RaveloViews::View Last() const { return LastMessage(); }
};

// There is no column for run_marshal although the data set defines that field, so the builder has
// to follow the columns of the view and not the full list of custom fields. No row fills the name
// column.
const std::vector<SViewColumn> kRunColumns = {
    {"lgHeader_UniqueID", kCellDWord},
    {"lgHeader_Name", kCellString},
    {"lgHeader_Count_Time_During_Red", kCellDWord},
    {"lgHeader_Ignore_Group_Competitor", kCellDWord},
    {"lgHeader_Staggered_Start", kCellDWord},
    {"run_weather", kCellString},
    {"run_note", kCellString},
};

TEST_F(AppFeedViewBuilders, RunRowsInvertTwoFlagsAndTakeTheRunEntitysValues)
{
    RunPBView builder(m_comm.get());
    // An ASSERT inside the helper leaves only the helper. This wrapper ends the test as well, so
    // it does not go on to read a message that was never built.
    ASSERT_NO_FATAL_FAILURE(Open("lgView_Runs", kRunColumns,
                                 {{kRunId,
                                   {{"lgHeader_UniqueID", int64_t{kRunId}},
                                    {"lgHeader_Count_Time_During_Red", int64_t{0}},
                                    {"lgHeader_Ignore_Group_Competitor", int64_t{1}},
                                    {"lgHeader_Staggered_Start", int64_t{1}},
                                    {"run_weather", std::string("Dry")},
                                    {"run_note", std::string("Late")}}},
                                  {kMissingRunId,
                                   {{"lgHeader_UniqueID", int64_t{kMissingRunId}},
                                    {"lgHeader_Count_Time_During_Red", int64_t{1}},
                                    {"lgHeader_Ignore_Group_Competitor", int64_t{0}}}}},
                                 builder));
    const RaveloViews::View view = Last();
    ASSERT_EQ(view.run_view().run_view_row_size(), 2);
    struct SCase {
        uint32_t id;
        bool stopsClockUnderRed;
        bool groupLookup;
        bool staggered;
        int finishMethod;
        std::vector<uint32_t> ignored;
        std::vector<std::string> fields;
    };
    // Both flags come out as the opposite of their cell: time counted under red is 0, so the clock
    // stops, and the group competitor is ignored with 1, so the lookup is off. Finish method 2 and
    // the two timelines have no column and come from the run entity.
    const SCase cases[] = {
        {kRunId, true, false, true, 2, {0x0A01, 0x0A03}, {"Dry", "Late"}},
        // A run the data no longer holds: no finish method, no ignored timelines.
        {kMissingRunId, false, true, false, 0, {}, {}},
    };
    for (int i = 0; i < 2; ++i) {
        const SCase& c = cases[i];
        const auto& row = view.run_view().run_view_row(i);
        SCOPED_TRACE(row.unique_id());
        EXPECT_EQ(row.unique_id(), c.id);
        EXPECT_EQ(row.should_stop_race_clock_under_red(), c.stopsClockUnderRed);
        EXPECT_EQ(row.is_group_competitor_lookup_enabled(), c.groupLookup);
        EXPECT_EQ(row.has_staggered_start(), c.staggered);
        EXPECT_EQ(row.auto_finish_method(), c.finishMethod);
        EXPECT_EQ(std::vector<uint32_t>(row.ignored_timeline_id().begin(), row.ignored_timeline_id().end()), c.ignored);
        EXPECT_EQ(std::vector<std::string>(row.additional_field().begin(), row.additional_field().end()), c.fields);
    }
}

TEST_F(AppFeedViewBuilders, RemovedRowsBecomeOneDeleteNoticeInTheirOrder)
{
    struct SCase {
        const char* view;
        // A plain function pointer lets the table choose the builder class. The lambdas state
        // their return type because the conversion needs exactly this one, not a unique_ptr to the
        // derived class.
        std::unique_ptr<BasePBView> (*make)(CRMComm*);
        RaveloViews::View::MsgCase member;
    };
    const SCase cases[] = {
        {"lgView_Tracks", [](CRMComm* c) -> std::unique_ptr<BasePBView> { return std::make_unique<TrackPBView>(c); },
         RaveloViews::View::kDeleteTrackMessage},
        {"lgView_Events", [](CRMComm* c) -> std::unique_ptr<BasePBView> { return std::make_unique<EventPBView>(c); },
         RaveloViews::View::kDeleteEventMessage},
        {"lgView_Runs", [](CRMComm* c) -> std::unique_ptr<BasePBView> { return std::make_unique<RunPBView>(c); },
         RaveloViews::View::kDeleteRunMessage},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.view);
        m_sent.Clear();
        // Each case gets its own client and manager, while the record of sent data is shared and
        // therefore cleared first. The client is declared before the manager, builder and observer
        // that use it, so it is destroyed after them.
        auto comm = std::make_unique<CRMComm>(&m_module, 1);
        CScriptedResultManager rm(*comm, m_sent);
        std::unique_ptr<BasePBView> builder = c.make(comm.get());
        rm.DefineView(c.view, {{"lgHeader_UniqueID", kCellDWord}},
                      {{7, {{"lgHeader_UniqueID", int64_t{7}}}},
                       {8, {{"lgHeader_UniqueID", int64_t{8}}}},
                       {9, {{"lgHeader_UniqueID", int64_t{9}}}}});
        rm.Connect(DataSet());
        BuildingObserver observer(*builder, nullptr);
        CTTView* view = comm->GetView(c.view, false, CParameters(), 0);
        // Attached before the pump, so the rows it delivers reach the builder.
        observer.AttachView(view);
        rm.Pump();
        // The ids go out in falling order and 8 stays. A notice that sorted its ids, or one that
        // listed the remaining row, would not match 9, 7.
        rm.RemoveRows(c.view, {{9, {}}, {7, {}}});
        ASSERT_FALSE(observer.messages.empty());
        RaveloViews::View notice;
        // Earlier messages come from the arrival of the rows; the notice for the removal is the
        // newest one.
        ASSERT_TRUE(
            notice.ParseFromArray(observer.messages.back().data(), static_cast<int>(observer.messages.back().size())));
        ASSERT_EQ(notice.msg_case(), c.member);
        std::vector<uint32_t> ids;
        // The three notices are separate message types with the same id list, so each needs its
        // own read. The member was asserted above, hence one of the three branches fills the list.
        if (notice.has_delete_track_message())
            ids.assign(notice.delete_track_message().unique_id().begin(),
                       notice.delete_track_message().unique_id().end());
        if (notice.has_delete_event_message())
            ids.assign(notice.delete_event_message().unique_id().begin(),
                       notice.delete_event_message().unique_id().end());
        if (notice.has_delete_run_message())
            ids.assign(notice.delete_run_message().unique_id().begin(), notice.delete_run_message().unique_id().end());
        EXPECT_EQ(ids, (std::vector<uint32_t>{9, 7}));
        // Detached while the view, the client and the observer still exist; all of them end with
        // this round of the loop.
        observer.DetachView(view);
    }
}

TEST_F(AppFeedViewBuilders, RunInfoTakesTheStaggeredStartFromTheRunAndTheMarkedSectionsBestTimes)
{
    RunInfoPBView builder(m_comm.get());
    // The numbers in the section columns count the sections with the best-time mark, not the
    // sections of the track.
    ASSERT_NO_FATAL_FAILURE(Open("lgView_RunInfo",
                                 {{"lgHeader_RunID", kCellDWord},
                                  {"lgLabel_Margin_of_Victory", kCellZTLDiff},
                                  {"lgHeader_Section1BestTLA", kCellString},
                                  {"lgHeader_Section1BestTime", kCellZTLTime},
                                  {"lgHeader_Section2BestTLA", kCellString},
                                  {"lgHeader_Section2BestTime", kCellZTLTime}},
                                 {{1,
                                   {{"lgHeader_RunID", int64_t{kRunId}},
                                    {"lgLabel_Margin_of_Victory", (int64_t{2} << 48) | 1500000},
                                    {"lgHeader_Section1BestTLA", std::string("ANN")},
                                    {"lgHeader_Section1BestTime", int64_t{21000000}},
                                    {"lgHeader_Section2BestTLA", std::string("BOB")},
                                    {"lgHeader_Section2BestTime", int64_t{23000000}}}}},
                                 builder));
    // Last returns by value, so the message is kept in a variable; a row reference taken straight
    // from the call would point into a destroyed object.
    const RaveloViews::View last = Last();
    const auto& row = last.runinfo_view().run_info_view_row(0);
    EXPECT_TRUE(row.has_staggered_start());  // from the run's flags: the view has no such column
    // The margin is one packed cell: 2 shifted up by 48 bits holds the laps, and the bits below
    // hold the time of 1500000. The builder splits it into two fields.
    EXPECT_EQ(row.margin_of_victory_laps(), 2);
    EXPECT_EQ(row.margin_of_victory_time(), 1500000);
    ASSERT_EQ(row.best_section_times_size(), 2);
    EXPECT_EQ(row.best_section_times(0).section_name(), "Alpha");
    EXPECT_EQ(row.best_section_times(0).three_letter_abbreviation(), "ANN");
    EXPECT_EQ(row.best_section_times(0).time(), 21000000);
    // Column 2 belongs to Gamma, the third section of the track, because Beta has no mark and is
    // passed over in the numbering.
    EXPECT_EQ(row.best_section_times(1).section_name(), "Gamma");
    EXPECT_EQ(row.best_section_times(1).time(), 23000000);
}

TEST_F(AppFeedViewBuilders, FlagTimingsSplitTheFlagWord)
{
    struct SCase {
        uint32_t flags;
        int flag;
        int special;
    };
    // The flag sits in bits 16 to 18 and the special state in the bits from 19 up. For the second
    // case the word shifted right by 16 is 2 + 3 * 8 = 26; its low three bits give 2 and the rest
    // gives 3. The first gives 37, so flag 5 and special state 4, which is reported as 0.
    const SCase cases[] = {
        {(5u << 16) | (4u << 19), 5, 0},  // 5 is passed on unchanged; a special state of 4 is normal
        {(2u << 16) | (3u << 19), 2, 3},
        {(1u << 16) | (1u << 19), 1, 1},
        {0, 0, 0},
    };
    std::vector<SViewRow> rows;
    // Row ids start at 1 and there is no column for the id, so the unique id expected below comes
    // from the row itself. Only the second row is marked as deleted.
    for (uint32_t i = 0; i < std::size(cases); ++i)
        rows.push_back({i + 1, {{"lgHeader_RMFlags", int64_t{cases[i].flags}}, {"lgHeader_Deleted", int64_t{i == 1}}}});
    FlagInfoPBView builder(m_comm.get());
    ASSERT_NO_FATAL_FAILURE(
        Open("lgView_FlagInfo", {{"lgHeader_RMFlags", kCellDWord}, {"lgHeader_Deleted", kCellInteger}}, rows, builder));
    const RaveloViews::View view = Last();
    EXPECT_EQ(view.flag_view().run_id(), kRunId);
    ASSERT_EQ(view.flag_view().flag_timings_size(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        const auto& timing = view.flag_view().flag_timings(i);
        EXPECT_EQ(timing.unique_id(), static_cast<uint32_t>(i + 1));
        EXPECT_EQ(timing.flag(), cases[i].flag);
        EXPECT_EQ(timing.flag_special(), cases[i].special);
        EXPECT_EQ(timing.is_deleted(), i == 1);
    }
}

TEST_F(AppFeedViewBuilders, AnnouncementsLeaveSeparatorsOutAndTakeTheirTypeFromTheRun)
{
    AnnouncementPBView builder(m_comm.get());
    Silent silent;
    m_rm->Connect(DataSet());
    CRun* run = dynamic_cast<CRun*>(m_comm->GetRun(kRunId));
    ASSERT_NE(run, nullptr);
    // The run is subscribed to before the pump, and the container is asserted after it, because
    // the announcement types are looked up in the run and not in the view.
    silent.CCompetitorsObserver::AttachSubject(run);
    silent.CAnnouncementsObserver::AttachSubject(run);
    m_rm->Pump();
    ASSERT_NE(run->GetAnnouncementContainer(), nullptr);
    const std::vector<SViewColumn> columns = {{"lgHeader_UniqueID", kCellDWord}, {"lgHeader_Text", kCellString}};
    ASSERT_NO_FATAL_FAILURE(Open("lgView_Announcements", columns,
                                 {{1, {{"lgHeader_UniqueID", int64_t{1}}, {"lgHeader_Text", std::string("Official")}}},
                                  {CTTViewRow::kNoId, {{"lgHeader_Text", std::string("-- separator --")}}},
                                  {2, {{"lgHeader_UniqueID", int64_t{2}}, {"lgHeader_Text", std::string("Control")}}},
                                  {3, {{"lgHeader_UniqueID", int64_t{3}}, {"lgHeader_Text", std::string("Gone")}}}},
                                 builder));
    const RaveloViews::View last = Last();
    const auto& view = last.announcement_view();
    EXPECT_EQ(view.run_id(), kRunId);
    // Four rows go in and three come out: the separator has a text but no id, and that is what
    // excludes it.
    ASSERT_EQ(view.announcement_row_size(), 3);
    EXPECT_EQ(view.announcement_row(0).announcement_type(), RaveloBaseEnums::AT_OFFICIAL);
    EXPECT_EQ(view.announcement_row(1).announcement_type(), RaveloBaseEnums::AT_RACE_CONTROL);
    // The text comes from the view cell. The entity with the same id says "Race control", so a
    // builder that read the text there would fail here.
    EXPECT_EQ(view.announcement_row(1).message(), "Control");
    // No announcement 3 in the run: official.
    EXPECT_EQ(view.announcement_row(2).announcement_type(), RaveloBaseEnums::AT_OFFICIAL);
}

TEST_F(AppFeedViewBuilders, CompetitorListsSayTheirKindAlsoWhenEmptyAndDeleteEveryRowWhenGone)
{
    CompetitorPBView builder(m_comm.get());
    const std::vector<SViewColumn> columns = {{"lgHeader_No", kCellString}, {"lgHeader_Points", kCellMDouble}};
    // With no rows to look at, the kind of list can only follow from the id the view was opened
    // on.
    ASSERT_NO_FATAL_FAILURE(Open("lgView_Competitors", columns, {}, builder));
    // The empty list of a run is a run list.
    RaveloViews::View first = Last();
    EXPECT_EQ(first.competitor_view().unique_id(), kRunId);
    EXPECT_EQ(first.competitor_view().competitor_list_type(), RaveloBaseEnums::CLT_RUN);
    EXPECT_EQ(first.competitor_view().competitors_size(), 0);
    m_rm->AddRows("lgView_Competitors", {{11, {{"lgHeader_No", std::string("11")}}},
                                         {12, {{"lgHeader_No", std::string("12")}}},
                                         {13, {{"lgHeader_No", std::string("13")}}}});
    EXPECT_EQ(Last().competitor_view().competitors_size(), 3);
    // The extra block belongs to run lists; the test for the event list checks that it is absent
    // there.
    EXPECT_TRUE(Last().competitor_view().competitors(0).has_extra_info());
    m_rm->RemoveRows("lgView_Competitors", {{12, {}}});
    // Copied with auto on purpose, since the message returned by Last is gone at the end of the
    // statement.
    const auto removed = Last().delete_competitor_message();
    EXPECT_EQ(removed.unique_id(), kRunId);
    EXPECT_EQ(removed.competitor_list_type(), RaveloBaseEnums::CLT_RUN);
    EXPECT_EQ(std::vector<uint32_t>(removed.competitor_id().begin(), removed.competitor_id().end()),
              (std::vector<uint32_t>{12}));
    // The request for all rows has to precede BuildDelete. The bytes are taken from the builder
    // directly, so no row is removed from the view for this check.
    builder.SetDeleteAll();
    RaveloViews::View all;
    const std::vector<uint8_t> bytes = builder.BuildDelete();
    ASSERT_TRUE(all.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    // The notice lists the rows the view still holds; 12 was removed before and is not named
    // again.
    EXPECT_EQ(std::vector<uint32_t>(all.delete_competitor_message().competitor_id().begin(),
                                    all.delete_competitor_message().competitor_id().end()),
              (std::vector<uint32_t>{11, 13}));
}

TEST_F(AppFeedViewBuilders, AnEventListHasNoExtraBlock)
{
    CompetitorPBView builder(m_comm.get());
    // The view and column names match those of the run list, and just the owner differs. The list
    // type and the absent extra block are therefore decided by the event id.
    ASSERT_NO_FATAL_FAILURE(Open("lgView_Competitors", {{"lgHeader_No", kCellString}},
                                 {{5, {{"lgHeader_No", std::string("5")}}}}, builder, kEventId));
    const RaveloViews::View last = Last();
    const auto& view = last.competitor_view();
    EXPECT_EQ(view.unique_id(), kEventId);
    EXPECT_EQ(view.competitor_list_type(), RaveloBaseEnums::CLT_EVENT);
    ASSERT_EQ(view.competitors_size(), 1);
    EXPECT_FALSE(view.competitors(0).has_extra_info());
}

// --- Notification builders on entities ----------------------------------------------------------

RaveloViews::View Parse(const std::vector<uint8_t>& bytes)
{
    RaveloViews::View view;
    EXPECT_TRUE(view.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    return view;
}

TEST(AppFeedNotificationBuilders, PassingsOfKindsFourAndFiveAreLeftOutAndStateAndQualityAreDecoded)
{
    struct SCase {
        uint8_t bits;
        uint32_t calculated;
        bool sent;
        int state;
        int type;
        int quality;
    };
    // Deleted wins over invalid when both bits are set, as the fourth case shows. For quality,
    // none of the bits 18 to 20 means high, 18 medium, 19 low and 20 very low. Bit 0 is
    // independent of these and reports the low battery.
    const SCase cases[] = {
        {CBasePassing::kKindTransponder, 0, true, RaveloBaseEnums::PS_NORMAL, 0, RaveloBaseEnums::PQ_HIGH},
        {CBasePassing::kKindFlag, 0, false, 0, 0, 0},
        {CBasePassing::kKindDropped, 0, false, 0, 0, 0},
        {CBasePassing::kBitDeleted | CBasePassing::kBitInvalid | CBasePassing::kKindManual, 1u << 18, true,
         RaveloBaseEnums::PS_DELETED, 3, RaveloBaseEnums::PQ_MEDIUM},
        {CBasePassing::kBitInvalid | CBasePassing::kKindPhotocell3, 1u << 20, true, RaveloBaseEnums::PS_INVALID, 6,
         RaveloBaseEnums::PQ_VERY_LOW},
        {CBasePassing::kKindPhotocell1, (1u << 19) | 1u, true, RaveloBaseEnums::PS_NORMAL, 1, RaveloBaseEnums::PQ_LOW},
    };
    // Sized once before addresses are taken; growing the vector later would leave the pointers in
    // the list dangling.
    std::vector<CBasePassing> passings(std::size(cases));
    std::vector<const CBasePassing*> list;
    for (size_t i = 0; i < std::size(cases); ++i) {
        passings[i].m_id = static_cast<uint32_t>(i + 1);
        passings[i].m_bits = cases[i].bits;
        passings[i].m_calculatedBits = cases[i].calculated;
        // The top three bits are set on purpose: the message must carry 4711 alone, so the builder
        // has to mask them off.
        passings[i].m_transponder = 0xE0000000u | 4711;
        list.push_back(&passings[i]);
    }
    const auto view = Parse(PassingPBView(nullptr).BuildPassing(list, nullptr)).passing_view();
    EXPECT_EQ(view.run_id(), 0u);
    // Counts the passings found in the message, apart from the index of the case, because left-out
    // kinds shift the two against each other. The comparison after the loop catches passings that
    // should not have been sent.
    int at = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (!cases[i].sent)
            continue;
        SCOPED_TRACE(i);
        ASSERT_LT(at, view.passings_size());
        const auto& p = view.passings(at++);
        // The id is tied to the case and not to the place in the message, so it shows that the
        // right entries were dropped.
        EXPECT_EQ(p.passing_id(), i + 1);
        EXPECT_EQ(p.passing_state(), cases[i].state);
        EXPECT_EQ(p.passing_type(), cases[i].type);
        EXPECT_EQ(p.passing_quality(), cases[i].quality);
        EXPECT_EQ(p.transponder_number(), 4711u);
        EXPECT_EQ(p.has_low_battery(), (cases[i].calculated & 1u) != 0);
    }
    EXPECT_EQ(at, view.passings_size());
    // Without a run: neither run id nor passings, and still a message.
    const std::vector<uint8_t> none = PassingPBView(nullptr).BuildPassings(nullptr);
    EXPECT_TRUE(Parse(none).has_passing_view());
    EXPECT_EQ(Parse(none).passing_view().passings_size(), 0);
}

TEST(AppFeedNotificationBuilders, SpeedIsLengthPerHourAndZeroWithoutALapTime)
{
    struct SCase {
        int64_t lapTime;
        double speed;
    };
    // Lap times are in microseconds: 60000000 is 60 s, and 1.5 * 3600 / 60 is 90. Half the time
    // doubles the speed to 180. Zero and negative times give 0, which also keeps the division from
    // running on a zero lap time.
    const SCase speeds[] = {{60000000, 90.0}, {0, 0.0}, {-5, 0.0}, {30000000, 180.0}};
    for (const SCase& c : speeds)
        EXPECT_DOUBLE_EQ(LaptimesPBView::SpeedOf(1.5, c.lapTime), c.speed) << c.lapTime;
}

TEST(AppFeedNotificationBuilders, SectionsSayWhereTheyLieAndWhatTheyMeasure)
{
    CBaseTrack track;
    track.m_id = 9;
    // The unit of a section comes from its track; the timeline test leaves this unset and expects
    // kilometers.
    track.SetMiles(true);
    struct SCase {
        uint8_t flags;
        uint8_t trackIndex;
        uint8_t pitIndex;
        int location;
        uint32_t index;
        int type;
        bool pitInOut;
    };
    // A valid track index puts the section on the track and is passed on as its index; with
    // kNoIndex there the pit index is used and the location is the pit. A speed trap alone
    // measures speed, with the second flag speed and time, and the pit stop section measures time
    // and is marked as pit in and out.
    const SCase cases[] = {
        {CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagWithTrack, 2, CBaseSection::kNoIndex,
         RaveloBaseEnums::SL_TRACK, 2, RaveloBaseEnums::ST_SPEED_TIME, false},
        {CBaseSection::kFlagSpeedTrap, 0, CBaseSection::kNoIndex, RaveloBaseEnums::SL_TRACK, 0,
         RaveloBaseEnums::ST_SPEED, false},
        {CBaseSection::kFlagPitStop, CBaseSection::kNoIndex, 1, RaveloBaseEnums::SL_PIT, 1, RaveloBaseEnums::ST_TIME,
         true},
    };
    for (const SCase& c : cases) {
        CBaseSection section = MakeSection(0, "S", c.flags);
        section.m_trackIndex = c.trackIndex;
        section.m_pitIndex = c.pitIndex;
        // Given one section, the builder makes a message for that section, so row 0 is the one
        // under test. The row is copied because the parsed message is a temporary.
        const auto row =
            Parse(SectionPBView(nullptr).BuildSections(track, &section)).section_view().section_view_row(0);
        EXPECT_EQ(row.section_location(), c.location);
        EXPECT_EQ(row.index(), c.index);
        EXPECT_EQ(row.section_type(), c.type);
        EXPECT_EQ(row.is_pit_in_out(), c.pitInOut);
        EXPECT_EQ(row.track_id(), 9u);
        EXPECT_EQ(row.length_unit(), RaveloBaseEnums::LU_MILE);
    }
}

TEST(AppFeedNotificationBuilders, TimelinesCarryTheirFlagsAndNoN6Loop)
{
    CBaseTrack track;
    track.m_id = 4;
    CBaseTimeline timeline;
    timeline.m_id = 0x0601;
    // The bit 0x40 is expected back as the blend line. The lap counter flag is left out, so the
    // test also sees that a flag which is not set stays false.
    timeline.m_flags = CBaseTimeline::kFlagPitIn | CBaseTimeline::kFlagInPit | 0x40;
    const auto row =
        Parse(TimelinePBView(nullptr).BuildTimelines(track, &timeline)).timeline_view().timeline_view_row(0);
    EXPECT_TRUE(row.is_pit_in());
    EXPECT_TRUE(row.in_pit());
    EXPECT_TRUE(row.is_blend_line());
    EXPECT_FALSE(row.is_lap_counter());
    // The timeline has no loop of this kind to report, and the field then carries the builder's
    // constant rather than being left at its default unnoticed.
    EXPECT_EQ(row.n6_loop_id(), TimelinePBView::kNoN6Loop);
    EXPECT_EQ(row.length_unit(), RaveloBaseEnums::LU_KILOMETER);
}

TEST_F(AppFeedViewBuilders, LapTimesLeaveFlagRowsAndRowsWithoutCompetitorOut)
{
    m_rm->Connect(DataSet());
    CRun* run = dynamic_cast<CRun*>(m_comm->GetRun(kRunId));
    // The run supplies the run id of the message and leads to the track length needed for the
    // speed, so without it the rest of the test has no meaning.
    ASSERT_NE(run, nullptr);
    CBaseCompetitor competitor;
    struct SCase {
        uint32_t kind;
        bool withCompetitor;
        uint32_t stateBits;
        bool sent;
        int state;
    };
    // The second and third case each fail a single condition, the kind or the competitor, so each
    // reason for leaving a row out is tested alone. State bits 3 give deleted and 2 gives invalid,
    // so the lower bit takes precedence when both are set.
    const SCase cases[] = {
        {CRMLapViewRow::kKindTransponder, true, 0, true, RaveloBaseEnums::LS_NORMAL},
        {CRMLapViewRow::kKindFlag, true, 0, false, 0},
        {CRMLapViewRow::kKindTransponder, false, 0, false, 0},
        {CRMLapViewRow::kKindManual, true, 3, true, RaveloBaseEnums::LS_DELETED},
        {CRMLapViewRow::kKindPhotocell1, true, 2, true, RaveloBaseEnums::LS_INVALID},
    };
    // The size is fixed before the loop takes addresses, as the list keeps pointers into this
    // vector.
    std::vector<CRMLapViewRow> rows(std::size(cases));
    std::vector<CRMLapViewRow*> list;
    for (size_t i = 0; i < std::size(cases); ++i) {
        rows[i].m_key = static_cast<uint32_t>(i + 1);
        // The row packs three values into one word: the state in the two lowest bits, the kind
        // above them, and the flag from bit 16 up. The 2 placed there is the flag expected from
        // each row that is sent.
        rows[i].m_flags = (cases[i].kind << 2) | cases[i].stateBits | (2u << 16);
        rows[i].m_competitor = cases[i].withCompetitor ? &competitor : nullptr;
        rows[i].m_lapTime = 60000000;
        // Expected again as the timeline id of the row, so this field is not free for other use.
        rows[i].m_spare = 0x0101;
        list.push_back(&rows[i]);
    }
    // Unlike the passing builder, which sends an empty passing view without a run, this one
    // returns no bytes. It must be checked on the bytes, since an empty array would parse without
    // error.
    EXPECT_TRUE(LaptimesPBView().BuildLapTime(nullptr, list).empty());  // no run: nothing to send
    const auto view = Parse(LaptimesPBView().BuildLapTime(run, list)).lap_times_view();
    EXPECT_EQ(view.run_id(), kRunId);
    int at = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (!cases[i].sent)
            continue;
        SCOPED_TRACE(i);
        ASSERT_LT(at, view.lap_times_view_row_size());
        const auto& row = view.lap_times_view_row(at++);
        EXPECT_EQ(row.unique_id(), i + 1);
        EXPECT_EQ(row.lap_state(), cases[i].state);
        EXPECT_EQ(row.is_manual_lap(), cases[i].kind == CRMLapViewRow::kKindManual);
        EXPECT_EQ(row.flag(), 2);
        EXPECT_EQ(row.timeline_id(), 0x0101u);
        EXPECT_DOUBLE_EQ(row.speed(), 90.0);  // 60 s on the track's 1.5
    }
    // Two rows were left out, so reaching the end of the message here shows that neither of them
    // was added behind the expected ones.
    EXPECT_EQ(at, view.lap_times_view_row_size());
    // Section times: the run id only with a lap view.
    const auto times = Parse(SectionTimePBView().BuildSectionTimes(run, nullptr)).section_time_view();
    EXPECT_EQ(times.run_id(), 0u);
    EXPECT_EQ(times.section_times_view_row_size(), 0);
}

}  // namespace
}  // namespace ravelo::test
