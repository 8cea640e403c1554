#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/DataCallback.h"
#include "framework/data/DataComm.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ThreadCheck.h"
#include "framework/views/DMCommObserver.h"
#include "server/results/MergeTable.h"
#include "server/results/PracticeTable.h"
#include "server/results/RMEvent.h"
#include "server/results/RMNotification.h"
#include "server/results/RMTrack.h"
#include "server/results/ResultTable.h"
#include "server/results/RunningTableHold.h"
#include "server/results/TheMatrix.h"

namespace ravelo {

class CClientList;
class CDMComm;
class CMessage;
class CTTBuffer;
class CViewGenerator;

// The result side's copy of the data manager's objects: runs are result tables, merges merge
// tables.
using CRMDataComm = CDataComm<CRMTrack, CRMEvent, CResultTable, CMergeTable, CRMNotification>;

// Module 5, "Result Manager": follows the data manager (module 4) as a data client with the
// result-side objects, and the decoder manager (module 3). Clients (consoles, data feeds)
// subscribe here instead of at module 4 with protocol 0x01010000: the module answers their
// subscription (0) and full-data request (3) itself, relays every change of the data manager
// with its own id, payload and context, hands event, run and lap-view requests to the object
// they name, view requests (0x8020 to 0x8022) to its view generator, and forwards every other
// request to the data manager.
//
// Two client lists: subscribers with a non-zero flag (main) get every relay; those with flag 0
// (data only) get what goes to both lists and a full data set without ranges, translations and
// championships. A client stays in the list it first entered.
//
// Lives on its module container's thread: messages, the 200 ms timer, the observers' calls and
// the synchronous requests for children all run there. No locks.
class CResultManager : public CBaseModule,
                       public CDataCallback,
                       public CDMCommObserver,
                       public CTxTranslationsObserver,
                       public CChampionshipsObserver,
                       public CSettingObserver {
public:
    static constexpr uint16_t kModuleId = 5;
    static constexpr uint16_t kDataModule = 4;
    static constexpr uint16_t kDecoderManagerModule = 3;
    static constexpr uint32_t kProtocol = 0x01010000;
    static constexpr uint32_t kTimerPeriodMs = 200;
    // Internal: a merge table resumes collecting its sources (u32 merge id first).
    static constexpr uint16_t kResumeMergeCollection = 0x8030;

    // The action table in the package's shared data folder.
    CResultManager();
    // The action table under sharedFolder, for tests.
    explicit CResultManager(const std::string& sharedFolder);
    ~CResultManager() override;

    // --- CBaseModule ---
    CMessage* HandleMessage(CMessage* msg) override;
    // Broadcasts msg (mainOnly: to the main list only) and deletes it.
    void SendToClients(CMessage* msg, bool mainOnly) override;
    // The start, in this order: data container on module 4, its observers, the action table,
    // the decoder-manager client, the view generator, the 200 ms timer.
    void OnInitialize() override;
    // The data container and the decoder-manager client follow their modules; a client module
    // that went away leaves both lists (told with 1) and every subscription.
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override;
    // The running active run's table held built, every result table's step, then the store's
    // timer observers.
    void OnTimer() override;

    // A copy to every client of the main list and, unless mainOnly, of the data-only list; the
    // message stays the caller's.
    void Broadcast(const CMessage& message, bool mainOnly);
    // 1 to every client of both lists, which are emptied; every view is deleted.
    void ResetClients();
    // "set_best_in_pit", "best_skip_second_time", "update_position_on_intermediates", each on
    // only for the value 1; a change of any marks every result table for recalculation.
    void ReadCalculationSettings();

    // --- CDataCallback ---
    void OnDataReset() override;
    void OnDataLoaded() override;
    void OnRunAdded(CBaseRun* run) override;
    void OnFieldAdded(unsigned type, CBaseField* field) override;
    void OnFieldModified(unsigned type, CBaseField* field) override;
    void OnFieldDeleted(unsigned type, CBaseField* field) override;
    void OnBackupCreated() override;
    void OnBackupValidated(unsigned result) override;
    void OnRunFileImported(unsigned eventId) override;
    void OnRunFileExported(unsigned eventId, const std::string& xml) override;

    // --- CDMCommObserver, on the active run ---
    void OnRestoreDone() override;
    void OnLoopTrigger(CDMLoopTrigger* trigger) override;
    void OnManualEvent(int64_t time, uint32_t id, uint32_t transponder, uint32_t action, bool flag1, bool flag2,
                       bool flag3) override;

    // --- Observers of the store ---
    void Update(int action, CBaseTxTranslation* translation, int ctx1, int ctx2) override;
    void Update(int action, CBaseChampionship* championship, int ctx1, int ctx2) override;
    void Update(int action, const std::string& key, int ctx1, int ctx2) override;

    // --- The message table ---
    CMessage* OnSubscribe(CMessage& request);
    CMessage* OnFullDataRequest(CMessage& request);
    CMessage* OnEventSubscription(CMessage& request);
    CMessage* OnRunSubscription(CMessage& request);
    CMessage* OnMergeSubscription(CMessage& request);
    CMessage* OnPassingMessage(CMessage& request);
    CMessage* OnLapViewMessage(CMessage& request);
    CMessage* OnSectionResultsRequest(CMessage& request);
    CMessage* OnViewMessage(CMessage& request);
    CMessage* OnRecalculateAll(CMessage& request);
    CMessage* OnDeleteAllViews(CMessage& request);
    // A copy to the data manager with the request's payload, context and origin.
    void Forward(const CMessage& request);

    // The full data set as the data manager lays it out; reduced for a data-only client.
    void WriteFullDataSet(CTTBuffer& buffer, bool reduced);

    // Null before the start.
    CRMDataComm* GetDataComm() const { return m_dataComm.get(); }
    CData* GetData() const;
    const CTheMatrix* GetMatrix() const { return m_matrix.get(); }
    CViewGenerator* GetViewGenerator() const { return m_views.get(); }
    CPracticeTable* GetPracticeTable() const { return m_practice.get(); }
    const CRunningTableHold* GetRunningHold() const { return m_runningHold.get(); }
    CClientList& GetMainClients() { return *m_mainClients; }
    CClientList& GetDataOnlyClients() { return *m_dataOnlyClients; }
    bool IsDataLoaded() const { return m_dataLoaded != 0; }
    bool IsUpdateOnIntermediates() const { return m_updateOnIntermediates != 0; }

private:
    template <class F>
    void ForEachResultTable(F each);
    CResultTable* ActiveResultTable() const;
    void DeleteAllViews();
    void RelayReply(uint16_t type, const std::function<void(CMessage&)>& fill);
    // Client messages that come before the data are loaded wait for them (a change sent in
    // that window would otherwise be lost).
    bool DeferUntilLoaded(const CMessage& msg);
    void HandleDeferred();
    CMessage* Dispatch(CMessage& msg);

    [[no_unique_address]] CThreadCheck m_thread;  // the module's container thread
    std::string m_sharedFolder;
    std::unique_ptr<CRMDataComm> m_dataComm;
    std::unique_ptr<CDMComm> m_decoderManager;
    std::unique_ptr<CTheMatrix> m_matrix;
    // Its views observe the data container's subjects: made after it, deleted before it.
    std::unique_ptr<CViewGenerator> m_views;
    std::unique_ptr<CPracticeTable> m_practice;
    // The running active run's table stays built with nobody watching it; it observes the
    // tables, so it goes before them.
    std::unique_ptr<CRunningTableHold> m_runningHold;
    int m_dataLoaded = 0;
    static constexpr size_t kMaxDeferred = 10000;
    std::vector<std::unique_ptr<CMessage>> m_deferred;
    std::unique_ptr<CClientList> m_mainClients;
    std::unique_ptr<CClientList> m_dataOnlyClients;
    int m_updateOnIntermediates = 0;
    // The context of the data manager's message being handled, for the replies the store hands
    // on without it.
    int64_t m_dataContext = 0;
};

CBaseModule* CreateResultManagerModule();
ModuleDescriptor GetResultManagerModule();

}  // namespace ravelo
