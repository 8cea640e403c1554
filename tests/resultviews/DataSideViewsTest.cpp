// The views of module 5 over stored objects rather than results: tracks, events, runs, merges,
// translations, competitors and classes, announcements, the event schedule and classes, combined
// competitors, and the print header and footer; each over a small fixture store added to the
// golden data set, as a client's copy follows them.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/data/Data.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TimeTexts.h"
#include "server/views/AnnouncementView.h"
#include "server/views/CompetitorViews.h"
#include "tests/resultviews/ResultRunFixture.h"
#include "tests/resultviews/ResultViewFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ZoneGuard.h"

namespace ravelo::test {
namespace {

// The objects fall into number ranges by kind: events from 0x80000000, runs from 0x40000000,
// merges from 0x20000000, and tracks with small numbers. The tests pass an event, a run or a merge
// id in the same "UniqueID" parameter, so ids of different kinds must not collide.
constexpr uint32_t kTrack = 0x41;
constexpr uint32_t kTemplateTrack = 0x42;
constexpr uint32_t kUnlistedTrack = 0x43;
constexpr uint32_t kRoot = 0x80000041;
constexpr uint32_t kGroup = 0x80000042;
constexpr uint32_t kTemplateEvent = 0x80000043;
constexpr uint32_t kHeat1 = 0x40000041;
constexpr uint32_t kHeat2 = 0x40000042;
constexpr uint32_t kFinal = 0x40000043;
constexpr uint32_t kTemplateRun = 0x40000044;
constexpr uint32_t kMerge = 0x20000041;
// 2024-03-05 10:00 and 2024-03-06 09:00 UTC.
constexpr uint32_t kDay1 = 1709632800;
// The second day starts 82800 seconds, that is 23 hours, after kDay1. Less than a full day lies
// between them, yet the calendar date changes, which is what the schedule's day lines depend on.
constexpr uint32_t kDay2 = 1709715600;

// Expected texts go through the same lookup as the views' labels, so the tests check which key was
// chosen and how it was put together, not the wording.
std::string T(const char* key) { return TranslateDataText(key); }

// The store each test starts from is a small tree: the root event holds the group "Heats" and the
// run "Final", and the group holds both heats. The merge hangs on the root. A template track,
// event and run, and one flagged track, are there to be left out.
class DataSideViewsTest : public ResultViewFixture {
protected:
    DataSideViewsTest()
    {
        // Dates such as 03/05/24 are compared literally further down, so an LC_TIME setting
        // inherited from the environment must not change their format.
        m_env.Env().Unset("LC_TIME");
        AddTrack(kTrack, "Oval", CBaseTrack::kFlagMiles);
        AddTrack(kTemplateTrack, CBaseTrack::kTemplateName, 0);
        // This track differs from the listed one by its flag 0x04, and the track view has to skip
        // it on that ground, not because of its name.
        AddTrack(kUnlistedTrack, "Hidden", 0x04);
        AddEvent(kRoot, CBaseEvent::kNone, "Spring Meeting", CBaseEvent::kFlagActive);
        AddEvent(kGroup, kRoot, "Heats", 0);
        AddEvent(kTemplateEvent, CBaseEvent::kNone, CBaseEvent::kTemplateName, 0);
        AddRun(kHeat1, kGroup, "Heat 1", kDay1, 1);
        // Both heats start at the same moment, which gives the schedule a tie to order and two
        // runs on one day. The distances 1, none and 20 cover the singular, the dash and the
        // plural of the distance text.
        AddRun(kHeat2, kGroup, "Heat 2", kDay1, CBaseRun::kNoDistance);
        AddRun(kFinal, kRoot, "Final", kDay2, 20);
        // The template run sits directly under the root and has a date, so a view that forgot to
        // filter templates would show it as a fourth schedule row.
        AddRun(kTemplateRun, kRoot, CBaseRun::kTemplateName, kDay1, 5);
        CBaseMerge merge;
        merge.m_id = kMerge;
        merge.m_eventId = kRoot;
        merge.m_name = "Overall";
        AddObject(MERGE_ADD, merge);
        // The messages caused by filling the store are dropped here, so a test sees just what its
        // own steps send.
        Clear();
    }

    void AddTrack(uint32_t id, const std::string& name, uint8_t flags)
    {
        CBaseTrack track;
        track.m_id = id;
        track.m_name = name;
        track.m_flags = flags;
        track.SetLength(1.2);
        AddObject(TRACK_ADD, track);
    }
    // Building the event is kept apart from adding it, so a test can send an EVENT_MODIFY that
    // repeats the fields of the stored event and differs in just the name or the flags.
    CBaseEvent EventOf(uint32_t id, uint32_t parent, const std::string& name, uint8_t flags)
    {
        CBaseEvent event;
        event.m_id = id;
        event.m_parentId = parent;
        event.m_trackId = kTrack;
        event.m_name = name;
        event.m_flags = flags;
        event.m_textLines = {"Line 0", "Line 1", "Line 2", "7", "Line 4"};
        return event;
    }
    void AddEvent(uint32_t id, uint32_t parent, const std::string& name, uint8_t flags)
    {
        CBaseEvent event = EventOf(id, parent, name, flags);
        AddObject(EVENT_ADD, event);
    }
    void AddRun(uint32_t id, uint32_t event, const std::string& name, uint32_t when, uint16_t distance)
    {
        CBaseRun run;
        run.m_id = id;
        run.m_eventId = event;
        run.m_name = name;
        run.m_dateTime = when;
        run.m_raceDistance = distance;
        run.m_type = CBaseRun::kTypeRace;
        AddObject(RUN_ADD, run);
    }

