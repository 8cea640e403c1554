// The operating-system manager's client fed with module 2's messages: every id to its handler and
// observer slot, the greeting and its re-subscriptions, resets, observers and their replay, the
// rights of the sync-source change, the lists and status records, and bodies that do not hold what
// their id carries.

#include <gtest/gtest.h>

#include "sdk/core/Parameters.h"
#include "tests/sdk/appliance/OSTestSupport.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/RecordingConnection.h"
#include "tests/sdk/support/WireScript.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

std::string Zeros(size_t n) { return std::string(n, '\0'); }

// A batch body of the given ids, each item a zero block of size (and two empty texts for firmware).
std::string Items(std::initializer_list<uint32_t> ids, size_t size, bool texts = false)
{
    // Layout: the count, then for each item a word, its id, the block and, for firmware, two text
    // lengths of 0. Two firmware items of 56 bytes take 4 + 2 * (8 + 56 + 8) = 148 bytes.
    std::string body = Le32(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids) {
        std::string block = Zeros(size);
        // The id stands a second time inside the block, at offset 8, so size must be at least 12.
        std::memcpy(block.data() + 8, &id, 4);
        body += Le32(0xFFFFFFFF) + Le32(id) + block + (texts ? Le32(0) + Le32(0) : "");
    }
    return body;
}

// The count of TXT entries is given apart from their bytes, so that a test can claim more entries
// than the body holds.
std::string Service(const std::string& name, uint16_t port, uint32_t txtCount, const std::string& txt)
{
    std::string body = Le32(1) + Le32(0);
    for (const std::string& t : {name, std::string("_t._tcp"), std::string("local"), std::string("h")})
        body += Le32(static_cast<uint32_t>(t.size())) + t;
    // The port takes two bytes here, unlike the four-byte words around it.
    body += Le32(0x0100007F) + std::string(reinterpret_cast<const char*>(&port), 2) + Le32(txtCount) + txt;
    return body;
}

// The order of the members matters: the client is built on the sink's address, and the recorder,
// declared last, is destroyed first, while the client it is registered with still lives.
struct SClient {
    RecordingSink sink;
    COSComm comm{&sink};
    OSRecorder recorder;
    SClient() { EXPECT_TRUE(comm.AddObserver(&recorder)); }
    void Feed(uint32_t id, const std::string& body = {}, uint32_t version = 0x1000001, uint32_t request = 0)
    {
        // The client takes over the released message.
        comm.OnMessage(OSMessage(id, body, version, request).release());
    }
    // In the order of sending, which the greeting tests compare exactly.
    std::vector<uint32_t> SentIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& m : sink.sent)
            ids.push_back(m->GetId());
        return ids;
    }
};

}  // namespace

