// The beacon-manager client on messages packed by bm.py: its records, the setup subscription, the
// rights and edits of the configurations, the routing of event data, the status and trigger tables
// under their options and the beacon logs.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "sdk/appliance/BMComm.h"
#include "sdk/core/Message.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/RecordingConnection.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

// Feeds the client messages built in memory and compares what it sends, logs and tells its
// observers. The record bodies come from a Python packer run through BmScript, so the layouts are
// held against a second writer and not just the client's own. BmMessage and BmBatch wrap them as
// module messages; LoadedComm is a client with configurations loaded, EventBench one with a
// windowed event-data handle. Sent messages gather in a sink, which Take turns into text and
// empties. A client needs the started message and then the setup reply before its data requests go
// out.
std::string BmScript(const std::string& command, const std::string& kind, const std::string& values)
{
    std::string output;
    // The values stand between single quotes on the shell line, so they must not contain a single
    // quote themselves.
    const std::string line = "python3 " + std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/bm.py " + command +
                             " " + kind + " '" + values + "'";
    EXPECT_EQ(RunCommand(line, output), 0) << line;
    // The line break that ends the script's output is not part of the hex and has to go before
    // decoding.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return FromHex(output);
}

std::string BmPack(const std::string& kind, const std::string& values) { return BmScript("pack", kind, values); }

// A message of the module (source 0x29, the connection id 7 in word 36).
std::unique_ptr<CMessage> BmMessage(uint32_t id, const std::string& body = {}, uint32_t context = 0,
                                    uint32_t requestId = 0)
{
    auto message = std::make_unique<CMessage>(id, 0, 0, kBMVersion);
    message->SetSource(kBMModule, 7);
    // The context id picks the event-data handle the message is for. Messages for the module and
    // the configurations leave it at 0.
    message->SetContextId(context);
    message->SetRequestId(requestId);
    message->WriteBlock(body.data(), body.size());
    message->Rewind();
    return message;
}

std::unique_ptr<CMessage> BmBatch(uint32_t id, const std::string& kind, const std::string& items, uint32_t context = 0,
                                  uint32_t requestId = 0)
{
    // The script writes the record count itself, so the items [] give a body with the count 0 and
    // no records.
    return BmMessage(id, BmScript("batch", kind, items), context, requestId);
}

std::string U32(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

struct ConfigRecorder : CBMCommObserver {
    std::vector<std::string> heard;  // "kind count request", or the module event
    // One entry for each configurations callback. The module events in heard have no entry here,
    // so the two lists do not run in step.
    std::vector<std::vector<uint32_t>> ids;
    void OnModuleStarted() override { heard.push_back("started"); }
    void OnModuleStopped() override { heard.push_back("stopped"); }
    void OnModuleStopping() override { heard.push_back("stopping"); }
    void OnSystemSetupSubscribed(uint32_t setupId) override { heard.push_back("setup " + std::to_string(setupId)); }
    void OnBeaconDownloadConfigs(uint32_t kind, uint32_t requestId,
                                 const CCursorVector<CBMBeaconDownloadConfig>& list) override
    {
        heard.push_back(std::to_string(kind) + " " + std::to_string(list.GetCount()) + " " + std::to_string(requestId));
        std::vector<uint32_t> seen;
        // GetHead and GetNext move a position kept inside the vector, so the walk runs on a copy
        // and leaves the caller's list untouched.
        CCursorVector<CBMBeaconDownloadConfig> walk = list;
        for (CBMBeaconDownloadConfig* c = walk.GetHead(); c != nullptr; c = walk.GetNext())
            seen.push_back(c->m_block.id);
        ids.push_back(seen);
    }
};

// Sent messages as "0x290004 <body hex>".
std::vector<std::string> Take(RecordingSink& sink)
{
    std::vector<std::string> out;
    for (const auto& m : sink.sent) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%06X", m->GetId());
        out.push_back(std::string(id) + " " +
                      Hex(std::string(reinterpret_cast<const char*>(m->GetBody()), m->GetBodyLength())));
    }
    // Emptying the sink makes the next call show just the messages sent since this one.
    sink.sent.clear();
    return out;
}

// The data request body of a setup (window open, value none) with its on byte and the empty set.
std::string Request(uint32_t setupId, bool on)
{
    CMessage body(0, 0, 0, kBMVersion);
    // The order is the wire order: setup id, begin, end, value, the on byte, then the serialized
    // parameter set.
    body.Write(setupId).Write(kOpenTime).Write(kOpenTime).Write(kUnsetId).Write(static_cast<uint8_t>(on ? 1 : 0));
    CParameters().Serialize(body, false);
    return Hex(std::string(reinterpret_cast<const char*>(body.GetBody()), body.GetBodyLength()));
}

// A client started on connection 7 with setup 3 subscribed and its configurations 5 and 6 held.
struct LoadedComm {
    // Declaration order counts here: the client is built on the sink, and the recorder, declared
    // last, is destroyed first and can still leave a living client.
    RecordingSink sink;
    CBMComm comm{&sink};
    ConfigRecorder recorder;