    // Times are expected in UTC, such as 10:00 for kDay1. As a member this is set up after the
    // base fixture but before the constructor body, so the zone is in force when the objects are
    // added.
    ZoneGuard m_zone{"UTC0"};
};

// --- Data views ------------------------------------------------------------------------------

TEST_F(DataSideViewsTest, TracksLeaveOutTemplatesAndFlaggedOnesAndMarkTheActiveEventsTrack)
{
    auto tracks = Open("lgView_Tracks", CParameters());
    EXPECT_TRUE(tracks->Has(kTrack));
    EXPECT_FALSE(tracks->Has(kTemplateTrack));
    EXPECT_FALSE(tracks->Has(kUnlistedTrack));
    EXPECT_EQ(tracks->Text(kTrack, "lgHeader_UseMiles"), "1");
    EXPECT_EQ(tracks->Text(kTrack, "lgHeader_Length"), "1.200");

    // The root event stops being active: the track's row changes, and stays.
    CBaseEvent calm = EventOf(kRoot, CBaseEvent::kNone, "Spring Meeting", 0);
    // The modification carries the whole event with its flags at 0. The track itself is untouched,
    // so the changed row has to come from the track view following events as well.
    AddObject(EVENT_MODIFY, calm);
    EXPECT_EQ(Follow(*tracks), (std::vector<uint16_t>{kViewRowsChanged}));
    EXPECT_EQ(tracks->Text(kTrack, "lgHeader_Is_Active"), "0");
    CBaseEvent active = EventOf(kRoot, CBaseEvent::kNone, "Spring Meeting", CBaseEvent::kFlagActive);
    AddObject(EVENT_MODIFY, active);
    EXPECT_EQ(Follow(*tracks), (std::vector<uint16_t>{kViewRowsChanged}));
    EXPECT_EQ(tracks->Text(kTrack, "lgHeader_Is_Active"), "1");

    // A second, inactive root event on the track renamed, then removed: the track stays active,
    // the mark comes from all the track's events.
    AddEvent(0x80000077, CBaseEvent::kNone, "Autumn", 0);
    Follow(*tracks);
    // The event in this message is inactive while the root event on the same track is active. A
    // view that took the mark from the event just received would wrongly clear it, so "1" must
    // survive the rename.
    CBaseEvent renamed = EventOf(0x80000077, CBaseEvent::kNone, "Autumn Meeting", 0);
    AddObject(EVENT_MODIFY, renamed);
    EXPECT_EQ(Follow(*tracks), (std::vector<uint16_t>{kViewRowsChanged}));
    EXPECT_EQ(tracks->Text(kTrack, "lgHeader_Is_Active"), "1");
    // The only active event stops being so: the mark goes.
    AddObject(EVENT_MODIFY, calm);
    Follow(*tracks);
    EXPECT_EQ(tracks->Text(kTrack, "lgHeader_Is_Active"), "0");

    // A track added later, then flagged deleted.
    AddTrack(0x44, "Loop", 0);
    EXPECT_EQ(Follow(*tracks), (std::vector<uint16_t>{kViewRowsAdded}));
    EXPECT_EQ(tracks->Text(0x44, "lgHeader_Name"), "Loop");
    // Just the id and the flag are filled in. The row must go because of the flag, although the
    // message is a modification and not a deletion.
    CBaseTrack gone;
    gone.m_id = 0x44;
    gone.m_flags = CBaseTrack::kFlagDeleted;
    AddObject(TRACK_MODIFY, gone);
    EXPECT_EQ(Follow(*tracks), (std::vector<uint16_t>{kViewRowsRemoved}));
    EXPECT_FALSE(tracks->Has(0x44));
}

TEST_F(DataSideViewsTest, EventsFollowTheirFilter)
{
    // A filter on the root takes in what lies below it, while a filter on the group does not reach
    // up to its parent. OnlyEventRoot cuts the first case down to the root itself. The template
    // stays out even without a filter.
    struct {
        const char* name;
        CParameters parameters;
        bool root, group, templ;
    } const cases[] = {
        {"all", CParameters(), true, true, false},
        {"event and children", Params({{"EventID", IdText(kRoot)}}), true, true, false},
        {"only the root", Params({{"EventID", IdText(kRoot)}, {"OnlyEventRoot", "1"}}), true, false, false},
        {"a child", Params({{"EventID", IdText(kGroup)}}), false, true, false},
    };
    uint32_t key = 1;
    for (const auto& c : cases) {
        // Every case opens under a key of its own, because the key is what ties a message to one
        // client copy.
        auto events = Open("lgView_Events", c.parameters, key++);
        EXPECT_EQ(events->Has(kRoot), c.root) << c.name;
        EXPECT_EQ(events->Has(kGroup), c.group) << c.name;
        EXPECT_EQ(events->Has(kTemplateEvent), c.templ) << c.name;
        if (c.root) {
            EXPECT_EQ(events->Text(kRoot, "lgHeader_Sport"), "7") << c.name;
        }
    }
}

TEST_F(DataSideViewsTest, RunsOfAnIdListRunsAddedLaterAndShowTheirEventChain)
{
    // The id list settles what the view opens with: one run out of the four in the store.
    auto runs = Open("lgView_Runs", Params({{"UniqueID", IdText(kHeat1)}}));
    EXPECT_EQ(runs->Rows(), 1);
    // The chain is written from the inside out: the event that holds the run comes first, then its
    // parent up to the root.
    EXPECT_EQ(runs->Text(kHeat1, "lgHeader_InEvents"), "Heats, Spring Meeting");
    // The new run is not in the view's id list and belongs to another event than Heat 1, yet it is
    // expected as an added row. The list limits the opening rows, not the later additions.
    AddRun(0x40000050, kRoot, "Late", kDay2, 3);
    EXPECT_EQ(Follow(*runs), (std::vector<uint16_t>{kViewRowsAdded}));
    EXPECT_EQ(runs->Text(0x40000050, "lgHeader_Name"), "Late");

    auto all = Open("lgView_Runs", CParameters(), 2);
    EXPECT_TRUE(all->Has(kFinal));
    EXPECT_FALSE(all->Has(kTemplateRun));
    auto merges = Open("lgView_Merges", CParameters(), 3);
    EXPECT_EQ(merges->Text(kMerge, "lgHeader_Name"), "Overall");
}

TEST_F(DataSideViewsTest, TranslationsShowTheNumberInBothForms)
{
    // The first number is shown in plain decimal. For 0x6000000 just the shape is checked, a
    // leading letter and a dash somewhere, which the null pointer in the last column selects.
    struct {
        uint32_t number;
        const char* text;
        const char* formatted;
    } const cases[] = {{1234, "12", "1234"}, {0x6000000, "A1", nullptr}};
    // One view stays open over both cases, so each translation has to arrive as a single added
    // row, whose id is the transponder number itself.
    auto view = Open("lgView_TxTranslations", CParameters());
    for (const auto& c : cases) {
        CBaseTxTranslation t;
        t.m_id = c.number;
        t.m_text = c.text;
        AddObject(TXTRANSLATION_ADD, t);
        EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsAdded}));
        EXPECT_EQ(view->Text(c.number, "lgHeader_ShortNr"), c.text);
        const std::string formatted = view->Text(c.number, "lgHeader_TransponderNrFormatted");
        if (c.formatted != nullptr)
            EXPECT_EQ(formatted, c.formatted);
        else
            EXPECT_TRUE(formatted.find('-') != std::string::npos && isalpha(formatted[0])) << formatted;
    }
}

// --- Competitors -----------------------------------------------------------------------------

