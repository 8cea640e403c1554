// The service-manager client on messages of module 0x11: the greeting and the wanted lists, full
// loads and batches of the six kinds, the restart and reset, the user with its services, observer
// replay, commits and the added object whose id is already held.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/appliance/ServiceComm.h"
#include "sdk/core/Message.h"
#include "tests/sdk/appliance/SMRecorder.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/RecordingConnection.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

// A message of the module (source 0x11, connection id 7 in word 36) with body.
std::unique_ptr<CMessage> SmMessage(uint32_t id, const std::string& body = {}, uint32_t requestId = 0)
{
    // The body is written first and rewound afterwards, so the client starts reading at the first
    // byte and not behind the last one. The source address 7 is what the client later reports as
    // its connection id.
    auto message = std::make_unique<CMessage>(id, 0, 0, kSMVersion);
    message->SetSource(kSMModule, 7);
    message->SetRequestId(requestId);
    message->WriteBlock(body.data(), body.size());
    message->Rewind();
    return message;
}

// Passing false makes Serialize write, so the bytes come from the record's own writer and a test
// can set fields on a record before packing it.
std::string Bytes(CTTObject& object)
{
    CMessage out(0, 0, 0, kSMVersion);
    object.Serialize(out, false);
    return std::string(reinterpret_cast<const char*>(out.GetBody()), out.GetBodyLength());
}

// Copies the four bytes in the order the host keeps them; on a little-endian host a count of 2
// becomes 02 00 00 00.
std::string U32(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// A batch of records of kind T with the ids.
template <class T>
std::unique_ptr<CMessage> Batch(uint32_t id, std::vector<uint32_t> ids, uint32_t requestId = 0)
{
    // A batch body is a four-byte count followed by the records back to back. With no ids it is
    // still a valid body holding the count 0.
    std::string body = U32(static_cast<uint32_t>(ids.size()));
    for (uint32_t key : ids) {
        T record(key);
        body += Bytes(record);
    }
    return SmMessage(id, body, requestId);
}

std::unique_ptr<CMessage> Countries(std::vector<uint32_t> codes, uint32_t requestId = 0)
{
    std::string body = U32(static_cast<uint32_t>(codes.size()));
    for (uint32_t code : codes) {
        // The numeric code goes into the second constructor argument and is the key the recorder
        // shows, while Batch passes its key as the first argument.
        CCountry country(0xFFFFFFFF, code);
        body += Bytes(country);
    }
    return SmMessage(CServiceComm::kCountries, body, requestId);
}

// A comm greeted with every list wanted and loaded: each kind with ids 1 and 2.
void LoadAll(CServiceComm& comm, RecordingQueue& queue)
{
    // The lists are marked as wanted before the greeting, so the greeting is what sends the six
    // requests.
    comm.Services().SubscribeList();
    comm.ServiceDevices().SubscribeList();
    comm.ServiceUsers().SubscribeList();
    comm.Subscriptions().SubscribeList();
    comm.Users().SubscribeList();
    comm.Countries().SubscribeList();
    comm.OnMessage(SmMessage(CServiceComm::kGreeting).release());
    // Throws the six requests away, so that a caller checking the queue afterwards sees just the
    // traffic it caused itself.
    queue.TakeIds();
    comm.OnMessage(Countries({528, 276}).release());
    comm.OnMessage(Batch<CKORService>(CServiceComm::kServices, {1, 2}).release());
    comm.OnMessage(Batch<CKORServiceDevice>(CServiceComm::kServiceDevices, {1, 2}).release());
    comm.OnMessage(Batch<CKORServiceUser>(CServiceComm::kServiceUsers, {1, 2}).release());
    comm.OnMessage(Batch<CSubscription>(CServiceComm::kSubscriptions, {1, 2}).release());
    comm.OnMessage(Batch<CApplianceUser>(CServiceComm::kUsers, {1, 2}).release());
}

}  // namespace