    // The default level 10 allows insert, update and delete, so tests that are not about rights
    // need not set one.
    explicit LoadedComm(uint32_t level = 10)
    {
        comm.AddObserver(&recorder);
        comm.SetUserLevel(level);
        // The wish comes ahead of the start and is only noted; the setup reply below is what turns
        // it into a request.
        comm.SubscribeObjectData(true, BM_CONFIGS);
        Feed(BmMessage(CBMComm::kStarted));
        comm.SubscribeSystemSetup(3);
        Feed(BmMessage(CBMComm::kSubscribeSetup, U32(3)));
        Feed(BmBatch(0x290006, "config", R"([{"id": 5, "systemsetupid": 3}, {"id": 6, "systemsetupid": 3}])"));
        // Clears the traffic and events of the loading, so a test sees its own from here on. The
        // id lists in the recorder are kept, so a test reads the last of them.
        sink.sent.clear();
        recorder.heard.clear();
    }
    void Feed(std::unique_ptr<CMessage> message) { comm.OnMessage(message.release()); }
};
std::unique_ptr<CMessage> BodyMessage(const std::string& body)
{
    // The message id and source stay 0 because it goes straight to a record's Serialize and never
    // passes through the client.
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
    // A record is written into an empty message, so the result is the whole record and can be
    // compared byte by byte with the packer's output.
    CMessage out(0, 0, 0, 0x1000006);
    object.Serialize(out, false);
    return BodyOf(out);
}

CParameters Named(CTTObject& object, uint64_t mask = CParameters::kAllFields)
{
    // The mask selects the fields to write by name. By default all are asked for, though a record
    // may still leave out an unset key.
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
    // In front of the part that Serialize reads stand two four-byte key words for three of the
    // kinds and three for a log, hence a lead of 8 or 12. The objects are made with the same keys
    // as the golden, since reading does not set them.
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
        // The reader has to use the body up exactly; bytes left over would shift the next record
        // of a batch.
        EXPECT_TRUE(other->AtEnd());
        EXPECT_EQ(Hex(Written(*object)), Hex(golden));
        // Every byte short of the record: nothing changes and the failure flag is set.
        for (size_t cut : {size_t{1}, size_t{9}}) {
            auto fresh = c.make();
            // Comparing the written form before and after catches a record that was filled in part
            // before the read failed.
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
    // The middle reading has the signal 0. It is added to the log like the others but left out
    // when the log is written.
    for (auto [offset, rssi] : {std::pair{1u, 10}, {2u, 0}, {3u, 20}}) {
        auto data = std::make_unique<CBMBeaconData>();
        data->m_block.utcoffset = offset;
        data->m_block.rssi = static_cast<uint8_t>(rssi);
        log.AddData(std::move(data));
    }
    const std::string golden =
        BmPack("log", R"({"id": 3, "systemsetupid": 4, "triggerid": 12, "readings": [[1, 10], [2, 0], [3, 20]]})");
    // The packer gets the same three readings and drops the silent one too, so both sides hold
    // two.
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
    // The body starts behind the 12 lead bytes, and there the count of readings lies at byte 64.
    // It becomes 0x0FFFFFFF, more than 268 million, with data for two behind it.
    huge.replace(64, 4, std::string("\xff\xff\xff\x0f", 4));
    auto bad = BodyMessage(huge);
    back.Serialize(*bad, true);
    EXPECT_TRUE(bad->IsReadFailed());
    EXPECT_EQ(back.GetDataCount(), 2u);
}

TEST(SdkBMRecords, NamedFormsFollowTheirKeysAndMasks)
{
    // An insert has no id yet, so the named form leaves the key out and does not write the unset
    // value.
    CBMBeaconDownloadConfig insert(4, kUnsetId);
    EXPECT_FALSE(Named(insert).Exists("id"));
    CBMBeaconDownloadConfig config(4, 9);
    config.m_block.input = 2;
    const CParameters full = Named(config);
    EXPECT_EQ(full.GetValue("id"), "9");
    EXPECT_EQ(full.GetValue("systemsetupid"), "4");
    EXPECT_EQ(full.GetValue("type"), "255");
    // The mask 0x800 has bit 11 alone set, which selects input; id and loopid are then left out
    // although they have values.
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
    // The mask 0 selects nothing, yet the log and the status still write these names, so unlike
    // the configuration they do not go by it here.
    EXPECT_EQ(Named(log, 0).GetValue("systemsetupid"), "4");
    CBMBeaconDownloadStatus status(4, 6);
    EXPECT_EQ(Named(status, 0).GetValue("requestnr"), "255");
    // A time that was never set is written as the largest signed 64-bit number.
    EXPECT_EQ(Named(status, 0).GetValue("acknowledgedtime"), "9223372036854775807");
}

TEST(SdkBMComm, SetupSubscriptionFollowsTheLastWishAndDropsTheOldConfigurations)
{
    RecordingSink sink;
    CBMComm comm(&sink);
    ConfigRecorder recorder;
    comm.AddObserver(&recorder);
    auto feed = [&](std::unique_ptr<CMessage> m) { comm.OnMessage(m.release()); };

    // Before the start the wish is only recorded.
    EXPECT_TRUE(comm.SubscribeObjectData(true, BM_CONFIGS));
    // The client itself refuses the kind 2; the status and trigger tables are subscribed on an
    // event-data handle.
    EXPECT_FALSE(comm.SubscribeObjectData(true, 2));
    EXPECT_TRUE(Take(sink).empty());
    feed(BmMessage(CBMComm::kStarted));
    EXPECT_EQ(comm.GetConnectionId(), 7u);
    // Being started is not enough: with no setup chosen there is nothing to ask the configurations
    // for.
    EXPECT_TRUE(Take(sink).empty());

    comm.SubscribeSystemSetup(3);
    // The repeated wish for the setup already asked for adds no second request.
    comm.SubscribeSystemSetup(3);
    EXPECT_EQ(Take(sink), std::vector<std::string>{"0x290004 03000000"});
    feed(BmMessage(CBMComm::kSubscribeSetup, U32(3)));
    EXPECT_EQ(Take(sink), std::vector<std::string>{"0x290006 " + Request(3, true)});

    // A full load with one item of another setup: two held.
    const std::string lines = SdkLines([&] {
        // The stray item 8 belongs to setup 9 and is left out, so the log counts 2 and not the 3
        // of the message. The request id 11 is handed on to the observer.
        feed(BmBatch(0x290006, "config",
                     R"([{"id": 5, "systemsetupid": 3}, {"id": 8, "systemsetupid": 9}, {"id": 6, "systemsetupid": 3}])",
                     0, 11));
    });
    EXPECT_NE(lines.find("[SDK] All data (  2 items, 'beacon-download config') has been received.\n"),
              std::string::npos)
        << lines;
    EXPECT_EQ(comm.Configs().GetCount(), 2u);
    EXPECT_EQ(recorder.heard.back(), "0 2 11");

    // A switch drops what is held at once; a second switch while pending follows the reply.
    recorder.heard.clear();
    comm.SubscribeSystemSetup(4);
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"4 0 0"});
    EXPECT_EQ(comm.Configs().GetCount(), 0u);
    // The request for setup 4 is still open, so this wish is only remembered and nothing more is
    // sent until the reply.
    comm.SubscribeSystemSetup(5);
    EXPECT_EQ(Take(sink), std::vector<std::string>{"0x290004 04000000"});
    feed(BmMessage(CBMComm::kSubscribeSetup, U32(4)));
    // The reply for setup 4 is carried out in full, with its data request, before the remembered
    // wish for setup 5 follows. At no time are two setup requests open.
    EXPECT_EQ(Take(sink), (std::vector<std::string>{"0x290006 " + Request(4, true), "0x290004 05000000"}));
    EXPECT_TRUE(comm.IsSetupRequestPending());

    // A reply without its id ends the request; stop and reset drop the setup, the wish stays.
    const std::string dropped = SdkLines([&] { feed(BmMessage(CBMComm::kSubscribeSetup)); });
    EXPECT_NE(dropped.find("holds no id"), std::string::npos);
    EXPECT_FALSE(comm.IsSetupRequestPending());
    recorder.heard.clear();
    feed(BmMessage(CBMComm::kStopping));
    // One stopping message raises both events. No clearing is told, because no configurations were
    // held.
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"stopping", "stopped"}));
    EXPECT_EQ(comm.GetConnectionId(), kUnsetId);
    EXPECT_TRUE(comm.Configs().IsWanted());
}

