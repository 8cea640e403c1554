#pragma once
// The simulator's settings: number of competitors, laps, retire percentage and pit stops, the
// track type and photocells. OK corrects the numbers into range, loads the chosen track (which
// clears the race), lets the page fit it, and sets a new field up; Cancel changes nothing.
// GUI thread.

#include <functional>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CTSCore;

class CControlsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 15000;
    static constexpr int kCompetitors = 15025;
    static constexpr int kLaps = 15026;
    static constexpr int kPitStops = 15027;
    static constexpr int kRetirePercentage = 15028;
    static constexpr int kPhotocells = 15024;
    static constexpr int kOval = 15032;
    static constexpr int kRoad = 15033;
    static constexpr int kMultiloop = 15031;

    // fitTrack: the page fits the loaded track to its window.
    CControlsDialog(CTSCore& core, QWidget* page, std::function<void()> fitTrack);

    bool OnInitDialog() override;
    void OnOK() override;

private:
    CTSCore& m_core;
    std::function<void()> m_fitTrack;
    int m_trackType = -1;
};

}  // namespace ravelo
