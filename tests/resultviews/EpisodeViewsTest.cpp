// The views of a run's episodes on a live run, in process: flag periods, periods of leadership,
// pit stops and stints under the competitor and class filters, the timeline sequencer and the
// debug lap rows; and that none of them reads the table's freed objects after a full
// recalculation. Every message to client A is walked along its layout first.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/Parameters.h"
#include "server/results/ResultTable.h"
#include "server/views/CompetitorFilter.h"
#include "server/views/DebugLapView.h"
#include "server/views/FlagInfoView.h"
#include "tests/resultviews/ResultRunFixture.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kRecalculateAll = 0x8028;

struct SCrossing {
    uint32_t timeline;
    int seconds;  // after kStart
};

class EpisodeViewsTest : public ResultRunFixture {
public:
    EpisodeViewsTest() { m_clock.Set(kStart + 600 * kSecond); }

    CBasePassing At(uint32_t competitor, uint32_t timeline, int seconds)
    {
        return Make(competitor, timeline, kStart + seconds * kSecond);
    }
    void Crossings(std::vector<CBasePassing>& out, uint32_t competitor, const std::vector<SCrossing>& crossings)
    {
        for (const SCrossing& c : crossings)
            out.push_back(At(competitor, c.timeline, c.seconds));
    }

    // Two GT cars from a green flag at kStart: car 1 (passings 2-6) crosses at 1, 61, 122, 181,
    // 241 s, car 2 (7-11) at 2, 62, 121, 182, 242 s, so 1 leads from lap 1, 2 from lap 2 and 1
    // again from lap 3. Flags: the green (1), a deleted yellow at 70 s (12), a yellow at 130 s
    // (13), an extra flag (special 3) at 190 s (14) and a red at 250 s (15) that lasts.
    std::vector<CBasePassing> FlagRace()
    {
        Entrants({{1, "1", "GT"}, {2, "2", "GT"}});
        std::vector<CBasePassing> p{Flag(kStart, 1)};
        Crossings(p, 1, {{kSF, 1}, {kSF, 61}, {kSF, 122}, {kSF, 181}, {kSF, 241}});
        Crossings(p, 2, {{kSF, 2}, {kSF, 62}, {kSF, 121}, {kSF, 182}, {kSF, 242}});
        CBasePassing deleted = Flag(kStart + 70 * kSecond, 2);
        deleted.m_bits |= CBasePassing::kBitDeleted;
        p.push_back(deleted);
        p.push_back(Flag(kStart + 130 * kSecond, 2));
        p.push_back(Flag(kStart + 190 * kSecond, 1, 3));
        p.push_back(Flag(kStart + 250 * kSecond, 4));
        return p;
    }

    // Cars 12 and 7 (GT) and 15 (Cup) through the pit lane (pit-in, pit lane, pit-out) from a
    // green flag at kStart; 30 (GT, status 4) never crosses. Car 7 stops twice (72-95 s and
    // 205-225 s) and leads, 12 stops once (70-100 s), 15 once (75-105 s) and has just crossed the
    // first split after the finish line.
    std::vector<CBasePassing> PitRace()
    {
        Entrants({{12, "12", "GT"}, {7, "7", "GT"}, {15, "15", "Cup"}, {30, "30", "GT", false, 4}});
        std::vector<CBasePassing> p{Flag(kStart, 1)};
        Crossings(
            p, 12,
            {{kSF, 1}, {kSF, 61}, {kPitIn, 70}, {kPitLane, 80}, {kPitOut, 100}, {kI1, 110}, {kSF, 150}, {kSF, 210}});
        Crossings(p, 7,
                  {{kSF, 2},
                   {kSF, 62},
                   {kPitIn, 72},
                   {kPitLane, 82},
                   {kPitOut, 95},
                   {kSF, 140},
                   {kSF, 200},
                   {kPitIn, 205},
                   {kPitLane, 210},
                   {kPitOut, 225}});
        Crossings(p, 15, {{kSF, 3}, {kSF, 63}, {kPitIn, 75}, {kPitLane, 85}, {kPitOut, 105}, {kSF, 160}, {kI1, 170}});
        return p;
    }

