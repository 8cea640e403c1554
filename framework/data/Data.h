#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/data/BaseDataComm.h"
#include "framework/data/ModifyChampionship.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyField.h"
#include "framework/data/ModifyMerge.h"
#include "framework/data/ModifyNotification.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/ModifyTxTranslation.h"
#include "framework/data/ModifyVector.h"

namespace ravelo {

class CBaseModule;
class CDataCallback;
class CDataObjects;
class CMessage;
class CPassingList;

// The two 32-bit halves of a message's context, as observers receive them.
int ContextLow(const CMessage& message);
int ContextHigh(const CMessage& message);
// The 64-bit context whose low and high halves are the two values.
int64_t MakeContext(int low, int high);

// The client data store: the copy of the data of the module it follows (the
// data manager, module 4, or a result manager, module 5). It finds that
// module among those the kernel reports, subscribes, loads the full data set,
// applies every change the module sends and tells its observers. The process
// edits the data only through change copies that Commit sends to the module;
// the store itself changes only when the module's messages come back.
//
// No thread of its own: every operation, and every notification it causes,
// runs on the thread of the owner module.
class CData : public CBaseDataComm {
public:
    static constexpr uint16_t kNoModule = 0xFFFF;
    static constexpr int64_t kNoComputer = 0x7FFFFFFFFFFFFFFF;
    // Subscription values A the data modules serve.
    static constexpr uint32_t kDataManagerValue = 0x01000000;
    static constexpr uint32_t kResultManagerValue = 0x01010000;

    // The module sends for the store; the callback may be null. The objects
    // make and serve the program's concrete entities; without them the store
    // reads no entity list and drops every message for a single entity.
    CData(CBaseModule* module, CDataCallback* callback, CDataObjects* objects);
    // Empties the store and destroys the pending copies; sends nothing.
    ~CData() override;

    // --- The store -------------------------------------------------------
    // Called by a run whose active flag changed or is set.
    void SetActiveRun(CBaseRun* run);
    // Called by a run after it emptied its passing list.
    void NotifyRunPassingsCleared(CBaseRun* run);
    CBasePassing* GetFirstPassing();
    CBasePassing* GetNextPassing();
    CPassingList& GetPassingList() { return *m_passings; }
    // From here on the store's own list reads and sends nothing: for a program that only follows
    // runs' passings, whose runs hold each one already.
    void LeaveOwnPassingsToRuns();
    CBaseTrack* GetDefaultTrack() const { return m_defaultTrack; }
    CBaseRun* GetDefaultRun() const { return m_defaultRun; }
    // Destroys every entity, field, setting and passing; change sets, default
    // pointers and the link stay.
    void ClearAll();

    // --- Following the data module --------------------------------------
    // Starts looking for the module: asks the kernel for every module it knows.
    void Open(uint16_t module, uint32_t valueA, uint32_t valueB);
    // A module appeared (available not 0) or went away. The first instance
    // found is followed; one on this computer takes over from one elsewhere.
    // Only the followed instance going away resets the store.
    void OnModuleChanged(uint16_t module, uint32_t kernelId, int64_t computerId, int available);
    // Forgets the followed instance and all data; with askKernel the search
    // starts again.
    void Reset(bool askKernel);
    bool IsFollowing() const { return m_computerId != kNoComputer; }
    bool IsSubscribed() const { return m_subscribed != 0; }
    uint16_t GetFollowedModule() const { return m_followedModule; }
    uint32_t GetModuleKernelId() const { return m_kernelId; }
    int64_t GetModuleComputerId() const { return m_computerId; }
    // True for a message whose source is the followed instance.
    bool IsFromFollowed(const CMessage& message) const;
    // A message to the followed module, context 0, empty payload.
    std::unique_ptr<CMessage> CreateMessage(uint16_t type) const;
    // Through the owner module; without one nothing is sent.
    bool SendMessage(std::unique_ptr<CMessage> message);

