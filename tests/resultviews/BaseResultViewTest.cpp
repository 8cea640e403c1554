// The base of the result views on a live run: its settings, the result table it finds and
// observes, no rows while the table builds, and the shared column groups with their fillers,
// through a small view that shows every group.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseSection.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/views/BaseResultView.h"
#include "server/views/RowChanges.h"
#include "tests/resultviews/ResultRunFixture.h"

namespace ravelo::test {
namespace {

// Every shared group and filler on one row per result row.
class CGroupsRow : public CBaseResultViewRow {
public:
    using CBaseResultViewRow::CBaseResultViewRow;
    void FillCells(CBaseDataCommInterface&) override
    {
        Clear();
        FillLaptimeCells(16);
        FillPitCells();
        if (GetView().GetParameters().HasValue("PitLaps"))
            FillSectionCellsWithPitLaps(kOwnMark, kOwnMark);
        else
            FillSectionCells(kOwnMark, kOwnMark);
        FillLiveSectionCells();
        FillBestSectionCells(0, 0);
        FillDriverCells();
    }
};

class CGroupsView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;
    bool Build() override
    {
        if (!CBaseResultView::Build())
            return false;
        AddLaptimeColumns();
        AddPitColumns();
        AddSectionColumns();
        AddLiveSectionColumns();
        AddBestSectionColumns();
        AddDriverColumns();
        return true;
    }
    void OnResultsChanged(int action, CResultsSubject*, int, int) override
    {
        SRowChanges changes;
        std::vector<CResultRow*> rows;
        if (action == kRowsAll) {
            for (const auto& [id, row] : m_table->GetRows())
                rows.push_back(row.get());
        } else {
            for (const auto& [id, row] : m_table->GetChangedRows())
                rows.push_back(row);
        }
        for (CResultRow* r : rows) {
            auto* row = static_cast<CGroupsRow*>(FindRow(r->GetCompetitorId()));
            if (row == nullptr) {
                row = static_cast<CGroupsRow*>(
                    AddRow(std::make_unique<CGroupsRow>(r->GetCompetitorId(), GetParameters(), *this, r)));
                changes.added.push_back(row);
            } else {
                row->SetResultRow(r);
                changes.changed.push_back(row);
            }
            row->FillCells(m_data);
        }
        if (action == kRowsAll) {
            SendRowsToClients(kRowsAll, AllRows());
            changes.Clear();
        } else {
            changes.Send(*this);
        }
    }
};

class BaseResultViewTest : public ResultRunFixture {
public:
    // The view for client A, built on the parameters; its layout and rows go to the copy.
    CGroupsView& OpenGroups(const CParameters& parameters)
    {
        m_view = std::make_unique<CGroupsView>(m_manager, Data());
        m_view->Initialize(parameters, "groups");
        std::unique_ptr<CMessage> request = FromClient(kClientA, kViewLayout);
        const CClient& client = m_view->AddClient(*request, m_copy.key);
        m_view->SendLayout(client);
        m_view->SendRows(client);
        return *m_view;
    }
    std::vector<std::string> ColumnKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& column : m_view->GetColumns())
            keys.push_back(column->GetKey());
        return keys;
    }

    SViewCopy m_copy;
    std::unique_ptr<CGroupsView> m_view;
};

TEST_F(BaseResultViewTest, FixtureFeedsTheRunFromEveryPath)
{
    Entrants({{1, "11", "GT"}, {2, "22", "GT", true}, {3, "33", "Cup"}});
    OpenGroups(RunParams());
    EXPECT_TRUE(m_table->IsBuilding());
    EXPECT_EQ(Follow(m_copy), (std::vector<uint16_t>{kViewLayout}));
    Load({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(3, kSF, kStart + 2 * kSecond)});
    EXPECT_FALSE(m_table->IsBuilding());
    EXPECT_EQ(m_table->GetRowCount(), 3);
    EXPECT_EQ(Follow(m_copy), (std::vector<uint16_t>{kViewAllRows}));
    EXPECT_EQ(m_copy.Rows(), 3);

    // A lap through the data manager, then one from a client.
    Add({Make(1, kSF, kStart + 61 * kSecond)});
    EXPECT_EQ(m_table->GetRow(1)->GetLaps(), 1);
    EXPECT_EQ(Follow(m_copy), (std::vector<uint16_t>{kViewRowsChanged}));
    ClientAdd({Make(3, kSF, kStart + 64 * kSecond), Make(3, kSF, kStart + 125 * kSecond)});
    EXPECT_EQ(m_table->GetRow(3)->GetLaps(), 2);
    EXPECT_EQ(Follow(m_copy), (std::vector<uint16_t>{kViewRowsChanged, kViewRowsChanged}));  // one per passing
    EXPECT_EQ(m_copy.Text(3, "lgHeader_BestTm"), "1:01.0");
    EXPECT_EQ(m_copy.Text(3, "lgHeader_In_Lap"), "2");
}

