#pragma once
// The live-timing feed's settings and owner: its upload period, and which console uploads. The
// consoles share "upload_id_instance" (the uploading console's host name) through the server's
// data; the first console to open the page claims it, another takes it over with "Enable this
// instance". The feed posts only while this console uploads and "upload_setting" is 1 or 2.
// Modeless, hidden until the page shows it. GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseRun;
class CDMComm;
class CDialogLib;
class CRMComm;
class CVeloridgeFeed;

class CVeloridgeFeedDialog : public CZTLDialog, public CSettingObserver {
public:
    static constexpr unsigned kTemplateId = 18598;
    static constexpr int kLink = 11288;
    static constexpr int kInterval = 11281;
    static constexpr int kIntervalSpin = 11282;
    static constexpr int kAccountSettings = 11283;
    static constexpr int kInstanceText = 11290;
    static constexpr int kEnableThisInstance = 11291;
    static constexpr int kUploadTimer = 721077;

    CVeloridgeFeedDialog(CRMComm* rmComm, CDMComm* dmComm, CDialogLib* dialogLib, QWidget* parentPage);
    ~CVeloridgeFeedDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { hide(); }
    void SelectRun(CBaseRun* run);
    std::string GetStatusText() const;
    bool IsActive() const { return m_active; }
    bool IsThisInstance() const { return m_thisInstance; }
    int GetInterval() const { return m_interval; }
    const std::string& GetHostName() const { return m_hostName; }
    CVeloridgeFeed* GetFeed() const { return m_feed.get(); }

    void RefreshLink();
    void RefreshInstanceText(bool notify);
    void OnSettingChanged(const std::string& name);
    void OnEnableThisInstance();
    void OnLinkClicked();
    void Update(int action, const std::string& key, int value1, int value2) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::string UploadName();

    CRMComm* m_rmComm;
    CDMComm* m_dmComm;
    CDialogLib* m_dialogLib;
    std::string m_hostName;
    bool m_thisInstance = false;
    bool m_active = false;
    int m_interval = 5;
    int m_timer = 0;
    std::unique_ptr<CVeloridgeFeed> m_feed;
};

void RegisterVeloridgeFeedDialogTemplate();

}  // namespace ravelo
