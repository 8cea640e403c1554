#include "sdk/trackmodel/TMComm.h"

#include <algorithm>
#include <set>

#include "sdk/core/Message.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

CTMCommObserver::~CTMCommObserver()
{
    if (m_client != nullptr)
        m_client->RemoveObserver(this);
}

void CTMCommObserver::Attach(CTMComm& client)
{
    if (m_client != nullptr)
        return;
    m_client = &client;
    client.AddObserver(this);
}

CTMComm::CTMComm(CMessageSink* context)
    : m_context(context),
      m_sectors(*this),
      m_segments(*this),
      m_sequences(*this),
      m_sequenceSegments(*this),
      m_trackSolutions(*this),
      m_groups(*this)
{
    Reset(false);
}

CTMComm::~CTMComm()
{
    Reset(false);
    for (CTMCommObserver* observer : m_observers)
        observer->Detach(this);
    m_observers.clear();
}

int CTMComm::OnMessage(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    switch (message->GetId()) {
    case kStarted:
        HandleModuleStarted(*message);
        break;
    case kStopped:
        HandleModuleStopped();
        break;
    case kReset:
        for (CTMCommObserver* observer : std::vector<CTMCommObserver*>(m_observers))
            observer->OnModuleReset();
        HandleModuleStopped();
        break;
    case kSubscribeSetup:
        HandleSystemSetupSubscribed(*message);
        break;
    default:
        RouteBatch(*message);
        break;
    }
    return 0;
}

bool CTMComm::RouteBatch(CMessage& message)
{
    return m_trackSolutions.HandleBatch(message) || m_sequences.HandleBatch(message) ||
           m_sequenceSegments.HandleBatch(message) || m_sectors.HandleBatch(message) || m_groups.HandleBatch(message) ||
           m_segments.HandleBatch(message);
}

void CTMComm::Reset(bool forget)
{
    m_moduleConnectionId = 0xFFFFFFFF;
    m_setupId = kNoSetup;
    m_setupRequest.Reset();
    ForEachContainer([&](auto& table) { table.Clear(forget); });
    m_sectorCache = nullptr;
    m_sequenceCache = nullptr;
    m_trackSolutionCache = nullptr;
    ClearRoutes();
}

void CTMComm::HandleModuleStarted(const CMessage& message)
{
    Reset(true);
    m_moduleConnectionId = message.GetSourceAddress();
    SetModuleAddress();
    for (CTMCommObserver* observer : std::vector<CTMCommObserver*>(m_observers))
        observer->OnModuleStarted();
}

void CTMComm::HandleModuleStopped()
{
    for (CTMCommObserver* observer : std::vector<CTMCommObserver*>(m_observers))
        observer->OnModuleStopped();
    Reset(true);
}

void CTMComm::SetModuleAddress()
{
    ForEachContainer([&](auto& table) { table.SetModuleAddress(m_context, m_moduleConnectionId); });
}

void CTMComm::SubscribeSystemSetup(uint32_t setupId)
{
    if (!m_setupRequest.MayAsk(setupId) || setupId == m_setupId)
        return;
    if (m_setupId != kNoSetup)
        ClearSystemSetup();
    m_setupRequest.Asked(setupId);
    auto message = std::make_unique<CMessage>(kSubscribeSetup, kTMModule, m_moduleConnectionId, kTMVersion);
    message->Write(setupId);
    if (m_context != nullptr)
        m_context->SendMessage(message.release());
}

void CTMComm::ClearSystemSetup()
{
    ForEachContainer([&](auto& table) { table.Clear(true); });
    m_setupId = kNoSetup;
}

void CTMComm::HandleSystemSetupSubscribed(CMessage& message)
{
    message.Rewind();
    uint32_t setupId = kNoSetup;
    message.Read(setupId);
    const uint32_t later = m_setupRequest.Answered(setupId);
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The system-setup reply holds no id; it is dropped.\n");
        return;
    }
    m_setupId = setupId;
    for (CTMCommObserver* observer : std::vector<CTMCommObserver*>(m_observers))
        observer->OnSystemSetupSubscribed(setupId);
    auto pass = [&](auto& table) {
        if (table.IsWanted())
            table.SubscribeData(true, m_context != nullptr, setupId);
    };
    pass(m_segments);
    pass(m_groups);
    pass(m_trackSolutions);
    pass(m_sectors);
    pass(m_sequences);
    pass(m_sequenceSegments);
    if (later != kNoSetup)
        SubscribeSystemSetup(later);
}

bool CTMComm::RequestObjectData(bool on, uint32_t kind)
{
    auto request = [&](auto& table) {
        table.SubscribeData(on, m_context != nullptr, m_setupId);
        return true;
    };
    switch (kind) {
    case 0:
        return true;
    case kSectors:
        return request(m_sectors);
    case kSegments:
        return request(m_segments);
    case kSequences:
        return request(m_sequences);
    case kSequenceSegments:
        return request(m_sequenceSegments);
    case kTrackSolutions:
        return request(m_trackSolutions);
    case kGroups:
        return request(m_groups);
    default:
        return false;
    }
}

bool CTMComm::IsAllowed(uint32_t kind, uint32_t access) const
{
    if (m_setupId == kNoSetup || kind < kSectors || kind > kGroups)
        return false;
    switch (access) {
    case kRead:
        return true;
    case kInsert:
    case kUpdate:
        return m_userLevel < 90;
    case kDelete:
        return m_userLevel < 50;
    default:
        return false;
    }
}