// One client goes through all the cases in turn, so a row may rest on the rows before it. The
// change kind in an expected line depends on what is already held.
TEST(SdkOSComm, EveryIdReachesItsSlot)
{
    struct SCase {
        uint32_t id;
        std::string body;
        const char* event;  // the last report it gives; "" for none
    };
    const std::string txt = Le32(1) + "k" + Le32(1) + "v";
    // Firmware shows the dependence: 1 and 2 arrive as the full list and 3 is added, so the change
    // of {3, 77} reports one item, because 77 is not held. In the same way 0x20034 creates the
    // time-sync record (kind 1) and 0x20035 then updates it (kind 2). The reset stands last
    // because it clears everything gathered.
    const SCase cases[] = {
        {0x20001, Le32(0) + Le32(1) + std::string(1, '\0'), "ready"},
        {0x20005, Service("added", 0x50, 1, txt), "service+ added 80"},
        {0x20006, Service("gone", 0, 0, ""), "service- gone"},
        {0x20008, Le32(1) + Le32(2) + Le32(3) + Le32(4), "words 1 2 3 4"},
        {0x20007, "", "words cleared"},
        {0x20009, "", "notice"},
        {0x2002A, Items({1, 2}, 56, true), "firmwares 0 9 2"},
        {0x2002B, Items({3}, 56, true), "firmwares 1 9 1"},
        {0x2002C, Items({3, 77}, 56, true), "firmwares 2 9 1"},
        {0x2002D, Items({1}, 56, true), "firmwares 3 9 1"},
        {0x20030, Zeros(40), "host 0 9"},
        {0x20031, Zeros(40), "host 2 9"},
        {0x20032, Zeros(152), "network 0 9"},
        {0x20033, Zeros(152), "network 2 9"},
        {0x20034, Zeros(8), "timesync 1 9 rec"},
        {0x20035, Zeros(8), "timesync 2 9 rec"},
        {0x20036, Zeros(8), "vpn 0 9"},
        {0x20037, Zeros(8), "vpn 2 9"},
        {0x20038, Zeros(80), "vpnstate 0 9"},
        {0x20050, Zeros(136), "info 9"},
        {0x20051, Zeros(80), "syncinfo 1 rec"},
        {0x20052, Zeros(64), "gps 1 rec"},
        {0x20053, Zeros(40), "ntp 1 rec"},
        {0x20054, Zeros(16), "leap 2 rec"},
        {0x20055, Items({1, 2}, 120), "backups 0 9 2"},
        {0x20056, Items({3}, 120), "backups 1 9 1"},
        {0x20057, Items({2}, 120), "backups 2 9 1"},
        {0x20058, Items({2, 3}, 120), "backups 3 9 2"},
        {0x2005C, Items({4}, 112), "coredumps 0 9 1"},
        {0x2005D, Items({5}, 112), "coredumps 1 9 1"},
        {0x2005F, Items({4}, 112), "coredumps 3 9 1"},
        {0x20064, Zeros(264), "appliance 1 rec"},
        {0x20065, Zeros(272), "firmwarestatus 1 rec"},
        {0x20066, Zeros(272), "backupstatus 1 rec"},
        {0x20067, Zeros(8), "vpn2 0 9"},
        {0x20068, Zeros(8), "vpn2 2 9"},
        {0x20069, Zeros(80), "vpnstate2 0 9"},
        {0x2006A, Zeros(16), "arbitration 0 9"},
        {0x2006B, Zeros(16), "arbitration 2 9"},
        {0x2006C, Le32(1) + Le32(4) + Zeros(272), "directory 9"},
        {0x2006D, Zeros(8), "hardware 0 9"},
        {0x20020, Zeros(12), ""},
        {0x20025, "", ""},
        {0x20029, Zeros(3), ""},
        {0x2005E, Items({5}, 112), ""},
        {0x20002, "", "reset"},
    };
    SClient client;
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        // Cleared for every row, so that the line checked below comes from this message alone.
        client.recorder.events.clear();
        // Request id 9 is in every message, so a 9 in an expected line shows that the id was
        // passed on.
        const std::string lines = SdkLines([&] { client.Feed(c.id, c.body, 0x1000001, 9); });
        if (*c.event == '\0') {
            EXPECT_TRUE(client.recorder.events.empty()) << client.recorder.Joined();
        } else {
            ASSERT_FALSE(client.recorder.events.empty());
            // A reset reports itself first and then every record it clears, so its own line is at
            // the front. For the other ids the line looked for is the last.
            EXPECT_EQ(c.id == 0x20002 ? client.recorder.events.front() : client.recorder.events.back(), c.event);
        }
        // The one id in the table without a handler. The rows with an empty event are accepted
        // without a report and without this line.
        if (c.id == 0x2005E)
            EXPECT_EQ(lines, "Message 0x0002005E not implemented (0x0002 -> 0x0000)!\r\n");
        else
            EXPECT_EQ(lines.find("not implemented"), std::string::npos) << lines;
    }
    // Nothing of it asked anything of the module: nothing was subscribed.
    EXPECT_TRUE(client.sink.sent.empty());
}

