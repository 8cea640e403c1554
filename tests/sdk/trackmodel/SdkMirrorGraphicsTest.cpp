// The mirror manager's and the graphics manager's clients on fed messages: their module events,
// the mirror manager's setup subscription with a request outstanding, its settings and status
// records against mirror_graphics.py's goldens, the chart image's binary and named forms, and the
// observer tables.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/core/Message.h"
#include "sdk/core/Parameters.h"
#include "sdk/trackmodel/GMComm.h"
#include "sdk/trackmodel/MMComm.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/RecordingConnection.h"
#include "tests/sdk/support/ScriptJson.h"
#include "tests/sdk/support/WireScript.h"
#include "tests/support/BufferBytes.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

// The connection id every fed message comes from. It must come back from GetConnectionId, and as
// the destination address of requests sent after the greeting.
constexpr uint32_t kConnection = 7;

const Json::Value& Goldens() { return RecordGoldens("mirror"); }

// The value's four bytes as they lie in memory, so U32(5) is 05 00 00 00 on a little-endian
// machine. The explicit length keeps the zero bytes, which a plain C string would end at.
std::string U32(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// A message of the module with the connection id in word 36.
CMessage* ModuleMessage(uint16_t module, uint32_t version, uint32_t id, const std::string& body = {},
                        uint32_t requestId = 0)
{
    // Returned as a raw pointer: the tests hand it to OnMessage and don't delete it afterwards,
    // while the test that reads the message itself puts it in a unique_ptr.
    auto* message = new CMessage(id, 0, 0, version);
    message->SetSource(module, kConnection);
    message->SetRequestId(requestId);
    message->WriteBlock(body.data(), body.size());
    // Writing leaves the position at the end of the body; reading has to start at its beginning.
    message->Rewind();
    return message;
}

CMessage* Mirror(uint32_t id, const std::string& body = {}, uint32_t requestId = 0)
{
    return ModuleMessage(CMMComm::kModule, CMMComm::kVersion, id, body, requestId);
}

CMessage* Graphics(uint32_t id, const std::string& body = {}, uint32_t requestId = 0)
{
    return ModuleMessage(CGMComm::kModule, CGMComm::kVersion, id, body, requestId);
}

// Recorders of one test write into the same list, each line led by the recorder's name, so the
// list shows the order in which the observers were called as well as what they were told.
struct MirrorRecorder : CMMCommObserver {
    std::string name;
    std::vector<std::string>* heard;
    // The address of the record last reported, not a copy. It is there to be compared with what
    // the client's getter returns, and the record is gone after a reset.
    const CMirrorSettings* settings = nullptr;
    const CMirrorStatus* status = nullptr;
    MirrorRecorder(std::string n, std::vector<std::string>* h) : name(std::move(n)), heard(h) {}
    void Say(const std::string& what) { heard->push_back(name + " " + what); }
    void OnReady() override { Say("ready"); }
    void OnReset() override { Say("reset"); }
    void OnRestart() override { Say("restart"); }
    void OnSystemSetupSubscribed(uint32_t id) override { Say("setup " + std::to_string(id)); }
    void OnMirrorSettingsChanged(uint32_t kind, uint32_t requestId, const CMirrorSettings& s) override
    {
        settings = &s;
        // Kind, request id and first text, as in "settings 2 21 mirror-1".
        Say("settings " + std::to_string(kind) + " " + std::to_string(requestId) + " " + s.m_texts[0]);
    }
    void OnMirrorStatusChanged(uint32_t kind, uint32_t requestId, const CMirrorStatus& s) override
    {
        status = &s;
        Say("status " + std::to_string(kind) + " " + std::to_string(requestId) + " " + s.m_text);
    }
};

// What the sink got as "id destination-address setup".
std::vector<std::string> TakeSent(RecordingSink& sink)
{
    std::vector<std::string> out;
    for (auto& m : sink.sent) {
        // The message was just written by the client, so it has to be rewound before its first
        // word, the setup id, can be read.
        m->Rewind();
        uint32_t setup = 0;
        m->Read(setup);
        char line[64];
        // Id and version are in hex, address and setup in decimal: "2B0004 7 3 1000008" asks
        // connection 7 for setup 3.
        std::snprintf(line, sizeof line, "%06X %u %u %X", m->GetId(), m->GetDestinationAddress(), setup,
                      m->GetVersion());
        out.emplace_back(line);
    }
    // Each call returns only what was sent since the one before. A test can therefore also call it
    // just to throw away requests it doesn't want to compare.
    sink.sent.clear();
    return out;
}

struct GraphicsRecorder : CGMCommObserver {
    std::vector<std::string> heard;
    // Copies of the image bytes, since the image is only lent for the length of the call.
    std::vector<std::string> bytes;
    bool nullData = false;
    void OnReady() override { heard.push_back("ready"); }
    void OnReset() override { heard.push_back("reset"); }
    void OnRestart() override { heard.push_back("restart"); }
    void OnChartImage(uint32_t requestId, const CGMChartImage& image) override
    {
        heard.push_back("chart " + std::to_string(requestId) + " " + std::to_string(image.width) + "x" +
                        std::to_string(image.height) + " " + std::to_string(image.GetLength()));
        // Kept apart from the bytes because an image without any gives an empty string whether its
        // pointer is null or not.
        nullData = image.GetData() == nullptr;
        bytes.emplace_back(reinterpret_cast<const char*>(image.GetData()), image.GetLength());
    }
};

}  // namespace