    // The texts of the columns, row by row in the copy's order.
    static std::vector<std::vector<std::string>> Texts(const SViewCopy& view, const std::vector<std::string>& columns)
    {
        std::vector<std::vector<std::string>> rows;
        for (const CTTViewRow* row : view.copy.view.GetOrderedRows()) {
            std::vector<std::string> texts;
            for (const std::string& column : columns)
                texts.push_back(view.Text(row->GetId(), column));
            rows.push_back(texts);
        }
        return rows;
    }
    int m_reloads = 0;

    static std::vector<std::pair<std::string, std::string>> KeysAndCaptions(const SViewCopy& view)
    {
        std::vector<std::pair<std::string, std::string>> columns;
        for (int i = 0; i < view.copy.view.GetColumnCount(); ++i)
            columns.emplace_back(view.copy.view.GetColumn(i)->GetKey(), view.copy.view.GetColumn(i)->GetCaption());
        return columns;
    }
    // Every view message to client A since the last Clear applied to the copy of its key, after
    // the layout self-check; the types each copy got. Clears.
    std::map<uint32_t, std::vector<uint16_t>> Route(const std::vector<SViewCopy*>& views)
    {
        std::map<uint32_t, std::vector<uint16_t>> types;
        for (CMessage* m : SentTo(kClientA)) {
            if (m->GetType() < kViewLayout || m->GetType() > kViewRowsRemoved)
                continue;
            m->Rewind();
            uint32_t key = 0;
            m->Read(key);
            m->Rewind();
            auto view = std::find_if(views.begin(), views.end(), [key](const SViewCopy* v) { return v->key == key; });
            if (view == views.end()) {
                ADD_FAILURE() << "a message for key " << key;
                continue;
            }
            if (m->GetType() == kViewLayout)
                (*view)->types = LayoutTypes(*m);
            else
                ExpectRowsWalkLayout(*m, (*view)->types);
            EXPECT_TRUE((*view)->copy.Apply(*m)) << m->GetType();
            types[key].push_back(m->GetType());
        }
        Clear();
        return types;
    }
    // The run's passings again, as after a setting that makes the table fetch them anew: the
    // table rebuilds and tells its views action 0.
    void Reload(const std::vector<CBasePassing>& passings)
    {
        Deliver(FromDataManager(SETTING_ADD, [&](CMessage& m) {
            m.WriteText("strength_low").WriteText(std::to_string(40 + m_reloads++));
        }));
        Load(passings);
    }
    static std::vector<uint32_t> Ids(const SViewCopy& view)
    {
        std::vector<uint32_t> ids;
        for (const CTTViewRow* row : view.copy.view.GetOrderedRows())
            ids.push_back(row->GetId());
        return ids;
    }
};

// --- Flag periods ------------------------------------------------------------------------

TEST_F(EpisodeViewsTest, FlagPeriodsEndAtTheNextFlagThatIsNotDeleted)
{
    auto view = OpenRun("lgView_FlagInfo", RunParams(), FlagRace());
    const std::vector<std::string> columns = {"lgHeader_Flag",    "lgHeader_Begin",   "lgHeader_End",
                                              "lgHeader_TotalTm", "lgHeader_LeadLap", "lgHeader_TotalLaps",
                                              "lgHeader_Deleted", "lgHeader_RMFlags"};
    const std::string green = CBaseViewRow::GetFlagName(1);
    const std::string yellow = CBaseViewRow::GetFlagName(2);
    const std::string red = CBaseViewRow::GetFlagName(4);
    // The green ends at the yellow, not at the deleted one; the deleted one is listed and ends
    // there too; the yellow ends at the extra flag, which has no row; the red lasts.
    EXPECT_EQ(Ids(*view), (std::vector<uint32_t>{1, 12, 13, 15}));
    EXPECT_EQ(Texts(*view, columns), (std::vector<std::vector<std::string>>{
                                         {green, "10:00:00.0", "10:02:10.0", "2:10.0", "0", "2", "0", "65552"},
                                         {yellow, "10:01:10.0", "10:02:10.0", "1:00.0", "1", "1", "1", "131089"},
                                         {yellow, "10:02:10.0", "10:03:10.0", "1:00.0", "2", "1", "0", "131088"},
                                         {red, "10:04:10.0", "", "", "4", "-", "0", "262160"},
                                     }));

    // Only a changed flag count or action 2 rebuilds, and then every row goes as 0x8024.
    struct SStep {
        const char* name;
        std::function<void()> apply;
        std::vector<uint16_t> sent;
        size_t rows;
    };
    const SStep steps[] = {
        {"a competitor added (action 1)",
         [&] {
             SendCompetitors(COMPETITOR_ADD, kOwnRun, {Entrant({3, "3", "GT"})});
         },
         {},
         4},
        {"a lap (action 2)", [&] { Add({At(2, kSF, 302)}); }, {kViewAllRows}, 4},
        {"a green flag ends the red", [&] { Add({Flag(kStart + 310 * kSecond, 1)}); }, {kViewAllRows}, 5},
    };
    for (const SStep& s : steps) {
        SCOPED_TRACE(s.name);
        s.apply();
        EXPECT_EQ(Follow(*view), s.sent);
        EXPECT_EQ(static_cast<size_t>(view->Rows()), s.rows);
    }
    EXPECT_EQ(Texts(*view, {"lgHeader_End", "lgHeader_TotalTm", "lgHeader_TotalLaps"})[3],
              (std::vector<std::string>{"10:05:10.0", "1:00.0", "0"}));  // no laps count under the red
}

