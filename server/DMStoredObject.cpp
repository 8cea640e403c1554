/*
 * Keeps the children of a stored object in memory only while they are needed and moves them
 * between memory and the owner's object store. The first subscriber makes empty children and fills
 * them through ReadChildren; when the last one leaves, a modified object is saved through
 * WriteChildren and an unmodified one is simply dropped. The loaded, modified and unread marks
 * steer this, the last making SaveObject copy the old value aside before replacing it. A save may
 * be completed later through OnStored, so unloading after a save waits for that call. The run
 * supplies competitors and announcements as its children.
 */
#include "server/DMStoredObject.h"

#include <cstdio>

#include "framework/kernel/TTBuffer.h"
#include "server/ClientList.h"
#include "server/DMCompetitor.h"
#include "server/DMOwner.h"

namespace ravelo {

namespace {

constexpr uint32_t kValueCapacity = 1024;

template <class T>
void DeleteMap(std::unique_ptr<CObjectMap<uint32_t, T>>& map)
{
    // Emptied before it is freed; a null map, as before the first load, is accepted.
    if (map != nullptr)
        map->RemoveAll();
    map.reset();
}

}  // namespace

CDMStoredObject::CDMStoredObject(CDMOwner& owner, const char* keyPrefix, uint32_t id)
    : m_owner(owner), m_keyPrefix(keyPrefix), m_objectId(id)
{
}

CDMStoredObject::~CDMStoredObject() { m_owner.ForgetObject(*this); }

std::string CDMStoredObject::GetKey() const
{
    // An id takes at most 8 hexadecimal digits, which leaves 23 characters for the prefix. Run 5
    // has the id 0x40000005 and so the key "run40000005".
    char key[32];
    std::snprintf(key, sizeof key, "%s%X", m_keyPrefix, static_cast<unsigned>(m_objectId));
    return key;
}

int CDMStoredObject::GetClientCount() const { return m_clients != nullptr ? m_clients->GetCount() : 0; }

bool CDMStoredObject::Subscribe(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    if (m_clients == nullptr)
        m_clients = std::make_unique<CClientList>(m_owner.GetModule());
    // A client counts once, however often it subscribes from the same address.
    if (m_clients->FindClientByAddress(moduleId, kernelId, computerId, 0, 0, 0) != nullptr)
        return false;
    m_clients->AddClientByAddress(moduleId, kernelId, computerId, 0, 0, 0);
    // A failed save may have kept the object loaded without clients: its children are current.
    if (!m_loaded) {
        // The loaded mark goes up before the read, because a read that fails still leaves valid,
        // empty children that a later save can write.
        CreateChildren();
        m_loaded = true;
        LoadObject();
    }
    return true;
}

bool CDMStoredObject::Unsubscribe(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    if (m_clients == nullptr || m_clients->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0) == 0)
        return false;
    if (m_clients->GetCount() > 0)
        return true;
    // The list has to go before the save: OnStored unloads only an object without a client list.
    m_clients.reset();
    // A failed or not yet committed save keeps the children until a later one is stored.
    if (m_modified) {
        (void)SaveObject(true);
        return true;
    }
    Unload();
    return true;
}

void CDMStoredObject::RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    Unsubscribe(moduleId, kernelId, computerId);
}

// Drops the children without saving. Each caller has either stored the changes or has none.
void CDMStoredObject::Unload()
{
    DeleteChildren();
    m_loaded = false;
    m_modified = false;
    m_valueUnread = false;
}

void CDMStoredObject::TakeOverChildren()
{
    if (!m_loaded) {
        CreateChildren();
        m_loaded = true;
    }
    m_modified = true;
}

void CDMStoredObject::RewriteStoredValue()
{
    if (m_loaded)
        return;
    CTTBuffer stored(kValueCapacity);
    if (!m_owner.GetObject(GetKey(), stored) || stored.GetLength() == 0)
        return;
    // A current value has nothing to convert, and a newer one is not this build's to rewrite.
    uint32_t version = 0;
    // Only the leading version is looked at here; LoadObject fetches the value again and reads it
    // from the start.
    stored.Read(version);
    if (stored.IsReadFailed() || version >= kDataVersion)
        return;
    CreateChildren();
    m_loaded = true;
    LoadObject();
    // Unloading without a save leaves the stored value in place, where a save would replace it
    // with empty children.
    if (m_valueUnread) {
        Unload();
        return;
    }
    // A failed save keeps the object loaded and modified for the next one.
    m_modified = true;
    (void)SaveObject(false);
}

bool CDMStoredObject::LoadForChange()
{
    if (m_loaded)
        return true;
    CTTBuffer stored(kValueCapacity);
    if (!m_owner.GetObject(GetKey(), stored) || stored.GetLength() == 0)
        return false;
    uint32_t version = 0;
    stored.Read(version);
    // A refused version has to stop here, because LoadObject returns from one with empty children
    // and no unread mark.
    if (stored.IsReadFailed() || (version > kDataVersion && RefusesNewerValues()))
        return false;
    CreateChildren();
    m_loaded = true;
    LoadObject();
    if (m_valueUnread) {
        Unload();
        return false;
    }
    return true;
}

