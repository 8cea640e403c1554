// Module 5 in the real RaveloServer on a fresh data folder, with console programs on the kernel
// link: the subscription, the full data set beside module 4's own, forwarding to module 4, and
// a client that is killed.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "framework/data/BaseField.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/TTBuffer.h"
#include "server/results/ResultManager.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// Passed explicitly to SendTo; the steps made with Send carry no module number and reach module 4.
constexpr uint16_t kResults = CResultManager::kModuleId;

// Two 32-bit words in the order module 5 reads them: the flag, 1 for the main list and 0 for the
// data-only list, then the protocol version.
std::string Subscription(uint32_t flag, uint32_t protocol) { return Hex(Bytes().U32(flag).U32(protocol).Get()); }

class ResultManagerProgramTest : public ClientProgramFixture {};

// A subscribes with flag 1 and B with flag 0, then A asks module 4 the same questions, so module
// 5's answers are compared with live ones instead of stored bytes.
TEST_F(ResultManagerProgramTest, SubscriptionAndTheFullDataSetInModuleFoursLayout)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    // The first subscription carries module 4's protocol number and is refused; the same program
    // can then subscribe again with module 5's own number, so a refusal does not shut a client
    // out.
    const std::vector<std::string> lines = RunClient({
        SendTo("A", kResults, DATA_SUBSCRIBE, Subscription(1, 0x01000000)),
        Wait("A", DATA_REFUSED),
        SendTo("A", kResults, DATA_SUBSCRIBE, Subscription(1, CResultManager::kProtocol)),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResults, DATA_FULL_SET),
        Wait("A", DATA_FULL_SET),
        SendTo("B", kResults, DATA_SUBSCRIBE, Subscription(0, CResultManager::kProtocol)),
        Wait("B", DATA_SUBSCRIBE),
        SendTo("B", kResults, DATA_FULL_SET),
        Wait("B", DATA_FULL_SET),
        // Module 4's own answer to the same request.
        Send("A", DATA_SUBSCRIBE, Subscription(1, CDataManager::kProtocol)),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", DATA_FULL_SET),
        Wait("A", DATA_FULL_SET),
    });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DONE");
    EXPECT_EQ(Payload(lines, "A", DATA_REFUSED, kResults), "");
    const std::string host = Payload(lines, "A", DATA_SUBSCRIBE, kResults);
    EXPECT_EQ(host, Payload(lines, "A", DATA_SUBSCRIBE, 4));
    // Rules out that the two host payloads agree because both are empty.
    EXPECT_GT(host.size(), 4u);
    const std::string fromDataManager = Payload(lines, "A", DATA_FULL_SET, 4);
    // Checked before the comparisons, since two answers that never came would also compare equal.
    ASSERT_NE(fromDataManager, "<none>");
    EXPECT_EQ(Payload(lines, "A", DATA_FULL_SET, kResults), fromDataManager);
    // Without ranges, translations and championships in module 4 the reduced set is the same.
    EXPECT_EQ(Payload(lines, "B", DATA_FULL_SET, kResults), fromDataManager);
    // Parses the set to its end: bytes left over would mean a layout that differs from the one the
    // reader follows.
    EXPECT_TRUE(ReadFullDataSet(fromDataManager).restEmpty);
    StopServer(*server);
}