TEST(SdkServiceComm, GreetingRequestsTheWantedListsAndRaisesReadyOnce)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    Recorder a, b;
    ASSERT_TRUE(comm.AddObserver(&a));
    ASSERT_TRUE(comm.AddObserver(&b));
    // Registering the same observer twice is refused; otherwise it would hear one event two times.
    EXPECT_FALSE(comm.AddObserver(&a));

    comm.OnMessage(SmMessage(CServiceComm::kGreeting).release());
    EXPECT_TRUE(queue.sent.empty());
    EXPECT_EQ(a.Take(), Lines{"ready"});
    EXPECT_EQ(b.Take(), Lines{"ready"});
    EXPECT_EQ(comm.GetConnectionId(), 7);

    // Wanted after the greeting: asked at once, and again after the next greeting only.
    EXPECT_TRUE(comm.Users().SubscribeList());
    // A list already wanted is not asked for again: the call returns false, and the queue ends
    // with two requests, one for the users and one for the subscriptions.
    EXPECT_FALSE(comm.Users().SubscribeList());
    EXPECT_TRUE(comm.Subscriptions().SubscribeList());
    ASSERT_EQ(queue.sent.size(), 2u);
    CMessage& request = *queue.sent[0];
    EXPECT_EQ(request.GetId(), 0x110060u);
    EXPECT_EQ(request.GetDestinationModule(), kSMModule);
    // The address is the connection id 7 that the client took from the source of the greeting.
    EXPECT_EQ(request.GetDestinationAddress(), 7u);
    EXPECT_EQ(request.GetVersion(), kSMVersion);
    request.Rewind();
    uint32_t setup = 0, limit = 0;
    int64_t begin = 0, end = 0;
    uint8_t on = 0;
    // The fields are 4, 8, 8, 4 and 1 bytes wide and must be read in this order. With no window or
    // limit chosen, the first four hold all ones or INT64_MAX, and the last byte 1 switches the
    // list on.
    request.Read(setup).Read(begin).Read(end).Read(limit).Read(on);
    EXPECT_EQ(setup, 0xFFFFFFFFu);
    EXPECT_EQ(begin, INT64_MAX);
    EXPECT_EQ(end, INT64_MAX);
    EXPECT_EQ(limit, 0xFFFFFFFFu);
    EXPECT_EQ(on, 1);
    queue.TakeIds();

    comm.OnMessage(SmMessage(CServiceComm::kGreeting).release());
    // After a greeting the requests follow the client's own list order, not the order of
    // subscribing: the users were wanted first here, yet the subscriptions are asked for ahead of
    // them.
    EXPECT_EQ(queue.TakeIds(), (std::vector<uint32_t>{0x110070, 0x110060}));
}

TEST(SdkServiceComm, FullLoadsAndBatchesReachTheirSlots)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    Recorder r;
    comm.AddObserver(&r);
    LoadAll(comm, queue);
    // A line reads list name, kind, request id after the r, and the keys. Kind 0 is a full load, 1
    // added, 2 changed, 3 deleted and 4 cleared.
    EXPECT_EQ(r.Take(), (Lines{"ready", "countries 0 r0 [528,276]", "services 0 r0 [1,2]", "devices 0 r0 [1,2]",
                               "serviceusers 0 r0 [1,2]", "subscriptions 0 r0 [1,2]", "users 0 r0 [1,2]"}));

    // A second full load: cleared first, and the log counts only its own items.
    const std::string log = SdkLines([&] {
        comm.OnMessage(Batch<CKORService>(CServiceComm::kServices, {5, 6, 7}, 9).release());
    });
    EXPECT_NE(log.find("All data (  3 items, 'kor-service')"), std::string::npos) << log;
    // The clearing is told on its own with kind 4 and request id 0, and the new load follows with
    // the request id 9 of its message.
    EXPECT_EQ(r.Take(), (Lines{"services 4 r0 []", "services 0 r9 [5,6,7]"}));

    struct SCase {
        const char* name;
        std::unique_ptr<CMessage> message;
        Lines heard;
    };
    // The cases share one client and run in order, so each builds on the lists left before it. Ids
    // that are not held drop out of a change or a deletion: of 40 and 2 only 2 is reported, of 1
    // and 99 only 1. A batch that leaves nothing to report stays silent.
    SCase cases[] = {
        {"added, none", Batch<CApplianceUser>(0x110061, {}), {}},
        {"added", Batch<CApplianceUser>(0x110061, {3}, 4), {"users 1 r4 [3]"}},
        {"changed, none held", Batch<CSubscription>(0x110072, {40, 41}), {}},
        {"changed", Batch<CSubscription>(0x110072, {40, 2}, 5), {"subscriptions 2 r5 [2]"}},
        {"deleted", Batch<CKORServiceUser>(0x11006B, {1, 99}, 6), {"serviceusers 3 r6 [1]"}},
        {"devices added", Batch<CKORServiceDevice>(0x11006D, {8}), {"devices 1 r0 [8]"}},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        comm.OnMessage(c.message.release());
        EXPECT_EQ(r.Take(), c.heard);
    }
    // Two loaded users plus the added 3 make three; two service users less the deleted 1 leave
    // one.
    EXPECT_EQ(comm.Users().GetCount(), 3u);
    EXPECT_EQ(comm.ServiceUsers().GetCount(), 1u);
}

