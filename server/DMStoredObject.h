#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/kernel/ObjectMap.h"
#include "platform/Expected.h"
#include "server/DMAnnouncementContainer.h"

namespace ravelo {

class CClientList;
class CDMCompetitor;
class CDMFieldList;
class CDMOwner;
class CTTBuffer;

// The children of an event, run or merge that live in the object store ("Objects.data", table
// "file") under "event%X", "run%X" or "merge%X" (the id with its owner bit) and are in memory
// only while some client follows the object.
//
// Value: u32 data version of the writer, then the children of the kind, each container a u32
// count and its records in ascending id order. A value that an older or newer server wrote, or
// that is damaged, is handled thus:
// - events and runs leave a newer value unloaded, without a report; its next save replaces it;
// - a value whose records run past its end, or whose layout this build cannot read, loads
//   nothing and is reported (priority 10);
// - a value that could not be read (damaged, unreadable, or no store at the time) is never
//   written over: before the first save replaces it, it is copied to "<key>-unread-<n>".
//
// Lifetime: the first subscriber creates the client list and the children and loads them; the
// last one leaving saves them when modified and unloads them. A save that fails keeps the
// object loaded and modified until a later save succeeds.
//
// Used only on the data manager's thread.
class CDMStoredObject {
public:
    CDMStoredObject(CDMOwner& owner, const char* keyPrefix, uint32_t id);
    virtual ~CDMStoredObject();
    CDMStoredObject(const CDMStoredObject&) = delete;
    CDMStoredObject& operator=(const CDMStoredObject&) = delete;

    // prefix and the id in upper-case hexadecimal.
    std::string GetKey() const;
    uint32_t GetId() const { return m_objectId; }

    // A client follows the object: true when it was not in the list yet. The first one loads it.
    bool Subscribe(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    // A client stops following: true when it was in the list. The last one unloads it (after a
    // save when modified).
    bool Unsubscribe(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    // Every subscription of a departed module.
    void RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId);

    bool IsLoaded() const { return m_loaded; }
    bool IsModified() const { return m_modified; }
    void SetModified() { m_modified = true; }
    // Null while no client follows the object.
    CClientList* GetClients() const { return m_clients.get(); }
    int GetClientCount() const;

    // Fills the freshly made children from the stored value.
    void LoadObject();
    // Writes the children now, unless onlyIfModified and not modified, or not loaded. Success
    // clears the modified mark (and unloads an object that no client follows any more); a
    // failure keeps it.
    Expected<void> SaveObject(bool onlyIfModified);
    // Deletes the stored value.
    Expected<void> RemoveObject();
    // The last save is safely stored: the modified mark goes, and an object that no client
    // follows any more is unloaded.
    void OnStored();

    // Children made in memory and not from the stored value (a conversion took them over): the
    // object counts as loaded and modified, so that its next save writes them; an object that no
    // client follows is unloaded once that save is stored.
    void TakeOverChildren();
    // The stored value of an object whose record an older version wrote: read (its records
    // convert themselves) and written back at once in the current form, then unloaded when no
    // client follows the object. Nothing happens to an object already loaded (its next save
    // writes it), to a missing, current or newer value, or to one that cannot be read (it is kept
    // as it is).
    void RewriteStoredValue();
    // The children in memory for a change that every stored object takes (a general field
    // deleted): an object nobody follows loads its stored value; once the change marks it
    // modified, the next save writes it and unloads it again. False, with nothing loaded, when
    // there is no value, or one this build does not read (it is kept as it is).
    bool LoadForChange();

protected:
    // An object whose id is known only once its record is read.
    void SetObjectId(uint32_t id) { m_objectId = id; }

    virtual void CreateChildren() = 0;
    virtual void DeleteChildren() = 0;
    // False when the records run past the value's end or cannot be read by this build.
    virtual bool ReadChildren(CTTBuffer& value, uint32_t version) = 0;
    virtual void WriteChildren(CTTBuffer& value) const = 0;
    // Events and runs leave values of newer versions unread; merges read them.
    virtual bool RefusesNewerValues() const { return true; }

    CDMOwner& m_owner;

private:
    void Unload();
    // Copies a stored value that was never read to a key of its own; false when it cannot.
    bool KeepUnreadValue();

    const char* m_keyPrefix;
    uint32_t m_objectId;
    std::unique_ptr<CClientList> m_clients;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_valueUnread = false;
};

// Reads and writes a competitor map as an object value holds it: u32 count, the records in id
// order. Reading assigns each record to its id (a later one replaces an earlier one) and
// returns false when the records cannot be read whole; nextId becomes one past the highest id.
bool ReadCompetitorRecords(CTTBuffer& value, uint32_t version, const CDMFieldList* fields,
                           CObjectMap<uint32_t, CDMCompetitor>& competitors, uint32_t& nextId);
void WriteCompetitorRecords(CTTBuffer& value, const CObjectMap<uint32_t, CDMCompetitor>& competitors);

// A run's stored children: its competitors and announcements.
class CDMStoredRun : public CDMStoredObject {
public:
    static constexpr uint32_t kIdBit = 0x40000000;

    CDMStoredRun(CDMOwner& owner, uint32_t id, const CDMFieldList* fields);
    ~CDMStoredRun() override;

    CObjectMap<uint32_t, CDMCompetitor>* GetCompetitors() const { return m_competitors.get(); }
    CDMAnnouncementContainer* GetAnnouncements() const { return m_announcements.get(); }
    uint32_t GetNextCompetitorId() const { return m_nextCompetitorId; }

protected:
    void CreateChildren() override;
    void DeleteChildren() override;
    bool ReadChildren(CTTBuffer& value, uint32_t version) override;
    void WriteChildren(CTTBuffer& value) const override;

private:
    const CDMFieldList* m_fields;
    std::unique_ptr<CObjectMap<uint32_t, CDMCompetitor>> m_competitors;
    std::unique_ptr<CDMAnnouncementContainer> m_announcements;
    uint32_t m_nextCompetitorId = 0;
};

}  // namespace ravelo