TEST_F(DataSideViewsTest, CompetitorViewsFilterPlaceholdersAndFollowChanges)
{
    // The arguments are id, number, class, last name and registration. What the map holds for an
    // id is what a view opened on that id starts with, so it is filled before Open. Competitor 16
    // stands for an empty class and must not be listed as a person.
    competitors[kRoot] = {Competitor(11, "11", "GT", "Ax", "R1"), Competitor(12, "12", "GT", "Bo", "R2"),
                          Competitor(15, "15", "LMP", "Cy", "R3"), Competitor(16, "", "Junior", kClassPlaceholder)};
    struct {
        const char* name;
        CParameters parameters;
        std::vector<uint32_t> listed;
    } const cases[] = {
        {"all", Params({{"UniqueID", IdText(kRoot)}}), {11, 12, 15}},
        {"ids", Params({{"UniqueID", IdText(kRoot)}, {"FilterCompetitors", "12,15"}}), {12, 15}},
        {"class", Params({{"UniqueID", IdText(kRoot)}, {"FilterClass", "GT"}}), {11, 12}},
        {"empty id filter", Params({{"UniqueID", IdText(kRoot)}, {"FilterCompetitors", ""}}), {11, 12, 15}},
    };
    uint32_t key = 1;
    for (const auto& c : cases) {
        auto view = Open("lgView_Competitors", c.parameters, key);
        // The server side is closed at once under the key it was opened with, and the key then
        // moves on. The client copy keeps its rows and can still be checked, while the changes
        // sent after the loop concern just the view opened under key 9.
        Deliver(FromClient(kClientA, kViewClosed, ViewKey("", key++, CParameters())));
        EXPECT_EQ(view->Rows(), static_cast<int>(c.listed.size())) << c.name;
        for (uint32_t id : c.listed)
            EXPECT_TRUE(view->Has(id)) << c.name << " " << id;
        EXPECT_FALSE(view->Has(16)) << c.name;
    }
    // A view follows a change, an addition and a removal.
    auto view = Open("lgView_Competitors", Params({{"UniqueID", IdText(kRoot)}}), 9);
    // The row is replaced under the same id, so one change message is enough and no removal or
    // addition may accompany it.
    SendCompetitors(COMPETITOR_MODIFY, kRoot, {Competitor(12, "12", "GT", "Bonn", "R2")});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsChanged}));
    EXPECT_EQ(view->Text(12, "lgHeader_Last_Name"), "Bonn");
    SendCompetitors(COMPETITOR_ADD, kRoot, {Competitor(20, "20", "GT", "Dee", "R9")});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsAdded}));
    DeleteCompetitors(kRoot, {11});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsRemoved}));
    // Three competitors at the start, one added and one deleted leaves 12, 15 and 20.
    EXPECT_EQ(view->Rows(), 3);

    // A reload of the event's competitors sends every row, not only new ones.
    auto* held = dynamic_cast<CCompetitorsObserver*>(&LastView());
    ASSERT_NE(held, nullptr);
    held->Update(0, nullptr, -1, 0x7FFFFFFF);
    // The count below must stay at 3: the full set replaces the rows the client holds instead of
    // being added to them, and the placeholder does not slip in on the way.
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewAllRows}));
    EXPECT_EQ(view->Rows(), 3);
    EXPECT_TRUE(view->Has(12) && view->Has(15) && view->Has(20));
}

TEST_F(DataSideViewsTest, ClassesCountWithoutPlaceholdersAndComeBackUnderANewId)
{
    // Junior exists through its placeholder alone. It must appear as a class, but with the count
    // 0, because the placeholder is no competitor: GT 2, LMP 1, Junior 0.
    competitors[kRoot] = {Competitor(11, "11", "GT", "Ax", "R1"), Competitor(12, "12", "GT", "Bo", "R2"),
                          Competitor(15, "15", "LMP", "Cy", "R3"), Competitor(16, "", "Junior", kClassPlaceholder)};
    auto view = Open("lgView_CompetitorClass", Params({{"UniqueID", IdText(kRoot)}}));
    std::map<std::string, std::string> counts;
    std::map<std::string, uint32_t> ids;
    // Row ids are handed out by the view and are not known beforehand, so the rows are looked up
    // by class name and their ids are kept for the comparisons below.
    for (const CTTViewRow* row : view->copy.view.GetOrderedRows()) {
        counts[view->Text(row->GetId(), "lgHeader_Class")] = view->Text(row->GetId(), "lgHeader_Count");
        ids[view->Text(row->GetId(), "lgHeader_Class")] = row->GetId();
    }
    EXPECT_EQ(counts, (std::map<std::string, std::string>{{"GT", "2"}, {"LMP", "1"}, {"Junior", "0"}}));

    // Competitor 15 is the only one in LMP and the class has no placeholder, so the class row
    // disappears with it instead of dropping to a count of 0.
    DeleteCompetitors(kRoot, {15});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsChanged, kViewRowsRemoved}));
    EXPECT_FALSE(view->Has(ids["LMP"]));
    SendCompetitors(COMPETITOR_ADD, kRoot, {Competitor(15, "15", "LMP", "Cy", "R3")});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsAdded, kViewRowsChanged}));
    const auto rows = view->copy.view.GetOrderedRows();
    ASSERT_EQ(rows.size(), 3u);
    const uint32_t back = rows.back()->GetId();
    EXPECT_EQ(view->Text(back, "lgHeader_Class"), "LMP");
    // Ids count upwards: the returning class gets one above those handed out so far and is placed
    // last. Together with the next check this shows that the id of the removed row is not used
    // again, so a client cannot take the new row for the old one.
    EXPECT_GT(back, ids["Junior"]);
    EXPECT_NE(back, ids["LMP"]);
}

TEST_F(DataSideViewsTest, EventCompetitorsAreResentWholeOnAChange)
{
    competitors[kGroup] = {Competitor(11, "11", "GT", "Ax", "R1")};
    // Competitors 11 and 21 share number and registration, but this view does not merge them. Both
    // are expected, in contrast to the combined view.
    competitors[kHeat1] = {Competitor(21, "11", "GT", "Ax", "R1"), Competitor(22, "14", "GT", "Ed", "R4")};
    auto view = Open("lgView_EventCompetitors", Params({{"UniqueID", IdText(kRoot)}}));
    // Heat 1's two, Heat 2's none, then the group's own.
    ASSERT_EQ(view->Rows(), 3);
    EXPECT_EQ(view->Text(0, "lgHeader_Run"), "Heat 1");
    EXPECT_EQ(view->Text(2, "lgHeader_Run"), "");
    EXPECT_EQ(view->Text(2, "lgHeader_Group"), "Heats");
    SendCompetitors(COMPETITOR_MODIFY, kHeat1, {Competitor(22, "14", "GT", "Eddy", "R4")});
    // Row ids here are positions starting at 0, not competitor ids. A change to competitor 22
    // therefore sends the complete list, and the edited name is found in row 1.
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewAllRows}));
    EXPECT_EQ(view->Rows(), 3);
    EXPECT_EQ(view->Text(1, "lgHeader_Last_Name"), "Eddy");
}

