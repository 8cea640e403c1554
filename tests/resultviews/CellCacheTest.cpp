// Views of one run that share cell bytes through the generator write exactly what a view that
// writes every cell itself writes: across list kinds (their own attributes), view options, a
// competitor or a setting changed between two updates, timer steps.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/TTBuffer.h"
#include "server/views/BaseView.h"
#include "server/views/CellCache.h"
#include "tests/resultviews/ResultRunFixture.h"

namespace ravelo::test {
namespace {

constexpr int64_t kLap = 60 * kSecond;

struct SView {
    const char* name;
    CParameters parameters;
};

// The view's parameters on the fixture's run.
CParameters OnRun(CParameters parameters)
{
    parameters.SetString("UniqueID", ResultViewFixture::IdText(kOwnRun));
    return parameters;
}

class CellCacheTest : public ResultRunFixture {
public:
    // Four entrants in two classes, one with two drivers; everyone on the lap after the green flag.
    void OpenViews(const std::vector<SView>& views)
    {
        Entrants({{1, "11", "GT", false, 0, {"Ann", "Bob"}},
                  {2, "22", "GT"},
                  {3, "33", "Cup"},
                  {4, "44", "Cup", false, 0, {}, 0, "", "grid"}});
        std::vector<CBasePassing> passings = {Flag(kStart, 1)};
        for (uint32_t id = 1; id <= 4; ++id)
            passings.push_back(Make(id, kSF, kStart + id * kSecond));
        m_copies.push_back(OpenRun(views.front().name, OnRun(views.front().parameters), passings));
        for (size_t i = 1; i < views.size(); ++i)
            m_copies.push_back(Open(views[i].name, OnRun(views[i].parameters), static_cast<uint32_t>(i + 1)));
        ASSERT_EQ(Generator().GetViews().size(), views.size());
        for (const SView& v : views) {
            // Made as the generator makes it, without the shared cells.
            std::unique_ptr<CBaseView> twin = Generator().GetFactories().at(v.name)(m_manager, *m_manager.GetData());
            ASSERT_NE(twin, nullptr) << v.name;
            twin->Initialize(OnRun(v.parameters), v.name);
            m_twins.push_back(std::move(twin));
        }
        m_time = kStart + 10 * kSecond;
    }

    // Every entrant's next line crossing, the driver given, one passing message each.
    void Lap(uint8_t driver = 0)
    {
        m_time += kLap;
        for (uint32_t id = 1; id <= 4; ++id)
            Add({Make(id, kSF, m_time + id * kSecond, 0, 0, id == 1 ? driver : 0)});
    }

    // Each shared view's rows, in sending order, byte for byte its twin's.
    void ExpectAsTwins(const std::string& step)
    {
        const auto& views = Generator().GetViews();
        for (size_t i = 0; i < views.size(); ++i) {
            EXPECT_EQ(Rows(*views[i]), Rows(*m_twins[i])) << step << ", " << views[i]->GetName() << " " << i;
            EXPECT_NE(views[i]->GetCellCache(), nullptr);
        }
    }

    // The rows' bytes as a row message carries them.
    static std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Rows(const CBaseView& view)
    {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> rows;
        for (const CBaseViewRow* row : view.AllRows()) {
            CTTBuffer bytes(256);
            row->WriteToBuffer(bytes);
            const uint8_t* data = std::as_const(bytes).GetData();
            rows.emplace_back(row->GetId(), std::vector<uint8_t>(data, data + bytes.GetLength()));
        }
        return rows;
    }

    std::vector<std::unique_ptr<SViewCopy>> m_copies;
    std::vector<std::unique_ptr<CBaseView>> m_twins;
    int64_t m_time = 0;
};

struct SCase {
    const char* name;
    std::vector<SView> views;
    // Between two updates.
    std::function<void(CellCacheTest&)> change;
};

std::vector<SCase> Cases()
{
    const CParameters none;
    const auto order = [](const char* sortType) { return CellCacheTest::Params({{"SortType", sortType}}); };
    return {
        {"ListKindsWithAttributesOfTheirOwnUnderAYellowFlag",
         {{"lgView_Results", none},
          {"lgView_Results", order("1")},
          {"lgView_Results", order("2")},
          {"lgView_Results", order("3")},
          {"lgView_RaceResultsByClass", none}},
         [](CellCacheTest& t) { t.Add({t.Flag(t.m_time + 30 * kSecond, 2)}); }},
        {"NamesInUppercaseAndFullTransponderNumbersInOneViewOfTwo",
         {{"lgView_Results", none},
          {"lgView_RaceResults",
           CellCacheTest::Params({{"NamesInUppercase", "1"}, {"UseFullTransponderNumber", "1"}})}},
         [](CellCacheTest& t) { t.Lap(1); }},
        {"ACompetitorEdited",
         {{"lgView_Results", none}, {"lgView_Results", order("1")}},
         [](CellCacheTest& t) {
             CBaseCompetitor* c = t.HeldEntrant(2);
             c->m_lastName = "Edited";
             c->m_comment = "new comment";
             c->m_transponders = {EntrantTransponder(2), 777};
             t.ModifyEntrants({2});
         }},
        {"AStatusGiven",
         {{"lgView_Results", none}, {"lgView_Results", order("1")}, {"lgView_RaceResults", none}},
         [](CellCacheTest& t) {
             t.HeldEntrant(3)->m_status = 3;
             t.ModifyEntrants({3});
         }},
        {"APitStopSeenAsEachListKindMarksIt",
         {{"lgView_Results", none}, {"lgView_Results", order("1")}, {"lgView_Results", order("3")}},
         [](CellCacheTest& t) {
             t.Add({t.Make(2, kPitIn, t.m_time + 20 * kSecond)});
             t.ExpectAsTwins("in the pit");
             t.Add({t.Make(2, kPitOut, t.m_time + 40 * kSecond)});
         }},
        {"TheDriverChanged",
         {{"lgView_Results", none}, {"lgView_Results", order("1")}},
         [](CellCacheTest& t) { t.Lap(1); }},
        {"ASettingOfTheDataStoreChanged",
         {{"lgView_Results", none}, {"lgView_RaceResultsByClass", none}},
         [](CellCacheTest& t) { t.Setting("TransponderUsageModeKey", "1"); }},
    };
}

class CellCacheCaseTest : public CellCacheTest, public ::testing::WithParamInterface<SCase> {};

TEST_P(CellCacheCaseTest, SharedCellsAreTheBytesEachViewWritesItself)
{
    OpenViews(GetParam().views);
    ExpectAsTwins("opened");
    Lap();
    ExpectAsTwins("a lap");
    GetParam().change(*this);
    ExpectAsTwins("the change");
    Lap();
    ExpectAsTwins("the lap after the change");
    // Markers expire and classifications update on the timer's steps.
    for (int i = 1; i <= 100; ++i) {
        Step();
        if (i % 10 == 0)
            ExpectAsTwins("timer step " + std::to_string(i));
    }
    Lap();
    ExpectAsTwins("the last lap");
}

INSTANTIATE_TEST_SUITE_P(Changes, CellCacheCaseTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelo::test
