// The data-side views of the real RaveloServer (modules 4 and 5 on a fresh data folder) as client
// programs see them: client A builds and changes a store through module 5 while client B holds
// the views of its tracks, events, runs, merges, translations, competitors and classes,
// announcements, schedule and print header and footer (the last in a user's locale and zone);
// the merge views over merges that the server calculates; the practice views over module 3.

#include <gtest/gtest.h>

#include <locale.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/DMMessages.h"
#include "server/DataManager.h"
#include "server/results/RMMerge.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "server/views/CompetitorViews.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/server/RecordHex.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GeneratedLocale.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kResults = CResultManager::kModuleId;

class DataSideViewsProgramTest : public ClientProgramFixture {};

TEST_F(DataSideViewsProgramTest, ViewsLeaveOutTemplatesAndFollowATrackAddedThroughModuleFive)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    CTTBuffer track(64);
    CBaseTrack added;
    added.m_name = "Oval";
    added.SetLength(1.2);
    added.Serialize(track, false);
    CParameters database;
    database.SetUInt("UniqueID", 0x80000000);
    const std::vector<std::string> lines = RunClient({
        SendTo("A", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("B", kResults, kViewLayout, ViewRequest("lgView_Tracks", 1)),
        Wait("B", kViewAllRows),
        SendTo("B", kResults, kViewLayout, ViewRequest("lgView_Runs", 2)),
        Wait("B", kViewAllRows),
        SendTo("B", kResults, kViewLayout, ViewRequest("lgView_Competitors", 3, database)),
        Wait("B", kViewAllRows),
        SendTo("A", kResults, TRACK_ADD, Hex(std::string(track.GetData(), track.GetData() + track.GetLength()))),
        Wait("A", TRACK_ADD),
        Wait("B", kViewRowsAdded),
    });
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    struct {
        uint32_t key;
        int rows;
        size_t columns;
    } const opened[] = {
        {1, 0, 10},  // the template track is not listed
        {2, 0, 20},  // nor the template run
        {3, 0, 10},  // the competitor database
    };
    std::vector<CClientViewCopy> copies(3);
    for (const auto& o : opened) {
        auto layouts = Received(lines, "B", kViewLayout, o.key);
        auto rows = Received(lines, "B", kViewAllRows, o.key);
        ASSERT_EQ(layouts.size(), 1u) << o.key;
        ASSERT_EQ(rows.size(), 1u) << o.key;
        const std::vector<uint8_t> types = LayoutTypes(*layouts[0]);
        // The fixed columns, then the custom fields of the data folder.
        EXPECT_GE(types.size(), o.columns) << o.key;
        EXPECT_EQ(ExpectRowsWalkLayout(*rows[0], types), static_cast<uint32_t>(o.rows)) << o.key;
        CClientViewCopy& copy = copies[o.key - 1];
        ASSERT_TRUE(copy.Apply(*layouts[0]));
        ASSERT_TRUE(copy.Apply(*rows[0]));
    }
    // The competitor database has the short set: no points column, the only number column.
    auto databaseLayout = Received(lines, "B", kViewLayout, 3);
    const std::vector<uint8_t> databaseTypes = LayoutTypes(*databaseLayout[0]);
    EXPECT_EQ(std::count(databaseTypes.begin(), databaseTypes.end(), uint8_t{2}), 0);
    // The new track comes to the track view only.
    auto addedRows = Received(lines, "B", kViewRowsAdded, 1);
    ASSERT_EQ(addedRows.size(), 1u);
    ASSERT_TRUE(copies[0].Apply(*addedRows[0]));
    ASSERT_EQ(copies[0].view.GetRowCount(), 1);
    const uint32_t id = copies[0].view.GetOrderedRows()[0]->GetId();
    EXPECT_EQ(copies[0].Text(id, "lgHeader_Name"), "Oval");
    EXPECT_EQ(copies[0].Text(id, "lgHeader_Length"), "1.200");
    EXPECT_TRUE(Received(lines, "B", kViewRowsAdded, 2).empty());
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// --- The data views through module 5 -----------------------------------------------------------

// The steps of a change that client A sends through module 5: its reply, then the view messages
// that B is to get from it.
void Change(std::vector<std::string>& steps, uint16_t type, const std::string& hex,
            const std::vector<uint16_t>& toViews)
{
    steps.push_back(SendTo("A", kResults, type, hex));
    steps.push_back(Wait("A", type));
    for (uint16_t message : toViews)
        steps.push_back(Wait("B", message));
}

// One request of client A through module 5.
struct SRequest {
    uint16_t type;
    std::string hex;
};

// Client A subscribed to module 5, then its requests one after the other, each with its reply.
std::vector<std::string> BuildStore(const std::vector<SRequest>& requests)
{
    std::vector<std::string> steps = {SendTo("A", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
                                      Wait("A", DATA_SUBSCRIBE)};
    for (const SRequest& r : requests)
        Change(steps, r.type, r.hex, {});
    return steps;
}

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
}

std::string TrackHexOf(uint32_t id, const std::string& name, uint8_t flags, double length = 0)
{
    CBaseTrack track;
    track.m_id = id;
    track.m_name = name;
    track.m_flags = flags;
    track.SetLength(length);
    return records::FormHex(track);
}

// A run as a client sends it; 0 for the date and time and the distance keeps the defaults.
struct SRunOf {
    uint32_t id;
    uint32_t event;
    std::string name;
    uint32_t flags = CBaseRun::kDefaultFlags;
    uint32_t when = 0;
    uint16_t distance = 0;
};

std::string RunHexOf(const SRunOf& r)
{
    CBaseRun run;
    run.m_id = r.id;
    run.m_eventId = r.event;
    run.m_name = r.name;
    run.m_type = CBaseRun::kTypeRace;
    run.m_flags = r.flags;
    if (r.when != 0)
        run.m_dateTime = r.when;
    if (r.distance != 0)
        run.m_raceDistance = r.distance;
    return records::FormHex(run);
}

std::string MergeHexOf(uint32_t id, const std::string& name, uint8_t flags)
{
    CBaseMerge merge;
    merge.m_id = id;
    merge.m_name = name;
    merge.m_eventId = kRaceEvent;
    merge.m_flags = flags;
    return records::FormHex(merge);
}

std::string TranslationHex(uint32_t number, const std::string& text)
{
    CBaseTxTranslation translation;
    translation.m_id = number;
    translation.m_text = text;
    return records::FormHex(translation);
}

// The module's copy of the view with the key as it was before the first message of the type.
void CopyBefore(const std::vector<std::string>& lines, const std::string& module, uint32_t key, uint16_t type,
                CClientViewCopy& copy)
{
    for (const auto& m : ViewMessages(lines, module, key)) {
        if (m->GetType() == type)
            return;
        EXPECT_TRUE(copy.Apply(*m)) << m->GetType();
    }
}

TEST_F(DataSideViewsProgramTest, DataViewsListTheStoreThenFollowItsAdditionsChangesAndRemovals)
{
    using records::EventHex;
    using records::U32Hex;
    // A fresh folder's ids: tracks from 1, events from 0x80000001, runs from 0x40000001, merges
    // from 0x20000000.
    constexpr uint32_t kRing = 1, kLoop = 2, kGone = 3, kHill = 4;
    // The competitor database is an event of its own, listed like the others.
    constexpr uint32_t kDatabase = 0x80000000;
    constexpr uint32_t kCup = 0x80000001, kHeats = 0x80000002, kOld = 0x80000003, kFinals = 0x80000004;
    constexpr uint32_t kHeat1 = 0x40000001, kHeat2 = 0x40000002, kScrapped = 0x40000003, kLate = 0x40000004;
    constexpr uint32_t kOverall = 0x20000000, kDropped = 0x20000001;
    constexpr uint32_t kTransponder = 1234;
    constexpr uint8_t kActive = CBaseEvent::kFlagActive;
    constexpr uint8_t kDeleted = CBaseEvent::kFlagDeleted;

    // The store: the active root event Cup on Ring with its group Heats, a root event on Loop,
    // runs, merges, a translation; one track, event, run and merge flagged deleted.
    std::vector<std::string> steps = BuildStore({
        {TRACK_ADD, TrackHexOf(0, "Ring", 0)},
        {TRACK_ADD, TrackHexOf(0, "Loop", 0)},
        {TRACK_ADD, TrackHexOf(0, "Gone", 0)},
        {TRACK_MODIFY, TrackHexOf(kGone, "Gone", CBaseTrack::kFlagDeleted)},
        {EVENT_ADD, EventHex(0, "Cup", kActive, CBaseEvent::kNone, kRing)},
        {EVENT_ADD, EventHex(0, "Heats", 0, kCup, kRing)},
        {EVENT_ADD, EventHex(0, "Old", 0, CBaseEvent::kNone, kLoop)},
        {EVENT_MODIFY, EventHex(kOld, "Old", kDeleted, CBaseEvent::kNone, kLoop)},
        {RUN_ADD, RunHexOf(SRunOf{0, kHeats, "Heat 1"})},
        {RUN_ADD, RunHexOf(SRunOf{0, kHeats, "Heat 2"})},
        {RUN_ADD, RunHexOf(SRunOf{0, kCup, "Scrapped"})},
        {RUN_MODIFY, RunHexOf(SRunOf{kScrapped, kCup, "Scrapped", CBaseRun::kDefaultFlags | CBaseRun::kFlagDeleted})},
        {MERGE_ADD, MergeHexOf(0, "Overall", 0)},
        {MERGE_ADD, MergeHexOf(0, "Dropped", 0)},
        {MERGE_MODIFY, MergeHexOf(kDropped, "Dropped", CBaseMerge::kFlagDeleted)},
        {TXTRANSLATION_ADD, TranslationHex(kTransponder, "12")},
    });
    CParameters heat1;
    heat1.SetUInt("UniqueID", kHeat1);
    Append(steps, OpenView("B", "lgView_Tracks", 1));
    Append(steps, OpenView("B", "lgView_Events", 2));
    Append(steps, OpenView("B", "lgView_Runs", 3, heat1));
    Append(steps, OpenView("B", "lgView_Runs", 4));
    Append(steps, OpenView("B", "lgView_Merges", 5));
    Append(steps, OpenView("B", "lgView_TxTranslations", 6));
    // A run added later comes to both run views, the filtered one too.
    Change(steps, RUN_ADD, RunHexOf(SRunOf{0, kCup, "Late"}), {kViewRowsAdded, kViewRowsAdded});
    Change(steps, TRACK_ADD, TrackHexOf(0, "Hill", 0), {kViewRowsAdded});
    // A new active event: the data manager makes Cup inactive first (its event row and Ring's
    // track row change), then the new event's row comes and Loop's track row changes.
    Change(steps, EVENT_ADD, EventHex(0, "Finals", kActive, CBaseEvent::kNone, kLoop),
           {kViewRowsChanged, kViewRowsChanged, kViewRowsAdded, kViewRowsChanged});
    Change(steps, RUN_MODIFY, RunHexOf(SRunOf{kHeat1, kHeats, "Heat One"}), {kViewRowsChanged, kViewRowsChanged});
    Change(steps, TRACK_MODIFY, TrackHexOf(kHill, "Hill", CBaseTrack::kFlagDeleted), {kViewRowsRemoved});
    Change(steps, MERGE_MODIFY, MergeHexOf(kOverall, "Overall Cup", 0), {kViewRowsChanged});
    Change(steps, TXTRANSLATION_MODIFY, TranslationHex(kTransponder, "13"), {kViewRowsChanged});
    Change(steps, TXTRANSLATION_DELETE, U32Hex(kTransponder), {kViewRowsRemoved});
    // Heats deleted takes its runs with it: its event row, and Heat 1 from both run views and
    // Heat 2 from the unfiltered one.
    Change(steps, EVENT_MODIFY, EventHex(kHeats, "Heats", kDeleted, kCup, kRing),
           {kViewRowsRemoved, kViewRowsRemoved, kViewRowsRemoved, kViewRowsRemoved});

    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    using V = std::vector<uint16_t>;
    const V opened = {kViewLayout, kViewAllRows};
    const struct {
        uint32_t key;
        std::vector<uint32_t> atOpening;  // templates and flagged objects left out
        V later;
        std::vector<uint32_t> atEnd;
    } views[] = {
        {1, {kRing, kLoop}, {kViewRowsAdded, kViewRowsChanged, kViewRowsChanged, kViewRowsRemoved}, {kRing, kLoop}},
        {2,
         {kDatabase, kCup, kHeats},
         {kViewRowsChanged, kViewRowsAdded, kViewRowsRemoved},
         {kDatabase, kCup, kFinals}},
        {3, {kHeat1}, {kViewRowsAdded, kViewRowsChanged, kViewRowsRemoved}, {kLate}},
        {4, {kHeat1, kHeat2}, {kViewRowsAdded, kViewRowsChanged, kViewRowsRemoved, kViewRowsRemoved}, {kLate}},
        {5, {kOverall}, {kViewRowsChanged}, {kOverall}},
        {6, {kTransponder}, {kViewRowsChanged, kViewRowsRemoved}, {}},
    };
    std::map<uint32_t, CClientViewCopy> copies;
    for (const auto& v : views) {
        SCOPED_TRACE(v.key);
        CClientViewCopy atOpening;
        auto layouts = Received(lines, "B", kViewLayout, v.key);
        auto rows = Received(lines, "B", kViewAllRows, v.key);
        ASSERT_EQ(layouts.size(), 1u);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_TRUE(atOpening.Apply(*layouts[0]));
        ASSERT_TRUE(atOpening.Apply(*rows[0]));
        EXPECT_EQ(RowIds(atOpening), v.atOpening);
        V expected = opened;
        expected.insert(expected.end(), v.later.begin(), v.later.end());
        EXPECT_EQ(FollowView(lines, "B", v.key, copies[v.key]), expected);
        EXPECT_EQ(RowIds(copies[v.key]), v.atEnd);
    }
    // The track marker moved with the active event; Cup's row shows it inactive.
    CClientViewCopy& tracks = copies[1];
    EXPECT_EQ(tracks.Text(kRing, "lgHeader_Is_Active"), "0");
    EXPECT_EQ(tracks.Text(kLoop, "lgHeader_Is_Active"), "1");
    CClientViewCopy& events = copies[2];
    EXPECT_EQ(events.Text(kFinals, "lgHeader_Name"), "Finals");
    EXPECT_EQ(events.Text(kCup, "lgHeader_Name"), "Cup");
    EXPECT_EQ(copies[3].Text(kLate, "lgHeader_InEvents"), "Cup");
    EXPECT_EQ(copies[5].Text(kOverall, "lgHeader_Name"), "Overall Cup");
    // The changed run and translation rows as they went out.
    CClientViewCopy runBeforeRemoval;
    CopyBefore(lines, "B", 3, kViewRowsRemoved, runBeforeRemoval);
    EXPECT_EQ(runBeforeRemoval.Text(kHeat1, "lgHeader_Name"), "Heat One");
    CClientViewCopy translationBeforeRemoval;
    CopyBefore(lines, "B", 6, kViewRowsRemoved, translationBeforeRemoval);
    EXPECT_EQ(translationBeforeRemoval.Text(kTransponder, "lgHeader_ShortNr"), "13");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// --- Merges calculated by the server ------------------------------------------------------------

// A fresh folder gives the objects these ids.
constexpr uint32_t kCup = 0x80000001;
constexpr uint32_t kHeat1 = 0x40000001;  // short name "H1"
constexpr uint32_t kHeat2 = 0x40000002;
constexpr uint32_t kQualifying = 0x20000000;  // the source merge with stored rows
constexpr uint32_t kPracticeMerge = 0x20000001;
constexpr uint32_t kRaceMerge = 0x20000002;
constexpr uint32_t kPointsMerge = 0x20000003;
constexpr int64_t kSec = 1000000;

std::string RunHex(const std::string& name, const std::string& shortName)
{
    CBaseRun run;
    run.m_name = name;
    run.SetShortName(shortName);
    run.m_eventId = kCup;
    run.m_type = CBaseRun::kTypeRace;
    return FormHex(run);
}

std::string MergeHex(uint32_t id, const std::string& name, uint8_t kind, uint8_t flags, const std::string& xml = {})
{
    CBaseMerge merge;
    merge.m_id = id;
    merge.m_name = name;
    merge.m_eventId = kCup;
    merge.m_kind = kind;
    merge.m_flags = flags;
    if (!xml.empty())
        merge.m_parameters.SetString("XML", xml);
    return FormHex(merge);
}

// A client of module 4 subscribed, the event "Cup" and its runs "Heat 1" (short name "H1") and
// "Heat 2" made, then the steps given.
std::vector<std::string> CupWithTwoHeats(const std::vector<std::string>& then)
{
    CBaseEvent cup;
    cup.m_name = "Cup";
    cup.m_parentId = 0xFFFFFFFF;
    cup.m_trackId = 0xFFFFFFFF;
    cup.m_textLines.assign(5, "");
    std::vector<std::string> steps = {
        Send("A", DATA_SUBSCRIBE, Hex(Bytes().U32(1).U32(CDataManager::kProtocol).Get())),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", EVENT_ADD, FormHex(cup)),
        Wait("A", EVENT_ADD),
        Send("A", RUN_ADD, RunHex("Heat 1", "H1")),
        Wait("A", RUN_ADD),
        Send("A", RUN_ADD, RunHex("Heat 2", "")),
        Wait("A", RUN_ADD),
    };
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
}

struct SStoredRow {
    const char* number;
    const char* cls;
    uint8_t status;
    double points;
    const char* text;  // of the total cell
    uint16_t laps;
    int64_t total;
    int64_t best;
    int64_t second;
};

// The qualifying's stored rows as a client adds them (83; the data manager gives the row ids).
std::string StoredRowsHex(const std::vector<SStoredRow>& rows)
{
    CTTBuffer buffer(64);
    buffer.Write(kQualifying).Write(static_cast<uint32_t>(rows.size()));
    uint16_t position = 0;
    for (const SStoredRow& r : rows) {
        CBaseMergeRow row;
        row.m_rowId = 0;
        row.m_id = static_cast<uint32_t>(std::stoul(r.number));
        row.m_number = r.number;
        row.m_lastName = std::string("Driver ") + r.number;
        row.m_class = r.cls;
        row.m_status = r.status;
        row.m_position = ++position;
        CBaseMergeCell& total = *row.GetTotal();
        total.m_points = r.points;
        total.m_text = r.text;
        total.m_laps = r.laps;
        total.m_totalTime = r.total;
        total.m_bestLapTime = r.best;
        total.m_secondBestLapTime = r.second;
        row.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

TEST_F(DataSideViewsProgramTest, MergeViewsShowMergesTheServerCalculatedAndFollowARecalculation)
{
    // Three sources: a run with a short name, one without, and the qualifying, whose stored rows
    // (of class A, B, A; the third out with status 4 and an "X" for its points) are all there is
    // to merge, since the runs have no results.
    // Most points first in the points merge.
    const std::string sources = R"(<MERGE><RESULTS id="40000001"/><RESULTS id="40000002"/><RESULTS id="20000000"/>)";
    const std::string xml = sources + R"(<COLLECTOR duplicate="no" method="sum"/></MERGE>)";
    const std::string pointsXml = sources + R"(<COLLECTOR duplicate="no" method="sum" descending="1"/></MERGE>)";
    const std::vector<SStoredRow> stored = {
        {"7", "A", 0, 25, "", 10, 600 * kSec, 58 * kSec, 59 * kSec},
        {"8", "B", 0, 18, "", 10, 610 * kSec, 57 * kSec, 60 * kSec},
        {"9", "A", 4, 0, "X", 4, 250 * kSec, 61 * kSec, 62 * kSec},
    };
    std::vector<std::string> steps = CupWithTwoHeats({
        Send("A", MERGE_ADD, MergeHex(0, "Qualifying", CBaseMerge::kKindPoints, 0)),
        Wait("A", MERGE_ADD),
        Send("A", MERGE_SUBSCRIBE, U32Hex(kQualifying)),
        Wait("A", MERGE_SUBSCRIBE),
        Send("A", MERGE_ROWS_ADD, StoredRowsHex(stored)),
        Wait("A", MERGE_ROWS_ADD),
    });
    const struct {
        uint32_t id;
        const char* name;
        uint8_t kind;
    } merges[] = {{kPracticeMerge, "Practice", CBaseMerge::kKindPractice},
                  {kRaceMerge, "Race", CBaseMerge::kKindRace},
                  {kPointsMerge, "Points", CBaseMerge::kKindPoints}};
    // Each merge added, then asked for its calculation: the reply, then module 5's commit.
    for (const auto& merge : merges) {
        const std::string& definition = merge.kind == CBaseMerge::kKindPoints ? pointsXml : xml;
        steps.push_back(Send("A", MERGE_ADD, MergeHex(0, merge.name, merge.kind, 0, definition)));
        steps.push_back(Wait("A", MERGE_ADD));
        steps.push_back(Send("A", MERGE_MODIFY,
                             MergeHex(merge.id, merge.name, merge.kind, CRMMerge::kFlagRecalculate, definition)));
        steps.push_back(Wait("A", MERGE_MODIFY));
        steps.push_back(Wait("A", MERGE_MODIFY));
    }
    uint32_t key = 0;
    for (const auto& merge : merges) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", merge.id);
        steps.push_back(SendTo("B", kResults, kViewLayout, ViewRequest("lgView_MergeResults", ++key, parameters)));
        steps.push_back(Wait("B", kViewAllRows));
    }
    CParameters info;
    info.SetUInt("UniqueID", kPointsMerge);
    steps.push_back(SendTo("B", kResults, kViewLayout, ViewRequest("lgView_MergeInfo", 4, info)));
    steps.push_back(Wait("B", kViewAllRows));
    // Competitor 9 (row 2) leaves the qualifying, and the race merge is calculated anew: its
    // stored rows go (bit 2 cleared), the new ones come.
    steps.push_back(Send("A", MERGE_ROWS_DELETE, U32Hex(kQualifying) + U32Hex(1) + U32Hex(2)));
    steps.push_back(Wait("A", MERGE_ROWS_DELETE));
    steps.push_back(
        Send("A", MERGE_MODIFY, MergeHex(kRaceMerge, "Race", CBaseMerge::kKindRace, CRMMerge::kFlagRecalculate, xml)));
    steps.push_back(Wait("B", kViewRowsRemoved));
    steps.push_back(Wait("B", kViewRowsAdded));

    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    const struct {
        uint32_t key;
        const char* golden;
    } views[] = {{1, "merge_practice.json"}, {2, "merge_race.json"}, {3, "merge_points.json"}, {4, "merge_info.json"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.golden);
        CClientViewCopy copy;
        FollowView(lines, "B", v.key, copy);
        EXPECT_EQ(copy.view.ToJson(), ViewGolden(v.golden));
    }
    // The captions name the short name, or R and M with the source's index.
    CClientViewCopy points;
    FollowView(lines, "B", 3, points);
    // The server composes them in its own texts.
    const std::string total = "Total Tm";
    EXPECT_EQ(points.view.FindColumn("lgHeader_RunName1")->GetCaption(), "H1 ");
    EXPECT_EQ(points.view.FindColumn("lgHeader_RunName2")->GetCaption(), "R2. ");
    EXPECT_EQ(points.view.FindColumn("lgHeader_RunNameTT3")->GetCaption(), "M3. " + total);
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// A season over a round of the two heats: the round's stored rows hold the points of heat 1 as
// their own and the round's totals in their total cells. Module 5 calculates the season from the
// totals and commits them to module 4.
TEST_F(DataSideViewsProgramTest, ASeasonOverARoundOfRunsCommitsTheRoundsTotals)
{
    constexpr uint32_t kRound = 0x20000000;
    constexpr uint32_t kSeason = 0x20000001;
    const struct {
        const char* number;
        double own;
        double total;
    } stored[] = {{"7", 25, 43}, {"8", 18, 43}, {"9", 15, 30}};
    CBaseMerge round;
    round.m_name = "Round";
    round.m_eventId = kCup;
    round.m_kind = CBaseMerge::kKindPoints;
    round.m_flags = CRMMerge::kFlagCalculated;
    round.m_runIds = {kHeat1, kHeat2};
    CTTBuffer rows(64);
    rows.Write(kRound).Write(static_cast<uint32_t>(std::size(stored)));
    uint16_t position = 0;
    for (const auto& r : stored) {
        CBaseMergeRow row;
        row.m_id = static_cast<uint32_t>(std::stoul(r.number));
        row.m_number = r.number;
        row.m_position = ++position;
        row.m_points = r.own;
        row.GetTotal()->m_points = r.total;
        row.GetTotal()->m_competitorId = row.m_id;
        row.Serialize(rows, false);
    }
    const std::string season =
        R"(<MERGE><RESULTS id="20000000"/><COLLECTOR duplicate="no" method="sum" descending="1"/></MERGE>)";
    std::vector<std::string> steps = CupWithTwoHeats({
        Send("A", MERGE_ADD, FormHex(round)),
        Wait("A", MERGE_ADD),
        Send("A", MERGE_SUBSCRIBE, U32Hex(kRound)),
        Wait("A", MERGE_SUBSCRIBE),
        Send("A", MERGE_ROWS_ADD, Hex(BytesOf(rows))),
        Wait("A", MERGE_ROWS_ADD),
        Send("A", MERGE_ADD, MergeHex(0, "Season", CBaseMerge::kKindPoints, 0, season)),
        Wait("A", MERGE_ADD),
        Send("A", MERGE_MODIFY,
             MergeHex(kSeason, "Season", CBaseMerge::kKindPoints, CRMMerge::kFlagRecalculate, season)),
        // The reply, then module 5's commit: the season's rows, then its calculated mark.
        Wait("A", MERGE_MODIFY),
        Wait("A", MERGE_ROWS_ADD),
        Wait("A", MERGE_MODIFY),
    });
    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_EQ(lines.back(), "DONE");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");

    std::map<std::string, double> committed;  // points by number: 7 and 8 tie
    const std::string prefix = "A got " + std::to_string(MERGE_ROWS_ADD) + " from 4 ";
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::string payload = FromHex(line.substr(prefix.size()));
        CTTBuffer buffer(static_cast<uint32_t>(payload.size()));
        buffer.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        buffer.SetPosition(0);
        uint32_t id = 0, count = 0;
        buffer.Read(id).Read(count);
        for (uint32_t i = 0; i < count && id == kSeason; ++i) {
            CBaseMergeRow row;
            buffer.Read(row.m_rowId);
            row.Serialize(buffer, true);
            committed[row.m_number] = row.GetTotal()->m_points;
        }
    }
    EXPECT_EQ(committed, (std::map<std::string, double>{{"7", 43}, {"8", 43}, {"9", 30}}));
}

// --- Competitors, classes, announcements and the print header through module 5 --------------

// An event competitor of the class; the fresh event's container numbers them from 0.
CBaseCompetitor EventCompetitor(uint32_t id, const std::string& number, const std::string& cls,
                                const std::string& lastName)
{
    CBaseCompetitor c = records::Competitor(number, "R" + number, 100 + id);
    c.m_id = id;
    c.m_class = cls;
    c.m_lastName = lastName;
    return c;
}

// A client's 70 for the run: the owner, the id the data manager replaces, no time (the server's
// clock), the flag byte, the text.
std::string AnnouncementHex(uint8_t flags)
{
    return Hex(Bytes().U32(kRaceRun).U32(0).U64(0).U8(flags).Text("Flags " + std::to_string(flags)).Get());
}

TEST_F(DataSideViewsProgramTest, CompetitorAnnouncementAndHeaderViewsOpenWholeAndFollowAChange)
{
    using namespace records;
    CBaseRun race;
    race.m_id = kRaceRun;
    race.m_name = "Race";
    race.m_eventId = kRaceEvent;
    race.m_type = CBaseRun::kTypeRace;
    race.m_raceDistance = 20;
    std::vector<std::string> steps = {
        SendTo("A", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResults, TRACK_ADD, TrackHex("Ring")),
        Wait("A", TRACK_ADD),
        SendTo("A", kResults, EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kRaceTrack)),
        Wait("A", EVENT_ADD),
        SendTo("A", kResults, RUN_ADD, FormHex(race)),
        Wait("A", RUN_ADD),
        SendTo("A", kResults, EVENT_SUBSCRIBE, U32Hex(kRaceEvent)),
        Wait("A", EVENT_SUBSCRIBE),
        SendTo("A", kResults, COMPETITOR_ADD,
               CompetitorsHex(kRaceEvent, {EventCompetitor(0, "11", "GT", "Ax"), EventCompetitor(1, "12", "GT", "Bo"),
                                           EventCompetitor(2, "15", "LMP", "Cy")})),
        Wait("A", COMPETITOR_ADD),
        SendTo("A", kResults, RUN_SUBSCRIBE, U32Hex(kRaceRun)),
        Wait("A", RUN_SUBSCRIBE),
    };
    // Flag bytes 0x00 to 0x04: official, high priority, both, and no date and time shown.
    for (uint8_t flags = 0; flags < 5; ++flags) {
        steps.push_back(SendTo("A", kResults, ANNOUNCEMENT_ADD, AnnouncementHex(flags)));
        steps.push_back(Wait("A", ANNOUNCEMENT_ADD));
    }
    const struct {
        uint32_t key;
        const char* name;
        uint32_t owner;
    } views[] = {
        {1, "lgView_Competitors", kRaceEvent},       {2, "lgView_CompetitorClass", kRaceEvent},
        {3, "lgView_Announcements", kRaceRun},       {4, "lgView_OfficialMessage", kRaceRun},
        {5, "lgView_RaceControlMessages", kRaceRun}, {6, "lgView_PrintHeader", kRaceRun},
    };
    for (const auto& v : views) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", v.owner);
        steps.push_back(SendTo("B", kResults, kViewLayout, ViewRequest(v.name, v.key, parameters)));
        steps.push_back(Wait("B", kViewAllRows));
    }
    // Bo becomes Bonn; Cy, the only LMP, leaves: the competitor row goes, and so does his class.
    steps.push_back(
        SendTo("A", kResults, COMPETITOR_MODIFY, CompetitorsHex(kRaceEvent, {EventCompetitor(1, "12", "GT", "Bonn")})));
    steps.push_back(Wait("B", kViewRowsChanged));
    steps.push_back(SendTo("A", kResults, COMPETITOR_DELETE, U32Hex(kRaceEvent) + U32Hex(1) + U32Hex(2)));
    steps.push_back(Wait("B", kViewRowsRemoved));
    steps.push_back(Wait("B", kViewRowsRemoved));

    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    // Each view as it opened: one layout and every row in one message.
    const struct {
        uint32_t key;
        std::vector<uint32_t> listed;
    } opened[] = {
        {1, {0, 1, 2}},
        {3, {0, 1, 2, 3, 4}},
        {4, {1, 3}},        // official: bit 0
        {5, {0, 2, 3, 4}},  // race control: the rest, and 0x03 in all three
    };
    for (const auto& o : opened) {
        SCOPED_TRACE(o.key);
        auto layouts = Received(lines, "B", kViewLayout, o.key);
        auto rows = Received(lines, "B", kViewAllRows, o.key);
        ASSERT_EQ(layouts.size(), 1u);
        ASSERT_EQ(rows.size(), 1u);
        CClientViewCopy copy;
        ASSERT_TRUE(copy.Apply(*layouts[0]));
        EXPECT_EQ(ExpectRowsWalkLayout(*rows[0], LayoutTypes(*layouts[0])), static_cast<uint32_t>(o.listed.size()));
        ASSERT_TRUE(copy.Apply(*rows[0]));
        std::vector<uint32_t> ids;
        for (const CTTViewRow* row : copy.view.GetOrderedRows())
            ids.push_back(row->GetId());
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, o.listed);
    }
    // The announcements, followed to the end: nothing else came to them.
    for (uint32_t key : {3u, 4u, 5u}) {
        CClientViewCopy copy;
        EXPECT_EQ(FollowView(lines, "B", key, copy), (std::vector<uint16_t>{kViewLayout, kViewAllRows})) << key;
        if (key == 3) {
            EXPECT_EQ(copy.Text(3, "lgHeader_Text"), "Flags 3");
            EXPECT_EQ(copy.Text(3, "lgHeader_Priority"), "3");
            EXPECT_NE(copy.Text(3, "lgHeader_Time"), "");
            EXPECT_NE(copy.Text(3, "lgHeader_Date"), "");
        }
        if (key != 4) {
            // 0x04: no date and time texts, the time kept.
            EXPECT_EQ(copy.Text(4, "lgHeader_Date"), "") << key;
            EXPECT_EQ(copy.Text(4, "lgHeader_Time"), "") << key;
            ASSERT_NE(copy.Cell(4, "lgHeader_Time"), nullptr);
            EXPECT_GT(copy.Cell(4, "lgHeader_Time")->GetInt64(), 0) << key;
        }
    }

    // The competitor view: the change, then the removal.
    CClientViewCopy competitors;
    EXPECT_EQ(FollowView(lines, "B", 1, competitors),
              (std::vector<uint16_t>{kViewLayout, kViewAllRows, kViewRowsChanged, kViewRowsRemoved}));
    ASSERT_EQ(competitors.view.GetRowCount(), 2);
    EXPECT_EQ(competitors.Text(0, "lgHeader_Last_Name"), "Ax");
    EXPECT_EQ(competitors.Text(1, "lgHeader_Last_Name"), "Bonn");

    // The classes: GT with two, LMP gone with its only competitor.
    CClientViewCopy classes;
    const std::vector<uint16_t> classMessages = FollowView(lines, "B", 2, classes);
    ASSERT_GE(classMessages.size(), 2u);
    EXPECT_EQ(classMessages.back(), kViewRowsRemoved);
    std::map<std::string, std::string> counts;
    for (const CTTViewRow* row : classes.view.GetOrderedRows())
        counts[classes.Text(row->GetId(), "lgHeader_Class")] = classes.Text(row->GetId(), "lgHeader_Count");
    EXPECT_EQ(counts, (std::map<std::string, std::string>{{"GT", "2"}}));

    // The print header of the race: event, track, run, and the race's laps.
    CClientViewCopy header;
    EXPECT_EQ(FollowView(lines, "B", 6, header), (std::vector<uint16_t>{kViewLayout, kViewAllRows}));
    ASSERT_EQ(header.view.GetRowCount(), 4);
    EXPECT_EQ(header.Text(0, "lgHeader_Value1"), "Cup");
    EXPECT_EQ(header.Text(1, "lgHeader_Value3").rfind("Ring ", 0), 0u) << header.Text(1, "lgHeader_Value3");
    EXPECT_EQ(header.Text(2, "lgHeader_Value2"), "Race");
    EXPECT_EQ(header.Text(3, "lgHeader_Value2"),
              TranslateDataText("lgLabel_Race") + " (20 " + TranslateDataText("lgLabel_Laps") + ")");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// Module 5 gives a competitor that comes without a TLA one of its own, "BER" for Anna Maria van
// der Berg; an edit that brings none (a new comment) keeps it, in the competitor view and in what
// module 5 passes on to its clients.
TEST_F(DataSideViewsProgramTest, ACompetitorEditWithoutATlaKeepsTheOneItWasGiven)
{
    using namespace records;
    CBaseCompetitor anna = EventCompetitor(0, "11", "GT", "van der Berg");
    anna.m_firstName = "Anna Maria";
    CBaseCompetitor edited = anna;
    edited.m_comment = "Edited";
    CParameters parameters;
    parameters.SetUInt("UniqueID", kRaceEvent);
    const std::vector<std::string> steps = {
        SendTo("A", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResults, TRACK_ADD, TrackHex("Ring")),
        Wait("A", TRACK_ADD),
        SendTo("A", kResults, EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kRaceTrack)),
        Wait("A", EVENT_ADD),
        SendTo("A", kResults, EVENT_SUBSCRIBE, U32Hex(kRaceEvent)),
        Wait("A", EVENT_SUBSCRIBE),
        SendTo("A", kResults, COMPETITOR_ADD, CompetitorsHex(kRaceEvent, {anna})),
        Wait("A", COMPETITOR_ADD),
        SendTo("B", kResults, kViewLayout, ViewRequest("lgView_Competitors", 1, parameters)),
        Wait("B", kViewAllRows),
        SendTo("A", kResults, COMPETITOR_MODIFY, CompetitorsHex(kRaceEvent, {edited})),
        Wait("A", COMPETITOR_MODIFY),
        Wait("B", kViewRowsChanged),
    };
    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_EQ(lines.back(), "DONE");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");

    CClientViewCopy before;
    CopyBefore(lines, "B", 1, kViewRowsChanged, before);
    EXPECT_EQ(before.Text(0, "lgHeader_Label"), "BER");
    CClientViewCopy after;
    FollowView(lines, "B", 1, after);
    EXPECT_EQ(after.Text(0, "lgHeader_Comment"), "Edited");
    EXPECT_EQ(after.Text(0, "lgHeader_Label"), "BER");
    for (const uint16_t type : {COMPETITOR_ADD, COMPETITOR_MODIFY}) {
        const std::vector<CBaseCompetitor> told = CompetitorsOf(Payload(lines, "A", type, kResults));
        ASSERT_EQ(told.size(), 1u) << type;
        EXPECT_EQ(told[0].m_tla, "BER") << type;
    }
}

