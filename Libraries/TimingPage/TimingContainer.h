#pragma once
// The run status header of the timing page: it holds the shown run and paints its state (title,
// elapsed time, time or laps to go, qualification, best lap) from the run's "lgView_RunInfo" in a
// 52-pixel strip along the top, looked at every 100 ms and on each view update and drawn when what
// it shows changed; below it lies the timing
// dialog, which it owns and passes the run to. The page never holds a run itself; the header does.
// GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QWidget>

#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CCMComm;
class CDMComm;
class CRMComm;
class CTTView;
class CTimingDialog;
class CTimingPage;

class CTimingContainer : public QWidget, public CTTViewObserver {
public:
    static constexpr int kChildId = 1000;
    static constexpr int kStripHeight = 52;
    // The run flag bits whose change means a new header: the start flag and the single-car mark.
    static constexpr uint32_t kRebuildBits = 0xA0;

    static constexpr unsigned kStripTimer = 0xF00DF00D;
    static constexpr int64_t kNoValue = 0x7FFFFFFFFFFFFFFF;

    // All but the result-manager client only pass through to the timing dialog.
    CTimingContainer(CBaseModule* module, CRMComm* comm, CCMComm* cmComm, CDMComm* dmComm, CTimingPage* page,
                     QWidget* parent);
    ~CTimingContainer() override;

    // The to-go value of the strip: time (a negative one as 0) and/or laps, "Finished" once the
    // finish flag is out; empty when neither is to go.
    static std::string ToGoText(int64_t timeToGo, int lapsToGo, int flagSpecial);
    CTTView* GetView() const { return m_view; }

    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    void SetRun(CBaseRun* run);
    void ClearRun();
    // Null when no run is shown or the shown run is gone from the data.
    CBaseRun* GetRun() const;
    bool HasRun() const { return m_runId != kNoRun; }
    // The id of the run set, deleted or not; kNoRun for none.
    uint32_t GetRunId() const { return m_runId; }
    // True when the run is the shown one and its type or its 0xA0 bits changed since the header
    // took it (a new name shows at the next paint).
    bool NeedsRebuild(const CBaseRun& run) const;
    void OnInput(int key, int64_t time);
    CTimingDialog* GetDialog() const { return m_dialog.get(); }
    // Paints of the container so far (the strip, or a part below it).
    int GetPaintCount() const { return m_stripPaints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr uint32_t kNoRun = 0xFFFFFFFF;

    // Everything the strip draws, translated.
    struct SStrip {
        bool run = false;
        int image = 0;
        bool rows = false;
        std::string title, elapsedLabel, elapsed, toGoLabel, toGo, qualification, best;
        bool operator==(const SStrip&) const = default;
    };
    SStrip StripNow() const;
    void UpdateStripIfChanged();

    CRMComm* m_pComm;
    std::unique_ptr<CTimingDialog> m_dialog;
    uint32_t m_runId = kNoRun;
    uint8_t m_type = 0;
    uint32_t m_bits = 0;
    CTTView* m_view = nullptr;
    int m_timerId = 0;
    SStrip m_drawnStrip;
    bool m_stripDrawn = false;
    int m_stripPaints = 0;
    // Following the shown run keeps its competitors and announcements at hand for the page.
    struct SFollower : CCompetitorsObserver, CAnnouncementsObserver {
        void Update(int, CCompetitorsSubject*, int, int) override {}
        void Update(int, CAnnouncementsSubject*, int, int) override {}
    } m_follower;
};

}  // namespace ravelo