bool CTMComm::IsAvailable(uint32_t kind) const
{
    switch (kind) {
    case kSectors:
        return m_sectors.IsAllDataReceived();
    case kSegments:
        return m_segments.IsAllDataReceived();
    case kSequences:
        return m_sequences.IsAllDataReceived();
    case kSequenceSegments:
        return m_sequenceSegments.IsAllDataReceived();
    case kTrackSolutions:
        return m_trackSolutions.IsAllDataReceived();
    case kGroups:
        return m_groups.IsAllDataReceived();
    default:
        return false;
    }
}

namespace {

// The cached object when it has the id, else the table's, which becomes the cache (also null).
template <class T, class Table>
T* FindCached(T*& cache, const Table& table, uint32_t id)
{
    if (cache != nullptr && cache->m_block.id == id)
        return cache;
    cache = table.Find(id);
    return cache;
}

}  // namespace

CTMSector* CTMComm::FindSector(uint32_t id) { return FindCached(m_sectorCache, m_sectors, id); }
CTMSequence* CTMComm::FindSequence(uint32_t id) { return FindCached(m_sequenceCache, m_sequences, id); }
CTMTrackSolution* CTMComm::FindTrackSolution(uint32_t id)
{
    return FindCached(m_trackSolutionCache, m_trackSolutions, id);
}

bool CTMComm::CheckEdit(uint32_t kind, uint32_t access, const char* what, const char* name) const
{
    if (m_setupId == kNoSetup) {
        WriteSdkLog("[SDK] Not subscribed to a system-setup.\n");
        return false;
    }
    if (!IsAllowed(kind, access)) {
        WriteSdkLog("[SDK] The user is not allowed to %s a %s.\n", what, name);
        return false;
    }
    return true;
}

bool CTMComm::CommitChanges(uint32_t requestId)
{
    bool sent = true;
    auto commit = [&](auto& table) { sent = table.Commit(requestId, true) && sent; };
    commit(m_groups);
    commit(m_trackSolutions);
    commit(m_sequences);
    commit(m_segments);
    commit(m_sequenceSegments);
    commit(m_sectors);
    return sent;
}

void CTMComm::RollbackChanges()
{
    m_groups.ClearModify();
    m_trackSolutions.ClearModify();
    m_sequences.ClearModify();
    m_segments.ClearModify();
    m_sequenceSegments.ClearModify();
    m_sectors.ClearModify();
}

bool CTMComm::AddObserver(CTMCommObserver* observer)
{
    if (observer == nullptr || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return false;
    m_observers.push_back(observer);
    m_sectors.ReplayTo(*observer);
    m_segments.ReplayTo(*observer);
    m_sequences.ReplayTo(*observer);
    m_sequenceSegments.ReplayTo(*observer);
    m_trackSolutions.ReplayTo(*observer);
    m_groups.ReplayTo(*observer);
    return true;
}

bool CTMComm::RemoveObserver(CTMCommObserver* observer)
{
    const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (found == m_observers.end())
        return false;
    m_observers.erase(found);
    return true;
}

namespace {

// The track solutions the listed objects name.
template <class T>
std::vector<uint32_t> SolutionsOf(const CCursorVector<T>& list)
{
    std::vector<uint32_t> ids;
    for (const T* item : list)
        ids.push_back(item->m_block.tracksolutionid);
    return ids;
}

}  // namespace

void CTMComm::OnSectorsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSector>& list)
{
    m_sectorCache = nullptr;
    if (kind == 0)
        ComputeAllRoutes();
    else
        RecomputeFor(SolutionsOf(list));
    Forward(&CTMCommObserver::OnSectorsChanged, kind, requestId, list);
}

void CTMComm::OnSegmentsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSegment>& list)
{
    if (kind == 0) {
        ComputeAllRoutes();
    } else {
        std::set<uint32_t> segments;
        for (const CTMSegment* segment : list)
            segments.insert(segment->m_block.id);
        std::vector<uint32_t> solutions;
        for (const CTMSequenceSegment* part : m_sequenceSegments.GetItems())
            if (segments.count(part->m_block.segmentid) != 0)
                solutions.push_back(part->m_block.tracksolutionid);
        RecomputeFor(std::move(solutions));
    }
    Forward(&CTMCommObserver::OnSegmentsChanged, kind, requestId, list);
}

void CTMComm::OnSequencesChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSequence>& list)
{
    m_sequenceCache = nullptr;
    if (kind == 0)
        ComputeAllRoutes();
    else
        RecomputeFor(SolutionsOf(list));
    Forward(&CTMCommObserver::OnSequencesChanged, kind, requestId, list);
}

void CTMComm::OnSequenceSegmentsChanged(uint32_t kind, uint32_t requestId,
                                        const CCursorVector<CTMSequenceSegment>& list)
{
    if (kind == 0)
        ComputeAllRoutes();
    else
        RecomputeFor(SolutionsOf(list));
    Forward(&CTMCommObserver::OnSequenceSegmentsChanged, kind, requestId, list);
}

void CTMComm::OnTrackSolutionsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMTrackSolution>& list)
{
    m_trackSolutionCache = nullptr;
    if (kind == 0)
        ComputeAllRoutes();
    Forward(&CTMCommObserver::OnTrackSolutionsChanged, kind, requestId, list);
}

void CTMComm::OnTrackSolutionGroupsChanged(uint32_t kind, uint32_t requestId,
                                           const CCursorVector<CTMTrackSolutionGroup>& list)
{
    Forward(&CTMCommObserver::OnTrackSolutionGroupsChanged, kind, requestId, list);
}

}  // namespace quelto
