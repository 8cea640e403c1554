#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/ObjectMap.h"
#include "server/DMFieldList.h"
#include "server/DMListFile.h"

namespace ravelo {

class CDataManager;
class CDMTrack;
class CMessage;
class CTTBuffer;

// The data manager's tracks, stored in "Tracks.data", with the track field list (kind 0) and the
// template "Def@ult Track Properties", which the list always holds after loading. Track ids count
// from 0 and are never reused while the server runs. A deleted track stays in the list and in
// the full data set, and is left out of the file.
//
// Used only on the data manager's thread.
class CDMTrackList {
public:
    static constexpr const char* kTemplateName = "Def@ult Track Properties";

    explicit CDMTrackList(CDataManager& manager);
    ~CDMTrackList();
    CDMTrackList(const CDMTrackList&) = delete;
    CDMTrackList& operator=(const CDMTrackList&) = delete;

    // 33 add, 34 modify, 35 to 43 for one track's children; the reply or null.
    CMessage* OnMessage(CMessage& request);
    // After a field of kind 0 was added (every track appends an empty value) or deleted at an
    // index (every track drops its value there).
    void OnFieldAdded();
    void OnFieldDeleted(int index);

    // u32 count, then every track's buffer form with its timelines, sections and records.
    void WriteAll(CTTBuffer& buffer) const;
    void Load();
    // onlyIfModified: the file is written only when the list changed.
    void Save(bool onlyIfModified);
    // Keeps the next id in the object store (see CDMListFile::KeepNextId).
    void KeepNextId();
    void Clear();

    // Takes the track; one held under its id is deleted.
    void AddTrack(CDMTrack* track);
    CDMTrack* CreateDefaultTrack();
    CDMTrack* Find(uint32_t id) const { return m_tracks.Lookup(id); }
    int GetCount() const { return m_tracks.GetCount(); }
    uint32_t GetNextId() const { return m_nextId; }
    bool IsModified() const { return m_modified; }
    void SetModified() { m_modified = true; }
    // The track field list (kind 0), the data manager's.
    CDMFieldList& GetFields();

private:
    CMessage* OnAddTrack(CMessage& request);
    CMessage* OnModifyTrack(CMessage& request);

    CDataManager& m_manager;
    uint32_t m_nextId = 0;
    bool m_modified = false;
    CObjectMap<uint32_t, CDMTrack> m_tracks;  // owning
    CDMListFile m_file;
};

}  // namespace ravelo
