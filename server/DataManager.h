#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ThreadCheck.h"
#include "framework/views/DMCommObserver.h"
#include "server/DMFieldList.h"
#include "server/DMListFile.h"
#include "server/DMOwner.h"

namespace ravelo {

class CBaseEvent;
class CClientList;
class CDBLayer;
class CDMComm;
class CDMEvent;
class CDMEventList;
class CDMGroupExchange;
class CDMChampionshipList;
class CDMMergeList;
class CDMNotificationList;
class CDMPassingList;
class CDMSettingList;
class CDMRun;
class CDMRunList;
class CDMTrack;
class CDMTrackList;
class CDMTxTranslationList;
class CDMStoredObject;
class CMessage;
class CTTBuffer;

// Module 4, "Data Manager": owns the stored event data of the data folder ("Data/" in the shared
// data folder): the custom field lists with "FieldInfo.data", the object store "Objects.data",
// the tracks ("Tracks.data"), the events with the competitor database ("Events.data"), the runs
// ("Runs.data"), the merges ("Merges.data"), the transponder translations, championships, settings and
// notifications, whose messages go to their lists. It answers subscriptions (0, 1) and full-data-set requests (3),
// applies field changes (16 to 18) and sends every change to its module-level subscribers,
// saves modified lists periodically (at most once a minute, looked at every 5 s) and when it
// is destroyed. It copies its files into a backup folder (4), restores them from one (5) and
// checks one (6); a folder that a client names must lie inside the shared data folder (links
// resolved). Messages 288 and 289 go to its event-structure exchange.
//
// It follows the decoder manager (module 3) through a client of its own, to which every message
// of module 3 goes (but 128 and 129, transponder translations) and every module event.
//
// A subscription with another protocol word than 0x01000000 is refused with message 2 and the
// requester is not entered. An object store that cannot be opened is tried again at each
// periodic save; meanwhile stored objects load empty and keep their changes as modified.
//
// Lives on its module container's thread: every operation, the construction's check of the
// volume and the destruction's saves run there. No locks.
class CDataManager : public CBaseModule, public CDMOwner, public CDMCommObserver {
public:
    static constexpr uint16_t kModuleId = 4;
    // The protocol word of the subscription that the data manager serves.
    static constexpr uint32_t kProtocol = 0x01000000;
    static constexpr uint16_t kDecoderManagerModule = 3;
    static constexpr uint32_t kTimerPeriodMs = 5000;
    static constexpr uint32_t kSavePeriodMs = 60000;
    // The general field list holds at most this many fields after a load.
    static constexpr int kMaxGeneralFields = 10;
    static constexpr const char* kObjectTable = "file";
    static constexpr const char* kObjectStoreFile = "Objects.data";

    // The data folder under the package's shared data folder.
    CDataManager();
    // The data folder under sharedFolder (ends with '/'), for tests.
    explicit CDataManager(const std::string& sharedFolder);
    // Saves the general field list (unless its file is kept unread and nothing changed, or it
    // was never loaded), then frees everything.
    ~CDataManager() override;

    // --- CBaseModule ---
    CMessage* HandleMessage(CMessage* msg) override;
    // Broadcasts msg and deletes it.
    void SendToClients(CMessage* msg, bool flag) override;
    // The start: folders, volume check, everything loaded, the timer.
    void OnInitialize() override;
    // A module that went away loses its subscriptions and is told with message 1.
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override;
    // Saves everything modified when the last periodic save lies more than the save period back.
    void OnTimer() override;
    void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t code) override;

    // --- CDMCommObserver ---
    // The passings of message 80 from module 3: stored in "Passings.data".
    void OnPassings(CObjectVector<CBasePassing>* passings) override;
    // Value 1 of message 306: module 3 hears the active event setting again.
    void OnManagerValue(uint32_t value) override;

    // The active event setting: 307 to module 3 with the special setting (the sport) of the
    // current run's root event; nothing without a current run or with a broken event chain.
    void SendEventSetting();
    // An event's special setting changed: 307 when it is the current run's root event.
    void OnEventSettingChanged(const CBaseEvent& event);