TEST(SdkBMComm, RightsFollowTheUserLevel)
{
    struct Case {
        uint32_t level;
        bool insert, update, remove;
    };
    // A lower level means more rights: 100 and 90 may only read, 60 may also insert and update,
    // and 49 may delete as well.
    const Case cases[] = {
        {100, false, false, false}, {90, false, false, false}, {60, true, true, false}, {49, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LoadedComm loaded(c.level);
        CBMComm& comm = loaded.comm;
        EXPECT_TRUE(comm.IsAllowed(BM_CONFIGS, BM_READ));
        EXPECT_EQ(comm.IsAllowed(BM_CONFIGS, BM_INSERT), c.insert);
        EXPECT_EQ(comm.IsAllowed(BM_CONFIGS, BM_UPDATE), c.update);
        EXPECT_EQ(comm.IsAllowed(BM_CONFIGS, BM_DELETE), c.remove);
        // Neither the kind 2 nor the right 4 is known to the client, and what it does not know is
        // refused, whatever the user level.
        EXPECT_FALSE(comm.IsAllowed(2, BM_READ));
        EXPECT_FALSE(comm.IsAllowed(BM_CONFIGS, 4));
        std::string lines = SdkLines([&] {
            EXPECT_EQ(comm.InsertBeaconDownloadConfig(kUnsetId) != nullptr, c.insert);
            EXPECT_EQ(comm.UpdateBeaconDownloadConfig(5) != nullptr, c.update);
            EXPECT_EQ(comm.DeleteBeaconDownloadConfig(5), c.remove);
        });
        EXPECT_EQ(lines.find("not allowed to insert a beacon-download configuration.\n") != std::string::npos,
                  !c.insert);
        EXPECT_EQ(lines.find("not allowed to update the beacon-download configuration.\n") != std::string::npos,
                  !c.update);
        EXPECT_EQ(lines.find("not allowed to delete a beacon-download configuration.\n") != std::string::npos,
                  !c.remove);
        comm.RollbackChanges();
    }
    // Without a setup nothing is allowed, nor cancel or manual download.
    RecordingSink sink;
    CBMComm idle(&sink);
    // Level 0 stands below the levels that may edit, so a refusal here comes from the missing
    // setup and not from the rights.
    idle.SetUserLevel(0);
    const std::string lines = SdkLines([&] {
        EXPECT_EQ(idle.InsertBeaconDownloadConfig(kUnsetId), nullptr);
        EXPECT_FALSE(idle.CancelBeaconDownload());
        EXPECT_FALSE(idle.StartManualBeaconDownload(1, 2));
    });
    EXPECT_NE(lines.find("[SDK] Not subscribed to a system-setup.\n"), std::string::npos);
    EXPECT_FALSE(idle.IsAllowed(BM_CONFIGS, BM_READ));
    EXPECT_TRUE(sink.sent.empty());

    // Level 100 may not edit configurations, yet cancelling and a manual download go through: they
    // need a subscribed setup, not an edit right.
    LoadedComm loaded(100);
    EXPECT_TRUE(loaded.comm.CancelBeaconDownload());
    EXPECT_TRUE(loaded.comm.StartManualBeaconDownload(9, -2));
    // The time -2 goes out as a signed 64-bit number, fe followed by seven ff bytes.
    EXPECT_EQ(Take(loaded.sink), (std::vector<std::string>{"0x290013 ", "0x290014 09000000feffffffffffffff"}));
}

TEST(SdkBMComm, EditsCollectUntilOneCommitPerList)
{
    // Before the full load: updates wait for the data, inserts without an id do not.
    {
        RecordingSink sink;
        CBMComm comm(&sink);
        comm.SetUserLevel(10);
        comm.OnMessage(BmMessage(CBMComm::kStarted).release());
        comm.SubscribeObjectData(true, BM_CONFIGS);
        comm.SubscribeSystemSetup(3);
        comm.OnMessage(BmMessage(CBMComm::kSubscribeSetup, U32(3)).release());
        std::string lines = SdkLines([&] { EXPECT_EQ(comm.UpdateBeaconDownloadConfig(5), nullptr); });
        EXPECT_EQ(lines, "[SDK] The beacon-download config data is not yet available.\n");
        // An insert without an id has no key that could clash with a held record, so it need not
        // wait for the list.
        CBMModifyBeaconDownloadConfig* fresh = comm.InsertBeaconDownloadConfig(kUnsetId);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->m_block->id, kUnsetId);
        // The record is filled with the subscribed setup, so the caller does not set it.
        EXPECT_EQ(fresh->m_block->systemsetupid, 3u);
    }
    LoadedComm loaded;
    CBMComm& comm = loaded.comm;
    CBMModifyBeaconDownloadConfig* update = comm.UpdateBeaconDownloadConfig(5);
    ASSERT_NE(update, nullptr);
    // A second update of the same record returns the pending edit, so changes made in several
    // places add up in one record.
    EXPECT_EQ(comm.UpdateBeaconDownloadConfig(5), update);
    update->m_block->duration = 300;
    // The pending edit is a separate copy; the held record still shows the unset duration.
    EXPECT_EQ(comm.Configs().Find(5)->m_block.duration, kUnsetId);
    std::string lines = SdkLines([&] {
        EXPECT_EQ(comm.InsertBeaconDownloadConfig(5), nullptr);
        EXPECT_EQ(comm.UpdateBeaconDownloadConfig(9), nullptr);
    });
    EXPECT_NE(lines.find("[SDK] The beacon-download config ID '5' is already in use.\n"), std::string::npos);
    EXPECT_NE(lines.find("[SDK] The beacon-download config ID '9' is not found.\n"), std::string::npos);
    CBMModifyBeaconDownloadConfig* insert = comm.InsertBeaconDownloadConfig(kUnsetId);
    ASSERT_NE(insert, nullptr);
    insert->m_block->transponderid = 77;
    EXPECT_TRUE(comm.DeleteBeaconDownloadConfig(6));
    // A repeated deletion is accepted and not merged with the first, which shows in the count of
    // the message below.
    EXPECT_TRUE(comm.DeleteBeaconDownloadConfig(6));

    comm.CommitChanges(0);
    ASSERT_EQ(loaded.sink.sent.size(), 3u);
    // The inserts go out first, then the updates, then the deletions, whatever the order of the
    // calls.
    const uint32_t ids[] = {0x290007, 0x290008, 0x290009};
    // The two calls to update 5 share one edit and count once, while the two deletions of 6 count
    // twice.
    const uint32_t counts[] = {1, 1, 2};
    for (size_t i = 0; i < 3; ++i) {
        CMessage& m = *loaded.sink.sent[i];
        EXPECT_EQ(m.GetId(), ids[i]);
        EXPECT_EQ(m.GetRequestId(), 0u);
        EXPECT_TRUE(m.IsFinal());
        EXPECT_EQ(m.GetDestinationModule(), kBMModule);
        m.Rewind();
        uint32_t count = 0;
        m.Read(count);
        EXPECT_EQ(count, counts[i]);
        // The body is the four-byte count plus 56 bytes for each record, so the two deletions make
        // 4 + 112 = 116.
        EXPECT_EQ(m.GetBodyLength(), 4 + count * 56);
    }
    // The held records change only by the module's answer.
    EXPECT_EQ(comm.Configs().Find(5)->m_block.duration, kUnsetId);
    // A commit empties the pending edits at once and does not wait for the answer, so a second
    // commit would not send them again.
    EXPECT_TRUE(comm.Configs().GetModifyVector().IsEmpty());
    loaded.Feed(BmBatch(0x290008, "config", R"([{"id": 5, "systemsetupid": 3, "duration": 300}])", 0, 4));
    EXPECT_EQ(comm.Configs().Find(5)->m_block.duration, 300u);
    EXPECT_EQ(loaded.recorder.heard.back(), "2 1 4");
    loaded.Feed(BmBatch(0x290009, "config", R"([{"id": 6, "systemsetupid": 3}])"));
    EXPECT_EQ(comm.Configs().Find(6), nullptr);
    loaded.recorder.heard.clear();
    // A change for an id that is not held is dropped without a word; it does not add the record.
    loaded.Feed(BmBatch(0x290008, "config", R"([{"id": 44, "systemsetupid": 3}])"));
    EXPECT_TRUE(loaded.recorder.heard.empty());
}