// Each level gets a new client that has been greeted, so a refusal can come from the level alone.
// The limit is tried on both sides: 30 is refused and 29 passes.
TEST(SdkOSComm, SyncSourceChangeNeedsALevelBelowThirty)
{
    struct SCase {
        int32_t level;  // 100: no login yet
        bool done;
    };
    for (const SCase c : {SCase{100, false}, SCase{30, false}, SCase{29, true}, SCase{0, true}}) {
        SCOPED_TRACE(c.level);
        SClient client;
        client.comm.OnMessage(OSGreeting().release());
        // Without this call the client stays as it is before a login, and the change is refused.
        if (c.level != 100)
            client.comm.SetUser("operator", c.level);
        EXPECT_EQ(client.comm.CanChangeTimeSync(), c.done);
        bool result = false;
        // The call is made inside the capture, because a refusal is told in the printed line as
        // well as in the result.
        const std::string lines = SdkLines([&] { result = client.comm.SetUTCSyncSource(1, 2); });
        EXPECT_EQ(result, c.done);
        EXPECT_EQ(lines, c.done ? "" : "[SDK] The user is not allowed to change the time-synchronization settings.\n");
        // Has to stop the test on a mismatch, since the first sent message is read next.
        ASSERT_EQ(client.sink.sent.size(), c.done ? 1u : 0u);
        if (c.done) {
            const CMessage& sent = *client.sink.sent[0];
            EXPECT_EQ(sent.GetId(), 0x20035u);
            EXPECT_EQ(sent.GetDestinationModule(), 2);
            EXPECT_EQ(sent.GetDestinationAddress(), kOSContext);
            EXPECT_EQ(sent.GetVersion(), 0x1000000u);
            // The two arguments in reverse order, four bytes each: 02 00 00 00 for the second, 01
            // 00 00 00 for the first.
            EXPECT_EQ(Hex(BodyBytes(sent)), "0200000001000000");
        }
        // Even an allowed change stores nothing; the setting stays null until the module sends
        // one.
        EXPECT_EQ(client.comm.GetTimeContainer().GetTimeSync(), nullptr);
    }
    // Before the greeting there is nowhere to send it.
    SClient early;
    // Level 10 would be enough, so the false below comes from the missing greeting.
    early.comm.SetUser("operator", 10);
    EXPECT_FALSE(early.comm.SetUTCSyncSource(1, 2));
}

// Callers may keep a pointer to a single record across updates, so later messages must write into
// the same object and not replace it.
TEST(SdkOSComm, SingleRecordsUpdateInPlace)
{
    SClient client;
    std::string host = Zeros(40);
    // Offset 8 of the body is rest[0] of the record, a byte that marks which message was applied
    // last.
    host[8] = 1;
    client.Feed(0x20030, host, 0x1000001, 3);
    COSHostInfo* first = client.comm.GetHostInfo();
    ASSERT_NE(first, nullptr);
    host[8] = 2;
    client.Feed(0x20030, host, 0x1000001, 4);
    host[8] = 3;
    client.Feed(0x20031, host, 0x1000001, 5);
    // Three messages, one object: the address is still the first one and the byte holds the 3 of
    // the last message.
    EXPECT_EQ(client.comm.GetHostInfo(), first);
    EXPECT_EQ(first->m_block.rest[0], 3);
    EXPECT_EQ(client.recorder.Joined(), "host 0 3;host 0 4;host 2 5;");

    // A fresh VPN state holds "unknown" until the module says otherwise.
    EXPECT_STREQ(COSOpenVPNStatus().m_block.stateText, "unknown");
    client.Feed(0x20008, Le32(9) + Le32(8) + Le32(7) + Le32(6));
    EXPECT_EQ(client.comm.GetStateWords()[0], 9u);
    // The clearing message has no body; it sets all four words back to zero.
    client.Feed(0x20007);
    EXPECT_EQ(client.comm.GetStateWords(), (std::array<uint32_t, 4>{}));

    // Keys seen before update their record; every key keeps one.
    client.Feed(0x2006C, Le32(2) + Le32(4) + Le32(4) + Zeros(268) + Le32(6) + Le32(6) + Zeros(268));
    // The address is kept to show that the next message for key 4 writes into this record.
    const COSDirectoryUsage* four = client.comm.GetDirectoryUsage().at(4).get();
    // One record without the key that precedes it in the body: its own id in bytes 0 to 3, then
    // the usage, so index 4 is usage[0].
    std::string again = Le32(4) + Zeros(268);
    again[4] = 0x55;
    client.Feed(0x2006C, Le32(1) + Le32(4) + again);
    // Still two: the message named key 4 only, and key 6 stays although it was not mentioned.
    EXPECT_EQ(client.comm.GetDirectoryUsage().size(), 2u);
    EXPECT_EQ(client.comm.GetDirectoryUsage().at(4).get(), four);
    EXPECT_EQ(four->m_block.usage[0], 0x55);
    client.Feed(0x2006C, Le32(0));
    // An empty directory message is still reported. The 0 is the request id, not a number of
    // entries.
    EXPECT_EQ(client.recorder.events.back(), "directory 0");
}

