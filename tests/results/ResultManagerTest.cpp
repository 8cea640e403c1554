// The result manager's own protocol with its clients, in process: subscriptions and the two
// client lists, the full data set, forwarding, the relays of the data manager's changes, the
// children of events and runs, the calculation snapshot, resets and departing clients.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ResultManagerFixture.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseRange.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/ModifyPassing.h"
#include "framework/kernel/LogItem.h"
#include "framework/views/DMRecords.h"
#include "server/Server.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

class ResultManagerTest : public ResultManagerFixture {};

// The rows run in order against one module and build on each other: the refused first row must
// leave client A unlisted, or the second could not put it in the main list.
TEST_F(ResultManagerTest, SubscriptionsFillTheTwoListsByTheirFlag)
{
    struct SCase {
        const char* name;
        SClientAddress client;
        std::function<void(CMessage&)> payload;
        uint16_t reply;
        bool main;
        bool dataOnly;
    };
    // Captures by value because the returned function runs after the parameters of this call are
    // gone.
    const auto sub = [](uint32_t flag, uint32_t protocol) {
        return [=](CMessage& m) { m.Write(flag).Write(protocol); };
    };
    // A refusal has two causes here: a protocol number other than the module's own, and a payload
    // that ends after the flag. Both leave the client in neither list.
    const SCase cases[] = {
        {"module 4's protocol", kClientA, sub(1, 0x01000000), DATA_REFUSED, false, false},
        {"flag 1", kClientA, sub(1, CResultManager::kProtocol), DATA_SUBSCRIBE, true, false},
        {"flag 0", kClientB, sub(0, CResultManager::kProtocol), DATA_SUBSCRIBE, false, true},
        {"no protocol word", kClientC, [](CMessage& m) { m.Write(static_cast<uint32_t>(1)); }, DATA_REFUSED, false,
         false},
        // Once in a list, a client stays where it is.
        {"flag 1 again with flag 0", kClientA, sub(0, CResultManager::kProtocol), DATA_SUBSCRIBE, true, false},
        {"flag 0 again with flag 1", kClientB, sub(1, CResultManager::kProtocol), DATA_SUBSCRIBE, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMessage> reply = Deliver(FromClient(c.client, DATA_SUBSCRIBE, c.payload));
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->GetType(), c.reply);
        EXPECT_EQ(reply->GetDestModule(), c.client.module);
        // An accepted client is told the name of the host this server runs on, while a refusal is
        // empty.
        if (c.reply == DATA_SUBSCRIBE) {
            std::string host;
            reply->ReadText(host);
            EXPECT_EQ(host, g_pPackage->GetHostName());
        } else {
            EXPECT_EQ(reply->GetLength(), 0u);
        }
        // Both lists are checked after each row, since a client that changed its flag could
        // otherwise end up in the two at once and get relayed changes twice.
        EXPECT_EQ(InMain(c.client), c.main);
        EXPECT_EQ(InDataOnly(c.client), c.dataOnly);
    }
    // Of the three clients A is left in the main list and B in the data-only list; C was refused.
    // Repeated subscriptions have added no second entry.
    EXPECT_EQ(m_manager.GetMainClients().GetCount(), 1);
    EXPECT_EQ(m_manager.GetDataOnlyClients().GetCount(), 1);
}

// The reduced set leaves out ranges, translations and championships, the same kinds of object
// whose changes the relay test expects at the main list alone.
TEST_F(ResultManagerTest, TheFullDataSetIsModuleFoursLayoutAndReducedForDataOnlyClients)
{
    Subscribe(kClientA, 1);
    Subscribe(kClientB, 0);
    struct SCase {
        SClientAddress client;
        const char* golden;
    };
    // A client that never subscribed gets the whole set.
    for (const SCase& c : {SCase{kClientA, "dataset_relayed.bin"}, SCase{kClientB, "dataset_relayed_reduced.bin"},
                           SCase{kClientC, "dataset_relayed.bin"}}) {
        SCOPED_TRACE(c.golden);
        std::unique_ptr<CMessage> reply = Deliver(FromClient(c.client, DATA_FULL_SET));
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->GetType(), DATA_FULL_SET);
        // Compared byte for byte, so a change in the order or width of a field shows up even if
        // the module's own reader would still accept it.
        EXPECT_EQ(BytesOf(*reply), ReadGolden(c.golden));
    }
}

// Stands for the default branch of the message handling with five sample ids, among them one
// without a name here. Ids that the module handles itself are covered by the other tests.
TEST_F(ResultManagerTest, EveryOtherIdGoesToTheDataManagerWithPayloadContextAndOrigin)
{
    // The last id depends on its sender: from a client it is forwarded like the rest, from the
    // module itself it is consumed, as the end of this test shows.
    const uint16_t forwarded[] = {RUN_MODIFY, PASSINGS_CHANGED, FIELD_ADD, 0x8003,
                                  CResultManager::kResumeMergeCollection};
    for (uint16_t type : forwarded) {
        SCOPED_TRACE(type);
        Clear();
        std::unique_ptr<CMessage> request = FromClient(
            kClientA, type, [](CMessage& m) { m.Write(static_cast<uint32_t>(0x20000003)).WriteText("x"); }, 41, -42);
        // The origin differs from the sender's address on purpose. A forward that filled in the
        // sender as origin would pass unnoticed if the two were equal.
        request->SetOrigin(0x77, 9, 0x1234);
        // Forwarding gives the client no direct reply; the effect of a change comes back later as
        // a relay.
        EXPECT_EQ(Deliver(*request), nullptr);
        const std::vector<CMessage*> sent = SentToDataManager();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->GetType(), type);
        EXPECT_EQ(BytesOf(*sent[0]), BytesOf(*request));
        EXPECT_EQ(sent[0]->GetContext(), request->GetContext());
        EXPECT_EQ(sent[0]->GetOrigin(), request->GetOrigin());
        // Counts everything recorded, so that a message to another address beside the forward
        // would be noticed.
        EXPECT_EQ(m_sent.Messages().size(), 1u);
    }
    // From the module itself 0x8030 is the merge table's: never forwarded.
    for (uint32_t merge : {kGoldenMerge, 0x20000077u}) {
        Clear();
        // Sent from the module's own address. If this were forwarded, the merge table's internal
        // message would end up at the data manager. The golden merge and the other id are treated
        // alike.
        Deliver(Message(CResultManager::kResumeMergeCollection, CResultManager::kModuleId, kServerKernel, kTestComputer,
                        Id(merge), 0, 0));
        EXPECT_TRUE(m_sent.Messages().empty());
    }
}

