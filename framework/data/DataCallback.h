#pragma once

#include <string>

namespace ravelo {

class CBaseEvent;
class CBaseField;
class CBaseMerge;
class CBaseRun;
class CBaseTrack;

// What the owner of a data store learns of it: the subscription, resets, the
// loading of lists and single events. Every operation does nothing unless the
// owner overrides it. Called on the thread of the module that owns the store,
// inside the handling of the message that causes it.
class CDataCallback {
public:
    virtual ~CDataCallback() = default;

    // Answer 2: the followed module refused the subscription.
    virtual void OnSubscriptionRefused() {}
    // Answer 0, before the full data is requested.
    virtual void OnSubscribed() {}
    // First step of the store's reset.
    virtual void OnDataReset() {}
    // Last step of reading the full data set.
    virtual void OnDataLoaded() {}
    // The track's id is set, its data not yet read.
    virtual void OnTrackAdded(CBaseTrack* track) {}
    virtual void OnTracksLoaded() {}
    // Before the event's id and data are read.
    virtual void OnEventAdded(CBaseEvent* event) {}
    virtual void OnEventsLoaded() {}
    // Before the run's id and data are read.
    virtual void OnRunAdded(CBaseRun* run) {}
    virtual void OnRunsLoaded() {}
    // The run when it is now the active run, else null.
    virtual void OnActiveRunChanged(CBaseRun* run) {}
    virtual void OnRunPassingsCleared(CBaseRun* run) {}
    // Before the merge's id and data are read.
    virtual void OnMergeAdded(CBaseMerge* merge) {}
    virtual void OnMergesLoaded() {}
    virtual void OnFieldAdded(unsigned type, CBaseField* field) {}
    virtual void OnFieldModified(unsigned type, CBaseField* field) {}
    // The field is destroyed right after the call; null when the index
    // named no field.
    virtual void OnFieldDeleted(unsigned type, CBaseField* field) {}
    // Message 8; its meaning belongs to the followed module.
    virtual void OnDataMessage8() {}
    // The answers to the store's direct requests.
    virtual void OnBackupCreated() {}
    virtual void OnBackupValidated(unsigned result) {}
    virtual void OnRunFileImported(unsigned eventId) {}
    virtual void OnRunFileExported(unsigned eventId, const std::string& xml) {}
};

}  // namespace ravelo
