// The practice table on the result manager's data store: rows from raw passings while no run
// is active, the table's best, expiry, the info requests and the cache file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ResultManagerFixture.h"
#include "framework/data/BasePassing.h"
#include "framework/kernel/TimeTexts.h"
#include "platform/ProxySettings.h"
#include "server/results/PracticeTable.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Times are counted in microseconds.
constexpr int64_t kSec = 1000000;
constexpr int64_t kNone = CPracticeRow::kNoTime;
constexpr uint32_t kStartFinish = 0x0101;
constexpr uint32_t kPitStartFinish = 0x0401;
constexpr uint32_t kSplit = 0x0201;
// A whole number of days, so adding a time of day gives a moment within that day. Passings carry
// only the time of day, while the clock below gives the full time.
constexpr int64_t kDayStart = 20000LL * 86400 * kSec;  // a day since 1970

// The fixture does not reset this between tests, so a test whose result depends on the clock must
// set it first.
int64_t g_now = 0;
int64_t Now() { return g_now; }

class PracticeTableTest : public ResultManagerFixture {
protected:
    // The data set's active run is stopped: passings then belong to the practice table.
    PracticeTableTest()
    {
        SetCurrentTimeSourceForTests(&Now);
        if (CBaseRun* active = Data().GetActiveRun()) {
            // The flag is cleared before the same run is handed to SetActiveRun again.
            // NothingChangesWhileARunIsActive uses the same two steps to stop its run.
            active->m_flags &= ~CBaseRun::kFlagActive;
            Data().SetActiveRun(active);
        }
    }
    // Takes the test clock out again, so that later tests in this process do not run on a frozen
    // time.
    ~PracticeTableTest() override { SetCurrentTimeSourceForTests(nullptr); }

    // Hands the table a list with a single passing, so the order of the calls is the order in
    // which the table sees the passings.
    void Pass(CPracticeTable& table, uint32_t transponder, int64_t timeOfDay, uint32_t timeline = kStartFinish)
    {
        CBasePassing passing;
        passing.m_transponder = transponder;
        passing.m_timelineId = timeline;
        passing.m_timeOfDay = timeOfDay;
        CObjectVector<CBasePassing> list;
        list.Add(&passing);
        table.OnPassings(&list);
    }

    // A folder of its own for the tables, whose cache file lies below it.
    TempFolder m_folder{"practice"};
};

TEST_F(PracticeTableTest, RowsLapsAndTheTablesBest)
{
    CPracticeTable table(nullptr, nullptr, &Data(), m_folder.Path());
    const int64_t t = 10 * 3600 * kSec;
    // Neither passing opens a row: 9999 gets none even at start/finish, where 20001 gets one
    // below, and 20001 gets none at a split.
    Pass(table, 9999, t);
    Pass(table, 20001, t, kSplit);
    EXPECT_TRUE(table.GetAllRows().empty());

    // The first passing only opens the row; a lap needs a second one to end it.
    Pass(table, 20001, t);
    ASSERT_NE(table.GetRow(20001), nullptr);
    EXPECT_EQ(table.GetRow(20001)->m_laps, 0);
    // The best-by text names the row before it has a best.
    EXPECT_EQ(table.GetBestTime(), kNone);
    EXPECT_FALSE(table.GetBestBy().empty());

    // State of the row after a passing at the given time. The passing at 10 s counts no lap but
    // still starts the next one: the lap that ends at 25 s lasts 25 - 10 = 15 s.
    struct Step {
        int64_t at;
        int laps;
        int64_t best;
        int64_t previousBest;
        int64_t last;
    };
    // clang-format off
    const Step steps[] = {
        {t + 10 * kSec, 0, kNone, kNone, kNone},                          // shorter than 15 s: dropped
        {t + 25 * kSec, 1, 15 * kSec, kNone, 15 * kSec},                  // exactly the minimum counts
        {t + 45 * kSec, 2, 15 * kSec, kNone, 20 * kSec},
        {t + 60 * kSec, 3, 15 * kSec, kNone, 15 * kSec},                  // an equal best replaces nothing
    };
    // clang-format on
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at - t);
        Pass(table, 20001, step.at);
        const CPracticeRow& row = *table.GetRow(20001);
        EXPECT_EQ(row.m_laps, step.laps);
        EXPECT_EQ(row.m_best, step.best);
        EXPECT_EQ(row.m_previousBest, step.previousBest);
        EXPECT_EQ(row.m_last, step.last);
    }
    // 15 + 20 + 15 = 50 s: of the 60 s since the first passing, the dropped 10 s are left out.
    EXPECT_EQ(table.GetRow(20001)->m_totalTime, 50 * kSec);
    EXPECT_EQ(table.GetBestTime(), 15 * kSec);
    EXPECT_EQ(table.GetLastPassingTime(), t + 60 * kSec);

    Pass(table, 20002, t, kPitStartFinish);
    EXPECT_NE(table.GetRow(20002), nullptr);
    EXPECT_EQ(table.GetAllRows().size(), 2u);
}

TEST_F(PracticeTableTest, RowsExpireAndTheBestIsRecomputed)
{
    CPracticeTable table(nullptr, nullptr, &Data(), m_folder.Path());
    const int64_t t = 10 * 3600 * kSec;
    for (int64_t at : {t, t + 20 * kSec})
        Pass(table, 30001, at);
    for (int64_t at : {t + 1000 * kSec, t + 1030 * kSec})
        Pass(table, 30002, at);
    // 30001 has a lap of 20 s and 30002 one of 30 s, so the best belongs to the row that expires
    // first.
    EXPECT_EQ(table.GetBestTime(), 20 * kSec);
    // One microsecond past the timeout, counted from the last passing of 30001. 30002 passed 1010
    // s later and stays, so the best has to rise from 20 s to 30 s.
    g_now = kDayStart + t + 20 * kSec + table.GetRowTimeout() + 1;
    table.RemoveExpiredRows();
    EXPECT_EQ(table.GetRow(30001), nullptr);
    ASSERT_EQ(table.GetAllRows().size(), 1u);
    EXPECT_EQ(table.GetBestTime(), 30 * kSec);
}

