// The N6 link manager's message table on the test thread: subscriptions, lines becoming decoders,
// assignments making geotriggers into passings, disconnects, and what the link reports.

#include <gtest/gtest.h>

#include "framework/data/BasePassing.h"
#include "server/Server.h"
#include "server/connectors/DecoderRecords.h"
#include "tests/connectors/BoundN6LinkManager.h"
#include "tests/support/EnvironmentGuard.h"

namespace ravelo::test {
namespace {

using N6LinkManagerTest = BoundN6LinkManager;

// The empty payload function is the case of a request that states no version.
struct SRegisterCase {
    const char* name;
    std::function<void(CMessage&)> payload;
    uint16_t reply;
    bool entered;
};

// A refusal is a message type of its own without payload, so a client can tell it from an
// acceptance by the type alone. The manager is the same object for all cases, and each one has to
// leave it without clients.
TEST_F(N6LinkManagerTest, RegistrationByProtocolVersion)
{
    const SRegisterCase cases[] = {
        {"current", [](CMessage& m) { m.Write(DM_CLIENT_PROTOCOL); }, DM_REGISTER, true},
        {"older", [](CMessage& m) { m.Write(uint32_t{0x01000004}); }, DM_REGISTRATION_REFUSED, false},
        {"none", {}, DM_REGISTRATION_REFUSED, false},
    };
    for (const SRegisterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CMessage> reply = Request(DM_REGISTER, c.payload);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->GetType(), c.reply);
        EXPECT_EQ(reply->GetDestModule(), kConsole);
        if (c.reply == DM_REGISTER) {
            // Starts at 1 so that a reply which fails to deliver the 0 is noticed.
            uint32_t value = 1;
            std::string host;
            reply->Read(value).ReadText(host);
            EXPECT_EQ(value, 0u);
            EXPECT_EQ(host, m_env.Package().GetHostName());
        } else {
            EXPECT_EQ(reply->GetLength(), 0u);
        }
        EXPECT_EQ(m_manager.GetClientCount(), c.entered ? 1 : 0);
        // Also sent after a refusal, where there is nothing to remove and the count has to stay at
        // 0.
        Request(DM_UNREGISTER);
        EXPECT_EQ(m_manager.GetClientCount(), 0);
    }
}

// The console subscribes twice but counts once; kConsole + 1 is the second client. A module change
// whose last argument is 1 leaves the console registered, while 0 removes it and leaves the other
// client in place.
TEST_F(N6LinkManagerTest, ASubscriberIsHeldOnceAndGoesWithItsModule)
{
    Subscribe();
    Subscribe();
    Subscribe(kConsole + 1);
    EXPECT_EQ(m_manager.GetClientCount(), 2);
    m_manager.OnModuleChanged(kConsole, kConsoleKernel, kConsoleComputer, 1);
    EXPECT_EQ(m_manager.GetClientCount(), 2);
    m_manager.OnModuleChanged(kConsole, kConsoleKernel, kConsoleComputer, 0);
    EXPECT_EQ(m_manager.GetClientCount(), 1);
    FromLink(N6_LINK_STATE, [](CMessage& m) { m.Write(uint32_t{7}); });
    EXPECT_TRUE(Broadcasts().empty());
}

TEST_F(N6LinkManagerTest, LinesBecomeDecodersOnceAndKeepTheirFirstName)
{
    Subscribe();
    Configure({{3, "Start"}, {5, "Finish"}});
    Configure({{3, "Renamed"}, {5, "Finish"}, {7, "Split"}});
    const std::vector<CMessage*> added = Broadcasts(DM_DECODER_ADD);
    ASSERT_EQ(added.size(), 3u);
    std::vector<uint32_t> ids;
    for (CMessage* m : added) {
        const CDMDecoder d = ReadDecoder(*m);
        ids.push_back(d.m_id);
        EXPECT_EQ(d.m_displayId, d.m_id);
        EXPECT_EQ(d.m_decoderType, 39u);
        // A new line is enabled but has neither timeline nor port and is not connected; that
        // changes with an assignment.
        EXPECT_EQ(d.m_timelineId, kDMNone);
        EXPECT_EQ(d.m_portId, kDMNone);
        EXPECT_EQ(d.m_connected, 0u);
        EXPECT_EQ(d.m_enabled, 1u);
        // Reading has to end exactly at the end of the message, otherwise surplus bytes would go
        // unnoticed.
        EXPECT_EQ(m->GetPosition(), m->GetLength()) << "65 carries no extra record";
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 5, 7}));

    const std::unique_ptr<CMessage> list = Request(DM_DECODER_LIST);
    ASSERT_NE(list, nullptr);
    uint32_t count = 0;
    list->Read(count);
    ASSERT_EQ(count, 3u);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        CDMDecoder d = ReadDecoder(*list);
        // In the list a sync block follows each decoder, unlike in the add message. It has to be
        // read even if its content is of no interest, or the next decoder would be read from the
        // wrong position.
        EXPECT_TRUE(d.ReadSyncBlock(*list));
        EXPECT_EQ(d.m_sync.m_method, 0u);
        names.push_back(d.m_name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Start", "Finish", "Split"}));
}

