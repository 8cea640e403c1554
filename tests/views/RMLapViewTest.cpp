// Lap views of the result-manager client: subscription by the first observer,
// the full row list, new rows in and out of time order, changed rows, the row
// sync, timeline passings and section results, labels and links, and the
// commit of new and changed rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RMCommFixture.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/views/RMLapView.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kRun = kOtherRun;
constexpr int64_t kNoTime = SRMLapRowFields::kNoTime;

struct SRow {
    uint32_t key;
    int64_t time;  // kNoTime: untimed
    uint32_t kind = 0;
    uint32_t competitor = 0xFFFFFFFF;
    uint32_t extraFlags = 0;
    uint32_t transponder = 1234;
};

void WriteBody(CTTBuffer& m, const SRow& r)
{
    m.Write(r.competitor).Write(r.transponder).Write(uint8_t{2}).Write(uint32_t{0}).Write(uint32_t{255});
    m.Write((r.kind << 2) | r.extraFlags).Write(uint16_t{3}).Write(uint16_t{1});
    m.Write(int64_t{60000000}).Write(r.time).Write(kNoTime).Write(kNoTime).Write(kNoTime);
    m.Write(kNoTime).Write(kNoTime).Write(uint32_t{0}).Write(uint16_t{7}).Write(uint16_t{80}).Write(uint8_t{9});
}

std::function<void(CMessage&)> Rows(const std::vector<SRow>& rows, bool counted = true)
{
    return [rows, counted](CMessage& m) {
        m.Write(kRun);
        if (counted)
            m.Write(static_cast<uint32_t>(rows.size()));
        for (const SRow& r : rows) {
            m.Write(r.key);
            WriteBody(m, r);
        }
    };
}

std::string Keys(const std::vector<CRMLapViewRow*>& rows)
{
    std::string out;
    for (const CRMLapViewRow* row : rows)
        out += (out.empty() ? "" : ",") + std::to_string(row->m_key);
    return out;
}

class NotingLapObserver : public CRMLapViewObserver {
public:
    void OnLapViewLoaded(CRMLapView& v) override
    {
        log.push_back("loaded " + std::to_string(v.GetOrderedRows().size()));
    }
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& r) override { log.push_back("added " + Keys(r)); }
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>& r) override
    {
        log.push_back("changed " + Keys(r));
    }
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>& r) override
    {
        log.push_back("removed " + Keys(r));
    }
    void OnLapViewCleared(CRMLapView&) override { log.push_back("cleared"); }
    void SubjectGone(CRMLapView*) override { log.push_back("gone"); }
    void OnSectionResultAdded(CRMLapView&, const CRMSectionResult& s) override
    {
        log.push_back("section " + std::to_string(s.m_ids[0]));
    }
    void OnSectionResultsLoaded(CRMLapView& v) override
    {
        log.push_back("sections " + std::to_string(v.GetSectionResults().size()));
    }
    void OnTimelinePassing(CRMLapView&, const CRMTimelinePassing& p) override
    {
        log.push_back("timeline " + std::to_string(p.m_values[0]) + " " + std::to_string(p.m_times[1]) + " " +
                      std::to_string(p.m_words[2]) + " " + std::to_string(p.m_shorts[1]));
    }
    Lines log;
};

class RMLapViewTest : public RMCommFixture {
protected:
    // The run's lap view watched by m_lap, with the run's competitors 1 and 2.
    CRMLapView& Open()
    {
        Load();
        CRMLapView* view = Comm().GetLapView(kRun);
        m_lap.AttachLapView(view);
        Deliver(RUN_SUBSCRIBE, [](CMessage& m) {
            m.Write(kRun).Write(uint32_t{2});
            for (uint32_t id : {1u, 2u}) {
                CBaseCompetitor c;
                c.m_id = id;
                // The car's code is not its number: the lists show the number.
                c.m_number = id == 1 ? "7" : "8";
                c.m_registration = id == 1 ? "e1c5347b" : "";
                c.Serialize(m, false);
            }
            m.Write(uint32_t{0});
        });
        return *view;
    }
    // Rows 10, 20, ... 50 at times 100, 200, ... 500.
    CRMLapView& Loaded()
    {
        CRMLapView& view = Open();
        std::vector<SRow> rows;
        for (uint32_t i = 1; i <= 5; ++i)
            rows.push_back(SRow{i * 10, int64_t{i} * 100});
        Deliver(RM_LAPVIEW_ALL_ROWS, Rows(rows));
        m_lap.log.clear();
        m_sent.Clear();
        return view;
    }
    std::string Ordered(const CRMLapView& view) const { return Keys(view.GetOrderedRows()); }