// A competitor of the owner with its registration; each container numbers its competitors from 0.
CBaseCompetitor Entrant(const std::string& number, const std::string& cls, const std::string& lastName,
                        const std::string& registration, uint32_t id = 0)
{
    CBaseCompetitor c = records::Competitor(number, registration, 1000 + static_cast<uint32_t>(std::stoul(number)));
    c.m_id = id;
    c.m_class = cls;
    c.m_lastName = lastName;
    return c;
}

std::string DeleteHex(uint32_t owner, uint32_t id)
{
    return records::U32Hex(owner) + records::U32Hex(1) + records::U32Hex(id);
}

// Each row's text in the column by the row's text in the key column.
std::map<std::string, std::string> ByColumn(const CClientViewCopy& copy, const char* key, const char* column)
{
    std::map<std::string, std::string> texts;
    for (const CTTViewRow* row : copy.view.GetOrderedRows())
        texts[copy.Text(row->GetId(), key)] = copy.Text(row->GetId(), column);
    return texts;
}

TEST_F(DataSideViewsProgramTest, CompetitorViewsFilterCountAndMergeTheCompetitorsClientsChange)
{
    using records::CompetitorsHex;
    using records::EventHex;
    using records::TrackHex;
    using records::U32Hex;
    constexpr uint32_t kCup = kRaceEvent;
    constexpr uint32_t kHeats = 0x80000002;
    constexpr uint32_t kHeat1 = 0x40000001;
    // Cup's entry list with a placeholder of the class Junior; its group Heats and the group's
    // run Heat 1 share registrations: R12 in Cup and Heats, R21 in Heats and Heat 1.
    std::vector<std::string> steps = BuildStore({
        {TRACK_ADD, TrackHex("Ring")},
        {EVENT_ADD, EventHex(0, "Cup", 0, CBaseEvent::kNone, kRaceTrack)},
        {EVENT_ADD, EventHex(0, "Heats", 0, kCup, kRaceTrack)},
        {RUN_ADD, RunHexOf(SRunOf{0, kHeats, "Heat 1"})},
        {EVENT_SUBSCRIBE, U32Hex(kCup)},
        {COMPETITOR_ADD,
         CompetitorsHex(kCup, {Entrant("11", "GT", "Ax", "R11"), Entrant("12", "GT", "Bo", "R12"),
                               Entrant("15", "LMP", "Cy", "R15"), Entrant("16", "Junior", kClassPlaceholder, "")})},
        {EVENT_SUBSCRIBE, U32Hex(kHeats)},
        {COMPETITOR_ADD, CompetitorsHex(kHeats, {Entrant("21", "GT", "Ed", "R21"), Entrant("12", "LMP", "Bo", "R12")})},
        {RUN_SUBSCRIBE, U32Hex(kHeat1)},
        {COMPETITOR_ADD,
         CompetitorsHex(kHeat1, {Entrant("22", "GT", "Fi", "R22"), Entrant("21", "GT", "Eddie", "R21")})},
    });
    const auto params = [](uint32_t id, const char* key = nullptr, const char* value = nullptr) {
        CParameters p;
        p.SetUInt("UniqueID", id);
        if (key != nullptr)
            p.SetString(key, value);
        return p;
    };
    Append(steps, OpenView("B", "lgView_Competitors", 1, params(kCup, "FilterCompetitors", "1,2")));
    Append(steps, OpenView("B", "lgView_Competitors", 2, params(kCup)));
    Append(steps, OpenView("B", "lgView_CompetitorClass", 3, params(kCup)));
    Append(steps, OpenView("B", "lgView_EventCompetitors", 4, params(kCup)));
    Append(steps, OpenView("B", "lgView_CombinedCompetitors", 5, params(kHeat1)));
    Append(steps, OpenView("B", "lgView_EventClass", 6, params(kCup)));
    // Cy, the only LMP of Cup, leaves and comes back: out of both competitor views (the filtered
    // one holds id 2) and his class row goes; back, he is in the unfiltered view and the class
    // has a row again. The other class rows are sent as changed each time.
    Change(steps, COMPETITOR_DELETE, DeleteHex(kCup, 2),
           {kViewRowsRemoved, kViewRowsRemoved, kViewRowsChanged, kViewRowsRemoved});
    Change(steps, COMPETITOR_ADD, CompetitorsHex(kCup, {Entrant("15", "LMP", "Cy", "R15")}),
           {kViewRowsAdded, kViewRowsAdded, kViewRowsChanged});
    // Changes of Heats and Heat 1: the event-competitor view is resent whole each time; the
    // combined view follows by registration and sends only the rows that changed.
    Change(steps, COMPETITOR_MODIFY, CompetitorsHex(kHeat1, {Entrant("22", "GT", "Fiona", "R22", 0)}),
           {kViewAllRows, kViewRowsChanged});
    Change(steps, COMPETITOR_DELETE, DeleteHex(kHeat1, 1), {kViewAllRows, kViewRowsChanged});
    Change(steps, COMPETITOR_DELETE, DeleteHex(kHeats, 1), {kViewAllRows, kViewRowsRemoved});
    Change(steps, COMPETITOR_ADD, CompetitorsHex(kHeat1, {Entrant("23", "GT", "Gus", "R23")}),
           {kViewAllRows, kViewRowsAdded});
    // Another view of Cup attaches to competitors already held: it gets them, the views already
    // open get nothing more.
    Append(steps, OpenView("B", "lgView_Competitors", 7, params(kCup, "FilterClass", "GT")));

    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    using V = std::vector<uint16_t>;
    const struct {
        uint32_t key;
        V messages;
    } views[] = {
        {1, {kViewLayout, kViewAllRows, kViewRowsRemoved}},
        {2, {kViewLayout, kViewAllRows, kViewRowsRemoved, kViewRowsAdded}},
        {3, {kViewLayout, kViewAllRows, kViewRowsChanged, kViewRowsRemoved, kViewRowsAdded, kViewRowsChanged}},
        {4, {kViewLayout, kViewAllRows, kViewAllRows, kViewAllRows, kViewAllRows, kViewAllRows}},
        {5, {kViewLayout, kViewAllRows, kViewRowsChanged, kViewRowsChanged, kViewRowsRemoved, kViewRowsAdded}},
        {6, {kViewLayout, kViewAllRows}},
        {7, {kViewLayout, kViewAllRows}},
    };
    std::map<uint32_t, CClientViewCopy> copies;
    for (const auto& v : views)
        EXPECT_EQ(FollowView(lines, "B", v.key, copies[v.key]), v.messages) << v.key;

    // "FilterCompetitors" 1,2 keeps Bo once Cy left; the placeholder is never listed.
    EXPECT_EQ(RowIds(copies[1]), (std::vector<uint32_t>{1}));
    EXPECT_EQ(ByColumn(copies[2], "lgHeader_Last_Name", "lgHeader_Class"),
              (std::map<std::string, std::string>{{"Ax", "GT"}, {"Bo", "GT"}, {"Cy", "LMP"}}));
    EXPECT_EQ(RowIds(copies[7]), (std::vector<uint32_t>{0, 1}));

    // The classes: Junior with its placeholder only, LMP back under a new id.
    CClientViewCopy& classes = copies[3];
    EXPECT_EQ(ByColumn(classes, "lgHeader_Class", "lgHeader_Count"),
              (std::map<std::string, std::string>{{"GT", "2"}, {"Junior", "0"}, {"LMP", "1"}}));
    CClientViewCopy classesAtOpening;
    CopyBefore(lines, "B", 3, kViewRowsChanged, classesAtOpening);
    const auto idOf = [](const CClientViewCopy& copy, const std::string& cls) {
        for (const CTTViewRow* row : copy.view.GetOrderedRows())
            if (copy.Text(row->GetId(), "lgHeader_Class") == cls)
                return static_cast<int64_t>(row->GetId());
        return int64_t{-1};
    };
    ASSERT_NE(idOf(classesAtOpening, "LMP"), -1);
    EXPECT_NE(idOf(classes, "LMP"), idOf(classesAtOpening, "LMP"));
    EXPECT_EQ(RowIds(classes).size(), 3u);

    // Heat 1's two, then Heats' own; fresh row ids each time.
    CClientViewCopy& entries = copies[4];
    EXPECT_EQ(RowIds(entries), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(ByColumn(entries, "lgHeader_Last_Name", "lgHeader_Run"),
              (std::map<std::string, std::string>{{"Fiona", "Heat 1"}, {"Gus", "Heat 1"}, {"Ed", ""}}));

    // Combined: Heats' R12 went, the run's R21 gave way to the event's; R23 came under an id of
    // its own.
    CClientViewCopy combinedAtOpening;
    CopyBefore(lines, "B", 5, kViewRowsChanged, combinedAtOpening);
    EXPECT_EQ(ByColumn(combinedAtOpening, "lgHeader_Car_RegNumber", "lgHeader_Run_or_Group"),
              (std::map<std::string, std::string>{{"R12", "Heats"}, {"R21", "Heat 1"}, {"R22", "Heat 1"}}));
    CClientViewCopy& combined = copies[5];
    EXPECT_EQ(ByColumn(combined, "lgHeader_Car_RegNumber", "lgHeader_Run_or_Group"),
              (std::map<std::string, std::string>{{"R21", "Heats"}, {"R22", "Heat 1"}, {"R23", "Heat 1"}}));
    EXPECT_EQ(ByColumn(combined, "lgHeader_Car_RegNumber", "lgHeader_Last_Name"),
              (std::map<std::string, std::string>{{"R21", "Ed"}, {"R22", "Fiona"}, {"R23", "Gus"}}));
    EXPECT_EQ(RowIds(combined).size(), 3u);

    // Event classes count each registration once, in the class it was first counted in: Bo's
    // R12 in GT; the placeholder without registration not at all.
    EXPECT_EQ(ByColumn(copies[6], "lgHeader_Class", "lgHeader_Competitor_Count"),
              (std::map<std::string, std::string>{{"GT", "3"}, {"LMP", "1"}}));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// --- The schedule and the print views in the user's locale and zone ----------------------------

// 2024-03-05 10:00 and 2024-03-06 09:00 UTC: 11:00 and 10:00 in the server's zone, one hour east.
constexpr uint32_t kDay1 = 1709632800;
constexpr uint32_t kDay2 = 1709715600;

TEST_F(DataSideViewsProgramTest, ScheduleAndPrintViewsWriteTheUsersLocaleAndZone)
{
    using records::EventHex;
    using records::U32Hex;
    TempFolder locales("locales");
    const std::string localePath = GenerateLocale(locales.Path(), "en_US");
    if (localePath.empty())
        GTEST_SKIP() << "no locale sources: install the package locales";
    // The server's user writes dates as 03/05/2024 and times on a 12-hour clock.
    const std::map<std::string, std::string> user = {
        {"LOCPATH", localePath}, {"LC_ALL", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}, {"TZ", "CET-1"}};
    constexpr uint32_t kCup = kRaceEvent;
    constexpr uint32_t kHeats = 0x80000002;
    constexpr uint32_t kHeat1 = 0x40000001, kHeat2 = 0x40000002, kFinal = 0x40000003;
    CBaseEvent cup;
    cup.m_name = "Cup";
    cup.m_trackId = kRaceTrack;
    cup.m_textLines = {"Line 0", "Line 1", "Line 2", "", "Line 4"};
    // Heat 1 and Heat 2 of the group at the same time on the first day, the final on the next.
    std::vector<std::string> steps = BuildStore({
        {TRACK_ADD, TrackHexOf(0, "Ring", CBaseTrack::kFlagMiles, 1.2)},
        {EVENT_ADD, records::FormHex(cup)},
        {EVENT_ADD, EventHex(0, "Heats", 0, kCup, kRaceTrack)},
        {RUN_ADD, RunHexOf(SRunOf{0, kHeats, "Heat 1", CBaseRun::kDefaultFlags, kDay1, 1})},
        {RUN_ADD, RunHexOf(SRunOf{0, kHeats, "Heat 2", CBaseRun::kDefaultFlags, kDay1, CBaseRun::kNoDistance})},
        {RUN_ADD, RunHexOf(SRunOf{0, kCup, "Final", CBaseRun::kDefaultFlags, kDay2, 20})},
    });
    CParameters schedule;
    schedule.SetUInt("UniqueID", kCup);
    Append(steps, OpenView("B", "lgView_EventSchedule", 1, schedule));
    const std::string lap = TranslateDataText("lgLabel_Result_Of_Lap");
    const struct {
        std::vector<std::pair<const char*, const char*>> parameters;
        std::string info;
    } rules[] = {
        {{{"LeadLap", "5"}, {"ClassFilter", "GT"}, {"Report", "Grid"}}, lap + ": 5 (GT)"},
        {{{"LeadLap", "5"}}, lap + ": 5"},
        {{{"Report", "Grid"}, {"ClassFilter", "GT"}}, "Grid (GT)"},
        {{{"Report", "Grid"}}, "Grid"},
        {{{"ClassFilter", "GT"}}, "GT"},
        {{}, TranslateDataText("lgLabel_Race") + " (20 " + TranslateDataText("lgLabel_Laps") + ")"},
    };
    uint32_t key = 10;
    for (const auto& rule : rules) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", kFinal);
        for (const auto& [name, value] : rule.parameters)
            parameters.SetString(name, value);
        Append(steps, OpenView("B", "lgView_PrintHeader", key++, parameters));
    }
    CParameters database;
    database.SetUInt("UniqueID", 0x80000000);
    Append(steps, OpenView("B", "lgView_PrintEventHeader", 2, database));
    CParameters final;
    final.SetUInt("UniqueID", kFinal);
    Append(steps, OpenView("B", "lgView_PrintFooter", 3, final));

    std::unique_ptr<ChildProgram> server = StartServer("server", user);
    const int64_t before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::vector<std::string> lines = RunClient(steps);
    const int64_t after =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    // The schedule: the higher id first at equal times; the first row of each day carries the
    // key of its date line.
    CClientViewCopy runs;
    FollowView(lines, "B", 1, runs);
    std::vector<uint32_t> order;
    std::vector<uint32_t> values;
    for (const CTTViewRow* row : runs.view.GetOrderedRows()) {
        order.push_back(row->GetId());
        values.push_back(row->GetGroup());
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{kHeat2, kHeat1, kFinal}));
    EXPECT_EQ(values, (std::vector<uint32_t>{3, 0, 5}));
    EXPECT_EQ(runs.view.GetInfoTexts(), (std::map<int32_t, std::string>{{3, "03/05/2024"}, {5, "03/06/2024"}}));
    EXPECT_EQ(runs.Text(kHeat1, "lgHeader_DateTime"), "11:00 AM");
    EXPECT_EQ(runs.Text(kFinal, "lgHeader_DateTime"), "10:00 AM");
    EXPECT_EQ(runs.Text(kHeat1, "lgHeader_RaceDistance"), "1 Lap");
    EXPECT_EQ(runs.Text(kHeat2, "lgHeader_RaceDistance"), "-");
    EXPECT_EQ(runs.Text(kFinal, "lgHeader_RaceDistance"), "20 Laps");

    // The header: the first race-info rule that applies, under the event, its track in miles and
    // the run with its date.
    key = 10;
    for (const auto& rule : rules) {
        SCOPED_TRACE(key);
        CClientViewCopy header;
        EXPECT_EQ(FollowView(lines, "B", key++, header), (std::vector<uint16_t>{kViewLayout, kViewAllRows}));
        ASSERT_EQ(header.view.GetRowCount(), 4);
        EXPECT_EQ(header.Text(3, "lgHeader_Value2"), rule.info);
        EXPECT_EQ(header.Text(0, "lgHeader_Value1"), "Cup");
        EXPECT_EQ(header.Text(1, "lgHeader_Value2"), "Cup");
        EXPECT_EQ(header.Text(1, "lgHeader_Value3"), "Ring 1.200 " + TranslateDataText("lgCombo_Miles"));
        EXPECT_EQ(header.Text(2, "lgHeader_Value2"), "Final");
        EXPECT_EQ(header.Text(2, "lgHeader_Value3"), "03/06/2024 10:00 AM");
    }
    CClientViewCopy databaseHeader;
    FollowView(lines, "B", 2, databaseHeader);
    ASSERT_EQ(databaseHeader.view.GetRowCount(), 4);
    EXPECT_EQ(databaseHeader.Text(0, "lgHeader_Value1"), TranslateDataText("lgLabel_Competitor_Database"));

    // The footer: lines 0, 1, 2 and 4 of the root event, then the moment of printing in the
    // user's words and the server's zone.
    CClientViewCopy footer;
    FollowView(lines, "B", 3, footer);
    ASSERT_EQ(footer.view.GetRowCount(), 5);
    const char* const texts[] = {"Line 0", "Line 1", "Line 2", "Line 4"};
    for (uint32_t row = 0; row < 4; ++row)
        EXPECT_EQ(footer.Text(row, "lgFooter_Value2"), texts[row]) << row;
    EnvironmentGuard locale("LOCPATH", localePath);
    locale_t english = newlocale(LC_ALL_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(english, static_cast<locale_t>(0));
    const std::string printed = footer.Text(4, "lgFooter_Value1");
    bool within = false;
    for (int64_t second = before - 1; second <= after + 1 && !within; ++second) {
        const std::time_t local = static_cast<std::time_t>(second + 3600);
        std::tm moment{};
        gmtime_r(&local, &moment);
        char text[128] = {};
        strftime_l(text, sizeof text, "%a %d %b %Y %r", &moment, english);
        within = printed.rfind(TranslateDataText("lgLabel_Printed") + " " + text, 0) == 0;
    }
    freelocale(english);
    EXPECT_TRUE(within) << printed;
    // The user's "%c" names the zone: the server's, not UTC.
    EXPECT_TRUE(printed.ends_with(" CET")) << printed;
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// --- The practice views with passings of module 3 ------------------------------------------

using records::DecoderPassingsHex;
using records::TransponderText;

TEST_F(DataSideViewsProgramTest, PracticeViewsFollowTheDecoderPassingsOfModuleThree)
{
    using namespace std::chrono_literals;
    EnableKorConnection(environment);
    KeepPracticeRowsADay(environment);
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::unique_ptr<PeerProcess> decoder = StartDecoderStandIn(environment.kernelPort);
    ASSERT_NE(decoder, nullptr);

    const std::vector<std::string> opening = {
        SendTo("A", kResults, kViewLayout, ViewRequest("lgView_PracticeTop", 1)),  Wait("A", kViewAllRows),
        SendTo("B", kResults, kViewLayout, ViewRequest("lgView_Practice", 2)),     Wait("B", kViewAllRows),
        SendTo("B", kResults, kViewLayout, ViewRequest("lgView_PracticeInfo", 3)), Wait("B", kViewAllRows),
    };
    std::vector<std::string> steps = opening;
    // Twelve passings: a slot change each; eleven new rows; the info row with every passing.
    for (int i = 0; i < 12; ++i)
        steps.push_back(Wait("A", kViewRowsChanged));
    for (int i = 0; i < 11; ++i)
        steps.push_back(Wait("B", kViewRowsAdded));
    for (int i = 0; i < 14; ++i)
        steps.push_back(Wait("B", kViewRowsChanged));
    std::unique_ptr<ChildProgram> client = StartClient(steps, "client");
    ASSERT_TRUE(client->WaitOut("step " + std::to_string(opening.size() - 1) + " ok\n", 30s)) << client->Out();
    // 20000 to 20009 a second apart fill the ten slots; 20000 laps in 60 s; 20010 then takes the
    // slot of 20001, which passed longest ago.
    const int64_t start = 10 * 3600 * kSec;
    std::vector<std::pair<uint32_t, int64_t>> passings;
    for (uint32_t n = 0; n < 10; ++n)
        passings.emplace_back(20000 + n, start + n * kSec);
    passings.emplace_back(20000, start + 60 * kSec);
    passings.emplace_back(20010, start + 61 * kSec);
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + DecoderPassingsHex(passings)));
    ASSERT_EQ(client->WaitExit(40s), 0) << client->Out() << client->Err();
    const std::vector<std::string> lines = Lines(client->Out());
    ASSERT_EQ(lines.back(), "DONE");

    CClientViewCopy top;
    FollowView(lines, "A", 1, top);
    ASSERT_EQ(top.view.GetRowCount(), 10);
    EXPECT_EQ(top.Text(0, "lgHeader_Transponder"), TransponderText(20000));
    EXPECT_EQ(top.Text(1, "lgHeader_Transponder"), TransponderText(20010));
    for (uint32_t slot = 2; slot < 10; ++slot)
        EXPECT_EQ(top.Text(slot, "lgHeader_Transponder"), TransponderText(20000 + slot)) << slot;
    EXPECT_EQ(top.Text(0, "lgHeader_LastTm"), "1:00.0");
    EXPECT_EQ(top.Cell(0, "lgHeader_LastTm")->GetAttribute(), 3);
    EXPECT_EQ(top.Text(0, "lgHeader_Laps"), "1");

    CClientViewCopy practice;
    FollowView(lines, "B", 2, practice);
    EXPECT_EQ(practice.view.GetRowCount(), 11);
    EXPECT_EQ(practice.Text(20010, "lgHeader_DisplayName"), TransponderText(20010));
    CClientViewCopy info;
    FollowView(lines, "B", 3, info);
    EXPECT_EQ(info.Text(0, "lgHeader_BestTm"), "1:00.0");
    EXPECT_EQ(info.Text(0, "lgHeader_BestLapBy"), TransponderText(20000));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
