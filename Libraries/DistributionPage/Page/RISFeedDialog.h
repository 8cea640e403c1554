#pragma once
// The server's RIS feed: switched on or off through the data-feed proxy, its port shown and its
// outputs listed once a second while shown. Modal. GUI thread.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CDatafeedComm;
class CRISComm;
class CRMComm;

class CRISFeedDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 18644;
    static constexpr int kEnable = 18755;
    static constexpr int kPort = 18767;
    static constexpr int kClients = 18759;

    CRISFeedDialog(CRMComm* rmComm, CDatafeedComm* datafeed, CRISComm* ris, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void RefreshClients();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CRMComm* m_rmComm;
    CDatafeedComm* m_datafeed;
    CRISComm* m_ris;
    int m_timer = 0;
};

void RegisterRISFeedDialogTemplate();

}  // namespace ravelo
