// The application-manager client on messages packed by am.py: its records in both layouts, the
// time-zone corrections against Python's zoneinfo, the competitor indexes, the rights, the setup
// subscription and the event data.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <functional>
#include <random>
#include <utility>

#include "sdk/appliance/Country.h"
#include "sdk/core/SMAvailableAppliance.h"
#include "sdk/objects/ObjectJson.h"
#include "tests/sdk/am/AMTestSupport.h"
#include "tests/sdk/support/TestAppliance.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

// A greeted client at a user level, recording what it sends and hears.
struct GreetedComm {
    // The sink comes first because members are built in order and destroyed in reverse: it exists
    // before the client takes its address and is still there while the client is torn down.
    RecordingSink sink;
    CAMComm comm{&sink};
    AmRecorder recorder;

    explicit GreetedComm(int32_t level = 10, uint32_t version = 0x100000B)
    {
        // The recorder is registered and the level set before the greeting, so the recorder hears
        // whatever the greeting sets off and the rights are in place when the client starts
        // sending.
        comm.AddObserver(&recorder);
        comm.SetUserLevel(level);
        // The explicit length 12 is needed because the body holds zero bytes; built from a plain
        // literal the string would end after its first byte. release() gives up ownership, since
        // OnMessage takes a bare pointer.
        comm.OnMessage(AmMessage(CAMComm::kGreeting, std::string("\4\0\0\0test\0\0\0\0", 12), version).release());
    }
    // Takes the message by value and gives up ownership to the client, so a test cannot use a
    // message again after feeding it.
    void Feed(std::unique_ptr<CMessage> message) { comm.OnMessage(message.release()); }
};

// Bit 1 of the flags makes the main transponder findable and bit 2 the backup. Competitor 1 has 3,
// so both 500 and 501 lead to it; competitor 2 has 1 and only 600.
const char* kTwoCompetitors =
    R"([{"id": 1, "guid": "g-1", "maintransponder": 500, "backuptransponder": 501, "flags": 3},
        {"id": 2, "guid": "g-2", "maintransponder": 600, "flags": 1}])";

}  // namespace

// Takes bytes packed by Python, reads them with the client's records and writes them back.
// Comparing the result with the packed bytes checks reading and writing against an independent
// packer, not just against each other.
TEST(SdkAMRecords, SystemSetupAndCompetitorMatchTheGoldensInBothLayouts)
{
    const char* setup =
        R"({"id": 9, "flags": 1, "statusflags": 6, "syncpulseinput": 3, "mode": 2, "description": "Track A",
            "imagehash": "ab12", "gpsimagehash": "cd34", "spareText": "spare", "timezoneid": "America/New_York",
            "masterhostname": "master", "masterusername": "erin", "masterpassword": "pw", "databaseid": 4,
            "utcbegintime": 10, "utcendtime": 20, "userdata": {"k": "v"}})";
    const char* competitor =
        R"({"id": 12, "maintransponder": 7, "backuptransponder": 8, "rftransponder": 9, "flags": 5, "number": "42",
            "firstname": "Ada", "lastname": "Byron", "competitorclass": "Pro", "imagehash": "ff", "guid": "G-12",
            "databaseid": 3, "utcbegintime": 1, "utcendtime": 2, "userdata": {"team": "blue"}})";
    // The older layout, 0x100000A, carries neither gpsimagehash nor rftransponder; 0x100000B
    // carries both. The expectations in the loop differ by version for that reason alone.
    for (uint32_t version : {0x100000Au, 0x100000Bu}) {
        SCOPED_TRACE(version);
        const std::string setupBytes =
            FromHex(AmScript("pack systemsetup " + std::to_string(version) + " '" + setup + "'"));
        const std::string competitorBytes =
            FromHex(AmScript("pack competitor " + std::to_string(version) + " '" + competitor + "'"));
        // Read after the key words, then written back: the same bytes.
        auto in = AmMessage(0, setupBytes.substr(8), version);
        // The key words are cut off before reading, so the id must be given here. It has to equal
        // the 9 in the JSON, or the bytes written back would start with a different key than the
        // packed ones.
        CAMSystemSetup readSetup(kUnsetId, 9);
        readSetup.Serialize(*in, true);
        ASSERT_FALSE(in->IsReadFailed());
        EXPECT_STREQ(readSetup.m_block.timezoneid, "America/New_York");
        // In the older layout the field is not in the message, so it keeps the empty text the
        // record was built with.
        EXPECT_STREQ(readSetup.m_block.gpsimagehash, version == 0x100000B ? "cd34" : "");
        CMessage out(0, 0, 0, version);
        readSetup.Serialize(out, false);
        EXPECT_EQ(Hex(BodyOf(out)), Hex(setupBytes));

        auto inc = AmMessage(0, competitorBytes.substr(8), version);
        CAMCompetitor readCompetitor(kUnsetId, 12);
        // A value that is neither the packed 9 nor the default. If the older layout leaves the
        // field alone, 77 survives the read; if the read wrote to it, the check below would fail.
        readCompetitor.m_block.rftransponder = 77;
        readCompetitor.Serialize(*inc, true);
        ASSERT_FALSE(inc->IsReadFailed());
        EXPECT_EQ(readCompetitor.m_block.rftransponder, version == 0x100000B ? 9u : 77u);
        char team[8] = {};
        EXPECT_TRUE(readCompetitor.GetUserData("team", team, sizeof team));
        EXPECT_STREQ(team, "blue");
        if (version == 0x100000A)
            readCompetitor.m_block.rftransponder = kUnsetId;
        CMessage outc(0, 0, 0, version);
        readCompetitor.Serialize(outc, false);
        EXPECT_EQ(Hex(BodyOf(outc)), Hex(competitorBytes));
    }
    // The current setup: 8 + 392 + 20, the user data, 4 zero bytes; its id stays the reader's.
    CAMSystemSetup fresh(kUnsetId, 7);
    CMessage out(0, 0, 0, 0x100000B);
    fresh.Serialize(out, false);
    // That makes 432 bytes. The second 8 is what user data without entries takes, and the last 4
    // are the zero count of the trailing byte field.
    EXPECT_EQ(out.GetBodyLength(), 8u + 392 + 20 + 8 + 4);
    // Dropping the first 8 bytes also drops the id 7 written there, so the reader has only its own
    // 9 to keep.
    auto back = AmMessage(0, BodyOf(out).substr(8));
    CAMSystemSetup nine(kUnsetId, 9);
    nine.Serialize(*back, true);
    EXPECT_EQ(nine.GetId(), 9u);
}