// Wishes and requests are kept apart: a wish made before the greeting is remembered, a request
// made is not repeated, and a reset forgets the requests but keeps the wishes.
TEST(SdkOSComm, GreetingResendsWhatIsWantedInOrder)
{
    SClient client;
    // Asked before the module greets: wanted, nothing sent.
    EXPECT_FALSE(client.comm.GetFirmwareContainer().Subscribe());
    // False means that nothing was sent, not that the wish was lost.
    EXPECT_FALSE(client.comm.GetCoreDumpContainer().Subscribe());
    EXPECT_FALSE(client.comm.GetBackupContainer().Subscribe());
    EXPECT_FALSE(client.comm.GetTimeContainer().SubscribeNTPInfo());
    EXPECT_FALSE(client.comm.GetTimeContainer().SubscribeTimeSync());
    EXPECT_FALSE(client.comm.GetFirmwareContainer().SubscribeStatus());
    EXPECT_FALSE(client.comm.GetBackupContainer().SubscribeStatus());
    EXPECT_FALSE(client.comm.GetApplianceContainer().SubscribeApplianceStatus());
    EXPECT_TRUE(client.sink.sent.empty());

    client.comm.OnMessage(OSGreeting().release());
    EXPECT_EQ(client.comm.GetConnectionId(), static_cast<int32_t>(kOSContext));
    EXPECT_EQ(client.comm.GetGreetingText(), "os");
    EXPECT_EQ(client.comm.GetGreetingWord(), 5u);
    EXPECT_EQ(client.comm.GetGreetingFlag(), 1);
    EXPECT_EQ(client.recorder.Joined(), "ready;");
    // The client's own order, not that of the calls above: the firmware list was asked for first
    // and goes third, and the NTP information was asked for fourth and goes last.
    const std::vector<uint32_t> order = {0x20055, 0x2005C, 0x2002A, 0x20064, 0x20066, 0x20065, 0x20034, 0x20053};
    EXPECT_EQ(client.SentIds(), order);
    for (const auto& sent : client.sink.sent) {
        SCOPED_TRACE(sent->GetId());
        EXPECT_EQ(sent->GetDestinationModule(), 2);
        EXPECT_EQ(sent->GetDestinationAddress(), kOSContext);
        EXPECT_EQ(sent->GetVersion(), 0x1000000u);
        EXPECT_EQ(sent->GetRequestId(), 0u);
        // setup -1, the open window, the limit (none for lists, 0 for records), on, no parameters
        const bool list = sent->GetId() == 0x20055 || sent->GetId() == 0x2005C || sent->GetId() == 0x2002A ||
                          sent->GetId() == 0x20066 || sent->GetId() == 0x20065;
        // Every body has 33 bytes: 4 + 8 + 8 + 4 + 1 + 8. The backup and firmware status ids carry
        // the same limit as the lists, although each brings a single record.
        EXPECT_EQ(Hex(BodyBytes(*sent)), "ffffffff" + std::string("ffffffffffffff7f") + "ffffffffffffff7f" +
                                             (list ? "ffffffff" : "00000000") + "01" + "0000000000000000");
    }
    // Asked again while requested: nothing more; a second greeting neither.
    EXPECT_FALSE(client.comm.GetTimeContainer().SubscribeNTPInfo());
    // The first wish for this record, made after the greeting, so it is sent at once and returns
    // true.
    EXPECT_TRUE(client.comm.GetTimeContainer().SubscribeGPSInfo());
    client.comm.OnMessage(OSGreeting().release());
    // The one extra message is the GPS subscription; neither the repeated wish nor the second
    // greeting added any.
    EXPECT_EQ(client.sink.sent.size(), order.size() + 1);

    // A reset forgets what was requested: the next greeting asks for all of it again.
    client.comm.Reset();
    // Emptied so that only what the greeting after the reset sends is compared.
    client.sink.sent.clear();
    client.comm.OnMessage(OSGreeting().release());
    std::vector<uint32_t> again = order;
    // The GPS wish takes its fixed place, just before the NTP one, although it was made last.
    again.insert(again.end() - 1, 0x20052);
    EXPECT_EQ(client.SentIds(), again);
}