// Settings: decimals fall back to the default time decimals outside 0..4; the list kind follows
// "SortType", the class filter and the run type.
TEST_F(BaseResultViewTest, SettingsGiveDecimalsAndTheListKind)
{
    constexpr int kDefault = CBaseResultView::kDefaultTimeDecimals;
    struct SCase {
        const char* name;
        uint8_t runType;
        CParameters parameters;
        int listKind;
        std::array<int, 3> decimals;  // section, speed, difference/gap
    };
    const SCase cases[] = {
        {"race without settings", CBaseRun::kTypeRace, RunParams(), 0, {kDefault, 1, kDefault}},
        {"qualifying without SortType", CBaseRun::kTypeQualifying, RunParams(), 1, {kDefault, 1, kDefault}},
        {"practice with a class filter",
         CBaseRun::kTypePractice,
         RunParams({{"ClassFilter", "GT"}}),
         3,
         {kDefault, 1, kDefault}},
        {"race with a class filter",
         CBaseRun::kTypeRace,
         RunParams({{"ClassFilter", "GT"}}),
         2,
         {kDefault, 1, kDefault}},
        {"SortType 0 with a filter",
         CBaseRun::kTypeQualifying,
         RunParams({{"SortType", "0"}, {"ClassFilter", "GT"}}),
         2,
         {kDefault, 1, kDefault}},
        {"SortType 1 on a race", CBaseRun::kTypeRace, RunParams({{"SortType", "1"}}), 1, {kDefault, 1, kDefault}},
        {"SortType 5 with a filter stays",
         CBaseRun::kTypeRace,
         RunParams({{"SortType", "5"}, {"ClassFilter", "GT"}}),
         5,
         {kDefault, 1, kDefault}},
        {"decimals in range",
         CBaseRun::kTypeRace,
         RunParams({{"SectionDecimals", "3"}, {"SpeedDecimals", "0"}, {"DiffGapDecimals", "4"}}),
         0,
         {3, 0, 4}},
        {"SpeedDecimals 7 is the time default, not 1",
         CBaseRun::kTypeRace,
         RunParams({{"SectionDecimals", "-1"}, {"SpeedDecimals", "7"}, {"DiffGapDecimals", "5"}}),
         0,
         {kDefault, kDefault, kDefault}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_table->m_type = c.runType;
        CGroupsView& view = OpenGroups(c.parameters);
        EXPECT_EQ(view.GetResultTable(), m_table);
        EXPECT_EQ(view.GetListKind(), c.listKind);
        EXPECT_EQ(view.GetSetting(CBaseResultView::kSectionDecimals), c.decimals[0]);
        EXPECT_EQ(view.GetSetting(CBaseResultView::kSpeedDecimals), c.decimals[1]);
        EXPECT_EQ(view.GetSetting(CBaseResultView::kDiffGapDecimals), c.decimals[2]);
        EXPECT_EQ(view.GetSetting(CBaseResultView::kLiveSectionDecimals), 0);
    }
}

// A view that names no result table keeps its list kind, observes nothing and never sends rows.
TEST_F(BaseResultViewTest, NoResultTableNoRows)
{
    for (const char* id : {"", "12345", "2147483655"}) {  // none, no run, an event
        SCOPED_TRACE(id);
        CParameters parameters = Params({{"SortType", "3"}});
        if (*id != 0)
            parameters.SetString("UniqueID", id);
        CGroupsView& view = OpenGroups(parameters);
        EXPECT_EQ(view.GetResultTable(), nullptr);
        EXPECT_EQ(view.GetListKind(), 0);
        EXPECT_EQ(view.GetSubjectCount(), 0);
        EXPECT_EQ(Follow(m_copy), (std::vector<uint16_t>{kViewLayout}));
    }
}

// The section groups follow the section flags: a plain speed trap has a speed column only, a
// speed section that reports its time (0x10) adds a time column; best sections are keyed by their
// position, their time columns by the order byte.
TEST_F(BaseResultViewTest, SectionColumnsFollowTheFlags)
{
    SetSectionFlags("S2", CBaseSection::kFlagSendToFeed | CBaseSection::kFlagWithTrack);
    SetSectionFlags("S3", CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagWithTrack);
    // "S3" moves behind the pit sections with order byte 9.
    CBaseSection moved = *Section("S3");
    moved.m_order = 9;
    Deliver(FromDataManager(SECTION_MODIFY, [&](CMessage& m) {
        m.Write(kOwnTrack);
        moved.Serialize(m, false);
    }));
    OpenGroups(RunParams());
    std::map<std::string, std::vector<std::string>> groups;
    std::map<std::string, std::pair<int, std::string>> columns;
    for (const auto& column : m_view->GetColumns()) {
        groups[m_view->GetColumnGroups()[column->GetGroup()]->GetKey()].push_back(column->GetKey());
        columns[column->GetKey()] = {column->GetType(), column->GetCaption()};
    }
    EXPECT_EQ(groups["lgLabel_Section_Columns"],
              (std::vector<std::string>{"lgHeader_Sec_0", "lgHeader_Sec_1", "lgHeader_Sec_2", "lgHeader_Sec_Tm_2",
                                        "lgHeader_Sec_4", "lgHeader_Sec_5", "lgHeader_Sec_9", "lgHeader_Sec_Tm_9"}));
    EXPECT_EQ(groups["lgLabel_Best_Section_Columns"],
              (std::vector<std::string>{"lgHeader_SecBest_0", "lgHeader_SecBest_1", "lgHeader_SecBest_2",
                                        "lgHeader_SecBest_Tm_2", "lgHeader_SecBest_3", "lgHeader_SecBest_4",
                                        "lgHeader_SecBest_5", "lgHeader_SecBest_Tm_9"}));
    EXPECT_EQ(groups["lgobsLabel_Live_Section_Columns"],
              (std::vector<std::string>{"lgobsHeader_Live_Sec_0", "lgobsHeader_Live_Sec_1", "lgobsHeader_Live_Sec_2",
                                        "lgobsHeader_Live_Sec_4", "lgobsHeader_Live_Sec_5", "lgobsHeader_Live_Sec_9"}));
    const std::map<std::string, std::pair<int, std::string>> expected = {
        {"lgHeader_Sec_0", {kCellZTLTime, "LP"}},
        {"lgHeader_Sec_1", {kCellMDouble, "S1"}},
        {"lgHeader_Sec_2", {kCellMDouble, "S2"}},
        {"lgHeader_Sec_Tm_2", {kCellZTLTime, "S2 lgHeader_Tm"}},
        {"lgHeader_Sec_9", {kCellMDouble, "S3"}},
        {"lgHeader_SecBest_5", {kCellMDouble, "S3 lgLabel_Best"}},
        {"lgHeader_SecBest_Tm_9", {kCellZTLTime, "S3 lgLabel_Best lgHeader_Tm"}},
        {"lgobsHeader_Live_Sec_9", {kCellRunningTime, "S3 lgobsLabel_Live"}},
        {"lgHeader_Driver_Laps_5", {kCellInteger, "lgHeader_Laps 6"}},
    };
    for (const auto& [key, column] : expected)
        EXPECT_EQ(columns[key], column) << key;
}

// The sections with flag 0x04 show the last pit stops, one each in track order: with three such
// sections and P stops, the stops at indices P-3, P-2 and P-1 as "<seconds> L<lap>"; too few stops
// leave the first ones empty. A stopped section result shows "STOP" and keeps its value.
TEST_F(BaseResultViewTest, PitLapTextsAndStoppedSections)
{
    SetSectionFlags("S1", CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagBestLap);
    SetSectionFlags("S2", CBaseSection::kFlagSendToFeed | CBaseSection::kFlagBestLap);
    struct SCase {
        const char* name;
        int stops;
        std::vector<std::string> texts;  // "lgHeader_Sec_0" (LP), "_1" (S1), "_2" (S2)
    };
    const SCase cases[] = {
        {"five stops", 5, {"7.0 L2", "8.0 L3", "9.0 L4"}},
        {"one stop", 1, {"", "", "5.0 L0"}},
    };
    uint32_t key = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Entrants({{1, "11"}});
        // Every lap of 60 s through the pit lane; stop j is counted in lap j and its time is the
        // pit lane's, 5 + j seconds to pit out.
        std::vector<CBasePassing> passings = {Flag(kStart, 1), Make(1, kSF, kStart + kSecond)};
        int64_t t = kStart + kSecond;
        for (int j = 0; j < c.stops; ++j) {
            passings.push_back(Make(1, kPitIn, t + 30 * kSecond));
            passings.push_back(Make(1, kPitLane, t + 35 * kSecond));
            passings.push_back(Make(1, kPitOut, t + (40 + j) * kSecond));
            t += 60 * kSecond;
            passings.push_back(Make(1, kSF, t));
        }
        m_copy.key = ++key;
        OpenGroups(RunParams({{"PitLaps", "1"}}));
        Load(passings);
        Follow(m_copy);
        ASSERT_EQ(m_table->GetRow(1)->GetPitResultCount(), c.stops);
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(m_copy.Text(1, "lgHeader_Sec_" + std::to_string(i)), c.texts[i]) << i;
    }

    // "LP" has a 90 s stop time-out: two minutes after its last line crossing the open lap stops.
    m_copy.key = ++key;
    OpenGroups(RunParams());
    Load({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(1, kSF, kStart + 61 * kSecond)});
    m_clock.Set(kStart + 200 * kSecond);
    for (int i = 0; i < 6; ++i)
        Step(0);
    m_view->OnResultsChanged(kRowsAll, nullptr, 0, 0);
    Follow(m_copy);
    EXPECT_EQ(m_copy.Text(1, "lgHeader_Sec_0"), "STOP");
}

}  // namespace
}  // namespace ravelo::test