// Each kind goes through the same path: pack in Python, cut the lead, read, write, compare. A new
// kind needs only a row in the table.
TEST(SdkAMRecords, EventRecordsAndCountryMatchTheGoldens)
{
    struct Case {
        const char* kind;
        std::string values;
        // Builds an empty record behind the common base, so one loop serves unrelated types. Where
        // the lead is cut off, the id given here must match the JSON. The country is the
        // exception: it starts at 0 and must still write 528 as its key, which it can only take
        // from its block.
        std::function<std::unique_ptr<CTTObject>()> make;
        size_t lead = 8;  // the key words the batch reader takes
    };
    const Case cases[] = {
        {"log",
         R"({"id": 5, "utctime": 99, "userfield": -3, "moduleid": 16, "level": 2, "label": "L", "message": "M"})",
         [] { return std::make_unique<CLog>(kUnsetId, 5); }},
        {"session",
         R"({"id": 6, "utcbegintime": 1, "utcendtime": 2, "connectionid": 3, "userid": 4, "level": 20,
             "remoteip": 16777343, "appname": "RaveloServer", "hostname": "h", "osversion": "Linux"})",
         [] { return std::make_unique<CAMClientSession>(kUnsetId, 6); }},
        {"country",
         R"({"numcode": 528, "iso": "NL", "name": "Netherlands", "printablename": "The Netherlands", "iso3": "NLD"})",
         [] { return std::make_unique<CCountry>(kUnsetId, 0); }},
        {"database", R"({"id": 3, "data": "0102030405060708090a0b0c"})",
         [] { return std::make_unique<CAMDatabaseInfo>(0); }, 4},
        {"indexstatus", R"({"data": ")" + std::string(528, 'e') + R"("})",
         [] { return std::make_unique<CAMDatabaseIndexStatus>(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string bytes = FromHex(AmScript(std::string("pack ") + c.kind + " 0x100000B '" + c.values + "'"));
        auto object = c.make();
        auto in = AmMessage(0, bytes.substr(c.lead));
        object->Serialize(*in, true);
        ASSERT_FALSE(in->IsReadFailed());
        CMessage out(0, 0, 0, 0x100000B);
        object->Serialize(out, false);
        EXPECT_EQ(Hex(BodyOf(out)), Hex(bytes));
    }
    // A zone: its name, its count and its switches.
    const std::string zone = FromHex(AmScript("zones America/New_York")).substr(4);
    // The four bytes cut off above are the count of zones. What remains is one zone: 64 bytes of
    // name, a four-byte count of switches, then eight bytes for each switch.
    auto zoneIn = AmMessage(0, zone);
    CAMTimezone newYork;
    newYork.Serialize(*zoneIn, true);
    ASSERT_FALSE(zoneIn->IsReadFailed());
    EXPECT_STREQ(newYork.GetName(), "America/New_York");
    CMessage zoneOut(0, 0, 0, 0x100000A);
    newYork.Serialize(zoneOut, false);
    EXPECT_EQ(Hex(BodyOf(zoneOut)), Hex(zone));
    // An appliance record: the key words are its first eight bytes.
    CSMAvailableAppliance appliance;
    // Neighbouring bytes all differ, so a shifted or swapped part would show. The record has 288
    // bytes, so the cast wraps at 256 and the last 32 bytes run from 0 to 31 again.
    for (size_t i = 0; i < appliance.m_record.size(); ++i)
        appliance.m_record[i] = static_cast<uint8_t>(i);
    CMessage applianceOut(0, 0, 0, 0x100000A);
    appliance.Serialize(applianceOut, false);
    const std::string written = BodyOf(applianceOut);
    ASSERT_EQ(written.size(), 8u + 288);
    EXPECT_EQ(written.substr(0, 8), written.substr(8, 8));
    // Only the record is given to the reader, without the key words in front. The key compared
    // below must therefore be derived from the record's own first bytes.
    auto applianceIn = AmMessage(0, written.substr(8));
    CSMAvailableAppliance read;
    read.Serialize(*applianceIn, true);
    EXPECT_EQ(read.GetKey(), appliance.GetKey());
    // A country begins with none and its code, and the block repeats the code.
    const std::string country = FromHex(AmScript(R"(pack country 0x100000B '{"numcode": 528}')"));
    // 528 is 0x210, which little-endian order writes as 10 02 00 00. It stands here twice, once as
    // the second key word and once as the start of the block, after a first key word that is
    // unset.
    EXPECT_EQ(Hex(country.substr(0, 12)), "ffffffff1002000010020000");
}

TEST(SdkAMRecords, DefaultsResetsAndNamedForms)
{
    CAMSystemSetup setup(kUnsetId, 7);
    EXPECT_STREQ(setup.m_block.description, "Default");
    EXPECT_STREQ(setup.m_block.timezoneid, "Europe/Amsterdam");
    EXPECT_EQ(setup.m_block.syncpulseinput, 255);
    EXPECT_EQ(setup.m_block.replayerutcstarttime, INT64_MAX);
    EXPECT_EQ(setup.m_block.replayerutcbegintime, -1);
    EXPECT_EQ(setup.Extras().m_utcendtime, INT64_MAX);
    EXPECT_EQ(setup.m_block.flags, 0u);

    std::strcpy(setup.m_block.masterhostname, "master");
    std::strcpy(setup.m_block.masterpassword, "secret");
    std::strcpy(setup.m_block.imagehash, "abc");
    // The flags, the image hash and the id are set apart from the other fields: ResetToDefaults
    // keeps them, while it clears the host name, the password and the user data.
    setup.m_block.flags = 1;
    setup.Extras().AddUserData("k", "v");
    // The JSON of the C interface never carries the password or the status flags.
    char json[4096];
    // The mask decides which fields the JSON gets. The password was filled in above, so its
    // absence below comes from the mask and not from an empty value.
    ASSERT_TRUE(ObjectToJson(setup, CAMSystemSetup::kJsonMask, json, sizeof json));
    EXPECT_NE(std::strstr(json, "\"timezoneid\""), nullptr);
    EXPECT_NE(std::strstr(json, "\"description\""), nullptr);
    EXPECT_EQ(std::strstr(json, "masterpassword"), nullptr) << json;
    EXPECT_EQ(std::strstr(json, "statusflags"), nullptr) << json;
    // The full named form has it, unless it is empty.
    CParameters all("systemsetup");
    setup.SerializeParameters(all, false);
    EXPECT_TRUE(all.Exists("masterpassword"));
    setup.ResetToDefaults();
    EXPECT_STREQ(setup.m_block.masterhostname, "");
    EXPECT_STREQ(setup.m_block.masterpassword, "");
    EXPECT_STREQ(setup.m_block.imagehash, "abc");
    EXPECT_EQ(setup.GetId(), 7u);
    EXPECT_EQ(setup.m_block.flags, 1u);
    char value[4];
    EXPECT_FALSE(setup.GetUserData("k", value, sizeof value));
    // A fresh parameter set is needed, because the earlier one already holds the password from
    // before the reset and would hide that an empty one is left out.
    CParameters none("systemsetup");
    setup.SerializeParameters(none, false);
    EXPECT_FALSE(none.Exists("masterpassword"));

    // Texts read from the named form are cut to their width.
    const std::string user(40, 'u');
    const std::string userJson = "{\"masterusername\": \"" + user + "\"}";
    ASSERT_TRUE(ObjectFromJson(setup, userJson.c_str(), userJson.size()));
    // The field is 32 bytes wide, so 31 of the 40 letters fit beside the terminator.
    EXPECT_EQ(std::string(setup.m_block.masterusername), user.substr(0, 31));
    CAMCompetitor competitor(kUnsetId, 1);
    ASSERT_TRUE(ObjectFromJson(competitor, R"({"number": "0123456789", "id": 4})", 34));
    // Ten digits into a field of eight bytes: seven stay and the eighth byte holds the terminator.
    EXPECT_STREQ(competitor.m_block.number, "0123456");
    CLog log(kUnsetId, 1);
    const std::string long255(300, 'm');
    ASSERT_TRUE(ObjectFromJson(log, ("{\"message\": \"" + long255 + "\", \"label\": \"" + long255 + "\"}").c_str(),
                               long255.size() * 2 + 40));
    // Both texts are 300 letters long and each is cut to its own field: 254 for the message and 49
    // for the label, each followed by a terminator.
    EXPECT_EQ(std::strlen(log.m_block.message), 254u);
    EXPECT_EQ(std::strlen(log.m_block.label), 49u);

    CAMModifyCompetitor handle;
    handle.SetGUID(std::string(50, 'g').c_str());
    // The modify handle cuts by the same rule as the named form: of 50 letters 39 remain, with the
    // terminator in the 40th byte.
    EXPECT_EQ(std::string(handle.GetObject().m_block.guid), std::string(39, 'g'));

    // The competitor's JSON is valid JSON for Python too.
    std::strcpy(competitor.m_block.firstname, "Zo\"e");
    ASSERT_TRUE(ObjectToJson(competitor, CAMCompetitor::kJsonMask, json, sizeof json));
    std::string output;
    // The text goes to printf as an argument to '%s' and not as the format, so its backslashes
    // arrive unchanged. The single quotes of the shell hold only as long as the JSON has no single
    // quote itself. json.tool ends with a non-zero status on invalid input.
    EXPECT_EQ(RunCommand("printf '%s' '" + std::string(json) + "' | python3 -m json.tool", output), 0) << json;
    EXPECT_NE(output.find("\"firstname\": \"Zo\\\"e\""), std::string::npos) << output;
}

// The rule under test is all or nothing: a record is stored only after the whole of it could be
// read. A failed read marks the message and leaves the object as it was.
TEST(SdkAMRecords, RecordsThatDoNotFitChangeNothing)
{
    // A setup whose trailing byte field claims more than the body holds, a zone whose switch count
    // does too, and a log block cut short.
    CMessage full(0, 0, 0, 0x100000B);
    CAMSystemSetup source(kUnsetId, 3);
    source.Serialize(full, false);
    std::string body = BodyOf(full).substr(8);
    // The last four bytes are the count of the trailing byte field, normally zero. Setting it to
    // 255 with nothing behind it makes the very end of the message fail.
    body.replace(body.size() - 4, 4, std::string("\xff\0\0\0", 4));
    auto message = AmMessage(0, body);
    CAMSystemSetup reader(kUnsetId, 3);
    // The description lies in the block, ahead of the broken count, so by then its bytes were
    // readable. That the text survives shows the block is not stored before the rest has been
    // checked.
    std::strcpy(reader.m_block.description, "kept");
    reader.Serialize(*message, true);
    EXPECT_TRUE(message->IsReadFailed());
    EXPECT_STREQ(reader.m_block.description, "kept");

    std::string zone(64, '\0');
    zone.replace(0, 3, "UTC");
    // The count claims 16 switches, which need 128 bytes, but only 8 follow. The name in front is
    // readable and must still not be taken over.
    zone += std::string("\x10\0\0\0", 4) + std::string(8, '\0');
    auto zoneMessage = AmMessage(0, zone);
    CAMTimezone tz;
    tz.Serialize(*zoneMessage, true);
    EXPECT_TRUE(zoneMessage->IsReadFailed());
    EXPECT_STREQ(tz.GetName(), "");

    // A text without a terminator is cut inside its field.
    std::string logBody(328, 'x');
    auto logMessage = AmMessage(0, logBody);
    CLog log(kUnsetId, 1);
    log.Serialize(*logMessage, true);
    // Every byte of the block is a letter, so nothing in the message ends the text. The reader has
    // to put a terminator in the last byte of the field, or strlen would run on into what follows.
    EXPECT_EQ(std::strlen(log.m_block.message), 254u);
    auto shortLog = AmMessage(0, logBody.substr(0, 100));
    CLog untouched(kUnsetId, 1);
    // 100 of the 328 bytes are too few for the block, so the level keeps the 5 a new log starts
    // with.
    untouched.Serialize(*shortLog, true);
    EXPECT_EQ(untouched.m_block.level, 5);
}

// Covers the lookup on a small table whose answers can be worked out by hand, then compares real
// zones with Python near their switches, where a mistake in choosing the interval shows.
TEST(SdkAMTimezones, OffsetsEqualZoneinfoAroundTheTransitions)
{
    // The two-switch table first.
    CAMTimezone two;
    // Keys are switch times in seconds and values are offsets in seconds, while GetOffset takes
    // and returns microseconds.
    two.Switches() = {{1000, 3600}, {2000, 7200}};
    struct Probe {
        int64_t at;
        int64_t offset;
    };
    // 1500 s lies between the switches and gets 3600 s. 2000 s falls exactly on the second one and
    // already gets 7200 s, so a switch counts from its own instant. 9000000 s stays on the last
    // offset, and 0 s, before the first switch, takes the first offset.
    for (const Probe& p : {Probe{1500000000, 3600000000}, Probe{2000000000, 7200000000},
                           Probe{9000000000000, 7200000000}, Probe{0, 3600000000}})
        EXPECT_EQ(two.GetOffset(p.at), p.offset) << p.at;
    // A repeated switch time keeps the second offset.
    std::string repeated(64, '\0');
    repeated += std::string("\2\0\0\0", 4);
    // Two entries for second 5, first with offset 100 and then 200. The pair is copied as the
    // machine holds it, which matches the message on a little-endian host.
    for (int32_t offset : {100, 200}) {
        int32_t pair[2] = {5, offset};
        repeated.append(reinterpret_cast<const char*>(pair), 8);
    }
    auto message = AmMessage(0, repeated);
    CAMTimezone once;
    once.Serialize(*message, true);
    ASSERT_EQ(once.Switches().size(), 1u);
    EXPECT_EQ(once.Switches().at(5), 200);

    for (const char* name : {"Europe/Amsterdam", "America/New_York", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(name);
        GreetedComm g;
        g.Feed(AmMessage(0x100004, FromHex(AmScript(std::string("zones ") + name))));
        CAMTimezone* zone = g.comm.Timezones().FindByName(name);
        ASSERT_NE(zone, nullptr);
        // 1,000 instants within an hour of the switches, in a shuffled order so the cache is tested.
        std::vector<int64_t> times;
        // A fixed seed gives the same instants on every run, so a failure can be repeated.
        std::mt19937 random(7);
        std::vector<std::pair<int32_t, int32_t>> switches(zone->Switches().begin(), zone->Switches().end());
        for (int i = 0; i < 1000; ++i) {
            // Starting at index 1 leaves out the first switch of the table. The zone needs at
            // least two switches, or the modulo would divide by zero.
            const auto& s = switches[1 + random() % (switches.size() - 1)];
            // The switch time is widened to 64 bits before it is multiplied: a present-day time in
            // seconds times 1000000 does not fit in 32 bits.
            times.push_back(int64_t{s.first} * 1000000 + static_cast<int64_t>(random() % 7200000000) - 3600000000);
        }
        std::string arguments = std::string("offsets ") + name;
        for (int64_t t : times)
            arguments += " " + std::to_string(t);
        // Python is started once for all instants and its answers are read back in the order of
        // the questions. Both loops must therefore walk the same list in the same order.
        std::istringstream expected(AmScript(arguments));
        for (int64_t t : times) {
            int64_t offset = 0;
            expected >> offset;
            ASSERT_EQ(zone->GetOffset(t), offset) << t;
        }
    }
}

TEST(SdkAMTimezones, TheSetupInUseNamesTheZoneAndTheFindCacheFollowsTheList)
{
    GreetedComm g;
    g.Feed(AmMessage(0x100004, FromHex(AmScript("zones UTC Europe/Amsterdam"))));
    EXPECT_EQ(g.recorder.events.back(), "zones 0 2");
    // No setup in use: the "UTC" zone.
    EXPECT_STREQ(g.comm.GetTimezoneName(), "UTC");
    const int64_t summer = 1751328000000000;  // 2025-07-01
    EXPECT_EQ(g.comm.GetTimezoneCorrection(summer), 0);
    g.comm.SubscribeSystemSetup(3);
    // The reply carries the id as four little-endian bytes. It confirms the subscription, but a
    // setup is in use only once the list holding it has arrived too.
    g.Feed(AmMessage(0x100007, std::string("\3\0\0\0", 4)));
    // Subscribed but the list not there yet: still none in use.
    EXPECT_EQ(g.comm.GetSystemSetupInUse(), nullptr);
    g.Feed(AmBatch(0x100009, "systemsetup", R"([{"id": 3, "flags": 1}])"));
    ASSERT_NE(g.comm.GetSystemSetupInUse(), nullptr);
    // The JSON names no zone, so this is the default of a setup. In July it is two hours ahead of
    // UTC, hence the 7200000000 microseconds below.
    EXPECT_STREQ(g.comm.GetTimezoneName(), "Europe/Amsterdam");
    EXPECT_EQ(g.comm.GetTimezoneCorrection(summer), 7200000000);

    CTimezoneContainer& zones = g.comm.Timezones();
    CAMTimezone* utc = zones.FindByName("UTC");
    EXPECT_EQ(zones.FindByName("UTC"), utc);
    EXPECT_EQ(zones.FindByName("Mars/Olympus"), nullptr);
    // A new list replaces the old; the cache goes with it; a name twice is walked once.
    g.Feed(AmMessage(0x100004, FromHex(AmScript("zones Europe/Amsterdam Europe/Amsterdam"))));
    // The event reports the two zones of the message, not the one the container walks. A caller
    // must not take this number for the size of the container.
    EXPECT_EQ(g.recorder.events.back(), "zones 0 2");
    EXPECT_EQ(zones.FindByName("UTC"), nullptr);
    EXPECT_EQ(zones.GetCount(), 1u);
    ASSERT_NE(zones.GetHead(), nullptr);
    EXPECT_EQ(zones.GetNext(), nullptr);
    // A list whose count its body cannot hold leaves the held one.
    auto broken = AmMessage(0x100004, std::string("\5\0\0\0", 4));
    // The message is moved out inside the callback, so the callback can run only once. The body
    // promises five zones and ends right after the count.
    const std::string lines = SdkLines([&] { g.Feed(std::move(broken)); });
    EXPECT_NE(lines.find("does not hold its 5 zones"), std::string::npos) << lines;
    EXPECT_EQ(zones.GetCount(), 1u);
}

TEST(SdkAMRights, TheLevelsAndTheirRefusals)
{
    {
        RecordingSink sink;
        CAMComm comm(&sink);
        // Without a greeting and a level nothing is allowed, not even reading, for each of the
        // types and accesses tried.
        for (uint32_t type : {1u, 2u, 3u, 4u})
            for (uint32_t access : {0u, 1u, 2u, 3u})
                EXPECT_FALSE(comm.IsAllowed(type, access));
        // Level 0 lies below every limit tested in the table further on, yet each call is refused:
        // the level gives no rights on a client that has not been greeted.
        comm.SetUserLevel(0);
        const std::string lines = SdkLines([&] {
            EXPECT_EQ(comm.InsertCompetitor("g"), nullptr);
            EXPECT_EQ(comm.UpdateCompetitor("g"), nullptr);
            EXPECT_FALSE(comm.DeleteCompetitor("g"));
            EXPECT_EQ(comm.InsertSystemSetup(1), nullptr);
            EXPECT_EQ(comm.UpdateSystemSetup(1), nullptr);
            EXPECT_FALSE(comm.DeleteSystemSetup(1));
        });
        // The whole output is compared, so each refused call must log exactly one line, in the
        // order of the calls.
        EXPECT_EQ(lines,
                  "[SDK] The user is not allowed to insert a competitor.\n"
                  "[SDK] The user is not allowed to update a competitor.\n"
                  "[SDK] The user is not allowed to delete a competitor.\n"
                  "[SDK] The user is not allowed to insert a system-setup.\n"
                  "[SDK] The user is not allowed to update a system-setup.\n"
                  "[SDK] The user is not allowed to delete a system-setup.\n");
    }
    // A lower level means more rights. The rows sit on both sides of each limit: insert and update
    // are refused at 90 and allowed at 89, delete is refused at 50 and allowed at 49.
    struct Case {
        int32_t level;
        bool insert, update, remove;
    };
    const Case cases[] = {{95, false, false, false},
                          {90, false, false, false},
                          {89, true, true, false},
                          {50, true, true, false},
                          {49, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        GreetedComm g(c.level);
        // The setups and competitors named below are all held before the calls. A null or false
        // result can then come only from the rights and not from an id or GUID that is not found.
        g.Feed(AmBatch(0x100009, "systemsetup", R"([{"id": 1}, {"id": 2}])"));
        g.comm.SubscribeKind(true, AM_COMPETITORS);
        g.Feed(AmBatch(0x100031, "competitor", kTwoCompetitors));
        for (uint32_t type : {1u, 4u}) {
            EXPECT_TRUE(g.comm.IsAllowed(type, AM_READ));
            EXPECT_EQ(g.comm.IsAllowed(type, AM_INSERT), c.insert);
            EXPECT_EQ(g.comm.IsAllowed(type, AM_UPDATE), c.update);
            EXPECT_EQ(g.comm.IsAllowed(type, AM_DELETE), c.remove);
        }
        std::string lines = SdkLines([&] {
            EXPECT_EQ(g.comm.InsertCompetitor("new") != nullptr, c.insert);
            EXPECT_EQ(g.comm.UpdateCompetitor("g-1") != nullptr, c.update);
            EXPECT_EQ(g.comm.DeleteCompetitor("g-2"), c.remove);
            EXPECT_EQ(g.comm.InsertSystemSetup(7) != nullptr, c.insert);
            EXPECT_EQ(g.comm.UpdateSystemSetup(1) != nullptr, c.update);
            EXPECT_EQ(g.comm.DeleteSystemSetup(2), c.remove);
        });
        std::string expected;
        // Insert and update share one limit in the table, so one flag decides both lines. The
        // order of these blocks follows the order of the calls above, because the text is compared
        // as a whole.
        if (!c.insert)
            expected +=
                "[SDK] The user is not allowed to insert a competitor.\n"
                "[SDK] The user is not allowed to update a competitor.\n";
        if (!c.remove)
            expected += "[SDK] The user is not allowed to delete a competitor.\n";
        if (!c.insert)
            expected +=
                "[SDK] The user is not allowed to insert a system-setup.\n"
                "[SDK] The user is not allowed to update a system-setup.\n";
        if (!c.remove)
            expected += "[SDK] The user is not allowed to delete a system-setup.\n";
        EXPECT_EQ(lines, expected);
    }
    // Database information needs a level below 30.
    GreetedComm admin(29);
    // Even below the limit the right covers reading only; an update stays refused.
    EXPECT_TRUE(admin.comm.IsAllowed(AM_DATABASE, AM_READ));
    EXPECT_FALSE(admin.comm.IsAllowed(AM_DATABASE, AM_UPDATE));
}

TEST(SdkAMSetups, SubscriptionSwitchesAndEditsOfSetups)
{
    GreetedComm g;
    // The greeting asked for the zones and the list of setups.
    ASSERT_EQ(g.sink.sent.size(), 2u);
    EXPECT_EQ(g.sink.sent[0]->GetId(), 0x100004u);
    EXPECT_EQ(g.sink.sent[1]->GetId(), 0x100009u);
    EXPECT_EQ(g.sink.sent[1]->GetDestinationModule(), 0x10);
    EXPECT_EQ(g.sink.sent[1]->GetDestinationAddress(), 1u);
    // Editing before the list: not yet available.
    std::string lines = SdkLines([&] { EXPECT_EQ(g.comm.UpdateSystemSetup(3), nullptr); });
    EXPECT_EQ(lines, "[SDK] The system-setup data is not yet available.\n");

    // Two setups flagged, the first already active: the switch is to the second.
    g.Feed(AmBatch(0x100009, "systemsetup", R"([{"id": 3, "flags": 1}, {"id": 4}])"));
    EXPECT_EQ(g.comm.GetActiveSetupId(), 3);
    g.Feed(AmBatch(0x10000B, "systemsetup", R"([{"id": 3, "flags": 1}, {"id": 4, "flags": 1}])"));
    EXPECT_EQ(g.comm.GetActiveSetupId(), 4);
    // The observers hear of the changed list before the switch, so the new setup can already be
    // looked up when the switch arrives. In these texts the first number is the kind of change: 0
    // whole list, 1 new, 2 changed, 3 removed, 4 cleared. The second is the count.
    const std::vector<std::string> tail(g.recorder.events.end() - 2, g.recorder.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"setups 2 2", "switched 4"}));
    // A list cleared forgets the active setup; the same flag switches again.
    g.comm.SystemSetups().Clear(false);
    EXPECT_EQ(g.comm.GetActiveSetupId(), -1);
    g.Feed(AmBatch(0x100009, "systemsetup", R"([{"id": 4, "flags": 1}])"));
    EXPECT_EQ(g.recorder.events.back(), "switched 4");

    // The subscription: once while pending, then the last wanted id after the reply.
    g.sink.sent.clear();
    // Only the first call sends. While its reply is outstanding, 5 and then 6 merely replace the
    // wanted id, so 5 is never asked for.
    g.comm.SubscribeSystemSetup(3);
    g.comm.SubscribeSystemSetup(5);
    g.comm.SubscribeSystemSetup(6);
    ASSERT_EQ(g.sink.sent.size(), 1u);
    // The id 3 in four bytes, then twice the largest 64-bit value, 9223372036854775807, with its
    // high byte 7f last in little-endian order. The version checked next stays 0x100000A although
    // the greeting named the newer one.
    EXPECT_EQ(Hex(BodyOf(*g.sink.sent[0])), "03000000ffffffffffffff7fffffffffffffff7f");
    EXPECT_EQ(g.sink.sent[0]->GetVersion(), 0x100000Au);
    g.Feed(AmMessage(0x100007, std::string("\3\0\0\0", 4)));
    ASSERT_EQ(g.sink.sent.size(), 2u);
    EXPECT_EQ(Hex(BodyOf(*g.sink.sent[1]).substr(0, 4)), "06000000");
    g.Feed(AmMessage(0x100007, std::string("\6\0\0\0", 4)));
    EXPECT_EQ(g.comm.GetSubscribedSetupId(), 6);
    // Subscribing to the setup that is already subscribed sends nothing; the count stays at two.
    g.comm.SubscribeSystemSetup(6);
    EXPECT_EQ(g.sink.sent.size(), 2u);
    // A reply without its id subscribes nothing but ends the request: the next one goes out.
    g.comm.SubscribeSystemSetup(7);
    ASSERT_EQ(g.sink.sent.size(), 3u);
    EXPECT_NE(SdkLines([&] { g.Feed(AmMessage(0x100007, "")); }).find("has no setup id"), std::string::npos);
    EXPECT_EQ(g.comm.GetSubscribedSetupId(), -1);
    g.comm.SubscribeSystemSetup(8);
    ASSERT_EQ(g.sink.sent.size(), 4u);
    EXPECT_EQ(Hex(BodyOf(*g.sink.sent[3]).substr(0, 4)), "08000000");
    g.Feed(AmMessage(0x100007, std::string("\6\0\0\0", 4)));
    g.sink.sent.clear();

    // 0x100018 is handed on, not kept.
    g.Feed(AmBatch(0x100018, "systemsetup", "[]"));
    EXPECT_EQ(g.recorder.events.back(), "received 0");
    EXPECT_EQ(g.comm.SystemSetups().GetCount(), 1u);

    // An observer registered now hears the whole lists first: setups, then competitors.
    g.comm.SubscribeKind(true, AM_COMPETITORS);
    g.Feed(AmBatch(0x100031, "competitor", kTwoCompetitors));
    AmRecorder late;
    ASSERT_TRUE(g.comm.AddObserver(&late));
    // The late observer gets each list as a whole, kind 0, as if it had just arrived. It can build
    // its state from callbacks alone, whenever it registers.
    EXPECT_EQ(late.events, (std::vector<std::string>{"setups 0 1", "competitors 0 2"}));
    EXPECT_FALSE(g.comm.AddObserver(&late));

    // Not implemented, unknown context.
    lines = SdkLines([&] {
        g.Feed(AmMessage(0x100024, ""));
        g.Feed(AmBatch(0x100020, "log", "[]", 0x100000A, 9));
    });
    // Context 9 belongs to no event-data handle, because this client created none, so the log
    // batch has nowhere to go and is dropped with a line. The two lines end differently, one with
    // a carriage return, and the comparison is exact.
    EXPECT_EQ(lines,
              "Message 0x00100024 not implemented (0x0010 -> 0x0000)!\r\n"
              "[SDK] Received message 0x00100020 for unknown container (9)\n");
}

TEST(SdkAMCompetitors, IndexesFollowTheBatchesAndTheGuidRules)
{
    GreetedComm g;
    ASSERT_TRUE(g.comm.SubscribeKind(true, AM_COMPETITORS));
    EXPECT_EQ(g.sink.sent.back()->GetId(), 0x100031u);
    g.Feed(AmBatch(0x100031, "competitor", kTwoCompetitors));
    EXPECT_EQ(g.comm.FindTransponderOwner(500)->GetId(), 1u);
    EXPECT_EQ(g.comm.FindTransponderOwner(501)->GetId(), 1u);
    EXPECT_EQ(g.comm.FindTransponderOwner(600)->GetId(), 2u);
    EXPECT_EQ(g.comm.FindCompetitorByGuid(nullptr), nullptr);

    // Insert: the GUID rules; only received competitors are searched.
    std::string lines = SdkLines([&] {
        EXPECT_EQ(g.comm.InsertCompetitor(""), nullptr);
        EXPECT_EQ(g.comm.InsertCompetitor("g-1"), nullptr);
        // Both inserts give a handle and log nothing, since the first is still only a pending
        // change and is not among the received competitors.
        EXPECT_NE(g.comm.InsertCompetitor("twice"), nullptr);
        EXPECT_NE(g.comm.InsertCompetitor("twice"), nullptr);
        EXPECT_EQ(g.comm.UpdateCompetitor("nobody"), nullptr);
    });
    EXPECT_EQ(lines,
              "[SDK] The competitor should have a valid GUID.\n"
              "[SDK] The competitor GUID (g-1) is already in use.\n"
              "[SDK] The competitor GUID (nobody) is not found.\n");
    // Asking twice for the same competitor gives the same handle, so edits made through either
    // call end up in one pending change.
    CAMModifyCompetitor* edit = g.comm.UpdateCompetitor("g-1");
    EXPECT_EQ(g.comm.UpdateCompetitor("g-1"), edit);
    EXPECT_EQ(g.comm.FindCompetitorModify(edit), edit);
    EXPECT_TRUE(g.comm.DeleteCompetitor("g-2"));
    // Deletions are not merged in this way: the second call also succeeds and adds its own entry,
    // which makes the two counted below.
    EXPECT_TRUE(g.comm.DeleteCompetitor("g-2"));
    EXPECT_EQ(g.comm.Competitors().GetModifyVector().m_deleted.GetCount(), 2u);
    g.comm.DiscardChanges();
    EXPECT_TRUE(g.comm.Competitors().GetModifyVector().IsEmpty());

    // Two competitors with one number: the last changed wins; deleting either drops the number.
    g.Feed(AmBatch(0x100033, "competitor", R"([{"id": 2, "guid": "g-2", "maintransponder": 500, "flags": 1}])"));
    // Number 500 moves from competitor 1 to competitor 2, and 600, which competitor 2 no longer
    // has, is dropped.
    EXPECT_EQ(g.comm.FindTransponderOwner(500)->GetId(), 2u);
    EXPECT_EQ(g.comm.FindTransponderOwner(600), nullptr);
    // Competitor 2 is still held with number 500, but the deletion of competitor 1 removes the
    // entry by number, whoever owns it, so 500 finds nobody until another batch sets it again.
    g.Feed(AmBatch(0x100034, "competitor", R"([{"id": 1, "guid": "g-1", "maintransponder": 500, "flags": 1}])"));
    EXPECT_EQ(g.comm.FindTransponderOwner(500), nullptr);
    EXPECT_EQ(g.comm.FindTransponderOwner(501), nullptr);
    EXPECT_EQ(g.comm.FindCompetitorByGuid("g-1"), nullptr);

    // A changed GUID moves the index entry: the new text finds it, the old finds nothing.
    g.Feed(AmBatch(0x100033, "competitor", R"([{"id": 2, "guid": "renamed", "maintransponder": 0, "flags": 1}])"));
    EXPECT_EQ(g.comm.FindCompetitorByGuid("g-2"), nullptr);
    ASSERT_NE(g.comm.FindCompetitorByGuid("renamed"), nullptr);
    EXPECT_EQ(g.comm.FindCompetitorByGuid("renamed")->GetId(), 2u);
    // The main flag is set here, so it is the number itself that keeps it out: zero counts as no
    // transponder and gets no entry.
    EXPECT_EQ(g.comm.FindTransponderOwner(0), nullptr);
    // A deletion that brings other values still drops what was indexed.
    g.Feed(AmBatch(0x100034, "competitor", R"([{"id": 2, "guid": "other"}])"));
    // The entry was stored under "renamed" while the deletion says "other". The index is emptied
    // only if the removal uses the held values and not those in the message.
    EXPECT_EQ(g.comm.Competitors().GetGuidIndexSize(), 0u);
    EXPECT_EQ(g.comm.Competitors().GetTransponderIndexSize(), 0u);

    // A flag clear or an unset number is never found.
    g.Feed(AmBatch(0x100031, "competitor",
                   R"([{"id": 5, "guid": "a", "maintransponder": 700, "flags": 0},
                       {"id": 6, "guid": "b", "maintransponder": 4294967295, "flags": 1},
                       {"id": 7, "guid": "c", "backuptransponder": 800, "flags": 2}])"));
    // 700 has no flag, 4294967295 is the unset value even though its flag is set, and 800 is found
    // through the backup flag alone.
    EXPECT_EQ(g.comm.FindTransponderOwner(700), nullptr);
    EXPECT_EQ(g.comm.FindTransponderOwner(4294967295u), nullptr);
    EXPECT_EQ(g.comm.FindTransponderOwner(800)->GetId(), 7u);
    // A second full list rebuilds from scratch (a clear first).
    EXPECT_EQ(g.recorder.events.end()[-2], "competitors 4 0");

    // A new batch naming a held competitor brings it to its state and moves its entries; its
    // deletion then leaves nothing walked or found.
    g.Feed(AmBatch(0x100032, "competitor", R"([{"id": 7, "guid": "c2", "maintransponder": 900, "flags": 1}])"));
    EXPECT_EQ(g.comm.Competitors().GetCount(), 3u);
    EXPECT_EQ(g.comm.FindTransponderOwner(800), nullptr);
    EXPECT_EQ(g.comm.FindCompetitorByGuid("c"), nullptr);
    ASSERT_NE(g.comm.FindTransponderOwner(900), nullptr);
    // Both indexes must lead to the same object, so the held competitor was brought up to date
    // rather than stored a second time.
    EXPECT_EQ(g.comm.FindCompetitorByGuid("c2"), g.comm.FindTransponderOwner(900));
    g.Feed(AmBatch(0x100034, "competitor", R"([{"id": 7}])"));
    EXPECT_EQ(g.comm.Competitors().GetCount(), 2u);
    EXPECT_EQ(g.comm.FindTransponderOwner(900), nullptr);
    EXPECT_EQ(g.comm.FindCompetitorByGuid("c2"), nullptr);
    // The container itself keeps the position of the walk, since GetNext takes no argument. A
    // second walk started inside this loop would disturb it.
    for (CAMCompetitor* c = g.comm.Competitors().GetHead(); c != nullptr; c = g.comm.Competitors().GetNext())
        EXPECT_NE(c->GetId(), 7u);
}

// Competitors unsubscribed inside the callback of a removed batch: the removed one is deleted after
// the callback and the stop clears the table after the batch, its indexes with it.
TEST(SdkAMCompetitors, UnsubscribedInsideARemovedBatchLeavesNothing)
{
    struct SStopping : AmRecorder {
        std::function<void()> during;
        void OnCompetitorsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CAMCompetitor>& list) override
        {
            AmRecorder::OnCompetitorsChanged(kind, requestId, list);
            // The function is taken out before it is called. Unsubscribing notifies this same
            // observer again with the clear, and a function still in place would run a second time
            // from within itself.
            if (auto call = std::exchange(during, nullptr))
                call();
        }
    };
    GreetedComm g;
    SStopping stopping;
    g.comm.AddObserver(&stopping);
    g.comm.SubscribeKind(true, AM_COMPETITORS);
    g.Feed(AmBatch(0x100031, "competitor", kTwoCompetitors));
    stopping.events.clear();
    stopping.during = [&] { g.comm.SubscribeKind(false, AM_COMPETITORS); };
    g.Feed(AmBatch(0x100034, "competitor", R"([{"id": 1}])"));
    // The removal is reported with its one competitor first, and the clear follows only after that
    // batch is done. The list handed to the callback thus stays valid while the callback
    // unsubscribes.
    EXPECT_EQ(stopping.events, (std::vector<std::string>{"competitors 3 1", "competitors 4 0"}));
    EXPECT_EQ(g.comm.Competitors().GetCount(), 0u);
    EXPECT_EQ(g.comm.Competitors().GetGuidIndexSize(), 0u);
    EXPECT_EQ(g.comm.Competitors().GetTransponderIndexSize(), 0u);
    // The observer is declared after the client and so is destroyed before it. Removing it here
    // leaves the client no pointer to an object that is gone.
    g.comm.RemoveObserver(&stopping);
}