TEST_F(N6LinkManagerTest, OnlyAssignedLinesMakePassings)
{
    Subscribe();
    Configure({{3, "Finish"}, {4, "Split"}});
    Geotrigger(3, 4711, 1000);
    Assign(3, 2);
    Geotrigger(3, 4712, 2000);
    Geotrigger(4, 4713, 3000);
    Geotrigger(9, 4714, 4000);
    // Timeline 0 takes the assignment back. The decoder loses its connected flag and its port but
    // stays enabled.
    Assign(3, 0);
    Geotrigger(3, 4715, 5000);
    Assign(8, 2);  // no such line

    const std::vector<CMessage*> changes = Broadcasts(DM_DECODER_MODIFY);
    ASSERT_EQ(changes.size(), 2u);
    const CDMDecoder on = ReadDecoder(*changes[0]);
    EXPECT_EQ(on.m_id, 3u);
    EXPECT_EQ(on.m_timelineId, 2u);
    EXPECT_EQ(on.m_connected, 1u);
    EXPECT_EQ(on.m_portId, 1u);
    EXPECT_EQ(on.m_secondTimelineId, 0xFFFFu);
    EXPECT_EQ(on.m_name, "Finish");
    const CDMDecoder off = ReadDecoder(*changes[1]);
    EXPECT_EQ(off.m_timelineId, 0u);
    EXPECT_EQ(off.m_connected, 0u);
    EXPECT_EQ(off.m_enabled, 1u);
    EXPECT_EQ(off.m_portId, kDMNone);

    const std::vector<CMessage*> passings = Broadcasts(DM_PASSINGS);
    ASSERT_EQ(passings.size(), 1u);
    uint32_t marker = 0;
    uint32_t count = 0;
    uint32_t id = 0;
    // The message starts with the marker 0xFFFFFFFF and the count. The id is read ahead of the
    // passing because the constructor takes it, and Serialize then continues with the rest of the
    // record.
    passings[0]->Read(marker).Read(count).Read(id);
    CBasePassing p(id);
    p.Serialize(*passings[0], true);
    EXPECT_FALSE(passings[0]->IsReadFailed());
    EXPECT_EQ(marker, 0xFFFFFFFFu);
    EXPECT_EQ(count, 1u);
    // The test fixes a lower bound for the passing number, not the number itself.
    EXPECT_GE(p.m_id, 100u);
    EXPECT_EQ(p.m_decoderPassingId, p.m_id);
    EXPECT_EQ(p.m_transponder, 4712u);
    EXPECT_EQ(p.m_decoderId, 3u);
    EXPECT_EQ(p.m_timelineId, 2u);
    EXPECT_EQ(p.m_passingBits, 2u);
    // The geotrigger's time goes unchanged into both time fields. The time zone is kept apart as
    // an offset with the opposite sign of the bias, so a bias of -60 gives 60.
    EXPECT_EQ(p.m_rtcTime, 2000);
    EXPECT_EQ(p.m_utcTime, 2000);
    EXPECT_EQ(p.m_offsetTime, -m_env.Package().GetTimeZoneBias());
    EXPECT_EQ(p.m_utcOffsetTime, p.m_offsetTime);
    EXPECT_EQ(p.m_competitorId, CBasePassing::kNoCompetitor);
}

