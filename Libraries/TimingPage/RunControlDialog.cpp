/*
 * Turns function keys and flag requests into changes of the shown run: starting, restarting or
 * stopping it, adding flag rows and recording manual passings. OnInput maps a key to
 * AddFlagGuarded or InsertManualPassing; AddFlag then settles the time, asks the operator where
 * needed, edits the run and adds the row, with Commit sending the changes. The run is held by id
 * and looked up again after a question, because a run pointer may not outlive a modal dialog. The
 * input guard and the last action time are shared state that drops overlapping and repeated
 * actions.
 */
#include "Libraries/TimingPage/RunControlDialog.h"

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "Libraries/TimingPage/StopRunDialog.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "Libraries/TimingPage/TimingPage.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapView.h"
#include "framework/views/RMLapViewRow.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoRun = 0xFFFFFFFF;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Restores the input guard however the action ends.
class CGuard {
public:
    // The guard is true while input is accepted. The destructor sets true rather than the former
    // value, so where AddFlagGuarded and AddFlag nest, input opens again as AddFlag returns.
    explicit CGuard(bool& guard) : m_guard(guard) { m_guard = false; }
    ~CGuard() { m_guard = true; }
    CGuard(const CGuard&) = delete;
    CGuard& operator=(const CGuard&) = delete;

private:
    bool& m_guard;
};

}  // namespace

// Holds a lap view open until the result manager has served it, then runs the action once.
class CRunControlDialog::CLapViewWait : public CRMLapViewObserver {
public:
    // The action is stored before the attach, so it is in place for the first callback.
    CLapViewWait(CRMLapView* view, std::function<void()> action) : m_action(std::move(action)) { AttachLapView(view); }
    void OnLapViewLoaded(CRMLapView&) override
    {
        // The exchange empties m_action before the call, so a later load of the same lap view does
        // not add the row a second time.
        if (m_action)
            std::exchange(m_action, nullptr)();
    }
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView&) override {}

private:
    std::function<void()> m_action;
};

CRunControlDialog::CRunControlDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) { setWindowTitle("Dialog"); }

CRunControlDialog::~CRunControlDialog() = default;

void CRunControlDialog::AddWarmupRow(uint32_t runId, int64_t time)
{
    CRMLapView* view = m_pRMComm->GetLapView(runId);
    if (view == nullptr)
        return;
    // The run id and time are captured by copy because the call may come long after AddWarmupRow
    // has returned.
    const auto add = [this, runId, time] {
        if (AddFlagRow(runId, 0, 0, time))
            m_pRMComm->Commit(0, 0);
    };
    if (view->IsLoaded()) {
        add();
        return;
    }
    // The page shows the run only later; until then this keeps its lap view open.
    m_warmup = std::make_unique<CLapViewWait>(view, add);
}

void CRunControlDialog::SetRun(CBaseRun* run) { m_runId = run != nullptr ? run->m_id : kNoRun; }

void CRunControlDialog::ClearRun() { m_runId = kNoRun; }

// Gives null without a client, without a shown run or when the client does not find the id, so
// callers test the result each time.
CBaseRun* CRunControlDialog::CurrentRun() const
{
    return m_pRMComm != nullptr && m_runId != kNoRun ? m_pRMComm->GetRun(m_runId) : nullptr;
}

void CRunControlDialog::OnInput(int key, int64_t time)
{
    // Ctrl arrives as a bit on top of the virtual key: Ctrl+F5 is 0x10000 + 116 = 65652, and the
    // mask below brings it back to 116.
    if ((key & kCtrl) != 0) {
        const CBaseRun* run = CurrentRun();
        // A Ctrl key cannot start a run.
        if (run == nullptr || (run->m_flags & CBaseRun::kFlagActive) == 0)
            return;
    }
    switch (key & ~kCtrl) {
    case kF5:
        AddFlagGuarded(1, 0, time);
        return;
    case kF6:
        AddFlagGuarded(2, 0, time);
        return;
    case kF7:
        AddFlagGuarded(4, 0, time);
        return;
    case kF8:
        AddFlagGuarded(0, 2, time);
        return;
    case kF9:
        if (m_pManager != nullptr && m_pManager->IsOval())
            AddFlagGuarded(3, 0, time);
        return;
    case kF10:
        // Ctrl+F10 does nothing, whereas Ctrl with a flag key acts like the plain key on an active
        // run.
        if ((key & kCtrl) == 0)
            InsertManualPassing(time);
        return;
    default:
        return;
    }
}

void CRunControlDialog::AddFlagGuarded(int type, int kind, int64_t time)
{
    if (!m_inputGuard)
        return;
    CGuard guard(m_inputGuard);
    AddFlag(type, kind, time);
}

void CRunControlDialog::Log(const char* label, const std::string& text, uint32_t runId) const
{
    if (m_pModule != nullptr)
        m_pModule->WriteLog(label, text, 100, runId);
}

// Fills a new row without sending it; the caller commits when this returns true. The time must
// already be a real one, since kNow is not resolved here.
bool CRunControlDialog::AddFlagRow(uint32_t runId, int type, int kind, int64_t time)
{
    CRMLapViewRow* row = m_pRMComm->NewLapViewRow(runId);
    if (row == nullptr)
        return false;
    row->MakeFlagRow();
    row->SetFlag(static_cast<uint32_t>(type), static_cast<uint32_t>(kind));
    row->m_passingTime = time;
    return true;
}

// Edits the client's modifiable copy of the run; the change goes out with the caller's next
// Commit.
void CRunControlDialog::MarkStarted(const CBaseRun& run)
{
    if (CModifyRun* copy = m_pRMComm->ModifyRun(&run)) {
        copy->m_flags |= CBaseRun::kFlagActive;
        copy->m_resultStatus = CBaseRun::kResultActive;
    }
}