// Runs the transponder index at size against a plain Python model: the same list, the same two
// changes, then a thousand numbers asked of both.
TEST(SdkAMCompetitors, TenThousandOwnersEqualPython)
{
    GreetedComm g;
    g.comm.SubscribeKind(true, AM_COMPETITORS);
    const std::string list = AmScript("batch competitor 0x100000B generated:10000");
    g.Feed(AmMessage(0x100031, FromHex(list)));
    ASSERT_EQ(g.comm.Competitors().GetCount(), 10000u);
    // Then change and delete batches.
    g.Feed(AmBatch(0x100033, "competitor",
                   R"([{"id": 10, "guid": "guid-00010", "maintransponder": 200003, "flags": 1}])"));
    g.Feed(AmBatch(0x100034, "competitor", R"([{"id": 20, "guid": "guid-00020"}])"));
    std::string numbers = "[";
    std::vector<uint32_t> asked;
    for (uint32_t i = 0; i < 1000; ++i) {
        // Even steps ask around 100000 and odd ones around 200000, seven apart for each step: step
        // 2 asks 100014 and step 3 asks 200021.
        const uint32_t n = (i % 2 == 0 ? 100000 : 200000) + i * 7 % 10050;
        asked.push_back(n);
        numbers += (i ? "," : "") + std::to_string(n);
    }
    numbers += "]";
    // Applies the two batches above to Python's own list. Ids start at 1, so index 9 is competitor
    // 10 and index 19 is competitor 20. The backup is set to the unset value because the change
    // batch names none. The script sits in single quotes for the shell and may therefore hold only
    // double quotes.
    const std::string script =
        "import sys, json; sys.path.insert(0, \"" + std::string(RAVELO_SOURCE_DIR) +
        "/tests/sdk/appliance\"); import am; c = am.generated(10000); c[9] = dict(c[9], maintransponder=200003, "
        "backuptransponder=4294967295, flags=1); del c[19]; print(json.dumps(am.owners(c, " +
        numbers + ")))";
    std::string output;
    ASSERT_EQ(RunCommand("python3 -c '" + script + "'", output), 0);
    auto expected = ParseJson(output);
    ASSERT_TRUE(expected.has_value());
    for (uint32_t i = 0; i < asked.size(); ++i) {
        CAMCompetitor* owner = g.comm.FindTransponderOwner(asked[i]);
        // -1 stands for no owner in Python's answer. The id is widened to 64 bits so that no
        // unsigned id can be mistaken for it.
        ASSERT_EQ(owner == nullptr ? -1 : static_cast<int64_t>(owner->GetId()), (*expected)[i].asInt64()) << asked[i];
    }
}

