// The beacon manager's records on bytes packed by bm.py: binary forms, defaults and named forms.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sdk/appliance/BMRecords.h"
#include "sdk/core/Message.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

std::string BmPack(const std::string& kind, const std::string& values)
{
    std::string output;
    const std::string command =
        "python3 " + std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/bm.py pack " + kind + " '" + values + "'";
    EXPECT_EQ(RunCommand(command, output), 0) << command;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return FromHex(output);
}

std::unique_ptr<CMessage> BodyMessage(const std::string& body)
{
    auto message = std::make_unique<CMessage>(0, 0, 0, 0x1000006);
    message->WriteBlock(body.data(), body.size());
    message->Rewind();
    return message;
}

std::string BodyOf(const CTTBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetBody()), buffer.GetBodyLength());
}

std::string Written(CTTObject& object)
{
    CMessage out(0, 0, 0, 0x1000006);
    object.Serialize(out, false);
    return BodyOf(out);
}

CParameters Named(CTTObject& object, uint64_t mask = CParameters::kAllFields)
{
    CParameters parameters("", mask);
    object.SerializeParameters(parameters, false);
    return parameters;
}

}  // namespace

TEST(SdkBMRecords, RecordsMatchTheGoldensAndKeepTheirKeysOnReading)
{
    struct Case {
        const char* kind;
        const char* values;
        std::function<std::unique_ptr<CTTObject>()> make;  // with the golden's keys
        size_t lead;                                       // the key words the reader takes
    };
    const Case cases[] = {
        {"config",
         R"({"id": 9, "systemsetupid": 4, "loopid": 2, "ioterminalid": 3, "type": 1, "transponderid": 77,
             "transpondershortid": 7, "resolution": 10, "timeout": 500, "offset": 20, "duration": 300, "input": 2})",
         [] { return std::make_unique<CBMBeaconDownloadConfig>(4, 9); }, 8},
        {"trigger",
         R"({"id": 5, "systemsetupid": 4, "utctime": 1000, "timeofday": -5, "sourceid": 8, "loopid": 2,
             "transponderid": 77, "type": 0, "input": 1})",
         [] { return std::make_unique<CBMBeaconDownloadTrigger>(4, 5); }, 8},
        {"status",
         R"({"id": 6, "systemsetupid": 4, "createdtime": 1, "senttime": 3, "transponderid": 77, "spare": 99,
             "triggerid": 5, "status": 2, "requestnr": 1, "beaconcount": 4, "packetindex": 0})",
         [] { return std::make_unique<CBMBeaconDownloadStatus>(4, 6); }, 8},
        {"log",
         R"({"id": 3, "systemsetupid": 4, "triggerid": 12, "utcbegintime": 10, "utcendtime": 20, "beaconid": 2,
             "resolution": 5, "readings": [[100, 10], [200, 20]]})",
         [] { return std::make_unique<CBMBeaconLog>(4, 3); }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string golden = BmPack(c.kind, c.values);
        ASSERT_FALSE(golden.empty());
        // The reader's own keys win over the block's; written back, the golden again.
        auto other = BodyMessage(golden.substr(c.lead));
        auto object = c.make();
        object->Serialize(*other, true);
        ASSERT_FALSE(other->IsReadFailed());
        EXPECT_TRUE(other->AtEnd());
        EXPECT_EQ(Hex(Written(*object)), Hex(golden));
        // Every byte short of the record: nothing changes and the failure flag is set.
        for (size_t cut : {size_t{1}, size_t{9}}) {
            auto fresh = c.make();
            const std::string before = Written(*fresh);
            auto shortMessage = BodyMessage(golden.substr(c.lead, golden.size() - c.lead - cut));
            fresh->Serialize(*shortMessage, true);
            EXPECT_TRUE(shortMessage->IsReadFailed()) << cut;
            EXPECT_EQ(Hex(Written(*fresh)), Hex(before)) << cut;
        }
    }
    // The constructors' defaults are the packer's.
    CBMBeaconDownloadConfig config(4, 9);
    EXPECT_EQ(Hex(Written(config)), Hex(BmPack("config", R"({"id": 9, "systemsetupid": 4})")));
    CBMBeaconDownloadStatus status(4, 6);
    EXPECT_EQ(Hex(Written(status)), Hex(BmPack("status", R"({"id": 6, "systemsetupid": 4})")));
    EXPECT_EQ(status.m_block.requestnr, 255);
    EXPECT_EQ(status.m_block.status, 0);
    CBMBeaconDownloadTrigger trigger(4, 5);
    EXPECT_EQ(Hex(Written(trigger)), Hex(BmPack("trigger", R"({"id": 5, "systemsetupid": 4})")));
}

