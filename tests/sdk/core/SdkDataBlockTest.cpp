// Data blocks: their hash, record and parameter forms, the caches, and the block exchanges fed with
// the appliance's messages and sending to a recording queue.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "sdk/core/DataBlockContainer.h"
#include "sdk/core/Parameters.h"
#include "tests/support/Command.h"

namespace quelto {
namespace {

class RecordingSender : public CBaseMessageQueue {
public:
    void Push(CMessage* message) override { sent.emplace_back(message); }
    uint64_t GetQueuedBytes() override { return 0; }
    std::vector<std::unique_ptr<CMessage>> sent;
};

// Keeps every report; `during` runs inside it.
class RecordingObserver : public CDataBlockObserver {
public:
    struct Report {
        uint32_t kind;
        uint32_t requestId;
        std::vector<std::string> hashes;
    };
    void OnDataBlocksChanged(uint32_t kind, uint32_t requestId, const std::vector<CDataBlock*>& blocks) override
    {
        Report report{kind, requestId, {}};
        for (const CDataBlock* block : blocks)
            report.hashes.push_back(block->GetMD5());
        reports.push_back(report);
        if (during)
            during(blocks);
    }
    std::vector<Report> reports;
    std::function<void(const std::vector<CDataBlock*>&)> during;
};

std::unique_ptr<CDataBlock> Block(const std::string& name, const std::string& data)
{
    auto block = std::make_unique<CDataBlock>();
    block->SetData(name.c_str(), data.data(), static_cast<uint32_t>(data.size()));
    return block;
}

std::unique_ptr<CMessage> BlockListMessage(uint32_t id, uint32_t requestId, const std::vector<std::string>& datas)
{
    auto message = std::make_unique<CMessage>(id);
    message->SetRequestId(requestId);
    message->Write(static_cast<uint32_t>(datas.size()));
    int n = 0;
    for (const auto& data : datas)
        Block("block" + std::to_string(n++), data)->Serialize(*message, false);
    message->Rewind();
    return message;
}

std::unique_ptr<CMessage> LegacyMessage(const std::string& data)
{
    auto message = std::make_unique<CMessage>(DATA_BLOCK_LEGACY);
    const std::vector<uint8_t> skipped(32, 0xEE);
    message->WriteBlock(skipped.data(), skipped.size());
    message->Write(std::vector<uint8_t>(data.begin(), data.end()));
    message->Rewind();
    return message;
}

std::string Md5sumOf(const std::string& data)
{
    std::string output;
    EXPECT_EQ(ravelo::test::RunCommand("printf '%s' '" + data + "' | md5sum", output), 0);
    return output.substr(0, 32);
}

TEST(SdkDataBlock, HashIsTheMd5OfTheData)
{
    for (const char* data : {"abc", "", "The picture of the setup"}) {
        const auto block = Block("picture", data);
        EXPECT_EQ(std::string(block->GetMD5()), Md5sumOf(data)) << data;
        EXPECT_EQ(block->GetLength(), std::strlen(data));
    }
    EXPECT_STREQ(Block("p", "abc")->GetMD5(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_STREQ(Block(std::string(39, 'n'), "x")->GetName(), std::string(39, 'n').c_str());
    EXPECT_STREQ(Block(std::string(40, 'n'), "x")->GetName(), "");
}

TEST(SdkDataBlock, RecordFormRoundTripsAndCutsTextFields)
{
    const auto block = Block("name", "12345");
    CTTBuffer buffer;
    block->Serialize(buffer, false);
    ASSERT_EQ(buffer.GetBodyLength(), CDataBlock::kRecordHead + 5);
    const uint8_t* body = buffer.GetBody();
    EXPECT_EQ(std::memcmp(body + 12, block->GetMD5(), 33), 0);
    EXPECT_EQ(std::memcmp(body + 52, "name\0", 5), 0);
    EXPECT_EQ(body[92], 5);
    // A name field without a zero byte reads back as its first 39 characters.
    std::memset(buffer.GetBody() + 52, 'q', 40);
    buffer.Rewind();
    uint32_t id = 0;
    buffer.Read(id);
    CDataBlock back(static_cast<int32_t>(id));
    back.Serialize(buffer, true);
    EXPECT_FALSE(buffer.IsReadFailed());
    EXPECT_EQ(back.GetId(), -1);
    EXPECT_EQ(back.GetUtcTime(), kNoTime);
    EXPECT_STREQ(back.GetMD5(), block->GetMD5());
    EXPECT_EQ(std::string(back.GetName()), std::string(39, 'q'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetData()), back.GetLength()), "12345");
}

TEST(SdkDataBlock, CutListsKeepTheWholeRecordsBeforeTheCut)
{
    const auto whole = BlockListMessage(DATA_BLOCKS_PUSHED, 0, {"one", "two", "three"});
    for (uint32_t keep : {0u, 3u, 4u, 100u, 4u + 96 + 3, 4u + 2 * 99 + 50}) {
        CTTBuffer cut;
        cut.WriteBlock(whole->GetBody(), keep);
        cut.Rewind();
        const CDataBlockList list = ReadBlockList(cut);
        EXPECT_EQ(list.size(), keep < 4 + 99 ? 0u : keep < 4 + 2 * 99 ? 1u : 2u) << keep;
    }
}

TEST(SdkDataBlock, ParameterFormFollowsTheMaskAndHashesTheData)
{
    const auto block = Block("name", "abc");
    struct Case {
        uint64_t mask;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {0x1F, {"data", "id", "md5sum", "name", "utctime"}}, {0x05, {"id", "md5sum"}}, {0x10, {"data"}}};
    for (const Case& c : cases) {
        CParameters parameters("datablock", c.mask);
        block->SerializeParameters(parameters, false);
        std::vector<std::string> keys;
        for (const auto& [key, text] : parameters.Texts())
            keys.push_back(key);
        for (const auto& [key, blob] : parameters.Blobs())
            keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys) << c.mask;
    }
    CParameters empty("datablock", 0x10);
    CDataBlock().SerializeParameters(empty, false);
    EXPECT_TRUE(empty.Blobs().empty());

    CParameters given;
    given.SetUInt("id", 7);
    given.SetString("md5sum", "00000000000000000000000000000000");
    given.SetString("name", std::string(50, 'm'));
    given.SetBlob("data", std::make_unique<CParameters::Blob>(CParameters::Blob{'a', 'b', 'c'}));
    CDataBlock read;
    read.SerializeParameters(given, true);
    EXPECT_EQ(read.GetId(), 7);
    EXPECT_STREQ(read.GetMD5(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(std::string(read.GetName()), std::string(39, 'm'));
}

TEST(SdkDataBlockCache, ReplacedBlocksLiveUntilTheCacheIsCleared)
{
    CDataBlockMemoryCache cache;
    CDataBlockList first;
    first.push_back(Block("first", "same"));
    first.push_back(Block("other", "different"));
    cache.StoreBlocks(std::move(first));
    CDataBlock* old = cache.FindBlock(Block("", "same")->GetMD5());
    ASSERT_NE(old, nullptr);
    const uint8_t* handedOut = old->GetData();

    CDataBlockList second;
    second.push_back(Block("second", "same"));
    second.push_back(nullptr);
    second.push_back(Block("never", "stored"));
    cache.StoreBlocks(std::move(second));
    CDataBlock* now = cache.FindBlock(old->GetMD5());
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    EXPECT_STREQ(now->GetName(), "second");
    EXPECT_EQ(cache.FindBlock(Block("", "stored")->GetMD5()), nullptr) << "a null entry ends the list";
    // The pointer handed out before the replacement still reads the old data.
    EXPECT_EQ(std::memcmp(handedOut, "same", 4), 0);
    EXPECT_EQ(cache.GetReplacedCount(), 1u);
    EXPECT_EQ(cache.GetCount(), 2u);
    const std::string md5 = now->GetMD5();
    cache.ClearBlocks();
    EXPECT_EQ(cache.GetReplacedCount(), 0u);
    EXPECT_EQ(cache.FindBlock(md5), nullptr);
}

struct ContainerRig {
    RecordingSender sender;
    RecordingObserver observer;
    CDataBlockMemoryCache cache;
    CDataBlockContainer container{5, observer, cache};
    ContainerRig() { container.SetSender(&sender, 0x1234, 0x100000B); }
};

TEST(SdkDataBlockContainer, RequestsOnlyWhatTheCacheLacks)
{
    ContainerRig rig;
    const std::string md5 = Block("", "picture")->GetMD5();
    EXPECT_EQ(rig.container.RequestBlock(md5), nullptr);
    EXPECT_EQ(rig.container.RequestBlock(md5), nullptr);
    ASSERT_EQ(rig.sender.sent.size(), 2u) << "a second request before the answer asks again";
    CMessage& request = *rig.sender.sent[0];
    EXPECT_EQ(request.GetId(), DATA_BLOCKS_REQUEST);
    EXPECT_EQ(request.GetDestinationModule(), 16);
    EXPECT_EQ(request.GetDestinationAddress(), 0x1234u);
    EXPECT_EQ(request.GetVersion(), 0x100000Au);
    EXPECT_EQ(request.GetRequestId(), 0u);
    request.Rewind();
    std::string text;
    request.Read(text);
    EXPECT_EQ(text, md5);

    for (const std::string& bad : {std::string(), md5.substr(1), md5 + "0"})
        EXPECT_EQ(rig.container.RequestBlock(bad), nullptr);
    EXPECT_EQ(rig.sender.sent.size(), 2u) << "a hash of another length is not asked for";

    auto answer = BlockListMessage(DATA_BLOCKS_REQUEST, 0, {"picture"});
    rig.container.HandleMessage(*answer);
    CDataBlock* found = rig.container.RequestBlock(md5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->GetData()), found->GetLength()), "picture");
    EXPECT_EQ(rig.sender.sent.size(), 2u);

    rig.container.SetSender(nullptr, 0, 0);
    EXPECT_EQ(rig.container.RequestBlock(Block("", "unknown")->GetMD5()), nullptr);
    EXPECT_EQ(rig.sender.sent.size(), 2u);
}

TEST(SdkDataBlockContainer, ReportsAndStoresInTheirOrder)
{
    struct Case {
        uint32_t id;
        bool storedBeforeReport;
    };
    const Case cases[] = {{DATA_BLOCKS_PUSHED, false},
                          {DATA_BLOCKS_COMMIT, false},
                          {DATA_BLOCKS_REQUEST, true},
                          {SERVICE_DATA_BLOCKS, false}};
    for (const Case& c : cases) {
        ContainerRig rig;
        CRODataBlockContainer service(5, rig.observer, rig.cache);
        bool found = false;
        rig.observer.during = [&](const std::vector<CDataBlock*>& blocks) {
            found = rig.container.RequestBlock(blocks.at(0)->GetMD5()) != nullptr;
        };
        auto message = BlockListMessage(c.id, 42, {"first", "second"});
        if (c.id == SERVICE_DATA_BLOCKS)
            service.OnServiceBlocks(*message);
        else
            EXPECT_TRUE(rig.container.HandleMessage(*message));
        ASSERT_EQ(rig.observer.reports.size(), 1u) << std::hex << c.id;
        EXPECT_EQ(rig.observer.reports[0].kind, 1u);
        EXPECT_EQ(rig.observer.reports[0].requestId, 42u);
        EXPECT_EQ(rig.observer.reports[0].hashes,
                  (std::vector<std::string>{Block("", "first")->GetMD5(), Block("", "second")->GetMD5()}));
        EXPECT_EQ(found, c.storedBeforeReport) << std::hex << c.id;
        // Asking inside the report of a block not yet stored sends a request.
        EXPECT_EQ(rig.sender.sent.size(), c.storedBeforeReport ? 0u : 1u) << std::hex << c.id;
        EXPECT_EQ(rig.cache.GetCount(), 2u) << std::hex << c.id;
    }
}

TEST(SdkDataBlockContainer, CommitSendsThePendingBlocksInOneMessage)
{
    ContainerRig rig;
    rig.container.SetSender(nullptr, 0, 0);
    for (const char* data : {"a", "bb", "ccc"})
        rig.container.NewBlock()->SetData(data, data, static_cast<uint32_t>(std::strlen(data)));
    rig.container.CommitBlocks(9);
    EXPECT_EQ(rig.container.GetPendingCount(), 3u) << "without a sender the blocks wait";

    rig.container.SetSender(&rig.sender, 0x77, 0x1000009);
    rig.container.CommitBlocks(9);
    EXPECT_EQ(rig.container.GetPendingCount(), 0u);
    ASSERT_EQ(rig.sender.sent.size(), 1u);
    CMessage& commit = *rig.sender.sent[0];
    EXPECT_EQ(commit.GetId(), DATA_BLOCKS_COMMIT);
    EXPECT_EQ(commit.GetRequestId(), 9u);
    EXPECT_EQ(commit.GetVersion(), 0x1000009u);
    commit.Rewind();
    const CDataBlockList list = ReadBlockList(commit);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[2]->GetName(), "ccc");
    EXPECT_STREQ(list[2]->GetMD5(), Block("", "ccc")->GetMD5());

