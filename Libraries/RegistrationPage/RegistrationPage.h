#pragma once
// The registration console's page: the event picker, the task bar of group, run and competitor
// tasks, the frame of the event tree and the registration view, and the competitor database
// window that F3 shows and hides. The page decides which event and item (group, run or merge)
// are current, which tasks are enabled, and opens the new-group wizard when it is shown for an
// event without groups. GUI thread only.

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
class CRegistrationFrameWnd;
class CZTLMenu;
class CZTLStatic;
class CZTLTasksControl;
class NewCompetitorDatabaseDialog;

class CRegistrationPage : public CFrameLibraryPage, public CEventsObserver, public CRunsObserver {
public:
    static constexpr int kDialogId = 10103;
    static constexpr int kEventLabelId = 10011;
    static constexpr int kEventPickerId = 10010;
    static constexpr int kTasksId = 1000;
    static constexpr unsigned kPageTimer = 0xF00DF00D;
    static constexpr int kSelectItemMessage = 34500;
    static constexpr int kKeyF3 = 114;
    static constexpr uint32_t kNoItem = 0xFFFFFFFF;
    enum ECommand : int {
        kViewTimeSchedule = 34002,
        kImportCompetitors = 34003,
        kExportCompetitors = 34004,
        kImportRuns = 34005,
        kExportRuns = 34006,
        kPrint = 34007,
        kShowDatabase = 34008,
        kNewGroup = 34009,
        kNewRun = 34010,
        kCopyGroups = 34011,
        kSwitchView = 34012,
        kImportHvtb = 34013,
        kSearchCompetitors = 34017,
        kTranslationTable = 34414,
        kOptions = 34415,
        kTrackSimulator = 34416,
    };

    explicit CRegistrationPage(const SPageServices& services);
    ~CRegistrationPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return 10137; }
    std::string GetCaption() const override;
    bool OnInitDialog() override;
    void AttachData() override;
    void DetachData() override;
    void SelectEvent(CBaseEvent* event) override;
    void OnHotKey(int key, int64_t time) override;
    void OnMenuCommand(int command) override;
    // The Tools menu at position 2 of the main window's menu bar, when that has a File menu.
    void InstallMenu() override;
    // Only the page's own Tools menu, when the bar still has a File menu.
    void RemoveMenu() override;
    CZTLMenu* GetToolsMenu() const { return m_toolsMenu; }

    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;

    void OnCommand(int command);
    void SelectItem(uint32_t id);
    // The track simulator's program: the running console's own program file.
    std::string SimulatorProgram() const;
    void StartTrackSimulator(const std::string& program);

    CBaseEvent* GetSelectedEvent() const { return m_selectedEvent; }
    uint32_t GetSelectedItem() const { return m_selectedItem; }
    CZTLTasksControl* GetTasks() const { return m_tasks; }
    CRMEventComboBox* GetEventPicker() const { return m_picker; }
    CRegistrationFrameWnd* GetFrame() const { return m_frame; }
    NewCompetitorDatabaseDialog* GetDatabaseWindow() const { return m_database.get(); }
    const CImageList* GetImages() const { return m_images.get(); }
    bool IsNewGroupTimerRunning() const { return m_timerId != 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnPickerSelection();
    void EnableEventTasks(bool on);
    void ToggleDatabase();
    void ShowNoEventMessage();
    void RunSchedule();
    bool HasGroups(const CBaseEvent& event) const;
    void Layout(int cx, int cy);

    CBaseModule* m_pModule;
    CRMComm* m_pRMComm;
    CZTLStatic* m_label = nullptr;             // child
    CRMEventComboBox* m_picker = nullptr;      // child
    CZTLTasksControl* m_tasks = nullptr;       // child
    CRegistrationFrameWnd* m_frame = nullptr;  // child
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<NewCompetitorDatabaseDialog> m_database;  // a window of its own, hidden until asked
    CBaseEvent* m_selectedEvent = nullptr;
    uint32_t m_selectedItem = kNoItem;
    int m_timerId = 0;
    CZTLMenu* m_toolsMenu = nullptr;  // the menu bar's while installed
};

// Registers the page's factory and template; once at console start.
void RegisterRegistrationPage();

}  // namespace ravelo