TEST_F(ResultManagerProgramTest, ChildrenAreAskedOfModuleFourAndItsChangesComeBackAsRelays)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    // The competitor database, which every data folder holds.
    const std::string database = Hex(Bytes().U32(0x80000000).Get());
    CTTBuffer track(64);
    CBaseTrack added;
    added.m_name = "Oval";
    added.Serialize(track, false);
    // The full sets are requested after both clients have seen TRACK_ADD. Asked earlier, either
    // module might answer without the new track and the comparison would depend on timing.
    const std::vector<std::string> lines = RunClient({
        SendTo("A", kResults, DATA_SUBSCRIBE, Subscription(1, CResultManager::kProtocol)),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("B", kResults, DATA_SUBSCRIBE, Subscription(0, CResultManager::kProtocol)),
        Wait("B", DATA_SUBSCRIBE),
        SendTo("A", kResults, EVENT_SUBSCRIBE, database),
        Wait("A", EVENT_SUBSCRIBE),
        SendTo("B", kResults, EVENT_SUBSCRIBE, database),
        Wait("B", EVENT_SUBSCRIBE),
        // Forwarded to module 4, whose change module 5 relays to both lists.
        SendTo("A", kResults, TRACK_ADD, Hex(BytesOf(track))),
        Wait("A", TRACK_ADD),
        Wait("B", TRACK_ADD),
        SendTo("A", kResults, DATA_FULL_SET),
        Wait("A", DATA_FULL_SET),
        Send("A", DATA_SUBSCRIBE, Subscription(1, CDataManager::kProtocol)),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", DATA_FULL_SET),
        Wait("A", DATA_FULL_SET),
    });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DONE");
    // An event's children are its id and one counted list, here with count 0. A run's answer would
    // have a second count, for the announcements.
    const std::string noCompetitors = Bytes().U32(0x80000000).U32(0).Get();
    EXPECT_EQ(Payload(lines, "A", EVENT_SUBSCRIBE, kResults), noCompetitors);
    EXPECT_EQ(Payload(lines, "B", EVENT_SUBSCRIBE, kResults), noCompetitors);
    const std::string relayed = Payload(lines, "A", TRACK_ADD, kResults);
    // Looks for the name alone, as the relayed track need not equal the bytes the client sent.
    // What B receives must then match A's copy exactly.
    EXPECT_NE(relayed.find("Oval"), std::string::npos);
    EXPECT_EQ(Payload(lines, "B", TRACK_ADD, kResults), relayed);
    const std::string fromDataManager = Payload(lines, "A", DATA_FULL_SET, 4);
    // Makes sure the track is in module 4's set before the two sets are compared; two sets that
    // both lack it would be equal as well.
    EXPECT_NE(fromDataManager.find("Oval"), std::string::npos);
    EXPECT_EQ(Payload(lines, "A", DATA_FULL_SET, kResults), fromDataManager);
    StopServer(*server);
    // Read after the server has stopped, so that errors written during shutdown count too.
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

TEST_F(ResultManagerProgramTest, AForwardedFieldChangeResetsTheClientsAndAKilledClientLeavesNoTrouble)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    // One program holds a place in both client lists, so its death has to be cleaned up in each.
    // The hold step keeps it running until the signal.
    std::unique_ptr<ChildProgram> victim = StartClient(
        {SendTo("A", kResults, DATA_SUBSCRIBE, Subscription(1, CResultManager::kProtocol)), Wait("A", DATA_SUBSCRIBE),
         SendTo("B", kResults, DATA_SUBSCRIBE, Subscription(0, CResultManager::kProtocol)), Wait("B", DATA_SUBSCRIBE),
         "A:hold"},
        "victim");
    // The kill must come after both subscriptions are confirmed; otherwise the server might have
    // nothing to clean up and the test would prove nothing.
    ASSERT_TRUE(victim->WaitOut("holding", 30s)) << victim->Out() << victim->Err();
    // SIGKILL cannot be caught, so the client gets no chance to sign off and the server has to
    // notice the lost link by itself.
    ASSERT_TRUE(victim->Signal(SIGKILL));
    victim->WaitExit(kProgramWait);

    // The first general field renamed.
    CTTBuffer field(16);
    // These two words select the field and the serialized field follows them. FIELD_DELETE carries
    // the same two words with nothing after them.
    field.Write(static_cast<uint32_t>(3)).Write(static_cast<uint32_t>(0));
    CBaseField renamed;
    renamed.m_firstText = "Team";
    renamed.m_secondText = "lgTeam";
    renamed.Serialize(field, false);
    // The field change goes to module 4 through module 5; module 4's change resets module 5's
    // clients.
    const std::vector<std::string> lines = RunClient(
        {SendTo("A", kResults, DATA_SUBSCRIBE, Subscription(1, CResultManager::kProtocol)), Wait("A", DATA_SUBSCRIBE),
         SendTo("A", kResults, FIELD_MODIFY, Hex(BytesOf(field))), Wait("A", DATA_RELOAD)},
        "survivor");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DONE");
    // The reload notice has no payload. It tells the client to start over, as its subscription
    // ended with the reset.
    EXPECT_EQ(Payload(lines, "A", DATA_RELOAD, kResults), "");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