// Feeds a greeting, a restart and a stop to a client with two observers, and checks that each
// event reaches both of them in the order they were added before the next event is reported.
TEST(SdkMirrorGraphics, TheMirrorManagerFollowsItsModule)
{
    RecordingSink sink;
    CMMComm comm(&sink);
    std::vector<std::string> heard;
    MirrorRecorder a("a", &heard), b("b", &heard);
    ASSERT_TRUE(comm.AddObserver(&a));
    ASSERT_TRUE(comm.AddObserver(&b));

    comm.OnMessage(Mirror(CMMComm::kGreeting));
    EXPECT_EQ(comm.GetConnectionId(), kConnection);
    EXPECT_EQ(heard, (std::vector<std::string>{"a ready", "b ready"}));
    heard.clear();

    // Restart: the connection id is read, then forgotten by the reset that follows OnRestart.
    comm.OnMessage(Mirror(CMMComm::kSubscribeSetup, U32(5)));
    // One message gives two events: both observers hear the restart before either hears the reset.
    // The connection id and the subscribed setup are both gone afterwards.
    comm.OnMessage(Mirror(CMMComm::kRestarted));
    EXPECT_EQ(heard,
              (std::vector<std::string>{"a setup 5", "b setup 5", "a restart", "b restart", "a reset", "b reset"}));
    EXPECT_EQ(comm.GetConnectionId(), CMMComm::kNone);
    EXPECT_EQ(comm.GetSubscribedSetupId(), CMMComm::kNone);
    heard.clear();

    comm.OnMessage(Mirror(CMMComm::kGreeting));
    // A stop brings the reset alone, without a restart before it.
    comm.OnMessage(Mirror(CMMComm::kStopped));
    EXPECT_EQ(heard, (std::vector<std::string>{"a ready", "b ready", "a reset", "b reset"}));
    heard.clear();

    // Ids without a handler go without a line (0x2B0006 among them).
    const std::string lines = SdkLines([&] {
        comm.OnMessage(Mirror(0x2B0006, U32(1)));
        comm.OnMessage(Mirror(0x2B00FF));
    });
    EXPECT_EQ(lines, "");
    EXPECT_TRUE(heard.empty());
    // Checked over the whole test: neither a greeting nor a restart makes the client send a
    // request of its own, not even after setup 5 was reported.
    EXPECT_TRUE(sink.sent.empty());
}

