/*
 * Declares the dialog with the control ids that its template and its methods share, and the
 * function that registers that template.
 */
#pragma once
// The multiloop feed's settings, read from the data-feed proxy and stored back into it on OK,
// then sent to the server; its outputs' totals listed once a second while shown. GUI thread.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

// Forward declarations are enough here, as the class holds only pointers to these types.
class CDatafeedComm;
class CMultiloopComm;
class CRMComm;

// Works on proxies owned elsewhere, which must outlive the dialog; a null one leaves the matching
// part unfilled or unsent.
class CMLOptionsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 18531;
    // Ids must be unique within this dialog, not across dialogs: 18565 is also an edit in the
    // repeat rate dialog.
    static constexpr int kEnable = 18555;
    static constexpr int kMilliseconds = 18560;
    static constexpr int kEventDriven = 18561;
    static constexpr int kDriverId = 18563;
    static constexpr int kStartOfRecord = 18562;
    static constexpr int kSeparator = 18564;
    static constexpr int kUseDefaultSeparator = 18565;
    static constexpr int kVersion = 18551;
    static constexpr int kDefaults = 18559;
    static constexpr int kTcpPort = 18589;
    static constexpr int kHostName = 18586;
    static constexpr int kHostAddress = 18587;
    static constexpr int kSerialPort = 18588;
    static constexpr int kBaud = 18554;
    static constexpr int kDataBits = 11191;
    static constexpr int kStopBits = 11193;
    static constexpr int kParity = 11192;
    static constexpr int kClients = 18556;

    CMLOptionsDialog(CRMComm* rmComm, CDatafeedComm* datafeed, CMultiloopComm* multiloop, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void LoadFromProxy();
    void EnableControls(bool on);
    void RefreshClients();
    void OnDefaults();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnUseDefaultSeparator(bool on);

    CRMComm* m_rmComm;
    CDatafeedComm* m_datafeed;
    CMultiloopComm* m_multiloop;
    // Id of the running refresh timer, or 0 while hidden.
    int m_timer = 0;
    // Set once the click handlers are connected, so that OnInitDialog does not connect them twice.
    bool m_initialised = false;
};

void RegisterMLOptionsDialogTemplate();

}  // namespace ravelo
