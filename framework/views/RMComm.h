#pragma once
// The client of the result manager (module 5) inside another module (every
// console module that shows or edits event data, the server's data-feed
// module). It holds the client copy of the event data (CRMData), hands out
// result-table views by name (CRMView) and lap views by run (CRMLapView),
// sends new passings into the active run, and tells its observers when the
// connection, the data or the active run change.
//
// The owner routes to it every message whose source is module 5 and every
// module event of the kernel. Operations on an unknown id or owner give
// null, 0 or nothing, send nothing and log nothing. Owner ids: bit 31 an
// event, bit 30 a run, bit 29 a merge.
//
// Thread: the owner module's thread; no locks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/ModifyPassing.h"
#include "framework/kernel/ThreadCheck.h"
#include "framework/views/RMCommInterface.h"
#include "framework/views/RMData.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTViewList.h"

namespace ravelo {

class CBaseAnnouncement;
class CBaseAnnouncementContainer;
class CBaseChampionship;
class CBaseCompetitor;
class CBaseCompetitorContainer;
class CBaseEvent;
class CBaseField;
class CBaseMerge;
class CBaseModule;
class CBaseRun;
class CBaseTrack;
class CBaseTxTranslation;
class CMessage;
class CModifyAnnouncement;
class CModifyChampionship;
class CModifyCompetitor;
class CModifyEvent;
class CModifyField;
class CModifyMerge;
class CModifyMergeRow;
class CModifyRun;
class CModifyTrack;
class CModifyTrackRecord;
class CModifyTxTranslation;

class CRMComm : public CTTViewList, public CRMCommInterface {
public:
    static constexpr uint32_t kEventBit = 0x80000000;
    static constexpr uint32_t kRunBit = 0x40000000;
    static constexpr uint32_t kMergeBit = 0x20000000;
    static constexpr uint32_t kBlankTransponder = 9991;

    // Opens the data copy against module 5; the process's unit conversion is
    // made with this client when there is none yet.
    CRMComm(CBaseModule* module, uint32_t flags);
    // Releases the unit conversion, then deletes lap views, the data copy,
    // the pending passings and last the views.
    ~CRMComm() override;
    CRMComm(const CRMComm&) = delete;
    CRMComm& operator=(const CRMComm&) = delete;

    // --- Messages and module events ------------------------------------------
    std::unique_ptr<CTTView> CreateView(const std::string& name, uint32_t id, bool isPrivate,
                                        const CParameters& parameters, uint32_t grouping, bool rawRows) override;
    // A message whose source is module 5; the caller keeps it. Always 0.
    virtual int OnMessage(CMessage& message);
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t present);

    // --- Views and lap views ----------------------------------------------------
    // The names the result manager offers, in the order of the 0x8020 messages.
    const std::vector<std::string>& GetViewNames() const { return m_viewNames; }
    // The filed lap view of the run, or a new one of a run the data holds;
    // null for an unknown run. The kind of the first call stays.
    CRMLapView* GetLapView(uint32_t runId, uint32_t kind = 0);
    CRMLapView* FindLapView(uint32_t runId) const;
    int GetLapViewCount() const { return static_cast<int>(m_lapViews.size()); }
    // Null when no lap view is filed for the run.
    CRMLapViewRow* NewLapViewRow(uint32_t runId);
    CRMModifyLapViewRow* ModifyLapViewRow(uint32_t runId, const CRMLapViewRow& row);
    // Every pending data change set, then every lap view's, in run-id order.
    void Commit(int ctx1, int ctx2);
    // Called by the data copy: the views and lap views go.
    void ResetAfterDataLoss();
    // Called by the data copy when a run's passings were emptied.
    void ResetLapView(uint32_t runId);

    // --- Passings ---------------------------------------------------------------
    CModifyPassing* NewPassing();
    int GetPendingPassingCount() const { return static_cast<int>(m_pendingPassings.size()); }
    // All pending passings in one 113 into the active run; without an active
    // run they wait for a later call.
    void CommitPassings(int ctx1, int ctx2);

    // --- CRMCommInterface ---------------------------------------------------------
    CData* GetData() override { return m_data->GetData(); }
    void WriteLog(const std::string& key, const std::string& text, uint32_t value1, uint32_t value2) override;
    int64_t GetInt64Parameter(const std::string& name) override;
    void SetParameter(const std::string& name, const std::string& text) override;
    void SetDoubleParameter(const std::string&, double) override {}
    void SetInt64Parameter(const std::string& name, int64_t value) override;
    void SetIntParameter(const std::string& name, int32_t value) override { SetInt64Parameter(name, value); }
    void SetUnsignedParameter(const std::string& name, uint32_t value) override { SetInt64Parameter(name, value); }
    void SetShortParameter(const std::string& name, uint16_t value) override { SetInt64Parameter(name, value); }

    // --- Data state and observers -------------------------------------------------
    CRMData& GetRMData() { return *m_data; }
    // The module that owns the client, whose log writer its helpers share.
    CBaseModule* GetModule() const { return m_module; }
    // As given at construction: the subscription carries it.
    uint32_t GetFlags() const { return m_flags; }
    CClientDataComm& GetDataComm() { return m_data->GetDataComm(); }
    bool IsSubscribed() const { return m_data->GetData()->IsSubscribed(); }
    void AddDataCallback(CRMCommObserver* observer) { m_data->AddCallback(observer); }
    void RemoveDataCallback(CRMCommObserver* observer) { m_data->RemoveCallback(observer); }
    uint8_t GetClassImage(const std::string& className) { return m_data->GetClassInfo().GetImage(className); }

