/*
 * Keeps a map of announcements in step with incoming messages and turns local edits into outgoing
 * ones. HandleMessage picks a reader by message type; the reader updates the map, puts a single
 * changed or deleted announcement on a working list and then calls the callback, which can look at
 * that list only during the call. Edits take the other way: copies gather in the change set, and
 * Commit sends them without touching the map, which changes only when messages are handled.
 */
#include "framework/data/AnnouncementContainer.h"

#include <memory>

#include "framework/data/AnnouncementContainerCallback.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ObjectMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo {

CAnnouncementContainer::CAnnouncementContainer(CBaseModule* module, CData* data,
                                               CAnnouncementContainerCallback* callback)
    : m_module(module), m_data(data), m_callback(callback)
{
}

CAnnouncementContainer::~CAnnouncementContainer() = default;

void CAnnouncementContainer::HandleMessage(CMessage& message)
{
    switch (message.GetType()) {
    case ANNOUNCEMENT_ADD:
        ReadAdded(message);
        break;
    case ANNOUNCEMENT_MODIFY:
        ReadModified(message);
        break;
    case ANNOUNCEMENT_DELETE:
        ReadDeleted(message);
        break;
    case RUN_SUBSCRIBE:
    case MERGE_SUBSCRIBE:
        ReadList(message);
        break;
    default:
        break;
    }
}

CBaseAnnouncement* CAnnouncementContainer::ReadInto(CMessage& message)
{
    // Reading goes into a separate object first, so a message that breaks off midway leaves the
    // held announcement as it was, and the unique_ptr frees the partial one.
    auto read = std::make_unique<CBaseAnnouncement>();
    message.Read(read->m_id);
    read->Serialize(message, true);
    if (message.IsReadFailed())
        return nullptr;
    // A held announcement is overwritten in place rather than replaced, so pointers to it stay
    // valid.
    CBaseAnnouncement* held = m_announcements.Lookup(read->m_id);
    if (held != nullptr) {
        *held = *read;
        return held;
    }
    held = read.release();
    m_announcements.SetAt(held->m_id, held);
    return held;
}

void CAnnouncementContainer::ReadAdded(CMessage& message)
{
    CBaseAnnouncement* announcement = ReadInto(message);
    if (announcement == nullptr)
        return;
    m_changed.Add(announcement);
    if (m_callback != nullptr)
        m_callback->AnnouncementsAdded(ContextLow(message), ContextHigh(message));
    m_changed.Clear();
}

void CAnnouncementContainer::ReadModified(CMessage& message)
{
    // The data is read before the lookup result is used, and into a local object, so neither a
    // failed read nor an unknown id alters the map.
    CBaseAnnouncement scratch;
    message.Read(scratch.m_id);
    scratch.Serialize(message, true);
    CBaseAnnouncement* held = m_announcements.Lookup(scratch.m_id);
    if (message.IsReadFailed() || held == nullptr)
        return;
    *held = scratch;
    m_changed.Add(held);
    if (m_callback != nullptr)
        m_callback->AnnouncementsModified(ContextLow(message), ContextHigh(message));
    m_changed.Clear();
}

void CAnnouncementContainer::ReadDeleted(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    CBaseAnnouncement* held = message.IsReadFailed() ? nullptr : m_announcements.Lookup(id);
    if (held == nullptr)
        return;
    // The owner is told before the key is removed: during the callback the announcement can be
    // found both in the deleted list and by its id.
    m_deleted.Add(held);
    if (m_callback != nullptr)
        m_callback->AnnouncementsDeleted(ContextLow(message), ContextHigh(message));
    m_announcements.RemoveKey(id);
    m_deleted.RemoveAll();
}

void CAnnouncementContainer::ReadList(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    // The failure check keeps a wrong count from running on past the end of the data. Entries are
    // merged by id.
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        if (ReadInto(message) == nullptr)
            break;
    }
    // Called once for the whole list, also for a count of 0 or after a failed read. The changed
    // list is not filled here, so the owner has to walk the map.
    if (m_callback != nullptr)
        m_callback->AnnouncementsLoaded(ContextLow(message), ContextHigh(message));
}

CModifyAnnouncement* CAnnouncementContainer::AddNewCopy() { return m_changes.AddNewCopy(nullptr); }

CModifyAnnouncement* CAnnouncementContainer::AddModifyCopy(uint32_t id)
{
    const CBaseAnnouncement* held = m_announcements.Lookup(id);
    return held != nullptr ? m_changes.AddModifiedCopy(held) : nullptr;
}

CModifyAnnouncement* CAnnouncementContainer::AddDeleteCopy(uint32_t id)
{
    const CBaseAnnouncement* held = m_announcements.Lookup(id);
    return held != nullptr ? m_changes.AddDeletedCopy(held) : nullptr;
}

void CAnnouncementContainer::Commit(unsigned ownerId, int ctx1, int ctx2)
{
    if (m_data != nullptr) {
        const auto send = [&](CObjectVector<CModifyAnnouncement>& list, uint16_t type) {
            for (CModifyAnnouncement* copy = list.GetFirst(); copy != nullptr; copy = list.GetNext()) {
                // Each copy gets a message of its own, with the same owner id and context values.
                std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, type, ownerId, ctx1, ctx2);
                if (type == ANNOUNCEMENT_DELETE)
                    message->Write(copy->m_id);
                else
                    copy->Serialize(*message, false);
                SendThroughModule(m_module, std::move(message));
            }
        };
        send(m_changes.GetAddList(), ANNOUNCEMENT_ADD);
        send(m_changes.GetModifyList(), ANNOUNCEMENT_MODIFY);
        send(m_changes.GetDeleteList(), ANNOUNCEMENT_DELETE);
    }
    // Runs without a data store too: the pending copies are then dropped unsent.
    m_changes.Clear();
}

void CAnnouncementContainer::WriteAll(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_announcements.GetCount()));
    // A local position lets this const walk leave the map's own cursor alone.
    CObjectMap<uint32_t, CBaseAnnouncement>::Position position;
    for (CBaseAnnouncement* a = m_announcements.GetFirst(position); a != nullptr; a = m_announcements.GetNext(position))
        a->Serialize(buffer, false);
}

}  // namespace ravelo
