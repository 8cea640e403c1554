#pragma once
// Which kind of control a pane adds: an icon list of the seven kinds; one click on a kind
// chooses it, as OK does with a kind selected.
//
// Thread: the GUI thread.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CNewControlDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19515;
    static constexpr int kKindList = 19522;
    static constexpr unsigned kKindImages = 19530;

    explicit CNewControlDialog(QWidget* parent);

    bool OnInitDialog() override;
    // Ends with OK only when a kind is selected.
    void OnOK() override;
    // The kind code chosen (1 line ... 7 weatherdata); valid after OK.
    int GetResult() const { return m_nResult; }

private:
    int m_nResult = 0;
};

}  // namespace ravelo
