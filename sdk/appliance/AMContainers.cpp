/*
 * Keeps the application manager's tables in step with its messages and reports each accepted
 * change to the owner. Competitors get two extra indexes, by GUID and by transponder, updated on
 * every change notification. The time-zone, database and setup-list handlers read a whole message
 * into local objects first and touch held state or call the owner only when it parsed completely.
 * Requests go out through the sink given to Configure, and a request flag stops a second one until
 * a forgetting Clear.
 */
#include "sdk/appliance/AMContainers.h"

namespace quelto {

// -- competitors ---------------------------------------------------------------------------------

CCompetitorContainer::CCompetitorContainer(CAMCommObserver& owner) : CAMNotifyingTable(owner, kBaseId, "competitor") {}

CCompetitorContainer::~CCompetitorContainer()
{
    // The indexes hold plain pointers, so they are emptied before the base class's destructor
    // runs.
    m_byGuid.clear();
    m_byTransponder.clear();
    m_indexed.clear();
}

void CCompetitorContainer::NotifyChanges(uint32_t kind, uint32_t requestId)
{
    // An observer may look a competitor up from inside its callback, so the indexes must already
    // match the reported change.
    UpdateIndexes(kind, ReportedList(kind));
    CAMNotifyingTable::NotifyChanges(kind, requestId);
}

CAMCompetitor* CCompetitorContainer::FindByGuid(const char* guid) const
{
    if (guid == nullptr)
        return nullptr;
    const auto found = m_byGuid.find(guid);
    return found == m_byGuid.end() ? nullptr : found->second;
}

CAMCompetitor* CCompetitorContainer::FindTransponderOwner(uint32_t transponder) const
{
    // 0 and kUnsetId never become keys, so asking for either gives null.
    const auto found = m_byTransponder.find(transponder);
    return found == m_byTransponder.end() ? nullptr : found->second;
}

// The main, then the backup transponder in use takes its number's entry (the last handled wins).
void CCompetitorContainer::Index(CAMCompetitor* competitor)
{
    // Records which numbers were entered, so they can be found again after the competitor's own
    // fields have changed. With flags 0x1, main 5001 and backup 5002, only 5001 is entered and the
    // second slot stays kUnsetId.
    SIndexed& indexed = m_indexed[competitor];
    const uint32_t numbers[2] = {competitor->UsesMain() ? competitor->m_block.maintransponder : kUnsetId,
                                 competitor->UsesBackup() ? competitor->m_block.backuptransponder : kUnsetId};
    for (int i = 0; i < 2; ++i) {
        indexed.numbers[i] = kUnsetId;
        if (!CAMCompetitor::IsSet(numbers[i]))
            continue;
        m_byTransponder[numbers[i]] = competitor;
        indexed.numbers[i] = numbers[i];
    }
}

// The entries that still name this competitor.
void CCompetitorContainer::DropTransponders(CAMCompetitor* competitor, SIndexed& indexed)
{
    // The owner check matters when two competitors share a number: if A and then B were indexed
    // under 5001, the entry is B's, and dropping A must leave it alone.
    for (uint32_t& number : indexed.numbers) {
        const auto found = m_byTransponder.find(number);
        if (found != m_byTransponder.end() && found->second == competitor)
            m_byTransponder.erase(found);
        number = kUnsetId;
    }
}

void CCompetitorContainer::Reindex(CAMCompetitor* competitor)
{
    SIndexed& indexed = m_indexed[competitor];
    // Dropping comes first because Index overwrites the recorded numbers. When the main
    // transponder goes from 5001 to 6001, the record still says 5001 here, which is the only way
    // to find the stale entry.
    DropTransponders(competitor, indexed);
    Index(competitor);
    // A changed GUID moves the competitor's entry to the new text.
    const std::string guid(competitor->m_block.guid);
    if (guid == indexed.guid)
        return;
    const auto old = m_byGuid.find(indexed.guid);
    if (old != m_byGuid.end() && old->second == competitor)
        m_byGuid.erase(old);
    m_byGuid[guid] = competitor;
    indexed.guid = guid;
}

void CCompetitorContainer::UpdateIndexes(uint32_t kind, const CCursorVector<CAMCompetitor>& list)
{
    // Kind 0 rebuilds the indexes from the list, 1 adds, 2 re-keys, 3 removes and 4 only empties
    // them.
    switch (kind) {
    case 0:
    case 4:
        m_byGuid.clear();
        m_byTransponder.clear();
        m_indexed.clear();
        if (kind == 4)
            return;
        [[fallthrough]];
    case 1:
        // A new batch may name a held competitor again, which it brought to its state.
        for (CAMCompetitor* competitor : list) {
            if (kind == 1 && m_indexed.contains(competitor)) {
                Reindex(competitor);
                continue;
            }
            Index(competitor);
            const std::string guid(competitor->m_block.guid);
            m_indexed[competitor].guid = guid;
            m_byGuid[guid] = competitor;
        }
        return;
    case 2:
        for (CAMCompetitor* competitor : list)
            Reindex(competitor);
        return;
    case 3:
        for (CAMCompetitor* competitor : list) {
            const auto indexed = m_indexed.find(competitor);
            m_byGuid.erase(competitor->m_block.guid);
            if (competitor->UsesMain() && CAMCompetitor::IsSet(competitor->m_block.maintransponder))
                m_byTransponder.erase(competitor->m_block.maintransponder);
            if (competitor->UsesBackup() && CAMCompetitor::IsSet(competitor->m_block.backuptransponder))
                m_byTransponder.erase(competitor->m_block.backuptransponder);
            if (indexed == m_indexed.end())
                continue;
            // What was indexed under the values before the deleted batch brought its own.
            const auto old = m_byGuid.find(indexed->second.guid);
            if (old != m_byGuid.end() && old->second == competitor)
                m_byGuid.erase(old);
            DropTransponders(competitor, indexed->second);
            // The record is keyed by address, so it must go with the competitor; otherwise a later
            // one at the same address would pass for already indexed.
            m_indexed.erase(indexed);
        }
        return;
    default:
        return;
    }
}

// -- system setups -------------------------------------------------------------------------------

CSystemSetupContainer::CSystemSetupContainer(CAMCommObserver& owner) : CAMNotifyingTable(owner, kBaseId, "system-setup")
{
}

void CSystemSetupContainer::OnSetupList(CMessage& message)
{
    std::vector<SIncoming> incoming;
    if (!ReadBatch(message, incoming))
        return;
    // The owner gets pointers to setups that incoming frees on return, so an observer must copy
    // what it wants to keep.
    std::vector<CAMSystemSetup*> list;
    list.reserve(incoming.size());
    for (SIncoming& in : incoming)
        list.push_back(in.item.get());
    m_owner.OnSystemSetupsReceived(message.GetRequestId(), list);
}

// -- time zones ----------------------------------------------------------------------------------

namespace {

// Builds a request with request and context id 0 for the two hand-made tables. The caller releases
// it to the sink.
std::unique_ptr<CMessage> NewRequest(uint32_t id, uint32_t connectionId, uint32_t version)
{
    auto message = std::make_unique<CMessage>(id, kAMModule, connectionId, version);
    message->SetRequestId(0);
    message->SetContextId(0);
    return message;
}

}  // namespace

// Stores the addressing only: held zones and m_requested stay, so a list already asked for is not
// asked for again without Clear(true).
void CTimezoneContainer::Configure(CMessageSink* sink, uint32_t connectionId, uint32_t version)
{
    m_sink = sink;
    m_module = kAMModule;
    m_connectionId = connectionId;
    m_version = version;
}

bool CTimezoneContainer::RequestList()
{
    if (m_sink == nullptr || m_requested)
        return false;
    // Set before sending, so that a call back in during SendMessage cannot send a second request.
    m_requested = true;
    m_sink->SendMessage(NewRequest(kListMessage, m_connectionId, m_version).release());
    return true;
}

void CTimezoneContainer::OnListMessage(CMessage& message)
{
    message.Rewind();
    uint32_t count = 0;
    message.Read(count);
    std::vector<std::unique_ptr<CAMTimezone>> zones;
    // A zone takes at least its name and its count.
    if (!message.IsReadFailed() && count <= message.GetRemaining() / 68) {
        zones.reserve(count);
        for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
            auto zone = std::make_unique<CAMTimezone>();
            zone->Serialize(message, true);
            zones.push_back(std::move(zone));
        }
    }
    // A refused count leaves zones empty and so fails the size test too. A count of 0 passes, and
    // empties the held list.
    if (message.IsReadFailed() || zones.size() != count) {
        WriteSdkLog("[SDK] The time-zone list 0x%x does not hold its %u zones; it is dropped.\n", message.GetId(),
                    count);
        return;
    }
    // Also drops the remembered lookup, which points into the zones being freed; m_requested stays
    // set.
    Clear(false);
    std::vector<CAMTimezone*> list;
    list.reserve(zones.size());
    // A name listed again replaces the earlier zone, which the notification still lists.
    std::vector<std::unique_ptr<CAMTimezone>> replaced;
    for (auto& zone : zones) {
        list.push_back(zone.get());
        auto& entry = m_zones[zone->GetName()];
        if (entry)
            replaced.push_back(std::move(entry));
        entry = std::move(zone);
    }
    m_cursor = m_zones.end();
    m_owner.OnTimezonesChanged(0, message.GetRequestId(), list);
}