// At most one subscription request is on its way at a time. Setups asked for meanwhile only
// replace each other, and the last of them goes out when the reply arrives, unless that reply
// already names it.
TEST(SdkMirrorGraphics, ASetupAskedForWhileOneIsOutstandingIsAskedForAfterTheReply)
{
    RecordingSink sink;
    CMMComm comm(&sink);
    std::vector<std::string> heard;
    MirrorRecorder a("a", &heard);
    comm.AddObserver(&a);
    // Built before the greeting too, with the connection id then unknown.
    comm.SubscribeSystemSetup(2);
    // 4294967295 is 0xFFFFFFFF, the address used while no greeting has given a connection id.
    EXPECT_EQ(TakeSent(sink), std::vector<std::string>{"2B0004 4294967295 2 1000008"});
    // Ends the request for setup 2; without this reply the first step below would find it
    // outstanding and send nothing.
    comm.OnMessage(Mirror(CMMComm::kSubscribeSetup, U32(2)));
    comm.OnMessage(Mirror(CMMComm::kGreeting));

    // Each step either asks for a setup or feeds a reply, then compares the requests sent by that
    // step and the subscribed id after it.
    struct SStep {
        const char* what;
        uint32_t subscribe;  // or kNone: the reply with reply
        uint32_t reply;
        std::vector<std::string> sent;
        uint32_t subscribed;
    };
    // Setup 3 goes out; 4 and then 6 wait, so the reply for 3 sends 6 and 4 is never sent. Asking
    // for the subscribed 6 again sends nothing. Asking for 8 sends it and clears the subscribed id
    // at once, before any reply. With 9 then waiting, a reply that names 9 settles everything:
    // nothing more is sent and 9 is the subscribed one.
    const SStep steps[] = {
        {"first", 3, 0, {"2B0004 7 3 1000008"}, CMMComm::kNone},
        {"the same while outstanding", 3, 0, {}, CMMComm::kNone},
        {"another while outstanding", 4, 0, {}, CMMComm::kNone},
        {"and one more: the last wins", 6, 0, {}, CMMComm::kNone},
        {"the reply asks for the last", CMMComm::kNone, 3, {"2B0004 7 6 1000008"}, CMMComm::kNone},
        {"its reply", CMMComm::kNone, 6, {}, 6},
        {"the subscribed one", 6, 0, {}, 6},
        {"one asked for and taken back", 8, 0, {"2B0004 7 8 1000008"}, CMMComm::kNone},
        {"back to the one the reply names", 9, 0, {}, CMMComm::kNone},
        {"", CMMComm::kNone, 9, {}, 9},
    };
    for (const SStep& s : steps) {
        SCOPED_TRACE(s.what);
        // The reply is the step's second form, so kNone itself can't be tried as a setup to ask
        // for.
        if (s.subscribe != CMMComm::kNone)
            comm.SubscribeSystemSetup(s.subscribe);
        else
            comm.OnMessage(Mirror(CMMComm::kSubscribeSetup, U32(s.reply)));
        EXPECT_EQ(TakeSent(sink), s.sent);
        EXPECT_EQ(comm.GetSubscribedSetupId(), s.subscribed);
    }
    // Every reply is reported, even the one for 3, which never became the subscribed id because 6
    // was already waiting. Setup 8 is absent as no reply named it.
    EXPECT_EQ(heard, (std::vector<std::string>{"a setup 2", "a ready", "a setup 3", "a setup 6", "a setup 9"}));

    // A reply without its id clears the request; what was asked for meanwhile goes out.
    comm.SubscribeSystemSetup(10);
    // Now 10 is outstanding and 11 waits. The request for 10 is taken out next, so that only what
    // the broken reply sets off is compared.
    comm.SubscribeSystemSetup(11);
    TakeSent(sink);
    // A body of one byte where the setup id needs four.
    const std::string lines = SdkLines([&] { comm.OnMessage(Mirror(CMMComm::kSubscribeSetup, "\x01")); });
    EXPECT_NE(lines.find("holds no id"), std::string::npos) << lines;
    EXPECT_EQ(TakeSent(sink), std::vector<std::string>{"2B0004 7 11 1000008"});

    // A reset forgets what was asked for.
    comm.SubscribeSystemSetup(12);
    // Here 11 is outstanding and 12 waits. Had the reset kept them, the reply for 11 would send
    // the request for 12.
    comm.Reset(false);
    comm.OnMessage(Mirror(CMMComm::kSubscribeSetup, U32(11)));
    EXPECT_TRUE(TakeSent(sink).empty());

    // Without a sink the request is dropped.
    CMMComm alone(nullptr);
    // Nothing can be sent here, yet the client still counts the subscription as pending.
    alone.SubscribeSystemSetup(1);
    EXPECT_TRUE(alone.IsSubscriptionPending());
}

