#pragma once

#include <cstdint>
#include <set>

namespace ravelo {

class CBaseEvent;
class CBaseMerge;
class CBaseNotification;
class CBaseRun;
class CBaseTrack;
class CMessage;
class CTTBuffer;

// The child ids that one track of a track list carries.
struct STrackChildIds {
    std::set<uint32_t> timelines;
    std::set<uint32_t> sections;
    std::set<uint32_t> records;
};

// What the data store asks of the program's concrete entity classes. The
// store holds its objects through their base classes; the typed loader, which
// knows the concrete classes, creates them and forwards each operation to the
// object's own. Every object handed in was made by the same loader.
//
// Runs on the thread of the module that owns the store.
class CDataObjects {
public:
    virtual ~CDataObjects() = default;

    // New objects, not yet held by anyone; the caller owns them.
    virtual CBaseTrack* CreateTrack() = 0;
    virtual CBaseEvent* CreateEvent() = 0;
    virtual CBaseRun* CreateRun() = 0;
    virtual CBaseMerge* CreateMerge() = 0;
    virtual CBaseNotification* CreateNotification() = 0;

    // The object reads the rest of an add message or of the full data set
    // (type 3) after its id; for a single add it notifies its kind's subject.
    virtual bool ReadAdded(CBaseTrack& track, CMessage& message) = 0;
    virtual bool ReadAdded(CBaseEvent& event, CMessage& message) = 0;
    virtual bool ReadAdded(CBaseRun& run, CMessage& message) = 0;
    virtual bool ReadAdded(CBaseMerge& merge, CMessage& message) = 0;
    virtual bool ReadAdded(CBaseNotification& notification, CMessage& message) = 0;

    // One child of a track list.
    virtual void ReadTimeline(CBaseTrack& track, CMessage& message) = 0;
    virtual void ReadSection(CBaseTrack& track, CMessage& message) = 0;
    virtual void ReadTrackRecord(CBaseTrack& track, CMessage& message) = 0;
    // After a track list: the track's children that the list did not name go.
    virtual void KeepChildren(CBaseTrack& track, const STrackChildIds& listed, int ctx1, int ctx2) = 0;
    // Replaces the run's ranges with a counted list.
    virtual void ReadRanges(CBaseRun& run, CTTBuffer& buffer) = 0;
    // The run or merge looks its event and track up again by id (after a
    // track or event list, which may have removed them).
    virtual void ResolveOwners(CBaseRun& run) = 0;
    virtual void ResolveOwners(CBaseMerge& merge) = 0;

    // Every other message for the object, its id already read.
    virtual void HandleMessage(CBaseTrack& track, CMessage& message) = 0;
    virtual void HandleMessage(CBaseEvent& event, CMessage& message) = 0;
    virtual void HandleMessage(CBaseRun& run, CMessage& message) = 0;
    virtual void HandleMessage(CBaseMerge& merge, CMessage& message) = 0;
    // Message 278; a notification of another class is left alone.
    virtual void ReadModified(CBaseNotification& notification, CMessage& message) = 0;

    // Sends the change sets of the object's children.
    virtual void Commit(CBaseTrack& track, int ctx1, int ctx2) = 0;
    virtual void Commit(CBaseEvent& event, int ctx1, int ctx2) = 0;
    virtual void Commit(CBaseRun& run, int ctx1, int ctx2) = 0;
    virtual void Commit(CBaseMerge& merge, int ctx1, int ctx2) = 0;
};

}  // namespace ravelo