void CTimezoneContainer::Clear(bool forget)
{
    // Clearing invalidates the cursor and the remembered zone, so both are reset with the map.
    m_zones.clear();
    m_cursor = m_zones.end();
    m_found = nullptr;
    m_foundValid = false;
    if (forget)
        m_requested = false;
}

CAMTimezone* CTimezoneContainer::GetHead()
{
    m_cursor = m_zones.begin();
    return m_cursor == m_zones.end() ? nullptr : m_cursor->second.get();
}

CAMTimezone* CTimezoneContainer::GetNext()
{
    // The first test keeps the cursor from being advanced past the end; after the last zone it
    // stays there and further calls give null until GetHead.
    if (m_cursor == m_zones.end() || ++m_cursor == m_zones.end()) {
        m_cursor = m_zones.end();
        return nullptr;
    }
    return m_cursor->second.get();
}

CAMTimezone* CTimezoneContainer::FindByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The last lookup is remembered, misses included, so repeated corrections for one zone skip
    // the map search. Clear drops it, so a miss does not outlive a new list.
    if (m_foundValid && m_foundName == name)
        return m_found;
    const auto found = m_zones.find(name);
    m_found = found == m_zones.end() ? nullptr : found->second.get();
    m_foundName = name;
    m_foundValid = true;
    return m_found;
}