// A data manager's change and whether the main and data-only clients get it, with the data
// manager's own payload and both context values.
struct SRelayCase {
    const char* name;
    uint16_t type;
    // A function rather than bytes, because some payloads are serialized from the objects the
    // module holds at the moment their row runs.
    std::function<std::vector<uint8_t>(ResultManagerFixture&)> payload;
    // The main list is expected to get each change in the table, so one flag is enough to describe
    // a row.
    bool dataOnly;
};

std::vector<uint8_t> Bytes(const std::function<void(CTTBuffer&)>& fill)
{
    CTTBuffer buffer(64);
    fill(buffer);
    return BufferBytes(buffer);
}

TEST_F(ResultManagerTest, ChangesAreRelayedToTheirListsWithTheDataManagersPayloadAndContext)
{
    // Changes the module's own object before serializing it, so the message that follows brings
    // nothing new. The relay must therefore not depend on a difference between the held and the
    // received object.
    const auto held = [](auto get, auto change) {
        return [get, change](ResultManagerFixture& f) {
            return Bytes([&](CTTBuffer& b) {
                auto* object = get(f);
                change(*object);
                object->Serialize(b, false);
            });
        };
    };
    // For payloads that do not depend on held data: the bytes are built with the table and copied
    // into the function.
    const auto fixed = [](std::vector<uint8_t> bytes) { return [bytes](ResultManagerFixture&) { return bytes; }; };
    CBaseTimeline timeline;
    timeline.m_id = 0x0C05;
    CBaseTrackRecord record;
    record.m_id = 0x44;
    CBaseRange range;
    CBaseTxTranslation translation;
    translation.m_id = 0x20000070;
    translation.m_text = "Car 70";
    CBaseChampionship championship;
    championship.m_id = 5;
    championship.m_definition = "<championship name=\"Trophy\"/>";
    // Event ids carry the bit 0x80000000 and run ids 0x40000000, so the two objects added here use
    // the same low part 0x40 without a clash.
    CBaseEvent event;
    event.m_id = 0x80000040;
    CBaseRun run;
    run.m_id = 0x40000040;
    // clang-format off
    const SRelayCase cases[] = {
        {"track modified", TRACK_MODIFY, held([](ResultManagerFixture& f) { return f.m_manager.GetData()->GetTrack(kGoldenTrack); }, [](CBaseTrack& t) { t.m_name = "Spa"; }), true},
        {"timeline added", TIMELINE_ADD, fixed(Bytes([&](CTTBuffer& b) { b.Write(kGoldenTrack); timeline.Serialize(b, false); })), false},
        {"track record added", TRACK_RECORD_ADD, fixed(Bytes([&](CTTBuffer& b) { b.Write(kGoldenTrack); record.Serialize(b, false); })), false},
        {"event added", EVENT_ADD, fixed(Serialized(event)), true},
        {"event modified", EVENT_MODIFY, held([](ResultManagerFixture& f) { return f.m_manager.GetData()->GetEvent(kGoldenEvent); }, [](CBaseEvent& e) { e.m_name = "Renamed"; }), true},
        {"run added", RUN_ADD, fixed(Serialized(run)), true},
        {"run modified", RUN_MODIFY, held([](ResultManagerFixture& f) { return f.m_manager.GetData()->GetRun(kGoldenRun); }, [](CBaseRun& r) { r.m_name = "Renamed"; }), true},
        {"range added", RANGE_ADD, fixed(Bytes([&](CTTBuffer& b) { b.Write(kGoldenRun); range.Serialize(b, false); })), false},
        {"range modified", RANGE_MODIFY, fixed(Bytes([&](CTTBuffer& b) { b.Write(kGoldenRun).Write(static_cast<uint32_t>(1)); range.Serialize(b, false); })), false},
        {"range deleted", RANGE_DELETE, fixed(Bytes([&](CTTBuffer& b) { b.Write(kGoldenRun).Write(static_cast<uint32_t>(0)); })), false},
        {"translation added", TXTRANSLATION_ADD, fixed(Serialized(translation)), false},
        {"translation deleted", TXTRANSLATION_DELETE, fixed(Bytes([](CTTBuffer& b) { b.Write(static_cast<uint32_t>(0x20000064)); })), false},
        {"championship added", CHAMPIONSHIP_ADD, fixed(Serialized(championship)), false},
        {"championship deleted", CHAMPIONSHIP_DELETE, fixed(Bytes([](CTTBuffer& b) { b.Write(static_cast<uint32_t>(4)); })), false},
        {"setting added", SETTING_ADD, fixed(Bytes([](CTTBuffer& b) { b.WriteText("color").WriteText("red"); })), true},
        {"setting deleted", SETTING_DELETE, fixed(Bytes([](CTTBuffer& b) { b.WriteText("units"); })), true},
        {"notification modified", NOTIFICATION_MODIFY, held([](ResultManagerFixture& f) { return f.m_manager.GetData()->GetNotification(0x33); }, [](CBaseNotification& n) { n.m_text = "seen"; }), true},
        {"backup made", DATA_BACKUP, fixed({}), false},
        {"backup checked", DATA_BACKUP_VALIDATED, fixed(Bytes([](CTTBuffer& b) { b.Write(static_cast<uint32_t>(3)); })), false},
        {"run file imported", RUN_FILE_IMPORT, fixed(Bytes([](CTTBuffer& b) { b.Write(kGoldenEvent); })), false},
        {"run file exported", RUN_FILE_EXPORT, fixed(Bytes([](CTTBuffer& b) { b.Write(kGoldenEvent).WriteText("<run/>"); })), false},
    };
    // clang-format on
    Subscribe(kClientA, 1);
    // Subscribed once for the whole table. None of these changes may reset the clients, or the
    // rows after it would find empty lists.
    Subscribe(kClientB, 0);
    for (const SRelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        const std::vector<uint8_t> payload = c.payload(*this);
        // Uses two different context values, one of them negative, so that swapped halves or a
        // lost sign would show in the relayed context.
        Deliver(FromDataManager(c.type, Raw(payload), 11, -22));
        const std::vector<CMessage*> main = SentTo(kClientA);
        // Exactly one message of the same type; a relay sent twice fails here as well. The check
        // has to stop the test on failure because the next lines use the first element.
        ASSERT_EQ(Types(main), std::vector<uint16_t>{c.type});
        EXPECT_EQ(BytesOf(*main[0]), payload);
        EXPECT_EQ(main[0]->GetContext(), MakeContext(11, -22));
        const std::vector<CMessage*> dataOnly = SentTo(kClientB);
        // For rows marked false the data-only client must get nothing at all, which an empty list
        // expresses.
        EXPECT_EQ(Types(dataOnly), c.dataOnly ? std::vector<uint16_t>{c.type} : std::vector<uint16_t>{});
        if (c.dataOnly && !dataOnly.empty()) {
            EXPECT_EQ(BytesOf(*dataOnly[0]), payload);
        }
    }
}