TEST_F(DataSideViewsTest, CombinedCompetitorsMergeByRegistrationWithUniqueIds)
{
    // Registration B occurs in the group and in the run. The run's own entry wins, so four
    // competitors give three rows: Ann from the group, Bert and Cas from the run.
    competitors[kGroup] = {Competitor(1, "1", "GT", "Ann", "A"), Competitor(2, "2", "GT", "Ben", "B")};
    competitors[kHeat1] = {Competitor(31, "2", "GT", "Bert", "B"), Competitor(32, "3", "GT", "Cas", "C")};
    auto view = Open("lgView_CombinedCompetitors", Params({{"UniqueID", IdText(kHeat1)}}));
    std::map<std::string, std::string> owners;
    const auto byRegistration = [&] {
        // The map is captured by reference and refilled on each call, so it has to be emptied
        // first or deleted registrations would linger. The caller gets a copy, and owners keeps
        // the result of the latest call, which the last check of the test reads.
        owners.clear();
        for (const CTTViewRow* row : view->copy.view.GetOrderedRows())
            owners[view->Text(row->GetId(), "lgHeader_Car_RegNumber")] =
                view->Text(row->GetId(), "lgHeader_Last_Name") + "/" +
                view->Text(row->GetId(), "lgHeader_Run_or_Group");
        return owners;
    };
    EXPECT_EQ(byRegistration(),
              (std::map<std::string, std::string>{{"A", "Ann/Heats"}, {"B", "Bert/Heat 1"}, {"C", "Cas/Heat 1"}}));
    // The run's B goes: the event's B takes its row.
    DeleteCompetitors(kHeat1, {31});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsChanged}));
    // The entry hidden behind the run's competitor has to come back when that one is deleted. It
    // does so as a change of the existing row, without a removal followed by an addition.
    EXPECT_EQ(byRegistration()["B"], "Ben/Heats");
    // The event's A goes, a new D comes: its id is none held.
    DeleteCompetitors(kGroup, {1});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsRemoved}));
    SendCompetitors(COMPETITOR_ADD, kHeat1, {Competitor(33, "4", "GT", "Dan", "D")});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsAdded}));
    std::set<uint32_t> ids;
    for (const CTTViewRow* row : view->copy.view.GetOrderedRows())
        ids.insert(row->GetId());
    // After the steps B, C and D are left. If D had been given an id already in use, two rows
    // would fall together and one of the two counts would drop below 3.
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(byRegistration().size(), 3u);
    EXPECT_EQ(owners["D"], "Dan/Heat 1");
}

// Competitors without a registration match no other: each is a row of its own. An edit of one
// competitor sends its row alone, as the competitor view does.
TEST_F(DataSideViewsTest, CombinedCompetitorsWithoutRegistrationStayApartAndAnEditSendsItsRow)
{
    // Ann, Eve and Fay have an empty registration. If the empty text counted as a match, the run's
    // Eve and Fay would be merged with each other and with Ann.
    competitors[kGroup] = {Competitor(1, "1", "GT", "Ann", ""), Competitor(2, "2", "GT", "Ben", "B")};
    competitors[kHeat1] = {Competitor(31, "5", "GT", "Eve", ""), Competitor(32, "6", "GT", "Fay", "")};
    for (int i = 0; i < 200; ++i)
        competitors[kHeat1].push_back(Competitor(100 + i, std::to_string(100 + i), "GT", "N", "R" + std::to_string(i)));
    auto combined = Open("lgView_CombinedCompetitors", Params({{"UniqueID", IdText(kHeat1)}}), 1);
    auto plain = Open("lgView_Competitors", Params({{"UniqueID", IdText(kHeat1)}}), 2);
    int withoutRegistration = 0;
    for (const CTTViewRow* row : combined->copy.view.GetOrderedRows())
        withoutRegistration += combined->Text(row->GetId(), "lgHeader_Car_RegNumber").empty() ? 1 : 0;
    EXPECT_EQ(withoutRegistration, 3);
    // Three without a registration, Ben with B, and 200 with R0 to R199 make 204 rows.
    EXPECT_EQ(combined->Rows(), 3 + 1 + 200);

    // Both views have just been sent in full. Without this the opening messages would be counted
    // as part of the edit.
    Clear();
    // Two competitors stand before the generated ones, so index 5 is the one with id 103 and
    // registration R3. The map is updated along with the message, so both hold the same
    // competitor.
    CBaseCompetitor edited = competitors[kHeat1][5];
    edited.m_comment = "new comment";
    competitors[kHeat1][5] = edited;
    SendCompetitors(COMPETITOR_MODIFY, kHeat1, {edited});
    size_t combinedRows = 0;
    size_t plainRows = 0;
    for (CMessage* m : SentTo(kClientA)) {
        if (m->GetType() != kViewRowsChanged && m->GetType() != kViewAllRows)
            continue;
        // The view's key is the first value in a message. The position goes back to the start
        // after the key is read, so that the rows are read from the whole message.
        m->Rewind();
        uint32_t key = 0;
        m->Read(key);
        m->Rewind();
        (key == 1 ? combinedRows : plainRows) += RowIdsOf(*m).size();
    }
    // The requirement is on the combined view: one edited comment, one row, even with 204 rows
    // held. The competitor view's number is printed for comparison and not checked.
    EXPECT_EQ(combinedRows, 1u);
    std::printf("one comment edited: %zu rows from the combined view, %zu from the competitor view\n", combinedRows,
                plainRows);
}

// --- Announcements ---------------------------------------------------------------------------

int64_t g_fakeNow = 0;
// The time is in microseconds, like the announcements' own timestamps. The variable behind it is
// shared by the tests in this file, so a test sets it before the first timer call that relies on
// it.
int64_t FakeClock() { return g_fakeNow; }

CBaseAnnouncement Announcement(uint32_t id, uint8_t flags, int64_t time)
{
    CBaseAnnouncement a;
    a.m_id = id;
    a.m_flags = flags;
    a.m_timestamp = time;
    a.m_text = "Message " + std::to_string(id);
    return a;
}

