/*
 * Keeps the merges in an owning map, answers the client messages about them, and loads and saves
 * them. OnMessage handles adding and modifying here and passes the other messages on to the merge
 * whose id they carry. A deleted merge only gets a flag and keeps its place in the map, so the
 * loops can flag entries while they walk it, and Save passes over its object. m_live points into
 * the same map and names the merge whose rows OnTimer clears, so it must be reset whenever that
 * entry goes.
 */
#include "server/DMMergeList.h"

#include <cstdio>
#include <memory>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "server/DMEventList.h"
#include "server/DMMerge.h"
#include "server/DMTextConversion.h"
#include "server/DataManager.h"

namespace ravelo {

namespace {

constexpr SListFileNames kMergeFileNames = {"Merges.data", nullptr, "Merges.data", "Merges"};
constexpr const char* kMergeErrorText = "Error loading merge data. ";

// Used where there is no merge request to answer. The request handlers instead return a reply for
// the sender and pass the same content to the other clients.
void BroadcastMerge(CDataManager& manager, CDMMerge& merge)
{
    CMessage message(MERGE_MODIFY, 0, 0, 0);
    merge.Serialize(message, false);
    manager.Broadcast(message);
}

}  // namespace

CDMMergeList::CDMMergeList(CDataManager& manager) : m_manager(manager), m_file(manager, kMergeFileNames) {}

// Defined here because the map deletes its merges, which needs the complete CDMMerge type; the
// header only declares it.
CDMMergeList::~CDMMergeList() { m_merges.RemoveAll(); }

void CDMMergeList::Clear()
{
    // Reset before the map is emptied, since it points to one of the merges deleted there.
    m_live = nullptr;
    m_merges.RemoveAll();
    m_nextId = kFirstId;
}

void CDMMergeList::AddMerge(CDMMerge* merge)
{
    // The map is keyed by m_id, so the id must be final before this call. SetAt hands back the
    // merge held there before; adding the same object again must not delete it, hence the
    // comparison.
    CDMMerge* replaced = m_merges.SetAt(merge->m_id, merge);
    if (replaced != merge) {
        if (m_live == replaced)
            m_live = nullptr;
        delete replaced;
    }
    // Keeps the next id above every id added: after a merge 0x20000005 it is at least 0x20000006,
    // while a lower id leaves it alone.
    if (merge->m_id >= m_nextId)
        m_nextId = merge->m_id + 1;
}

CMessage* CDMMergeList::OnMessage(CMessage& request)
{
    const uint16_t type = request.GetType();
    const bool mergeMessage = type >= MERGE_ADD && type <= MERGE_UNSUBSCRIBE;
    const bool announcement = type >= ANNOUNCEMENT_ADD && type <= ANNOUNCEMENT_DELETE;
    if (!mergeMessage && !announcement)
        return nullptr;
    m_modified = true;
    if (type == MERGE_ADD)
        return OnAddMerge(request);
    if (type == MERGE_MODIFY)
        return OnModifyMerge(request);
    uint32_t id = 0;
    request.Read(id);
    CDMMerge* merge = request.IsReadFailed() ? nullptr : Find(id);
    if (merge == nullptr)
        return nullptr;
    CMessage* reply = merge->OnMessage(request);
    // The merge handles the message first; a live merge that a client subscribes to then becomes
    // the one the timer clears, even if another held that place.
    if (type == MERGE_SUBSCRIBE && merge->IsLive())
        m_live = merge;
    else if (type == MERGE_UNSUBSCRIBE && merge->IsLive())
        m_live = nullptr;
    return reply;
}

CMessage* CDMMergeList::OnAddMerge(CMessage& request)
{
    // The id sent by the client is read only to reach the merge's fields behind it; the list
    // assigns its own.
    uint32_t unused = 0;
    request.Read(unused);
    auto merge = std::make_unique<CDMMerge>(m_manager);
    merge->Serialize(request, true);
    if (request.IsReadFailed())
        return nullptr;
    // Replaces whatever id Serialize read. It has to come before AddMerge, which files the merge
    // under this id and moves m_nextId on. The reply carries the new id back to the sender.
    merge->SetId(m_nextId);
    merge->SetModified();
    // A merge of an event that does not exist would vanish at the next start: deleted now.
    if (!merge->IsDeleted() && !m_manager.GetEvents().IsChainSound(merge->m_eventId))
        MarkOrphan(*merge);
    CDMMerge* added = merge.release();
    AddMerge(added);
    (void)added->RemoveObject();
    auto* reply = new CMessage(MERGE_ADD, request);
    added->Serialize(*reply, false);
    m_manager.SendToOtherClients(*reply, request);
    return reply;
}

CMessage* CDMMergeList::OnModifyMerge(CMessage& request)
{
    uint32_t id = 0;
    request.Read(id);
    CDMMerge* merge = request.IsReadFailed() ? nullptr : Find(id);
    if (merge == nullptr)
        return nullptr;
    // Kept because the assignment below overwrites the flags, and the later test needs both
    // states.
    const uint8_t before = merge->m_flags;
    // The message is read into a copy, so one that is cut short leaves the held merge unchanged.
    // Only the CBaseMerge part is assigned back.
    CBaseMerge read;
    read = *merge;
    read.Serialize(request, true);
    if (request.IsReadFailed())
        return nullptr;
    static_cast<CBaseMerge&>(*merge) = read;
    merge->SetModified();
    // Must precede the test for a deleted merge below, so that a merge moved to an event without a
    // sound parent chain is logged and its object removed in the same call.
    if (!merge->IsDeleted() && !m_manager.GetEvents().IsChainSound(merge->m_eventId))
        MarkOrphan(*merge);
    // A merge turned live takes the place only if it is free; one already there stays until it
    // stops being live or another live merge is subscribed to.
    if (m_live == nullptr && merge->IsLive())
        m_live = merge;
    else if (m_live == merge && !merge->IsLive())
        m_live = nullptr;
    // Only the change from set to unset clears the rows: flags going from 0x04 to 0x00 do, 0x00 to
    // 0x00 do not.
    if ((before & kFlagHasResults) != 0 && (merge->m_flags & kFlagHasResults) == 0)
        merge->ClearRows(true);
    if (merge->IsDeleted()) {
        char text[512];
        std::snprintf(text, sizeof text, "The merge '%s' [0x%08X] is deleted", merge->m_name.c_str(),
                      static_cast<unsigned>(merge->m_id));
        m_manager.WriteLog("mergedelete", text, 100, 0);
        (void)merge->RemoveObject();
    }
    auto* reply = new CMessage(MERGE_MODIFY, request);
    merge->Serialize(*reply, false);
    m_manager.SendToOtherClients(*reply, request);
    return reply;
}

void CDMMergeList::OnTimer()
{
    if (m_live == nullptr)
        return;
    m_live->SetModified();
    m_live->m_flags |= kFlagLiveCleared;
    // The clients are told of the deleted rows first, then receive the merge itself with the
    // cleared flag set.
    m_live->ClearRows(true);
    m_modified = true;
    BroadcastMerge(m_manager, *m_live);
}

void CDMMergeList::AddFieldValue(const std::string& text)
{
    CObjectMap<uint32_t, CDMMerge>::Position at;
    for (CDMMerge* merge = m_merges.GetFirst(at); merge != nullptr; merge = m_merges.GetNext(at))
        merge->AppendFieldValue(text);
}

void CDMMergeList::LoadForFieldChange()
{
    // RemoveFieldValue reaches loaded rows only, so this has to run before it; rows still in the
    // store would otherwise keep the removed text and their later texts would be off by one.
    CObjectMap<uint32_t, CDMMerge>::Position at;
    for (CDMMerge* each = m_merges.GetFirst(at); each != nullptr; each = m_merges.GetNext(at))
        if (!each->IsDeleted())
            (void)each->LoadForChange();
}

void CDMMergeList::RemoveFieldValue(int index)
{
    CObjectMap<uint32_t, CDMMerge>::Position at;
    for (CDMMerge* merge = m_merges.GetFirst(at); merge != nullptr; merge = m_merges.GetNext(at))
        merge->RemoveFieldValue(index);
}

void CDMMergeList::DeleteEventMerges(uint32_t eventId)
{
    CObjectMap<uint32_t, CDMMerge>::Position at;
    for (CDMMerge* merge = m_merges.GetFirst(at); merge != nullptr; merge = m_merges.GetNext(at)) {
        if (merge->m_eventId != eventId)
            continue;
        merge->m_flags |= CBaseMerge::kFlagDeleted;
        merge->SetModified();
        m_modified = true;
        (void)merge->RemoveObject();
        BroadcastMerge(m_manager, *merge);
    }
}

void CDMMergeList::MarkOrphan(CDMMerge& merge)
{
    char text[600];
    std::snprintf(text, sizeof text, "The merge '%s' [0x%08X] has no event [0x%08X] and is deleted",
                  merge.m_name.c_str(), static_cast<unsigned>(merge.m_id), static_cast<unsigned>(merge.m_eventId));
    m_manager.WriteLog("mergeorphan", text, 50, merge.m_id);
    // Only the flag is set here; marking the merge modified and removing its stored object is left
    // to the callers.
    merge.m_flags |= CBaseMerge::kFlagDeleted;
}

void CDMMergeList::MarkOrphans(const std::function<bool(uint32_t)>& sound)
{
    CObjectMap<uint32_t, CDMMerge>::Position at;
    for (CDMMerge* merge = m_merges.GetFirst(at); merge != nullptr; merge = m_merges.GetNext(at)) {
        if (!sound(merge->m_eventId))
            merge->m_flags |= CBaseMerge::kFlagDeleted;
    }
}

void CDMMergeList::RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    CObjectMap<uint32_t, CDMMerge>::Position at;
    for (CDMMerge* merge = m_merges.GetFirst(at); merge != nullptr; merge = m_merges.GetNext(at))
        merge->RemoveClient(moduleId, kernelId, computerId);
}