    // A notice for every console: a notification of the server's own (kept with the list),
    // logged at priority 10 and sent as 277 to every module-level subscriber.
    void Notify(const std::string& text);

    // --- CDMOwner ---
    void Broadcast(const CMessage& message) override;
    void SendToOtherClients(const CMessage& message, const CMessage& request) override;
    const std::string& GetDataFolder() const override { return m_dataFolder; }
    const std::string& GetBackupFolder() const override { return m_backupFolder; }
    Expected<void> GetObject(const std::string& key, CTTBuffer& value) override;
    Expected<void> SetObject(const std::string& key, CTTBuffer& value) override;
    Expected<void> DeleteObject(const std::string& key) override;
    bool DeferToCommit(CDMStoredObject& object) override;
    void ForgetObject(CDMStoredObject& object) override;
    void DeleteConvertedFile(const std::string& path, const std::string& category, const std::string& text) override;
    CBaseModule* GetModule() override { return this; }

    // --- The message table ---
    CMessage* OnSubscribe(CMessage& request);
    CMessage* OnUnsubscribe(CMessage& request);
    CMessage* OnFullDataSet(CMessage& request);
    CMessage* OnFieldMessage(CMessage& request);
    CMessage* OnTrackMessage(CMessage& request);
    CMessage* OnEventMessage(CMessage& request);
    CMessage* OnMergeMessage(CMessage& request);
    CMessage* OnRunMessage(CMessage& request);
    CMessage* RouteAnnouncementMessage(CMessage& request);
    CMessage* RouteCompetitorMessage(CMessage& request);
    CMessage* OnPassingsRequest(CMessage& request);
    CMessage* OnPassingMessage(CMessage& request);
    CMessage* OnTxTranslationMessage(CMessage& request);
    CMessage* OnChampionshipMessage(CMessage& request);
    CMessage* OnSettingMessage(CMessage& request);
    CMessage* OnNotificationMessage(CMessage& request);
    CMessage* OnBackupMessage(CMessage& request);
    CMessage* OnGroupExchangeMessage(CMessage& request);

    // --- Backups ---
    // Every modified list is saved, then each "*.data" file of the data folder is copied into the
    // folder (each copy replaces its target whole). Copy failures are logged at priority 10.
    void CreateBackup(const std::string& folder);
    // 5: folder, u32 move flag, u32 code page. A folder that fails the backup check is refused.
    // Every "*.dat*" file of the folder is first copied to a temporary name in the data folder;
    // only when all copies succeeded are the files they replace (the object store too) moved
    // into the backup folder and the copies renamed into place. Then the code page is set, every
    // subscriber gets 1 and loses its subscription, and everything is loaded again. A failure
    // before that changes nothing. No reply.
    CMessage* RestoreBackup(CMessage& request);
    // 6: folder, u32 (unused); answered by 7 with the backup check's result (1 for a folder
    // outside the shared data folder).
    CMessage* ValidateBackup(CMessage& request);
    // The canonical folder (with '/') that a client names for a backup, restore or check: it
    // must exist and lie inside the shared data folder once links are resolved; a backup or a
    // restore may not name the data folder itself nor the data manager's backup folder.
    enum class EBackupUse { kBackup, kRestore, kValidate };
    Expected<std::string> ResolveClientFolder(const std::string& named, EBackupUse use) const;
    // Module 3's messages: 128 and 129 to the transponder translations like those of any other
    // module (with their reply), everything else to the decoder-manager client (no reply).
    CMessage* OnDecoderManagerMessage(CMessage& request);
    // Null before the start.
    CDMComm* GetDecoderManager() const { return m_decoderManager.get(); }

    // Which list an owner id of a message 70 to 72 (announcements) or 98 to 100 (competitors)
    // belongs to.
    enum class EOwnerList { kNone, kEvents, kRuns, kMerges };
    static EOwnerList AnnouncementOwner(uint32_t ownerId);
    static EOwnerList CompetitorOwner(uint32_t ownerId);