// A main client follows these changes, so silence means that the module dropped them. A relay
// would make the client apply a range to something it does not have.
TEST_F(ResultManagerTest, AChangeForAnObjectNotHeldRelaysNothing)
{
    Subscribe(kClientA, 1);
    CBaseRange range;
    for (uint16_t type : {RANGE_ADD, RANGE_MODIFY, RANGE_DELETE}) {
        SCOPED_TRACE(type);
        Clear();
        // The golden run holds two ranges: index 2 is none of them; run 0x40000077 is not held.
        Deliver(FromDataManager(type, Raw(Bytes([&](CTTBuffer& b) {
                                    // The three payloads differ: an add is run id and range, a
                                    // modification run id, index and range, a deletion run id and
                                    // index. The add therefore fails on its run id, the other two
                                    // on index 2, as the valid ones are 0 and 1.
                                    b.Write(type == RANGE_ADD ? 0x40000077u : kGoldenRun);
                                    if (type != RANGE_ADD)
                                        b.Write(static_cast<uint32_t>(2));
                                    if (type != RANGE_DELETE)
                                        range.Serialize(b, false);
                                }))));
        EXPECT_TRUE(SentTo(kClientA).empty());
    }
}

// Competitors and announcements of one run or event: each subscriber's own copy.
std::vector<uint8_t> TwoCompetitors(uint32_t owner)
{
    // Layout of a competitor change set: owner id, count, then the competitors. The owner may be a
    // run or an event.
    return Bytes([&](CTTBuffer& b) {
        b.Write(owner).Write(static_cast<uint32_t>(2));
        for (uint32_t id : {0x101u, 0x102u}) {
            CBaseCompetitor competitor;
            competitor.m_id = id;
            // The number is written in decimal: 0x101 gives Rider257 and 0x102 gives Rider258,
            // while their TLAs below become R1 and R2.
            competitor.m_lastName = "Rider" + std::to_string(id);
            // A competitor without one gets a TLA from the store.
            competitor.m_tla = "R" + std::to_string(id & 0xF);
            competitor.Serialize(b, false);
        }
    });
}

// The children as the data manager answers 51 and 73: two competitors, and for a run one
// announcement.
std::vector<uint8_t> Children(uint32_t owner)
{
    std::vector<uint8_t> bytes = TwoCompetitors(owner);
    // The owner's id tells what it is. For 0x40000005 the run bit is set and a counted list of
    // announcements follows; for 0x80000007 it is not and the answer ends after the competitors.
    if ((owner & CBaseRun::kRunIdBit) != 0) {
        const std::vector<uint8_t> announcements = Bytes([](CTTBuffer& b) {
            CBaseAnnouncement announcement;
            announcement.m_id = 4;
            announcement.m_text = "Start delayed";
            b.Write(static_cast<uint32_t>(1));
            announcement.Serialize(b, false);
        });
        bytes.insert(bytes.end(), announcements.begin(), announcements.end());
    }
    return bytes;
}

// Subscriptions to children are counted per object. The first one fetches them from the data
// manager, later ones are answered from what is held, and the end of the last one releases them.
TEST_F(ResultManagerTest, ChildSubscriptionsAskTheDataManagerOnceAndReleaseAfterTheLast)
{
    // Replaces the fixture's empty lists with real children, so that the replies to the clients
    // show whether the module loaded and serialized them completely.
    answer = [](CMessage& request) {
        uint32_t id = 0;
        request.Read(id);
        auto* reply = new CMessage(request.GetType(), request);
        const std::vector<uint8_t> children = Children(id);
        reply->WriteRaw(children.data(), static_cast<uint32_t>(children.size()));
        return reply;
    };
    struct SCase {
        const char* name;
        uint32_t id;
        uint16_t subscribe;
        uint16_t unsubscribe;
    };
    for (const SCase& c : {SCase{"run", kGoldenRun, RUN_SUBSCRIBE, RUN_UNSUBSCRIBE},
                           SCase{"event", kGoldenEvent, EVENT_SUBSCRIBE, EVENT_UNSUBSCRIBE}}) {
        SCOPED_TRACE(c.name);
        Clear();
        // Neither client has sent DATA_SUBSCRIBE: following the children of an object does not
        // need a place in one of the client lists.
        std::unique_ptr<CMessage> first = Deliver(FromClient(kClientA, c.subscribe, Id(c.id)));
        std::unique_ptr<CMessage> second = Deliver(FromClient(kClientB, c.subscribe, Id(c.id)));
        // One request for two subscribers; the second reply came from the children loaded for the
        // first.
        EXPECT_EQ(m_requests, std::vector<uint16_t>{c.subscribe});
        for (CMessage* reply : {first.get(), second.get()}) {
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(reply->GetType(), c.subscribe);
            // The module writes these bytes from its own objects, so equality proves that loading
            // and serializing lose nothing.
            EXPECT_EQ(BytesOf(*reply), Children(c.id));
        }
        // Loading the children is no change to relay.
        EXPECT_TRUE(m_sent.Messages().empty());
        Deliver(FromClient(kClientA, c.unsubscribe, Id(c.id)));
        // B still follows the object. Releasing it now would cut B off from later changes of its
        // competitors.
        EXPECT_TRUE(SentToDataManager().empty());
        Deliver(FromClient(kClientB, c.unsubscribe, Id(c.id)));
        EXPECT_EQ(Types(SentToDataManager()), std::vector<uint16_t>{c.unsubscribe});
        // After the release the data manager no longer keeps the module up to date on these
        // children, so a new subscriber has to cause a new request instead of getting the old
        // copy.
        Deliver(FromClient(kClientA, c.subscribe, Id(c.id)));
        EXPECT_EQ(m_requests, (std::vector<uint16_t>{c.subscribe, c.subscribe}));
    }
}

