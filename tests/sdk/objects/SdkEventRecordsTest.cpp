// The hardware manager's event records: golden binary forms of every kind at each protocol version
// (from tests/sdk/appliance/records.py, packed from the record tables), the derived time of day,
// bounded reads, the named forms and the edit handles.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include <json/json.h>

#include "sdk/core/Message.h"
#include "sdk/objects/HitGroup.h"
#include "sdk/objects/ObjectJson.h"
#include "sdk/objects/RFBaseStationTransponderDiagnosticsGroup.h"
#include "sdk/objects/TransponderActivity.h"
#include "tests/sdk/support/EventRecordKinds.h"
#include "tests/sdk/support/ScriptJson.h"
#include "tests/sdk/support/WireScript.h"
#include "tests/support/Command.h"

namespace quelto {
namespace {

using ravelo::test::BodyBytes;
using ravelo::test::FromHex;
using ravelo::test::Hex;
using ravelo::test::SEventKind;

const Json::Value& Goldens() { return ravelo::test::RecordGoldens("events"); }

const SEventKind& KindOf(const Json::Value& entry)
{
    const SEventKind* kind = ravelo::test::FindEventKind(entry["kind"].asString());
    if (kind == nullptr)
        throw std::runtime_error("no kind " + entry["kind"].asString());
    return *kind;
}

std::unique_ptr<CTTObject> Make(const SEventKind& kind, const Json::Value& keys)
{
    return kind.make(static_cast<uint32_t>(keys[0].asUInt64()), static_cast<uint32_t>(keys[1].asUInt64()));
}

std::string BlockBytes(const SEventKind& kind, CTTObject& object)
{
    const auto block = kind.block(object);
    return std::string(reinterpret_cast<const char*>(block.data()), block.size());
}

void SetBlock(const SEventKind& kind, CTTObject& object, const std::string& bytes)
{
    const auto block = kind.block(object);
    ASSERT_EQ(bytes.size(), block.size()) << kind.name;
    std::memcpy(block.data(), bytes.data(), block.size());
}

void SetOwn(CTTObject& object, const Json::Value& own)
{
    if (auto* passing = dynamic_cast<CHMPassing*>(&object))
        passing->SetAlgorithm(own["algorithm"].asUInt());
    if (auto* status = dynamic_cast<CHMDeviceStatus*>(&object)) {
        SHMDeviceSync& sync = status->Sync();
        sync.syncrecordid = own["syncrecordid"].asUInt();
        sync.sync_fpga_time = own["sync_fpga_time"].asInt64();
        sync.sync_gps_offset = own["sync_gps_offset"].asInt64();
        sync.sync_gps_drift = own["sync_gps_drift"].asInt64();
        sync.sync_gps_accuracy = own["sync_gps_accuracy"].asUInt();
        sync.sync_ntp_offset = own["sync_ntp_offset"].asInt64();
        sync.sync_ntp_drift = own["sync_ntp_drift"].asInt64();
        sync.sync_ntp_accuracy = own["sync_ntp_accuracy"].asUInt();
    }
}

// What a read gave of the members after the block, as the goldens give them.
Json::Value OwnOf(CTTObject& object)
{
    Json::Value own(Json::objectValue);
    if (auto* passing = dynamic_cast<CHMPassing*>(&object))
        own["algorithm"] = passing->GetAlgorithm();
    if (auto* status = dynamic_cast<CHMDeviceStatus*>(&object)) {
        const SHMDeviceSync& sync = status->Sync();
        own["syncrecordid"] = sync.syncrecordid;
        own["sync_fpga_time"] = Json::Int64{sync.sync_fpga_time};
        own["sync_gps_offset"] = Json::Int64{sync.sync_gps_offset};
        own["sync_gps_drift"] = Json::Int64{sync.sync_gps_drift};
        own["sync_gps_accuracy"] = sync.sync_gps_accuracy;
        own["sync_ntp_offset"] = Json::Int64{sync.sync_ntp_offset};
        own["sync_ntp_drift"] = Json::Int64{sync.sync_ntp_drift};
        own["sync_ntp_accuracy"] = sync.sync_ntp_accuracy;
    }
    return own;
}

std::unique_ptr<CMessage> Holding(uint32_t version, const std::string& bytes)
{
    auto message = std::make_unique<CMessage>(0x30021, 3, 0, version);
    message->WriteBlock(bytes.data(), bytes.size());
    message->Rewind();
    return message;
}

TEST(SdkEventRecords, GoldenRecordsWriteAndReadByteForByte)
{
    const Json::Value& records = Goldens()["records"];
    ASSERT_GT(records.size(), 0u) << "records.py events gave nothing";
    for (const Json::Value& entry : records) {
        const SEventKind& kind = KindOf(entry);
        const uint32_t version = entry["version"].asUInt();
        SCOPED_TRACE(kind.name + " version " + std::to_string(version));
        auto written = Make(kind, entry["keys"]);
        SetBlock(kind, *written, FromHex(entry["block"].asString()));
        SetOwn(*written, entry["own"]);
        CMessage out(0x30021, 3, 0, version);
        written->Serialize(out, false);
        EXPECT_EQ(Hex(BodyBytes(out)), entry["wire"].asString());
        EXPECT_EQ(kind.wireSize(*written, version), out.GetBodyLength());

        auto in = Holding(version, FromHex(entry["wire"].asString()));
        in->Skip(8);
        auto read = Make(kind, entry["read_keys"]);
        read->Serialize(*in, true);
        EXPECT_TRUE(in->AtEnd() && !in->IsReadFailed());
        EXPECT_EQ(Hex(BlockBytes(kind, *read)), entry["read_block"].asString());
        const Json::Value own = OwnOf(*read);
        EXPECT_EQ(own.getMemberNames(), entry["own"].getMemberNames());
        for (const std::string& name : own.getMemberNames())
            EXPECT_EQ(own[name].asInt64(), entry["own"][name].asInt64()) << name;

        const std::string wire = FromHex(entry["wire"].asString());
        for (size_t cut = 8; cut < wire.size(); ++cut) {
            auto short_message = Holding(version, wire.substr(0, cut));
            short_message->Skip(8);
            auto unchanged = Make(kind, entry["read_keys"]);
            auto fresh = Make(kind, entry["read_keys"]);
            unchanged->Serialize(*short_message, true);
            ASSERT_TRUE(short_message->IsReadFailed()) << "cut at " << cut;
            ASSERT_EQ(BlockBytes(kind, *unchanged), BlockBytes(kind, *fresh)) << "cut at " << cut;
        }
    }
}

TEST(SdkEventRecords, JsonFromCallersReadsTheirFields)
{
    for (const Json::Value& entry : Goldens()["json"]) {
        const SEventKind& kind = KindOf(entry);
        auto object = Make(kind, entry["keys"]);
        const std::string text = entry["text"].asString();
        ASSERT_TRUE(ObjectFromJson(*object, text.c_str(), text.size())) << kind.name;
        EXPECT_EQ(Hex(BlockBytes(kind, *object)), entry["block"].asString()) << kind.name << " " << text;
    }
}

TEST(SdkEventRecords, NamedWritersByMask)
{
    for (const Json::Value& entry : Goldens()["to_json"]) {
        const SEventKind& kind = KindOf(entry);
        auto object = Make(kind, entry["keys"]);
        SetBlock(kind, *object, FromHex(entry["block"].asString()));
        SetOwn(*object, entry["own"]);
        CParameters parameters(object->GetTypeName(), std::stoull(entry["mask"].asString()));
        object->SerializeParameters(parameters, false);
        Json::Value texts(Json::objectValue);
        for (const auto& [key, value] : parameters.Texts())
            texts[key] = value;
        EXPECT_EQ(texts, entry["fields"]) << kind.name << " mask " << entry["mask"].asString();
    }
}

TEST(SdkEventRecords, TimeOfDayFollowsTheZoneByte)
{
    struct Case {
        int8_t zone;
        int64_t utc;
        int64_t local;
    };
    const Case cases[] = {
        {-4, 10000000000, 10000000000 - 3600000000},
        {8, 1000000, 7201000000},
        {0, 5, 5},
        {-128, 0, -128 * int64_t{900000000}},
        // At the ends of the range the addition wraps as 64-bit arithmetic does.
        {-1, INT64_MIN + 5, static_cast<int64_t>(uint64_t{0x8000000000000005} - 900000000)},
    };
    for (const Case& c : cases) {
        for (uint32_t version : {0x1000043u, 0x1000045u}) {
            CHMPassing passing(1, 2);
            passing.m_block.utctime = c.utc;
            passing.m_block.timeofday = 99;
            passing.m_block.flags = static_cast<uint32_t>(static_cast<uint8_t>(c.zone)) << 16 | 0x05000011;
            CMessage message(0x30021, 3, 0, version);
            passing.Serialize(message, false);
            message.Rewind();
            message.Skip(8);
            CHMPassing read(1, 2);
            read.Serialize(message, true);
            EXPECT_EQ(read.m_block.timeofday, c.local) << int(c.zone) << " at " << version;
            EXPECT_EQ(read.GetTimeZoneOffset(), c.zone * 900);
        }
    }
    // The loop trigger's zone is the high byte of its 16-bit flags; the driver info has none.
    CHMLoopTrigger trigger(1, 2);
    trigger.m_block.utctime = 3600000000;
    trigger.m_block.flags = 0xFC01;
    CMessage message(0x30021, 3, 0, 0x1000045);
    trigger.Serialize(message, false);
    message.Rewind();
    message.Skip(8);
    CHMLoopTrigger read(1, 2);
    read.Serialize(message, true);
    EXPECT_EQ(read.m_block.timeofday, 0);
}

TEST(SdkEventRecords, LegacyLoopStatusCarriesTwoFlagBytes)
{
    struct Case {
        uint32_t flags;
        uint16_t travelled;
        uint32_t read;
    };
    const Case cases[] = {
        {0x00FE0012, 0xFE12, 0x00FE0012}, {0x12345678, 0x3478, 0x00340078}, {0x00FC0000, 0xFC00, 0x00FC0000}};
    for (const Case& c : cases) {
        CHMLoopStatus status(1, 2);
        status.m_block.flags = c.flags;
        status.m_block.utctime = 7200000000;
        status.m_block.noise[0] = 10;
        status.m_block.noise[3] = 13;
        CMessage message(0x30021, 3, 0, 0x1000042);
        status.Serialize(message, false);
        ASSERT_EQ(message.GetBodyLength(), status.GetWireSize(0x1000042));
        EXPECT_EQ(message.Word16(CTTBuffer::kHeaderLength + 8 + 40), c.travelled) << std::hex << c.flags;
        message.Rewind();
        message.Skip(8);
        CHMLoopStatus read(1, 2);
        read.Serialize(message, true);
        ASSERT_TRUE(message.AtEnd() && !message.IsReadFailed());
        EXPECT_EQ(read.m_block.flags, c.read) << std::hex << c.flags;
        EXPECT_EQ(read.m_block.noise[0], 10);
        EXPECT_EQ(read.m_block.noise[3], 0xFF) << "receivers 2 and 3 are not in the layout";
        EXPECT_EQ(read.m_block.timeofday, 7200000000 + static_cast<int8_t>(c.read >> 16) * int64_t{900000000})
            << std::hex << c.flags;
    }
}

TEST(SdkEventRecords, SecondTimesStayUnset)
{
    struct Case {
        int64_t utc2;
        int64_t local2;
    };
    for (const Case c : {Case{INT64_MAX, INT64_MAX}, Case{3600000000, 0}, Case{0, -3600000000}}) {
        CHMRFTransponderSpeedInfo speed(1, 2);
        speed.m_block.utctime2 = c.utc2;
        speed.m_block.timeofday2 = 5;
        speed.m_block.flags = 0xFC000000;
        CMessage message(0x30021, 3, 0, 0x1000045);
        speed.Serialize(message, false);
        message.Rewind();
        message.Skip(8);
        CHMRFTransponderSpeedInfo read(1, 2);
        read.Serialize(message, true);
        EXPECT_EQ(read.m_block.timeofday2, c.local2) << c.utc2;
    }
}

TEST(SdkEventRecords, CanFramesAndStates)
{
    struct Frame {
        const char* json;
        uint8_t header[2];
        uint8_t data[8];
    };
    const Frame frames[] = {
        {R"({"canid": 291, "canrtr": 0, "candatalength": 3, "candata": "AABBCCDDEE"})",
         {0x24, 0x63},
         {0xAA, 0xBB, 0xCC}},
        {R"({"canid": "291", "canrtr": "1", "candatalength": "12", "candata": "0102030405060708"})",
         {0x24, 0x78},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {R"({"canid": 291, "canrtr": 1, "candatalength": 8, "candata": "010203040506070809"})", {0x24, 0x78}, {}},
        {R"({"candata": "0102"})", {0, 0}, {}},
    };
    for (const Frame& f : frames) {
        CHMModifyCANMessage handle;
        EXPECT_EQ(handle.m_block->id, 0u);
        EXPECT_EQ(handle.m_block->systemsetupid, 0xFFFFFFFFu);
        std::memset(handle.m_block->candata, 0x55, sizeof handle.m_block->candata);
        ASSERT_TRUE(ObjectFromJson(handle.GetObject(), f.json, std::strlen(f.json)));
        EXPECT_EQ(handle.m_block->frameheader[0], f.header[0]) << f.json;
        EXPECT_EQ(handle.m_block->frameheader[1], f.header[1]) << f.json;
        EXPECT_EQ(std::memcmp(handle.m_block->candata, f.data, 8), 0) << f.json;
    }

    struct State {
        uint32_t flags;
        uint32_t transport;
        uint32_t legacyTransport;
        uint32_t flagsRead;
    };
    // A legacy read always ends in state 1.
    const State states[] = {
        {0x00000700, 7, 7, 0x00001700},
        {0x00001700, 7, 7, 0x00001700},
        {0x00002700, 0xFFFFFFFF, 0xFFFFFFFF, 0x00001700},
        {0xFC003700, 0xFFFFFFFF, 0xFFFFFFFF, 0xFC001700},
    };
    for (const State& c : states) {
        CHMCANMessage message(1, 2);
        message.m_block.flags = c.flags;
        message.m_block.transportid = 7;
        message.m_block.utctime = 3600000000;
        EXPECT_EQ(message.GetTransportId(), c.transport) << std::hex << c.flags;
        CMessage legacy(0x3004A, 3, 0, 0x1000042);
        message.Serialize(legacy, false);
        ASSERT_EQ(legacy.GetBodyLength(), message.GetLegacySize());
        EXPECT_EQ(legacy.Word32(CTTBuffer::kHeaderLength + 8 + 40), c.legacyTransport) << std::hex << c.flags;
        legacy.Rewind();
        legacy.Skip(8);
        CHMCANMessage read(1, 2);
        read.Serialize(legacy, true);
        ASSERT_TRUE(legacy.AtEnd() && !legacy.IsReadFailed());
        EXPECT_EQ(read.m_block.flags, c.flagsRead) << std::hex << c.flags;
        EXPECT_EQ(read.m_block.timeofday, 3600000000 + static_cast<int8_t>(c.flags >> 24) * int64_t{900000000});
    }
    CHMCANMessage message(1, 2);
    message.m_block.flags = 0xFFFF;
    message.ResetFlags();
    EXPECT_EQ(message.m_block.flags, 0xF7FFu);
}

TEST(SdkEventRecords, HitGroupsReplaceTheirHits)
{
    const Json::Value& golden = Goldens()["groups"]["hitgroup"];
    const std::string wire = FromHex(golden["wire"].asString());
    CHitGroup group(12);
    auto in = Holding(0x1000045, std::string(wire));
    in->Skip(4);
    group.Serialize(*in, true);
    auto again = Holding(0x1000045, wire);
    again->Skip(4);
    group.Serialize(*again, true);
    ASSERT_TRUE(again->AtEnd() && !again->IsReadFailed());
    EXPECT_EQ(group.GetCount(), golden["fields"]["hits"].size()) << "a second reading keeps only its hits";
    ASSERT_NE(group.First(), nullptr);
    EXPECT_EQ(group.First()->m_word, golden["fields"]["hits"][0][2].asUInt());
    EXPECT_EQ(group.Next()->m_last, 0xFFFF);
    EXPECT_EQ(group.Next(), nullptr);
    EXPECT_EQ(group.m_values[0], -5);
    for (uint32_t version : {0x1000042u, 0x1000043u, 0x1000044u, 0x1000045u}) {
        CMessage out(0x30021, 3, 0, version);
        group.Serialize(out, false);
        EXPECT_EQ(Hex(BodyBytes(out)), golden["wire"].asString()) << version;
    }

    // Cut anywhere, or with a count beyond the bytes, the group stays as it was.
    std::string huge = wire;
    huge[32] = huge[33] = huge[34] = huge[35] = '\xFF';
    for (size_t cut = 4; cut <= wire.size(); ++cut) {
        const std::string bytes = cut == wire.size() ? huge : wire.substr(0, cut);
        auto short_message = Holding(0x1000045, bytes);
        short_message->Skip(4);
        group.Serialize(*short_message, true);
        ASSERT_TRUE(short_message->IsReadFailed()) << cut;
        ASSERT_EQ(group.GetCount(), 2u) << cut;
        ASSERT_EQ(group.m_values[0], -5) << cut;
    }
}

TEST(SdkEventRecords, DiagnosticsGroupsIndexTheirItems)
{
    const Json::Value& golden = Goldens()["groups"]["diagnostics"];
    const std::string wire = FromHex(golden["wire"].asString());
    CRFBaseStationTransponderDiagnosticsGroup group(0x0011223344556677);
    auto in = Holding(0x1000045, wire);
    in->Skip(8);
    group.Serialize(*in, true);
    ASSERT_TRUE(in->AtEnd() && !in->IsReadFailed());
    EXPECT_EQ(group.GetCount(), 3u);
    ASSERT_NE(group.Find(7), nullptr);
    EXPECT_EQ(group.Find(7)->m_block[4], 1) << "the later item of a key is found";
    EXPECT_EQ(group.Find(8), nullptr);
    for (uint32_t version : {0x1000042u, 0x1000043u, 0x1000044u, 0x1000045u}) {
        CMessage out(0x30021, 3, 0, version);
        group.Serialize(out, false);
        EXPECT_EQ(Hex(BodyBytes(out)), golden["read"].asString()) << version;
    }
    for (size_t cut = 8; cut < wire.size(); ++cut) {
        auto short_message = Holding(0x1000045, wire.substr(0, cut));
        short_message->Skip(8);
        CRFBaseStationTransponderDiagnosticsGroup unchanged(5);
        unchanged.Serialize(*short_message, true);
        ASSERT_TRUE(short_message->IsReadFailed()) << cut;
        ASSERT_EQ(unchanged.GetCount(), 0u) << cut;
        ASSERT_EQ(unchanged.m_block.utctime, 0) << cut;
    }
}

TEST(SdkEventRecords, TransponderActivities)
{
    const Json::Value& golden = Goldens()["groups"]["activity"];
    CTransponderActivity activity(0, 0);
    auto in = Holding(0x1000045, FromHex(golden["wire"].asString()));
    in->Skip(8);
    activity.Serialize(*in, true);
    ASSERT_TRUE(in->AtEnd() && !in->IsReadFailed());
    EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(&activity.m_block), sizeof activity.m_block)),
              golden["block"].asString())
        << "the block's ids replace the constructor's";
    for (uint32_t version : {0x1000042u, 0x1000043u, 0x1000044u, 0x1000045u}) {
        CMessage out(0x30021, 3, 0, version);
        activity.Serialize(out, false);
        EXPECT_EQ(Hex(BodyBytes(out)), golden["wire"].asString()) << version;
        EXPECT_EQ(activity.GetWireSize(version), out.GetBodyLength());
    }
    CParameters named("transponderactivity", 0x1FF);
    activity.SerializeParameters(named, false);
    Json::Value texts(Json::objectValue);
    for (const auto& [key, value] : named.Texts())
        texts[key] = value;
    EXPECT_EQ(texts, golden["named"]);
    EXPECT_EQ(activity.GetFlagsNumber(), 3u);
    EXPECT_TRUE(activity.GetFlag0());
    EXPECT_FALSE(activity.GetFlag1());

