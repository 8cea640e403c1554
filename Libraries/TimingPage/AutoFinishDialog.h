#pragma once
// The timing component that warns the operator that the shown run is about to finish by itself:
// the last 30 seconds of a timed finish counted down, the last two laps of a finish on laps with
// a lap more or less; it switches the automatic finish off, or keeps only the countdown. It reads
// the run-info view and writes only run settings. GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"
#include "framework/views/TTViewObserver.h"

class QCheckBox;

class QScreen;

namespace ravelo {

class CModifyRun;
class CZTLCounter;

class CAutoFinishDialog : public CZTLDialog, public CTimingComponent, public CTTViewObserver {
public:
    static constexpr unsigned kTemplateId = 14536;
    static constexpr int kCancelAutoFinishId = 2;
    static constexpr int kPlusId = 14506;
    static constexpr int kLabelId = 14507;
    static constexpr int kMinusId = 14508;
    static constexpr int kCounterId = 14509;
    static constexpr int kPictureId = 14511;
    static constexpr int kRunTextId = 14687;
    static constexpr int kOnlyCountdownId = 14734;
    static constexpr unsigned kPicture = 14551;
    // Under this the seconds are counted down.
    static constexpr int64_t kCountdown = 30000000;

    explicit CAutoFinishDialog(QWidget* parent = nullptr);
    ~CAutoFinishDialog() override;

    bool OnInitDialog() override;
    // Escape and the default button switch the automatic finish off; the window stays.
    void OnOK() override { OnCancelAutoFinish(); }
    void OnCancel() override { OnCancelAutoFinish(); }
    void OnCancelAutoFinish();
    void OnPlus();
    void OnMinus();
    void OnOnlyCountdown(bool checked);

    void SetRun(CBaseRun* run) override;
    void ClearRun() override;

    CTTView* GetView() const { return m_pView; }

private:
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    CBaseRun* Run() const;
    // The run's change copy with the change made, committed at once.
    template <class F>
    void ChangeRun(F&& change);
    // The leader's laps from the view's first row; -1 without a row.
    int LeaderLaps() const;
    void ShowWindow(const std::string& captionKey, const std::string& labelKey);
    // A visible stay-on-top window of this program over the whole screen (a full-screen result
    // screen); none when the screen is free.
    QWidget* FullScreenCover(const QScreen* screen) const;
    void HideWindow();

    uint32_t m_runId = 0xFFFFFFFF;
    CTTView* m_pView = nullptr;  // the run-info view, observed, not owned
    int m_timeToGoColumn = -1;
    int m_lapsToGoColumn = -1;
    int m_lapsColumn = -1;
    CZTLCounter* m_counter = nullptr;
    QCheckBox* m_onlyCountdown = nullptr;
};

}  // namespace ravelo
