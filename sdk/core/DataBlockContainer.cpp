/*
 * Links a connection's block messages with the cache and the observer. RequestBlock answers from
 * the cache or sends a request and returns null; the answer arrives later through HandleMessage,
 * which reads the blocks, stores them and reports them. In the other direction NewBlock collects
 * blocks until CommitBlocks sends them as one message. Whether storing or reporting comes first
 * depends on the message. The second container only receives.
 */
#include "sdk/core/DataBlockContainer.h"

#include <algorithm>

namespace quelto {

namespace {

constexpr uint32_t kChangeNew = 1;

}  // namespace

CDataBlockContainer::CDataBlockContainer(uint32_t context, CDataBlockObserver& observer, CDataBlockCacheDelegate& cache)
    : m_context(context), m_observer(observer), m_cache(&cache)
{
}

CDataBlockContainer::~CDataBlockContainer() = default;

void CDataBlockContainer::SetSender(CBaseMessageQueue* sender, uint32_t destinationAddress, uint32_t moduleVersion)
{
    // Until a sender is set, RequestBlock only searches the cache and CommitBlocks leaves the
    // pending blocks in place.
    m_sender = sender;
    m_destinationAddress = destinationAddress;
    m_version = std::min(moduleVersion, kHighestVersion);
}

void CDataBlockContainer::SetBlockCache(CDataBlockCacheDelegate* cache)
{
    // Null is ignored and the constructor takes a reference, so m_cache can be used without a
    // check.
    if (cache != nullptr)
        m_cache = cache;
}

CDataBlock* CDataBlockContainer::RequestBlock(const std::string& md5)
{
    // Keys are MD5 texts of 32 hex digits; a text of another length is neither looked up nor
    // requested.
    if (md5.size() != 32)
        return nullptr;
    if (CDataBlock* cached = m_cache->FindBlock(md5))
        return cached;
    if (m_sender == nullptr)
        return nullptr;
    // Requests under way are not remembered, so each further miss before the answer arrives sends
    // another one.
    auto* request = new CMessage(DATA_BLOCKS_REQUEST, kModule, m_destinationAddress, m_version);
    request->SetRequestId(0);
    request->Write(md5);
    m_sender->Push(request);
    return nullptr;
}

CModifyDataBlock* CDataBlockContainer::NewBlock()
{
    m_pending.push_back(std::make_unique<CModifyDataBlock>());
    // The container keeps ownership. The pointer holds while more blocks are added and ends when
    // the pending blocks are sent or discarded.
    return m_pending.back().get();
}

void CDataBlockContainer::CommitBlocks(uint32_t requestId)
{
    if (m_sender == nullptr)
        return;
    auto* commit = new CMessage(DATA_BLOCKS_COMMIT, kModule, m_destinationAddress, m_version);
    commit->SetRequestId(requestId);
    // Count first, then the records, the layout ReadBlockList reads. With nothing pending a commit
    // with count 0 still goes out.
    commit->Write(static_cast<uint32_t>(m_pending.size()));
    for (const auto& block : m_pending)
        block->Serialize(*commit, false);
    m_sender->Push(commit);
    DiscardPendingBlocks();
}

void CDataBlockContainer::DiscardPendingBlocks() { m_pending.clear(); }

// Observers hear of pushed and committed blocks before the cache holds them.
void CDataBlockContainer::ReportThenStore(CMessage& message)
{
    CDataBlockList list = ReadBlockList(message);
    // The list still owns the blocks during the call, so the observer's pointers are good; only
    // then do they pass to the cache.
    m_observer.OnDataBlocksChanged(kChangeNew, message.GetRequestId(), BlockPointers(list));
    m_cache->StoreBlocks(std::move(list));
}

void CDataBlockContainer::OnBlocksPushed(CMessage& message) { ReportThenStore(message); }

void CDataBlockContainer::OnBlocksCommitted(CMessage& message) { ReportThenStore(message); }

// An answer is stored first, so that an observer asking for the block again finds it.
void CDataBlockContainer::OnBlocksRequested(CMessage& message)
{
    CDataBlockList list = ReadBlockList(message);
    // Taken before the list is moved away and empty. The blocks keep their addresses in the cache,
    // and CDataBlockMemoryCache keeps even those replaced by a later duplicate.
    const std::vector<CDataBlock*> blocks = BlockPointers(list);
    m_cache->StoreBlocks(std::move(list));
    m_observer.OnDataBlocksChanged(kChangeNew, message.GetRequestId(), blocks);
}

void CDataBlockContainer::OnLegacyBlock(CMessage& message)
{
    auto block = std::make_unique<CLegacyDataBlock>();
    block->Serialize(message, true);
    // A message cut short is dropped without a report, though HandleMessage still counts it as
    // handled.
    if (message.IsReadFailed())
        return;
    // If the same content is already cached, the stored block is reported and the new one is freed
    // on return.
    CDataBlock* reported = m_cache->FindBlock(block->GetMD5());
    if (reported == nullptr) {
        // Has to be taken before the move below, which empties block.
        reported = block.get();
        CDataBlockList list;
        list.push_back(std::move(block));
        m_cache->StoreBlocks(std::move(list));
    }
    m_observer.OnDataBlocksChanged(kChangeNew, message.GetRequestId(), {reported});
}

bool CDataBlockContainer::HandleMessage(CMessage& message)
{
    switch (message.GetId()) {
    case DATA_BLOCKS_PUSHED:
        OnBlocksPushed(message);
        return true;
    // The answer carries the same message id as the request that RequestBlock sends.
    case DATA_BLOCKS_REQUEST:
        OnBlocksRequested(message);
        return true;
    case DATA_BLOCKS_COMMIT:
        OnBlocksCommitted(message);
        return true;
    case DATA_BLOCK_LEGACY:
        OnLegacyBlock(message);
        return true;
    default:
        // Tells the caller that the message is not about data blocks; true means only that the id
        // was recognised.
        return false;
    }
}

CRODataBlockContainer::CRODataBlockContainer(uint32_t context, CDataBlockObserver& observer,
                                             CDataBlockCacheDelegate& cache)
    : m_context(context), m_observer(observer), m_cache(&cache)
{
}

void CRODataBlockContainer::SetSender(CBaseMessageQueue* sender, uint32_t destinationAddress)
{
    m_sender = sender;
    m_destinationAddress = destinationAddress;
}

void CRODataBlockContainer::SetBlockCache(CDataBlockCacheDelegate* cache)
{
    if (cache != nullptr)
        m_cache = cache;
}

void CRODataBlockContainer::OnServiceBlocks(CMessage& message)
{
    CDataBlockList list = ReadBlockList(message);
    // As in ReportThenStore, the observer is called while the cache does not yet hold these
    // blocks.
    m_observer.OnDataBlocksChanged(kChangeNew, message.GetRequestId(), BlockPointers(list));
    m_cache->StoreBlocks(std::move(list));
}

}  // namespace quelto
