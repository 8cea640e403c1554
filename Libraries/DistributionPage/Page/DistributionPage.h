#pragma once
// The distribution page: one line per output of the system with its state (refreshed every two
// seconds), the settings dialog of each output, the scoreboard commands (hold, refresh, reset)
// in a task bar and in the "Scoreboard" menu, and the tasks of the online results service. The
// XML export, live-timing and app feed dialogs, and with them those outputs, live as long as the
// page; the scoreboard, multiloop and RIS feeds run in the server and are reached through the
// data-feed proxy. GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "console/controls/ImageList.h"
#include "console/shell/FrameLibraryPage.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CDatafeedComm;
class CDMComm;
class COutputListBox;
class CProtoBufFeedDialog;
class CRMComm;
class CVeloridgeFeedDialog;
class CXMLExportDialog;
class CZTLMenu;
class CZTLTasksControl;

class CDistributionPage : public CFrameLibraryPage, public CEventsObserver {
public:
    static constexpr int kDialogId = 18524;
    static constexpr int kEventLabel = 10011;
    static constexpr int kEventBox = 10010;
    static constexpr int kRunLabel = 10013;
    static constexpr int kRunBox = 10012;
    static constexpr int kOutputs = 18617;
    static constexpr int kTasks = 18650;
    // Commands.
    static constexpr int kUpload = 33504;
    static constexpr int kAccountSettings = 33505;
    static constexpr int kHold = 33506;
    static constexpr int kRefresh = 33507;
    static constexpr int kReset = 33508;
    static constexpr int kScoreboardSettings = 33509;
    static constexpr int kMultiloopSettings = 33510;
    static constexpr int kMultiloopRepeats = 33511;
    static constexpr int kXMLExport = 33512;
    static constexpr int kVeloridgeFeed = 33517;
    static constexpr int kRISFeed = 33518;
    static constexpr int kAppFeed = 33519;
    static constexpr uint32_t kHeldFlag = 0x4000;
    static constexpr int kKeyF2 = 113;
    static constexpr int kButtonPicture = 18528;
    static constexpr int kLargePicture = 18529;
    static constexpr int kRefreshPeriodMs = 2000;

    CDistributionPage(CRMComm* rmComm, CDatafeedComm* datafeed, CDMComm* dmComm);
    ~CDistributionPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return kButtonPicture; }
    std::string GetCaption() const override;
    bool OnInitDialog() override;
    void SelectRun(CBaseRun* run) override;
    // Until a run is picked (here or anywhere in the console) the outputs follow the active run.
    void OnActiveRunChanged(CBaseRun* run) override;
    void SelectEvent(CBaseEvent* event) override;
    void InstallMenu() override;
    void RemoveMenu() override;
    void OnMenuCommand(int command) override;
    void OnHotKey(int key, int64_t time) override;

    void OnCommand(int command);
    void ToggleHold();
    void RefreshOutputs();
    void OnEventBoxChanged();
    void OnRunBoxChanged();
    void Update(int action, CBaseEvent* event, int value1, int value2) override;

    CBaseRun* GetSelectedRun() const { return m_run; }
    CBaseEvent* GetActiveEvent() const { return m_activeEvent; }
    COutputListBox* GetOutputs() const;
    CZTLTasksControl* GetTasks() const { return m_tasks.get(); }
    CZTLMenu* GetPageMenu() const { return m_menu; }
    CXMLExportDialog* GetXMLExportDialog() const { return m_xmlExport.get(); }
    CVeloridgeFeedDialog* GetVeloridgeFeedDialog() const { return m_veloridge.get(); }
    CProtoBufFeedDialog* GetProtoBufFeedDialog() const { return m_appFeed.get(); }
    // The hold task's caption as shown.
    std::string GetHoldCaption() const;

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetHoldCaptions();
    bool IsHeld() const;
    void PassRunToDialogs(CBaseRun* run);
    void ShowOutputDialog(CZTLDialog& dialog);
    void Layout(int cx, int cy);

    CRMComm* m_rmComm;
    CDatafeedComm* m_datafeed;
    CDMComm* m_dmComm;
    CBaseEvent* m_event = nullptr;        // not owned: the data's
    CBaseRun* m_run = nullptr;            // likewise
    CBaseEvent* m_activeEvent = nullptr;  // likewise
    CImageList m_images;
    std::unique_ptr<CZTLTasksControl> m_tasks;
    int m_scoreboardGroup = -1;
    CZTLMenu* m_menu = nullptr;  // owned by the main menu bar while inserted
    std::string m_menuCaption;
    int m_timer = 0;
    std::unique_ptr<CXMLExportDialog> m_xmlExport;
    std::unique_ptr<CVeloridgeFeedDialog> m_veloridge;
    std::unique_ptr<CProtoBufFeedDialog> m_appFeed;
};

// The page's factory, its dialogs' templates and the page's texts.
void RegisterDistributionPage();

}  // namespace ravelo
