#pragma once
// The results console's page: the current-event picker, the task bar and the result frame (the
// event tree beside the pane of the selected run or merge). The page holds the selection and
// its class filter, enables the tasks by it, and carries the tasks out through the command
// library or as change sets: points, starting grids, copies to another run, merges calculated,
// cleared and run live, results made official, exports, prints and the upload. While installed
// it puts a "Veloridge" menu into the console's menu bar.
//
// Thread: the GUI thread.
#include <cstdint>
#include <memory>
#include <string>

#include "console/shell/FrameLibraryPage.h"
#include "console/shell/PageFactories.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseEvent;
class CImageList;
class CRMComm;
class CRMEventComboBox;
class CResultFrameWnd;
class CZTLMenu;
class CZTLTasksControl;

class CResultPage : public CFrameLibraryPage, public CRunsObserver, public CMergesObserver {
public:
    static constexpr int kDialogId = 10107;
    static constexpr int kEventLabelId = 10011;
    static constexpr int kEventPickerId = 10010;
    static constexpr int kTasksId = 1000;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    enum ECommand : int {
        kAnnouncements = 34020,
        kPenalties = 34021,
        kAssignPoints = 34022,
        kPrint = 34023,
        kStartingGrid = 34024,
        kCopyToRun = 34025,
        kExportResults = 34026,
        kExportLaptimes = 34027,
        kNewMergeEasy = 34028,
        kNewMerge = 34029,
        kModifyMerge = 34030,
        kCalculateMerge = 34031,
        kClearMerge = 34032,
        kColumns = 34033,
        kUpload = 34034,
        kExportPoints = 34036,
        kTrackChart = 34037,
        kUploadMenu = 34039,
        kAccountSettings = 34040,
        kStartLiveMerge = 34042,
        kStopLiveMerge = 34043,
        kClearPoints = 34044,
        kEditPointsSchemes = 34045,
        kAdvancedPrint = 34046,
        kMakeOfficial = 34047,
        kExportDayPassings = 34048,
    };
    static constexpr const char* kMenuCaption = "Veloridge";

    explicit CResultPage(const SPageServices& services);
    ~CResultPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return 10140; }
    std::string GetCaption() const override;
    bool OnInitDialog() override;
    void SelectEvent(CBaseEvent* event) override;
    void InstallMenu() override;
    void RemoveMenu() override;
    void OnMenuCommand(int command) override;
    void ClearSelection();

    void OnCommand(int command);
    void SelectItem(uint32_t id, const std::string& classFilter);
    void UpdateTaskStates();

    void Update(int action, CBaseRun* run, int value1, int value2) override;
    void Update(int action, CBaseMerge* merge, int value1, int value2) override;

    CBaseEvent* GetCurrentEvent() const { return m_event; }
    uint32_t GetSelection() const { return m_selection; }
    const std::string& GetClassFilter() const { return m_classFilter; }
    uint32_t GetLiveMerge() const { return m_liveMerge; }
    bool IsTrackChartShown() const { return m_trackChart; }
    CZTLTasksControl* GetTasks() const { return m_tasks; }
    CResultFrameWnd* GetFrame() const { return m_frame; }
    CRMEventComboBox* GetEventPicker() const { return m_picker; }
    CZTLMenu* GetOnlineMenu() const { return m_onlineMenu; }
    // A task's enabled state; false for a command without a task.
    bool IsTaskEnabled(int command) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnEventPicked();
    void ClearPane();
    void NewMergeOfGroup(int easy);
    void CalculateMerge(bool live);
    void StopLiveMerge();
    void ClearMerge();
    void ClearPoints();
    void MakeOfficial();
    void StartingGrid();
    void CopyToRun();
    void ToggleTrackChart();
    void AdvancedPrint();
    void SelectRunOrMergeMessage(bool merge);
    void Layout(int cx, int cy);

    CBaseModule* m_pModule;
    CRMComm* m_pRMComm;
    CBaseEvent* m_event = nullptr;
    uint32_t m_selection = kNone;
    std::string m_classFilter;
    uint8_t m_runType = 0;
    bool m_runRunning = false;
    uint32_t m_liveMerge = kNone;
    // The commit context the new-merge wizard was given last; 0 while none is awaited.
    int m_newMergeContext = 0;
    bool m_trackChart = true;
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CImageList> m_menuImages;
    CRMEventComboBox* m_picker = nullptr;
    CZTLTasksControl* m_tasks = nullptr;
    CResultFrameWnd* m_frame = nullptr;
    CZTLMenu* m_onlineMenu = nullptr;  // the menu bar's while installed
};

// Registers the page's factory and template; once at console start.
void RegisterResultPage();

}  // namespace ravelo