TEST_F(EpisodeViewsTest, FlagKindNames)
{
    const std::pair<uint32_t, const char*> cases[] = {{0, "lgLabel_Normal_Flag"}, {1, "lglabel_White_Flag"},
                                                      {2, "lgLabel_Finish_Flag"}, {3, "lgLabel_Extra_Flag"},
                                                      {4, "lgText_Unknown"},      {0x103, "lgLabel_Extra_Flag"}};
    for (const auto& [kind, key] : cases)
        EXPECT_EQ(CFlagInfoViewRow::GetFlagKindName(kind), TranslateDataText(key)) << kind;
}

// --- Periods of leadership ---------------------------------------------------------------

TEST_F(EpisodeViewsTest, LeaderRowsEndAtTheNextLeaderOrAtTheLeadersOwnValues)
{
    // Nothing while the table has no new leader: only the green flag is in.
    const std::vector<CBasePassing> race = FlagRace();
    Clear();
    Deliver(FromClient(kClientA, kViewLayout, ViewKey("lgView_LeaderInfo", 1, RunParams())));
    SViewCopy empty;
    empty.key = 1;
    Load({race[0]});
    EXPECT_EQ(Follow(empty), (std::vector<uint16_t>{kViewLayout}));

    Reload(race);
    EXPECT_EQ(Follow(empty), (std::vector<uint16_t>{kViewAllRows}));
    const std::vector<std::string> columns = {"lgHeader_No",        "lgHeader_FromLap",   "lgHeader_From_Elapsed_Tm",
                                              "lgHeader_Begin_TOD", "lgHeader_ToLap",     "lgHeader_To_Elapsed_Tm",
                                              "lgHeader_End_TOD",   "lgHeader_TotalLaps", "lgHeader_TotalTm"};
    // Row 2 is the current leader's: it ends at his own laps, total time and last crossing.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "1", "1:01.0", "10:01:01.0", "1", "2:01.0", "10:02:01.0", "1", "1:00.0"},
        {"2", "2", "2:01.0", "10:02:01.0", "2", "3:01.0", "10:03:01.0", "1", "1:00.0"},
        {"1", "3", "3:01.0", "10:03:01.0", "4", "4:01.0", "10:04:01.0", "2", "1:00.0"},
    };
    EXPECT_EQ(Ids(empty), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(Texts(empty, columns), expected);

    // A class filter is not applied to leaders.
    auto filtered = Open("lgView_LeaderInfo", RunParams({{"ClassFilter", "Cup"}}), 2);
    EXPECT_EQ(Texts(*filtered, columns), expected);

    // Only action 0 rebuilds: a lap changes nothing, a reload replaces the rows with as many.
    Add({At(2, kSF, 302)});
    EXPECT_TRUE(Route({&empty, filtered.get()}).empty());
    Reload(race);
    using Sent = std::map<uint32_t, std::vector<uint16_t>>;
    EXPECT_EQ(Route({&empty, filtered.get()}), (Sent{{1, {kViewAllRows}}, {2, {kViewAllRows}}}));
    EXPECT_EQ(Ids(empty), (std::vector<uint32_t>{0, 1, 2}));
}

// --- Pit stops and stints ----------------------------------------------------------------

