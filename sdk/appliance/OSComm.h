#pragma once
// The client of the appliance's operating-system manager (module 2, protocol 0x1000000 and
// 0x1000001): the single records the module reports (host, network, two OpenVPN settings and
// their states, arbitration, hardware, OS information), the directory usage by key, and the
// containers of core dumps, backups, firmware, the appliance's status and time synchronisation.
// Every change goes to the registered observers (a table of 16); the greeting re-sends what was
// subscribed; the one change it makes, the UTC sync source, needs a user level below 30.
//
// A body that does not hold what its id carries (a record, a count of entries, a text) is dropped
// with one log line; nothing of it is applied or reported.
//
// Threads: the thread that pumps the SDK object; nothing is locked. Observers are called inside
// OnMessage and Reset.

#include <array>
#include <map>
#include <memory>
#include <string>

#include "sdk/appliance/OSCommObserver.h"
#include "sdk/appliance/OSContainers.h"

namespace quelto {

class COSComm : public COSCommObserver {
public:
    static constexpr size_t kObserverSlots = 16;
    static constexpr int32_t kTimeSyncLevel = 30;

    // sink takes every request; none: requests are dropped unsent.
    explicit COSComm(CMessageSink* sink);
    ~COSComm() override;

    // A message of module 2; taken over and released.
    void OnMessage(CMessage* message);
    // The module went (0x20002, or the context saw it stop): OnReset to the observers, then Reset.
    void ResetModule();
    // Back to not greeted, every record and list gone; observers stay registered.
    void Reset();
    void SetUser(const std::string& name, int32_t level);
    // Takes message over; dropped without a sink.
    void Send(CMessage* message);

    // False when the observer is registered already or the table is full; a new one receives the
    // backup, core-dump and firmware lists that have had their full load (kind 0, request id 0).
    bool AddObserver(COSCommObserver* observer);
    bool RemoveObserver(COSCommObserver* observer);
    void ReplayTo(COSCommObserver& observer);

    bool CanChangeTimeSync() const { return m_userLevel < kTimeSyncLevel; }
    // Refused (logged, nothing sent) at level 30 and above.
    bool SetUTCSyncSource(uint8_t option, uint32_t source);

    // The containers' reports, forwarded to every observer.
    void OnBackupsChanged(uint32_t kind, uint32_t requestId, CCursorVector<COSBackup>& list) override;
    void OnCoreDumpsChanged(uint32_t kind, uint32_t requestId, CCursorVector<COSCoreDump>& list) override;
    void OnFirmwaresChanged(uint32_t kind, uint32_t requestId, CCursorVector<COSFirmware>& list) override;
    void OnApplianceStatusChanged(uint32_t kind, COSApplianceStatus* record) override;
    void OnBackupStatusChanged(uint32_t kind, COSBackupStatus* record) override;
    void OnFirmwareStatusChanged(uint32_t kind, COSFirmwareStatus* record) override;
    void OnFileUploadChanged(uint32_t kind, COSFileUpload* record) override;
    void OnFileDownloadChanged(uint32_t kind, COSFileDownload* record) override;
    void OnTimeSyncChanged(uint32_t kind, uint32_t requestId, COSTimeSync* record) override;
    void OnLeapSecondsChanged(uint32_t kind, COSLeapSecondsInfo* record) override;
    void OnTimeSyncInfoChanged(uint32_t kind, COSTimeSyncInfo* record) override;
    void OnGPSInfoChanged(uint32_t kind, COSGPSInfo* record) override;
    void OnNTPInfoChanged(uint32_t kind, COSNTPInfo* record) override;

    int32_t GetConnectionId() const { return m_connectionId; }
    int32_t GetUserLevel() const { return m_userLevel; }
    const std::string& GetUserName() const { return m_userName; }
    uint32_t GetGreetingWord() const { return m_greetingWord; }
    const std::string& GetGreetingText() const { return m_greetingText; }
    uint8_t GetGreetingFlag() const { return m_greetingFlag; }
    const std::array<uint32_t, 4>& GetStateWords() const { return m_stateWords; }

    COSHostInfo* GetHostInfo() const { return m_hostInfo.get(); }
    COSNetwork* GetNetwork() const { return m_network.get(); }
    COSOpenVPN* GetOpenVPN() const { return m_openVPN.get(); }
    COSOpenVPN* GetSecondOpenVPN() const { return m_secondOpenVPN.get(); }
    COSOpenVPNStatus* GetOpenVPNStatus() const { return m_openVPNStatus.get(); }
    COSOpenVPNStatus* GetSecondOpenVPNStatus() const { return m_secondOpenVPNStatus.get(); }
    COSInfo* GetInfo() const { return m_info.get(); }
    OSArbitration* GetArbitration() const { return m_arbitration.get(); }
    OSHardware* GetHardware() const { return m_hardware.get(); }
    const std::map<uint32_t, std::unique_ptr<COSDirectoryUsage>>& GetDirectoryUsage() const { return m_directoryUsage; }

    CApplianceContainer& GetApplianceContainer() { return *m_appliance; }
    CBackupContainer& GetBackupContainer() { return *m_backups; }
    CCoreDumpContainer& GetCoreDumpContainer() { return *m_coreDumps; }
    CFirmwareContainer& GetFirmwareContainer() { return *m_firmware; }
    CTimeContainer& GetTimeContainer() { return *m_time; }

private:
    template <class F>
    void Broadcast(F&& call);
    template <class T>
    void OnSingleRecord(std::unique_ptr<T>& record, CMessage& message, uint32_t kind,
                        void (COSCommObserver::*slot)(uint32_t, uint32_t, T*));
    void OnGreeting(CMessage& message);
    void OnService(CMessage& message, bool added);
    void OnStateWords(CMessage& message);
    void OnDirectoryUsage(CMessage& message);
    void Dispatch(CMessage& message);

    std::array<COSCommObserver*, kObserverSlots> m_observers{};
    CMessageSink* m_sink;
    int32_t m_userLevel = 100;
    std::string m_userName;
    int32_t m_connectionId = -1;
    uint32_t m_greetingWord = 0xFFFFFFFF;
    std::string m_greetingText;
    uint8_t m_greetingFlag = 0;
    std::array<uint32_t, 4> m_stateWords{};

    std::unique_ptr<COSHostInfo> m_hostInfo;
    std::unique_ptr<COSNetwork> m_network;
    std::unique_ptr<COSOpenVPN> m_openVPN;
    std::unique_ptr<COSOpenVPN> m_secondOpenVPN;
    std::unique_ptr<COSOpenVPNStatus> m_openVPNStatus;
    std::unique_ptr<COSOpenVPNStatus> m_secondOpenVPNStatus;
    std::unique_ptr<COSInfo> m_info;
    std::unique_ptr<OSArbitration> m_arbitration;
    std::unique_ptr<OSHardware> m_hardware;
    std::map<uint32_t, std::unique_ptr<COSDirectoryUsage>> m_directoryUsage;

    std::unique_ptr<CApplianceContainer> m_appliance;
    std::unique_ptr<CBackupContainer> m_backups;
    std::unique_ptr<CCoreDumpContainer> m_coreDumps;
    std::unique_ptr<CFirmwareContainer> m_firmware;
    std::unique_ptr<CTimeContainer> m_time;
};

}  // namespace quelto