    NotingLapObserver m_lap;
};

TEST_F(RMLapViewTest, FirstObserverOpensTheViewAndTheLastClosesIt)
{
    CRMLapView& view = Open();
    const std::vector<uint16_t> opened = {RUN_SUBSCRIBE, RM_LAPVIEW_ALL_ROWS, RM_LAPVIEW_SECTION_RESULTS};
    EXPECT_EQ(Types(), opened);
    EXPECT_EQ(Payload(*Sent(RM_LAPVIEW_ALL_ROWS)[0]), (std::vector<uint8_t>{5, 0, 0, 0x40}));
    Deliver(RM_LAPVIEW_ALL_ROWS, Rows({{1, 100}}));
    m_sent.Clear();
    // A second observer of a loaded view is told at once and sends nothing.
    NotingLapObserver second;
    second.AttachLapView(&view);
    EXPECT_EQ(second.log, Lines{"loaded 1"});
    second.DetachLapView(&view);
    EXPECT_TRUE(Types().empty());
    m_lap.DetachLapView(&view);
    EXPECT_EQ(Types(), (std::vector<uint16_t>{RUN_UNSUBSCRIBE, RM_LAPVIEW_CLOSE}));
    EXPECT_EQ(Payload(*Sent(RM_LAPVIEW_CLOSE)[0]), (std::vector<uint8_t>{5, 0, 0, 0x40, 0, 0, 0, 0}));
    EXPECT_EQ(view.GetRowCount(), 0);
    EXPECT_TRUE(view.IsLoaded());
}

// A window that keeps a lap view may outlive the module's client (the module stopped, the link
// lost under it): it hears the view go, and leaving the view afterwards reads nothing of it.
TEST_F(RMLapViewTest, AnObserverOutlivingTheClientHearsTheViewGoAndLeavesNothing)
{
    CRMLapView* view = &Loaded();
    NotingLapObserver window;
    window.AttachLapView(view);
    window.log.clear();
    m_comm.reset();
    EXPECT_EQ(window.log, Lines{"gone"});
    EXPECT_EQ(m_lap.log, Lines{"gone"});
    EXPECT_FALSE(window.IsAttachedTo(view));
    window.DetachLapView(view);
    m_lap.DetachLapView(view);
    EXPECT_EQ(window.GetSubjectCount(), 0);
}

// The result manager goes away: its views go with the data, and an observer that still holds
// its view's pointer leaves nothing by it (under the AddressSanitizer: reads no freed view) and
// sends nothing.
TEST_F(RMLapViewTest, AViewGoneWithTheDataIsNotFollowedByItsObserversPointer)
{
    CRMLapView* view = &Loaded();
    Comm().OnModuleChanged(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer, 0);
    EXPECT_EQ(m_lap.GetSubjectCount(), 0);
    m_sent.Clear();
    m_lap.DetachLapView(view);
    EXPECT_TRUE(Types().empty());
}