// The client holds one settings record and one status record. Later messages update them in place,
// a reset removes them, and a body that is too short changes nothing.
TEST(SdkMirrorGraphics, SettingsAndStatusAreKeptUntilTheReset)
{
    const Json::Value& goldens = Goldens();
    ASSERT_TRUE(goldens.isObject());
    const std::string settingsWire = FromHex(goldens["settings"]["wire"].asString());
    const std::string statusWire = FromHex(goldens["status"]["wire"].asString());

    // Receiving needs no sink, so this client has none.
    CMMComm comm(nullptr);
    std::vector<std::string> heard;
    MirrorRecorder a("a", &heard);
    comm.AddObserver(&a);

    comm.OnMessage(Mirror(CMMComm::kSettingsChanged, settingsWire, 21));
    const CMirrorSettings* first = comm.GetSettings();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_on);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first->m_texts[i], goldens["settings"]["texts"][i].asString());
    comm.OnMessage(Mirror(CMMComm::kSettings, settingsWire, 22));
    // The same object is filled again, not replaced, so a pointer from GetSettings still points to
    // the current record after an update. The observer is given that very object.
    EXPECT_EQ(comm.GetSettings(), first);
    EXPECT_EQ(a.settings, first);
    CMessage written(0, 0, 0, CMMComm::kVersion);
    // The cast is needed because one Serialize, not const, serves both directions; with false it
    // writes. Getting the golden bytes back shows that reading lost nothing of the record.
    const_cast<CMirrorSettings*>(first)->Serialize(written, false);
    EXPECT_EQ(Hex(BodyBytes(written)), goldens["settings"]["wire"].asString());

    comm.OnMessage(Mirror(CMMComm::kStatus, statusWire, 23));
    ASSERT_NE(comm.GetStatus(), nullptr);
    EXPECT_EQ(comm.GetStatus()->m_state, goldens["status"]["state"].asUInt());
    comm.OnMessage(Mirror(CMMComm::kStatusChanged, statusWire, 24));
    // The changed messages are reported with kind 2, the plain ones with kind 0. The number after
    // it is the request id of the message.
    EXPECT_EQ(heard, (std::vector<std::string>{"a settings 2 21 mirror-1", "a settings 0 22 mirror-1",
                                               "a status 0 23 in step", "a status 2 24 in step"}));
    heard.clear();

    // A body too short for the record: dropped with a line, no record made, the held one kept.
    comm.Reset(true);
    EXPECT_EQ(comm.GetSettings(), nullptr);
    EXPECT_EQ(comm.GetStatus(), nullptr);
    // One missing byte is enough for the whole record to be refused.
    const std::string cut = statusWire.substr(0, statusWire.size() - 1);
    const std::string lines = SdkLines([&] {
        comm.OnMessage(Mirror(CMMComm::kStatusChanged, cut));
        comm.OnMessage(Mirror(CMMComm::kSettings, settingsWire.substr(0, 3)));
    });
    EXPECT_NE(lines.find("[SDK] The mirror status (message 002B000B) does not fit its body"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("[SDK] The mirror settings (message 002B0005)"), std::string::npos) << lines;
    EXPECT_EQ(comm.GetStatus(), nullptr);
    EXPECT_EQ(comm.GetSettings(), nullptr);
    comm.OnMessage(Mirror(CMMComm::kStatusChanged, statusWire));
    ASSERT_NE(comm.GetStatus(), nullptr);
    // This time a status is held. The short message must not leave it half overwritten, so its
    // text is read again afterwards.
    comm.OnMessage(Mirror(CMMComm::kStatus, cut));
    EXPECT_EQ(comm.GetStatus()->m_text, "in step");
    // The three short messages were not reported: only the reset and the one whole status are
    // here, the latter with request id 0, the default of Mirror.
    EXPECT_EQ(heard, (std::vector<std::string>{"a reset", "a status 2 0 in step"}));
}

