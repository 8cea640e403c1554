/*
 * Passes the followed module's messages to a data store and supplies that store with the program's
 * concrete objects. OnMessage sends the full data set, the entity lists and the single adds
 * straight to the store's readers, and any other type to the store's own dispatch. While it reads,
 * the store calls back through CDataObjects to create an object or to let one read its part, and
 * the overrides here cast the base reference to the concrete class given as template argument.
 * Loader and store thus refer to each other, with the loader as the owner.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/DataObjects.h"
#include "framework/kernel/Message.h"

namespace ravelo {

class CBaseModule;
class CDataCallback;

// The typed loader of a data store: it owns the store, creates the program's
// concrete entities for it (each with the owner module and the store) and
// reads the full data set and the entity lists; every other message goes to
// the store. Each concrete class offers the operations that CDataObjects
// forwards to it.
//
// Lives on the thread of the owner module, which hands it the followed
// module's messages.
template <class TTrack, class TEvent, class TRun, class TMerge, class TNotification>
class CDataComm : public CDataObjects {
public:
    // Members are initialised in the order of their declaration, so m_module and m_callback are
    // set before the store is built. The store receives this loader as its CDataObjects while the
    // constructor is still running.
    CDataComm(CBaseModule* module, CDataCallback* callback)
        : m_module(module), m_callback(callback), m_data(std::make_unique<CData>(module, callback, this))
    {
    }
    // Destroys the store and everything it holds.
    ~CDataComm() override = default;
    // The store was given a pointer to this very loader, and its objects are made with a pointer
    // to that store, so a copy could not take over either.
    CDataComm(const CDataComm&) = delete;
    CDataComm& operator=(const CDataComm&) = delete;

    // Always 0.
    int OnMessage(CMessage& message)
    {
        // The readers below are called directly and do not pass through the check in
        // CData::OnMessage, so a message from an instance no longer followed has to be stopped
        // here.
        if (!m_data->IsFromFollowed(message))
            return 0;
        switch (message.GetType()) {
        case DATA_FULL_SET:
            // Set before the read, so that callbacks running during it, such as OnDataLoaded,
            // already find IsLoaded at 1. It stays 1 when the data set breaks off halfway.
            m_loaded = 1;
            m_data->ReadFullDataSet(message);
            break;
        case TRACK_LIST:
            m_data->LoadTracks(message);
            break;
        case TRACK_ADD:
            m_data->ReadAddedTrack(message);
            break;
        case EVENT_LIST:
            m_data->LoadEvents(message);
            break;
        case EVENT_ADD:
            m_data->ReadAddedEvent(message);
            break;
        case RUN_LIST:
            m_data->LoadRuns(message);
            break;
        case RUN_ADD:
            m_data->ReadAddedRun(message);
            break;
        case MERGE_LIST:
            m_data->LoadMerges(message);
            break;
        case MERGE_ADD:
            m_data->ReadAddedMerge(message);
            break;
        case NOTIFICATION_ADD:
            m_data->ReadAddedNotification(message);
            break;
        default:
            // CData::OnMessage traces a failed read itself; the return after it keeps the same
            // failure from being traced again below.
            m_data->OnMessage(message);
            return 0;
        }
        CData::TraceReadFailure(message);
        return 0;
    }

    // Set in the constructor and not replaced afterwards, so it is not null while the loader
    // lives. The loader keeps the ownership.
    CData* GetData() const { return m_data.get(); }
    // 1 once a full data set arrived; never cleared.
    uint32_t IsLoaded() const { return m_loaded; }
    CDataCallback* GetCallback() const { return m_callback; }

private:
    CBaseTrack* CreateTrack() override { return new TTrack(m_module, m_data.get()); }
    CBaseEvent* CreateEvent() override { return new TEvent(m_module, m_data.get()); }
    CBaseRun* CreateRun() override { return new TRun(m_module, m_data.get()); }
    CBaseMerge* CreateMerge() override { return new TMerge(m_module, m_data.get()); }
    CBaseNotification* CreateNotification() override { return new TNotification(m_module, m_data.get()); }

    // The store holds only objects this loader made.
    bool ReadAdded(CBaseTrack& track, CMessage& message) override
    {
        // The cast is not checked at run time, so an object of another class here would be
        // undefined behaviour. The call goes through the concrete type, which therefore has to
        // offer a ReadAdded that takes the message.
        return static_cast<TTrack&>(track).ReadAdded(message);
    }
    bool ReadAdded(CBaseEvent& event, CMessage& message) override
    {
        return static_cast<TEvent&>(event).ReadAdded(message);
    }
    bool ReadAdded(CBaseRun& run, CMessage& message) override { return static_cast<TRun&>(run).ReadAdded(message); }
    bool ReadAdded(CBaseMerge& merge, CMessage& message) override
    {
        return static_cast<TMerge&>(merge).ReadAdded(message);
    }
    bool ReadAdded(CBaseNotification& notification, CMessage& message) override
    {
        return static_cast<TNotification&>(notification).ReadAdded(message);
    }
    void ReadTimeline(CBaseTrack& track, CMessage& message) override
    {
        static_cast<TTrack&>(track).ReadTimeline(message);
    }
    void ReadSection(CBaseTrack& track, CMessage& message) override
    {
        static_cast<TTrack&>(track).ReadSection(message);
    }
    void ReadTrackRecord(CBaseTrack& track, CMessage& message) override
    {
        static_cast<TTrack&>(track).ReadTrackRecord(message);
    }
    void KeepChildren(CBaseTrack& track, const STrackChildIds& listed, int ctx1, int ctx2) override
    {
        static_cast<TTrack&>(track).KeepChildren(listed, ctx1, ctx2);
    }
    void ReadRanges(CBaseRun& run, CTTBuffer& buffer) override { static_cast<TRun&>(run).ReadRanges(buffer); }
    void ResolveOwners(CBaseRun& run) override { static_cast<TRun&>(run).ResolveOwners(); }
    void ResolveOwners(CBaseMerge& merge) override { static_cast<TMerge&>(merge).ResolveOwners(); }
    void HandleMessage(CBaseTrack& track, CMessage& message) override
    {
        static_cast<TTrack&>(track).HandleMessage(message);
    }
    void HandleMessage(CBaseEvent& event, CMessage& message) override
    {
        static_cast<TEvent&>(event).HandleMessage(message);
    }
    void HandleMessage(CBaseRun& run, CMessage& message) override { static_cast<TRun&>(run).HandleMessage(message); }
    void HandleMessage(CBaseMerge& merge, CMessage& message) override
    {
        static_cast<TMerge&>(merge).HandleMessage(message);
    }
    void ReadModified(CBaseNotification& notification, CMessage& message) override
    {
        // The pointer form of the cast gives null for another class, where the reference form
        // would throw std::bad_cast.
        if (auto* concrete = dynamic_cast<TNotification*>(&notification))
            concrete->ReadModified(message);
    }
    void Commit(CBaseTrack& track, int ctx1, int ctx2) override { static_cast<TTrack&>(track).Commit(ctx1, ctx2); }
    void Commit(CBaseEvent& event, int ctx1, int ctx2) override { static_cast<TEvent&>(event).Commit(ctx1, ctx2); }
    void Commit(CBaseRun& run, int ctx1, int ctx2) override { static_cast<TRun&>(run).Commit(ctx1, ctx2); }
    void Commit(CBaseMerge& merge, int ctx1, int ctx2) override { static_cast<TMerge&>(merge).Commit(ctx1, ctx2); }

    CBaseModule* m_module;      // not owned
    CDataCallback* m_callback;  // not owned; may be null
    std::unique_ptr<CData> m_data;
    uint32_t m_loaded = 0;
};

}  // namespace ravelo