TEST_F(RMLapViewTest, AllRowsSortedWithUntimedKeptByKey)
{
    CRMLapView& view = Open();
    std::vector<SRow> rows;
    // 1,000 rows in reverse time order; every seventh has no time.
    for (uint32_t i = 0; i < 1000; ++i)
        rows.push_back(SRow{i, i % 7 == 0 ? kNoTime : int64_t{100000} - i});
    Deliver(RM_LAPVIEW_ALL_ROWS, Rows(rows));
    const auto& ordered = view.GetOrderedRows();
    EXPECT_EQ(view.GetRowCount(), 1000);
    ASSERT_EQ(ordered.size(), 1000u - 143u);
    EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end(),
                               [](auto* a, auto* b) { return a->m_passingTime < b->m_passingTime; }));
    EXPECT_EQ(view.GetLatestTime(), 100000 - 1);
    EXPECT_EQ(m_lap.log, Lines{"loaded 857"});
    ASSERT_NE(view.FindRow(7), nullptr);
    EXPECT_FALSE(view.FindRow(7)->IsTimed());
    // A second list replaces every row.
    Deliver(RM_LAPVIEW_ALL_ROWS, Rows({{5000, kNoTime}, {5001, 3}}));
    EXPECT_EQ(view.GetRowCount(), 2);
    EXPECT_EQ(Ordered(view), "5001");
}

TEST_F(RMLapViewTest, NewRowsInAndOutOfTimeOrder)
{
    CRMLapView& view = Loaded();
    Deliver(RM_LAPVIEW_NEW_ROW, Rows({{60, 500}}, false));  // the latest time again: appended
    Deliver(RM_LAPVIEW_NEW_ROW, Rows({{70, 250}}, false));  // in front of 30, 40, 50, 60
    Deliver(RM_LAPVIEW_NEW_ROW, Rows({{80, kNoTime}}, false));
    EXPECT_EQ(Ordered(view), "10,20,70,30,40,50,60");
    EXPECT_EQ(m_lap.log, (Lines{"added 60", "added 70", "changed 60,50,40,30"}));
    EXPECT_EQ(view.GetLatestTime(), 500);
    EXPECT_EQ(view.GetRowCount(), 8);
    // A key already held is read over its row: nothing is left behind.
    m_lap.log.clear();
    Deliver(RM_LAPVIEW_NEW_ROW, Rows({{20, 450}}, false));
    EXPECT_EQ(view.GetRowCount(), 8);
    EXPECT_EQ(Ordered(view), "10,70,30,40,20,50,60");
    EXPECT_EQ(m_lap.log, Lines{"changed 20"});
}

TEST_F(RMLapViewTest, ChangedRowsAndPhotocells)
{
    CRMLapView& view = Loaded();
    Deliver(RM_LAPVIEW_NEW_ROW, Rows({{60, 600, CRMLapViewRow::kKindPhotocell1}}, false));
    Deliver(RM_LAPVIEW_NEW_ROW, Rows({{70, kNoTime, CRMLapViewRow::kKindCamera}}, false));
    m_lap.log.clear();
    // The photocell row loses its time and leaves; an unknown key is read
    // and dropped; row 10 moves behind 30.
    Deliver(RM_LAPVIEW_CHANGED_ROWS, Rows({{60, kNoTime, CRMLapViewRow::kKindPhotocell1}, {99, 1}, {10, 350}}));
    EXPECT_EQ(m_lap.log, (Lines{"removed 60", "changed 10"}));
    EXPECT_EQ(Ordered(view), "20,30,10,40,50");
    // A camera row that gets a time is shown; a transponder row that loses
    // its time stays.
    m_lap.log.clear();
    Deliver(RM_LAPVIEW_CHANGED_ROWS, Rows({{70, 50, CRMLapViewRow::kKindCamera}, {50, kNoTime}}));
    EXPECT_EQ(m_lap.log, (Lines{"added 70", "changed 70,50"}));
    EXPECT_EQ(Ordered(view), "70,20,30,10,40,50");
    EXPECT_EQ(view.FindRow(70)->m_text, TranslateDataText("lgLabel_Camera_Photocell"));
}

TEST_F(RMLapViewTest, RowSyncDropsKeysItNoLongerLists)
{
    CRMLapView& view = Loaded();
    Deliver(RM_LAPVIEW_ROW_SYNC, Rows({{10, 100}, {30, 310}, {90, 50}}));
    EXPECT_EQ(m_lap.log, (Lines{"added 90", "removed 20,40,50", "changed 10,30"}));
    EXPECT_EQ(view.GetRowCount(), 3);
    EXPECT_EQ(Ordered(view), "90,10,30");
    EXPECT_EQ(view.GetLatestTime(), 310);
}