TEST_F(DataSideViewsTest, AnnouncementsOfEachKindInTheirViews)
{
    // The widening comes before the multiplication: kDay1 times a million does not fit into 32
    // bits.
    const int64_t t = int64_t{kDay1} * 1000000;
    // Same time, different flags. Flag 0x01 puts an announcement into the official view, and 0x01
    // alone keeps it out of race control. With 0x03 it belongs to both, so number 4 is listed in
    // all three cases.
    announcements[kHeat1] = {Announcement(1, 0x00, t), Announcement(2, 0x01, t), Announcement(3, 0x02, t),
                             Announcement(4, 0x03, t), Announcement(5, 0x04, t)};
    struct {
        const char* name;
        std::vector<uint32_t> listed;
    } const cases[] = {
        {"lgView_Announcements", {1, 2, 3, 4, 5}},
        {"lgView_OfficialMessage", {2, 4}},
        {"lgView_RaceControlMessages", {1, 3, 4, 5}},
    };
    uint32_t key = 1;
    for (const auto& c : cases) {
        auto view = Open(c.name, Params({{"UniqueID", IdText(kHeat1)}}), key++);
        EXPECT_EQ(view->Rows(), static_cast<int>(c.listed.size())) << c.name;
        for (uint32_t id : c.listed)
            EXPECT_TRUE(view->Has(id)) << c.name << " " << id;
        if (!view->Has(4))
            continue;
        EXPECT_EQ(view->Text(4, "lgHeader_Type"), T("lgLabel_Official"));
        EXPECT_EQ(view->Text(4, "lgHeader_Priority"), "3");
        EXPECT_EQ(view->Text(4, "lgHeader_Date"), "03/05/24");
        EXPECT_EQ(view->Text(4, "lgHeader_Time"), "10:00:00");
        // Number 5 has the same timestamp as the others, but its flag 0x04 leaves both the date
        // and the time empty.
        if (view->Has(5)) {
            EXPECT_EQ(view->Text(5, "lgHeader_Date"), "");
            EXPECT_EQ(view->Text(5, "lgHeader_Time"), "");
        }
    }
}

TEST_F(DataSideViewsTest, AnAnnouncementIsRecentForAMinuteAndMovesBetweenViewsWithItsFlags)
{
    const int64_t t = int64_t{kDay1} * 1000000;
    announcements[kHeat1] = {Announcement(7, 0x02, t)};
    // The race control view is opened second on purpose: LastView then returns it, and it is the
    // one that gets the fake clock. The official view starts without a row, as flag 0x02 does not
    // belong there.
    auto official = Open("lgView_OfficialMessage", Params({{"UniqueID", IdText(kHeat1)}}), 1);
    auto raceControl = Open("lgView_RaceControlMessages", Params({{"UniqueID", IdText(kHeat1)}}), 2);
    auto* view = dynamic_cast<CAnnouncementView*>(&LastView());
    ASSERT_NE(view, nullptr);
    view->SetClock(&FakeClock);
    // A second after the announcement, whatever the rows were filled with.
    g_fakeNow = t + 1000000;
    // One timer call with the clock a second past the announcement brings the row into a known
    // state, so the steps below do not depend on the time at which the view was opened.
    m_manager.OnTimer();
    Follow(*raceControl);
    ASSERT_EQ(raceControl->Attribute(7, "lgHeader_Text"), 4);
    // The limit is exclusive: at 59.5 s the text still has attribute 4, at exactly 60 s it falls
    // back to 0. The change is sent once, so the timer call at 61 s has to stay silent.
    struct {
        int64_t after;
        std::vector<uint16_t> sent;
        int attribute;
    } const steps[] = {
        {59000000, {}, 4},                  // 59 s: still recent
        {59500000, {}, 4},                  // the same second
        {60000000, {kViewRowsChanged}, 0},  // the first second past the minute
        {61000000, {}, 0},
    };
    for (const auto& s : steps) {
        g_fakeNow = t + s.after;
        m_manager.OnTimer();
        std::vector<uint16_t> sent;
        for (uint16_t type : Follow(*raceControl))
            sent.push_back(type);
        EXPECT_EQ(sent, s.sent) << s.after;
        EXPECT_EQ(raceControl->Attribute(7, "lgHeader_Text"), s.attribute) << s.after;
        // Just the text column is marked as recent, the other columns keep attribute 0.
        EXPECT_EQ(raceControl->Attribute(7, "lgHeader_UniqueID"), 0);
    }
    // 0x02 to 0x01: out of race control, into the official view.
    SendAnnouncement(ANNOUNCEMENT_MODIFY, kHeat1, Announcement(7, 0x01, t));
    std::vector<uint16_t> toOfficial;
    std::vector<uint16_t> toRaceControl;
    // Both views belong to the same client, so their messages arrive mixed and are sorted by key:
    // 1 is the official view, 2 is race control.
    for (CMessage* m : SentTo(kClientA)) {
        m->Rewind();
        uint32_t key = 0;
        m->Read(key);
        m->Rewind();
        (key == 1 ? toOfficial : toRaceControl).push_back(m->GetType());
    }
    EXPECT_EQ(toOfficial, (std::vector<uint16_t>{kViewRowsAdded}));
    EXPECT_EQ(toRaceControl, (std::vector<uint16_t>{kViewRowsRemoved}));
}

// --- Schedule and classes --------------------------------------------------------------------

TEST_F(DataSideViewsTest, TheScheduleListsTheRootEventsRunsByTimeWithDayLines)
{
    // A run id leads to the schedule of its root event, so Heat 2 gives the same three rows as the
    // root. An event that is not a root is not traced upwards and gives an empty list. The heats
    // lie one level below the root's own runs and are still found.
    struct {
        const char* name;
        uint32_t uniqueId;
        int rows;
    } const cases[] = {{"root event", kRoot, 3}, {"a run for its root", kHeat2, 3}, {"not a root", kGroup, 0}};
    uint32_t key = 1;
    for (const auto& c : cases) {
        auto view = Open("lgView_EventSchedule", Params({{"UniqueID", IdText(c.uniqueId)}}), key++);
        ASSERT_EQ(view->Rows(), c.rows) << c.name;
        if (c.rows == 0)
            continue;
        std::vector<uint32_t> order;
        std::vector<uint32_t> values;
        for (const CTTViewRow* row : view->copy.view.GetOrderedRows()) {
            order.push_back(row->GetId());
            // The group value ties a row to a day line. The first run of a day carries the day's
            // key, 3 or 5, and a further run on the same day carries 0, so Heat 1 gets no second
            // line.
            values.push_back(row->GetGroup());
        }
        EXPECT_EQ(order, (std::vector<uint32_t>{kHeat2, kHeat1, kFinal})) << c.name;
        EXPECT_EQ(values, (std::vector<uint32_t>{3, 0, 5})) << c.name;
        EXPECT_EQ(view->Text(kHeat1, "lgHeader_DateTime"), "10:00");
        EXPECT_EQ(view->Text(kHeat1, "lgHeader_RaceDistance"), "1 " + T("lgHeader_Lap"));
        EXPECT_EQ(view->Text(kHeat2, "lgHeader_RaceDistance"), "-");
        EXPECT_EQ(view->Text(kFinal, "lgHeader_RaceDistance"), "20 " + T("lgHeader_Laps"));
    }
    // Each day's date under its key, sent with the rows.
    EXPECT_EQ(Generator().GetViews()[0]->GetInfoTexts(),
              (std::map<int32_t, std::string>{{3, "03/05/24"}, {5, "03/06/24"}}));
}

