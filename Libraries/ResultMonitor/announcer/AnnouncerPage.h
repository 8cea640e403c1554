#pragma once
// The one page of the announcer console: an announcer screen per active display monitor, each on
// a tab, all showing the run in progress (followed by default) or a run or merge picked by hand;
// the current screen's template, page time and precision; all screens full screen and back.
//
// Thread: the GUI thread, with the client whose data it follows; no locks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "console/shell/FrameLibraryPage.h"

namespace ravelo {

class CAnnouncerDialog;
class CBaseMerge;
class CBaseRun;
class CRMComm;
class CZTLTabCtrl;

class CAnnouncerPage : public CFrameLibraryPage {
public:
    static constexpr int kDialogId = 11514;
    static constexpr int kButtonPicture = 11517;
    static constexpr int kLargePicture = 11515;
    static constexpr int kTemplateBox = 11523;
    static constexpr int kSeconds = 11524;
    static constexpr int kChangeFont = 11526;
    static constexpr int kColumns = 11527;
    static constexpr int kFullScreen = 11522;
    static constexpr int kFullScreenPicture = 19646;
    static constexpr int kExitPicture = 19638;
    static constexpr int kTabs = 11530;
    static constexpr int kLowPrecision = 11531;
    static constexpr int kHighPrecision = 11532;
    static constexpr int kEventBox = 18120;
    static constexpr int kRunBox = 18121;
    static constexpr int kFollowActiveRun = 18127;

    // displays: the monitors to number, by default the application's screens.
    CAnnouncerPage(CBaseModule* module, CRMComm* comm, CResultMonitorCatalog::DisplaySource displays = {});
    ~CAnnouncerPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return kButtonPicture; }
    std::string GetCaption() const override;
    bool OnInitDialog() override;
    void AttachData() override;
    void OnActiveRunChanged(CBaseRun* run) override;
    void SelectEvent(CBaseEvent* event) override;
    void OnHotKey(int key, int64_t time) override;

    void CreateScreens();
    void SelectScreen();
    void UpdateControls();
    void ApplySettings();
    void ShowRun(CBaseRun* run);
    // The picked run or merge of the run picker.
    void OnRunPicked();
    void ShowMergeOnAll(CBaseMerge* merge);
    void OnFollowActiveRun();
    void ToggleFullScreen();
    void ExitFullScreen();
    void LayoutScreens();

    const std::vector<std::unique_ptr<CAnnouncerDialog>>& GetScreens() const { return m_screens; }
    CAnnouncerDialog* GetCurrentScreen() const { return m_pCurrent; }
    CZTLTabCtrl* GetTabs() const;
    bool IsFullScreen() const { return m_bFullScreen; }
    CBaseRun* GetCurrentRun() const { return m_pRun; }
    CBaseMerge* GetCurrentMerge() const { return m_pMerge; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void SetFullScreenButton(bool fullScreen);

    CBaseModule* m_pModule;
    CRMComm* m_pComm;
    CResultMonitorCatalog m_catalog;
    std::vector<std::unique_ptr<CAnnouncerDialog>> m_screens;  // in tab order
    CAnnouncerDialog* m_pCurrent = nullptr;
    CBaseRun* m_pRun = nullptr;  // of the client's store, not owned
    CBaseMerge* m_pMerge = nullptr;
    uint8_t m_nRunType = 0;
    bool m_bFullScreen = false;
    bool m_bReady = false;
};

// The page's template and factory.
void RegisterAnnouncerPage();

}  // namespace ravelo
