#pragma once
// The timing console's page: the run picker, the task bar and the run status header. It decides
// which run is shown (following the active run), offers the page's tasks, registers the timing
// console's function keys and hands keys on while a run is shown. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "console/shell/FrameLibraryPage.h"
#include "console/shell/PageFactories.h"
#include "framework/data/Subjects.h"

class QCheckBox;

namespace ravelo {

class CBaseEvent;
class CBaseRun;
class CCMComm;
class CDMComm;
class CDMTimelineListBox;
class CImageList;
class CIncompatibleTransponderDialog;
class CPassingCounterDialog;
class CPrintSchedule;
class CRMComm;
class CRMRunComboBox;
class CTimingContainer;
class CUTF8Button;
class CZTLStatic;
class CZTLTasksControl;

class CTimingPage : public CFrameLibraryPage, public CRunsObserver, public CSettingObserver {
public:
    CPassingCounterDialog* GetPassingCounter() const { return m_passingCounter.get(); }
    CIncompatibleTransponderDialog* GetIncompatibleTransponders() const { return m_incompatible.get(); }
    static constexpr int kDialogId = 14664;
    static constexpr unsigned kPageTimer = 0xF00DF00D;
    static constexpr int kTasksId = 1002;
    static constexpr int kTimelinesId = 1006;
    // Commands of the tasks and the menu.
    enum : int {
        kNewRun = 34220,
        kEditRun = 34110,
        kClearResults = 34104,
        kImportPassings = 34118,
        kInsertManualPassing = 34116,
        kCreateLineup = 34109,
        kPassingMonitor = 34102,
        kTrackChart = 34103,
        kShowAnnouncements = 34111,
        kIncompatibleTx = 34224,
        kPrintScheduler = 34107,
        kPassingPhotos = 34221,
        kFinishPhotos = 34222,
        kSwitchView = 34223,
        kExportPassings = 34113,
        kPrintPassings = 34114,
        kPrintResults = 34106,
        kAdvancedPrintResults = 34225,
        kSwitchToActiveRun = 34119,
    };

    explicit CTimingPage(const SPageServices& services);
    ~CTimingPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return 14659; }
    std::string GetCaption() const override;
    bool OnInitDialog() override;
    void DetachData() override;
    void OnStart() override;
    void SelectEvent(CBaseEvent* event) override;
    void SelectRun(CBaseRun* run) override;
    void OnHotKey(int key, int64_t time) override;
    void OnMenuCommand(int command) override;

    void Update(int action, CBaseRun* run, int value1, int value2) override;
    void Update(int action, const std::string& key, int value1, int value2) override;

    void ShowRun(CBaseRun* run);
    void UpdateSwitchButton(bool relayout);
    void UpdateTasks();
    void SetLineupTask(bool on);
    void OnRunChanged(CBaseRun* run);
    bool IsShown(const CBaseRun& run) const;
    // Deferred while a modal dialog of the console runs: the old header may be on its stack.
    void RebuildHeader();
    void OnCommand(int command);

    CBaseRun* GetShownRun() const;
    // The group a new run of the page goes into (the command library's "new run in event").
    uint32_t NewRunGroupId(const CBaseRun* shown);
    CTimingContainer* GetHeader() const { return m_header.get(); }
    CDMTimelineListBox* GetTimelines() const { return m_timelines; }
    // The timeline list's height for its items on a page cy high: 72 a row while 500 pixels stay
    // above it, never under 72.
    static int TimelineListHeight(int items, int cy);
    CZTLTasksControl* GetTasks() const { return m_tasks; }
    CRMRunComboBox* GetRunPicker() const { return m_picker; }
    bool HasLineupTask() const { return m_lineupTask; }
    CPrintSchedule* GetPrintSchedule() const { return m_printSchedule.get(); }
    bool IsRebuildPending() const { return m_rebuildPending; }
    // How often the header was built anew (the first build counts 1).
    int GetHeaderBuilds() const { return m_headerBuilds; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool ReadEnableOval() const;
    void CreateHeader();
    void ClearResults();
    void OnPickerSelection();
    void OnScheduleClicked();
    void Layout(int cx, int cy);

    CBaseModule* m_pModule;
    CRMComm* m_pRMComm;
    CDMComm* m_pDMComm;
    CCMComm* m_pCMComm;
    CZTLStatic* m_label = nullptr;
    CZTLTasksControl* m_tasks = nullptr;
    CDMTimelineListBox* m_timelines = nullptr;
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CPrintSchedule> m_printSchedule;
    CRMRunComboBox* m_picker = nullptr;
    CUTF8Button* m_switchButton = nullptr;
    QCheckBox* m_schedule = nullptr;
    CBaseEvent* m_selectedEvent = nullptr;
    bool m_lineupTask = false;
    bool m_rebuildPending = false;
    int m_modalDepth = 0;
    int m_headerBuilds = 0;
    int m_timelineRows = 0;
    int m_timerId = 0;
    std::unique_ptr<CTimingContainer> m_header;
    std::unique_ptr<CPassingCounterDialog> m_passingCounter;         // a window of its own, hidden until asked
    std::unique_ptr<CIncompatibleTransponderDialog> m_incompatible;  // likewise, or shown by a report
};

// Registers the page's factory, its template and its texts; once at console start.
void RegisterTimingPage();
// Only the texts of the page and its windows (timing, camera, wizards), for a console that shows
// the windows without the page; RegisterTimingPage does it too.
void RegisterTimingTexts();

}  // namespace ravelo
