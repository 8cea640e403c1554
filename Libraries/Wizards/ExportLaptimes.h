#pragma once
// The lap-times export: a hidden list on the run's lap view that writes every lap of every
// competitor (with section times and signal data on request) as CSV, text or an HTML page once the
// view has delivered its rows. GUI thread only.

#include <cstdint>
#include <string>

#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CBaseModule;

class CExportLaptimes : public CRMListCtrl {
public:
    enum class EState { kIdle, kWaiting, kDone, kWriteFailed };

    explicit CExportLaptimes(QWidget* parent = nullptr) : CRMListCtrl(parent) {}

    void SetComms(CBaseModule* module, CRMComm* comm)
    {
        m_pModule = module;
        SetComm(nullptr, comm);
    }
    void SetRunId(uint32_t runId) { m_runId = runId; }
    uint32_t GetRunId() const { return m_runId; }
    void SetFileName(const std::string& path) { m_fileName = path; }
    const std::string& GetFileName() const { return m_fileName; }
    void SetSectionTimes(bool on) { m_sectionTimes = on; }
    void SetTransponderInfo(bool on) { m_transponderInfo = on; }
    EState GetState() const { return m_state; }
    bool IsDone() const { return m_state == EState::kDone; }

    // 0 when a view is open already; else opens the run's lap view and gives 1.
    int OpenLapView();
    // After a failed write: the next update writes again.
    void Retry() { m_state = EState::kWaiting; }

    // "<number> - <name> - <class>" of the row's competitor.
    std::string GetGroupText(int row) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;

private:
    void Write();

    CBaseModule* m_pModule = nullptr;  // not owned
    uint32_t m_runId = 0xFFFFFFFF;
    std::string m_fileName;
    bool m_sectionTimes = false;
    bool m_transponderInfo = false;
    EState m_state = EState::kIdle;
};

}  // namespace ravelo