TEST(SdkBMComm, EventMessagesGoToTheirHandleByContextId)
{
    LoadedComm loaded;
    CBMComm& comm = loaded.comm;
    // A late observer hears everything held.
    ConfigRecorder late;
    EXPECT_TRUE(comm.AddObserver(&late));
    EXPECT_FALSE(comm.AddObserver(&late));
    EXPECT_EQ(late.heard, std::vector<std::string>{"0 2 0"});
    EXPECT_EQ(late.ids.back(), (std::vector<uint32_t>{5, 6}));

    CBMEventData* first = comm.CreateEventData();
    CBMEventData* second = comm.CreateEventData();
    EXPECT_EQ(first->GetId(), 1u);
    EXPECT_EQ(second->GetId(), 2u);
    // A handle made after the setup was subscribed takes that setup over and needs no call of its
    // own.
    EXPECT_EQ(first->GetSetupId(), 3u);
    EXPECT_TRUE(comm.DeleteEventData(2));
    EXPECT_FALSE(comm.DeleteEventData(2));
    EXPECT_FALSE(comm.DeleteEventData(40));

    struct Case {
        uint32_t id;
        uint32_t context;
        const char* line;
    };
    // Context 2 names the handle just deleted, so that message finds no container. The other three
    // name the living handle 1 and fail on their message id instead, in a line that ends in CR LF.
    const Case cases[] = {
        {0x29000A, 2, "[SDK] Received message 0x0029000A for unknown container (2)\n"},
        {0x290010, 1, "Message 0x00290010 not implemented (0x0029 -> 0x0000)!\r\n"},
        {0x290005, 1, "Message 0x00290005 not implemented (0x0029 -> 0x0000)!\r\n"},
        {0x290014, 1, "Message 0x00290014 not implemented (0x0029 -> 0x0000)!\r\n"},
    };
    for (const Case& c : cases) {
        const std::string lines = SdkLines([&] { loaded.Feed(BmMessage(c.id, U32(0), c.context)); });
        EXPECT_EQ(lines, c.line);
    }
    // A released handle's triggers go nowhere; a live one's arrive.
    const std::string lines =
        SdkLines([&] { loaded.Feed(BmBatch(0x29000E, "trigger", R"([{"id": 1, "systemsetupid": 3}])", 1)); });
    EXPECT_NE(lines.find("'beacon-download trigger'"), std::string::npos) << lines;
    // The handle never subscribed to triggers and has no observer, yet the batch is taken and
    // marks the table as loaded.
    EXPECT_TRUE(first->Triggers().IsAllDataReceived());

    // Observers leave with their destructor; the comm's end tells those still there.
    {
        ConfigRecorder brief;
        comm.AddObserver(&brief);
    }
    // This client ends while an observer is still attached. It has to clear the observer's
    // pointer, or the observer's own destructor would later reach into freed memory.
    auto doomed = std::make_unique<CBMComm>(&loaded.sink);
    ConfigRecorder survivor;
    // Attach registers from the observer's side, where the other tests call AddObserver on the
    // client.
    survivor.Attach(doomed.get());
    EXPECT_EQ(survivor.GetSubject(), doomed.get());
    doomed.reset();
    EXPECT_EQ(survivor.GetSubject(), nullptr);
}