// Covers the life of an observer entry: added once only, refused when the table is full, reused
// when freed, and given up when either the observer or the client is destroyed.
TEST(SdkMirrorGraphics, ObserverTablesRefuseTwiceAndWhenFull)
{
    CMMComm mirror(nullptr);
    CGMComm graphics;
    std::vector<std::string> heard;
    {
        // In a block of their own, so that the recorders are destroyed while both clients live on.
        MirrorRecorder once("once", &heard);
        GraphicsRecorder g;
        EXPECT_TRUE(mirror.AddObserver(&once));
        EXPECT_FALSE(mirror.AddObserver(&once));
        EXPECT_TRUE(graphics.AddObserver(&g));
        EXPECT_FALSE(graphics.AddObserver(&g));
        EXPECT_TRUE(graphics.RemoveObserver(&g));
        EXPECT_FALSE(graphics.RemoveObserver(&g));
        // Added once more so that the recorder is still in the table when the block ends;
        // otherwise its end would have nothing to detach.
        EXPECT_TRUE(graphics.AddObserver(&g));
    }
    // Both left their tables when they went.
    mirror.OnMessage(Mirror(CMMComm::kGreeting));
    graphics.OnMessage(Graphics(CGMComm::kGreeting));
    EXPECT_TRUE(heard.empty());

    // Held by pointer because the vector moves its elements as it grows, while the client needs
    // each recorder to stay at its address.
    std::vector<std::unique_ptr<MirrorRecorder>> many;
    for (size_t i = 0; i < CMMComm::kObserverSlots; ++i) {
        many.push_back(std::make_unique<MirrorRecorder>(std::to_string(i), &heard));
        EXPECT_TRUE(mirror.AddObserver(many.back().get()));
    }
    MirrorRecorder extra("extra", &heard);
    const std::string lines = SdkLines([&] { EXPECT_FALSE(mirror.AddObserver(&extra)); });
    EXPECT_EQ(lines, "[SDK] The mirror manager's observer table is full.\n");
    // A freed entry is taken again, in table order.
    EXPECT_TRUE(mirror.RemoveObserver(many[3].get()));
    EXPECT_TRUE(mirror.AddObserver(&extra));
    heard.clear();
    mirror.OnMessage(Mirror(CMMComm::kStopped));
    // Stops the test when lines are missing, since the next check reads the fourth of them.
    ASSERT_EQ(heard.size(), CMMComm::kObserverSlots);
    // The new observer took entry 3, which had been freed, and is called in that place although it
    // was added last.
    EXPECT_EQ(heard[3], "extra reset");

    // A client that goes first detaches its observers: their own end calls nothing back.
    auto early = std::make_unique<CGMComm>();
    GraphicsRecorder late;
    early->AddObserver(&late);
    early.reset();
    EXPECT_EQ(late.GetComm(), nullptr);
}