TEST_F(EpisodeViewsTest, PitStopsAndStintsFollowTheCompetitorAndClassFilters)
{
    auto pits = OpenRun("lgView_PitInfo", RunParams(), PitRace());
    auto stints = Open("lgView_TrackResult", RunParams(), 2);

    // Classification order (7, 12, 15), each car's stops and stints in its own order.
    EXPECT_EQ(Texts(*pits, {"lgHeader_No", "lgHeader_TimeOfDay", "lgHeader_LeadLap", "lgHeader_Lap",
                            "lgHeader_Pit_Sec_4", "lgHeader_Pit_Sec_5"}),
              (std::vector<std::vector<std::string>>{
                  {"7", "10:01:02.0", "1", "1", "23.0", "13.0"},
                  {"7", "10:03:20.0", "3", "3", "20.0", "15.0"},
                  {"12", "10:01:01.0", "1", "1", "30.0", "20.0"},
                  {"15", "10:01:03.0", "1", "1", "30.0", "20.0"},
              }));
    EXPECT_EQ(Ids(*pits), (std::vector<uint32_t>{0, 1, 2, 3}));
    // A stint that still runs has the end lap "-" and no end or stint time.
    EXPECT_EQ(Texts(*stints, {"lgHeader_Stint", "lgHeader_No", "lgHeader_StartLap", "lgHeader_StartTime",
                              "lgHeader_EndLap", "lgHeader_EndTime", "lgHeader_StintTime"}),
              (std::vector<std::vector<std::string>>{
                  {"1", "7", "0", "10:00:00.0", "1", "10:01:12.0", "1:12.0"},
                  {"2", "7", "1", "10:01:35.0", "3", "10:03:25.0", "1:50.0"},
                  {"3", "7", "3", "10:03:45.0", "-", "", ""},
                  {"1", "12", "0", "10:00:00.0", "1", "10:01:10.0", "1:10.0"},
                  {"2", "12", "1", "10:01:40.0", "-", "", ""},
                  {"1", "15", "0", "10:00:00.0", "1", "10:01:15.0", "1:15.0"},
                  {"2", "15", "1", "10:01:45.0", "-", "", ""},
              }));

    struct SCase {
        const char* name;
        CParameters parameters;
        std::vector<std::string> pitNumbers;
        std::vector<std::string> stintNumbers;
    };
    const SCase cases[] = {
        {"an empty filter lists everybody",
         RunParams({{"FilterCompetitors", ""}}),
         {"7", "7", "12", "15"},
         {"7", "7", "7", "12", "12", "15", "15"}},
        {"12,7 in the table's order",
         RunParams({{"FilterCompetitors", "12,7"}}),
         {"7", "7", "12"},
         {"7", "7", "7", "12", "12"}},
        {"a piece that is no number is id 0", RunParams({{"FilterCompetitors", "15,x"}}), {"15"}, {"15", "15"}},
        {"class GT", RunParams({{"ClassFilter", "GT"}}), {"7", "7", "12"}, {"7", "7", "7", "12", "12"}},
        {"the class exactly, not a prefix", RunParams({{"ClassFilter", "G"}}), {}, {}},
        {"both filters", RunParams({{"ClassFilter", "Cup"}, {"FilterCompetitors", "12,15"}}), {"15"}, {"15", "15"}},
    };
    uint32_t key = 10;
    std::vector<std::unique_ptr<SViewCopy>> filtered;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pitCopy = Open("lgView_PitInfo", c.parameters, key++);
        auto stintCopy = Open("lgView_TrackResult", c.parameters, key++);
        std::vector<std::string> pitNumbers;
        for (const auto& row : Texts(*pitCopy, {"lgHeader_No"}))
            pitNumbers.push_back(row[0]);
        std::vector<std::string> stintNumbers;
        for (const auto& row : Texts(*stintCopy, {"lgHeader_No"}))
            stintNumbers.push_back(row[0]);
        EXPECT_EQ(pitNumbers, c.pitNumbers);
        EXPECT_EQ(stintNumbers, c.stintNumbers);
        filtered.push_back(std::move(pitCopy));
        filtered.push_back(std::move(stintCopy));
    }

    // Only action 0 rebuilds: the rows stay while the race goes on, and a reload gives as many.
    std::vector<SViewCopy*> all = {pits.get(), stints.get()};
    for (const auto& copy : filtered)
        all.push_back(copy.get());
    Clear();
    Add({At(12, kSF, 270), At(12, kPitIn, 280), At(12, kPitLane, 290)});
    EXPECT_TRUE(Route(all).empty());
    EXPECT_EQ(pits->Rows(), 4);
    Reload(PitRace());
    const auto sent = Route(all);
    EXPECT_EQ(sent.size(), all.size());
    EXPECT_EQ(sent.at(1), (std::vector<uint16_t>{kViewAllRows}));
    EXPECT_EQ(Ids(*pits), (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(EpisodeViewsTest, CompetitorFilterTexts)
{
    const std::pair<const char*, std::vector<uint32_t>> cases[] = {
        {"", {}}, {"12", {12}}, {"12,15", {12, 15}}, {"7,,x", {7, 0, 0}}, {"3,", {3, 0}}};
    for (const auto& [text, ids] : cases) {
        SCOPED_TRACE(text);
        const SCompetitorFilter filter = SCompetitorFilter::Read(Params({{"FilterCompetitors", text}}));
        EXPECT_EQ(filter.ids, ids);
        EXPECT_EQ(filter.IsInUse(), !ids.empty());
        EXPECT_EQ(filter.Passes(12), ids.empty() || std::find(ids.begin(), ids.end(), 12u) != ids.end());
    }
    EXPECT_FALSE(SCompetitorFilter::Read(CParameters()).IsInUse());
}

// --- The timeline sequencer ----------------------------------------------------------------

TEST_F(EpisodeViewsTest, SequencerShowsTheProgressAndFollowsHiddenCompetitors)
{
    const std::vector<CBasePassing> race = PitRace();
    auto view = OpenRun("lgView_Sequencer", RunParams(), race);
    const std::vector<std::pair<std::string, std::string>> timelines = {{"Timeline0", "SF"}, {"Timeline1", "I1"},
                                                                        {"Timeline2", "I2"}, {"Timeline3", "PI"},
                                                                        {"Timeline4", "PL"}, {"Timeline5", "PO"}};
    const auto columns = KeysAndCaptions(*view);
    ASSERT_EQ(columns.size(), 7u + timelines.size());
    EXPECT_EQ(std::vector(columns.begin() + 7, columns.end()), timelines);

    const std::vector<std::string> cells = {"lgHeader_Pos", "lgHeader_Marker", "lgHeader_No", "lgHeader_Name",
                                            "Timeline0",    "Timeline1",       "Timeline2",   "Timeline3",
                                            "Timeline4",    "Timeline5"};
    // In position order: 7 just out of the pit lane (state 12), 15 past the finish line and the
    // first split (2, 1, 0), 30 out (status 4: marker 9).
    EXPECT_EQ(Ids(*view), (std::vector<uint32_t>{7, 12, 15, 30}));
    const auto texts = Texts(*view, cells);
    EXPECT_EQ(texts[0], (std::vector<std::string>{"1", "12", "7", "F7 L7", "0", "0", "0", "2", "2", "1"}));
    EXPECT_EQ(std::vector(texts[1].begin() + 4, texts[1].end()),
              (std::vector<std::string>{"1", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(texts[2], (std::vector<std::string>{"3", texts[2][1], "15", "F15 L15", "2", "1", "0", "0", "0", "0"}));
    EXPECT_EQ(std::vector(texts[3].begin(), texts[3].begin() + 2), (std::vector<std::string>{"4", "9"}));
    EXPECT_EQ(view->Attribute(7, "lgHeader_Name"), 16);

    // A view built on the built table makes its rows in Build: the next kind-0 message still
    // carries every row, or the client would drop them.
    auto late = Open("lgView_Sequencer", RunParams({{"SortType", "0"}}), 2);
    EXPECT_EQ(late->Rows(), 4);
    Reload(race);
    EXPECT_EQ(RowIds(kViewAllRows), (std::vector<uint32_t>{7, 12, 15, 30}));
    using Sent = std::map<uint32_t, std::vector<uint16_t>>;
    EXPECT_EQ(Route({view.get(), late.get()}), (Sent{{1, {kViewAllRows}}, {2, {kViewAllRows}}}));
    EXPECT_EQ(late->Rows(), 4);

    // Hidden, the competitor leaves (0x8027); visible again, he comes back (0x8025).
    auto follow = [&](uint16_t type) {
        std::vector<uint32_t> ids;
        for (int i = 0; i < 4 && ids.empty(); ++i) {
            Step();
            ids = RowIds(type);
            Route({view.get(), late.get()});
        }
        return ids;
    };
    SetHidden(15, true);
    EXPECT_EQ(follow(kViewRowsRemoved), (std::vector<uint32_t>{15}));
    EXPECT_FALSE(view->Has(15));
    SetHidden(15, false);
    EXPECT_EQ(follow(kViewRowsAdded), (std::vector<uint32_t>{15}));
    EXPECT_TRUE(view->Has(15));
    EXPECT_EQ(view->Text(15, "Timeline1"), "1");
}

// --- Debug laps ------------------------------------------------------------------------

TEST_F(EpisodeViewsTest, DebugLapKeysAndRows)
{
    const std::vector<CBasePassing> race = FlagRace();
    auto view = OpenRun("lgView_DebugLap", RunParams(), race);
    const std::string time = " " + TranslateDataText("lgHeader_Tm");
    std::vector<std::string> keys = {"PassingID",  "No.",     "Lap",     "Lead", "Tx TOD",
                                     "Elap. Time", "Ph Time", "Laptime", "ID"};
    for (const char* timeline : {"Start/Finish     (257)", "Split 1     (2561)", "Split 2     (2562)",
                                 "Pit in     (1281)", "Pit lane     (1025)", "Pit out     (1537)"})
        keys.push_back(timeline);
    for (const char* section : {"Lap", "Sector 1", "Sector 2", "Sector 3", "Pit stop", "Pit lane"})
        keys.push_back(section + time);
    for (const char* section : {"Lap", "Sector 1", "Sector 2", "Sector 3", "Pit stop", "Pit lane"})
        keys.push_back(section);
    std::vector<std::string> shown;
    for (const auto& [key, caption] : KeysAndCaptions(*view)) {
        shown.push_back(key);
        if (shown.size() > 9) {
            EXPECT_EQ(caption, TranslateDataText(key.c_str())) << key;
        }
    }
    EXPECT_EQ(shown, keys);

    // Every ended lap of the leader first, then of the second; the best lap (59 s) has
    // attribute 3.
    EXPECT_EQ(Ids(*view), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Texts(*view, {"PassingID", "No.", "Lap", "Lead", "Tx TOD", "Elap. Time", "Laptime", "ID",
                            "Start/Finish     (257)", "Split 1     (2561)", "Lap" + time, "Sector 2" + time})[3],
              (std::vector<std::string>{"5", "1", "3", "3", "10:03:01.0", "3:01.0", "59.0", "0x00000001", "10:03:01.0",
                                        "", "59.0", ""}));
    // The speed of the section "Lap": its length 1200 over 59 s in hours. Its key is also the lap
    // count's, so the cell is read by its place.
    const CTTViewRow* lap = view->copy.view.FindRow(5);
    ASSERT_NE(lap, nullptr);
    ASSERT_EQ(view->copy.view.GetColumn(21)->GetKey(), "Lap");
    EXPECT_STREQ(lap->GetCell(21)->GetText(), "73220.339");
    EXPECT_STREQ(lap->GetCell(22)->GetText(), "-");
    EXPECT_EQ(view->Attribute(5, "Laptime"), CDebugLapViewRow::kBestLap);
    EXPECT_EQ(view->Attribute(6, "Laptime"), 0);
    EXPECT_EQ(view->Attribute(9, "Laptime"), CDebugLapViewRow::kBestLap);
    EXPECT_EQ(view->Text(7, "ID"), "0x00000002");

    // A lap changes nothing; a reload sends each lap row once.
    Add({At(2, kSF, 302)});
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{}));
    Reload(race);
    EXPECT_EQ(RowIds(kViewAllRows), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewAllRows}));

    // A class list kind has no result list: that view stays empty and sends nothing.
    auto byClass = Open("lgView_DebugLap", RunParams({{"SortType", "2"}}), 2);
    EXPECT_EQ(byClass->Rows(), 0);
    Reload(race);
    EXPECT_EQ(Route({view.get(), byClass.get()}), (std::map<uint32_t, std::vector<uint16_t>>{{1, {kViewAllRows}}}));
}

// --- Freed objects -----------------------------------------------------------------------

// A full recalculation frees the lap rows, flag rows, pit stops, stints and leader entries and
// tells the views action 2; views that rebuild on action 0 only keep their rows' bytes. Under
// AddressSanitizer a read of a freed object fails this test.
TEST_F(EpisodeViewsTest, NoViewReadsFreedObjectsAfterAFullRecalculation)
{
    std::vector<CBasePassing> race = PitRace();
    race.push_back(Flag(kStart + 120 * kSecond, 2));
    const char* names[] = {"lgView_FlagInfo",    "lgView_LeaderInfo", "lgView_PitInfo",
                           "lgView_TrackResult", "lgView_Sequencer",  "lgView_DebugLap"};
    std::vector<std::unique_ptr<SViewCopy>> views;
    uint32_t key = 1;
    for (const char* name : names)
        views.push_back(key == 1 ? OpenRun(name, RunParams(), race, key++) : Open(name, RunParams(), key++));
    auto rowsOf = [&] {
        std::vector<int> rows;
        for (const auto& view : views)
            rows.push_back(view->Rows());
        return rows;
    };
    const std::vector<int> before = rowsOf();

    // Client A asks for the recalculation; it runs at the second timer step.
    Deliver(FromClient(kClientA, kRecalculateAll));
    Step();
    Step();
    EXPECT_FALSE(m_table->IsRecalculationScheduled());
    std::vector<SViewCopy*> all;
    for (const auto& view : views)
        all.push_back(view.get());
    Route(all);
    EXPECT_EQ(rowsOf(), before);

    // A second client opens the same views: it gets the rows as they are, bytes unchanged.
    Clear();
    key = 1;
    for (const char* name : names)
        Deliver(FromClient(kClientB, kViewLayout, ViewKey(name, key++, RunParams())));
    std::vector<CMessage*> toB = SentTo(kClientB);
    ASSERT_EQ(toB.size(), 2 * std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_EQ(toB[2 * i]->GetType(), kViewLayout);
        ASSERT_EQ(toB[2 * i + 1]->GetType(), kViewAllRows);
        EXPECT_EQ(ExpectRowsWalkLayout(*toB[2 * i + 1], LayoutTypes(*toB[2 * i])), static_cast<uint32_t>(before[i]));
    }

    // The run's passings edited: another full recalculation, then a reload rebuilds every view.
    CBasePassing edited = race[2];
    edited.SetTime(edited.m_timeOfDay + kSecond);
    Deliver(FromDataManager(PASSINGS_CHANGED, PassingList({edited})));
    Reload(race);
    const auto sent = Route(all);
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(sent.at(views[i]->key).back(), kViewAllRows);
        EXPECT_EQ(views[i]->Rows(), before[i]);
    }
}

