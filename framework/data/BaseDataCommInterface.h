#pragma once

#include <cstdint>
#include <string>

#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseEvent;
class CBaseField;
class CBaseMerge;
class CBaseNotification;
class CBaseRun;
class CBaseTrack;
class CBaseTxTranslation;

// How the rest of a process reads a data store: lookups by id, walks in id
// order and the subjects to which observers attach. Each walk shares one
// cursor per kind with every other user of the store, so two walks of the
// same kind must not interleave.
//
// Used only on the thread of the module that owns the store.
class CBaseDataCommInterface : public CTracksSubject,
                               public CEventsSubject,
                               public CRunsSubject,
                               public CMergesSubject,
                               public CPassingsSubject,
                               public CTxTranslationsSubject,
                               public CChampionshipsSubject,
                               public CNotificationsSubject,
                               public CTimerSubject,
                               public CSettingSubject {
public:
    // The store's own passings carry UTC times and belong to no run.
    CBaseDataCommInterface() : CPassingsSubject(-1, 1) {}
    ~CBaseDataCommInterface() override = default;
    CBaseDataCommInterface(const CBaseDataCommInterface&) = delete;
    CBaseDataCommInterface& operator=(const CBaseDataCommInterface&) = delete;

    // Null for an empty store or after the last.
    virtual CBaseTrack* GetFirstTrack() = 0;
    virtual CBaseTrack* GetNextTrack() = 0;
    virtual CBaseTrack* GetTrack(unsigned id) = 0;
    virtual CBaseEvent* GetFirstEvent() = 0;
    virtual CBaseEvent* GetNextEvent() = 0;
    virtual CBaseEvent* GetEvent(unsigned id) = 0;
    // The event at the top of the event's parent chain; null for a null
    // event, a parent that is not held or a chain that loops.
    virtual CBaseEvent* GetRootEvent(CBaseEvent* event) = 0;
    virtual CBaseRun* GetFirstRun() = 0;
    virtual CBaseRun* GetNextRun() = 0;
    virtual CBaseRun* GetRun(unsigned id) = 0;
    virtual CBaseMerge* GetFirstMerge() = 0;
    virtual CBaseMerge* GetNextMerge() = 0;
    virtual CBaseMerge* GetMerge(unsigned id) = 0;
    // Field types are 0 to 3; any other type names no list.
    virtual int GetFieldCount(unsigned type) = 0;
    virtual CBaseField* GetField(unsigned type, unsigned index) = 0;
    virtual CBaseTxTranslation* GetFirstTxTranslation() = 0;
    virtual CBaseTxTranslation* GetNextTxTranslation() = 0;
    virtual CBaseTxTranslation* GetTxTranslation(unsigned id) = 0;
    virtual CBaseNotification* GetFirstNotification() = 0;
    virtual CBaseNotification* GetNextNotification() = 0;
    virtual CBaseNotification* GetNotification(unsigned id) = 0;
    // The setting as a signed decimal number; 0x7FFFFFFFFFFFFFFF when it is
    // absent, "(NULL)" or not a number.
    virtual int64_t GetParameterInt64(const std::string& name) = 0;
};

}  // namespace ravelo