// Child changes go by subscription to the object, not by client list. A follows the run, B follows
// the run and the event, and C is in the main list without following either.
TEST_F(ResultManagerTest, ChildChangesReachOnlyTheObjectsSubscribers)
{
    Subscribe(kClientC, 1);
    Deliver(FromClient(kClientA, RUN_SUBSCRIBE, Id(kGoldenRun)));
    Deliver(FromClient(kClientB, RUN_SUBSCRIBE, Id(kGoldenRun)));
    Deliver(FromClient(kClientB, EVENT_SUBSCRIBE, Id(kGoldenEvent)));
    Clear();

    // Competitors: one message per change set; announcements: one per announcement.
    const std::vector<uint8_t> competitors = TwoCompetitors(kGoldenRun);
    // Two competitors travel in one message and must also arrive as one; a split into single
    // messages would change the list of types checked below.
    Deliver(FromDataManager(COMPETITOR_ADD, Raw(competitors), 5, 6));
    CBaseAnnouncement announcement;
    announcement.m_id = 9;
    announcement.m_text = "Yellow in sector 2";
    const std::vector<uint8_t> announced = Bytes([&](CTTBuffer& b) {
        b.Write(kGoldenRun);
        announcement.Serialize(b, false);
    });
    Deliver(FromDataManager(ANNOUNCEMENT_ADD, Raw(announced), 7, 8));
    // A deletion names its owner, a count and the competitor ids: here one id, the first of the
    // two just added.
    const std::vector<uint8_t> deleted = Bytes(
        [&](CTTBuffer& b) { b.Write(kGoldenRun).Write(static_cast<uint32_t>(1)).Write(static_cast<uint32_t>(0x101)); });
    Deliver(FromDataManager(COMPETITOR_DELETE, Raw(deleted), 9, 10));
    for (const SClientAddress& client : {kClientA, kClientB}) {
        const std::vector<CMessage*> got = SentTo(client);
        // The relays keep the order in which the data manager made the changes. Turned round, a
        // deletion could reach a client before the competitor it refers to.
        ASSERT_EQ(Types(got), (std::vector<uint16_t>{COMPETITOR_ADD, ANNOUNCEMENT_ADD, COMPETITOR_DELETE}));
        EXPECT_EQ(BytesOf(*got[0]), competitors);
        EXPECT_EQ(got[0]->GetContext(), MakeContext(5, 6));
        EXPECT_EQ(BytesOf(*got[1]), announced);
        EXPECT_EQ(BytesOf(*got[2]), deleted);
    }
    // Being in the main list does not bring a client the changes of competitors and announcements.
    EXPECT_TRUE(SentTo(kClientC).empty());

    // The event's subscriber alone hears of the event's competitors.
    Clear();
    const std::vector<uint8_t> eventCompetitors = TwoCompetitors(kGoldenEvent);
    // Same message type, different owner: the id at the start of the payload decides who is told.
    Deliver(FromDataManager(COMPETITOR_ADD, Raw(eventCompetitors)));
    EXPECT_TRUE(SentTo(kClientA).empty());
    EXPECT_EQ(Types(SentTo(kClientB)), std::vector<uint16_t>{COMPETITOR_ADD});
}

TEST_F(ResultManagerTest, AChildRequestWithoutReplyIsLoggedAndNotRepeated)
{
    // With no script the fixture answers the module's synchronous request with null, as when no
    // reply comes.
    answer = nullptr;
    std::unique_ptr<CMessage> reply = Deliver(FromClient(kClientA, RUN_SUBSCRIBE, Id(kGoldenRun)));
    ASSERT_NE(reply, nullptr);
    // The client still gets a well-formed answer: the run id, no competitors and no announcements.
    // It is not left waiting because the data manager failed to reply.
    EXPECT_EQ(BytesOf(*reply), Bytes([](CTTBuffer& b) {
                  b.Write(kGoldenRun).Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(0));
              }));
    const std::vector<CLogItem> logs = m_sent.LogItems();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].GetLabel(), "resultmanager");
    EXPECT_EQ(logs[0].GetPriority(), 10);
    // The log entry has to name the request by number, 73 for RUN_SUBSCRIBE, and the run by its id
    // in hex, so that the failed request can be found from the log alone.
    EXPECT_NE(logs[0].GetMessage().find("73"), std::string::npos) << logs[0].GetMessage();
    EXPECT_NE(logs[0].GetMessage().find("0x40000005"), std::string::npos) << logs[0].GetMessage();
    Deliver(FromClient(kClientB, RUN_SUBSCRIBE, Id(kGoldenRun)));
    // The list was not cleared in between, so one entry means that B's subscription caused no
    // second request. The failed load counts as done while the run has subscribers.
    EXPECT_EQ(m_requests, std::vector<uint16_t>{RUN_SUBSCRIBE});
}

