// Subscriber lists of server modules: entries, lookups and the fan-out of one message.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "server/ClientList.h"
#include "tests/support/BoundModule.h"

namespace ravelo::test {
namespace {

// Runs a CClientList against an owner module whose outgoing messages SentMessages records, so the
// effects of subscribing, removing and fanning out show in what was sent. An entry is identified
// by its address (module, kernel, computer) together with three keys, and a fan-out picks its
// receivers by the keys. The tests add entries first, send a template message to one key set, then
// read back destinations and contents in sending order. The owner has to be bound before a
// fan-out, since an unbound owner delivers nothing.
constexpr uint32_t kOwnKernel = 4242;
constexpr int64_t kOwnComputer = 0x0000A1B2C3D4E5F6ll;

struct Address {
    uint16_t module;
    uint32_t kernel;
    int64_t computer;
};

// The source address is what AddClient, FindClient and RemoveClient take from a request to
// identify the subscriber; the type 0 and the empty body play no part.
std::unique_ptr<CMessage> Request(const Address& from)
{
    auto msg = std::make_unique<CMessage>(0, 4, kOwnKernel, kOwnComputer);
    msg->SetSource(from.module, from.kernel, from.computer);
    return msg;
}

class ClientListTest : public ::testing::Test {
protected:
    void SetUp() override { sent.Bind(owner, 4, kOwnKernel, kOwnComputer); }

    // Destinations of the messages sent, in order.
    std::vector<std::tuple<uint16_t, uint32_t, int64_t>> Destinations() const
    {
        std::vector<std::tuple<uint16_t, uint32_t, int64_t>> result;
        for (CMessage* m : sent.Messages())
            result.emplace_back(m->GetDestModule(), m->GetDestKernel(), m->GetDestComputer());
        return result;
    }