// A rebuild of a table without rows empties the views of what went with them (the periods of
// leadership, the laps and the driver results) and sends each an empty whole set.
TEST_F(EpisodeViewsTest, ARebuildWithoutRowsEmptiesTheViewsOfWhatIsGone)
{
    const std::vector<CBasePassing> race = PitRace();
    const std::vector<std::string> names = {"lgView_LeaderInfo", "lgView_LapsOfComp", "lgView_LapsOfCompEx",
                                            "lgView_DriverCompetitors", "lgView_DriverResults"};
    std::vector<std::unique_ptr<SViewCopy>> views;
    uint32_t key = 1;
    for (const std::string& name : names)
        views.push_back(key == 1 ? OpenRun(name, RunParams(), race, key++) : Open(name, RunParams(), key++));
    std::vector<SViewCopy*> all;
    for (const auto& view : views)
        all.push_back(view.get());
    const auto deleteCompetitors = [&] {
        const std::vector<uint32_t> ids{12, 7, 15, 30};
        Entrants({});
        Deliver(FromDataManager(COMPETITOR_DELETE, [&](CMessage& m) {
            m.Write(kOwnRun).Write(static_cast<uint32_t>(ids.size()));
            for (uint32_t id : ids)
                m.Write(id);
        }));
        Reload(race);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        size_t emptied;  // the first views of names
    } steps[] = {
        {"every passing deleted", [&] { Reload({race.front()}); }, 1},
        {"every competitor removed", deleteCompetitors, names.size()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Reload(race);
        Route(all);
        for (size_t i = 0; i < views.size(); ++i)
            ASSERT_GT(views[i]->Rows(), 0) << names[i];
        step.change();
        const auto sent = Route(all);
        for (size_t i = 0; i < step.emptied; ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(views[i]->Rows(), 0);
            ASSERT_TRUE(sent.count(views[i]->key) != 0);
            EXPECT_EQ(sent.at(views[i]->key).back(), kViewAllRows);
        }
    }
}

}  // namespace
}  // namespace ravelo::test