namespace {

struct EventRecorder : CBMEventDataObserver {
    std::vector<std::string> heard;  // "status 0 2", "trigger 1 1", "logs 4 0"
    std::function<void()> during;    // run inside the next notification
    template <class T>
    void Note(const char* what, uint32_t kind, const CCursorVector<T>& list)
    {
        // The event is noted before the injected step runs, so events raised by that step are
        // listed after the one they came from.
        heard.push_back(std::string(what) + " " + std::to_string(kind) + " " + std::to_string(list.GetCount()));
        // The step is taken out before it is called. A notification raised by the step itself then
        // finds it empty, so it runs once and cannot call itself again.
        if (auto call = std::exchange(during, nullptr))
            call();
    }
    void OnBeaconDownloadStatus(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconDownloadStatus>& list) override
    {
        Note("status", kind, list);
    }
    void OnBeaconDownloadTrigger(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconDownloadTrigger>& list) override
    {
        Note("trigger", kind, list);
    }
    void OnBeaconLogs(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconLog>& list) override
    {
        Note("logs", kind, list);
    }
};

// A started client with one event-data handle (id 1) under a window and its observer.
struct EventBench {
    // The sink outlives the client, which owns the event-data handle, and the recorder goes first,
    // so each object ends before those it refers to.
    RecordingSink sink;
    CBMComm comm{&sink};
    EventRecorder recorder;
    CBMEventData* eventData = nullptr;

    EventBench()
    {
        // The client is started but has no setup yet, so a test can set options and subscribe
        // before anything is sent.
        comm.OnMessage(BmMessage(CBMComm::kStarted).release());
        eventData = comm.CreateEventData();
        eventData->SetTimeRange(100, 200, CParameters());
        eventData->AddObserver(&recorder);
        // Drops whatever was told while the bench was set up, so a test begins with an empty
        // record.
        recorder.heard.clear();
    }
    void Feed(std::unique_ptr<CMessage> message) { comm.OnMessage(message.release()); }
    void SubscribeSetup(uint32_t setupId)
    {
        comm.SubscribeSystemSetup(setupId);
        // The reply completes the subscription, and it is what sends the data requests of the
        // kinds wanted so far.
        Feed(BmMessage(CBMComm::kSubscribeSetup, U32(setupId)));
    }
};

// A window request body of the handle's window.
std::string WindowRequest(uint32_t setupId, int64_t begin, int64_t end, uint32_t value, bool on)
{
    // The layout is that of the configurations request, but with real times and the value from the
    // handle's options.
    CMessage body(0, 0, 0, kBMVersion);
    body.Write(setupId).Write(begin).Write(end).Write(value).Write(static_cast<uint8_t>(on ? 1 : 0));
    CParameters().Serialize(body, false);
    return Hex(std::string(reinterpret_cast<const char*>(body.GetBody()), body.GetBodyLength()));
}

}  // namespace

