#pragma once
// The main module (0x38 "Main Module"), the Administration console: the console's clients of the
// server modules (result manager, decoder manager, file server, N6 data manager), its data store
// of the event data, the command library, the child window with every page, and the routing of
// every incoming message to the client of the module that sent it (the camera server's to the
// camera proxy, module 32's to the data-feed proxy), and the version check of the
// N6 server the decoder manager is linked to. The pages come once the
// result manager's views are there and go when the data starts over; F11 asks the main window for
// full screen; a page that refuses to close keeps the console. Runs on the window thread.

#include <functional>
#include <memory>
#include <string>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "Libraries/Online/VersionCheck.h"
#include "Libraries/TimingPage/camera/CMComm.h"
#include "console/shell/FrameLibraryChildWnd.h"
#include "console/shell/PageFactories.h"
#include "framework/data/ClientDataComm.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/WFComm.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/N6DataComm.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMCommObserver.h"

namespace ravelo {

class CMain : public CBaseModule, public CRMCommObserver, public CDMCommObserver {
public:
    static constexpr uint16_t kModuleId = kMainModuleId;
    static constexpr uint32_t kF11 = 0x7A;
    static constexpr unsigned kToggleFullScreen = 1151;
    // Sent to itself: every page closes once no modal loop runs, then the result-manager client's
    // observers hear message 8 (OnDataEvent8).
    static constexpr uint16_t kClosePages = kClosePagesMessage;

    CMain() = default;
    ~CMain() override;

    static ModuleDescriptor GetDescriptor();

    CMessage* HandleMessage(CMessage* msg) override;
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override;
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override;
    void OnAvailableKernel(const CKernelInfo& info) override;
    void OnConnectionOpened(uint8_t productId, int64_t computerId, uint32_t address, uint32_t kernelId) override;
    void OnConnectionClosed(uint8_t productId, int64_t computerId, uint32_t address, uint32_t kernelId) override;
    void OnKey(uint32_t key, int64_t time) override;
    void OnLogItem(const CLogItem& item) override;
    bool OnShutdownRequested() override;
    // The pages in their order, each when its condition holds and its kind has a factory.
    void CreatePages();

    CRMComm* GetRMComm() const { return m_rmComm.get(); }
    // The one proxy of the camera server.
    CCMComm* GetCMComm() const { return m_cmComm.get(); }
    CClientDataComm* GetDataStore() const { return m_dataStore.get(); }
    // The proxy of the server's data-feed module.
    CDatafeedComm* GetDatafeedComm() const { return m_datafeed.get(); }
    CFrameLibraryChildWnd* GetChildWnd() const { return m_childWnd.get(); }
    VersionCheckN6* GetN6VersionCheck() const { return m_n6Check.get(); }

    // The appliance link as the decoder manager reports it: a connected N6 server of edition 0
    // or 1 has its version checked.
    void OnConnectionSettings(const std::string& name, const std::string& host, const std::string& userName,
                              const std::string& password, uint32_t connected, uint32_t applianceInUse,
                              uint32_t connectValue) override;

    // Where the module's window commands go (the main window's command handling); the
    // application sets it before the module starts.
    static std::function<void(unsigned)>& CommandSink();

protected:
    void OnSubscribed() override;
    void OnReset() override;
    void OnReady() override;
    void OnActiveRunChanged(CBaseRun* run) override;

private:
    // A newer N6 server version (result 3) becomes a notification at the data manager.
    void OnN6ServerVersion(int32_t result, int32_t edition);
    // The client's observers hear message 8: the pages are gone.
    void OnPagesClosed();

    std::unique_ptr<CFrameLibraryChildWnd> m_childWnd;
    std::unique_ptr<CRMComm> m_rmComm;
    std::unique_ptr<CDMComm> m_dmComm;
    std::unique_ptr<CWFComm> m_wfComm;
    std::unique_ptr<CN6DataComm> m_n6Comm;
    std::unique_ptr<CClientDataComm> m_dataStore;
    std::unique_ptr<VersionCheckN6> m_n6Check;
    std::unique_ptr<CCMComm> m_cmComm;
    std::unique_ptr<CDatafeedComm> m_datafeed;
};

}  // namespace ravelo
