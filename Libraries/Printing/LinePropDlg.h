#pragma once
// The line's properties: its thickness, 1 to 13 layout units, through an edit and its spin.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CLine;

class CLinePropDlg : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17501;
    static constexpr int kSizeGroup = 17506;
    static constexpr int kThicknessEdit = 17507;
    static constexpr int kThicknessSpin = 17508;

    CLinePropDlg(CLine* line, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

private:
    CLine* m_line;
};

}  // namespace ravelo
