#pragma once
// The hub of the timing console: it owns the operator components and is the one way in which the
// page, the timing dialog, the frame's views and the lists reach them and the console's command
// library. Each change of the shown run and each key goes to every component in the order they
// were made. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/TimingPage/TimingComponent.h"

namespace ravelo {

class CBaseCompetitor;
class CParameters;
class CRMLapViewRow;
class CTimingFrameWnd;

// The first component of the type, or null.
template <typename T>
T* FindComponent(const std::vector<std::unique_ptr<CTimingComponent>>& components)
{
    for (const auto& component : components)
        if (auto* found = dynamic_cast<T*>(component.get()))
            return found;
    return nullptr;
}

class CTimingManager {
public:
    CTimingManager(CBaseModule* module, CRMComm* rmComm, CCMComm* cmComm, CDMComm* dmComm, CTimingPage* page);
    ~CTimingManager();
    CTimingManager(const CTimingManager&) = delete;
    CTimingManager& operator=(const CTimingManager&) = delete;

    // Appends a component and hands it its clients; it follows runs and keys from then on.
    CTimingComponent* AddComponent(std::unique_ptr<CTimingComponent> component);
    const std::vector<std::unique_ptr<CTimingComponent>>& GetComponents() const { return m_components; }
    void SetFrame(CTimingFrameWnd* frame) { m_pFrame = frame; }
    CTimingFrameWnd* GetFrame() const { return m_pFrame; }
    bool IsOval() const { return m_bOval; }
    CRMComm* GetRMComm() const { return m_pRMComm; }
    // The run of the last SetRun; kept over ClearRun, as the run-based operations are only
    // offered while a run is shown.
    uint32_t GetRunId() const { return m_runId; }

    void SetRun(CBaseRun* run);
    void ClearRun();
    void OnInput(int key, int64_t time);

    // The operations the views, lists and dialog call; one without its component does nothing.
    void AddFlag(int type, int kind);
    void SelectPassing(uint32_t passingId);
    void ShowPassingMenu();
    void ShowPassing(CRMLapViewRow* row);
    void ShowPassingsOf(const std::vector<uint32_t>& competitors);
    // Queues the passing in the assign-passing dialog.
    void AssignPassing(CRMLapViewRow* row);
    // Loads the passing into the passing details dialog, raising it when asked.
    void ShowPassingDetails(CRMLapViewRow* row, bool raise);
    // The flag time dialog of a flag row, modal.
    void ShowFlagDialog(CRMLapViewRow* row);
    void ShowUnrelatedTransponder(uint32_t transponder);
    // True when the competitor has no registration and went to the unrelated transponders.
    bool EditCompetitor(const CBaseCompetitor* competitor, bool runNow);
    bool AddCompetitor();
    void ShowCompetitorDialog();
    void EditPenalties(const CBaseCompetitor* competitor);
    void EditPenaltyTotalTime(uint32_t runId, const std::vector<uint32_t>& competitors);
    void EditRun();
    void ShowAnnouncements();
    void PrintResults(const CParameters& parameters);
    void PrintAdvanced(const CParameters& parameters);
    void ShowPrintScheduler();
    void ShowFinishPhotos();
    void ShowPassingPhotos();
    void ShowLineup();

private:
    static constexpr uint32_t kNoRun = 0xFFFFFFFF;

    CBaseModule* m_pModule;
    CRMComm* m_pRMComm;
    CCMComm* m_pCMComm;
    CDMComm* m_pDMComm;
    CTimingPage* m_pPage;
    std::vector<std::unique_ptr<CTimingComponent>> m_components;
    CTimingFrameWnd* m_pFrame = nullptr;  // owned by the dialog
    uint32_t m_runId = kNoRun;
    bool m_bOval = false;
};

}  // namespace ravelo
