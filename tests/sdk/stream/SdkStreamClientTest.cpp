// The stream client driven through a socket of the test's making: framing, reassembly and the
// control protocol's handlers, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "sdk/core/Clocks.h"
#include "sdk/core/EDSStreamClient.h"
#include "sdk/core/LoginScramble.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/StreamTimeouts.h"
#include "tests/sdk/support/StreamEvents.h"
#include "tests/sdk/support/WireScript.h"

namespace quelto {
namespace {

using ravelo::test::BodyBytes;
using ravelo::test::FakeSocket;
using ravelo::test::FrameBytes;
using ravelo::test::FromHex;
using ravelo::test::Hex;
using ravelo::test::StreamEvents;
using ravelo::test::WireScript;

constexpr const char* kKeyText = "00112233445566778899AABBCCDDEEFF";

std::string Frame(uint32_t id, const std::string& body, uint32_t version = kStreamVersion, uint32_t session = 0x77,
                  uint32_t word36 = 0)
{
    CMessage m(id, 0, 0, version);
    m.SetSessionId(session);
    m.SetSource(0, word36);
    m.WriteBlock(body.data(), body.size());
    return FrameBytes(m);
}

std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Le64(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
std::string Text(const std::string& t) { return Le32(static_cast<uint32_t>(t.size())) + t; }

// A client on a fake socket, past its TLS open.
struct Harness {
    FakeSocket socket;
    CEDSStreamClient client{socket, 1, "RaveloTest"};
    StreamEvents events{socket.posted};

    Harness()
    {
        socket.SetDelegate(&client);
        client.Setup(0, "appliance.test", "operator", "secret");
        client.OnTryOpen(socket);
        client.OnOpened(socket);
    }
    void Feed(const std::string& bytes, size_t piece = 0)
    {
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = piece == 0 ? bytes.size() - at : std::min(piece, bytes.size() - at);
            auto* chunk = new CMessage();
            chunk->WriteBlock(bytes.data() + at, n);
            chunk->SetTimestamp(1234);
            client.OnData(socket, chunk);
            at += n;
        }
    }
    void Hello(const std::string& optional = Le32(0x04010000) + "\x02")
    {
        Feed(Frame(STREAM_HELLO, Text("Box") + Le64(0xA1B2C3D4E5F6) + optional));
    }
    void Login(uint16_t level, uint8_t result = 1)
    {
        std::string account(kAccountBlockSize, '\0');
        account[4] = static_cast<char>(level);
        account[5] = static_cast<char>(level >> 8);
        for (size_t i = 6; i < account.size(); ++i)
            account[i] = static_cast<char>('a' + i % 26);
        Feed(Frame(STREAM_LOGIN, std::string(1, static_cast<char>(result)) + Le32(0) + account, kStreamVersion, 0x99));
    }
};

TEST(SdkLoginScramble, HalfTheBlocksMatchThePacker)
{
    SLoginKey key{};
    ASSERT_TRUE(ParseLoginKey(kKeyText, key));
    EXPECT_EQ(key[0], 0x00112233u);
    EXPECT_EQ(key[3], 0xCCDDEEFFu);
    for (size_t length : {56u, 57u, 7u, 8u}) {
        std::string record;
        for (size_t i = 0; i < length; ++i)
            record += static_cast<char>(i * 7 + 1);
        const auto body = ScrambleLogin(reinterpret_cast<const uint8_t*>(record.data()), record.size(), key);
        EXPECT_EQ(body.size(), length / 8 * 8 + 8) << length;
        const std::string bytes(body.begin(), body.end());
        EXPECT_EQ(Hex(bytes), Hex(WireScript(std::string("tea ") + kKeyText + " " + Hex(record)))) << length;
        // The second half of the blocks goes as it is, padding included.
        const size_t blocks = body.size() / 8;
        const size_t plain = (blocks + 1) / 2 * 8;
        std::string padded = record + std::string(body.size() - record.size(), '\0');
        EXPECT_EQ(bytes.substr(plain), padded.substr(plain)) << length;
        EXPECT_NE(bytes.substr(0, 8), padded.substr(0, 8)) << length;
    }
    EXPECT_FALSE(ParseLoginKey("0011", key));
    EXPECT_FALSE(ParseLoginKey("0011223344556677889AABBCCDDEEFFG", key));
}

TEST(SdkStreamClient, HelloLoginAndEstablished)
{
    Harness h;
    ASSERT_EQ(h.socket.sent.size(), 1u);
    EXPECT_EQ(Hex(h.socket.sent[0]), Hex(WireScript("header 0x25000a 0x0100000A 0 DAB70704 0 0x25")));
    h.Hello();
    ASSERT_EQ(h.socket.sent.size(), 2u);
    // The login goes with the appliance's session id and the record scrambled with the key in force.
    const std::string login = h.socket.sent[1];
    EXPECT_EQ(Hex(login.substr(4, 4)), "77000000");
    const auto record = h.client.LoginRecord();
    const auto expected = ScrambleLogin(record.data(), record.size(), LoginKey());
    EXPECT_EQ(Hex(login.substr(48)), Hex(std::string(expected.begin(), expected.end())));
    EXPECT_TRUE(h.events.WaitState(STREAM_STATE_AUTHENTICATING, std::chrono::milliseconds(10)));

    h.Login(95);
    const auto* established = h.events.Wait(STREAM_EVENT_ESTABLISHED, {}, std::chrono::milliseconds(10));
    ASSERT_NE(established, nullptr);
    CMessage& e = *established->message;
    std::string name;
    uint32_t address = 0;
    uint64_t mac = 0;
    uint32_t version = 0;
    uint8_t flag = 0;
    uint32_t protocol = 0;
    int64_t from = 0;
    int64_t until = 0;
    std::string account(kAccountBlockSize, '\0');
    e.Read(name).Read(address).Read(mac).Read(version).Read(flag).Read(protocol).Read(from).Read(until).ReadBlock(
        account.data(), account.size());
    EXPECT_FALSE(e.IsReadFailed());
    EXPECT_TRUE(e.AtEnd());
    EXPECT_EQ(name, "Box");
    EXPECT_EQ(address, htonl(0x7F000001));
    EXPECT_EQ(mac, 0xA1B2C3D4E5F6u);
    EXPECT_EQ(version, 0x04010000u);
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(protocol, kStreamVersion);
    EXPECT_EQ(from, INT64_MAX);
    EXPECT_EQ(until, INT64_MAX);
    EXPECT_EQ(static_cast<uint8_t>(account[4]), 95);  // a new appliance keeps the level
    // The password never leaves the stream; every other byte is as received.
    EXPECT_EQ(account.substr(kAccountPasswordOffset, kAccountPasswordSize), std::string(kAccountPasswordSize, '\0'));
    for (size_t i : {6u, 260u, 516u, 1281u, 1359u})
        EXPECT_EQ(account[i], static_cast<char>('a' + i % 26)) << i;
    EXPECT_TRUE(h.events.WaitState(STREAM_STATE_STREAMING, std::chrono::milliseconds(10)));
    // Leap seconds and description are asked for at once, with the new session id.
    ASSERT_EQ(h.socket.sent.size(), 4u);
    EXPECT_EQ(Hex(h.socket.sent[2]), Hex(WireScript("header 0x25000f 0x0100000A 0x99 '' 0 0x25")));
    EXPECT_EQ(Hex(h.socket.sent[3]), Hex(WireScript("header 0x25000c 0x0100000A 0x99 '' 0 0x25")));
}

TEST(SdkStreamClient, OldApplianceRuleLimitsLevelsAbove90)
{
    struct Case {
        std::string helloTail;
        uint16_t level;
        uint16_t stored;
    };
    const Case cases[] = {
        {"", 95, 90},                         // neither optional field: version 0, flag 0
        {"", 10, 10},                         // levels below 90 stay
        {Le32(0x03FFFFFF) + "\x01", 95, 90},  // old version, old flag
        {Le32(0x04000000) + "\x01", 95, 95},  // 4.0.0 exactly
        {Le32(0x01000000) + "\x02", 95, 95},  // flag 2
        {Le32(0x01000000), 100, 90},          // version only, flag absent
    };
    for (const auto& c : cases) {
        Harness h;
        h.Hello(c.helloTail);
        h.Login(c.level);
        const auto* established = h.events.Wait(STREAM_EVENT_ESTABLISHED, {}, std::chrono::milliseconds(10));
        ASSERT_NE(established, nullptr);
        const std::string body = BodyBytes(*established->message);
        const std::string account = body.substr(body.size() - kAccountBlockSize);
        EXPECT_EQ(static_cast<uint8_t>(account[4]) | static_cast<uint8_t>(account[5]) << 8, c.stored)
            << Hex(c.helloTail) << " " << c.level;
        // The service-bound level follows the same rule.
        h.Feed(Frame(STREAM_SERVICE_BIND, Le32(4) + Le32(7) + std::string(1, static_cast<char>(c.level)) + '\0'));
        const auto* bound = h.events.Wait(STREAM_EVENT_SERVICE_BOUND, {}, std::chrono::milliseconds(10));
        ASSERT_NE(bound, nullptr);
        uint32_t context = 0;
        uint32_t service = 0;
        uint16_t level = 0;
        bound->message->Read(context).Read(service).Read(level);
        EXPECT_EQ(level, c.stored);
        EXPECT_EQ(context, 4u);
        EXPECT_EQ(service, 7u);
        EXPECT_EQ(bound->message->GetTimestamp(), 1234);
    }
}

TEST(SdkStreamClient, RefusedLoginPostsFourThenRestsAtZero)
{
    Harness h;
    h.Hello();
    h.Login(10, 0);
    EXPECT_TRUE(h.events.WaitState(STREAM_STATE_AUTHENTICATION_FAILED, std::chrono::milliseconds(10)));
    EXPECT_EQ(h.client.GetState(), STREAM_STATE_INITIAL);
    // The attempt ends with it: the socket is closed at once, without a state of its own.
    EXPECT_EQ(h.socket.aborts, 1);
    h.events.Drain(std::chrono::milliseconds(10));
    EXPECT_EQ(h.events.States(), (std::vector<uint32_t>{1, 3, 4}));
}

// Each step has its time; what the appliance sends out of turn or malformed ends the attempt. The
// ticks come with the time the test gives them.
TEST(SdkStreamClient, StepsEndOnTheirTimeAndOnAMalformedHello)
{
    SStreamTimeouts limits;
    limits.hello = 2000000;
    limits.login = 3000000;
    limits.silence = 4000000;
    const SStreamTimeouts before = GetStreamTimeouts();
    SetStreamTimeouts(limits);
    std::string reply(24, '\0');
    reply += Le32(1);
    struct Case {
        const char* name;
        std::function<void(Harness&)> steps;
        int64_t tickAfter;  // µs after the last step
        std::vector<uint32_t> states;
        int aborts;
        size_t sent;  // frames written, the client's hello included
    };
    const Case cases[] = {
        {"no hello in time", [](Harness&) {}, 2100000, {1, 2}, 1, 1},
        {"a hello still to come", [](Harness&) {}, 1500000, {1}, 0, 1},
        {"no login answer in time", [](Harness& h) { h.Hello(); }, 3100000, {1, 3, 2}, 1, 2},
        {"a login answer still to come", [](Harness& h) { h.Hello(); }, 2500000, {1, 3}, 0, 2},
        {"a silent stream is closed as lost", [](Harness& h) { h.Hello(), h.Login(10); }, 4100000, {1, 3, 5, 7}, 1, 4},
        // The tick within the silence sends a status report and a time request.
        {"a clock answer keeps it",
         [&](Harness& h) { h.Hello(), h.Login(10), h.Feed(Frame(STREAM_TIME, reply)); },
         3500000,
         {1, 3, 5},
         0,
         6},
        {"a hello cut short",
         [](Harness& h) { h.Feed(Frame(STREAM_HELLO, Text("Box") + "\x01\x02")); },
         0,
         {1, 2},
         1,
         1},
        {"a hello with a name longer than its body",
         [](Harness& h) { h.Feed(Frame(STREAM_HELLO, Le32(4000) + "Box")); },
         0,
         {1, 2},
         1,
         1},
        {"a second hello logs in no second time",
         [](Harness& h) {
             h.Hello();
             for (int i = 0; i < 50; ++i)
                 h.Hello();
         },
         0,
         {1, 3},
         0,
         2},
    };
    for (const Case& c : cases) {
        Harness h;
        c.steps(h);
        if (c.tickAfter > 0)
            h.client.Tick(MonotonicMicroseconds() + c.tickAfter, 0);
        h.events.Drain(std::chrono::milliseconds(10));
        EXPECT_EQ(h.events.States(), c.states) << c.name;
        EXPECT_EQ(h.socket.aborts, c.aborts) << c.name;
        EXPECT_EQ(h.socket.sent.size(), c.sent) << c.name;
    }
    SetStreamTimeouts(before);
}

TEST(SdkStreamClient, TimeOutsComeFromTheEnvironmentsText)
{
    const SStreamTimeouts base;
    const SStreamTimeouts set =
        ParseStreamTimeouts("hello=1500,silence=3000,bogus=7,login=-4,verify=x,reconnect=2000", base);
    EXPECT_EQ(set.hello, 1500000);
    EXPECT_EQ(set.silence, 3000000);
    EXPECT_EQ(set.reconnect, 2000000);
    EXPECT_EQ(set.login, base.login);
    EXPECT_EQ(set.verify, base.verify);
}

TEST(SdkStreamClient, ClockAndLeapSecondReplies)
{
    struct Clock {
        int64_t t1, applianceTime, t4, roundTrip, offset;
    };
    const Clock clocks[] = {{0, 1000000, 10000, 10000, 995000},
                            {500, 500 + 1000000, 500 + 1200000, 1200000, 400000},
                            {100, 90, 103, 3, -11},
                            // Times from outside wrap instead of overflowing.
                            {INT64_MIN, INT64_MAX, 0, INT64_MIN, (int64_t{1} << 62) - 1}};
    for (const auto& c : clocks) {
        int64_t roundTrip = 0;
        int64_t offset = 0;
        CEDSStreamClient::ClockOfTimeReply(c.t1, c.applianceTime, c.t4, roundTrip, offset);
        EXPECT_EQ(roundTrip, c.roundTrip);
        EXPECT_EQ(offset, c.offset);
    }

    Harness h;
    h.Hello();
    h.Login(10);
    h.events.Drain(std::chrono::milliseconds(10));
    // A reply 1,200,000 µs late still posts its clock; the round-trip limit is the connection's.
    h.Feed(Frame(STREAM_TIME, Le64(1234 - 1200000) + Le64(0) + Le64(1234 + 5000000) + Le32(2)));
    const auto* clock = h.events.Wait(STREAM_EVENT_CLOCK, {}, std::chrono::milliseconds(10));
    ASSERT_NE(clock, nullptr);
    int64_t roundTrip = 0;
    uint8_t synced = 0;
    int64_t offset = 0;
    uint32_t source = 0;
    clock->message->Read(roundTrip).Read(synced).Read(offset).Read(source);
    EXPECT_EQ(roundTrip, 1200000);
    EXPECT_EQ(synced, 1);
    EXPECT_EQ(offset, 5000000 + 1200000 - 600000);
    EXPECT_EQ(source, 2u);

    struct Leap {
        int64_t before, after;
        uint8_t beforeSeconds, afterSeconds;
    };
    const Leap leaps[] = {{18000000, 18999999, 18, 18}, {17999999, 19000000, 17, 19}, {-1500000, 0, 255, 0}};
    for (const auto& l : leaps) {
        h.Feed(Frame(STREAM_LEAP_SECONDS, Le64(1167264036000000) + Le64(static_cast<uint64_t>(l.before)) +
                                              Le64(static_cast<uint64_t>(l.after))));
        const auto* leap = h.events.Wait(STREAM_EVENT_LEAP_SECONDS, {}, std::chrono::milliseconds(10));
        ASSERT_NE(leap, nullptr);
        int64_t at = 0;
        uint8_t before = 0;
        uint8_t after = 0;
        leap->message->Read(at).Read(before).Read(after);
        EXPECT_EQ(at, 1167264036000000);
        EXPECT_EQ(before, l.beforeSeconds);
        EXPECT_EQ(after, l.afterSeconds);
    }
}

// One chunk with the end of a message, a whole second one and 10 bytes of a third header: two go up
// and the third waits; a header announcing no body completes at once.
TEST(SdkStreamClient, ReassemblyAcrossChunks)
{
    Harness h;
    h.Hello();
    h.Login(10);
    h.events.Drain(std::chrono::milliseconds(10));
    const std::string first = Frame(0x110005, "first body", 0x01000001, 0x99, 9);
    const std::string second = Frame(0x110006, "", 0x01000001, 0x99, 10);
    const std::string third = Frame(0x110007, "third", 0x01000001, 0x99, 11);
    h.Feed(first.substr(0, 20));
    h.Feed(first.substr(20) + second + third.substr(0, 10));
    std::vector<uint32_t> ids;
    while (const auto* data = h.events.Wait(STREAM_EVENT_DATA, {}, std::chrono::milliseconds(10))) {
        CMessage& m = *data->message;
        EXPECT_EQ(m.GetConnectionId(), h.socket.GetSocketId());
        EXPECT_EQ(m.GetSourceAddress(), 0u);
        const uint32_t context = m.GetClientId();
        m.PopHeader();
        ids.push_back(m.GetId());
        EXPECT_EQ(m.GetSourceAddress(), context);
        EXPECT_EQ(m.GetSourceModule(), 0x11);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x110005, 0x110006}));
    h.Feed(third.substr(10));
    const auto* last = h.events.Wait(STREAM_EVENT_DATA, {}, std::chrono::milliseconds(10));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->message->GetClientId(), 11u);
}

