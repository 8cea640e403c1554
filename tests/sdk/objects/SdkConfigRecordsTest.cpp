// The hardware configuration records: block layouts, golden binary forms of every kind at each side
// of the layout switch (from tests/sdk/appliance/records.py, packed from the record tables), bounded
// reads, the named and JSON forms, defaults, clamps, user data and edit handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "sdk/core/Message.h"
#include "sdk/objects/HMHardwareManagerSettings.h"
#include "sdk/objects/ObjectJson.h"
#include "tests/sdk/support/ConfigRecordKinds.h"
#include "tests/sdk/support/ScriptJson.h"
#include "tests/sdk/support/WireScript.h"
#include "tests/support/Command.h"
#include "tests/support/TempFolder.h"

#define RECORD_SIZE(type, size) static_assert(sizeof(type) == (size), #type);
#define RECORD_AT(type, member, offset, width)                            \
    static_assert(offsetof(type, member) == (offset), #type "." #member); \
    static_assert(sizeof(type::member) == (width), #type "." #member);
#include "tests/sdk/support/RecordLayout.h"

namespace quelto {
namespace {

using ravelo::test::BodyBytes;
using ravelo::test::FromHex;
using ravelo::test::Hex;
using ravelo::test::SConfigKind;

const Json::Value& Goldens() { return ravelo::test::RecordGoldens("goldens"); }

uint64_t Number(const Json::Value& value)
{
    return value.isString() ? std::stoull(value.asString()) : value.asUInt64();
}

const SConfigKind& KindOf(const Json::Value& entry)
{
    const SConfigKind* kind = ravelo::test::FindConfigKind(entry["kind"].asString());
    if (kind == nullptr)
        throw std::runtime_error("no kind " + entry["kind"].asString());
    return *kind;
}

std::unique_ptr<CTTObject> Make(const SConfigKind& kind, const Json::Value& keys)
{
    return kind.make(static_cast<uint32_t>(keys[0].asUInt64()), keys[1].asUInt64());
}

std::string BlockBytes(const SConfigKind& kind, CTTObject& object)
{
    const auto block = kind.block(object);
    return std::string(reinterpret_cast<const char*>(block.data()), block.size());
}

void SetBlock(const SConfigKind& kind, CTTObject& object, const std::string& bytes)
{
    const auto block = kind.block(object);
    ASSERT_EQ(bytes.size(), block.size()) << kind.name;
    std::memcpy(block.data(), bytes.data(), block.size());
}

void SetExtras(CHMRecordExtras& extras, const Json::Value& given)
{
    extras.m_databaseid = static_cast<uint32_t>(given["databaseid"].asUInt64());
    extras.m_utcbegintime = given["utcbegintime"].asInt64();
    extras.m_utcendtime = given["utcendtime"].asInt64();
    for (const std::string& key : given["userdata"].getMemberNames())
        extras.AddUserData(key.c_str(), given["userdata"][key].asCString());
}

void SetDeviceData(CHMDevice& device, const Json::Value& given)
{
    SHMDeviceData& data = device.Data();
    data.gateway = given["gateway"].asUInt();
    data.dnsserver = given["dnsserver"].asUInt();
    for (int i = 0; i < 4; ++i)
        data.words[i] = given["word" + std::to_string(i)].asUInt();
    data.leapsecondswhen = given["leapsecondswhen"].asInt64();
    data.leapsecondsbefore = static_cast<uint8_t>(given["leapsecondsbefore"].asUInt());
    data.leapsecondsafter = static_cast<uint8_t>(given["leapsecondsafter"].asUInt());
    data.rtcoffset = given["rtcoffset"].asInt64();
    data.tcxoadjustment = static_cast<uint16_t>(given["tcxoadjustment"].asUInt());
    device.SetSyncMethodLock(given["lock"].asBool());
    for (const Json::Value& entry : given["settings"])
        device.Settings().Set(entry[0].asUInt(), entry[1].asInt64());
}

bool SameExtras(const CHMRecordExtras& a, const CHMRecordExtras& b)
{
    return a.m_databaseid == b.m_databaseid && a.m_utcbegintime == b.m_utcbegintime &&
           a.m_utcendtime == b.m_utcendtime && a.m_userData.Texts() == b.m_userData.Texts();
}

bool SameDeviceData(const SHMDeviceData& a, const SHMDeviceData& b)
{
    return a.gateway == b.gateway && a.dnsserver == b.dnsserver &&
           std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words)) &&
           a.leapsecondswhen == b.leapsecondswhen && a.leapsecondsbefore == b.leapsecondsbefore &&
           a.leapsecondsafter == b.leapsecondsafter && a.rtcoffset == b.rtcoffset &&
           a.tcxoadjustment == b.tcxoadjustment;
}

// A message of the version holding bytes, its cursor at the start.
std::unique_ptr<CMessage> Holding(uint32_t version, const std::string& bytes)
{
    auto message = std::make_unique<CMessage>(0x30041, 3, 0, version);
    message->WriteBlock(bytes.data(), bytes.size());
    message->Rewind();
    return message;
}

// What a batch reader does: the key words, then the object reads the rest.
void ReadKeys(const SConfigKind& kind, CTTBuffer& buffer, uint32_t& systemSetupId, uint64_t& id)
{
    buffer.Read(systemSetupId);
    if (kind.wideKey) {
        buffer.Read(id);
    } else {
        uint32_t narrow = 0;
        buffer.Read(narrow);
        id = narrow;
    }
}

TEST(SdkConfigRecords, GoldenRecordsWriteAndReadByteForByte)
{
    const Json::Value& records = Goldens()["records"];
    ASSERT_GT(records.size(), 0u) << "records.py goldens gave nothing";
    for (const Json::Value& entry : records) {
        const SConfigKind& kind = KindOf(entry);
        const uint32_t version = entry["version"].asUInt();
        SCOPED_TRACE(kind.name + " version " + std::to_string(version));
        auto written = Make(kind, entry["keys"]);
        SetBlock(kind, *written, FromHex(entry["block"].asString()));
        if (kind.extras(*written) != nullptr)
            SetExtras(*kind.extras(*written), entry["extras"]);
        if (entry.isMember("device"))
            SetDeviceData(dynamic_cast<CHMDevice&>(*written), entry["device"]);
        CMessage out(0x30041, 3, 0, version);
        written->Serialize(out, false);
        EXPECT_EQ(Hex(BodyBytes(out)), entry["wire"].asString());

        auto in = Holding(version, FromHex(entry["wire"].asString()));
        uint32_t systemSetupId = 0;
        uint64_t id = 0;
        ReadKeys(kind, *in, systemSetupId, id);
        EXPECT_EQ(id, entry["keys"][1].asUInt64());
        auto read = Make(kind, entry["read_keys"]);
        read->Serialize(*in, true);
        EXPECT_FALSE(in->IsReadFailed());
        EXPECT_TRUE(in->AtEnd());
        EXPECT_EQ(Hex(BlockBytes(kind, *read)), entry["read_block"].asString());
        if (entry.isMember("device")) {
            // The device carries no user data in its binary form.
            const auto& a = dynamic_cast<CHMDevice&>(*read);
            const auto& b = dynamic_cast<CHMDevice&>(*written);
            CHMDevice expected(0, 0);
            SetDeviceData(expected, entry["read_device"]);
            EXPECT_EQ(a.Extras().m_databaseid, b.Extras().m_databaseid);
            EXPECT_EQ(a.Extras().m_utcbegintime, b.Extras().m_utcbegintime);
            EXPECT_EQ(a.Extras().m_utcendtime, b.Extras().m_utcendtime);
            EXPECT_TRUE(SameDeviceData(a.Data(), expected.Data()));
            EXPECT_EQ(a.IsSyncMethodLocked(), expected.IsSyncMethodLocked());
            EXPECT_EQ(a.Settings().Values(), expected.Settings().Values());
        } else if (kind.extras(*read) != nullptr) {
            EXPECT_TRUE(SameExtras(*kind.extras(*read), *kind.extras(*written)));
        }
    }
}

// Text members that arrive full, with no terminator, read back cut to their width minus one.
TEST(SdkConfigRecords, FullTextsReadBackTerminated)
{
    struct SText {
        size_t offset, width;
    };
#define TEXT_MEMBER(Block, member) \
    SText { offsetof(Block, member), sizeof(Block::member) }
    const std::map<std::string, std::vector<SText>> cases = {
        {"loop", {TEXT_MEMBER(kor_loop, name), TEXT_MEMBER(kor_loop, description)}},
        {"looppreset", {TEXT_MEMBER(kor_looppreset, name), TEXT_MEMBER(kor_looppreset, description)}},
        {"rfbasestation", {TEXT_MEMBER(kor_rfbasestation, name), TEXT_MEMBER(kor_rfbasestation, description)}},
        {"rfbasestationgroup",
         {TEXT_MEMBER(kor_rfbasestationgroup, name), TEXT_MEMBER(kor_rfbasestationgroup, description)}},
        {"ioterminal", {TEXT_MEMBER(kor_ioterminal, name), TEXT_MEMBER(kor_ioterminal, description)}},
        {"rftransponder", {TEXT_MEMBER(kor_rftransponder, label)}},
        {"transponder", {TEXT_MEMBER(kor_transponder, label)}},
        {"transpondergroup", {TEXT_MEMBER(kor_transpondergroup, name), TEXT_MEMBER(kor_transpondergroup, description)}},
        {"device", {TEXT_MEMBER(kor_device, name)}},
    };
#undef TEXT_MEMBER
    ASSERT_EQ(cases.size(), ravelo::test::ConfigKinds().size());
    for (const SConfigKind& kind : ravelo::test::ConfigKinds()) {
        SCOPED_TRACE(kind.name);
        auto written = kind.make(5, 7);
        std::span<uint8_t> block = kind.block(*written);
        std::fill(block.begin(), block.end(), uint8_t{'A'});
        CMessage out(0x30041, 3, 0, 0x1000045);
        written->Serialize(out, false);
        auto in = Holding(0x1000045, BodyBytes(out));
        uint32_t systemSetupId = 0;
        uint64_t id = 0;
        ReadKeys(kind, *in, systemSetupId, id);
        auto read = kind.make(5, 7);
        read->Serialize(*in, true);
        ASSERT_FALSE(in->IsReadFailed());
        const auto* bytes = reinterpret_cast<const char*>(kind.block(*read).data());
        for (const SText& text : cases.at(kind.name))
            EXPECT_EQ(strnlen(bytes + text.offset, text.width), text.width - 1) << "at " << text.offset;
    }
}

// A record cut anywhere leaves the reading object as it was and the message failed, which is what
// its batch reader tests.
TEST(SdkConfigRecords, CutRecordsLeaveTheObjectUnchanged)
{
    for (const Json::Value& entry : Goldens()["records"]) {
        const SConfigKind& kind = KindOf(entry);
        const uint32_t version = entry["version"].asUInt();
        const std::string wire = FromHex(entry["wire"].asString());
        const size_t keys = kind.wideKey ? 12 : 8;
        for (size_t cut = keys; cut < wire.size(); ++cut) {
            auto in = Holding(version, wire.substr(0, cut));
            in->Skip(keys);
            auto read = Make(kind, entry["read_keys"]);
            auto fresh = Make(kind, entry["read_keys"]);
            if (kind.extras(*read) != nullptr)
                kind.extras(*read)->AddUserData("before", "the read");
            read->Serialize(*in, true);
            ASSERT_TRUE(in->IsReadFailed()) << kind.name << " " << version << " cut at " << cut;
            ASSERT_EQ(BlockBytes(kind, *read), BlockBytes(kind, *fresh)) << kind.name << " cut at " << cut;
            if (kind.extras(*read) != nullptr) {
                const CHMRecordExtras& extras = *kind.extras(*read);
                ASSERT_EQ(extras.m_databaseid, 0u);
                ASSERT_EQ(extras.m_userData.GetValue("before"), "the read") << kind.name << " cut at " << cut;
            }
        }
    }
}

TEST(SdkConfigRecords, HardwareManagerSettingsCarryTheirWords)
{
    const Json::Value& golden = Goldens()["settings"];
    CHMHardwareManagerSettings fresh;
    for (int i = 0; i < CHMHardwareManagerSettings::kWordCount; ++i)
        EXPECT_EQ(fresh.m_words[i], Goldens()["settings_defaults"][i].asInt()) << "word " << i;
    EXPECT_STREQ(fresh.GetTypeName(), "ttobject");

    auto in = Holding(0x1000045, FromHex(golden["wire"].asString()));
    in->Skip(4);
    CHMHardwareManagerSettings read(99);
    read.Serialize(*in, true);
    ASSERT_TRUE(in->AtEnd() && !in->IsReadFailed());
    for (int i = 0; i < CHMHardwareManagerSettings::kWordCount; ++i)
        EXPECT_EQ(read.m_words[i], golden["words"][i].asInt()) << "word " << i;
    CMessage out(0x30069, 3, 0, 0x1000045);
    read.Serialize(out, false);
    EXPECT_EQ(Hex(BodyBytes(out)), golden["wire"].asString());

    auto cut = Holding(0x1000045, FromHex(golden["wire"].asString()).substr(4, 100));
    CHMHardwareManagerSettings unchanged;
    unchanged.Serialize(*cut, true);
    EXPECT_TRUE(cut->IsReadFailed());
    EXPECT_EQ(unchanged.m_words[2], 60);
}

TEST(SdkConfigRecords, JsonFromCallersReadsIntoTheEditableFields)
{
    for (const Json::Value& entry : Goldens()["json"]) {
        const SConfigKind& kind = KindOf(entry);
        auto object = Make(kind, entry["keys"]);
        const std::string text = entry["text"].asString();
        ASSERT_TRUE(ObjectFromJson(*object, text.c_str(), text.size())) << kind.name;
        EXPECT_EQ(Hex(BlockBytes(kind, *object)), entry["block"].asString()) << kind.name;
        if (kind.extras(*object) != nullptr) {
            EXPECT_EQ(kind.extras(*object)->m_databaseid, 0u) << kind.name << ": extras are never read back";
        }
    }
    CHMLoop loop(1, 2);
    EXPECT_FALSE(ObjectFromJson(loop, "{\"name\": \"cut", 12));
    EXPECT_FALSE(ObjectFromJson(loop, nullptr, 0));
    EXPECT_STREQ(loop.m_block.name, "");
}

TEST(SdkConfigRecords, JsonWithTheInterfaceMasks)
{
    for (const Json::Value& entry : Goldens()["to_json"]) {
        const SConfigKind& kind = KindOf(entry);
        auto object = Make(kind, entry["keys"]);
        SetBlock(kind, *object, FromHex(entry["block"].asString()));
        SetExtras(*kind.extras(*object), entry["extras"]);
        SCOPED_TRACE(kind.name + " flags " +
                     std::to_string(kind.block(*object)[kind.name == "rftransponder" ? 12 : 8]));
        EXPECT_EQ(kind.jsonMask(*object), Number(entry["mask"]));
        char buffer[4096];
        ASSERT_TRUE(ObjectToJson(*object, kind.jsonMask(*object), buffer, sizeof buffer));
        Json::Value parsed;
        std::istringstream(buffer) >> parsed;
        EXPECT_EQ(parsed, entry["fields"]) << buffer;
        for (const char* extra : {"databaseid", "utcbegintime", "utcendtime", "userdata"})
            EXPECT_FALSE(parsed.isMember(extra)) << extra;
    }
}

// The loop's JSON under the interface's mask, as a C caller gets it, read by Python's own parser.
TEST(SdkConfigRecords, LoopJsonParsesWithPython)
{
    CHMLoop loop(3, 8);
    std::strcpy(loop.m_block.name, "Finish \"A\"\\");
    loop.Extras().AddUserData("colour", "red");
    char buffer[2048];
    ASSERT_TRUE(ObjectToJson(loop, CHMLoop::kJsonMask, buffer, sizeof buffer));
    for (const char* extra : {"databaseid", "utcbegintime", "utcendtime", "userdata", "statusflags", "looptrigger0"})
        EXPECT_EQ(std::strstr(buffer, extra), nullptr) << extra;
    ravelo::test::TempFolder folder("records");
    std::ofstream(folder.File("loop.json")) << buffer;
    std::string output;
    EXPECT_EQ(ravelo::test::RunCommand("python3 -m json.tool '" + folder.File("loop.json") + "'", output), 0) << buffer;
    EXPECT_NE(output.find("\"name\": \"Finish \\\"A\\\"\\\\\""), std::string::npos) << output;

    // A short buffer takes the first length - 1 bytes of the text.
    char short_buffer[16];
    ASSERT_TRUE(ObjectToJson(loop, CHMLoop::kJsonMask, short_buffer, sizeof short_buffer));
    EXPECT_EQ(std::string(short_buffer), std::string(buffer, 15));
    EXPECT_FALSE(ObjectToJson(loop, CHMLoop::kJsonMask, short_buffer, 0));
}

TEST(SdkConfigRecords, ConstructionDefaults)
{
    const CHMLoop loop(3, 8);
    EXPECT_EQ(loop.m_block.id, 8u);
    EXPECT_EQ(loop.m_block.systemsetupid, 3u);
    EXPECT_EQ(loop.m_block.order, 0xFFFFFFFFu);
    for (int32_t coordinate :
         {loop.m_block.latitude0, loop.m_block.latitude1, loop.m_block.longitude0, loop.m_block.longitude1})
        EXPECT_EQ(coordinate, INT32_MAX);
    for (uint32_t trigger : loop.m_block.looptrigger)
        EXPECT_EQ(trigger, 0xFFFFFFFFu);
    EXPECT_EQ(loop.m_block.squelch, 57036);
    EXPECT_EQ(loop.m_block.gatetime, 250);
    EXPECT_EQ(loop.GetUtcBeginTime(), INT64_MAX);
    EXPECT_EQ(loop.GetUtcEndTime(), INT64_MAX);

    const CHMIOTerminal terminal(3, 9);
    EXPECT_EQ(terminal.m_block.toggle1period, 500);
    EXPECT_EQ(terminal.m_block.toggle2period, 250);
    EXPECT_EQ(terminal.m_block.wirelessinputholdoff, 80);
    for (uint16_t holdoff : terminal.m_block.inputholdoff)
        EXPECT_EQ(holdoff, 40);
    for (uint8_t flags : terminal.m_block.ioflags)
        EXPECT_EQ(flags, 3);

    const CHMDevice device(3, 0x1122334455667788);
    EXPECT_EQ(device.m_block.loopid, 0xFFFFFFFFu);
    EXPECT_EQ(device.m_block.syncmethod, 1);
    EXPECT_EQ(device.Data().leapsecondswhen, 0xFFFFFFFF);
    EXPECT_EQ(device.Data().leapsecondsbefore, 0xFF);
    EXPECT_FALSE(device.IsSyncMethodLocked());

    struct Name {
        const CTTObject& object;
        const char* type;
    };
    const CHMLoopPreset preset(3, 1);
    const CHMRFBaseStationGroup group(3, 1);
    for (const Name& n : {Name{loop, "loop"}, Name{terminal, "ioterminal"}, Name{device, "device"},
                          Name{preset, "looppreset"}, Name{group, "rfbasestationgroup"}})
        EXPECT_STREQ(n.object.GetTypeName(), n.type);
    EXPECT_EQ(preset.m_block.gatetime, 0);
}

TEST(SdkConfigRecords, DefaultLabels)
{
    struct Case {
        uint32_t id;
        const char* rfLabel;
        const char* label;
    };
    const Case cases[] = {
        {0, "", ""},
        {0xFFFFFFFF, "", ""},
        {1234, "1234", "1234"},
        {0x6000000 + (3 * 15 + 10) * 100000 + 1234, "106164530", "HT-01234"},
        {0x5FFFFFF, "100663295", "100663295"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(CHMRFTransponder(1, c.id).m_block.label, c.rfLabel) << c.id;
        EXPECT_STREQ(CHMTransponder(1, c.id).m_block.label, c.label) << c.id;
    }
}

TEST(SdkConfigRecords, BinaryReadsClampOutOfRangeValues)
{
    struct Case {
        uint32_t version;
        uint32_t twowayid;
        uint8_t mode;
        uint32_t twowayidRead;
        uint8_t modeRead;
    };
    // The older loop layout carries the two-way id unclamped.
    const Case cases[] = {
        {0x1000045, 63, 2, 63, 2}, {0x1000045, 64, 3, 0, 0}, {0x1000043, 0xFFFFFFFF, 255, 0, 0},
        {0x1000042, 64, 3, 64, 0}, {0x1000045, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CHMLoop loop(1, 2);
        loop.m_block.twowayid = c.twowayid;
        CHMRFBaseStation station(1, 2);
        station.m_block.mode = c.mode;
        CMessage message(0x30041, 3, 0, c.version);
        loop.Serialize(message, false);
        station.Serialize(message, false);
        message.Rewind();
        CHMLoop loopRead(1, 2);
        CHMRFBaseStation stationRead(1, 2);
        message.Skip(8);
        loopRead.Serialize(message, true);
        message.Skip(8);
        stationRead.Serialize(message, true);
        ASSERT_TRUE(message.AtEnd() && !message.IsReadFailed());
        EXPECT_EQ(loopRead.m_block.twowayid, c.twowayidRead) << c.twowayid << " at " << c.version;
        EXPECT_EQ(stationRead.m_block.mode, c.modeRead) << int(c.mode) << " at " << c.version;
    }
}

TEST(SdkConfigRecords, LegacyDeviceDerivesSupportAndLeapCounts)
{
    struct Case {
        uint32_t type;
        uint8_t leapBefore;
        uint8_t supportRead;
    };
    for (const Case c : {Case{50, 18, 1}, Case{7, 0, 3}, Case{51, 255, 3}}) {
        CHMDevice device(3, 77);
        device.m_block.type = c.type;
        device.m_block.supportflags = 9;
        device.m_block.rfbasestationid = 5;
        device.Data().leapsecondsbefore = c.leapBefore;
        CMessage message(0x30041, 3, 0, 0x1000042);
        device.Serialize(message, false);
        ASSERT_EQ(message.GetBodyLength(), 236u);
        int64_t travelled = 0;
        message.SetCursor(220);
        message.Read(travelled);
        EXPECT_EQ(travelled, int64_t{c.leapBefore} * 1000000);
        message.SetCursor(12);
        CHMDevice read(3, 77);
        read.Serialize(message, true);
        ASSERT_TRUE(message.AtEnd() && !message.IsReadFailed());
        EXPECT_EQ(read.m_block.supportflags, c.supportRead) << c.type;
        EXPECT_EQ(read.Data().leapsecondsbefore, c.leapBefore);
        EXPECT_EQ(read.m_block.rfbasestationid, 0xFFFFFFFFu) << "not in the legacy layout";
    }
}

TEST(SdkConfigRecords, NamedFormsCutTextsAndKeepWhatIsAbsent)
{
    struct Case {
        const char* json;
        const char* name;
        uint16_t gatetime;
        uint32_t order;
    };
    const Case cases[] = {
        {R"({"name": "ABCDEFGHIJKLMNOPQRST"})", "ABCDEFGHIJKLMNO", 250, 0xFFFFFFFF},
        {R"({"name": ""})", "", 250, 0xFFFFFFFF},
        {R"({"gatetime": "70000", "order": "7"})", "kept", 70000 & 0xFFFF, 7},
        {R"({"gatetime": "x", "order": null, "name": null})", "kept", 250, 0xFFFFFFFF},
        {R"j({"gatetime": "(NULL)", "order": "-1"})j", "kept", 250, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        CHMModifyLoop handle;
        std::strcpy(handle.m_block->name, "kept");
        ASSERT_TRUE(ObjectFromJson(handle.GetObject(), c.json, std::strlen(c.json))) << c.json;
        EXPECT_STREQ(handle.m_block->name, c.name) << c.json;
        EXPECT_EQ(handle.m_block->gatetime, c.gatetime) << c.json;
        EXPECT_EQ(handle.m_block->order, c.order) << c.json;
    }

    // The device's name keeps its first 31 characters; its 64-bit id reads whole.
    CHMDevice device(3, 1);
    const std::string forty(40, 'n');
    const std::string json = R"({"name": ")" + forty + R"(", "id": "-2", "gateway": "167772161", "syncmethod": "2"})";
    ASSERT_TRUE(ObjectFromJson(device, json.c_str(), json.size()));
    EXPECT_EQ(std::string(device.m_block.name), forty.substr(0, 31));
    EXPECT_EQ(device.m_block.id, 0xFFFFFFFFFFFFFFFEu);
    EXPECT_EQ(device.Data().gateway, 0x0A000001u);
    EXPECT_EQ(device.m_block.syncmethod, 2);

    // A loop preset's flags by their own bits.
    CHMLoopPreset preset(3, 4);
    preset.m_block.flags = 1;
    preset.m_block.timingflags = 2;
    CParameters named("looppreset", 0x6);
    preset.SerializeParameters(named, false);
    EXPECT_EQ(named.Texts(), (std::map<std::string, std::string>{{"flags", "1"}, {"timingflags", "2"}}));
}

TEST(SdkConfigRecords, NamedWritersByMask)
{
    CHMIOTerminal terminal(3, 9);
    terminal.m_block.wirelessinputholdoff = 81;
    CParameters all("ioterminal");
    terminal.SerializeParameters(all, false);
    EXPECT_EQ(all.GetValue("wirelessinputholdoff"), "81");
    EXPECT_EQ(all.GetValue("toggle1period"), "500");
    EXPECT_EQ(all.GetValue("input7holdoff"), "40");
    EXPECT_EQ(all.GetValue("io0flags"), "3");
    EXPECT_EQ(all.GetValue("latitude"), "2147483647");
    EXPECT_NE(all.GetBlob("userdata"), nullptr);

    struct Case {
        uint32_t flags;
        bool hasTwoWayId;
    };
    for (const Case c : {Case{1, false}, Case{5, false}, Case{2, true}, Case{3, true}, Case{0, true}}) {
        CHMRFBaseStation station(3, 4);
        station.m_block.flags = c.flags;
        char buffer[2048];
        ASSERT_TRUE(ObjectToJson(station, station.GetJsonMask(), buffer, sizeof buffer));
        EXPECT_EQ(std::strstr(buffer, "\"twowayid\"") != nullptr, c.hasTwoWayId) << c.flags << ": " << buffer;
        EXPECT_EQ(std::strstr(buffer, "statusflags"), nullptr);
    }

    // The device writes only the low 22 bits of a mask.
    CHMDevice device(3, 0x8000000000000001);
    CParameters low("device", 0x1 | 0x200000);
    device.SerializeParameters(low, false);
    EXPECT_EQ(low.GetValue("id"), "-9223372036854775807");
    EXPECT_EQ(low.GetValue("leapsecondswhen"), "4294967295");
    EXPECT_EQ(low.GetValue("leapsecondsbefore"), "255");
    EXPECT_EQ(low.GetValue("utcendtime"), "9223372036854775807");
    EXPECT_EQ(low.Texts().size(), 10u);
    CParameters high("device", ~uint64_t{0x3FFFFF});
    device.SerializeParameters(high, false);
    EXPECT_TRUE(high.Texts().empty());
}

TEST(SdkConfigRecords, UserData)
{
    CHMLoop loop(1, 2);
    loop.Extras().AddUserData("six", "abcdef");
    struct Case {
        const char* key;
        uint32_t length;
        bool found;
        const char* text;
    };
    // A text that does not fit leaves the empty text and false; an absent key leaves the buffer.
    const Case cases[] = {
        {"six", 7, true, "abcdef"}, {"six", 64, true, "abcdef"},      {"six", 6, false, ""},
        {"six", 4, false, ""},      {"none", 64, false, "untouched"}, {nullptr, 64, false, "untouched"},
    };
    for (const Case& c : cases) {
        char buffer[64] = "untouched";
        EXPECT_EQ(loop.GetUserData(c.key, buffer, c.length), c.found) << c.length;
        EXPECT_STREQ(buffer, c.text) << c.length;
    }
    char one[1] = {'x'};
    EXPECT_FALSE(loop.GetUserData("six", one, 0));
    EXPECT_EQ(one[0], 'x');
    EXPECT_FALSE(loop.GetUserData("six", nullptr, 8));

    // Through the handle: replace, null stores nothing, remove.
    CHMModifyLoop handle;
    ZEV::CModifyLoop& face = handle;
    face.AddUserData("k", "1");
    face.AddUserData("k", "2");
    face.AddUserData("n", nullptr);
    char buffer[8];
    EXPECT_TRUE(handle.GetObject().GetUserData("k", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "2");
    EXPECT_FALSE(handle.GetObject().GetUserData("n", buffer, sizeof buffer));
    EXPECT_TRUE(face.RemoveUserData("k"));
    EXPECT_FALSE(face.RemoveUserData("k"));
}

TEST(SdkConfigRecords, EditHandlesOpenOnCopies)
{
    CHMModifyTransponder fresh;
    EXPECT_EQ(fresh.m_block, &fresh.GetObject().m_block);
    EXPECT_EQ(fresh.m_block->id, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.m_block->systemsetupid, 0xFFFFFFFFu);
    EXPECT_STREQ(fresh.m_block->label, "");

    CHMTransponder source(3, 1234);
    source.m_block.groupid = 7;
    source.Extras().m_databaseid = 55;
    source.Extras().m_utcbegintime = 10;
    source.Extras().AddUserData("owner", "A");
    CHMModifyTransponder handle;
    handle = source;
    EXPECT_EQ(std::memcmp(handle.m_block, &source.m_block, sizeof source.m_block), 0);
    EXPECT_EQ(handle.GetObject().GetDatabaseId(), 55u);
    EXPECT_EQ(handle.GetObject().GetUtcBeginTime(), 10);
    // A deep copy: the source's user data stays its own.
    handle.AddUserData("owner", "B");
    char buffer[4];
    ASSERT_TRUE(source.GetUserData("owner", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "A");
    handle = handle.GetObject();
    ASSERT_TRUE(handle.GetObject().GetUserData("owner", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "B");
}

TEST(SdkConfigRecords, TransponderIdsAsTextOrNumber)
{
    struct Case {
        const char* json;
        bool read;
        uint32_t id;
    };
    const Case cases[] = {
        {R"({"transponderid": "HT-01234"})", true, 0x6000000 + (3 * 15 + 10) * 100000 + 1234},
        {R"({"transponderid": 1234})", true, 1234},
        {R"({"transponderid": ""})", false, 5},
        {R"({"transponderid": null})", false, 5},
        {R"({})", false, 5},
    };
    for (const Case& c : cases) {
        CParameters parameters;
        ASSERT_TRUE(parameters.FromJSON(c.json));
        uint32_t id = 5;
        EXPECT_EQ(ReadTransponderId(parameters, "transponderid", 0, id), c.read) << c.json;
        EXPECT_EQ(id, c.id) << c.json;
    }
}

}  // namespace
}  // namespace quelto
