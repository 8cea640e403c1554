#pragma once
// The row height of a table whose columns are being edited in a list: 5 to 99 units.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRowHeightDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17747;
    static constexpr int kEdit = 17723;
    static constexpr int kSpin = 17748;
    static constexpr int kMinimum = 5;
    static constexpr int kMaximum = 99;

    explicit CRowHeightDialog(int rowHeight, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    int GetRowHeight() const { return m_rowHeight; }

private:
    int m_rowHeight;
};

}  // namespace ravelo
