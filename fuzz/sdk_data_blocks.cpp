// Data-block messages from an appliance: the first byte picks the message (block lists 0x100019,
// 0x10001A, 0x10001B, 0x110007 or the legacy block 0x10001C), the rest is its body. Every block
// reported must then be in the cache, read back the same from its record form, and be found
// without a request.

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "sdk/core/DataBlockContainer.h"

using namespace quelto;

namespace {

// Counts the messages pushed to it and deletes them. The count is what later proves that looking
// up a reported block sent no request.
class Sender : public CBaseMessageQueue {
public:
    void Push(CMessage* message) override
    {
        delete message;
        ++sent;
    }
    uint64_t GetQueuedBytes() override { return 0; }
    int sent = 0;
};

class Observer : public CDataBlockObserver {
public:
    void OnDataBlocksChanged(uint32_t kind, uint32_t, const std::vector<CDataBlock*>& blocks) override
    {
        ravelo::fuzz::Require(kind == 1, "received blocks are reported as new");
        // The hash is copied into a string, so the list does not depend on the blocks staying
        // alive, and the first entry is the first block reported.
        for (const CDataBlock* block : blocks)
            hashes.push_back(block->GetMD5());
    }
    std::vector<std::string> hashes;
};

// The first input byte picks by remainder: 7 % 5 = 2 takes DATA_BLOCKS_COMMIT. Adding an entry
// changes what every existing input selects.
constexpr uint32_t kMessages[] = {DATA_BLOCKS_PUSHED, DATA_BLOCKS_REQUEST, DATA_BLOCKS_COMMIT, DATA_BLOCK_LEGACY,
                                  SERVICE_DATA_BLOCKS};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no message to pick, and size - 1 below would wrap.
    if (size == 0)
        return 0;
    const uint32_t id = kMessages[data[0] % std::size(kMessages)];
    CMessage message(id);
    message.WriteBlock(data + 1, size - 1);
    message.Rewind();

    Sender sender;
    Observer observer;
    // Both containers share this cache and observer, so the checks below can look blocks up
    // through one container whichever of them took the message. It is declared before them and
    // outlives them.
    CDataBlockMemoryCache cache;
    CDataBlockContainer container(1, observer, cache);
    CRODataBlockContainer service(1, observer, cache);
    container.SetSender(&sender, 0, CDataBlockContainer::kHighestVersion);
    if (id == SERVICE_DATA_BLOCKS)
        service.OnServiceBlocks(message);
    else
        ravelo::fuzz::Require(container.HandleMessage(message), "the container takes its messages");

    for (const std::string& md5 : observer.hashes) {
        CDataBlock* block = container.RequestBlock(md5);
        // A hash that is not 32 characters long must give null, and the loop moves on before the
        // block is used.
        if (md5.size() != 32) {
            ravelo::fuzz::Require(block == nullptr, "a hash of another length is not looked up");
            continue;
        }
        ravelo::fuzz::Require(block != nullptr, "a reported block is in the cache");
        CTTBuffer record;
        // The flag false writes and true reads. The record starts with the block id, which must be
        // read off first because the new block is constructed with it; the second Serialize
        // continues behind it.
        block->Serialize(record, false);
        record.Rewind();
        uint32_t blockId = 0;
        record.Read(blockId);
        CDataBlock back(static_cast<int32_t>(blockId));
        back.Serialize(record, true);
        // Bytes left over would mean that writing and reading disagree on the layout.
        ravelo::fuzz::Require(!record.IsReadFailed() && record.AtEnd(), "a stored block's record reads back whole");
        ravelo::fuzz::Require(
            std::strcmp(back.GetMD5(), block->GetMD5()) == 0 && std::strcmp(back.GetName(), block->GetName()) == 0 &&
                back.GetLength() == block->GetLength() &&
                (back.GetLength() == 0 || std::memcmp(back.GetData(), block->GetData(), back.GetLength()) == 0),
            "a stored block reads back the same");
    }
    // Covers the message and all the RequestBlock calls above.
    ravelo::fuzz::Require(sender.sent == 0, "nothing stored is asked for");
    if (id == DATA_BLOCK_LEGACY && !observer.hashes.empty()) {
        CDataBlock* block = cache.FindBlock(observer.hashes[0]);
        // Setting the same data on a fresh block computes the hash anew, independent of the one
        // reported.
        CDataBlock hashed;
        hashed.SetData("", block->GetData(), block->GetLength());
        ravelo::fuzz::Require(observer.hashes[0] == hashed.GetMD5(), "a legacy block is kept under its data's hash");
    }
    return 0;
}