int64_t CTimezoneContainer::GetCorrection(const char* name, int64_t utcTime)
{
    CAMTimezone* zone = FindByName(name);
    return zone == nullptr ? 0 : zone->GetOffset(utcTime);
}

// -- database information ------------------------------------------------------------------------

void CDatabaseContainer::Configure(CMessageSink* sink, uint32_t connectionId, uint32_t version)
{
    m_sink = sink;
    m_connectionId = connectionId;
    m_version = version;
}

bool CDatabaseContainer::Subscribe(bool on, bool connected)
{
    // The wish is kept even when nothing can be sent: Subscribe(true, false) leaves m_wanted true
    // and m_subscribed false, and a later Subscribe(true, true) sends.
    m_wanted = on;
    if (on == m_subscribed || !connected || m_sink == nullptr)
        return false;
    m_subscribed = on;
    auto message = NewRequest(kIndexStatusMessage, m_connectionId, m_version);
    // The body's order is fixed: no setup, two open times, a zero, the on/off byte, then empty
    // parameters. Stopping leaves the held status in place.
    message->Write(kNoSetup).Write(kOpenTime).Write(kOpenTime).Write(uint32_t{0});
    message->Write(static_cast<uint8_t>(on ? 1 : 0));
    CParameters().Serialize(*message, false);
    m_sink->SendMessage(message.release());
    return true;
}

void CDatabaseContainer::OnInfoMessage(CMessage& message)
{
    message.Rewind();
    uint32_t count = 0;
    message.Read(count);
    std::vector<std::pair<uint32_t, CAMDatabaseInfo>> read;
    // Each record is counted as at least 20 bytes, so 100 bytes left allow 5 records at most.
    if (!message.IsReadFailed() && count <= message.GetRemaining() / 20) {
        read.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            message.Read(id);
            CAMDatabaseInfo info(id);
            info.Serialize(message, true);
            read.emplace_back(id, info);
        }
    }
    if (message.IsReadFailed() || read.size() != count) {
        WriteSdkLog("[SDK] The database information 0x%x does not hold its %u records; it is dropped.\n",
                    message.GetId(), count);
        return;
    }
    // Records are emptied rather than erased, so pointers from FindInfo stay valid; an id the
    // message does not name remains as an empty record.
    for (auto& [id, info] : m_infos)
        info->ClearData();
    for (auto& [id, info] : read) {
        auto& held = m_infos[id];
        if (!held)
            held = std::make_unique<CAMDatabaseInfo>(id);
        // Only the block is copied, which keeps the held object's address. If an id comes twice,
        // the last record wins.
        held->m_block = info.m_block;
    }
    m_owner.OnDatabaseInfoReceived(message.GetRequestId());
}

void CDatabaseContainer::OnIndexStatusMessage(CMessage& message)
{
    message.Rewind();
    // Read into a local, so a short message leaves the held status as it was.
    CAMDatabaseIndexStatus status;
    status.Serialize(message, true);
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The database index status 0x%x is too short; it is dropped.\n", message.GetId());
        return;
    }
    // Must be decided before the status is created: the first one is reported as kind 1, later
    // ones as kind 2.
    const uint32_t kind = m_status ? 2 : 1;
    if (!m_status)
        m_status = std::make_unique<CAMDatabaseIndexStatus>();
    *m_status = status;
    m_owner.OnDatabaseIndexStatusChanged(kind, message.GetRequestId(), m_status.get());
}

void CDatabaseContainer::Clear(bool forget)
{
    // The owner hears of the clearing only if a status was held.
    if (m_status)
        m_owner.OnDatabaseIndexStatusChanged(4, 0, nullptr);
    for (auto& [id, info] : m_infos)
        info->ClearData();
    m_status.reset();
    // Allows the subscription to be sent again; m_wanted keeps the wish.
    if (forget)
        m_subscribed = false;
}

CAMDatabaseInfo* CDatabaseContainer::FindInfo(uint32_t id) const
{
    // A record found after a Clear may be an emptied one, so a non-null result does not mean there
    // is data.
    const auto found = m_infos.find(id);
    return found == m_infos.end() ? nullptr : found->second.get();
}

}  // namespace quelto