TEST(SdkBMEventData, SubscriptionsWaitForASetupAndFollowTheWindow)
{
    EventBench bench;
    CBMEventData& eventData = *bench.eventData;
    // The arguments are the kind, whether records are found by id, whether they are kept, and the
    // value that goes into the request.
    eventData.SetOptions(BM_STATUS, true, true, 5);
    eventData.SetOptions(BM_TRIGGERS, false, true, 6);
    EXPECT_TRUE(eventData.Subscribe(true, BM_STATUS));
    EXPECT_TRUE(eventData.Subscribe(true, BM_TRIGGERS));
    // The handle does not know the kind 3, so the call fails and notes no wish.
    EXPECT_FALSE(eventData.Subscribe(true, 3));
    EXPECT_TRUE(Take(bench.sink).empty());

    bench.SubscribeSetup(7);
    auto sent = Take(bench.sink);
    // First comes the setup request, then one data request for each of the two wanted kinds,
    // status ahead of triggers.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], "0x29000A " + WindowRequest(7, 100, 200, 5, true));
    EXPECT_EQ(sent[2], "0x29000E " + WindowRequest(7, 100, 200, 6, true));
    EXPECT_EQ(bench.sink.sent.size(), 0u);

    // A new window empties the tables and asks again at once.
    bench.Feed(BmBatch(0x29000A, "status", R"([{"id": 1, "systemsetupid": 7}])", 1));
    EXPECT_EQ(bench.recorder.heard, std::vector<std::string>{"status 0 1"});
    bench.recorder.heard.clear();
    eventData.SetTimeRange(300, 400, CParameters());
    // The status table held one record and the logs tell of a clearing even when empty; the
    // trigger table held nothing and stays silent.
    EXPECT_EQ(bench.recorder.heard, (std::vector<std::string>{"status 4 0", "logs 4 0"}));
    sent = Take(bench.sink);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "0x29000A " + WindowRequest(7, 300, 400, 5, true));

    // Inside a callback the window waits for the end of the message.
    bench.recorder.during = [&] {
        // Changing the window now would empty the table that is being reported. The call is
        // therefore put off: no request goes out and both records stay until the callback has
        // returned.
        eventData.SetTimeRange(500, 600, CParameters());
        EXPECT_TRUE(bench.sink.sent.empty());
        EXPECT_EQ(eventData.Statuses().GetCount(), 2u);
    };
    bench.Feed(BmBatch(0x29000A, "status", R"([{"id": 1, "systemsetupid": 7}, {"id": 2, "systemsetupid": 7}])", 1));
    sent = Take(bench.sink);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "0x29000A " + WindowRequest(7, 500, 600, 5, true));
    // Once the message is done the delayed window takes effect: the table is emptied and both
    // kinds are asked for with 500 to 600.
    EXPECT_EQ(eventData.Statuses().GetCount(), 0u);

    // A released handle unsubscribes what it asked for.
    EXPECT_TRUE(bench.comm.DeleteEventData(1));
    sent = Take(bench.sink);
    ASSERT_EQ(sent.size(), 2u);
    // The request repeats the last window with the on byte 0. It goes out for both kinds, which
    // makes two messages.
    EXPECT_EQ(sent[0], "0x29000A " + WindowRequest(7, 500, 600, 5, false));
}

TEST(SdkBMEventData, IndexAndKeepDecideWhatTheTablesHoldFindAndTell)
{
    struct Case {
        bool indexed, keep;
        // held after the full load of 1 and 2; Find(1); heard for change of 1, removal of 1, trigger removal
        uint32_t held;
        bool found;
        const char* change;
        const char* removal;
        uint32_t heldAfter;
        const char* triggerRemoval;
    };
    // Kept and indexed, a record can be found, changed and removed. Kept without an index, it
    // cannot be looked up by id, so changes and removals are ignored and both records stay. Not
    // kept, the records pass through: full lists and changes are told, but nothing is held and
    // removals are silent.
    const Case cases[] = {
        {true, true, 2, true, "status 2 1", "status 3 1", 1, "trigger 3 1"},
        {false, true, 2, false, nullptr, nullptr, 2, nullptr},
        {true, false, 0, false, "status 2 1", nullptr, 0, nullptr},
        {false, false, 0, false, "status 2 1", nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.indexed) + std::to_string(c.keep));
        EventBench bench;
        CBMEventData& eventData = *bench.eventData;
        // The options are set before the subscription and the setup, so the first full list
        // already arrives under them.
        eventData.SetOptions(BM_STATUS, c.indexed, c.keep, kUnsetId);
        eventData.SetOptions(BM_TRIGGERS, c.indexed, c.keep, kUnsetId);
        eventData.Subscribe(true, BM_STATUS);
        eventData.Subscribe(true, BM_TRIGGERS);
        bench.SubscribeSetup(7);
        const std::string two = R"([{"id": 1, "systemsetupid": 7}, {"id": 2, "systemsetupid": 7}])";
        bench.Feed(BmBatch(0x29000A, "status", two, 1));
        bench.Feed(BmBatch(0x29000E, "trigger", two, 1));
        EXPECT_EQ(bench.recorder.heard, (std::vector<std::string>{"status 0 2", "trigger 0 2"}));
        EXPECT_EQ(eventData.Statuses().GetCount(), c.held);
        // In the case without an index Find returns null although two records are held.
        EXPECT_EQ(eventData.Statuses().Find(1) != nullptr, c.found);

        bench.recorder.heard.clear();
        bench.Feed(BmBatch(0x29000C, "status", R"([{"id": 1, "systemsetupid": 7, "status": 3}])", 1));
        EXPECT_EQ(bench.recorder.heard,
                  c.change == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.change});
        if (c.found) {
            // The index still leads to the record after the change, and the record now carries the
            // new status.
            EXPECT_EQ(eventData.Statuses().Find(1)->m_block.status, 3);
        }

        bench.recorder.heard.clear();
        bench.Feed(BmBatch(0x29000D, "status", R"([{"id": 1, "systemsetupid": 7}])", 1));
        bench.Feed(BmBatch(0x290011, "trigger", R"([{"id": 1, "systemsetupid": 7}])", 1));
        std::vector<std::string> expected;
        if (c.removal != nullptr)
            expected.push_back(c.removal);
        if (c.triggerRemoval != nullptr)
            expected.push_back(c.triggerRemoval);
        EXPECT_EQ(bench.recorder.heard, expected);
        EXPECT_EQ(eventData.Statuses().GetCount(), c.heldAfter);
        EXPECT_EQ(eventData.Statuses().Find(1), nullptr);
    }
}