// Covers two kinds of bad request: payloads too short for the id, and complete ids for which there
// is nothing to do. Both end without reply, message or request.
TEST_F(ResultManagerTest, ClientRequestsThatCannotBeReadOrNameNothingChangeNothing)
{
    struct SCase {
        const char* name;
        uint16_t type;
        std::vector<uint8_t> payload;
    };
    // The ids are spelled as little-endian bytes: 0x77, 0, 0, 0x40 is run 0x40000077. The row for
    // 74 names the golden run, which is held but has no subscriber at that point.
    const SCase cases[] = {
        {"51 cut short", EVENT_SUBSCRIBE, {0x07, 0x00}},
        {"73 cut short", RUN_SUBSCRIBE, {0x05}},
        {"73 for a run not held", RUN_SUBSCRIBE, {0x77, 0x00, 0x00, 0x40}},
        {"51 for an event not held", EVENT_SUBSCRIBE, {0x77, 0x00, 0x00, 0x80}},
        {"74 without a subscription", RUN_UNSUBSCRIBE, {0x05, 0x00, 0x00, 0x40}},
        {"112 cut short", PASSINGS, {0x05, 0x00}},
        {"0x8000 for a run not held", 0x8000, {0x77, 0x00, 0x00, 0x40}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        EXPECT_EQ(Deliver(FromClient(kClientA, c.type, Raw(c.payload))), nullptr);
        EXPECT_TRUE(m_sent.Messages().empty());
        EXPECT_TRUE(m_requests.empty());
    }
    // A rejected request must not leave a subscriber behind, since the run's children would then
    // count as followed by a client that never got an answer.
    EXPECT_EQ(Table(kGoldenRun)->GetSubscriberCount(), 0);
}

// A client's new passings (113) go to the data manager as the run's change set: the run id as
// owner, context 0 as every passing commit; a list that fails to read commits nothing.
TEST_F(ResultManagerTest, AClientsNewPassingsGoToTheDataManagerAsTheRunsChangeSet)
{
    // Transponder and time both depend on the argument, so two passings differ in more than one
    // field and a swapped order shows in the bytes.
    const auto passing = [](uint32_t transponder) {
        CModifyPassing p;
        p.m_transponder = transponder;
        p.m_timeOfDay = 36'000'000'000 + transponder;
        p.m_timelineId = 0x0101;
        p.m_hits = 40;
        return p;
    };
    // The count is independent of the passings actually written, and the cut removes bytes at the
    // end. With count 3, two passings and a cut of 5, the list promises a third passing and
    // already breaks off inside the second.
    const auto list = [&](uint32_t count, std::vector<uint32_t> transponders, size_t cut) {
        CTTBuffer b(64);
        b.Write(count);
        for (uint32_t t : transponders)
            passing(t).Serialize(b, false);
        std::vector<uint8_t> bytes = BufferBytes(b);
        bytes.resize(bytes.size() - cut);
        return bytes;
    };
    struct SCase {
        const char* name;
        uint32_t run;
        std::vector<uint8_t> payload;
        std::vector<uint32_t> forwarded;  // transponders; empty: no message
    };
    // In the broken list the first passing can still be read. It must not be forwarded by itself,
    // because a partial change set would look like a complete one to the data manager.
    const SCase cases[] = {
        {"two passings", kGoldenRun, list(2, {1001, 1002}, 0), {1001, 1002}},
        {"a list that breaks off", kGoldenRun, list(3, {1001, 1002}, 5), {}},  // untrusted: nothing
        {"no passing", kGoldenRun, list(0, {}, 0), {}},
        {"a run not held", 0x40000077, list(1, {1001}, 0), {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        std::vector<uint8_t> payload = Bytes([&](CTTBuffer& b) { b.Write(c.run); });
        payload.insert(payload.end(), c.payload.begin(), c.payload.end());
        // The client's context, 41 and -42, must not reappear in the forwarded message; the check
        // below expects 0.
        EXPECT_EQ(Deliver(FromClient(kClientA, PASSINGS_ADDED, Raw(payload), 41, -42)), nullptr);
        const std::vector<CMessage*> sent = SentToDataManager();
        // An empty change set is not sent either, so the data manager is not bothered with a
        // commit of nothing.
        if (c.forwarded.empty()) {
            EXPECT_TRUE(m_sent.Messages().empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(m_sent.Messages().size(), 1u);
        EXPECT_EQ(sent[0]->GetType(), PASSINGS_ADDED);
        EXPECT_EQ(sent[0]->GetContext(), 0);
        // The expected bytes are written anew from the row: run id, the number of passings, then
        // the passings in the client's order.
        EXPECT_EQ(BytesOf(*sent[0]), Bytes([&](CTTBuffer& b) {
                      b.Write(c.run).Write(static_cast<uint32_t>(c.forwarded.size()));
                      for (uint32_t t : c.forwarded)
                          passing(t).Serialize(b, false);
                  }));
    }
}

// The first four rows change what is shown or stored with a run, the others what its results are
// computed from. Recalculating for the former would be wasted work, and skipping it for the latter
// would leave stale results.
TEST_F(ResultManagerTest, ARunModificationMarksTheRunOnlyWhenTheCalculationChanges)
{
    struct SCase {
        const char* name;
        std::function<void(CBaseRun&)> change;
        bool marked;
    };
    // The flag rows toggle their bit instead of setting it, so they are a real change whatever the
    // default of the flag is.
    const SCase cases[] = {
        {"name", [](CBaseRun& r) { r.m_name = "Heat 2"; }, false},
        {"onlyshowcountdown", [](CBaseRun& r) { r.m_flags ^= CBaseRun::kFlagOnlyCountdown; }, false},
        {"copyfromgroup", [](CBaseRun& r) { r.m_flags ^= CBaseRun::kFlagNoCopyFromGroup; }, false},
        {"date", [](CBaseRun& r) { r.m_dateTime = 1700000000; }, false},
        {"minimum lap time", [](CBaseRun& r) { r.m_minimumLapTime = 30000000; }, true},
        {"race time", [](CBaseRun& r) { r.m_raceTime = 600000000; }, true},
        {"race distance", [](CBaseRun& r) { r.m_raceDistance = 12; }, true},
        {"type", [](CBaseRun& r) { r.m_type = CBaseRun::kTypeRace; }, true},
        {"qualification criterion", [](CBaseRun& r) { r.m_qualificationType = 1; }, true},
        {"qualification value", [](CBaseRun& r) { r.m_qualificationValue = 3.0; }, true},
        {"countfirst", [](CBaseRun& r) { r.m_flags ^= CBaseRun::kFlagCountFirstLap; }, true},
        {"startmethod", [](CBaseRun& r) { r.m_flags ^= CBaseRun::kFlagStartFlag; }, true},
        {"countpitstopsred", [](CBaseRun& r) { r.m_flags ^= CBaseRun::kFlagPitStopsDuringRed; }, true},
        {"a parameter", [](CBaseRun& r) { r.GetParameters().SetString("points", "F1"); }, true},
        {"ignored timelines reordered",
         [](CBaseRun& r) {
             // The same two timelines in the other order count as a change: the lists are compared
             // in sequence, not as sets.
             r.SetIgnoredTimelines({0x0102, 0x0101});
         },
         true},
        {"one ignored timeline more",
         [](CBaseRun& r) {
             r.SetIgnoredTimelines({0x0101, 0x0102, 0x0103});
         },
         true},
    };
    AddOwnObjects();
    Subscribe(kClientB, 0);
    // This pointer is used for all rows, so a modification has to update the held run in place. A
    // module that replaced the table would leave it dangling.
    CResultTable* table = Table(kOwnRun);
    ASSERT_NE(table, nullptr);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to the same run before each row, so that a row differs from it by its own
        // change and not by that of the row before.
        CBaseRun baseline;
        OwnRun(baseline);
        Deliver(FromDataManager(RUN_MODIFY, Raw(Serialized(baseline))));
        // Going back to the baseline may itself schedule a recalculation, for example after the
        // race time row. The timer step works it off; without it the next row could pass with an
        // old mark.
        table->OnTimerStep();
        Clear();
        CBaseRun changed;
        OwnRun(changed);
        c.change(changed);
        Deliver(FromDataManager(RUN_MODIFY, Raw(Serialized(changed)), 3, 4));
        // The relay does not depend on the mark: clients are told of a new name as well.
        EXPECT_EQ(Types(SentTo(kClientB)), std::vector<uint16_t>{RUN_MODIFY});
        EXPECT_EQ(table->IsRecalculationScheduled(), c.marked);
    }
}

// Adds nothing to its base; attaching it is enough to make a table count as watched.
class TestResultsObserver : public CResultsObserver {};

// A changed length or timeout is handled by recalculating the runs on the track. A changed section
// exit alters what an observer of the results is looking at, which calls for a reset if there is
// one.
TEST_F(ResultManagerTest, TrackChangesMarkTheRunsOnItOrResetClientsWhileItIsWatched)
{
    AddOwnObjects();
    CBaseSection section;
    section.m_uniqueId = 3;
    section.m_entryTimelineId = 0x0101;
    section.m_exitTimelineId = 0x0102;
    // Serializes the section as it is at the time of the call, so a row can change one member and
    // send the whole section.
    const auto sectionBytes = [&] {
        return Bytes([&](CTTBuffer& b) {
            b.Write(kOwnTrack);
            section.Serialize(b, false);
        });
    };
    Deliver(FromDataManager(SECTION_ADD, Raw(sectionBytes())));
    TestResultsObserver observer;
    struct SCase {
        const char* name;
        bool watched;
        uint16_t type;
        std::function<std::vector<uint8_t>()> payload;
        bool marked;  // the run on the track, not the golden run
        bool reset;
    };
    // The rows share the track and the section and keep their changes, so each message differs
    // from the held state by one property. The exit timeline goes from 0x0102 to 0x0103 unwatched
    // and then to 0x0104 watched; repeating 0x0103 would be no change.
    const SCase cases[] = {
        {"track renamed", true, TRACK_MODIFY,
         [&] {
             m_track.m_name = "Oval";
             return Serialized(m_track);
         },
         false, false},
        {"track length", false, TRACK_MODIFY,
         [&] {
             m_track.SetLength(1300.0);
             return Serialized(m_track);
         },
         true, false},
        {"photocell timeout", false, TRACK_MODIFY,
         [&] {
             m_track.SetPhotocellTimeout(900);
             return Serialized(m_track);
         },
         true, false},
        {"section renamed", true, SECTION_MODIFY,
         [&] {
             section.m_name = "S3";
             return sectionBytes();
         },
         false, false},
        {"section length", false, SECTION_MODIFY,
         [&] {
             section.m_length = 250.0;
             return sectionBytes();
         },
         true, false},
        {"section exit, unwatched", false, SECTION_MODIFY,
         [&] {
             // Neither a recalculation nor a reset follows here, though the same kind of change
             // resets the clients in the next row. The observer makes the whole difference.
             section.m_exitTimelineId = 0x0103;
             return sectionBytes();
         },
         false, false},
        {"section exit, watched", true, SECTION_MODIFY,
         [&] {
             section.m_exitTimelineId = 0x0104;
             return sectionBytes();
         },
         false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.watched)
            observer.AttachSubject(Table(kOwnRun));
        else
            observer.DetachSubject(Table(kOwnRun));
        Subscribe(kClientA, 1);
        Subscribe(kClientB, 0);
        // Clears the marks on both tables, so that what is found afterwards comes from this row's
        // message.
        Table(kOwnRun)->OnTimerStep();
        Table(kGoldenRun)->OnTimerStep();
        Clear();
        Deliver(FromDataManager(c.type, Raw(c.payload())));
        EXPECT_EQ(Table(kOwnRun)->IsRecalculationScheduled(), c.marked);
        // The golden run is not on this track. A mark here would mean that a track change
        // recalculates runs it does not concern.
        EXPECT_FALSE(Table(kGoldenRun)->IsRecalculationScheduled());
        const std::vector<uint16_t> relay{c.type};
        // The clients are told of the change first and of the reset after it. A reset empties both
        // lists, so the relay would find nobody in them if it came second.
        std::vector<uint16_t> toMain = relay;
        if (c.reset)
            toMain.push_back(DATA_RELOAD);
        EXPECT_EQ(Types(SentTo(kClientA)), toMain);
        EXPECT_EQ(m_manager.GetMainClients().GetCount(), c.reset ? 0 : 1);
        EXPECT_EQ(m_manager.GetDataOnlyClients().GetCount(), c.reset ? 0 : 1);
    }
}

// Client A holds a place in the main list and two child subscriptions, client B a place in the
// data-only list. Each of these has to end with its module.
TEST_F(ResultManagerTest, ADepartingClientLeavesTheListsAndItsSubscriptions)
{
    Subscribe(kClientA, 1);
    Subscribe(kClientB, 0);
    Deliver(FromClient(kClientA, RUN_SUBSCRIBE, Id(kGoldenRun)));
    Deliver(FromClient(kClientA, EVENT_SUBSCRIBE, Id(kGoldenEvent)));
    Clear();
    // Appearing again changes nothing.
    m_manager.OnModuleChanged(kClientA.module, kClientA.kernel, kClientA.computer, 1);
    EXPECT_TRUE(m_sent.Messages().empty());
    EXPECT_TRUE(InMain(kClientA));

    for (const SClientAddress& client : {kClientA, kClientB}) {
        Clear();
        // The last argument tells whether the module is there: 0 for gone, 1 for present. The
        // reload notice goes to the departing address itself.
        m_manager.OnModuleChanged(client.module, client.kernel, client.computer, 0);
        EXPECT_EQ(Types(SentTo(client)), std::vector<uint16_t>{DATA_RELOAD});
        EXPECT_FALSE(InMain(client));
        EXPECT_FALSE(InDataOnly(client));
    }
    EXPECT_EQ(Table(kGoldenRun)->GetSubscriberCount(), 0);
    // The last subscriptions of both objects ended with the first departure.
    m_sent.Clear();
    // A second notice for the same client finds nothing to remove and must stay silent.
    m_manager.OnModuleChanged(kClientA.module, kClientA.kernel, kClientA.computer, 0);
    EXPECT_TRUE(m_sent.Messages().empty());
}

// The client never joined a list, so the clean-up has to search the subscribers of the runs and
// events too, not just the two lists.
TEST_F(ResultManagerTest, ADepartingSubscriberEndsTheChildSubscriptionAtTheDataManager)
{
    Deliver(FromClient(kClientA, RUN_SUBSCRIBE, Id(kGoldenRun)));
    Deliver(FromClient(kClientA, EVENT_SUBSCRIBE, Id(kGoldenEvent)));
    Clear();
    m_manager.OnModuleChanged(kClientA.module, kClientA.kernel, kClientA.computer, 0);
    std::vector<uint16_t> ended = Types(SentToDataManager());
    // The order of the two messages is not part of the rule, so they are sorted before the
    // comparison.
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<uint16_t>{EVENT_UNSUBSCRIBE, RUN_UNSUBSCRIBE}));
}

// A setting reaches both lists in any case. What follows depends on its key: a reset of the
// clients, a recalculation, a new request for the passings, or nothing.
TEST_F(ResultManagerTest, SettingsRelayAndThenResetRecalculateOrRefetch)
{
    struct SCase {
        const char* key;
        const char* value;
        bool reset;
        bool marked;
        bool refetched;
    };
    // The values stay in force from row to row. That is why set_best_in_pit marks the run the
    // first time and not the second, and why the order of the rows matters.
    const SCase cases[] = {
        {"TransponderUsageModeKey", "1", true, false, false},
        {"set_best_in_pit", "1", false, true, false},
        {"set_best_in_pit", "1", false, false, false},  // unchanged
        {"update_position_on_intermediates", "2", false, false, false},
        {"update_position_on_intermediates", "1", false, true, false},
        {"best_skip_second_time", "1", false, true, false},
        {"strength_low", "40", false, false, true},
        {"strenght_critical", "10", false, false, true},
        {"maxpos", "12", false, false, false},
    };
    CResultTable* table = Table(kGoldenRun);
    // The table has to have asked for its passings, or the strength rows would have nothing to
    // fetch again. This first request is cleared with the messages before the first check.
    table->RequestPassings();
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Repeated in each round because the first row's reset removed both clients; for a client
        // still listed it changes nothing.
        Subscribe(kClientA, 1);
        Subscribe(kClientB, 0);
        // Works off the mark of the row before. Without it the unchanged setting would seem to
        // schedule a recalculation.
        table->OnTimerStep();
        Clear();
        Deliver(FromDataManager(
            SETTING_MODIFY, [&](CMessage& m) { m.WriteText(c.key).WriteText(c.value); }, 1, 2));
        const std::vector<uint16_t> expected =
            c.reset ? std::vector<uint16_t>{SETTING_MODIFY, DATA_RELOAD} : std::vector<uint16_t>{SETTING_MODIFY};
        EXPECT_EQ(Types(SentTo(kClientA)), expected);
        EXPECT_EQ(Types(SentTo(kClientB)), expected);
        EXPECT_EQ(InMain(kClientA), !c.reset);
        EXPECT_EQ(table->IsRecalculationScheduled(), c.marked);
        // The release comes before the new request: the old passings are given up first and then
        // asked for again under the new limits.
        EXPECT_EQ(Types(SentToDataManager()),
                  c.refetched ? (std::vector<uint16_t>{PASSINGS_RELEASE, PASSINGS}) : std::vector<uint16_t>{});
    }
    // Shows that the settings were stored where they are used, beyond their visible effects: in
    // the matrix, in the module, and for the whole table class.
    EXPECT_EQ(m_manager.GetMatrix()->GetBestInPit(), 1);
    EXPECT_TRUE(m_manager.IsUpdateOnIntermediates());
    EXPECT_TRUE(CResultTable::IsSkipSecondBestTime());
}

TEST_F(ResultManagerTest, CustomFieldChangesAndALostDataManagerResetEveryClient)
{
    CBaseField field;
    field.m_firstText = "Team";
    // The lost data manager has to come last, since the module is without data after it and the
    // other two causes need a loaded set.
    const std::vector<std::function<void()>> causes = {
        [&] {
            Deliver(FromDataManager(FIELD_ADD, [&](CMessage& m) {
                m.Write(static_cast<uint32_t>(3));
                field.Serialize(m, false);
            }));
        },
        [&] { Deliver(FromDataManager(FIELD_DELETE, [&](CMessage& m) { m.Write(3u).Write(0u); })); },
        [&] { m_manager.OnModuleChanged(4, kServerKernel, kTestComputer, 0); },
    };
    for (size_t i = 0; i < causes.size(); ++i) {
        SCOPED_TRACE(i);
        // Each cause empties the lists, so the clients have to come back before the next one can
        // be tested.
        Subscribe(kClientA, 1);
        Subscribe(kClientB, 0);
        Clear();
        causes[i]();
        EXPECT_EQ(Types(SentTo(kClientA)), std::vector<uint16_t>{DATA_RELOAD});
        EXPECT_EQ(Types(SentTo(kClientB)), std::vector<uint16_t>{DATA_RELOAD});
        EXPECT_EQ(m_manager.GetMainClients().GetCount() + m_manager.GetDataOnlyClients().GetCount(), 0);
    }
    // After the loss the old set no longer counts as loaded, so that clients are not served from
    // data that nobody keeps up to date.
    EXPECT_FALSE(m_manager.IsDataLoaded());
}

// The announcement has the type of a subscription reply but reaches clients that did not ask. It
// gives the name the data manager sent, whereas the direct reply gives this server's own host
// name.
TEST_F(ResultManagerTest, ALoadedDataSetIsAnnouncedWithTheDataManagersHostName)
{
    Subscribe(kClientA, 1);
    Subscribe(kClientB, 0);
    Clear();
    const std::vector<uint8_t> golden = ReadGolden("dataset.bin");
    // A second full set on a module that already has one, as after a reload at the data manager.
    Deliver(FromDataManager(DATA_FULL_SET, Raw(golden)));
    for (const SClientAddress& client : {kClientA, kClientB}) {
        const std::vector<CMessage*> got = SentTo(client);
        ASSERT_EQ(Types(got), std::vector<uint16_t>{DATA_SUBSCRIBE});
        std::string host;
        got[0]->ReadText(host);
        EXPECT_EQ(host, "dm-host");
    }
    EXPECT_TRUE(m_manager.IsDataLoaded());
    // The run is looked up after the load, so this checks the table that belongs to the new set:
    // it has to be connected to the module's action table again.
    EXPECT_EQ(Table(kGoldenRun)->GetMatrix(), m_manager.GetMatrix());
}

class CountingTimerObserver : public CTimerObserver {
public:
    void Update(CTimerSubject*) override { ++steps; }
    int steps = 0;
};

TEST_F(ResultManagerTest, TheTimerStepsEveryTableAndTheTimerObservers)
{
    CountingTimerObserver observer;
    // The qualified name picks the timer's observers among those that the data object keeps.
    Data().CTimerSubject::AddObserver(&observer);
    // This request schedules all runs, which gives the timer step below more than one table to
    // work off.
    Deliver(FromClient(kClientA, 0x8028));
    EXPECT_TRUE(Table(kGoldenRun)->IsRecalculationScheduled());
    EXPECT_TRUE(Table(0x40000006)->IsRecalculationScheduled());
    m_manager.OnTimer();
    EXPECT_FALSE(Table(kGoldenRun)->IsRecalculationScheduled());
    // One step per timer call, however many tables were recalculated in it.
    EXPECT_EQ(observer.steps, 1);
    // The observer is a local object and the data outlive it, so leaving it registered would leave
    // a dangling pointer in the list.
    Data().CTimerSubject::RemoveObserver(&observer);
}

// Notices from the decoder name no run, so the module has to pass them to the active one.
TEST_F(ResultManagerTest, DecoderNoticesGoToTheActiveRunsTable)
{
    // The golden template run is the active one.
    CResultTable* active = Table(0x40000006);
    ASSERT_EQ(Data().GetActiveRun(), active);
    CDMLoopTrigger trigger;
    trigger.m_temperature = 21.5;
    trigger.m_timelineId = 0x0201;  // kind 2: not start/finish
    m_manager.OnLoopTrigger(&trigger);
    // The value is still the one from before any start/finish trigger, so the temperature of the
    // other timeline was not taken over.
    EXPECT_EQ(active->GetStartFinishTrigger(), 255.0);
    // The high byte is the kind: 0x0201 has kind 2 and is ignored, 0x0101 has kind 1 and its
    // temperature of 21.5 is stored.
    trigger.m_timelineId = 0x0101;
    m_manager.OnLoopTrigger(&trigger);
    EXPECT_EQ(active->GetStartFinishTrigger(), 21.5);
    m_manager.OnRestoreDone();
    EXPECT_TRUE(active->IsRecalculationScheduled());
    EXPECT_FALSE(Table(kGoldenRun)->IsRecalculationScheduled());
}

// Position in the list matters, as the result manager works on what the data manager sends. Both
// variants of the server's module list are checked.
TEST(ResultManagerStartTest, TheServerRegistersItRightAfterTheDataManagerOnItsOwnThread)
{
    for (const bool kor : {false, true}) {
        const std::vector<ModuleDescriptor> modules = CServer::GetServerModules(kor);
        const auto dataManager =
            std::find_if(modules.begin(), modules.end(), [](const ModuleDescriptor& d) { return d.moduleId == 4; });
        ASSERT_NE(dataManager, modules.end());
        // Makes sure there is a module after the data manager before the next line reads it.
        ASSERT_NE(dataManager + 1, modules.end());
        const ModuleDescriptor& results = *(dataManager + 1);
        EXPECT_EQ(results.moduleId, 5);
        EXPECT_STREQ(results.name, "Result Manager");
        // Its requests for children wait, which a module on the host thread cannot.
        EXPECT_EQ(results.threadFlag, 0u);
        std::unique_ptr<CBaseModule> made(results.factory());
        EXPECT_NE(dynamic_cast<CResultManager*>(made.get()), nullptr);
    }
}

// Does not use the fixture, whose constructor would initialize the module before the obstacle
// could be put in its folder.
TEST(ResultManagerStartTest, AnActionTableThatCannotBeSavedIsLoggedWithItsPath)
{
    TestEnvironment environment{CPackage::kProgramServer};
    TempFolder shared("results");
    // A file where the Config folder should be.
    WriteWholeFile(shared.Path() + "/Config", "x");
    CResultManager manager(shared.Path());
    SentMessages sent;
    // Bound before the initialization, because the failed save happens during it and its log entry
    // would otherwise not be recorded.
    sent.Bind(manager, CResultManager::kModuleId, kServerKernel, kTestComputer);
    manager.OnInitialize();
    bool logged = false;
    for (const CLogItem& item : sent.LogItems())
        logged = logged || (item.GetPriority() == 10 && item.GetLabel() == "resultmanager" &&
                            item.GetMessage().find(CTheMatrix::PathIn(shared.Path())) != std::string::npos);
    EXPECT_TRUE(logged);
    // The failed save does not cost the module its table: the actions are there in memory and can
    // be looked up.
    EXPECT_EQ(manager.GetMatrix()->GetAction(1u << 16, 1u << 16), 7);
}

}  // namespace
}  // namespace ravelo::test

