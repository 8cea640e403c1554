#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/core/DataBlockCache.h"
#include "sdk/core/ZTLMessageQueue.h"

namespace quelto {

// Message ids of the block exchange.
enum EDataBlockMessage : uint32_t {
    DATA_BLOCKS_PUSHED = 0x100019,
    DATA_BLOCKS_REQUEST = 0x10001A,
    DATA_BLOCKS_COMMIT = 0x10001B,
    DATA_BLOCK_LEGACY = 0x10001C,
    SERVICE_DATA_BLOCKS = 0x110007,
};

// Hears of received blocks (change kind 1 and the message's request id). The blocks belong to the
// cache; the list lives for the call.
class CDataBlockObserver {
public:
    virtual ~CDataBlockObserver() = default;
    virtual void OnDataBlocksChanged(uint32_t kind, uint32_t requestId, const std::vector<CDataBlock*>& blocks) = 0;
};

// The application manager's block exchange: asks for blocks it does not have, receives them into
// the cache and sends the blocks made for the next commit.
// Threads: the thread that pumps the SDK object.
class CDataBlockContainer {
public:
    static constexpr uint16_t kModule = 16;
    static constexpr uint32_t kHighestVersion = 0x100000A;

    CDataBlockContainer(uint32_t context, CDataBlockObserver& observer, CDataBlockCacheDelegate& cache);
    ~CDataBlockContainer();
    CDataBlockContainer(const CDataBlockContainer&) = delete;
    CDataBlockContainer& operator=(const CDataBlockContainer&) = delete;

    // Where requests and commits go (not owned; null: nothing is sent), with the client's routing
    // value and the module's protocol version (at most 0x100000A is used).
    void SetSender(CBaseMessageQueue* sender, uint32_t destinationAddress, uint32_t moduleVersion);
    // Null is ignored.
    void SetBlockCache(CDataBlockCacheDelegate* cache);
    CDataBlockCacheDelegate& GetBlockCache() { return *m_cache; }
    uint32_t GetContext() const { return m_context; }

    // The cached block; otherwise asks the appliance (the answer comes as 0x10001A) and gives null.
    // A text that is not 32 characters asks nothing.
    CDataBlock* RequestBlock(const std::string& md5);
    // A block for the next commit, kept by the container until then.
    CModifyDataBlock* NewBlock();
    // Sends the pending blocks in one message and drops them; without a sender they stay.
    void CommitBlocks(uint32_t requestId);
    void DiscardPendingBlocks();
    size_t GetPendingCount() const { return m_pending.size(); }

    // The received messages (the caller keeps the message).
    void OnBlocksPushed(CMessage& message);
    void OnBlocksRequested(CMessage& message);
    void OnBlocksCommitted(CMessage& message);
    void OnLegacyBlock(CMessage& message);
    // By message id; false for another id.
    bool HandleMessage(CMessage& message);

private:
    void ReportThenStore(CMessage& message);

    uint32_t m_context;
    CDataBlockObserver& m_observer;
    CDataBlockCacheDelegate* m_cache;
    CBaseMessageQueue* m_sender = nullptr;
    uint32_t m_destinationAddress = 0;
    uint32_t m_version = kHighestVersion;
    std::vector<std::unique_ptr<CModifyDataBlock>> m_pending;
};

// The service manager's receive-only exchange.
// Threads: the thread that pumps the SDK object.
class CRODataBlockContainer {
public:
    static constexpr uint16_t kModule = 17;
    static constexpr uint32_t kVersion = 0x1000000;

    CRODataBlockContainer(uint32_t context, CDataBlockObserver& observer, CDataBlockCacheDelegate& cache);

    void SetSender(CBaseMessageQueue* sender, uint32_t destinationAddress);
    void SetBlockCache(CDataBlockCacheDelegate* cache);
    CDataBlockCacheDelegate& GetBlockCache() { return *m_cache; }
    uint32_t GetContext() const { return m_context; }

    // 0x110007: reported, then stored.
    void OnServiceBlocks(CMessage& message);

private:
    uint32_t m_context;
    CDataBlockObserver& m_observer;
    CDataBlockCacheDelegate* m_cache;
    CBaseMessageQueue* m_sender = nullptr;
    uint32_t m_destinationAddress = 0;
};

}  // namespace quelto
