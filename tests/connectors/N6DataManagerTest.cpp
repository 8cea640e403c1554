// Module 19 on the test thread, its result-manager client fed module 5's messages: the export
// switch and its announcements to the consoles' main modules, one competitor record per changed
// competitor row while the export is on, and the run's flag as module 3's flag codes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/BaseRun.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "server/ClientList.h"
#include "server/connectors/CompetitorExportRecord.h"
#include "server/connectors/N6DataConnector.h"
#include "server/connectors/N6DataManager.h"
#include "tests/views/ResultClientHost.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kModule3 = 3;
constexpr uint16_t kConsoleMain = CN6DataManager::kConsoleMainModule;

// The cells of a row are matched to these columns by position, so a column added or moved here
// needs the same change in Competitor(). The main transponder is a number column, the list of the
// car's transponders plain text.
const CViewWriter& CompetitorColumns()
{
    static const CViewWriter writer({{"lgHeader_No", kCellString},
                                     {"lgHeader_First_Name", kCellString},
                                     {"lgHeader_Last_Name", kCellString},
                                     {"lgHeader_Main_Transponder", kCellDWord},
                                     {"lgHeader_Car_Transponders", kCellString},
                                     {"lgHeader_Class", kCellString},
                                     {"lgHeader_Car_RegNumber", kCellString},
                                     {"lgHeader_Driver_RegNumber", kCellString},
                                     {"lgHeader_Points", kCellString},
                                     {"lgHeader_CarAdditional0", kCellString},
                                     {"lgHeader_CarAdditional1", kCellString},
                                     {"lgHeader_CarAdditional2", kCellString},
                                     {"lgHeader_CarAdditional3", kCellString},
                                     {"lgHeader_CarAdditional4", kCellString},
                                     {"lgHeader_CarAdditional5", kCellString},
                                     {"lgHeader_CarAdditional6", kCellString},
                                     {"lgHeader_CarAdditional7", kCellString},
                                     {"lgHeader_Label", kCellString}});
    return writer;
}

// Rows for this layout give the flag first and the special flag second, both as decimal text.
const CViewWriter& RunInfoColumns()
{
    static const CViewWriter writer({{"lgHeader_Flag", kCellDWord}, {"lgHeader_FlagSpecial", kCellDWord}});
    return writer;
}

// Makes one row for CompetitorColumns(), its eighteen cells in the order of those columns. The car
// and driver registrations are built from the number ("7" gives "REG7" and "D7"), so a record
// mixed up with another row's shows.
SRowDef Competitor(uint32_t id, const std::string& number, const std::string& main, const std::string& car)
{
    return {id,
            0,
            {number, "Anna", "Berg", main, car, "GT", "REG" + number, "D" + number, "12", "a0", "a1", "a2", "a3", "a4",
             "a5", "a6", "a7", "L"}};
}

// The 312 payload laid out by hand: transponder, then the eighteen texts.
std::vector<uint8_t> Expected312(uint32_t transponder, const std::string& number, const std::string& t2,
                                 const std::string& t3)
{
    // The order differs from the columns: the class and the two registrations come right after the
    // names, then the second and third transponder, then the points. The bytes are written without
    // CompetitorExportRecord, so a mistake made alike in its writing and its reading would still
    // be caught.
    CTTBuffer out(512);
    out.Write(transponder);
    // The plain literals are wrapped in std::string because a braced list in a range-for needs a
    // single element type.
    for (const std::string& text : {number, std::string("Anna"), std::string("Berg"), std::string("GT"), "REG" + number,
                                    "D" + number, t2, t3, std::string("12")})
        out.WriteText(text);
    for (const char* text : {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "L"})
        out.WriteText(text);
    return WrittenBytes(out);
}

std::vector<uint8_t> PayloadOf(const CMessage& m) { return {m.GetData(), m.GetData() + m.GetLength()}; }

// Runs the module on the test thread without a kernel. A test hands it requests through Handle()
// and view data through SendLayout() and SendRows(), then looks in m_sent for what it sent. Since
// m_sent keeps growing, tests clear it just before the step they check.
class N6DataManagerTest : public ::testing::Test, public ResultClientHost {
protected:
    N6DataManagerTest() : ResultClientHost(CN6DataManager::kModuleId) {}
    void SetUp() override
    {
        Bind(m_module);
        m_module.OnInitialize();
    }
    // The test of the three followed views checks that the connector keeps them in this order, and
    // the other tests rely on it: View(0) is the run info, View(1) the competitors, View(2) the
    // results.
    void Connect() { ResultClientHost::Connect({"lgView_RunInfo", "lgView_Competitors", "lgView_Results"}); }
    // at() throws when the connector follows no such view, so a test that forgot Connect() fails
    // here instead of reading past the end.
    CTTView& View(size_t i) { return *m_module.GetConnector()->GetViews().at(i); }

