#pragma once
// One pane's settings: its name, its timeout in seconds (the leading integer of the text, taken
// without a range check) and whether the sequence skips it. OK writes the three; Cancel nothing.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CResultPane;

class CEditPaneDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19522;
    static constexpr unsigned kHeaderPng = 19515;
    static constexpr int kName = 19537;
    static constexpr int kTimeout = 19620;
    static constexpr int kDisabled = 19632;

    CEditPaneDialog(CResultPane* pane, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    template <typename T>
    T* Item(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

private:
    CResultPane* m_pPane;
};

}  // namespace ravelo
