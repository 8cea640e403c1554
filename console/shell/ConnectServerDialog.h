#pragma once
// The launch pad's bar for choosing the RaveloServer to work with: a list of the servers that
// discovery found (the local server on top, a refresh entry last), a connect/disconnect button
// and, while connecting or connected, a status text in place of the list. Window thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "console/controls/ZTLDialog.h"
#include "framework/kernel/KernelInfo.h"

namespace ravelo {

class CKernelThread;

class CConnectServerDialog : public CZTLDialog {
public:
    enum EState { kConnected = 0, kConnecting = 1, kNotConnected = 2 };
    // The discovery cycle's two one-shot timers.
    static constexpr int kResolveTimer = 1;
    static constexpr int kFillTimer = 2;

    CConnectServerDialog(QWidget* parent, CKernelThread* kernel);
    ~CConnectServerDialog() override;

    bool OnInitDialog() override;
    void OnKernelInfo(const CKernelInfo& info);
    void OnConnected(const CKernelInfo& server);
    void OnDisconnected();
    void OnConnectClicked();
    void OnHostSelected();
    void FillHostList(bool reset);
    // One step of the discovery cycle (what the timer of that id does).
    void OnTimer(int id);

    EState GetState() const { return m_state; }
    // The computer id as 12 hexadecimal digits, lowest byte first.
    static std::string ComputerIdText(int64_t computerId);

protected:
    void timerEvent(QTimerEvent* event) override;
    void OnCancel() override {}

private:
    void Arm(int id, int ms);
    void TraceHostList();
    void SetStatusText(const std::string& text);

    CKernelThread* m_kernel;
    std::map<int64_t, std::unique_ptr<CKernelInfo>> m_kernels;
    EState m_state = kNotConnected;
    std::map<int, int> m_timers;  // id -> Qt timer
    std::string m_tracedList;
};

}  // namespace ravelo