    TestEnvironment m_env;
    CN6DataManager m_module;  // goes before the host, whose container it uses
};

TEST_F(N6DataManagerTest, TheExportSwitchIsStoredAtOnceAndAnnouncedToEveryConsoleMainModule)
{
    EXPECT_EQ(Setting(CN6DataConnector::kExportSetting), "0");
    // The last argument tells whether the module is there (1) or gone (0). The same main module is
    // reported twice on purpose: it must count as one client and later get one announcement, not
    // two.
    m_module.OnModuleChanged(kConsoleMain, kConsoleKernel, kConsoleComputer, 1);
    m_module.OnModuleChanged(kConsoleMain, kConsoleKernel, kConsoleComputer, 1);
    // A console module with another id is not taken as a client, which leaves the count at 1 after
    // three notices.
    m_module.OnModuleChanged(0x39, kConsoleKernel, kConsoleComputer, 1);
    EXPECT_EQ(m_module.GetClients()->CountClients(0, 0, 0), 1);

    m_sent.Clear();
    // The request comes from module 0x39, but the new state goes to the main module. The sender
    // gets no reply of its own, hence the nullptr.
    EXPECT_EQ(Handle(CN6DataManager::kSetExport, 0x39, [](CMessage& m) { m.Write(uint32_t{1}); }), nullptr);
    const std::vector<const CMessage*> told = SentTo(kConsoleMain, CN6DataManager::kExportState);
    ASSERT_EQ(told.size(), 1u);
    // The state travels as a 32-bit number, low byte first, so 1 is the bytes 1, 0, 0, 0.
    EXPECT_EQ(PayloadOf(*told[0]), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(Setting(CN6DataConnector::kExportSetting), "1");
    bool logged = false;
    for (const CLogItem& item : m_sent.LogItems())
        logged =
            logged || (item.GetLabel() == "n6compexport" && item.GetMessage() == "Competitor Export to N6 is enabled");
    EXPECT_TRUE(logged);

    // Sent without a payload, the state message is a question, and its answer goes back to the
    // asker as the reply.
    std::unique_ptr<CMessage> reply = Handle(CN6DataManager::kExportState, 0x39);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(PayloadOf(*reply), (std::vector<uint8_t>{1, 0, 0, 0}));

    // A main module that went is told nothing more; unknown types get no reply.
    m_module.OnModuleChanged(kConsoleMain, kConsoleKernel, kConsoleComputer, 0);
    // Without this the announcement of the first switch would still be found below.
    m_sent.Clear();
    Handle(CN6DataManager::kSetExport, 0x39, [](CMessage& m) { m.Write(uint32_t{0}); });
    EXPECT_TRUE(SentTo(kConsoleMain, CN6DataManager::kExportState).empty());
    EXPECT_EQ(Handle(597, 0x39), nullptr);
}

TEST_F(N6DataManagerTest, TheActiveRunsThreeViewsAreFollowedWithItsSortType)
{
    Connect();
    const CBaseRun* run = m_module.GetResultClient()->GetRun(kActiveRun);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(m_module.GetConnector()->GetViews().size(), 3u);
    EXPECT_EQ(View(0).GetName(), "lgView_RunInfo");
    EXPECT_EQ(View(1).GetName(), "lgView_Competitors");
    EXPECT_EQ(View(2).GetName(), "lgView_Results");
    // The id ties the view to one run.
    EXPECT_EQ(View(0).GetParameters().GetValue("UniqueID"), std::to_string(kActiveRun));
    // The sort type depends on the run's type: type 2 asks for "2", any other type for "3".
    EXPECT_EQ(View(2).GetParameters().GetValue("SortType"), run->GetType() == 2 ? "2" : "3");
    EXPECT_EQ(View(2).GetParameters().GetValue("ShowMarkerAlways"), "1");
    // The data goes: the views are left.
    Disconnect();
    EXPECT_TRUE(m_module.GetConnector()->GetViews().empty());
}

TEST_F(N6DataManagerTest, ChangedCompetitorRowsBecomeRecordsOnlyWhileTheExportIsOn)
{
    Connect();
    SendLayout(View(1), CompetitorColumns());
    // Three ways to fill the transponders. Row 1 has main 0, so the first of its list, 1001, moves
    // up and 1002 becomes the second. Row 2 names its main 500 again in the list: the repeat is
    // skipped, 600 and 700 follow, and 800 has no place in the record. Row 3 has a main and no
    // list, so both further texts stay empty.
    const std::vector<SRowDef> rows = {Competitor(1, "7", "0", "1001, 1002"),
                                       Competitor(2, "8", "500", "500,600,700,800"), Competitor(3, "9", "42", "")};
    m_sent.Clear();
    // The switch is still at its default of off, so even a whole view gives no record.
    SendRows(RM_VIEW_WHOLE, View(1), CompetitorColumns(), rows);
    EXPECT_TRUE(SentTo(kModule3, CN6DataConnector::kCompetitorRecord).empty());

    Handle(CN6DataManager::kSetExport, 0x39, [](CMessage& m) { m.Write(uint32_t{1}); });
    // Drops whatever switching on has sent, so the three records below come from the changed rows
    // alone.
    m_sent.Clear();
    // The cells are the same as before. A record follows from the row being reported as changed,
    // not from a comparison of its values.
    SendRows(RM_VIEW_ROWS_CHANGED, View(1), CompetitorColumns(), rows);
    const std::vector<const CMessage*> records = SentTo(kModule3, CN6DataConnector::kCompetitorRecord);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(PayloadOf(*records[0]), Expected312(1001, "7", "1002", ""));
    EXPECT_EQ(PayloadOf(*records[1]), Expected312(500, "8", "600", "700"));
    EXPECT_EQ(PayloadOf(*records[2]), Expected312(42, "9", "", ""));
    CompetitorExportRecord read;
    CTTBuffer in(records[1]->GetLength());
    in.WriteRaw(records[1]->GetData(), records[1]->GetLength());
    // Writing leaves the position at the end of the buffer, so reading has to start over from the
    // front.
    in.Rewind();
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.transponder3, "700");
    EXPECT_EQ(read.label, "L");
}