TEST_F(DataSideViewsTest, EventClassesCountEachRegistrationOnce)
{
    // A registration counts once for the whole event, in the class where it is met first. A counts
    // for GT through competitor 1 and no longer for LMP through competitor 3. Ben has no
    // registration and Dan is hidden, so neither counts. That leaves one for GT and, with C, one
    // for LMP.
    competitors[kRoot] = {Competitor(1, "1", "GT", "Ann", "A"), Competitor(2, "2", "GT", "Ben", "")};
    competitors[kGroup] = {Competitor(3, "1", "LMP", "Ann", "A"), Competitor(4, "4", "LMP", "Cas", "C")};
    CBaseCompetitor hidden = Competitor(5, "5", "LMP", "Dan", "D");
    hidden.m_flags = CBaseCompetitor::kFlagHidden;
    competitors[kGroup].push_back(hidden);
    auto view = Open("lgView_EventClass", Params({{"UniqueID", IdText(kRoot)}}));
    ASSERT_EQ(view->Rows(), 2);
    EXPECT_EQ(view->Text(0, "lgHeader_Class"), "GT");
    EXPECT_EQ(view->Text(0, "lgHeader_Competitor_Count"), "1");
    EXPECT_EQ(view->Text(1, "lgHeader_Class"), "LMP");
    EXPECT_EQ(view->Text(1, "lgHeader_Competitor_Count"), "1");
    // Nothing is held afterwards.
    EXPECT_EQ(m_manager.GetData()->GetEvent(kRoot)->GetCompetitorContainer(), nullptr);
}

// --- Print header and footer -----------------------------------------------------------------

TEST_F(DataSideViewsTest, ThePrintHeaderTakesTheFirstRaceInfoRuleThatApplies)
{
    const std::string race = T("lgLabel_Race");
    // The cases go from the strongest rule to the weakest. A lead lap beats a report title, so "R"
    // in the first case does not show up. A class filter is put in brackets behind either of them,
    // or stands alone. Without parameters the run's own finish condition is used.
    struct {
        const char* name;
        CParameters parameters;
        std::string info;
    } const cases[] = {
        {"lap and class", Params({{"LeadLap", "5"}, {"ClassFilter", "GT"}, {"Report", "R"}}),
         T("lgLabel_Result_Of_Lap") + ": 5 (GT)"},
        {"lap", Params({{"LeadLap", "5"}}), T("lgLabel_Result_Of_Lap") + ": 5"},
        {"report and class", Params({{"Report", "Grid"}, {"ClassFilter", "GT"}}), "Grid (GT)"},
        {"class", Params({{"ClassFilter", "GT"}}), "GT"},
        {"laps only", CParameters(), race + " (20 " + T("lgLabel_Laps") + ")"},
    };
    uint32_t key = 1;
    for (const auto& c : cases) {
        // The cases are constant, so the run's id is added to a copy of the parameters.
        CParameters p = c.parameters;
        p.SetString("UniqueID", IdText(kFinal));
        auto view = Open("lgView_PrintHeader", p, key++);
        // The four rows are the event, the track, the run with its date, and the race info. Just
        // the info depends on the case, the others must be the same each time.
        ASSERT_EQ(view->Rows(), 4) << c.name;
        EXPECT_EQ(view->Text(3, "lgHeader_Value2"), c.info) << c.name;
        EXPECT_EQ(view->Attribute(3, "lgHeader_Value2"), 12) << c.name;
        EXPECT_EQ(view->Text(0, "lgHeader_Value1"), "Spring Meeting");
        EXPECT_EQ(view->Text(1, "lgHeader_Value3"), "Oval 1.200 " + T("lgCombo_Miles"));
        EXPECT_EQ(view->Text(2, "lgHeader_Value2"), "Final");
        EXPECT_EQ(view->Text(2, "lgHeader_Value3"), "03/06/24 09:00");
    }
    // Both limits: joined by "and" for finish method 3, "or" otherwise.
    for (uint8_t method : {uint8_t{3}, uint8_t{4}}) {
        // The modification carries a complete run, so the event, the name and the type are set
        // again. No date is given, which is fine here because just the info row is read. The race
        // time of 600000000 microseconds is shown as 10:00.
        CBaseRun run;
        run.m_id = kFinal;
        run.m_eventId = kRoot;
        run.m_name = "Final";
        run.m_type = CBaseRun::kTypeRace;
        run.m_raceDistance = 20;
        run.m_raceTime = 600000000;
        run.m_finishMethod = method;
        AddObject(RUN_MODIFY, run);
        // The extra parameter makes the set differ for the two methods, so the header is built
        // from the run as it is now and not taken from a view that is already open.
        auto view = Open("lgView_PrintHeader", Params({{"UniqueID", IdText(kFinal)}, {"M", IdText(method)}}), key++);
        EXPECT_EQ(view->Text(3, "lgHeader_Value2"),
                  race + " (10:00 " + T(method == 3 ? "lgLabel_And" : "lgLabel_Or") + " 20 " + T("lgLabel_Laps") + ")");
    }
    // The competitor database as the root.
    AddEvent(0x80000000, CBaseEvent::kNone, "Database", 0);
    // For this id the header shows the translated label in place of the event's stored name
    // "Database".
    auto database = Open("lgView_PrintEventHeader", Params({{"UniqueID", IdText(0x80000000)}}), key++);
    ASSERT_EQ(database->Rows(), 4);
    EXPECT_EQ(database->Text(0, "lgHeader_Value1"), T("lgLabel_Competitor_Database"));
    // The number 5 belongs to no event or run in the store. The view still opens, but without
    // rows.
    auto none = Open("lgView_PrintHeader", Params({{"UniqueID", "5"}}), key++);
    EXPECT_EQ(none->Rows(), 0);
}