void CDMStoredObject::LoadObject()
{
    const std::string key = GetKey();
    CTTBuffer value(kValueCapacity);
    if (!m_owner.GetObject(key, value)) {
        // Without the stored value the object starts empty, and what it was must survive the
        // first save.
        m_valueUnread = true;
        return;
    }
    // Nothing is stored yet, so the empty children are right and there is no old value to keep.
    if (value.GetLength() == 0)
        return;
    uint32_t version = 0;
    value.Read(version);
    if (version > kDataVersion && RefusesNewerValues())
        return;
    if (!value.IsReadFailed() && ReadChildren(value, version))
        return;
    // Records read before the failure are thrown away, so the object is either whole or empty.
    DeleteChildren();
    CreateChildren();
    m_valueUnread = true;
    m_owner.WriteLog("datamanager",
                     "Stored value [ " + key + " ] cannot be read (" +
                         (value.IsReadFailed() ? std::string("damaged") : "version " + std::to_string(version)) +
                         ") and was not loaded.",
                     10, 0);
}

bool CDMStoredObject::KeepUnreadValue()
{
    const std::string key = GetKey();
    CTTBuffer old(kValueCapacity);
    if (!m_owner.GetObject(key, old))
        return false;
    // Without an old value there is nothing to copy, and the save may go on.
    if (old.GetLength() == 0)
        return true;
    // Takes the first free number: with "run40000005-unread-1" in use, the copy goes to
    // "run40000005-unread-2". When 1 to 999 are all taken, the save is refused.
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = key + "-unread-" + std::to_string(n);
        CTTBuffer taken(kValueCapacity);
        // A failed lookup does not count as a free key, since writing there could replace an
        // earlier copy.
        if (!m_owner.GetObject(aside, taken))
            return false;
        if (taken.GetLength() != 0)
            continue;
        // The copy is padded again on its way in; the value keeps its own length inside.
        if (!m_owner.SetObject(aside, old))
            return false;
        m_owner.WriteLog("datamanager", "Stored value [ " + key + " ] was not read and is kept as [ " + aside + " ].",
                         10, 0);
        return true;
    }
    return false;
}

Expected<void> CDMStoredObject::SaveObject(bool onlyIfModified)
{
    if (!m_loaded || (onlyIfModified && !m_modified))
        return {};
    if (m_valueUnread && !KeepUnreadValue())
        return Unexpected(std::string("the stored value of ") + GetKey() + " was not read and cannot be kept");
    // Cleared before the write: the old value has its copy by now, so a retry after a failed write
    // does not make another.
    m_valueUnread = false;
    CTTBuffer value(kValueCapacity);
    value.Write(kDataVersion);
    WriteChildren(value);
    if (Expected<void> stored = m_owner.SetObject(GetKey(), value); !stored)
        return stored;
    // When the owner defers, the object stays loaded and modified until OnStored is called;
    // otherwise that step is done at once.
    if (!m_owner.DeferToCommit(*this))
        OnStored();
    return {};
}

void CDMStoredObject::OnStored()
{
    m_modified = false;
    if (m_clients == nullptr && m_loaded)
        Unload();
}

Expected<void> CDMStoredObject::RemoveObject() { return m_owner.DeleteObject(GetKey()); }

// --- Competitor records -----------------------------------------------------------

bool ReadCompetitorRecords(CTTBuffer& value, uint32_t version, const CDMFieldList* fields,
                           CObjectMap<uint32_t, CDMCompetitor>& competitors, uint32_t& nextId)
{
    competitors.RemoveAll();
    uint32_t count = 0;
    value.Read(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A damaged count may be huge, so the loop ends at the first failed read.
        if (value.IsReadFailed())
            return false;
        auto competitor = std::make_unique<CDMCompetitor>();
        if (!competitor->Read(value, version, fields))
            return false;
        const uint32_t id = competitor->m_id;
        // SetAt hands back the record that held this id before, and the pointer deletes it.
        std::unique_ptr<CDMCompetitor> replaced(competitors.SetAt(id, competitor.release()));
        // Ids 3, 7 and 5 raise nextId from 0 to 4 and then to 8, where it stays.
        if (id >= nextId)
            nextId = id + 1;
    }
    return !value.IsReadFailed();
}

void WriteCompetitorRecords(CTTBuffer& value, const CObjectMap<uint32_t, CDMCompetitor>& competitors)
{
    value.Write(static_cast<uint32_t>(competitors.GetCount()));
    CObjectMap<uint32_t, CDMCompetitor>::Position at;
    for (CDMCompetitor* c = competitors.GetFirst(at); c != nullptr; c = competitors.GetNext(at))
        c->Write(value);
}

// --- Run --------------------------------------------------------------------------

CDMStoredRun::CDMStoredRun(CDMOwner& owner, uint32_t id, const CDMFieldList* fields)
    : CDMStoredObject(owner, "run", id | kIdBit), m_fields(fields)
{
}

// The base destructor can no longer reach this class's DeleteChildren, so the map is emptied here.
CDMStoredRun::~CDMStoredRun() { DeleteMap(m_competitors); }

void CDMStoredRun::CreateChildren()
{
    m_competitors = std::make_unique<CObjectMap<uint32_t, CDMCompetitor>>();
    m_announcements = std::make_unique<CDMAnnouncementContainer>(&m_owner);
}

void CDMStoredRun::DeleteChildren()
{
    DeleteMap(m_competitors);
    m_announcements.reset();
    // Set back here because ReadCompetitorRecords only raises it.
    m_nextCompetitorId = 0;
}

bool CDMStoredRun::ReadChildren(CTTBuffer& value, uint32_t version)
{
    // The announcements follow the competitors in the same buffer, so they are read only when the
    // competitors were whole. WriteChildren has to keep this order.
    return ReadCompetitorRecords(value, version, m_fields, *m_competitors, m_nextCompetitorId) &&
           m_announcements->Load(value, version);
}

void CDMStoredRun::WriteChildren(CTTBuffer& value) const
{
    WriteCompetitorRecords(value, *m_competitors);
    m_announcements->Write(value);
}

}  // namespace ravelo