TEST_F(RMLapViewTest, LabelsAndLinks)
{
    CRMLapView& view = Open();
    constexpr uint32_t kFlag = CRMLapViewRow::kKindFlag;
    // clang-format off
    Deliver(RM_LAPVIEW_ALL_ROWS, Rows({
        {1, 10, 0},                                   // unassigned transponder
        {2, 20, CRMLapViewRow::kKindManual},
        {3, 30, CRMLapViewRow::kKindPhotocell2},
        {4, 40, 0, 1},                                // competitor 1
        {5, 50, 0, 9},                                // not in the run
        {6, 60, kFlag, 0xFFFFFFFF, 1u << 16},         // green
        {7, 70, kFlag, 0xFFFFFFFF, 2u << 19 | 4u << 16},  // finish, whatever the colour
        {8, 80, kFlag, 0xFFFFFFFF, 5u << 16},         // colour 5: no text
        {9, 90, kFlag, 0xFFFFFFFF, 1u << 16 | CRMLapViewRow::kFlagNoFlagText},
        {10, 95, CRMLapViewRow::kKindOther5},
    }));
    // clang-format on
    char number[32];
    FormatTransponderNumber(number, sizeof number, 1234);
    struct SExpect {
        uint32_t key;
        std::string text;
        bool linked;
    };
    const SExpect expected[] = {
        {1, number, false},
        {2, TranslateDataText("lgLabel_Unassigned_Manual"), false},
        {3, TranslateDataText("lgLabel_Unassigned_Photocell"), false},
        {4, "", true},
        {5, "", false},
        {6, TranslateDataText("lgLabel_Green_Flag"), false},
        {7, TranslateDataText("lgLabel_Finish_Flag"), false},
        {8, "", false},
        {9, "", false},
        {10, "", false},
    };
    for (const SExpect& e : expected) {
        const CRMLapViewRow* row = view.FindRow(e.key);
        ASSERT_NE(row, nullptr) << e.key;
        EXPECT_EQ(row->m_text, e.text) << e.key;
        EXPECT_EQ(row->m_competitor != nullptr, e.linked) << e.key;
    }
    EXPECT_EQ(view.FindRow(4)->GetCompetitorNumber(), "7");
    EXPECT_EQ(view.FindRow(5)->GetCompetitorNumber(), "??");
    // Competitor 1 leaves the run: no row keeps it.
    Deliver(COMPETITOR_DELETE, [](CMessage& m) { m.Write(kRun).Write(uint32_t{1}).Write(uint32_t{1}); });
    EXPECT_EQ(view.FindRow(4)->m_competitor, nullptr);
}

TEST_F(RMLapViewTest, SortColumnsAndTies)
{
    CRMLapView& view = Loaded();
    view.Sort(8, false);
    EXPECT_EQ(Ordered(view), "50,40,30,20,10");
    // Column 0 compares nothing: passing time, then the smaller key.
    Deliver(RM_LAPVIEW_NEW_ROW, Rows({{5, 300}}, false));
    view.Sort(0, true);
    EXPECT_EQ(Ordered(view), "10,20,5,30,40,50");
    view.Sort(13, true);  // equal transponders
    EXPECT_EQ(Ordered(view), "10,20,5,30,40,50");
}