TEST_F(N6LinkManagerTest, DisconnectForgetsEveryLineAndEveryAssignment)
{
    Subscribe();
    Configure({{2, "Finish"}, {3, "Split"}});
    Assign(2, 5);
    // Drops the change message of the assignment, which would otherwise count as a third one
    // below.
    m_sent.Clear();
    Request(DM_APPLIANCE_DISCONNECT);
    const std::vector<CMessage*> changes = Broadcasts(DM_DECODER_MODIFY);
    ASSERT_EQ(changes.size(), 2u);
    // The disconnect reports both lines, assigned or not, and clears the enabled flag too; taking
    // back an assignment leaves that flag set.
    for (CMessage* m : changes) {
        const CDMDecoder d = ReadDecoder(*m);
        EXPECT_EQ(d.m_connected, 0u);
        EXPECT_EQ(d.m_enabled, 0u);
    }
    // The state of the stop is among what the link hands over, so it reaches the subscribers when
    // the module takes it, not during the request.
    DeliverHanded();
    const std::vector<CMessage*> states = Broadcasts(DM_CONNECTION_STATE);
    ASSERT_EQ(states.size(), 1u);
    uint32_t state = 0;
    states[0]->Read(state);
    EXPECT_EQ(state, 6u);

    const std::unique_ptr<CMessage> list = Request(DM_DECODER_LIST);
    ASSERT_NE(list, nullptr);
    // An empty list is more than its count: the first four bytes are the count and 13 further zero
    // bytes follow.
    EXPECT_EQ(Payload(*list), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // After the next connection the line comes back unassigned: its geotriggers make nothing.
    Configure({{2, "Finish"}});
    Geotrigger(2, 4711, 1000);
    EXPECT_TRUE(Broadcasts(DM_PASSINGS).empty());
    EXPECT_EQ(m_manager.GetActiveDecoderCount(), 0);
}

// What the link handed over before a disconnect and the module takes after it belongs to the ended
// connection: the lines the disconnect forgot stay forgotten, so that the next connection's lines
// are announced again, and none of the ended connection's passings, states or records go out.
TEST_F(N6LinkManagerTest, WhatTheLinkHandedOverBeforeADisconnectIsDropped)
{
    Subscribe();
    Configure({{2, "Finish"}});
    Assign(2, 5);
    SConnectionRecord streaming;
    streaming.hostName = "n6.example";
    streaming.connected = 1;
    std::vector<std::unique_ptr<CMessage>> late;
    late.push_back(Handover(N6_LINK_CONFIGURATION, LinesOf({{2, "Finish"}, {3, "Split"}})));
    late.push_back(Handover(N6_LINK_GEOTRIGGER, GeotriggerOf(2, 4711, 1000)));
    late.push_back(Handover(N6_LINK_STATE, [](CMessage& m) { m.Write(uint32_t{5}); }));
    late.push_back(Handover(N6_LINK_CONNECTION, [&](CMessage& m) { streaming.Write(m); }));
    Request(DM_APPLIANCE_DISCONNECT);
    // Removes the decoder changes of the disconnect, so that the check below sees just what the
    // handover brings.
    m_sent.Clear();
    DeliverHanded();
    ASSERT_EQ(BroadcastTypes(), (std::vector<uint16_t>{DM_CONNECTION_STATE})) << "the stop's own state";
    m_sent.Clear();
    for (const std::unique_ptr<CMessage>& m : late) {
        SCOPED_TRACE(m->GetType());
        Deliver(*m);
        EXPECT_EQ(BroadcastTypes(), std::vector<uint16_t>{});
        m_sent.Clear();
    }
    // A late configuration must not restore lines silently either. If it did, the configuration
    // below would find them known and announce fewer than two.
    EXPECT_EQ(m_manager.GetDecoderCount(), 0);

    Configure({{2, "Finish"}, {3, "Split"}});
    EXPECT_EQ(Broadcasts(DM_DECODER_ADD).size(), 2u);
}

TEST_F(N6LinkManagerTest, LinkReportsReachEverySubscriber)
{
    Subscribe();
    FromLink(N6_LINK_STATE, [](CMessage& m) { m.Write(uint32_t{7}); });
    SConnectionRecord record;
    record.hostName = "n6.example";
    record.hostAddress = "127.0.0.5";
    record.userName = "timer";
    record.connected = 1;
    record.allowN6ServerChanges = 1;
    FromLink(N6_LINK_CONNECTION, [&](CMessage& m) { record.Write(m); });
    // The subscriber gets the reports in the order in which the link made them.
    ASSERT_EQ(BroadcastTypes(), (std::vector<uint16_t>{DM_CONNECTION_STATE, DM_CONNECTION_SETTINGS}));
    uint32_t state = 0;
    Broadcasts()[0]->Read(state);
    EXPECT_EQ(state, 7u);
    SConnectionRecord got;
    ASSERT_TRUE(got.Read(*Broadcasts()[1]));
    EXPECT_EQ(got.hostName, "n6.example");
    EXPECT_EQ(got.userName, "timer");
    EXPECT_EQ(got.allowN6ServerChanges, 1u);

    const std::unique_ptr<CMessage> stateReply = Request(DM_CONNECTION_STATE);
    ASSERT_NE(stateReply, nullptr);
    stateReply->Read(state);
    // The reply gives 0 although 7 was just broadcast: a state reported by the link is passed on,
    // but it is not what a later request is answered with.
    EXPECT_EQ(state, 0u);
}

TEST_F(N6LinkManagerTest, TheConnectorsNumbersFromAnyoneElseAreIgnored)
{
    Subscribe();
    Configure({{3, "Finish"}});
    Assign(3, 2);
    m_sent.Clear();
    for (uint16_t type : {N6_LINK_GEOTRIGGER, N6_LINK_STATE, N6_LINK_CONNECTION, N6_LINK_CONFIGURATION}) {
        SCOPED_TRACE(type);
        const std::unique_ptr<CMessage> reply = Request(type, [](CMessage& m) {
            m.Write(uint32_t{3}).Write(uint32_t{4711}).WriteText("Line").Write(uint64_t{1000});
        });
        EXPECT_EQ(reply, nullptr);
    }
    EXPECT_TRUE(Broadcasts().empty());
    // Types without a meaning for the manager get no reply and cause no broadcast, rather than a
    // refusal.
    for (uint16_t type : {uint16_t{32}, uint16_t{309}, uint16_t{4000}})
        EXPECT_EQ(Request(type), nullptr);
    EXPECT_TRUE(Broadcasts().empty());
}

// Each message stops before its last field. It has to be dropped whole, since acting on the part
// that was read would leave a half-applied change.
TEST_F(N6LinkManagerTest, CutRequestsChangeNothing)
{
    Subscribe();
    Configure({{3, "Finish"}});
    m_sent.Clear();
    // The line and the timeline are both there, which would be enough to name an assignment, yet
    // the active count has to stay at 0 because the rest of the settings is absent.
    Request(DM_DECODER_MODIFY, [](CMessage& m) { m.Write(uint32_t{3}).Write(uint32_t{2}); });
    Request(DM_APPLIANCE_CONNECT, [](CMessage& m) { m.WriteText("127.0.0.1"); });
    FromLink(N6_LINK_GEOTRIGGER, [](CMessage& m) { m.Write(uint32_t{3}); });
    FromLink(N6_LINK_CONNECTION, [](CMessage& m) { m.WriteText("x"); });
    EXPECT_TRUE(Broadcasts().empty());
    // The shortened connect request must not start an attempt, so the connector has not left its
    // idle state.
    EXPECT_EQ(m_manager.Connector().GetState(), N6LinkConnector::kIdle);
    EXPECT_EQ(m_manager.GetActiveDecoderCount(), 0);
}

}  // namespace
}  // namespace ravelo::test

