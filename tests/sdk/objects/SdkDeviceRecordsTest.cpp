// The device-information records: golden binary forms (from tests/sdk/appliance/records.py) in both
// directions, the keys kept on reading, derived local times, the GPS layout up to protocol
// 0x1000042, and counted lists refused whole when the bytes cannot hold them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <json/json.h>

#include "sdk/core/Message.h"
#include "sdk/core/SMAvailableAppliance.h"
#include "sdk/objects/DeviceBlockRecord.h"
#include "sdk/objects/DeviceInfoRecords.h"
#include "tests/sdk/support/ScriptJson.h"
#include "tests/sdk/support/WireScript.h"
#include "tests/support/Command.h"

namespace quelto {
namespace {

using ravelo::test::BodyBytes;
using ravelo::test::FromHex;
using ravelo::test::Hex;

const Json::Value& Goldens() { return ravelo::test::RecordGoldens("devices"); }

std::unique_ptr<CMessage> Holding(uint32_t version, const std::string& bytes)
{
    auto message = std::make_unique<CMessage>(0x30057, 3, 0, version);
    message->WriteBlock(bytes.data(), bytes.size());
    message->Rewind();
    return message;
}

uint32_t Low(uint64_t key) { return static_cast<uint32_t>(key); }
uint32_t High(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// The one-block kinds: a record with its key, and its block.
struct SBlockKind {
    std::function<std::unique_ptr<CTTObject>(uint64_t key)> make;
    std::function<std::span<uint8_t>(CTTObject&)> block;
};

template <class T>
SBlockKind BlockKind()
{
    return {[](uint64_t key) -> std::unique_ptr<CTTObject> { return std::make_unique<T>(Low(key), High(key)); },
            [](CTTObject& object) { return std::span<uint8_t>(dynamic_cast<T&>(object).m_block); }};
}

const std::map<std::string, SBlockKind>& BlockKinds()
{
    static const std::map<std::string, SBlockKind> kinds = {
        {"dmkinterfacediagnostics", BlockKind<DMKInterfaceDiagnostics>()},
        {"devicentpinfo", BlockKind<CDeviceNTPInfo>()},
        {"deviceconnectioninfo", BlockKind<CDeviceConnectionInfo>()},
        {"rfbasestationreceiverinfo", BlockKind<CRFBaseStationReceiverInfo>()},
        {"rfbasestationdiagnostics", BlockKind<CRFBaseStationDiagnostics>()},
        {"rfbasestationreceiverdiagnostics", BlockKind<CRFBaseStationReceiverDiagnostics>()},
        {"devicesysteminfo", BlockKind<CDeviceSystemInfo>()},
        {"devicegpsinfo", BlockKind<CDeviceGPSInfo>()},
        {"canmessageboxdiangostics",
         {[](uint64_t) -> std::unique_ptr<CTTObject> { return std::make_unique<CCANMessageBoxDiagnostics>(); },
          [](CTTObject& object) {
              return std::span<uint8_t>(dynamic_cast<CCANMessageBoxDiagnostics&>(object).m_block);
          }}},
    };
    return kinds;
}

std::string Bytes(std::span<uint8_t> block)
{
    return std::string(reinterpret_cast<const char*>(block.data()), block.size());
}

TEST(SdkDeviceRecords, BlockRecordsByteForByte)
{
    size_t seen = 0;
    for (const Json::Value& entry : Goldens()) {
        const auto kind = BlockKinds().find(entry["kind"].asString());
        if (kind == BlockKinds().end())
            continue;
        ++seen;
        const uint32_t version = entry["version"].asUInt();
        const bool keyed = entry.isMember("key");
        SCOPED_TRACE(entry["kind"].asString() + " version " + std::to_string(version));
        auto written = kind->second.make(keyed ? entry["key"].asUInt64() : 0);
        const std::string block = FromHex(entry["block"].asString());
        ASSERT_EQ(block.size(), kind->second.block(*written).size());
        std::memcpy(kind->second.block(*written).data(), block.data(), block.size());
        CMessage out(0x30057, 3, 0, version);
        written->Serialize(out, false);
        EXPECT_EQ(Hex(BodyBytes(out)), entry["wire"].asString());

        const std::string wire = FromHex(entry["wire"].asString());
        auto in = Holding(version, wire);
        in->Skip(keyed ? 8 : 0);
        auto read = kind->second.make(keyed ? entry["read_key"].asUInt64() : 0);
        read->Serialize(*in, true);
        EXPECT_TRUE(in->AtEnd() && !in->IsReadFailed());
        EXPECT_EQ(Hex(Bytes(kind->second.block(*read))), entry["read_block"].asString());

        auto cut = Holding(version, wire.substr(0, wire.size() - 1));
        cut->Skip(keyed ? 8 : 0);
        auto unchanged = kind->second.make(keyed ? entry["read_key"].asUInt64() : 0);
        auto fresh = kind->second.make(keyed ? entry["read_key"].asUInt64() : 0);
        unchanged->Serialize(*cut, true);
        EXPECT_TRUE(cut->IsReadFailed());
        EXPECT_EQ(Bytes(kind->second.block(*unchanged)), Bytes(kind->second.block(*fresh)));
    }
    EXPECT_EQ(seen, 33u);
}

TEST(SdkDeviceRecords, DefaultsAndOffsets)
{
    const DMKInterfaceDiagnostics dmk(1, 2);
    EXPECT_EQ(dmk.GetDeviceId(), 0x0000000200000001u);
    EXPECT_EQ(LoadLittle<uint32_t>(dmk.m_block, 88), 0xFFFFFFFFu);
    EXPECT_EQ(LoadLittle<uint32_t>(dmk.m_block, 92), 0xFFFFFFFFu);
    EXPECT_EQ(dmk.m_block[96], 0);
    EXPECT_STREQ(dmk.GetTypeName(), "dmkinterfacediagnostics");
    CRFBaseStationDiagnostics diagnostics(1, 2);
    diagnostics.m_block[290] = 0xFC;
    EXPECT_EQ(diagnostics.GetTimeZoneOffset(), -3600);
    EXPECT_EQ(CDeviceFirmwareUpdateInfo(1, 2).m_words[0], 99u);
    EXPECT_EQ(CDeviceVersionInfo(1, 2).m_fields.last, 49);
    EXPECT_EQ(CLatencyHistogram(1, 2).m_scale, 10u);
    EXPECT_STREQ(CLatencyHistogram(1, 2).GetTypeName(), "ttobject");
    EXPECT_EQ(CLoopReceiverInfo(1, 2).m_time, INT64_MAX);
    EXPECT_EQ(CPassingInfo(1, 2).m_time, INT64_MAX);
}

// What a record of each structured kind holds, as text, to compare with the golden's fields.
std::string Describe(CTTObject& object)
{
    std::ostringstream out;
    if (auto* r = dynamic_cast<CDeviceFirmwareUpdateInfo*>(&object))
        out << r->m_words[0] << ' ' << r->m_words[1] << ' ' << r->m_words[2];
    if (auto* r = dynamic_cast<CDeviceResendDataInfo*>(&object))
        out << r->m_words[0] << ' ' << r->m_words[1];
    if (auto* r = dynamic_cast<CDeviceVersionInfo*>(&object)) {
        const auto& f = r->m_fields;
        out << f.first << ' ' << int(f.second) << " '" << f.text1 << "' '" << f.text2 << "' " << f.third << ' '
            << f.fourth << ' ' << f.fifth << ' ' << f.sixth << ' ' << int(f.seventh) << ' ' << int(f.last);
    }
    if (auto* r = dynamic_cast<CLoopReceiverInfo*>(&object)) {
        out << int(r->m_byte) << ' ' << r->m_time;
        for (uint16_t reading : r->m_readings)
            out << ' ' << reading;
    }
    if (auto* r = dynamic_cast<CDeviceLogInfo*>(&object)) {
        out << r->m_begin << ' ' << r->m_end;
        for (CLogItem* item = r->First(); item != nullptr; item = r->Next())
            out << " [" << item->GetId() << ' ' << item->GetModuleId() << ' ' << item->GetUtcTime() << " '"
                << item->GetLabel() << "' '" << item->GetMessage() << "' " << int(item->GetLevel()) << ' '
                << item->GetUserField() << ']';
    }
    if (auto* r = dynamic_cast<CLatencyHistogram*>(&object)) {
        out << r->m_words[0] << ' ' << r->m_words[1] << ' ' << r->m_words[2] << ' ' << r->m_time << ' ' << r->m_scale;
        for (const auto& array : r->m_arrays)
            for (uint32_t value : array)
                out << ' ' << value;
    }
    if (auto* r = dynamic_cast<CPassingInfo*>(&object)) {
        out << r->m_recordId << ' ' << r->m_word << ' ' << int(r->m_byte) << ' ' << r->m_time;
        for (uint8_t value : r->m_area)
            out << ' ' << int(value);
    }
    if (auto* r = dynamic_cast<HMDeviceConnectParams*>(&object))
        out << r->m_connectionip << ' ' << r->m_connectionport << ' ' << r->m_systemsetupid << ' ' << r->m_loopid << ' '
            << r->m_ioterminalid << ' ' << r->m_rfbasestationid << ' ' << int(r->m_syncmethod);
    return out.str();
}

// The same from the golden's fields.
std::string Expected(const std::string& kind, const Json::Value& f)
{
    std::ostringstream out;
    auto list = [&](const Json::Value& values) {
        for (const Json::Value& value : values)
            out << ' ' << value.asInt64();
    };
    if (kind == "devicefirmwareupdateinfo" || kind == "deviceresenddatainfo") {
        std::ostringstream words;
        for (const Json::Value& value : f["words"])
            words << (words.tellp() > 0 ? " " : "") << value.asUInt();
        return words.str();
    }
    if (kind == "deviceversioninfo")
        out << f["first"].asUInt() << ' ' << f["second"].asUInt() << " '" << f["text1"].asString() << "' '"
            << f["text2"].asString() << "' " << f["third"].asUInt() << ' ' << f["fourth"].asUInt() << ' '
            << f["fifth"].asUInt() << ' ' << f["sixth"].asUInt() << ' ' << f["seventh"].asUInt() << ' '
            << f["last"].asUInt();
    if (kind == "loopreceiverinfo") {
        out << f["byte"].asUInt() << ' ' << f["time"].asInt64();
        list(f["readings"]);
    }
    if (kind == "deviceloginfo") {
        out << f["begin"].asInt64() << ' ' << f["end"].asInt64();
        for (const Json::Value& i : f["items"])
            out << " [" << i["id"].asUInt() << ' ' << i["module"].asUInt() << ' ' << i["time"].asInt64() << " '"
                << i["label"].asString() << "' '" << i["message"].asString() << "' " << i["level"].asUInt() << ' '
                << i["user"].asInt64() << ']';
    }
    if (kind == "latencyhistogram") {
        out << f["words"][0].asUInt() << ' ' << f["words"][1].asUInt() << ' ' << f["words"][2].asUInt() << ' '
            << f["time"].asInt64() << ' ' << f["scale"].asUInt();
        for (const Json::Value& array : f["arrays"])
            list(array);
    }
    if (kind == "passinginfo") {
        out << f["recordid"].asUInt() << ' ' << f["word"].asUInt() << ' ' << f["byte"].asUInt() << ' '
            << f["time"].asInt64();
        list(f["area"]);
    }
    if (kind == "hmdeviceconnectparams")
        out << f["connectionip"].asUInt() << ' ' << f["connectionport"].asUInt() << ' ' << f["systemsetupid"].asUInt()
            << ' ' << f["loopid"].asUInt() << ' ' << f["ioterminalid"].asUInt() << ' ' << f["rfbasestationid"].asUInt()
            << ' ' << f["syncmethod"].asUInt();
    return out.str();
}

std::unique_ptr<CTTObject> MakeStructured(const std::string& kind, uint64_t key)
{
    if (kind == "devicefirmwareupdateinfo")
        return std::make_unique<CDeviceFirmwareUpdateInfo>(Low(key), High(key));
    if (kind == "deviceresenddatainfo")
        return std::make_unique<CDeviceResendDataInfo>(Low(key), High(key));
    if (kind == "deviceversioninfo")
        return std::make_unique<CDeviceVersionInfo>(Low(key), High(key));
    if (kind == "loopreceiverinfo")
        return std::make_unique<CLoopReceiverInfo>(Low(key), High(key));
    if (kind == "deviceloginfo")
        return std::make_unique<CDeviceLogInfo>(Low(key), High(key));
    if (kind == "latencyhistogram")
        return std::make_unique<CLatencyHistogram>(Low(key), High(key));
    if (kind == "passinginfo")
        return std::make_unique<CPassingInfo>(Low(key), High(key));
    if (kind == "hmdeviceconnectparams")
        return std::make_unique<HMDeviceConnectParams>();
    return nullptr;
}

// Read from the golden bytes, a record holds the golden's values and writes the same bytes again;
// read twice, it keeps only the second reading; cut anywhere, it is refused whole.
TEST(SdkDeviceRecords, RecordsWithFieldsByteForByte)
{
    size_t seen = 0;
    for (const Json::Value& entry : Goldens()) {
        const std::string name = entry["kind"].asString();
        const bool keyed = entry.isMember("key");
        auto record = MakeStructured(name, keyed ? entry["key"].asUInt64() : 0);
        if (!record)
            continue;
        ++seen;
        const uint32_t version = entry["version"].asUInt();
        SCOPED_TRACE(name + " version " + std::to_string(version));
        const std::string wire = FromHex(entry["wire"].asString());
        for (int reading = 0; reading < 2; ++reading) {
            auto in = Holding(version, wire);
            in->Skip(keyed ? 8 : 0);
            record->Serialize(*in, true);
            ASSERT_TRUE(in->AtEnd() && !in->IsReadFailed());
        }
        EXPECT_EQ(Describe(*record), Expected(name, entry["fields"]));
        CMessage out(0x30057, 3, 0, version);
        record->Serialize(out, false);
        EXPECT_EQ(Hex(BodyBytes(out)), entry["wire"].asString());

        const std::string before = Describe(*record);
        for (size_t cut = keyed ? 8 : 0; cut < wire.size(); ++cut) {
            auto in = Holding(version, wire.substr(0, cut));
            in->Skip(keyed ? 8 : 0);
            record->Serialize(*in, true);
            ASSERT_TRUE(in->IsReadFailed()) << "cut at " << cut;
            ASSERT_EQ(Describe(*record), before) << "cut at " << cut;
        }
    }
    EXPECT_EQ(seen, 32u);
}

// Counts that the bytes left cannot hold are refused before anything is allocated for them.
TEST(SdkDeviceRecords, CountsBeyondTheBytesAreRefused)
{
    struct Case {
        const char* kind;
        size_t countAt;  // offset of the count behind the key
    };
    for (const Case c : {Case{"loopreceiverinfo", 9}, Case{"deviceloginfo", 16}, Case{"latencyhistogram", 24}}) {
        for (const Json::Value& entry : Goldens()) {
            if (entry["kind"].asString() != c.kind)
                continue;
            std::string wire = FromHex(entry["wire"].asString()).substr(8);
            const std::string huge("\xFF\xFF\xFF\x7F", 4);
            wire.replace(c.countAt, 4, huge);
            auto record = MakeStructured(c.kind, 1);
            const std::string before = Describe(*record);
            auto in = Holding(0x1000045, wire);
            record->Serialize(*in, true);
            EXPECT_TRUE(in->IsReadFailed()) << c.kind;
            EXPECT_EQ(Describe(*record), before) << c.kind;
        }
    }
}

TEST(SdkDeviceRecords, ConnectionDescriptionKeepsItsKey)
{
    for (const Json::Value& entry : Goldens()) {
        if (entry["kind"].asString() != "edsconnectioninfo")
            continue;
        CEDSConnectionInfo info(entry["key"].asUInt());
        CTTBuffer out;
        info.Serialize(out, false);
        EXPECT_EQ(Hex(BodyBytes(out)), entry["wire"].asString());
        std::string wire = FromHex(entry["wire"].asString()).substr(4);
        wire[40] = 0x55;
        auto in = Holding(0x1000045, wire);
        CEDSConnectionInfo read(entry["key"].asUInt());
        read.Serialize(*in, true);
        EXPECT_EQ(LoadLittle<uint32_t>(read.Record(), 40), entry["key"].asUInt());
    }
}

}  // namespace
}  // namespace quelto
