/*
 * Passes runs, keys and operator requests on to the components it owns, to the frame and to the
 * shared dialog library. Components are found by their dynamic type, so a request does not depend
 * on where its target stands in the list. Only the run's id is kept, so code that needs the run
 * itself fetches it again. The timing dialog sets the frame after construction and takes it away
 * before deleting it, which is why each call on the frame tests for null.
 */
#include "Libraries/TimingPage/TimingManager.h"

#include "Libraries/TimingPage/AssignPassingDialog.h"
#include "Libraries/TimingPage/FinishPhotosDialog.h"
#include "Libraries/TimingPage/FlagDialog.h"
#include "Libraries/TimingPage/LineupDialog.h"
#include "Libraries/TimingPage/PassingDialog.h"
#include "Libraries/TimingPage/PrintSchedulerDialog.h"
#include "Libraries/TimingPage/RunControlDialog.h"
#include "Libraries/TimingPage/TimingFrameWnd.h"
#include "Libraries/TimingPage/UnrelatedDialog.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo {

CTimingManager::CTimingManager(CBaseModule* module, CRMComm* rmComm, CCMComm* cmComm, CDMComm* dmComm,
                               CTimingPage* page)
    : m_pModule(module), m_pRMComm(rmComm), m_pCMComm(cmComm), m_pDMComm(dmComm), m_pPage(page)
{
    // Read once, so a later change of the parameter does not reach a manager that already exists.
    // Without a client the value is false.
    m_bOval = rmComm != nullptr && rmComm->GetInt64Parameter("Enable Oval") == 1;
}

CTimingManager::~CTimingManager() = default;

CTimingComponent* CTimingManager::AddComponent(std::unique_ptr<CTimingComponent> component)
{
    // Initialize comes before the component joins the list, so it has its clients before a run or
    // key can reach it. A component added while a run is shown is not given that run; it waits for
    // the next SetRun.
    component->Initialize(m_pModule, m_pRMComm, m_pCMComm, m_pDMComm, this, m_pPage);
    m_components.push_back(std::move(component));
    // The pointer stays valid as the list grows, because the vector moves the owning pointers and
    // not the components.
    return m_components.back().get();
}

void CTimingManager::SetRun(CBaseRun* run)
{
    // The id is stored before the components are told, so one that asks the manager for it during
    // its own SetRun gets the new run. A null run is stored as kNoRun and still passed on.
    m_runId = run != nullptr ? run->m_id : kNoRun;
    for (const auto& component : m_components)
        component->SetRun(run);
}

void CTimingManager::ClearRun()
{
    for (const auto& component : m_components)
        component->ClearRun();
}

void CTimingManager::OnInput(int key, int64_t time)
{
    for (const auto& component : m_components)
        component->OnInput(key, time);
}

void CTimingManager::AddFlag(int type, int kind)
{
    for (const auto& component : m_components)
        if (auto* control = dynamic_cast<CRunControlDialog*>(component.get()))
            control->AddFlagGuarded(type, kind, CRunControlDialog::kNow);
}

namespace {

// The window is created on first use and afterwards only shown and raised, so it keeps its state
// between calls. The result is null when no component has the type.
template <typename T>
T* ShowWindow(const std::vector<std::unique_ptr<CTimingComponent>>& components)
{
    T* window = FindComponent<T>(components);
    if (window == nullptr)
        return nullptr;
    if (window->GetFrameDialog() == nullptr)
        window->Create();
    window->show();
    window->raise();
    return window;
}

}  // namespace

void CTimingManager::ShowFinishPhotos() { ShowWindow<CFinishPhotosDialog>(m_components); }
void CTimingManager::ShowPassingPhotos() { ShowWindow<CPassingPhotosDialog>(m_components); }

void CTimingManager::ShowPrintScheduler()
{
    if (auto* scheduler = FindComponent<CPrintSchedulerDialog>(m_components)) {
        scheduler->Create();
        scheduler->show();
        scheduler->raise();
    }
}

void CTimingManager::ShowLineup()
{
    if (auto* lineup = FindComponent<CLineupDialog>(m_components))
        lineup->OpenForLap();
}

void CTimingManager::AssignPassing(CRMLapViewRow* row)
{
    if (row == nullptr)
        return;
    for (const auto& component : m_components)
        if (auto* assign = dynamic_cast<CAssignPassingDialog*>(component.get()))
            assign->AddRow(*row);
}

void CTimingManager::ShowUnrelatedTransponder(uint32_t transponder)
{
    for (const auto& component : m_components)
        if (auto* unrelated = dynamic_cast<CUnrelatedDialog*>(component.get()))
            unrelated->ShowTransponder(transponder);
}

void CTimingManager::ShowFlagDialog(CRMLapViewRow* row)
{
    // The run is looked up by id each time, as it may have been deleted since it was set; the
    // lookup then gives null and no dialog opens.
    CBaseRun* run = m_pRMComm != nullptr && m_runId != kNoRun ? m_pRMComm->GetRun(m_runId) : nullptr;
    if (run == nullptr || row == nullptr)
        return;
    CFlagDialog dialog(*run, *row, m_pFrame);
    // This dialog is made for one call and never joins the component list, so it has to be given
    // its clients here instead of by AddComponent.
    dialog.Initialize(m_pModule, m_pRMComm, m_pCMComm, m_pDMComm, this, m_pPage);
    dialog.DoModal();
}

