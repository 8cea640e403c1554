#pragma once
// The line's properties: its thickness, 1 to 13 layout units, through an edit and its spin.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

class QSpinBox;

namespace ravelo {

class CLine;
class CUTF8Edit;

// The edit shows the spin's value; a number typed into it moves the spin, within its range.
void PairEditWithSpin(CUTF8Edit* edit, QSpinBox* spin);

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
