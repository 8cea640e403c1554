#pragma once
// The timing component that prints the results of a lead lap by itself during a race run: when
// the leader starts a lap that closes an interval of laps, or when the race time closes an
// interval of minutes (then the last completed lap at once, or the lap under way once the leader
// completes it). Its window holds the schedule and the printer. The print-out is the template
// "HourlyResults.pmt" through the console's print preview. GUI thread only.

#include <cstdint>
#include <limits>
#include <vector>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTViewObserver.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace ravelo {

class CParameters;
class CPrintPreview;
class CPrintSchedule;

class CPrintSchedulerDialog : public CZTLDialog,
                              public CTimingComponent,
                              public CRMLapViewObserver,
                              public CTTViewObserver {
public:
    static constexpr unsigned kTemplateId = 14538;
    static constexpr int kDoNotUseId = 14583;
    static constexpr int kLapsRadioId = 14625;
    static constexpr int kMinutesRadioId = 14626;
    static constexpr int kLapsEditId = 14605;
    static constexpr int kMinutesEditId = 14649;
    static constexpr int kChoiceId = 14627;
    static constexpr int kPrinterNameId = 14628;
    static constexpr int kChangeId = 14640;
    static constexpr int kPreviewId = 14623;
    static constexpr int kCloseId = 14577;
    static constexpr const char* kTemplate = "HourlyResults.pmt";
    static constexpr int64_t kNoLap = std::numeric_limits<int64_t>::max();

    CPrintSchedulerDialog(CPrintSchedule* schedule, QWidget* parent = nullptr);
    ~CPrintSchedulerDialog() override;

    bool OnInitDialog() override;
    void OnOK() override { OnCancel(); }
    // Close: the intervals checked, stored and saved; out of range the window stays.
    void OnCancel() override;

    void SetRun(CBaseRun* run) override;
    void ClearRun() override;

    void OnDoNotUse();
    void OnLaps();
    void OnMinutes();
    // The default printer, or the one the operator picks.
    void SelectPrinter(bool useDefault);
    void Preview();
    void PrintResults(const CParameters& parameters, bool preview);

    // The print preview the print-outs go to; the console's by default.
    void SetPrintPreview(CPrintPreview* preview) { m_pPreview = preview; }
    // The lead laps printed, oldest first.
    const std::vector<int64_t>& GetPrinted() const { return m_printed; }
    int64_t GetPendingLap() const { return m_pendingLap; }
    uint16_t GetLastLeadLap() const { return m_lastLeadLap; }
    CBaseRun* GetRun() const { return m_pRun; }
    CTTView* GetRunInfoView() const { return m_pRunInfo; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnLapViewLoaded(CRMLapView& view) override;
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView&) override { m_lastLeadLap = 0; }
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    void CheckLapTrigger(const std::vector<CRMLapViewRow*>& rows);
    void CheckTimeTrigger();
    void PrintLap(int64_t lap, bool preview);
    void Detach();

    CPrintSchedule* m_pSchedule;  // the timing page's
    CPrintPreview* m_pPreview = nullptr;
    CBaseRun* m_pRun = nullptr;         // not owned
    CBaseRun* m_pRemembered = nullptr;  // not owned
    CRMLapView* m_pLapView = nullptr;   // not owned
    CTTView* m_pRunInfo = nullptr;      // not owned
    uint16_t m_lastLeadLap = 0;
    int64_t m_pendingLap = kNoLap;
    uint32_t m_pendingRunId = 0;  // the run the pending lap is due in
    int m_elapsedColumn = -1;
    // The minutes interval last printed, so that many updates within it print once.
    int64_t m_lastInterval = -1;
    std::vector<int64_t> m_printed;
    QRadioButton* m_doNotUse = nullptr;
    QRadioButton* m_laps = nullptr;
    QRadioButton* m_minutes = nullptr;
    QSpinBox* m_lapsEdit = nullptr;
    QSpinBox* m_minutesEdit = nullptr;
    QComboBox* m_choice = nullptr;
};

}  // namespace ravelo
