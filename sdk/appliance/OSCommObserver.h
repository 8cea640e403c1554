#pragma once
// What the operating-system manager's client reports, one slot per kind of change. Change kinds:
// 0 full report (a list's full load, or the first id of a single record's pair), 1 added (a status
// record's first receipt), 2 changed, 3 deleted, 4 cleared (null record, empty list). Records
// belong to the client: a single record lives until the client's next reset, a discovered service
// and a list only for the call.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/appliance/OSRecords.h"
#include "sdk/objects/CursorVector.h"

namespace quelto {

class CAvailableService;
class COSComm;
class COSFileUpload;
class COSFileDownload;

class COSCommObserver {
public:
    COSCommObserver() = default;
    COSCommObserver(const COSCommObserver&) = delete;
    COSCommObserver& operator=(const COSCommObserver&) = delete;
    // Unregisters from its client.
    virtual ~COSCommObserver();

    virtual void OnReady() {}
    virtual void OnReset() {}
    virtual void OnServiceAdded(CAvailableService&) {}
    virtual void OnServiceRemoved(CAvailableService&) {}
    virtual void OnStateWordsReceived(uint32_t, uint32_t, uint32_t, uint32_t) {}
    virtual void OnStateWordsCleared() {}
    virtual void OnModuleNotice() {}
    virtual void OnBackupsChanged(uint32_t, uint32_t, CCursorVector<COSBackup>&) {}
    virtual void OnCoreDumpsChanged(uint32_t, uint32_t, CCursorVector<COSCoreDump>&) {}
    virtual void OnFirmwaresChanged(uint32_t, uint32_t, CCursorVector<COSFirmware>&) {}
    virtual void OnApplianceStatusChanged(uint32_t, COSApplianceStatus*) {}
    virtual void OnBackupStatusChanged(uint32_t, COSBackupStatus*) {}
    virtual void OnFirmwareStatusChanged(uint32_t, COSFirmwareStatus*) {}
    // Never raised: no interface opens a transfer.
    virtual void OnFileUploadChanged(uint32_t, COSFileUpload*) {}
    virtual void OnFileDownloadChanged(uint32_t, COSFileDownload*) {}
    virtual void OnDirectoryUsageReceived(uint32_t) {}
    virtual void OnHostInfoReceived(uint32_t, uint32_t, COSHostInfo*) {}
    virtual void OnNetworkReceived(uint32_t, uint32_t, COSNetwork*) {}
    virtual void OnOpenVPNReceived(uint32_t, uint32_t, COSOpenVPN*) {}
    virtual void OnOpenVPNStatusReceived(uint32_t, uint32_t, COSOpenVPNStatus*) {}
    virtual void OnSecondOpenVPNReceived(uint32_t, uint32_t, COSOpenVPN*) {}
    virtual void OnSecondOpenVPNStatusReceived(uint32_t, uint32_t, COSOpenVPNStatus*) {}
    virtual void OnArbitrationReceived(uint32_t, uint32_t, OSArbitration*) {}
    virtual void OnHardwareReceived(uint32_t, uint32_t, OSHardware*) {}
    virtual void OnTimeSyncChanged(uint32_t, uint32_t, COSTimeSync*) {}
    virtual void OnInfoReceived(uint32_t, COSInfo*) {}
    virtual void OnLeapSecondsChanged(uint32_t, COSLeapSecondsInfo*) {}
    virtual void OnTimeSyncInfoChanged(uint32_t, COSTimeSyncInfo*) {}
    virtual void OnGPSInfoChanged(uint32_t, COSGPSInfo*) {}
    virtual void OnNTPInfoChanged(uint32_t, COSNTPInfo*) {}

    // Registers with comm unless registered already.
    void AttachTo(COSComm& comm);
    // The client goes: forget it when it is this observer's.
    void OnDetached(const COSComm& comm)
    {
        if (m_comm == &comm)
            m_comm = nullptr;
    }
    COSComm* GetComm() const { return m_comm; }

private:
    friend class COSComm;
    COSComm* m_comm = nullptr;
};

}  // namespace quelto