TEST_F(RMLapViewTest, TimelinePassingAndSectionResults)
{
    Loaded();
    Deliver(RM_LAPVIEW_TIMELINE_PASSING, [](CMessage& m) {
        m.Write(kRun);
        for (uint32_t v : {11u, 12u, 13u, 14u})
            m.Write(v);
        m.Write(int64_t{1000}).Write(int64_t{2000});
        for (uint32_t v : {21u, 22u, 23u})
            m.Write(v);
        m.Write(uint16_t{31}).Write(uint16_t{32});
    });
    auto section = [](CMessage& m, uint32_t id) {
        m.Write(id).Write(uint32_t{0}).Write(uint32_t{0}).Write(int64_t{5}).Write(int64_t{6});
        m.Write(uint16_t{1}).Write(uint16_t{2}).Write(int64_t{7}).Write(int64_t{8}).Write(int64_t{9});
    };
    Deliver(RM_LAPVIEW_SECTION_RESULTS, [&](CMessage& m) {
        m.Write(kRun).Write(uint32_t{2});
        m.Write(uint32_t{2});
        section(m, 1);
        section(m, 2);
        m.Write(uint32_t{1});
        section(m, 3);
    });
    Deliver(RM_LAPVIEW_SECTION_RESULT, [&](CMessage& m) {
        m.Write(kRun);
        section(m, 4);
    });
    // A record cut short is dropped.
    Deliver(RM_LAPVIEW_TIMELINE_PASSING, [](CMessage& m) { m.Write(kRun).Write(uint32_t{1}); });
    EXPECT_EQ(m_lap.log, (Lines{"timeline 11 2000 23 32", "sections 3", "section 4"}));
}

// A long list comes in parts, each but the last ending with the number of the part that follows:
// the parts make one list, reported once; the list after it starts anew, and a part out of turn
// ends the list it meant to continue.
TEST_F(RMLapViewTest, SectionResultsInPartsMakeOneList)
{
    CRMLapView& view = Loaded();
    auto part = [](std::vector<uint32_t> starts, uint32_t next) {
        return [starts, next](CMessage& m) {
            m.Write(kRun).Write(uint32_t{1}).Write(static_cast<uint32_t>(starts.size()));
            for (uint32_t id : starts) {
                m.Write(id).Write(uint32_t{0}).Write(uint32_t{0}).Write(int64_t{5}).Write(int64_t{6});
                m.Write(uint16_t{1}).Write(uint16_t{2}).Write(int64_t{7}).Write(int64_t{8}).Write(int64_t{9});
            }
            if (next != 0)
                m.Write(next);
        };
    };
    auto starts = [&view] {
        std::vector<uint32_t> ids;
        for (const auto& r : view.GetSectionResults())
            ids.push_back(r->m_ids[0]);
        return ids;
    };
    Deliver(RM_LAPVIEW_SECTION_RESULTS, part({1, 2}, 1));
    Deliver(RM_LAPVIEW_SECTION_RESULTS, part({3}, 2));
    EXPECT_EQ(m_lap.log, Lines{});
    Deliver(RM_LAPVIEW_SECTION_RESULTS, part({4, 5}, 0));
    EXPECT_EQ(m_lap.log, (Lines{"sections 5"}));
    EXPECT_EQ(starts(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));

    Deliver(RM_LAPVIEW_SECTION_RESULTS, part({6}, 0));
    EXPECT_EQ(starts(), (std::vector<uint32_t>{6}));
    Deliver(RM_LAPVIEW_SECTION_RESULTS, part({7}, 1));
    Deliver(RM_LAPVIEW_SECTION_RESULTS, part({8}, 3));
    EXPECT_EQ(m_lap.log, (Lines{"sections 5", "sections 1", "sections 2"}));
    EXPECT_EQ(starts(), (std::vector<uint32_t>{7, 8}));
    // The rows begin a new load: a list left unfinished is not continued.
    Deliver(RM_LAPVIEW_SECTION_RESULTS, part({9}, 1));
    Deliver(RM_LAPVIEW_ALL_ROWS, [](CMessage& m) { m.Write(kRun).Write(uint32_t{0}); });
    Deliver(RM_LAPVIEW_SECTION_RESULTS, part({10}, 0));
    EXPECT_EQ(starts(), (std::vector<uint32_t>{10}));
}

