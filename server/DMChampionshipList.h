#pragma once

#include <cstdint>

#include "server/DMChampionship.h"
#include "server/DMIdMap.h"
#include "server/DMListFile.h"

namespace ravelo {

class CDMOwner;
class CMessage;
class CTTBuffer;

// The championships of the data folder ("Championships.data"), keyed by the ids it hands out;
// messages 257 add, 258 change and 259 delete. A deleted championship is removed. A file
// below 5.0.0 (or none) is written anew right after the load, its texts in UTF-8.
//
// Used only on the data manager's thread.
class CDMChampionshipList {
public:
    explicit CDMChampionshipList(CDMOwner& owner);
    CDMChampionshipList(const CDMChampionshipList&) = delete;
    CDMChampionshipList& operator=(const CDMChampionshipList&) = delete;

    // The reply or null; the reply also goes to every other module-level subscriber.
    CMessage* OnMessage(CMessage& request);
    // u32 count, each buffer form in id order.
    void WriteAll(CTTBuffer& buffer) const { m_championships.WriteAll(buffer); }
    void Load();
    void Save(bool onlyIfModified);
    // Keeps the next id in the object store (see CDMListFile::KeepNextId).
    void KeepNextId();
    void Clear() { m_championships.Clear(); }

    // Takes the championship; one held under its id is deleted.
    void AddChampionship(CDMChampionship* championship) { m_championships.Add(championship); }
    CDMChampionship* Find(uint32_t id) const { return m_championships.Find(id); }
    int GetCount() const { return m_championships.GetCount(); }
    uint32_t GetNextId() const { return m_championships.GetNextId(); }
    bool IsModified() const { return m_modified; }

private:
    CDMOwner& m_owner;
    bool m_modified = false;
    CDMIdMap<CDMChampionship> m_championships;
    CDMListFile m_file;
};

}  // namespace ravelo
