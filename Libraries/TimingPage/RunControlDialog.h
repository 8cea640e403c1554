#pragma once
// The timing component that changes the shown run's timing state: start, restart and stop, the
// flags and the manual passing, from the function keys and the flag buttons. Every action is a
// change of the result-manager client's data sent by its commit (a flag is a new lap row), or, for
// a manual passing while the appliance link allows changes, message 338 to the decoder manager.
// It has no window of its own. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRunControlDialog : public CZTLDialog, public CTimingComponent {
public:
    static constexpr unsigned kTemplateId = 14545;
    static constexpr int64_t kNow = 0x7FFFFFFFFFFFFFFF;
    static constexpr int kCtrl = 0x10000;
    // Virtual keys.
    static constexpr int kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119, kF9 = 120, kF10 = 121;

    explicit CRunControlDialog(QWidget* parent = nullptr);
    ~CRunControlDialog() override;

    void SetRun(CBaseRun* run) override;
    void ClearRun() override;
    void OnInput(int key, int64_t time) override;

    // The flag action unless another one is under way.
    void AddFlagGuarded(int type, int kind, int64_t time);
    void AddFlag(int type, int kind, int64_t time);
    void InsertManualPassing(int64_t time);

    // A starting flag: type 0 to 3 and neither finish nor stop.
    static bool IsStartingFlag(int type, int kind) { return type >= 0 && type <= 3 && kind != 2 && kind != 3; }
    uint32_t GetRunId() const { return m_runId; }
    int64_t GetLastActionTime() const { return m_lastActionTime; }

protected:
    // The stop-run dialog for the run: false when cancelled; the next run to start, or -1.
    virtual bool ConfirmStop(CBaseRun& run, uint32_t& nextRun);
    // The restart question; true on Yes.
    virtual bool ConfirmRestart(const std::string& runName);

private:
    CBaseRun* CurrentRun() const;
    void Log(const char* label, const std::string& text, uint32_t runId) const;
    // A flag row (type, kind, time) on the run's lap view; false without an open lap view.
    bool AddFlagRow(uint32_t runId, int type, int kind, int64_t time);
    void MarkStarted(const CBaseRun& run);
    // The warm-up row of a run started after a stop, added once its lap view is served: the
    // result manager takes rows only into a run it has loaded.
    void AddWarmupRow(uint32_t runId, int64_t time);

    class CLapViewWait;
    std::unique_ptr<CLapViewWait> m_warmup;
    uint32_t m_runId = 0xFFFFFFFF;
    bool m_inputGuard = true;
    int64_t m_lastActionTime = kNow;
};

}  // namespace ravelo