TEST(SdkStreamClient, BadBodiesAbortTheConnection)
{
    std::string expanded(3000, 'z');
    const std::string deflated = WireScript("deflate " + Hex(expanded));
    CMessage compressed(0x110008, 0, 0, 0x01000001);
    compressed.WriteBlock(deflated.data(), deflated.size());
    compressed.SetWord16(44, 1);
    const std::string good = FrameBytes(compressed);
    CMessage shortened(0x110008, 0, 0, 0x01000001);
    shortened.WriteBlock(deflated.data(), deflated.size() - 3);
    shortened.SetWord16(44, 1);
    const std::string cut = FrameBytes(shortened);
    CMessage huge(0x110009);
    huge.SetWord32(8, 1u << 30);
    // A compressed hello after the login: the connection ends on its header, nothing is inflated.
    CMessage hello(STREAM_HELLO, 0, 0, kStreamVersion);
    hello.WriteBlock(deflated.data(), deflated.size());
    hello.SetWord16(44, 1);
    const std::string helloHeader = FrameBytes(hello).substr(0, 48);
    struct Case {
        std::string bytes;
        int aborts;
        bool delivered;
    };
    const Case cases[] = {{good, 0, true},
                          {cut, 1, false},
                          {std::string(reinterpret_cast<const char*>(huge.GetData()), 48) + "xx", 1, false},
                          {helloHeader, 1, false}};
    SetSdkLogToStderr(true);
    for (const auto& c : cases) {
        Harness h;
        h.Hello();
        h.Login(10);
        testing::internal::CaptureStderr();
        h.Feed(c.bytes);
        const std::string lines = testing::internal::GetCapturedStderr();
        EXPECT_EQ(h.socket.aborts, c.aborts);
        const auto* data = h.events.Wait(STREAM_EVENT_DATA, {}, std::chrono::milliseconds(10));
        EXPECT_EQ(data != nullptr, c.delivered);
        if (data != nullptr) {
            data->message->PopHeader();
            EXPECT_EQ(BodyBytes(*data->message), expanded);
            EXPECT_FALSE(data->message->IsCompressed());
        } else {
            EXPECT_NE(lines.find(", connection aborted [3].\n"), std::string::npos) << lines;
            EXPECT_EQ(h.events.States().back(), static_cast<uint32_t>(STREAM_STATE_LOST));
        }
    }
    SetSdkLogToStderr(false);
}