TEST_F(DataSideViewsTest, ThePrintFooterShowsLinesZeroOneTwoAndFourInTheUsersLocale)
{
    // An hour ahead of UTC, in place of the fixture's zone. With UTC, a footer that shifted local
    // time once more would go unnoticed, as the shift would be zero.
    ZoneGuard zone("CET-1");
    // The name is copied into a string because a later setlocale call may overwrite the buffer
    // behind the returned pointer. The last use compares it again: building the footer must leave
    // the process locale as it was.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    auto view = Open("lgView_PrintFooter", Params({{"UniqueID", IdText(kHeat1)}}));
    ASSERT_EQ(view->Rows(), 5);
    EXPECT_EQ(view->Text(0, "lgFooter_Value2"), "Line 0");
    EXPECT_EQ(view->Text(1, "lgFooter_Value2"), "Line 1");
    EXPECT_EQ(view->Text(2, "lgFooter_Value2"), "Line 2");
    EXPECT_EQ(view->Text(3, "lgFooter_Value2"), "Line 4");
    const std::string printed = view->Text(4, "lgFooter_Value1");
    // A search backwards from position 0 can match just the beginning, so this tests that the text
    // starts with the label and a blank.
    EXPECT_EQ(printed.rfind(T("lgLabel_Printed") + " ", 0), 0u) << printed;
    // "%c" of the package clock, which already runs in local time: its hour unshifted.
    char hour[8];
    // The blank before and the colon after the hour keep the search from matching the minutes or
    // the seconds.
    FormatDateTime(hour, sizeof hour, " %H:", GetCurrentTimeSeconds(), true);
    EXPECT_NE(printed.find(hour), std::string::npos) << printed;
    EXPECT_EQ(view->Attribute(4, "lgFooter_Value1"), 12);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);

    // A second client opening the shared footer 65 s later reads its own time.
    ManualClock clock(GetCurrentTimeMicros() + 65 * 1000000);
    // The expected text is formatted after the clock has been moved. With 65 seconds in between,
    // it differs from the first client's text even if the format showed no seconds.
    char later[64] = {};
    FormatUserDateTime(later, sizeof later, "%c", GetCurrentTimeSeconds(), true);
    Clear();
    // The second client sends the request directly, with the same view name and parameters as the
    // first, since those decide whether a view is shared.
    Deliver(
        FromClient(kClientB, kViewLayout, ViewKey("lgView_PrintFooter", 1, Params({{"UniqueID", IdText(kHeat1)}}))));
    SViewCopy second;
    second.key = 1;
    for (CMessage* m : SentTo(kClientB)) {
        m->Rewind();
        EXPECT_TRUE(second.copy.Apply(*m)) << m->GetType();
    }
    EXPECT_EQ(Generator().GetViews().size(), 1u) << "one view for both clients";
    // The rows are shared, but the printing time is filled in for the client being served. A
    // stored text would give the second client the time of the first.
    EXPECT_EQ(second.Text(4, "lgFooter_Value1"), T("lgLabel_Printed") + " " + later);
    EXPECT_NE(second.Text(4, "lgFooter_Value1"), printed);
}

// --- Objects a list drops --------------------------------------------------------------------

