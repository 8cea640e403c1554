#pragma once
// The app feed's settings and owner (the operator's "RIS Feed"): the feed is switched on or off
// by the profile's "ProBufFeedEnabled" (on without a value), new clients are taken every second
// while the dialog lives, and its client list is refreshed every five seconds while shown.
// Modeless, hidden until the page shows it. GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseRun;
class CDMComm;
class CProtoBufFeed;
class CRMComm;

class CProtoBufFeedDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 18645;
    static constexpr int kEnable = 18755;
    static constexpr int kPort = 18767;
    static constexpr int kClients = 18759;

    CProtoBufFeedDialog(CRMComm* rmComm, CDMComm* dmComm, QWidget* parentPage);
    ~CProtoBufFeedDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { hide(); }
    void SelectRun(CBaseRun* run);
    void RefreshClients();
    std::string GetStatusText() const;
    bool IsEnabled() const { return m_enabled != 0; }
    CProtoBufFeed* GetFeed() const { return m_feed.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CRMComm* m_rmComm;
    CDMComm* m_dmComm;
    std::unique_ptr<CProtoBufFeed> m_feed;
    int32_t m_enabled = 1;
    int m_tick = 0;
    int m_listTimer = 0;
};

void RegisterProtoBufFeedDialogTemplate();

}  // namespace ravelo