    // Direct requests, sent at once with context 0. Each sends nothing and
    // returns false while no module is followed.
    bool RequestBackup(const std::string& folder);
    bool RequestRestore(const std::string& folder, unsigned a, unsigned b);
    bool RequestBackupValidation(const std::string& folder, unsigned a);
    // Empties the store's passing list first; last 0xFFFFFFFF is the newest.
    bool RequestPassings(unsigned first, unsigned last);
    bool DeleteTxTranslation(unsigned id);
    bool DeleteChampionship(unsigned id);
    bool ImportRunFile(unsigned eventId, const std::string& xml);
    bool ExportRunFile(unsigned eventId);
    // Sends the value only when it differs from the store's text for the
    // name (empty when absent); the store changes when the module answers.
    bool SetParameter(const std::string& name, const std::string& value);
    bool SetParameter(const std::string& name, const char* value) { return SetParameter(name, std::string(value)); }
    bool SetParameter(const std::string& name, int64_t value);
    // Numbers go as signed 64-bit decimal text; unsigned values are extended
    // with zeros, signed ones with their sign.
    bool SetParameter(const std::string& name, int32_t value) { return SetParameter(name, int64_t{value}); }
    bool SetParameter(const std::string& name, uint32_t value) { return SetParameter(name, int64_t{value}); }
    bool SetParameter(const std::string& name, uint16_t value) { return SetParameter(name, int64_t{value}); }
    // As CParameters::SetDouble writes it, so that the store reads it back.
    bool SetParameter(const std::string& name, double value);

    // --- Change sets -----------------------------------------------------
    // Each returns a copy on its change set, which owns it until the next
    // Commit; the caller fills it in. A null template gives a fresh object.
    CModifyTrack* NewTrack(const CBaseTrack* templ);
    CModifyTrack* ModifyTrack(const CBaseTrack* track);
    CModifyEvent* NewEvent(const CBaseEvent* templ);
    CModifyEvent* ModifyEvent(const CBaseEvent* event);
    CModifyRun* NewRun(const CBaseRun* templ);
    CModifyRun* ModifyRun(const CBaseRun* run);
    CModifyMerge* NewMerge(const CBaseMerge* templ);
    CModifyMerge* ModifyMerge(const CBaseMerge* merge);
    CModifyNotification* NewNotification(const CBaseNotification* templ);
    CModifyNotification* ModifyNotification(const CBaseNotification* notification);
    CModifyTxTranslation* NewTxTranslation();
    // The deletion waits on the translation change set and goes before its additions, so that an
    // edit moving a translation to another transponder is one commit.
    void RemoveTxTranslation(unsigned id);
    CModifyChampionship* NewChampionship();
    // Null, and nothing appended, when the store holds no such championship.
    CModifyChampionship* ModifyChampionship(unsigned id);
    // Null, and nothing appended, when there is no such field.
    CModifyField* ModifyField(unsigned type, unsigned index);
    CModifyPassing* NewPassing();
    CModifyPassing* ModifyPassing(const CBasePassing* passing);

    // Sends every pending change, then the children's change sets of every
    // held track, event, run and merge, then the passing list's; ctx1 and
    // ctx2 become the low and high halves of each message's context. While
    // no module is followed nothing is sent, the copies stay and the result
    // is false.
    bool Commit(int ctx1, int ctx2);

    // --- Messages of the followed module ---------------------------------
    // Every message that no list loader reads. A message that cannot be read
    // whole is traced and changes nothing further.
    void OnMessage(CMessage& message);

    // The list loaders of the typed loader (CDataComm). An object already
    // held reads its entry in place; what a list read whole no longer names
    // is removed after its kind's subject heard action 3 for it. A loader
    // whose read fails stops there and removes nothing.
    void ReadFullDataSet(CMessage& message);
    void LoadTracks(CMessage& message);
    void LoadEvents(CMessage& message);
    void LoadRuns(CMessage& message);
    void LoadMerges(CMessage& message);
    // One new object of an add message (33, 49, 65, 81, 277).
    void ReadAddedTrack(CMessage& message);
    void ReadAddedEvent(CMessage& message);
    void ReadAddedRun(CMessage& message);
    void ReadAddedMerge(CMessage& message);
    void ReadAddedNotification(CMessage& message);
    // Traces a message that ran out of bytes; true when it did.
    static bool TraceReadFailure(const CMessage& message);

private:
    using Handler = void (CData::*)(CMessage&);
    struct SRoute {
        uint16_t first;
        uint16_t last;
        Handler handler;
    };
    static const SRoute kRoutes[];