// The list of one kind the data manager sends when it resends them all: every object the store
// holds of that kind, as it holds it, but the one left out.
std::function<void(CMessage&)> StoreListWithout(CData& data, uint16_t type, uint32_t leftOut)
{
    // The store is held by reference and read when the message is written, not when this function
    // is called. The result must therefore not outlive the data object.
    return [&data, type, leftOut](CMessage& m) {
        // The objects are gathered before anything is written, because the message starts with
        // their number and the left-out one must not be counted.
        std::vector<CTTObject*> listed;
        if (type == TRACK_LIST) {
            for (CBaseTrack* t = data.GetFirstTrack(); t != nullptr; t = data.GetNextTrack())
                if (t->m_id != leftOut)
                    listed.push_back(t);
        } else if (type == EVENT_LIST) {
            for (CBaseEvent* e = data.GetFirstEvent(); e != nullptr; e = data.GetNextEvent())
                if (e->m_id != leftOut)
                    listed.push_back(e);
        } else if (type == RUN_LIST) {
            for (CBaseRun* r = data.GetFirstRun(); r != nullptr; r = data.GetNextRun())
                if (r->m_id != leftOut)
                    listed.push_back(r);
        } else {
            // Whatever is not a track, event or run list ends up here, so merges are the one other
            // kind this function can be asked for.
            for (CBaseMerge* g = data.GetFirstMerge(); g != nullptr; g = data.GetNextMerge())
                if (g->m_id != leftOut)
                    listed.push_back(g);
        }
        m.Write(static_cast<uint32_t>(listed.size()));
        for (CTTObject* object : listed) {
            object->Serialize(m, false);
            if (type == RUN_LIST) {
                m.Write(uint32_t{0});  // no ranges
            } else if (type == TRACK_LIST) {
                auto* track = static_cast<CBaseTrack*>(object);
                // A track is followed by three lists, each with its count in front, in the order
                // timelines, sections, records. An empty list still writes its 0, otherwise the
                // reader would take the next value for the count.
                m.Write(static_cast<uint32_t>(track->GetTimelineCount()));
                for (CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
                    t->Serialize(m, false);
                m.Write(static_cast<uint32_t>(track->GetSectionCount()));
                for (CBaseSection* s = track->GetFirstSection(); s != nullptr; s = track->GetNextSection())
                    s->Serialize(m, false);
                m.Write(static_cast<uint32_t>(track->GetTrackRecordCount()));
                for (CBaseTrackRecord* r = track->GetFirstTrackRecord(); r != nullptr; r = track->GetNextTrackRecord())
                    r->Serialize(m, false);
            }
        }
    };
}

// The views that show an event's, run's or merge's objects stay open while the lists drop those
// owners one after the other, and every kind of later notice still reaches them: the clock, a
// transponder translation, competitor changes and a new competitor field. None reads what the
// store has freed (AddressSanitizer); each shows its owner's loss as the client sees it.
TEST_F(DataSideViewsTest, ViewsOfOwnersThatAListDropsReadNothingFreedAndShowTheLoss)
{
    const int64_t t = int64_t{kDay1} * 1000000;
    g_fakeNow = t;
    // The fixture's merge is sent again with its kind set to a race before the merge views are
    // opened on it.
    CBaseMerge race;
    race.m_id = kMerge;
    race.m_eventId = kRoot;
    race.m_name = "Overall";
    race.m_kind = CBaseMerge::kKindRace;
    AddObject(MERGE_MODIFY, race);
    CBaseCompetitor carrier = Competitor(41, "41", "GT", "Tx", "T1");
    // The number matches the translation sent in every poke, so that notice concerns a competitor
    // of Heat 1, both while the run exists and after it is gone.
    carrier.m_transponders = {1234};
    competitors[kHeat1] = {carrier, Competitor(42, "42", "GT", "Ul", "T2")};
    competitors[kHeat2] = {Competitor(51, "51", "GT", "Vi", "V1")};
    // Xa shares registration V1 with the run's Vi and is hidden behind it in the combined view of
    // Heat 2. That leaves Wo from the group and Vi from the run, two rows.
    competitors[kGroup] = {Competitor(61, "61", "GT", "Wo", "W1"), Competitor(62, "62", "GT", "Xa", "V1")};
    competitors[kRoot] = {Competitor(71, "71", "GT", "Yo", "Y1")};
    announcements[kHeat1] = {Announcement(1, 0x00, t), Announcement(2, 0x01, t)};

    std::map<std::string, std::unique_ptr<SViewCopy>> views;
    uint32_t key = 1;
    // The copies are kept under a label for the checks and found by key when messages are handed
    // out, so the keys count up and are not reused.
    const auto open = [&](const char* label, const char* name, uint32_t id) {
        views[label] = Open(name, Params({{"UniqueID", IdText(id)}}), key++);
    };
    open("announcements", "lgView_Announcements", kHeat1);
    // This has to follow the opening directly, as LastView moves on with the next view. The cast
    // to a reference throws if the last view is of another type.
    dynamic_cast<CAnnouncementView&>(LastView()).SetClock(&FakeClock);
    open("competitors", "lgView_Competitors", kHeat1);
    open("classes", "lgView_CompetitorClass", kHeat1);
    open("merge classes", "lgView_CompetitorClass", kMerge);
    open("combined", "lgView_CombinedCompetitors", kHeat2);
    open("event competitors", "lgView_EventCompetitors", kRoot);
    open("schedule", "lgView_EventSchedule", kRoot);
    open("merge info", "lgView_MergeInfo", kMerge);
    open("merge results", "lgView_MergeResults", kMerge);
    ASSERT_EQ(views["announcements"]->Rows(), 2);
    ASSERT_EQ(views["combined"]->Rows(), 2) << "W1 of the group, V1 of the run";

    // Every view message since the last step to the copy of its key.
    const auto follow = [&] {
        for (CMessage* m : SentTo(kClientA)) {
            // Messages outside the range of view messages are skipped, because their first value
            // need not be a view key.
            if (m->GetType() < kViewLayout || m->GetType() > kViewRowsRemoved)
                continue;
            m->Rewind();
            uint32_t to = 0;
            m->Read(to);
            m->Rewind();
            for (auto& [label, view] : views) {
                if (view->key == to) {
                    EXPECT_TRUE(view->copy.Apply(*m)) << label << " " << m->GetType();
                }
            }
        }
        // The messages are dropped once applied, otherwise the next round would apply them to the
        // copies a second time.
        Clear();
    };
    const auto poke = [&](const std::string& step) {
        SCOPED_TRACE(step);
        // Each round moves the clock more than a minute on, so the announcements pass their limit
        // in the first one and the timer has a row to change. In the later rounds their run may be
        // gone.
        g_fakeNow += 61000000;
        m_manager.OnTimer();
        CBaseTxTranslation translation;
        translation.m_id = 1234;
        translation.m_text = "T" + step;
        AddObject(TXTRANSLATION_ADD, translation);
        // Heat 2 and the root event are in none of the drops, so their competitors can be edited
        // in every round. The step's name goes into the last name, which later shows that the
        // newest edit has arrived.
        SendCompetitors(COMPETITOR_MODIFY, kHeat2, {Competitor(51, "51", "GT", "Vi " + step, "V1")});
        SendCompetitors(COMPETITOR_MODIFY, kRoot, {Competitor(71, "71", "GT", "Yo " + step, "Y1")});
        follow();
    };
    poke("open");

    // The track left out is not used by the events, so the first step must change no count.
    // Without the group, Wo disappears from the combined view. Heat 1 itself stays until the run
    // list, so its class is still counted after the event list.
    struct {
        const char* step;
        uint16_t type;
        uint32_t leftOut;
        std::vector<std::pair<const char*, int>> rows;  // what the client holds after the step
    } const steps[] = {
        {"track list", TRACK_LIST, kUnlistedTrack, {{"announcements", 2}, {"combined", 2}, {"competitors", 2}}},
        // The group goes: the combined view keeps its run's own competitors only.
        {"event list", EVENT_LIST, kGroup, {{"combined", 1}, {"classes", 1}}},
        // The run goes with its announcements and competitors.
        {"run list", RUN_LIST, kHeat1, {{"announcements", 0}, {"combined", 1}}},
        {"merge list", MERGE_LIST, kMerge, {{"merge results", 0}, {"announcements", 0}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        Deliver(FromDataManager(s.type, StoreListWithout(Data(), s.type, s.leftOut)));
        // What the drop itself causes is applied first. The poke then sends further notices into
        // the views whose owner has just gone, and the counts are compared after both.
        follow();
        poke(s.step);
        for (const auto& [label, rows] : s.rows)
            EXPECT_EQ(views[label]->Rows(), rows) << label;
    }
    // These two checks confirm that the lists removed the objects from the store. Had they stayed,
    // the row counts alone would say little about views that lose their owner.
    EXPECT_EQ(Data().GetRun(kHeat1), nullptr);
    EXPECT_EQ(Data().GetEvent(kGroup), nullptr);
    // The remaining row shows the name from the last edit, so the combined view still follows its
    // run after the group that supplied its other row was dropped.
    EXPECT_EQ(
        views["combined"]->Text(views["combined"]->copy.view.GetOrderedRows().front()->GetId(), "lgHeader_Last_Name"),
        "Vi merge list");

    // A competitor field more: the views still open refill from what the store holds now.
    CBaseField field;
    field.m_firstText = "Team";
    Deliver(FromDataManager(FIELD_ADD, [&](CMessage& m) {
        m.Write(uint32_t{3});
        field.Serialize(m, false);
    }));
    poke("field");
}

// A run whose table is built knows its start: the header names it after the finish condition.
using PrintHeaderOfAWatchedRunTest = ResultRunFixture;

TEST_F(PrintHeaderOfAWatchedRunTest, NamesTheStartOnceTheTableHasOne)
{
    Entrants({{1, "1"}, {2, "2"}});
    const std::string race = TranslateDataText("lgLabel_Race");
    // A header without its four rows comes back as a readable text, so a failing comparison names
    // the cause instead of reading a missing row.
    const auto info = [&](uint32_t key) {
        // Another parameter set each time: a view with the same set is shared, not built again.
        auto view = Open("lgView_PrintHeader", RunParams({{"M", IdText(key)}}), key);
        return view->Rows() == 4 ? view->Text(3, "lgHeader_Value2") : std::string("no rows");
    };
    ASSERT_TRUE(m_table->EnsureBuilt());
    Load();
    // The run has neither a lap nor a time limit to show here, so the text is the bare label
    // without brackets.
    EXPECT_EQ(info(1), race) << "no start yet";
    // The green flag starts the race.
    Add({Flag(kStart + 30 * kSecond, 1), Make(1, kSF, kStart + 31 * kSecond), Make(2, kSF, kStart + 32 * kSecond)});
    // The flag comes at 30 seconds and the first passings at 31 and 32. The expected 10:00:30
    // therefore proves that the start is the flag and not the first passing.
    ASSERT_NE(m_table->GetStartRow(), nullptr);
    EXPECT_EQ(info(2), race + " " + TranslateDataText("lgLabel_Started_at") + " 10:00:30");
}

}  // namespace
}  // namespace ravelo::test