    // --- The data ---------------------------------------------------------------------
    CBaseTrack* GetTrack(uint32_t id);
    int GetTrackCount();
    CBaseTrack* GetFirstTrack();
    CBaseTrack* GetNextTrack();
    CModifyTrack* ModifyTrack(const CBaseTrack* track);
    CModifyTrackRecord* ModifyTrackRecord(uint32_t trackId, uint32_t recordId);

    CBaseEvent* GetEvent(uint32_t id);
    int GetEventCount();
    CBaseEvent* GetFirstEvent();
    CBaseEvent* GetNextEvent();
    CBaseEvent* GetRootEvent(CBaseEvent* event);
    CModifyEvent* ModifyEvent(const CBaseEvent* event);
    CModifyEvent* NewEvent();

    CBaseRun* GetRun(uint32_t id);
    int GetRunCount();
    CBaseRun* GetFirstRun();
    CBaseRun* GetNextRun();
    CBaseRun* GetActiveRun();
    CBaseRun* GetDefaultRunProperties();
    CModifyRun* ModifyRun(const CBaseRun* run);
    CModifyRun* NewRun();
    void RequestRunPassings(uint32_t runId);
    void ReleaseRunPassings(uint32_t runId);
    CModifyPassing* NewRunPassing(uint32_t runId);
    CModifyPassing* ModifyRunPassing(uint32_t runId, const CBasePassing& passing);

    CBaseMerge* GetMerge(uint32_t id);
    int GetMergeCount();
    CBaseMerge* GetFirstMerge();
    CBaseMerge* GetNextMerge();
    CModifyMerge* ModifyMerge(const CBaseMerge* merge);
    CModifyMerge* NewMerge();
    CModifyMergeRow* ModifyMergeRow(uint32_t mergeId, uint32_t rowId);
    void DeleteMergeRow(uint32_t mergeId, uint32_t rowId);

    // Events and runs.
    CBaseCompetitor* GetCompetitor(uint32_t owner, uint32_t id);
    int GetCompetitorCount(uint32_t owner);
    CBaseCompetitor* GetFirstCompetitor(uint32_t owner);
    CBaseCompetitor* GetNextCompetitor(uint32_t owner);
    CBaseCompetitor* FindCompetitorByRegistration(uint32_t owner, const std::string& registration);
    CBaseCompetitor* FindCompetitorByTransponder(uint32_t owner, uint32_t transponder);
    // A competitor of the owner other than except that carries the number; null when none.
    CBaseCompetitor* FindCompetitorByNumber(uint32_t owner, const std::string& number, const CBaseCompetitor* except);
    // The holder of the competitor's first non-zero transponder; may be the
    // competitor itself.
    CBaseCompetitor* FindCompetitorSharingTransponder(uint32_t owner, const CBaseCompetitor& competitor);
    CModifyCompetitor* NewCompetitor(uint32_t owner);
    CModifyCompetitor* ModifyCompetitor(uint32_t owner, uint32_t id);
    void DeleteCompetitor(uint32_t owner, uint32_t id);

    // Merges and runs.
    CBaseAnnouncement* GetAnnouncement(uint32_t owner, uint32_t id);
    int GetAnnouncementCount(uint32_t owner);
    CBaseAnnouncement* GetFirstAnnouncement(uint32_t owner);
    CBaseAnnouncement* GetNextAnnouncement(uint32_t owner);
    CModifyAnnouncement* NewAnnouncement(uint32_t owner);
    CModifyAnnouncement* ModifyAnnouncement(uint32_t owner, uint32_t id);
    void DeleteAnnouncement(uint32_t owner, uint32_t id);

    // Field types 0 to 3.
    CBaseField* GetField(uint32_t type, uint32_t index);
    int GetFieldCount(uint32_t type);
    CModifyField* ModifyField(uint32_t type, uint32_t index);

    CBaseTxTranslation* GetTxTranslation(uint32_t id);
    CBaseTxTranslation* GetFirstTxTranslation();
    CBaseTxTranslation* GetNextTxTranslation();
    CBaseTxTranslation* FindTxTranslation(const std::string& text);
    CModifyTxTranslation* NewTxTranslation();
    // Sent at once (130).
    void DeleteTxTranslation(uint32_t id);
    // Sent (130) by the next Commit, before the new translations.
    void RemoveTxTranslation(uint32_t id);

    CBaseChampionship* GetFirstChampionship();
    CBaseChampionship* GetNextChampionship();
    CModifyChampionship* NewChampionship();
    CModifyChampionship* ModifyChampionship(uint32_t id);
    // Sent at once (259).
    void DeleteChampionship(uint32_t id);

    // Empty when absent or "(NULL)".
    std::string GetParameter(const std::string& name);
    bool HasParameter(const std::string& name);

    // Sent at once (288, 289); the answers reach the observers.
    void ImportRunXml(uint32_t eventId, const std::string& xml);
    void ExportRunXml(uint32_t eventId);

private:
    CData& Data() const { return *m_data->GetData(); }
    // The competitors of an event or run owner, the announcements of a merge
    // or run owner; null for any other owner or one without its container.
    CBaseCompetitorContainer* CompetitorsOf(uint32_t owner);
    CBaseAnnouncementContainer* AnnouncementsOf(uint32_t owner);

    CBaseModule* m_module;  // the owner, not owned
    uint32_t m_flags;
    std::vector<std::string> m_viewNames;
    std::unique_ptr<CRMData> m_data;
    std::map<uint32_t, std::unique_ptr<CRMLapView>> m_lapViews;
    std::vector<std::unique_ptr<CModifyPassing>> m_pendingPassings;
    [[no_unique_address]] CThreadCheck m_ownerThread;  // bound by the first entry point called
};

}  // namespace ravelo