// A client greeted at the older version must also send its changes in that version, or a server
// that knows only the older layout would misread the record.
TEST(SdkAMCompetitors, LegacyListsAndCommitsAtTheOlderVersion)
{
    GreetedComm g(10, 0x100000A);
    g.comm.SubscribeKind(true, AM_COMPETITORS);
    g.Feed(
        AmBatch(0x100031, "competitor", R"([{"id": 3, "guid": "old", "maintransponder": 9, "flags": 1}])", 0x100000A));
    ASSERT_NE(g.comm.FindTransponderOwner(9), nullptr);
    CAMModifyCompetitor* edit = g.comm.UpdateCompetitor("old");
    ASSERT_NE(edit, nullptr);
    std::strcpy(edit->m_block->lastname, "Quist");
    // Drops the requests sent by the greeting and the subscription, so that the commit is the only
    // message counted below.
    g.sink.sent.clear();
    g.comm.CommitChanges(4);
    ASSERT_EQ(g.sink.sent.size(), 1u);
    EXPECT_EQ(g.sink.sent[0]->GetId(), 0x100033u);
    EXPECT_EQ(g.sink.sent[0]->GetVersion(), 0x100000Au);
    EXPECT_TRUE(g.sink.sent[0]->IsFinal());
    // The commit sends the whole record and not just the edited name: the GUID, the number and the
    // flags go along as they were received.
    const std::string expected = AmScript(
        R"(batch competitor 0x100000A '[{"id": 3, "guid": "old", "maintransponder": 9, "flags": 1, "lastname": "Quist", "utcbegintime": 9223372036854775807}]')");
    EXPECT_EQ(Hex(BodyOf(*g.sink.sent[0])), expected);
}