    // --- Loading and saving ---
    void LoadAll();
    // Replaces the store by a new connection to "Objects.data" with its table; false (and no
    // store) when it cannot be opened or used.
    bool OpenObjectStore();
    bool HasObjectStore() const { return m_store != nullptr; }
    // The highest id among the object store's keys "<prefix>%X" (values kept unread under
    // "<prefix>%X-unread-<n>" too); 0 for none or without a store.
    uint32_t HighestStoredId(const std::string& prefix) const;
    void LoadFields();
    // flag 0: unconditionally (unless the file is kept unread and nothing changed); 1: only
    // when modified.
    void SaveFields(int flag);
    void CreateDefaultFields();
    void TrimFields();
    void SaveAllModified();
    // Every list's next id into the object store (CDMListFile::KeepNextId).
    void KeepNextIds();
    // The console's points schemes, "Points/*.xml" beside the data folder, stored in the ANSI
    // code page by versions below 5.0.0: each file is converted to UTF-8 (only the direction to
    // Unicode is asked for) and replaced whole. Returns the count converted.
    int ConvertPointsSchemes(bool toUnicode);
    Expected<void> BeginTransaction();
    Expected<void> CommitTransaction();

    // The whole data set as message 3 carries it.
    void WriteFullDataSet(CTTBuffer& buffer) const;
    // All tracks (32), events (48), runs (64) or merges (80), as broadcast after field changes.
    void WriteList(uint16_t type, CTTBuffer& buffer) const;

    // Null before the start.
    CDMTrack* FindTrack(uint32_t id) const;
    CDMEvent* FindEvent(uint32_t id) const;
    // Every event of the track is deleted, each broadcast as 50 with its sub-events, runs and
    // merges.
    void DeleteTrackEvents(uint32_t trackId);
    // The event's runs (but the run template) and merges are flagged deleted and broadcast.
    void DeleteEventRuns(uint32_t eventId);
    void DeleteEventMerges(uint32_t eventId);
    // After loading: runs, merges and sub-events whose event chain is not sound are flagged
    // deleted, without a message.
    void MarkOrphans();
    CDMTrackList& GetTracks() { return *m_tracks; }
    CDMEventList& GetEvents() { return *m_events; }
    CDMMergeList& GetMerges() { return *m_merges; }
    CDMRunList& GetRuns() { return *m_runs; }
    // Every run one of whose ranges holds the passing id.
    void CollectRunsWithPassing(uint32_t passingId, std::vector<CDMRun*>& runs) const;
    // The setting "TransponderUsageModeKey": 1 stores a decoder passing only when it carries its
    // competitor's main transponder.
    int32_t GetTransponderUsageMode() const;
    CDMPassingList& GetPassings() { return *m_passings; }
    CDMTxTranslationList& GetTxTranslations() { return *m_txTranslations; }
    CDMChampionshipList& GetChampionships() { return *m_championships; }
    CDMSettingList& GetSettingList() { return *m_settings; }
    CDMNotificationList& GetNotifications() { return *m_notifications; }
    const CParameters& GetSettings() const;

    CDMFieldList& GetGeneralFields() { return m_generalFields; }
    CDMFieldList& GetFieldList(uint32_t kind);
    bool IsGeneralFieldsModified() const { return m_generalFieldsModified; }
    CClientList& GetClients() { return *m_clients; }
    CDMListFile& GetFieldFile() { return m_fieldFile; }
    uint32_t GetPassingCount() const;
    uint32_t GetLastSaveTick() const { return m_lastSaveTick; }
    uint32_t GetTimerPeriod() const { return m_timerPeriodMs; }
    uint32_t GetSavePeriod() const { return m_savePeriodMs; }