TEST(SdkStreamClient, ReportsOfTheAppliance)
{
    Harness h;
    h.Hello();
    h.Login(10);
    SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    h.Feed(Frame(STREAM_FORCED_CLOSE, Le32(5) + Text("maintenance") + Le32(3)) +
           Frame(STREAM_CHALLENGE, std::string(16, 'c')) +
           Frame(STREAM_CONNECTION_INFO, Le32(8) + std::string(72, 'i')) +
           Frame(STREAM_MODULE_STOPPED, Le32(4) + std::string("\x11\x00", 2)) +
           Frame(STREAM_VALUE_LIST, Le32(3) + Le32(9) + Le64(1) + Le32(2) + Le64(2) + Le32(9) + Le64(3)) +
           Frame(0x250099, "") + Frame(STREAM_VALUE_LIST, Le32(0), 0x01000009));
    const std::string lines = testing::internal::GetCapturedStderr();
    SetSdkLogToStderr(false);
    EXPECT_EQ(lines, "[SDK] Unknown message [0x00250099] received.\n");
    struct Expect {
        uint32_t n;
        std::string body;
    };
    const Expect expects[] = {
        {STREAM_EVENT_SERVER_CLOSE, Le32(5) + Text("maintenance") + Le32(3)},
        {STREAM_EVENT_CONNECTION_INFO, Le32(8) + std::string(72, 'i')},
        {STREAM_EVENT_MODULE_STOPPED, Le32(4) + std::string("\x11\x00", 2)},
        {STREAM_EVENT_VALUE_LIST, Le32(2) + Le32(2) + Le64(2) + Le32(9) + Le64(3)},
    };
    h.events.Skip();
    h.events.Drain(std::chrono::milliseconds(10));
    std::vector<std::string> got;
    for (const auto& e : h.events.Seen())
        if (e.n != STREAM_EVENT_STATE && e.n != STREAM_EVENT_ESTABLISHED && e.n != STREAM_EVENT_CLOCK &&
            e.n != STREAM_EVENT_LEAP_SECONDS)
            got.push_back(std::to_string(e.n) + ":" + Hex(BodyBytes(*e.message)));
    std::vector<std::string> want;
    for (const auto& e : expects)
        want.push_back(std::to_string(e.n) + ":" + Hex(e.body));
    EXPECT_EQ(got, want);
    // Nothing answers the challenge.
    EXPECT_EQ(h.socket.sent.size(), 4u);
}