namespace {

struct EventRecorder : CAMEventDataObserver {
    std::vector<std::string> events;
    std::function<void()> during;
    void OnLogsChanged(uint32_t kind, uint32_t, const CCursorVector<CLog>& logs) override
    {
        events.push_back("logs " + std::to_string(kind) + " " + std::to_string(logs.GetCount()));
        // Runs after the event is recorded, so the order in the list stays true even when the
        // function causes further events. It is not taken out first: it runs again for each log
        // notification until the test resets it.
        if (during)
            during();
    }
    void OnClientSessionsChanged(uint32_t kind, uint32_t, const CCursorVector<CAMClientSession>& s) override
    {
        events.push_back("sessions " + std::to_string(kind) + " " + std::to_string(s.GetCount()));
    }
};

}  // namespace

TEST(SdkAMEventData, LogsAndSessionsByContext)
{
    GreetedComm g;
    CAMEventData* first = g.comm.CreateEventData();
    CAMEventData* data = g.comm.CreateEventData();
    // Handles are numbered from 0 in the order they are created. The number is also the context id
    // in their messages, and it decides which handle receives a batch.
    EXPECT_EQ(first->GetId(), 0u);
    EXPECT_EQ(data->GetId(), 1u);
    EventRecorder recorder;
    ASSERT_TRUE(data->AddObserver(&recorder));
    EXPECT_FALSE(data->AddObserver(&recorder));
    data->Configure(100, 200, CParameters());
    g.sink.sent.clear();
    ASSERT_TRUE(data->SubscribeLogs(true, true));
    ASSERT_EQ(g.sink.sent.size(), 1u);
    EXPECT_EQ(g.sink.sent[0]->GetId(), 0x100020u);
    EXPECT_EQ(g.sink.sent[0]->GetContextId(), 1u);
    // These 25 bytes are an unset word, the begin 100 (0x64) and the end 200 (0xc8) in eight bytes
    // each, another unset word, and the switch byte 01 for on.
    EXPECT_EQ(Hex(BodyOf(*g.sink.sent[0])).substr(0, 50), "ffffffff6400000000000000c800000000000000ffffffff01");

    std::string lines =
        SdkLines([&] { g.Feed(AmBatch(0x100020, "log", R"([{"id": 1}, {"id": 2}, {"id": 3}])", 0x100000A, 1)); });
    EXPECT_EQ(lines, "[SDK] All data (  3 items, 'log-item') has been received.\n");
    g.Feed(AmBatch(0x100021, "log", R"([{"id": 4, "message": "late"}])", 0x100000A, 1));
    g.Feed(AmBatch(0x100025, "session", R"([{"id": 1}])", 0x100000A, 1));
    // A changed session that is not held stays out.
    g.Feed(AmBatch(0x100027, "session", R"([{"id": 9}])", 0x100000A, 1));
    // There is no event for the changed session 9: it is not held, so the message changes nothing
    // and the observer hears nothing.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"logs 0 3", "logs 1 1", "sessions 0 1"}));
    recorder.events.clear();
    EXPECT_EQ(data->ClientSessions().Find(9), nullptr);
    EXPECT_EQ(data->Logs().GetCount(), 4u);
    // A handle configured from inside its own notification keeps what it has.
    recorder.during = [&] { data->Configure(0, 1, CParameters()); };
    g.Feed(AmBatch(0x100021, "log", R"([{"id": 5}])", 0x100000A, 1));
    recorder.during = nullptr;
    // Configure was called while the handle was notifying. Had it taken effect, the logs would
    // have been cleared; instead there are five and the subscription stands.
    EXPECT_EQ(data->Logs().GetCount(), 5u);
    EXPECT_TRUE(data->Logs().IsSubscribed());
    // Another full list clears first.
    g.Feed(AmBatch(0x100020, "log", R"([{"id": 7}])", 0x100000A, 1));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"logs 1 1", "logs 4 0", "logs 0 1"}));

    // Deleting sends the stop of the wanted list.
    g.sink.sent.clear();
    EXPECT_TRUE(g.comm.DeleteEventData(1));
    ASSERT_EQ(g.sink.sent.size(), 1u);
    // Characters 48 and 49 are the 25th byte, the same switch that was 01 when the logs were
    // subscribed; 00 asks the server to stop.
    EXPECT_EQ(Hex(BodyOf(*g.sink.sent[0])).substr(48, 2), "00");
    EXPECT_FALSE(g.comm.DeleteEventData(1));
}

