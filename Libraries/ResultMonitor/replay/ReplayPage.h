#pragma once
// The replay page of the main console: the passings of a stopped run played back into a cleared
// run, which is the running run meanwhile, at a chosen speed, so that every client sees the run
// fill up as in a live race. Pending passings are the page's own copies; the list only points.
//
// Thread: the GUI thread (commands, the 100 ms timer and the observers' notifications).

#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/shell/FrameLibraryPage.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Subjects.h"

class QCheckBox;
class QDateTimeEdit;

namespace ravelo {

class CBaseRun;
class CDMComm;
class CRMComm;
class CRMEventComboBox;
class CRMTreeCtrl;
class CReplayListCtrl;
class CUTF8ComboBox;

class CReplayPage : public CFrameLibraryPage, public CPassingsObserver, public CCompetitorsObserver {
public:
    static constexpr int kDialogId = 12016;
    static constexpr int kButtonPicture = 12017;
    static constexpr int kLargePicture = 12019;
    static constexpr int kSourceTree = 12003;
    static constexpr int kDestinationTree = 12005;
    static constexpr int kPendingList = 12008;
    static constexpr int kStart = 12009;
    static constexpr int kSpeed = 12010;
    static constexpr int kStatus = 12011;
    static constexpr int kPrepare = 12012;
    static constexpr int kNextPassing = 12013;
    static constexpr int kOriginalTime = 12014;
    static constexpr int kStop = 12015;
    static constexpr int kEventPicker = 12018;
    static constexpr int kFastForward = 12021;
    static constexpr int kPicker = 11296;
    static constexpr int kEventLabel = 12020;
    static constexpr unsigned kFastForwardToPassing = 50000;
    static constexpr int64_t kNoClock = 0x7FFFFFFFFFFFFFFF;
    static constexpr int kTickMs = 100;
    static constexpr int kVkMultiply = 0x6A;
    static constexpr int kVkAdd = 0x6B;
    static constexpr int kVkSubtract = 0x6D;

    CReplayPage(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm);
    ~CReplayPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return kButtonPicture; }
    std::string GetCaption() const override { return "Replay"; }
    bool OnInitDialog() override;
    void OnStart() override;
    void DetachData() override;
    void SelectEvent(CBaseEvent* event) override;
    void OnHotKey(int key, int64_t time) override;
    bool CanClose() override { return true; }

    void Update(int action, CObjectVector<CBasePassing>* passings, int value1, int value2) override;

    void OnPrepareReplay();
    void OnStartReplay();
    void OnStopReplay();
    void OnReplayNextPassing();
    void OnFastForward();
    void OnFastForwardToPassing();
    void OnReplayTick();
    void EndReplay();

    bool IsPrepared() const { return m_pSource != nullptr; }
    bool IsRunning() const { return m_timer.isActive(); }
    int64_t GetReplayClock() const { return m_clock; }
    size_t GetPendingCount() const { return m_pending.size(); }
    int GetSpeedValue() const;
    std::string GetStatusText() const;
    // Shows the context menu's one item for the first selected row; the chosen command or 0.
    unsigned ShowPendingMenu();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildPendingPassings();
    void SetStatus(const std::string& text);
    void ReplayError(const char* text);
    bool ConfirmCancel();
    void DetachRuns();
    void SetPickerClock(int64_t clock);
    int64_t Now() const;
    bool DestinationRunning() const;
    void EnableControl(int id, bool enable);

    CBaseModule* m_pModule;
    CRMComm* m_pRMComm;
    CDMComm* m_pDMComm;
    CBaseEvent* m_pEvent = nullptr;
    CBaseRun* m_pSource = nullptr;  // of the client's store, not owned
    CBaseRun* m_pDestination = nullptr;
    std::vector<std::unique_ptr<CBasePassing>> m_pending;  // ascending passing id
    int64_t m_clock = kNoClock;
    int64_t m_lastTick = 0;
    int64_t m_offset = 0;
    bool m_bDestinationStarted = false;
    QTimer m_timer;  // the page's child: the tick is found by its timer

    CRMEventComboBox* m_pPicker = nullptr;
    CRMTreeCtrl* m_pSourceTree = nullptr;
    CRMTreeCtrl* m_pDestinationTree = nullptr;
    CReplayListCtrl* m_pList = nullptr;
    CUTF8ComboBox* m_pSpeed = nullptr;
    QCheckBox* m_pOriginalTime = nullptr;
    QDateTimeEdit* m_pTimePicker = nullptr;
};

// The page's template and factory.
void RegisterReplayPage();

}  // namespace ravelo
