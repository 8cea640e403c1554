#pragma once
// The timing component that asks, for each new passing of the shown run whose lap is shorter than
// the run's minimum lap time, whether to delete it. Questions queue up and are asked one at a
// time in a modeless window that is hidden while nothing waits. GUI thread only: every callback
// arrives on it.

#include <cstdint>
#include <deque>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"
#include "framework/views/RMLapView.h"

namespace ravelo {

class CAcceptPassingDialog : public CZTLDialog, public CTimingComponent, public CRMLapViewObserver {
public:
    static constexpr unsigned kTemplateId = 14533;
    static constexpr int kNoId = 14501;
    static constexpr int kDetailId = 14502;
    static constexpr int kPictureId = 14503;
    static constexpr int kQuestionId = 14504;
    static constexpr int kYesId = 14505;
    static constexpr unsigned kPicture = 14559;

    explicit CAcceptPassingDialog(QWidget* parent = nullptr);
    ~CAcceptPassingDialog() override;

    bool OnInitDialog() override;
    void OnOK() override { OnYes(); }
    void OnCancel() override;
    // Deletes the asked passing in one commit.
    void OnYes();
    // Keeps the asked passing.
    void OnNo();

    void SetRun(CBaseRun* run) override;
    void ClearRun() override;

    // The keys of the rows waiting for an answer, the asked one first.
    const std::deque<uint32_t>& GetQueue() const { return m_queue; }
    // True when the row is a lap under the minimum that the operator is to be asked about.
    static bool IsShortLap(const CRMLapViewRow& row, int64_t minimumLapTime);

private:
    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override { Refresh(); }
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override { Refresh(); }
    void OnLapViewCleared(CRMLapView& view) override;

    int64_t MinimumLapTime() const;
    // The row of a queued key, or null when the lap view no longer holds it.
    CRMLapViewRow* Row(uint32_t key) const;
    // Drops the rows no longer to be asked, then shows the first question or hides.
    void Refresh();

    uint32_t m_runId = 0xFFFFFFFF;
    CRMLapView* m_pLapView = nullptr;  // the run's, not owned
    // Keys, not rows: the lap view may drop a row before the operator answers.
    std::deque<uint32_t> m_queue;
};

}  // namespace ravelo