    rig.container.NewBlock();
    rig.container.DiscardPendingBlocks();
    rig.container.CommitBlocks(10);
    ASSERT_EQ(rig.sender.sent.size(), 2u);
    EXPECT_EQ(rig.sender.sent[1]->Word32(CTTBuffer::kHeaderLength), 0u) << "an empty commit has count 0";
}

TEST(SdkDataBlockContainer, EveryLegacyBlockIsKeptUnderItsOwnHash)
{
    ContainerRig rig;
    for (const char* data : {"first picture", "second picture", "first picture"})
        rig.container.HandleMessage(*LegacyMessage(data));
    ASSERT_EQ(rig.observer.reports.size(), 3u);
    EXPECT_EQ(rig.observer.reports[0].hashes.at(0), Md5sumOf("first picture"));
    EXPECT_EQ(rig.observer.reports[1].hashes.at(0), Md5sumOf("second picture"));
    EXPECT_EQ(rig.observer.reports[2].hashes.at(0), Md5sumOf("first picture"));
    EXPECT_EQ(rig.cache.GetCount(), 2u);
    EXPECT_EQ(rig.cache.GetReplacedCount(), 0u) << "a legacy block seen before reports the cached one";
    CDataBlock* second = rig.cache.FindBlock(Md5sumOf("second picture"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetId(), -1);
    EXPECT_EQ(second->GetUtcTime(), kNoTime);
    EXPECT_STREQ(second->GetName(), "");

    auto cut = LegacyMessage("cut short");
    CMessage shorter;
    shorter.SetId(DATA_BLOCK_LEGACY);
    shorter.WriteBlock(cut->GetBody(), cut->GetBodyLength() - 1);
    shorter.Rewind();
    rig.container.HandleMessage(shorter);
    EXPECT_EQ(rig.observer.reports.size(), 3u) << "a legacy block that does not read whole is dropped";
}

TEST(SdkDataBlockContainer, CacheSwitchIgnoresNone)
{
    ContainerRig rig;
    CDataBlockMemoryCache other;
    rig.container.SetBlockCache(nullptr);
    EXPECT_EQ(&rig.container.GetBlockCache(), &rig.cache);
    rig.container.SetBlockCache(&other);
    rig.container.HandleMessage(*BlockListMessage(DATA_BLOCKS_PUSHED, 0, {"x"}));
    EXPECT_EQ(other.GetCount(), 1u);
    EXPECT_EQ(rig.cache.GetCount(), 0u);
}

}  // namespace
}  // namespace quelto