TEST(SdkBMRecords, LogWritesReadingsWithSignalOnlyAndReadsBounded)
{
    CBMBeaconLog log(4, 3);
    log.m_block.triggerid = 12;
    for (auto [offset, rssi] : {std::pair{1u, 10}, {2u, 0}, {3u, 20}}) {
        auto data = std::make_unique<CBMBeaconData>();
        data->m_block.utcoffset = offset;
        data->m_block.rssi = static_cast<uint8_t>(rssi);
        log.AddData(std::move(data));
    }
    const std::string golden =
        BmPack("log", R"({"id": 3, "systemsetupid": 4, "triggerid": 12, "readings": [[1, 10], [2, 0], [3, 20]]})");
    EXPECT_EQ(Hex(Written(log)), Hex(golden));

    // Read back: two readings, walked in order; the trigger id comes from the block.
    CBMBeaconLog back(4, 3);
    auto in = BodyMessage(golden.substr(12));
    back.Serialize(*in, true);
    ASSERT_EQ(back.GetDataCount(), 2u);
    EXPECT_EQ(back.GetTriggerId(), 12u);
    EXPECT_EQ(back.GetHeadData()->m_block.utcoffset, 1u);
    EXPECT_EQ(back.GetNextData()->m_block.rssi, 20);
    EXPECT_EQ(back.GetNextData(), nullptr);

    // A count beyond the bytes left: the readings held stay, nothing is allocated for it.
    std::string huge = golden.substr(12);
    huge.replace(64, 4, std::string("\xff\xff\xff\x0f", 4));
    auto bad = BodyMessage(huge);
    back.Serialize(*bad, true);
    EXPECT_TRUE(bad->IsReadFailed());
    EXPECT_EQ(back.GetDataCount(), 2u);
}

TEST(SdkBMRecords, NamedFormsFollowTheirKeysAndMasks)
{
    CBMBeaconDownloadConfig insert(4, kUnsetId);
    EXPECT_FALSE(Named(insert).Exists("id"));
    CBMBeaconDownloadConfig config(4, 9);
    config.m_block.input = 2;
    const CParameters full = Named(config);
    EXPECT_EQ(full.GetValue("id"), "9");
    EXPECT_EQ(full.GetValue("systemsetupid"), "4");
    EXPECT_EQ(full.GetValue("type"), "255");
    const CParameters input = Named(config, 0x800);
    EXPECT_EQ(input.GetValue("input"), "2");
    EXPECT_FALSE(input.Exists("id"));
    EXPECT_FALSE(input.Exists("loopid"));

    // Reading never takes the setup id; an absent input stays.
    CParameters in;
    in.SetUInt("systemsetupid", 8);
    in.SetUInt("transponderid", 55);
    config.SerializeParameters(in, true);
    EXPECT_EQ(config.m_block.systemsetupid, 4u);
    EXPECT_EQ(config.m_block.transponderid, 55u);
    EXPECT_EQ(config.m_block.input, 2);

    CBMBeaconLog log(4, 3);
    EXPECT_EQ(Named(log, 0).GetValue("systemsetupid"), "4");
    CBMBeaconDownloadStatus status(4, 6);
    EXPECT_EQ(Named(status, 0).GetValue("requestnr"), "255");
    EXPECT_EQ(Named(status, 0).GetValue("acknowledgedtime"), "9223372036854775807");
}