TEST(SdkServiceComm, AnAddedIdAlreadyHeldReplacesTheHeldObject)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    LoadAll(comm, queue);
    CKORService* before = comm.Services().Find(2);
    ASSERT_NE(before, nullptr);
    CKORService replacement(2);
    std::strcpy(replacement.m_block.name, "second");
    // The body is a batch of one: the count 1, then the record with its new name. The record is
    // looked up again afterwards and not read through the earlier pointer, which need not outlive
    // the replacement.
    comm.OnMessage(SmMessage(0x110065, U32(1) + Bytes(replacement)).release());
    // The count stays at 2 and the new object takes the second position, so a duplicate id neither
    // adds an entry nor moves one.
    ASSERT_EQ(comm.Services().GetCount(), 2u);
    EXPECT_STREQ(comm.Services().GetAt(1)->m_block.name, "second");
    EXPECT_EQ(comm.Services().Find(2), comm.Services().GetAt(1));
}

TEST(SdkServiceComm, RestartResetAndStopClearTheData)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    Recorder r;
    comm.AddObserver(&r);
    LoadAll(comm, queue);
    r.Take();
    comm.OnMessage(SmMessage(CServiceComm::kRestart).release());
    // The two module events come ahead of the clearings, which run in the same fixed order as the
    // loads.
    EXPECT_EQ(r.Take(), (Lines{"restart", "reset", "countries 4 r0 []", "services 4 r0 []", "devices 4 r0 []",
                               "serviceusers 4 r0 []", "subscriptions 4 r0 []", "users 4 r0 []"}));
    EXPECT_EQ(comm.GetConnectionId(), -1);
    EXPECT_TRUE(queue.sent.empty());

    // The wanted marks survive: the next greeting asks for every list again.
    comm.OnMessage(SmMessage(CServiceComm::kGreeting).release());
    EXPECT_EQ(queue.TakeIds().size(), 6u);
    comm.OnMessage(Countries({528}).release());
    r.Take();
    comm.OnModuleStopped();
    // Only the countries were loaded again after the greeting, so theirs is the one list reported
    // as cleared. An empty list says nothing, which is why the module reset that follows raises a
    // single line.
    EXPECT_EQ(r.Take(), (Lines{"reset", "countries 4 r0 []"}));
    comm.OnMessage(SmMessage(CServiceComm::kModuleReset).release());
    EXPECT_EQ(r.Take(), Lines{"reset"});
}

TEST(SdkServiceComm, UserWithServicesIsRaisedAndNotStored)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    Recorder r;
    comm.AddObserver(&r);
    CApplianceUser user(31);
    std::strcpy(user.m_block.username, "mia");
    const std::string userBody = Bytes(user);
    CKORServiceUser s1(4), s2(5);
    std::strcpy(s1.m_block.description, "pit");
    std::strcpy(s2.m_block.description, "box");

    comm.OnMessage(SmMessage(CServiceComm::kUserServices, userBody + U32(0), 12).release());
    // The body is the user record, a four-byte count and then that many service-user records. With
    // a count of 0 the observer is still told, with an empty list.
    comm.OnMessage(SmMessage(CServiceComm::kUserServices, userBody + U32(2) + Bytes(s1) + Bytes(s2), 13).release());
    EXPECT_EQ(r.Take(), (Lines{"user 31 mia r12 []", "user 31 mia r13 [4:pit,5:box]"}));
    // The services travel with the event alone; the client's own service-user list stays empty.
    EXPECT_EQ(comm.ServiceUsers().GetCount(), 0u);

    // A count the body cannot hold raises nothing.
    const std::string log =
        SdkLines([&] { comm.OnMessage(SmMessage(CServiceComm::kUserServices, userBody + U32(1000000)).release()); });
    // The body ends right behind the count of 1000000, so not even the user in front of it is
    // reported.
    EXPECT_TRUE(r.Take().empty());
    EXPECT_NE(log.find("[SDK] "), std::string::npos);
}

TEST(SdkServiceComm, UnhandledIdsAreLogged)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    for (uint32_t id : {0x110006u, 0x110074u, 0x110000u}) {
        const std::string log = SdkLines([&] { comm.OnMessage(SmMessage(id).release()); });
        char expected[80];
        // The source module 0x0011 is the one SmMessage sets, and the destination is 0 because the
        // helper never sets one. The line ends in CR LF.
        std::snprintf(expected, sizeof expected, "Message 0x%08X not implemented (0x0011 -> 0x0000)!\r\n", id);
        EXPECT_EQ(log, expected);
    }
}