void CTimingManager::SelectPassing(uint32_t passingId)
{
    if (m_pFrame != nullptr)
        m_pFrame->SelectPassing(passingId);
}

void CTimingManager::ShowPassingMenu()
{
    if (m_pFrame != nullptr)
        m_pFrame->ShowPassingMenu();
}

// The details dialog takes the passing even when raise is false, so an open one can follow the
// user without coming to the front. Only with raise is the row selected in the frame as well.
void CTimingManager::ShowPassingDetails(CRMLapViewRow* row, bool raise)
{
    if (row == nullptr)
        return;
    for (const auto& component : m_components) {
        auto* details = dynamic_cast<CPassingDialog*>(component.get());
        if (details == nullptr)
            continue;
        details->ShowPassing(row->m_key);
        if (raise) {
            details->show();
            details->raise();
        }
    }
    if (raise && m_pFrame != nullptr)
        m_pFrame->SelectPassing(row->m_key);
}

// The row is selected in the frame first, whichever window then takes the passing. With a
// connected camera client the choice is between two photo windows; otherwise the details dialog is
// filled but not raised.
void CTimingManager::ShowPassing(CRMLapViewRow* row)
{
    if (m_pFrame != nullptr && row != nullptr)
        m_pFrame->SelectPassing(row->m_key);
    if (row == nullptr)
        return;
    if (m_pCMComm == nullptr || !m_pCMComm->IsConnected()) {
        // Without the camera the details window takes the row instead.
        if (auto* details = FindComponent<CPassingDialog>(m_components))
            details->ShowPassing(row->m_key);
        if (m_pFrame != nullptr)
            m_pFrame->SelectPassing(row->m_key);
        return;
    }
    // A finish passing (lap status 2, flag bit 20) goes to the finish photos, any other to the
    // passing photos.
    if ((row->m_flags & (1u << 20)) != 0) {
        if (auto* photos = FindComponent<CFinishPhotosDialog>(m_components)) {
            // The photo is chosen before the window comes up; on first use it is the call after
            // this one that creates the window if there is none yet.
            photos->ShowFinishPhoto(row->m_key);
            ShowFinishPhotos();
        }
    } else if (auto* photos = FindComponent<CPassingPhotosDialog>(m_components)) {
        photos->ShowPassingPhoto(row->m_key);
        ShowPassingPhotos();
    }
}

void CTimingManager::ShowPassingsOf(const std::vector<uint32_t>& competitors)
{
    if (m_pFrame != nullptr)
        m_pFrame->ShowPassingsOf(competitors);
}

// A registered competitor opens in the car and driver dialog and gives false, as does a null one.
// So false does not mean failure, only that the competitor was not treated as an unrelated
// transponder.
bool CTimingManager::EditCompetitor(const CBaseCompetitor* competitor, bool runNow)
{
    if (competitor == nullptr)
        return false;
    if (!competitor->GetRegistration().empty()) {
        if (CDialogLib* library = CDialogLib::Instance())
            library->OpenCarDriverDialog(m_runId, competitor->m_id, runNow);
        return false;
    }
    // The test protects front() on an empty list. A competitor with neither registration nor
    // transponder opens nothing, yet still gives true.
    if (competitor->GetTransponderCount() > 0)
        ShowUnrelatedTransponder(competitor->m_transponders.front());
    return true;
}

bool CTimingManager::AddCompetitor()
{
    CDialogLib* library = CDialogLib::Instance();
    // The tests run from left to right, so the library is called only when it exists and a run was
    // set; otherwise the result is false.
    return library != nullptr && m_runId != kNoRun && library->NewRunCompetitor(m_runId, std::string());
}

void CTimingManager::ShowCompetitorDialog()
{
    if (CDialogLib* library = CDialogLib::Instance())
        library->ShowCarDriverDialog();
}

void CTimingManager::EditPenalties(const CBaseCompetitor* competitor)
{
    if (CDialogLib* library = CDialogLib::Instance(); library != nullptr && competitor != nullptr)
        library->ShowPenaltyDialog(m_runId, competitor->m_id, true);
}

// The run comes from the caller and not from m_runId, so the penalty can concern a run other than
// the one last set here.
void CTimingManager::EditPenaltyTotalTime(uint32_t runId, const std::vector<uint32_t>& competitors)
{
    if (CDialogLib* library = CDialogLib::Instance())
        library->ShowTotalTimePenalty(runId, competitors);
}

void CTimingManager::EditRun()
{
    // Needs both the library and a run; lacking either, the command does nothing and gives no
    // message.
    if (CDialogLib* library = CDialogLib::Instance(); library != nullptr && m_runId != kNoRun)
        library->EditRun(m_runId);
}

void CTimingManager::ShowAnnouncements()
{
    if (CDialogLib* library = CDialogLib::Instance(); library != nullptr && m_runId != kNoRun)
        library->ShowAnnouncements(m_runId);
}

void CTimingManager::PrintResults(const CParameters& parameters)
{
    if (CDialogLib* library = CDialogLib::Instance())
        library->PrintWithTemplate(parameters, std::string(), std::string());
}

void CTimingManager::PrintAdvanced(const CParameters& parameters)
{
    // The address is that of the caller's object. CTimingDialog::OnCommand passes a local one, so
    // the pointer is good only until this call returns.
    if (CDialogLib* library = CDialogLib::Instance())
        library->OpenDesignerPreview(&parameters);
}

}  // namespace ravelo
