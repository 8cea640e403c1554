#pragma once
// The modeless out-of-sequence overview of the diagnostics page: the current run's passings that
// came earlier than the passing before them, by timeline, by competitor (its first transponder)
// or over all, each listed with the one it follows, and the count, average and largest
// difference. The check runs again on every control and when the page asks; new passings of a
// running run wait for that. Close hides it. GUI thread.

#include <cstdint>

#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"
#include "Libraries/DecoderPage/diagnostics/OutOfSequenceRow.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseTrack;
class CCallbackListCtrl;
class CRMComm;
class CRun;

class COutOfSequenceDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10668;
    static constexpr int kByTimeline = 10669;
    static constexpr int kByCompetitor = 10670;
    static constexpr int kTimelines = 10671;
    static constexpr int kCompetitors = 10672;
    static constexpr int kSkip = 10673;
    static constexpr int kList = 10674;
    static constexpr int kSummary = 10675;

    explicit COutOfSequenceDialog(QWidget* parent = nullptr);

    void SetComm(CRMComm* comm) { m_comm = comm; }
    // Hides the window; with a run its track's timelines fill the box and the check runs.
    void SetRun(CRun* run);
    void Recalculate();
    // The run's passings are about to go: no row refers to them until the next Recalculate.
    void ForgetPassings();
    // The run's competitors into their box; the check does not run again.
    void FillCompetitors();

    bool OnInitDialog() override;
    void OnOK() override { hide(); }
    void OnCancel() override { hide(); }

    const COutOfSequenceCheck& GetCheck() const { return m_check; }
    CCallbackListCtrl* GetList() const;
    std::string GetCellText(int row, int key) const;
    SCellColors GetCellColors(int row, int key) const;

private:
    void FillTimelines();
    // Looked up at each use: the store may free and replace the run's track.
    const CBaseTrack* Track() const;
    void OnRadio(bool byTimeline);
    void OnBoxChanged(bool timelineBox);

    CRMComm* m_comm = nullptr;
    CRun* m_run = nullptr;  // not owned: the data store's; the page sets none when it goes
    uint32_t m_transponder = COutOfSequenceCheck::kAll;
    uint32_t m_timeline = COutOfSequenceCheck::kAll;
    // The competitor chosen has no transponder: none of the run's passings is its own.
    bool m_withoutTransponder = false;
    COutOfSequenceCheck m_check;
};

}  // namespace ravelo