// Reads a sent payload back into its fields. The check is an EXPECT because ASSERT macros cannot
// be used in a function that returns a value. After a failed read the test goes on with the record
// as far as it was filled.
CompetitorExportRecord RecordOf(const CMessage& m)
{
    CompetitorExportRecord record;
    CTTBuffer in(m.GetLength());
    in.WriteRaw(m.GetData(), m.GetLength());
    in.Rewind();
    EXPECT_TRUE(record.Read(in));
    return record;
}

TEST_F(N6DataManagerTest, TheServersTransponderCellIsExportedFromItsValuesWithoutKindBits)
{
    // The server's own layout: the car's transponders as values with a display text beside them.
    const CViewWriter server({{"lgHeader_No", kCellString},
                              {"lgHeader_Main_Transponder", kCellDWord},
                              {"lgHeader_Car_Transponders", kCellTransponder}});
    // One high bit set on top of the number: 0x20000000 | 500 is 536871412, and the record has to
    // carry 500.
    constexpr uint32_t kKind = 0x20000000;
    struct SCase {
        const char* what;
        std::string main;
        std::string car;
        uint32_t transponder;
        const char* second;
        const char* third;
    };
    // In a cell the values stand before the bar and the display text after it: "1001,1002|7, 8"
    // must export 1001 and 1002, never 7 and 8. In the last case the main and the first value of
    // the list both carry the kind bit. They have to be recognised as the same 500, or it would
    // turn up again as the second transponder.
    const std::vector<SCase> cases = {
        {"translated", "0", "1001,1002|7, 8", 1001, "1002", ""},
        {"coded", "0", "34567|CW-34567", 34567, "", ""},
        {"kind bits", "0", std::to_string(kKind | 500) + "|500", 500, "", ""},
        {"main with kind bits", std::to_string(kKind | 500), std::to_string(kKind | 500) + ",600,700,800|500, 600", 500,
         "600", "700"},
    };
    Connect();
    Handle(CN6DataManager::kSetExport, 0x39, [](CMessage& m) { m.Write(uint32_t{1}); });
    SendLayout(View(1), server);
    std::vector<SRowDef> rows;
    for (size_t i = 0; i < cases.size(); ++i)
        rows.push_back({static_cast<uint32_t>(i + 1), 0, {std::to_string(i + 7), cases[i].main, cases[i].car}});
    m_sent.Clear();
    SendRows(RM_VIEW_WHOLE, View(1), server, rows);
    const std::vector<const CMessage*> records = SentTo(kModule3, CN6DataConnector::kCompetitorRecord);
    // An ASSERT, since the loop below indexes records by case.
    ASSERT_EQ(records.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const CompetitorExportRecord record = RecordOf(*records[i]);
        EXPECT_EQ(record.transponder, cases[i].transponder) << cases[i].what;
        EXPECT_EQ(record.transponder2, cases[i].second) << cases[i].what;
        EXPECT_EQ(record.transponder3, cases[i].third) << cases[i].what;
    }
}