    SentMessages sent;
    OwnerModule owner;
    // Holds a pointer to owner, so it stays declared after it: owner then exists first and is
    // destroyed later.
    CClientList list{&owner};
};

TEST_F(ClientListTest, RepeatedSubscriptionKeepsOneEntryAndKeySetsCountApart)
{
    const Address a{20, 100, 7};
    CClient* first = list.AddClient(*Request(a), 0, 0, 0);
    EXPECT_EQ(list.AddClient(*Request(a), 0, 0, 0), first);
    // Subscribing by message and by plain address lead to the same entry, so a repeat through
    // either way returns the existing pointer.
    EXPECT_EQ(list.AddClientByAddress(a.module, a.kernel, a.computer, 0, 0, 0), first);
    CClient* other = list.AddClient(*Request(a), 5, 0, 0);
    EXPECT_NE(other, first);
    list.AddClientByAddress(21, 100, 7, 5, 0, 0);

    // Three entries remain from five calls: module 20 with keys 0,0,0, module 20 with 5,0,0 and
    // module 21 with 5,0,0.
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.CountClients(0, 0, 0), 1);
    EXPECT_EQ(list.CountClients(5, 0, 0), 2);
    // A zero key is an ordinary value and not a wildcard: the two entries at 5,0,0 do not count
    // for 5,1,0.
    EXPECT_EQ(list.CountClients(5, 1, 0), 0);
    EXPECT_EQ(list.FindClient(*Request(a), 5, 0, 0), other);
    EXPECT_EQ(list.FindClient(*Request(a), 0, 0, 1), nullptr);
    EXPECT_TRUE(sent.Messages().empty()) << "subscribing sends nothing";
}

TEST_F(ClientListTest, AddressesDifferingInOneFieldAreDistinctSubscribers)
{
    struct Case {
        const char* what;
        Address other;
    };
    const Address base{20, 100, 7};
    const Case cases[] = {
        {"module id", {21, 100, 7}},
        {"kernel id", {20, 101, 7}},
        {"computer id", {20, 100, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.RemoveAll();
        CClient* a = list.AddClient(*Request(base), 1, 2, 3);
        CClient* b = list.AddClient(*Request(c.other), 1, 2, 3);
        EXPECT_NE(a, b);
        EXPECT_EQ(list.CountClients(1, 2, 3), 2);
        EXPECT_TRUE(b->IsAddress(c.other.module, c.other.kernel, c.other.computer));
        EXPECT_FALSE(b->IsAddress(base.module, base.kernel, base.computer));
        // The return value is the number of entries removed. From here on b must not be
        // dereferenced.
        EXPECT_EQ(list.RemoveClient(*Request(c.other), 1, 2, 3), 1);
        EXPECT_EQ(list.FindClient(*Request(base), 1, 2, 3), a) << "removing one leaves the other";
    }
}

TEST_F(ClientListTest, FanOutReachesExactlyTheKeySetInOrderAndLeavesTheTemplate)
{
    // Subscribers in and out of the key set alternate: 31 differs in the first key and 33 in the
    // third, so a fan-out to 0,0,0 has to skip both and still keep the order 30, 32, 34.
    list.AddClientByAddress(30, 1, 11, 0, 0, 0);
    list.AddClientByAddress(31, 2, 12, 9, 0, 0);
    list.AddClientByAddress(32, 3, 13, 0, 0, 0);
    list.AddClientByAddress(33, 4, 14, 0, 0, 1);
    list.AddClientByAddress(34, 5, 15, 0, 0, 0);

    CMessage templ(113, 0, 0, 0);
    templ.Write(static_cast<uint32_t>(0xCAFE)).WriteText("passings");
    templ.SetContext(0x0000000200000001ll);
    // The origin differs from the source set next, which shows below that the origin travels with
    // the message unchanged.
    templ.SetOrigin(77, 88, 99);
    templ.SetSource(4, kOwnKernel, kOwnComputer);
    const uint32_t length = templ.GetLength();
    const uint32_t position = templ.GetPosition();

    list.SendToClients(templ, 0, 0, 0);

    const std::vector<std::tuple<uint16_t, uint32_t, int64_t>> expected = {{30, 1, 11}, {32, 3, 13}, {34, 5, 15}};
    EXPECT_EQ(Destinations(), expected);
    for (CMessage* m : sent.Messages()) {
        EXPECT_EQ(m->GetType(), 113);
        EXPECT_EQ(m->GetContext(), 0x0000000200000001ll);
        EXPECT_EQ(m->GetOrigin(), (SMessageAddress{77, 88, 99}));
        // A receiver can read from the start without rewinding, wherever the template's own
        // position stands.
        EXPECT_EQ(m->GetPosition(), 0u);
        uint32_t value = 0;
        std::string text;
        m->Read(value).ReadText(text);
        EXPECT_EQ(value, 0xCAFEu);
        EXPECT_EQ(text, "passings");
        EXPECT_EQ(m->GetRemaining(), 0u);
    }
    EXPECT_EQ(templ.GetType(), 113);
    EXPECT_EQ(templ.GetLength(), length);
    EXPECT_EQ(templ.GetPosition(), position);
    // The destinations go into the messages made for the subscribers; the template stays
    // unaddressed and can be sent again.
    EXPECT_EQ(templ.GetDestination(), (SMessageAddress{0, 0, 0}));

    sent.Clear();
    list.SendToClients(templ, 7, 7, 7);
    EXPECT_TRUE(sent.Messages().empty()) << "keys nobody holds";
}

// A long race's lap list goes to every lap view: written once, its bytes held by all.
TEST_F(ClientListTest, TheFannedOutPayloadIsHeldOnceAndAReceiverThatWritesGetsItsOwn)
{
    for (int i = 0; i < 3; ++i)
        list.AddClientByAddress(static_cast<uint16_t>(40 + i), 1, 11, 0, 0, 0);
    const uint32_t kValues = 50000;
    {
        CMessage templ(0x8006, 0, 0, 0);
        // The product wraps modulo 2^32, which is well defined for unsigned values: i = 2 gives
        // 1013904226. The odd factor makes the values differ for every i, so a shifted or swapped
        // value is noticed.
        for (uint32_t i = 0; i < kValues; ++i)
            templ.Write(i * 2654435761u);
        templ.SetContext(17);
        templ.SetOrigin(5, 6, 7);
        list.SendToClients(templ, 0, 0, 0);
        // Read through const access, so that looking at the bytes does not count as writing to
        // them; equal pointers then mean one shared buffer.
        const uint8_t* body = std::as_const(templ).GetData();
        for (const CMessage* m : sent.Messages())
            EXPECT_EQ(m->GetData(), body) << "no copy";
        // The sender goes on writing its template: the receivers keep what was sent.
        templ.SetPosition(0);
        // Overwrites value 0 of the template, which was sent as 0. A receiver still sharing the
        // buffer would read 0xDEAD there and fail the check below.
        templ.Write(uint32_t{0xDEAD});
    }
    ASSERT_EQ(sent.Messages().size(), 3u);
    // The first receiver writes into its message; the others still read the list as sent,
    // also after the template is gone.
    sent.Messages()[0]->SetPosition(0);
    // Lands on value 0 of the first message, the one place where the expected contents below
    // differ between receivers.
    sent.Messages()[0]->Write(uint32_t{0xBEEF});
    EXPECT_NE(std::as_const(*sent.Messages()[0]).GetData(), std::as_const(*sent.Messages()[1]).GetData());
    for (size_t n = 0; n < 3; ++n) {
        CMessage* m = sent.Messages()[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(m->GetType(), 0x8006);
        EXPECT_EQ(m->GetContext(), 17);
        EXPECT_EQ(m->GetOrigin(), (SMessageAddress{5, 6, 7}));
        // 50000 values of 4 bytes make 200000. Overwriting at position 0 leaves the length alone,
        // and the assertion keeps the loop from reading past a shorter body.
        ASSERT_EQ(m->GetLength(), kValues * 4);
        m->SetPosition(0);
        bool whole = true;
        // Stops at the first wrong value, so a broken payload reports one failure per receiver
        // instead of thousands.
        for (uint32_t i = 0; i < kValues && whole; ++i) {
            uint32_t value = 0;
            m->Read(value);
            whole = value == (n == 0 && i == 0 ? 0xBEEFu : i * 2654435761u);
        }
        EXPECT_TRUE(whole);
    }
}

TEST_F(ClientListTest, FanOutToOthersSkipsTheRequester)
{
    CMessage templ(66, 0, 0, 0);
    list.AddClientByAddress(30, 1, 11, 0, 0, 0);
    list.SendToOtherClients(templ, 30, 1, 11, 0, 0, 0);
    EXPECT_TRUE(sent.Messages().empty()) << "the only subscriber is the requester";

    list.AddClientByAddress(30, 1, 12, 0, 0, 0);  // the same module and process on another computer
    list.AddClientByAddress(31, 1, 11, 0, 0, 0);
    // The requester is matched by its full address. Both new entries share two of three fields
    // with 30, 1, 11 and still get the message.
    list.SendToOtherClients(templ, 30, 1, 11, 0, 0, 0);
    const std::vector<std::tuple<uint16_t, uint32_t, int64_t>> expected = {{30, 1, 12}, {31, 1, 11}};
    EXPECT_EQ(Destinations(), expected);
}

TEST_F(ClientListTest, RemovalKeepsTheOrderAndTheListStaysUsable)
{
    for (uint16_t m = 40; m < 45; ++m)
        list.AddClientByAddress(m, 1, 1, 0, 0, 0);
    EXPECT_EQ(list.RemoveClientByAddress(42, 1, 1, 0, 0, 0), 1);
    EXPECT_EQ(list.RemoveClientByAddress(42, 1, 1, 0, 0, 0), 0) << "already gone";
    // The address matches an entry but the third key does not, so nothing is removed and 41 still
    // appears in the order below.
    EXPECT_EQ(list.RemoveClientByAddress(41, 1, 1, 0, 0, 1), 0) << "other keys";

    CMessage templ(2, 0, 0, 0);
    list.SendToClients(templ, 0, 0, 0);
    std::vector<uint16_t> order;
    for (CMessage* m : sent.Messages())
        order.push_back(m->GetDestModule());
    EXPECT_EQ(order, (std::vector<uint16_t>{40, 41, 43, 44}));

    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.CountClients(0, 0, 0), 0);
    list.AddClientByAddress(40, 1, 1, 0, 0, 0);
    EXPECT_EQ(list.CountClients(0, 0, 0), 1);
}

TEST_F(ClientListTest, AFailedSendDoesNotStopTheFanOut)
{
    // Returning true makes the send fail, and a refused message is not recorded. Module 50 comes
    // first in the list, so 51 is reached only if the loop goes on after a failure.
    sent.refuse = [](const CMessage& m) { return m.GetDestModule() == 50; };
    list.AddClientByAddress(50, 1, 1, 0, 0, 0);
    list.AddClientByAddress(51, 1, 1, 0, 0, 0);
    list.SendToClients(CMessage(3, 0, 0, 0), 0, 0, 0);
    ASSERT_EQ(sent.Messages().size(), 1u);
    EXPECT_EQ(sent.Messages()[0]->GetDestModule(), 51);

    // Without a kernel behind the owner every send fails and nothing is kept.
    OwnerModule unbound;
    CClientList lonely(&unbound);
    lonely.AddClientByAddress(50, 1, 1, 0, 0, 0);
    lonely.SendToClients(CMessage(3, 0, 0, 0), 0, 0, 0);
    // A failed delivery does not unsubscribe the receiver.
    EXPECT_EQ(lonely.GetCount(), 1);
}

// The owner may fan out again, or drop a subscriber, while one fan-out's messages go; the
// fan-out after it reaches only its own key set.
TEST(ClientListFanOut, FanOutsInsideASendAndOneAfterAnotherReachTheirOwnSubscribers)
{
    using Sends = std::vector<std::pair<uint16_t, uint16_t>>;  // type, destination module
    struct Case {
        const char* what;
        std::function<void(CClientList&)> duringFirstSend;
        Sends expected;  // as the kernel took them: a send's own message after what it ran
    };
    // The callback runs inside the send to 70, before that message is recorded, so the type 2
    // messages come ahead of {1, 70}. In the last case 71 is removed at that moment and still gets
    // type 1: a fan-out's receivers are settled before its first message goes.
    const Case cases[] = {
        {"nothing else", [](CClientList&) {}, {{1, 70}, {1, 71}, {3, 72}, {3, 73}}},
        {"a fan-out to another key set",
         [](CClientList& list) { list.SendToClients(CMessage(2, 0, 0, 0), 5, 0, 0); },
         {{2, 72}, {2, 73}, {1, 70}, {1, 71}, {3, 72}, {3, 73}}},
        {"a fan-out to the same key set",
         [](CClientList& list) { list.SendToClients(CMessage(2, 0, 0, 0), 0, 0, 0); },
         {{2, 70}, {2, 71}, {1, 70}, {1, 71}, {3, 72}, {3, 73}}},
        {"the next subscriber leaves",
         [](CClientList& list) { list.RemoveClientByAddress(71, 1, 1, 0, 0, 0); },
         {{1, 70}, {1, 71}, {3, 72}, {3, 73}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnerModule owner;
        SentMessages sent;
        sent.Bind(owner, 4, kOwnKernel, kOwnComputer);
        CClientList list(&owner);
        list.AddClientByAddress(70, 1, 1, 0, 0, 0);
        list.AddClientByAddress(71, 1, 1, 0, 0, 0);
        list.AddClientByAddress(72, 1, 1, 5, 0, 0);
        list.AddClientByAddress(73, 1, 1, 5, 0, 0);
        bool ran = false;
        // Used as a hook into the send rather than to refuse: it returns false, so every message
        // is taken.
        sent.refuse = [&](const CMessage& m) {
            if (m.GetType() == 1 && !ran) {
                // Set before the callback, which sends messages through this same hook; together
                // with the type check it keeps the callback to one run per case.
                ran = true;
                c.duringFirstSend(list);
            }
            return false;
        };
        list.SendToClients(CMessage(1, 0, 0, 0), 0, 0, 0);
        // Follows on the same list to show that nothing of the earlier or nested fan-out carries
        // over: 72 and 73 get type 3, while 70 and 71 do not.
        list.SendToClients(CMessage(3, 0, 0, 0), 5, 0, 0);
        Sends got;
        for (CMessage* m : sent.Messages())
            got.emplace_back(m->GetType(), m->GetDestModule());
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ClientListTest, CreateMessageAddressesTheEntry)
{
    CClient* client = list.AddClientByAddress(60, 61, 62, 1, 2, 3);
    CMessage templ(300, 9, 9, 9);
    templ.Write(static_cast<uint16_t>(0x1234));
    // The caller owns the returned message, hence the unique_ptr. The template's destination 9, 9,
    // 9 gives way to the entry's address.
    std::unique_ptr<CMessage> msg(client->CreateMessage(templ));
    EXPECT_EQ(msg->GetType(), 300);
    EXPECT_EQ(msg->GetDestination(), (SMessageAddress{60, 61, 62}));
    uint16_t value = 0;
    msg->Read(value);
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(client->GetKey1(), 1);
    EXPECT_EQ(client->GetKey3(), 3);

    list.WriteLog("clienttest", "a log line", 100, 5);
    // Asserted because the next line takes the last log item, which must exist.
    ASSERT_TRUE(sent.HasLog("clienttest"));
    EXPECT_EQ(sent.LogItems().back().GetUserField(), 5u);
}

}  // namespace
}  // namespace ravelo::test
