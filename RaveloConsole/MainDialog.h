#pragma once
// The launch pad: the window of a console started without a command line. It holds the
// connect-to-server bar and the preset tiles and follows the link to the server. Closing it asks
// the kernel for a normal shutdown. Window thread only.

#include <memory>
#include <string>

#include <QImage>

#include "RaveloConsole/ConsolePreset.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLPng.h"

namespace ravelo {

class CConnectServerDialog;
class CConsoleApp;
class CKernelThread;
class CSelectPresetDialog;

class CMainDialog : public CZTLDialog {
public:
    CMainDialog(CConsoleApp* app, CKernelThread* kernel, const PresetList* presets);
    ~CMainDialog() override;

    bool OnInitDialog() override;
    void OnConnected(uint8_t productId, uint32_t programType, const std::string& name, int64_t computerId,
                     uint32_t address, uint32_t kernelId);
    void OnDisconnected();
    void OnConnectFailed();

    CConnectServerDialog* GetConnectDialog() const { return m_connect.get(); }
    CSelectPresetDialog* GetPresetDialog() const { return m_presetDialog.get(); }
    bool IsConnected() const { return m_connected; }
    int GetAreaAboveTiles() const { return m_areaAbove; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void OnCancel() override;

private:
    CConsoleApp* m_app;
    CKernelThread* m_kernel;
    const PresetList* m_presets;
    std::unique_ptr<CConnectServerDialog> m_connect;
    std::unique_ptr<CSelectPresetDialog> m_presetDialog;
    QImage m_header;
    CZTLPng m_notConnected;
    bool m_connected = false;
    int m_areaAbove = 200;
};

}  // namespace ravelo
