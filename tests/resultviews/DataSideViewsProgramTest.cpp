// The data-side views of the real RaveloServer (modules 4 and 5 on a fresh data folder) as client
// programs see them: a second client holds the track, run and competitor views while the first
// adds a track through module 5.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/data/BaseTrack.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kResults = CResultManager::kModuleId;

std::string Subscription() { return Hex(Bytes().U32(1).U32(CResultManager::kProtocol).Get()); }

std::string ViewRequest(const std::string& name, uint32_t key, const CParameters& parameters = CParameters())
{
    CTTBuffer body(64);
    body.WriteText(name).Write(key);
    parameters.Write(body);
    return Hex(std::string(body.GetData(), body.GetData() + body.GetLength()));
}

// Every payload of "<module> got <type> from 5" with the client key, in arrival order.
std::vector<std::unique_ptr<CMessage>> Received(const std::vector<std::string>& lines, const std::string& module,
                                                uint16_t type, uint32_t key)
{
    const std::string prefix = module + " got " + std::to_string(type) + " from 5 ";
    std::vector<std::unique_ptr<CMessage>> messages;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::string payload = FromHex(line.substr(prefix.size()));
        auto m = std::make_unique<CMessage>(type, 0, 0, 0);
        m->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        m->Rewind();
        uint32_t read = 0;
        m->Read(read);
        m->Rewind();
        if (read == key)
            messages.push_back(std::move(m));
    }
    return messages;
}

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
        SendTo("A", kResults, DATA_SUBSCRIBE, Subscription()),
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

}  // namespace
}  // namespace ravelo::test