// An observer that joins late is told of each list already loaded, as a full list (kind 0) with
// request id 0.
TEST(SdkOSComm, NewObserversGetTheListsLoadedSoFar)
{
    SClient client;
    client.Feed(0x20055, Items({1, 2}, 120));
    client.Feed(0x2002A, Items({3}, 56, true));
    OSRecorder late;
    EXPECT_TRUE(client.comm.AddObserver(&late));
    // The core dumps are missing because no such list has arrived yet.
    EXPECT_EQ(late.Joined(), "backups 0 0 2;firmwares 0 0 1;");
    EXPECT_FALSE(client.comm.AddObserver(&late));
    // A refused second registration must not replay the lists again.
    EXPECT_EQ(late.events.size(), 2u);
    late.events.clear();
    // An empty list counts as loaded, so it is replayed too.
    client.Feed(0x2005C, Items({}, 112));
    client.comm.ReplayTo(late);
    // The first entry is the live report of the empty list. The other three are the replay, in the
    // order backups, core dumps, firmwares.
    EXPECT_EQ(late.Joined(), "coredumps 0 0 0;backups 0 0 2;coredumps 0 0 0;firmwares 0 0 1;");

    // Sixteen entries: the seventeenth is refused; one that leaves frees its entry.
    std::vector<std::unique_ptr<OSRecorder>> more;
    // Fourteen more, with the client's own recorder and the late one, make sixteen.
    for (int i = 0; i < 14; ++i) {
        more.push_back(std::make_unique<OSRecorder>());
        more.back()->AttachTo(client.comm);
        EXPECT_EQ(more.back()->GetComm(), &client.comm);
    }
    OSRecorder extra;
    extra.AttachTo(client.comm);
    // AttachTo returns nothing, so a refusal shows in the client pointer staying null.
    EXPECT_EQ(extra.GetComm(), nullptr);
    // Destroying an attached observer unregisters it, which makes room for the next attempt.
    more.pop_back();
    extra.AttachTo(client.comm);
    EXPECT_EQ(extra.GetComm(), &client.comm);
    EXPECT_TRUE(client.comm.RemoveObserver(&late));
    EXPECT_FALSE(client.comm.RemoveObserver(&late));
}

TEST(SdkOSComm, ResetsClearInTheirOrder)
{
    // Loads at least one of everything a reset clears, so that a forgotten clearing shows up in
    // the checks.
    auto fill = [](SClient& client) {
        client.Feed(0x20030, Zeros(40));
        client.Feed(0x2006D, Zeros(8));
        client.Feed(0x2006C, Le32(1) + Le32(4) + Zeros(272));
        client.Feed(0x20064, Zeros(264));
        client.Feed(0x20055, Items({1}, 120));
        client.Feed(0x20066, Zeros(272));
        client.Feed(0x2005C, Items({2}, 112));
        client.Feed(0x2002A, Items({3}, 56, true));
        client.Feed(0x20065, Zeros(272));
        client.Feed(0x20034, Zeros(8));
        // Bytes other than zero, so that content which stays can be told from content set to zero.
        client.Feed(0x20054, std::string(16, '\x11'));
        client.Feed(0x20051, Zeros(80));
        client.Feed(0x20052, Zeros(64));
        client.Feed(0x20053, Zeros(40));
        // Drops the lines of the loading itself; what follows holds the reset's reports alone.
        client.recorder.events.clear();
    };
    // Container by container: a list goes before its status record, and the time records come
    // last. Each line has kind 4 and, where there is a request id, 0. Host, hardware and directory
    // are cleared as well but have no line here.
    const std::string cleared =
        "appliance 4 null;backups 4 0 0;backupstatus 4 null;coredumps 4 0 0;firmwares 4 0 0;firmwarestatus 4 null;"
        "timesync 4 0 null;leap 4 null;syncinfo 4 null;gps 4 null;ntp 4 null;";
    {
        // A lost connection clears silently of OnReset.
        SClient client;
        fill(client);
        client.comm.Reset();
        EXPECT_EQ(client.recorder.Joined(), cleared);
        EXPECT_EQ(client.comm.GetHostInfo(), nullptr);
        EXPECT_EQ(client.comm.GetHardware(), nullptr);
        EXPECT_TRUE(client.comm.GetDirectoryUsage().empty());
        EXPECT_EQ(client.comm.GetBackupContainer().GetCount(), 0u);
        // -1 stands for no connection; the next greeting sets it again.
        EXPECT_EQ(client.comm.GetConnectionId(), -1);
        // The leap seconds stay with their content.
        EXPECT_EQ(client.comm.GetTimeContainer().GetLeapSeconds().m_block.bytes[0], 0x11);
    }
    {
        SClient client;
        fill(client);
        client.Feed(0x20002);
        // Observers hear of the reset before the clearing starts. Apart from that first line the
        // reports match those of Reset().
        EXPECT_EQ(client.recorder.Joined(), "reset;" + cleared);
    }
    {
        // Nothing held: only the leap seconds report.
        SClient client;
        client.comm.Reset();
        // The leap seconds are handed out by reference and exist from the start, so they are
        // reported even when nothing arrived. The other records and lists stay silent when they
        // are not held.
        EXPECT_EQ(client.recorder.Joined(), "leap 4 null;");
    }
}

