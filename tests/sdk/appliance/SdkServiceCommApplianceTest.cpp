// The service-manager client on the connection of the module bench against the test appliance's
// service manager: the greeting, the wanted lists answered in full, the user with its services, a
// commit echoed back, read-only data blocks and the restart.

#include <gtest/gtest.h>

#include <algorithm>

#include "sdk/appliance/ServiceComm.h"
#include "tests/sdk/appliance/SMRecorder.h"
#include "tests/sdk/support/ModuleBench.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

// Runs a service-manager client against a live test appliance: JSON commands steer the appliance,
// its messages arrive through the bench's connection handler, and the client reports to a Recorder
// that keeps text lines. Saw pumps the bench until a line stands anywhere in the record, so it
// proves that an event came but not its order, and a line left by an earlier step would satisfy it
// too. A Command therefore comes before the Saw that waits for its effect. The recorder is
// declared last and so destroyed first, while the client still exists.
struct SmBench {
    ModuleBench bench;
    CServiceComm comm{&bench.GetConnectionSender()};
    Recorder heard;

    SmBench()
    {
        comm.AddObserver(&heard);
        bench.SetConnectionHandler([this](std::unique_ptr<CMessage> m) { comm.OnConnectionMessage(m.release()); });
    }
    bool Command(const std::string& json) { return bench.Appliance().Command(json); }
    bool Saw(const std::string& line)
    {
        return bench.PumpUntil(
            [&] { return std::find(heard.heard.begin(), heard.heard.end(), line) != heard.heard.end(); });
    }
};

}  // namespace

TEST(SdkServiceCommAppliance, ListsUserServicesCommitAndRestart)
{
    SmBench b;
    ASSERT_TRUE(b.bench.Ready());
    // Wanted before sm_start, so the greeting itself brings out the three requests.
    b.comm.Users().SubscribeList();
    b.comm.Services().SubscribeList();
    b.comm.Countries().SubscribeList();
    ASSERT_TRUE(b.Command(R"({"cmd": "sm_list", "kind": "user", "items": [{"id": 4, "username": "anna",
        "password": "never-logged"}, {"id": 5, "username": "ben"}]})"));
    ASSERT_TRUE(b.Command(R"({"cmd": "sm_list", "kind": "service", "items": [{"id": 1, "name": "timing",
        "userdata": {"rack": "2"}}, {"id": 2}, {"id": 3}]})"));
    ASSERT_TRUE(b.Command(R"({"cmd": "sm_list", "kind": "country", "items": [{"numcode": 528, "iso": "NL"}]})"));
    ASSERT_TRUE(b.Command(R"({"cmd": "sm_start"})"));
    ASSERT_TRUE(b.Saw("users 0 r0 [4,5]"));
    ASSERT_TRUE(b.Saw("services 0 r0 [1,2,3]"));
    ASSERT_TRUE(b.Saw("countries 0 r0 [528]"));
    EXPECT_EQ(b.heard.heard.front(), "ready");
    EXPECT_EQ(b.comm.GetConnectionId(), 0);
    EXPECT_STREQ(b.comm.Users().Find(4)->m_block.username, "anna");
    char rack[8] = {};
    EXPECT_TRUE(b.comm.Services().Find(1)->GetUserData("rack", rack, sizeof rack));
    EXPECT_STREQ(rack, "2");

    ASSERT_TRUE(b.Command(R"({"cmd": "sm_user", "request": 8, "user": {"id": 4, "username": "anna"},
        "services": [{"id": 11, "description": "pit"}]})"));
    EXPECT_TRUE(b.Saw("user 4 anna r8 [11:pit]"));

    CSMModifyUser* edit = b.comm.Users().Update(5);
    ASSERT_NE(edit, nullptr);
    // This edits a pending copy. The held user changes when the appliance echoes the commit, heard
    // as kind 2 (changed) with r21, the number passed to CommitChanges.
    std::strcpy(edit->m_block.nickname, "benny");
    b.comm.CommitChanges(21);
    ASSERT_TRUE(b.Saw("users 2 r21 [5]"));
    EXPECT_STREQ(b.comm.Users().Find(5)->m_block.nickname, "benny");

    ASSERT_TRUE(b.Command(R"({"cmd": "sm_blocks", "blocks": [{"name": "logo", "data": "89504e47"}]})"));
    ASSERT_TRUE(b.Saw("blocks 1 r0 1"));

    ASSERT_TRUE(b.Command(R"({"cmd": "sm_restart"})"));
    ASSERT_TRUE(b.Saw("users 4 r0 []"));
    // Kind 4 reports a cleared list, so its count is 0.
    EXPECT_TRUE(b.Saw("blocks 4 r0 0"));
    EXPECT_EQ(b.comm.GetConnectionId(), -1);
    EXPECT_EQ(b.comm.Users().GetCount(), 0u);
}