// Feeds whole, empty and damaged chart images under both message ids. Only an image whose stated
// length fits its body may reach the observer; the others leave one log line each.
TEST(SdkMirrorGraphics, ChartImagesReachTheObserversWithTheirBytes)
{
    const Json::Value& chart = Goldens()["chart"];
    ASSERT_TRUE(chart.isObject());
    const std::string wire = FromHex(chart["wire"].asString());
    // The fixed part in front of the length word. The cases below put their own length and bytes
    // behind it.
    const std::string block = wire.substr(0, CGMChartImage::kBlockSize);
    CGMComm comm;
    GraphicsRecorder seen;
    comm.AddObserver(&seen);

    struct SCase {
        const char* what;
        uint32_t id;
        std::string body;
        std::string heard;  // empty: nothing reaches the observer
        std::string bytes;
        const char* logged;
    };
    // The golden image has five bytes. Stating 6 with five present is the nearest miss, and
    // 0xFFFFFFFF catches a check that adds the length to an offset in 32 bits, where the sum would
    // wrap round to a small number. A length of 0 is valid and is reported with a null data
    // pointer.
    const SCase cases[] = {
        {"0x2A0004", CGMComm::kChartImage, wire, "chart 9 640x480 5", "\x01\x02\x03\x04\x05", ""},
        {"0x2A0006 alike", CGMComm::kChartImageAgain, wire, "chart 9 640x480 5", "\x01\x02\x03\x04\x05", ""},
        {"no bytes", CGMComm::kChartImage, block + U32(0), "chart 9 640x480 0", "", ""},
        {"longer than its body", CGMComm::kChartImage, block + U32(6) + "\x01\x02\x03\x04\x05", "", "",
         "[SDK] The chart image (message 002A0004) is longer than its body; it is dropped.\n"},
        {"a length past any body", CGMComm::kChartImageAgain, block + U32(0xFFFFFFFF), "", "",
         "[SDK] The chart image (message 002A0006) is longer than its body; it is dropped.\n"},
        {"a cut block", CGMComm::kChartImage, block.substr(0, 20), "", "",
         "[SDK] The chart image (message 002A0004) is longer than its body; it is dropped.\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        seen.heard.clear();
        seen.bytes.clear();
        // The 9 is the message's request id, and it is the one in the expected "chart 9". The
        // record has a requestid field of its own, which is not what the observer is given here.
        const std::string lines = SdkLines([&] { comm.OnMessage(Graphics(c.id, c.body, 9)); });
        EXPECT_EQ(lines, c.logged);
        // A dropped image ends the case here, because nullData would still hold the answer of an
        // earlier one.
        if (c.heard.empty()) {
            EXPECT_TRUE(seen.heard.empty());
            continue;
        }
        EXPECT_EQ(seen.heard, std::vector<std::string>{c.heard});
        EXPECT_EQ(seen.bytes, std::vector<std::string>{c.bytes});
        EXPECT_EQ(seen.nullData, c.bytes.empty());
    }

    // The module's events; other ids are logged as not implemented.
    seen.heard.clear();
    // The second greeting brings the connection back after the restart, so the stop is tried on a
    // client that is connected again.
    const std::string lines = SdkLines([&] {
        comm.OnMessage(Graphics(CGMComm::kGreeting));
        EXPECT_EQ(comm.GetConnectionId(), kConnection);
        comm.OnMessage(Graphics(CGMComm::kRestarted));
        EXPECT_EQ(comm.GetConnectionId(), CGMComm::kNone);
        comm.OnMessage(Graphics(CGMComm::kGreeting));
        comm.OnMessage(Graphics(CGMComm::kStopped));
        comm.OnMessage(Graphics(0x2A0005));
    });
    // The restart and the stop each give their own event: "restart" is followed by "reset", and
    // the stop gives "reset" alone.
    EXPECT_EQ(seen.heard, (std::vector<std::string>{"ready", "restart", "reset", "ready", "reset"}));
    EXPECT_EQ(comm.GetConnectionId(), CGMComm::kNone);
    EXPECT_EQ(lines, "Message 0x002A0005 not implemented (0x002A -> 0x0000)!\r\n");
}

// Serializes the chart image in both of its forms: the binary one must come back byte for byte,
// and the named one must hold just the keys that the mask and the image's content call for.
TEST(SdkMirrorGraphics, TheChartImageKeepsItsReservedBytesAndWritesItsNamedForm)
{
    const Json::Value& chart = Goldens()["chart"];
    const std::string wire = FromHex(chart["wire"].asString());
    CGMChartImage image;
    // Serialize only reads from the message, so the test has to free it.
    auto message = std::unique_ptr<CMessage>(Graphics(CGMComm::kChartImage, wire));
    image.Serialize(*message, true);
    // The fields mean nothing after a failed read, so the comparisons are not even tried then.
    ASSERT_FALSE(message->IsReadFailed());
    EXPECT_EQ(image.timecreatedutc, chart["time"].asInt64());
    EXPECT_EQ(image.requestid, chart["request"].asUInt());
    EXPECT_EQ(image.type, chart["type"].asUInt());
    // The seven reserved bytes are kept as they came; without them the image written below would
    // differ from the golden one.
    EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(image.m_reserved), 7)), chart["reserved"].asString());
    CMessage out(0, 0, 0, CGMComm::kVersion);
    image.Serialize(out, false);
    EXPECT_EQ(Hex(BodyBytes(out)), chart["wire"].asString());
    EXPECT_STREQ(image.GetTypeName(), "chartimage");

    struct SCase {
        uint64_t mask;
        bool withBytes;
        std::vector<std::string> keys;
    };
    // With the full mask an image without bytes leaves out the imagedata key instead of writing an
    // empty one. 0x4 alone gives no key at all, while 0x4 with 0x40 gives imagedata, so the bytes
    // depend on 0x40.
    const SCase cases[] = {
        {0xFFFFFFFF, true, {"height", "imagedata", "requestid", "timecreatedutc", "type", "width"}},
        {0xFFFFFFFF, false, {"height", "requestid", "timecreatedutc", "type", "width"}},
        {0x4 | 0x40, true, {"imagedata"}},
        {0x1 | 0x20, true, {"requestid", "timecreatedutc"}},
        {0x4, true, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mask);
        // A new image for each case, so that bytes set by one case can't show up in the next.
        CGMChartImage source;
        source.requestid = 77;
        if (c.withBytes)
            source.SetData("png!", 4);
        CParameters named("chartimage", c.mask);
        source.SerializeParameters(named, false);
        std::vector<std::string> keys;
        for (const auto& [key, value] : named.Texts())
            keys.push_back(key);
        for (const auto& [key, value] : named.Blobs())
            keys.push_back(key);
        // Texts and blobs come from separate collections, so imagedata was added last. Sorting
        // puts it at its alphabetical place, as in the expected lists.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys);
    }

    // Reading takes the keys present; no blob leaves no bytes.
    CParameters named;
    // The image still holds the golden record, and only two keys are given. The height therefore
    // keeps its golden value, while the width and the time are replaced.
    named.SetUInt("width", 320);
    named.SetInt64("timecreatedutc", -5);
    image.SerializeParameters(named, true);
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, chart["height"].asUInt());
    EXPECT_EQ(image.timecreatedutc, -5);
    // The bytes are the exception to keeping what has no key: with imagedata absent, the golden
    // five bytes are gone.
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.GetLength(), 0u);
}