    struct Case {
        int64_t begin;
        uint8_t zone;
        int64_t local;
    };
    for (const Case c : {Case{INT64_MAX, 8, INT64_MAX}, Case{1000, 8, 1000 + 7200000000}, Case{0, 0xFC, -3600000000}}) {
        CTransponderActivity timed(1, 2);
        timed.m_block.utcbegintime = c.begin;
        timed.m_block.flags = uint32_t{c.zone} << 16;
        EXPECT_EQ(timed.GetLocalBeginTime(), c.local) << c.begin;
        EXPECT_EQ(timed.GetLocalEndTime(), 0);
    }
    CModifyTransponderActivity fresh;
    EXPECT_TRUE(fresh.HasNoCompetitor());
    EXPECT_EQ(fresh.m_data, &fresh.m_block);
    EXPECT_EQ(fresh.GetId(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.GetFirstTrackOffset(), 0xFFFFFFFFu);
}

TEST(SdkEventRecords, ConstructionDefaults)
{
    EXPECT_EQ(CHMManualEvent(1, 2).m_block.utctime, INT64_MAX);
    EXPECT_EQ(CHMIOEvent(1, 2).m_block.deviceid, INT64_MAX);
    EXPECT_EQ(CHMIOStatus(1, 2).m_block.deviceid, INT64_MAX);
    EXPECT_EQ(CHMPassing(1, 2).m_block.rfbasestationid, 0xFFFFFFFFu);
    EXPECT_EQ(CHMLoopTrigger(1, 2).m_block.temperature, 0xFFFF);
    EXPECT_EQ(CHMLoopStatus(1, 2).m_block.flags, 0x3FFCu);
    EXPECT_EQ(CHMDeviceStatus(1, 2).m_block.temperature, 127);
    EXPECT_EQ(CHMDeviceStatus(1, 2).Sync().sync_gps_offset, INT64_MAX);
    EXPECT_EQ(CHMRFTransponderGPSInfo(1, 2).m_block.timeofday2, INT64_MAX);
    const CHMDriverInfo info(1, 2);
    EXPECT_EQ(info.m_block.utcbegintime, INT64_MAX);
    EXPECT_EQ(info.m_block.driverid, 0xFFFFFFFFu);
    struct Name {
        const CTTObject& object;
        const char* type;
    };
    const CHMPassing passing(1, 2);
    const CHMTransponderStatus status(1, 2);
    const CDateActivity activity(1, 2);
    for (const Name& n : {Name{passing, "passing"}, Name{status, "transponderstatus"}, Name{activity, "dateactivity"},
                          Name{info, "driverinfo"}})
        EXPECT_STREQ(n.object.GetTypeName(), n.type);
}

TEST(SdkEventRecords, EditHandlesOpenOnCopies)
{
    CHMPassing source(3, 17);
    source.m_block.loopid = 5;
    std::memset(source.m_block.reserved, 0xAB, sizeof source.m_block.reserved);
    source.SetAlgorithm(9);
    CHMModifyPassing handle;
    EXPECT_EQ(handle.m_block, &handle.GetObject().m_block);
    EXPECT_EQ(handle.m_block->id, 0xFFFFFFFFu);
    handle = source;
    EXPECT_EQ(handle.m_block->loopid, 5u);
    EXPECT_EQ(handle.m_block->id, 17u);
    EXPECT_EQ(handle.GetObject().GetAlgorithm(), 9u);
    EXPECT_EQ(handle.m_block->reserved[0], 0) << "the spare bytes are not copied";

    CHMManualEvent event(3, 4);
    event.m_block.userdata = -7;
    CHMModifyManualEvent manual;
    manual = event;
    EXPECT_EQ(std::memcmp(manual.m_block, &event.m_block, sizeof event.m_block), 0);
}

TEST(SdkEventRecords, TransponderIdsAsText)
{
    struct Case {
        const char* json;
        uint32_t id;
    };
    const uint32_t lettered = 0x6000000 + (3 * 15 + 10) * 100000 + 1234;
    // The passing takes the transponder type from byte 3 of its flags, the trigger from byte 0.
    const Case cases[] = {
        {R"({"transponderid": "HT-01234"})", lettered},
        {R"({"transponderid": "HT-01234", "flags": 33554432})", 0},
        {R"({"transponderid": 77})", 77},
        {R"({"transponderid": ""})", 5},
    };
    for (const Case& c : cases) {
        CHMPassing passing(1, 2);
        passing.m_block.transponderid = 5;
        ASSERT_TRUE(ObjectFromJson(passing, c.json, std::strlen(c.json)));
        EXPECT_EQ(passing.m_block.transponderid, c.id) << c.json;
    }
    CHMPassingTrigger trigger(1, 2);
    const char* json = R"({"transponderid": "HT-01234", "flags": 33554432})";
    ASSERT_TRUE(ObjectFromJson(trigger, json, std::strlen(json)));
    EXPECT_EQ(trigger.m_block.transponderid, lettered);
}

}  // namespace
}  // namespace quelto
