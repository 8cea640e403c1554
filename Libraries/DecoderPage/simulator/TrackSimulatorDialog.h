#pragma once
// The simulation console's page: the race drawn on its track below a toolbar of eight buttons and
// the speed-factor label. Timer 1 (100 ms) moves the field and sends the due passings, timer 2
// draws a frame, timer 4 (1 s) lowers the frame rate while the process is busy and raises it
// again. The page draws only with a result-manager client. GUI thread only.

#include <cstdint>
#include <memory>

#include <QPointer>
#include <QTimer>

#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TrackSimulatorModel.h"
#include "console/controls/Colors.h"
#include "console/shell/FrameLibraryPage.h"

namespace ravelo {

class CControlsDialog;
class CRMComm;

class CTrackSimulatorDialog : public CFrameLibraryPage {
public:
    static constexpr int kDialogId = 15001;
    static constexpr int kToolbarBand = 15040;
    static constexpr int kToolbarLine = 15030;
    static constexpr int kSpeedLabel = 15035;
    static constexpr int kSettings = 15022;
    static constexpr int kStart = 15021;
    static constexpr int kReset = 15020;
    static constexpr int kPause = 15023;
    static constexpr int kFaster = 15018;
    static constexpr int kSlower = 15019;
    static constexpr int kSpeeds = 15050;
    static constexpr int kTimelines = 15061;
    static constexpr int kToolbarHeight = 27;

    // comm: the result-manager client, or null (the page then does not draw).
    CTrackSimulatorDialog(CRMComm* comm, CTSPassingSink& sink, CTSProfile& profile, CTSClock& clock);
    ~CTrackSimulatorDialog() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return 15017; }
    std::string GetCaption() const override;
    // The theme's colour of the page; its own texts (the speed factor) are drawn in it.
    COLORREF GetColor() const;
    bool OnInitDialog() override;

    CTSCore& Core() { return m_core; }
    CTrackSimulatorModel& Model() { return m_model; }
    // Timer 4 with the process times of now, 100 ns units.
    void OnLoadCheck(uint64_t processTime);
    void OnCommand(int id);
    int FramePeriod() const { return m_frameTimer.interval(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitTrack();
    void UpdateButtons();
    void UpdateSpeedLabel();
    void Settings();
    void Reset();
    void OpenSpeeds();
    void OpenTimelines();
    void OnModelessClosed();

    CRMComm* m_comm;
    CTSCore m_core;
    CTrackSimulatorModel m_model{m_core};
    std::unique_ptr<CControlsDialog> m_settings;
    QPointer<CZTLDialog> m_modeless;
    QTimer m_passingTimer;
    QTimer m_frameTimer;
    QTimer m_loadTimer;
    uint64_t m_processTime = 0;
    bool m_firstPaint = true;
};

}  // namespace ravelo