TEST(SdkStreamClient, DescriptionTakesTheConnectionsHostAndAddress)
{
    Harness h;
    h.Hello();
    h.Login(10);
    std::string record(kApplianceRecordSize, '\x01');
    h.Feed(Frame(STREAM_DESCRIPTION, std::string(8, 'x') + record + Text("000A00060042")));
    const auto* description = h.events.Wait(STREAM_EVENT_DESCRIPTION, {}, std::chrono::milliseconds(10));
    ASSERT_NE(description, nullptr);
    std::string version;
    std::string lead(8, '\0');
    std::string back(kApplianceRecordSize, '\0');
    description->message->Read(version).ReadBlock(lead.data(), 8).ReadBlock(back.data(), back.size());
    EXPECT_EQ(version, "000A00060042");
    EXPECT_EQ(lead, back.substr(0, 8));
    EXPECT_EQ(back.substr(8, 4), std::string("\x7F\x00\x00\x01", 4));
    EXPECT_EQ(back.substr(24, 2), std::string("\xBB\x01", 2));
    EXPECT_EQ(back.substr(26, 64), "appliance.test" + std::string(50, '\0'));
    EXPECT_EQ(back.substr(90), record.substr(90));
}

// Setup posts the default leap seconds and the initial clock only while the attempt has not
// reported yet; a host resolved at once has reported before.
TEST(SdkStreamClient, SetupPostsDefaultsOnlyBeforeTheAttemptReports)
{
    for (bool reportedFirst : {false, true}) {
        FakeSocket socket;
        CEDSStreamClient client(socket, 1, "RaveloTest");
        StreamEvents events(socket.posted);
        if (reportedFirst)
            client.OnTryOpen(socket);
        client.Setup(77, "box.local", "u", "p");
        events.Drain(std::chrono::milliseconds(10));
        std::vector<std::string> seen;
        for (const auto& e : events.Seen())
            seen.push_back(std::to_string(e.n) + ":" + Hex(BodyBytes(*e.message)));
        const std::vector<std::string> defaults = {
            "24:" + Hex(Le64(1167264036000000)) + "1112",
            "23:" + Hex(Le64(0)) + "00" + Hex(Le64(77)) + "00000000",
        };
        EXPECT_EQ(seen, reportedFirst ? std::vector<std::string>{"25:01000000"} : defaults);
    }
}

TEST(SdkStreamClient, OsDescriptionNamesTheKernel)
{
    EXPECT_TRUE(std::regex_match(CEDSStreamClient::OsDescription(), std::regex(R"(Linux \S+ \(build \d+\))")))
        << CEDSStreamClient::OsDescription();
}

}  // namespace
}  // namespace quelto