    // The store's add readers: each reads the id, makes and enters the object
    // and lets it read the rest. An id already held updates the held object (as
    // its kind's modify message would) and makes none. The result is the object
    // that read the data; null, with nothing read, made or told, when the
    // record is not there whole.
    CBaseTrack* AddTrack(CMessage& message);
    CBaseEvent* AddEvent(CMessage& message);
    CBaseRun* AddRun(CMessage& message);
    CBaseMerge* AddMerge(CMessage& message);
    CBaseNotification* AddNotification(CMessage& message);
    void ClearTracks();
    void ClearEvents();
    void ClearRuns();
    void ClearMerges();
    void ClearNotifications();
    void ReadFields(CMessage& message);
    void ReadTxTranslations(CMessage& message);
    void ReadChampionships(CMessage& message);
    void ReadParameters(CMessage& message);
    void ReadNotifications(CMessage& message);
    // Every run and merge looks its event and track up again.
    void ResolveOwners();
    // One translation or championship, id first. An id already held updates
    // the held object, which is returned; null when the read failed.
    CBaseTxTranslation* ReadTxTranslation(CMessage& message);
    CBaseChampionship* ReadChampionship(CMessage& message);

    // The rows of the message table.
    void OnSubscriptionAccepted(CMessage& message);
    void OnReload(CMessage& message);
    void OnSubscriptionRefused(CMessage& message);
    void OnBackupCreated(CMessage& message);
    void OnBackupValidated(CMessage& message);
    void OnDataMessage8(CMessage& message);
    void OnFieldAdded(CMessage& message);
    void OnFieldDeleted(CMessage& message);
    void OnFieldModified(CMessage& message);
    void OnTrackMessage(CMessage& message);
    void OnEventMessage(CMessage& message);
    void OnRunMessage(CMessage& message);
    void OnMergeMessage(CMessage& message);
    void OnAnnouncementMessage(CMessage& message);
    void OnCompetitorMessage(CMessage& message);
    void OnPassingMessage(CMessage& message);
    void OnTxTranslationAdded(CMessage& message);
    void OnTxTranslationModified(CMessage& message);
    void OnTxTranslationDeleted(CMessage& message);
    void OnChampionshipAdded(CMessage& message);
    void OnChampionshipModified(CMessage& message);
    void OnChampionshipDeleted(CMessage& message);
    void OnParameterSet(CMessage& message);
    void OnParameterRemoved(CMessage& message);
    void OnNotificationModified(CMessage& message);
    void OnRunFileImported(CMessage& message);
    void OnRunFileExported(CMessage& message);

    // Following.
    void AskKernelForModules();
    void Subscribe();
    bool SendRequest(uint16_t type, const std::function<void(CMessage&)>& fill);

    // Commit.
    template <class T, class TModify>
    void SendChangeSet(CModifyVector<T, TModify>& changes, uint16_t addType, uint16_t modifyType, int ctx1, int ctx2);
    void SendFieldChanges(int ctx1, int ctx2);

    CBaseModule* m_module;      // not owned
    CDataCallback* m_callback;  // not owned; may be null
    CDataObjects* m_objects;    // not owned; may be null
    uint16_t m_followedModule = kNoModule;
    uint32_t m_valueA = 0;
    uint32_t m_kernelId = 0;
    int64_t m_computerId = kNoComputer;
    uint32_t m_subscribed = 0;
    uint32_t m_valueB = 0;
    CBaseTrack* m_defaultTrack = nullptr;  // held in m_tracks
    CBaseRun* m_defaultRun = nullptr;      // held in m_runs
    std::unique_ptr<CPassingList> m_passings;
    CModifyVector<CBaseTrack, CModifyTrack> m_trackChanges;
    CModifyVector<CBaseEvent, CModifyEvent> m_eventChanges;
    CModifyVector<CBaseRun, CModifyRun> m_runChanges;
    CModifyVector<CBaseMerge, CModifyMerge> m_mergeChanges;
    CModifyVector<CBaseTxTranslation, CModifyTxTranslation> m_translationChanges;
    CModifyVector<CBaseField, CModifyField> m_fieldChanges;
    CModifyVector<CBaseChampionship, CModifyChampionship> m_championshipChanges;
    CModifyVector<CBaseNotification, CModifyNotification> m_notificationChanges;
};

}  // namespace ravelo
