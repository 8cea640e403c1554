#pragma once
// What a result-manager client tells its observers: the connection, the
// data copy's state and the active run. Changes of the data itself reach the
// subjects of the data copy instead. Every notification does nothing unless
// the observer overrides it.
//
// Thread: the thread of the module that owns the client; observers attach
// and detach on it, also from inside a notification.

#include <cstdint>
#include <string>

#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseRun;
class CRMComm;
class CRMData;

class CRMCommObserver : public CObserverCore<CRMData, CRMCommObserver> {
public:
    CRMCommObserver() = default;
    // Leaves the data copy of every client it is attached to.
    virtual ~CRMCommObserver();
    CRMCommObserver(const CRMCommObserver&) = delete;
    CRMCommObserver& operator=(const CRMCommObserver&) = delete;

    // Both sides, each only when not yet linked; a null client is ignored.
    void AttachComm(CRMComm* comm);
    void DetachComm(CRMComm* comm);

    // The result manager accepted the subscription.
    virtual void OnSubscribed() {}
    // The data copy is being reset; its data is still there. The client's
    // views and lap views are deleted right after this pass.
    virtual void OnReset() {}
    // The view names arrived; also at attaching once a data set was read.
    virtual void OnReady() {}
    // The run, or null when no run is active.
    virtual void OnActiveRunChanged(CBaseRun* /*run*/) {}
    virtual void OnDataEvent8() {}
    virtual void OnBackupCreated() {}
    // 0 success, 1 the backup cannot be read, 2 it is newer than this version.
    virtual void OnRestoreResult(uint32_t /*code*/) {}
    virtual void OnRunImported(uint32_t /*eventId*/) {}
    virtual void OnRunExported(uint32_t /*eventId*/, const std::string& /*xml*/) {}

    // A data copy that goes away tells nobody; its observers only lose it.
    void SubjectGone(CRMData*) {}
};

}  // namespace ravelo