using SdkAMEventDataDeathTest = testing::Test;

TEST(SdkAMEventDataDeathTest, ClearingWhileNotifyingEndsTheProcess)
{
    // In this style the child process starts the test program afresh and runs only this test,
    // instead of going on from a copy of the current process with whatever threads it has.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text is looked for in what the dying child writes to its error stream. The log
    // must be sent there first, inside the block, because only the child runs it.
    EXPECT_DEATH(
        {
            SetSdkLogToStderr(true);
            GreetedComm g;
            CAMEventData* data = g.comm.CreateEventData();
            EventRecorder recorder;
            data->AddObserver(&recorder);
            // The callback lets a greeting through, which clears the handle.
            recorder.during = [&] { g.Feed(AmMessage(CAMComm::kGreeting, std::string(8, '\0'))); };
            g.Feed(AmBatch(0x100020, "log", R"([{"id": 1}])", 0x100000A, 0));
        },
        "Attempt to clear event-data handle while handling notifications in message-queue");
}

TEST(SdkAMLifecycle, ResetsRestartsAndTheDatabaseRecords)
{
    struct Case {
        uint32_t id;
        std::vector<std::string> events;
    };
    // A restart is heard as a restart followed by a reset, a module reset as the reset alone. In
    // both cases the clear of the setups comes last.
    for (const Case& c : {Case{CAMComm::kModuleReset, {"reset"}}, Case{CAMComm::kRestart, {"restart", "reset"}}}) {
        GreetedComm g;
        g.Feed(AmBatch(0x100009, "systemsetup", R"([{"id": 3, "flags": 1}])"));
        g.recorder.events.clear();
        g.Feed(AmMessage(c.id, ""));
        std::vector<std::string> expected = c.events;
        expected.push_back("setups 4 0");
        EXPECT_EQ(g.recorder.events, expected);
        EXPECT_EQ(g.comm.GetConnectionId(), -1);
        EXPECT_EQ(g.comm.GetActiveSetupId(), -1);
        // The rights go with the connection: the level was set earlier, but after a reset even
        // reading is refused until the next greeting.
        EXPECT_FALSE(g.comm.IsAllowed(AM_SYSTEM_SETUPS, AM_READ));
    }

    struct StatusRecorder : AmRecorder {
        std::vector<uint32_t> kinds;
        void OnDatabaseIndexStatusChanged(uint32_t kind, uint32_t, const CAMDatabaseIndexStatus* status) override
        {
            kinds.push_back(kind);
            // The status is null exactly when the kind is 4, the clear. An observer must look at
            // the kind before it uses the pointer.
            EXPECT_EQ(kind == 4, status == nullptr);
        }
    };
    RecordingSink sink;
    CAMComm comm(&sink);
    StatusRecorder recorder;
    comm.AddObserver(&recorder);
    // Wanted before the greeting: asked for by it.
    EXPECT_FALSE(comm.SubscribeKind(true, AM_DATABASE));
    // The greeting sends its usual two requests, for the zones and the setups, and then the one
    // that was only noted before, which makes three.
    comm.OnMessage(AmMessage(CAMComm::kGreeting, std::string(8, '\0')).release());
    ASSERT_EQ(sink.sent.size(), 3u);
    EXPECT_EQ(sink.sent[2]->GetId(), 0x100101u);
    // Built like the log request: an unset word, two 64-bit limits, here both at their largest
    // value, a word of zero, the switch byte 01 and eight more zero bytes.
    EXPECT_EQ(Hex(BodyOf(*sink.sent[2])), "ffffffffffffffffffffff7fffffffffffffff7f00000000010000000000000000");
    // The database is already subscribed, so the second call has nothing to send and says so with
    // false.
    EXPECT_FALSE(comm.SubscribeKind(true, AM_DATABASE));
    comm.OnMessage(AmMessage(0x100101, std::string(264, 'a')).release());
    // The second status replaces the first in place. It reaches the observer as kind 2, a change,
    // where the first came as kind 1.
    comm.OnMessage(AmMessage(0x100101, std::string(264, 'b')).release());
    EXPECT_EQ(comm.Database().GetIndexStatus()->m_block[0], 'b');
    comm.OnMessage(
        AmMessage(
            0x100100,
            FromHex(AmScript(
                R"(batch database 0x100000A '[{"id": 1, "data": "0102030405060708090a0b0c"}, {"id": 2, "data": "ffffffffffffffffffffffff"}]')")))
            .release());
    comm.OnMessage(
        AmMessage(0x100100,
                  FromHex(AmScript(R"(batch database 0x100000A '[{"id": 2, "data": "0102030405060708090a0b0c"}]')")))
            .release());
    // A record the message leaves out keeps its entry with zero data.
    ASSERT_NE(comm.Database().FindInfo(1), nullptr);
    EXPECT_EQ(comm.Database().FindInfo(1)->m_block.data[0], 0);
    // Record 2 was all ff after the first message and now ends in the 0c of the second one, so a
    // record named again takes the new data.
    EXPECT_EQ(comm.Database().FindInfo(2)->m_block.data[11], 0x0c);
    comm.OnModuleStopped();
    // The third entry comes from the stop of the module, which clears the status and passes null.
    EXPECT_EQ(recorder.kinds, (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_EQ(recorder.events.back(), "reset");
}