TEST(SdkOSComm, ListsAndTheirStatusRecords)
{
    SClient client;
    client.Feed(0x20066, Zeros(272));
    // Kept to show that the second status message updates this record instead of making a new one.
    COSBackupStatus* status = client.comm.GetBackupContainer().GetStatus();
    client.Feed(0x20066, Zeros(272));
    EXPECT_EQ(client.comm.GetBackupContainer().GetStatus(), status);
    client.Feed(0x20055, Items({1, 2}, 120), 0x1000001, 4);
    // A second full list clears the first (and the status) before it reports.
    const std::string lines = SdkLines([&] { client.Feed(0x20055, Items({7}, 120), 0x1000001, 5); });
    // The line is printed once the new list is in, with the count padded to three places.
    EXPECT_EQ(lines, "[SDK] All data (  1 items, 'backup') has been received.\n");
    // The first list finds a status but no earlier list, and clears nothing. The second finds a
    // loaded one, so the old list and the status go first, with kind 4, and then the new list
    // reports with its request id 5.
    EXPECT_EQ(client.recorder.Joined(),
              "backupstatus 1 rec;backupstatus 2 rec;backups 0 4 2;backups 4 0 0;"
              "backupstatus 4 null;backups 0 5 1;");
    EXPECT_EQ(client.comm.GetBackupContainer().GetStatus(), nullptr);
    EXPECT_NE(client.comm.GetBackupContainer().Find(7), nullptr);
    EXPECT_EQ(client.comm.GetBackupContainer().Find(1), nullptr);
    client.recorder.events.clear();
    // A change or deletion of an id not held reports nothing.
    client.Feed(0x20057, Items({8}, 120));
    client.Feed(0x20058, Items({8}, 120));
    EXPECT_TRUE(client.recorder.events.empty());
    // This id is held, unlike the one above, and is gone afterwards.
    client.Feed(0x20058, Items({7}, 120));
    EXPECT_EQ(client.comm.GetBackupContainer().Find(7), nullptr);
    // The firmware's texts come with it.
    std::string block = Zeros(56);
    // Puts the id 3 at its place in the block, matching the one before it.
    block[8] = 3;
    // Written by hand, because Items gives empty texts only: here the first has length 2 and the
    // second length 0.
    std::string firmware = Le32(1) + Le32(0xFFFFFFFF) + Le32(3) + block + Le32(2) + "v1" + Le32(0);
    client.Feed(0x2002A, firmware);
    ASSERT_NE(client.comm.GetFirmwareContainer().Find(3), nullptr);
    EXPECT_EQ(client.comm.GetFirmwareContainer().Find(3)->m_text1, "v1");
    // The time-sync source: kind 1 with its request id, then 2 on the same record.
    client.Feed(0x20034, Zeros(8), 0x1000001, 11);
    // Kept for comparing the address after the change.
    COSTimeSync* sync = client.comm.GetTimeContainer().GetTimeSync();
    client.Feed(0x20035, Le32(2) + Le32(1), 0x1000001, 12);
    EXPECT_EQ(client.comm.GetTimeContainer().GetTimeSync(), sync);
    // The first word of the body is the source and what follows is the option, the order in which
    // SetUTCSyncSource sends them.
    EXPECT_EQ(sync->m_block.source, 2u);
    EXPECT_EQ(sync->m_block.option, 1);
    EXPECT_EQ(client.recorder.events.back(), "timesync 2 12 rec");
}