void CRunControlDialog::AddFlag(int type, int kind, int64_t time)
{
    CBaseRun* run = CurrentRun();
    if (run == nullptr)
        return;
    const bool active = (run->m_flags & CBaseRun::kFlagActive) != 0;
    // An inactive run cannot be started while another run is active.
    if (!active && m_pRMComm->GetActiveRun() != nullptr)
        return;
    CGuard guard(m_inputGuard);
    if (time == kNow)
        time = g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : 0;
    // The same time twice counts as one action: a second call with 5000000 right after the first
    // stops here. InsertManualPassing shares the field, so the check also spans flags and
    // passings.
    if (time == m_lastActionTime)
        return;
    m_lastActionTime = time;
    // Name and id are copied now, because the run may be gone once a question has been answered.
    const uint32_t flags = run->m_flags;
    const std::string name = run->m_name;
    const uint32_t runId = run->m_id;
    const bool timedBefore = (flags & CBaseRun::kFlagHasResults) != 0;
    const bool starting = IsStartingFlag(type, kind);
    // A finish flag (0, 2) or a flag of type 4 cannot start a run, so on an inactive run it ends
    // here, while (1, 0) goes on.
    if (!active && !starting)
        return;
    if (starting) {
        if (!timedBefore) {
            Log("startrun", "Starting the run.", runId);
            MarkStarted(*run);
        } else if (!active) {
            if (!ConfirmRestart(name))
                return;
            // The question let the link go meanwhile, and the runs with it.
            run = m_pRMComm->GetRun(runId);
            if (run == nullptr)
                return;
            Log("restartrun", "Restarting the run.", runId);
            MarkStarted(*run);
        }
    } else if (kind == 3) {
        uint32_t nextRun = kNoRun;
        if (!ConfirmStop(*run, nextRun))
            return;
        run = m_pRMComm->GetRun(runId);
        if (run == nullptr)
            return;
        // Read from the run before the commit, so the upload call after it needs no run pointer.
        const uint32_t eventId = run->m_eventId;
        Log("stoprun", "Stopping the current run.", runId);
        if (AddFlagRow(runId, type, kind, time))
            m_pRMComm->Commit(0, 0);
        if (CDialogLib* library = CDialogLib::Instance())
            library->AutoUploadIfEnabled(eventId, runId);
        CBaseRun* next = nextRun != kNoRun ? m_pRMComm->GetRun(nextRun) : nullptr;
        if (next == nullptr)
            return;
        // The stopped run is still running here until the server's answer, so the page's pick
        // would refuse the next run: the page shows it at once.
        if (m_pPage != nullptr)
            m_pPage->ShowRun(next);
        else
            SetRun(next);
        MarkStarted(*next);
        m_pRMComm->Commit(0, 0);
        Log("addflagauto", "Adding a flag (0x00, 0x00) to the current run (auto start next run)", m_runId);
        AddWarmupRow(next->m_id, time);
        return;
    }
    // A start or restart is sent ahead of its flag row, and it goes out even if the lap view turns
    // out not to be open and no row follows.
    m_pRMComm->Commit(0, 0);
    if (m_pRMComm->FindLapView(runId) == nullptr)
        return;
    char text[258];
    std::snprintf(text, sizeof text, "Adding a flag (0x%02X, 0x%02X) to the current run", type & 0xFF, kind & 0xFF);
    Log("addflag", text, runId);
    if (AddFlagRow(runId, type, kind, time))
        m_pRMComm->Commit(0, 0);
}

void CRunControlDialog::InsertManualPassing(int64_t time)
{
    CBaseRun* run = CurrentRun();
    if (run == nullptr || (run->m_flags & CBaseRun::kFlagActive) == 0)
        return;
    if (time == kNow)
        time = g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : 0;
    if (time == m_lastActionTime)
        return;
    m_lastActionTime = time;
    if (m_pDMComm != nullptr && m_pDMComm->AllowsApplianceChanges()) {
        // The decoder side gets the time shifted by the time-zone bias in microseconds; the lap
        // row below keeps it unshifted.
        m_pDMComm->InsertManualEvent(time + GetTimeZoneBiasMicros());
        return;
    }
    CRMLapViewRow* row = m_pRMComm->NewLapViewRow(run->m_id);
    if (row == nullptr)
        return;
    row->MakeManualRow();
    row->SetPit(false);
    row->m_passingTime = time;
    m_pRMComm->Commit(0, 0);
}

bool CRunControlDialog::ConfirmRestart(const std::string& runName)
{
    // snprintf cuts the question to 257 characters plus the terminator, so a long run name
    // shortens the text instead of overrunning the buffer.
    char text[258];
    std::snprintf(text, sizeof text, Text("lgMsgGeneral_Restart_Timing_Of_Run").c_str(), runName.c_str());
    QWidget* owner = parentWidget() != nullptr ? parentWidget() : this;
    return platform::ShowMessageBox(owner, text, Text("lgTitle_Confirm_Restart_Run"), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

// nextRun is written only on OK; on cancel it keeps the caller's value, which is kNoRun in
// AddFlag.
bool CRunControlDialog::ConfirmStop(CBaseRun& run, uint32_t& nextRun)
{
    CStopRunDialog dialog(m_pRMComm, run, parentWidget() != nullptr ? parentWidget() : this);
    if (dialog.DoModal() != IDOK)
        return false;
    nextRun = dialog.GetNextRun();
    return true;
}

}  // namespace ravelo
