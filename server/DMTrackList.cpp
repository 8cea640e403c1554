/*
 * Keeps the data manager's tracks in a map by id and turns messages into changes of that map.
 * Adding and modifying are done here, while a message for a track's children goes on to the track
 * it names. A new or changed track is fitted to the field list and has its photocell times
 * validated before clients are told, so they receive what is held. Load fills the map from the
 * file and makes a template track when none was read; Save and KeepNextId hand the list and its
 * next id to the list file.
 */
#include "server/DMTrackList.h"

#include <cstdio>
#include <memory>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "server/DMTextConversion.h"
#include "server/DMTrack.h"
#include "server/DataManager.h"

namespace ravelo {

namespace {

constexpr SListFileNames kTrackFileNames = {"Tracks.data", nullptr, "Tracks.data", "Tracks"};
constexpr const char* kTrackErrorText = "Error loading track data. ";

}  // namespace

CDMTrackList::CDMTrackList(CDataManager& manager) : m_manager(manager), m_file(manager, kTrackFileNames) {}

CDMTrackList::~CDMTrackList() { m_tracks.RemoveAll(); }

CDMFieldList& CDMTrackList::GetFields() { return m_manager.GetFieldList(CDMFieldList::kTrackFields); }

void CDMTrackList::Clear()
{
    m_tracks.RemoveAll();
    m_nextId = 0;
}

void CDMTrackList::AddTrack(CDMTrack* track)
{
    // SetAt hands back what stood under the id. Adding the same track again must not delete it,
    // hence the comparison.
    CDMTrack* replaced = m_tracks.SetAt(track->m_id, track);
    if (replaced != track)
        delete replaced;
    // Keeps the next id above the ids added: with 3 as the next id, a track 7 raises it to 8, and
    // a track 2 added later leaves it at 8.
    if (track->m_id >= m_nextId)
        m_nextId = track->m_id + 1;
}

CDMTrack* CDMTrackList::CreateDefaultTrack()
{
    auto track = std::make_unique<CDMTrack>(m_manager);
    track->m_id = m_nextId;
    track->m_name = kTemplateName;
    track->FitValues(GetFields());
    CDMTrack* added = track.release();
    AddTrack(added);
    return added;
}

CMessage* CDMTrackList::OnMessage(CMessage& request)
{
    m_modified = true;
    switch (request.GetType()) {
    case TRACK_ADD:
        return OnAddTrack(request);
    case TRACK_MODIFY:
        return OnModifyTrack(request);
    default: {
        // An unreadable id is treated like an unknown track: the message is dropped. Child
        // messages get no reply in either case.
        uint32_t id = 0;
        request.Read(id);
        if (CDMTrack* track = request.IsReadFailed() ? nullptr : Find(id))
            track->OnMessage(request);
        return nullptr;
    }
    }
}

CMessage* CDMTrackList::OnAddTrack(CMessage& request)
{
    uint32_t unused = 0;
    request.Read(unused);
    auto track = std::make_unique<CDMTrack>(m_manager);
    track->Serialize(request, true);
    // The template is known by its name: a second one would make new tracks too.
    if (request.IsReadFailed() || track->IsTemplate())
        return nullptr;
    // The id comes from the list, whatever the request held. Everything that can still alter the
    // track is done before it is added and sent.
    track->m_id = m_nextId;
    track->FitValues(GetFields());
    track->ValidatePhotocell();
    CDMTrack* added = track.release();
    AddTrack(added);
    // The sender learns the new id from this broadcast, like the other subscribers, so there is no
    // reply.
    CMessage broadcast(TRACK_ADD, 0, 0, 0);
    added->Serialize(broadcast, false);
    m_manager.Broadcast(broadcast);
    return nullptr;
}

CMessage* CDMTrackList::OnModifyTrack(CMessage& request)
{
    uint32_t id = 0;
    request.Read(id);
    CDMTrack* track = request.IsReadFailed() ? nullptr : Find(id);
    if (track == nullptr)
        return nullptr;
    // Taken before CopySettings replaces the flags, so that the events are deleted only when the
    // track goes from not deleted to deleted, not on each later change of a deleted track.
    const bool wasDeleted = track->IsDeleted();
    // The request is read into a track of its own: a message that is cut short leaves the held
    // track as it was.
    CDMTrack read(m_manager);
    read.Serialize(request, true);
    if (request.IsReadFailed())
        return nullptr;
    // The template keeps its name and is never deleted (its events would go with it, and a
    // renamed one makes a second template at the next start); no other track takes its name.
    if (track->IsTemplate()) {
        read.m_name = kTemplateName;
        read.m_flags &= ~CBaseTrack::kFlagDeleted;
    } else if (read.IsTemplate()) {
        read.m_name = track->m_name;
    }
    track->CopySettings(read);
    track->FitValues(GetFields());
    track->ValidatePhotocell();
    if (!wasDeleted && track->IsDeleted()) {
        m_manager.DeleteTrackEvents(id);
        char text[512];
        std::snprintf(text, sizeof text, "The track '%s' [0x%08X] is deleted", track->m_name.c_str(),
                      static_cast<unsigned>(id));
        m_manager.WriteLog("trackdelete", text, 100, id);
    }
    // The reply is written from the held track, not from the request, so the sender also sees what
    // the template rule and the photocell check changed.
    auto* reply = new CMessage(TRACK_MODIFY, request);
    track->Serialize(*reply, false);
    m_manager.SendToOtherClients(*reply, request);
    return reply;
}

void CDMTrackList::OnFieldAdded()
{
    CObjectMap<uint32_t, CDMTrack>::Position at;
    for (CDMTrack* track = m_tracks.GetFirst(at); track != nullptr; track = m_tracks.GetNext(at))
        track->AppendValue(std::string());
    m_modified = true;
}

void CDMTrackList::OnFieldDeleted(int index)
{
    CObjectMap<uint32_t, CDMTrack>::Position at;
    for (CDMTrack* track = m_tracks.GetFirst(at); track != nullptr; track = m_tracks.GetNext(at))
        track->RemoveValue(index);
    m_modified = true;
}

void CDMTrackList::WriteAll(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_tracks.GetCount()));
    CObjectMap<uint32_t, CDMTrack>::Position at;
    for (CDMTrack* track = m_tracks.GetFirst(at); track != nullptr; track = m_tracks.GetNext(at)) {
        track->Serialize(buffer, false);
        track->WriteTimelines(buffer);
        track->WriteSections(buffer);
        track->WriteTrackRecords(buffer);
    }
}