namespace ravelo::test {
namespace {

// A client's change that comes while module 4 is away is handled once the data are loaded again,
// not lost on the way.
TEST_F(ResultManagerTest, ClientMessagesBeforeTheDataAreLoadedWaitForThem)
{
    answer = EmptyChildren;
    // Gone and back again: the module is there but has not sent its data, the state in which
    // client messages have to wait.
    m_manager.OnModuleChanged(4, kServerKernel, kTestComputer, 0);
    m_manager.OnModuleChanged(4, kServerKernel, kTestComputer, 1);
    Clear();
    m_requests.clear();
    // Three messages of different handling: one that the module answers itself, one that needs the
    // loaded run and a request, and one that is merely forwarded.
    Deliver(FromClient(kClientA, DATA_SUBSCRIBE, [](CMessage& m) {
        m.Write(static_cast<uint32_t>(1)).Write(static_cast<uint32_t>(CResultManager::kProtocol));
    }));
    Deliver(FromClient(kClientA, RUN_SUBSCRIBE, Id(kGoldenRun)));
    Deliver(FromClient(kClientA, FIELD_ADD, [](CMessage& m) { m.Write(static_cast<uint32_t>(3)); }));
    EXPECT_TRUE(m_requests.empty());
    // The module may send messages of its own to the returned data manager, so just the client's
    // change is looked for.
    for (CMessage* sent : SentToDataManager())
        EXPECT_NE(sent->GetType(), FIELD_ADD);

    // The same two steps as in the fixture: the data manager's host name, then the full set. The
    // waiting messages are handled once the second has been loaded.
    Deliver(*FromDataManager(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("dm-host"); }));
    const std::vector<uint8_t> golden = ReadGolden("dataset.bin");
    Deliver(*FromDataManager(DATA_FULL_SET,
                             [&](CMessage& m) { m.WriteRaw(golden.data(), static_cast<uint32_t>(golden.size())); }));
    EXPECT_EQ(m_requests, (std::vector<uint16_t>{RUN_SUBSCRIBE}));
    const std::vector<uint16_t> sent = Types(SentToDataManager());
    // Exactly one: the change was neither lost nor sent a second time when the waiting messages
    // were handled.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), FIELD_ADD), 1);
}

}  // namespace
}  // namespace ravelo::test