void CDMMergeList::WriteAll(CTTBuffer& buffer) const
{
    // The count and the loop cover the same map, deleted merges included. Leaving some out of one
    // but not the other would put the reader out of step.
    buffer.Write(static_cast<uint32_t>(m_merges.GetCount()));
    CObjectMap<uint32_t, CDMMerge>::Position at;
    for (CDMMerge* merge = m_merges.GetFirst(at); merge != nullptr; merge = m_merges.GetNext(at))
        merge->Serialize(buffer, false);
}

void CDMMergeList::Load()
{
    const CConversionLogOnce conversionLog;
    CDMListFile::SReadOptions options;
    Expected<CDMListFile::SContent> content = m_file.Read(options);
    std::string reason;
    if (content) {
        CTTBuffer& block = *content->block;
        uint32_t count = 0;
        block.Read(count);
        // A record that fails is freed by the unique_ptr and ends the load as damaged; the merges
        // read before it are already in the list.
        const bool whole = CDMListFile::ReadCounted(block, count, [&](uint32_t) {
            auto merge = std::make_unique<CDMMerge>(m_manager);
            if (!merge->Read(block, content->version))
                return false;
            AddMerge(merge.release());
            return true;
        });
        if (whole)
            m_manager.WriteLog("datamanager", std::to_string(static_cast<int>(count)) + " merges loaded", 100, 0);
        else
            reason = m_file.RefuseDamaged(*content);
    } else {
        reason = content.error().text;
    }
    if (!reason.empty())
        m_manager.WriteLog("datamanager", kMergeErrorText + reason, 100, 0);
    // Comes after the records, because AddMerge has by then raised m_nextId past the loaded ids.
    m_nextId = m_file.KeptNextId(m_nextId);
    m_modified = !m_file.IsKeepingUnread();
}

void CDMMergeList::KeepNextId() { m_file.KeepNextId(m_nextId); }

void CDMMergeList::Save(bool onlyIfModified)
{
    // The objects are saved before the list file. Rows taken over from an older record exist only
    // in memory until then, and writing the list replaces the file they came from.
    CObjectMap<uint32_t, CDMMerge>::Position at;
    for (CDMMerge* merge = m_merges.GetFirst(at); merge != nullptr; merge = m_merges.GetNext(at))
        if (!merge->IsDeleted())
            (void)merge->SaveObject(onlyIfModified);
    (void)m_file.SaveList(m_merges, onlyIfModified, m_modified, "merges");
}

}  // namespace ravelo
