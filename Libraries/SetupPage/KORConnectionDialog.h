#pragma once
// The appliance-server pane of the setup page's timeline view: it asks the server's decoder
// manager to connect to or disconnect from a timing server of the N6 line (294, 295, 309 through
// the decoder-manager client), switches the server's decoder source between "N6 Rezoze" and
// "N6 Link" (kernel commands 4130, 4128, 4112: console and server end, the new mode applies at the
// next start; the list shows the source the server runs now, as its decoder manager's client
// knows it), and shows the connection state the client reports. The password the server keeps
// is never handed out: an empty password field connects with the stored one. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QTimer>

#include "console/controls/Colors.h"
#include "console/controls/ZTLDialog.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseModule;
class CDMComm;
namespace platform {
class CHostLookup;
}

struct SConnectionStateLook {
    const char* key;
    COLORREF background;
    COLORREF text;
};
// The text and colours of a connection state (0 to 8); null above.
const SConnectionStateLook* GetConnectionStateLook(uint32_t state);

class CKORConnectionDialog : public CZTLDialog, public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 945;
    static constexpr int kBackground = 971;
    static constexpr int kFrame = 972;
    static constexpr int kModeLabel = 16659;
    static constexpr int kMode = 16660;
    static constexpr int kServerLabel = 973;
    static constexpr int kServer = 962;
    static constexpr int kUserName = 964;
    static constexpr int kPassword = 965;
    static constexpr int kAllowChanges = 963;
    static constexpr int kConnect = 966;
    static constexpr int kState = 967;
    static constexpr int kSlaveTimerMs = 100;

    CKORConnectionDialog(CBaseModule* kernelSender, CDMComm* comm, QWidget* parent);
    ~CKORConnectionDialog() override;

    bool OnInitDialog() override;
    bool IsConnected() const;
    void UpdateConnectButton();
    void UpdateConnectionState();
    void UpdateKORSettings();
    void RefreshServerList(bool reset);
    void OnConnectButton();
    void OnModeChanged();
    void OnServerRole(uint32_t role);
    int GetMode() const { return m_mode; }
    bool IsResolving() const { return m_lookup != nullptr; }

    void OnConnectionState(uint32_t) override;
    void OnConnectionSettings(const std::string&, const std::string&, const std::string&, const std::string&, uint32_t,
                              uint32_t, uint32_t) override;
    void OnAppliancesLoaded() override { RefreshServerList(true); }
    void OnApplianceAdded(CKORAppliance*) override { RefreshServerList(false); }
    void OnApplianceChanged(CKORAppliance*) override { RefreshServerList(false); }
    void OnApplianceRemoved(CKORAppliance* appliance) override;
    void OnManagerValue(uint32_t role) override { OnServerRole(role); }
    void OnRegistered() override;
    // 0 ("N6 Rezoze") when the server drives a timing appliance, else 1 ("N6 Link").
    int ServerMode() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void EnableInputs(bool enabled);
    // Steps after the host is known: the request with the address and appliance byte.
    void SendConnect(const std::string& server, uint32_t address, uint8_t applianceByte);
    void OnLookupTick();
    void SendKernelCommand(uint16_t type, uint32_t value);

    CBaseModule* m_kernelSender;
    CDMComm* m_comm;
    uint32_t m_IsConnected = 0;
    bool m_firstFill = true;
    bool m_slaveWarned = false;
    uint32_t m_ConnectionState = 0;
    int m_mode = -1;
    QTimer m_slaveTimer;
    // The host name being resolved off the GUI thread, polled by the timer.
    std::unique_ptr<platform::CHostLookup> m_lookup;
    std::string m_lookupHost;
    QTimer m_lookupTimer;
};

// Creates the pane as a shown child of the host, which owns it.
CKORConnectionDialog* CreateKORConnectionPane(QWidget* host, CBaseModule* kernelSender, CDMComm* comm);

}  // namespace ravelo