TEST(SdkServiceComm, ALateObserverGetsTheSixKindsInOrder)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    LoadAll(comm, queue);
    Recorder late;
    ASSERT_TRUE(comm.AddObserver(&late));
    // The replay covers the held lists but not the greeting, so a late observer gets no ready
    // line.
    EXPECT_EQ(late.Take(), (Lines{"countries 0 r0 [528,276]", "services 0 r0 [1,2]", "devices 0 r0 [1,2]",
                                  "serviceusers 0 r0 [1,2]", "subscriptions 0 r0 [1,2]", "users 0 r0 [1,2]"}));
    EXPECT_FALSE(comm.AddObserver(&late));
    EXPECT_TRUE(late.Take().empty());
    {
        Recorder gone;
        // The recorder is destroyed at the end of this block and has to leave the client's table
        // by then, or the reset below would call a dead object.
        comm.AddObserver(&gone);
    }
    comm.OnMessage(SmMessage(CServiceComm::kModuleReset).release());
    EXPECT_EQ(late.heard.front(), "reset");
}

TEST(SdkServiceComm, CommitSendsEachPendingListOnce)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    // With nothing pending a commit still succeeds, but it sends no message.
    EXPECT_TRUE(comm.CommitChanges(1));
    EXPECT_TRUE(queue.sent.empty());
    LoadAll(comm, queue);

    ASSERT_NE(comm.Users().Update(1), nullptr);
    ASSERT_NE(comm.Subscriptions().Insert(kNoSetup, 9, true), nullptr);
    ASSERT_TRUE(comm.Services().Delete(2));
    ASSERT_TRUE(comm.Subscriptions().Delete(1));
    EXPECT_TRUE(comm.CommitChanges(44));
    // The messages follow the client's list order, not the order of the edits, so the user edited
    // first goes out last. Within a list the id counts up from the list's base: with 0x110070 for
    // the subscriptions, 0x110071 carries the insert and 0x110073 the deletion.
    EXPECT_EQ(queue.TakeIds(), (std::vector<uint32_t>{0x110067, 0x110071, 0x110073, 0x110062}));

    comm.Users().Update(2);
    comm.DiscardChanges();
    comm.CommitChanges(45);
    // The discarded edit of user 2 is gone for good, so the commit finds nothing to send.
    EXPECT_TRUE(queue.sent.empty());
}

TEST(SdkServiceComm, ConnectionMessagesOfOtherModulesOrVersionsAreDropped)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    Recorder r;
    comm.AddObserver(&r);
    struct SCase {
        uint16_t module;
        uint32_t version;
        const char* log;
    };
    // Each of the first two cases breaks one condition alone, the version or the module, so its
    // log line names the check that refused it. The last one passes and logs nothing.
    const SCase cases[] = {
        {0x11, 0x1000001, "[SDK] Received message 00110001 with wrong version [01000001 != 01000000]\n"},
        {0x10, kSMVersion, "[SDK] Received message 00110001 for unknown module\n"},
        {0x11, kSMVersion, ""},
    };
    for (const SCase& c : cases) {
        auto message = std::make_unique<CMessage>(CServiceComm::kGreeting, 0, 0, c.version);
        message->SetSource(c.module, 3);
        EXPECT_EQ(SdkLines([&] { comm.OnConnectionMessage(message.release()); }), c.log);
    }
    // One ready line out of three greetings shows that the two refused messages had no effect on
    // the observer.
    EXPECT_EQ(r.Take(), Lines{"ready"});
    EXPECT_EQ(comm.GetConnectionId(), 3);
}

TEST(SdkServiceComm, TheObserverTableHoldsThirtyTwo)
{
    RecordingQueue queue;
    CServiceComm comm(&queue);
    std::vector<std::unique_ptr<Recorder>> observers;
    for (int i = 0; i < 33; ++i)
        observers.push_back(std::make_unique<Recorder>());
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(comm.AddObserver(observers[i].get()));
    EXPECT_FALSE(comm.AddObserver(observers[32].get()));
    // A refused observer must not keep a pointer to the client, since the client does not know it
    // and could not tell it about its end.
    EXPECT_EQ(observers[32]->GetComm(), nullptr);
    // A freed entry takes the next one.
    observers[5].reset();
    EXPECT_TRUE(comm.AddObserver(observers[32].get()));
    comm.OnMessage(SmMessage(CServiceComm::kGreeting).release());
    EXPECT_EQ(observers[32]->Take(), Lines{"ready"});
}
