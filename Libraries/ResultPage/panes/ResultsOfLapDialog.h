#pragma once
// Asks for the lap whose results the run result pane opens. OK takes the number the text starts
// with ("12abc" is 12) and closes only for a lap of 1 or more; anything else is refused with a
// message and the dialog stays open. GUI thread only.
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CResultsOfLapDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10196;
    static constexpr int kLapEditId = 11193;
    static constexpr int kLapSpinId = 11194;
    static constexpr int kLapGroupId = 11195;
    static constexpr int kMaxLap = 10000;

    explicit CResultsOfLapDialog(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    // Valid after the dialog ended with IDOK.
    int GetLap() const { return m_lap; }

private:
    int m_lap = 0;
};

}  // namespace ravelo