namespace ravelo::test {
namespace {

// Without the Kor connection the override makes no difference and the link manager is listed
// either way. With it, the Virtual Decoder Manager takes module 3, and an override of "1" leaves
// that module out.
TEST(N6LinkRegistrationTest, ModuleThreeIsTheLinkOnlyWithoutTheKorConnection)
{
    struct SCase {
        bool kor;
        const char* standIn;  // the test override that leaves module 3 to another program
        std::vector<std::string> names;
    };
    const SCase cases[] = {
        {false, "", {"File Server", "Data Manager", "Result Manager", "N6 Link Manager", "Data feed"}},
        {false, "1", {"File Server", "Data Manager", "Result Manager", "N6 Link Manager", "Data feed"}},
        {true,
         "",
         {"File Server", "Data Manager", "Result Manager", "Virtual Decoder Manager", "N6 Data Manager", "Data feed"}},
        {true, "1", {"File Server", "Data Manager", "Result Manager", "N6 Data Manager", "Data feed"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kor) + c.standIn);
        // Has to be in place before the modules are asked for, because the list depends on it.
        EnvironmentGuard standIn("RAVELO_DECODER_STANDIN", c.standIn);
        std::vector<std::string> names;
        for (const ModuleDescriptor& d : CServer::GetServerModules(c.kor)) {
            names.push_back(d.name);
            // Whichever of the two managers is listed has to carry module number 3, the one
            // clients address.
            if (names.back() == "N6 Link Manager" || names.back() == "Virtual Decoder Manager") {
                EXPECT_EQ(d.moduleId, 3);
                EXPECT_EQ(d.threadFlag, 0u);
            }
        }
        // Compares the order as well as the names, so a module listed in another place fails too.
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace
}  // namespace ravelo::test