// Caching switched inside the callback of each batch kind of the status table: the batch ends on
// the state it was applied in (nothing held freed, nothing passed through kept), and the walk and
// the next full list read only live records.
TEST(SdkBMEventData, CachingSwitchedInsideTheCallbackEndsTheBatchAsApplied)
{
    struct Case {
        uint32_t offset;  // full list, added, changed, removed
        const char* ids;  // of the batch, as JSON
        bool keep;        // before the switch
        const char* held;
        const char* afterFullList;
    };
    // Each switch turns keep around. Kept tables therefore end up not storing the next full list,
    // and tables that passed records through then hold 5. The last case differs: a removal without
    // keeping raises no callback, so the switch never happens and the 5 is not held either.
    const Case cases[] = {
        {0, "[1,2]", true, "1,2", ""}, {1, "[3]", true, "1,2,3", ""}, {2, "[1]", true, "1,2", ""},
        {3, "[1]", true, "2", ""},     {0, "[1,2]", false, "", "5"},  {1, "[3]", false, "", "5"},
        {2, "[1]", false, "", "5"},    {3, "[1]", false, "", ""},
    };
    // Each digit of the text becomes one id and other characters are skipped, so 12 and [1,2] both
    // mean the ids 1 and 2. Ids above 9 cannot be written this way.
    auto batch = [](const std::string& ids) {
        std::string items;
        for (char id : ids)
            if (id >= '0' && id <= '9')
                items += std::string(items.empty() ? "" : ",") + "{\"id\": " + id + ", \"systemsetupid\": 7}";
        return "[" + items + "]";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + (c.keep ? " kept" : " passed"));
        EventBench bench;
        CBMEventData& eventData = *bench.eventData;
        eventData.SetOptions(BM_STATUS, true, c.keep, kUnsetId);
        eventData.Subscribe(true, BM_STATUS);
        bench.SubscribeSetup(7);
        // The case with offset 0 sends the full list itself; the other kinds of batch first need
        // the records 1 and 2 to work on.
        if (c.offset != 0)
            bench.Feed(BmBatch(0x29000A, "status", batch("12"), 1));
        bench.recorder.during = [&] {
            eventData.SetOptions(BM_STATUS, true, !c.keep, kUnsetId);
            eventData.Subscribe(true, BM_STATUS);
        };
        // Counting up from the full list 0x29000A gives added 0x29000B, changed 0x29000C and
        // removed 0x29000D.
        bench.Feed(BmBatch(0x29000A + c.offset, "status", batch(c.ids), 1));
        // In the case where no callback came the step is still waiting. Without this line it would
        // run inside the next full list and spoil the last check.
        bench.recorder.during = nullptr;
        auto walk = [&] {
            std::string ids;
            CBDStatusContainer& table = eventData.Statuses();
            for (CBMBeaconDownloadStatus* s = table.GetHead(); s != nullptr; s = table.GetNext())
                ids += (ids.empty() ? "" : ",") + std::to_string(s->m_block.id);
            return ids;
        };
        // The table still stands as the batch left it under the old option: with keep on, an added
        // 3 gives 1,2,3 and a removed 1 leaves 2.
        EXPECT_EQ(walk(), c.held);
        bench.Feed(BmBatch(0x29000A, "status", batch("5"), 1));
        EXPECT_EQ(walk(), c.afterFullList);
    }
}

// A kind stopped inside the callback of a removed batch, or of an added batch it does not keep:
// the batch's records are deleted after the callback, and the stop clears the table after it.
TEST(SdkBMEventData, AKindStoppedInsideABatchCallbackLeavesNothing)
{
    struct Case {
        uint32_t kind;
        const char* what;
        const char* packed;
        uint32_t full, batch;
        bool keep;
    };
    const Case cases[] = {
        {BM_STATUS, "status", "status", 0x29000A, 0x29000D, true},
        {BM_STATUS, "status", "status", 0x29000A, 0x29000B, false},
        {BM_TRIGGERS, "trigger", "trigger", 0x29000E, CBDTriggerContainer::kRemoved, true},
        {BM_TRIGGERS, "trigger", "trigger", 0x29000E, 0x29000F, false},
    };
    const std::string two = R"([{"id": 1, "systemsetupid": 7}, {"id": 2, "systemsetupid": 7}])";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.batch));
        EventBench bench;
        CBMEventData& eventData = *bench.eventData;
        eventData.SetOptions(c.kind, true, c.keep, kUnsetId);
        eventData.Subscribe(true, c.kind);
        bench.SubscribeSetup(7);
        // Gives the table its first full list, so that the removal finds record 1. Where keep is
        // off, the records just pass through.
        bench.Feed(BmBatch(c.full, c.packed, two, 1));
        bench.recorder.heard.clear();
        bench.recorder.during = [&] { eventData.Subscribe(false, c.kind); };
        bench.Feed(BmBatch(c.batch, c.packed, R"([{"id": 1, "systemsetupid": 7}])", 1));
        // The id one above the full list is the added batch, told as kind 1; otherwise it is the
        // removed batch, told as kind 3. For the status, 0x29000B gives 1 and 0x29000D gives 3.
        const std::string batchKind = c.batch == c.full + 1 ? " 1 1" : " 3 1";
        // The clearing follows the batch's own line, and it is told even where the table kept
        // nothing.
        EXPECT_EQ(bench.recorder.heard, (std::vector<std::string>{c.what + batchKind, std::string(c.what) + " 4 0"}));
        EXPECT_EQ(c.kind == BM_STATUS ? eventData.Statuses().GetCount() : eventData.Triggers().GetCount(), 0u);
    }
}