TEST_F(RMLapViewTest, CommitSendsOneMessagePerNewRowAndOneForTheChanged)
{
    CRMLapView& view = Loaded();
    for (uint32_t i = 0; i < 3; ++i) {
        CRMLapViewRow* row = Comm().NewLapViewRow(kRun);
        ASSERT_NE(row, nullptr);
        row->MakeFlagRow();
        row->SetFlag(1, 0);
    }
    ASSERT_EQ(view.FindRow(10)->GetDriverIndex(), 2);
    Comm().ModifyLapViewRow(kRun, *view.FindRow(10))->SetDeleted(true);
    Comm().ModifyLapViewRow(kRun, *view.FindRow(20));
    Comm().Commit(7, 8);
    const std::vector<uint16_t> expected = {RM_LAPVIEW_NEW_ROW, RM_LAPVIEW_NEW_ROW, RM_LAPVIEW_NEW_ROW,
                                            RM_LAPVIEW_CHANGED_ROWS};
    EXPECT_EQ(Types(), expected);
    for (const CMessage* m : m_sent.Messages()) {
        EXPECT_EQ(m->GetContext(), MakeContext(7, 8));
        EXPECT_EQ(m->GetDestModule(), RESULT_MANAGER_MODULE);
    }
    const std::vector<uint8_t> newRow = Payload(*m_sent.Messages()[0]);
    ASSERT_EQ(newRow.size(), 4u + CRMLapViewRow::kClientFormSize);
    EXPECT_EQ(newRow[4], 0xFF);  // key -1
    const std::vector<uint8_t> changed = Payload(*Sent(RM_LAPVIEW_CHANGED_ROWS)[0]);
    ASSERT_EQ(changed.size(), 8u + 2 * CRMLapViewRow::kClientFormSize);
    EXPECT_EQ(changed[4], 2);                      // count
    EXPECT_EQ(changed[8], 10);                     // key of the first
    EXPECT_EQ(changed[16], 255);                   // its driver index
    EXPECT_EQ(changed[8 + 4 + 4 + 1 + 4 + 4], 1);  // flags: deleted
    m_sent.Clear();
    Comm().Commit(0, 0);
    EXPECT_TRUE(Sent(RM_LAPVIEW_NEW_ROW).empty());
    EXPECT_TRUE(Sent(RM_LAPVIEW_CHANGED_ROWS).empty());
}

TEST_F(RMLapViewTest, AViewKeepsItsRunThroughARunListAndLeavesItWhenTheListDropsIt)
{
    CRMLapView& view = Loaded();
    CBaseRun* run = Comm().GetData()->GetRun(kRun);
    auto runList = [](std::vector<uint32_t> ids) {
        return [ids](CMessage& m) {
            m.Write(static_cast<uint32_t>(ids.size()));
            for (uint32_t id : ids) {
                CModifyRun listed;
                listed.m_id = id;
                listed.m_name = "again";
                listed.Serialize(m, false);
                m.Write(uint32_t{0});
            }
        };
    };
    // A run list that names the run: the run reads it in place, the view stays on it.
    Deliver(RUN_LIST, runList({kRun}));
    EXPECT_EQ(Comm().GetData()->GetRun(kRun), run);
    EXPECT_EQ(run->m_name, "again");
    EXPECT_EQ(m_lap.log, Lines{});
    EXPECT_EQ(Comm().FindLapView(kRun), &view);
    // A list without it: the run is gone and the view cleared; closing it touches no old run.
    Deliver(RUN_LIST, runList({kRun + 1}));
    EXPECT_EQ(Comm().GetData()->GetRun(kRun), nullptr);
    EXPECT_EQ(m_lap.log, Lines{"cleared"});
    m_sent.Clear();
    m_lap.DetachLapView(&view);
    EXPECT_EQ(Types(), std::vector<uint16_t>{RM_LAPVIEW_CLOSE});
    // Once the run is there again, the next observer opens the view on it.
    Deliver(RUN_LIST, runList({kRun}));
    m_lap.AttachLapView(&view);
    EXPECT_EQ(Sent(RM_LAPVIEW_ALL_ROWS).size(), 1u);
}

}  // namespace
}  // namespace ravelo::test