TEST_F(PracticeTableTest, NothingChangesWhileARunIsActive)
{
    CPracticeTable table(nullptr, nullptr, &Data(), m_folder.Path());
    CBaseRun* run = Data().GetRun(kGoldenRun);
    ASSERT_NE(run, nullptr);
    run->m_flags |= CBaseRun::kFlagActive;
    Data().SetActiveRun(run);
    // The same passing is sent again once the run is stopped, so only the state of the run decides
    // between no row and one row.
    Pass(table, 20001, 1000 * kSec);
    EXPECT_TRUE(table.GetAllRows().empty());
    run->m_flags &= ~CBaseRun::kFlagActive;
    Data().SetActiveRun(run);
    Pass(table, 20001, 1000 * kSec);
    EXPECT_EQ(table.GetAllRows().size(), 1u);
}

TEST_F(PracticeTableTest, DueInfosAreRequestedAHundredAtATime)
{
    CPracticeTable table(nullptr, nullptr, &Data(), m_folder.Path());
    for (uint32_t n = 0; n < 150; ++n)
        Pass(table, 40000 + n, 1000 * kSec);
    g_now = kDayStart;
    // Requests still waiting after each call: 150 - 100 = 50, then none. The third call finds
    // nothing new, because the clock stands still and no info becomes due again.
    const size_t expected[] = {50, 0, 0};
    for (size_t left : expected) {
        table.RequestTransponderInfo();
        EXPECT_EQ(table.GetRequestList().size(), left);
    }
    // A quarter of the cache timeout later every info is due again.
    g_now = kDayStart + table.GetCacheTimeout() / 4 + 1;
    table.RequestTransponderInfo();
    // All 150 were due again and the call took 100 of them.
    EXPECT_EQ(table.GetRequestList().size(), 50u);
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// table reads it.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Little-endian u32 and counted strings, written out by hand.
std::string U32(uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)}; }
// The length comes first and no terminator follows: "7" becomes 01 00 00 00 37, and an empty
// string is four zero bytes.
std::string Str(const std::string& s) { return U32(static_cast<uint32_t>(s.size())) + s; }

TEST_F(PracticeTableTest, CacheFileLayoutAndLoading)
{
    {
        CPracticeTable table(nullptr, nullptr, &Data(), m_folder.Path());
        Pass(table, 20001, 1000 * kSec);
        CPracticeTransponderInfo* info = table.GetInfo(20001);
        ASSERT_NE(info, nullptr);
        info->m_number = "7";
        info->m_class = "A";
        info->m_nickName = "Nick";
        info->m_firstName = "Ann";
        info->m_lastName = "Lee";
        info->m_colour = "red";
        table.SaveCache();
        // Header word, number of entries, then for each entry the transponder and seven strings.
        // The sixth was not set above and is written as an empty string, so the colour keeps its
        // place.
        EXPECT_EQ(FileBytes(table.GetCachePath()), U32(0x01000000) + U32(1) + U32(20001) + Str("7") + Str("A") +
                                                       Str("Nick") + Str("Ann") + Str("Lee") + Str("") + Str("red"));
    }
    const std::string path = m_folder.File("Data/TransponderInfo.data");
    const std::string entry = U32(20002) + Str("1") + Str("") + Str("") + Str("") + Str("") + Str("") + Str("");
    const std::string again = U32(20002) + Str("2") + Str("") + Str("") + Str("") + Str("") + Str("") + Str("");
    struct Case {
        const char* name;
        std::string bytes;
        size_t infos;
        const char* number;
    };
    // The count in the file is not relied on: with 1000000 announced, loading keeps the one
    // complete entry and stops at 20003, which has no strings. A header word one higher than the
    // one SaveCache writes, or a file shorter than that word, gives no infos at all.
    const Case cases[] = {
        {"one entry", U32(0x01000000) + U32(1) + entry, 1, "1"},
        {"a later duplicate replaces in place", U32(0x01000000) + U32(2) + entry + again, 1, "2"},
        {"a count beyond the entries", U32(0x01000000) + U32(1000000) + entry + U32(20003), 1, "1"},
        {"too new", U32(0x01000001) + U32(1) + entry, 0, ""},
        {"three bytes", "abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the table is made, because the constructor loads the cache.
        WriteBytes(path, c.bytes);
        CPracticeTable table(nullptr, nullptr, &Data(), m_folder.Path());
        // An ASSERT, because front() below needs an entry.
        ASSERT_EQ(table.GetInfos().size(), c.infos);
        if (c.infos != 0) {
            EXPECT_EQ(table.GetInfos().front()->m_number, c.number);
        }
    }
}

TEST(ProxySettingsTest, HttpServerOfAProtocolList)
{
    // From a list the entry for http is taken, wherever it stands, up to the semicolon. A text
    // without such an entry comes back unchanged, which is why "ftp=" stays whole while "http="
    // gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"http=proxy:80;https=other:443", "proxy:80"},
        {"ftp=f:21;http=p:8080", "p:8080"},
        {"proxy.example:3128", "proxy.example:3128"},
        {"http=", ""},
        {"ftp=", "ftp="},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(platform::HttpProxyOf(text), expected) << text;
}

}  // namespace
}  // namespace ravelo::test