TEST(SdkBMEventData, BeaconLogsArePerTriggerAndReplacedInPlace)
{
    EventBench bench;
    CBMEventData& eventData = *bench.eventData;
    const std::string refused = SdkLines([&] { EXPECT_FALSE(eventData.RequestBeaconLogs(12)); });
    EXPECT_EQ(refused, "[SDK] Not subscribed to a system-setup.\n");
    bench.SubscribeSetup(7);
    Take(bench.sink);
    EXPECT_TRUE(eventData.RequestBeaconLogs(12));
    EXPECT_TRUE(eventData.RequestBeaconLogs(12));
    // The second call is let through because no log of trigger 12 has arrived yet. The body is the
    // setup 7 followed by the trigger 12.
    EXPECT_EQ(Take(bench.sink), (std::vector<std::string>{"0x290012 070000000c000000", "0x290012 070000000c000000"}));
    EXPECT_EQ(bench.sink.sent.size(), 0u);

    bench.Feed(BmBatch(0x290012, "log",
                       R"([{"id": 3, "systemsetupid": 7, "triggerid": 12, "readings": [[1, 5]]},
                           {"id": 1, "systemsetupid": 7, "triggerid": 12, "readings": [[1, 5], [2, 6]]}])",
                       1));
    EXPECT_EQ(bench.recorder.heard, std::vector<std::string>{"logs 0 2"});
    CBDLogContainer& logs = eventData.Logs();
    EXPECT_EQ(logs.GetLogCount(12), 2u);
    // The batch brought log 3 before log 1, but the walk for a trigger goes by ascending id and
    // ends with null.
    EXPECT_EQ(logs.GetFirstLog(12)->GetId(), 1u);
    EXPECT_EQ(logs.GetNextLog(12)->GetId(), 3u);
    EXPECT_EQ(logs.GetNextLog(12), nullptr);
    EXPECT_EQ(logs.GetFirstLog(13), nullptr);
    // Logs of trigger 12 are now held, so asking for them again is refused and nothing need be
    // sent.
    const std::string again = SdkLines([&] { EXPECT_FALSE(eventData.RequestBeaconLogs(12)); });
    EXPECT_EQ(again, "[SDK] Beacon-log(s) already requested for trigger with ID: 12.\n");

    // A repeated log is refilled in place; no new log, no notification.
    CBMBeaconLog* one = logs.FindLog(12, 1);
    bench.recorder.heard.clear();
    bench.Feed(
        BmBatch(0x290012, "log", R"([{"id": 1, "systemsetupid": 9, "triggerid": 12, "readings": [[8, 9]]}])", 1));
    EXPECT_TRUE(bench.recorder.heard.empty());
    EXPECT_EQ(logs.FindLog(12, 1), one);
    // The new readings replace the old ones and are not added to them: two before, one now.
    ASSERT_EQ(one->GetDataCount(), 1u);
    EXPECT_EQ(one->GetHeadData()->m_block.utcoffset, 8u);
    // The incoming record names setup 9, but the log keeps the setup it was created with.
    EXPECT_EQ(one->GetSystemSetupId(), 7u);

    // Updates always tell, also empty; a body that does not fit changes nothing.
    bench.Feed(BmBatch(0x290013, "log", "[]", 1));
    // Coming from the module, 0x290013 brings log updates; sent by the client, the same id cancels
    // a download.
    bench.Feed(BmBatch(0x290013, "log", R"([{"id": 4, "systemsetupid": 7, "triggerid": 20}])", 1));
    EXPECT_EQ(bench.recorder.heard, (std::vector<std::string>{"logs 1 0", "logs 1 1"}));
    const std::string body = BmScript("batch", "log", R"([{"id": 5, "triggerid": 21, "readings": [[1, 2]]}])");
    // One byte is missing at the end, so the batch is refused as a whole: trigger 21 gets no log
    // and the observer hears nothing.
    const std::string cut = SdkLines([&] { bench.Feed(BmMessage(0x290013, body.substr(0, body.size() - 1), 1)); });
    EXPECT_NE(cut.find("it is dropped"), std::string::npos);
    EXPECT_EQ(logs.GetLogCount(21), 0u);
    EXPECT_EQ(bench.recorder.heard.size(), 2u);

    // A clear tells even when empty.
    bench.recorder.heard.clear();
    eventData.Clear(false);
    eventData.Clear(false);
    EXPECT_EQ(bench.recorder.heard, (std::vector<std::string>{"logs 4 0", "logs 4 0"}));
    EXPECT_EQ(logs.GetLogCount(12), 0u);
}

TEST(SdkBMEventDataDeathTest, ModuleStartInsideANotificationEndsTheProcess)
{
    // EXPECT_DEATH runs the block in a child process and matches the text on its standard error,
    // so the log is sent there before the last batch. The started message arrives inside the
    // status callback, where clearing the handle would pull the table from under the running
    // notification. The empty full list is enough, because it is told as well.
    EXPECT_DEATH(
        {
            EventBench bench;
            bench.eventData->SetOptions(BM_STATUS, true, true, kUnsetId);
            bench.eventData->Subscribe(true, BM_STATUS);
            bench.SubscribeSetup(7);
            bench.recorder.during = [&] { bench.Feed(BmMessage(CBMComm::kStarted)); };
            quelto::SetSdkLogToStderr(true);
            bench.Feed(BmBatch(0x29000A, "status", "[]", 1));
        },
        "Attempt to clear event-data handle while handling notifications");
}
