#pragma once
// Module 19 of RaveloServer, "N6 Data Manager": beside the virtual decoder
// manager that drives an appliance, it follows the run the result manager
// reports active and gives module 3 the run's competitors (312) and its flag
// (326). Consoles switch the competitor export on and off (596) and ask for
// it (599); their main modules are told of every change.
//
// Thread: the module's container thread; its two clients' notifications come
// out of the messages it hands them.

#include <cstdint>
#include <memory>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ThreadCheck.h"
#include "framework/views/RMCommObserver.h"

namespace ravelo {

class CClientList;
class CDMComm;
class CN6DataConnector;
class CRMComm;

class CN6DataManager : public CBaseModule, public CRMCommObserver {
public:
    static constexpr uint16_t kModuleId = 19;
    static constexpr uint16_t kConsoleMainModule = 0x38;
    static constexpr uint16_t kSetExport = 596;
    static constexpr uint16_t kExportState = 599;

    CN6DataManager();
    // The connector, the client list, then the two clients.
    ~CN6DataManager() override;

    CMessage* HandleMessage(CMessage* msg) override;
    // Straight to the kernel; msg is sent as it is.
    void SendToClients(CMessage* msg, bool flag) override;
    void OnInitialize() override;
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override;

    // The result-manager client's data goes: the views are left.
    void OnReset() override;
    void OnActiveRunChanged(CBaseRun* run) override;

    // "Competitor Export to N6 is enabled/disabled".
    void LogExportState(uint32_t enabled);

    CRMComm* GetResultClient() const { return m_resultClient.get(); }
    CN6DataConnector* GetConnector() const { return m_connector.get(); }
    CClientList* GetClients() const { return m_clients.get(); }

private:
    std::unique_ptr<CRMComm> m_resultClient;
    std::unique_ptr<CDMComm> m_decoderClient;
    std::unique_ptr<CClientList> m_clients;
    std::unique_ptr<CN6DataConnector> m_connector;
    [[no_unique_address]] CThreadCheck m_thread;  // the module's container thread
};

ModuleDescriptor GetN6DataManagerModule();
CBaseModule* CreateN6DataManagerModule();

}  // namespace ravelo