// A body that ends too early must change nothing at all, not even the part that could be read.
// Each case gets a new client and passes through the same checks, whichever record it aims at.
TEST(SdkOSComm, BodiesThatDoNotHoldTheirDataAreDropped)
{
    struct SCase {
        const char* what;
        uint32_t id;
        std::string body;
    };
    const std::string txt = Le32(1) + "k" + Le32(1) + "v";
    // The short records lack from one byte (39 of 40) to most of their length. The others hold a
    // count or a text length greater than what follows: the list claims 3 items, and substr(4)
    // takes off the real count in front of its only one.
    const SCase cases[] = {
        {"a short host record", 0x20030, Zeros(39)},
        {"a short status", 0x20066, Zeros(100)},
        {"a short time-sync setting", 0x20035, Zeros(7)},
        {"short leap seconds", 0x20054, Zeros(15)},
        {"three state words", 0x20008, Zeros(12)},
        {"a greeting text past the body", 0x20001, Le32(100) + "os"},
        {"a firmware text past the body", 0x2002A, Le32(1) + Le32(0) + Le32(1) + Zeros(56) + Le32(1000) + "x"},
        {"a list count past its items", 0x20055, Le32(3) + Items({1}, 120).substr(4)},
        {"a directory count past its entries", 0x2006C, Le32(1000) + Le32(4) + Zeros(272)},
        {"a TXT count past its entries", 0x20005, Service("s", 80, 5, txt)},
        {"a TXT value past the body", 0x20005, Service("s", 80, 1, Le32(1) + "k" + Le32(50) + "v")},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SClient client;
        // A good record goes in first, so that a short one which overwrote or zeroed it would be
        // noticed.
        client.Feed(0x20054, std::string(16, '\x22'));
        client.recorder.events.clear();
        const std::string lines = SdkLines([&] { client.Feed(c.id, c.body); });
        // Just the end of the line is compared, so the same check serves every kind of message.
        EXPECT_NE(lines.find("; it is dropped.\n"), std::string::npos) << lines;
        // Nor is there a report for the items that were whole, such as the first of the three
        // claimed backups.
        EXPECT_TRUE(client.recorder.events.empty()) << client.recorder.Joined();
        EXPECT_EQ(client.comm.GetHostInfo(), nullptr);
        EXPECT_EQ(client.comm.GetBackupContainer().GetStatus(), nullptr);
        EXPECT_EQ(client.comm.GetTimeContainer().GetTimeSync(), nullptr);
        EXPECT_EQ(client.comm.GetTimeContainer().GetLeapSeconds().m_block.bytes[15], 0x22);
        EXPECT_EQ(client.comm.GetStateWords(), (std::array<uint32_t, 4>{}));
        // The greeting cut short must not leave the client connected.
        EXPECT_EQ(client.comm.GetConnectionId(), -1);
        // A list that broke off does not count as received.
        EXPECT_FALSE(client.comm.GetFirmwareContainer().IsAllDataReceived());
        EXPECT_FALSE(client.comm.GetBackupContainer().IsAllDataReceived());
        EXPECT_TRUE(client.comm.GetDirectoryUsage().empty());
    }
}

// The recorder outlives the client here, so the client has to take back the pointer the observer
// holds to it.
TEST(SdkOSComm, DestroyedClientLeavesItsObserversUnregistered)
{
    OSRecorder recorder;
    {
        // Without a sink the client can still be built and destroyed; nothing is sent in this
        // test.
        COSComm comm(nullptr);
        recorder.AttachTo(comm);
        ASSERT_EQ(recorder.GetComm(), &comm);
    }
    EXPECT_EQ(recorder.GetComm(), nullptr);
    // Destruction clears like a lost connection while the observer is still registered: the leap
    // seconds report, and there is no "reset" line.
    EXPECT_EQ(recorder.Joined(), "leap 4 null;");
}