    // Milliseconds of the monotonic clock, wrapping at 2^32.
    static uint32_t GetTick();

private:
    // The message table's handler of msg, with its reply.
    CMessage* Route(CMessage& msg);
    // 80 from module 3 and 113 from a client: messages that append passings.
    static bool AppendsPassings(const CMessage& msg);
    // The append and every append queued right behind it (bounded) share one sync of the passing
    // file; what each sends waits for that sync and then goes out in the order it was sent.
    void HandleAppends(CMessage& first);
    void SetFolders(const std::string& sharedFolder);
    struct SRestoredFile;
    // The files of a restore folder with the names they take in the data folder.
    Expected<std::vector<SRestoredFile>> CollectRestoreFiles(const std::string& folder) const;
    Expected<void> PlaceRestoredFiles(const std::vector<SRestoredFile>& files, bool replaceStore);
    void CheckVolume();
    // The lists of the kind follow a field that was added (deletedIndex -1) or deleted.
    void OnFieldCountChanged(uint32_t kind, int deletedIndex);
    void BroadcastList(uint16_t type);
    CMessage* DeliverToOwnerList(EOwnerList list, CMessage& request);
    // A store that cannot be used is logged and told to every console once (a notice).
    void ReportStoreState(bool usable, const std::string& reason);
    // A change of competitors, announcements or merge rows while the store cannot be used:
    // logged and dropped (true).
    bool RefusesStoredChange(const CMessage& msg);
    // The damaged "Objects.data" moved to "Objects.data.unread-<n>" and every value of it that
    // can be read copied into a fresh store under its name; that store, or null (reported) when
    // any step fails. The notice waits for FlushNotices.
    std::unique_ptr<CDBLayer> SalvageObjectStore(const std::string& damage);
    // The notices that came before the notifications could take them.
    void FlushNotices();
    void DeleteConvertedFiles();

    [[no_unique_address]] CThreadCheck m_thread;  // the module's container thread
    std::string m_sharedFolder;
    std::string m_dataFolder;
    std::string m_backupFolder;
    std::string m_objectStorePath;
    bool m_generalFieldsModified = false;
    // Nothing is saved by a module whose lists were never loaded: it would write empty lists.
    bool m_loaded = false;
    uint32_t m_lastSaveTick = 0;
    uint32_t m_timerPeriodMs = kTimerPeriodMs;
    uint32_t m_savePeriodMs = kSavePeriodMs;
    std::unique_ptr<CDBLayer> m_store;
    bool m_storeReported = false;  // the store failed to open and is told so; stored changes are refused
    std::vector<std::string> m_pendingNotices;
    bool m_inTransaction = false;
    std::vector<CDMStoredObject*> m_pendingObjects;  // saved in the open transaction; not owned
    struct SConvertedFile {
        std::string path;
        std::string category;
        std::string text;
    };
    // Older files to delete once the transaction that stored their data is committed.
    std::vector<SConvertedFile> m_convertedFiles;
    CDMFieldList m_generalFields{CDMFieldList::kGeneralFields, this};
    // Kinds 0 to 2 (tracks, events, runs): not stored, made from their defaults at each load.
    std::array<CDMFieldList, 3> m_kindFields{CDMFieldList{CDMFieldList::kTrackFields, this},
                                             CDMFieldList{CDMFieldList::kEventFields, this},
                                             CDMFieldList{CDMFieldList::kRunFields, this}};
    std::unique_ptr<CClientList> m_clients;
    CDMListFile m_fieldFile;
    std::unique_ptr<CDMTrackList> m_tracks;
    std::unique_ptr<CDMEventList> m_events;
    std::unique_ptr<CDMRunList> m_runs;
    std::unique_ptr<CDMMergeList> m_merges;
    std::unique_ptr<CDMPassingList> m_passings;
    std::unique_ptr<CDMTxTranslationList> m_txTranslations;
    std::unique_ptr<CDMChampionshipList> m_championships;
    std::unique_ptr<CDMSettingList> m_settings;
    std::unique_ptr<CDMNotificationList> m_notifications;
    std::unique_ptr<CDMComm> m_decoderManager;          // made at the start
    std::unique_ptr<CDMGroupExchange> m_groupExchange;  // made at the start, after the lists
};

CBaseModule* CreateDataManagerModule();
ModuleDescriptor GetDataManagerModule();

}  // namespace ravelo