void CDMTrackList::Load()
{
    const CConversionLogOnce conversionLog;
    CDMListFile::SReadOptions options;
    options.reportMissing = true;
    Expected<CDMListFile::SContent> content = m_file.Read(options);
    bool haveTemplate = false;
    std::string reason;
    if (content) {
        CTTBuffer& block = *content->block;
        const uint32_t version = content->version;
        uint32_t count = 0;
        block.Read(count);
        // The callback answers false for a track that is cut short. Tracks read before it are
        // already in the list by then.
        const bool whole = CDMListFile::ReadCounted(block, count, [&](uint32_t) {
            auto track = std::make_unique<CDMTrack>(m_manager);
            if (!track->Read(block, version, &GetFields()))
                return false;
            haveTemplate = haveTemplate || track->IsTemplate();
            AddTrack(track.release());
            return true;
        });
        if (whole)
            m_manager.WriteLog("datamanager", std::to_string(count) + " tracks loaded", 100, 0);
        else
            reason = m_file.RefuseDamaged(*content);
    } else {
        reason = content.error().text;
    }
    if (!reason.empty())
        m_manager.WriteLog("datamanager", kTrackErrorText + reason, 100, 0);
    // A deleted track is left out of the file, so the ids read from it may end too low; the list
    // file is asked for the next id it kept. This has to come before CreateDefaultTrack, which
    // takes its id from m_nextId.
    m_nextId = m_file.KeptNextId(m_nextId);
    if (!haveTemplate)
        CreateDefaultTrack();
    // Every start writes the file again in the current version; a file kept unread only once
    // the list changes.
    m_modified = !m_file.IsKeepingUnread();
}

void CDMTrackList::Save(bool onlyIfModified) { (void)m_file.SaveList(m_tracks, onlyIfModified, m_modified, "tracks"); }

void CDMTrackList::KeepNextId() { m_file.KeepNextId(m_nextId); }

}  // namespace ravelo