TEST_F(N6DataManagerTest, AbsentOptionalColumnsGiveEmptyTextsAndOnlyNoTransponderColumnStopsTheExport)
{
    Connect();
    Handle(CN6DataManager::kSetExport, 0x39, [](CMessage& m) { m.Write(uint32_t{1}); });
    // An event with three competitor fields and no label column.
    const CViewWriter threeFields({{"lgHeader_No", kCellString},
                                   {"lgHeader_Last_Name", kCellString},
                                   {"lgHeader_CarAdditional0", kCellString},
                                   {"lgHeader_CarAdditional1", kCellString},
                                   {"lgHeader_CarAdditional2", kCellString},
                                   {"lgHeader_Car_Transponders", kCellTransponder}});
    SendLayout(View(1), threeFields);
    m_sent.Clear();
    // There is no main transponder column at all here, so the single value of the list, 1001,
    // becomes the record's transponder.
    SendRows(RM_VIEW_WHOLE, View(1), threeFields, {{1, 0, {"7", "Berg", "x0", "x1", "x2", "1001"}}});
    const std::vector<const CMessage*> records = SentTo(kModule3, CN6DataConnector::kCompetitorRecord);
    ASSERT_EQ(records.size(), 1u);
    const CompetitorExportRecord record = RecordOf(*records[0]);
    EXPECT_EQ(record.transponder, 1001u);
    EXPECT_EQ(record.number, "7");
    EXPECT_EQ(record.lastName, "Berg");
    EXPECT_EQ(record.additional[2], "x2");
    // The view has three additional columns, so index 2 is the last one filled and index 3 stays
    // empty.
    EXPECT_EQ(record.additional[3], "");
    EXPECT_EQ(record.label, "");
    EXPECT_TRUE(m_sent.LogItems().empty());

    // Without a column the transponder can come from, nothing goes and the log says why; a run-info view
    // without the special flag gives no flag code.
    const CViewWriter noTransponder({{"lgHeader_No", kCellString}, {"lgHeader_Label", kCellString}});
    const CViewWriter noSpecial({{"lgHeader_Flag", kCellDWord}});
    // Cleared before the layouts, so the log entry is found whether it is written for the layout
    // or for the rows.
    m_sent.Clear();
    SendLayout(View(0), noSpecial);
    SendLayout(View(1), noTransponder);
    SendRows(RM_VIEW_WHOLE, View(1), noTransponder, {{1, 0, {"7", "L"}}});
    // Flag 2 with a special flag of 0 would give code 3. That nothing is sent shows that the
    // missing column is not read as 0.
    SendRows(RM_VIEW_WHOLE, View(0), noSpecial, {{1, 0, {"2"}}});
    EXPECT_TRUE(SentTo(kModule3, CN6DataConnector::kCompetitorRecord).empty());
    EXPECT_TRUE(SentTo(kModule3, CN6DataConnector::kFlagCode).empty());
    bool logged = false;
    for (const CLogItem& item : m_sent.LogItems())
        logged = logged || item.GetLabel() == "n6compexport";
    EXPECT_TRUE(logged);
}

TEST_F(N6DataManagerTest, TheRunsFlagGoesToModuleThreeAsACodeOnlyWhenTheCodeChanges)
{
    struct SCase {
        uint32_t flag;
        uint32_t special;
        uint32_t code;
    };
    // Flags 0, 1, 2 and 4 have codes of their own; others, such as 3 and 9, give 0. A special flag
    // overrides them: 2 turns flag 1 into code 5, and 1 turns flag 0, otherwise code 1, into 0.
    for (const SCase& c : {SCase{0, 0, 1}, SCase{1, 0, 2}, SCase{2, 0, 3}, SCase{4, 0, 4}, SCase{3, 0, 0},
                           SCase{9, 0, 0}, SCase{1, 2, 5}, SCase{0, 1, 0}})
        EXPECT_EQ(CN6DataConnector::FlagCode(c.flag, c.special), c.code) << c.flag << " " << c.special;

    Connect();
    SendLayout(View(0), RunInfoColumns());
    std::vector<uint32_t> sent;
    // As codes the rows are 0, 3, 3, 5, 0, 0. The repeats of 3 and 0 are held back, and so is the
    // first 0.
    for (const auto& [flag, special] :
         std::vector<std::pair<uint32_t, uint32_t>>{{3, 0}, {2, 0}, {2, 0}, {1, 2}, {3, 0}, {3, 0}}) {
        // Cleared for each row, or the codes of earlier rows would be collected again.
        m_sent.Clear();
        SendRows(RM_VIEW_WHOLE, View(0), RunInfoColumns(), {{1, 0, {std::to_string(flag), std::to_string(special)}}});
        for (const CMessage* m : SentTo(kModule3, CN6DataConnector::kFlagCode)) {
            ASSERT_EQ(m->GetLength(), 4u);
            // The low byte is enough, because the codes go no higher than 5.
            sent.push_back(m->GetData()[0]);
        }
    }
    // 0 right after following is not sent; 3, 5, then 0 once.
    EXPECT_EQ(sent, (std::vector<uint32_t>{3, 5, 0}));
}

}  // namespace
}  // namespace ravelo::test
