#pragma once
// The one page of the result-monitor console: a tab per active display monitor, each holding that
// monitor's window, the run in progress (or a chosen merge) handed to every window, the
// screen-saver sequences once no run has been in progress for a set time, and the monitor
// configuration file, which the page reads at start and after a display change and writes when it
// goes. It owns the catalogue of sequences, themes and monitors.
//
// Thread: the GUI thread, with the client whose data it follows; no locks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "console/shell/FrameLibraryPage.h"

namespace ravelo {

class CBaseMerge;
class CBaseRun;
class CRMComm;
class CResultMonitorDialog;
class CZTLTabCtrl;

class CResultMonitorPage : public CFrameLibraryPage {
public:
    static constexpr int kDialogId = 18011;
    static constexpr int kButtonPicture = 18125;
    static constexpr int kLargePicture = 18126;
    static constexpr uint32_t kPageColor = 0x10000410;
    static constexpr int kEventBox = 18120;
    static constexpr int kRunBox = 18121;
    static constexpr int kScreenSaverMinutes = 18194;
    static constexpr int kPlayAll = 18059;
    static constexpr int kStopAll = 18060;
    static constexpr int kPlayPicture = 18061;
    static constexpr int kStopPicture = 18062;
    static constexpr int kNew = 18140;
    static constexpr int kOpen = 18078;
    static constexpr int kSave = 18141;
    static constexpr int kSaveAs = 18142;
    static constexpr int kConfigurationGroup = 18143;
    static constexpr int kTabs = 18192;
    static constexpr int kStatusInterval = 1000;

    // displays: the monitors to number, by default the application's screens.
    explicit CResultMonitorPage(CRMComm* comm, CResultMonitorCatalog::DisplaySource displays = {});
    ~CResultMonitorPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return kButtonPicture; }
    std::string GetCaption() const override;
    bool OnInitDialog() override;
    // The client's data is there, and gone.
    void AttachData() override;
    void DetachData() override;
    void OnActiveRunChanged(CBaseRun* run) override;
    void SelectEvent(CBaseEvent* event) override;

    // A file that cannot be read or parsed changes nothing.
    void LoadConfiguration(const std::string& path);
    // 0 or the error of the write (logged), which keeps the old file.
    int SaveConfiguration(const std::string& path);
    void RebuildMonitorTabs();
    void ShowRun(CBaseRun* run);
    void ShowMerge(CBaseMerge* merge);

    // Commands and notices.
    void OnPlayAll();
    void OnStopAll();
    void OnNew();
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    void OnRunPicked();
    void OnEventPicked();
    void OnScreenSaverMinutes(int minutes);
    void OnScreenSaverTimer();
    void OnStatusTimer();
    void OnDisplayChange();
    void OnTabChanged(int index);

    CResultMonitorCatalog& GetCatalog() { return m_catalog; }
    const std::vector<std::unique_ptr<CResultMonitorDialog>>& GetWindows() const { return m_windows; }
    CResultMonitorDialog* GetVisibleWindow() const { return m_pVisible; }
    CZTLTabCtrl* GetTabs() const;
    const std::string& GetConfigurationPath() const { return m_configurationPath; }
    bool IsModified() const { return m_bModified; }
    int32_t GetScreenSaverDelay() const { return m_nScreenSaverDelay; }
    bool IsScreenSaverPending() const { return m_screenSaverTimer.isActive(); }
    CBaseRun* GetCurrentRun() const { return m_pRun; }
    CBaseMerge* GetCurrentMerge() const { return m_pMerge; }
    // "Config/ResultMonitor.xconf" in the shared data folder.
    static std::string DefaultConfigurationPath();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void RemoveAllWindows();
    void LayoutWindows();
    std::vector<CResultMonitorDialog*> Windows() const;

    CRMComm* m_pComm;
    CResultMonitorCatalog m_catalog;
    std::vector<std::unique_ptr<CResultMonitorDialog>> m_windows;  // in tab order
    CResultMonitorDialog* m_pVisible = nullptr;
    CBaseRun* m_pRun = nullptr;  // of the client's store, not owned
    int m_nRunType = -1;
    CBaseMerge* m_pMerge = nullptr;
    int32_t m_nLastRunId = -1;
    int32_t m_nLastMergeId = -1;
    std::string m_configurationPath;
    bool m_bModified = false;
    int32_t m_nScreenSaverDelay = 0;
    QTimer m_screenSaverTimer;
    QTimer m_statusTimer;
    bool m_bDisplayChangePending = false;
};

// The page's template and factory, the designer's dialogs, and the page's texts.
void RegisterResultMonitorPage();

}  // namespace ravelo
